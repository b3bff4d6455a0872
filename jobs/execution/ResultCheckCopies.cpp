// Which streams of a result are the source's own, copied by every step
// between them, and whether the result still holds what was copied.
#include "jobs/execution/ResultCheck.h"

#include "core/CommandText.h"
#include "core/process/ToolCallQueries.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// A stream of a file the job's steps write or read: its kind, and the
// source stream (ffprobe's number) it is a copy of; -1 where it is no copy
// or that is not known.
struct Carried
{
    QString kind;
    int origin = -1;
    // The source's stream id (a transport stream's PID, a program stream's
    // stream id) as ffprobe gives it; empty for any other file's stream.
    QString id;
};
using FileStreams = QVector<Carried>;

QString kindOfLetter(const QString &letter)
{
    if (letter == QLatin1String("v"))
        return QStringLiteral("video");
    if (letter == QLatin1String("a"))
        return QStringLiteral("audio");
    if (letter == QLatin1String("s"))
        return QStringLiteral("subtitle");
    return QString();
}

// The kind a stream specifier's letter names ("a" of "-c:a:1").
QString kindOfSpecifier(const QString &specifier)
{
    return kindOfLetter(specifier.section(QLatin1Char(':'), 0, 0));
}

// The one stream of that kind a file holds: its place; -1 where it holds
// none or several.
int onlyOfKind(const FileStreams &streams, const QString &kind)
{
    int found = -1;
    for (int i = 0; i < streams.size(); ++i) {
        if (streams.at(i).kind != kind)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

// The streams of a file a step wrote: a stream id is the source's only.
FileStreams withoutSourceIds(FileStreams streams)
{
    for (Carried &stream : streams)
        stream.id.clear();
    return streams;
}

// A stream id as ffmpeg reads it in a specifier and ffprobe prints it
// ("0x1c1", "449"); -1 where it is none.
qint64 streamId(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok, 0);
    return ok && id >= 0 ? id : -1;
}

// The one stream whose id is one of ids, where it is of kind (any kind
// where that is empty); null where none or several have one of them.
const Carried *onlyWithId(const FileStreams &streams, const QString &kind, const QVector<qint64> &ids)
{
    const Carried *chosen = nullptr;
    for (const Carried &stream : streams) {
        if (!ids.contains(streamId(stream.id)))
            continue;
        if (chosen)
            return nullptr;
        chosen = &stream;
    }
    return chosen && !chosen->kind.isEmpty() && (kind.isEmpty() || chosen->kind == kind) ? chosen : nullptr;
}

// What an ffmpeg call writes into each of its outputs (a call may write
// several, one after another), where its inputs are known, every stream is
// chosen by a -map, and no filter graph mixes them. False where the call
// can't be read so.
bool ffmpegCopies(const QStringList &arguments, const QHash<QString, FileStreams> &files,
                  const QSet<QString> &numberedInTurn, QVector<QPair<QString, FileStreams>> *outputs)
{
    const QStringList given = arguments.mid(1);
    ToolArguments::Reading reading;
    const QVector<ToolArguments::FileArgument> fileArguments =
        ToolArguments::fileArguments(QStringLiteral("ffmpeg"), given, &reading);
    if (!reading.fullyKnown())
        return false;
    QVector<const FileStreams *> inputs;
    QVector<bool> inTurn;
    static const QRegularExpression mapForm(QStringLiteral("^(\\d+):(?:([vas]):)?(\\d+)$"));
    // By stream id: "0:i:0x1c1", "0:a:#449".
    static const QRegularExpression idForm(QStringLiteral("^(\\d+):(?:([vas]):)?(?:i:|#)(\\w+)$"));
    for (const ToolArguments::FileArgument &file : fileArguments) {
        // A graph joining streams leaves none of them as it was.
        for (const ToolArguments::Placement::Option &option : file.options) {
            if (option.name == QLatin1String("-filter_complex") || option.name == QLatin1String("-lavfi"))
                return false;
        }
        if (!file.written) {
            const auto found = file.path.isEmpty() ? files.constEnd() : files.constFind(QDir::cleanPath(file.path));
            inputs << (found == files.constEnd() ? nullptr : &found.value());
            inTurn << (found != files.constEnd() && numberedInTurn.contains(found.key()));
            continue;
        }
        // An output, written with the options given since the file before.
        QStringList maps;
        QVector<QPair<QString, QString>> codecs; // specifier ("", "a", "a:0", "1"), value
        QSet<QString> dropped;
        QSet<QString> filtered;
        for (const ToolArguments::Placement::Option &option : file.options) {
            const QString &name = option.name;
            // "-c:a:0" is "-c" for the a:0 streams.
            const QString &written = given.at(option.at);
            const QString specifier = written.size() > name.size() ? written.mid(name.size() + 1) : QString();
            if (name == QLatin1String("-map")) {
                maps << option.value;
            } else if (name == QLatin1String("-acodec") || name == QLatin1String("-vcodec")
                       || name == QLatin1String("-scodec")) {
                codecs << qMakePair(name.mid(1, 1), option.value);
            } else if (name == QLatin1String("-c") || name == QLatin1String("-codec")) {
                codecs << qMakePair(specifier, option.value);
            } else if (name == QLatin1String("-vf") || name == QLatin1String("-af")) {
                filtered << kindOfLetter(name.mid(1, 1));
            } else if (name == QLatin1String("-filter")) {
                filtered << kindOfSpecifier(specifier);
            } else if (option.valueAt < 0 && name.size() == 3 && name.endsWith(QLatin1Char('n'))) {
                dropped << kindOfLetter(name.mid(1, 1));
            }
        }
        if (maps.isEmpty())
            return false;
        FileStreams written;
        for (const QString &map : qAsConst(maps)) {
            const QRegularExpressionMatch byId = idForm.match(map);
            if (byId.hasMatch()) {
                // ffmpeg finds the stream by the id ffprobe gave the check,
                // however it numbers the file's streams: proven where one
                // stream of the file has it.
                const int input = byId.captured(1).toInt();
                const qint64 id = streamId(byId.captured(3));
                if (input >= inputs.size() || !inputs.at(input) || id < 0)
                    return false;
                const Carried *chosen = onlyWithId(*inputs.at(input), kindOfLetter(byId.captured(2)), {id});
                if (!chosen)
                    return false;
                if (!dropped.contains(chosen->kind))
                    written << *chosen;
                continue;
            }
            const QRegularExpressionMatch match = mapForm.match(map);
            if (!match.hasMatch())
                return false;
            const int input = match.captured(1).toInt();
            if (input >= inputs.size() || !inputs.at(input))
                return false;
            const QString kind = kindOfLetter(match.captured(2));
            const int number = match.captured(3).toInt();
            // Of a file whose streams are numbered as a reader comes upon
            // them, only the one stream of its kind is known by its number.
            if (inTurn.at(input) && (kind.isEmpty() || onlyOfKind(*inputs.at(input), kind) < 0))
                return false;
            const Carried *chosen = nullptr;
            int seen = 0;
            for (const Carried &stream : *inputs.at(input)) {
                if ((kind.isEmpty() || stream.kind == kind) && seen++ == number) {
                    chosen = &stream;
                    break;
                }
            }
            if (!chosen || chosen->kind.isEmpty())
                return false;
            if (!dropped.contains(chosen->kind))
                written << *chosen;
        }
        // Each stream keeps its origin only where the last codec option
        // that names it says copy (ffmpeg takes the last that matches).
        QHash<QString, int> perKind;
        for (int j = 0; j < written.size(); ++j) {
            Carried &stream = written[j];
            const QString letter = stream.kind.left(1);
            const int position = perKind[stream.kind]++;
            QString codec;
            for (const auto &[specifier, value] : qAsConst(codecs)) {
                if (specifier.isEmpty() || specifier == letter
                    || specifier == letter + QLatin1Char(':') + QString::number(position)
                    || specifier == QString::number(j))
                    codec = value;
            }
            if (codec != QLatin1String("copy") || filtered.contains(stream.kind))
                stream.origin = -1;
        }
        outputs->append({QDir::cleanPath(file.path), written});
    }
    return !outputs->isEmpty();
}

// What one mkvmerge call writes: every file's tracks its options leave it,
// file by file. A file's track ids are its stream numbers only where the
// file is Matroska or holds one stream.
bool mkvmergeCopies(const QStringList &arguments, const QHash<QString, FileStreams> &files,
                    const QSet<QString> &numberedAsTracks, QString *output, FileStreams *written)
{
    const QStringList given = arguments.mid(1);
    ToolArguments::Placement placement;
    if (!ToolArguments::read(QStringLiteral("mkvmerge"), given, &placement).fullyKnown())
        return false;
    // A track order, appended files or parts in brackets make the tracks'
    // order another than the files'; a split writes more than one file.
    for (const ToolArguments::Placement::Option &option : qAsConst(placement.options)) {
        if (option.name == QLatin1String("--track-order") || option.name == QLatin1String("--append-to")
            || option.name == QLatin1String("--split"))
            return false;
        if (option.name == QLatin1String("-o") || option.name == QLatin1String("--output"))
            *output = QDir::cleanPath(option.value);
    }
    for (const int at : qAsConst(placement.plain)) {
        if (given.at(at).startsWith(QLatin1Char('+')) || given.at(at) == QLatin1String("("))
            return false;
    }
    for (const ToolArguments::FileArgument &file : ToolArguments::fileArguments(QStringLiteral("mkvmerge"), given)) {
        if (file.written)
            continue;
        QSet<QString> excluded;
        QHash<QString, QSet<int>> chosen;
        for (const ToolArguments::Placement::Option &option : file.options) {
            const QString &name = option.name;
            if (name == QLatin1String("-A") || name == QLatin1String("--no-audio"))
                excluded << QStringLiteral("audio");
            else if (name == QLatin1String("-D") || name == QLatin1String("--no-video"))
                excluded << QStringLiteral("video");
            else if (name == QLatin1String("-S") || name == QLatin1String("--no-subtitles"))
                excluded << QStringLiteral("subtitle");
            const QString kind = name == QLatin1String("-a") || name == QLatin1String("--audio-tracks")
                                     ? QStringLiteral("audio")
                                 : name == QLatin1String("-d") || name == QLatin1String("--video-tracks")
                                     ? QStringLiteral("video")
                                 : name == QLatin1String("-s") || name == QLatin1String("--subtitle-tracks")
                                     ? QStringLiteral("subtitle")
                                     : QString();
            if (kind.isEmpty())
                continue;
            QSet<int> ids;
            for (const QString &id : option.value.split(QLatin1Char(','))) {
                bool ok = false;
                const int number = id.toInt(&ok);
                if (!ok)
                    return false;
                ids << number;
            }
            chosen.insert(kind, ids);
        }
        const QString path = QDir::cleanPath(file.path);
        const auto found = files.constFind(path);
        if (found == files.constEnd()) {
            // A file no step copied into (an encoder's): one track of the
            // one kind its options leave, where they choose one.
            QStringList left;
            for (const char *kind : {"video", "audio", "subtitle"}) {
                if (!excluded.contains(QLatin1String(kind)))
                    left << QLatin1String(kind);
            }
            if (left.size() != 1 || chosen.value(left.first()).size() != 1)
                return false;
            *written << Carried{left.first(), -1};
            continue;
        }
        if (!numberedAsTracks.contains(path) && found->size() != 1)
            return false;
        for (int id = 0; id < found->size(); ++id) {
            const Carried &stream = found->at(id);
            if (stream.kind.isEmpty())
                return false;
            if (stream.kind != QLatin1String("video") && stream.kind != QLatin1String("audio")
                && stream.kind != QLatin1String("subtitle"))
                continue;
            if (excluded.contains(stream.kind) || (chosen.contains(stream.kind) && !chosen[stream.kind].contains(id)))
                continue;
            *written << stream;
        }
    }
    return !output->isEmpty();
}

// The stream mplayer's -aid or -vid number n takes out of a source: in a
// transport stream n is the PID; in a program stream MPEG audio n is stream
// 0x1c0 + n, MPEG video 0x1e0 + n, and the private streams (AC-3 0x80, DTS
// 0x88, LPCM 0xa0, ...) are n itself. No PID below 0x20 is a stream's, so
// the two readings never meet. An AVI's streams are numbered by its stream
// headers, as ffprobe numbers them. Null where the number tells no one
// stream of that kind.
const Carried *mplayerPick(const FileStreams &input, bool avi, const QString &kind, const QString &number)
{
    bool ok = false;
    const int n = number.toInt(&ok);
    if (!ok || n < 0)
        return nullptr;
    if (avi)
        return n < input.size() && input.at(n).kind == kind ? &input.at(n) : nullptr;
    QVector<qint64> ids{n};
    if (kind == QLatin1String("audio") && n < 0x20)
        ids << 0x1c0 + n;
    if (kind == QLatin1String("video") && n < 0x10)
        ids << 0x1e0 + n;
    return onlyWithId(input, kind, ids);
}

// What mplayer dumps: one stream of a file it reads, as it is, into a file
// of its own. Which stream: the one of that kind the file holds, or the one
// its -aid or -vid names where the source's numbering says which (see
// mplayerPick); else the dump is a stream of unknown origin.
bool mplayerCopies(const QStringList &arguments, const QHash<QString, FileStreams> &files, const QSet<QString> &avi,
                   QString *output, FileStreams *written)
{
    const QStringList given = arguments.mid(1);
    const bool video = given.contains(QStringLiteral("-dumpvideo"));
    const bool audio = given.contains(QStringLiteral("-dumpaudio"));
    if (video == audio || given.contains(QStringLiteral("-dumpstream")))
        return false;
    ToolArguments::Reading reading;
    const QVector<ToolArguments::FileArgument> fileArguments =
        ToolArguments::fileArguments(QStringLiteral("mplayer"), given, &reading);
    if (!reading.fullyKnown())
        return false;
    const QVector<ToolArguments::Placement::Option> dumps =
        ToolArguments::optionsNamed(QStringLiteral("mplayer"), given, {QStringLiteral("-dumpfile")});
    if (dumps.size() != 1)
        return false;
    *output = QDir::cleanPath(dumps.first().value);
    const FileStreams *input = nullptr;
    QString inputPath;
    for (const ToolArguments::FileArgument &file : fileArguments) {
        if (file.written)
            continue;
        // A subtitle or sound file an option gives beside it is none of
        // the dump's.
        const auto found = files.constFind(QDir::cleanPath(file.path));
        if (found == files.constEnd() || file.startAt != file.at)
            continue;
        if (input)
            return false;
        input = &found.value();
        inputPath = found.key();
    }
    if (!input || dumps.first().value.isEmpty())
        return false;
    const QString kind = video ? QStringLiteral("video") : QStringLiteral("audio");
    const int only = onlyOfKind(*input, kind);
    if (only >= 0) {
        *written << input->at(only);
        return true;
    }
    // The last of the option counts, as mplayer reads it.
    const QVector<ToolArguments::Placement::Option> picks = ToolArguments::optionsNamed(
        QStringLiteral("mplayer"), given, {video ? QStringLiteral("-vid") : QStringLiteral("-aid")});
    const Carried *picked =
        picks.isEmpty() ? nullptr : mplayerPick(*input, avi.contains(inputPath), kind, picks.last().value);
    *written << (picked ? *picked : Carried{kind, -1});
    return true;
}

// mkvextract's tracks, each into a file of its own.
void mkvextractCopies(const QStringList &arguments, const QHash<QString, FileStreams> &files,
                      const QSet<QString> &numberedAsTracks, QHash<QString, FileStreams> *written)
{
    // "mkvextract tracks <file> ..." and "mkvextract <file> tracks ...".
    int at = -1;
    if (arguments.size() > 3 && arguments.at(1) == QLatin1String("tracks"))
        at = 2;
    else if (arguments.size() > 3 && arguments.at(2) == QLatin1String("tracks"))
        at = 1;
    if (at < 0)
        return;
    const QString source = QDir::cleanPath(arguments.at(at));
    const auto found = files.constFind(source);
    if (found == files.constEnd() || !numberedAsTracks.contains(source))
        return;
    static const QRegularExpression track(QStringLiteral("^(\\d+):(.+)$"));
    for (int i = 3; i < arguments.size(); ++i) {
        // Raw extraction writes what no player reads as that codec.
        if (arguments.at(i) == QLatin1String("--raw") || arguments.at(i) == QLatin1String("--fullraw"))
            return;
        const QRegularExpressionMatch match = track.match(arguments.at(i));
        if (!match.hasMatch())
            continue;
        const int id = match.captured(1).toInt();
        if (id < found->size())
            written->insert(QDir::cleanPath(match.captured(2)), {found->at(id)});
    }
}

} // namespace

QVector<int> ResultCheck::copiedOrigins(const QStringList &calls, const QString &source,
                                        const QStringList &sourceKinds, SourceNumbering numbering,
                                        const QStringList &sourceIds)
{
    const bool sourceMatroska = numbering == SourceNumbering::Matroska;
    QHash<QString, FileStreams> files;
    // Files whose mkvmerge track ids are their stream numbers.
    QSet<QString> numberedAsTracks;
    // Where the source's streams are numbered as each reader comes upon
    // them (MPEG program and transport streams), no call's number is
    // known to be the check's: only a stream that is the one of its kind
    // is known by it.
    QSet<QString> numberedInTurn;
    FileStreams original;
    for (int i = 0; i < sourceKinds.size(); ++i)
        original << Carried{sourceKinds.at(i), i, sourceIds.value(i)};
    const QString input = QDir::cleanPath(source);
    files.insert(input, original);
    if (sourceMatroska)
        numberedAsTracks << input;
    if (numbering == SourceNumbering::AsFound)
        numberedInTurn << input;
    // Files whose streams mplayer numbers by their AVI stream headers.
    QSet<QString> avi;
    if (numbering == SourceNumbering::Avi)
        avi << input;
    FileStreams last;
    for (const QString &call : calls) {
        last.clear();
        const QStringList commands = CommandText::splitOutsideQuotes(call, CommandText::chainSeparator());
        if (commands.size() != 1)
            continue;
        const QStringList arguments = CommandText::splitArguments(commands.first());
        if (arguments.size() < 2)
            continue;
        const QString program = QFileInfo(arguments.first()).fileName();
        QString output;
        FileStreams written;
        if (program == QLatin1String("mkvextract")) {
            QHash<QString, FileStreams> extracted;
            mkvextractCopies(arguments, files, numberedAsTracks, &extracted);
            for (auto it = extracted.cbegin(); it != extracted.cend(); ++it) {
                if (it.key() != input)
                    files.insert(it.key(), withoutSourceIds(it.value()));
            }
            continue;
        }
        QVector<QPair<QString, FileStreams>> outputs;
        if (program == QLatin1String("ffmpeg")) {
            if (!ffmpegCopies(arguments, files, numberedInTurn, &outputs))
                continue;
        } else if (program == QLatin1String("mplayer")) {
            if (!mplayerCopies(arguments, files, avi, &output, &written))
                continue;
            outputs.append({output, written});
        } else if (program == QLatin1String("mkvmerge")) {
            if (!mkvmergeCopies(arguments, files, numberedAsTracks, &output, &written))
                continue;
            outputs.append({output, written});
        } else {
            continue;
        }
        for (const auto &[file, streams] : qAsConst(outputs)) {
            if (file == input)
                continue;
            files.insert(file, withoutSourceIds(streams));
            // What mkvmerge writes is Matroska; ffmpeg's stream order is its
            // maps', which mkvmerge numbers alike only in Matroska.
            if (program == QLatin1String("mkvmerge") || file.endsWith(QLatin1String(".mkv"))
                || file.endsWith(QLatin1String(".mka")))
                numberedAsTracks << file;
        }
        // The result is the call's last output.
        last = outputs.last().second;
    }
    // The last call is the one that writes the result.
    QVector<int> origins;
    for (const Carried &stream : qAsConst(last))
        origins << stream.origin;
    return origins;
}

ResultCheck::SourceNumbering ResultCheck::numberingOf(const QStringList &formats)
{
    if (formats.contains(QStringLiteral("matroska")))
        return SourceNumbering::Matroska;
    if (formats.contains(QStringLiteral("avi")))
        return SourceNumbering::Avi;
    static const QStringList found{"mpeg", "mpegts", "mpegtsraw", "mpegvideo", "vob", "svcd", "dvd"};
    for (const QString &format : formats) {
        if (found.contains(format))
            return SourceNumbering::AsFound;
    }
    return SourceNumbering::Fixed;
}

namespace {

// A codec as ffprobe names it, in the form that does not change while it
// is copied: PCM of any layout, AAC from LATM, MPEG audio of any layer in
// the mov family (which stores them under one type, read back as MP3), SRT
// stored as plain text (Matroska's ASCII id, which mkvmerge writes as
// UTF-8) and SSA read as ASS. Timed text is no such form: the program makes
// it of SRT on purpose, in calls that say so.
QString copiedForm(const QString &codec, bool movFamily)
{
    if (codec == QLatin1String("text"))
        return QStringLiteral("subrip");
    if (codec == QLatin1String("ssa"))
        return QStringLiteral("ass");
    if (codec.startsWith(QLatin1String("pcm_")))
        return QStringLiteral("pcm");
    if (codec == QLatin1String("aac_latm"))
        return QStringLiteral("aac");
    if (movFamily && (codec == QLatin1String("mp1") || codec == QLatin1String("mp2") || codec == QLatin1String("mp3")))
        return QStringLiteral("mp3");
    return codec;
}

QString codecName(const QString &codec)
{
    static const QHash<QString, QString> names{
        {"ac3", "AC-3"},     {"eac3", "E-AC-3"}, {"dts", "DTS"},       {"truehd", "TrueHD"},
        {"aac", "AAC"},      {"mp3", "MP3"},     {"mp2", "MP2"},       {"flac", "FLAC"},
        {"opus", "Opus"},    {"vorbis", "Vorbis"}, {"pcm", "PCM"}, {"alac", "ALAC"}, {"h264", "H.264"},  {"hevc", "HEVC"},
        {"mpeg2video", "MPEG-2"}, {"mpeg4", "MPEG-4"}, {"vp8", "VP8"}, {"vp9", "VP9"},
        {"av1", "AV1"}, {"subrip", "SubRip"}, {"text", "SubRip"}, {"ass", "ASS"}, {"ssa", "SSA"},
        {"mov_text", "timed text"}, {"webvtt", "WebVTT"}, {"hdmv_pgs_subtitle", "PGS"},
        {"dvd_subtitle", "VobSub"}, {"dvb_subtitle", "DVB"}};
    return names.value(codec, codec);
}

} // namespace

QStringList ResultCheck::codecErrors(const ResultSyncCheck::Report &report, const QVector<int> &origins)
{
    if (!report.result.read || !report.source.read || origins.isEmpty())
        return {};
    const QStringList &kinds = report.result.kindsByIndex;
    // The result's tracks in order, as the steps wrote them; anything else
    // (a stream more or less) and nothing is compared.
    QVector<int> tracks;
    for (int i = 0; i < kinds.size(); ++i) {
        if (kinds.at(i) == QLatin1String("video") || kinds.at(i) == QLatin1String("audio")
            || kinds.at(i) == QLatin1String("subtitle"))
            tracks << i;
    }
    if (tracks.size() != origins.size())
        return {};
    const bool mov = report.result.formats.contains(QStringLiteral("mov"))
                     || report.result.formats.contains(QStringLiteral("mp4"));
    QStringList errors;
    QHash<QString, int> perKind;
    for (int j = 0; j < tracks.size(); ++j) {
        const QString kind = kinds.at(tracks.at(j));
        const int number = ++perKind[kind];
        const int origin = origins.at(j);
        if (origin < 0 || origin >= report.source.kindsByIndex.size() || report.source.kindsByIndex.at(origin) != kind)
            continue;
        const QString copied = report.source.codecsByIndex.at(origin);
        const QString found = report.result.codecsByIndex.at(tracks.at(j));
        if (copied.isEmpty() || found.isEmpty() || copiedForm(copied, mov) == copiedForm(found, mov))
            continue;
        errors << tr("%1 %2 is %3 where the job copied %4")
                      .arg(kind == QLatin1String("video")   ? tr("video")
                           : kind == QLatin1String("audio") ? tr("audio")
                                                            : tr("subtitle"))
                      .arg(number)
                      .arg(codecName(found), codecName(copied));
    }
    return errors;
}

QStringList ResultCheck::madeCodecErrors(const ResultSyncCheck::Report &report, const Expectations &expected,
                                         QVector<Unread> *unread)
{
    const ResultSyncCheck::Streams &result = report.result;
    const ResultSyncCheck::Streams &source = report.source;
    if (!result.read)
        return {};
    const bool mov = result.formats.contains(QStringLiteral("mov")) || result.formats.contains(QStringLiteral("mp4"));
    const QString kept = QLatin1String(Expectations::keptText);
    // What the job makes, or the codec of the source stream it keeps (as
    // the source's own reading gives it), against what the result holds.
    const auto differs = [&](const QString &promise, const QString &ofSource, const QString &found, QString *wanted,
                             const QString &whose) {
        *wanted = promise == kept ? ofSource : promise;
        if (!wanted->isEmpty() && found.isEmpty() && unread)
            *unread << Unread{whose, tr("codec")};
        return !wanted->isEmpty() && !found.isEmpty() && copiedForm(*wanted, mov) != copiedForm(found, mov);
    };
    QStringList errors;
    QString wanted;
    // The source's first picture is the one kept only where it has no other.
    const QString sourcePicture = source.read && source.video == 1 ? source.videoCodec : QString();
    if (expected.video == 1 && result.video >= 1
        && differs(expected.pictureCodec, sourcePicture, result.videoCodec, &wanted, tr("the video's")))
        errors << (expected.pictureCodec == kept ? tr("the video is %1, where the job keeps the source's %2")
                                                 : tr("the video is %1, where the job makes %2"))
                      .arg(codecName(result.videoCodec), codecName(wanted));
    for (int track = 0; track < result.audio; ++track) {
        const int from = expected.audioSources.value(track, -1);
        const QString ofSource = source.read && from >= 0 && from < source.audio ? source.audioCodecs.value(from)
                                                                                 : QString();
        const QString promise = expected.audioCodecs.value(track);
        const QString found = result.audioCodecs.value(track);
        if (!differs(promise, ofSource, found, &wanted, tr("audio %1's").arg(track + 1)))
            continue;
        errors << (promise == kept ? tr("audio %1 is %2, where the job keeps the codec of the source's audio %3, %4")
                                         .arg(track + 1)
                                         .arg(codecName(found))
                                         .arg(from + 1)
                                         .arg(codecName(wanted))
                                   : tr("audio %1 is %2, where the job makes %3")
                                         .arg(track + 1)
                                         .arg(codecName(found), codecName(wanted)));
    }
    return errors;
}
