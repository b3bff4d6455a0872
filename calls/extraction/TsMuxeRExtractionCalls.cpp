/*
 * Builds the job entries that let tsMuxeR take one video track out of its container: writing a
 * meta file, running the tool, deleting the meta file. generateTsVideoExtractionCall drives the
 * work. It turns the input into quoted path fields, has the meta text composed from cut options,
 * codec id, frame rate and track number, and works out the name of the file tsMuxeR will produce.
 * A step that cannot go on hands back false or an empty value, and its caller stops there. Values
 * from the analysed stream are checked first, because a stray quote or line break would change the
 * structure of the meta text.
 */
#include "calls/extraction/TsMuxeRExtractionCalls.h"

#include "calls/extraction/ExtractionCallList.h"
#include "calls/ffmpeg/FFmpegSelection.h"
#include "calls/records/VideoCallContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TsMuxeRExtractionCalls", text);
}

// Six significant digits without trailing zeros: 90.5 stays "90.5" and 1234.567 becomes "1234.57".
QString secondsText(double seconds)
{
    return QString::number(seconds, 'g', 6);
}

struct TsMuxeRCodec
{
    QStringList formats; // analysed "Format" values, lower case
    QString codecId;
    QString extension;
    // When set, the row is passed over unless versionIsAtLeast255 accepts the version; the format
    // then ends in the "Unsupported video format" error.
    bool needs255;
};

// Formats are matched whole: "MPEG-4 Visual" is no MPEG-2 stream, and
// tsMuxeR takes none of the other MPEG-4 kinds.
const QVector<TsMuxeRCodec> &tsMuxeRCodecs()
{
    // The first matching row wins. The extension becomes part of the produced file's predicted
    // name, so it has to be the one tsMuxeR itself writes for that codec id.
    static const QVector<TsMuxeRCodec> codecs{
        {{QStringLiteral("vc-1")}, QStringLiteral("V_MS/VFW/WVC1"), QStringLiteral(".vc1"), false},
        {{QStringLiteral("avc")}, QStringLiteral("V_MPEG4/ISO/AVC"), QStringLiteral(".264"), false},
        {{QStringLiteral("mpeg-2"), QStringLiteral("mpeg-1"), QStringLiteral("mpeg video"),
          QStringLiteral("mpeg-2 video"), QStringLiteral("mpeg-1 video")},
         QStringLiteral("V_MPEG-2"), QStringLiteral(".mpv"), false},
        {{QStringLiteral("hevc")}, QStringLiteral("V_MPEGH/ISO/HEVC"), QStringLiteral(".265"), true},
        {{QStringLiteral("mvc")}, QStringLiteral("V_MPEG4/ISO/MVC"), QStringLiteral(".mvc"), true},
    };
    return codecs;
}

bool isDecimalNumber(const QString &text)
{
    // Digits with an optional fraction after a dot: "25" and "23.976" pass, while an empty text,
    // "-25" and "24000/1001" fail.
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

bool isTrackNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    return number.match(text).hasMatch();
}

// The track line's input: the playlist itself for tsMuxeR from 2.0.7 on,
// before that its clips joined by " + ". Empty (with an ERROR) when a path
// cannot be written into the meta file.
QString trackInput(const QString &input, bool playlist, const StreamNode *stream, const QString &tsMuxeRVersion,
                   QString &names)
{
    QStringList paths{input};
    if (playlist) {
        const QStringList items = stream->getValue(QStringLiteral("PlaylistItems"))
                                      .split(QStringLiteral(" ?=? "), Qt::KeepEmptyParts);
        QString joined;
        // Needed for a playlist in both version branches, because it also supplies names, from
        // which the caller builds the produced file's name. The joined text is not used here; the
        // clips are quoted one by one below instead.
        concatenationInputs(input, items, joined, names, tsMuxeRVersion);
        if (!versionIsAtLeast207(tsMuxeRVersion))
            paths = items;
    }
    QStringList quoted;
    for (const QString &path : paths) {
        const QString field = tsMuxeRMetaPath(path);
        // One unusable path rejects the whole track line. Skipping it would extract a video with a
        // clip missing.
        if (field.isEmpty()) {
            sendMessage(ERROR, MessageText(tr("The name %1 cannot be written into a tsMuxeR meta file.")).arg(path));
            return QString();
        }
        quoted << field;
    }
    // Two clips a.m2ts and b.m2ts give "a.m2ts" + "b.m2ts", each in its own quotes; a single path
    // has no joiner.
    return quoted.join(QStringLiteral(" + "));
}

} // namespace

QString tsMuxeRMetaPath(const QString &path)
{
    // A quote inside the path would end the field early, and a blank path names no input.
    if (path.trimmed().isEmpty() || path.contains(QLatin1Char('"')))
        return QString();
    for (const QChar c : path) {
        // Tabs and line breaks count as control characters. The Unicode line and paragraph
        // separators have categories of their own and must be named separately.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return QString();
    }
    return QLatin1Char('"') + path.trimmed() + QLatin1Char('"');
}

void tsMuxeRCutOptions(const StreamNode *stream, const VideoParameters &videoParameters, bool cutEnabled,
                       QString &metaData)
{
    // Chapters are asked for separately, so a chapter selection takes the cut branch even when
    // cutEnabled is false.
    if (!cutEnabled && !chapterSelectionUsed(stream)) {
        metaData += QStringLiteral(" --demux");
        return;
    }
    double start = 0.0;
    double end = 0.0;
    bool matchesChapter = false;
    setStartEnd(videoParameters, start, end, matchesChapter);
    QString cut;
    if (start != 0.0)
        cut += QStringLiteral(" --cut-start=") + secondsText(start) + QLatin1Char('s');
    const double length = timeStringToSeconds(stream ? stream->getValue(QStringLiteral("Length")) : QString());
    // Lengths are compared in whole seconds: with a length of 5400.4 and an end of 5400.9 both
    // become 5400, the end counts as the end of the stream and no option is written. A range from
    // 90 to 600 in that stream gives " --cut-start=90s --cut-end=600s".
    if (end != 0.0 && end != start && qint64(length) != qint64(end))
        cut += QStringLiteral(" --cut-end=") + secondsText(end) + QLatin1Char('s');
    // A selection that covers the whole stream leaves cut empty and is therefore treated like no
    // cut.
    metaData += cut.isEmpty() ? QStringLiteral(" --demux") : cut;
}

bool addTsMuxeRCodecId(const StreamNode *stream, QString &metaData, QString &extension,
                       const QString &tsMuxeRVersion)
{
    const bool atLeast255 = versionIsAtLeast255(tsMuxeRVersion);
    const QString format = stream ? stream->getValue(QStringLiteral("Format")).trimmed() : QString();
    const QString lowerFormat = format.toLower();
    for (const TsMuxeRCodec &codec : tsMuxeRCodecs()) {
        // A format whose row needs a newer tsMuxeR is skipped, not returned as a failure at once,
        // so it reaches the same error as an unknown format.
        if (!codec.formats.contains(lowerFormat) || (codec.needs255 && !atLeast255))
            continue;
        metaData += QLatin1Char('\n') + codec.codecId + QStringLiteral(", ");
        extension = codec.extension;
        return true;
    }
    const MessageText message = MessageText(tr("Unsupported video format (%1) for extraction")).arg(format);
    // On failure the text built so far is replaced by the message. Callers must go by the return
    // value and not use metaData as a meta file.
    metaData = message.toString();
    sendMessage(ERROR, message);
    return false;
}

QString generateTsMuxeRMetaData(const StreamNode *stream, VideoParameters videoParameters, bool cutEnabled,
                                const QString &videoId, const QString &trackInput, QString &extension,
                                const QString &tsMuxeRVersion)
{
    sendMessage(JOBS, QStringLiteral("generating tsMuxeR metaData,...."));
    QString metaData = QStringLiteral("MUXOPT --no-pcr-on-video-pid --new-audio-pes");
    const QString frameRate = stream ? stream->getValue(QStringLiteral("Frame rate")).trimmed() : QString();
    // The options have to be complete before addTsMuxeRCodecId runs, because that call starts the
    // second line with its line break; anything appended later lands in the track line.
    tsMuxeRCutOptions(stream, videoParameters, cutEnabled, metaData);
    metaData += QStringLiteral(" --vbr --vbv-len=500");
    if (!addTsMuxeRCodecId(stream, metaData, extension, tsMuxeRVersion))
        return QString();
    // Each value must stay inside its field: anything else could add
    // options or tracks to the meta file.
    if (!isDecimalNumber(frameRate)) {
        sendMessage(ERROR, MessageText(tr("The frame rate %1 is not a number; tsMuxeR cannot extract the video."))
                               .arg(frameRate));
        return QString();
    }
    if (!isTrackNumber(videoId)) {
        sendMessage(ERROR,
                    MessageText(tr("The track %1 is not a number; tsMuxeR cannot extract the video.")).arg(videoId));
        return QString();
    }
    // Clips joined by " + " pass too, since the first of them opens with a quote. A line break
    // would start another track line.
    if (!trackInput.startsWith(QLatin1Char('"')) || trackInput.contains(QLatin1Char('\n'))
        || trackInput.contains(QLatin1Char('\r'))) {
        sendMessage(ERROR, MessageText(tr("The input %1 cannot be written into a tsMuxeR meta file.")).arg(trackInput));
        return QString();
    }
    // Completes the second line, for example: V_MPEG4/ISO/AVC, "/in/a.ts", fps=25, track=4113.
    metaData += trackInput + QStringLiteral(", fps=") + frameRate + QStringLiteral(", track=") + videoId;
    sendMessage(JOBS, QStringLiteral(" -> metaData"), metaData);
    return metaData;
}

QStringList generateTsVideoExtractionCall(VideoCallContext &context, bool cutEnabled, bool ignoreRawOutputTarget,
                                          const QString &tsMuxeRVersion)
{
    const MiscModelJobElement &misc = context.miscElement;
    sendMessage(JOBS, QStringLiteral("generateTsVideoExtractionCall called,... "));
    sendMessage(JOBS, QStringLiteral(" output name"), context.output);
    sendMessage(JOBS, QStringLiteral(" only temp"), context.tempFolder);
    // This value goes to the log; the folder itself is decided by extractionFolder from the same
    // inputs.
    const bool keepOutput = (!ignoreRawOutputTarget && isRawOutputFile(context.output)) || misc.keepIntermediate;
    sendMessage(JOBS, QStringLiteral(" keepOutput"), keepOutput);
    const QString folder = extractionFolder(misc, context.output, ignoreRawOutputTarget);
    sendMessage(JOBS, QStringLiteral(" tempPath"), folder);

    // Has to come before the stream is used: the lines below and trackInput read it without a null
    // check.
    if (!hasVideoStream(context))
        return {};
    const StreamNode *stream = context.videoStream;
    const QString videoId = stream->getValue(QStringLiteral("VideoID")).trimmed();
    const QString input = stream->input();
    const bool playlist = input.endsWith(QStringLiteral(".mpls"), Qt::CaseInsensitive);
    QString names;
    const QString metaInput = trackInput(input, playlist, stream, tsMuxeRVersion, names);
    if (metaInput.isEmpty())
        return {};

    QString extension;
    const QString metaData = generateTsMuxeRMetaData(stream, context.videoParameters, cutEnabled, videoId, metaInput,
                                                     extension, tsMuxeRVersion);
    if (metaData.isEmpty()) {
        sendMessage(ERROR, tr("tsMuxeR can't take the video out of this input: its meta file would be empty."));
        return {};
    }

    // The job writes the meta file and removes it again, so it belongs in
    // the temporary folder whatever folder the stream goes to.
    const QString baseName = getFileName(input);
    const QString tempFolder = misc.defaultTempPath.trimmed();
    if (tempFolder.isEmpty()) {
        sendMessage(ERROR, tr("There is no temporary folder for the tsMuxeR meta file."));
        return {};
    }
    const QString metaFile = pathInFolder(tempFolder, baseName + QStringLiteral("_JOBID.meta"));
    // The predicted name must equal the one tsMuxeR chooses, because the job looks for the stream
    // under it. A base name of movie.part1 is cut at its first dot, so track 4113 with AVC gives
    // movie.track_4113.264. For a playlist the stem comes from concatenationInputs.
    QString producedName = playlist ? names : baseName.section(QLatin1Char('.'), 0, 0);
    producedName += QStringLiteral(".track_") + videoId + extension;
    const QString produced = pathInFolder(folder, producedName);

    const QString quotedMeta = quotePath(metaFile);
    const QString quotedFolder = quotePath(folder);
    // An empty quoted path would shift the arguments of the call, so nothing is built without
    // both.
    if (quotedMeta.isEmpty() || quotedFolder.isEmpty()) {
        sendMessage(ERROR, tr("There is no folder for the stream tsMuxeR extracts."));
        return {};
    }
    const QString call = QStringLiteral("tsMuxeR ") + quotedMeta + QLatin1Char(' ') + quotedFolder;
    sendMessage(JOBS, QStringLiteral(" call"), call);
    // The order matters: tsMuxeR reads the meta file, so it is written before the call and deleted
    // after it.
    return extractionCallList(context, {generateFileEntry(metaFile, metaData), toolCallEntry(call, produced),
                                        deleteFileEntry(metaFile)});
}
