/*
 * Keeps the state of the input tab as named fields and brings it in line with other models. The
 * constructor declares every field with its start value. After that, data comes in two ways:
 * adjustToModel takes over the present state of another model as a whole, while doUpdate takes
 * only the fields named as changed. Both recognise the sender of program-wide settings by its
 * object name and pass its values through copyTable, which maps a setting's name to the field
 * here, its type and any side effect. Other models are handled by small rules that copy a value or
 * switch a dependent option off. Choices are stored as translated texts, so comparisons have to
 * use translated() as well.
 */
#include "input/maintab/MainTabModel.h"

#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/ToolTable.h"
#include "input/maintab/MainTabInternalLogicService.h"

#include <QCoreApplication>

namespace {

// Translation context for the texts looked up through translated(). It has to match the context
// name in the translation files; otherwise Qt finds no entry and returns the source text
// unchanged.
const char *const context = "MainTabModel";

// Selects the getter used to read the global value. ToolPath is read as a string just like Text,
// but a single change of it is also reported as a message.
enum class Copy : quint8 { Text, Bool, Int, ToolPath };
// What happens besides the copy when a single setting changes. Emit raises updateInfoTools after
// the value is stored; LibBlurayMessage does that too and sends a message before the copy. A whole
// adjustment ignores both and emits once at its end.
enum class Extra : quint8 { None, Emit, LibBlurayMessage };

// One row of the copy table: a program-wide setting and its copy here.
struct CopyRow {
    // Name of the setting in the global model, compared exactly and with case. It is the search
    // key of the table and has to be unique, because the lookup stops at the first row that
    // matches.
    const char *globalField;
    // Name of the field in this model. It often differs from the global name, as with "prefix",
    // which lands in "outputGenerationPrefix".
    const char *field;
    Copy kind;
    // Whether a reported change of this one setting is copied at once. With false, as for the two
    // MB limits, the new value arrives only with the next whole adjustment.
    bool onChange;
    // Whether a whole adjustment copies the row. With false, as for dvdNavInsteadOfDVD, only a
    // reported change brings the value over.
    bool onAdjust;
    Extra extra;
};

// In the order a whole adjustment copies them.
const CopyRow copyTable[] = {
    {"defaultInputPath", "defaultInputDir", Copy::Text, true, true, Extra::None},
    {"defaultOutputPath", "defaultOutputDir", Copy::Text, true, true, Extra::None},
    {"defaultTempPath", "tempPath", Copy::Text, true, true, Extra::Emit},
    {"defaultContainer", "defaultContainer", Copy::Text, true, true, Extra::None},
    {"adjustTempToOutput", "tempToOutputPath", Copy::Bool, true, true, Extra::None},
    {"adjustOutputToInput", "outputToInputPath", Copy::Bool, true, true, Extra::None},
    {"autoDVDTitleSelect", "autoDVDSelect", Copy::Text, true, true, Extra::None},
    {"limitDtsHDAnalyse", "restrictDtsHDAnalyse", Copy::Bool, true, true, Extra::None},
    {"checkMkvFramerate", "checkMkvFps", Copy::Bool, true, true, Extra::None},
    {"ffmpegHasLibBluray", "ffmpegHasLibBluray", Copy::Bool, true, true, Extra::LibBlurayMessage},
    {"mplayerHasLibBluray", "mplayerHasLibBluray", Copy::Bool, true, true, Extra::LibBlurayMessage},
    {"analyseMPLSwithMediaInfo", "analyseMPLSwithMediaInfo", Copy::Bool, true, true, Extra::Emit},
    // Tool paths; the path field takes only a program file that can be started.
    {"ffmpeg", "tools_ffmpeg", Copy::ToolPath, true, true, Extra::None},
    {"FrameCounter", "tools_framecounter", Copy::ToolPath, true, true, Extra::None},
    {"FLVExtractCL", "tools_flvextractcl", Copy::ToolPath, true, true, Extra::None},
    {"mplayer", "tools_mplayer", Copy::ToolPath, true, true, Extra::None},
    {"mencoder", "tools_mencoder", Copy::ToolPath, true, true, Extra::None},
    {"MediaInfo", "tools_mediainfo", Copy::ToolPath, true, true, Extra::None},
    {"mkvextract", "tools_mkvextract", Copy::ToolPath, true, true, Extra::None},
    {"mkvinfo", "tools_mkvinfo", Copy::ToolPath, true, true, Extra::None},
    {"MP4Box", "tools_MP4Box", Copy::ToolPath, true, true, Extra::None},
    {"mp4fpsmod", "tools_mp4fpsmod", Copy::ToolPath, true, true, Extra::None},
    {"tsMuxeR", "tools_tsMuxeR", Copy::ToolPath, true, true, Extra::None},
    {"telxcc", "tools_telxcc", Copy::ToolPath, true, true, Extra::None},
    {"mkvmerge", "tools_mkvmerge", Copy::ToolPath, true, true, Extra::None},
    {"clipmeter", "tools_clipmeter", Copy::ToolPath, true, true, Extra::None},
    {"vStripFree", "tools_vStripFree", Copy::ToolPath, true, true, Extra::None},
    {"analyseFirst", "analyseFirstVob", Copy::Bool, true, true, Extra::Emit},
    {"scanMKVsForStreched", "scanMKVsStreched", Copy::Bool, true, true, Extra::None},
    {"cutSupport", "cutSupport", Copy::Bool, true, true, Extra::None},
    {"prefix", "outputGenerationPrefix", Copy::Text, true, true, Extra::None},
    {"suffix", "outputGenerationSuffix", Copy::Text, true, true, Extra::None},
    {"folderPrefix", "outputGenerationFolderPrefix", Copy::Bool, true, true, Extra::None},
    {"searchForcedSubtitles", "lookForForcedSubtitles", Copy::Bool, true, true, Extra::None},
    {"ignoreMplsBelow", "ignoreEntriesBelow", Copy::Int, true, true, Extra::None},
    {"ignoreEntriesWithLessThanVideo", "ignoreEntriesWithLessThanVideo", Copy::Int, true, true, Extra::None},
    {"ignoreEntriesWithLessThanAudio", "ignoreEntriesWithLessThanAudio", Copy::Int, true, true, Extra::None},
    {"ignoreEntriesWithMoreThanVideo", "ignoreEntriesWithMoreThanVideo", Copy::Int, true, true, Extra::None},
    {"ignoreEntriesWithMoreThanAudio", "ignoreEntriesWithMoreThanAudio", Copy::Int, true, true, Extra::None},
    {"ignoreEntriesWithMoreThanMB", "ignoreEntriesWithMoreThanMB", Copy::Int, false, true, Extra::None},
    {"ignoreEntriesWithLessThanMB", "ignoreEntriesWithLessThanMB", Copy::Int, false, true, Extra::None},
    {"selectAudioWithLang", "selectAudioWithLang", Copy::Text, true, true, Extra::None},
    {"selectSubtitleWithLang", "selectSubtitleWithLang", Copy::Text, true, true, Extra::None},
    {"autoPassthroughSubtitle", "subtitlePassthroughAll", Copy::Bool, true, true, Extra::None},
    {"languageOnlyMulti", "limitSubLang", Copy::Text, true, true, Extra::None},
    {"generateTitleInfo", "generateTitleInfo", Copy::Bool, true, true, Extra::None},
    {"generateChapterInfo", "generateChapterInfo", Copy::Bool, true, true, Extra::None},
    {"useChapterNames", "useChapterNames", Copy::Bool, true, true, Extra::None},
    {"alwaysExtractTimecodes", "extractTimecodesFromInput", Copy::Bool, true, true, Extra::None},
    {"skipExistingSubs", "skipSubtitle", Copy::Bool, true, true, Extra::None},
    {"ignoreInputExtensions", "ignoreInputExtensions", Copy::Text, true, true, Extra::None},
    {"onlySupportInputExtensions", "onlySupportInputExtensions", Copy::Text, true, true, Extra::None},
    {"autoRunMPlayerIndexAnalysis", "interlaceCheck", Copy::Bool, true, true, Extra::None},
    {"autoEmbedSubtitle", "autoEmbedSubtitle", Copy::Bool, true, true, Extra::None},
    {"useOnlyLongestVideoFromMpls", "useOnlyLongestVideoFromMpls", Copy::Bool, true, true, Extra::None},
    {"mplsSelectWithFFmpeg", "mplsSelectWithFFmpeg", Copy::Bool, true, true, Extra::None},
    {"dvdNavInsteadOfDVD", "dvdNavInsteadOfDVD", Copy::Bool, true, false, Extra::None},
};

} // namespace

// The field texts are translated while initFields runs here, so a translator has to be installed
// before the model is built. If it came later, the stored texts would stay in the old language and
// no longer equal what translated() returns.
MainTabModel::MainTabModel(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("MainTabModel"));
    initFields();
    registerService(&mainTabInternalLogicService());
}

MainTabModel::~MainTabModel() = default;

// Gives the text in the language active at the time of the call; without a matching entry Qt
// returns the source text itself. Code that stores or compares a choice goes through here so that
// both sides have the same wording.
QString MainTabModel::translated(const char *text)
{
    return QCoreApplication::translate(context, text);
}

// The first entry is also the start value of videoHandling, so reordering the list changes the
// default. Codec names stay untranslated; only the last two entries depend on the language.
QStringList MainTabModel::videoHandlingChoices()
{
    return {QStringLiteral("x264"),    QStringLiteral("Xvid"),       QStringLiteral("VP8/9"),
            QStringLiteral("x265"),    QStringLiteral("Kvazaar"),    QStringLiteral("ProRes"),
            QStringLiteral("CUDA H.264"), QStringLiteral("DivX265"), translated("passthrough"),
            translated("ignore")};
}

// "ignore" comes first and is therefore the start value of audioHandling. As long as it stays
// selected, followCurrentSource leaves the source title alone.
QStringList MainTabModel::audioHandlingChoices()
{
    return {translated("ignore"), translated("custom"), translated("auto add (first)"),
            translated("auto add (all)"), translated("passthrough all")};
}

// Shared by currentContainer and defaultContainer, which both start with the first entry, mp4.
QStringList MainTabModel::containerChoices()
{
    return {QStringLiteral("mp4"),  QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("m2ts"),
            QStringLiteral("avi"),  QStringLiteral("raw"), QStringLiteral("mov")};
}

QStringList MainTabModel::targetStructureChoices()
{
    return {QStringLiteral("Blu-ray"), QStringLiteral("AVCHD")};
}

// Start value of selectionStart. Until something else is stored, a reader of that field gets this
// text and not an empty string, so an emptiness test does not reveal a missing selection.
QString MainTabModel::selectionStartPlaceholder()
{
    return translated("( - start time -");
}

// Counterpart for selectionEnd, with the same effect on readers of that field.
QString MainTabModel::selectionEndPlaceholder()
{
    return translated("- end time - )");
}

// Declares the fields that the rest of the class reads and writes by name. A name used in
// copyTable or in a follow method has to match one declared here letter for letter, since the
// compiler cannot check strings.
void MainTabModel::initFields()
{
    const bool off = false;
    // "none" is put in front of the languages so that the start value of the two language
    // selections is itself one of the choices.
    const QStringList languageChoices = QStringList() << translated("none") << languages;

    addRangeField(QStringLiteral("cutStack"), 1, 0, 2, 1);
    addListField(QStringLiteral("videoHandling"), videoHandlingChoices().first(), videoHandlingChoices());
    addListField(QStringLiteral("audioHandling"), audioHandlingChoices().first(), audioHandlingChoices());
    addRangeField(QStringLiteral("currentSourceTitle"), 1, 1, 65554, 1, off);
    addRangeField(QStringLiteral("currentVideoTitle"), 1, 1, 255, 1, off);
    // Starts without any choices; as long as the list is empty, followCurrentAudio rejects every
    // value.
    addListField(QStringLiteral("currentAudioTitle"), QString(), QStringList(), off);
    addListField(QStringLiteral("currentSubtitleTitle"), QString(), QStringList(), off);
    addRangeField(QStringLiteral("currentChapterStart"), 1, 1, 255, 1, off);
    addRangeField(QStringLiteral("currentChapterEnd"), 1, 1, 255, 1, off);
    addStringField(QStringLiteral("currentSelectionLength"), QString(), off);
    addBoolField(QStringLiteral("subtitleInPreview"), false, off);
    addBoolField(QStringLiteral("DVDSupport"), false);
    addBoolField(QStringLiteral("taggingSupport"), false);
    addBoolField(QStringLiteral("subtitleSupport"), false);
    addBoolField(QStringLiteral("chapterSupport"), true);
    addBoolField(QStringLiteral("Config"), true);
    addStringField(QStringLiteral("input"), QString());
    addStringField(QStringLiteral("defaultInputDir"), QString());
    addStringField(QStringLiteral("output"), QString());
    addStringField(QStringLiteral("defaultOutputDir"), QString());
    addStringField(QStringLiteral("tempPath"), QString());
    addStringField(QStringLiteral("selectionStart"), selectionStartPlaceholder(), off);
    addStringField(QStringLiteral("selectionEnd"), selectionEndPlaceholder(), off);
    addListField(QStringLiteral("currentContainer"), containerChoices().first(), containerChoices());
    addListField(QStringLiteral("defaultContainer"), containerChoices().first(), containerChoices());
    addBoolField(QStringLiteral("generateOutputName"), false);
    addBoolField(QStringLiteral("generateStructure"), false);
    addListField(QStringLiteral("targetStructure"), targetStructureChoices().first(), targetStructureChoices(), off);
    addBoolField(QStringLiteral("outputToInputPath"), false);
    addBoolField(QStringLiteral("tempToOutputPath"), false);
    // A plain text field rather than a list, so no set of allowed values is declared with it. The
    // start value is translated, like the choices above.
    addStringField(QStringLiteral("autoDVDSelect"), translated("longest"));
    addBoolField(QStringLiteral("restrictDtsHDAnalyse"), true);
    addBoolField(QStringLiteral("checkMkvFps"), false);
    // Tool paths take only a startable program (or nothing), whatever a
    // defaults file or a global profile says.
    for (const ToolTable::Tool *tool : ToolTable::tools()) {
        // Tools without a field name for this tab are skipped. For the others the name comes from
        // ToolTable, and it has to agree with the "tools_" names in copyTable for a global path to
        // reach its field.
        if (tool->mainTabField)
            addToolPathField(ToolTable::mainTabField(*tool), QString());
    }
    // Kept as text because the start value "?" is not a number. QString::toInt would turn it into
    // 0, so a reader has to check the conversion result to tell an unknown count from a real zero.
    addStringField(QStringLiteral("frameCount"), QStringLiteral("?"));
    addBoolField(QStringLiteral("analyseFirstVob"), false);
    addBoolField(QStringLiteral("BluraySupport"), false);
    addDoubleRangeField(QStringLiteral("cutStartTime"), 0.0, 0.0, 86400.0, 1.0);
    addDoubleRangeField(QStringLiteral("cutEndTime"), 0.0, 0.0, 86400.0, 1.0);
    addStringField(QStringLiteral("outputGenerationSuffix"), QString(), off);
    addStringField(QStringLiteral("outputGenerationPrefix"), QString(), off);
    addBoolField(QStringLiteral("warnOnClose"), true);
    addBoolField(QStringLiteral("lookForForcedSubtitles"), false);
    addBoolField(QStringLiteral("allSubtitles"), false, off);
    addBoolField(QStringLiteral("ignoreMpls"), true);
    addRangeField(QStringLiteral("ignoreEntriesBelow"), 15, 0, 360, 1);
    addRangeField(QStringLiteral("ignoreEntriesWithLessThanVideo"), 1, 0, 999, 1);
    addRangeField(QStringLiteral("ignoreEntriesWithMoreThanVideo"), 3, 0, 999, 1);
    addRangeField(QStringLiteral("ignoreEntriesWithLessThanAudio"), 1, 0, 999, 1);
    addRangeField(QStringLiteral("ignoreEntriesWithMoreThanAudio"), 10, 0, 999, 1);
    addRangeField(QStringLiteral("ignoreEntriesWithLessThanMB"), 1, 1, 51200, 1);
    addRangeField(QStringLiteral("ignoreEntriesWithMoreThanMB"), 51200, 2, 51200, 1);
    addListField(QStringLiteral("selectAudioWithLang"), translated("none"), languageChoices);
    addListField(QStringLiteral("selectSubtitleWithLang"), translated("none"), languageChoices);
    addRangeField(QStringLiteral("restrictStack"), 0, 0, 2, 1);
    // Starts with "none" as its only choice, which is also the selected value.
    addListField(QStringLiteral("restrictValue"), translated("none"), QStringList() << translated("none"));
    addBoolField(QStringLiteral("autoAddAllSubtitle"), false);
    addBoolField(QStringLiteral("outputGenerationFolderPrefix"), false);
    addStringField(QStringLiteral("limitSubLang"), QString());
    addBoolField(QStringLiteral("generateChapterInfo"), false);
    addBoolField(QStringLiteral("generateTitleInfo"), false);
    addRangeField(QStringLiteral("videoAngle"), 0, 0, 1, 1);
    addBoolField(QStringLiteral("extractTimecodesFromInput"), false);
    addListField(QStringLiteral("avCombos"), QString(), QStringList());
    addBoolField(QStringLiteral("ignoreInputDelay"), false);
    addBoolField(QStringLiteral("selectAudioSubForTitleByLang"), false);
    addBoolField(QStringLiteral("skipSubtitle"), true);
    addBoolField(QStringLiteral("scanMKVsStreched"), false);
    addStringField(QStringLiteral("stretchLabel"), translated("none"));
    addStringField(QStringLiteral("vfwDecoders"), QString());
    addStringField(QStringLiteral("ignoreInputExtensions"), QString());
    addStringField(QStringLiteral("onlySupportInputExtensions"), QString());
    addBoolField(QStringLiteral("autoCropping"), false);
    addBoolField(QStringLiteral("subtitlePassthroughAll"), false);
    addBoolField(QStringLiteral("interlaceCheck"), false);
    addBoolField(QStringLiteral("autoEmbedSubtitle"), false);
    addBoolField(QStringLiteral("useOnlyLongestVideoFromMpls"), false);
    addBoolField(QStringLiteral("encodeEachTitle"), false, off);
    addStringField(QStringLiteral("chapter_Queue"), QString());
    addBoolField(QStringLiteral("useChapterNames"), false);
    addStringField(QStringLiteral("currentVTS"), QString());
    addBoolField(QStringLiteral("ffmpegHasLibBluray"), false);
    addBoolField(QStringLiteral("mplayerHasLibBluray"), false);
    addBoolField(QStringLiteral("mplsSelectWithFFmpeg"), true);
    addBoolField(QStringLiteral("cutSupport"), false);
    addListField(QStringLiteral("cutkeyStart"), QString(), QStringList());
    addListField(QStringLiteral("cutkeyEnd"), QString(), QStringList());
    addBoolField(QStringLiteral("analyseMPLSwithMediaInfo"), false);
    addBoolField(QStringLiteral("dvdNavInsteadOfDVD"), false);
}

// ------------------------------------------------------------ other models

void MainTabModel::adjustToModel(const VidraxModel *other)
{
    if (!other)
        return;
    const QString name = other->objectName();
    if (name == QLatin1String("GlobalDataModel")) {
        adjustToGlobal(other);
    } else if (name == QLatin1String("SubtitleModel")) {
        // Works in one direction: showing an external subtitle turns the preview subtitle off, but
        // hiding it again does not turn the preview back on.
        if (other->getBool(QStringLiteral("showExternalSubtile")))
            setValue(QStringLiteral("subtitleInPreview"), false);
    } else if (name == QLatin1String("ChapterModel")) {
        // The chapter list is taken over only here; doUpdate has no branch for "chapters", so a
        // change reported there does not refresh chapter_Queue.
        setValue(QStringLiteral("chapter_Queue"), other->getString(QStringLiteral("chapters")));
        setValue(QStringLiteral("currentSourceTitle"), other->getInt(QStringLiteral("currentVideoSource")));
    } else if (name == QLatin1String("FilteringModel")) {
        setValue(QStringLiteral("autoCropping"), other->getBool(QStringLiteral("autoCropSource")));
    } else if (name == QLatin1String("cudaH264Model") || name == QLatin1String("x264Model")) {
        // Both encoder models carry the same two hardware fields. Without a restriction the
        // structure option goes off at once; the hardware value is then checked in either case and
        // can switch it off as well.
        if (!other->getBool(QStringLiteral("hardwareRestriction")))
            setValue(QStringLiteral("generateStructure"), false);
        followHardwareValue(other, QStringLiteral("hardwareValue"));
    }
}

// Handles only the fields listed in changes and reads their new values from the model. Apart from
// the global model, the sender's name does not matter: a field name such as "hardwareValue"
// triggers its rule whichever model reports it.
void MainTabModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model || changes.isEmpty())
        return;
    // Global settings have their own names and go through copyTable. The return keeps them out of
    // the field rules below.
    if (model->objectName() == QLatin1String("GlobalDataModel")) {
        updateFromGlobal(model, changes);
        return;
    }
    // A QSet has no fixed order, so the rules must not rely on one running before another. The two
    // hardware rules meet this: both can only switch generateStructure off, so the result is the
    // same either way.
    for (const QString &field : changes) {
        if (field == QLatin1String("showExternalSubtile")) {
            if (model->getBool(field))
                setValue(QStringLiteral("subtitleInPreview"), false);
        } else if (field == QLatin1String("currentAudio")) {
            followCurrentAudio(model, field);
        } else if (field == QLatin1String("currentSource")) {
            followCurrentSource(model, field);
        } else if (field == QLatin1String("stretchLabel")) {
            setValue(QStringLiteral("stretchLabel"), model->getString(field));
        } else if (field == QLatin1String("hardwareRestriction")) {
            if (!model->getBool(field))
                setValue(QStringLiteral("generateStructure"), false);
        } else if (field == QLatin1String("hardwareValue")) {
            followHardwareValue(model, field);
        } else if (field == QLatin1String("autoCropSource")) {
            setValue(QStringLiteral("autoCropping"), model->getBool(field));
        } else if (field == QLatin1String("currentVideoSource")) {
            // Applies whatever audioHandling says, unlike the "currentSource" rule, which is
            // skipped while audio is ignored.
            setValue(QStringLiteral("currentSourceTitle"), model->getInt(field));
        }
    }
}

// Copies the rows marked onAdjust in table order, without messages. Passing false for single holds
// back the signal of each row, so listeners are told once, after the last value is stored, and do
// not react to a half-copied state.
void MainTabModel::adjustToGlobal(const VidraxModel *global)
{
    for (const CopyRow &row : copyTable) {
        if (row.onAdjust)
            copyGlobalField(global, QString::fromLatin1(row.globalField), false);
    }
    emit updateInfoTools();
}

void MainTabModel::updateFromGlobal(const VidraxModel *global, const QSet<QString> &changes)
{
    // Names that copyTable does not know are passed over: copyGlobalField returns false for them
    // and the result is not needed here.
    for (const QString &field : changes)
        copyGlobalField(global, field, true);
}

// Finds the row for a global setting and copies its value. With single set, the call stands for
// one reported change: onChange is respected and messages and signals are sent. Without it the
// value is copied quietly, and the caller has already checked onAdjust. Returns true only if a
// value was passed to setValue.
bool MainTabModel::copyGlobalField(const VidraxModel *global, const QString &globalField, bool single)
{
    for (const CopyRow &row : copyTable) {
        if (globalField != QLatin1String(row.globalField))
            continue;
        // The setting is known but not to be followed live. As names are unique there is no other
        // row to look for, so the search ends here.
        if (single && !row.onChange)
            return false;
        const QString field = QString::fromLatin1(row.field);
        // Sent before the copy and with the global name, for example "ffmpegHasLibBluray
        // changed,...".
        if (single && row.extra == Extra::LibBlurayMessage)
            sendMessage(MAINTAB, globalField + QLatin1String(" changed,..."));
        // The getter has to fit the type of the setting. There is no default branch, so a compiler
        // that warns about unhandled enum values can point here when Copy gets a new kind.
        switch (row.kind) {
        case Copy::ToolPath:
            if (single)
                copyToolPath(field, global, globalField);
            else
                setValue(field, global->getString(globalField));
            break;
        case Copy::Text:
            setValue(field, global->getString(globalField));
            break;
        case Copy::Bool:
            setValue(field, global->getBool(globalField));
            break;
        case Copy::Int:
            setValue(field, global->getInt(globalField));
            break;
        }
        // Comes after setValue so that a slot connected directly already reads the new value from
        // this model.
        if (single && (row.extra == Extra::Emit || row.extra == Extra::LibBlurayMessage))
            emit updateInfoTools();
        // Ends the search at the first match. A second row with the same global name would never
        // be reached, not even in a whole adjustment, because that also looks rows up by name.
        return true;
    }
    return false;
}

// Reports the change and then stores the path. The field name must begin with "tools_", because
// that many characters are cut off for the message: "tools_mediainfo" gives "mediainfo
// changed,...", which can differ in case from the global name "MediaInfo".
void MainTabModel::copyToolPath(const QString &field, const VidraxModel *global, const QString &globalField)
{
    sendMessage(MAINTAB, field.mid(int(qstrlen("tools_"))) + QLatin1String(" changed,..."));
    setValue(field, global->getString(globalField));
}

// Switches generateStructure off when another hardware target is chosen. An empty value or
// "Blu-ray/AVCHD" leaves the option as it is; the method never switches it on. The comparison uses
// the translation from this class's context, so the other model has to deliver the same wording.
void MainTabModel::followHardwareValue(const VidraxModel *model, const QString &field)
{
    const QString value = model->getString(field);
    if (value.isEmpty() || value == translated("Blu-ray/AVCHD"))
        return;
    sendMessage(MAINTAB,
                MessageText(tr("Disabled generate structure, x264->Restriction Settings->Hardware changed to: %1")).arg(value));
    setValue(QStringLiteral("generateStructure"), false);
}

// Lets currentSourceTitle follow the source number of another model, except while audioHandling is
// "ignore". With "custom" selected and a reported source of 3, for example, 3 is passed on; with
// "ignore" the title keeps its old value.
void MainTabModel::followCurrentSource(const VidraxModel *model, const QString &field)
{
    if (getString(QStringLiteral("audioHandling")) == translated("ignore"))
        return;
    setValue(QStringLiteral("currentSourceTitle"), model->getInt(field));
}

// Accepts the reported audio entry only if it is already among the choices of currentAudioTitle.
// The list therefore has to be filled before the change arrives; a value that comes too early is
// dropped and not remembered.
void MainTabModel::followCurrentAudio(const VidraxModel *model, const QString &field)
{
    const QStringList choices = getElements(QStringLiteral("currentAudioTitle"));
    const QString value = model->getString(field);
    // A list whose first entry is blank counts as having no audio. The isEmpty test has to stay in
    // front, because first() must not be called on an empty list.
    if (choices.isEmpty() || choices.first().trimmed().isEmpty() || value.isEmpty() || !choices.contains(value))
        return;
    setValue(QStringLiteral("currentAudioTitle"), value);
}
