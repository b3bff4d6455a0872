#include "app/startup/TerminationHandling.h"

#include "app/startup/SettingsFolderLock.h"
#include "app/startup/StartupOutput.h"
#include "core/process/ToolProcess.h"
#include "jobs/queue/JobListWriter.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Beyond the tools' own grace period (terminate, then kill), the time the
// kernel may take to hand back the killed children.
constexpr int reapAllowanceMs = 2000;

std::function<void()> &preparation()
{
    static std::function<void()> prepare;
    return prepare;
}

// Leaves the application's event loop only once every running tool is
// stopped and reaped, or after a last deadline: no tool outlives the program
// and none is destroyed while it still runs. One per application.
class ToolsFirstQuit : public QObject
{
public:
    explicit ToolsFirstQuit(QCoreApplication *application)
        : QObject(application)
        , m_application(application)
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &ToolsFirstQuit::leave);
        connect(ToolProcessRegistry::instance(), &ToolProcessRegistry::allReaped, this, [this] {
            // One more turn of the event loop: the jobs hear of their tools' end.
            if (m_stopping)
                QTimer::singleShot(0, this, &ToolsFirstQuit::leave);
        });
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { m_leaving = false; });
    }

    static ToolsFirstQuit *of(QCoreApplication *application)
    {
        static QPointer<ToolsFirstQuit> quit;
        if (!quit || quit->m_application != application)
            quit = new ToolsFirstQuit(application);
        return quit;
    }

    bool isStopping() const { return m_stopping; }

    // The first request decides the exit code; a later one while the tools
    // are stopped only puts its own when that is not 0 (a signal after a
    // plain close).
    void request(int exitCode)
    {
        // The end is under way with the code it was asked with.
        if (m_leaving)
            return;
        if (exitCode != 0 || !m_requested)
            m_exitCode = exitCode;
        m_requested = true;
        // From here on nothing starts a tool: a check or an analysis that
        // ends now would otherwise start the next one, or try again.
        ToolProcess::setQuitting(true);
        if (m_stopping)
            return;
        if (ToolProcessRegistry::instance()->isAllReaped()) {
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
        m_requested = false;
        m_deadline.stop();
        if (m_leaving)
            return;
        m_leaving = true;
        // From the event loop: an end asked for before the loop runs (an
        // unattended start-up with nothing to do) would be lost otherwise,
        // and the program would never end. Until the loop has ended, a
        // later request (a window closed meanwhile) changes nothing.
        QMetaObject::invokeMethod(
            m_application, [application = m_application, exitCode = m_exitCode] { application->exit(exitCode); },
            Qt::QueuedConnection);
    }

private:
    QCoreApplication *m_application;
    QTimer m_deadline;
    bool m_stopping = false;
    bool m_requested = false;
    bool m_leaving = false;
    int m_exitCode = 0;
};

class TerminationHandler : public QObject
{
public:
    explicit TerminationHandler(QCoreApplication *application)
        : QObject(application)
        , m_application(application)
        , m_watcher(new Platform::TerminationSignalWatcher(this))
    {
        connect(m_watcher, &Platform::TerminationSignalWatcher::terminationRequested, this,
                &TerminationHandler::onSignal);
    }

    bool isActive() const { return m_watcher->isActive(); }

private:
    void onSignal(int signalNumber)
    {
        ToolsFirstQuit *quit = ToolsFirstQuit::of(m_application);
        if (quit->isStopping()) { // asked again: no more waiting
            quit->request(128 + signalNumber);
            quit->leave();
            return;
        }
        if (preparation())
            preparation()();
        printStartupNotice(QCoreApplication::translate("Termination",
                                                       "Signal %1 received: stopping %2 running tool(s) and quitting.")
                               .arg(signalNumber)
                               .arg(ToolProcessRegistry::instance()->runningCount()));
        quit->request(128 + signalNumber);
    }

    QCoreApplication *m_application;
    Platform::TerminationSignalWatcher *m_watcher;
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

void quitAfterStoppingTools(QCoreApplication *application, int exitCode)
{
    ToolsFirstQuit::of(application)->request(exitCode);
}

void setTerminationPreparation(std::function<void()> prepare)
{
    preparation() = std::move(prepare);
}

// g++ and clang say in different ways that AddressSanitizer is on.
#if defined(__SANITIZE_ADDRESS__)
#define VIDRAX_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIDRAX_CHECKS_LEAKS 1
#endif
#endif

void endWithoutTeardown(int exitCode)
{
#if defined(VIDRAX_CHECKS_LEAKS)
    Q_UNUSED(exitCode)
#else
    if (!ToolProcessRegistry::instance()->isAllReaped())
        return;
    // Work handed to other threads (a file written in the background) ends
    // first: only the taking apart is left out.
    QThreadPool::globalInstance()->waitForDone();
    JobListWriter::finishBackgroundWrites();
    // Nothing writes in the settings folder any more.
    SettingsFolderLock::releaseHeld();
    std::fflush(nullptr);
    std::_Exit(exitCode);
#endif
}
