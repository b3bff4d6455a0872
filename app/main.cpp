#include "app/startup/CommandLine.h"
#include "app/startup/DisplayCheck.h"
#include "app/startup/MainWindowStartUp.h"
#include "app/startup/RunSummary.h"
#include "app/startup/StartUp.h"
#include "app/startup/StartupOutput.h"
#include "app/startup/TerminationHandling.h"
#include "core/gui/Presenter.h"
#include "core/messaging/MessageConsumers.h"
#include "core/process/ProgramEnd.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"

#include <QApplication>
#include <QTime>

#include <cstdio>

int main(int argc, char *argv[])
{
    // At the default debug level the console gets only what a user needs;
    // a level asked for on the command line (or in misc.ini, below) shows
    // the traces as well.
    ConsoleConsumer::setTracesShown(parseDebugLevelArgument(argc, argv) > 0);
    printDirectLine(QStringLiteral("Pre-GUI initialization starting ") + startupTimeText());
    // Before the application object exists, so that Qt's own options are seen too.
    const CommandLineResults commandLine = scanCommandLine(argc, argv);
    loadResources();

    // Without a display to show on, Qt's set-up would abort the program.
    const QString displayTrouble = displayProblem(argc, argv);
    if (!displayTrouble.isEmpty()) {
        const QByteArray line = displayTrouble.toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return 1;
    }

    printDirectLine(QStringLiteral("Creating application,..."));
    QApplication application(argc, argv);
    releaseDisplayProbe();
    QApplication::setApplicationName(QStringLiteral("Vidrax"));
    // A signal to end the program stops its tools first, so none is left behind.
    stopToolsAndQuitOnTermination(&application);
    setupApplicationFolders(QApplication::applicationFilePath());
    const StartUpSettings settings = collectStartUpSettings(commandLine);
    ConsoleConsumer::setTracesShown(settings.debugLevel > 0);

    QTime startTime = QTime::currentTime();
    printDirectLine(QStringLiteral("GUI initialization starting ")
                    + startTime.toString(QStringLiteral("hh:mm:ss.zzz")));
    auto *window = new VidraxMainWindow(nullptr, startTime);
    // Without a display nobody sees the window: painting it is work no run
    // needs.
    if (!displayAvailable())
        window->runWithoutDisplay();

    // No tool outlives the program, and none is destroyed while it runs.
    const auto quit = [&application] { quitAfterStoppingTools(&application); };
    QObject::connect(&application, &QApplication::lastWindowClosed, &application, quit);
    QObject::connect(&application, &QApplication::lastWindowClosed, window, &QWidget::close);
    QObject::connect(window, &VidraxMainWindow::closeApplication, &application, quit);
    // An unattended run names, at its end, each input that gave no job and why.
    RunSummary *summary = nullptr;
    if (settings.autoAdd == QLatin1String("addStart")) {
        summary = new RunSummary(settings.inputs, &application);
        // A refusal belongs to the input the main tab held when it came.
        summary->setRequestInput([window] { return window->mainTabModel()->getString(QStringLiteral("input")); });
        QObject::connect(window, &VidraxMainWindow::creatingJobs, summary, &RunSummary::creatingJobs);
        QObject::connect(window, &VidraxMainWindow::jobsCreatedFor, summary, &RunSummary::jobsCreatedFor);
        QObject::connect(&application, &QCoreApplication::aboutToQuit, summary, &RunSummary::report);
    }
    // However the program ends (a closed window, SIGTERM from the session),
    // the end stops the queue's running jobs, keeps them as waiting ones and
    // saves the queue once; it comes back at the next start.
    if (summary)
        setTerminationPreparation([summary] { summary->runStopped(); });
    (new MainWindowStartUp(window, settings))->run();

    const int result = application.exec();
    // An unattended run tells its caller that an input was refused or a job
    // failed.
    int exitCode = result != 0 ? result : window->exitCode();
    // It fails, too, when one of its inputs gave no job.
    if (exitCode == 0 && summary && !summary->lines().isEmpty())
        exitCode = 1;
    setTerminationPreparation(nullptr);
    // An unattended run has written what it keeps: it ends here, without
    // taking its window apart. A run with a user takes it apart, which frees
    // the settings folder.
    ProgramEnd::instance()->endProcess(exitCode, settings.autoAdd.isEmpty());
    delete window;
    return exitCode;
}
