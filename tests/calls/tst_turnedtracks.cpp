/*
 * Builds clips with known turns or frame times, runs the generated command lines on them with the
 * installed tools, and judges the files that come out. In the first test the clip and its reported
 * turn go into a fixture, the fixture's context gives one decoder call, and that call is
 * redirected to a raw file whose size and first picture are compared with a reference. In the
 * second, a stream and a list of times go through the muxing calls in their given order, and the
 * finished mp4 is read back. The turned clips share one temporary folder across data rows, while
 * the mp4 test makes its own folder per row.
 */
#include "DecoderCallFixture.h"

#include "calls/decoder/DecoderCalls.h"
#include "calls/muxing/FFmpegMuxing.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/InputComparison.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The decoder calls of a track that asks to be shown turned, run with the
// real mencoder and ffmpeg: the frames they deliver are the picture as a
// player shows the input (ffmpeg's own turning of the input is the
// reference), turned further by the user's own rotation, and of the turned
// size. And the mp4 road of a stream with frame times: it takes them.
class TestTurnedTracks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodersDeliverThePictureAsShown_data();
    void decodersDeliverThePictureAsShown();
    void mp4TakesTheFrameTimes_data();
    void mp4TakesTheFrameTimes();

private:
    // Lives as long as the test object, so a turned clip made for one data row is still there for
    // the next. The raw frames go to one fixed name in it and have to be removed between rows.
    QTemporaryDir m_work;
};

namespace {

// Gives an empty string when the name is not on the search path, which is why the tests name their
// tools in REQUIRE_TOOLS before anything is run.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// False on a tool that doesn't start, outlasts the time limit, crashes or reports failure.
// mkvmerge exits with 1 when it only had warnings and still wrote its file, so 1 passes for it and
// for no other program.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(tool(qPrintable(program)), arguments);
    return process.waitForFinished(TestTimeouts::ms(60000)) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() <= (program == QLatin1String("mkvmerge") ? 1 : 0);
}

// The decoder's raw frames go into a file instead of the pipe.
QString turnedWritingTo(const QString &call, const QString &path)
{
    // Splitting and joining by the command's own quoting keeps a path with spaces one argument.
    QStringList arguments = CommandText::splitArguments(call);
    // The search matches a whole argument, so mencoder's "-ovc" is not taken for "-o". The value
    // after "-o" is replaced: "-o -" becomes "-o" and the path.
    const int output = arguments.indexOf(QStringLiteral("-o"));
    if (output >= 0)
        arguments[output + 1] = path;
    else
        arguments.last() = path; // ffmpeg writes to its last argument
    return CommandText::join(arguments);
}

// The first frame of raw 4:2:0 video as pictureAt gives a file's.
QByteArray rawPicture(const QString &path, int width, int height)
{
    // Raw video has no header, so the pixel format and size must be told to ffmpeg before "-i"; a
    // wrong width would shear the picture. The result is 16 x 16 grey bytes, 256 in all, or an
    // empty array when ffmpeg reports a problem.
    QString problem;
    const QByteArray picture = InputComparison::toolOutput(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-s"),
         QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("-i"), path, QStringLiteral("-frames:v"),
         QStringLiteral("1"), QStringLiteral("-vf"), QStringLiteral("scale=16:16:flags=area,format=gray"),
         QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")},
        &problem);
    return problem.isEmpty() ? picture : QByteArray();
}

} // namespace

void TestTurnedTracks::initTestCase()
{
    loadResources();
    QVERIFY(m_work.isValid());
}

void TestTurnedTracks::decodersDeliverThePictureAsShown_data()
{
    QTest::addColumn<QString>("roll");    // Matroska's roll of the input, counter-clockwise
    QTest::addColumn<int>("turn");        // the same as the analysis reports it, clockwise
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<bool>("asShown");    // else as stored: the user turned it back
    QTest::addColumn<QString>("size");

    using L = QStringList;
    // The two columns count in opposite directions: a roll of -90 is 90 clockwise, and a roll of
    // 90 is 360 - 90 = 270 clockwise. Quarter turns swap 320x240 to 240x320, a half turn keeps it.
    QTest::newRow("upright phone, mencoder") << "-90" << 90 << L{} << "mencoder" << true << "240x320";
    QTest::newRow("turned the other way, mencoder") << "90" << 270 << L{} << "mencoder" << true << "240x320";
    QTest::newRow("upside down, mencoder") << "180" << 180 << L{} << "mencoder" << true << "320x240";
    QTest::newRow("upright phone, ffmpeg") << "-90" << 90 << L{"g:preferFFmpeg=true"} << "ffmpeg" << true
                                           << "240x320";
    // The user's 90 counter-clockwise cancels the track's 90 clockwise, so the stored 320x240
    // picture is expected.
    QTest::newRow("turned back by the user, ffmpeg")
        << "-90" << 90 << L{"g:preferFFmpeg=true", "f:rotate=true", "f:rotateValue=90ccw"} << "ffmpeg" << false
        << "320x240";
    QTest::newRow("upside down, ffmpeg") << "180" << 180 << L{"g:preferFFmpeg=true"} << "ffmpeg" << true
                                         << "320x240";
}

void TestTurnedTracks::decodersDeliverThePictureAsShown()
{
    QFETCH(QString, roll);
    QFETCH(int, turn);
    QFETCH(QStringList, settings);
    QFETCH(QString, decoder);
    QFETCH(bool, asShown);
    QFETCH(QString, size);
    REQUIRE_TOOLS("mencoder", "ffmpeg", "mkvmerge");
    const QString stored = TestMedia::makeClip(
        QStringLiteral("stored.mkv"),
        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-c:v", "libx264", "-preset", "ultrafast"});
    QVERIFY(!stored.isEmpty());
    // Named after the roll, so rows with the same roll share one clip. mkvmerge copies the coded
    // pictures and only adds the roll for track 0.
    const QString clip = m_work.filePath(QStringLiteral("turned %1.mkv").arg(roll));
    QVERIFY(QFileInfo::exists(clip)
            || run(QStringLiteral("mkvmerge"), {QStringLiteral("-q"), QStringLiteral("-o"), clip,
                                               QStringLiteral("--projection-pose-roll"), QStringLiteral("0:") + roll,
                                               stored}));

    // The source as job generation hands it over after the analysis.
    RealFilteringFixture fixture(QStringLiteral("x264Model"), clip);
    fixture.setStream(QStringLiteral("Rotation"), QString::number(turn));
    fixture.setStream(QStringLiteral("ffmpegID"), QStringLiteral("0"));
    fixture.setFiltering(QStringLiteral("inputRotation"), turn);
    fixture.apply(settings);
    VideoCallContext context = fixture.context();
    const QString call = generateDecoderCall(context);
    // Without this check a row could pass with the other decoder and prove nothing about the one
    // it names.
    QVERIFY2(call.startsWith(decoder + QLatin1Char(' ')), qPrintable(call));

    const QString raw = m_work.filePath(QStringLiteral("frames.yuv"));
    // Frames left by an earlier row would otherwise be judged if this call wrote nothing.
    QFile::remove(raw);
    const CommandRun::Result result = CommandRun::run(turnedWritingTo(call, raw), m_work.path());
    QVERIFY2(result.succeeded(), qPrintable(call + QLatin1Char('\n') + result.standardError));
    // 4:2:0 takes one and a half bytes per pixel: 25 x 240 x 320 x 3 / 2 = 2880000. The count is
    // the same for 320x240, so it only proves whole frames; a swapped size shows up in the picture
    // comparison, which reads the frames with this width.
    const int width = size.section(QLatin1Char('x'), 0, 0).toInt();
    const int height = size.section(QLatin1Char('x'), 1).toInt();
    // 25 whole frames of that size.
    QCOMPARE(QFileInfo(raw).size(), qint64(25) * width * height * 3 / 2);

    // ffmpeg turns the input as players do; as stored it shows it unturned.
    QString problem;
    // "-noautorotate" is an input option and only works in front of "-i".
    const QByteArray reference = InputComparison::toolOutput(
        QStringLiteral("ffmpeg"),
        QStringList{QStringLiteral("-v"), QStringLiteral("error")}
            + (asShown ? QStringList() : QStringList{QStringLiteral("-noautorotate")})
            + QStringList{QStringLiteral("-i"), clip, QStringLiteral("-frames:v"), QStringLiteral("1"),
                          QStringLiteral("-vf"), QStringLiteral("scale=16:16:flags=area,format=gray"),
                          QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")},
        &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Averaging down to 16 x 16 evens out small scaling and rounding differences, while a wrong
    // turn moves whole areas of the test pattern.
    const double difference = InputComparison::pictureDifference(rawPicture(raw, width, height), reference);
    QVERIFY2(difference < 12, qPrintable(QString::number(difference)));
}

void TestTurnedTracks::mp4TakesTheFrameTimes_data()
{
    QTest::addColumn<QString>("stream");
    QTest::newRow("raw H.264") << "video.264";
    QTest::newRow("VP9 in IVF") << "video.ivf";
}

// A stream whose time code file stands before it in the list is put into
// Matroska with those times, so ffmpeg copies them into the mp4.
void TestTurnedTracks::mp4TakesTheFrameTimes()
{
    QFETCH(QString, stream);
    REQUIRE_TOOLS("ffmpeg", "mkvmerge");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString video = work.filePath(stream);
    const bool h264 = stream.endsWith(QLatin1String(".264"));
    QVERIFY(run(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                 QStringLiteral("-i"), QStringLiteral("testsrc2=size=160x120:rate=25"), QStringLiteral("-frames:v"),
                 QStringLiteral("20"), QStringLiteral("-c:v"),
                 h264 ? QStringLiteral("libx264") : QStringLiteral("libvpx-vp9"), video}));
    // Ten frames 40 ms apart, then ten 100 ms apart: 1.4 s long.
    QString times = QStringLiteral("# timecode format v2\n");
    // Frame 9 starts at 360, frame 10 at 400, frame 11 at 500 and frame 19 at 1300 ms. With 100 ms
    // for the last frame that makes 1.4 s, where 20 frames at a constant 25 fps would last 0.8 s.
    for (int frame = 0; frame < 20; ++frame)
        times += QString::number(frame < 10 ? frame * 40 : 400 + (frame - 10) * 100) + QLatin1Char('\n');
    const QString timecodes = work.filePath(QStringLiteral("times.tc"));
    QFile file(timecodes);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(times.toUtf8()) > 0);
    // Flushes the times to disk before another process reads them.
    file.close();

    const QString output = work.filePath(QStringLiteral("film.mp4"));
    // The entry is read by position, so it needs all its fields, empty ones included, before
    // single ones are filled in.
    QStringList fields;
    for (int i = 0; i < CallInfo::Count; ++i)
        fields << QString();
    fields[CallInfo::Kind] = QStringLiteral("INFOS");
    fields[CallInfo::AspectRatio] = QStringLiteral("1");
    fields[CallInfo::Width] = QStringLiteral("160");
    fields[CallInfo::Height] = QStringLiteral("120");
    fields[CallInfo::FrameCountAndRate] = QStringLiteral("20/25");
    fields[CallInfo::VideoHandling] = h264 ? QStringLiteral("x264") : QStringLiteral("VP8/9");
    const QString information = fields.join(CommandText::listSeparator());
    MiscModelJobElement misc;
    misc.defaultTempPath = work.path();
    const QStringList calls = generateFFmpegMuxCall(
        {information, QStringLiteral("TIMECODE:") + timecodes, video}, {}, QString(), QString(), QString(), output,
        misc, 1.4);
    QVERIFY2(!calls.isEmpty(), "no calls");
    // The times have to enter with the first call; later calls can only copy what the Matroska
    // file already holds.
    QVERIFY2(calls.first().contains(QLatin1String("--timestamps 0:")), qPrintable(calls.join(QLatin1Char('\n'))));
    for (const QString &call : calls) {
        // An entry may carry more than the command, separated by the list separator. Splitting
        // outside quotes keeps a path that contains the separator whole.
        const QString command = CommandText::splitOutsideQuotes(call, CommandText::listSeparator()).first();
        const CommandRun::Result result = CommandRun::run(command, work.path());
        QVERIFY2(result.outcome.exitCode <= 1 && result.ended, qPrintable(command + QLatin1Char('\n')
                                                                           + result.standardError));
    }
    const InputComparison::MediaFacts facts = InputComparison::read(output);
    QVERIFY2(facts.valid(), qPrintable(facts.problem));
    const QList<InputComparison::StreamFacts> streams = facts.ofType(QStringLiteral("video"));
    QCOMPARE(streams.size(), 1);
    // 20 packets mean that no frame was dropped or repeated to force a constant rate.
    QCOMPARE(streams.first().packets, 20);
    // The tolerance is half of the shortest frame step of 40 ms, far from the 0.8 s of a constant
    // rate.
    QVERIFY2(qAbs(streams.first().duration - 1.4) < 0.02, qPrintable(QString::number(streams.first().duration)));
}

// The moc output is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_GUILESS_MAIN(TestTurnedTracks)
#include "tst_turnedtracks.moc"
