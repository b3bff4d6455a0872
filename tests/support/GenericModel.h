#pragma once

#include "core/model/VidraxModel.h"

// A settings model of no particular area, named like the model a test needs:
// the readers recognise other models by their object names only.
class GenericModel : public VidraxModel
{
public:
    explicit GenericModel(const QString &name)
    {
        setObjectName(name);
    }
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &) override {}
};
