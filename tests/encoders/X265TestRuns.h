#pragma once
// Runs x265 calls on a few frames made at test time, as a job runs them.

#include "core/CommandText.h"
#include "encoders/x265/x265Model.h"
#include "support/CommandRun.h"
#include "support/ModelRuleRows.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QHash>
#include <QTest>

namespace X265TestRuns {

// Six small frames; the picture holds a 64x64 CTU.
inline QString tinyClip()
{
    static const QString path = TestMedia::makeClip(
        QStringLiteral("x265calls.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=128x96:rate=25"), QStringLiteral("-frames:v"), QStringLiteral("6"),
         QStringLiteral("-c:v"), QStringLiteral("ffv1")});
    return path;
}

// The model of the rows: the clip's size and rate, then the row's settings
// written one by one as the tab writes them.
inline void setUp(x265Model &model, const QString &settings)
{
    QStringList notTaken;
    ModelRuleRows::apply(model, QStringLiteral("videoWidth=128; videoHeight=96; videoFramerate=25"), notTaken);
    ModelRuleRows::apply(model, settings, notTaken);
    QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join('\n')));
}

struct Encode {
    bool ok = false;
    QString report;
    QHash<QString, QString> settings; // what x265 wrote into the stream
};

// The settings x265 records in its stream: "key=value", "key" (on) and
// "no-key" (off), as setting -> value text.
inline QHash<QString, QString> streamSettings(const QString &path)
{
    QFile file(path);
    QHash<QString, QString> settings;
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    const QByteArray data = file.readAll();
    const int start = data.indexOf("options: ");
    if (start < 0)
        return settings;
    int end = start;
    while (end < data.size() && data.at(end) >= 0x20 && data.at(end) < 0x7f)
        ++end;
    const QStringList items = QString::fromLatin1(data.mid(start + 9, end - start - 9)).split(' ', Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const int equals = item.indexOf('=');
        if (equals > 0)
            settings.insert(item.left(equals), item.mid(equals + 1));
        else if (item.startsWith("no-"))
            settings.insert(item.mid(3), QStringLiteral("off"));
        else
            settings.insert(item, QStringLiteral("on"));
    }
    return settings;
}

// Runs the call as a job does: ffmpeg decodes the clip into raw frames of
// the depth the call reads and pipes them into x265.
inline Encode encode(const QStringList &call, const QString &pixelFormat)
{
    Encode result;
    const QString decoder = CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-v"), QStringLiteral("error"),
                                               QStringLiteral("-i"), tinyClip(), QStringLiteral("-pix_fmt"), pixelFormat,
                                               QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
    const QString text = decoder + CommandText::chainSeparator() + CommandText::join(call);
    const CommandRun::Result run = CommandRun::run(text);
    result.ok = run.succeeded();
    result.report = text + QLatin1Char('\n') + run.outcome.text + QLatin1Char('\n') + run.parseError
                    + run.standardError.right(2000);
    const QString output = call.at(call.lastIndexOf(QStringLiteral("--output")) + 1);
    result.settings = streamSettings(output);
    if (result.ok && result.settings.isEmpty()) {
        result.ok = false;
        result.report += QStringLiteral("\nno x265 settings in the stream");
    }
    return result;
}

} // namespace X265TestRuns
