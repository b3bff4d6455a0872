#pragma once

#include "core/inputtree/StreamNode.h"
#include "core/model/VidraxModel.h"
#include "core/process/ToolProcess.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class AvisynthFileGenerator;
class InterfaceHold;
class QTemporaryDir;

// The script preview: the AviSynth script the current settings make for the
// current video stream opens in the viewer program (framescope). In cut mode
// the key frames of a Matroska input are listed first (clipmeter), and the
// frame ranges the user keeps in the viewer come back through cutsAndKeys
// when the viewer closes normally.
//
// All files of a run (script, time codes, subtitle styles, key-frame script
// and list) are written into a private folder of this object below the
// temporary folder; nothing found on disk is ever reused. One run at a time;
// every process start holds the interface lock until that process ends.
class AvisynthPreview : public QObject
{
    Q_OBJECT
public:
    explicit AvisynthPreview(QObject *parent = nullptr);
    ~AvisynthPreview() override;

    void setAvisynthFileGenerator(AvisynthFileGenerator *generator);
    void setVideoStream(StreamNode *stream);
    void setTempPath(const QString &path);
    void setFilteringModel(VidraxModel *model);
    void setSubtitleModel(VidraxModel *model);
    void setViewerPath(const QString &path);
    void setClipmeterPath(const QString &path);

    bool isRunning() const { return m_showEnabled; }
    // The viewer's arguments of the current run (script, aspect, cut options).
    QStringList viewerArguments() const { return m_viewerArguments; }

    // The aspect multiplier as the viewer reads it: 6 significant digits.
    static QString aspectText(double multiplier);
    // A kept range of a viewer line "Cut: <first>-<last>" (zero-padded
    // numbers, first <= last); empty for any other line.
    static QString cutFromLine(const QString &line);
    // Whether a cut list can be handed to the viewer: ranges
    // "<first>-<last>" joined by "#".
    static bool isCutList(const QString &text);

signals:
    void cutsAndKeys(const QStringList &cuts, const QStringList &keys);

public slots:
    void show();
    void indexingIsFinished();

protected slots:
    void playerFinished(const ToolProcess::Outcome &outcome);
    void handlePreviewOutput(ToolProcess::Channel channel, const QStringList &lines);
    void handleKeyLogOutput(ToolProcess::Channel channel, const QStringList &lines);
    void keyLogFinished(const ToolProcess::Outcome &outcome);

private:
    QString runFolder();
    QString inRunFolder(const QString &name);
    bool prepareSideFiles(const QString &timecodes, bool burnsOrFilters);
    bool writeTimecodeFile(const QString &timecodes);
    void writeSubtitleStyles();
    void prepareKeyFrameGrabbing(const QString &ffmpegId);
    bool writeTemporaryScript(const QString &script);
    bool buildViewerCall();
    void startViewer(bool cutMode);
    void startProcess(const QString &program, const QStringList &arguments, bool viewer);
    // Ends the run: script removed, lock released, nothing emitted.
    void endRun();
    void removeFile(QString &path);

    AvisynthFileGenerator *m_generator = nullptr;
    QPointer<StreamNode> m_videoStream;
    QString m_currentTempAVS;
    QStringList m_viewerArguments;
    QString m_tempPath;
    QString m_clipmeterPath;
    QStringList m_keyLoggerArguments;
    QString m_keyScriptPath;
    QString m_keyListPath;
    ToolProcess *m_process = nullptr;
    std::unique_ptr<InterfaceHold> m_processHold;
    bool m_showEnabled = false;
    bool m_waitingForIndex = false;
    bool m_cutMode = false;
    QPointer<VidraxModel> m_filteringModel;
    QPointer<VidraxModel> m_subtitleModel;
    QStringList m_cuts;
    QString m_timecodeFile;
    QStringList m_subtitleFiles;
    QString m_viewerPath;
    std::unique_ptr<QTemporaryDir> m_folder;
};
