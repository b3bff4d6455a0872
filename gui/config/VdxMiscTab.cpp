/*
 * Connects a settings form to the named fields of a mediator and turns page, style and tool path
 * changes into field writes, mediator calls or signals. The constructor builds the form, the
 * section menus and the page indicator; nothing is bound until init() has taken a mediator, so
 * code that can run earlier tests m_mediator first. init() then finds the widgets for the field
 * names, by a table of exceptions or by a naming rule, moves some slots behind the binding's
 * connections and marks features whose tool has no path. Page and menu stay together by way of the
 * mediator: a new page writes "menus", a new menu entry writes "pageSelection".
 */
#include "gui/config/VdxMiscTab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/models/GlobalDataModel.h"
#include "gui/config/GlobalSettingsRules.h"
#include "gui/config/MiscModelMediator.h"
#include "ui_VdxMiscTab.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStackedWidget>

namespace {

// Every field the tab binds, in registration order; "qtStyleStack",
// "qtStyle" and "windowStyle" only as the command line allows.
const QStringList &boundFields()
{
    // Built once, on the first call, and then handed out by reference. A name here is both the key
    // given to the mediator and the base from which bindFields() derives the widget name. Renaming
    // an entry therefore means changing the widget in the form too, or adding a row to
    // irregularWidgets().
    static const QStringList fields{
    QStringLiteral("defaultInputPath"), QStringLiteral("defaultOutputPath"),
    QStringLiteral("defaultTempPath"), QStringLiteral("pageSelection"), QStringLiteral("preferFFmpeg"),
    QStringLiteral("forceDecoderCFR"), QStringLiteral("warnOnClose"), QStringLiteral("outputGroup"),
    QStringLiteral("defaultContainer"), QStringLiteral("mp4Hinting"), QStringLiteral("mp4FlatStore"),
    QStringLiteral("keepIntermediate"), QStringLiteral("splitOutput"), QStringLiteral("splitOutputEach"),
    QStringLiteral("noMuxAndSplit"), QStringLiteral("lavThreads"), QStringLiteral("lavThreadsValue"),
    QStringLiteral("adjustOutputToInput"), QStringLiteral("adjustTempToOutput"),
    QStringLiteral("showToolTips"), QStringLiteral("showToolTipSideBar"), QStringLiteral("createReport"),
    QStringLiteral("createDebug"), QStringLiteral("debugLevel"), QStringLiteral("minimizeToTray"),
    QStringLiteral("clearAudioQueueOnInputChange"), QStringLiteral("audioLangPassthrough"),
    QStringLiteral("autoDVDTitleSelect"), QStringLiteral("linkMkvFiles"),
    QStringLiteral("limitDtsHDAnalyse"), QStringLiteral("ffmpeg"), QStringLiteral("mencoder"),
    QStringLiteral("mplayer"), QStringLiteral("tsMuxeR"), QStringLiteral("MP4Box"),
    QStringLiteral("mp4fpsmod"), QStringLiteral("mkvmerge"), QStringLiteral("mkvextract"),
    QStringLiteral("mkvinfo"), QStringLiteral("x264"), QStringLiteral("vpxenc"), QStringLiteral("clipmeter"),
    QStringLiteral("framescope"), QStringLiteral("MediaInfo"), QStringLiteral("sox"),
    QStringLiteral("oggenc"), QStringLiteral("aften"), QStringLiteral("bdsup2sub++"),
    QStringLiteral("FLVExtractCL"), QStringLiteral("dcaenc"), QStringLiteral("opusenc"),
    QStringLiteral("lame"), QStringLiteral("faac"), QStringLiteral("fdkaac"), QStringLiteral("delaycut"),
    QStringLiteral("FrameCounter"), QStringLiteral("telxcc"), QStringLiteral("flaccl"),
    QStringLiteral("x265"), QStringLiteral("Kvazaar"), QStringLiteral("neroAacEnc"),
    QStringLiteral("vStripFree"), QStringLiteral("NamedPipe"), QStringLiteral("cuda"),
    QStringLiteral("DivX265"), QStringLiteral("ImgBurn"), QStringLiteral("fhgaacenc"),
    QStringLiteral("qaac"), QStringLiteral("checkMkvFramerate"), QStringLiteral("analyseFirst"),
    QStringLiteral("cutSupport"), QStringLiteral("resetDefaultValue"), QStringLiteral("reloadDefaultValue"),
    QStringLiteral("saveDefaultValue"), QStringLiteral("useFilmdintToLowerFps"),
    QStringLiteral("disableMkvHeadCompression"), QStringLiteral("prefix"), QStringLiteral("suffix"),
    QStringLiteral("customMkvmergeAddition"), QStringLiteral("searchForcedSubtitles"),
    QStringLiteral("autoPassthroughSubtitle"), QStringLiteral("ignoreMplsBelow"),
    QStringLiteral("ignoreMpls"), QStringLiteral("ignoreMplsWidget"),
    QStringLiteral("ignoreEntriesWithLessThanVideo"), QStringLiteral("ignoreEntriesWithLessThanAudio"),
    QStringLiteral("ignoreEntriesWithMoreThanVideo"), QStringLiteral("ignoreEntriesWithMoreThanAudio"),
    QStringLiteral("ignoreEntriesWithMoreThanMB"), QStringLiteral("ignoreEntriesWithLessThanMB"),
    QStringLiteral("rawDecoder"), QStringLiteral("signalPAROne"), QStringLiteral("selectAudioWithLang"),
    QStringLiteral("selectSubtitleWithLang"), QStringLiteral("folderPrefix"),
    QStringLiteral("limitSubExtraction"), QStringLiteral("generateChapterInfo"),
    QStringLiteral("generateTitleInfo"), QStringLiteral("generateThumbnails"),
    QStringLiteral("thumbnailFormat"), QStringLiteral("thumbnailFrequencyType"),
    QStringLiteral("thumbnailFrequency"), QStringLiteral("thumbResolutionType"),
    QStringLiteral("thumbnailWidth"), QStringLiteral("thumbnailHeight"), QStringLiteral("thumbFitting"),
    QStringLiteral("extractDVDAudioWithMPlayer"), QStringLiteral("alwaysExtractTimecodes"),
    QStringLiteral("alwaysStayOnTop"), QStringLiteral("ignoreInputDelay"),
    QStringLiteral("passthoughMkvAudioForcedDefault"), QStringLiteral("passthoughMkvSubtitleForcedDefault"),
    QStringLiteral("mpeg2Decoder"), QStringLiteral("mkvClusterSeek"),
    QStringLiteral("forceFFmpegExtraction"), QStringLiteral("useDelayCut"),
    QStringLiteral("skipExistingSubs"), QStringLiteral("scanMKVsForStreched"),
    QStringLiteral("multithreadSox"), QStringLiteral("autoRunMPlayerIndexAnalysis"),
    QStringLiteral("enableAvisynthForDVD"), QStringLiteral("avisynthStack"),
    QStringLiteral("ignoreInputExtensions"), QStringLiteral("onlySupportInputExtensions"),
    QStringLiteral("autoEmbedSubtitle"), QStringLiteral("itunesCompatible"),
    QStringLiteral("useOnlyLongestVideoFromMpls"), QStringLiteral("createIso"),
    QStringLiteral("warnOnDiffConfig"), QStringLiteral("createSampleFile"),
    QStringLiteral("forceMencoderSubtitleEmbedding"), QStringLiteral("preferOriginalAspectRatio"),
    QStringLiteral("preferOriginalFrameRate"), QStringLiteral("preferOriginalResolution"),
    QStringLiteral("dvdTitleMinimumLength"), QStringLiteral("mkvNoSimpleBlocks"),
    QStringLiteral("mkvNoLacing"), QStringLiteral("mkvAttachmentExtractPassthrough"),
    QStringLiteral("flipRGB"), QStringLiteral("extractAsWav"), QStringLiteral("useBadIndex"),
    QStringLiteral("useChapterNames"), QStringLiteral("onlyShowPrecentInProgress"),
    QStringLiteral("hSplitFilterPreview"), QStringLiteral("addChapterTime"), QStringLiteral("mkvNoCueDur"),
    QStringLiteral("mkvNoCueRelPos"), QStringLiteral("tagAdditionValue"), QStringLiteral("mkvTags"),
    QStringLiteral("autoloadContainerTags"), QStringLiteral("clearContainerTagsOnSourceChange"),
    QStringLiteral("passthroughAudioTitle"), QStringLiteral("videoLanguagePassthrough"),
    QStringLiteral("videoTitlePassthrough"), QStringLiteral("menus"), QStringLiteral("ignoreAudioOnNoSound"),
    QStringLiteral("mplsSelectWithFFmpeg"), QStringLiteral("doubleMTAutoThreads"),
    QStringLiteral("disableAvisynthForCropView"), QStringLiteral("addInternalID"),
    QStringLiteral("addAudioID"), QStringLiteral("addDelay"), QStringLiteral("addAvcBrand"),
    QStringLiteral("alwaysUseAvisynth"), QStringLiteral("fixPositivAudioDelaysThroughFFmpeg"),
    QStringLiteral("getFirstLanguage"), QStringLiteral("autoExtractFonts"),
    QStringLiteral("languageOnlyMulti"), QStringLiteral("limitAudioAll"),
    QStringLiteral("audioLanguageOnlyMulti"), QStringLiteral("defaultVidraxPath"),
    QStringLiteral("customFontPath"), QStringLiteral("customFontCache"), QStringLiteral("cpuCountLabel"),
    QStringLiteral("mpeg4fourcc"), QStringLiteral("aviFFmpegMuxing"), QStringLiteral("collectKeyFrames"),
    QStringLiteral("analyseMPLSwithMediaInfo"), QStringLiteral("preferFFmpegBlurayExtraction"),
    QStringLiteral("qtStyleStack"), QStringLiteral("qtStyle"), QStringLiteral("windowStyle"),
    QStringLiteral("sslEmailFrom"), QStringLiteral("sslEmailTo"), QStringLiteral("sslEmailSMTPUser"),
    QStringLiteral("sslEmailSMTPPassword"), QStringLiteral("sslEmailSMTPServer"),
    QStringLiteral("sslEmailSMTPPort"), QStringLiteral("ircUser"), QStringLiteral("ircNick"),
    QStringLiteral("ircChannel"), QStringLiteral("ircPort"), QStringLiteral("ircServer"),
    QStringLiteral("ircGroup"), QStringLiteral("emailGroup"), QStringLiteral("optimizeJobs"),
    QStringLiteral("useSoxForWavGeneration"), QStringLiteral("mp4ManualFastStart"),
    QStringLiteral("mp4ManualFastStartValue"), QStringLiteral("saveDefaultsOnClose"),
    QStringLiteral("dvdNavInsteadOfDVD")
    };
    return fields;
}

// Fields whose widget name follows no part of the naming rule.
const QList<QPair<QString, QString>> &irregularWidgets()
{
    // A field listed here skips the naming rule altogether, so its rows must name the widgets the
    // rule would otherwise have found; secondWidgets() is still added afterwards. A field may have
    // several rows: "thumbnailFormat" has two, and their order relative to one another is the
    // order of binding. A row whose field is not in boundFields() has no effect.
    static const QList<QPair<QString, QString>> pairs{
    {QStringLiteral("pageSelection"), QStringLiteral("miscStackedWidget")},
    {QStringLiteral("limitSubExtraction"), QStringLiteral("onlyExtractCheckBox")},
    {QStringLiteral("forceDecoderCFR"), QStringLiteral("decoderCFRCheckBox")},
    {QStringLiteral("generateTitleInfo"), QStringLiteral("generateTitleCheckBox")},
    {QStringLiteral("defaultContainer"), QStringLiteral("containerComboBox")},
    {QStringLiteral("generateThumbnails"), QStringLiteral("thumbnailCheckBox")},
    {QStringLiteral("splitOutputEach"), QStringLiteral("outputSplitSpinBox")},
    {QStringLiteral("thumbnailFormat"), QStringLiteral("thumbnailGroupBox")},
    {QStringLiteral("lavThreads"), QStringLiteral("useLavthreadsCheckBox")},
    {QStringLiteral("thumbnailFrequencyType"), QStringLiteral("thumbFreqTypeComboBox")},
    {QStringLiteral("lavThreadsValue"), QStringLiteral("lavThreadCountSpinBox")},
    {QStringLiteral("thumbnailFrequency"), QStringLiteral("thumbFreqSpinBox")},
    {QStringLiteral("adjustOutputToInput"), QStringLiteral("autoOutputToInputPathCheckBox")},
    {QStringLiteral("thumbnailFormat"), QStringLiteral("thumbFormatComboBox")},
    {QStringLiteral("adjustTempToOutput"), QStringLiteral("autoTempToOutputPathCheckBox")},
    {QStringLiteral("thumbResolutionType"), QStringLiteral("thumResolutionTypComboBox")},
    {QStringLiteral("createDebug"), QStringLiteral("debugCheckBox")},
    {QStringLiteral("thumbnailWidth"), QStringLiteral("thumbCustomWidthSpinBox")},
    {QStringLiteral("minimizeToTray"), QStringLiteral("trayMinimizeCheckBox")},
    {QStringLiteral("thumbnailHeight"), QStringLiteral("thumbCustomHeightSpinBox")},
    {QStringLiteral("clearAudioQueueOnInputChange"), QStringLiteral("clearAudioOnInputCheckBox")},
    {QStringLiteral("alwaysExtractTimecodes"), QStringLiteral("extractTimecodesCheckBox")},
    {QStringLiteral("audioLangPassthrough"), QStringLiteral("passthroughAudioLangCheckBox")},
    {QStringLiteral("alwaysStayOnTop"), QStringLiteral("stayOnTopCheckBox")},
    {QStringLiteral("autoDVDTitleSelect"), QStringLiteral("dvdAutoLoadComboBox")},
    {QStringLiteral("ignoreInputDelay"), QStringLiteral("ignoreDelayCheckBox")},
    {QStringLiteral("linkMkvFiles"), QStringLiteral("linkMkvCheckBox")},
    {QStringLiteral("passthoughMkvAudioForcedDefault"), QStringLiteral("mkvAudioFlagPassthroughCheckBox")},
    {QStringLiteral("limitDtsHDAnalyse"), QStringLiteral("limitDTSHDCheckBox")},
    {QStringLiteral("passthoughMkvSubtitleForcedDefault"), QStringLiteral("mkvSubtitleFlagPassthroughCheckBox")},
    {QStringLiteral("MP4Box"), QStringLiteral("mp4BoxLineEdit")},
    {QStringLiteral("mpeg2Decoder"), QStringLiteral("preferMpeg2DecoderComboBox")},
    {QStringLiteral("bdsup2sub++"), QStringLiteral("bdsup2subLineEdit")},
    {QStringLiteral("useDelayCut"), QStringLiteral("useDelaycutCheckBox")},
    {QStringLiteral("FLVExtractCL"), QStringLiteral("flvextractclLineEdit")},
    {QStringLiteral("scanMKVsForStreched"), QStringLiteral("scanMKVCheckBox")},
    {QStringLiteral("dcaenc"), QStringLiteral("dvcaencLineEdit")},
    {QStringLiteral("autoRunMPlayerIndexAnalysis"), QStringLiteral("autoRunMplayerInterlaceCheckBox")},
    {QStringLiteral("FrameCounter"), QStringLiteral("framecounterLineEdit")},
    {QStringLiteral("avisynthStack"), QStringLiteral("avisynthStackedWidget")},
    {QStringLiteral("vStripFree"), QStringLiteral("vstripifoLineEdit")},
    {QStringLiteral("ignoreInputExtensions"), QStringLiteral("ignoreExtensionsLineEdit")},
    {QStringLiteral("cuda"), QStringLiteral("cudaEncLineEdit")},
    {QStringLiteral("onlySupportInputExtensions"), QStringLiteral("useExtensionsLineEdit")},
    {QStringLiteral("checkMkvFramerate"), QStringLiteral("mkvCheckFpsCheckBox")},
    {QStringLiteral("autoEmbedSubtitle"), QStringLiteral("autoembedFirstSubtitleCheckBox")},
    {QStringLiteral("analyseFirst"), QStringLiteral("analyseFirstVobCheckBox")},
    {QStringLiteral("useOnlyLongestVideoFromMpls"), QStringLiteral("onlyLongestCheckBox")},
    {QStringLiteral("resetDefaultValue"), QStringLiteral("resetComboBox")},
    {QStringLiteral("createIso"), QStringLiteral("imgBurnCheckBox")},
    // By the rule ImgBurn's path would take the iso check box, the first
    // widget kind tried.
    {QStringLiteral("ImgBurn"), QStringLiteral("imgBurnLineEdit")},
    {QStringLiteral("reloadDefaultValue"), QStringLiteral("reloadComboBox")},
    {QStringLiteral("createSampleFile"), QStringLiteral("createSampleCheckBox")},
    {QStringLiteral("saveDefaultValue"), QStringLiteral("saveComboBox")},
    {QStringLiteral("mkvNoLacing"), QStringLiteral("mkvNoAudioLacingCheckBox")},
    {QStringLiteral("useFilmdintToLowerFps"), QStringLiteral("useFilmdintCheckBox")},
    {QStringLiteral("flipRGB"), QStringLiteral("fliprgbCheckBox")},
    {QStringLiteral("disableMkvHeadCompression"), QStringLiteral("disableMkvHeadCheckBox")},
    {QStringLiteral("mkvNoCueDur"), QStringLiteral("noCueDurationCheckBox")},
    {QStringLiteral("prefix"), QStringLiteral("outputGenerationPrefixLineEdit")},
    {QStringLiteral("mkvNoCueRelPos"), QStringLiteral("noCueRelPosCheckBox")},
    {QStringLiteral("suffix"), QStringLiteral("outputGenerationSuffixLineEdit")},
    {QStringLiteral("tagAdditionValue"), QStringLiteral("mkvTagAdditionListWidget")},
    {QStringLiteral("customMkvmergeAddition"), QStringLiteral("mkvmergeAdditionLineEdit")},
    {QStringLiteral("menus"), QStringLiteral("menuComboBox")},
    {QStringLiteral("searchForcedSubtitles"), QStringLiteral("dvdSearchForcedCheckBox")},
    {QStringLiteral("ignoreAudioOnNoSound"), QStringLiteral("ignoreBuggyAudioMplayerCheckBox")},
    {QStringLiteral("ignoreMplsBelow"), QStringLiteral("mplsSpinBox")},
    {QStringLiteral("addInternalID"), QStringLiteral("rawOutputAddInternalIDCheckBox")},
    {QStringLiteral("ignoreEntriesWithLessThanVideo"), QStringLiteral("minMplsVideoSpinBox")},
    {QStringLiteral("addAudioID"), QStringLiteral("rawOutputAddAudioIDCheckBox")},
    {QStringLiteral("ignoreEntriesWithLessThanAudio"), QStringLiteral("minMplsAudioSpinBox")},
    {QStringLiteral("addDelay"), QStringLiteral("rawOutputAddDelayCheckBox")},
    {QStringLiteral("ignoreEntriesWithMoreThanVideo"), QStringLiteral("maxMplsVideoSpinBox")},
    {QStringLiteral("alwaysUseAvisynth"), QStringLiteral("alwayseUseAvisynthCheckBox")},
    {QStringLiteral("ignoreEntriesWithMoreThanAudio"), QStringLiteral("maxMplsAudioSpinBox")},
    {QStringLiteral("autoExtractFonts"), QStringLiteral("autoExtractMkvFontsCheckBox")},
    {QStringLiteral("ignoreEntriesWithMoreThanMB"), QStringLiteral("maxMplsMBSpinBox")},
    {QStringLiteral("defaultVidraxPath"), QStringLiteral("homePathLabel")},
    {QStringLiteral("ignoreEntriesWithLessThanMB"), QStringLiteral("minMPLSMBSpinBox")},
    {QStringLiteral("customFontCache"), QStringLiteral("fontconfigCacheLabel")},
    {QStringLiteral("rawDecoder"), QStringLiteral("mencoderOrFfmpegRawCheckBox")},
    {QStringLiteral("preferFFmpegBlurayExtraction"), QStringLiteral("useFFmpegBlurayExtractionCheckBox")},
    {QStringLiteral("signalPAROne"), QStringLiteral("signalParOneCheckBox")},
    {QStringLiteral("qtStyleStack"), QStringLiteral("stylesStackedWidget")},
    {QStringLiteral("selectAudioWithLang"), QStringLiteral("audioSelectComboBox")},
    {QStringLiteral("useSoxForWavGeneration"), QStringLiteral("useSoxForWavCheckBox")},
    {QStringLiteral("selectSubtitleWithLang"), QStringLiteral("subtitleSelectComboBox")},
    };
    return pairs;
}

// Fields bound to a second widget that follows the field's enabled state.
const QList<QPair<QString, QString>> &secondWidgets()
{
    // The naming rule stops at its first hit and tries LineEdit before PushButton, so for a path
    // field with both widgets it never gets to the button. Only a row here binds the button as
    // well. The widget named here comes after the one the rule found.
    static const QList<QPair<QString, QString>> pairs{
        {QStringLiteral("defaultOutputPath"), QStringLiteral("defaultOutputPathPushButton")},
        {QStringLiteral("defaultTempPath"), QStringLiteral("defaultTempPathPushButton")}};
    return pairs;
}

// Marks a tool path field the user has typed into since its last check.
const char *const typedMark = "vidraxTypedPath";

// Lowers the first character only: "MediaInfo" becomes "mediaInfo", but "MP4Box" becomes "mP4Box".
// Names starting with several capitals therefore miss a widget spelled "mp4Box..." and need a row
// in irregularWidgets().
QString lowerFirst(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toLower() + text.mid(1);
}

} // namespace

// Leaves the tab built but unbound: init() must follow before a setting is shown or stored. The
// two flags are only kept here; init() and bindFields() read them later. The indicator is created
// in the initialiser list because setupUi(), called from the body, hands it to the menu bar and
// measures text with its font.
VdxMiscTab::VdxMiscTab(QWidget *parent, bool styleOnCommandLine, bool styleSheetOnCommandLine)
    : VdxTabWidget(parent)
    , pageIndicator(new QLabel(tr("nothing selected")))
    , styleOnCommandLine(styleOnCommandLine)
    , styleSheetOnCommandLine(styleSheetOnCommandLine)
{
    setObjectName(QStringLiteral("VdxMiscTab"));
    setupUi();
}

// Once the indicator has a parent, Qt deletes it together with that parent, and a delete here
// would be a second one. The test runs in the destructor body, before the base class destroys the
// child widgets, so a label sitting in this tab's own menu bar can still be asked for its parent.
VdxMiscTab::~VdxMiscTab()
{
    // Until the menu bar adopts it the indicator has no parent.
    if (!pageIndicator->parent())
        delete pageIndicator;
}

// These names also serve as page titles in pages(), with one exception: "Output" is no title
// itself, it only opens the submenu from outputSections(). A name changed here has to change in
// pages() as well.
QStringList VdxMiscTab::mainSections()
{
    return {QStringLiteral("Input"), QStringLiteral("Output"),  QStringLiteral("Internals"),
            QStringLiteral("Automation"), QStringLiteral("Path"), QStringLiteral("Tools"),
            QStringLiteral("Profiles"), QStringLiteral("View"), QStringLiteral("Communication")};
}

// The submenu entries under "Output". They stand as titles in pages() in the same spelling, the
// first of them for the page whose object name is "outputPage".
QStringList VdxMiscTab::outputSections()
{
    return {QStringLiteral("Container Settings"), QStringLiteral("Filename Generation"),
            QStringLiteral("Thumbnail Settings"), QStringLiteral("MKV Tags")};
}

// Pairs the object name of a page in the stacked widget with the title shown for it. The nine main
// sections give twelve pages, since "Output" is replaced by its four subsections: 9 - 1 + 4 = 12.
// The object names are matched as text, so a page renamed in the form must be renamed here too.
QList<QPair<QString, QString>> VdxMiscTab::pages()
{
    return {{QStringLiteral("inputPage"), QStringLiteral("Input")},
            {QStringLiteral("outputPage"), QStringLiteral("Container Settings")},
            {QStringLiteral("fileNameGenerationPage"), QStringLiteral("Filename Generation")},
            {QStringLiteral("thumbnailPage"), QStringLiteral("Thumbnail Settings")},
            {QStringLiteral("containerTagPage"), QStringLiteral("MKV Tags")},
            {QStringLiteral("internalPage"), QStringLiteral("Internals")},
            {QStringLiteral("automationPage"), QStringLiteral("Automation")},
            {QStringLiteral("pathPage"), QStringLiteral("Path")},
            {QStringLiteral("toolsPage"), QStringLiteral("Tools")},
            {QStringLiteral("profilePage"), QStringLiteral("Profiles")},
            {QStringLiteral("viewPage"), QStringLiteral("View")},
            {QStringLiteral("communicationPage"), QStringLiteral("Communication")}};
}

void VdxMiscTab::setupUi()
{
    // A second call would create the widgets again on top of the existing ones and replace the
    // pointers in ui, so it returns as soon as the form exists.
    if (ui)
        return;
    ui = std::make_unique<Ui::VdxMiscTabClass>();
    ui->setupUi(this);
    // Maps a section to its submenu entries. An empty list stands for a section without a submenu,
    // which here is true of every section but "Output".
    QHash<QString, QStringList> menus;
    for (const QString &section : mainSections())
        menus.insert(section, section == QLatin1String("Output") ? outputSections() : QStringList());
    // Filled before the first page change is handled at the end of this method, which looks up a
    // title by the page's object name.
    for (const auto &page : pages())
        m_pageTitles.insert(page.first, page.second);
    createMenuBar(ui->menuWidget, menus, pageIndicator);
    // Room for the longest page title from the start: the bar places its
    // corner label once, at the right, and a longer title later is not cut
    // and moves nothing.
    int widest = 0;
    // Measures the text exactly as on_miscStackedWidget_currentChanged() writes it, parentheses
    // included. If the format changes there, it has to change here too, or the reserved room no
    // longer fits.
    for (const auto &page : pages())
        widest = qMax(widest, pageIndicator->fontMetrics().horizontalAdvance(QLatin1Char('(') + page.second
                                                                             + QLatin1Char(')')));
    // The label's margin counts on both sides and four pixels are added as slack: a widest text of
    // 150 pixels with a margin of 2 gives 150 + 4 + 4 = 158.
    pageIndicator->setMinimumWidth(widest + 2 * pageIndicator->margin() + 4);
    ui->menuStackedWidget->setCurrentIndex(0);
    // The menu bar names its first section; the indicator names the page shown.
    on_miscStackedWidget_currentChanged(ui->miscStackedWidget->currentIndex());
}

// Searches the whole tree below the tab, not just direct children, and returns null when no widget
// has that name. Because the name is plain text, a widget renamed in the form still compiles and
// shows up only at run time, as the message bind() sends.
QWidget *VdxMiscTab::formWidget(const QString &objectName) const
{
    return findChild<QWidget *>(objectName);
}

// Takes the mediator and brings the tab to life. The order matters: fields are bound first, then
// slots are moved behind the binding's connections, and only then are tool tips worked out,
// because these find their widgets through the mediator's field lookup.
void VdxMiscTab::init(ModelGuiMediator *mediator)
{
    // When the mediator is not taken, the tab stays as the constructor left it. Below this point
    // m_mediator is used without a test, so a true result has to mean that it is set.
    if (!takeMediator(mediator))
        return;
    // "avs2yuv" does not appear in boundFields(). It is registered as skipped instead of bound,
    // and its path field and button leave the form.
    m_mediator->addSkippedField(QStringLiteral("avs2yuv"));
    removeWidget(ui->avs2yuvLineEdit);
    removeWidget(ui->avs2yuvPushButton);
    // The styles are kept out only when the command line chose them.
    QStringList excluded = GlobalDataModel::savedFormExclusions();
    // Works on a local copy of the saved exclusions. Both style names are taken out first, so that
    // whether they end up in the list depends on the two flags alone and not on what the saved
    // list held; without flags neither is excluded.
    excluded.removeAll(QStringLiteral("qtStyle"));
    excluded.removeAll(QStringLiteral("windowStyle"));
    if (styleOnCommandLine)
        excluded << QStringLiteral("qtStyle");
    if (styleSheetOnCommandLine)
        excluded << QStringLiteral("windowStyle");
    m_mediator->excludeFields(excluded);
    sendMessage(GUI, QStringLiteral("Connected misc to mediator,..."));
    // Must come before runSlotsAfterBinding(), which needs the binding's connections in place: it
    // queues slots behind them, cuts one of them and asks the mediator which field a line edit
    // belongs to.
    bindFields();
    runSlotsAfterBinding();
    if (VidraxModel *model = m_mediator->model()) {
        // Called before the connection below is made, so changes the model signals during this
        // call do not reach the lambda. The showToolNeeds() call after this block shows the
        // resulting state in any case, also when there is no model.
        GlobalSettingsRules::applyToolFeatures(model);
        connect(model, &VidraxModel::changed, this, [this](const VidraxModel *, const QSet<QString> &changes) {
            // The first element of a pair is the feature's field, the second the tool it depends
            // on. One changed tool is enough, and the return keeps showToolNeeds(), which goes
            // through the whole form, to a single run per change signal even if several tool paths
            // changed together.
            for (const auto &feature : GlobalSettingsRules::toolFeatures()) {
                if (changes.contains(feature.second)) {
                    showToolNeeds();
                    return;
                }
            }
        });
    }
    showToolNeeds();
    refreshAVCombos();
    refreshVideoProfiles();
    refreshAudioProfiles();
}

// Qt calls the slots of a signal in the order in which they were connected. Cutting a connection
// and making it again puts the slot last, so that it reads the field after the binding has written
// it. Slots that work from their argument or from the widget itself, such as the one for
// menuComboBox, need no such move.
void VdxMiscTab::runSlotsAfterBinding()
{
    // Connect-by-name ran before the binding existed; these slots act on
    // their field's new value, so they move behind the binding's own
    // connection.
    auto again = [this](QObject *widget, const char *signal, const char *slot) {
        // The style combo boxes are null when bindFields() has deleted the page they were on;
        // there is then nothing to reconnect.
        if (!widget)
            return;
        // Without this disconnect the slot would stay connected twice and run once before and once
        // after the field is written.
        disconnect(widget, signal, this, slot);
        checkedConnect(widget, signal, this, slot);
    };
    again(ui->windowStyleComboBox, SIGNAL(currentIndexChanged(QString)),
          SLOT(on_windowStyleComboBox_currentIndexChanged(QString)));
    again(ui->qtStyleComboBox, SIGNAL(currentIndexChanged(QString)),
          SLOT(on_qtStyleComboBox_currentIndexChanged(QString)));
    again(ui->autoloadContainerTagsCheckBox, SIGNAL(toggled(bool)), SLOT(on_autoloadContainerTagsCheckBox_toggled(bool)));
    again(ui->stayOnTopCheckBox, SIGNAL(toggled(bool)), SLOT(on_stayOnTopCheckBox_toggled(bool)));
    // Selecting a tag addition only makes it current; the list is written by
    // the tag commands and the container-tag merge alone.
    disconnect(ui->mkvTagAdditionListWidget, SIGNAL(currentTextChanged(QString)), m_mediator,
               SLOT(setValue(QString)));
    // A typed tool path is checked as a picked one is; the binding has
    // written it (or refused it) by then.
    const QStringList tools = GlobalDataModel::toolNames();
    // Goes through the line edits of the whole form and keeps those whose bound field is a tool
    // name. This picks up tool fields without a list of widgets here, but only if they are already
    // bound.
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        const QString tool = m_mediator->fieldOfWidget(edit->objectName());
        if (!tools.contains(tool))
            continue;
        // The binding's refresh of the field resets its "modified" flag
        // before the edit ends: what the user typed is noted here.
        connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setProperty(typedMark, true); });
        // The editingFinished signal comes on Return or when the field loses focus, whether or not
        // something was typed; the mark set above tells the two cases apart. The textEdited signal
        // reports the user's typing only, not setText(), so a path written by the program never
        // sets the mark.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, tool] { toolPathTyped(tool, edit); });
    }
}

// Runs when editing of a tool path ends. The mediator gives no direct answer on whether it took
// the path, so this compares the stored value with the typed one: equal means taken, and the
// version is asked for; different means refused, and the field goes back to the stored path with a
// message.
void VdxMiscTab::toolPathTyped(const QString &tool, QLineEdit *edit)
{
    // Leaving the field unchanged is no new path.
    if (!m_mediator || !edit->property(typedMark).toBool())
        return;
    // Cleared before anything else happens. Return followed by leaving the field ends the edit
    // twice, and the second time finds no mark and does nothing, so neither the message nor the
    // version request is repeated.
    edit->setProperty(typedMark, false);
    const QString typed = edit->text().trimmed();
    // An emptied field names no program whose version could be asked for, so there is neither a
    // message nor a request.
    if (typed.isEmpty())
        return;
    // Example: the stored path is "/usr/bin/x264" and the user types "/opt/x264". If the store
    // still holds the old path, the field shows "/usr/bin/x264" again and the message names
    // "/opt/x264". If it now holds "/opt/x264", getVersionFor is emitted with "x264" and that
    // path.
    if (m_mediator->getString(tool) != typed) {
        // The field shows the path the program keeps.
        edit->setText(m_mediator->getString(tool));
        sendMessage(ERROR, MessageText(tr("%1 was not taken as the path of %2: it is no executable file."))
                               .arg(typed, tool));
        return;
    }
    emit getVersionFor(tool, typed);
}

// Adds a note to the tool tips of widgets whose feature lacks its tool, and takes it away again
// once the tool has a path. It may run any number of times, because the tip is rebuilt from the
// form's own text on every run and never from the tip currently shown.
void VdxMiscTab::showToolNeeds()
{
    if (!m_mediator)
        return;
    const char *const formTip = "vidraxFormToolTip";
    for (const auto &feature : GlobalSettingsRules::toolFeatures()) {
        // The search covers all widgets because one field can have several, and the note belongs
        // on each of them. Widgets without an object name are passed over before the mediator is
        // asked.
        for (QWidget *widget : findChildren<QWidget *>()) {
            if (widget->objectName().isEmpty() || m_mediator->fieldOfWidget(widget->objectName()) != feature.first)
                continue;
            // Keeps the form's own text in a dynamic property on the first visit. An empty tip is
            // stored as an empty but valid value, so it is not read again later, when the widget
            // may already carry the note. Without this copy the note would pile up with every run.
            if (!widget->property(formTip).isValid())
                widget->setProperty(formTip, widget->toolTip());
            QString tip = widget->property(formTip).toString();
            // A path of nothing but blanks counts as missing too. When a path is present the note
            // is simply not added, which is how an earlier one disappears.
            if (m_mediator->getString(feature.second).trimmed().isEmpty()) {
                const QString need = QStringLiteral("<p style=\"margin:0px;\"><b>")
                                     + tr("Not available: %1 is not installed (its path is set under Config → Tools).")
                                           .arg(feature.second.toHtmlEscaped())
                                     + QStringLiteral("</b></p>");
                // A rich text tip is a whole HTML document, so the note has to go inside its body:
                // "<body>Fast</body>" becomes "<body>Fast" + note + "</body>". A tip without that
                // closing tag, an empty one included, gives -1 and gets the note at its end.
                const int end = tip.lastIndexOf(QLatin1String("</body>"));
                if (end < 0)
                    tip += need;
                else
                    tip.insert(end, need);
            }
            // Done after the note has been added, so that the note passes through the same font
            // size step as the form's text. A size of zero or less leaves the tip as it is.
            if (toolTipFontSize() > 0)
                withToolTipFontSize(tip, toolTipFontSize());
            widget->setToolTip(tip);
        }
    }
}

// Accepts null, as the lookups in bindFields() pass on whatever they found. A missing widget costs
// one error message naming the field, and the remaining fields are still bound.
void VdxMiscTab::bind(const QString &field, QWidget *widget)
{
    if (!widget) {
        sendMessage(ERROR, MessageText(QStringLiteral("VdxMiscTab found no widget for %1")).arg(field));
        return;
    }
    addUiElementForField(field, widget);
}

// Walks boundFields() in order and binds the widgets found for each name, with special handling
// for the defaults choices, the "qaac" row and the style fields. Some names also trigger extra
// steps right after their own binding, so their presence in the list matters beyond the field
// itself.
void VdxMiscTab::bindFields()
{
    // A multi hash, because a field can have more than one row in the table; a plain hash would
    // keep just the last widget.
    QMultiHash<QString, QString> irregular;
    QStringList irregularOrder;
    for (const auto &pair : irregularWidgets()) {
        if (!irregular.contains(pair.first))
            irregularOrder << pair.first;
        irregular.insert(pair.first, pair.second);
    }
    // The endings are tried in this order and the first existing widget wins, so a field with both
    // a check box and a line edit of its name gets the check box unless the table says otherwise.
    // "Box" at the end serves names that already end in "Group": "outputGroup" + "Box" gives
    // "outputGroupBox".
    static const QStringList kinds{QStringLiteral("CheckBox"),    QStringLiteral("ComboBox"),
                                   QStringLiteral("SpinBox"),     QStringLiteral("LineEdit"),
                                   QStringLiteral("GroupBox"),    QStringLiteral("Label"),
                                   QStringLiteral("ListWidget"),  QStringLiteral("PushButton"),
                                   QStringLiteral("StackedWidget"), QStringLiteral("Widget"),
                                   QStringLiteral("Box")};
    // Returns the widgets for a field in binding order. The list can hold null entries: they are
    // kept on purpose, so that bind() can report the field instead of it vanishing silently.
    auto widgetsOf = [&](const QString &field) {
        QList<QWidget *> widgets;
        if (irregular.contains(field)) {
            // The table order: "thumbnailFormat" binds the group, then its combo box.
            QStringList names = irregular.values(field);
            // QMultiHash returns the values of a key with the latest insertion first. For
            // "thumbnailFormat" that is the combo box, then the group box; reversing restores the
            // order of the table.
            std::reverse(names.begin(), names.end());
            for (const QString &name : names)
                widgets << formWidget(name);
        } else {
            const QString base = lowerFirst(field);
            QWidget *found = nullptr;
            for (const QString &kind : kinds) {
                if ((found = formWidget(base + kind)))
                    break;
            }
            // Some field names are widget names already. "cpuCountLabel" finds nothing as
            // "cpuCountLabelCheckBox" and so on, and is then looked up unchanged.
            if (!found && (base.endsWith(QLatin1String("Widget")) || base.endsWith(QLatin1String("Label"))))
                found = formWidget(base);
            widgets << found;
        }
        for (const auto &pair : secondWidgets()) {
            if (pair.first == field)
                widgets << formWidget(pair.second);
        }
        return widgets;
    };

    for (const QString &field : boundFields()) {
        // The style fields depend on the command line flags and are dealt with further down, in
        // the step for "preferFFmpegBlurayExtraction", the name directly before them in the list.
        // That keeps their place in the registration order.
        if (field == QLatin1String("qtStyleStack") || field == QLatin1String("qtStyle")
            || field == QLatin1String("windowStyle"))
            continue;
        // Matches "resetDefaultValue", "reloadDefaultValue" and "saveDefaultValue". Only the first
        // widget found is used, and the cast yields null if it is missing or no combo box.
        if (field.endsWith(QLatin1String("DefaultValue"))) {
            bindDefaultsChoice(field, qobject_cast<QComboBox *>(widgetsOf(field).value(0)));
            continue;
        }
        if (field == QLatin1String("qaac")) {
            // No system here lacks what qaac's row needs; the row always stays.
            bind(field, ui->qaacLineEdit);
            continue;
        }
        for (QWidget *widget : widgetsOf(field))
            bind(field, widget);
        // "lsdvd" has no entry in boundFields(); it is registered as skipped here, directly after
        // "ImgBurn", and its path field and button are taken off the form.
        if (field == QLatin1String("ImgBurn")) {
            m_mediator->addSkippedField(QStringLiteral("lsdvd"));
            removeWidget(ui->lsdvdLineEdit);
            removeWidget(ui->lsdvdPushButton);
        }
        // The three style fields are settled here and nowhere else. Were this name to leave
        // boundFields(), they would be neither bound nor registered as skipped.
        if (field == QLatin1String("preferFFmpegBlurayExtraction")) {
            if (!styleSheetOnCommandLine) {
                bind(QStringLiteral("qtStyleStack"), ui->stylesStackedWidget);
                bind(QStringLiteral("qtStyle"), ui->qtStyleComboBox);
            } else {
                m_mediator->addSkippedField(QStringLiteral("qtStyleStack"));
                m_mediator->addSkippedField(QStringLiteral("qtStyle"));
                // The page goes with everything on it.
                delete ui->stylesStackedWidget;
                // Deleting the stacked widget destroys its children, but the pointers in ui are
                // plain ones and would keep their old addresses. They are cleared because the test
                // below and runSlotsAfterBinding() check them for null. Another widget put on that
                // page needs its pointer cleared here too.
                ui->stylesStackedWidget = nullptr;
                ui->stylePage = nullptr;
                ui->label_34 = nullptr;
                ui->qtStyleComboBox = nullptr;
                ui->windowStyleLabel = nullptr;
                ui->windowStyleComboBox = nullptr;
            }
            // The combo box is tested as well as the flag, because it went with the deleted page
            // in the branch above; "windowStyle" is then registered as skipped too.
            if (!styleOnCommandLine && ui->windowStyleComboBox) {
                bind(QStringLiteral("windowStyle"), ui->windowStyleComboBox);
            } else {
                m_mediator->addSkippedField(QStringLiteral("windowStyle"));
                removeWidget(ui->windowStyleComboBox);
                removeWidget(ui->windowStyleLabel);
            }
        }
    }
}

void VdxMiscTab::setIcons()
{
    // Reads the buttons straight from ui, so the form must have been built, which the constructor
    // sees to. The avs2yuv and lsdvd buttons, which init() and bindFields() remove, are not in the
    // list.
    applyButtonIcons({{ui->loadGlobalProfilePushButton, QStringLiteral("reset.png")},
                      {ui->deleteGlobalProfilePushButton, QStringLiteral("remove.png")},
                      {ui->saveGlobalProfilePushButton, QStringLiteral("add.png")},
                      {ui->saveComboPushButton, QStringLiteral("add.png")},
                      {ui->editComboPushButton, QStringLiteral("edit.png")},
                      {ui->deleteComboPushButton, QStringLiteral("remove.png")},
                      {ui->addMkvTagPushButton, QStringLiteral("add.png")},
                      {ui->editMkvTagPushButton, QStringLiteral("edit.png")},
                      {ui->removeAllMkvTagspushButton, QStringLiteral("clean.png")},
                      {ui->removeMkvTagPushButton, QStringLiteral("remove.png")},
                      {ui->resetSelectedPushButton, QStringLiteral("reset.png")},
                      {ui->ResetDefaultsPushButton, QStringLiteral("reset_all.png")},
                      {ui->reloadSelectedPushButton, QStringLiteral("up.png")},
                      {ui->ReloadDefaultPushButton, QStringLiteral("load_all.png")},
                      {ui->saveSelectedPushButton, QStringLiteral("down.png")},
                      {ui->SaveDefaultPushButton, QStringLiteral("save_all.png")},
                      {ui->defaultInputPathPushButton, QStringLiteral("load.png")},
                      {ui->defaultOutputPathPushButton, QStringLiteral("load.png")},
                      {ui->defaultTempPathPushButton, QStringLiteral("load.png")},
                      {ui->showShortCutsPushButton, QStringLiteral("Keyboard.png")},
                      {ui->clearFontFolderPushButton, QStringLiteral("clean.png")}});
}

// ------------------------------------------------------------ page switching

void VdxMiscTab::on_miscStackedWidget_currentChanged(int index)
{
    // The index is not needed, since the page itself is asked for its name. This also makes the
    // direct call from setupUi() possible, which sets the first title without a page change and
    // comes before there is a mediator.
    Q_UNUSED(index)
    QWidget *page = ui->miscStackedWidget->currentWidget();
    // An empty stacked widget has no current page; the title is then empty and the indicator shows
    // "()".
    const QString title = page ? pageTitle(page->objectName()) : QString();
    // Its room was set aside at the start; resizing the bar to fit it would
    // leave the bar as narrow as its items, the label beside the last one.
    pageIndicator->setText(QLatin1Char('(') + title + QLatin1Char(')'));
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("menus"), title);
}

void VdxMiscTab::on_menuComboBox_currentIndexChanged(const QString &triggerName)
{
    // Counterpart of the page slot above: the chosen title is turned into a page number and
    // written to "pageSelection", the field bound to the stacked widget. Qt signals a change only
    // when the index really differs, so the exchange between the two slots ends once both agree,
    // provided sectionPage() gives the page that carries the title. A negative result means no
    // page for the name, and the current one stays.
    const int page = MiscModelMediator::sectionPage(triggerName);
    if (m_mediator && page >= 0)
        m_mediator->setValue(QStringLiteral("pageSelection"), page);
}

// ------------------------------------------------------------- view options

void VdxMiscTab::on_windowStyleComboBox_currentIndexChanged(const QString &value)
{
    // The argument is unused because applyWindowStyle() takes none and relies on the field being
    // up to date, which is why runSlotsAfterBinding() moves this slot. With no mediator, or one of
    // another class, the cast gives null and only the resize request goes out.
    Q_UNUSED(value)
    if (auto *mediator = qobject_cast<MiscModelMediator *>(m_mediator))
        mediator->applyWindowStyle();
    emit minimizeSize();
}

void VdxMiscTab::on_qtStyleComboBox_currentIndexChanged(const QString &value)
{
    // Same pattern as for the window style: the field has to be written first, and minimizeSize is
    // emitted whether or not the style sheet could be applied.
    Q_UNUSED(value)
    if (auto *mediator = qobject_cast<MiscModelMediator *>(m_mediator))
        mediator->applyStyleSheet();
    emit minimizeSize();
}

void VdxMiscTab::on_autoloadContainerTagsCheckBox_toggled(bool value)
{
    // Reacts to switching on as well as off. The new state is not handed over, so the mediator
    // must already hold it when this runs.
    Q_UNUSED(value)
    if (auto *mediator = qobject_cast<MiscModelMediator *>(m_mediator))
        mediator->adjustContainerTags();
}

void VdxMiscTab::on_stayOnTopCheckBox_toggled(bool value)
{
    // The signal carries no state, so a receiver has to look up the setting for itself. It
    // therefore must not be emitted before the binding has stored the new value.
    Q_UNUSED(value)
    emit stayOnTop();
}

// -------------------------------------------------------- plain signal slots

void VdxMiscTab::on_SaveDefaultPushButton_clicked()
{
    // This slot and those below only pass a click on as a signal; the work is left to whoever is
    // connected. They are attached by their names, on_<object name>_clicked, so renaming a button
    // in the form without its slot leaves the button without effect.
    emit saveDefaults();
}

void VdxMiscTab::on_ResetDefaultsPushButton_clicked()
{
    emit resetDefaults();
}

void VdxMiscTab::on_ReloadDefaultPushButton_clicked()
{
    emit reloadDefaults();
}

void VdxMiscTab::on_clearToolInfosPushButton_clicked()
{
    emit clearToolInfos();
}

void VdxMiscTab::on_toolVersionsPushButton_clicked()
{
    emit popupToolVersions();
}
