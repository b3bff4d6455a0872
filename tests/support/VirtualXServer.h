#pragma once
// A private X server for a test process that shows the real window.
#include "support/TestTimeouts.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QList>
#include <QString>
#include <QVector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// A private X server for this process: Xvfb picks a free display itself and
// writes its number to a pipe once it accepts clients. Started before the
// application object exists, so that the xcb platform connects to it.
class VirtualXServer
{
public:
    ~VirtualXServer()
    {
        end(m_windowManagerPid);
        end(m_pid);
    }

    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    // False (and a reason) when Xvfb did not come up.
    bool start(QString &reason, const QByteArray &screen = QByteArrayLiteral("1280x1024x24"))
    {
        const QByteArray program = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
        int ends[2];
        if (::pipe(ends) != 0) {
            reason = QStringLiteral("no pipe for Xvfb");
            return false;
        }
        const QByteArray displayFd = QByteArray::number(ends[1]);
        // "-terminate": should this process die without ending it, the server
        // ends when its last client (this process) is gone.
        const char *arguments[] = {program.constData(), "-displayfd", displayFd.constData(), "-nolisten", "tcp",
                                   "-terminate", "-screen", "0", screen.constData(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        // Xvfb's own complaints (keyboard maps, fonts) are not the test's.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int failed =
            posix_spawn(&m_pid, program.constData(), &actions, nullptr, const_cast<char **>(arguments), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (failed != 0) {
            m_pid = 0;
            ::close(ends[0]);
            reason = QStringLiteral("Xvfb did not start");
            return false;
        }
        QByteArray number;
        pollfd readable{ends[0], POLLIN, 0};
        while (!number.endsWith('\n') && ::poll(&readable, 1, TestTimeouts::ms(5000)) > 0) {
            char buffer[16];
            const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, int(got));
        }
        ::close(ends[0]);
        bool ok = false;
        number.trimmed().toUInt(&ok);
        if (!ok) {
            reason = QStringLiteral("Xvfb named no display");
            return false;
        }
        m_display = ':' + number.trimmed();
        return true;
    }

    QByteArray display() const { return m_display; }

    // A window manager on the server (openbox), so that windows get the
    // frame and title bar a desktop gives them. It takes over once it has
    // connected; a test waits for a window of its own to be framed.
    bool startWindowManager(QString &reason)
    {
        const QByteArray program = QStandardPaths::findExecutable(QStringLiteral("openbox")).toLocal8Bit();
        if (program.isEmpty() || m_display.isEmpty()) {
            reason = m_display.isEmpty() ? QStringLiteral("no X server for openbox") : QStringLiteral("openbox is not installed");
            return false;
        }
        // The server's display, in place of whatever this process has.
        const QByteArray display = "DISPLAY=" + m_display;
        QList<QByteArray> environment{display};
        for (char **entry = environ; *entry; ++entry) {
            if (!QByteArray(*entry).startsWith("DISPLAY="))
                environment << QByteArray(*entry);
        }
        QVector<char *> envp;
        for (QByteArray &entry : environment)
            envp << entry.data();
        envp << nullptr;
        const char *arguments[] = {program.constData(), "--sm-disable", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int failed = posix_spawn(&m_windowManagerPid, program.constData(), &actions, nullptr,
                                       const_cast<char **>(arguments), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            m_windowManagerPid = 0;
            reason = QStringLiteral("openbox did not start");
            return false;
        }
        return true;
    }

private:
    static void end(pid_t &pid)
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = 0;
    }

    pid_t m_pid = 0;
    pid_t m_windowManagerPid = 0;
    QByteArray m_display;
};

