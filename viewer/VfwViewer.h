#pragma once
// The one window of framescope: shows the frames of one AviSynth script,
// steps through them and, in cut mode, builds the list of frame ranges to
// keep, which it prints when it closes.

#include "AvisynthInterface.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class QTemporaryDir;
namespace Ui {
class vfwViewerClass;
}
class ViewerDialogs;

// The source filters a script uses, as far as the Info edit needs them.
struct SourceFilters
{
    bool ffmpegSource = false;
    bool mpeg2source = false;
    bool dgnvsource = false;
    bool ffms2Script = false;
    QString ffmsScriptPath;
};

class vfwViewer : public QWidget
{
    Q_OBJECT
public:
    vfwViewer(QWidget *parent, const QString &scriptPath, double aspectMultiplier, bool cutMode,
              const QString &cutList);
    // Prints the close report and deletes the temporary script.
    ~vfwViewer() override;

    // Tests answer the dialogs; the window does not own them.
    void setDialogs(ViewerDialogs *dialogs);

    int initScriptEnvironment(int startFrame, const QString &cutList);
    void cleanUpScriptEnvironment();
    void releaseScriptEnvironment();
    void showFrame(int n);
    bool isValidCut(int start, int end);
    void parseCuts(const QString &cutList);
    void refreshCutMarks();
    QString padFrameNumber(int n) const;

    int frameCount() const { return m_frameCount; }
    int currentFrame() const { return m_currentFrame; }
    QImage currentImage() const { return m_currentImage; }
    QString temporaryScriptPath() const { return m_temporaryScriptPath; }
    QString libraryVersion() const { return m_libraryVersion; }
    bool hasScriptEnvironment() const { return m_env != nullptr; }
    QSize maximumPictureSize() const { return QSize(m_maxPictureWidth, m_maxPictureHeight); }
    // The entries of the cut list, in list order.
    QStringList cuts() const;

    // Script edits for the display options; pure text functions.
    static SourceFilters detectSourceFilter(const QString &content);
    static void addFFInfo(int distributorPosition, const SourceFilters &filters, const QString &content,
                          QString &edited, bool &invokeFFInfo);
    static void addHistogram(const QString &content, QString &edited);
    static void addAspectResize(const QString &content, QString &edited, double multiplier, const QString &resizer);
    static int writeScriptFile(const QString &text, const QString &path);
    // The picture area for a clip of w x h inside the maximum picture size.
    static QSize pictureSize(int w, int h, int maxWidth, int maxHeight);

private slots:
    void on_frameHorizontalSlider_valueChanged(int value);
    void on_nextPushButton_clicked();
    void on_previousPushButton_clicked();
    void on_frameHorizontalSlider_sliderReleased();
    void on_openAvsPushButton_clicked();
    void on_infoCheckBox_toggled();
    void on_histogramCheckBox_toggled();
    void on_saveImagePushButton_clicked();
    void on_setCutStartPushButton_clicked();
    void on_setCutEndPushButton_clicked();
    void on_addCutPushButton_clicked();
    void on_removeCutPushButton_clicked();
    void on_interpolationComboBox_currentIndexChanged(const QString &mode);
    void on_aspectRatioAdjustmentComboBox_currentIndexChanged(const QString &mode);

private:
    int loadScript(int startFrame);
    int importScript(const QString &path);
    int invokeFilter(const char *filter);
    void readClipInfo();
    void deleteEnvironment();
    void abandonScript();
    void deleteTemporaryScript(bool report);
    QString temporaryScriptPathFor(const QString &scriptPath);
    void reloadWithCurrentOptions();
    void insertCut(const QString &entry, int first);
    // Why a range may not join the list, or empty when it may.
    QString cutRefusal(int start, int end) const;
    void setMaximumPictureSizeFromDesktop();

    std::unique_ptr<Ui::vfwViewerClass> ui;
    std::unique_ptr<ViewerDialogs> m_ownDialogs;
    ViewerDialogs *m_dialogs;

    avs::ScriptEnvironment *m_env = nullptr;
    avs::VideoInfo m_videoInfo;
    avs::PClip m_clip;
    avs::Value m_scriptValue{0};
    QString m_scriptPath;
    QString m_libraryVersion;
    QString m_temporaryScriptPath;
    std::unique_ptr<QTemporaryDir> m_temporaryFolder;
    double m_aspectMultiplier;
    bool m_compareMode = false;
    int m_maxPictureWidth = 1920;
    int m_maxPictureHeight = 1080;

    int m_frameCount = 100;
    // The frame count belongs to a clip that is loaded now.
    bool m_frameCountKnown = false;
    int m_currentFrame = -1;
    QString m_lastInterpolation;
    bool m_cutMode;
    QImage m_currentImage;
};
