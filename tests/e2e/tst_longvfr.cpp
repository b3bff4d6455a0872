// A long input with irregular frame times (75 minutes of frames of 20 and
// 40 ms, as clips joined end to end have), converted by the real
// program with the real tools: its frame times are far too many for a job's
// record, so they live in a file of the job's. The program is killed while
// the job runs; the next start loads the saved queue whole, and the job runs
// again and finishes. The picture is tiny and plain so that the run is short.
#include "jobs/queue/JobListText.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/SavedFileRecords.h"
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

namespace {

// 75 minutes of frames of 30 ms on average.
constexpr int frames = 75 * 60 * 1000 / 30;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Frames of 20 and 40 ms by turns, in mkvmerge's time code form.
QByteArray irregularTimes()
{
    QByteArray text("# timestamp format v2\n");
    qint64 at = 0;
    for (int i = 0; i < frames; ++i) {
        text += QByteArray::number(at) + '\n';
        at += i % 2 ? 40 : 20;
    }
    return text;
}

// The longest record of a saved queue, in characters.
int longestRecord(const QString &list)
{
    int longest = 0;
    for (const QString &record : QString::fromUtf8(readFile(list)).split(JobListText::separator()))
        longest = qMax(longest, record.size());
    return longest;
}

} // namespace

class TestLongVfr : public EndToEndFixture
{
    Q_OBJECT

public:
    TestLongVfr() : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo"}) {}

private slots:
    void killedLongVariableRateJobIsLoadedAndFinishes();
};

void TestLongVfr::killedLongVariableRateJobIsLoadedAndFinishes()
{
    const QString stream = TestMedia::makeClip(
        QStringLiteral("longvfr.h264"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=c=gray:size=64x64:rate=30"), QStringLiteral("-frames:v"), QString::number(frames),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
         QStringLiteral("-g"), QStringLiteral("250"), QStringLiteral("-threads"), QStringLiteral("1")});
    QVERIFY(!stream.isEmpty());
    QTemporaryDir &dir = folder();
    const QString times = dir.filePath(QStringLiteral("times.txt"));
    QVERIFY(ProgramRun::writeFile(times, irregularTimes()));
    const QString input = dir.filePath(QStringLiteral("long.mkv"));
    QProcess mkvmerge;
    mkvmerge.start(QStandardPaths::findExecutable(QStringLiteral("mkvmerge")),
                   {QStringLiteral("-q"), QStringLiteral("-o"), input, QStringLiteral("--timestamps"),
                    QStringLiteral("0:") + times, stream});
    QVERIFY(mkvmerge.waitForFinished(TestTimeouts::ms(60000)));
    QCOMPARE(mkvmerge.exitCode(), 0);

    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString settings = config + QStringLiteral("/Vidrax");
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp));
    // A constant quantizer spares x264 the rate control's look at what
    // comes: over 150000 frames, an eighth of the test's processor time.
    // One thread: frame threads on so tiny a picture cost x264 (and ffmpeg
    // making the input) four times the processor time of one.
    const QStringList common{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                             QStringLiteral("MainTabModel/audioHandling=ignore"),
                             QStringLiteral("x264Model/encodingTyp=constant quantizer (1-pass)"),
                             QStringLiteral("x264Model/threads=1")};
    QVERIFY(ConversionRun::writeDefaults(settings, ConversionRun::runSettings(out, temp, false) + common));
    KnownTools::copyInto(config);

    // The first run: killed once its job runs and the queue saved says so.
    QProcess first;
    ProgramRun::prepare(first, config, dir.path());
    first.start(ProgramRun::programPath(),
                {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input});
    QVERIFY(first.waitForStarted(TestTimeouts::ms(10000)));
    const QString list = settings + QStringLiteral("/autosavedJobs.xml");
    QElapsedTimer clock;
    clock.start();
    QByteArray console;
    // A killed program can take away after a restart only what its list
    // holds as it saw it come into being: the encode's output.
    const auto encodeRecorded = [&] {
        const QStringList begun = ConversionRun::jobFilesIn(temp, QStringLiteral("*.264"));
        return readFile(list).contains(":*: STARTED :*:") && !begun.isEmpty()
               && SavedFileRecords::holdIdentityOf(list, QFileInfo(begun.first()).fileName());
    };
    while (!encodeRecorded() && first.state() == QProcess::Running && clock.elapsed() < TestTimeouts::ms(180000)) {
        first.waitForReadyRead(200);
        console += first.readAll();
    }
    QVERIFY2(encodeRecorded(), console.constData());
    first.kill();
    QVERIFY(first.waitForFinished(TestTimeouts::ms(10000)));
    // The frame times are read by the job into a file of its own, never
    // into its records.
    QVERIFY2(longestRecord(list) < JobListText::maxRecordLength / 8, qPrintable(QString::number(longestRecord(list))));
    const QStringList kept = ConversionRun::jobFilesIn(temp, QStringLiteral("*.tc"));
    QVERIFY2(kept.size() == 1, qPrintable(ConversionRun::jobFilesIn(temp, QStringLiteral("*")).join(QLatin1Char(' '))));
    const qint64 keptSize = QFileInfo(kept.first()).size();
    QVERIFY2(keptSize > JobListText::maxRecordLength, qPrintable(QString::number(keptSize)));

    // The next start loads the job and runs it, with a small job of its own
    // that starts the queue; the queue's end closes the program.
    QVERIFY(ConversionRun::writeDefaults(settings, ConversionRun::runSettings(out, temp) + common));
    const QString small = dir.filePath(QStringLiteral("small.mkv"));
    QVERIFY(QFile::copy(TestMedia::mkvClip(), small));
    QByteArray second;
    QVERIFY2(ConversionRun::convert(dir.path(), config, small, 300000, second), second.constData());
    QVERIFY2(second.contains("Loaded 1 job(s)"), second.constData());
    QVERIFY2(!second.contains("damaged"), second.constData());
    QVERIFY2(ProgramRun::countOutsideRunSummary(second, " finished!") == 2, second.right(1500).constData());
    const QJsonObject probe = TestMedia::probe(QDir(out).filePath(QStringLiteral("long.mkv")));
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
    QVERIFY2(qAbs(ConversionRun::formatDuration(probe) - frames * 0.030) < 1.0,
             qPrintable(QString::number(ConversionRun::formatDuration(probe))));
}

QTEST_GUILESS_MAIN(TestLongVfr)
#include "tst_longvfr.moc"
