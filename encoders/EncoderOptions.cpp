/*
 * Searches, shortens and filters encoder calls held as argument lists. Option texts are split into
 * tokens, and indexOfTokens compares these item by item through sameArgument; finding, counting
 * and removing all rest on that search. The file option filter works separately:
 * classifyFileOption judges one argument against the rules, and the listing and removing functions
 * act on its verdict. encoderStreamFile only builds an output path.
 */
#include "encoders/EncoderOptions.h"

#include "core/helpers/PathHelpers.h"

#include <QRegularExpression>
#include <QVector>

namespace {

// The numbers of a value such as "1:0.15" or "-2", or nothing when any part
// is no number (an option name never is one).
bool numbersOf(const QString &text, QVector<double> &numbers)
{
    // Rejects long option names before any parsing; a single dash has to pass, because "-2" is a
    // number.
    if (text.isEmpty() || text.startsWith(QLatin1String("--")))
        return false;
    // Each part must parse, so "1:" fails on its empty second part. The vector may then be partly
    // filled and counts only when true is returned.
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
    // No tokens would match at every position, and removeOption would then loop forever, removing
    // nothing each time.
    if (tokens.isEmpty())
        return -1;
    // A negative start is raised to 0, and the bound stops where too few items remain for a full
    // match.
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
    // Vectors of different length are unequal, so "1.0" equals "1" but "1:0" does not.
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
        // The index stays the same because each removal moves the next item of the match down to
        // it.
        for (int k = 0; k < tokens.size(); ++k)
            call.removeAt(at);
        ++removed;
        at = indexOfTokens(call, tokens, at);
    }
    return removed;
}

namespace {

// WithValue means that the following argument is the value and must go too; ValueAttached means
// that the argument goes alone.
enum class FileOptionKind { Other, WithValue, ValueAttached };

FileOptionKind classifyFileOption(const QString &argument, const FileOptionRules &rules)
{
    // Grouped with ValueAttached because nothing behind it is its value; only the marker itself is
    // dropped.
    if (argument == QLatin1String("--"))
        return FileOptionKind::ValueAttached;
    if (argument.startsWith(QLatin1String("--"))) {
        const int equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        // Shadowing is tested before the prefix search, otherwise an encoder's own option would be
        // taken for a shortened file option.
        if (name.size() <= 2 || rules.shadowingOptions.contains(name))
            return FileOptionKind::Other;
        for (const QString &option : rules.longOptions) {
            // The known option must start with the typed name, not the reverse: "--out" hits
            // "--output", but "--output-x" does not.
            if (option.startsWith(name))
                return equals < 0 ? FileOptionKind::WithValue : FileOptionKind::ValueAttached;
        }
        return FileOptionKind::Other;
    }
    if (argument.size() < 2 || argument.at(0) != QLatin1Char('-'))
        return FileOptionKind::Other;
    // Walks a run of short options. With "w" as a flag and "o" as a file letter, "-wo" ends on "o"
    // and takes the next argument, while "-wofile" carries its value.
    for (int i = 1; i < argument.size(); ++i) {
        const QChar letter = argument.at(i);
        if (rules.shortFileLetters.contains(letter))
            return i == argument.size() - 1 ? FileOptionKind::WithValue : FileOptionKind::ValueAttached;
        if (!rules.shortFlagLetters.contains(letter))
            return FileOptionKind::Other; // a value follows, or no option at all ("-1")
    }
    return FileOptionKind::Other;
}

} // namespace

QStringList fileOptionArguments(const QStringList &arguments, const FileOptionRules &rules)
{
    QStringList found;
    // Each argument is judged alone, so the result names the options but not a value standing in
    // the next argument.
    for (const QString &argument : arguments) {
        if (classifyFileOption(argument, rules) != FileOptionKind::Other)
            found << argument;
    }
    return found;
}

QStringList withoutFileOptionArguments(const QStringList &arguments, const FileOptionRules &rules, bool *removed)
{
    QStringList kept;
    bool any = false;
    for (int i = 0; i < arguments.size(); ++i) {
        switch (classifyFileOption(arguments.at(i), rules)) {
        case FileOptionKind::Other:
            kept << arguments.at(i);
            break;
        case FileOptionKind::WithValue:
            // When the option is the last argument there is no value to skip, and the loop simply
            // ends.
            ++i; // its value goes with it
            any = true;
            break;
        case FileOptionKind::ValueAttached:
            any = true;
            break;
        }
    }
    if (removed)
        *removed = any;
    return kept;
}

} // namespace EncoderOptions

QString encoderStreamFile(const QString &outputPath, bool noMuxAndSplit, const QString &tempFolder,
                          const QString &extension)
{
    if (outputPath.trimmed().isEmpty())
        return QStringLiteral("OUTPUTFILE");
    QString folder = noMuxAndSplit ? getFolder(outputPath) : tempFolder.trimmed();
    // Stops at one character so that "/" survives as the root folder, which is then joined without
    // another slash.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString name = getFileName(outputPath) + extension;
    if (folder.isEmpty())
        return name;
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

int countContainedOptions(const QStringList &call, const QStringList &optionTexts)
{
    int found = 0;
    for (const QString &option : optionTexts)
        if (EncoderOptions::containsOption(call, option))
            ++found;
    // With three texts, two hits give 2 and three give -1, so callers must test for -1 before
    // treating the result as a count.
    return found == optionTexts.size() ? -1 : found;
}

QStringList removeOptionsAndInsert(QStringList call, const QStringList &optionTexts, int position,
                                   const QStringList &insertion)
{
    // Removal comes first, so position refers to the shortened call, and inserted items are never
    // removed even if they match a text in the list.
    for (const QString &option : optionTexts)
        EncoderOptions::removeOption(call, option);
    if (position != -1) {
        // Only -1 means no insertion; other values are clamped, so in a call of 4 items -5 becomes
        // 0 and 9 becomes 4.
        int at = qBound(0, position, call.size());
        // The index advances with each item, which keeps the insertion in its given order.
        for (const QString &item : insertion)
            call.insert(at++, item);
    }
    return call;
}
