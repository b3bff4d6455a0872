#pragma once

#include "core/gui/ModelGuiMediator.h"

// Binds the DivX265 settings to the DivX265 tab; nothing beyond the base.
class DivX265Mediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    DivX265Mediator(QObject *parent, VidraxModel *model);
};
