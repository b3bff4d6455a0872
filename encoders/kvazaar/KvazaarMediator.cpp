/*
 * Names the mediator object; the rest is left to the base.
 */
#include "encoders/kvazaar/KvazaarMediator.h"

KvazaarMediator::KvazaarMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("KvazaarMediator"));
}
