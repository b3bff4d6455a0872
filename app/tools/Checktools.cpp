#include "app/tools/Checktools.h"

#include <QTimer>

#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxField.h"
#include "core/models/GlobalDataModel.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString winampKey64 = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Winamp");
const QString winampKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Winamp");
const QString appleKey64 =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Apple Inc.\\Apple Application Support");
const QString appleKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Apple Inc.\\Apple Application Support");

QString joinPath(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

struct ReportEntry
{
    const char *reportName;
    const char *key;
    const char *description;
};

} // namespace

Checktools::Checktools(QObject *parent, GlobalDataModel *globalModel, const QStringList &ignoredTools,
                       bool dotNet4Present)
    : QObject(parent)
    , m_globalModel(globalModel)
    , m_ignoredTools(ignoredTools)
    , m_dotNet4Present(dotNet4Present)
{
    setObjectName(QStringLiteral("Checktools"));
    sendMessage(PROCESSING | INFO, QStringLiteral("Ignore tools list"), m_ignoredTools);
}

QStringList Checktools::checkOrder()
{
    static const QStringList order{
        QStringLiteral("ffmpeg"),      QStringLiteral("x264"),       QStringLiteral("vpxenc"),
        QStringLiteral("mplayer"),     QStringLiteral("mencoder"),   QStringLiteral("MediaInfo"),
        QStringLiteral("mkvmerge"),    QStringLiteral("tsMuxeR"),    QStringLiteral("mkvextract"),
        QStringLiteral("mkvinfo"),     QStringLiteral("oggenc"),     QStringLiteral("aften"),
        QStringLiteral("MP4Box"),      QStringLiteral("mp4fpsmod"),  QStringLiteral("clipmeter"),
        QStringLiteral("framescope"),  QStringLiteral("sox"),        QStringLiteral("dcaenc"),
        QStringLiteral("opusenc"),     QStringLiteral("lame"),       QStringLiteral("faac"),
        QStringLiteral("delaycut"),    QStringLiteral("FrameCounter"), QStringLiteral("bdsup2sub++"),
        QStringLiteral("FLVExtractCL"), QStringLiteral("telxcc"),    QStringLiteral("flaccl"),
        QStringLiteral("neroAacEnc"),  QStringLiteral("vStripFree"), QStringLiteral("cuda"),
        QStringLiteral("DivX265"),     QStringLiteral("NamedPipe"),  QStringLiteral("qaac"),
        QStringLiteral("fhgaacenc"),   QStringLiteral("ImgBurn"),    QStringLiteral("fdkaac"),
        QStringLiteral("x265"),        QStringLiteral("Kvazaar")};
    return order;
}

void Checktools::setAdditionalToolPaths(const QStringList &paths)
{
    m_additionalToolPaths.clear();
    for (const QString &entry : paths) {
        if (entry.isEmpty())
            continue;
        const QString path = relativeToAbsolutePath(entry);
        if (pathExists(path)) {
            m_additionalToolPaths << path;
            sendMessage(PROCESSING, QStringLiteral("adding additional tool path"), path);
        } else {
            sendMessage(PROCESSING, QStringLiteral(" ignoring path, since it does not exist"), path);
        }
    }
}

QStringList Checktools::toolSearchFolders(bool *pathFound) const
{
    const QString pathVariable = qEnvironmentVariable("PATH");
    if (pathFound)
        *pathFound = !pathVariable.isEmpty();
    QStringList folders{Platform::programFolder()};
    folders << m_additionalToolPaths;
    // Empty parts stay: checkFile refuses them, so the current folder is never searched.
    folders << pathVariable.split(Platform::pathListSeparator(), Qt::KeepEmptyParts);
    return folders;
}

// ------------------------------------------------------------ configured paths

bool Checktools::checkConfiguredTool(const QString &key)
{
    if (!m_ignoredTools.isEmpty() && m_ignoredTools.contains(key, Qt::CaseInsensitive)) {
        sendMessage(PROCESSING | INFO, MessageText(tr("Not checking for %1 since it is included in the ignore list,..")).arg(key));
        return true;
    }
    return checkModelPath(key);
}

bool Checktools::checkModelPath(const QString &key)
{
    const QString path = relativeToAbsolutePath(m_globalModel->getString(key));
    sendMessage(TOOLS, QStringLiteral(" checking model for ") + key, path);
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    sendMessage(TOOLS, QStringLiteral("  -> exists"), exists);
    const bool executable = exists && VidraxToolPathField::isStartableTool(path);
    sendMessage(TOOLS, QStringLiteral("  -> excecutable"), executable);
    if (exists && !executable) {
        sendMessage(LOG, QStringLiteral("  ") + MessageText(tr("%1 exists, but is not executable by the user!")).arg(path));
        return false;
    }
    return exists && executable;
}

bool Checktools::checkTools()
{
    sendMessage(PROCESSING | INFO, QStringLiteral(" .Net 4.x+ is present"), m_dotNet4Present);
    FoundStates found;
    for (const QString &key : checkOrder())
        found.insert(key, checkConfiguredTool(key));
    if (found.value(QStringLiteral("flaccl")) && !m_dotNet4Present) {
        sendMessage(TOOLS, tr("Disabling flaccl, since it requires .Net 4.x, which is not present."));
        found.insert(QStringLiteral("flaccl"), false);
    }
    bool allFound = true;
    for (bool state : qAsConst(found))
        allFound = allFound && state;
    if (allFound) {
        sendMessage(INFO, QStringLiteral(" checkTools all fine(1)"), true);
        return true;
    }
    return searchPath(found);
}

// ------------------------------------------------------------ folder scan

bool Checktools::searchPath(FoundStates &found)
{
    bool pathFound = false;
    const QStringList folders = toolSearchFolders(&pathFound);
    if (!pathFound) {
        sendMessage(ERROR, tr("Couldn't find a PATH variable in the system environment!") + QStringLiteral("\r\n")
                               + tr("-> couldn't check if required tools exist"));
        return false;
    }
    bool programFilesTried = false;
    for (const QString &folder : folders) {
        if (checkToolsInFolder(withoutTrailingSeparator(folder), found, programFilesTried))
            break;
    }
    bool enough = true;
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        if (it.key() == QLatin1String("framescope") || it.key() == QLatin1String("flaccl")
            || it.key() == QLatin1String("x265"))
            continue;
        enough = enough && it.value();
    }
    if (enough) {
        sendMessage(INFO, QStringLiteral("searchPath, all fine(1)"), true);
        return true;
    }
    reportMissingTools(found);
    sendMessage(INFO, QStringLiteral("searchPath, all fine(2)"), false);
    return false;
}

bool Checktools::checkToolsInFolder(const QString &folder, FoundStates &found, bool &programFilesTried)
{
    sendMessage(TOOLS, tr("Checking for tools in"), folder);
    if (!pathExists(folder))
        return false;

    static const QStringList groups[] = {
        {QStringLiteral("ffmpeg"), QStringLiteral("x264"), QStringLiteral("mplayer"), QStringLiteral("mencoder"),
         QStringLiteral("MediaInfo"), QStringLiteral("mkvmerge"), QStringLiteral("mkvextract"),
         QStringLiteral("mkvinfo"), QStringLiteral("tsMuxeR"), QStringLiteral("MP4Box")},
        {QStringLiteral("mp4fpsmod"), QStringLiteral("sox"), QStringLiteral("clipmeter"), QStringLiteral("framescope"),
         QStringLiteral("oggenc"), QStringLiteral("aften"), QStringLiteral("dcaenc"), QStringLiteral("opusenc"),
         QStringLiteral("lame")},
        {QStringLiteral("vStripFree"), QStringLiteral("cuda"), QStringLiteral("NamedPipe"), QStringLiteral("qaac"),
         QStringLiteral("fhgaacenc"), QStringLiteral("faac"), QStringLiteral("FLVExtractCL"),
         QStringLiteral("bdsup2sub++"), QStringLiteral("flaccl"), QStringLiteral("telxcc"), QStringLiteral("ImgBurn")},
        {QStringLiteral("DivX265"), QStringLiteral("Kvazaar"), QStringLiteral("fdkaac"), QStringLiteral("x265"),
         QStringLiteral("delaycut"), QStringLiteral("FrameCounter"), QStringLiteral("vpxenc"),
         QStringLiteral("neroAacEnc")}};

    for (const QStringList &group : groups) {
        for (const QString &key : group) {
            if (found.value(key))
                continue;
            bool ok = false;
            if (key == QLatin1String("cuda"))
                ok = checkFile(folder, QStringLiteral("Cuda"), key);
            else
                ok = checkToolInFolder(folder, key);
            if (!ok && key == QLatin1String("oggenc"))
                ok = checkFile(folder, QStringLiteral("oggenc2"), key);
            else if (!ok && key == QLatin1String("bdsup2sub++"))
                ok = checkFile(folder, QStringLiteral("BDSup2Sub"), key);
            else if (!ok && key == QLatin1String("DivX265"))
                ok = checkToolInFolder(joinPath(folder, QStringLiteral("DivX265")), key);
            else if (!ok && key == QLatin1String("ImgBurn") && !programFilesTried)
                ok = programFilesImgBurn(programFilesTried);
            found.insert(key, ok);
        }
    }
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        if (!it.value() && it.key() != QLatin1String("flaccl"))
            return false;
    }
    return true;
}

bool Checktools::programFilesImgBurn(bool &programFilesTried)
{
    programFilesTried = true;
    const QString programFiles = qEnvironmentVariable("ProgramFiles(x86)");
    if (programFiles.isEmpty()) {
        sendMessage(PROCESSING | INFO, tr("Couldn't find the Windows 'Program Files' folder!"));
        return false;
    }
    return checkToolInFolder(joinPath(programFiles, QStringLiteral("ImgBurn")), QStringLiteral("ImgBurn"));
}

bool Checktools::checkToolInFolder(const QString &folder, const QString &key)
{
    if (key == QLatin1String("MediaInfo"))
        return checkFile(folder, key.toLower(), key);
    if (key == QLatin1String("flaccl")) {
        return checkFile(folder, QStringLiteral("FLACCL"), key)
               || checkFile(folder, QStringLiteral("CUETools.FLACCL.cmd"), key)
               || checkFile(folder, QStringLiteral("flac"), key);
    }
    return checkFile(folder, key, key);
}

bool Checktools::checkFile(const QString &folder, const QString &file, const QString &variableName)
{
    if (folder.isEmpty())
        return false;
    const QString base = withoutTrailingSeparator(folder);
    const QString suffix = file == QLatin1String("BDSup2Sub") ? QStringLiteral(".jar") : Platform::executableSuffix();
    QString path = (base.isEmpty() ? QString() : base + QLatin1Char('/')) + file.trimmed() + suffix;
    path = relativeToAbsolutePath(path);
    sendMessage(PROCESSING | INFO,
                MessageText(tr("checkFile, path: %1, file: %2, varName: %3")).arg(folder, file, variableName));
    // Only a file the user may run counts; a relative folder (from PATH) would
    // depend on the current folder and never counts.
    if (VidraxToolPathField::isStartableTool(path)) {
        sendMessage(PROCESSING | INFO, QStringLiteral(" setting ") + variableName + QStringLiteral(" to ") + path);
        m_globalModel->setValue(variableName, absoluteToRelativePath(path));
        return true;
    }
    sendMessage(PROCESSING | INFO, QStringLiteral(" ") + path + QStringLiteral(" doesn't exist,.."));
    return false;
}

void Checktools::findToolPath(const QString &name)
{
    sendMessage(PROCESSING, QStringLiteral("Checking for path of"), name);
    const QStringList folders = toolSearchFolders(nullptr);
    bool programFilesTried = false;
    for (const QString &folder : folders) {
        bool ok = checkToolInFolder(folder, name);
        if (!ok) {
            if (name == QLatin1String("ffmpeg"))
                ok = checkFile(folder, QStringLiteral("avconv"), name);
            else if (name == QLatin1String("oggenc"))
                ok = checkFile(folder, QStringLiteral("oggenc2"), name);
            else if (name == QLatin1String("bdsup2sub++"))
                ok = checkFile(folder, QStringLiteral("BDSup2Sub"), name);
            else if (name == QLatin1String("DivX265"))
                ok = checkToolInFolder(joinPath(folder, QStringLiteral("DivX265")), name);
            else if (name == QLatin1String("Kvazaar"))
                ok = checkToolInFolder(joinPath(folder, QStringLiteral("kvazaar")), name);
        }
        if (!ok && name == QLatin1String("ImgBurn") && !programFilesTried)
            ok = checkToolInFolder(folder, name) || programFilesImgBurn(programFilesTried);
        if (ok) {
            emit finishedCheckingSingle(name);
            return;
        }
    }
    emit finishedCheckingSingle(name);
}

// ------------------------------------------------------------ missing-tool report

void Checktools::reportMissingTools(const FoundStates &found)
{
    static const ReportEntry essential[] = {
        {"ffmpeg", "ffmpeg", QT_TR_NOOP("(needed for flv input, raw audio handling and decoding/encoding)")},
        {"mplayer", "mplayer", QT_TR_NOOP("(needed for preview and dvd/file analysis)")},
        {"mencoder", "mencoder", QT_TR_NOOP("(needed for audio/Xvid encoding, dvd/file decoding)")},
        {"mediainfo", "MediaInfo", QT_TR_NOOP("(needed for analysis)")},
        {"mkvmerge", "mkvmerge", QT_TR_NOOP("(needed for mkv creation and tagging)")},
        {"mkvextract", "mkvextract", QT_TR_NOOP("(needed for mkv stretched audio stream detection)")},
        {"mkvinfo", "mkvinfo", QT_TR_NOOP("(needed for mkv stretched audio stream detection)")},
        {"tsMuxeR", "tsMuxeR", QT_TR_NOOP("(needed for m2ts analysis/creation, Blu-ray/AVCHD structure creation)")},
        {"MP4Box", "MP4Box", QT_TR_NOOP("(needed for mp4 handling)")},
        {"sox", "sox", QT_TR_NOOP("(needed for mp4 timecode v2 extraction)")},
        {"mp4fpsmod", "mp4fpsmod", QT_TR_NOOP("(needed for audio filtering)")},
        {"FrameCounter", "FrameCounter", QT_TR_NOOP("(needed for analyse raw avc/vc-1/mpeg-4 part2 input)")},
        {"clipmeter", "clipmeter", QT_TR_NOOP("(needed for avisynth input analysis)")},
        {"vStripFree", "vStripFree", QT_TR_NOOP("(needed for dvd analysis)")},
        {"NamedPipe", "NamedPipe", QT_TR_NOOP("(needed for named pipes in windows)")},
        {"delaycut", "delaycut", QT_TR_NOOP("(needed to fixed delays and error in audio streams)")},
        {"telxcc", "telxcc", QT_TR_NOOP("(needed to extract Teletext as .srt)")}};
    static const ReportEntry optional[] = {
        {"x264", "x264", QT_TR_NOOP("(used for H.264 encoding)")},
        {"cuda", "cuda", QT_TR_NOOP("(used for NVIDA CUDA based H.264 encoding)")},
        {"vpxenc", "vpxenc", QT_TR_NOOP("(needed for vp8 encoding)")},
        {"neroAacEnc", "neroAacEnc", QT_TR_NOOP("(used for aac encoding)")},
        {"qaac", "qaac", QT_TR_NOOP("(used for aac/alac encoding)")},
        {"fhgaacenc", "fhgaacenc", QT_TR_NOOP("(used for aac/alac encoding)")},
        {"aften", "aften", QT_TR_NOOP("(used for high quality ac3 encoding)")},
        {"dcaenc", "dcaenc", QT_TR_NOOP("(used for dts encoding)")},
        {"opusenc", "opusenc", QT_TR_NOOP("(used for opus encoding)")},
        {"oggenc", "oggenc", QT_TR_NOOP("(used for ogg encoding)")},
        {"FLVExtractCL", "FLVExtractCL", QT_TR_NOOP("(needed to extract time codes out of flv files)")},
        {"x265", "x265", QT_TR_NOOP("(used for HEVC encoding)")}};
    static const ReportEntry gimmick[] = {
        {"lame", "lame", QT_TR_NOOP("(used for mp3 encoding)")},
        {"faac", "faac", QT_TR_NOOP("(used for aac lc encoding)")},
        {"flaccl", "flaccl", QT_TR_NOOP("(used for gpu supported flac encoding)")},
        {"fdkaac", "fdkaac", QT_TR_NOOP("(used for aac encoding)")},
        {"imgBurn", "ImgBurn", QT_TR_NOOP("(used for Blu-ray/AVCHD iso creation)")},
        {"BDsub2sup++", "bdsup2sub++", QT_TR_NOOP("(used to convert Blu-ray to DVD subtitle)")},
        {"Divx265", "DivX265", QT_TR_NOOP("(used for HEVC encoding)")},
        {"Kvazaar", "Kvazaar", QT_TR_NOOP("(used for HEVC encoding)")}};

    auto entryText = [this](const ReportEntry &entry) {
        return QStringLiteral(" - ") + htmlBold(QString::fromLatin1(entry.reportName)) + QLatin1Char(' ')
               + tr(entry.description);
    };
    auto instructions = [this](const QString &lineBreak) {
        return QStringLiteral(" - ") + tr("specify where to find the tool(s) (Config->Tools)") + lineBreak
               + QStringLiteral(" - ") + tr("save settings (Config->Defaults->Save->GlobalModel and hit 'Selected')")
               + lineBreak + QStringLiteral(" - ") + tr("restart Vidrax") + lineBreak;
    };
    auto missing = [&found](const ReportEntry &entry) { return !found.value(QString::fromLatin1(entry.key)); };

    QString essentialList;
    int essentialCount = 0;
    for (const ReportEntry &entry : essential) {
        if (!missing(entry) || m_ignoredTools.contains(QString::fromLatin1(entry.reportName)))
            continue;
        if (essentialCount++ > 0)
            essentialList += QStringLiteral("<br/>");
        essentialList += entryText(entry);
    }
    QString essentialResult;
    if (essentialList.trimmed().isEmpty()) {
        sendMessage(PROCESSING | INFO, QStringLiteral(" all needed components are present"));
    } else {
        essentialResult = instructions(QStringLiteral("<br/>"));
        sendMessage(LOG, htmlBold(tr("The following essential tools are missing:")));
        sendMessage(LOG, essentialList.trimmed());
        sendMessage(LOG, QStringLiteral("\r\n-> ") + htmlItalic(tr("Vidrax will probably not work properly. ;)")));
        sendMessage(LOG, htmlBold(tr("You need to:")));
        sendMessage(LOG, essentialResult);
    }

    auto reportGroup = [&](const ReportEntry *entries, int count, const char *allPresent, const QString &heading) {
        QString list;
        for (int i = 0; i < count; ++i) {
            if (missing(entries[i]))
                list += entryText(entries[i]);
        }
        if (list.isEmpty()) {
            sendMessage(PROCESSING | INFO, QString::fromLatin1(allPresent));
            return;
        }
        sendMessage(PROCESSING | INFO, heading);
        sendMessage(PROCESSING | INFO, list.trimmed());
        sendMessage(PROCESSING | INFO, tr("If you want to use one of them, you can:"));
        sendMessage(PROCESSING | INFO, instructions(QStringLiteral("\r\n")));
    };
    reportGroup(optional, int(sizeof(optional) / sizeof(optional[0])), " all optional components are present",
                tr("Optional components are missing:"));
    reportGroup(gimmick, int(sizeof(gimmick) / sizeof(gimmick[0])), " all gimmick components are present",
                tr("Gimmick components are missing:"));

    if (!essentialResult.isEmpty()) {
        // The error opens a modal box; sent from the event loop, so that the
        // tool check goes on (versions, cache) while the box is shown.
        const QString text = tr("Missing non-optional tools are detected!") + QStringLiteral("<br/>")
                             + tr("See the log file for more details,..");
        QTimer::singleShot(0, this, [text] { sendMessage(ERROR, text); });
    }
    else
        sendMessage(INFO, QStringLiteral(" all warnings about optional/gimmick tools were printed to command line,.."));
}

// ------------------------------------------------------------ encoder components

bool Checktools::registryInstallDirExists(const QString &key, const QString &labelIndent)
{
    const QString installDir = Platform::registryValue(key, QStringLiteral("InstallDir"));
    sendMessage(GUI, labelIndent + QStringLiteral("-> InstallDir"), installDir);
    if (installDir.isEmpty())
        return false;
    const bool exists = pathExists(installDir);
    sendMessage(GUI, installDir + QStringLiteral(" exists"), exists);
    return exists;
}

void Checktools::checkFhgaacencSupport(bool &disableFhgaacenc)
{
    sendMessage(GUI, QStringLiteral(" checking for fhgAacEnc (part2),..."));
    static const QStringList libraries{QStringLiteral("libsndfile-1.dll"), QStringLiteral("enc_fhgaac.dll"),
                                       QStringLiteral("libmp4v2.dll"), QStringLiteral("nsutil.dll")};
    bool all = true;
    for (int i = 0; i < libraries.size(); ++i) {
        const QString path = joinPath(Platform::programFolder(), libraries.at(i));
        sendMessage(GUI, i == 3 ? QStringLiteral(" checking for") : QStringLiteral("  checking for"), path);
        const bool exists = QFileInfo::exists(path);
        sendMessage(GUI, QStringLiteral("   -> found"), exists);
        all = all && exists;
    }
    sendMessage(GUI, QStringLiteral("  -> exists in application folder"), all);
    if (all) {
        disableFhgaacenc = false;
        return;
    }
    sendMessage(GUI, QStringLiteral("  Checking ") + winampKey64);
    bool found = registryInstallDirExists(winampKey64, QStringLiteral("   "));
    if (!found) {
        sendMessage(GUI, QStringLiteral("  Checking ") + winampKey);
        found = registryInstallDirExists(winampKey, QStringLiteral("   "));
    }
    if (!found) {
        sendMessage(INFO, QStringLiteral(" ->")
                              + tr("disabling fhgaacenc support since the supporting libraries are not installed,..."));
        disableFhgaacenc = true;
        return;
    }
    disableFhgaacenc = false;
    sendMessage(GUI, QStringLiteral(" -> found everything needed for fhgaacenc support"));
}

void Checktools::checkQaacSupport(bool &qaacMissing, const QString &qaacPath)
{
    sendMessage(GUI, QStringLiteral("Checking for qaac / Apple Application Support in the registry,..."));
    if (qaacMissing) {
        sendMessage(GUI, QStringLiteral(" found no qaac binary,.. nothing to do."));
        return;
    }
    if (m_ignoredTools.contains(QStringLiteral("qaac"))) {
        qaacMissing = true;
        sendMessage(GUI, QStringLiteral(" qaac is on the ignore list,.. nothing to do."));
        return;
    }
    sendMessage(GUI, QStringLiteral(" Checking for ") + appleKey64);
    bool found = registryInstallDirExists(appleKey64, QStringLiteral("  "));
    if (!found) {
        sendMessage(GUI, QStringLiteral(" Checking for ") + appleKey);
        found = registryInstallDirExists(appleKey, QStringLiteral("  ")) || checkPortableQaac(qaacPath);
    }
    if (!found) {
        sendMessage(LOG, QStringLiteral(" ->")
                             + tr("disabling qaac support since 'Apple Application Support' is not installed,..."));
        qaacMissing = true;
        return;
    }
    qaacMissing = false;
    sendMessage(GUI, QStringLiteral(" -> found everything needed for qaac support"));
}

bool Checktools::checkPortableQaac(const QString &qaacPath)
{
    sendMessage(INFO, QStringLiteral(" looking for portable qaac version tools,.."));
    sendMessage(INFO, QStringLiteral(" path to qaac"), qaacPath);
    if (qaacPath.trimmed().isEmpty()) {
        sendMessage(INFO, QStringLiteral(" -> got no path for qaac itself!"));
        return false;
    }
    // Resolved first: the folder of a "./" path is the program folder.
    const QString folder = getFolder(relativeToAbsolutePath(qaacPath));
    sendMessage(INFO, QStringLiteral(" containing folder"), folder);
    const QString qtfiles = joinPath(folder, QStringLiteral("qtfiles"));
    sendMessage(INFO, QStringLiteral(" qtfiles folder"), qtfiles);

    auto allPresent = [](const QString &base, const QStringList &files) {
        for (const QString &file : files) {
            const QString path = joinPath(base, file);
            sendMessage(INFO, QStringLiteral("  checking for"), path);
            if (!QFileInfo::exists(path)) {
                sendMessage(INFO, QStringLiteral(" -> aborting, file is missing"));
                return false;
            }
            sendMessage(INFO, QStringLiteral("  -> found"));
        }
        return true;
    };
    static const QStringList qtLibraries{
        QStringLiteral("pthreadVC2.dll"), QStringLiteral("objc.dll"),          QStringLiteral("libicuuc.dll"),
        QStringLiteral("libicuin.dll"),   QStringLiteral("libdispatch.dll"),   QStringLiteral("icudt46.dll"),
        QStringLiteral("CoreMedia.dll"),  QStringLiteral("CoreFoundation.dll"), QStringLiteral("CoreAudioToolbox.dll"),
        QStringLiteral("ASL.dll")};
    if (!allPresent(qtfiles, qtLibraries))
        return false;
    const QString crt = joinPath(qtfiles, QStringLiteral("Microsoft.VC80.CRT"));
    sendMessage(INFO, QStringLiteral(" Microsoft.VC80.CRT folder"), crt);
    static const QStringList crtFiles{QStringLiteral("Microsoft.VC80.CRT.manifest"), QStringLiteral("msvcp80.dll"),
                                      QStringLiteral("msvcr80.dll")};
    if (!allPresent(crt, crtFiles))
        return false;
    sendMessage(INFO, QStringLiteral(" -> found everything that is needed for the portable version"));
    return true;
}
