/*
 * Names the mediator and leaves all binding to the base.
 */
#include "encoders/divx265/DivX265Mediator.h"

DivX265Mediator::DivX265Mediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("DivX265Mediator"));
}
