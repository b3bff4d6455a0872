/*
 * Builds the mkvmerge command line for one job as text, along with the records and calls that go
 * with it. generateMkvMuxCall starts the line and hands it to one part after another, which extend
 * the same call text, call list and clean-up list. Order counts: mkvmerge applies track options to
 * the input file named after them, so the video part collects a file's options first and puts its
 * path last. The helpers turn the video entry's fields into a rate, a track id or a roll, and the
 * append functions quote a value and report whether it can be passed. A part of the main call that
 * fails makes the result an empty list, so no half-built call is handed on.
 */
#include "calls/muxing/MatroskaMuxing.h"

#include "calls/muxing/MatroskaTagXml.h"
#include "calls/muxing/MatroskaTracks.h"
#include "calls/muxing/MuxingTags.h"
#include "calls/records/JobElements.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/ProgramVersion.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/OrderedEditions.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

#include <QDir>
#include <QObject>
#include <QRegularExpression>

namespace {

// mkvmerge 74 knows no plain "en" interface language.
const QString mkvmergeStart = QStringLiteral("mkvmerge --ui-language en_US -o");

// The information entry's mkvmerge version, or empty when there is none to
// compare with.
QString mkvmergeVersionOf(const QStringList &infos)
{
    // value() gives an empty text when the list is too short, so a missing field and a text
    // without a version number end alike: as the empty result the callers test for.
    const QString version = infos.value(CallInfo::MkvmergeVersion).trimmed();
    return hasVersionNumber(version) ? version : QString();
}

bool isPositiveNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && value > 0 && qIsFinite(value);
}

// A pixel aspect ratio as a number or a fraction of two numbers.
bool isAspectText(const QString &par)
{
    // Takes "16/15", "1.0667" or "1.5/1.2", but not "16:15": a colon has to be turned into a slash
    // before the call.
    static const QRegularExpression form(QStringLiteral("^\\d+(\\.\\d+)?(/\\d+(\\.\\d+)?)?$"));
    return form.match(par).hasMatch();
}

// Custom options from the settings: each becomes one argument again, so a
// "|" or a separator in them can never start another program or split a
// record.
bool appendCustomAddition(QString &call, const QString &addition)
{
    const QString text = addition.trimmed();
    // Blank options count as success and leave the call as it was; false is kept for options that
    // can't be passed on.
    if (text.isEmpty())
        return true;
    QString error;
    const QStringList arguments = CommandText::splitArguments(text, &error);
    if (!error.isEmpty()) {
        sendMessage(ERROR, QObject::tr("The custom mkvmerge options can't be used:"), error);
        return false;
    }
    // When an argument in the middle fails, those before it are already in call, so the caller has
    // to drop the call on false.
    for (const QString &argument : arguments) {
        if (!appendPlainValue(call, QStringLiteral(" "), argument))
            return false;
    }
    return true;
}

// Returns the number for --default-duration and sets unit to go with it; the caller writes the two
// without a gap, as in "50i".
QString frameRateWithUnit(const QStringList &infos, bool isAvc, bool mpegVideoStream, QString &unit)
{
    QString rate = fpsFromInfoEntry(infos.value(CallInfo::FrameCountAndRate));
    unit = QStringLiteral("fps");
    // Of two values split by a slash the one behind it counts: "25/50" goes on as "50".
    const int slash = rate.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        rate = rate.mid(slash + 1);
        sendMessage(JOBS, QStringLiteral("adjusted fps to"), rate);
    }
    const QString version = mkvmergeVersionOf(infos);
    if (version.isEmpty()) {
        sendMessage(ERROR, QObject::tr("Aborting,.. found no version info for mkvextract!(3)"));
        return rate;
    }
    // Compared by components, so 74.0.0 and 10.0 are newer than 5.3.0 too.
    const int compared = compareVersions(version, QStringLiteral("5.3.0"));
    // AVC decides on doubling in a function of its own, which changes rate and unit in place. Its
    // rate leaves as a plain decimal, without the fraction made at the end here.
    if (isAvc) {
        mkvSetFpsAndExtensionForAVC(infos, compared, rate, unit);
        return rate;
    }
    // Needs a version above 5.3.0; with 5.3.0 itself the rate goes out in fps. A rate of 25
    // returns as "50" with "i", while an MPEG-1/2 stream gets the "i" but falls through with its
    // 25 undoubled.
    if (infos.value(CallInfo::InterlacedOutput) == QLatin1String("true") && compared > 0) {
        unit = QStringLiteral("i");
        // mkvmerge reads an "i" rate as fields a second, except in its reader
        // of MPEG-1/2 video streams, which takes it as pictures a second:
        // there twice the rate gives each picture a field's time, and the
        // picture lasts half as long as its sound.
        if (!mpegVideoStream)
            return QString::number(rate.toDouble() * 2, 'g', 6);
    }
    return decimalToFraction(rate.toDouble());
}

// Whether each packet of the track is one picture, so that a default
// duration gives each its slot. vpxenc's VP8 stores an alt-ref frame, which
// is never shown, as a packet of its own a millisecond after the picture
// before it: given a slot, each would push every later picture back one
// frame (an 8 s clip came out 8.5 s long, the sound early against it). Such
// a track keeps the times its file holds. (A VP8 track passed through comes
// with its frame times.)
bool packetsArePictures(const QString &file)
{
    return !file.endsWith(QLatin1String(".vp8"), Qt::CaseInsensitive);
}

// The user's own sound file an mkv of sound alone is made from, where it is
// no Matroska file: mkvmerge reads its sound but neither its chapters (a
// FLAC album's cue sheet) nor its tags. Empty when there is none.
QString soundSourceWithOwnMetadata(const QStringList &audioStreamsToMux)
{
    for (const QString &entry : audioStreamsToMux) {
        // Split outside quotes, so that a list separator within a quoted path doesn't cut the path
        // short.
        QString path = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).value(0).trimmed();
        // The mark has to be looked for before stripEntryPrefixes takes it away. It tells the
        // user's file from a job's intermediate: in the video part, files without it go onto the
        // clean-up list.
        if (!path.contains(QLatin1String("KEEP:")))
            continue;
        stripEntryPrefixes(path);
        path = unquotePath(path);
        if (!path.isEmpty() && !isMatroskaFile(path))
            return path;
    }
    return QString();
}

// The video track id: 1 inside a Matroska file, the analysed id inside an mp4
// file, 0 for a raw stream.
bool videoTrackId(const QString &name, const QStringList &infos, QString &id, QString &part)
{
    // part is written for a raw stream alone, so the caller hands it in empty and may add to it
    // afterwards.
    if (isMatroskaFile(name) || name.endsWith(QLatin1String(".webm"), Qt::CaseInsensitive)) {
        id = QStringLiteral("1");
        return true;
    }
    if (isMp4File(name)) {
        id = infos.value(CallInfo::VideoId).trimmed();
        if (id.isEmpty())
            id = QStringLiteral("0");
        bool ok = false;
        // The id goes unquoted into options such as " --sync 1:80", so a text that doesn't parse
        // as an unsigned number ends the job here instead of garbling them.
        id.toULongLong(&ok);
        if (!ok) {
            sendMessage(ERROR, QObject::tr("The video track id is no number:"), id);
            return false;
        }
        return true;
    }
    id = QStringLiteral("0");
    part = QStringLiteral(" -d 0");
    return true;
}

} // namespace

// Option and path are joined without a gap, so the option brings its own spaces: " --timecodes 0:"
// wants the path right behind the colon, " --chapters " a blank before it. On failure call stays
// unchanged.
bool appendQuotedPath(QString &call, const QString &option, const QString &path)
{
    const QString quoted = quotePath(path);
    if (quoted.isEmpty())
        return false;
    call += option + quoted;
    return true;
}

bool appendQuotedValue(QString &call, const QString &option, const QString &value)
{
    QString error;
    const QString quoted = CommandText::quote(value, &error);
    // Null marks the failure, not empty: a value that quotes to an empty but non-null text is
    // still appended.
    if (quoted.isNull()) {
        sendMessage(ERROR, QObject::tr("This value can't be passed to mkvmerge:"), error);
        return false;
    }
    call += option + quoted;
    return true;
}

// Works like appendQuotedValue but quotes only where the value needs it, which suits short words
// such as languages and single options.
bool appendPlainValue(QString &call, const QString &option, const QString &value)
{
    QString error;
    const QString quoted = CommandText::quoteIfNeeded(value, &error);
    if (quoted.isNull()) {
        sendMessage(ERROR, QObject::tr("This value can't be passed to mkvmerge:"), error);
        return false;
    }
    call += option + quoted;
    return true;
}

QString mkvLanguage(const QString &language)
{
    // "iw" is the withdrawn ISO 639-1 code for Hebrew, "he" the current one.
    return language == QLatin1String("iw") ? QStringLiteral("he") : language;
}

// Turns a stretch into the factor for --sync: "25/24" gives "24/25" and "1.5" gives "1/1.5". With
// keepWhole a stretch over 1 comes back as its numerator, so "2/1" gives "2" instead of "1/2". An
// empty result means that no factor is to be written; it isn't an error that ends the job.
QString invertedStretch(const QString &stretch, bool keepWhole)
{
    const QString text = stretch.trimmed();
    const QStringList parts = text.split(QLatin1Char('/'));
    double numerator = 0;
    double denominator = 0;
    if (parts.size() == 2 && isPositiveNumber(parts.at(0), numerator) && isPositiveNumber(parts.at(1), denominator)) {
        if (keepWhole && parts.at(1).trimmed() == QLatin1String("1"))
            return parts.at(0).trimmed();
        return parts.at(1).trimmed() + QLatin1Char('/') + parts.at(0).trimmed();
    }
    if (parts.size() == 1 && isPositiveNumber(text, numerator))
        return QStringLiteral("1/") + text;
    sendMessage(LOG, QObject::tr("Ignoring the stretch factor, it is no number:"), stretch);
    return QString();
}

// Names a file the job will write later; nothing is created here. An empty result means the error
// has been reported already, and the callers in this file give up at once.
QString plannedFilePath(const QString &workFolder, const QString &output, const QString &suffix)
{
    const QString path =
        QDir::toNativeSeparators(shortFileName(workFolder + QLatin1Char('/') + getFileName(output) + suffix));
    // The path is a plain field of a GENERATE record and a clean-up entry.
    if (!CommandText::isRepresentable(path) || path.contains(CommandText::fieldSeparator())
        || path.contains(CommandText::listSeparator()) || path.contains(autoShortenNeeded())) {
        sendMessage(ERROR, QObject::tr("No intermediate file can be named after"), output);
        return QString();
    }
    return path;
}

// rate and unit are changed in place. interlacedCompare is the result of comparing the mkvmerge
// version with 5.3.0, so above 0 means newer than that.
void mkvSetFpsAndExtensionForAVC(const QStringList &infos, int interlacedCompare, QString &rate, QString &unit)
{
    sendMessage(JOBS, QStringLiteral("mkvSetFpsAndExtensionForAVC"));
    const QString interlaced = infos.value(CallInfo::InterlacedOutput);
    sendMessage(JOBS, QStringLiteral(" paff input"), infos.value(CallInfo::InterlacedAvc));
    sendMessage(JOBS, QStringLiteral(" interlacedOutputFromInfos"), interlaced);
    const bool interlacedOut = interlaced == QLatin1String("true");
    // All three must hold: a PAFF source, interlaced output and a stream that is extracted, not
    // encoded. A PAFF source that is encoded again has its rate doubled like other interlaced
    // output.
    const bool paffPassthrough = infos.value(CallInfo::InterlacedAvc) == QLatin1String("true") && interlacedOut
        && infos.value(CallInfo::Encoder) == QLatin1String("extract");
    sendMessage(JOBS, QStringLiteral(" MKV paff_passthrough"), paffPassthrough);
    // A rate of "25" becomes "50" with the unit "i". Interlaced output also reaches the other
    // branch when mkvmerge is not newer than 5.3.0; rate and unit then stay as they came, as they
    // do for progressive output.
    if (interlacedCompare > 0 && interlacedOut && !paffPassthrough) {
        unit = QStringLiteral("i");
        rate = QString::number(rate.toDouble() * 2, 'g', 6);
    } else if (interlacedOut) {
        // A PAFF stream passed through keeps its field timing; doubling it
        // would make mkvmerge play it at twice the speed.
        sendMessage(LOG, QObject::tr("Not changing fps-extension to 'i' since there seems to be a bug in mkvmerge,..."));
    }
}

void mkvDisableCue(bool noVideo, const QStringList &videoStreamsToMux, const MiscModelJobElement &misc,
                   QString &call)
{
    if (noVideo)
        return;
    sendMessage(JOBS, QStringLiteral("mkvDisableCue,.."));
    sendMessage(JOBS, QStringLiteral(" call so far"), call);
    sendMessage(JOBS, QStringLiteral(" videoStreamsToMux"), videoStreamsToMux);
    // The first entry of videoStreamsToMux holds the job's fields, not a file; the files start at
    // index 1.
    const QStringList infos = splitCallInfos(videoStreamsToMux.value(0));
    sendMessage(JOBS, QStringLiteral(" infos"), infos);
    const QString version = mkvmergeVersionOf(infos);
    if (version.isEmpty()) {
        sendMessage(ERROR, QObject::tr("Aborting,.. found no version info for mkvextract!(4)"));
        return;
    }
    // Here 5.9.0 itself passes, unlike the 5.3.0 test for the rate, which asks for a newer
    // version.
    if (compareVersions(version, QStringLiteral("5.9.0")) < 0)
        return;
    if (misc.mkvNoCueDur)
        call += QStringLiteral(" --engage no_cue_duration");
    if (misc.mkvNoCueRelPos)
        call += QStringLiteral(" --engage no_cue_relative_position");
}

namespace {

// Matroska's roll turns the picture counter-clockwise, and players (ffmpeg
// and mpv read it as a display matrix) show it so: a track shown a quarter
// turn clockwise has a roll of -90. mkvmerge writes it from version 17 on.
QString projectionRoll(const QString &id, const QStringList &infos)
{
    const int turn = displayTurn(infos);
    if (turn == 0)
        return QString();
    // A missing version doesn't stop the roll: the option is left out only when the version is
    // known and below 17.
    const QString version = infos.value(CallInfo::MkvmergeVersion).trimmed();
    if (!version.isEmpty() && compareVersions(version, QStringLiteral("17.0.0")) < 0) {
        sendMessage(LOG, QObject::tr("mkvmerge %1 can't keep the turn the video asks for: it plays unturned.")
                             .arg(version));
        return QString();
    }
    // displayTurn counts clockwise and the roll the other way, so 90 becomes -90. What is neither
    // 90 nor 180 is the three-quarter turn, which equals a quarter turn counter-clockwise: 90.
    const int roll = turn == 90 ? -90 : turn == 180 ? 180 : 90;
    return QStringLiteral(" --projection-pose-roll ") + id + QLatin1Char(':') + QString::number(roll);
}

} // namespace

// Adds the video files and the chapters to call. On false, call and both lists may be partly
// filled and must be dropped. leadIn is the delay in milliseconds that the caller also gives to
// the sound and the subtitles, so that the tracks stay aligned.
bool generateMkvVideoPart(bool noVideo, const QStringList &videoStreamsToMux, const QStringList &videoTags,
                          const QString &output, const QString &workFolder, QStringList &callList,
                          QStringList &cleanupList, const QString &chapters, QString &call,
                          const MiscModelJobElement &misc, int leadIn)
{
    if (noVideo)
        return true;
    sendMessage(JOBS, QStringLiteral("mkv video part ..."));
    const QStringList infos = splitCallInfos(videoStreamsToMux.value(0));
    if (infos.isEmpty() || videoStreamsToMux.value(0).trimmed().isEmpty()) {
        sendMessage(ERROR, QObject::tr("Something went wrong during mkv-muxing-call generation!"));
        return true;
    }

    QStringList files;
    bool isAvc = false;
    for (int i = 1; i < videoStreamsToMux.size(); ++i) {
        QString file = videoStreamsToMux.at(i).trimmed();
        // Read before stripEntryPrefixes removes the mark. A file without it belongs to the job
        // and is put up for removal after muxing, even if it is of a kind that is skipped as an
        // input below.
        const bool keep = file.contains(QLatin1String("KEEP:"));
        stripEntryPrefixes(file);
        file = unquotePath(file);
        files << file;
        if (file.isEmpty())
            continue;
        if (!keep)
            cleanupList << quotePath(file);
        // One AVC file is enough to set this for the job, since rate and unit are worked out once
        // and shared by all its video files.
        if (file.endsWith(QLatin1String("264"), Qt::CaseInsensitive)
            || file.endsWith(QLatin1String("avc"), Qt::CaseInsensitive))
            isAvc = true;
    }

    // Header compression stays on only where the entry's field says "true" and the setting doesn't
    // forbid it; a missing field counts as off.
    const bool compressionOff =
        infos.value(CallInfo::Unused) != QLatin1String("true") || misc.disableMkvHeadCompression;
    QString unit;
    const bool mpegVideoStream = hasExtensionIn(files.value(0), {QStringLiteral(".m2v"), QStringLiteral(".m1v"),
                                                                 QStringLiteral(".mpv")});
    const QString rate = frameRateWithUnit(infos, isAvc, mpegVideoStream, unit);

    QStringList sourceChapters;
    if (!chapters.trimmed().isEmpty()) {
        sourceChapters = chaptersForSource(chapters, infos.value(CallInfo::SourceTitle).trimmed());
        shiftChapterTimesToSelection(infos.value(CallInfo::ChapterSelection), sourceChapters);
    }
    // An input whose ordered edition is converted whole gives its chapters
    // as they are: mkvmerge reads them from the input itself.
    const QString selection = infos.value(CallInfo::ChapterSelection).trimmed();
    // section from index 3 takes all that follows the third separator, so a path that holds the
    // separator itself stays whole.
    const QString chapterInput = sourceChapters.value(0).section(CommandText::fieldSeparator(), 3).trimmed();
    // No selection, "0-0" and a range over all chapters mean the same: with 12 chapters "1-12" is
    // the whole file, "2-12" or "1-11" is not.
    const bool wholeFile = selection.isEmpty() || selection == QLatin1String("0-0")
                           || (selection.section(QLatin1Char('-'), 0, 0).trimmed() == QLatin1String("1")
                               && selection.section(QLatin1Char('-'), 1).trimmed().toInt() == sourceChapters.size());
    // addChapterTime rules this out because it changes the chapter text, which then has to go
    // through a chapter file of the job's.
    const bool chaptersOfInput = !sourceChapters.isEmpty() && wholeFile && !misc.addChapterTime
                                 && !chapterInput.isEmpty() && isMatroskaFile(chapterInput)
                                 && OrderedEditions::isOrdered(chapterInput);
    // Clearing the list makes the loop write --no-chapters for the video files; the chapters then
    // come from chapterInput, added as one more input after the loop. Without this they would be
    // given twice.
    if (chaptersOfInput)
        sourceChapters.clear();
    const bool noChapters = sourceChapters.isEmpty();
    const QString chapterText = noChapters ? QString() : chapterTextForMuxing(sourceChapters, misc.addChapterTime);

    // Only the first video tag is read, and it serves all video files: field 1 is the track name,
    // field 2 the language.
    const QStringList videoTag = videoTags.value(0).split(QLatin1Char(';'));
    QString par = infos.value(CallInfo::AspectRatio).trimmed();
    // Has to be tested before the colon is replaced, as "1:1" would be "1/1" afterwards and no
    // longer match.
    const bool parIsOne = par == QLatin1String("1") || par == QLatin1String("1:1");
    par.replace(QLatin1Char(':'), QLatin1Char('/'));

    bool first = true;
    QString pendingTimecodes;
    for (const QString &file : files) {
        if (file.isEmpty())
            continue;
        // A timecode file is no input of its own: it waits for the next video file, so it must
        // stand before that file in the list. A second one in a row replaces the first.
        if (file.endsWith(QLatin1String(".tc"), Qt::CaseInsensitive)
            || file.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
            pendingTimecodes = file;
            continue;
        }
        if (file.endsWith(QLatin1String(".qp"), Qt::CaseInsensitive))
            continue;
        QString part;
        QString id;
        if (!videoTrackId(file, infos, id, part))
            return false;
        // Only the first video file that gets this far becomes the default track; later ones are
        // marked "no".
        part += QStringLiteral(" --default-track ") + id + (first ? QStringLiteral(":yes") : QStringLiteral(":no"));
        first = false;
        if (!videoTag.value(1).isEmpty()
            && !appendQuotedValue(part, QStringLiteral(" --track-name ") + id + QLatin1Char(':'), videoTag.at(1)))
            return false;
        const QString language = videoTag.value(2).trimmed();
        if (!language.isEmpty()
            && !appendPlainValue(part, QStringLiteral(" --language ") + id + QLatin1Char(':'), mkvLanguage(language)))
            return false;
        const QString stretch = grabMkvStrecthFromFilename(file);
        sendMessage(JOBS, QStringLiteral("videoStretch"), stretch);
        QString inverted;
        // "1/1" and "0" both stand for no stretch; inverting them would give a useless factor.
        if (!stretch.isEmpty() && stretch != QLatin1String("1/1") && stretch != QLatin1String("0"))
            inverted = invertedStretch(stretch, false);
        // With a stretch of "25/24" and a lead-in of 80 ms, track 0 gets " --sync 0:80,24/25".
        // Without a stretch it is " --sync 0:80", and with neither the option is left out.
        if (!inverted.isEmpty())
            part += QStringLiteral(" --sync ") + id + QLatin1Char(':') + QString::number(leadIn) + QLatin1Char(',')
                    + inverted;
        else if (leadIn != 0)
            part += QStringLiteral(" --sync ") + id + QLatin1Char(':') + QString::number(leadIn);
        if (packetsArePictures(file))
            part += QStringLiteral(" --default-duration ") + id + QLatin1Char(':') + rate + unit;
        // A ratio of 1 is written only when signalPAROne asks for it, and an empty one not at all.
        // "16:15" arrives here as "16/15" and gives " --aspect-ratio-factor 0:16/15" for track 0.
        if ((misc.signalPAROne || !parIsOne) && !par.isEmpty()) {
            if (!isAspectText(par)) {
                sendMessage(ERROR, QObject::tr("The pixel aspect ratio is no number:"), par);
                return false;
            }
            part += QStringLiteral(" --aspect-ratio-factor ") + id + QLatin1Char(':') + par;
        }
        if (file.endsWith(QLatin1String("264"), Qt::CaseInsensitive)
            || file.endsWith(QLatin1String("m4v"), Qt::CaseInsensitive))
            part += QStringLiteral(" --fourcc ") + id + QStringLiteral(":MP4V");
        // An AVI keeps MPEG-4 pictures in decoding order without their times:
        // stored so, a B-frame would show a picture late. mkvmerge orders
        // them and writes each picture's own time.
        if (file.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive))
            part += QStringLiteral(" --engage native_mpeg4");
        part += projectionRoll(id, infos);
        if (noChapters) {
            part += QStringLiteral(" --no-chapters");
        } else {
            const QString chapterPath = plannedFilePath(workFolder, output, QStringLiteral("_JOBID.chp"));
            if (chapterPath.isEmpty())
                return false;
            if (!appendQuotedPath(part, QStringLiteral(" --chapter-charset UTF-8 --chapters "), chapterPath))
                return false;
            // Goes into callList now, ahead of the mkvmerge call, which the caller adds last: the
            // chapter file has to exist when mkvmerge reads it.
            callList << QStringLiteral("GENERATE") + CommandText::fieldSeparator() + chapterPath
                    + CommandText::fieldSeparator() + chapterText;
            cleanupList << quotePath(chapterPath);
        }
        // Track id -1 stands for all tracks of the file.
        if (compressionOff)
            part += QStringLiteral(" --compression -1:none");
        // A picture is never a forced track: the flag would show on the
        // result's video, which no source has.
        part += QStringLiteral(" --forced-track ") + id + QStringLiteral(":no");
        // Sound and subtitles inside the video file are left out, because the tracks wanted are
        // added by their own parts; otherwise they could turn up twice.
        part += QStringLiteral(" --no-audio --no-subtitles");
        if (!pendingTimecodes.isEmpty()) {
            if (!appendQuotedPath(part, QStringLiteral(" --timecodes ") + id + QLatin1Char(':'), pendingTimecodes))
                return false;
            // Emptied so that the times serve this one file and aren't given to the next video as
            // well.
            pendingTimecodes.clear();
        }
        if (!appendQuotedPath(part, QStringLiteral(" "), file))
            return false;
        sendMessage(JOBS, QStringLiteral("adding"), part);
        // call grows only once the file's whole part is complete, so a failure midway leaves no
        // options behind without their file.
        call += part;
    }
    // The switches drop sound, video, subtitles, buttons, attachments and tags of this input, so
    // its chapters are what it contributes.
    if (chaptersOfInput
        && !appendQuotedPath(call, QStringLiteral(" -A -D -S -B -M --no-track-tags --no-global-tags "), chapterInput))
        return false;
    return true;
}

// sourceDuration is in seconds and serves the sample alone. An error in the main call returns an
// empty list, which also discards records already collected, such as the chapter file's.
QStringList generateMkvMuxCall(const QStringList &videoStreamsToMux, const QStringList &audioStreamsToMux,
                               const QStringList &attachmentsToMux, const QString &chapters,
                               const QString &subtitleQueue, const QString &tagList, const QString &output,
                               const MiscModelJobElement &misc, double sourceDuration)
{
    sendMessage(JOBS, QStringLiteral("generate mkv mux call called,..."));
    const bool noVideo = hasNoVideoStreams(videoStreamsToMux);
    const bool noAudio = hasNoAudioStreams(audioStreamsToMux);
    const bool noSubtitles = hasNoSubtitles(subtitleQueue);
    const bool noTags = hasNoTags(tagList);
    const bool noAttachments = hasNoAttachements(attachmentsToMux);
    sendMessage(JOBS, QStringLiteral("audioLangPassthrough"), misc.audioLangPassthrough);
    sendMessage(JOBS, QStringLiteral("output"), output);

    const QString workFolder = misc.keepIntermediate ? misc.outputDir : misc.defaultTempPath;
    // The output may come in quotes; with the closing quote still on, the ending would not be
    // recognised.
    const bool isWebm = unquotePath(output).endsWith(QLatin1String("webm"), Qt::CaseInsensitive);
    QStringList callList;
    QStringList cleanupList;

    QString call = mkvmergeStart;
    if (!appendQuotedPath(call, QStringLiteral(" "), QDir::toNativeSeparators(unquotePath(output))))
        return {};
    if (misc.mkvClusterSeek)
        call += QStringLiteral(" --clusters-in-meta-seek");
    if (misc.mkvNoSimpleBlocks)
        call += QStringLiteral(" --engage no_simpleblocks");
    if (misc.mkvNoLacing && !noAudio)
        call += QStringLiteral(" --disable-lacing");
    mkvDisableCue(noVideo, videoStreamsToMux, misc, call);

    QStringList videoTags;
    QStringList subtitleTags;
    QStringList audioTags;
    QStringList containerTags;
    splitTags(noTags, tagList.split(CommandText::listSeparator()), videoTags, subtitleTags, audioTags,
              containerTags);
    if (isWebm)
        call += QStringLiteral(" --webm");
    // These stand before the first input file, so a track option among them applies to that file
    // and not to later ones.
    if (!appendCustomAddition(call, misc.customMkvmergeAddition))
        return {};
    sendMessage(JOBS, QStringLiteral("mkv muxing basis"), call);

    const QString tagsPart =
        generateMkvGlobalTagsPart(isWebm, containerTags, output, workFolder, cleanupList, callList, misc);
    // Null means failure, while an empty text means there are no global tags to add; isEmpty here
    // would end jobs without tags.
    if (tagsPart.isNull())
        return {};
    call += tagsPart;
    const QString lineEnd = QStringLiteral("\r\n");
    sendMessage(JOBS, QStringLiteral("videoTags"), videoTags.join(lineEnd));
    sendMessage(JOBS, QStringLiteral("audioTags"), audioTags.join(lineEnd));
    sendMessage(JOBS, QStringLiteral("containerTags"), containerTags.join(lineEnd));

    if (misc.splitOutput) {
        sendMessage(JOBS, QStringLiteral("splitting part..."));
        double size = 0;
        // size is needed for the check only; the text itself goes into the call, so "700" becomes
        // " --split 700M". --link is added only together with a split.
        if (!isPositiveNumber(misc.splitOutputEach, size)) {
            sendMessage(ERROR, QObject::tr("The split size is no number:"), misc.splitOutputEach);
            return {};
        }
        QString split = QStringLiteral(" --split ") + misc.splitOutputEach.trimmed() + QLatin1Char('M');
        if (misc.linkMkvFiles)
            split += QStringLiteral(" --link");
        sendMessage(JOBS, QStringLiteral("adding"), split);
        call += split;
    }

    const QStringList jobFolders{workFolder, getFolder(output)};
    // Worked out before the parts run, because the video comes first on the line and has to be
    // moved by the same amount as the sound. Without sound there is nothing to wait for, so it is
    // 0.
    const int leadIn = noAudio ? 0 : mkvAudioLeadIn(audioStreamsToMux);
    sendMessage(JOBS, QStringLiteral("lead-in (ms)"), leadIn);
    // The order of these calls is the order of the inputs on the command line, and the first
    // failure skips the rest. The audio part is guarded here, while the others are told through a
    // flag that they have nothing to do.
    if (!generateMkvVideoPart(noVideo, videoStreamsToMux, videoTags, output, workFolder, callList, cleanupList,
                              chapters, call, misc, leadIn)
        || (!noAudio
            && !generateMkvAudioPart(audioStreamsToMux, audioTags, cleanupList, isWebm, call,
                                     misc.audioLangPassthrough, misc, leadIn))
        || !generateMkvSubtitlePart(noSubtitles, isWebm, subtitleQueue, cleanupList, noTags, subtitleTags, call,
                                    misc, leadIn)
        || !mkvAttachmentPart(noAttachments, attachmentsToMux, jobFolders, cleanupList, call))
        return {};

    // A music file's chapters and tags go in as they go into mp4: ffmpeg
    // writes them, with a single frame of the sound, into a Matroska file
    // of the job's, whose chapters and tags mkvmerge then takes.
    const QString soundSource = noVideo && !isWebm ? soundSourceWithOwnMetadata(audioStreamsToMux) : QString();
    if (!soundSource.isEmpty()) {
        const QString metadata = plannedFilePath(workFolder, output, QStringLiteral("_JOBID.meta.mka"));
        if (metadata.isEmpty())
            return {};
        QString copy = QStringLiteral("ffmpeg -y -v error");
        // The last append goes to call, not to copy: mkvmerge gets the metadata file as a further
        // input without its tracks. --no-global-tags is absent here, unlike for the chapter input
        // of the video part, because this file's tags are wanted.
        if (!appendQuotedPath(copy, QStringLiteral(" -i "), soundSource)
            || !appendQuotedPath(copy,
                                 QStringLiteral(" -map 0:a:0 -acodec copy -aframes 1 -map_metadata 0 -map_chapters 0"
                                                " -f matroska "),
                                 metadata)
            || !appendQuotedPath(call, QStringLiteral(" -A -D -S -B -M --no-track-tags "), metadata))
            return {};
        // Must come before the mkvmerge call in callList, since that call reads the file ffmpeg
        // writes here.
        callList << copy;
        cleanupList << quotePath(metadata);
    }
    // The clean-up entries hang behind the call after a list separator, parted by field
    // separators. They are joined at this point, so anything added to cleanupList later would be
    // lost.
    callList << call + CommandText::listSeparator() + cleanupList.join(CommandText::fieldSeparator());

    if (misc.createSampleFile) {
        // A source of exactly 120 s gets no sample either. The job goes on without one.
        if (sourceDuration <= 120) {
            sendMessage(LOG, QObject::tr("Not generating sample job, source is too short: %1s").arg(sourceDuration));
        } else {
            const QString target = unquotePath(output);
            const int dot = target.lastIndexOf(QLatin1Char('.'));
            // "film.mkv" becomes "film_sample.mkv"; a name without a dot just gets "_sample" at
            // its end.
            const QString sample = dot < 0 ? target + QStringLiteral("_sample")
                                           : target.left(dot) + QStringLiteral("_sample") + target.mid(dot);
            // The sample is the minute after the middle: a source of 7200 s gives the part from
            // 3600 s to 3660 s. It is cut from the finished output, so its call has to follow the
            // muxing call.
            const double start = sourceDuration / 2;
            QString sampleCall = mkvmergeStart;
            appendQuotedPath(sampleCall, QStringLiteral(" "), sample);
            sampleCall += QStringLiteral(" --split parts:") + secondsToTimeString(start) + QLatin1Char('-')
                + secondsToTimeString(start + 60);
            appendQuotedPath(sampleCall, QStringLiteral(" "), target);
            callList << sampleCall;
        }
    }
    return callList;
}
