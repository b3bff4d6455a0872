#pragma once

#include "core/gui/VdxTabWidget.h"

#include <QList>
#include <QString>

#include <memory>

class AudioModelMediator;
class QAction;
class QLabel;
class QMenu;
class QPoint;

namespace Ui {
class VdxAudioTabClass;
}

// The view of the audio settings area. Nearly every widget is bound by name
// to an AudioModel field through the area's AudioModelMediator; the tab's own
// code builds the form and menus, edits the audio queue list, removes the
// choices of encoders whose tools are missing and hands button clicks to the
// mediator.
//
// Wiring (main window): create it with the window as parent together with
// AudioModel and AudioModelMediator, then init(mediator), setIcons(),
// setQueueBackground(true); connect showPreview(QList<bool>) to the preview;
// call removeEncoder for every missing audio tool and clearAudioQueue when the
// queues of all areas are emptied.
class VdxAudioTab : public VdxTabWidget
{
    Q_OBJECT
public:
    explicit VdxAudioTab(QWidget *parent = nullptr);
    ~VdxAudioTab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

    // Takes away the choice of an encoder (or format) whose tool is missing;
    // its widgets are deleted for good.
    void removeEncoder(const QString &name);
    void clearAudioQueue();
    // The hint image behind the empty queue list.
    void setQueueBackground(bool show);

    QMenu *queueMenu() const { return m_queueMenu; }

signals:
    // audio only, crop view, chapter view, dual view
    void showPreview(QList<bool> flags);

private slots:
    void on_resetToVideoPushButton_clicked();
    void on_audioInputPushButton_clicked();
    void on_loadAudioProfilePushButton_clicked();
    void on_saveAudioProfilePushButton_clicked();
    void on_saveSamePushButton_clicked();
    void on_deleteAudioProfilePushButton_clicked();
    void on_addAudioPushButton_clicked();
    void on_audioUpPushButton_clicked();
    void on_audioDownPushButton_clicked();
    void on_removeAudioPushButton_clicked();
    void on_previewPushButton_clicked();
    void on_importMeguiAudioPushButton_clicked();
    void refreshAudioQueue();
    void on_audioListWidget_itemsMoved();
    void audioListMenuRequested(const QPoint &position);
    void audioAction(QAction *action);
    void on_audioListWidget_currentTextChanged(const QString &currentText);
    void on_menuComboBox_currentIndexChanged(const QString &menuName);
    void on_audioEncodingRadioButton_toggled(bool value);
    void on_audioFilteringRadioButton_toggled(bool value);
    void on_currentAudioComboBox_currentIndexChanged(const QString &value);
    void on_grabDelayCheckBox_toggled(bool value);
    void on_audioInputLineEdit_textChanged(const QString &text);

private:
    AudioModelMediator *audioMediator() const;
    void createQueueMenu();
    void createPageMenus();
    void registerWidgets();
    void setField(const QString &field, bool value);
    void disableField(const QString &field);
    void skipFields(const QStringList &fields);
    template <typename Widget>
    static void deleteWidget(Widget *&widget)
    {
        delete widget;
        widget = nullptr;
    }

    std::unique_ptr<Ui::VdxAudioTabClass> m_ui;
    QMenu *m_queueMenu = nullptr;
    QLabel *m_pageIndicator = nullptr;
};
