// Times the program's start: from the process start to the main window
// shown (offscreen), with the tool cache (toolInfos.xml) warm and cold. A
// cold start has a fresh settings folder, so every tool is detected and
// probed; a warm one reads the cache a start before it wrote. The two
// alternate round by round.
//
// The parent notes the monotonic clock just before it starts a child: this
// program again, which starts up as the program's main does and prints the
// same clock when the main window's first show event arrives, then ends at
// once.
//
//   bench_startup [rounds]      (default 7)

#include "BenchSupport.h"

#include "app/startup/MainWindowStartUp.h"
#include "app/startup/StartUp.h"
#include "app/startup/StartupOutput.h"
#include "app/startup/TerminationHandling.h"
#include "core/messaging/MessageConsumers.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTime>

#include <cstdio>

namespace {

const char childMode[] = "--child";

class ShowWatch : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<VidraxMainWindow *>(watched)) {
            std::printf("shown %lld\n", static_cast<long long>(Bench::monotonicNs()));
            std::fflush(stdout);
            // The figure is taken; what follows the show is not measured.
            _exit(0);
        }
        return false;
    }
};

// The program's start, as its main runs it.
int childMain(int argc, char *argv[], const QString &programPath)
{
    ConsoleConsumer::setTracesShown(false);
    const CommandLineResults commandLine = scanCommandLine(argc, argv);
    loadResources();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vidrax"));
    stopToolsAndQuitOnTermination(&application);
    setupApplicationFolders(programPath);
    const StartUpSettings settings = collectStartUpSettings(commandLine);
    ShowWatch watch;
    application.installEventFilter(&watch);
    QTime startTime = QTime::currentTime();
    auto *window = new VidraxMainWindow(nullptr, startTime);
    QObject::connect(window, &VidraxMainWindow::closeApplication, &application, &QApplication::quit);
    (new MainWindowStartUp(window, settings))->run();
    const int result = application.exec();
    delete window;
    return result == 0 ? 2 : result; // ended without a show: a failed round
}

// Milliseconds from the child's start to its main window shown; -1 on failure.
qint64 timeStart(const QString &configFolder)
{
    QProcess child;
    child.setProcessEnvironment(Bench::offscreenEnvironment(configFolder));
    child.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = Bench::monotonicNs();
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childMode)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return -1;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("shown "))
            return (line.mid(6).toLongLong() - started) / 1000000;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], childMode) == 0) {
        const QString program = QString::fromLocal8Bit(argv[0]);
        return childMain(argc, argv,
                         QFileInfo(program).absolutePath() + QStringLiteral("/../bin/Vidrax"));
    }
    QCoreApplication app(argc, argv);
    const int rounds = qMax(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7);
    QTextStream out(stdout);

    QTemporaryDir warmFolder;
    if (timeStart(warmFolder.path()) < 0) {
        out << "the program did not show its main window\n";
        return 1;
    }
    QVector<qint64> warm, cold;
    for (int round = 1; round <= rounds; ++round) {
        QTemporaryDir coldFolder;
        cold << timeStart(coldFolder.path());
        warm << timeStart(warmFolder.path());
        out << QStringLiteral("round %1: cold %2 ms, warm %3 ms\n").arg(round).arg(cold.last()).arg(warm.last());
        out.flush();
        if (cold.last() < 0 || warm.last() < 0)
            return 1;
    }
    out << QStringLiteral("median of %1: warm %2 ms (goal <= 300 ms), cold %3 ms\n")
               .arg(rounds)
               .arg(Bench::median(warm))
               .arg(Bench::median(cold));
    return 0;
}
