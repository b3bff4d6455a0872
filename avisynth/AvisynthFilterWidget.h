#pragma once

#include "core/gui/VdxTabWidget.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;

namespace Ui {
class AvisynthFilterWidgetClass;
}

// The AviSynth filter tab: a page menu, a stack of ten filter pages and a row
// with the script view request and the group reset. Every control is bound
// by field name to FilteringModel through the filtering mediator (shared with
// the filtering and resize tabs); the filter rules live in
// AvisynthFilterLogic.
//
// Wiring (main window, only with AviSynth): after the filtering tab has its
// mediator, construct with the window as parent, init(filteringMediator),
// connect showAvisynthScript to the script view, hand the widget to
// VdxFilteringTab::addAvisynthFilterWidget, and later call setIcons with the
// other tabs.
class AvisynthFilterWidget : public VdxTabWidget
{
    Q_OBJECT
public:
    explicit AvisynthFilterWidget(QWidget *parent = nullptr);
    ~AvisynthFilterWidget() override;

    void setupUi() override;
    // The mediator is shared with the other FilteringModel views: the widget
    // keeps it but never deletes it.
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

    void registerWidgets();
    void setupMenu();

    // Every bound widget with its FilteringModel field, in registration order.
    QList<QPair<QString, QObject *>> registrations() const;

    // The fields FilteringModel leaves out of its XML form: facts of the
    // current input and transient state, never settings.
    static QStringList xmlExcludedFields();

    // Checks a logo image for the script: an existing, readable image whose
    // path the script can carry and which fits into the output size. Returns
    // the path to store (native separators) or an empty text; a refusal is
    // reported.
    static QString acceptedLogoPath(const QString &path, int outputWidth, int outputHeight);

signals:
    void showAvisynthScript();

private slots:
    void on_showAvisynthScriptPushButton_clicked();
    void on_logoSelectPushButton_clicked();
    void on_modelResetPushButton_clicked();
    void on_avisynthStackedWidget_currentChanged(int index);

private:
    std::unique_ptr<Ui::AvisynthFilterWidgetClass> m_ui;
    QLabel *m_pageIndicator = nullptr;
    bool m_menuBuilt = false;
};
