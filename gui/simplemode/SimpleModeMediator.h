#pragma once

#include "core/gui/ModelGuiMediator.h"

// Binds the simple-mode tab's few widgets to MainTabModel; everything else
// is the base's work.
class SimpleModeMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    SimpleModeMediator(QObject *parent, VidraxModel *model);
};
