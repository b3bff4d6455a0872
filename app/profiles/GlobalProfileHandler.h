#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// Global profiles: every settings model of the main window in one XML file
// (document element "VidraxGlobalProfile", one "VidraxModel" element per
// model), kept under a user-chosen name in "profiles/global" of the settings
// folder. The handler writes the file from its parent's models, resolves
// profile names to paths, checks and deletes profile files and asks the main
// window to load one through loadGlobal; the loading itself is the main
// window's.
//
// What a profile can carry is the models' stored form: secret fields (the
// mail password) are never written, and tool-path fields take back only
// existing executable files when the profile is read.
//
// The configuration tab is reached by its signals deleteGlobalProfile(QString),
// saveGlobalProfile() and loadGlobalProfile(QString) and its slot
// refreshGlobalProfiles().
class GlobalProfileHandler : public QObject
{
    Q_OBJECT
public:
    // parent: the main window; saving writes its child models.
    explicit GlobalProfileHandler(QObject *parent);

    void setHomeDir(const QString &homeDir);
    QString homeDir() const { return m_homeDir; }
    // Connects the tab's profile signals to the slots of the same names; a
    // null tab is stored and nothing is connected.
    void setMiscTab(QObject *miscTab);

    // Checks that the profile exists, with the GUI locked while it does; the
    // lock is released again on every ending. True when the argument is
    // empty (nothing locked) or the file exists; false when there is no such
    // file or the name is refused (nothing locked).
    bool loadGlobalProfileFile(const QString &nameOrPath, bool isFullPath);

    // The file name the user chose in the save dialog, ending in ".xml", or
    // empty (cancelled, or no profile folder).
    QString savenameForGlobalProfile();
    // "profiles/global" below the settings folder, created when missing;
    // empty when it cannot be created.
    QString globalProfileFolder();

    // The file of a profile name, below the settings folder as stored.
    QString profilePath(const QString &name) const;
    // A name must stay inside the profile folder: no separator, not "." or "..".
    static bool isValidProfileName(const QString &name);

signals:
    // Sent with the interface locked; a directly connected receiver loads
    // while the lock is held, and the handler releases it afterwards.
    void loadGlobal(const QString &from, bool log);

public slots:
    void deleteGlobalProfile(const QString &name);
    void loadGlobalProfile(const QString &name);
    void saveGlobalProfile();

private:
    // Writes every settings model child of the parent into path; false when
    // the file could not be written (an existing file then stays as it was).
    bool saveProfileTo(const QString &path);
    void refreshMiscTab();
    bool refuseInvalidName(const QString &name);
    bool profileFileExists(const QString &nameOrPath, bool isFullPath);

    QPointer<QObject> m_miscTab;
    QString m_homeDir;
};
