/*
 * Holds the mail password for the run and moves it from misc.ini to the keychain.
 * importFromMiscIni() keeps the value at once, and the file is touched only after the keychain has
 * reported success in afterStored(), so a failure at any step leaves the password in at least one
 * place. Where the line has to stay, the user is told to remove it. loadFromKeychain() fills the
 * same held value on later starts.
 */
#include "app/startup/MiscIniPassword.h"

#include "app/startup/ApplicationFolders.h"
#include "app/startup/StartupOutput.h"
#include "platform/CredentialStore.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace {

// Created on first use and shared by import, load, read and clear through the returned reference.
QString &heldPassword()
{
    static QString password;
    return password;
}

const char *const passwordKeyName = "smtpPassword";

bool isInsideProgramFolder(const QString &path)
{
    if (applicationHome.isEmpty())
        return false;
    const QString folder = QFileInfo(applicationHome).absoluteFilePath();
    // The added slash keeps sibling folders apart: with the program in "/opt/app",
    // "/opt/app2/misc.ini" is not inside.
    return QFileInfo(path).absoluteFilePath().startsWith(folder + QLatin1Char('/'));
}

bool readableByOthers(const QString &path)
{
    const QFileDevice::Permissions permissions = QFile(path).permissions();
    return permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void askForManualRemoval(const QString &iniPath, const QString &reason)
{
    printStartupNotice(QStringLiteral("misc.ini %1 holds smtpPassword in clear text (%2); remove the line from the file")
                         .arg(iniPath, reason));
    if (readableByOthers(iniPath))
        printStartupNotice(QStringLiteral("misc.ini %1 can be read by other users").arg(iniPath));
}

bool rewriteWithoutPassword(const QString &iniPath)
{
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray content = file.readAll();
    file.close();
    if (!MiscIniPassword::removePasswordLines(content))
        return true; // already gone
    // Atomic: a failed write leaves the old file (and the password) in place.
    QSaveFile save(iniPath);
    // The order counts: commit() replaces the file only after a complete write, so a short write
    // ends here with the old file intact.
    return save.open(QIODevice::WriteOnly) && save.write(content) == content.size() && save.commit();
}

void afterStored(const QString &iniPath, bool ok, const QString &error)
{
    if (!ok) {
        askForManualRemoval(iniPath, QStringLiteral("the keychain refused it: %1").arg(error));
        return;
    }
    if (isInsideProgramFolder(iniPath)) {
        askForManualRemoval(iniPath, QStringLiteral("stored in the keychain; the program folder is not changed"));
        return;
    }
    if (rewriteWithoutPassword(iniPath))
        printStartupNotice(QStringLiteral("moved smtpPassword of %1 to the keychain").arg(iniPath));
    else
        askForManualRemoval(iniPath, QStringLiteral("stored in the keychain, but the file could not be rewritten"));
}

// The key of an INI line, or an empty text for comments, sections and blanks.
QByteArray lineKey(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#') || trimmed.startsWith('['))
        return QByteArray();
    // Cuts at the first "=": " smtpPassword = a=b" gives "smtpPassword". A line without "=" has no
    // key.
    const int equals = trimmed.indexOf('=');
    return equals < 0 ? QByteArray() : trimmed.left(equals).trimmed();
}

bool continuesOnNextLine(const QByteArray &line)
{
    // The line still carries its end, which must go first or the backslash would not be last.
    QByteArray body = line;
    while (body.endsWith('\r') || body.endsWith('\n'))
        body.chop(1);
    return body.endsWith('\\');
}

} // namespace

namespace MiscIniPassword {

QString keychainKey()
{
    return QStringLiteral("miscIniSmtpPassword");
}

QString smtpPassword()
{
    return heldPassword();
}

void importFromMiscIni(const QString &password, const QString &iniPath)
{
    if (password.isEmpty())
        return;
    // Held before the keychain is asked, so this run has the password even if storing fails.
    heldPassword() = password;
    Platform::credentialStore()->writeSecret(keychainKey(), password, [iniPath](bool ok, const QString &error) {
        afterStored(iniPath, ok, error);
    });
}

void loadFromKeychain()
{
    // The held value is tested when the answer arrives, so one imported in the meantime wins over
    // the stored one.
    Platform::credentialStore()->readSecret(keychainKey(), [](bool ok, const QString &secret, const QString &) {
        // Nothing stored is the usual case and needs no message.
        if (ok && heldPassword().isEmpty())
            heldPassword() = secret;
    });
}

void clear()
{
    heldPassword().clear();
}

bool removePasswordLines(QByteArray &content)
{
    // Lines keep their own ends, so that the rest of the file stays byte-exact.
    QList<QByteArray> lines;
    int start = 0;
    while (start < content.size()) {
        // Each piece includes its newline, and the last may lack one: "a=1\nb" gives "a=1\n" and
        // "b".
        int end = content.indexOf('\n', start);
        end = end < 0 ? content.size() : end + 1;
        lines << content.mid(start, end - start);
        start = end;
    }

    QByteArray kept;
    bool removed = false;
    bool topLevel = true; // before any section, or in [General]
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = lines.at(i).trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']'))
            topLevel = trimmed.mid(1, trimmed.size() - 2).trimmed().toLower() == "general";
        if (topLevel && lineKey(lines.at(i)) == passwordKeyName) {
            removed = true;
            // Skips the continuation lines too: for "smtpPassword=ab\" followed by "cd", i moves
            // on to "cd", which has no backslash, and both are dropped.
            while (continuesOnNextLine(lines.at(i)) && i + 1 < lines.size())
                ++i;
            continue;
        }
        kept += lines.at(i);
    }
    if (removed)
        content = kept;
    return removed;
}

} // namespace MiscIniPassword
