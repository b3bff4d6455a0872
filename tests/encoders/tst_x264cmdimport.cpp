/*
 * Checks that a pasted x264 command line ends up in the x264 model as expected, and that encoding
 * from the model gives the same settings as encoding with the line. The quick tests build a model,
 * its mediator and the importer, feed in one line, then compare model fields as text and the
 * messages caught by a recorder. Two tests build a second model through the mediator's own preset
 * and tune calls and use it as the reference, so preset values are not copied into the test. The
 * last test runs the real x264 twice and compares the settings that mediainfo reads from the two
 * streams. It therefore needs both programs to be callable, while the others work on the model
 * alone.
 */
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/X264CommandLine.h"
#include "encoders/x264/X264CommandLineImporter.h"
#include "encoders/x264/x264Model.h"
#include "encoders/x264/x264ModelGuiMediator.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Field name and expected text, in the order they are checked.
using Fields = QList<QPair<QString, QString>>;

namespace {

// Fields are compared through getString(), so a boolean is expected as one of these two words.
const QString on = QStringLiteral("true");
const QString off = QStringLiteral("false");

// Stops at the first field that differs and names it. QFAIL returns from this helper only, so the
// calling test goes on to its next check after a mismatch; the test function is still recorded as
// failed.
void compareFields(const VidraxModel &model, const Fields &expected)
{
    for (const auto &field : expected) {
        // The comparison is between texts, not numbers: an option written as 1.0 is expected back
        // as "1", because the model formats the stored number itself.
        const QString actual = model.getString(field.first);
        if (actual != field.second)
            QFAIL(qPrintable(QStringLiteral("%1 is \"%2\", expected \"%3\"").arg(field.first, actual, field.second)));
    }
}

// Rate control texts are taken from the program's own table by index. As the rows use them: 0 is a
// second pass without stats, 1 a first pass, 2 a second pass with stats, 3 bitrate alone, 4 a rate
// factor, 5 a quantizer. Reordering the table changes what the rows expect.
QString mode(int index)
{
    return x264RateControlModes.at(index);
}

// The index is the number given to --subme, so the table has to hold its entries in that order,
// from 0 up to the 11 used below.
QString subme(int mode)
{
    return x264SubpixelModes.at(mode);
}

// The import's own errors: without a tab, the mediator reports that it has
// no widgets to follow the model.
QStringList importErrors(const MessageRecorder &recorder)
{
    // The remaining texts keep the recorder's order. The callers compare whole lists, so an extra,
    // missing or reordered error fails the test just as a changed wording does.
    QStringList errors;
    for (const QString &text : recorder.texts(ERROR)) {
        if (!text.startsWith(QLatin1String("x264Mediator: ")))
            errors << text;
    }
    return errors;
}

// The items of the settings text x264 wrote into a stream, by key.
QMap<QString, QString> encodingSettings(const QString &path)
{
    // An empty map stands for a failed mediainfo run as well as for a stream without settings. The
    // caller has to rule that out, since two empty maps would compare as equal.
    QMap<QString, QString> items;
    const CommandRun::Result analysed = CommandRun::run(QStringLiteral("mediainfo --Output=JSON %1").arg(quotePath(path)));
    if (!analysed.succeeded())
        return items;
    // A missing key or broken JSON yields empty objects and arrays along this chain, not an error,
    // so the loop below then simply has nothing to visit.
    const QJsonArray tracks = QJsonDocument::fromJson(analysed.standardOutput.toUtf8())
                                  .object()
                                  .value(QLatin1String("media"))
                                  .toObject()
                                  .value(QLatin1String("track"))
                                  .toArray();
    for (const QJsonValue &track : tracks) {
        // A track without this entry gives an empty string, which splits into no items, so such
        // tracks need no test of their own.
        const QString settings = track.toObject().value(QLatin1String("Encoded_Library_Settings")).toString();
        for (const QString &item : settings.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            // The first equals sign is the cut, so "a=b,c=d" becomes key "a" with value "b,c=d".
            // An item without the sign (-1) or without a key before it (0) is dropped. Trimming
            // removes the blanks around the slashes, and a key met twice keeps its last value.
            const int equals = item.indexOf(QLatin1Char('='));
            if (equals > 0)
                items.insert(item.left(equals).trimmed(), item.mid(equals + 1).trimmed());
        }
    }
    return items;
}

// A model with its tab mediator and the importer the tab owns.
struct ImportFixture
{
    // The order of these three members matters: C++ constructs them as declared and destroys them
    // in reverse, so the model exists before the mediator that points to it, and the mediator
    // before the importer that points to it.
    x264Model model;
    x264ModelGuiMediator mediator{nullptr, &model};
    X264CommandLineImporter importer{nullptr, &mediator};
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. A new test therefore has to be declared under the private slots, or it is never called.
class TestX264CommandLineImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void options_data();
    void options();

    void emptyInputChangesNothing_data();
    void emptyInputChangesNothing();
    void startsFromTheMediumPreset();
    void presetsAndTunesApplyWhereTheyStand_data();
    void presetsAndTunesApplyWhereTheyStand();
    void zonesAndAdditionsAppend();
    void matrixFiles();
    void importerFacts();

    void importedLineEncodesLikeTheLine_data();
    void importedLineEncodesLikeTheLine();

private:
    // Shared by the matrix file test and the encoding test, and removed with its contents when the
    // test object is destroyed. The rows of the encoding test reuse the same file names in it, so
    // each row writes over the streams of the one before.
    QTemporaryDir m_dir;
};

// Runs once before the other slots. If a check fails here, Qt Test skips the test functions, so
// none of them runs without its folder or the loaded tables.
void TestX264CommandLineImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    loadResources(); // the level tables
}

// One row is one pasted line, the fields to check after it and the exact errors it should raise.
// Fields a line does not name hold what the medium preset wrote, which is why refused values are
// expected to leave, for example, maxBFrames at 3. Rows with an empty field list check the errors
// alone.
void TestX264CommandLineImport::options_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Fields>("expected");
    QTest::addColumn<QStringList>("errors");

    // ---- rate control
    QTest::newRow("crf") << "--crf 20" << Fields{{"encodingTyp", mode(4)}, {"rateFactor", "20"}} << QStringList();
    QTest::newRow("program word") << "program --crf 20.5" << Fields{{"encodingTyp", mode(4)}, {"rateFactor", "20.5"}}
                                  << QStringList();
    QTest::newRow("program, output and input names passed over")
        << "x264 --crf 21 -o out.264 in.y4m" << Fields{{"encodingTyp", mode(4)}, {"rateFactor", "21"}}
        << QStringList();
    // This row and the next give the same options in opposite order and expect the same mode:
    // --pass and --bitrate have to work out the mode together, whichever comes first.
    QTest::newRow("first pass with stats") << "--pass 1 --stats s.log --bitrate 1000"
                                           << Fields{{"encodingTyp", mode(1)}, {"bitrate", "1000"}} << QStringList();
    QTest::newRow("bitrate before pass") << "--bitrate 1000 -p 1 --stats s.log"
                                         << Fields{{"encodingTyp", mode(1)}, {"bitrate", "1000"}} << QStringList();
    QTest::newRow("second pass without stats") << "--pass 2" << Fields{{"encodingTyp", mode(0)}} << QStringList();
    QTest::newRow("second pass with stats") << "--pass 2 --stats \"my stats.log\""
                                            << Fields{{"encodingTyp", mode(2)}} << QStringList();
    // A first pass without a bitrate must not replace the rate factor mode that --crf has already
    // chosen.
    QTest::newRow("crf then first pass") << "--crf 18 --pass 1" << Fields{{"encodingTyp", mode(4)}}
                                         << QStringList();
    QTest::newRow("bitrate alone") << "--bitrate 2000" << Fields{{"encodingTyp", mode(3)}, {"bitrate", "2000"}}
                                   << QStringList();
    QTest::newRow("unknown pass") << "--crf 20 --pass 3" << Fields{{"encodingTyp", mode(4)}}
                                  << QStringList{"3 with an unknown value: 3"};
    QTest::newRow("pass without value") << "--pass" << Fields() << QStringList{"--pass without a value detected!"};
    // Lossless depends on how the zero is written: "0" turns it on, while "0.0" in the next row is
    // an ordinary quantizer with lossless off.
    QTest::newRow("lossless quantizer") << "-q 0" << Fields{{"encodingTyp", mode(5)}, {"lossless", on}}
                                        << QStringList();
    QTest::newRow("quantizer 0.0 is not lossless")
        << "--qp 0.0" << Fields{{"encodingTyp", mode(5)}, {"lossless", off}} << QStringList();
    QTest::newRow("quantizer") << "--qp 25" << Fields{{"encodingTyp", mode(5)}, {"quantizer", "25"}, {"lossless", off}}
                               << QStringList();
    // The option switches the mode even though its value is missing, so the field changes and an
    // error is reported as well.
    QTest::newRow("crf as last token") << "--crf" << Fields{{"encodingTyp", mode(4)}}
                                       << QStringList{"--crf without a value detected!"};
    // --crf takes "--preset" as its value, which leaves "slow" as a stray word. No preset is
    // applied, the field stays at medium, and no error is raised.
    QTest::newRow("value is the next token whatever it is")
        << "--bitrate 900 --crf --preset slow" << Fields{{"encodingTyp", mode(4)}, {"x264Presets", "medium"}}
        << QStringList();

    // ---- numbers and switches
    QTest::newRow("numbers")
        << "--keyint 120 --min-keyint 12 -b 5 --b-bias 10 -r 4 --scenecut 30 --qpmin 10 --qpmax 50 --qpstep 3 "
           "--ipratio 1.5 --pbratio 1.2 --qcomp 0.7 --cplxblur 25 --qblur 0.6 --deadzone-inter 6 "
           "--deadzone-intra 8 --merange 24 --nr 100 --ratetol 1.5 --chroma-qp-offset 2"
        << Fields{{"gopMaximum", "120"},    {"gopMinimum", "12"},       {"maxBFrames", "5"},
                  {"boostBFrameFrequency", "10"}, {"maxReferences", "4"}, {"sceneChange", "30"},
                  {"quantizerMinimum", "10"}, {"quantizerMaximum", "50"}, {"quantizerDelta", "3"},
                  {"ipFactor", "1.5"},      {"pbFactor", "1.2"},        {"curveCompression", "0.7"},
                  {"preCC", "25"},          {"postCC", "0.6"},          {"deadzoneInter", "6"},
                  {"deadzoneIntra", "8"},   {"motionEstimationRange", "24"}, {"noiseReduction", "100"},
                  {"datarateFluctuation", "1.5"}, {"chromaBoost", "2"}}
        << QStringList();
    // Text that cannot be read as a number counts as 0 and is stored without an error. Compare the
    // rows below, where a real number outside the range leaves the field alone.
    QTest::newRow("number that is no number reads 0")
        << "--scenecut abc" << Fields{{"sceneChange", "0"}} << QStringList();
    // A number beyond what a field holds is refused by the field's range,
    // never converted into it; the rules that add such fields stay defined.
    QTest::newRow("bframes 1e308 is refused") << "--bframes 1e308" << Fields{{"maxBFrames", "3"}} << QStringList();
    // 4294967296 is 2 to the power of 32, which would wrap to 0 if it were cut down to 32 bits.
    // Expecting 3 shows that the value is refused before such a conversion; a wrapped value would
    // show up as 0.
    QTest::newRow("bframes beyond 32 bits is refused")
        << "--bframes 4294967296" << Fields{{"maxBFrames", "3"}} << QStringList();
    QTest::newRow("bframes -1e308 is refused") << "-b -1e308" << Fields{{"maxBFrames", "3"}} << QStringList();
    // Unlike 1e308, "inf" is not accepted as a number at all, so it follows the rule for
    // unreadable text and gives 0, not the old value 3.
    QTest::newRow("bframes inf is no number") << "--bframes inf" << Fields{{"maxBFrames", "0"}} << QStringList();
    QTest::newRow("number as last token") << "--bframes" << Fields{{"maxBFrames", "3"}}
                                          << QStringList{"--bframes without a value detected!"};
    // Giving the limits has to turn on keepVBV too, the flag that marks them as the user's own
    // values.
    QTest::newRow("vbv keeps its values") << "--crf 20 --vbv-maxrate 20000 --vbv-bufsize 25000"
                                          << Fields{{"vbvMaxBitrate", "20000"}, {"vbvMaxBuffer", "25000"},
                                                    {"keepVBV", on}}
                                          << QStringList();
    // Each of these options fills two fields: the value and the switch beside it. Importing the
    // value alone would leave the switch off.
    QTest::newRow("sps id and chroma location") << "--sps-id 3 --chromaloc 2"
                                                << Fields{{"spsPpsValue", "3"}, {"spsPps", on},
                                                          {"vuiChromaLocationValue", "2"},
                                                          {"vuiChromaLocation", on}}
                                                << QStringList();
    // The slice options share one selector, sliceLimit. Each of them sets the selector to its own
    // kind of limit and writes its number into the field that belongs to that kind.
    QTest::newRow("slices") << "--slices 4" << Fields{{"sliceLimit", "restricted by slices per frame"},
                                                      {"slicePerFrame", "4"}}
                            << QStringList();
    QTest::newRow("slice size") << "--slice-max-size 1000"
                                << Fields{{"sliceLimit", "restricted by slice size (byte)"}, {"sliceSize", "1000"}}
                                << QStringList();
    QTest::newRow("slice macroblocks, today's spelling")
        << "--slice-max-mbs 100"
        << Fields{{"sliceLimit", "restricted by macroblocks per slice"}, {"sliceMBCount", "100"}} << QStringList();
    QTest::newRow("slice macroblocks, old spelling")
        << "--slice-max-mb 100"
        << Fields{{"sliceLimit", "restricted by macroblocks per slice"}, {"sliceMBCount", "100"}} << QStringList();
    // Most of these switches work by turning a field off, but some write a choice or a number:
    // --no-cabac selects "CAVLC", --no-mbtree selects "disabled" and --no-scenecut stores 0.
    // --no-psy goes the other way and sets a field that is itself named as a negative.
    QTest::newRow("switches")
        << "--no-scenecut --no-cabac --no-weightb --no-mixed-refs --no-deblock --aud --no-mbtree --no-psy "
           "--no-chroma-me --no-8x8dct --no-fast-pskip --no-dct-decimate --slow-firstpass --non-deterministic "
           "--no-asm --constrained-intra --psnr --ssim --sliced-threads"
        << Fields{{"sceneChange", "0"},           {"entropyCoding", "CAVLC"},     {"weightedReferences", off},
                  {"mixedReferences", off},       {"deblocking", off},            {"aud", on},
                  {"mbTree", "disabled"},         {"noPsychoVisualEnhancements", on},
                  {"chromaMotionEstimation", off}, {"adaptiveDctCalculation", off}, {"fastP-skip", off},
                  {"fastDctCalculation", off},    {"fast1stPass", off},           {"nonDeterministic", on},
                  {"disableAssembler", on},       {"constrainIntra", on},         {"calculatePSNR", on},
                  {"calculateSSIM", on},          {"slicedThreads", on}}
        << QStringList();
    QTest::newRow("bottom field first") << "--bff" << Fields{{"interlaced", on}, {"forceBff", on}} << QStringList();
    QTest::newRow("intra refresh, today's spelling") << "--intra-refresh" << Fields{{"intraRefresh", on}}
                                                     << QStringList();
    QTest::newRow("intra refresh, old spelling") << "--refresh" << Fields{{"intraRefresh", on}} << QStringList();
    QTest::newRow("blu-ray") << "--bluray-compat"
                             << Fields{{"hardwareRestriction", on}, {"hardwareValue", "Blu-ray/AVCHD"}}
                             << QStringList();
    QTest::newRow("no AVC-Intra option in x264 0.164") << "--avcintra-compat" << Fields{{"hardwareRestriction", off}}
                                                       << QStringList();
    // Unknown here means not handled by the importer: --rc-lookahead is a real x264 option, yet
    // the field keeps the preset's 40 and nothing is reported.
    QTest::newRow("unknown options pass silently") << "--rc-lookahead 20 --fps 25 --demuxer lavf"
                                                   << Fields{{"rcLookahead", "40"}} << QStringList();
    QTest::newRow("stats as last token") << "--crf 20 --stats" << Fields{{"rateFactor", "20"}} << QStringList();
    // The word after --output is skipped as a file name even if it looks like an option. So
    // "--preset" disappears, "--crf 22" is read normally, and there is no complaint about a preset
    // without a name.
    QTest::newRow("output option takes its file name along")
        << "--output --preset --crf 22" << Fields{{"rateFactor", "22"}, {"x264Presets", "medium"}} << QStringList();

    // ---- texts
    QTest::newRow("level as written") << "--level 3.1" << Fields{{"avcLevel", "3.1"}} << QStringList();
    // Levels are brought to the spelling the model uses: 41 becomes 4.1 and, in the next row, 4
    // becomes 4.0.
    QTest::newRow("level as x264 also reads it") << "--level 41" << Fields{{"avcLevel", "4.1"}} << QStringList();
    QTest::newRow("level 4") << "--level 4" << Fields{{"avcLevel", "4.0"}} << QStringList();
    QTest::newRow("level 1b") << "--level 1b" << Fields{{"avcLevel", "1b"}} << QStringList();
    QTest::newRow("threads") << "--threads 4" << Fields{{"threads", "4"}} << QStringList();
    // The leading "--threads 4" makes the change visible: "auto" has to set the field back to 0,
    // not merely leave it as it was. Several rows use this pattern of setting a value first and
    // then resetting it.
    QTest::newRow("threads auto") << "--threads 4 --threads auto" << Fields{{"threads", "0"}} << QStringList();
    QTest::newRow("threads no number") << "--threads many" << Fields{{"threads", "0"}}
                                       << QStringList{"--threads with an unknown value: many"};
    QTest::newRow("profile") << "--profile main" << Fields{{"avcProfile", "Main"}} << QStringList();
    QTest::newRow("profile high10") << "--profile high10" << Fields{{"avcProfile", "High10"}} << QStringList();
    QTest::newRow("unknown profile") << "--profile extreme" << Fields{{"avcProfile", "High"}}
                                     << QStringList{"Unknown profile extreme"};
    QTest::newRow("profile missing") << "--profile" << Fields()
                                     << QStringList{"--profile without a specific profile detected!"};
    // The value is looked up as one name, so a comma-separated list matches no tune and none of
    // its parts is applied.
    QTest::newRow("tune list") << "--tune film,grain" << Fields{{"x264Tune", "none"}}
                               << QStringList{"Unknown tune film,grain"};
    // Preset names are matched with their case, so "Slow" is refused and the medium preset from
    // the start of the import remains.
    QTest::newRow("preset in capitals") << "--preset Slow" << Fields{{"x264Presets", "medium"}}
                                        << QStringList{"Unknown preset Slow"};
    QTest::newRow("preset missing") << "--crf 20 --preset" << Fields{{"x264Presets", "medium"}}
                                    << QStringList{"--preset without a specific profile detected!"};
    QTest::newRow("tune missing") << "--crf 20 --tune" << Fields()
                                  << QStringList{"--tune without a specific profile detected!"};

    // ---- choices from integers
    QTest::newRow("weightp") << "--weightp 1" << Fields{{"weightedP", "refs"}} << QStringList();
    // An integer outside the list is reported and leaves the preset's choice in place. Text that
    // is no number, as in the next row, reads as 0 and so silently selects the first choice,
    // "disabled".
    QTest::newRow("weightp 3") << "--weightp 3" << Fields{{"weightedP", "refs+dupl"}}
                               << QStringList{"--weightp without an unknown value: 3"};
    QTest::newRow("weightp no number") << "--weightp abc" << Fields{{"weightedP", "disabled"}} << QStringList();
    QTest::newRow("trellis") << "-t 2" << Fields{{"trellisQuantization", "always"}} << QStringList();
    QTest::newRow("trellis 4") << "--trellis 4" << Fields{{"trellisQuantization", "MBs only"}}
                               << QStringList{"--trellis with an unknown value: 4"};
    QTest::newRow("trellis missing") << "-t" << Fields() << QStringList{"-t without a value detected!"};
    QTest::newRow("aq mode") << "--aq-mode 2 --aq-strength 0.8"
                             << Fields{{"adaptiveQuantization", "automatic"}, {"adaptiveQuantizationStrength", "0.8"}}
                             << QStringList();
    QTest::newRow("aq mode 3") << "--aq-mode 3" << Fields{{"adaptiveQuantization", "automatic2"}} << QStringList();
    QTest::newRow("aq mode 4") << "--aq-mode 4" << Fields{{"adaptiveQuantization", "manual"}}
                               << QStringList{"--aq-mode without an unknown value: 4"};
    QTest::newRow("aq mode missing") << "--aq-mode" << Fields()
                                     << QStringList{"--aq-mode without a value detected!"};
    QTest::newRow("b-adapt") << "--b-adapt 2" << Fields{{"adaptiveBFrameDecision", "optimal"}} << QStringList();
    QTest::newRow("b-adapt 5") << "--b-adapt 5" << Fields{{"adaptiveBFrameDecision", "fast"}}
                               << QStringList{"--b-adapt without a value detected!"};

    // ---- choices from texts
    QTest::newRow("me") << "--me tesa" << Fields{{"fullPixelPrecision", "hadamard"}} << QStringList();
    QTest::newRow("me unknown") << "--me star" << Fields{{"fullPixelPrecision", "hexagonal"}}
                                << QStringList{"--me without an unknown value: star"};
    QTest::newRow("me missing") << "--me" << Fields() << QStringList{"--me without a value detected!"};
    QTest::newRow("b-pyramid none") << "--b-pyramid none" << Fields{{"bFramePyramid", "disabled"}} << QStringList();
    QTest::newRow("b-pyramid unknown") << "--b-pyramid tall" << Fields{{"bFramePyramid", "normal"}}
                                       << QStringList{"Unknown parameter for --b-pyramid: tall"};
    QTest::newRow("b-pyramid missing") << "--b-pyramid" << Fields()
                                       << QStringList{"--b-pyramid without a value detected!"};
    QTest::newRow("cqm jvt") << "--cqm jvt" << Fields{{"quantMatrix", "jvt"}, {"customQuantizerMatrix", ""}}
                             << QStringList();
    QTest::newRow("cqm flat") << "--cqm jvt --cqm flat" << Fields{{"quantMatrix", "flat"}} << QStringList();
    // --cqm first means a built-in name and otherwise a file that exists. This path is neither, so
    // both matrix fields stay as they were. The case of an existing file is covered by
    // matrixFiles().
    QTest::newRow("cqm neither name nor file")
        << "--cqm /no/such/matrix.cfg" << Fields{{"quantMatrix", "flat"}, {"customQuantizerMatrix", ""}}
        << QStringList{"--cqm with an unknown value: /no/such/matrix.cfg"};
    QTest::newRow("cqmfile missing file") << "--cqmfile /no/such/matrix.cfg"
                                          << Fields{{"quantMatrix", "flat"}, {"customQuantizerMatrix", ""}}
                                          << QStringList{"--cqmfile: there is no file /no/such/matrix.cfg"};
    QTest::newRow("pulldown") << "--bluray-compat --pulldown 32"
                              << Fields{{"pulldown", on}, {"pulldownValue", "32"}} << QStringList();
    // cbr turns on the CBR flag without touching hardwareRestriction. In the next row vbr follows
    // cbr to show that it clears the flag again.
    QTest::newRow("nal-hrd cbr") << "--nal-hrd cbr" << Fields{{"cbrHD", on}, {"hardwareRestriction", off}}
                                 << QStringList();
    QTest::newRow("nal-hrd vbr") << "--nal-hrd cbr --nal-hrd vbr"
                                 << Fields{{"cbrHD", off}, {"hardwareRestriction", off}} << QStringList();
    QTest::newRow("nal-hrd unknown") << "--nal-hrd maybe" << Fields{{"cbrHD", off}, {"hardwareRestriction", off}}
                                     << QStringList{"--nal-hrd with an unknown value: maybe"};

    // ---- motion
    QTest::newRow("mvrange 256") << "--mvrange 256" << Fields{{"motionVectorRange", "256 (level 2.1-3)"}}
                                 << QStringList();
    QTest::newRow("mvrange 257") << "--mvrange 257" << Fields{{"motionVectorRange", "512 (level 3.1-5.1)"}}
                                 << QStringList();
    QTest::newRow("mvrange 600") << "--mvrange 600" << Fields{{"motionVectorRange", "automatic"}}
                                 << QStringList{"--mvrange an unknown value: 600"};
    // -1 is the valid way to ask for automatic, so it replaces the earlier 64 without an error.
    QTest::newRow("mvrange -1") << "--mvrange 64 --mvrange -1" << Fields{{"motionVectorRange", "automatic"}}
                                << QStringList();
    // "wide" reads as 0, and the smallest range that holds 0 is 64, so the field changes although
    // the text made no sense.
    QTest::newRow("mvrange no number") << "--mvrange wide" << Fields{{"motionVectorRange", "64 (level 1,1b)"}}
                                       << QStringList();
    QTest::newRow("subme") << "-m 9" << Fields{{"subPixelPrecision", subme(9)}} << QStringList();
    // The four options before --subme 10 are set to values that it cannot work with, and it has to
    // overwrite each of them: the profile goes to High, entropy coding to CABAC, trellis to always
    // and curve compression to 0.6. The row at subme 9 shows the limit, with the same kind of
    // settings left untouched.
    QTest::newRow("subme 10 makes its needs good")
        << "--profile baseline --no-cabac --trellis 0 --qcomp 1.0 --subme 10"
        << Fields{{"avcProfile", "High"},
                  {"entropyCoding", "CABAC"},
                  {"trellisQuantization", "always"},
                  {"curveCompression", "0.6"},
                  {"subPixelPrecision", subme(10)}}
        << QStringList();
    QTest::newRow("subme 11 needs trellis always")
        << "--subme 11" << Fields{{"trellisQuantization", "always"}, {"subPixelPrecision", subme(11)}}
        << QStringList();
    QTest::newRow("subme 9 needs nothing")
        << "--no-cabac --trellis 0 --qcomp 1.0 --subme 9"
        << Fields{{"entropyCoding", "CAVLC"},
                  {"trellisQuantization", "disabled"},
                  {"curveCompression", "1"},
                  {"subPixelPrecision", subme(9)}}
        << QStringList();
    // 11 is the highest mode accepted. Here and for -1 in the next row the error is raised and
    // mode 7 from the medium preset stays.
    QTest::newRow("subme 12") << "--subme 12" << Fields{{"subPixelPrecision", subme(7)}}
                              << QStringList{"--subme with an unknown value: 12"};
    QTest::newRow("subme -1") << "-m -1" << Fields{{"subPixelPrecision", subme(7)}}
                              << QStringList{"-m with an unknown value: -1"};
    // The list replaces the partition flags and does not add to them: a partition that is not
    // named is switched off.
    QTest::newRow("partitions p8x8,b8x8")
        << "--partitions p8x8,b8x8"
        << Fields{{"p8x8", on}, {"b8x8", on}, {"i8x8", off}, {"i4x4", off}, {"p4x4", off}} << QStringList();
    QTest::newRow("partitions none") << "-A none"
                                     << Fields{{"p8x8", off}, {"b8x8", off}, {"i8x8", off}, {"i4x4", off},
                                               {"p4x4", off}}
                                     << QStringList();
    QTest::newRow("partitions all") << "--level 2.1 -A all"
                                    << Fields{{"p8x8", on}, {"b8x8", on}, {"i8x8", on}, {"i4x4", on}, {"p4x4", on}}
                                    << QStringList();
    QTest::newRow("psy-rd") << "--psy-rd 1.0:0.15"
                            << Fields{{"psychovisualRateDistortion", "1"}, {"psychovisualTrellis", "0.15"}}
                            << QStringList();
    QTest::newRow("psy-rd with a comma") << "--psy-rd 0.9,0.1"
                                         << Fields{{"psychovisualRateDistortion", "0.9"},
                                                   {"psychovisualTrellis", "0.1"}}
                                         << QStringList();
    // Both halves are required. With a single value the whole text is refused and reported,
    // without a second value being assumed.
    QTest::newRow("psy-rd one value") << "--psy-rd 1.0" << Fields{{"psychovisualTrellis", "0"}}
                                      << QStringList{"--psy-rd with an unknown value: 1.0"};
    QTest::newRow("deblock") << "--no-deblock --deblock -1:-1"
                             << Fields{{"deblocking", on}, {"deblockingStrength", "-1"}, {"deblockingThreshold", "-1"}}
                             << QStringList();
    QTest::newRow("deblock with a comma, as x264 reads it")
        << "-f -2,1" << Fields{{"deblocking", on}, {"deblockingStrength", "-2"}, {"deblockingThreshold", "1"}}
        << QStringList();
    // Naming --deblock turns the filter back on after --no-deblock before its values are looked
    // at, so a refused or missing value still leaves deblocking on with the strength at 0.
    QTest::newRow("deblock one value") << "--no-deblock --deblock -1"
                                       << Fields{{"deblocking", on}, {"deblockingStrength", "0"}}
                                       << QStringList{"-1 needs two values!"};
    QTest::newRow("deblock not numbers") << "--deblock a:b" << Fields{{"deblockingStrength", "0"}}
                                         << QStringList{"a:b needs two values!"};
    QTest::newRow("deblock missing") << "--no-deblock --deblock" << Fields{{"deblocking", on}}
                                     << QStringList{"--deblock without a value detected!"};

    // ---- zones
    QTest::newRow("zones") << "--zones 0,100,q=20/200,300,b=1.5" << Fields{{"zones", "0,100,q=20 ### 200,300,b=1.5"}}
                           << QStringList();
    QTest::newRow("zone of two parts") << "--zones 0,100" << Fields{{"zones", ""}}
                                       << QStringList{"Not enough or too many elements in zone definition!\r\n0,100"};
    // Zones are judged one by one: the first is kept, and the second is refused because its end,
    // "x", is not a frame number. One bad zone does not cost the others.
    QTest::newRow("zone that is no zone")
        << "--zones 0,100,q=20/5,x,q=3" << Fields{{"zones", "0,100,q=20"}}
        << QStringList{"The zone \"5,x,q=3\" is not of the form start,end,option=value (several options joined by "
                       "\",\", several zones by \"/\")."};
    QTest::newRow("quoted zones are the value")
        << "--zones \"0,100,q=20\" --crf 20" << Fields{{"zones", "0,100,q=20"}, {"rateFactor", "20"}}
        << QStringList();

    // ---- additions
    QTest::newRow("mvrange-thread") << "--mvrange-thread 2" << Fields{{"commandLineAddition", "--mvrange-thread 2"}}
                                    << QStringList();
    QTest::newRow("mvrange-thread auto") << "--mvrange-thread -1" << Fields{{"commandLineAddition", ""}}
                                         << QStringList();
    // The quotes make the whole text one value. It has to be refused because commandLineAddition
    // holds options as plain text, where the embedded --output would turn into an option of its
    // own.
    QTest::newRow("mvrange-thread no integer")
        << "--mvrange-thread \"2 --output /tmp/x\"" << Fields{{"commandLineAddition", ""}}
        << QStringList{"--mvrange-thread with an unknown value: 2 --output /tmp/x"};

    // ---- VUI
    QTest::newRow("colorprim") << "--colorprim bt470m"
                               << Fields{{"vuiColorPrimes", on}, {"vuiColorPrimesValue", "bt470m"}} << QStringList();
    // The switch goes on as soon as the option is named, and only then is the value looked up. An
    // unknown name therefore leaves the switch on with the value still at "undef", plus an error.
    QTest::newRow("colorprim unknown") << "--colorprim bt2021"
                                       << Fields{{"vuiColorPrimes", on}, {"vuiColorPrimesValue", "undef"}}
                                       << QStringList{"--colorprim with an unknown value: bt2021"};
    // x264 0.164's wide-gamut and HDR names are taken.
    QTest::newRow("colorprim bt2020") << "--colorprim bt2020"
                                      << Fields{{"vuiColorPrimes", on}, {"vuiColorPrimesValue", "bt2020"}}
                                      << QStringList();
    QTest::newRow("transfer smpte2084") << "--transfer smpte2084"
                                        << Fields{{"vuiTransfer", on}, {"vuiTransferValue", "smpte2084"}}
                                        << QStringList();
    QTest::newRow("colormatrix bt2020nc") << "--colormatrix bt2020nc"
                                          << Fields{{"vuiColorMatrix", on}, {"vuiColorMatrixValue", "bt2020nc"}}
                                          << QStringList();
    QTest::newRow("colorprim undef") << "--colorprim undef" << Fields{{"vuiColorPrimes", off}} << QStringList();
    QTest::newRow("vui values")
        << "--overscan crop --videoformat pal --transfer smpte240m --colormatrix YCgCo"
        << Fields{{"vuiOverscan", on},    {"vuiOverscanValue", "crop"},       {"vuiVideoFormat", on},
                  {"vuiVideoFormatValue", "pal"}, {"vuiTransfer", on},        {"vuiTransferValue", "smpte240m"},
                  {"vuiColorMatrix", on}, {"vuiColorMatrixValue", "YCgCo"}}
        << QStringList();
    QTest::newRow("colour range") << "--range pc" << Fields{{"vuiRange", on}, {"vuiRangeValue", "pc"}}
                                  << QStringList();
    QTest::newRow("colour range auto") << "--range auto" << Fields{{"vuiRange", off}} << QStringList();
    QTest::newRow("colour range unknown") << "--range full" << Fields{{"vuiRange", on}, {"vuiRangeValue", "auto"}}
                                          << QStringList{"--range with an unknown value: full"};
    // The older on/off option is translated to the field of --range: on becomes "pc", and off in
    // the next row clears the switch.
    QTest::newRow("full range, old spelling") << "--fullrange on" << Fields{{"vuiRange", on}, {"vuiRangeValue", "pc"}}
                                              << QStringList();
    QTest::newRow("full range off") << "--fullrange off" << Fields{{"vuiRange", off}} << QStringList();
    QTest::newRow("full range unknown") << "--fullrange maybe" << Fields{{"vuiRange", on}}
                                        << QStringList{"--fullrange with an unknown value: maybe"};
    QTest::newRow("vui missing") << "--overscan" << Fields() << QStringList{"--overscan without a value detected!"};

    // ---- preparation
    QTest::newRow("lonely quote") << "--crf 20 \"file" << Fields{{"rateFactor", "20"}}
                                  << QStringList{"Found a lonely entry in input: --crf 20 \"file"};
}

// Each row gets its own model, so nothing carries over from one row to the next. The recorder is
// set up before the import so that it is in place when the importer reports.
void TestX264CommandLineImport::options()
{
    QFETCH(QString, line);
    // The alias is needed here: QFETCH is a macro, and the comma inside the written-out pair type
    // would be taken as a separator between its arguments.
    QFETCH(Fields, expected);
    QFETCH(QStringList, errors);

    ImportFixture fixture;
    MessageRecorder recorder;
    fixture.importer.import(line);

    compareFields(fixture.model, expected);
    QCOMPARE(importErrors(recorder), errors);
}

// Lines that hold nothing to import. The second column lists the exact progress messages: an empty
// string is announced as such, whereas blanks, a bare program word or quoted paths end without a
// message.
void TestX264CommandLineImport::emptyInputChangesNothing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("processing");

    QTest::newRow("empty") << "" << QStringList{"Empty input -> nothing to do."};
    QTest::newRow("blanks") << " \t  " << QStringList();
    QTest::newRow("program word only") << "program " << QStringList();
    QTest::newRow("quoted parts only") << "\"/usr/bin/x264\" \"in put.y4m\"" << QStringList();
    QTest::newRow("ignored options only")
        << "--quiet --no-progress -o out.264" << QStringList{"Ignored some stuff: "};
}

// An import normally begins by applying the medium preset, which would overwrite the user's
// settings. This checks that the preset is held back until the line is known to contain something
// to import.
void TestX264CommandLineImport::emptyInputChangesNothing()
{
    QFETCH(QString, line);
    QFETCH(QStringList, processing);

    ImportFixture fixture;
    // 7 serves as a marker, since the medium preset would replace it with 3.
    fixture.model.setValue(QStringLiteral("maxBFrames"), 7);
    MessageRecorder recorder;
    fixture.importer.import(line);

    // "none" is the state before any preset was chosen; an import that did its work would leave
    // "medium" here.
    QCOMPARE(fixture.model.getString(QStringLiteral("x264Presets")), QStringLiteral("none"));
    QCOMPARE(fixture.model.getString(QStringLiteral("maxBFrames")), QStringLiteral("7"));
    QCOMPARE(recorder.texts(PROCESSING), processing);
    QVERIFY(importErrors(recorder).isEmpty());
}

// Compares two complete models field by field, one prepared through the mediator and one through
// an import, so a field that the import wrongly sets or forgets shows up by name.
void TestX264CommandLineImport::startsFromTheMediumPreset()
{
    // What the medium preset writes, as the tab's mediator applies it.
    ImportFixture reference;
    // Both models get the same earlier values. If the import skipped the preset, its maxBFrames
    // would still be 7 and appear among the differences. The zones check the opposite case, a
    // value that the preset has to leave alone.
    reference.model.setValue(QStringLiteral("maxBFrames"), 7);
    reference.model.setValue(QStringLiteral("zones"), QStringLiteral("0,10,q=30"));
    // Two steps are needed: the first puts the preset's name into the model, the second writes the
    // values of the preset selected there.
    reference.mediator.setValue(QStringLiteral("x264Presets"), QStringLiteral("medium"));
    reference.mediator.applySelectedPreset();

    ImportFixture fixture;
    fixture.model.setValue(QStringLiteral("maxBFrames"), 7);
    fixture.model.setValue(QStringLiteral("zones"), QStringLiteral("0,10,q=30"));
    fixture.importer.import(QStringLiteral("x264 --crf 20 -o out.264 in.y4m"));

    // Only the rate-control fields the line names (and what follows them) differ.
    QStringList differing;
    for (const QString &field : reference.model.fieldNames()) {
        if (fixture.model.getString(field) != reference.model.getString(field))
            differing << field;
    }
    // Sorted so that the comparison does not depend on the order in which the model lists its
    // fields. crfMax is in the list without being named in the line because it follows the rate
    // factor.
    differing.sort();
    QCOMPARE(differing, (QStringList{"crfMax", "encodingTyp", "rateFactor"}));
    QCOMPARE(fixture.model.getString(QStringLiteral("x264Presets")), QStringLiteral("medium"));
    QCOMPARE(fixture.model.getString(QStringLiteral("zones")), QStringLiteral("0,10,q=30"));
    QCOMPARE(fixture.model.getString(QStringLiteral("rateFactor")), QStringLiteral("20"));
}

// Options take effect from left to right, and the rows come as pairs that swap the order. With
// "--bframes 8 --preset slow" the preset's number replaces the 8; with "--preset slow --bframes 8"
// the 8 stays.
void TestX264CommandLineImport::presetsAndTunesApplyWhereTheyStand_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("tune");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written"); // empty: the preset's or tune's value

    QTest::newRow("preset after bframes wins") << "--bframes 8 --preset slow" << "slow" << "" << "maxBFrames" << "";
    QTest::newRow("bframes after preset wins") << "--preset slow --bframes 8" << "slow" << "" << "maxBFrames" << "8";
    QTest::newRow("preset sets its references") << "--preset veryfast" << "veryfast" << "" << "maxReferences" << "";
    QTest::newRow("tune after deblock wins") << "--deblock 2:2 --tune film" << "" << "film" << "deblockingStrength"
                                             << "";
    QTest::newRow("deblock after tune wins") << "--tune film --deblock 2:2" << "" << "film" << "deblockingStrength"
                                             << "2";
}

// The reference applies medium first, as an import does, and then the preset or tune named in the
// row. Without that first step, fields a tune does not write would differ from the import.
void TestX264CommandLineImport::presetsAndTunesApplyWhereTheyStand()
{
    QFETCH(QString, line);
    QFETCH(QString, preset);
    QFETCH(QString, tune);
    QFETCH(QString, field);
    QFETCH(QString, written);

    ImportFixture reference;
    reference.mediator.applyPreset(QStringLiteral("medium"));
    if (!preset.isEmpty())
        reference.mediator.applyPreset(preset);
    if (!tune.isEmpty())
        reference.mediator.applyTune(tune);
    // An empty entry means that the preset or tune has the last word. The value is then read from
    // the reference model, so these rows stay valid if the preset tables change.
    const QString expected = written.isEmpty() ? reference.model.getString(field) : written;

    ImportFixture fixture;
    MessageRecorder recorder;
    fixture.importer.import(line);
    QCOMPARE(fixture.model.getString(field), expected);
    if (!preset.isEmpty())
        QCOMPARE(fixture.model.getString(QStringLiteral("x264Presets")), preset);
    if (!tune.isEmpty())
        QCOMPARE(fixture.model.getString(QStringLiteral("x264Tune")), tune);
    QVERIFY(importErrors(recorder).isEmpty());
}

// Imports the same line twice into one model. The second import starts from the medium preset
// again but must neither clear the two texts nor drop repeats: two zones and two additions per
// import make four of each.
void TestX264CommandLineImport::zonesAndAdditionsAppend()
{
    ImportFixture fixture;
    const QString line = QStringLiteral("--zones 0,100,q=20/200,300,b=1.5 --mvrange-thread 2 --mvrange-thread 2");
    fixture.importer.import(line);
    fixture.importer.import(line);
    QCOMPARE(fixture.model.getString(QStringLiteral("zones")),
             QStringLiteral("0,100,q=20 ### 200,300,b=1.5 ### 0,100,q=20 ### 200,300,b=1.5"));
    QCOMPARE(fixture.model.getString(QStringLiteral("commandLineAddition")),
             QStringLiteral("--mvrange-thread 2 --mvrange-thread 2 --mvrange-thread 2 --mvrange-thread 2"));
}

void TestX264CommandLineImport::matrixFiles()
{
    // The blank in the name is deliberate: without working quotes the path would break into two
    // words, and the file would not be found.
    const QString path = m_dir.filePath(QStringLiteral("my matrix.cfg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file has a heading but no matrix values, and it is still accepted. What counts for the
    // import is that the file exists; the model stores its path and not its contents.
    file.write("INTRA4X4_LUMA =\n");
    file.close();

    ImportFixture fixture;
    // One recorder covers both imports below, so the error check at the end holds for --cqmfile
    // and for --cqm.
    MessageRecorder recorder;
    fixture.importer.import(QStringLiteral("--cqmfile \"%1\"").arg(path));
    QCOMPARE(fixture.model.getString(QStringLiteral("quantMatrix")), QStringLiteral("custom"));
    QCOMPARE(fixture.model.getString(QStringLiteral("customQuantizerMatrix")), path);

    // Older lines named the file with --cqm.
    ImportFixture older;
    older.importer.import(QStringLiteral("--cqm \"%1\"").arg(path));
    QCOMPARE(older.model.getString(QStringLiteral("quantMatrix")), QStringLiteral("custom"));
    QCOMPARE(older.model.getString(QStringLiteral("customQuantizerMatrix")), path);
    QVERIFY(importErrors(recorder).isEmpty());
}

void TestX264CommandLineImport::importerFacts()
{
    ImportFixture fixture;
    QCOMPARE(fixture.importer.name(), QStringLiteral("X264 command line importer"));
    MessageRecorder recorder;
    // Called without a line, which is different from an empty one: this is an error, whereas an
    // empty string only gives a progress message.
    fixture.importer.import();
    QCOMPARE(importErrors(recorder), QStringList{"X264CommandLineImporter need a string as input!"});

    // Drops the earlier messages so that the list compared below holds nothing but what
    // setModelValue() reports.
    recorder.clear();
    fixture.importer.setModelValue(QStringLiteral("maxBFrames"), 5);
    QCOMPARE(fixture.model.getString(QStringLiteral("maxBFrames")), QStringLiteral("5"));
    QCOMPARE(recorder.texts(PROCESSING), QStringList{"Set maxBFrames to : 5"});
}

// The real x264 encodes once with the pasted line and once with the call the
// program makes from what it imported; both streams must carry the same
// settings, apart from those the program adds for the level it declares.
void TestX264CommandLineImport::importedLineEncodesLikeTheLine_data()
{
    // The rows need no expected values because the direct encode supplies them. Each row fixes the
    // thread count at 1, so the result does not depend on how many processors the machine has.
    QTest::addColumn<QString>("line");

    QTest::newRow("analysis in today's spellings")
        << "--crf 22 --subme 9 --me umh --ref 4 --bframes 5 --deblock -1,-1 --psy-rd 0.9,0.1 --aq-mode 2 "
           "--aq-strength 0.8 --slice-max-mbs 200 --no-mixed-refs --trellis 2 --zones 0,5,q=30 --threads 1";
    QTest::newRow("cavlc, partitions and ratios")
        << "--crf 26 --no-cabac --partitions p8x8,i4x4 --no-8x8dct --b-pyramid none --weightp 1 --keyint 50 "
           "--min-keyint 5 --scenecut 20 --no-fast-pskip --cqm jvt --ipratio 1.5 --pbratio 1.2 --threads 1";
    QTest::newRow("intra refresh and interlacing")
        << "--crf 28 --intra-refresh --bff --no-deblock --b-adapt 2 --direct spatial --me dia --subme 5 "
           "--threads 1";
}

// The direct encode runs first and provides the reference stream. The line is then imported, a
// call is generated from the model and run on the same clip, and the settings of both streams are
// compared.
void TestX264CommandLineImport::importedLineEncodesLikeTheLine()
{
    QFETCH(QString, line);
    const QString clip = TestMedia::y4mClip();
    QVERIFY(!clip.isEmpty());

    const QString direct = m_dir.filePath(QStringLiteral("direct.264"));
    const CommandRun::Result first = CommandRun::run(
        QStringLiteral("x264 --quiet %1 --output %2 %3").arg(line, quotePath(direct), quotePath(clip)));
    QVERIFY2(first.succeeded(), qPrintable(first.standardError));

    ImportFixture fixture;
    // The frame size is set by hand because the pasted line does not contain one, and the importer
    // passes over the input name without opening a file.
    fixture.model.setValue(QStringLiteral("videoWidth"), QStringLiteral("320"));
    fixture.model.setValue(QStringLiteral("videoHeight"), QStringLiteral("240"));
    MessageRecorder recorder;
    // The line is wrapped in a program word and file names, as a user would paste it. These must
    // not leave a trace in the model or raise errors.
    fixture.importer.import(QStringLiteral("x264 ") + line + QStringLiteral(" -o out.mkv in.y4m"));
    QCOMPARE(importErrors(recorder), QStringList());

    QString refusal;
    const QList<QStringList> calls = generateX264Calls(fixture.model, nullptr, m_dir.filePath(QStringLiteral("made.mkv")),
                                                       m_dir.path(), true, false, &refusal);
    // The rows use constant rate factor, so a single call is expected. If no call is made, the
    // refusal text tells why; the check also protects the access to the first call below.
    QVERIFY2(calls.size() == 1, qPrintable(refusal));
    QStringList call = calls.first();
    // The option and the file name after it are separate list entries, so two have to go. Removing
    // only the first would leave the name behind as a stray argument.
    const int qpFile = call.indexOf(QStringLiteral("--qpfile"));
    if (qpFile >= 0)
        call.erase(call.begin() + qpFile, call.begin() + qpFile + 2); // no chapters here
    // The generated call reads its video from standard input, written as "-". That entry must be
    // the last one, because it is replaced by the clip's path so that x264 can run without a
    // decoder feeding it.
    QCOMPARE(call.last(), QStringLiteral("-"));
    call.last() = clip;
    // Position 1 is directly behind the program name, which keeps the clip at the end.
    call.insert(1, QStringLiteral("--quiet"));
    const CommandRun::Result second = CommandRun::run(CommandText::join(call));
    QVERIFY2(second.succeeded(), qPrintable(CommandText::join(call) + QLatin1Char('\n') + second.standardError));

    QMap<QString, QString> expected = encodingSettings(direct);
    // The call was generated for made.mkv, but the raw stream is read from made.264: the encoder's
    // output takes the base name of the target and the folder that was passed in.
    QMap<QString, QString> made = encodingSettings(m_dir.filePath(QStringLiteral("made.264")));
    // Guards against a comparison of nothing. If mediainfo failed or found no settings, both maps
    // could be empty and the test would pass without having compared anything.
    QVERIFY(expected.contains(QStringLiteral("subme")));
    // The call declares a level and keeps its VBV limits.
    for (const char *key : {"vbv_maxrate", "vbv_bufsize", "crf_max", "nal_hrd", "filler"}) {
        // Removed from both sides, as either stream may carry them; removing a key that is not
        // there does nothing.
        expected.remove(QLatin1String(key));
        made.remove(QLatin1String(key));
    }
    QStringList differences;
    // Keys from both streams are joined, so a setting that appears in only one of them is compared
    // too. The absent side reads as an empty text and is listed as a difference.
    QStringList keys = expected.keys() + made.keys();
    keys.removeDuplicates();
    for (const QString &key : keys) {
        if (made.value(key) != expected.value(key))
            differences << QStringLiteral("%1: %2 instead of %3").arg(key, made.value(key), expected.value(key));
    }
    // Reports the differing settings together in one message, so a single run of the slow encodes
    // shows the full extent of a failure.
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1String("; "))));
}

// Creates the application object and runs the slots of the class. Because the class with Q_OBJECT
// is defined in this source file and not in a header, its generated moc code has to be included
// after it.
QTEST_MAIN(TestX264CommandLineImport)
#include "tst_x264cmdimport.moc"
