#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The real program converts the sample clip (H.264, AAC "eng" and AC-3 "ger"
// audio, an SRT subtitle, two chapters) as a user would: started with
// "-autoAdd addStart" offscreen, it analyses the clip, creates its jobs, runs
// the queue with the real tools and closes when the queue is done. Each row
// is one start with its own saved defaults; the result is read back with
// ffprobe.
class TestConversions : public EndToEndFixture
{
    Q_OBJECT

public:
    TestConversions()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "x265", "vpxenc", "mkvmerge", "mkvextract", "mediainfo",
                           "mplayer", "lame", "opusenc", "flac"})
    {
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
    // The priming of the input's AAC and of the encoder's (1024 samples
    // each) stays in front of the video, where it was: cutting it off would
    // garble the first frame of sound.
    QTest::newRow("x264 mkv, audio to aac")
        << false << (mkv + reencode + QStringList{QStringLiteral("AudioModel/audioTargetFormat=aac")})
        << QStringLiteral("mkv") << QStringLiteral("h264")
        << QStringList{QStringLiteral("aac:eng"), QStringLiteral("aac:ger")} << srt << chapters << 2 * frame;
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
    QVERIFY(ConversionRun::writeDefaults(config + QStringLiteral("/Vidrax"),
                                         settings + ConversionRun::runSettings(outputFolder, tempFolder)));

    // The program closes itself when its queue is done.
    QByteArray console;
    QVERIFY2(ConversionRun::convert(dir.path(), config, clip, 60000, console), console.constData());

    const QString output = outputFolder + QStringLiteral("/sample clip.") + extension;
    QVERIFY2(QFileInfo(output).size() > 0, console.constData());
    const QJsonObject probe = TestMedia::probe(output);
    QVERIFY(!probe.isEmpty());
    const QList<QJsonObject> video = ConversionRun::streamsOf(probe, QStringLiteral("video"));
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
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("audio")), audio);
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("subtitle")), subtitles);
    QCOMPARE(ConversionRun::chapterTitles(probe), chapters);
    // 2 s, within the row's slack.
    const double duration = ConversionRun::formatDuration(probe);
    QVERIFY2(qAbs(duration - 2.0) <= slack + 1e-6, qPrintable(QString::number(duration)));
}

QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
