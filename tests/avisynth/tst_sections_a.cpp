// Golden tables of the crop/resize/letterbox, colour, sharpening and dehalo
// section writers: settings of a real FilteringModel in, the whole script
// out. Every plugin file exists in a temporary plugin folder, so the load
// lines show too. Settings text that is not a number within its field's
// range (it could run as script code) gives an ERROR and no filter line.
// Last, the generator running the sections in their order.

#include "avisynth/AvisynthFileGenerator.h"
#include "avisynth/sections/AvisynthColorModification.h"
#include "avisynth/sections/AvisynthCropResize.h"
#include "avisynth/sections/AvisynthDeHalo.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "avisynth/sections/AvisynthSharpening.h"
#include "core/models/GlobalDataModel.h"
#include "filtering/FilteringModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelSettings.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using Settings = QVariantMap;

// The per-script flags the generator hands a section.
struct Flags {
    // The defaults describe the plain case: progressive 4:2:0 input with MT on and the implicit
    // clip. Rows fill the struct by position, so a row that changes a later field has to spell out
    // the ones before it, as in Flags{true, "4:2:0", true, ""}.
    bool progressive = true;
    QString sampling = QStringLiteral("4:2:0");
    bool mtDisabled = false;
    // Empty means the implicit clip, and lines are then written bare. With "S" each line becomes
    // "S = S.Filter(...)". The name is passed to add() and is not one of the flags setFlags()
    // sets.
    QString clip;
};

// The text starts like a number, closes the bracket of the call and comments out the rest of the
// line. A check that read only the leading 0 would let it through, so the whole text has to be a
// number.
const QString unsafe = QStringLiteral("0) Import(\"evil.avs\") #");
// The order matters to the helpers: the MT line comes first and the source line last, and load
// lines are expected between the two.
const QStringList head{"SetMTMode(5,4)", "FFVideoSource(\"in.mkv\")"};

// head with the load lines after its MT line.
QStringList withLoads(const QStringList &loads, const QStringList &tail)
{
    // With loads {A, B} and tail {C} the result is the MT line, A, B, the source line, C.
    return QStringList{head.first()} + loads + QStringList{head.last()} + tail;
}

QString plugin(const QString &file)
{
    // The "@/" stands for the temporary plugin folder, whose path differs on each run. inFolder()
    // puts the real path in just before the comparison.
    return QStringLiteral("LoadPlugin(\"@/") + file + QStringLiteral("\")");
}

QString import(const QString &file)
{
    return QStringLiteral("Import(\"@/") + file + QStringLiteral("\")");
}

// The trailing remark is part of the golden line. As the line does not begin with "# ", comments()
// does not take it for a section comment.
const QString mt2 = QStringLiteral("SetMTMode(2) # change MT mode");
const QString mt3 = QStringLiteral("SetMTMode(3) # change MT mode");

// No ERROR for an empty error, else exactly one that names it.
void verifyErrors(const MessageRecorder &messages, const QString &error)
{
    // A failed check inside this helper returns from the helper only, and the calling test runs
    // on. Demanding exactly one error also catches a refused value that is reported twice.
    const QStringList errors = messages.texts(ERROR);
    if (error.isEmpty()) {
        QCOMPARE(errors, QStringList());
        return;
    }
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
}

} // namespace

// QFETCH carries a column's value in a QVariant, so Flags has to be a known metatype. The macro
// must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Flags)

class TestSectionsA : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dehalo_data();
    void dehalo();
    void sharpening_data();
    void sharpening();
    void colorModification_data();
    void colorModification();
    void colorMatrix_data();
    void colorMatrix();
    void crop_data();
    void crop();
    void resize_data();
    void resize();
    void borders_data();
    void borders();

    void sectionsShareLoadLines();
    void generatorRunsTheSectionsInOrder();
    void generatorRunsEverySectionInOrder();
    void generatorPlacesDeblockingAndDeringingBeforeDeinterlacing();
    void generatorDisablesMtOnFewCores();
    void generatorDualView();
    void generatorWithoutSettings();

private:
    void apply(const Settings &settings);
    template<typename Section> void setFlags(Section &section, const Flags &flags);
    QStringList inFolder(const QStringList &script) const;

    // One folder serves all tests. Its files are written once in initTestCase(), and its path ends
    // up in every expected load line.
    QTemporaryDir m_plugins;
    FilteringModel *m_model = nullptr;
};

void TestSectionsA::initTestCase()
{
    // The files only have to exist, since no script is run here. A new table row whose filter
    // loads another plugin needs that file added to this list, or its load line will not appear.
    QVERIFY(m_plugins.isValid());
    for (const char *file : {"mt_masktools-26.dll", "RepairSSE2.dll", "RemoveGrainSSE2.dll", "warpsharp.dll",
                             "AGC.dll", "ColorMatrix.dll", "Dehalo_alpha_mt.avsi", "BlindDeHalo3_mt2.avs",
                             "LimitedSharpenFaster.avs", "FineSharp.avsi"})
        QVERIFY(writeFile(m_plugins.filePath(QLatin1String(file))));
}

void TestSectionsA::init()
{
    // Qt Test calls init() and cleanup() around each data row, not just around each test function.
    // Every row therefore starts from the model's defaults, and settings of one row cannot leak
    // into the next.
    m_model = new FilteringModel(nullptr, true);
}

void TestSectionsA::cleanup()
{
    delete m_model;
    m_model = nullptr;
}

void TestSectionsA::apply(const Settings &settings)
{
    // Rows write a key with a leading "!" where the value lies outside the field's choices or
    // range, such as {"!resizer", "Other)"}. Tests that look for a key in the settings have to
    // consider both spellings.
    applySettings(*m_model, settings);
}

// A template because the section classes are only required to share the names of these setters.
// Call it before add(), which bases its conversions and MT steps on the flags.
template<typename Section> void TestSectionsA::setFlags(Section &section, const Flags &flags)
{
    section.setProgressiveInput(flags.progressive);
    section.setInputColorSampling(flags.sampling);
    section.setMtDisabled(flags.mtDisabled);
    // Starting from true makes the change visible: colorModification() expects the flag to drop to
    // false as soon as a filter has been written.
    section.setColorSamplingUnchanged(true);
}

QStringList TestSectionsA::inFolder(const QStringList &script) const
{
    QStringList result;
    // The line is taken by value because replace() edits in place and the script is const.
    // LoadPlugin("@/AGC.dll") becomes the same call with the real folder in front of AGC.dll;
    // lines without the mark pass through unchanged.
    for (QString line : script)
        result << line.replace(QStringLiteral("\"@/"), QLatin1Char('"') + m_plugins.path() + QLatin1Char('/'));
    return result;
}

// ------------------------------------------------------------------ dehalo

void TestSectionsA::dehalo_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");

    const QStringList alphaLoads{plugin("mt_masktools-26.dll"), plugin("RepairSSE2.dll"),
                                 import("Dehalo_alpha_mt.avsi")};
    const QStringList blindLoads{plugin("mt_masktools-26.dll"), plugin("RemoveGrainSSE2.dll"),
                                 import("BlindDeHalo3_mt2.avs")};
    // Left open after "interlaced=" so that each row can finish the call with "false)" or "true)".
    const QString blind = QStringLiteral("BlindDeHalo3(rx=3,ry=3,strength=80,lodamp=0,hidamp=0,sharpness=0,"
                                         "tweaker=0,PPmode=0,interlaced=");
    QTest::newRow("off") << Settings() << Flags() << head << false << "";
    QTest::newRow("DeHaloAlpha on unchanged 4:2:0, MT on")
        << Settings{{"useDehalo", true}} << Flags()
        << withLoads(alphaLoads, {"# dehaloing", mt2,
                                  "DeHalo_alpha_mt(rx=2,ry=2,darkstr=1,brightstr=1,highsens=50,lowsens=50,ss=1.5)"})
        << true << "";
    // With MT disabled the SetMTMode(2) line disappears while the one in head stays. The values
    // also pin the number format: 2.5 and 0.01 keep their decimals, and whole values are written
    // as 2 or 50 without a point.
    QTest::newRow("DeHaloAlpha with own values, MT disabled")
        << Settings{{"useDehalo", true}, {"dehaloAlphaRx", 2.5}, {"dehaloAlphaDarkstr", 0.25},
                    {"dehaloAlphaLowsens", 0}, {"dehaloAlphaSs", 0.01}}
        << Flags{true, "4:2:0", true, ""}
        << withLoads(alphaLoads, {"# dehaloing", "DeHalo_alpha_mt(rx=2.5,ry=2,darkstr=0.25,brightstr=1,highsens=50,"
                                                 "lowsens=0,ss=0.01)"})
        << true << "";
    // QString(blind) makes a copy, since replace() would otherwise have to change the shared
    // constant. The clip name has to show up in the conversion as well as in the filter line.
    QTest::newRow("BlindDeHalo on 4:2:2 for the filtered clip: converts before the MT step")
        << Settings{{"useDehalo", true}, {"deHaloFilter", "BlindDeHalo"}, {"blindDeHaloPPmode", -3}}
        << Flags{true, "4:2:2", false, "SourceFiltered"}
        << withLoads(blindLoads, {"# dehaloing", "SourceFiltered = SourceFiltered.ConvertToYv12(interlaced=false)",
                                  mt2,
                                  "SourceFiltered = SourceFiltered." + QString(blind).replace("PPmode=0", "PPmode=-3")
                                      + "false)"})
        << true << "";
    // The filter is told interlaced=true because both conditions hold: the input is not
    // progressive and autoDeinterlace is off.
    QTest::newRow("BlindDeHalo on interlaced input the script keeps")
        << Settings{{"useDehalo", true}, {"deHaloFilter", "BlindDeHalo"}, {"autoDeinterlace", false}}
        << Flags{false, "4:2:0", true, ""} << withLoads(blindLoads, {"# dehaloing", blind + "true)"}) << true << "";
    // A refused value leaves the section comment in the script but no load lines, so the values
    // are settled before any plugin is requested. The result is false because no filter line was
    // written.
    QTest::newRow("script code in a value: no filter, no loads")
        << Settings{{"useDehalo", true}, {"dehaloAlphaDarkstr", unsafe}} << Flags()
        << (head + QStringList{"# dehaloing"}) << false << "dehaloAlphaDarkstr";
    // Unlike a bad number, an unknown filter name gives no ERROR; the empty last column checks
    // that.
    QTest::newRow("unknown choice: the comment alone")
        << Settings{{"useDehalo", true}, {"!deHaloFilter", "Other)"}} << Flags() << (head + QStringList{"# dehaloing"})
        << false << "";
    QTest::newRow("an empty value is no number either")
        << Settings{{"useDehalo", true}, {"dehaloAlphaLowsens", ""}} << Flags() << (head + QStringList{"# dehaloing"})
        << false << "dehaloAlphaLowsens";
    // The lower end of the setting is covered above, where -3 is accepted and written.
    QTest::newRow("value beyond its range")
        << Settings{{"useDehalo", true}, {"deHaloFilter", "BlindDeHalo"}, {"!blindDeHaloPPmode", "4"}} << Flags()
        << (head + QStringList{"# dehaloing"}) << false << "blindDeHaloPPmode";
}

void TestSectionsA::dehalo()
{
    QFETCH(Settings, settings);
    QFETCH(Flags, flags);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);
    QFETCH(QString, error);
    apply(settings);
    AvisynthPluginHandler handler(m_plugins.path(), m_model);
    AvisynthDeHalo section(m_model, handler);
    setFlags(section, flags);
    // Created after the settings have been applied, just ahead of add(), so that the errors
    // counted below belong to the section.
    MessageRecorder messages;
    QStringList script = head;
    QCOMPARE(section.add(script, flags.clip), result);
    QCOMPARE(script, inFolder(expected));
    verifyErrors(messages, error);
    // The message is expected whenever dehaloing is switched on, even in the rows where a value is
    // refused or the filter name is unknown. It quotes the name as the model holds it.
    if (settings.value("useDehalo").toBool())
        QVERIFY(messages.contains(PROCESSING, "   adding dehaloing: " + m_model->getString("deHaloFilter")));
}

// --------------------------------------------------------------- sharpening

void TestSectionsA::sharpening_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("noDistributor");
    QTest::addColumn<QString>("error");

    const QStringList lsfLoads{plugin("mt_masktools-26.dll"), plugin("RemoveGrainSSE2.dll"),
                               plugin("warpsharp.dll"), import("LimitedSharpenFaster.avs")};
    const QStringList fineLoads{plugin("mt_masktools-26.dll"), plugin("RemoveGrainSSE2.dll"),
                                plugin("RepairSSE2.dll"), import("FineSharp.avsi")};
    QTest::newRow("off") << Settings() << Flags() << head << false << "";
    QTest::newRow("LimitedSharpen with Sharpen: no radius")
        << Settings{{"avsSharpening", true}, {"lsSharpenMode", "Sharpen"}} << Flags()
        << withLoads(lsfLoads, {"# sharpening", "LimitedSharpenFaster(ss_x=1.5,ss_y=1.5,Smode=2,strength=100,Lmode=1,"
                                                "wide=false,overshoot=1,undershoot=1,soft=0,edgemode=0)"})
        << false << "";
    // The sharpen modes map to numbers across these rows: UnsharpMask is Smode 1, Sharpen 2,
    // Non-linear sharpening 4, and the model's default gives 3. Here UnsharpMask alone brings the
    // radius argument with it.
    QTest::newRow("LimitedSharpen with UnsharpMask, no effect, shows edges")
        << Settings{{"avsSharpening", true}, {"lsSharpenMode", "UnsharpMask"}, {"lsharpUnsharpRadius", 3},
                    {"lsSharpLimit", "No effect"}, {"lsSharpEdge", "shows edges"}, {"lsSharpWide", true},
                    {"lsSharpSoft", -1}}
        << Flags()
        << withLoads(lsfLoads, {"# sharpening", "LimitedSharpenFaster(ss_x=1.5,ss_y=1.5,Smode=1,strength=100,radius=3,"
                                                "Lmode=0,wide=true,overshoot=1,undershoot=1,soft=-1,edgemode=-1)"})
        << false << "";
    // MT is on in this row and still no SetMTMode line is expected, because LimitedSharpen does
    // without one. The conversion comes from the 4:2:2 input.
    QTest::newRow("LimitedSharpen non-linear, over/undershoot on non-edges, on 4:2:2, no MT step")
        << Settings{{"avsSharpening", true}, {"lsSharpenMode", "Non-linear sharpening"},
                    {"lsSharpLimit", "Only over/undershoot on none-edges"},
                    {"lsSharpEdge", "restricts sharpening to non-edges"}}
        << Flags{true, "4:2:2", false, ""}
        << withLoads(lsfLoads, {"# sharpening", "ConvertToYv12(interlaced=false)",
                                "LimitedSharpenFaster(ss_x=1.5,ss_y=1.5,Smode=4,strength=100,Lmode=3,"
                                "wide=false,overshoot=1,undershoot=1,soft=0,edgemode=2)"})
        << false << "";
    // With automatic equalisation the cstr argument is left out; the next row switches it off and
    // expects cstr=0.5. FineSharp asks for MT mode 3, not 2, and is the sharpener that sets
    // noDistributor.
    QTest::newRow("FineSharp with automatic equalisation")
        << Settings{{"avsSharpening", true}, {"avsSharpener", "FineSharp"}} << Flags()
        << withLoads(fineLoads, {"# sharpening", mt3, "FineSharp(mode=1,sstr=2,xstr=0.19,lstr=1.49,pstr=1.272)"})
        << true << "";
    QTest::newRow("FineSharp with own equalisation, MT disabled")
        << Settings{{"avsSharpening", true}, {"avsSharpener", "FineSharp"}, {"fineSharpEqualAuto", false},
                    {"fineSharpMode", 3}}
        << Flags{true, "4:2:0", true, "SourceFiltered"}
        << withLoads(fineLoads, {"# sharpening", "SourceFiltered = SourceFiltered.FineSharp(mode=3,sstr=2,cstr=0.5,"
                                                 "xstr=0.19,lstr=1.49,pstr=1.272)"})
        << true << "";
    // An unknown limit or edge choice drops just its own argument, and the rest of the call is
    // still written. No error is expected.
    QTest::newRow("unknown limit and edge choices: no Lmode, no edgemode")
        << Settings{{"avsSharpening", true}, {"!lsSharpLimit", "Other)"}, {"!lsSharpEdge", "Other)"}} << Flags()
        << withLoads(lsfLoads, {"# sharpening", "LimitedSharpenFaster(ss_x=1.5,ss_y=1.5,Smode=3,strength=100,"
                                                "wide=false,overshoot=1,undershoot=1,soft=0)"})
        << false << "";
    // add() is expected to return true here although only the comment is written, since the test
    // derives the result from the switch and the absence of an error. The dehalo section returns
    // false in the matching case.
    QTest::newRow("unknown sharpener: the comment alone")
        << Settings{{"avsSharpening", true}, {"!avsSharpener", "Other)"}} << Flags()
        << (head + QStringList{"# sharpening"}) << false << "";
    QTest::newRow("script code in a value")
        << Settings{{"avsSharpening", true}, {"lssharpStrength", "100) Import(\"evil.avs\") #"}} << Flags()
        << (head + QStringList{"# sharpening"}) << false << "lssharpStrength";
    // The check goes by the type of the field: 2.5 is refused here but accepted for dehaloAlphaRx,
    // which takes decimals.
    QTest::newRow("a decimal in a whole-number setting")
        << Settings{{"avsSharpening", true}, {"lsSharpOvershoot", "2.5"}} << Flags()
        << (head + QStringList{"# sharpening"}) << false << "lsSharpOvershoot";
}

void TestSectionsA::sharpening()
{
    QFETCH(Settings, settings);
    QFETCH(Flags, flags);
    QFETCH(QStringList, expected);
    QFETCH(bool, noDistributor);
    QFETCH(QString, error);
    apply(settings);
    AvisynthPluginHandler handler(m_plugins.path(), m_model);
    AvisynthSharpening section(m_model, handler);
    MessageRecorder messages;
    QStringList script = head;
    // A FineSharp of an earlier script must not hold the distributor back.
    QStringList earlier;
    // The section is first run once with FineSharp, which sets its noDistributor flag. The same
    // object then writes the row's script, so a flag that add() failed to reset would show in the
    // rows that expect false.
    m_model->set(QStringLiteral("avsSharpener"), QStringLiteral("value"), QStringLiteral("FineSharp"));
    // Has to be read before the next line forces sharpening on. The "off" row has no avsSharpening
    // key, so applying its settings again could not restore the switch.
    const bool on = m_model->getBool(QStringLiteral("avsSharpening"));
    m_model->setValue(QStringLiteral("avsSharpening"), true);
    section.add(earlier, QString());
    apply(settings);
    m_model->setValue(QStringLiteral("avsSharpening"), on);
    // Rows that name no sharpener rely on the model's default, which the FineSharp run has
    // overwritten, so LimitedSharpen is put back by hand.
    if (!settings.contains("avsSharpener") && !settings.contains("!avsSharpener"))
        m_model->set(QStringLiteral("avsSharpener"), QStringLiteral("value"), QStringLiteral("LimitedSharpen"));
    // Only messages of the second run count, so anything the FineSharp run reported is dropped
    // here.
    messages.clear();
    setFlags(section, flags);

    QCOMPARE(section.add(script, flags.clip), on && error.isEmpty());
    QCOMPARE(script, inFolder(expected));
    QCOMPARE(section.noDistributor(), noDistributor);
    verifyErrors(messages, error);
}

// ---------------------------------------------------------- colour filters

void TestSectionsA::colorModification_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");

    const QString hdragc = QStringLiteral(
        "HDRAGC(avg_lum=128,max_gain=3,min_gain=1,coef_gain=1,max_sat=9,min_sat=0,coef_sat=1,protect=2,passes=4,"
        "black_clip=0,shift=0,shift_u=0,shift_v=0,corrector=0,reducer=0.5,shadows=true,avg_window=25,response=100,"
        "debug=0,freezer=-1)");
    const QString tweak = QStringLiteral(
        "Tweak(hue=0,sat=1,bright=0,cont=1,coring=true,startHue=0,endHue=360,maxSat=150,minSat=0,interp=16,"
        "dither=false)");
    const QString levels = QStringLiteral("Levels(0,1,255,0,255,coring=true,dither=false)");
    const QString rgbAdjust = QStringLiteral("RGBAdjust(1,1,1,1,0,0,0,0,analyze=false,dither=false)");

    QTest::newRow("none on") << Settings() << Flags() << head << false << "";
    QTest::newRow("only Levels: coring and dither named, no conversion")
        << Settings{{"useLevels", true}} << Flags() << (head + QStringList{"# color modifications", mt2, levels})
        << true << "";
    // The first three numbers are input low, gamma and input high, in that order; the last two
    // stay at the default output range 0 to 255.
    QTest::newRow("Levels with own values, MT disabled")
        << Settings{{"useLevels", true}, {"levelsInputLow", 16}, {"levelsGamma", 1.2}, {"levelsInputHigh", 235},
                    {"levelsCoring", false}, {"levelsDither", true}}
        << Flags{true, "4:2:0", true, ""}
        << (head + QStringList{"# color modifications", "Levels(16,1.2,235,0,255,coring=false,dither=true)"})
        << true << "";
    // HDRAGC and RGBAdjust run on separated fields that are woven again, while Tweak and Levels
    // work on the woven frame. One MT step serves all four. After HDRAGC a conversion to YV12 is
    // written although the input was 4:2:0, because the clip no longer counts as unchanged.
    QTest::newRow("all four on interlaced input the script keeps")
        << Settings{{"useHdragc", true}, {"useTweak", true}, {"useLevels", true}, {"useRGBAdjust", true},
                    {"autoDeinterlace", false}}
        << Flags{false, "4:2:0", false, ""}
        << withLoads({plugin("AGC.dll")},
                     {"# color modifications", mt2, "SeparateFields()", hdragc, "Weave()",
                      "ConvertToYv12(interlaced=true)", tweak, levels, "ConvertToRGB(interlaced=true)",
                      "SeparateFields()", rgbAdjust, "Weave()", "ConvertToYv12(interlaced=true)"})
        << true << "";
    // Tweak comes before the MT step, which is written only when RGBAdjust needs it. Tweak also
    // gets no conversion, as it meets the untouched 4:2:0 clip. The saturation range is written
    // end first: start 10 and end 100 become maxSat=100, minSat=10.
    QTest::newRow("Tweak and RGBAdjust on progressive 4:2:0 for the filtered clip")
        << Settings{{"useTweak", true}, {"useRGBAdjust", true}, {"tweakHue", -12.5}, {"tweakSatStart", 10},
                    {"tweakSatEnd", 100}, {"rgbAdjustR", 1.1}, {"rgbAdjustOffsetB", 3}, {"rgbAdjustAnalyze", true}}
        << Flags{true, "4:2:0", false, "C"}
        << (head + QStringList{"# color modifications",
                               "C = C.Tweak(hue=-12.5,sat=1,bright=0,cont=1,coring=true,startHue=0,endHue=360,"
                               "maxSat=100,minSat=10,interp=16,dither=false)",
                               mt2, "C = C.ConvertToRGB(interlaced=false)",
                               "C = C.RGBAdjust(1.1,1,1,1,0,0,3,0,analyze=true,dither=false)",
                               "C = C.ConvertToYv12(interlaced=false)"})
        << true << "";
    QTest::newRow("HDRAGC debug on, 4:2:2 progressive")
        << Settings{{"useHdragc", true}, {"hdragcDebug", true}} << Flags{true, "4:2:2", false, ""}
        << withLoads({plugin("AGC.dll")}, {"# color modifications", mt2, "ConvertToYv12(interlaced=false)",
                                           QString(hdragc).replace("debug=0", "debug=1")})
        << true << "";
    // Each filter is judged on its own. Tweak is reported and skipped, Levels is still written,
    // and the result stays true because one filter made it into the script.
    QTest::newRow("script code in Tweak: Tweak left out, Levels written")
        << Settings{{"useTweak", true}, {"useLevels", true}, {"tweakHue", unsafe}} << Flags()
        << (head + QStringList{"# color modifications", mt2, levels}) << true << "tweakHue";
    QTest::newRow("script code in the only filter")
        << Settings{{"useRGBAdjust", true}, {"rgbAdjustOffsetA", unsafe}} << Flags()
        << (head + QStringList{"# color modifications"}) << false << "rgbAdjustOffsetA";
}

void TestSectionsA::colorModification()
{
    QFETCH(Settings, settings);
    QFETCH(Flags, flags);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);
    QFETCH(QString, error);
    apply(settings);
    AvisynthPluginHandler handler(m_plugins.path(), m_model);
    AvisynthColorModification section(m_model, handler);
    setFlags(section, flags);
    MessageRecorder messages;
    QStringList script = head;
    QCOMPARE(section.add(script, flags.clip), result);
    QCOMPARE(script, inFolder(expected));
    // Any written filter clears the flag, and sections that follow read it. In the generator test
    // below, that is why dehaloing after Levels gets a ConvertToYv12 line on 4:2:0 input, which it
    // does not get when it runs alone.
    QCOMPARE(section.colorSamplingUnchanged(), !result);
    verifyErrors(messages, error);
}

void TestSectionsA::colorMatrix_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<bool>("dgDecode");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("result");

    QTest::newRow("off") << Settings() << Flags() << false << head << false;
    // Converting a matrix to itself would do nothing, so neither the comment nor the load line is
    // written and the result is false.
    QTest::newRow("equal matrices: a notice, nothing else")
        << Settings{{"useColorMatrix", true}, {"colorMatrixFrom", "FCC"}, {"colorMatrixTo", "FCC"}} << Flags()
        << false << head << false;
    // In this section the MT line stands before the comment, while the sharpening and dehalo
    // sections write it after theirs. The hints argument appears only with DGDecode; the other
    // rows go without it.
    QTest::newRow("Rec.601 to Rec.709, post clipping, progressive, DGDecode")
        << Settings{{"useColorMatrix", true}, {"colorMatrixFrom", "Rec.601"}, {"colorMatrixTo", "Rec.709"},
                    {"colorMatrixClippingMode", "post clipping"}}
        << Flags() << true
        << withLoads({plugin("ColorMatrix.dll")},
                     {mt2, "# colorspace adjustment",
                      "ColorMatrix(mode=\"Rec.601->Rec.709\",clamp=2,interlaced=false,hints=true)"})
        << true;
    QTest::newRow("top field first on 4:2:2, no clipping")
        << Settings{{"useColorMatrix", true}, {"colorMatrixFrom", "SMPTE 240M"}, {"colorMatrixTo", "Rec.601"},
                    {"colorMatrixClippingMode", "no clipping"}, {"scanorder", "top field first"}}
        << Flags{false, "4:2:2", true, "S"} << false
        << withLoads({plugin("ColorMatrix.dll")},
                     {"# colorspace adjustment", "S = S.ConvertToYv12(interlaced=true)",
                      "S = S.ColorMatrix(mode=\"SMPTE 240M->Rec.601\",clamp=0,interlaced=true)"})
        << true;
    // An unknown mode ends up like "no clipping" and raises no error. The full mapping is none 0,
    // pre 1, post 2, and 3 for the default that the generator test uses.
    QTest::newRow("unknown clipping mode: clamp 0")
        << Settings{{"useColorMatrix", true}, {"colorMatrixFrom", "FCC"}, {"colorMatrixTo", "Rec.709"},
                    {"!colorMatrixClippingMode", "Other)"}}
        << Flags{true, "4:2:0", true, ""} << false
        << withLoads({plugin("ColorMatrix.dll")},
                     {"# colorspace adjustment", "ColorMatrix(mode=\"FCC->Rec.709\",clamp=0,interlaced=false)"})
        << true;
    // The matrix names are written inside a quoted string, so a name that is not among the choices
    // must stop the line altogether. One error is expected, and not even a comment is written.
    QTest::newRow("a matrix outside the choices never reaches the string")
        << Settings{{"useColorMatrix", true}, {"!colorMatrixFrom", "Rec.709\") Import(\"evil.avs"}}
        << Flags() << false << head << false;
    QTest::newRow("pre and pre-and-post clipping map to 1 and 3")
        << Settings{{"useColorMatrix", true}, {"colorMatrixFrom", "Rec.709"}, {"colorMatrixTo", "FCC"},
                    {"colorMatrixClippingMode", "pre clipping"}}
        << Flags{true, "4:2:0", true, ""} << false
        << withLoads({plugin("ColorMatrix.dll")},
                     {"# colorspace adjustment", "ColorMatrix(mode=\"Rec.709->FCC\",clamp=1,interlaced=false)"})
        << true;
}

void TestSectionsA::colorMatrix()
{
    QFETCH(Settings, settings);
    QFETCH(Flags, flags);
    QFETCH(bool, dgDecode);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);
    apply(settings);
    AvisynthPluginHandler handler(m_plugins.path(), m_model);
    AvisynthColorModification section(m_model, handler);
    setFlags(section, flags);
    section.setUseDGDecode(dgDecode);
    MessageRecorder messages;
    QStringList script = head;
    QCOMPARE(section.addColorMatrix(script, flags.clip), result);
    QCOMPARE(script, inFolder(expected));
    QCOMPARE(messages.containing(ERROR, "ColorMatrix").size(), settings.contains("!colorMatrixFrom") ? 1 : 0);
    // The notice is tied to the one FCC to FCC row. Another row with two equal matrices would need
    // this condition widened.
    QCOMPARE(messages.contains(PROCESSING, "Not using ColorMatrix since source and target color to not differ!"),
             settings.value("colorMatrixFrom") == "FCC" && settings.value("colorMatrixTo") == "FCC");
}

// ------------------------------------------------------- crop and resize

void TestSectionsA::crop_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QStringList>("expected");

    // Crop() takes left, top, width and height, so these settings give Crop(2,8,718,560). The
    // variants below copy the map, and insert() replaces the value of a key that is already there.
    const Settings pal{{"cropping", true}, {"inputWidth", 720}, {"inputHeight", 576}, {"cropLeft", 2},
                       {"cropTop", 8}, {"cropWidth", 718}, {"cropHeight", 560}};
    QTest::newRow("off") << Settings{{"inputWidth", 720}, {"cropWidth", 700}} << false << "" << head;
    // The switch is on, but a crop to the full input size changes nothing, so no line is written.
    QTest::newRow("crop size equal to the input")
        << Settings{{"cropping", true}, {"inputWidth", 720}, {"inputHeight", 576}, {"cropWidth", 720},
                    {"cropHeight", 576}}
        << false << "" << head;
    QTest::newRow("crop") << pal << false << "" << (head + QStringList{"# cropping", "Crop(2,8,718,560)"});
    // The preview widens 718 to 720 and leaves the height at 560. The next row, already 720 wide,
    // gets a plain crop.
    QTest::newRow("preview of a deinterlaced 718 wide crop")
        << pal << true << ""
        << (head + QStringList{"# cropping", "Crop(2,8,718,560).PointResize(720,560) # point resize part is only used "
                                             "for preview; workaround for a bug in framescope"});
    Settings wide = pal;
    wide.insert("cropWidth", 720);
    QTest::newRow("preview of a 720 wide crop") << wide << true << "Source"
                                                << (head + QStringList{"# cropping", "Source = Source.Crop(2,8,720,560)"});
    Settings evil = pal;
    evil.insert("cropTop", unsafe);
    // A refused offset leaves the script exactly as it was, without the bare comment that the
    // dehalo and sharpening sections leave behind.
    QTest::newRow("script code in an offset") << evil << false << "" << head;
}

void TestSectionsA::crop()
{
    QFETCH(Settings, settings);
    QFETCH(bool, preview);
    QFETCH(QString, clip);
    QFETCH(QStringList, expected);
    apply(settings);
    AvisynthPluginHandler handler(m_plugins.path(), m_model);
    AvisynthCropResize section(m_model, handler);
    // One column drives both flags, so the table covers a preview with deinterlacing and neither
    // of them, but not one without the other.
    section.setAvisynthPreview(preview);
    section.setDeinterlaceNeeded(preview);
    section.setColorSamplingUnchanged(true);
    MessageRecorder messages;
    QStringList script = head;
    section.addCrop(script, clip);
    QCOMPARE(script, expected);
    // Cropping counts as a change of the sampling, so the flag survives only in the rows where
    // nothing was written.
    QCOMPARE(section.colorSamplingUnchanged(), script == head);
    QCOMPARE(messages.containing(ERROR, "cropTop").size(), settings.value("cropTop") == unsafe ? 1 : 0);
}

void TestSectionsA::resize_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("scaleWithPar");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message");

    // autoDeinterlace is off so that interlaced input stays interlaced in the script. It makes no
    // difference to the rows with progressive input.
    const Settings base{{"resizing", true}, {"cropWidth", 720}, {"cropHeight", 576}, {"resizeWidth", 704},
                        {"resizeHeight", 576}, {"autoDeinterlace", false}};
    QTest::newRow("off") << Settings{{"resizeWidth", 704}} << true << false << head << "";
    Settings same = base;
    same.insert("resizeWidth", 720);
    QTest::newRow("target equals the crop") << same << true << false << head << "";
    // Scaling by the PAR writes the line even though the size stays 720x576; without that flag the
    // same settings write nothing.
    QTest::newRow("target equals the crop, scaled by the PAR")
        << same << true << true << (head + QStringList{"# scaling", "Spline36Resize(720,576)"}) << "";
    QTest::newRow("resize") << base << true << false << (head + QStringList{"# scaling", "Spline36Resize(704,576)"})
                            << "";
    // Resizing is off here, so the PAR alone causes the scaling. It starts from the resize width:
    // 704 * 16 / 15 is 750.93, which rounds to 751 and is then raised to 752. The height is left
    // alone.
    Settings par = base;
    par.insert("resizing", false);
    par.insert("outputParW", 16);
    par.insert("outputParH", 15);
    QTest::newRow("PAR 16:15 of 704: 751 becomes 752")
        << par << true << true << (head + QStringList{"# scaling", "Spline36Resize(752,576)"}) << "";
    Settings fields = base;
    fields.insert("resizeHeight", 480);
    fields.insert("resizer", "9 - lanczos");
    // Each field holds every second line, so 480 lines become 240 per field before Weave() joins
    // them again. The width is not divided.
    QTest::newRow("interlaced input kept: each field gets half the height")
        << fields << false << false
        << (head + QStringList{"# scaling", "SeparateFields().LanczosResize(704,240).Weave()"}) << "";
    // 481 lines cannot be split into two equal fields. Nothing is written, and the user gets a
    // message instead of a silently changed height.
    Settings odd = fields;
    odd.insert("resizeHeight", 481);
    QTest::newRow("interlaced input kept, odd height") << odd << false << false << head << "odd height";
    Settings area = base;
    area.insert("resizer", "5 - area");
    // A resizer without a counterpart is reported, but the script still gets a resize line, so the
    // picture has the requested size.
    QTest::newRow("area falls back to bicubic")
        << area << true << false << (head + QStringList{"# scaling", "BicubicResize(704,576)"})
        << "'5 - area' is not available in avisynth -> select another resize,..";
    Settings unknown = base;
    unknown.insert("!resizer", "Other)");
    QTest::newRow("unknown resizer falls back to bicubic")
        << unknown << true << false << (head + QStringList{"# scaling", "BicubicResize(704,576)"})
        << "'Other)' is not available in avisynth -> select another resize,..";
    Settings bilinear = base;
    bilinear.insert("resizer", "1 - bilinear");
    QTest::newRow("bilinear") << bilinear << true << false
                              << (head + QStringList{"# scaling", "BilinearResize(704,576)"}) << "";
}

void TestSectionsA::resize()
{
    QFETCH(Settings, settings);
    QFETCH(bool, progressive);
    QFETCH(bool, scaleWithPar);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    apply(settings);
    AvisynthPluginHandler handler(m_plugins.path(), m_model);
    AvisynthCropResize section(m_model, handler);
    section.setProgressiveInput(progressive);
    MessageRecorder messages;
    QStringList script = head;
    section.addResize(script, QString(), scaleWithPar);
    QCOMPARE(script, expected);
    // A row without a message also checks that none appears, so a resizer that fell back by
    // mistake would be noticed here too.
    if (!message.isEmpty())
        QVERIFY2(messages.contains(ERROR | POPUP, message), qPrintable(messages.texts().join('\n')));
    else
        QCOMPARE(messages.texts(ERROR | POPUP), QStringList());
}

void TestSectionsA::borders_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("dualView");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("refused");

    // The width lacks 720 - 704 = 16, giving 8 on each side. The height lacks 480 - 362 = 118;
    // half of that is 59, which is odd, so the top gets 60 and the bottom 58. AddBorders() takes
    // left, top, right, bottom.
    const Settings ntsc{{"expand", true}, {"outputWidth", 720}, {"outputHeight", 480}, {"resizeWidth", 704},
                        {"resizeHeight", 362}};
    QTest::newRow("off") << Settings{{"outputWidth", 720}} << false << head << false;
    QTest::newRow("odd vertical half: top takes the extra pixels")
        << ntsc << false << (head + QStringList{"# letterboxing", "AddBorders(8,60,8,58)"}) << false;
    // 720 - 690 = 30 has the odd half 15, so the left side gets 16 and the right 14. Both stay
    // even, as 4:2:0 video needs.
    Settings oddHorizontal = ntsc;
    oddHorizontal.insert("resizeWidth", 690);
    QTest::newRow("odd horizontal half")
        << oddHorizontal << false << (head + QStringList{"# letterboxing", "AddBorders(16,60,14,58)"}) << false;
    QTest::newRow("dual view: both clips, one comment")
        << ntsc << true
        << (head + QStringList{"# letterboxing", "Source = Source.AddBorders(8,60,8,58)",
                               "SourceFiltered = SourceFiltered.AddBorders(8,60,8,58)"})
        << false;
    // 640 - 704 is negative, and borders can only add to a picture, so the section reports an
    // error and writes nothing.
    Settings smaller = ntsc;
    smaller.insert("outputWidth", 640);
    QTest::newRow("output narrower than the picture") << smaller << false << head << true;
    // 720 - 703 = 17 cannot be divided into two even borders, so the settings are refused as a
    // whole, although the height alone would work.
    Settings oddTotal = ntsc;
    oddTotal.insert("resizeWidth", 703);
    QTest::newRow("odd total difference") << oddTotal << false << head << true;
}

void TestSectionsA::borders()
{
    QFETCH(Settings, settings);
    QFETCH(bool, dualView);
    QFETCH(QStringList, expected);
    QFETCH(bool, refused);
    apply(settings);
    AvisynthPluginHandler handler(m_plugins.path(), m_model);
    AvisynthCropResize section(m_model, handler);
    MessageRecorder messages;
    QStringList script = head;
    // The clip counts only outside the dual view.
    section.addBorders(dualView, script, QStringLiteral("V"));
    // The table is written for the implicit clip, so the clip name is added here. The size check
    // keeps the rows that write nothing from changing the last line of head.
    if (!dualView && expected.size() > head.size())
        expected.last().prepend("V = V.");
    QCOMPARE(script, expected);
    QCOMPARE(messages.containing(ERROR, "AddBorders").size(), refused ? 1 : 0);
}

// ----------------------------------------------- sections and the generator

void TestSectionsA::sectionsShareLoadLines()
{
    apply({{"avsSharpening", true}, {"useDehalo", true}});
    // Both sections get the same handler. Each needs mt_masktools-26.dll, yet it may be loaded
    // only once.
    AvisynthPluginHandler handler(m_plugins.path(), m_model);
    AvisynthSharpening sharpening(m_model, handler);
    AvisynthDeHalo deHalo(m_model, handler);
    QStringList script = head;
    sharpening.add(script, QString());
    deHalo.add(script, QString());
    QCOMPARE(script.filter("mt_masktools-26.dll").size(), 1);
    // Skips the MT line and takes the six load lines. RepairSSE2.dll is requested by the second
    // section but still lands before the first section's Import, so all plugins are loaded ahead
    // of all imported scripts.
    QCOMPARE(script.mid(1, 6), inFolder({plugin("mt_masktools-26.dll"), plugin("RemoveGrainSSE2.dll"),
                                         plugin("warpsharp.dll"), plugin("RepairSSE2.dll"),
                                         import("LimitedSharpenFaster.avs"), import("Dehalo_alpha_mt.avsi")}));
}

void TestSectionsA::generatorRunsTheSectionsInOrder()
{
    // Switched on in the reverse of the script's order.
    apply({{"useDehalo", true}, {"avsSharpening", true}, {"avsSharpener", "FineSharp"}, {"useLevels", true},
           {"useColorMatrix", true}, {"colorMatrixFrom", "Rec.601"}, {"colorMatrixTo", "Rec.709"},
           {"cropping", true}, {"inputWidth", 720}, {"inputHeight", 576}, {"cropWidth", 704}, {"cropHeight", 576},
           {"cropLeft", 8}, {"resizing", true}, {"resizeWidth", 640}, {"resizeHeight", 480}, {"expand", true},
           {"outputWidth", 720}, {"outputHeight", 480}});
    AvisynthFileGenerator generator(m_model, m_plugins.path());
    // Has to run before each new script, as it hands the sections their flags. The last argument
    // shows up below as hints=true in the ColorMatrix line.
    generator.prepareFilterSections(true, QStringLiteral("4:2:0"), false, false, true);
    QStringList script = head;
    QVERIFY(generator.addColorMatrix(script, QString()));
    generator.addCrop(script, false);
    QVERIFY(generator.addFiltering(script, QString(), false, false));
    QVERIFY(generator.filterNeeded());
    QVERIFY(generator.noDistributor());
    // The load lines sit before the source line, so the comparison starts at that line instead of
    // a fixed index. The MT mode is written only when it changes: ColorMatrix sets 2, Levels keeps
    // it, FineSharp switches to 3 and dehaloing goes back to 2. The borders come from 720 - 640 =
    // 80, so 40 on each side and none above or below.
    QCOMPARE(script.mid(script.indexOf(head.last())),
             QStringList({head.last(), mt2, "# colorspace adjustment",
                          "ColorMatrix(mode=\"Rec.601->Rec.709\",clamp=3,interlaced=false,hints=true)", "# cropping",
                          "Crop(8,0,704,576)", "# color modifications", "Levels(0,1,255,0,255,coring=true,dither=false)",
                          "# sharpening", mt3, "FineSharp(mode=1,sstr=2,xstr=0.19,lstr=1.49,pstr=1.272)",
                          "# dehaloing", mt2, "ConvertToYv12(interlaced=false)",
                          "DeHalo_alpha_mt(rx=2,ry=2,darkstr=1,brightstr=1,highsens=50,lowsens=50,ss=1.5)",
                          "# scaling", "Spline36Resize(640,480)", "# letterboxing", "AddBorders(40,0,40,0)"}));

    // The next script starts afresh: resize first, nothing filtered.
    apply({{"useDehalo", false}, {"avsSharpening", false}, {"useLevels", false}, {"useColorMatrix", false},
           {"avsResizeBeforeFiltering", true}, {"expand", false}});
    generator.prepareFilterSections(true, QStringLiteral("4:2:0"), false, false, false);
    script = head;
    // The result speaks of filters only: it is false although a resize line was written. With no
    // filter on, the "# filtering" heading stays at the end.
    QVERIFY(!generator.addFiltering(script, QString(), false, false));
    QVERIFY(!generator.filterNeeded());
    QVERIFY(!generator.noDistributor());
    QCOMPARE(script, head + QStringList({"# scaling", "Spline36Resize(640,480)", "# filtering"}));
}

namespace {

// The section comments of a script, in order.
QStringList comments(const QStringList &script)
{
    QStringList result;
    for (const QString &line : script) {
        // Only lines that begin with "# " count. A remark behind a command, as on the SetMTMode
        // lines, is passed over.
        if (line.startsWith(QLatin1String("# ")))
            result << line.mid(2);
    }
    return result;
}

// MT is disabled so that no SetMTMode lines mix with the filter lines.
const Settings everyFilter{{"useLineDarken", true}, {"useDeband", true}, {"generateNoise", true},
                           {"useAntiAliasing", true}, {"handleGrain", true}, {"useDehalo", true},
                           {"useEdgeCleaner", true}, {"avsDeRinging", true}, {"avsSharpening", true},
                           {"useDeblocker", true}, {"useTweak", true}, {"disableMT", true}};

} // namespace

void TestSectionsA::generatorRunsEverySectionInOrder()
{
    // Switched on in the reverse of the script's order; plugins of the other
    // sections are missing here, which only leaves out their load lines.
    apply(everyFilter);
    AvisynthFileGenerator generator(m_model, m_plugins.path());
    generator.prepareFilterSections(true, QStringLiteral("4:2:0"), true, false, false);
    MessageRecorder messages;
    QStringList script;
    // The script does deinterlace, but neither of the two settings that move a filter ahead of
    // that step is on, so the early pass must add nothing.
    QVERIFY(!generator.addFiltersBeforeDeinterlacing(script, QString()));
    QCOMPARE(script, QStringList());
    QVERIFY(generator.addFilterBlock(script, QString()));
    QVERIFY(generator.filterNeeded());
    // Eleven filters are switched on and ten comments are expected.
    QCOMPARE(comments(script), QStringList({"color modifications", "deblocking", "sharpening", "deringing",
                                            "dehaloing", "grain handling", "anti-aliasing",
                                            "line darkening", "debanding", "noise generation"}));
    // The edge cleaner writes no comment of its own: it follows deringing.
    const int edgeCleaner = script.indexOf(QRegularExpression("EdgeCleaner\\(.*"));
    // indexOf() with a regular expression has to match the whole line, hence the ".*" at its end.
    // If the line were not there, the index would be -1 and this first check would fail.
    QVERIFY(edgeCleaner > script.indexOf("# deringing"));
    QVERIFY(edgeCleaner < script.indexOf("# dehaloing"));
    QVERIFY2(messages.containing(ERROR, "AviSynth script: no").isEmpty(), qPrintable(messages.texts(ERROR).join('\n')));
}

void TestSectionsA::generatorPlacesDeblockingAndDeringingBeforeDeinterlacing()
{
    apply({{"useDeblocker", true}, {"avsDeRinging", true}, {"avisynthDeblockBeforeDeinterlace", true},
           {"avisynthDeRingingBeforeDeinterlace", true}, {"disableMT", true}});
    AvisynthFileGenerator generator(m_model, m_plugins.path());
    MessageRecorder messages; // the plugins of these sections are missing here
    generator.prepareFilterSections(true, QStringLiteral("4:2:0"), true, false, false);
    QStringList early;
    QVERIFY(generator.addFiltersBeforeDeinterlacing(early, QString()));
    QCOMPARE(comments(early), QStringList({"deblocking", "deringing"}));
    QStringList block;
    QVERIFY(!generator.addFilterBlock(block, QString()));
    // Both filters were written by the early pass and must not be repeated, so the block holds
    // nothing but its heading.
    QCOMPARE(block, QStringList({"# filtering"}));
    // The early filters count as well, even though the block itself reported none.
    QVERIFY(generator.filterNeeded());

    // Deblocking goes before the deinterlacer only where there is one.
    generator.prepareFilterSections(true, QStringLiteral("4:2:0"), false, false, false);
    // The generator appends to the lists it is given, so both are emptied before the second round.
    // Deringing keeps its early place without a deinterlacer, while deblocking moves back into the
    // block.
    early.clear();
    block.clear();
    generator.addFiltersBeforeDeinterlacing(early, QString());
    generator.addFilterBlock(block, QString());
    QCOMPARE(comments(early), QStringList({"deringing"}));
    QCOMPARE(comments(block), QStringList({"deblocking"}));
}

void TestSectionsA::generatorDisablesMtOnFewCores()
{
    apply({{"useLevels", true}, {"avsSharpening", true}, {"avsSharpener", "FineSharp"}});
    // Declared before the generator, so it is destroyed after it. The generator keeps reading this
    // model: the later change of cpuCount takes effect at the next preparation.
    GlobalDataModel global;
    global.setValue(QStringLiteral("cpuCount"), 2);
    AvisynthFileGenerator generator(m_model, m_plugins.path(), &global);
    MessageRecorder messages;
    generator.prepareFilterSections(true, QStringLiteral("4:2:0"), false, false, false);
    QVERIFY(generator.mtDisabled());
    QVERIFY(messages.contains(INFO, " disabling MT due to low cpu count."));
    QStringList script = head;
    QVERIFY(generator.addFilterBlock(script, QString()));
    QCOMPARE(script.filter("SetMTMode(").size(), 1); // the head's own

    // Two cores disable MT and four do not. The answer is worked out afresh by each
    // prepareFilterSections() call, so a changed setting has no effect until then.
    global.setValue(QStringLiteral("cpuCount"), 4);
    generator.prepareFilterSections(true, QStringLiteral("4:2:0"), false, false, false);
    QVERIFY(!generator.mtDisabled());
    // The user's own setting disables MT even when there are enough cores.
    m_model->setValue(QStringLiteral("disableMT"), true);
    generator.prepareFilterSections(true, QStringLiteral("4:2:0"), false, false, false);
    QVERIFY(generator.mtDisabled());
}

void TestSectionsA::generatorDualView()
{
    apply({{"useLevels", true}, {"cropping", true}, {"inputWidth", 720}, {"inputHeight", 576},
           {"cropWidth", 704}, {"cropHeight", 576}, {"cropLeft", 8}, {"resizing", true}, {"resizeWidth", 640},
           {"resizeHeight", 480}, {"disableMT", true}});
    AvisynthFileGenerator generator(m_model, m_plugins.path());
    generator.prepareFilterSections(true, QStringLiteral("4:2:0"), false, true, false);
    QStringList script;
    generator.addCrop(script, true);
    QVERIFY(generator.addFiltering(script, QStringLiteral("SourceFiltered"), true, false));
    // Cropping and resizing apply to both clips, so they keep the same size for the comparison.
    // Levels touches only the clip named in the call, which leaves Source as the unfiltered side.
    QCOMPARE(script, QStringList({"# cropping", "Source = Source.Crop(8,0,704,576)",
                                  "SourceFiltered = SourceFiltered.Crop(8,0,704,576)", "# color modifications",
                                  "SourceFiltered = SourceFiltered.Levels(0,1,255,0,255,coring=true,dither=false)",
                                  "# scaling", "Source = Source.Spline36Resize(640,480)",
                                  "SourceFiltered = SourceFiltered.Spline36Resize(640,480)"}));
}

void TestSectionsA::generatorWithoutSettings()
{
    // The generator the call builders make without settings writes no filter.
    AvisynthFileGenerator generator;
    // The flags ask for deinterlacing, dual view and DGDecode, yet without a settings model no
    // section may write a line or fail on the null pointer.
    generator.prepareFilterSections(false, QStringLiteral("4:2:2"), true, true, true);
    QStringList script = head;
    QVERIFY(!generator.addColorMatrix(script, QString()));
    generator.addCrop(script, true);
    QVERIFY(!generator.addFiltersBeforeDeinterlacing(script, QString()));
    QVERIFY(!generator.addFiltering(script, QString(), false, true));
    // Of all five calls only addFiltering() leaves a trace, its bare heading.
    QCOMPARE(script, head + QStringList{"# filtering"});
    QVERIFY(!generator.filterNeeded());
}

QTEST_GUILESS_MAIN(TestSectionsA)
#include "tst_sections_a.moc"
