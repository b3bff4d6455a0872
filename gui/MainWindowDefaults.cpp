// The defaults files of the settings models: one "<model>Defaults.xml" per
// model in the settings folder, written on request and on closing, loaded at
// start-up, reloaded and reset; and the default video profile of each video
// encoder in the profile folders the encoder tabs list.

#include "gui/VidraxMainWindow.h"

#include "ui_VdxMainWindow.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/ModelXml.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/config/VdxMiscTab.h"
#include "encoders/x264/x264Model.h"
#include "filtering/FilteringModel.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/queue/JobManagerModel.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

const QStringList videoProfileFolders{QStringLiteral("x264"),    QStringLiteral("xvid"),    QStringLiteral("vp8"),
                                      QStringLiteral("cudaH264"), QStringLiteral("DivX265"), QStringLiteral("ProRes"),
                                      QStringLiteral("x265")};

// Joins with "/", leaving the separator out after an empty text.
QString joined(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

QString elapsedSeconds(QElapsedTimer &stopwatch)
{
    return QString::number(stopwatch.restart() / 1000.0, 'f', 8);
}

// The model element alone, written atomically; 0 on success.
int writeModelFile(VidraxModel *model, const QString &name, const QString &path)
{
    QDomDocument document;
    if (model->toXml(name, document).isNull())
        return -1;
    return saveXmlTo(document, path);
}

} // namespace

QString VidraxMainWindow::videoProfileFolderFor(const QString &modelName)
{
    for (const QString &folder : videoProfileFolders) {
        if (modelName.startsWith(folder, Qt::CaseInsensitive))
            return folder;
    }
    return QString();
}

void VidraxMainWindow::registerModelMediator(ModelGuiMediator *mediator)
{
    if (mediator && mediator->model())
        m_modelMediators.insert(mediator->model()->objectName(), mediator);
}

// The models of the areas built so far. A model whose area has no mediator
// yet (no widgets to refresh) is kept without one and loaded directly; the
// area, once built, registers its own.
const QHash<QString, ModelGuiMediator *> &VidraxMainWindow::modelMediators()
{
    const QList<QPair<VidraxModel *, ModelGuiMediator *>> held{
        {m_globalModel, nullptr},
        {m_mainTabModel, m_mainTabMediator},
        {m_jobManagerModel, m_jobMediator},
        {m_x264Model, nullptr},
        {m_filteringModel, nullptr},
        {m_audioModel, nullptr},
        {m_subtitleModel, nullptr}};
    for (const auto &entry : held) {
        VidraxModel *model = entry.first;
        if (!model || m_modelMediators.contains(model->objectName()))
            continue;
        m_modelMediators.insert(model->objectName(), entry.second);
    }
    return m_modelMediators;
}

QStringList VidraxMainWindow::defaultsModelNames()
{
    QStringList names = modelMediators().keys();
    names.sort(Qt::CaseSensitive);
    return names;
}

VidraxModel *VidraxMainWindow::findModel(const QString &modelName) const
{
    return findChild<VidraxModel *>(modelName, Qt::FindDirectChildrenOnly);
}

int VidraxMainWindow::loadModelFile(const QString &modelName, const QString &path, bool updateOnMismatch,
                                    bool setDefaults)
{
    if (ModelGuiMediator *mediator = m_modelMediators.value(modelName))
        return mediator->loadModel(path, updateOnMismatch, setDefaults);
    VidraxModel *model = findModel(modelName);
    if (!model)
        return -1;
    const int result = model->fromXml(relativeToAbsolutePath(path), updateOnMismatch, setDefaults);
    return result == ModelXml::NotInProfile ? 0 : result;
}

QString VidraxMainWindow::defaultsFile(const QString &modelName) const
{
    return joined(m_settingsFolder, modelName + QLatin1String("Defaults.xml"));
}

void VidraxMainWindow::save(const QString &modelName)
{
    save(modelName, true);
}

void VidraxMainWindow::save(const QString &modelName, bool logInfo)
{
    if (modelName.isEmpty()) {
        sendMessage(ERROR, tr("Save model called with empty name!"));
        return;
    }
    VidraxModel *model = findModel(modelName);
    if (!model) {
        sendMessage(POPUP, tr("Found no model named %1!").arg(modelName));
        return;
    }
    // Secret fields never reach the XML form; the mail password stays in the keychain.
    if (writeModelFile(model, modelName, defaultsFile(modelName)) != 0) {
        sendMessage(ERROR, tr("Couldn't save %1, base version: %2").arg(modelName, model->version()));
        noteSettingsWriteFailure(defaultsFile(modelName));
        return;
    }
    // Saved on purpose: the file that could not be read is replaced now.
    m_unreadDefaultsFiles.remove(modelName);
    // What a start reads from now on.
    if (m_shownSettingsTaken)
        m_shownSettings.insert(modelName, storedValuesOf(modelName));
    sendMessage(logInfo ? LOG : GUI, tr("Saved %1, base version: %2").arg(modelName, model->version()));
}

void VidraxMainWindow::noteSettingsWriteFailure(const QString &path)
{
    if (!m_settingsWriteFailures.contains(path))
        m_settingsWriteFailures << path;
}

void VidraxMainWindow::saveDefaults()
{
    // The files were deleted to reset the program; writing them back now
    // (on closing) would undo the reset.
    if (m_defaultsReset) {
        sendMessage(GUI, QStringLiteral("defaults were reset -> not saving them,..."));
        return;
    }
    sendMessage(GUI, QStringLiteral("saving default values,..."));
    for (const QString &name : savedDefaultsModels()) {
        // A file that could not be read stays as the user left it: built-in
        // values written over it would lose what may still be mended.
        if (m_unreadDefaultsFiles.contains(name)) {
            sendMessage(LOG, tr("Not saving %1 over %2, which could not be read.").arg(name, defaultsFile(name)));
            continue;
        }
        save(name, false);
    }
    sendMessage(GUI, QStringLiteral("finished saving default values,..."));
}

QStringList VidraxMainWindow::savedDefaultsModels()
{
    const QStringList skipped{QStringLiteral("CalculatorModel"), QStringLiteral("MainWindowModel"),
                              QStringLiteral("genericModel")};
    QStringList names = modelVersions.keys();
    // The models of the areas not built yet have nothing to save.
    for (const QString &name : modelMediators().keys()) {
        if (!names.contains(name))
            names << name;
    }
    QStringList saved;
    for (const QString &name : qAsConst(names)) {
        if (!skipped.contains(name) && findModel(name))
            saved << name;
    }
    return saved;
}

namespace {

QHash<QString, QString> dataValues(const QDomDocument &document)
{
    QHash<QString, QString> values;
    const QDomElement root = document.documentElement();
    for (QDomElement data = root.firstChildElement(ModelXml::dataElementName()); !data.isNull();
         data = data.nextSiblingElement(ModelXml::dataElementName()))
        values.insert(data.attribute(QStringLiteral("name")), data.attribute(QStringLiteral("value")));
    return values;
}

// Which page of an area is shown is no setting a user would miss.
bool isPageChoice(const QString &field)
{
    return field.contains(QLatin1String("autoPage")) || field.contains(QLatin1String("miscPage"))
           || field.contains(QLatin1String("pageSelection"));
}

} // namespace

QHash<QString, QString> VidraxMainWindow::storedValuesOf(const QString &modelName) const
{
    VidraxModel *model = findModel(modelName);
    QDomDocument document;
    if (!model || model->toXml(modelName, document).isNull())
        return {};
    return dataValues(document);
}

bool VidraxMainWindow::followsInput() const
{
    return m_followingInput > 0 || m_jobGenerationRunning || (m_mainTab && m_mainTab->isAnalyzingInput());
}

void VidraxMainWindow::rememberShownSettings()
{
    const bool first = !m_shownSettingsTaken;
    m_shownSettingsTaken = true;
    m_shownSettings.clear();
    for (const QString &name : savedDefaultsModels()) {
        m_shownSettings.insert(name, storedValuesOf(name));
        if (!first)
            continue;
        connect(findModel(name), &VidraxModel::changed, this,
                [this, name](const VidraxModel *, const QSet<QString> &changes) {
                    // What follows the input, or a change of another setting
                    // (made while that change is delivered), comes again on
                    // the next start by itself; what the user set is the user's.
                    if (followsInput() || VidraxModel::changeDepth() > 1)
                        m_inputDerivedFields[name] += changes;
                    else
                        m_inputDerivedFields[name] -= changes;
                });
    }
}

QStringList VidraxMainWindow::unsavedSettingsAreas()
{
    // A start with the files as they are now gives the settings as they
    // were first shown (or last saved): what differs from those would be
    // lost. The saved files alone don't say it: the start-up derives values
    // from them (from the processor count, the tools found).
    QStringList areas;
    if (m_defaultsReset || !m_shownSettingsTaken)
        return areas;
    for (const QString &name : savedDefaultsModels()) {
        if (m_unreadDefaultsFiles.contains(name) || !m_shownSettings.contains(name))
            continue;
        const QHash<QString, QString> shown = m_shownSettings.value(name);
        const QHash<QString, QString> current = storedValuesOf(name);
        const QSet<QString> derived = m_inputDerivedFields.value(name);
        for (auto field = current.cbegin(); field != current.cend(); ++field) {
            if (isPageChoice(field.key()) || derived.contains(field.key()) || shown.value(field.key()) == field.value())
                continue;
            sendMessage(GUI, QStringLiteral("unsaved setting"), name + QLatin1Char('.') + field.key());
            areas << VdxMiscTab::areaTitle(name);
            break;
        }
    }
    return areas;
}

int VidraxMainWindow::loadDefaults()
{
    sendMessage(GUI, QStringLiteral("loading default model values,.."));
    const QStringList skipList{QStringLiteral("CalculatorModel"), QStringLiteral("MainWindowModel")};
    const QString folder = m_settingsFolder.isEmpty() ? QString() : m_settingsFolder + QLatin1Char('/');
    m_stopwatch.restart();
    int firstError = 0;
    m_unreadDefaultsFiles.clear();
    modelMediators();
    // Each model's file on its own: one that can't be read costs no other.
    for (QObject *child : children()) {
        const int errorCode = loadDefaultsFor(child, skipList, folder);
        if (firstError == 0)
            firstError = errorCode;
    }
    if (!m_unreadDefaultsFiles.isEmpty())
        m_defaultsNotLoaded = true;
    // The models must agree with each other, whichever of them were loaded.
    adjustAll();
    // Loaded again on request: what a start gives from now on.
    if (m_shownSettingsTaken)
        rememberShownSettings();
    return firstError;
}

int VidraxMainWindow::loadDefaultsFor(QObject *object, const QStringList &skipList, const QString &folder)
{
    const QString name = object->objectName();
    if (skipList.contains(name) || !name.endsWith(QLatin1String("Model"))) {
        sendMessage(TOOLS, QStringLiteral(" -> skipped"));
        return 0;
    }
    auto *model = qobject_cast<VidraxModel *>(object);
    if (!model || !m_modelMediators.contains(name)) {
        sendMessage(INFO, QStringLiteral("  no mediator for %1 -> skipped").arg(name));
        return 0;
    }
    sendMessage(INFO, QStringLiteral("  loading defaults for ") + name);
    m_stopwatch.restart();
    const QString path = relativeToAbsolutePath(folder + name + QLatin1String("Defaults.xml"));
    // A file not there yet gets the built-in values, which the model holds
    // already: there is nothing to load. One that can't be written is
    // reported, and the model goes on with those values.
    bool loadFile = true;
    if (!QFileInfo::exists(path)) {
        loadFile = writeModelFile(model, name, path) == 0;
        if (!loadFile)
            noteSettingsWriteFailure(path);
        sendMessage(INFO, QStringLiteral("   saving ") + name + QStringLiteral(" took") + QStringLiteral(": ")
                              + elapsedSeconds(m_stopwatch));
    }
    const int errorCode = loadFile ? loadModelFile(name, path, true, true) : 0;
    if (errorCode != 0) {
        sendMessage(GUI, QStringLiteral("Errorcode ") + QString::number(errorCode) + QStringLiteral(", when loading")
                             + QStringLiteral(": ") + name);
        m_unreadDefaultsFiles.insert(name, path);
        return errorCode;
    }
    if (!videoProfileFolderFor(name).isEmpty()) {
        writeDefaultVideoProfile(name);
        return 0;
    }
    if (name == QLatin1String("GlobalDataModel") && model->getBool(QStringLiteral("showToolTipSideBar")))
        ui->helpGroupBox->show();
    if (m_jobManagerModel)
        m_jobManagerModel->setEnabled(QStringLiteral("sendEmail"), m_startUpSettings.enableSSLMail);
    sendMessage(INFO, QStringLiteral("   finished loading ") + name + QStringLiteral(": ")
                          + elapsedSeconds(m_stopwatch));
    return 0;
}

void VidraxMainWindow::writeDefaultVideoProfile(const QString &name)
{
    const QString base = videoBaseProfilePath();
    if (base.isEmpty()) {
        sendMessage(GUI, QStringLiteral("ProfileBasePath is empty -> nothing to do,..."));
        return;
    }
    const QString folder = videoProfileFolderFor(name);
    const QString extended = extendVideoProfilePath(folder, base);
    if (extended.isEmpty())
        return;
    const QString path = extended + folder + QLatin1String(" Vidrax Default.xml");
    const bool exists = QFileInfo::exists(path);
    if (exists)
        sendMessage(GUI, path + QStringLiteral(" already exists -> nothing to do,..."));
    // DivX265 gets its folder only.
    if (folder == QLatin1String("DivX265"))
        return;
    VidraxModel *model = findModel(name);
    if (!model)
        return;
    sendMessage(INFO, QStringLiteral("     saving and refreshing default settings for ") + name);
    if (!exists && writeModelFile(model, QString(), path) != 0)
        noteSettingsWriteFailure(path);
}

QString VidraxMainWindow::videoBaseProfilePath()
{
    if (m_settingsFolder.isEmpty()) {
        sendMessage(ERROR, tr("Empty homeDir, can't work with an empty home directory"));
        return QString();
    }
    const QString home = relativeToAbsolutePath(m_settingsFolder);
    const QString path = joined(home, QStringLiteral("profiles"));
    if (QFileInfo(path).isDir())
        return path;
    if (QDir(home).mkdir(QStringLiteral("profiles"))) {
        sendMessage(GUI, QStringLiteral("profiles folder created"));
        return path;
    }
    sendMessage(GUI, QStringLiteral("could not create profiles subfolder in home dir."));
    return QString();
}

QString VidraxMainWindow::extendVideoProfilePath(const QString &codec, const QString &profilePath)
{
    const QString video = joined(profilePath, QStringLiteral("video"));
    if (!QFileInfo(video).isDir()) {
        if (!QDir(profilePath.isEmpty() ? QStringLiteral(".") : profilePath).mkdir(QStringLiteral("video"))) {
            sendMessage(ERROR, tr("Could not create video profiles subfolder in profiles dir."));
            return QString();
        }
        sendMessage(GUI, QStringLiteral("video folder created"));
    }
    const QString path = joined(video, codec);
    if (!QFileInfo(path).isDir()) {
        if (!QDir(video).mkdir(codec)) {
            sendMessage(ERROR, tr("could not create %1 profiles subfolder in profiles dir.").arg(codec));
            return QString();
        }
        sendMessage(GUI, codec + QStringLiteral(" ") + QStringLiteral("folder created"));
    }
    return codec.isEmpty() ? video + QLatin1Char('/') : path + QLatin1Char('/');
}

void VidraxMainWindow::fillDefaultsChoices()
{
    const QStringList names = defaultsModelNames();
    if (names.isEmpty())
        return;
    for (const char *field : {"resetDefaultValue", "reloadDefaultValue", "saveDefaultValue"}) {
        const QString name = QLatin1String(field);
        m_globalModel->setElements(name, names);
        m_globalModel->setValue(name, names.first());
    }
}

void VidraxMainWindow::loadDefaultsAtStart()
{
    sendMessage(INFO, QStringLiteral(" loading defaults"));
    m_stopwatch.restart();
    fillDefaultsChoices();
    if (loadDefaults() != 0) {
        QStringList named;
        for (auto it = m_unreadDefaultsFiles.cbegin(); it != m_unreadDefaultsFiles.cend(); ++it)
            named << tr("%1 (%2)").arg(it.key(), it.value());
        sendMessage(ERROR, tr("Error while loading defaults! These settings keep their built-in values, and their "
                              "files are left as they are: %1")
                               .arg(named.join(QStringLiteral(", "))));
    }
    // The other models are loaded: the program goes on with them.
    setCpuCount();
    setDetected();
    applyToolTipSettings();
}

void VidraxMainWindow::reload(const QString &modelName)
{
    if (!modelMediators().contains(modelName)) {
        sendMessage(GUI, tr("Found no model named %1!").arg(modelName));
        return;
    }
    const int code = loadModelFile(modelName, defaultsFile(modelName), false, false);
    if (code != 0) {
        sendMessage(GUI, QStringLiteral("Error-Code ") + QString::number(code) + QStringLiteral(", when loading")
                             + QStringLiteral(": ") + modelName);
        return;
    }
    // The reloaded values may name other programs or offer what a missing
    // tool cannot serve; before the tool check has ended there is nothing
    // known to take away.
    if (!m_toolVersions.isEmpty()) {
        emit toolCheckRequested();
        removeMissingTools();
    }
    if (modelName == QLatin1String("GlobalDataModel")) {
        m_mainTab->applyGlobalSettings(m_globalModel);
        // tsMuxeR does not exist on this platform.
        tsMuxeRCantBeUsed();
    } else if (modelName == QLatin1String("JobManagerModel")) {
        m_jobManagerModel->setEnabled(QStringLiteral("sendEmail"), m_startUpSettings.enableSSLMail);
        m_jobManagerModel->setEnabled(QStringLiteral("sendIRCMessage"), m_startUpSettings.enableIRCSupport);
    }
    sendMessage(GUI, tr("Successfully loaded %1.").arg(modelName));
}

void VidraxMainWindow::reset(const QString &modelName)
{
    // Every model has a defaults file to reset, not only the video encoders.
    if (!modelMediators().contains(modelName)) {
        sendMessage(POPUP, tr("Found no model named %1!").arg(modelName));
        return;
    }
    QFile::remove(defaultsFile(modelName));
    const QString folder = videoProfileFolderFor(modelName);
    if (!folder.isEmpty()) {
        const QString base = videoBaseProfilePath();
        if (!base.isEmpty()) {
            const QString extended = extendVideoProfilePath(folder, base);
            if (!extended.isEmpty())
                QFile::remove(extended + folder + QLatin1String(" Vidrax Default.xml"));
        }
    }
    m_defaultsReset = true;
    sendMessage(POPUP, tr("Reseted %1, closing Vidrax now, you need to restart it.").arg(modelName));
    close();
}

void VidraxMainWindow::resetDefaults()
{
    for (const QString &name : modelMediators().keys())
        QFile::remove(defaultsFile(name));
    m_defaultsReset = true;
    sendMessage(POPUP, tr("Reset Defaults, closing Vidrax now, you need to restart it. :)"));
    close();
}
