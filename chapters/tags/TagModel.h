#pragma once

#include "core/model/VidraxModel.h"
#include "core/model/VidraxModelService.h"

#include <QStringList>

// The tags of the output: a title and language per video, audio or subtitle
// stream, and the container's title, genre, comment and cover, collected in
// "taggingList" (see TagModelMediator.h for its form). The model follows the
// inputs, the audio queue and the subtitle queue, and offers the streams not
// yet tagged in the three "untagged..." list fields.
class TagModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit TagModel(QObject *parent = nullptr);

    // The fields left out of defaults and profiles; "taggingList" too unless
    // tags are saved.
    static QStringList excludedFieldsFor(bool saveTags);

    void clearTags();
    void setInputs(const QStringList &inputs);

    const QStringList &audioStreams() const { return m_audioStreams; }
    const QStringList &subtitleStreams() const { return m_subtitleStreams; }
    const QStringList &videoInputs() const { return m_videoInputs; }
    bool isRaw() const { return m_raw; }

    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

private:
    void rawCheck(const VidraxModel *other);
    void videoSwitchCheck(const VidraxModel *other);
    void readInputs(const VidraxModel *other);
    void readAudioQueue(const VidraxModel *other);
    void readSubtitleQueue(const VidraxModel *other);
    void updateAudio(const VidraxModel *other);
    void updateVideo(const VidraxModel *other);

    QStringList m_audioStreams;
    QStringList m_subtitleStreams;
    QStringList m_videoInputs;
    bool m_raw = false;
};

// Keeps the switches and the untagged stream lists in step with the tag
// entries, and drops entries whose stream is gone.
class TagInternalLogicService : public VidraxModelService
{
public:
    TagInternalLogicService();
    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

    void refreshUntaggedAudiostreams(TagModel *model);
    void refreshUntaggedSubtitlestreams(TagModel *model);
    void refreshUntaggedVideostreams(TagModel *model);
    // kind: "audio", "video", "subtitle" or "container".
    void removeAllTags(VidraxModel *model, const QString &kind);

    // The stream part of a tag entry: everything after its third ';'.
    static QString streamPartOf(const QString &entry);
    // Removes the entries whose stream part is exactly the stream.
    static void removeAllTagging(const QString &stream, QStringList &entries);

private:
    void refresh(TagModel *model, const QString &prefix, const QStringList &sources, const QString &field,
                 const QString &addField, bool nativeSeparators);
};

TagInternalLogicService &tagInternalLogicService();
