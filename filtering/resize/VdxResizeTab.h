#pragma once

#include "core/gui/VdxTabWidget.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <memory>

class AutoCrop;
class QLabel;
class StreamNode;

namespace Ui {
class VdxResizeTabClass;
}

// The crop and resize tab: crop, resize, letterbox, pixel aspect ratio and
// rotation of the output video. Its widgets are bound by key to
// FilteringModel through the FilteringMediator; the rules that keep those
// fields consistent live in the model's logic service, not here.
//
// The tab runs the black-border detection (AutoCrop) for the current video
// stream, one at a time, and keeps the results per stream and detection
// settings for the program's run, so that asking again applies the known
// crop without running mplayer. Only a detection that applied its result is
// kept.
//
// Wiring (main window): construct, setIconsDisabled, connect showPreview to
// the source preview, init(the FilteringMediator), autocropChecking to the
// input tab; setVideoStream whenever the current video stream changes (before
// the mediator gets it); abortAutoCrop on Shift+F8.
class VdxResizeTab : public VdxTabWidget
{
    Q_OBJECT
public:
    explicit VdxResizeTab(QWidget *parent = nullptr);
    ~VdxResizeTab() override;

    void setupUi() override;
    // The mediator is shared with the other FilteringModel views: the tab
    // keeps it but never deletes it.
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

    void setVideoStream(StreamNode *stream);
    void abortAutoCrop();

    // Every widget the tab binds, with its FilteringModel key, in binding order.
    QList<QPair<QString, QObject *>> registrations() const;

    bool isAutoCropRunning() const { return m_autoCrop != nullptr; }
    const QHash<QString, QString> &autoCropCache() const { return m_autoCropCache; }
    // The cache key of the current stream and detection settings; empty
    // without a stream or mediator.
    QString autoCropCacheKey() const;

signals:
    // audio only, crop view, chapter view, dual view
    void showPreview(QList<bool> flags);
    // true while a detection holds the GUI, false once it has ended
    void autocropChecking(bool running);

public slots:
    void enableTheGui(bool value);
    void autoCropFinished(bool enable = false);

private slots:
    void on_resetCropPushButton_clicked();
    void on_previewPushButton_clicked();
    void on_autoCropPushButton_clicked();
    void on_resizeStackedWidget_currentChanged(int index);
    void on_menuComboBox_currentIndexChanged(const QString &value);
    void on_warnModCheckBox_toggled(bool value);
    void on_warnModComboBox_currentIndexChanged(const QString &value);
    void on_minCropHeightMultDoubleSpinBox_valueChanged(double cropHeight);
    void on_minCropWidthMultDoubleSpinBox_valueChanged(double cropWidth);
    void on_cropPreviewCheckBox_toggled(bool value);
    void on_cropWidthSpinBox_valueChanged(int cropWidth);
    void on_cropHeightSpinBox_valueChanged(int cropHeight);

private:
    void requestAutoCrop();
    void applyCachedCrop(const QString &value);
    QString currentCropText() const;
    void colorCropModWarning();
    void updatePreviewIcon();
    // The labels of the input's resolution, shown only with a video stream.
    QList<QWidget *> inputResolutionRow() const;
    void showInputResolution(bool shown);

    std::unique_ptr<Ui::VdxResizeTabClass> m_ui;
    QLabel *m_pageIndicator = nullptr;
    QPointer<StreamNode> m_videoStream;
    AutoCrop *m_autoCrop = nullptr;
    QHash<QString, QString> m_autoCropCache;
    QString m_keyInProgress;
};
