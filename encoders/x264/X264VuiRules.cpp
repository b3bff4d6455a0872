// VUI colour rules of the x264 settings. The bodies live in
// encoders/VuiColorRules.cpp, which other encoder areas with the same VUI
// field names run on their own models.
#include "encoders/x264/X264InternalLogicService.h"
#include "encoders/x264/X264ModelAccess.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "encoders/VuiColorRules.h"

#include <QCoreApplication>

using X264ModelAccess::choice;
using X264ModelAccess::isBluRay;

// Like the functions below up to adjustVUISettings(), it only forwards to the shared rule of the
// same name. The leading :: is needed: inside the class the plain name finds this member, whose
// parameters do not fit the call.
void X264InternalLogicService::enableVUIVideoFormatValue(VidraxModel *model, bool value)
{
    ::enableVUIVideoFormatValue(this, model, value);
}

void X264InternalLogicService::enableVUIRangeValue(VidraxModel *model, bool value)
{
    ::enableVUIRangeValue(this, model, value);
}

void X264InternalLogicService::enableVUIColorPrimesValue(VidraxModel *model, bool value)
{
    ::enableVUIColorPrimesValue(this, model, value);
}

void X264InternalLogicService::enableVUITransferValue(VidraxModel *model, bool value)
{
    ::enableVUITransferValue(this, model, value);
}

void X264InternalLogicService::enableVUIChromaLocationValue(VidraxModel *model, bool value)
{
    ::enableVUIChromaLocationValue(this, model, value);
}

void X264InternalLogicService::adjustVUIColorPrimesValue(VidraxModel *model)
{
    ::adjustVUIColorPrimesValue(this, model);
}

void X264InternalLogicService::adjustVUIColorMatrixValue(VidraxModel *model)
{
    ::adjustVUIColorMatrixValue(this, model);
}

void X264InternalLogicService::adjustVUIColorTransferValue(VidraxModel *model)
{
    ::adjustVUIColorTransferValue(this, model);
}

// Runs the matrix, primes and transfer rules one after the other, then the Blu-ray step, which has
// to stay last. It calls the shared functions directly; the members above would do the same.
void X264InternalLogicService::adjustVUISettings(VidraxModel *model)
{
    sendMessage(ENCODER, QStringLiteral("adjustVUISettings,..."));
    ::adjustVUIColorMatrixValue(this, model);
    ::adjustVUIColorPrimesValue(this, model);
    ::adjustVUIColorTransferValue(this, model);
    // Blu-ray players expect the colour description in the stream.
    if (isBluRay(model)) {
        // Set after the three rules, so whatever they decided, these switches are asked to be on
        // for Blu-ray. For other targets the result of the rules stands.
        setValue(model, QStringLiteral("vuiColorPrimes"), true);
        setValue(model, QStringLiteral("vuiTransfer"), true);
        setValue(model, QStringLiteral("vuiColorMatrix"), true);
    }
}
