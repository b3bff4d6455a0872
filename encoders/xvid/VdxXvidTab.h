#pragma once

#include "encoders/VideoTab.h"

#include <QMap>
#include <QPointer>
#include <QRadioButton>
#include <QString>

#include <memory>

class QTabWidget;

namespace Ui {
class VdxXvidTabClass;
}

// The Xvid settings tab: its five pages bound to XvidModel through the area's
// mediator, the Simple/Advanced switch in the corner of its page bar (the
// simple view keeps only "Main"), the statistics-file and matrix pickers, the
// zone editor and the area's video profiles.
class VdxXvidTab : public VideoTab
{
    Q_OBJECT
public:
    VdxXvidTab(QWidget *parent, const QString &settingsFolder);
    ~VdxXvidTab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;
    void loadVideoProfile(const QString &name) override;
    QString getProfilePath() override;

    QTabWidget *pageTabWidget() const;
    QRadioButton *simpleModeButton() const { return m_simpleModeButton; }

public slots:
    void refreshVideoProfiles() override;
    // true: only "Main"; false: all five pages.
    void simpleAdvancedChanged(bool simple);

private slots:
    void on_custMatPushButton_clicked();
    void on_statsPushButton_clicked();
    void on_addZonePushButton_clicked();
    void on_delZonePushButton_clicked();
    void on_modZonePushButton_clicked();
    void on_xvidLoadVideoProfilePushButton_clicked();
    void on_xvidSaveVideoProfilePushButton_clicked();
    void on_xvidDeleteVideoProfilePushButton_clicked();
    void on_saveSamePushButton_clicked();

private:
    void bindFields();
    void showSimpleView();
    void showAdvancedView();
    // The folder of the job's output, else the default output folder.
    QString statisticsStartFolder() const;
    void saveVideoProfile(bool saveSame);

    std::unique_ptr<Ui::VdxXvidTabClass> m_ui;
    const QString m_settingsFolder;
    // The advanced pages by title; they stay alive while out of the page bar.
    QMap<QString, QWidget *> m_pages;
    QPointer<QRadioButton> m_simpleModeButton;
};
