/*
 * Finds out at start-up whether AviSynth support can be offered and reports missing tools and
 * folders through sendMessage. checkAvisynthExtension drives the main path: .NET lookup, choice of
 * the plug-in folder, library files, version stamp, and only then the optional features; a missing
 * file or too old a version ends it with an empty path. Questions about the operating system go
 * through environmentProbe(), so an installed probe changes the .NET, bitness and driver answers
 * alike. Results travel back through return values and reference parameters.
 */
#include "app/startup/EnvironmentChecks.h"

#include "app/startup/ApplicationFolders.h"
#include "core/ProgramVersion.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>

namespace {

EnvironmentProbe *installedProbe = nullptr;

// Translated at each call rather than kept in a constant, so the text follows the translator
// installed at that moment.
QString updateAddOnText()
{
    return QObject::tr("You need to update the avisynthExtension addOn.");
}

void sendMissingVersionFile()
{
    sendMessage(ERROR, QObject::tr("Disabled avisynth support, since the version file is not present.")
                           + QLatin1Char('\n') + updateAddOnText());
}

// Cuts at the first zero byte before decoding: "20140210" followed by zero bytes gives "20140210".
// Without a zero byte indexOf returns -1 and everything is decoded.
QString textUpToZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromLocal8Bit(zero < 0 ? bytes : bytes.left(zero));
}

QString ownExecutable()
{
    // applicationFilePath() needs the application object and gives an empty path without it, which
    // executableBitness() would answer with "not 32-bit". The fixed name serves calls made earlier
    // than that.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return joinPath(applicationHome, QStringLiteral("Vidrax"));
}

// True means missing, so callers can chain calls with || and stop at the first absent file.
bool missingFile(const QString &path)
{
    if (QFile::exists(path))
        return false;
    sendMessage(INFO, QStringLiteral("  -> ") + MessageText(QObject::tr("%1 does not exist,...")).arg(path));
    return true;
}

} // namespace

QStringList EnvironmentProbe::dotNetVersions() const
{
    return Platform::dotNetVersions();
}

QStringList EnvironmentProbe::drivers32ValueNames() const
{
    return Platform::videoForWindowsDecoders();
}

Platform::Bitness EnvironmentProbe::executableBitness(const QString &path) const
{
    return Platform::executableBitness(path);
}

bool EnvironmentProbe::avisynthLibraryLoads(const QString &) const
{
    // checkAvisynthBitness reads this answer relative to the program's own bitness: a constant
    // false means "not 32-bit" in a 32-bit program and "32-bit" in a 64-bit one.
    return false;
}

EnvironmentProbe *environmentProbe()
{
    // Made on first use and kept until the program ends, so callers never get null from here and
    // have nothing to delete.
    static EnvironmentProbe platformProbe;
    return installedProbe ? installedProbe : &platformProbe;
}

void setEnvironmentProbe(EnvironmentProbe *probe)
{
    // Only the pointer is kept: the probe must outlive its use, or be replaced with nullptr before
    // it is destroyed.
    installedProbe = probe;
}

QString joinPath(const QString &folder, const QString &name)
{
    // Without the test for an empty folder, "version.txt" would become "/version.txt" and point at
    // the root.
    return QDir::toNativeSeparators(folder.isEmpty() ? name : folder + QLatin1Char('/') + name);
}

QString checkAvisynthExtension(const QString &expectedVersion, const QString &configuredFolder,
                               bool avisynthOnLinux, bool &dotNetPresent, bool &avisynthAvailable,
                               bool &supTitlePresent, QStringList &vfwDecoders, bool &dgDecNVAvailable,
                               bool &avisynth32Bit)
{
    sendMessage(INFO, QStringLiteral(" ") + QObject::tr("Checking for avisynth extension,..."));
    sendMessage(INFO, QStringLiteral("  ") + QObject::tr("support checking on non-Windows systems"),
                avisynthOnLinux);
    // Has to run before the SupTitle check further down, which needs dotNetPresent. The flag may
    // become true even if AviSynth support is refused afterwards.
    checkDotNetSupport(dotNetPresent, qEnvironmentVariable("WINDIR"));
    sendMessage(INFO, QStringLiteral(" ") + QObject::tr("Checking for avisynth extension,..."));

    QString folder = configuredFolder.trimmed();
    // A configured folder that no longer exists is treated like none at all: both fall back to
    // "avisynthPlugins" beside the program.
    if (folder.isEmpty() || !pathExists(folder))
        folder = joinPath(applicationHome, QStringLiteral("avisynthPlugins"));
    if (!pathExists(folder)) {
        vfwDecoders.clear();
        sendMessage(INFO, QStringLiteral("  -> ") + MessageText(QObject::tr("%1 does not exist,...")).arg(folder));
        return QString();
    }
    // The libraries lie beside the program, never in the plug-in folder.
    const QString library = joinPath(applicationHome, QStringLiteral("avisynth.dll"));
    // The || stops at the first missing library, so only avisynth.dll is reported when both are
    // absent.
    if (missingFile(library) || missingFile(joinPath(applicationHome, QStringLiteral("DevIL.dll"))))
        return QString();
    sendMessage(INFO, QStringLiteral("  -> ") + QObject::tr("avisynth extension found"));

    if (!QFile::exists(joinPath(folder, QStringLiteral("version.txt")))) {
        sendMissingVersionFile();
        return QString();
    }
    if (!checkAvisynthExtensionVersion(folder, expectedVersion))
        return QString();

    // Past the version check nothing ends the function early any more. The availability flags are
    // first written here, so every earlier return leaves the caller's values for them as they
    // were.
    dgDecNVAvailable = dgDecNVFilesPresent(folder);
    avisynthAvailable = true;
    avisynth32Bit = checkAvisynthBitness(vfwDecoders, library);
    // Both flags are passed by value and must be settled before this call. The empty
    // wineSystemFolder can't equal the folder chosen above, so that folder is searched as it
    // stands.
    supTitlePresent = checkSupTitleSupport(dotNetPresent, avisynthAvailable, QString(), folder);
    sendMessage(INFO, QStringLiteral("  dgnvdecAvailable"), dgDecNVAvailable);
    sendMessage(INFO, QStringLiteral("  avisynthSubTilePresent"), supTitlePresent);
    sendMessage(INFO, QStringLiteral(" -> avisynth available"), avisynthAvailable);
    return library;
}

// Only ever raises the flag: a caller that wants a fresh answer must set dotNetPresent to false
// first. The first entry whose name starts with "v4." ends the search.
void checkDotNetSupport(bool &dotNetPresent, const QString &windowsFolder)
{
    Q_UNUSED(windowsFolder) // the platform knows where its frameworks are
    const QStringList versions = environmentProbe()->dotNetVersions();
    // No framework folder at all (always so off Windows): nothing to say.
    if (versions.isEmpty())
        return;
    sendMessage(INFO, QStringLiteral(" ") + QObject::tr("Looking for .NET support,..."));
    for (const QString &entry : versions) {
        // Takes the last path part. For an entry without a slash lastIndexOf gives -1, so mid(0)
        // keeps it whole: "v4.0.30319" stays as it is.
        const QString name = entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.startsWith(QLatin1String("v4."))) {
            dotNetPresent = true;
            sendMessage(INFO, QStringLiteral("  -> ") + QObject::tr("found .NET support,..."), name);
            return;
        }
    }
    sendMessage(INFO, QStringLiteral("  -> ") + QObject::tr("found no .NET support,..."));
}

// Tests for version.txt itself although checkAvisynthExtension has already done so, because it can
// also be called on its own.
bool checkAvisynthExtensionVersion(const QString &folder, const QString &expectedVersion)
{
    const QString path = joinPath(folder, QStringLiteral("version.txt"));
    QFile file(path);
    if (!file.exists()) {
        sendMissingVersionFile();
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        sendMessage(ERROR, MessageText(QObject::tr("Disabled avisynth support, couldn't read %1.")).arg(path));
        return false;
    }
    const QString found = textUpToZero(file.readAll()).trimmed();
    // The extension's versions are date stamps (20140210, also written
    // 2014.02.10): the dots only group the digits of one number.
    const auto dateStamp = [](QString text) { return text.remove(QLatin1Char('.')); };
    // An equal version is new enough. With "2014.02.10" found and "20140210" expected, both sides
    // become 20140210 and the check passes.
    if (compareVersions(dateStamp(found), dateStamp(expectedVersion)) >= 0)
        return true;
    sendMessage(ERROR, MessageText(QObject::tr("Disabled avisynth support, expected avisynthExtension version %1 or higher, "
                                   "found %2."))
                               .arg(expectedVersion, found)
                           + QLatin1Char('\n') + updateAddOnText());
    return false;
}

// All the listed files must lie directly in the folder; the first missing one decides, and no
// message is sent.
bool dgDecNVFilesPresent(const QString &folder)
{
    static const char *const files[] = {"DGDecodeNV.dll", "NV12ToRGB24_sm_10.cubin", "NV12ToRGB24_sm_20.cubin",
                                        "NV12ToRGB24_sm_30.cubin", "DGIndexNV.exe"};
    for (const char *name : files) {
        if (!QFile::exists(joinPath(folder, QLatin1String(name))))
            return false;
    }
    return true;
}

// Learns the library's bitness by trying to load it: a process loads only libraries of its own
// bitness. In a 32-bit program a successful load means 32-bit, in a 64-bit program it means
// 64-bit, and a failed load gives the opposite answer.
bool checkAvisynthBitness(QStringList &vfwDecoders, const QString &library)
{
    const bool program32Bit = executableBitness(ownExecutable());
    bool avisynth32Bit = false;
    if (program32Bit) {
        sendMessage(LOG, QObject::tr("Using 32bit Vidrax binary,.."));
        // A 32-bit program loads only a 32-bit library.
        avisynth32Bit = environmentProbe()->avisynthLibraryLoads(library);
    } else {
        const bool loads = environmentProbe()->avisynthLibraryLoads(library);
        if (loads)
            sendMessage(LOG, QObject::tr("Using 64bit Vidrax binary,.."));
        avisynth32Bit = !loads;
    }
    sendMessage(LOG, QStringLiteral("  -> ")
                         + MessageText(QObject::tr("Avisynth is %1bit,..")).arg(avisynth32Bit ? QStringLiteral("32")
                                                                                 : QStringLiteral("64")));
    if (avisynth32Bit) {
        QStringList decoders;
        for (const QString &name : environmentProbe()->drivers32ValueNames()) {
            // Keeps video codec entries whatever their case: "vidc.xvid" is taken, "msacm.l3acm"
            // is not.
            if (name.contains(QLatin1String("VIDC."), Qt::CaseInsensitive))
                decoders << name;
        }
        // Replaces the caller's list instead of adding to it, so repeated checks don't pile up
        // duplicates. For a 64-bit library the list isn't touched.
        vfwDecoders = decoders;
        sendMessage(INFO, QStringLiteral("  -> ") + QObject::tr("Detected vfwDecoders"),
                    decoders.join(QStringLiteral("\r\n     ")));
    }
    return avisynth32Bit;
}

// Without .NET or AviSynth the answer is false at once, with no trace in the log. Otherwise the
// plug-in folder must exist and hold every library listed below.
bool checkSupTitleSupport(bool dotNetPresent, bool avisynthAvailable, const QString &wineSystemFolder,
                          const QString &folder)
{
    if (!dotNetPresent || !avisynthAvailable)
        return false;
    sendMessage(INFO, QStringLiteral(" ") + QObject::tr("Checking avisynth plugins that require .NET support,.."));
    sendMessage(INFO, QStringLiteral(" wineSystemFolder"), wineSystemFolder);
    sendMessage(INFO, QStringLiteral(" avisynthPath"), folder);
    QString plugins = folder;
    // The system folder isn't a plug-in folder, so it is replaced by the program's own one, just
    // like an empty path.
    if (plugins.isEmpty() || plugins == wineSystemFolder)
        plugins = joinPath(applicationHome, QStringLiteral("avisynthPlugins"));
    plugins = QDir::toNativeSeparators(plugins);
    if (!pathExists(plugins)) {
        sendMessage(INFO, QStringLiteral("  -> ") + QObject::tr("Avisynth plugins path does not exist,.."),
                    plugins);
        return false;
    }
    static const char *const files[] = {"msvcp100.dll", "msvcr100.dll", "SupCore.dll", "SupTitle.dll"};
    for (const char *name : files) {
        const QString path = joinPath(plugins, QLatin1String(name));
        // Stops at the first missing file and logs its full path, so further missing ones show up
        // only on the next run.
        if (!QFile::exists(path)) {
            sendMessage(INFO, QStringLiteral("  -> ") + QObject::tr("SupTitle is not present,.."), path);
            return false;
        }
    }
    sendMessage(INFO, QStringLiteral("  -> ") + QObject::tr("SupTitle is present,.."));
    return true;
}

bool executableBitness(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return false;
    sendMessage(GUI, QStringLiteral(" ") + MessageText(QObject::tr("Checking if %1 is 32bit or 64bit,..")).arg(path));
    // Anything the probe doesn't report as Bits32 is answered, and logged, as 64-bit. A blank path
    // never gets this far: it returns false without a message.
    const bool is32Bit = environmentProbe()->executableBitness(trimmed) == Platform::Bitness::Bits32;
    sendMessage(GUI, QStringLiteral("  -> ")
                         + MessageText(QObject::tr("%1 is %2bit")).arg(path, is32Bit ? QStringLiteral("32")
                                                                        : QStringLiteral("64")));
    return is32Bit;
}

bool checkImgBurn(const VidraxModel *globalModel)
{
    // The model is used without a null test, so callers must pass a valid one. The message below
    // shows the path as stored, not the resolved one.
    const QString value = globalModel->getString(QStringLiteral("ImgBurn"));
    // A tool beside the program is stored in its "./" form.
    if (QFile::exists(relativeToAbsolutePath(value)))
        return true;
    sendMessage(ERROR, MessageText(QObject::tr("Couldn't find %1!")).arg(value));
    return false;
}

void checkDefaultPaths(const VidraxModel *globalModel)
{
    checkDefaultPath(globalModel, QStringLiteral("defaultTempPath"));
    checkDefaultPath(globalModel, QStringLiteral("defaultOutputPath"));
}

void checkDefaultPath(const VidraxModel *globalModel, const QString &key)
{
    const QString value = globalModel->getString(key);
    // The test for empty comes first so that an unset path is reported as not chosen rather than
    // handed to pathExists.
    if (!value.isEmpty() && pathExists(value))
        return;
    // The folder as the Path page of the configuration tab labels it.
    const bool temp = key == QLatin1String("defaultTempPath");
    // Every key other than "defaultTempPath" gets the output folder's label; a further path key
    // would need its own label here.
    const QString label = temp ? QObject::tr("Temp folder") : QObject::tr("Output folder");
    if (value.isEmpty())
        sendMessage(LOG, htmlBold(QObject::tr("No %1 is chosen yet.").arg(label.toLower())));
    else
        sendMessage(LOG, MessageText(htmlBold(QObject::tr("The %1 %2 does not exist."))).arg(label.toLower(), value));
    sendMessage(LOG, QStringLiteral("  ") + QObject::tr("Choose one under Config → Path → %1.").arg(label));
}
