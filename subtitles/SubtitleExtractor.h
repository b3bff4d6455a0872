#pragma once

#include "core/messaging/MessageText.h"
#include "core/process/ToolProcess.h"
#include "core/subtitles/SubtitleExtraction.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

// Extracts subtitle streams into files. Matroska streams are extracted with
// mkvextract, one stream or several in one run; every other kind needs a tool
// this system does not provide (tsMuxeR, telxcc, MP4Box, vStrip) and is
// refused with a message that says so, ending the run with aborted.
//
// Outputs are named after the base the caller gives (a folder and a name in
// it) or the folder alone; what the extractor adds to a name is its track
// number and the extension, so every file stays inside that folder. The
// stream's values are read when a run starts; the streams need not outlive it.
class SubtitleExtractor : public SubtitleExtraction
{
    Q_OBJECT
public:
    SubtitleExtractor(QObject *parent, SelectionHelper *helper, const QString &mkvVersion);
    ~SubtitleExtractor() override;

    void setTool(const QString &name, const QString &path) override;
    void extractSubtitle(StreamNode *stream, bool dvd, const QString &frameRate, int title, const QString &output,
                         bool embed, const QString &extra, bool dvdNav) override;
    void extractAllMkvSubtitle(const QList<StreamNode *> &streams, const QString &output,
                               const QStringList &languages) override;
    void extractAllTsSubtitle(const QList<StreamNode *> &streams, const QString &frameRate, const QString &output,
                              const QStringList &languages, const QString &extra) override;
    void abort() override;

    // The file extension mkvextract writes for a Matroska codec id.
    static QString extensionForCodec(const QString &codec);
    // mkvextract's track id of a Matroska subtitle stream, or -1.
    static int matroskaTrackId(StreamNode *stream);

private:
    void refuse(const MessageText &text);
    void finished(const ToolProcess::Outcome &outcome);
    void startMkvextract(const QStringList &arguments);
    QString toolPath(const QString &name) const { return m_tools.value(name); }

    SelectionHelper *m_selectionHelper;
    QString m_mkvVersion;
    QHash<QString, QString> m_tools;
    QPointer<ToolProcess> m_process;
    QStringList m_outputs;
    bool m_single = false;
    bool m_embed = false;
    bool m_aborted = false;
};
