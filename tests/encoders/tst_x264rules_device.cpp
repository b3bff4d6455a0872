// The x264 device and medium restrictions, the profile, level and bit-depth
// rules and the rate-control mode, analysis and frame rules, driven through
// the real x264Model with its logic service: settings before, one change,
// the settings that matter after.

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/AVCLevel.h"
#include "encoders/x264/x264Model.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "encoders/x264/X264InternalLogicService.h"
#include "filtering/FilteringModel.h"
#include "support/MessageRecorder.h"

#include <QtTest>

namespace {

// "field" is the value, "field.property" any other property ("enabled",
// "elements", "maximum", "minimum").
QString stateOf(const VidraxModel &model, const QString &key)
{
    // The last dot separates field from property: "hardwareValue.elements" gives "hardwareValue"
    // and "elements", while a key without a dot, such as "pulldown", stands for the field's value.
    const int dot = key.lastIndexOf(QLatin1Char('.'));
    const QString field = dot < 0 ? key : key.left(dot);
    const QString property = dot < 0 ? QStringLiteral("value") : key.mid(dot + 1);
    // An unknown field yields a marker text instead of stopping the test, so it shows up in the
    // mismatch list beside the other differences of the row.
    if (!model.hasField(field))
        return QStringLiteral("<no field %1>").arg(field);
    if (property == QLatin1String("value"))
        return model.getString(field);
    // The list is compared as one joined text, so the order of the entries counts as much as their
    // presence.
    if (property == QLatin1String("elements"))
        return model.getElements(field).join(QStringLiteral(" ### "));
    if (property == QLatin1String("enabled"))
        return model.isEnabled(field) ? QStringLiteral("true") : QStringLiteral("false");
    // Fifteen significant digits keep large limits in plain notation: 7500000 would come out as
    // "7.5e+06" with the default six digits and would not equal the expected text.
    if (property == QLatin1String("maximum"))
        return QString::number(model.getMaximum(field), 'g', 15);
    if (property == QLatin1String("minimum"))
        return QString::number(model.getMinimum(field), 'g', 15);
    // Properties without a case of their own are compared by their variant text; a variant that
    // cannot be shown as text reads as an empty string.
    return model.get(field, property).toString();
}

// "key=value" as the settings tab would write it: the value converted to the
// type the property holds, through the model's set (one change, its rules,
// one notification).
void apply(VidraxModel &model, const QString &assignment)
{
    // Only the first equals sign separates, so the value may hold further ones or be empty. The
    // check below asks for a position above 0, which rules out both a missing sign and an empty
    // key.
    const int equals = assignment.indexOf(QLatin1Char('='));
    QVERIFY2(equals > 0, qPrintable(assignment));
    const QString key = assignment.left(equals);
    const QString text = assignment.mid(equals + 1);
    const int dot = key.lastIndexOf(QLatin1Char('.'));
    const QString field = dot < 0 ? key : key.left(dot);
    const QString property = dot < 0 ? QStringLiteral("value") : key.mid(dot + 1);
    // A misspelt field has to fail here, before anything is written. By default a failing check
    // returns from this helper alone: the failure is recorded, and the caller goes on with its
    // next statement.
    QVERIFY2(model.hasField(field), qPrintable(field));
    QVariant value(text);
    // The type the property holds at this moment decides the conversion: "8" becomes a number for
    // a numeric field and "true" a boolean for a switch. A property that holds nothing yet
    // receives the plain text.
    const QVariant current = model.get(field, property);
    // Element lists skip the conversion and are handed over as the text with its " ### "
    // separators, the form the rows are written in.
    if (property != QLatin1String("elements") && current.isValid())
        QVERIFY2(value.convert(current.userType()), qPrintable(assignment));
    // Nothing here looks at "enabled", so a row can also write a field that is locked for the
    // user, for instance "mediumValue=CD" while the medium restriction is off.
    model.set(field, property, value);
}

// Gathers every difference instead of stopping at the first, so one run shows the whole effect a
// broken rule has on the row. An empty result means that all expectations hold.
QStringList mismatches(const VidraxModel &model, const QStringList &expected)
{
    QStringList wrong;
    for (const QString &entry : expected) {
        // Split at the first equals sign as in apply(). "customQuantizerMatrix=" therefore expects
        // an empty value.
        const int equals = entry.indexOf(QLatin1Char('='));
        const QString key = entry.left(equals);
        const QString want = entry.mid(equals + 1);
        const QString have = stateOf(model, key);
        // Both sides are texts and must be identical: a switch has to be written "true" or
        // "false", and a limit the way stateOf() prints it, "24" and not "24.0".
        if (have != want)
            wrong << QStringLiteral("%1: expected \"%2\", have \"%3\"").arg(key, want, have);
    }
    return wrong;
}

} // namespace


namespace {

// The modes are picked by position, so reordering x264RateControlModes changes what every row
// using these constants tests.
const QString kDeviceTwoPass = x264RateControlModes.at(0);
const QString kDeviceAverage = x264RateControlModes.at(3);
const QString kDeviceRateFactor = x264RateControlModes.at(4);
const QString kDeviceQuantizer = x264RateControlModes.at(5);
// Positions 0 to 4, which leaves out position 5, the quantizer mode. This is the list expected
// while a device or medium restriction is active.
const QString kFiveModes = QStringList(x264RateControlModes.mid(0, 5)).join(QStringLiteral(" ### "));
// The complete list, expected again once neither a device nor a medium restricts the encode.
const QString kSixModes = x264RateControlModes.join(QStringLiteral(" ### "));

// The subme number is used directly as the list position, so x264SubpixelModes has to stay sorted
// by number and start at 0.
QString deviceSubme(int number)
{
    return x264SubpixelModes.at(number);
}

// Builds the expected element list from 0 up to and including the number, hence the + 1:
// submeUpTo(9) takes ten entries and ends just before subme 10.
QString submeUpTo(int number)
{
    return QStringList(x264SubpixelModes.mid(0, number + 1)).join(QStringLiteral(" ### "));
}

// Subme 10 needs trellis "always" and adaptive quantization, and trellis
// "always" needs a rate-distortion subme first.
const QStringList kSubme10{QStringLiteral("subPixelPrecision=") + x264SubpixelModes.at(7),
                           QStringLiteral("trellisQuantization=always"),
                           QStringLiteral("adaptiveQuantization=automatic"),
                           QStringLiteral("subPixelPrecision=") + x264SubpixelModes.at(10)};

} // namespace

// Two table-driven tests. snapshot() checks x264Model alone, one change per row;
// inputFollowedAndLevelCorrected() links it to a FilteringModel and lets a video arrive. Qt Test
// finds the slots through the meta-object, calls each "_data" slot before the test of the same
// name, and runs that test once per row on models built anew.
class TestX264RulesDevice : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots; if it fails, none of the tests is run.
    void initTestCase();

    void snapshot_data();
    void snapshot();

    void inputFollowedAndLevelCorrected_data();
    void inputFollowedAndLevelCorrected();
};

// Fills the shared tables and probes one known entry, so that missing resources show up here and
// not as wrong limits spread over many rows.
void TestX264RulesDevice::initTestCase()
{
    loadResources();
    // A lookup of a missing key would return 0. The value also anchors the limits expected below:
    // at level 4.1 with High the rows want 50000 * 1.25 = 62500 as highest bitrate and 62500 *
    // 1.25 = 78125 as buffer.
    QCOMPARE(avcBitrateForLevel.value(QStringLiteral("4.1")), 50000);
}

// Each row starts from the model's defaults, applies the "before" steps in order, then makes the
// one change under test. "after" names just the settings that matter to the rule, so a row says
// nothing about other fields. Rows with an empty "before" rest on the defaults, among them the
// High profile, level 4.1 and 25 frames per second; changing a default can break them although the
// rules are intact.
void TestX264RulesDevice::snapshot_data()
{
    // Every row has to stream its values in the order and with the types of these columns.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("after");
    // An ERROR or INFO text the change sends; empty: it sends no ERROR.
    QTest::addColumn<QString>("message");

    // ---- device restriction
    QTest::newRow("device on, Base: DXVA only")
        << QStringList{"avcProfile=Base"} << "hardwareRestriction=true"
        << QStringList{"hardwareValue.elements=DXVA", "hardwareValue=DXVA", "hardwareValue.enabled=true",
                       "pulldown=false", "pulldown.enabled=false", "maxBFrames.maximum=16"}
        << QString();
    // Switching on removed "unrestricted" from the list; switching off has to bring it back and
    // select it. Blu-ray stays out because Base does not offer it.
    QTest::newRow("device off, Base: unrestricted without error")
        << QStringList{"avcProfile=Base", "hardwareRestriction=true"} << "hardwareRestriction=false"
        << QStringList{"hardwareValue.elements=unrestricted ### DXVA", "hardwareValue=unrestricted",
                       "hardwareValue.enabled=false", "sliceLimit=disabled", "encodingTyp.elements=" + kSixModes}
        << QString();
    // Unlike Base, High also offers the disc, but the value still starts at DXVA. The quantizer
    // mode disappears from the rate-control list.
    QTest::newRow("device on, High")
        << QStringList{} << "hardwareRestriction=true"
        << QStringList{"hardwareValue.elements=DXVA ### Blu-ray/AVCHD", "hardwareValue=DXVA",
                       "encodingTyp.elements=" + kFiveModes, "aud.enabled=true", "cbrHD.enabled=true"}
        << QString();
    // The change undoes itself: the switch is set to true and must read false afterwards, because
    // High10 leaves "unrestricted" as the only entry.
    QTest::newRow("device on, High10: no device plays it")
        << QStringList{"avcProfile=High10"} << "hardwareRestriction=true"
        << QStringList{"hardwareRestriction=false", "hardwareValue=unrestricted",
                       "hardwareValue.elements=unrestricted", "hardwareValue.enabled=false"}
        << QString();
    // The same conflict from the other side. The profile chosen last wins and the device gives
    // way, which also returns the quantizer mode to the list.
    QTest::newRow("High10 while the device is on: restriction off, unrestricted only")
        << QStringList{"hardwareRestriction=true"} << "avcProfile=High10"
        << QStringList{"hardwareRestriction=false", "hardwareValue=unrestricted",
                       "hardwareValue.elements=unrestricted", "encodingTyp.elements=" + kSixModes}
        << QString();
    QTest::newRow("device off, High")
        << QStringList{"hardwareRestriction=true"} << "hardwareRestriction=false"
        << QStringList{"hardwareValue.elements=unrestricted ### DXVA ### Blu-ray/AVCHD",
                       "hardwareValue=unrestricted", "encodingTyp.elements=" + kSixModes}
        << QString();
    // Values outside the disc's limits are corrected, not just locked: 8 B-frames become 3, and
    // the CBR HRD switch set beforehand is cleared. AUD and the medium restriction are forced on
    // and locked, so the user cannot leave the disc's rules one by one.
    QTest::newRow("Blu-ray: three B-frames, strict pyramid, AUD, medium on")
        << QStringList{"maxBFrames=8", "hardwareRestriction=true", "cbrHD=true"}
        << "hardwareValue=Blu-ray/AVCHD"
        << QStringList{"maxBFrames.maximum=3", "maxBFrames=3", "bFramePyramid=strict",
                       "bFramePyramid.elements=disabled ### strict", "aud=true", "aud.enabled=false",
                       "pulldown=false", "pulldown.enabled=true", "cbrHD=false", "cbrHD.enabled=false",
                       "mediumRestriction=true", "mediumRestriction.enabled=false",
                       "mediumValue=BD 25/50 - x2", "avcLevel.elements=4.1 ### 4.0 ### unrestricted",
                       "avcProfile.elements=Main ### High", "weightedP.elements=disabled ### refs",
                       "vuiColorPrimes=true", "vuiTransfer=true", "vuiColorMatrix=true",
                       "encodingTyp.elements=" + kFiveModes}
        << QString();
    // Widening a limit does not restore the old value. The 8 B-frames were cut to 3 by Blu-ray and
    // stay 3 although 16 are allowed again; the pyramid, however, does go back from strict to
    // normal.
    QTest::newRow("DXVA after Blu-ray: 16 B-frames allowed, value kept")
        << QStringList{"maxBFrames=8", "hardwareRestriction=true", "hardwareValue=Blu-ray/AVCHD"}
        << "hardwareValue=DXVA"
        << QStringList{"maxBFrames.maximum=16", "maxBFrames=3", "bFramePyramid=normal",
                       "bFramePyramid.elements=disabled ### strict ### normal", "aud.enabled=true",
                       "pulldown.enabled=false", "cbrHD.enabled=true", "gopMaximum.maximum=10000"}
        << QString();
    // Level 5.1 is not in the disc's list and falls to its first entry, 4.1. The slice limit has
    // no "disabled" entry here, since the disc asks for slices.
    QTest::newRow("Blu-ray level 5.1 becomes 4.1")
        << QStringList{"avcLevel=5.1", "hardwareRestriction=true"} << "hardwareValue=Blu-ray/AVCHD"
        << QStringList{"avcLevel=4.1", "avcLevel.elements=4.1 ### 4.0 ### unrestricted",
                       "sliceLimit=restricted by slices per frame", "stackedSliceLimit=1",
                       "sliceLimit.elements=restricted by slices per frame ### restricted by macroblocks per slice"
                       " ### restricted by slice size (byte)"}
        << QString();
    // With Main the list reaches down to 3.0, whereas with High it ends at 4.0, as the Blu-ray row
    // above expects.
    QTest::newRow("Blu-ray with Main: levels down to 3.0")
        << QStringList{"avcProfile=Main", "hardwareRestriction=true"} << "hardwareValue=Blu-ray/AVCHD"
        << QStringList{"avcLevel.elements=4.1 ### 4.0 ### 3.2 ### 3.1 ### 3.0 ### unrestricted"} << QString();
    // What the disc had forced is taken back: AUD is cleared as well as unlocked, and the full
    // level list returns with "unrestricted" at its end.
    QTest::newRow("device off after Blu-ray: normal pyramid back, AUD off")
        << QStringList{"hardwareRestriction=true", "hardwareValue=Blu-ray/AVCHD"} << "hardwareRestriction=false"
        << QStringList{"hardwareValue=unrestricted", "bFramePyramid=normal", "aud=false", "aud.enabled=true",
                       "pulldown.enabled=false", "maxBFrames.maximum=16", "deblocking=true",
                       "avcLevel.elements=" + QStringList(avcLevels).join(" ### ") + " ### unrestricted"}
        << QString();
    // "disabled" is one of the two entries the disc allows, so the switch to strict must not touch
    // a pyramid the user turned off.
    QTest::newRow("disabled pyramid stays disabled under Blu-ray")
        << QStringList{"bFramePyramid=disabled", "hardwareRestriction=true"} << "hardwareValue=Blu-ray/AVCHD"
        << QStringList{"bFramePyramid=disabled"} << QString();

    // ---- GOP limits of the disc: one second above 15 Mbit/s, two at and below
    QTest::newRow("Blu-ray GOP at 20000 kbit/s, 23.976 fps")
        << QStringList{"bitrate=20000", "videoFramerate=23.976", "hardwareRestriction=true"}
        << "hardwareValue=Blu-ray/AVCHD"
        << QStringList{"gopMaximum.maximum=24", "gopMaximum=24", "gopMaximum.enabled=true"} << QString();
    // Below 15 Mbit/s two seconds are allowed: 2 * 23.976 = 47.952, rounded to 48. The limit of
    // the minimum GOP follows from it, 48 / 2 + 1 = 25.
    QTest::newRow("Blu-ray GOP at 12000 kbit/s, 23.976 fps")
        << QStringList{"bitrate=12000", "videoFramerate=23.976", "hardwareRestriction=true"}
        << "hardwareValue=Blu-ray/AVCHD"
        << QStringList{"gopMaximum.maximum=48", "gopMaximum=48", "gopMinimum.maximum=25"} << QString();
    // 0 stands for an infinite GOP. It is numerically below the limit of 48, so merely capping the
    // value would let it through; it has to be replaced by the limit.
    QTest::newRow("Blu-ray GOP: an infinite GOP takes the disc's limit")
        << QStringList{"bitrate=12000", "videoFramerate=23.976", "gopMaximum=0", "hardwareRestriction=true"}
        << "hardwareValue=Blu-ray/AVCHD"
        << QStringList{"gopMaximum.maximum=48", "gopMaximum=48", "gopMaximum.enabled=true",
                       "gopMinimum.enabled=true", "gopMinimum.maximum=25"}
        << QString();
    // At the default 25 frames per second the limit is 2 * 25 = 50. The value 12 lies below it and
    // is not stretched to the limit.
    QTest::newRow("Blu-ray GOP: a short GOP stays")
        << QStringList{"gopMaximum=12", "hardwareRestriction=true"} << "hardwareValue=Blu-ray/AVCHD"
        << QStringList{"gopMaximum.maximum=50", "gopMaximum=12"} << QString();
    // The limit is worked out again when the frame rate changes after the device was chosen: it
    // drops from 50 to 48 and takes the value along.
    QTest::newRow("Blu-ray GOP follows a lower frame rate")
        << QStringList{"hardwareRestriction=true", "hardwareValue=Blu-ray/AVCHD"} << "videoFramerate=23.976"
        << QStringList{"gopMaximum.maximum=48", "gopMaximum=48"} << QString();
    // The bitrate is the other input of the limit. At 16000 kbit/s one second remains, so limit
    // and value both fall from 50 to 25.
    QTest::newRow("Blu-ray GOP: one second above 15 Mbit/s")
        << QStringList{"hardwareRestriction=true", "hardwareValue=Blu-ray/AVCHD"} << "bitrate=16000"
        << QStringList{"gopMaximum.maximum=25", "gopMaximum=25"} << QString();
    // Without a frame rate, seconds cannot be turned into frames: 2 * 0 would give a limit of 0.
    // The general limit of 10000 and the default GOP of 250 stay until a rate is known.
    QTest::newRow("Blu-ray GOP: no frame rate, no all-IDR limit")
        << QStringList{"videoFramerate=0", "hardwareRestriction=true"} << "hardwareValue=Blu-ray/AVCHD"
        << QStringList{"gopMaximum.maximum=10000", "gopMaximum=250", "gopMaximum.enabled=true"} << QString();
    // Continues the case above: with the rate known the limit becomes 2 * 29.97 = 59.94, rounded
    // to 60, and the 250 left standing until then is cut to it.
    QTest::newRow("Blu-ray GOP: the frame rate arrives")
        << QStringList{"videoFramerate=0", "hardwareRestriction=true", "hardwareValue=Blu-ray/AVCHD"}
        << "videoFramerate=29.97" << QStringList{"gopMaximum.maximum=60", "gopMaximum=60"} << QString();
    // Only the limit returns to 10000; the value keeps the 50 it was cut to.
    QTest::newRow("GOP limit lifted when the device goes")
        << QStringList{"hardwareRestriction=true", "hardwareValue=Blu-ray/AVCHD"} << "hardwareRestriction=false"
        << QStringList{"gopMaximum.maximum=10000", "gopMaximum=50", "gopMaximum.enabled=true"} << QString();

    // ---- references
    QTest::newRow("one reference: no mixed references")
        << QStringList{} << "maxReferences=1"
        << QStringList{"mixedReferences=false", "mixedReferences.enabled=false"} << QString();
    // Dropping to one reference cleared the switch. A second reference unlocks it again but leaves
    // the choice to the user.
    QTest::newRow("two references: mixed references editable, value kept")
        << QStringList{"maxReferences=1"} << "maxReferences=2"
        << QStringList{"mixedReferences=false", "mixedReferences.enabled=true"} << QString();

    // ---- medium restriction
    QTest::newRow("medium on")
        << QStringList{} << "mediumRestriction=true"
        << QStringList{"mediumValue=BD 25/50 - x2", "mediumValue.enabled=true",
                       "mediumValue.elements=BD 25/50 - x2 ### BD 25/50 - x1 ### DVD/BD (5/9) ### CD",
                       "vbvMaxBitrate.enabled=false", "vbvMaxBuffer.enabled=false",
                       "encodingTyp.elements=" + kFiveModes, "bitrate.maximum=40000",
                       "vbvMaxBuffer.maximum=30000"}
        << QString();
    // The limits return to those of level 4.1 with High, and the medium value goes back to
    // "unrestricted" instead of remembering CD.
    QTest::newRow("medium off")
        << QStringList{"mediumRestriction=true", "mediumValue=CD"} << "mediumRestriction=false"
        << QStringList{"mediumValue=unrestricted", "mediumValue.enabled=false", "vbvMaxBitrate.enabled=true",
                       "vbvMaxBuffer.enabled=true", "encodingTyp.elements=" + kSixModes,
                       "bitrate.maximum=62500", "vbvMaxBuffer.maximum=78125"}
        << QString();
    // The value is stored but has no effect: 25000 is the limit of level 4.0 with High, where an
    // active CD restriction would allow 14000.
    QTest::newRow("medium value while the restriction is off changes nothing")
        << QStringList{"avcLevel=4.0"} << "mediumValue=CD"
        << QStringList{"mediumValue=CD", "bitrate.maximum=25000", "vbvMaxBitrate.maximum=25000"} << QString();
    // A medium lowers what the level allows, it never raises it.
    QTest::newRow("CD caps level 4.1")
        << QStringList{"avcProfile=Main", "mediumRestriction=true"} << "mediumValue=CD"
        << QStringList{"bitrate.maximum=14000", "vbvMaxBitrate.maximum=14000", "vbvMaxBuffer.maximum=14500"}
        << QString();
    // The smaller limit wins: level 3.0 with Main allows 10000, below the 14000 and 14500 of the
    // CD, so both limits stay at 10000.
    QTest::newRow("CD does not raise level 3.0")
        << QStringList{"avcProfile=Main", "avcLevel=3.0", "mediumRestriction=true"} << "mediumValue=CD"
        << QStringList{"bitrate.maximum=10000", "vbvMaxBitrate.maximum=10000", "vbvMaxBuffer.maximum=10000"}
        << QString();

    // ---- level minimisation
    QTest::newRow("minimise level: the small input's level is stored")
        << QStringList{} << "minimizeAvcLevel=true"
        << QStringList{"avcLevel=2.0", "avcLevel.enabled=false", "minimizeLevelForMBPSAndBitrate.enabled=false",
                       "minimizeAvcLevel.enabled=true"}
        << QString();
    // The default input would fit level 2.0, but the disc's list for High contains only 4.1 and
    // 4.0 as real levels, so the lowest of these is stored.
    QTest::newRow("minimise level under Blu-ray: level 4.0")
        << QStringList{"hardwareRestriction=true", "hardwareValue=Blu-ray/AVCHD"} << "minimizeAvcLevel=true"
        << QStringList{"avcLevel=4.0", "avcLevel.enabled=false"} << QString();
    // Both fields the minimisation had locked become editable again. The row leaves open which
    // level value remains.
    QTest::newRow("minimise level off again")
        << QStringList{"minimizeAvcLevel=true"} << "minimizeAvcLevel=false"
        << QStringList{"avcLevel.enabled=true", "minimizeLevelForMBPSAndBitrate.enabled=true"} << QString();

    // ---- profiles and bit depth (this x264: 8 or 10 bit, 10 bit from High 10 up)
    QTest::newRow("Base profile limits")
        << (QStringList(kSubme10) << "interlaced=true" << "customQuantizerMatrix=/tmp/matrix.cqm")
        << "avcProfile=Base"
        << QStringList{"entropyCoding=CAVLC", "constrainIntra=false", "interlaced=false",
                       "adaptiveDctCalculation=false", "i8x8=false", "subPixelPrecision=" + deviceSubme(9),
                       "customQuantizerMatrix=", "lossless=false", "lossless.enabled=false",
                       "hardwareValue.elements=unrestricted ### DXVA", "bitDepth.elements=8-bit"}
        << QString();
    // Counterpart of the next row: changing to Main leaves a matrix that was set under High
    // untouched, whereas Base clears it.
    QTest::newRow("Main keeps the custom matrix")
        << QStringList{"customQuantizerMatrix=/tmp/matrix.cqm"} << "avcProfile=Main"
        << QStringList{"customQuantizerMatrix=/tmp/matrix.cqm", "entropyCoding.elements=CABAC ### CAVLC"}
        << QString();
    // It is the change of profile to High that clears the matrix. Setting one while High is
    // already active is possible, as the row above does.
    QTest::newRow("High drops the custom matrix")
        << QStringList{"avcProfile=Main", "customQuantizerMatrix=/tmp/matrix.cqm"} << "avcProfile=High"
        << QStringList{"customQuantizerMatrix="} << QString();
    // The new depth is only offered; the value stays at 8 bit until the user picks the other one.
    QTest::newRow("High10 offers 8 and 10 bit, never 9")
        << QStringList{} << "avcProfile=High10"
        << QStringList{"bitDepth.elements=8-bit ### 10-bit", "bitDepth=8-bit",
                       "hardwareValue.elements=unrestricted", "hardwareRestriction=false"}
        << QString();
    QTest::newRow("None offers 8 and 10 bit")
        << QStringList{} << "avcProfile=None"
        << QStringList{"bitDepth.elements=8-bit ### 10-bit", "hardwareValue.elements=unrestricted"} << QString();
    // High10 has to come first, because High offers no 10 bit. Two more bits extend the quantizer
    // range by 2 * 6, from 69 to 81, and a maximum that stood at the old end moves to the new one.
    QTest::newRow("10 bit: quantizer limits 81, no device, profiles from High 10")
        << QStringList{"avcProfile=High10"} << "bitDepth=10-bit"
        << QStringList{"quantizer.maximum=81", "quantizerMinimum.maximum=81", "quantizerMaximum.maximum=81",
                       "quantizerMaximum=81", "hardwareRestriction=false", "hardwareRestriction.enabled=false",
                       "avcProfile.elements=High10 ### High4:2:2 ### High4:4:4 ### None", "avcProfile=High10"}
        << QString();
    // 51 was below the old end of 69, so it counts as the user's choice and does not move with the
    // range.
    QTest::newRow("10 bit: a lower quantizer maximum stays")
        << QStringList{"avcProfile=High10", "quantizerMaximum=51"} << "bitDepth=10-bit"
        << QStringList{"quantizerMaximum.maximum=81", "quantizerMaximum=51"} << QString();
    // The profile change is rejected, not answered by lowering the depth: both fields must read as
    // they did before.
    QTest::newRow("10 bit refuses the High profile")
        << QStringList{"avcProfile=High10", "bitDepth=10-bit"} << "avcProfile=High"
        << QStringList{"avcProfile=High10", "bitDepth=10-bit", "quantizer.maximum=81"} << QString();
    // The way back shortens the range, so the quantizer maximum of 81 has to be cut to 69, and the
    // 8-bit profiles and the device restriction become available again.
    QTest::newRow("back to 8 bit: 8-bit profiles and limits")
        << QStringList{"avcProfile=High10", "bitDepth=10-bit"} << "bitDepth=8-bit"
        << QStringList{"quantizer.maximum=69", "quantizerMaximum=69", "hardwareRestriction.enabled=true",
                       "avcProfile.elements=Base ### Main ### High ### High10 ### High4:2:2 ### High4:4:4 ### None"}
        << QString();
    // The new profile offers 10 bit too, so changing between such profiles must not reset depth or
    // quantizer limits.
    QTest::newRow("High4:2:2 after 10 bit keeps 10 bit")
        << QStringList{"avcProfile=High10", "bitDepth=10-bit"} << "avcProfile=High4:2:2"
        << QStringList{"bitDepth=10-bit", "bitDepth.elements=8-bit ### 10-bit", "quantizer.maximum=81"}
        << QString();
    // A disc device with 10 bit can only come from a loaded settings file;
    // the disc's 8 bit wins.
    QTest::newRow("Blu-ray with 10 bit from a file: back to 8 bit")
        << QStringList{"avcProfile=High10", "bitDepth=10-bit",
                       "hardwareValue.elements=unrestricted ### Blu-ray/AVCHD"}
        << "hardwareValue=Blu-ray/AVCHD"
        << QStringList{"bitDepth=8-bit", "quantizer.maximum=69", "avcProfile.elements=Main ### High"}
        << "adjustToBluRay called with hardware restriction disabled!!";
    // Main is not among the profiles left for lossless, so the profile moves to High4:4:4 and the
    // output colour space follows it to i444.
    QTest::newRow("lossless leaves None and High 4:4:4")
        << QStringList{"encodingTyp=" + kDeviceQuantizer, "avcProfile=Main"} << "lossless=true"
        << QStringList{"avcProfile=High4:4:4", "avcProfile.elements=None ### High4:4:4", "outputColorSpace=i444"}
        << QString();

    // ---- levels
    QTest::newRow("level 1b: two vector ranges")
        << QStringList{} << "avcLevel=1b"
        << QStringList{"motionVectorRange.elements=automatic ### 64 (level 1,1b)", "restrictCRF.enabled=false"}
        << QString();
    QTest::newRow("level 1.1: three vector ranges")
        << QStringList{} << "avcLevel=1.1"
        << QStringList{"motionVectorRange.elements=automatic ### 64 (level 1,1b) ### 128 (level 1.1-2)"}
        << QString();
    // A value that drops out of the list cannot stay selected; it falls to "automatic" and not to
    // the next smaller range.
    QTest::newRow("level 3.0: four vector ranges, 512 falls back")
        << QStringList{"motionVectorRange=512 (level 3.1-5.1)"} << "avcLevel=3.0"
        << QStringList{"motionVectorRange.elements=automatic ### 64 (level 1,1b) ### 128 (level 1.1-2) ### "
                       "256 (level 2.1-3)",
                       "motionVectorRange=automatic"}
        << QString();
    // Starts from level 1b with its two ranges to show that the list also grows again, not only
    // shrinks.
    QTest::newRow("level 3.1: five vector ranges")
        << QStringList{"avcLevel=1b"} << "avcLevel=3.1"
        << QStringList{"motionVectorRange.elements=automatic ### 64 (level 1,1b) ### 128 (level 1.1-2) ### "
                       "256 (level 2.1-3) ### 512 (level 3.1-5.1)"}
        << QString();
    // Medium limits and VBV build on a level, so both go when there is none. The bitrate limit
    // rises to 7500000.
    QTest::newRow("unrestricted level: no medium, no VBV, CRF cap possible")
        << QStringList{"mediumRestriction=true"} << "avcLevel=unrestricted"
        << QStringList{"mediumRestriction=false", "videoBufferVerifier.enabled=false", "restrictCRF.enabled=true",
                       "motionVectorRange.elements=automatic ### 64 (level 1,1b) ### 128 (level 1.1-2) ### "
                       "256 (level 2.1-3) ### 512 (level 3.1-5.1)",
                       "bitrate.maximum=7500000"}
        << QString();
    // The rate-factor cap is tied to the missing level. With level 4.0 it must be cleared as well
    // as locked, otherwise it would stay active out of the user's reach.
    QTest::newRow("a real level clears the CRF cap")
        << QStringList{"avcLevel=unrestricted", "restrictCRF=true"} << "avcLevel=4.0"
        << QStringList{"restrictCRF=false", "restrictCRF.enabled=false", "videoBufferVerifier.enabled=true",
                       "bitrate.maximum=25000"}
        << QString();
    // In this mode the entered bitrate caps the VBV rate, both as value and as its maximum,
    // instead of the level's 62500.
    QTest::newRow("average bitrate: the bitrate is the VBV maximum")
        << QStringList{"encodingTyp=" + kDeviceAverage} << "bitrate=5000"
        << QStringList{"vbvMaxBitrate=5000", "vbvMaxBitrate.maximum=5000"} << QString();
    // The same change in the default two-pass mode, where the VBV rate stays at the level's 62500.
    QTest::newRow("two-pass: the level decides the VBV maximum")
        << QStringList{} << "bitrate=5000" << QStringList{"vbvMaxBitrate=62500"} << QString();
    // The switch only unlocks the 4x4 partitions; it must not select them by itself.
    QTest::newRow("always allow 4x4 at level 4.1")
        << QStringList{} << "alwaysAllowP4x4=true" << QStringList{"p4x4.enabled=true", "p4x4=false"} << QString();

    // ---- rate-control mode
    QTest::newRow("quantizer mode")
        << QStringList{"minimizeAvcLevel=true"} << "encodingTyp=" + kDeviceQuantizer
        << QStringList{"minimizeAvcLevel=false", "minimizeAvcLevel.enabled=false",
                       "minimizeLevelForMBPSAndBitrate=false", "minimizeLevelForMBPSAndBitrate.enabled=false",
                       "hardwareRestriction=false", "hardwareRestriction.enabled=false",
                       "quantizerMinimum.enabled=false", "quantizerMaximum.enabled=false",
                       "quantizerDelta.enabled=false", "rateControlSettings.enabled=false",
                       "deadzone.enabled=false", "mbTree.enabled=false", "lossless.enabled=false",
                       "avcLevel=unrestricted", "avcLevel.elements=unrestricted", "quantizer.enabled=true",
                       "mediumRestriction.enabled=false"}
        << QString();
    // The quantizer mode alone is not enough: with the default High profile the row above expects
    // lossless to stay locked.
    QTest::newRow("quantizer mode with profile None allows lossless")
        << QStringList{"avcProfile=None"} << "encodingTyp=" + kDeviceQuantizer
        << QStringList{"lossless.enabled=true"} << QString();
    // Only one of the two is reset per change. The rate factor differs from 18 and goes back, so
    // the quantizer keeps its 26.
    QTest::newRow("average bitrate resets the rate factor, not the quantizer")
        << QStringList{"rateFactor=23", "quantizer=26"} << "encodingTyp=" + kDeviceAverage
        << QStringList{"rateFactor=18", "quantizer=26", "lossless=false", "lossless.enabled=false"} << QString();
    // The other branch: the rate factor already stands at 18, so this time the quantizer is reset
    // from 26 to 18.
    QTest::newRow("average bitrate resets the quantizer when the rate factor is 18")
        << QStringList{"quantizer=26"} << "encodingTyp=" + kDeviceAverage << QStringList{"quantizer=18"} << QString();
    QTest::newRow("rate-factor mode keeps the rate factor")
        << QStringList{"rateFactor=23"} << "encodingTyp=" + kDeviceRateFactor << QStringList{"rateFactor=23"}
        << QString();
    // A change of mode sets the enabled states anew and must not unlock the second switch while
    // the first is active.
    QTest::newRow("level minimisation switches exclude each other")
        << QStringList{"minimizeAvcLevel=true"} << "encodingTyp=" + kDeviceRateFactor
        << QStringList{"minimizeAvcLevel.enabled=true", "minimizeLevelForMBPSAndBitrate.enabled=false"}
        << QString();
    // The locks are lifted and the level list is complete again, but the level itself stays at
    // "unrestricted"; the earlier choice is not remembered.
    QTest::newRow("back from the quantizer mode")
        << QStringList{"encodingTyp=" + kDeviceQuantizer} << "encodingTyp=" + kDeviceTwoPass
        << QStringList{"hardwareRestriction.enabled=true", "rateControlSettings.enabled=true",
                       "deadzone.enabled=true", "mbTree.enabled=true", "minimizeAvcLevel.enabled=true",
                       "avcLevel=unrestricted", "mediumRestriction.enabled=true",
                       "avcLevel.elements=" + QStringList(avcLevels).join(" ### ") + " ### unrestricted"}
        << QString();
    // The device removed the quantizer mode from the list, so the written value does not hold and
    // the first mode is selected.
    QTest::newRow("device on: no quantizer mode to choose")
        << QStringList{"hardwareRestriction=true"} << "encodingTyp=" + kDeviceQuantizer
        << QStringList{"encodingTyp=" + kDeviceTwoPass} << QString();

    // ---- analysis options x264 ties together
    QTest::newRow("adaptive quantization off: mb-tree off, no subme 10 and 11")
        << (QStringList(kSubme10) << "mbTree=activated") << "adaptiveQuantization=disabled"
        << QStringList{"adaptiveQuantizationStrength=0", "mbTree=disabled", "subPixelPrecision=" + deviceSubme(9),
                       "subPixelPrecision.elements=" + submeUpTo(9), "adaptiveQuantizationStrength.enabled=false"}
        << "Disabled mbtree ratecontrol.";
    QTest::newRow("adaptive quantization on: strength 1")
        << QStringList{} << "adaptiveQuantization=manual"
        << QStringList{"adaptiveQuantizationStrength=1", "adaptiveQuantizationStrength.enabled=true"} << QString();
    // Subme 11 has the same requirements as 10, so the steps follow the same order: a
    // rate-distortion subme, then trellis "always", then adaptive quantization, and the high subme
    // last.
    QTest::newRow("subme 11 with trellis always and adaptive quantization")
        << QStringList{"subPixelPrecision=" + deviceSubme(7), "trellisQuantization=always",
                       "adaptiveQuantization=automatic"}
        << "subPixelPrecision=" + deviceSubme(11)
        << QStringList{"subPixelPrecision=" + deviceSubme(11), "trellisQuantization=always",
                       "psychovisualTrellis.enabled=true", "psychovisualRateDistortion.enabled=true"}
        << QString();
    // Below the rate-distortion modes "always" leaves the trellis list. The value falls to
    // "disabled", not to the neighbouring "MBs only".
    QTest::newRow("subme 5: no trellis always, no psy")
        << QStringList{"subPixelPrecision=" + deviceSubme(7), "trellisQuantization=always"}
        << "subPixelPrecision=" + deviceSubme(5)
        << QStringList{"trellisQuantization=disabled", "trellisQuantization.elements=disabled ### MBs only",
                       "psychovisualRateDistortion.enabled=false", "psychovisualTrellis.enabled=false"}
        << QString();
    // Psy-trellis depends on an active trellis as well as on the subme, so it stays locked here
    // while psy-rd opens.
    QTest::newRow("subme 7 with trellis off: psy-rd only")
        << QStringList{} << "subPixelPrecision=" + deviceSubme(7)
        << QStringList{"trellisQuantization.elements=disabled ### MBs only ### always",
                       "psychovisualRateDistortion.enabled=true", "psychovisualTrellis.enabled=false"}
        << QString();
    // Subme 8 with an active trellis would meet both conditions; the general switch has to
    // outweigh them.
    QTest::newRow("no psy: psy options stay off for every subme")
        << QStringList{"noPsychoVisualEnhancements=true", "trellisQuantization=MBs only"}
        << "subPixelPrecision=" + deviceSubme(8)
        << QStringList{"psychovisualRateDistortion.enabled=false", "psychovisualTrellis.enabled=false"} << QString();
    // The bitrate has no bearing on subme itself. Its change makes the model check the list again,
    // and only then does the curve compression set earlier take effect.
    QTest::newRow("curve compression 1.0 withdraws subme 10 at the next level pass")
        << (QStringList(kSubme10) << "curveCompression=1") << "bitrate=2000"
        << QStringList{"subPixelPrecision=" + deviceSubme(9), "subPixelPrecision.elements=" + submeUpTo(9)} << QString();
    // The list widens as soon as the last requirement is met, whichever of trellis and adaptive
    // quantization came first.
    QTest::newRow("trellis always offers subme 10 and 11")
        << QStringList{"subPixelPrecision=" + deviceSubme(7), "adaptiveQuantization=automatic"}
        << "trellisQuantization=always"
        << QStringList{"subPixelPrecision.elements=" + submeUpTo(11), "psychovisualTrellis.enabled=true"}
        << QString();

    // ---- pulldown and B-frames
    QTest::newRow("pulldown outside Blu-ray: values offered, locked")
        << QStringList{} << "pulldown=true"
        << QStringList{"pulldownValue.elements=22 ### 32 ### 64 ### double ### triple ### euro",
                       "pulldownValue.enabled=false", "picStruct=true", "picStruct.enabled=false"}
        << QString();
    // The disc is what unlocks the pulldown values; the first of them, 22, is selected.
    QTest::newRow("pulldown under Blu-ray: values editable")
        << QStringList{"hardwareRestriction=true", "hardwareValue=Blu-ray/AVCHD"} << "pulldown=true"
        << QStringList{"pulldownValue=22", "pulldownValue.enabled=true"} << QString();
    // The list shrinks to the single entry "off", so no earlier pulldown value can stay selected.
    QTest::newRow("pulldown off: off only")
        << QStringList{"hardwareRestriction=true", "hardwareValue=Blu-ray/AVCHD", "pulldown=true"}
        << "pulldown=false"
        << QStringList{"pulldownValue.elements=off", "pulldownValue=off", "pulldownValue.enabled=false"}
        << QString();
    // The change targets the "enabled" property, not the value. Locking the field has to clear the
    // count and whatever depends on B-frames.
    QTest::newRow("B-frames disabled: none")
        << QStringList{"maxBFrames=5"} << "maxBFrames.enabled=false"
        << QStringList{"maxBFrames=0", "bFramePyramid=disabled", "weightedReferences=false"} << QString();
    // The 2 is written while the field is locked. Unlocking must not overwrite it with a default.
    QTest::newRow("B-frames enabled again: count kept")
        << QStringList{"maxBFrames.enabled=false", "maxBFrames=2"} << "maxBFrames.enabled=true"
        << QStringList{"maxBFrames=2"} << QString();
    // A pyramid needs at least two B-frames, while weighted prediction already works with one;
    // hence the different enabled states.
    QTest::newRow("one B-frame: no pyramid")
        << QStringList{} << "maxBFrames=1"
        << QStringList{"bFramePyramid=disabled", "bFramePyramid.enabled=false", "weightedReferences.enabled=true"}
        << QString();
}

// Runs one row: set up, record, change, compare. Settings are compared before messages, so a wrong
// setting is reported first.
void TestX264RulesDevice::snapshot()
{
    QFETCH(QStringList, before);
    QFETCH(QString, change);
    QFETCH(QStringList, after);
    QFETCH(QString, message);

    // A new model per row keeps the rows independent of each other and of their order; the logic
    // service is a shared instance.
    x264Model model(nullptr, X264InternalLogicService::instance());
    for (const QString &step : before)
        apply(model, step);
    // Created only after the setup steps, so that messages from reaching the starting state do not
    // count towards the change under test.
    MessageRecorder messages;
    apply(model, change);
    const QStringList wrong = mismatches(model, after);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    // Without an expected message only errors make the row fail; an INFO may still be sent. With
    // one, the text is looked for among errors and infos alike, and further messages do not
    // matter.
    const QStringList errors = messages.texts(ERROR);
    if (message.isEmpty())
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    else
        QVERIFY2(messages.contains(ERROR | INFO, message), qPrintable(messages.texts(ERROR | INFO).join('\n')));
}

// A 1920x1080 stream as the filtering area takes it over from the analysis.
static StreamNode *fullHdStream(ContainerNode &container, const QString &frameRate, const QString &interlacing,
                                const QString &colors)
{
    // The stream is created with the container as its first argument, so the container has to live
    // as long as the returned pointer is used.
    auto *stream = new StreamNode(&container, QStringLiteral("/media/clip.mkv"));
    auto *info = new DataNode(QStringLiteral("Video"));
    // The names are the keys under which the values are looked up later, so their spelling counts,
    // including the blanks. All values are texts, the frame rate too, and one colour description
    // serves matrix, primes and transfer.
    const QList<QPair<QString, QString>> values{
        {"width", "1920"},        {"height", "1080"},        {"Frame count", "500"},
        {"Frame rate", frameRate}, {"Format", "AVC"},         {"Interlacing", interlacing},
        {"Aspect ratio", "1:1"},  {"Color Matrix", colors}, {"Color Primes", colors},
        {"Color Transfer", colors}};
    // Each node is tied to the "Video" node by its last argument; that is why the pointer is not
    // kept.
    for (const auto &value : values)
        new DataNode(value.first, value.second, info);
    // The data is complete before the stream joins the container.
    stream->setData(QStringLiteral("Video"), info);
    container.addStream(stream);
    return stream;
}

// "required" is the level requiredAvcLevel() has to report after the input arrived; empty means
// that the stored level is sufficient.
void TestX264RulesDevice::inputFollowedAndLevelCorrected_data()
{
    QTest::addColumn<QStringList>("before");
    // A double column, so the rows have to write 50.0; a plain 50 would be an int and not match
    // the column's type.
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<QString>("interlacing");
    QTest::addColumn<QString>("colors");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("required");

    // Expected of every row that uses 1080p50 with BT.709, whatever its level settings. 1920 / 16
    // = 120 and 1080 / 16 = 67.5, rounded up to 68, give 120 * 68 = 8160 macroblocks as the
    // highest slice size.
    const QStringList followed{"videoWidth=1920", "videoHeight=1080", "videoFramerate=50",
                               "video_scanorder=progressive", "source_inputColorPrimes=BT.709",
                               "vuiColorPrimesValue=bt709", "vuiTransferValue=bt709", "vuiColorMatrixValue=bt709",
                               "sliceMBCount.maximum=8160"};

    // 120 x 68 macroblocks 50 times a second need level 4.2; level 4.1's
    // picture buffer holds 4 such frames.
    QTest::newRow("1080p50 at 4.1: level kept, the call is told 4.2")
        << QStringList{"maxReferences=6"} << 50.0 << "progressive" << "BT.709"
        << (QStringList(followed) << "avcLevel=4.1" << "maxReferences.maximum=4" << "maxReferences=4"
                                  << "bitrate.maximum=62500" << "vbvMaxBitrate=62500" << "vbvMaxBuffer=78125")
        << "4.2";
    // Here the level may follow the input: it rises to 4.2 by itself, so nothing further is
    // required. Four references still fit.
    QTest::newRow("1080p50, level for macroblock rate and bitrate: 4.2")
        << QStringList{"minimizeLevelForMBPSAndBitrate=true"} << 50.0 << "progressive" << "BT.709"
        << (QStringList(followed) << "avcLevel=4.2" << "avcLevel.enabled=false" << "maxReferences.maximum=4")
        << QString();
    // The other switch reaches the same level. The VBV values must be filled from the level that
    // was found, not left at those of the small default input.
    QTest::newRow("1080p50, level minimised for the input: 4.2 stored")
        << QStringList{"minimizeAvcLevel=true"} << 50.0 << "progressive" << "BT.709"
        << (QStringList(followed) << "avcLevel=4.2" << "avcLevel.enabled=false" << "vbvMaxBitrate=62500"
                                  << "vbvMaxBuffer=78125")
        << QString();
    // The limit follows the new rate, 2 * 50 = 100, but the GOP keeps the 48 it was cut to at
    // 23.976 frames per second.
    QTest::newRow("1080p50 on Blu-ray: two-second GOP limit, colours written")
        << QStringList{"videoFramerate=23.976", "hardwareRestriction=true", "hardwareValue=Blu-ray/AVCHD"}
        << 50.0 << "progressive" << "BT.709"
        << (QStringList(followed) << "avcLevel=4.1" << "maxReferences.maximum=4" << "gopMaximum.maximum=100"
                                  << "gopMaximum=48" << "vuiColorPrimes=true" << "vuiTransfer=true"
                                  << "vuiColorMatrix=true" << "sliceLimit=restricted by slices per frame")
        << "4.2";
    // The disc allows 4.1 at most, so 1080p50 cannot meet a disc level: the
    // call generation is told what the stream needs.
    QTest::newRow("1080p50 on Blu-ray, level minimised: the disc's 4.1, the call is told 4.2")
        << QStringList{"hardwareRestriction=true", "hardwareValue=Blu-ray/AVCHD", "minimizeAvcLevel=true"}
        << 50.0 << "progressive" << "BT.709"
        << QStringList{"avcLevel=4.1", "avcLevel.elements=4.1 ### 4.0 ### unrestricted"}
        << "4.2";
    // Half the frame rate halves the load to 8160 * 25 = 204000 macroblocks per second, which
    // level 4.1 can carry, so no other level is reported. Rate, scan order and colours differ from
    // the shared list, so the row names its own.
    QTest::newRow("1080i25 PAL colours at 4.1: fits")
        << QStringList{} << 25.0 << "TFF" << "BT.470 System B, BT.470 System G"
        << QStringList{"videoFramerate=25", "video_scanorder=top field first", "vuiColorPrimesValue=bt470bg",
                       "avcLevel=4.1", "maxReferences.maximum=4"}
        << QString();
}

// Checks the path from a loaded video through the filtering settings into the x264 settings. The
// "before" steps run first, so the input meets restrictions that are already active.
void TestX264RulesDevice::inputFollowedAndLevelCorrected()
{
    QFETCH(QStringList, before);
    QFETCH(double, frameRate);
    QFETCH(QString, interlacing);
    QFETCH(QString, colors);
    QFETCH(QStringList, after);
    QFETCH(QString, required);

    x264Model model(nullptr, X264InternalLogicService::instance());
    for (const QString &step : before)
        apply(model, step);
    FilteringModel filtering(nullptr, false);
    // As the main window links them: the x264 settings follow every change
    // the filtering area announces.
    connect(&filtering, &VidraxModel::changed, &model, &VidraxModel::update);
    // The connection passes on later changes only; this call brings the x264 settings in line with
    // the filtering model's present state before the video arrives.
    model.adjustToModel(&filtering);

    ContainerNode container;
    // The rate is handed over as text with three decimals, "50.000" for 50.0.
    filtering.setInputVideo(fullHdStream(container, QString::number(frameRate, 'f', 3), interlacing, colors));
    // The filter area works out the output rate; without filters it is the input's.
    filtering.setValue(QStringLiteral("outputFramerate"), frameRate);

    const QStringList wrong = mismatches(model, after);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    // The setting and the need are checked apart: with 1080p50 the stored level can stay at 4.1
    // while this function reports 4.2.
    QCOMPARE(requiredAvcLevel(&model), required);
}

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(TestX264RulesDevice)
#include "tst_x264rules_device.moc"
