#pragma once

#include "core/model/VidraxModel.h"

#include <QString>
#include <QStringList>

// A choice field moves to its first choice when it is handed a text it does
// not offer. An import must leave such a field as it is, so it asks first.
inline bool offersChoice(const VidraxModel *model, const QString &field, const QString &value)
{
    return model->getTyp(field) != QLatin1String("ListField") || model->getElements(field).contains(value);
}
