#pragma once

#include "core/gui/VdxTabWidget.h"

#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace Ui {
class VdxMiscTabClass;
}

// The "Config" tab: the one view of GlobalDataModel. Its twelve pages are
// chosen through a section menu; about two hundred widgets are bound to the
// model's fields by name. Around the settings it carries the commands for
// tool paths and default folders, defaults and global profiles, profile
// lists and profile combinations, Matroska tag additions, the custom font
// folder and the shortcut overview; most of them end in one of its signals,
// which the main window, the tool manager and the global profile handler
// receive.
class VdxMiscTab : public VdxTabWidget
{
    Q_OBJECT
public:
    VdxMiscTab(QWidget *parent, bool styleOnCommandLine, bool styleSheetOnCommandLine);
    ~VdxMiscTab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

    // The section lists the tab and its mediator share.
    static QStringList mainSections();
    static QStringList outputSections();
    // Page object name -> section title, by page index.
    static QList<QPair<QString, QString>> pages();

    // The folder of a profile kind: 0 audio, 1 video, 2 combos, 3 global;
    // another kind ends behind "profiles/".
    QString profileFolder(int kind) const;

    // Fills the global profile list from the global profile folder.
    Q_INVOKABLE void refreshGlobalProfiles();
    // The folder the watch-folder monitor watches.
    Q_INVOKABLE void showMonitoredFolder(const QString &folder);
    // The hint image behind the tag-addition list.
    void setQueueBackground(bool show);

    // The widget of an object name of the form (null when the binding
    // removed it); for the main window's wiring and for tests.
    QWidget *formWidget(const QString &objectName) const;

signals:
    void resetDefaults();
    void saveDefaults();
    void reloadDefaults();
    void deleteGlobalProfile(QString name);
    void loadGlobalProfile(QString name);
    void saveGlobalProfile();
    void reset(QString modelName);
    void save(QString modelName);
    void reload(QString modelName);
    void stayOnTop();
    void refreshAv(QStringList combos);
    void setAV(QString videoEncoder, QString video, QString audio);
    void getVersionFor(QString toolname, QString path);
    void minimizeSize();
    void clearToolInfos();
    void popupToolVersions();

public slots:
    void refreshVideoProfiles();
    void refreshAudioProfiles();
    void refreshAVCombos();
    void applyAvCombo(const QString &name);
    void on_SaveDefaultPushButton_clicked();

protected slots:
    void on_defaultInputPathPushButton_clicked();
    void on_defaultOutputPathPushButton_clicked();
    void on_defaultTempPathPushButton_clicked();
    void on_ResetDefaultsPushButton_clicked();
    void on_ReloadDefaultPushButton_clicked();
    void on_deleteGlobalProfilePushButton_clicked();
    void on_saveGlobalProfilePushButton_clicked();
    void on_loadGlobalProfilePushButton_clicked();
    void on_ffmpegPushButton_clicked();
    void on_mencoderPushButton_clicked();
    void on_mplayerPushButton_clicked();
    void on_tsMuxeRPushButton_clicked();
    void on_mp4BoxPushButton_clicked();
    void on_mp4fpsmodPushButton_clicked();
    void on_mkvmergePushButton_clicked();
    void on_mkvextractPushButton_clicked();
    void on_telxccPushButton_clicked();
    void on_mkvinfoPushButton_clicked();
    void on_x264PushButton_clicked();
    void on_clipmeterPushButton_clicked();
    void on_framescopePushButton_clicked();
    void on_avs2yuvPushButton_clicked();
    void on_mediaInfoPushButton_clicked();
    void on_soxPushButton_clicked();
    void on_neroAacEncPushButton_clicked();
    void on_oggencPushButton_clicked();
    void on_aftenPushButton_clicked();
    void on_flacclPushButton_clicked();
    void on_framecounterPushButton_clicked();
    void on_flvextractclPushButton_clicked();
    void on_bdsup2subPushButton_clicked();
    void on_vpxencPushButton_clicked();
    void on_vStripFreeIfoPushButton_clicked();
    void on_namedPipePushButton_clicked();
    void on_cudaEncPushButton_clicked();
    void on_imgBurnPushButton_clicked();
    void on_fhgaacencPushButton_clicked();
    void on_divX265PushButton_clicked();
    void on_lsdvdPushButton_clicked();
    void grabFile(const QString &name);
    void on_resetSelectedPushButton_clicked();
    void on_reloadSelectedPushButton_clicked();
    void on_saveSelectedPushButton_clicked();
    void on_saveComboPushButton_clicked();
    void on_deleteComboPushButton_clicked();
    void on_editComboPushButton_clicked();
    void on_qaacPushButton_clicked();
    void on_dcaencPushButton_clicked();
    void on_opusencPushButton_clicked();
    void on_delaycutPushButton_clicked();
    void on_lamePushButton_clicked();
    void on_faacPushButton_clicked();
    void on_fdkaacPushButton_clicked();
    void on_showShortCutsPushButton_clicked();
    void on_clearFontFolderPushButton_clicked();
    void on_clearToolInfosPushButton_clicked();
    void on_x265PushButton_clicked();
    void on_editMkvTagPushButton_clicked();
    void on_addMkvTagPushButton_clicked();
    void on_removeMkvTagPushButton_clicked();
    void on_mkvTagAdditionListWidget_currentTextChanged(const QString &currentText);
    void on_menuComboBox_currentIndexChanged(const QString &triggerName);
    void on_miscStackedWidget_currentChanged(int index);
    void on_windowStyleComboBox_currentIndexChanged(const QString &value);
    void on_qtStyleComboBox_currentIndexChanged(const QString &value);
    void on_autoloadContainerTagsCheckBox_toggled(bool value);
    void on_stayOnTopCheckBox_toggled(bool value);
    void on_toolVersionsPushButton_clicked();
    void on_kvazaarPushButton_clicked();

public:
    // The default folder the user picks for a kind ("input", "output",
    // "temp"): absolute, without a trailing separator; empty when cancelled.
    QString chooseDefaultFolder(const QString &kind);
    // The text of the keyboard-shortcut overview.
    static QString shortCutOverview();

    // The title a user knows the area of a settings model by.
    static QString areaTitle(const QString &modelName);

private:
    void bindFields();
    void runSlotsAfterBinding();
    void bind(const QString &field, QWidget *widget);
    // Deletes a widget of the form and clears the form's pointer to it.
    template <typename Widget>
    static void removeWidget(Widget *&widget)
    {
        delete widget;
        widget = nullptr;
    }
    void chooseFolderFor(const QString &kind, const QString &field);
    void toolPathTyped(const QString &tool, QLineEdit *edit);
    // An option whose tool is missing says so in its tool tip (and so in the
    // help panel), naming the tool.
    void showToolNeeds();
    // The model chosen in a defaults-bar list; an ERROR when there is none.
    QString selectedModel(const QString &field) const;
    // The defaults-bar lists show the areas by their titles while their
    // fields keep the model names: the list follows the field, a choice
    // sets the field.
    void bindDefaultsChoice(const QString &field, QComboBox *box);
    void showDefaultsChoices(const QString &field, QComboBox *box);
    // Profiles and combinations.
    QString findProfileFile(const QString &folder, const QString &name, const QString &suffix) const;
    QString findVideoProfile(const QString &name, QString *encoderFolder = nullptr) const;
    QString findInProfileFolder(int kind, const QString &name, const QString &suffix) const;
    QString findAudioProfile(const QString &name) const;
    QString findCombination(const QString &name) const;
    bool checkVideoProfile(const QString &name);
    bool checkAudioProfile(const QString &name);
    bool ensureCombosFolder(QString &path);
    bool readCombination(const QString &name, QString &path, QString &video, QString &audio);

    std::unique_ptr<Ui::VdxMiscTabClass> ui;
    QLabel *pageIndicator;
    bool styleOnCommandLine;
    bool styleSheetOnCommandLine;
};
