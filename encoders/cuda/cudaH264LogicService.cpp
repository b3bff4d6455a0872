/*
 * Keeps dependent CUDA H.264 settings consistent when one of them changes. handleFieldChange
 * receives the change and picks the rule for its field, and the rule writes other values, maxima,
 * choice lists and enabled states back to the model. Rules read the model afresh, so the order of
 * writes inside a rule matters. The model is passed to every rule, which lets one shared instance
 * serve whichever model reports a change.
 */
#include "encoders/cuda/cudaH264LogicService.h"

#include "core/helpers/Sizes.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("cudaH264LogicService", text);
}

// The model's own translated choices.
QString modelText(const char *text)
{
    return QCoreApplication::translate("cudaH264Model", text);
}

const QString maximumProperty = QStringLiteral("maximum");
const QString elementsProperty = QStringLiteral("elements");

// A choice list is written as one string, for example "DXVA ### Blu-ray/AVCHD", so an entry must
// not contain the separator itself.
QString joined(const QStringList &list)
{
    return list.join(QStringLiteral(" ### "));
}

// Relies on the position in cudaRateControlModes, so reordering that list would change which mode
// counts as constant quantizer.
bool isConstantQuantizer(const QString &mode)
{
    return mode == cudaRateControlModes.at(3);
}

bool isBluRay(const VidraxModel *model)
{
    return model->getString(QStringLiteral("hardwareValue")) == modelText("Blu-ray/AVCHD");
}

// The first entry of targetSizeNames is the custom mode, in which the size is the user's own; the
// other modes dictate it.
bool isCustomSize(const VidraxModel *model)
{
    return model->getString(QStringLiteral("targetSizeMode")) == targetSizeNames.first();
}

} // namespace

cudaH264LogicService::cudaH264LogicService()
{
    m_name = QStringLiteral("cudaH264LogicService");
}

cudaH264LogicService::~cudaH264LogicService() = default;

// The instance is created on the first call and lives until the program ends; callers must not
// delete it.
cudaH264LogicService *cudaH264LogicService::instance()
{
    static cudaH264LogicService service;
    return &service;
}

void cudaH264LogicService::handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                                             const QVariant &value)
{
    // Only value changes start a rule. The maxima, choice lists and enabled states that the rules
    // write are ignored here, so they cannot set off further rules.
    if (!model || property != QLatin1String("value"))
        return;
    if (field == QLatin1String("hardwareRestriction")) {
        hardwareRestrictionChanged(model, value.toBool());
    } else if (field == QLatin1String("hardwareValue")) {
        hardwareValueChanged(model, value.toString());
    } else if (field == QLatin1String("avcLevel")) {
        avcLevelChanged(model, value.toString());
    } else if (field == QLatin1String("avcProfile")) {
        avcProfileChanged(model, value.toString());
    } else if (field == QLatin1String("bitrate")) {
        bitrateChanged(model, value.toInt());
    } else if (field == QLatin1String("bitratePeak")) {
        // The peak is the ceiling of the bitrate: a peak of 20000 makes 20000 the maximum that
        // bitrateChanged compares with.
        doSet(model, QStringLiteral("bitrate"), maximumProperty, value.toInt());
    } else if (field == QLatin1String("encodingTyp")) {
        encodingTypChanged(model, value.toString());
    } else if (field == QLatin1String("videoWidth") || field == QLatin1String("videoHeight")
               || field == QLatin1String("videoFramerate")) {
        adjustToCurrentLevel(model);
    } else if (field == QLatin1String("preferBitrate")) {
        // The two preferences are kept as opposites: turning this one on turns preferTargetSize
        // off. The editable fields are refreshed in the branch for preferTargetSize.
        setValue(model, QStringLiteral("preferTargetSize"), !value.toBool());
    } else if (field == QLatin1String("preferTargetSize")) {
        setValue(model, QStringLiteral("preferBitrate"), !value.toBool());
        updateBitrateAndTargetSizeEnabling(model);
    } else if (field == QLatin1String("targetSizeMode")) {
        targetSizeModeChanged(model, value.toString());
    } else if (field == QLatin1String("gopMax")) {
        // The distance between P frames may not exceed the GOP: with gopMax at 30 it can be 30 at
        // most.
        doSet(model, QStringLiteral("pFrameDist"), maximumProperty, value.toInt());
    } else if (field == QLatin1String("quantizer")) {
        // The quantizer is the upper limit of the three minimums, so a value of 20 caps each of
        // them at 20.
        const int quantizer = value.toInt();
        doSet(model, QStringLiteral("iQuantMin"), maximumProperty, quantizer);
        doSet(model, QStringLiteral("pQuantMin"), maximumProperty, quantizer);
        doSet(model, QStringLiteral("bQuantMin"), maximumProperty, quantizer);
    } else if (field == QLatin1String("targetSize")) {
        targetSizeChanged(model, value.toDouble());
    } else if (field == QLatin1String("forceGPU")) {
        setEnabled(model, QStringLiteral("forceGPUValue"), value.toBool());
    }
}

void cudaH264LogicService::hardwareRestrictionChanged(VidraxModel *model, bool on)
{
    sendMessage(ENCODER, QStringLiteral("hardwareRestrictionChanged"), on);
    setEnabled(model, QStringLiteral("hardwareValue"), on);
    QStringList devices;
    if (!on)
        devices << modelText("unrestricted");
    devices << modelText("DXVA");
    // Blu-ray/AVCHD is withheld while the profile is Base, the same exclusion that
    // avcProfileChanged makes from the other side.
    if (model->getString(QStringLiteral("avcProfile")) != modelText("Base"))
        devices << modelText("Blu-ray/AVCHD");
    doSet(model, QStringLiteral("hardwareValue"), elementsProperty, joined(devices));
    // Written after the choice list, so that the new value is already one of its entries.
    setValue(model, QStringLiteral("hardwareValue"), on ? modelText("DXVA") : modelText("unrestricted"));
    updateProfileElements(model);
}

// Both list updates end in adjustToCurrentLevel, so the level's limits are applied again even if
// the lists come out unchanged.
void cudaH264LogicService::hardwareValueChanged(VidraxModel *model, const QString &value)
{
    updateLevelElements(model);
    updateProfileElements(model);
    limitGopLength(model, value);
}

void cudaH264LogicService::avcLevelChanged(VidraxModel *model, const QString &level)
{
    sendMessage(ENCODER, QStringLiteral("CUDA avcLevelChanged to"), level);
    adjustToCurrentLevel(model);
    // Read only after the level has been applied, so that a limit changed by it is the one used.
    // The user's earlier peak is overwritten.
    setValue(model, QStringLiteral("bitratePeak"), int(model->getMaximum(QStringLiteral("bitratePeak"))));
}

void cudaH264LogicService::avcProfileChanged(VidraxModel *model, const QString &profile)
{
    sendMessage(ENCODER, QStringLiteral("avcProfileChanged"), profile);
    const bool base = profile == modelText("Base");
    QStringList devices{modelText("unrestricted"), modelText("DXVA")};
    if (profile == modelText("Main") || profile == modelText("High"))
        devices << modelText("Blu-ray/AVCHD");
    doSet(model, QStringLiteral("hardwareValue"), elementsProperty, joined(devices));
    // Baseline H.264 has neither CABAC nor interlaced coding. Both are switched off as well as
    // disabled, because disabling alone would leave an old true in the model for the command line
    // to read.
    if (base) {
        setValue(model, QStringLiteral("cabac"), false);
        setValue(model, QStringLiteral("interlaced"), false);
    }
    setEnabled(model, QStringLiteral("interlaced"), !base);
    setEnabled(model, QStringLiteral("cabac"), !base);
    adjustToCurrentLevel(model);
}

void cudaH264LogicService::bitrateChanged(VidraxModel *model, int bitrate)
{
    sendMessage(ENCODER, QStringLiteral("cuda H264 bitrateChanged"), bitrate);
    const int maximum = int(model->getMaximum(QStringLiteral("bitrate")));
    // A bitrate within the maximum needs no correction, only the level's rules.
    if (bitrate <= maximum) {
        adjustToCurrentLevel(model);
        return;
    }
    QString notice = tr("Warning, current setting would result in a bitrate of ") + QString::number(bitrate)
                     + QStringLiteral(",\r\n") + tr("which is above the current maximum of ")
                     + QString::number(maximum);
    // A bitrate can lead only if it is preferred and the size mode is custom, so both are put
    // right before the bitrate is written, and each change is added to the notice.
    if (!model->getBool(QStringLiteral("preferBitrate"))) {
        notice += QStringLiteral("\r\n-> ") + tr("adjusting to prefer bitrate");
        setValue(model, QStringLiteral("preferBitrate"), true);
    }
    if (!isCustomSize(model)) {
        notice += QStringLiteral("\r\n-> ") + tr("adjusting target mode to custom");
        setValue(model, QStringLiteral("targetSizeMode"), targetSizeNames.first());
    }
    int corrected = model->getInt(QStringLiteral("bitrate")) - 1;
    // A result below 16 is replaced by the maximum: a held bitrate of 16 gives 15 and so ends at
    // the maximum.
    if (corrected < 16)
        corrected = maximum;
    notice += tr("\r\n-> adjusting bitrate to ") + QString::number(corrected);
    sendMessage(INFO, notice);
    setValue(model, QStringLiteral("bitrate"), corrected);
}

void cudaH264LogicService::encodingTypChanged(VidraxModel *model, const QString &mode)
{
    const bool cq = isConstantQuantizer(mode);
    // Only the first mode, which the command line calls vbr_rest, leaves the quantizer minimums
    // open to the user.
    const bool minq = mode == cudaRateControlModes.first();
    setValue(model, QStringLiteral("encStack"), cq ? 1 : 0);
    setEnabled(model, QStringLiteral("iQuantMin"), minq);
    setEnabled(model, QStringLiteral("pQuantMin"), minq);
    setEnabled(model, QStringLiteral("bQuantMin"), minq);
    setEnabled(model, QStringLiteral("bitratePeak"), minq);
    setEnabled(model, QStringLiteral("targetSizeMode"), !cq);
    // Must follow the lines above, because it decides bitratePeak once more: the field stays
    // enabled only if the size mode is custom too.
    adjustBitrateTargetSize(model);
    // The level is set to auto before its field is disabled, so that no earlier choice stays
    // locked in.
    if (cq)
        setValue(model, QStringLiteral("avcLevel"), modelText("auto"));
    setEnabled(model, QStringLiteral("avcLevel"), !cq);
    setEnabled(model, QStringLiteral("quantizer"), cq);
    updateBitrateAndTargetSizeEnabling(model);
}

// Choosing a size mode gives the target size the lead and writes the size that belongs to the
// mode.
void cudaH264LogicService::targetSizeModeChanged(VidraxModel *model, const QString &mode)
{
    sendMessage(ENCODER, QStringLiteral("targetSizeModeChanged"), mode);
    setValue(model, QStringLiteral("preferTargetSize"), true);
    const double size = targetSizeInMB(mode);
    sendMessage(ENCODER, QStringLiteral("do set target size(2)"), size);
    setValue(model, QStringLiteral("targetSize"), size);
    // Comes after the target size is set, since targetSizeChanged runs adjustBitrateTargetSize,
    // which enables preferBitrate in every mode but cq. Here it stays open only for a custom size.
    setEnabled(model, QStringLiteral("preferBitrate"), mode == targetSizeNames.first());
    updateBitrateAndTargetSizeEnabling(model);
}

void cudaH264LogicService::targetSizeChanged(VidraxModel *model, double size)
{
    adjustBitrateTargetSize(model);
    if (isCustomSize(model))
        return;
    // Outside custom mode the size is fixed by the mode. If the mode stands for 700 MB and the
    // model holds 650, the mismatch is reported and 700 is written back; an equal size ends the
    // rule quietly.
    const double enforced = targetSizeInMB(model->getString(QStringLiteral("targetSizeMode")));
    if (enforced == size)
        return;
    sendMessage(ERROR, tr("Target size does not match target mode.") + QStringLiteral("\r\n")
                           + tr("Model inconsistency, enforcing %1MB").arg(int(enforced)) + QStringLiteral("\r\n")
                           + tr("You should resave your current model/profile."));
    setValue(model, QStringLiteral("targetSize"), enforced);
}

void cudaH264LogicService::adjustBitrateTargetSize(VidraxModel *model)
{
    sendMessage(ENCODER, QStringLiteral("cuda adjustBitrateTargetSize,.. "));
    const QString mode = model->getString(QStringLiteral("encodingTyp"));
    const bool notCq = !isConstantQuantizer(mode);
    // The peak needs the first rate-control mode and a custom size together, while the two
    // preferences below are open in every mode except cq.
    setEnabled(model, QStringLiteral("bitratePeak"),
               notCq && isCustomSize(model) && mode == cudaRateControlModes.first());
    setEnabled(model, QStringLiteral("preferTargetSize"), notCq);
    setEnabled(model, QStringLiteral("preferBitrate"), notCq);
}

// At most one of the two fields is editable. With cbr, a custom size and preferTargetSize on,
// targetSize is open and bitrate locked; in cq or with a fixed size both are locked.
void cudaH264LogicService::updateBitrateAndTargetSizeEnabling(VidraxModel *model)
{
    const bool cq = isConstantQuantizer(model->getString(QStringLiteral("encodingTyp")));
    const bool custom = isCustomSize(model);
    const bool preferTargetSize = model->getBool(QStringLiteral("preferTargetSize"));
    setEnabled(model, QStringLiteral("targetSize"), !cq && custom && preferTargetSize);
    setEnabled(model, QStringLiteral("bitrate"), custom && !cq && !preferTargetSize);
}

// Uses the level the model holds at this moment, so a new level must be written before this is
// called.
void cudaH264LogicService::adjustToCurrentLevel(VidraxModel *model)
{
    adjustToLevel(model, model->getString(QStringLiteral("avcLevel")));
}

// Blu-ray with High leaves 4.1, 4.0 and auto; Blu-ray with another profile adds 3.2, 3.1 and 3.0.
// Without Blu-ray every level is listed, whatever the second argument is.
QStringList cudaH264LogicService::levelsFor(bool bluRay, bool high)
{
    QStringList levels;
    if (!bluRay)
        levels << QStringLiteral("5.2") << QStringLiteral("5.1") << QStringLiteral("5.0") << QStringLiteral("4.2");
    levels << QStringLiteral("4.1") << QStringLiteral("4.0");
    if (!bluRay || !high)
        levels << QStringLiteral("3.2") << QStringLiteral("3.1") << QStringLiteral("3.0");
    if (!bluRay)
        levels << QStringLiteral("2.2") << QStringLiteral("2.1") << QStringLiteral("2.0") << QStringLiteral("1.3")
               << QStringLiteral("1.2") << QStringLiteral("1.1") << QStringLiteral("1b");
    levels << modelText("auto");
    return levels;
}

// Device and profile are read from the model, so both must be up to date before the list is
// rebuilt.
void cudaH264LogicService::updateLevelElements(VidraxModel *model)
{
    const bool high = model->getString(QStringLiteral("avcProfile")) == modelText("High");
    doSet(model, QStringLiteral("avcLevel"), elementsProperty, joined(levelsFor(isBluRay(model), high)));
    adjustToCurrentLevel(model);
}

void cudaH264LogicService::updateProfileElements(VidraxModel *model)
{
    // Works on a copy, so dropping the first profile for Blu-ray leaves the shared table intact.
    QStringList profiles = cudaProfiles;
    if (isBluRay(model))
        profiles.removeFirst();
    // An unchanged list is not written again, but the level is applied either way.
    if (model->getElements(QStringLiteral("avcProfile")) != profiles)
        doSet(model, QStringLiteral("avcProfile"), elementsProperty, joined(profiles));
    adjustToCurrentLevel(model);
}

// Sets only the maximum of gopMax: 10000 in general, and for Blu-ray a length in time. At 24
// frames per second that is 24 frames, one second, for a bitrate above 15000, and 48 frames
// otherwise.
void cudaH264LogicService::limitGopLength(VidraxModel *model, const QString &hardwareValue)
{
    int limit = 10000;
    if (hardwareValue == modelText("Blu-ray/AVCHD")) {
        // The bounds keep the conversion to int in range, and adding 0.5 rounds to the nearest
        // whole rate: 23.976 becomes 24 and 29.97 becomes 30.
        const double fps = qBound(0.0, model->getDouble(QStringLiteral("videoFramerate")), 1000.0);
        const int rate = int(fps + 0.5);
        // A gopMax below 1 gets a limit of 1, whatever the frame rate is.
        const bool belowOne = model->getInt(QStringLiteral("gopMax")) < 1;
        if (model->getInt(QStringLiteral("bitrate")) > 15000)
            limit = belowOne ? 1 : rate;
        else
            limit = belowOne ? 1 : 2 * rate;
    }
    doSet(model, QStringLiteral("gopMax"), maximumProperty, limit);
}
