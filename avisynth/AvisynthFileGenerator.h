#pragma once

#include "avisynth/AvisynthIndexer.h"
#include "avisynth/AvisynthScriptGenerator.h"
#include "avisynth/AvisynthSourceHandler.h"
#include "avisynth/sections/AvisynthAntiAliasing.h"
#include "avisynth/sections/AvisynthColorModification.h"
#include "avisynth/sections/AvisynthCropResize.h"
#include "avisynth/sections/AvisynthDeHalo.h"
#include "avisynth/sections/AvisynthDebanding.h"
#include "avisynth/sections/AvisynthDeblocking.h"
#include "avisynth/sections/AvisynthDeinterlaceFrameAdjust.h"
#include "avisynth/sections/AvisynthDenoising.h"
#include "avisynth/sections/AvisynthDeringing.h"
#include "avisynth/sections/AvisynthGrainHandling.h"
#include "avisynth/sections/AvisynthInterlacing.h"
#include "avisynth/sections/AvisynthLineDarkening.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "avisynth/sections/AvisynthSharpening.h"
#include "avisynth/sections/AvisynthSubtitleHandler.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

// The AviSynth script generator: turns the filtering settings, the input side
// of the job, the subtitle settings and the program-wide settings into the
// text of one script for one video source. One run (generateScript) is one
// synchronous call; the run's state lives in the members, so runs never
// interleave. The sections get the run flags before they write and hand the
// colour-sampling flag back after every call.
//
// A generator built without settings (the default constructor) has nothing
// to build from: it gives the script set with setScript and keeps the flags
// its setters left, which is what the call builders' tests use.
class AvisynthFileGenerator : public AvisynthScriptGenerator
{
public:
    AvisynthFileGenerator();
    // The models are read by field name and must outlive the generator; any
    // may be null (then no script is made). pluginFolder holds the plugins
    // and script files the load lines name.
    AvisynthFileGenerator(const VidraxModel *filteringModel, const VidraxModel *mainTabModel,
                          const VidraxModel *subtitleModel, const VidraxModel *globalModel,
                          const QString &pluginFolder);
    // The filter sections alone, for writing their part of a script.
    AvisynthFileGenerator(const VidraxModel *filteringModel, const QString &pluginFolder,
                          const VidraxModel *globalModel = nullptr);
    ~AvisynthFileGenerator() override;

    AvisynthFileGenerator(const AvisynthFileGenerator &) = delete;
    AvisynthFileGenerator &operator=(const AvisynthFileGenerator &) = delete;

    // The whole script, or an empty text when this source needs no AviSynth.
    QString generateScript(const QString &tempFolder, const QString &frameRateMode, const QString &videoFormat,
                           const QString &interlacedAnalyseResult, const QString &colorSampling, const QString &id,
                           const QString &profile, bool dualView, bool cropView, bool preview, bool avisynthPreview,
                           const QString &timecodeFile, const QString &title, const QString &videoCodec, int videoCount,
                           const QString &ffmpegVideoId, bool scaleWithPar) override;

    // --- read after a run ---
    // The inputs whose index files the last script names, sorted.
    QStringList filesToIndex() const { return m_filesToIndex; }
    QString timecodeFile() const { return m_timecodeFile; }
    bool deinterlaceNeeded() const { return m_flags.deinterlaceNeeded; }
    bool filterNeeded() const { return m_flags.filterNeeded; }
    bool subtitleNeeded() const { return m_subtitleNeeded; }
    // No step of the generator trims: always false after a run.
    bool trimmNeeded() const { return m_trimmNeeded; }
    bool useDGDecode() const { return m_useDGDecode; }
    bool useDGDecodeNV() const { return m_flags.useDGDecodeNV; }
    bool aviSourceNeeded() const { return m_aviSourceNeeded; }
    AvisynthSourceHandler *sourceHandler() { return &m_sourceHandler; }
    // For an .srt subtitle whose style was kept for the input: the subtitle
    // path + ".style", ":*,*:" and the style block; empty otherwise.
    QString srtStyleFor(const QString &inputFileName, const QString &subtitlePath) const;

    // The .m2ts items of a Blu-ray playlist input (or the title files of a
    // DVD folder), in playback order.
    void setPlaylistItems(const QStringList &items);

    // --- index files ---
    // The index file of an input in folder: named after a hash of the input
    // path followed by streamId when that is given (so several jobs can
    // index the same input in one folder), else after the input's name.
    static QString cachePath(bool useDGDecodeNV, bool useDGDecode, const QString &input, const QString &folder,
                             const QString &streamId);
    // The index file the last script names for input, or an empty text.
    QString getCacheFileFor(const QString &input) const;
    // Settles DGDecodeNV, DGDecode or L-SMASH for the input before any line
    // is written, then drops a recorded index file that no longer fits.
    void selectSourceFilter(const QString &input, const QString &profile);
    // The indexer call that writes index for input, chosen by the source
    // filter the last script uses; empty (with an ERROR) when a path cannot
    // be carried in a command text.
    QString getIndexCall(const QString &input, const QString &index) const;
    // Creates the index files the last script names, one indexer run after
    // another; indexer().indexingIsFinished follows once, also on failure.
    void createIndexFiles();
    AvisynthIndexer &indexer() { return m_indexer; }
    // Every index file named since construction (deleted at destruction).
    QStringList createdIndexFiles() const { return m_createdIndexFiles; }
    // An index file and what the DG indexers write beside it.
    static QStringList indexFileAndCompanions(const QString &index);

    // --- stand-in values (no settings) ---
    void setScript(const QString &script) { m_script = script; }
    void setUseDGDecode(bool use) { m_useDGDecode = use; }
    void setUseDGDecodeNV(bool use) { m_flags.useDGDecodeNV = use; }
    void setSrtStyle(const QString &inputFileName, const QString &subtitlePath, const QString &styleBlock);
    void setFilesToIndex(const QStringList &files) { m_filesToIndex = files; }
    void setTimecodeFile(const QString &file) { m_timecodeFile = file; }
    void setDeinterlaceNeeded(bool needed) { m_flags.deinterlaceNeeded = needed; }
    void setFilterNeeded(bool needed) { m_flags.filterNeeded = needed; }
    void setTrimmNeeded(bool needed) { m_trimmNeeded = needed; }

    // --- the filtering part of a script ---
    // Once per script, before any section runs: the sections' flags and a
    // fresh colour-sampling state; clears filterNeeded and noDistributor.
    void prepareFilterSections(bool progressiveInput, const QString &inputColorSampling, bool deinterlaceNeeded,
                               bool avisynthPreview, bool useDGDecode);
    // Right after the source lines.
    bool addColorMatrix(QStringList &script, const QString &clip);
    // Deblocking (when the script deinterlaces), deringing and denoising on
    // the interlaced source, where the settings put them there; the fields
    // are split around deblocking and deringing of an interlaced input.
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
    // Set when a step wrote a filter that must not run behind the script's
    // distributor() line.
    bool noDistributor() const { return m_distributorDisabled; }
    bool mtDisabled() const { return m_flags.mtDisabled; }
    AvisynthPluginHandler &pluginHandler() { return m_pluginHandler; }

private:
    bool scriptPossible() const;
    void prepareRun(const QString &tempFolder, const QString &frameRateMode, const QString &videoFormat,
                    const QString &interlacedAnalyseResult, const QString &colorSampling, const QString &id,
                    const QString &profile, bool dualView, bool cropView, bool preview, bool avisynthPreview,
                    const QString &timecodeFile, const QString &title, const QString &videoCodec, int videoCount,
                    const QString &ffmpegVideoId);
    // MT is off by setting or on machines with fewer than 3 CPUs.
    void decideMt();
    void handRunFlagsToSections();
    // The thread count of the first MT line; a null text when the setting
    // holds no usable number.
    QString firstMTLineThreads() const;
    // Runs one section operation with the generator's colour-sampling state.
    bool runSection(FilterSection &section, const std::function<bool()> &operation);
    bool deblockBeforeDeinterlacing() const;
    bool deringBeforeDeinterlacing() const;
    void addResize(QStringList &script, const QString &clip, bool dualView, bool scaleWithPar);
    bool setting(const char *key) const;
    QString settingText(const char *key) const;

    // --- steps the generator writes itself ---
    void addPreScaling(QStringList &script, const QString &videoFormat, const QString &clip);
    void addBeforeDeinterlacing(QStringList &script, const QString &videoFormat, bool dualView, QString &clip,
                                bool cropView, bool useRestore);
    bool addStabilizer(QStringList &script, const QString &clip);
    bool addLogo(QStringList &script, const QString &clip);
    void addViewCombination(QStringList &script, bool splitView, bool dualView, bool scaleWithPar);
    void finishScript(QStringList &script, bool splitView, bool dualView, bool scaleWithPar);

    // --- steps written by the other sections: one call site each ---
    bool checkDeinterlace(bool noDeinterlace, const QString &deinterlacer);
    void addDeinterlacingAndFrameRate(QStringList &script, bool deinterlace, bool dualView, const QString &clip,
                                      const QString &inputFile);
    bool addDenoising(QStringList &script, const QString &clip);
    // The chroma cleaners of the filter chain, by name: "Cnr2", "Bifrost",
    // "DeRainbow", "CCD", "Vinverse".
    bool addChromaCleaner(const QString &which, QStringList &script, const QString &clip);
    void addSubtitles(QStringList &script, bool dualView, const QString &clip, const QString &id);
    bool addFrameNumber(QStringList &script, bool dualView, const QString &clip);
    bool addReinterlacing(QStringList &script, bool dualView, const QString &clip);

    // Index-file bookkeeping of the source choice.
    void removeStaleIndexFiles(const QString &input);
    void checkDGDecodeUse(const QString &input, bool transportStream, bool dgDecodeNVUsable, bool mp4, bool vc1,
                          bool avc, bool highProfile);

    QString m_pluginFolder;
    const VidraxModel *m_filteringModel = nullptr;
    const VidraxModel *m_mainTabModel = nullptr;
    const VidraxModel *m_subtitleModel = nullptr;
    const VidraxModel *m_globalModel = nullptr;
    // The flags the deinterlacing section reads and updates during a run.
    AvisynthRunFlags m_flags;
    bool m_useDGDecode = false;
    bool m_inputNeedsAvisynth = false;
    bool m_aviSourceNeeded = false;
    bool m_trimmNeeded = false;
    bool m_subtitleNeeded = false;
    QStringList m_playlistItems;
    QStringList m_createdIndexFiles;
    QHash<QString, QString> m_toIndex;
    // Index files (and companions) that stood before a script named them:
    // they are not the program's, and stay.
    QSet<QString> m_foundStanding;
    QString m_tempFolder;
    QString m_videoFormat;
    QString m_inputColorSampling;
    QString m_frameRateMode = QStringLiteral("CFR");
    bool m_useLSmash = false;
    bool m_avisynthPreview = false;
    bool m_distributorDisabled = false;

    // The index runs fill the soft-telecine results the source lines and
    // the deinterlacing section read.
    AvisynthIndexer m_indexer;
    AvisynthPluginHandler m_pluginHandler;
    AvisynthSourceHandler m_sourceHandler;
    AvisynthDeinterlaceFrameAdjust m_deinterlaceFrameAdjust;
    AvisynthSubtitleHandler m_subtitleHandler;
    AvisynthInterlacing m_interlacing;
    AvisynthDenoising m_denoising;
    AvisynthCropResize m_cropResize;
    AvisynthSharpening m_sharpening;
    AvisynthColorModification m_colorModification;
    AvisynthDeHalo m_deHalo;
    AvisynthDebanding m_debanding;
    AvisynthDeblocking m_deblocking;
    AvisynthAntiAliasing m_antiAliasing;
    AvisynthDeringing m_deringing;
    AvisynthGrainHandling m_grainHandling;
    AvisynthLineDarkening m_lineDarkening;

    // Stand-in values of a generator without settings.
    QString m_script;
    QStringList m_filesToIndex;
    QString m_timecodeFile;
    QHash<QString, QString> m_srtStyles; // input name + '\n' + subtitle path -> style block
};
