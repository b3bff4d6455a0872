#pragma once

#include "encoders/VideoTab.h"

#include <QString>

#include <memory>

namespace Ui {
class VdxVP8TabClass;
}

// The VP8/VP9 settings tab: every user-facing field of VP8Model on four
// pages, bound through VP8Mediator, and the area's video profiles (folder
// "vp8"). Pages and enabled states follow the fields the VP8/VP9 logic
// service sets; the tab keeps no setting of its own.
class VdxVP8Tab : public VideoTab
{
    Q_OBJECT
public:
    VdxVP8Tab(QWidget *parent, const QString &homeFolder);
    ~VdxVP8Tab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;
    void loadVideoProfile(const QString &name) override;
    QString getProfilePath() override;

    // The rate-control modes the model's codec offers, as the encoding mode
    // choices.
    void adjustEncodingModes();

public slots:
    void refreshVideoProfiles() override;

private slots:
    void on_vp8LoadVideoProfilePushButton_clicked();
    void on_vp8SaveVideoProfilePushButton_clicked();
    void on_vp8DeleteVideoProfilePushButton_clicked();
    void on_saveSamePushButton_clicked();
    void on_statsPushButton_clicked();

private:
    void saveVideoProfile(bool saveSame);
    void registerWidgets();

    std::unique_ptr<Ui::VdxVP8TabClass> m_ui;
    QString m_homeFolder;
};
