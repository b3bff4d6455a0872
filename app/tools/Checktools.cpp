/*
 * Fills in the paths of the external tools and reports those that stay missing. checkTools tests
 * the configured paths first; if a tool fails, searchPath walks the search folders, and the steps
 * below it narrow the search to single files, until checkFile writes a hit into the shared
 * GlobalDataModel. The found states travel by reference through these steps, so a tool found once
 * is not searched again. findToolPath reuses the lower steps for one tool and answers with a
 * signal. Extra folders have to be set before either search starts. The encoder component checks
 * stand apart and answer through flags.
 */
#include "app/tools/Checktools.h"

#include <QTimer>

#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxField.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ToolTable.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// 64-bit Windows keeps the entries of 32-bit programs below Wow6432Node, so each product has two
// keys, which the checks below try in turn.
const QString winampKey64 = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Winamp");
const QString winampKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Winamp");
const QString appleKey64 =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Apple Inc.\\Apple Application Support");
const QString appleKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Apple Inc.\\Apple Application Support");

// Returns the path with the separators of the platform. An absolute name is returned without the
// folder, because QDir::filePath ignores the folder in that case.
QString joinPath(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

} // namespace

// The model is used through a plain pointer and is not deleted here, so it has to outlive this
// object.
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

// Both the test of the configured paths and the scan of each folder follow this order, and its
// keys become the keys of the found states.
QStringList Checktools::checkOrder()
{
    return ToolTable::modelToolKeys();
}

// Replaces the earlier list instead of adding to it. Relative entries are made absolute first, and
// existence is tested at this moment: a folder created later is not picked up until the list is
// set again.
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

// The order of the result is the priority of the search: program folder, extra folders, then PATH
// from left to right. With PATH "/usr/bin:/bin" and one extra folder the list has four entries. An
// unset PATH and an empty one look the same here, and both set pathFound to false.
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
    // An ignored tool counts as found, whatever its configured path is. It is therefore neither
    // searched in the folders nor able to make checkTools fail. The comparison with the ignore
    // list disregards case.
    if (!m_ignoredTools.isEmpty() && m_ignoredTools.contains(key, Qt::CaseInsensitive)) {
        sendMessage(PROCESSING | INFO, MessageText(tr("Not checking for %1 since it is included in the ignore list,..")).arg(key));
        return true;
    }
    return checkModelPath(key);
}

// Tests the path stored in the model and leaves the model unchanged. A file that exists but cannot
// be started gets its own log entry, because the user may be able to correct its permissions; the
// result is false as for a missing file, so the folder scan looks for another copy.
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
    // Each key gets an entry, found or not. The later steps loop over these entries, so a key left
    // out here would not be judged by them.
    for (const QString &key : checkOrder())
        found.insert(key, checkConfiguredTool(key));
    // A usable flaccl file is of no use without .Net, so its state is taken back. That alone makes
    // allFound false and starts the folder scan, but searchPath leaves flaccl out of its verdict.
    if (found.value(QStringLiteral("flaccl")) && !m_dotNet4Present) {
        sendMessage(TOOLS, tr("Disabling flaccl, since it requires .Net 4.x, which is not present."));
        found.insert(QStringLiteral("flaccl"), false);
    }
    // Here all tools count, optional ones too. A single missing tool is enough to start the folder
    // scan, while a complete set returns without reading PATH.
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
    // Without PATH the method ends before the first folder: the program folder and the extra
    // folders are not scanned either, and no missing-tool report is made.
    if (!pathFound) {
        sendMessage(ERROR, tr("Couldn't find a PATH variable in the system environment!") + QStringLiteral("\r\n")
                               + tr("-> couldn't check if required tools exist"));
        return false;
    }
    // Lives outside the loop so that the extra look into the Program Files folder happens at most
    // once per scan, not once per folder.
    bool programFilesTried = false;
    for (const QString &folder : folders) {
        // A result of true means that nothing but flaccl can still be missing, so the remaining
        // folders need not be read.
        if (checkToolsInFolder(withoutTrailingSeparator(folder), found, programFilesTried))
            break;
    }
    // The verdict skips flaccl, x265, keys without a table entry and unlisted tools. The others
    // must be found, including optional and gimmick ones. If only x265 is missing, the result is
    // true and no report follows; if one optional tool is missing, the report is made and the
    // result is false.
    bool enough = true;
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        const ToolTable::Tool *tool = ToolTable::find(it.key());
        if (it.key() == QLatin1String("flaccl") || it.key() == QLatin1String("x265") || !tool
            || tool->need == ToolTable::Need::Unlisted)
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

// Tries the tools still missing in one folder and updates their states. The result tells
// searchPath whether it can stop, not whether this folder held anything.
bool Checktools::checkToolsInFolder(const QString &folder, FoundStates &found, bool &programFilesTried)
{
    sendMessage(TOOLS, tr("Checking for tools in"), folder);
    if (!pathExists(folder))
        return false;

    for (const QString &key : checkOrder()) {
        // Skipping found tools gives the earlier folder priority and protects a working configured
        // path from being overwritten by checkFile.
        if (found.value(key))
            continue;
        bool ok = checkToolInFolder(folder, key);
        // The extra look for ImgBurn comes with the first existing folder that lacks it, so a copy
        // in Program Files wins over one in a later folder.
        if (!ok && key == QLatin1String("ImgBurn") && !programFilesTried)
            ok = programFilesImgBurn(programFilesTried);
        found.insert(key, ok);
    }
    // flaccl is left out, since otherwise a missing flaccl would force the scan through the last
    // PATH folder even with all other tools found.
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        if (!it.value() && it.key() != QLatin1String("flaccl"))
            return false;
    }
    return true;
}

bool Checktools::programFilesImgBurn(bool &programFilesTried)
{
    // Set before the attempt, so a failed look also counts and is not repeated for the following
    // folders.
    programFilesTried = true;
    const QString programFiles = qEnvironmentVariable("ProgramFiles(x86)");
    if (programFiles.isEmpty()) {
        // Only Windows has the folder; elsewhere its absence is no news.
        sendMessage(TOOLS, QStringLiteral("no 'Program Files' folder to look for ImgBurn in"));
        return false;
    }
    return checkToolInFolder(joinPath(programFiles, QStringLiteral("ImgBurn")), QStringLiteral("ImgBurn"));
}

// Tries all executable names directly in the folder, then all of them in the tool's own subfolder,
// if the table gives one. With names a and b and subfolder t the order is a, b, t/a, t/b, and the
// first startable file wins. A key without a table entry is never found.
bool Checktools::checkToolInFolder(const QString &folder, const QString &key)
{
    const ToolTable::Tool *tool = ToolTable::find(key);
    if (!tool)
        return false;
    const QStringList names = ToolTable::executableNames(*tool);
    for (const QString &name : names) {
        if (checkFile(folder, name, key))
            return true;
    }
    // An empty folder has to end here: joined with the subfolder name it would become a non-empty
    // relative path, which the empty test in checkFile no longer stops.
    if (!tool->ownFolder || folder.isEmpty())
        return false;
    const QString own = joinPath(folder, QString::fromLatin1(tool->ownFolder));
    for (const QString &name : names) {
        if (checkFile(own, name, key))
            return true;
    }
    return false;
}

// Builds the full file name, tests it and, on success, stores it in the model under variableName.
// A hit thus changes the model at once; a miss leaves the old value in place. Any dot in the name
// counts as a suffix, so "tool-1.2" would get no executable suffix added.
bool Checktools::checkFile(const QString &folder, const QString &file, const QString &variableName)
{
    if (folder.isEmpty())
        return false;
    const QString base = withoutTrailingSeparator(folder);
    // A name with its own suffix (a ".jar" or ".cmd") is taken as it is.
    const QString suffix = QFileInfo(file).suffix().isEmpty() ? Platform::executableSuffix() : QString();
    QString path = (base.isEmpty() ? QString() : base + QLatin1Char('/')) + file.trimmed() + suffix;
    path = relativeToAbsolutePath(path);
    sendMessage(TOOLS, QStringLiteral("checkFile, path: %1, file: %2, varName: %3").arg(folder, file, variableName));
    // Only a file the user may run counts; a relative folder (from PATH) would
    // depend on the current folder and never counts.
    if (VidraxToolPathField::isStartableTool(path)) {
        sendMessage(PROCESSING | INFO, QStringLiteral(" setting ") + variableName + QStringLiteral(" to ") + path);
        // Stored in the program's relative form where that applies. Readers have to resolve it
        // with relativeToAbsolutePath first, as checkModelPath does.
        m_globalModel->setValue(variableName, absoluteToRelativePath(path));
        return true;
    }
    sendMessage(TOOLS, QStringLiteral(" ") + path + QStringLiteral(" doesn't exist,.."));
    return false;
}

// Consults neither the stored path nor the ignore list, so it can replace a path that still works.
// The signal carries just the name; the receiver reads the result from the model, which keeps its
// old value when nothing was found.
void Checktools::findToolPath(const QString &name)
{
    sendMessage(PROCESSING, QStringLiteral("Checking for path of"), name);
    // Passing no flag means that a missing PATH raises no error here; the program folder and the
    // extra folders are still searched.
    const QStringList folders = toolSearchFolders(nullptr);
    bool programFilesTried = false;
    for (const QString &folder : folders) {
        bool ok = checkToolInFolder(folder, name);
        if (!ok && name == QLatin1String("ImgBurn") && !programFilesTried)
            ok = programFilesImgBurn(programFilesTried);
        if (ok)
            break;
    }
    emit finishedCheckingSingle(name);
}

// ------------------------------------------------------------ missing-tool report

void Checktools::reportMissingTools(const FoundStates &found)
{
    // Collects pointers to the table's entries. They are not owned here and are used without a
    // null test below, so each key returned for a need must have an entry in the table.
    auto entriesWith = [](ToolTable::Need need) {
        QVector<const ToolTable::Tool *> entries;
        for (const QString &key : ToolTable::keysWithNeed(need))
            entries << ToolTable::find(key);
        return entries;
    };
    const QVector<const ToolTable::Tool *> essential = entriesWith(ToolTable::Need::Essential);
    const QVector<const ToolTable::Tool *> optional = entriesWith(ToolTable::Need::Optional);
    const QVector<const ToolTable::Tool *> gimmick = entriesWith(ToolTable::Need::Gimmick);

    // The report is built twice: with HTML markup for messages and, in plainEntry, as plain lines
    // for the log file. The purpose text is translated here, when the report is made.
    auto entryText = [](const ToolTable::Tool *entry) {
        return QStringLiteral(" - ") + htmlBold(QString::fromLatin1(entry->reportName)) + QLatin1Char(' ')
               + tr(entry->purpose);
    };
    auto plainEntry = [](const ToolTable::Tool *entry) {
        return QStringLiteral(" - ") + QString::fromLatin1(entry->reportName) + QLatin1Char(' ') + tr(entry->purpose)
               + QLatin1Char('\n');
    };
    // The caller chooses the line break to suit the target: "<br/>" for rich text, "\r\n" for the
    // message output and "\n" for the log file.
    auto instructions = [](const QString &lineBreak) {
        return QStringLiteral(" - ") + tr("specify where to find the tool(s) (Config → Tools)") + lineBreak
               + QStringLiteral(" - ") + tr("save the settings (Config → Defaults → Save All Models)")
               + lineBreak + QStringLiteral(" - ") + tr("restart Vidrax") + lineBreak;
    };
    // A key without an entry in the found states gives the default false and so counts as missing.
    auto missing = [&found](const ToolTable::Tool *entry) { return !found.value(QString::fromLatin1(entry->key)); };

    // The same report as plain text for the log file.
    QString log = tr("Vidrax tool check, %1").arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                  + QStringLiteral("\n\n");
    QString essentialList;
    QString essentialPlain;
    int essentialCount = 0;
    for (const ToolTable::Tool *entry : essential) {
        if (!missing(entry) || m_ignoredTools.contains(QString::fromLatin1(entry->reportName)))
            continue;
        // The counter is compared before it is raised, so the break goes between entries: none
        // before the first (0), one before the second (1).
        if (essentialCount++ > 0)
            essentialList += QStringLiteral("<br/>");
        essentialList += entryText(entry);
        essentialPlain += plainEntry(entry);
    }
    QString essentialResult;
    if (essentialList.trimmed().isEmpty()) {
        sendMessage(PROCESSING | INFO, QStringLiteral(" all needed components are present"));
        log += tr("All essential tools are present.") + QStringLiteral("\n\n");
    } else {
        essentialResult = instructions(QStringLiteral("<br/>"));
        sendMessage(LOG, htmlBold(tr("The following essential tools are missing:")));
        sendMessage(LOG, essentialList.trimmed());
        sendMessage(LOG, QStringLiteral("\r\n-> ") + htmlItalic(tr("Vidrax will probably not work properly. ;)")));
        sendMessage(LOG, htmlBold(tr("You need to:")));
        sendMessage(LOG, essentialResult);
        log += tr("The following essential tools are missing:") + QLatin1Char('\n') + essentialPlain
               + tr("Vidrax will probably not work properly.") + QLatin1Char('\n') + tr("You need to:")
               + QLatin1Char('\n') + instructions(QStringLiteral("\n")) + QLatin1Char('\n');
    }

    // Handles the optional and the gimmick group alike. A group with gaps is added to the log text
    // captured by reference; a complete group leaves no trace in the file. Neither group fills
    // essentialResult, so gaps here never open the error box.
    auto reportGroup = [&](const QVector<const ToolTable::Tool *> &entries, const char *allPresent,
                           const QString &heading) {
        QString list;
        QString plain;
        for (const ToolTable::Tool *entry : entries) {
            if (!missing(entry))
                continue;
            list += entryText(entry);
            plain += plainEntry(entry);
        }
        if (list.isEmpty()) {
            sendMessage(PROCESSING | INFO, QString::fromLatin1(allPresent));
            return;
        }
        sendMessage(PROCESSING | INFO, heading);
        sendMessage(PROCESSING | INFO, list.trimmed());
        sendMessage(PROCESSING | INFO, tr("If you want to use one of them, you can:"));
        sendMessage(PROCESSING | INFO, instructions(QStringLiteral("\r\n")));
        log += heading + QLatin1Char('\n') + plain + tr("If you want to use one of them, you can:")
               + QLatin1Char('\n') + instructions(QStringLiteral("\n")) + QLatin1Char('\n');
    };
    reportGroup(optional, " all optional components are present",
                tr("Optional components are missing:"));
    reportGroup(gimmick, " all gimmick components are present",
                tr("Gimmick components are missing:"));

    const QString logPath = logFilePath();
    // Written for each report, also when just optional or gimmick tools are missing. The result
    // decides below how the error box is worded.
    const bool logWritten = writeLogFile(logPath, log);
    // essentialResult is filled only when an essential tool is missing, so it serves as the flag
    // for the error box. The text is captured by value because this method has returned by the
    // time the timer fires, and the timer is bound to this object, so nothing is sent once the
    // object is gone.
    if (!essentialResult.isEmpty()) {
        // The box names the log only when it was written; otherwise it holds
        // the list itself.
        QString text = tr("Missing non-optional tools are detected!") + QStringLiteral("<br/>");
        if (logWritten)
            text += tr("See %1 for more details.").arg(Platform::toDisplayPath(logPath).toHtmlEscaped());
        else
            text += essentialList.trimmed() + QStringLiteral("<br/>")
                    + tr("The log file %1 could not be written.").arg(Platform::toDisplayPath(logPath).toHtmlEscaped());
        // The error opens a modal box; sent from the event loop, so that the
        // tool check goes on (versions, cache) while the box is shown.
        QTimer::singleShot(0, this, [text] { sendMessage(ERROR, text); });
    }
    else
        sendMessage(INFO, QStringLiteral(" all warnings about optional/gimmick tools were printed to command line,.."));
}

QString Checktools::logFilePath()
{
    return QDir(Platform::logFolder()).filePath(QStringLiteral("toolCheck.log"));
}

bool Checktools::writeLogFile(const QString &path, const QString &text)
{
    // The folder may not exist yet on a first run. mkpath also succeeds when it is already there.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        sendMessage(TOOLS, QStringLiteral("couldn't create the log folder"), folder);
        return false;
    }
    // Atomic: a failed write keeps the previous log.
    if (saveTextTo(text, path) != 0) {
        sendMessage(TOOLS, QStringLiteral("couldn't write the tool check log"), path);
        return false;
    }
    return QFileInfo(path).isFile();
}

// ------------------------------------------------------------ encoder components

bool Checktools::registryInstallDirExists(const QString &key, const QString &labelIndent)
{
    // An entry alone proves nothing, since it can stay behind after its folder was removed. The
    // result is true only if the value is set and the folder exists.
    const QString installDir = Platform::registryValue(key, QStringLiteral("InstallDir"));
    sendMessage(GUI, labelIndent + QStringLiteral("-> InstallDir"), installDir);
    if (installDir.isEmpty())
        return false;
    const bool exists = pathExists(installDir);
    sendMessage(GUI, installDir + QStringLiteral(" exists"), exists);
    return exists;
}

// Accepts either of two sources: the four libraries in the program folder, or an existing Winamp
// installation. The flag is assigned on each way out, so its earlier value does not matter.
void Checktools::checkFhgaacencSupport(bool &disableFhgaacenc)
{
    sendMessage(GUI, QStringLiteral(" checking for fhgAacEnc (part2),..."));
    static const QStringList libraries{QStringLiteral("libsndfile-1.dll"), QStringLiteral("enc_fhgaac.dll"),
                                       QStringLiteral("libmp4v2.dll"), QStringLiteral("nsutil.dll")};
    bool all = true;
    // The loop goes on after a missing library so that the messages show the state of all four.
    // The test for index 3 changes nothing but the indentation of one message.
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
    // The second key is read only when the first one led to no existing folder.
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

// qaacMissing is both input and output. If it comes in as true, there is no binary to support and
// it stays true. Otherwise it ends up true for an ignored qaac or when no support libraries are
// found, and false when they are.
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
        // The portable folder is examined last, and only if neither registry key gave an existing
        // folder, because || stops at the first success.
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

// Accepts a qaac that brings its libraries along: a "qtfiles" folder beside the binary with all
// ten listed libraries, and inside it the runtime folder with its three files. It tests that the
// files exist and loads none of them.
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

    // Unlike the fhgaacenc check, this stops at the first missing file, so the messages name one
    // gap at a time.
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
