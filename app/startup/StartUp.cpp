/*
 * Gathers what the program starts with, from the command line, misc.ini and the program folder.
 * The results of scanCommandLine() go into collectStartUpSettings(), which merges them with
 * misc.ini into one StartUpSettings. setupApplicationFolders() has to run before that, since the
 * search for a monitor folder builds on applicationHome.
 */
#include "app/startup/StartUp.h"

#include "app/startup/ApplicationFolders.h"
#include "app/startup/CommandLine.h"
#include "app/startup/MiscIni.h"
#include "app/startup/MiscIniPassword.h"
#include "app/startup/StartupOutput.h"
#include "core/helpers/PathHelpers.h"
#include "core/tables/ResourceTables.h"

#include <QDir>
#include <QFileInfo>

CommandLineResults scanCommandLine(int argc, char *argv[])
{
    CommandLineResults results;
    parseEarlyArguments(argc, argv, results.styleGiven, results.styleSheetGiven, results.inputs,
                        results.globalProfile, results.autoAdd, results.debugLevel);
    return results;
}

void setupApplicationFolders(const QString &applicationFilePath)
{
    setApplicationFolders(getFolder(applicationFilePath), userConfigurationBase());
    printDirectLine(QStringLiteral(" application home: ") + applicationHome);
    printDirectLine(QStringLiteral(" application data path: ") + applicationDataPath);
}

StartUpSettings collectStartUpSettings(const CommandLineResults &commandLine)
{
    MiscIniValues misc;
    // Set before misc.ini is read, so that a positive level there can replace it; set afterwards,
    // the command line would win instead.
    misc.debugLevel = commandLine.debugLevel;
    loadMiscIni(misc);
    // A password imported from misc.ini this run is already held; otherwise
    // the one imported at an earlier start is fetched, but only where mail
    // notices exist at all.
    if (misc.enableSSLMail && MiscIniPassword::smtpPassword().isEmpty())
        MiscIniPassword::loadFromKeychain();

    // Here the command line wins: the profile from misc.ini counts only when none was given there.
    const QString globalProfile = commandLine.globalProfile.isEmpty() ? misc.globalProfile
                                                                      : commandLine.globalProfile;
    const QString avisynthExtensionVersion = loadExpectedAvisynthExtensionVersion();

    // Arguments are matched by position alone, and many neighbours share a type, so the compiler
    // would not notice two swapped texts. Keep the order in step with the constructor; ircNick,
    // for one, stands apart from the other IRC values.
    StartUpSettings settings(misc.settingPath, misc.outputPath, misc.tempPath, misc.ignore, misc.fontSize,
                             misc.toolTipFontSize, misc.defaultColor, misc.toolPaths, misc.disableIcons,
                             misc.voMode, commandLine.styleGiven, commandLine.styleSheetGiven,
                             misc.noOverwriting, commandLine.inputs, globalProfile, commandLine.autoAdd,
                             misc.customFontsPath, misc.customFontCache, misc.removePayPal,
                             misc.monitorFolder, misc.simpleMode, misc.debugLevel, avisynthExtensionVersion,
                             misc.avisynthExtensionPath, misc.avisynthOnLinux, misc.smtpUser, misc.smtpHost,
                             misc.smtpPort, misc.smtpFrom, misc.smtpTo, misc.ircUser, misc.ircServer,
                             misc.ircPort, misc.ircChannel, misc.enableSSLMail, misc.enableIRCSupport,
                             misc.ircNick, misc.keepFonts);

    // A folder set in misc.ini is kept as it is, even if it doesn't exist. The fallback beside the
    // program is taken only when it is there, otherwise the setting stays empty.
    if (settings.monitorFolder.isEmpty()) {
        const QString monitor = QDir::toNativeSeparators(applicationHome + QLatin1String("/monitor"));
        if (QFileInfo::exists(monitor))
            settings.monitorFolder = monitor;
    }
    return settings;
}
