/*
 * Defines the layer's log category and decodes errno texts from the local encoding.
 */
#include "platform/PlatformLog.h"

#include <cstring>

Q_LOGGING_CATEGORY(lcPlatform, "vidrax.platform", QtInfoMsg)

namespace Platform {

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace Platform
