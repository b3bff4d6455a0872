#pragma once

#include "core/gui/ModelGuiMediator.h"

class QWidget;

// Builds and checks the entries of TagModel's "taggingList": entries joined
// by " ### ", each ';'-separated and led by its kind.
//   "Container;title;genre;comment;cover;" (six parts, at most one entry)
//   "Video;title;language;<input path>"
//   "Audio;title;language;<audio queue entry>" (its own ';' parts follow)
//   "Subtitle;title;language;<subtitle queue entry>"
// The language is the two-letter code. A value that holds ';', " ### " or a
// control character would shift the list's parts and is refused.
class TagModelMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    TagModelMediator(QObject *parent, VidraxModel *model);

    // kind: "Video", "Audio" or "Subtitle".
    void addStreamTag(const QString &kind);
    void addContainerTag();
    void selectCover(QWidget *parent, const QString &startFolder);
    void removeTag(int row);

    QString currentUntaggedStream(const QString &kind) const;

public slots:
    // The name the input gives the subtitle in that file, as the tag of its
    // queue entry, unless the entry has a tag already (the user's stays).
    // A name the list can't hold is left out, which the log says.
    void nameSubtitleTrack(const QString &subtitleFile, const QString &name);
    // The same for the video of an input: its name as the input's video tag.
    void nameVideoTrack(const QString &input, const QString &name);

public:

    // Whether a tag value can stand in the list unchanged.
    static bool isAllowedTagValue(const QString &value);
    // The two-letter code of a language list entry ("German (ger/deu - de)").
    static QString shortLanguageOf(const QString &entry);

private:
    // "kind;title;;stream", unless a tag of that kind names the stream.
    void appendNamedTag(const QString &kind, const QString &title, const QString &stream);
    void appendContainerEntry(const QString &cover, const QString &title, const QString &comment,
                              const QString &genre, const QString &kind, const QString &current);
};
