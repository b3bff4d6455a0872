#pragma once

#include <QByteArray>
#include <QString>

// The mail password misc.ini may hold ("smtpPassword"). It is used instead of
// the program-wide mail password when not empty, but never kept in clear
// text: start-up moves it into the keychain (Platform::credentialStore())
// under keychainKey() and then removes the line from misc.ini. A misc.ini
// beside the program is never written (the program folder is not ours to
// change); start-up then asks the user to remove the line by hand.
//
// The value is held in memory for the run only and is never printed, traced
// or shown; messages about it name the file, never the secret.
namespace MiscIniPassword {

QString keychainKey(); // "miscIniSmtpPassword"

// The password for this run; empty when misc.ini gave none and the keychain
// has none (or has not answered yet).
QString smtpPassword();

// Takes the value read from misc.ini at path: keeps it for this run, stores
// it in the keychain and, once stored, takes it out of the file.
void importFromMiscIni(const QString &password, const QString &iniPath);

// Later starts: fetches the value imported earlier. Asynchronous; the mail
// sender reads smtpPassword() long after the keychain has answered.
void loadFromKeychain();

// Forgets the value held for this run (tests).
void clear();

// The INI text without its top-level "smtpPassword" lines (a value continued
// over several lines with a trailing backslash goes with its key). Every other
// byte stays as it was. False when there was no such line.
bool removePasswordLines(QByteArray &content);

} // namespace MiscIniPassword
