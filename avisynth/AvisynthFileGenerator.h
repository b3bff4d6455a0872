#pragma once

#include "avisynth/AvisynthScriptGenerator.h"
#include "avisynth/sections/AvisynthAntiAliasing.h"
#include "avisynth/sections/AvisynthColorModification.h"
#include "avisynth/sections/AvisynthCropResize.h"
#include "avisynth/sections/AvisynthDeHalo.h"
#include "avisynth/sections/AvisynthDebanding.h"
#include "avisynth/sections/AvisynthDeblocking.h"
#include "avisynth/sections/AvisynthDeringing.h"
#include "avisynth/sections/AvisynthGrainHandling.h"
#include "avisynth/sections/AvisynthLineDarkening.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "avisynth/sections/AvisynthSharpening.h"

#include <QHash>
#include <QStringList>

#include <functional>

// The AviSynth script generator the call builders ask. AviSynth does not
// exist on this system, so no settings ever need a script: generateScript
// gives the script set with setScript (empty unless a caller sets one), and
// the flags describe that script as its setters left them.
//
// It owns the filter section writers and their plugin handler and writes the
// filtering part of a script with them (prepareFilterSections, then the
// add operations below at their places in the script).
class AvisynthFileGenerator : public AvisynthScriptGenerator
{
public:
    // Without settings every filter reads as switched off.
    AvisynthFileGenerator();
    // filteringModel holds the filter settings, globalModel the program-wide
    // values (the cpu count); both may be null and must outlive the generator.
    AvisynthFileGenerator(const VidraxModel *filteringModel, const QString &pluginFolder,
                          const VidraxModel *globalModel = nullptr);
    ~AvisynthFileGenerator() override;

    AvisynthFileGenerator(const AvisynthFileGenerator &) = delete;
    AvisynthFileGenerator &operator=(const AvisynthFileGenerator &) = delete;

    QString generateScript(const QString &tempFolder, const QString &frameRateMode, const QString &videoFormat,
                           const QString &interlacedAnalyseResult, const QString &colorSampling, const QString &id,
                           const QString &profile, bool dualView, bool cropView, bool preview, bool avisynthPreview,
                           const QString &timecodeFile, const QString &title, const QString &videoCodec,
                           int videoCount, const QString &ffmpegVideoId, bool scaleWithPar) override;

    QStringList filesToIndex() const { return m_filesToIndex; }
    QString timecodeFile() const { return m_timecodeFile; }
    bool deinterlaceNeeded() const { return m_deinterlaceNeeded; }
    bool filterNeeded() const { return m_filterNeeded; }
    bool trimmNeeded() const { return m_trimmNeeded; }

    // The index file of an input in folder: named after a hash of the input
    // path followed by jobPart when jobPart is given (so several jobs can
    // index the same input in one folder), else after the input's name.
    static QString cachePath(bool useDGDecodeNV, bool useDGDecode, const QString &input, const QString &folder,
                             const QString &jobPart);
    // The indexer call that writes index for input, chosen by the source
    // filter the last script uses; empty (with an ERROR) when a path cannot
    // be carried in a command text.
    QString getIndexCall(const QString &input, const QString &index) const;
    // For an .srt subtitle whose style was kept for the input: the subtitle
    // path + ".style", ":*,*:" and the style block; empty otherwise.
    QString srtStyleFor(const QString &inputFileName, const QString &subtitlePath) const;
    bool useDGDecode() const { return m_useDGDecode; }
    bool useDGDecodeNV() const { return m_useDGDecodeNV; }

    void setScript(const QString &script) { m_script = script; }
    void setUseDGDecode(bool use) { m_useDGDecode = use; }
    void setUseDGDecodeNV(bool use) { m_useDGDecodeNV = use; }
    void setSrtStyle(const QString &inputFileName, const QString &subtitlePath, const QString &styleBlock);
    void setFilesToIndex(const QStringList &files) { m_filesToIndex = files; }
    void setTimecodeFile(const QString &file) { m_timecodeFile = file; }
    void setDeinterlaceNeeded(bool needed) { m_deinterlaceNeeded = needed; }
    void setFilterNeeded(bool needed) { m_filterNeeded = needed; }
    void setTrimmNeeded(bool needed) { m_trimmNeeded = needed; }

    // --- the filtering part of a script ---
    // Once per script, before any section runs: the sections' flags and a
    // fresh colour-sampling state; clears filterNeeded and noDistributor.
    void prepareFilterSections(bool progressiveInput, const QString &inputColorSampling, bool deinterlaceNeeded,
                               bool avisynthPreview, bool useDGDecode);
    // Right after the source lines.
    bool addColorMatrix(QStringList &script, const QString &clip);
    // In the block of filters placed before the deinterlacer: deblocking
    // (when the script deinterlaces) and deringing, where the settings put
    // them there.
    bool addFiltersBeforeDeinterlacing(QStringList &script, const QString &clip);
    // After the deinterlacer; for "Source" and "SourceFiltered" in the dual view.
    void addCrop(QStringList &script, bool dualView);
    // The filter block with the resize before or after it, as the settings
    // order, and the letterbox borders behind both. filterClip is
    // "SourceFiltered" for the dual-view preview, else empty. True when a
    // filter section wrote its filter (also ORed into filterNeeded).
    bool addFiltering(QStringList &script, const QString &filterClip, bool dualView, bool scaleWithPar);
    // The filter block alone, "# filtering" and the sections in their order.
    bool addFilterBlock(QStringList &script, const QString &clip);
    // Set when the sharpening wrote a filter that must not run behind the
    // script's distributor() line.
    bool noDistributor() const { return m_noDistributor; }
    bool mtDisabled() const { return m_mtDisabled; }
    AvisynthPluginHandler &pluginHandler() { return m_pluginHandler; }

private:
    // Runs one section operation with the generator's colour-sampling state.
    bool runSection(FilterSection &section, const std::function<bool()> &operation);
    bool deblockBeforeDeinterlacing() const;
    bool deringBeforeDeinterlacing() const;
    void addResize(QStringList &script, const QString &clip, bool dualView, bool scaleWithPar);

    const VidraxModel *m_filteringModel = nullptr;
    const VidraxModel *m_globalModel = nullptr;
    AvisynthPluginHandler m_pluginHandler;
    AvisynthCropResize m_cropResize;
    AvisynthColorModification m_colorModification;
    AvisynthDeblocking m_deblocking;
    AvisynthSharpening m_sharpening;
    AvisynthDeringing m_deringing;
    AvisynthDeHalo m_deHalo;
    AvisynthGrainHandling m_grainHandling;
    AvisynthAntiAliasing m_antiAliasing;
    AvisynthLineDarkening m_lineDarkening;
    AvisynthDebanding m_debanding;
    QString m_inputColorSampling;
    bool m_colorSamplingUnchanged = true;
    bool m_progressiveInput = true;
    bool m_mtDisabled = false;
    bool m_noDistributor = false;

    QString m_script;
    QStringList m_filesToIndex;
    QString m_timecodeFile;
    bool m_deinterlaceNeeded = false;
    bool m_filterNeeded = false;
    bool m_trimmNeeded = false;
    bool m_useDGDecode = false;
    bool m_useDGDecodeNV = false;
    QHash<QString, QString> m_srtStyles; // input name + '\n' + subtitle path -> style block
};
