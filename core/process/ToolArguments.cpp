#include "core/process/ToolArguments.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>

namespace ToolArguments {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ToolArguments", text);
}

// A case-sensitive prefix test in line: Qt's goes through its general
// comparison, and a restored queue tests every argument of every call.
bool begins(const QString &text, QLatin1String prefix)
{
    const int size = prefix.size();
    if (text.size() < size)
        return false;
    const QChar *data = text.constData();
    const char *latin = prefix.data();
    for (int i = 0; i < size; ++i) {
        if (data[i].unicode() != char16_t(uchar(latin[i])))
            return false;
    }
    return true;
}

bool begins(const QString &text, const QString &prefix)
{
    return text.size() >= prefix.size()
           && std::equal(prefix.constData(), prefix.constData() + prefix.size(), text.constData());
}

bool isAsciiLetter(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// How many characters of a URL scheme or protocol name (ASCII letters and
// digits, "+", "." and "-") text holds from from on.
int schemeRun(const QString &text, int from)
{
    int end = from;
    while (end < text.size()) {
        const char16_t u = text.at(end).unicode();
        if (!isAsciiLetter(u) && !(u >= u'0' && u <= u'9') && u != u'+' && u != u'.' && u != u'-')
            break;
        ++end;
    }
    return end - from;
}

// Whether text begins as a URL does: a letter, scheme characters, "://".
// Tested by hand: an expression for it costs more than the reading of the
// rest of a call, and every file a call names is tested.
bool beginsWithUrl(const QString &text)
{
    if (text.isEmpty() || !isAsciiLetter(text.at(0).unicode()))
        return false;
    return QStringView(text).mid(1 + schemeRun(text, 1)).startsWith(QLatin1String("://"));
}

// Whether text begins with a protocol's name as ffmpeg takes one: scheme
// characters, then ":".
bool beginsWithProtocol(const QString &text)
{
    const int end = schemeRun(text, 0);
    return end > 0 && end < text.size() && text.at(end) == QLatin1Char(':');
}

// What an option takes.
enum class Kind {
    Flag,    // nothing
    Value,   // a value that names no file
    Input,   // a file the tool reads
    Attachment, // a file the tool reads into its result as it is
    TrackInput, // "<track>:<file>", a file the tool reads for one track
    MuxSource, // MP4Box's "<file>#<track>:<options>" ("::" a colon of the name)
    Output,  // a file the tool writes
    Statistics, // a pass's statistics, with its picture-tree data beside them
    PassLog, // ffmpeg's base of a pass's statistics: "<base>-<stream>.log"
    TempFolder, // a folder the tool makes temporary files in
    Folder,  // a folder the tool makes files in under names of its own
    OptionString, // "key=value:..." of an encoder, read by the encoder's own table
    Refused, // names a file or program no call of Vidrax's may use: never read as harmless
    Filters, // a filter list: only the filters the program uses
    SubOptions, // the player's "key=value:...", some of whose keys name a file it reads
    Matrix, // x264's quantiser matrices: a preset ("flat", "jvt") or else a file it reads
};

using Options = QHash<QString, Kind>;

Options options(std::initializer_list<const char *> names, Kind kind, Options into = {})
{
    for (const char *name : names)
        into.insert(QString::fromLatin1(name), kind);
    return into;
}

Options joined(std::initializer_list<Options> parts)
{
    Options all;
    for (const Options &part : parts) {
        for (auto it = part.cbegin(); it != part.cend(); ++it)
            all.insert(it.key(), it.value());
    }
    return all;
}

struct Reader
{
    Reading reading;
    // Where the call names each option and file, where asked for.
    Placement *placement = nullptr;
    // The argument being read: what a file named now is given by.
    int at = -1;
    int optionAt = -1;
    QString option;
    bool passData = false;

    void plainAt(int i)
    {
        if (placement && i >= 0)
            placement->plain << i;
        at = i;
        optionAt = -1;
        // Only a placement reads it.
        if (placement)
            option.clear();
        passData = false;
    }
    void took(const QString &name, int nameAt, int valueAt, const QString &value, Kind kind);
    void place(const QString &path, Placement::Use use)
    {
        if (placement)
            placement->files.append({path, at, optionAt, option, use});
    }

    void unknown(const QString &argument, const QString &why) { reading.unknown << argument + QStringLiteral(": ") + why; }
    // An option no call of the program's may use, whatever confines the tool.
    void refused(const QString &argument, const QString &what)
    {
        const QString text = argument + QStringLiteral(": ") + what;
        reading.unknown << text;
        reading.refused << text;
    }
    void notAnOption(const QString &argument, const QString &tool)
    {
        unknown(argument, tr("no option Vidrax gives %1").arg(tool));
    }
    void written(const QString &path)
    {
        if (!path.isEmpty() && path != QLatin1String("-") && !reading.written.contains(path))
            reading.written << path;
        if (!path.isEmpty() && path != QLatin1String("-"))
            place(path, passData ? Placement::Use::PassData : Placement::Use::Written);
    }
    void input(const QString &path)
    {
        if (!path.isEmpty() && path != QLatin1String("-") && !reading.inputs.contains(path))
            reading.inputs << path;
        if (!path.isEmpty() && path != QLatin1String("-"))
            place(path, Placement::Use::Read);
    }
    void companion(const QString &path)
    {
        if (!path.isEmpty() && !reading.companions.contains(path) && !reading.written.contains(path))
            reading.companions << path;
    }
    // A pass's statistics are written under a temporary name and renamed
    // when the pass ends; so is the encoder's picture-tree data beside them.
    void statistics(const QString &stats)
    {
        const bool option = passData;
        passData = true;
        written(stats);
        passData = option;
        statisticsCompanions(stats);
        if (!stats.isEmpty() && stats != QLatin1String("/dev/null"))
            statisticsFiles << stats;
    }
    // The statistics a later pass reads.
    QStringList statisticsFiles;
    void statisticsCompanions(const QString &stats)
    {
        if (stats.isEmpty() || stats == QLatin1String("/dev/null"))
            return;
        companion(stats + QStringLiteral(".temp"));
        for (const char *tree : {".mbtree", ".cutree"}) {
            companion(stats + QLatin1String(tree));
            companion(stats + QLatin1String(tree) + QStringLiteral(".temp"));
        }
    }
};

// What an option or key no call may use would do, where its refusal says
// more than that Vidrax never lets a call use it.
QString refusal(const QString &name)
{
    static const QHash<QString, const char *> what{
        {QStringLiteral("--recon-y4m-exec"), QT_TRANSLATE_NOOP("ToolArguments", "it starts the program it names")},
        {QStringLiteral("-input conf"),
         QT_TRANSLATE_NOOP("ToolArguments", "it reads key bindings, which can run commands, from the file it names")},
        {QStringLiteral("-input file"),
         QT_TRANSLATE_NOOP("ToolArguments",
                           "it runs the commands the file or FIFO it names gives the player, shell commands among them")}};
    const auto found = what.constFind(name);
    if (found == what.cend())
        return tr("Vidrax never lets a call use it");
    return tr("%1; Vidrax never lets a call use it").arg(tr(*found));
}

// The option of table a getopt_long tool takes a long option's unique
// abbreviation for, where that is one no call may use; empty otherwise.
// Every abbreviation is unknown: only exact names are the program's.
QString refusedByAbbreviation(const QHash<QString, Kind> &table, const QString &name)
{
    if (!begins(name, QLatin1String("--")) || name.size() < 3)
        return QString();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() == Kind::Refused && it.key().startsWith(name))
            return it.key();
    }
    return QString();
}

bool isNumber(const QString &text)
{
    bool number = false;
    text.toDouble(&number);
    return number;
}

// The file of MP4Box's "<file>#<track>:<options>" or "<file>:<options>": it
// ends at the first "#" or lone ":"; "::" is a colon of its name.
QString muxSourceFile(const QString &value)
{
    QString file;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char(':') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char(':')) {
            file += c;
            ++i;
        } else if (c == QLatin1Char(':') || c == QLatin1Char('#')) {
            break;
        } else {
            file += c;
        }
    }
    return file;
}

// A value of the options of one call ("<kind> of an option"): an output goes
// to the files written.
void take(Reader &reader, Kind kind, const QString &value)
{
    switch (kind) {
    case Kind::Input:
        reader.input(value);
        break;
    case Kind::Attachment:
        reader.input(value);
        if (!value.isEmpty() && !reader.reading.intoResult.contains(value))
            reader.reading.intoResult << value;
        break;
    case Kind::TrackInput: {
        static const QRegularExpression track(QStringLiteral("^-?[0-9]+:"));
        reader.input(QString(value).remove(track));
        break;
    }
    case Kind::MuxSource:
        reader.input(muxSourceFile(value));
        break;
    case Kind::Matrix:
        // x264 takes a value holding a preset's name anywhere for that preset.
        if (!value.contains(QLatin1String("flat")) && !value.contains(QLatin1String("jvt")))
            reader.input(value);
        break;
    case Kind::Output:
        reader.written(value);
        break;
    case Kind::Statistics:
        reader.statistics(value);
        break;
    case Kind::PassLog:
        // ffmpeg writes "<base>-<stream index>.log"; the program's calls
        // encode one stream. The log, not its base, is what the pass leaves.
        reader.passData = false;
        reader.written(value);
        if (!value.isEmpty()) {
            reader.companion(value + QStringLiteral("-0.log"));
            reader.statisticsCompanions(value + QStringLiteral("-0.log"));
            reader.place(value + QStringLiteral("-0.log"), Placement::Use::PassData);
            reader.statisticsFiles << value + QStringLiteral("-0.log");
        }
        break;
    case Kind::TempFolder:
    case Kind::Folder:
        if (!value.isEmpty() && !reader.reading.folders.contains(value))
            reader.reading.folders << value;
        break;
    default:
        break;
    }
}

void Reader::took(const QString &name, int nameAt, int valueAt, const QString &value, Kind kind)
{
    at = valueAt;
    optionAt = nameAt;
    if (placement)
        option = name;
    passData = kind == Kind::Statistics || kind == Kind::PassLog;
    if (placement)
        placement->options.append({name, nameAt, valueAt, value});
}

bool writes(Kind kind)
{
    return kind == Kind::Output || kind == Kind::Statistics || kind == Kind::PassLog || kind == Kind::TempFolder
           || kind == Kind::Folder || kind == Kind::Refused;
}

// The option at i, looked up by name (the argument itself, or its part
// before a stream specifier); where it takes a value, that is the next
// argument, and i moves on to it. False where it is none of table's or its
// value is missing, both said.
bool readOption(Reader &reader, const QString &tool, const Options &table, const QStringList &arguments, int &i,
                const QString &name, Kind *kind, QString *value)
{
    const QString &argument = arguments.at(i);
    const auto found = table.constFind(name);
    if (found == table.cend()) {
        reader.notAnOption(argument, tool);
        return false;
    }
    *kind = *found;
    value->clear();
    const int nameAt = i;
    if (*found == Kind::Refused) {
        reader.refused(argument, refusal(name));
        ++i;
        return false;
    }
    if (*found == Kind::Flag) {
        reader.took(name, nameAt, -1, QString(), *found);
        return true;
    }
    if (i + 1 >= arguments.size()) {
        reader.unknown(argument, tr("its value is missing"));
        return false;
    }
    *value = arguments.at(++i);
    reader.took(name, nameAt, i, *value, *found);
    return true;
}

// A number begins, after its sign, with a digit, a point or the letters of
// "inf" or "nan": any other letter or a second "-" makes an option without
// the costly conversion, which every option of every call of a restored
// queue would pass through.
bool cannotBeNumberAfterSign(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'-' || (isAsciiLetter(u) && u != u'i' && u != u'I' && u != u'n' && u != u'N');
}

bool isOption(const QString &argument)
{
    return argument.size() > 1 && argument.at(0) == QLatin1Char('-')
           && (cannotBeNumberAfterSign(argument.at(1)) || !isNumber(argument));
}

// --- tools with getopt-like options ------------------------------------------

// How a tool takes what is not an option (its n-th plain argument).
using Positional = std::function<void(Reader &reader, int n, const QString &argument)>;

// How a tool's long options take their values: "--name=<value>" or the next
// argument, the next argument only, or joined only (vpxenc, whose
// "--name <value>" is an error).
enum class LongValues { JoinedOrNext, NextOnly, JoinedOnly };

void readOptions(Reader &reader, const QString &tool, const QStringList &arguments, const Options &table,
                 const Positional &positional, LongValues longValues = LongValues::JoinedOrNext)
{
    const bool joinedValues = longValues != LongValues::NextOnly;
    int plain = 0;
    bool onlyPlain = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (onlyPlain || !isOption(argument)) {
            reader.plainAt(i);
            positional(reader, plain++, argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            onlyPlain = true;
            continue;
        }
        const int equals = joinedValues && begins(argument, QLatin1String("--")) ? argument.indexOf(QLatin1Char('='))
                                                                                    : -1;
        // The argument itself where no value is joined, not a copy of it.
        QString joinedName;
        if (equals > 0)
            joinedName = argument.left(equals);
        const QString &name = equals > 0 ? joinedName : argument;
        const auto found = table.constFind(name);
        if (found == table.cend()) {
            const QString meant = refusedByAbbreviation(table, name);
            if (meant.isEmpty())
                reader.notAnOption(argument, tool);
            else
                reader.refused(argument, tr("%1 takes it for %2: %3").arg(tool, meant, refusal(meant)));
            continue;
        }
        if (*found == Kind::Refused) {
            reader.refused(argument, refusal(name));
            continue;
        }
        if (*found == Kind::Flag) {
            if (equals > 0)
                reader.notAnOption(argument, tool);
            else
                reader.took(name, i, -1, QString(), *found);
            continue;
        }
        const int nameAt = i;
        QString joinedValue;
        const QString *value = &joinedValue;
        if (equals > 0) {
            joinedValue = argument.mid(equals + 1);
        } else if (longValues == LongValues::JoinedOnly && begins(argument, QLatin1String("--"))) {
            reader.unknown(argument, tr("%1 takes its value only as %2=<value>").arg(tool, argument));
            continue;
        } else if (i + 1 < arguments.size()) {
            value = &arguments.at(++i);
        } else {
            reader.unknown(argument, tr("its value is missing"));
            continue;
        }
        reader.took(name, nameAt, i, *value, *found);
        take(reader, *found, *value);
    }
    reader.plainAt(-1);
}

Positional inputsOnly()
{
    return [](Reader &reader, int, const QString &argument) { reader.input(argument); };
}

// "<input> <output>": the second plain argument is written.
Positional inputThenOutput(const QString &tool)
{
    return [tool](Reader &reader, int n, const QString &argument) {
        if (n == 0)
            reader.input(argument);
        else if (n == 1)
            reader.written(argument);
        else if (n > 1)
            reader.unknown(argument, tr("%1 takes one input and one output").arg(tool));
    };
}

// --- x264, x265, vpxenc ------------------------------------------------------

const Options &x264Options()
{
    static const Options table = joined({
        options({"--8x8dct", "--aud", "--bluray-compat", "--cabac", "--constrained-intra", "--fake-interlaced",
                 "--fast-pskip", "--force-cfr", "--fullhelp", "--intra-refresh", "--mbtree",
                 "--mixed-refs", "--no-8x8dct", "--no-asm", "--no-cabac", "--no-chroma-me", "--no-dct-decimate",
                 "--no-deblock", "--no-fast-pskip", "--no-interlaced", "--no-mbtree", "--no-mixed-refs",
                 "--no-progress", "--no-psy", "--no-scenecut", "--no-chroma-me", "--no-weightb", "--non-deterministic", "--open-gop",
                 "--opencl", "--psnr", "--quiet", "--slow-firstpass", "--sliced-threads", "--ssim", "--tff",
                 "--bff", "--verbose", "--weightb", "--version", "--help", "--longhelp", "--pic-struct",
                 "--stitchable", "--filler", "--dts-compress"},
                Kind::Flag),
        options({"--aq-mode", "--aq-strength", "--b-adapt", "--b-bias", "--b-pyramid", "--bframes", "--bitrate",
                 "--chroma-qp-offset", "--chromaloc", "--colormatrix", "--colorprim", "--cplxblur",
                 "--crf", "--crf-max", "--deadzone-inter", "--deadzone-intra", "--deblock", "--demuxer", "--direct",
                 "--fps", "--frame-packing", "--frames", "--input-csp", "--input-depth",
                 "--input-range", "--input-res", "--ipratio", "--keyint", "--level", "--lookahead-threads",
                 "--me", "--merange", "--min-keyint", "--mvrange",
                 "--mvrange-thread", "--nal-hrd", "--nr", "--opencl-device", "--output-csp", "--output-depth",
                 "--overscan", "--partitions", "--pass", "--pbratio", "--preset", "--profile", "--psy-rd",
                 "--pulldown", "--qblur", "--qcomp", "--qp", "--qpmax", "--qpmin", "--qpstep", "--range",
                 "--ratetol", "--rc-lookahead", "--ref", "--sar", "--scenecut", "--seek", "--slice-max-mbs",
                 "--slice-max-size", "--slice-min-mbs", "--slices", "--sps-id", "--subme", "--sync-lookahead",
                 "--threads", "--transfer", "--trellis", "--tune", "--vbv-bufsize", "--vbv-init", "--vbv-maxrate",
                 "--videoformat", "--weightp", "--zones", "--video-filter", "--vf", "--avcintra-class",
                 "--alternative-transfer", "--input-fmt", "--timebase", "--muxer", "--log-level",
                 "--mvrange", "--b-adapt", "--ipratio"},
                Kind::Value),
        options({"--qpfile", "--tcfile-in", "--cqmfile"}, Kind::Input),
        options({"--cqm"}, Kind::Matrix),
        // x264 writes the index of its input there where none is yet.
        options({"--output", "-o", "--tcfile-out", "--opencl-clbin", "--index"}, Kind::Output),
        options({"--dump-yuv"}, Kind::Refused),
        options({"--stats"}, Kind::Statistics),
    });
    return table;
}

const Options &x265Options()
{
    static const Options table = joined({
        options({"--amp", "--b-pyramid", "--constrained-intra", "--cutree", "--early-skip", "--hdr10", "--lft",
                 "--no-amp", "--no-b-pyramid", "--no-constrained-intra", "--no-cutree", "--no-early-skip",
                 "--no-lft", "--no-psnr", "--no-rect", "--no-sao", "--no-sao-non-deblock", "--no-scenecut",
                 "--no-signhide", "--no-ssim", "--no-tskip", "--no-tskip-fast", "--no-weightp", "--open-gop",
                 "--no-open-gop", "--psnr", "--rect", "--sao", "--sao-non-deblock", "--signhide", "--ssim",
                 "--strong-intra-smoothing", "--no-strong-intra-smoothing", "--tskip", "--tskip-fast", "--wpp",
                 "--no-wpp", "--y4m", "--aud", "--no-aud", "--version", "--help", "--no-progress", "--hdr10-opt",
                 "--weightp", "--weightb", "--no-weightb", "--repeat-headers", "--no-repeat-headers", "--dither",
                 "--limit-modes", "--no-limit-modes"},
                Kind::Flag),
        options({"--aq-mode", "--aq-strength", "--b-adapt", "--bframe-bias", "--bframes", "--bitrate",
                 "--cbqpoffs", "--colormatrix", "--colorprim", "--crf", "--crqpoffs", "--ctu", "--fps",
                 "--frame-threads", "--frames", "--input-csp", "--input-depth", "--input-res", "--keyint",
                 "--log-level", "--master-display", "--max-cll", "--max-merge", "--me", "--merange",
                 "--min-keyint", "--output-depth", "--pass", "--pools", "--preset", "--psy-rd", "--psy-rdoq",
                 "--qp", "--range", "--rc-lookahead", "--rd", "--rdpenalty", "--ref", "--scenecut", "--seek",
                 "--subme", "--transfer", "--tu-inter-depth", "--tu-intra-depth", "--tune", "--vbv-bufsize",
                 "--vbv-init", "--vbv-maxrate", "--profile", "--level-idc", "--sar", "--chromaloc", "--overscan",
                 "--videoformat", "--numa-pools", "--lookahead-slices", "--limit-refs", "--rskip",
                 "--qg-size", "--deblock", "--ipratio", "--pbratio", "--qcomp", "--qpstep", "--qpmin", "--qpmax",
                 "--nr-intra", "--nr-inter", "--min-cu-size", "--max-tu-size", "--display-window"},
                Kind::Value),
        options({"--input", "--qpfile", "--zonefile", "--scaling-list", "--lambda-file", "--analysis-load",
                 "--dolby-vision-rpu", "--nalu-file", "--abr-ladder"},
                Kind::Input),
        options({"--output", "-o", "--recon", "--csv", "--analysis-save", "--analysis-reuse-file"}, Kind::Output),
        // It starts the program it names.
        options({"--recon-y4m-exec"}, Kind::Refused),
        options({"--stats"}, Kind::Statistics),
    });
    return table;
}

const Options &vpxencOptions()
{
    static const Options table = joined({
        options({"--best", "--good", "--rt", "--yv12", "--i420", "--i422", "--i444", "--disable-kf", "--help",
                 "--quiet", "--verbose", "--ivf", "--webm", "--psnr"},
                Kind::Flag),
        options({"--aq-mode", "--arnr-maxframes", "--arnr-strength", "--arnr-type", "--auto-alt-ref", "--bias-pct",
                 "--buf-initial-sz", "--buf-optimal-sz", "--buf-sz", "--codec", "--color-space", "--cpu-used",
                 "--cq-level", "--deadline", "--drop-frame", "--end-usage", "--error-resilient", "--fps",
                 "--frame-parallel", "--height", "--kf-max-dist", "--kf-min-dist", "--lag-in-frames", "--limit",
                 "--lossless", "--max-q", "--maxsection-pct", "--min-q", "--minsection-pct", "--noise-sensitivity",
                 "--pass", "--passes", "--profile", "--resize-allowed", "--resize-down", "--resize-up",
                 "--sharpness", "--static-thresh", "--stereo-mode", "--target-bitrate", "--threads",
                 "--tile-columns", "--tile-rows", "--token-parts", "--tune", "--undershoot-pct", "--width",
                 "--overshoot-pct", "--skip", "--bit-depth", "--input-bit-depth", "--row-mt", "--timebase",
                 "--min-gf-interval", "--max-gf-interval", "--max-intra-rate"},
                Kind::Value),
        options({"--output", "-o", "--fpf"}, Kind::Output),
    });
    return table;
}

Options without(Options table, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        table.remove(QString::fromLatin1(name));
    return table;
}

// The options of x264's command line that its library's own parser, which
// reads the keys of an option string, does not know: its files, its input's
// and output's handling, what it prints.
Options x264LibraryOptions()
{
    return without(x264Options(),
                   {"--output", "-o", "--index", "--tcfile-out", "--tcfile-in", "--qpfile", "--demuxer", "--muxer",
                    "--input-fmt", "--input-res", "--input-csp", "--input-depth", "--input-range", "--output-csp",
                    "--frames", "--seek", "--vf", "--video-filter", "--timebase", "--pulldown", "--quiet",
                    "--verbose", "--no-progress", "--help", "--longhelp", "--fullhelp", "--version", "--log-level",
                    "--slow-firstpass", "--dts-compress", "--output-depth", "--range"});
}

// The keys of libx264's and libx265's option strings in ffmpeg
// (-x264-params, -x264opts, -x265-params). ffmpeg only warns of a key the
// library refuses and encodes on, so a key outside these reads as unknown.
const Options &ffmpegX264Keys()
{
    static const Options table = without(x264LibraryOptions(), {"--preset", "--tune", "--profile"});
    return table;
}

const Options &ffmpegX265Keys()
{
    static const Options table =
        without(x265Options(), {"--input", "--output", "-o", "--recon", "--input-res", "--input-depth", "--output-depth",
                                "--y4m", "--frames", "--seek", "--dither", "--qpfile", "--zonefile", "--preset",
                                "--tune", "--profile", "--no-progress", "--version", "--help"});
    return table;
}

using KeyValues = QVector<QPair<QString, QString>>;

// ffmpeg's -x264-params and -x265-params, as its dictionary parser splits
// them: a key up to "=", its value up to ":", each with av_get_token's
// escapes and quotes; a key without "=" or an empty value makes ffmpeg
// refuse the whole string. False there.
bool splitFfmpegDictionary(const QString &text, KeyValues *pairs);

// libx264's -x264opts in ffmpeg and mencoder's -x264encopts: split at every
// ":" with no escape or quote, the name up to the first "=". An empty part
// is no key either takes.
bool splitAtEveryColon(const QString &text, KeyValues *pairs)
{
    for (const QString &part : text.split(QLatin1Char(':'))) {
        if (part.isEmpty())
            return false;
        const int equals = part.indexOf(QLatin1Char('='));
        pairs->append({equals < 0 ? part : part.left(equals), equals < 0 ? QString() : part.mid(equals + 1)});
    }
    return true;
}

// The keys of an encoder's option string, as split: each read as the
// encoder's own option of that name ("_" for "-", "no"/"no-" for the flag
// turned off; a value's leading "=" dropped, as the encoder's parser drops
// it). A key it does not know is unknown, never guessed; one that writes a
// file names it.
void readOptionString(Reader &reader, const QString &option, const QString &text, bool parsed, const KeyValues &pairs,
                      const Options &table, const QString &tool, const QString &defaultStatistics = QString())
{
    if (!parsed) {
        reader.unknown(option + QLatin1Char(' ') + text, tr("an option string %1 would not take").arg(tool));
        return;
    }
    bool pass = false;
    bool statisticsNamed = false;
    for (const auto &pair : pairs) {
        const QString &bare = pair.first;
        QString value = pair.second;
        if (value.startsWith(QLatin1Char('=')))
            value.remove(0, 1);
        QString name = QStringLiteral("--") + QString(bare).replace(QLatin1Char('_'), QLatin1Char('-'));
        if (!table.contains(name) && begins(name, QLatin1String("--no")) && !begins(name, QLatin1String("--no-")))
            name = QStringLiteral("--no-") + name.mid(4);
        const auto found = table.constFind(name);
        if (bare.isEmpty() || found == table.cend()) {
            reader.unknown(option + QLatin1Char(' ') + bare, tr("no option of %1 Vidrax knows").arg(tool));
            continue;
        }
        if (*found == Kind::Refused) {
            reader.refused(option + QLatin1Char(' ') + bare, tr("Vidrax never lets a call use it"));
            continue;
        }
        pass = pass || name == QLatin1String("--pass");
        statisticsNamed = statisticsNamed || *found == Kind::Statistics;
        take(reader, *found, value);
    }
    // A pass without a name for its statistics writes them under the
    // encoder's own.
    if (pass && !statisticsNamed && !defaultStatistics.isEmpty())
        take(reader, Kind::Statistics, defaultStatistics);
}

// --- mkvmerge ------------------------------------------------------------------

const Options &mkvmergeOptions()
{
    static const Options table = joined({
        options({"--no-attachments", "--no-audio", "--no-chapters", "--no-global-tags", "--no-subtitles",
                 "--no-track-tags", "--no-video", "--no-buttons", "--webm", "-w", "--version", "-A", "-D", "-S",
                 "-B", "-T", "-M", "--disable-track-statistics-tags", "--no-date", "--quiet", "-q", "--verbose",
                 "-v", "--link", "--disable-lacing",
                 "--enable-durations", "--clusters-in-meta-seek", "--no-cues", "--disable-language-ietf",
                 "--flush-on-close", "--identify", "-i", "-J"},
                Kind::Flag),
        options({"--aac-is-sbr", "--aspect-ratio", "--aspect-ratio-factor", "--attachment-mime-type",
                 "--attachment-name", "--attachment-description", "--chapter-charset", "--chapter-language",
                 "--compression", "--default-duration", "--default-track", "--default-track-flag", "--engage",
                 "--forced-track", "--forced-display-flag", "--fourcc", "--language", "--projection-pose-roll",
                 "--projection-pose-yaw", "--projection-pose-pitch", "--projection-type", "--split",
                 "--split-max-files", "--sub-charset", "--sync", "--title", "--track-name", "--track-order",
                 "--ui-language", "--display-dimensions", "--cropping", "--stereo-mode", "--audio-tracks", "-a",
                 "--video-tracks", "-d", "--subtitle-tracks", "-s", "--button-tracks", "--track-tags",
                 "--attachments", "-m", "--cues", "--nalu-size-length", "--reduce-to-core", "--timestamp-scale",
                 "--append-mode", "--append-to", "--generate-chapters", "--colour-matrix-coefficients",
                 "--colour-range", "--colour-transfer-characteristics", "--colour-primaries",
                 "--max-content-light", "--max-frame-light", "--chromaticity-coordinates", "--white-colour-coordinates",
                 "--max-luminance", "--min-luminance", "--colour-bits-per-channel", "--cues", "--hearing-impaired-flag",
                 "--visual-impaired-flag", "--text-descriptions-flag", "--original-flag", "--commentary-flag",
                 "--track-enabled-flag", "--fix-bitstream-timing-information", "--default-language",
                 "--generate-chapters-name-template", "--normalize-language-ietf", "--chroma-subsample", "--cb-subsample", "--chroma-siting"},
                Kind::Value),
        options({"--attach-file", "--attach-file-once"}, Kind::Attachment),
        options({"--chapters", "--global-tags", "--segmentinfo"}, Kind::Input),
        options({"--tags", "--timecodes", "--timestamps"}, Kind::TrackInput),
        options({"--output", "-o", "--redirect-output", "-r"}, Kind::Output),
    });
    return table;
}

// mkvtoolnix takes any argument beginning with "@", wherever it stands, for
// a file of options this reading never sees. True where the call has one.
bool refusedOptionFile(Reader &reader, const QString &tool, const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1Char('@'))) {
            reader.refused(argument, tr("an option file: %1 takes options from it that no reading sees; Vidrax never "
                                        "lets a call use it").arg(tool));
            return true;
        }
    }
    return false;
}

void readMkvmerge(Reader &reader, const QStringList &arguments)
{
    if (refusedOptionFile(reader, QStringLiteral("mkvmerge"), arguments))
        return;
    // Its files: "(" and ")" group the parts of one, "+" joins a file to
    // the one before.
    readOptions(reader, QStringLiteral("mkvmerge"), arguments, mkvmergeOptions(),
                [](Reader &reader, int, const QString &argument) {
                    if (argument != QLatin1String("(") && argument != QLatin1String(")"))
                        reader.input(argument.startsWith(QLatin1Char('+')) ? argument.mid(1) : argument);
                },
                LongValues::JoinedOrNext);
    // Split into several parts (the program's "split each N MB"), the
    // output gives the parts' names, "-001" and on added: they lie beside
    // it, so its folder is where they go. One range cut keeps the name.
    static const QRegularExpression severalRanges(QStringLiteral(",(?!\\+)"));
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        QString how;
        if (argument == QLatin1String("--split") && i + 1 < arguments.size())
            how = arguments.at(i + 1);
        else if (begins(argument, QLatin1String("--split=")))
            how = argument.mid(8);
        else
            continue;
        const bool oneRange = (begins(how, QLatin1String("parts:")) || begins(how, QLatin1String("parts-frames:")))
                              && !how.section(QLatin1Char(':'), 1).contains(severalRanges);
        if (oneRange)
            continue;
        for (const QString &output : reader.reading.written) {
            const QString folder = QFileInfo(output).path();
            if (!reader.reading.folders.contains(folder))
                reader.reading.folders << folder;
        }
    }
}

// --- mkvextract --------------------------------------------------------------

const QSet<QString> &mkvextractNumberedModes()
{
    static const QSet<QString> modes{QStringLiteral("tracks"), QStringLiteral("attachments"),
                                     QStringLiteral("timestamps_v2"), QStringLiteral("timecodes_v2"),
                                     QStringLiteral("cues")};
    return modes;
}

const QSet<QString> &mkvextractFileModes()
{
    static const QSet<QString> modes{QStringLiteral("chapters"), QStringLiteral("tags"), QStringLiteral("cuesheet")};
    return modes;
}

const Options &mkvextractOptions()
{
    static const Options table = joined({
        options({"--fullraw", "--raw", "--simple", "-s", "--quiet", "-q", "--verbose", "-v", "--parse-fully", "-f",
                 "--version", "--help", "-h", "--cuesheet"},
                Kind::Flag),
        options({"--ui-language", "--command-line-charset", "--output-charset", "-c", "--blockadd",
                 "--simple-language"},
                Kind::Value),
        options({"--redirect-output", "-r"}, Kind::Output),
    });
    return table;
}

void readMkvextract(Reader &reader, const QStringList &arguments)
{
    if (refusedOptionFile(reader, QStringLiteral("mkvextract"), arguments))
        return;
    const QSet<QString> &numberedModes = mkvextractNumberedModes();
    const QSet<QString> &fileModes = mkvextractFileModes();
    const Options &table = mkvextractOptions();
    QString mode;
    bool sourceSeen = false;
    bool fileOfModeSeen = false;
    // "--cuesheet" before a track: a cue sheet beside its file.
    bool cueSheet = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (isOption(argument)) {
            cueSheet = cueSheet || argument == QLatin1String("--cuesheet");
            Kind kind;
            QString value;
            if (readOption(reader, QStringLiteral("mkvextract"), table, arguments, i, argument, &kind, &value))
                take(reader, kind, value);
            continue;
        }
        reader.plainAt(i);
        if (numberedModes.contains(argument) || fileModes.contains(argument)) {
            mode = argument;
            fileOfModeSeen = false;
            continue;
        }
        if (!sourceSeen) {
            // The Matroska file it takes its tracks, chapters or tags from.
            sourceSeen = true;
            reader.input(argument);
            continue;
        }
        if (numberedModes.contains(mode)) {
            const int colon = argument.indexOf(QLatin1Char(':'));
            bool number = false;
            if (colon > 0)
                argument.left(colon).toUInt(&number);
            // "<number>:" without a file names none to write.
            if (number && colon + 1 < argument.size()) {
                const QString file = argument.mid(colon + 1);
                reader.written(file);
                // A VobSub track goes into its ".idx" and the ".sub" beside it.
                const QFileInfo info(file);
                const QString suffix = info.suffix().toLower();
                if (mode == QLatin1String("tracks") && (suffix == QLatin1String("idx") || suffix == QLatin1String("sub")))
                    reader.companion(file.left(file.size() - 3) + (suffix == QLatin1String("idx") ? QStringLiteral("sub")
                                                                                                 : QStringLiteral("idx")));
                if (mode == QLatin1String("tracks") && cueSheet)
                    reader.companion(file.left(file.size() - (suffix.isEmpty() ? 0 : suffix.size() + 1)) + QStringLiteral(".cue"));
                cueSheet = false;
            }
            else
                reader.unknown(argument, tr("no \"<number>:<file>\" of mkvextract's %1").arg(mode));
        } else if (fileModes.contains(mode) && !fileOfModeSeen) {
            fileOfModeSeen = true;
            reader.written(argument);
        } else {
            reader.unknown(argument, tr("no argument Vidrax gives mkvextract"));
        }
    }
}

// --- ffmpeg ------------------------------------------------------------------

const QSet<QString> &ffmpegFilters()
{
    static const QSet<QString> names{
        QStringLiteral("adelay"), QStringLiteral("aevalsrc"), QStringLiteral("aformat"), QStringLiteral("amerge"),
        QStringLiteral("anull"), QStringLiteral("anullsrc"), QStringLiteral("apad"), QStringLiteral("aresample"),
        QStringLiteral("asetpts"), QStringLiteral("atrim"), QStringLiteral("atempo"), QStringLiteral("asplit"),
        QStringLiteral("concat"), QStringLiteral("crop"), QStringLiteral("format"), QStringLiteral("fps"),
        QStringLiteral("gradfun"), QStringLiteral("hflip"), QStringLiteral("hqdn3d"), QStringLiteral("null"),
        QStringLiteral("nullsrc"), QStringLiteral("pad"), QStringLiteral("pp"), QStringLiteral("scale"),
        QStringLiteral("select"), QStringLiteral("aselect"), QStringLiteral("setpts"), QStringLiteral("tonemap"),
        QStringLiteral("tpad"), QStringLiteral("transpose"), QStringLiteral("trim"), QStringLiteral("unsharp"),
        QStringLiteral("vflip"), QStringLiteral("yadif"), QStringLiteral("zscale"), QStringLiteral("setsar"),
        QStringLiteral("setdar"), QStringLiteral("split"), QStringLiteral("pan"), QStringLiteral("volume"),
        QStringLiteral("testsrc"), QStringLiteral("testsrc2"), QStringLiteral("sine"), QStringLiteral("color"),
        QStringLiteral("fieldorder"), QStringLiteral("setfield"), QStringLiteral("idet"), QStringLiteral("pullup"),
        QStringLiteral("fieldmatch"), QStringLiteral("decimate"), QStringLiteral("deband"), QStringLiteral("nlmeans"),
        QStringLiteral("removegrain"), QStringLiteral("colorspace"), QStringLiteral("loudnorm"),
        QStringLiteral("dynaudnorm"), QStringLiteral("channelmap"), QStringLiteral("asetnsamples"),
        QStringLiteral("aresample"), QStringLiteral("copy"), QStringLiteral("rotate"), QStringLiteral("fade"),
        QStringLiteral("afade"), QStringLiteral("overlay"), QStringLiteral("palettegen"), QStringLiteral("paletteuse"),
        QStringLiteral("thumbnail"), QStringLiteral("tile"), QStringLiteral("bwdif"), QStringLiteral("w3fdif"),
        QStringLiteral("kerndeint"), QStringLiteral("telecine"), QStringLiteral("detelecine"),
        QStringLiteral("interlace"), QStringLiteral("tinterlace"), QStringLiteral("separatefields"),
        QStringLiteral("weave"), QStringLiteral("dejudder"), QStringLiteral("framerate"), QStringLiteral("minterpolate"),
        QStringLiteral("hue"), QStringLiteral("eq"), QStringLiteral("showinfo")};
    return names;
}

// One token as ffmpeg's av_get_token takes it: leading blanks skipped, up to
// a character of terms; a backslash takes the next character as it is, a
// quote takes all up to the next quote as it is; trailing blanks dropped
// where neither escaped nor quoted.
QString ffmpegToken(const QString &text, int &i, const char *terms)
{
    const QString stops = QLatin1String(terms);
    QString token;
    int end = 0; // the length no trailing blank may be dropped from
    static const QString blanks = QStringLiteral(" \n\t\r");
    while (i < text.size() && blanks.contains(text.at(i)))
        ++i;
    while (i < text.size() && !stops.contains(text.at(i))) {
        const QChar c = text.at(i++);
        if (c == QLatin1Char('\\') && i < text.size()) {
            token += text.at(i++);
            end = token.size();
        } else if (c == QLatin1Char('\'')) {
            while (i < text.size() && text.at(i) != QLatin1Char('\''))
                token += text.at(i++);
            if (i < text.size()) {
                ++i;
                end = token.size();
            }
        } else {
            token += c;
        }
    }
    while (token.size() > end && blanks.contains(token.back()))
        token.chop(1);
    return token;
}

bool splitFfmpegDictionary(const QString &text, KeyValues *pairs)
{
    int i = 0;
    while (i < text.size()) {
        const QString key = ffmpegToken(text, i, "=");
        if (key.isEmpty() || i >= text.size())
            return false;
        ++i;
        const QString value = ffmpegToken(text, i, ":");
        if (value.isEmpty())
            return false;
        pairs->append({key, value});
        if (i < text.size())
            ++i;
    }
    return true;
}

void skipBlanks(const QString &text, int &i)
{
    while (i < text.size() && QStringLiteral(" \n\t\r").contains(text.at(i)))
        ++i;
}

// The link labels "[name]..." at i; false where ffmpeg would refuse one.
bool skipLinkLabels(const QString &graph, int &i)
{
    while (i < graph.size() && graph.at(i) == QLatin1Char('[')) {
        ++i;
        const QString name = ffmpegToken(graph, i, "]");
        if (name.isEmpty() || i >= graph.size() || graph.at(i) != QLatin1Char(']'))
            return false;
        ++i;
        skipBlanks(graph, i);
    }
    return true;
}

// A filter graph read as ffmpeg's graph parser reads it: labels, the
// filter's name up to "=,;[", its arguments up to "[],;" (each with
// av_get_token's escapes and quotes), labels, then "," or ";" to the next.
// Only the filters the program uses are known; quoting never hides one.
void checkFilterGraph(Reader &reader, const QString &option, const QString &graph)
{
    int i = 0;
    skipBlanks(graph, i);
    // Scaler flags before the graph: no call of the program's gives them.
    if (graph.midRef(i).startsWith(QLatin1String("sws_flags="))) {
        reader.unknown(option + QStringLiteral(" sws_flags"), tr("no filter Vidrax gives ffmpeg"));
        return;
    }
    QChar next;
    do {
        skipBlanks(graph, i);
        if (!skipLinkLabels(graph, i)) {
            reader.unknown(option + QLatin1Char(' ') + graph, tr("a link label ffmpeg would refuse"));
            return;
        }
        const QString filter = ffmpegToken(graph, i, "=,;[");
        QString arguments;
        if (i < graph.size() && graph.at(i) == QLatin1Char('=')) {
            ++i;
            arguments = ffmpegToken(graph, i, "[],;");
        }
        // "name@instance" names an instance of the filter.
        const QString name = filter.section(QLatin1Char('@'), 0, 0);
        if (name.isEmpty())
            reader.unknown(option + QLatin1Char(' ') + graph, tr("a filter without a name, which ffmpeg refuses"));
        else if (!ffmpegFilters().contains(name))
            reader.unknown(option + QLatin1Char(' ') + name, tr("no filter Vidrax gives ffmpeg"));
        // paletteuse's sixth option, by name or by place, is a file it
        // writes its colour tree into.
        else if (name == QLatin1String("paletteuse")
                 && (arguments.contains(QLatin1String("debug_kdtree")) || arguments.count(QLatin1Char(':')) >= 5))
            reader.unknown(option + QStringLiteral(" paletteuse debug_kdtree"),
                           tr("it writes the palette's colour tree into a file; no filter option Vidrax gives"));
        if (!skipLinkLabels(graph, i)) {
            reader.unknown(option + QLatin1Char(' ') + graph, tr("a link label ffmpeg would refuse"));
            return;
        }
        skipBlanks(graph, i);
        next = i < graph.size() ? graph.at(i++) : QChar();
    } while (next == QLatin1Char(',') || next == QLatin1Char(';'));
    if (!next.isNull())
        reader.unknown(option + QLatin1Char(' ') + graph, tr("a filter graph ffmpeg can't parse"));
}

const QSet<QString> &ffmpegFormats()
{
    static const QSet<QString> names{
        QStringLiteral("ac3"),       QStringLiteral("avi"),      QStringLiteral("ffmetadata"), QStringLiteral("framecrc"),
        QStringLiteral("h264"),      QStringLiteral("hevc"),     QStringLiteral("matroska"),
        QStringLiteral("mov"),       QStringLiteral("mp3"),      QStringLiteral("mpeg"),       QStringLiteral("mpeg2video"),
        QStringLiteral("null"),      QStringLiteral("rawvideo"), QStringLiteral("s16le"),      QStringLiteral("s24le"),
        QStringLiteral("s32le"),     QStringLiteral("f32le"),    QStringLiteral("sox"),        QStringLiteral("sup"),
        QStringLiteral("wav"),       QStringLiteral("yuv4mpegpipe"), QStringLiteral("mp4"),    QStringLiteral("ipod"),
        QStringLiteral("webm"),      QStringLiteral("ogg"),      QStringLiteral("opus"),       QStringLiteral("flac"),
        QStringLiteral("adts"),      QStringLiteral("eac3"),     QStringLiteral("dts"),        QStringLiteral("truehd"),
        QStringLiteral("m4v"),       QStringLiteral("mpegts"),   QStringLiteral("ivf"),        QStringLiteral("srt"),
        QStringLiteral("ass"),       QStringLiteral("webvtt"),   QStringLiteral("mjpeg"),      QStringLiteral("image2pipe"),
        QStringLiteral("dvd"),       QStringLiteral("vob"),      QStringLiteral("aiff"),       QStringLiteral("caf"),
        QStringLiteral("w64"),       QStringLiteral("u8"),       QStringLiteral("data"),       QStringLiteral("mkvtimestamp_v2"),
        QStringLiteral("framemd5"),  QStringLiteral("gif"),      QStringLiteral("apng")};
    return names;
}

const Options &ffmpegOptions()
{
    static const Options table = joined({
        options({"-an", "-vn", "-sn", "-dn", "-y", "-n", "-nostdin", "-stats", "-nostats", "-hide_banner", "-copyts",
                 "-re", "-noautorotate", "-buildconf", "-version", "-shortest", "-accurate_seek", "-noaccurate_seek",
                 "-start_at_zero", "-ignore_unknown", "-copy_unknown", "-formats", "-codecs",
                 "-encoders", "-decoders", "-filters", "-pix_fmts", "-sample_fmts", "-layouts", "-h", "-help",
                 "-benchmark", "-bitexact", "-xerror", "-fix_sub_duration"},
                Kind::Flag),
        options({"-ab", "-ac", "-acodec", "-analyzeduration", "-aq", "-ar", "-aspect", "-avoid_negative_ts", "-b",
                 "-bsf", "-bt", "-c", "-codec", "-compression_level", "-disposition", "-f", "-fflags", "-flags",
                 "-flags2", "-flush_packets", "-framerate", "-frames", "-itsoffset", "-loglevel", "-map",
                 "-map_chapters", "-map_metadata", "-maxrate", "-minrate", "-bufsize", "-metadata", "-pix_fmt",
                 "-playlist", "-preset", "-probesize", "-profile", "-r", "-s", "-sample_fmt", "-skip_loop_filter",
                 "-ss", "-sseof", "-stats_period", "-t", "-to", "-target", "-threads", "-update", "-v", "-vcodec", "-scodec",
                 "-vframes", "-aframes", "-video_size", "-vsync", "-fps_mode", "-vtag", "-atag", "-tag",
                 "-write_xing", "-strict", "-sws_flags", "-q", "-qscale", "-crf", "-g", "-bf", "-level", "-tune",
                 "-movflags", "-max_muxing_queue_size", "-max_interleave_delta", "-channel_layout", "-aspect",
                 "-color_primaries", "-color_trc", "-colorspace", "-color_range", "-field_order", "-top",
                 "-quality", "-speed", "-cpu-used", "-deadline", "-vendor",
                 "-bits_per_raw_sample", "-frame_size", "-async", "-timestamp", "-reset_timestamps",
                 "-canvas_size", "-sample_rate", "-channels", "-pixel_format", "-vbsf",
                 "-absf", "-frames:v", "-qmin", "-qmax", "-mbd", "-trellis", "-cmp", "-subcmp", "-refs",
                 "-filter_threads", "-filter_complex_threads", "-thread_queue_size", "-enc_time_base",
                 "-discard", "-skip_frame", "-pass", "-muxrate", "-apad", "-autorotate"},
                Kind::Value),
        options({"-i"}, Kind::Input),
        options({"-attach"}, Kind::Attachment),
        options({"-x264-params", "-x264opts", "-x265-params"}, Kind::OptionString),
        options({"-vf", "-af", "-filter", "-filter_complex", "-lavfi"}, Kind::Filters),
        options({"-vstats_file", "-progress", "-sdp_file"}, Kind::Output),
        options({"-passlogfile"}, Kind::PassLog),
        options({"-dump_attachment", "-report"}, Kind::Refused),
    });
    return table;
}

// The formats the program's calls force on an input: a chapters file, a
// filter graph as source, and the streams a chain feeds through standard
// input. A raw or headerless demuxer reads any file as media, so those are
// known only from standard input, as the builders give them.
const QSet<QString> &ffmpegInputFormats()
{
    static const QSet<QString> names{QStringLiteral("ffmetadata"), QStringLiteral("lavfi"), QStringLiteral("mpeg"),
                                     QStringLiteral("rawvideo"), QStringLiteral("sox")};
    return names;
}

bool ffmpegInputFormatFromStandardInputOnly(const QString &format)
{
    return format == QLatin1String("mpeg") || format == QLatin1String("rawvideo") || format == QLatin1String("sox");
}

// What a name ffmpeg opens through its protocols stands for (an input, an
// output, an attachment, -progress's and -sdp_file's files): standard input
// or output, a file ("file:" before its path), or another protocol, which
// reads or writes where its own syntax says. ffmpeg takes the letters,
// digits and "+-." before a ":" for a protocol's name.
enum class FfmpegUrl { StandardIo, File, Other };

FfmpegUrl ffmpegUrl(const QString &value, bool output, QString *path)
{
    if (value == QLatin1String("-") || value == QLatin1String("pipe:")
        || value == (output ? QLatin1String("pipe:1") : QLatin1String("pipe:0")))
        return FfmpegUrl::StandardIo;
    if (begins(value, QLatin1String("file:"))) {
        *path = value.mid(5);
        return FfmpegUrl::File;
    }
    if (beginsWithProtocol(value) || begins(value, QLatin1String("subfile,")))
        return FfmpegUrl::Other;
    *path = value;
    return FfmpegUrl::File;
}

// The files a protocol no call of the program's uses reads all the same:
// the parts of "concat:<a>|<b>", the file of "subfile,,...,:<file>". Read
// into the reading's files, so that a guard still sees each.
QStringList ffmpegProtocolFiles(const QString &value)
{
    QStringList files;
    if (begins(value, QLatin1String("concat:"))) {
        for (const QString &part : value.mid(7).split(QLatin1Char('|')))
            files << (begins(part, QLatin1String("file:")) ? part.mid(5) : part);
    } else if (begins(value, QLatin1String("subfile,"))) {
        const QString file = value.section(QLatin1Char(':'), 1);
        files << (begins(file, QLatin1String("file:")) ? file.mid(5) : file);
    }
    return files;
}

// The options whose file ffmpeg opens through its protocols; the others
// (-passlogfile, -vstats_file) it opens as a plain path, "file:" and all.
bool ffmpegOpensByProtocol(const QString &name)
{
    return name == QLatin1String("-attach") || name == QLatin1String("-progress") || name == QLatin1String("-sdp_file");
}

void readFfmpeg(Reader &reader, const QStringList &arguments)
{
    // The last -f, which forces the format of the next input or output.
    QString format;
    QString formatArgument;
    const auto outputFormat = [&reader, &format, &formatArgument]() {
        if (!format.isEmpty() && !ffmpegFormats().contains(format))
            reader.unknown(formatArgument + QLatin1Char(' ') + format, tr("no output format Vidrax gives ffmpeg"));
        format.clear();
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!isOption(argument)) {
            reader.plainAt(i);
            // Every plain argument is an output.
            outputFormat();
            QString path;
            const FfmpegUrl url = ffmpegUrl(argument, true, &path);
            if (url == FfmpegUrl::Other)
                reader.unknown(argument, tr("no output Vidrax gives ffmpeg"));
            else if (url == FfmpegUrl::File)
                reader.written(path);
            continue;
        }
        // "-c:v", "-metadata:s:a:0": the option with a stream specifier.
        const QString name = argument.left(argument.indexOf(QLatin1Char(':')));
        // Both write files under names ffmpeg makes: each attachment of the
        // input under its own name (the value, where not empty, names it),
        // and a log of the run.
        if (name == QLatin1String("-dump_attachment")) {
            reader.refused(argument, tr("it writes the input's attachments into files named by the input; Vidrax "
                                        "never lets a call use it"));
            ++i;
            continue;
        }
        if (name == QLatin1String("-report")) {
            reader.refused(argument, tr("it writes a log of the run into a file ffmpeg names "
                                        "(ffmpeg-<date>-<time>.log); Vidrax never lets a call use it"));
            continue;
        }
        // An option it is never given may take the argument after it (a
        // preset file for -fpre): that is no output either.
        if (!ffmpegOptions().contains(name)) {
            if (i + 1 < arguments.size() && !isOption(arguments.at(i + 1)))
                reader.unknown(argument + QLatin1Char(' ') + arguments.at(++i),
                               tr("no option Vidrax gives ffmpeg, and the argument after it may be its value"));
            else
                reader.notAnOption(argument, QStringLiteral("ffmpeg"));
            continue;
        }
        Kind kind;
        QString value;
        if (!readOption(reader, QStringLiteral("ffmpeg"), ffmpegOptions(), arguments, i, name, &kind, &value)
            || kind == Kind::Flag)
            continue;
        if (name == QLatin1String("-f")) {
            outputFormat();
            format = value;
            formatArgument = argument;
        } else if (kind == Kind::Filters) {
            checkFilterGraph(reader, argument, value);
        } else if (kind == Kind::OptionString) {
            KeyValues pairs;
            if (name == QLatin1String("-x265-params")) {
                const bool parsed = splitFfmpegDictionary(value, &pairs);
                readOptionString(reader, argument, value, parsed, pairs, ffmpegX265Keys(), QStringLiteral("x265"),
                                 QStringLiteral("x265_2pass.log"));
            } else {
                const bool parsed = name == QLatin1String("-x264opts") ? splitAtEveryColon(value, &pairs)
                                                                       : splitFfmpegDictionary(value, &pairs);
                readOptionString(reader, argument, value, parsed, pairs, ffmpegX264Keys(), QStringLiteral("x264"),
                                 QStringLiteral("x264_2pass.log"));
            }
        } else if (name == QLatin1String("-i")) {
            const QString given = format;
            format.clear();
            QString path;
            FfmpegUrl url = ffmpegUrl(value, false, &path);
            if (!given.isEmpty() && !ffmpegInputFormats().contains(given)) {
                reader.unknown(formatArgument + QLatin1Char(' ') + given, tr("no input format Vidrax gives ffmpeg"));
                // It reads the file all the same.
                if (url == FfmpegUrl::File)
                    reader.input(path);
                continue;
            }
            // A lavfi input is a filter graph.
            if (given == QLatin1String("lavfi")) {
                checkFilterGraph(reader, argument, value);
                continue;
            }
            // A Blu-ray disc's folder.
            if (url == FfmpegUrl::Other && begins(value, QLatin1String("bluray:")) && given.isEmpty()) {
                url = FfmpegUrl::File;
                path = value.mid(7);
            }
            if (url == FfmpegUrl::Other) {
                reader.unknown(argument + QLatin1Char(' ') + value, tr("no input Vidrax gives ffmpeg"));
                for (const QString &file : ffmpegProtocolFiles(value))
                    reader.input(file);
            } else if (url == FfmpegUrl::File) {
                if (ffmpegInputFormatFromStandardInputOnly(given))
                    reader.unknown(formatArgument + QLatin1Char(' ') + given + QLatin1Char(' ') + argument + QLatin1Char(' ')
                                       + value,
                                   tr("it reads any file as %1; Vidrax gives it only standard input").arg(given));
                reader.input(path);
            }
        } else if (ffmpegOpensByProtocol(name)) {
            QString path;
            const FfmpegUrl url = ffmpegUrl(value, kind != Kind::Attachment, &path);
            if (url != FfmpegUrl::File)
                reader.unknown(argument + QLatin1Char(' ') + value, tr("no file Vidrax gives %1").arg(name));
            if (url == FfmpegUrl::File)
                take(reader, kind, path);
            else if (kind == Kind::Attachment)
                for (const QString &file : ffmpegProtocolFiles(value))
                    take(reader, kind, file);
        } else {
            take(reader, kind, value);
        }
    }
    outputFormat();
}

// --- mplayer, mencoder -----------------------------------------------------------

// A file given as a sub-option value, plain or as mplayer's "%<bytes>%<text>".
QString subOptionFile(const QString &value)
{
    static const QRegularExpression counted(QStringLiteral("^%(\\d+)%"));
    const QRegularExpressionMatch match = counted.match(value);
    if (!match.hasMatch())
        return value;
    const QByteArray rest = value.mid(match.capturedLength()).toUtf8();
    return QString::fromUtf8(rest.left(match.captured(1).toInt()));
}

const QStringList &playerDrivers(bool audio)
{
    static const QStringList sound{QStringLiteral("null"), QStringLiteral("pcm")};
    static const QStringList pictures{QStringLiteral("null"), QStringLiteral("xv"),  QStringLiteral("x11"),
                                      QStringLiteral("gl"),   QStringLiteral("sdl"), QStringLiteral("yuv4mpeg")};
    return audio ? sound : pictures;
}

// "-ao pcm:fast:waveheader:file=<file>", "-vo null": the drivers the program
// uses, and the files they write.
void readDriver(Reader &reader, const QString &option, const QString &value)
{
    const QString driver = value.section(QLatin1Char(':'), 0, 0);
    if (!playerDrivers(option == QLatin1String("-ao")).contains(driver)) {
        reader.unknown(option + QLatin1Char(' ') + value, tr("no output driver Vidrax gives the player"));
        return;
    }
    const int file = value.indexOf(QLatin1String("file="));
    if (file >= 0)
        reader.written(subOptionFile(value.mid(file + 5)));
    else if (driver == QLatin1String("pcm"))
        reader.written(QStringLiteral("audiodump.wav"));
    else if (driver == QLatin1String("yuv4mpeg"))
        reader.written(QStringLiteral("stream.yuv"));
}

const QSet<QString> &playerFilters()
{
    static const QSet<QString> names{
        QStringLiteral("framestep"), QStringLiteral("pp"),       QStringLiteral("pullup"),   QStringLiteral("scale"),
        QStringLiteral("format"),    QStringLiteral("rotate"),   QStringLiteral("yadif"),    QStringLiteral("crop"),
        QStringLiteral("expand"),    QStringLiteral("dsize"),    QStringLiteral("harddup"),  QStringLiteral("softskip"),
        QStringLiteral("filmdint"),  QStringLiteral("ivtc"),     QStringLiteral("kerndeint"), QStringLiteral("lavcdeint"),
        QStringLiteral("hqdn3d"),    QStringLiteral("denoise3d"), QStringLiteral("unsharp"), QStringLiteral("mirror"),
        QStringLiteral("flip"),      QStringLiteral("ass"),      QStringLiteral("eq2"),      QStringLiteral("cropdetect"),
        QStringLiteral("field"),     QStringLiteral("tfields"),  QStringLiteral("phase"),    QStringLiteral("detc"),
        QStringLiteral("decimate"),  QStringLiteral("volume"),   QStringLiteral("channels"), QStringLiteral("resample"),
        QStringLiteral("lavcresample"), QStringLiteral("pan"),   QStringLiteral("delay"),    QStringLiteral("scaletempo"),
        QStringLiteral("volnorm"),   QStringLiteral("noformat"), QStringLiteral("fixpts"),
        QStringLiteral("tinterlace"), QStringLiteral("il"),
        QStringLiteral("smartblur"), QStringLiteral("gradfun"),  QStringLiteral("delogo"),   QStringLiteral("screenshot"),
        QStringLiteral("telecine"),  QStringLiteral("pullup"),   QStringLiteral("softpulldown")};
    return names;
}

// The keys of the player's sub-options. Those of -lavcopts, -lavdopts,
// -lavfdopts, -lavfopts, -lameopts and -mpegopts are read whole: a key
// outside them is unknown. -xvidencopts carries many keys that name nothing; of
// its only those that name a file or write one are listed.
const QHash<QString, Options> &playerSubOptionKeys()
{
    static const QHash<QString, Options> keys{
        {QStringLiteral("-xvidencopts"),
         joined({options({"quant_intra_matrix", "quant_inter_matrix"}, Kind::Input),
                 // Its per-frame figures go into "psnr_<time>.log".
                 options({"psnr"}, Kind::Refused)})},
        // Key bindings may run commands, and a command file or FIFO gives
        // the player commands, shell commands among them ("run").
        {QStringLiteral("-input"),
         joined({options({"nodefault-bindings"}, Kind::Flag), options({"conf", "file"}, Kind::Refused)})},
        {QStringLiteral("-lavcopts"),
         joined({options({"trell", "v4mv", "autoaspect"}, Kind::Flag),
                 options({"vcodec", "vbitrate", "vqscale", "mbd", "keyint", "vmax_b_frames", "aspect", "threads",
                          "vpass", "acodec", "abitrate", "o"},
                         Kind::Value),
                 options({"psnr"}, Kind::Refused)})},
        {QStringLiteral("-lavdopts"),
         joined({options({"fast", "gray", "bitexact"}, Kind::Flag),
                 options({"threads", "skipframe", "skiploopfilter", "skipidct", "lowres", "er", "ec", "bug", "idct"},
                         Kind::Value),
                 // Its figures go into "vstats_<time>.log".
                 options({"vstats"}, Kind::Refused)})},
        {QStringLiteral("-lavfdopts"), options({"probesize", "analyzeduration", "format"}, Kind::Value)},
        {QStringLiteral("-lavfopts"), options({"format", "muxrate", "delay", "packetsize", "preload"}, Kind::Value)},
        {QStringLiteral("-lameopts"),
         joined({options({"cbr", "abr", "fast"}, Kind::Flag),
                 options({"vbr", "br", "q", "aq", "mode", "vol", "preset", "highpassfreq", "lowpassfreq", "padding"},
                         Kind::Value)})},
        {QStringLiteral("-mpegopts"),
         joined({options({"tsaf", "interleaving2", "drop"}, Kind::Flag),
                 options({"format", "size", "muxrate", "vdelay", "adelay", "vaspect", "vbuf_size", "abuf_size"},
                         Kind::Value)})}};
    return keys;
}

bool playerKeysWhole(const QString &option)
{
    return option != QLatin1String("-xvidencopts");
}

// Keys whose value is held to a list: a container that writes one file and
// a demuxer that reads the one it is given (segmenting muxers and playlist
// demuxers name files of their own), and the encoder's generic options.
const QHash<QString, QStringList> &playerKeyValues()
{
    static const QHash<QString, QStringList> values{
        {QStringLiteral("-lavfopts format"),
         {QStringLiteral("mkv"), QStringLiteral("matroska"), QStringLiteral("webm"), QStringLiteral("mp4"),
          QStringLiteral("mov"), QStringLiteral("ipod"), QStringLiteral("avi"), QStringLiteral("mpeg"),
          QStringLiteral("mpegts"), QStringLiteral("nut"), QStringLiteral("flv"), QStringLiteral("asf"),
          QStringLiteral("wav")}},
        {QStringLiteral("-lavfdopts format"),
         {QStringLiteral("matroska"), QStringLiteral("webm"), QStringLiteral("mov"), QStringLiteral("mp4"),
          QStringLiteral("avi"), QStringLiteral("mpeg"), QStringLiteral("mpegts"), QStringLiteral("flv"),
          QStringLiteral("asf"), QStringLiteral("wav"), QStringLiteral("ogg")}},
        // "o=<key>=<value>,...": the keys, each of these.
        {QStringLiteral("-lavcopts o"), {QStringLiteral("compression_level")}}};
    return values;
}

// A key that runs a pass: its statistics go into -passlogfile's file, or
// else into mencoder's own name for them in the working folder.
bool isPlayerPassKey(const QString &option, const QString &key)
{
    return (option == QLatin1String("-lavcopts") && key == QLatin1String("vpass"))
           || (option == QLatin1String("-xvidencopts") && key == QLatin1String("pass"));
}

// "key=value:key:..." split as the player splits its sub-options: a value
// in quotes or counted ("%<bytes>%<text>") is taken whole, colons and all.
// False where the player would refuse the text.
bool splitSubOptions(const QString &text, QVector<QPair<QString, QString>> *pairs)
{
    const QByteArray bytes = text.toUtf8();
    int i = 0;
    while (i < bytes.size()) {
        int end = i;
        while (end < bytes.size() && bytes.at(end) != ':' && bytes.at(end) != '=')
            ++end;
        const QString key = QString::fromUtf8(bytes.mid(i, end - i)).toLower();
        i = end;
        QByteArray value;
        if (i < bytes.size() && bytes.at(i) == '=') {
            ++i;
            if (i < bytes.size() && bytes.at(i) == '"') {
                const int close = bytes.indexOf('"', i + 1);
                if (close < 0)
                    return false;
                value = bytes.mid(i + 1, close - i - 1);
                i = close + 1;
            } else if (i < bytes.size() && bytes.at(i) == '%') {
                const int mark = bytes.indexOf('%', i + 1);
                bool number = false;
                const int length = mark < 0 ? -1 : bytes.mid(i + 1, mark - i - 1).toInt(&number);
                if (!number || length < 0 || mark + 1 + length > bytes.size())
                    return false;
                value = bytes.mid(mark + 1, length);
                i = mark + 1 + length;
            } else {
                end = bytes.indexOf(':', i);
                if (end < 0)
                    end = bytes.size();
                value = bytes.mid(i, end - i);
                i = end;
            }
        }
        if (i < bytes.size() && bytes.at(i) != ':')
            return false;
        ++i;
        pairs->append({key, QString::fromUtf8(value)});
    }
    return true;
}

bool playerKeyValueAllowed(const QString &option, const QString &key, const QString &value)
{
    // The keys held to a list, whatever their option: a key none holds is
    // passed without a text made to look it up.
    static const QSet<QString> held = [] {
        QSet<QString> keys;
        for (auto it = playerKeyValues().cbegin(); it != playerKeyValues().cend(); ++it)
            keys.insert(it.key().section(QLatin1Char(' '), 1));
        return keys;
    }();
    if (!held.contains(key))
        return true;
    const auto allowed = playerKeyValues().constFind(option + QLatin1Char(' ') + key);
    if (allowed == playerKeyValues().cend())
        return true;
    if (key != QLatin1String("o"))
        return allowed->contains(value);
    for (const QString &pair : value.split(QLatin1Char(','))) {
        if (!allowed->contains(pair.section(QLatin1Char('='), 0, 0)))
            return false;
    }
    return true;
}

void readSubOptions(Reader &reader, const QString &option, const QString &value, bool passLogNamed)
{
    QVector<QPair<QString, QString>> pairs;
    if (!splitSubOptions(value, &pairs)) {
        reader.unknown(option + QLatin1Char(' ') + value, tr("sub-options the player would refuse"));
        return;
    }
    static const Options none;
    const auto table = playerSubOptionKeys().constFind(option);
    const Options &keys = table == playerSubOptionKeys().cend() ? none : *table;
    bool pass = false;
    for (const auto &pair : qAsConst(pairs)) {
        if (pair.first.isEmpty())
            continue;
        pass = pass || (isPlayerPassKey(option, pair.first) && pair.second != QLatin1String("0"));
        const auto found = keys.constFind(pair.first);
        if (found == keys.cend()) {
            if (playerKeysWhole(option))
                reader.unknown(option + QLatin1Char(' ') + pair.first, tr("no key of %1 Vidrax knows").arg(option));
            continue;
        }
        if (*found == Kind::Refused) {
            reader.refused(option + QLatin1Char(' ') + pair.first, refusal(option + QLatin1Char(' ') + pair.first));
            continue;
        }
        if (!playerKeyValueAllowed(option, pair.first, pair.second)) {
            reader.unknown(option + QLatin1Char(' ') + pair.first + QLatin1Char('=') + pair.second,
                           tr("no value of %1 Vidrax gives").arg(pair.first));
            continue;
        }
        if (*found == Kind::Input)
            reader.input(pair.second);
    }
    if (pass && !passLogNamed)
        reader.statistics(QStringLiteral("divx2pass.log"));
}

void checkPlayerFilters(Reader &reader, const QString &option, const QString &value)
{
    for (const QString &filter : value.split(QLatin1Char(','))) {
        const QString name = filter.section(QLatin1Char('='), 0, 0).trimmed();
        if (!name.isEmpty() && !playerFilters().contains(name))
            reader.unknown(option + QLatin1Char(' ') + name, tr("no filter Vidrax gives the player"));
    }
}

const Options &playerOptions()
{
    static const Options table = joined({
        options({"-dumpaudio", "-dumpstream", "-dumpvideo", "-forcedsubsonly", "-hardframedrop", "-identify",
                 "-noautosub", "-nocache", "-noconsolecontrols", "-nocorrect-pts", "-noframedrop", "-nomouseinput",
                 "-nosound", "-nosub", "-really-quiet", "-quiet", "-noskip", "-ass", "-nolirc", "-nojoystick", "-idx",
                 "-fixed-vo", "-noborder", "-ontop", "-fs", "-idle", "-slave", "-noquiet", "-benchmark", "-novideo",
                 "-nocolorkey", "-framedrop", "-nofontconfig", "-nokeepaspect",
                 "-keepaspect", "-correct-pts", "-v", "-hr-mp3-seek", "-noextbased",
                 "-double", "-nodouble", "-stop-xscreensaver", "-zoom", "-edl-start-pts", "-embeddedfonts",
                 "-noass"},
                Kind::Flag),
        options({"-aid", "-channels", "-demuxer", "-dvdangle", "-endpos", "-frames", "-mc", "-msglevel", "-autosync",
                 "-speed", "-ss", "-tsprobe", "-vc", "-ac", "-afm", "-vfm", "-audio-delay", "-cache", "-chapter",
                 "-field-dominance", "-ffourcc", "-force-avi-aspect", "-info", "-oac",
                 "-of", "-ofps", "-ovc", "-rawvideo", "-rawaudio", "-sid", "-srate", "-subcp", "-sws", "-vid",
                 "-vobsuboutindex", "-ass-force-style", "-wid", "-geometry",
                 "-osdlevel", "-volume", "-aspect", "-monitoraspect", "-fps", "-delay", "-subpos", "-subfont-text-scale",
                 "-vobsubid", "-slang", "-alang", "-subdelay", "-sub-bg-alpha", "-dvd-speed",
                 "-cache-min", "-contrast", "-brightness", "-hue", "-saturation",
                 "-x", "-y", "-xy", "-sub-fuzziness", "-autoq", "-sstep",
                 "-subcc", "-skiplimit", "-loop", "-osd-fractions"},
                Kind::Value),
        // A font file is read where the player renders its text itself.
        options({"-dvd-device", "-bluray-device", "-audiofile", "-sub", "-edl", "-vobsub", "-ifo", "-font", "-subfont"},
                Kind::Input),
        options({"-xvidencopts", "-input", "-lavcopts", "-lavdopts", "-lavfdopts", "-lavfopts", "-lameopts", "-mpegopts"},
                Kind::SubOptions),
        options({"-dumpfile", "-o", "-edlout"}, Kind::Output),
        options({"-passlogfile"}, Kind::Statistics),
        options({"-vf", "-af", "-vf-add", "-af-add", "-vf-pre", "-af-pre"}, Kind::Filters),
        options({"-x264encopts"}, Kind::OptionString),
    });
    return table;
}

// mencoder's x264 keys: x264's own, and the few mencoder adds or names
// otherwise.
const Options &mencoderX264Options()
{
    static const Options table = joined({x264LibraryOptions(),
                                         options({"--turbo", "--frameref", "--keyint-min", "--level-idc", "--b-pyramid",
                                                  "--weight-b", "--nr", "--global-header", "--log", "--qp-min",
                                                  "--qp-max", "--qp-step", "--ratetol", "--subq", "--me-range",
                                                  "--psy-rd", "--b-adapt", "--8x8dct", "--threads",
                                                  // mencoder puts its own name for the statistics in its place.
                                                  "--stats"},
                                                 Kind::Value)});
    return table;
}

void readPlayer(Reader &reader, const QString &tool, const QStringList &arguments)
{
    // The options that decide where others write, in one pass.
    bool dumpNamed = false;
    bool dumped = false;
    bool passLogNamed = false;
    for (const QString &argument : arguments) {
        dumpNamed = dumpNamed || argument == QLatin1String("-dumpfile");
        dumped = dumped || argument == QLatin1String("-dumpaudio") || argument == QLatin1String("-dumpvideo")
                 || argument == QLatin1String("-dumpstream");
        passLogNamed = passLogNamed || argument == QLatin1String("-passlogfile");
    }
    // A stream dumped without a name for it goes into "stream.dump" in the
    // working folder.
    if (!dumpNamed && dumped)
        reader.written(QStringLiteral("stream.dump"));
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!isOption(argument)) {
            reader.plainAt(i);
            // A file, a disc or a stream it plays.
            if (!beginsWithUrl(argument))
                reader.input(argument);
            continue;
        }
        if (argument == QLatin1String("-vobsubout")) {
            // mencoder adds ".idx" and ".sub" to the base it is given.
            if (i + 1 < arguments.size()) {
                const QString base = arguments.at(++i);
                reader.took(argument, i - 1, i, base, Kind::Output);
                reader.written(base + QStringLiteral(".idx"));
                reader.written(base + QStringLiteral(".sub"));
            } else {
                reader.unknown(argument, tr("its value is missing"));
            }
            continue;
        }
        if (argument == QLatin1String("-ao") || argument == QLatin1String("-vo")) {
            if (i + 1 < arguments.size()) {
                reader.took(argument, i, i + 1, arguments.at(i + 1), Kind::Output);
                readDriver(reader, argument, arguments.at(++i));
            } else {
                reader.unknown(argument, tr("its value is missing"));
            }
            continue;
        }
        Kind kind;
        QString value;
        if (!readOption(reader, tool, playerOptions(), arguments, i, argument, &kind, &value))
            continue;
        if (kind == Kind::Filters)
            checkPlayerFilters(reader, argument, value);
        else if (kind == Kind::SubOptions)
            readSubOptions(reader, argument, value, passLogNamed);
        else if (kind == Kind::OptionString)
            // Without -passlogfile a pass's statistics go into mencoder's
            // own name for them.
        {
            KeyValues pairs;
            const bool parsed = splitAtEveryColon(value, &pairs);
            readOptionString(reader, argument, value, parsed, pairs, mencoderX264Options(), QStringLiteral("x264"),
                             passLogNamed ? QString()
                                                                                : QStringLiteral("divx2pass.log"));
        }
        else if (value != QLatin1String("/dev/stdout"))
            take(reader, kind, value);
    }
}

// --- sox -------------------------------------------------------------------------

const Options &soxOptions()
{
    static const Options table = joined({
        options({"--ignore-length", "-S", "--show-progress", "-q", "--no-show-progress", "--multi-threaded",
                 "--single-threaded", "-V", "-R", "-L", "-B", "-x", "-N", "-X", "--no-glob", "--version", "-h",
                 "--help", "-D", "--no-dither", "--clobber", "--no-clobber", "--norm",
                 "-G", "--guard"},
                Kind::Flag),
        options({"--buffer", "--endian", "-t", "--type", "-b", "--bits", "-c", "--channels", "-r", "--rate", "-e",
                 "--encoding", "-C", "--compression", "-v", "--volume", "--input-buffer", "--replay-gain", "--plot"},
                Kind::Value),
        options({"--temp"}, Kind::TempFolder),
        // They combine several inputs, where the program gives sox one.
        options({"-m", "-M", "-T", "--combine"}, Kind::Refused),
    });
    return table;
}

const QSet<QString> &soxEffects()
{
    static const QSet<QString> effects{
        QStringLiteral("compand"), QStringLiteral("gain"),   QStringLiteral("pitch"),  QStringLiteral("rate"),
        QStringLiteral("remix"),   QStringLiteral("speed"),  QStringLiteral("tempo"),  QStringLiteral("stat"),
        QStringLiteral("stats"),   QStringLiteral("vol"),    QStringLiteral("norm"),   QStringLiteral("channels"),
        QStringLiteral("dither"),  QStringLiteral("trim"),   QStringLiteral("pad"),    QStringLiteral("delay"),
        QStringLiteral("fade"),    QStringLiteral("silence"), QStringLiteral("highpass"),
        QStringLiteral("lowpass"), QStringLiteral("bass"),   QStringLiteral("treble"), QStringLiteral("reverse"),
        QStringLiteral("loudness"), QStringLiteral("equalizer"), QStringLiteral("contrast"), QStringLiteral("riaa"),
        QStringLiteral("swap"),    QStringLiteral("upsample"), QStringLiteral("downsample")};
    return effects;
}

// sox [options] <input> [options] <output> [effect [its values]]...: the
// program gives it one input and one output ("-n" for none); what follows
// them are effects, whose values are numbers, lists of them, switches and
// remix's "-" (all channels into one), never files.
void readSox(Reader &reader, const QStringList &arguments)
{
    static const QRegularExpression effectValue(QStringLiteral("^(-|-[A-Za-z]+|[-+]?[0-9.][-+0-9.,:v%kpq]*)$"));
    static const QRegularExpression playlist(QStringLiteral("\\.(m3u|pls)$"), QRegularExpression::CaseInsensitiveOption);
    int files = 0;
    // The type given to the next file.
    QString type;
    int i = 0;
    for (; i < arguments.size() && files < 2; ++i) {
        const QString &argument = arguments.at(i);
        if (!isOption(argument)) {
            reader.plainAt(i);
            if (argument.startsWith(QLatin1Char('|')))
                reader.refused(argument, tr("sox runs the command after the \"|\" and reads its output; Vidrax never "
                                            "lets a call use it"));
            else if (beginsWithUrl(argument))
                reader.refused(argument, tr("sox fetches it by a command it starts; Vidrax never lets a call use it"));
            else if (files == 0
                     && (playlist.match(argument).hasMatch() || type == QLatin1String("m3u") || type == QLatin1String("pls")))
                reader.refused(argument, tr("a playlist: sox reads the files it lists; Vidrax never lets a call use it"));
            else if (files == 1)
                reader.written(argument);
            else
                reader.input(argument);
            type.clear();
            ++files;
            continue;
        }
        if (argument == QLatin1String("-n") || argument == QLatin1String("--null")) {
            type.clear();
            ++files;
            continue;
        }
        // "--norm=-3", "--temp=<folder>": a long option with its value joined.
        const int equals = begins(argument, QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) : -1;
        const QString name = equals > 0 ? argument.left(equals) : argument;
        const auto found = soxOptions().constFind(name);
        if (found == soxOptions().cend()) {
            const QString meant = refusedByAbbreviation(soxOptions(), name);
            if (meant.isEmpty())
                reader.notAnOption(argument, QStringLiteral("sox"));
            else
                reader.refused(argument, tr("sox takes it for %1: %2").arg(meant, refusal(meant)));
            continue;
        }
        if (*found == Kind::Refused) {
            reader.refused(argument, tr("it combines several inputs, where Vidrax gives sox one; Vidrax never lets a "
                                        "call use it"));
            continue;
        }
        if (equals > 0) {
            if (*found == Kind::Flag && name != QLatin1String("--norm")) {
                reader.notAnOption(argument, QStringLiteral("sox"));
            } else {
                reader.took(name, i, i, argument.mid(equals + 1), *found);
                take(reader, *found, argument.mid(equals + 1));
                if (name == QLatin1String("--type"))
                    type = argument.mid(equals + 1).toLower();
            }
            continue;
        }
        Kind kind;
        QString value;
        if (readOption(reader, QStringLiteral("sox"), soxOptions(), arguments, i, argument, &kind, &value)) {
            take(reader, kind, value);
            if (name == QLatin1String("-t") || name == QLatin1String("--type"))
                type = value.toLower();
        }
    }
    if (files < 2)
        reader.unknown(QStringLiteral("sox"), tr("sox takes one input and one output"));
    for (bool first = true; i < arguments.size(); ++i, first = false) {
        const QString &argument = arguments.at(i);
        if (soxEffects().contains(argument))
            continue;
        if (first)
            reader.unknown(argument, tr("sox takes one input and one output"));
        else if (!effectValue.match(argument).hasMatch())
            reader.unknown(argument, tr("no effect or value of one Vidrax gives sox"));
    }
}

// The arguments with sox's temporary folder set; other tools keep theirs.
QStringList soxWithTemporaryFolder(const QStringList &arguments, const QString &folder)
{
    QStringList kept;
    int files = 0;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (files < 2 && argument == QLatin1String("--temp") && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        if (files < 2 && begins(argument, QLatin1String("--temp=")))
            continue;
        if (!isOption(argument) || argument == QLatin1String("-n") || argument == QLatin1String("--null"))
            ++files;
        else if (soxOptions().value(argument, Kind::Flag) != Kind::Flag && i + 1 < arguments.size())
            kept << arguments.at(i++);
        kept << arguments.at(i);
    }
    return QStringList{QStringLiteral("--temp"), folder} + kept;
}

// --- encoders of sound -----------------------------------------------------------

const Options &lameOptions()
{
    static const Options table = joined({
        options({"--nohist", "--silent", "--quiet", "-S", "-t", "--nores", "--strictly-enforce-ISO", "--noreplaygain",
                 "--replaygain-fast", "--replaygain-accurate", "--clipdetect", "-h", "-f", "--preset", "-m",
                 "--cbr", "--abr", "--vbr-new", "--vbr-old", "-r", "--signed", "--unsigned", "--little-endian",
                 "--big-endian", "-x", "--id3v2-only", "--id3v1-only", "--add-id3v2", "--ignore-tag-errors",
                 "--decode", "--mp3input", "--version", "--help"},
                Kind::Flag),
        // It writes each of several inputs beside itself.
        options({"--nogap"}, Kind::Refused),
        options({"--disptime", "-b", "-B", "-s", "-V", "-q", "--resample", "--bitwidth", "-m", "--lowpass",
                 "--highpass", "--tt", "--ta", "--tl", "--ty", "--tc", "--tn", "--tg", "--preset", "--abr",
                 "--scale", "--comp"},
                Kind::Value),
    });
    return table;
}

void readLame(Reader &reader, const QStringList &arguments)
{
    const Positional files = inputThenOutput(QStringLiteral("lame"));
    int plain = 0;
    QString input;
    readOptions(reader, QStringLiteral("lame"), arguments, lameOptions(),
                [&](Reader &reader, int n, const QString &argument) {
                    files(reader, n, argument);
                    input = n == 0 ? argument : input;
                    ++plain;
                },
                LongValues::NextOnly);
    // Without a name for its output lame writes beside its input, under
    // its name with the extension changed where lame knows the extension
    // (standard input goes to standard output).
    if (plain == 1 && input != QLatin1String("-"))
        reader.unknown(QStringLiteral("lame"), tr("without an output it writes beside its input"));
}

const Options &opusencOptions()
{
    static const Options table = joined({
        options({"--ignorelength", "--version", "--quiet", "--vbr", "--cvbr", "--hard-cbr", "--raw",
                 "--downmix-mono", "--downmix-stereo", "--no-phase-inv", "--help", "--speech", "--music"},
                Kind::Flag),
        options({"--bitrate", "--comp", "--expect-loss", "--framesize", "--max-delay", "--title", "--artist",
                 "--album", "--genre", "--date", "--comment", "--raw-bits", "--raw-rate", "--raw-chan",
                 "--raw-endianness", "--padding", "--serial"},
                Kind::Value),
        options({"--picture"}, Kind::Input),
    });
    return table;
}

const Options &oggencOptions()
{
    static const Options table = joined({
        options({"--ignorelength", "--quiet", "-Q", "--utf8", "-h", "--help", "--version", "-V", "--raw", "-r",
                 "--managed", "--discard-comments", "--downmix", "-k", "--skeleton"},
                Kind::Flag),
        options({"-b", "--bitrate", "-q", "--quality", "-m", "--min-bitrate", "-M", "--max-bitrate", "--resample",
                 "-t", "--title", "-a", "--artist", "-l", "--album", "-G", "--genre", "-d", "--date",
                 "-c", "--comment", "-N", "--tracknum", "-s", "--serial", "-C", "--raw-chan", "-R", "--raw-rate",
                 "-B", "--raw-bits", "--raw-endianness", "--advanced-encode-option"},
                Kind::Value),
        options({"-o", "--output"}, Kind::Output),
    });
    return table;
}

const Options &flacOptions()
{
    static const Options table = joined({
        options({"--silent", "-s", "-f", "--force", "--totally-silent", "-V", "--verify", "--ignore-chunk-sizes",
                 "--force-raw-format", "--no-padding", "--no-seektable", "--keep-foreign-metadata", "-c", "--stdout",
                 "-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "--compression-level-0", "--best", "--fast", "-e", "-p", "-h", "--help",
                 "--version", "--sign", "--endian"},
                Kind::Flag),
        options({"-T", "--tag", "--channels", "--bps", "--sample-rate", "-b", "--blocksize",
                 "--padding", "--sign", "--endian", "--sample-rate", "-l", "-q", "-r", "-A", "--apodization"},
                Kind::Value),
        options({"-o", "--output-name"}, Kind::Output),
    });
    return table;
}

void readOggenc(Reader &reader, const QStringList &arguments)
{
    QStringList inputs;
    readOptions(reader, QStringLiteral("oggenc"), arguments, oggencOptions(),
                [&inputs](Reader &, int, const QString &argument) { inputs << argument; });
    // Without a name for its output oggenc writes each file it is given
    // beside it (standard input goes to standard output).
    if (reader.reading.written.isEmpty() && !(inputs.size() == 1 && inputs.first() == QLatin1String("-")))
        reader.unknown(QStringLiteral("oggenc"), tr("without -o it writes beside its input"));
}

void readFlac(Reader &reader, const QStringList &arguments)
{
    readOptions(reader, QStringLiteral("flac"), arguments, flacOptions(), inputsOnly());
    bool named = arguments.contains(QStringLiteral("-o")) || arguments.contains(QStringLiteral("-c"))
                 || arguments.contains(QStringLiteral("--stdout"));
    for (const QString &argument : arguments)
        named = named || begins(argument, QLatin1String("--output-name="));
    // Without a name for its output flac writes beside its input.
    if (!named)
        reader.unknown(QStringLiteral("flac"), tr("without -o it writes beside its input"));
}

const Options &ffmsindexOptions()
{
    // -c writes the time codes of each video track beside the index, under
    // names of its own.
    static const Options table = joined({options({"-f", "-p"}, Kind::Flag), options({"-t", "-s", "-u"}, Kind::Value),
                                         options({"-c"}, Kind::Refused)});
    return table;
}

// ffmsindex [options] <input> [<index>]: without an index named it writes
// "<input>.ffindex".
void readFfmsindex(Reader &reader, const QStringList &arguments)
{
    QStringList plain;
    readOptions(reader, QStringLiteral("ffmsindex"), arguments, ffmsindexOptions(),
                [&plain](Reader &reader, int n, const QString &argument) {
                    plain << argument;
                    if (n == 0)
                        reader.input(argument);
                    else if (n == 1)
                        reader.written(argument);
                });
    if (plain.size() == 1)
        reader.written(plain.at(0) + QStringLiteral(".ffindex"));
    else if (plain.size() != 2)
        reader.unknown(QStringLiteral("ffmsindex"), tr("it takes one input and at most one index"));
}

// --- encoders Debian does not ship ----------------------------------------------

// Each as the program calls it: its options, and its output named by an
// option or as the second plain argument ("-" its input).
const Options &aftenOptions()
{
    static const Options table =
        options({"-v", "-pad", "-dynrng", "-dnorm", "-readtoeof", "-b", "-q"}, Kind::Value);
    return table;
}

void readAften(Reader &reader, const QStringList &arguments)
{
    readOptions(reader, QStringLiteral("aften"), arguments, aftenOptions(), inputThenOutput(QStringLiteral("aften")),
                LongValues::NextOnly);
}

const Options &dcaencOptions()
{
    static const Options table = joined({options({"-l", "-e", "-f"}, Kind::Flag), options({"-b", "-c"}, Kind::Value),
                                         options({"-i"}, Kind::Input), options({"-o"}, Kind::Output)});
    return table;
}

void readDcaenc(Reader &reader, const QStringList &arguments)
{
    readOptions(reader, QStringLiteral("dcaenc"), arguments, dcaencOptions(),
                [](Reader &reader, int, const QString &argument) {
                    reader.unknown(argument, tr("dcaenc takes its files by -i and -o"));
                },
                LongValues::NextOnly);
}

const Options &flacclOptions()
{
    static const Options table = joined({options({"--slow-gpu"}, Kind::Flag),
                                         options({"--cpu-threads", "--opencl-type", "--opencl-platform"}, Kind::Value),
                                         options({"-o"}, Kind::Output)});
    return table;
}

void readFlaccl(Reader &reader, const QStringList &arguments)
{
    static const QRegularExpression level(QStringLiteral("^-\\d{1,2}$"));
    readOptions(reader, QStringLiteral("FLACCL"), arguments, flacclOptions(),
                [](Reader &reader, int, const QString &argument) {
                    // "-8": its compression level; "-": its input.
                    if (argument != QLatin1String("-") && !level.match(argument).hasMatch())
                        reader.unknown(argument, tr("FLACCL takes its input from standard input"));
                },
                LongValues::NextOnly);
}

// An AAC encoder that writes beside its input without a name for its output.
void readNamedOutput(Reader &reader, const QString &tool, const QStringList &arguments, const Options &table)
{
    readOptions(reader, tool, arguments, table,
                [tool](Reader &reader, int, const QString &argument) {
                    if (argument != QLatin1String("-"))
                        reader.unknown(argument, tr("%1 takes its input from standard input").arg(tool));
                },
                LongValues::NextOnly);
    if (reader.reading.written.isEmpty())
        reader.unknown(tool, tr("without -o it writes beside its input"));
}

const Options &aacEncoderOptions(const QString &tool)
{
    static const Options fhgaacenc = joined({options({"--ignorelength", "--alac", "--adts"}, Kind::Flag),
                                             options({"--cbr", "--vbr", "--profile"}, Kind::Value)});
    static const Options qaac =
        joined({options({"--no-delay", "--threading", "--alac", "--adts", "--he", "--raw"}, Kind::Flag),
                options({"--raw-channels", "--raw-rate", "--cbr", "--abr", "--cvbr", "--tvbr"}, Kind::Value),
                options({"-o"}, Kind::Output)});
    static const Options fdkaac = joined({options({"--adts-crc-check", "--ignorelength"}, Kind::Flag),
                                          options({"--bitrate", "--profile", "--transport-format"}, Kind::Value),
                                          options({"-o"}, Kind::Output)});
    static const Options faac = joined({options({"-w"}, Kind::Flag), options({"-b", "-q", "-c"}, Kind::Value),
                                        options({"-o"}, Kind::Output)});
    static const Options nero = joined({options({"-lc", "-he", "-hev2", "-ignorelength"}, Kind::Flag),
                                        options({"-br", "-q"}, Kind::Value), options({"-if"}, Kind::Input),
                                        options({"-of"}, Kind::Output)});
    if (tool == QLatin1String("fhgaacenc"))
        return fhgaacenc;
    if (tool == QLatin1String("qaac"))
        return qaac;
    if (tool == QLatin1String("fdkaac"))
        return fdkaac;
    if (tool == QLatin1String("faac"))
        return faac;
    return nero;
}

void readAacEncoder(Reader &reader, const QString &tool, const QStringList &arguments)
{
    if (tool == QLatin1String("fhgaacenc"))
        readOptions(reader, tool, arguments, aacEncoderOptions(tool), inputThenOutput(tool), LongValues::NextOnly);
    else
        readNamedOutput(reader, tool, arguments, aacEncoderOptions(tool));
}

// --- muxers Debian does not ship ------------------------------------------------

// MP4Box [options] <file>: the file it makes or changes in place (and with
// -flat, -hint, its parts); "-add <file>#<track>:<options>" reads a file,
// as -chap does; -raw writes a track where -out says; -srt and -ttxt
// followed by a track number export that text track, otherwise they convert
// the file; splitting writes parts named by the file beside it.
const Options &mp4BoxOptions()
{
    static const Options table = joined({
        options({"-ipod", "-sbr", "-mpeg4", "-flat", "-hint", "-quiet", "-ttxt", "-srt", "-std"}, Kind::Flag),
        options({"-par", "-brand", "-inter", "-raw", "-splits", "-splitz", "-splitx", "-itags"}, Kind::Value),
        options({"-add"}, Kind::MuxSource),
        options({"-chap"}, Kind::Input),
        options({"-new", "-out"}, Kind::Output),
        options({"-tmp"}, Kind::TempFolder),
    });
    return table;
}

void readMp4Box(Reader &reader, const QStringList &arguments)
{
    QStringList files;
    // The track a text export takes ("-srt 3"), by its argument.
    int exportedTrack = -1;
    readOptions(reader, QStringLiteral("MP4Box"), arguments, mp4BoxOptions(),
                [&files, &exportedTrack, &arguments](Reader &reader, int, const QString &argument) {
                    const QString before = reader.at > 0 ? arguments.at(reader.at - 1) : QString();
                    static const QRegularExpression track(QStringLiteral("^[0-9]{1,9}$"));
                    if ((before == QLatin1String("-srt") || before == QLatin1String("-ttxt"))
                        && track.match(argument).hasMatch() && exportedTrack < 0) {
                        exportedTrack = reader.at;
                        return;
                    }
                    files << argument;
                },
                LongValues::NextOnly);
    if (files.size() > 1) {
        reader.unknown(files.at(1), tr("MP4Box takes one file"));
        return;
    }
    const auto given = [&arguments](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (arguments.contains(QLatin1String(name)))
                return true;
        }
        return false;
    };
    if (files.isEmpty())
        return;
    // Its file is read where MP4Box takes from it: text or a track to
    // standard output, parts, tracks taken out, or a file written elsewhere.
    if (given({"-std", "-splits", "-splitz", "-splitx", "-raw", "-ttxt", "-srt", "-out"}))
        reader.input(files.first());
    if (given({"-std"}))
        return;
    const int out = arguments.indexOf(QStringLiteral("-out"));
    if (exportedTrack >= 0 && out >= 0 && out + 1 < arguments.size()) {
        // A text track exported: to the name -out gives; older MP4Box
        // releases put "_<track>_text" before its extension instead.
        const QString &name = arguments.at(out + 1);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > name.lastIndexOf(QLatin1Char('/')))
            reader.companion(name.left(dot) + QLatin1Char('_') + arguments.at(exportedTrack) + QStringLiteral("_text")
                             + name.mid(dot));
        return;
    }
    if (given({"-splits", "-splitz", "-splitx"}) || (given({"-raw", "-ttxt", "-srt"}) && !given({"-out"}))) {
        // Parts, tracks and text named from the file, in its folder.
        reader.reading.folders << QFileInfo(files.first()).path();
    } else if (!given({"-raw", "-ttxt", "-srt", "-out"})) {
        // Made or changed in place.
        reader.written(files.first());
    }
}

// The options of tsMuxeR's meta file (its "MUXOPT" line) the program
// writes: "--name" or "--name=<value>".
const Options &tsMuxerOptions()
{
    static const Options table = joined({
        options({"--no-pcr-on-video-pid", "--new-audio-pes", "--vbr", "--demux", "--avchd", "--blu-ray"}, Kind::Flag),
        options({"--vbv-len", "--split-size", "--cut-start", "--cut-end", "--custom-chapters"}, Kind::Value),
    });
    return table;
}

// tsMuxeR <meta file> <output>: the meta file names what it reads; the
// output is a file, or a folder it fills (a disc structure, streams taken
// out) under names of its own.
void readTsMuxer(Reader &reader, const QStringList &arguments)
{
    if (arguments.size() != 2 || isOption(arguments.at(0)) || isOption(arguments.at(1))) {
        reader.unknown(QStringLiteral("tsMuxeR"), tr("it takes a meta file and an output"));
        return;
    }
    // The meta file, and the stream files its lines name:
    // '<codec>, "<file>", <options>' after the "MUXOPT" line.
    const QString &meta = arguments.at(0);
    reader.input(meta);
    bool intoFolder = false;
    QFile metaFile(meta);
    if (QFileInfo(meta).isAbsolute() && metaFile.size() < 1024 * 1024 && metaFile.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(metaFile.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QString trimmed = line.trimmed();
            if (begins(trimmed, QLatin1String("MUXOPT"))) {
                // Its options ("--split-size=100MiB"), placed at the meta file.
                const QStringList words = trimmed.mid(6).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                for (const QString &word : words) {
                    const QString name = word.section(QLatin1Char('='), 0, 0);
                    const auto found = tsMuxerOptions().constFind(name);
                    if (found == tsMuxerOptions().cend() || (*found == Kind::Flag) == word.contains(QLatin1Char('='))) {
                        reader.unknown(word, tr("no option of tsMuxeR's meta file Vidrax gives"));
                        continue;
                    }
                    // Streams taken out and disc structures go into a folder
                    // whatever the output's name.
                    intoFolder = intoFolder || name == QLatin1String("--demux") || name == QLatin1String("--avchd")
                                 || name == QLatin1String("--blu-ray");
                    if (reader.placement)
                        reader.placement->options.append({name, 0, 0, word.section(QLatin1Char('='), 1)});
                }
                continue;
            }
            if (trimmed.isEmpty())
                continue;
            // The file is quoted (its name may hold commas) or ends at the
            // next comma.
            const QString rest = trimmed.mid(trimmed.indexOf(QLatin1Char(',')) + 1).trimmed();
            if (!trimmed.contains(QLatin1Char(',')))
                continue;
            const bool quoted = rest.startsWith(QLatin1Char('"'));
            const int end = quoted ? rest.indexOf(QLatin1Char('"'), 1) : rest.indexOf(QLatin1Char(','));
            reader.input(quoted ? rest.mid(1, end < 0 ? -1 : end - 1) : rest.left(end).trimmed());
        }
    }
    const QString &output = arguments.at(1);
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (!intoFolder
        && QStringList{QStringLiteral("ts"), QStringLiteral("m2ts"), QStringLiteral("mts"), QStringLiteral("iso")}
               .contains(suffix))
        reader.written(output);
    else
        reader.reading.folders << output;
}

// --- encoders and helpers Debian does not ship, as the program calls them ---------

const Options &kvazaarOptions()
{
    static const Options table = joined({
        options({"--aud", "--no-sao", "--no-deblock"}, Kind::Flag),
        options({"-w", "-h", "--frames", "--ref", "--qp", "--period", "--deblock", "--sar", "--overscan",
                 "--videoformat", "--range", "--colorprim", "--transfer", "--colormatrix", "--chromaloc"},
                Kind::Value),
        options({"-i", "--cqmfile"}, Kind::Input),
        options({"-o"}, Kind::Output),
    });
    return table;
}

const Options &divX265Options()
{
    static const Options table = joined({
        options({"--fixed-gop-length", "--no-wpp"}, Kind::Flag),
        options({"--size", "--bitrate", "-aqo", "--interval", "--framerate"}, Kind::Value),
        options({"--input"}, Kind::Input),
        options({"-o"}, Kind::Output),
    });
    return table;
}

// An encoder that takes its files by options only.
void readNamedFiles(Reader &reader, const QString &tool, const QStringList &arguments, const Options &table)
{
    readOptions(reader, tool, arguments, table,
                [tool](Reader &reader, int, const QString &argument) {
                    reader.unknown(argument, tr("%1 takes its files by its options").arg(tool));
                },
                LongValues::NextOnly);
    if (reader.reading.written.isEmpty())
        reader.unknown(tool, tr("it names no output"));
}

// mp4fpsmod -t <time codes> [-x] -o <output> <input>.
const Options &mp4fpsmodOptions()
{
    static const Options table = joined({options({"-x"}, Kind::Flag), options({"-t"}, Kind::Input),
                                         options({"-o"}, Kind::Output)});
    return table;
}

void readMp4fpsmod(Reader &reader, const QStringList &arguments)
{
    readOptions(reader, QStringLiteral("mp4fpsmod"), arguments, mp4fpsmodOptions(),
                [](Reader &reader, int n, const QString &argument) {
                    if (n == 0)
                        reader.input(argument);
                    else
                        reader.unknown(argument, tr("mp4fpsmod takes one input"));
                },
                LongValues::NextOnly);
    // Without -o it changes its input in place.
    if (reader.reading.written.isEmpty())
        reader.unknown(QStringLiteral("mp4fpsmod"), tr("without -o it writes over its input"));
}

// delaycut [-fixcrc fix] [-startcut|-startdelay|-start <ms>] (-o|-out) <output>
// [-i] <input>. It writes its log beside its input ("<name>_log.txt"); up to
// version 1.435 its output gets "_fixed" before the extension, which the call
// doesn't show.
const Options &delaycutOptions()
{
    static const Options table = joined({options({"-fixcrc", "-startcut", "-startdelay", "-start"}, Kind::Value),
                                         options({"-i"}, Kind::Input), options({"-o", "-out"}, Kind::Output)});
    return table;
}

void readDelaycut(Reader &reader, const QStringList &arguments)
{
    const Options &table = delaycutOptions();
    // Older versions take the input plainly, newer ones after -i.
    const bool named = arguments.contains(QStringLiteral("-i"));
    readOptions(reader, QStringLiteral("delaycut"), arguments, table,
                [named](Reader &reader, int n, const QString &argument) {
                    if (n == 0 && !named)
                        reader.input(argument);
                    else
                        reader.unknown(argument, tr("delaycut takes one input"));
                },
                LongValues::NextOnly);
    const auto withSuffix = [](const QString &path, const QString &suffix) {
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        return dot > path.lastIndexOf(QLatin1Char('/')) ? path.left(dot) + suffix + path.mid(dot) : path + suffix;
    };
    for (const QString &input : reader.reading.inputs) {
        const int dot = input.lastIndexOf(QLatin1Char('.'));
        reader.companion((dot > input.lastIndexOf(QLatin1Char('/')) ? input.left(dot) : input) + QStringLiteral("_log.txt"));
    }
    for (const QString &output : QStringList(reader.reading.written))
        reader.companion(withSuffix(output, QStringLiteral("_fixed")));
    if (reader.reading.written.isEmpty())
        reader.unknown(QStringLiteral("delaycut"), tr("it names no output"));
}

// ImgBurn /mode build ... /src <folder> /dest <image>: its options begin with
// "/" and are taken whatever their case.
const Options &imgBurnOptions()
{
    static const Options table = joined({
        options({"/start", "/close", "/noimagedetails"}, Kind::Flag),
        options({"/mode", "/buildmode", "/filesystem", "/udfrevision", "/volumelabel", "/preservefullpathnames",
                 "/rootfolder"},
                Kind::Value),
        options({"/src"}, Kind::Input),
        options({"/dest"}, Kind::Output),
    });
    return table;
}

// DGIndex -om 0 (-i|-ai) <input> -o <project> -hide -exit writes
// "<project>.d2v", and its log beside its input; DGIndexNV -i <input> -o
// <index> -h -e writes the index named.
const Options &dgIndexOptions(bool nv)
{
    static const Options dgIndex = joined({options({"-hide", "-exit"}, Kind::Flag), options({"-om"}, Kind::Value),
                                           options({"-i", "-ai"}, Kind::Input), options({"-o"}, Kind::Value)});
    static const Options dgIndexNV =
        joined({options({"-h", "-e"}, Kind::Flag), options({"-i"}, Kind::Input), options({"-o"}, Kind::Output)});
    return nv ? dgIndexNV : dgIndex;
}

void readDgIndex(Reader &reader, const QString &tool, const QStringList &arguments)
{
    const bool nv = tool == QLatin1String("DGIndexNV");
    readOptions(reader, tool, arguments, dgIndexOptions(nv),
                [tool](Reader &reader, int, const QString &argument) {
                    reader.unknown(argument, tr("%1 takes its files by its options").arg(tool));
                },
                LongValues::NextOnly);
    if (!nv) {
        // The project's name, ".d2v" added.
        const int at = arguments.lastIndexOf(QStringLiteral("-o"));
        if (at >= 0 && at + 1 < arguments.size()) {
            reader.at = at + 1;
            reader.optionAt = at;
            reader.option = QStringLiteral("-o");
            reader.written(arguments.at(at + 1) + QStringLiteral(".d2v"));
            reader.plainAt(-1);
        }
    }
    for (const QString &input : QStringList(reader.reading.inputs)) {
        const int dot = input.lastIndexOf(QLatin1Char('.'));
        reader.companion((dot > input.lastIndexOf(QLatin1Char('/')) ? input.left(dot) : input) + QStringLiteral(".log"));
    }
    if (reader.reading.written.isEmpty())
        reader.unknown(tool, tr("it names no index"));
}

void readImgBurn(Reader &reader, const QStringList &arguments)
{
    const Options &table = imgBurnOptions();
    for (int i = 0; i < arguments.size(); ++i) {
        Kind kind;
        QString value;
        if (readOption(reader, QStringLiteral("ImgBurn"), table, arguments, i, arguments.at(i).toLower(), &kind, &value))
            take(reader, kind, value);
    }
    if (reader.reading.written.isEmpty())
        reader.unknown(QStringLiteral("ImgBurn"), tr("it names no image"));
}

// --- tools whose calls the program does not know ---------------------------------

// What any tool writes by the options the program's own calls give it.
void readGenerally(Reader &reader, const QString &tool, const QStringList &arguments)
{
    const bool mp4Box = begins(tool, QLatin1String("MP4Box"));
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool named = argument == QLatin1String("-o") || argument == QLatin1String("--output")
                           || argument == QLatin1String("--stats") || argument == QLatin1String("-passlogfile")
                           || (mp4Box && (argument == QLatin1String("-out") || argument == QLatin1String("-new")));
        if (named && i + 1 < arguments.size())
            reader.written(arguments.at(i + 1));
        if (argument == QLatin1String("--stats") && i + 1 < arguments.size())
            reader.statistics(arguments.at(i + 1));
        for (const char *option : {"--output=", "--stats=", "--fpf="}) {
            if (begins(argument, QLatin1String(option)))
                reader.written(argument.mid(int(qstrlen(option))));
        }
        if (begins(argument, QLatin1String("--stats=")))
            reader.statistics(argument.mid(8));
    }
}

// An encoder told to run a pass without a name for its statistics writes
// them under a name of its own in its working folder.
void defaultStatistics(Reader &reader, const QStringList &arguments, const QString &pass, const QString &named,
                       const QString &defaultName, Kind kind)
{
    // The option alone or with its value joined ("--stats=<file>").
    const auto given = [](const QString &argument, const QString &option) {
        return begins(argument, option)
               && (argument.size() == option.size() || argument.at(option.size()) == QLatin1Char('='));
    };
    bool passGiven = false;
    for (const QString &argument : arguments) {
        if (given(argument, named))
            return;
        passGiven = passGiven || given(argument, pass);
    }
    if (passGiven)
        take(reader, kind, defaultName);
}

QString toolOf(const QString &program)
{
    // The name after its last separator, as QFileInfo gives it.
    QString name = program.mid(program.lastIndexOf(QLatin1Char('/')) + 1);
    // A Windows tool (DGIndex) named with its suffix; the point first, which
    // most names end without.
    if (name.size() >= 4 && name.at(name.size() - 4) == QLatin1Char('.')
        && name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    if (begins(name, QLatin1String("x264-")))
        name = QStringLiteral("x264");
    else if (begins(name, QLatin1String("x265-")))
        name = QStringLiteral("x265");
    return name;
}

// The tools whose calls the program makes, by name: one look-up for a call,
// where a row of comparisons cost most for the steps that are no tool's.
enum class Tool {
    Ffmpeg, X264, X265, Vpxenc, Mkvmerge, Mkvextract, Player, Sox, Lame, Opusenc, Oggenc, Flac, Ffmsindex, Aften,
    Dcaenc, Flaccl, AacEncoder, Mp4Box, TsMuxer, Kvazaar, DivX265, Mp4fpsmod, Delaycut, ImgBurn, DgIndex, Cat, Other
};

Tool toolNamed(const QString &tool)
{
    static const QHash<QString, Tool> tools{
        {QStringLiteral("ffmpeg"), Tool::Ffmpeg},         {QStringLiteral("x264"), Tool::X264},
        {QStringLiteral("x265"), Tool::X265},             {QStringLiteral("vpxenc"), Tool::Vpxenc},
        {QStringLiteral("mkvmerge"), Tool::Mkvmerge},     {QStringLiteral("mkvextract"), Tool::Mkvextract},
        {QStringLiteral("mplayer"), Tool::Player},        {QStringLiteral("mencoder"), Tool::Player},
        {QStringLiteral("sox"), Tool::Sox},               {QStringLiteral("lame"), Tool::Lame},
        {QStringLiteral("opusenc"), Tool::Opusenc},       {QStringLiteral("oggenc"), Tool::Oggenc},
        {QStringLiteral("flac"), Tool::Flac},             {QStringLiteral("ffmsindex"), Tool::Ffmsindex},
        {QStringLiteral("aften"), Tool::Aften},           {QStringLiteral("dcaenc"), Tool::Dcaenc},
        {QStringLiteral("FLACCL"), Tool::Flaccl},         {QStringLiteral("fhgaacenc"), Tool::AacEncoder},
        {QStringLiteral("qaac"), Tool::AacEncoder},       {QStringLiteral("fdkaac"), Tool::AacEncoder},
        {QStringLiteral("faac"), Tool::AacEncoder},       {QStringLiteral("neroAacEnc"), Tool::AacEncoder},
        {QStringLiteral("MP4Box"), Tool::Mp4Box},         {QStringLiteral("tsMuxeR"), Tool::TsMuxer},
        {QStringLiteral("kvazaar"), Tool::Kvazaar},       {QStringLiteral("DivX265"), Tool::DivX265},
        {QStringLiteral("mp4fpsmod"), Tool::Mp4fpsmod},   {QStringLiteral("delaycut"), Tool::Delaycut},
        {QStringLiteral("ImgBurn"), Tool::ImgBurn},       {QStringLiteral("DGIndex"), Tool::DgIndex},
        {QStringLiteral("DGIndexNV"), Tool::DgIndex},     {QStringLiteral("cat"), Tool::Cat}};
    return tools.value(tool, Tool::Other);
}

// Whether text holds "pass=": its "=" found first, which few arguments
// hold, where a search for the whole word would walk every argument of
// every call.
bool holdsPassKey(const QString &text)
{
    const QStringView view(text);
    for (int equals = view.indexOf(QLatin1Char('='), 4); equals >= 0; equals = view.indexOf(QLatin1Char('='), equals + 1)) {
        if (view.mid(equals - 4, 4) == QLatin1String("pass"))
            return true;
    }
    return false;
}

} // namespace

Reading read(const QString &program, const QStringList &arguments, Placement *placement)
{
    Reader reader;
    reader.placement = placement;
    Reading &reading = reader.reading;
    const QString tool = toolOf(program);
    reading.knownTool = true;
    switch (toolNamed(tool)) {
    case Tool::Ffmpeg:
        readFfmpeg(reader, arguments);
        defaultStatistics(reader, arguments, QStringLiteral("-pass"), QStringLiteral("-passlogfile"),
                          QStringLiteral("ffmpeg2pass"), Kind::PassLog);
        break;
    case Tool::X264:
        readOptions(reader, tool, arguments, x264Options(), inputsOnly());
        defaultStatistics(reader, arguments, QStringLiteral("--pass"), QStringLiteral("--stats"),
                          QStringLiteral("x264_2pass.log"), Kind::Statistics);
        break;
    case Tool::X265:
        readOptions(reader, tool, arguments, x265Options(), inputThenOutput(tool));
        defaultStatistics(reader, arguments, QStringLiteral("--pass"), QStringLiteral("--stats"),
                          QStringLiteral("x265_2pass.log"), Kind::Statistics);
        break;
    case Tool::Vpxenc:
        readOptions(reader, tool, arguments, vpxencOptions(), inputsOnly(), LongValues::JoinedOnly);
        break;
    case Tool::Mkvmerge:
        readMkvmerge(reader, arguments);
        break;
    case Tool::Mkvextract:
        readMkvextract(reader, arguments);
        break;
    case Tool::Player:
        readPlayer(reader, tool, arguments);
        break;
    case Tool::Sox:
        readSox(reader, arguments);
        break;
    case Tool::Lame:
        readLame(reader, arguments);
        break;
    case Tool::Opusenc:
        readOptions(reader, tool, arguments, opusencOptions(), inputThenOutput(tool));
        break;
    case Tool::Oggenc:
        readOggenc(reader, arguments);
        break;
    case Tool::Flac:
        readFlac(reader, arguments);
        break;
    case Tool::Ffmsindex:
        readFfmsindex(reader, arguments);
        break;
    case Tool::Aften:
        readAften(reader, arguments);
        break;
    case Tool::Dcaenc:
        readDcaenc(reader, arguments);
        break;
    case Tool::Flaccl:
        readFlaccl(reader, arguments);
        break;
    case Tool::AacEncoder:
        readAacEncoder(reader, tool, arguments);
        break;
    case Tool::Mp4Box:
        readMp4Box(reader, arguments);
        break;
    case Tool::TsMuxer:
        readTsMuxer(reader, arguments);
        break;
    case Tool::Kvazaar:
        readNamedFiles(reader, tool, arguments, kvazaarOptions());
        break;
    case Tool::DivX265:
        readNamedFiles(reader, tool, arguments, divX265Options());
        break;
    case Tool::Mp4fpsmod:
        readMp4fpsmod(reader, arguments);
        break;
    case Tool::Delaycut:
        readDelaycut(reader, arguments);
        break;
    case Tool::ImgBurn:
        readImgBurn(reader, arguments);
        break;
    case Tool::DgIndex:
        readDgIndex(reader, tool, arguments);
        break;
    case Tool::Cat:
        // The reader of a FIFO, which the program puts in front of a chain.
        break;
    case Tool::Other:
        reading.knownTool = false;
        readGenerally(reader, tool, arguments);
        reader.unknown(tool, tr("no tool whose calls Vidrax knows"));
        break;
    }
    // A second or third pass reads the statistics of the one before.
    static const QRegularExpression passKey(QStringLiteral("(?:^|:)pass=([0-9]+)"));
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        QString pass;
        if ((argument == QLatin1String("--pass") || argument == QLatin1String("-pass")) && i + 1 < arguments.size())
            pass = arguments.at(i + 1);
        else if (begins(argument, QLatin1String("--pass=")))
            pass = argument.mid(7);
        // The expression only where its words stand, and matched once: it
        // costs far more than the look, and a restored queue reads every
        // call of its jobs. No match captures nothing.
        else if (holdsPassKey(argument))
            pass = passKey.match(argument).captured(1);
        if (pass == QLatin1String("2") || pass == QLatin1String("3")) {
            for (const QString &stats : qAsConst(reader.statisticsFiles))
                reader.input(stats);
            break;
        }
    }
    return std::move(reading);
}

QStringList writtenFiles(const QString &program, const QStringList &arguments)
{
    const Reading reading = read(program, arguments);
    return reading.written + reading.companions;
}

namespace {

const Options *tableOf(const QString &tool)
{
    if (tool == QLatin1String("x264"))
        return &x264Options();
    if (tool == QLatin1String("x265"))
        return &x265Options();
    return nullptr;
}

QStringList optionsOf(const QString &program, const std::function<bool(Kind)> &which)
{
    QStringList names;
    if (const Options *table = tableOf(toolOf(program))) {
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            if (which(it.value()))
                names << it.key();
        }
    }
    names.sort();
    return names;
}

} // namespace

QStringList writingOptions(const QString &program)
{
    return optionsOf(program, writes);
}

QStringList fileOptions(const QString &program)
{
    return optionsOf(program, [](Kind kind) { return writes(kind) || kind == Kind::Input; });
}

QStringList withTemporaryFolder(const QString &program, const QStringList &arguments, const QString &folder)
{
    if (toolOf(program) == QLatin1String("sox") && !folder.isEmpty())
        return soxWithTemporaryFolder(arguments, folder);
    return arguments;
}

Reading read(const QString &program, const QStringList &arguments)
{
    return read(program, arguments, nullptr);
}

namespace {

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Flag: return QStringLiteral("flag");
    case Kind::Value: return QStringLiteral("value");
    case Kind::Input: return QStringLiteral("input");
    case Kind::Attachment: return QStringLiteral("attachment");
    case Kind::TrackInput: return QStringLiteral("track input");
    case Kind::MuxSource: return QStringLiteral("mux source");
    case Kind::Output: return QStringLiteral("output");
    case Kind::Statistics: return QStringLiteral("statistics");
    case Kind::PassLog: return QStringLiteral("pass log");
    case Kind::TempFolder: return QStringLiteral("temporary folder");
    case Kind::Folder: return QStringLiteral("folder");
    case Kind::OptionString: return QStringLiteral("option string");
    case Kind::Refused: return QStringLiteral("refused");
    case Kind::Filters: return QStringLiteral("filters");
    case Kind::SubOptions: return QStringLiteral("sub-options");
    case Kind::Matrix: return QStringLiteral("matrix");
    }
    return QString();
}

void addRows(QVector<TableRow> &rows, const QString &table, const Options &options, const Options &besides = {})
{
    QStringList names = options.keys();
    names.sort();
    for (const QString &name : qAsConst(names)) {
        const Kind kind = options.value(name);
        if (!besides.contains(name) || besides.value(name) != kind)
            rows.append({table, name, kindName(kind)});
    }
}

void addRows(QVector<TableRow> &rows, const QString &table, const QStringList &names, const QString &kind)
{
    QStringList sorted = names;
    sorted.sort();
    for (const QString &name : qAsConst(sorted))
        rows.append({table, name, kind});
}

} // namespace

QVector<TableRow> tableRows()
{
    QVector<TableRow> rows;
    addRows(rows, QStringLiteral("x264"), x264Options());
    addRows(rows, QStringLiteral("x265"), x265Options());
    addRows(rows, QStringLiteral("vpxenc"), vpxencOptions());
    addRows(rows, QStringLiteral("mkvmerge"), mkvmergeOptions());
    addRows(rows, QStringLiteral("mkvextract"), mkvextractOptions());
    addRows(rows, QStringLiteral("mkvextract modes"), mkvextractNumberedModes().values(), QStringLiteral("numbered"));
    addRows(rows, QStringLiteral("mkvextract modes"), mkvextractFileModes().values(), QStringLiteral("file"));
    addRows(rows, QStringLiteral("ffmpeg"), ffmpegOptions());
    addRows(rows, QStringLiteral("ffmpeg filters"), ffmpegFilters().values(), QStringLiteral("filter"));
    addRows(rows, QStringLiteral("ffmpeg formats"), ffmpegFormats().values(), QStringLiteral("format"));
    addRows(rows, QStringLiteral("ffmpeg input formats"), ffmpegInputFormats().values(), QStringLiteral("format"));
    addRows(rows, QStringLiteral("player"), playerOptions());
    addRows(rows, QStringLiteral("player audio drivers"), playerDrivers(true), QStringLiteral("driver"));
    addRows(rows, QStringLiteral("player video drivers"), playerDrivers(false), QStringLiteral("driver"));
    addRows(rows, QStringLiteral("player filters"), playerFilters().values(), QStringLiteral("filter"));
    for (const char *option : {"-lavcopts", "-lavdopts", "-lavfdopts", "-lavfopts", "-lameopts", "-mpegopts"})
        addRows(rows, QStringLiteral("player %1 keys").arg(QString::fromLatin1(option + 1)),
                playerSubOptionKeys().value(QLatin1String(option)));
    addRows(rows, QStringLiteral("mencoder x264 keys"), mencoderX264Options());
    addRows(rows, QStringLiteral("ffmpeg x264 keys"), ffmpegX264Keys());
    addRows(rows, QStringLiteral("ffmpeg x265 keys"), ffmpegX265Keys());
    addRows(rows, QStringLiteral("sox"), soxOptions());
    addRows(rows, QStringLiteral("sox effects"), soxEffects().values(), QStringLiteral("effect"));
    addRows(rows, QStringLiteral("lame"), lameOptions());
    addRows(rows, QStringLiteral("opusenc"), opusencOptions());
    addRows(rows, QStringLiteral("oggenc"), oggencOptions());
    addRows(rows, QStringLiteral("flac"), flacOptions());
    addRows(rows, QStringLiteral("ffmsindex"), ffmsindexOptions());
    const int onDebian = rows.size();
    addRows(rows, QStringLiteral("aften"), aftenOptions());
    addRows(rows, QStringLiteral("dcaenc"), dcaencOptions());
    addRows(rows, QStringLiteral("FLACCL"), flacclOptions());
    for (const char *tool : {"fhgaacenc", "qaac", "fdkaac", "faac", "neroAacEnc"})
        addRows(rows, QLatin1String(tool), aacEncoderOptions(QLatin1String(tool)));
    addRows(rows, QStringLiteral("kvazaar"), kvazaarOptions());
    addRows(rows, QStringLiteral("DivX265"), divX265Options());
    addRows(rows, QStringLiteral("delaycut"), delaycutOptions());
    addRows(rows, QStringLiteral("mp4fpsmod"), mp4fpsmodOptions());
    addRows(rows, QStringLiteral("ImgBurn"), imgBurnOptions());
    addRows(rows, QStringLiteral("DGIndex"), dgIndexOptions(false));
    addRows(rows, QStringLiteral("DGIndexNV"), dgIndexOptions(true));
    addRows(rows, QStringLiteral("MP4Box"), mp4BoxOptions());
    addRows(rows, QStringLiteral("tsMuxeR"), tsMuxerOptions());
    for (int i = onDebian; i < rows.size(); ++i)
        rows[i].debianShips = false;
    return rows;
}

} // namespace ToolArguments
