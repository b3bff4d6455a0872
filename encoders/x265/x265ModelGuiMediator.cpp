/*
 * Turns the chosen preset or tune into field values. Two tables hold pairs of field name and
 * value: one with the defaults, one with each preset's differences from them. A preset writes all
 * defaults first and its own row second, so the outcome does not depend on which preset was
 * applied before. A tune changes a few fields on top of the current state, so it has to be applied
 * after the preset, which would otherwise overwrite it.
 */
#include "encoders/x265/x265ModelGuiMediator.h"

#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x265/x265Model.h"

#include <QList>
#include <QVariant>

namespace {

// The type held in the value decides how assign() writes it, so a switch must be given as true or
// false: 1 would be sent as a number.
struct Assignment {
    const char *field;
    QVariant value; // bool, int or text; texts are translated before use
};
using Assignments = QList<Assignment>;

// Produces a text variant, which is neither bool nor int and so reaches the translating branch of
// assign().
QVariant text(const char *value)
{
    return QVariant(QString::fromLatin1(value));
}

// Any field that a preset row or a tune sets has to be listed here too; otherwise its value would
// linger when another preset is applied. Rate control mode, bitrate, quantizer, VBV limits,
// profile, tier and level are absent, so a preset does not write them.
const Assignments &defaults()
{
    static const Assignments list{
        {"videoInputDepth", text("8-bit")},
        {"frameThreads", 0},
        {"threads", 0},
        {"wavefrontPP", true},
        {"maxCuSize", text("64x64")},
        {"maxTuDepthIntra", 1},
        {"maxTuDepthInter", 1},
        {"opengop", true},
        {"bframes", 4},
        {"bframeBoost", 0},
        {"bAdapt", text("trellis")},
        {"bPyramid", true},
        {"lookahead", 20},
        {"constrainedIntraPrediction", false},
        {"intraSmoothing", true},
        {"motionEstimation", text("hex")},
        {"subMe", text("2: satd + 2pass quarterpixel")},
        {"meRange", 57},
        {"maxMerge", 2},
        {"weigthedP", true},
        {"earlySkip", false},
        {"fastCbf", false},
        {"rectMoPart", true},
        {"asynMoPart", true},
        {"rateDo", text("3: no info available")},
        {"rdoSignBithide", true},
        {"transformSkip", false},
        {"fastTransformSkip", true},
        {"references", 3},
        {"loopFilter", true},
        {"saoLoopFilter", true},
        {"saoLcuBounds", text("right/bottom boundary areas skipped")},
        {"saoLcuopt", text("SAO LCU-based optimization")},
        {"adaptiveQuantizationMode", text("none")},
        {"adaptiveQuantizationStrength", 1},
        {"chromaCbOffset", 0},
        {"chromaCrOffset", 0},
        {"rdPenality", text("disabled")},
        {"gopMin", 0},
        {"gopMax", 250},
        {"cuTree", true},
    };
    return list;
}

// By position in encoderPresets; "none" and "medium" add nothing.
const QList<Assignments> &presets()
{
    // Rows name only what is set on top of defaults(). The sixth row, for instance, sets
    // "lookahead" to 15 and switches off "rectMoPart" and "asynMoPart", while "references" stays
    // at 3. The empty rows hold their places: a preset inserted into encoderPresets without a row
    // here would shift all later presets to the wrong values.
    static const QList<Assignments> list{
        {},
        {{"lookahead", 10},
         {"maxCuSize", text("32x32")},
         {"meRange", 25},
         {"bAdapt", text("none")},
         {"subMe", text("0: fullpel motion estimation only")},
         {"motionEstimation", text("dia")},
         {"rectMoPart", false},
         {"asynMoPart", false},
         {"earlySkip", true},
         {"fastCbf", true},
         {"saoLoopFilter", false},
         {"rdoSignBithide", false},
         {"weigthedP", true},
         {"references", 1},
         {"adaptiveQuantizationMode", text("none")},
         {"adaptiveQuantizationStrength", 0},
         {"cuTree", false}},
        {{"lookahead", 10},
         {"maxCuSize", text("32x32")},
         {"meRange", 44},
         {"bAdapt", text("none")},
         {"subMe", text("1: sad + 1pass quarterpixel")},
         {"rectMoPart", false},
         {"asynMoPart", false},
         {"earlySkip", true},
         {"fastCbf", true},
         {"weigthedP", false},
         {"references", 1},
         {"adaptiveQuantizationMode", text("none")},
         {"adaptiveQuantizationStrength", 0},
         {"cuTree", false}},
        {{"lookahead", 15},
         {"maxCuSize", text("32x32")},
         {"bAdapt", text("none")},
         {"subMe", text("1: sad + 1pass quarterpixel")},
         {"rectMoPart", false},
         {"asynMoPart", false},
         {"earlySkip", true},
         {"fastCbf", true},
         {"references", 1},
         {"cuTree", false}},
        {{"lookahead", 15},
         {"bAdapt", text("none")},
         {"rectMoPart", false},
         {"asynMoPart", false},
         {"earlySkip", true},
         {"fastCbf", true},
         {"references", 1},
         {"cuTree", false}},
        {{"lookahead", 15}, {"rectMoPart", false}, {"asynMoPart", false}},
        {},
        {{"lookahead", 25},
         {"rateDo", text("4: no info available")},
         {"subMe", text("3: halfpixel + 2pass quarterpixel")},
         {"maxMerge", 3},
         {"motionEstimation", text("star")}},
        {{"lookahead", 30},
         {"bframes", 8},
         {"maxTuDepthInter", 2},
         {"maxTuDepthIntra", 2},
         {"rateDo", text("6: full rd-based mode decision")},
         {"subMe", text("3: halfpixel + 2pass quarterpixel")},
         {"maxMerge", 3},
         {"motionEstimation", text("star")}},
        {{"lookahead", 40},
         {"bframes", 8},
         {"maxTuDepthInter", 3},
         {"maxTuDepthIntra", 3},
         {"rateDo", text("6: full rd-based mode decision")},
         {"subMe", text("4: always quarterpixel")},
         {"maxMerge", 4},
         {"motionEstimation", text("star")},
         {"references", 5}},
        {{"lookahead", 60},
         {"meRange", 92},
         {"bframes", 8},
         {"maxTuDepthInter", 4},
         {"maxTuDepthIntra", 4},
         {"rateDo", text("6: full rd-based mode decision")},
         {"subMe", text("5: quarterpixel + bidirectional motion estimation")},
         {"maxMerge", 5},
         {"motionEstimation", text("star")},
         {"transformSkip", true},
         {"references", 5}},
    };
    return list;
}

} // namespace

x265ModelGuiMediator::x265ModelGuiMediator(QObject *parent, x265Model *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("x265Mediator"));
}

// Reads the choice from the model field and not from a widget, so it works on whatever the field
// holds at the moment.
void x265ModelGuiMediator::applySelectedPreset()
{
    applyPreset(getString(QStringLiteral("x265Presets")));
}

void x265ModelGuiMediator::applySelectedTune()
{
    applyTune(getString(QStringLiteral("x265Tune")));
}

namespace {

// Writes the entries one by one in table order, each with its own setValue() call, so a listener
// can see a half-applied preset.
void assign(x265ModelGuiMediator &mediator, const Assignments &assignments)
{
    for (const Assignment &assignment : assignments) {
        const QString field = QString::fromLatin1(assignment.field);
        switch (assignment.value.userType()) {
        case QMetaType::Bool:
            mediator.setValue(field, assignment.value.toBool());
            break;
        case QMetaType::Int:
            mediator.setValue(field, assignment.value.toInt());
            break;
        default:
            // Texts are translated when they are written, not when the static table is built, so a
            // language chosen later still counts. The pointer from qPrintable() lives only to the
            // end of this statement and must not be stored.
            mediator.setValue(field, x265ModelGuiMediator::tr(qPrintable(assignment.value.toString())));
            break;
        }
    }
}

} // namespace

void x265ModelGuiMediator::applyPreset(const QString &name)
{
    sendMessage(ENCODER, QStringLiteral("adjusting to preset"));
    // The first entry stands for "no preset" and returns before the defaults are written, so the
    // user's settings survive.
    if (name == encoderPresets.first())
        return;
    // Clears what an earlier preset or tune left in these fields. A row with "bframes" 8 therefore
    // goes from 4 to 8, and a row without it ends at 4.
    applyDefaults();
    sendMessage(ENCODER, QStringLiteral(" adjusting to preset"), name);
    // An unknown name gives -1 and leaves the plain defaults in place. value() returns an empty
    // list for a position beyond the table, so a preset without a row also amounts to the
    // defaults.
    const int index = encoderPresets.indexOf(name);
    if (index > 0)
        assign(*this, presets().value(index));
}

// Nothing is reset between tunes: "ssim" applied after "zerolatency" sets the quantization mode
// but leaves "bframes" at 0. Applying a preset other than the first clears both. Names that match
// no branch change nothing.
void x265ModelGuiMediator::applyTune(const QString &name)
{
    if (name == tr("none"))
        return;
    if (name == QLatin1String("zerolatency")) {
        setValue(QStringLiteral("bframes"), 0);
        setValue(QStringLiteral("lookahead"), 0);
    } else if (name == QLatin1String("ssim")) {
        setValue(QStringLiteral("adaptiveQuantizationMode"), tr("normal"));
    } else if (name == QLatin1String("psnr")) {
        setValue(QStringLiteral("adaptiveQuantizationMode"), tr("none"));
    }
}

// Touches only the fields in the table; the preset and tune choices are not among them and keep
// their values.
void x265ModelGuiMediator::applyDefaults()
{
    sendMessage(ENCODER, QStringLiteral(" adjusting to defaults"));
    assign(*this, defaults());
}
