#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The start-up values the main window itself reads (the settings folder, the
// queue's client settings, the notices and the look). The start-up of app
// fills it from the command line and misc.ini before the window builds its
// job area; gui sits below app, so the window cannot read those itself.
//
// It holds no secret: the mail password of misc.ini was moved into the
// keychain at start-up, and mailPassword fetches it from there (empty when
// misc.ini gave none).
struct MainWindowSettings
{
    QString settingsFolder;
    QString defaultColor = QStringLiteral("00FF00FF");
    bool noOverwriting = false;
    bool disableIcons = false;
    bool styleGiven = false;        // Qt's -style on the command line
    bool styleSheetGiven = false;   // Qt's -stylesheet on the command line
    bool simpleMode = false;
    bool removePayPal = false;
    QString fontSize;
    // misc.ini "ignore": tools treated as missing even when installed.
    QStringList ignoredTools;
    // The command line's automatic-add mode: empty, "add" or "addStart".
    QString autoAdd;
    // misc.ini "voMode": the preview player's video output driver(s).
    QString videoOutput;
    // The AviSynth environment check found a usable AviSynth.
    bool avisynthAvailable = false;
    // misc.ini "tempPath" and "outputPath": they win over the program-wide
    // folders at every consistency pass; empty when not given.
    QString miscIniTempPath;
    QString miscIniOutputPath;

    bool enableSSLMail = false;
    bool enableIRCSupport = false;
    QString smtpUser;
    QString smtpHost;
    int smtpPort = 0;
    QString smtpFrom;
    QString smtpTo;
    std::function<QString()> mailPassword;
    QString ircUser;
    QString ircNick;
    QString ircChannel;
    QString ircServer;
    int ircPort = 0;
};
