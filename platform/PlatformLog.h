#pragma once

#include <QLoggingCategory>
#include <QString>

// Everything the platform layer has to say goes here; it sits below the
// program's own messaging. Debug lines are off unless enabled by the rules.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

namespace Platform {

// The system's text for an errno value.
QString systemErrorText(int error);

} // namespace Platform
