#include "app/startup/TerminationHandling.h"

#include "app/startup/SettingsFolderLock.h"
#include "app/startup/StartupOutput.h"
#include "core/process/ProgramEnd.h"
#include "core/process/ToolProcess.h"
#include "jobs/creation/OutputReservations.h"
#include "jobs/queue/JobListWriter.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>


namespace {

std::function<void()> &preparation()
{
    static std::function<void()> prepare;
    return prepare;
}

// Leaves the application's event loop once the program's end has come: no
// tool outlives the program and none is destroyed while it still runs. From
// the first request on nothing starts a tool: a check or an analysis that
// ends now would otherwise start the next one, or try again. One per
// application.
class EventLoopLeave : public QObject
{
public:
    explicit EventLoopLeave(QCoreApplication *application)
        : QObject(application)
        , m_application(application)
    {
        ProgramEnd *end = ProgramEnd::instance();
        connect(end, &ProgramEnd::requested, this, [] { ToolProcess::setQuitting(true); });
        // The writes of the queue land before the process ends; the settings
        // folder is let go by a process that ends without taking its window
        // apart (whose end would free it).
        // No empty file that held a name stays: a job kept in the queue holds
        // its name again when it is restored.
        end->setLastSteps(
            [] {
                JobListWriter::finishBackgroundWrites();
                OutputReservations::releaseAll();
            },
            [] { SettingsFolderLock::releaseHeld(); });
        connect(end, &ProgramEnd::ended, this, [this](int exitCode) {
            // From the event loop: an end asked for before the loop runs (an
            // unattended start-up with nothing to do) would be lost otherwise,
            // and the program would never end.
            QMetaObject::invokeMethod(
                m_application, [application = m_application, exitCode] { application->exit(exitCode); },
                Qt::QueuedConnection);
        });
    }

    static void ensureFor(QCoreApplication *application)
    {
        static QPointer<EventLoopLeave> leave;
        if (!leave || leave->m_application != application)
            leave = new EventLoopLeave(application);
    }

private:
    QCoreApplication *m_application;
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
        EventLoopLeave::ensureFor(m_application);
        ProgramEnd *end = ProgramEnd::instance();
        if (end->isUnderWay()) { // asked again: no more waiting
            end->request(128 + signalNumber);
            end->hurry();
            return;
        }
        if (preparation())
            preparation()();
        printStartupNotice(QCoreApplication::translate("Termination",
                                                       "Signal %1 received: stopping %2 running tool(s) and quitting.")
                               .arg(signalNumber)
                               .arg(ToolProcessRegistry::instance()->runningCount()));
        end->request(128 + signalNumber);
    }

    QCoreApplication *m_application;
    Platform::TerminationSignalWatcher *m_watcher;
};

} // namespace

bool stopToolsAndQuitOnTermination(QCoreApplication *application)
{
    // However the end is asked for, the event loop is left once it has come.
    EventLoopLeave::ensureFor(application);
    auto *handler = new TerminationHandler(application);
    if (handler->isActive())
        return true;
    delete handler;
    return false;
}

void quitAfterStoppingTools(QCoreApplication *application, int exitCode)
{
    EventLoopLeave::ensureFor(application);
    ProgramEnd::instance()->request(exitCode);
}

void setTerminationPreparation(std::function<void()> prepare)
{
    preparation() = std::move(prepare);
}
