#pragma once

#include "core/gui/ModelGuiMediator.h"

#include <QString>

class SubtitleModel;

// Binds SubtitleModel to the subtitle tab (the generic work is the base's),
// switches the tab between its import and extraction pages, and builds the
// queue entry for a subtitle file from the settings made for the next entry.
class SubtitleMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    SubtitleMediator(QObject *parent, SubtitleModel *model);

    // "Import" and "Extract" of the subtitle tab's page selector.
    void handleTrigger(const QString &actionText, const QString &tabName) override;

    // The queue entry (see core/subtitles/SubtitleQueueEntry.h) for the file,
    // or an empty text when no entry is to be added (an unreadable ASS/SSA
    // file, or a second forced entry for the video input; both reported).
    // videoInput: the model's "vidInput" as the caller read it; forceEmbed:
    // burn in regardless of "embedSubtitle".
    QString buildSubtitleEntry(const QString &subtitleFile, const QString &videoInput, bool forceEmbed);

    // "SOURCE_" and the part of the path between "TITLE_" and the next ".";
    // empty when the path holds no "TITLE_".
    static QString sourceTagFor(const QString &path);
    // False (with an ERROR) for an empty or unreadable ASS/SSA file; warns
    // about a Default style whose font name begins with "@".
    static bool checkAssStyles(const QString &path);

private:
    // Null when the entry is refused.
    QString forcedFlagFor(bool embed, bool fromMkv, bool nameForced);
    QString defaultFlagFor(bool embed, bool fromMkv, bool nameDefault);
    bool hasFlaggedEntryForSource(int flagPosition) const;
};
