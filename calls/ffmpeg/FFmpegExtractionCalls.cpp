/*
 * Builds, as text, the ffmpeg command lines that copy a video stream to a file, decode audio to
 * standard output or probe an input; nothing here runs them. For a copy, the codec and target
 * first decide the container, that decides the file name, and the name is then tagged, kept apart
 * from the source and joined to the call. The decode call is gathered as a list, in which an
 * option's place before or after the input matters to ffmpeg. A failing step yields an empty text
 * that callers must test. The one state carried between calls is the caller's cutUsed flag.
 */
#include "calls/ffmpeg/FFmpegExtractionCalls.h"

#include "calls/ffmpeg/FFmpegDecoderCalls.h"
#include "calls/ffmpeg/FFmpegSelection.h"
#include "calls/records/JobElements.h"
#include "calls/records/VideoParameters.h"
#include "core/CommandText.h"
#include "core/ProgramVersion.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace {

// The path of a file in a folder; an empty folder leaves the name relative
// (to the job's working folder) instead of putting it at the file-system root.
QString pathInFolder(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty())
        return fileName;
    return QDir(folder).filePath(fileName);
}

// How ffmpeg writes the copied stream: the file extension and the format
// options that make the output a stream of that kind.
struct ExtractionFormat
{
    // Includes the leading dot, because the naming code appends it directly and compares it with
    // the end of the target.
    QString extension;
    // Starts with a space so it can be appended to the call as it is. Empty for Matroska, where
    // ffmpeg picks the muxer from the .mkv name.
    QString formatOption;
    // Also steers the naming: unless noMuxAndSplit is set, a Matroska copy does not take the name
    // of a .mkv target, it gets "_videoOnly" added.
    bool mkvOutput = false;
};

// The order of the tests is the rule here, as the first match wins. MPEG-4 shows it: with the
// target "a.mkv" isAvi is already true and the result is .avi, while "a.raw" passes that test and
// ends as .m4v with rawvideo. Moving a test can change the container of formats that match more
// than one.
ExtractionFormat extractionFormat(const StreamNode *stream, const QString &input, const QString &target)
{
    // Lower case, since the searches below compare case-sensitively with lower-case names.
    const QString format = stream->getValue(QStringLiteral("Format")).toLower();
    const bool isAvc = format.contains(QLatin1String("avc"));
    const bool isHevc = format.contains(QLatin1String("hevc"));
    const bool isMpeg1 = format.contains(QLatin1String("mpeg-1"));
    const bool isMpeg2 = format.contains(QLatin1String("mpeg-2"));
    const bool isMpeg4 = format.contains(QLatin1String("mpeg-4")) || format.startsWith(QLatin1String("divx"));
    const bool rawTarget = target.endsWith(QLatin1String(".raw"));
    const bool isAvi = format.startsWith(QLatin1String("vp"))
                       || (isMovFile(input) && (format.contains(QLatin1String("jpeg")) || format.contains(QLatin1String("prores"))))
                       || (isMpeg4 && !rawTarget);
    // VC-1 is tested by itself, so its Matroska output does not depend on which extension
    // rawExtensionForCodec gives it.
    const bool vc1InMkv = format.contains(QLatin1String("vc-1")) && target.endsWith(QLatin1String(".mkv"), Qt::CaseInsensitive);

    // H.264 and HEVC leave Matroska and MP4 without start codes and parameter
    // sets; the bitstream filters make them elementary streams again. The
    // elementary stream keeps no time stamps, so a variable frame rate is
    // carried by the time codes, never by an mp4 name over raw content.
    if (isAvc)
        return {QStringLiteral(".264"), QStringLiteral(" -bsf:v h264_mp4toannexb -f h264")};
    if (isHevc)
        return {QStringLiteral(".265"), QStringLiteral(" -bsf:v hevc_mp4toannexb -f hevc")};
    if (isAvi)
        return {QStringLiteral(".avi"), QStringLiteral(" -f avi")};
    if (isMpeg1)
        return {QStringLiteral(".m1v"), QStringLiteral(" -f mpeg1video")};
    if (isMpeg2)
        return {QStringLiteral(".m2v"), QStringLiteral(" -f mpeg2video")};
    if (isMpeg4 && rawTarget)
        return {QStringLiteral(".m4v"), QStringLiteral(" -f rawvideo")};
    if (vc1InMkv || needsMatroskaForCopy(format, target))
        return {QStringLiteral(".mkv"), QString(), true};
    // Fallback for the remaining codecs: rawvideo writes the copied packets one after another
    // without a container.
    return {QLatin1Char('.') + rawExtensionForCodec(format), QStringLiteral(" -f rawvideo")};
}

// Where the copied stream goes and under which name.
QString extractionOutputName(const QString &target, const ExtractionFormat &format, const MiscModelJobElement &misc)
{
    QString name;
    // A Matroska copy is excluded from the extension match because its .mkv target would otherwise
    // give both files the same name.
    if (misc.noMuxAndSplit || target.endsWith(QLatin1String(".264"), Qt::CaseInsensitive)
        || (target.endsWith(format.extension, Qt::CaseInsensitive) && !format.mkvOutput)) {
        // The target's own place, but always the extension of what is written.
        const int dot = target.lastIndexOf(QLatin1Char('.'));
        // A dot counts as the start of an extension when it comes after the last slash. With HEVC,
        // "/out/film.264" becomes "/out/film.265", but "/a.b/film" becomes "/a.b/film.265" instead
        // of being cut at the folder's dot.
        name = (dot > target.lastIndexOf(QLatin1Char('/')) ? target.left(dot) : target) + format.extension;
    } else {
        // The || binds tighter than the ?:, so either condition selects the output folder.
        const QString folder = isRawOutputFile(target) || misc.keepIntermediate ? misc.outputDir : misc.defaultTempPath;
        name = pathInFolder(folder, getFileName(target) + (format.mkvOutput ? QStringLiteral("_videoOnly") : QString())
                                        + format.extension);
    }
    // Runs after both branches and overrides their folder: without keepIntermediate, a name that
    // does not end in .raw goes to the temporary folder, even if it was built at the target's own
    // place.
    if (!misc.keepIntermediate && !name.endsWith(QLatin1String(".raw")))
        name = pathInFolder(misc.defaultTempPath, getWholeFileName(name));
    return name;
}

// The produced file goes unquoted behind the call; a name that would split
// the entry there is refused.
QString callListEntry(const QString &call, const QString &producedFile)
{
    // A refusal is recognised by a null text, and the null is passed on, so callers can test with
    // isEmpty.
    QString error;
    const QString entry = CommandText::joinParts({call, producedFile}, CommandText::listSeparator(), &error);
    if (entry.isNull())
        sendMessage(ERROR, error);
    return entry;
}

} // namespace

// Relies on rawExtensionForCodec answering "raw" for a codec without an elementary stream form;
// changing its answers changes which streams are written as Matroska.
bool needsMatroskaForCopy(const QString &format, const QString &target)
{
    // MPEG video of any name is an elementary stream a muxer recognises by
    // its start codes, whatever the file is called.
    return rawExtensionForCodec(format) == QLatin1String("raw")
           && !format.contains(QLatin1String("mpeg"), Qt::CaseInsensitive)
           && target.endsWith(QLatin1String(".mkv"), Qt::CaseInsensitive);
}

// The id counts through all streams of the input, the index through its audio streams alone: id
// "2" gives "-map 0:2", while an empty id with index 1 gives "-map 0:a:1", the second audio
// stream. An unusable id is an error and does not fall back to the index, which could silently
// pick a different stream.
QString ffmpegAudioMapOption(const QString &ffmpegID, int audioIndex)
{
    if (!ffmpegID.trimmed().isEmpty()) {
        // The id is written back from the number read, never copied as text.
        if (!isUsableFFmpegId(ffmpegID)) {
            sendMessage(ERROR, QStringLiteral("ffmpegID is no stream number"), ffmpegID);
            return QString();
        }
        return QStringLiteral("-map 0:") + QString::number(ffmpegID.trimmed().toLongLong());
    }
    sendMessage(JOBS, QStringLiteral("ffmpegID is empty -> using audioIndex"));
    if (audioIndex < 0) {
        sendMessage(ERROR, QStringLiteral("audioIndex is no stream number"), audioIndex);
        return QString();
    }
    return QStringLiteral("-map 0:a:") + QString::number(audioIndex);
}

// Begins with a space for direct appending. The handler value contains a space, so without the
// quotes it would fall apart into two arguments.
QString ffmpegMetadataOptions()
{
    // The version is the program's own, so the handler name tells which
    // release wrote a file.
    return QStringLiteral(" -map_metadata -1 -metadata handler_name=")
           + CommandText::quote(QStringLiteral("Vidrax ") + programVersion());
}

// Changes name in place. The setting is compared with translated texts, so the stored value must
// be in the language the program currently uses; a value that matches none of them is treated as
// plain pass-through of speedUp.
void markMkvStretch(const VidraxModel *muxingModel, QString &name)
{
    if (!muxingModel || !muxingModel->getBool(QStringLiteral("useMkvStretch")))
        return;
    const QString handling = muxingModel->getString(QStringLiteral("stretchHandling"));
    if (handling == QObject::tr("ignore"))
        return;
    QString value;
    if (handling == QObject::tr("manual")) {
        value = decimalToFraction(muxingModel->getDouble(QStringLiteral("mkvStretch")));
    } else if (handling == QObject::tr("pass-through inverted")) {
        const QString speedUp = muxingModel->getString(QStringLiteral("speedUp"));
        if (speedUp.isEmpty())
            return;
        const QStringList parts = speedUp.split(QLatin1Char('/'));
        if (parts.size() == 2) {
            // Swaps numerator and denominator: "25/24" becomes "24/25".
            value = parts.at(1) + QLatin1Char('/') + parts.at(0);
        } else {
            sendMessage(ERROR, QStringLiteral("handle this properly"), speedUp);
            value = speedUp;
        }
    } else {
        value = muxingModel->getString(QStringLiteral("speedUp"));
    }
    // These values mean no stretch or an unknown one, so the name stays untagged.
    if (value.isEmpty() || value == QLatin1String("1/1") || value == QLatin1String("0")
        || value == QLatin1String("1") || value == QLatin1String("?"))
        return;
    // The tag goes in front of the extension, which must stay last because ffmpeg chooses the
    // Matroska muxer by it.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return;
    // A slash would act as a folder separator in the name. With "24/25", "film.264" becomes
    // "film_VdxMkvStretch24-25V.264".
    value.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.insert(dot, QStringLiteral("_VdxMkvStretch") + value + QLatin1Char('V'));
}

// The naming steps must keep their order: the stretch tag can change the name, so the comparison
// with the input comes after it, and quoting comes last because the tag and "_temp" are inserted
// before the extension's dot.
QString ffmpegVideoExtractionCall(const MainModelJobElement &main, const StreamNode *stream,
                                  const VideoParameters &videoParameters, const MiscModelJobElement &misc,
                                  const QString &target, bool cutting, const VidraxModel *muxingModel)
{
    sendMessage(JOBS, QStringLiteral("generating ffmpeg video extraction call,.."));
    if (!stream) {
        sendMessage(ERROR, QStringLiteral("ffmpeg video extraction without a video stream"));
        return QString();
    }
    const QString input = stream->input();
    QString call = QStringLiteral("ffmpeg -y");
    const QString selection = ffmpegSetChapter(stream, videoParameters, cutting);
    const QString inputPart = ffmpegStreamInput(stream, input, main.ffmpegHasLibBluray, false, main.videoStreamCount);
    // No message is needed here, as the input builder has already reported its error.
    if (inputPart.isEmpty())
        return QString();
    call += inputPart;
    call += QStringLiteral(" -vcodec copy -an -sn");
    // Placed behind the input, so ffmpeg applies these options to the output.
    call += selection;
    call += ffmpegMetadataOptions();

    const ExtractionFormat format = extractionFormat(stream, input, target);
    call += format.formatOption;
    QString name = extractionOutputName(target, format, misc);
    markMkvStretch(muxingModel, name);
    // The call runs with -y, which overwrites without asking, so the output must not carry the
    // source's name: "film.264" becomes "film_temp.264". A name without a dot gets the suffix at
    // its end.
    if (name == input) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        name.insert(dot < 0 ? name.size() : dot, QStringLiteral("_temp"));
    }
    const QString quotedName = quotePath(name);
    if (quotedName.isEmpty())
        return QString();
    call += QLatin1Char(' ') + quotedName;
    const QString entry = callListEntry(call, name);
    if (!entry.isEmpty())
        sendMessage(JOBS, QStringLiteral(" -> extraction call"), entry);
    return entry;
}

QString ffmpegRawDecode(const QStringList &audioEntry, const MainModelJobElement &main, const MiscModelJobElement &misc,
                        bool wavOutput, bool soxOutput, bool &cutUsed, const QString &streamMap)
{
    // The highest field read below is 14, so at least 15 must exist.
    if (audioEntry.size() < 15) {
        sendMessage(ERROR, QStringLiteral("ffmpegRawDecode: the audio entry is incomplete"), audioEntry);
        return QString();
    }
    const QString input = audioEntry.at(0).trimmed();
    sendMessage(JOBS, MessageText(QStringLiteral("ffmpegRawDecode: %1@%2")).arg(audioEntry.at(14), input));
    const QString channels = audioEntry.at(3).trimmed();
    const QString sampleRate = audioEntry.at(8).trimmed();
    // Both go into the command as text, so they are checked to be positive integers first.
    if (!isPositiveInt(channels) || !isPositiveInt(sampleRate)) {
        sendMessage(ERROR, MessageText(QStringLiteral("ffmpegRawDecode: channel count %1 and sample rate %2 must be "
                                                      "whole numbers")).arg(channels, sampleRate));
        return QString();
    }
    const QString quotedInput = quotePath(input);
    const QString threads = ffmpegThreadsOption(misc);
    if (quotedInput.isEmpty() || threads.isEmpty()) {
        if (input.isEmpty())
            sendMessage(ERROR, QStringLiteral("ffmpegRawDecode: the audio entry names no input"));
        return QString();
    }

    // The pieces are joined with single spaces at the end; the helper trims the leading space the
    // option builders add and skips empty options.
    QStringList arguments{QStringLiteral("ffmpeg"), QStringLiteral("-y")};
    appendTrimmedIfNotEmpty(arguments, ffmpegProbeOptions(input));
    appendTrimmedIfNotEmpty(arguments, threads);
    arguments << QStringLiteral("-v -10");
    // An earlier step of the entry already cut the stream: cutting it again
    // would take the range out of the range.
    const QString selection = cutUsed ? QString() : ffmpegSetSelection(main, audioEntry.at(12).toDouble(), cutUsed);
    // What stands before this line applies to reading the input, what follows to the output.
    // Moving -ac or -ar ahead of it would describe the source instead of converting the result.
    arguments << QStringLiteral("-i ") + quotedInput;
    appendTrimmedIfNotEmpty(arguments, streamMap);
    appendTrimmedIfNotEmpty(arguments, selection);
    arguments << ffmpegAudioGapFilling();
    arguments << QStringLiteral("-ac ") + channels << QStringLiteral("-ar ") + sampleRate;
    if (soxOutput) {
        // No codec is named, which leaves the sample format to ffmpeg's sox muxer.
        arguments << QStringLiteral("-f sox");
    } else {
        arguments << QStringLiteral("-acodec pcm_s16le");
        // s16le has no header, so the reading process must be told the same channel count and
        // sample rate as given above.
        arguments << (wavOutput ? QStringLiteral("-f wav") : QStringLiteral("-f s16le"));
    }
    // The dash sends the output to standard output. It has to come last, since output options must
    // precede the output they belong to.
    arguments << QStringLiteral("-");
    const QString call = arguments.join(QLatin1Char(' '));
    sendMessage(JOBS, QStringLiteral(" -> ffmpegRawDecode"), call);
    return call;
}

QString analyserCall(const QString &input, int mode, const QString &ffmpegPath)
{
    const QString probeInput = input.section(CommandText::fieldSeparator(), 0, 0);
    if (ffmpegPath.trimmed().isEmpty()) {
        sendMessage(ERROR, QStringLiteral("FFmpeg->analyserCall does not know the ffmpeg file location,.."));
        return QString();
    }
    // The path may arrive quoted, and the file check needs it bare.
    if (!QFileInfo(unquotePath(ffmpegPath)).isFile()) {
        sendMessage(ERROR, MessageText(QStringLiteral("FFmpeg->analyserCall: ffmpeg does not exist at %1!")).arg(ffmpegPath));
        return QString();
    }
    const QString program = quotePath(ffmpegPath);
    QString inputPart;
    // The protocol prefix stays outside the quotes, so just the path is quoted.
    if (mode == 4) {
        const QString disc = quotePath(probeInput);
        if (!disc.isEmpty())
            inputPart = QStringLiteral(" -i bluray:") + disc;
    } else if (mode == 10) {
        // A title count of 0 and an empty id keep a map option out, so the probe covers the whole
        // input; the plain file branch does the same with -1.
        inputPart = ffmpegBlurayPlaylistInput(probeInput, 0, QString());
    } else {
        inputPart = ffmpegFileInput(probeInput, -1, 0, QString());
    }
    if (program.isEmpty() || inputPart.isEmpty())
        return QString();
    // No output is named, so ffmpeg lists the input's streams and then ends with an error status;
    // that status does not mean the probe failed.
    return program + ffmpegProbeOptions(probeInput) + inputPart;
}
