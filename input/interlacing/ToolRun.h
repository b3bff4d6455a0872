#pragma once

#include "core/CommandText.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QTextDecoder;
class QTimer;

// What the checker and the key-frame listing share when they run one tool and
// read its text output line by line while it runs.

// One output channel of a tool, decoded as UTF-8 as if it had arrived all at
// once (a character split between two reads is kept for the next) and cut
// into lines at "\n" and "\r": tools end status lines with "\r" alone and
// print the next line right behind them. Only complete lines are handed out,
// so a line split between two reads is never seen in halves. Empty lines and
// NUL characters of binary garbage are dropped.
class ToolOutputLines
{
public:
    ToolOutputLines();
    ~ToolOutputLines();
    ToolOutputLines(const ToolOutputLines &) = delete;
    ToolOutputLines &operator=(const ToolOutputLines &) = delete;

    // The lines the chunk completes, without their line ends.
    QStringList add(const QByteArray &bytes);
    // The unfinished last line, when there is one; starts over afterwards.
    QStringList finish();
    // Whether any byte arrived since construction or the last reset.
    bool receivedAny() const { return m_received; }
    void reset();

private:
    std::unique_ptr<QTextDecoder> m_decoder;
    QString m_partial;
    bool m_received = false;
};

// Kills a watched tool that prints nothing on either channel for longer than
// the time-out. Its end then arrives as a crash exit; timedOut() tells the
// two apart.
class ToolWatchdog : public QObject
{
    Q_OBJECT
public:
    explicit ToolWatchdog(QObject *parent);

    static constexpr int defaultTimeoutMs = 180000;
    // 0 disables the watchdog.
    void setTimeout(int milliseconds);
    int timeout() const { return m_timeoutMs; }

    // Arms the watchdog for a process that is about to start; any output
    // restarts it.
    void watch(QProcess *process);
    void stop();
    bool timedOut() const { return m_timedOut; }

private:
    void restart();
    void expire();

    QTimer *m_timer = nullptr;
    QPointer<QProcess> m_process;
    QMetaObject::Connection m_outConnection;
    QMetaObject::Connection m_errConnection;
    int m_timeoutMs = defaultTimeoutMs;
    bool m_timedOut = false;
};

namespace ToolRun {

// The command as one text for the logs (every argument quoted so that it
// reads back exactly). A null text and *error when the program is missing or
// a part cannot be carried (a line break or NUL in a file name).
QString commandText(const CommandText::Command &command, QString *error);

// Starts the program with its argument list (never through a shell), open
// for reading and writing. A program that cannot be started is reported
// later by the process's errorOccurred(FailedToStart).
void start(QProcess *process, const CommandText::Command &command);

// Lets go of a tool process: disconnects it from receiver, kills it when it
// still runs and deletes it later, since it may be the process whose signal
// is being handled right now. process becomes null.
void release(QProcess *&process, QObject *receiver);

} // namespace ToolRun
