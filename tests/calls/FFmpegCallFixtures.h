#pragma once
// Stand-ins for what the ffmpeg call builders read: an analysed video stream
// with information values by name, and a filtering model whose fields are
// plain texts (so that a test can also hand over values a real field would
// refuse).

#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "support/GenericModel.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <initializer_list>
#include <utility>

struct VideoSource
{
    QObject owner;
    StreamNode *stream;

    explicit VideoSource(const QString &input,
                         std::initializer_list<std::pair<const char *, QString>> values = {})
    {
        stream = new StreamNode(&owner, input);
        stream->setData(QStringLiteral("Video"), new DataNode(QStringLiteral("VideoID"), QStringLiteral("0")));
        for (const auto &value : values)
            set(QLatin1String(value.first), value.second);
    }
    void set(const QString &name, const QString &value) { stream->addString(name, value); }
};

// Every field as text; a bool field reads "true"/"false" through getBool.
struct FilterSettings : GenericModel
{
    FilterSettings() : GenericModel(QStringLiteral("FilteringModel")) {}

    void set(const QString &name, const QString &value)
    {
        if (hasField(name))
            setValue(name, value);
        else
            addStringField(name, value);
    }
    void set(const QString &name, bool on)
    {
        if (hasField(name))
            setValue(name, on);
        else
            addBoolField(name, on);
    }
    void set(const char *name, const char *value) { set(QLatin1String(name), QString::fromUtf8(value)); }
    void set(const char *name, bool on) { set(QLatin1String(name), on); }
};
