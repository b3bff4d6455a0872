/*
 * Keeps the paths, versions and build features of the external tools in step between the
 * toolInfos.xml cache, the global model and the tables handed in by the owner. loadToolInfos fills
 * these from disk, the version checks of GetToolVersions close the gaps, and saveToolInfos writes
 * the result back. Features are recorded in the shared ToolAdditions and, where a key is given, in
 * a model. setToolsForModels then hands the startable paths to the input tab's model and to the
 * jobs. The models, the record and the version table are borrowed and not deleted here.
 */
#include "app/tools/ToolManager.h"

#include "app/tools/CheckForNVIDIAcard.h"
#include "app/tools/GetToolVersions.h"
#include "app/tools/ToolAdditions.h"
#include "app/tools/ToolNames.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxField.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ToolTable.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

// Only printed in the message of removeUnsupportedCuda; nothing here opens it.
const QString cudaCardListAddress = QStringLiteral("https://developer.nvidia.com/cuda-gpus");

// Looks the text up in the "QObject" translation context, while tr() uses the context of this
// class. A text moved from one to the other needs its translation there too, or the source text is
// shown.
QString trQ(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

// additions has to be valid and outlive this object, because the feature slots write through it
// without a test. toolVersions may be null; the code here tests it before it reads or writes the
// table.
ToolManager::ToolManager(QObject *parent, ToolAdditions *additions, QHash<QString, QString> *toolVersions)
    : QObject(parent)
    , m_toolAdditions(additions)
    , m_toolVersions(toolVersions)
    , m_probeTimeoutMs(GetToolVersions::defaultProbeTimeoutMs)
{
    setObjectName(QStringLiteral("ToolManager"));
    // The job table also travels through queued connections and signal spies.
    qRegisterMetaType<QHash<QString, QString>>("QHash<QString,QString>");
}

ToolManager::~ToolManager() = default;

void ToolManager::setGlobalModel(GlobalDataModel *model)
{
    m_globalModel = model;
}

// Has to be set before the cache is loaded or the versions are checked: oldProRes hands its value
// to this model at the moment it is reported, and updateToolAdditionsInModel repeats values for
// the global model only.
void ToolManager::setProResModel(VidraxModel *model)
{
    m_proResModel = model;
}

// The same order applies here, for the three x264 features that are stored in this model.
void ToolManager::setX264Model(VidraxModel *model)
{
    m_x264Model = model;
}

// The value is kept because checkToolVersions replaces the checker: createVersionChecker passes it
// to the new one, while a checker that already exists gets it at once.
void ToolManager::setProbeTimeout(int milliseconds)
{
    m_probeTimeoutMs = milliseconds;
    if (m_versionChecker)
        m_versionChecker->setProbeTimeout(milliseconds);
}

// An empty settings path leaves the bare file name, without a leading slash that would point to
// the root. "C:/conf" and "C:/conf/" both become "C:/conf/toolInfos.xml" before the path is made
// absolute.
QString ToolManager::toolInfosPath(const QString &settingsPath)
{
    QString folder = settingsPath.trimmed();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return relativeToAbsolutePath(folder + QStringLiteral("toolInfos.xml"));
}

// ------------------------------------------------------------ the cache

bool ToolManager::loadToolInfos(const QString &settingsPath, const QString &programVersion,
                                const QStringList &ignoredTools, QStringList *toolsMissingPath,
                                QStringList *toolsMissingVersion, QHash<QString, QString> *toolVersions)
{
    // A return of false asks the caller for a full check, and nothing has been stored up to then.
    // True only means that the cache could be read: tools with gaps are named in the two missing
    // lists, either of which may be null.
    sendMessage(TOOLS, QStringLiteral(" checking for tool infos,..."));
    const QString path = toolInfosPath(settingsPath);
    QFile file(path);
    if (!file.exists()) {
        sendMessage(TOOLS, QStringLiteral("  no toolInfos.xml -> doing full check"));
        return false;
    }
    sendMessage(TOOLS, QStringLiteral("  loading"), path);
    if (!file.open(QIODevice::ReadOnly)) {
        sendMessage(ERROR, MessageText(trQ("Couldn't open: %1")).arg(path));
        return false;
    }
    QDomDocument document;
    QString error;
    int errorLine = 0;
    if (!document.setContent(&file, &error, &errorLine)) {
        sendMessage(ERROR, trQ("Found no xml structure in %1, at line %2").arg(path).arg(errorLine), error);
        return false;
    }
    file.close();

    // The root is taken from the first node of the document. If that node is no element, the
    // result is a null element with an empty version, which does not match a non-empty
    // programVersion.
    const QDomElement root = document.firstChild().toElement();
    sendMessage(TOOLS, QStringLiteral("Looking root"), xmlElement(root));
    const QString cacheVersion = root.attribute(QStringLiteral("version"));
    sendMessage(TOOLS, QStringLiteral(" version"), cacheVersion);
    // The texts have to be equal, with no ordering of versions: a cache written by 1.2 is refused
    // by 1.2.1, and the other way round.
    if (cacheVersion != programVersion) {
        sendMessage(TOOLS, QStringLiteral("  found toolInfos.xml from old version -> doing full check"));
        return false;
    }
    if (!m_globalModel) {
        sendMessage(TOOLS, QStringLiteral("  no global model to take the tool infos -> doing full check"));
        return false;
    }

    // The caller's table wins over the member. ToolCheckSequence passes null, so its start fills
    // m_toolVersions; if both are null, the versions are read but not kept.
    QHash<QString, QString> *versions = toolVersions ? toolVersions : m_toolVersions;
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        sendMessage(TOOLS, QStringLiteral("Looking at"), xmlElement(element));
        // A comment or text node gives a null element, whose name is empty, so the test below
        // skips it.
        const QString name = element.attribute(QStringLiteral("name"));
        sendMessage(TOOLS, QStringLiteral(" Tool addition, name"), name);
        if (name.isEmpty())
            continue;
        // The name is used as a key of the global model further down, so an entry that names no
        // tool must not get that far.
        if (ignoredTools.contains(name) || !ToolNames::isToolName(name)) {
            sendMessage(TOOLS, QStringLiteral("  -> ignoring"), name);
            continue;
        }
        const QString toolPath = relativeToAbsolutePath(element.attribute(QStringLiteral("path")));
        sendMessage(TOOLS, QStringLiteral(" tool path"), toolPath);
        // Only a file that can still be started counts: the cache is data from
        // disk and decides which programs run.
        if (toolPath.isEmpty() || !VidraxToolPathField::isStartableTool(toolPath)) {
            sendMessage(TOOLS, QStringLiteral("  -> got no path for"), name);
            if (toolsMissingPath)
                toolsMissingPath->append(name);
            continue;
        }
        const QString relative = absoluteToRelativePath(toolPath);
        sendMessage(TOOLS, QStringLiteral(" setting path"), relative);
        m_globalModel->setValue(name, relative);
        const QString version = element.attribute(QStringLiteral("version"));
        sendMessage(TOOLS, QStringLiteral(" version"), version);
        // An empty version is the normal state of these tools. Listing them as missing would
        // request a check that check() refuses for the same names.
        if (ToolTable::keysWithoutVersionCall().contains(name)) {
            if (versions)
                versions->insert(name, QString());
            continue;
        }
        // The path is already set here, so only the version is still wanted. A stored "0" is not
        // empty and passes as known, so a tool recorded without a usable version is not asked
        // again at the next start.
        if (version.isEmpty()) {
            sendMessage(TOOLS, QStringLiteral("  -> got no version info for"), name);
            if (toolsMissingVersion)
                toolsMissingVersion->append(name);
            continue;
        }
        // Restores the features through the same slots a live report uses, so the models receive
        // them as well as the record.
        handleToolAdditions(name, element);
        if (versions)
            versions->insert(name, version);
    }
    return true;
}

bool ToolManager::saveToolInfos(const QString &settingsPath, const QString &programVersion,
                                const QStringList &toolNames)
{
    const QString path = toolInfosPath(settingsPath);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("VidraxToolInfos"));
    root.setAttribute(QStringLiteral("version"), programVersion);
    document.appendChild(root);
    // A tool without a path or version still gets its entry, with empty attributes. loadToolInfos
    // can put a tool on a missing list only if the file has an entry for it.
    for (const QString &name : toolNames) {
        QDomElement element = document.createElement(QStringLiteral("ToolInfo"));
        element.setAttribute(QStringLiteral("name"), name);
        element.setAttribute(QStringLiteral("path"), m_globalModel ? m_globalModel->getString(name) : QString());
        element.setAttribute(QStringLiteral("version"), m_toolVersions ? m_toolVersions->value(name) : QString());
        writeToolAdditions(name, element, m_toolAdditions);
        root.appendChild(element);
    }
    // A start that found every tool as the cache describes it writes nothing:
    // the file on disk already says the same.
    QString text = xmlDocumentText(document);
    // Both sides are compared with plain line feeds, so a file that differs only in its line
    // endings counts as unchanged.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QFile cached(path);
    if (cached.open(QIODevice::ReadOnly)) {
        QString stored = QString::fromUtf8(cached.readAll());
        // A leading byte order mark is not part of the text built above; left in, it would make
        // equal contents compare as different.
        if (stored.startsWith(QChar(0xFEFF)))
            stored.remove(0, 1);
        if (stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) == text) {
            sendMessage(TOOLS, QStringLiteral(" tool info unchanged in"), path);
            return true;
        }
    }
    // Written atomically: a failed write keeps the previous cache.
    if (saveXmlTo(document, path) == 0) {
        sendMessage(TOOLS, QStringLiteral(" saved tool info to"), path);
        return true;
    }
    // The cache only saves the next start its checks; this run goes on.
    sendMessage(ERROR, MessageText(trQ("Couldn't save the tool information to %1; the next start checks the tools again."))
                           .arg(path));
    emit settingsWriteFailed(path);
    return false;
}

// The effect shows at the next start: with no file, loadToolInfos returns false and the full check
// runs.
void ToolManager::deleteToolInfos(const QString &settingsPath)
{
    const QString path = toolInfosPath(settingsPath);
    QFile file(path);
    if (!file.exists()) {
        sendMessage(POPUP, trQ("There are no cached tool infos, closing Vidrax!"));
        return;
    }
    if (!file.remove()) {
        sendMessage(POPUP, trQ("Couldn't delete cached tool infos at"), path);
        return;
    }
    sendMessage(POPUP, trQ("Deleted cached tool infos, closing Vidrax now, you need to restart it. :)"));
}

// ------------------------------------------------------------ version checks

GetToolVersions *ToolManager::createVersionChecker()
{
    // Without a global model there is no path table, and the checker is given null. The new object
    // is a child of this one, so it goes away with the manager at the latest.
    m_versionChecker = new GetToolVersions(this, m_globalModel ? m_globalModel->toolPaths() : nullptr);
    m_versionChecker->setProbeTimeout(m_probeTimeoutMs);
    connect(m_versionChecker, &GetToolVersions::probeStarted, this, &ToolManager::probeStarted);
    return m_versionChecker;
}

void ToolManager::checkToolVersions()
{
    if (m_versionChecker) {
        // The old checker may be the sender of the call that led here.
        disconnect(m_versionChecker, nullptr, this, nullptr);
        m_versionChecker->stop();
        // Deletion waits for the event loop, so a checker whose signal is still being handled can
        // return from it. The pointer is cleared right away, so no later call reaches the stopped
        // checker.
        m_versionChecker->deleteLater();
        m_versionChecker = nullptr;
    }
    createVersionChecker();
    sendMessage(TOOLS, QStringLiteral("Checking tool versions,..."));
    // Passing true starts the full run. The checker gets the shared table itself, so tools whose
    // version came from the cache are not asked again.
    m_versionChecker->setKnownToolVersions(m_toolVersions, true);
}

void ToolManager::check(const QString &name, const QString &path)
{
    // Returns without starting a check, so no singleUpdate follows from this call for these tools.
    if (ToolTable::keysWithoutVersionCall().contains(name)) {
        sendMessage(INFO, QStringLiteral(" no version check, due to ignore list"));
        return;
    }
    // An existing checker is reused even during a full run, which then waits for the single check
    // if it needs the same tool. A new one gets the table with false, so that no full run starts.
    if (!m_versionChecker) {
        createVersionChecker();
        m_versionChecker->setKnownToolVersions(m_toolVersions, false);
    }
    // A newly chosen program is asked anew: the old version and what was read
    // with it belong to the previous file.
    if (m_toolVersions)
        m_toolVersions->insert(name, QString());
    m_versionChecker->checkSingle(name, path, true);
}

// Path and version are stored before singleUpdate is emitted, because ToolCheckSequence answers
// that signal by writing the cache from exactly these two places.
void ToolManager::updateSingleVersion(const QString &name, const QString &version, const QString &path)
{
    sendMessage(INFO, tr("Updating version of %1 to").arg(name), version);
    if (m_globalModel)
        m_globalModel->setValue(name, path);
    if (m_toolVersions)
        m_toolVersions->insert(name, version);
    emit singleUpdate();
}

void ToolManager::updatedVersions()
{
    sendMessage(TOOLS, QStringLiteral("Tool versions"), m_toolVersions != nullptr);
    // The features go into the global model before the signal, since receivers of updateVersions
    // may act on them at once; a running ToolCheckSequence pushes its paths, saves and finishes
    // then.
    updateToolAdditionsInModel();
    emit updateVersions();
}

// Replaces the table and then takes the same route as a completed run, so this call also ends a
// running ToolCheckSequence. The previous table is not deleted.
void ToolManager::setVersions(QHash<QString, QString> *toolVersions)
{
    sendMessage(TOOLS, QStringLiteral("setting tool versions,.."));
    m_toolVersions = toolVersions;
    updatedVersions();
}

// ------------------------------------------------------------ capabilities

void ToolManager::recordCapability(bool &flag, VidraxModel *model, const QString &key, const QString &trace,
                                   bool value)
{
    // flag refers to a field of m_toolAdditions and is set even without a model, so that
    // saveToolInfos can still write the feature to the cache.
    flag = value;
    if (model && !key.isEmpty())
        model->setValue(key, value);
    sendMessage(TOOLS, trace, value);
}

// This slot and the similar ones below name the field, the model, the key and the trace text;
// recordCapability does the work. They serve live reports and handleToolAdditions alike.
void ToolManager::ffmpegHasFaac(bool value)
{
    recordCapability(m_toolAdditions->ffmpegHasFaac, m_globalModel, QStringLiteral("ffmpegHasFaac"),
                     QStringLiteral(" ffmpeg->faac support"), value);
}

void ToolManager::ffmpegHasLame(bool value)
{
    recordCapability(m_toolAdditions->ffmpegHasLame, m_globalModel, QStringLiteral("ffmpegHasLame"),
                     QStringLiteral(" ffmpeg->lame support"), value);
}

void ToolManager::ffmpegHasLibvo(bool value)
{
    recordCapability(m_toolAdditions->ffmpegHasLibvo, m_globalModel, QStringLiteral("ffmpegHasLibvo"),
                     QStringLiteral(" ffmpeg->libvo support"), value);
}

void ToolManager::ffmpegHasVorbis(bool value)
{
    recordCapability(m_toolAdditions->ffmpegHasVorbis, m_globalModel, QStringLiteral("ffmpegHasVorbis"),
                     QStringLiteral(" ffmpeg->vorbis support"), value);
}

void ToolManager::ffmpegHasLibAss(bool value)
{
    recordCapability(m_toolAdditions->ffmpegHasLibAss, m_globalModel, QStringLiteral("ffmpegHasLibAss"),
                     QStringLiteral(" ffmpeg->libass support"), value);
}

void ToolManager::ffmpegHasLibBluray(bool value)
{
    recordCapability(m_toolAdditions->ffmpegHasLibBluray, m_globalModel, QStringLiteral("ffmpegHasLibBluray"),
                     QStringLiteral(" ffmpeg->libbluray support"), value);
}

void ToolManager::ffmpegHasAudioFilter(bool value)
{
    recordCapability(m_toolAdditions->ffmpegHasAudioFilter, m_globalModel, QStringLiteral("ffmpegHasAudioFilter"),
                     QStringLiteral(" ffmpeg->audio filter support"), value);
}

void ToolManager::ffmpegHasFdkAac(bool value)
{
    recordCapability(m_toolAdditions->ffmpegHasFdkAac, m_globalModel, QStringLiteral("ffmpegHasFdkAac"),
                     QStringLiteral(" ffmpeg->fdkaac support"), value);
}

// The model key differs from the field name, and the value goes to the ProRes model instead of the
// global one. In the cache the same feature is the word "oldProRes".
void ToolManager::oldProRes(bool value)
{
    recordCapability(m_toolAdditions->oldProRes, m_proResModel, QStringLiteral("ffmpegBeforeApril2013"),
                     QStringLiteral(" ffmpeg was built before April 2013"), value);
}

void ToolManager::mplayerHasLibBluray(bool value)
{
    recordCapability(m_toolAdditions->mplayerHasLibBluray, m_globalModel, QStringLiteral("mplayerHasLibBluray"),
                     QStringLiteral(" mplayer->libbluray support"), value);
}

void ToolManager::mencoderHasFaac(bool value)
{
    recordCapability(m_toolAdditions->mencoderHasFaac, m_globalModel, QStringLiteral("mencoderHasFaac"),
                     QStringLiteral(" mencoder->faac support"), value);
}

void ToolManager::mencoderHasLame(bool value)
{
    recordCapability(m_toolAdditions->mencoderHasLame, m_globalModel, QStringLiteral("mencoderHasLame"),
                     QStringLiteral(" mencoder->lame support"), value);
}

void ToolManager::mencoderHasLavc(bool value)
{
    recordCapability(m_toolAdditions->mencoderHasLavc, m_globalModel, QStringLiteral("mencoderHasLavc"),
                     QStringLiteral(" mencoder->lavc support"), value);
}

void ToolManager::mencoderHasFdkAac(bool value)
{
    recordCapability(m_toolAdditions->mencoderHasFdkAac, m_globalModel, QStringLiteral("mencoderHasFdkAac"),
                     QStringLiteral(" mencoder->fdkaac support"), value);
}

// The field is x264SupportOpenCL but the model key is "x264HasSupportOpenCL"; both spellings have
// to stay as they are for the model to receive the value.
void ToolManager::x264SupportOpenCL(bool value)
{
    recordCapability(m_toolAdditions->x264SupportOpenCL, m_x264Model, QStringLiteral("x264HasSupportOpenCL"),
                     QStringLiteral("x264->openCL support"), value);
}

void ToolManager::x264SupportFadeCompensate(bool value)
{
    recordCapability(m_toolAdditions->x264SupportFadeCompensate, m_x264Model,
                     QStringLiteral("x264SupportFadeCompensate"), QStringLiteral("x264->fade compensate support"),
                     value);
}

void ToolManager::x264SupportAdaptive3(bool value)
{
    recordCapability(m_toolAdditions->x264SupportAdaptive3, m_x264Model, QStringLiteral("x264SupportAdaptive3"),
                     QStringLiteral("x264->adaptive quantizer mode 3 support"), value);
}

// No model takes this value: the null model and empty key make recordCapability only record and
// trace it, and the signal carries it on. It is also emitted when the cache is restored.
void ToolManager::vpxencHasVP9(bool value)
{
    recordCapability(m_toolAdditions->vpxencHasVP9, nullptr, QString(), QStringLiteral(" vpxenc->vp9 support"),
                     value);
    emit vp9Support(value);
}

// Kept in the record and the cache only; neither a model nor a signal passes it on from here.
void ToolManager::mkvtoolnixFromRovi(bool value)
{
    recordCapability(m_toolAdditions->mkvtoolnixFromRovi, nullptr, QString(), QStringLiteral(" mkvtoolnixFromRovi"),
                     value);
}

// Writes these eight flags again from the record, so a global model that was set after they were
// reported still gets them.
void ToolManager::updateToolAdditionsInModel()
{
    sendMessage(TOOLS, QStringLiteral("updating tool additions in globalDataModel,..."));
    if (!m_globalModel)
        return;
    const ToolAdditions &a = *m_toolAdditions;
    const QList<QPair<QString, bool>> flags{{QStringLiteral("ffmpegHasFaac"), a.ffmpegHasFaac},
                                           {QStringLiteral("ffmpegHasLame"), a.ffmpegHasLame},
                                           {QStringLiteral("ffmpegHasLibvo"), a.ffmpegHasLibvo},
                                           {QStringLiteral("ffmpegHasFdkAac"), a.ffmpegHasFdkAac},
                                           {QStringLiteral("mencoderHasFaac"), a.mencoderHasFaac},
                                           {QStringLiteral("mencoderHasLame"), a.mencoderHasLame},
                                           {QStringLiteral("mencoderHasLavc"), a.mencoderHasLavc},
                                           {QStringLiteral("mencoderHasFdkAac"), a.mencoderHasFdkAac}};
    for (const auto &flag : flags)
        m_globalModel->setValue(flag.first, flag.second);
}

// The words written here are the ones handleToolAdditions looks for, so a word has to be changed
// in both methods. A cache with the old word would otherwise read as a missing feature.
void ToolManager::writeToolAdditions(const QString &toolName, QDomElement &element, const ToolAdditions *additions)
{
    if (!additions)
        return;
    QStringList words;
    auto add = [&words](bool set, const char *word) {
        if (set)
            words << QString::fromLatin1(word);
    };
    if (toolName == QLatin1String("ffmpeg")) {
        add(additions->ffmpegHasAudioFilter, "HasAudioFilter");
        add(additions->ffmpegHasAvisynth, "HasAvisynth");
        add(additions->ffmpegHasFaac, "HasFaac");
        add(additions->ffmpegHasFdkAac, "HasFdkAac");
        add(additions->ffmpegHasLame, "HasLame");
        add(additions->ffmpegHasLibAss, "HasLibAss");
        add(additions->ffmpegHasLibBluray, "HasLibBluray");
        add(additions->oldProRes, "oldProRes");
        add(additions->ffmpegHasLibvo, "HasLibvo");
        add(additions->ffmpegHasVorbis, "HasVorbis");
    } else if (toolName.startsWith(QLatin1String("mkv"))) {
        add(additions->mkvtoolnixFromRovi, "FromRovi");
    } else if (toolName == QLatin1String("mplayer")) {
        add(additions->mplayerHasLibBluray, "HasLibBluray");
    } else if (toolName == QLatin1String("x264")) {
        add(additions->x264SupportFadeCompensate, "fadeCompensation");
        add(additions->x264SupportOpenCL, "opencl");
        add(additions->x264SupportAdaptive3, "adaptiveQuant3");
    } else if (toolName == QLatin1String("vpxenc")) {
        add(additions->vpxencHasVP9, "vp9");
    } else {
        // Other tools get no "additions" attribute at all, unlike a listed tool without any
        // feature, whose attribute is present but empty.
        return;
    }
    // An ffmpeg with only faac and lame support gives "HasFaac;HasLame".
    element.setAttribute(QStringLiteral("additions"), words.join(QLatin1Char(';')));
}

void ToolManager::handleToolAdditions(const QString &toolName, const QDomElement &element)
{
    sendMessage(TOOLS, QStringLiteral("handleToolAdditions ") + toolName, xmlElement(element));
    // A missing attribute reads as an empty string, so each feature of the tool is then set to
    // false instead of keeping its former value.
    const QString additions = element.attribute(QStringLiteral("additions"));
    // This is a case-sensitive search for part of the text, not a comparison of whole words. A new
    // word must therefore not be contained in another word of the same tool: "HasLib" would also
    // be found in "HasLibAss".
    auto has = [&additions](const char *word) { return additions.contains(QLatin1String(word)); };
    if (toolName == QLatin1String("ffmpeg")) {
        ffmpegHasAudioFilter(has("HasAudioFilter"));
        // Set directly in the record: here the flag goes to no model and leaves no trace message.
        m_toolAdditions->ffmpegHasAvisynth = has("HasAvisynth");
        ffmpegHasFaac(has("HasFaac"));
        ffmpegHasFdkAac(has("HasFdkAac"));
        ffmpegHasLame(has("HasLame"));
        ffmpegHasLibAss(has("HasLibAss"));
        ffmpegHasLibBluray(has("HasLibBluray"));
        ffmpegHasLibvo(has("HasLibvo"));
        ffmpegHasVorbis(has("HasVorbis"));
        oldProRes(has("oldProRes"));
    } else if (toolName == QLatin1String("mplayer")) {
        mplayerHasLibBluray(has("HasLibBluray"));
    } else if (toolName == QLatin1String("mkvmerge")) {
        // writeToolAdditions puts this word into the entry of each tool whose name starts with
        // "mkv". Reading it from one of them is enough, as the record holds a single value for
        // all.
        mkvtoolnixFromRovi(has("FromRovi"));
    } else if (toolName == QLatin1String("x264")) {
        x264SupportOpenCL(has("opencl"));
        x264SupportFadeCompensate(has("fadeCompensation"));
        x264SupportAdaptive3(has("adaptiveQuant3"));
    } else if (toolName == QLatin1String("vpxenc")) {
        vpxencHasVP9(has("vp9"));
    } else {
        sendMessage(TOOLS, QStringLiteral(" -> nothing interesting"));
    }
}

// ------------------------------------------------------------ CUDA cards

void ToolManager::checkCudaCards()
{
    // The former check is removed before a new one is made, so repeated calls do not pile up child
    // objects; deleting a null pointer does nothing.
    delete m_nvidiaCheck;
    m_nvidiaCheck = new CheckForNVIDIAcard(this);
    removeUnsupportedCuda(m_nvidiaCheck->supportedCards());
}

void ToolManager::removeUnsupportedCuda(const QStringList &cards)
{
    if (!cards.isEmpty()) {
        sendMessage(LOG, QStringLiteral("Found the following CUDA capable cards"), cards);
        m_toolAdditions->cudaSupport = true;
        return;
    }
    sendMessage(GUI, QStringLiteral("No card found that's supported by nvenc, the CUDA encoding library.")
                         + QStringLiteral("\r\n -> removing CUDA based encoding support.")
                         + QStringLiteral("\r\nCard name was compared against:") + QStringLiteral("\r\n ")
                         + cudaCardListAddress);
    // Reported only when the flag really changes, so a second check without a card does not repeat
    // the message. A card found later does not set the flag again here.
    if (m_toolAdditions->dgnvdecAvailable) {
        m_toolAdditions->dgnvdecAvailable = false;
        sendMessage(LOG, tr("Disabled DGNVDec support since CUDA support is not available."));
    }
}

// ------------------------------------------------------------ pushing paths

QString ToolManager::usableToolPath(const QString &toolName)
{
    // An empty result covers three cases: no global model, no configured path, or a file that
    // cannot be started at the moment. Callers treat them alike, as a tool that is not available.
    const QString configured = m_globalModel ? m_globalModel->getString(toolName).trimmed() : QString();
    if (configured.isEmpty()) {
        sendMessage(TOOLS, QStringLiteral(" -> there's no path specified for ") + toolName + QStringLiteral(" atm."));
        return QString();
    }
    const QString absolute = relativeToAbsolutePath(configured);
    if (VidraxToolPathField::isStartableTool(absolute))
        return absolute;
    // The configured path stays: the file may sit on a drive that is not
    // mounted yet. The tool is just not offered for now.
    sendMessage(TOOLS, absolute + QStringLiteral(" does not exist,..."));
    return QString();
}

void ToolManager::setToolsForModels(VidraxModel *mainModel)
{
    // Both models are needed. If one is missing, the signals below are not emitted either, so
    // receivers keep the paths they had.
    if (!mainModel || !m_globalModel) {
        sendMessage(TOOLS | LOG, QStringLiteral("mainModel, null"), mainModel == nullptr);
        sendMessage(TOOLS | LOG, QStringLiteral("globalModel, null"), m_globalModel.isNull());
        return;
    }
    sendMessage(TOOLS, QStringLiteral("Setting tools for models,.."));
    QHash<QString, QString> tools;
    for (const QString &tool : ToolNames::modelPushOrder()) {
        const QString path = usableToolPath(tool);
        // Empty paths are inserted too, so the table names each tool of the push order and a
        // receiver can tell that a tool is no longer available.
        tools.insert(ToolNames::jobTableKey(tool), path);
        // An empty key marks a tool that the input tab's model has no field for; its path then
        // travels only in the job table.
        const QString key = ToolNames::mainTabKey(tool);
        if (!key.isEmpty())
            mainModel->setValue(key, path);
    }
    // The list travels as one string: the entries "a" and "b" arrive as "a ### b", and an empty
    // list as an empty string.
    mainModel->setValue(QStringLiteral("vfwDecoders"), m_toolAdditions->vfwDecoders.join(QStringLiteral(" ### ")));
    emit updateCollectorTools();
    // Emitted once after the loop, so receivers get the complete table and not a path at a time.
    emit toolPathsForJobs(tools);
    m_globalModel->setEnabled(QStringLiteral("enableAvisynthForDVD"), m_toolAdditions->avisynthAvailable);
    // Resolved first: a "./" path names a file in the program folder, not in
    // the current folder.
    const QString ffmpeg = relativeToAbsolutePath(m_globalModel->getString(QStringLiteral("ffmpeg")));
    // The order of the tests matters: the file's bitness is read only when a path is set and the
    // file exists. In the other cases the result is false, so a missing ffmpeg does not count as
    // 32-bit.
    const bool is32Bit = !ffmpeg.isEmpty() && QFileInfo::exists(ffmpeg)
                         && Platform::executableBitness(ffmpeg) == Platform::Bitness::Bits32;
    m_globalModel->setValue(QStringLiteral("32bitffmpeg"), is32Bit);
    m_globalModel->setValue(QStringLiteral("avisynthStack"), m_toolAdditions->avisynthAvailable ? 0 : 1);
}
