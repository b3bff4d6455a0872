// The x264 option builders: settings in, exact argument lists out, per
// builder group. Every item is one argument of x264, so file names stay
// single arguments whatever they hold.

#include "encoders/x264/X264OptionBuilders.h"

#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/x264Model.h"
#include "core/process/ToolProcess.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"
#include "tests/encoders/X264TestSettings.h"

#include <QDir>
#include <QStandardPaths>

#include <QtTest>

#include <functional>
#include <memory>

using Builder = std::function<void(const VidraxModel &, QStringList &)>;

namespace {

// Maps the text in the builder column of plainBuilders_data to the function under test. It holds
// builders that need nothing but the model and the list; builders that also take a profile, flags,
// an output name or a refusal text do not fit the Builder signature and have test functions of
// their own.
const QHash<QString, Builder> &builderTable()
{
    // A function-local static is built on the first call and kept until the program ends, so the
    // returned reference stays valid and the rows share one table.
    static const QHash<QString, Builder> builders = {
        {"framePacking", appendX264FramePacking},
        {"references", appendX264References},
        {"gop", appendX264GopSize},
        {"bFrames", appendX264BFrameOptions},
        {"slices", appendX264Slices},
        {"partitions", appendX264Partitions},
        {"motionSearch", appendX264MotionSearch},
        {"subme", appendX264Subme},
        {"entropy", appendX264Entropy},
        {"trellis", appendX264Trellis},
        {"psy", appendX264Psy},
        {"weightP", appendX264WeightP},
        {"aq", appendX264AdaptiveQuantization},
        {"threads", appendX264Threads},
        {"sar", appendSarOption},
        {"qpFile", appendX264QpFile},
        {"deblock", appendX264Deblock},
        {"misc", appendX264MiscOptions},
        {"vui", appendX264Vui},
        {"inputRange", appendX264InputRange},
        {"mbTree", appendX264MbTree},
        {"lookaheadThreads", appendX264LookaheadThreads},
        {"inputCsp", appendX264InputColorSpace},
        {"outputCsp", appendX264OutputColorSpace},
    };
    return builders;
}

// An x264 model without logic service, with the row's settings; a failed
// setting fails the test.
std::unique_ptr<x264Model> modelWith(const X264Settings &settings)
{
    // The model starts with its default values, and many rows lean on them: empty settings are
    // expected to give --ref 3, --keyint 250 and --bitrate 1500. Changing a default therefore
    // changes the expected lists of rows that do not name that setting.
    auto model = std::make_unique<x264Model>();
    applyX264Settings(*model, settings);
    return model;
}

// Mixes blanks, double and single quotes, an option text and a shell substitution in one file
// name. A builder that joined or split text on any of these would break the name into several
// arguments, which hostileNamesStaySingleArguments detects.
const QString hostileName = QStringLiteral("/tmp/my \"clip\" --output x 'q' $(id).mkv");

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table, and the slot with the same name without that ending then runs once per row, reading its
// columns with QFETCH. Renaming one of a pair without the other leaves the test without its rows.
class TestX264Options : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, and a failed check in it keeps the
    // test functions from running.
    void initTestCase();

    void plainBuilders_data();
    void plainBuilders();
    void outputColorSpaceKeepsAnEarlierOne();

    void rateControl_data();
    void rateControl();
    void profileAndLevel_data();
    void profileAndLevel();
    void quantizerLimitsAndVbv_data();
    void quantizerLimitsAndVbv();
    void zones_data();
    void zones();

    void syncLookahead_data();
    void syncLookahead();
    void rateControlTuning_data();
    void rateControlTuning();
    void openCL_data();
    void openCL();

    void hrdAndInterlacing_data();
    void hrdAndInterlacing();
    void mvRange_data();
    void mvRange();
    void quantizationExtras_data();
    void quantizationExtras();

    void addition_data();
    void addition();
    void inputAndTimecodes_data();
    void inputAndTimecodes();
    void statsFile_data();
    void statsFile();

    void hostileNamesStaySingleArguments_data();
    void hostileNamesStaySingleArguments();
    void encodingOptionsInOrder();
    void encodingOptionsPassZoneRefusalOn();

    void realX264AcceptsTheOptions_data();
    void realX264AcceptsTheOptions();

private:
    // A member rather than a local of initTestCase, because the folder is deleted when the object
    // is destroyed while XDG_CACHE_HOME has to point at an existing folder for the whole run.
    QTemporaryDir m_cacheHome;
};

void TestX264Options::initTestCase()
{
    // Registers the settings list with the meta-type system before the first _data slot uses it as
    // a column type.
    qRegisterMetaType<X264Settings>();
    // The OpenCL kernel cache goes below the per-user cache folder: a private one here.
    QVERIFY(m_cacheHome.isValid());
    // Has to happen before a builder asks QStandardPaths for the cache folder. openCL() checks
    // that the kernel cache lies below this path, and without the variable it would land in the
    // real user's cache. encodeName turns the path into the byte form that the file system uses.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cacheHome.path()));
    // Runs ahead of the builders that write frame rates: inputAndTimecodes_data expects a rate of
    // 29.97 to come out as the fraction 30000/1001.
    buildFrameRateFractionTable();
}

// ---- builders of model and list only

void TestX264Options::plainBuilders_data()
{
    // Column names and types must match the QFETCH lines in plainBuilders() exactly, since Qt Test
    // looks columns up by name at run time. The builder text must also be a key of builderTable().
    QTest::addColumn<QString>("builder");
    QTest::addColumn<X264Settings>("settings");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("frame packing off") << "framePacking" << X264Settings{} << QStringList{};
    // The model holds the arrangement as text while x264 takes a number, so "side by side" has to
    // be translated to 3.
    QTest::newRow("frame packing side by side")
        << "framePacking" << X264Settings{{"stereoscopic", true}, {"stereoscopicValue", "side by side"}}
        << QStringList{"--frame-packing", "3"};
    // With frame packing switched on but no arrangement chosen there is no number to write, so the
    // option is left out instead of appearing without a value.
    QTest::newRow("frame packing without arrangement")
        << "framePacking" << X264Settings{{"stereoscopic", true}} << QStringList{};

    QTest::newRow("references") << "references" << X264Settings{} << QStringList{"--ref", "3"};
    // Mixed references are expressed by absence: the row above has them on and gets no extra flag,
    // and switching them off adds --no-mixed-refs.
    QTest::newRow("references unmixed") << "references"
                                        << X264Settings{{"maxReferences", 16}, {"mixedReferences", false}}
                                        << QStringList{"--ref", "16", "--no-mixed-refs"};

    QTest::newRow("gop") << "gop" << X264Settings{{"gopMinimum", 25}}
                         << QStringList{"--keyint", "250", "--min-keyint", "25"};
    // A maximum of 0 stands for an unlimited GOP and is written as the word infinite. The minimum
    // of 25 is then dropped, although the row sets it.
    QTest::newRow("gop infinite") << "gop" << X264Settings{{"gopMaximum", 0}, {"gopMinimum", 25}}
                                  << QStringList{"--keyint", "infinite"};

    QTest::newRow("b-frames default")
        << "bFrames" << X264Settings{}
        << QStringList{"--bframes", "3", "--b-bias", "0", "--b-pyramid", "normal", "--direct", "auto", "--b-adapt", "1"};
    // With zero B-frames the builder stops after the count. The row also asks for an open GOP and
    // unweighted references to prove that settings depending on B-frames leave no flags behind.
    QTest::newRow("no b-frames, no open gop")
        << "bFrames" << X264Settings{{"maxBFrames", 0}, {"openGop", true}, {"weightedReferences", false}}
        << QStringList{"--bframes", "0"};
    // Fixes the order of the whole group as well as the translations: pyramid "disabled" becomes
    // none, "spatial" stays as it is, and the decision "optimal" becomes 2. --open-gop sits
    // between the count and the bias, and --no-weightb follows the pyramid.
    QTest::newRow("b-frames all choices")
        << "bFrames"
        << X264Settings{{"openGop", true},         {"boostBFrameFrequency", 10},     {"bFramePyramid", "disabled"},
                        {"weightedReferences", false}, {"bFrameMode", "spatial"}, {"adaptiveBFrameDecision", "optimal"}}
        << QStringList{"--bframes", "3", "--open-gop", "--b-bias", "10", "--b-pyramid", "none", "--no-weightb",
                       "--direct", "spatial", "--b-adapt", "2"};
    // Disabled choices are spelled out as --direct none and --b-adapt 0 rather than omitted, so
    // x264 does not fall back on its own defaults.
    QTest::newRow("b-frames strict, no direct, no adapt")
        << "bFrames"
        << X264Settings{{"bFramePyramid", "strict"}, {"bFrameMode", "disabled"}, {"adaptiveBFrameDecision", "disabled"}}
        << QStringList{"--bframes", "3", "--b-bias", "0", "--b-pyramid", "strict", "--direct", "none", "--b-adapt", "0"};

    // Without a slice limit the sliced threads setting has no effect, even though it is on.
    QTest::newRow("slices disabled keep sliced threads out")
        << "slices" << X264Settings{{"slicedThreads", true}} << QStringList{};
    QTest::newRow("slices per frame")
        << "slices" << X264Settings{{"sliceLimit", "restricted by slices per frame"}, {"slicePerFrame", 8}, {"slicedThreads", true}}
        << QStringList{"--slices", "8", "--sliced-threads"};
    // The row picks just the kind of limit; the 8 comes from the model's default for that kind.
    // The slice size row below works the same way with 64.
    QTest::newRow("slice macroblocks")
        << "slices" << X264Settings{{"sliceLimit", "restricted by macroblocks per slice"}}
        << QStringList{"--slice-max-mbs", "8"};
    QTest::newRow("slice size") << "slices" << X264Settings{{"sliceLimit", "restricted by slice size (byte)"}}
                                << QStringList{"--slice-max-size", "64"};

    // With default settings three of the five partition types are on. Fast P-skip is off by
    // default, which shows up as --no-fast-pskip, so rows that do not care about it switch it on
    // to keep the flag out.
    QTest::newRow("partitions default")
        << "partitions" << X264Settings{} << QStringList{"--partitions", "i4x4,p8x8,b8x8", "--8x8dct", "--no-fast-pskip"};
    // Adding i8x8 and p4x4 to the three defaults selects all five types, and the list then
    // collapses to the single word all.
    QTest::newRow("partitions all")
        << "partitions" << X264Settings{{"i8x8", true}, {"p4x4", true}, {"fastP-skip", true}}
        << QStringList{"--partitions", "all", "--8x8dct"};
    // With the three default types switched off nothing is selected, which is written as none and
    // not as an empty value. Turning fastDctCalculation off adds --no-dct-decimate at the end.
    QTest::newRow("partitions none")
        << "partitions"
        << X264Settings{{"i4x4", false}, {"p8x8", false}, {"b8x8", false}, {"fastP-skip", true}, {"fastDctCalculation", false}}
        << QStringList{"--partitions", "none", "--8x8dct", "--no-dct-decimate"};
    // A key ending in .enabled sets whether a field applies, apart from the value it holds. Here a
    // transform that does not apply becomes --no-8x8dct, while the partition list keeps its own
    // order, i8x8 before b8x8.
    QTest::newRow("partitions i8x8 and b8x8, 8x8 transform disabled")
        << "partitions"
        << X264Settings{{"i4x4", false}, {"i8x8", true}, {"p8x8", false}, {"fastP-skip", true},
                        {"adaptiveDctCalculation.enabled", false}}
        << QStringList{"--partitions", "i8x8,b8x8", "--no-8x8dct"};

    QTest::newRow("motion search default") << "motionSearch" << X264Settings{}
                                           << QStringList{"--me", "hex", "--merange", "16"};
    // The range is stored as a floating-point number but must be written as 24, not 24.0. The text
    // "hadamard" maps to tesa.
    QTest::newRow("motion search without chroma")
        << "motionSearch"
        << X264Settings{{"fullPixelPrecision", "hadamard"}, {"motionEstimationRange", 24.0}, {"chromaMotionEstimation", false}}
        << QStringList{"--me", "tesa", "--merange", "24", "--no-chroma-me"};
    // --no-chroma-me needs two things: chroma search off and the field applicable. With the second
    // missing the flag stays out, which sets this row apart from the one above.
    QTest::newRow("chroma search off but not applicable")
        << "motionSearch"
        << X264Settings{{"fullPixelPrecision", "diamond"}, {"chromaMotionEstimation", false},
                        {"chromaMotionEstimation.enabled", false}}
        << QStringList{"--me", "dia", "--merange", "16"};

    QTest::newRow("subme 5") << "subme" << X264Settings{} << QStringList{"--subme", "5"};
    // Takes the text from the shared vocabulary by index, so the row checks that position 11 in
    // that list gives --subme 11. Reordering the vocabulary would change which number a mode
    // stands for.
    QTest::newRow("subme 11") << "subme" << X264Settings{{"subPixelPrecision", x264SubpixelModes.at(11)}}
                              << QStringList{"--subme", "11"};
    QTest::newRow("cabac") << "entropy" << X264Settings{} << QStringList{"--cabac"};
    QTest::newRow("cavlc") << "entropy" << X264Settings{{"entropyCoding", "CAVLC"}} << QStringList{"--no-cabac"};
    // Trellis is written even when off, as an explicit 0.
    QTest::newRow("trellis off") << "trellis" << X264Settings{} << QStringList{"--trellis", "0"};
    QTest::newRow("trellis always") << "trellis" << X264Settings{{"trellisQuantization", "always"}}
                                    << QStringList{"--trellis", "2"};

    QTest::newRow("psy not applicable") << "psy" << X264Settings{} << QStringList{};
    // Psy-rd is made applicable here on purpose: the switch for no psychovisual enhancements still
    // wins, and no --psy-rd follows --no-psy.
    QTest::newRow("no psy") << "psy"
                            << X264Settings{{"noPsychoVisualEnhancements", true}, {"psychovisualRateDistortion.enabled", true}}
                            << QStringList{"--no-psy"};
    // The option value is a pair of psy-rd and psy-trellis strength. When the trellis half does
    // not apply, it is filled with 0.0 so that the pair stays complete.
    QTest::newRow("psy-rd without trellis")
        << "psy" << X264Settings{{"psychovisualRateDistortion.enabled", true}} << QStringList{"--psy-rd", "0.8:0.0"};
    // With both halves applicable the stored numbers are used in their shortest form: 1.0 becomes
    // 1 and 0.15 stays, giving 1:0.15.
    QTest::newRow("psy-rd with trellis")
        << "psy"
        << X264Settings{{"psychovisualRateDistortion.enabled", true}, {"psychovisualTrellis.enabled", true},
                        {"psychovisualRateDistortion", 1.0}, {"psychovisualTrellis", 0.15}}
        << QStringList{"--psy-rd", "1:0.15"};

    QTest::newRow("weightp refs") << "weightP" << X264Settings{} << QStringList{"--weightp", "1"};
    // A field that does not apply is written as 0 here, even though refs+dupl is selected. This
    // differs from adaptive quantization below, where a field that does not apply yields no
    // option.
    QTest::newRow("weightp not applicable")
        << "weightP" << X264Settings{{"weightedP", "refs+dupl"}, {"weightedP.enabled", false}}
        << QStringList{"--weightp", "0"};
    QTest::newRow("weightp dupl") << "weightP" << X264Settings{{"weightedP", "refs+dupl"}} << QStringList{"--weightp", "2"};

    // Two kinds of off must be kept apart: a field that does not apply writes nothing, while the
    // choice "disabled" in the next row writes --aq-mode 0 without a strength.
    QTest::newRow("aq not applicable") << "aq" << X264Settings{{"adaptiveQuantization.enabled", false}} << QStringList{};
    QTest::newRow("aq disabled") << "aq" << X264Settings{{"adaptiveQuantization", "disabled"}}
                                 << QStringList{"--aq-mode", "0"};
    QTest::newRow("aq manual")
        << "aq" << X264Settings{{"adaptiveQuantization", "manual"}, {"adaptiveQuantizationStrength", 1.2}}
        << QStringList{"--aq-mode", "1", "--aq-strength", "1.2"};
    // Mode 3 is written just for an x264 that reports support for it. Without that support the
    // mode falls back to 0, but the strength still follows, so the list keeps the same shape as in
    // the supported case.
    QTest::newRow("aq mode 3 unsupported")
        << "aq"
        << X264Settings{{"adaptiveQuantization", "automatic2"}, {"adaptiveQuantizationStrength", 1.0},
                        {"x264SupportAdaptive3", false}}
        << QStringList{"--aq-mode", "0", "--aq-strength", "1"};
    QTest::newRow("aq mode 3 supported")
        << "aq" << X264Settings{{"adaptiveQuantization", "automatic2"}, {"x264SupportAdaptive3", true}}
        << QStringList{"--aq-mode", "3", "--aq-strength", "1"};

    QTest::newRow("threads automatic") << "threads" << X264Settings{} << QStringList{"--threads", "auto"};
    QTest::newRow("threads 6") << "threads" << X264Settings{{"threads", 6}} << QStringList{"--threads", "6"};
    QTest::newRow("sar") << "sar" << X264Settings{} << QStringList{"--sar", "1:1"};

    // With no file named, the builder writes the fixed text GENERATED_QP_FILE in place of a path.
    // The default model has createQpFile on, which is why empty settings are enough here.
    QTest::newRow("generated qp file") << "qpFile" << X264Settings{} << QStringList{"--qpfile", "GENERATED_QP_FILE"};
    QTest::newRow("no qp file") << "qpFile" << X264Settings{{"createQpFile", false}} << QStringList{};
    // createQpFile is still on by default in this row, so it shows the precedence: a file named by
    // the user replaces the generated one, and --qpfile appears once.
    QTest::newRow("own qp file wins")
        << "qpFile" << X264Settings{{"quantizerFrameAssignement", "/video/keys.qp"}}
        << QStringList{"--qpfile", "/video/keys.qp"};

    QTest::newRow("deblock") << "deblock" << X264Settings{} << QStringList{"--deblock", "0:0"};
    // Uses two different numbers with different signs to pin the order, strength first and
    // threshold second; the row 0:0 above could not reveal a swap.
    QTest::newRow("deblock -2:1") << "deblock" << X264Settings{{"deblockingStrength", -2}, {"deblockingThreshold", 1}}
                                  << QStringList{"--deblock", "-2:1"};
    // Switching deblocking off replaces the option and its pair of values by a single flag.
    QTest::newRow("no deblock") << "deblock" << X264Settings{{"deblocking", false}} << QStringList{"--no-deblock"};

    QTest::newRow("misc default") << "misc" << X264Settings{} << QStringList{"--non-deterministic"};
    // The installed x264 has no --visualize: macroblock types never reach it.
    QTest::newRow("misc all, never --visualize")
        << "misc"
        << X264Settings{{"calculatePSNR", true}, {"calculateSSIM", true}, {"spsPps", true}, {"spsPpsValue", 7},
                        {"showMbTypes", true}, {"disableAssembler", true}, {"constrainIntra", true}}
        << QStringList{"--psnr", "--ssim", "--sps-id", "7", "--non-deterministic", "--no-asm", "--constrained-intra"};

    // --colormatrix is written even with the optional VUI fields off. The other VUI options in the
    // next row each come with a switch that has to be set along with the value.
    QTest::newRow("vui default") << "vui" << X264Settings{} << QStringList{"--colormatrix", "undef"};
    QTest::newRow("vui all")
        << "vui"
        << X264Settings{{"vuiOverscan", true},       {"vuiOverscanValue", "crop"},      {"vuiVideoFormat", true},
                        {"vuiVideoFormatValue", "pal"}, {"vuiRange", true},              {"vuiRangeValue", "tv"},
                        {"vuiColorPrimes", true},    {"vuiColorPrimesValue", "bt709"},  {"vuiTransfer", true},
                        {"vuiTransferValue", "bt709"}, {"vuiColorMatrixValue", "bt709"}, {"vuiChromaLocation", true},
                        {"vuiChromaLocationValue", 2}}
        << QStringList{"--overscan", "crop", "--videoformat", "pal", "--range", "tv", "--colorprim", "bt709",
                       "--transfer", "bt709", "--colormatrix", "bt709", "--chromaloc", "2"};

    QTest::newRow("input range tv") << "inputRange" << X264Settings{} << QStringList{"--input-range", "tv"};
    QTest::newRow("input range pc") << "inputRange" << X264Settings{{"inputrange", "pc"}} << QStringList{"--input-range", "pc"};

    QTest::newRow("mb-tree") << "mbTree" << X264Settings{} << QStringList{"--mbtree", "--rc-lookahead", "40"};
    // A lookahead of 0 is written out as a value and not treated as unset.
    QTest::newRow("mb-tree disabled") << "mbTree" << X264Settings{{"mbTree", "disabled"}, {"rcLookahead", 0}}
                                      << QStringList{"--no-mbtree", "--rc-lookahead", "0"};
    // A curve compression of 1.0 overrides the mb-tree setting, which is on by default, and also
    // drops --rc-lookahead. openCL_data relies on the same condition to suppress OpenCL.
    QTest::newRow("qcomp 1 turns mb-tree off") << "mbTree" << X264Settings{{"curveCompression", 1.0}}
                                               << QStringList{"--no-mbtree"};

    // Automatic count for 12 threads, 3 B-frames, subme 5, 1080 lines: (12 + 3) / 4 = 3.
    const X264Settings eightCpus{{"cpuCount", 8}, {"videoHeight", "1080"}};
    // A value equal to the automatic count of 3 is left out. The constant is copied first because
    // the << operator appends to the list it is applied to.
    QTest::newRow("lookahead threads automatic")
        << "lookaheadThreads" << (X264Settings(eightCpus) << qMakePair(QString("lookaheadThreadValue"), QVariant(3)))
        << QStringList{};
    // One below and one above the automatic count are both tested, so a comparison that merely
    // checks for larger or smaller values would fail one of the two rows.
    QTest::newRow("lookahead threads one less")
        << "lookaheadThreads" << (X264Settings(eightCpus) << qMakePair(QString("lookaheadThreadValue"), QVariant(2)))
        << QStringList{"--lookahead-threads", "2"};
    QTest::newRow("lookahead threads one more")
        << "lookaheadThreads" << (X264Settings(eightCpus) << qMakePair(QString("lookaheadThreadValue"), QVariant(4)))
        << QStringList{"--lookahead-threads", "4"};

    // The choices of the colour space field stand at the front of the list, ahead of any
    // outputColorSpace a row adds, so the selected value comes after the choices it belongs to.
    const X264Settings allSpaces{{"outputColorSpace.elements", QStringList{"i420", "i422", "i444", "rgb"}}};
    // Works on a copy of allSpaces and appends the row's own entries, so rows do not influence
    // each other. Capturing by reference is fine as the lambda is not used beyond this function.
    auto with = [&](std::initializer_list<QPair<QString, QVariant>> more) {
        X264Settings settings = allSpaces;
        for (const auto &entry : more)
            settings << entry;
        return settings;
    };
    // No colour space is set, so the 4:2:0 default applies and the builder has nothing to tell
    // x264.
    QTest::newRow("input csp 4:2:0") << "inputCsp" << with({{"decodedBy", "ffmpeg"}}) << QStringList{};
    QTest::newRow("input csp 4:2:2 ffmpeg") << "inputCsp" << with({{"decodedBy", "ffmpeg"}, {"outputColorSpace", "i422"}})
                                            << QStringList{"--input-csp", "i422"};
    QTest::newRow("input csp 4:4:4 ffmpeg") << "inputCsp" << with({{"decodedBy", "ffmpeg"}, {"outputColorSpace", "i444"}})
                                            << QStringList{"--input-csp", "i444"};
    // The name depends on the decoder: for 4:4:4 mencoder needs yv24 where ffmpeg gets i444.
    QTest::newRow("input csp 4:4:4 mencoder")
        << "inputCsp" << with({{"decodedBy", "mencoder"}, {"outputColorSpace", "i444"}}) << QStringList{"--input-csp", "yv24"};
    // For a decoder other than ffmpeg and mencoder this input builder writes --output-csp instead.
    // That is how the option can already be present when the output builder runs, the case
    // outputColorSpaceKeepsAnEarlierOne covers.
    QTest::newRow("input csp other decoder") << "inputCsp" << with({{"decodedBy", "avs2yuv"}, {"outputColorSpace", "i422"}})
                                             << QStringList{"--output-csp", "i422"};
    QTest::newRow("output csp i420") << "outputCsp" << X264Settings{} << QStringList{"--output-csp", "i420"};
    QTest::newRow("output csp rgb") << "outputCsp" << with({{"outputColorSpace", "rgb"}})
                                    << QStringList{"--output-csp", "rgb"};
}

// Runs one builder per row on an empty list, so the comparison covers the exact arguments and
// their order, and extra output fails as much as missing output.
void TestX264Options::plainBuilders()
{
    QFETCH(QString, builder);
    QFETCH(X264Settings, settings);
    QFETCH(QStringList, expected);
    auto model = modelWith(settings);
    // A misspelled builder name in a row must stop here: value() would return an empty
    // std::function for an unknown key, and calling that throws an exception.
    QVERIFY(builderTable().contains(builder));
    QStringList args;
    builderTable().value(builder)(*model, args);
    QCOMPARE(args, expected);
}

// Calls the input and output colour space builders on the same list, in that order, because the
// second one looks at what the first has written.
void TestX264Options::outputColorSpaceKeepsAnEarlierOne()
{
    auto model = modelWith({{"outputColorSpace.elements", QStringList{"i420", "i422"}},
                            {"outputColorSpace", "i422"},
                            {"decodedBy", "avs2yuv"}});
    // Created before the builders run so that the message they send is caught.
    MessageRecorder messages;
    QStringList args;
    appendX264InputColorSpace(*model, args);
    appendX264OutputColorSpace(*model, args);
    // The extra parentheses keep the preprocessor from reading the comma inside the braces as a
    // further macro argument.
    QCOMPARE(args, (QStringList{"--output-csp", "i422"}));
    QVERIFY(messages.contains(TOOLS, "command line already contains --output-csp"));

    // ffmpeg decodes to the input colour space; x264 still has to be told the output one.
    model = modelWith({{"outputColorSpace.elements", QStringList{"i420", "i422"}},
                       {"outputColorSpace", "i422"},
                       {"decodedBy", "ffmpeg"}});
    // The list must be empty again, or the --output-csp from the first half would still be found
    // and the second half would test the wrong case.
    args.clear();
    appendX264InputColorSpace(*model, args);
    appendX264OutputColorSpace(*model, args);
    QCOMPARE(args, (QStringList{"--input-csp", "i422", "--output-csp", "i422"}));
}

// ---- rate control

void TestX264Options::rateControl_data()
{
    // The mode text is turned into six flags in rateControl(). The last row uses "none", a text
    // that matches no flag, to get the case with all of them false.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<X264Settings>("settings");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("cq") << "cq" << "High" << X264Settings{{"quantizer", 22}} << QStringList{"--qp", "22"};
    // Lossless is ignored under the High profile: the option falls back to the model's default
    // quantizer of 18, and deblocking is not touched.
    QTest::newRow("cq lossless needs a lossless profile")
        << "cq" << "High" << X264Settings{{"lossless", true}} << QStringList{"--qp", "18"};
    // Where the profile permits lossless, the quantizer becomes 0 whatever the stored value is,
    // and --no-deblock is added. The next row shows that "None" counts as permitting it too.
    QTest::newRow("cq lossless high444") << "cq" << "High4:4:4" << X264Settings{{"lossless", true}}
                                         << QStringList{"--qp", "0", "--no-deblock"};
    QTest::newRow("cq lossless no profile") << "cq" << "None" << X264Settings{{"lossless", true}}
                                            << QStringList{"--qp", "0", "--no-deblock"};
    QTest::newRow("crf") << "crf" << "High" << X264Settings{{"rateFactor", 20.5}} << QStringList{"--crf", "20.5"};
    QTest::newRow("crf whole number") << "crf" << "High" << X264Settings{} << QStringList{"--crf", "18"};
    // The automatic two-pass mode and the separate second pass both produce --pass 2; the builder
    // writes --pass 1 just for the first-pass flag.
    QTest::newRow("two-pass") << "twoPass" << "High" << X264Settings{{"bitrate", 4000}}
                              << QStringList{"--pass", "2", "--bitrate", "4000"};
    QTest::newRow("second pass") << "secondPass" << "High" << X264Settings{}
                                 << QStringList{"--pass", "2", "--bitrate", "1500"};
    QTest::newRow("average bitrate") << "abr" << "High" << X264Settings{} << QStringList{"--bitrate", "1500"};
    QTest::newRow("first pass") << "firstPass" << "High" << X264Settings{}
                                << QStringList{"--pass", "1", "--bitrate", "1500"};
    QTest::newRow("no mode") << "none" << "High" << X264Settings{} << QStringList{};
}

void TestX264Options::rateControl()
{
    QFETCH(QString, mode);
    QFETCH(QString, profile);
    QFETCH(X264Settings, settings);
    QFETCH(QStringList, expected);
    auto model = modelWith(settings);
    QStringList args;
    // The flags are positional booleans that the compiler cannot tell apart, so their order here
    // must follow the builder's signature. At most one of them is true, as mode equals a single
    // text.
    appendX264RateControl(*model, args, profile, mode == "cq", mode == "crf", mode == "twoPass",
                          mode == "secondPass", mode == "abr", mode == "firstPass");
    QCOMPARE(args, expected);
}

void TestX264Options::profileAndLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<X264Settings>("settings");
    QTest::addColumn<QStringList>("expected");
    // The last column is the builder's second result. Later groups depend on it: appendX264Vbv
    // writes its limits when a level was set.
    QTest::addColumn<bool>("levelSet");

    QTest::newRow("high 4.1") << "4.1" << "High" << X264Settings{} << QStringList{"--profile", "high", "--level", "4.1"}
                              << true;
    // Blanks around the level are removed before it is written, and the short name "Base" becomes
    // baseline.
    QTest::newRow("baseline 3.0, level trimmed") << " 3.0 " << "Base" << X264Settings{}
                                                 << QStringList{"--profile", "baseline", "--level", "3.0"} << true;
    QTest::newRow("high422") << "5.1" << "High4:2:2" << X264Settings{}
                             << QStringList{"--profile", "high422", "--level", "5.1"} << true;
    QTest::newRow("minimised level is written as stored")
        << "3.1" << "High" << X264Settings{{"minimizeAvcLevel", true}} << QStringList{"--profile", "high", "--level", "3.1"}
        << true;
    // The profile "None" suppresses --profile alone; the level is still written and reported as
    // set.
    QTest::newRow("no profile keeps the level") << "4.0" << "None" << X264Settings{} << QStringList{"--level", "4.0"}
                                                << true;
    // An unrestricted level writes no --level and reports false. The CRF limit is written in
    // exactly this situation; the next row has the same restrictCRF setting with a level and gets
    // no --crf-max.
    QTest::newRow("unrestricted with crf limit")
        << "unrestricted" << "Main" << X264Settings{{"restrictCRF", true}}
        << QStringList{"--profile", "main", "--crf-max", "18.1"} << false;
    QTest::newRow("crf limit only without level")
        << "4.1" << "High10" << X264Settings{{"restrictCRF", true}}
        << QStringList{"--profile", "high10", "--level", "4.1"} << true;
}

void TestX264Options::profileAndLevel()
{
    QFETCH(QString, level);
    QFETCH(QString, profile);
    QFETCH(X264Settings, settings);
    QFETCH(QStringList, expected);
    QFETCH(bool, levelSet);
    auto model = modelWith(settings);
    QStringList args;
    // Starts with the opposite of the expected result, so a builder that forgot to write the flag
    // would fail in both directions.
    bool set = !levelSet;
    appendX264ProfileAndLevel(*model, args, level, profile, set);
    QCOMPARE(args, expected);
    QCOMPARE(set, levelSet);
}

void TestX264Options::quantizerLimitsAndVbv_data()
{
    QTest::addColumn<bool>("constantQuantizer");
    QTest::addColumn<bool>("levelSet");
    QTest::addColumn<bool>("avcIntra");
    QTest::addColumn<QStringList>("expected");

    // The row for a level that was set is the one case here that gets the VBV limits. The three
    // below each change one condition: no level, AVC-Intra, and constant quantizer.
    QTest::newRow("level set") << false << true << false
                               << QStringList{"--qpmin", "0", "--qpmax", "69", "--qpstep", "4", "--vbv-maxrate", "62500",
                                              "--vbv-bufsize", "78125"};
    QTest::newRow("unrestricted level") << false << false << false
                                        << QStringList{"--qpmin", "0", "--qpmax", "69", "--qpstep", "4"};
    QTest::newRow("avc-intra") << false << true << true << QStringList{"--qpmin", "0", "--qpmax", "69", "--qpstep", "4"};
    // A constant quantizer leaves no room for quantizer limits or a bit rate limit, so both
    // builders stay silent even though a level is set.
    QTest::newRow("constant quantizer") << true << true << false << QStringList{};
}

void TestX264Options::quantizerLimitsAndVbv()
{
    QFETCH(bool, constantQuantizer);
    QFETCH(bool, levelSet);
    QFETCH(bool, avcIntra);
    QFETCH(QStringList, expected);
    // Default settings throughout: the differences between the rows come from the three flags
    // alone.
    auto model = modelWith({});
    QStringList args;
    appendX264QuantizerLimits(*model, args, constantQuantizer);
    appendX264Vbv(*model, args, constantQuantizer, levelSet, avcIntra);
    QCOMPARE(args, expected);
}

void TestX264Options::zones_data()
{
    QTest::addColumn<QString>("zones");
    QTest::addColumn<QStringList>("expected");
    // An empty refusal means that the zones are accepted. Otherwise it is a piece of text that the
    // reported reason has to contain.
    QTest::addColumn<QString>("refusal");

    QTest::newRow("none") << "" << QStringList{} << "";
    QTest::newRow("blank") << "   " << QStringList{} << "";
    QTest::newRow("one") << "0,100,q=20" << QStringList{"--zones", "0,100,q=20"} << "";
    // The model stores entries separated by ### while x264 expects zones separated by a slash, so
    // the builder joins them and removes the blanks around the separator.
    QTest::newRow("two entries") << "0,100,q=20 ### 200,300,b=0.5" << QStringList{"--zones", "0,100,q=20/200,300,b=0.5"}
                                 << "";
    QTest::newRow("trailing separator") << "0,100,q=20 ### " << QStringList{"--zones", "0,100,q=20"} << "";
    // A slash at the end is tolerated and dropped, unlike the empty zone between two slashes
    // further down, which is refused.
    QTest::newRow("trailing slash") << "0,100,q=20/" << QStringList{"--zones", "0,100,q=20"} << "";
    QTest::newRow("several options") << "10,20,b=1.5,me=dia,psy-rd=1.0:0.0"
                                     << QStringList{"--zones", "10,20,b=1.5,me=dia,psy-rd=1.0:0.0"} << "";
    QTest::newRow("zones inside one entry") << "0,5,q=20/6,9,crf=30"
                                            << QStringList{"--zones", "0,5,q=20/6,9,crf=30"} << "";

    // The text is cut at slashes before it is checked, so the zone named in the reason ends just
    // before /tmp/x. Blanks inside a zone make it invalid, which keeps an option text from
    // travelling along in the value.
    QTest::newRow("injected option") << "0,100,q=20 --output /tmp/x" << QStringList{} << "\"0,100,q=20 --output \"";
    QTest::newRow("quote") << "0,100,q=\"20\"" << QStringList{} << "is not of the form";
    QTest::newRow("no option") << "0,100" << QStringList{} << "is not of the form";
    QTest::newRow("no frames") << "q=20" << QStringList{} << "is not of the form";
    QTest::newRow("negative start") << "-1,100,q=20" << QStringList{} << "is not of the form";
    // This zone has the right form, so the order of its frame numbers is checked separately and
    // has a message of its own.
    QTest::newRow("end before start") << "200,100,q=20" << QStringList{} << "ends before it starts";
    QTest::newRow("empty zone between") << "0,5,q=20//6,9,q=30" << QStringList{} << "is not of the form";
    // The first entry is valid, yet nothing is appended: one bad zone refuses the whole setting,
    // and the reason names the bad one.
    QTest::newRow("second entry bad") << "0,5,q=20 ### 6,9,q=3;rm" << QStringList{} << "6,9,q=3;rm";
}

void TestX264Options::zones()
{
    QFETCH(QString, zones);
    QFETCH(QStringList, expected);
    QFETCH(QString, refusal);
    auto model = modelWith({{"zones", zones}});
    // The list starts with an argument so that the comparison also proves that a refusal leaves
    // earlier arguments as they were.
    QStringList args{"--keep"};
    // A text left over from before must be cleared on success, which the isEmpty check below would
    // catch if the builder did not touch it.
    QString reason = "stale";
    const bool taken = appendX264Zones(*model, args, reason);
    QCOMPARE(args, QStringList{"--keep"} + expected);
    QCOMPARE(taken, refusal.isEmpty());
    // The stand-alone check and the builder have to agree on which texts are valid; otherwise a
    // caller could accept zones that are later refused.
    QCOMPARE(x264ZonesRefusal(zones).isEmpty(), refusal.isEmpty());
    if (refusal.isEmpty())
        QVERIFY(reason.isEmpty());
    else
        QVERIFY2(reason.contains(refusal), qPrintable(reason));
}

// ---- lookahead and rate-control tuning

void TestX264Options::syncLookahead_data()
{
    QTest::addColumn<X264Settings>("settings");
    QTest::addColumn<int>("expected");

    // Traced: 4 CPUs count as 4 * 1.5 = 6 threads, and the 3 default B-frames make 9.
    QTest::newRow("4 cpus, 1080 lines") << X264Settings{{"cpuCount", 4}, {"videoHeight", "1080"}} << 9;
    // A height of 48 lines gives the same 9 as 1080 lines, so the limit by picture height does not
    // bite here.
    QTest::newRow("tiny picture is not capped") << X264Settings{{"cpuCount", 4}, {"videoHeight", "48"}} << 9;
    // With one CPU, 1 * 1.5 = 1.5 is cut to 1, and no B-frames are added.
    QTest::newRow("1 cpu truncates") << X264Settings{{"maxBFrames", 0}} << 1;
    // The 40 threads asked for are reduced to 11 because of the picture height. The next row lifts
    // the limit and gets 40 + 3 = 43, the 3 being the default B-frames that this row sets to 0.
    QTest::newRow("capped by height") << X264Settings{{"threads", 40}, {"videoHeight", "400"}, {"maxBFrames", 0}} << 11;
    QTest::newRow("cap off") << X264Settings{{"threads", 40}, {"videoHeight", "400"}, {"limitThreadsByHeight", false}}
                             << 43;
}

void TestX264Options::syncLookahead()
{
    QFETCH(X264Settings, settings);
    QFETCH(int, expected);
    auto model = modelWith(settings);
    // The argument works in both directions: it goes in as the thread setting and comes back as
    // the automatic sync lookahead.
    int threads = model->getInt("threads");
    autoX264SyncLookahead(*model, threads);
    QCOMPARE(threads, expected);
}

void TestX264Options::rateControlTuning_data()
{
    QTest::addColumn<X264Settings>("settings");
    QTest::addColumn<bool>("rateTolerance");
    QTest::addColumn<QStringList>("expected");

    // The stored sync lookahead of 9 equals the automatic value for 4 CPUs and 3 B-frames, so the
    // option is expected to be missing. A row without this setting keeps the default of 15 and
    // gets the option.
    const X264Settings autoSync{{"cpuCount", 4}, {"videoHeight", "1080"}, {"syncLookahead", 9}};
    const QStringList tuning{"--cplxblur", "20", "--qcomp", "0.5", "--qblur", "0.5", "--mbtree", "--rc-lookahead",
                             "40", "--ipratio", "1.4", "--pbratio", "1.3", "--chroma-qp-offset", "0"};
    QTest::newRow("automatic sync lookahead") << autoSync << false << tuning;
    // --ratetol depends on the flag passed in and goes ahead of the rest of the tuning.
    QTest::newRow("rate tolerance") << autoSync << true << QStringList{"--ratetol", "2"} + tuning;
    QTest::newRow("own sync lookahead")
        << X264Settings{{"cpuCount", 4}, {"videoHeight", "1080"}} << false << QStringList{"--sync-lookahead", "15"} + tuning;
    // The rate tolerance flag is true here and still has no effect: switching the group off
    // removes it and all tuning, while --sync-lookahead does not belong to that switch.
    QTest::newRow("rate control off leaves the sync lookahead")
        << X264Settings{{"rateControlSettings.enabled", false}} << true << QStringList{"--sync-lookahead", "15"};
    // Only an x264 that reports --fade-compensate gets it.
    QTest::newRow("fade compensation unsupported")
        << (X264Settings(autoSync) << qMakePair(QString("fadeCompensation"), QVariant(0.5))) << false << tuning;
    QTest::newRow("fade compensation supported")
        << (X264Settings(autoSync) << qMakePair(QString("x264SupportFadeCompensate"), QVariant(true)))
        << false << tuning + QStringList{"--fade-compensate", "0"};
    // Numbers are written with six significant digits, so 0.1234567 is rounded to 0.123457.
    QTest::newRow("fade compensation six digits")
        << (X264Settings(autoSync) << qMakePair(QString("x264SupportFadeCompensate"), QVariant(true))
                                   << qMakePair(QString("fadeCompensation"), QVariant(0.1234567)))
        << false << tuning + QStringList{"--fade-compensate", "0.123457"};
}

void TestX264Options::rateControlTuning()
{
    QFETCH(X264Settings, settings);
    QFETCH(bool, rateTolerance);
    QFETCH(QStringList, expected);
    auto model = modelWith(settings);
    // Computes the automatic value the same way syncLookahead() does, since
    // appendX264RateControlTuning compares the stored setting with it to decide whether
    // --sync-lookahead is needed.
    int sync = model->getInt("threads");
    autoX264SyncLookahead(*model, sync);
    QStringList args;
    appendX264RateControlTuning(*model, args, rateTolerance, sync);
    QCOMPARE(args, expected);
}

void TestX264Options::openCL_data()
{
    QTest::addColumn<X264Settings>("settings");
    QTest::addColumn<QStringList>("expected");

    // Both settings are necessary: the user's wish and an x264 that supports OpenCL. The first and
    // last rows each leave one of them out and expect no options.
    const X264Settings on{{"useOpenCL", true}, {"x264HasSupportOpenCL", true}};
    QTest::newRow("off") << X264Settings{{"x264HasSupportOpenCL", true}} << QStringList{};
    // CACHE is a marker that openCL() replaces with the real path, because that path lies in a
    // temporary folder whose name is not known here.
    QTest::newRow("on") << on << QStringList{"--opencl", "--opencl-clbin", "CACHE"};
    QTest::newRow("device 2") << (X264Settings(on) << qMakePair(QString("selectOpenCLGPU"), QVariant(2)))
                              << QStringList{"--opencl", "--opencl-device", "2", "--opencl-clbin", "CACHE"};
    // OpenCL is left out when there is no lookahead. A curve compression of 1.0 in the next row
    // has the same result, matching the mb-tree builder, which then drops --rc-lookahead.
    QTest::newRow("no lookahead") << (X264Settings(on) << qMakePair(QString("rcLookahead"), QVariant(0)))
                                  << QStringList{};
    QTest::newRow("qcomp 1") << (X264Settings(on) << qMakePair(QString("curveCompression"), QVariant(1.0)))
                             << QStringList{};
    QTest::newRow("x264 without OpenCL") << X264Settings{{"useOpenCL", true}} << QStringList{};
}

void TestX264Options::openCL()
{
    QFETCH(X264Settings, settings);
    QFETCH(QStringList, expected);
    auto model = modelWith(settings);
    QStringList args;
    appendX264OpenCL(*model, args);
    const QString cache = x264OpenCLKernelCache();
    // Changes the strings in place. QFETCH made a local copy, so the row's own data keeps the
    // marker.
    expected.replaceInStrings("CACHE", cache);
    QCOMPARE(args, expected);

    // The compiled kernel lives in the per-user cache folder, never in the
    // folder x264 happens to run in.
    QVERIFY(QDir::isAbsolutePath(cache));
    const QString cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The slash at the end makes sure the folder is truly below the private one and not a
    // neighbour whose name starts with the same letters.
    QVERIFY(cacheFolder.startsWith(m_cacheHome.path() + '/'));
    QCOMPARE(QFileInfo(cache).absolutePath(), QDir(cacheFolder).absolutePath());
    // The temporary cache home starts out empty, so finding the folder here means that it was
    // created along the way; x264 needs it to exist before it can store the kernel.
    QVERIFY(QFileInfo(cacheFolder).isDir());
}

// ---- frame types, HRD, analysis

void TestX264Options::hrdAndInterlacing_data()
{
    QTest::addColumn<bool>("bluRay");
    QTest::addColumn<QString>("output");
    QTest::addColumn<X264Settings>("settings");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("flags"); // pulldown, interlaced, fake interlaced as "p", "i", "f"
    QTest::addColumn<QString>("message");

    QTest::newRow("progressive") << false << "/v/out.mkv" << X264Settings{} << QStringList{} << "" << "";
    // Pulldown is a Blu-ray setting: without that flag the option is omitted and pulldown is
    // reported as false.
    QTest::newRow("pulldown needs Blu-ray")
        << false << "/v/out.mkv" << X264Settings{{"pulldown", true}, {"pulldownValue", "32"}} << QStringList{} << "" << "";
    QTest::newRow("Blu-ray pulldown")
        << true << "/v/out.m2ts" << X264Settings{{"pulldown", true}, {"pulldownValue", "32"}}
        << QStringList{"--bluray-compat", "--pulldown", "32"} << "p" << "";
    // Blu-ray keeps the encode going without the CBR mode: --nal-hrd is not written at all, and
    // the message tells the user why.
    QTest::newRow("Blu-ray refuses cbr")
        << true << "/v/out.m2ts" << X264Settings{{"cbrHD", true}} << QStringList{"--bluray-compat"} << ""
        << "--nal-hrd cbr is not allowed for blu-ray";
    // Interlaced Blu-ray gets the field order but no --nal-hrd, unlike interlaced output
    // elsewhere, which gets at least vbr.
    QTest::newRow("Blu-ray interlaced has no hrd")
        << true << "/v/out.m2ts" << X264Settings{{"interlaced", true}} << QStringList{"--bluray-compat", "--tff"} << "i"
        << "";
    QTest::newRow("cbr progressive mkv")
        << false << "/v/out.mkv" << X264Settings{{"cbrHD", true}} << QStringList{"--nal-hrd", "cbr"} << "" << "";
    // One HRD mode for the whole call: .mp4 cannot carry CBR HRD.
    QTest::newRow("cbr progressive mp4 becomes vbr")
        << false << "/v/out.mp4" << X264Settings{{"cbrHD", true}} << QStringList{"--nal-hrd", "vbr"} << ""
        << "switching to vbr";
    // The upper-case extension has to be recognised as MP4. Both builders see the CBR setting
    // here, so the row also checks that a single --nal-hrd and a single message result.
    QTest::newRow("cbr interlaced MP4, one hrd")
        << false << "/v/OUT.MP4" << X264Settings{{"cbrHD", true}, {"interlaced", true}}
        << QStringList{"--nal-hrd", "vbr", "--tff"} << "i" << "switching to vbr";
    // The scan order of the source decides the field order, so "bottom field first" gives --bff
    // where the default is --tff.
    QTest::newRow("cbr interlaced mkv, one hrd")
        << false << "/v/out.mkv" << X264Settings{{"cbrHD", true}, {"interlaced", true}, {"video_scanorder", "bottom field first"}}
        << QStringList{"--nal-hrd", "cbr", "--bff"} << "i" << "";
    // Without the CBR setting interlacing brings in vbr by itself, and the option then follows the
    // field order. forceBff selects --bff without a matching scan order in the source.
    QTest::newRow("interlaced vbr") << false << "/v/out.mkv" << X264Settings{{"interlaced", true}, {"forceBff", true}}
                                    << QStringList{"--bff", "--nal-hrd", "vbr"} << "i" << "";
    // An interlaced value in a field that does not apply is ignored, and the flag is not reported
    // either.
    QTest::newRow("interlaced field not applicable")
        << false << "/v/out.mkv" << X264Settings{{"interlaced", true}, {"interlaced.enabled", false}} << QStringList{} << ""
        << "";
    QTest::newRow("fake interlaced") << false << "" << X264Settings{{"fakeInterlaced", true}}
                                     << QStringList{"--fake-interlaced", "--nal-hrd", "vbr"} << "f" << "";
    // When both settings are on, real field order replaces --fake-interlaced, but the result is
    // still reported as fake interlaced and not as interlaced.
    QTest::newRow("progressive to interlaced")
        << false << "" << X264Settings{{"progressiveToInterlace", true}, {"fakeInterlaced", true}}
        << QStringList{"--tff", "--nal-hrd", "vbr"} << "f" << "";
}

void TestX264Options::hrdAndInterlacing()
{
    QFETCH(bool, bluRay);
    QFETCH(QString, output);
    QFETCH(X264Settings, settings);
    QFETCH(QStringList, expected);
    QFETCH(QString, flags);
    QFETCH(QString, message);
    auto model = modelWith(settings);
    MessageRecorder messages;
    QStringList args;
    bool pulldown = false;
    bool interlaced = false;
    bool fake = false;
    // Has to run before the interlacing builder, as in oneCall(), so that both work on one list
    // and the HRD mode can be checked for the call as a whole.
    appendX264BluRayOptions(*model, args, bluRay, output, pulldown);
    appendX264Interlacing(*model, args, output, bluRay, interlaced, fake);
    QCOMPARE(args, expected);
    // Stated separately from the full comparison to name the rule itself: x264 must not be given
    // two HRD modes in one call.
    QVERIFY(args.count("--nal-hrd") <= 1);
    QCOMPARE(pulldown, flags.contains('p'));
    QCOMPARE(interlaced, flags.contains('i'));
    QCOMPARE(fake, flags.contains('f'));
    // Rows without an expected message must stay silent about the HRD mode; the others must log
    // their message exactly once, although two builders run.
    if (message.isEmpty())
        QVERIFY(!messages.contains(LOG, "--nal-hrd"));
    else
        QCOMPARE(messages.containing(LOG, message).size(), 1);
}

void TestX264Options::mvRange_data()
{
    QTest::addColumn<bool>("bluRay");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("automatic") << false << "automatic" << QStringList{"--mvrange", "-1"};
    // Blu-ray has an upper limit of 511, used both for the automatic choice and for 512. The
    // smaller 256 below passes unchanged, while without Blu-ray 512 stays and automatic is written
    // as -1.
    QTest::newRow("Blu-ray automatic") << true << "automatic" << QStringList{"--mvrange", "511"};
    QTest::newRow("Blu-ray 512") << true << "512 (level 3.1-5.1)" << QStringList{"--mvrange", "511"};
    // The value is the leading number of the text; the level range in brackets is there for the
    // user and must not reach x264.
    QTest::newRow("512") << false << "512 (level 3.1-5.1)" << QStringList{"--mvrange", "512"};
    QTest::newRow("Blu-ray 256") << true << "256 (level 2.1-3)" << QStringList{"--mvrange", "256"};
    QTest::newRow("64") << false << "64 (level 1,1b)" << QStringList{"--mvrange", "64"};
}

void TestX264Options::mvRange()
{
    QFETCH(bool, bluRay);
    QFETCH(QString, range);
    QFETCH(QStringList, expected);
    auto model = modelWith({{"motionVectorRange", range}});
    QStringList args;
    appendX264MvRange(*model, args, bluRay);
    QCOMPARE(args, expected);
}

void TestX264Options::quantizationExtras_data()
{
    QTest::addColumn<X264Settings>("settings");
    QTest::addColumn<QString>("flags"); // b Blu-ray, p pulldown, i interlaced, f fake interlaced, a AVC-Intra
    QTest::addColumn<QStringList>("expected");

    // The part common to all rows. --aud goes in front of it, and the refresh, picture structure
    // and matrix options come after it.
    const QStringList base{"--nr", "0", "--deadzone-inter", "21", "--deadzone-intra", "11"};
    QTest::newRow("default") << X264Settings{} << "" << base + QStringList{"--cqm", "flat"};
    QTest::newRow("aud") << X264Settings{{"aud", true}} << "" << QStringList{"--aud"} + base + QStringList{"--cqm", "flat"};
    // The flag b suppresses --aud in this builder although the setting is on.
    QTest::newRow("Blu-ray writes no aud here") << X264Settings{{"aud", true}} << "b" << base + QStringList{"--cqm", "flat"};
    QTest::newRow("jvt") << X264Settings{{"quantMatrix", "jvt"}} << "" << base + QStringList{"--cqm", "jvt"};
    QTest::newRow("custom matrix")
        << X264Settings{{"quantMatrix", "custom"}, {"customQuantizerMatrix", "/m/my matrix.cfg"}} << ""
        << base + QStringList{"--cqmfile", "/m/my matrix.cfg"};
    // A custom matrix without a file writes neither --cqmfile nor --cqm. AVC-Intra in the next row
    // has the same effect even when a file is named.
    QTest::newRow("custom matrix, no path") << X264Settings{{"quantMatrix", "custom"}} << "" << base;
    QTest::newRow("custom matrix under AVC-Intra")
        << X264Settings{{"quantMatrix", "custom"}, {"customQuantizerMatrix", "/m/x.cfg"}} << "a" << base;
    QTest::newRow("intra refresh and pic struct")
        << X264Settings{{"intraRefresh", true}, {"picStruct", true}, {"quantMatrix", "custom"}} << ""
        << base + QStringList{"--intra-refresh", "--pic-struct"};
    // Picture structure is left out when pulldown, interlacing or fake interlacing is active; this
    // row and the two after it take one of these flags each.
    QTest::newRow("no pic struct with pulldown") << X264Settings{{"picStruct", true}} << "bp"
                                                 << base + QStringList{"--cqm", "flat"};
    QTest::newRow("no pic struct interlaced") << X264Settings{{"picStruct", true}} << "i"
                                              << base + QStringList{"--cqm", "flat"};
    QTest::newRow("no pic struct fake interlaced") << X264Settings{{"picStruct", true}} << "f"
                                                   << base + QStringList{"--cqm", "flat"};
}

void TestX264Options::quantizationExtras()
{
    QFETCH(X264Settings, settings);
    QFETCH(QString, flags);
    QFETCH(QStringList, expected);
    auto model = modelWith(settings);
    QStringList args;
    // Letters keep the rows short, and contains() turns them into the five positional flags. A
    // letter that is not listed in the column's comment would be ignored without notice.
    appendX264QuantizationExtras(*model, args, flags.contains('b'), flags.contains('p'), flags.contains('i'),
                                 flags.contains('f'), flags.contains('a'));
    QCOMPARE(args, expected);
}

// ---- input, output, additions

void TestX264Options::addition_data()
{
    QTest::addColumn<QString>("addition");
    QTest::addColumn<QString>("position");
    // Two lists are needed because the position decides what happens: at "Start" the builder
    // appends the arguments itself, at "End" it just hands them back and the caller has to append
    // them, as oneCall() does.
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QStringList>("handedBack");
    QTest::addColumn<bool>("refused");

    QTest::newRow("none") << "" << "Start" << QStringList{} << QStringList{} << false;
    // Blanks at the ends and repeated blanks between the parts produce no empty arguments.
    QTest::newRow("several options at the start")
        << "  --aq-mode 2   --psy-rd 1.0:0.15 " << "Start" << QStringList{"--aq-mode", "2", "--psy-rd", "1.0:0.15"}
        << QStringList{"--aq-mode", "2", "--psy-rd", "1.0:0.15"} << false;
    QTest::newRow("at the end: handed back only") << "--colorprim bt709" << "End" << QStringList{}
                                                  << QStringList{"--colorprim", "bt709"} << false;
    // The quotes hold the value together as one argument and are themselves removed.
    QTest::newRow("quoted value stays one")
        << "--vf \"crop:0,8,0,8/resize:width=320\" --ssim" << "Start"
        << QStringList{"--vf", "crop:0,8,0,8/resize:width=320", "--ssim"}
        << QStringList{"--vf", "crop:0,8,0,8/resize:width=320", "--ssim"} << false;
    // A quote that is not closed leaves the split undefined, so the whole addition is refused and
    // both lists stay empty.
    QTest::newRow("open quote") << "--vf \"crop:0,8,0,8" << "Start" << QStringList{} << QStringList{} << true;
}

void TestX264Options::addition()
{
    QFETCH(QString, addition);
    QFETCH(QString, position);
    QFETCH(QStringList, appended);
    QFETCH(QStringList, handedBack);
    QFETCH(bool, refused);
    auto model = modelWith({{"commandLineAddition", addition}, {"insertClAt", position}});
    QStringList args{"--profile", "high"};
    // Pre-filled so that the empty and refused rows prove that the list is reset and not merely
    // left alone.
    QStringList back{"stale"};
    QString where;
    QString refusal;
    QCOMPARE(appendX264AdditionAtStart(*model, args, back, where, refusal), !refused);
    QCOMPARE(args, (QStringList{"--profile", "high"} + appended));
    QCOMPARE(back, handedBack);
    // The position is reported in all rows, including the refused one.
    QCOMPARE(where, position);
    QCOMPARE(refusal.isEmpty(), !refused);
}

void TestX264Options::inputAndTimecodes_data()
{
    // Three situations have to be told apart: no stream at all, a stream without time codes, and a
    // stream that carries them. The "-" marks the first, an empty second column the second.
    QTest::addColumn<QString>("streamRateMode"); // "-" for no stream
    QTest::addColumn<QString>("streamTimecodes");
    QTest::addColumn<bool>("y4m");
    QTest::addColumn<X264Settings>("settings");
    QTest::addColumn<QStringList>("expected");

    const X264Settings hd{{"videoWidth", "1920"}, {"videoHeight", "1080"}};
    auto with = [&](std::initializer_list<QPair<QString, QVariant>> more) {
        X264Settings settings = hd;
        for (const auto &entry : more)
            settings << entry;
        return settings;
    };
    // The rate is written as a fraction: the default of 25 frames becomes 25000/1000, while 29.97
    // in the next row has its own exact fraction, 30000/1001.
    QTest::newRow("no stream") << "-" << "" << false << hd << QStringList{"--fps", "25000/1000", "--input-res", "1920x1080"};
    QTest::newRow("ntsc rate") << "CFR" << "" << false << with({{"videoFramerate", "29.97"}})
                               << QStringList{"--fps", "30000/1001", "--input-res", "1920x1080"};
    // A YUV4MPEG2 stream carries its picture size in its header, so --demuxer y4m takes the place
    // of --input-res.
    QTest::newRow("y4m") << "-" << "" << true << hd << QStringList{"--fps", "25000/1000", "--demuxer", "y4m"};
    QTest::newRow("no frame rate") << "-" << "" << false << with({{"videoFramerate", ""}})
                                   << QStringList{"--input-res", "1920x1080"};
    // Time codes define the timing, so --fps disappears. INPUTTIMECODES is a fixed text that the
    // builder writes where the path of the extracted file belongs.
    QTest::newRow("input time codes used")
        << "VFR" << "tc" << false << with({{"timeCodesFromInput", true}, {"forceCfr", true}})
        << QStringList{"--input-res", "1920x1080", "--tcfile-in", "INPUTTIMECODES", "--force-cfr"};
    // Input that carries time codes which are not used still needs a frame rate.
    QTest::newRow("input time codes not used")
        << "VFR" << "tc" << false << hd << QStringList{"--fps", "25000/1000", "--input-res", "1920x1080"};
    QTest::newRow("time-code file")
        << "CFR" << "" << false << with({{"timecodeInput", "/t/in.txt"}})
        << QStringList{"--input-res", "1920x1080", "--tcfile-in", "/t/in.txt"};
    // Both sources of time codes are offered, and the file named by the user wins. --tcfile-in and
    // --force-cfr must still appear just once.
    QTest::newRow("time-code file beats input time codes")
        << "VFR" << "tc" << false << with({{"timecodeInput", "/t/in.txt"}, {"forceCfr", true}})
        << QStringList{"--input-res", "1920x1080", "--tcfile-in", "/t/in.txt", "--force-cfr"};
    QTest::newRow("variable rate without time codes: force-cfr once")
        << "VFR" << "" << false << with({{"forceCfr", true}})
        << QStringList{"--fps", "25000/1000", "--input-res", "1920x1080", "--force-cfr"};
    QTest::newRow("force cfr") << "CFR" << "" << false << with({{"forceCfr", true}})
                               << QStringList{"--fps", "25000/1000", "--input-res", "1920x1080", "--force-cfr"};
    QTest::newRow("time-code output")
        << "-" << "" << true << with({{"timecodeOutput", "/t/out times.txt"}})
        << QStringList{"--fps", "25000/1000", "--demuxer", "y4m", "--tcfile-out", "/t/out times.txt"};
}

void TestX264Options::inputAndTimecodes()
{
    QFETCH(QString, streamRateMode);
    QFETCH(QString, streamTimecodes);
    QFETCH(bool, y4m);
    QFETCH(X264Settings, settings);
    QFETCH(QStringList, expected);
    auto model = modelWith(settings);
    // Stays null for "-", which the builder has to accept. The pointer owns the node until the end
    // of the function, so the raw pointer given to the builder remains valid during the call.
    std::unique_ptr<StreamNode> stream;
    if (streamRateMode != "-") {
        stream = std::make_unique<StreamNode>(nullptr, "/v/in.mkv");
        stream->setData("Video", new DataNode("Video"));
        stream->addString("Frame rate mode", streamRateMode);
        // Adding the entry just when there is a text keeps a stream without time codes different
        // from one with an empty entry.
        if (!streamTimecodes.isEmpty())
            stream->addString("timecode", streamTimecodes);
    }
    QStringList args;
    appendX264InputAndTimecodes(*model, args, stream.get(), y4m);
    QCOMPARE(args, expected);
}

void TestX264Options::statsFile_data()
{
    QTest::addColumn<QString>("statisticFile");
    QTest::addColumn<QString>("tempFolder");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("expected");

    QTest::newRow("own file") << "/s/film.stats" << "/tmp/work" << "/v/movie.mkv" << "/s/film.stats";
    // The name is built from the output's base name: /v/movie.mkv loses its folder and extension
    // and becomes movie.stats in the temporary folder.
    QTest::newRow("from output") << "" << "/tmp/work" << "/v/movie.mkv" << "/tmp/work/movie.stats";
    QTest::newRow("temporary folder with trailing slash") << "" << "/tmp/work/" << "/v/movie.mkv"
                                                          << "/tmp/work/movie.stats";
    // A backslash is part of a Linux name, not a separator.
    QTest::newRow("backslash in folder") << "" << "/tmp/a\\b" << "/v/movie.mkv" << "/tmp/a\\b/movie.stats";
    // Without a folder the result is a bare file name and not one at the root, as gluing a slash
    // in front would give.
    QTest::newRow("no temporary folder") << "" << "" << "/v/movie.mkv" << "movie.stats";
    // With no output there is nothing to derive a name from, so a readable text takes the place of
    // the path and --stats still has a value.
    QTest::newRow("no output") << "" << "/tmp/work" << "" << "PATH TO THE .stats FILE";
}

void TestX264Options::statsFile()
{
    QFETCH(QString, statisticFile);
    QFETCH(QString, tempFolder);
    QFETCH(QString, output);
    QFETCH(QString, expected);
    auto model = modelWith({{"statisticFile", statisticFile}});
    QStringList args;
    appendX264StatsFile(*model, args, tempFolder, output);
    QCOMPARE(args, (QStringList{"--stats", expected}));
}

// ---- names that must stay one argument

void TestX264Options::hostileNamesStaySingleArguments_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("name");

    // The names cover different ways of losing the boundaries: text that is an option itself, an
    // escaped quote followed by an option, %1 as used by QString::arg, and ### as used between
    // zones.
    const QStringList names{hostileName, "/tmp/a b/c d.mkv", "/tmp/\"quoted\"", "--output x", "/tmp/x\\\" --output y",
                            "/tmp/%1 ### :*: | ;.txt"};
    // Five options times six names make 30 rows, named by option and index, such as "--stats 3".
    for (const char *option : {"--qpfile", "--cqmfile", "--stats", "--tcfile-in", "--tcfile-out"}) {
        for (int i = 0; i < names.size(); ++i)
            QTest::addRow("%s %d", option, i) << QString(option) << names.at(i);
    }
}

void TestX264Options::hostileNamesStaySingleArguments()
{
    QFETCH(QString, option);
    QFETCH(QString, name);
    // One name goes into all five settings, so any builder that handles it badly also disturbs the
    // list seen by the rows of the other options.
    auto model = modelWith({{"quantizerFrameAssignement", name},
                            {"quantMatrix", "custom"},
                            {"customQuantizerMatrix", name},
                            {"statisticFile", name},
                            {"timecodeInput", name},
                            {"timecodeOutput", name}});
    // The program name takes index 0. An option must therefore be found at index 1 or later, and
    // the -1 that indexOf returns for a missing option fails the same check.
    QStringList args{"x264"};
    appendX264QpFile(*model, args);
    appendX264QuantizationExtras(*model, args, false, false, false, false, false);
    appendX264StatsFile(*model, args, "/tmp", "/v/out.mkv");
    appendX264InputAndTimecodes(*model, args, nullptr, false);

    const int at = args.indexOf(option);
    QVERIFY2(at > 0, qPrintable(args.join('|')));
    // The whole name has to be the very next item, which rules out splitting, quoting and escaping
    // inside the list.
    QCOMPARE(args.value(at + 1), name);
    QCOMPARE(args.count(option), 1);
    // The call text made from the list splits back into exactly these arguments.
    QString error;
    const QString text = CommandText::join(args, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(CommandText::splitArguments(text), args);
    // contains() compares complete items. A name such as "--output x" may be in the list as one
    // item, but --output must not stand alone.
    QVERIFY(!args.contains("--output"));
}

// ---- the middle group

void TestX264Options::encodingOptionsInOrder()
{
    // Values are chosen so that the groups leave traces. By the rule in plainBuilders_data, 4 CPUs
    // give (6 + 3) / 4 = 2 lookahead threads, so the stored 3 is written, while the sync lookahead
    // of 9 equals the automatic value and stays out.
    auto model = modelWith({{"cpuCount", 4},
                            {"videoHeight", "1080"},
                            {"syncLookahead", 9},
                            {"lookaheadThreadValue", 3},
                            {"sliceLimit", "restricted by slices per frame"},
                            {"interlaced", true},
                            {"zones", "0,10,q=20"},
                            {"psychovisualRateDistortion.enabled", true},
                            {"aud", true}});
    QStringList args;
    QString refusal = "stale";
    // The first true stands for average bitrate and brings in --ratetol; the second says that a
    // level was set and brings in the VBV limits. The argument order is easiest to read from the
    // named variables in oneCall().
    QVERIFY(appendX264EncodingOptions(*model, args, true, false, "/v/out.mkv", false, true, false, false, refusal));
    QVERIFY(refusal.isEmpty());
    const QStringList expected{
        "--lookahead-threads", "3", "--ratetol", "2", "--cplxblur", "20", "--qcomp", "0.5", "--qblur", "0.5",
        "--mbtree", "--rc-lookahead", "40", "--ipratio", "1.4", "--pbratio", "1.3", "--chroma-qp-offset", "0",
        "--slices", "4", "--tff", "--nal-hrd", "vbr", "--qpmin", "0", "--qpmax", "69", "--qpstep", "4",
        "--zones", "0,10,q=20", "--partitions", "i4x4,p8x8,b8x8", "--8x8dct", "--no-fast-pskip", "--me", "hex",
        "--merange", "16", "--mvrange", "-1", "--subme", "5", "--cabac", "--trellis", "0", "--psy-rd", "0.8:0.0",
        "--weightp", "1", "--aq-mode", "2", "--aq-strength", "1", "--vbv-maxrate", "62500", "--vbv-bufsize", "78125", "--aud", "--nr", "0",
        "--deadzone-inter", "21", "--deadzone-intra", "11", "--cqm", "flat"};
    // Compares the full list, so a builder moved to another place in the group fails here even if
    // its own options are still right.
    QCOMPARE(args, expected);
}

void TestX264Options::encodingOptionsPassZoneRefusalOn()
{
    auto model = modelWith({{"zones", "0,10,q=20 --output /tmp/evil"}});
    QStringList args;
    QString refusal;
    // Refused zones make the function return false, but the list is filled all the same. A caller
    // has to look at the result, since the list alone does not show that something was refused.
    QVERIFY(!appendX264EncodingOptions(*model, args, false, false, QString(), false, false, false, false, refusal));
    QVERIFY(refusal.contains("0,10,q=20 --output"));
    QVERIFY(!args.contains("--zones"));
    // Joining the list first finds the text inside longer arguments as well, which contains() on
    // the list would miss.
    QVERIFY(!args.join(' ').contains("evil"));
    // The rest of the group is still there.
    QVERIFY(args.contains("--partitions"));
    QVERIFY(args.contains("--cqm"));
}

// ---- the real x264

namespace {

// Every builder group in the order of a call, with the mode flags of a
// one-pass encode; x264 reads the YUV4MPEG2 clip itself.
QStringList oneCall(const x264Model &model, const QString &mode, bool bluRay, const QString &finalOutput,
                    const QString &tempFolder)
{
    // Three one-pass modes are supported. The flags for two-pass, second pass and first pass are
    // passed as false below, so no --pass is written and x264 keeps no statistics.
    const bool cq = mode == "cq";
    const bool crf = mode == "crf";
    const bool abr = mode == "abr";
    const QString profile = model.getString("avcProfile");
    QStringList args;
    appendX264RateControl(model, args, profile, cq, crf, false, false, abr, false);
    bool levelSet = false;
    // Must come before the encoding options, because levelSet decides there whether VBV limits are
    // written.
    appendX264ProfileAndLevel(model, args, model.getString("avcLevel"), profile, levelSet);
    bool pulldown = false;
    // Fills pulldown, which the encoding options need to leave out the picture structure flag.
    appendX264BluRayOptions(model, args, bluRay, finalOutput, pulldown);
    QStringList addition;
    QString position;
    QString refusal;
    // A refused addition or refused zones end in an empty list, which the test recognises with its
    // isEmpty check before x264 is started.
    if (!appendX264AdditionAtStart(model, args, addition, position, refusal))
        return {};
    appendX264FramePacking(model, args);
    appendX264References(model, args);
    appendX264GopSize(model, args);
    // The scene change value is put in directly here and not by one of the builders.
    args << "--scenecut" << model.getString("sceneChange");
    appendX264BFrameOptions(model, args);
    if (!appendX264EncodingOptions(model, args, abr, bluRay, finalOutput, cq, levelSet, pulldown, false, refusal))
        return {};
    appendX264Threads(model, args);
    appendSarOption(model, args);
    appendX264QpFile(model, args);
    appendX264Deblock(model, args);
    appendX264MiscOptions(model, args);
    appendX264Vui(model, args);
    appendX264StatsFile(model, args, tempFolder, finalOutput);
    appendX264OutputColorSpace(model, args);
    if (model.getBool("setInputRange"))
        appendX264InputRange(model, args);
    // No stream is given and y4m is true, so the call gets --demuxer y4m and no --input-res; size
    // and format come from the clip's header.
    appendX264InputAndTimecodes(model, args, nullptr, true);
    // At "Start" the builder has appended the addition already, so appending it again in that case
    // would double the options.
    if (position == "End")
        args << addition;
    appendX264OpenCL(model, args);
    return args;
}

} // namespace

void TestX264Options::realX264AcceptsTheOptions_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("bluRay");
    QTest::addColumn<QString>("finalOutput");
    QTest::addColumn<X264Settings>("settings");

    // Switching createQpFile off keeps the fixed text GENERATED_QP_FILE out of a call that is
    // really executed. The test then names a real file of its own.
    const X264Settings clip{{"videoWidth", "320"}, {"videoHeight", "240"}, {"createQpFile", false}};
    auto with = [&](std::initializer_list<QPair<QString, QVariant>> more) {
        X264Settings settings = clip;
        for (const auto &entry : more)
            settings << entry;
        return settings;
    };
    QTest::newRow("crf defaults") << "crf" << false << "/v/film.mkv" << clip;
    QTest::newRow("average bitrate, slices, no b-frames")
        << "abr" << false << "/v/film.mkv"
        << with({{"sliceLimit", "restricted by slice size (byte)"}, {"sliceSize", 500}, {"maxBFrames", 0}, {"openGop", true}});
    // Combines the cases that could lead to two HRD modes: CBR, interlacing and an .mp4 target.
    // The VBV limit of 1500 matches the default bit rate used by the abr mode.
    QTest::newRow("interlaced cbr HRD to mp4")
        << "abr" << false << "/v/film.mp4"
        << with({{"interlaced", true}, {"cbrHD", true}, {"vbvMaxBitrate", 1500}, {"vbvMaxBuffer", 3000}});
    QTest::newRow("Blu-ray with pulldown")
        << "crf" << true << "/v/film.m2ts"
        << with({{"pulldown", true}, {"pulldownValue", "32"}, {"videoFramerate", "23.976"}, {"aud", true},
                 {"vbvMaxBitrate", 40000}, {"vbvMaxBuffer", 30000}});
    // The profile has to be High4:4:4, since lossless is ignored under High. The colour space
    // choices are listed ahead of the chosen i444 for the same reason as in plainBuilders_data.
    QTest::newRow("lossless 4:4:4, CAVLC")
        << "cq" << false << "/v/film.mkv"
        << with({{"avcProfile", "High4:4:4"}, {"lossless", true}, {"entropyCoding", "CAVLC"},
                 {"outputColorSpace.elements", QStringList{"i420", "i422", "i444"}}, {"outputColorSpace", "i444"},
                 {"avcLevel", "unrestricted"}});
    // Switches on as many analysis and signalling options as fit into one call, to show that x264
    // accepts them together. showMbTypes is included because the test checks that it does not lead
    // to --visualize.
    QTest::newRow("every analysis choice")
        << "crf" << false << "/v/film.mkv"
        << with({{"zones", "0,4,q=20 ### 5,9,b=0.5"},
                 {"i8x8", true},
                 {"p4x4", true},
                 {"fastP-skip", true},
                 {"fullPixelPrecision", "multi-hexagonal"},
                 {"motionVectorRange", "512 (level 3.1-5.1)"},
                 {"subPixelPrecision", x264SubpixelModes.at(10)},
                 {"trellisQuantization", "always"},
                 {"psychovisualRateDistortion.enabled", true},
                 {"psychovisualTrellis.enabled", true},
                 {"adaptiveQuantization", "automatic2"},
                 {"adaptiveQuantizationStrength", 1.0},
                 {"weightedP", "refs+dupl"},
                 {"bFramePyramid", "strict"},
                 {"bFrameMode", "spatial"},
                 {"adaptiveBFrameDecision", "optimal"},
                 {"gopMaximum", 0},
                 {"stereoscopic", true},
                 {"stereoscopicValue", "top bottom"},
                 {"quantMatrix", "jvt"},
                 {"noiseReduction", 100},
                 {"deblockingStrength", -2},
                 {"deblockingThreshold", 1},
                 {"calculatePSNR", true},
                 {"calculateSSIM", true},
                 {"spsPps", true},
                 {"spsPpsValue", 3},
                 {"showMbTypes", true},
                 {"constrainIntra", true},
                 {"vuiOverscan", true},
                 {"vuiOverscanValue", "show"},
                 {"vuiColorPrimes", true},
                 {"vuiColorPrimesValue", "bt709"},
                 {"vuiTransfer", true},
                 {"vuiTransferValue", "bt709"},
                 {"vuiColorMatrixValue", "bt709"},
                 {"vuiChromaLocation", true},
                 {"vuiChromaLocationValue", 1},
                 {"setInputRange", true},
                 {"inputrange", "pc"},
                 {"threads", 2},
                 {"lookaheadThreadValue", 2},
                 {"syncLookahead", 4},
                 {"x264SupportFadeCompensate", false},
                 {"picStruct", true},
                 {"commandLineAddition", "--no-progress"},
                 {"insertClAt", "End"}});
}

void TestX264Options::realX264AcceptsTheOptions()
{
    QFETCH(QString, mode);
    QFETCH(bool, bluRay);
    QFETCH(QString, finalOutput);
    QFETCH(X264Settings, settings);
    const QString clip = TestMedia::y4mClip();
    QVERIFY(!clip.isEmpty());
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // Names x264 reads and writes hold blanks, quotes and option texts.
    const QString qpFile = work.filePath("my \"keys\" --output x.qp");
    const QString timecodes = work.filePath("times 'out' --stats y.txt");
    QFile qp(qpFile);
    QVERIFY(qp.open(QIODevice::WriteOnly));
    // The file must hold valid content, since x264 reads it during the encode: one line per frame
    // with number and type.
    qp.write("0 I\n5 I\n");
    // Closing writes the buffered text to disk; x264 would otherwise find an empty file.
    qp.close();
    auto model = modelWith(settings);
    // These paths lie in the temporary folder and are unknown when the rows are built, so they are
    // applied afterwards on top of the row's settings.
    applyX264Settings(*model, {{"quantizerFrameAssignement", qpFile}, {"timecodeOutput", timecodes}});

    QStringList args = oneCall(*model, mode, bluRay, finalOutput, work.path());
    QVERIFY(!args.isEmpty());
    QVERIFY(!args.contains("--visualize"));
    QVERIFY(!args.contains("--fade-compensate"));
    const QString encoded = work.filePath("film out.264");
    // The clip goes last as the one argument without an option. These arguments follow even an
    // addition placed at the end.
    args << "--quiet" << "--output" << encoded << clip;

    ToolProcess x264;
    // Program and arguments are passed separately, so the quotes and blanks in the names need no
    // escaping here.
    x264.setCommand("x264", args);
    // It writes its output, statistics and time codes into the test's folder.
    x264.setWriteConfinement({work.path()}, {});
    x264.setCollectOutput(true);
    // Set up before start(), so that the signal is not lost if x264 ends quickly.
    QSignalSpy finished(&x264, &ToolProcess::finished);
    QVERIFY(x264.start());
    // wait() runs the event loop until the signal arrives and returns false on a timeout, so a
    // hanging x264 fails the test instead of blocking it.
    QVERIFY(finished.wait(TestTimeouts::ms(60000)));
    const auto outcome = finished.first().first().value<ToolProcess::Outcome>();
    QVERIFY(finished.first().first().canConvert<ToolProcess::Outcome>());
    // On failure the message shows the complete call as text together with what x264 wrote to
    // standard error, enough to repeat it by hand.
    QVERIFY2(outcome.succeeded(), qPrintable(CommandText::join(QStringList{"x264"} + args) + "\n"
                                             + x264.collectedText(ToolProcess::Channel::StandardError)));
    QVERIFY(QFileInfo(encoded).size() > 0);
    // Proves that x264 received the name with quotes and option text unchanged, because the file
    // exists under exactly that name.
    QVERIFY(QFileInfo::exists(timecodes));
    // Nothing was written under a name cut out of the hostile ones.
    QCOMPARE(QDir(work.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 3);
}

// Creates an application object without a GUI, so the tests run without a display while the event
// loop needed for the process signals is available.
QTEST_GUILESS_MAIN(TestX264Options)
#include "tst_x264options.moc"
