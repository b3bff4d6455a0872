/*
 * Builds the job calls that have tsMuxeR put video, audio and subtitles into one .m2ts file or a
 * disc structure. The options line starts a meta text, and video, audio and subtitle lines are
 * then appended to it in that order, because the video step also adds chapters to the options line
 * and sets the frame rate the subtitle lines use. Shared state travels in one M2tsMux. The text
 * finally becomes a GENERATE record placed before the tsMuxeR call, with disc image entries last
 * if requested. A refusal gives an empty list.
 */
#include "calls/muxing/M2tsMuxing.h"

#include "calls/muxing/DiscStructures.h"
#include "calls/muxing/MuxingTags.h"
#include "calls/records/JobElements.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/Languages.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/subtitles/SubtitleQueueEntry.h"

#include <QObject>
#include <QRegularExpression>

#include <cmath>

namespace {

// Separates the lines of the meta text. buildM2tsCallList splits on the same string to get one
// record field per line, so a line joined with another ending would stay glued to its neighbour.
const QString crlf = QStringLiteral("\r\n");

// Tag lists in the order splitTags hands them out.
struct StreamTags
{
    QStringList video;
    QStringList subtitle;
    QStringList audio;
};

// One call's state, grown by the helpers in meta-file order.
struct M2tsMux
{
    // Starts as the options line without a line break. Helpers append at the end, so an option for
    // a stream has to be added before the next line is begun.
    QString meta;
    // Kept as checked text, not as a number, so it reaches the meta lines exactly as it was read.
    QString frameRate;
    // Unquoted paths of files to be removed after muxing; entries marked KEEP: are left out.
    QStringList cleanUp;
    // Once false it is not set back. Whoever clears it has already sent an ERROR, so callers only
    // need to stop.
    bool ok = true;
};

// tsMuxeR's meta file takes a path in double quotes without any escaping, and
// the file travels as lines of a call-list record: a path with a quote, a line
// break or the record's field separator cannot be written.
QString metaQuoted(const QString &path, M2tsMux &mux)
{
    // The bracketed reason appears only when CommandText supplies one; a path refused for a quote
    // or separator is shown alone.
    const QString reason = CommandText::refusalReason(path);
    if (!reason.isEmpty() || path.contains(QLatin1Char('"')) || path.contains(CommandText::fieldSeparator())) {
        sendMessage(ERROR, QObject::tr("tsMuxeR cannot be given this file name:"),
                    path + (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')));
        // Callers test this flag, not the returned string, to learn of the refusal.
        mux.ok = false;
        return QString();
    }
    return QLatin1Char('"') + path + QLatin1Char('"');
}

bool isPositiveNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && value > 0;
}

// Gives the id when the path ends in one of the suffixes, in upper or lower case, and a null
// string otherwise, so calls can be chained until one matches. The ids end in a comma and a space
// because the quoted path follows directly.
QString codecId(const QString &path, const QStringList &suffixes, const QString &id)
{
    for (const QString &suffix : suffixes)
        if (path.endsWith(suffix, Qt::CaseInsensitive))
            return id;
    return QString();
}

// The file suffix alone decides; the content is not looked at. For instance "x.THD" gets the same
// id as "x.ac3". An empty result makes addM2tsAudioStreamsToMeta refuse the whole call.
QString audioCodecId(const QString &path)
{
    QString id = codecId(path, {".aac"}, QStringLiteral("A_AAC, "));
    if (id.isEmpty())
        id = codecId(path, {".ac3", ".TrueHD", ".thd"}, QStringLiteral("A_AC3, "));
    if (id.isEmpty())
        id = codecId(path, {".dts", ".dtshd"}, QStringLiteral("A_DTS, "));
    if (id.isEmpty())
        id = codecId(path, {".wav", ".pcm", ".lpcm"}, QStringLiteral("A_LPCM, "));
    return id;
}

// Appends to the end of the meta text, so it must run straight after the stream's own line and
// before the next line break; otherwise the language would land on another line.
void addM2tsStreamLanguageToMeta(QString language, QString &meta, bool getFirstLanguage)
{
    sendMessage(JOBS, QStringLiteral("addM2tsStreamLanguageToMeta"), language);
    if (language.size() < 3)
        language = getLongLanguageThreeForLanguageTwo(language, getFirstLanguage);
    // A code still shorter than three letters after the lookup is unknown. It is dropped silently,
    // as is "und", and the stream simply carries no language.
    if (language.size() <= 2 || language == QLatin1String("und"))
        return;
    // The language stands unquoted between the line's options.
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z]+$"));
    if (!letters.match(language).hasMatch()) {
        // Only the language is lost here; the stream stays in the mux. A value such as "en-US"
        // ends up here because of its hyphen.
        sendMessage(LOG, QObject::tr("Leaving out a language that is no language code:"), language);
        return;
    }
    meta += QStringLiteral(", lang=") + language;
}

// Turns the pixel aspect ratio into the ar option of the current video line. The PAL and NTSC
// families are tested first, since their pixel ratios are written as the 4:3 or 16:9 picture
// shape; the text tests only see what is left. There "3/2" becomes "1.5:1" and a plain "1.5" also
// becomes "1.5:1".
void addM2tsAspectRatioToMeta(QString &meta, const QString &par)
{
    QString value;
    const int family = parFamily(par);
    if (family == ParPal43 || family == ParNtsc43)
        value = QStringLiteral("4:3");
    else if (family == ParPal169 || family == ParNtsc169)
        value = QStringLiteral("16:9");
    else if (par.startsWith(QLatin1String("2.21")))
        value = QStringLiteral("2.21:1");
    else if (par == QLatin1String("1") || par == QLatin1String("1:1"))
        value = QStringLiteral("1:1 (Square)");
    else if (par.contains(QLatin1Char(':')) || par.contains(QLatin1Char('/')))
        value = QString::number(fractionToDouble(par), 'g', 6) + QStringLiteral(":1"); // "3:2:1" means nothing
    else
        value = par + QStringLiteral(":1");
    meta += QStringLiteral(", ar=") + value;
}

// The chapter times of the disc's playlist: the source's own chapters (the
// source key compared whole, so Source_1 never takes Source_12's), rebased to
// a selected chapter range.
void addM2tsChaptersToMuxOptions(const QStringList &record, const QString &chapters, M2tsMux &mux,
                                 const QString &targetStructure)
{
    QStringList sourceChapters = chaptersForSource(chapters, record.value(CallInfo::SourceTitle).trimmed());
    // Rebasing comes before the emptiness test, so that the test sees the list in its final state.
    // A plain m2ts target gets no chapters, whatever the list holds.
    shiftChapterTimesToSelection(record.value(CallInfo::ChapterSelection), sourceChapters);
    if (chapters.trimmed().isEmpty() || sourceChapters.isEmpty() || targetStructure == QLatin1String("m2ts"))
        return;
    static const QRegularExpression clockTime(QStringLiteral("^\\d+:\\d\\d:\\d\\d$"));
    QString times;
    for (const QString &entry : qAsConst(sourceChapters)) {
        QString time = entry.split(CommandText::fieldSeparator()).value(1).trimmed();
        if (time.isEmpty())
            continue;
        // Fractions of a second are cut off, not rounded: "00:10:05.900" becomes "00:10:05". The
        // pattern below would reject the time with its fraction.
        time = time.section(QLatin1Char('.'), 0, 0);
        if (!clockTime.match(time).hasMatch()) {
            // One malformed time stops the whole call instead of leaving out that chapter. Entries
            // with an empty time were passed over before.
            sendMessage(ERROR, QObject::tr("A chapter time is no time:"), time);
            mux.ok = false;
            return;
        }
        times += time + QLatin1Char(';');
    }
    if (!times.isEmpty()) {
        // Removes the semicolon after the last time. The option belongs on the options line, which
        // works only while no stream line has been appended.
        times.chop(1);
        mux.meta += QStringLiteral(" --custom-chapters=") + times;
    }
}

// Takes the third field of a tag, so "Video;Main;en" gives "en". With several video tags the last
// one wins, and the caller uses that result for each video stream.
QString m2tsVideoStreamLanguageFromTags(const QStringList &videoTags)
{
    sendMessage(JOBS, QStringLiteral("m2tsVideoStreamLanguageFromTags,.."));
    QString language;
    for (const QString &tag : videoTags)
        if (tag.startsWith(QLatin1String("Video")))
            language = tag.split(QLatin1Char(';')).value(2);
    return language;
}

// A tag belongs to a stream if its fifth field is the number after "_aid_" in the file name or the
// stream's position in the list, counted from 0. The dot or underscore required after the number
// keeps tag 1 from matching "_aid_12.". If several tags match, the last one wins.
QString m2tsAudioStreamLanguageFromTags(const QStringList &audioTags, const QString &path, const QString &index)
{
    sendMessage(JOBS, QStringLiteral("m2tsAudioStreamLanguageFromTags,.."));
    QString language;
    for (const QString &tag : audioTags) {
        const QStringList fields = tag.split(QLatin1Char(';'));
        const QString id = fields.value(4).trimmed();
        if (path.contains(QStringLiteral("_aid_") + id + QLatin1Char('.'))
            || path.contains(QStringLiteral("_aid_") + id + QLatin1Char('_')) || index == id)
            language = fields.value(2);
    }
    sendMessage(JOBS, QStringLiteral(" -> streamLanguage"), language);
    return language;
}

// The tag is found by comparing the subtitle file in its queue entry with the path, so the path
// must be unquoted in the same way. Without a match the language comes from the file name, and a
// two-letter code is widened to three letters.
QString m2tsSubtitleStreamLanguageFromTags(const QStringList &subtitleTags, const QString &path,
                                           bool getFirstLanguage)
{
    QString language;
    for (const QString &tag : subtitleTags) {
        // The stream part, after kind, title and language, is the queue entry.
        if (SubtitleQueue::valueAt(tag.section(QLatin1Char(';'), 3), SubtitleQueue::SubtitleFile) == path) {
            language = tag.section(QLatin1Char(';'), 2, 2);
            break;
        }
        language = grabLanguageFromFilename(path);
    }
    if (language.size() != 2)
        language = grabLanguageFromFilename(path);
    if (language.size() == 2)
        language = getLongLanguageThreeForLanguageTwo(language, getFirstLanguage);
    return language;
}

// Writes one complete video line, or nothing when the suffix is unknown. An unknown suffix is no
// error here: written stays as it was and the caller carries on with the next entry. A path that
// cannot be quoted clears mux.ok.
void addM2tsVideoLineToMeta(QString path, M2tsMux &mux, bool getFirstLanguage, const QString &par, bool keep,
                            bool &written, const QString &language, bool hevcCapable)
{
    QString id = codecId(path, {".vc1"}, QStringLiteral("V_MS/VFW/WVC1, "));
    if (id.isEmpty())
        id = codecId(path, {".264", ".h264", ".avc"}, QStringLiteral("V_MPEG4/ISO/AVC, "));
    if (id.isEmpty())
        id = codecId(path, {".m2v", ".mpv"}, QStringLiteral("V_MPEG-2, "));
    bool hevc = false;
    if (id.isEmpty()) {
        // Reached only when the suffix is not VC-1, H.264 or MPEG-2, so an old tsMuxeR still takes
        // those three.
        if (!hevcCapable) {
            sendMessage(LOG, QStringLiteral(" -> no HEVC/MVC support since tsMuxeR is to old."));
            return;
        }
        id = codecId(path, {".265", ".h265"}, QStringLiteral("V_MPEGH/ISO/HEVC, "));
        hevc = !id.isEmpty();
        if (id.isEmpty())
            id = codecId(path, {".mvc"}, QStringLiteral("V_MPEG4/ISO/MVC, "));
    }
    if (id.isEmpty())
        return;
    const QString quoted = metaQuoted(path, mux);
    if (!mux.ok)
        return;
    // Every line ends in CR LF: the lines travel as separate fields of a
    // line-based job record, which must never hold a lone line feed.
    mux.meta += crlf + id + quoted + QStringLiteral(", fps=") + mux.frameRate;
    if (hevc)
        mux.meta += QStringLiteral(", insertSEI, contSPS");
    addM2tsAspectRatioToMeta(mux.meta, par);
    // The path joins the clean-up list only after its line was accepted, so a skipped file is not
    // removed by this job.
    if (!keep)
        mux.cleanUp << path;
    written = true;
    addM2tsStreamLanguageToMeta(language, mux.meta, getFirstLanguage);
}

// Reads frame rate and aspect ratio from the list's information entry, then writes a line per
// usable video file. False means that the entry was unusable, something was refused, or no video
// line was written at all.
bool addM2tsVideoStreamsToMeta(M2tsMux &mux, const QStringList &videoStreamsToMux, const QString &targetStructure,
                               const QStringList &videoTags, const QString &chapters, bool getFirstLanguage,
                               const QString &tsMuxerVersion)
{
    QStringList record;
    for (const QString &entry : videoStreamsToMux)
        if (!entry.isEmpty() && !entry.startsWith(QLatin1String("TIMECODE:"))
            && CommandText::containsOutsideQuotes(entry, CommandText::listSeparator()))
            record = splitCallInfos(entry);
    // The at() calls below rely on this check; a shorter record would be read past its end.
    if (record.size() < CallInfo::Count) {
        sendMessage(ERROR, QObject::tr("Something went wrong during m2ts-muxing-call generation!"));
        return false;
    }
    QString rate = fpsFromInfoEntry(record.at(CallInfo::FrameCountAndRate));
    if (rate.contains(QLatin1Char('/'))) {
        // Keeps everything after the first slash: "1500/25" gives "25". If a slash remains after
        // that, the number check below refuses the rate.
        rate = rate.section(QLatin1Char('/'), 1);
        sendMessage(JOBS, QStringLiteral("adjusted fps to"), rate);
    }
    if (!isPositiveNumber(rate)) {
        sendMessage(ERROR, QObject::tr("The frame rate of the video is no number:"), rate);
        return false;
    }
    mux.frameRate = rate;
    const QString par = record.at(CallInfo::AspectRatio).trimmed();
    sendMessage(JOBS, QStringLiteral(" pixel aspect ratio"), par);
    // Written as "not greater than 0" so that a result that is no number fails too. The character
    // check matters because the ratio can go unquoted into the meta line.
    if (!(fractionToDouble(par) > 0) || par.contains(QRegularExpression(QStringLiteral("[^0-9.:/]")))) {
        sendMessage(ERROR, QObject::tr("The pixel aspect ratio of the video is no ratio:"), par);
        return false;
    }
    // Has to run before the loop, while the meta text still consists of the options line alone.
    addM2tsChaptersToMuxOptions(record, chapters, mux, targetStructure);
    if (!mux.ok)
        return false;
    sendMessage(JOBS, QStringLiteral(" videoTags"), videoTags);
    const bool hevcCapable = versionIsAtLeast255(tsMuxerVersion);
    bool written = false;
    // Entry 0 is passed over. The information entry was searched for above, separately from this
    // loop.
    for (int i = 1; i < videoStreamsToMux.size(); ++i) {
        QString path = unquotePath(videoStreamsToMux.at(i));
        // The mark must be read before the prefixes are stripped from the path. The path is
        // unquoted a second time because quotes may stand behind a prefix, where the first pass
        // does not reach them.
        const bool keep = path.contains(QLatin1String("KEEP:"));
        stripEntryPrefixes(path);
        path = unquotePath(path);
        QString language;
        if (!videoTags.isEmpty()) {
            language = m2tsVideoStreamLanguageFromTags(videoTags);
            sendMessage(JOBS, QStringLiteral(" -> stream language(1)"), language);
        }
        addM2tsVideoLineToMeta(path, mux, getFirstLanguage, par, keep, written, language, hevcCapable);
        if (!mux.ok)
            return false;
        if (!path.endsWith(QLatin1String(".qp")) && !path.endsWith(QLatin1String(".stats"))
            && !path.endsWith(QLatin1String(".chp")))
            mux.meta += crlf;
    }
    return written;
}

// An audio file tsMuxeR cannot take stops the call: muxing without it would
// silently lose the track.
bool addM2tsAudioStreamsToMeta(const MiscModelJobElement &misc, const QStringList &audioStreamsToMux,
                               const QStringList &audioTags, M2tsMux &mux, const QString &tsMuxerVersion)
{
    for (int i = 0; i < audioStreamsToMux.size(); ++i) {
        QString entry = audioStreamsToMux.at(i);
        QString language;
        if (!audioTags.isEmpty()) {
            // The lookup gets the untouched entry and its position, since a tag can refer to
            // either the file name or the index.
            language = m2tsAudioStreamLanguageFromTags(audioTags, entry, QString::number(i));
            sendMessage(JOBS, QStringLiteral(" -> stream language(1)"), language);
        }
        const bool keep = entry.contains(QLatin1String("KEEP:"));
        stripEntryPrefixes(entry);
        // An entry may hold several parts; the first that is not blank is taken as the file.
        // Splitting outside quotes keeps a separator within a quoted path from cutting it.
        const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
        for (const QString &part : parts)
            if (!part.trimmed().isEmpty()) {
                entry = part.trimmed();
                break;
            }
        const QString path = unquotePath(entry);
        // The file name is asked only if no tag gave a language and passing it through is switched
        // on. The code is shortened to two letters here and widened again when written, so the
        // getFirstLanguage choice applies to it as well.
        if (language.isEmpty() && misc.audioLangPassthrough) {
            language = getShortLanguageTwoForLanguageThree(grabLanguageFromFilename(getWholeFileName(path))).trimmed();
            sendMessage(JOBS, QStringLiteral(" -> stream language(2)"), language);
        }
        const QString id = audioCodecId(path);
        if (id.isEmpty()) {
            sendMessage(ERROR, QObject::tr("Unsupported audio file %1").arg(path));
            return false;
        }
        const QString quoted = metaQuoted(path, mux);
        if (!mux.ok)
            return false;
        mux.meta += crlf + id + quoted;
        if (!keep)
            mux.cleanUp << path;
        // A file name without a usable number gives 0 and therefore no timeshift. A delay of 120
        // is written as "timeshift=120ms", or as "timeshift=120" when versionIsAtLeast207 is
        // false.
        const int delay = grabDelayFromFilename(path).toInt();
        if (delay != 0) {
            mux.meta += QStringLiteral(", timeshift=") + QString::number(delay);
            if (versionIsAtLeast207(tsMuxerVersion))
                mux.meta += QStringLiteral("ms");
        }
        if (!language.trimmed().isEmpty())
            addM2tsStreamLanguageToMeta(language.trimmed(), mux.meta, misc.getFirstLanguage);
    }
    return true;
}

// False means only that the suffix is neither .srt nor .sup. A refused path or size returns true
// with mux.ok cleared, so the caller has to look at both.
bool addM2tsSubtitleLineToMeta(const QString &path, M2tsMux &mux, const QString &language, const QStringList &fields,
                               bool getFirstLanguage)
{
    const bool srt = path.endsWith(QLatin1String(".srt"), Qt::CaseInsensitive);
    if (!srt && !path.endsWith(QLatin1String(".sup"), Qt::CaseInsensitive))
        return false;
    const QString quoted = metaQuoted(path, mux);
    if (!mux.ok)
        return true;
    // The line is built apart from the meta text and added in one piece at the end, so a refused
    // size leaves no half line behind.
    QString line = (srt ? QStringLiteral("S_TEXT/UTF8, ") : QStringLiteral("S_HDMV/PGS, ")) + quoted;
    if (srt) {
        // Font, width and height come from fixed positions in the queue entry. The size is
        // required for text subtitles only; with 1920 and 1080 the line gets
        // "video-width=1920,video-height=1080".
        const QString font = fields.value(15);
        const QString width = fields.value(22);
        const QString height = fields.value(23);
        if (!isPositiveInt(width) || !isPositiveInt(height)) {
            sendMessage(ERROR, QObject::tr("The video size for the subtitle is no size:"), width + QLatin1Char('x') + height);
            mux.ok = false;
            return true;
        }
        // A font that cannot be quoted clears mux.ok, yet the line is still finished. That does no
        // harm, because the whole meta text is dropped afterwards.
        line += QStringLiteral(",font-name=") + (font.isEmpty() ? QStringLiteral("Arial") : metaQuoted(font, mux));
        line += QStringLiteral(",font-size=60,font-color=0x00FFFFFF,font-charset=1")
                + QStringLiteral(",bottom-offset=16,font-border=1,text-align=center") + QStringLiteral(",video-width=")
                + width.trimmed() + QStringLiteral(",video-height=") + height.trimmed();
    }
    // Uses the rate found by the video step, which is why subtitles are added after the video.
    line += QStringLiteral(",fps=") + mux.frameRate;
    mux.meta += line;
    if (!language.isEmpty())
        addM2tsStreamLanguageToMeta(language, mux.meta, getFirstLanguage);
    return true;
}

void addM2tsSubtitlesToMeta(const QString &subtitleQueue, const QStringList &subtitleTags, M2tsMux &mux,
                            bool getFirstLanguage)
{
    for (const QString &entry : CommandText::splitOutsideQuotes(subtitleQueue, CommandText::listSeparator())) {
        const QStringList fields = SubtitleQueue::valuesOf(entry);
        sendMessage(JOBS, QStringLiteral("Elements:\r\n") + fields.join(crlf));
        // Such an entry gets neither a stream line nor a place on the clean-up list.
        if (fields.value(1) == QLatin1String("true"))
            continue;
        const QString path = unquotePath(fields.value(0));
        if (fields.value(4) == QLatin1String("true"))
            mux.cleanUp << path;
        const QString language = m2tsSubtitleStreamLanguageFromTags(subtitleTags, path, getFirstLanguage);
        mux.meta += crlf;
        // An unsupported format costs only this subtitle: the user is told and the loop goes on. A
        // cleared mux.ok ends the loop instead.
        if (!addM2tsSubtitleLineToMeta(path, mux, language, fields, getFirstLanguage))
            sendMessage(POPUP, QObject::tr("Unsupported subtitle format: %1, skipping subtitles").arg(path));
        if (!mux.ok)
            return;
    }
}

// Puts the calls in the order they must run: first the record that writes the meta file, then
// tsMuxeR reading it, then the disc image. If any of them cannot be made the list is empty, so no
// partial job is handed over.
QStringList buildM2tsCallList(const MiscModelJobElement &misc, const QString &output, QStringList cleanUp,
                              const QString &targetStructure, const QString &meta, const QString &tsMuxerVersion)
{
    QString folder = misc.keepIntermediate ? misc.outputDir : misc.defaultTempPath;
    // With an empty folder the path below would begin with "/" and point at the root.
    if (folder.trimmed().isEmpty())
        folder = getFolder(output); // never the file-system root
    const QString metaPath =
        withoutTrailingSeparator(unquotePath(folder)) + QLatin1Char('/') + getFileName(output) + QStringLiteral("_JOBID.meta");
    // The meta file is an intermediate file too. It must join the list before generateTsMuxeRCall
    // receives it.
    cleanUp << metaPath;
    QString error;
    QStringList parts{QStringLiteral("GENERATE"), metaPath};
    // Each meta line becomes a field of its own, so the record itself contains no line break from
    // the meta text.
    parts << meta.split(crlf);
    const QString generate = CommandText::joinParts(parts, CommandText::fieldSeparator(), &error);
    // Null, rather than merely empty, marks a record that could not be joined; the reason is then
    // in error.
    if (generate.isNull()) {
        sendMessage(ERROR, QObject::tr("The tsMuxeR meta file cannot be written:"), error);
        return {};
    }
    const QString call =
        generateTsMuxeRCall(metaPath, tsMuxeROutput(targetStructure, output), cleanUp, targetStructure, tsMuxerVersion);
    if (call.isEmpty())
        return {};
    QStringList calls{generate, call};
    if (misc.createIso) {
        const QStringList image = discImageEntries(targetStructure, output, misc.keepIntermediate);
        if (image.isEmpty())
            return {};
        calls << image;
    }
    return calls;
}

} // namespace

// Makes the first line of the meta text. It ends without a line break, since chapters may still be
// added to it. An empty result means that the split size was refused and an ERROR was sent.
QString generateM2tsMuxOptions(const QString &targetStructure, const MiscModelJobElement &misc)
{
    sendMessage(JOBS, QStringLiteral("structure"), targetStructure);
    QString options = QStringLiteral("MUXOPT") + QStringLiteral(" --no-pcr-on-video-pid") + QStringLiteral(" --new-audio-pes");
    if (targetStructure == QLatin1String("AVCHD"))
        options += QStringLiteral(" --avchd");
    else if (targetStructure == QLatin1String("Blu-ray"))
        options += QStringLiteral(" --blu-ray");
    options += QStringLiteral(" --vbr") + QStringLiteral(" --vbv-len=500");
    // Splitting applies to a plain m2ts file only; for disc structures the setting is ignored. A
    // size of "4000" becomes "--split-size=4000MiB".
    if (misc.splitOutput && targetStructure == QLatin1String("m2ts")) {
        const QString size = misc.splitOutputEach.trimmed();
        if (!isPositiveNumber(size)) {
            sendMessage(ERROR, QObject::tr("The split size is no number:"), size);
            return QString();
        }
        options += QStringLiteral(" --split-size=") + size + QStringLiteral("MiB");
    }
    return options;
}

QStringList generateM2tsMuxCall(const QString &targetStructure, const QStringList &videoStreamsToMux,
                                const QStringList &audioStreamsToMux, const QString &chapters,
                                const QString &subtitleQueue, const QString &tagList, const QString &output,
                                const MiscModelJobElement &misc, const QString &tsMuxerVersion)
{
    sendMessage(JOBS, QStringLiteral("generate m2ts mux call called,..."));
    if (!chapters.trimmed().isEmpty())
        sendMessage(JOBS, QStringLiteral("chapterQueue"), chapters);
    // Every target other than "m2ts" counts as a disc structure. Its folder is derived from the
    // output name and checked before anything is assembled.
    if (targetStructure != QLatin1String("m2ts")) {
        const QString folder = structureFolder(output);
        const QString refusal = folder.isEmpty() ? QObject::tr("A disc structure needs an output ending in .m2ts:")
                                                 : structureFolderRefusal(folder);
        if (!refusal.isEmpty()) {
            sendMessage(ERROR, refusal, folder.isEmpty() ? output : folder);
            return {};
        }
    }
    M2tsMux mux;
    mux.meta = generateM2tsMuxOptions(targetStructure, misc);
    if (mux.meta.isEmpty())
        return {};
    StreamTags tags;
    QStringList containerTags;
    // Splitting an empty string still gives one empty entry, so whether there are tags at all is
    // passed separately.
    splitTags(tagList.isEmpty(), tagList.split(CommandText::listSeparator()), tags.video, tags.subtitle, tags.audio,
              containerTags);
    if (!videoStreamsToMux.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("videoStreamsToMux"), crlf + videoStreamsToMux.join(crlf));
        if (!addM2tsVideoStreamsToMeta(mux, videoStreamsToMux, targetStructure, tags.video, chapters,
                                       misc.getFirstLanguage, tsMuxerVersion)) {
            // When mux.ok is false the precise ERROR has already gone out, and this general one
            // would only repeat it.
            if (mux.ok)
                sendMessage(ERROR, QObject::tr("There is no video stream tsMuxeR can put into"), output);
            return {};
        }
    }
    if (!audioStreamsToMux.isEmpty() && !addM2tsAudioStreamsToMeta(misc, audioStreamsToMux, tags.audio, mux, tsMuxerVersion))
        return {};
    if (!subtitleQueue.isEmpty())
        addM2tsSubtitlesToMeta(subtitleQueue, tags.subtitle, mux, misc.getFirstLanguage);
    // addM2tsSubtitlesToMeta returns nothing, so its failures show only in this flag.
    if (!mux.ok)
        return {};
    // Asking for a sample does not stop the job; the complete file is muxed.
    if (misc.createSampleFile)
        sendMessage(LOG, QObject::tr("Sorry, sample creation for m2ts files is not implemented yet,.."));
    return buildM2tsCallList(misc, output, mux.cleanUp, targetStructure, mux.meta, tsMuxerVersion);
}
