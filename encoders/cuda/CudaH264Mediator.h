#pragma once

#include "core/gui/ModelGuiMediator.h"

// Binds the CUDA H.264 settings to their tab; nothing beyond the base.
class CudaH264Mediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    CudaH264Mediator(QObject *parent, VidraxModel *model);
    ~CudaH264Mediator() override;
};
