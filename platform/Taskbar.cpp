#include "platform/Taskbar.h"

#include "platform/PlatformLog.h"

namespace Platform {

void setTaskbarProgress(int percent)
{
    qCDebug(lcPlatform) << "taskbar progress" << percent << "(no taskbar progress on this platform)";
}

void clearTaskbarProgress()
{
    qCDebug(lcPlatform) << "taskbar progress cleared (no taskbar progress on this platform)";
}

} // namespace Platform
