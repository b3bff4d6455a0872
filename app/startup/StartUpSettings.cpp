/*
 * Builds the start-up record, either with defaults or from the texts and flags already collected
 * from misc.ini and the command line. Both constructors send their list texts through the same
 * splitter and take the fallback colour from the same function, so a default record and one built
 * from empty texts agree in these fields. The other values are stored as they come, without
 * trimming or checking.
 */
#include "app/startup/StartUpSettings.h"

namespace {

// An empty text gives a list with one empty entry, not an empty list, and "a;;b" gives "a", "" and
// "b". Code that walks these lists has to expect empty entries and can't use isEmpty() to see that
// nothing was configured.
QStringList splitKeepingEmpty(const QString &text)
{
    return text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

} // namespace

QString StartUpSettings::defaultColorValue()
{
    return QStringLiteral("00FF00FF");
}

StartUpSettings::StartUpSettings()
    : ignoredTools(splitKeepingEmpty(QString()))
    , defaultColor(defaultColorValue())
    , toolPaths(splitKeepingEmpty(QString()))
{
}

// The parameters carry the names of the fields, so inside the parentheses a name means the
// parameter. Many neighbours are QString, so two swapped arguments still compile.
StartUpSettings::StartUpSettings(
    const QString &settingPath, const QString &outputPath, const QString &tempPath, const QString &ignore,
    const QString &fontSize, const QString &toolTipFontSize, const QString &defaultColor,
    const QString &toolPaths, bool disableIcons, const QString &voMode, bool styleGiven, bool styleSheetGiven,
    bool noOverwriting, const QStringList &inputs, const QString &globalProfile, const QString &autoAdd,
    const QString &customFontsPath, const QString &customFontCache, bool removePayPal,
    const QString &monitorFolder, bool simpleMode, int debugLevel, const QString &avisynthExtensionVersion,
    const QString &avisynthExtensionPath, bool avisynthOnLinux, const QString &smtpUser,
    const QString &smtpHost, int smtpPort, const QString &smtpFrom, const QString &smtpTo,
    const QString &ircUser, const QString &ircServer, int ircPort, const QString &ircChannel,
    bool enableSSLMail, bool enableIRCSupport, const QString &ircNick, bool keepFonts)
    : disableIcons(disableIcons)
    , styleGiven(styleGiven)
    , styleSheetGiven(styleSheetGiven)
    , noOverwriting(noOverwriting)
    , removePayPal(removePayPal)
    , simpleMode(simpleMode)
    , avisynthOnLinux(avisynthOnLinux)
    , enableIRCSupport(enableIRCSupport)
    , enableSSLMail(enableSSLMail)
    , keepFonts(keepFonts)
    , autoAdd(autoAdd)
    , settingPath(settingPath)
    , outputPath(outputPath)
    , tempPath(tempPath)
    , globalProfile(globalProfile)
    , ignoredTools(splitKeepingEmpty(ignore))
    , fontSize(fontSize)
    , toolTipFontSize(toolTipFontSize)
    , defaultColor(defaultColor.isEmpty() ? defaultColorValue() : defaultColor)
    , toolPaths(splitKeepingEmpty(toolPaths))
    , voMode(voMode)
    , inputs(inputs)
    , customFontsPath(customFontsPath)
    , customFontCache(customFontCache)
    , monitorFolder(monitorFolder)
    , avisynthExtensionVersion(avisynthExtensionVersion)
    , avisynthExtensionPath(avisynthExtensionPath)
    , smtpUser(smtpUser)
    , smtpHost(smtpHost)
    , smtpFrom(smtpFrom)
    , smtpTo(smtpTo)
    , ircUser(ircUser)
    , ircNick(ircNick)
    , ircServer(ircServer)
    , ircChannel(ircChannel)
    , ircPort(ircPort)
    , smtpPort(smtpPort)
    , debugLevel(debugLevel)
{
}
