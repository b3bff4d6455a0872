/*
 * Classifies video as progressive, interlaced, telecined or field-blended by comparing the
 * statistics of two filter passes. Lines are first tallied one at a time through addLine;
 * interlacingReport then wraps both tallies in a Calculation, writes out the figures and appends
 * one verdict. Its rules are ordered and the first match returns, so moving a rule changes results
 * even if no threshold changes. The verdict travels inside the report text, and interlacingVerdict
 * recovers it by searching for the arrow, so no text written ahead of it may contain "=> ".
 */
#include "input/interlacing/InterlacingVerdict.h"

#include "core/messaging/Messaging.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <cstdlib>

void PassStatistics::addLine(const QString &rawLine, int &previousDuration)
{
    const QString line = rawLine.trimmed();
    // Counted before the prefix is looked at, so a line that matches none of the three kinds still
    // raises the total.
    ++lineCount;
    if (line.startsWith(QLatin1String("affinity"))) {
        for (int k = 0; k < 3; ++k) {
            const QString position = QString::number(k);
            // The "++" test has to come first, because "0++" also contains "0+" and would
            // otherwise be counted as light. One line can raise a counter at each of the three
            // positions.
            if (line.contains(position + QLatin1String("++")))
                ++strongAffinity[k];
            else if (line.contains(position + QLatin1Char('+')))
                ++lightAffinity[k];
        }
        if (line.contains(QLatin1String("0+.1+.2+.3")))
            ++fullLight;
        else if (line.contains(QLatin1String("0++1++2++3")))
            ++fullStrong;
        // The colon stays in the stored text. Without a colon indexOf gives -1 and mid(-1) returns
        // the whole line, so an entry is added either way and the list size equals the number of
        // affinity lines.
        affinityTexts << line.mid(line.indexOf(QLatin1Char(':'))).trimmed();
    } else if (line.startsWith(QLatin1String("breaks"))) {
        breakTexts << line.mid(line.indexOf(QLatin1Char(':'))).trimmed();
    } else if (line.startsWith(QLatin1String("duration"))) {
        const int colon = line.indexOf(QLatin1Char(':'));
        // A missing colon or a text that is no integer gives 0, which interrupts the cadence: 3,
        // 0, 2 counts no change, while 3, 2, 3 counts two.
        const int duration = colon < 0 ? 0 : line.mid(colon + 1).trimmed().toInt();
        if ((duration == 2 && previousDuration == 3) || (duration == 3 && previousDuration == 2))
            ++cadenceChanges;
        // Only duration lines update this, so affinity and breaks lines in between don't break a
        // 3-2 pair.
        previousDuration = duration;
    }
}

namespace {

// Looks texts up under a fixed context, as these are free functions without a tr() of their own.
// The literals passed in are the lookup keys, so rewording one detaches it from its translation.
QString trChecker(const char *text)
{
    return QCoreApplication::translate("InterlacingChecker", text);
}

QString number(double value)
{
    // Six significant digits without trailing zeros: 100.0 / 3 becomes "33.3333" and 12.5 stays
    // "12.5".
    return QString::number(value, 'g', 6);
}

// The positions at which two equally long lists differ; 0 for lists of
// different lengths.
int differingPositions(const QStringList &first, const QStringList &second)
{
    // Entries are paired by index, which means nothing once the lengths differ. The 0 then also
    // keeps every rule based on differing positions from firing, even if the lists have little in
    // common.
    if (first.size() != second.size())
        return 0;
    int count = 0;
    for (int i = 0; i < first.size(); ++i) {
        if (first.at(i) != second.at(i))
            ++count;
    }
    return count;
}

// All derived values of the two passes; percentages are count * 100 / n and
// 0 when n is below 1.
struct Calculation {
    // These are references, so a Calculation must not outlive the statistics it was built from.
    // The member order matters too, since interlacingReport fills the struct by position.
    const PassStatistics &first;
    const PassStatistics &second;
    // The base of every percentage, for the first pass as well. It covers all kinds of lines, not
    // just affinity lines: if each frame gave one line of each of three kinds, an unbroken 3-2
    // cadence would reach only about 33 percent.
    int n;

    double percent(int count) const { return n < 1 ? 0.0 : count * 100.0 / n; }
    // Truncates rather than rounds: 17 of 900 is 1.89 percent and becomes 1. Comparing with 0
    // therefore means "below 1 percent".
    int intPercent(int count) const { return int(percent(count)); }

    // A sum over positions, not a number of lines: a line with light affinity at all three
    // positions adds 3.
    int firstLightTotal() const { return first.lightAffinity[0] + first.lightAffinity[1] + first.lightAffinity[2]; }
    int secondLightTotal() const { return second.lightAffinity[0] + second.lightAffinity[1] + second.lightAffinity[2]; }
    int firstStrongTotal() const
    {
        return first.strongAffinity[0] + first.strongAffinity[1] + first.strongAffinity[2];
    }
    int secondStrongTotal() const
    {
        return second.strongAffinity[0] + second.strongAffinity[1] + second.strongAffinity[2];
    }

    int firstLightPercent() const { return intPercent(firstLightTotal()); }
    int lightPercent() const { return intPercent(secondLightTotal()); }
    // Unlike its three siblings this keeps the fraction; callers that need whole percents truncate
    // it themselves.
    double firstStrongPercent() const { return percent(firstStrongTotal()); }
    int strongPercent() const { return intPercent(secondStrongTotal()); }
    double firstTelecinePercent() const { return percent(first.cadenceChanges); }
    double telecinePercent() const { return percent(second.cadenceChanges); }

    // Walks both lists again on each call, as nothing is cached here.
    int affinityDifferences() const { return differingPositions(first.affinityTexts, second.affinityTexts); }
    int breakDifferences() const { return differingPositions(first.breakTexts, second.breakTexts); }
    double affinityDifferPercent() const { return percent(affinityDifferences()); }
    double breakDifferPercent() const { return percent(breakDifferences()); }
};

// Builds the report with CRLF line ends. Each entry leaves the indentation for the next one behind
// it, and groupEnd adds a blank line. last() leaves no indentation, so the text that follows it
// starts a fresh line, which is where the verdict goes.
class ReportWriter
{
public:
    ReportWriter() : m_text(QStringLiteral("\r\n  ")) {}

    void entry(const QString &text) { m_text += text + QStringLiteral("\r\n  "); }
    void groupEnd(const QString &text) { m_text += text + QStringLiteral("\r\n\r\n  "); }
    void last(const QString &text) { m_text += text + QStringLiteral("\r\n\r\n"); }
    void append(const QString &text) { m_text += text; }
    void verdict(const QString &verdict) { m_text += QStringLiteral(" => ") + verdict; }
    QString text() const { return m_text; }

private:
    QString m_text;
};

QString withPercent(const QString &text, int percent)
{
    return text + QStringLiteral(" (") + QString::number(percent) + QStringLiteral("%)");
}

// Writes figures only and decides nothing. It has to run before the verdict is appended, since its
// closing last() call prepares the verdict's line.
void writeCounts(ReportWriter &report, const Calculation &c)
{
    static const char *const light[3] = {"light affinity (0+) 0->1 : %1 of %2", "light affinity (1+) 1->2 : %1 of %2",
                                         "light affinity (2+) 2->3 : %1 of %2"};
    static const char *const firstLight[3] = {"first light affinity (0+) 0->1 : %1 of %2",
                                              "first light affinity (1+) 1->2 : %1 of %2",
                                              "first light affinity (2+) 2->3 : %1 of %2"};
    static const char *const strong[3] = {"strong affinity (0+) 0->1 : %1 of %2",
                                          "strong affinity (1+) 1->2 : %1 of %2",
                                          "strong affinity (2+) 2->3 : %1 of %2"};
    static const char *const firstStrong[3] = {"first strong affinity (0+) 0->1 : %1 of %2",
                                               "first strong affinity (1+) 1->2 : %1 of %2",
                                               "first strong affinity (2+) 2->3 : %1 of %2"};
    // Chained arg() calls fill the lowest remaining placeholder, so the count lands in %1 and n in
    // %2. A count of 45 with n at 300 ends in "45 of 300 (15%)".
    const auto ofN = [&c](const char *format, int count) {
        return withPercent(trChecker(format).arg(count).arg(c.n), c.intPercent(count));
    };

    for (int k = 0; k < 3; ++k)
        report.entry(ofN(light[k], c.second.lightAffinity[k]));
    for (int k = 0; k < 3; ++k)
        report.entry(ofN(firstLight[k], c.first.lightAffinity[k]));
    report.entry(withPercent(trChecker("first light affinity count: %1").arg(c.firstLightTotal()),
                             c.firstLightPercent()));
    report.groupEnd(withPercent(trChecker("second light affinity count: %1").arg(c.secondLightTotal()),
                                c.lightPercent()));

    for (int k = 0; k < 3; ++k)
        report.entry(ofN(strong[k], c.second.strongAffinity[k]));
    for (int k = 0; k < 3; ++k)
        report.entry(ofN(firstStrong[k], c.first.strongAffinity[k]));
    report.entry(withPercent(trChecker("first strong affinity count: %1").arg(c.firstStrongTotal()),
                             int(c.firstStrongPercent())));
    report.groupEnd(withPercent(trChecker("second strong affinity count: %1").arg(c.secondStrongTotal()),
                                c.strongPercent()));

    // The figure after the colon is the raw number of cadence changes; its share of n follows in
    // brackets, with its fraction here and truncated for the second pass.
    report.entry(trChecker("telecine 3:2 percentage (first): %1").arg(c.first.cadenceChanges) + QLatin1Char('(')
                 + number(c.firstTelecinePercent()) + QLatin1Char(')'));
    report.entry(trChecker("telecine 3:2 percentage (second): %1").arg(c.second.cadenceChanges)
                 + QLatin1Char('(') + QString::number(int(c.telecinePercent())) + QLatin1Char(')'));
    report.entry(trChecker("Full light first: %1").arg(c.first.fullLight));
    report.entry(trChecker("Full light second: %1").arg(c.second.fullLight));
    report.entry(trChecker("Full strong first: %1").arg(c.first.fullStrong));
    report.groupEnd(trChecker("Full strong second: %1").arg(c.second.fullStrong));

    report.entry(trChecker("m_firstAffinity.count(): %1").arg(c.first.affinityTexts.size()));
    report.entry(trChecker("secondAffinity.count(): %1").arg(c.second.affinityTexts.size()));
    report.groupEnd(trChecker("affinityDiffer: %1").arg(c.affinityDifferences()) + QLatin1Char('(')
                    + QString::number(int(c.affinityDifferPercent())) + QStringLiteral("%)"));
    report.entry(trChecker("m_firstBreaks.count(): %1").arg(c.first.breakTexts.size()));
    report.entry(trChecker("secondBreaks.count(): %1").arg(c.second.breakTexts.size()));
    report.last(trChecker("breakDiffer: %1").arg(c.breakDifferences()) + QLatin1Char('(')
                + QString::number(int(c.breakDifferPercent())) + QStringLiteral("%)"));
}

// A field-blended source keeps high affinities in both passes.
QString fieldBlendVerdict(const Calculation &c, double frameRate)
{
    // The four shares are logged before the decision, so the log shows what the limits below were
    // compared with.
    sendMessage(ANALYSIS, QStringLiteral("strongAffinityCountPercent"), c.strongPercent());
    sendMessage(ANALYSIS, QStringLiteral("firstStrongAffinityCountPercent"), c.firstStrongPercent());
    sendMessage(ANALYSIS, QStringLiteral("firstLightAffinityCountPercent"), c.firstLightPercent());
    sendMessage(ANALYSIS, QStringLiteral("lightAffinityCountPercent"), c.lightPercent());
    // 25 itself is excluded and 30 included, so 29.97 qualifies. The rate only selects the wording
    // of the verdict; it has no say in whether the source counts as blended.
    const bool ntscRate = frameRate > 25 && frameRate <= 30;
    const bool fieldBlended = c.firstLightPercent() >= 10 && c.firstStrongPercent() >= 10 && c.lightPercent() >= 15
                              && c.strongPercent() >= 15;
    sendMessage(ANALYSIS, QStringLiteral("fieldBlended"), fieldBlended);
    if (fieldBlended)
        return ntscRate ? QStringLiteral("field-blended (NTSC <- PAL)") : QStringLiteral("field-blended");
    // Reached when even one of the four shares is under its limit; the caller has already
    // established a weak cadence that the second pass lacks.
    return QStringLiteral("telecine") + QStringLiteral("(2)");
}

// The share of a count change in the smaller of the two counts, in whole
// percent; 0 when the smaller count is 0.
int changeShare(int change, int firstCount, int secondCount)
{
    const int smaller = std::min(firstCount, secondCount);
    // Truncated as well: going from 200 to 203 lines is 1.5 percent and yields 1, while 200 to 204
    // yields 2.
    return smaller == 0 ? 0 : int(change * 100.0 / smaller);
}

QString countChangeVerdict(const Calculation &c, int breakChange, int affinityChange)
{
    const int breakShare = changeShare(breakChange, c.first.breakTexts.size(), c.second.breakTexts.size());
    const int affinityShare = changeShare(affinityChange, c.first.affinityTexts.size(), c.second.affinityTexts.size());
    // Both kinds of lines must have grown, each by at least 2 percent after truncation. A loss of
    // lines, or growth in one kind only, moves on to the cadence checks.
    if (breakShare > 1 && affinityShare > 1 && c.second.affinityTexts.size() > c.first.affinityTexts.size()
        && c.second.breakTexts.size() > c.first.breakTexts.size())
        return trChecker("interlaced") + QStringLiteral(" (2)");
    if (int(c.firstTelecinePercent()) == 0 && int(c.telecinePercent()) == 0)
        return trChecker("interlaced") + QStringLiteral(" (3)");
    // The case with both shares below 1 percent has returned above, so this catches a first-pass
    // share from 1 up to, but not including, 2.
    if (c.firstTelecinePercent() < 2 && int(c.telecinePercent()) == 0)
        return trChecker("interlaced") + QStringLiteral(" (4)");
    return trChecker("mixed interlaced/progressive");
}

QString passDifferenceVerdict(const Calculation &c)
{
    const QString interlaced = QObject::tr("interlaced");
    // Positive when the second pass shows less affinity than the first. Both operands are whole
    // percents, so the limits below compare truncated values.
    const int lightDiff = c.firstLightPercent() - c.lightPercent();
    const int strongDiff = int(c.firstStrongPercent()) - c.strongPercent();
    // Tested ahead of the limits of 8 below and so overrides them: with a light difference of 10
    // and a strong one of 0, a single differing text gives progressive (1), whereas lists without
    // counted differences give interlaced (5).
    if (c.affinityDifferences() != 0 && std::abs(lightDiff) < 13 && std::abs(strongDiff) < 13)
        return QStringLiteral("progressive") + QStringLiteral(" (1)");
    if (lightDiff >= 8)
        return interlaced + QStringLiteral(" (5)");
    if (strongDiff >= 8)
        return interlaced + QStringLiteral(" (6)");
    // Differing texts get this far only if one of the two shares rose by 13 or more in the second
    // pass; smaller changes and drops have returned already.
    if (c.affinityDifferPercent() >= 23)
        return interlaced + QStringLiteral(" (7)");
    if (c.breakDifferPercent() >= 18)
        return interlaced + QStringLiteral(" (8)");

    // An affinity that the blend made vanish at its own position. (Comparing
    // positions 1 and 2 crosswise would call two identical passes interlaced
    // whenever one of those positions has an affinity, as mplayer's pullup
    // reports for plain progressive video.)
    const auto vanished = [&c](const int (&first)[3], const int (&second)[3]) {
        // Looks at each position by itself because the totals can hide a loss: position 0 falling
        // from 20 to 1 percent while position 1 rises from 0 to 19 leaves the total difference at
        // 0.
        for (int k = 0; k < 3; ++k) {
            if (c.intPercent(first[k]) > 18 && c.intPercent(second[k]) < 2)
                return true;
        }
        return false;
    };
    if (vanished(c.first.lightAffinity, c.second.lightAffinity))
        return interlaced + QStringLiteral(" (9)");
    if (vanished(c.first.strongAffinity, c.second.strongAffinity))
        return interlaced + QStringLiteral(" (10)");
    // Differences of +8 and above have returned already, so both are -8 or lower here: the second
    // pass shows more affinity of both kinds.
    if (std::abs(lightDiff) >= 8 && std::abs(strongDiff) >= 8) {
        if (c.firstLightPercent() > 10 && int(c.firstStrongPercent()) > 10)
            return QObject::tr("mixed progressive / interlaced") + QStringLiteral(" (1)");
        return interlaced + QStringLiteral(" (11)");
    }
    // Two identical passes end here, as every difference is 0 and nothing vanished.
    return QStringLiteral("progressive");
}

// A change of at least half a percent of the lines; with no lines any change
// counts.
bool noticeableChange(int change, int n)
{
    if (n < 1)
        return change != 0;
    // The limit itself does not count: of 1000 lines a change of 5 is ignored and a change of 6 is
    // noticed.
    return change * 100.0 / n > 0.5;
}

} // namespace

QString interlacingReport(const PassStatistics &first, const PassStatistics &second, int secondLineCount,
                          double frameRate)
{
    const Calculation c{first, second, secondLineCount};
    ReportWriter report;
    writeCounts(report, c);

    // Rule 1: the pulldown cadence of the plain pass is gone behind the blend.
    if (c.firstTelecinePercent() > 29 && c.telecinePercent() < 2) {
        // Both shares go on the verdict's line ahead of the arrow, so they show in the report but
        // not in the extracted verdict. For example, with n at 900, 300 changes against 9 give
        // 33.3333 vs. 1.
        report.append(trChecker("(firstTelecinePercent: %1").arg(number(c.firstTelecinePercent()))
                      + QStringLiteral(" vs. ") + trChecker("telecinePercent: %1)").arg(number(c.telecinePercent())));
        report.verdict(trChecker("telecine") + QStringLiteral(" 3:2"));
        return report.text();
    }

    // Rule 2: the blend changed how many affinity and break lines there are.
    const int breakChange = std::abs(second.breakTexts.size() - first.breakTexts.size());
    const int affinityChange = std::abs(second.affinityTexts.size() - first.affinityTexts.size());
    // True below 1 percent, so a few stray changes are tolerated: 8 of 900 is 0.89 percent and
    // still counts as gone.
    const bool telecineGone = int(c.telecinePercent()) == 0;
    // Both counts must have changed noticeably; if only one did, the decision is left to rules 3
    // and 4.
    if (noticeableChange(breakChange, c.n) && noticeableChange(affinityChange, c.n)) {
        // Integer division: 1499 lines allow a change of 2, and fewer than 500 allow none. The
        // branches after this one go from strong to weak cadence, so a share of 12 gives telecine
        // (1) and a share of 7 goes to the field-blend check.
        if (breakChange <= first.breakTexts.size() / 500 && affinityChange <= first.affinityTexts.size() / 500)
            report.verdict(QStringLiteral("progressive") + QStringLiteral("(0)"));
        else if (telecineGone && c.firstTelecinePercent() > 10)
            report.verdict(QStringLiteral("telecine") + QStringLiteral(" (1)"));
        else if (telecineGone && c.firstTelecinePercent() > 5)
            report.verdict(fieldBlendVerdict(c, frameRate));
        else
            report.verdict(countChangeVerdict(c, breakChange, affinityChange));
        return report.text();
    }

    // Rule 3: a cadence that only the plain pass shows.
    if (telecineGone && c.firstTelecinePercent() > 10) {
        // The first-pass share lies above 10 and at most 29 here, since a higher one with the
        // second pass below 1 percent was settled by rule 1.
        report.verdict(QStringLiteral("telecine") + QStringLiteral(" (3)"));
        return report.text();
    }

    // Rule 4: what else differs between the passes.
    report.verdict(passDifferenceVerdict(c));
    return report.text();
}

QString interlacingVerdict(const QString &report)
{
    // Takes the first arrow and skips its three characters. The "0->1" in the count lines does not
    // match, as it has no equals sign. The rule number stays in the result, as in "interlaced
    // (5)", and trimming removes surrounding white space.
    const int arrow = report.indexOf(QLatin1String("=> "));
    return arrow < 0 ? QString() : report.mid(arrow + 3).trimmed();
}
