// Golden script texts of the deblocking, deringing and edge cleaning, grain
// and noise, anti-aliasing, line darkening and debanding sections: settings
// in, the whole script out. The plugin folder is a temporary folder holding
// empty files of every plugin and script the sections load, so the load
// lines stand as they would with a complete plugin folder; a test that
// removes a file shows the line left out.

#include "avisynth/sections/AvisynthAntiAliasing.h"
#include "avisynth/sections/AvisynthDebanding.h"
#include "avisynth/sections/AvisynthDeblocking.h"
#include "avisynth/sections/AvisynthDeringing.h"
#include "avisynth/sections/AvisynthGrainHandling.h"
#include "avisynth/sections/AvisynthLineDarkening.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "core/messaging/MessageTypes.h"
#include "filtering/FilteringModel.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantHash>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Each table row puts settings into a fresh filtering model, runs one section operation over a
// short script and compares the resulting list of lines, the return value, the recorded errors and
// the colour sampling state with what the row expects. The data functions feed runRow(), which
// goes through applySettings(), run() and golden(); the later tests call run() themselves or build
// the sections by hand. The plugin folder is filled once and shared by all tests, so a test that
// changes it must restore it. The model is rebuilt before every test call, and within a test the
// settings have to be in place before the section runs.
const QStringList pluginFiles = {
    "mt_masktools-26.dll", "DctFilter.dll", "deblock.dll", "Deblock_QED.avs", "unblock.dll", "MosquitoNR.dll",
    "RemoveGrainSSE2.dll", "RemoveGrainHDS.dll", "dither.dll", "RepairSSE2.dll", "libfftw3f-3.dll", "dfttest.dll",
    "dither.avsi", "HQDeringmod_v1.0.avsi", "Undot.dll", "Deen.dll", "aWarpSharp.dll", "EdgeCleaner.avs",
    "SPresso.avs", "FluxSmooth.dll", "STpresso.avs", "fftw3.dll", "LoadDll.dll", "hqdn3d.dll", "FFT3dGPU.dll",
    "FFT3DFilter.dll", "mvtools2.dll", "TemporalDegrain.avs", "degrainmedian.dll", "NoiseGenerator.dll",
    "AddGrainC.dll", "SangNom2.dll", "fturn-26.dll", "EdgeSmoothFast.avs", "nnedi3.dll", "daa.avs", "EEDI2.dll",
    "ediaa.avs", "faa.avs", "maa2.avsi", "Hysteria.avsi", "FastLineDarkenMod.avs", "Toon-v1.1.dll",
    "gradfun2db.dll", "flash3kyuu_deband.dll", "ApplyInterlacedFilter.avs"};

// The script every row starts from: the generator's comment of the filter
// block, which the first section that writes replaces with its own.
const QStringList startScript = {"# filtering"};

// The text is compared as a whole, trailing comment included, so a change of wording in the
// sections has to be repeated here. It is expected once at most in a script, even when several
// sections run one after the other.
const QString mtLine = QStringLiteral("SetMTMode(2) # change MT mode");

// Which section operation a row runs.
enum class Operation {
    // The values travel through the data tables as int and are cast back before run(). A new value
    // needs its own case there: the switch has no default branch, so a value without a case would
    // run nothing and report false with the sampling unchanged.
    Deblocking,
    Deringing,
    EdgeCleaner,
    GrainHandling,
    NoiseGeneration,
    AntiAliasing,
    LineDarkening,
    Debanding
};

// The golden lines name the plugin folder as "%P".
QString load(const QString &file)
{
    // The placeholder stands in because these free functions cannot reach the test object's
    // temporary folder, whose path differs from run to run. For example load("unblock.dll") gives
    // LoadPlugin("%P/unblock.dll"), and golden() puts the real path in just before the comparison.
    return QStringLiteral("LoadPlugin(\"%P/") + file + QStringLiteral("\")");
}
// Used for the .avs and .avsi scripts. In the expected lists these lines stand after the plugin
// and library lines, so the functions an imported script calls are already loaded.
QString importLine(const QString &file)
{
    return QStringLiteral("Import(\"%P/") + file + QStringLiteral("\")");
}
// Used for the two FFTW libraries, which are loaded through the LoadDll function and not as
// plugins. The lists that contain such a line therefore start with the load of LoadDll.dll.
QString loadDll(const QString &file)
{
    return QStringLiteral("LoadDll(\"%P/") + file + QStringLiteral("\")");
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. The helpers below them are
// plain private methods, because a slot would be taken for a test of its own.
class TestSectionsB : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. If it fails, Qt Test runs none of the tests, which is right
    // here because every expected load line depends on the files it creates.
    void initTestCase();
    // Runs before every test call, and for a table that means before every row. No setting of one
    // row can therefore leak into the next.
    void init();

    // Qt Test pairs a function with its table by name: deblocking_data() is called once to fill
    // the rows, then deblocking() once for each row. Renaming one without the other would leave
    // the test without its data.
    void deblocking_data();
    void deblocking();
    void deringing_data();
    void deringing();
    void edgeCleaner_data();
    void edgeCleaner();
    void grainHandling_data();
    void grainHandling();
    void noiseGeneration_data();
    void noiseGeneration();
    void antiAliasing_data();
    void antiAliasing();
    void lineDarkening_data();
    void lineDarkening();
    void debanding_data();
    void debanding();

    void scriptCodeInASettingIsRefused_data();
    void scriptCodeInASettingIsRefused();
    void unknownDeringingChoiceIsAnError();
    void unknownChoices_data();
    void unknownChoices();
    void missingPluginLeavesOnlyItsLoadLineOut();
    void sectionsShareTheirLoadLinesAndMTLine();
    void conversionStateIsHandedOn();

private:
    void addColumns();
    void runRow(Operation operation);
    // Runs one operation on a fresh section over the current model and
    // plugin folder; mode words: "dual" (the preview clip), "noMT",
    // "interlaced" (an interlaced clip the script does not deinterlace),
    // "rgb" (an input that is not 4:2:0).
    bool run(Operation operation, QStringList &script, const QString &modes, bool *samplingUnchanged = nullptr);
    void applySettings(const QVariantHash &settings);
    QStringList golden(const QStringList &lines) const;

    // The folder and its files live as long as the test object and are removed with it.
    QTemporaryDir m_plugins;
    // The plugin handler and the sections get this as a raw pointer, so it has to outlive them. It
    // does, because they are local to run() or to a single test while the model is replaced only
    // between test calls.
    std::unique_ptr<FilteringModel> m_model;
};

void TestSectionsB::initTestCase()
{
    QVERIFY(m_plugins.isValid());
    // The files are written with a path and no content, since the tests need them to exist and do
    // not load them. A file a section wants but this list lacks would cost its load line and add
    // an error message, as the test with the removed DctFilter.dll shows.
    for (const QString &file : pluginFiles)
        QVERIFY(writeFile(QDir(m_plugins.path()).filePath(file)));
}

void TestSectionsB::init()
{
    m_model = std::make_unique<FilteringModel>(nullptr, true);
}

void TestSectionsB::applySettings(const QVariantHash &settings)
{
    // A hash has no fixed order, so the settings of a row must not depend on being applied one
    // after the other.
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        // The tables hold booleans, numbers and strings side by side, while the model is set and
        // read back as text: true becomes "true", -5 becomes "-5" and "12.75" stays as it is.
        // Decimals are written as strings in the tables so that their exact spelling is tested.
        const QString text = it.value().toString();
        m_model->setValue(it.key(), text);
        // A value the field refused would make the row test its default.
        QVERIFY2(m_model->getString(it.key()) == text, qPrintable(it.key() + " refused " + text));
    }
}

QStringList TestSectionsB::golden(const QStringList &lines) const
{
    // The lines are copied because replace() changes a string in place and the table data is to
    // stay untouched. Lines without the placeholder, such as the filter calls, come through
    // unchanged.
    QStringList result;
    for (const QString &line : lines)
        result << QString(line).replace(QStringLiteral("%P"), m_plugins.path());
    return result;
}

bool TestSectionsB::run(Operation operation, QStringList &script, const QString &modes, bool *samplingUnchanged)
{
    // Empty parts are skipped, so an empty mode string gives no words at all: 4:2:0 progressive
    // input, multithreading allowed and no named clip. The order of the words does not matter.
    const QStringList words = modes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The interlaced case needs two things: the model must not deinterlace, which is set here, and
    // the section must be told that its input is not progressive, which prepare() does. The model
    // keeps this setting until init() replaces it.
    if (words.contains("interlaced"))
        m_model->setValue("autoDeinterlace", false);
    // Handler and section are created anew for each call, so when a test calls run() several times
    // it is the script list that carries the load lines and the MT line from one section to the
    // next.
    AvisynthPluginHandler handler(m_plugins.path(), m_model.get());
    // With a name the sections write "SourceFiltered = SourceFiltered.Undot()"; with the null
    // string they write "Undot()", which in AviSynth works on the implicit clip last.
    const QString clip = words.contains("dual") ? QStringLiteral("SourceFiltered") : QString();
    // Sets the state a section needs before it may write anything, in the same way for each
    // section class. The sampling flag starts as unchanged, so a 4:2:0 input needs no conversion,
    // and a false value afterwards can only come from the section's own work.
    const auto prepare = [&](FilterSection &section) {
        section.setInputColorSampling(words.contains("rgb") ? QStringLiteral("RGB32") : QStringLiteral("4:2:0"));
        section.setProgressiveInput(!words.contains("interlaced"));
        section.setMtDisabled(words.contains("noMT"));
        section.setColorSamplingUnchanged(true);
    };
    bool result = false;
    bool unchanged = true;
    // Each case opens a scope for its own section object, and the sampling state is read before
    // that scope ends. The deringing and the grain class serve two operations each, so those cases
    // choose the method by the operation.
    switch (operation) {
    case Operation::Deblocking: {
        AvisynthDeblocking section(m_model.get(), handler);
        prepare(section);
        result = section.add(script, clip);
        unchanged = section.colorSamplingUnchanged();
        break;
    }
    case Operation::Deringing:
    case Operation::EdgeCleaner: {
        AvisynthDeringing section(m_model.get(), handler);
        prepare(section);
        result = operation == Operation::Deringing ? section.addDeringing(script, clip)
                                                   : section.addEdgeCleaner(script, clip);
        unchanged = section.colorSamplingUnchanged();
        break;
    }
    case Operation::GrainHandling:
    case Operation::NoiseGeneration: {
        AvisynthGrainHandling section(m_model.get(), handler);
        prepare(section);
        result = operation == Operation::GrainHandling ? section.addGrainHandling(script, clip)
                                                       : section.addNoiseGeneration(script, clip);
        unchanged = section.colorSamplingUnchanged();
        break;
    }
    case Operation::AntiAliasing: {
        AvisynthAntiAliasing section(m_model.get(), handler);
        prepare(section);
        result = section.add(script, clip);
        unchanged = section.colorSamplingUnchanged();
        break;
    }
    case Operation::LineDarkening: {
        AvisynthLineDarkening section(m_model.get(), handler);
        prepare(section);
        result = section.add(script, clip);
        unchanged = section.colorSamplingUnchanged();
        break;
    }
    case Operation::Debanding: {
        AvisynthDebanding section(m_model.get(), handler);
        prepare(section);
        result = section.add(script, clip);
        unchanged = section.colorSamplingUnchanged();
        break;
    }
    }
    // The pointer is optional: tests that look only at the script and the return value leave it
    // out and get the default null.
    if (samplingUnchanged)
        *samplingUnchanged = unchanged;
    return result;
}

// The rows stream their values in exactly this order, and QFETCH in runRow() asks for the same
// names and types. A column added here therefore needs a value in every row of the tables that
// call this method. The plain string literals of the modes are turned into QString by Qt Test.
void TestSectionsB::addColumns()
{
    QTest::addColumn<QVariantHash>("settings");
    QTest::addColumn<QString>("modes");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("result");
}

void TestSectionsB::runRow(Operation operation)
{
    QFETCH(QVariantHash, settings);
    QFETCH(QString, modes);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);

    applySettings(settings);
    // The recorder starts after the settings are applied, so the messages checked below are those
    // of the section run.
    MessageRecorder messages;
    // A copy for each row, because run() changes the list in place: load lines go in at the front
    // and the block's comment may be replaced.
    QStringList script = startScript;
    bool unchanged = true;
    QCOMPARE(run(operation, script, modes, &unchanged), result);
    QCOMPARE(script, golden(expected));
    QCOMPARE(messages.texts(ERROR), QStringList());
    // A written filter line may have changed the colour sampling.
    const QString last = expected.isEmpty() ? QString() : expected.last();
    // The expected state is worked out from the last expected line. "Undot()" is a filter call, so
    // the section must report a possible change; in the "off" rows the last line is "# filtering",
    // so the sampling must still count as unchanged. A conversion line needs no test of its own,
    // as in these tables a filter line follows it.
    const bool filterWritten = !last.startsWith('#') && !last.startsWith("SetMTMode(");
    QCOMPARE(unchanged, !filterWritten);
}

// ---------------------------------------------------------------- deblocking

void TestSectionsB::deblocking_data()
{
    addColumns();
    // The order counts, because the comparison takes in the whole list: plugins in the order the
    // section asks for them, then the script that uses them.
    const QStringList qedLoads = {load("mt_masktools-26.dll"), load("DctFilter.dll"), load("deblock.dll"),
                                  importLine("Deblock_QED.avs")};
    // With the switch off the section returns false and leaves even the generator's comment in
    // place. The other tables open with the same case.
    QTest::newRow("off") << QVariantHash{} << "" << startScript << false;
    QTest::newRow("Deblock_QED defaults")
        << QVariantHash{{"useDeblocker", true}} << ""
        << qedLoads + QStringList{"# deblocking", mtLine,
                                  "Deblock_QED(quant1=24,quant2=26,aOff1=1,bOff1=1,aOff2=2,bOff2=2,uv=3)"}
        << true;
    // Each setting gets a different number, so two swapped parameters would show: 30 and 40 go to
    // quant1 and quant2, 3 and 4 to aOff1 and bOff1, 5 and 6 to aOff2 and bOff2, 1 to uv. The mode
    // words drop the MT line and add a conversion before the filter, both written for the named
    // clip.
    QTest::newRow("Deblock_QED values, preview clip, MT off, RGB input")
        << QVariantHash{{"useDeblocker", true},         {"deblockqedEdge", 30},         {"deblockqedInner", 40},
                        {"deblockqedBorderStrength", 3}, {"deblockqedBlockStrength", 4}, {"deblockqedBorderIntern", 5},
                        {"deblockqedBlockIntern", 6},    {"deblockUV", 1}}
        << "dual noMT rgb"
        << qedLoads + QStringList{"# deblocking", "SourceFiltered = SourceFiltered.ConvertToYv12(interlaced=false)",
                                  "SourceFiltered = SourceFiltered.Deblock_QED(quant1=30,quant2=40,aOff1=3,bOff1=4,"
                                  "aOff2=5,bOff2=6,uv=1)"}
        << true;
    QTest::newRow("Unblock defaults")
        << QVariantHash{{"useDeblocker", true}, {"deblocker", "Unblock"}} << ""
        << QStringList{load("unblock.dll"), "# deblocking", mtLine, "Unblock(chroma=true,photo=false,cartoon=false)"}
        << true;
    // Each of the three flags is the opposite of its default in the row above, so a flag that did
    // not reach the script would be noticed.
    QTest::newRow("Unblock flags, preview clip")
        << QVariantHash{{"useDeblocker", true},
                        {"deblocker", "Unblock"},
                        {"unblockChroma", false},
                        {"unblockPhoto", true},
                        {"unblockCartoon", true}}
        << "dual"
        << QStringList{load("unblock.dll"), "# deblocking", mtLine,
                       "SourceFiltered = SourceFiltered.Unblock(chroma=false,photo=true,cartoon=true)"}
        << true;
}

void TestSectionsB::deblocking()
{
    runRow(Operation::Deblocking);
}

// ----------------------------------------------------------------- deringing

void TestSectionsB::deringing_data()
{
    addColumns();
    // Three groups in a fixed order: the LoadPlugin lines, then the FFTW library through LoadDll,
    // then the imports. dither.avsi comes before HQDeringmod_v1.0.avsi.
    const QStringList hqLoads = {load("LoadDll.dll"),       load("mt_masktools-26.dll"), load("RemoveGrainSSE2.dll"),
                                 load("RemoveGrainHDS.dll"), load("dither.dll"),          load("RepairSSE2.dll"),
                                 load("dfttest.dll"),        loadDll("libfftw3f-3.dll"),  importLine("dither.avsi"),
                                 importLine("HQDeringmod_v1.0.avsi")};
    QTest::newRow("off") << QVariantHash{} << "" << startScript << false;
    QTest::newRow("MosquitoNR defaults")
        << QVariantHash{{"avsDeRinging", true}} << ""
        << QStringList{load("MosquitoNR.dll"), "# deringing", mtLine,
                       "MosquitoNR(strength=16,restore=128,radius=2,threads=0)"}
        << true;
    // The values lie far from the defaults, and a strength of 0 is still written out. This filter
    // converts an RGB input, unlike HQDeringmod and Undot below.
    QTest::newRow("MosquitoNR values, RGB input, MT off")
        << QVariantHash{{"avsDeRinging", true},
                        {"mosquitoNrStrength", 0},
                        {"mosquitoNrRestore", 1},
                        {"mosquitoNrRadiush", 1},
                        {"mosquitoNrThreads", 32}}
        << "rgb noMT"
        << QStringList{load("MosquitoNR.dll"), "# deringing", "ConvertToYv12(interlaced=false)",
                       "MosquitoNR(strength=0,restore=1,radius=1,threads=32)"}
        << true;
    // HQDeringmod gets no MT line although multithreading is allowed here. With default settings
    // only sharp is written; the other parameters appear once their setting differs, as the next
    // two rows show.
    QTest::newRow("HQDeringmod defaults")
        << QVariantHash{{"avsDeRinging", true}, {"deringFilter", "HQDering"}} << ""
        << hqLoads + QStringList{"# deringing", "HQDeringmod(sharp=true)"} << true;
    // A plane switched off is written as 2 and one switched on as 3, so luma off and U on give
    // Y=2,U=3. V keeps its default and is left out.
    QTest::newRow("HQDeringmod luma off, U on, threshold 40")
        << QVariantHash{{"avsDeRinging", true}, {"deringFilter", "HQDering"}, {"hqderingY", false},
                        {"hqderingU", true},    {"hqderingMrad", 40}}
        << "" << hqLoads + QStringList{"# deringing", "HQDeringmod(Y=2,U=3,mthr=40,sharp=true)"} << true;
    // Shows which field feeds which parameter: the 61 of hqderingMrad arrives in mthr and the 3 of
    // hqderingMtresh in mrad. Multithreading is allowed in this row too, and still no MT line is
    // expected.
    QTest::newRow("HQDeringmod every parameter, RGB input writes no conversion")
        << QVariantHash{{"avsDeRinging", true}, {"deringFilter", "HQDering"}, {"hqderingY", false},
                        {"hqderingU", true},    {"hqderingV", true},          {"hqderingMrad", 61},
                        {"hqderingMtresh", 3},  {"hqderingNrMode", 0},        {"hqderingSharp", false},
                        {"hqderingShow", true}}
        << "rgb dual"
        << hqLoads
               + QStringList{"# deringing", "SourceFiltered = SourceFiltered.HQDeringmod(Y=2,U=3,V=3,mthr=61,mrad=3,"
                                            "nrmode=0,sharp=false,show=true)"}
        << true;
    // The MT line is written for Undot, while the RGB input passes without a conversion. Both
    // choices are made per filter, so one filter's row says nothing about another's.
    QTest::newRow("Undot, RGB input writes no conversion")
        << QVariantHash{{"avsDeRinging", true}, {"deringFilter", "Undot"}} << "rgb"
        << QStringList{load("Undot.dll"), "# deringing", mtLine, "Undot()"} << true;
    QTest::newRow("Undot, preview clip, MT off")
        << QVariantHash{{"avsDeRinging", true}, {"deringFilter", "Undot"}} << "dual noMT"
        << QStringList{load("Undot.dll"), "# deringing", "SourceFiltered = SourceFiltered.Undot()"} << true;
}

void TestSectionsB::deringing()
{
    runRow(Operation::Deringing);
}

void TestSectionsB::edgeCleaner_data()
{
    addColumns();
    const QStringList loads = {load("Deen.dll"),           load("RepairSSE2.dll"), load("RemoveGrainSSE2.dll"),
                               load("mt_masktools-26.dll"), load("aWarpSharp.dll"), importLine("EdgeCleaner.avs")};
    QTest::newRow("off") << QVariantHash{} << "" << startScript << false;
    // The edge cleaner writes no comment of its own: the block's comment stays.
    QTest::newRow("defaults")
        << QVariantHash{{"useEdgeCleaner", true}} << ""
        << loads
               + QStringList{"# filtering", mtLine,
                             "EdgeCleaner(strength=8,rep=true,rmode=17,smode=0,hot=false,fix=true)"}
        << true;
    // The repair mode has a meaning only while repair is on, so rep=false takes rmode with it; the
    // remaining parameters keep their places.
    QTest::newRow("repair off leaves rmode out")
        << QVariantHash{{"useEdgeCleaner", true}, {"edgeCleanerRepair", false}} << ""
        << loads + QStringList{"# filtering", mtLine, "EdgeCleaner(strength=8,rep=false,smode=0,hot=false,fix=true)"}
        << true;
    // The conversion comes before the MT line here.
    QTest::newRow("decimal strength, RGB input, preview clip")
        << QVariantHash{{"useEdgeCleaner", true},     {"edgeCleanerStrength", "12.75"},
                        {"edgeCleanerRepairMode", 4}, {"edgeCleanerSmoothing", 2},
                        {"edgeCleanerRemoveHot", true}, {"edgeCleanerFix", false}}
        << "rgb dual"
        << loads
               + QStringList{"# filtering", "SourceFiltered = SourceFiltered.ConvertToYv12(interlaced=false)", mtLine,
                             "SourceFiltered = SourceFiltered.EdgeCleaner(strength=12.75,rep=true,rmode=4,smode=2,"
                             "hot=true,fix=false)"}
        << true;
}

void TestSectionsB::edgeCleaner()
{
    runRow(Operation::EdgeCleaner);
}

// ----------------------------------------------------------- grain and noise

void TestSectionsB::grainHandling_data()
{
    addColumns();
    // LoadDll.dll is the first plugin because the two loadDll lines need its function. Those lines
    // follow the last plugin, and the import of the script comes at the end.
    const QStringList temporalLoads = {
        load("LoadDll.dll"),         load("hqdn3d.dll"),       load("FFT3dGPU.dll"),      load("FFT3DFilter.dll"),
        load("mt_masktools-26.dll"), load("mvtools2.dll"),     load("RemoveGrainSSE2.dll"), load("RepairSSE2.dll"),
        loadDll("fftw3.dll"),        loadDll("libfftw3f-3.dll"), importLine("TemporalDegrain.avs")};
    QTest::newRow("off") << QVariantHash{} << "" << startScript << false;
    QTest::newRow("Removegrain defaults")
        << QVariantHash{{"handleGrain", true}} << ""
        << QStringList{load("RemoveGrainSSE2.dll"), "# grain handling", mtLine, "Removegrain(mode=2)"} << true;
    // U and V each have a switch of their own: with only V switched on modeU is left out, and the
    // -1 shows that a negative mode is passed on. For this filter the conversion follows the MT
    // line.
    QTest::newRow("Removegrain with V only, RGB input")
        << QVariantHash{{"handleGrain", true}, {"removegrainMode", 17}, {"useRemovegrainV", true},
                        {"removegrainV", -1}}
        << "rgb"
        << QStringList{load("RemoveGrainSSE2.dll"), "# grain handling", mtLine, "ConvertToYv12(interlaced=false)",
                       "Removegrain(mode=17,modeV=-1)"}
        << true;
    // removegrainV is not set here, so modeV=2 is its default, written because its switch is on.
    QTest::newRow("Removegrain with U and V")
        << QVariantHash{{"handleGrain", true}, {"useRemovegrainU", true}, {"removegrainU", 4},
                        {"useRemovegrainV", true}}
        << ""
        << QStringList{load("RemoveGrainSSE2.dll"), "# grain handling", mtLine,
                       "Removegrain(mode=2,modeU=4,modeV=2)"}
        << true;
    QTest::newRow("SPresso writes no MT line")
        << QVariantHash{{"handleGrain", true}, {"grainHandling", "SPresso"}} << ""
        << QStringList{load("mt_masktools-26.dll"), load("RemoveGrainSSE2.dll"), importLine("SPresso.avs"),
                       "# grain handling", "SPresso(limit=2,bias=25,RGmode=4)"}
        << true;
    // The reverse order of Removegrain: conversion first, MT line after it. Only tthr differs from
    // the defaults, and all the parameters are written all the same.
    QTest::newRow("STPresso converts before its MT line")
        << QVariantHash{{"handleGrain", true}, {"grainHandling", "STPresso"}, {"stpressoTthres", 20}} << "rgb"
        << QStringList{load("mt_masktools-26.dll"), load("RemoveGrainSSE2.dll"), load("FluxSmooth.dll"),
                       importLine("STpresso.avs"), "# grain handling", "ConvertToYv12(interlaced=false)", mtLine,
                       "STPresso(limit=2,bias=25,RGmode=4,tthr=20,tlimit=3,tbias=49,back=1)"}
        << true;
    // With HQ on, the parameters GPU, sigma, bw and bh are left out. The next row switches HQ off
    // and they appear at the front of the call.
    QTest::newRow("TemporalDegrain defaults")
        << QVariantHash{{"handleGrain", true}, {"grainHandling", "TemporalDegrain"}} << ""
        << temporalLoads
               + QStringList{"# grain handling", mtLine,
                             "TemporalDegrain(pel=2,blksize=8,ov=2,degrain=2,limit=255,SAD1=300,SAD2=300,HQ=1)"}
        << true;
    QTest::newRow("TemporalDegrain without HQ")
        << QVariantHash{{"handleGrain", true}, {"grainHandling", "TemporalDegrain"},
                        {"temporalDegrainHQDenoise", false}}
        << ""
        << temporalLoads
               + QStringList{"# grain handling", mtLine,
                             "TemporalDegrain(GPU=false,sigma=16,bw=16,bh=16,pel=2,blksize=8,ov=2,degrain=2,limit=255,"
                             "SAD1=300,SAD2=300,HQ=0)"}
        << true;
    // Block sizes are list choices and so are given as strings. HQ must be off here, since
    // otherwise the changed GPU, bw and bh values would not be written and the row could not test
    // them.
    QTest::newRow("TemporalDegrain without HQ, other sizes")
        << QVariantHash{{"handleGrain", true},          {"grainHandling", "TemporalDegrain"},
                        {"temporalDegrainHQDenoise", false}, {"temporalDegrainGpu", true},
                        {"temporalDegrainBlockWidth", "512"}, {"temporalDegrainBlockHeight", "4"},
                        {"temporalDegrainBlockSize", "32"}, {"temporalDegrainCount", 3}}
        << "noMT"
        << temporalLoads
               + QStringList{"# grain handling", "TemporalDegrain(GPU=true,sigma=16,bw=512,bh=4,pel=2,blksize=32,ov=2,"
                                                 "degrain=3,limit=255,SAD1=300,SAD2=300,HQ=0)"}
        << true;
    // The setting's default of 0 is written out, while the next row shows that 1 is the value for
    // which the parameter is dropped. What is left out is thus not decided by the setting's
    // default.
    QTest::newRow("DeGrainMedian defaults, progressive")
        << QVariantHash{{"handleGrain", true}, {"grainHandling", "DeGrainMedian"}} << ""
        << QStringList{load("degrainmedian.dll"), "# grain handling", mtLine, "DeGrainMedian(mode=0)"} << true;
    QTest::newRow("DeGrainMedian mode 1 is left out")
        << QVariantHash{{"handleGrain", true}, {"grainHandling", "DeGrainMedian"}, {"deGrainMedianMode", 1}} << ""
        << QStringList{load("degrainmedian.dll"), "# grain handling", mtLine, "DeGrainMedian()"} << true;
    // The interlaced clip shows twice: in the argument of the conversion and in the filter's own
    // interlaced parameter, which the progressive rows leave out.
    QTest::newRow("DeGrainMedian interlaced, every parameter")
        << QVariantHash{{"handleGrain", true},          {"grainHandling", "DeGrainMedian"},
                        {"deGrainMedianLimitY", 5},     {"deGrainMedianLimitUV", 7},
                        {"deGrainMedianMode", 3},       {"deGrainMedianNoRow", true}}
        << "interlaced rgb"
        << QStringList{load("degrainmedian.dll"), "# grain handling", "ConvertToYv12(interlaced=true)", mtLine,
                       "DeGrainMedian(limitY=5,limitUV=7,mode=3,interlaced=true,norow=true)"}
        << true;
}

void TestSectionsB::grainHandling()
{
    runRow(Operation::GrainHandling);
}

void TestSectionsB::noiseGeneration_data()
{
    addColumns();
    QTest::newRow("off") << QVariantHash{} << "" << startScript << false;
    QTest::newRow("AddGrain defaults")
        << QVariantHash{{"generateNoise", true}} << ""
        << QStringList{load("AddGrainC.dll"), "# noise generation", mtLine, "AddGrain(var=1,hcorr=0,vcorr=0,seed=-1)"}
        << true;
    // Switching chroma grain on changes the function name from AddGrain to AddGrainC and adds
    // uvar. The strengths and correlations are decimals given as text, and "10" must come out as
    // 10 with no decimals added.
    QTest::newRow("AddGrainC with chroma grain, RGB input writes no conversion")
        << QVariantHash{{"generateNoise", true}, {"addGrainColor", true}, {"addGrainVStrength", "2.5"},
                        {"addGrainUStrength", "0.7"}, {"addGrainCorrH", "10"}, {"addGrainCorrV", "99.9"},
                        {"addGrainSeed", 42}}
        << "rgb dual"
        << QStringList{load("AddGrainC.dll"), "# noise generation", mtLine,
                       "SourceFiltered = SourceFiltered.AddGrainC(var=2.5,uvar=0.7,hcorr=10,vcorr=99.9,seed=42)"}
        << true;
    QTest::newRow("NoiseGenerator")
        << QVariantHash{{"generateNoise", true}, {"noiseGenerationFilter", "NoiseGenerator"}} << "noMT"
        << QStringList{load("NoiseGenerator.dll"), "# noise generation",
                       "NoiseGenerator(Gaussian=false,Amount=50,LumaOnly=false)"}
        << true;
    // A negative amount is within the field's range and is written with its sign; both flags are
    // the opposite of the defaults above.
    QTest::newRow("NoiseGenerator values")
        << QVariantHash{{"generateNoise", true}, {"noiseGenerationFilter", "NoiseGenerator"},
                        {"gaussUniformNoise", true}, {"noiseGenAmount", -100}, {"lumaOnlyNoiseGeneration", true}}
        << ""
        << QStringList{load("NoiseGenerator.dll"), "# noise generation", mtLine,
                       "NoiseGenerator(Gaussian=true,Amount=-100,LumaOnly=true)"}
        << true;
}

void TestSectionsB::noiseGeneration()
{
    runRow(Operation::NoiseGeneration);
}

// ------------------------------------------------------------- anti-aliasing

void TestSectionsB::antiAliasing_data()
{
    addColumns();
    const QStringList maa2Loads = {load("mt_masktools-26.dll"), load("SangNom2.dll"), load("fturn-26.dll"),
                                   importLine("maa2.avsi")};
    const QStringList nediLoads = {load("mt_masktools-26.dll"), load("fturn-26.dll"), load("nnedi3.dll")};
    // One pass of "nediaa x2" on the implicit clip. The single-pass row cannot share it: that line
    // is written with "FTurnleft", this one with "FTurnLeft". AviSynth ignores the case of
    // function names, but the comparison here does not.
    const QString pass =
        "FTurnLeft().nnedi3(field=1,nsize=4,dh=true).FTurnRight().BicubicResize(width,height,0,0,0.5,0)";
    QTest::newRow("off") << QVariantHash{} << "" << startScript << false;
    QTest::newRow("daa")
        << QVariantHash{{"useAntiAliasing", true}} << ""
        << QStringList{load("mt_masktools-26.dll"), load("nnedi3.dll"), load("RepairSSE2.dll"),
                       load("RemoveGrainSSE2.dll"), importLine("daa.avs"), "# anti-aliasing", mtLine, "daa()"}
        << true;
    QTest::newRow("ediaa, preview clip")
        << QVariantHash{{"useAntiAliasing", true}, {"antiAliasingTyp", "ediaa"}} << "dual"
        << QStringList{load("EEDI2.dll"), load("fturn-26.dll"), importLine("ediaa.avs"), "# anti-aliasing", mtLine,
                       "SourceFiltered = SourceFiltered.ediaa()"}
        << true;
    // The setting is spelled "faa" and the script call "FAA()"; both spellings are fixed by this
    // row.
    QTest::newRow("faa")
        << QVariantHash{{"useAntiAliasing", true}, {"antiAliasingTyp", "faa"}} << "noMT"
        << QStringList{load("mt_masktools-26.dll"), load("SangNom2.dll"), load("fturn-26.dll"), importLine("faa.avs"),
                       "# anti-aliasing", "FAA()"}
        << true;
    QTest::newRow("nediaa")
        << QVariantHash{{"useAntiAliasing", true}, {"antiAliasingTyp", "nediaa"}} << ""
        << nediLoads
               + QStringList{"# anti-aliasing", mtLine,
                             "FTurnleft().nnedi3(field=1,nsize=4,dh=true).FTurnRight()"
                             ".BicubicResize(width,height,0,0,0.5,0)"}
        << true;
    // With a named clip the size must come from that clip too, so width and height become
    // SourceFiltered.width and SourceFiltered.height. Bare names would be read from last, which
    // need not be the same clip.
    QTest::newRow("nediaa, preview clip")
        << QVariantHash{{"useAntiAliasing", true}, {"antiAliasingTyp", "nediaa"}} << "dual"
        << nediLoads
               + QStringList{"# anti-aliasing", mtLine,
                             "SourceFiltered = SourceFiltered.FTurnleft().nnedi3(field=1,nsize=4,dh=true).FTurnRight()"
                             ".BicubicResize(SourceFiltered.width,SourceFiltered.height,0,0,0.5,0)"}
        << true;
    // The source is kept in o, both passes run, and the postfix formula then limits the change.
    // With x the processed and y the original pixel it reads: if x+1 < y take x+2, else if x-1 > y
    // take x-2, else y. So x=100 gives 102 for y=105, 98 for y=90 and 101 for y=101. U=4,V=4
    // copies the chroma from o.
    QTest::newRow("nediaa x2")
        << QVariantHash{{"useAntiAliasing", true}, {"antiAliasingTyp", "nediaa x2"}} << ""
        << nediLoads
               + QStringList{"# anti-aliasing", mtLine, "o = (last)", pass, pass,
                             "mt_lutxy(o,\"x 1 + y < x 2 + x 1 - y > x 2 - y ? ?\",U=4,V=4)"}
        << true;
    // o must be taken from the named clip before the first pass assigns to it again; after that it
    // would hold a processed picture and the formula would have no original to compare with.
    QTest::newRow("nediaa x2, preview clip")
        << QVariantHash{{"useAntiAliasing", true}, {"antiAliasingTyp", "nediaa x2"}} << "dual noMT"
        << nediLoads
               + QStringList{"# anti-aliasing", "o = (SourceFiltered)",
                             "SourceFiltered = SourceFiltered.FTurnLeft().nnedi3(field=1,nsize=4,dh=true).FTurnRight()"
                             ".BicubicResize(SourceFiltered.width,SourceFiltered.height,0,0,0.5,0)",
                             "SourceFiltered = SourceFiltered.FTurnLeft().nnedi3(field=1,nsize=4,dh=true).FTurnRight()"
                             ".BicubicResize(SourceFiltered.width,SourceFiltered.height,0,0,0.5,0)",
                             "SourceFiltered = SourceFiltered.mt_lutxy(o,\"x 1 + y < x 2 + x 1 - y > x 2 - y ? ?\","
                             "U=4,V=4)"}
        << true;
    QTest::newRow("maa2 defaults")
        << QVariantHash{{"useAntiAliasing", true}, {"antiAliasingTyp", "maa2"}} << ""
        << maa2Loads + QStringList{"# anti-aliasing", mtLine, "maa2()"} << true;
    // Setting 2.0 outright still leaves ss out, so a script does not depend on whether the default
    // was chosen or left alone. The next row shows that 2.5 is written.
    QTest::newRow("maa2 super sampling 2.0 is the default")
        << QVariantHash{{"useAntiAliasing", true}, {"antiAliasingTyp", "maa2"}, {"maa2SuperSampling", "2.0"}} << ""
        << maa2Loads + QStringList{"# anti-aliasing", mtLine, "maa2()"} << true;
    // Gives every maa2 parameter a value that is written, which fixes the names and their order, a
    // negative mask included.
    QTest::newRow("maa2 every parameter")
        << QVariantHash{{"useAntiAliasing", true}, {"antiAliasingTyp", "maa2"}, {"maa2Mask", -5},
                        {"maa2Chroma", true},      {"maa2SuperSampling", "2.5"}, {"maa2LumaStrength", 60},
                        {"maa2ChromaStrength", 30}, {"maa2SangNomThreads", 8},  {"maa2Show", 1}}
        << ""
        << maa2Loads
               + QStringList{"# anti-aliasing", mtLine,
                             "maa2(mask=-5,chroma=true,ss=2.5,aa=60,aac=30,threads=8,show=1)"}
        << true;
    QTest::newRow("EdgeSmoothFast defaults")
        << QVariantHash{{"useAntiAliasing", true}, {"antiAliasingTyp", "EdgeSmoothFast"}} << ""
        << QStringList{load("SangNom2.dll"), load("fturn-26.dll"), importLine("EdgeSmoothFast.avs"), "# anti-aliasing",
                       mtLine, "EdgeSmoothFast()"}
        << true;
    QTest::newRow("EdgeSmoothFast values, preview clip")
        << QVariantHash{{"useAntiAliasing", true}, {"antiAliasingTyp", "EdgeSmoothFast"},
                        {"EdgeSmoothFastStrength", 100}, {"EdgeSmoothFastHiQ", true}, {"EdgeSmoothFastTwoWay", true}}
        << "dual"
        << QStringList{load("SangNom2.dll"), load("fturn-26.dll"), importLine("EdgeSmoothFast.avs"), "# anti-aliasing",
                       mtLine, "SourceFiltered = SourceFiltered.EdgeSmoothFast(strength=100,hiQ=true,twoway=true)"}
        << true;
}

void TestSectionsB::antiAliasing()
{
    runRow(Operation::AntiAliasing);
}

// ------------------------------------------------------------ line darkening

void TestSectionsB::lineDarkening_data()
{
    addColumns();
    // Both plugins are loaded for Toon, aWarpSharp.dll first.
    const QStringList toonLoads = {load("aWarpSharp.dll"), load("Toon-v1.1.dll")};
    QTest::newRow("off") << QVariantHash{} << "" << startScript << false;
    QTest::newRow("Toon default, RGB input writes no conversion")
        << QVariantHash{{"useLineDarken", true}} << "rgb"
        << toonLoads + QStringList{"# line darkening", mtLine, "Toon()"} << true;
    // The strength is the one value here written without a parameter name. At its default it is
    // dropped altogether, as in the row above.
    QTest::newRow("Toon strength")
        << QVariantHash{{"useLineDarken", true}, {"toonStrength", "0.1"}} << "dual"
        << toonLoads + QStringList{"# line darkening", mtLine, "SourceFiltered = SourceFiltered.Toon(0.1)"} << true;
    QTest::newRow("Hysteria defaults")
        << QVariantHash{{"useLineDarken", true}, {"lineDarken", "Hysteria"}} << ""
        << QStringList{load("mt_masktools-26.dll"), importLine("Hysteria.avsi"), "# line darkening", mtLine,
                       "Hysteria(lowthresh=6,highthresh=20,showmask=false,strength=1,usemask=true,luma_cap=192,"
                       "maxchg=255,minchg=0)"}
        << true;
    // Hysteria writes its full parameter list even with defaults, so this row changes each of the
    // eight values. The conversion stands between the MT line and the filter.
    QTest::newRow("Hysteria values, RGB input")
        << QVariantHash{{"useLineDarken", true}, {"lineDarken", "Hysteria"}, {"hysteriaLT", 10},
                        {"hysteriaHT", 30},      {"hysteriaShow", true},     {"hysteriaStrength", "2.5"},
                        {"hysteriaMask", false}, {"hysteriaLuma", 200},      {"hysteriaMaxChange", 100},
                        {"hysteriaMinChange", 1}}
        << "rgb"
        << QStringList{load("mt_masktools-26.dll"), importLine("Hysteria.avsi"), "# line darkening", mtLine,
                       "ConvertToYv12(interlaced=false)",
                       "Hysteria(lowthresh=10,highthresh=30,showmask=true,strength=2.5,usemask=false,luma_cap=200,"
                       "maxchg=100,minchg=1)"}
        << true;
    QTest::newRow("FastLineDarkenMOD")
        << QVariantHash{{"useLineDarken", true}, {"lineDarken", "FastLineDarken"}} << ""
        << QStringList{load("mt_masktools-26.dll"), load("RemoveGrainSSE2.dll"), importLine("FastLineDarkenMod.avs"),
                       "# line darkening", mtLine,
                       "FastLineDarkenMOD(strength=48,luma_cap=192,threshold=4,thinning=24)"}
        << true;
}

void TestSectionsB::lineDarkening()
{
    runRow(Operation::LineDarkening);
}

// ----------------------------------------------------------------- debanding

void TestSectionsB::debanding_data()
{
    addColumns();
    // Shared by the rows with default settings: alone, after a conversion and wrapped for an
    // interlaced clip. A changed default has to be entered just once, but the rows with other
    // settings repeat parts of it.
    const QString f3kdbDefaults = "f3kdb(range=15,sample_mode=2,dither_algo=3,grainY=64,grainC=64,dynamic_grain=true,"
                                  "Y=64,Cb=64,Cr=64,blur_first=true,keep_tv_range=false)";
    QTest::newRow("off") << QVariantHash{} << "" << startScript << false;
    QTest::newRow("GradFun2db default, RGB input writes no conversion")
        << QVariantHash{{"useDeband", true}} << "rgb"
        << QStringList{load("gradfun2db.dll"), "# debanding", mtLine, "GradFun2db(thr=1.2)"} << true;
    QTest::newRow("GradFun2db threshold, preview clip")
        << QVariantHash{{"useDeband", true}, {"gradfun2dbTresh", "10"}} << "dual noMT"
        << QStringList{load("gradfun2db.dll"), "# debanding", "SourceFiltered = SourceFiltered.GradFun2db(thr=10)"}
        << true;
    QTest::newRow("f3kdb defaults: no mode-3 line remains")
        << QVariantHash{{"useDeband", true}, {"deBandFilter", "Flash3k deband"}} << ""
        << QStringList{load("flash3kyuu_deband.dll"), "# debanding", mtLine, f3kdbDefaults} << true;
    QTest::newRow("f3kdb, RGB input: MT line, conversion, filter")
        << QVariantHash{{"useDeband", true}, {"deBandFilter", "Flash3k deband"}} << "rgb"
        << QStringList{load("flash3kyuu_deband.dll"), "# debanding", mtLine, "ConvertToYv12(interlaced=false)",
                       f3kdbDefaults}
        << true;
    // "no dither" gives sample_mode=0 and drops everything tied to dithering: the algorithm, the
    // grain values, dynamic_grain and the three thresholds. The range and the two closing flags
    // remain.
    QTest::newRow("f3kdb without dither")
        << QVariantHash{{"useDeband", true}, {"deBandFilter", "Flash3k deband"}, {"flash3kdbSMode", "no dither"},
                        {"flash3kdbRange", 31}}
        << "noMT"
        << QStringList{load("flash3kyuu_deband.dll"), "# debanding",
                       "f3kdb(range=31,sample_mode=0,blur_first=true,keep_tv_range=false)"}
        << true;
    // "2px dither" becomes sample_mode=1 and "Low precision" becomes dither_algo=0. Unlike "no
    // dither" this keeps the grain values and drops only Y, Cb and Cr.
    QTest::newRow("f3kdb low precision leaves the thresholds out")
        << QVariantHash{{"useDeband", true},
                        {"deBandFilter", "Flash3k deband"},
                        {"flash3kdbSMode", "2px dither"},
                        {"flash3kdbPrecision", "Low precision"},
                        {"flash3kdbDitherY", 8196},
                        {"flash3kdbDitherC", 1},
                        {"flash3kdbDynDitherNoise", false},
                        {"flash3kdbBlurFirst", false},
                        {"flash3kdbForceTV", true}}
        << ""
        << QStringList{load("flash3kyuu_deband.dll"), "# debanding", mtLine,
                       "f3kdb(range=15,sample_mode=1,dither_algo=0,grainY=8196,grainC=1,dynamic_grain=false,"
                       "blur_first=false,keep_tv_range=true)"}
        << true;
    // "Ordered dithering" becomes dither_algo=2, and the thresholds are written again. Three
    // different values, 1, 511 and 100, make a swap of Y, Cb and Cr visible.
    QTest::newRow("f3kdb ordered dithering, thresholds")
        << QVariantHash{{"useDeband", true},       {"deBandFilter", "Flash3k deband"},
                        {"flash3kdbPrecision", "Ordered dithering"}, {"flash3kdbYthresh", 1},
                        {"flash3kdbCbthresh", 511}, {"flash3kdbCrthresh", 100}}
        << "dual"
        << QStringList{load("flash3kyuu_deband.dll"), "# debanding", mtLine,
                       "SourceFiltered = SourceFiltered.f3kdb(range=15,sample_mode=2,dither_algo=2,grainY=64,grainC=64,"
                       "dynamic_grain=true,Y=1,Cb=511,Cr=100,blur_first=true,keep_tv_range=false)"}
        << true;
    // The filter call is passed as a string in triple quotes to ApplyInterlacedFilter, which
    // brings in one more import. Inside the quotes stands the same text as for a progressive clip.
    QTest::newRow("f3kdb on an interlaced clip is wrapped")
        << QVariantHash{{"useDeband", true}, {"deBandFilter", "Flash3k deband"}} << "interlaced"
        << QStringList{load("flash3kyuu_deband.dll"), importLine("ApplyInterlacedFilter.avs"), "# debanding", mtLine,
                       "ApplyInterlacedFilter(\"\"\"" + f3kdbDefaults + "\"\"\")"}
        << true;
    // The conversion stays outside the wrapper, as a line of its own with interlaced=true. The
    // clip name is put before the wrapper and not before the f3kdb call inside the string.
    QTest::newRow("f3kdb on an interlaced preview clip")
        << QVariantHash{{"useDeband", true}, {"deBandFilter", "Flash3k deband"}, {"flash3kdbSMode", "no dither"}}
        << "interlaced dual rgb"
        << QStringList{load("flash3kyuu_deband.dll"), importLine("ApplyInterlacedFilter.avs"), "# debanding", mtLine,
                       "SourceFiltered = SourceFiltered.ConvertToYv12(interlaced=true)",
                       "SourceFiltered = SourceFiltered.ApplyInterlacedFilter(\"\"\"f3kdb(range=15,sample_mode=0,"
                       "blur_first=true,keep_tv_range=false)\"\"\")"}
        << true;
}

void TestSectionsB::debanding()
{
    runRow(Operation::Debanding);
}

// ------------------------------------------------------------------- safety

void TestSectionsB::scriptCodeInASettingIsRefused_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QVariantHash>("switches");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filter");

    // Copied into a call as it stands, this text would give Deblock_QED(quant1=1) Import("x.avs")
    // # and so on: the bracket ends the call, an Import follows and the rest of the line becomes a
    // comment. It starts with a digit, so a check that looked only at the beginning would take it
    // for the number 1.
    const QString code = QStringLiteral("1) Import(\"x.avs\") #");
    // Turns the operation into the int the column holds. The filter argument is the name the error
    // message must contain, not the text of the setting that chooses the filter.
    const auto row = [&](const char *name, Operation operation, const QVariantHash &switches, const QString &key,
                         const QString &text, const QString &filter) {
        QTest::newRow(name) << int(operation) << switches << key << text << filter;
    };
    row("Deblock_QED int", Operation::Deblocking, {{"useDeblocker", true}}, "deblockqedEdge", code, "Deblock_QED");
    // A plain number can be refused too: 4 is above the range of this field.
    row("Deblock_QED above range", Operation::Deblocking, {{"useDeblocker", true}}, "deblockUV", "4", "Deblock_QED");
    row("MosquitoNR int", Operation::Deringing, {{"avsDeRinging", true}}, "mosquitoNrThreads", code, "MosquitoNR");
    row("HQDeringmod threshold", Operation::Deringing, {{"avsDeRinging", true}, {"deringFilter", "HQDering"}},
        "hqderingMrad", code, "HQDeringmod");
    row("EdgeCleaner decimal", Operation::EdgeCleaner, {{"useEdgeCleaner", true}}, "edgeCleanerStrength", code,
        "EdgeCleaner");
    // 1e1 is a number, 10, but not in the plain decimal form the section accepts, so it is refused
    // like any other text.
    row("EdgeCleaner exponent", Operation::EdgeCleaner, {{"useEdgeCleaner", true}}, "edgeCleanerStrength", "1e1",
        "EdgeCleaner");
    // The switches must be such that the field is really used. Without useRemovegrainU the text
    // would not be needed for the call, as modeU is left out then.
    row("Removegrain modeU", Operation::GrainHandling, {{"handleGrain", true}, {"useRemovegrainU", true}},
        "removegrainU", code, "Removegrain");
    row("SPresso", Operation::GrainHandling, {{"handleGrain", true}, {"grainHandling", "SPresso"}}, "spressoBias",
        code, "SPresso");
    row("STPresso", Operation::GrainHandling, {{"handleGrain", true}, {"grainHandling", "STPresso"}},
        "stpressoTBack", code, "STPresso");
    // The text starts with 8, a valid choice, so the whole text has to match a choice and not just
    // its beginning.
    row("TemporalDegrain block size choice", Operation::GrainHandling,
        {{"handleGrain", true}, {"grainHandling", "TemporalDegrain"}}, "temporalDegrainBlockSize", "8) Import(\"x\"",
        "TemporalDegrain");
    // Tries to add a further parameter and has no bracket or Import in it. HQ is switched off
    // because bw is written only then.
    row("TemporalDegrain block width choice", Operation::GrainHandling,
        {{"handleGrain", true}, {"grainHandling", "TemporalDegrain"}, {"temporalDegrainHQDenoise", false}},
        "temporalDegrainBlockWidth", "16,x=1", "TemporalDegrain");
    row("DeGrainMedian", Operation::GrainHandling, {{"handleGrain", true}, {"grainHandling", "DeGrainMedian"}},
        "deGrainMedianLimitUV", code, "DeGrainMedian");
    row("AddGrain decimal", Operation::NoiseGeneration, {{"generateNoise", true}}, "addGrainVStrength", code,
        "AddGrain");
    row("NoiseGenerator", Operation::NoiseGeneration,
        {{"generateNoise", true}, {"noiseGenerationFilter", "NoiseGenerator"}}, "noiseGenAmount", code,
        "NoiseGenerator");
    row("maa2 super sampling", Operation::AntiAliasing, {{"useAntiAliasing", true}, {"antiAliasingTyp", "maa2"}},
        "maa2SuperSampling", code, "maa2");
    row("EdgeSmoothFast", Operation::AntiAliasing,
        {{"useAntiAliasing", true}, {"antiAliasingTyp", "EdgeSmoothFast"}}, "EdgeSmoothFastStrength", code,
        "EdgeSmoothFast");
    row("Hysteria", Operation::LineDarkening, {{"useLineDarken", true}, {"lineDarken", "Hysteria"}},
        "hysteriaStrength", code, "Hysteria");
    row("FastLineDarkenMOD", Operation::LineDarkening, {{"useLineDarken", true}, {"lineDarken", "FastLineDarken"}},
        "fldThinning", code, "FastLineDarkenMOD");
    row("Toon positional", Operation::LineDarkening, {{"useLineDarken", true}}, "toonStrength", code, "Toon");
    row("GradFun2db", Operation::Debanding, {{"useDeband", true}}, "gradfun2dbTresh", code, "GradFun2db");
    row("f3kdb", Operation::Debanding, {{"useDeband", true}, {"deBandFilter", "Flash3k deband"}}, "flash3kdbYthresh",
        code, "f3kdb");
}

// A hand-edited profile can leave any text in a field; such a text never
// reaches the script: the section refuses its filter with an ERROR and
// writes neither its loads nor its line.
void TestSectionsB::scriptCodeInASettingIsRefused()
{
    QFETCH(int, operation);
    QFETCH(QVariantHash, switches);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, filter);

    applySettings(switches);
    // A profile can leave such a text in a field (a range field takes any text
    // whose failed reading, 0, lies in its range); it is put past the field's
    // own checks here so that every key can be tried.
    QVERIFY(m_model->field(key)->VidraxField::setValue(text));
    // Confirms that the text is in the field, so that the refusal checked below is an answer to
    // this text and not to a default.
    QCOMPARE(m_model->getString(key), text);

    MessageRecorder messages;
    QStringList script = startScript;
    // Starts as false, so the check after the run also proves that run() reported the sampling as
    // unchanged.
    bool unchanged = false;
    QVERIFY(!run(Operation(operation), script, "", &unchanged));
    QVERIFY(unchanged);
    // One line is left, a comment: neither a load line nor an MT line nor a filter call may have
    // been added. Its wording is not fixed here.
    QCOMPARE(script.size(), 1);
    QVERIFY2(!script.join('\n').contains("Import"), qPrintable(script.join('\n')));
    const QStringList errors = messages.texts(ERROR);
    // Exactly one message, naming both the filter and the setting, so a user can find the field to
    // correct and is not told twice.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(filter) && errors.first().contains(key), qPrintable(errors.first()));
}

void TestSectionsB::unknownDeringingChoiceIsAnError()
{
    // The valid switches go through the normal path; the unknown choice is then stored with the
    // base class's setValue(), past the checks of the field.
    applySettings({{"avsDeRinging", true}});
    QVERIFY(m_model->field("deringFilter")->VidraxField::setValue(QStringLiteral("Dering")));
    MessageRecorder messages;
    QStringList script = startScript;
    QVERIFY(!run(Operation::Deringing, script, ""));
    // The section has already replaced the block's comment when it finds the choice unknown, so
    // that one line remains, with no load line and no MT line.
    QCOMPARE(script, QStringList{"# deringing"});
    QCOMPARE(messages.texts(ERROR), QStringList{"Unknown deringing choice: Dering"});
}

void TestSectionsB::unknownChoices_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QVariantHash>("switches");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("result");

    // The expected lines may contain the folder placeholder, because the test passes them through
    // golden() before it compares them.
    const auto row = [](const char *name, Operation operation, const QVariantHash &switches, const char *key,
                        const QStringList &expected, bool result) {
        QTest::newRow(name) << int(operation) << switches << QString::fromLatin1(key) << expected << result;
    };
    row("deblocker", Operation::Deblocking, {{"useDeblocker", true}}, "deblocker", {"# deblocking"}, true);
    // The grain section returns false for an unknown choice, while the other rows expect true
    // although some of them write nothing but a comment. The return value thus does not tell a
    // caller whether a filter line was written.
    row("grain remover", Operation::GrainHandling, {{"handleGrain", true}}, "grainHandling", {"# grain handling"},
        false);
    row("noise generator", Operation::NoiseGeneration, {{"generateNoise", true}}, "noiseGenerationFilter",
        {"# noise generation"}, true);
    // The MT step comes before the anti-aliaser is told apart.
    row("anti-aliaser", Operation::AntiAliasing, {{"useAntiAliasing", true}}, "antiAliasingTyp",
        {"# anti-aliasing", mtLine}, true);
    row("line darkener", Operation::LineDarkening, {{"useLineDarken", true}}, "lineDarken", {"# line darkening"},
        true);
    row("debander", Operation::Debanding, {{"useDeband", true}}, "deBandFilter", {"# debanding"}, true);
    // An unknown sample mode leaves out just its own parameter. The dither values stay, as only
    // "no dither" removes them.
    row("f3kdb sample mode", Operation::Debanding, {{"useDeband", true}, {"deBandFilter", "Flash3k deband"}},
        "flash3kdbSMode",
        {load("flash3kyuu_deband.dll"), "# debanding", mtLine,
         "f3kdb(range=15,dither_algo=3,grainY=64,grainC=64,dynamic_grain=true,Y=64,Cb=64,Cr=64,blur_first=true,"
         "keep_tv_range=false)"},
        true);
    // Here dither_algo is the parameter that goes. Y, Cb and Cr stay, because only "Low precision"
    // drops them.
    row("f3kdb precision", Operation::Debanding, {{"useDeband", true}, {"deBandFilter", "Flash3k deband"}},
        "flash3kdbPrecision",
        {load("flash3kyuu_deband.dll"), "# debanding", mtLine,
         "f3kdb(range=15,sample_mode=2,grainY=64,grainC=64,dynamic_grain=true,Y=64,Cb=64,Cr=64,blur_first=true,"
         "keep_tv_range=false)"},
        true);
}

// A list setting outside its choices (a profile of another version) selects
// nothing: no load and no line of its own, no text of it in the script.
void TestSectionsB::unknownChoices()
{
    QFETCH(int, operation);
    QFETCH(QVariantHash, switches);
    QFETCH(QString, key);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);

    applySettings(switches);
    // The closing bracket makes the text stand out: if a section copied it into a line, the exact
    // comparison below would fail.
    QVERIFY(m_model->field(key)->VidraxField::setValue(QStringLiteral("Other)")));
    MessageRecorder messages;
    QStringList script = startScript;
    QCOMPARE(run(Operation(operation), script, ""), result);
    QCOMPARE(script, golden(expected));
    // These unknown choices pass without an error, in contrast to the unknown deringing filter
    // tested above.
    QCOMPARE(messages.texts(ERROR), QStringList());
}

void TestSectionsB::missingPluginLeavesOnlyItsLoadLineOut()
{
    const QString path = QDir(m_plugins.path()).filePath("DctFilter.dll");
    QVERIFY(QFile::remove(path));
    applySettings({{"useDeblocker", true}});
    MessageRecorder messages;
    QStringList script = startScript;
    // The result is kept and checked after the file is back. QVERIFY leaves the function when it
    // fails, and the later tests in this folder would then run without DctFilter.dll.
    const bool result = run(Operation::Deblocking, script, "");
    QVERIFY(writeFile(path));
    QVERIFY(result);
    // The script is the default Deblock_QED one with a single load line less. The missing file
    // does not stop the section, which still writes its filter and returns true.
    QCOMPARE(script, golden({load("mt_masktools-26.dll"), load("deblock.dll"), importLine("Deblock_QED.avs"),
                             "# deblocking", mtLine,
                             "Deblock_QED(quant1=24,quant2=26,aOff1=1,bOff1=1,aOff2=2,bOff2=2,uv=3)"}));
    // The message gives the full path, so the test also fixes which file is reported.
    QCOMPARE(messages.texts(ERROR), QStringList{"LoadPlugin-Error: " + path + " does not exist!"});
}

// Sections called one after the other on one script: each plugin is loaded
// once, the MT line is not repeated, and each section writes its comment.
void TestSectionsB::sectionsShareTheirLoadLinesAndMTLine()
{
    // The filters are chosen to overlap: Deblock_QED, SPresso and nediaa share
    // mt_masktools-26.dll, so a repeated load would show up.
    applySettings({{"useDeblocker", true},
                   {"handleGrain", true},
                   {"grainHandling", "SPresso"},
                   {"useAntiAliasing", true},
                   {"antiAliasingTyp", "nediaa"},
                   {"useDeband", true}});
    QStringList script = startScript;
    // The order of these calls is the order of the comments and filter lines in the script. Each
    // call uses a new section and a new handler.
    QVERIFY(run(Operation::Deblocking, script, ""));
    QVERIFY(run(Operation::GrainHandling, script, ""));
    QVERIFY(run(Operation::AntiAliasing, script, ""));
    QVERIFY(run(Operation::Debanding, script, ""));
    // Load lines of later sections join the block at the top: gradfun2db.dll, asked for last,
    // still stands before the first import. SPresso adds only RemoveGrainSSE2.dll and its script,
    // nediaa only fturn-26.dll and nnedi3.dll. "# filtering" is replaced by the first comment, and
    // the later comments stand in front of their own filters.
    QCOMPARE(script,
             golden({load("mt_masktools-26.dll"), load("DctFilter.dll"), load("deblock.dll"),
                     load("RemoveGrainSSE2.dll"), load("fturn-26.dll"), load("nnedi3.dll"), load("gradfun2db.dll"),
                     importLine("Deblock_QED.avs"), importLine("SPresso.avs"), "# deblocking", mtLine,
                     "Deblock_QED(quant1=24,quant2=26,aOff1=1,bOff1=1,aOff2=2,bOff2=2,uv=3)", "# grain handling",
                     "SPresso(limit=2,bias=25,RGmode=4)", "# anti-aliasing",
                     "FTurnleft().nnedi3(field=1,nsize=4,dh=true).FTurnRight().BicubicResize(width,height,0,0,0.5,0)",
                     "# debanding", "GradFun2db(thr=1.2)"}));
}

// The colour sampling state a section hands back decides whether the next
// section converts: after a filter line on a 4:2:0 input the clip counts as
// possibly changed, so a later converting filter writes its conversion.
void TestSectionsB::conversionStateIsHandedOn()
{
    applySettings({{"useDeblocker", true}, {"deblocker", "Unblock"}, {"useLineDarken", true},
                   {"lineDarken", "FastLineDarken"}});
    // The sections are built by hand, because run() sets the sampling flag back to unchanged on
    // each call and would hide what one section hands to the next.
    AvisynthPluginHandler handler(m_plugins.path(), m_model.get());
    AvisynthDeblocking deblocking(m_model.get(), handler);
    AvisynthLineDarkening darkening(m_model.get(), handler);
    deblocking.setInputColorSampling("4:2:0");
    darkening.setInputColorSampling("4:2:0");
    // Without the MT line, the end of the script is just the conversion and the filter that
    // follows it.
    deblocking.setMtDisabled(true);
    darkening.setMtDisabled(true);

    QStringList script;
    deblocking.setColorSamplingUnchanged(true);
    QVERIFY(deblocking.add(script, QString()));
    // Unblock has written its line, so the flag drops to false, although the 4:2:0 input needed no
    // conversion before it.
    QVERIFY(!deblocking.colorSamplingUnchanged());
    QVERIFY(!script.join('\n').contains("ConvertTo"));

    // This is the step a caller has to make between two sections. Without it the second section
    // would know only its 4:2:0 input and write no conversion, as in the FastLineDarkenMOD row of
    // the line darkening table.
    darkening.setColorSamplingUnchanged(deblocking.colorSamplingUnchanged());
    QVERIFY(darkening.add(script, QString()));
    QVERIFY(!darkening.colorSamplingUnchanged());
    // Only the last two lines are compared, since the load lines and comments before them are
    // covered by other tests.
    QCOMPARE(script.mid(script.size() - 2),
             QStringList({"ConvertToYv12(interlaced=false)",
                          "FastLineDarkenMOD(strength=48,luma_cap=192,threshold=4,thinning=24)"}));
}

// Runs the tests with a core application, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSectionsB)
#include "tst_sections_b.moc"
