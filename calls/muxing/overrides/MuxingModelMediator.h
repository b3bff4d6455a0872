#pragma once

#include "core/gui/ModelGuiMediator.h"

// Binds the muxing overrides model to its tab; the base does all of it.
class MuxingModelMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    MuxingModelMediator(QObject *parent, VidraxModel *model);
};
