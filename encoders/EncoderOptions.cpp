#include "encoders/EncoderOptions.h"

#include <QRegularExpression>
#include <QVector>

namespace {

// The numbers of a value such as "1:0.15" or "-2", or nothing when any part
// is no number (an option name never is one).
bool numbersOf(const QString &text, QVector<double> &numbers)
{
    if (text.isEmpty() || text.startsWith(QLatin1String("--")))
        return false;
    const QStringList parts = text.split(QLatin1Char(':'));
    numbers.clear();
    for (const QString &part : parts) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (!ok)
            return false;
        numbers.append(value);
    }
    return true;
}

int indexOfTokens(const QStringList &call, const QStringList &tokens, int from)
{
    if (tokens.isEmpty())
        return -1;
    for (int i = qMax(0, from); i + tokens.size() <= call.size(); ++i) {
        bool match = true;
        for (int k = 0; k < tokens.size() && match; ++k)
            match = EncoderOptions::sameArgument(call.at(i + k), tokens.at(k));
        if (match)
            return i;
    }
    return -1;
}

} // namespace

namespace EncoderOptions {

QStringList optionTokens(const QString &optionText)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return optionText.split(blanks, Qt::SkipEmptyParts);
}

bool sameArgument(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    QVector<double> left;
    QVector<double> right;
    return numbersOf(a, left) && numbersOf(b, right) && left == right;
}

int indexOfOption(const QStringList &call, const QString &optionText, int from)
{
    return indexOfTokens(call, optionTokens(optionText), from);
}

bool containsOption(const QStringList &call, const QString &optionText)
{
    return indexOfOption(call, optionText) >= 0;
}

int removeOption(QStringList &call, const QString &optionText)
{
    const QStringList tokens = optionTokens(optionText);
    int removed = 0;
    int at = indexOfTokens(call, tokens, 0);
    while (at >= 0) {
        for (int k = 0; k < tokens.size(); ++k)
            call.removeAt(at);
        ++removed;
        at = indexOfTokens(call, tokens, at);
    }
    return removed;
}

} // namespace EncoderOptions

int countContainedOptions(const QStringList &call, const QStringList &optionTexts)
{
    int found = 0;
    for (const QString &option : optionTexts)
        if (EncoderOptions::containsOption(call, option))
            ++found;
    return found == optionTexts.size() ? -1 : found;
}

QStringList removeOptionsAndInsert(QStringList call, const QStringList &optionTexts, int position,
                                   const QStringList &insertion)
{
    for (const QString &option : optionTexts)
        EncoderOptions::removeOption(call, option);
    if (position != -1) {
        int at = qBound(0, position, call.size());
        for (const QString &item : insertion)
            call.insert(at++, item);
    }
    return call;
}
