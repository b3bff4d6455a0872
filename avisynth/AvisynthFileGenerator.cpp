#include "avisynth/AvisynthFileGenerator.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QDir>
#include <QObject>

AvisynthFileGenerator::AvisynthFileGenerator()
    : AvisynthFileGenerator(nullptr, QString())
{
}

AvisynthFileGenerator::AvisynthFileGenerator(const VidraxModel *filteringModel, const QString &pluginFolder,
                                             const VidraxModel *globalModel)
    : m_filteringModel(filteringModel)
    , m_globalModel(globalModel)
    , m_pluginHandler(pluginFolder, filteringModel)
    , m_cropResize(filteringModel, m_pluginHandler)
    , m_colorModification(filteringModel, m_pluginHandler)
    , m_deblocking(filteringModel, m_pluginHandler)
    , m_sharpening(filteringModel, m_pluginHandler)
    , m_deringing(filteringModel, m_pluginHandler)
    , m_deHalo(filteringModel, m_pluginHandler)
    , m_grainHandling(filteringModel, m_pluginHandler)
    , m_antiAliasing(filteringModel, m_pluginHandler)
    , m_lineDarkening(filteringModel, m_pluginHandler)
    , m_debanding(filteringModel, m_pluginHandler)
{
}

AvisynthFileGenerator::~AvisynthFileGenerator() = default;

QString AvisynthFileGenerator::generateScript(const QString &, const QString &, const QString &, const QString &,
                                              const QString &, const QString &, const QString &, bool, bool, bool,
                                              bool, const QString &, const QString &, const QString &, int,
                                              const QString &, bool)
{
    return m_script;
}

namespace {

QString styleKey(const QString &inputFileName, const QString &subtitlePath)
{
    // A line break never stands in a name the program accepts.
    return inputFileName + QLatin1Char('\n') + subtitlePath;
}

} // namespace

QString AvisynthFileGenerator::cachePath(bool useDGDecodeNV, bool useDGDecode, const QString &input,
                                         const QString &folder, const QString &jobPart)
{
    const QString path = unquotePath(input);
    // qHash with its default seed of 0 gives the same number in every run.
    const QString name = jobPart.isEmpty() ? getFileName(path) : QString::number(qHash(path)) + jobPart;
    const QString suffix = useDGDecodeNV ? QStringLiteral(".dgi")
                           : useDGDecode ? QStringLiteral(".d2v")
                                         : QStringLiteral(".ffindex");
    const QString file = name + suffix;
    return folder.isEmpty() ? file : QDir(folder).filePath(file);
}

QString AvisynthFileGenerator::getIndexCall(const QString &input, const QString &index) const
{
    const QString source = quotePath(input);
    const QString target = quotePath(index);
    if (source.isEmpty() || target.isEmpty()) {
        sendMessage(ERROR, QObject::tr("No index call for %1: the path cannot be carried.").arg(input));
        return QString();
    }
    if (m_useDGDecodeNV)
        return QStringLiteral("DGIndexNV -i ") + source + QStringLiteral(" -o ") + target + QStringLiteral(" -h");
    if (m_useDGDecode) {
        // DGIndex adds ".d2v" to the project name itself.
        QString project = unquotePath(index);
        if (project.endsWith(QLatin1String(".d2v")))
            project.chop(4);
        return QStringLiteral("DGIndex -i ") + source + QStringLiteral(" -o ") + quotePath(project)
            + QStringLiteral(" -hide -exit");
    }
    return QStringLiteral("ffmsindex ") + source + QLatin1Char(' ') + target;
}

QString AvisynthFileGenerator::srtStyleFor(const QString &inputFileName, const QString &subtitlePath) const
{
    if (!subtitlePath.endsWith(QLatin1String(".srt"), Qt::CaseInsensitive))
        return QString();
    const QString block = m_srtStyles.value(styleKey(inputFileName, subtitlePath));
    if (block.isEmpty())
        return QString();
    return subtitlePath + QStringLiteral(".style") + CommandText::subListSeparator() + block;
}

void AvisynthFileGenerator::setSrtStyle(const QString &inputFileName, const QString &subtitlePath,
                                        const QString &styleBlock)
{
    m_srtStyles.insert(styleKey(inputFileName, subtitlePath), styleBlock);
}

void AvisynthFileGenerator::prepareFilterSections(bool progressiveInput, const QString &inputColorSampling,
                                                  bool deinterlaceNeeded, bool avisynthPreview, bool useDGDecode)
{
    m_progressiveInput = progressiveInput;
    m_inputColorSampling = inputColorSampling;
    m_deinterlaceNeeded = deinterlaceNeeded;
    m_useDGDecode = useDGDecode;
    m_colorSamplingUnchanged = true;
    m_filterNeeded = false;
    m_noDistributor = false;
    m_mtDisabled = m_filteringModel && m_filteringModel->getBool(QStringLiteral("disableMT"));
    if (!m_mtDisabled && m_globalModel && m_globalModel->getInt(QStringLiteral("cpuCount")) < 3) {
        sendMessage(INFO, QStringLiteral(" disabling MT due to low cpu count."));
        m_mtDisabled = true;
    }
    for (FilterSection *section : std::initializer_list<FilterSection *>{
             &m_colorModification, &m_deblocking, &m_sharpening, &m_deringing, &m_deHalo, &m_grainHandling,
             &m_antiAliasing, &m_lineDarkening, &m_debanding}) {
        section->setInputColorSampling(inputColorSampling);
        section->setProgressiveInput(progressiveInput);
        section->setMtDisabled(m_mtDisabled);
    }
    m_colorModification.setUseDGDecode(useDGDecode);
    m_cropResize.setProgressiveInput(progressiveInput);
    m_cropResize.setDeinterlaceNeeded(deinterlaceNeeded);
    m_cropResize.setAvisynthPreview(avisynthPreview);
}

bool AvisynthFileGenerator::runSection(FilterSection &section, const std::function<bool()> &operation)
{
    // The sections hand the colour-sampling state on from one to the next.
    section.setColorSamplingUnchanged(m_colorSamplingUnchanged);
    const bool result = operation();
    m_colorSamplingUnchanged = section.colorSamplingUnchanged();
    return result;
}

bool AvisynthFileGenerator::addColorMatrix(QStringList &script, const QString &clip)
{
    const bool written =
        runSection(m_colorModification, [&] { return m_colorModification.addColorMatrix(script, clip); });
    m_filterNeeded = m_filterNeeded || written;
    return written;
}

namespace {

// The clips a geometry line is written for: both of the dual view, else one.
QStringList geometryClips(bool dualView, const QString &clip)
{
    return dualView ? QStringList{QStringLiteral("Source"), QStringLiteral("SourceFiltered")} : QStringList{clip};
}

} // namespace

bool AvisynthFileGenerator::deblockBeforeDeinterlacing() const
{
    return m_deinterlaceNeeded && m_filteringModel
           && m_filteringModel->getBool(QStringLiteral("avisynthDeblockBeforeDeinterlace"));
}

bool AvisynthFileGenerator::deringBeforeDeinterlacing() const
{
    return m_filteringModel && m_filteringModel->getBool(QStringLiteral("avisynthDeRingingBeforeDeinterlace"));
}

bool AvisynthFileGenerator::addFiltersBeforeDeinterlacing(QStringList &script, const QString &clip)
{
    bool filtered = false;
    if (deblockBeforeDeinterlacing())
        filtered = runSection(m_deblocking, [&] { return m_deblocking.add(script, clip); });
    if (deringBeforeDeinterlacing())
        filtered = runSection(m_deringing, [&] { return m_deringing.addDeringing(script, clip); }) || filtered;
    m_filterNeeded = m_filterNeeded || filtered;
    return filtered;
}

void AvisynthFileGenerator::addCrop(QStringList &script, bool dualView)
{
    for (const QString &clip : geometryClips(dualView, QString()))
        runSection(m_cropResize, [&] {
            m_cropResize.addCrop(script, clip);
            return false;
        });
}

void AvisynthFileGenerator::addResize(QStringList &script, const QString &clip, bool dualView, bool scaleWithPar)
{
    for (const QString &each : geometryClips(dualView, clip))
        runSection(m_cropResize, [&] {
            m_cropResize.addResize(script, each, scaleWithPar);
            return false;
        });
}

bool AvisynthFileGenerator::addFiltering(QStringList &script, const QString &filterClip, bool dualView,
                                         bool scaleWithPar)
{
    const bool resizeFirst =
        m_filteringModel && m_filteringModel->getBool(QStringLiteral("avsResizeBeforeFiltering"));
    if (resizeFirst)
        addResize(script, filterClip, dualView, scaleWithPar);
    const bool filtered = addFilterBlock(script, filterClip);
    if (!resizeFirst)
        addResize(script, filterClip, dualView, scaleWithPar);
    runSection(m_cropResize, [&] {
        m_cropResize.addBorders(dualView, script, filterClip);
        return false;
    });
    return filtered;
}

bool AvisynthFileGenerator::addFilterBlock(QStringList &script, const QString &clip)
{
    addComment(QStringLiteral("filtering"), script);
    bool filtered = runSection(m_colorModification, [&] { return m_colorModification.add(script, clip); });
    // The chroma denoisers come here once they exist.
    if (!deblockBeforeDeinterlacing())
        filtered = runSection(m_deblocking, [&] { return m_deblocking.add(script, clip); }) || filtered;
    // Vinverse and the early denoising come here once they exist.
    filtered = runSection(m_sharpening, [&] { return m_sharpening.add(script, clip); }) || filtered;
    m_noDistributor = m_sharpening.noDistributor();
    if (!deringBeforeDeinterlacing())
        filtered = runSection(m_deringing, [&] { return m_deringing.addDeringing(script, clip); }) || filtered;
    filtered = runSection(m_deringing, [&] { return m_deringing.addEdgeCleaner(script, clip); }) || filtered;
    filtered = runSection(m_deHalo, [&] { return m_deHalo.add(script, clip); }) || filtered;
    // The late denoising comes here once it exists.
    filtered = runSection(m_grainHandling, [&] { return m_grainHandling.addGrainHandling(script, clip); }) || filtered;
    // The stabilisation comes here once it exists.
    filtered = runSection(m_antiAliasing, [&] { return m_antiAliasing.add(script, clip); }) || filtered;
    filtered = runSection(m_lineDarkening, [&] { return m_lineDarkening.add(script, clip); }) || filtered;
    filtered = runSection(m_debanding, [&] { return m_debanding.add(script, clip); }) || filtered;
    filtered =
        runSection(m_grainHandling, [&] { return m_grainHandling.addNoiseGeneration(script, clip); }) || filtered;
    if (!script.isEmpty()
        && (script.last().contains(QLatin1String("VD_")) || script.last().contains(QLatin1String("RGBAdjust")))) {
        script.append(QStringLiteral("# adjust color space due to rgb filter"));
        QString scanOrder;
        QString interlaced;
        m_pluginHandler.callConvertToYv12(script, clip, scanOrder, interlaced, m_progressiveInput,
                                          m_inputColorSampling, m_colorSamplingUnchanged);
    }
    m_filterNeeded = m_filterNeeded || filtered;
    return filtered;
}
