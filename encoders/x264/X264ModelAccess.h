#pragma once

#include "core/model/VidraxModel.h"

#include <QCoreApplication>
#include <QString>

// Small readers the x264 rules and option builders share.
namespace X264ModelAccess {

// Choices the x264 model lists under its own translation context.
inline QString choice(const char *text)
{
    return QCoreApplication::translate("x264Model", text);
}

inline bool isBluRay(const VidraxModel *model)
{
    return model->getBool(QStringLiteral("hardwareRestriction"))
           && model->getString(QStringLiteral("hardwareValue")) == choice("Blu-ray/AVCHD");
}

inline QString value(const VidraxModel &model, const char *field)
{
    return model.getString(QLatin1String(field));
}

inline bool flag(const VidraxModel &model, const char *field)
{
    return model.getBool(QLatin1String(field));
}

} // namespace X264ModelAccess
