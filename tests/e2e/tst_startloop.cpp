#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/TestTimeouts.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

// The real program started with a window again and again, as a desktop
// session or a script starting it in quick succession does: several loops
// side by side, each on an X server of its own, each start with a fresh
// settings folder. Every start reaches its window on the display that is
// there; none is aborted by the platform set-up.
namespace {

// Starts one after the other on one private Xvfb; each start is ended by
// SIGTERM once its window is being built.
class StartLoop
{
public:
    struct Start
    {
        bool reachedWindow = false;
        bool crashed = false;
        int exitCode = 0;
        QByteArray console;
    };

    explicit StartLoop(int starts)
        : m_starts(starts)
    {
    }

    ~StartLoop()
    {
        if (m_program) {
            m_program->kill();
            m_program->waitForFinished(TestTimeouts::ms(10000));
        }
        m_server.terminate();
        if (!m_server.waitForFinished(TestTimeouts::ms(10000)))
            m_server.kill();
        m_server.waitForFinished(TestTimeouts::ms(10000));
    }

    // False (and the reason) when the X server did not come up.
    bool startServer(QString &reason)
    {
        m_server.setStandardErrorFile(QProcess::nullDevice());
        // "-displayfd": the server picks a free display and names it on
        // standard output once it takes clients. "-noreset": as a session's
        // server, it stays as it is when its last client leaves, instead of
        // resetting and compiling its keymap anew (an xkbcomp run) for
        // every start.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-noreset"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("640x480x24")});
        if (!m_server.waitForStarted(TestTimeouts::ms(10000))) {
            reason = QStringLiteral("Xvfb did not start");
            return false;
        }
        QSignalSpy said(&m_server, &QProcess::readyReadStandardOutput);
        QByteArray number;
        while (!number.endsWith('\n') && (m_server.bytesAvailable() > 0 || said.wait(TestTimeouts::ms(10000))))
            number += m_server.readAllStandardOutput();
        if (number.trimmed().isEmpty()) {
            reason = QStringLiteral("Xvfb named no display");
            return false;
        }
        m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        return true;
    }

    void run() { next(); }
    bool done() const { return int(m_results.size()) == m_starts; }
    const std::vector<Start> &results() const { return m_results; }
    QString display() const { return m_display; }

private:
    void next()
    {
        if (done())
            return;
        m_home.reset(new QTemporaryDir);
        m_program.reset(new QProcess);
        QProcess *program = m_program.get();
        ProgramRun::prepare(*program, m_home->filePath(QStringLiteral("config")), m_home->path());
        KnownTools::copyInto(m_home->filePath(QStringLiteral("config")));
        QProcessEnvironment environment = program->processEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        // Starting is what is tested; the leak check at each end would only
        // make the loop slower.
        const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), options.isEmpty() ? QStringLiteral("detect_leaks=0")
                                                                             : options + QStringLiteral(":detect_leaks=0"));
        program->setProcessEnvironment(environment);
        auto start = std::make_shared<Start>();
        // The window is being built once this line comes: the application
        // object, and with it the connection to the display, exists.
        QObject::connect(program, &QProcess::readyReadStandardOutput, program, [program, start] {
            while (program->canReadLine()) {
                const QByteArray line = program->readLine();
                start->console += line;
                if (!start->reachedWindow && line.startsWith("GUI initialization starting")) {
                    start->reachedWindow = true;
                    ::kill(pid_t(program->processId()), SIGTERM);
                }
            }
        });
        QObject::connect(program, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), program,
                         [this, program, start](int exitCode, QProcess::ExitStatus status) {
                             start->console += program->readAll();
                             start->crashed = status == QProcess::CrashExit;
                             start->exitCode = exitCode;
                             m_results.push_back(*start);
                             // The process object goes once its signal is handled.
                             m_program.release()->deleteLater();
                             QTimer::singleShot(0, [this] { next(); });
                         });
        program->start(ProgramRun::programPath(), {QStringLiteral("-debugLevel"), QStringLiteral("1")});
    }

    const int m_starts;
    QProcess m_server;
    QString m_display;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_program;
    std::vector<Start> m_results;
};

} // namespace

class TestStartLoop : public EndToEndFixture
{
    Q_OBJECT

public:
    TestStartLoop() : EndToEndFixture({"Xvfb"}) {}

private slots:
    void windowedStartsSideBySideAllReachTheirWindow();
};

void TestStartLoop::windowedStartsSideBySideAllReachTheirWindow()
{
    // 4 loops of 30: 120 starts, about a minute on two cores.
    const int loops = 4;
    const int startsPerLoop = 30;
    std::vector<std::unique_ptr<StartLoop>> running;
    for (int i = 0; i < loops; ++i) {
        running.emplace_back(new StartLoop(startsPerLoop));
        QString reason;
        QVERIFY2(running.back()->startServer(reason), qPrintable(reason));
    }
    QElapsedTimer clock;
    clock.start();
    for (const auto &loop : running)
        loop->run();
    const auto allDone = [&running] {
        return std::all_of(running.begin(), running.end(), [](const std::unique_ptr<StartLoop> &loop) {
            return loop->done();
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allDone(), TestTimeouts::ms(300000));

    int reached = 0;
    QStringList failures;
    for (const auto &loop : running) {
        for (const StartLoop::Start &start : loop->results()) {
            if (start.reachedWindow && !start.crashed && start.exitCode == 128 + SIGTERM) {
                ++reached;
                continue;
            }
            failures << QStringLiteral("on %1: %2, exit %3, console:\n%4")
                            .arg(loop->display(),
                                 start.crashed ? QStringLiteral("crashed")
                                               : (start.reachedWindow ? QStringLiteral("ended oddly")
                                                                      : QStringLiteral("no window")))
                            .arg(start.exitCode)
                            .arg(QString::fromLocal8Bit(start.console.right(600)));
        }
    }
    qInfo("%d of %d windowed starts reached their window in %.1f s", reached, loops * startsPerLoop,
          clock.elapsed() / 1000.0);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("\n"))));
}

QTEST_GUILESS_MAIN(TestStartLoop)
#include "tst_startloop.moc"
