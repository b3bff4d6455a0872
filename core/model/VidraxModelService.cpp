/*
 * Default write path of the logic services: the value and enabled shortcuts go through the
 * service's own virtual doSet, so a subclass overriding that one method catches them too, before
 * the model is reached.
 */
#include "core/model/VidraxModelService.h"

#include "core/model/VidraxModel.h"

VidraxModelService::~VidraxModelService() = default;

bool VidraxModelService::doSet(VidraxModel *model, const QString &field, const QString &property,
                               const QVariant &value)
{
    return model->doSet(field, property, value);
}

bool VidraxModelService::setValue(VidraxModel *model, const QString &field, const QVariant &value)
{
    return doSet(model, field, QStringLiteral("value"), value);
}

bool VidraxModelService::setEnabled(VidraxModel *model, const QString &field, bool enabled)
{
    return doSet(model, field, QStringLiteral("enabled"), QVariant(enabled));
}
