/*
 * Decides whether two language spellings mean the same language and translates between two- and
 * three-letter codes. sameLanguage works on the texts alone, while both translations scan the
 * shared languages table in its order and return the first entry that fits. Translations compare
 * the code exactly as given, case included, and answer an unknown code with an empty text.
 */
#include "core/helpers/Languages.h"

#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"

namespace {

// Demands a slash in the text, so a single code without one is left to the caller's own equality
// test.
bool slashPartEquals(const QString &text, const QString &code)
{
    return text.contains(QLatin1Char('/')) && text.split(QLatin1Char('/')).contains(code);
}

} // namespace

bool sameLanguage(const QString &first, const QString &second)
{
    const QString a = first.trimmed().toLower();
    const QString b = second.trimmed().toLower();
    if (a == b)
        return true;
    // Only the longer text is taken apart as a descriptor. With "German (ger/deu - de)" and "deu",
    // the bracket content "ger/deu - de" splits at the dash; "de" does not fit, but "ger/deu" has
    // "deu" as a slash part, so the answer is true.
    QString longer = a.size() >= b.size() ? a : b;
    const QString shorter = a.size() >= b.size() ? b : a;
    // Two empty texts have already matched as equal; an empty text against a filled one must not
    // match.
    if (shorter.isEmpty())
        return false;
    const int open = longer.indexOf(QLatin1Char('('));
    if (open < 0)
        return slashPartEquals(longer, shorter);
    longer = longer.mid(open + 1);
    const int close = longer.indexOf(QLatin1Char(')'));
    if (close >= 0)
        longer.truncate(close);
    const int dash = longer.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        if (longer.mid(dash + 1).trimmed() == shorter)
            return true;
        longer = longer.left(dash).trimmed();
    }
    return longer == shorter || slashPartEquals(longer, shorter);
}

bool languageListContains(const QString &language, const QStringList &list)
{
    for (const QString &entry : list) {
        sendMessage(GUI, QLatin1String(" comparing ") + entry + QLatin1String(" and ") + language);
        if (sameLanguage(language, entry)) {
            sendMessage(GUI, QStringLiteral("  found"));
            return true;
        }
    }
    return false;
}

QString getShortLanguageTwoForLanguageThree(const QString &code)
{
    if (code.size() != 3) {
        sendMessage(LOG, QStringLiteral("FOUND NO 2-Language for"), code);
        return QString();
    }
    sendMessage(PROCESSING, QStringLiteral("getShortLanguageTwoForLanguageThree"), code);
    for (const QString &entry : qAsConst(languages)) {
        // Searching for the last bracket keeps a language name that has brackets of its own from
        // being taken for the codes.
        QString codes = entry.mid(entry.lastIndexOf(QLatin1Char('(')) + 1);
        const int close = codes.indexOf(QLatin1Char(')'));
        if (close >= 0)
            codes.truncate(close);
        // An entry without this separator has no two-letter code to give.
        if (!codes.contains(QLatin1String(" - ")))
            continue;
        const QStringList parts = codes.split(QLatin1String(" - "));
        // Languages with a bibliographic and a terminological code ("ger/deu")
        // are found by either of them.
        if (parts.size() == 2 && parts.at(0).split(QLatin1Char('/')).contains(code))
            return parts.at(1);
    }
    return QString();
}

QString getLongLanguageThreeForLanguageTwo(const QString &code, bool bibliographic)
{
    sendMessage(PROCESSING, QStringLiteral("getLongLanguageThreeForLanguageTwo"), code);
    if (code.size() != 2) {
        sendMessage(PROCESSING, QStringLiteral("FOUND NO 3-Language for"), code);
        return QString();
    }
    // The separator in front and the bracket behind make the code match as a whole field: "de"
    // becomes " - de)".
    const QString ending = QLatin1String(" - ") + code + QLatin1Char(')');
    for (const QString &rawEntry : qAsConst(languages)) {
        const QString entry = rawEntry.trimmed();
        if (!entry.endsWith(ending))
            continue;
        const QString codes = entry.mid(entry.indexOf(QLatin1Char('(')) + 1);
        // For "German (ger/deu - de)" this leaves "ger/deu", from which the flag picks "ger" or
        // "deu".
        const QString threeLetter = codes.left(codes.indexOf(QLatin1String(" - ")));
        QString result;
        if (!threeLetter.contains(QLatin1Char('/')))
            result = threeLetter;
        else if (bibliographic)
            result = threeLetter.left(threeLetter.indexOf(QLatin1Char('/')));
        else
            result = threeLetter.mid(threeLetter.indexOf(QLatin1Char('/')) + 1);
        result = result.trimmed();
        sendMessage(PROCESSING, QStringLiteral(" -> language"), result);
        return result;
    }
    sendMessage(LOG, QStringLiteral("FOUND NO 3-Language for"), code);
    return QString();
}
