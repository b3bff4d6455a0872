#include "app/startup/TerminationHandling.h"

#include "app/startup/StartupOutput.h"
#include "core/process/ToolProcess.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Beyond the tools' own grace period (terminate, then kill), the time the
// kernel may take to hand back the killed children.
constexpr int reapAllowanceMs = 2000;

class TerminationHandler : public QObject
{
public:
    explicit TerminationHandler(QCoreApplication *application)
        : QObject(application)
        , m_application(application)
        , m_watcher(new Platform::TerminationSignalWatcher(this))
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &TerminationHandler::leave);
        connect(m_watcher, &Platform::TerminationSignalWatcher::terminationRequested, this,
                &TerminationHandler::onSignal);
        connect(ToolProcessRegistry::instance(), &ToolProcessRegistry::allReaped, this, [this] {
            if (m_stopping)
                leave();
        });
    }

    bool isActive() const { return m_watcher->isActive(); }

private:
    void onSignal(int signalNumber)
    {
        m_exitCode = 128 + signalNumber;
        if (m_stopping) { // asked again: no more waiting
            leave();
            return;
        }
        ToolProcessRegistry *registry = ToolProcessRegistry::instance();
        printStartupNotice(QCoreApplication::translate("Termination",
                                                       "Signal %1 received: stopping %2 running tool(s) and quitting.")
                               .arg(signalNumber)
                               .arg(registry->runningCount()));
        if (registry->isAllReaped()) {
            leave();
            return;
        }
        m_stopping = true;
        m_deadline.start(ToolProcess::defaultStopGraceMs + reapAllowanceMs);
        ToolProcess::stopAll();
    }

    void leave()
    {
        m_stopping = false;
        m_deadline.stop();
        m_application->exit(m_exitCode);
    }

    QCoreApplication *m_application;
    Platform::TerminationSignalWatcher *m_watcher;
    QTimer m_deadline;
    bool m_stopping = false;
    int m_exitCode = 0;
};

} // namespace

bool stopToolsAndQuitOnTermination(QCoreApplication *application)
{
    auto *handler = new TerminationHandler(application);
    if (handler->isActive())
        return true;
    delete handler;
    return false;
}

void endWithoutTeardown(int exitCode)
{
#if defined(__SANITIZE_ADDRESS__)
    Q_UNUSED(exitCode)
#else
    if (!ToolProcessRegistry::instance()->isAllReaped())
        return;
    // Work handed to other threads (a file written in the background) ends
    // first: only the taking apart is left out.
    QThreadPool::globalInstance()->waitForDone();
    std::fflush(nullptr);
    std::_Exit(exitCode);
#endif
}
