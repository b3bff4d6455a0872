// Global profiles: one file with the settings of many models, loaded into the
// areas twice and followed by one pass that brings all models into line with
// each other and with what the start-up detected. Also the saving of the
// program-wide settings after a tool path changed.
#include "gui/VidraxMainWindow.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/ModelXml.h"
#include "core/model/VidraxField.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ToolAdditions.h"
#include "encoders/x264/x264Model.h"
#include "filtering/FilteringModel.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/queue/JobManagerModel.h"
#include "platform/SystemInfo.h"
#include "subtitles/SubtitleModel.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace {

struct ProfileArea
{
    const char *mediator; // the name traces use
    const char *model;
};

// The areas a global profile reaches, in loading order. ProRes, CUDA H.264,
// DivX265 and Kvazaar take no part.
const ProfileArea profileAreas[] = {
    {"m_mainTabMediator", "MainTabModel"}, {"m_miscMediator", "GlobalDataModel"},
    {"m_jobMediator", "JobManagerModel"},  {"m_x264Mediator", "x264Model"},
    {"m_xvidMediator", "xvidModel"},       {"m_vp8Mediator", "VP8Model"},
    {"m_audioMediator", "AudioModel"},     {"m_filteringMediator", "FilteringModel"},
    {"m_subtitleMediator", "SubtitleModel"}, {"m_tagMediator", "TagModel"},
    {"m_chapterMediator", "ChapterModel"}, {"m_x265Mediator", "x265Model"},
    {"m_muxingMediator", "MuxingModel"}};

// The models each model is adjusted to; a model ignores those it has no rule for.
const char *const windowModels[] = {"CalculatorModel", "FilteringModel", "GlobalDataModel", "MainTabModel",
                                    "MainWindowModel", "cudaH264Model",  "ProResModel",     "VP8Model",
                                    "x264Model",       "x265Model",      "xvidModel",       "AudioModel",
                                    "ChapterModel",    "JobManagerModel", "MuxingModel",    "SubtitleModel",
                                    "TagModel"};

// What the tool check found; nothing before it has run.
const ToolAdditions &toolFacts(const ToolAdditions *infos)
{
    static const ToolAdditions none;
    return infos ? *infos : none;
}

const QString modelElement = QStringLiteral("VidraxModel");
const QString dataElement = QStringLiteral("VidraxData");
const QString nameAttribute = QStringLiteral("name");

} // namespace

bool VidraxMainWindow::isKeptFromProfiles(const VidraxModel *model, const QString &field)
{
    // A profile may come from anywhere: it chooses settings, never which
    // programs run or what goes into a call unchecked.
    if (field == QLatin1String("externalCall") || field.contains(QLatin1String("Addition"), Qt::CaseInsensitive))
        return true;
    if (!model)
        return false;
    return qobject_cast<VidraxToolPathField *>(model->field(field)) || model->isSecretField(field);
}

// The profile's text without the fields no profile may set; empty when the
// file cannot be read as XML (the load then reports that itself).
QString VidraxMainWindow::sanitizedProfileCopy(const QString &path)
{
    QFile file(relativeToAbsolutePath(path));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QString();
    file.close();
    const QDomNodeList elements = document.elementsByTagName(modelElement);
    int removed = 0;
    for (int i = 0; i < elements.size(); ++i) {
        QDomElement element = elements.at(i).toElement();
        const VidraxModel *model = findModel(element.attribute(nameAttribute));
        QDomElement data = element.firstChildElement(dataElement);
        while (!data.isNull()) {
            QDomElement next = data.nextSiblingElement(dataElement);
            if (isKeptFromProfiles(model, data.attribute(nameAttribute))) {
                element.removeChild(data);
                ++removed;
            }
            data = next;
        }
    }
    if (removed > 0)
        sendMessage(LOG, tr("The global profile's tool paths, external call and command-line additions are not "
                            "taken over: %1")
                             .arg(getFileName(path)));
    return ModelXml::xmlText(document);
}

int VidraxMainWindow::loadGlobalIntoMediators(const QString &path)
{
    if (path.isEmpty())
        return -1;
    // The models read a checked copy; a file that is no XML is read as it is,
    // so that its load fails with the file's own error and sets nothing.
    QString source = relativeToAbsolutePath(path);
    QTemporaryDir folder;
    const QString text = sanitizedProfileCopy(path);
    if (!text.isEmpty()) {
        const QString copy = folder.isValid() ? folder.filePath(QStringLiteral("profile.xml")) : QString();
        if (copy.isEmpty() || saveTextTo(text, copy) != 0) {
            sendMessage(ERROR, tr("Couldn't prepare the global profile %1").arg(path));
            return -1;
        }
        source = copy;
    }
    modelMediators();
    int code = 0;
    for (const ProfileArea &area : profileAreas) {
        const QString modelName = QLatin1String(area.model);
        const QString mediatorName = QLatin1String(area.mediator);
        VidraxModel *model = findModel(modelName);
        // Areas this window does not build have no settings to load; a bare
        // stand-in model holds only the queue that job creation reads, which
        // no profile may fill.
        if (!model || model->metaObject() == &VidraxModel::staticMetaObject) {
            sendMessage(GUI, mediatorName + QStringLiteral(": no such area,.. skipped"));
            continue;
        }
        sendMessage(GUI, QStringLiteral("loading ") + mediatorName + QStringLiteral(",.."));
        code = model->fromXml(source, false, false);
        if (code == ModelXml::NotInProfile)
            code = 0;
        if (code < 0)
            return code;
        // The area shows what was loaded; a mediator whose tab is not built
        // yet has nothing to show, which does not make the load fail.
        if (ModelGuiMediator *mediator = m_modelMediators.value(modelName))
            mediator->updateCompleteUI();
        if (modelName == QLatin1String("JobManagerModel") && m_jobManagerModel)
            m_jobManagerModel->setEnabled(QStringLiteral("sendEmail"), m_startUpSettings.enableSSLMail);
    }
    return code;
}

void VidraxMainWindow::loadGlobal(const QString &from, bool log)
{
    if (loadGlobalIntoMediators(from) < 0)
        sendMessage(ERROR | GUI, tr("Error loading(1) %1").arg(from));
    if (loadGlobalIntoMediators(from) < 0)
        sendMessage(ERROR | GUI, tr("Error loading(2) %1").arg(from));
    setDetected();
    // A profile may choose what a missing tool cannot serve.
    removeMissingTools();
    updateTabView();
    sendMessage(GUI, QStringLiteral(">>>>>>>>>> loading GlobalProfile END <<<<<<<<<<"));
    if (log)
        sendMessage(LOG, QStringLiteral("finished loading GlobalProfile"), getFileName(from));
    // tsMuxeR does not exist on this platform.
    tsMuxeRCantBeUsed();
    adjustAll();
    // The interface hold belongs to whoever asked for the load (the global
    // profile handler) and is given back there.
}

void VidraxMainWindow::adjustModel(const QString &name)
{
    VidraxModel *model = findModel(name);
    if (!model)
        return;
    for (const char *otherName : windowModels) {
        VidraxModel *other = findModel(QLatin1String(otherName));
        // A bare VidraxModel stands in for an area not built yet: it carries
        // only what job creation reads, not what other models adjust to.
        if (other && other != model && other->metaObject() != &VidraxModel::staticMetaObject)
            model->adjustToModel(other);
    }
}

void VidraxMainWindow::adjustAll()
{
    m_stopwatch.restart();
    sendMessage(INTERNALS, QStringLiteral(" adjusting MainModel"));
    adjustModel(QStringLiteral("MainTabModel"));
    const ToolAdditions &facts = toolFacts(m_toolInfos);
    if (facts.avisynthAvailable && m_mainTab && m_mainTabModel) {
        m_mainTabModel->setValue(QStringLiteral("vfwDecoders"), facts.vfwDecoders.join(QStringLiteral(" ### ")));
        m_mainTab->updateCollectorTools();
    }
    if (m_mainTabModel) {
        m_mainTabModel->setValue(QStringLiteral("mplayerHasLibBluray"), facts.mplayerHasLibBluray);
        m_mainTabModel->setValue(QStringLiteral("ffmpegHasLibBluray"), facts.ffmpegHasLibBluray);
    }
    const QPair<const char *, const char *> steps[] = {
        {" adjusting AudioModel,..", "AudioModel"},       {" adjusting CalculatorModel", "CalculatorModel"},
        {" adjusting SubtitleModel", "SubtitleModel"},    {" adjusting ChapterModel", "ChapterModel"},
        {" adjusting CudaH264Model", "cudaH264Model"},    {" adjusting x264Model", "x264Model"},
        {" adjusting xvidModel", "xvidModel"},            {" adjusting vp8/9Model", "VP8Model"},
        {" adjusting x265Model", "x265Model"},            {" adjusting FilterModel", "FilteringModel"},
        {" adjusting TagModel", "TagModel"},              {" adjusting MuxingModel", "MuxingModel"},
        {" adjusting JobModel", "JobManagerModel"}};
    for (const auto &step : steps) {
        sendMessage(INTERNALS, QLatin1String(step.first));
        adjustModel(QLatin1String(step.second));
    }
    // There is no AviSynth preview on this platform.
    sendMessage(INTERNALS, QStringLiteral(" adjusting avsPreview"));
    tsMuxeRCantBeUsed();
    applyGlobalPathsAndFlags();
    sendMessage(INFO | GUI, QStringLiteral("checking consistency, finished after"),
                QString::number(m_stopwatch.elapsed() / 1000.0, 'f', 8));
}

void VidraxMainWindow::applyGlobalPathsAndFlags()
{
    const QString &tempPath = m_startUpSettings.miscIniTempPath;
    if (!tempPath.isEmpty()) {
        sendMessage(LOG, tr("Overwriting default temp path to %1 from misc.ini").arg(tempPath));
        m_globalModel->setValue(QStringLiteral("defaultTempPath"), tempPath);
    }
    const QString &outputPath = m_startUpSettings.miscIniOutputPath;
    if (!outputPath.isEmpty()) {
        sendMessage(LOG, tr("Overwriting default output path to %1  from misc.ini").arg(outputPath));
        m_globalModel->setValue(QStringLiteral("defaultOutputPath"), outputPath);
    }
    const ToolAdditions &facts = toolFacts(m_toolInfos);
    const QString ffmpeg = m_globalModel->getString(QStringLiteral("ffmpeg"));
    m_globalModel->setValue(QStringLiteral("32bitffmpeg"),
                            !ffmpeg.isEmpty() && QFileInfo::exists(ffmpeg)
                                && Platform::executableBitness(ffmpeg) == Platform::Bitness::Bits32);
    m_globalModel->setEnabled(QStringLiteral("enableAvisynthForDVD"), facts.avisynthAvailable);
    m_globalModel->setValue(QStringLiteral("avisynthStack"), facts.avisynthAvailable ? 0 : 1);
    m_globalModel->setValue(QStringLiteral("mplayerHasLibBluray"), facts.mplayerHasLibBluray);
    m_globalModel->setValue(QStringLiteral("ffmpegHasLibBluray"), facts.ffmpegHasLibBluray);
    if (m_filteringModel)
        m_filteringModel->setValue(QStringLiteral("avisynth"), facts.avisynthAvailable);
    adjustModel(QStringLiteral("GlobalDataModel"));
}

void VidraxMainWindow::setDetected()
{
    if (!m_globalModel) {
        sendMessage(ERROR, tr("setDetected called for applicationInfos == NULL!"));
        return;
    }
    const ToolAdditions &facts = toolFacts(m_toolInfos);
    sendMessage(GUI, QStringLiteral("setting home dir,.."));
    m_globalModel->setValue(QStringLiteral("defaultVidraxPath"), m_settingsFolder);
    sendMessage(GUI, QStringLiteral("setting .Net 4.x+ found ,..."));
    m_globalModel->setValue(QStringLiteral("dotNetFourPlusPresent"), facts.dotNetFourPlusPresent);
    sendMessage(GUI, QStringLiteral("setting avisynth SubTile found ,..."));
    m_globalModel->setValue(QStringLiteral("avisynthSubTilePresent"), facts.avisynthSubTilePresent);
    sendMessage(GUI, QStringLiteral("setting avisynth DGNVDec found ,..."));
    m_globalModel->setValue(QStringLiteral("dgvdecnvAvailable"), facts.dgnvdecAvailable);
    sendMessage(GUI, QStringLiteral("setting cpu count,.."));
    m_globalModel->setValue(QStringLiteral("cpuCount"), qMax(1, QThread::idealThreadCount()));
    if (m_mainTabModel) {
        m_mainTabModel->setValue(QStringLiteral("tempPath"), m_globalModel->getString(QStringLiteral("defaultTempPath")));
        m_mainTabModel->setValue(QStringLiteral("subtitlePassthroughAll"),
                                 m_globalModel->getBool(QStringLiteral("autoPassthroughSubtitle")));
        m_mainTabModel->setValue(QStringLiteral("interlaceCheck"),
                                 m_globalModel->getBool(QStringLiteral("autoRunMPlayerIndexAnalysis")));
        m_mainTabModel->setValue(QStringLiteral("defaultOutputDir"),
                                 m_globalModel->getString(QStringLiteral("defaultOutputPath")));
    }
    if (SubtitleModel *subtitles = subtitleSettingsModel()) {
        subtitles->setAvisynthAvailable(facts.avisynthAvailable);
        subtitles->setSupTitleSupport(facts.avisynthSubTilePresent);
    }
    if (m_x264Model) {
        // "fadeCompensation" holds the fade value itself; the capability has its own field.
        m_x264Model->setValue(QStringLiteral("x264SupportFadeCompensate"), facts.x264SupportFadeCompensate);
        m_x264Model->setValue(QStringLiteral("x264SupportAdaptive3"), facts.x264SupportAdaptive3);
        m_x264Model->setValue(QStringLiteral("x264HasSupportOpenCL"), facts.x264SupportOpenCL);
    }
}

void VidraxMainWindow::saveGlobal()
{
    sendMessage(INFO, QStringLiteral("Saving globals,.."));
    emit toolsForModelsRequested();
    save(QStringLiteral("GlobalDataModel"), false);
    const QString viewer = relativeToAbsolutePath(m_globalModel->getString(QStringLiteral("framescope")));
    sendMessage(INFO, QStringLiteral(" path to framescope"), viewer);
    const bool present = !viewer.isEmpty() && QFileInfo::exists(viewer);
    sendMessage(INFO, QStringLiteral(" avsPreview"), present);
    sendMessage(INFO, QStringLiteral(" m_toolInfos.avisynthAvailable"), toolFacts(m_toolInfos).avisynthAvailable);
    // The filter tab's preview button follows present && AviSynth once that
    // tab is part of the window; without AviSynth there is no preview.
    emit toolVersionsCheckRequested();
}
