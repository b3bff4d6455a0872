// The frame rates the output may be scaled to, the Blu-ray/AVCHD
// restriction switches and the encoder-dependent fields.

#include "filtering/FilterInternalLogicService.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QObject>

namespace {

// The disc entry alone is not enough: with hardware_restriction off the result is false for it
// too. The device is a parameter so that hardwareValueChanged can test the value it was handed.
bool isDiscDevice(const VidraxModel *model, const QString &device)
{
    return device == QObject::tr("Blu-ray/AVCHD") && model->getBool(QStringLiteral("hardware_restriction"));
}

bool isDiscDevice(const VidraxModel *model)
{
    return isDiscDevice(model, model->getString(QStringLiteral("hardware_value")));
}

} // namespace

// Three codecs have an interlaced field of their own, which is copied into outputInterlaced;
// another codec leaves that field as it was. With x264 this ends in avcCodec true and
// videoRestrictions 0, with Xvid in avcCodec false, videoRestrictions 1 and the disc limits
// ignored. The frame rate is worked out last, once these fields are written.
void FilterInternalLogicService::codecChanged(VidraxModel *model)
{
    const QString codec = model->getString(QStringLiteral("codec"));
    const char *interlaced = nullptr;
    if (codec == QLatin1String("Xvid"))
        interlaced = "xvidInterlaced";
    else if (codec == QLatin1String("x264"))
        interlaced = "x264Interlaced";
    else if (codec == QLatin1String("CUDA H.264"))
        interlaced = "cudaInterlaced";
    if (interlaced)
        setValue(model, QStringLiteral("outputInterlaced"), model->getBool(QString::fromLatin1(interlaced)));
    const bool avc = codec == QLatin1String("x264") || codec == QLatin1String("CUDA H.264");
    if (!avc)
        setValue(model, QStringLiteral("ignoreHardwareRestriction"), true);
    setValue(model, QStringLiteral("videoRestrictions"), avc ? 0 : 1);
    setValue(model, QStringLiteral("avcCodec"), avc);
    calculateOutputFrameRate(model, 0);
}

// A change of pulldown switches scaling off, even a change back to "off"; only with "off" is the
// field open to be switched on again.
void FilterInternalLogicService::x264PullDownChanged(VidraxModel *model, const QString &pulldown)
{
    setValue(model, QStringLiteral("scaleFramerate"), false);
    setEnabled(model, QStringLiteral("scaleFramerate"), pulldown == QObject::tr("off"));
    calculateOutputFrameRate(model, 0);
}

// Builds the list of targets in the order of frameRateNames. Without restriction, or with Xvid,
// positions 0 to 15 are offered. A restricted disc output gets 0-5, 11 and 12, plus 6 and 7 with
// one of two pixel aspect ratios; allowAVCCHDFramerates adds 6, 7, 8 and 13. Xvid at 176x144 gets
// 0-5 and skips the rest.
void FilterInternalLogicService::adjustScaleFramerateElements(VidraxModel *model)
{
    const QString par = model->getString(QStringLiteral("forceOutputParValue"));
    const bool restricted = isDiscDevice(model) && model->getBool(QStringLiteral("avcCodec"))
        && !model->getBool(QStringLiteral("ignoreHardwareRestriction"));
    const bool xvid = model->getString(QStringLiteral("codec")) == QLatin1String("Xvid");
    const bool qcif = model->getString(QStringLiteral("XvidResolutionRestriction")) == QLatin1String("176x144");
    // frameRateNames: 0-5 the low rates, 6 23.976, 7 24, 8 25, 9 29.97,
    // 10 30, 11 50, 12 59.94, 13 60, 14 100, 15 120.
    QStringList targets = frameRateNames.mid(0, 6);
    if (!(xvid && qcif)) {
        const bool free = !restricted || xvid;
        const bool allow = model->getBool(QStringLiteral("allowAVCCHDFramerates"));
        // free or allow implies film, so the inner tests only widen a list that already holds
        // 23.976 and 24. The pixel aspect ratio opens those two rates and nothing more.
        const bool film = free || allow || par == QObject::tr("Square Pixel (1:1)")
            || par == QObject::tr("Blu-ray 4:3 (4/3)");
        if (film) {
            targets << frameRateNames.at(6) << frameRateNames.at(7);
            if (free || allow) {
                targets << frameRateNames.at(8);
                if (free)
                    targets << frameRateNames.at(9) << frameRateNames.at(10);
            }
        }
        targets << frameRateNames.at(11) << frameRateNames.at(12);
        if (free || allow) {
            targets << frameRateNames.at(13);
            if (free)
                targets << frameRateNames.at(14) << frameRateNames.at(15);
        }
    }
    setElements(model, QStringLiteral("scaleFramerateValue"), targets);
}

// disc comes from the caller, which builds it from the value it was handed. Both switches are
// locked unless scaling is on, the device is a disc and avcCodec is set. The second also needs
// ignoreHardwareRestriction off, since it changes nothing in the list once the limits are ignored.
void FilterInternalLogicService::adjustRestrictionSwitches(VidraxModel *model, bool disc)
{
    const bool switchable = model->getBool(QStringLiteral("scaleFramerate")) && disc
        && model->getBool(QStringLiteral("avcCodec"));
    setEnabled(model, QStringLiteral("ignoreHardwareRestriction"), switchable);
    setEnabled(model, QStringLiteral("allowAVCCHDFramerates"),
               switchable && !model->getBool(QStringLiteral("ignoreHardwareRestriction")));
    adjustScaleFramerateElements(model);
}

// isDiscDevice is not used here, because it would read the switch from the model instead of taking
// it from the parameter.
void FilterInternalLogicService::hardwareRestrictionChanged(VidraxModel *model, bool on)
{
    adjustRestrictionSwitches(
        model, on && model->getString(QStringLiteral("hardware_value")) == QObject::tr("Blu-ray/AVCHD"));
}

void FilterInternalLogicService::hardwareValueChanged(VidraxModel *model, const QString &device)
{
    adjustRestrictionSwitches(model, isDiscDevice(model, device));
}

void FilterInternalLogicService::ignoreHardwareRestrictionChanged(VidraxModel *model, bool on)
{
    const bool restricted = isDiscDevice(model) && model->getBool(QStringLiteral("avcCodec"));
    if (on && restricted && hasInput(model))
        sendMessage(LOG, QObject::tr("Ignoring Blu-ray restrictions; might cause problems on SAPs."));
    setEnabled(model, QStringLiteral("allowAVCCHDFramerates"),
               model->getBool(QStringLiteral("scaleFramerate")) && !on && restricted);
    // allowAVCCHDFramerates is not cleared here when the limits come back, so 23.976, 24, 25 and
    // 60 then stay in the list until it is switched off.
    if (on)
        setValue(model, QStringLiteral("allowAVCCHDFramerates"), true);
    // The rebuild reads ignoreHardwareRestriction from the model and not the parameter, so the
    // model must hold the new state by now.
    adjustScaleFramerateElements(model);
}

void FilterInternalLogicService::scaledFramerateChanged(VidraxModel *model, bool on)
{
    sendMessage(FILTERING, QStringLiteral("scaledFramerateChanged"), on);
    setEnabled(model, QStringLiteral("scaleFramerateValue"), on);
    const bool disc = isDiscDevice(model);
    setEnabled(model, QStringLiteral("ignoreHardwareRestriction"), on && disc);
    calculateOutputFrameRate(model, 0);
    setEnabled(model, QStringLiteral("allowAVCCHDFramerates"),
               on && disc && !model->getBool(QStringLiteral("ignoreHardwareRestriction")));
}

void FilterInternalLogicService::scaleFramerateValueChanged(VidraxModel *model, const QString &target)
{
    sendMessage(FILTERING, QStringLiteral("scaleFramerateValueChanged"), target);
    calculateOutputFrameRate(model, 0);
}

void FilterInternalLogicService::allowAVCCHDFrameratesChanged(VidraxModel *model, bool on)
{
    sendMessage(FILTERING, QStringLiteral("allowAVCCHDFrameratesChanged"), on);
    adjustScaleFramerateElements(model);
    hardwareRestrictionChanged(model, model->getBool(QStringLiteral("hardware_restriction")));
}

void FilterInternalLogicService::avcCodecChanged(VidraxModel *model, bool on)
{
    sendMessage(FILTERING, QStringLiteral("avcCodecChanged"), on);
    adjustScaleFramerateElements(model);
}
