/*
 * Builds, appends and removes the entries of "taggingList" for the tag view and for names given to
 * subtitle and video tracks. A stream entry is kind, title, language and stream joined by ';'; a
 * container entry holds title, genre, comment and cover instead. Values are checked before an
 * entry is put together, because the list is plain text that is split again at its separators.
 * Each change writes the whole list back through setValue; which streams are still untagged is
 * worked out in TagModel's service, not here.
 */
#include "chapters/tags/TagModelMediator.h"

#include "chapters/tags/TagModel.h"
#include "core/CommandText.h"
#include "core/gui/Presenter.h"
#include "core/helpers/EscapedText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/subtitles/SubtitleQueueEntry.h"

#include <QDir>

namespace {
const QString taggingListField = QStringLiteral("taggingList");
}

TagModelMediator::TagModelMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("TagModelMediator"));
}

// A ';' would shift the fields of an entry, and the list separator would cut it in two. An empty
// value passes, so callers test for that themselves.
bool TagModelMediator::isAllowedTagValue(const QString &value)
{
    if (value.contains(QLatin1Char(';')) || value.contains(CommandText::listSeparator()))
        return false;
    for (const QChar c : value) {
        // Tab is tested by itself, so its refusal does not depend on holdsControlCharacter.
        if (c == QLatin1Char('\t') || holdsControlCharacter(QString(c)))
            return false;
    }
    return true;
}

// Takes what follows the last "- " and drops closing brackets: "English (en - eng)" gives "eng".
// Using the last one keeps a "- " inside the language name from being taken for the divider.
// Without "- " the result is empty, which addStreamTag treats as no language.
QString TagModelMediator::shortLanguageOf(const QString &entry)
{
    const int at = entry.lastIndexOf(QStringLiteral("- "));
    if (at < 0)
        return QString();
    return entry.mid(at + 2).remove(QLatin1Char(')')).trimmed();
}

QString TagModelMediator::currentUntaggedStream(const QString &kind) const
{
    if (kind == QLatin1String("Audio"))
        return getString(QStringLiteral("untaggedAudioStreams"));
    if (kind == QLatin1String("Video"))
        return getString(QStringLiteral("untaggedVideoStreams"));
    if (kind == QLatin1String("Subtitle"))
        return getString(QStringLiteral("untaggedSubtitleStreams"));
    return QString();
}

// kind has to be "Audio", "Video" or "Subtitle" with the capital: it becomes the prefix of the
// entry, and in lower case the start of the field names, such as "audioName" and "audioNameTag".
// Another kind finds no stream and ends with the first message.
void TagModelMediator::addStreamTag(const QString &kind)
{
    const QString stream = currentUntaggedStream(kind);
    const QString lower = kind.toLower();
    if (stream.isEmpty()) {
        sendMessage(POPUP, tr("no untagged %1 streams available -> nothing to do").arg(lower));
        return;
    }
    QString title;
    // A text left in the title field counts only while its switch is on.
    if (getBool(lower + QStringLiteral("Name")))
        title = getString(lower + QStringLiteral("NameTag"));
    if (!isAllowedTagValue(title)) {
        sendMessage(ERROR, tr("Sorry, entries are not allowed to contain ';' or '%1'.").arg(CommandText::listSeparator()));
        return;
    }
    QString language;
    if (getBool(lower + QStringLiteral("Language")))
        language = shortLanguageOf(getString(lower + QStringLiteral("LanguageTag")));
    // A language that cannot be stored is dropped without a message, while a bad title stops the
    // whole operation. The title can still be added alone.
    if (!isAllowedTagValue(language))
        language.clear();
    if (title.isEmpty() && language.isEmpty()) {
        sendMessage(POPUP, tr("language and title are empty -> nothing to do"));
        return;
    }
    // Title "Main" without a language gives "Audio;Main;;" followed by the stream. The empty field
    // has to stay, because the stream is found by counting three ';'.
    QString entry = kind + QLatin1Char(';') + title + QLatin1Char(';') + language + QLatin1Char(';') + stream;
    const QString current = getString(taggingListField);
    if (!current.isEmpty())
        entry.prepend(CommandText::listSeparator());
    setValue(taggingListField, current + entry);
    sendMessage(TAGS, QStringLiteral("taggingList changed to"), getString(taggingListField));
}

// Gives a subtitle its title without the tag view. Burned-in subtitles are not in
// subtitleStreams(), so a name for one of them, like one for an unknown file, has no effect.
void TagModelMediator::nameSubtitleTrack(const QString &subtitleFile, const QString &name)
{
    const auto *tags = qobject_cast<const TagModel *>(model());
    const QString title = name.trimmed();
    if (!tags || title.isEmpty() || subtitleFile.isEmpty())
        return;
    if (!isAllowedTagValue(title)) {
        sendMessage(LOG, MessageText(tr("The name %1 of the subtitle %2 holds \";\", \"%3\" or a line break and "
                                        "cannot be passed on; the subtitle is muxed without it."))
                             .arg(title, subtitleFile, CommandText::listSeparator().trimmed()));
        return;
    }
    for (const QString &stream : tags->subtitleStreams()) {
        // The path in the queue entry may be quoted, so it is unquoted before comparing. The tag
        // gets the complete queue entry as its stream, since the refresh compares with that.
        if (unquotePath(SubtitleQueue::valueAt(stream, SubtitleQueue::SubtitleFile)) == subtitleFile) {
            appendNamedTag(QStringLiteral("Subtitle"), title, stream);
            return;
        }
    }
}

// The input has to equal one of the model's inputs exactly; otherwise nothing is added. Unlike a
// subtitle's queue entry, the input must pass the same character check as the title.
void TagModelMediator::nameVideoTrack(const QString &input, const QString &name)
{
    const auto *tags = qobject_cast<const TagModel *>(model());
    const QString title = name.trimmed();
    if (!tags || title.isEmpty() || !tags->videoInputs().contains(input))
        return;
    if (!isAllowedTagValue(title) || !isAllowedTagValue(input)) {
        sendMessage(LOG, MessageText(tr("The name %1 of the video of %2 holds \";\", \"%3\" or a line break and "
                                        "cannot be passed on; the video is muxed without it."))
                             .arg(title, input, CommandText::listSeparator().trimmed()));
        return;
    }
    appendNamedTag(QStringLiteral("Video"), title, input);
}

// An entry that already exists for the stream wins, so a title the user has set is not replaced
// and a repeated call adds nothing.
void TagModelMediator::appendNamedTag(const QString &kind, const QString &title, const QString &stream)
{
    const QString current = getString(taggingListField);
    const QString prefix = kind + QLatin1Char(';');
    for (const QString &line : current.split(CommandText::listSeparator(), Qt::SkipEmptyParts)) {
        // section from field 3 returns the rest of the line including further ';', so streams
        // holding that character compare in full.
        if (line.startsWith(prefix) && line.section(QLatin1Char(';'), 3) == stream)
            return;
    }
    // The double ';' leaves the language empty.
    const QString entry = prefix + title + QStringLiteral(";;") + stream;
    setValue(taggingListField, current.isEmpty() ? entry : current + CommandText::listSeparator() + entry);
    sendMessage(TAGS, QStringLiteral("taggingList changed to"), getString(taggingListField));
}

void TagModelMediator::addContainerTag()
{
    const QString current = getString(taggingListField);
    // The list may hold one container entry. The prefix counts only at the start of the list or
    // right after a separator, so the same text inside a stream name does not block the entry.
    if (current.contains(CommandText::listSeparator() + QStringLiteral("Container;"))
        || current.startsWith(QLatin1String("Container;"))) {
        sendMessage(POPUP, tr("There's already a tagging entry for the container."));
        return;
    }
    QStringList values;
    // All four values are checked before anything is written, so a refused one leaves the list
    // untouched. This order fixes the indexes used in the call below.
    for (const char *name : {"containerName", "containerGenre", "containerComment", "containerCover"}) {
        const QString field = QLatin1String(name);
        const QString value = getBool(field) ? getString(field + QStringLiteral("Tag")) : QString();
        if (!isAllowedTagValue(value)) {
            sendMessage(ERROR,
                        tr("Sorry, entries are not allowed to contain ';' or '%1'.").arg(CommandText::listSeparator()));
            return;
        }
        values << value;
    }
    appendContainerEntry(values.at(3), values.at(0), values.at(2), values.at(1), QStringLiteral("Container"), current);
}

void TagModelMediator::appendContainerEntry(const QString &cover, const QString &title, const QString &comment,
                                            const QString &genre, const QString &kind, const QString &current)
{
    if (cover.isEmpty() && title.isEmpty() && comment.isEmpty() && genre.isEmpty())
        return;
    QString list = current;
    if (!list.isEmpty())
        list += CommandText::listSeparator();
    // Title "A", genre "Rock" and cover "c.png" give "Container;A;Rock;;c.png;". The empty last
    // element makes the closing ';'.
    list += QStringList{kind, title, genre, comment, cover, QString()}.join(QLatin1Char(';'));
    setValue(taggingListField, list);
}

void TagModelMediator::selectCover(QWidget *parent, const QString &startFolder)
{
    const QString chosen = presenter()->getOpenFileName(parent, tr("Select picture file"), startFolder,
                                                        tr("image files") + QStringLiteral(" (*.jpg *.jpeg *.png)"));
    // Cancelling keeps the cover chosen before.
    if (chosen.isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(chosen);
    // The ending is checked again because the dialog's filter does not guarantee it. The
    // lower-case copy lets "X.PNG" pass, and the path is stored with its own case.
    const QString lower = path.toLower();
    if (!lower.endsWith(QLatin1String("jpg")) && !lower.endsWith(QLatin1String("jpeg"))
        && !lower.endsWith(QLatin1String("png"))) {
        sendMessage(POPUP, tr("Cover needs to be *.jpg, *.jpeg or *.png."));
        return;
    }
    setValue(QStringLiteral("containerCoverTag"), path);
}

// row counts the entries in list order, with empty parts included, so a caller has to number its
// rows in the same way. A row outside the list changes nothing.
void TagModelMediator::removeTag(int row)
{
    QStringList entries = getString(taggingListField).split(CommandText::listSeparator());
    if (row < 0 || row >= entries.size())
        return;
    entries.removeAt(row);
    setValue(taggingListField, entries.join(CommandText::listSeparator()));
}
