/*
 * Judges a finished job's output by comparing the lengths its records promise with those ffprobe
 * finds in the result, and works out from tool calls which files a job makes and which stale ones
 * may go. On the length side, noteRecordLength gathers record texts into an ExpectedLengths,
 * readProbedLengths turns the JSON that probeArguments asks for into a ProbedLengths, and
 * lengthRefusal weighs the two. Unknown lengths travel as 0 on the expected side and as -1 on the
 * probed side. The functions keep no state between calls, so a caller must have noted the records
 * before it asks for a refusal: without a video length nothing is refused.
 */
#include "jobs/execution/ResultRules.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/process/ToolCallQueries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace ResultRules {

namespace {

double number(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

// Gives paths one form so that they can be compared as text: quotes off, made absolute against the
// current folder, "." and ".." resolved. Both sides of a comparison must pass through here, or
// "a/../b.mkv" and "b.mkv" would count as two files.
QString cleaned(const QString &path)
{
    return QDir::cleanPath(QFileInfo(unquotePath(path)).absoluteFilePath());
}

// A duration ffprobe gives as seconds ("15.040000") or as a tag
// ("00:00:15.040000000"); -1 for anything else.
double seconds(const QString &text)
{
    bool ok = false;
    double value = text.trimmed().toDouble(&ok);
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    // Three parts are read as hours, minutes and seconds: "00:01:15.5" gives 0 + 60 + 15.5 = 75.5.
    // ok then holds the result for the last part only, so the other two are joined in below.
    if (!ok && parts.size() == 3) {
        bool hours = false, minutes = false;
        value = parts.at(0).toInt(&hours) * 3600.0 + parts.at(1).toInt(&minutes) * 60.0 + parts.at(2).toDouble(&ok);
        ok = ok && hours && minutes;
    }
    return ok && std::isfinite(value) && value >= 0 ? value : -1;
}

double streamSeconds(const QJsonObject &stream)
{
    const double own = seconds(stream.value(QStringLiteral("duration")).toString());
    if (own >= 0)
        return own;
    // Some containers, Matroska among them, give a stream's length only as a tag. The prefix test
    // also takes names with a language added, such as "DURATION-eng". The first such tag decides,
    // even if its text can't be read and gives -1.
    const QJsonObject tags = stream.value(QStringLiteral("tags")).toObject();
    for (auto tag = tags.begin(); tag != tags.end(); ++tag) {
        if (tag.key().startsWith(QLatin1String("DURATION"), Qt::CaseInsensitive))
            return seconds(tag.value().toString());
    }
    return -1;
}

QString secondsText(double value)
{
    return QString::number(value, 'f', 1);
}

// Free functions have no tr() of their own; the fixed context "ResultRules" is the key under which
// translations are looked up, so changing it loses them.
QString tr(const char *text)
{
    return QCoreApplication::translate("ResultRules", text);
}

} // namespace

// Folds one record into expected. The kind is what follows the last underscore of the id, "_video"
// for "7_video". The first usable video length stands and later ones are ignored, while audio
// lengths widen a shortest-to-longest range.
void noteRecordLength(ExpectedLengths &expected, const QString &subJobId, const QString &lengthText)
{
    const QString kind = subJobId.mid(subJobId.lastIndexOf(QLatin1Char('_')));
    const Length length = readLength(lengthText);
    // Written as !(x > 0) because NaN fails every comparison: x <= 0 would let it through. A
    // length dropped here leaves expected as it was.
    if (!(length.seconds > 0) || !std::isfinite(length.seconds))
        return;
    // Only a video step's frame count tells the output's length; a plain
    // number there is the input's.
    if (kind == QLatin1String("_video") && length.framed && expected.video == 0) {
        expected.video = length.seconds;
        expected.videoRate = length.rate;
    } else if (kind == QLatin1String("_audio") && !length.framed) {
        // 0 means no audio noted yet. Without this case qMin would keep the shortest at 0 for
        // good.
        expected.shortestAudio =
            expected.shortestAudio == 0 ? length.seconds : qMin(expected.shortestAudio, length.seconds);
        expected.longestAudio = qMax(expected.longestAudio, length.seconds);
    }
}

QStringList probeArguments(const QString &file)
{
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
            QStringLiteral("stream=codec_type,avg_frame_rate,duration:stream_tags:format=duration"), QStringLiteral("-of"),
            QStringLiteral("json"), QStringLiteral("-i"), file};
}

// Keeps one entry for each video and audio stream, -1 where its length is unknown, so that the
// number of entries still tells the number of streams. Text that is no JSON object returns early,
// and a result without "streams" or "format" is marked as not read; lengthRefusal passes over
// both.
ProbedLengths readProbedLengths(const QByteArray &json)
{
    ProbedLengths result;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return result;
    const QJsonObject root = document.object();
    result.read = root.contains(QStringLiteral("streams")) || root.contains(QStringLiteral("format"));
    result.container =
        seconds(root.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString());
    for (const QJsonValue &value : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("video")) {
            if (result.video.isEmpty()) {
                // "50/1"; "0/0" where the container gives none.
                const QStringList rate = stream.value(QStringLiteral("avg_frame_rate")).toString().split(QLatin1Char('/'));
                // A rate without a slash is taken over 1, so "25" gives 25. "0/0" fails the test
                // below and leaves videoRate untouched, which avoids a division by zero.
                const double denominator = rate.value(1, QStringLiteral("1")).toDouble();
                if (denominator > 0)
                    result.videoRate = rate.value(0).toDouble() / denominator;
            }
            result.video << streamSeconds(stream);
        }
        else if (type == QLatin1String("audio"))
            result.audio << streamSeconds(stream);
    }
    return result;
}

// Returns the reason to refuse the result, or an empty string where it stands or can't be judged.
// Damaged input is told through notice instead, and notice may be null. Only the first video
// stream is measured.
QString lengthRefusal(const ExpectedLengths &expected, const ProbedLengths &result, const QString &file,
                      QString *notice, bool inputChanged)
{
    if (!result.read || result.video.isEmpty() || !(expected.video > 0))
        return QString();
    double video = result.video.first();
    // A container that names no stream's length: its own is the video's.
    if (video < 0 && result.audio.size() <= 1)
        video = result.container;
    if (video < 0)
        return QString();
    // The video need not outlast the longest audio: with 100 s of video and 90 s of audio
    // expected, 90 s is wanted.
    const double wanted = expected.longestAudio > 0 ? qMin(expected.video, expected.longestAudio) : expected.video;
    // The margin is 5 percent but at least 1 s: with 100 s wanted, less than 95 s is short; with
    // 10 s wanted, less than 9 s is. An unknown length (-1) is never short, which is why
    // audioWhole below tests for it separately.
    const auto isShort = [wanted](double seconds) { return seconds >= 0 && seconds < wanted - qMax(1.0, 0.05 * wanted); };
    if (isShort(video)) {
        bool audioWhole = false;
        for (const double audio : result.audio)
            audioWhole = audioWhole || (audio >= 0 && !isShort(audio));
        const QString name = QDir::toNativeSeparators(file);
        // Audio taken out whole beside a short video: the input changed
        // while the job ran. Every stream as short: an input cut short
        // before (a broken download), of which the result holds what could
        // be read; that is said, and the job stands.
        if (audioWhole && inputChanged)
            return tr("The video of %1 lasts %2 s, but the input's %3 s: the input changed while the job ran.")
                .arg(name, secondsText(video), secondsText(wanted));
        // What the result shows: a picture played faster than made.
        const double speed = expected.videoRate > 0 && result.videoRate > 0 ? result.videoRate / expected.videoRate : 0;
        // Example: 100 s wanted at 25 frames a second, and a result of 50 s at 50, give a speed of
        // 2 and the word "twice". Rates up to 2 percent apart don't count as the cause, and an
        // unknown rate gives 0, so both fall through to the next, more general message.
        if (audioWhole && speed > 1.02) {
            const QString times = std::fabs(speed - 2) < 0.02 ? tr("twice") : tr("%1 times").arg(speed, 0, 'f', 2);
            return tr("The video of %1 lasts %2 s, where the job was to make %3 s: its picture plays at %4 the "
                      "source's rate (%5 frames a second where the job makes %6).")
                .arg(name, secondsText(video), secondsText(wanted), times)
                .arg(result.videoRate, 0, 'g', 4)
                .arg(expected.videoRate, 0, 'g', 4);
        }
        if (audioWhole)
            return tr("The video of %1 lasts %2 s, where the job was to make %3 s, and its sound lasts as long: "
                      "pictures are missing or shown too fast.")
                .arg(name, secondsText(video), secondsText(wanted));
        // Reached when no audio of known length is whole, which includes a result without audio.
        // There is no return here: the comparison of the streams below still runs and can refuse a
        // result that also got a notice.
        if (notice)
            *notice = tr("%1 lasts %2 s, where the analysis of its input found %3 s: the input is damaged, the "
                         "result holds what could be read of it.")
                          .arg(name, secondsText(video), secondsText(wanted));
    }
    // How far the input's own streams lay apart; with a cut the audio
    // lengths are the whole streams', which only widens this.
    const double inputSpread =
        expected.longestAudio > 0
            ? qMax(std::fabs(expected.longestAudio - expected.video), std::fabs(expected.shortestAudio - expected.video))
            : 0;
    // Example: with 100 s of video and audio of 97 to 103 s expected, the spread is 3, so a track
    // may lie up to 4 s from the video. Without expected audio the limit is 1 s.
    for (const double audio : result.audio) {
        if (audio >= 0 && std::fabs(audio - video) > 1.0 + inputSpread)
            return tr("The streams of %1 differ in length: the video lasts %2 s, the audio %3 s.")
                .arg(QDir::toNativeSeparators(file), secondsText(video), secondsText(audio));
    }
    return QString();
}

// Reads two forms: "1500/25" is frames over rate, here 60 s and framed, while "75.2" is plain
// seconds. noteRecordLength relies on framed to tell them apart.
Length readLength(const QString &text)
{
    Length length;
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(QLatin1Char('/'))) {
        length.seconds = number(trimmed);
        return length;
    }
    length.framed = true;
    length.frameCount = number(trimmed.section(QLatin1Char('/'), 0, 0));
    length.rate = number(trimmed.section(QLatin1Char('/'), 1, 1));
    // A zero rate would give an infinite length.
    length.seconds = length.frameCount != 0 && length.rate > 0 ? length.frameCount / length.rate : 0;
    return length;
}

// Names the file to look for when the output is a numbered picture series: "shot_%d.png" becomes
// "shot_1.png". Padded patterns such as "%03d.png" don't match and come back unchanged.
QString firstPictureName(const QString &expectedOutput)
{
    if (!expectedOutput.endsWith(QLatin1String("%d.jpg")) && !expectedOutput.endsWith(QLatin1String("%d.png")))
        return expectedOutput;
    QString first = expectedOutput;
    return first.replace(QLatin1String("%d"), QLatin1String("1"));
}

// An entry is kept unless it holds a quote or equals the whole call, signs that a command got in
// where a path belongs. The replacement is the one file an ffmpeg call makes, else the sub-job's
// recorded output if that is a single path, else empty. Several candidates are never narrowed to
// one by guessing.
QString repairedExpectedOutput(const QString &entry, const QString &mainCall, const QString &subJobOutput)
{
    if (!entry.contains(QLatin1Char('"')) && entry != unquotePath(mainCall))
        return entry;
    const CommandText::Command command = CommandText::parse(mainCall);
    if (QFileInfo(command.program).fileName() == QLatin1String("ffmpeg")) {
        const QStringList made = ToolArguments::madeFiles(command.program, command.arguments);
        if (made.size() == 1)
            return made.first();
    }
    const QString recorded = subJobOutput.trimmed();
    if (!recorded.isEmpty() && !recorded.contains(CommandText::listSeparator()))
        return unquotePath(recorded);
    return QString();
}

// Each ending has its own numbering: "film.mkv" becomes "film-001.mkv", but "film.mp4" becomes
// "film_001.mp4". The comparison is case-sensitive, and a name with another ending is returned as
// it is.
QString firstSplitFile(const QString &expectedOutput)
{
    static const struct
    {
        const char *end;
        const char *first;
    } rules[] = {{".webm", "-001.webm"}, {".mkv", "-001.mkv"}, {".mp4", "_001.mp4"}, {".m2ts", ".split.1.m2ts"}};
    for (const auto &rule : rules) {
        if (expectedOutput.endsWith(QLatin1String(rule.end)))
            return expectedOutput.left(expectedOutput.lastIndexOf(QLatin1Char('.'))) + QLatin1String(rule.first);
    }
    return expectedOutput;
}

QString withoutSplitsOption(const QString &call)
{
    const CommandText::Command command = CommandText::parse(call);
    const QVector<ToolArguments::Placement::Option> splits =
        ToolArguments::optionsNamed(command.program, command.arguments, {QStringLiteral("-splits")});
    // The last first, so that the places of those before it stay.
    QString shortened = call;
    // The option's place counts from the first argument after the program, hence the + 1. An
    // option at 4 with its value at 5 removes two arguments; without a value beyond it, one. Going
    // backwards relies on optionsNamed listing the options in the order of the call.
    for (auto split = splits.crbegin(); split != splits.crend(); ++split)
        shortened = CommandText::withoutArguments(shortened, split->at + 1, qMax(split->at, split->valueAt) - split->at + 1);
    return shortened;
}

// Says yes only for a file below the temp folder that the call is not found to read or change in
// place. Blank paths and a call without a program give no.
bool mayDeleteStaleOutput(const QString &file, const QString &mainCall, const QString &tempFolder)
{
    if (tempFolder.trimmed().isEmpty() || file.trimmed().isEmpty())
        return false;
    const QString target = cleaned(file);
    const QString folder = cleaned(tempFolder);
    // The added slash keeps "/tmp/job1" from matching "/tmp/job10/a.mkv", and rules out the folder
    // itself.
    if (!target.startsWith(folder + QLatin1Char('/')))
        return false;

    const CommandText::Command command = CommandText::parse(mainCall);
    if (command.program.isEmpty())
        return false;
    const bool mp4Box = QFileInfo(command.program).fileName().startsWith(QLatin1String("MP4Box"));
    const ToolArguments::Reading reading = ToolArguments::read(command.program, command.arguments);
    if (reading.knownTool) {
        // A file the call reads stays, as does one MP4Box changes in place
        // (its file, written without -new or -out naming it).
        for (const QString &input : reading.inputs) {
            if (cleaned(input) == target)
                return false;
        }
        // "MP4Box -add a.h264 film.mp4" adds to an existing film.mp4, so that file stays; with
        // "-new film.mp4" it is made afresh and may go.
        if (mp4Box) {
            const QVector<ToolArguments::Placement::Option> named = ToolArguments::optionsNamed(
                command.program, command.arguments, {QStringLiteral("-new"), QStringLiteral("-out")});
            const bool namedOutput = std::any_of(named.cbegin(), named.cend(), [&target](const auto &option) {
                return cleaned(option.value) == target;
            });
            for (const QString &written : reading.written) {
                if (cleaned(written) == target && !namedOutput)
                    return false;
            }
        }
        return true;
    }
    // A tool no table knows: its file stays where an input option names it.
    static const QStringList inputOptions{QStringLiteral("-i"), QStringLiteral("-ai"), QStringLiteral("-if"),
                                          QStringLiteral("-add"), QStringLiteral("--input")};
    // Only the argument directly after an input option is protected: in "tool -i a.mkv b.mkv",
    // a.mkv stays and b.mkv may go.
    for (int i = 0; i < command.arguments.size(); ++i) {
        if (cleaned(command.arguments.at(i)) == target && i > 0 && inputOptions.contains(command.arguments.at(i - 1)))
            return false;
    }
    return true;
}

// Goes by the program's file name alone, so folder and ".exe" don't matter. The names are compared
// whole and case-sensitively, which keeps DGIndexNV from being taken for DGIndex.
Indexer indexerOf(const QString &call)
{
    const QStringList arguments = CommandText::splitArguments(call);
    if (arguments.isEmpty())
        return Indexer::None;
    QString name = QFileInfo(arguments.first()).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    if (name == QLatin1String("DGIndex"))
        return Indexer::DGIndex;
    if (name == QLatin1String("DGIndexNV"))
        return Indexer::DGIndexNV;
    if (name == QLatin1String("ffmsindex"))
        return Indexer::FFMSIndex;
    return Indexer::None;
}

// The counterpart of indexerOf: both must use the same names, since indexOutput hands this one to
// the reader of tool calls.
QString indexerToolName(Indexer indexer)
{
    switch (indexer) {
    case Indexer::DGIndex:
        return QStringLiteral("DGIndex");
    case Indexer::DGIndexNV:
        return QStringLiteral("DGIndexNV");
    case Indexer::FFMSIndex:
        return QStringLiteral("ffmsindex");
    case Indexer::None:
        break;
    }
    return QString();
}

QString indexOutput(const QString &call, Indexer indexer)
{
    const QStringList arguments = CommandText::splitArguments(call);
    switch (indexer) {
    case Indexer::FFMSIndex:
    case Indexer::DGIndex:
    case Indexer::DGIndexNV:
        // As the reader of tool calls places it: the index named (DGIndex's
        // project with ".d2v" added), or ffmsindex's "<input>.ffindex"
        // without a name.
        if (arguments.isEmpty())
            return QString();
        // The plain tool name replaces the call's first argument, which may carry a path or
        // ".exe". value(0) gives an empty string where the call writes nothing the reader knows.
        return ToolArguments::read(indexerToolName(indexer), arguments.mid(1)).written.value(0);
    case Indexer::None:
        break;
    }
    return QString();
}

} // namespace ResultRules
