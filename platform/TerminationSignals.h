#pragma once

#include <QObject>

class QSocketNotifier;

namespace Platform {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the thread that made
// the watcher. The handler only writes the signal number into a socket pair
// (the one thing that is safe inside a handler); the event loop reads it and
// emits terminationRequested(), so the program can stop its tools and leave
// cleanly instead of dying with children left behind.
// One watcher per process; a second one is refused (isActive() stays false).
class TerminationSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignalWatcher(QObject *parent = nullptr);
    ~TerminationSignalWatcher() override;

    bool isActive() const { return m_notifier != nullptr; }

    // A watched signal has come and the event loop has not yet handed it on
    // (terminationRequested). Set inside the handler, so that work the GUI
    // thread does before its event loop runs again can see the end coming.
    static bool signalPending();

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace Platform
