/*
 * Turns text fields of other models into stream lists and reconciles these with the entries of
 * "taggingList". Other models come in through adjustToModel, which reads one as a whole, or
 * through doUpdate, which handles the changed fields by name. Both fill the member lists and then
 * call the service, which drops entries whose stream is gone, offers the untagged streams and sets
 * the add switches. A change of "taggingList" that reaches handleFieldChange runs all three
 * refreshes, so the member lists must be up to date before the list is written.
 */
#include "chapters/tags/TagModel.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/ResourceTables.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString taggingListField = QStringLiteral("taggingList");

// Free functions have no tr(), so the context is given by hand. Without a translation Qt returns
// the source text, so comparisons with "raw" and "ignore" also work untranslated.
QString translated(const char *text)
{
    return QCoreApplication::translate("TagModel", text);
}

const QString &listSeparator()
{
    static const QString separator = CommandText::listSeparator();
    return separator;
}

} // namespace

TagModel::TagModel(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("TagModel"));
    // value(0) gives an empty string instead of failing if the language table is empty.
    const QString firstLanguage = languages.value(0);
    addStringField(QStringLiteral("containerGroup"), QString());
    addBoolField(QStringLiteral("containerName"), false);
    addStringField(QStringLiteral("containerNameTag"), QString(), false);
    addBoolField(QStringLiteral("containerGenre"), false);
    addStringField(QStringLiteral("containerGenreTag"), QString(), false);
    addBoolField(QStringLiteral("containerComment"), false);
    addStringField(QStringLiteral("containerCommentTag"), QString(), false);
    addBoolField(QStringLiteral("containerCover"), false);
    addStringField(QStringLiteral("containerCoverTag"), QString(), false);
    addStringField(QStringLiteral("audioAdd"), QString(), false);
    addListField(QStringLiteral("untaggedAudioStreams"), QString(), QStringList());
    addBoolField(QStringLiteral("audioName"), false);
    addStringField(QStringLiteral("audioNameTag"), QString(), false);
    addBoolField(QStringLiteral("audioLanguage"), false);
    addListField(QStringLiteral("audioLanguageTag"), firstLanguage, languages, false);
    addStringField(QStringLiteral("subtitleAdd"), QString(), false);
    addListField(QStringLiteral("untaggedSubtitleStreams"), QString(), QStringList());
    addListField(QStringLiteral("untaggedVideoStreams"), QString(), QStringList());
    addBoolField(QStringLiteral("subtitleName"), false);
    addStringField(QStringLiteral("subtitleNameTag"), QString(), false);
    addBoolField(QStringLiteral("subtitleLanguage"), false);
    addListField(QStringLiteral("subtitleLanguageTag"), firstLanguage, languages, false);
    addStringField(QStringLiteral("videoAdd"), QString(), false);
    addBoolField(QStringLiteral("videoName"), false);
    addStringField(QStringLiteral("videoNameTag"), QString(), false);
    addBoolField(QStringLiteral("videoLanguage"), false);
    addListField(QStringLiteral("videoLanguageTag"), firstLanguage, languages, false);
    addStringField(taggingListField, QString());
    addBoolField(QStringLiteral("autoAddContainer"), false);
    addBoolField(QStringLiteral("saveTags"), false);
    addStringField(QStringLiteral("inputs"), QString());
    // Matches the initial false of "saveTags": "taggingList" starts out excluded, and
    // handleFieldChange lifts that once the option is turned on.
    addExcludedFields(excludedFieldsFor(false));
    registerService(&tagInternalLogicService());
}

// The untagged lists and "inputs" are derived from the current job, so they are excluded whatever
// the option says. Only "taggingList" depends on saveTags.
QStringList TagModel::excludedFieldsFor(bool saveTags)
{
    QStringList fields{QStringLiteral("untaggedAudioStreams"), QStringLiteral("untaggedSubtitleStreams"),
                       QStringLiteral("untaggedVideoStreams"), QStringLiteral("inputs")};
    if (!saveTags)
        fields << taggingListField;
    return fields;
}

void TagModel::clearTags()
{
    sendMessage(TAGS, QStringLiteral("Clear all available tags,.."));
    // The sources are emptied before "taggingList" is written below, so a refresh started by that
    // write finds no stream to offer again. m_raw is left as it is.
    m_audioStreams.clear();
    m_subtitleStreams.clear();
    m_videoInputs.clear();
    setValue(QStringLiteral("untaggedSubtitleStreams"), QString());
    setValue(QStringLiteral("untaggedAudioStreams"), QString());
    setValue(QStringLiteral("untaggedVideoStreams"), QString());
    setValue(taggingListField, QString());
}

// Only stores the inputs. The untagged video list and "videoAdd" follow at the next refresh.
void TagModel::setInputs(const QStringList &inputs)
{
    m_videoInputs = inputs;
}

// The sender is recognised by its object name, so renaming one of these models cuts the link
// without an error. Unknown models and null are ignored.
void TagModel::adjustToModel(const VidraxModel *other)
{
    if (!other)
        return;
    const QString name = other->objectName();
    if (name == QLatin1String("MainTabModel")) {
        // The order matters: rawCheck sets the flag and clears the entries first, and readInputs
        // has to fill m_videoInputs before updateVideo tests it. updateAudio uses the audio
        // streams last read from the audio model.
        rawCheck(other);
        videoSwitchCheck(other);
        readInputs(other);
        updateVideo(other);
        updateAudio(other);
    } else if (name == QLatin1String("GlobalDataModel")) {
        setValue(QStringLiteral("saveTags"), other->getBool(QStringLiteral("saveTagInfos")));
    } else if (name == QLatin1String("AudioModel")) {
        readAudioQueue(other);
    } else if (name == QLatin1String("SubtitleModel")) {
        readSubtitleQueue(other);
    }
}

// Handles single changes, where adjustToModel reads everything. The model passed in must be the
// one that owns the changed fields, since the readers fetch their values from it by name.
void TagModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model || changes.isEmpty())
        return;
    // A field may pass through both chains: "input" first sets the video switch and then, unless
    // the container is raw, is read into the stream list.
    for (const QString &field : changes) {
        if (field == QLatin1String("currentContainer"))
            rawCheck(model);
        else if (field == QLatin1String("input"))
            videoSwitchCheck(model);
        else if (field == QLatin1String("saveTagInfos"))
            setValue(QStringLiteral("saveTags"), model->getBool(field));
        // With a raw container no stream lists are read, so no tags are offered from new queue
        // contents. The three cases above still run, which is how a change of "currentContainer"
        // ends this state.
        if (m_raw)
            continue;
        if (field == QLatin1String("subtitleQueue"))
            readSubtitleQueue(model);
        else if (field == QLatin1String("audioQueue"))
            readAudioQueue(model);
        else if (field == QLatin1String("input"))
            readInputs(model);
        else if (field == QLatin1String("videoHandling"))
            updateVideo(model);
        else if (field == QLatin1String("audioHandling"))
            updateAudio(model);
    }
}

// The container is compared as display text, so the translation of "raw" in the "TagModel" context
// has to equal the text the other model holds. Entering raw deletes the entries of all four kinds;
// leaving it only resets the flag and brings none of them back.
void TagModel::rawCheck(const VidraxModel *other)
{
    m_raw = other->getString(QStringLiteral("currentContainer")) == translated("raw");
    if (!m_raw)
        return;
    for (const char *kind : {"video", "audio", "subtitle", "container"})
        tagInternalLogicService().removeAllTags(this, QLatin1String(kind));
}

// Video can be tagged only with an input and while video is not ignored. Otherwise the switch goes
// off and existing video entries are removed.
void TagModel::videoSwitchCheck(const VidraxModel *other)
{
    const bool on = !other->getString(QStringLiteral("input")).isEmpty()
        && other->getString(QStringLiteral("videoHandling")) != translated("ignore");
    setEnabled(QStringLiteral("videoAdd"), on);
    if (!on)
        tagInternalLogicService().removeAllTags(this, QStringLiteral("video"));
}

// Splitting an empty "input" yields one empty string, not an empty list. Later tests therefore
// join and trim the list instead of asking only isEmpty().
void TagModel::readInputs(const VidraxModel *other)
{
    m_videoInputs = other->getString(QStringLiteral("input")).split(CommandText::fieldSeparator());
    tagInternalLogicService().refreshUntaggedVideostreams(this);
}

// The whole text of a queue entry serves as the stream's identity. If an entry changes in the
// audio queue, its old text is no longer among the sources and the tag attached to it is dropped
// by the refresh.
void TagModel::readAudioQueue(const VidraxModel *other)
{
    m_audioStreams = other->getString(QStringLiteral("audioQueue")).split(listSeparator());
    tagInternalLogicService().refreshUntaggedAudiostreams(this);
}

// Empty parts are skipped here, so unlike the audio list this one is really empty for an empty
// queue.
void TagModel::readSubtitleQueue(const VidraxModel *other)
{
    m_subtitleStreams.clear();
    for (const QString &entry : other->getString(QStringLiteral("subtitleQueue")).split(listSeparator())) {
        // A subtitle burned into the picture is no stream of the output.
        if (!entry.isEmpty() && SubtitleQueue::valueAt(entry, SubtitleQueue::EmbedFlag) != QLatin1String("true"))
            m_subtitleStreams << entry;
    }
    tagInternalLogicService().refreshUntaggedSubtitlestreams(this);
}

// Needs m_audioStreams to be read already. An empty queue is stored as one empty string, which
// joins to nothing and keeps "audioAdd" off.
void TagModel::updateAudio(const VidraxModel *other)
{
    sendMessage(TOOLS, QStringLiteral(" updateAudio"));
    const bool ignored = other->getString(QStringLiteral("audioHandling")) == translated("ignore");
    setEnabled(QStringLiteral("audioAdd"), !ignored && !m_audioStreams.join(listSeparator()).trimmed().isEmpty());
    if (ignored)
        tagInternalLogicService().removeAllTags(this, QStringLiteral("audio"));
}

// Goes by the stored inputs, not by the "input" field of the other model, so readInputs has to run
// first when both change.
void TagModel::updateVideo(const VidraxModel *other)
{
    sendMessage(TOOLS, QStringLiteral(" updateVideo"));
    const bool ignored = other->getString(QStringLiteral("videoHandling")) == translated("ignore");
    setEnabled(QStringLiteral("videoAdd"), !ignored && !m_videoInputs.join(listSeparator()).trimmed().isEmpty());
    if (ignored)
        tagInternalLogicService().removeAllTags(this, QStringLiteral("video"));
}

// ---- the rules

TagInternalLogicService::TagInternalLogicService()
{
    m_name = QString();
}

// Only changes of a value count. The service itself also sets list elements and enabled states,
// and those must not start another round.
void TagInternalLogicService::handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                                                const QVariant &value)
{
    if (!model || property != QLatin1String("value"))
        return;
    // Each switch maps to the field it enables: turning on "audioName" makes "audioNameTag"
    // editable, turning it off locks it. A new tag with a switch needs a line here as well as its
    // two fields in the constructor.
    static const QHash<QString, QString> switches = {
        {QStringLiteral("containerName"), QStringLiteral("containerNameTag")},
        {QStringLiteral("containerGenre"), QStringLiteral("containerGenreTag")},
        {QStringLiteral("containerComment"), QStringLiteral("containerCommentTag")},
        {QStringLiteral("containerCover"), QStringLiteral("containerCoverTag")},
        {QStringLiteral("videoName"), QStringLiteral("videoNameTag")},
        {QStringLiteral("videoLanguage"), QStringLiteral("videoLanguageTag")},
        {QStringLiteral("audioName"), QStringLiteral("audioNameTag")},
        {QStringLiteral("audioLanguage"), QStringLiteral("audioLanguageTag")},
        {QStringLiteral("subtitleName"), QStringLiteral("subtitleNameTag")},
        {QStringLiteral("subtitleLanguage"), QStringLiteral("subtitleLanguageTag")},
    };
    const auto found = switches.constFind(field);
    if (found != switches.constEnd()) {
        setEnabled(model, found.value(), value.toBool());
        return;
    }
    if (field == QLatin1String("saveTags")) {
        // Whether the list is saved follows the option whenever it changes.
        model->setFieldExcluded(taggingListField, !value.toBool());
        return;
    }
    // The stream lists exist only in TagModel, so for another kind of model the cast gives null
    // and nothing is refreshed.
    auto *tags = qobject_cast<TagModel *>(model);
    if (field == taggingListField && tags) {
        refreshUntaggedAudiostreams(tags);
        refreshUntaggedSubtitlestreams(tags);
        refreshUntaggedVideostreams(tags);
    }
}

// Example: in "Audio;Main;en;a;b" the third ';' stands after "en", so the result is "a;b". A
// stream may thus hold ';' itself, while title and language may not. With fewer than three ';' the
// result is empty, which refresh takes as nothing to compare.
QString TagInternalLogicService::streamPartOf(const QString &entry)
{
    int at = -1;
    for (int i = 0; i < 3; ++i) {
        at = entry.indexOf(QLatin1Char(';'), at + 1);
        if (at < 0)
            return QString();
    }
    return entry.mid(at + 1);
}

void TagInternalLogicService::removeAllTagging(const QString &stream, QStringList &entries)
{
    sendMessage(TAGS, QStringLiteral("TagInternalLogicService::removeAllTagging"), stream);
    QStringList kept;
    for (const QString &entry : qAsConst(entries)) {
        if (streamPartOf(entry) != stream)
            kept << entry;
    }
    entries = kept;
}

void TagInternalLogicService::refreshUntaggedAudiostreams(TagModel *model)
{
    sendMessage(TAGS, QStringLiteral("refreshUntaggedAudiostreams..."));
    refresh(model, QStringLiteral("Audio;"), model->audioStreams(), QStringLiteral("untaggedAudioStreams"),
            QStringLiteral("audioAdd"), false);
}

// The sources are complete queue entries, not file names, so the stream part of a subtitle tag is
// a complete queue entry too.
void TagInternalLogicService::refreshUntaggedSubtitlestreams(TagModel *model)
{
    sendMessage(TAGS, QStringLiteral("refreshUntaggedSubtitlestreams..."));
    refresh(model, QStringLiteral("Subtitle;"), model->subtitleStreams(), QStringLiteral("untaggedSubtitleStreams"),
            QStringLiteral("subtitleAdd"), false);
}

// Inputs are converted to native separators before the comparison, so a video entry matches only
// if its stream part is written that way.
void TagInternalLogicService::refreshUntaggedVideostreams(TagModel *model)
{
    sendMessage(TAGS, QStringLiteral("refreshUntaggedVideostreams..."));
    refresh(model, QStringLiteral("Video;"), model->videoInputs(), QStringLiteral("untaggedVideoStreams"),
            QStringLiteral("videoAdd"), true);
}

// An entry whose stream is no longer offered is dropped; a stream that has an
// entry is no longer offered. Streams compare exactly, so tags of other
// streams whose text merely contains this one stay.
void TagInternalLogicService::refresh(TagModel *model, const QString &prefix, const QStringList &sources,
                                      const QString &field, const QString &addField, bool nativeSeparators)
{
    QStringList available;
    for (const QString &source : sources)
        available << (nativeSeparators ? QDir::toNativeSeparators(source) : source);
    sendMessage(TAGS, QStringLiteral(" still available streams"), available);
    const QString tags = model->getString(taggingListField);
    QStringList entries;
    if (!tags.isEmpty()) {
        // Audio counts as gone only when the list has no element at all. A list with one empty
        // string goes on to the loop, where each audio entry with a stream is dropped because its
        // stream is not offered.
        const bool none = prefix == QLatin1String("Audio;") ? available.isEmpty()
                                                           : available.join(listSeparator()).trimmed().isEmpty();
        if (none) {
            // "Audio;" becomes "audio", the form removeAllTags expects.
            removeAllTags(model, prefix.chopped(1).toLower());
            return;
        }
        entries = tags.split(listSeparator(), Qt::SkipEmptyParts);
    }
    // Kept apart because available shrinks in the loop. With two entries for one stream, the first
    // takes it from available; the second must still find it in offered, or both entries would be
    // deleted.
    const QStringList offered = available;
    bool changed = false;
    // Iterates over a copy, since removeAllTagging replaces entries during the loop.
    for (const QString &entry : QStringList(entries)) {
        if (!entry.startsWith(prefix))
            continue;
        const QString stream = streamPartOf(entry);
        // An entry without a stream part cannot be matched, so it stays in the list.
        if (stream.isEmpty())
            continue;
        if (!offered.contains(stream)) {
            sendMessage(TAGS, QStringLiteral(" -> removing '") + stream + QStringLiteral("' from tagging list."));
            removeAllTagging(stream, entries);
            changed = true;
        } else {
            sendMessage(TAGS, QStringLiteral(" -> removing '") + stream + QStringLiteral("' from available list."));
            available.removeAll(stream);
        }
    }
    // The list is written only if an entry was dropped. If the write leads back here through
    // handleFieldChange, the inner pass finds those entries gone and does not write again.
    if (changed) {
        const QString newList = entries.join(listSeparator());
        sendMessage(TAGS, QStringLiteral("-> new taggingList"), newList);
        setValue(model, taggingListField, newList);
    }
    sendMessage(TAGS, QStringLiteral("minimizeAndAddUntagged streams"), available);
    // The choices are set before the value, so the value picked next is one of them. With nothing
    // left, value(0) is an empty string and the add switch goes off.
    doSet(model, field, QStringLiteral("elements"), available.join(listSeparator()));
    setValue(model, field, available.value(0));
    setEnabled(model, addField, !available.join(QString()).trimmed().isEmpty());
}

// Entries are found by their prefix: "audio" becomes "Audio;", and an entry such as
// "Audio;Main;en;x" is left out. kind must not be empty, because its first character is accessed
// directly. Entries of other kinds keep their order.
void TagInternalLogicService::removeAllTags(VidraxModel *model, const QString &kind)
{
    sendMessage(TAGS, QStringLiteral("Removing all ") + kind + QStringLiteral(" tags.."));
    QString prefix = kind;
    prefix[0] = prefix.at(0).toUpper();
    prefix += QLatin1Char(';');
    QStringList kept;
    for (const QString &entry : model->getString(taggingListField).split(listSeparator(), Qt::SkipEmptyParts)) {
        if (!entry.startsWith(prefix))
            kept << entry;
    }
    sendMessage(TAGS, QStringLiteral("taggingList"), kept);
    setValue(model, taggingListField, kept.join(listSeparator()));
}

// One instance serves all callers, created at the first call. It takes the model as a parameter
// each time, so the methods here keep no model between calls.
TagInternalLogicService &tagInternalLogicService()
{
    static TagInternalLogicService service;
    return service;
}
