#pragma once

#include <QString>
#include <QStringList>

// The start-up values of the command line and misc.ini, built once by main
// and copied into the main window, which hands it (by pointer) to the
// settings-folder handling, the font handling, the tool manager and the tool
// checks. A plain value record: copies are independent.
//
// The mail password misc.ini may carry is deliberately not part of it: it is
// moved to the keychain at start-up and read through MiscIniPassword, so that
// no copy of this record ever holds a secret.
struct StartUpSettings
{
    StartUpSettings();
    // Values in the order main collects them. The two ";" texts ("ignore",
    // "toolPaths") are split keeping empty parts; an empty colour text gives
    // defaultColorValue().
    StartUpSettings(const QString &settingPath, const QString &outputPath, const QString &tempPath,
                    const QString &ignore, const QString &fontSize, const QString &toolTipFontSize,
                    const QString &defaultColor, const QString &toolPaths, bool disableIcons,
                    const QString &voMode, bool styleGiven, bool styleSheetGiven, bool noOverwriting,
                    const QStringList &inputs, const QString &globalProfile, const QString &autoAdd,
                    const QString &customFontsPath, const QString &customFontCache, bool removePayPal,
                    const QString &monitorFolder, bool simpleMode, int debugLevel,
                    const QString &avisynthExtensionVersion, const QString &avisynthExtensionPath,
                    bool avisynthOnLinux, const QString &smtpUser, const QString &smtpHost, int smtpPort,
                    const QString &smtpFrom, const QString &smtpTo, const QString &ircUser,
                    const QString &ircServer, int ircPort, const QString &ircChannel, bool enableSSLMail,
                    bool enableIRCSupport, const QString &ircNick, bool keepFonts);

    static QString defaultColorValue(); // "00FF00FF"

    bool disableIcons = false;
    bool styleGiven = false;        // -style on the command line
    bool styleSheetGiven = false;   // -stylesheet on the command line
    bool noOverwriting = false;
    bool removePayPal = false;
    bool simpleMode = false;
    bool avisynthOnLinux = false;
    bool enableIRCSupport = false;
    bool enableSSLMail = false;
    bool keepFonts = false;
    QString autoAdd;                // "add", "addStart" or empty
    QString settingPath;            // the settings folder to use instead of the default one
    QString outputPath;
    QString tempPath;
    QString globalProfile;          // command line, else misc.ini
    QStringList ignoredTools;       // "ignore" split at ";" (empty parts kept)
    QString fontSize;
    QString toolTipFontSize;
    QString defaultColor;
    QStringList toolPaths;          // extra tool folders, "toolPaths" split at ";"
    QString voMode;
    QStringList inputs;             // input paths of the command line
    QString customFontsPath;
    QString customFontCache;
    QString monitorFolder;
    QString avisynthExtensionVersion;
    QString avisynthExtensionPath;
    QString smtpUser;
    QString smtpHost;
    QString smtpFrom;
    QString smtpTo;
    QString ircUser;
    QString ircNick;
    QString ircServer;
    QString ircChannel;
    int ircPort = 0;
    int smtpPort = 0;
    int debugLevel = 0;             // command line, replaced by a positive misc.ini value
};
