#pragma once

#include "core/gui/VdxTabWidget.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>

class QLabel;

namespace Ui {
class VdxFilteringTabClass;
}

// The filtering tab: deinterlacing and telecine, picture filters,
// post-processing, speed change and, with AviSynth, the AviSynth filter page.
// It holds no settings logic: its widgets are bound by key to FilteringModel
// through the FilteringMediator, its page menu writes "filterStack" through
// the mediator, and its buttons only ask (signals) for a preview, a script
// preview or an interlacing check.
//
// Wiring (main window): construct with the window as parent and the
// AviSynth-available flag, setIconsDisabled, connect showPreview to the
// preview, checkInterlacing to FilteringMediator::checkInterlacing,
// showAvisynthPreview to the script preview and showAvisynthScript to the
// script view; init(mediator); with AviSynth, addAvisynthFilterWidget; then
// setIcons once the defaults are loaded and setAvisynthPreviewAvailable
// whenever the global settings are saved.
class VdxFilteringTab : public VdxTabWidget
{
    Q_OBJECT
public:
    VdxFilteringTab(QWidget *parent, bool avisynth);
    ~VdxFilteringTab() override;

    void setupUi() override;
    // The mediator is shared with the other FilteringModel views: the tab
    // keeps it but never deletes it.
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

    void setAvisynthPreviewAvailable(bool available);
    // Appended behind the AviSynth page's spacer; the page owns it from then on.
    void addAvisynthFilterWidget(QWidget *widget);

    // Every widget the tab binds, with its FilteringModel key, in binding
    // order (the menu bar, bound last, only once the page menu exists).
    QList<QPair<QString, QObject *>> registrations() const;

    // The fields FilteringModel leaves out of its XML form: state of the
    // current input and of the tab, never settings.
    static QStringList xmlExcludedFields();

signals:
    // audio only, crop view, chapter view, dual view
    void showPreview(QList<bool> flags);
    void showAvisynthPreview();
    void showAvisynthScript();
    void checkInterlacing();

private slots:
    void on_previewPushButton_clicked();
    void on_avisynthPreviewPushButton_clicked();
    void on_interlaceCheckPushButton_clicked();
    void on_menuComboBox_currentIndexChanged(const QString &text);
    void on_filterStackedWidget_currentChanged(int index);

private:
    QList<QPair<QString, QObject *>> formRegistrations() const;
    void createPageMenu();

    std::unique_ptr<Ui::VdxFilteringTabClass> m_ui;
    QLabel *m_pageIndicator = nullptr;
    QObject *m_menuBar = nullptr;
    bool m_avisynth = false;
};
