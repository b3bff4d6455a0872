// Golden scripts of inverse telecine (Decomb's Telecide and Decimate,
// TIVTC's TFM and TDecimate with their bob clip) and of the field-matching
// filter, settings of a real FilteringModel in, the whole script out.

#include "avisynth/sections/AvisynthFieldMatching.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "avisynth/SectionGolden.h"

using namespace golden;

namespace {

// Both names serve twice: as a value of the deinterlacer setting and as the argument of
// addInverseTelecine, which picks its branch by them.
const QString decomb = QStringLiteral("Decomb (Avisynth)");
const QString tivtc = QStringLiteral("TIVTC (Avisynth)");
// Decomb's two filters are written with all their arguments, defaults included, whereas TIVTC's
// leave defaults out.
const QString telecideDefaults = QStringLiteral("Telecide(guide=0,gthresh=10,post=2,vthresh=50,dthresh=7,blend=false,"
                                                "chroma=true,back=0,bthresh=50,nt=10,hints=true)");
const QString decimateDefaults = QStringLiteral("Decimate(cycle=5,mode=0,threshold=0,threshold2=3,quality=2)");
// Expected right after Telecide, also when Decimate is off. It is a global switch, so it has no
// clip prefix even on a named clip.
const QString legacyAlignment = QStringLiteral("SetPlanarLegacyAlignment(True)");
// For removing telecine. The field-matching rows expect TIVTC.dll alone, without LoadDll and the
// FFTW library.
const QStringList tivtcLoads{plugin("LoadDll.dll"), plugin("TIVTC.dll"), dll("libfftw3f-3.dll")};
// Used by most of the telecine rows, and by fieldMatching() for all of its rows.
const Flags interlaced{false, "4:2:0", false, ""};

} // namespace

// The two tests share the fixture but build their own section for each row, so no generator state
// passes from one row to another.
class TestFieldMatching : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void inverseTelecine_data();
    void inverseTelecine();
    void fieldMatching_data();
    void fieldMatching();

private:
    // Holds the plugin folder for the whole run and the model that init() resets.
    Fixture m_fixture;
};

void TestFieldMatching::initTestCase()
{
    // yadif.dll is there for the bob clips; their rows expect it through cplugin, the loader for
    // AviSynth's C interface, and not through plugin.
    QVERIFY(m_fixture.createPlugins({"LoadDll.dll", "libfftw3f-3.dll", "decomb.dll", "TIVTC.dll", "yadif.dll"}));
}

void TestFieldMatching::init()
{
    // Runs before each row, so the scan order or a TFM choice of one row cannot reach the next.
    m_fixture.resetModel();
}

// ---------------------------------------------------------- inverse telecine

void TestFieldMatching::inverseTelecine_data()
{
    // First because inverseTelecine() applies it to the model on its own, ahead of the row's other
    // settings.
    QTest::addColumn<QString>("deinterlacer");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Flags>("flags");
    // Passed straight to the call; it is neither a setting nor a flag.
    QTest::addColumn<bool>("softTelecined");
    QTest::addColumn<QStringList>("expected");
    // True also when the removal is skipped for soft telecine, so it does not prove that a line
    // was written.
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");

    // Any name other than the two above leaves the script alone and returns false.
    QTest::newRow("another deinterlacer") << "Yadif (Avisynth)" << Settings() << interlaced << false << head << false
                                          << "";
    // The plugin is loaded before the two switches are looked at, so its line stays although
    // nothing uses it and the result is false.
    QTest::newRow("Decomb with Telecide and Decimate off: the load line only")
        << decomb << Settings{{"telecide", false}, {"decimate", false}} << interlaced << false
        << withLoads({plugin("decomb.dll")}, {}) << false << "";
    // The field order must be set before Telecide, which relies on it to match fields.
    QTest::newRow("Decomb, top field first: field order, Telecide, alignment, Decimate")
        << decomb << Settings{{"scanorder", "top field first"}} << interlaced << false
        << withLoads({plugin("decomb.dll")}, {mt2, "AssumeTFF()", telecideDefaults, legacyAlignment, decimateDefaults})
        << true << "";
    // The conversion comes before the field order, and each step is assigned back to the named
    // clip. With Decimate off the alignment line closes the block.
    QTest::newRow("Decomb Telecide only on a 4:2:2 named clip, bottom field first, MT disabled")
        << decomb
        << Settings{{"decimate", false}, {"scanorder", "bottom field first"}, {"telecideGtresh", 12.5},
                    {"telecideBlend", true}, {"telecideHints", false}}
        << Flags{false, "4:2:2", true, "Source"} << false
        << withLoads({plugin("decomb.dll")},
                     {"Source = Source.ConvertToYv12(interlaced=false)", "Source = Source.AssumeBFF()",
                      "Source = Source.Telecide(guide=0,gthresh=12.5,post=2,vthresh=50,dthresh=7,blend=true,"
                      "chroma=true,back=0,bthresh=50,nt=10,hints=false)",
                      legacyAlignment})
        << true << "";
    // The bad value belongs to Decimate, yet Telecide is missing as well: the values of both
    // filters are checked before either line is written.
    QTest::newRow("Decomb with a threshold holding script code: nothing but the load line")
        << decomb << Settings{{"!decimateThresh2", unsafe}} << interlaced << false
        << withLoads({plugin("decomb.dll")}, {}) << false << "decimateThresh2";

    // Arguments equal to the default are left out, which here empties both lists.
    QTest::newRow("TIVTC defaults on the last clip: empty argument lists")
        << tivtc << Settings() << interlaced << false << withLoads(tivtcLoads, {mt2, "TFM()", "TDecimate()"}) << true
        << "";
    // The bob is made on a copy, so the last clip still has its fields when TFM reads it. With no
    // other argument in front, clip2 must stand alone in the brackets.
    QTest::newRow("TIVTC with a Yadif bob clip: clip2 names it, no trailing comma")
        << tivtc << Settings{{"tfmDeinterlacer", "Yadif"}} << interlaced << false
        << withLoads({plugin("LoadDll.dll"), plugin("TIVTC.dll"), cplugin("yadif.dll"), dll("libfftw3f-3.dll")},
                     {mt2, "A2 = last", "A2 = A2.Yadif(0)", "TFM(clip2 = A2)", "TDecimate()"})
        << true << "";
    // The copy takes the clip's name plus "_bob", which keeps it apart from the clip. "3-way
    // match" gives mode=4, written before clip2.
    QTest::newRow("TIVTC with a Yadif bob clip on a named clip: the clip itself stays")
        << tivtc << Settings{{"tfmDeinterlacer", "Yadif"}, {"tfmMode", "3-way match"}}
        << Flags{false, "4:2:0", true, "SourceFiltered"} << false
        << withLoads({plugin("LoadDll.dll"), plugin("TIVTC.dll"), cplugin("yadif.dll"), dll("libfftw3f-3.dll")},
                     {"SourceFiltered_bob = SourceFiltered", "SourceFiltered_bob = SourceFiltered_bob.Yadif(0)",
                      "SourceFiltered = SourceFiltered.TFM(mode=4,clip2 = SourceFiltered_bob)",
                      "SourceFiltered = SourceFiltered.TDecimate()"})
        << true << "";
    // The choices arrive as mode=6, PP=2 and slow=0, and the 24p to 30p blend as mixedContent=3.
    // TDecimate mode 1 still accepts both the cycle and the mixed-content value.
    QTest::newRow("TIVTC with every TFM choice away from its default, TDecimate mode 1")
        << tivtc
        << Settings{{"tfmMode", "2-way match + 3rd match on combed + extras if combed"},
                    {"tfmPP", "dumb blend deinterlacing"}, {"tfmFieldMatching", "normal"}, {"tfmMChroma", false},
                    {"tdecimateMode", 1}, {"tdecimateCycle", 10}, {"tdecimateVidrax", "blend 24p->30p, keep 30p"},
                    {"scanorder", "bottom field first"}}
        << interlaced << false
        << withLoads(tivtcLoads, {mt2, "AssumeBFF()", "TFM(mode=6,PP=2,slow=0,mChroma=false)",
                                  "TDecimate(mode=1,cycle=10,mixedContent=3)"})
        << true << "";
    // Gives mode=7, PP=7 and slow=2. The blend choice is set but must not appear, because cycleR
    // is no longer at its default.
    QTest::newRow("TFM's last choices; cycleR 2 drops the mixed-content handling")
        << tivtc
        << Settings{{"tfmMode", "2-way match + field switching based on previous matches"},
                    {"tfmPP", "motion-adaptive modified-ela deinterlacing"}, {"tfmFieldMatching", "slowest"},
                    {"tdecimateCycleR", 2}, {"tdecimateVidrax", "blend 30p->24p, keep 24p"}}
        << interlaced << false
        << withLoads(tivtcLoads, {mt2, "TFM(mode=7,PP=7,slow=2)", "TDecimate(cycleR=2)"}) << true << "";
    // "25 fps" is reduced to rate=25. The cycle and the blend choice are set on purpose, to show
    // that mode 2 drops them.
    QTest::newRow("TDecimate mode 2 takes the rate and ignores the cycle")
        << tivtc
        << Settings{{"tdecimateMode", 2}, {"tdecimateRate", "25 fps"}, {"tdecimateCycle", 10},
                    {"tdecimateVidrax", "blend 30p->24p, keep 24p"}}
        << interlaced << false << withLoads(tivtcLoads, {mt2, "TFM()", "TDecimate(mode=2,rate=25)"}) << true << "";
    // The fault lies in TDecimate, but TFM and the load lines are missing too: TIVTC's settings
    // are checked before anything is written, while Decomb's load line comes first.
    QTest::newRow("TDecimate mode 2 with a rate outside its choices")
        << tivtc << Settings{{"tdecimateMode", 2}, {"!tdecimateRate", unsafe}} << interlaced << false << head
        << false << "tdecimateRate";
    // The text would close the brackets of a call and start another one, so it has to match a list
    // entry as a whole.
    QTest::newRow("TFM with a bob choice outside its list")
        << tivtc << Settings{{"!tfmDeinterlacer", "QTGMC(preset=fast)) Import(\"x.avs\""}} << interlaced << false
        << head << false << "tfmDeinterlacer";
    // The skip counts as success: the result is true although the script is unchanged. The setting
    // for it is on by default, as the next row has to switch it off.
    QTest::newRow("soft-telecined input through DGSource: skipped")
        << tivtc << Settings() << interlaced << true << head << true << "";
    QTest::newRow("soft-telecined input with the skip switched off: removed as usual")
        << tivtc << Settings{{"useSoftTelecineIfPossible", false}} << interlaced << true
        << withLoads(tivtcLoads, {mt2, "TFM()", "TDecimate()"}) << true << "";
    // The skip belongs to the telecine removers. Another deinterlacer gives false, and no skip
    // message may be logged.
    QTest::newRow("soft telecine has no say over other deinterlacers")
        << "QTGMC (Avisynth)" << Settings() << interlaced << true << head << false << "";
}

// Runs one row, then checks two things beyond the script: the skip message and the MT lines.
void TestFieldMatching::inverseTelecine()
{
    QFETCH(QString, deinterlacer);
    QFETCH(Settings, settings);
    QFETCH(Flags, flags);
    QFETCH(bool, softTelecined);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);
    QFETCH(QString, error);
    // Applied in a separate step, so the row's settings come second and are set with this
    // deinterlacer already chosen.
    QVERIFY(m_fixture.apply(Settings{{"deinterlacer", deinterlacer}}));
    QVERIFY(m_fixture.apply(settings));
    AvisynthPluginHandler handler(m_fixture.pluginFolder(), m_fixture.model());
    AvisynthFieldMatching section(m_fixture.model(), handler);
    Fixture::setFlags(section, flags);
    MessageRecorder messages;
    QStringList script = head;
    // The name is passed as an argument as well as set in the model, and the two must agree here.
    QCOMPARE(section.addInverseTelecine(deinterlacer, script, flags.clip, softTelecined), result);
    compareScripts(script, m_fixture.inFolder(expected));
    verifyErrors(messages, error);
    // Needs all three conditions. The QTGMC row is soft telecined with an unchanged script too,
    // but its result is false, so it does not count as skipped.
    const bool skipped = softTelecined && script == head && result;
    // Checked in both directions: the message must be there on a skip and absent otherwise.
    QCOMPARE(messages.contains(LOG, "Skipping telecine since content is soft telecined!"), skipped);
    // The head has a SetMTMode line of its own, so the filter must find that one and no second.
    if (flags.mtDisabled)
        QCOMPARE(script.filter("SetMTMode("), QStringList{head.first()});
}

// ----------------------------------------------------------- field matching

void TestFieldMatching::fieldMatching_data()
{
    // No flags column: the colour sampling and MT state are the same for all rows, so just the
    // clip and the view vary.
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("clip");
    // With dual view the clip name is left empty, and the generator uses its two fixed names
    // instead.
    QTest::addColumn<bool>("dualView");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");

    const Settings on{{"fieldMatch", true}};
    // Field matching is off by default, so empty settings are enough.
    QTest::newRow("off") << Settings() << "" << false << head << false << "";
    QTest::newRow("on, defaults") << on << "" << false << withLoads({plugin("TIVTC.dll")}, {mt2, "TFM()"}) << true
                                  << "";
    // These settings start with "otfm", those of the telecine removal with "tfm". The tfmMode set
    // here differs on purpose: mode=4 can come from otfmMode alone.
    QTest::newRow("own TFM settings; those of the telecine removal play no part")
        << Settings{{"fieldMatch", true}, {"otfmMode", "3-way match"},
                    {"otfmPP", "nothing (don't even look for combed frames)"}, {"otfmFieldMatching", "slowest"},
                    {"otfmMChroma", false}, {"tfmMode", "2-way match"}}
        << "Source" << false
        << withLoads({plugin("TIVTC.dll")}, {mt2, "Source = Source.TFM(mode=4,PP=0,slow=2,mChroma=false)"}) << true
        << "";
    // Both views need the same matching. The load and MT lines are expected once for the pair.
    QTest::newRow("dual view: the filtered clip first, then the source")
        << on << "" << true
        << withLoads({plugin("TIVTC.dll")},
                     {mt2, "SourceFiltered = SourceFiltered.TFM()", "Source = Source.TFM()"})
        << true << "";
    // Same scheme as in the telecine removal, but without TDecimate, since no frames are dropped
    // here.
    QTest::newRow("a Yadif bob clip becomes clip2, never a bare argument")
        << Settings{{"fieldMatch", true}, {"otfmDeinterlacer", "Yadif"}} << "" << false
        << withLoads({plugin("TIVTC.dll"), cplugin("yadif.dll")},
                     {mt2, "A2 = last", "A2 = A2.Yadif(0)", "TFM(clip2 = A2)"})
        << true << "";
    // Each view finishes its own bob and match before the other starts. A shared bob clip would
    // patch combed frames of one view with the picture of the other.
    QTest::newRow("dual view with a Yadif bob clip: each clip matched against its own bob")
        << Settings{{"fieldMatch", true}, {"otfmDeinterlacer", "Yadif"}} << "" << true
        << withLoads({plugin("TIVTC.dll"), cplugin("yadif.dll")},
                     {mt2, "SourceFiltered_bob = SourceFiltered", "SourceFiltered_bob = SourceFiltered_bob.Yadif(0)",
                      "SourceFiltered = SourceFiltered.TFM(clip2 = SourceFiltered_bob)", "Source_bob = Source",
                      "Source_bob = Source_bob.Yadif(0)", "Source = Source.TFM(clip2 = Source_bob)"})
        << true << "";
    // Refused before the load and MT lines, so the script stays the head.
    QTest::newRow("a bob choice outside its list")
        << Settings{{"fieldMatch", true}, {"!otfmDeinterlacer", unsafe}} << "" << false << head << false
        << "otfmDeinterlacer";
}

// Runs one row of the field matching: settings, a new section, one call, then the result, the
// script and the errors.
void TestFieldMatching::fieldMatching()
{
    QFETCH(Settings, settings);
    QFETCH(QString, clip);
    QFETCH(bool, dualView);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);
    QFETCH(QString, error);
    QVERIFY(m_fixture.apply(settings));
    AvisynthPluginHandler handler(m_fixture.pluginFolder(), m_fixture.model());
    AvisynthFieldMatching section(m_fixture.model(), handler);
    // The flags have an empty clip name; the one that counts is passed to the call from the row.
    Fixture::setFlags(section, interlaced);
    MessageRecorder messages;
    QStringList script = head;
    // A false result goes with an untouched script in the rows above, unlike for Decomb, where a
    // load line may remain.
    QCOMPARE(section.addFieldMatching(script, clip, dualView), result);
    compareScripts(script, m_fixture.inFolder(expected));
    verifyErrors(messages, error);
}

// Like the denoising test, this one runs without a display and includes its own moc file.
QTEST_GUILESS_MAIN(TestFieldMatching)
#include "tst_fieldmatching.moc"
