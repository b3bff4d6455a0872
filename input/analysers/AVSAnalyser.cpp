/*
 * Turns the one text clipmeter prints about a script into named values. Once the base has
 * collected both channels, processFinished() looks for an evaluation error and then lets the base
 * report or analyse. analyseData() checks that the printout describes a clip and passes it to the
 * video and the audio parser. Both take a fresh copy of the text for each value they read and cut
 * away what stands before and after it, so the labels and spacing of the printout are part of the
 * parsing rules.
 */
#include "input/analysers/AVSAnalyser.h"

#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/FrameRateText.h"
#include "input/analysers/ToolOutputText.h"

#include <cmath>

using ToolOutputText::cutAt;
using ToolOutputText::dropThrough;
using ToolOutputText::dropThroughLast;

namespace {

// Looked for in the error channel only; the same word in the printout does not fail the run.
const QString errorMarker = QStringLiteral("Error:");

// Keeps six significant digits: 24000/1001 = 23.976023... becomes "23.976".
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// "24000/1001" and the like become decimals; rates just below an NTSC rate
// become that rate.
QString normalisedFrameRate(QString rate)
{
    const int slash = rate.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        // A part that is no integer reads as 0, and a zero denominator leaves the text as it came
        // instead of dividing by it.
        const int numerator = rate.left(slash).toInt();
        const int denominator = rate.mid(slash + 1).toInt();
        if (denominator != 0)
            rate = number(double(numerator) / denominator);
    }
    return exactNtscFrameRate(rate);
}

} // namespace

AVSAnalyser::AVSAnalyser(QObject *parent)
    : Analyser(parent)
{
    // With an empty marker collectData() returns at once, so the tool runs to its end and its
    // error text is complete when processFinished() searches it.
    m_earlyStopMarker.clear();
    setObjectName(QStringLiteral("AVSAnalyser"));
}

QString AVSAnalyser::createCall(QString input)
{
    // start() refuses a second run while this is set; plannedCall(), which runs nothing, takes it
    // back.
    m_running = 1;
    return AnalyserTools::toolCommand(toolPath(QStringLiteral("clipmeter")),
                                      tr("avsAnalyser: Absolute path for clipmeter not set!"),
                                      tr("AVSAnalyser: clipmeter does not exist at %1!"),
                                      {AnalyserTools::toolInputPath(input)});
}

void AVSAnalyser::processFinished(const ToolProcess::Outcome &outcome)
{
    // A script that does not evaluate gives an error text, whatever the exit
    // code says; the printout is then no description of a clip.
    // The base reports the failed run as an ERROR.
    if (!m_stopped && !runFailed() && m_errData.contains(errorMarker))
        failRun(tr("AVSAnalyser error:\r\n%1").arg(m_errData.trimmed()));
    // Has to stay the last statement: it leads to finished(), after which the receiver may have
    // deleted this object.
    Analyser::processFinished(outcome);
}

void AVSAnalyser::analyseData()
{
    sendMessage(ANALYSIS, QStringLiteral("Analyzing output:\r\n") + m_outData);
    // clipmeter describes a clip by its video and audio lines; output with
    // neither is no description.
    if (!m_outData.contains(QLatin1String("Resolution:")) && !m_outData.contains(QLatin1String("Audio:"))) {
        // Marks the run as failed, on which addToCache() removes the output it stored just before.
        failUnrecognisedOutput(QStringLiteral("clipmeter"));
        return;
    }
    analyseVideo(m_outData);
    analyseAudio(m_outData);
}

void AVSAnalyser::analyseVideo(const QString &output)
{
    sendMessage(ANALYSIS, QStringLiteral("analyzing video data,..."));

    // The 7 covers the label with its space: "Color: YV12, Resolution:..." leaves "YV12" once the
    // text is cut at the comma.
    QString color = output.trimmed();
    dropThrough(color, QStringLiteral("Color: "), 7);
    cutAt(color, QStringLiteral(","));
    setValue(QStringLiteral("video_color"), color.trimmed());

    QString width = output;
    dropThrough(width, QStringLiteral("Resolution:"), 11);
    cutAt(width, QStringLiteral("x"));
    setValue(QStringLiteral("video_width"), width);

    QString height = output;
    // Dropping 0 characters keeps the label and removes only what precedes it, so that the next
    // "x" is the one between the numbers: "640x480, Frame rate" gives "480".
    dropThrough(height, QStringLiteral("Resolution:"), 0);
    dropThrough(height, QStringLiteral("x"), 1);
    cutAt(height, QStringLiteral(", Frame rate"));
    setValue(QStringLiteral("video_height"), height);

    QString fps = output;
    // The end goes first; the 12 then covers "Frame rate" with its colon and space, which leaves
    // "24000/1001".
    cutAt(fps, QStringLiteral(" fps"));
    dropThrough(fps, QStringLiteral("Frame rate"), 12);
    fps = normalisedFrameRate(fps);
    setValue(QStringLiteral("video_fps"), fps);

    QString frames = output;
    dropThroughLast(frames, QStringLiteral("Length"), 8);
    cutAt(frames, QStringLiteral(" frames"));
    setValue(QStringLiteral("video_framecount"), frames.trimmed());

    const double rate = fps.toDouble();
    // Guards the division: a rate that is no number reads as 0 and sets no length. 1000 frames at
    // 23.976 give "41.7084".
    if (std::isfinite(rate) && rate > 0)
        setValue(QStringLiteral("video_length"), number(value(QStringLiteral("video_framecount")).toInt() / rate));
    setValue(QStringLiteral("video_aspectRatio"), QStringLiteral("1"));

    // The field order ends the printout (the line end after it does not count).
    const QString end = output.trimmed();
    // Stands when neither mark ends the printout.
    QString interlace = scanTypes.at(0);
    if (end.endsWith(QLatin1String("BFF"), Qt::CaseInsensitive))
        interlace = scanTypes.at(1);
    else if (end.endsWith(QLatin1String("TFF"), Qt::CaseInsensitive))
        interlace = scanTypes.at(2);
    setValue(QStringLiteral("video_interlace"), interlace);
    setValue(QStringLiteral("video_format"), QStringLiteral("raw"));

    // Multiplied in 64 bits so that large dimensions cannot overflow an int. 640x480 at 23.976
    // gives 307200 * 10 * 23.976 / 1000 = "73654.3".
    const qint64 pixels = qint64(width.toInt()) * height.toInt();
    setValue(QStringLiteral("video_bitrate"), number(double(pixels) * 10 * rate / 1000));
}

void AVSAnalyser::analyseAudio(const QString &output)
{
    sendMessage(ANALYSIS, QStringLiteral("analyzing audio data,..."));
    if (!output.contains(QLatin1String("Audio:")))
        return;
    // Taken by position, so reordering the shared table would change the reported format.
    setValue(QStringLiteral("audio_format"), audioFormats.at(5));

    QString sampleRate = output.trimmed();
    // Cutting at the unit first leaves the number at the end. Two spellings of the label are
    // accepted; 12 and 13 are their lengths with the colon and one space.
    cutAt(sampleRate, QStringLiteral(" Hz"));
    if (sampleRate.contains(QLatin1String("Samplerate:")))
        dropThrough(sampleRate, QStringLiteral("Samplerate:"), 12);
    else
        dropThrough(sampleRate, QStringLiteral("Sample rate:"), 13);
    setValue(QStringLiteral("audio_samplerate"), sampleRate.trimmed());

    QString channels = output;
    // The 9 stops at the colon and the 15 includes the space after it; the final trimmed() evens
    // that out.
    if (channels.contains(QLatin1String("Channels:")))
        dropThroughLast(channels, QStringLiteral("Channels:"), 9);
    else
        dropThroughLast(channels, QStringLiteral("Channel count:"), 15);
    // The count ends with its line: a field order printed after it is no
    // part of it.
    if (channels.trimmed().contains(QLatin1Char('\n')))
        cutAt(channels, QStringLiteral("\n"));
    setValue(QStringLiteral("audio_channels"), channels.trimmed());

    setValue(QStringLiteral("audio_bitrate"), QStringLiteral("1536"));
    setValue(QStringLiteral("audio_delay"), QStringLiteral("0"));
}
