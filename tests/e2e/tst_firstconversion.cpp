#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// A user's first conversion: the built-in defaults with only the output and
// temporary folders set, so the container stays mp4, which ffmpeg muxes here
// (Debian has no MP4Box), and every audio stream passed through. The real
// program runs as "-autoAdd addStart" offscreen with the real tools; the
// result is read back with ffprobe.
class TestFirstConversion : public EndToEndFixture
{
    Q_OBJECT

public:
    TestFirstConversion()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "x265", "mkvmerge", "mkvextract", "mediainfo", "mplayer"})
    {
    }

private slots:
    void defaultsGiveAnMp4_data();
    void defaultsGiveAnMp4();
};

void TestFirstConversion::defaultsGiveAnMp4_data()
{
    QTest::addColumn<QString>("inputContainer");
    QTest::addColumn<QStringList>("encoder");
    QTest::addColumn<QString>("videoCodec");
    // One x264 pass, to keep the run short; x265's default is one pass already.
    const QStringList x264{QStringLiteral("MainTabModel/videoHandling=x264"),
                           QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)")};
    QTest::newRow("x264") << QStringLiteral("mkv") << x264 << QStringLiteral("h264");
    QTest::newRow("x265") << QStringLiteral("mkv") << QStringList{QStringLiteral("MainTabModel/videoHandling=x265")}
                          << QStringLiteral("hevc");
    // The audio of an mp4 input is copied out by ffmpeg, as MP4Box is missing.
    QTest::newRow("x264 from an mp4") << QStringLiteral("mp4") << x264 << QStringLiteral("h264");
}

// The defaults give an mp4 from every encoder, x265 too: no check of a
// muxer that is not going to mux (MP4Box) refuses the job before queueing.
void TestFirstConversion::defaultsGiveAnMp4()
{
    QFETCH(QString, inputContainer);
    QFETCH(QStringList, encoder);
    QFETCH(QString, videoCodec);

    // The HEVC rule asks for a frame size in multiples of 8.
    const QString clip = TestMedia::makeClip(
        QStringLiteral("firstconversion.") + inputContainer,
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=160x96:rate=25:duration=2"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:sample_rate=48000:duration=2"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=660:sample_rate=48000:duration=2"),
         QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"),
         QStringLiteral("-map"), QStringLiteral("2:a"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a:0"), QStringLiteral("aac"),
         QStringLiteral("-c:a:1"), QStringLiteral("ac3"), QStringLiteral("-metadata:s:a:0"),
         QStringLiteral("language=eng"), QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=ger")});
    QVERIFY(!clip.isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString outputFolder = dir.filePath(QStringLiteral("out"));
    const QString tempFolder = dir.filePath(QStringLiteral("temp"));
    const QString configFolder = dir.filePath(QStringLiteral("config"));
    const QString input = dir.filePath(QStringLiteral("first clip.") + inputContainer);
    QVERIFY(QDir().mkpath(outputFolder) && QDir().mkpath(tempFolder) && QFile::copy(clip, input));
    QVERIFY(ConversionRun::writeDefaults(
        configFolder + QStringLiteral("/Vidrax"),
        ConversionRun::runSettings(outputFolder, tempFolder)
            + QStringList{QStringLiteral("MainTabModel/audioHandling=passthrough all")} + encoder));

    QByteArray console;
    const bool converted = ConversionRun::convert(dir.path(), configFolder, input, 60000, console, {},
                                                  ConversionRun::Start::First);
    QVERIFY2(converted, console.constData());
    // No refusal, warning or notice about MP4Box: it plays no part here.
    QVERIFY2(!QString::fromUtf8(console).contains(QLatin1String("mp4box"), Qt::CaseInsensitive), console.constData());

    const QString output = QDir(outputFolder).filePath(QStringLiteral("first clip.mp4"));
    QVERIFY2(QFileInfo(output).size() > 0, qPrintable(QDir(outputFolder).entryList(QDir::Files).join(", ")));
    const QJsonObject probe = TestMedia::probe(output);
    QVERIFY2(probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString().contains(
                 QLatin1String("mp4")),
             qPrintable(output));
    QStringList videoCodecs;
    for (const QJsonObject &stream : ConversionRun::streamsOf(probe, QStringLiteral("video")))
        videoCodecs << stream.value(QStringLiteral("codec_name")).toString();
    QCOMPARE(videoCodecs, QStringList{videoCodec});
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("audio")),
             (QStringList{QStringLiteral("aac:eng"), QStringLiteral("ac3:ger")}));
    const double duration = ConversionRun::formatDuration(probe);
    QVERIFY2(qAbs(duration - 2.0) < 0.1, qPrintable(QString::number(duration)));
}

QTEST_GUILESS_MAIN(TestFirstConversion)
#include "tst_firstconversion.moc"
