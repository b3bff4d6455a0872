/*
 * Finds misc.ini, turns its text into a table of keys and values, and copies the known keys into
 * the values start-up works with. loadMiscIni drives the run: it locates the file, parses it,
 * fills the values and passes the mail password on separately. Translation, additional MKV tags
 * and the log lines come last because they use the filled values. They also run when no file is
 * found, with whatever the caller had put there.
 */
#include "app/startup/MiscIni.h"

#include "app/startup/ApplicationFolders.h"
#include "app/startup/MiscIniPassword.h"
#include "app/startup/StartupOutput.h"
#include "app/startup/Translation.h"
#include "core/tables/ResourceTables.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

namespace {

// Only the exact lower-case word counts: "True", "1" and an empty value all give false.
bool readIniBool(const MiscIniEntries &settings, const QString &key)
{
    return readIniString(settings, key) == QLatin1String("true");
}

// Text that isn't a whole decimal number within int's range gives 0: "25" is 25, but "25px",
// "0x19" and an empty value are 0. Callers can't tell a written 0 from an unreadable one.
int readIniInt(const MiscIniEntries &settings, const QString &key)
{
    bool ok = false;
    const int value = readIniString(settings, key).toInt(&ok, 10);
    return ok ? value : 0;
}

// Each end is handled on its own, because parseMiscIni only takes off a matching pair: a value
// with just an opening quote, such as "/data (no closing one), still arrives here with it and
// becomes /data. Trimming comes last, so blanks that stood inside the quotes go too.
QString unquotedSettingPath(QString path)
{
    if (path.startsWith(QLatin1Char('"')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('"')))
        path.chop(1);
    return path.trimmed();
}

// The format needs a %1 for the value; an empty value prints nothing.
void printWhenSet(const QString &format, const QString &value)
{
    if (!value.isEmpty())
        printStartupLine(format.arg(value));
}

// Nearly every field is assigned whether or not its key exists, so an absent key replaces what the
// caller had set with an empty string, false or 0. The icon switch and the debug level are the
// exceptions.
void readValues(const MiscIniEntries &settings, MiscIniValues &values, QString &smtpPassword)
{
    values.settingPath = unquotedSettingPath(readIniString(settings, QStringLiteral("settingPath")));
    values.fontSize = readIniString(settings, QStringLiteral("fontSize"));
    values.toolTipFontSize = readIniString(settings, QStringLiteral("toolTipFontSize"));
    values.language = readIniString(settings, QStringLiteral("language"));
    values.ignore = readIniString(settings, QStringLiteral("ignore"));
    values.outputPath = readIniString(settings, QStringLiteral("outputPath"));
    values.tempPath = readIniString(settings, QStringLiteral("tempPath"));
    values.translationPath = readIniString(settings, QStringLiteral("translationPath"));
    values.defaultColor = readIniString(settings, QStringLiteral("defaultColor"));
    values.toolPaths = readIniString(settings, QStringLiteral("toolPaths"));
    values.additionalMkvTags = readIniString(settings, QStringLiteral("additionalMkvTags"));
    values.voMode = readIniString(settings, QStringLiteral("voMode"));
    values.noOverwriting = readIniBool(settings, QStringLiteral("noOverwriting"));
    // Only a true value counts; anything else leaves the icons on.
    if (readIniBool(settings, QStringLiteral("disableIcons")))
        values.disableIcons = true;
    values.globalProfile = readIniString(settings, QStringLiteral("globalProfile"));
    values.customFontsPath = readIniString(settings, QStringLiteral("customFontsPath"));
    values.customFontCache = readIniString(settings, QStringLiteral("customFontCache"));
    values.removePayPal = readIniBool(settings, QStringLiteral("removePayPal"));
    values.monitorFolder = readIniString(settings, QStringLiteral("monitorFolder"));
    values.simpleMode = readIniBool(settings, QStringLiteral("simpleMode"));
    values.avisynthOnLinux = readIniBool(settings, QStringLiteral("avisynthOnLinux"));
    // A quoted value keeps its inner blanks through parsing; trimmed here, one made of blanks
    // alone counts as empty.
    values.avisynthExtensionPath = readIniString(settings, QStringLiteral("avisynthExtensionPath")).trimmed();
    values.smtpUser = readIniString(settings, QStringLiteral("smtpUser"));
    // Handed out beside the values, not in them, so the log methods, which get only the values,
    // can't print it.
    smtpPassword = readIniString(settings, QStringLiteral("smtpPassword"));
    values.smtpHost = readIniString(settings, QStringLiteral("smtpHost"));
    values.smtpPort = readIniInt(settings, QStringLiteral("smtpPort"));
    values.smtpFrom = readIniString(settings, QStringLiteral("smtpFrom"));
    values.smtpTo = readIniString(settings, QStringLiteral("smtpTo"));
    values.ircServer = readIniString(settings, QStringLiteral("ircServer"));
    values.ircUser = readIniString(settings, QStringLiteral("ircUser"));
    values.ircNick = readIniString(settings, QStringLiteral("ircNick"));
    values.ircPort = readIniInt(settings, QStringLiteral("ircPort"));
    values.ircChannel = readIniString(settings, QStringLiteral("ircChannel"));
    values.enableSSLMail = readIniBool(settings, QStringLiteral("enableSSLMail"));
    values.enableIRCSupport = readIniBool(settings, QStringLiteral("enableIRCSupport"));
    values.keepFonts = readIniBool(settings, QStringLiteral("keepFonts"));
    const int debugLevel = readIniInt(settings, QStringLiteral("debugLevel"));
    // Zero, a negative number or unreadable text leaves the level that was already set.
    if (debugLevel > 0)
        values.debugLevel = debugLevel;
}

} // namespace

// The first file found wins; the two places are never merged. The path is set even when the result
// is false: it then names the candidate in the user's settings folder.
bool locateMiscIni(QString &path)
{
    // With no application home the name is relative, so the current working folder is searched.
    path = QDir::toNativeSeparators(applicationHome.isEmpty()
                                        ? QStringLiteral("misc.ini")
                                        : applicationHome + QLatin1String("/misc.ini"));
    if (QFileInfo::exists(path))
        return true;
    path = QDir::toNativeSeparators(Platform::userSettingsFolder() + QLatin1String("/misc.ini"));
    return QFileInfo::exists(path);
}

MiscIniEntries parseMiscIni(const QByteArray &content)
{
    QString text = QString::fromUtf8(content);
    // A byte order mark left here would stick to the first key or section name, which would then
    // not be recognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    MiscIniEntries entries;
    bool topLevel = true; // before any section, or in [General]
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of Windows line ends.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Case and inner blanks don't matter, so "[ GENERAL ]" matches. Any other section
            // switches its keys off until a later [General] switches them on again.
            topLevel = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("general"), Qt::CaseInsensitive)
                       == 0;
            continue;
        }
        // The first equals sign splits the line, so "toolPaths=a=b" gives the value "a=b". A line
        // without one (-1) or with nothing before it (0) is skipped.
        const int equals = line.indexOf(QLatin1Char('='));
        if (!topLevel || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        QString value = line.mid(equals + 1).trimmed();
        // Quotes are optional; inside them \" and \\ stand for themselves, as
        // files written for Qt's own INI reader use them.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
            const QString quoted = value.mid(1, value.size() - 2);
            value.clear();
            for (int i = 0; i < quoted.size(); ++i) {
                const QChar c = quoted.at(i);
                // A backslash before any other character, or at the very end, is kept: C:\new
                // stays as it is, while a\\b becomes a\b. The extra step over the escaped
                // character keeps it from starting an escape itself.
                if (c == QLatin1Char('\\') && i + 1 < quoted.size()
                    && (quoted.at(i + 1) == QLatin1Char('"') || quoted.at(i + 1) == QLatin1Char('\\')))
                    value += quoted.at(++i);
                else
                    value += c;
            }
        }
        // When a key is repeated, its last line counts.
        entries.insert(key, value);
    }
    return entries;
}

// An absent key and a key with nothing after the equals sign both read as an empty string.
QString readIniString(const MiscIniEntries &settings, const QString &key)
{
    return settings.value(key);
}

// The result says whether a file was found, not whether it could be read.
bool loadMiscIni(MiscIniValues &values)
{
    QString path;
    const bool found = locateMiscIni(path);
    if (found) {
        printDirectLine(QStringLiteral("Loading values from: %1").arg(path));
        QString smtpPassword;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            readValues(parseMiscIni(file.readAll()), values, smtpPassword);
        else
            printDirectLine(QStringLiteral("Couldn't read %1: %2").arg(path, file.errorString()));
        // Also reached when the file couldn't be opened; the password is then empty.
        MiscIniPassword::importFromMiscIni(smtpPassword, path);
    }
    loadTranslation(values.language, values.translationPath);
    addAdditionalMkvTags(values.additionalMkvTags);
    logMiscIniPaths(values);
    logMiscIniOptions(values);
    return found;
}

void logMiscIniPaths(const MiscIniValues &values)
{
    printWhenSet(QStringLiteral("Settings path: %1"), values.settingPath);
    printWhenSet(QStringLiteral("Ignored tools: %1"), values.ignore);
    printWhenSet(QStringLiteral("Setting toolTip font size: %1"), values.toolTipFontSize);
    printWhenSet(QStringLiteral("Setting language to: %1"), values.language);
    printWhenSet(QStringLiteral("Setting default output path to: %1"), values.outputPath);
    printWhenSet(QStringLiteral("Setting default temp path to: %1"), values.tempPath);
    printWhenSet(QStringLiteral("Setting default translation path to: %1"), values.translationPath);
    printWhenSet(QStringLiteral("Setting ui font size to: %1"), values.fontSize);
    printWhenSet(QStringLiteral("Setting default text color to: %1"), values.defaultColor);
    printWhenSet(QStringLiteral("Setting additional tool paths: %1"), values.toolPaths);
}

// Switches are logged only when on. Mail and IRC entries, the global profile, the custom font
// folders and the debug level are printed by neither log method.
void logMiscIniOptions(const MiscIniValues &values)
{
    printWhenSet(QStringLiteral("Setting default voMode to: %1"), values.voMode);
    if (values.disableIcons)
        printStartupLine(QStringLiteral("Removing icons: 1"));
    if (values.noOverwriting)
        printStartupLine(QStringLiteral("Setting no overwriting: 1"));
    printWhenSet(QStringLiteral("Setting additionalMkvTags to: %1"), values.additionalMkvTags);
    if (values.removePayPal)
        printStartupLine(QStringLiteral("Removing PayPal-Donation-Link"));
    printWhenSet(QStringLiteral("Setting monitoring folder to: %1"), values.monitorFolder);
    if (values.simpleMode)
        printStartupLine(QStringLiteral("Enabling simple mode"));
    if (values.avisynthOnLinux)
        printStartupLine(QStringLiteral("Enabling avisynth on non-Windows systems"));
    printWhenSet(QStringLiteral("Avisynth plugins folder: %1"), values.avisynthExtensionPath);
    if (values.keepFonts)
        printStartupLine(QStringLiteral("Keeping fonts over Vidrax restart"));
}
