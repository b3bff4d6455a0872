#pragma once

#include "platform/Paths.h"
#include "support/TestTimeouts.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

// A D-Bus daemon of the test's own: no activatable services, so nothing on
// it but what the test registers. Tests that talk D-Bus use it instead of the
// machine's buses.
class PrivateBus
{
public:
    ~PrivateBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

    // Empty on success, else why the bus is missing.
    QString start()
    {
        const QString daemon = Platform::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return QStringLiteral("dbus-daemon is not installed");
        if (!m_dir.isValid())
            return m_dir.errorString();
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:path=" + QFile::encodeName(m_dir.filePath(QStringLiteral("bus"))) + "</listen>\n"
                   "  <auth>EXTERNAL</auth>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "    <allow eavesdrop=\"true\"/>\n"
                   "    <allow own=\"*\"/>\n"
                   "  </policy>\n"
                   "</busconfig>\n");
        file.close();

        QSignalSpy output(&m_daemon, &QProcess::readyReadStandardOutput);
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        while (!m_daemon.canReadLine()) {
            if (m_daemon.state() == QProcess::NotRunning || !output.wait(TestTimeouts::ms(10000)))
                return QStringLiteral("dbus-daemon did not start: %1")
                    .arg(QString::fromLocal8Bit(m_daemon.readAllStandardError()));
        }
        m_address = QString::fromLatin1(m_daemon.readLine()).trimmed();
        return QString();
    }

    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};
