#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The real program converts the sample clip (H.264, AAC "eng" and AC-3 "ger"
// audio, an SRT subtitle, two chapters) as a user would: started with
// "-autoAdd addStart" offscreen, it analyses the clip, creates its jobs, runs
// the queue with the real tools and closes when the queue is done. Each row
// is one start with its own saved defaults; the result is read back with
// ffprobe.
class TestConversions : public QObject
{
    Q_OBJECT

private:
    // "Model/field=value" entries become one "<Model>Defaults.xml" per model,
    // as the program saves them; fields not named keep their built-in values.
    static bool writeDefaults(const QString &folder, const QStringList &settings)
    {
        QMap<QString, QByteArray> models;
        for (const QString &setting : settings) {
            const int slash = setting.indexOf(QLatin1Char('/'));
            const int equals = setting.indexOf(QLatin1Char('='), slash);
            const QString model = setting.left(slash);
            models[model] += " <VidraxData name=\"" + setting.mid(slash + 1, equals - slash - 1).toUtf8()
                             + "\" value=\"" + setting.mid(equals + 1).toHtmlEscaped().toUtf8() + "\"/>\n";
        }
        if (!QDir().mkpath(folder))
            return false;
        for (auto model = models.cbegin(); model != models.cend(); ++model) {
            const QByteArray text = "<VidraxModel name=\"" + model.key().toUtf8() + "\" version=\"140212\">\n"
                                    + model.value() + "</VidraxModel>\n";
            if (!ProgramRun::writeFile(folder + QLatin1Char('/') + model.key() + QStringLiteral("Defaults.xml"), text))
                return false;
        }
        return true;
    }

    static QList<QJsonObject> streamsOf(const QJsonObject &probe, const QString &type)
    {
        QList<QJsonObject> streams;
        for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray()) {
            if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
                streams << stream.toObject();
        }
        return streams;
    }

    // "codec:language" of each stream of the type, in file order.
    static QStringList describe(const QJsonObject &probe, const QString &type)
    {
        QStringList texts;
        for (const QJsonObject &stream : streamsOf(probe, type)) {
            const QString language =
                stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("language")).toString();
            texts << stream.value(QStringLiteral("codec_name")).toString() + QLatin1Char(':') + language;
        }
        return texts;
    }

    static QStringList chapterTitles(const QJsonObject &probe)
    {
        QStringList titles;
        for (const QJsonValue &chapter : probe.value(QStringLiteral("chapters")).toArray())
            titles << chapter.toObject().value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString();
        return titles;
    }

private slots:
    void convertsTheSample_data();
    void convertsTheSample();
};

void TestConversions::convertsTheSample_data()
{
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QStringList>("subtitles");
    QTest::addColumn<QStringList>("chapters");
    QTest::addColumn<double>("slack");

    const QStringList chapters{QStringLiteral("Opening"), QStringLiteral("Closing")};
    // The input's subtitles are passed through where the container takes them.
    const QStringList mkv{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                          QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true")};
    const QStringList passthrough{QStringLiteral("MainTabModel/audioHandling=passthrough all")};
    const QStringList reencode{QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                               QStringLiteral("AudioModel/reencodeAudio=true")};
    const QStringList srt{QStringLiteral("subrip:eng")};
    // One frame at 25 frames per second.
    const double frame = 0.04;

    QTest::newRow("x264 mkv, audio passed through")
        << false << (mkv + passthrough) << QStringLiteral("mkv") << QStringLiteral("h264")
        << QStringList{QStringLiteral("aac:eng"), QStringLiteral("ac3:ger")} << srt << chapters << frame;
    QTest::newRow("x264 mkv, audio to aac")
        << false << (mkv + reencode + QStringList{QStringLiteral("AudioModel/audioTargetFormat=aac")})
        << QStringLiteral("mkv") << QStringLiteral("h264")
        << QStringList{QStringLiteral("aac:eng"), QStringLiteral("aac:ger")} << srt << chapters << frame;
    // lame's encoder delay and the padding of its last frame stay in the file.
    QTest::newRow("x264 mkv, audio to mp3")
        << false << (mkv + reencode + QStringList{QStringLiteral("AudioModel/audioTargetFormat=mp3")})
        << QStringLiteral("mkv") << QStringLiteral("h264")
        << QStringList{QStringLiteral("mp3:eng"), QStringLiteral("mp3:ger")} << srt << chapters << 2 * frame;
    QTest::newRow("x264 mkv, audio to opus")
        << false << (mkv + reencode + QStringList{QStringLiteral("AudioModel/audioTargetFormat=opus")})
        << QStringLiteral("mkv") << QStringLiteral("h264")
        << QStringList{QStringLiteral("opus:eng"), QStringLiteral("opus:ger")} << srt << chapters << frame;
    QTest::newRow("x264 mkv, audio to flac")
        << false << (mkv + reencode + QStringList{QStringLiteral("AudioModel/audioTargetFormat=flac")})
        << QStringLiteral("mkv") << QStringLiteral("h264")
        << QStringList{QStringLiteral("flac:eng"), QStringLiteral("flac:ger")} << srt << chapters << frame;
    QTest::newRow("x265 mkv")
        << false << (mkv + passthrough + QStringList{QStringLiteral("MainTabModel/videoHandling=x265")})
        << QStringLiteral("mkv") << QStringLiteral("hevc")
        << QStringList{QStringLiteral("aac:eng"), QStringLiteral("ac3:ger")} << srt << chapters << frame;
    // webm takes neither subtitles nor audio tags.
    QTest::newRow("vp9 opus webm")
        << false << (QStringList{QStringLiteral("GlobalDataModel/defaultContainer=webm"),
                        QStringLiteral("MainTabModel/videoHandling=VP8/9"), QStringLiteral("VP8Model/codec=vp9"),
                        QStringLiteral("VP8Model/codecChoice=VP9")}
            + reencode + QStringList{QStringLiteral("AudioModel/audioTargetFormat=opus")})
        << QStringLiteral("webm") << QStringLiteral("vp9")
        << QStringList{QStringLiteral("opus:"), QStringLiteral("opus:")} << QStringList() << chapters << frame;
    // The analyser reports the clip interlaced, so the automatic choice
    // deinterlaces while decoding; the deinterlacer holds back at most the
    // last frame.
    QTest::newRow("interlaced clip, deinterlaced")
        << true << mkv << QStringLiteral("mkv") << QStringLiteral("h264") << QStringList() << QStringList()
        << QStringList() << frame;
}

void TestConversions::convertsTheSample()
{
    QFETCH(bool, interlaced);
    QFETCH(QStringList, settings);
    QFETCH(QString, extension);
    QFETCH(QString, videoCodec);
    QFETCH(QStringList, audio);
    QFETCH(QStringList, subtitles);
    QFETCH(QStringList, chapters);
    QFETCH(double, slack);
    if (!QFileInfo(ProgramRun::programPath()).isExecutable())
        QSKIP("the Vidrax program is not built in this build folder");
    for (const char *tool : {"ffmpeg", "ffprobe", "x264", "x265", "vpxenc", "mkvmerge", "mkvextract", "mediainfo",
                             "mplayer", "lame", "opusenc", "flac"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP("the tools are not installed");
    }
    const QString sample = interlaced ? TestMedia::interlacedClip() : TestMedia::mkvClip();
    QVERIFY(!sample.isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString clip = dir.filePath(QStringLiteral("sample clip.mkv"));
    QVERIFY(QFile::copy(sample, clip));
    const QString outputFolder = dir.filePath(QStringLiteral("out"));
    const QString tempFolder = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(outputFolder) && QDir().mkpath(tempFolder));
    const QString config = dir.filePath(QStringLiteral("config"));
    QVERIFY(writeDefaults(config + QStringLiteral("/Vidrax"),
                          settings
                              + QStringList{QStringLiteral("GlobalDataModel/defaultOutputPath=") + outputFolder,
                                            QStringLiteral("GlobalDataModel/defaultTempPath=") + tempFolder,
                                            QStringLiteral("MainTabModel/generateOutputName=true"),
                                            QStringLiteral("JobManagerModel/onQueueFinishedDo=close")}));

    QProcess process;
    ProgramRun::prepare(process, config, dir.path());
    process.start(ProgramRun::programPath(), {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), clip});
    QVERIFY(process.waitForStarted(TestTimeouts::ms(10000)));
    // The program closes itself when its queue is done.
    const bool closed = process.waitForFinished(TestTimeouts::ms(60000));
    if (!closed) {
        process.kill();
        process.waitForFinished(TestTimeouts::ms(10000));
    }
    const QByteArray console = process.readAll();
    QVERIFY2(closed, console.constData());
    QVERIFY2(console.contains(" finished!"), console.constData());

    const QString output = outputFolder + QStringLiteral("/sample clip.") + extension;
    QVERIFY2(QFileInfo(output).size() > 0, console.constData());
    const QJsonObject probe = TestMedia::probe(output);
    QVERIFY(!probe.isEmpty());
    const QList<QJsonObject> video = streamsOf(probe, QStringLiteral("video"));
    QCOMPARE(video.size(), 1);
    QCOMPARE(video.first().value(QStringLiteral("codec_name")).toString(), videoCodec);
    if (interlaced) {
        QCOMPARE(video.first().value(QStringLiteral("field_order")).toString(), QStringLiteral("progressive"));
        // The saved queue holds the decoder call the job ran: its filter
        // chain deinterlaces.
        QFile jobs(config + QStringLiteral("/Vidrax/autosavedJobs.xml"));
        QVERIFY(jobs.open(QIODevice::ReadOnly));
        QVERIFY2(jobs.readAll().contains(",yadif="), console.constData());
    }
    QCOMPARE(describe(probe, QStringLiteral("audio")), audio);
    QCOMPARE(describe(probe, QStringLiteral("subtitle")), subtitles);
    QCOMPARE(chapterTitles(probe), chapters);
    // 2 s, within the row's slack.
    const double duration =
        probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(qAbs(duration - 2.0) <= slack + 1e-6, qPrintable(QString::number(duration)));
}

QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
