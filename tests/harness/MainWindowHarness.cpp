// The program's main window and job queue in a process of its own, for tests
// that end it the hard way (SIGKILL) and start it again. The settings folder
// is the program's own below $XDG_CONFIG_HOME, as in the real program.
//
//   mainwindowharness queue <output folder> <job count> [--no-save-on-finish]
//       loads the autosaved queue, queues <job count> real ffmpeg jobs of
//       about a second each, switches saving after every finished job on
//       (unless told not to) and starts the queue. Prints "QUEUED <sub-job
//       ids>" once they are queued, "FINISHED <parent id>" when a job ends
//       and "SAVED" after each write of the autosave; runs until it is killed.
//   mainwindowharness restore
//       loads the autosaved queue, prints "LOADED <sub-job ids>" and
//       "STATES <state names>" and ends.
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/queue/JobListAutosave.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobManagerModel.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "jobs/creation/JobCreator.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTime>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString record(const QString &parentId, const QString &outputFolder, int number)
{
    const QString output = QDir(outputFolder).filePath(QStringLiteral("clip%1.mkv").arg(number));
    // -re reads the generated picture at its own rate: about a second of work.
    const QString call = CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-nostdin"),
                                            QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                            QStringLiteral("-i"), QStringLiteral("testsrc=size=96x64:rate=25"),
                                            QStringLiteral("-t"), QStringLiteral("1.2"), QStringLiteral("-c:v"),
                                            QStringLiteral("mpeg4"), output});
    // A temporary folder of its own, as the program makes one for each job.
    QString problem;
    QString temp = JobFolders::makeJobFolder(JobFolders::configuredTempPath(), &problem);
    if (temp.isEmpty())
        temp = JobFolders::makeJobFolder(QDir::tempPath(), &problem);
    Job job;
    job.setId(parentId + QStringLiteral("_01_video"));
    job.setProgress(QStringLiteral("0"));
    job.setLength(QStringLiteral("30/25"));
    job.setState(WAITING);
    job.setCall(call);
    job.setTempPath(temp);
    job.setOutputFolder(outputFolder);
    job.setOutput(output);
    job.setSubJobOutput(output);
    return job.toString();
}

} // namespace

int main(int argc, char *argv[])
{
    loadResources();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vidrax"));
    const QStringList arguments = QApplication::arguments().mid(1);
    const QString mode = arguments.value(0);
    if (mode != QLatin1String("queue") && mode != QLatin1String("restore"))
        return 2;

    QTime startTime = QTime::currentTime();
    VidraxMainWindow window(nullptr, startTime);
    MainWindowSettings settings;
    settings.settingsFolder = Platform::userSettingsFolder();
    QDir().mkpath(settings.settingsFolder);
    window.setStartUpSettings(settings);
    window.globalModel()->setValue(QStringLiteral("ffmpeg"), QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
    window.initTabs();
    window.loadAutosavedJobs();
    JobManager *manager = window.jobManager();

    if (mode == QLatin1String("restore")) {
        QStringList states;
        const QStringList ids = manager->jobIds();
        for (const QString &id : ids)
            states << JobManager::stateName(manager->job(id)->state());
        say(QStringLiteral("LOADED ") + ids.join(QLatin1Char(' ')));
        say(QStringLiteral("STATES ") + states.join(QLatin1Char(' ')));
        return 0;
    }

    const QString outputFolder = arguments.value(1);
    const int count = arguments.value(2).toInt();
    window.jobManagerModel()->setValue(QStringLiteral("autoSaveOnFinished"),
                                       !arguments.contains(QStringLiteral("--no-save-on-finish")));
    QObject::connect(window.jobListAutosave(), &JobListAutosave::saved, [](bool ok) {
        if (ok)
            say(QStringLiteral("SAVED"));
    });
    QObject::connect(manager, &JobManager::jobFinished,
                     [](const QString &parent, const QString &) { say(QStringLiteral("FINISHED ") + parent); });
    for (int n = 1; n <= count; ++n)
        emit window.jobCreator()->newJob(record(QStringLiteral("job%1").arg(n), outputFolder, n));
    say(QStringLiteral("QUEUED ") + manager->jobIds().join(QLatin1Char(' ')));
    window.startJobs();
    return application.exec();
}
