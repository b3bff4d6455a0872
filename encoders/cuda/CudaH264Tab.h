#pragma once

#include "encoders/VideoTab.h"

#include <QString>

#include <memory>

namespace Ui {
class cudaH264TabClass;
}

// The settings page of the CUDA H.264 area: the fields of cudaH264Model on
// the pages "Main" and "Frame", bound through the area's mediator, and the
// area's video profiles.
class CudaH264Tab : public VideoTab
{
    Q_OBJECT
public:
    CudaH264Tab(QWidget *parent, const QString &homeDir);
    ~CudaH264Tab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;
    void loadVideoProfile(const QString &name) override;
    QString getProfilePath() override;

public slots:
    void refreshVideoProfiles() override;

private slots:
    void on_cudaH264LoadVideoProfilePushButton_clicked();
    void on_cudaH264DeleteVideoProfilePushButton_clicked();
    void on_cudaH264SaveVideoProfilePushButton_clicked();
    void on_saveSamePushButton_clicked();

private:
    void saveVideoProfile(bool saveSame);

    QString m_homeDir;
    std::unique_ptr<Ui::cudaH264TabClass> m_ui;
};
