#include "gui/simplemode/SimpleModeMediator.h"

SimpleModeMediator::SimpleModeMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("SimpleModeMediator"));
}
