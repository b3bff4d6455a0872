// After the video lines: completes and cross-checks the video values (scan
// type, stream against container length, FLV frame rates, a missing frame
// count) and decides whether MediaInfo knew too little; also the check of
// Matroska container headers.

#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MediaInfoText.h"
#include "input/analysers/ToolOutputText.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"

#include <cmath>

using ToolOutputText::afterColon;

namespace {

// Half a frame is added ahead of the conversion to a whole number, so that the result is meant as
// the nearest count. An empty or unreadable rate counts as 0.
qint64 framesFor(double seconds, const QString &fps)
{
    return toInt64Clamped(seconds * fps.toDouble() + 0.5);
}

} // namespace

bool MediaInfoAnalyser::isFlvInput() const
{
    // Flash ".swf" names take the same branches as FLV in finishVideoValues.
    return isFlvFile(m_input)
           || m_input.endsWith(QLatin1String(".swf"), Qt::CaseInsensitive);
}

double MediaInfoAnalyser::videoLengthSeconds() const
{
    // The length may be a clock text, plain seconds (the container's) or a
    // readable duration; what cannot be read counts as no length.
    return MediaInfoText::durationSeconds(value(QStringLiteral("video_length")));
}

// The steps build on each other: rate and length from a counted stream first, then the comparison
// with the container, which may replace length and frame count, then the FLV rate, and last the
// frame count, which needs both length and rate.
void MediaInfoAnalyser::finishVideoValues()
{
    const qint64 counted = value(QStringLiteral("video_framecount")).toLongLong();
    // An empty or unreadable count reads as 0 and fails here, as does a rate that can't serve as a
    // divisor.
    if (m_countedByFfprobe && m_rawStreamRate > 0 && std::isfinite(m_rawStreamRate) && counted > 0) {
        setValue(QStringLiteral("video_fps"), QString::number(m_rawStreamRate, 'g', 6));
        // Divides by the raw rate and not by the six-digit text stored above, so its rounding
        // doesn't reach the length: 300 frames at 25 give "12.000".
        setValue(QStringLiteral("video_length"), QString::number(double(counted) / m_rawStreamRate, 'f', 3));
    }
    // Some containers give MediaInfo no scan type of their pictures (MPEG-2
    // in ASF): the decoded pictures tell it then (the collector asks).
    if (value(QStringLiteral("video_interlace")).isEmpty()) {
        // The same entry setScanType uses when it recognises nothing. The second value marks it as
        // assumed, so that it can be told from one MediaInfo stated.
        setValue(QStringLiteral("video_interlace"), scanTypes.at(0));
        setValue(QStringLiteral("video_scanUnstated"), QStringLiteral("true"));
    }

    const QString containerLength = value(QStringLiteral("container_length"));
    const double stream = MediaInfoText::durationSeconds(value(QStringLiteral("video_length")));
    const double container = MediaInfoText::durationSeconds(containerLength);
    // An unreadable stream length counts as 0, so a positive container length then wins. Otherwise
    // it must be more than double: 60 s against 25 s replaces the length, 60 s against 30 s
    // doesn't.
    if (container > 2 * stream) {
        sendMessage(LOG, htmlBold(tr("Container <> stream length mismatch!")));
        sendMessage(LOG, QStringLiteral("  ") + tr("length indicated by stream"), value(QStringLiteral("video_length")));
        sendMessage(LOG, QStringLiteral("  ") + tr("length indicated by container"), containerLength);
        sendMessage(LOG, QStringLiteral(" -> ") + tr("adjusting stream to container length"));
        setValue(QStringLiteral("video_length"), containerLength);
        const QString fps = value(QStringLiteral("video_fps"));
        // The old count belongs to the rejected length. It can be worked out again only with a
        // rate; without one it stays.
        if (!fps.isEmpty()) {
            sendMessage(LOG, QStringLiteral("  ") + tr("old frame count"), value(QStringLiteral("video_framecount")));
            const qint64 frames = framesFor(container, fps);
            sendMessage(LOG, QStringLiteral("  -> ") + tr("new frame count"), frames);
            setValue(QStringLiteral("video_framecount"), QString::number(frames));
        }
    }

    const bool flv = isFlvInput();
    if (flv && value(QStringLiteral("video_frameratemode")) == QLatin1String("VFR")
        && value(QStringLiteral("video_fps")).isEmpty())
        readFlvFrameRate();

    // Read after the comparison above, which may have put the container's length in place.
    const double length = videoLengthSeconds();
    // False means that the values were given up and the process was released, so nothing may go on
    // with them.
    if (value(QStringLiteral("video_framecount")).isEmpty() && !handleEmptyFrameCount(length, flv))
        return;
    // This check comes after the FLV rate was read and a missing count was calculated, since a
    // rate of 1000 may come from there and spoil that count as well.
    if (flv && value(QStringLiteral("video_fps")).toDouble() == 1000)
        discardThousandFps();
    else
        checkFrameCount(length);
}

void MediaInfoAnalyser::readFlvFrameRate()
{
    const int position = m_outData.indexOf(QLatin1String("_framerate"));
    if (position < 0)
        return;
    QString line = m_outData.mid(position);
    // Without a line end indexOf gives -1, and left then keeps the whole rest. The value is stored
    // as found, without the clean-up of setFrameRate.
    line = line.left(line.indexOf(QLatin1Char('\n'))).trimmed();
    setValue(QStringLiteral("video_fps"), afterColon(line));
}

// Returns whether finishVideoValues may go on. With rate and length the count is calculated;
// without them, formats other than FLV and VP8 simply go on with no count.
bool MediaInfoAnalyser::handleEmptyFrameCount(double lengthSeconds, bool flv)
{
    sendMessage(ANALYSIS, QStringLiteral("encountered empty frame count,..."));
    const QString fps = value(QStringLiteral("video_fps"));
    if (!fps.isEmpty() && lengthSeconds != 0) {
        setValue(QStringLiteral("video_framecount"), QString::number(framesFor(lengthSeconds, fps)));
        sendMessage(LOG, tr("Calculated frame count, since it wasn't present."));
        return true;
    }
    if (!flv && value(QStringLiteral("video_format")).toLower() != QLatin1String("vp8"))
        return true;
    // For these inputs one empty value is enough to report the gap, set m_notEnoughData and
    // release the process.
    for (const QString &key : {QStringLiteral("video_width"), QStringLiteral("video_height"),
                               QStringLiteral("video_length"), QStringLiteral("video_framecount"),
                               QStringLiteral("video_fps")}) {
        if (value(key).isEmpty()) {
            reportMissingVideoValues();
            m_notEnoughData = true;
            releaseProcess();
            return false;
        }
    }
    return true;
}

void MediaInfoAnalyser::discardThousandFps()
{
    // FLV files without a frame rate of their own report the time base.
    m_notEnoughData = true;
    setValue(QStringLiteral("video_fps"), QString());
    // The count has to go along with the rate, as it may have been calculated from it: 60 s at
    // 1000 would be 60000 frames.
    setValue(QStringLiteral("video_framecount"), QString());
    releaseProcess();
}

void MediaInfoAnalyser::checkFrameCount(double lengthSeconds)
{
    const QString frameCount = value(QStringLiteral("video_framecount"));
    const QString fps = value(QStringLiteral("video_fps"));
    const qint64 count = frameCount.toLongLong();
    // An unreadable count reads as 0 and is left alone, as is any count when there is no length to
    // compare it with.
    if (lengthSeconds != 0 && count != 0) {
        // A count far below what length and rate give is not believed.
        const qint64 calculated = framesFor(lengthSeconds, fps);
        // Computed in double so that ten times a huge count can't overflow. For 100 s at 25 fps
        // (2500 frames) a count of 249 is replaced and one of 250 is kept.
        if (10.0 * double(count) < double(calculated)) {
            sendMessage(LOG, MessageText(tr("frame count of %1 calculated %2")).arg(frameCount).arg(calculated) + QStringLiteral("\r\n")
                                 + tr("Changing frame count."));
            setValue(QStringLiteral("video_framecount"), QString::number(calculated));
        }
    }
    // This trace uses the count as it was read, even where it has just been replaced. The test for
    // a rate of 0 guards the division.
    if (!fps.isEmpty() && count != 0 && fps.toDouble() != 0) {
        sendMessage(ANALYSIS, QStringLiteral(" video length indicted by frame count"),
                    QString::number(count / fps.toDouble(), 'g', 6));
        sendMessage(ANALYSIS, QStringLiteral(" video length indicted by container"),
                    MediaInfoText::durationSeconds(value(QStringLiteral("video_length"))));
    }
}

void MediaInfoAnalyser::lookForHeaderProblems(const QString &output)
{
    sendMessage(ANALYSIS, QStringLiteral("Looking for header problems,..."));
    const QString label = QStringLiteral("Proportion of this stream");
    const int position = output.indexOf(label);
    if (position < 0)
        return;
    QString line = output.mid(position);
    line = line.left(line.indexOf(QLatin1Char('\n'))).trimmed();
    sendMessage(ANALYSIS, QStringLiteral("found"), line);
    // The share is a fraction of the file: "1.00000" means the stream fills it and leads to the
    // warning. A text that is no number converts to 0 and ends the check.
    if (toInt64Clamped(afterColon(line).toDouble()) != 1)
        return;
    sendMessage(LOG, htmlBold(tr("Unusual container headers, stream might not be seek able with mplayer/mencoder!")
                              + QStringLiteral("\r\n") + tr("This would cause autocrop to be really slow!")
                              + QStringLiteral("\r\n")
                              + tr("It's recommend to remux the stream before using it with Vidrax.")));
}
