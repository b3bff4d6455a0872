// The main window's adjustments to the installed tools and the machine:
// version rules, the choices missing tools cannot serve, the tool table of
// the queue, the tool versions shown to the user, the processor count and
// the font size.
#include "gui/VidraxMainWindow.h"

#include "subtitles/VdxSubtitleTab.h"
#include "ui_VdxMainWindow.h"

#include "audio/VdxAudioTab.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ToolAdditions.h"
#include "core/models/GlobalDataModel.h"
#include "encoders/x264/VdxX264Tab.h"
#include "encoders/x264/x264Model.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/creation/JobGeneration.h"
#include "jobs/queue/JobManager.h"
#include "subtitles/VdxSubtitleTab.h"

#include <QRegularExpression>

namespace {

// x264 builds from which on an option exists.
const int firstStitchableBuild = 2345;
const int firstMbTypesBuild = 2378;
// The mplayer SVN revision from which on its libbluray support is usable.
const int firstUsableLibBlurayRevision = 36902;

} // namespace

// Stores the versions and tool facts first, because removeMissingTools() and the functions it
// calls read them from the members, not from arguments. Only the address of toolInfos is kept: the
// caller's object must outlive its use here, for popupToolVersions() reads it long after this call
// returns. The object may also be changed, as adjustToMplayerVersion() can clear its
// mplayerHasLibBluray.
void VidraxMainWindow::applyToolVersions(const QHash<QString, QString> &toolVersions, ToolAdditions &toolInfos)
{
    m_toolVersions = toolVersions;
    m_toolInfos = &toolInfos;
    removeMissingTools();
    // Comes after removeMissingTools() on purpose: that blanks the versions of ignored tools, so
    // an ignored tsMuxeR reaches the job manager with an empty version.
    if (m_jobManager) {
        m_jobManager->setToolPaths(jobToolTable());
        m_jobManager->setTsMuxeRVersion(m_toolVersions.value(QStringLiteral("tsMuxeR")));
    }
}

// Variant for a caller that knows just the libbluray flag. It wraps the flag in a temporary
// ToolAdditions, runs the full version and hands the possibly cleared flag back through the same
// reference. The other facts keep the defaults of ToolAdditions during the run.
void VidraxMainWindow::applyToolVersions(const QHash<QString, QString> &toolVersions, bool &mplayerHasLibBluray)
{
    ToolAdditions toolInfos;
    toolInfos.mplayerHasLibBluray = mplayerHasLibBluray;
    applyToolVersions(toolVersions, toolInfos);
    mplayerHasLibBluray = toolInfos.mplayerHasLibBluray;
    // The full version left this pointing at the local object, which ends with this function. Null
    // makes later readers such as popupToolVersions() take their fallback instead of following a
    // dangling pointer.
    m_toolInfos = nullptr;
}

// Switches two x264 options by build number. The version text must be a plain number: toInt()
// gives 0 for something like "2345+12", and with 0 both options go off.
void VidraxMainWindow::adjustToX264Version()
{
    const QString version = m_toolVersions.value(QStringLiteral("x264"));
    sendMessage(GUI, QStringLiteral(" x264 version"), version);
    // The build number; a missing or unreadable one counts as 0.
    const int build = version.trimmed().toInt();
    // Build 2360, for example, lies between the two limits: it keeps "stitchable" (2360 >= 2345)
    // but loses "showMbTypes" (2360 < 2378). The limits themselves count as supported.
    const bool stitchable = build >= firstStitchableBuild;
    m_x264Model->setEnabled(QStringLiteral("stitchable"), stitchable);
    // Disabling and clearing are separate steps on the model, so an option the build lacks is also
    // set to false and doesn't stay chosen while greyed out.
    if (!stitchable)
        m_x264Model->setValue(QStringLiteral("stitchable"), false);
    const bool mbTypes = build >= firstMbTypesBuild;
    m_x264Model->setEnabled(QStringLiteral("showMbTypes"), mbTypes);
    if (!mbTypes) {
        // Unlike "stitchable", this option also loses its widget on the x264 tab. Nothing in this
        // function brings the widget back when a later call finds a newer build; only the enabled
        // state is set again.
        m_x264Model->setValue(QStringLiteral("showMbTypes"), false);
        if (m_x264Tab)
            m_x264Tab->removeOptionWidget(QStringLiteral("showMbTypes"));
    }
}

// Clears libbluray support, in the caller's flag and in the global model, when mplayer is a known
// old SVN build. It can only take support away: a flag that comes in false stays false and the
// model is left untouched.
void VidraxMainWindow::adjustToMplayerVersion(bool &mplayerHasLibBluray)
{
    // Only an SVN revision ("36498-4.8.1") tells an old build. Release builds
    // such as Debian's ("UNKNOWN-12", "1.5") carry none; for them the
    // libbluray support the tool itself reported stands.
    const QString version = m_toolVersions.value(QStringLiteral("mplayer")).section(QLatin1Char('-'), 0, 0).trimmed();
    // The whole first part must be digits, at least four of them. "36498-4.8.1" is cut to "36498",
    // matches, and is below 36902, so support is dropped; "1.5" contains a dot and "UNKNOWN" has
    // no digits, so both leave the flag alone.
    static const QRegularExpression revision(QStringLiteral("^\\d{4,}$"));
    if (!revision.match(version).hasMatch() || !mplayerHasLibBluray)
        return;
    if (version.toInt() >= firstUsableLibBlurayRevision)
        return;
    sendMessage(LOG, tr("Ignoring mplayers libbluray support since it's too old (version < 36902)"));
    mplayerHasLibBluray = false;
    m_globalModel->setValue(QStringLiteral("mplayerHasLibBluray"), false);
}

// Turns off what depends on tsMuxeR in the main tab, its model, the job generation and the audio
// model. All four must exist before anything is changed, so the areas can't end up disagreeing
// about whether tsMuxeR is usable.
void VidraxMainWindow::tsMuxeRCantBeUsed()
{
    sendMessage(GUI, QStringLiteral("Adjusting to tsMuxeRCantBeUsed -> no generate structure"));
    VidraxModel *audioModel = m_audioModel;
    if (!m_mainTabModel || !m_mainTab || !m_jobGeneration || !audioModel) {
        sendMessage(POPUP, tr("Couldn't switch off the tsMuxeR features: an area is missing."));
        return;
    }
    // Disc structures are written by tsMuxeR only.
    m_mainTabModel->setValue(QStringLiteral("generateStructure"), false);
    m_mainTabModel->setEnabled(QStringLiteral("generateStructure"), false);
    m_mainTab->setTsMuxeRCantBeUsed(true);
    m_jobGeneration->setTsMuxeRCantBeUsed(true);
    // Its DTS-HD core extraction too.
    if (audioModel->hasField(QStringLiteral("downsampleDTSHD"))) {
        audioModel->setValue(QStringLiteral("downsampleDTSHD"), false);
        audioModel->setEnabled(QStringLiteral("downsampleDTSHD"), false);
    }
}

// ------------------------------------------------------------ missing tools

bool VidraxMainWindow::toolMissingByVersion(const QString &tool) const
{
    // A tool that was never reported and one whose version was blanked look the same here, since
    // value() gives an empty string for an unknown key.
    return m_toolVersions.value(tool).isEmpty();
}

bool VidraxMainWindow::toolMissingByPath(const QString &tool) const
{
    // The other test for a missing tool: it looks at the path in the global model, not at the
    // version table. A path of spaces counts as missing. Which of the two tests applies is chosen
    // per tool by the callers below.
    return !m_globalModel->hasField(tool) || m_globalModel->getString(tool).trimmed().isEmpty();
}

// Order matters here. The x264 and mplayer rules run first and see the versions as reported; then
// ignored tools are blanked, and only after that do the removal steps test for missing tools, so
// that an ignored tool is treated like one that isn't installed.
void VidraxMainWindow::removeMissingTools()
{
    sendMessage(GUI, QStringLiteral("updating tool versions,..."));
    adjustToX264Version();
    if (m_toolInfos) {
        adjustToMplayerVersion(m_toolInfos->mplayerHasLibBluray);
    } else {
        // Without tool facts there is no flag to correct. Passing false makes
        // adjustToMplayerVersion() return before it changes the model.
        bool mplayerHasLibBluray = false;
        adjustToMplayerVersion(mplayerHasLibBluray);
    }
    m_stopwatch.start();
    removeIgnoredTools();
    sendMessage(GUI, QStringLiteral("remove support for missing tools,..."));
    removeMissingAudioTools();
    removeMissingVideoEncoders();
    removeMissingSubtitleAndMuxTools();
}

void VidraxMainWindow::removeIgnoredTools()
{
    for (const QString &name : qAsConst(m_startUpSettings.ignoredTools)) {
        const QString tool = name.trimmed();
        if (tool.isEmpty())
            continue;
        // Both places are emptied because the later tests differ: toolMissingByVersion() reads
        // this table, toolMissingByPath() the global model. Blanking just one would leave the tool
        // available to the steps that use the other test.
        m_toolVersions.insert(tool, QString());
        if (m_globalModel->hasField(tool))
            m_globalModel->setValue(tool, QString());
    }
}

void VidraxMainWindow::removeAudioEncoder(const QString &name, const QString &trace)
{
    if (!trace.isEmpty())
        sendMessage(GUI, trace);
    if (m_audioTab)
        m_audioTab->removeEncoder(name);
}

void VidraxMainWindow::removeMissingAudioTools()
{
    // Without sox "ignore" becomes the only audio handling on offer. The encoder checks below
    // still run, so the audio tab's list is brought up to date either way.
    if (toolMissingByVersion(QStringLiteral("sox"))) {
        sendMessage(LOG, tr("No sox binary found -> disabling audio support,..."));
        if (m_mainTabModel)
            m_mainTabModel->setElements(QStringLiteral("audioHandling"),
                                        QStringList{MainTabModel::translated("ignore")});
    }
    removeMissingAacEncoders();
    if (toolMissingByPath(QStringLiteral("aften")))
        removeAudioEncoder(QStringLiteral("aften"), QStringLiteral(" -> removing support for ac3 encoding through aften,..."));
    // Vorbis has two providers, oggenc and ffmpeg, and goes only when both are missing. The same
    // holds for lame further down.
    if (toolMissingByPath(QStringLiteral("oggenc")) && !m_globalModel->getBool(QStringLiteral("ffmpegHasVorbis")))
        removeAudioEncoder(QStringLiteral("vorbis"), QStringLiteral(" -> removing ogg vorbis encoding support,..."));
    if (toolMissingByPath(QStringLiteral("dcaenc")))
        removeAudioEncoder(QStringLiteral("dcaenc"), QStringLiteral(" -> removing dts encoding support,..."));
    if (toolMissingByPath(QStringLiteral("opusenc")))
        removeAudioEncoder(QStringLiteral("opusenc"), QStringLiteral(" -> removing opus encoding support,..."));
    if (toolMissingByPath(QStringLiteral("lame")) && !m_globalModel->getBool(QStringLiteral("ffmpegHasLame")))
        removeAudioEncoder(QStringLiteral("lame"),
                           QStringLiteral(" -> removing support for mp3 encoding through lame,..."));
    if (toolMissingByVersion(QStringLiteral("flaccl")))
        removeAudioEncoder(QStringLiteral("flaccl"),
                           QStringLiteral(" -> removing support for flac encoding through flaccl,..."));
}

// Removes the single AAC encoders first and remembers what was missing, because the general "aac"
// entry at the end depends on all of those results together.
void VidraxMainWindow::removeMissingAacEncoders()
{
    sendMessage(GUI, QStringLiteral(" removing non-existend aac encoders,.."));
    const bool neroMissing = toolMissingByVersion(QStringLiteral("neroAacEnc"));
    bool qaacMissing = toolMissingByPath(QStringLiteral("qaac"));
    if (neroMissing)
        removeAudioEncoder(QStringLiteral("neroAacEnc"), QStringLiteral(" -> removing neroAAcEnc support,..."));
    const bool faacMissing = toolMissingByPath(QStringLiteral("faac"));
    if (faacMissing)
        removeAudioEncoder(QStringLiteral("faac"), QStringLiteral(" -> removing support for aac lc encoding through faac,..."));
    // fhgaacenc and qaac are Windows programs that need Winamp's, respectively
    // Apple's, libraries; this system has neither.
    const bool fhgaacencMissing = true;
    sendMessage(GUI, QStringLiteral(" ->disabling fhgaacenc support since the supporting libraries are not installed,..."));
    if (!qaacMissing) {
        sendMessage(GUI, QStringLiteral(" ->disabling qaac support since 'Apple Application Support' is not installed,..."));
        qaacMissing = true;
    }
    // qaac and fhgaacenc share one entry, so it may go only when both are missing. By this point
    // both flags are true whatever path was set for qaac.
    if (qaacMissing && fhgaacencMissing)
        removeAudioEncoder(QStringLiteral("qaacAndFhgAac"), QStringLiteral(" -> removing qaac & fhgaacenc support,..."));
    // The tool facts take precedence when they are there; otherwise the global model's field
    // answers. Either ffmpeg's own fdk support or a separate fdkaac program is enough to keep the
    // encoder.
    const bool ffmpegFdk = m_toolInfos ? m_toolInfos->ffmpegHasFdkAac
                                       : m_globalModel->getBool(QStringLiteral("ffmpegHasFdkAac"));
    const bool fdkMissing = !ffmpegFdk && toolMissingByPath(QStringLiteral("fdkaac"));
    if (fdkMissing)
        removeAudioEncoder(QStringLiteral("fdkaac"), QStringLiteral(" -> removing fdk-aac support,..."));
    // ffmpeg has had an AAC encoder of its own since 2015, so AAC is offered
    // while ffmpeg is there, or any of the AAC programs.
    const bool aacMissing = toolMissingByPath(QStringLiteral("ffmpeg")) && neroMissing && faacMissing && fdkMissing
                            && qaacMissing && fhgaacencMissing;
    // One provider is enough to keep AAC: with ffmpeg, neroAacEnc and fdkaac missing but a path
    // set for faac, faacMissing is false and the entry stays.
    if (aacMissing)
        removeAudioEncoder(QStringLiteral("aac"), QStringLiteral(" -> removing aac support,..."));
}

// Takes one choice out of the video handling list and, if it was the selected one, tells the user
// or records why the run can't go on as configured. An empty tool means that the choice's own name
// is used in the message.
void VidraxMainWindow::removeVideoHandling(const QString &choice, const QString &trace, const QString &tool)
{
    if (!m_mainTabModel)
        return;
    QStringList choices = m_mainTabModel->getElements(QStringLiteral("videoHandling"));
    // Must be read before setElements() below, which may change the selected value when its entry
    // disappears. The message at the end reads the value again afterwards, to name the one now in
    // use.
    const bool chosen = m_mainTabModel->getString(QStringLiteral("videoHandling")) == choice;
    choices.removeAll(choice);
    sendMessage(GUI, trace);
    m_mainTabModel->setElements(QStringLiteral("videoHandling"), choices);
    if (!chosen)
        return;
    // The settings named an encoder that is not there: nobody may take the
    // one used instead for the one chosen, and an unattended run does what
    // its settings say or nothing.
    const QString needed = tool.isEmpty() ? choice : tool;
    // With an auto-add mode set, the reason is kept in m_missingVideoTool and no replacement is
    // announced here.
    if (!m_autoAddMode.isEmpty()) {
        m_missingVideoTool = MessageText(tr("the video handling \"%1\" needs %2, which is not installed"))
                                 .arg(choice, needed)
                                 .toString();
        return;
    }
    sendMessage(LOG | CONSOLE, MessageText(tr("The video handling \"%1\" needs %2, which is not installed; "
                                              "\"%3\" is used instead."))
                                   .arg(choice, needed, m_mainTabModel->getString(QStringLiteral("videoHandling"))));
}

void VidraxMainWindow::removeMissingVideoEncoders()
{
    // CUDA H.264 needs both a path and reported CUDA support. Missing tool facts count as no
    // support, so the choice is then removed even if a path is set.
    const bool cudaCapable = m_toolInfos && m_toolInfos->cudaSupport;
    if (toolMissingByPath(QStringLiteral("cuda")) || !cudaCapable)
        removeVideoHandling(QStringLiteral("CUDA H.264"), QStringLiteral(" ->") + tr("removing CUDA H.264 support,..."));
    // The tool name is the key in the version table, the choice is the exact entry in the video
    // handling list. They can differ, as with "vpxenc" and "VP8/9", so a new row needs both
    // spelled as their owners spell them.
    const struct {
        const char *tool;
        const char *choice;
        const char *trace;
    } encoders[] = {
        {"DivX265", "DivX265", " -> removing DivX265 support,..."},
        {"vpxenc", "VP8/9", " -> removing VP8/9 support,..."},
        {"x264", "x264", " -> removing x264 support,..."},
        {"x265", "x265", " -> removing x265 support,..."},
        {"Kvazaar", "Kvazaar", " -> removing Kvazaar support,..."},
    };
    for (const auto &encoder : encoders) {
        if (toolMissingByVersion(QLatin1String(encoder.tool)))
            removeVideoHandling(QLatin1String(encoder.choice), QLatin1String(encoder.trace), QLatin1String(encoder.tool));
    }
}

void VidraxMainWindow::removeMissingSubtitleAndMuxTools()
{
    if (toolMissingByVersion(QStringLiteral("bdsup2sub++"))) {
        sendMessage(GUI, QStringLiteral(" -> removing support for bdsup2sub++"));
        // The model is looked up by name and may be absent, as may its field; the tab is told
        // separately below, whether or not the model was found.
        VidraxModel *subtitleModel = findModel(QStringLiteral("SubtitleModel"));
        if (subtitleModel && subtitleModel->hasField(QStringLiteral("convertSubtitleToIdx")))
            subtitleModel->setValue(QStringLiteral("convertSubtitleToIdx"), false);
        if (m_subtitleTab)
            m_subtitleTab->adjustToSupTool(QStringLiteral("bdsup2sub++"));
    }
    if (toolMissingByVersion(QStringLiteral("tsMuxeR")))
        tsMuxeRCantBeUsed();
}

void VidraxMainWindow::setCpuCount()
{
    sendMessage(INFO, QStringLiteral(" Setting detected cpu count"));
    // Copies the count as it stands in the global model at this moment, so the detected value has
    // to be there before this is called.
    m_x264Model->setValue(QStringLiteral("cpuCount"), m_globalModel->getInt(QStringLiteral("cpuCount")));
}

// A positive size changes the window font. Zero or less keeps the font and only works out a size
// for the width of the side bar.
void VidraxMainWindow::setFontSize(int pixelSize)
{
    QFont windowFont = font();
    if (pixelSize > 0) {
        windowFont.setPixelSize(pixelSize);
    } else {
        // Qt gives -1 here for a font set in points. The start-up setting is tried next, where
        // unreadable text counts as 0, and 12 is the last resort; the side bar is then 25 * 12 =
        // 300 pixels wide.
        pixelSize = windowFont.pixelSize();
        if (pixelSize <= 0)
            pixelSize = m_startUpSettings.fontSize.toInt();
        if (pixelSize <= 0)
            pixelSize = 12;
    }
    setFont(windowFont);
    ui->helpGroupBox->setFixedWidth(25 * pixelSize);
}

// ------------------------------------------------------------ versions shown

void VidraxMainWindow::popupToolVersions()
{
    sendMessage(POPUP, tr("Known tool versions"), m_toolVersions);
    // A default-constructed set stands in when no tool facts are held, so the list below can be
    // built without a null check on each line.
    const ToolAdditions none;
    const ToolAdditions &infos = m_toolInfos ? *m_toolInfos : none;
    QStringList lines;
    // Adds one "label: true/false" line. Indented lines belong to the heading or flag above them;
    // the top-level flags pass false for the last argument.
    auto flag = [&lines](const QString &label, bool value, bool indented = true) {
        lines << (indented ? QStringLiteral("  ") : QString()) + label + QStringLiteral(": ")
                     + (value ? tr("true") : tr("false"));
    };
    auto header = [&lines](const QString &label) { lines << label; };
    flag(QStringLiteral("CUDA"), infos.cudaSupport, false);
    flag(QStringLiteral(".Net 4+"), infos.dotNetFourPlusPresent, false);
    flag(QStringLiteral("Avisnyth"), infos.avisynthAvailable, false);
    // These details are listed only when Avisynth is available, since they describe parts of it.
    if (infos.avisynthAvailable) {
        flag(QStringLiteral("SubTile"), infos.avisynthSubTilePresent);
        flag(QStringLiteral("DGDecNV"), infos.dgnvdecAvailable);
        lines << QStringLiteral("  VFW decoders: ") + infos.vfwDecoders.join(QStringLiteral(", "));
    }
    // tsMuxeR does not exist on this platform: its support is always off.
    flag(QStringLiteral("Disable tsMuxeR support"), toolMissingByVersion(QStringLiteral("tsMuxeR")), false);
    header(tr("FFmpeg supports:"));
    flag(QStringLiteral("audio filter"), infos.ffmpegHasAudioFilter);
    flag(QStringLiteral("Avisynth"), infos.ffmpegHasAvisynth);
    flag(QStringLiteral("FAAC"), infos.ffmpegHasFaac);
    flag(QStringLiteral("FDKAac"), infos.ffmpegHasFdkAac);
    flag(QStringLiteral("Lame"), infos.ffmpegHasLame);
    flag(QStringLiteral("LibAss"), infos.ffmpegHasLibAss);
    flag(QStringLiteral("LibBluray"), infos.ffmpegHasLibBluray);
    flag(QStringLiteral("LibVo"), infos.ffmpegHasLibvo);
    flag(QStringLiteral("Vorbis"), infos.ffmpegHasVorbis);
    flag(QStringLiteral("ProRes support old"), infos.oldProRes);
    header(tr("MPlayer/Mencode supports:"));
    flag(QStringLiteral("FAAC"), infos.mencoderHasFaac);
    flag(QStringLiteral("FDKAac"), infos.mencoderHasFdkAac);
    flag(QStringLiteral("Lame"), infos.mencoderHasLame);
    flag(QStringLiteral("LAVC"), infos.mencoderHasLavc);
    flag(QStringLiteral("LibBluray"), infos.mplayerHasLibBluray);
    header(tr("MKVToolNix supports:"));
    flag(QStringLiteral("HEVC (ROVI)"), infos.mkvtoolnixFromRovi);
    header(tr("VPXEnc supports:"));
    flag(QStringLiteral("VP9"), infos.vpxencHasVP9);
    header(tr("x264 supports:"));
    flag(QStringLiteral("--aq-mode 3"), infos.x264SupportAdaptive3);
    flag(QStringLiteral("--fade-compensate X"), infos.x264SupportFadeCompensate);
    flag(QStringLiteral("--opencl"), infos.x264SupportOpenCL);
    sendMessage(POPUP, tr("Additions"), lines);
}

// Lists each online entry whose text differs from the local version. This is a plain comparison
// without any order, so a local version newer than the online one is listed too, and a tool
// unknown here appears with an empty local version. Local tools that the online list doesn't name
// are not looked at.
void VidraxMainWindow::compareWithOnlineToolVersions(const QHash<QString, QString> &online)
{
    // The list comes from the network: its texts are cut to a sane length
    // and the messages carry them as plain text.
    const int longestText = 80;
    const int mostLines = 100;
    // Shortens before removing control characters, so the work per text is bounded as well as the
    // result. Only the displayed texts pass through here; the comparison below uses the full ones.
    auto cut = [](const QString &text) {
        return MessageText::withoutControlCharacters(text.left(longestText));
    };
    QStringList differing;
    // Stops once 100 differences are collected. Entries that match don't count towards the limit,
    // and as a QHash has no fixed order, which ones make it into a full list is arbitrary.
    for (auto it = online.cbegin(); it != online.cend() && differing.size() < mostLines; ++it) {
        // The program's own version isn't in the tool table, so its entry is compared with
        // m_version.
        const QString local = it.key() == QLatin1String("Vidrax") ? m_version : m_toolVersions.value(it.key());
        if (local == it.value())
            continue;
        // One arg call: a "%1" inside a version stays as it is.
        differing << tr("%1: local: %2 <>  available: %3").arg(cut(it.key()), cut(local), cut(it.value()));
    }
    if (differing.isEmpty()) {
        sendMessage(POPUP, tr("Everything seems to be up-to-date."));
        return;
    }
    sendMessage(POPUP, tr("Versions of the following tools differ from the installed"), differing);
}
