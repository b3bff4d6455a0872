#include "SyncCheckRun.h"
#include "jobs/execution/ResultSyncCheck.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <iterator>

// The sync check's own decoding of pictures, with the real ffmpeg, one run
// for both files: per codec (H.264, MPEG-1, MPEG-2 with B-frames, Motion
// JPEG; as source and as result), whole and by windows sought in a program
// stream and in Matroska, a result whose picture lies where the source has
// it measures so in every stretch, and one whose picture was moved is
// measured with that shift against its sound, which is said to lie off by
// it. A cheaper decoding that drops or misplaces pictures (skipped B-frames)
// fails here.
class TestCheckDecoding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void picturesPlacedByTheCheck_data();
    void picturesPlacedByTheCheck();
};

void TestCheckDecoding::initTestCase()
{
    REQUIRE_TOOLS("ffmpeg", "ffprobe");
}

namespace {

const QStringList mpeg2{"-c:v", "mpeg2video", "-b:v", "2M", "-bf", "2", "-c:a", "mp2", "-f", "vob"};
const QStringList mpeg1{"-c:v", "mpeg1video", "-b:v", "1500k", "-c:a", "mp2", "-f", "mpeg"};
const QStringList mjpeg{"-c:v", "mjpeg", "-q:v", "4", "-c:a", "pcm_s16le"};
const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"};
// The sound copied into the program stream, where its muxer puts it.
const QStringList h264mp2{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "mp2"};
const QStringList mpeg2copy{"-c:v", "mpeg2video", "-b:v", "2M", "-bf", "2", "-c:a", "copy", "-f", "vob"};

const struct
{
    const char *tag;
    const char *sourceName;
    const QStringList &sourceCodec; // ffmpeg's output options of the source
    double seconds;
    const char *resultSuffix;
    const QStringList &resultCodec;
    int pictureLate; // ms the result's picture is moved
} decodingRows[] = {
    {"MPEG-2 source, in place", "dec-m2.vob", mpeg2, 5.0, "mkv", h264, 0},
    {"MPEG-2 source, picture 120 ms late", "dec-m2.vob", mpeg2, 5.0, "mkv", h264, 120},
    {"MPEG-2 source by windows, in place", "dec-m2-long.vob", mpeg2, 16.0, "mkv", h264, 0},
    {"MPEG-2 source by windows, picture 80 ms late", "dec-m2-long.vob", mpeg2, 16.0, "mkv", h264, 80},
    {"H.264 source by windows, picture 80 ms late", "dec-h264-long.mkv", h264, 16.0, "mkv", h264, 80},
    {"MPEG-1 source, picture 120 ms late", "dec-m1.mpg", mpeg1, 5.0, "mkv", h264, 120},
    {"Motion JPEG source, in place", "dec-mj.avi", mjpeg, 5.0, "mkv", h264, 0},
    {"Motion JPEG source, picture 120 ms late", "dec-mj.avi", mjpeg, 5.0, "mkv", h264, 120},
    {"MPEG-2 result, in place", "dec-h264.mkv", h264mp2, 5.0, "vob", mpeg2copy, 0},
    {"MPEG-2 result, picture 120 ms late", "dec-h264.mkv", h264mp2, 5.0, "vob", mpeg2copy, 120},
};

// The source of row i. One ffmpeg run makes every row's source, each the
// first seconds of one picture and one sound as long as the longest: the
// picture and the sound at a time don't depend on their length.
QString sourceOf(int i)
{
    double longest = 0;
    QList<QPair<QString, QStringList>> outputs;
    QStringList names;
    for (const auto &row : decodingRows) {
        longest = std::max(longest, row.seconds);
        if (names.contains(QLatin1String(row.sourceName)))
            continue;
        names << QLatin1String(row.sourceName);
        outputs.append({names.last(), QStringList{"-t", QString::number(row.seconds), "-map", "0:v", "-map", "1:a"}
                                          + row.sourceCodec});
    }
    const QStringList sources =
        TestMedia::makeClips({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=320x240:rate=25:duration=%1").arg(longest),
                              "-f", "lavfi", "-i", SyncMarkers::speechLike(48000, longest)},
                             outputs);
    return sources.value(names.indexOf(QLatin1String(decodingRows[i].sourceName)));
}

// The result of row i: its source's picture coded anew (moved where the
// row asks), its sound where the source has it. One ffmpeg run makes every
// row's result, reading each source once as it is and once for each
// offset its rows give its picture.
QString resultOf(int i)
{
    QStringList inputs;
    QStringList read; // each input's source and offset
    const auto input = [&](const QString &source, int late) {
        const QString key = source + QLatin1Char(' ') + QString::number(late);
        if (!read.contains(key)) {
            read << key;
            if (late != 0)
                inputs << "-itsoffset" << QString::number(late / 1000.0);
            inputs << "-i" << source;
        }
        return read.indexOf(key);
    };
    QList<QPair<QString, QStringList>> outputs;
    for (int row = 0; row < int(std::size(decodingRows)); ++row) {
        const QString source = sourceOf(row);
        if (source.isEmpty())
            return QString();
        const int sound = input(source, 0);
        const int picture = input(source, decodingRows[row].pictureLate);
        outputs.append({QStringLiteral("dec-result%1.").arg(row + 1) + QLatin1String(decodingRows[row].resultSuffix),
                        QStringList{"-map", QStringLiteral("%1:v:0").arg(picture), "-map", QStringLiteral("%1:a:0").arg(sound)}
                            + decodingRows[row].resultCodec});
    }
    return TestMedia::makeClips(inputs, outputs).value(i);
}

} // namespace

void TestCheckDecoding::picturesPlacedByTheCheck_data()
{
    QTest::addColumn<int>("row"); // in decodingRows
    for (int i = 0; i < int(std::size(decodingRows)); ++i)
        QTest::newRow(decodingRows[i].tag) << i;
}

void TestCheckDecoding::picturesPlacedByTheCheck()
{
    QFETCH(int, row);
    const double seconds = decodingRows[row].seconds;
    const int pictureLate = decodingRows[row].pictureLate;
    const QString source = sourceOf(row);
    QVERIFY(!source.isEmpty());
    const QString result = resultOf(row);
    QVERIFY(!result.isEmpty());

    ResultSyncCheck::Report report;
    QVERIFY(runSyncCheck(source, result, seconds, &report));
    QVERIFY2(report.notChecked.isEmpty(), qPrintable(report.notChecked));
    QCOMPARE(report.tracks.size(), 1);

    // Every window's picture was matched; against the sound beside it, it
    // lies where it was put, within the check's tolerance. (A program
    // stream's muxer starts both a little later: the picture's own offset
    // is the file's.) By windows, more than one was measured.
    QVERIFY(report.pictureOffsets.size() >= (seconds > ResultSyncCheck::wholeFileSeconds ? 2 : 1));
    QString offsets;
    for (const SyncEstimation::WindowOffsets &stretch : report.tracks.first().stretches) {
        if (stretch.measured)
            offsets += QStringLiteral(" %1/%2").arg(std::lround(stretch.picture * 1000)).arg(std::lround(stretch.audio * 1000));
    }
    for (const double offset : report.pictureOffsets)
        QVERIFY2(!std::isnan(offset), qPrintable(QStringLiteral("picture/sound offsets (ms):") + offsets));
    int measured = 0;
    for (const SyncEstimation::WindowOffsets &stretch : report.tracks.first().stretches) {
        if (!stretch.measured)
            continue;
        ++measured;
        QVERIFY2(std::abs(stretch.picture - stretch.audio - pictureLate / 1000.0) <= report.tolerance + 1e-6,
                 qPrintable(QStringLiteral("picture/sound offsets (ms):") + offsets));
    }
    QVERIFY2(measured >= 2, qPrintable(QStringLiteral("picture/sound offsets (ms):") + offsets));
    // The sound, where the source has it, lies that much early against the
    // moved picture.
    const SyncEstimation::TrackVerdict &verdict = report.tracks.first().verdict;
    const QString said = SyncEstimation::describe(verdict, 1) + QStringLiteral("; picture/sound offsets (ms):") + offsets;
    if (pictureLate == 0) {
        QVERIFY2(verdict.kind == SyncEstimation::TrackVerdict::InSync, qPrintable(said));
    } else {
        QVERIFY2(verdict.kind == SyncEstimation::TrackVerdict::Constant, qPrintable(said));
        QVERIFY2(std::abs(verdict.error + pictureLate / 1000.0) <= report.tolerance + 1e-6, qPrintable(said));
    }
}

QTEST_GUILESS_MAIN(TestCheckDecoding)
#include "tst_checkdecoding.moc"
