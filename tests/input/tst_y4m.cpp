/*
 * Runs the raw analyser on YUV4MPEG2 files, mostly built in memory, and compares the values it
 * reports with numbers worked out from header and frame count. Errors in the input are reported
 * before start() returns, while a readable file is counted in a thread of the global pool and its
 * result reaches the caller through the event loop. The tests therefore check the signal at once
 * after a failure and wait for it otherwise. Two tests use files large enough that the count is
 * still going on when they look at it or delete the analyser.
 */
#include "input/AnalyserTestKit.h"
#include "input/InputTestFiles.h"

#include "core/helpers/Sizes.h"
#include "input/analysers/RawAnalyser.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

using Values = QHash<QString, QString>;

namespace {

// A YUV4MPEG2 file: the header line, then frames of "FRAME\n" plus one
// picture each, filled with the given byte pattern.
QByteArray y4m(const QByteArray &header, int frames, int pictureSize, const QByteArray &pattern = "\x10")
{
    // The pattern is repeated past the size and then cut: 48 bytes of "FRAME" are ten repeats, 50
    // bytes, less two. The pattern needs at least one byte, or the loop would not end. With 0
    // frames the result is the header line alone.
    QByteArray picture;
    while (picture.size() < pictureSize)
        picture += pattern;
    picture.truncate(pictureSize);
    QByteArray file = header + '\n';
    for (int i = 0; i < frames; ++i)
        file += "FRAME\n" + picture;
    return file;
}

// A file of many small frames, so that counting them takes a while.
QString writeLargeY4m(const QTemporaryDir &folder, int frames)
{
    // Frames are written in blocks of 1000, so a count that is not a multiple of 1000 is rounded
    // up; callers comparing the count have to pass whole thousands. A frame is 6 + 96 = 102 bytes,
    // which makes about 20 MB for 200000 frames. An empty path means that the file could not be
    // opened or written. The file lives only as long as the folder passed in.
    const QString path = folder.filePath(QStringLiteral("large.y4m"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    const QByteArray frame = "FRAME\n" + QByteArray(8 * 8 * 3 / 2, '\x10');
    QByteArray block;
    for (int i = 0; i < 1000; ++i)
        block += frame;
    bool ok = file.write("YUV4MPEG2 W8 H8 F25:1 A1:1 C420jpeg\n") > 0;
    for (int written = 0; ok && written < frames; written += 1000)
        ok = file.write(block) == block.size();
    return ok ? path : QString();
}

} // namespace

class TestY4m : public QObject
{
    Q_OBJECT
private slots:
    void realClip();
    void headers_data();
    void headers();
    void frameMarkersInPictureDataAreNotFrames();
    void failures_data();
    void failures();
    void eventLoopServesWhileLargeFileIsCounted();
    void deletingTheAnalyserWhileItCountsIsSafe();
};

void TestY4m::realClip()
{
    const QString clip = TestMedia::y4mClip();
    QVERIFY(!clip.isEmpty());
    RawAnalyser analyser;
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(clip);
    QCOMPARE(waitForFinished(finished, TestTimeouts::ms(10000)), 1);
    QVERIFY(!analyser.runFailed());
    QCOMPARE(analyser.value("video_format"), QStringLiteral("jpeg"));
    QCOMPARE(analyser.value("video_width"), QStringLiteral("320"));
    QCOMPARE(analyser.value("video_height"), QStringLiteral("240"));
    QCOMPARE(analyser.value("video_color"), QStringLiteral("4:2:0"));
    QCOMPARE(analyser.value("video_fps"), QStringLiteral("25"));
    QCOMPARE(analyser.value("video_aspectRatio"), QStringLiteral("1:1"));
    QCOMPARE(analyser.value("video_framecount"), QStringLiteral("10"));
    QCOMPARE(analyser.value("video_length"), QStringLiteral("0.4"));
    // The bitrate is taken from the size of the whole file, header and frame markers included,
    // over 10 / 25 = 0.4 s.
    QCOMPARE(analyser.value("video_bitrate"), QString::number(bitrateForSize(QFileInfo(clip).size(), 0.4)));
}

void TestY4m::headers_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("pictureSize");
    QTest::addColumn<Values>("expected");
    // The C tag supplies two values, the format "jpeg" and the colour "4:2:0". The length is 3 /
    // 25 = 0.12 s. The picture size of a row has to fit its header, here one full plane and two
    // quarter planes.
    QTest::newRow("PAL jpeg") << QByteArray("YUV4MPEG2 W720 H576 F25:1 Ip A128:117 C420jpeg XYSCSS=420JPEG") << 3
                              << 720 * 576 * 3 / 2
                              << Values{{"video_format", "jpeg"},     {"video_width", "720"},
                                        {"video_height", "576"},      {"video_color", "4:2:0"},
                                        {"video_fps", "25"},          {"video_aspectRatio", "128:117"},
                                        {"video_framecount", "3"},    {"video_length", "0.12"}};
    // The length comes from the rounded rate: 2 / 29.97 is 0.0667334, where the exact 2 * 1001 /
    // 30000 would print as 0.0667333. An unknown aspect of 0:0 is reported as 1:1, and as the last
    // tag it has no space after it to end it. The variant mpeg2 is not kept as a format, unlike
    // jpeg and paldv.
    QTest::newRow("NTSC, unknown aspect last") << QByteArray("YUV4MPEG2 W4 H2 F30000:1001 C420mpeg2 A0:0") << 2
                                               << 4 * 2 + 2 * 2 * 1
                                               << Values{{"video_format", "y4m"},      {"video_width", "4"},
                                                         {"video_height", "2"},        {"video_color", "4:2:0"},
                                                         {"video_fps", "29.97"},       {"video_aspectRatio", "1:1"},
                                                         {"video_framecount", "2"},    {"video_length", "0.0667334"}};
    // Without a colon the number itself is the rate. 4:4:4 has three full planes, 2 * 2 * 3 = 12
    // bytes.
    QTest::newRow("rate without colon") << QByteArray("YUV4MPEG2 W2 H2 F25 A1:1 C444") << 5 << 12
                                        << Values{{"video_format", "y4m"},   {"video_width", "2"},
                                                  {"video_height", "2"},     {"video_color", "4:4:4"},
                                                  {"video_fps", "25"},       {"video_aspectRatio", "1:1"},
                                                  {"video_framecount", "5"}, {"video_length", "0.2"}};
    // A denominator of 0 gives a rate of 0, and length and bitrate follow as 0 instead of the
    // result of a division by zero. The frame is still counted.
    QTest::newRow("zero rate") << QByteArray("YUV4MPEG2 W2 H2 F25:0 A1:1 C422") << 1 << 8
                               << Values{{"video_format", "y4m"},   {"video_width", "2"},
                                         {"video_height", "2"},     {"video_color", "4:2:2"},
                                         {"video_fps", "0"},        {"video_aspectRatio", "1:1"},
                                         {"video_framecount", "1"}, {"video_length", "0"},
                                         {"video_bitrate", "0"}};
    // With no frames the picture size goes unused. The length is 0, so the bitrate has to be 0 as
    // well and not a size divided by zero.
    QTest::newRow("header only") << QByteArray("YUV4MPEG2 W2 H2 F25:1 A1:1 C420paldv") << 0 << 6
                                 << Values{{"video_format", "paldv"}, {"video_width", "2"},
                                           {"video_height", "2"},     {"video_color", "4:2:0"},
                                           {"video_fps", "25"},       {"video_aspectRatio", "1:1"},
                                           {"video_framecount", "0"}, {"video_length", "0"},
                                           {"video_bitrate", "0"}};
    // Samples of 10 bits take two bytes each, so a picture is 24 bytes instead of 12; the count of
    // 4 comes out right only if the analyser allows for that. The C tag standing first shows that
    // tags are found by their letter and not by position.
    QTest::newRow("10 bit, tags in another order") << QByteArray("YUV4MPEG2 C420p10 H2 W4 A1:1 F50:1 Ip") << 4
                                                   << (4 * 2 + 2 * 2 * 1) * 2
                                                   << Values{{"video_format", "y4m"},   {"video_width", "4"},
                                                             {"video_height", "2"},     {"video_color", "4:2:0"},
                                                             {"video_fps", "50"},       {"video_aspectRatio", "1:1"},
                                                             {"video_framecount", "4"}, {"video_length", "0.08"}};
}

void TestY4m::headers()
{
    QFETCH(QByteArray, header);
    QFETCH(int, frames);
    QFETCH(int, pictureSize);
    // QFETCH is a macro, and the comma in QHash<QString, QString> would split its argument in two;
    // the alias Values avoids that.
    QFETCH(Values, expected);
    QTemporaryDir folder;
    const QString path = writeFile(folder, QStringLiteral("clip.y4m"), y4m(header, frames, pictureSize));
    QVERIFY(!path.isEmpty());
    RawAnalyser analyser;
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(path);
    QCOMPARE(waitForFinished(finished, TestTimeouts::ms(10000)), 1);
    // Only the keys named in the row are compared. Rows that leave out the bitrate are covered by
    // the check below that it is not empty.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(analyser.value(it.key()) == it.value(),
                 qPrintable(it.key() + ": " + analyser.value(it.key()) + " != " + it.value()));
    // Qt reads the texts "inf" and "nan" as numbers, so a length divided by a zero rate would be
    // caught here.
    QVERIFY(qIsFinite(analyser.value("video_length").toDouble()));
    QVERIFY(!analyser.value("video_bitrate").isEmpty());
}

void TestY4m::frameMarkersInPictureDataAreNotFrames()
{
    // Picture bytes that spell "FRAME" again and again, and a last frame cut
    // short by the end of the file.
    QTemporaryDir folder;
    // A picture is 8 * 4 * 3 / 2 = 48 bytes. Searching the file for the word would find many more
    // than the three real markers.
    QByteArray content = y4m("YUV4MPEG2 W8 H4 F25:1 A1:1 C420jpeg", 3, 48, "FRAME");
    // Only 10 of the 48 picture bytes follow this marker, so the frame doesn't count and the
    // length stays 3 / 25 = 0.12 s.
    content += "FRAME\nFRAMEFRAME";
    const QString path = writeFile(folder, QStringLiteral("tricky.y4m"), content);
    RawAnalyser analyser;
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(path);
    QCOMPARE(waitForFinished(finished, TestTimeouts::ms(10000)), 1);
    QCOMPARE(analyser.value("video_framecount"), QStringLiteral("3"));
    QCOMPARE(analyser.value("video_length"), QStringLiteral("0.12"));
}

void TestY4m::failures_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<bool>("emptyInput");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty input") << QByteArray() << true << "Raw analyser called with an empty input!";
    QTest::newRow("missing file") << QByteArray() << false << "%1 does not exist.";
    // The text ends with a line break so that there is a complete first line to read; it is the
    // content of that line that gets refused.
    QTest::newRow("not YUV4MPEG2") << QByteArray("RIFF....WAVEfmt \n") << false
                                   << "Sorry, only supporting, YUV4MPEG2 raw atm.";
}

void TestY4m::failures()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, emptyInput);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("in.yuv"));
    // The file is written only for rows with content. For the missing file the path is still
    // passed on, but nothing exists there.
    if (!content.isEmpty())
        QVERIFY(!writeFile(folder, QStringLiteral("in.yuv"), content).isEmpty());
    if (emptyInput)
        path.clear();
    // Set up before the run, since the error is reported while start() is still executing.
    MessageRecorder messages;
    RawAnalyser analyser;
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(path);
    // No waiting here: these errors are found before any counting begins, so the signal has
    // already been emitted when start() returns.
    QCOMPARE(finished.count(), 1);
    QVERIFY(analyser.runFailed());
    // Exactly one error is expected. The path is filled in only where the text has a place for it,
    // because QString::arg() prints a warning when it finds no marker.
    QCOMPARE(messages.texts(ERROR), QStringList{error.contains("%1") ? error.arg(path) : error});
    // A failed run leaves no input and no values behind that could be taken for a result.
    QCOMPARE(analyser.input(), QString());
    QCOMPARE(analyser.value("video_framecount"), QString());
}

// The count runs beside the event loop: start() returns before it ends, the
// thread that called start() keeps handling events meanwhile, and the result
// is the one the file holds.
void TestY4m::eventLoopServesWhileLargeFileIsCounted()
{
    QTemporaryDir folder;
    const int frames = 200000;
    const QString path = writeLargeY4m(folder, frames);
    QVERIFY(!path.isEmpty());
    RawAnalyser analyser;
    QSignalSpy finished(&analyser, &Analyser::finished);
    int ticksWhileCounting = 0;
    QTimer ticker;
    // An interval of 0 fires on each turn of the event loop. If the count ran in the calling
    // thread, the timer would get no turn before the signal and the tick count would stay 0.
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (finished.isEmpty())
            ++ticksWhileCounting;
    });
    ticker.start();
    analyser.start(path);
    // Looked at before the event loop runs again, so this shows that start() itself did not wait
    // for the count.
    QCOMPARE(finished.count(), 0);
    QVERIFY(analyser.isRunning());
    QCOMPARE(waitForFinished(finished, TestTimeouts::ms(60000)), 1);
    QVERIFY(ticksWhileCounting > 0);
    QVERIFY(!analyser.runFailed());
    QCOMPARE(analyser.value("video_framecount"), QString::number(frames));
    // 200000 / 25 is 8000 s, printed with up to six significant digits like the lengths in the
    // header rows.
    QCOMPARE(analyser.value("video_length"), QString::number(frames / 25.0, 'g', 6));
    QVERIFY(!analyser.isRunning());
}

void TestY4m::deletingTheAnalyserWhileItCountsIsSafe()
{
    QTemporaryDir folder;
    const QString path = writeLargeY4m(folder, 100000);
    QVERIFY(!path.isEmpty());
    // Created with new so that it can be deleted in the middle of the run. The spy outlives it and
    // keeps its list, which the last check reads.
    auto *analyser = new RawAnalyser;
    QSignalSpy finished(analyser, &Analyser::finished);
    analyser->start(path);
    delete analyser;
    // The count ends on its own; its result finds nobody.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestTimeouts::ms(60000)));
    // Delivers whatever the finished count may have queued. Without this step the check below
    // would pass merely because no event had been handled yet.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(finished.count(), 0);
}

// A QCoreApplication is enough for the timer and the posted events, so the test needs no display.
// The moc file is included after it because the class with Q_OBJECT is declared in this source and
// not in a header.
QTEST_GUILESS_MAIN(TestY4m)
#include "tst_y4m.moc"
