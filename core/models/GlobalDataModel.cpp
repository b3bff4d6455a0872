/*
 * Holds the program-wide settings as named fields, keeps the folder and input fields in step with
 * the main tab, and moves the mail password between its field and the keychain. Construction
 * builds the fields, registers the logic service, connects the model to its own changed signal and
 * then asks for the stored password, in that order. The main tab's state arrives through
 * adjustToModel as a full pass or through doUpdate by field name. Two members steer the password
 * traffic: the value last exchanged with the keychain, and a flag that a newer value has been
 * seen.
 */
#include "core/models/GlobalDataModel.h"

#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/ModelXml.h"
#include "core/models/MiscInternalLogicService.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/ToolTable.h"
#include "platform/CredentialStore.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

// One text serves as field name, entry in the secret list and keychain key. Changing it would
// leave a password stored under the old key unread.
const QString passwordField = QStringLiteral("sslEmailSMTPPassword");
// The blanks are part of the separator, so "a:*:b" counts as a single entry. initFields puts the
// same text between a language and its switch.
const QString sourceSeparator = QStringLiteral(" :*: ");

// The entry of a multi-source path ("a :*: b") that belongs to the current
// source; empty when the index lies outside the entries.
QString currentEntry(const VidraxModel *mainTab, const QString &field)
{
    const QString text = mainTab->getString(field);
    if (text.isEmpty())
        return QString();
    // A text without the separator is returned for whatever source is current; currentSourceTitle
    // is not consulted.
    if (!text.contains(sourceSeparator))
        return text;
    // Empty parts are kept so that positions still match the source numbers: if the second of
    // three sources has no entry, the third is still found at index 2.
    const QStringList entries = text.split(sourceSeparator, Qt::KeepEmptyParts);
    // currentSourceTitle counts from 1. For "a :*: b" the value 2 gives index 1 and so "b", while
    // 0 gives -1 and 3 gives 2, both outside the two entries, and the result is empty.
    const int index = mainTab->getInt(QStringLiteral("currentSourceTitle")) - 1;
    return (index >= 0 && index < entries.size()) ? entries.at(index) : QString();
}

// An empty entry stays empty without asking getFolder, so a main tab without output or input
// clears the folder fields that follow it.
QString folderOf(const QString &entry)
{
    return entry.isEmpty() ? QString() : getFolder(entry);
}

// Secret values must take part in no comparison; an old file may still hold one.
void dropSecretElements(QDomDocument &document, const QStringList &secrets)
{
    // Matches are gathered first and removed in a second loop. The node list follows the document,
    // so removing inside the first loop would move later elements down and skip some of them.
    QList<QDomElement> doomed;
    const QDomNodeList data = document.elementsByTagName(QStringLiteral("VidraxData"));
    for (int i = 0; i < data.size(); ++i) {
        const QDomElement element = data.at(i).toElement();
        if (secrets.contains(element.attribute(QStringLiteral("name"))))
            doomed << element;
    }
    // QDom elements are handles to shared nodes, so the removal takes effect in the caller's
    // document although the list holds copies.
    for (QDomElement &element : doomed)
        element.parentNode().removeChild(element);
}

} // namespace

GlobalDataModel::GlobalDataModel(QObject *parent)
    : VidraxModel(parent)
    , m_toolTable(new QHash<QString, QString>())
{
    // The name is used as the root element in equalsDefaults and as the stem of the defaults file,
    // so changing it also changes which file is looked for.
    setObjectName(QStringLiteral("GlobalDataModel"));
    initFields();
    registerService(MiscInternalLogicService::instance());
    // Connected after initFields, so that building the fields cannot reach followOwnChanges, and
    // before the keychain is read, so that a loaded password does pass through it.
    connect(this, &VidraxModel::changed, this, &GlobalDataModel::followOwnChanges);
    loadPasswordFromKeychain();
}

GlobalDataModel::~GlobalDataModel()
{
    // This is the table toolPaths hands out; a pointer obtained there must not be used once the
    // model is gone.
    delete m_toolTable;
}

// The one list of tool keys for this model: initFields makes a field for each key and toolPaths
// reads the same keys back, so the two cannot drift apart.
QStringList GlobalDataModel::toolNames()
{
    return ToolTable::modelToolKeys();
}

// Only hands out the names; the constructor does not pass them to addExcludedFields itself. The
// password is not listed because addSecretFields already keeps it out of the XML form, and
// pageSelection is not listed either, which is why equalsDefaults skips its line on its own.
QStringList GlobalDataModel::savedFormExclusions()
{
    static const QStringList names{
        QStringLiteral("audioHandling"), QStringLiteral("outputDir"), QStringLiteral("needsYuv2convertion"),
        QStringLiteral("currentVideo"), QStringLiteral("currentAudio"), QStringLiteral("currentSubtitle"),
        QStringLiteral("videoInput"), QStringLiteral("currentAngle"), QStringLiteral("cpuCount"),
        QStringLiteral("cpuCountLabel"), QStringLiteral("avcCodec"), QStringLiteral("hardwareValue"),
        QStringLiteral("mpeg2Decoder"), QStringLiteral("mencoderHasFaac"), QStringLiteral("mencoderHasLame"),
        QStringLiteral("mencoderHasLavc"), QStringLiteral("mencoderHasFdkAac"), QStringLiteral("ffmpegHasLame"),
        QStringLiteral("ffmpegHasFaac"), QStringLiteral("ffmpegHasLibvo"), QStringLiteral("ffmpegHasVorbis"),
        QStringLiteral("ffmpegHasLibAss"), QStringLiteral("ffmpegHasFdkAac"),
        QStringLiteral("ffmpegHasLibBluray"), QStringLiteral("mplayerHasLibBluray"),
        QStringLiteral("ffmpegHasAudioFilter"), QStringLiteral("32bitffmpeg"),
        QStringLiteral("dgvdecnvAvailable"), QStringLiteral("dotNetFourPlusPresent"),
        QStringLiteral("avisynthSubTilePresent"), QStringLiteral("menus"), QStringLiteral("qtStyle"),
        QStringLiteral("qtStyleStack"), QStringLiteral("windowStyle"), QStringLiteral("customFontPath"),
        QStringLiteral("customFontCache"), QStringLiteral("defaultVidraxPath"), QStringLiteral("ircGroup"),
        QStringLiteral("emailGroup")};
    return names;
}

QString GlobalDataModel::passwordKey()
{
    return passwordField;
}

// Gives each field its type, start value and limits. A last argument of false means the field
// starts disabled, which is separate from its value: a bool field added with false, false is both
// off and disabled. The other methods address fields by these exact texts, so a renamed field has
// to be renamed there too.
void GlobalDataModel::initFields()
{
    // Tool paths: only files that can be started are taken.
    for (const QString &tool : toolNames())
        addToolPathField(tool, QString());

    // Folders and locations.
    addStringField(QStringLiteral("defaultVidraxPath"), QString());
    addStringField(QStringLiteral("defaultInputPath"), QString());
    addStringField(QStringLiteral("defaultOutputPath"), QString());
    addStringField(QStringLiteral("defaultTempPath"), QString());
    addStringField(QStringLiteral("outputDir"), QString());
    addStringField(QStringLiteral("videoInput"), QString());
    // These two switches are read by adjustToMainTabOutput and adjustToMainTabInput. When on, they
    // make defaultTempPath follow the output folder and defaultOutputPath follow the input folder.
    addBoolField(QStringLiteral("adjustTempToOutput"), false);
    addBoolField(QStringLiteral("adjustOutputToInput"), false);
    addStringField(QStringLiteral("customFontPath"), QString());
    addStringField(QStringLiteral("customFontCache"), QString());
    addStringField(QStringLiteral("import"), QString());

    // Detected tool capabilities and components.
    for (const char *name : {"mencoderHasFaac", "mencoderHasLame", "mencoderHasLavc", "mencoderHasFdkAac",
                             "ffmpegHasLame", "ffmpegHasFaac", "ffmpegHasLibvo", "ffmpegHasVorbis",
                             "ffmpegHasLibAss", "ffmpegHasFdkAac", "ffmpegHasLibBluray", "mplayerHasLibBluray"})
        addBoolField(QString::fromLatin1(name), false, false);
    // Unlike the capabilities in the loop above, this field and the ones after it start enabled.
    addBoolField(QStringLiteral("ffmpegHasAudioFilter"), false);
    addBoolField(QStringLiteral("32bitffmpeg"), false);
    addBoolField(QStringLiteral("dgvdecnvAvailable"), false);
    addBoolField(QStringLiteral("dotNetFourPlusPresent"), false);
    addBoolField(QStringLiteral("avisynthSubTilePresent"), false);

    // Input analysis and source selection.
    addBoolField(QStringLiteral("analyseFirst"), false);
    addBoolField(QStringLiteral("limitDtsHDAnalyse"), true);
    addBoolField(QStringLiteral("checkMkvFramerate"), false);
    addBoolField(QStringLiteral("scanMKVsForStreched"), false);
    addStringField(QStringLiteral("ignoreInputExtensions"), QString());
    addStringField(QStringLiteral("onlySupportInputExtensions"), QString());
    addBoolField(QStringLiteral("ignoreInputDelay"), false);
    const QStringList dvdTitles{tr("longest"), tr("longest from largest VTS"), tr("first from largest VTS"),
                                tr("smallest from average large VTS"), tr("first")};
    // The default is taken from the list itself, so it is one of the choices in any translation.
    // It also means that putting another entry first changes the default; the other list fields
    // filled with first() behave the same way.
    addListField(QStringLiteral("autoDVDTitleSelect"), dvdTitles.first(), dvdTitles);
    addRangeField(QStringLiteral("dvdTitleMinimumLength"), 10, 0, 8196, 1);
    addBoolField(QStringLiteral("dvdNavInsteadOfDVD"), false);
    addBoolField(QStringLiteral("extractDVDAudioWithMPlayer"), true);
    addBoolField(QStringLiteral("ignoreMpls"), true);
    addStringField(QStringLiteral("ignoreMplsWidget"), QString());
    addRangeField(QStringLiteral("ignoreMplsBelow"), 15, 0, 360, 1);
    addRangeField(QStringLiteral("ignoreEntriesWithLessThanAudio"), 1, 0, 999, 1);
    addRangeField(QStringLiteral("ignoreEntriesWithMoreThanAudio"), 10, 0, 999, 1);
    addRangeField(QStringLiteral("ignoreEntriesWithLessThanVideo"), 1, 0, 999, 1);
    addRangeField(QStringLiteral("ignoreEntriesWithMoreThanVideo"), 3, 0, 999, 1);
    // Both size limits start at their loosest end, 1 and 51200, so the default window spans the
    // whole range the two fields allow.
    addRangeField(QStringLiteral("ignoreEntriesWithLessThanMB"), 1, 1, 51200, 1);
    addRangeField(QStringLiteral("ignoreEntriesWithMoreThanMB"), 51200, 2, 51200, 1);
    addBoolField(QStringLiteral("useOnlyLongestVideoFromMpls"), false);
    addBoolField(QStringLiteral("mplsSelectWithFFmpeg"), true);
    addBoolField(QStringLiteral("analyseMPLSwithMediaInfo"), false);
    addBoolField(QStringLiteral("preferOriginalAspectRatio"), true);
    addBoolField(QStringLiteral("preferOriginalFrameRate"), false);
    addBoolField(QStringLiteral("preferOriginalResolution"), true);
    addBoolField(QStringLiteral("alwaysExtractTimecodes"), false);
    addBoolField(QStringLiteral("collectKeyFrames"), false);

    // Automatic stream handling.
    addBoolField(QStringLiteral("audioHandling"), true);
    // A copy, so that the extra entry in front does not end up in the shared language table, which
    // is read again below to build the switches.
    QStringList languageChoices = languages;
    languageChoices.insert(0, tr("none"));
    addListField(QStringLiteral("selectAudioWithLang"), languageChoices.first(), languageChoices);
    addListField(QStringLiteral("selectSubtitleWithLang"), languageChoices.first(), languageChoices);
    addBoolField(QStringLiteral("getFirstLanguage"), true);
    // Builds one switch per language, all off. For two languages x and y the text becomes "x :*:
    // false ### y :*: false". The entry "none" is not among them because the loop walks the table
    // and not the extended choices.
    QStringList switches;
    switches.reserve(languages.size());
    for (const QString &language : languages)
        switches << language + sourceSeparator + QLatin1String("false");
    const QString allOff = switches.join(QLatin1String(" ### "));
    // Both fields start from the same text but are separate afterwards; a language switched on in
    // one stays off in the other.
    addStringField(QStringLiteral("languageOnlyMulti"), allOff, false);
    addStringField(QStringLiteral("audioLanguageOnlyMulti"), allOff, false);
    addBoolField(QStringLiteral("limitSubExtraction"), false);
    addBoolField(QStringLiteral("limitAudioAll"), false);
    addBoolField(QStringLiteral("audioLangPassthrough"), true);
    addBoolField(QStringLiteral("passthroughAudioTitle"), true);
    addBoolField(QStringLiteral("videoLanguagePassthrough"), true);
    addBoolField(QStringLiteral("videoTitlePassthrough"), true);
    addBoolField(QStringLiteral("passthoughMkvAudioForcedDefault"), true);
    addBoolField(QStringLiteral("passthoughMkvSubtitleForcedDefault"), true);
    addBoolField(QStringLiteral("searchForcedSubtitles"), false);
    addBoolField(QStringLiteral("autoPassthroughSubtitle"), false);
    addBoolField(QStringLiteral("autoEmbedSubtitle"), false, false);
    addBoolField(QStringLiteral("forceMencoderSubtitleEmbedding"), false);
    addBoolField(QStringLiteral("skipExistingSubs"), true);
    addBoolField(QStringLiteral("autoExtractFonts"), true);
    addBoolField(QStringLiteral("ignoreAudioOnNoSound"), true);
    addBoolField(QStringLiteral("clearAudioQueueOnInputChange"), true);
    addBoolField(QStringLiteral("showExternalSubtitle"), false);

    // Decoding, extraction and processing.
    addBoolField(QStringLiteral("preferFFmpeg"), false);
    addBoolField(QStringLiteral("forceDecoderCFR"), false);
    addBoolField(QStringLiteral("rawDecoder"), false);
    const QStringList mpeg2Decoders{tr("no preference"), tr("ffmpeg12"), tr("mpeg12")};
    addListField(QStringLiteral("mpeg2Decoder"), mpeg2Decoders.first(), mpeg2Decoders);
    // The thread switch starts on, and so its value field below starts enabled.
    addBoolField(QStringLiteral("lavThreads"), true);
    // One thread is what a one-processor machine can give.
    addRangeField(QStringLiteral("lavThreadsValue"), 2, 1, 8, 1);
    addBoolField(QStringLiteral("needsYuv2convertion"), false);
    addBoolField(QStringLiteral("forceFFmpegExtraction"), false);
    addBoolField(QStringLiteral("preferFFmpegBlurayExtraction"), true);
    addBoolField(QStringLiteral("fixPositivAudioDelaysThroughFFmpeg"), false);
    addBoolField(QStringLiteral("useDelayCut"), false);
    addBoolField(QStringLiteral("extractAsWav"), false);
    addBoolField(QStringLiteral("multithreadSox"), true);
    addBoolField(QStringLiteral("useSoxForWavGeneration"), true);
    addBoolField(QStringLiteral("mkvClusterSeek"), false);
    addBoolField(QStringLiteral("mkvAttachmentExtractPassthrough"), true);
    const QStringList hardware{tr("unrestricted"), tr("DXVA"), tr("Blu-ray/AVCHD")};
    addListField(QStringLiteral("hardwareValue"), hardware.first(), hardware, false);
    addBoolField(QStringLiteral("avcCodec"), true);
    addBoolField(QStringLiteral("cutSupport"), false);
    addBoolField(QStringLiteral("useFilmdintToLowerFps"), true);
    addBoolField(QStringLiteral("useBadIndex"), false);
    addBoolField(QStringLiteral("autoRunMPlayerIndexAnalysis"), false);
    addBoolField(QStringLiteral("flipRGB"), true);

    // AviSynth.
    addBoolField(QStringLiteral("alwaysUseAvisynth"), false);
    addBoolField(QStringLiteral("enableAvisynthForDVD"), false);
    addRangeField(QStringLiteral("avisynthStack"), 1, 0, 1, 1);
    addBoolField(QStringLiteral("doubleMTAutoThreads"), false);
    addBoolField(QStringLiteral("disableAvisynthForCropView"), false);
    addBoolField(QStringLiteral("appendAvisynthSkriptToComments"), false);
    addBoolField(QStringLiteral("hSplitFilterPreview"), false);

    // Output file names.
    addStringField(QStringLiteral("prefix"), QString());
    addStringField(QStringLiteral("suffix"), QString());
    addBoolField(QStringLiteral("generateTitleInfo"), false);
    addBoolField(QStringLiteral("generateChapterInfo"), false);
    addBoolField(QStringLiteral("useChapterNames"), false);
    addBoolField(QStringLiteral("addChapterTime"), false);
    addBoolField(QStringLiteral("folderPrefix"), false);
    addBoolField(QStringLiteral("addInternalID"), true);
    addBoolField(QStringLiteral("addAudioID"), true);
    addBoolField(QStringLiteral("addDelay"), true);
    addStringField(QStringLiteral("outputGroup"), QString());

    // Containers and muxing.
    const QStringList containers{tr("mp4"), tr("mkv"), tr("webm"), tr("m2ts"), tr("avi"), tr("raw"), tr("mov")};
    addListField(QStringLiteral("defaultContainer"), containers.first(), containers);
    addBoolField(QStringLiteral("mp4Hinting"), false);
    addBoolField(QStringLiteral("mp4FlatStore"), false);
    addBoolField(QStringLiteral("mp4ManualFastStart"), false);
    // Starts disabled to match mp4ManualFastStart, which starts off. splitOutputEach with
    // splitOutput and debugLevel with createDebug are paired in the same way, so a changed default
    // of the switch needs the partner's enabled flag changed with it.
    addRangeField(QStringLiteral("mp4ManualFastStartValue"), 0, 0, 10000, 1, false);
    addBoolField(QStringLiteral("itunesCompatible"), false);
    addBoolField(QStringLiteral("addAvcBrand"), true);
    addBoolField(QStringLiteral("signalPAROne"), true);
    addBoolField(QStringLiteral("splitOutput"), false);
    addRangeField(QStringLiteral("splitOutputEach"), 700, 1, 48877568, 1, false);
    addBoolField(QStringLiteral("linkMkvFiles"), true);
    addBoolField(QStringLiteral("noMuxAndSplit"), false);
    addBoolField(QStringLiteral("disableMkvHeadCompression"), true);
    addBoolField(QStringLiteral("mkvNoSimpleBlocks"), false);
    addBoolField(QStringLiteral("mkvNoLacing"), false);
    addBoolField(QStringLiteral("mkvNoCueDur"), false);
    addBoolField(QStringLiteral("mkvNoCueRelPos"), false);
    // Plain text; the mkvmerge call splits it into separate arguments.
    addStringField(QStringLiteral("customMkvmergeAddition"), QString());
    addBoolField(QStringLiteral("aviFFmpegMuxing"), false);
    const QStringList fourccs{QStringLiteral("XVID"), QStringLiteral("DX50")};
    addListField(QStringLiteral("mpeg4fourcc"), fourccs.first(), fourccs);
    addBoolField(QStringLiteral("createIso"), false);
    addBoolField(QStringLiteral("keepIntermediate"), false);
    addBoolField(QStringLiteral("createSampleFile"), false);

    // Tags; any stable order of the labels serves.
    QStringList tagLabels = mkvtags.keys();
    tagLabels.sort(Qt::CaseSensitive);
    // value(0) gives an empty text when the tag table has no entries, where first() would require
    // at least one.
    addListField(QStringLiteral("mkvTags"), tagLabels.value(0), tagLabels);
    addStringField(QStringLiteral("tagAdditionValue"), QString());
    addBoolField(QStringLiteral("autoloadContainerTags"), false);
    addBoolField(QStringLiteral("clearContainerTagsOnSourceChange"), true);
    addBoolField(QStringLiteral("saveTagInfos"), false);

    // Thumbnails.
    addBoolField(QStringLiteral("generateThumbnails"), false);
    const QStringList thumbnailFormats{tr("JPG"), tr("PNG")};
    addListField(QStringLiteral("thumbnailFormat"), thumbnailFormats.first(), thumbnailFormats, false);
    const QStringList frequencies{tr("after"), tr("every"), tr("middle")};
    addListField(QStringLiteral("thumbnailFrequencyType"), frequencies.first(), frequencies);
    addRangeField(QStringLiteral("thumbnailFrequency"), 1, 1, 900000, 1);
    const QStringList resolutions{tr("input"), tr("custom")};
    addListField(QStringLiteral("thumbResolutionType"), resolutions.first(), resolutions);
    // Width and height start disabled, in line with the resolution type, whose first choice is
    // "input" and not "custom".
    addRangeField(QStringLiteral("thumbnailWidth"), 48, 48, 8196, 1, false);
    addRangeField(QStringLiteral("thumbnailHeight"), 48, 48, 8196, 1, false);
    const QStringList fittings{tr("resize and letterbox"), tr("resize and crop"), tr("resize")};
    addListField(QStringLiteral("thumbFitting"), fittings.first(), fittings);

    // Jobs and processor use.
    addRangeField(QStringLiteral("cpuCount"), 2, 1, 64, 1);
    addStringField(QStringLiteral("cpuCountLabel"), QString(), false);
    addBoolField(QStringLiteral("optimizeJobs"), true);
    addBoolField(QStringLiteral("onlyShowPrecentInProgress"), false);

    // Window and behaviour.
    addBoolField(QStringLiteral("showToolTips"), true);
    addBoolField(QStringLiteral("showToolTipSideBar"), false);
    addBoolField(QStringLiteral("minimizeToTray"), true);
    addBoolField(QStringLiteral("alwaysStayOnTop"), false);
    addBoolField(QStringLiteral("simpleMainWindowMode"), false);
    addBoolField(QStringLiteral("warnOnClose"), true);
    addBoolField(QStringLiteral("warnOnDiffConfig"), false);
    addBoolField(QStringLiteral("saveDefaultsOnClose"), false);
    // The choices are the full paths of the sheets found on disk while the model is being built,
    // with the entry for no sheet in front. A sheet added later does not appear until the list is
    // set again.
    QStringList styles = listStyleSheets();
    styles.insert(0, tr("default"));
    addListField(QStringLiteral("qtStyle"), styles.first(), styles);
    // The list always holds the "default" entry. Without any sheet its size is 1 and the field
    // starts at 1; with one sheet the size is 2 and it starts at 0.
    addRangeField(QStringLiteral("qtStyleStack"), styles.size() < 2 ? 1 : 0, 0, 1, 1);
    const QStringList windowStyles{tr("default"), QStringLiteral("windows"), QStringLiteral("cleanlooks"),
                                   QStringLiteral("plastique")};
    addListField(QStringLiteral("windowStyle"), windowStyles.first(), windowStyles);
    const QStringList menus{tr("Automation"), tr("Input"), tr("Container Settings"), tr("Filename Generation"),
                            tr("MKV Tags"), tr("Thumbnail Settings"), tr("Output"), tr("Internals"),
                            tr("Profiles"), tr("Path"), tr("Tools"), tr("View"), tr("Communication")};
    addListField(QStringLiteral("menus"), menus.first(), menus);
    addRangeField(QStringLiteral("pageSelection"), 0, 0, 11, 1);

    // Defaults management: choices come from the main window at run time.
    addListField(QStringLiteral("importer"), QString(), QStringList());
    addListField(QStringLiteral("resetDefaultValue"), QString(), QStringList());
    addListField(QStringLiteral("reloadDefaultValue"), QString(), QStringList());
    addListField(QStringLiteral("saveDefaultValue"), QString(), QStringList());

    // Diagnostics.
    addBoolField(QStringLiteral("createReport"), false);
    addBoolField(QStringLiteral("createDebug"), false);
    addRangeField(QStringLiteral("debugLevel"), 4, 0, 9, 1, false);

    // Notifications; ports cover the whole port range.
    addStringField(QStringLiteral("sslEmailFrom"), QString());
    addStringField(QStringLiteral("sslEmailTo"), QString());
    addStringField(QStringLiteral("sslEmailSMTPUser"), QString());
    addStringField(passwordField, QString());
    // Marking the field as secret keeps its value out of the XML form and masks it in traces.
    // equalsDefaults relies on this as well: its current side then carries no password element.
    addSecretFields(QStringList{passwordField});
    addStringField(QStringLiteral("sslEmailSMTPServer"), QString());
    addRangeField(QStringLiteral("sslEmailSMTPPort"), 465, 1, 65535, 1);
    addStringField(QStringLiteral("ircUser"), QString());
    addStringField(QStringLiteral("ircNick"), QString());
    addStringField(QStringLiteral("ircChannel"), QString());
    addStringField(QStringLiteral("ircServer"), QString());
    addRangeField(QStringLiteral("ircPort"), 9999, 1, 65535, 1);
    addStringField(QStringLiteral("ircGroup"), QString(), false);
    addStringField(QStringLiteral("emailGroup"), QString(), false);

    // Current input state.
    addStringField(QStringLiteral("currentVideo"), QStringLiteral("0"));
    addStringField(QStringLiteral("currentAudio"), QStringLiteral("0"));
    addStringField(QStringLiteral("currentSubtitle"), QStringLiteral("0"));
    addRangeField(QStringLiteral("currentAngle"), 0, 0, 100, 1);
}

// ---------------------------------------------------------------- tool table

QHash<QString, QString> *GlobalDataModel::toolPaths()
{
    for (const QString &tool : toolNames())
        m_toolTable->insert(tool, getString(tool));
    return m_toolTable;
}

// ------------------------------------------------------- following the input

void GlobalDataModel::adjustToModel(const VidraxModel *other)
{
    if (other && other->objectName() == QLatin1String("MainTabModel"))
        adjustToMainTab(other);
}

// The order decides who wins. With the two follow switches on, the first two steps write
// defaultTempPath and defaultOutputPath from the output and input folders, and the last two then
// replace them with the main tab's tempPath and defaultOutputDir, even when those are empty. Each
// step writes through setValue and can therefore announce a change of its own.
void GlobalDataModel::adjustToMainTab(const VidraxModel *mainTab)
{
    adjustToMainTabOutput(mainTab);
    adjustToMainTabInput(mainTab);
    setValue(QStringLiteral("currentAngle"), QString::number(mainTab->getInt(QStringLiteral("videoAngle"))));
    adjustToMainTabTempPath(mainTab);
    adjustToMainTabOutputDir(mainTab);
}

// Takes the folder of the current source's output. For an entry outside the list the folder is
// empty, and that empty text is written too, so no folder of an earlier source is left behind.
void GlobalDataModel::adjustToMainTabOutput(const VidraxModel *mainTab)
{
    const QString folder = folderOf(currentEntry(mainTab, QStringLiteral("output")));
    setValue(QStringLiteral("outputDir"), folder);
    if (getBool(QStringLiteral("adjustTempToOutput")))
        setValue(QStringLiteral("defaultTempPath"), folder);
}

// videoInput receives the whole entry of the current source, whereas defaultOutputPath receives
// only its folder, and only while adjustOutputToInput is on.
void GlobalDataModel::adjustToMainTabInput(const VidraxModel *mainTab)
{
    const QString input = currentEntry(mainTab, QStringLiteral("input"));
    setValue(QStringLiteral("videoInput"), input);
    if (getBool(QStringLiteral("adjustOutputToInput")))
        setValue(QStringLiteral("defaultOutputPath"), folderOf(input));
}

// Copies the text as it stands, without picking an entry by source or cutting it down to a folder;
// adjustToMainTabOutputDir does the same.
void GlobalDataModel::adjustToMainTabTempPath(const VidraxModel *mainTab)
{
    setValue(QStringLiteral("defaultTempPath"), mainTab->getString(QStringLiteral("tempPath")));
}

void GlobalDataModel::adjustToMainTabOutputDir(const VidraxModel *mainTab)
{
    setValue(QStringLiteral("defaultOutputPath"), mainTab->getString(QStringLiteral("defaultOutputDir")));
}

// Follows single changes by field name. Unlike adjustToModel it does not look at the sender's
// object name, so it must be fed from a model that has the main tab's fields.
void GlobalDataModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    // An empty change set names no field and is answered with the output rule alone, not with the
    // full pass of adjustToMainTab.
    if (changes.isEmpty()) {
        adjustToMainTabOutput(model);
        return;
    }
    // Every rule whose name arrived runs, in a fixed order: a change set that
    // holds both a new input and its derived output must update both folders.
    if (changes.contains(QStringLiteral("output")))
        adjustToMainTabOutput(model);
    if (changes.contains(QStringLiteral("input")))
        adjustToMainTabInput(model);
    // Stands after the output rule on purpose of precedence: if "output" and "tempPath" arrive
    // together while adjustTempToOutput is on, defaultTempPath is written twice and ends up with
    // the main tab's tempPath.
    if (changes.contains(QStringLiteral("tempPath")))
        adjustToMainTabTempPath(model);
    if (changes.contains(QStringLiteral("defaultOutputDir")))
        adjustToMainTabOutputDir(model);
    if (changes.contains(QStringLiteral("videoAngle")))
        setValue(QStringLiteral("currentAngle"), QString::number(model->getInt(QStringLiteral("videoAngle"))));
}

// ---------------------------------------------------------------- styles

QStringList GlobalDataModel::listStyleSheets()
{
    const QString folder = QDir(Platform::programFolder()).filePath(QStringLiteral("styles"));
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        return QStringList();
    QStringList sheets;
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        // The filter does not leave out the entries "." and "..", so the walk delivers them; their
        // paths end in a dot. Folders are skipped as well, so one named "x.qss" is not taken for a
        // sheet.
        if (path.endsWith(QLatin1Char('.')) || walk.fileInfo().isDir())
            continue;
        // The ending is compared without regard to case, so "Dark.QSS" is taken too.
        if (path.endsWith(QLatin1String(".qss"), Qt::CaseInsensitive))
            sheets << path;
    }
    return sheets;
}

// ------------------------------------------------------ comparing the defaults

bool GlobalDataModel::equalsDefaults(const QString &settingsFolder)
{
    QDomDocument current;
    toXml(objectName(), current);
    const QString path = QDir(relativeToAbsolutePath(settingsFolder))
                             .filePath(objectName() + QLatin1String("Defaults.xml"));
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        sendMessage(POPUP, MessageText(tr("Couldn't open %1!")).arg(path));
        return false;
    }
    QDomDocument saved;
    if (!saved.setContent(&file)) {
        sendMessage(POPUP, MessageText(tr("Couldn't load content of %1!")).arg(path));
        return false;
    }
    file.close();
    // The current side has no secret elements, so one left in the stored file would add to its
    // line count and be reported as a difference in the settings.
    dropSecretElements(saved, secretFields());

    // Both through the text form with a fixed attribute order: QDom's own
    // order changes from run to run and would show phantom differences.
    const QStringList currentLines = ModelXml::xmlText(current).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList savedLines = ModelXml::xmlText(saved).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Lines are compared by position, which only makes sense for equal counts. The check also
    // keeps the loop below, which runs over the current lines, inside the saved ones.
    if (currentLines.size() != savedLines.size()) {
        sendMessage(POPUP, tr("current and default representation have a different element count,.."));
        return false;
    }
    QStringList differences;
    for (int i = 0; i < currentLines.size(); ++i) {
        // Trimming removes indentation and a carriage return at the end of the line, so
        // differences in layout alone do not count.
        const QString now = currentLines.at(i).trimmed();
        const QString before = savedLines.at(i).trimmed();
        // Lines that mention these names are passed over whatever they hold, since the open page
        // is not a setting worth a warning. They still took part in the line count above.
        if (now.contains(QLatin1String("autoPage")) || now.contains(QLatin1String("miscPage"))
            || now.contains(QLatin1String("pageSelection")))
            continue;
        if (now != before)
            differences << QStringLiteral("\r\n %1\r\nand\r\n %2\r\ndiffer").arg(now, before);
    }
    if (!differences.isEmpty())
        sendMessage(POPUP, tr("Warning, current profile and default differ"), differences);
    return differences.isEmpty();
}

// ---------------------------------------------------------------- password

void GlobalDataModel::loadPasswordFromKeychain()
{
    // The answer may come after the model has been destroyed. The guarded pointer is then null and
    // the callback leaves without touching any member.
    QPointer<GlobalDataModel> self(this);
    Platform::credentialStore()->readSecret(passwordKey(), [self](bool ok, const QString &secret,
                                                                  const QString &error) {
        if (!self)
            return;
        if (!ok) {
            // Nothing stored yet is the usual case; the error text holds no secret.
            sendMessage(INTERNALS, QStringLiteral("mail password not read from the keychain"), error);
            return;
        }
        // A password typed or migrated meanwhile is newer than the stored one.
        if (self->m_passwordTouched || secret.isEmpty())
            return;
        // Must be noted before the field is set. The set call announces the change,
        // followOwnChanges compares the field with this member, finds them equal and stops; in the
        // other order the password just read would be written straight back.
        self->m_keychainPassword = secret;
        self->set(passwordField, QStringLiteral("value"), QVariant(secret));
    });
}

// Brings the keychain in line with the given password: an empty one deletes the entry, any other
// is written. The result reaches done, which decides for a password from a file whether that file
// may be rewritten without it.
void GlobalDataModel::storePassword(const QString &password, SecretStored done)
{
    // Noted when the request is made, not when it succeeds, so a change notice arriving in the
    // meantime for the same password does not start a second request.
    m_keychainPassword = password;
    if (password.isEmpty()) {
        Platform::credentialStore()->deleteSecret(passwordKey(), [done](bool ok, const QString &error) {
            if (!ok)
                sendMessage(INFO, QStringLiteral("mail password not removed from the keychain"), error);
            // followOwnChanges passes nullptr because it does not wait for a result, and calling
            // an empty function object would throw. The callbacks here use no member of the model,
            // so they can still run after it is gone.
            if (done)
                done(ok);
        });
        return;
    }
    Platform::credentialStore()->writeSecret(passwordKey(), password, [done](bool ok, const QString &error) {
        if (!ok)
            sendMessage(ERROR, MessageText(QCoreApplication::translate("GlobalDataModel",
                                                           "Couldn't store the mail password in the keychain: %1"))
                                   .arg(error));
        if (done)
            done(ok);
    });
}

// Runs for the model's own changed signal, whether the password was typed, loaded from the
// keychain or read from a file.
void GlobalDataModel::followOwnChanges(const VidraxModel *, const QSet<QString> &changes)
{
    if (!changes.contains(passwordField))
        return;
    // From here on a late answer to loadPasswordFromKeychain is dropped, so it cannot overwrite
    // the newer value.
    m_passwordTouched = true;
    const QString password = getValue(passwordField).toString();
    // Only a value the keychain does not yet have is stored. The change set names fields and not
    // properties, so a mere change of the enabled state also gets this far and ends here.
    if (password != m_keychainPassword)
        storePassword(password, nullptr);
}

// Moves a password found in a stored XML form into the keychain and the field. Other secret fields
// go to the base, which sets them and answers false, so the file keeps them.
void GlobalDataModel::takeSecretFromFile(const QString &field, const QString &value, SecretStored done)
{
    if (field != passwordField) {
        VidraxModel::takeSecretFromFile(field, value, std::move(done));
        return;
    }
    m_passwordTouched = true;
    // Stored before the field is set: storePassword notes the value at once, so the notice from
    // the set call finds nothing new and the keychain is written a single time. The flag above is
    // raised first for the same reason of order, since an answer to the initial read must not
    // replace the value from the file.
    storePassword(value, std::move(done));
    set(field, QStringLiteral("value"), QVariant(value));
}
