/*
 * Finds a settings folder that exists and can be written, trying the folder handed in or stored in
 * the model, then the per-user data path, then the home directory. setupHome runs this search and
 * then the write check, which may create a sub-folder or ask for another folder. The current
 * choice lives in a string owned by the caller and held by reference, so the steps read and
 * rewrite the same text. The model has to be set before setupHome, or the stored path is neither
 * read nor saved.
 */
#include "app/startup/SystemHandler.h"

#include "app/startup/ApplicationFolders.h"
#include "app/startup/FontHandler.h"
#include "app/startup/StartUpSettings.h"
#include "app/startup/StartupOutput.h"
#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Holds the installed replacement for the whole process, returned by reference so that
// setWritableFolderCheck can assign to it.
WritableFolderCheck &writableCheck()
{
    static WritableFolderCheck check;
    return check;
}

bool isWritableFolder(const QString &path)
{
    if (writableCheck())
        return writableCheck()(path);
    return QFileInfo(path).isWritable();
}

QString joined(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

bool startsProgramRelative(const QString &path)
{
    return path.startsWith(QLatin1String("./")) || path.startsWith(QLatin1String(".\\"));
}

} // namespace

void setWritableFolderCheck(WritableFolderCheck check)
{
    writableCheck() = std::move(check);
}

QString SystemHandler::settingsFolderName()
{
    return QFileInfo(Platform::userSettingsFolder()).fileName();
}

SystemHandler::SystemHandler(QObject *parent, QString &home, QTime &startClock, StartUpSettings &startUpSettings)
    : QObject(parent)
    , m_home(home)
    , m_startClock(startClock)
    , m_startUpSettings(startUpSettings)
{
    setObjectName(QStringLiteral("SystemHandler"));
}

void SystemHandler::setGlobalModel(VidraxModel *model)
{
    m_globalModel = model;
}

void SystemHandler::setupHome()
{
    setDefaultHomeDir();
    // The search leaves either an existing folder or an empty text. An existing one is tested as
    // it stands (ask is false); ask is true when no folder was found.
    checkAndSetHome(m_home.isEmpty() || !pathExists(m_home));
}

void SystemHandler::setDefaultHomeDir()
{
    const QString name = settingsFolderName();
    // A folder handed in wins over the stored one, which is not consulted even when the given
    // folder turns out to be missing.
    if (m_home.isEmpty() && m_globalModel)
        m_home = m_globalModel->getString(QStringLiteral("defaultVidraxPath")).trimmed();
    sendMessage(INFO, QStringLiteral("setDefaultHomeDir"), m_home);
    if (!m_home.isEmpty() && pathExists(m_home)) {
        sendMessage(INFO, QStringLiteral(" -> "), m_home);
        return;
    }

    m_home = applicationDataPath;
    sendMessage(INFO, QStringLiteral(" appdataPath"), m_home);
    if (!m_home.isEmpty()) {
        if (pathExists(m_home) && m_home.endsWith(name)) {
            sendMessage(INFO, QStringLiteral(" -> using folder"), m_home);
            return;
        }
        // With "/home/u/.config" as data path and "Vidrax" as name the candidate is
        // "/home/u/.config/Vidrax". mkpath also creates missing parents, unlike the mkdir used in
        // the home directory below.
        const QString candidate = joined(m_home, name);
        if (pathExists(candidate)) {
            m_home = candidate;
            sendMessage(INFO, QStringLiteral(" -> using folder"), m_home);
            return;
        }
        if (QDir(m_home).mkpath(name)) {
            m_home = candidate;
            sendMessage(INFO, QStringLiteral(" -> created folder"), m_home);
            return;
        }
    }

    const QString user = QDir::homePath();
    m_home = joined(user, name);
    if (pathExists(m_home)) {
        sendMessage(INFO, QStringLiteral(" -> using"), m_home);
        return;
    }
    sendMessage(INFO, QStringLiteral(" user home path"), user);
    if (QDir(user).mkdir(name)) {
        sendMessage(INFO, QStringLiteral(" -> created folder"), m_home);
    } else {
        sendMessage(INFO, MessageText(tr(" -> couldn't create %1 in homePath")).arg(name));
        // The empty text makes setupHome pass ask as true, and checkHomeDir then refuses it at
        // once, which leads to the folder question or the end of the run.
        m_home.clear();
    }
}

void SystemHandler::setHomeDir(const QString &folder)
{
    sendMessage(INFO, QStringLiteral("setting home dir to"), folder);
    m_home = QDir::toNativeSeparators(folder);
}

void SystemHandler::checkAndSetHome(bool ask)
{
    sendMessage(INFO, QStringLiteral("checkAndSetHome"));
    sendMessage(INFO, QStringLiteral(" find hew home"), ask);
    if (!checkHomeDir(ask, m_home)) {
        // Nobody could choose a folder: the run ends here, saying why.
        if (!presenter()->showsBoxes() || m_startUpSettings.autoAdd == QLatin1String("addStart")) {
            sendMessage(ERROR, MessageText(tr("Vidrax detected that it has no write access to %1.(1)")).arg(m_home)
                                   + QStringLiteral("\n")
                                   + tr("A run without anyone to choose another folder ends here: give Vidrax write "
                                        "access to it, or set XDG_CONFIG_HOME to a folder it can write."));
            emit closeApplication();
            return;
        }
        presenter()->warning(nullptr, QStringLiteral("Error"),
                             tr("Vidrax detected that it has no write access to %1.(1)").arg(m_home)
                                 + QLatin1Char('\n') + tr("Select a directory where Vidrax has write access."));
        sendMessage(INFO, QStringLiteral("user need to select a new folder"));
        const QString chosen = presenter()->getExistingDirectory(nullptr, tr("Select Directory"), QString());
        sendMessage(INFO, QStringLiteral(" -> new folder"), chosen);
        // An empty choice becomes an empty home, which checkHomeDir refuses, so the run ends. With
        // ask a chosen "/data" becomes "/data/Vidrax"; without it, when the folder found was not
        // writable, "/data" itself is used.
        setHomeDir(chosen);
        if (!checkHomeDir(ask, m_home)) {
            emit closeApplication();
            return;
        }
    }
    if (m_globalModel)
        m_globalModel->setValue(QStringLiteral("defaultVidraxPath"), m_home);

    // A repeated call replaces the handler, so a pointer taken from fontHandler() earlier is no
    // longer valid. On the first call the pointer is null and delete does nothing.
    delete m_fontHandler;
    sendMessage(INFO, QStringLiteral("Creating new font handler"));
    m_fontHandler = new FontHandler(this, m_startUpSettings, m_globalModel, m_startClock, m_home);

    const QString fonts = m_startUpSettings.customFontsPath.trimmed();
    if (!fonts.isEmpty())
        printDirectLine(QStringLiteral(" customFontsPath: ") + fonts);
    m_startUpSettings.customFontsPath = fonts;
    if (m_globalModel)
        m_globalModel->setValue(QStringLiteral("customFontPath"), fonts);
}

void SystemHandler::handleFonts()
{
    // Null when no folder was accepted: the main window receives closeApplication later, through
    // its event queue, and still calls this method.
    if (m_fontHandler)
        m_fontHandler->handleFontsFolder();
}

bool checkHomeDir(bool ask, QString &home)
{
    sendMessage(INFO, QStringLiteral("checkHomeDir, findNewHome"), ask);
    if (home.isEmpty()) {
        sendMessage(INFO, QStringLiteral(" homeDir is empty,.."));
        return false;
    }
    const QString name = SystemHandler::settingsFolderName();
    // Empty when home already ends in the name, so that no second level such as "Vidrax/Vidrax"
    // arises; createHomeFolder then has nothing it could create.
    const QString subFolder = home.endsWith(name) ? QString() : name;
    QString path = home;
    if (ask)
        path += QLatin1Char('/') + subFolder;
    path = relativeToAbsolutePath(QDir::toNativeSeparators(path));
    if (!pathExists(path)) {
        sendMessage(INFO, QStringLiteral("VidraxPath, does not exist"), path);
        // A copy, because createHomeFolder may rewrite home through its reference and still needs
        // the original folder as the parent of the new one.
        const QString folder = home;
        if (!createHomeFolder(path, home, folder, subFolder)) {
            sendMessage(INFO, QStringLiteral(" didn't exist and couldn't be created"));
            return false;
        }
    }
    if (isWritableFolder(path)) {
        home = absoluteToRelativePath(path);
        sendMessage(INFO, QStringLiteral(" -> homeDir"), home);
        return true;
    }
    sendMessage(INFO, QStringLiteral("  can't write into"), path);
    return false;
}

bool createHomeFolder(QString &path, QString &home, const QString &folder, const QString &name)
{
    if (startsProgramRelative(path)) {
        // mid(1) drops the dot and keeps the separator: "./Vidrax" with the program in "/opt/app"
        // becomes "/opt/app/Vidrax".
        path = QDir::toNativeSeparators(applicationHome + path.mid(1));
        home = path;
    }
    if (pathExists(path))
        return true;
    sendMessage(INFO, MessageText(QObject::tr("%1 doesn't exist")).arg(path));
    // An empty name would mean the folder itself, which is what is missing.
    if (name.isEmpty() || !QDir(relativeToAbsolutePath(folder)).mkdir(name))
        return false;
    sendMessage(INFO, MessageText(QObject::tr("created %1")).arg(path));
    return true;
}
