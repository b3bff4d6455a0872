#pragma once

#include "core/model/VidraxModel.h"

#include <QVariant>

// Gives a stand-in model (a GenericModel named like the area's model) every
// field of the real model it stands for that it lacks yet, with the real
// defaults and enabled states, so that the call builders read what the area's
// model holds. Fields the stand-in has keep their values.
template<typename Model>
void addRealModelFields(VidraxModel &standIn)
{
    const Model real;
    for (const QString &name : real.fieldNames()) {
        if (standIn.hasField(name))
            continue;
        if (real.getValue(name).type() == QVariant::Bool)
            standIn.addBoolField(name, real.getBool(name), real.isEnabled(name));
        else
            standIn.addStringField(name, real.getString(name), real.isEnabled(name));
    }
}
