// Golden tables of the deinterlacing section: the decision whether the
// script deinterlaces, the lines of each AviSynth deinterlacer (QTGMC, Yadif,
// Yadifmod, TDeint) with their load lines, the bob clips TFM and TDeint take,
// and the section's steps over the clips of the dual view. Settings of a real
// FilteringModel in, the whole script and the run flags out. Every plugin
// file exists in a temporary plugin folder, so the load lines show too.
// Settings text that could run as script code gives an ERROR and no line.

#include "SectionGolden.h"
#include "avisynth/sections/AvisynthDeinterlaceFrameAdjust.h"
#include "avisynth/sections/AvisynthPluginHandler.h"

using namespace golden;

namespace {

// The section writes this line before the deinterlacer's own lines. A row for a refused setting
// therefore expects a body of this one line: no MT mode line and no call after it.
const QString comment = QStringLiteral("# deinterlacing");

// The plugins QTGMC loads, in the order it asks for them.
const QStringList qtgmcPlugins{"AddGrainC.dll",       "dfttest.dll",     "DirectShowSource.dll", "EEDI2.dll",
                               "eedi3.dll",           "FFT3DFilter.dll", "mt_masktools-26.dll",  "mvtools2.dll",
                               "nnedi.dll",           "nnedi2.dll",      "nnedi3.dll",           "RemoveGrainSSE2.dll",
                               "RepairSSE2.dll",      "SSE2Tools.dll",   "TDeint.dll",           "VerticalCleanerSSE2.dll"};

// QTGMC's load lines, except those in already.
QStringList qtgmcLoads(const QString &script = QStringLiteral("QTGMC-3.32.avsi"),
                       const QStringList &already = QStringList())
{
    // Gives 22 lines by default: LoadDll.dll, the sixteen plugins above, two C plugins, two plain
    // DLLs and the script import. The order is part of the expectation, since the whole script is
    // compared line by line.
    QStringList loads{plugin(QStringLiteral("LoadDll.dll"))};
    for (const QString &file : qtgmcPlugins)
        loads << plugin(file);
    // Both C plugins go right after the last LoadPlugin line.
    loads << cplugin("ffms2.dll") << cplugin("yadif.dll") << dll("fftw3.dll") << dll("libfftw3f-3.dll")
          << import(script);
    // Whole lines are compared here, so already has to hold finished load lines such as
    // plugin("TDeint.dll") and not bare file names. A bare name would match nothing and leave the
    // line in twice.
    for (const QString &line : already)
        loads.removeAll(line);
    return loads;
}

// The section as the generator holds it, with the generator's run flags.
struct Section {
    // The section takes flags by reference and reads them when one of its methods is called. That
    // is why progressiveInput can still be set in the constructor's body, after the section
    // exists, and why tests may change it between two calls.
    Section(const FilteringModel *model, const QString &pluginFolder, bool progressive = false)
        : plugins(pluginFolder, model)
        , section(model, nullptr, flags, plugins, softTelecine)
    {
        flags.progressiveInput = progressive;
    }

    // Keep this order. Members are built from top to bottom and section is handed the three above
    // it, so moving it up would pass objects that are not constructed yet.
    AvisynthRunFlags flags;
    AvisynthPluginHandler plugins;
    // Empty in this fixture: no input counts as soft telecined. inverseTelecine() needs entries
    // here and builds its section by hand instead.
    const QHash<QString, bool> softTelecine;
    AvisynthDeinterlaceFrameAdjust section;
};

// The clips of the lines that hold marker, in script order: the variable a
// line assigns to, "last" for a line on AviSynth's implicit clip.
QStringList clipsOf(const QStringList &script, const QString &marker)
{
    // "Source = Source.Yadif()" yields "Source", while "Yadif()" yields "last". The first " = " is
    // taken for the assignment, so a marker line on the implicit clip must not have one among its
    // arguments: "TFM(clip2 = A2)" would be cut at the wrong place.
    QStringList clips;
    for (const QString &line : script) {
        if (!line.contains(marker))
            continue;
        const int assignment = line.indexOf(QLatin1String(" = "));
        clips << (assignment < 0 ? QStringLiteral("last") : line.left(assignment));
    }
    return clips;
}

} // namespace


class TestDeinterlacing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void checkDeinterlace_data();
    void checkDeinterlace();
    void decisionFollowsEachRunsInput();

    void qtgmc_data();
    void qtgmc();
    void qtgmcScriptVersion_data();
    void qtgmcScriptVersion();
    void yadif_data();
    void yadif();
    void tdeint_data();
    void tdeint();
    void tfmBobClip_data();
    void tfmBobClip();

    void sectionSteps_data();
    void sectionSteps();
    void restoreStepInDualView_data();
    void restoreStepInDualView();
    void refusedWriterKeepsColourSampling();
    void fieldMatchingStep_data();
    void fieldMatchingStep();
    void inverseTelecine_data();
    void inverseTelecine();
    void restoreStep_data();
    void restoreStep();
    void frameNumberStep_data();
    void frameNumberStep();
    void noMtLinesWhenMtIsDisabled();

private:
    static void addWriterColumns();
    void verifyWriterRow();
    // Runs the decision and the deinterlacing step as the generator does and
    // compares the script with head, the load lines and body.
    void verifyDeinterlacing(const Settings &settings, const Flags &run, const QStringList &loads,
                             const QStringList &body, bool deinterlaceNeeded, const QString &error);

    // The fixture holds the plugin folder and the model; m_model is a borrowed pointer into it.
    // resetModel() replaces the model, so the pointer has to be fetched again afterwards, as
    // init() does.
    Fixture m_fixture;
    FilteringModel *m_model = nullptr;
};

// Creates the plugin files once for all tests. QTGMC-3.33.avsi is left out on purpose of the
// expected lines, which name 3.32; qtgmcScriptVersion() tests the newer file in a folder of its
// own.
void TestDeinterlacing::initTestCase()
{
    QVERIFY(m_fixture.createPlugins(QStringList{"LoadDll.dll", "fftw3.dll", "libfftw3f-3.dll", "yadif.dll",
                                                "ffms2.dll", "QTGMC-3.32.avsi", "yadifmod.dll", "TMM.dll",
                                                "TIVTC.dll"}
                                    + qtgmcPlugins));
}

void TestDeinterlacing::init()
{
    // A fresh model per row: every row starts from the default settings.
    m_fixture.resetModel();
    m_model = m_fixture.model();
}

// The writer tests meet here. The settings go into the model first, then the decision is taken and
// its result is handed to the writing step, so a row covers both together. deinterlaceNeeded is
// read after both, because either of them may set it.
void TestDeinterlacing::verifyDeinterlacing(const Settings &settings, const Flags &run, const QStringList &loads,
                                            const QStringList &body, bool deinterlaceNeeded, const QString &error)
{
    applySettings(*m_model, settings);
    Section fixture(m_model, m_fixture.pluginFolder(), run.progressive);
    AvisynthRunFlags &flags = fixture.flags;
    AvisynthDeinterlaceFrameAdjust &section = fixture.section;
    flags.mtDisabled = run.mtDisabled;

    MessageRecorder messages;
    // Load lines are inserted into the head, not just appended, so the script starts with the head
    // already there. withLoads builds the expected script from the same head.
    QStringList script = head;
    const QString deinterlacer = m_model->getString(QStringLiteral("deinterlacer"));
    // The first argument says that the user chose "none". The caller works it out from the
    // deinterlacer's name, and a true ends the decision at once.
    const bool deinterlace = section.checkDeinterlace(deinterlacer == QLatin1String("none"), deinterlacer);
    section.addDeinterlacingOrFieldMatching(script, deinterlace, false, false, run.clip,
                                            QStringLiteral("in.mkv"), run.sampling);

    compareScripts(script, m_fixture.inFolder(withLoads(loads, body)));
    QCOMPARE(flags.deinterlaceNeeded, deinterlaceNeeded);
    verifyErrors(messages, error);
    if (run.mtDisabled) {
        // The script's first line is left out of this check; from the second line on, a disabled
        // MT mode must leave no SetMTMode behind.
        for (const QString &line : qAsConst(script).mid(1))
            QVERIFY2(!line.startsWith(QLatin1String("SetMTMode(")), qPrintable(line));
    }
}

// ----------------------------------------------------------------- decision

void TestDeinterlacing::checkDeinterlace_data()
{
    // The traces column lists the messages of the decision in full, which pins the order of its
    // questions too: "none" first, then the forced switch, then the automatic rule, and last
    // whether AviSynth does the work.
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("deinterlaceNeeded");
    QTest::addColumn<QStringList>("traces");

    // The automatic rule needs three things at once: the switch on, interlaced input and output
    // that is not kept interlaced. The rows further down turn off the second and the third, and
    // the traces then stop at "false" without asking about AviSynth.
    const QString needs =
        QStringLiteral("  needs deinterlacing(autoDeinterlace && interlacedInput && !outputInterlaced): ");
    QTest::newRow("none: no deinterlacing, field matching instead")
        << Settings{{"deinterlacer", "none"}, {"deinterlace", true}} << false << false << false
        << QStringList{" checkDeinterlace", "  noDeinterlace: true", "  -> deinterlace: false"};
    // Forcing wins over the input: it is progressive here and the result is still true. The flag
    // stays false, since a player deinterlacer needs no script.
    QTest::newRow("forced with a player deinterlacer")
        << Settings{{"deinterlace", true}, {"deinterlacer", "Yadif - fast"}} << true << true << false
        << QStringList{" checkDeinterlace",      "  noDeinterlace: false",       "  m_progressiveInput: true",
                       "  deinterlacer: Yadif - fast", "  forceDeinterlace: true", "  -> deinterlace: true"};
    // Here the decision says true while deinterlaceNeeded stays false. The flag is raised later by
    // the writer, once its line is really in the script, so a refused setting does not make the
    // script count as needed.
    QTest::newRow("forced QTGMC leaves the flag to the writer")
        << Settings{{"deinterlace", true}, {"deinterlacer", "QTGMC (Avisynth)"}} << false << true << false
        << QStringList{" checkDeinterlace",          "  noDeinterlace: false",   "  m_progressiveInput: false",
                       "  deinterlacer: QTGMC (Avisynth)", "  forceDeinterlace: true", "  -> deinterlace: true"};
    // Unlike the forced case, the automatic decision raises deinterlaceNeeded itself when the
    // chosen deinterlacer runs in AviSynth.
    QTest::newRow("automatic TDeint on interlaced input")
        << Settings{{"autoDeinterlace", true}, {"deinterlacer", "TDeint (Avisynth)"}} << false << true << true
        << QStringList{" checkDeinterlace",
                       "  noDeinterlace: false",
                       "  m_progressiveInput: false",
                       "  deinterlacer: TDeint (Avisynth)",
                       "  forceDeinterlace: false",
                       needs + "true",
                       "  avisynth based deinterlacing(1): true",
                       "  avisynth based deinterlacing(2): true",
                       " -> deinterlace: true"};
    // The input does need deinterlacing, yet the result is false: in the automatic case a
    // deinterlacer outside AviSynth leaves the section nothing to write.
    QTest::newRow("automatic with a player deinterlacer needs no script")
        << Settings{{"autoDeinterlace", true}, {"deinterlacer", "Yadif - custom"}} << false << false << false
        << QStringList{" checkDeinterlace",
                       "  noDeinterlace: false",
                       "  m_progressiveInput: false",
                       "  deinterlacer: Yadif - custom",
                       "  forceDeinterlace: false",
                       needs + "true",
                       "  avisynth based deinterlacing(1): false",
                       "  avisynth based deinterlacing(2): false",
                       " -> deinterlace: false"};
    QTest::newRow("automatic on progressive input")
        << Settings{{"autoDeinterlace", true}, {"deinterlacer", "QTGMC (Avisynth)"}} << true << false << false
        << QStringList{" checkDeinterlace",         "  noDeinterlace: false",    "  m_progressiveInput: true",
                       "  deinterlacer: QTGMC (Avisynth)", "  forceDeinterlace: false", needs + "false",
                       " -> deinterlace: false"};
    QTest::newRow("automatic but interlaced output")
        << Settings{{"autoDeinterlace", true}, {"outputInterlaced", true}, {"deinterlacer", "QTGMC (Avisynth)"}}
        << false << false << false
        << QStringList{" checkDeinterlace",         "  noDeinterlace: false",    "  m_progressiveInput: false",
                       "  deinterlacer: QTGMC (Avisynth)", "  forceDeinterlace: false", needs + "false",
                       " -> deinterlace: false"};
}

void TestDeinterlacing::checkDeinterlace()
{
    QFETCH(Settings, settings);
    QFETCH(bool, progressive);
    QFETCH(bool, result);
    QFETCH(bool, deinterlaceNeeded);
    QFETCH(QStringList, traces);

    // Sets a known starting point, so rows that leave autoDeinterlace out do not depend on the
    // model's default. The row's settings follow in a second call and can switch it on again.
    applySettings(*m_model, Settings{{"autoDeinterlace", false}});
    applySettings(*m_model, settings);
    Section fixture(m_model, m_fixture.pluginFolder(), progressive);
    AvisynthRunFlags &flags = fixture.flags;
    AvisynthDeinterlaceFrameAdjust &section = fixture.section;

    MessageRecorder messages;
    const QString deinterlacer = m_model->getString(QStringLiteral("deinterlacer"));
    QCOMPARE(section.checkDeinterlace(deinterlacer == QLatin1String("none"), deinterlacer), result);
    QCOMPARE(flags.deinterlaceNeeded, deinterlaceNeeded);
    QCOMPARE(messages.texts(PROCESSING), traces);
}

void TestDeinterlacing::decisionFollowsEachRunsInput()
{
    // One section serves every run: the second run, for an interlaced
    // input, must not inherit the first run's progressive input.
    applySettings(*m_model, Settings{{"autoDeinterlace", true}, {"deinterlacer", "QTGMC (Avisynth)"}});
    Section fixture(m_model, m_fixture.pluginFolder(), false);
    AvisynthRunFlags &flags = fixture.flags;
    AvisynthDeinterlaceFrameAdjust &section = fixture.section;
    const QString qtgmc = QStringLiteral("QTGMC (Avisynth)");

    // The progressive run comes first, so deinterlaceNeeded can be seen to rise from false to
    // true. Nothing but the flag changes between the two calls; a section that had copied it when
    // it was built would answer false twice.
    flags.progressiveInput = true;
    QVERIFY(!section.checkDeinterlace(false, qtgmc));
    QVERIFY(!flags.deinterlaceNeeded);
    flags.progressiveInput = false;
    QVERIFY(section.checkDeinterlace(false, qtgmc));
    QVERIFY(flags.deinterlaceNeeded);
}

// ------------------------------------------------------------------- QTGMC

void TestDeinterlacing::qtgmc_data()
{
    // The load lines have no column, because they are the same for all rows here, even the refused
    // ones: QTGMC's plugins are loaded before its settings are looked at.
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Flags>("run");
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("error");

    const Settings qtgmc{{"deinterlace", true}, {"deinterlacer", "QTGMC (Avisynth)"}};
    // Copies the base settings and lays the row's values over them. QVariantMap::insert replaces
    // the value of a key that is already there, so a row can also override a base value.
    const auto with = [&qtgmc](const Settings &more) {
        Settings settings = qtgmc;
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            settings.insert(it.key(), it.value());
        return settings;
    };
    // "Custom" changes how the call is built: the Preset argument then comes from qtgmcCPreset,
    // and InputType, TR2, Sharpness, SourceMatch and Lossless are written out as well.
    const Settings custom = with({{"qtgmcPreset", "Custom"}});
    const auto customWith = [&custom](const Settings &more) {
        Settings settings = custom;
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            settings.insert(it.key(), it.value());
        return settings;
    };
    // Left without its closing bracket, so that a row can add either ")" or further noise
    // arguments. The values are those of a custom call with the model's defaults.
    const QString customCall = QStringLiteral("QTGMC(Preset=\"Slower\", InputType=0, TR2=1, Sharpness=1, "
                                              "SourceMatch=0, Lossless=0");

    // QTGMC gives one frame per field, so 25 interlaced frames a second become 50. SelectEven()
    // keeps every second one and brings the rate back to 25.
    QTest::newRow("defaults on 4:2:0 input: no conversion")
        << qtgmc << Flags() << QStringList{comment, mt2, "QTGMC(Preset=\"Fast\")", "SelectEven()"} << true << "";
    // The values of Flags are, in order, progressive input, colour sampling, MT disabled and the
    // clip name. For 4:2:2 the conversion has to come before QTGMC, and it must know that the
    // frames are interlaced, or colour lines of the two fields would be mixed.
    QTest::newRow("4:2:2 input is converted as interlaced first")
        << qtgmc << Flags{false, "4:2:2", false, ""}
        << QStringList{comment, mt2, "ConvertToYv12(interlaced=true)", "QTGMC(Preset=\"Fast\")", "SelectEven()"}
        << true << "";
    QTest::newRow("progressive input type leaves interlacing to the settings")
        << with({{"qtgmcInputTyp", 1}}) << Flags{true, "4:2:2", false, ""}
        << QStringList{comment, mt2, "ConvertToYv12(interlaced=false)", "QTGMC(Preset=\"Fast\")", "SelectEven()"}
        << true << "";
    // With the order setting left at its default of -1, the scan order decides: top field first
    // gives AssumeTFF(). The line precedes QTGMC because it sets the field order that QTGMC then
    // works with.
    QTest::newRow("Slow, order from the top-field-first scan order")
        << with({{"qtgmcPreset", "Slow"}, {"scanorder", "top field first"}}) << Flags()
        << QStringList{comment, mt2, "AssumeTFF()", "QTGMC(Preset=\"Slow\")", "SelectEven()"} << true << "";
    QTest::newRow("order -1 with a bottom-field-first scan order, select Odd")
        << with({{"scanorder", "bottom field first"}, {"qtgmcSelect", "Odd"}}) << Flags()
        << QStringList{comment, mt2, "AssumeBFF()", "QTGMC(Preset=\"Fast\")", "SelectOdd()"} << true << "";
    // An explicit order beats the scan order: 0 gives AssumeBFF() even though the input is marked
    // top field first.
    QTest::newRow("order 0 is bottom field first whatever the scan order")
        << with({{"qtgmcOrder", 0}, {"scanorder", "top field first"}}) << Flags()
        << QStringList{comment, mt2, "AssumeBFF()", "QTGMC(Preset=\"Fast\")", "SelectEven()"} << true << "";
    QTest::newRow("order 1 is top field first")
        << with({{"qtgmcOrder", 1}}) << Flags()
        << QStringList{comment, mt2, "AssumeTFF()", "QTGMC(Preset=\"Fast\")", "SelectEven()"} << true << "";
    // FPSDivisor=2 halves the rate inside QTGMC. A SelectEven() behind it would halve the rate
    // again, from 25 to 12.5 frames a second, so no select line may follow.
    QTest::newRow("FPSDiv halves the rate in QTGMC, no select line")
        << with({{"qtgmcSelect", "FPSDiv"}, {"qtgmcShow", true}, {"qtgmcShowNoise", true}}) << Flags()
        << QStringList{comment, mt2,
                       "QTGMC(Preset=\"Fast\", ShowSettings=true, ShowNoise=true, FPSDivisor=2)"}
        << true << "";
    // Bob asks for the doubled rate, so it overrides qtgmcSelect: neither FPSDivisor nor a select
    // line is written.
    QTest::newRow("bob keeps the double rate")
        << with({{"qtgmcSelect", "FPSDiv"}, {"qtgmcBob", true}}) << Flags()
        << QStringList{comment, mt2, "QTGMC(Preset=\"Fast\")"} << true << "";
    QTest::newRow("named clip, MT disabled")
        << qtgmc << Flags{false, "4:2:0", true, "Source"}
        << QStringList{comment, "Source = Source.QTGMC(Preset=\"Fast\")", "Source = Source.SelectEven()"} << true
        << "";
    QTest::newRow("custom without noise settings")
        << custom << Flags() << QStringList{comment, mt2, customCall + ")", "SelectEven()"} << true << "";
    // Shows how choice texts become numbers: "2xrefined" is SourceMatch 3 and "before
    // resharpening" is Lossless 2. The select line is missing because bob is on.
    QTest::newRow("custom with its own values")
        << customWith({{"qtgmcCPreset", "Very Slow"}, {"qtgmcInputTyp", 2}, {"qtgmcTr2", 3},
                       {"qtgmcSharpness", 1.5}, {"qtgmcSourceMatch", "2xrefined"},
                       {"qtgmcLossless", "before resharpening"}, {"qtgmcBob", true}})
        << Flags{true, "4:2:0", false, ""}
        << QStringList{comment, mt2,
                       "QTGMC(Preset=\"Very Slow\", InputType=2, TR2=3, Sharpness=1.5, SourceMatch=3, Lossless=2)"}
        << true << "";
    // At most one of the two noise arguments is written. Both are switched on here, and EZDenoise
    // is taken because its value 2.5 is above 0. NoisePreset follows whichever argument is chosen.
    QTest::newRow("custom: EZDenoise wins over EZKeepGrain")
        << customWith({{"qtgmcUseEzd", true}, {"qtgmcEzdValue", 2.5}, {"qtgmcUseEzk", true},
                       {"qtgmcEzkValue", 1}, {"qtgmcNoisePreset", "Slow"}, {"qtgmcLossless", "after temporal smooth"}})
        << Flags()
        << QStringList{comment, mt2,
                       QString(customCall).replace("Lossless=0", "Lossless=1")
                           + ", EZDenoise=2.5, NoisePreset=\"Slow\")",
                       "SelectEven()"}
        << true << "";
    // The EZDenoise switch is on but its value is still 0, so it does not count and
    // EZKeepGrain=0.5 takes the place.
    QTest::newRow("custom: EZKeepGrain when EZDenoise is 0")
        << customWith({{"qtgmcUseEzd", true}, {"qtgmcUseEzk", true}, {"qtgmcEzkValue", 0.5},
                       {"qtgmcSourceMatch", "basic"}})
        << Flags()
        << QStringList{comment, mt2,
                       QString(customCall).replace("SourceMatch=0", "SourceMatch=1")
                           + ", EZKeepGrain=0.5, NoisePreset=\"Fast\")",
                       "SelectEven()"}
        << true << "";
    // Without a noise argument, NoisePreset is left out too, although "Slower" is set: it is tied
    // to the noise argument and not written for itself.
    QTest::newRow("custom: EZDenoise on at 0 and no EZKeepGrain: no noise pieces")
        << customWith({{"qtgmcUseEzd", true}, {"qtgmcNoisePreset", "Slower"}}) << Flags()
        << QStringList{comment, mt2, customCall + ")", "SelectEven()"} << true << "";
    // A key with a leading "!" carries a value that the field's own choices or range would not
    // take. The writer has to check again, name the setting in its ERROR and write neither the
    // mode line nor the call.
    QTest::newRow("unsafe preset text")
        << with({{"!qtgmcPreset", unsafe}}) << Flags() << QStringList{comment} << false << "qtgmcPreset";
    QTest::newRow("unsafe custom preset text")
        << customWith({{"!qtgmcCPreset", unsafe}}) << Flags() << QStringList{comment} << false << "qtgmcCPreset";
    QTest::newRow("unsafe sharpness")
        << customWith({{"!qtgmcSharpness", unsafe}}) << Flags() << QStringList{comment} << false
        << "qtgmcSharpness";
    QTest::newRow("sharpness beyond its range")
        << customWith({{"!qtgmcSharpness", 7}}) << Flags() << QStringList{comment} << false << "qtgmcSharpness";
    QTest::newRow("unknown source match")
        << customWith({{"!qtgmcSourceMatch", unsafe}}) << Flags() << QStringList{comment} << false
        << "qtgmcSourceMatch";
    // Read as a number, "1e1" would be 10. The row expects a refusal all the same, so the text
    // form of a number is checked as well as its size.
    QTest::newRow("unsafe noise value")
        << customWith({{"qtgmcUseEzd", true}, {"!qtgmcEzdValue", "1e1"}}) << Flags() << QStringList{comment}
        << false << "qtgmcEzdValue";
    QTest::newRow("noise value beyond its range")
        << customWith({{"qtgmcUseEzk", true}, {"!qtgmcEzkValue", 150}}) << Flags() << QStringList{comment} << false
        << "qtgmcEzkValue";
    QTest::newRow("unknown noise preset")
        << customWith({{"qtgmcUseEzd", true}, {"qtgmcEzdValue", 1}, {"!qtgmcNoisePreset", unsafe}}) << Flags()
        << QStringList{comment} << false << "qtgmcNoisePreset";
}

void TestDeinterlacing::qtgmc()
{
    QFETCH(Settings, settings);
    QFETCH(Flags, run);
    QFETCH(QStringList, body);
    QFETCH(bool, written);
    QFETCH(QString, error);
    // written is passed on as the expected deinterlaceNeeded: the flag must be true exactly when
    // the QTGMC line made it into the script.
    verifyDeinterlacing(settings, run, qtgmcLoads(), body, written, error);
}

void TestDeinterlacing::qtgmcScriptVersion_data()
{
    QTest::addColumn<bool>("newerInstalled");
    QTest::addColumn<QString>("imported");
    QTest::newRow("3.33 installed") << true << "QTGMC-3.33.avsi";
    QTest::newRow("only 3.32") << false << "QTGMC-3.32.avsi";
}

// Uses a folder of its own, because the shared one holds just version 3.32. The older file is
// present in both rows, so the first row proves a preference for 3.33 and the second the fallback.
void TestDeinterlacing::qtgmcScriptVersion()
{
    QFETCH(bool, newerInstalled);
    QFETCH(QString, imported);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (newerInstalled)
        QVERIFY(writeFile(folder.filePath(QStringLiteral("QTGMC-3.33.avsi"))));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("QTGMC-3.32.avsi"))));
    AvisynthPluginHandler plugins(folder.path(), m_model);
    AvisynthDeinterlacers writers(m_model, plugins);

    MessageRecorder messages;
    QStringList script;
    writers.loadQTGMCPlugins(script);
    const QString import = QStringLiteral("Import(\"") + folder.filePath(imported) + QStringLiteral("\")");
    // The other files QTGMC asks for do not exist in this folder, so just the import is compared.
    // filter() returns all lines with that text, which means that importing both versions would
    // fail too.
    QCOMPARE(script.filter(QStringLiteral("Import(")), QStringList{import});
}

// ---------------------------------------------------------- Yadif, Yadifmod

void TestDeinterlacing::yadif_data()
{
    // These columns are shared with tdeint_data(). Unlike the QTGMC rows, these rows give their
    // own load lines, since they differ with the settings.
    addWriterColumns();
    const Settings yadif{{"deinterlace", true}, {"deinterlacer", "Yadif (Avisynth)"}};
    const Settings custom{{"deinterlace", true}, {"deinterlacer", "Yadif - custom (Avisynth)"}};
    const Settings yadifmod{{"deinterlace", true}, {"deinterlacer", "Yadifmod (Avisynth)"}};
    // The base settings are taken by value, so the insertions change a copy and the constants
    // above stay as they are for the next row.
    const auto with = [](Settings settings, const Settings &more) {
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            settings.insert(it.key(), it.value());
        return settings;
    };
    const QStringList yadifLoads{cplugin("yadif.dll")};

    QTest::newRow("Yadif on the implicit clip: no arguments")
        << yadif << Flags() << yadifLoads << QStringList{comment, mt2, "Yadif()"} << true << "";
    QTest::newRow("Yadif on 4:2:2, MT disabled")
        << yadif << Flags{false, "4:2:2", true, ""} << yadifLoads
        << QStringList{comment, "ConvertToYv12(interlaced=true)", "Yadif()"} << true << "";
    // The custom variant writes mode and order into the call, whereas plain Yadif stays "Yadif()".
    // On a named clip the result is assigned back to the same name, so later steps find it there.
    QTest::newRow("custom Yadif on a named clip")
        << with(custom, {{"yadifMode", 1}, {"yadifOrder", 0}}) << Flags{false, "4:2:0", false, "SourceFiltered"}
        << yadifLoads << QStringList{comment, mt2, "SourceFiltered = SourceFiltered.Yadif(mode=1,order=0)"}
        << true << "";
    QTest::newRow("custom Yadif with an unsafe mode")
        << with(custom, {{"!yadifMode", unsafe}}) << Flags() << yadifLoads << QStringList{comment} << false
        << "yadifMode";
    QTest::newRow("custom Yadif with an order beyond its range")
        << with(custom, {{"!yadifOrder", 5}}) << Flags() << yadifLoads << QStringList{comment} << false
        << "yadifOrder";
    // The edge interpolator runs inside the Yadifmod call, so its plugin has to be loaded as well,
    // but just the chosen one: nnedi3.dll here, nnedi2.dll in the next row.
    QTest::newRow("Yadifmod with NNEDI3 loads only nnedi3")
        << with(yadifmod, {{"yadifmodEdeint", "NNEDI3"}}) << Flags() << QStringList{plugin("yadifmod.dll"), plugin("nnedi3.dll")}
        << QStringList{comment, mt2, "Yadifmod(mode=0,order=-1,edeint=nnedi3(field=-2))"} << true << "";
    QTest::newRow("Yadifmod with NNEDI2 and own values on 4:2:2")
        << with(yadifmod, {{"yadifmodMode", 3}, {"yadifmodOrder", 1}, {"nnediField", "1"}})
        << Flags{false, "4:2:2", false, "Source"} << QStringList{plugin("yadifmod.dll"), plugin("nnedi2.dll")}
        << QStringList{comment, mt2, "Source = Source.ConvertToYv12(interlaced=true)",
                       "Source = Source.Yadifmod(mode=3,order=1,edeint=nnedi2(field=1))"}
        << true << "";
    // With an unknown interpolator there is no second plugin to load, so Yadifmod's own load line
    // stands alone. In the next row NNEDI2 is known and loaded before its field value is refused.
    QTest::newRow("Yadifmod with an unknown edge interpolator")
        << with(yadifmod, {{"!yadifmodEdeint", "EEDI3"}}) << Flags() << QStringList{plugin("yadifmod.dll")}
        << QStringList{comment} << false << "Unknown YadifMod Edeint value: EEDI3";
    QTest::newRow("Yadifmod with an unsafe NNEDI field")
        << with(yadifmod, {{"!nnediField", unsafe}}) << Flags() << QStringList{plugin("yadifmod.dll"), plugin("nnedi2.dll")}
        << QStringList{comment} << false << "nnediField";
}

// The order of the columns is the order in which yadif_data() and tdeint_data() stream their
// values. QFETCH in verifyWriterRow() finds them by name, so a renamed column has to be changed in
// both places.
void TestDeinterlacing::addWriterColumns()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Flags>("run");
    QTest::addColumn<QStringList>("loads");
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("error");
}

// QFETCH reads from the data row that is running, so it also works in a helper called by the test
// function. As in qtgmc(), written serves as the expected deinterlaceNeeded.
void TestDeinterlacing::verifyWriterRow()
{
    QFETCH(Settings, settings);
    QFETCH(Flags, run);
    QFETCH(QStringList, loads);
    QFETCH(QStringList, body);
    QFETCH(bool, written);
    QFETCH(QString, error);
    verifyDeinterlacing(settings, run, loads, body, written, error);
}

void TestDeinterlacing::yadif()
{
    verifyWriterRow();
}

// ------------------------------------------------------------------ TDeint

void TestDeinterlacing::tdeint_data()
{
    addWriterColumns();
    const auto tdeint = [](const Settings &more) {
        Settings settings{{"deinterlace", true}, {"deinterlacer", "TDeint (Avisynth)"}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            settings.insert(it.key(), it.value());
        return settings;
    };
    // Both plugins are expected in all TDeint rows, TMM.dll even where no TMM mask is used.
    // Plugins for an edeint clip are added behind them.
    const QStringList loads{plugin("TDeint.dll"), plugin("TMM.dll")};
    const auto line = [](const QString &arguments) {
        return QStringList{comment, mt2, "TDeint(" + arguments + ")"};
    };

    // An argument is written just where its setting differs from TDeint's default, so the
    // untouched model gives an empty argument list.
    QTest::newRow("every setting at TDeint's own default") << tdeint({}) << Flags() << loads << line("") << true << "";
    QTest::newRow("mode and order: no comma before the first")
        << tdeint({{"tDeintMode", 1}, {"tDeintOrder", 1}}) << Flags() << loads << line("mode=1,order=1") << true << "";
    // The first argument is the one that differs first, and the comma must not come before it. A
    // fixed "mode=" at the start could not hide the mistake, because mode is left out when it is
    // at its default.
    QTest::newRow("every argument away from its default, in order")
        << tdeint({{"tDeintMode", -2}, {"tDeintOrder", 0}, {"tDeintField", 1}, {"tDeintMotionL", 10},
                   {"tDeintMotionC", 0}, {"tDeintMap", "merged map"}, {"tDeintInterpolation", "blend"},
                   {"tDeintDebug", true}, {"tDeintMotionMode", "5 field - replace"}, {"tDeintSharp", false},
                   {"tDeintSpeed", "slowest"}, {"tDeintChroma", true}, {"tDeintMI", 0}, {"tDeintFull", false},
                   {"tDeintCombedThresh", 255}})
        << Flags() << loads
        << line("mode=-2,order=0,field=1,mthreshL=10,mthreshC=0,map=2,type=4,debug=true,mtnmode=3,slow=2,"
                "chroma=true,MI=0,full=false,cthresh=255")
        << true << "";
    QTest::newRow("speed normal, map from the current frame, ELA-2")
        << tdeint({{"tDeintSpeed", "normal"}, {"tDeintMap", "pixel from current frame"},
                   {"tDeintInterpolation", "modified ELA-2"}})
        << Flags() << loads << line("map=1,type=3,slow=0") << true << "";
    // "normal" gives 0 and "slowest" gives 2; other text falls to slow=1 and is not refused. That
    // is possible because a number is written and the text itself does not reach the script.
    QTest::newRow("speed text outside the choices counts as slower")
        << tdeint({{"!tDeintSpeed", "slower"}}) << Flags() << loads << line("slow=1") << true << "";
    QTest::newRow("map: interpolate pixel")
        << tdeint({{"tDeintMap", "interpolate pixel"}}) << Flags() << loads << line("map=230") << true << "";
    QTest::newRow("map: [1 2 1] average is the same number")
        << tdeint({{"tDeintMap", "use [1 2 1] average of prev/curr/next"}}) << Flags() << loads << line("map=230")
        << true << "";
    // Sharpness has a meaning for the kernel interpolation, so with cubic the argument is dropped
    // although the setting is off. The long row above shows the same for "blend": its expected
    // line has no sharp either.
    QTest::newRow("sharp off with cubic: no sharp argument")
        << tdeint({{"tDeintSharp", false}, {"tDeintInterpolation", "cubic"}}) << Flags() << loads << line("type=0")
        << true << "";
    QTest::newRow("sharp off with kernel")
        << tdeint({{"tDeintSharp", false}}) << Flags() << loads << line("sharp=false") << true << "";
    QTest::newRow("4 field motion mode with cubic")
        << tdeint({{"tDeintMotionMode", "4 field"}, {"tDeintInterpolation", "cubic"}}) << Flags() << loads
        << line("type=0,mtnmode=0") << true << "";
    // The bob clip is made from a copy, A2, because TDeint still needs the untouched implicit clip
    // as its input. With a TMM mask on edeint, TDeint's own motion search is not used, so
    // mthreshL, mthreshC and mtnmode are left out although all three are set.
    QTest::newRow("EEDI2 edeint with TMM mask on the implicit clip: TDeint's own mask settings left out")
        << tdeint({{"tDeintEDeint", "EEDI2"}, {"tDeintEDeintMask", "TMM"}, {"tDeintMotionL", 10},
                   {"tDeintMotionC", 3}, {"tDeintMotionMode", "4 field"}})
        << Flags() << loads + QStringList{plugin("EEDI2.dll")}
        << QStringList{comment, mt2, "A2 = last", "A2 = A2.AssumeBFF().SeparateFields().SelectEven().EEDI2(field = -1)",
                       "TDeint(edeint=A2,emask=TMM(mode=0))"}
        << true << "";
    // The mask applies to an edeint clip. Without one, emask is dropped and the motion settings
    // count again.
    QTest::newRow("TMM mask without edeint: no emask, own mask settings written")
        << tdeint({{"tDeintEDeintMask", "TMM"}, {"tDeintMotionL", 10}, {"tDeintMotionC", 3},
                   {"tDeintMotionMode", "4 field - replace"}})
        << Flags() << loads << line("mthreshL=10,mthreshC=3,mtnmode=2") << true << "";
    // The conversion to YV12 comes before the copy, so Source and Source_bob have the same colour
    // format. TDeint combines the two clips, and a copy taken earlier would still be 4:2:2.
    QTest::newRow("Yadif edeint on a named clip keeps the clip for TDeint")
        << tdeint({{"tDeintEDeint", "Yadif"}, {"tDeintEDeintMask", "use [1 2 1] blend of prev/curr/next"}})
        << Flags{false, "4:2:2", false, "Source"} << loads + QStringList{cplugin("yadif.dll")}
        << QStringList{comment,
                       mt2,
                       "Source = Source.ConvertToYv12(interlaced=true)",
                       "Source_bob = Source",
                       "Source_bob = Source_bob.Yadif(0)",
                       "Source = Source.TDeint(edeint=Source_bob,emask=70)"}
        << true << "";
    // QTGMC runs with FPSDivisor=2 here, so the bob clip has as many frames as the source and the
    // two stay in step. LoadDll.dll moves to the front, and TDeint.dll, which QTGMC also asks for,
    // is not loaded a second time.
    QTest::newRow("QTGMC edeint with the TMM mask of a named clip")
        << tdeint({{"tDeintEDeint", "QTGMC"}, {"tDeintEDeintMask", "TMM"}})
        << Flags{false, "4:2:0", true, "SourceFiltered"}
        << QStringList{plugin("LoadDll.dll")} + loads
               + qtgmcLoads(QStringLiteral("QTGMC-3.32.avsi"), {plugin("LoadDll.dll"), plugin("TDeint.dll")})
        << QStringList{comment, "SourceFiltered_bob = SourceFiltered",
                       "SourceFiltered_bob = SourceFiltered_bob.QTGMC(Preset=\"fast\", FPSDivisor=2)",
                       "SourceFiltered = SourceFiltered.TDeint(edeint=SourceFiltered_bob,"
                       "emask=SourceFiltered.TMM(mode=0))"}
        << true << "";
    // An edeint clip alone does not switch off the motion settings; it takes a mask as well. So
    // mthreshL=7 is written, in front of edeint.
    QTest::newRow("edeint without a mask: the mask and own mask settings")
        << tdeint({{"tDeintEDeint", "Yadif"}, {"tDeintMotionL", 7}}) << Flags() << loads + QStringList{cplugin("yadif.dll")}
        << QStringList{comment, mt2, "A2 = last", "A2 = A2.Yadif(0)", "TDeint(mthreshL=7,edeint=A2)"} << true
        << "";
    QTest::newRow("mask choices by number")
        << tdeint({{"tDeintEDeint", "Yadif"}, {"tDeintEDeintMask", "interpolate pixel"}}) << Flags()
        << loads + QStringList{cplugin("yadif.dll")}
        << QStringList{comment, mt2, "A2 = last", "A2 = A2.Yadif(0)", "TDeint(edeint=A2,emask=60)"} << true << "";
    QTest::newRow("unsafe motion threshold")
        << tdeint({{"!tDeintMotionL", unsafe}}) << Flags() << loads << QStringList{comment} << false
        << "tDeintMotionL";
    QTest::newRow("MI beyond its range")
        << tdeint({{"!tDeintMI", 999}}) << Flags() << loads << QStringList{comment} << false << "tDeintMI";
    // The value is refused before the helper clip is begun, so not even "A2 = last" is left in the
    // script.
    QTest::newRow("unknown edeint: no bob clip, no line")
        << tdeint({{"!tDeintEDeint", unsafe}}) << Flags() << loads << QStringList{comment} << false
        << "tDeintEDeint";
    // These three settings are turned into numbers, so text that is not known gets a fallback
    // number and no ERROR. Settings whose value goes into the call itself, such as the motion
    // threshold above, are refused instead.
    QTest::newRow("unknown map and interpolation texts take TDeint's fallbacks")
        << tdeint({{"!tDeintMap", unsafe}, {"!tDeintInterpolation", unsafe}, {"!tDeintMotionMode", unsafe}})
        << Flags() << loads << line("map=0,type=2,mtnmode=1") << true << "";
}

void TestDeinterlacing::tdeint()
{
    verifyWriterRow();
}

// --------------------------------------------------------------- TFM's bob

void TestDeinterlacing::tfmBobClip_data()
{
    // arguments is the text of the TFM call so far and comes back extended. It ends in a comma, so
    // that the caller can put the next argument directly behind it.
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("loads");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("arguments");

    // With "inner" TFM does the work itself: no clip, no plugin and an unchanged argument text.
    // The last row expects the same for text outside the choices.
    QTest::newRow("inner: TFM deinterlaces itself") << "" << "inner" << QStringList() << QStringList() << "mode=1,";
    QTest::newRow("Yadif on the implicit clip")
        << "" << "Yadif" << QStringList{cplugin("yadif.dll")} << QStringList{"A2 = last", "A2 = A2.Yadif(0)"}
        << "mode=1,clip2 = A2, ";
    QTest::newRow("QTGMC on a named clip keeps the clip")
        << "SourceFiltered" << "QTGMC(preset=fast)" << qtgmcLoads()
        << QStringList{"SourceFiltered_bob = SourceFiltered",
                       "SourceFiltered_bob = SourceFiltered_bob.QTGMC(Preset=\"fast\", FPSDivisor=2)"}
        << "mode=1,clip2 = SourceFiltered_bob, ";
    QTest::newRow("text outside the choices") << "Source" << unsafe << QStringList() << QStringList() << "mode=1,";
}

void TestDeinterlacing::tfmBobClip()
{
    QFETCH(QString, clip);
    QFETCH(QString, choice);
    QFETCH(QStringList, loads);
    QFETCH(QStringList, lines);
    QFETCH(QString, arguments);

    AvisynthPluginHandler plugins(m_fixture.pluginFolder(), m_model);
    // The script starts with the last line of the head alone. Load lines must land above it and
    // the clip's lines below it, which the comparison checks by position.
    QStringList script{head.last()};
    QString tfmArguments = QStringLiteral("mode=1,");
    AvisynthDeinterlacers::addTfmBobClip(plugins, script, clip, tfmArguments, choice);
    compareScripts(script, m_fixture.inFolder(loads + QStringList{head.last()} + lines));
    QCOMPARE(tfmArguments, arguments);
}

// ------------------------------------------------------------ section steps

void TestDeinterlacing::sectionSteps_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("dualView");
    QTest::addColumn<bool>("useRestore");
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<bool>("deinterlaceNeeded");

    const Settings yadif{{"deinterlace", true}, {"deinterlacer", "Yadif (Avisynth)"}};
    QTest::newRow("player deinterlacer forced: the comment only")
        << Settings{{"deinterlace", true}, {"deinterlacer", "Yadif - fast"}} << false << false
        << QStringList{comment} << false;
    // The decision says true here, since the run flag says interlaced, but the writing step also
    // looks at the scan order and stops before the comment line.
    QTest::newRow("automatic on a progressive scan order writes nothing")
        << Settings{{"autoDeinterlace", true}, {"scanorder", "progressive"}, {"deinterlacer", "QTGMC (Avisynth)"}}
        << false << false << QStringList() << false;
    QTest::newRow("automatic, interlaced scan order")
        << Settings{{"autoDeinterlace", true}, {"scanorder", "top field first"}, {"deinterlacer", "Yadif (Avisynth)"}}
        << false << false << QStringList{comment, mt2, "Yadif()"} << true;
    QTest::newRow("dual view: both clips, the source first")
        << yadif << true << false
        << QStringList{comment, mt2, "Source = Source.Yadif()", "SourceFiltered = SourceFiltered.Yadif()"} << true;
    // With restore on, addRestoreStep later sets SourceFiltered = Source. Deinterlacing the
    // filtered clip now would be work that this assignment throws away.
    QTest::newRow("dual view with restore: only the source")
        << yadif << true << true << QStringList{comment, mt2, "Source = Source.Yadif()"} << true;
}

void TestDeinterlacing::sectionSteps()
{
    QFETCH(Settings, settings);
    QFETCH(bool, dualView);
    QFETCH(bool, useRestore);
    QFETCH(QStringList, body);
    QFETCH(bool, deinterlaceNeeded);

    applySettings(*m_model, settings);
    Section fixture(m_model, m_fixture.pluginFolder(), false);
    AvisynthRunFlags &flags = fixture.flags;
    AvisynthDeinterlaceFrameAdjust &section = fixture.section;

    QStringList script = head;
    const QString deinterlacer = m_model->getString(QStringLiteral("deinterlacer"));
    const bool deinterlace = section.checkDeinterlace(false, deinterlacer);
    // In all rows the decision is true, even in the one that expects an empty body. This makes
    // sure that the empty body comes from the writing step.
    QVERIFY(deinterlace);
    section.addDeinterlacingOrFieldMatching(script, deinterlace, dualView, useRestore, QString(),
                                            QStringLiteral("in.mkv"), QStringLiteral("4:2:0"));
    // The colour conversions of each clip are the plugin handler's; here
    // only which clips get the deinterlacer, and in which order.
    QStringList written = script.mid(script.indexOf(head.last()) + 1);
    // remove_if moves the kept lines to the front and returns the new end; erase then cuts off the
    // rest. Both calls are needed, as remove_if alone would leave the list at its old length.
    written.erase(std::remove_if(written.begin(), written.end(),
                                 [](const QString &line) { return line.contains(QLatin1String("ConvertTo")); }),
                  written.end());
    QCOMPARE(written, body);
    QCOMPARE(flags.deinterlaceNeeded, deinterlaceNeeded);
}

void TestDeinterlacing::restoreStepInDualView_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    // useRestore is passed as an argument but not set in the model, so the restore filter itself
    // writes nothing and just the assignment is left to look at.
    QTest::newRow("the filtered clip starts from the source")
        << QStringList{"Source = Source.Yadif()"} << QStringList{"Source = Source.Yadif()", "SourceFiltered = Source"};
    // The step looks at the last line of the script: if the assignment is already there, it is not
    // added again.
    QTest::newRow("never twice in a row")
        << QStringList{"SourceFiltered = Source"} << QStringList{"SourceFiltered = Source"};
}

void TestDeinterlacing::restoreStepInDualView()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    Section fixture(m_model, m_fixture.pluginFolder(), false);
    AvisynthRunFlags &flags = fixture.flags;
    AvisynthDeinterlaceFrameAdjust &section = fixture.section;
    flags.filterNeeded = true;
    QStringList script = before;
    section.addRestoreStep(script, true, true, QString(), QStringLiteral("4:2:0"));
    QCOMPARE(script, after);
    // The section only ORs into the generator's flag, it never clears it.
    QVERIFY(flags.filterNeeded);
}

void TestDeinterlacing::refusedWriterKeepsColourSampling()
{
    // A refused line changes nothing of the clip: its colour sampling stays.
    applySettings(*m_model, Settings{{"deinterlace", true},
                                     {"deinterlacer", "Yadifmod (Avisynth)"},
                                     {"!yadifmodEdeint", "none"}});
    Section fixture(m_model, m_fixture.pluginFolder(), false);
    AvisynthRunFlags &flags = fixture.flags;
    AvisynthDeinterlaceFrameAdjust &section = fixture.section;
    MessageRecorder messages;
    QStringList script = head;
    // The sampling 4:2:2 would call for a conversion to YV12. As the line is refused, that
    // conversion must not happen either, and inputSamplingKept tells later steps that the clip
    // still has its first format.
    section.addDeinterlacingOrFieldMatching(script, true, false, false, QString(), QStringLiteral("in.mkv"),
                                            QStringLiteral("4:2:2"));
    QVERIFY(flags.inputSamplingKept);
    QVERIFY(!flags.deinterlaceNeeded);
    QCOMPARE(messages.count(ERROR), 1);

    // Repairs just the refused setting and calls the same section again. Both flags now change,
    // which shows that the first result was due to the refusal and that a refusal does not block a
    // later call.
    applySettings(*m_model, Settings{{"yadifmodEdeint", "NNEDI3"}});
    section.addDeinterlacingOrFieldMatching(script, true, false, false, QString(), QStringLiteral("in.mkv"),
                                            QStringLiteral("4:2:2"));
    QVERIFY(!flags.inputSamplingKept);
    QVERIFY(flags.deinterlaceNeeded);
}

// ------------------------------------ field matching, restore, frame number

void TestDeinterlacing::fieldMatchingStep_data()
{
    QTest::addColumn<bool>("fieldMatch");
    QTest::addColumn<bool>("dualView");
    QTest::addColumn<bool>("useRestore");
    QTest::addColumn<QStringList>("clips");

    QTest::newRow("off") << false << false << false << QStringList();
    QTest::newRow("single view") << true << false << false << QStringList{"last"};
    // The order is the reverse of the deinterlacers in sectionSteps_data(), where the source comes
    // first. Both clips are matched even with restore on.
    QTest::newRow("dual view: the filtered clip first")
        << true << true << false << QStringList{"SourceFiltered", "Source"};
    QTest::newRow("dual view with restore: still both clips")
        << true << true << true << QStringList{"SourceFiltered", "Source"};
}

void TestDeinterlacing::fieldMatchingStep()
{
    QFETCH(bool, fieldMatch);
    QFETCH(bool, dualView);
    QFETCH(bool, useRestore);
    QFETCH(QStringList, clips);

    // Two settings work together: "none" makes the decision false, and the false decision sends
    // the step to field matching, where fieldMatch decides whether TFM is written.
    applySettings(*m_model, Settings{{"fieldMatch", fieldMatch}, {"deinterlacer", "none"}});
    Section fixture(m_model, m_fixture.pluginFolder(), false);
    QStringList script = head;
    // Deinterlacer "none": the script does not deinterlace, it field-matches.
    const bool deinterlace = fixture.section.checkDeinterlace(true, QStringLiteral("none"));
    fixture.section.addDeinterlacingOrFieldMatching(script, deinterlace, dualView, useRestore, QString(),
                                                    QStringLiteral("in.mkv"), QStringLiteral("4:2:0"));
    // TFM's lines on the implicit clip hold no " = " with the default settings, so clipsOf can
    // report "last" for them.
    QCOMPARE(clipsOf(script, QStringLiteral("TFM(")), clips);
    QCOMPARE(script.contains(m_fixture.inFolder({plugin("TIVTC.dll")}).first()), fieldMatch);
    // The script is needed for field matching, and TFM changes the frames.
    QCOMPARE(fixture.flags.deinterlaceNeeded, fieldMatch);
    QCOMPARE(fixture.flags.inputSamplingKept, !fieldMatch);
}

void TestDeinterlacing::inverseTelecine_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("useDGDecodeNV");
    QTest::addColumn<bool>("softTelecined");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<bool>("skipped");
    QTest::addColumn<bool>("deinterlaceNeeded");

    const Settings tivtc{{"deinterlace", true}, {"deinterlacer", "TIVTC (Avisynth)"}};
    // Inverse telecine takes two steps in this order: TFM puts matching fields together, then
    // TDecimate drops the repeated frame, which turns five frames into four. Decomb's Telecide and
    // Decimate share the work in the same way.
    QTest::newRow("TIVTC") << tivtc << false << false << QStringList{"TFM", "TDecimate"} << false << true;
    QTest::newRow("Decomb") << Settings{{"deinterlace", true}, {"deinterlacer", "Decomb (Avisynth)"}} << false
                            << false << QStringList{"Telecide", "Decimate"} << false << true;
    // Both steps can be switched off one by one. With none left, the script has nothing to do and
    // deinterlaceNeeded stays false.
    QTest::newRow("Decomb with neither step: nothing deinterlaced")
        << Settings{{"deinterlace", true}, {"deinterlacer", "Decomb (Avisynth)"}, {"telecide", false},
                    {"decimate", false}}
        << false << false << QStringList() << false << false;
    // Skipping takes both conditions, the DGDecodeNV source and soft telecined input; the next two
    // rows have one of them each and write the filters. The script still counts as needed,
    // although no filter line is in it.
    QTest::newRow("soft telecine through DGSource: left to the source filter")
        << tivtc << true << true << QStringList() << true << true;
    QTest::newRow("soft telecine through another source filter")
        << tivtc << false << true << QStringList{"TFM", "TDecimate"} << false << true;
    QTest::newRow("DGSource on hard telecine")
        << tivtc << true << false << QStringList{"TFM", "TDecimate"} << false << true;
}

void TestDeinterlacing::inverseTelecine()
{
    QFETCH(Settings, settings);
    QFETCH(bool, useDGDecodeNV);
    QFETCH(bool, softTelecined);
    QFETCH(QStringList, filters);
    QFETCH(bool, skipped);
    QFETCH(bool, deinterlaceNeeded);

    applySettings(*m_model, settings);
    AvisynthRunFlags flags;
    flags.progressiveInput = false;
    flags.useDGDecodeNV = useDGDecodeNV;
    AvisynthPluginHandler plugins(m_fixture.pluginFolder(), m_model);
    const QString input = QStringLiteral("/videos/in.m2ts");
    // The second file is soft telecined in all rows. In the rows where the input is not, the
    // filters are still expected, so the lookup has to go by the input's own path.
    QHash<QString, bool> softTelecine{{input, softTelecined}, {QStringLiteral("/videos/other.m2ts"), true}};
    AvisynthDeinterlaceFrameAdjust section(m_model, nullptr, flags, plugins, softTelecine);

    MessageRecorder messages;
    QStringList script = head;
    const QString deinterlacer = m_model->getString(QStringLiteral("deinterlacer"));
    section.addDeinterlacingOrFieldMatching(script, section.checkDeinterlace(false, deinterlacer), false, false,
                                            QString(), input, QStringLiteral("4:2:0"));
    QStringList written;
    // The anchor at the start keeps load lines and arguments out of the match. The calls stand at
    // the start of their line because the single view works on the implicit clip, and captured(1)
    // collects the names in script order.
    static const QRegularExpression call(QStringLiteral("^(TFM|TDecimate|Telecide|Decimate)\\("));
    for (const QString &line : qAsConst(script)) {
        const QRegularExpressionMatch match = call.match(line);
        if (match.hasMatch())
            written << match.captured(1);
    }
    QCOMPARE(written, filters);
    QCOMPARE(messages.contains(LOG, QStringLiteral("Skipping telecine since content is soft telecined!")), skipped);
    QCOMPARE(flags.deinterlaceNeeded, deinterlaceNeeded);
}

void TestDeinterlacing::restoreStep_data()
{
    QTest::addColumn<bool>("useRestore");
    QTest::addColumn<bool>("dualView");
    QTest::addColumn<QStringList>("clips");
    QTest::addColumn<QString>("lastLine");

    // For the row without restore the last line must still be that of the head, so nothing was
    // added. An empty lastLine means that the line is not compared, because it depends on the
    // filter's arguments.
    QTest::newRow("off") << false << false << QStringList() << head.last();
    QTest::newRow("single view") << true << false << QStringList{"last"} << "";
    // The filter runs once, on the source, and the filtered clip then takes over the result.
    // Without the useRestore argument both clips go through the filter, the filtered one first.
    QTest::newRow("dual view with restore: the source, then the filtered clip is the source")
        << true << true << QStringList{"Source"} << "SourceFiltered = Source";
    QTest::newRow("dual view without restore: the filtered clip first")
        << false << true << QStringList{"SourceFiltered", "Source"} << "";
}

void TestDeinterlacing::restoreStep()
{
    QFETCH(bool, useRestore);
    QFETCH(bool, dualView);
    QFETCH(QStringList, clips);
    QFETCH(QString, lastLine);

    // The generator hands useRestore on; restore itself writes only when
    // it is on, so the row without it switches it on for the filter alone.
    applySettings(*m_model, Settings{{"useRestore", useRestore || dualView}});
    Section fixture(m_model, m_fixture.pluginFolder(), false);
    QStringList script = head;
    fixture.section.addRestoreStep(script, dualView, useRestore, QString(), QStringLiteral("4:2:0"));
    // Counting the clips of srestore( leaves the filter's arguments and load lines out of the
    // test; just which clips are treated, and in which order, matters here.
    QCOMPARE(clipsOf(script, QStringLiteral("srestore(")), clips);
    if (!lastLine.isEmpty())
        QCOMPARE(script.last(), lastLine);
    // filterNeeded must follow what was written: it is true when at least one clip got the filter.
    QCOMPARE(fixture.flags.filterNeeded, !clips.isEmpty());
}

void TestDeinterlacing::frameNumberStep_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("dualView");
    QTest::addColumn<QStringList>("clips");

    QTest::newRow("off") << false << false << QStringList();
    QTest::newRow("single view") << true << false << QStringList{"last"};
    // The number is drawn on the filtered clip alone, so the source half of the dual view stays
    // without an overlay.
    QTest::newRow("dual view: only the filtered clip") << true << true << QStringList{"SourceFiltered"};
}

void TestDeinterlacing::frameNumberStep()
{
    QFETCH(bool, on);
    QFETCH(bool, dualView);
    QFETCH(QStringList, clips);

    // Runs the overlay step by itself on a fresh section. filterNeeded then equals the setting,
    // since no other step had a chance to raise it.
    applySettings(*m_model, Settings{{"avsAddFrameNumber", on}});
    Section fixture(m_model, m_fixture.pluginFolder(), false);
    QStringList script = head;
    fixture.section.addFrameNumberStep(dualView, script, QString());
    QCOMPARE(clipsOf(script, QStringLiteral("ScriptClip(")), clips);
    QCOMPARE(fixture.flags.filterNeeded, on);
    // The overlay leaves the clip's colour sampling as it was.
    QVERIFY(fixture.flags.inputSamplingKept);
}

void TestDeinterlacing::noMtLinesWhenMtIsDisabled()
{
    // Switches on one feature per step, and TFM takes its bob clip from QTGMC, so the helper
    // writers run too and not just the main calls.
    applySettings(*m_model, Settings{{"deinterlace", true},
                                     {"deinterlacer", "TIVTC (Avisynth)"},
                                     {"tfmDeinterlacer", "QTGMC(preset=fast)"},
                                     {"useRestore", true},
                                     {"avsMotionAdjust", true},
                                     {"avsMotionTyp", "InterFrame"},
                                     {"avsAddFrameNumber", true}});
    Section fixture(m_model, m_fixture.pluginFolder(), false);
    fixture.flags.mtDisabled = true;
    MessageRecorder messages;
    // Starts from a source line without the usual head. A SetMTMode found later can therefore come
    // from nothing but the steps below.
    QStringList script{QStringLiteral("FFVideoSource(\"in.mkv\")")};
    AvisynthDeinterlaceFrameAdjust &section = fixture.section;
    const QString sampling = QStringLiteral("4:2:2");
    // The steps run one after another on one script and one set of flags, in the dual view. The
    // decision is passed as true directly, because it is tested elsewhere.
    section.addDeinterlacingOrFieldMatching(script, true, true, false, QString(), QStringLiteral("in.mkv"), sampling);
    section.addRestoreStep(script, true, false, QString(), sampling);
    // The result tells whether lines were written, so false here would mean that the frame rate
    // step did nothing and the check below had less to look at.
    QVERIFY(section.addFrameRateChange(script, QString(), sampling));
    section.addFrameNumberStep(true, script, QString());

    // An empty script would pass this line as well. The loop that follows closes that gap by
    // asking for a call of each step.
    QVERIFY(script.filter(QStringLiteral("SetMTMode")).isEmpty());
    // Every step wrote its lines.
    for (const char *filter : {"TFM(", "srestore(", "InterFrame(", "ScriptClip("})
        QVERIFY2(!script.filter(QLatin1String(filter)).isEmpty(), filter);
    QVERIFY(fixture.flags.deinterlaceNeeded);
    QVERIFY(fixture.flags.filterNeeded);
    QVERIFY(!fixture.flags.inputSamplingKept);
}

// No window is needed, so the tests run on a QCoreApplication. The class with Q_OBJECT is defined
// in this source file, which is why its moc output is included at the end.
QTEST_GUILESS_MAIN(TestDeinterlacing)
#include "tst_deinterlacing.moc"
