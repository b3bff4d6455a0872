#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The real program started as "Vidrax -autoAdd addStart <clip>" offscreen:
// the clip is analysed, its jobs are created and the queue runs them with
// the real tools. The user's saved settings name the output folder, the
// container, the temporary folder and that the output is named after the input.
class TestAutoAdd : public QObject
{
    Q_OBJECT

private:
    static bool writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

    // Saved defaults as the program writes them; fields not named keep their built-in values.
    static bool writeDefaults(const QString &settings, const QString &output, const QString &temp,
                              const QString &audioHandling)
    {
        const QByteArray global = "<VidraxModel name=\"GlobalDataModel\" version=\"140212\">\n"
                                  " <VidraxData name=\"defaultOutputPath\" value=\"" + output.toUtf8() + "\"/>\n"
                                  " <VidraxData name=\"defaultTempPath\" value=\"" + temp.toUtf8() + "\"/>\n"
                                  " <VidraxData name=\"defaultContainer\" value=\"mkv\"/>\n"
                                  "</VidraxModel>\n";
        const QByteArray mainTab = "<VidraxModel name=\"MainTabModel\" version=\"140212\">\n"
                                   " <VidraxData name=\"generateOutputName\" value=\"true\"/>\n"
                                   " <VidraxData name=\"audioHandling\" value=\"" + audioHandling.toUtf8() + "\"/>\n"
                                   "</VidraxModel>\n";
        return QDir().mkpath(settings)
               && writeFile(settings + QStringLiteral("/GlobalDataModelDefaults.xml"), global)
               && writeFile(settings + QStringLiteral("/MainTabModelDefaults.xml"), mainTab);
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

private slots:
    void convertsTheClipEndToEnd_data();
    void convertsTheClipEndToEnd();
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
    if (!QFileInfo(ProgramRun::programPath()).isExecutable())
        QSKIP("the Vidrax program is not built in this build folder");
    for (const char *tool : {"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP("the tools are not installed");
    }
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

    QProcess process;
    ProgramRun::prepare(process, config, dir.path());
    process.start(ProgramRun::programPath(), {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), clip});
    QVERIFY(process.waitForStarted(TestTimeouts::ms(10000)));

    // The queue reports the end of the job it started.
    QByteArray console;
    QSignalSpy readable(&process, &QProcess::readyRead);
    QElapsedTimer clock;
    clock.start();
    const auto jobEnded = [&console] {
        const int job = console.indexOf("Job ");
        return job >= 0 && console.indexOf(" finished!", job) > job;
    };
    while (!jobEnded() && process.state() == QProcess::Running && clock.elapsed() < TestTimeouts::ms(180000)) {
        if (process.bytesAvailable() == 0)
            readable.wait(TestTimeouts::ms(250));
        console += process.readAll();
    }
    process.terminate();
    if (!process.waitForFinished(TestTimeouts::ms(10000))) {
        process.kill();
        process.waitForFinished(TestTimeouts::ms(10000));
    }
    console += process.readAll();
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
    // The job's own files stayed in the chosen temporary folder, not in the system's.
    QVERIFY2(console.contains(tempFolder.toUtf8()), console.constData());
}

QTEST_GUILESS_MAIN(TestAutoAdd)
#include "tst_autoadd.moc"
