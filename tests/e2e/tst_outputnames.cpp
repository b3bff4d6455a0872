#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/RunningProgram.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <signal.h>

// Output names of the real program, run unattended ("-autoAdd addStart",
// offscreen) with the real tools: a name is taken on disk the moment a job is
// queued with it, so two programs started at the same moment on inputs of
// the same name into one output folder each keep their result.
class TestOutputNames : public EndToEndFixture
{
    Q_OBJECT

public:
    TestOutputNames()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"})
    {
    }

private slots:
    void twoProgramsAtOnceKeepBothResults();
    void namesOfJobsNeverRunGoAtTheEnd();
    void aResultPutThereWhileTheMuxRunsStays();
};

// Two programs started at once on the same input and output folder each
// keep their own result under its own name: one result written over by the
// other while both report success would lose the user's work unnoticed.
void TestOutputNames::twoProgramsAtOnceKeepBothResults()
{
    // The two inputs differ in length, so each result shows which input it
    // came from.
    QStringList clips;
    for (const char *seconds : {"1", "2"}) {
        clips << TestMedia::makeClip(
            QStringLiteral("outputnames%1s.mkv").arg(QLatin1String(seconds)),
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc2=size=160x96:rate=25:duration=") + QLatin1String(seconds), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("sine=f=440:sample_rate=48000:duration=") + QLatin1String(seconds),
             QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
             QStringLiteral("-c:a"), QStringLiteral("aac")});
        QVERIFY(!clips.last().isEmpty());
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString outputFolder = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(outputFolder));
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int n = 0; n < 2; ++n) {
        const QString own = dir.filePath(QStringLiteral("program%1").arg(n));
        const QString tempFolder = own + QStringLiteral("/temp");
        const QString input = own + QStringLiteral("/in/clip.mkv");
        QVERIFY(QDir().mkpath(tempFolder) && QDir().mkpath(own + QStringLiteral("/in")));
        QVERIFY(QFile::copy(clips.at(n), input));
        QVERIFY(ConversionRun::writeDefaults(
            own + QStringLiteral("/config/Vidrax"),
            ConversionRun::runSettings(outputFolder, tempFolder)
                + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                              QStringLiteral("MainTabModel/videoHandling=x264"),
                              QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)"),
                              QStringLiteral("MainTabModel/audioHandling=passthrough all")}));
        programs.push_back(std::make_unique<QProcess>());
        ProgramRun::prepare(*programs.back(), own + QStringLiteral("/config"), own);
        KnownTools::copyInto(own + QStringLiteral("/config"));
        programs.back()->setProgram(ProgramRun::programPath());
        programs.back()->setArguments(
            {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input});
    }
    for (const auto &program : programs)
        program->start();
    QStringList consoles;
    for (const auto &program : programs) {
        QVERIFY(program->waitForStarted(TestTimeouts::ms(10000)));
        const bool ended = program->waitForFinished(TestTimeouts::ms(120000));
        if (!ended) {
            program->kill();
            program->waitForFinished(TestTimeouts::ms(10000));
        }
        consoles << QString::fromUtf8(program->readAll());
        QVERIFY2(ended, qPrintable(consoles.last()));
        QVERIFY2(program->exitStatus() == QProcess::NormalExit && program->exitCode() == 0,
                 qPrintable(consoles.last()));
        QVERIFY2(consoles.last().contains(QLatin1String(" finished!")), qPrintable(consoles.last()));
    }

    // Both results, under two names, and nothing else: no empty file that
    // held a name is left.
    QStringList names = QDir(outputFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QCOMPARE(names, (QStringList{QStringLiteral("clip.mkv"), QStringLiteral("clip_new.mkv")}));
    QList<double> durations;
    for (const QString &name : qAsConst(names)) {
        const QJsonObject probe = TestMedia::probe(QDir(outputFolder).filePath(name));
        const QList<QJsonObject> videos = ConversionRun::streamsOf(probe, QStringLiteral("video"));
        const QList<QJsonObject> audios = ConversionRun::streamsOf(probe, QStringLiteral("audio"));
        QCOMPARE(videos.size(), 1);
        QCOMPARE(audios.size(), 1);
        QCOMPARE(videos.first().value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        QCOMPARE(audios.first().value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        const QJsonObject video = videos.first();
        QCOMPARE(video.value(QStringLiteral("width")).toInt(), 160);
        QCOMPARE(video.value(QStringLiteral("height")).toInt(), 96);
        durations << ConversionRun::formatDuration(probe);
    }
    std::sort(durations.begin(), durations.end());
    QVERIFY2(qAbs(durations.at(0) - 1.0) < 0.1 && qAbs(durations.at(1) - 2.0) < 0.1,
             qPrintable(QStringLiteral("%1 s and %2 s").arg(durations.at(0)).arg(durations.at(1))));
}

// A job queued but never run holds its name in the program, not with a file
// in the output folder, and leaves nothing there at the program's end (the
// job itself waits in the saved queue).
void TestOutputNames::namesOfJobsNeverRunGoAtTheEnd()
{
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString outputFolder = dir.filePath(QStringLiteral("out"));
    const QString tempFolder = dir.filePath(QStringLiteral("temp"));
    const QString configFolder = dir.filePath(QStringLiteral("config"));
    const QString input = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QDir().mkpath(outputFolder) && QDir().mkpath(tempFolder) && QFile::copy(clip, input));
    QVERIFY(ConversionRun::writeDefaults(configFolder + QStringLiteral("/Vidrax"),
                                         ConversionRun::runSettings(outputFolder, tempFolder, false)
                                             + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv")}));

    QProcess program;
    ProgramRun::prepare(program, configFolder, dir.path());
    KnownTools::copyInto(configFolder);
    program.start(ProgramRun::programPath(),
                  {QStringLiteral("-autoAdd"), QStringLiteral("add"), QStringLiteral("--"), input});
    QVERIFY(program.waitForStarted(TestTimeouts::ms(10000)));
    QByteArray console;
    QSignalSpy readable(&program, &QProcess::readyReadStandardOutput);
    QElapsedTimer clock;
    clock.start();
    while (!console.contains("Created jobs for") && program.state() == QProcess::Running
           && clock.elapsed() < TestTimeouts::ms(90000)) {
        readable.wait(TestTimeouts::ms(250));
        console += program.readAll();
    }
    QVERIFY2(console.contains("Created jobs for"), console.constData());
    // Its name is held by the program: nothing stands for it in the output
    // folder while it waits.
    QCOMPARE(QDir(outputFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());

    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(TestTimeouts::ms(30000)));
    console += program.readAll();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, console.constData());
    QCOMPARE(QDir(outputFolder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}


// Another program's result put under the job's output name while the job
// muxes (as a second program converting an input of the same name does) is
// no file of the job's, though it came into being after the step began: it
// stays as it was, and the job's result goes beside it.
void TestOutputNames::aResultPutThereWhileTheMuxRunsStays()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("outputnames1s.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=160x96:rate=25:duration=1"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:sample_rate=48000:duration=1"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"),
         QStringLiteral("aac")});
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString input = dir.filePath(QStringLiteral("in/clip.mkv"));
    QVERIFY(QDir().mkpath(output) && QDir().mkpath(temp) && QDir().mkpath(dir.filePath(QStringLiteral("in"))));
    QVERIFY(QFile::copy(clip, input));
    const QString theirs = QDir(output).filePath(QStringLiteral("clip.mkv"));
    const QByteArray theirText = "the result of another program";
    // The muxer waits until the other result is there (another program puts
    // it there, not the confined tool), then writes its own.
    const QString wrapper = dir.filePath(QStringLiteral("mkvmerge"));
    const QByteArray real = QStandardPaths::findExecutable(QStringLiteral("mkvmerge")).toUtf8();
    QFile script(wrapper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ncase \" $* \" in *\" -o \"*) n=0; while [ ! -e '" + QFile::encodeName(theirs)
                 + "' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done;; esac\nexec '" + real + "' \"$@\"\n");
    script.close();
    QVERIFY(QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString config = dir.filePath(QStringLiteral("config"));
    QVERIFY(ConversionRun::writeDefaults(
        config + QStringLiteral("/Vidrax"),
        ConversionRun::runSettings(output, temp)
            + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                          QStringLiteral("MainTabModel/videoHandling=x264"),
                          QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)"),
                          QStringLiteral("MainTabModel/audioHandling=passthrough all"),
                          QStringLiteral("GlobalDataModel/mkvmerge=") + wrapper}));
    QVERIFY(KnownTools::copyInto(config, {{QStringLiteral("mkvmerge"), wrapper}}));
    QProcess program;
    ProgramRun::prepare(program, config, dir.path());
    program.start(ProgramRun::programPath(),
                  {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input});
    QVERIFY(program.waitForStarted(TestTimeouts::ms(10000)));
    const bool muxing = QTest::qWaitFor(
        [&] {
            for (const QString &commandLine : RunningProgram::processesNaming(wrapper)) {
                if (commandLine.contains(QLatin1String(" -o ")))
                    return true;
            }
            return false;
        },
        TestTimeouts::ms(60000));
    {
        QFile other(theirs);
        QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        other.write(theirText);
    }
    const bool ended = program.waitForFinished(TestTimeouts::ms(120000));
    if (!ended)
        program.kill();
    program.waitForFinished(TestTimeouts::ms(10000));
    const QByteArray console = program.readAll();
    QVERIFY2(muxing && ended && program.exitCode() == 0 && console.contains(" finished!"), console.constData());
    QFile kept(theirs);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY2(kept.readAll() == theirText, console.constData());
    const QString beside = QDir(output).filePath(QStringLiteral("clip_new.mkv"));
    QVERIFY2(console.contains("is there now and is no file of job") && console.contains(QFile::encodeName(beside)),
             console.constData());
    const QJsonObject probe = TestMedia::probe(beside);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("audio")).size(), 1);
    QCOMPARE(QDir(output).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("clip.mkv"), QStringLiteral("clip_new.mkv")}));
}

QTEST_GUILESS_MAIN(TestOutputNames)
#include "tst_outputnames.moc"
