#pragma once

namespace Platform {

// Taskbar button progress does not exist on this platform: logged no-ops.
void setTaskbarProgress(int percent);
void clearTaskbarProgress();

} // namespace Platform
