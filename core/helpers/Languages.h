#pragma once

#include <QString>
#include <QStringList>

// Language spellings: descriptors of the languages table ("English (eng - en)",
// "German (ger/deu - de)"), three-letter ISO 639-2 and two-letter ISO 639-1
// codes. Translation between the code forms goes through the languages table.

// Whether two texts (descriptor, code or anything else) denote the same
// language; trimmed, case ignored. A descriptor matches its codes but not its
// bare English name; a two- and a three-letter code never match each other.
bool sameLanguage(const QString &first, const QString &second);
bool languageListContains(const QString &language, const QStringList &list);

// The two-letter code of a three-letter code (either code of a language that
// has two), or an empty text.
QString getShortLanguageTwoForLanguageThree(const QString &code);
// The three-letter code of a two-letter code; where a language has two,
// bibliographic picks the first ("ger") and otherwise the second ("deu").
QString getLongLanguageThreeForLanguageTwo(const QString &code, bool bibliographic);
