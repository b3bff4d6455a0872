/*
 * Builds a command line in which a decoder, sox where needed, and an encoder reading standard
 * input are piped together, and emits it as a job. encode drives this for each encoder; the
 * EncoderStep supplies what differs, such as the check, the hooks around the delay cut, the
 * extension and the command. The require functions report a bad value as an ERROR and return
 * false, which lets a check stop encode before it emits any job. The entry is shared and changed
 * in place, so the order of the steps in encode matters.
 */
#include "jobs/creation/AudioStdinEncoder.h"

#include "calls/audio/SoxCall.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"
#include "jobs/creation/AudioCallPieces.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"

#include <QRegularExpression>

using namespace AudioQueueEntry;

namespace AudioStdinEncoder {

namespace {

void refuse(const QString &builder, const QString &reason, const QString &value)
{
    sendMessage(ERROR, builder + QStringLiteral(": ") + reason, value);
}

// The extension is given with its dot. EndsWithWord leaves the dot out of the test, so
// "track.eac3" also passes for ".ac3", which the other two tests refuse.
bool hasExtension(const QString &path, const QString &extension, ExtensionTest test)
{
    switch (test) {
    case ExtensionTest::EndsWith:
        return path.endsWith(extension);
    case ExtensionTest::EndsWithIgnoreCase:
        return path.endsWith(extension, Qt::CaseInsensitive);
    case ExtensionTest::EndsWithWord:
        return path.endsWith(extension.mid(1));
    }
    return false;
}

// The decoding head every chain begins with, ending in the blank behind which
// the encoder's command follows; empty when it could not be built.
QString decodingHead(AudioJobCreator &creator, bool aftenJob, const MainModelJobElement &mainElement,
                     const QStringList &decodeEntry, const MiscModelJobElement &miscElement, bool &cutApplied)
{
    QString head;
    // The two builders deliver different shapes. The list is joined with blanks and gets one more
    // at its end, so a head with sox ends in "| " either way.
    if (aftenJob) {
        QStringList parts;
        creator.appendDecodeAndSoxCall(parts, cutApplied, decodeEntry, mainElement, miscElement,
                                       miscElement.rawDecoder);
        head = parts.join(QLatin1Char(' '));
        if (!head.isEmpty())
            head += QLatin1Char(' ');
    } else {
        creator.createRawToXfromSox(mainElement, miscElement, decodeEntry, cutApplied, head);
    }
    // Trimming is only for the test; the head itself is returned with its trailing blank, which
    // keeps the encoder's command separate from it.
    return head.trimmed().isEmpty() ? QString() : head;
}

} // namespace

bool isBitrateMode(const QStringList &entry)
{
    return entry.value(EncodingMode) == QLatin1String("bitrate");
}

QStringList headEntry(const QStringList &entry)
{
    // Works on a copy, so the caller's entry keeps its own channel count. With the second downmix
    // mode, "2" channels become "1" here. The write cannot run past the end, because the position
    // has just been read as "2".
    QStringList decodeEntry = entry;
    if (entry.value(Downmix).trimmed() == downmixModes.at(1) && entry.value(Channels).trimmed() == QLatin1String("2"))
        decodeEntry[Channels] = QStringLiteral("1");
    return decodeEntry;
}

// Expects the list from headEntry, not the original entry, so that the encoder is told the count
// the head was built with.
int encoderInputChannels(const QStringList &decodeEntry)
{
    return downmixedChannelCount(decodeEntry);
}

// "a.wav" with ".ac3" becomes "a.ac3"; a path that already passes the test is returned unchanged.
QString withExtension(const QString &path, const QString &extension, ExtensionTest test)
{
    if (hasExtension(path, extension, test))
        return path;
    QString result = path;
    AudioCallPieces::replaceExtension(result, extension);
    return result;
}

bool requireWholeNumber(const QString &builder, const QString &what, const QString &value)
{
    // Nine digits at most keep the value within an int, so the toInt in requireWholeNumberIn
    // cannot overflow. An empty text, a sign or a leading blank is refused.
    static const QRegularExpression wholeNumber(QStringLiteral("^\\d{1,9}$"));
    if (wholeNumber.match(value).hasMatch())
        return true;
    refuse(builder, what + QStringLiteral(" is no whole number"), value);
    return false;
}

bool requireWholeNumberIn(const QString &builder, const QString &what, const QString &value, int low, int high)
{
    if (!requireWholeNumber(builder, what, value))
        return false;
    const int number = value.toInt();
    // Both limits belong to the range.
    if (number >= low && number <= high)
        return true;
    refuse(builder, what + QStringLiteral(" is not from %1 to %2").arg(low).arg(high), value);
    return false;
}

bool requireNumber(const QString &builder, const QString &what, const QString &value, bool allowSign)
{
    // A decimal part needs a point with digits on both sides, so "1,5", ".5" and "5." are refused.
    static const QRegularExpression number(QStringLiteral("^\\d{1,9}(\\.\\d{1,9})?$"));
    static const QRegularExpression signedNumber(QStringLiteral("^-?\\d{1,9}(\\.\\d{1,9})?$"));
    if ((allowSign ? signedNumber : number).match(value).hasMatch())
        return true;
    refuse(builder, what + QStringLiteral(" is no number"), value);
    return false;
}

bool requireRate(const QString &builder, const QStringList &entry, bool signedQuality)
{
    // The same position holds either value, and the encoding mode decides how it is read. A
    // bitrate has to be whole; signedQuality affects the quality alone.
    const QString value = entry.value(BitrateOrQuality);
    return isBitrateMode(entry) ? requireWholeNumber(builder, QStringLiteral("the bitrate"), value)
                                : requireNumber(builder, QStringLiteral("the quality"), value, signedQuality);
}

bool requireChoice(const QString &builder, const QString &what, const QString &value, const QStringList &choices)
{
    // The comparison is exact, including upper and lower case.
    if (choices.contains(value))
        return true;
    refuse(builder, what + QStringLiteral(" is none of ") + choices.join(QStringLiteral(", ")), value);
    return false;
}

QString shortNumber(double value)
{
    // Keeps at most six significant digits and no trailing zeros: 0.5 stays "0.5", while 1234567
    // turns into "1.23457e+06".
    return QString::number(value, 'g', 6);
}

void adjustDelayForMkvmerge(QStringList &entry, const MainModelJobElement &mainElement, const QString &jobOutput)
{
    // Without its dots the version compares as one number: "5.3.0" gives 530 and passes, "5.2.1"
    // gives 521 and leaves the entry alone. A text that is no number gives 0 and does the same.
    QString version = mainElement.mkvmergeVersion;
    version.remove(QLatin1Char('.'));
    const QString userDelay = entry.value(UserDelay);
    if (version.toInt() < 530 || userDelay.isEmpty() || isMatroskaFile(jobOutput))
        return;
    // The delay goes into file names and the delay cut: only a whole number.
    static const QRegularExpression delay(QStringLiteral("^-?\\d{1,9}$"));
    if (!delay.match(userDelay.trimmed()).hasMatch()) {
        sendMessage(ERROR, QStringLiteral("The audio delay is no whole number of milliseconds; the delay is kept"),
                    userDelay);
        return;
    }
    sendMessage(JOBS, QStringLiteral(" adjusting infos to old delay since mkvmerge will compensate encoder delay,..."));
    entry[Delay] = userDelay.trimmed();
}

// Returns the path the encoder writes, or an empty text when no encoding job was emitted. Callers
// have to test for that before they use the result.
QString encode(AudioJobCreator &creator, const EncoderStep &encoder, const MainModelJobElement &mainElement,
               QStringList &entry, bool inputIsIntermediate, const MiscModelJobElement &miscElement,
               bool &cutApplied, const QString &parentJobId)
{
    // The at() calls further down require every position to exist, so a short list has to be
    // turned away first.
    if (!isComplete(entry)) {
        sendMessage(ERROR, encoder.builderName + QStringLiteral(": the audio entry has too few positions"),
                    join(entry));
        return QString();
    }
    // Checked before the delay cut, so a refused entry leaves no job behind.
    if (encoder.check && !encoder.check(entry))
        return QString();

    QString input = entry.at(Input);
    // checkUseDelayCut reads the entry in between: what beforeDelayCut changes can still decide
    // whether a cut is made. Changes by afterDelayCut come too late for that but reach the head,
    // the output name and the command.
    if (encoder.beforeDelayCut)
        encoder.beforeDelayCut(entry);
    if (creator.checkUseDelayCut(entry, miscElement))
        creator.createDelayCutJob(entry, inputIsIntermediate, input, mainElement, miscElement, parentJobId);
    if (encoder.afterDelayCut)
        encoder.afterDelayCut(entry);
    if (encoder.startTrace)
        encoder.startTrace(input);
    else
        sendMessage(INFO, encoder.builderName, input);

    // The head and the encoder's command both use this copy, so they agree on the channel count;
    // name, length and sample rate come from the entry itself.
    const QStringList decodeEntry = headEntry(entry);
    const QString head = decodingHead(creator, encoder.aftenJob, mainElement, decodeEntry, miscElement, cutApplied);
    if (head.isEmpty()) {
        sendMessage(ERROR, encoder.builderName + QStringLiteral(": no decoding call for"), input);
        return QString();
    }
    QString output = creator.generateAudioOutputName(entry, miscElement, false, parentJobId, false);
    if (output.isEmpty()) {
        sendMessage(ERROR, encoder.builderName + QStringLiteral(": no output name for"), input);
        return QString();
    }
    // The generated name can end in another extension, for instance ".wav" for PCM input, and is
    // brought in line here.
    output = withExtension(output, encoder.extension, encoder.extensionTest);
    QString onCall = output;
    // Only the call uses the short name. If shortening fails the full path takes its place, and
    // the rename and the return value keep the full path in any case.
    if (encoder.shortenOutput) {
        onCall = shortFileName(output);
        if (onCall.isEmpty() || onCall == autoShortenNeeded())
            onCall = output;
    }
    const QString quotedOutput = quotePath(onCall);
    if (quotedOutput.isEmpty()) // quotePath has said why
        return QString();
    const QString command = encoder.command(decodeEntry, quotedOutput);

    const QString call = head + command;
    const QString working = AudioJobCreator::workingFolder(miscElement);
    const QString outputFolder = AudioJobCreator::outputFolder(miscElement);
    const QString length = entry.at(Length);
    const QString sampleRate = entry.at(TargetSampleRate);
    if (encoder.aftenJob)
        emit creator.newAftenJob(call, length, sampleRate, working, outputFolder, creator.subJobId(parentJobId));
    else
        emit creator.newAudioJob(call, length, sampleRate, working, outputFolder, creator.subJobId(parentJobId),
                                 QStringList());
    // Emitted after the encoding job that reads the input, and only for an intermediate file, so a
    // source file is never removed here.
    if (inputIsIntermediate && !miscElement.keepIntermediate)
        emit creator.newCleanUpJob(unquotePath(input), working, outputFolder, creator.subJobId(parentJobId));

    // For raw output a rename job follows, yet the path returned is still the one the encoder
    // writes. The additions for the entry are recorded only for other containers.
    if (creator.outputContainer() == QLatin1String("raw")) {
        creator.renameAudioForRawOutput(miscElement, output, working, outputFolder, parentJobId);
        return output;
    }
    AudioJobCreator::addMiscAudioAdditions(entry, output);
    return output;
}

} // namespace AudioStdinEncoder
