#pragma once

#include "encoders/VideoTab.h"

#include <QString>

#include <memory>

class x265ModelGuiMediator;

namespace Ui {
class X265TabClass;
}

// The settings page of the x265 area: every setting of x265Model that the
// user edits, on six pages, bound through the x265 mediator; the two
// "Apply" buttons of preset and tune; and the user's x265 video profiles.
class X265Tab : public VideoTab
{
    Q_OBJECT
public:
    X265Tab(QWidget *parent, const QString &homeDir);
    ~X265Tab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;
    void loadVideoProfile(const QString &name) override;
    QString getProfilePath() override;
    void saveVideoProfile(bool saveSame);

    // The fields profiles and defaults files leave out.
    static QStringList xmlExcludedFields();

public slots:
    void refreshVideoProfiles() override;

private slots:
    void on_x265LoadVideoProfilePushButton_clicked();
    void on_x265SaveVideoProfilePushButton_clicked();
    void on_x265DeleteVideoProfilePushButton_clicked();
    void on_saveSamePushButton_clicked();
    void on_applyPresetPushButton_clicked();
    void on_applyTunePushButton_clicked();

private:
    void completePresetToolTip();
    void registerWidgets();
    x265ModelGuiMediator *x265Mediator() const;

    QString m_homeDir;
    std::unique_ptr<Ui::X265TabClass> m_ui;
};
