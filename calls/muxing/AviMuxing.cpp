/*
 * Builds the job list that puts one video stream and at most one audio stream into an AVI file
 * with mencoder, without encoding again. The list holds subtitle copies first, then the mux call,
 * then an optional ffmpeg call for a sample and an optional split step; the last two work on the
 * file the mux call writes. A small state object travels through the input steps and gathers the
 * files to clean up and the information record of the video. That record is checked in the video
 * step, and later steps index it without asking again. If a step fails, the result is an empty
 * list and not a partial one.
 */
#include "calls/muxing/AviMuxing.h"

#include "calls/muxing/MuxingTags.h"
#include "calls/records/JobElements.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/ProgramVersion.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QObject>
#include <QRegularExpression>

#include <cmath>

namespace {

// Shared by the -info option of the AVI and the metadata of the sample, so both carry the same
// text.
QString copyrightText()
{
    return QStringLiteral("Vidrax ") + programVersion();
}

bool isInformationEntry(const QString &entry)
{
    // The separator is part of the test, so a video file whose name merely begins with INFOS is
    // not taken for an information entry.
    return entry.startsWith(QLatin1String("INFOS") + CommandText::listSeparator())
           || entry.startsWith(QLatin1String("PASSTHROUGH") + CommandText::listSeparator());
}

// mencoder reads "-info" as a ":"-separated list; the length-prefixed form
// carries a value whatever it holds.
QString infoOption(const QString &kind, const QString &value, bool &ok)
{
    // The length is counted in UTF-8 bytes and not in characters: "Café" has four characters but
    // five bytes and gives "name=%5%Café". A character count would cut such a value short. With
    // the length known, a ":" inside the value does not end it.
    const QString argument = kind + QLatin1String("=%") + QString::number(value.toUtf8().size())
                             + QLatin1Char('%') + value;
    QString error;
    const QString quoted = CommandText::quote(argument, &error);
    if (quoted.isNull()) {
        sendMessage(ERROR, QObject::tr("The %1 tag cannot be written into the AVI file:").arg(kind), error);
        // ok is only ever set to false here. The caller starts it as true and can build several
        // options in a row without losing an earlier failure.
        ok = false;
        return QString();
    }
    return QStringLiteral(" -info ") + quoted;
}

// The call list's clean-up part: quoted paths, so that each reads back whole.
bool cleanUpPart(const QStringList &cleanUp, bool keepIntermediate, QString &part)
{
    // The separator is written even when nothing is to be cleaned up, so a mux call always has
    // this part, if need be an empty one.
    part = CommandText::listSeparator();
    if (keepIntermediate)
        return true;
    QStringList quoted;
    for (const QString &path : cleanUp) {
        const QString q = quotePath(path);
        // An empty result means that the path cannot be quoted, and the whole call is then given
        // up.
        if (q.isEmpty())
            return false;
        quoted << q;
    }
    part += quoted.join(CommandText::fieldSeparator());
    return true;
}

// State handed from step to step while one mux call is built.
struct MencoderMux
{
    // Bare paths without quotes or markers; cleanUpPart quotes them when the call is finished.
    QStringList cleanUp;
    // The split information entry of the video, indexed by CallInfo. It stays empty until such an
    // entry turns up among the video streams.
    QStringList record;
};

// Goes through all entries: the last path becomes the video and the last information entry becomes
// the record. Each path without a KEEP: marker joins the clean-up, not only the one returned. An
// empty text means that no path was found.
QString mencoderVideoFile(const QStringList &videoStreamsToMux, MencoderMux &mux)
{
    QString videoPath;
    for (const QString &entry : videoStreamsToMux) {
        if (isInformationEntry(entry)) {
            mux.record = splitCallInfos(entry);
            continue;
        }
        QString path = unquotePath(entry);
        // The longer marker has to be tested first, as it also begins with "TIMECODE:"; otherwise
        // "CONVERT:" would stay in front of the path. The numbers 17 and 9 are the lengths of the
        // two markers.
        if (path.startsWith(QLatin1String("TIMECODE:CONVERT:")))
            path.remove(0, 17);
        else if (path.startsWith(QLatin1String("TIMECODE:")))
            path.remove(0, 9);
        if (path.isEmpty())
            continue;
        // Has to be read before stripEntryPrefixes takes the marker away.
        const bool keep = path.startsWith(QLatin1String("KEEP:"));
        stripEntryPrefixes(path);
        // Quotes may stand behind a marker, where the first unquoting could not reach them.
        path = unquotePath(path);
        // The clean-up gets the bare path: a marker left in front would name
        // a file that does not exist.
        if (!keep)
            mux.cleanUp << path;
        videoPath = path;
    }
    sendMessage(JOBS, QStringLiteral(" video stream"), videoPath);
    return videoPath;
}

// Checks the record before anything is read from it and appends to call only at the very end, so a
// failure leaves call unchanged.
bool mencoderVideoInput(QString &call, const QStringList &videoStreamsToMux, MencoderMux &mux,
                        const QString &output)
{
    sendMessage(JOBS, QStringLiteral("videoStreamsToMux"), videoStreamsToMux);
    const QString videoPath = mencoderVideoFile(videoStreamsToMux, mux);
    if (videoPath.isEmpty()) {
        sendMessage(ERROR, QObject::tr("There is no video stream to put into"), output);
        return false;
    }
    // This guard covers the at() calls below as well as the later reads of the frame rate in
    // generateMencoderMuxCall.
    if (mux.record.size() < CallInfo::Count) {
        sendMessage(ERROR, QObject::tr("The information entry of the video is missing or incomplete for"), output);
        return false;
    }
    QString part = quotePath(videoPath);
    if (part.isEmpty())
        return false;
    // The FourCC is only set for MPEG-4 video, known by the .m4v extension or by the handling
    // text. Other formats go through without -ffourcc.
    const QString handling = mux.record.at(CallInfo::VideoHandling);
    if (videoPath.endsWith(QLatin1String(".m4v"), Qt::CaseInsensitive) || handling.startsWith(QLatin1String("MPEG-4"))
        || handling == QLatin1String("Xvid")) {
        const QString fourcc = mux.record.at(CallInfo::Mpeg4Fourcc).trimmed();
        static const QRegularExpression fourccPattern(QStringLiteral("^[A-Za-z0-9]{4}$"));
        // An empty FourCC is allowed and only logged, while a filled one must match. It goes
        // unquoted into the call, so the pattern also keeps blanks and special characters out.
        if (fourcc.isEmpty()) {
            sendMessage(LOG, QObject::tr("No FourCC is set for MPEG-4 video; the stream keeps its own."));
        } else if (!fourccPattern.match(fourcc).hasMatch()) {
            sendMessage(ERROR, QObject::tr("The MPEG-4 FourCC must be four letters or digits:"), fourcc);
            return false;
        } else {
            part += QStringLiteral(" -ffourcc ") + fourcc;
        }
    }
    qint64 width = 0;
    qint64 height = 0;
    // Sizes start at 1, so zero is refused, and end at the int maximum, so the casts below lose
    // nothing.
    if (!readWholeNumber(mux.record.at(CallInfo::Width), 1, std::numeric_limits<int>::max(), &width)
        || !readWholeNumber(mux.record.at(CallInfo::Height), 1, std::numeric_limits<int>::max(), &height)) {
        sendMessage(ERROR, QObject::tr("The video size of the information entry is no valid size for"), output);
        return false;
    }
    // The aspect ratio text is turned into a decimal number with the help of the frame size, for
    // -force-avi-aspect.
    const QString aspect = fractionToDecimalString(mux.record.at(CallInfo::AspectRatio), int(width), int(height));
    part += QLatin1Char(' ') + QStringLiteral("-force-avi-aspect ") + aspect;
    call += QLatin1Char(' ') + part;
    return true;
}

// An empty result means failure; a successful one begins with the -oac option and so cannot be
// empty.
QString mencoderAudioOptions(const QString &audioEntry, MencoderMux &mux)
{
    QString entry = audioEntry;
    // Looked up before the prefixes are stripped, and anywhere in the entry, so that another
    // prefix may stand in front of it.
    const bool keep = entry.contains(QLatin1String("KEEP:"));
    stripEntryPrefixes(entry);
    // Further parts may follow the file after a list separator; only the first part is the path.
    // Splitting outside quotes keeps a quoted name whole even if it contains the separator.
    entry = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).value(0).trimmed();
    const QString path = unquotePath(entry);
    if (!keep)
        mux.cleanUp << path;
    const QString quoted = quotePath(path);
    if (quoted.isEmpty())
        return QString();
    QString options = QStringLiteral(" -oac copy") + QStringLiteral(" -audiofile") + QLatin1Char(' ') + quoted;
    // The delay comes from the file name in milliseconds, while -audio-delay wants seconds: -250
    // becomes -0.25. A name without a readable delay gives 0, and the option is left out. Dividing
    // by 1000.0 keeps the fraction, which an integer division would drop.
    const int delay = grabDelayFromFilename(path).toInt();
    if (delay != 0)
        options += QStringLiteral(" -audio-delay ") + QString::number(delay / 1000.0, 'g', 6);
    return options;
}

bool mencoderAudioInput(QString &call, const QStringList &audioStreamsToMux, MencoderMux &mux)
{
    // No audio is a valid case, and -nosound states it. Otherwise the first entry alone is used;
    // generateMencoderMuxCall has already refused longer lists.
    if (audioStreamsToMux.isEmpty()) {
        call += QStringLiteral(" -nosound");
        return true;
    }
    sendMessage(JOBS, QStringLiteral("audioStreamsToMux"),
                QStringLiteral("\r\n") + audioStreamsToMux.join(QStringLiteral("\r\n")));
    const QString options = mencoderAudioOptions(audioStreamsToMux.first(), mux);
    if (options.isEmpty())
        return false;
    call += QLatin1Char(' ') + options;
    return true;
}

bool mencoderOutputOptions(QString &call, const QString &frameCountAndRate, const QString &output,
                           const QStringList &cleanUp, bool keepIntermediate)
{
    const QString rate = fpsFromInfoEntry(frameCountAndRate);
    bool ok = false;
    const double value = rate.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) {
        sendMessage(ERROR, QObject::tr("The frame rate of the video is no number:"), rate);
        return false;
    }
    const QString quotedOutput = quotePath(output);
    QString cleanUpText;
    // Both texts must be ready before call is touched, so a refusal does not leave half an output
    // part behind.
    if (quotedOutput.isEmpty() || !cleanUpPart(cleanUp, keepIntermediate, cleanUpText))
        return false;
    call += QStringLiteral(" -ofps ") + rate + QStringLiteral(" -of avi") + QStringLiteral(" -o ") + quotedOutput;
    // Has to be the last thing appended: the separator it begins with ends the mencoder arguments,
    // and an option added later would land among the clean-up paths.
    call += cleanUpText;
    return true;
}

// Reads the first entry that contains "Container;" as name, genre and comment. "Container;My
// Film;Drama;" sets name and genre, and leaves commentFound false so that the custom tags may
// still supply a comment.
QString mencoderContainerInfo(const QString &tagList, bool &nameFound, bool &genreFound, bool &commentFound,
                              bool &ok)
{
    const QStringList entries = tagList.split(CommandText::listSeparator());
    QStringList containerTags;
    for (const QString &entry : entries)
        if (entry.contains(QLatin1String("Container;")))
            containerTags << entry;
    sendMessage(JOBS, QStringLiteral("containerTags"), containerTags);
    if (containerTags.isEmpty())
        return QString();
    const QStringList fields = containerTags.first().split(QLatin1Char(';'));
    QString options;
    // value() gives an empty text for a field that is not there, so a short entry needs no size
    // check.
    const QString name = fields.value(1).trimmed();
    const QString genre = fields.value(2).trimmed();
    const QString comment = fields.value(3).trimmed();
    if (!name.isEmpty()) {
        options += infoOption(QStringLiteral("name"), name, ok);
        nameFound = true;
    }
    if (!genre.isEmpty()) {
        options += infoOption(QStringLiteral("genre"), genre, ok);
        genreFound = true;
    }
    if (!comment.isEmpty()) {
        options += infoOption(QStringLiteral("comment"), comment, ok);
        commentFound = true;
    }
    return options;
}

// Handles tags written as "key <> value". Keys are compared by their beginning and without regard
// to case, and a key that fits none of the three kinds is dropped. The found flags give the
// container entry precedence over a custom tag of the same kind.
QString mencoderCustomInfo(const QString &additions, bool nameFound, bool genreFound, bool commentFound, bool &ok)
{
    QString options;
    for (const QString &addition : additions.split(CommandText::listSeparator(), Qt::SkipEmptyParts)) {
        const int separator = addition.indexOf(QLatin1String(" <> "));
        if (separator < 0)
            continue;
        const QString key = addition.left(separator);
        // The mark " <> " is four characters long. In "Title <> My Film" it begins at 5, so the
        // value is read from 9 on.
        const QString value = addition.mid(separator + 4);
        if (value.isEmpty())
            continue;
        QString kind;
        if (key.startsWith(QLatin1String("Title"), Qt::CaseInsensitive)
            || key.startsWith(QLatin1String("Movie name"), Qt::CaseInsensitive)) {
            if (!nameFound)
                kind = QStringLiteral("name");
        } else if (key.startsWith(QLatin1String("Genre"), Qt::CaseInsensitive)) {
            if (!genreFound)
                kind = QStringLiteral("genre");
        } else if (key.startsWith(QLatin1String("Comment"), Qt::CaseInsensitive)) {
            if (!commentFound)
                kind = QStringLiteral("comment");
        }
        if (!kind.isEmpty())
            options += infoOption(kind, value, ok);
    }
    return options;
}

// The copies are appended to calls before the mux call exists, and the clean-up list is passed
// along so that the copy step can add to it.
bool mencoderSubtitleCopies(const QString &subtitleQueue, const QString &output, QStringList &calls,
                            QStringList &cleanUp)
{
    sendMessage(JOBS, QStringLiteral("subtitleQueue"), subtitleQueue);
    sendMessage(JOBS, QStringLiteral("external subtitle part ..."));
    return subtitleCopyRecords(subtitleQueue, output, calls, &cleanUp);
}

} // namespace

QString samplePath(const QString &output)
{
    QString path = unquotePath(output);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // A dot counts as the start of an extension only behind the last slash. /out/film.avi becomes
    // /out/film_sample.avi, while /out.d/film becomes /out.d/film_sample. With neither dot nor
    // slash both positions are -1, and the suffix goes to the end.
    if (dot > slash)
        path.insert(dot, QLatin1String("_sample"));
    else
        path += QLatin1String("_sample");
    return path;
}

QString mencoderInfoOptions(const QString &tagList, const MiscModelJobElement &misc)
{
    bool nameFound = false;
    bool genreFound = false;
    bool commentFound = false;
    bool ok = true;
    QString options;
    if (!tagList.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("tagList:\r\n") + tagList);
        // Has to run before mencoderCustomInfo, which depends on the three flags set here.
        options += mencoderContainerInfo(tagList, nameFound, genreFound, commentFound, ok);
    }
    options += mencoderCustomInfo(misc.tagAdditionValue, nameFound, genreFound, commentFound, ok);
    options += infoOption(QStringLiteral("copyright"), copyrightText(), ok);
    return ok ? options : QString();
}

// Adds an ffmpeg call that copies 60 seconds from the middle of the finished file. True without a
// new call means that no sample is wanted or the source is too short. callList is extended only
// after the checks have passed.
bool addSampleJob(const MiscModelJobElement &misc, double sourceDuration, const QString &output, bool noAudio,
                  QStringList &callList, const QStringList &informationFields)
{
    if (!misc.createSampleFile)
        return true;
    // Written as a negated comparison so that a NaN duration counts as too short as well. Above
    // 120 seconds, a minute from the middle still fits: 121 starts at 60 and ends at 120.
    if (!(sourceDuration > 120)) {
        sendMessage(LOG, QObject::tr("Not generating sample job, source is too short: %1s").arg(sourceDuration));
        return true;
    }
    qint64 width = 0;
    qint64 height = 0;
    if (informationFields.size() < CallInfo::Count
        || !readWholeNumber(informationFields.at(CallInfo::Width), 1, std::numeric_limits<int>::max(), &width)
        || !readWholeNumber(informationFields.at(CallInfo::Height), 1, std::numeric_limits<int>::max(), &height)) {
        sendMessage(ERROR, QObject::tr("No sample: the video size is unknown for"), output);
        return false;
    }
    // The input of the sample is the output of the mux call, so this call has to stand behind it
    // in the list.
    const QString quotedOutput = quotePath(output);
    const QString quotedSample = quotePath(samplePath(output));
    if (quotedOutput.isEmpty() || quotedSample.isEmpty())
        return false;
    QString call = QStringLiteral("ffmpeg -y") + QStringLiteral(" -i ") + quotedOutput;
    if (!noAudio)
        call += QStringLiteral(" -acodec copy");
    call += QStringLiteral(" -vcodec copy");
    // The AVI tag follows the kind of video: H264 for AVC, xvid for MPEG-4. Other formats get no
    // -vtag and are left to ffmpeg.
    const QString handling = informationFields.at(CallInfo::VideoHandling);
    if (handling.contains(QLatin1String("avc"), Qt::CaseInsensitive))
        call += QStringLiteral(" -vtag H264");
    else if (unquotePath(output).endsWith(QLatin1String(".m4v"), Qt::CaseInsensitive)
             || handling.startsWith(QLatin1String("MPEG-4")) || handling == QLatin1String("Xvid"))
        call += QLatin1Char(' ') + QStringLiteral("-vtag xvid");
    QString aspect = parToDar(informationFields.at(CallInfo::AspectRatio), int(width), int(height));
    // A ratio without a colon is completed, so a plain 2 goes out as 2:1.
    if (!aspect.contains(QLatin1Char(':')))
        aspect += QStringLiteral(":1");
    call += QStringLiteral(" -aspect ") + aspect;
    // Standing behind -i, -ss applies to the output: ffmpeg reads from the beginning and drops
    // what comes before that point. The cast cuts the start to whole seconds.
    call += QStringLiteral(" -ss ") + QString::number(qint64(sourceDuration / 2));
    call += QStringLiteral(" -t 60");
    call += QStringLiteral(" -metadata ") + CommandText::quote(QStringLiteral("copyright=") + copyrightText());
    call += QLatin1Char(' ') + quotedSample;
    callList << call;
    return true;
}

// The order of the steps matters. Subtitle, audio and video steps fill the clean-up list before
// the output step writes it, and the video step checks the record that the output and sample steps
// read. An empty list means that an ERROR stopped the job.
QStringList generateMencoderMuxCall(const QStringList &videoStreamsToMux, const QStringList &audioStreamsToMux,
                                    const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                                    const QString &output, const MiscModelJobElement &misc,
                                    double sourceDuration)
{
    sendMessage(JOBS, QStringLiteral("generate mencoder mux call called,..."));
    sendMessage(JOBS, QStringLiteral("current output"), output);
    // Refused at the start, before any call is built, since mencoderAudioInput would quietly use
    // the first stream only.
    if (audioStreamsToMux.size() > 1) {
        sendMessage(ERROR, QObject::tr("Mencoder does not support the muxing of multiple audio streams!"));
        return {};
    }
    QStringList calls;
    MencoderMux mux;
    // Subtitles go into files of their own beside the AVI, so their records stand in front of the
    // mux call.
    if (!subtitleQueue.isEmpty() && !mencoderSubtitleCopies(subtitleQueue, output, calls, mux.cleanUp))
        return {};
    QString call = QStringLiteral("mencoder -ovc copy");
    if (!mencoderAudioInput(call, audioStreamsToMux, mux))
        return {};
    // Muxing, mencoder keeps every picture: left to its sync it skips
    // pictures to follow a sound whose pace it misreads (a WMA file's: 18
    // of 200 gone, the sound running ahead). The delay is -audio-delay's.
    if (!audioStreamsToMux.isEmpty())
        call += QStringLiteral(" -mc 0 -noskip");
    // mencoder needs a video file as its input; an audio-only AVI is no job
    // for it.
    if (!mencoderVideoInput(call, videoStreamsToMux, mux, output))
        return {};
    // Chapters do not stop the job; they are logged as ignored and the AVI is made without them.
    if (!chapters.isEmpty())
        sendMessage(JOBS, QStringLiteral("Ignoring chapter points,..."));
    const QString info = mencoderInfoOptions(tagList, misc);
    if (info.isEmpty())
        return {};
    call += info;
    if (!mencoderOutputOptions(call, mux.record.at(CallInfo::FrameCountAndRate), output, mux.cleanUp,
                               misc.keepIntermediate))
        return {};
    calls << call;
    // Uses the same record as the mux call, and leaves out the audio copy when no audio was muxed.
    if (!addSampleJob(misc, sourceDuration, output, audioStreamsToMux.isEmpty(), calls, mux.record))
        return {};
    if (misc.splitOutput) {
        QString error;
        // The split step is a record of three fields, not a command line: the word SPLIT, the bare
        // output path and the size setting. joinParts returns a null text when a part cannot be
        // carried. The step comes last, after the sample call that still reads the whole file.
        const QString split = CommandText::joinParts({QStringLiteral("SPLIT"), unquotePath(output), misc.splitOutputEach},
                                                     CommandText::fieldSeparator(), &error);
        if (split.isNull()) {
            sendMessage(ERROR, QObject::tr("The output cannot be named in a split step:"), error);
            return {};
        }
        calls << split;
    }
    sendMessage(JOBS, QStringLiteral("CALLS"), calls);
    return calls;
}
