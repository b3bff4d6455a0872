#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class ModelGuiMediator;
class VidraxModel;
class QDomElement;
class QWidget;

// Named sets of audio settings: one file per profile,
// "<settings folder>/profiles/audio/<name>.xml", in the model XML form of the
// audio model (the fields the model keeps out of that form are neither
// written nor read). Also imports the audio profiles of MeGUI.
//
// The audio mediator owns one and forwards its buttons' operations; every
// field write goes through the mediator's validating setters, so a value the
// field does not accept is refused and the field keeps its value. The
// settings folder is the global model's "defaultVidraxPath"; a "./" form
// counts from the program folder for every operation alike.
//
// A profile name is never a path: a name holding "/", "\" or "..", or an
// empty name, is refused with an ERROR and nothing is read, written or
// deleted.
class AudioProfiles : public QObject
{
    Q_OBJECT
public:
    explicit AudioProfiles(ModelGuiMediator *mediator, QObject *parent = nullptr);

    void setGlobalModel(const VidraxModel *global) { m_global = global; }

    static bool isValidProfileName(const QString &name);
    // The value of the MeGUI list that a MeGUI bitrate maps to: the smallest
    // of the offered elements (the current ones of "audioTargetBitrate") that
    // is at least that bitrate; empty when none is.
    static QString snapMeguiBitrate(int bitrate, const QStringList &elements);

    // The profile folder, created when missing; empty when the settings
    // folder is unknown or "profiles" cannot be created.
    QString getProfilePath();
    // Rereads the names into "audioProfiles" and emits refreshAProfiles.
    void collectAudioProfiles();
    void loadProfile(const QString &name);
    void loadCurrentProfile();
    // "Save" (sameName false: asks for a file) and "Save Same" (overwrites
    // the chosen profile; refused when none is chosen).
    void saveProfile(QWidget *parent, bool sameName);
    void saveCurrentProfile(const QString &file);
    void deleteCurrentProfile();
    // Asks for a MeGUI audio profile and applies it.
    void importMeguiProfile(QWidget *parent);
    // Applies the MeGUI audio profile file at path.
    void importMeguiProfileFile(const QString &path);

signals:
    void refreshAProfiles();
    void adjustAudioModelToGlobal();

private:
    QString settingsFolder() const;
    QString profileFile(const QString &name) const;
    bool acceptProfileName(const QString &name) const;
    QString meguiStartFolder() const;
    void applyMeguiSetting(const QDomElement &setting, const QString &type);

    QPointer<ModelGuiMediator> m_mediator;
    const VidraxModel *m_global = nullptr;
};
