#pragma once

#include "encoders/VideoTab.h"

#include <QString>

#include <memory>

namespace Ui {
class KvazaarTabClass;
}

// The Kvazaar settings page (main, quantization, frames, VUI, misc) with its
// profile row, bound to KvazaarModel through KvazaarMediator. Profiles live
// in "<home>/profiles/video/Kvazaar"; they never carry the frame size or
// count, which follow the current input.
class KvazaarTab : public VideoTab
{
    Q_OBJECT
public:
    KvazaarTab(QWidget *parent, const QString &homeFolder);
    ~KvazaarTab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

    void loadVideoProfile(const QString &name) override;
    QString getProfilePath() override;

public slots:
    void refreshVideoProfiles() override;

private slots:
    void on_kvazaarLoadVideoProfilePushButton_clicked();
    void on_kvazaarSaveVideoProfilePushButton_clicked();
    void on_kvazaarDeleteVideoProfilePushButton_clicked();
    void on_kvazaarSamePushButton_clicked();
    void on_custMatPushButton_clicked();

private:
    void saveVideoProfile(bool saveSame);

    std::unique_ptr<Ui::KvazaarTabClass> m_ui;
    QString m_homeFolder;
};
