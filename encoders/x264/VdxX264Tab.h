#pragma once

#include "encoders/VideoTab.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QLabel;
class QRadioButton;
class X264CommandLineImporter;
class x264ModelGuiMediator;

namespace Ui {
class x264ConfigurationClass;
}

// The x264 settings tab: every setting of x264Model as a widget on seven
// pages, bound through x264ModelGuiMediator. Simple mode shows the pages
// "Main" and "Misc" only; the "Misc" page has a page menu of its own. The tab
// keeps no settings itself and writes the model only through the mediator.
class x264Configuration : public VideoTab
{
    Q_OBJECT
public:
    x264Configuration(QWidget *parent, const QString &homeDir);
    ~x264Configuration() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;
    void loadVideoProfile(const QString &name) override;
    QString getProfilePath() override;

    // Drops the widget of an option the installed x264 lacks ("showMbTypes");
    // other names change nothing.
    void removeOptionWidget(const QString &name);

    // Every (field, widget object name) pair the tab binds, in page order.
    static const QList<QPair<QString, QString>> &fieldBindings();
    // The fields profiles and defaults files leave out.
    static QStringList xmlExcludedFields();

public slots:
    void refreshVideoProfiles() override;
    void simpleAdvancedChanged(bool value);
    void buildAndSaveZones();

private slots:
    void on_importLinePushButton_clicked();
    void on_timecodeOutPushButton_clicked();
    void on_timecodeInPushButton_clicked();
    void on_mediaInfoImportPushButton_clicked();
    void on_adjustToInputPushButton_clicked();
    void on_saveSamePushButton_clicked();
    void on_menusComboBox_currentIndexChanged(const QString &triggerName);
    void on_miscStackedWidget_currentChanged(int);
    void on_applyPresetPushButton_clicked();
    void on_applyTunePushButton_clicked();
    void on_x264LoadVideoProfilePushButton_clicked();
    void on_encodingTypComboBox_currentIndexChanged(const QString &encodingTyp);
    void on_addZonePushButton_clicked();
    void on_delZonePushButton_clicked();
    void on_modZonePushButton_clicked();
    void on_qpPushButton_clicked();
    void on_custMatPushButton_clicked();
    void on_statsPushButton_clicked();
    void on_x264DeleteVideoProfilePushButton_clicked();
    void on_x264SaveVideoProfilePushButton_clicked();

private:
    void removeAdvancedPages();
    void restoreAdvancedPages();
    void buildPageMenu();
    void registerWidgets();
    void saveVideoProfile(bool same);
    // Where the save dialogs for files next to the output start.
    QString outputFolder() const;
    // A picked file into a field; a cancelled dialog changes nothing.
    void pickFile(bool save, const QString &caption, const QString &filter, const QString &folder,
                  const QString &field, bool nativeSeparators, const QString &suffix = QString());
    // Tells the user which options a loaded profile adds to the x264 call.
    void showCommandLineAddition();
    x264ModelGuiMediator *x264Mediator() const;

    std::unique_ptr<Ui::x264ConfigurationClass> m_ui;
    QString m_homeDir;
    std::unique_ptr<X264CommandLineImporter> m_commandLineImporter;
    // The advanced pages by their titles, kept while simple mode shows none.
    QMap<QString, QWidget *> m_advancedPages;
    QPointer<QRadioButton> m_simpleModeButton;
    // The menu bar's corner label, showing the current "Misc" sub-page.
    QPointer<QLabel> m_pageIndicator;
    QPointer<QCheckBox> m_showMbTypesCheckBox;
};
