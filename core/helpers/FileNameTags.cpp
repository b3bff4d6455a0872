/*
 * Carries facts about an audio file in its name and reads them back. appendNameTags writes the tag
 * block, removeNameTags cuts it off, and each grab function takes one value out of a path's file
 * name. Apart from the delay, a value runs from its tag to the next underscore, so an id or
 * language must hold no underscore itself or it reads back cut short.
 */
#include "core/helpers/FileNameTags.h"

#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The text behind a tag: a name may start with the tag (without its leading
// underscore) or carry it after an underscore, where its first or last
// occurrence counts. False when the name holds no such tag.
bool textAfterTag(const QString &name, const QString &tag, bool lastOccurrence, QString &rest)
{
    // The form at the start is tried first and wins over later tags, whatever lastOccurrence says.
    // For "_aid_" and the name "aid_3_x" the four characters "aid_" are skipped, which leaves
    // "3_x".
    if (name.startsWith(tag.mid(1))) {
        rest = name.mid(tag.size() - 1);
        return true;
    }
    const int position = lastOccurrence ? name.lastIndexOf(tag) : name.indexOf(tag);
    if (position < 0)
        return false;
    rest = name.mid(position + tag.size());
    return true;
}

} // namespace

// With a delay of -40, language "eng" and audio id "2", the name "x" becomes
// "x_aid_2_lang_eng_DELAY_-40ms". When no tag applies, the name stays as it is.
void appendNameTags(int delay, QString &name, const QString &language, const QString &audioId,
                    const QString &stretch, const QString &internalId)
{
    QStringList tags;
    if (!internalId.isEmpty())
        tags << QStringLiteral("iId_") + internalId;
    if (!audioId.isEmpty())
        tags << QStringLiteral("aid_") + audioId;
    if (!language.isEmpty())
        tags << QStringLiteral("lang_") + language;
    if (delay != 0)
        tags << QStringLiteral("DELAY_") + QString::number(delay) + QStringLiteral("ms");
    if (!stretch.isEmpty() && stretch != QLatin1String("1-1")) {
        QString factor = stretch;
        factor.replace(QLatin1Char('/'), QLatin1Char('-'));
        // This tag brings its own leading underscore, so after the join two stand before it:
        // "25/24" ends the name as "__VdxMkvStretch_25-24V". A "/" would act as a folder separator
        // in a file name.
        tags << QStringLiteral("_VdxMkvStretch_") + factor + QLatin1Char('V');
    }
    if (!tags.isEmpty())
        name += QLatin1Char('_') + tags.join(QLatin1Char('_'));
}

void removeNameTags(QString &name)
{
    if (name.isEmpty())
        return;
    sendMessage(TOOLS, QStringLiteral("  remove audio infos from"), name);
    struct Tag {
        const char *tag;
        const char *label;
    };
    static const Tag tags[] = {
        {"_VdxMkvStretch_", "   without VdxMkvStretch"},
        {"_aid_", "   without aid"},
        {"_lang_", "   without lang"},
        {"_DELAY_", "   without DELAY"},
    };
    // Each cut works on what the one before it left, so tags in another order go too:
    // "x_lang_en_aid_2" becomes "x_lang_en", then "x". An internal id in front of the first cut
    // stays, as this table has no entry for it.
    for (const Tag &tag : tags) {
        const QString withUnderscore = QLatin1String(tag.tag);
        int position = name.indexOf(withUnderscore);
        if (position < 0)
            position = name.indexOf(withUnderscore.mid(1));
        if (position >= 0) {
            name.truncate(position);
            sendMessage(TOOLS, QLatin1String(tag.label), name);
        }
    }
    sendMessage(TOOLS, QStringLiteral("  -> new name"), name);
}

QString grabAudioIdFromFilename(const QString &path)
{
    if (path.isEmpty()) {
        sendMessage(PROCESSING, QStringLiteral("grabAudioIdFromFilename -> found nothing to grab"));
        return QString();
    }
    sendMessage(PROCESSING, QStringLiteral("grabAudioIdFromFilename"), path);
    QString rest;
    // The last audio id counts here, so "x_aid_1_aid_2" gives "2"; the language reader takes the
    // first tag instead.
    if (!textAfterTag(getFileName(path), QStringLiteral("_aid_"), true, rest)) {
        sendMessage(PROCESSING, QStringLiteral(" -> found no aid_(1)"));
        return QString();
    }
    if (rest.isEmpty()) {
        sendMessage(PROCESSING, QStringLiteral(" -> did end with _aid_, empty now"));
        return QString();
    }
    const int end = rest.indexOf(QLatin1Char('_'));
    if (end >= 0) {
        const QString id = rest.left(end);
        sendMessage(PROCESSING, QStringLiteral(" -> audio id(1)"), id);
        return id;
    }
    sendMessage(PROCESSING, QStringLiteral(" -> audio id(2)"), rest);
    return rest;
}

QString grabLanguageFromFilename(const QString &path)
{
    if (path.isEmpty())
        return QString();
    sendMessage(PROCESSING, QStringLiteral("grabLanguageFromFilename"), path);
    QString rest;
    if (!textAfterTag(getFileName(path), QStringLiteral("_lang_"), false, rest))
        return QString();
    const int end = rest.indexOf(QLatin1Char('_'));
    if (end >= 0)
        rest.truncate(end);
    // Length is the sole test for a language code: "x_lang_eng_DELAY_5ms" gives "eng", while
    // "x_lang_german" gives an empty text.
    if (rest.size() != 2 && rest.size() != 3)
        return QString();
    sendMessage(PROCESSING, QStringLiteral(" -> language"), rest);
    return rest;
}

namespace {

// The delay tag of the file name; empty when it has none. Only the file name
// counts (a folder named like a tag must not give its files a delay), and
// the tag must stand on its own: "DELAY_-40ms" or the demuxers' "DELAY
// -40ms", at the start or after "_" or a blank, ended by "_", ".", a blank
// or the end of the name. The last such tag wins.
QString delayTagOf(const QString &path)
{
    // The end of the tag is looked at but not consumed, because the same "_" may open the next
    // tag. In "a_DELAY_5ms_DELAY_7ms" both tags match that way and 7 wins; a consumed "_" would
    // hide the second one.
    static const QRegularExpression delayTag(
        QStringLiteral("(?:^|[_ ])DELAY[ _](-?\\d+)ms(?=[_. ]|$)"));
    const QString name = getWholeFileName(path);
    QString delay;
    QRegularExpressionMatchIterator matches = delayTag.globalMatch(name);
    while (matches.hasNext())
        delay = matches.next().captured(1);
    return delay;
}

} // namespace

// Tells a tag of 0 ms from a missing tag, which grabDelayFromFilename reports alike as "0".
bool hasDelayTag(const QString &path)
{
    return !path.isEmpty() && !delayTagOf(path).isEmpty();
}

QString grabDelayFromFilename(const QString &path)
{
    const QString noDelay = QStringLiteral("0");
    if (path.isEmpty()) {
        sendMessage(PROCESSING, QStringLiteral("grabDelayFromFilename -> found nothing to grab"));
        return noDelay;
    }
    sendMessage(PROCESSING, QStringLiteral("grabDelayFromFilename"), path);
    const QString delay = delayTagOf(path);
    if (delay.isEmpty()) {
        sendMessage(PROCESSING, QStringLiteral("->DELAY 0"));
        return noDelay;
    }
    sendMessage(PROCESSING, QStringLiteral("-> delay"), delay);
    // The digits are passed on as text without a range check, so the number may be larger than an
    // int holds.
    return delay;
}

QString grabInternalIdFromFilename(const QString &path)
{
    if (path.isEmpty()) {
        sendMessage(PROCESSING,
                    QStringLiteral("grabInternalIdFromFilename -> empty input -> nothing to grab"));
        return QString();
    }
    sendMessage(PROCESSING, QStringLiteral("grabInternalIdFromFilename"), path);
    const QString name = getFileName(path);
    const QString tag = QStringLiteral("_iId_");
    QString rest;
    // Here a tag inside the name goes before one at its start, the reverse of textAfterTag:
    // "iId_3_iId_5" gives "5".
    const int position = name.indexOf(tag);
    if (position >= 0) {
        rest = name.mid(position + tag.size());
    } else if (name.startsWith(tag.mid(1))) {
        rest = name.mid(tag.size() - 1);
    } else {
        sendMessage(PROCESSING, QStringLiteral(" -> no iId found,.."));
        return QString();
    }
    const int end = rest.indexOf(QLatin1Char('_'));
    if (end >= 0) {
        const QString id = rest.left(end);
        sendMessage(PROCESSING, QStringLiteral(" -> iId"), id);
        return id;
    }
    // Without a closing underscore the rest must be a whole number other than 0 that fits an int.
    // So "x_iId_7" gives "7" and "x_iId_ab" nothing, while "x_iId_ab_c" was already answered with
    // "ab" above.
    bool isNumber = false;
    const int value = rest.toInt(&isNumber, 10);
    if (!isNumber || value == 0)
        return QString();
    sendMessage(PROCESSING, QStringLiteral(" -> iId"), rest);
    return rest;
}

void stripEntryPrefixes(QString &entry)
{
    static const char *const prefixes[] = {"HE-AAC:", "KEEP:", "DEFAULT:", "KEEPHEAD:",
                                           "TIMECODE:", "CONVERT:", "FORCED:"};
    // Markers may be stacked in any order, so the search starts over after each removal:
    // "KEEP:FORCED:x" becomes "FORCED:x", then "x". The loop ends because each further round needs
    // a removal that shortens the entry.
    bool stripped = true;
    while (stripped) {
        stripped = false;
        for (const char *prefix : prefixes) {
            if (entry.startsWith(QLatin1String(prefix))) {
                // The first colon is the marker's own, as each marker holds just one, at its end.
                // That colon also keeps "KEEP:" from matching "KEEPHEAD:".
                entry.remove(0, entry.indexOf(QLatin1Char(':')) + 1);
                stripped = true;
                break;
            }
        }
    }
}
