// Golden scripts of the denoising section: the six denoisers and the chroma
// and rainbow cleaners, settings of a real FilteringModel in, the whole
// script out. Settings text that is neither a number within its field's
// range nor one of a list's choices gives an ERROR and no filter line.

#include "avisynth/sections/AvisynthDenoising.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "avisynth/SectionGolden.h"

using namespace golden;

namespace {

// Built for 8-bit luma in two steps. The lut gives 255 from 128 up, 0 up to 16, and a ramp
// between: x = 72 gives (72 - 16) * 255 / 112 = 127.5. mt_invert then flips it, so that dark
// pixels carry the high mask values and mt_merge takes the filtered picture there.
const QString darkMask = QStringLiteral("mt_lut(\"x 128 >= 255 x 16 <= 0 x 16 - 255 * 112 / ? ?\").mt_invert()");
// Expected when a row changes no dfttest setting. Rows prepend their clip, or use it bare on the
// last clip.
const QString dfttestDefaults =
    QStringLiteral("dfttest(Y=true,U=true,V=true,ftype=0,sigma=16,sigma2=16,swin=0,twin=7)");
const QString cnr2Defaults = QStringLiteral("Cnr2(mode=\"oxx\",scdthr=10,ln=35,lm=192,un=47,um=255,vn=47,vm=255,"
                                            "sceneChroma=false)");

// The call goes into the wrapper as a string. Triple quotes let AviSynth accept a call that has
// plain quotes of its own. The clip prefix is left to the row, as in the wrapped CCD one.
QString wrapped(const QString &call)
{
    return QStringLiteral("ApplyInterlacedFilter(\"\"\"") + call + QStringLiteral("\"\"\")");
}

// Takes the first map by value, so the shared base set stays as it is for the next row.
Settings merged(Settings settings, const Settings &more)
{
    // Inserting an existing key replaces its value, so the row's settings win over the base set.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        settings.insert(it.key(), it.value());
    return settings;
}

// An interlaced input.
const Flags interlacedInput{false, "4:2:0", false, ""};

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, which supplies its rows. A renamed slot needs its partner renamed too.
class TestDenoise : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test.
    void initTestCase();
    // Runs again before each data row, not just before each test function.
    void init();

    void denoising_data();
    void denoising();
    void cleaners_data();
    void cleaners();
    void missingPluginStillWritesTheFilter();

private:
    // Shared by all rows: the plugin folder made once stays, while the model is reset between
    // rows.
    Fixture m_fixture;
};

void TestDenoise::initTestCase()
{
    // The names cover the files that the expected load lines mention. The handler reports an ERROR
    // for a file it does not find, as the last test shows, so a row that loads something new needs
    // its file added here first.
    QVERIFY(m_fixture.createPlugins(
        {"LoadDll.dll", "libfftw3f-3.dll", "fftw3.dll", "dfttest.dll", "FFT3DFilter.dll", "FFT3dGPU.dll",
         "VagueDenoiser.dll", "Deen.dll", "Deathray.dll", "mt_masktools-26.dll", "ApplyInterlacedFilter.avs",
         "cnr2.dll", "bifrost.dll", "MipSmooth.dll", "MSharpen.dll", "DeRainbow.avs", "ccd_sse2.vdf",
         "vinverse.dll"}));
}

void TestDenoise::init()
{
    // Rows list just the settings they change. Without the reset, a value from one row would still
    // be set in the next and change its script.
    m_fixture.resetModel();
}

// ---------------------------------------------------------------- denoisers

void TestDenoise::denoising_data()
{
    // The order and types of the columns must match the values streamed into each row and the
    // QFETCH lines of denoising().
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Flags>("flags");
    // Kept apart from the flags because it reaches the section through its own setter. It decides
    // the interlaced argument in the FFT3D rows below.
    QTest::addColumn<bool>("deinterlaceNeeded");
    QTest::addColumn<QStringList>("expected");
    // The return value of addDenoising: true when a filter line was written, not merely the
    // section comment.
    QTest::addColumn<bool>("result");
    // Name of the setting that the ERROR must mention, or empty when no error is expected.
    QTest::addColumn<QString>("error");

    // Load lines are expected grouped by kind, not in the order of need: plugins, then plain DLLs,
    // then imports. That is why the rows that add mt_masktools spell out their own list, with it
    // ahead of the DLL.
    const QStringList dfttestLoads{plugin("LoadDll.dll"), plugin("dfttest.dll"), dll("libfftw3f-3.dll")};
    // FFT3DFilter is expected with both FFTW libraries, dfttest with one.
    const QStringList fft3dLoads{plugin("LoadDll.dll"), plugin("FFT3DFilter.dll"), dll("fftw3.dll"),
                                 dll("libfftw3f-3.dll")};
    // Left open after "interlaced=", so that a row can append the value it expects and the closing
    // bracket.
    const QString fft3dDefaults =
        QStringLiteral("FFT3DFilter(sigma=2,beta=1,bw=64,bh=64,bt=3,sharpen=0,plane=0,interlaced=");
    // Also left open at the end. The block size differs from FFT3DFilter's: 32 here, 64 there.
    const QString gpuDefaults = QStringLiteral("FFT3DGPU(sigma=2,beta=1,bw=32,bh=32,bt=3,sharpen=0,plane=0,mode=1,"
                                               "precision=1,interlaced=");
    // Asks for denoising ahead of the deinterlacer. Rows add their own denoiser through merged().
    const Settings before{{"useAvsDenoiser", true}, {"avisynthDenoiseBeforeDeinterlace", true},
                          {"deinterlace", true}};

    // The choice of a denoiser has no effect without useAvsDenoiser: not even the section comment
    // is written, and the result is false.
    QTest::newRow("off, whatever the denoiser")
        << Settings{{"avsDenoiser", "Deen"}} << Flags() << false << head << false << "";
    // With MT disabled in the flags the SetMTMode line is left out. On a named clip the filter is
    // assigned back to the same name.
    QTest::newRow("dfttest on a named clip, MT disabled, 4:2:0 kept")
        << Settings{{"useAvsDenoiser", true}} << Flags{true, "4:2:0", true, "clip"} << false
        << withLoads(dfttestLoads, {"# denoising", "clip = clip." + dfttestDefaults}) << true << "";
    // The untouched picture is kept under a name, the filter result gets another, and the merge
    // ends as a bare call, so its result becomes the last clip again.
    QTest::newRow("dfttest on dark areas of the last clip")
        << Settings{{"useAvsDenoiser", true}, {"denoiseOnlyDark", true}} << Flags() << false
        << withLoads({plugin("LoadDll.dll"), plugin("dfttest.dll"), plugin("mt_masktools-26.dll"),
                      dll("libfftw3f-3.dll")},
                     {"# denoising", mt2, "a = last", "g_mask = " + darkMask, "filtering = " + dfttestDefaults,
                      "mt_merge(a, filtering, g_mask)"})
        << true << "";
    // Here the filter overwrites Source itself, so the copy and the mask have to be taken before
    // it. With the mask computed later, it would come from the denoised picture.
    QTest::newRow("dfttest on dark areas of a named clip")
        << Settings{{"useAvsDenoiser", true}, {"denoiseOnlyDark", true}} << Flags{true, "4:2:0", true, "Source"}
        << false
        << withLoads({plugin("LoadDll.dll"), plugin("dfttest.dll"), plugin("mt_masktools-26.dll"),
                      dll("libfftw3f-3.dll")},
                     {"# denoising", "a = Source", "g_mask = Source." + darkMask, "Source = Source." + dfttestDefaults,
                      "Source = mt_merge(a, Source, g_mask)"})
        << true << "";
    // The conversion counts the clip as deinterlaced by the script, the
    // wrapper knows it is not deinterlaced yet.
    QTest::newRow("dfttest before deinterlacing an interlaced 4:2:2 input: converted and wrapped")
        << merged(before, Settings{{"dfttestTyp", "multiplier modified"}, {"dfttestWindowS", "kaiser-bessel"},
                                           {"dfttestWindowT", "Blackman-Nuttall"}, {"dfttestSigma", 2.5}})
        << Flags{false, "4:2:2", false, ""} << true
        << withLoads({plugin("LoadDll.dll"), plugin("dfttest.dll"), dll("libfftw3f-3.dll"),
                      import("ApplyInterlacedFilter.avs")},
                     {"# denoising", mt2, "ConvertToYv12(interlaced=false)",
                      wrapped("dfttest(Y=true,U=true,V=true,ftype=4,sigma=2.5,sigma2=16,swin=4,twin=11)")})
        << true << "";
    // Without the request to denoise first, the filter sees a clip the script has already
    // deinterlaced, so neither the wrapper nor its import line is expected.
    QTest::newRow("dfttest after the script deinterlaces: no wrapper")
        << Settings{{"useAvsDenoiser", true}, {"autoDeinterlace", true}, {"deinterlacer", "QTGMC (Avisynth)"}}
        << interlacedInput << true << withLoads(dfttestLoads, {"# denoising", mt2, dfttestDefaults}) << true << "";
    // The value is checked after the section comment is written but before the MT and load lines,
    // so the script is the head plus that comment. The error names the setting without the leading
    // "!" of the row's key.
    QTest::newRow("dfttest sigma holding script code")
        << Settings{{"useAvsDenoiser", true}, {"!dfttestSigma", unsafe}} << Flags() << false
        << QStringList(head) + QStringList{"# denoising"} << false << "dfttestSigma";

    // No conversion is written, yet the result is true, so denoising() still expects
    // colorSamplingUnchanged() to be false: the section drops that mark for a written filter,
    // converted or not.
    QTest::newRow("FFT3DFilter on 4:2:2: no conversion")
        << Settings{{"useAvsDenoiser", true}, {"avsDenoiser", "fft3dfilter"}}
        << Flags{true, "4:2:2", false, "SourceFiltered"} << false
        << withLoads(fft3dLoads, {"# denoising", mt2, "SourceFiltered = SourceFiltered." + fft3dDefaults + "false)"})
        << true << "";
    // The three switches put their arguments between beta and bw. Only sigma3 has a value of its
    // own, 3.5; the other two show the default 2. The filter takes interlaced=true itself, so no
    // wrapper is needed.
    QTest::newRow("FFT3DFilter with sigma2..4 before deinterlacing an interlaced input")
        << merged(before, Settings{{"avsDenoiser", "fft3dfilter"}, {"fft3dSigma2", true},
                                           {"fft3dSigma3", true}, {"fft3dSigma4", true}, {"fft3dSigma3Value", 3.5},
                                           {"fft3dBlockWidth", "16"}})
        << interlacedInput << false
        << withLoads(fft3dLoads, {"# denoising", mt2,
                                  "FFT3DFilter(sigma=2,beta=1,sigma2=2,sigma3=3.5,sigma4=2,bw=16,bh=64,bt=3,sharpen=0,"
                                  "plane=0,interlaced=true)"})
        << true << "";
    // The width is picked from a list and passed as text, so it is held against the choices, not
    // against a number range.
    QTest::newRow("FFT3DFilter with a block width outside its choices")
        << Settings{{"useAvsDenoiser", true}, {"avsDenoiser", "fft3dfilter"}, {"!fft3dBlockWidth", unsafe}}
        << Flags() << false << QStringList(head) + QStringList{"# denoising"} << false << "fft3dBlockWidth";
    // The mode 6 line takes the place of the usual MT line. Neither LoadDll nor an FFTW library is
    // loaded for the GPU filter.
    QTest::newRow("FFT3DGPU mode 1: no bordersize; MT mode 6")
        << Settings{{"useAvsDenoiser", true}, {"avsDenoiser", "fft3dgpu"}} << Flags() << false
        << withLoads({plugin("FFT3dGPU.dll")},
                     {"# denoising", "SetMTMode(6) # change MT mode", gpuDefaults + "false)"})
        << true << "";
    // Mode 2 adds bordersize between mode and precision. Input and order match the FFT3DFilter row
    // above, but deinterlaceNeeded is true here, and interlaced turns to false with it.
    QTest::newRow("FFT3DGPU mode 2 with bordersize, interlaced before deinterlacing, script deinterlaces")
        << merged(before, Settings{{"avsDenoiser", "fft3dgpu"}, {"fft3dGpuMode", 2},
                                           {"fft3dGpuBorderSize", 3}})
        << interlacedInput << true
        << withLoads({plugin("FFT3dGPU.dll")},
                     {"# denoising", "SetMTMode(6) # change MT mode",
                      "FFT3DGPU(sigma=2,beta=1,bw=32,bh=32,bt=3,sharpen=0,plane=0,mode=2,bordersize=3,precision=1,"
                      "interlaced=false)"})
        << true << "";

    // Deinterlacing is on, but its filter is "none" and field matching is off, so the frames are
    // still interlaced and the call is wrapped. "No thresholding" gives method=-1, and wratio
    // appears because Wiener is on.
    QTest::newRow("VagueDenoiser with Wiener, interlaced and not deinterlaced: wrapped, no MT line")
        << Settings{{"useAvsDenoiser", true}, {"avsDenoiser", "VagueDenoiser"}, {"vagueWiener", true},
                    {"autoDeinterlace", true}, {"deinterlacer", "none"}, {"vagueMethod", "No thresholding"},
                    {"vagueWavelet", "Villasenor-Belzer-Liao 6/10"}}
        << interlacedInput << false
        << withLoads({plugin("VagueDenoiser.dll"), import("ApplyInterlacedFilter.avs")},
                     {"# denoising", wrapped("VagueDenoiser(threshold=0,method=-1,nsteps=4,chromaT=-1,wavelet=3,"
                                             "Wiener=true,wratio=0.5,percent=85)")})
        << true << "";
    // Differs from the row above in fieldMatch: matched fields make whole frames, so the wrapper
    // and its import go. Method and wavelet fall back to 3 and 1.
    QTest::newRow("VagueDenoiser after field matching: no wrapper")
        << Settings{{"useAvsDenoiser", true}, {"avsDenoiser", "VagueDenoiser"}, {"autoDeinterlace", true},
                    {"deinterlacer", "none"}, {"fieldMatch", true}}
        << interlacedInput << false
        << withLoads({plugin("VagueDenoiser.dll")},
                     {"# denoising", "VagueDenoiser(threshold=0,method=3,nsteps=4,chromaT=-1,wavelet=1,Wiener=false,"
                                     "percent=85)"})
        << true << "";
    // wratio has a meaning only with Wiener filtering, so it must vanish as an argument and not be
    // written with some neutral value.
    QTest::newRow("VagueDenoiser without Wiener: no wratio")
        << Settings{{"useAvsDenoiser", true}, {"avsDenoiser", "VagueDenoiser"}} << Flags() << false
        << withLoads({plugin("VagueDenoiser.dll")},
                     {"# denoising", "VagueDenoiser(threshold=0,method=3,nsteps=4,chromaT=-1,wavelet=1,Wiener=false,"
                                     "percent=85)"})
        << true << "";

    // c3d takes the method, the radius and two thresholds; a fifth argument would not belong to
    // it. The next row shows the method that has one.
    QTest::newRow("Deen c3d on 4:2:2: four arguments after the conversion")
        << Settings{{"useAvsDenoiser", true}, {"avsDenoiser", "Deen"}, {"deenMethod", "c3d"}}
        << Flags{true, "4:2:2", false, ""} << false
        << withLoads({plugin("Deen.dll")}, {"# denoising", mt2, "ConvertToYv12(interlaced=false)",
                                            "Deen(\"c3d\",2,10,12)"})
        << true << "";
    // a2d is the default method, since the row does not set deenMethod. The temporal influence is
    // added as the fifth argument.
    QTest::newRow("Deen a2d: the temporal influence too")
        << Settings{{"useAvsDenoiser", true}, {"avsDenoiser", "Deen"}, {"deenTemporalInfluence", 7.5}} << Flags()
        << false << withLoads({plugin("Deen.dll")}, {"# denoising", mt2, "Deen(\"a2d\",2,10,12,7.5)"}) << true << "";
    // The method would end up inside quotes in the script, so text outside the list must stop the
    // line from being written.
    QTest::newRow("Deen with a method outside its choices")
        << Settings{{"useAvsDenoiser", true}, {"avsDenoiser", "Deen"}, {"!deenMethod", unsafe}} << Flags() << false
        << QStringList(head) + QStringList{"# denoising"} << false << "deenMethod";

    // Arguments are written when they differ from what the plugin assumes by itself. With the
    // model's defaults that holds for these four switches and for none of the numbers.
    QTest::newRow("Deathray defaults: only the switches that differ; MT mode 5 is current")
        << Settings{{"useAvsDenoiser", true}, {"avsDenoiser", "Deathray"}} << Flags() << false
        << withLoads({plugin("Deathray.dll")}, {"# denoising", "Deathray(l=false,c=true,z=false,b=false)"})
        << true << "";
    // The reverse of the row above: the four switches are flipped and drop out, while the six
    // numbers appear. All six differ from one another, so two swapped arguments would show up. The
    // named clip is converted first, in a line of its own.
    QTest::newRow("Deathray with every value away from its default")
        << Settings{{"useAvsDenoiser", true}, {"avsDenoiser", "Deathray"}, {"deathrayLumaStrength", 1.5},
                    {"deathrayStrenghtChromaStrength", 0.5}, {"deathrayStrenghtLumaRadius", 2},
                    {"deathrayStrenghtChromaRadius", 3}, {"deathraySigma", 1.25}, {"deathraySamplingFactor", 4},
                    {"deathrayLinearLuma", true}, {"deathrayCorrection", false}, {"deathrayTargetPixel", true},
                    {"deathrayBalanced", true}}
        << Flags{true, "4:2:2", true, "Source"} << false
        << withLoads({plugin("Deathray.dll")},
                     {"# denoising", "Source = Source.ConvertToYv12(interlaced=false)",
                      "Source = Source.Deathray(hY=1.5,hUV=0.5,tY=2,tUV=3,s=1.25,x=4)"})
        << true << "";

    // The name is compared after the section comment is written. An unknown one matches no
    // denoiser, so the result is false without an error; the log message is still expected.
    QTest::newRow("a denoiser outside the list: the comment only, no ERROR")
        << Settings{{"useAvsDenoiser", true}, {"!avsDenoiser", "Removegrain"}} << Flags() << false
        << QStringList(head) + QStringList{"# denoising"} << false << "";
}

// Runs one row: settings into the model, flags into a new section, one call, then the return
// value, the script, the errors and the log. A failed check ends the row at once, so the first
// failure is the one reported.
void TestDenoise::denoising()
{
    QFETCH(Settings, settings);
    QFETCH(Flags, flags);
    QFETCH(bool, deinterlaceNeeded);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);
    QFETCH(QString, error);
    QVERIFY(m_fixture.apply(settings));
    AvisynthPluginHandler handler(m_fixture.pluginFolder(), m_fixture.model());
    AvisynthDenoising section(m_fixture.model(), handler);
    // The section is new for each row, so its state, such as the colour sampling, comes from these
    // flags alone. The clip name is also handed to the call itself.
    Fixture::setFlags(section, flags);
    section.setDeinterlaceNeeded(deinterlaceNeeded);
    // Has to exist before the call under test in order to catch its messages.
    MessageRecorder messages;
    // The generator appends to a script that has its head already, so the comparison covers the
    // head too.
    QStringList script = head;
    // True and false are both checked, so a filter that is written but not reported fails here.
    QCOMPARE(section.addDenoising(script, flags.clip), result);
    // The expected lines do not hold the real plugin folder, which differs between runs. inFolder
    // fits them to it just before they are compared.
    compareScripts(script, m_fixture.inFolder(expected));
    verifyErrors(messages, error);
    // A written filter may have changed the colour sampling.
    if (result)
        QVERIFY(!section.colorSamplingUnchanged());
    // Decided by the row's settings, not by the result, so rows that end in an error must log the
    // line too. The name is read back from the model because many rows rely on the default
    // denoiser and do not set one.
    if (settings.value("useAvsDenoiser").toBool())
        QVERIFY(messages.contains(PROCESSING, "   adding denoising: " + m_fixture.model()->getString("avsDenoiser")));
}

// ----------------------------------------------------------------- cleaners

void TestDenoise::cleaners_data()
{
    // The entries run in the generator's order; results holds one digit per
    // entry.
    QTest::addColumn<Settings>("settings");
    // There is no deinterlaceNeeded column here: cleaners() leaves that state of the section as it
    // was built.
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QStringList>("expected");
    // From left to right: Cnr2, Bifrost, DeRainbow, CCD, vinverse. So "10011" means that Cnr2, CCD
    // and vinverse wrote a line.
    QTest::addColumn<QString>("results");
    // One setting name for the whole run, so a row should break at most one setting.
    QTest::addColumn<QString>("error");

    // DeRainbow is a script function, so its import follows the plugins it builds on.
    const QStringList derainbowLoads{plugin("MipSmooth.dll"), plugin("mt_masktools-26.dll"), plugin("MSharpen.dll"),
                                     import("DeRainbow.avs")};
    // The second argument names the function that AviSynth gets for the VirtualDub filter; the
    // expected CCD calls use this name.
    const QString ccdLoad = QStringLiteral("LoadVirtualDubPlugin(\"@/ccd_sse2.vdf\",\"VD_CCD\",0)");

    QTest::newRow("all off") << Settings() << Flags() << head << "00000" << "";
    // The mode has one letter for each of Y, U and V, "o" for wide and "x" for narrow, so the
    // default is "oxx".
    QTest::newRow("Cnr2 with Y wide and chroma narrow")
        << Settings{{"useCnr2", true}} << Flags()
        << withLoads({plugin("cnr2.dll")}, {"# chroma denoising", mt2, cnr2Defaults}) << "10000" << "";
    // The comment, the MT line and the conversion are each expected once. Cnr2 comes first and
    // writes them; the later two rely on the state it leaves in the section. Setting U to wide
    // turns "oxx" into "oox".
    QTest::newRow("Cnr2, Bifrost and DeRainbow share one comment")
        << Settings{{"useCnr2", true}, {"useBifrost", true}, {"useDeRainbow", true}, {"cnr2ModeU", "wide"},
                    {"cnr2SceneChroma", true}}
        << Flags{true, "4:2:2", false, "SourceFiltered"}
        << withLoads(QStringList{plugin("cnr2.dll"), plugin("bifrost.dll")} + derainbowLoads,
                     {"# chroma denoising", mt2, "SourceFiltered = SourceFiltered.ConvertToYv12(interlaced=false)",
                      "SourceFiltered = SourceFiltered.Cnr2(mode=\"oox\",scdthr=10,ln=35,lm=192,un=47,um=255,vn=47,"
                      "vm=255,sceneChroma=true)",
                      "SourceFiltered = SourceFiltered.Bifrost(interlaced=false)",
                      "SourceFiltered = SourceFiltered.DeRainbow()"})
        << "11100" << "";
    // With autoDeinterlace off the clip stays interlaced, so the conversion and the filter must
    // both say interlaced=true. A wrong value in the conversion would mix the chroma of the two
    // fields.
    QTest::newRow("Bifrost with every value away from its default on an interlaced input")
        << Settings{{"useBifrost", true}, {"autoDeinterlace", false}, {"bifrostLumaThresh", 12.5}, {"bifrostVariation", 7},
                    {"bifrostConservativeMask", true}, {"bifrostBlockX", 8}, {"bifrostBlockY", 6}}
        << Flags{false, "4:2:2", false, ""}
        << withLoads({plugin("bifrost.dll")},
                     {"# chroma denoising", mt2, "ConvertToYv12(interlaced=true)",
                      "Bifrost(luma_thres=12.5,variation=7,conservative_mask=true,interlaced=true,blockx=8,"
                      "blocky=6)"})
        << "01000" << "";
    // The text starts with a valid number, so reading just the leading 12 would accept it. The
    // whole text has to be a number.
    QTest::newRow("Bifrost with a luma threshold holding script code")
        << Settings{{"useBifrost", true}, {"!bifrostLumaThresh", "12; Import(\"x\")"}} << Flags()
        << QStringList(head) + QStringList{"# chroma denoising"} << "00000" << "bifrostLumaThresh";
    // The threshold is written because it differs from the default; the row with three cleaners
    // shows the empty brackets otherwise.
    QTest::newRow("DeRainbow with its own threshold")
        << Settings{{"useDeRainbow", true}, {"derainbowThresh", 20}} << Flags()
        << withLoads(derainbowLoads, {"# chroma denoising", mt2, "DeRainbow(thresh=20)"}) << "00100" << "";
    // CCD works on RGB32, so even a 4:2:0 input is converted. It writes no "# chroma denoising"
    // line of its own.
    QTest::newRow("CCD on a progressive input: RGB32, no wrapper")
        << Settings{{"useComcorderColorDenoise", true}} << Flags()
        << withLoads({ccdLoad}, {mt2, "ConvertToRGB32(interlaced=false)", "VD_CCD(30,0)"}) << "00010" << "";
    // The MT line is still expected although disableMT is set: the section goes by its flag, which
    // is false here. The second argument of VD_CCD becomes 1, and the import stands before the
    // VirtualDub load line.
    QTest::newRow("CCD before deinterlacing an interlaced input with MT off in the settings: wrapped")
        << Settings{{"useComcorderColorDenoise", true}, {"avisynthDenoiseBeforeDeinterlace", true},
                    {"deinterlace", true}, {"disableMT", true}, {"ccdFilterThreshold", 45}}
        << Flags{false, "4:2:0", false, "Source"}
        << withLoads({import("ApplyInterlacedFilter.avs"), ccdLoad},
                     {mt2, "Source = Source.ConvertToRGB32(interlaced=false)",
                      "Source = Source." + wrapped("VD_CCD(45,1)")})
        << "00010" << "";
    // Even 4:2:2 is passed on as it is, unlike for Cnr2 or Bifrost. This cleaner writes no section
    // comment either.
    QTest::newRow("vinverse never converts")
        << Settings{{"vinverse", true}} << Flags{true, "4:2:2", false, ""}
        << withLoads({plugin("vinverse.dll")}, {mt2, "vinverse(sstr=2.7,amnt=255,uv=3,scl=0.25)"}) << "00001" << "";
    // As there is no section comment, a refused value leaves the script exactly as the head, while
    // the Bifrost row above keeps its comment.
    QTest::newRow("vinverse with a scale holding script code")
        << Settings{{"vinverse", true}, {"!vinverseScale", unsafe}} << Flags() << head << "00000" << "vinverseScale";
    // The filters stand in calling order, but the load lines do not: the vinverse plugin comes
    // before the VirtualDub filter, although CCD runs first.
    QTest::newRow("every cleaner, MT disabled")
        << Settings{{"useCnr2", true}, {"useComcorderColorDenoise", true}, {"vinverse", true}}
        << Flags{true, "4:2:0", true, ""}
        << withLoads({plugin("cnr2.dll"), plugin("vinverse.dll"), ccdLoad},
                     {"# chroma denoising", cnr2Defaults, "ConvertToRGB32(interlaced=false)", "VD_CCD(30,0)",
                      "vinverse(sstr=2.7,amnt=255,uv=3,scl=0.25)"})
        << "10011" << "";
}

// Runs all five cleaners on one section and one script, so that a row also shows what an earlier
// cleaner leaves for a later one.
void TestDenoise::cleaners()
{
    QFETCH(Settings, settings);
    QFETCH(Flags, flags);
    QFETCH(QStringList, expected);
    QFETCH(QString, results);
    QFETCH(QString, error);
    QVERIFY(m_fixture.apply(settings));
    AvisynthPluginHandler handler(m_fixture.pluginFolder(), m_fixture.model());
    AvisynthDenoising section(m_fixture.model(), handler);
    Fixture::setFlags(section, flags);
    MessageRecorder messages;
    QStringList script = head;
    QString written;
    // A braced list is evaluated from left to right, so the calls append in this order, and all
    // five have run before the first digit is added. As plain function arguments their order would
    // be unspecified.
    for (bool wrote : {section.addCnr2(script, flags.clip), section.addBifrost(script, flags.clip),
                       section.addDeRainbow(script, flags.clip), section.addCCD(script, flags.clip),
                       section.addVinverse(script, flags.clip)})
        written += wrote ? QLatin1Char('1') : QLatin1Char('0');
    // Compared as one string, so a failure shows at a glance which cleaner differs.
    QCOMPARE(written, results);
    compareScripts(script, m_fixture.inFolder(expected));
    verifyErrors(messages, error);
}

// Goes without data rows and without setFlags, so the section keeps the state it was built with.
void TestDenoise::missingPluginStillWritesTheFilter()
{
    // The plugin handler reports the missing file; the filter line stays so
    // that AviSynth names the problem when it opens the script.
    QTemporaryDir emptyFolder;
    // VagueDenoiser suits this test because its rows above load a single plugin and no helper DLL.
    QVERIFY(m_fixture.apply({{"useAvsDenoiser", true}, {"avsDenoiser", "VagueDenoiser"}}));
    // Points at an empty folder instead of the fixture's, where the plugin does exist.
    AvisynthPluginHandler handler(emptyFolder.path(), m_fixture.model());
    AvisynthDenoising section(m_fixture.model(), handler);
    MessageRecorder messages;
    QStringList script = head;
    // Missing files do not count as failure: the result stays true. The empty clip name means the
    // last clip, so the line has no prefix.
    QVERIFY(section.addDenoising(script, QString()));
    // Looks at the last line alone and leaves open what is written for the load.
    QCOMPARE(script.last(), QStringLiteral("VagueDenoiser(threshold=0,method=3,nsteps=4,chromaT=-1,wavelet=1,"
                                           "Wiener=false,percent=85)"));
    // Exactly one report is allowed; a repeated message would fail as well as a missing one.
    QCOMPARE(messages.containing(ERROR, "VagueDenoiser.dll").size(), 1);
}

// Needs no display, as it starts a QCoreApplication. The moc file has to be included below because
// the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestDenoise)
#include "tst_denoise.moc"
