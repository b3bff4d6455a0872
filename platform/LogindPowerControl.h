#pragma once

#include "platform/Power.h"

#include <QDBusUnixFileDescriptor>
#include <QObject>

class QDBusConnection;
class QDBusPendingCall;

namespace Platform {

// Power control through logind's manager object. Sleep stays blocked while
// the lock descriptor that Inhibit hands out is open; closing it releases it.
class LogindPowerControl : public QObject, public PowerControl
{
    Q_OBJECT
public:
    // connectionName names a D-Bus connection made with
    // QDBusConnection::connectToBus; empty means the system bus.
    explicit LogindPowerControl(const QString &connectionName = QString(), QObject *parent = nullptr);
    ~LogindPowerControl() override;

    bool inhibitSleep(const QString &why) override;
    void releaseSleep() override;
    bool isSleepInhibited() const override;
    bool powerOff() override;
    bool hibernate() override;
    QString lastError() const override;
    bool serviceMissing() const override { return m_serviceMissing; }

    // True once logind's lock descriptor is held (not merely asked for).
    bool holdsSleepLock() const;

private:
    QDBusConnection connection() const;
    bool connected(const char *action);
    bool callManager(const QString &method, const char *action);
    void inhibitAnswered(QDBusPendingCall call, quint64 request);

    QString m_connectionName;
    QString m_lastError;
    bool m_serviceMissing = false;
    QDBusUnixFileDescriptor m_sleepLock;
    bool m_inhibitRequested = false;
    quint64 m_inhibitRequest = 0;
};

} // namespace Platform
