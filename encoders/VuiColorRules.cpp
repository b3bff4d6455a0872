/*
 * Maps the color descriptions of an input to the names stored in the VUI fields of an encoder
 * model. The mapping functions turn text into a name, trying special spellings before general
 * ones, with "undef" or a choice by frame size at the end. The adjust functions read the switches
 * of one field, set whether its value can be edited and, when it follows the input, store the
 * mapped name. The x264 functions reuse these mappings but give bt709 for an HDR transfer, and an
 * empty text in place of "undef" for primaries and transfer.
 */
#include "encoders/VuiColorRules.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/model/VidraxModelService.h"

namespace {

const QString vuiVideoFormatValue = QStringLiteral("vuiVideoFormatValue");
const QString vuiRangeValue = QStringLiteral("vuiRangeValue");
const QString vuiColorPrimes = QStringLiteral("vuiColorPrimes");
const QString vuiColorPrimesValue = QStringLiteral("vuiColorPrimesValue");
const QString vuiTransfer = QStringLiteral("vuiTransfer");
const QString vuiTransferValue = QStringLiteral("vuiTransferValue");
const QString vuiColorMatrix = QStringLiteral("vuiColorMatrix");
const QString vuiColorMatrixValue = QStringLiteral("vuiColorMatrixValue");
const QString vuiChromaLocationValue = QStringLiteral("vuiChromaLocationValue");
const QString adjustPrimesToInput = QStringLiteral("adjustVUIColorPrimesToInput");
const QString adjustTransferToInput = QStringLiteral("adjustVUIColorTransferToInput");
const QString adjustMatrixToInput = QStringLiteral("adjustVUIColorMatrixToInput");
const QString nothingToDo = QStringLiteral("   -> nothing to do, no auto adjustment");

// The PAL frame size: larger frames are HD material and get the HD matrix.
constexpr qint64 standardDefinitionPixels = 720 * 576;

// The "bt..." descriptions of primaries and transfer share one reading:
// BT.470 System B/G is the PAL variant, every other BT.470 the NTSC one.
QString btColorName(const QString &lower, const QString &exactPal, bool palByContains)
{
    // The text must already be in lower case. "bt.470 system b/g" and "bt470bg" give bt470bg,
    // "bt.470 system m" gives bt470m, and a text with neither 470 nor 709, such as "bt601", gives
    // undef.
    if (lower.contains(QLatin1String("470"))) {
        // With palByContains the short name may stand anywhere in the text; without it the text
        // must equal that name, and a longer one counts as bt470m unless it names System B.
        const bool pal = lower.contains(QLatin1String("System B"), Qt::CaseInsensitive)
                         || (palByContains ? lower.contains(exactPal) : lower == exactPal);
        return pal ? QStringLiteral("bt470bg") : QStringLiteral("bt470m");
    }
    if (lower.contains(QLatin1String("709")))
        return QStringLiteral("bt709");
    return QStringLiteral("undef");
}

// The wide-gamut and high-dynamic-range descriptions, as MediaInfo ("BT.2020",
// "PQ", "HLG", "Display P3") and ffprobe ("bt2020", "smpte2084",
// "arib-std-b67") spell them; empty when the text is none of them.
QString wideColorPrimes(const QString &lower)
{
    if (lower.contains(QLatin1String("2020")))
        return QStringLiteral("bt2020");
    if (lower.contains(QLatin1String("display p3")) || lower.contains(QLatin1String("smpte432"))
        || lower.contains(QLatin1String("eg 432")))
        return QStringLiteral("smpte432");
    if (lower.contains(QLatin1String("dci p3")) || lower.contains(QLatin1String("smpte431"))
        || lower.contains(QLatin1String("rp 431")))
        return QStringLiteral("smpte431");
    return QString();
}

QString hdrTransfer(const QString &lower)
{
    // "pq" and "hlg" must be the whole text, because such short letter groups could turn up inside
    // other words; the numbers match anywhere.
    if (lower == QLatin1String("pq") || lower.contains(QLatin1String("2084")))
        return QStringLiteral("smpte2084");
    if (lower == QLatin1String("hlg") || lower.contains(QLatin1String("b67")))
        return QStringLiteral("arib-std-b67");
    // Tested after PQ and HLG, so a text that also contains 2084 or b67 keeps the HDR name. With
    // both 10 and 12, or neither, the 10-bit form is chosen.
    if (lower.contains(QLatin1String("2020"))) {
        // BT.2020 names the 10- and 12-bit forms of the BT.709 curve.
        return lower.contains(QLatin1String("12")) && !lower.contains(QLatin1String("10"))
            ? QStringLiteral("bt2020-12")
            : QStringLiteral("bt2020-10");
    }
    return QString();
}

} // namespace

void enableVUIVideoFormatValue(VidraxModelService *service, VidraxModel *model, bool on)
{
    service->setEnabled(model, vuiVideoFormatValue, on);
}

void enableVUIRangeValue(VidraxModelService *service, VidraxModel *model, bool on)
{
    service->setEnabled(model, vuiRangeValue, on);
}

// adjustVUIColorPrimesValue sets the same enabled state from the model's switches, so the later of
// the two calls decides.
void enableVUIColorPrimesValue(VidraxModelService *service, VidraxModel *model, bool on)
{
    service->setEnabled(model, vuiColorPrimesValue, on);
}

void enableVUITransferValue(VidraxModelService *service, VidraxModel *model, bool on)
{
    service->setEnabled(model, vuiTransferValue, on);
}

void enableVUIChromaLocationValue(VidraxModelService *service, VidraxModel *model, bool on)
{
    service->setEnabled(model, vuiChromaLocationValue, on);
}

QString vuiColorMatrixForInput(const QString &inputMatrix, int width, int height)
{
    const QString lower = inputMatrix.toLower();
    if (lower.contains(QLatin1String("2020"))) {
        // The word "constant" is also part of "non-constant", so "non" has to be ruled out:
        // "bt2020 non-constant" gives bt2020nc, as does a plain "bt2020".
        const bool constant = lower == QLatin1String("bt2020c")
            || (lower.contains(QLatin1String("constant")) && !lower.contains(QLatin1String("non")));
        return constant ? QStringLiteral("bt2020c") : QStringLiteral("bt2020nc");
    }
    // These names must match the whole text; a spelling not listed here falls through to the
    // choice by frame size.
    if (lower == QLatin1String("bt601") || lower == QLatin1String("bt470"))
        return QStringLiteral("bt470bg");
    if (lower == QLatin1String("bt709"))
        return QStringLiteral("bt709");
    if (lower.startsWith(QLatin1String("fcc")))
        return QStringLiteral("fcc");
    if (lower == QLatin1String("smpte170m") || lower == QLatin1String("smpte240m"))
        return lower;
    if (lower == QLatin1String("gbr"))
        return QStringLiteral("GBR");
    if (lower == QLatin1String("ycgco"))
        return QStringLiteral("YCgCo");
    sendMessage(ENCODER, QStringLiteral("   adjusting by size,.."));
    // The product is formed in 64 bits so that large sizes cannot overflow an int. 720x576 is
    // 414720 pixels, not above the limit, and gives bt470bg; 1280x720 is 921600 and gives bt709; a
    // size of 0 gives bt470bg.
    return qint64(width) * qint64(height) > standardDefinitionPixels ? QStringLiteral("bt709")
                                                                     : QStringLiteral("bt470bg");
}

QString vuiColorPrimesForInput(const QString &inputPrimes)
{
    const QString lower = inputPrimes.toLower();
    // The wide names come first because the tests below would misread them: "smpte432" would end
    // as smpte240m and "bt2020" as undef.
    const QString wide = wideColorPrimes(lower);
    if (!wide.isEmpty())
        return wide;
    if (lower.startsWith(QLatin1String("bt")))
        return btColorName(lower, QStringLiteral("bt470bg"), true);
    if (lower.contains(QLatin1String("smpte")))
        return lower.contains(QLatin1String("170")) ? QStringLiteral("smpte170m") : QStringLiteral("smpte240m");
    if (lower.contains(QLatin1String("film")))
        return QStringLiteral("film");
    return QStringLiteral("undef");
}

QString vuiColorTransferForInput(const QString &inputTransfer)
{
    const QString lower = inputTransfer.toLower();
    // Same order as for the primaries: "smpte2084" would otherwise end as smpte240m and
    // "bt2020-10" as undef.
    const QString hdr = hdrTransfer(lower);
    if (!hdr.isEmpty())
        return hdr;
    if (lower.startsWith(QLatin1String("bt")))
        return btColorName(lower, QStringLiteral("bt470bg"), false);
    if (lower.contains(QLatin1String("linear")))
        return QStringLiteral("linear");
    if (lower.contains(QLatin1String("log")))
        return lower.contains(QLatin1String("100")) ? QStringLiteral("log100") : QStringLiteral("log316");
    if (lower.contains(QLatin1String("smpte")))
        return lower.contains(QLatin1String("170")) ? QStringLiteral("smpte170m") : QStringLiteral("smpte240m");
    return QStringLiteral("undef");
}

void adjustVUIColorMatrixValue(VidraxModelService *service, VidraxModel *model)
{
    sendMessage(ENCODER, QStringLiteral("  adjustVUIColorMatrixValue"));
    const bool toInput = model->getBool(adjustMatrixToInput);
    sendMessage(ENCODER, QStringLiteral("   adjustVUIColorMatrixToInput"), toInput);
    const bool write = model->getBool(vuiColorMatrix);
    sendMessage(ENCODER, QStringLiteral("   vuiColorMatrix"), write);
    // The value is open to editing only if its switch is on and it does not follow the input. The
    // state is set before the early return, so it is updated even when nothing is adjusted.
    const bool editable = write && !toInput;
    service->setEnabled(model, vuiColorMatrixValue, editable);
    sendMessage(ENCODER, QStringLiteral("   vuiColorMatrixValue enabled"), editable);
    if (!toInput) {
        sendMessage(ENCODER, nothingToDo);
        return;
    }
    QString input = model->getString(QStringLiteral("inputColorMatrix")).toLower();
    // The general field is preferred; the source's own value fills in when it is empty. If both
    // are empty, the matrix comes from the frame size.
    if (input.isEmpty())
        input = model->getString(QStringLiteral("source_inputColorMatrix")).toLower();
    sendMessage(ENCODER, QStringLiteral("  adjustVUIColorMatrixValue->inputColorMatrix"), input);
    const QString result = vuiColorMatrixForInput(input, model->getInt(QStringLiteral("videoWidth")),
                                                  model->getInt(QStringLiteral("videoHeight")));
    sendMessage(ENCODER, QStringLiteral("  adjusting VUI ColorMatrix to"), result);
    // Stored even while vuiColorMatrix is off, so the value already fits the input when the switch
    // is turned on.
    service->setValue(model, vuiColorMatrixValue, result);
}

void adjustVUIColorPrimesValue(VidraxModelService *service, VidraxModel *model)
{
    sendMessage(ENCODER, QStringLiteral("  adjustVUIColorPrimesValue"));
    const bool toInput = model->getBool(adjustPrimesToInput);
    sendMessage(ENCODER, QStringLiteral("   adjustVUIColorPrimesToInput"), toInput);
    const bool write = model->getBool(vuiColorPrimes);
    sendMessage(ENCODER, QStringLiteral("   colorPrimes"), write);
    service->setEnabled(model, vuiColorPrimesValue, write && !toInput);
    if (!toInput) {
        sendMessage(ENCODER, nothingToDo);
        return;
    }
    // Reads the source field alone, without the second field the matrix has; an empty text gives
    // undef, and that is stored.
    const QString result = vuiColorPrimesForInput(model->getString(QStringLiteral("source_inputColorPrimes")));
    sendMessage(ENCODER, QStringLiteral("  adjusting VUI ColorPrimes to"), result);
    service->setValue(model, vuiColorPrimesValue, result);
}

void adjustVUIColorTransferValue(VidraxModelService *service, VidraxModel *model)
{
    sendMessage(ENCODER, QStringLiteral("  adjustVUIColorTransferValue"));
    const bool toInput = model->getBool(adjustTransferToInput);
    sendMessage(ENCODER, QStringLiteral("   adjustVUIColorTransferToInput"), toInput);
    const bool write = model->getBool(vuiTransfer);
    sendMessage(ENCODER, QStringLiteral("   colorTransfer"), write);
    service->setEnabled(model, vuiTransferValue, write && !toInput);
    if (!toInput) {
        sendMessage(ENCODER, nothingToDo);
        return;
    }
    const QString result =
            vuiColorTransferForInput(model->getString(QStringLiteral("source_inputColorTransfer")));
    sendMessage(ENCODER, QStringLiteral("  adjusting VUI ColorTransfer to"), result);
    service->setValue(model, vuiTransferValue, result);
}

void adjustVUIColorValuesToInput(VidraxModelService *service, VidraxModel *model)
{
    // Each call checks its own switch, so one that has nothing to do does not hold back the
    // others.
    adjustVUIColorMatrixValue(service, model);
    adjustVUIColorPrimesValue(service, model);
    adjustVUIColorTransferValue(service, model);
}

bool isHdrTransfer(const QString &inputTransfer)
{
    // Goes through the mapping so that "PQ" and "smpte2084", or "HLG" and "arib-std-b67", count
    // alike; bt2020-10 and bt2020-12 are not HDR here.
    const QString name = vuiColorTransferForInput(inputTransfer);
    return name == QLatin1String("smpte2084") || name == QLatin1String("arib-std-b67");
}

QString x264VuiPrimesForInput(const QString &inputPrimes, const QString &inputTransfer)
{
    // The transfer alone decides: "BT.2020" primaries with a "PQ" transfer give bt709, but with a
    // "bt709" transfer they stay bt2020.
    if (isHdrTransfer(inputTransfer))
        return QStringLiteral("bt709");
    const QString name = vuiColorPrimesForInput(inputPrimes);
    return name == QLatin1String("undef") ? QString() : name;
}

QString x264VuiTransferForInput(const QString &inputTransfer)
{
    // Uses the same test as the primaries and the matrix, so that the three change to bt709
    // together for the same input.
    if (isHdrTransfer(inputTransfer))
        return QStringLiteral("bt709");
    const QString name = vuiColorTransferForInput(inputTransfer);
    return name == QLatin1String("undef") ? QString() : name;
}

QString x264VuiMatrixForInput(const QString &derivedMatrix, const QString &inputTransfer)
{
    if (isHdrTransfer(inputTransfer))
        return QStringLiteral("bt709");
    // Passed on unchanged, also when empty; undef is not turned into an empty text here as it is
    // for the other two.
    return derivedMatrix;
}
