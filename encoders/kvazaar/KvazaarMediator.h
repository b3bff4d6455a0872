#pragma once

#include "core/gui/ModelGuiMediator.h"

// Binds the Kvazaar settings to the Kvazaar tab; nothing beyond the base.
class KvazaarMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    KvazaarMediator(QObject *parent, VidraxModel *model);
};
