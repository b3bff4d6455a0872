#include "platform/RecordingPowerControl.h"

namespace Platform {

bool RecordingPowerControl::answer()
{
    m_lastError = m_refusing ? m_refusal : QString();
    return !m_refusing;
}

bool RecordingPowerControl::inhibitSleep(const QString &why)
{
    m_calls << QStringLiteral("inhibitSleep: %1").arg(why);
    const bool ok = answer();
    if (ok)
        m_inhibited = true;
    return ok;
}

void RecordingPowerControl::releaseSleep()
{
    m_calls << QStringLiteral("releaseSleep");
    m_inhibited = false;
}

bool RecordingPowerControl::isSleepInhibited() const
{
    return m_inhibited;
}

bool RecordingPowerControl::powerOff()
{
    m_calls << QStringLiteral("powerOff");
    return answer();
}

bool RecordingPowerControl::hibernate()
{
    m_calls << QStringLiteral("hibernate");
    return answer();
}

QString RecordingPowerControl::lastError() const
{
    return m_lastError;
}

QStringList RecordingPowerControl::calls() const
{
    return m_calls;
}

void RecordingPowerControl::clearCalls()
{
    m_calls.clear();
}

void RecordingPowerControl::setRefusing(bool refusing, const QString &error)
{
    m_refusing = refusing;
    m_refusal = error;
}

} // namespace Platform
