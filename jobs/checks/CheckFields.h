#pragma once

#include "core/inputtree/StreamNode.h"
#include "core/model/VidraxModel.h"

#include <QString>

// Field reads of the checks: a missing model or stream reads as the getters'
// defaults (false, 0, empty text), like a missing field.
namespace CheckFields {

inline bool boolField(const VidraxModel *model, const char *field)
{
    return model && model->getBool(QLatin1String(field));
}

inline QString textField(const VidraxModel *model, const char *field)
{
    return model ? model->getString(QLatin1String(field)) : QString();
}

inline int intField(const VidraxModel *model, const char *field)
{
    return model ? model->getInt(QLatin1String(field)) : 0;
}

inline QString streamValue(const StreamNode *stream, const char *name)
{
    return stream ? stream->getValue(QLatin1String(name)) : QString();
}

} // namespace CheckFields
