#include "calls/muxing/FFmpegMuxing.h"

#include "calls/muxing/AviMuxing.h"
#include "calls/muxing/Mp4Muxing.h"
#include "calls/muxing/MuxingTags.h"
#include "calls/records/JobElements.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/ProgramVersion.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/Languages.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/FileTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <cstdlib>

namespace {

const QString infos = QStringLiteral("INFOS");
const QString passthrough = QStringLiteral("PASSTHROUGH");

bool isInformationEntry(const QString &entry)
{
    const QString separator = CommandText::listSeparator();
    return entry.startsWith(infos + separator) || entry.startsWith(passthrough + separator);
}

// A stream file of the lists as a plain path, with what its markers said.
// Markers may stand outside the quotes or inside them.
struct StreamFile
{
    QString path;
    bool keep = false;
    bool timecode = false;
    bool isDefault = false;
    bool forced = false;
};

StreamFile streamFile(const QString &entry)
{
    static const QStringList markers = {QStringLiteral("HE-AAC:"),   QStringLiteral("KEEP:"),
                                        QStringLiteral("DEFAULT:"),  QStringLiteral("KEEPHEAD:"),
                                        QStringLiteral("TIMECODE:"), QStringLiteral("CONVERT:"),
                                        QStringLiteral("FORCED:")};
    StreamFile file;
    QString text = entry.trimmed();
    for (int layer = 0; layer < 2; ++layer) {
        if (text.startsWith(QLatin1Char('"')))
            text = unquotePath(text);
        bool found = true;
        while (found) {
            found = false;
            for (const QString &marker : markers) {
                if (!text.startsWith(marker))
                    continue;
                file.keep = file.keep || marker == QLatin1String("KEEP:");
                file.timecode = file.timecode || marker == QLatin1String("TIMECODE:");
                file.isDefault = file.isDefault || marker == QLatin1String("DEFAULT:");
                file.forced = file.forced || marker == QLatin1String("FORCED:");
                text.remove(0, marker.size());
                found = true;
            }
        }
    }
    file.path = text.trimmed();
    return file;
}

bool isRawH264(const QString &path)
{
    return path.endsWith(QLatin1String(".264"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".h264"), Qt::CaseInsensitive);
}

bool isRawHevc(const QString &path)
{
    return path.endsWith(QLatin1String(".265"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".hevc"), Qt::CaseInsensitive);
}

// ffmpeg gives the frames of a raw H.264/HEVC stream no presentation times:
// the mov and mpegts muxers then store B-frames in decoding order and drop
// frames.
// mkvmerge reads the times from the stream, so such a stream is put into a
// Matroska file first and ffmpeg copies from that: beside the stream when it
// is the job's own, else in the temporary folder. Returns the call, empty
// when a path cannot be carried.
// A stream with a time code file (a variable frame rate) takes its frame
// times from that file, whatever container the encoder wrote, so it goes
// through Matroska too.
QString timestampingCall(const StreamFile &raw, const QString &frameRate, const QString &timecodes,
                         const QString &tempFolder, QString &timestamped)
{
    const QFileInfo info(raw.path);
    timestamped = QDir(raw.keep && !tempFolder.isEmpty() ? tempFolder : info.absolutePath())
                      .filePath(info.fileName() + QStringLiteral(".mkv"));
    const QString quotedTarget = quotePath(timestamped);
    const QString quotedRaw = quotePath(raw.path);
    if (quotedTarget.isEmpty() || quotedRaw.isEmpty())
        return QString();
    QString call = QStringLiteral("mkvmerge -o ") + quotedTarget;
    if (!timecodes.isEmpty()) {
        const QString quotedTimecodes = quotePath(timecodes);
        if (quotedTimecodes.isEmpty())
            return QString();
        call += QStringLiteral(" --timestamps 0:") + quotedTimecodes;
    } else if (!frameRate.isEmpty()) {
        call += QStringLiteral(" --default-duration 0:") + frameRate + QStringLiteral("fps");
    }
    return call + QLatin1Char(' ') + quotedRaw;
}

// The ISO 639-2 code the mov muxer takes, from the stream's tag or, when
// asked for, its file name; empty when neither names a language.
QString movLanguage(const QString &file, const QString &streamTag, bool fromFileName)
{
    static const QRegularExpression code(QStringLiteral("^[a-z]{3}$"));
    QString language = streamTag.section(QLatin1Char(';'), 2, 2).trimmed().toLower();
    if (language.isEmpty() && fromFileName)
        language = grabLanguageFromFilename(file).toLower();
    if (language.size() == 2)
        language = getLongLanguageThreeForLanguageTwo(language, true);
    return code.match(language).hasMatch() ? language : QString();
}

// Action records keep their paths quoted, so that a name holding the field
// separator still reads back as one field.
QString actionRecord(const QString &word, const QStringList &paths)
{
    QStringList fields = {word};
    for (const QString &path : paths) {
        const QString quoted = quotePath(path);
        if (quoted.isEmpty())
            return QString();
        fields << quoted;
    }
    return fields.join(CommandText::fieldSeparator());
}

QString ffmpegInputOffset(int delay)
{
    if (delay == 0)
        return QString();
    return QStringLiteral(" -itsoffset ") + (delay > 0 ? QStringLiteral("-") : QString())
           + msToTimeString(std::abs(delay));
}

// "-vtag" for MPEG-4 ASP video, then the display aspect ratio. The mov
// family names MPEG-4 ASP by its own sample entry ("mp4v") and takes no
// FourCC: ffmpeg refuses to write an mp4 given one.
QString ffmpegVideoOptions(const QString &file, const QStringList &information, bool movOutput)
{
    QString options;
    const QString handling = information.value(24);
    const QString fourcc = information.value(26).trimmed();
    const bool asp = file.endsWith(QLatin1String(".m4v"), Qt::CaseInsensitive)
                     || handling.startsWith(QLatin1String("MPEG-4")) || handling == QLatin1String("Xvid");
    // Without a FourCC setting "-vtag" would swallow the next option as its value.
    if (!movOutput && !file.endsWith(QLatin1String(".264")) && asp && !fourcc.isEmpty()
        && CommandText::isRepresentable(fourcc))
        options = QStringLiteral("-vtag ") + CommandText::quoteIfNeeded(fourcc);
    const int width = information.value(5).trimmed().toInt();
    const int height = information.value(6).trimmed().toInt();
    if (width > 0 && height > 0) {
        QString dar = parToDar(information.value(1), width, height);
        if (!dar.isEmpty() && fractionToDouble(dar) > 0) {
            if (!dar.contains(QLatin1Char(':')))
                dar += QStringLiteral(":1");
            if (!options.isEmpty())
                options += QLatin1Char(' ');
            options += QStringLiteral("-aspect ") + CommandText::quoteIfNeeded(dar);
        }
    }
    return options;
}

// One "-metadata name=value" option (of the stream the specifier names,
// "s:a:0", when there is one); the value is quoted so that whatever it holds
// stays part of that one argument. False, with an ERROR, for a value no
// command text can carry.
bool appendMetadata(const QString &name, const QString &value, QString &metadata,
                    const QString &streamSpecifier = QString())
{
    QString error;
    const QString quoted = CommandText::quote(value, &error);
    if (quoted.isNull()) {
        sendMessage(ERROR, QObject::tr("The tag %1 cannot be written:").arg(name), error);
        return false;
    }
    metadata += (streamSpecifier.isEmpty() ? QStringLiteral(" -metadata ")
                                           : QStringLiteral(" -metadata:") + streamSpecifier + QLatin1Char(' '))
                + name + QLatin1Char('=') + quoted;
    return true;
}

// A track's name in the mov family: ffmpeg writes the title, and the
// handler name is what most readers (ffprobe among them) show as the name.
bool appendTrackName(const QString &streamSpecifier, const QString &name, QString &metadata)
{
    if (name.trimmed().isEmpty())
        return true;
    return appendMetadata(QStringLiteral("title"), name.trimmed(), metadata, streamSpecifier)
           && appendMetadata(QStringLiteral("handler_name"), name.trimmed(), metadata, streamSpecifier);
}

QString dispositionOption(const QString &streamSpecifier, bool isDefault, bool forced)
{
    QString value = isDefault ? QStringLiteral("default") : QString();
    if (forced)
        value += (value.isEmpty() ? QString() : QStringLiteral("+")) + QStringLiteral("forced");
    return QStringLiteral(" -disposition:") + streamSpecifier + QLatin1Char(' ')
           + (value.isEmpty() ? QStringLiteral("0") : value);
}

// A chapter name as ffmetadata reads it back: its special characters escaped.
QString ffmetadataValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('=') || c == QLatin1Char(';') || c == QLatin1Char('#'))
            escaped += QLatin1Char('\\');
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        escaped += c;
    }
    return escaped;
}

// The chapters as an ffmetadata file, each lasting up to the next one, the
// last one up to the end of the source; empty when no entry has a time.
QString ffmetadataChapters(const QStringList &chapters, double sourceDuration)
{
    const QString fieldSeparator = QStringLiteral(" :*: ");
    QVector<QPair<qint64, QString>> marks;
    for (const QString &entry : chapters) {
        const QStringList fields = entry.split(fieldSeparator, Qt::KeepEmptyParts);
        const QString start = fields.value(1).trimmed();
        if (start.isEmpty())
            continue;
        marks.append({qRound64(timeStringToSeconds(start) * 1000), fields.value(2).trimmed()});
    }
    if (marks.isEmpty())
        return QString();
    const qint64 end = std::isfinite(sourceDuration) ? qRound64(sourceDuration * 1000) : 0;
    QString text = QStringLiteral(";FFMETADATA1\n");
    for (int i = 0; i < marks.size(); ++i) {
        const qint64 start = marks.at(i).first;
        const qint64 until = i + 1 < marks.size() ? marks.at(i + 1).first : qMax(end, start + 1);
        text += QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=%3\n")
                    .arg(start)
                    .arg(qMax(until, start))
                    .arg(ffmetadataValue(marks.at(i).second));
    }
    return text;
}

// Title, genre and comment of the first container entry; reports which were written.
bool ffmpegContainerMetadata(const QStringList &containerTags, QString &metadata, bool &title, bool &genre,
                             bool &comment)
{
    const QStringList fields = containerTags.value(0).split(QLatin1Char(';'));
    bool ok = true;
    const auto add = [&](const QString &name, const QString &value) {
        if (value.isEmpty() || !ok)
            return false;
        ok = appendMetadata(name, value, metadata);
        return ok;
    };
    title = add(QStringLiteral("title"), fields.value(1).trimmed());
    genre = add(QStringLiteral("genre"), fields.value(2).trimmed());
    comment = add(QStringLiteral("comment"), fields.value(3).trimmed());
    return ok;
}

// The user's tag additions. A name reaches ffmpeg as an option key, so only
// plain names are taken; anything else refuses the call.
bool ffmpegCustomMetadata(const QString &additions, bool title, bool genre, bool comment, QString &metadata)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    const QStringList entries = additions.split(CommandText::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QStringLiteral(" <> "));
        const QString name = parts.value(0).trimmed();
        const QString value = parts.value(1);
        if ((title && (name.startsWith(QLatin1String("Title"), Qt::CaseInsensitive)
                       || name.startsWith(QLatin1String("Movie name"), Qt::CaseInsensitive)))
            || (genre && name.startsWith(QLatin1String("Genre"), Qt::CaseInsensitive))
            || (comment && name.startsWith(QLatin1String("Comment"), Qt::CaseInsensitive)))
            continue;
        if (value.isEmpty())
            continue;
        if (!plainName.match(name).hasMatch()) {
            sendMessage(ERROR, QObject::tr("A tag name may only hold letters, digits and \"_\":"), name);
            return false;
        }
        if (!appendMetadata(name.toLower(), value, metadata))
            return false;
    }
    return true;
}

QString ffmpegFormatOptions(const QString &output)
{
    const QString path = unquotePath(output);
    if (path.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive))
        return QStringLiteral(" -f avi");
    if (path.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive))
        return QStringLiteral(" -f mov");
    if (path.endsWith(QLatin1String(".m2ts"), Qt::CaseInsensitive))
        return QStringLiteral(" -fflags +genpts -f mpegts -muxrate 100000000");
    return QString();
}

bool positiveNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value > 0;
}

} // namespace

bool ffmpegWritesAsTimedText(const QString &subtitleFile)
{
    for (const char *suffix : {".srt", ".ass", ".ssa", ".vtt"}) {
        if (subtitleFile.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool ffmpegSubtitleCopies(const QString &subtitleQueue, const QString &output, QStringList &calls,
                          QStringList &cleanUp, int leadIn)
{
    sendMessage(JOBS, QStringLiteral("avi subtitle part ..."));
    return subtitleCopyRecords(subtitleQueue, output, calls, &cleanUp, leadIn);
}

int firstAudioDelay(const QStringList &audioStreamsToMux)
{
    for (const QString &entry : audioStreamsToMux) {
        const QString path = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).value(0);
        const int delay = grabDelayFromFilename(streamFile(path).path).toInt();
        if (delay != 0)
            return delay;
    }
    return 0;
}

int smallestAudioDelay(const QStringList &audioStreamsToMux)
{
    int smallest = 0;
    for (const QString &entry : audioStreamsToMux) {
        const QString path = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).value(0);
        smallest = qMin(smallest, grabDelayFromFilename(streamFile(path).path).toInt());
    }
    return smallest;
}

void ffmpegVideoInputs(const QStringList &videoStreamsToMux, int delay, FFmpegMuxState &state)
{
    // ffmpeg drops an input offset on a stream without timestamps (raw
    // H.264): then the audio moves by the delay instead of the video by its
    // negation.
    for (const QString &entry : videoStreamsToMux) {
        const StreamFile file = streamFile(entry);
        if (!state.movOutput && !isInformationEntry(entry) && !file.timecode && isRawH264(file.path))
            state.audioDelay = delay;
    }
    QString timecodes;
    for (const QString &entry : videoStreamsToMux) {
        if (isInformationEntry(entry)) {
            state.information = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
            continue;
        }
        const StreamFile file = streamFile(entry);
        if (file.path.isEmpty())
            continue;
        if (!file.keep)
            state.cleanUp << file.path;
        // A timecode file is no stream ffmpeg could read: it times the video
        // after it, and is cleaned up.
        if (file.timecode) {
            timecodes = file.path;
            continue;
        }
        state.frameRate = fpsFromInfoEntry(state.information.value(7)).trimmed();
        if (!state.frameRate.isEmpty() && !positiveNumber(state.frameRate)) {
            sendMessage(ERROR, QObject::tr("The frame rate of the video is not a number:"), state.frameRate);
            state.failed = true;
            return;
        }
        if (state.audioDelay == 0)
            state.videoInputs += ffmpegInputOffset(delay);
        QString input = file.path;
        if ((state.timestampRawVideo && (isRawH264(file.path) || isRawHevc(file.path))) || !timecodes.isEmpty()) {
            const bool timed = !timecodes.isEmpty();
            const QString call = timestampingCall(file, state.frameRate, timecodes, state.tempFolder, input);
            timecodes.clear();
            if (call.isEmpty()) {
                state.failed = true;
                return;
            }
            state.calls << call;
            state.cleanUp << input;
            // avi wants H.264 with start codes, which Matroska holds without.
            if (timed && state.aviOutput && isRawH264(file.path))
                state.videoBitstreamFilter = QStringLiteral(" -bsf:v h264_mp4toannexb");
        } else if (isRawH264(file.path) && !state.frameRate.isEmpty()) {
            // A raw H.264 stream has no timestamps: ffmpeg takes its rate only as an input option.
            state.videoInputs += QStringLiteral(" -r ") + state.frameRate;
        }
        const QString quoted = quotePath(input);
        if (quoted.isEmpty()) {
            state.failed = true;
            return;
        }
        state.videoInputs += QStringLiteral(" -i ") + quoted;
        state.videoOptions = ffmpegVideoOptions(file.path, state.information, state.movOutput);
        // ffmpeg 5.1's mov muxer writes the rotate tag as a display matrix
        // turning counter-clockwise by its angle: a track shown a quarter
        // turn clockwise takes 270.
        const int turn = displayTurn(state.information);
        if (state.movOutput && turn != 0)
            state.videoOptions += (state.videoOptions.isEmpty() ? QString() : QStringLiteral(" "))
                                  + QStringLiteral("-metadata:s:v:0 rotate=") + QString::number(360 - turn);
        state.maps += QStringLiteral(" -map ") + QString::number(state.inputCount) + QStringLiteral(":0");
        ++state.inputCount;
    }
}

void ffmpegAudioInputs(const QStringList &audioStreamsToMux, FFmpegMuxState &state)
{
    // As in Matroska: without a track marked default the first one is.
    bool defaultSet = false;
    for (const QString &entry : audioStreamsToMux)
        defaultSet = defaultSet
                     || streamFile(CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).value(0)).isDefault;
    int audioIndex = 0;
    for (const QString &entry : audioStreamsToMux) {
        const QStringList fields = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
        const StreamFile file = streamFile(fields.value(0));
        if (file.path.isEmpty())
            continue;
        if (state.movOutput) {
            const QString tag = fields.size() > 1 ? fields.at(1) : getTagForStream(file.path, state.audioTags);
            const QString language = movLanguage(file.path, tag, state.languageFromFileName);
            const QString specifier = QStringLiteral("s:a:") + QString::number(audioIndex);
            if (!language.isEmpty())
                state.audioMetadata +=
                    QStringLiteral(" -metadata:") + specifier + QStringLiteral(" language=") + language;
            if (!appendTrackName(specifier, tag.section(QLatin1Char(';'), 1, 1), state.audioMetadata)) {
                state.failed = true;
                return;
            }
            state.audioMetadata += dispositionOption(QStringLiteral("a:") + QString::number(audioIndex),
                                                     file.isDefault || (audioIndex == 0 && !defaultSet), file.forced);
        }
        // Copied into avi, FLAC gets a chunk per sample, all but one empty
        // (twenty times the size, and each empty one a decoding error);
        // coded anew, each frame is one chunk. FLAC is lossless: the same
        // samples either way.
        if (state.aviOutput && file.path.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive))
            state.audioCodecs += QStringLiteral(" -c:a:") + QString::number(audioIndex) + QStringLiteral(" flac");
        ++audioIndex;
        // A Matroska copy of a track may hold FLAC as well.
        if (state.movOutput
            && (file.path.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive)
                || file.path.endsWith(QLatin1String(".mka"), Qt::CaseInsensitive)))
            state.experimentalAudio = true;
        if (!file.keep)
            state.cleanUp << file.path;
        const QString quoted = quotePath(file.path);
        if (quoted.isEmpty()) {
            state.failed = true;
            return;
        }
        // ffmpeg's mov muxer converts ADTS AAC itself, avi and mpegts carry it as
        // it is: no bitstream filter (placed after an input it would be taken as
        // an option of the next input and stop ffmpeg).
        const int delay =
            state.movOutput ? grabDelayFromFilename(file.path).toInt() + state.movLeadIn : state.audioDelay;
        state.audioInputs += ffmpegInputOffset(-delay) + QStringLiteral(" -i ") + quoted;
        // Unmapped, ffmpeg would take one audio stream only; the mov family
        // maps every one, also without a video.
        if (state.inputCount != 0 || state.movOutput) {
            state.maps += QStringLiteral(" -map ") + QString::number(state.inputCount) + QStringLiteral(":0");
            ++state.inputCount;
        }
    }
}

bool ffmpegVideoTrackMetadata(FFmpegMuxState &state)
{
    if (!state.movOutput || state.videoTags.isEmpty() || state.inputCount == 0 || state.videoInputs.isEmpty())
        return true;
    const QString tag = state.videoTags.constFirst();
    const QString language = movLanguage(QString(), tag, false);
    if (!language.isEmpty())
        state.videoMetadata += QStringLiteral(" -metadata:s:v:0 language=") + language;
    return appendTrackName(QStringLiteral("s:v:0"), tag.section(QLatin1Char(';'), 1, 1), state.videoMetadata);
}

QString ffmpegTimedTextInputs(const QString &subtitleQueue, FFmpegMuxState &state)
{
    QStringList beside;
    for (const QString &entry : CommandText::splitOutsideQuotes(subtitleQueue, CommandText::listSeparator())) {
        const QStringList fields = SubtitleQueue::valuesOf(entry);
        const QString source = unquotePath(fields.value(SubtitleQueue::SubtitleFile));
        if (fields.value(SubtitleQueue::EmbedFlag) == QLatin1String("true") || source.isEmpty())
            continue; // burnt into the picture
        if (!ffmpegWritesAsTimedText(source)) {
            beside << entry;
            continue;
        }
        const QString quoted = quotePath(source);
        if (quoted.isEmpty()) {
            state.failed = true;
            return QString();
        }
        state.subtitleInputs += ffmpegInputOffset(-subtitleLeadIn(fields, state.movLeadIn)) + QStringLiteral(" -i ")
                                + quoted;
        state.maps += QStringLiteral(" -map ") + QString::number(state.inputCount) + QStringLiteral(":0");
        ++state.inputCount;
        const QString number = QString::number(state.timedTextCount++);
        const QString tag = subtitleTagFor(state.subtitleTags, source, fields.mid(1));
        const QString language = movLanguage(source, tag, true);
        if (!language.isEmpty())
            state.subtitleMetadata +=
                QStringLiteral(" -metadata:s:s:") + number + QStringLiteral(" language=") + language;
        if (!appendTrackName(QStringLiteral("s:s:") + number, tag.section(QLatin1Char(';'), 1, 1),
                             state.subtitleMetadata)) {
            state.failed = true;
            return QString();
        }
        state.subtitleMetadata += dispositionOption(QStringLiteral("s:") + number,
                                                    fields.value(SubtitleQueue::DefaultFlag) == QLatin1String("true"),
                                                    fields.value(SubtitleQueue::ForcedFlag) == QLatin1String("true"));
        if (fields.value(SubtitleQueue::DeleteAfterMux) == QLatin1String("true"))
            state.cleanUp << source;
    }
    return beside.join(CommandText::listSeparator());
}

bool ffmpegChapterInput(const QString &chapters, const QString &output, const MiscModelJobElement &misc,
                        double sourceDuration, FFmpegMuxState &state)
{
    if (chapters.trimmed().isEmpty())
        return true;
    QString source = state.information.value(CallInfo::SourceTitle).trimmed();
    if (state.information.isEmpty()) {
        // Audio alone has no information entry naming its source: the
        // chapters are its own when they all belong to one source.
        QSet<QString> sources;
        for (const QString &entry : chapters.split(CommandText::listSeparator(), Qt::SkipEmptyParts))
            sources.insert(entry.section(CommandText::fieldSeparator(), 0, 0).trimmed());
        if (sources.size() != 1) {
            sendMessage(LOG, QObject::tr("The chapters are left out: they belong to several sources."));
            return true;
        }
        source = *sources.cbegin();
    }
    QStringList sourceChapters = chaptersForSource(chapters, source);
    shiftChapterTimesToSelection(state.information.value(CallInfo::ChapterSelection), sourceChapters);
    QString text = ffmetadataChapters(sourceChapters, sourceDuration);
    if (text.isEmpty())
        return true;
    // The content travels as the record's last fields, one per line.
    if (text.contains(CommandText::fieldSeparator())) {
        sendMessage(ERROR, QObject::tr("The chapters cannot be written: a chapter name holds \"%1\".")
                               .arg(CommandText::fieldSeparator().trimmed()));
        return false;
    }
    text.replace(QLatin1Char('\n'), CommandText::fieldSeparator());
    const QString path =
        mp4PathIn(mp4IntermediateFolder(misc), getFileName(unquotePath(output)) + QStringLiteral("_JOBID.ffmeta"));
    const QString quoted = quotePath(path);
    if (quoted.isEmpty())
        return false;
    state.calls << QStringLiteral("GENERATE") + CommandText::fieldSeparator() + mp4ListPath(path)
                       + CommandText::fieldSeparator() + text;
    state.chapterInput = QStringLiteral(" -f ffmetadata -i ") + quoted;
    state.chapterInputIndex = state.inputCount++;
    state.cleanUp << path;
    return true;
}

bool assembleFFmpegMuxCall(const MiscModelJobElement &misc, const QString &output, const QString &tagList,
                           FFmpegMuxState &state)
{
    const QString quotedOutput = quotePath(output);
    if (quotedOutput.isEmpty())
        return false;
    QString call = QStringLiteral("ffmpeg -y ") + state.videoInputs + state.audioInputs + state.subtitleInputs
                   + state.chapterInput + QStringLiteral(" -vcodec copy") + state.videoBitstreamFilter;
    if (!state.audioInputs.isEmpty())
        call += QStringLiteral(" -acodec copy") + state.audioCodecs;
    if (state.timedTextCount > 0)
        call += QStringLiteral(" -scodec mov_text");
    call += state.maps + state.videoMetadata + state.audioMetadata + state.subtitleMetadata;
    if (state.chapterInputIndex >= 0)
        call += QStringLiteral(" -map_chapters ") + QString::number(state.chapterInputIndex);
    if (!state.videoOptions.isEmpty())
        call += QLatin1Char(' ') + state.videoOptions;
    bool title = false, genre = false, comment = false;
    if (!tagList.isEmpty() && !state.containerTags.isEmpty()
        && !ffmpegContainerMetadata(state.containerTags, call, title, genre, comment))
        return false;
    if (!misc.tagAdditionValue.trimmed().isEmpty() && !ffmpegCustomMetadata(misc.tagAdditionValue, title, genre, comment, call))
        return false;
    call += QStringLiteral(" -metadata handler_name=")
            + CommandText::quote(QStringLiteral("Vidrax ") + programVersion());
    if (!state.frameRate.isEmpty())
        call += QStringLiteral(" -r ") + state.frameRate;
    // ffmpeg 5 writes FLAC into mp4 only as an experimental feature.
    if (state.experimentalAudio)
        call += QStringLiteral(" -strict experimental");
    call += ffmpegFormatOptions(output);
    call += QLatin1Char(' ') + quotedOutput;
    QStringList cleanUp;
    for (const QString &path : qAsConst(state.cleanUp)) {
        const QString quoted = quotePath(path);
        if (quoted.isEmpty())
            return false;
        cleanUp << quoted;
    }
    call += CommandText::listSeparator() + cleanUp.join(CommandText::fieldSeparator());
    state.calls << call;
    return true;
}

QStringList generateFFmpegMuxCall(const QStringList &videoStreamsToMux, const QStringList &audioStreamsToMux,
                                  const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                                  const QString &output, const MiscModelJobElement &misc, double sourceDuration)
{
    sendMessage(JOBS, QStringLiteral("generate ffmpeg mux call called,..."));
    if (!videoStreamsToMux.isEmpty())
        sendMessage(JOBS, QStringLiteral("videoStreamsToMux"),
                    QStringLiteral("\r\n") + videoStreamsToMux.join(QStringLiteral("\r\n")));
    if (!audioStreamsToMux.isEmpty())
        sendMessage(JOBS, QStringLiteral("audioStreamsToMux"),
                    QStringLiteral("\r\n") + audioStreamsToMux.join(QStringLiteral("\r\n")));
    sendMessage(JOBS, QStringLiteral("current output"), output);

    // A mov that is the only stream and gets no audio is already the output.
    // The user's own file (KEEP:) stays where it is and is copied instead.
    if (audioStreamsToMux.isEmpty() && videoStreamsToMux.size() == 2
        && unquotePath(output).endsWith(QLatin1String(".mov"), Qt::CaseInsensitive)) {
        const StreamFile file = streamFile(videoStreamsToMux.at(1));
        if (file.path.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive)) {
            const QString record = file.keep ? actionRecord(QStringLiteral("COPY"), {unquotePath(output), file.path})
                                             : actionRecord(QStringLiteral("RENAME"), {file.path, unquotePath(output)});
            if (record.isEmpty())
                return {};
            return {record};
        }
    }

    FFmpegMuxState state;
    sendMessage(JOBS, QStringLiteral("audioLangPassthrough"), misc.audioLangPassthrough);
    if (!chapters.isEmpty())
        sendMessage(JOBS, QStringLiteral("chapterQueue"), chapters);
    if (!subtitleQueue.isEmpty())
        sendMessage(JOBS, QStringLiteral("subtitleQueue"), subtitleQueue);
    if (!tagList.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("tagList:\r\n") + tagList);
        for (const QString &entry : tagList.split(CommandText::listSeparator()))
            if (entry.contains(QLatin1String("Container;")))
                state.containerTags << entry;
    }
    sendMessage(JOBS, QStringLiteral("containerTags"), state.containerTags.join(QStringLiteral("\r\n")));

    state.movOutput = isMp4File(output);
    state.timestampRawVideo =
        state.movOutput || unquotePath(output).endsWith(QLatin1String(".m2ts"), Qt::CaseInsensitive);
    state.aviOutput = unquotePath(output).endsWith(QLatin1String(".avi"), Qt::CaseInsensitive);
    // The mov family keeps a start time per stream: there each audio stream
    // takes its own delay and the video none, unless a sound starts before
    // the picture: the picture then starts that much later, so that the
    // sound keeps its beginning instead of being cut at the file's start.
    if (state.movOutput && !videoStreamsToMux.isEmpty())
        state.movLeadIn = qMax(0, -smallestAudioDelay(audioStreamsToMux));
    const int delay = state.movOutput ? -state.movLeadIn : firstAudioDelay(audioStreamsToMux);
    state.tempFolder = misc.defaultTempPath;
    state.languageFromFileName = misc.audioLangPassthrough;
    if (state.movOutput && !tagList.isEmpty()) {
        QStringList containerTags;
        splitTags(false, tagList.split(CommandText::listSeparator()), state.videoTags, state.subtitleTags,
                  state.audioTags, containerTags);
    }
    if (!videoStreamsToMux.isEmpty())
        ffmpegVideoInputs(videoStreamsToMux, delay, state);
    if (!state.failed && !ffmpegVideoTrackMetadata(state))
        state.failed = true;
    if (!state.failed)
        ffmpegAudioInputs(audioStreamsToMux, state);
    if (state.failed)
        return {};
    // Timed text and chapters need the streams mapped, which they are in
    // the mov family, with or without a video.
    const bool timedText = state.movOutput && state.inputCount > 0;
    QString besideQueue = subtitleQueue;
    if (timedText && !subtitleQueue.isEmpty()) {
        besideQueue = ffmpegTimedTextInputs(subtitleQueue, state);
        if (state.failed)
            return {};
    }
    // The copies' sources are cleaned up first, as the copies run first.
    // The picture starts as late as the video's offset puts it: in the mov
    // family by its lead-in, elsewhere by a first sound that starts before
    // it.
    QStringList besideCleanUp;
    const int pictureLead = videoStreamsToMux.isEmpty() ? 0
                            : state.movOutput         ? state.movLeadIn
                                                      : qMax(0, -firstAudioDelay(audioStreamsToMux));
    if (!besideQueue.isEmpty()
        && !ffmpegSubtitleCopies(besideQueue, output, state.calls, besideCleanUp, pictureLead))
        return {};
    state.cleanUp = besideCleanUp + state.cleanUp;
    if (timedText) {
        if (!ffmpegChapterInput(chapters, output, misc, sourceDuration, state))
            return {};
    } else if (!chapters.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("Ignoring chapter points,..."));
    }
    if (!assembleFFmpegMuxCall(misc, output, tagList, state))
        return {};
    if (!addSampleJob(misc, sourceDuration, output, audioStreamsToMux.isEmpty(), state.calls, state.information))
        return {};
    if (misc.splitOutput) {
        if (!positiveNumber(misc.splitOutputEach)) {
            sendMessage(ERROR, QObject::tr("The split size is not a number:"), misc.splitOutputEach);
            return {};
        }
        const QString record = actionRecord(QStringLiteral("SPLIT"), {unquotePath(output)});
        if (record.isEmpty())
            return {};
        state.calls << record + CommandText::fieldSeparator() + misc.splitOutputEach.trimmed();
    }
    sendMessage(JOBS, QStringLiteral("CALLS"), state.calls);
    return state.calls;
}
