#pragma once

#include "encoders/VideoTab.h"

#include <QString>

#include <memory>

namespace Ui {
class VdxProResTabClass;
}

// The ProRes settings tab: the encoder and the ProRes profile, bound to
// ProResModel through ProResMediator, and the area's video profiles
// (folder "ProRes").
class VdxProResTab : public VideoTab
{
    Q_OBJECT
public:
    VdxProResTab(QWidget *parent, const QString &homeFolder);
    ~VdxProResTab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;
    void loadVideoProfile(const QString &name) override;
    QString getProfilePath() override;

public slots:
    void refreshVideoProfiles() override;

private slots:
    void on_proResLoadVideoProfilePushButton_clicked();
    void on_proResSaveVideoProfilePushButton_clicked();
    void on_proResDeleteVideoProfilePushButton_clicked();
    void on_proResSamePushButton_clicked();

private:
    void saveVideoProfile(bool saveSame);

    std::unique_ptr<Ui::VdxProResTabClass> m_ui;
    QString m_homeFolder;
};
