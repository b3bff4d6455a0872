/*
 * Runs the x264 presets and tunes against a model and checks both the fields they leave behind and
 * the command lines made from them. Most tests build an x264Model with an x264ModelGuiMediator
 * that has no tab, change fields through the mediator, call applyPreset() or applyTune(), and
 * compare a text snapshot of the model with a list of "field=value" texts. Order matters: the
 * setup comes first, then the scrambled values, then the preset, then the tune, as later steps
 * overwrite or depend on earlier ones. A second group turns the model into calls, runs them with
 * the installed x264 and compares the settings found in the streams. The last group compares the
 * preset tables used for shortening with the text of "x264 --fullhelp".
 */
#include "core/CommandText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/EncoderOptions.h"
#include "encoders/x264/X264CommandLine.h"
#include "encoders/x264/X264CommandLineShortening.h"
#include "encoders/x264/X264PresetTables.h"
#include "encoders/x264/x264Model.h"
#include "encoders/x264/x264ModelGuiMediator.h"
#include "support/CommandRun.h"
#include "tests/encoders/X264StreamOptions.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QFile>
#include <algorithm>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// "field=value" texts; a subPixelPrecision value is the mode's number.
using FieldValues = QStringList;

// Every field a preset writes.
const QStringList &presetFields()
{
    // The tests see only the fields listed here, so a field newly written by a preset goes
    // unchecked until it is added. It then needs an entry in mediumHigh too, or presets() would
    // expect it to keep the value it had before the preset.
    static const QStringList fields = {
        "maxReferences",  "maxBFrames",         "bFramePyramid",       "mixedReferences",
        "weightedReferences", "bFrameMode",     "subPixelPrecision",   "sceneChange",
        "adaptiveDctCalculation", "trellisQuantization", "threads",    "calculatePSNR",
        "calculateSSIM",  "alwaysAllowP4x4",    "deblocking",          "deblockingStrength",
        "deblockingThreshold", "entropyCoding", "i8x8",                "i4x4",
        "p8x8",           "p4x4",               "b8x8",                "fullPixelPrecision",
        "adaptiveBFrameDecision", "mbTree",     "rcLookahead",         "curveCompression",
        "gopMinimum",     "gopMaximum",         "quantizerMinimum",    "quantizerMaximum",
        "fastP-skip",     "psychovisualRateDistortion", "psychovisualTrellis", "adaptiveQuantization",
        "motionEstimationRange", "vbvInit",     "weightedP",           "quantMatrix",
        "lookaheadThreadsMode", "synclookaheadMode", "ipFactor",       "pbFactor",
        "quantizerDelta", "noiseReduction",     "boostBFrameFrequency", "keepVBV",
        "fast1stPass"};
    return fields;
}

// Every field a tune writes.
const QStringList &tuneFields()
{
    // Fields that change only as a consequence of a tune belong here as well, such as
    // weightedReferences, which goes to false under zerolatency once no B-frame is left. tunes()
    // compares just these names, so a side effect on a field outside the list would go unnoticed.
    static const QStringList fields = {
        "maxReferences", "maxBFrames", "deblocking", "deblockingStrength", "deblockingThreshold",
        "psychovisualRateDistortion", "psychovisualTrellis", "adaptiveQuantizationStrength",
        "fastDctCalculation", "ipFactor", "pbFactor", "deadzoneInter", "deadzoneIntra", "curveCompression",
        "adaptiveQuantization", "noPsychoVisualEnhancements", "subPixelPrecision", "entropyCoding",
        "weightedReferences", "weightedP", "rcLookahead", "synclookaheadMode", "slicedThreads"};
    return fields;
}

// All fields are read as text, whatever their type, so expected values have to be written exactly
// as getString() renders them: a strength of one is "1", not "1.0".
QHash<QString, QString> snapshot(const VidraxModel &model, const QStringList &fields)
{
    QHash<QString, QString> values;
    for (const QString &field : fields)
        values.insert(field, model.getString(field));
    return values;
}

// Later entries win.
QHash<QString, QString> valuesOf(const FieldValues &assignments)
{
    // Inserting an existing key replaces its value, which lets callers append adjustments to a
    // full list. From mediumHigh plus "maxReferences=5" the earlier "maxReferences=3" is
    // overwritten and 5 remains.
    QHash<QString, QString> values;
    for (const QString &assignment : assignments) {
        // The text is cut at the first '='. Each entry needs one: without it indexOf() gives -1,
        // and both left(-1) and mid(0) return the whole text, so the entry would become its own
        // field and value.
        const int equals = assignment.indexOf(QLatin1Char('='));
        const QString field = assignment.left(equals);
        QString value = assignment.mid(equals + 1);
        // The model holds the mode's text, while the lists hold its index to stay readable.
        // "subPixelPrecision=7" becomes entry 7 of x264SubpixelModes; the number must lie within
        // that list, as at() does not check it in release builds.
        if (field == QLatin1String("subPixelPrecision"))
            value = x264SubpixelModes.at(value.toInt());
        values.insert(field, value);
    }
    return values;
}

// Names every field whose value differs from what was expected.
QString differences(const QHash<QString, QString> &actual, const QHash<QString, QString> &expected)
{
    // Only the keys of expected are visited. A field found only in actual is ignored, while one
    // found only in expected is reported with an empty value, which also brings misspelt names in
    // the test data to light. With 3 in the model and 5 expected the line reads "maxReferences: 3,
    // expected 5"; an empty result means that all expected values were met.
    QStringList lines;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (actual.value(it.key()) != it.value())
            lines << QStringLiteral("%1: %2, expected %3").arg(it.key(), actual.value(it.key()), it.value());
    }
    // QHash has no fixed iteration order, so the lines are sorted to make failure texts the same
    // from run to run.
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

// The messages of the categories, without the base mediator's note that no
// widget is bound (there is no tab here).
QStringList reported(const MessageRecorder &messages, MessageTypes types)
{
    // Works on a copy of the recorded texts, so the recorder keeps the full list. Only texts
    // ending in the mapping note are removed, and any other error still makes a comparison with an
    // empty list fail.
    QStringList texts = messages.texts(types);
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [](const QString &text) { return text.endsWith(QLatin1String("Mapping is empty!")); }),
                texts.end());
    return texts;
}

// The conditions a preset is applied under. High means that nothing is set and the model stays as
// constructed; the other three switch on restrictions that make the same preset write different
// values.
enum class Setup { High, Base, BluRay, Dxva };

// Goes through the mediator instead of writing to the model, so that the rules tied to the profile
// and the device take effect, such as Base switching off the B-frame pyramid. It has to run before
// applyPreset(), because the preset's result depends on the restriction already being in place.
void applySetup(x264ModelGuiMediator &mediator, Setup setup)
{
    switch (setup) {
    case Setup::High:
        break;
    case Setup::Base:
        mediator.setValue(QStringLiteral("avcProfile"), QStringLiteral("Base"));
        break;
    case Setup::BluRay:
        mediator.setValue(QStringLiteral("hardwareRestriction"), true);
        mediator.setValue(QStringLiteral("hardwareValue"), QStringLiteral("Blu-ray/AVCHD"));
        break;
    case Setup::Dxva:
        mediator.setValue(QStringLiteral("hardwareRestriction"), true);
        mediator.setValue(QStringLiteral("hardwareValue"), QStringLiteral("DXVA"));
        break;
    }
}

// Values away from every preset's, so that an assignment a preset misses
// shows as a field still holding one of these.
const FieldValues &scrambled()
{
    // Three fields of presetFields() have no entry here: subPixelPrecision, p4x4 and fast1stPass.
    // They enter a test with the value the model already has.
    static const FieldValues values = {
        "maxReferences=7", "maxBFrames=2", "bFramePyramid=disabled", "mixedReferences=false",
        "weightedReferences=false", "bFrameMode=temporal", "sceneChange=20", "adaptiveDctCalculation=false",
        "trellisQuantization=always", "threads=4", "calculatePSNR=true", "calculateSSIM=true",
        "alwaysAllowP4x4=true", "deblocking=false", "deblockingStrength=2", "deblockingThreshold=2",
        "entropyCoding=CAVLC", "i8x8=false", "i4x4=false", "p8x8=false", "b8x8=false",
        "fullPixelPrecision=exhaustive", "adaptiveBFrameDecision=optimal", "mbTree=disabled", "rcLookahead=12",
        "curveCompression=0.3", "gopMinimum=5", "gopMaximum=100", "quantizerMinimum=10", "quantizerMaximum=50",
        "fastP-skip=false", "psychovisualRateDistortion=0.5", "psychovisualTrellis=0.3",
        "adaptiveQuantization=automatic2", "motionEstimationRange=32", "vbvInit=0.5", "weightedP=disabled",
        "quantMatrix=jvt", "lookaheadThreadsMode=manual", "synclookaheadMode=off", "ipFactor=2",
        "pbFactor=2", "quantizerDelta=8", "noiseReduction=100", "boostBFrameFrequency=10", "keepVBV=true"};
    return values;
}

// Sets the fields one after another in list order, each passing through the mediator's rules. A
// restriction may therefore change or refuse a value, which is why tests take a snapshot after
// this call and do not assume that the model holds the list as written.
void write(x264ModelGuiMediator &mediator, const FieldValues &assignments)
{
    for (const QString &assignment : assignments) {
        const int equals = assignment.indexOf(QLatin1Char('='));
        const QString field = assignment.left(equals);
        QString value = assignment.mid(equals + 1);
        if (field == QLatin1String("subPixelPrecision"))
            value = x264SubpixelModes.at(value.toInt());
        mediator.setValue(field, QVariant(value));
    }
}

// The medium base for the unrestricted High profile.
const FieldValues mediumHigh = {
    "maxReferences=3", "maxBFrames=3", "bFramePyramid=normal", "mixedReferences=true",
    "weightedReferences=true", "bFrameMode=spatial", "subPixelPrecision=7", "sceneChange=40",
    "adaptiveDctCalculation=true", "trellisQuantization=MBs only", "threads=0", "calculatePSNR=false",
    "calculateSSIM=false", "alwaysAllowP4x4=false", "deblocking=true", "deblockingStrength=0",
    "deblockingThreshold=0", "entropyCoding=CABAC", "i8x8=true", "i4x4=true", "p8x8=true", "p4x4=false",
    "b8x8=true", "fullPixelPrecision=hexagonal", "adaptiveBFrameDecision=fast", "mbTree=activated",
    "rcLookahead=40", "curveCompression=0.6", "gopMinimum=0", "gopMaximum=250", "quantizerMinimum=0",
    "quantizerMaximum=69", "fastP-skip=true", "psychovisualRateDistortion=1", "psychovisualTrellis=0",
    "adaptiveQuantization=manual", "motionEstimationRange=16", "vbvInit=0.9", "weightedP=refs+dupl",
    "quantMatrix=flat", "lookaheadThreadsMode=auto", "synclookaheadMode=minimize", "ipFactor=1.4",
    "pbFactor=1.3", "quantizerDelta=4", "noiseReduction=0", "boostBFrameFrequency=0", "keepVBV=false",
    "fast1stPass=true"};

// Under the Base setup the medium preset leaves these seven fields alone. presets_data() puts a
// "-" before each name to drop its entry from the expected list, so that presets() looks for the
// value the field had before the preset.
const QStringList baseUntouched = {"maxBFrames", "bFramePyramid", "bFrameMode", "adaptiveDctCalculation",
                                   "trellisQuantization", "entropyCoding", "i8x8"};

} // namespace

// Test data columns need a metatype for their type, and the macro has to stand outside any
// namespace. FieldValues needs no such line, being an alias of QStringList, which Qt knows
// already.
Q_DECLARE_METATYPE(Setup)

class TestX264Presets : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function. The limits loaded here feed the
    // maximum for reference frames, so tests such as referenceMaximumLimitsPresets() depend on it.
    void initTestCase()
    {
        qRegisterMetaType<Setup>();
        // Level limits, as at start-up.
        loadResources();
    }

    // ---- presets as field assignments ----

    void presets_data();
    // Qt Test finds the data function by its name, the test's name plus "_data", and runs the test
    // once for each row. Renaming one of the pair without the other leaves the test without its
    // rows.
    void presets();

    // A preset that is applied logs two "adjusting to preset" messages, the second with a leading
    // space. For "none" the exact list holds just the first, which shows that the work ended
    // before any field was assigned.
    void presetNoneChangesNothing()
    {
        x264Model model;
        x264ModelGuiMediator mediator(nullptr, &model);
        write(mediator, scrambled());
        const auto before = snapshot(model, presetFields());
        // Created after the scrambling, so that messages caused by write() cannot get into the
        // exact list compared below.
        MessageRecorder messages;
        mediator.applyPreset(QStringLiteral("none"));
        QCOMPARE(messages.texts(ENCODER), QStringList{"adjusting to preset: none"});
        QCOMPARE(differences(snapshot(model, presetFields()), before), QString());
    }

    // Names are matched with regard to case. "Slow" is the telling row: it has to end with
    // medium's 3 references and not with the 5 of "slow".
    void unknownPresetNamesGetTheMediumBase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("capital letter") << "Medium";
        QTest::newRow("capitalised slow") << "Slow";
        QTest::newRow("no preset") << "turbo";
    }

    void unknownPresetNamesGetTheMediumBase()
    {
        QFETCH(QString, name);
        x264Model model;
        x264ModelGuiMediator mediator(nullptr, &model);
        write(mediator, scrambled());
        MessageRecorder messages;
        mediator.applyPreset(name);
        // The category may carry other messages too, so the list is filtered by the common text
        // first. Both the plain and the space-led message repeat the unknown name as it was given,
        // not "medium".
        QCOMPARE(messages.texts(ENCODER).filter(QStringLiteral("adjusting to preset")),
                 (QStringList{"adjusting to preset: " + name, " adjusting to preset: " + name}));
        QCOMPARE(reported(messages, ERROR), QStringList());
        // mediumHigh has an entry for each name in presetFields(), so this compares the complete
        // set: nothing scrambled may survive an unknown name.
        QCOMPARE(differences(snapshot(model, presetFields()), valuesOf(mediumHigh)), QString());
    }

    // The tune has to follow the preset. The preset itself writes a deblocking strength of 0 and a
    // curve compression of 0.6, which would wipe out grain's -2 and 0.8 if the order were
    // reversed.
    void selectedPresetAndTune()
    {
        x264Model model;
        x264ModelGuiMediator mediator(nullptr, &model);
        mediator.setValue(QStringLiteral("x264Presets"), QStringLiteral("slow"));
        mediator.setValue(QStringLiteral("x264Tune"), QStringLiteral("grain"));
        mediator.applySelectedPreset();
        QCOMPARE(model.getInt(QStringLiteral("maxReferences")), 5);
        QCOMPARE(model.getString(QStringLiteral("subPixelPrecision")), x264SubpixelModes.at(8));
        mediator.applySelectedTune();
        QCOMPARE(model.getInt(QStringLiteral("deblockingStrength")), -2);
        QCOMPARE(model.getDouble(QStringLiteral("curveCompression")), 0.8);
        // The choices themselves stay as the tab set them.
        QCOMPARE(model.getString(QStringLiteral("x264Presets")), QStringLiteral("slow"));
        QCOMPARE(model.getString(QStringLiteral("x264Tune")), QStringLiteral("grain"));
    }

    // Reference counts never go above what the level and frame size allow.
    void referenceMaximumLimitsPresets_data()
    {
        // The limit is a ceiling, not a target. Medium asks for 3 references, slow for 5, veryslow
        // and placebo for 16, and all four end at 2, while veryfast asks for 1 and keeps it.
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("references");
        QTest::newRow("medium") << "medium" << 2;
        QTest::newRow("slow") << "slow" << 2;
        QTest::newRow("veryslow") << "veryslow" << 2;
        QTest::newRow("placebo") << "placebo" << 2;
        QTest::newRow("veryfast") << "veryfast" << 1;
    }

    void referenceMaximumLimitsPresets()
    {
        QFETCH(QString, preset);
        QFETCH(int, references);
        x264Model model;
        x264ModelGuiMediator mediator(nullptr, &model);
        // Level 3 holds two 1080p frames.
        mediator.setValue(QStringLiteral("videoWidth"), QStringLiteral("1920"));
        mediator.setValue(QStringLiteral("videoHeight"), QStringLiteral("1080"));
        mediator.setValue(QStringLiteral("avcLevel"), QStringLiteral("3.0"));
        // Checks the limit itself before the preset runs, so that a wrong level calculation is
        // told apart from a preset that ignores the limit.
        QCOMPARE(model.getMaximum(QStringLiteral("maxReferences")), 2.0);
        mediator.applyPreset(preset);
        QCOMPARE(model.getInt(QStringLiteral("maxReferences")), references);
    }

    // A playback device does not decode 4x4 partitions in P-frames: the
    // slow presets must not ask for them there, also not in the call.
    void deviceRestrictionWithholdsP4x4_data()
    {
        // Three presets under three setups give nine rows. These are the presets that switch p4x4
        // on when nothing restricts them; "slow" does not, so it has no row.
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("p4x4");

        for (const char *preset : {"slower", "veryslow", "placebo"}) {
            QTest::addRow("%s, unrestricted", preset) << Setup::High << preset << true;
            QTest::addRow("%s, Blu-ray", preset) << Setup::BluRay << preset << false;
            QTest::addRow("%s, DXVA", preset) << Setup::Dxva << preset << false;
        }
    }

    void deviceRestrictionWithholdsP4x4()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, preset);
        QFETCH(bool, p4x4);
        x264Model model;
        x264ModelGuiMediator mediator(nullptr, &model);
        // This rate control mode encodes in one pass, which gives the single call expected below.
        mediator.setValue(QStringLiteral("encodingTyp"), x264RateControlModes.at(4));
        // A shortened call may replace "--partitions" by a "--preset" that implies it. Only the
        // long form spells the partitions out, so the search below needs it.
        mediator.setValue(QStringLiteral("shortenX264CL"), false);
        applySetup(mediator, setup);
        mediator.applyPreset(preset);
        QCOMPARE(model.getBool(QStringLiteral("p4x4")), p4x4);
        QCOMPARE(model.getBool(QStringLiteral("alwaysAllowP4x4")), p4x4);

        const QList<QStringList> calls =
            generateX264Calls(model, nullptr, QStringLiteral("/v/f.mkv"), QStringLiteral("/t"), false, true);
        QCOMPARE(calls.size(), 1);
        for (const QStringList &call : calls) {
            const int at = call.indexOf(QStringLiteral("--partitions"));
            // The option may be missing only when no 4x4 P partitions are wanted. If they are
            // wanted, its absence is a failure, shown with the whole call.
            QVERIFY2(at > 0 || !p4x4, qPrintable(call.join(' ')));
            const QString partitions = at > 0 ? call.value(at + 1) : QString();
            // "all" includes p4x4 without naming it, so both spellings count. An unrestricted call
            // has to satisfy one of them; a restricted one must satisfy neither, whether its list
            // lacks p4x4 or the option is absent and the text is empty.
            const bool carriesP4x4 = partitions == QLatin1String("all") || partitions.contains(QLatin1String("p4x4"));
            QVERIFY2(carriesP4x4 == p4x4, qPrintable(call.join(' ')));
        }
    }

    // The calls the presets lead to run with the real x264, and the
    // shortened call encodes exactly as the long one.
    void presetCallsRunAndShorten_data();
    void presetCallsRunAndShorten();
    void tuneCallsRunAndShorten_data();
    void tuneCallsRunAndShorten();

    // ---- tunes ----

    void tunes_data()
    {
        // Each row lists only what differs from the medium preset under its setup. A field that a
        // tune writes with the value medium already has can be left out, as the comparison starts
        // from the model's values after medium.
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("tune");
        QTest::addColumn<FieldValues>("changes");

        QTest::newRow("none") << Setup::High << "none" << FieldValues{};
        // Unlike presets, unknown or capitalised tune names have no fallback: the fields stay as
        // they are.
        QTest::newRow("unknown") << Setup::High << "cartoon" << FieldValues{};
        QTest::newRow("capitalised") << Setup::High << "Film" << FieldValues{};
        QTest::newRow("film") << Setup::High << "film"
                              << FieldValues{"deblockingStrength=-1", "deblockingThreshold=-1",
                                             "psychovisualTrellis=0.15"};
        // Starting from medium's 3 references and 3 B-frames, the tune doubles the first to 6 and
        // adds 2 to the second, giving 5. The next row has no maxBFrames entry, because with the
        // Base profile the count must stay as it was.
        QTest::newRow("animation") << Setup::High << "animation"
                                   << FieldValues{"maxReferences=6", "maxBFrames=5", "deblockingStrength=1",
                                                  "deblockingThreshold=1", "psychovisualRateDistortion=0.4",
                                                  "adaptiveQuantizationStrength=0.6"};
        QTest::newRow("animation, Base") << Setup::Base << "animation"
                                         << FieldValues{"maxReferences=6", "deblockingStrength=1",
                                                        "deblockingThreshold=1", "psychovisualRateDistortion=0.4",
                                                        "adaptiveQuantizationStrength=0.6"};
        QTest::newRow("grain") << Setup::High << "grain"
                               << FieldValues{"deblockingStrength=-2", "deblockingThreshold=-2",
                                              "psychovisualTrellis=0.25", "fastDctCalculation=false",
                                              "ipFactor=1.1", "pbFactor=1.1", "adaptiveQuantizationStrength=0.5",
                                              "deadzoneInter=6", "deadzoneIntra=6", "curveCompression=0.8"};
        QTest::newRow("stillimage") << Setup::High << "stillimage"
                                    << FieldValues{"adaptiveQuantizationStrength=1.2", "deblockingStrength=-3",
                                                   "deblockingThreshold=-3", "psychovisualRateDistortion=2",
                                                   "psychovisualTrellis=0.7"};
        QTest::newRow("psnr") << Setup::High << "psnr"
                              << FieldValues{"adaptiveQuantization=disabled", "noPsychoVisualEnhancements=true",
                                             // no strength without adaptive quantization
                                             "adaptiveQuantizationStrength=0"};
        QTest::newRow("ssim") << Setup::High << "ssim"
                              << FieldValues{"adaptiveQuantization=automatic", "noPsychoVisualEnhancements=true"};
        // The tune also caps subpixel precision at 9. Medium uses 7, so no entry for it appears
        // here; fastdecodeLowersSubpixelPrecision() covers the cap.
        QTest::newRow("fastdecode") << Setup::High << "fastdecode"
                                    << FieldValues{"deblocking=false", "entropyCoding=CAVLC",
                                                   "weightedReferences=false", "weightedP=disabled"};
        QTest::newRow("zerolatency") << Setup::High << "zerolatency"
                                     << FieldValues{"maxBFrames=0", "rcLookahead=0", "synclookaheadMode=off",
                                                    "slicedThreads=true",
                                                    // no B-frames left to weight
                                                    "weightedReferences=false"};
    }

    // From the medium preset, a tune changes exactly its own fields.
    void tunes()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, tune);
        QFETCH(FieldValues, changes);
        x264Model model;
        x264ModelGuiMediator mediator(nullptr, &model);
        applySetup(mediator, setup);
        mediator.applyPreset(QStringLiteral("medium"));
        // Taken after the preset and before the tune, so any field missing from changes is
        // expected to stay put. That makes the test catch unwanted assignments as well as missing
        // ones.
        QHash<QString, QString> expected = snapshot(model, tuneFields());
        expected.insert(valuesOf(changes));

        MessageRecorder messages;
        mediator.applyTune(tune);
        QCOMPARE(differences(snapshot(model, tuneFields()), expected), QString());
        // A tune must adjust the current settings without applying a preset on the way, which
        // would throw away what the user had set before.
        QCOMPARE(messages.texts(ENCODER).filter(QStringLiteral("adjusting to preset")), QStringList());
        QCOMPARE(reported(messages, ERROR), QStringList());
    }

    void fastdecodeLowersSubpixelPrecision_data()
    {
        // The cap lowers and never raises: 11 and 10 become 9, while 9 and 2 stay. The message is
        // expected only where the value really changed, so 9 is silent although it equals the cap.
        QTest::addColumn<int>("subpel");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("told");
        QTest::newRow("11") << 11 << 9 << true;
        QTest::newRow("10") << 10 << 9 << true;
        QTest::newRow("9") << 9 << 9 << false;
        QTest::newRow("2") << 2 << 2 << false;
    }

    void fastdecodeLowersSubpixelPrecision()
    {
        QFETCH(int, subpel);
        QFETCH(int, expected);
        QFETCH(bool, told);
        x264Model model;
        x264ModelGuiMediator mediator(nullptr, &model);
        mediator.setValue(QStringLiteral("subPixelPrecision"), x264SubpixelModes.at(subpel));
        MessageRecorder messages;
        mediator.applyTune(QStringLiteral("fastdecode"));
        QCOMPARE(model.getString(QStringLiteral("subPixelPrecision")), x264SubpixelModes.at(expected));
        // The text is compared word for word, so a change to the mediator's wording has to be made
        // here as well.
        const QStringList info = told ? QStringList{"lowered subpixel precision to 9, tue to fastdecode tune"}
                                      : QStringList();
        QCOMPARE(messages.texts(INFO), info);
    }

    void animationScalesReferencesAndBFrames_data()
    {
        QTest::addColumn<int>("references");
        QTest::addColumn<int>("referenceMaximum");
        QTest::addColumn<int>("bFrames");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("expectedReferences");
        QTest::addColumn<int>("expectedBFrames");

        // The B-frame count still grows from 3 to 5 in this row. A single reference is the one
        // count that is not doubled.
        QTest::newRow("one reference stays one") << 1 << 16 << 3 << 1 << 1 << 5;
        // Doubling 3 gives 6, which the maximum of 5 cuts back.
        QTest::newRow("doubled up to the maximum") << 3 << 5 << 3 << 1 << 5 << 5;
        // The tune works on the current values and not on a remembered base, so applying it again
        // adds up: references go 3, 6, 12 and B-frames 3, 5, 7.
        QTest::newRow("twice doubles twice") << 3 << 16 << 3 << 2 << 12 << 7;
        // 15 plus 2 would be 17, so the B-frame count stops at 16. The references double from 4 to
        // 8, well below their maximum.
        QTest::newRow("B-frames up to the maximum") << 4 << 16 << 15 << 1 << 8 << 16;
    }

    void animationScalesReferencesAndBFrames()
    {
        QFETCH(int, references);
        QFETCH(int, referenceMaximum);
        QFETCH(int, bFrames);
        QFETCH(int, times);
        QFETCH(int, expectedReferences);
        QFETCH(int, expectedBFrames);
        x264Model model;
        x264ModelGuiMediator mediator(nullptr, &model);
        mediator.setValue(QStringLiteral("maxBFrames"), bFrames);
        mediator.setValue(QStringLiteral("maxReferences"), references);
        // Sets the limit directly, without a level and frame size that would produce it. The two
        // checks that follow make sure the row's starting values survived, as the expected numbers
        // hold only from there.
        mediator.setMaximum(QStringLiteral("maxReferences"), referenceMaximum);
        QCOMPARE(model.getInt(QStringLiteral("maxReferences")), references);
        QCOMPARE(model.getInt(QStringLiteral("maxBFrames")), bFrames);
        for (int i = 0; i < times; ++i)
            mediator.applyTune(QStringLiteral("animation"));
        QCOMPARE(model.getInt(QStringLiteral("maxReferences")), expectedReferences);
        QCOMPARE(model.getInt(QStringLiteral("maxBFrames")), expectedBFrames);
    }

    // ---- page menu ----

    void pageMenu_data()
    {
        // The page, menu choice and error are those expected after the trigger. Rows with another
        // tab or an unknown page expect the starting values, page 3 and "Timecodes"; only the
        // unknown page is reported, since a trigger for another tab is no mistake.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("menus");
        QTest::addColumn<QString>("error");

        QTest::newRow("Main") << "Main" << "x264Configuration" << 0 << "Main" << "";
        QTest::newRow("Timecodes") << "Timecodes" << "x264Configuration" << 1 << "Timecodes" << "";
        // Every page of the menu is a choice of "menus".
        QTest::newRow("Imports/Additions") << "Imports/Additions" << "x264Configuration" << 2 << "Imports/Additions"
                                           << "";
        QTest::newRow("another tab") << "Main" << "x265Configuration" << 3 << "Timecodes" << "";
        QTest::newRow("unknown page") << "Zones" << "x264Configuration" << 3 << "Timecodes"
                                      << "x264 - unknown trigger name Zones, please report!";
    }

    void pageMenu()
    {
        QFETCH(QString, action);
        QFETCH(QString, tab);
        QFETCH(int, page);
        QFETCH(QString, menus);
        QFETCH(QString, error);
        x264Model model;
        x264ModelGuiMediator mediator(nullptr, &model);
        QCOMPARE(mediator.objectName(), QStringLiteral("x264Mediator"));
        // No known action leads to page 3, so a trigger that does nothing can be told from one
        // that worked. This matters most for the "Timecodes" row, whose menu choice is the same
        // before and after.
        mediator.setValue(QStringLiteral("miscStacked"), 3);
        mediator.setValue(QStringLiteral("menus"), QStringLiteral("Timecodes"));
        MessageRecorder messages;
        mediator.handleTrigger(action, tab);
        QCOMPARE(model.getInt(QStringLiteral("miscStacked")), page);
        QCOMPARE(model.getString(QStringLiteral("menus")), menus);
        QCOMPARE(reported(messages, ERROR), error.isEmpty() ? QStringList() : QStringList{error});
    }

    // ---- settings text ----

    void settingsTextWithoutSeparatorsIsRefused_data()
    {
        // An empty text is ignored without a word, while a text with content but no '/' brings up
        // a popup. Neither may touch the model.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("popups");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one item") << "cabac=1"
                                  << QStringList{"malformed x264 settings string: no '/'-separators present"};
    }

    void settingsTextWithoutSeparatorsIsRefused()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, popups);
        x264Model model;
        x264ModelGuiMediator mediator(nullptr, &model);
        write(mediator, scrambled());
        const auto before = snapshot(model, presetFields());
        MessageRecorder messages;
        mediator.importSettingsString(text);
        QCOMPARE(messages.texts(POPUP), popups);
        // Importing begins by applying medium, which logs to this category. No message here means
        // that the text was refused before that reset.
        QCOMPARE(messages.count(ENCODER), 0);
        QCOMPARE(differences(snapshot(model, presetFields()), before), QString());
    }

    void settingsTextStartsFromMedium()
    {
        x264Model model;
        x264ModelGuiMediator mediator(nullptr, &model);
        write(mediator, scrambled());
        MessageRecorder messages;
        // The three items are translated into the model's own terms: cabac=0 becomes CAVLC, ref=5
        // sets the references, and me=umh becomes multi-hexagonal. Everything else must come from
        // medium, so the scrambled lookahead of 12, for instance, has to end as 40.
        mediator.importSettingsString(QStringLiteral("cabac=0 / ref=5 / me=umh"));
        QCOMPARE(messages.count(POPUP), 0);
        QVERIFY(messages.texts(ENCODER).contains(QStringLiteral("adjusting to preset: medium")));
        // What the text names, over the medium preset.
        const FieldValues expected = mediumHigh + FieldValues{"entropyCoding=CAVLC", "maxReferences=5",
                                                              "fullPixelPrecision=multi-hexagonal"};
        QCOMPARE(differences(snapshot(model, presetFields()), valuesOf(expected)), QString());
    }

    // ---- the option tables the shortening reads ----

    // The tables say what the installed x264 does for each preset.
    void presetTablesAreThoseOfTheInstalledX264_data();
    void presetTablesAreThoseOfTheInstalledX264();

    void presetMatching_data()
    {
        // The rows pin down the choice: a preset qualifies when the call has more than half of its
        // options, a complete table goes first, and otherwise the larger number of matched options
        // decides. If nothing qualifies, the result is "none".
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("baseline");
        QTest::addColumn<QString>("preset");

        // These are five of superfast's nine options. The next text drops "--rc-lookahead 0" and
        // falls to four, just under half.
        const QString fiveSuperfast =
            QStringLiteral(" --no-mbtree --me dia --partitions i4x4,i8x8 --rc-lookahead 0 --subme 1");
        const QString fourSuperfast = QStringLiteral(" --no-mbtree --me dia --partitions i4x4,i8x8 --subme 1");
        QTest::newRow("5 of 9 superfast qualify") << "x264 --crf 20" + fiveSuperfast << false << "superfast";
        QTest::newRow("4 of 9 do not") << "x264 --crf 20" + fourSuperfast << false << "none";
        // The count decides, not the share: five matches win although 3 of 4 is the higher
        // proportion. The call holds "--rc-lookahead" and "--subme" twice with different values,
        // and each pair counts for the table that lists it.
        QTest::newRow("5 of 9 superfast beat 3 of 4 fast")
            << "x264 --crf 20" + fiveSuperfast + " --rc-lookahead 30 --ref 2 --subme 6" << false << "superfast";
        // Four matches are more than three, but 4 of 9 does not qualify, so superfast drops out
        // before the counts are compared.
        QTest::newRow("3 of 4 fast beat 4 of 9 superfast")
            << "x264 --crf 20" + fourSuperfast + " --rc-lookahead 30 --ref 2 --subme 6" << false << "fast";
        // All four options of fast are present. The call also has seven of the eight options of
        // slower, lacking only "--trellis 2", and still the complete table is preferred.
        QTest::newRow("a complete table wins over a fuller one")
            << "x264 --rc-lookahead 30 --ref 2 --subme 6 --weightp 1 --b-adapt 2 --direct auto --me umh "
               "--partitions all --rc-lookahead 60 --ref 8 --subme 9"
            << false << "fast";
        // Compared as whole values, the call shares only "--no-mixed-refs" and "--trellis 0" with
        // veryfast, 2 of 6. Matching by prefix would also accept "--rc-lookahead 100" for 10 and
        // "--ref 16" for 1, making it 4 of 6 and wrongly choosing that preset.
        QTest::newRow("values are whole: --ref 16 is no --ref 1")
            << "x264 --no-mixed-refs --rc-lookahead 100 --ref 16 --subme 10 --trellis 0" << false << "none";
        QTest::newRow("baseline veryfast without weighted prediction")
            << "x264 --profile baseline --no-mixed-refs --rc-lookahead 10 --ref 1 --subme 2 --trellis 0" << true
            << "veryfast";
        QTest::newRow("slow as x264 0.164 has it")
            << "x264 --direct auto --rc-lookahead 50 --ref 5 --subme 8 --trellis 2" << false << "slow";
        // Only "--rc-lookahead 50" belongs to the table of slow, one option of five.
        QTest::newRow("slow's older options alone are no preset")
            << "x264 --b-adapt 2 --me umh --rc-lookahead 50" << false << "none";
        // x264's ultrafast also skips the intra analysis of I-frames, which
        // no option can ask for: a call is never taken as ultrafast.
        QTest::newRow("all ultrafast options")
            << "x264 --no-8x8dct --aq-mode 0 --b-adapt 0 --bframes 0 --no-cabac --no-deblock --no-mbtree --me dia "
               "--no-mixed-refs --partitions none --rc-lookahead 0 --ref 1 --scenecut 0 --subme 0 --trellis 0 "
               "--no-weightb --weightp 0"
            << false << "superfast";
    }

    void presetMatching()
    {
        QFETCH(QString, call);
        QFETCH(bool, baseline);
        QFETCH(QString, preset);
        QCOMPARE(matchX264Preset(CommandText::splitArguments(call), baseline), preset);
    }

    void fastFirstPassOptionsStayOutsideFastFirstPasses_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("expected");
        // x264 forces its faster analysis settings only in a first pass without
        // "--slow-firstpass". In a second pass they have to be spelled out or the encode would
        // change; "--fast-pskip" can go, because it is the default.
        QTest::newRow("second pass")
            << "x264 --pass 2 --bitrate 800 --me dia --partitions none --no-8x8dct --fast-pskip --output o -"
            << "x264 --pass 2 --bitrate 800 --me dia --partitions none --no-8x8dct --output o -";
        QTest::newRow("slow first pass")
            << "x264 --pass 1 --slow-firstpass --bitrate 800 --me dia --partitions none --no-8x8dct --output o -"
            << "x264 --pass 1 --slow-firstpass --bitrate 800 --me dia --partitions none --no-8x8dct --output o -";
        // Here x264 applies the diamond search, the missing partitions and the disabled 8x8
        // transform by itself, so the options are redundant and all of them disappear from the
        // call.
        QTest::newRow("fast first pass")
            << "x264 --pass 1 --bitrate 800 --me dia --partitions none --no-8x8dct --fast-pskip --output o -"
            << "x264 --pass 1 --bitrate 800 --output o -";
    }

    void fastFirstPassOptionsStayOutsideFastFirstPasses()
    {
        QFETCH(QString, call);
        QFETCH(QString, expected);
        // value(0) gives an empty list if no call comes back, so the test then fails on the
        // comparison and does not read past the end.
        const QList<QStringList> shortened = shortenX264CommandLine({CommandText::splitArguments(call)}, false);
        QCOMPARE(CommandText::join(shortened.value(0)), expected);
    }
};

// ------------------------------------------------------------------ presets

void TestX264Presets::presets_data()
{
    // Each expected list is a base list for the setup followed by the preset's changes. valuesOf()
    // lets the later entry win, so the changes override the base without the base entries being
    // removed.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<FieldValues>("expected");

    // What each preset sets over the medium base, unrestricted High profile.
    const QList<QPair<QString, FieldValues>> presets = {
        {"medium", {}},
        // The B-frame rules switch pyramid and weighted B-frames off along
        // with the last B-frame.
        {"ultrafast",
         {"adaptiveDctCalculation=false", "adaptiveQuantization=disabled", "adaptiveBFrameDecision=disabled",
          "maxBFrames=0", "bFramePyramid=disabled", "weightedReferences=false", "entropyCoding=CAVLC",
          "deblocking=false", "mbTree=disabled", "fullPixelPrecision=diamond", "mixedReferences=false", "i8x8=false",
          "p8x8=false", "i4x4=false", "b8x8=false", "rcLookahead=0", "maxReferences=1", "sceneChange=0",
          "subPixelPrecision=0", "trellisQuantization=disabled"}},
        {"superfast",
         {"mbTree=disabled", "fullPixelPrecision=diamond", "mixedReferences=false", "i8x8=true", "p8x8=false",
          "i4x4=true", "b8x8=false", "rcLookahead=0", "maxReferences=1", "subPixelPrecision=1",
          "trellisQuantization=disabled", "weightedP=refs"}},
        {"veryfast",
         {"mixedReferences=false", "rcLookahead=10", "maxReferences=1", "subPixelPrecision=2",
          "trellisQuantization=disabled", "weightedP=refs"}},
        {"faster", {"mixedReferences=false", "rcLookahead=20", "maxReferences=2", "subPixelPrecision=4", "weightedP=refs"}},
        {"fast", {"rcLookahead=30", "maxReferences=2", "subPixelPrecision=6", "weightedP=refs"}},
        {"slow",
         {"adaptiveBFrameDecision=optimal", "bFrameMode=automatic", "fullPixelPrecision=multi-hexagonal",
          "rcLookahead=50", "maxReferences=5", "subPixelPrecision=8"}},
        {"slower",
         {"adaptiveBFrameDecision=optimal", "bFrameMode=automatic", "fullPixelPrecision=multi-hexagonal",
          "alwaysAllowP4x4=true", "p4x4=true", "rcLookahead=60", "subPixelPrecision=9", "maxReferences=8",
          "trellisQuantization=always"}},
        {"veryslow",
         {"maxBFrames=8", "bFrameMode=automatic", "adaptiveBFrameDecision=optimal",
          "fullPixelPrecision=multi-hexagonal", "motionEstimationRange=24", "trellisQuantization=always",
          "adaptiveQuantization=automatic", "alwaysAllowP4x4=true", "p4x4=true", "maxReferences=16",
          "subPixelPrecision=10", "rcLookahead=60"}},
        {"placebo",
         {"fullPixelPrecision=hadamard", "maxBFrames=16", "bFrameMode=automatic", "adaptiveBFrameDecision=optimal",
          "fast1stPass=false", "trellisQuantization=always", "adaptiveQuantization=automatic",
          "subPixelPrecision=11", "motionEstimationRange=24", "maxReferences=16", "alwaysAllowP4x4=true",
          "p4x4=true", "rcLookahead=60", "fastP-skip=false"}},
    };

    // A setup's changes to a list: "-field" drops the field's entries (it
    // keeps the value it had), "field=value" sets another value.
    const auto adjusted = [](FieldValues values, const FieldValues &adjustments) {
        for (const QString &adjustment : adjustments) {
            if (adjustment.startsWith(QLatin1Char('-'))) {
                // The '=' is part of the prefix so that a name matches only itself: "-deblocking"
                // would drop "deblocking=false" but not "deblockingStrength=0".
                const QString field = adjustment.mid(1) + QLatin1Char('=');
                // Runs from the back, because removeAt() moves the entries behind the removed one
                // and a forward loop would skip the next. A field without an entry is simply not
                // found, so a list of drops may name fields that a preset does not set.
                for (int i = values.size() - 1; i >= 0; --i)
                    if (values.at(i).startsWith(field))
                        values.removeAt(i);
            } else {
                values << adjustment;
            }
        }
        return values;
    };
    const auto isOneOf = [](const QString &name, const QStringList &names) { return names.contains(name); };
    // "slow" is not in this list: it has no 4x4 partitions to withhold and gets its own branch for
    // Blu-ray.
    const QStringList slowPresets = {"slower", "veryslow", "placebo"};

    // Blu-ray: strict pyramid, no duplicated references, the disc's GOP.
    const FieldValues mediumBluRay = adjusted(mediumHigh, {"bFramePyramid=strict", "weightedP=refs", "gopMaximum=50"});
    // Base profile: no B-frame, 8x8 transform, trellis or CABAC settings; no
    // weighted prediction.
    FieldValues baseChanges{"weightedP=disabled"};
    // With their entries gone from mediumBase, these fields are expected to hold the value from
    // before the preset, unless the preset's own changes name them, as ultrafast does with
    // trellisQuantization.
    for (const QString &field : baseUntouched)
        baseChanges << "-" + field;
    const FieldValues mediumBase = adjusted(mediumHigh, baseChanges);

    // Gives four rows for each of the ten presets, one per setup.
    for (const auto &preset : presets) {
        const QString name = preset.first;
        const FieldValues &changes = preset.second;
        QTest::addRow("%s, unrestricted", qPrintable(name)) << Setup::High << name << mediumHigh + changes;

        // Playback devices get no 4x4 P partitions from the slow presets.
        const FieldValues noP4x4 = {"-alwaysAllowP4x4", "-p4x4"};
        // Dropping the two entries from the changes does not leave the fields open: the medium
        // list in front still has both as false, and that is what the row expects.
        QTest::addRow("%s, DXVA", qPrintable(name))
            << Setup::Dxva << name << mediumHigh + adjusted(changes, isOneOf(name, slowPresets) ? noP4x4 : FieldValues{});

        // Blu-ray keeps CABAC and its weighted prediction; the disc's
        // reference and B-frame limits cap what the slow presets ask for.
        FieldValues bluRay;
        // The order of the branches counts, because slower is also in slowPresets and has to be
        // caught first. Its 8 references are cut to 6; the last branch then serves veryslow and
        // placebo, whose 16 references become 6 and whose 8 and 16 B-frames become 3.
        if (name == QLatin1String("ultrafast"))
            bluRay = FieldValues{"-entropyCoding"};
        else if (isOneOf(name, {"superfast", "veryfast", "faster", "fast"}))
            bluRay = FieldValues{"-weightedP"};
        else if (name == QLatin1String("slow"))
            bluRay = FieldValues{"-adaptiveBFrameDecision", "-bFrameMode"};
        else if (name == QLatin1String("slower"))
            bluRay = noP4x4 + FieldValues{"maxReferences=6"};
        else if (isOneOf(name, slowPresets))
            bluRay = noP4x4 + FieldValues{"maxReferences=6", "maxBFrames=3"};
        QTest::addRow("%s, Blu-ray", qPrintable(name)) << Setup::BluRay << name << mediumBluRay + adjusted(changes, bluRay);

        FieldValues base;
        if (name == QLatin1String("ultrafast")) {
            // The profile has switched the pyramid off already.
            base = FieldValues{"-bFramePyramid"};
        } else if (name == QLatin1String("faster")) {
            // Trellis over whole macroblocks needs a rate-distortion subme.
            base = FieldValues{"trellisQuantization=disabled"};
        } else if (isOneOf(name, slowPresets)) {
            // One list serves three presets. slower has no maxBFrames entry, for example, and
            // dropping it there has no effect. Their "trellisQuantization=always" is kept and
            // therefore expected under Base too.
            base = FieldValues{"-adaptiveBFrameDecision", "-bFrameMode", "-maxBFrames", "-i8x8", "-entropyCoding"};
        }
        QTest::addRow("%s, Base", qPrintable(name)) << Setup::Base << name << mediumBase + adjusted(changes, base);
    }
}

// From values away from every preset's, a preset gives its fields exactly
// the values expected; fields a setup leaves alone keep theirs.
void TestX264Presets::presets()
{
    QFETCH(Setup, setup);
    QFETCH(QString, preset);
    QFETCH(FieldValues, expected);

    x264Model model;
    x264ModelGuiMediator mediator(nullptr, &model);
    applySetup(mediator, setup);
    write(mediator, scrambled());
    // Read after the setup and the scrambling, so it holds what the model really accepted under
    // the restriction. The expected values are laid over it, and any field without one must come
    // out of the preset unchanged.
    QHash<QString, QString> values = snapshot(model, presetFields());
    values.insert(valuesOf(expected));

    MessageRecorder messages;
    mediator.applyPreset(preset);
    QCOMPARE(differences(snapshot(model, presetFields()), values), QString());
    QCOMPARE(messages.texts(ENCODER).filter(QStringLiteral("adjusting to preset")),
             (QStringList{"adjusting to preset: " + preset, " adjusting to preset: " + preset}));
}

// ------------------------------------------------- calls with the real x264

namespace {

// Encodes the frames with the one call the model gives; the stream's
// settings, or an empty text with the failure in report.
QString encode(const VidraxModel &model, const QString &input, const QString &folder, QStringList *call,
               QString *report)
{
    // The callers choose a one-pass mode, so exactly one call is expected. A different number is
    // reported as a failure, since the frames are fed to a single run only.
    const QList<QStringList> calls =
        generateX264Calls(model, nullptr, QDir(folder).filePath(QStringLiteral("film.mkv")), folder, false, true);
    if (calls.size() != 1) {
        *report = QStringLiteral("%1 calls").arg(calls.size());
        return QString();
    }
    *call = calls.first();
    // A copy, so that the caller gets the call as generated, with "-" as its input, while the file
    // name is put only into the one that runs.
    QStringList run = *call;
    // A job feeds the decoder's frames on standard input; here x264 reads the file.
    if (run.last() == QLatin1String("-"))
        run.last() = input;
    const CommandRun::Result result = CommandRun::run(CommandText::join(run), folder);
    *report = CommandText::join(run) + QLatin1Char('\n') + result.parseError + result.outcome.text
              + QLatin1Char('\n') + result.standardError;
    // The report is already filled at this point with the command and x264's output, so a caller
    // that sees an empty result can show why.
    if (!result.succeeded())
        return QString();
    // x264 writes the raw stream as film.264 into the folder, not the film.mkv named as the
    // target, so the settings are read from there.
    return x264StreamOptions(QDir(folder).filePath(QStringLiteral("film.264")));
}

} // namespace

void TestX264Presets::presetCallsRunAndShorten_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("shortPreset");

    // mid(1) skips the first name of the list, which is not one of x264's own presets and could
    // not be found in a call.
    for (const QString &preset : x264PresetNames().mid(1)) {
        QString shortPreset = preset;
        // Medium is x264's default; ultrafast's call cannot ask for x264's
        // ultrafast (see presetMatching), the nearest preset stands in.
        if (preset == QLatin1String("medium"))
            shortPreset.clear();
        else if (preset == QLatin1String("ultrafast"))
            shortPreset = QStringLiteral("superfast");
        QTest::addRow("%s", qPrintable(preset)) << Setup::High << preset << shortPreset;
    }
    QTest::newRow("veryslow, Base") << Setup::Base << "veryslow" << "veryslow";
    QTest::newRow("veryfast, Base") << Setup::Base << "veryfast" << "veryfast";
    // The device limits change some values, such as 6 references where placebo has 16. The name is
    // still expected, because a preset needs only part of its options to match and the differing
    // ones can follow it explicitly.
    QTest::newRow("placebo, Blu-ray") << Setup::BluRay << "placebo" << "placebo";
}

namespace {

// A model for one-pass encodes of the test frames.
void prepareForFrames(x264ModelGuiMediator &mediator)
{
    // Has to run before the setup and the preset: the frame size takes part in the limit on
    // reference frames, which in turn caps what a preset may set.
    mediator.setValue(QStringLiteral("videoWidth"), QStringLiteral("320"));
    mediator.setValue(QStringLiteral("videoHeight"), QStringLiteral("240"));
    mediator.setValue(QStringLiteral("encodingTyp"), x264RateControlModes.at(4));
    mediator.setValue(QStringLiteral("createQpFile"), false);
}

// Encodes the frames with the shortened and with the long call of the model:
// both run, x264 uses the same settings, and the shortened call is shorter.
void encodeShortAndLong(x264ModelGuiMediator &mediator, QStringList *shortCall)
{
    const QString input = TestMedia::y4mClip();
    QVERIFY2(!input.isEmpty(), "ffmpeg could not make the frames");
    // Both encodes write files of the same name, so they need separate folders or the second would
    // replace the first. The folders are deleted when the function ends.
    QTemporaryDir shortFolder;
    QTemporaryDir longFolder;
    QVERIFY(shortFolder.isValid() && longFolder.isValid());
    QStringList longCall;
    QString report;
    // Only this switch differs between the two encodes, so a difference in the streams' settings
    // can come only from the shortening. The model is left with shortening off.
    mediator.setValue(QStringLiteral("shortenX264CL"), true);
    const QString shortSettings = encode(*mediator.model(), input, shortFolder.path(), shortCall, &report);
    QVERIFY2(!shortSettings.isEmpty(), qPrintable(report));
    mediator.setValue(QStringLiteral("shortenX264CL"), false);
    const QString longSettings = encode(*mediator.model(), input, longFolder.path(), &longCall, &report);
    QVERIFY2(!longSettings.isEmpty(), qPrintable(report));

    QCOMPARE(shortSettings, longSettings);
    // The size counts arguments, not characters. Equal settings alone would also hold if nothing
    // had been shortened, so this check is needed beside the comparison.
    QVERIFY2(shortCall->size() < longCall.size(), qPrintable(shortCall->join(' ')));
}

// Looks at the first occurrence only. An absent option and one without a value both give an empty
// text, so callers that care about the difference must count the option as well.
QString valueAfter(const QStringList &call, const QString &option)
{
    const int at = call.indexOf(option);
    return at < 0 ? QString() : call.value(at + 1);
}

} // namespace

void TestX264Presets::presetCallsRunAndShorten()
{
    QFETCH(Setup, setup);
    QFETCH(QString, preset);
    QFETCH(QString, shortPreset);

    x264Model model;
    x264ModelGuiMediator mediator(nullptr, &model);
    prepareForFrames(mediator);
    applySetup(mediator, setup);
    mediator.applyPreset(preset);

    QStringList shortCall;
    encodeShortAndLong(mediator, &shortCall);
    // A failed QVERIFY or QCOMPARE in a helper returns from the helper only. Without this check
    // the test would go on with a call that may be empty and add a misleading second failure.
    if (QTest::currentTestFailed())
        return;
    // For medium the expected text is empty, which means that the shortened call should carry no
    // "--preset" at all.
    QCOMPARE(valueAfter(shortCall, QStringLiteral("--preset")), shortPreset);
}

void TestX264Presets::tuneCallsRunAndShorten_data()
{
    QTest::addColumn<FieldValues>("settings");
    QTest::addColumn<QStringList>("tunes");
    QTest::addColumn<QString>("shortTune");

    // Sliced threads reach the call only with a slice limit.
    const FieldValues slices = {"sliceLimit=restricted by slices per frame"};
    // In these rows the tune is applied straight after medium and must be recognised from the
    // resulting values alone; the names are never passed on to the call.
    for (const char *tune : {"film", "grain", "stillimage", "psnr", "ssim", "fastdecode"})
        QTest::addRow("%s", tune) << FieldValues{} << QStringList{tune} << tune;
    QTest::newRow("zerolatency") << slices << QStringList{"zerolatency"} << "zerolatency";
    // Its values depend on the other settings: no option group stands for it.
    QTest::newRow("animation") << FieldValues{} << QStringList{"animation"} << "";
    // x264 takes several tunes as one comma-separated argument, so the two names are expected
    // joined, in this order.
    QTest::newRow("a psy tune and zerolatency") << slices << QStringList{"film", "zerolatency"} << "film,zerolatency";
    // fastdecode switches off the deblocking that grain's group holds.
    QTest::newRow("grain, then fastdecode") << FieldValues{} << QStringList{"grain", "fastdecode"} << "fastdecode";
}

// The medium preset with the tunes: the call names them in one "--tune".
void TestX264Presets::tuneCallsRunAndShorten()
{
    QFETCH(FieldValues, settings);
    QFETCH(QStringList, tunes);
    QFETCH(QString, shortTune);

    x264Model model;
    x264ModelGuiMediator mediator(nullptr, &model);
    prepareForFrames(mediator);
    // The slice limit is not among the fields a preset writes, so it can be set first and is still
    // there when the call is made.
    write(mediator, settings);
    mediator.applyPreset(QStringLiteral("medium"));
    for (const QString &tune : tunes)
        mediator.applyTune(tune);

    QStringList shortCall;
    encodeShortAndLong(mediator, &shortCall);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(valueAfter(shortCall, QStringLiteral("--tune")) == shortTune, qPrintable(shortCall.join(QLatin1Char(' '))));
    // Several tunes must share one option, and where no tune is recognised the option must be
    // missing. valueAfter() alone would not show a second "--tune", nor one without a value.
    QCOMPARE(shortCall.count(QStringLiteral("--tune")), shortTune.isEmpty() ? 0 : 1);
}

// ------------------------------------------------ tables and the real x264

namespace {

// The options "x264 --fullhelp" lists under "- <preset>:", each as its
// whole arguments; the items of a partition list sorted.
QHash<QString, QSet<QString>> installedPresets(QString *report)
{
    // A preset may list its options over several lines, so options are gathered under the last
    // heading seen. Sets are used because the order in the help text has no meaning.
    QHash<QString, QSet<QString>> presets;
    const CommandRun::Result help = CommandRun::run(QStringLiteral("x264 --fullhelp"));
    *report = help.outcome.text + help.standardError;
    if (!help.succeeded())
        return presets;
    const QStringList lines = help.standardOutput.split(QLatin1Char('\n'));
    static const QRegularExpression heading(QStringLiteral("^\\s+- (\\w+):$"));
    // Takes an option and, after exactly one space, a value that does not begin with '-'. From
    // "--no-8x8dct --aq-mode 0" it finds "--no-8x8dct" and "--aq-mode 0", so a switch does not
    // swallow the option behind it.
    static const QRegularExpression option(QStringLiteral("--[\\w-]+(?: [^-\\s]\\S*)?"));
    bool inPresets = false;
    QString current;
    for (const QString &line : lines) {
        // Limits the search to the part between the "--preset" and "--tune" entries. The tunes
        // have headings of the same form and would otherwise be taken for presets.
        if (line.trimmed().startsWith(QLatin1String("--preset ")))
            inPresets = true;
        else if (line.trimmed().startsWith(QLatin1String("--tune ")))
            break;
        if (!inPresets)
            continue;
        const QRegularExpressionMatch match = heading.match(line);
        if (match.hasMatch()) {
            current = match.captured(1);
            // operator[] creates an empty set for the heading. Medium lists no options in the
            // help, and without this line it would be missing from the result and upset the count
            // checked by the test.
            presets[current];
            continue;
        }
        // Lines between the "--preset" entry and the first heading belong to no preset, so options
        // mentioned there are passed over.
        if (current.isEmpty())
            continue;
        auto it = option.globalMatch(line);
        while (it.hasNext()) {
            QStringList items = it.next().captured(0).split(QLatin1Char(' '));
            // The order of partition types carries no meaning, so "i8x8,i4x4" is stored as
            // "i4x4,i8x8". normalised() does the same to the tables, and the two have to stay
            // alike for the sets to be comparable.
            if (items.first() == QLatin1String("--partitions") && items.size() == 2) {
                QStringList parts = items.at(1).split(QLatin1Char(','));
                parts.sort();
                items[1] = parts.join(QLatin1Char(','));
            }
            presets[current].insert(items.join(QLatin1Char(' ')));
        }
    }
    return presets;
}

// Brings a table into the form installedPresets() produces: option and value joined by one space,
// partition types sorted. An entry must hold at least one token, since the first is read without a
// check.
QSet<QString> normalised(const QStringList &table)
{
    QSet<QString> options;
    for (const QString &entry : table) {
        QStringList items = EncoderOptions::optionTokens(entry);
        if (items.first() == QLatin1String("--partitions") && items.size() == 2) {
            QStringList parts = items.at(1).split(QLatin1Char(','));
            parts.sort();
            items[1] = parts.join(QLatin1Char(','));
        }
        options.insert(items.join(QLatin1Char(' ')));
    }
    return options;
}

} // namespace

void TestX264Presets::presetTablesAreThoseOfTheInstalledX264_data()
{
    QTest::addColumn<QString>("preset");
    for (const QString &preset : x264PresetNames().mid(1))
        QTest::addRow("%s", qPrintable(preset)) << preset;
}

void TestX264Presets::presetTablesAreThoseOfTheInstalledX264()
{
    QFETCH(QString, preset);
    // Both are static, so x264 is asked once and not for each row. The report is declared first
    // because initialising the next variable fills it, and it stays available for the messages of
    // later rows.
    static QString report;
    static const QHash<QString, QSet<QString>> installed = installedPresets(&report);
    // A failed run gives an empty result and misread headings a wrong count, so the test stops
    // here with x264's output. One is subtracted for the first name, which x264 does not list.
    QVERIFY2(installed.size() == x264PresetNames().size() - 1, qPrintable(report));
    QVERIFY(installed.contains(preset));

    // The position is counted in the full list of names, including the first one that the data
    // function skips, because x264PresetOptions() takes that index.
    const int position = x264PresetNames().indexOf(preset);
    QCOMPARE(normalised(x264PresetOptions(position, false)), installed.value(preset));

    // The baseline variant leaves out only what that profile cannot carry.
    static const QSet<QString> notInBaseline = {"--weightp", "--bframes", "--b-adapt", "--direct"};
    QSet<QString> expectedBaseline;
    // section() cuts off the value, so "--weightp 1" is judged by "--weightp" and left out
    // whatever its value is.
    for (const QString &option : installed.value(preset))
        if (!notInBaseline.contains(option.section(QLatin1Char(' '), 0, 0)))
            expectedBaseline.insert(option);
    // ultrafast is the exception: its values for these options are 0 and switch the tools off,
    // which a baseline stream allows. Its baseline table therefore equals the full one.
    if (preset == QLatin1String("ultrafast"))
        expectedBaseline = installed.value(preset);
    QCOMPARE(normalised(x264PresetOptions(position, true)), expectedBaseline);
}

// Starts the tests with a core application only, so no display is needed. The moc output is
// included after it because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestX264Presets)
#include "tst_x264presets.moc"
