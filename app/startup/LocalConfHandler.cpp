/*
 * Brings the fontconfig file local.conf in line with the folders in use, or takes the folders from
 * the file. checkLocalConf reads the settings folder's copy, or else the template beside the
 * program. If placeholders are found they are filled in and the result is saved; otherwise the
 * folders named in the text are checked, with a second reading as UTF-16 if the first gives none
 * that exist. Once content has been read, each path ends in finishCheck, which alone writes the
 * start-up settings.
 */
#include "app/startup/LocalConfHandler.h"

#include "app/startup/ApplicationFolders.h"
#include "app/startup/StartClock.h"
#include "app/startup/StartUpSettings.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Compared as exact text, tags included: a different case or a blank inside the element keeps it
// from being recognised. The replacement therefore has to write the tags again.
const QString fontsPlaceholder = QStringLiteral("<dir>APPDATA/VidraxFonts</dir>");
const QString cachePlaceholder = QStringLiteral("<cachedir>APPDATA/fontconfig/cache</cachedir>");

QString localConfBelow(const QString &folder)
{
    return QDir::toNativeSeparators(folder + QLatin1String("/fonts/local.conf"));
}

} // namespace

// The folder is resolved to an absolute path once, here; later changes to the caller's text have
// no effect.
LocalConfHandler::LocalConfHandler(QTime &startClock, StartUpSettings &startUpSettings,
                                   const QString &settingsFolder, QObject *parent)
    : QObject(parent)
    , m_startClock(startClock)
    , m_startUpSettings(startUpSettings)
    , m_settingsFolder(relativeToAbsolutePath(settingsFolder))
{
    setObjectName(QStringLiteral("LocalConfHandler"));
}

QString LocalConfHandler::localConfPath() const
{
    return localConfBelow(m_settingsFolder);
}

QString LocalConfHandler::templatePath()
{
    return localConfBelow(applicationHome);
}

// Logs the closing lap time on every way out, either directly or through finishCheck, so callers
// needn't log it again.
void LocalConfHandler::checkLocalConf(QString &fontsFolder, const QString &cacheFolder)
{
    sendMessage(INFO, QStringLiteral("checking local.conf file"));
    const QString file = localConfPath();
    QString source = file;
    if (!QFileInfo::exists(source))
        source = templatePath();
    // An empty settings folder must stop here: localConfBelow would turn it into
    // "/fonts/local.conf" below the root.
    if (m_settingsFolder.isEmpty() || !QFileInfo::exists(source)) {
        sendMessage(INFO, QStringLiteral(" finished checking fonts"), lapText(m_startClock));
        return;
    }
    sendMessage(INFO, QStringLiteral(" local.conf"), source);
    const QString content = readTextFrom(source, QStringLiteral("auto"));
    if (content.trimmed().isEmpty()) {
        sendMessage(INFO, QStringLiteral(" finished checking fonts"), lapText(m_startClock));
        return;
    }
    sendMessage(INTERNALS, QStringLiteral(" auto content"), content);
    if (isUninitializedPortable(content)) {
        // Passes the settings folder's path, not the source: a template serves only as input and
        // the filled-in text is saved as the user's copy.
        adjustUninitializedPortable(file, fontsFolder, cacheFolder, content);
        return;
    }
    sendMessage(INFO, QStringLiteral("  not an uninitialized portable local.conf"));
    if (checkEntries(content, source))
        return;
    sendMessage(INFO, QStringLiteral(" either cache or font path doesn't exist!"));
    // Text decoded the wrong way shows no tags, so the same file gets a second try with a fixed
    // encoding before the user is told.
    checkUtf16Entries(source);
}

// One placeholder is enough. Replacing the other then finds nothing and leaves that entry alone.
bool LocalConfHandler::isUninitializedPortable(const QString &content)
{
    return content.contains(fontsPlaceholder) || content.contains(cachePlaceholder);
}

// Takes the content by value because it is edited in place before saving.
void LocalConfHandler::adjustUninitializedPortable(const QString &file, const QString &fontsFolder,
                                                   const QString &cacheFolder, QString content)
{
    sendMessage(INFO, QStringLiteral(" adjusting uninitialized portable version"));
    sendMessage(INFO, QStringLiteral("  localConf"), file);
    sendMessage(INFO, QStringLiteral("  fonts path"), fontsFolder);
    sendMessage(INFO, QStringLiteral("  cache path"), cacheFolder);
    sendMessage(INFO, QStringLiteral("  content"), content);
    // Copies, because toShortPathName changes its argument and the fonts folder passed in may be
    // the settings member itself.
    QString fonts = fontsFolder;
    QString cache = cacheFolder;
    toShortPathName(fonts);
    toShortPathName(cache);
    content.replace(fontsPlaceholder, QStringLiteral("<dir>") + fonts + QStringLiteral("</dir>"));
    content.replace(cachePlaceholder, QStringLiteral("<cachedir>") + cache + QStringLiteral("</cachedir>"));
    // The settings folder's "fonts" may not exist when the fonts live elsewhere.
    const bool saved = QDir().mkpath(QFileInfo(file).absolutePath()) && saveTextTo(content, file) >= 0;
    // If the folder couldn't be made or the file not written, ok is false: the settings keep their
    // values and the user gets a popup.
    finishCheck(fonts, cache, file, saved);
}

// Returns the first matching entry, or an empty text if a tag is missing, the entry is blank or
// its folder can't be made. In "<dir>/a</dir>" the opening tag is at 0, its 5 characters are
// removed, the closing tag is then at 2, and truncating leaves "/a". A missing folder is created
// on the way, so this is more than a lookup.
QString LocalConfHandler::grabCustomFolder(const QString &content, bool fonts)
{
    const QString tag = fonts ? QStringLiteral("dir") : QStringLiteral("cachedir");
    sendMessage(INFO, QStringLiteral(" grabCustomFolder, looking for font ") + tag);
    sendMessage(INTERNALS, QStringLiteral(" inside"), content);
    // The leading "<" keeps a search for "<dir>" from matching inside "<cachedir>". A tag with
    // attributes isn't matched either.
    const QString opening = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString closing = QStringLiteral("</") + tag + QLatin1Char('>');

    QString working = content;
    const int start = working.indexOf(opening);
    if (start < 0) {
        sendMessage(INTERNALS, QStringLiteral(" -> found no"), opening);
        return QString();
    }
    sendMessage(INTERNALS, QStringLiteral(" found"), opening);
    // Dropping everything up to the opening tag first makes sure that the closing tag found next
    // comes after it.
    working.remove(0, start + opening.size());
    sendMessage(INTERNALS, QStringLiteral(" changed content to"), working);
    const int end = working.indexOf(closing);
    if (end < 0) {
        sendMessage(INTERNALS, QStringLiteral(" -> found no"), closing);
        return QString();
    }
    sendMessage(INTERNALS, QStringLiteral(" found"), closing);
    working.truncate(end);
    sendMessage(INTERNALS, QStringLiteral(" changed content to"), working);

    const QString folder = unquotePath(working.trimmed());
    const QString absolute = relativeToAbsolutePath(folder);
    QString result;
    if (!absolute.isEmpty() && pathExists(absolute)) {
        // Returns the folder as written in the file, without its quotes; the absolute form serves
        // only for the existence test and for mkpath.
        result = folder;
    } else if (!absolute.isEmpty()) {
        sendMessage(INTERNALS, QStringLiteral(" ") + absolute + QStringLiteral(" doesn't exist!"));
        if (QDir().mkpath(absolute)) {
            sendMessage(INTERNALS, QStringLiteral(" created"), absolute);
            result = folder;
        } else {
            sendMessage(INTERNALS, QStringLiteral(" -> couldn't create"), absolute);
        }
    } else {
        sendMessage(INTERNALS, QStringLiteral("  -> empty content,.."));
    }
    sendMessage(INFO, QStringLiteral(" -> folder"), result);
    return result;
}

// Both entries are read before either is judged, so a missing folder of one may be created even
// when the other turns out unusable. Only a usable pair is recorded; on false the settings are
// unchanged.
bool LocalConfHandler::checkEntries(const QString &content, const QString &file)
{
    const QString fonts = grabCustomFolder(content, true);
    const QString cache = grabCustomFolder(content, false);
    sendMessage(INFO, QStringLiteral("  font path"), fonts);
    sendMessage(INFO, QStringLiteral("  cache path"), cache);
    if (fonts.isEmpty() || cache.isEmpty() || !pathExists(fonts) || !pathExists(cache))
        return false;
    sendMessage(INFO, QStringLiteral(" -> paths exist!"));
    finishCheck(fonts, cache, file, true);
    return true;
}

void LocalConfHandler::checkUtf16Entries(const QString &file)
{
    const QString content = readTextFrom(file, QStringLiteral("UTF-16"));
    const QString fonts = grabCustomFolder(content, true);
    const QString cache = grabCustomFolder(content, false);
    sendMessage(INFO, QStringLiteral(" UTF-16 content"), content);
    // Same condition as in checkEntries, but here a failure is final and is shown to the user.
    if (!fonts.isEmpty() && !cache.isEmpty() && pathExists(fonts) && pathExists(cache)) {
        finishCheck(fonts, cache, file, true);
        return;
    }
    finishCheck(fonts, cache, file, false);
    sendMessage(POPUP, MessageText(tr("%1 needs to be adjusted to current environment!")).arg(file));
}

// With ok false the folders passed in are ignored, so callers may hand over empty ones. With ok
// true the settings receive the relative forms, replacing what FontHandler had stored there.
void LocalConfHandler::finishCheck(const QString &fontsFolder, const QString &cacheFolder, const QString &file,
                                   bool ok)
{
    if (ok) {
        m_startUpSettings.customFontsPath = absoluteToRelativePath(fontsFolder);
        m_startUpSettings.customFontCache = absoluteToRelativePath(cacheFolder);
    }
    sendMessage(INFO, QStringLiteral(" finished checking fonts"), lapText(m_startClock));
    if (!ok)
        sendMessage(POPUP, QStringLiteral(" ") + MessageText(tr("%1 it needs to be adjusted manually to current environment!"))
                                                    .arg(file));
}
