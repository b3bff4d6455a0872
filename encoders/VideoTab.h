#pragma once

#include "core/gui/VdxTabWidget.h"

class QComboBox;

// Base of the video encoder tabs: encoder profiles, named XML files holding
// a complete set of the encoder model's settings, one folder per encoder.
// A profile is always loaded on top of the encoder's default profile
// ("<encoder> Vidrax Default.xml"), which is reserved.
class VideoTab : public VdxTabWidget
{
    Q_OBJECT
public:
    explicit VideoTab(QWidget *parent = nullptr);

    virtual void loadVideoProfile(const QString &name) = 0;
    virtual QString getProfilePath() = 0;

    void saveProfile(bool direct, const QString &homeDir, const QString &profileName, const QString &encoderName,
                     ModelGuiMediator *mediator);
    void loadProfile(const QString &profileName, const QString &encoderName);
    void deleteProfile(const QString &profileName);
    void fillProfileList(QComboBox *box);

    // "<home>/profiles/video/<encoder folder>".
    static QString profileFolder(const QString &homeFolder, const QString &encoderFolder);
    // A profile name names a file inside the profile folder: no separators,
    // no "..".
    static bool isValidProfileName(const QString &name);

public slots:
    virtual void refreshVideoProfiles() = 0;

signals:
    void refreshVProfiles();
    void deletedVideoProfile();

private:
    // "<encoder> Vidrax Default": never listed, never deleted.
    bool isReservedProfile(const QString &profileName);
    QString profileFile(const QString &name);
    bool acceptProfileName(const QString &name);
};
