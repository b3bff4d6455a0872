/*
 * Turns timecode texts into the version 2 form, one whole-millisecond time per line, working on
 * strings with no file access. convertTimecodesV1toV2() runs cleanTimecodeText() first, so its
 * parser meets only line feeds and a known header spelling; both change the caller's string in
 * place and report trouble through LOG and the text they leave. timecodesFromPacketList() is
 * independent of them and builds its text from a packet listing.
 */
#include "input/analysers/TimeCodeConversion.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/messaging/Messaging.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString v1Header = QStringLiteral("# timecode format v1");
const QString v2Header = QStringLiteral("# timecode format v2");
// The prefixes stop before the version digit, so one replacement serves both versions: "#
// timestamp format v2" becomes "# timecode format v2".
const QString timestampHeaderStart = QStringLiteral("# timestamp format v");
const QString timecodeHeaderStart = QStringLiteral("# timecode format v");

// Free functions have no class to supply a translation context, so the fixed name
// "TimeCodeConversion" does; translations are looked up under it.
QString tr(const char *text)
{
    return QCoreApplication::translate("TimeCodeConversion", text);
}

bool isUsableRate(double rate)
{
    return std::isfinite(rate) && rate > 0;
}

// Appends the next frame: its time is the running sum after its duration.
void appendFrame(QStringList &times, double &runningMs, double rate)
{
    // The sum stays unrounded and only the written copy is cut. At 24 fps the first times are 41
    // and 83; adding up cut values would give 41 and 82 and drift further with each frame.
    runningMs += 1000.0 / rate;
    times << QString::number(truncateToward0<qint64>(runningMs));
}

} // namespace

void cleanTimecodeText(QString &text)
{
    if (text.startsWith(timestampHeaderStart))
        text.replace(0, timestampHeaderStart.size(), timecodeHeaderStart);
    if (!text.startsWith(v1Header) && !text.startsWith(v2Header)) {
        sendMessage(LOG, tr("Invalid timecode file!"));
        text.clear();
        return;
    }
    text.replace(QLatin1Char(';'), QLatin1Char('\n'));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.remove(QLatin1Char('\r'));
    text = text.trimmed();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString cleaned;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // Index 0 is the header, which starts with "#" too and has to survive.
        if (i > 0 && line.startsWith(QLatin1Char('#')))
            continue;
        cleaned += line;
        if (i < lines.size() - 1)
            cleaned += QLatin1Char('\n');
    }
    text = cleaned;
}

void convertTimecodesV1toV2(QString &text, int frameCount)
{
    if (text.isEmpty() || frameCount <= 0) {
        text.clear();
        return;
    }
    cleanTimecodeText(text);
    const QString trimmed = text.trimmed();
    // Cleaning is all a version 2 text needs; frameCount neither shortens nor extends it.
    if (trimmed.startsWith(v2Header))
        return;
    if (!trimmed.startsWith(v1Header)) {
        text.clear();
        sendMessage(LOG, tr("Input timecodeInfo is not v1!"));
        return;
    }

    double assumed = 25;
    double runningMs = 0;
    qint64 frame = 0; // next frame to write
    // Frame numbers are compared as 64-bit values, so a range may name a last frame far beyond the
    // int range; the loops still end at frames.
    const qint64 frames = frameCount;
    QStringList times;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        QString line = rawLine.trimmed();
        // This also empties the header line, so it needs no special case in the loop.
        const int comment = line.indexOf(QLatin1Char('#'));
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("assume"))) {
            QString rate = line;
            rate.remove(QStringLiteral("assume"));
            rate.remove(QStringLiteral("fps"));
            assumed = rate.trimmed().toDouble();
            // Text that is no number reads as 0 and lands here as well, so the division in
            // appendFrame() never sees zero.
            if (!isUsableRate(assumed))
                assumed = 25;
            continue;
        }
        const QStringList fields = line.split(QLatin1Char(','));
        bool firstOk = false;
        bool lastOk = false;
        bool rateOk = false;
        const qint64 first = fields.value(0).trimmed().toLongLong(&firstOk);
        const qint64 last = fields.value(1).trimmed().toLongLong(&lastOk);
        const double rate = fields.value(2).trimmed().toDouble(&rateOk);
        // A range must name its frames in order and a real rate.
        if (fields.size() != 3 || !firstOk || !lastOk || !rateOk || first < 0 || last < first || !isUsableRate(rate)) {
            sendMessage(LOG, MessageText(tr("invalid format: %1")).arg(rawLine));
            return;
        }
        // With 5 frames, "assume 25" and "1,2,50", frame 0 gets 40, frames 1 and 2 get 60 and 80,
        // and frames 3 and 4 get 120 and 160.
        for (; frame < first && frame < frames; ++frame)
            appendFrame(times, runningMs, assumed);
        // Frames an earlier range already covered keep their times.
        for (; frame <= last && frame < frames; ++frame)
            appendFrame(times, runningMs, rate);
        if (frame >= frames)
            break;
    }
    for (; frame < frames; ++frame)
        appendFrame(times, runningMs, assumed);
    text = v2Header + QLatin1Char('\n') + times.join(QLatin1Char('\n'));
}

double timeToSeconds(const QTime &time)
{
    // An invalid QTime returns -1 for every part: (-60 - 1) * 60 - 1 - 0.001 is -3661.001. A valid
    // 01:02:03.500 gives 3723.5.
    return ((time.hour() * 60 + time.minute()) * 60 + time.second()) + time.msec() / 1000.0;
}

QString timecodesFromPacketList(const QString &packets)
{
    double unit = 0; // seconds per tick
    std::vector<double> times;
    const QStringList lines = packets.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (packetListTimeBase(line, unit) || line.startsWith(QLatin1Char('#')))
            continue;
        double ms = 0;
        if (packetLineTime(line, unit, ms))
            times.push_back(ms);
    }
    if (times.empty())
        return QString();
    // Packets are listed in decoding order, which differs from showing order where frames refer to
    // later ones.
    std::sort(times.begin(), times.end());
    QStringList text{v2Header};
    for (double ms : times)
        text << QString::number(qint64(std::llround(ms)));
    return text.join(QLatin1Char('\n'));
}

