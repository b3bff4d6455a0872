/*
 * Sends sleep locks and power actions to logind as asynchronous D-Bus calls and keeps the latest
 * error text. Each request checks the bus first, then goes out, and its answer reaches a lambda
 * through the event loop. For the sleep lock, m_inhibitRequested says that it is wanted and
 * m_sleepLock that it is held, while a counter tells the current answer from outdated ones.
 */
#include "platform/LogindPowerControl.h"

#include "platform/PlatformLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace Platform {

namespace {

const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindManager = QStringLiteral("org.freedesktop.login1.Manager");

// Not owned. Whoever installed a control must reset this before destroying it, or powerControl()
// returns a dangling pointer.
PowerControl *installedControl = nullptr;

QDBusMessage managerCall(const QString &method)
{
    return QDBusMessage::createMethodCall(LogindService, LogindPath, LogindManager, method);
}

} // namespace

LogindPowerControl::LogindPowerControl(const QString &connectionName, QObject *parent)
    : QObject(parent)
    , m_connectionName(connectionName)
{
}

LogindPowerControl::~LogindPowerControl() = default;

QDBusConnection LogindPowerControl::connection() const
{
    // Constructing by name only looks up an existing connection; an unknown name gives a
    // disconnected one, which connected() then reports.
    return m_connectionName.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(m_connectionName);
}

bool LogindPowerControl::connected(const char *action)
{
    const QDBusConnection bus = connection();
    // Set at each attempt, so a bus that has come back clears the flag.
    m_serviceMissing = !bus.isConnected();
    if (bus.isConnected())
        return true;
    m_lastError = QStringLiteral("No system bus to reach logind: %1").arg(bus.lastError().message());
    // The caller gets false and says why (lastError); a warning here would
    // say it a second time.
    qCDebug(lcPlatform).noquote() << "cannot" << action << "-" << m_lastError;
    return false;
}

bool LogindPowerControl::inhibitSleep(const QString &why)
{
    // While a request stands, a second call sends nothing and its reason is dropped.
    if (m_inhibitRequested)
        return true;
    if (!connected("keep the system awake"))
        return false;

    QDBusMessage call = managerCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("Vidrax") << why << QStringLiteral("block");
    // Example: this request is 1, releaseSleep() moves the counter to 2 and the next request is 3.
    // A late answer to 1 no longer matches and is dropped.
    const quint64 request = ++m_inhibitRequest;
    // The watcher is a child of this object, so it goes away with it and can't call back into a
    // destroyed one.
    auto *watcher = new QDBusPendingCallWatcher(connection().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher *done) {
        inhibitAnswered(*done, request);
        done->deleteLater();
    });
    // Set before the answer arrives, so that repeated calls don't ask for a second lock.
    m_inhibitRequested = true;
    m_lastError.clear();
    return true;
}

void LogindPowerControl::inhibitAnswered(QDBusPendingCall call, quint64 request)
{
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = call;
    // Released (or asked again) meanwhile: the descriptor closes as the reply goes.
    if (request != m_inhibitRequest || !m_inhibitRequested)
        return;
    if (reply.isError() || !reply.value().isValid()) {
        // Cleared so that a later inhibitSleep() can ask again.
        m_inhibitRequested = false;
        m_lastError = reply.isError() ? reply.error().message() : QStringLiteral("logind returned no lock");
        qCWarning(lcPlatform).noquote() << "logind refused to keep the system awake:" << m_lastError;
        return;
    }
    m_sleepLock = reply.value();
    qCDebug(lcPlatform) << "system kept awake";
}

void LogindPowerControl::releaseSleep()
{
    // Clearing the flag alone would not do: a new inhibitSleep() sets it again, and the old answer
    // would then pass for the new one.
    ++m_inhibitRequest;
    m_inhibitRequested = false;
    m_sleepLock = QDBusUnixFileDescriptor();
}

bool LogindPowerControl::isSleepInhibited() const
{
    return m_inhibitRequested;
}

bool LogindPowerControl::holdsSleepLock() const
{
    return m_sleepLock.isValid();
}

bool LogindPowerControl::callManager(const QString &method, const char *action)
{
    if (!connected(action))
        return false;
    QDBusMessage call = managerCall(method);
    call << false; // not interactive: never ask for a password
    auto *watcher = new QDBusPendingCallWatcher(connection().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher *done) {
        if (done->isError()) {
            m_lastError = done->error().message();
            qCWarning(lcPlatform).noquote() << "logind refused" << method << ":" << m_lastError;
        }
        done->deleteLater();
    });
    m_lastError.clear();
    return true;
}

bool LogindPowerControl::powerOff()
{
    return callManager(QStringLiteral("PowerOff"), "power off");
}

bool LogindPowerControl::hibernate()
{
    return callManager(QStringLiteral("Hibernate"), "hibernate");
}

QString LogindPowerControl::lastError() const
{
    return m_lastError;
}

PowerControl *powerControl()
{
    if (installedControl)
        return installedControl;
    // Created at the first call that finds no installed control; installing one beforehand avoids
    // that.
    static LogindPowerControl logind;
    return &logind;
}

void setPowerControl(PowerControl *control)
{
    installedControl = control;
}

} // namespace Platform
