/*
 * Settles where custom fonts and the fontconfig cache live, then hands both folders to
 * LocalConfHandler. handleFontsFolder is the entry point: it fixes the fonts folder first and
 * always goes on to the cache folder, even when no fonts folder could be made. StartUpSettings is
 * shared by reference with the LocalConfHandler, which may overwrite both paths at the end of the
 * run. The start clock is shared as well, so whichever step comes last can log the elapsed time.
 */
#include "app/startup/FontHandler.h"

#include "app/startup/LocalConfHandler.h"
#include "app/startup/StartClock.h"
#include "app/startup/StartUpSettings.h"
#include "app/startup/StartupOutput.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QDir>

// The settings and the clock are held by reference and the model by plain pointer, so all three
// must outlive this object.
FontHandler::FontHandler(QObject *parent, StartUpSettings &startUpSettings, VidraxModel *globalModel,
                         QTime &startClock, const QString &home)
    : QObject(parent)
    , m_startUpSettings(startUpSettings)
    , m_globalModel(globalModel)
    , m_startClock(startClock)
    , m_localConfHandler(nullptr)
    , m_home(home)
{
    setObjectName(QStringLiteral("FontHandler"));
    // Made in the body, not in the initializer list: settingsFolder() reads m_home, which is
    // declared after m_localConfHandler and so would not be constructed yet. As a child of this
    // object it is deleted with it.
    m_localConfHandler = new LocalConfHandler(startClock, startUpSettings, settingsFolder(), this);
}

// An empty text would count as existing and put the folders below the
// current folder; it is treated as the missing folder it stands for.
QString FontHandler::settingsFolder() const
{
    return relativeToAbsolutePath(m_home);
}

void FontHandler::handleFontsFolder()
{
    sendMessage(INFO, QStringLiteral("handleFontsFolder"));
    QString path = m_startUpSettings.customFontsPath.trimmed();
    sendMessage(INFO, QStringLiteral(" customFontsPath"), path);
    // The start-up settings win over the model; the model's value is read only when they hold
    // nothing but blanks.
    if (path.isEmpty())
        path = m_globalModel->getString(QStringLiteral("customFontPath")).trimmed();
    if (!path.isEmpty() && pathExists(path)) {
        printDirectLine(QStringLiteral(" nothing to do m_startUpSettings->customFontsPath not empty,.."));
        setCustomFontsPath(path);
    } else {
        sendMessage(INFO, QStringLiteral(" reset custom fonts folder"), path);
        // Cleared first, so that no dead path stays behind if createFontsFolder fails.
        m_startUpSettings.customFontsPath.clear();
        createFontsFolder();
    }
    handleFontCacheFolder();
}

void FontHandler::createFontsFolder()
{
    takeLap(m_startClock); // starts the timing of the closing trace
    sendMessage(INFO, QStringLiteral("createFontsFolder"));
    const QString settings = settingsFolder();
    if (settings.isEmpty() || !pathExists(settings)) {
        sendMessage(ERROR, MessageText(QObject::tr("Settings folder %1 doesn't exist!")).arg(settings));
    } else {
        const QString path = QDir::toNativeSeparators(settings + QLatin1String("/fonts"));
        // The existence test has to come first, since QDir::mkdir returns false for a folder that
        // is already there. Success returns without the closing trace, which the cache step logs
        // later.
        if (pathExists(path) || QDir(settings).mkdir(QStringLiteral("fonts"))) {
            setCustomFontsPath(path);
            return;
        }
        sendMessage(INFO | LOG, QObject::tr("Couldn't create custom fonts folder"), path);
    }
    sendMessage(INFO, QStringLiteral(" finished checking fonts"), lapText(m_startClock));
}

// Keeps the two records in step: the start-up settings get the folder as passed, the model its
// relative form.
void FontHandler::setCustomFontsPath(const QString &folder)
{
    m_startUpSettings.customFontsPath = folder;
    m_globalModel->setValue(QStringLiteral("customFontPath"), absoluteToRelativePath(folder));
    printDirectLine(QStringLiteral("  changed customFontsPath: ") + folder);
}

void FontHandler::handleFontCacheFolder()
{
    QString folder;
    if (prepareFontCacheFolder(folder))
        applyFontCacheFolder(folder);
    else
        sendMessage(INFO, QStringLiteral(" finished checking fonts"), lapText(m_startClock));
}

// The folder is valid only when this returns true: a failed mkdir leaves the intended path in it.
bool FontHandler::prepareFontCacheFolder(QString &folder)
{
    const QString configured = QDir::toNativeSeparators(m_startUpSettings.customFontCache);
    if (!configured.isEmpty() && pathExists(configured)) {
        sendMessage(GUI, QStringLiteral(" m_startUpSettings->customFontCache"), configured);
        folder = configured;
        return true;
    }
    const QString settings = settingsFolder();
    if (settings.isEmpty() || !pathExists(settings)) {
        sendMessage(ERROR, MessageText(QObject::tr("Settings folder %1 doesn't exist!")).arg(settings));
        return false;
    }
    folder = QDir::toNativeSeparators(settings + QLatin1String("/fontconfig/cache"));
    if (pathExists(folder))
        return true;
    const QString fontconfig = QDir::toNativeSeparators(settings + QLatin1String("/fontconfig"));
    // mkdir makes one level at a time, so "fontconfig" must exist before "cache" can be made, and
    // each failure can name its own folder.
    if (!pathExists(fontconfig) && !QDir(settings).mkdir(QStringLiteral("fontconfig"))) {
        sendMessage(ERROR, MessageText(QObject::tr("Couldn't create folder 'fontconfig' inside %1!")).arg(settings));
        return false;
    }
    if (!QDir(fontconfig).mkdir(QStringLiteral("cache"))) {
        sendMessage(ERROR, MessageText(QObject::tr("Couldn't create folder 'cache' inside %1!")).arg(fontconfig));
        return false;
    }
    return true;
}

void FontHandler::applyFontCacheFolder(const QString &folder)
{
    sendMessage(INFO, QObject::tr("Custom font cache folder"), folder);
    if (m_startUpSettings.customFontCache.isEmpty())
        m_startUpSettings.customFontCache = folder;
    m_globalModel->setValue(QStringLiteral("customFontCache"), absoluteToRelativePath(folder));
    // The first argument is a member of the same settings object that the handler changes, so
    // customFontsPath may hold another value after this call. The model isn't updated again.
    m_localConfHandler->checkLocalConf(m_startUpSettings.customFontsPath, folder);
}
