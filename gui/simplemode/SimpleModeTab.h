#pragma once

#include "core/gui/VdxTabWidget.h"

#include <QList>
#include <QString>

class ContainerNode;
class QLabel;
class VdxContainerTreeWidget;

namespace Ui {
class SimpleModeTabClass;
}

// The reduced input tab: input, output, the kind of input and the handling
// of each stream. It analyses nothing and builds no jobs; every request goes
// out as a signal to the input tab (VdxMainTab) or the main window, and the
// analysed containers come back through setContainers.
//
// Set-up by the main window, in this order:
//   auto *tab = new SimpleModeTab(window);
//   tab->setIconsDisabled(disableIcons);
//   tab->init(new SimpleModeMediator(window, mainTabModel));
//   simpleInput -> VdxMainTab::setInput(QString)
//   simpleInputPushButtonClicked -> VdxMainTab::on_inputPushButton_clicked
//   simpledModeDVDInput -> VdxMainTab::on_dvdInputCheckBox_toggled
//   simpledModeBluRayInput -> VdxMainTab::on_bluraySupportCheckBox_toggled
//   simpleSetOutputClicked -> VdxMainTab::on_outputPushButton_clicked
//   addJobToQueue -> the window's job creation
//   VdxMainTab::currentInputs -> setContainers
//   the encoder tabs' and audio area's profile refreshes -> refreshVideoProfiles / refreshAudioProfiles
//   tab->setHomeDir(settingsFolder);
class SimpleModeTab : public VdxTabWidget
{
    Q_OBJECT
public:
    explicit SimpleModeTab(QWidget *parent = nullptr);
    ~SimpleModeTab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

    void setHomeDir(const QString &folder);
    QString homeDir() const { return m_homeDir; }
    void removeDonateButton();
    // Tool tip after the model's kind of input, icon after the argument.
    void updateInputButton(bool dvdInput);

    VdxContainerTreeWidget *containerTree() const;
    // Beside "Add to Queue": why a request was refused or what the queued
    // job will lack; an empty text hides it.
    void showQueueNotice(const QString &text, bool problem);
    // A lead line and its items (the reasons of a refusal), see showNotice.
    void showQueueNotice(const QString &lead, const QStringList &items, bool problem);

public slots:
    void setContainers(QList<ContainerNode *> *containers);
    void refreshVideoProfiles();
    void refreshAudioProfiles();
    void setDragAndDropInput(const QString &input);

    void on_inputPushButton_clicked();
    void on_outputPushButton_clicked();
    void on_dvdInputCheckBox_toggled(bool state);
    void on_bluraySupportCheckBox_toggled(bool state);
    void on_addToQueuePushButton_clicked();

signals:
    void simpleInput(const QString &input);
    void simpleInputPushButtonClicked();
    void simpledModeDVDInput(bool state);
    void simpledModeBluRayInput(bool state);
    void simpleSetOutputClicked();
    void addJobToQueue();

private:
    void registerFields();

    Ui::SimpleModeTabClass *ui = nullptr;
    QLabel *m_queueNotice = nullptr;
    QString m_homeDir;
};
