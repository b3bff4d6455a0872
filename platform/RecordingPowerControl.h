#pragma once

#include "platform/Power.h"

#include <QStringList>

namespace Platform {

// Stand-in for tests: remembers every call in order and never touches the
// system. Calls read "inhibitSleep: <why>", "releaseSleep", "powerOff" and
// "hibernate". A refusing instance answers false with the given error.
class RecordingPowerControl : public PowerControl
{
public:
    bool inhibitSleep(const QString &why) override;
    void releaseSleep() override;
    bool isSleepInhibited() const override;
    bool powerOff() override;
    bool hibernate() override;
    QString lastError() const override;

    QStringList calls() const;
    void clearCalls();
    void setRefusing(bool refusing, const QString &error = QStringLiteral("refused"));
    // Refusals read as a missing service (no system bus) while set.
    void setServiceMissing(bool missing) { m_serviceMissing = missing; }
    bool serviceMissing() const override { return m_refusing && m_serviceMissing; }

private:
    bool answer();

    QStringList m_calls;
    bool m_inhibited = false;
    bool m_refusing = false;
    bool m_serviceMissing = false;
    QString m_refusal;
    QString m_lastError;
};

} // namespace Platform
