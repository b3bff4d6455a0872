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
//   bench_startup [rounds] [--compare <bench_startup of another build>]
//      (default 7 rounds; the compared build's starts are a second side)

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

// Milliseconds from the child's start to its main window shown; -1 on
// failure. The child is this program, or another build of this benchmark.
qint64 timeStart(const QString &configFolder, const QString &program = QCoreApplication::applicationFilePath())
{
    QProcess child;
    child.setProcessEnvironment(Bench::offscreenEnvironment(configFolder));
    child.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = Bench::monotonicNs();
    child.start(program, {QString::fromLatin1(childMode)});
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
    QStringList arguments = app.arguments().mid(1);
    // --compare <bench_startup of another build>: its start as a second side.
    QString other;
    const int compare = arguments.indexOf(QStringLiteral("--compare"));
    if (compare >= 0 && compare + 1 < arguments.size()) {
        other = arguments.at(compare + 1);
        arguments.erase(arguments.begin() + compare, arguments.begin() + compare + 2);
    }
    const int rounds = qMax(1, arguments.value(0, QStringLiteral("7")).toInt());
    QTextStream out(stdout);

    QTemporaryDir warmFolder;
    QTemporaryDir otherWarmFolder;
    if (timeStart(warmFolder.path()) < 0 || (!other.isEmpty() && timeStart(otherWarmFolder.path(), other) < 0)) {
        out << "the program did not show its main window\n";
        return 1;
    }
    QVector<qint64> warm, cold, otherWarm, otherCold;
    for (int round = 1; round <= rounds; ++round) {
        const QString load = Bench::loadAverage();
        const auto thisSide = [&] {
            QTemporaryDir coldFolder;
            cold << timeStart(coldFolder.path());
            warm << timeStart(warmFolder.path());
        };
        const auto otherSide = [&] {
            QTemporaryDir otherColdFolder;
            otherWarm << timeStart(otherWarmFolder.path(), other);
            otherCold << timeStart(otherColdFolder.path(), other);
        };
        // The sides take turns in going first.
        if (other.isEmpty() || round % 2 == 1) {
            thisSide();
            if (!other.isEmpty())
                otherSide();
        } else {
            otherSide();
            thisSide();
        }
        QString compared;
        if (!other.isEmpty()) {
            compared = QStringLiteral("; compared: cold %1 ms, warm %2 ms").arg(otherCold.last()).arg(otherWarm.last());
            if (otherCold.last() < 0 || otherWarm.last() < 0)
                return 1;
        }
        out << QStringLiteral("round %1 (load %2): cold %3 ms, warm %4 ms%5\n")
                   .arg(round)
                   .arg(load)
                   .arg(cold.last())
                   .arg(warm.last())
                   .arg(compared);
        out.flush();
        if (cold.last() < 0 || warm.last() < 0)
            return 1;
    }
    out << QStringLiteral("median of %1 (load now %2): warm %3 ms (goal <= 300 ms), cold %4 ms\n")
               .arg(rounds)
               .arg(Bench::loadAverage())
               .arg(Bench::median(warm))
               .arg(Bench::median(cold));
    if (!other.isEmpty())
        out << QStringLiteral("  compared: warm %1 ms, cold %2 ms\n")
                   .arg(Bench::median(otherWarm))
                   .arg(Bench::median(otherCold));
    return 0;
}
