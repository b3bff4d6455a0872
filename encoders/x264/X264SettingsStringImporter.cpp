/*
 * Splits an x264 settings text at its slashes, finds the handler for each piece in a table of name
 * prefixes and passes it the text after the first equals sign. The handlers translate x264's
 * numbers and names into the model's own choice texts and hand them to write(), through which each
 * change reaches the mediator or the model. Items take effect in the order of the text, and some
 * handlers also change the level, profile or bit depth, so a later item meets the state earlier
 * ones left. A handler that refuses a value reports it with sendMessage, and the loop goes on.
 */
#include "encoders/x264/X264SettingsStringImporter.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/X264ImportChecks.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <limits>

namespace {

// "the number" of an item: a decimal integer, anything else counts as 0.
int numberOf(const QString &value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : 0;
}


// The importer is no QObject and has no tr() of its own, so its texts are looked up in the QObject
// context. They are compared with and written as choice texts of the model, so they have to come
// out the same as there, translation included.
QString tr(const char *text)
{
    return QObject::tr(text);
}

} // namespace

X264SettingsStringImporter::X264SettingsStringImporter(VidraxModel *model)
    : m_model(model)
{
}

// The mediator is dereferenced at once and must not be null. Its model is fetched only here, so
// read() stays with that model for the importer's whole life.
X264SettingsStringImporter::X264SettingsStringImporter(ModelGuiMediator *mediator)
    : m_model(mediator->model())
    , m_mediator(mediator)
{
}

// A text goes through only if offersChoice() accepts it for the field; otherwise the field keeps
// its value and a PROCESSING message tells of it. Callers get no result back, so one that has to
// know must read the field again.
void X264SettingsStringImporter::write(const QString &field, const QString &value)
{
    if (!offersChoice(m_model, field, value)) {
        sendMessage(PROCESSING, MessageText(QStringLiteral("%1 does not offer %2 now")).arg(field, value));
        return;
    }
    if (m_mediator)
        m_mediator->setValue(field, QVariant(value));
    else
        m_model->setValue(field, value);
}

// Flags skip the choice check. Text values must arrive as QString: a bare string literal would
// convert to bool sooner than to QString and land in this overload as true.
void X264SettingsStringImporter::write(const QString &field, bool value)
{
    if (m_mediator)
        m_mediator->setValue(field, QVariant(value));
    else
        m_model->setValue(field, value);
}

QString X264SettingsStringImporter::read(const QString &field) const
{
    return m_model->getString(field);
}

void X264SettingsStringImporter::rejectValue(const QString &value)
{
    sendMessage(POPUP, MessageText(QStringLiteral("unknown value -> %1")).arg(value));
}

void X264SettingsStringImporter::parameterCountIsOff(const QString &text)
{
    sendMessage(POPUP, MessageText(QStringLiteral("parameter count is off -> %1")).arg(text));
}

bool X264SettingsStringImporter::isNumberFor(const QString &field, const QString &value) const
{
    // The text comes from a stream: "inf", "nan" and "1e308" are no
    // numbers, and a whole-number field takes only what fits an int (a text
    // it cannot read would pass its range check as 0).
    if (!isFiniteNumber(value))
        return false;
    if (m_model->getTyp(field) != QLatin1String("RangeField"))
        return true;
    // The number read is not used, only whether reading worked: 2147483648 is finite but one above
    // the largest int and is refused.
    qint64 whole = 0;
    return readWholeNumber(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &whole);
}

// True means the text was a usable number and was handed to write(), not that the field now holds
// it, since write() or the model's rules may still keep another value. writeRaisingLevel() reads
// the field back for that reason.
bool X264SettingsStringImporter::writeNumber(const QString &field, const QString &value)
{
    if (!isNumberFor(field, value)) {
        rejectValue(value);
        return false;
    }
    write(field, value);
    return true;
}

void X264SettingsStringImporter::importText(const QString &field, const QString &value)
{
    write(field, value);
}

// Only the exact text "1" switches the field on; anything else switches it off without a report.
void X264SettingsStringImporter::importFlag(const QString &field, const QString &value)
{
    write(field, value == QLatin1String("1"));
}

// keys and choices are paired by position, so choices needs at least as many entries as keys. With
// me=umh the key is found at 2 and choices.at(2), "multi-hexagonal", is written. A value outside
// keys is reported and the field stays as it was.
void X264SettingsStringImporter::importChoice(const QString &field, const QString &value, const QStringList &keys,
                                              const QStringList &choices)
{
    const int at = keys.indexOf(value);
    if (at < 0) {
        rejectValue(value);
        return;
    }
    write(field, choices.at(at));
}

// steps says how far the level may be raised for the value: 1 tries one other level, 2 also tries
// "unrestricted". A text that is no number stops before the level is touched, and a value that is
// taken at once leaves the level alone.
void X264SettingsStringImporter::writeRaisingLevel(const QString &field, const QString &value, int steps)
{
    if (!writeNumber(field, value))
        return;
    // The level in force may not allow the value; the logic service then keeps
    // another one. Raise the level and try again.
    if (read(field) == value)
        return;
    // Nothing here sets the level back, even if the value is still not taken; a level item further
    // on in the text can change it again.
    write(QStringLiteral("avcLevel"), avcLevels.at(1));
    write(field, value);
    if (steps < 2 || read(field) == value)
        return;
    write(QStringLiteral("avcLevel"), tr("unrestricted"));
    write(field, value);
}

// Raises the bit depth just far enough for the quantizer and never lowers it. At 8 bit, 72 asks
// for 9-bit, or for 10-bit where the model does not offer that; at 9 bit, 72 changes nothing and
// 78 asks for 10-bit.
void X264SettingsStringImporter::adaptBitDepth(const QString &value)
{
    // Quantizers above 69 only exist in high-bit-depth encodes.
    const int quantizer = numberOf(value);
    const QString depthText = read(QStringLiteral("bitDepth"));
    const int depth = depthText == tr("10-bit") ? 10 : depthText == tr("9-bit") ? 9 : 8;
    QString wanted;
    if (quantizer > 75 && depth != 10)
        wanted = tr("10-bit");
    else if (quantizer > 69 && depth == 8)
        // Today's x264 has no 9-bit mode; 10 bit then holds such a quantizer.
        wanted = m_model->getElements(QStringLiteral("bitDepth")).contains(tr("9-bit")) ? tr("9-bit") : tr("10-bit");
    if (wanted.isEmpty())
        return;
    // The profile goes first, so that the check in write() judges the new depth under an extended
    // profile. A profile that is already one of these is kept.
    if (!x264ExtendedProfiles.contains(read(QStringLiteral("avcProfile"))))
        write(QStringLiteral("avcProfile"), x264ExtendedProfiles.first());
    write(QStringLiteral("bitDepth"), wanted);
}

void X264SettingsStringImporter::importKeyint(const QString &value)
{
    // gopMaximum takes a number, so x264's word "infinite" is stored as 0; anything else has to
    // pass the number check as it stands.
    writeNumber(QStringLiteral("gopMaximum"), value == QLatin1String("infinite") ? QStringLiteral("0") : value);
}

void X264SettingsStringImporter::importLookaheadThreads(const QString &value)
{
    // The mode follows only when the number was usable, so an unreadable value cannot switch
    // lookaheadThreadsMode to manual without a thread count of its own.
    if (writeNumber(QStringLiteral("lookaheadThreadValue"), value))
        write(QStringLiteral("lookaheadThreadsMode"), tr("manual"));
}

// The slices=, slice_max_mbs= and slice_max_size= items share the one sliceLimit field, so if a
// text names several, the last one with a usable number decides the limit.
void X264SettingsStringImporter::importSlices(const QString &limit, const QString &field, const QString &value)
{
    // Checked before anything is written, as writeNumber() would come too late: sliceLimit would
    // already have been switched for a value that is then refused.
    if (!isNumberFor(field, value)) {
        rejectValue(value);
        return;
    }
    write(QStringLiteral("sliceLimit"), limit);
    write(field, value);
}

void X264SettingsStringImporter::importQuantizer(const QString &field, const QString &value)
{
    if (!isNumberFor(field, value)) {
        rejectValue(value);
        return;
    }
    // Has to come before the write: a quantizer such as 72 does not exist at 8 bit, so the depth
    // must already be raised when the field receives it.
    adaptBitDepth(value);
    write(field, value);
}

void X264SettingsStringImporter::importInterlaced(const QString &value)
{
    // x264 writes the field order ("tff", "bff") or "fake" here, older
    // builds a plain 1.
    if (value == QLatin1String("fake")) {
        write(QStringLiteral("interlaced"), false);
        write(QStringLiteral("fakeInterlaced"), true);
        return;
    }
    const bool interlaced =
        value == QLatin1String("1") || value == QLatin1String("tff") || value == QLatin1String("bff");
    // A value outside the three, such as "0", switches interlaced off. The plain "1" names no
    // field order and so leaves forceBff as it was, while "tff" clears it and "bff" sets it.
    write(QStringLiteral("interlaced"), interlaced);
    if (value == QLatin1String("bff"))
        write(QStringLiteral("forceBff"), true);
    else if (value == QLatin1String("tff"))
        write(QStringLiteral("forceBff"), false);
}

void X264SettingsStringImporter::importSubme(const QString &value)
{
    // The value is an index into x264SubpixelModes, so subme=7 picks the entry at 7. The range
    // check has to stand before at(), which does not accept an index outside the list.
    const int mode = numberOf(value);
    if (mode < 0 || mode >= x264SubpixelModes.size()) {
        rejectValue(value);
        return;
    }
    write(QStringLiteral("subPixelPrecision"), x264SubpixelModes.at(mode));
}

void X264SettingsStringImporter::importTrellis(const QString &value)
{
    const QStringList choices{tr("disabled"), tr("MBs only"), tr("always")};
    const int mode = numberOf(value);
    if (mode < 0 || mode >= choices.size()) {
        rejectValue(value);
        return;
    }
    write(QStringLiteral("trellisQuantization"), choices.at(mode));
}

// The model's field is the negative of x264's option, so psy=0 sets it and psy=1 clears it. Unlike
// in importFlag(), other texts are reported and change nothing.
void X264SettingsStringImporter::importPsy(const QString &value)
{
    if (value == QLatin1String("0"))
        write(QStringLiteral("noPsychoVisualEnhancements"), true);
    else if (value == QLatin1String("1"))
        write(QStringLiteral("noPsychoVisualEnhancements"), false);
    else
        rejectValue(value);
}

void X264SettingsStringImporter::importCqm(const QString &value)
{
    // x264 numbers its matrix presets flat 0, jvt 1, custom 2.
    switch (numberOf(value)) {
    case 0:
        write(QStringLiteral("quantMatrix"), tr("flat"));
        break;
    case 1:
        write(QStringLiteral("quantMatrix"), tr("jvt"));
        break;
    case 2:
        // The settings text carries only the number 2, not the matrix itself, so the preset is
        // selected and the log says that the matrix is still unknown.
        write(QStringLiteral("quantMatrix"), tr("custom"));
        sendMessage(LOG, MessageText(QStringLiteral("%1 suggest custom matrix, but mediaInfo doesn't show which."))
                             .arg(value));
        break;
    default:
        sendMessage(LOG, MessageText(QStringLiteral("Ignored %1 on MediaInfo import.")).arg(value));
        break;
    }
}

void X264SettingsStringImporter::importBluRay(const QString &value)
{
    if (value == QLatin1String("1")) {
        write(QStringLiteral("hardwareRestriction"), true);
        write(QStringLiteral("hardwareValue"), tr("Blu-ray/AVCHD"));
    } else {
        write(QStringLiteral("hardwareRestriction"), false);
    }
}

void X264SettingsStringImporter::importFramePacking(const QString &value)
{
    write(QStringLiteral("stereoscopic"), true);
    const QStringList keys{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    const QStringList choices{tr("checkerboard"), tr("column alternation"), tr("row alternation"),
                              tr("side by side"),  tr("top bottom"),         tr("frame alternation")};
    // The number is a position in the list, so 3 becomes "side by side". A value that is not
    // listed is passed on as it is, and the choice check in write() decides about it.
    const int at = keys.indexOf(value);
    write(QStringLiteral("stereoscopicValue"), at < 0 ? value : choices.at(at));
}

void X264SettingsStringImporter::importLevel(const QString &value)
{
    // Whole levels are written with a decimal, so "4" becomes "4.0". Texts not listed, such as
    // "4.1", go on unchanged to the choice check in write(). "auto" is taken as 5.2.
    QString level = value;
    if (value == QLatin1String("1") || value == QLatin1String("1.0"))
        level = tr("1.0");
    else if (value == QLatin1String("2") || value == QLatin1String("2.0"))
        level = tr("2.0");
    else if (value == QLatin1String("3") || value == QLatin1String("3.0"))
        level = tr("3.0");
    else if (value == QLatin1String("4") || value == QLatin1String("4.0"))
        level = tr("4.0");
    else if (value == QLatin1String("5") || value == QLatin1String("5.0"))
        level = tr("5.0");
    else if (value == QLatin1String("5.1"))
        level = tr("5.1");
    else if (value == QLatin1String("5.2") || value == QLatin1String("auto"))
        level = tr("5.2");
    write(QStringLiteral("avcLevel"), level);
}

void X264SettingsStringImporter::importPrecision(const QString &value)
{
    // Only the beginning counts, so "10", "10-bit" and "10 bits" all give 10-bit. Whatever starts
    // neither with 10 nor with 9 ends as 8-bit, without a report.
    if (value.startsWith(QLatin1String("10")))
        write(QStringLiteral("bitDepth"), tr("10-bit"));
    else if (value.startsWith(QLatin1Char('9')))
        write(QStringLiteral("bitDepth"), tr("9-bit"));
    else
        write(QStringLiteral("bitDepth"), tr("8-bit"));
}

void X264SettingsStringImporter::importColorSpace(const QString &value)
{
    QString space = value;
    if (value == QLatin1String("4:2:0") || value == QLatin1String("420"))
        space = tr("i420");
    else if (value == QLatin1String("4:2:2") || value == QLatin1String("422"))
        space = tr("i422");
    else if (value == QLatin1String("4:4:4") || value == QLatin1String("444"))
        space = tr("i444");
    else if (value == QLatin1String("rgb"))
        space = tr("rgb");
    write(QStringLiteral("outputColorSpace"), space);
}

void X264SettingsStringImporter::importDeblock(const QString &value)
{
    // x264 writes "enabled:strength:threshold", "0:0:0" when the filter is off.
    if (value == QLatin1String("0") || value.startsWith(QLatin1String("0:"))) {
        write(QStringLiteral("deblocking"), false);
        return;
    }
    write(QStringLiteral("deblocking"), true);
    // mid(2) drops the leading flag and its colon: "1:-1:-2" becomes "-1:-2", so strength is -1
    // and threshold -2. This relies on a flag of one character. A lone "1" leaves an empty rest,
    // which importPair() reports as a wrong count while deblocking stays on.
    importPair(value.mid(2), QLatin1Char(':'), QStringLiteral("deblockingStrength"),
               QStringLiteral("deblockingThreshold"));
}

void X264SettingsStringImporter::importAnalyse(const QString &value)
{
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.size() != 2) {
        parameterCountIsOff(value);
        return;
    }
    write(QStringLiteral("adaptiveDctCalculation"), parts.at(0) != QLatin1String("0"));

    // Only the combinations x264 can produce; bits: 0x1 i4x4, 0x2 i8x8,
    // 0x10 p8x8, 0x20 p4x4, 0x100 b8x8.
    static const QStringList known{QStringLiteral("0"),     QStringLiteral("0x1"),   QStringLiteral("0x3"),
                                   QStringLiteral("0x10"),  QStringLiteral("0x11"),  QStringLiteral("0x13"),
                                   QStringLiteral("0x30"),  QStringLiteral("0x31"),  QStringLiteral("0x33"),
                                   QStringLiteral("0x110"), QStringLiteral("0x111"), QStringLiteral("0x113"),
                                   QStringLiteral("0x130"), QStringLiteral("0x131"), QStringLiteral("0x133")};
    // Stays 0 for a combination that is not listed, so after the popup the five partition fields
    // are all switched off rather than left at old values.
    uint bits = 0;
    if (known.contains(parts.at(1)))
        bits = parts.at(1) == QLatin1String("0") ? 0 : parts.at(1).mid(2).toUInt(nullptr, 16);
    else
        sendMessage(POPUP, MessageText(QStringLiteral("unknown hex values -> %1")).arg(parts.at(1)));
    // For 0x113 these are i4x4, i8x8, p8x8 and b8x8 on and p4x4 off, as 0x113 is 0x100 + 0x10 +
    // 0x2 + 0x1.
    write(QStringLiteral("i4x4"), (bits & 0x1) != 0);
    write(QStringLiteral("i8x8"), (bits & 0x2) != 0);
    write(QStringLiteral("p8x8"), (bits & 0x10) != 0);
    write(QStringLiteral("p4x4"), (bits & 0x20) != 0);
    write(QStringLiteral("b8x8"), (bits & 0x100) != 0);
}

void X264SettingsStringImporter::importPair(const QString &value, QChar separator, const QString &first,
                                            const QString &second)
{
    const QStringList parts = value.split(separator);
    if (parts.size() != 2) {
        parameterCountIsOff(value);
        return;
    }
    // The halves are checked one by one, so a bad first number is reported and the second is still
    // written. deadzone=21,11 puts 21 into deadzoneInter and 11 into deadzoneIntra.
    writeNumber(first, parts.at(0));
    writeNumber(second, parts.at(1));
}

void X264SettingsStringImporter::importAq(const QString &value)
{
    const QStringList parts = value.split(QLatin1Char(':'));
    const QString mode = parts.first();
    // Mode 0 ends here, so the strength field is left alone and a missing strength is no error.
    if (mode == QLatin1String("0")) {
        write(QStringLiteral("adaptiveQuantization"), tr("disabled"));
        return;
    }
    QString choice = mode;
    if (mode == QLatin1String("1"))
        choice = tr("manual");
    else if (mode == QLatin1String("2"))
        choice = tr("automatic");
    else if (mode == QLatin1String("3"))
        choice = tr("automatic2"); // x264's auto-variance with dark-scene bias
    write(QStringLiteral("adaptiveQuantization"), choice);
    // aq=1:1.00 gives "manual" with strength 1.00. The mode has already been written at this
    // point, so it stays even if the strength is missing or no number.
    if (parts.size() == 2)
        writeNumber(QStringLiteral("adaptiveQuantizationStrength"), parts.at(1));
    else
        parameterCountIsOff(choice);
}

void X264SettingsStringImporter::importSettings(const QString &settings)
{
    using Import = void (*)(X264SettingsStringImporter &, const QString &);
    struct Key
    {
        // Compared with the start of the item, case included. The equals sign in a literal keeps
        // names apart, so "me=" does not take "me_range=" and "qp=" does not take "qpmin="; a
        // literal without it matches on the bare name.
        const char *literal;
        // A plain function pointer, so the lambdas cannot capture; they get the importer as their
        // argument. Their tr() calls run at each import and not once when the static table is
        // built, so they follow the language then in force.
        Import import;
    };
    using I = X264SettingsStringImporter;
    // Tried in this order; no literal is the start of another.
    static const Key keys[] = {
        {"cabac=", [](I &i, const QString &v) {
             i.write(QStringLiteral("entropyCoding"), v == QLatin1String("1") ? tr("CABAC") : tr("CAVLC"));
         }},
        {"ref=", [](I &i, const QString &v) { i.writeRaisingLevel(QStringLiteral("maxReferences"), v, 1); }},
        {"deblock=", [](I &i, const QString &v) { i.importDeblock(v); }},
        {"analyse=", [](I &i, const QString &v) { i.importAnalyse(v); }},
        {"8x8dct=", [](I &i, const QString &v) { i.importFlag(QStringLiteral("adaptiveDctCalculation"), v); }},
        {"deadzone=", [](I &i, const QString &v) {
             i.importPair(v, QLatin1Char(','), QStringLiteral("deadzoneInter"), QStringLiteral("deadzoneIntra"));
         }},
        {"fast_pskip=", [](I &i, const QString &v) { i.importFlag(QStringLiteral("fastP-skip"), v); }},
        {"me=", [](I &i, const QString &v) {
             i.importChoice(QStringLiteral("fullPixelPrecision"), v,
                            {QStringLiteral("dia"), QStringLiteral("hex"), QStringLiteral("umh"), QStringLiteral("esa"),
                             QStringLiteral("tesa")},
                            {tr("diamond"), tr("hexagonal"), tr("multi-hexagonal"), tr("exhaustive"), tr("hadamard")});
         }},
        {"subme=", [](I &i, const QString &v) { i.importSubme(v); }},
        {"mixed_ref=", [](I &i, const QString &v) { i.importFlag(QStringLiteral("mixedReferences"), v); }},
        {"me_range=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("motionEstimationRange"), v); }},
        {"chroma_me=", [](I &i, const QString &v) { i.importFlag(QStringLiteral("chromaMotionEstimation"), v); }},
        {"trellis=", [](I &i, const QString &v) { i.importTrellis(v); }},
        {"aq=", [](I &i, const QString &v) { i.importAq(v); }},
        {"psy=", [](I &i, const QString &v) { i.importPsy(v); }},
        {"psy_rd=", [](I &i, const QString &v) {
             i.importPair(v, QLatin1Char(':'), QStringLiteral("psychovisualRateDistortion"),
                          QStringLiteral("psychovisualTrellis"));
         }},
        {"cqm=", [](I &i, const QString &v) { i.importCqm(v); }},
        {"threads=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("threads"), v); }},
        {"nr=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("noiseReduction"), v); }},
        {"decimate=", [](I &i, const QString &v) { i.importFlag(QStringLiteral("fastDctCalculation"), v); }},
        {"interlaced=", [](I &i, const QString &v) { i.importInterlaced(v); }},
        {"nal_hrd=", [](I &i, const QString &v) { i.write(QStringLiteral("cbrHD"), v == QLatin1String("cbr")); }},
        {"bluray_compat=", [](I &i, const QString &v) { i.importBluRay(v); }},
        {"bframes=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("maxBFrames"), v); }},
        {"b_pyramid=", [](I &i, const QString &v) {
             i.importChoice(QStringLiteral("bFramePyramid"), v,
                            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
                            {tr("disabled"), tr("strict"), tr("normal")});
         }},
        {"b_adapt=", [](I &i, const QString &v) {
             i.importChoice(QStringLiteral("adaptiveBFrameDecision"), v,
                            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
                            {tr("disabled"), tr("fast"), tr("optimal")});
         }},
        {"b_bias=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("boostBFrameFrequency"), v); }},
        {"direct=", [](I &i, const QString &v) {
             // The model calls x264's "none" direct mode "disabled".
             i.importChoice(QStringLiteral("bFrameMode"), v,
                            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                            {tr("disabled"), tr("spatial"), tr("temporal"), tr("automatic")});
         }},
        {"weightb=", [](I &i, const QString &v) { i.importFlag(QStringLiteral("weightedReferences"), v); }},
        {"weightp=", [](I &i, const QString &v) {
             i.importChoice(QStringLiteral("weightedP"), v,
                            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
                            {tr("disabled"), tr("refs"), tr("refs+dupl")});
         }},
        {"open_gop=", [](I &i, const QString &v) { i.importFlag(QStringLiteral("openGop"), v); }},
        {"keyint_min=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("gopMinimum"), v); }},
        {"scenecut=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("sceneChange"), v); }},
        {"keyint=", [](I &i, const QString &v) { i.importKeyint(v); }},
        {"rc_lookahead=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("rcLookahead"), v); }},
        {"lookahead_threads", [](I &i, const QString &v) { i.importLookaheadThreads(v); }},
        {"rc=", [](I &i, const QString &v) {
             // The choices are picked from x264RateControlModes by position: crf 4, cqp 5, abr 3,
             // 2pass 0. Reordering that list silently changes what these four names import as.
             i.importChoice(QStringLiteral("encodingTyp"), v,
                            {QStringLiteral("crf"), QStringLiteral("cqp"), QStringLiteral("abr"), QStringLiteral("2pass")},
                            {x264RateControlModes.at(4), x264RateControlModes.at(5), x264RateControlModes.at(3),
                             x264RateControlModes.at(0)});
         }},
        {"ratetol=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("datarateFluctuation"), v); }},
        {"qcomp=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("curveCompression"), v); }},
        {"cplxblur=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("preCC"), v); }},
        {"vbv_maxrate=", [](I &i, const QString &v) { i.writeRaisingLevel(QStringLiteral("vbvMaxBitrate"), v, 2); }},
        {"vbv_bufsize=", [](I &i, const QString &v) { i.writeRaisingLevel(QStringLiteral("vbvMaxBuffer"), v, 2); }},
        {"mbtree=", [](I &i, const QString &v) {
             // mbTree is written as one of two texts, not as a flag, so importFlag() does not fit.
             i.importChoice(QStringLiteral("mbTree"), v, {QStringLiteral("0"), QStringLiteral("1")},
                            {tr("disabled"), tr("activated")});
         }},
        {"crf=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("rateFactor"), v); }},
        {"bitrate=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("bitrate"), v); }},
        {"qp=", [](I &i, const QString &v) { i.importQuantizer(QStringLiteral("quantizer"), v); }},
        {"qpmin=", [](I &i, const QString &v) { i.importQuantizer(QStringLiteral("quantizerMinimum"), v); }},
        {"qpmax=", [](I &i, const QString &v) { i.importQuantizer(QStringLiteral("quantizerMaximum"), v); }},
        {"qpstep=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("quantizerDelta"), v); }},
        {"chroma_qp_offset=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("chromaBoost"), v); }},
        {"slices=", [](I &i, const QString &v) {
             i.importSlices(tr("restricted by slices per frame"), QStringLiteral("slicePerFrame"), v);
         }},
        {"slice_max_mbs=", [](I &i, const QString &v) {
             i.importSlices(tr("restricted by macroblocks per slice"), QStringLiteral("sliceMBCount"), v);
         }},
        {"slice_max_size=", [](I &i, const QString &v) {
             i.importSlices(tr("restricted by slice size (byte)"), QStringLiteral("sliceSize"), v);
         }},
        {"sliced_threads=", [](I &i, const QString &v) { i.importFlag(QStringLiteral("slicedThreads"), v); }},
        {"crf_max=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("crfMax"), v); }},
        {"ip_ratio=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("ipFactor"), v); }},
        {"pb_ratio=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("pbFactor"), v); }},
        {"qblur=", [](I &i, const QString &v) { i.writeNumber(QStringLiteral("postCC"), v); }},
        {"frame-packing=", [](I &i, const QString &v) { i.importFramePacking(v); }},
        {"constrained_intra=", [](I &i, const QString &v) { i.importFlag(QStringLiteral("constrainIntra"), v); }},
        {"intra_refresh=", [](I &i, const QString &v) { i.importFlag(QStringLiteral("intraRefresh"), v); }},
        {"profile", [](I &i, const QString &v) { i.importText(QStringLiteral("avcProfile"), v); }},
        {"level", [](I &i, const QString &v) { i.importLevel(v); }},
        {"precision", [](I &i, const QString &v) { i.importPrecision(v); }},
        {"colorspace", [](I &i, const QString &v) { i.importColorSpace(v); }},
    };

    sendMessage(PROCESSING, QStringLiteral("parameters"), settings);
    // A slash always ends an item, so no value can contain one. Doubled or trailing slashes give
    // empty pieces, which are passed over below without a report.
    const QStringList pieces = settings.trimmed().split(QLatin1Char('/'));
    for (const QString &piece : pieces) {
        const QString item = piece.trimmed();
        if (item.isEmpty())
            continue;
        const Key *match = nullptr;
        for (const Key &key : keys) {
            if (item.startsWith(QLatin1String(key.literal))) {
                match = &key;
                break;
            }
        }
        if (!match) {
            sendMessage(POPUP, QStringLiteral("unknown parameter"), item);
            continue;
        }
        // Only the first equals sign separates: in "8x8dct=1" it is at 6, so the value starts at
        // 7. An item without one is handed over whole, and "ref=" gives an empty value.
        const int equals = item.indexOf(QLatin1Char('='));
        match->import(*this, equals < 0 ? item : item.mid(equals + 1));
    }
}
