// The x264 rules of VUI colours, frame structure, analysis/quantisation/psy
// and profile/device/capability/time codes, as whole-model snapshots: the
// settings before, one change, the settings after (only the fields that
// matter for the row). The change runs through the model, so every rule the
// change cascades into runs as it does in the program.
#include "encoders/VuiColorRules.h"
#include "encoders/x264/X264InternalLogicService.h"
#include "encoders/x264/x264Model.h"

#include "core/messaging/MessageTypes.h"
#include "core/model/VidraxModelService.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Snapshot = QStringList;

// "field=value", "field.enabled=false", "field.elements=a|b|c",
// "field.maximum=16", "field.minimum=4".
struct Entry
{
    QString field;
    QString property;
    QString value;
};

// Splits at the first "=", so a value may hold further "=" signs and dots. The dot is looked for
// only left of it: "motionEstimationRange.minimum=8" gives field motionEstimationRange, property
// minimum, value 8, while "curveCompression=0.6" has no suffix and addresses the property "value".
// The text must contain an "=".
Entry parseEntry(const QString &text)
{
    const int equals = text.indexOf(QLatin1Char('='));
    Entry entry;
    QString target = text.left(equals);
    entry.value = text.mid(equals + 1);
    const int dot = target.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > 0 ? target.mid(dot + 1) : QString();
    // Only these four suffixes count as properties. With any other suffix the dot stays part of
    // the field name, and apply() then stops on a field the model does not have. A further
    // property needs an entry here, in typedValue() and in actual().
    if (suffix == "enabled" || suffix == "elements" || suffix == "maximum" || suffix == "minimum") {
        entry.property = suffix;
        target = target.left(dot);
    } else {
        entry.property = "value";
    }
    entry.field = target;
    return entry;
}

// Turns the text of an entry into the type the property takes. The fixed-type properties are
// decided first. Only "value" depends on the kind of the field, which is why the model is asked
// last.
QVariant typedValue(const VidraxModel &model, const Entry &entry)
{
    if (entry.property == "enabled")
        return entry.value == "true";
    // The elements text becomes a list by splitting at "|", so an element cannot itself contain
    // that sign. actual() joins with the same sign, which keeps the two directions comparable.
    if (entry.property == "elements")
        return entry.value.split(QLatin1Char('|'));
    if (entry.property == "minimum" || entry.property == "maximum")
        return entry.value.toDouble();
    const QString kind = model.getTyp(entry.field);
    if (kind == "BoolField")
        return entry.value == "true";
    if (kind == "RangeField")
        return entry.value.toInt();
    // Fractional ranges need their own branch: toInt() on "0.6" would give 0, so a row such as
    // "curveCompression=0.6" would quietly test another value.
    if (kind == "DoubleRangeField")
        return entry.value.toDouble();
    // The remaining kinds take the text as it stands, so a choice has to be spelled exactly as in
    // its list, as in "constant quantizer (1-pass)".
    return entry.value;
}

// A leading "~" writes the property straight into the field, as a loaded
// setting would stand, without running any rule.
void apply(x264Model &model, const QString &text)
{
    // The two ways in differ in what runs. Without "~" the value goes through model.set(), so the
    // rules tied to that field run and may change other fields. With "~" only this one property
    // changes, which lets a row build a state the rules would otherwise correct at once.
    const bool raw = text.startsWith(QLatin1Char('~'));
    const Entry entry = parseEntry(raw ? text.mid(1) : text);
    // QVERIFY2 only returns from this helper, not from the test function that called it. Callers
    // that must stop after a failure have to ask QTest::currentTestFailed() themselves, as
    // snapshot() does.
    QVERIFY2(model.hasField(entry.field), qPrintable("no field " + entry.field));
    const QVariant value = typedValue(model, entry);
    if (raw) {
        const QByteArray name = entry.property.toUtf8();
        // QObject::setProperty() returns false when the class does not declare the property, so a
        // misspelled or unsupported property fails the row here instead of leaving a dynamic
        // property nobody reads.
        QVERIFY2(model.field(entry.field)->setProperty(name.constData(), value), qPrintable(text));
        // Reads the value back, because a field may turn down or alter what it is given, and the
        // row would then start from another state than it states. Elements are exempt: a string
        // list in a QVariant only converts to a string when it holds exactly one item, so that
        // comparison would say nothing.
        QVERIFY2(model.get(entry.field, entry.property).toString() == value.toString()
                         || entry.property == "elements",
                 qPrintable("refused: " + text));
    } else {
        model.set(entry.field, entry.property, value);
    }
}

// The reverse of typedValue(): reads the property as text so that snapshot() can compare it with
// the expected text directly. Booleans come back as "true" or "false" and numbers as
// QString::number() prints them, so a row has to say "3600" and not "3600.0".
QString actual(const x264Model &model, const Entry &entry)
{
    if (entry.property == "value")
        return model.getString(entry.field);
    if (entry.property == "enabled")
        return model.isEnabled(entry.field) ? "true" : "false";
    if (entry.property == "elements")
        return model.getElements(entry.field).join(QLatin1Char('|'));
    if (entry.property == "maximum")
        return QString::number(model.getMaximum(entry.field));
    // Only "minimum" is left at this point, since parseEntry() yields no other property name than
    // the five handled here.
    return QString::number(model.getMinimum(entry.field));
}

using Call = std::function<void(X264InternalLogicService *, VidraxModel *, const QString &)>;

// Rules that other rules run (no field change of their own starts them).
const QHash<QString, Call> &calls()
{
    static const QHash<QString, Call> table{
            {"adjustVUISettings", [](auto *s, auto *m, auto &) { s->adjustVUISettings(m); }},
            {"adjustVUIColorMatrixValue", [](auto *s, auto *m, auto &) { s->adjustVUIColorMatrixValue(m); }},
            {"adjustVUIColorPrimesValue", [](auto *s, auto *m, auto &) { s->adjustVUIColorPrimesValue(m); }},
            {"adjustVUIColorTransferValue",
             [](auto *s, auto *m, auto &) { s->adjustVUIColorTransferValue(m); }},
            {"adjustWeightedP", [](auto *s, auto *m, auto &) { s->adjustWeightedP(m); }},
            {"adjustPicStruct", [](auto *s, auto *m, auto &) { s->adjustPicStruct(m); }},
            {"adjustToMaxBFrames", [](auto *s, auto *m, auto &a) { s->adjustToMaxBFrames(m, a.toInt()); }},
            {"adjustIntraRefresh", [](auto *s, auto *m, auto &) { s->adjustIntraRefresh(m); }},
            {"adjustSliceLimitChoices", [](auto *s, auto *m, auto &) { s->adjustSliceLimitChoices(m); }},
            {"resetSliceLimitOutsideBluRay",
             [](auto *s, auto *m, auto &) { s->resetSliceLimitOutsideBluRay(m); }},
            {"adjustSliceMBCountMaximum", [](auto *s, auto *m, auto &) { s->adjustSliceMBCountMaximum(m); }},
            {"adjustAdaptiveQuantizationEnabled",
             [](auto *s, auto *m, auto &) { s->adjustAdaptiveQuantizationEnabled(m); }},
            {"adjustP4x4ToCurrentLevel", [](auto *s, auto *m, auto &) { s->adjustP4x4ToCurrentLevel(m); }},
            {"applyAvcIntraSettings", [](auto *s, auto *m, auto &) { s->applyAvcIntraSettings(m); }},
            // The profile rules get the profile's flags, as the profile change hands them over.
            {"adjustHardwareChoices",
             [](auto *s, auto *m, auto &p) {
                 // The profile name becomes one flag per known profile, in the parameter order of
                 // the rule. Base has no flag here: "adjustHardwareChoices Base" passes six times
                 // false, and the row for Base covers that case.
                 s->adjustHardwareChoices(m, p == "Main", p == "High", p == "High10", p == "High4:2:2",
                                          p == "High4:4:4", p == "None");
             }},
            {"enableProfileFeatures",
             [](auto *s, auto *m, auto &p) {
                 // Main and High set none of these flags, so "enableProfileFeatures High" passes
                 // three times false and tests the ordinary profile case.
                 s->enableProfileFeatures(m, p == "Base", p == "High4:4:4", p == "None");
             }},
            {"adjustColorSpaceChoices",
             [](auto *s, auto *m, auto &p) {
                 s->adjustColorSpaceChoices(m, p == "High4:2:2", p == "High4:4:4", p == "None");
             }},
    };
    return table;
}

// A change is "field=value" (through the model) or "call rule [argument]".
void change(x264Model &model, const QString &text)
{
    if (!text.startsWith("call ")) {
        apply(model, text);
        return;
    }
    // Skips the five characters of "call ". For "call adjustToMaxBFrames 1" the name is
    // "adjustToMaxBFrames" and the argument "1". Without an argument the second section is an
    // empty string.
    const QString rest = text.mid(5);
    const QString name = rest.section(QLatin1Char(' '), 0, 0);
    const QString argument = rest.section(QLatin1Char(' '), 1);
    // The check has to come before the lookup: QHash::value() returns an empty std::function for
    // an unknown name, and calling that throws std::bad_function_call instead of naming the rule
    // that was not found.
    QVERIFY2(calls().contains(name), qPrintable("unknown rule " + name));
    calls().value(name)(X264InternalLogicService::instance(), &model, argument);
}

// Fills the three columns in the order in which snapshotColumns() declares them. That function has
// to run first in a data function, since QTest::newRow() needs the columns to exist.
void addRow(const char *name, const Snapshot &before, const QString &changeText, const Snapshot &after)
{
    QTest::newRow(name) << before << changeText << after;
}

// Must stay above underBluRay, which is built from it. Objects of one source file are initialised
// in the order they are defined, so moving it below would read a string that is not constructed
// yet.
const QString bluRay = "Blu-ray/AVCHD";
// Both settings are needed for the Blu-ray case: the restriction switch and the device. They are
// written raw, so the state starts without the adjustments a real device change would bring, and a
// row sees only what its own change does.
const Snapshot underBluRay{"~hardwareRestriction=true", "~hardwareValue=" + bluRay};
// The list of devices is replaced before the device is chosen, so that AVC-Intra is already one of
// the choices when it is written. Swapping the last two entries would put a value into the field
// that its list may not offer.
const Snapshot underAvcIntra{"~hardwareRestriction=true", "~hardwareValue.elements=unrestricted|AVC-Intra",
                             "~hardwareValue=AVC-Intra"};

// A service of another settings area: the shared VUI rules write through it.
class OtherAreaService : public VidraxModelService
{
public:
    // Collects "field.property" in the order the notifications arrive. The override runs no rules
    // of its own, so the list shows just the writes made by the code under test.
    QStringList seen;
    void handleFieldChange(VidraxModel *, const QString &field, const QString &property,
                           const QVariant &) override
    {
        seen << field + "." + property;
    }
};

} // namespace

// Qt Test runs the private slots as tests and calls the slot with the suffix _data first to fill
// the table. The four rule tests differ only in their tables and share snapshot() as their body. A
// new group of rules needs a data slot that begins with snapshotColumns() and a one-line test slot
// beside it.
class TestX264RulesStructure : public QObject
{
    Q_OBJECT
private slots:
    void vuiRules_data();
    void vuiRules() { snapshot(); }
    void frameStructureRules_data();
    void frameStructureRules() { snapshot(); }
    void analysisRules_data();
    void analysisRules() { snapshot(); }
    void profileRules_data();
    void profileRules() { snapshot(); }

    void colorPrimesForInput_data();
    void colorPrimesForInput();
    void colorTransferForInput_data();
    void colorTransferForInput();
    void colorMatrixForInput_data();
    void colorMatrixForInput();
    void vuiRulesServeAnotherAreasModel();
    void colorPrimesDerivationTraces();
    void blurayWarningForDctDecimation_data();
    void blurayWarningForDctDecimation();

private:
    // These two are plain private methods and not slots on purpose of how Qt Test works: a slot
    // here would be run as a test of its own, without a table behind it.
    void snapshotColumns();
    void snapshot();
};

// The column names and types have to agree with the QFETCH lines in snapshot(), since QFETCH looks
// a column up by the name of its variable and checks the type at run time.
void TestX264RulesStructure::snapshotColumns()
{
    QTest::addColumn<Snapshot>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<Snapshot>("after");
}

// Runs one row: build the state before, make the change, compare the state after. The model is new
// for each row, so no field value carries over, while the service is the shared instance. Fields
// that "before" does not mention keep the defaults of the model, and several rows rely on those.
void TestX264RulesStructure::snapshot()
{
    QFETCH(Snapshot, before);
    // This local variable hides the helper function of the same name, which is why the helper is
    // called below as ::change.
    QFETCH(QString, change);
    QFETCH(Snapshot, after);

    x264Model model(nullptr, X264InternalLogicService::instance());
    // The settings are applied from first to last, and the order matters: an entry without "~"
    // runs rules that see the entries before it and may overwrite them.
    for (const QString &setting : before) {
        apply(model, setting);
        if (QTest::currentTestFailed())
            return;
    }
    ::change(model, change);
    // Without this check a failed change would be followed by a list of wrong fields that only
    // result from it.
    if (QTest::currentTestFailed())
        return;
    // Mismatches are collected instead of stopping at the first, so one run shows how far a
    // changed rule reaches. A field the row does not list is not checked at all.
    QStringList wrong;
    for (const QString &expected : after) {
        const Entry entry = parseEntry(expected);
        const QString got = actual(model, entry);
        if (got != entry.value)
            wrong << QString("%1.%2: expected '%3', got '%4'").arg(entry.field, entry.property, entry.value, got);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
}

void TestX264RulesStructure::vuiRules_data()
{
    snapshotColumns();
    // While the primaries are derived from the input, the value field is locked even though
    // vuiColorPrimes is on. The derived value would replace whatever the user entered.
    addRow("primes derived from a new input", {"vuiColorPrimes=true", "adjustVUIColorPrimesToInput=true"},
           "source_inputColorPrimes=BT.709",
           {"vuiColorPrimesValue=bt709", "vuiColorPrimesValue.enabled=false"});
    // A new input with other primaries or transfer must not keep the old
    // input's values, also when its matrix and frame size are the same.
    addRow("transfer follows a new input",
           {"~source_inputColorTransfer=BT.709", "~vuiTransferValue=bt709", "~source_inputColorPrimes=BT.709",
            "~vuiColorPrimesValue=bt709"},
           "source_inputColorTransfer=SMPTE 170M", {"vuiTransferValue=smpte170m", "vuiColorPrimesValue=bt709"});
    addRow("primes follow a new input's primaries",
           {"~source_inputColorPrimes=BT.709", "~vuiColorPrimesValue=bt709"},
           "source_inputColorPrimes=BT.470 System B, BT.470 System G", {"vuiColorPrimesValue=bt470bg"});
    // The name of the matrix beats the frame size: at 1920x1080 the size alone would give bt709,
    // yet "BT601" gives bt470bg.
    addRow("matrix follows the input's matrix",
           {"~videoWidth=1920", "~videoHeight=1080"}, "source_inputColorMatrix=BT601",
           {"vuiColorMatrixValue=bt470bg", "vuiColorMatrixValue.enabled=false"});
    addRow("output matrix wins over the source's",
           {"~source_inputColorMatrix=bt709"}, "inputColorMatrix=smpte240m",
           {"vuiColorMatrixValue=smpte240m"});
    // The first entry has no "~", so switching the derivation off runs its rules before the raw
    // values are written. Turning the switch on must then unlock the field without replacing
    // "film" by the bt709 of the source.
    addRow("manual primes stay and are editable",
           {"adjustVUIColorPrimesToInput=false", "~vuiColorPrimesValue=film", "~source_inputColorPrimes=BT.709"},
           "vuiColorPrimes=true", {"vuiColorPrimesValue=film", "vuiColorPrimesValue.enabled=true"});
    addRow("manual primes: derivation changes nothing",
           {"~adjustVUIColorPrimesToInput=false", "~vuiColorPrimes=true", "~vuiColorPrimesValue=smpte240m",
            "~source_inputColorPrimes=BT.709"},
           "call adjustVUIColorPrimesValue", {"vuiColorPrimesValue=smpte240m", "vuiColorPrimesValue.enabled=true"});
    // With the derivation off, the value field follows the vuiColorPrimes switch. The row starts
    // with the field enabled so that the rule has something to correct.
    addRow("manual primes without the switch are locked",
           {"~adjustVUIColorPrimesToInput=false", "~vuiColorPrimes=false", "~vuiColorPrimesValue.enabled=true"},
           "call adjustVUIColorPrimesValue", {"vuiColorPrimesValue.enabled=false"});
    addRow("switches follow their value fields",
           {}, "vuiVideoFormat=true", {"vuiVideoFormatValue.enabled=true", "vuiRangeValue.enabled=false"});
    addRow("range value", {}, "vuiRange=true", {"vuiRangeValue.enabled=true"});
    addRow("transfer value", {"~vuiTransfer=true", "~vuiTransferValue.enabled=true"}, "vuiTransfer=false",
           {"vuiTransferValue.enabled=false"});
    addRow("chroma location value", {}, "vuiChromaLocation=true", {"vuiChromaLocationValue.enabled=true"});
    // vuiColorMatrix is on in a new model, so it is set to false first, otherwise the row could
    // not show that the rule turns it on. The value fields end up enabled here, unlike in the
    // first row, where a derived value is locked.
    addRow("Blu-ray writes all three colour facts",
           underBluRay + Snapshot{"~videoWidth=1920", "~videoHeight=1080", "~source_inputColorPrimes=BT.709",
                                  "~source_inputColorTransfer=BT.709", "~vuiColorMatrix=false"},
           "call adjustVUISettings",
           {"vuiColorPrimes=true", "vuiTransfer=true", "vuiColorMatrix=true", "vuiColorPrimesValue=bt709",
            "vuiTransferValue=bt709", "vuiColorMatrixValue=bt709", "vuiColorPrimesValue.enabled=true",
            "vuiTransferValue.enabled=true"});
    // The values are still derived when the switches are off: the primaries become smpte170m while
    // vuiColorPrimes stays false. At 720x576 and without a named matrix, the size decides for
    // bt470bg.
    addRow("outside Blu-ray the switches stay",
           {"~videoWidth=720", "~videoHeight=576", "~source_inputColorPrimes=SMPTE 170M"},
           "call adjustVUISettings",
           {"vuiColorPrimes=false", "vuiTransfer=false", "vuiColorMatrix=true", "vuiColorPrimesValue=smpte170m",
            "vuiColorMatrixValue=bt470bg", "vuiColorPrimesValue.enabled=false"});
    // Choosing the Blu-ray device is not enough. Without hardwareRestriction the rule leaves the
    // switches as they are.
    addRow("Blu-ray device without the restriction",
           {"~hardwareRestriction=false", "~hardwareValue=" + bluRay}, "call adjustVUISettings",
           {"vuiColorPrimes=false", "vuiTransfer=false"});
}

void TestX264RulesStructure::frameStructureRules_data()
{
    snapshotColumns();
    // Starts with settings that conflict with interlacing, to show that they are cleared and not
    // merely locked. The temporal mode disappears from the list, so the value moves to spatial.
    // Weighted prediction keeps its full list and is only disabled.
    addRow("interlaced on",
           {"~fakeInterlaced=true", "~constrainIntra=true", "~forceBff.enabled=false", "~bFrameMode=temporal"},
           "interlaced=true",
           {"fakeInterlaced=false", "fakeInterlaced.enabled=false", "constrainIntra=false",
            "constrainIntra.enabled=false", "forceBff.enabled=true", "picStruct=true", "picStruct.enabled=false",
            "bFrameMode.elements=spatial", "bFrameMode=spatial", "weightedP.enabled=false",
            "weightedPLabel.enabled=false", "weightedP.elements=disabled|refs|refs+dupl"});
    // Leaving interlaced mode unlocks the fields but does not bring back earlier values:
    // bFrameMode stays at spatial although the full list is back, and picStruct stays true and
    // becomes editable.
    addRow("interlaced off, Main profile",
           {"~avcProfile=Main", "~interlaced=true", "~forceBff=true", "~picStruct=true",
            "~picStruct.enabled=false", "~fakeInterlaced.enabled=false", "~constrainIntra.enabled=false",
            "~bFrameMode.elements=spatial", "~weightedP.enabled=false"},
           "interlaced=false",
           {"fakeInterlaced.enabled=true", "constrainIntra.enabled=true", "forceBff=false",
            "forceBff.enabled=false", "bFrameMode.elements=automatic|temporal|spatial", "bFrameMode=spatial",
            "picStruct=true", "picStruct.enabled=true", "weightedP.enabled=true", "weightedPLabel.enabled=true"});
    // Pulldown is a second reason to hold picStruct, so the field stays forced and locked until
    // neither interlacing nor pulldown is on.
    addRow("interlaced off with pulldown keeps pic struct",
           {"~pulldown=true", "~interlaced=true", "~picStruct=true", "~picStruct.enabled=false"}, "interlaced=false",
           {"picStruct=true", "picStruct.enabled=false"});
    addRow("interlaced off, Base profile",
           {"~avcProfile=Base", "~interlaced=true"}, "interlaced=false",
           {"constrainIntra.enabled=false", "weightedP.enabled=false", "fakeInterlaced.enabled=true"});
    addRow("pic struct free without interlacing and pulldown",
           {"~picStruct=true", "~picStruct.enabled=false"}, "call adjustPicStruct",
           {"picStruct=true", "picStruct.enabled=true"});
    // When the chosen entry leaves the list, the value falls back to "disabled" and not to the
    // nearest remaining choice "refs".
    addRow("weighted P under Blu-ray drops duplicates",
           underBluRay + Snapshot{"~weightedP=refs+dupl"}, "call adjustWeightedP",
           {"weightedP.elements=disabled|refs", "weightedP=disabled", "weightedP.enabled=true"});
    addRow("weighted P under AVC-Intra", underAvcIntra, "call adjustWeightedP",
           {"weightedP.elements=disabled", "weightedP=disabled", "weightedP.enabled=false",
            "weightedPLabel.enabled=false"});
    // The three direct calls pin the steps of the rule. With 0 B-frames all dependent options are
    // off, with 1 they are available except for the pyramid, and with 2 the pyramid is available
    // as well and keeps its value.
    addRow("one B-frame", {"~bFramePyramid=normal", "~openGop=true"}, "call adjustToMaxBFrames 1",
           {"adaptiveBFrameDecision.enabled=true", "weightedReferences.enabled=true", "openGop=true",
            "openGop.enabled=true", "bFrameMode.enabled=true", "boostBFrameFrequency.enabled=true",
            "bFramePyramid.enabled=false", "bFramePyramidLabel.enabled=false", "bFramePyramid=disabled"});
    addRow("no B-frames",
           {"~weightedReferences=true", "~openGop=true"}, "call adjustToMaxBFrames 0",
           {"adaptiveBFrameDecision.enabled=false", "adaptiveBFrameDecisionLabel.enabled=false",
            "weightedReferences=false", "weightedReferences.enabled=false", "openGop=false",
            "openGop.enabled=false", "bFrameMode.enabled=false", "bFrameModeLabel.enabled=false",
            "boostBFrameFrequency.enabled=false", "bFramePyramid.enabled=false", "bFramePyramid=disabled"});
    addRow("two B-frames allow a pyramid",
           {"~bFramePyramid.enabled=false", "~bFramePyramid=strict"}, "call adjustToMaxBFrames 2",
           {"bFramePyramid.enabled=true", "bFramePyramidLabel.enabled=true", "bFramePyramid=strict"});
    // The same rules reached through the field changes that run them.
    addRow("one B-frame set by the user", {"bFramePyramid=normal"}, "maxBFrames=1",
           {"bFramePyramid=disabled", "bFramePyramid.enabled=false", "bFrameMode.enabled=true"});
    addRow("no B-frames set by the user", {"openGop=true"}, "maxBFrames=0",
           {"openGop=false", "openGop.enabled=false", "weightedReferences=false"});
    addRow("pulldown forces pic struct", {"hardwareRestriction=true", "hardwareValue=" + bluRay}, "pulldown=true",
           {"picStruct=true", "picStruct.enabled=false"});
    // Intra refresh depends on three fields together: one reference, at least one B-frame and a
    // pyramid that is not "normal". The rows below break one condition at a time. Meeting them
    // only enables the option and does not switch it on.
    addRow("one reference allows intra refresh", {"maxBFrames=3", "bFramePyramid=strict"}, "maxReferences=1",
           {"intraRefresh.enabled=true"});
    addRow("a normal pyramid ends intra refresh",
           {"maxBFrames=3", "bFramePyramid=strict", "maxReferences=1", "intraRefresh=true"},
           "bFramePyramid=normal", {"intraRefresh=false", "intraRefresh.enabled=false"});
    // The height is written raw first, so the rules started by the width see the full frame.
    // 1280x720 is 80 by 45 macroblocks, which gives 3600. The same change also runs the matrix
    // rule, as the second expectation shows.
    addRow("a new frame width bounds the slice size", {"~videoHeight=720"}, "videoWidth=1280",
           {"sliceMBCount.maximum=3600", "vuiColorMatrixValue=bt709"});
    addRow("intra refresh with one reference and a strict pyramid",
           {"~maxReferences=1", "~maxBFrames=3", "~bFramePyramid=strict"}, "call adjustIntraRefresh",
           {"intraRefresh.enabled=true", "intraRefresh=false"});
    // x264 refuses a normal pyramid with intra refresh (it falls back to strict).
    addRow("intra refresh not with a normal pyramid",
           {"~maxReferences=1", "~maxBFrames=3", "~bFramePyramid=normal", "~intraRefresh=true",
            "~intraRefresh.enabled=true"},
           "call adjustIntraRefresh", {"intraRefresh.enabled=false", "intraRefresh=false"});
    addRow("intra refresh not with three references",
           {"~maxReferences=3", "~bFramePyramid=disabled", "~intraRefresh=true", "~intraRefresh.enabled=true"},
           "call adjustIntraRefresh", {"intraRefresh.enabled=false", "intraRefresh=false"});
    addRow("intra refresh not without B-frames",
           {"~maxReferences=1", "~maxBFrames=0", "~bFramePyramid=disabled", "~intraRefresh=true"},
           "call adjustIntraRefresh", {"intraRefresh.enabled=false", "intraRefresh=false"});
    // stackedSliceLimit is the page that belongs to the chosen limit: 0 for disabled, 1 for slices
    // per frame, 2 for macroblocks per slice and 3 for slice size. Changing the order of the pages
    // breaks this mapping.
    addRow("slice limit page", {}, "sliceLimit=restricted by macroblocks per slice", {"stackedSliceLimit=2"});
    addRow("slice limit page by size", {}, "sliceLimit=restricted by slice size (byte)", {"stackedSliceLimit=3"});
    addRow("slice limit off", {"~sliceLimit=restricted by slices per frame", "~stackedSliceLimit=1"},
           "sliceLimit=disabled", {"stackedSliceLimit=0"});
    // At level 4.1 "disabled" is removed from the list, so the value moves to the first entry left
    // and the page moves with it from 0 to 1. Level 4.0 in the next row keeps the entry.
    addRow("Blu-ray level 4.1 needs a slice limit", underBluRay + Snapshot{"~avcLevel=4.1"},
           "call adjustSliceLimitChoices",
           {"sliceLimit.elements=restricted by slices per frame|restricted by macroblocks per slice|"
            "restricted by slice size (byte)",
            "sliceLimit=restricted by slices per frame", "stackedSliceLimit=1"});
    addRow("Blu-ray level 4.0 keeps disabled", underBluRay + Snapshot{"~avcLevel=4.0"},
           "call adjustSliceLimitChoices",
           {"sliceLimit.elements=disabled|restricted by slices per frame|restricted by macroblocks per slice|"
            "restricted by slice size (byte)",
            "sliceLimit=disabled", "stackedSliceLimit=0"});
    addRow("slice limit reset outside Blu-ray",
           {"~hardwareValue=DXVA", "~sliceLimit=restricted by slice size (byte)", "~stackedSliceLimit=3"},
           "call resetSliceLimitOutsideBluRay", {"sliceLimit=disabled", "stackedSliceLimit=0"});
    // This rule looks at the device alone: the limit is kept although hardwareRestriction is
    // false. That differs from the VUI rule, which needs both.
    addRow("slice limit kept for the Blu-ray device",
           {"~hardwareRestriction=false", "~hardwareValue=" + bluRay, "~sliceLimit=restricted by slice size (byte)"},
           "call resetSliceLimitOutsideBluRay", {"sliceLimit=restricted by slice size (byte)"});
    // Macroblocks are 16x16 and a partial one counts as whole: 1920/16 is 120, 1080/16 is 67.5 and
    // becomes 68, and 120 times 68 is 8160. Dividing the pixel count by 256 would give 8100 and
    // lose the last row.
    addRow("macroblocks per slice at 1080p", {"~videoWidth=1920", "~videoHeight=1080"},
           "call adjustSliceMBCountMaximum", {"sliceMBCount.maximum=8160"});
    // Lowering the maximum also pulls the current value down, from 5000 to 3600.
    addRow("macroblocks per slice at 720p", {"~videoWidth=1280", "~videoHeight=720", "~sliceMBCount=5000"},
           "call adjustSliceMBCountMaximum", {"sliceMBCount.maximum=3600", "sliceMBCount=3600"});
    // "none" is only offered while the option is off. Switching it on removes the entry and the
    // value moves to the first one left. Switching it off puts "none" back in front and selects
    // it, whatever was chosen before.
    addRow("stereoscopic on", {}, "stereoscopic=true",
           {"stereoscopicValue.elements=checkerboard|column alternation|row alternation|side by side|top bottom|"
            "frame alternation",
            "stereoscopicValue=checkerboard", "stereoscopicValue.enabled=true"});
    addRow("stereoscopic off",
           {"~stereoscopic=true", "~stereoscopicValue=top bottom", "~stereoscopicValue.enabled=true"},
           "stereoscopic=false",
           {"stereoscopicValue.elements=none|checkerboard|column alternation|row alternation|side by side|"
            "top bottom|frame alternation",
            "stereoscopicValue=none", "stereoscopicValue.enabled=false"});
}

void TestX264RulesStructure::analysisRules_data()
{
    snapshotColumns();
    // The whole text of the choice is needed, since the field holds the text and not the number in
    // front of it. Of these two levels, 5 leaves the psychovisual options locked and 7 allows
    // them.
    const QString subme5 = "~subPixelPrecision=5: quarterpixel + bidirectional motion estimation";
    const QString subme7 = "~subPixelPrecision=7: rate distortion optimization on all frames";
    // The field is a negation, so setting it to false turns the enhancements on. The options still
    // stay locked at subpixel level 5. From the rows below, psychovisualTrellis also needs a
    // trellis setting other than "disabled".
    addRow("psy off without rate distortion refinement",
           {subme5, "~noPsychoVisualEnhancements=true", "~psychovisualRateDistortion.enabled=true",
            "~psychovisualTrellis.enabled=true"},
           "noPsychoVisualEnhancements=false",
           {"psychovisualRateDistortion.enabled=false", "psychovisualTrellis.enabled=false"});
    addRow("psy on, trellis disabled", {subme7, "~noPsychoVisualEnhancements=true", "~trellisQuantization=disabled"},
           "noPsychoVisualEnhancements=false",
           {"psychovisualRateDistortion.enabled=true", "psychovisualTrellis.enabled=false"});
    addRow("psy on, trellis always", {subme7, "~noPsychoVisualEnhancements=true", "~trellisQuantization=always"},
           "noPsychoVisualEnhancements=false",
           {"psychovisualRateDistortion.enabled=true", "psychovisualTrellis.enabled=true"});
    addRow("psy switched off",
           {subme7, "~psychovisualRateDistortion.enabled=true", "~psychovisualTrellis.enabled=true"},
           "noPsychoVisualEnhancements=true",
           {"psychovisualRateDistortion.enabled=false", "psychovisualTrellis.enabled=false"});
    // The macroblock tree has nothing to work with at a compression of 1, so it is locked there
    // and free at 0.6. In constant quantizer mode it stays locked for 0.6 too.
    addRow("flat quantiser curve", {}, "curveCompression=1", {"mbTree.enabled=false"});
    addRow("curve compression 0.6", {"~mbTree.enabled=false"}, "curveCompression=0.6", {"mbTree.enabled=true"});
    addRow("curve compression with constant quantizer",
           {"~encodingTyp=constant quantizer (1-pass)"}, "curveCompression=0.6", {"mbTree.enabled=false"});
    // Only a disabled adaptive quantization is raised to automatic. The next row shows that a
    // manual setting is left alone.
    addRow("macroblock tree needs adaptive quantization",
           {"~mbTree=disabled", "~adaptiveQuantization=disabled"}, "mbTree=activated",
           {"adaptiveQuantization=automatic"});
    addRow("macroblock tree keeps manual AQ", {"~mbTree=disabled", "~adaptiveQuantization=manual"},
           "mbTree=activated", {"adaptiveQuantization=manual"});
    // Two levels of locking: the quantizer mode locks both fields, whatever is selected. In the
    // other mode the selection is free, and the strength follows it, enabled for automatic and
    // locked for disabled.
    addRow("AQ in quantizer mode",
           {"~encodingTyp=constant quantizer (1-pass)", "~adaptiveQuantization=automatic",
            "~adaptiveQuantizationStrength.enabled=true"},
           "call adjustAdaptiveQuantizationEnabled",
           {"adaptiveQuantization.enabled=false", "adaptiveQuantizationStrength.enabled=false"});
    addRow("AQ strength with automatic AQ",
           {"~encodingTyp=constant rate factor (1-pass)", "~adaptiveQuantization=automatic"},
           "call adjustAdaptiveQuantizationEnabled",
           {"adaptiveQuantization.enabled=true", "adaptiveQuantizationStrength.enabled=true"});
    addRow("AQ strength without AQ",
           {"~encodingTyp=constant rate factor (1-pass)", "~adaptiveQuantization=disabled",
            "~adaptiveQuantizationStrength.enabled=true"},
           "call adjustAdaptiveQuantizationEnabled",
           {"adaptiveQuantization.enabled=true", "adaptiveQuantizationStrength.enabled=false"});
    // The value falls back to "disabled" when automatic2 goes away, not to the related
    // "automatic". A value that remains in the list, such as manual in the next row, is not
    // touched.
    addRow("x264 without the third AQ mode",
           {"~x264SupportAdaptive3=true", "~adaptiveQuantization=automatic2"}, "x264SupportAdaptive3=false",
           {"adaptiveQuantization.elements=disabled|manual|automatic", "adaptiveQuantization=disabled"});
    addRow("x264 with the third AQ mode",
           {"~x264SupportAdaptive3=false", "~adaptiveQuantization.elements=disabled|manual|automatic",
            "~adaptiveQuantization=manual"},
           "x264SupportAdaptive3=true",
           {"adaptiveQuantization.elements=disabled|manual|automatic|automatic2", "adaptiveQuantization=manual"});
    // Turning deblocking off resets both numbers to 0 as well as locking them, so the old 2 and -1
    // are gone and do not return when it is turned on again.
    addRow("deblocking off", {"~deblocking=true", "~deblockingStrength=2", "~deblockingThreshold=-1"},
           "deblocking=false",
           {"deblockingStrength=0", "deblockingStrength.enabled=false", "deblockingThreshold=0",
            "deblockingThreshold.enabled=false"});
    addRow("deblocking on",
           {"~deblocking=false", "~deblockingStrength.enabled=false", "~deblockingThreshold.enabled=false"},
           "deblocking=true",
           {"deblockingStrength=0", "deblockingStrength.enabled=true", "deblockingThreshold=0",
            "deblockingThreshold.enabled=true"});
    // The search method sets the bounds of the range: 8 to 1024 for exhaustive, 4 to 16 for
    // hexagonal and diamond. A value inside the new bounds stays, such as 16 here and 8 under
    // diamond, while 64 is cut to 16 under hexagonal.
    addRow("exhaustive search range", {"~fullPixelPrecision=hexagonal"}, "fullPixelPrecision=exhaustive",
           {"motionEstimationRange.minimum=8", "motionEstimationRange.maximum=1024", "motionEstimationRange=16"});
    addRow("hexagonal search range",
           {"~fullPixelPrecision=exhaustive", "~motionEstimationRange.minimum=8",
            "~motionEstimationRange.maximum=1024", "~motionEstimationRange=64"},
           "fullPixelPrecision=hexagonal",
           {"motionEstimationRange.minimum=4", "motionEstimationRange.maximum=16", "motionEstimationRange=16"});
    addRow("diamond search range",
           {"~fullPixelPrecision=exhaustive", "~motionEstimationRange.minimum=8",
            "~motionEstimationRange.maximum=1024", "~motionEstimationRange=8"},
           "fullPixelPrecision=diamond",
           {"motionEstimationRange.minimum=4", "motionEstimationRange.maximum=16", "motionEstimationRange=8"});
    // The lock needs three things at once: 4x4 partitions on, level 3.0 and no B-frames. The rows
    // below change one of them at a time, and alwaysAllowP4x4 lifts the lock altogether.
    addRow("4x4 at level 3 without B-frames", {"~avcLevel=3.0", "~maxBFrames=0"}, "p4x4=true",
           {"maxBFrames.enabled=false"});
    addRow("no 4x4 at level 3 frees B-frames",
           {"~avcLevel=3.0", "~maxBFrames=0", "~p4x4=true", "~maxBFrames.enabled=false"}, "p4x4=false",
           {"maxBFrames.enabled=true"});
    // The Base profile locks the B-frames for a reason of its own, so giving up 4x4 must not
    // unlock them. An unlock rule has to look at the other reasons too.
    addRow("4x4 at level 3, Base profile keeps B-frames locked",
           {"~avcProfile=Base", "~avcLevel=3.0", "~maxBFrames=0", "~p4x4=true", "~maxBFrames.enabled=false"},
           "p4x4=false", {"maxBFrames.enabled=false"});
    addRow("4x4 at level 3 with B-frames", {"~avcLevel=3.0", "~maxBFrames=2"}, "p4x4=true",
           {"maxBFrames.enabled=true"});
    addRow("4x4 at level 3.1", {"~avcLevel=3.1", "~maxBFrames=0"}, "p4x4=true", {"maxBFrames.enabled=true"});
    addRow("4x4 always allowed", {"~alwaysAllowP4x4=true", "~avcLevel=3.0", "~maxBFrames=0"}, "p4x4=true",
           {"maxBFrames.enabled=true"});
    // 4x4 depends on 8x8 and is both cleared and locked without it. Switching 8x8 on again only
    // unlocks 4x4 and does not select it.
    addRow("no 8x8 means no 4x4", {"~avcLevel=2.1", "~p4x4=true", "~p4x4.enabled=true"}, "p8x8=false",
           {"p4x4=false", "p4x4.enabled=false"});
    addRow("8x8 below level 3 allows 4x4", {"~avcLevel=2.1", "~p8x8=false"}, "p8x8=true",
           {"p4x4.enabled=true", "p4x4=false"});
    addRow("level 4.1 forbids 4x4", {"~avcLevel=4.1", "~p4x4=true", "~p4x4.enabled=true"},
           "call adjustP4x4ToCurrentLevel", {"p4x4=false", "p4x4.enabled=false"});
    addRow("8x8 transform off", {"~i8x8=true"}, "adaptiveDctCalculation=false", {"i8x8=false", "i8x8.enabled=false"});
    addRow("8x8 transform on", {"~adaptiveDctCalculation=false", "~i8x8.enabled=false"},
           "adaptiveDctCalculation=true", {"i8x8=false", "i8x8.enabled=true"});
    addRow("custom matrix", {}, "quantMatrix=custom", {"customQuantizerMatrix.enabled=true"});
    // The matrix field needs the custom choice and a profile other than Base. The choice itself is
    // not what this row checks, only that it does not open the field.
    addRow("custom matrix, Base profile", {"~avcProfile=Base"}, "quantMatrix=custom",
           {"customQuantizerMatrix.enabled=false"});
    addRow("flat matrix", {"~quantMatrix=custom", "~customQuantizerMatrix.enabled=true"}, "quantMatrix=flat",
           {"customQuantizerMatrix.enabled=false"});
    addRow("SPS id", {}, "spsPps=true", {"spsPpsValue.enabled=true"});
    // The lossless rows start with all four colour spaces in the list, so that i444 and rgb can be
    // written raw and the rules are free to move between them.
    const Snapshot allSpaces{"~outputColorSpace.elements=i420|i422|i444|rgb"};
    // Lossless moves two settings the user did not touch: the profile from High to High4:4:4 and
    // the output from i420 to i444. It also ends the psychovisual options and locks the quantizer.
    // The next row undoes the same steps in the other direction.
    addRow("lossless on",
           allSpaces + Snapshot{"~avcProfile=High", "~outputColorSpace=i420", "~quantizer.enabled=true"},
           "lossless=true",
           {"avcProfile=High4:4:4", "outputColorSpace=i444", "noPsychoVisualEnhancements=true",
            "quantizer.enabled=false", "psychovisualRateDistortion.enabled=false"});
    addRow("lossless off",
           allSpaces + Snapshot{"~avcProfile=High4:4:4", "~outputColorSpace=i444", "~lossless=true",
                                "~noPsychoVisualEnhancements=true", "~quantizer.enabled=false"},
           "lossless=false",
           {"avcProfile=High", "outputColorSpace=i420", "noPsychoVisualEnhancements=false",
            "quantizer.enabled=true"});
    // Profile None sets no limit that would have to be widened, so it stays, while the output
    // still moves from i422 to i444.
    addRow("lossless keeps profile None",
           allSpaces + Snapshot{"~avcProfile=None", "~outputColorSpace=i422"}, "lossless=true",
           {"avcProfile=None", "outputColorSpace=i444"});
    addRow("lossless off keeps an rgb output",
           allSpaces + Snapshot{"~avcProfile=None", "~outputColorSpace=rgb", "~lossless=true"}, "lossless=false",
           {"avcProfile=High", "quantizer.enabled=true"});
}

void TestX264RulesStructure::profileRules_data()
{
    snapshotColumns();
    // These rows call the rule directly with a profile name and leave out the rest of the profile
    // change. For High the restriction stays on, because there are still devices to restrict to.
    addRow("devices for High", {"~hardwareRestriction=true"}, "call adjustHardwareChoices High",
           {"hardwareValue.elements=unrestricted|DXVA|" + bluRay, "hardwareRestriction=true"});
    addRow("devices for Main", {}, "call adjustHardwareChoices Main",
           {"hardwareValue.elements=unrestricted|DXVA|" + bluRay});
    // Blu-ray is not offered for Base, so the chosen device falls back to unrestricted.
    addRow("devices for Base", {"~hardwareValue=" + bluRay}, "call adjustHardwareChoices Base",
           {"hardwareValue.elements=unrestricted|DXVA", "hardwareValue=unrestricted"});
    // Once only "unrestricted" is left, the restriction switch is turned off as well, since it
    // would have no device to apply.
    addRow("devices for High10", {"~avcProfile=High10", "~hardwareRestriction=true", "~hardwareValue=DXVA"},
           "call adjustHardwareChoices High10",
           {"hardwareValue.elements=unrestricted", "hardwareValue=unrestricted", "hardwareRestriction=false"});
    addRow("devices for None", {"~avcProfile=None", "~hardwareRestriction=true"}, "call adjustHardwareChoices None",
           {"hardwareValue.elements=unrestricted", "hardwareRestriction=false"});
    // The whole profile change, with every rule it runs.
    addRow("profile High10 under DXVA", {"hardwareRestriction=true", "hardwareValue=DXVA"}, "avcProfile=High10",
           {"hardwareValue.elements=unrestricted", "hardwareValue=unrestricted", "hardwareRestriction=false",
            "hardwareValue.enabled=false", "outputColorSpace.elements=i420", "lossless.enabled=false"});
    addRow("profile High 4:4:4", {"hardwareRestriction=false"}, "avcProfile=High4:4:4",
           {"hardwareValue.elements=unrestricted", "hardwareRestriction=false",
            "outputColorSpace.elements=i420|i422|i444|rgb", "lossless.enabled=true"});
    // Here the full cascade runs, as in the program. The custom matrix is chosen before the
    // profile, so its field has to be locked again by the change.
    addRow("profile Base", {"quantMatrix=custom"}, "avcProfile=Base",
           {"hardwareValue.elements=unrestricted|DXVA", "interlaced.enabled=false", "maxBFrames.enabled=false",
            "customQuantizerMatrix.enabled=false", "constrainIntra.enabled=false"});
    addRow("features for Base", {"~quantMatrix=custom", "~customQuantizerMatrix.enabled=true"},
           "call enableProfileFeatures Base",
           {"lossless.enabled=false", "adaptiveDctCalculation.enabled=false", "i8x8.enabled=false",
            "interlaced.enabled=false", "entropyCoding.enabled=false", "maxBFrames.enabled=false",
            "customQuantizerMatrix.enabled=false", "constrainIntra.enabled=false"});
    // The custom matrix field opens because quantMatrix is custom, not because of the profile
    // alone. In the 4:4:4 row below, the same field stays locked without that choice.
    addRow("features for High",
           {"~quantMatrix=custom", "~lossless.enabled=true", "~i8x8.enabled=false", "~maxBFrames.enabled=false"},
           "call enableProfileFeatures High",
           {"lossless.enabled=false", "adaptiveDctCalculation.enabled=true", "i8x8.enabled=true",
            "interlaced.enabled=true", "entropyCoding.enabled=true", "maxBFrames.enabled=true",
            "customQuantizerMatrix.enabled=true", "constrainIntra.enabled=true"});
    // Interlacing still locks constrainIntra although the profile would allow it. The profile rule
    // must not undo a lock that belongs to another setting.
    addRow("features for High 4:4:4, interlaced", {"~interlaced=true"}, "call enableProfileFeatures High4:4:4",
           {"lossless.enabled=true", "constrainIntra.enabled=false", "customQuantizerMatrix.enabled=false"});
    addRow("features for None", {}, "call enableProfileFeatures None", {"lossless.enabled=true"});
    addRow("colour spaces for High", {}, "call adjustColorSpaceChoices High", {"outputColorSpace.elements=i420"});
    addRow("colour spaces for High 4:2:2", {}, "call adjustColorSpaceChoices High4:2:2",
           {"outputColorSpace.elements=i420|i422"});
    addRow("colour spaces for High 4:4:4", {}, "call adjustColorSpaceChoices High4:4:4",
           {"outputColorSpace.elements=i420|i422|i444|rgb"});
    // i444 is no longer in the list, so the value returns to i420 along with it.
    addRow("colour spaces back to Main",
           {"~outputColorSpace.elements=i420|i422|i444|rgb", "~outputColorSpace=i444"},
           "call adjustColorSpaceChoices Main", {"outputColorSpace.elements=i420", "outputColorSpace=i420"});
    // The rule sets its fields so that the rules behind them run too: deblocking off also locks
    // the strength, and the custom matrix opens customQuantizerMatrix while quantMatrix itself is
    // locked. The "before" entries are the opposite of the result where the row wants to see a
    // real change.
    addRow("AVC-Intra settings",
           {"~pulldown=true", "~adaptiveDctCalculation=false", "~deblocking=true", "~mediumRestriction=true",
            "~quantMatrix=flat"},
           "call applyAvcIntraSettings",
           {"maxBFrames=0", "pulldown=false", "aud=true", "stitchable=true", "adaptiveDctCalculation=true",
            "deblocking=false", "deblockingStrength.enabled=false", "mediumRestriction=false", "quantMatrix=custom",
            "quantMatrix.enabled=false", "customQuantizerMatrix.enabled=true"});
    // The stack shows page 0 without support and page 1 with it. The value is reset to 0 as well
    // as locked, so 0.5 does not linger where the user can no longer see it.
    addRow("x264 without fade compensation",
           {"~x264SupportFadeCompensate=true", "~fadeCompensateStack=1", "~fadeCompensation=0.5",
            "~fadeCompensation.enabled=true"},
           "x264SupportFadeCompensate=false",
           {"fadeCompensateStack=0", "fadeCompensation=0", "fadeCompensation.enabled=false"});
    addRow("x264 with fade compensation",
           {"~x264SupportFadeCompensate=false", "~fadeCompensateStack=0", "~fadeCompensation.enabled=false"},
           "x264SupportFadeCompensate=true",
           {"fadeCompensateStack=1", "fadeCompensation=0", "fadeCompensation.enabled=true"});
    // The file name is cleared when the time codes come from the input, otherwise a hidden path
    // would stay in the settings.
    addRow("time codes from the input", {"~timecodeInput=/tmp/times.txt"}, "timeCodesFromInput=true",
           {"timecodeInput=", "timecodeInput.enabled=false"});
    addRow("time codes from a file", {"~timeCodesFromInput=true", "~timecodeInput.enabled=false"},
           "timeCodesFromInput=false", {"timecodeInput=", "timecodeInput.enabled=true"});
    // forceCfr is only offered with the internal decoder, so it is cleared and locked here.
    // Because forceCfr is what blocks the time code output, that output becomes free in the same
    // step.
    addRow("x264 decoder off",
           {"~preferX264sInternalDecoder=true", "~forceCfr=true", "~forceCfr.enabled=true",
            "~timecodeOutput.enabled=false", "~timecodeOutPush.enabled=false"},
           "preferX264sInternalDecoder=false",
           {"forceCfr=false", "forceCfr.enabled=false", "timecodeOutput.enabled=true",
            "timecodeOutPush.enabled=true"});
    addRow("x264 decoder on", {"~forceCfr.enabled=false"}, "preferX264sInternalDecoder=true",
           {"forceCfr=false", "forceCfr.enabled=true"});
    addRow("constant frame rate forced", {"~timecodeOutput=/tmp/out.txt"}, "forceCfr=true",
           {"timecodeOutput=", "timecodeOutput.enabled=false", "timecodeOutPush.enabled=false"});
    // The output path is cleared in both directions: releasing the constant frame rate unlocks the
    // field but still empties the old path.
    addRow("constant frame rate not forced",
           {"~forceCfr=true", "~timecodeOutput=/tmp/out.txt", "~timecodeOutput.enabled=false",
            "~timecodeOutPush.enabled=false"},
           "forceCfr=false", {"timecodeOutput=", "timecodeOutput.enabled=true", "timecodeOutPush.enabled=true"});
}

// Table from the input's own wording to the x264 name. Both the long spelling, as in "BT.709", and
// the short ffmpeg spelling have to work, and a text without a match gives "undef" rather than a
// guess.
void TestX264RulesStructure::colorPrimesForInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("BT.709") << "BT.709" << "bt709";
    QTest::newRow("BT.601 NTSC") << "BT.601 NTSC" << "undef";
    QTest::newRow("BT.470 System B/G") << "BT.470 System B, BT.470 System G" << "bt470bg";
    QTest::newRow("BT.470 System M") << "BT.470 System M" << "bt470m";
    QTest::newRow("bt470bg as named by ffmpeg") << "bt470bg" << "bt470bg";
    QTest::newRow("SMPTE 170M") << "SMPTE 170M" << "smpte170m";
    QTest::newRow("SMPTE 240M") << "SMPTE 240M" << "smpte240m";
    QTest::newRow("Film") << "Film" << "film";
    QTest::newRow("empty") << "" << "undef";
    // A text that names a BT standard is decided among the BT names only. "smpte 170" further on
    // in the same text does not lead to smpte170m.
    QTest::newRow("bt branch alone") << "BT.601 smpte 170" << "undef";
    // Wide-gamut sources keep their primaries.
    QTest::newRow("BT.2020") << "BT.2020" << "bt2020";
    QTest::newRow("bt2020 as named by ffmpeg") << "bt2020" << "bt2020";
    // The two P3 variants have different results, smpte432 for Display P3 and smpte431 for DCI P3,
    // so a match on "P3" alone would not do.
    QTest::newRow("Display P3") << "Display P3" << "smpte432";
    QTest::newRow("DCI P3") << "DCI P3" << "smpte431";
}

void TestX264RulesStructure::colorPrimesForInput()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(vuiColorPrimesForInput(input), expected);
}

// Same form as the table for the primaries, but the results are not interchangeable: the transfer
// names include curves such as linear, log100 and the HDR ones.
void TestX264RulesStructure::colorTransferForInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("BT.709") << "BT.709" << "bt709";
    QTest::newRow("BT.470 System B") << "BT.470 system b" << "bt470bg";
    QTest::newRow("BT.470 System M") << "BT.470 System M" << "bt470m";
    // The short name only counts when it is the whole text, in any case. The next row has the same
    // name with text behind it and gives bt470m.
    QTest::newRow("exactly bt470bg") << "BT470BG" << "bt470bg";
    QTest::newRow("bt470bg inside a longer text") << "bt470bg (gamma 2.8)" << "bt470m";
    QTest::newRow("BT.601") << "BT.601" << "undef";
    QTest::newRow("Linear") << "Linear" << "linear";
    QTest::newRow("Logarithmic 100:1") << "Logarithmic (100:1)" << "log100";
    QTest::newRow("Logarithmic 316") << "Logarithmic (316.22777:1)" << "log316";
    QTest::newRow("SMPTE 170M") << "SMPTE 170M" << "smpte170m";
    QTest::newRow("SMPTE 240M") << "SMPTE 240M" << "smpte240m";
    QTest::newRow("empty") << "" << "undef";
    // HDR curves, as MediaInfo and ffprobe name them.
    QTest::newRow("PQ") << "PQ" << "smpte2084";
    QTest::newRow("smpte2084 as named by ffmpeg") << "smpte2084" << "smpte2084";
    QTest::newRow("SMPTE ST 2084") << "SMPTE ST 2084" << "smpte2084";
    QTest::newRow("HLG") << "HLG" << "arib-std-b67";
    QTest::newRow("arib-std-b67 as named by ffmpeg") << "arib-std-b67" << "arib-std-b67";
    QTest::newRow("ARIB STD-B67") << "ARIB STD-B67" << "arib-std-b67";
    // BT.2020 has two transfer names, and the bit depth in the text decides between them.
    QTest::newRow("BT.2020 10-bit") << "BT.2020 (10-bit)" << "bt2020-10";
    QTest::newRow("BT.2020 12-bit") << "BT.2020 (12-bit)" << "bt2020-12";
}

void TestX264RulesStructure::colorTransferForInput()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(vuiColorTransferForInput(input), expected);
}

// A recognised matrix name wins whatever the frame size is, so these rows pair names with a size
// that would often suggest another result. Only an unrecognised or empty name falls to the size.
void TestX264RulesStructure::colorMatrixForInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("expected");
    QTest::newRow("BT709 any case") << "BT709" << 720 << 576 << "bt709";
    QTest::newRow("bt601") << "Bt601" << 1920 << 1080 << "bt470bg";
    QTest::newRow("bt470") << "bt470" << 1920 << 1080 << "bt470bg";
    QTest::newRow("fcc prefix") << "FCC 73.682" << 720 << 576 << "fcc";
    QTest::newRow("smpte170m") << "SMPTE170M" << 1920 << 1080 << "smpte170m";
    QTest::newRow("smpte240m") << "smpte240m" << 720 << 576 << "smpte240m";
    QTest::newRow("gbr") << "GBR" << 720 << 576 << "GBR";
    QTest::newRow("ycgco") << "YCgCo" << 720 << 576 << "YCgCo";
    QTest::newRow("unknown, HD size") << "" << 1920 << 1080 << "bt709";
    // 720 times 576 is 414720 pixels and still counts as small, giving bt470bg. The bound itself
    // belongs to the small side according to the row's name, so the comparison has to stay strict.
    QTest::newRow("unknown, PAL size is not above the bound") << "" << 720 << 576 << "bt470bg";
    // The matrix names are matched without a dot, unlike the primaries. "BT.709" is therefore not
    // recognised, and 640x480 decides for bt470bg.
    QTest::newRow("spelled with a dot falls to size") << "BT.709" << 640 << 480 << "bt470bg";
    // 100000 times 100000 is 10000000000, more than the 2147483647 a 32-bit int can hold, so the
    // product has to be computed in a wider type.
    QTest::newRow("huge frame does not overflow") << "" << 100000 << 100000 << "bt709";
    // BT.2020 never falls to the size guess.
    QTest::newRow("bt2020nc") << "bt2020nc" << 320 << 240 << "bt2020nc";
    QTest::newRow("bt2020c") << "bt2020c" << 1920 << 1080 << "bt2020c";
    // "non-constant" contains the word "constant", so the test for the longer form has to come
    // first or this input would end as bt2020c.
    QTest::newRow("BT.2020 non-constant") << "BT.2020 non-constant" << 320 << 240 << "bt2020nc";
    QTest::newRow("BT.2020 constant") << "BT.2020 constant" << 3840 << 2160 << "bt2020c";
}

void TestX264RulesStructure::colorMatrixForInput()
{
    QFETCH(QString, input);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, expected);
    QCOMPARE(vuiColorMatrixForInput(input, width, height), expected);
}

// The Kvazaar area runs the same rules on its own model, which has the same
// VUI field names and its own service.
void TestX264RulesStructure::vuiRulesServeAnotherAreasModel()
{
    GenericModel model("KvazaarModel");
    OtherAreaService service;
    model.registerService(&service);
    model.addBoolField("vuiColorPrimes", true);
    model.addListField("vuiColorPrimesValue", "undef", {"undef", "bt709", "bt470bg", "smpte170m"}, true);
    model.addBoolField("adjustVUIColorPrimesToInput", true);
    model.addStringField("source_inputColorPrimes", "SMPTE 170M");
    model.addBoolField("vuiTransfer", false);
    model.addListField("vuiTransferValue", "undef", {"undef", "bt709", "linear"}, true);
    // The derivation is off although the source says "Linear" and the list offers linear. If the
    // flag were ignored, the value would change and the check for "undef" would fail.
    model.addBoolField("adjustVUIColorTransferToInput", false);
    model.addStringField("source_inputColorTransfer", "Linear");
    model.addBoolField("vuiColorMatrix", true);
    model.addListField("vuiColorMatrixValue", "undef", {"undef", "bt709", "bt470bg"}, false);
    model.addBoolField("adjustVUIColorMatrixToInput", true);
    model.addStringField("inputColorMatrix", "");
    model.addStringField("source_inputColorMatrix", "");
    // The frame size is kept as text here. With both matrix names empty, 1280x720 has to decide,
    // and it leads to bt709.
    model.addStringField("videoWidth", "1280");
    model.addStringField("videoHeight", "720");
    model.addListField("vuiRangeValue", "auto", {"auto", "tv", "pc"}, false);

    adjustVUIColorValuesToInput(&service, &model);
    enableVUIRangeValue(&service, &model, true);

    QCOMPARE(model.getString("vuiColorPrimesValue"), QString("smpte170m"));
    QVERIFY(!model.isEnabled("vuiColorPrimesValue"));
    QCOMPARE(model.getString("vuiColorMatrixValue"), QString("bt709"));
    // Transfer is the user's there: no switch, no derivation.
    QCOMPARE(model.getString("vuiTransferValue"), QString("undef"));
    QVERIFY(!model.isEnabled("vuiTransferValue"));
    QVERIFY(model.isEnabled("vuiRangeValue"));
    // Every write went through the model to its own service.
    QCOMPARE(service.seen, (QStringList{"vuiColorMatrixValue.value", "vuiColorPrimesValue.enabled",
                                        "vuiColorPrimesValue.value", "vuiTransferValue.enabled",
                                        "vuiRangeValue.enabled"}));
}

// Another area's logic shows these traces as its own; their texts are fixed.
void TestX264RulesStructure::colorPrimesDerivationTraces()
{
    x264Model model(nullptr, X264InternalLogicService::instance());
    // Written straight into the field, so no rule runs yet. The recorder is created after it,
    // which leaves the direct call below as the source of the traces.
    model.field("source_inputColorPrimes")->setProperty("value", "BT.709");
    MessageRecorder messages;
    X264InternalLogicService::instance()->adjustVUIColorPrimesValue(&model);
    const QStringList traces = messages.texts(ENCODER);
    const QStringList expected{"  adjustVUIColorPrimesValue", "   adjustVUIColorPrimesToInput: true",
                               "   colorPrimes: false", "  adjusting VUI ColorPrimes to: bt709"};
    for (const QString &trace : expected)
        QVERIFY2(traces.contains(trace), qPrintable(trace + " not in:\n" + traces.join("\n")));
    QVERIFY(traces.indexOf(expected.first()) < traces.indexOf(expected.last()));
}

// Each row has to change the value for real. The second one therefore writes false first, because
// setting true on a field that is already true would not test the change. The third has the device
// without the restriction, which does not count as Blu-ray.
void TestX264RulesStructure::blurayWarningForDctDecimation_data()
{
    QTest::addColumn<Snapshot>("before");
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("warned");
    QTest::newRow("off under Blu-ray") << underBluRay << false << true;
    QTest::newRow("on under Blu-ray") << underBluRay + Snapshot{"~fastDctCalculation=false"} << true << false;
    QTest::newRow("off outside Blu-ray") << Snapshot{"~hardwareValue=" + bluRay} << false << false;
}

void TestX264RulesStructure::blurayWarningForDctDecimation()
{
    QFETCH(Snapshot, before);
    QFETCH(bool, value);
    QFETCH(bool, warned);
    x264Model model(nullptr, X264InternalLogicService::instance());
    for (const QString &setting : before)
        apply(model, setting);
    // Created after the settings are in place, so that messages from the preparation are not
    // counted.
    MessageRecorder messages;
    model.setValue("fastDctCalculation", value);
    QCOMPARE(model.getBool("fastDctCalculation"), value);
    // The search uses only the start of the message to count it, so a warning with a changed
    // ending is still found. The full text is then compared separately.
    const QStringList logged = messages.containing(LOG, "It's not recommend to disable 'Adaptive DCT'");
    QCOMPARE(logged.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(logged.first(), QString("It's not recommend to disable 'Adaptive DCT' when Blu-ray compatibility "
                                         "is enabled, since the output resolution might be interpreted wrong by "
                                         "tsmuxer. (1080 vs. 1084)"));
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file has to be
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestX264RulesStructure)
#include "tst_x264rules_structure.moc"
