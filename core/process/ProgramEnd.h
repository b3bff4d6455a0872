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
// ended() says that the event loop may be left with the exit code; once it
// is left, endProcess() takes the last step. One per program.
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
    // The last steps, from the layers that own what they touch:
    // finishWrites lets what is written in the background land (every end
    // does it), letGo frees what the process holds outside itself (the
    // settings folder) before it ends without being taken apart.
    void setLastSteps(std::function<void()> finishWrites, std::function<void()> letGo);

    // Asks for the end. The first request decides the exit code; a later one
    // while the end is under way only puts its own when that is not 0 (a
    // signal after a plain close). Once the end has come a request changes
    // nothing until the event loop has ended.
    void request(int exitCode);
    // While the end is under way: no more waiting for the tools.
    void hurry();

    bool isUnderWay() const { return m_stage == Stage::Stopping; }
    bool hasEnded() const { return m_stage == Stage::Ended; }
    // Asked for, under way or come: nothing asks the user any more.
    bool isRequested() const { return m_stage != Stage::Running; }

    // The end's last step, once the event loop is left: the background
    // writes land; then, without takeApart, the process ends here with
    // exitCode, without taking its objects apart one by one (the system takes
    // the memory back at once; work on the global thread pool is waited for
    // first). Returns, for the caller to take the program apart, with
    // takeApart, while a tool still runs, and always in a build that checks
    // for leaks, which must see every object end.
    void endProcess(int exitCode, bool takeApart);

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
    std::function<void()> m_finishWrites;
    std::function<void()> m_letGo;
    QTimer m_deadline;
    Stage m_stage = Stage::Running;
    int m_exitCode = 0;
};
