/*
 * Exercises the audio model through its public calls and compares the outcome with fixed
 * expectations. A table of field rows describes a new model and drives both the order test and the
 * test of the defaults. Other tests let a generic model pose as the global, muxing or main tab
 * model, pass it to adjustToModel or update, and read back what the audio model took over. The XML
 * tests write a file into a temporary folder, load it with fromXml, and check both the values that
 * got in and the errors that were logged. Models are created inside the test functions, so no test
 * depends on the state another one left behind.
 */
#include "audio/AudioModel.h"

#include "support/CommandRun.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One expected field of a new model. Which columns count depends on kind: the two range kinds use
// minimum, maximum and stepping, ListField uses elementCount, and in the other rows these columns
// are just zero.
struct FieldRow {
    const char *name;
    // Compared with the text getTyp returns, and also decides which of the numeric columns
    // newModelFieldDefaults looks at.
    const char *kind;
    // UTF-8 text for every kind. For the range kinds it is parsed as a number before the
    // comparison, so "25" stands for 25.0.
    const char *value;
    double minimum;
    double maximum;
    double stepping;
    // Number of choices of a ListField. Zero does not demand an empty list, only that the choices
    // joined together give no text.
    int elementCount;
    // State right after construction, before any other model has been followed; wavContainer, for
    // instance, starts enabled and can be disabled later by a global setting.
    bool enabled;
};

// Every field of a new model, in the order the model declares them.
const FieldRow fieldRows[] = {
    {"audioInput", "Field", "", 0, 0, 0, 0, true},
    {"grabDelay", "BoolField", "true", 0, 0, 0, 0, true},
    {"currentAudio", "ListField", "", 0, 0, 0, 0, false},
    {"reencodeAudio", "BoolField", "false", 0, 0, 0, 0, true},
    {"reencodeGroup", "Field", "", 0, 0, 0, 0, false},
    {"audioTargetFormat", "ListField", "aac", 0, 0, 0, 8, true},
    {"useNeroAAC", "BoolField", "true", 0, 0, 0, 0, true},
    {"useAften", "BoolField", "false", 0, 0, 0, 0, true},
    {"emptyMode", "RangeField", "0", 0, 2, 1, 0, true},
    {"audioTargetBitrate", "ListField", "128", 0, 0, 0, 32, true},
    {"bitrateEncode", "BoolField", "true", 0, 0, 0, 0, true},
    {"qualityEncode", "BoolField", "false", 0, 0, 0, 0, true},
    {"cbrMP3", "BoolField", "false", 0, 0, 0, 0, false},
    {"audioQuality", "RangeField", "75", 1, 100, 1, 0, false},
    {"keepInputSampleRate", "BoolField", "false", 0, 0, 0, 0, true},
    {"targetSamplerate", "ListField", "48000", 0, 0, 0, 13, true},
    {"audioGain", "DoubleRangeField", "0", -100, 100, 0.01, 0, true},
    {"autoAudioGain", "BoolField", "false", 0, 0, 0, 0, true},
    {"manualAudioGain", "BoolField", "true", 0, 0, 0, 0, true},
    {"audioQueue", "Field", "", 0, 0, 0, 0, true},
    {"audioDelay", "RangeField", "0", -60000, 60000, 1, 0, true},
    {"aacProfile", "ListField", "auto", 0, 0, 0, 4, true},
    {"audioOnlyPreview", "BoolField", "false", 0, 0, 0, 0, true},
    {"downsampleDTSHD", "BoolField", "false", 0, 0, 0, 0, true},
    {"downsampleTrueHDtoAC3", "BoolField", "false", 0, 0, 0, 0, true},
    {"autoPassthrough", "BoolField", "false", 0, 0, 0, 0, true},
    {"stackedExtras", "RangeField", "0", 0, 6, 1, 0, true},
    {"audioLangLabel", "Field", "?", 0, 0, 0, 0, false},
    {"audioIDLabel", "Field", "?", 0, 0, 0, 0, false},
    {"audioFormatLabel", "Field", "?", 0, 0, 0, 0, false},
    {"audioBitrateLabel", "Field", "?", 0, 0, 0, 0, false},
    {"audioChannelLabel", "Field", "?", 0, 0, 0, 0, false},
    {"samplerateLabel", "Field", "?", 0, 0, 0, 0, false},
    {"videoDelayLabel", "Field", "?", 0, 0, 0, 0, false},
    {"audioProfiles", "ListField", "", 0, 0, 0, 0, true},
    {"multiInput", "Field", "", 0, 0, 0, 0, false},
    {"currentSource", "RangeField", "1", 0, 65554, 1, 0, false},
    {"needsFFmpeg", "BoolField", "false", 0, 0, 0, 0, true},
    {"clearOnAVInputChange", "BoolField", "true", 0, 0, 0, 0, true},
    {"customAddCurrent", "BoolField", "false", 0, 0, 0, 0, true},
    {"customAddAll", "BoolField", "false", 0, 0, 0, 0, true},
    {"upDownMix", "ListField", "don't change", 0, 0, 0, 10, true},
    {"downMix", "Field", "don't change", 0, 0, 0, 0, true},
    {"audioUpDown", "BoolField", "true", 0, 0, 0, 0, false},
    {"stackedAudio", "RangeField", "0", 0, 1, 1, 0, true},
    {"signalHeAac", "BoolField", "false", 0, 0, 0, 0, true},
    {"audioEncoding", "BoolField", "true", 0, 0, 0, 0, false},
    {"audioFiltering", "BoolField", "false", 0, 0, 0, 0, false},
    {"changeAudioSpeed", "BoolField", "false", 0, 0, 0, 0, true},
    {"audioSpeedFrom", "DoubleRangeField", "25", 0.0001, 1000, 0.0001, 0, false},
    {"audioSpeedTo", "DoubleRangeField", "25", 0.0001, 1000, 0.0001, 0, false},
    {"adjustPitch", "BoolField", "false", 0, 0, 0, 0, false},
    {"audioEncFilterStack", "RangeField", "0", 0, 1, 1, 0, true},
    {"mkvDefault", "BoolField", "false", 0, 0, 0, 0, true},
    {"mkvDefaultForNewSource", "BoolField", "false", 0, 0, 0, 0, true},
    {"ignoreInputOfSourceDelay", "BoolField", "false", 0, 0, 0, 0, true},
    {"passthoughMkvFlags", "BoolField", "false", 0, 0, 0, 0, true},
    {"useQaac", "BoolField", "false", 0, 0, 0, 0, true},
    {"aacAlac", "BoolField", "false", 0, 0, 0, 0, false},
    {"qaacBitrateMode", "ListField", "cvbr", 0, 0, 0, 3, false},
    {"targetChannelCount", "Field", "2", 0, 0, 0, 0, false},
    {"keepDownMix", "BoolField", "false", 0, 0, 0, 0, true},
    {"wavCoding", "ListField", "16bit Little Endian", 0, 0, 0, 4, true},
    {"wavContainer", "ListField", "wav", 0, 0, 0, 2, true},
    {"dtsByteSwap", "BoolField", "false", 0, 0, 0, 0, true},
    {"main_audioHandling", "Field", "ignore", 0, 0, 0, 0, true},
    {"fixInputStreamWithDelayCut", "BoolField", "false", 0, 0, 0, 0, true},
    {"stretchLabel", "Field", "", 0, 0, 0, 0, false},
    {"useMkvStretch", "BoolField", "true", 0, 0, 0, 0, true},
    {"mkvStretchHandling", "ListField", "pass-through", 0, 0, 0, 8, true},
    {"mkvStretchValue", "DoubleRangeField", "0", 0, 120, 0.00001, 0, false},
    {"containerFps", "Field", "", 0, 0, 0, 0, false},
    {"streamFps", "Field", "", 0, 0, 0, 0, false},
    {"flacCompLevel", "RangeField", "5", 0, 8, 1, 0, true},
    {"compensateAacEncDelay", "BoolField", "true", 0, 0, 0, 0, true},
    {"soxCustomStack", "RangeField", "0", 0, 1, 1, 0, true},
    {"soxCustom", "Field", "", 0, 0, 0, 0, true},
    {"fhgaacStack", "RangeField", "0", 0, 1, 1, 0, true},
    {"useFhgAac", "Field", "", 0, 0, 0, 0, true},
    {"aacBitrateStack", "RangeField", "0", 0, 2, 1, 0, true},
    {"fhgBitrateMode", "ListField", "cbr", 0, 0, 0, 2, true},
    {"aacVBRAbcStack", "RangeField", "0", 0, 2, 1, 0, true},
    {"fhgVbrMode", "RangeField", "4", 1, 6, 1, 0, true},
    {"oggAvailable", "BoolField", "true", 0, 0, 0, 0, true},
    {"dcaAvailable", "BoolField", "true", 0, 0, 0, 0, true},
    {"aacAvailable", "BoolField", "true", 0, 0, 0, 0, true},
    {"aftenAvailable", "BoolField", "true", 0, 0, 0, 0, true},
    {"ac3Available", "BoolField", "true", 0, 0, 0, 0, true},
    {"neroAvailable", "BoolField", "true", 0, 0, 0, 0, true},
    {"fhgAvailable", "BoolField", "true", 0, 0, 0, 0, true},
    {"qaacAvailable", "BoolField", "true", 0, 0, 0, 0, true},
    {"opusAvailable", "BoolField", "true", 0, 0, 0, 0, true},
    {"mp3Available", "BoolField", "true", 0, 0, 0, 0, true},
    {"faacAvailable", "BoolField", "true", 0, 0, 0, 0, true},
    {"fdkAvailable", "BoolField", "true", 0, 0, 0, 0, true},
    {"qualityStack", "RangeField", "0", 0, 3, 1, 0, false},
    {"lameVBR", "RangeField", "5", 0, 9, 1, 0, true},
    {"opusTargetBitrate", "RangeField", "128", 6, 2048, 1, 0, true},
    {"faacQuality", "RangeField", "100", 10, 500, 1, 0, true},
    {"useLame", "BoolField", "false", 0, 0, 0, 0, true},
    {"useFaac", "BoolField", "false", 0, 0, 0, 0, true},
    {"oggQuality", "DoubleRangeField", "3", -2, 10, 0.01, 0, true},
    {"mkvForcedAudio", "BoolField", "false", 0, 0, 0, 0, true},
    {"dynamicRangeCompressionMode", "ListField", "None", 0, 0, 0, 16, true},
    {"useFDKAac", "BoolField", "false", 0, 0, 0, 0, true},
    {"dynamicRangeCompressionStack", "RangeField", "0", 0, 1, 1, 0, true},
    {"dynamicRangeCompressionRange", "RangeField", "54", 0, 80, 1, 0, true},
    {"dynamicRangeCompressionLimit", "RangeField", "15", 0, 80, 1, 0, true},
    {"opusComplexity", "RangeField", "10", 0, 10, 1, 0, true},
    {"opusFrameSize", "ListField", "20", 0, 0, 0, 6, true},
    {"opusExpectedLoss", "RangeField", "0", 0, 100, 1, 0, true},
    {"opusMaxDelay", "RangeField", "1000", 0, 1000, 1, 0, true},
    {"opusUncoupled", "BoolField", "false", 0, 0, 0, 0, true},
    {"changePitch", "BoolField", "false", 0, 0, 0, 0, true},
    {"pitchMulValue", "DoubleRangeField", "25", 0.0001, 1000, 0.0001, 0, false},
    {"pitchDivValue", "DoubleRangeField", "1", 0.0001, 1000, 0.0001, 0, false},
    {"useDownMix", "BoolField", "false", 0, 0, 0, 0, true},
    {"aftenDRCSignal", "ListField", "None", 0, 0, 0, 6, true},
    {"aftenDNorm", "RangeField", "0", 0, 31, 1, 0, false},
    {"aftenStack", "RangeField", "1", 0, 1, 1, 0, true},
    {"adjustDelayWithSpeedChange", "BoolField", "false", 0, 0, 0, 0, true},
    {"menus", "ListField", "Main", 0, 0, 0, 2, true},
    {"audioDialNormLabel", "Field", "0", 0, 0, 0, 0, true},
    {"adjustToInputDialNorm", "BoolField", "true", 0, 0, 0, 0, true},
    {"useSpeedUpTweak", "BoolField", "false", 0, 0, 0, 0, true},
    {"speedUpTweak", "ListField", "-s", 0, 0, 0, 4, false},
    {"gainMethod", "ListField", "-n", 0, 0, 0, 7, true},
    {"autoMp4DelayCutFix", "BoolField", "true", 0, 0, 0, 0, true},
    {"useFlacCL", "BoolField", "false", 0, 0, 0, 0, true},
    {"flacclCpuThreads", "RangeField", "4", 1, 64, 1, 0, false},
    {"setFlacCLType", "BoolField", "false", 0, 0, 0, 0, false},
    {"flacclOpenCLType", "ListField", "GPU", 0, 0, 0, 2, false},
    {"setFlacCLPlatform", "BoolField", "false", 0, 0, 0, 0, false},
    {"flacclOpenCLPlatform", "ListField", "NVIDIA CUDA", 0, 0, 0, 4, false},
    {"flacBitsPerSample", "ListField", "16", 0, 0, 0, 2, true},
    {"limitAudioAllLang", "Field", "", 0, 0, 0, 0, true},
    {"autoAddPassthrough", "BoolField", "false", 0, 0, 0, 0, true},
    {"autoAddBefore", "BoolField", "false", 0, 0, 0, 0, false},
    {"ffmpegHasFdkAac", "BoolField", "false", 0, 0, 0, 0, false},
};

// Qt keeps children in the order they were added, so walking them gives the order in which the
// fields were created. This sees direct children only; a field parented to some helper object
// would be missing from the result.
QStringList declaredOrder(const VidraxModel &model)
{
    QStringList names;
    // The cast drops children that are not fields, so a model may own other objects without
    // upsetting the order check.
    for (QObject *child : model.children()) {
        if (auto *field = qobject_cast<VidraxField *>(child))
            names << field->fieldName();
    }
    return names;
}

QString xmlOf(AudioModel &model)
{
    QDomDocument document;
    model.toXml(QString(), document);
    return document.toString();
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name without that ending, which then runs
// once per row. Renaming one of a pair without the other cuts the link.
class AudioModelTest : public QObject
{
    Q_OBJECT

private slots:
    void newModelHasEveryFieldInOrder();
    void newModelFieldDefaults_data();
    void newModelFieldDefaults();
    void elementListsOfTheVocabulary();
    void globalSettingsAreFollowed_data();
    void globalSettingsAreFollowed();
    void changedGlobalAndMuxingFieldsAreFollowed_data();
    void changedGlobalAndMuxingFieldsAreFollowed();
    void mainTabSourceRange_data();
    void mainTabSourceRange();
    void otherModelsChangeNothing();
    void stateFieldsStayOutOfTheXmlForm();
    void soxRemixTexts_data();
    void soxRemixTexts();
    void refusedRemixKeepsTheLastGoodOne();
    void remixFromAProfileFileIsRefused();
    void storedChoicesAreReadInAnyCase_data();
    void storedChoicesAreReadInAnyCase();
};

// Compares names and positions in one go, so a field that is added, removed, renamed or moved in
// the model fails here until the table follows.
void AudioModelTest::newModelHasEveryFieldInOrder()
{
    AudioModel model;
    QCOMPARE(model.objectName(), QStringLiteral("AudioModel"));
    QStringList expected;
    for (const FieldRow &row : fieldRows)
        expected << QLatin1String(row.name);
    // Guards the table itself: a row lost together with its field would otherwise go unnoticed.
    // The same total is used again in stateFieldsStayOutOfTheXmlForm, so both numbers must change
    // together.
    QCOMPARE(expected.size(), 139);
    QCOMPARE(declaredOrder(model), expected);
}

// The column carries only the index into the table, which spares registering FieldRow as a
// metatype. The field name serves as row name, so a failure says at once which field is wrong.
void AudioModelTest::newModelFieldDefaults_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(sizeof(fieldRows) / sizeof(fieldRows[0])); ++i)
        QTest::newRow(fieldRows[i].name) << i;
}

// Runs once per field with a new model each time, so a wrong default of one field does not hide
// those of the fields after it.
void AudioModelTest::newModelFieldDefaults()
{
    QFETCH(int, row);
    const FieldRow &expected = fieldRows[row];
    const QString name = QLatin1String(expected.name);
    AudioModel model;
    const QString kind = QLatin1String(expected.kind);
    QCOMPARE(model.getTyp(name), kind);
    QCOMPARE(model.isEnabled(name), expected.enabled);
    // Range values are compared as numbers because their text form could differ for the same
    // value. For audioGain the text "0" becomes 0.0 and is checked together with the limits -100
    // and 100 and the step 0.01.
    if (kind == QLatin1String("RangeField") || kind == QLatin1String("DoubleRangeField")) {
        QCOMPARE(model.getDouble(name), QString::fromUtf8(expected.value).toDouble());
        QCOMPARE(model.getMinimum(name), expected.minimum);
        QCOMPARE(model.getMaximum(name), expected.maximum);
        QCOMPARE(model.getStepping(name), expected.stepping);
    } else {
        QCOMPARE(model.getString(name), QString::fromUtf8(expected.value));
    }
    if (kind == QLatin1String("ListField")) {
        const QStringList elements = model.getElements(name);
        // A list without choices may be truly empty or hold a single empty entry; joining accepts
        // both, where a size check would tell them apart. The rows for currentAudio and
        // audioProfiles take this branch.
        if (expected.elementCount == 0)
            QVERIFY(elements.join(QString()).isEmpty());
        else
            QCOMPARE(elements.size(), expected.elementCount);
    }
}

// The defaults test checks only how many choices a list has; this one pins their texts, in full
// for short lists and by chosen positions for long ones. The spelling matters, "high efficency"
// included, since these are the exact texts the model holds and compares with.
void AudioModelTest::elementListsOfTheVocabulary()
{
    AudioModel model;
    QCOMPARE(model.getElements(QStringLiteral("audioTargetFormat")),
             QStringList({"aac", "mp3", "ogg", "ac3", "flac", "pcm", "dts", "opus"}));
    // Positions count from zero, so this is the 18th of the 32 bitrates. It pins an entry in the
    // middle, where the check of the last one would not notice a swap.
    QCOMPARE(model.getElements(QStringLiteral("audioTargetBitrate")).at(17), QStringLiteral("255"));
    QCOMPARE(model.getElements(QStringLiteral("audioTargetBitrate")).last(), QStringLiteral("3072"));
    QCOMPARE(model.getElements(QStringLiteral("targetSamplerate")).last(), QStringLiteral("7350"));
    QCOMPARE(model.getElements(QStringLiteral("upDownMix")).last(), QStringLiteral("custom"));
    QCOMPARE(model.getElements(QStringLiteral("aacProfile")),
             QStringList({"low complexity", "high efficency", "high efficency v2", "auto"}));
    QCOMPARE(model.getElements(QStringLiteral("gainMethod")),
             QStringList({"none", "-e", "-B", "-b", "-n", "-nB", "-ne"}));
    QCOMPARE(model.getElements(QStringLiteral("speedUpTweak")), QStringList({"-q", "-m", "-s", "-l"}));
    // The second entry is also the default of this field, so the default does not simply follow
    // the first position.
    QCOMPARE(model.getElements(QStringLiteral("mkvStretchHandling")).at(1), QStringLiteral("pass-through"));
    QCOMPARE(model.getElements(QStringLiteral("dynamicRangeCompressionMode")).last(), QStringLiteral("Custom Range"));
    QCOMPARE(model.getElements(QStringLiteral("aftenDRCSignal")).first(), QStringLiteral("Film Light"));
}

// The two rows set the switches to opposite values, so a result that ignores the global model must
// fail in one of them. The delay column shows the effect on a delay of 250: it becomes 0 when
// delays are ignored and stays 250 when they are not.
void AudioModelTest::globalSettingsAreFollowed_data()
{
    QTest::addColumn<bool>("ignoreDelay");
    QTest::addColumn<QString>("fdkaac");
    QTest::addColumn<bool>("soxForWav");
    QTest::addColumn<int>("delayAfter");
    QTest::addColumn<bool>("hasFdk");
    // The path is plain text in a string field. The expected flag follows from whether that text
    // is empty, as the second row shows with an empty path and false.
    QTest::newRow("delay ignored, fdkaac set") << true << QStringLiteral("/usr/bin/fdkaac") << true << 0 << true;
    QTest::newRow("delay kept, no fdkaac") << false << QString() << false << 250 << false;
}

void AudioModelTest::globalSettingsAreFollowed()
{
    QFETCH(bool, ignoreDelay);
    QFETCH(QString, fdkaac);
    QFETCH(bool, soxForWav);
    QFETCH(int, delayAfter);
    QFETCH(bool, hasFdk);

    // The object name decides how the audio model treats the sender, so it has to be exactly this
    // text; otherModelsChangeNothing shows what happens with another one.
    GenericModel global(QStringLiteral("GlobalDataModel"));
    global.addBoolField(QStringLiteral("ignoreInputDelay"), ignoreDelay);
    // This value and the two after it are the opposite of, or differ from, what a new audio model
    // holds (false, true and an empty text). A pass therefore proves they were taken over and not
    // just left alone.
    global.addBoolField(QStringLiteral("passthoughMkvAudioForcedDefault"), true);
    global.addBoolField(QStringLiteral("clearAudioQueueOnInputChange"), false);
    global.addStringField(QStringLiteral("audioLanguageOnlyMulti"), QStringLiteral("ger eng"));
    global.addStringField(QStringLiteral("fdkaac"), fdkaac);
    global.addBoolField(QStringLiteral("useSoxForWavGeneration"), soxForWav);

    AudioModel model;
    // Set before the adjustment, as a new model already has delay 0 and a reset could not be told
    // from no action.
    model.setValue(QStringLiteral("audioDelay"), 250);
    model.adjustToModel(&global);
    QCOMPARE(model.getBool(QStringLiteral("ignoreInputOfSourceDelay")), ignoreDelay);
    QCOMPARE(model.getInt(QStringLiteral("audioDelay")), delayAfter);
    QCOMPARE(model.getBool(QStringLiteral("passthoughMkvFlags")), true);
    QCOMPARE(model.getBool(QStringLiteral("clearOnAVInputChange")), false);
    QCOMPARE(model.getString(QStringLiteral("limitAudioAllLang")), QStringLiteral("ger eng"));
    QCOMPARE(model.getBool(QStringLiteral("ffmpegHasFdkAac")), hasFdk);
    // A new model has this field enabled, so the second row proves that it gets disabled when sox
    // is not used for wav.
    QCOMPARE(model.isEnabled(QStringLiteral("wavContainer")), soxForWav);
}

// Each row names a sending model, one changed field with its new text, and the audio model field
// that should show the effect. Apart from the last row, the expected text differs from what the
// field held before, so doing nothing cannot pass.
void AudioModelTest::changedGlobalAndMuxingFieldsAreFollowed_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // A change of the global delay setting resets the delay either way.
    QTest::newRow("ignore delay switched off") << "GlobalDataModel" << "ignoreInputDelay" << "false"
                                               << "audioDelay" << "0";
    QTest::newRow("ignore delay switched on") << "GlobalDataModel" << "ignoreInputDelay" << "true"
                                              << "ignoreInputOfSourceDelay" << "true";
    // The blanks around the number must be gone in the audio model: " 23.976 " arrives as
    // "23.976".
    QTest::newRow("stream frame rate trimmed") << "MuxingModel" << "streamFps" << " 23.976 " << "streamFps"
                                               << "23.976";
    QTest::newRow("container frame rate") << "MuxingModel" << "containerFps" << "25" << "containerFps" << "25";
    QTest::newRow("fdkaac path set") << "GlobalDataModel" << "fdkaac" << "/usr/bin/fdkaac" << "ffmpegHasFdkAac"
                                     << "true";
    QTest::newRow("audio handling") << "MainTabModel" << "audioHandling" << "auto add (all)"
                                    << "main_audioHandling" << "auto add (all)";
    QTest::newRow("languages") << "GlobalDataModel" << "audioLanguageOnlyMulti" << "eng"
                               << "limitAudioAllLang" << "eng";
    QTest::newRow("mkv flags") << "GlobalDataModel" << "passthoughMkvAudioForcedDefault" << "true"
                               << "passthoughMkvFlags" << "true";
    QTest::newRow("clear queue") << "GlobalDataModel" << "clearAudioQueueOnInputChange" << "false"
                                 << "clearOnAVInputChange" << "false";
    // The global model is known, but audioDelay is not one of the names followed from it. Sharing
    // a name with a field of the audio model is not enough, so the 300 set by the test stays
    // instead of becoming 77.
    QTest::newRow("unknown name ignored") << "GlobalDataModel" << "audioDelay" << "77" << "audioDelay" << "300";
}

void AudioModelTest::changedGlobalAndMuxingFieldsAreFollowed()
{
    QFETCH(QString, sender);
    QFETCH(QString, changed);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    // The value is held in a string field whatever its meaning, so switches reach the audio model
    // as the texts "true" and "false" and must be understood in that form.
    GenericModel other(sender);
    other.addStringField(changed, QString());
    other.field(changed)->setValue(value); // keeps the blanks a muxing model may hold
    AudioModel model;
    // A delay other than 0 makes the reset visible. With ignoreInputDelay changed to false the 300
    // drops to 0 here, while adjustToModel with the same setting keeps an existing delay.
    model.setValue(QStringLiteral("audioDelay"), 300);
    // Passes only the name of the changed field; the audio model has to fetch the new value from
    // the sender itself.
    model.update(&other, {changed});
    QCOMPARE(model.getString(field), expected);
}

// The enabled state depends on the number of sources: with a maximum of 1 there is nothing to
// choose and the field stays disabled, from 2 on it is enabled.
void AudioModelTest::mainTabSourceRange_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("one source") << 1 << 1 << false;
    QTest::newRow("two sources") << 2 << 2 << true;
    QTest::newRow("many sources") << 40 << 17 << true;
}

// Checks that value and limits are taken over together. A new model has source 1 in the range 0 to
// 65554; the last row must turn that into 17 in the range 1 to 40.
void AudioModelTest::mainTabSourceRange()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, enabled);

    // The source number comes from a range field called currentSourceTitle, while the audio model
    // keeps it in currentSource; the names differ on purpose of the check below, which reads the
    // latter.
    GenericModel mainTab(QStringLiteral("MainTabModel"));
    mainTab.addRangeField(QStringLiteral("currentSourceTitle"), value, 1, maximum, 1);
    mainTab.addStringField(QStringLiteral("audioHandling"), QStringLiteral("passthrough all"));
    AudioModel model;
    model.adjustToModel(&mainTab);
    QCOMPARE(model.getMinimum(QStringLiteral("currentSource")), 1.0);
    QCOMPARE(model.getMaximum(QStringLiteral("currentSource")), double(maximum));
    QCOMPARE(model.getInt(QStringLiteral("currentSource")), value);
    QCOMPARE(model.isEnabled(QStringLiteral("currentSource")), enabled);
    QCOMPARE(model.getString(QStringLiteral("main_audioHandling")), QStringLiteral("passthrough all"));

    // A changed source number follows, the enabled state stays.
    model.update(&mainTab, {QStringLiteral("currentSourceTitle")});
    QCOMPARE(model.isEnabled(QStringLiteral("currentSource")), enabled);
}

// The sender is chosen so that only its object name tells it apart: its streamFps field would be
// followed if it came from the muxing model.
void AudioModelTest::otherModelsChangeNothing()
{
    GenericModel calculator(QStringLiteral("CalculatorModel"));
    calculator.addStringField(QStringLiteral("streamFps"), QStringLiteral("50"));
    AudioModel model;
    const QString before = xmlOf(model);
    // Counts every changed signal from here on, so even a field that is set and then put back
    // would show up.
    QSignalSpy changes(&model, &VidraxModel::changed);
    model.adjustToModel(&calculator);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(xmlOf(model), before);

    // Has to exist before adjustToMain is called, since it is to catch the error that call logs.
    // That call, unlike adjustToModel, reports a wrong sender, and the message names it.
    MessageRecorder messages;
    model.adjustToMain(&calculator);
    QVERIFY(messages.contains(ERROR, QStringLiteral("AudioModel->adjustToMain called with: CalculatorModel")));
    QCOMPARE(changes.count(), 0);
}

// Covers both directions: excluded fields are not written by toXml, and are not taken by fromXml
// when a file holds them nevertheless. In both halves lameVBR is the counterpart, an ordinary
// field that must be written and read.
void AudioModelTest::stateFieldsStayOutOfTheXmlForm()
{
    const QStringList excluded = AudioModel::xmlExcludedFields();
    QCOMPARE(excluded.size(), 38);
    AudioModel written;
    // The excluded fields get values of their own first, so that they are not missing merely
    // because they still hold a default.
    written.setValue(QStringLiteral("audioQueue"), QStringLiteral("queued"));
    written.setValue(QStringLiteral("audioInput"), QStringLiteral("/x/in.mkv"));
    written.setValue(QStringLiteral("audioDelay"), 120);
    written.setValue(QStringLiteral("lameVBR"), 2);
    QDomDocument document;
    const QDomElement element = written.toXml(QString(), document);
    QStringList saved;
    // Visits the direct child elements, one per saved field, and collects their name attributes.
    for (QDomElement data = element.firstChildElement(); !data.isNull(); data = data.nextSiblingElement())
        saved << data.attribute(QStringLiteral("name"));
    for (const QString &name : excluded)
        QVERIFY2(!saved.contains(name), qPrintable(name));
    QVERIFY(saved.contains(QStringLiteral("lameVBR")));
    // 139 fields less 38 excluded ones leave 101. Together with the loop above this also catches
    // an ordinary field that is no longer saved.
    QCOMPARE(saved.size(), 139 - 38);

    // A file that holds them anyway (written by a model without the
    // exclusions) leaves them unchanged.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A generic model under the audio model's name writes whatever fields it is given, which
    // yields a file the audio model itself would not produce.
    GenericModel full(QStringLiteral("AudioModel"));
    full.addStringField(QStringLiteral("audioQueue"), QStringLiteral("from the file"));
    full.addStringField(QStringLiteral("audioInput"), QStringLiteral("/etc/passwd"));
    full.addRangeField(QStringLiteral("audioDelay"), 999, -60000, 60000, 1);
    full.addRangeField(QStringLiteral("lameVBR"), 7, 0, 9, 1);
    QDomDocument fileDocument;
    fileDocument.appendChild(full.toXml(QString(), fileDocument));
    const QString path = folder.filePath(QStringLiteral("audio.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fileDocument.toByteArray());
    // Writes are buffered, so the file must be closed before fromXml opens the same path;
    // otherwise it might read an empty or partial file.
    file.close();

    AudioModel loaded;
    // The 5 differs from both the default 0 and the 999 in the file, so the final check tells
    // apart a kept value, a reset and a load.
    loaded.setValue(QStringLiteral("audioDelay"), 5);
    // Skipping excluded fields does not count as an error: the load still returns 0.
    QCOMPARE(loaded.fromXml(path, false, false), 0);
    QCOMPARE(loaded.getInt(QStringLiteral("lameVBR")), 7);
    QCOMPARE(loaded.getString(QStringLiteral("audioQueue")), QString());
    QCOMPARE(loaded.getString(QStringLiteral("audioInput")), QString());
    QCOMPARE(loaded.getInt(QStringLiteral("audioDelay")), 5);
}

// The words column holds the split form of an accepted text. For refused texts it is empty, so
// isSoxRemix and soxRemixWords must agree on every row.
void AudioModelTest::soxRemixTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("remix");
    QTest::addColumn<QStringList>("words");
    // An empty text is valid and gives no words; this lets a user clear the field again without an
    // error.
    QTest::newRow("none") << QString() << true << QStringList();
    // Only blanks separate words. Commas join input channels within one word, so this text gives
    // two words and sox makes two output channels, the first from channel 1 at factor 0.5 plus
    // channel 3.
    QTest::newRow("gains and commas") << "1v0.5,3 2,3v0.5" << true << QStringList({"1v0.5,3", "2,3v0.5"});
    // Channel 0 is accepted because sox remix takes it as a silent output channel.
    QTest::newRow("silence") << "0 1" << true << QStringList({"0", "1"});
    QTest::newRow("dB gains") << "1p-3 2p6" << true << QStringList({"1p-3", "2p6"});
    QTest::newRow("negative factor") << "1v-0.5 2" << true << QStringList({"1v-0.5", "2"});
    QTest::newRow("outer and inner blanks") << "  1  2 3 " << true << QStringList({"1", "2", "3"});
    // Forms sox knows too, but the call builder refuses; the model must not
    // take what a job would then refuse.
    QTest::newRow("channel range") << "1-2 3" << false << QStringList();
    QTest::newRow("all channels") << "-" << false << QStringList();
    QTest::newRow("gain without number") << "1v 2" << false << QStringList();
    // A tab is refused although it is white space too, and so is the line break further down: the
    // plain blank is the one separator.
    QTest::newRow("tab") << "1\t2" << false << QStringList();
    QTest::newRow("a further sox effect") << "1 2 synth" << false << QStringList();
    QTest::newRow("effect writing a file") << "1 noiseprof /tmp/x" << false << QStringList();
    // The option is not part of the text a user gives; the sox call in soxRemixTexts puts its own
    // -m ahead of the words.
    QTest::newRow("option") << "-m 1 2" << false << QStringList();
    QTest::newRow("shell text") << "1 $(rm -rf ~)" << false << QStringList();
    QTest::newRow("separator of a queue") << "1;2" << false << QStringList();
    QTest::newRow("quoted") << "\"1 2\"" << false << QStringList();
    QTest::newRow("fraction channel") << "1.5" << false << QStringList();
    QTest::newRow("empty item") << "1,,2" << false << QStringList();
    QTest::newRow("line break") << "1\n2" << false << QStringList();
}

// Each text is checked three ways: by the static functions, by setting it on a model, and, when it
// gives words, by a real sox run.
void AudioModelTest::soxRemixTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, remix);
    QFETCH(QStringList, words);
    QCOMPARE(AudioModel::isSoxRemix(text), remix);
    QCOMPARE(AudioModel::soxRemixWords(text), words);

    AudioModel model;
    MessageRecorder messages;
    model.setValue(QStringLiteral("soxCustom"), text);
    // An accepted text is stored with only its outer blanks removed: "  1  2 3 " is held as "1  2
    // 3", both inner blanks included. After a refusal the field keeps what it had, which in a new
    // model is the empty text.
    QCOMPARE(model.getString(QStringLiteral("soxCustom")), remix ? text.trimmed() : QString());
    QCOMPARE(messages.contains(ERROR, QStringLiteral("custom sox remix")), !remix);

    // Ends the refused rows and the empty text here, as there is nothing to hand to sox.
    if (words.isEmpty())
        return;
    // What the model takes, the installed sox runs.
    const QString threeChannels = TestMedia::makeClip(
        QStringLiteral("remix-3ch.wav"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:sample_rate=8000:duration=0.2"), QStringLiteral("-ac"),
         QStringLiteral("3")});
    QVERIFY(!threeChannels.isEmpty());
    // The -n in the place of the output file makes sox process the audio without writing anything,
    // so only the exit result matters. The words are appended one by one as separate arguments and
    // not as one text.
    const QString call = CommandText::join(QStringList{QStringLiteral("sox"), threeChannels, QStringLiteral("-n"),
                                                       QStringLiteral("remix"), QStringLiteral("-m")}
                                           + words);
    const CommandRun::Result run = CommandRun::run(call);
    QVERIFY2(run.succeeded(), qPrintable(run.standardError));
}

// Starts from a good text, so that keeping the last value can be told from falling back to the
// empty default. The second model holds a different text to prove that the last good one is
// remembered per model and not shared between them.
void AudioModelTest::refusedRemixKeepsTheLastGoodOne()
{
    AudioModel model;
    AudioModel other;
    model.setValue(QStringLiteral("soxCustom"), QStringLiteral("1 2"));
    other.setValue(QStringLiteral("soxCustom"), QStringLiteral("2 1"));
    model.setValue(QStringLiteral("soxCustom"), QStringLiteral("1 2 reverse"));
    QCOMPARE(model.getString(QStringLiteral("soxCustom")), QStringLiteral("1 2"));
    QCOMPARE(other.getString(QStringLiteral("soxCustom")), QStringLiteral("2 1"));
}

// The check on the remix text must also hold for values that come from a file and not from
// setValue. One refused field does not stop the load: lameVBR from the same file still arrives.
void AudioModelTest::remixFromAProfileFileIsRefused()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    GenericModel written(QStringLiteral("AudioModel"));
    written.addStringField(QStringLiteral("soxCustom"), QStringLiteral("1 2 noiseprof /home/user/x"));
    written.addRangeField(QStringLiteral("lameVBR"), 3, 0, 9, 1);
    QDomDocument document;
    document.appendChild(written.toXml(QString(), document));
    const QString path = folder.filePath(QStringLiteral("profile.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document.toByteArray());
    file.close();

    AudioModel model;
    // Differs from the default and from the text in the file, so its survival shows that the
    // refused value was dropped without clearing the field.
    model.setValue(QStringLiteral("soxCustom"), QStringLiteral("1v0.5 2v0.5"));
    MessageRecorder messages;
    model.fromXml(path, false, false);
    QCOMPARE(model.getInt(QStringLiteral("lameVBR")), 3);
    QCOMPARE(model.getString(QStringLiteral("soxCustom")), QStringLiteral("1v0.5 2v0.5"));
    // The error has to quote the refused text, so the user can find it in the file.
    QVERIFY(messages.contains(ERROR, QStringLiteral("noiseprof")));
}

// Here stored is the text in the file, held the spelling the model must end up with, and named the
// tail of the expected error.
void AudioModelTest::storedChoicesAreReadInAnyCase_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("named"); // empty: read without a word

    // Begins with a colon because the test puts the path of the file in front. The places take the
    // stored text, the field and the value used instead, in this order.
    const QString unread =
        QStringLiteral(": the value \"%1\" of %2 can't be read; the built-in value \"%3\" is used.");
    QTest::newRow("format as written") << "audioTargetFormat" << "opus" << "opus" << "";
    QTest::newRow("format capitalised") << "audioTargetFormat" << "Opus" << "opus" << "";
    QTest::newRow("format in capitals") << "audioTargetFormat" << "FLAC" << "flac" << "";
    QTest::newRow("format with blanks") << "audioTargetFormat" << " Ac3 " << "ac3" << "";
    // Almost a known choice but for one letter outside ASCII. The message must show it unchanged,
    // which also proves that the file is read as UTF-8.
    QTest::newRow("format unknown") << "audioTargetFormat" << "Opüs" << "aac"
                                    << unread.arg("Opüs", "audioTargetFormat", "aac");
    // The beginning of "opus" is not enough; a choice must match in full, so the format falls back
    // to "aac".
    QTest::newRow("format a part of one") << "audioTargetFormat" << "op" << "aac"
                                          << unread.arg("op", "audioTargetFormat", "aac");
    // The result is the spelling from the model's list, with its capital S, and not simply the
    // stored text in lower case.
    QTest::newRow("mix in another case") << "upDownMix" << "TOSTEREO (DPL2)" << "toStereo (dpl2)" << "";
    QTest::newRow("profile in another case") << "aacProfile" << "High Efficency" << "high efficency" << "";
}

// A profile or defaults file written by hand names a choice as a user
// would spell it: any case reads as the choice the program writes, and
// only a text that is no choice at all is named, with what is used.
void AudioModelTest::storedChoicesAreReadInAnyCase()
{
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(QString, held);
    QFETCH(QString, named);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("AudioModelDefaults.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written by hand so that the stored spelling reaches the file untouched. The value is
    // inserted without XML escaping, so new rows must not contain quotes, ampersands or angle
    // brackets. Without an XML declaration the encoding is UTF-8, which the conversions match.
    file.write("<VidraxModel name=\"AudioModel\" version=\"1\">\n <VidraxData name=\"" + field.toUtf8()
               + "\" value=\"" + stored.toUtf8() + "\"/>\n</VidraxModel>\n");
    file.close();

    AudioModel model;
    // Checks the row before the model: a held text that is no choice of the list would be a typing
    // error in the table.
    QVERIFY2(model.getElements(field).contains(held), qPrintable(model.getElements(field).join(", ")));
    MessageRecorder messages;
    // With true as the last argument the values also become defaults, which is why getDefault is
    // checked below. An unknown choice still gives 0, since the load goes on with the built-in
    // value.
    QCOMPARE(model.fromXml(path, false, true), 0);
    QCOMPARE(model.getString(field), held);
    QCOMPARE(model.getDefault(field).toString(), held);
    const QStringList said = messages.containing(ERROR, QStringLiteral("can't be read"));
    // Rows without an expected message demand silence. The others demand exactly one error, equal
    // to the path followed by the text from the table.
    if (named.isEmpty())
        QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
    else
        QCOMPARE(said, QStringList{path + named});
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file has to be
// included after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(AudioModelTest)
#include "tst_audiomodel.moc"
