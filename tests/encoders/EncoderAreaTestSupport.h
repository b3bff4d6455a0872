#pragma once

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/model/ModelXml.h"
#include "core/model/VidraxModel.h"
#include "support/CommandRun.h"
#include "support/TestMedia.h"

#include <QByteArray>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace EncoderAreaTest {

// The model's XML form as a profile file would hold it.
inline QString xmlOf(VidraxModel &model)
{
    QDomDocument document;
    model.toXml(QString(), document);
    return ModelXml::xmlText(document);
}

// A profile as someone else might hand it over: one model element with the
// given values.
inline QByteArray profileFile(const QString &modelName, const QString &version,
                              const QList<QPair<QString, QString>> &values)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("VidraxModel"));
    root.setAttribute(QStringLiteral("name"), modelName);
    root.setAttribute(QStringLiteral("version"), version);
    document.appendChild(root);
    for (const auto &entry : values) {
        QDomElement element = document.createElement(QStringLiteral("VidraxData"));
        element.setAttribute(QStringLiteral("name"), entry.first);
        element.setAttribute(QStringLiteral("value"), entry.second);
        root.appendChild(element);
    }
    return ModelXml::xmlText(document).toUtf8();
}

// The few frames of the test clip as an ffmpeg call writing them to its
// standard output ("rawvideo" or "yuv4mpegpipe", 4:2:0).
inline QString clipFeed(const QString &format)
{
    return QStringLiteral("ffmpeg -v error -i ") + quotePath(TestMedia::y4mClip())
           + QStringLiteral(" -pix_fmt yuv420p -f ") + format + QStringLiteral(" -");
}

// The first video stream of a file as ffprobe sees it.
inline QJsonObject videoStreamOf(const QString &path)
{
    for (const QJsonValue &stream : TestMedia::probe(path).value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
            return stream.toObject();
    }
    return QJsonObject();
}

} // namespace EncoderAreaTest
