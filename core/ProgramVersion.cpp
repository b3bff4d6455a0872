/*
 * Turns each version text into a list of digit strings and compares two lists place by place, the
 * first difference deciding. The numbers stay text throughout, so their length has no limit from
 * an integer type.
 */
#include "core/ProgramVersion.h"

#include <QStringList>

namespace {

// The digit runs of the leading version number, leading zeros dropped.
QStringList versionComponents(const QString &text)
{
    int at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    if (at < text.size() && (text.at(at) == QLatin1Char('v') || text.at(at) == QLatin1Char('V')))
        ++at;
    // A digit must follow directly: "v.5" gives the empty list, which hasVersionNumber reads as no
    // version.
    if (at >= text.size() || text.at(at) < QLatin1Char('0') || text.at(at) > QLatin1Char('9'))
        return {};
    QStringList components;
    QString current;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            current += c;
        } else if (c == QLatin1Char('.')) {
            components << current;
            current.clear();
        } else {
            break;
        }
    }
    // The loop stores a run only at a dot, so the last one is added here; even "0" thus yields one
    // component.
    components << current;
    for (QString &component : components) {
        int zeros = 0;
        while (zeros < component.size() && component.at(zeros) == QLatin1Char('0'))
            ++zeros;
        // "007" becomes "7" and "0" becomes empty, equal to what value() returns past the end of
        // the shorter list, so 1.0 equals 1.
        component.remove(0, zeros);
    }
    return components;
}

int compareComponents(const QString &a, const QString &b)
{
    // Without leading zeros the longer digit run is the larger number.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = versionComponents(a);
    const QStringList right = versionComponents(b);
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        const int order = compareComponents(left.value(i), right.value(i));
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

bool hasVersionNumber(const QString &text)
{
    return !versionComponents(text).isEmpty();
}
