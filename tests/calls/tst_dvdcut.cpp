// A DVD title cut by time: mencoder reads the title from its start up to the
// cut's end frame and the encoder drops the frames before the cut, so the
// pictures start at the cut, not at the next picture group. Call forms in
// tables, and the real mencoder and x264 on a DVD folder made by dvdauthor,
// whose first encoded picture is compared with the source's picture at the
// cut.
#include "MencoderFixtures.h"

#include "calls/mencoder/MencoderDecoderCall.h"
#include "calls/video/EncoderSeek.h"
#include "core/CommandText.h"
#include "core/messaging/MessageTypes.h"
#include "input/DvdAuthoring.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace MencoderFixtures;

namespace {

const QVariantHash cutSixToThirteen{{"cut", true},
                                    {"cutStartTime", "6"},
                                    {"cutEndTime", "13"},
                                    {"selectionStartTime", "0"},
                                    {"selectionEndTime", "21"}};

QString dvdDecoderCall(CallSetup &setup, const QString &encoderName, int &skipFrames)
{
    setup.main.DVDSupport = true;
    VideoCallContext context = setup.context();
    const QString call = generateMencoderVideoDecoderCall(context, true, encoderName, "i420", false, false);
    skipFrames = context.encoderSkipFrames;
    return call;
}

// The luma planes of an i420 file's frames.
QVector<QByteArray> lumaPlanes(const QString &path, int width, int height)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    const int frameSize = width * height * 3 / 2;
    QVector<QByteArray> planes;
    for (int at = 0; at + frameSize <= all.size(); at += frameSize)
        planes << all.mid(at, width * height);
    return planes;
}

bool decodeToI420(const QString &input, const QString &output)
{
    return CommandRun::run(CommandText::join({"ffmpeg", "-v", "error", "-y", "-i", input, "-f", "rawvideo",
                                              "-pix_fmt", "yuv420p", output}))
        .succeeded();
}

} // namespace

class TestDvdCut : public QObject
{
    Q_OBJECT

private slots:
    void framesSkippedByEncoder_data()
    {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("x264") << QStringList{"x264 --crf 20 --output \"/o/a b.264\" -"} << 150
                              << QStringList{"x264 --seek 150 --crf 20 --output \"/o/a b.264\" -"};
        QTest::newRow("x264, both passes")
            << QStringList{"x264 --pass 1 -o /dev/null -", "x264 --pass 2 -o /o/v.264 -"} << 7
            << QStringList{"x264 --seek 7 --pass 1 -o /dev/null -", "x264 --seek 7 --pass 2 -o /o/v.264 -"};
        QTest::newRow("x265") << QStringList{"x265 --input - --output /o/v.265"} << 180
                              << QStringList{"x265 --seek 180 --input - --output /o/v.265"};
        QTest::newRow("vpxenc") << QStringList{"vpxenc --codec=vp9 -o /o/v.webm -"} << 151
                                << QStringList{"vpxenc --skip=151 --codec=vp9 -o /o/v.webm -"};
        QTest::newRow("nothing to drop") << QStringList{"kvazaar -i - -o /o/v.265"} << 0
                                         << QStringList{"kvazaar -i - -o /o/v.265"};
        // An encoder that cannot drop frames would start before the cut.
        QTest::newRow("kvazaar refused") << QStringList{"kvazaar -i - -o /o/v.265"} << 5 << QStringList{};
        QTest::newRow("one pass of another program refused")
            << QStringList{"x264 --pass 1 -o /dev/null -", "ffmpeg -i - /o/v.mkv"} << 5 << QStringList{};
    }
    void framesSkippedByEncoder()
    {
        QFETCH(QStringList, calls);
        QFETCH(int, frames);
        QFETCH(QStringList, expected);
        MessageRecorder messages;
        QCOMPARE(withFramesSkipped(calls, frames), expected);
        QCOMPARE(messages.texts(ERROR).isEmpty(), !expected.isEmpty());
    }

    // The frames are counted at the rate mencoder hands on: the title's, or
    // the rate its inverse telecine makes. One picture more on both ends:
    // mencoder reading a title hands one in front of the title's first.
    void dvdCutCountsFramesAtTheOutputRate_data()
    {
        QTest::addColumn<QVariantHash>("filtering");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("endFrame");
        QVariantHash pal = cutSixToThirteen;
        QTest::newRow("PAL 25") << pal << 151 << 326;
        QVariantHash ntsc = cutSixToThirteen;
        ntsc.insert("deinterlaceFramerate", "29.97");
        ntsc.insert("outputFramerate", "30000/1001");
        QTest::newRow("NTSC 29.97") << ntsc << 181 << 391;
        QVariantHash film = ntsc;
        film.insert("scaleFramerate", true);
        film.insert("scaleFramerateValue", "23.976 fps");
        film.insert("outputFramerate", "24000/1001");
        QTest::newRow("NTSC lowered to 23.976") << film << 145 << 313;
    }
    void dvdCutCountsFramesAtTheOutputRate()
    {
        QFETCH(QVariantHash, filtering);
        QFETCH(int, skip);
        QFETCH(int, endFrame);
        CallSetup setup("/media/dvd/VIDEO_TS", filtering, {{"Title", "Title_1"}, {"Length", "21"}});
        int skipFrames = -1;
        MessageRecorder messages;
        const QString call = dvdDecoderCall(setup, "x264Model", skipFrames);
        QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join("\n")));
        QCOMPARE(skipFrames, skip);
        QVERIFY2(call.contains(" -frames " + QString::number(endFrame) + " "), qPrintable(call));
        QVERIFY2(!call.contains(" -ss ") && !call.contains("-endpos"), qPrintable(call));
        QVERIFY2(call.startsWith("mencoder ") && call.endsWith(":_*_:NamedPipe PIPE_PLACEHOLDER "), qPrintable(call));
    }

    // An encoder that cannot drop frames keeps mencoder's own seek.
    void encoderWithoutSkipKeepsMencodersSeek()
    {
        CallSetup setup("/media/dvd/VIDEO_TS", cutSixToThirteen, {{"Title", "Title_1"}, {"Length", "21"}});
        int skipFrames = -1;
        const QString call = dvdDecoderCall(setup, "kvazaarModel", skipFrames);
        QCOMPARE(skipFrames, 0);
        QVERIFY2(call.startsWith("mencoder -ss 6 -endpos 7 "), qPrintable(call));
        QVERIFY2(!call.contains(" -frames "), qPrintable(call));
    }

    // The real mencoder reads a dvdauthor title, the real x264 drops the
    // frames before the cut: the first encoded picture is the source's
    // picture at the cut, and the result holds the cut's frames.
    void realDvdCutStartsAtTheCutFrame()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString mpeg = QDir(work.path()).filePath("title.mpg");
        QVERIFY(CommandRun::run(CommandText::join(
                                    {"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                     "testsrc2=size=352x288:rate=25:duration=4", "-f", "lavfi", "-i",
                                     "sine=sample_rate=48000:duration=4", "-target", "pal-dvd", "-s", "352x288",
                                     "-aspect", "4:3", "-b:v", "1000k", "-c:a", "ac3", "-b:a", "192k", mpeg}))
                    .succeeded());
        const QString disc = QDir(work.path()).filePath("disc");
        const QString error = authorPalDvd(disc, {{mpeg, "0"}});
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QVariantHash filtering = cutSixToThirteen;
        filtering.insert("cutStartTime", "1");
        filtering.insert("cutEndTime", "3");
        filtering.insert("selectionEndTime", "4");
        CallSetup setup(QDir(disc).filePath("VIDEO_TS"), filtering, {{"Title", "Title_1"}, {"Length", "4"}});
        int skipFrames = 0;
        QString decoder = dvdDecoderCall(setup, "x264Model", skipFrames);
        QVERIFY(decoder.endsWith(":_*_:NamedPipe PIPE_PLACEHOLDER "));
        decoder.chop(QStringLiteral(":_*_:NamedPipe PIPE_PLACEHOLDER ").size());
        const QString raw = QDir(work.path()).filePath("frames.yuv");
        decoder.replace("-o PIPE_PLACEHOLDER", "-o " + CommandText::quote(raw));
        const CommandRun::Result decoded = CommandRun::run(decoder, work.path());
        QVERIFY2(decoded.succeeded(), qPrintable(decoded.standardError));

        const QString encoded = QDir(work.path()).filePath("cut.264");
        const QStringList encoder = withFramesSkipped(
            {CommandText::join({"x264", "--quiet", "--demuxer", "raw", "--input-res", "352x288", "--fps", "25",
                                "--qp", "0", "-o", encoded, raw})},
            skipFrames);
        QCOMPARE(encoder.size(), 1);
        QVERIFY(CommandRun::run(encoder.first(), work.path()).succeeded());

        const QString cutFrames = QDir(work.path()).filePath("cut.yuv");
        const QString sourceFrames = QDir(work.path()).filePath("source.yuv");
        QVERIFY(decodeToI420(encoded, cutFrames));
        QVERIFY(decodeToI420(mpeg, sourceFrames));
        const QVector<QByteArray> cut = lumaPlanes(cutFrames, 352, 288);
        const QVector<QByteArray> source = lumaPlanes(sourceFrames, 352, 288);
        QCOMPARE(cut.size(), 50);
        QVERIFY(source.size() > 80);
        // The first pictures of a title may decode apart from ffmpeg's; from
        // the cut on they are the same pictures, the one at 1 s first.
        for (int k : {0, 1, 49})
            QVERIFY2(cut.at(k) == source.at(25 + k), qPrintable(QString::number(k)));
    }
};

QTEST_GUILESS_MAIN(TestDvdCut)
#include "tst_dvdcut.moc"
