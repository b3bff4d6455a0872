/*
 * Recognises pixel aspect ratios written as ratios or decimals, moves them between standards, and
 * converts between fractions, decimals and display aspect ratios. convertPar chains the main path:
 * normalizePar brings the text to ratio form where it can, then adjustParToStandard finds its
 * family and picks that family's value for the chosen standard. parToDar goes through
 * fractionToDouble and decimalToFraction, which use the two global frame rate tables. Those must
 * be filled first, as buildFrameRateFractionTable does, because decimalToFraction answers 1/1
 * while its table is empty.
 */
#include "core/helpers/AspectRatios.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

// Maps decimal text to a fraction, such as "23.976" to "24000/1001". Several fractions can share a
// key, so the builder below leaves fewer entries here than in frameRateDecimals.
QHash<QString, QString> frameRateFractions;
QHash<QString, double> frameRateDecimals;

namespace {

struct FamilyTest
{
    ParFamily family;
    QStringList ratios;
    QStringList prefixes;
};

const QList<FamilyTest> &familyTests()
{
    // No two families share a matching prefix, so their order does not affect the result; a new
    // prefix has to keep that.
    static const QList<FamilyTest> tests = {
        {ParPal43, {"128:117", "12:11", "16:15"}, {"1.09", "1.06"}},
        {ParPal169, {"512:351", "16:11", "64:45"}, {"1.45", "1.46", "1.42"}},
        {ParNtsc43, {"4320:4739", "10:11", "8:9", "72:79"}, {"0.91", "0.909", "0.88"}},
        {ParNtsc169, {"5760:4739", "96:79", "40:33", "32:27"}, {"1.21", "1.85", "1.7"}},
    };
    return tests;
}

bool matchesFamily(const FamilyTest &test, const QString &par)
{
    if (test.ratios.contains(par))
        return true;
    // The comparison is on text, not on value: "0.9105" matches "0.91", while ".9105" matches
    // nothing.
    return std::any_of(test.prefixes.cbegin(), test.prefixes.cend(),
                       [&par](const QString &prefix) { return par.startsWith(prefix); });
}

int familyOfText(const QString &par)
{
    for (const FamilyTest &test : familyTests()) {
        if (matchesFamily(test, par))
            return test.family;
    }
    return ParOther;
}

bool isFamily(const QString &par, ParFamily family)
{
    for (const FamilyTest &test : familyTests()) {
        if (test.family == family)
            return matchesFamily(test, par);
    }
    return false;
}

QString shortDecimal(double value)
{
    return QString::number(value, 'g', 6);
}

// The quotient of the first two parts of a ratio or fraction text.
double quotientOf(const QString &text, QChar separator)
{
    // A missing or unreadable part counts as 0, so "5" gives infinity and an empty text gives NaN;
    // callers have to cope with both.
    const QStringList parts = text.split(separator);
    const double numerator = parts.value(0).toDouble();
    const double denominator = parts.value(1).toDouble();
    return numerator / denominator;
}

// PAR value per standard ("generic", "ITU 601", "MPEG-4") for families 1 to 4.
QString standardPar(int family, const QString &standard)
{
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("generic"), {"16:15", "64:45", "8:9", "32:27"}},
        {QStringLiteral("ITU 601"), {"128:117", "512:351", "4320:4739", "5760:4739"}},
        {QStringLiteral("MPEG-4"), {"12:11", "16:11", "10:11", "40:33"}},
    };
    if (family < ParPal43 || family > ParNtsc169)
        return QStringLiteral("1:1");
    // Each row is indexed by family - 1, so the family constants must stay consecutive, in the
    // order PAL 4:3, PAL 16:9, NTSC 4:3, NTSC 16:9.
    return table.value(standard).value(family - 1);
}

double fiveDecimals(double value)
{
    // Adding 0.5 before truncating rounds the positive values passed here to the nearest step:
    // 23.976024 becomes 2397602.9 and then 23.97602.
    return truncateToward0<qint64>(value * 100000 + 0.5) / 100000.0;
}

int evenCeiling(double value)
{
    // The fraction is dropped first, so 720.9 stays 720 while 721.2 becomes 722.
    int result = truncateToward0<int>(value);
    // A value beyond int is held at the largest even int.
    if (result % 2 != 0)
        result = result == std::numeric_limits<int>::max() ? result - 1 : result + 1;
    return result;
}

} // namespace

int parFamily(const QString &par)
{
    const int family = familyOfText(par);
    if (family != ParOther || !par.contains(QLatin1Char(':')))
        return family;
    // An unlisted ratio gets a second chance as a decimal: "24:22" becomes "1.09091", which begins
    // with "1.09" and so counts as PAL 4:3. A zero denominator gives "inf" or "nan", which match
    // no family.
    return familyOfText(shortDecimal(quotientOf(par, QLatin1Char(':'))));
}

bool isPal43Par(const QString &par)
{
    // Tests the text as it stands, without parFamily's division, so "24:22" is not recognised
    // here; the three tests below work alike.
    return isFamily(par, ParPal43);
}

bool isPal169Par(const QString &par)
{
    return isFamily(par, ParPal169);
}

bool isNtsc43Par(const QString &par)
{
    return isFamily(par, ParNtsc43);
}

bool isNtsc169Par(const QString &par)
{
    return isFamily(par, ParNtsc169);
}

QString adjustParToStandard(const QString &par, const QString &standard)
{
    const QString given = par.isEmpty() ? QStringLiteral("1:1") : par;
    if (standard == QLatin1String("manual"))
        return given;
    // An unknown standard leaves the PAR alone. With a known one the result comes from the table,
    // and a PAR of no family becomes "1:1".
    if (standard != QLatin1String("generic") && standard != QLatin1String("ITU 601")
        && standard != QLatin1String("MPEG-4"))
        return given;
    static const char *const detected[] = {nullptr, "Input was detected to be PAL 4:3",
                                           "Input was detected to be PAL 16:9",
                                           "Input was detected to be NTSC 4:3",
                                           "Input was detected to be NTSC 16:9"};
    const int family = parFamily(given);
    if (family != ParOther)
        sendMessage(PROCESSING, QString::fromLatin1(detected[family]));
    const QString result = standardPar(family, standard);
    sendMessage(PROCESSING, QStringLiteral("-> new par"), result);
    return result;
}

QString normalizePar(const QString &par)
{
    QString text = par;
    // A value over 1000 goes back to decimal form so that it can still meet a known ratio:
    // "1091:1000" becomes "1.091" and is looked up like a typed decimal.
    if (text.endsWith(QLatin1String(":1000")))
        text = shortDecimal(quotientOf(text, QLatin1Char(':')));
    if (text.contains(QLatin1Char(':')))
        return text;
    const QString known = colonParForDecimal(text);
    if (known != text)
        return known;
    const double value = text.toDouble();
    if (value == 0)
        return text;
    // An unknown decimal is written in thousandths, "1.5" as "1500:1000"; exactly 1 and anything
    // from 3 up fall through to square pixels.
    if (value < 1 || (value > 1 && value < 3))
        return QString::number(truncateToward0<int>(value * 1000)) + QLatin1String(":1000");
    return QStringLiteral("1:1");
}

QString colonParForDecimal(const QString &decimal)
{
    const auto exact = parDot2Colon.constFind(decimal);
    if (exact != parDot2Colon.constEnd())
        return exact.value();
    // Several keys can be prefixes of one decimal ("0.91" and "0.911"); the
    // longest one is the most precise.
    QString bestKey;
    for (auto it = parDot2Colon.constBegin(); it != parDot2Colon.constEnd(); ++it) {
        const QString &key = it.key();
        if (key.isEmpty() || !decimal.startsWith(key))
            continue;
        if (key.size() > bestKey.size() || (key.size() == bestKey.size() && key < bestKey))
            bestKey = key;
    }
    return bestKey.isEmpty() ? decimal : parDot2Colon.value(bestKey);
}

QString convertPar(const QString &par, const QString &standard)
{
    return adjustParToStandard(normalizePar(par), standard);
}

QString parToDar(const QString &par, int width, int height)
{
    sendMessage(PROCESSING, QStringLiteral("parToDar,..."));
    sendMessage(PROCESSING, QStringLiteral(" width"), width);
    sendMessage(PROCESSING, QStringLiteral(" height"), height);
    sendMessage(PROCESSING, QStringLiteral(" par string"), par);
    const double value = fractionToDouble(par);
    sendMessage(PROCESSING, QStringLiteral(" par double"), value);
    // 720 x 576 with "16:15" gives about 1.33333, which has no near fraction in the built table,
    // so the result is "133333:100000". A height of 0 gives infinity or NaN, which
    // decimalToFraction turns into "1/1".
    QString dar = decimalToFraction(static_cast<double>(width) * value / height);
    dar.replace(QLatin1Char('/'), QLatin1Char(':'));
    sendMessage(PROCESSING, QStringLiteral(" -> DAR"), dar);
    return dar;
}

QString fractionToDecimalString(const QString &par, int width, int height)
{
    return shortDecimal(fractionToDouble(par) * (static_cast<double>(width) / height));
}

bool matchesParPreset(int w, int h, int fw, int fh, const QString &preset)
{
    // The picture must fit into the frame, and the frame must have exactly a size listed for the
    // preset; the square preset accepts two.
    if (fw < w || fh < h)
        return false;
    const bool pal = preset == QLatin1String("MP4 PAL 4:3 (12/11)")
        || preset == QLatin1String("MP4 PAL 16:9  (16/11)");
    const bool ntsc = preset == QLatin1String("MP4 NTSC 4:3 (10/11)")
        || preset == QLatin1String("MP4 NTSC 16:9 (40/33)");
    const bool square = preset == QLatin1String("Square Pixel (1:1)");
    const bool bluray43 = preset == QLatin1String("Blu-ray 4:3 (4/3)");
    return (pal && w <= 720 && h <= 576 && fw == 720 && fh == 576)
        || (ntsc && w <= 720 && h <= 480 && fw == 720 && fh == 480)
        || (square && w <= 1280 && h <= 720 && fw == 1280 && fh == 720)
        || (bluray43 && w <= 1440 && h <= 1080 && fw == 1440 && fh == 1080)
        || (square && w <= 1920 && h <= 1080 && fw == 1920 && fh == 1080);
}

void fitToAspect(bool enabled, double referenceWidth, double referenceHeight, QString &widthText,
                 QString &heightText)
{
    if (!enabled)
        return;
    // Without a reference size there is no proportion to keep.
    if (!(referenceWidth > 0) || !(referenceHeight > 0))
        return;
    double width = widthText.toDouble();
    double height = heightText.toDouble();
    // The side further below its reference leads and the other follows. Against 1920 x 1080, a
    // typed 1280 x 1080 falls short by 640 and 0, so the height becomes 1280 / 1920 * 1080 + 0.5 =
    // 720.5 and ends as 720.
    if (referenceHeight - height > referenceWidth - width)
        width = height / referenceHeight * referenceWidth + 0.5;
    else
        height = width / referenceWidth * referenceHeight + 0.5;
    widthText = QString::number(evenCeiling(width));
    heightText = QString::number(evenCeiling(height));
}

int quarterTurn(const QString &degrees)
{
    const int turn = degrees.trimmed().toInt();
    return turn == 90 || turn == 180 || turn == 270 ? turn : 0;
}

double fractionToDouble(const QString &text)
{
    QString fraction = text;
    fraction.replace(QLatin1Char(':'), QLatin1Char('/'));
    if (fraction.isEmpty() || fraction == QLatin1String("1/1") || fraction == QLatin1String("?"))
        return 1;
    if (fraction.endsWith(QLatin1String("/1000")))
        return quotientOf(fraction, QLatin1Char('/'));
    const auto known = frameRateDecimals.constFind(fraction);
    if (known != frameRateDecimals.constEnd())
        return known.value();
    if (fraction.contains(QLatin1Char('/'))) {
        const double value = quotientOf(fraction, QLatin1Char('/'));
        // A zero denominator is no ratio at all; treat it like any unreadable text.
        return std::isfinite(value) ? value : 1;
    }
    const double value = fraction.toDouble();
    return value == 0 ? 1 : value;
}

QString decimalToFraction(double value)
{
    sendMessage(PROCESSING, QStringLiteral("converting decimal to fraction"), value);
    // Zero, negative and non-finite values end here, as do values within 0.0001 of 1.
    if (!std::isfinite(value) || value < 0.0001 || std::fabs(value - 1) < 0.0001) {
        sendMessage(TOOLS, QStringLiteral("below threshold,..."));
        return QStringLiteral("1/1");
    }
    if (frameRateFractions.isEmpty()) {
        sendMessage(ERROR, QStringLiteral("decimals is empty -> returning 1/1"));
        return QStringLiteral("1/1");
    }
    const double tolerance = 0.001;
    const double rounded = fiveDecimals(value);
    sendMessage(FRACTIONS, QStringLiteral(" decimal"), value);
    sendMessage(FRACTIONS, QStringLiteral(" rounded decimal"), rounded);
    sendMessage(FRACTIONS, QStringLiteral(" 1/tolerance"), tolerance);
    double best = 1000;
    QString result;
    const auto takeIfCloser = [&](double difference, const QString &key) {
        // Only a strictly smaller difference replaces the best one, which is what keeps the first
        // of two equally close keys.
        if (difference > tolerance || difference >= best)
            return false;
        result = frameRateFractions.value(key);
        best = difference;
        sendMessage(FRACTIONS, QStringLiteral(" -> new best diff"), best);
        return true;
    };
    // A fixed key order makes the choice between two keys at the same distance
    // repeatable (the first in text order stays).
    QStringList keys = frameRateFractions.keys();
    std::sort(keys.begin(), keys.end());
    for (const QString &key : qAsConst(keys)) {
        const double current = key.toDouble();
        const double roundedCurrent = fiveDecimals(current);
        sendMessage(FRACTIONS, QStringLiteral(" current"), current);
        sendMessage(FRACTIONS, QStringLiteral(" rounded current"), roundedCurrent);
        const double toRounded = std::fabs(roundedCurrent - rounded);
        sendMessage(FRACTIONS, QStringLiteral(" (rounded current - rDecimal)"), toRounded);
        // Each key is compared with the rounded value first; the unrounded value is tried only
        // when that brought no gain.
        if (takeIfCloser(toRounded, key))
            continue;
        const double toValue = std::fabs(roundedCurrent - value);
        sendMessage(FRACTIONS, QStringLiteral(" (rounded current - decimal)"), toValue);
        takeIfCloser(toValue, key);
    }
    if (result.isEmpty()) {
        // Multiplying the rounded value back can land a hair below the whole number; the 0.5 keeps
        // truncation from losing one. 1.33333 gives "133333/100000".
        result = QString::number(truncateToward0<qint64>(rounded * 100000 + 0.5)) + QLatin1String("/100000");
        sendMessage(TOOLS, QLatin1String("Found no fraction for ") + shortDecimal(rounded) + QLatin1String(", will use"),
                    result);
        return result;
    }
    sendMessage(PROCESSING, QStringLiteral(" -> fraction"), result);
    return result;
}

void buildFrameRateFractionTable()
{
    // The order matters: 23976/1000 and 24000/1001 both shorten to "23.976", and the later one,
    // 24000/1001, is what decimalToFraction returns.
    static const int numerators[] = {1000,  1001,  11988, 12000, 14986, 15000,  23976, 24000,
                                     25000, 29970, 30000, 59940, 60000, 120000, 240000};
    const int count = static_cast<int>(sizeof(numerators) / sizeof(numerators[0]));
    for (int n = 0; n < count; ++n) {
        for (int d = 0; d < count; ++d) {
            // Equal numbers would only give 1, which decimalToFraction answers before it looks at
            // the table.
            if (n == d)
                continue;
            const QString fraction = QString::number(numerators[n]) + QLatin1Char('/') + QString::number(numerators[d]);
            const double value = static_cast<double>(numerators[n]) / numerators[d];
            // Of several fractions with the same decimal text the last one stays.
            frameRateFractions.insert(shortDecimal(value), fraction);
            frameRateDecimals.insert(fraction, value);
        }
    }
}
