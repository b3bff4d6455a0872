/*
 * Constructs the mediator under its object name; the binding work is left to ModelGuiMediator.
 */
#include "encoders/cuda/CudaH264Mediator.h"

CudaH264Mediator::CudaH264Mediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("cudaH264Mediator"));
}

CudaH264Mediator::~CudaH264Mediator() = default;
