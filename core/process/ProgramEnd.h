#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

// The program's one way to end, whoever asks for it (the window's close, a
// termination signal, an unattended run at its end): the queue is stopped
// (its running jobs stay in it as waiting ones), every tool is stopped
// (terminated, then killed after its grace period) and waited for until it
// is reaped or a last deadline passes, the queue is saved once, and then
// ended() says that the event loop may be left with the exit code. One per
// program.
class ProgramEnd : public QObject
{
    Q_OBJECT
public:
    static ProgramEnd *instance();

    // The queue's part of the end, from whoever holds the queue: stop ends
    // its running jobs, save writes it once the tools are gone. Both go when
    // holder goes. A new holder is a new run: an end that came before is
    // forgotten.
    void setQueue(QObject *holder, std::function<void()> stop, std::function<void()> save);

    // Asks for the end. The first request decides the exit code; a later one
    // while the end is under way only puts its own when that is not 0 (a
    // signal after a plain close). Once the end has come a request changes
    // nothing until the event loop has ended.
    void request(int exitCode);
    // While the end is under way: no more waiting for the tools.
    void hurry();

    bool isUnderWay() const { return m_stage == Stage::Stopping; }
    bool hasEnded() const { return m_stage == Stage::Ended; }

signals:
    // The end is asked for, before anything is stopped.
    void requested();
    // The tools are gone (or the last deadline passed) and the queue is saved.
    void ended(int exitCode);

private:
    enum class Stage { Running, Stopping, Ended };

    explicit ProgramEnd(QObject *parent);
    void finish();
    void saveQueue();
    // The event loop has ended: the queue is saved also when the end did not
    // come through here, and a later run of the loop may end again.
    void loopEnded();

    QPointer<QObject> m_holder;
    std::function<void()> m_stopQueue;
    std::function<void()> m_saveQueue;
    QTimer m_deadline;
    Stage m_stage = Stage::Running;
    int m_exitCode = 0;
};
