#pragma once

#include "core/model/VidraxModelService.h"

// Keeps the Kvazaar settings consistent: the deblocking offsets and SAO are
// editable only while deblocking is on, each VUI value only while its switch
// is on, and the VUI colour values follow the input's colour description
// (unless the user switched that off) whenever the frame size or that
// description changes. No state; the one instance is shared by every model.
class KvazaarLogicService : public VidraxModelService
{
public:
    KvazaarLogicService();
    ~KvazaarLogicService() override;

    static KvazaarLogicService *instance();

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

    // Colour values derived from the input, and the three colour switches on.
    void adjustVUISettings(VidraxModel *model);
};
