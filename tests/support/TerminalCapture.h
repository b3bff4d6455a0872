#pragma once

#include "core/messaging/ConsoleOutput.h"

#include <QByteArray>

#include <cstdio>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Standard output on the slave side of a pseudo terminal while it lives, so
// that the console takes itself for a terminal of the given width; what was
// written is read from the master side.
class TerminalCapture
{
public:
    explicit TerminalCapture(unsigned short columns)
    {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, &size) != 0)
            return;
        // Raw: the bytes arrive as written, without line-end translation.
        termios mode{};
        ::tcgetattr(m_slave, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(m_slave, TCSANOW, &mode);
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_slave, STDOUT_FILENO);
        ConsoleOutput::recheckTerminal();
    }
    ~TerminalCapture()
    {
        restore();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    bool isOpen() const { return m_master >= 0; }
    QByteArray text()
    {
        restore();
        QByteArray bytes;
        char buffer[4096];
        for (;;) {
            // Everything written is in the master's buffer by now.
            pollfd readable{m_master, POLLIN, 0};
            if (::poll(&readable, 1, 0) <= 0)
                break;
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            bytes.append(buffer, int(got));
        }
        return bytes;
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
        ConsoleOutput::recheckTerminal();
    }
    int m_master = -1;
    int m_slave = -1;
    int m_saved = -1;
};
