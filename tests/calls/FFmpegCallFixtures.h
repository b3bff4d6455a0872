#pragma once
// Stand-ins for what the ffmpeg call builders read: an analysed video stream
// with information values by name, and a filtering model whose fields are
// plain texts (so that a test can also hand over values a real field would
// refuse).

#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "support/GenericModel.h"
#include "support/TestMedia.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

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
    // Filter values as the filtering area holds them, every filter off.
    void setFilterDefaults()
    {
        set("scaleFramerate", false);
        set("outputFramerate", "25");
        set("yadifMode", "1");
        set("yadifOrder", "0");
        set("cropXpos", "8");
        set("cropYpos", "4");
        set("flipHeightAndWidth", false);
        set("resizer", "9 - lanczos");
        set("expandWidth", "720");
        set("expandHeight", "576");
        set("denoisePar1", "4");
        set("denoisePar2", "3");
        set("denoisePar3", "6");
        set("denoisePar4", "4.5");
        set("sharpenStrength", "0.8");
        set("sharpenRadius", "medium (7x7)");
        set("gradFunStrength", "1.2");
        set("gradFunRadius", "16");
        set("hbDiff", "32");
        set("hbFlat", "39");
        set("vbDiff", "20");
        set("vbFlat", "30");
        set("tnT1", "1");
        set("tnT2", "2");
        set("tnT3", "3");
        for (const char *flag : {"horizontalDeblocking", "verticalDeblocking", "deringing", "tempDenoise", "autoLevels",
                                 "alFullRange"})
            set(flag, false);
    }

    // Changes written "key=value"; "on" and "off" set flags.
    void apply(const QStringList &changes)
    {
        for (const QString &change : changes) {
            const QString key = change.section(QLatin1Char('='), 0, 0);
            const QString value = change.section(QLatin1Char('='), 1);
            if (value == QLatin1String("on") || value == QLatin1String("off"))
                set(key, value == QLatin1String("on"));
            else
                set(key, value);
        }
    }

    void set(const char *name, const char *value) { set(QLatin1String(name), QString::fromUtf8(value)); }
    void set(const char *name, bool on) { set(QLatin1String(name), on); }
};

// The length of a media file in seconds, as ffprobe reports it.
inline double probedDuration(const QString &path)
{
    return TestMedia::probe(path)
        .value(QStringLiteral("format"))
        .toObject()
        .value(QStringLiteral("duration"))
        .toString()
        .toDouble();
}
