#pragma once

#include <QHash>
#include <QString>

class QByteArray;

// misc.ini: an optional INI file (top-level keys only) with which a user or an
// installation overrides start-up values. It is looked for beside the program,
// else in the per-user settings folder; the program folder always wins. The
// program reads it once per start and never changes it, with one exception:
// a mail password found in it is moved to the keychain (MiscIniPassword) and
// taken out of the per-user file.
//
// The file is read line by line as UTF-8 (see parseMiscIni): a value runs to
// the end of its line, so ";"-separated lists need no quotes.
//
// Value kinds: texts as read; bools are true only for exactly "true"; ints
// are base-10, anything else is 0.
struct MiscIniValues
{
    QString settingPath;
    QString fontSize;
    QString toolTipFontSize;
    QString language;
    QString ignore;            // ";"-separated tool names
    QString outputPath;
    QString tempPath;
    QString translationPath;   // after loadMiscIni: the folder actually used
    QString defaultColor;
    QString toolPaths;         // ";"-separated extra tool folders
    QString additionalMkvTags; // ";"-separated Matroska tag names
    QString voMode;
    bool noOverwriting = false;
    bool disableIcons = false;
    QString globalProfile;
    QString customFontsPath;
    QString customFontCache;
    bool removePayPal = false;
    QString monitorFolder;
    bool simpleMode = false;
    bool avisynthOnLinux = false;
    QString avisynthExtensionPath;
    QString smtpUser;
    QString smtpHost;
    int smtpPort = 0;
    QString smtpFrom;
    QString smtpTo;
    QString ircServer;
    QString ircUser;
    QString ircNick;
    int ircPort = 0;
    QString ircChannel;
    bool enableSSLMail = false;
    bool enableIRCSupport = false;
    bool keepFonts = false;
    int debugLevel = 0;        // the command-line level; a positive misc.ini value replaces it
};

// Fills in the candidate tried last and tells whether misc.ini exists there.
bool locateMiscIni(QString &path);

// The top-level "key=value" lines of misc.ini: those before any section or
// in [General] (any case); other sections are skipped. Key and value are
// trimmed; the value is everything after the first "=" to the end of the
// line, ";" and "," included; a value wholly in double quotes loses them.
// Only lines starting with ";" or "#" (after blanks) are comments. A key
// given twice keeps its last value.
using MiscIniEntries = QHash<QString, QString>;
MiscIniEntries parseMiscIni(const QByteArray &content);

// A key's value as text (see the value kinds above); missing keys give "".
QString readIniString(const MiscIniEntries &settings, const QString &key);

// Reads misc.ini when there is one ("Loading values from: <path>"), installs
// the translation, adds the extra Matroska tags and prints the values that
// apply. Returns whether a file was read. Runs after the application object
// exists (the translation and the keychain need it).
bool loadMiscIni(MiscIniValues &values);

void logMiscIniPaths(const MiscIniValues &values);
void logMiscIniOptions(const MiscIniValues &values);
