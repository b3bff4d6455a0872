#pragma once

#include "core/process/ToolProcess.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Copies the font attachments (otf, ttf, ttc) of a Matroska file into a
// folder with mkvextract's attachments mode. Fonts already in the folder are
// never overwritten. The attachment names come from the file, so only a plain
// base name is used, and only when the target stays inside the folder. The
// main window's controls are locked ("disableGui") from the start of a call
// until its one "enableGui".
class MkvFontExtractor : public QObject
{
    Q_OBJECT
public:
    explicit MkvFontExtractor(QObject *parent = nullptr);

    void setMkvExtract(const QString &path) { m_mkvExtract = path; }
    // attachments: one descriptor per attachment, "id:*,*:file name[:*,*:...]".
    void extractFonts(const QStringList &attachments, const QString &input, const QString &outputFolder);

    // mkvextract's arguments for the fonts still missing in the folder;
    // empty when there is nothing to extract.
    QStringList createCall(const QStringList &attachments, const QString &outputFolder) const;
    // The attachment's name when it can be a file name of its own in a
    // folder, else empty.
    static QString safeAttachmentName(const QString &name);

private slots:
    void handleMkvExtractOutput(ToolProcess::Channel channel, const QString &text);
    void processFinished(const ToolProcess::Outcome &outcome);

private:
    QString m_mkvExtract;
    QString m_input;
};
