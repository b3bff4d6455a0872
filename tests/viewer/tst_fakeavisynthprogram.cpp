// The framescope program as the GUI program starts it: exit status and
// standard output, with the AviSynth stand-in found by its library name.

#include "ViewerTestSupport.h"

#include <support/TestTimeouts.h>

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace {

// The stand-in is found where the system looks for libavisynth.so.
QProcessEnvironment environmentWithStandIn(bool withStandIn)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable names a library directly, as the window tests use it. Left in place, it would
    // bypass the search by name and the "no library" row could not fail as expected.
    environment.remove(QStringLiteral("FRAMESCOPE_AVISYNTH_LIBRARY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Run by hand, without the suite's suppressions, the offscreen platform's
    // own allocations would count as the program's leaks.
    if (!environment.contains(QStringLiteral("LSAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    if (withStandIn)
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
                           QFileInfo(QStringLiteral(FAKE_AVISYNTH_LIBRARY)).absolutePath());
    else
        environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    return environment;
}

} // namespace

class TestFakeAvisynthProgram : public QObject
{
    Q_OBJECT
private slots:
    void refusedScriptEndsAtOnce();
    void startUpLinesAndTheLibraryByName_data();
    void startUpLinesAndTheLibraryByName();
};

void TestFakeAvisynthProgram::refusedScriptEndsAtOnce()
{
    QProcess viewer;
    viewer.setProcessEnvironment(environmentWithStandIn(true));
    // No file of this name is written: the ending .txt alone decides, although .avs occurs inside
    // the name.
    viewer.start(QStringLiteral(FRAMESCOPE_PROGRAM), {QStringLiteral("clip.avs.txt")});
    QVERIFY(viewer.waitForFinished(TestTimeouts::ms(30000)));
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    // -1 as the system reports it.
    QCOMPARE(viewer.exitCode(), 255);
    // The whole output is compared, so one more printed line fails the test.
    QCOMPARE(viewer.readAllStandardOutput(), QByteArray("input: clip.avs.txt\nInput has no .avs extension,..\n"));
}

void TestFakeAvisynthProgram::startUpLinesAndTheLibraryByName_data()
{
    QTest::addColumn<bool>("withStandIn");
    QTest::addColumn<QByteArray>("lastLine");
    QTest::addColumn<QByteArray>("error");
    // The two rows differ in how far the start-up gets, so each waits for its own last line.
    QTest::newRow("stand-in found") << true << QByteArray("finished initializing the avisynth script environment,..")
                                    << QByteArray();
    QTest::newRow("no library") << false << QByteArray("Initializing the avisynth script environment,..")
                                << QByteArray("Could not load libavisynth.so!");
}

void TestFakeAvisynthProgram::startUpLinesAndTheLibraryByName()
{
    QFETCH(bool, withStandIn);
    QFETCH(QByteArray, lastLine);
    QFETCH(QByteArray, error);
    QTemporaryDir folder;
    // The space and the umlaut check that the path passes through the command line as one argument
    // and is echoed as UTF-8.
    const QString script = writeFixture(folder.path(), QStringLiteral("clip ä.avs"), "pixel=YV12\nframes=50\n");

    QProcess viewer;
    viewer.setProcessEnvironment(environmentWithStandIn(withStandIn));
    viewer.start(QStringLiteral(FRAMESCOPE_PROGRAM),
                 {script, QStringLiteral("1"), QStringLiteral("--cutSupport"), QStringLiteral("--cuts=5-10")});
    QVERIFY(viewer.waitForStarted(TestTimeouts::ms(10000)));
    // The window stays open; the lines arrive one by one as they are written.
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // Waiting for the line break as well keeps a half-written line from counting. A wait of 200 ms
    // may end without data, so the timer alone bounds the loop.
    while (!out.contains(lastLine + '\n') && timer.elapsed() < TestTimeouts::ms(30000)) {
        viewer.waitForReadyRead(200);
        out += viewer.readAllStandardOutput();
    }
    QByteArray errors;
    // The same timer goes on, so both loops share one time limit. The wait watches standard
    // output, so error text may be collected only once its 200 ms have run out.
    while (!errors.contains(error) && timer.elapsed() < TestTimeouts::ms(30000)) {
        viewer.waitForReadyRead(200);
        errors += viewer.readAllStandardError();
    }
    viewer.kill();
    viewer.waitForFinished(TestTimeouts::ms(10000));

    const QList<QByteArray> lines = out.split('\n');
    // Five complete lines split into six pieces, the last being what follows the fifth line break.
    QVERIFY2(lines.size() > 5, out.constData());
    QCOMPARE(lines.mid(0, 5), (QList<QByteArray>{"input: " + script.toUtf8(), "aspect mult: 1", "cut support: 1",
                                                 "cuts: 5-10", "Initializing the avisynth script environment,.."}));
    QVERIFY2(out.contains(lastLine + '\n'), out.constData());
    QVERIFY2(errors.contains(error), errors.constData());
    if (withStandIn)
        QVERIFY(out.contains("  current color space is Yv12\n"));
}

QTEST_GUILESS_MAIN(TestFakeAvisynthProgram)
#include "tst_fakeavisynthprogram.moc"
