#include "platform/LogindPowerControl.h"
#include "platform/RecordingPowerControl.h"
#include "support/TestNeeds.h"

#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Plays logind's manager object on the private bus: records every call and
// hands out the write end of a pipe as the sleep lock, so the test can see
// who still holds it. It never powers anything off.
class FakeLogind : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override
    {
        if (m_lockReadEnd >= 0)
            ::close(m_lockReadEnd);
    }

    QStringList calls;
    QString refusal; // when set, Inhibit answers with this error

    // Open descriptors of this process on the lock pipe, the read end included.
    int openLockEnds() const
    {
        int count = 0;
        const QString target = QStringLiteral("pipe:[%1]").arg(m_lockInode);
        // QDir::System is needed because pipes count as system files and would otherwise be left
        // out of the list.
        const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : fds)
            count += readLink(QStringLiteral("/proc/self/fd/") + fd) == target ? 1 : 0;
        return count;
    }

public slots:
    // The slot is exported under its own name and signature, so both must match the D-Bus call the
    // control makes.
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        calls << QStringList{QStringLiteral("Inhibit"), what, who, why, mode}.join(QLatin1Char(' '));
        if (!refusal.isEmpty()) {
            // The error is the reply; the empty descriptor returned next only satisfies the
            // signature.
            sendErrorReply(QDBusError::AccessDenied, refusal);
            return QDBusUnixFileDescriptor();
        }
        int ends[2];
        if (::pipe(ends) != 0)
            return QDBusUnixFileDescriptor();
        // Only the newest pipe is followed, so the read end of an earlier call is closed first.
        if (m_lockReadEnd >= 0)
            ::close(m_lockReadEnd);
        m_lockReadEnd = ends[0];
        struct stat info;
        ::fstat(ends[0], &info);
        m_lockInode = quint64(info.st_ino);
        QDBusUnixFileDescriptor lock(ends[1]); // keeps a copy of its own
        ::close(ends[1]);
        return lock;
    }
    void PowerOff(bool interactive) { calls << QStringLiteral("PowerOff %1").arg(interactive); }
    void Hibernate(bool interactive) { calls << QStringLiteral("Hibernate %1").arg(interactive); }

private:
    static QString readLink(const QString &path)
    {
        char buffer[256];
        // readlink() adds no terminating zero, so the text is built from the returned size.
        const ssize_t size = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer - 1);
        return size > 0 ? QString::fromLatin1(buffer, int(size)) : QString();
    }

    int m_lockReadEnd = -1;
    quint64 m_lockInode = 0;
};

class TestPower : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void withoutSystemBusInhibitFails();
    void inhibitHoldsLockUntilRelease();
    void inhibitRefused();
    void powerActionsReachLogind();
    void recordingStandIn();
    void installedControl();

private:
    PrivateBus m_bus;
    QString m_busError;
    FakeLogind m_logind;
};

const QString ServerConnection = QStringLiteral("fake-logind");
const QString ClientConnection = QStringLiteral("vidrax-power");

void TestPower::initTestCase()
{
    // Nothing in this test may reach the machine's own logind.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vidrax-test/system_bus_socket");

    // A bus that doesn't start is only noted here, so the tests that can do without it still run;
    // init() reports it for the others.
    m_busError = m_bus.start();
    if (!m_busError.isEmpty())
        return;
    QDBusConnection server = QDBusConnection::connectToBus(m_bus.address(), ServerConnection);
    QVERIFY(server.isConnected());
    QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/login1"), &m_logind,
                                  QDBusConnection::ExportAllSlots));
    QVERIFY(server.registerService(QStringLiteral("org.freedesktop.login1")));
    // Qt keeps the connection under its name, so the control can pick it up from ClientConnection
    // alone.
    QVERIFY(QDBusConnection::connectToBus(m_bus.address(), ClientConnection).isConnected());
}

void TestPower::init()
{
    // The fake is shared by the tests, so calls or a refusal left over from one would upset the
    // next.
    m_logind.calls.clear();
    m_logind.refusal.clear();
    const QString test = QString::fromLatin1(QTest::currentTestFunction());
    const bool needsBus = test != QLatin1String("withoutSystemBusInhibitFails")
                          && test != QLatin1String("recordingStandIn") && test != QLatin1String("installedControl");
    if (needsBus && !m_busError.isEmpty()) {
        REQUIRE_TOOLS("dbus-daemon");
        QFAIL(qPrintable(m_busError));
    }
}

void TestPower::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(ClientConnection);
    QDBusConnection::disconnectFromBus(ServerConnection);
}

void TestPower::withoutSystemBusInhibitFails()
{
    // No control has been installed, so this is the default one, on the system bus whose address
    // leads nowhere.
    Platform::PowerControl *control = Platform::powerControl();
    QVERIFY(dynamic_cast<Platform::LogindPowerControl *>(control));
    QVERIFY(!control->inhibitSleep(QStringLiteral("Encoding")));
    QVERIFY(!control->isSleepInhibited());
    QVERIFY(!control->lastError().isEmpty());
    // Releasing without a lock must do no harm.
    control->releaseSleep();
    QVERIFY(!control->isSleepInhibited());
}

void TestPower::inhibitHoldsLockUntilRelease()
{
    Platform::LogindPowerControl control(ClientConnection);
    // This returns before logind has answered: the control already counts as inhibiting, while the
    // lock itself arrives later with the reply.
    QVERIFY(control.inhibitSleep(QStringLiteral("Encoding queue")));
    QVERIFY(control.isSleepInhibited());
    QTRY_VERIFY(control.holdsSleepLock());
    QCOMPARE(m_logind.calls, QStringList{QStringLiteral("Inhibit sleep:idle Vidrax Encoding queue block")});
    // The read end in the fake and the lock in the control.
    QTRY_COMPARE(m_logind.openLockEnds(), 2);

    // Asking again while held keeps the one lock.
    QVERIFY(control.inhibitSleep(QStringLiteral("again")));
    QCOMPARE(m_logind.calls.size(), 1);

    control.releaseSleep();
    QVERIFY(!control.isSleepInhibited());
    QVERIFY(!control.holdsSleepLock());
    QTRY_COMPARE(m_logind.openLockEnds(), 1);
}

void TestPower::inhibitRefused()
{
    m_logind.refusal = QStringLiteral("Not allowed to block sleep");
    Platform::LogindPowerControl control(ClientConnection);
    // The request is sent, so this succeeds; the refusal comes with the reply and takes the
    // inhibited state back.
    QVERIFY(control.inhibitSleep(QStringLiteral("Encoding")));
    QTRY_VERIFY(!control.isSleepInhibited());
    QVERIFY(!control.holdsSleepLock());
    QCOMPARE(control.lastError(), m_logind.refusal);
}

void TestPower::powerActionsReachLogind()
{
    Platform::LogindPowerControl control(ClientConnection);
    QVERIFY(control.powerOff());
    // The 0 is the interactive flag, sent as false.
    QTRY_COMPARE(m_logind.calls, QStringList{QStringLiteral("PowerOff 0")});
    QVERIFY(control.hibernate());
    // The extra parentheses keep the macro from splitting the list at its comma.
    QTRY_COMPARE(m_logind.calls, (QStringList{QStringLiteral("PowerOff 0"), QStringLiteral("Hibernate 0")}));
    QVERIFY(control.lastError().isEmpty());
}

void TestPower::recordingStandIn()
{
    Platform::RecordingPowerControl control;
    QVERIFY(control.inhibitSleep(QStringLiteral("Encoding")));
    QVERIFY(control.isSleepInhibited());
    control.releaseSleep();
    QVERIFY(!control.isSleepInhibited());
    control.setRefusing(true, QStringLiteral("no"));
    QVERIFY(!control.hibernate());
    QCOMPARE(control.lastError(), QStringLiteral("no"));
    QVERIFY(!control.inhibitSleep(QStringLiteral("again")));
    QVERIFY(!control.isSleepInhibited());
    control.setRefusing(false);
    QVERIFY(control.powerOff());
    // Refused calls are recorded too: "hibernate" and "inhibitSleep: again" both failed above.
    QCOMPARE(control.calls(), (QStringList{"inhibitSleep: Encoding", "releaseSleep", "hibernate",
                                           "inhibitSleep: again", "powerOff"}));
}

void TestPower::installedControl()
{
    Platform::RecordingPowerControl recording;
    Platform::PowerControl *live = Platform::powerControl();
    Platform::setPowerControl(&recording);
    QCOMPARE(Platform::powerControl(), &recording);
    // A null pointer brings back the default control, the same object as before. It also takes the
    // local one out of use before it goes out of scope.
    Platform::setPowerControl(nullptr);
    QCOMPARE(Platform::powerControl(), live);
}

QTEST_GUILESS_MAIN(TestPower)
#include "tst_power.moc"
