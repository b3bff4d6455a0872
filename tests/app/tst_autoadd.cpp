#include "support/FakeTool.h"
#include "support/FakeX264.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// The real program started as "Vidrax -autoAdd addStart <clip>" offscreen:
// the clip is analysed, its jobs are created and the queue runs them with
// the real tools. The user's saved settings name the output folder, the
// container, the temporary folder and that the output is named after the input.
class TestAutoAdd : public QObject
{
    Q_OBJECT

private:
    // Saved defaults as the program writes them; fields not named keep their built-in values.
    static bool writeDefaults(const QString &settings, const QString &output, const QString &temp,
                              const QString &audioHandling, const QByteArray &moreGlobal = QByteArray())
    {
        const QByteArray global = "<VidraxModel name=\"GlobalDataModel\" version=\"140212\">\n"
                                  " <VidraxData name=\"defaultOutputPath\" value=\"" + output.toUtf8() + "\"/>\n"
                                  " <VidraxData name=\"defaultTempPath\" value=\"" + temp.toUtf8() + "\"/>\n"
                                  " <VidraxData name=\"defaultContainer\" value=\"mkv\"/>\n"
                                  + moreGlobal + "</VidraxModel>\n";
        const QByteArray mainTab = "<VidraxModel name=\"MainTabModel\" version=\"140212\">\n"
                                   " <VidraxData name=\"generateOutputName\" value=\"true\"/>\n"
                                   " <VidraxData name=\"audioHandling\" value=\"" + audioHandling.toUtf8() + "\"/>\n"
                                   "</VidraxModel>\n";
        return QDir().mkpath(settings)
               && ProgramRun::writeFile(settings + QStringLiteral("/GlobalDataModelDefaults.xml"), global)
               && ProgramRun::writeFile(settings + QStringLiteral("/MainTabModelDefaults.xml"), mainTab);
    }

    static QStringList codecsOf(const QJsonObject &probe, const QString &type)
    {
        QStringList codecs;
        for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray()) {
            if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
                codecs << stream.toObject().value(QStringLiteral("codec_name")).toString();
        }
        return codecs;
    }

    // The tools a run of the real program uses.
    static QStringList toolsOfARun()
    {
        return {"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"};
    }

    // The program with its settings and home in folder, in an automatic-add mode.
    static bool start(QProcess &process, const QString &folder, const QString &mode, const QString &input)
    {
        ProgramRun::prepare(process, folder + QStringLiteral("/config"), folder);
        process.start(ProgramRun::programPath(), {QStringLiteral("-autoAdd"), mode, input});
        return process.waitForStarted(TestTimeouts::ms(10000));
    }

    // Reads the program's console while it runs, until done() holds or the
    // limit passes.
    static void readUntil(QProcess &process, QByteArray &console, const std::function<bool()> &done, int limitMs)
    {
        QSignalSpy readable(&process, &QProcess::readyRead);
        QElapsedTimer clock;
        clock.start();
        while (!done() && process.state() == QProcess::Running && clock.elapsed() < limitMs) {
            if (process.bytesAvailable() == 0)
                readable.wait(TestTimeouts::ms(250));
            console += process.readAll();
        }
    }

    // Stops the program (after a grace period, by force) and reads the rest.
    static void stop(QProcess &process, QByteArray &console)
    {
        process.terminate();
        if (!process.waitForFinished(TestTimeouts::ms(10000))) {
            process.kill();
            process.waitForFinished(TestTimeouts::ms(10000));
        }
        console += process.readAll();
    }

    // A run of a plain clip in a private folder whose queue end closes the program.
    struct ClosingRun
    {
        QTemporaryDir dir;
        QString clip;
        QString outputFolder = dir.filePath(QStringLiteral("out"));
        QString tempFolder = dir.filePath(QStringLiteral("temp"));
        QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
        // Else the start takes its tools from the saved tool information.
        bool fullToolCheck = false;

        bool prepare()
        {
            clip = TestMedia::makeClip(QStringLiteral("autoadd.mkv"),
                                       {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("testsrc=size=160x120:rate=25:duration=2"),
                                        QStringLiteral("-c:v"), QStringLiteral("mpeg4")});
            return !clip.isEmpty() && dir.isValid() && QDir().mkpath(outputFolder) && QDir().mkpath(tempFolder);
        }

        // "addStart input" until the program ends; false when it had to be stopped.
        bool runToItsEnd(QProcess &process, const QString &input, QByteArray &console) const
        {
            if (!ProgramRun::writeFile(settings + QStringLiteral("/JobManagerModelDefaults.xml"),
                                       "<VidraxModel name=\"JobManagerModel\" version=\"140212\">\n"
                                       " <VidraxData name=\"onQueueFinishedDo\" value=\"close\"/>\n"
                                       "</VidraxModel>\n"))
                return false;
            if (!fullToolCheck)
                KnownTools::copyInto(dir.filePath(QStringLiteral("config")));
            if (!start(process, dir.path(), QStringLiteral("addStart"), input))
                return false;
            readUntil(process, console, [] { return false; }, TestTimeouts::ms(120000));
            const bool endedByItself = process.state() == QProcess::NotRunning;
            stop(process, console);
            return endedByItself;
        }
    };

private slots:
    void convertsTheClipEndToEnd_data();
    void convertsTheClipEndToEnd();
    void refusedInputEndsTheRun_data();
    void refusedInputEndsTheRun();
    void failedJobEndsTheRunWithAFailureCode_data();
    void failedJobEndsTheRunWithAFailureCode();
    void eachInputsJobStartsAsItIsAnalysed_data();
    void eachInputsJobStartsAsItIsAnalysed();
};

void TestAutoAdd::convertsTheClipEndToEnd_data()
{
    QTest::addColumn<QStringList>("clipArguments");
    QTest::addColumn<QString>("audioHandling");
    QTest::addColumn<QStringList>("audioCodecs");
    const QStringList picture{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc=size=160x120:rate=25:duration=2")};
    QTest::newRow("video only") << (picture + QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4")})
                                << QStringLiteral("ignore") << QStringList();
    QTest::newRow("with audio") << (picture
                                    + QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                  QStringLiteral("sine=frequency=440:sample_rate=48000:duration=2"),
                                                  QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                                                  QStringLiteral("-c:a"), QStringLiteral("ac3")})
                                << QStringLiteral("auto add (first)") << QStringList{QStringLiteral("ac3")};
}

void TestAutoAdd::convertsTheClipEndToEnd()
{
    QFETCH(QStringList, clipArguments);
    QFETCH(QString, audioHandling);
    QFETCH(QStringList, audioCodecs);
    REQUIRE_PROGRAM();
    REQUIRE_TOOLS(toolsOfARun());
    const QString made = TestMedia::makeClip(QStringLiteral("autoadd.mkv"), clipArguments);
    QVERIFY(!made.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString clip = dir.filePath(QStringLiteral("my clip.mkv"));
    QVERIFY(QFile::copy(made, clip));
    const QString outputFolder = dir.filePath(QStringLiteral("out"));
    const QString tempFolder = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(outputFolder) && QDir().mkpath(tempFolder));
    const QString config = dir.filePath(QStringLiteral("config"));
    QVERIFY(writeDefaults(config + QStringLiteral("/Vidrax"), outputFolder, tempFolder, audioHandling));
    KnownTools::copyInto(config);

    QProcess process;
    QVERIFY(start(process, dir.path(), QStringLiteral("addStart"), clip));

    // The queue reports the end of the job it started.
    QByteArray console;
    const auto jobEnded = [&console] {
        const int job = console.indexOf("Job ");
        return job >= 0 && console.indexOf(" finished!", job) > job;
    };
    readUntil(process, console, jobEnded, TestTimeouts::ms(180000));
    stop(process, console);
    QVERIFY2(jobEnded(), console.constData());
    QVERIFY2(console.contains("Created jobs for"), console.constData());

    const QString output = outputFolder + QStringLiteral("/my clip.mkv");
    QVERIFY2(QFileInfo(output).size() > 0, console.constData());
    const QJsonObject probe = TestMedia::probe(output);
    QVERIFY(!probe.isEmpty());
    QCOMPARE(probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString(),
             QStringLiteral("matroska,webm"));
    QCOMPARE(codecsOf(probe, QStringLiteral("video")), QStringList{QStringLiteral("h264")});
    QCOMPARE(codecsOf(probe, QStringLiteral("audio")), audioCodecs);
    const double duration =
        probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(qAbs(duration - 2.0) < 0.1, qPrintable(QString::number(duration)));
    // The job's own files stayed in the chosen temporary folder, not in the
    // system's: the saved queue holds the calls the job ran.
    QFile jobs(config + QStringLiteral("/Vidrax/autosavedJobs.xml"));
    QVERIFY(jobs.open(QIODevice::ReadOnly));
    const QByteArray calls = jobs.readAll();
    QVERIFY2(calls.contains(tempFolder.toUtf8() + '/'), calls.constData());
}

void TestAutoAdd::refusedInputEndsTheRun_data()
{
    QTest::addColumn<bool>("jobWaiting");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QByteArray>("refusal");
    QTest::addColumn<bool>("outputFolderSet");
    const QByteArray splitWithHinting = "Sorry, but atm. you can't use split together with hinting or flat storage.";
    QTest::newRow("refused, nothing else queued (fake MP4Box)") << false << false << splitWithHinting << true;
    QTest::newRow("refused, a job waiting from the last run (fake MP4Box)") << true << false << splitWithHinting << true;
    QTest::newRow("random bytes, nothing else queued") << false << true << QByteArray("Couldn't analyse") << true;
    QTest::newRow("no output folder chosen") << false << true
                                             << QByteArray("goes: type its whole path into the field beside "
                                                           "\"Generate:\" on the Main tab, or choose Config "
                                                           "\xE2\x86\x92 Path \xE2\x86\x92 Output folder.")
                                             << false;
}

// An input the pre-job checks refuse (split output with mp4 hinting, which
// only MP4Box refuses, or a file that cannot be analysed) gets no job; the run
// still ends: its refusal shown once, the queue running what it has, then the
// queue-end "close" with a failure code.
void TestAutoAdd::refusedInputEndsTheRun()
{
    QFETCH(bool, jobWaiting);
    QFETCH(bool, damaged);
    QFETCH(QByteArray, refusal);
    QFETCH(bool, outputFolderSet);
    REQUIRE_PROGRAM();
    REQUIRE_TOOLS(toolsOfARun());
    ClosingRun run;
    QVERIFY(run.prepare());
    // The fake MP4Box counts only when the tool check finds it.
    run.fullToolCheck = !damaged;
    const QString ignore = QStringLiteral("ignore");

    if (jobWaiting) {
        // A first run only adds the job; its queue is saved when it is stopped.
        // It writes the tool information the second start reads in any case.
        QVERIFY(writeDefaults(run.settings, run.outputFolder, run.tempFolder, ignore));
        KnownTools::copyInto(run.dir.filePath(QStringLiteral("config")));
        QProcess adding;
        QVERIFY(start(adding, run.dir.path(), QStringLiteral("add"), run.clip));
        QByteArray console;
        readUntil(adding, console, [&console] { return console.contains("Created jobs for"); },
                  TestTimeouts::ms(60000));
        stop(adding, console);
        QVERIFY2(console.contains("Created jobs for"), console.constData());
        QVERIFY(QFileInfo::exists(run.settings + QStringLiteral("/autosavedJobs.xml")));
    }

    QString input = run.clip;
    if (!outputFolderSet) {
        QVERIFY(writeDefaults(run.settings, QString(), run.tempFolder, ignore));
    } else if (damaged) {
        input = run.dir.filePath(QStringLiteral("broken.mkv"));
        QByteArray noise(64 * 1024, '\0');
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        QVERIFY(ProgramRun::writeFile(input, noise));
        QVERIFY(writeDefaults(run.settings, run.outputFolder, run.tempFolder, ignore));
    }
    // Debian has no MP4Box; the fake answers the start-up probe, so MP4Box
    // is the mp4 muxer the checks judge.
    std::unique_ptr<FakeTool> mp4Box;
    if (!damaged) {
        mp4Box = std::make_unique<FakeTool>(QStringLiteral("MP4Box"),
                                            QStringLiteral("out MP4Box - GPAC version 0.5.2-DEV-rev5619M\n"));
        VERIFY_FAKE_TOOL(*mp4Box);
        QVERIFY(writeDefaults(run.settings, run.outputFolder, run.tempFolder, ignore,
                              " <VidraxData name=\"defaultContainer\" value=\"mp4\"/>\n"
                              " <VidraxData name=\"splitOutput\" value=\"true\"/>\n"
                              " <VidraxData name=\"mp4Hinting\" value=\"true\"/>\n"
                              " <VidraxData name=\"MP4Box\" value=\""
                                  + mp4Box->path().toUtf8() + "\"/>\n"));
    }
    QProcess process;
    QByteArray console;
    // The refused input ends the run; an unattended run must never wait for good.
    QVERIFY2(run.runToItsEnd(process, input, console), console.constData());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() != 0, console.constData());
    // The refusal is shown once where it happened; the run's closing line
    // for the input repeats it as the reason.
    QByteArrayList shown;
    QByteArrayList closing;
    for (const QByteArray &line : console.split('\n')) {
        if (line.contains(refusal))
            (line.startsWith("No job for " + input.toUtf8() + ": ") ? closing : shown) << line;
    }
    QVERIFY2(shown.size() == 1 && closing.size() == 1, console.constData());
    QVERIFY2(console.contains("Closing, though not every input was added to the queue."), console.constData());
    QVERIFY2(!console.contains("Created jobs for"), console.constData());
    // Only where no output folder is set does a line say so; never in
    // internal names.
    QVERIFY2(!console.contains("outputDir"), console.constData());
    QCOMPARE(console.contains("Output folder"), !outputFolderSet);
    // The job of the last run went on and ended; the refused input left nothing.
    QCOMPARE(console.contains(" finished!"), jobWaiting);
    const QString result = run.outputFolder + QLatin1Char('/') + QFileInfo(run.clip).completeBaseName();
    QCOMPARE(QFileInfo(result + QStringLiteral(".mkv")).size() > 0, jobWaiting);
    QVERIFY(!QFileInfo::exists(result + QStringLiteral(".mp4")));
    QVERIFY(!QFileInfo::exists(run.outputFolder + QStringLiteral("/broken.mkv")));
}

void TestAutoAdd::failedJobEndsTheRunWithAFailureCode_data()
{
    QTest::addColumn<QString>("encoderFault");
    QTest::addColumn<QByteArray>("failure");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("fake x264 crashes mid-job") << QStringLiteral("errraw frames 5/50\\r\npause 50\ncrash SEGV\n")
                                               << QByteArray(" ended in state CRASHED.")
                                               << QByteArray(" failed: x264 crashed");
    QTest::newRow("fake x264 fails mid-job")
        << QStringLiteral("errraw frames 5/50\\r\nerr x264 [error]: could not write frame\nexit 1\n")
        << QByteArray(" ended in state CRASHED.")
        << QByteArray(" failed: x264 exited with code 1: x264 [error]: could not write frame");
    QTest::newRow("every job finished") << QString() << QByteArray() << QByteArray();
}

// Every job ends with one line: "Job N finished!" for one that delivered its
// output, "Job N failed: <tool and why>" for one that did not; the exit code
// of a run whose queue closes the program tells the caller which.
void TestAutoAdd::failedJobEndsTheRunWithAFailureCode()
{
    QFETCH(QString, encoderFault);
    QFETCH(QByteArray, failure);
    REQUIRE_PROGRAM();
    REQUIRE_TOOLS(toolsOfARun());
    ClosingRun run;
    QVERIFY(run.prepare());

    // The fake answers the start-up probe as the real x264 does and fails
    // only in the job.
    std::unique_ptr<FakeTool> encoder;
    QByteArray moreGlobal;
    if (!encoderFault.isEmpty()) {
        const QString scenario = fakeX264Scenario(encoderFault);
        QVERIFY(!scenario.isEmpty());
        const QString tools = run.dir.filePath(QStringLiteral("tools"));
        QVERIFY(QDir().mkpath(tools));
        encoder = std::make_unique<FakeTool>(QStringLiteral("x264"), scenario, tools);
        VERIFY_FAKE_TOOL(*encoder);
        moreGlobal = " <VidraxData name=\"x264\" value=\"" + encoder->path().toUtf8() + "\"/>\n";
    }
    QVERIFY(writeDefaults(run.settings, run.outputFolder, run.tempFolder, QStringLiteral("ignore"), moreGlobal));
    QProcess process;
    QByteArray console;
    QVERIFY2(run.runToItsEnd(process, run.clip, console), console.constData());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QFETCH(QByteArray, reason);
    QVERIFY2(console.contains(" finished!") == failure.isEmpty(), console.constData());
    QVERIFY2(console.contains(reason), console.constData());
    if (encoder)
        QVERIFY2(!encoder->invocations().isEmpty(), console.constData());
    const QString result =
        run.outputFolder + QLatin1Char('/') + QFileInfo(run.clip).completeBaseName() + QStringLiteral(".mkv");
    if (failure.isEmpty()) {
        QVERIFY2(process.exitCode() == 0, console.constData());
        QVERIFY2(!console.contains(" ended in state "), console.constData());
        QVERIFY(QFileInfo(result).size() > 0);
    } else {
        QVERIFY2(process.exitCode() != 0, console.constData());
        QCOMPARE(console.count(failure), 1);
        QVERIFY2(!console.contains("Closing, though not every input was added to the queue."), console.constData());
    }
}

void TestAutoAdd::eachInputsJobStartsAsItIsAnalysed_data()
{
    QTest::addColumn<QStringList>("inputs"); // "broken" names a file that cannot be analysed
    QTest::newRow("three clips") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("a broken input between two clips")
        << QStringList{QStringLiteral("a"), QStringLiteral("broken"), QStringLiteral("c")};
}

// Several clips in one unattended run: the first job starts before the last
// input is analysed, the queue's end (which closes the program) waits for
// the last input's job however often the queue runs empty in between, and
// every clip that can be analysed is converted.
void TestAutoAdd::eachInputsJobStartsAsItIsAnalysed()
{
    QFETCH(QStringList, inputs);
    REQUIRE_PROGRAM();
    REQUIRE_TOOLS(toolsOfARun());
    ClosingRun run;
    QVERIFY(run.prepare());
    QStringList paths;
    QStringList converted;
    for (const QString &name : inputs) {
        paths << run.dir.filePath(name + QStringLiteral(".mkv"));
        if (name == QLatin1String("broken")) {
            QVERIFY(ProgramRun::writeFile(paths.last(), QByteArray(4096, 'x')));
            continue;
        }
        QVERIFY(QFile::copy(run.clip, paths.last()));
        converted << name;
    }
    QVERIFY(writeDefaults(run.settings, run.outputFolder, run.tempFolder, QStringLiteral("ignore")));
    QVERIFY(ProgramRun::writeFile(run.settings + QStringLiteral("/JobManagerModelDefaults.xml"),
                                  "<VidraxModel name=\"JobManagerModel\" version=\"140212\">\n"
                                  " <VidraxData name=\"onQueueFinishedDo\" value=\"close\"/>\n"
                                  "</VidraxModel>\n"));
    KnownTools::copyInto(run.dir.filePath(QStringLiteral("config")));
    QProcess process;
    ProgramRun::prepare(process, run.dir.filePath(QStringLiteral("config")), run.dir.path());
    process.start(ProgramRun::programPath(),
                  // The analysis and job-start lines are read from the console.
                  QStringList{QStringLiteral("-debugLevel"), QStringLiteral("1"), QStringLiteral("-autoAdd"),
                              QStringLiteral("addStart"), QStringLiteral("--")}
                      + paths);
    QVERIFY(process.waitForStarted(TestTimeouts::ms(10000)));
    QByteArray console;
    readUntil(process, console, [] { return false; }, TestTimeouts::ms(180000));
    const bool endedByItself = process.state() == QProcess::NotRunning;
    stop(process, console);
    QVERIFY2(endedByItself, console.constData());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);

    const int firstJob = console.indexOf("Starting Main@");
    const int lastAnalysis = console.lastIndexOf("analyzing: " + QFileInfo(paths.last()).fileName().toUtf8());
    QVERIFY2(firstJob >= 0 && lastAnalysis > firstJob, console.constData());
    QCOMPARE(console.count("Created jobs for"), converted.size());
    QCOMPARE(console.count(" finished!"), converted.size());
    for (const QString &name : qAsConst(converted)) {
        const QString output = run.outputFolder + QLatin1Char('/') + name + QStringLiteral(".mkv");
        QVERIFY2(QFileInfo(output).size() > 0, qPrintable(output + QLatin1Char('\n') + QString::fromUtf8(console)));
    }
    // An input that gave no job fails the run, as it does on its own.
    if (converted.size() == inputs.size()) {
        QVERIFY2(process.exitCode() == 0, console.constData());
    } else {
        QVERIFY2(process.exitCode() != 0, console.constData());
        QCOMPARE(ProgramRun::countOutsideRunSummary(console, "Couldn't analyse"), 1);
        QVERIFY(!QFileInfo::exists(run.outputFolder + QStringLiteral("/broken.mkv")));
    }
}

QTEST_GUILESS_MAIN(TestAutoAdd)
#include "tst_autoadd.moc"
