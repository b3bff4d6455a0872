/*
 * Saves, loads, deletes and lists encoder profiles as XML files in the folder a derived tab
 * reports through getProfilePath. Names handed in are checked before they become paths, and a
 * model mediator reads and writes the settings. Loading reads the encoder's default profile first
 * and the requested one over it, so that default must exist and is kept out of saving, deleting
 * and the list. A save that gets through and a deletion both end with refreshVideoProfiles.
 */
#include "encoders/VideoTab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
const QString reservedSuffix = QStringLiteral(" Vidrax Default");
const QString xmlSuffix = QStringLiteral(".xml");
}

VideoTab::VideoTab(QWidget *parent)
    : VdxTabWidget(parent)
{
    setObjectName(QStringLiteral("VideoTab"));
}

QString VideoTab::profileFolder(const QString &homeFolder, const QString &encoderFolder)
{
    const QString separator = QDir::separator();
    return homeFolder + separator + QLatin1String("profiles") + separator + QLatin1String("video") + separator
           + encoderFolder;
}

bool VideoTab::isValidProfileName(const QString &name)
{
    // Two dots are refused anywhere in the name, so "a..b" fails as well; a single dot is allowed.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String(".."));
}

bool VideoTab::acceptProfileName(const QString &name)
{
    if (isValidProfileName(name))
        return true;
    sendMessage(ERROR, MessageText(tr("A profile name must not contain '/', '\\' or '..': %1")).arg(name));
    return false;
}

QString VideoTab::profileFile(const QString &name)
{
    // Without a folder the result is a relative name, which resolves against the working
    // directory.
    const QString folder = getProfilePath();
    return folder.isEmpty() ? name + xmlSuffix : folder + QDir::separator() + name + xmlSuffix;
}

void VideoTab::saveProfile(bool direct, const QString &homeDir, const QString &profileName,
                           const QString &encoderName, ModelGuiMediator *mediator)
{
    if (homeDir.isEmpty()) {
        sendMessage(ERROR, tr("Empty homeDir, can't work with an empty home directory"));
        return;
    }
    const QString folder = getProfilePath();
    if (!QDir(folder).exists()) {
        if (QDir().mkpath(folder))
            sendMessage(GUI, encoderName + QLatin1String(" folder created"));
        else
            sendMessage(ERROR, MessageText(tr("could not create %1 profiles subfolder in profiles dir.")).arg(encoderName));
    }
    QString fileName;
    if (direct) {
        if (!acceptProfileName(profileName))
            return;
        fileName = folder + QDir::separator() + profileName + xmlSuffix;
    } else {
        fileName = presenter()->getSaveFileName(nullptr, tr("Save video profile"), folder,
                                                tr("profile") + QLatin1String(" (*.xml)"));
        if (fileName.isEmpty())
            return;
    }
    // The check follows both branches, so it covers a file picked in the dialog as well as a name
    // passed in directly.
    if (fileName.contains(encoderName + reservedSuffix)) {
        sendMessage(POPUP, MessageText(tr("Sorry, '%1 Vidrax Default' is reserved for internal use.")).arg(encoderName));
        return;
    }
    fileName = QDir::toNativeSeparators(fileName);
    // Compared without case: "a.XML" stays as it is, "a" becomes "a.xml".
    if (!fileName.endsWith(xmlSuffix, Qt::CaseInsensitive))
        fileName += xmlSuffix;
    if (mediator)
        mediator->saveModel(fileName);
    refreshVideoProfiles();
}

void VideoTab::loadProfile(const QString &profileName, const QString &encoderName)
{
    if (!acceptProfileName(profileName))
        return;
    const QString defaultFile = profileFile(encoderName + reservedSuffix);
    const QString file = profileFile(profileName);
    // Checked before anything is loaded, so a missing default leaves the model as it was.
    if (!QFile::exists(defaultFile)) {
        sendMessage(POPUP, MessageText(tr("Can't load %2 since %1 does not exist!")).arg(defaultFile, file));
        return;
    }
    if (!QFile::exists(file) || !m_mediator)
        return;
    // A non-zero result stops the sequence; the numbers (1) to (3) in the log tell which of the
    // three loads failed.
    if (m_mediator->loadModel(defaultFile, false, false) != 0) {
        sendMessage(LOG, MessageText(tr("%2 (1), couldn't load %1 properly.")).arg(defaultFile, encoderName));
        return;
    }
    if (m_mediator->loadModel(file, false, false) != 0) {
        sendMessage(LOG, MessageText(tr("%2 (2), couldn't load %1 properly.")).arg(file, encoderName));
        return;
    }
    // The profile is read a second time, now over its own values from the load before.
    if (m_mediator->loadModel(file, false, false) != 0)
        sendMessage(LOG, MessageText(tr("%2 (3), couldn't load %1 properly.")).arg(file, encoderName));
}

// The encoder name is taken from the last part of the profile folder, so a path ending in
// "video/x264" reserves "x264 Vidrax Default". A trailing separator would yield an empty encoder
// name, so getProfilePath must return the folder without one.
bool VideoTab::isReservedProfile(const QString &profileName)
{
    // The encoder's default profile, read before every profile load.
    return profileName == QFileInfo(getProfilePath()).fileName() + reservedSuffix;
}

void VideoTab::deleteProfile(const QString &profileName)
{
    if (isReservedProfile(profileName)) {
        sendMessage(POPUP, MessageText(tr("Sorry, '%1' is reserved for internal use.")).arg(profileName));
    } else if (acceptProfileName(profileName)) {
        const QString path = profileFile(profileName);
        if (QFile::exists(path)) {
            if (QFile::remove(path)) {
                sendMessage(GUI, QLatin1String("deleted: ") + path);
                // Sent only after the file is gone; the refresh at the end runs in every case,
                // also after a refusal.
                emit deletedVideoProfile();
            } else {
                sendMessage(ERROR, MessageText(tr("Could not delete: %1")).arg(path));
            }
        }
    }
    refreshVideoProfiles();
}

void VideoTab::fillProfileList(QComboBox *box)
{
    if (!box)
        return;
    const QString folder = getProfilePath();
    // Cleared before the folder checks, so a missing folder leaves an empty list and sends no
    // refreshVProfiles.
    box->clear();
    // An empty folder text would list the working directory.
    if (folder.isEmpty() || !folderExists(folder))
        return;
    QStringList names = collectFilesBySuffix(folder, QStringLiteral("xml"), 0);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [this](const QString &name) { return isReservedProfile(name); }),
                names.end());
    box->addItems(names);
    emit refreshVProfiles();
}
