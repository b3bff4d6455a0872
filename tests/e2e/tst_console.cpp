#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// What the real program prints when it converts unattended as the README's
// first command starts it: offscreen, "-autoAdd addStart", its console a pipe
// (so no terminal), x264 into mkv with every audio stream and the subtitle.
// At the default level the console holds the job's start and end and what
// went wrong, each once, and never a line of tool progress; a debug level
// shows the traces, still without progress.
class TestConsole : public EndToEndFixture
{
    Q_OBJECT

public:
    TestConsole() : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"}) {}

private slots:
    void pipedConsole_data();
    void pipedConsole();
};

void TestConsole::pipedConsole_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("traces");
    QTest::newRow("default level") << QStringList() << false;
    QTest::newRow("debug level 1") << QStringList{QStringLiteral("-debugLevel"), QStringLiteral("1")} << true;
}

void TestConsole::pipedConsole()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, traces);
    const QString sample = TestMedia::mkvClip();
    QVERIFY(!sample.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString clip = dir.filePath(QStringLiteral("sample.mkv"));
    QVERIFY(QFile::copy(sample, clip));
    const QString outputFolder = dir.filePath(QStringLiteral("out"));
    const QString tempFolder = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(outputFolder) && QDir().mkpath(tempFolder));
    const QString config = dir.filePath(QStringLiteral("config"));
    QVERIFY(ConversionRun::writeDefaults(
        config + QStringLiteral("/Vidrax"),
        ConversionRun::runSettings(outputFolder, tempFolder)
            + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                          QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true"),
                          QStringLiteral("MainTabModel/audioHandling=auto add (all)")}));

    QProcess process;
    ProgramRun::prepare(process, config, dir.path());
    KnownTools::copyInto(config);
    process.start(ProgramRun::programPath(),
                  arguments + QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"),
                                          clip});
    QVERIFY(process.waitForStarted(TestTimeouts::ms(10000)));
    if (!process.waitForFinished(TestTimeouts::ms(120000))) {
        process.kill();
        process.waitForFinished(TestTimeouts::ms(10000));
        QFAIL(process.readAll().constData());
    }
    const QByteArray console = process.readAll();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, console.constData());
    QVERIFY2(QFileInfo(outputFolder + QStringLiteral("/sample.mkv")).size() > 0, console.constData());

    // Progress is drawn in place only on a terminal: a pipe gets no carriage
    // return, no erase sequence and none of the tools' progress texts.
    QVERIFY2(!console.contains('\r'), console.constData());
    QVERIFY2(!console.contains("\x1b["), console.constData());
    static const QRegularExpression progress(
        QStringLiteral("(\\d+(\\.\\d+)?%\\]|\\d+/\\d+ frames|processed|rest time|^frame=)"),
        QRegularExpression::MultilineOption);
    const QString text = QString::fromLocal8Bit(console);
    QVERIFY2(!text.contains(progress), qPrintable(text.mid(text.indexOf(progress) - 200, 400)));

    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    static const QRegularExpression started(QStringLiteral("^Job (\\S+) started: (.*)$"));
    QStringList startLines;
    for (const QString &line : lines) {
        if (started.match(line).hasMatch())
            startLines << line;
    }
    QCOMPARE(startLines.size(), 1);
    const QRegularExpressionMatch job = started.match(startLines.first());
    QCOMPARE(job.captured(2), outputFolder + QStringLiteral("/sample.mkv"));
    QCOMPARE(lines.count(QStringLiteral("Job %1 finished!").arg(job.captured(1))), 1);

    // The tools' own lines, and the calls, are traces.
    const bool toolLines = text.contains(QLatin1String("x264 [info]")) || text.contains(QLatin1String(" ### "));
    QCOMPARE(toolLines, traces);
    if (traces)
        return;
    // The README's first command on its sample stays readable.
    QVERIFY2(lines.size() <= 40, qPrintable(text));
    QStringList repeated;
    for (const QString &line : lines) {
        if (lines.count(line) > 1 && !repeated.contains(line))
            repeated << line;
    }
    QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join(QLatin1Char('\n')) + QStringLiteral("\n--\n") + text));
}

QTEST_GUILESS_MAIN(TestConsole)
#include "tst_console.moc"
