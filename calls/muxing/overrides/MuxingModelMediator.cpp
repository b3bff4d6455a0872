/*
 * Passes parent and model to the base class and adds only an object name.
 */
#include "calls/muxing/overrides/MuxingModelMediator.h"

MuxingModelMediator::MuxingModelMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("MuxingModelMediator"));
}
