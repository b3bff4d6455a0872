/*
 * Turns the texts a stream's analysis gives for colour and mastering into x265 options, and sets
 * such options into an existing encoder call. x265ColourArguments reads the stream's entries one
 * by one and leaves out an option whose text it can't use, so a partial description still gives a
 * partial list. The small readers return -1 or an invalid point for text they can't parse, and the
 * functions that build values turn that into an empty string. withColourArguments works on its
 * own: it takes a list of options and a call, whichever function made the list.
 */
#include "calls/video/HdrMetadata.h"

#include "core/CommandText.h"
#include "core/inputtree/StreamNode.h"
#include "encoders/VuiColorRules.h"

#include <QRegularExpression>

#include <cmath>

namespace HdrMetadata {

namespace {

// The -1 defaults mean "not read": they lie outside 0 to 1, so valid() refuses a point that was
// never filled.
struct Chromaticity
{
    double x = -1;
    double y = -1;
    bool valid() const { return x >= 0 && x <= 1 && y >= 0 && y <= 1; }
};

// One unread point makes the whole set invalid, as a mastering display value can't be written with
// gaps.
struct Primaries
{
    Chromaticity red, green, blue, white;
    bool valid() const { return red.valid() && green.valid() && blue.valid() && white.valid(); }
};

// The sets MediaInfo names instead of giving the numbers.
bool namedPrimaries(const QString &lower, Primaries &primaries)
{
    const Chromaticity d65{0.3127, 0.3290};
    if (lower.contains(QLatin1String("2020"))) {
        primaries = {{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, d65};
        return true;
    }
    if (lower.contains(QLatin1String("display p3"))) {
        primaries = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, d65};
        return true;
    }
    // Same red, green and blue as Display P3; only the white point differs, so the two names can't
    // share a branch.
    if (lower.contains(QLatin1String("dci p3"))) {
        primaries = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.314, 0.351}};
        return true;
    }
    if (lower.contains(QLatin1String("709"))) {
        primaries = {{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}, d65};
        return true;
    }
    return false;
}

// Finds "label: x=... y=..." anywhere in the text, in either case, with colon and comma optional.
// "R: x=0.680 y=0.320" with label "R" gives {0.680, 0.320}; no match gives the invalid default
// point.
Chromaticity pointAfter(const QString &text, const QString &label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label)
                                     + QStringLiteral(R"(\s*:?\s*x\s*=\s*([0-9.]+)\s*,?\s*y\s*=\s*([0-9.]+))"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    bool xRead = false;
    bool yRead = false;
    const Chromaticity point{match.captured(1).toDouble(&xRead), match.captured(2).toDouble(&yRead)};
    return xRead && yRead ? point : Chromaticity{};
}

// The number after "label:", so "max" in "min: 0.0050 cd/m2, max: 1000 cd/m2" gives 1000. A
// missing, unreadable or larger than 100000 value gives -1, which callers test for.
double luminanceAfter(const QString &text, const QString &label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(R"(\s*:\s*([0-9.]+))"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    bool read = false;
    const double value = match.hasMatch() ? match.captured(1).toDouble(&read) : -1;
    return read && std::isfinite(value) && value >= 0 && value <= 100000 ? value : -1;
}

// Takes the digits the text begins with and drops the rest: "1000 cd/m2" gives 1000 and "400.7"
// gives 400. Text that doesn't begin with a digit gives -1.
int wholeCandela(const QString &text)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral(R"(^\s*([0-9]+))")).match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Counts steps of 0.00002, rounded because the division may end just beside the whole number:
// 0.3127 becomes 15635 and 0.3290 becomes 16450.
QString chromaticity(const Chromaticity &point)
{
    return QStringLiteral("(%1,%2)")
        .arg(std::lround(point.x / 0.00002))
        .arg(std::lround(point.y / 0.00002));
}

// x265's name of a matrix MediaInfo describes; empty without a description,
// which is never guessed from the picture size here.
QString x265Matrix(const QString &text)
{
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("2020")))
        return vuiColorMatrixForInput(lower, 0, 0);
    if (lower.contains(QLatin1String("709")))
        return QStringLiteral("bt709");
    // BT.601, SMPTE 170M and BT.470 texts share one name here, as BT.470 B/G and SMPTE 170M use
    // the same matrix coefficients.
    if (lower.contains(QLatin1String("601")) || lower.contains(QLatin1String("170"))
        || lower.contains(QLatin1String("470")))
        return QStringLiteral("smpte170m");
    if (lower.contains(QLatin1String("240")))
        return QStringLiteral("smpte240m");
    if (lower.contains(QLatin1String("fcc")))
        return QStringLiteral("fcc");
    if (lower.contains(QLatin1String("ycgco")))
        return QStringLiteral("ycgco");
    if (lower.contains(QLatin1String("gbr")) || lower.contains(QLatin1String("identity")))
        return QStringLiteral("gbr");
    return QString();
}

QString valueOf(const StreamNode *stream, const char *name)
{
    return stream->getValue(QLatin1String(name)).trimmed();
}

} // namespace

// A named set wins; only without one are the four points read from the text. Display P3 with "min:
// 0.0050 cd/m2, max: 1000 cd/m2" gives
// G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,50).
QString x265MasterDisplay(const QString &primariesText, const QString &luminance)
{
    Primaries primaries;
    if (!namedPrimaries(primariesText.toLower(), primaries)) {
        primaries.red = pointAfter(primariesText, QStringLiteral("R"));
        primaries.green = pointAfter(primariesText, QStringLiteral("G"));
        primaries.blue = pointAfter(primariesText, QStringLiteral("B"));
        primaries.white = pointAfter(primariesText, QStringLiteral("White point"));
    }
    const double minimum = luminanceAfter(luminance, QStringLiteral("min"));
    const double maximum = luminanceAfter(luminance, QStringLiteral("max"));
    // A minimum of 0 is allowed but a maximum of 0 is not. The -1 of an unread luminance fails
    // either test.
    if (!primaries.valid() || minimum < 0 || maximum <= 0 || minimum > maximum)
        return QString();
    return QStringLiteral("G") + chromaticity(primaries.green) + QStringLiteral("B") + chromaticity(primaries.blue)
           + QStringLiteral("R") + chromaticity(primaries.red) + QStringLiteral("WP") + chromaticity(primaries.white)
           + QStringLiteral("L(%1,%2)").arg(std::llround(maximum * 10000)).arg(std::llround(minimum * 10000));
}

// MaxCLL decides whether there is a value at all; a MaxFALL that is missing or out of range is
// written as 0. "1000 cd/m2" with an empty second text gives "1000,0".
QString x265MaxCll(const QString &maxCll, const QString &maxFall)
{
    const int content = wholeCandela(maxCll);
    if (content < 0 || content > 65535)
        return QString();
    const int average = wholeCandela(maxFall);
    return QStringLiteral("%1,%2").arg(content).arg(average < 0 || average > 65535 ? 0 : average);
}

QStringList x265ColourArguments(const StreamNode *stream, bool toneMappedToSdr)
{
    if (!stream)
        return {};
    // Tone mapping makes the source's HDR description untrue for the picture, so none of its
    // entries are read here.
    if (toneMappedToSdr)
        return {QStringLiteral("--colorprim"), QStringLiteral("bt709"),   QStringLiteral("--transfer"),
                QStringLiteral("bt709"),       QStringLiteral("--colormatrix"), QStringLiteral("bt709")};
    QStringList arguments;
    const QString primaries = vuiColorPrimesForInput(valueOf(stream, "Color Primes"));
    if (primaries != QLatin1String("undef"))
        arguments << QStringLiteral("--colorprim") << primaries;
    const QString transferText = valueOf(stream, "Color Transfer");
    const QString transfer = vuiColorTransferForInput(transferText);
    if (transfer != QLatin1String("undef"))
        arguments << QStringLiteral("--transfer") << transfer;
    const QString matrix = x265Matrix(valueOf(stream, "Color Matrix"));
    if (!matrix.isEmpty())
        arguments << QStringLiteral("--colormatrix") << matrix;
    const QString range = valueOf(stream, "Color Range").toLower();
    if (range == QLatin1String("limited"))
        arguments << QStringLiteral("--range") << QStringLiteral("limited");
    else if (range == QLatin1String("full"))
        arguments << QStringLiteral("--range") << QStringLiteral("full");
    // Mastering display and light levels go only with PQ. Each is left out on its own when
    // unreadable, while the HDR10 flag is set either way.
    if (transfer == QLatin1String("smpte2084")) {
        const QString display = x265MasterDisplay(valueOf(stream, "Mastering Primaries"),
                                                  valueOf(stream, "Mastering Luminance"));
        if (!display.isEmpty())
            arguments << QStringLiteral("--master-display") << display;
        const QString light = x265MaxCll(valueOf(stream, "MaxCLL"), valueOf(stream, "MaxFALL"));
        if (!light.isEmpty())
            arguments << QStringLiteral("--max-cll") << light;
        arguments << QStringLiteral("--hdr10");
    }
    return arguments;
}

QStringList sdrColourArguments(const QString &encoderName, bool vp9)
{
    if (encoderName == QLatin1String("KvazaarModel"))
        return {QStringLiteral("--colorprim"), QStringLiteral("bt709"),   QStringLiteral("--transfer"),
                QStringLiteral("bt709"),       QStringLiteral("--colormatrix"), QStringLiteral("bt709")};
    // VP9 signals only the matrix; VP8 nothing.
    if (encoderName == QLatin1String("VP8Model") && vp9)
        return {QStringLiteral("--color-space=bt709")};
    return {};
}

// With "--transfer bt709" as arguments, "x265 --transfer smpte2084 --input - -o out" becomes "x265
// --input - --transfer bt709 -o out". error may be null; the empty result still tells of the
// failure.
QString withColourArguments(const QString &call, const QStringList &arguments, QString *error)
{
    QString problem;
    QStringList args = CommandText::splitArguments(call, &problem);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return QString();
    }
    const auto optionName = [](const QString &argument) { return argument.section(QLatin1Char('='), 0, 0); };
    for (int i = 0; i < arguments.size(); ++i) {
        // Items without leading dashes are the values of the option before them and name nothing
        // to remove.
        if (!arguments.at(i).startsWith(QLatin1String("--")))
            continue;
        const bool joined = arguments.at(i).contains(QLatin1Char('='));
        const QString name = optionName(arguments.at(i));
        // Runs from the end so that erasing items doesn't shift the ones still to be looked at.
        for (int j = args.size() - 1; j >= 0; --j) {
            if (optionName(args.at(j)) != name || joined != args.at(j).contains(QLatin1Char('=')))
                continue;
            // A joined "--x=v" is one item; the separate form is erased with the item after it.
            // qMin keeps the range inside the list when the option stands last.
            args.erase(args.begin() + j, args.begin() + qMin(args.size(), j + (joined ? 1 : 2)));
        }
    }
    // Looked up only after the erasing, which moves positions.
    int output = args.indexOf(QStringLiteral("-o"));
    if (output < 0)
        output = args.indexOf(QStringLiteral("--output"));
    // Returns the call as it came in, so the removals above are dropped too.
    if (output < 0)
        return call;
    // Inserting at output + j keeps the arguments in order, each value right behind its option.
    for (int j = 0; j < arguments.size(); ++j)
        args.insert(output + j, arguments.at(j));
    const QString joined = CommandText::join(args, &problem);
    if (joined.isEmpty() && error)
        *error = problem;
    return joined;
}

} // namespace HdrMetadata
