/*
 * Checks that an x264 settings string, as a stream carries it, ends up in the right fields of an
 * x264Model with the right notices. Most cases are table rows: a model gets start values, the
 * importer reads one text, then the listed fields and the recorded messages are compared. Further
 * tests send the import through a ModelGuiMediator, feed it extreme numbers and look at markup in
 * the text. The last test encodes short clips with x264, reads the settings back with mediainfo
 * and imports those. The resource tables must be loaded before the first model is used, which
 * initTestCase does.
 */
#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/X264SettingsStringImporter.h"
#include "encoders/x264/x264Model.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Field name and expected text, in the order they are checked.
using Fields = QList<QPair<QString, QString>>;

namespace {

// Gives the braced lists in the rows a concrete type. The stream operator that fills a test row is
// a template and cannot deduce a type from bare braces, so each list passes through here first.
Fields fields(std::initializer_list<QPair<QString, QString>> list)
{
    return Fields(list);
}

// Applies the values in list order, so where setting one field influences another, the later entry
// acts on the result of the earlier one.
void setFields(x264Model &model, const Fields &values)
{
    for (const auto &value : values)
        model.setValue(value.first, value.second);
}

// Every listed field must read back as listed.
void compareFields(const x264Model &model, const Fields &expected)
{
    for (const auto &field : expected) {
        const QString actual = model.getString(field.first);
        if (actual != field.second)
            QFAIL(qPrintable(QStringLiteral("%1 is \"%2\", expected \"%3\"").arg(field.first, actual, field.second)));
    }
}

// Takes the expected text from the same vocabulary the fields use, so rows name the subme number
// and not its wording. The number must be a valid index of the list; at() does not tolerate one
// outside it.
QString settingsSubme(int mode)
{
    return x264SubpixelModes.at(mode);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase ahead of them.
// A slot whose name ends in _data fills the table for the slot of the same name without the
// suffix, which then runs once per row. The two names must therefore be changed together.
class TestX264SettingsImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void items_data();
    void items();
    void lookaheadRulesStayDefinedForHostileNumbers_data();
    void lookaheadRulesStayDefinedForHostileNumbers();
    void outsideTextInNoticesStaysPlain();
    void writesThroughTheMediatorWhenGivenOne();

    void settingsOfARealX264Stream_data();
    void settingsOfARealX264Stream();

private:
    // Holds the encoded files of the stream test. The directory and its contents are removed when
    // the test object is destroyed, so nothing has to be cleaned up by hand.
    QTemporaryDir m_dir;
};

// A failure here makes Qt Test skip the other tests, so a missing temporary directory shows up
// once and not as a series of encoder errors.
void TestX264SettingsImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    loadResources(); // the level tables
}

// Each row gives start values, the text to import, the fields to check and the notices. An empty
// start list means the model's own initial values. Fields that are not listed are not checked, but
// the notices are compared as a whole: an empty list means that no popup or log text may appear.
void TestX264SettingsImport::items_data()
{
    // The values streamed into a row must follow the order and types of these columns, because Qt
    // Test matches them by position at run time. Plain string literals count as QString.
    QTest::addColumn<Fields>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Fields>("expected");
    QTest::addColumn<QStringList>("notices"); // POPUP and LOG texts, in order

    const QString on = QStringLiteral("true");
    const QString off = QStringLiteral("false");

    // The start values are the opposite of what the text asks for, so a field left untouched is
    // noticed. In deblock=1:-1:-1 the first part is the switch, the second the strength and the
    // third the threshold. The analyse item alone sets six fields here: the 8x8 transform and the
    // five partition types.
    QTest::newRow("basic four items")
        << fields({{"entropyCoding", "CAVLC"}, {"maxReferences", "1"}, {"i8x8", off}, {"adaptiveDctCalculation", off}})
        << "cabac=1 / ref=3 / deblock=1:-1:-1 / analyse=0x3:0x113"
        << fields({{"entropyCoding", "CABAC"},
                   {"maxReferences", "3"},
                   {"deblocking", on},
                   {"deblockingStrength", "-1"},
                   {"deblockingThreshold", "-1"},
                   {"adaptiveDctCalculation", on},
                   {"i4x4", on},
                   {"i8x8", on},
                   {"p8x8", on},
                   {"b8x8", on},
                   {"p4x4", off}})
        << QStringList();
    QTest::newRow("cabac other than 1") << Fields() << "cabac=0" << fields({{"entropyCoding", "CAVLC"}})
                                        << QStringList();
    QTest::newRow("deblock off") << Fields() << "deblock=0" << fields({{"deblocking", off}}) << QStringList();
    // The numbers behind a switched-off filter are not taken over: the text says 1:1, yet the
    // strength stays at 0.
    QTest::newRow("deblock off as x264 writes it")
        << Fields() << "deblock=0:1:1" << fields({{"deblocking", off}, {"deblockingStrength", "0"}})
        << QStringList();
    // An incomplete item can still take effect in part. The filter is switched on, while the 2
    // does not become the strength, which stays at 0.
    QTest::newRow("deblock with one value") << fields({{"deblocking", off}}) << "deblock=1:2"
                                            << fields({{"deblocking", on}, {"deblockingStrength", "0"}})
                                            << QStringList{"parameter count is off -> 2"};
    // An unknown inter mask differs from most other unknown values: it does not leave the fields
    // alone but clears all five partition types, even those that were on before.
    QTest::newRow("analyse unknown inter bits")
        << fields({{"i4x4", on}, {"i8x8", on}, {"p8x8", on}, {"b8x8", on}}) << "analyse=0x3:0x7"
        << fields({{"i4x4", off}, {"i8x8", off}, {"p8x8", off}, {"p4x4", off}, {"b8x8", off}})
        << QStringList{"unknown hex values -> 0x7"};
    // With only one part nothing is applied, not even the intra part. The same 0x3 turns the 8x8
    // transform on in the first row, but here it stays off, as does i8x8.
    QTest::newRow("analyse without inter part")
        << fields({{"adaptiveDctCalculation", off}, {"i8x8", off}}) << "analyse=0x3"
        << fields({{"adaptiveDctCalculation", off}, {"i8x8", off}, {"p8x8", on}})
        << QStringList{"parameter count is off -> 0x3"};
    // The two halves act separately: 0 before the colon turns the 8x8 transform off, while the
    // mask after it still sets the partitions. Compared with 0x113 in the first row, 0x111 leaves
    // i8x8 off and keeps i4x4 on.
    QTest::newRow("analyse intra 0 switches 8x8 dct off")
        << Fields() << "analyse=0:0x111" << fields({{"adaptiveDctCalculation", off}, {"i4x4", on}, {"i8x8", off}})
        << QStringList();
    // This row and the next hold the same two items in opposite order and expect opposite results.
    // The importer has to work through the text from left to right; sorting or grouping the items
    // would break one of the two.
    QTest::newRow("later item wins: 8x8dct after analyse")
        << Fields() << "analyse=0x3:0x113 / 8x8dct=0" << fields({{"adaptiveDctCalculation", off}}) << QStringList();
    QTest::newRow("later item wins: analyse after 8x8dct")
        << Fields() << "8x8dct=0 / analyse=0x3:0x113" << fields({{"adaptiveDctCalculation", on}}) << QStringList();
    QTest::newRow("empty pieces are skipped")
        << fields({{"entropyCoding", "CAVLC"}}) << " cabac=1 /  / /" << fields({{"entropyCoding", "CABAC"}})
        << QStringList();
    QTest::newRow("blanks only") << Fields() << "   " << Fields() << QStringList();
    // The field expresses an unlimited interval as 0, so the word is translated and no notice is
    // given.
    QTest::newRow("keyint infinite") << Fields() << "keyint=infinite"
                                     << fields({{"gopMaximum", "0"}}) << QStringList();
    // Numbers from a stream: what a field cannot hold is refused, not read
    // as 0 by the field and as int's limit by the rules.
    QTest::newRow("bframes inf") << Fields() << "bframes=inf" << fields({{"maxBFrames", "3"}})
                                 << QStringList{"unknown value -> inf"};
    // Unlike inf this is a finite double, but far beyond any int, so a check for infinity alone
    // would let it through. The field keeps its initial 3.
    QTest::newRow("bframes 1e308") << Fields() << "bframes=1e308" << fields({{"maxBFrames", "3"}})
                                   << QStringList{"unknown value -> 1e308"};
    // The number is 2 to the power of 32. Cut down to 32 bits it would become 0, a plausible
    // count, so the 3 that is still there shows that it was refused and not wrapped.
    QTest::newRow("bframes beyond 32 bits") << Fields() << "bframes=4294967296" << fields({{"maxBFrames", "3"}})
                                            << QStringList{"unknown value -> 4294967296"};
    // Refused and not rounded: truncation would give 2, but the field keeps 3.
    QTest::newRow("bframes not whole") << Fields() << "bframes=2.5" << fields({{"maxBFrames", "3"}})
                                       << QStringList{"unknown value -> 2.5"};
    // NaN compares false with every bound, so a test for too small or too large does not catch it.
    // The start value 20 must survive.
    QTest::newRow("crf nan") << fields({{"rateFactor", "20"}}) << "crf=nan" << fields({{"rateFactor", "20"}})
                             << QStringList{"unknown value -> nan"};
    QTest::newRow("qp inf") << fields({{"quantizer", "20"}}) << "qp=inf" << fields({{"quantizer", "20"}})
                            << QStringList{"unknown value -> inf"};
    QTest::newRow("subme 7") << Fields() << "subme=7" << fields({{"subPixelPrecision", settingsSubme(7)}}) << QStringList();
    // A mode outside the list leaves the initial mode, index 5, in place. This row and the next
    // try both ends, 12 and -1, since a bad index must be caught before the list is accessed.
    QTest::newRow("subme 12 rejected") << Fields() << "subme=12" << fields({{"subPixelPrecision", settingsSubme(5)}})
                                       << QStringList{"unknown value -> 12"};
    QTest::newRow("subme -1 rejected") << Fields() << "subme=-1" << fields({{"subPixelPrecision", settingsSubme(5)}})
                                       << QStringList{"unknown value -> -1"};
    QTest::newRow("trellis") << Fields() << "trellis=2" << fields({{"trellisQuantization", "always"}})
                             << QStringList();
    QTest::newRow("trellis 3 rejected") << Fields() << "trellis=3" << fields({{"trellisQuantization", "disabled"}})
                                        << QStringList{"unknown value -> 3"};
    QTest::newRow("me umh") << Fields() << "me=umh" << fields({{"fullPixelPrecision", "multi-hexagonal"}})
                            << QStringList();
    QTest::newRow("me unknown") << Fields() << "me=star" << fields({{"fullPixelPrecision", "hexagonal"}})
                                << QStringList{"unknown value -> star"};
    // The field states the opposite of the item, so 0 in the text becomes true in the model.
    QTest::newRow("psy off") << Fields() << "psy=0" << fields({{"noPsychoVisualEnhancements", on}}) << QStringList();
    QTest::newRow("psy_rd") << Fields() << "psy_rd=1.00:0.15"
                            << fields({{"psychovisualRateDistortion", "1.00"}, {"psychovisualTrellis", "0.15"}})
                            << QStringList();
    // One part is not enough to set either field; the rate distortion value stays at 0.8 although
    // 1.00 was given.
    QTest::newRow("psy_rd one part") << Fields() << "psy_rd=1.00"
                                     << fields({{"psychovisualRateDistortion", "0.8"}})
                                     << QStringList{"parameter count is off -> 1.00"};
    // The parts are separated by a comma here, not by a colon as in psy_rd, and the inter value
    // comes first.
    QTest::newRow("deadzone") << Fields() << "deadzone=6,10"
                              << fields({{"deadzoneInter", "6"}, {"deadzoneIntra", "10"}}) << QStringList();
    // A surplus part makes the whole item invalid. The first two numbers are not used either, so
    // the initial 21 and 11 remain.
    QTest::newRow("deadzone three parts") << Fields() << "deadzone=6,10,1"
                                          << fields({{"deadzoneInter", "21"}, {"deadzoneIntra", "11"}})
                                          << QStringList{"parameter count is off -> 6,10,1"};
    // x264 numbers its matrix presets flat 0, jvt 1, custom 2.
    QTest::newRow("cqm 0 is flat") << fields({{"quantMatrix", "jvt"}}) << "cqm=0"
                                   << fields({{"quantMatrix", "flat"}}) << QStringList();
    QTest::newRow("cqm 1 is jvt") << Fields() << "cqm=1" << fields({{"quantMatrix", "jvt"}}) << QStringList();
    // The choice is still stored, although the matrix itself is not in the text; the notice tells
    // the user that it has to be supplied.
    QTest::newRow("cqm 2 is custom")
        << Fields() << "cqm=2" << fields({{"quantMatrix", "custom"}})
        << QStringList{"2 suggest custom matrix, but mediaInfo doesn't show which."};
    QTest::newRow("cqm 5 ignored") << Fields() << "cqm=5" << fields({{"quantMatrix", "flat"}})
                                   << QStringList{"Ignored 5 on MediaInfo import."};
    // A single item sets two fields: the number and the mode that makes the number count. The
    // slice rows below work alike, where the item's key decides which kind of limit is selected.
    QTest::newRow("lookahead threads")
        << Fields() << "lookahead_threads=2"
        << fields({{"lookaheadThreadValue", "2"}, {"lookaheadThreadsMode", "manual"}}) << QStringList();
    QTest::newRow("slices") << Fields() << "slices=4"
                            << fields({{"sliceLimit", "restricted by slices per frame"}, {"slicePerFrame", "4"}})
                            << QStringList();
    QTest::newRow("slice max mbs")
        << Fields() << "slice_max_mbs=50"
        << fields({{"sliceLimit", "restricted by macroblocks per slice"}, {"sliceMBCount", "50"}}) << QStringList();
    QTest::newRow("slice max size")
        << Fields() << "slice_max_size=1000"
        << fields({{"sliceLimit", "restricted by slice size (byte)"}, {"sliceSize", "1000"}}) << QStringList();
    // Keys are matched with their exact case, so Cabac is as unknown as stitchable. The notice
    // quotes the whole item with its value, and the import goes on with the next item.
    QTest::newRow("unknown keys and case")
        << fields({{"entropyCoding", "CAVLC"}}) << "Cabac=1 / stitchable=1"
        << fields({{"entropyCoding", "CAVLC"}})
        << QStringList{"unknown parameter: Cabac=1", "unknown parameter: stitchable=1"};
    // The mode is applied before the missing strength is noticed. The notice therefore carries the
    // field's text, manual, and not the 1 from the settings.
    QTest::newRow("aq mode only") << Fields() << "aq=1"
                                  << fields({{"adaptiveQuantization", "manual"}})
                                  << QStringList{"parameter count is off -> manual"};
    // When the mode is off, the strength behind it is accepted without a notice.
    QTest::newRow("aq off") << fields({{"adaptiveQuantization", "manual"}}) << "aq=0:1.00"
                            << fields({{"adaptiveQuantization", "disabled"}})
                            << QStringList();
    QTest::newRow("aq auto-variance") << Fields() << "aq=2:0.80"
                                      << fields({{"adaptiveQuantization", "automatic"},
                                                 {"adaptiveQuantizationStrength", "0.80"}})
                                      << QStringList();
    QTest::newRow("aq mode 3") << Fields() << "aq=3:1.00"
                               << fields({{"adaptiveQuantization", "automatic2"},
                                          {"adaptiveQuantizationStrength", "1.00"}})
                               << QStringList();
    // A whole level number is brought into the form the field's list uses, 4 to 4.0. Levels that
    // already have a decimal part pass unchanged.
    QTest::newRow("level 4") << Fields() << "level=4" << fields({{"avcLevel", "4.0"}}) << QStringList();
    QTest::newRow("level 4.1") << fields({{"avcLevel", "3.0"}}) << "level=4.1" << fields({{"avcLevel", "4.1"}})
                               << QStringList();
    QTest::newRow("level 5.1 stays 5.1") << Fields() << "level=5.1" << fields({{"avcLevel", "5.1"}})
                                         << QStringList();
    QTest::newRow("level auto") << Fields() << "level=auto" << fields({{"avcLevel", "5.2"}}) << QStringList();
    // Starting with forceBff on shows that tff has to clear it actively; setting interlaced alone
    // would leave the wrong field order from an earlier state.
    QTest::newRow("interlaced tff") << fields({{"forceBff", on}}) << "interlaced=tff"
                                    << fields({{"interlaced", on}, {"forceBff", off}}) << QStringList();
    QTest::newRow("interlaced bff") << Fields() << "interlaced=bff"
                                    << fields({{"interlaced", on}, {"forceBff", on}}) << QStringList();
    QTest::newRow("interlaced 1") << Fields() << "interlaced=1" << fields({{"interlaced", on}}) << QStringList();
    QTest::newRow("progressive") << fields({{"interlaced", on}}) << "interlaced=0" << fields({{"interlaced", off}})
                                 << QStringList();
    QTest::newRow("nal_hrd cbr") << Fields() << "nal_hrd=cbr"
                                 << fields({{"cbrHD", on}, {"hardwareRestriction", off}}) << QStringList();
    QTest::newRow("nal_hrd vbr") << fields({{"cbrHD", on}}) << "nal_hrd=vbr" << fields({{"cbrHD", off}})
                                 << QStringList();
    // Switches the restriction on and also picks its kind. The next row starts from the
    // switched-on state and expects 0 to take it back.
    QTest::newRow("bluray compat") << Fields() << "bluray_compat=1"
                                   << fields({{"hardwareRestriction", on}, {"hardwareValue", "Blu-ray/AVCHD"}})
                                   << QStringList();
    QTest::newRow("bluray compat off") << fields({{"hardwareRestriction", on}}) << "bluray_compat=0"
                                       << fields({{"hardwareRestriction", off}}) << QStringList();
    QTest::newRow("direct none") << Fields() << "direct=0" << fields({{"bFrameMode", "disabled"}}) << QStringList();
    QTest::newRow("direct temporal") << Fields() << "direct=2" << fields({{"bFrameMode", "temporal"}})
                                     << QStringList();
    QTest::newRow("b-frame choices") << Fields() << "b_pyramid=1 / b_adapt=2 / weightp=1 / mbtree=0"
                                     << fields({{"bFramePyramid", "strict"},
                                                {"adaptiveBFrameDecision", "optimal"},
                                                {"weightedP", "refs"},
                                                {"mbTree", "disabled"}})
                                     << QStringList();
    // The 3 is refused and the field keeps refs, its initial value.
    QTest::newRow("weightp unknown") << Fields() << "weightp=3" << fields({{"weightedP", "refs"}})
                                     << QStringList{"unknown value -> 3"};
    QTest::newRow("rate control modes")
        << Fields() << "rc=2pass / bitrate=800"
        << fields({{"encodingTyp", "specific filesize/bitrate (2-pass)"}, {"bitrate", "800"}}) << QStringList();
    QTest::newRow("rate control unknown")
        << Fields() << "rc=cbr" << fields({{"encodingTyp", "specific filesize/bitrate (2-pass)"}})
        << QStringList{"unknown value -> cbr"};
    QTest::newRow("frame packing") << Fields() << "frame-packing=3"
                                   << fields({{"stereoscopic", on}, {"stereoscopicValue", "side by side"}})
                                   << QStringList();
    // The fields keep the digits as written, so 0.70 and 1.50 do not lose their trailing zero. The
    // text is built from adjoining literals; each must end with the separator, or two items would
    // run together.
    QTest::newRow("plain numbers")
        << Fields()
        << "threads=6 / nr=100 / me_range=24 / bframes=5 / b_bias=10 / scenecut=30 / rc_lookahead=20 / "
           "ratetol=1.5 / qcomp=0.70 / cplxblur=25 / crf=20.5 / qpstep=3 / ip_ratio=1.50 / pb_ratio=1.20 / "
           "qblur=0.6 / chroma_qp_offset=2"
        << fields({{"threads", "6"},
                   {"noiseReduction", "100"},
                   {"motionEstimationRange", "24"},
                   {"maxBFrames", "5"},
                   {"boostBFrameFrequency", "10"},
                   {"sceneChange", "30"},
                   {"rcLookahead", "20"},
                   {"datarateFluctuation", "1.5"},
                   {"curveCompression", "0.70"},
                   {"preCC", "25"},
                   {"rateFactor", "20.5"},
                   {"quantizerDelta", "3"},
                   {"ipFactor", "1.50"},
                   {"pbFactor", "1.20"},
                   {"postCC", "0.6"},
                   {"chromaBoost", "2"}})
        << QStringList();
    // These flags are taken over without inversion, unlike psy, so decimate=0 turns
    // fastDctCalculation off. Both on and off values occur, which a mapping that sets one fixed
    // value would not pass.
    QTest::newRow("flags") << Fields()
                           << "fast_pskip=1 / mixed_ref=0 / chroma_me=0 / decimate=0 / weightb=0 / open_gop=1 / "
                              "sliced_threads=1 / constrained_intra=1 / intra_refresh=1"
                           << fields({{"fastP-skip", on},
                                      {"mixedReferences", off},
                                      {"chromaMotionEstimation", off},
                                      {"fastDctCalculation", off},
                                      {"weightedReferences", off},
                                      {"openGop", on},
                                      {"slicedThreads", on},
                                      {"constrainIntra", on},
                                      {"intraRefresh", on}})
                           << QStringList();
    QTest::newRow("text that is no number stays out")
        << Fields() << "threads=auto / bframes=<3>"
        << fields({{"threads", "0"}, {"maxBFrames", "3"}})
        << QStringList{"unknown value -> auto", "unknown value -> <3>"};
    // The value needs a wider range than the start state offers. Profile and bit depth have to be
    // raised along with it, so that 81 reads back unclipped.
    QTest::newRow("qpmax over 75 raises profile and bit depth")
        << fields({{"avcProfile", "High"}}) << "qpmax=81"
        << fields({{"avcProfile", "High10"}, {"bitDepth", "10-bit"}, {"quantizerMaximum", "81"}}) << QStringList();
    QTest::newRow("qpmax over 69 needs more than 8 bit; x264 has 10")
        << Fields() << "qpmax=72"
        << fields({{"avcProfile", "High10"}, {"bitDepth", "10-bit"}, {"quantizerMaximum", "72"}}) << QStringList();
    // Only the bit depth has to change here. A profile that already goes beyond High10 must not be
    // lowered to it.
    QTest::newRow("qpmax keeps an extended profile")
        << fields({{"avcProfile", "High4:2:2"}}) << "qpmax=81"
        << fields({{"avcProfile", "High4:2:2"}, {"bitDepth", "10-bit"}, {"quantizerMaximum", "81"}}) << QStringList();
    // The other side of the limit: 69 still fits 8 bit, so profile and depth stay as they are,
    // whereas 72 in the row above the previous one moves both.
    QTest::newRow("qpmax 69 keeps 8 bit") << Fields() << "qpmax=69 / qpmin=10"
                                          << fields({{"avcProfile", "High"}, {"bitDepth", "8-bit"},
                                                     {"quantizerMaximum", "69"}, {"quantizerMinimum", "10"}})
                                          << QStringList();
    // The level gives way, not the numbers: 4.1 becomes 5.1 and both buffer values are kept as
    // given.
    QTest::newRow("vbv above the level raises it")
        << fields({{"avcLevel", "4.1"}}) << "vbv_maxrate=100000 / vbv_bufsize=100000"
        << fields({{"avcLevel", "5.1"}, {"vbvMaxBitrate", "100000"}, {"vbvMaxBuffer", "100000"}}) << QStringList();
    // No level in the tables allows 900000, so the field ends as unrestricted and the rate is not
    // cut down to the highest level.
    QTest::newRow("vbv above every level lifts the restriction")
        << fields({{"avcLevel", "4.1"}}) << "vbv_maxrate=900000"
        << fields({{"avcLevel", "unrestricted"}}) << QStringList();
}

void TestX264SettingsImport::items()
{
    QFETCH(Fields, before);
    QFETCH(QString, text);
    QFETCH(Fields, expected);
    QFETCH(QStringList, notices);

    x264Model model;
    setFields(model, before);
    // Proves that the start values were accepted. In the cqm 0 row, for example, a refused jvt
    // would leave the initial flat, and the row would pass without testing anything.
    compareFields(model, before);
    // Created after the start values are set and before the import, so that the lists hold just
    // the messages of the import.
    MessageRecorder recorder;
    X264SettingsStringImporter importer(&model);
    importer.importSettings(text);

    compareFields(model, expected);
    QCOMPARE(recorder.texts(POPUP | LOG), notices);
    // The text is reported unchanged, including its blanks, as the first processing message.
    // value(0) yields an empty string when there is none, so that case fails the comparison and
    // does not read past the list.
    QCOMPARE(recorder.texts(PROCESSING).value(0), QStringLiteral("parameters: ") + text);
}

// The text holds one bad key and one bad value, since each leads to a different notice and both
// quote text from the stream.
void TestX264SettingsImport::outsideTextInNoticesStaysPlain()
{
    x264Model model;
    MessageRecorder recorder;
    X264SettingsStringImporter importer(&model);
    importer.importSettings(QStringLiteral("<b>cabac=1 / me=<i>x"));

    const QStringList notices = recorder.texts(POPUP);
    // The count is checked first because the lines below access both entries by index.
    QCOMPARE(notices.size(), 2);
    // Shown as written: markup from the file is never rendered.
    QCOMPARE(MessageText::plainText(notices.at(0)), QStringLiteral("unknown parameter: <b>cabac=1"));
    QCOMPARE(MessageText::plainText(notices.at(1)), QStringLiteral("unknown value -> <i>x"));
    // The comparison above decodes the notices first, so it cannot tell whether the tags were
    // escaped. These two checks look at the raw texts.
    QVERIFY(!notices.at(0).contains(QLatin1String("<b>")));
    QVERIFY(!notices.at(1).contains(QLatin1String("<i>")));
}

void TestX264SettingsImport::writesThroughTheMediatorWhenGivenOne()
{
    // Each object takes the address of the one before it, so this order of declaration also makes
    // them go in the right order at the end: importer, mediator, model.
    x264Model model;
    ModelGuiMediator mediator(nullptr, &model);
    MessageRecorder recorder;
    X264SettingsStringImporter importer(&mediator);
    importer.importSettings(QStringLiteral("cabac=0 / ref=5 / vbv_maxrate=100000 / psy=0"));
    compareFields(model, fields({{"entropyCoding", "CAVLC"},
                                 {"maxReferences", "5"},
                                 {"avcLevel", "5.1"},
                                 {"vbvMaxBitrate", "100000"},
                                 {"noPsychoVisualEnhancements", "true"}}));
    // The field values alone would look the same after a direct write to the model. This message
    // shows that the call went through the mediator.
    QVERIFY(recorder.contains(INTERNALS, QStringLiteral("setValue entropyCoding: CAVLC")));
}

// Through the mediator the lookahead rules run on every import: the depth
// they add from threads and B-frames must stay defined for any text.
void TestX264SettingsImport::lookaheadRulesStayDefinedForHostileNumbers_data()
{
    // The last two columns are what the fields must hold afterwards. Refused numbers leave the
    // initial values, 0 threads and 3 B-frames, while the last row has both numbers accepted.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("threads");
    QTest::addColumn<QString>("bFrames");
    QTest::newRow("bframes inf") << "threads=8 / bframes=inf" << "8" << "3";
    QTest::newRow("bframes 1e308") << "threads=8 / bframes=1e308" << "8" << "3";
    QTest::newRow("both beyond 32 bits") << "threads=4294967296 / bframes=4294967296" << "0" << "3";
    QTest::newRow("the largest the fields hold") << "threads=128 / bframes=16" << "128" << "16";
}

void TestX264SettingsImport::lookaheadRulesStayDefinedForHostileNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, threads);
    QFETCH(QString, bFrames);
    x264Model model;
    ModelGuiMediator mediator(nullptr, &model);
    X264SettingsStringImporter importer(&mediator);
    importer.importSettings(text);
    QCOMPARE(model.getString(QStringLiteral("threads")), threads);
    QCOMPARE(model.getString(QStringLiteral("maxBFrames")), bFrames);
    // The rule runs again on what the fields hold (a sanitizer report ends
    // the test where its sum overflowed).
    mediator.setValue(QStringLiteral("synclookaheadMode"), QVariant(QStringLiteral("manual")));
    // Switching to manual first makes this a real change of value, so the lookahead rule has a
    // reason to work again with the imported numbers.
    mediator.setValue(QStringLiteral("synclookaheadMode"), QVariant(QStringLiteral("minimize")));
    // The minimum must cover the B-frames, for instance at least 16 in the last row. A sum that
    // wrapped into the negative would fall below that.
    QVERIFY(model.getMinimum(QStringLiteral("syncLookahead")) >= bFrames.toInt());
}

// ------------------------------------------------------------ real streams

void TestX264SettingsImport::settingsOfARealX264Stream_data()
{
    QTest::addColumn<QString>("x264Options");
    QTest::addColumn<QString>("output");
    QTest::addColumn<Fields>("expected");
    QTest::addColumn<QStringList>("unknownItems");

    const QString on = QStringLiteral("true");
    const QString off = QStringLiteral("false");

    // The options are written as a user would type them, the expected fields as x264 reports them:
    // --crf 20 comes back as 20.0 and --qcomp 0.7 as 0.70. Fields without a matching option, such
    // as trellisQuantization, test x264's own defaults. This stream also carries filler=0, which
    // the importer does not know.
    QTest::newRow("crf with slices and vbv")
        << "--crf 20 --slices 4 --vbv-maxrate 5000 --vbv-bufsize 5000 --nal-hrd vbr --ref 4 --keyint 100 "
           "--min-keyint 10 --scenecut 30 --rc-lookahead 20 --qcomp 0.7 --deblock -1:-2"
        << "a.264"
        << fields({{"encodingTyp", "constant rate factor (1-pass)"},
                   {"rateFactor", "20.0"},
                   {"sliceLimit", "restricted by slices per frame"},
                   {"slicePerFrame", "4"},
                   {"vbvMaxBitrate", "5000"},
                   {"vbvMaxBuffer", "5000"},
                   {"cbrHD", off},
                   {"maxReferences", "4"},
                   {"gopMaximum", "100"},
                   {"gopMinimum", "10"},
                   {"sceneChange", "30"},
                   {"rcLookahead", "20"},
                   {"curveCompression", "0.70"},
                   {"deblocking", on},
                   {"deblockingStrength", "-1"},
                   {"deblockingThreshold", "-2"},
                   {"entropyCoding", "CABAC"},
                   {"fullPixelPrecision", "hexagonal"},
                   {"subPixelPrecision", settingsSubme(7)},
                   {"trellisQuantization", "MBs only"},
                   {"quantMatrix", "flat"},
                   {"bFramePyramid", "normal"},
                   {"bFrameMode", "spatial"},
                   {"weightedP", "refs+dupl"},
                   {"adaptiveQuantization", "manual"},
                   {"mbTree", "activated"}})
        << QStringList{"filler=0"};
    // Writes Matroska, so the settings must also be found when the video is inside a container.
    // Most choices differ from x264's defaults, which makes an item that was not imported visible.
    QTest::newRow("analysis choices in matroska")
        << "--crf 24 --subme 9 --me umh --trellis 2 --no-deblock --aq-mode 2 --aq-strength 0.8 --b-pyramid strict "
           "--direct temporal --weightp 1 --bframes 5 --b-adapt 2 --cqm jvt --no-mbtree --merange 24 "
           "--psy-rd 0.9:0.1 --deadzone-inter 6 --deadzone-intra 8 --no-fast-pskip --no-mixed-refs"
        << "b.mkv"
        << fields({{"subPixelPrecision", settingsSubme(9)},
                   {"fullPixelPrecision", "multi-hexagonal"},
                   {"trellisQuantization", "always"},
                   {"deblocking", off},
                   {"adaptiveQuantization", "automatic"},
                   {"adaptiveQuantizationStrength", "0.80"},
                   {"bFramePyramid", "strict"},
                   {"bFrameMode", "temporal"},
                   {"weightedP", "refs"},
                   {"maxBFrames", "5"},
                   {"adaptiveBFrameDecision", "optimal"},
                   {"quantMatrix", "jvt"},
                   {"interlaced", off},
                   {"mbTree", "disabled"},
                   {"motionEstimationRange", "24"},
                   {"psychovisualRateDistortion", "0.90"},
                   {"psychovisualTrellis", "0.10"},
                   {"deadzoneInter", "6"},
                   {"deadzoneIntra", "8"},
                   {"fastP-skip", off},
                   {"mixedReferences", off}})
        << QStringList();
    QTest::newRow("constant quantizer, cavlc, few partitions")
        << "--qp 30 --no-cabac --ref 2 --no-8x8dct --partitions p8x8,i4x4 --no-weightb --keyint infinite "
           "--bff --frame-packing 3 --no-psy --bframes 2 --aq-mode 0"
        << "c.264"
        << fields({{"encodingTyp", "constant quantizer (1-pass)"},
                   {"quantizer", "30"},
                   {"entropyCoding", "CAVLC"},
                   {"maxReferences", "2"},
                   {"adaptiveDctCalculation", off},
                   {"i4x4", on},
                   {"i8x8", off},
                   {"p8x8", on},
                   {"p4x4", off},
                   {"b8x8", off},
                   {"weightedReferences", off},
                   {"gopMaximum", "0"},
                   {"interlaced", on},
                   {"forceBff", on},
                   {"adaptiveQuantization", "disabled"},
                   {"stereoscopic", on},
                   {"stereoscopicValue", "side by side"},
                   {"noPsychoVisualEnhancements", on}})
        << QStringList();
}

// Needs the x264 and mediainfo programs. It guards against a gap the table cannot show: items that
// x264 writes or mediainfo passes on in a form the importer does not expect.
void TestX264SettingsImport::settingsOfARealX264Stream()
{
    QFETCH(QString, x264Options);
    QFETCH(QString, output);
    QFETCH(Fields, expected);
    QFETCH(QStringList, unknownItems);

    const QString clip = TestMedia::y4mClip();
    QVERIFY(!clip.isEmpty());
    const QString target = m_dir.filePath(output);
    // The thread count is fixed so that x264 does not derive it from the machine's processors. All
    // three texts are inserted in one pass, so a percent sign in a path stays as it is.
    const CommandRun::Result encoded = CommandRun::run(
        QStringLiteral("x264 --quiet --threads 2 %1 -o %2 %3").arg(x264Options, quotePath(target), quotePath(clip)));
    QVERIFY2(encoded.succeeded(), qPrintable(encoded.standardError));

    const CommandRun::Result analysed =
        CommandRun::run(QStringLiteral("mediainfo --Output=JSON %1").arg(quotePath(target)));
    QVERIFY2(analysed.succeeded(), qPrintable(analysed.standardError));
    QString settings;
    // A missing key or a wrong type gives an empty value at each step, so unexpected output ends
    // in an empty track list and needs no separate check here.
    const QJsonArray tracks =
        QJsonDocument::fromJson(analysed.standardOutput.toUtf8()).object().value("media").toObject().value("track").toArray();
    for (const QJsonValue &track : tracks) {
        if (track.toObject().value("@type").toString() == QLatin1String("Video"))
            settings = track.toObject().value("Encoded_Library_Settings").toString();
    }
    // The separator shows that a real list of items was found. Without this check, empty settings
    // would surface only as a long row of wrong fields; here the mediainfo output is printed
    // instead.
    QVERIFY2(settings.contains(QLatin1String(" / ")), qPrintable(analysed.standardOutput));

    x264Model model;
    MessageRecorder recorder;
    X264SettingsStringImporter importer(&model);
    importer.importSettings(settings);

    compareFields(model, expected);
    QStringList unknown;
    for (const QString &notice : recorder.texts(POPUP)) {
        // Other notices are passed over here, so a refused value shows only through the fields.
        // The prefix is 19 characters long, which leaves filler=0 from the notice about that item.
        if (notice.startsWith(QLatin1String("unknown parameter: ")))
            unknown << notice.mid(19);
    }
    QCOMPARE(unknown, unknownItems);
}

// Supplies main() and runs the class. The moc file has to be included after the class, because a
// Q_OBJECT class defined in a source file gets its meta-object code only that way.
QTEST_MAIN(TestX264SettingsImport)
#include "tst_x264settingsimport.moc"
