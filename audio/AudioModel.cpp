/*
 * Holds the audio settings as named fields with defaults and ranges, and keeps some of them in
 * step with the global, muxing and main tab models. The constructor creates the fields first and
 * registers the rule services afterwards, so rules only see later changes. adjustToModel copies
 * the complete set of followed values from another model, while doUpdate handles just the names
 * reported as changed. A guard shared by all audio models watches the custom sox remix text and
 * puts the last accepted text back when a new one is refused.
 */
#include "audio/AudioModel.h"

#include "audio/AudioInternalLogicService.h"

#include "core/helpers/SoxRemix.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModelService.h"
#include "core/tables/Vocabularies.h"

namespace {

// Used both to create the field and to recognise it in the guard, so the two cannot drift apart.
const QString soxCustomField = QStringLiteral("soxCustom");

// Refuses a custom remix text that sox would not read as a remix
// channel list, wherever it comes from (the tab, a defaults file, a
// profile): the field goes back to the value it had.
class SoxCustomGuard : public VidraxModelService
{
public:
    SoxCustomGuard() { m_name = QStringLiteral("AudioSoxCustomGuard"); }

    // Runs after the new text has been stored. An accepted text is remembered for its model
    // exactly as typed, including outer blanks, because isSoxRemix trims only its own copy. A
    // refused text is reported and then replaced. Changes of other properties, such as the enabled
    // state, are ignored.
    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override
    {
        if (field != soxCustomField || property != QLatin1String("value"))
            return;
        const QString text = value.toString();
        if (AudioModel::isSoxRemix(text)) {
            m_lastGood.insert(model, text);
            return;
        }
        sendMessage(ERROR, MessageText(AudioModel::tr("The custom sox remix \"%1\" is not a channel list sox can read "
                                                      "(channel numbers with optional v or p gains, joined "
                                                      "by commas, one word per output channel); it was not "
                                                      "taken."))
                               .arg(text));
        // For a model without an accepted text value() gives an empty one, which is also the
        // field's default. Either way the text written here passes isSoxRemix, so a check set off
        // by this write ends there and cannot loop. Example: after "1 2" was accepted, a refused
        // text brings "1 2" back.
        setValue(model, field, m_lastGood.value(model));
    }

    // Entries are keyed by address. Without this, a new model created at the address of a deleted
    // one would inherit its last accepted text.
    void forget(const VidraxModel *model) { m_lastGood.remove(model); }

private:
    // The last accepted text of each model; the rules run after a value was
    // stored, so the refused one has to be replaced by it.
    QHash<const VidraxModel *, QString> m_lastGood;
};

// One guard serves all audio models, which is why it keeps its accepted texts per model. It is
// created on the first call.
SoxCustomGuard *soxCustomGuard()
{
    static SoxCustomGuard guard;
    return &guard;
}

// A followed model that lacks a field reads as not set, without a complaint.
bool boolOf(const VidraxModel *model, const QString &name)
{
    return model->hasField(name) && model->getBool(name);
}

// The text counterpart of boolOf: a missing field reads as empty, so callers cannot tell it from a
// field that is empty.
QString textOf(const VidraxModel *model, const QString &name)
{
    return model->hasField(name) ? model->getString(name) : QString();
}

} // namespace

// The logic service is optional: with a null pointer the model has its fields and the remix guard,
// but none of the audio rules.
AudioModel::AudioModel(QObject *parent, VidraxModelService *logicService)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("AudioModel"));
    initFields();
    // The tab excludes these too; kept out here already so that no profile
    // or defaults file can reach the queue or the current stream's facts.
    addExcludedFields(xmlExcludedFields());
    // Registered after the fields: building the model must run no rule.
    if (logicService)
        registerService(logicService);
    registerService(soxCustomGuard());
}

AudioModel::~AudioModel()
{
    soxCustomGuard()->forget(this);
    clear();
}

VidraxModelService *AudioModel::defaultLogicService()
{
    return AudioInternalLogicService::instance();
}

// The names must be spelled exactly as in initFields. A new field that describes the current
// stream, the queue or the installed tools belongs here too, otherwise it is not kept out of the
// stored settings. The list is built once and shared by later calls.
QStringList AudioModel::xmlExcludedFields()
{
    static const QStringList names{
        QStringLiteral("audioQueue"),        QStringLiteral("grabDelay"),
        QStringLiteral("currentAudio"),      QStringLiteral("audioInput"),
        QStringLiteral("audioProfiles"),     QStringLiteral("multiInput"),
        QStringLiteral("audioUpDown"),       QStringLiteral("audioOnlyPreview"),
        QStringLiteral("audioIDLabel"),      QStringLiteral("audioLangLabel"),
        QStringLiteral("currentSource"),     QStringLiteral("targetChannelCount"),
        QStringLiteral("audioBitrateLabel"), QStringLiteral("audioFormatLabel"),
        QStringLiteral("stretchLabel"),      QStringLiteral("videoDelayLabel"),
        QStringLiteral("samplerateLabel"),   QStringLiteral("audioChannelLabel"),
        QStringLiteral("dcaAvailable"),      QStringLiteral("oggAvailable"),
        QStringLiteral("reencodeGroup"),     QStringLiteral("streamFps"),
        QStringLiteral("containerFps"),      QStringLiteral("mp3Available"),
        QStringLiteral("aftenAvailable"),    QStringLiteral("ac3Available"),
        QStringLiteral("aacAvailable"),      QStringLiteral("faacAvailable"),
        QStringLiteral("qaacAvailable"),     QStringLiteral("fhgAvailable"),
        QStringLiteral("neroAvailable"),     QStringLiteral("audioDialNormLabel"),
        QStringLiteral("menus"),             QStringLiteral("downMix"),
        QStringLiteral("fdkAvailable"),      QStringLiteral("ffmpegHasFdkAac"),
        QStringLiteral("main_audioHandling"), QStringLiteral("audioDelay")};
    return names;
}

// Range fields take the default, the lower and upper bound and the step: audioQuality starts at 75
// within 1 to 100 in steps of 1. List fields take their default by position from a shared table,
// so reordering a table changes the default, and at() needs that position to exist: audioBitrates
// must have at least eleven entries for at(10). No rule runs here, so the defaults have to fit
// together as written, for example bitrateEncode on and qualityEncode off.
void AudioModel::initFields()
{
    // Placeholder for the stream labels until facts about a stream are known. As a channel label,
    // "?" counts as stereo in the channel rules.
    const QString unknown = tr("?");
    addStringField(QStringLiteral("audioInput"), QString(), true);
    addBoolField(QStringLiteral("grabDelay"), true, true);
    addListField(QStringLiteral("currentAudio"), QString(), QStringList(), false);
    addBoolField(QStringLiteral("reencodeAudio"), false, true);
    addStringField(QStringLiteral("reencodeGroup"), QString(), false);
    addListField(QStringLiteral("audioTargetFormat"), audioFormats.at(0), audioFormats, true);
    // Of the AAC encoder switches this one starts on, while useQaac, useFaac and useFDKAac below
    // start off. A changed default here has to be matched there.
    addBoolField(QStringLiteral("useNeroAAC"), true, true);
    addBoolField(QStringLiteral("useAften"), false, true);
    addRangeField(QStringLiteral("emptyMode"), 0, 0, 2, 1, true);
    addListField(QStringLiteral("audioTargetBitrate"), audioBitrates.at(10), audioBitrates, true);
    addBoolField(QStringLiteral("bitrateEncode"), true, true);
    addBoolField(QStringLiteral("qualityEncode"), false, true);
    addBoolField(QStringLiteral("cbrMP3"), false, false);
    addRangeField(QStringLiteral("audioQuality"), 75, 1, 100, 1, false);
    addBoolField(QStringLiteral("keepInputSampleRate"), false, true);
    addListField(QStringLiteral("targetSamplerate"), audioSampleRates.at(3), audioSampleRates, true);
    addDoubleRangeField(QStringLiteral("audioGain"), 0.0, -100.0, 100.0, 0.01, true);
    addBoolField(QStringLiteral("autoAudioGain"), false, true);
    addBoolField(QStringLiteral("manualAudioGain"), true, true);
    addStringField(QStringLiteral("audioQueue"), QString(), true);
    addRangeField(QStringLiteral("audioDelay"), 0, -60000, 60000, 1, true);
    addListField(QStringLiteral("aacProfile"), aacProfiles.at(3), aacProfiles, true);
    addBoolField(QStringLiteral("audioOnlyPreview"), false, true);
    addBoolField(QStringLiteral("downsampleDTSHD"), false, true);
    addBoolField(QStringLiteral("downsampleTrueHDtoAC3"), false, true);
    addBoolField(QStringLiteral("autoPassthrough"), false, true);
    addRangeField(QStringLiteral("stackedExtras"), 0, 0, 6, 1, true);
    addStringField(QStringLiteral("audioLangLabel"), unknown, false);
    addStringField(QStringLiteral("audioIDLabel"), unknown, false);
    addStringField(QStringLiteral("audioFormatLabel"), unknown, false);
    addStringField(QStringLiteral("audioBitrateLabel"), unknown, false);
    addStringField(QStringLiteral("audioChannelLabel"), unknown, false);
    addStringField(QStringLiteral("samplerateLabel"), unknown, false);
    addStringField(QStringLiteral("videoDelayLabel"), unknown, false);
    addListField(QStringLiteral("audioProfiles"), QString(), QStringList(), true);
    addStringField(QStringLiteral("multiInput"), QString(), false);
    // These bounds are only a start; adjustToMain and doUpdate replace them with those of the main
    // tab's currentSourceTitle.
    addRangeField(QStringLiteral("currentSource"), 1, 0, 65554, 1, false);
    addBoolField(QStringLiteral("needsFFmpeg"), false, true);
    addBoolField(QStringLiteral("clearOnAVInputChange"), true, true);
    addBoolField(QStringLiteral("customAddCurrent"), false, true);
    addBoolField(QStringLiteral("customAddAll"), false, true);
    addListField(QStringLiteral("upDownMix"), downmixModes.at(0), downmixModes, true);
    // Starts with the same table entry as upDownMix above, so both agree before any rule has run.
    // Of the two, only downMix is listed in xmlExcludedFields.
    addStringField(QStringLiteral("downMix"), downmixModes.at(0), true);
    addBoolField(QStringLiteral("audioUpDown"), true, false);
    // AudioModelMediator::handleTrigger writes a position of audioMenuPages here, so the upper
    // bound of 1 covers two pages and has to grow with that table.
    addRangeField(QStringLiteral("stackedAudio"), 0, 0, 1, 1, true);
    addBoolField(QStringLiteral("signalHeAac"), false, true);
    addBoolField(QStringLiteral("audioEncoding"), true, false);
    addBoolField(QStringLiteral("audioFiltering"), false, false);
    addBoolField(QStringLiteral("changeAudioSpeed"), false, true);
    // Both values start at 25, so they describe no change of speed until one of them is edited.
    // The lower bound of 0.0001 keeps zero out of either.
    addDoubleRangeField(QStringLiteral("audioSpeedFrom"), 25.0, 0.0001, 1000.0, 0.0001, false);
    addDoubleRangeField(QStringLiteral("audioSpeedTo"), 25.0, 0.0001, 1000.0, 0.0001, false);
    addBoolField(QStringLiteral("adjustPitch"), false, false);
    addRangeField(QStringLiteral("audioEncFilterStack"), 0, 0, 1, 1, true);
    addBoolField(QStringLiteral("mkvDefault"), false, true);
    addBoolField(QStringLiteral("mkvDefaultForNewSource"), false, true);
    addBoolField(QStringLiteral("ignoreInputOfSourceDelay"), false, true);
    addBoolField(QStringLiteral("passthoughMkvFlags"), false, true);
    addBoolField(QStringLiteral("useQaac"), false, true);
    addBoolField(QStringLiteral("aacAlac"), false, false);
    addListField(QStringLiteral("qaacBitrateMode"), qaacBitrateModes.at(0), qaacBitrateModes, false);
    // Kept as text although it is a number. "2" agrees with the "?" channel label above, which
    // counts as stereo.
    addStringField(QStringLiteral("targetChannelCount"), QStringLiteral("2"), false);
    addBoolField(QStringLiteral("keepDownMix"), false, true);
    addListField(QStringLiteral("wavCoding"), pcmSampleFormats.at(0), pcmSampleFormats, true);
    addListField(QStringLiteral("wavContainer"), wavContainers.at(0), wavContainers, true);
    addBoolField(QStringLiteral("dtsByteSwap"), false, true);
    // AudioModelMediator compares this text with the choices of MainTabModel, so the wording has
    // to agree with the entry for ignoring audio.
    addStringField(QStringLiteral("main_audioHandling"), tr("ignore"), true);
    addBoolField(QStringLiteral("fixInputStreamWithDelayCut"), false, true);
    addStringField(QStringLiteral("stretchLabel"), QString(), false);
    addBoolField(QStringLiteral("useMkvStretch"), true, true);
    addListField(QStringLiteral("mkvStretchHandling"), stretchHandlingModes.at(1), stretchHandlingModes, true);
    addDoubleRangeField(QStringLiteral("mkvStretchValue"), 0.0, 0.0, 120.0, 0.00001, false);
    addStringField(QStringLiteral("containerFps"), QString(), false);
    addStringField(QStringLiteral("streamFps"), QString(), false);
    addRangeField(QStringLiteral("flacCompLevel"), 5, 0, 8, 1, true);
    addBoolField(QStringLiteral("compensateAacEncDelay"), true, true);
    addRangeField(QStringLiteral("soxCustomStack"), 0, 0, 1, 1, true);
    addStringField(soxCustomField, QString(), true);
    addRangeField(QStringLiteral("fhgaacStack"), 0, 0, 1, 1, true);
    addStringField(QStringLiteral("useFhgAac"), QString(), true);
    addRangeField(QStringLiteral("aacBitrateStack"), 0, 0, 2, 1, true);
    addListField(QStringLiteral("fhgBitrateMode"), fhgBitrateModes.at(0), fhgBitrateModes, true);
    addRangeField(QStringLiteral("aacVBRAbcStack"), 0, 0, 2, 1, true);
    addRangeField(QStringLiteral("fhgVbrMode"), 4, 1, 6, 1, true);
    addBoolField(QStringLiteral("oggAvailable"), true, true);
    addBoolField(QStringLiteral("dcaAvailable"), true, true);
    addBoolField(QStringLiteral("aacAvailable"), true, true);
    addBoolField(QStringLiteral("aftenAvailable"), true, true);
    addBoolField(QStringLiteral("ac3Available"), true, true);
    addBoolField(QStringLiteral("neroAvailable"), true, true);
    addBoolField(QStringLiteral("fhgAvailable"), true, true);
    addBoolField(QStringLiteral("qaacAvailable"), true, true);
    addBoolField(QStringLiteral("opusAvailable"), true, true);
    addBoolField(QStringLiteral("mp3Available"), true, true);
    addBoolField(QStringLiteral("faacAvailable"), true, true);
    addBoolField(QStringLiteral("fdkAvailable"), true, true);
    addRangeField(QStringLiteral("qualityStack"), 0, 0, 3, 1, false);
    addRangeField(QStringLiteral("lameVBR"), 5, 0, 9, 1, true);
    addRangeField(QStringLiteral("opusTargetBitrate"), 128, 6, 2048, 1, true);
    addRangeField(QStringLiteral("faacQuality"), 100, 10, 500, 1, true);
    addBoolField(QStringLiteral("useLame"), false, true);
    addBoolField(QStringLiteral("useFaac"), false, true);
    addDoubleRangeField(QStringLiteral("oggQuality"), 3.0, -2.0, 10.0, 0.01, true);
    addBoolField(QStringLiteral("mkvForcedAudio"), false, true);
    addListField(QStringLiteral("dynamicRangeCompressionMode"), drcModeNames.at(0), drcModeNames, true);
    addBoolField(QStringLiteral("useFDKAac"), false, true);
    addRangeField(QStringLiteral("dynamicRangeCompressionStack"), 0, 0, 1, 1, true);
    addRangeField(QStringLiteral("dynamicRangeCompressionRange"), 54, 0, 80, 1, true);
    addRangeField(QStringLiteral("dynamicRangeCompressionLimit"), 15, 0, 80, 1, true);
    addRangeField(QStringLiteral("opusComplexity"), 10, 0, 10, 1, true);
    addListField(QStringLiteral("opusFrameSize"), opusFrameSizes.at(3), opusFrameSizes, true);
    addRangeField(QStringLiteral("opusExpectedLoss"), 0, 0, 100, 1, true);
    addRangeField(QStringLiteral("opusMaxDelay"), 1000, 0, 1000, 1, true);
    addBoolField(QStringLiteral("opusUncoupled"), false, true);
    addBoolField(QStringLiteral("changePitch"), false, true);
    // Multiplier and divisor both have a lower bound above zero, so the divisor can never be 0
    // within its range.
    addDoubleRangeField(QStringLiteral("pitchMulValue"), 25.0, 0.0001, 1000.0, 0.0001, false);
    addDoubleRangeField(QStringLiteral("pitchDivValue"), 1.0, 0.0001, 1000.0, 0.0001, false);
    addBoolField(QStringLiteral("useDownMix"), false, true);
    addListField(QStringLiteral("aftenDRCSignal"), aftenDrcProfiles.at(5), aftenDrcProfiles, true);
    addRangeField(QStringLiteral("aftenDNorm"), 0, 0, 31, 1, false);
    addRangeField(QStringLiteral("aftenStack"), 1, 0, 1, 1, true);
    addBoolField(QStringLiteral("adjustDelayWithSpeedChange"), false, true);
    addListField(QStringLiteral("menus"), audioMenuPages.at(0), audioMenuPages, true);
    addStringField(QStringLiteral("audioDialNormLabel"), QStringLiteral("0"), true);
    addBoolField(QStringLiteral("adjustToInputDialNorm"), true, true);
    addBoolField(QStringLiteral("useSpeedUpTweak"), false, true);
    addListField(QStringLiteral("speedUpTweak"), soxTempoSwitches.at(2), soxTempoSwitches, false);
    addListField(QStringLiteral("gainMethod"), soxGainMethods.at(4), soxGainMethods, true);
    addBoolField(QStringLiteral("autoMp4DelayCutFix"), true, true);
    addBoolField(QStringLiteral("useFlacCL"), false, true);
    addRangeField(QStringLiteral("flacclCpuThreads"), 4, 1, 64, 1, false);
    addBoolField(QStringLiteral("setFlacCLType"), false, false);
    addListField(QStringLiteral("flacclOpenCLType"), openClDeviceTypes.at(0), openClDeviceTypes, false);
    addBoolField(QStringLiteral("setFlacCLPlatform"), false, false);
    addListField(QStringLiteral("flacclOpenCLPlatform"), openClPlatforms.at(0), openClPlatforms, false);
    addListField(QStringLiteral("flacBitsPerSample"), flacBitDepths.at(0), flacBitDepths, true);
    addStringField(QStringLiteral("limitAudioAllLang"), QString(), true);
    addBoolField(QStringLiteral("autoAddPassthrough"), false, true);
    addBoolField(QStringLiteral("autoAddBefore"), false, false);
    // Starts as false and turns true only when the global model reports a non-empty fdkaac text.
    addBoolField(QStringLiteral("ffmpegHasFdkAac"), false, false);
}

// ------------------------------------------------------------ sox remix

bool AudioModel::isSoxRemix(const QString &text)
{
    // A blank text counts as valid because it stands for no custom remix; otherwise the guard
    // would refuse to let the field be emptied. Outer blanks are cut before the syntax check.
    const QString remix = text.trimmed();
    return remix.isEmpty() || isSoxRemixText(remix);
}

QStringList AudioModel::soxRemixWords(const QString &text)
{
    // The leading :: selects the free function from SoxRemix.h. Without it the name would resolve
    // to this member and the call would recurse without end. The text is trimmed as in isSoxRemix,
    // so both judge the same characters.
    return ::soxRemixWords(text.trimmed());
}

// ------------------------------------------------------- following models

void AudioModel::adjustToModel(const VidraxModel *other)
{
    if (!other)
        return;
    // The source is recognised by its object name, not its type, so renaming one of these models
    // cuts the link without any message. Models with other names are ignored.
    const QString name = other->objectName();
    if (name == QLatin1String("GlobalDataModel"))
        adjustToGlobal(other);
    else if (name == QLatin1String("MuxingModel"))
        adjustToMuxing(other);
    else if (name == QLatin1String("MainTabModel"))
        adjustToMain(other);
}

void AudioModel::adjustToGlobal(const VidraxModel *global)
{
    // Read once and used twice: the delay is set to 0 only when input delays are to be ignored,
    // otherwise the current delay stays.
    const bool ignoreDelay = boolOf(global, QStringLiteral("ignoreInputDelay"));
    setValue(QStringLiteral("ignoreInputOfSourceDelay"), ignoreDelay);
    if (ignoreDelay)
        setValue(QStringLiteral("audioDelay"), 0);
    // The field names differ between the two models, and boolOf reads an unknown name as false. A
    // spelling changed on one side only would therefore switch the option off silently.
    setValue(QStringLiteral("passthoughMkvFlags"), boolOf(global, QStringLiteral("passthoughMkvAudioForcedDefault")));
    setValue(QStringLiteral("clearOnAVInputChange"), boolOf(global, QStringLiteral("clearAudioQueueOnInputChange")));
    setValue(QStringLiteral("limitAudioAllLang"), textOf(global, QStringLiteral("audioLanguageOnlyMulti")));
    // Only the presence of a text counts: an empty fdkaac gives false, any other content gives
    // true.
    setValue(QStringLiteral("ffmpegHasFdkAac"), !textOf(global, QStringLiteral("fdkaac")).isEmpty());
    // Changes only whether the field can be used; the chosen container itself is kept.
    setEnabled(QStringLiteral("wavContainer"), boolOf(global, QStringLiteral("useSoxForWavGeneration")));
}

void AudioModel::adjustToMuxing(const VidraxModel *muxing)
{
    // Both rates are copied as text, and a field the muxing model lacks empties the one here.
    setValue(QStringLiteral("containerFps"), textOf(muxing, QStringLiteral("containerFps")));
    setValue(QStringLiteral("streamFps"), textOf(muxing, QStringLiteral("streamFps")));
}

void AudioModel::adjustToMain(const VidraxModel *mainTab)
{
    if (!mainTab)
        return;
    // Checked again although adjustToModel has already compared the name, because this method can
    // also be called directly. A wrong model is reported and changes nothing.
    if (mainTab->objectName() != QLatin1String("MainTabModel")) {
        sendMessage(ERROR, QStringLiteral("AudioModel->adjustToMain called with"), mainTab->objectName());
        return;
    }
    const QString title = QStringLiteral("currentSourceTitle");
    const QString source = QStringLiteral("currentSource");
    // Only the text is taken over here; emptying and refilling the queue is the work of
    // AudioModelMediator::handleModelChanges.
    setValue(QStringLiteral("main_audioHandling"), textOf(mainTab, QStringLiteral("audioHandling")));
    // The bounds go before the value, so that the new number lies inside them when it is stored.
    // Example: when one source becomes three and the third is current, 3 would be above the old
    // maximum of 1.
    setMinimum(source, static_cast<int>(mainTab->getMinimum(title)));
    const int maximum = static_cast<int>(mainTab->getMaximum(title));
    setMaximum(source, maximum);
    setValue(source, textOf(mainTab, title));
    // With a maximum of 1 there is just one source and nothing to choose.
    setEnabled(source, maximum > 1);
}

void AudioModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    // The set has no fixed order, so each branch must work without relying on another. Only the
    // field name decides, not which model sent it, so a name handled here must mean the same in
    // each followed model. Other names are skipped. A value added to one of the adjustTo methods
    // needs a branch here too, or later changes of it will not arrive.
    for (const QString &name : changes) {
        if (name == QLatin1String("ignoreInputDelay")) {
            setValue(QStringLiteral("ignoreInputOfSourceDelay"), boolOf(model, name));
            // The delay returns to 0 whether the option was switched on or off, while
            // adjustToGlobal resets it only when the option is on.
            setValue(QStringLiteral("audioDelay"), 0);
        } else if (name == QLatin1String("passthoughMkvAudioForcedDefault")) {
            setValue(QStringLiteral("passthoughMkvFlags"), boolOf(model, name));
        } else if (name == QLatin1String("containerFps") || name == QLatin1String("streamFps")) {
            // These two fields have the same name in both models, so the name serves for reading
            // and for writing.
            setValue(name, textOf(model, name));
        } else if (name == QLatin1String("clearAudioQueueOnInputChange")) {
            setValue(QStringLiteral("clearOnAVInputChange"), boolOf(model, name));
        } else if (name == QLatin1String("audioLanguageOnlyMulti")) {
            setValue(QStringLiteral("limitAudioAllLang"), textOf(model, name));
        } else if (name == QLatin1String("audioHandling")) {
            setValue(QStringLiteral("main_audioHandling"), textOf(model, name));
        } else if (name == QLatin1String("currentSourceTitle")) {
            const QString source = QStringLiteral("currentSource");
            // Same order as in adjustToMain: first the bounds, then the number that has to lie
            // within them.
            setMinimum(source, static_cast<int>(model->getMinimum(name)));
            setMaximum(source, static_cast<int>(model->getMaximum(name)));
            setValue(source, model->getInt(name));
        } else if (name == QLatin1String("fdkaac")) {
            setValue(QStringLiteral("ffmpegHasFdkAac"), !textOf(model, name).isEmpty());
        } else if (name == QLatin1String("useSoxForWavGeneration")) {
            setEnabled(QStringLiteral("wavContainer"), boolOf(model, name));
        }
    }
}
