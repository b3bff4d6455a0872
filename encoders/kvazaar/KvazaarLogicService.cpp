/*
 * Reacts to changed Kvazaar settings by enabling or disabling dependent fields and by deriving the
 * VUI colour values again. Control enters at handleFieldChange, which picks one branch by the
 * field's name; a new frame size leads on to adjustVUISettings, which writes several fields of the
 * same model. The service keeps no data about a model between calls, so the model is passed along
 * each time.
 */
#include "encoders/kvazaar/KvazaarLogicService.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "encoders/VuiColorRules.h"

KvazaarLogicService::KvazaarLogicService()
{
    m_name = QStringLiteral("KvazaarLogicService");
}

KvazaarLogicService::~KvazaarLogicService() = default;

KvazaarLogicService *KvazaarLogicService::instance()
{
    static KvazaarLogicService service;
    return &service;
}

void KvazaarLogicService::handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                                            const QVariant &value)
{
    // Only a new value drives the rules below; a change of another property ends here.
    if (property != QLatin1String("value"))
        return;
    // Only a missing model ends the call. An empty name matches no branch, and a null value reads
    // as false, so it acts like a switch turned off.
    if (!model || field.isEmpty() || value.isNull()) {
        sendMessage(ENCODER, QStringLiteral("WTF,..."));
        if (!model)
            return;
    }
    // Has a meaning for the switches only; the size and colour branches do not read it.
    const bool on = value.toBool();
    if (field == QLatin1String("useDeblocking")) {
        setEnabled(model, QStringLiteral("beta"), on);
        setEnabled(model, QStringLiteral("tc"), on);
        setEnabled(model, QStringLiteral("useSao"), on);
    } else if (field == QLatin1String("videoWidth") || field == QLatin1String("videoHeight")) {
        adjustVUISettings(model);
    } else if (field == QLatin1String("vuiOverscan")) {
        setEnabled(model, QStringLiteral("vuiOverscanValue"), on);
        setEnabled(model, QStringLiteral("inputrange"), on);
    } else if (field == QLatin1String("vuiVideoFormat")) {
        enableVUIVideoFormatValue(this, model, on);
    } else if (field == QLatin1String("vuiRange")) {
        enableVUIRangeValue(this, model, on);
    } else if (field == QLatin1String("vuiColorPrimes")) {
        enableVUIColorPrimesValue(this, model, on);
    } else if (field == QLatin1String("vuiTransfer")) {
        enableVUITransferValue(this, model, on);
    } else if (field == QLatin1String("vuiChromaLocation")) {
        enableVUIChromaLocationValue(this, model, on);
    } else if (field == QLatin1String("adjustVUIColorMatrixToInput") || field == QLatin1String("inputColorMatrix")
               || field == QLatin1String("vuiColorMatrix") || field.startsWith(QLatin1String("source_inputColor"))) {
        // The prefix test covers the source matrix, primes and transfer fields together.
        adjustVUIColorMatrixValue(this, model);
    }
}

void KvazaarLogicService::adjustVUISettings(VidraxModel *model)
{
    sendMessage(ENCODER, QStringLiteral("adjustVUISettings,..."));
    adjustVUIColorValuesToInput(this, model);
    // The switches go on whatever their state was, so a size change also turns on one that had
    // been cleared.
    setValue(model, QStringLiteral("vuiColorPrimes"), true);
    setValue(model, QStringLiteral("vuiTransfer"), true);
    setValue(model, QStringLiteral("vuiColorMatrix"), true);
}
