#pragma once

#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/TestTimeouts.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// One run of the program on the test's settings, started as a process of its
// own, with what it printed.
class RunningProgram
{
public:
    explicit RunningProgram(const QString &home)
    {
        m_process.setProcessEnvironment(ProgramRun::environmentFor(home));
        m_process.setWorkingDirectory(home);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~RunningProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(TestTimeouts::ms(10000));
        }
    }

    // For a run whose end is timed: the sanitizer's leak check at the exit
    // is its own work, not the program's.
    void skipLeakCheck()
    {
        QProcessEnvironment environment = m_process.processEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        m_process.setProcessEnvironment(environment);
    }
    // Tools of this folder come first on the search path.
    void putFirstOnPath(const QString &folder)
    {
        QProcessEnvironment environment = m_process.processEnvironment();
        environment.insert(QStringLiteral("PATH"), folder + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        m_process.setProcessEnvironment(environment);
    }
    bool start(const QStringList &arguments = {})
    {
        m_process.start(ProgramRun::programPath(), arguments);
        return m_process.waitForStarted(TestTimeouts::ms(10000));
    }
    // Waits until the console holds the text; false when the program ended
    // or the time ran out first.
    bool waitFor(const QString &text, int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        const QByteArray needle = text.toUtf8();
        while (!console().contains(needle)) {
            if (m_process.state() == QProcess::NotRunning || clock.elapsed() > limitMs)
                return console().contains(needle);
            m_process.waitForReadyRead(100);
        }
        return true;
    }
    // Starts the program and waits, the limit scaled, until it ends by itself.
    bool runToItsEnd(const QStringList &arguments, int limitMs)
    {
        return start(arguments) && waitForEnd(TestTimeouts::ms(limitMs));
    }
    bool waitForEnd(int limitMs)
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(limitMs))
            return false;
        console();
        return true;
    }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    qint64 processId() const { return m_process.processId(); }
    // Stops the program (SIGSTOP) and takes in all it printed before.
    bool stop()
    {
        signal(SIGSTOP);
        const qint64 pid = processId();
        if (!QTest::qWaitFor([pid] { return ProcessState::statField(pid, 3) == QLatin1String("T"); },
                             TestTimeouts::ms(5000)))
            return false;
        // Nothing more comes: what is in the pipe is all it printed.
        while (m_process.waitForReadyRead(50))
            console();
        console();
        return true;
    }
    const QByteArray &console()
    {
        m_console += m_process.readAll();
        return m_console;
    }
    QProcess &process() { return m_process; }

    // Processes other than this one whose command line names the text, by
    // id with their command lines.
    static QMap<qint64, QString> processesWithCommandLine(const QString &text)
    {
        QMap<qint64, QString> found;
        const QByteArray needle = text.toUtf8();
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number || pid == qint64(getpid()))
                continue;
            QFile file(QStringLiteral("/proc/%1/cmdline").arg(entry));
            QByteArray commandLine = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (commandLine.contains(needle))
                found.insert(pid, QString::fromUtf8(commandLine.replace('\0', ' ')));
        }
        return found;
    }
    static QStringList processesNaming(const QString &text) { return processesWithCommandLine(text).values(); }

private:
    QProcess m_process;
    QByteArray m_console;
};
