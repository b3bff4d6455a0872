#include "SyncCheckRun.h"
#include "jobs/execution/ResultCheck.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <QtEndian>

// Where a result's picture ends, measured on real files by the real ffprobe:
// a screen recording's pictures come only on change, so its last ones may
// stand a third of a second apart, and mp4 then gives its picture the length
// of its decoding times, which end that much before the last picture shows.
// A result whose pictures all stand where the source has them passes; one
// that lost its last pictures or shows them too fast still fails.
class TestPictureEnd : public QObject
{
    Q_OBJECT

private slots:
    void sparsePictureEnd_data();
    void sparsePictureEnd();
};

namespace {

// 4 s of the marked picture at 60 fps, kept every 150 ms, at the markers
// every frame and from 3.3 s on every 600 ms: its last two pictures stand
// at 3.32 s and 3.62 s. H.264 with B-frames, in Matroska.
QString sparseSource()
{
    return TestMedia::makeClip(
        QStringLiteral("pictureend-sparse.mkv"),
        QStringList{"-f", "lavfi", "-i", SyncMarkers::video(QStringLiteral("160x90"), QStringLiteral("60"), 4), "-f",
                    "lavfi", "-i", SyncMarkers::beeps(48000, 4), "-vf",
                    "select='between(mod(t,2),0.9,1.3)+not(mod(n,9))*lt(mod(t,2),0.9)+not(mod(n,36))*gt(mod(t,2),1.3)'",
                    "-fps_mode", "vfr", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

// A copy of an mp4 made by ffmpeg whose first track's edit list shows its
// media only until seconds (on the movie's clock): the pictures after are
// in the file, but not shown.
bool endEditAt(const QString &from, const QString &to, double seconds)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    // ffmpeg writes a version 0 list: an empty edit for the late start,
    // then the media; each entry's duration first, in the movie's ms.
    const int at = bytes.indexOf("elst");
    if (at < 0 || bytes.size() < at + 12 || bytes.at(at + 4) != 0)
        return false;
    const quint32 entries = qFromBigEndian<quint32>(bytes.constData() + at + 8);
    if (entries < 1 || entries > 2 || bytes.size() < at + 12 + int(entries) * 12)
        return false;
    const quint32 empty = entries == 2 ? qFromBigEndian<quint32>(bytes.constData() + at + 12) : 0;
    qToBigEndian<quint32>(quint32(std::lround(seconds * 1000)) - empty, bytes.data() + at + 12 + (entries - 1) * 12);
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// ffmpeg's output options that make a result from the sparse source:
// input 0 the source as it is, input 1 the same with its times halved.
const struct
{
    const char *name;
    QStringList options;
} results[] = {
    {"pictureend-right.mp4", {"-map", "0:v", "-map", "0:a", "-c", "copy"}},
    {"pictureend-right.mkv", {"-map", "0:v", "-map", "0:a", "-c", "copy"}},
    // The sound whole beside them.
    {"pictureend-cut.mp4",
     {"-map", "0:v", "-map", "0:a", "-vf", "trim=end=3.4", "-fps_mode", "vfr", "-c:v", "libx264", "-preset", "veryfast",
      "-pix_fmt", "yuv420p", "-c:a", "copy"}},
    {"pictureend-fast.mp4", {"-map", "1:v", "-map", "0:a", "-c", "copy"}},
};

// The result of that name; one ffmpeg run makes them all.
QString resultOf(const QString &source, const QString &name)
{
    QList<QPair<QString, QStringList>> outputs;
    int place = -1;
    for (const auto &result : results) {
        if (name == QLatin1String(result.name))
            place = outputs.size();
        outputs.append({QLatin1String(result.name), result.options});
    }
    if (place < 0)
        return QString();
    return TestMedia::makeClips({"-i", source, "-itsscale", "0.5", "-i", source}, outputs).value(place);
}

} // namespace

void TestPictureEnd::sparsePictureEnd_data()
{
    // The result of the source (in results); whether the check must fail it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wrong");
    // Where the result's edit list ends its picture (0: as ffmpeg wrote it).
    QTest::addColumn<double>("editEnd");
    QTest::newRow("every picture at the source's time, mp4") << "pictureend-right.mp4" << false << 0.0;
    QTest::newRow("every picture at the source's time, mkv") << "pictureend-right.mkv" << false << 0.0;
    QTest::newRow("its last picture cut off, mp4") << "pictureend-cut.mp4" << true << 0.0;
    QTest::newRow("its pictures shown twice as fast, mp4") << "pictureend-fast.mp4" << true << 0.0;
    // Its packets are all there, but those after 3 s are not shown.
    QTest::newRow("every picture at the source's time, its edit list ending at 3 s, mp4")
        << "pictureend-right.mp4" << true << 3.0;
}

void TestPictureEnd::sparsePictureEnd()
{
    QFETCH(QString, name);
    QFETCH(bool, wrong);
    QFETCH(double, editEnd);
    REQUIRE_TOOLS("ffmpeg", "ffprobe");
    const QString source = sparseSource();
    QVERIFY(!source.isEmpty());
    QString result = resultOf(source, name);
    QVERIFY(!result.isEmpty());
    QTemporaryDir folder;
    if (editEnd > 0) {
        const QString edited = folder.filePath(QStringLiteral("edited.mp4"));
        QVERIFY(endEditAt(result, edited, editEnd));
        result = edited;
    }

    // The length the video step records: its 63 frames over the nominal rate.
    ResultSyncCheck::Report report;
    QVERIFY(runSyncCheck(source, result, 63.0 / 60, &report));
    const ResultCheck::Verdict verdict = ResultCheck::judge(report, ResultCheck::Expectations());
    const QString said = QStringLiteral("%1 (picture %2 s to %3 s, the source's %4 s to %5 s)")
                             .arg(verdict.text)
                             .arg(report.resultPictureStart)
                             .arg(report.resultPictureEnd)
                             .arg(report.sourcePictureStart)
                             .arg(report.sourcePictureEnd);
    if (wrong) {
        QVERIFY2(verdict.kind == ResultCheck::Verdict::Wrong, qPrintable(said));
        QVERIFY2(verdict.text.contains(QLatin1String("picture")), qPrintable(said));
        return;
    }
    QVERIFY2(verdict.kind != ResultCheck::Verdict::Wrong, qPrintable(said));
    // The last picture, at 3.62 s, is shown for its frame.
    QVERIFY2(std::abs(report.resultPictureEnd - report.sourcePictureEnd) < 0.05, qPrintable(said));
}

QTEST_GUILESS_MAIN(TestPictureEnd)
#include "tst_pictureend.moc"
