// One script run of the generator: the preparation, the blocks of the script
// in their order, the filter chain and the closing lines.

#include "avisynth/AvisynthFileGenerator.h"

#include "avisynth/sections/FilterSection.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QFileInfo>
#include <QObject>

#include <algorithm>

namespace {

// These two names also stand as plain text in addViewCombination, in its StackHorizontal line and
// in its search for "SourceFiltered.ConvertToYv12(". A clip renamed here has to be renamed there
// too, or the closing lines refer to clips the script never defined.
const QString sourceClip = QStringLiteral("Source");
const QString filteredClip = QStringLiteral("SourceFiltered");

// The clips a geometry line is written for: both of the dual view, else one.
QStringList geometryClips(bool dualView, const QString &clip)
{
    // In the dual view the clip argument is ignored and both names come back, so Source and
    // SourceFiltered get the same crop and resize. StackHorizontal needs clips of equal height,
    // which a change to one side alone would break.
    return dualView ? QStringList{sourceClip, filteredClip} : QStringList{clip};
}

// A number setting as it may stand in script code; a null text after an
// ERROR naming what the value was meant for otherwise.
QString checkedSetting(const VidraxModel *model, const QString &key, const QString &use)
{
    QString error;
    const QString value = FilterLine::checkedNumber(model, key, &error);
    // Null, not empty, is the sign of a failed check, so callers must test with isNull(). The
    // error has already been reported when the null text reaches them, and they just leave their
    // line out.
    if (value.isNull())
        sendMessage(ERROR, MessageText(QObject::tr("AviSynth script: no %1 line, %2.")).arg(use, error));
    return value;
}

} // namespace

// Answers whether the current input can get a script at all. generateScript asks this before
// prepareRun, so the later steps may use the global and main tab models without testing them for
// null.
bool AvisynthFileGenerator::scriptPossible() const
{
    // These null tests have to stay first, because the conditions below dereference the main tab
    // and global models.
    if (!m_filteringModel || !m_mainTabModel || !m_globalModel || m_subtitleHandler.lacksSubtitleModel())
        return false;
    if (m_mainTabModel->getBool(QStringLiteral("DVDSupport"))
        && !m_globalModel->getBool(QStringLiteral("enableAvisynthForDVD")))
        return false;
    const QString input = settingText("inputFile");
    if (input.isEmpty() || m_mainTabModel->getBool(QStringLiteral("BluraySupport")))
        return false;
    // A playlist input needs at least one playlist item, since without one there is nothing to
    // load. Inputs that do not end in ".mpls" pass here whether or not the item list is empty.
    return !(input.endsWith(QLatin1String(".mpls")) && m_playlistItems.isEmpty());
}

// Builds the script as a list of lines that every step appends to, so the order of the calls below
// is the order of the filters. The result is m_script without a filtering model, a null text when
// no script is possible or none is needed, and otherwise the lines joined with line feeds. The
// need flags, the files to index and the timecode file are left in members as further results.
QString AvisynthFileGenerator::generateScript(const QString &tempFolder, const QString &frameRateMode,
                                              const QString &videoFormat, const QString &interlacedAnalyseResult,
                                              const QString &colorSampling, const QString &id, const QString &profile,
                                              bool dualView, bool cropView, bool preview, bool avisynthPreview,
                                              const QString &timecodeFile, const QString &title,
                                              const QString &videoCodec, int videoCount, const QString &ffmpegVideoId,
                                              bool scaleWithPar)
{
    // Without settings there is nothing to build from: the stand-in script.
    if (!m_filteringModel)
        return m_script;
    // Every need flag starts afresh, also for a source that gets no script:
    // a flag left from an earlier run would send later sources (other jobs)
    // down the AviSynth path for nothing.
    m_flags.deinterlaceNeeded = false;
    m_flags.filterNeeded = false;
    m_aviSourceNeeded = false;
    m_trimmNeeded = false;
    m_subtitleNeeded = false;
    if (!scriptPossible())
        return QString();

    const QString inputFile = settingText("inputFile");
    const bool splitView = dualView && m_globalModel->getBool(QStringLiteral("hSplitFilterPreview"));
    // Has to run before the decisions below: it decides on MT, stores the format and colour
    // sampling that go into the source description, resets the per-run state and runs the source
    // filter selection.
    prepareRun(tempFolder, frameRateMode, videoFormat, interlacedAnalyseResult, colorSampling, id, profile, dualView,
               cropView, preview, avisynthPreview, timecodeFile, title, videoCodec, videoCount, ffmpegVideoId);

    // Which source filter the input needs and how it is to be loaded.
    const bool isAvi = inputFile.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive);
    const QString scanOrder = settingText("scanorder");
    // One "progressive" is enough to make the input count as not interlaced, whether it comes from
    // the scan order setting or from the analysis. With the scan order "top field first" and an
    // empty analysis result the input is interlaced; with an analysis result containing
    // "progressive" it is not.
    const bool interlacedInput = scanOrder != QLatin1String("progressive")
                                 && !interlacedAnalyseResult.contains(QLatin1String("progressive"));
    sendMessage(PROCESSING, QStringLiteral(" interlaced input"), interlacedInput);
    const bool interlacedAvc = !m_flags.useDGDecodeNV && videoFormat.contains(QLatin1String("avc"), Qt::CaseInsensitive)
                               && interlacedInput;
    const bool vc1 = videoFormat.contains(QLatin1String("vc-1"), Qt::CaseInsensitive)
                     || videoFormat.contains(QLatin1String("vc1"), Qt::CaseInsensitive);
    // DirectShow is wanted in two cases: interlaced VC-1 when neither DGDecode nor DGDecodeNV is
    // in use, and any format whose name starts with "MSS", whatever its scan type.
    const bool needsDirectShow = (interlacedInput && vc1 && !m_useDGDecode && !m_flags.useDGDecodeNV)
                                 || videoFormat.startsWith(QLatin1String("MSS"));
    sendMessage(PROCESSING, QStringLiteral(" needsDirectShow"), needsDirectShow);

    const QString deinterlacer = settingText("deinterlacer");
    sendMessage(PROCESSING, QStringLiteral(" deinterlacer"), deinterlacer);
    const bool noDeinterlace = deinterlacer == QLatin1String("none");
    sendMessage(PROCESSING, QStringLiteral(" noDeinterlace"), noDeinterlace);
    bool deinterlace = checkDeinterlace(noDeinterlace, deinterlacer);
    sendMessage(PROCESSING, QStringLiteral(" m_deinterlaceNeeded"), m_flags.deinterlaceNeeded);
    sendMessage(PROCESSING, QStringLiteral(" deinterlace"), deinterlace);
    // Both sections keep their own copy of this flag. prepareRun gave them the reset value, so the
    // result of checkDeinterlace has to be handed over again; the same is repeated after the
    // source is loaded, because that step is given the flag as well.
    m_cropResize.setDeinterlaceNeeded(m_flags.deinterlaceNeeded);
    m_denoising.setDeinterlaceNeeded(m_flags.deinterlaceNeeded);

    QStringList script;
    QString clip;
    const QString memory = checkedSetting(m_filteringModel, QStringLiteral("avisynthMemoryMax"),
                                          QStringLiteral("SetMemoryMax"));
    // A value that fails its check costs just this line: the error is reported and the script goes
    // on without a memory limit.
    if (!memory.isNull())
        script.append(QStringLiteral("SetMemoryMax(") + memory + QLatin1Char(')'));
    // DGDecodeNV is asked first, so mode 6 wins if both DGDecode flags are set. DGDecode alone
    // gives mode 2, every other source filter mode 3.
    const QString firstMode = m_flags.useDGDecodeNV ? QStringLiteral("6")
                              : m_useDGDecode       ? QStringLiteral("2")
                                                    : QStringLiteral("3");
    const QString threads = firstMTLineThreads();
    // Null means the thread setting failed its check and the line is left out. With MT disabled
    // the text is not null, so the call is still made and is told through its first argument that
    // MT is off.
    if (!threads.isNull())
        addSetMTMode(m_flags.mtDisabled, script, firstMode, threads);

    AvisynthSourceHandler::Source source;
    source.input = inputFile;
    source.deinterlacer = deinterlacer;
    source.tempFolder = m_tempFolder;
    source.streamId = id;
    source.useDirectShow = needsDirectShow && !interlacedAvc;
    source.isAvi = isAvi;
    source.videoCount = videoCount;
    source.ffmpegVideoId = ffmpegVideoId;
    source.dualView = dualView;
    source.codec = videoCodec;
    source.interlacedAvc = interlacedAvc;
    source.mtDisabled = m_flags.mtDisabled;
    source.colorSampling = m_inputColorSampling;
    source.videoFormat = m_videoFormat;
    source.useDGDecode = m_useDGDecode;
    source.useDGDecodeNV = m_flags.useDGDecodeNV;
    m_sourceHandler.loadInput(script, source,
                              {deinterlace, m_flags.deinterlaceNeeded, m_flags.inputSamplingKept, m_aviSourceNeeded});
    m_cropResize.setDeinterlaceNeeded(m_flags.deinterlaceNeeded);
    m_denoising.setDeinterlaceNeeded(m_flags.deinterlaceNeeded);

    addPreScaling(script, videoFormat, clip);
    const bool useRestore = setting("useRestore");
    // clip is passed by reference. It is empty up to here, which stands for the implicit last clip
    // of the script, and comes back as "Source" when an RGB input is flipped in the dual view. The
    // steps after this one must use the changed value.
    addBeforeDeinterlacing(script, videoFormat, dualView, clip, cropView, useRestore);
    addDeinterlacingAndFrameRate(script, deinterlace, dualView, clip, inputFile);

    // A crop view ends after deinterlacing and the frame rate. The generator's crop, resize,
    // filter, subtitle, logo, frame number and re-interlacing steps are all skipped, so the crop
    // can be chosen on the picture before it is cut.
    if (!cropView) {
        addCrop(script, dualView);
        // In the dual view the filters and the logo go to SourceFiltered alone, which leaves
        // Source as the picture to compare with.
        const bool filtered = addFiltering(script, dualView ? filteredClip : clip, dualView, scaleWithPar);
        sendMessage(AVISYNTH, QStringLiteral(" needed for filtering"), filtered);
        addSubtitles(script, dualView, clip, id);
        // The call stands left of the || on purpose. With the operands swapped, a flag that is
        // already true would end the evaluation and the logo would not be written. The two lines
        // below, and the "|| filtered" chains of the filter methods, depend on the same order.
        m_flags.filterNeeded = addLogo(script, dualView ? filteredClip : clip) || m_flags.filterNeeded;
        m_flags.filterNeeded = addFrameNumber(script, dualView, clip) || m_flags.filterNeeded;
        m_flags.filterNeeded = addReinterlacing(script, dualView, clip) || m_flags.filterNeeded;
    }
    // Must come before the test for a needed script further down, because finishScript sets
    // m_inputNeedsAvisynth when the "alwaysUseAvisynth" setting is on.
    finishScript(script, splitView, dualView, scaleWithPar);
    m_timecodeFile = m_subtitleHandler.timecodeFile();

    m_filesToIndex = m_toIndex.keys();
    // The keys of a QHash come in no fixed order, so they are sorted to give the same list for the
    // same inputs.
    std::sort(m_filesToIndex.begin(), m_filesToIndex.end());
    // Remembers which index files, with their companions, were on disk before this generator asked
    // for them. An index requested by an earlier run is in m_createdIndexFiles and is skipped: if
    // a first run requests an index that is then made, the second run finds the file but does not
    // take it for one that stood there before.
    for (const QString &index : qAsConst(m_toIndex)) {
        if (m_createdIndexFiles.contains(index))
            continue;
        for (const QString &file : indexFileAndCompanions(index)) {
            // exists() follows links and is false for a link whose target is missing. The second
            // test makes such a link count as a standing file too.
            if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
                m_foundStanding.insert(file);
        }
    }
    // The lines are dropped when none of these seven reasons holds, since the source can then be
    // used without AviSynth. The file lists filled above stay valid in that case.
    if (!m_flags.deinterlaceNeeded && !m_subtitleNeeded && !m_flags.filterNeeded && !m_inputNeedsAvisynth
        && !m_trimmNeeded && !m_avisynthPreview && !m_aviSourceNeeded)
        return QString();
    return script.join(QLatin1Char('\n'));
}

// Puts the generator into the state for one run: it reports the parameters, resets what the last
// run left and copies the new values into the members and sections. The decisions about MT and the
// scan type come early because the last call hands them to the sections.
void AvisynthFileGenerator::prepareRun(const QString &tempFolder, const QString &frameRateMode,
                                       const QString &videoFormat, const QString &interlacedAnalyseResult,
                                       const QString &colorSampling, const QString &id, const QString &profile,
                                       bool dualView, bool cropView, bool preview, bool avisynthPreview,
                                       const QString &timecodeFile, const QString &title, const QString &videoCodec,
                                       int videoCount, const QString &ffmpegVideoId)
{
    sendMessage(PROCESSING, QStringLiteral("Avisynth generate script called,..."));
    sendMessage(PROCESSING, QStringLiteral(" frameRateMode"), frameRateMode);
    sendMessage(PROCESSING, QStringLiteral(" videoformat"), videoFormat);
    sendMessage(PROCESSING, QStringLiteral(" interlacedAnalyseResult"), interlacedAnalyseResult);
    sendMessage(PROCESSING, QStringLiteral(" colorSampling"), colorSampling);
    sendMessage(PROCESSING, QStringLiteral(" id"), id);
    sendMessage(PROCESSING, QStringLiteral(" dualView"), dualView);
    sendMessage(PROCESSING, QStringLiteral(" splitView"),
                dualView && m_globalModel->getBool(QStringLiteral("hSplitFilterPreview")));
    sendMessage(PROCESSING, QStringLiteral(" cropView"), cropView);
    sendMessage(PROCESSING, QStringLiteral(" preview"), preview);
    sendMessage(PROCESSING, QStringLiteral(" title"), title);
    sendMessage(PROCESSING, QStringLiteral(" videoCount"), videoCount);
    sendMessage(PROCESSING, QStringLiteral(" ffmpegVideoID"), ffmpegVideoId);
    sendMessage(PROCESSING, QStringLiteral(" video codec"), videoCodec);

    m_avisynthPreview = avisynthPreview;
    m_cropResize.setAvisynthPreview(avisynthPreview);
    decideMt();

    // A non-empty analysis result beats the scan order setting unless "overwriteScantyp" is set.
    // With the scan order "top field first" and the analysis "progressive", the input counts as
    // progressive; with the overwrite on, the setting decides and it does not.
    const bool overwriteScanType = setting("overwriteScantyp");
    if (!interlacedAnalyseResult.isEmpty() && !overwriteScanType)
        m_flags.progressiveInput = interlacedAnalyseResult.contains(QLatin1String("progressive"));
    else
        m_flags.progressiveInput = settingText("scanorder") == QLatin1String("progressive");
    sendMessage(PROCESSING, QStringLiteral(" m_progressiveInput"), m_flags.progressiveInput);

    m_subtitleHandler.setSubtitleNeeded(false);
    m_frameRateMode = frameRateMode;
    m_subtitleHandler.setFrameRateMode(frameRateMode);
    // The index files requested by the last run move to the list of created ones before m_toIndex
    // is cleared. Clearing first would lose them, and generateScript would then take them for
    // files that stood there before. The contains test keeps an index that several runs request
    // from being listed twice.
    for (const QString &file : qAsConst(m_toIndex)) {
        if (!m_createdIndexFiles.contains(file))
            m_createdIndexFiles << file;
    }
    m_toIndex.clear();
    // Every run starts with the colour sampling of the input untouched. runSection passes this
    // state from section to section, and steps that change the sampling set it to false.
    m_flags.inputSamplingKept = true;
    m_subtitleHandler.setInputTimecodeFile(timecodeFile);
    m_videoFormat = videoFormat;
    m_inputColorSampling = colorSampling;
    // Lagarith with any sampling other than these two spellings of 4:2:0 makes the script needed
    // on its own. "4:2:2" sets the flag, "i420" does not, and an empty sampling text sets it as
    // well.
    m_inputNeedsAvisynth = videoFormat == QLatin1String("Lagarith") && colorSampling != QLatin1String("i420")
                           && colorSampling != QLatin1String("4:2:0");
    sendMessage(PROCESSING, QStringLiteral(" m_inputNeedsAvisynth"), m_inputNeedsAvisynth);
    m_tempFolder = tempFolder;
    m_subtitleHandler.setTempFolder(tempFolder);
    selectSourceFilter(settingText("inputFile"), profile);
    m_distributorDisabled = setting("disableDistributor");
    // Stays last, because the sections receive copies. A run flag changed after this call does not
    // reach them until it is handed over again, as generateScript does for the deinterlace flag.
    handRunFlagsToSections();
}

// MT is off when the setting says so or when fewer than three CPUs are reported. With a count of 2
// it is switched off whatever the setting; with 3 the setting decides. A high count does not
// switch MT back on.
void AvisynthFileGenerator::decideMt()
{
    m_flags.mtDisabled = setting("disableMT");
    // The model is tested here because prepareFilterSections also comes this way without asking
    // scriptPossible first. Without the model the setting alone decides.
    if (m_globalModel) {
        const int cpus = m_globalModel->getInt(QStringLiteral("cpuCount"));
        sendMessage(PROCESSING, QStringLiteral(" cpu count"), cpus);
        if (cpus < 3) {
            sendMessage(INFO, QStringLiteral(" disabling MT due to low cpu count."));
            m_flags.mtDisabled = true;
        }
    }
    sendMessage(PROCESSING, QStringLiteral(" disabled MT"), m_flags.mtDisabled);
}

void AvisynthFileGenerator::handRunFlagsToSections()
{
    // Sharpening gets the MT flag like every other section: its filters
    // switch the MT mode too, which an AviSynth without MT cannot run.
    for (FilterSection *section : std::initializer_list<FilterSection *>{
             &m_colorModification, &m_deblocking, &m_sharpening, &m_deringing, &m_deHalo, &m_grainHandling,
             &m_antiAliasing, &m_lineDarkening, &m_debanding}) {
        section->setInputColorSampling(m_inputColorSampling);
        section->setProgressiveInput(m_flags.progressiveInput);
        section->setMtDisabled(m_flags.mtDisabled);
    }
    // Denoising gets the same three values as the loop above and the deinterlace flag in addition.
    // A new run flag meant for all filter sections has to be added in both places.
    m_denoising.setInputColorSampling(m_inputColorSampling);
    m_denoising.setProgressiveInput(m_flags.progressiveInput);
    m_denoising.setMtDisabled(m_flags.mtDisabled);
    m_denoising.setDeinterlaceNeeded(m_flags.deinterlaceNeeded);
    m_colorModification.setUseDGDecode(m_useDGDecode);
    m_cropResize.setProgressiveInput(m_flags.progressiveInput);
    m_cropResize.setDeinterlaceNeeded(m_flags.deinterlaceNeeded);
}

// Gives the thread count for the first SetMTMode line. A setting of 0 together with
// "doubleMTAutoThreads" gives twice the CPU count, so 4 CPUs lead to "8"; otherwise the checked
// setting is used as it is. Null is reserved for a setting that failed its check.
QString AvisynthFileGenerator::firstMTLineThreads() const
{
    if (m_flags.mtDisabled)
        return QString(QLatin1String(""));
    if (m_filteringModel->getInt(QStringLiteral("mtModeThreads")) == 0
        && m_globalModel->getBool(QStringLiteral("doubleMTAutoThreads")))
        return QString::number(2 * m_globalModel->getInt(QStringLiteral("cpuCount")));
    return checkedSetting(m_filteringModel, QStringLiteral("mtModeThreads"), QStringLiteral("SetMTMode"));
}

// Brings the filter sections into a defined state without a script run, from values the caller
// already knows. The members have to be set before handRunFlagsToSections copies them, and
// decideMt has to run before it for the same reason. The list of files to index is left alone.
void AvisynthFileGenerator::prepareFilterSections(bool progressiveInput, const QString &inputColorSampling,
                                                  bool deinterlaceNeeded, bool avisynthPreview, bool useDGDecode)
{
    m_flags.progressiveInput = progressiveInput;
    m_inputColorSampling = inputColorSampling;
    m_flags.deinterlaceNeeded = deinterlaceNeeded;
    m_useDGDecode = useDGDecode;
    m_avisynthPreview = avisynthPreview;
    m_flags.inputSamplingKept = true;
    m_flags.filterNeeded = false;
    m_distributorDisabled = setting("disableDistributor");
    decideMt();
    handRunFlagsToSections();
    m_cropResize.setAvisynthPreview(avisynthPreview);
}

// Wraps a call into a section so that the shared colour sampling state goes in before it and comes
// back after it. The operation has to work on the same section that is passed here. A section
// called without this wrapper would use the state from its last call, and its own change would be
// lost to the sections after it.
bool AvisynthFileGenerator::runSection(FilterSection &section, const std::function<bool()> &operation)
{
    // The sections hand the colour-sampling state on from one to the next.
    section.setColorSamplingUnchanged(m_flags.inputSamplingKept);
    const bool result = operation();
    m_flags.inputSamplingKept = section.colorSamplingUnchanged();
    return result;
}

// ------------------------------------------------------ before deinterlacing

void AvisynthFileGenerator::addPreScaling(QStringList &script, const QString &videoFormat, const QString &clip)
{
    if (!videoFormat.contains(QLatin1String("RealVideo")))
        return;
    const QString width = checkedSetting(m_filteringModel, QStringLiteral("inputWidth"), QStringLiteral("pre scaling"));
    // The height is checked only if the width was good, so a failure gives one error message, and
    // the single null test on the height below covers both values.
    const QString height = width.isNull() ? QString()
                                          : checkedSetting(m_filteringModel, QStringLiteral("inputHeight"),
                                                           QStringLiteral("pre scaling"));
    if (height.isNull())
        return;
    addComment(QStringLiteral("pre scaling"), script);
    script.append(clipCallPrefix(clip) + QStringLiteral("BicubicResize(") + width + QLatin1Char(',') + height
                  + QLatin1Char(')'));
    // A pre-scaled source gets no distributor() line; finishScript reads this flag.
    m_distributorDisabled = true;
}

// Writes the steps that must see the picture before it is deinterlaced: the RGB flip, the colour
// matrix and, if chosen, deblocking, deringing and denoising. clip is input and output, as the
// flip in the dual view names the clip for the rest of the run.
void AvisynthFileGenerator::addBeforeDeinterlacing(QStringList &script, const QString &videoFormat, bool dualView,
                                                   QString &clip, bool cropView, bool useRestore)
{
    if (videoFormat == QLatin1String("RGB") && setting("flipRGB")) {
        if (dualView)
            clip = sourceClip;
        script.append(clipCallPrefix(clip) + QStringLiteral("FlipVertical()"));
    }
    const bool wanted = setting("avisynthDeblockBeforeDeinterlace") || setting("avisynthDeRingingBeforeDeinterlace")
                        || setting("avisynthDenoiseBeforeDeinterlace");
    // The return comes before the SourceFiltered copy is written, so in this case neither the copy
    // nor the colour matrix is added here. The RGB flip above has already been done.
    if (dualView && useRestore) {
        sendMessage(LOG, QStringLiteral("Since sRestore is used, ColorMatrix and Deblock before deinterlacing will "
                                        "be ignored during preview!"));
        return;
    }
    const QString target = dualView ? filteredClip : clip;
    // SourceFiltered has to exist before a filter line can name it. The copy is left out if the
    // last line of the script already is exactly this assignment, so it is not written twice in a
    // row.
    if (dualView) {
        const QString copy = filteredClip + QStringLiteral(" = ") + sourceClip;
        if (script.isEmpty() || script.last() != copy)
            script.append(copy);
    }
    m_colorModification.setUseDGDecode(m_useDGDecode);
    const bool matrix = addColorMatrix(script, target);
    if (dualView)
        sendMessage(AVISYNTH, QStringLiteral(" needed for filtering (colorMAtrix)"), matrix);
    // The colour matrix above is also written for a crop view, as it affects how the picture
    // looks; the filters are left out there.
    if (!cropView && wanted)
        addFiltersBeforeDeinterlacing(script, target);
}

bool AvisynthFileGenerator::addColorMatrix(QStringList &script, const QString &clip)
{
    const bool written = runSection(m_colorModification,
                                    [&] { return m_colorModification.addColorMatrix(script, clip); });
    m_flags.filterNeeded = m_flags.filterNeeded || written;
    return written;
}

bool AvisynthFileGenerator::deblockBeforeDeinterlacing() const
{
    // Only where the script deinterlaces: else the chain deblocks whole
    // frames, and the picture is never deblocked twice.
    return m_flags.deinterlaceNeeded && setting("avisynthDeblockBeforeDeinterlace");
}

bool AvisynthFileGenerator::deringBeforeDeinterlacing() const
{
    // addFilterBlock asks the same question negated, so the setting moves deringing in front of
    // the deinterlacer instead of adding it a second time. Unlike the deblocking answer, this one
    // does not depend on whether the script deinterlaces.
    return setting("avisynthDeRingingBeforeDeinterlace");
}

// Runs the chosen filters ahead of the deinterlacer and tells whether one of them wrote something.
// Deblocking and deringing of interlaced input work on separated fields, so that lines of two
// different moments are not mixed; the fields are woven together again before denoising.
bool AvisynthFileGenerator::addFiltersBeforeDeinterlacing(QStringList &script, const QString &clip)
{
    sendMessage(PROCESSING, QStringLiteral("Calling filters before deinterlace,..."));
    const bool deblock = setting("useDeblocker") && deblockBeforeDeinterlacing();
    const bool dering = setting("avsDeRinging") && deringBeforeDeinterlacing();
    const bool denoise = setting("useAvsDenoiser") && setting("avisynthDenoiseBeforeDeinterlace");
    sendMessage(PROCESSING, QStringLiteral(" deblock"), deblock);
    sendMessage(PROCESSING, QStringLiteral(" deringing"), dering);
    sendMessage(PROCESSING, QStringLiteral(" denoise"), denoise);
    if (!deblock && !dering && !denoise)
        return false;
    addComment(QStringLiteral("filtering before deinterlacing"), script);
    const QString prefix = clipCallPrefix(clip);
    bool filtered = false;
    if (deblock || dering) {
        QString width;
        QString height;
        // Each field is stretched back to the full frame size before it is filtered. A 720x576
        // frame gives two fields of 720x288, and PointResize repeats their lines to make 720x576
        // pictures. Both sizes are checked first, and a bad one ends the method before a filter
        // line is written.
        if (!m_flags.progressiveInput) {
            width = checkedSetting(m_filteringModel, QStringLiteral("inputWidth"), QStringLiteral("SeparateFields"));
            height = width.isNull() ? QString()
                                    : checkedSetting(m_filteringModel, QStringLiteral("inputHeight"),
                                                     QStringLiteral("SeparateFields"));
            if (height.isNull())
                return false;
            script.append(prefix + QStringLiteral("SeparateFields().PointResize(") + width + QLatin1Char(',') + height
                          + QLatin1Char(')'));
        }
        if (deblock)
            filtered = runSection(m_deblocking, [&] { return m_deblocking.add(script, clip); });
        if (dering)
            filtered = runSection(m_deringing, [&] { return m_deringing.addDeringing(script, clip); }) || filtered;
        if (!m_flags.progressiveInput) {
            // Undoes the stretching. SeparateFields accepts frame-based clips only, hence
            // AssumeFrameBased in front of it. Each 720x576 picture splits into two of 720x288
            // that hold the repeated lines, and Merge averages such a pair into one field.
            script.append(prefix + QStringLiteral("AssumeFrameBased().SeparateFields()"));
            script.append(clip.isEmpty() ? QStringLiteral("Merge(SelectEven(), SelectOdd())")
                                         : prefix + QStringLiteral("Merge(") + clip + QStringLiteral(".SelectEven(), ")
                                               + clip + QStringLiteral(".SelectOdd())"));
            // Weave pairs fields by their parity, which the steps above no longer carry reliably.
            // It is therefore set again from the scan order before weaving; every value other than
            // "top field first" counts as bottom field first.
            script.append(prefix
                          + (settingText("scanorder") == QLatin1String("top field first")
                                 ? QStringLiteral("AssumeTFF()")
                                 : QStringLiteral("AssumeBFF()")));
            script.append(prefix + QStringLiteral("Weave()"));
        }
    }
    // Denoising stands outside the field handling and gets whole frames, either because the input
    // is progressive or because the fields have been woven again.
    if (denoise)
        filtered = addDenoising(script, clip) || filtered;
    // Once one of these filters has been asked for, the sampling counts as changed, even if no
    // filter reported a line.
    m_flags.inputSamplingKept = false;
    m_flags.filterNeeded = m_flags.filterNeeded || filtered;
    return filtered;
}

// ------------------------------------------------------ crop, filters, resize

void AvisynthFileGenerator::addCrop(QStringList &script, bool dualView)
{
    // Outside the dual view the empty name makes the crop work on the implicit last clip.
    // runSection is used here just to pass the sampling state on; its result is ignored, so no
    // need flag is raised by this method.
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

// Resizing is done exactly once, before or after the filters depending on the setting. Borders
// come last in both cases, so the filters do not work on the added edges and the borders are not
// scaled.
bool AvisynthFileGenerator::addFiltering(QStringList &script, const QString &filterClip, bool dualView,
                                         bool scaleWithPar)
{
    const bool resizeFirst = setting("avsResizeBeforeFiltering");
    if (resizeFirst) {
        sendMessage(PROCESSING, QStringLiteral("resizing before filtering"));
        addResize(script, filterClip, dualView, scaleWithPar);
    }
    const bool filtered = addFilterBlock(script, filterClip);
    if (!resizeFirst)
        addResize(script, filterClip, dualView, scaleWithPar);
    runSection(m_cropResize, [&] {
        m_cropResize.addBorders(dualView, script, filterClip);
        return false;
    });
    return filtered;
}

// Writes the filter chain in its fixed order and tells whether any step reported a change. The
// sections append to the same script and hand the sampling state on through runSection, so moving
// a step changes both the picture and the state the following steps see.
bool AvisynthFileGenerator::addFilterBlock(QStringList &script, const QString &clip)
{
    sendMessage(PROCESSING, QStringLiteral(" Filtering:"));
    addComment(QStringLiteral("filtering"), script);
    const bool denoiseBeforeRestore = setting("denoiseBeforeRestore");
    const bool denoiseBeforeSharpening = setting("denoiseBeforeSharpening");
    const bool denoiseBeforeDeinterlace = setting("avisynthDenoiseBeforeDeinterlace");
    sendMessage(PROCESSING, QStringLiteral("  denoiseBeforeRestore"), denoiseBeforeRestore);
    sendMessage(PROCESSING, QStringLiteral("  denoiseBeforeSharpening"), denoiseBeforeSharpening);
    sendMessage(PROCESSING, QStringLiteral("  avisynthDenoiseBeforeDeinterlace"), denoiseBeforeDeinterlace);

    bool filtered = runSection(m_colorModification, [&] { return m_colorModification.add(script, clip); });
    for (const char *cleaner : {"Cnr2", "Bifrost", "DeRainbow", "CCD"})
        filtered = addChromaCleaner(QLatin1String(cleaner), script, clip) || filtered;
    if (!deblockBeforeDeinterlacing())
        filtered = runSection(m_deblocking, [&] { return m_deblocking.add(script, clip); }) || filtered;
    // Vinverse is a chroma cleaner like the four in the loop but is kept apart because it has to
    // follow deblocking.
    filtered = addChromaCleaner(QStringLiteral("Vinverse"), script, clip) || filtered;
    // Denoising has several possible places, and this condition excludes the one after dehaloing.
    // With "denoiseBeforeSharpening" alone it is written here, with none of the three settings it
    // comes after dehaloing, and with one of the other two it has been handled before this block.
    if (!denoiseBeforeRestore && !denoiseBeforeDeinterlace && denoiseBeforeSharpening)
        filtered = addDenoising(script, clip) || filtered;
    filtered = runSection(m_sharpening, [&] { return m_sharpening.add(script, clip); }) || filtered;
    // Sharpening can rule out distributor(). The flag is set but not cleared here, so an earlier
    // reason to leave the line out is kept.
    if (m_sharpening.noDistributor())
        m_distributorDisabled = true;
    if (!deringBeforeDeinterlacing())
        filtered = runSection(m_deringing, [&] { return m_deringing.addDeringing(script, clip); }) || filtered;
    filtered = runSection(m_deringing, [&] { return m_deringing.addEdgeCleaner(script, clip); }) || filtered;
    filtered = runSection(m_deHalo, [&] { return m_deHalo.add(script, clip); }) || filtered;
    if (!denoiseBeforeRestore && !denoiseBeforeDeinterlace && !denoiseBeforeSharpening)
        filtered = addDenoising(script, clip) || filtered;
    filtered = runSection(m_grainHandling, [&] { return m_grainHandling.addGrainHandling(script, clip); }) || filtered;
    filtered = addStabilizer(script, clip) || filtered;
    filtered = runSection(m_antiAliasing, [&] { return m_antiAliasing.add(script, clip); }) || filtered;
    filtered = runSection(m_lineDarkening, [&] { return m_lineDarkening.add(script, clip); }) || filtered;
    filtered = runSection(m_debanding, [&] { return m_debanding.add(script, clip); }) || filtered;
    filtered = runSection(m_grainHandling, [&] { return m_grainHandling.addNoiseGeneration(script, clip); })
               || filtered;
    // Just the last line is looked at: the conversion is added when the chain ends with one of
    // these filters. The two local texts are there because the conversion call takes them as
    // arguments; their contents are not used afterwards.
    if (!script.isEmpty()
        && (script.last().contains(QLatin1String("VD_")) || script.last().contains(QLatin1String("RGBAdjust")))) {
        script.append(QStringLiteral("# adjust color space due to rgb filter"));
        QString scanOrder;
        QString interlaced;
        m_pluginHandler.callConvertToYv12(script, clip, scanOrder, interlaced, m_flags.progressiveInput,
                                          m_inputColorSampling, m_flags.inputSamplingKept);
    }
    m_flags.filterNeeded = m_flags.filterNeeded || filtered;
    return filtered;
}

// ------------------------------------------------------ stabilizer and logo

bool AvisynthFileGenerator::addStabilizer(QStringList &script, const QString &clip)
{
    if (!setting("useStabilizer"))
        return false;
    addComment(QStringLiteral("stabilizing"), script);
    const QString stabilizer = settingText("stabilizer");
    sendMessage(PROCESSING, QStringLiteral("   adding stabilizing"), stabilizer);
    if (stabilizer != QLatin1String("Stab"))
        return true;
    QString error;
    // The three values are checked one after the other and the chain stops at the first failure,
    // so the error text belongs to that value and one null test on the last covers them all.
    const QString range = FilterLine::checkedNumber(m_filteringModel, QStringLiteral("stabRange"), &error);
    const QString parW = range.isNull()
                             ? QString()
                             : FilterLine::checkedNumber(m_filteringModel, QStringLiteral("outputParW"), &error);
    const QString parH = parW.isNull()
                             ? QString()
                             : FilterLine::checkedNumber(m_filteringModel, QStringLiteral("outputParH"), &error);
    // pixaspect below is a division by this height, so zero and negative values end the step
    // before any plugin is loaded.
    if (parH.isNull() || parH.toDouble() <= 0) {
        sendMessage(ERROR,
                    MessageText(QObject::tr("AviSynth script: no %1 line, %2.")).arg(QStringLiteral("Stab"), error));
        return true;
    }
    m_pluginHandler.loadDll(script, QString(), QStringLiteral("fftw3.dll"), false);
    m_pluginHandler.loadPlugins(
        script, {QStringLiteral("DePanEstimate.dll"), QStringLiteral("DePan.dll"), QStringLiteral("RepairSSE2.dll")});
    m_pluginHandler.import(script, QString(), QStringLiteral("Stab.avs"));
    addSetMTMode(m_flags.mtDisabled, script, QStringLiteral("2"));
    QString scanOrder;
    QString interlaced;
    m_pluginHandler.callConvertToYv12(script, clip, scanOrder, interlaced, m_flags.progressiveInput,
                                      m_inputColorSampling, m_flags.inputSamplingKept);
    // The largest shift is limited to the size of the resized picture. With stabShiftXmax 60 and
    // resizeWidth 720 it stays 60; a setting of 800 becomes 720.
    const int dxmax = std::min(m_filteringModel->getInt(QStringLiteral("stabShiftXmax")),
                               m_filteringModel->getInt(QStringLiteral("resizeWidth")));
    const int dymax = std::min(m_filteringModel->getInt(QStringLiteral("stabShiftYmax")),
                               m_filteringModel->getInt(QStringLiteral("resizeHeight")));
    QString call = clipCallPrefix(clip) + QStringLiteral("Stab(");
    bool first = true;
    addNamedArgument(call, first, QStringLiteral("range"), range);
    addNamedArgument(call, first, QStringLiteral("dxmax"), QString::number(dxmax));
    addNamedArgument(call, first, QStringLiteral("dymax"), QString::number(dymax));
    // QString::number writes a decimal point in every locale, which script code needs. A pixel
    // aspect of 16 to 15 becomes 1.06667.
    addNamedArgument(call, first, QStringLiteral("pixaspect"),
                     QString::number(parW.toDouble() / parH.toDouble(), 'g', 6));
    script.append(call + QLatin1Char(')'));
    m_flags.inputSamplingKept = false;
    return true;
}

bool AvisynthFileGenerator::addLogo(QStringList &script, const QString &clip)
{
    const QString logoPath = settingText("logoPath");
    if (!setting("addLogo") || logoPath.isEmpty())
        return false;
    QString reason;
    // The path comes back in a form that can stand in script code, or null with a reason. This and
    // the check of the finished line come before the first append, so a failure leaves the script
    // as it was.
    const QString pathText = AvisynthPluginHandler::scriptString(logoPath, &reason);
    if (pathText.isNull()) {
        sendMessage(ERROR, MessageText(QObject::tr("%1 cannot stand in an AviSynth script (%2); no logo is added."))
                               .arg(logoPath, reason));
        return false;
    }
    FilterLine line(m_filteringModel, clip, QStringLiteral("addLogo"));
    line.fixedArgument(pathText)
        .number(QStringLiteral("x"), QStringLiteral("logoXOffset"))
        .number(QStringLiteral("y"), QStringLiteral("logoYOffset"))
        .number(QStringLiteral("start"), QStringLiteral("logoStartFrame"))
        .number(QStringLiteral("end"), QStringLiteral("logoEndFrame"))
        .number(QStringLiteral("I"), QStringLiteral("logoFadeInLength"))
        .number(QStringLiteral("O"), QStringLiteral("logoFadeOutLength"))
        .number(QStringLiteral("Opac"), QStringLiteral("logoOpacity"));
    // Screen and Multiply get the intensity in addition to the mode, Over and Watermark the mode
    // alone. Any other text leaves the argument out, so the imported function uses its own
    // default.
    const QString mode = settingText("logoBlendMode");
    if (mode == QLatin1String("Screen") || mode == QLatin1String("Multiply"))
        line.fixed(QStringLiteral("mode"), QLatin1Char('"') + mode + QLatin1Char('"'))
            .number(QStringLiteral("Wstr"), QStringLiteral("logoIntensity"));
    else if (mode == QLatin1String("Over") || mode == QLatin1String("Watermark"))
        line.fixed(QStringLiteral("mode"), QLatin1Char('"') + mode + QLatin1Char('"'));
    line.number(QStringLiteral("blur"), QStringLiteral("logoBlur"))
        .boolean(QStringLiteral("matte"), QStringLiteral("logoMatteCarving"));
    // One test is enough for the whole chain of arguments, because the line object keeps the error
    // of a bad setting until it is asked.
    if (!line.isValid()) {
        sendMessage(
            ERROR,
            MessageText(QObject::tr("AviSynth script: no %1 line, %2.")).arg(QStringLiteral("addLogo"), line.error()));
        return false;
    }
    addComment(QStringLiteral("logo adding"), script);
    m_pluginHandler.loadPlugins(script, {QStringLiteral("mt_masktools-26.dll"), QStringLiteral("ImageSequence.dll")});
    m_pluginHandler.import(script, QString(), QStringLiteral("Logo.avs"));
    addSetMTMode(m_flags.mtDisabled, script, QStringLiteral("2"));
    QString scanOrder;
    QString interlaced;
    m_pluginHandler.callConvertToYv12(script, clip, scanOrder, interlaced, m_flags.progressiveInput,
                                      m_inputColorSampling, m_flags.inputSamplingKept);
    // The line was put together first but is appended here, since the plugins, the import and the
    // colour conversion must stand before the call that relies on them.
    script.append(line.text());
    m_flags.inputSamplingKept = false;
    return true;
}

// ------------------------------------------------------ finishing

void AvisynthFileGenerator::addViewCombination(QStringList &script, bool splitView, bool dualView, bool scaleWithPar)
{
    const QString stack = QStringLiteral("StackHorizontal(Source, SourceFiltered)");
    // The split view shows the left half of the source beside the right half of the filtered
    // picture, so the result is about as wide as one picture. The plain dual view below puts both
    // full pictures side by side.
    if (splitView) {
        addComment(QStringLiteral("split-view combination"), script);
        int width = m_filteringModel->getInt(QStringLiteral("outputWidth"));
        const double parW = m_filteringModel->getDouble(QStringLiteral("outputParW"));
        const double parH = m_filteringModel->getDouble(QStringLiteral("outputParH"));
        // The crop must match the picture size after pixel aspect scaling. A width of 720 with an
        // aspect of 16 to 15 becomes 768; the 0.5 rounds to the nearest whole number.
        if (scaleWithPar && parH > 0)
            width = int(parW * width / parH + 0.5);
        // Crop offsets and widths have to be even for formats with subsampled chroma, so an odd
        // half is moved by one. A width of 720 gives 360 for both values. A width of 718 has the
        // half 359, so a is 360 and b is 358: the two parts overlap by two columns and the result
        // is 720 wide.
        const int half = width / 2;
        const int a = half % 2 != 0 ? half + 1 : half;
        const int b = half % 2 != 0 ? half - 1 : half;
        const QString height = QString::number(m_filteringModel->getInt(QStringLiteral("outputHeight")));
        script.append(QStringLiteral("Source = Source.Crop(0,0,") + QString::number(a) + QLatin1Char(',') + height
                      + QLatin1Char(')'));
        script.append(QStringLiteral("SourceFiltered = SourceFiltered.Crop(") + QString::number(b)
                      + QStringLiteral(",0,") + QString::number(a) + QLatin1Char(',') + height + QLatin1Char(')'));
        // StackHorizontal needs both clips in the same colour format. If the filtered clip was
        // converted along the way, the source clip is converted here too.
        if (script.join(QLatin1Char('\n')).contains(QLatin1String("SourceFiltered.ConvertToYv12("))) {
            QString scanOrder;
            QString interlaced;
            m_pluginHandler.callConvertToYv12(script, sourceClip, scanOrder, interlaced, m_flags.progressiveInput,
                                              m_inputColorSampling, m_flags.inputSamplingKept);
        }
        script.append(stack);
    } else if (dualView) {
        addComment(QStringLiteral("dual-view combination"), script);
        script.append(stack);
    }
}

// Closes the script: it joins the views, removes leftovers, decides about distributor() and adds
// the return line. The need flags must be final by now, as the distributor decision reads them.
void AvisynthFileGenerator::finishScript(QStringList &script, bool splitView, bool dualView, bool scaleWithPar)
{
    addViewCombination(script, splitView, dualView, scaleWithPar);
    // A block can write its heading and MT line and then add no filter. The MT line goes first
    // because the heading stands above it: for "# filtering" followed by "SetMTMode(2)" both are
    // removed, which the reverse order would not do.
    if (!script.isEmpty() && script.last().startsWith(QLatin1String("SetMTMode")))
        script.removeLast();
    if (!script.isEmpty() && script.last().startsWith(QLatin1Char('#')))
        script.removeLast();
    sendMessage(PROCESSING, QStringLiteral("Avisynth needed for deinterlacing"), m_flags.deinterlaceNeeded);
    sendMessage(PROCESSING, QStringLiteral("Avisynth needed for subtitle handling"), m_subtitleNeeded);
    sendMessage(PROCESSING, QStringLiteral("Avisynth needed for filtering"), m_flags.filterNeeded);
    sendMessage(PROCESSING, QStringLiteral("Avisynth needed for trimming"), m_trimmNeeded);
    sendMessage(PROCESSING, QStringLiteral("Avisynth needed for m_aviSourceNeeded"), m_aviSourceNeeded);
    sendMessage(PROCESSING, QStringLiteral("Avisynth needed to handle the input"), m_inputNeedsAvisynth);
    // distributor() is added only to a script that is needed for some reason, not for an AviSynth
    // preview and not after one of the steps ruled it out. MPEG video loaded with either of the
    // two source filters named below goes without it as well.
    if (!m_distributorDisabled && !m_avisynthPreview) {
        const QString text = script.join(QLatin1Char('\n'));
        if ((text.contains(QLatin1String("FFVideoSource(")) || text.contains(QLatin1String("LWLibavVideoSource(")))
            && m_videoFormat.contains(QLatin1String("mpeg"), Qt::CaseInsensitive)) {
            sendMessage(PROCESSING, QStringLiteral("not adding distributor, since mpeg video got loaded with "
                                                   "FFVideo- or LWLibavVideoSource."));
        } else if (m_flags.deinterlaceNeeded || m_subtitleNeeded || m_flags.filterNeeded || m_inputNeedsAvisynth
                   || m_trimmNeeded || m_aviSourceNeeded) {
            script.append(QStringLiteral("distributor()"));
        }
    }
    script.append(QStringLiteral("return last"));
    // Set after the distributor decision, so this setting forces the script to be returned but
    // does not add a distributor() line by itself.
    if (m_globalModel->getBool(QStringLiteral("alwaysUseAvisynth"))) {
        sendMessage(PROCESSING, QStringLiteral("Always use Avisynth,..."));
        m_inputNeedsAvisynth = true;
    }
    sendMessage(PROCESSING, QStringLiteral("Avisynth scaleWithPAR"), scaleWithPar);
    sendMessage(PROCESSING, QStringLiteral(" m_deinterlaceNeeded"), m_flags.deinterlaceNeeded);
    sendMessage(PROCESSING, QStringLiteral(" m_subtitleNeeded"), m_subtitleNeeded);
    sendMessage(PROCESSING, QStringLiteral(" m_filterNeeded"), m_flags.filterNeeded);
    sendMessage(PROCESSING, QStringLiteral(" m_inputNeedsAvisynth"), m_inputNeedsAvisynth);
    sendMessage(PROCESSING, QStringLiteral(" m_trimmNeeded"), m_trimmNeeded);
    sendMessage(PROCESSING, QStringLiteral(" avisynthPreview"), m_avisynthPreview);
    sendMessage(PROCESSING, QStringLiteral(" m_aviSourceNeeded"), m_aviSourceNeeded);
}

// ------------------------------------------------------ the other sections
// Each step the deinterlacing, denoising, subtitle and re-interlacing
// sections write is called from here, in the order of the script.

bool AvisynthFileGenerator::checkDeinterlace(bool noDeinterlace, const QString &deinterlacer)
{
    return m_deinterlaceFrameAdjust.checkDeinterlace(noDeinterlace, deinterlacer);
}

void AvisynthFileGenerator::addDeinterlacingAndFrameRate(QStringList &script, bool deinterlace, bool dualView,
                                                         const QString &clip, const QString &inputFile)
{
    const bool useRestore = setting("useRestore");
    m_deinterlaceFrameAdjust.addDeinterlacingOrFieldMatching(script, deinterlace, dualView, useRestore, clip, inputFile,
                                                             m_inputColorSampling);
    // Denoising sits between deinterlacing and the restore step here. The condition asks for its
    // own setting only, so it also runs at this point when no restore step is wanted;
    // addFilterBlock then leaves its denoising out.
    if (setting("denoiseBeforeRestore"))
        m_flags.filterNeeded = addDenoising(script, clip) || m_flags.filterNeeded;
    m_deinterlaceFrameAdjust.addRestoreStep(script, dualView, useRestore, clip, m_inputColorSampling);
    // A frame-rate change alone makes the script needed.
    m_flags.filterNeeded = m_deinterlaceFrameAdjust.addFrameRateChange(script, clip, m_inputColorSampling)
                           || m_flags.filterNeeded;
}

// The one way to the denoiser for all its possible places in the script: before deinterlacing,
// before the restore step, before sharpening and after dehaloing.
bool AvisynthFileGenerator::addDenoising(QStringList &script, const QString &clip)
{
    return runSection(m_denoising, [&] { return m_denoising.addDenoising(script, clip); });
}

bool AvisynthFileGenerator::addChromaCleaner(const QString &which, QStringList &script, const QString &clip)
{
    using Cleaner = bool (AvisynthDenoising::*)(QStringList &, const QString &);
    // Maps a name to a method of the denoising section. A new chroma cleaner needs an entry here
    // and a call in addFilterBlock, where its place in the chain is decided.
    static const QHash<QString, Cleaner> cleaners{{QStringLiteral("Cnr2"), &AvisynthDenoising::addCnr2},
                                                  {QStringLiteral("Bifrost"), &AvisynthDenoising::addBifrost},
                                                  {QStringLiteral("DeRainbow"), &AvisynthDenoising::addDeRainbow},
                                                  {QStringLiteral("CCD"), &AvisynthDenoising::addCCD},
                                                  {QStringLiteral("Vinverse"), &AvisynthDenoising::addVinverse}};
    // An unknown name gives a null method pointer, which the test below turns into false without
    // touching the script.
    const Cleaner cleaner = cleaners.value(which);
    return cleaner && runSection(m_denoising, [&] { return (m_denoising.*cleaner)(script, clip); });
}

void AvisynthFileGenerator::addSubtitles(QStringList &script, bool dualView, const QString &clip, const QString &id)
{
    // The distributor state goes in and comes back, as sharpening or pre-scaling may have ruled
    // the line out already and the subtitles may do so too. It has to be read back before
    // finishScript uses it.
    m_subtitleHandler.setDistributorDisabled(m_distributorDisabled);
    m_subtitleHandler.setMtDisabled(m_flags.mtDisabled);
    m_subtitleHandler.addSubtitles(dualView, script, clip, id);
    m_distributorDisabled = m_subtitleHandler.distributorDisabled();
    m_subtitleNeeded = m_subtitleHandler.subtitleNeeded();
}

bool AvisynthFileGenerator::addFrameNumber(QStringList &script, bool dualView, const QString &clip)
{
    // The step reports a written line through the shared flag instead of a return value. The flag
    // is cleared to see what this step alone did, then joined with its old value: if it was true
    // and nothing is written, the method returns false and the flag stays true.
    const bool before = m_flags.filterNeeded;
    m_flags.filterNeeded = false;
    m_deinterlaceFrameAdjust.addFrameNumberStep(dualView, script, clip);
    const bool written = m_flags.filterNeeded;
    m_flags.filterNeeded = before || written;
    return written;
}

bool AvisynthFileGenerator::addReinterlacing(QStringList &script, bool dualView, const QString &clip)
{
    m_interlacing.setInputSamplingKept(m_flags.inputSamplingKept);
    const bool written = m_interlacing.addReinterlacing(dualView, script, clip);
    // Does by hand what runSection does for the filter sections, with one difference: the old
    // state is joined with the new one, so a sampling already marked as changed cannot become
    // unchanged again here.
    m_flags.inputSamplingKept = m_flags.inputSamplingKept && m_interlacing.inputSamplingKept();
    return written;
}
