// Golden scripts of ghost removal (srestore), the frame-rate change by
// motion interpolation (InterFrame, SalFPS3) and the frame-number overlay,
// settings of a real FilteringModel and GlobalDataModel in, the whole script
// out.

#include "avisynth/sections/AvisynthFrameRateChange.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "avisynth/SectionGolden.h"
#include "core/helpers/AspectRatios.h"
#include "core/models/GlobalDataModel.h"

using namespace golden;

namespace {

const QStringList restoreLoads{plugin("LoadDll.dll"),         plugin("TIVTC.dll"),   plugin("mt_masktools-26.dll"),
                               plugin("RemoveGrainSSE2.dll"), plugin("Average.dll"), dll("libfftw3f-3.dll"),
                               import("Srestore.avsi")};
// The end of the srestore call as the default settings write it. Rows put "srestore(" and the
// omode in front; the row with another speed spells its whole line out.
const QString restoreTail = QStringLiteral("speed=9,mode=2,thresh=16,cache=-1)");
const QStringList interFrameLoads{plugin("svpflow1.dll"), plugin("svpflow2.dll"), import("InterFrame2.avsi")};
const QStringList salFpsLoads{plugin("Motion_12Dec05.dll"), plugin("mt_masktools-26.dll"), import("SalFPS3.avs")};
// Without a clip prefix, so a row on a named clip writes "SourceFiltered = SourceFiltered." before
// it and a row on the implicit clip uses it as it stands.
const QString salFps = QStringLiteral("SalFPS3(FPS=25,mode=1,protection=80,protection2=20,iterate=2,reset=50,"
                                      "initialise=6)");
// The last value is the clip name, so lines take the form "Source = Source.x". With 4:2:2 sampling
// these rows also expect a ConvertToYv12 line.
const Flags rateInterlaced{false, "4:2:2", false, "Source"};

} // namespace

// Checks AvisynthFrameRateChange one method at a time. Each _data slot fills a table, and Qt Test
// then runs the slot of the same name once per row: it applies the row's settings to the fixture's
// model, builds a fresh handler and section, calls the method on a copy of head and compares the
// resulting lines, the return value and the messages.
class TestFrameRate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void restore_data();
    void restore();
    void frameRateChange_data();
    void frameRateChange();
    void frameNumber_data();
    void frameNumber();

private:
    // Lives through the whole run, so the plugin files are made once; the model inside it is what
    // init() resets between rows.
    Fixture m_fixture;
};

void TestFrameRate::initTestCase()
{
    // As at the program's start: InterFrame's fraction comes from it.
    buildFrameRateFractionTable();
    // The names in the three load lists above, plus decomb.dll, which is loaded when bob or
    // decimate is written. A row that expects another load line needs its file added here.
    QVERIFY(m_fixture.createPlugins({"LoadDll.dll", "libfftw3f-3.dll", "TIVTC.dll", "mt_masktools-26.dll",
                                     "RemoveGrainSSE2.dll", "Average.dll", "Srestore.avsi", "decomb.dll",
                                     "svpflow1.dll", "svpflow2.dll", "InterFrame2.avsi", "Motion_12Dec05.dll",
                                     "SalFPS3.avs"}));
}

// Qt Test calls this before each data row. A row sets just the keys it names and counts on
// defaults for the rest, so a value left by the row before would change its script.
void TestFrameRate::init()
{
    m_fixture.resetModel();
}

// ------------------------------------------------------------------- restore

void TestFrameRate::restore_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("result");
    // The name of the field whose value is refused; empty where no refusal is expected.
    QTest::addColumn<QString>("error");

    const Settings on{{"useRestore", true}};
    // sRestoreBob is set but useRestore is not: the script stays as it was and the method returns
    // false.
    QTest::newRow("off") << Settings{{"sRestoreBob", true}} << Flags() << head << false << "";
    QTest::newRow("defaults") << on << Flags()
                              << withLoads(restoreLoads,
                                           {"# removing ghosting", mt2, "srestore(omode=6," + restoreTail})
                              << true << "";
    // Bob and decimate are both asked for, yet neither line appears, and so decomb.dll is not
    // loaded either. The third flag is true here, and the mt2 line is missing.
    QTest::newRow("progressive input: neither bob nor decimate")
        << Settings{{"useRestore", true}, {"sRestoreBob", true}, {"sRestoreDecimate", true}}
        << Flags{true, "4:2:2", true, ""}
        << withLoads(restoreLoads, {"# removing ghosting", "srestore(omode=6," + restoreTail}) << true << "";
    // The order matters: bob makes full frames of the fields before srestore compares them, and
    // decimate comes last, after the conversion. As the frames are whole by then, the conversion
    // says interlaced=false.
    QTest::newRow("interlaced named clip: bob, srestore, conversion, decimate")
        << Settings{{"useRestore", true}, {"sRestoreBob", true}, {"sRestoreDecimate", true}} << rateInterlaced
        << withLoads(QStringList(restoreLoads.mid(0, 5)) + QStringList{plugin("decomb.dll")} + restoreLoads.mid(5),
                     {"# removing ghosting", mt2, "Source = Source.bob()", "Source = Source.srestore(omode=6," + restoreTail,
                      "Source = Source.ConvertToYv12(interlaced=false)", "Source = Source.decimate(cycle=5,quality=0)"})
        << true << "";
    QTest::newRow("omode pp2 is quoted")
        << Settings{{"useRestore", true}, {"sRestoreOmode", "pp2"}} << Flags()
        << withLoads(restoreLoads, {"# removing ghosting", mt2, "srestore(omode=\"pp2\"," + restoreTail}) << true
        << "";
    // The setting is text here as well, but text that reads as a number goes into the call bare,
    // while "pp2" needs quotes to be a script string.
    QTest::newRow("omode 3 is not")
        << Settings{{"useRestore", true}, {"sRestoreOmode", "3"}} << Flags()
        << withLoads(restoreLoads, {"# removing ghosting", mt2, "srestore(omode=3," + restoreTail}) << true << "";
    QTest::newRow("frame-rate fix with omode 6: frate first, no ChangeFPS")
        << Settings{{"useRestore", true}, {"sRestoreAdjustFrameRate", true}, {"sRestoreFrate", 23.976}} << Flags()
        << withLoads(restoreLoads, {"# removing ghosting", mt2, "srestore(frate=23.976,omode=6," + restoreTail})
        << true << "";
    // With omode 4 the rate does not go into srestore. sRestoreFrate is left alone in this row, so
    // 24 is what its default gives.
    QTest::newRow("frame-rate fix with omode 4: ChangeFPS after srestore")
        << Settings{{"useRestore", true}, {"sRestoreAdjustFrameRate", true}, {"sRestoreOmode", "4"},
                    {"sRestoreSpeed", -5}}
        << Flags()
        << withLoads(restoreLoads, {"# removing ghosting", mt2, "srestore(omode=4,speed=-5,mode=2,thresh=16,cache=-1)",
                                    "ChangeFPS(24)"})
        << true << "";
    // The comment line is written before the value is checked, so it stays, but no load line and
    // no srestore call follow, and the method returns false.
    QTest::newRow("an output mode outside its choices")
        << Settings{{"useRestore", true}, {"!sRestoreOmode", unsafe}} << Flags()
        << QStringList(head) + QStringList{"# removing ghosting"} << false << "sRestoreOmode";
    QTest::newRow("a frame rate holding script code, for ChangeFPS")
        << Settings{{"useRestore", true}, {"sRestoreAdjustFrameRate", true}, {"sRestoreOmode", "4"},
                    {"!sRestoreFrate", unsafe}}
        << Flags() << QStringList(head) + QStringList{"# removing ghosting"} << false << "sRestoreFrate";
}

void TestFrameRate::restore()
{
    QFETCH(Settings, settings);
    QFETCH(Flags, flags);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);
    QFETCH(QString, error);
    QVERIFY(m_fixture.apply(settings));
    AvisynthPluginHandler handler(m_fixture.pluginFolder(), m_fixture.model());
    // No global model is needed for srestore; the frame-rate change below does get one, for its
    // CPU count.
    AvisynthFrameRateChange section(m_fixture.model(), nullptr, handler);
    Fixture::setFlags(section, flags);
    // Has to exist before the call, or the messages the call sends would be missed.
    MessageRecorder messages;
    QStringList script = head;
    QCOMPARE(section.addRestore(script, flags.clip), result);
    compareScripts(script, m_fixture.inFolder(expected));
    verifyErrors(messages, error);
    // A written srestore must report the sampling as changed, even in rows without a ConvertToYv12
    // line.
    if (result)
        QVERIFY(!section.colorSamplingUnchanged());
}

// -------------------------------------------------------- frame-rate change

void TestFrameRate::frameRateChange_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Settings>("global");
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");
    // Part of a message of type LOG, or empty when none is expected.
    QTest::addColumn<QString>("notice");

    const Settings interFrame{{"avsMotionAdjust", true}, {"avsMotionTyp", "InterFrame"}};
    const Settings eightCores{{"cpuCount", 8}};
    // Takes its first argument by value, so interFrame stays as it is for the next row; on a key
    // in both maps the value of the second wins.
    auto with = [](Settings settings, const Settings &more) {
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            settings.insert(it.key(), it.value());
        return settings;
    };

    QTest::newRow("off") << Settings{{"avsMotionTyp", "InterFrame"}} << eightCores << Flags() << head << false << ""
                         << "";
    // 25 fps comes out as 25000/1000, and with no thread count set, Cores takes the CPU count.
    QTest::newRow("InterFrame defaults on eight cores")
        << interFrame << eightCores << Flags()
        << withLoads(interFrameLoads, {mt2, "InterFrame(NewNum=25000,NewDen=1000,Cores=8)"}) << true << "" << "";
    // 50 fps is written as 5000000/100000, so the denominator varies with the rate. "strong"
    // becomes 2, and the 6 threads set by hand go before the 8 CPUs.
    QTest::newRow("InterFrame with every choice away from its default, a named 4:2:2 clip")
        << with(interFrame, {{"interFrameGpu", true}, {"interFramePreset", "Fast"}, {"interFrameFps", 50},
                             {"interFrameInputType", "SBS"}, {"interFrameOAlg", "strong"}, {"interFrameOA", 100},
                             {"mtModeThreads", 6}})
        << eightCores << rateInterlaced
        << withLoads(interFrameLoads,
                     {mt2, "Source = Source.ConvertToYv12(interlaced=false)",
                      "Source = Source.InterFrame(GPU=true,Preset=\"Fast\",NewNum=5000000,NewDen=100000,InputType=\"SBS\","
                      "OverrideAlgo=2,OverrideArea=100,Cores=6)"})
        << true << "" << "";
    // 59940/1000 is 59.94, and "smooth" becomes 23. Options left at their defaults, such as
    // InputType, are not written.
    QTest::newRow("InterFrame Faster and smooth to an NTSC rate")
        << with(interFrame, {{"interFramePreset", "Faster"}, {"interFrameOAlg", "smooth"}, {"interFrameFps", 59.94}})
        << eightCores << Flags()
        << withLoads(interFrameLoads,
                     {mt2, "InterFrame(Preset=\"Faster\",NewNum=59940,NewDen=1000,OverrideAlgo=23,Cores=8)"})
        << true << "" << "";
    // 4 CPUs doubled give Cores=8.
    QTest::newRow("InterFrame with automatic threads doubled")
        << interFrame << Settings{{"cpuCount", 4}, {"doubleMTAutoThreads", true}} << Flags()
        << withLoads(interFrameLoads, {mt2, "InterFrame(NewNum=25000,NewDen=1000,Cores=8)"}) << true << "" << "";
    // 23.976 is below the input's 25, so the call is left out; the load lines and the mt2 line are
    // in the script by then and stay.
    QTest::newRow("InterFrame to a rate below the input's: a notice, no line")
        << with(interFrame, {{"interFrameFps", 23.976}}) << eightCores << Flags() << withLoads(interFrameLoads, {mt2})
        << true << "" << "the input frame rate 25 fps is above the target frame rate 23.976 fps";
    // The value is refused before the loads are written, so the script is untouched. Unlike
    // addRestore, this method still returns true.
    QTest::newRow("InterFrame with an input type outside its choices")
        << with(interFrame, {{"!interFrameInputType", unsafe}}) << eightCores << Flags() << head << true
        << "interFrameInputType" << "";
    // 1918 / 8 is 239.75, rounded up to 240 * 8 = 1920; 1080 is 135 * 8 and stays. The second
    // resize restores the width of 1918.
    QTest::newRow("SalFPS3 on 1918x1080: padded to multiples of 8 and back")
        << Settings{{"avsMotionAdjust", true}, {"inputWidth", 1918}, {"inputHeight", 1080}} << eightCores
        << Flags{true, "4:2:0", false, "SourceFiltered"}
        << withLoads(salFpsLoads,
                     {mt2, "SourceFiltered = SourceFiltered.PointResize(1920,1080)",
                      "SourceFiltered = SourceFiltered." + salFps, "SourceFiltered = SourceFiltered.PointResize(1918,1080)"})
        << true << "" << "";
    // Both sides are multiples of 8 already, so no resize surrounds the call.
    QTest::newRow("SalFPS3 on 1920x1080, MT disabled")
        << Settings{{"avsMotionAdjust", true}, {"inputWidth", 1920}, {"inputHeight", 1080}} << eightCores
        << Flags{true, "4:2:0", true, ""} << withLoads(salFpsLoads, {salFps}) << true << "" << "";
    QTest::newRow("SalFPS3 with a frame rate holding script code")
        << Settings{{"avsMotionAdjust", true}, {"!avsMotionSalFpsFps", unsafe}} << eightCores << Flags() << head
        << true << "avsMotionSalFpsFps" << "";
    // Neither loads nor an error: a name that matches no interpolator passes silently.
    QTest::newRow("an interpolator outside the list: nothing, still true")
        << Settings{{"avsMotionAdjust", true}, {"!avsMotionTyp", "MFlowFps"}} << eightCores << Flags() << head << true
        << "" << "";
}

void TestFrameRate::frameRateChange()
{
    QFETCH(Settings, settings);
    QFETCH(Settings, global);
    QFETCH(Flags, flags);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);
    QFETCH(QString, error);
    QFETCH(QString, notice);
    QVERIFY(m_fixture.apply(settings));
    // The section gets a pointer to this model, so it is declared first and outlives the section.
    GlobalDataModel globalModel;
    for (auto it = global.cbegin(); it != global.cend(); ++it)
        globalModel.set(it.key(), QStringLiteral("value"), it.value());
    AvisynthPluginHandler handler(m_fixture.pluginFolder(), m_fixture.model());
    AvisynthFrameRateChange section(m_fixture.model(), &globalModel, handler);
    Fixture::setFlags(section, flags);
    MessageRecorder messages;
    QStringList script = head;
    QCOMPARE(section.addFrameRateChange(script, flags.clip), result);
    compareScripts(script, m_fixture.inFolder(expected));
    verifyErrors(messages, error);
    // An empty notice asks for no match, a filled one for exactly one, so a notice sent twice
    // fails too.
    QCOMPARE(messages.containing(LOG, notice).size(), notice.isEmpty() ? 0 : 1);
}

// -------------------------------------------------------------- frame number

void TestFrameRate::frameNumber_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QStringList>("expected");

    const QString comment = QStringLiteral("# adding frame number");
    // current_frame has a value only while a frame is being rendered, hence the ScriptClip around
    // the quoted Subtitle call. %1 takes the alignment number.
    const QString call = QStringLiteral("ScriptClip(\"Subtitle(string(current_frame),align=%1)\")");
    QTest::newRow("off") << Settings{{"avsAddFrameNumberPosition", "bottom right"}} << "" << head;
    QTest::newRow("default position top left")
        << Settings{{"avsAddFrameNumber", true}} << "" << QStringList(head) + QStringList{comment, call.arg(7)};
    QTest::newRow("bottom right on the filtered clip")
        << Settings{{"avsAddFrameNumber", true}, {"avsAddFrameNumberPosition", "bottom right"}} << "SourceFiltered"
        << QStringList(head) + QStringList{comment, "SourceFiltered = SourceFiltered." + call.arg(3)};
    QTest::newRow("baseline center")
        << Settings{{"avsAddFrameNumber", true}, {"avsAddFrameNumberPosition", "baseline center"}} << ""
        << QStringList(head) + QStringList{comment, call.arg(5)};
    // Falls back to 7, as by default, so the odd text does not reach the script.
    QTest::newRow("a position outside the list: top left")
        << Settings{{"avsAddFrameNumber", true}, {"!avsAddFrameNumberPosition", unsafe}} << ""
        << QStringList(head) + QStringList{comment, call.arg(7)};
}

void TestFrameRate::frameNumber()
{
    QFETCH(Settings, settings);
    QFETCH(QString, clip);
    QFETCH(QStringList, expected);
    QVERIFY(m_fixture.apply(settings));
    AvisynthPluginHandler handler(m_fixture.pluginFolder(), m_fixture.model());
    AvisynthFrameRateChange section(m_fixture.model(), nullptr, handler);
    // Set to true first, so that the check at the end shows the method left it alone.
    section.setColorSamplingUnchanged(true);
    QStringList script = head;
    // The return value must say whether lines were added: false just for the row that expects head
    // itself.
    QCOMPARE(section.addFrameNumber(script, clip), expected != head);
    // No inFolder() here, as the overlay loads no plugin and its lines hold no folder.
    compareScripts(script, expected);
    // The overlay keeps the colour sampling.
    QVERIFY(section.colorSamplingUnchanged());
}

// Runs without a GUI, so no display is needed. The .moc include after it is required because a
// class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestFrameRate)
#include "tst_framerate.moc"
