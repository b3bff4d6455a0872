/*
 * Checks how a job hands a video's frame times to the muxer: a request text says which times to
 * read and how to adjust them, a "tc" step turns a reader's raw list into a time code file, and
 * mkvmerge applies that file to the result. The early tests compare texts and records in memory.
 * The later ones run jobs through ParentJobRun, where the raw list, named after the time code file
 * plus ".read", passes from reader to step and is then deleted by a clean-up step. FrameTimesJoin
 * may fold the reading into a track extraction, which changes who writes that raw list but not who
 * turns it into time codes.
 */
#include "ParentJobRun.h"
#include "calls/video/FrameTimesRequest.h"
#include "jobs/creation/FrameTimesJoin.h"
#include "support/InputComparison.h"
#include "support/RealInputRuns.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

QString q(const QString &path)
{
    return quoted(path);
}

// The video's presentation times in whole milliseconds, ascending.
QVector<qint64> videoTimes(const QString &file)
{
    // Lists the packets of the first video stream with one presentation time in seconds on a line.
    // Reading packets needs no decoding, but they come in the order they are stored, which is not
    // the order of display when a stream has B-frames.
    const QByteArray out = InputComparison::toolOutput(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                    QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                    QStringLiteral("packet=pts_time"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                                    file});
    QVector<qint64> times;
    // The empty piece after the last newline and a time given as N/A do not parse as numbers and
    // are skipped. A line "0.033367" becomes 33.
    for (const QByteArray &line : out.split('\n')) {
        bool ok = false;
        const double seconds = line.trimmed().toDouble(&ok);
        if (ok)
            times << qint64(std::llround(seconds * 1000));
    }
    // Source and result are compared index by index, which works only if index i is the i-th frame
    // shown in both lists.
    std::sort(times.begin(), times.end());
    return times;
}

// Builds a request for track 0. The two limits matter to the Cut window; the other rows pass 0 for
// them.
FrameTimesRequest request(FrameTimesRequest::Window window, qint64 startMs, qint64 endMs, qint64 shiftMs,
                          const QString &reader = QStringLiteral("mkvextract"))
{
    FrameTimesRequest r;
    r.reader = reader;
    r.track = QStringLiteral("0");
    r.window = window;
    r.startMs = startMs;
    r.endMs = endMs;
    r.shiftMs = shiftMs;
    return r;
}

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once for each row.
class TestFrameTimesStep : public QObject
{
    Q_OBJECT
private slots:
    void adjustsWhatTheReaderWrote_data();
    void adjustsWhatTheReaderWrote();
    void requestTextReadsBack();
    void stepReadsTimesAndResultKeepsThem_data();
    void stepReadsTimesAndResultKeepsThem();
    void stepWithoutTimesFailsTheJob();
    void joinsOnlyATrackExtractionOfTheSource_data();
    void joinsOnlyATrackExtractionOfTheSource();
    void extractionReadsTheTimesInTheSamePass_data();
    void extractionReadsTheTimesInTheSamePass();
    void earlierStepsTimesOutsideTheJobAreRefused();
};

// Each row gives a reader's raw output, the request's settings and the exact bytes the time code
// file must have. The window travels as an int and is cast back in the test, so the table needs no
// metatype for the enum.
void TestFrameTimesStep::adjustsWhatTheReaderWrote_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("window");
    QTest::addColumn<qint64>("startMs");
    QTest::addColumn<qint64>("endMs");
    QTest::addColumn<qint64>("shiftMs");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("reader");

    // Holds the cases a reader's list brings: a first time that is not 0, a fraction, an empty
    // line in the middle and a half millisecond. The header says "timestamp" here and "timecode"
    // in the results, so it is written anew, not copied.
    const QByteArray raw("# timestamp format v2\n120\n153.366667\n200\n\n280.5\n");
    const auto asRead = int(FrameTimesRequest::Window::AsRead);
    const auto fromZero = int(FrameTimesRequest::Window::FromZero);
    // Cut makes startMs the new zero. With 160 to 271 and the margin, times from 150 to 281 stay:
    // 120 is dropped, 153.366667 becomes -7, 200 becomes 40 and 280.5 becomes 121. A frame just
    // before the cut thus has a negative time.
    const auto cut = int(FrameTimesRequest::Window::Cut);
    const QString mkvextract = QStringLiteral("mkvextract");
    // Rounds to whole milliseconds with halves going up: 153.366667 gives 153 and 280.5 gives 281.
    // The empty line gives no frame.
    QTest::newRow("as read") << raw << asRead << qint64(0) << qint64(0) << qint64(0)
                             << QByteArray("# timecode format v2\n120\n153\n200\n281\n") << mkvextract;
    // The first time, 120, becomes zero and is taken off the others: 200 gives 80, and 280.5 gives
    // 160.5, which rounds to 161.
    QTest::newRow("from zero") << raw << fromZero << qint64(0) << qint64(0) << qint64(0)
                               << QByteArray("# timecode format v2\n0\n33\n80\n161\n") << mkvextract;
    // The shift comes on top of the times counted from zero, so the first frame stands at 300 and
    // the one at 80 moves to 380. The picture starts later by the time the sound leads.
    QTest::newRow("from zero, sound leads by 300 ms") << raw << fromZero << qint64(0) << qint64(0) << qint64(300)
                                                       << QByteArray("# timecode format v2\n300\n333\n380\n461\n") << mkvextract;
    // Ten milliseconds either side are kept for rounding.
    QTest::newRow("cut") << raw << cut << qint64(160) << qint64(271) << qint64(0)
                         << QByteArray("# timecode format v2\n-7\n40\n121\n") << mkvextract;
    // "x" is no number, and 1e300 is one but fits no 64-bit count of milliseconds, so a check for
    // parsing alone would not drop it. The carriage return after 40 must not cost that line its
    // time.
    QTest::newRow("presentation order unsorted, damage dropped")
        << QByteArray("# timestamp format v2\n80\n0\nx\n1e300\n40\r\n") << asRead << qint64(0) << qint64(0)
        << qint64(0) << QByteArray("# timecode format v2\n0\n40\n80\n") << mkvextract;
    // ffmpeg's packet list: its time base, packets in decoding order; a
    // packet without a presentation time is shown when it is decoded.
    const QByteArray packets("#tb 0: 1/90000\n#media_type 0: video\n"
                             "0,     126000,     129600,     3600,     5248, 0x05b90282, S=2,        1,       40\n"
                             "0,     129600,     136800,     3600,     2210, 0x43a5f1b3, F=0x0\n"
                             "0,     133200,     133200,     3600,      557, 0xa1f7dddf, F=0x0\n"
                             "0,     136800, -9223372036854775808,     3600,      557, 0xa1f7dddf, F=0x0\n");
    // The third column is the presentation time in units of 1/90000 s: 129600 gives 1440, 136800
    // gives 1520 and 133200 gives 1480. The last packet has the smallest 64-bit number there,
    // ffmpeg's mark for no time, so its decoding time 136800 counts and gives 1520 again. Equal
    // times both stay, for each stands for a frame.
    QTest::newRow("ffmpeg's packet list") << packets << asRead << qint64(0) << qint64(0) << qint64(0)
                                          << QByteArray("# timecode format v2\n1440\n1480\n1520\n1520\n")
                                          << QStringLiteral("ffmpeg");
    // Zero is the smallest presentation time, 1440, not the first decoding time, 126000 or 1400
    // ms. Counting from the latter would put the first frame at 40.
    QTest::newRow("ffmpeg's packet list, from zero")
        << packets << fromZero << qint64(0) << qint64(0) << qint64(0)
        << QByteArray("# timecode format v2\n0\n40\n80\n80\n") << QStringLiteral("ffmpeg");
}

// The comparison covers the whole file text, with its header line and last newline, so a change of
// format fails here as well as a wrong time.
void TestFrameTimesStep::adjustsWhatTheReaderWrote()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, window);
    QFETCH(qint64, startMs);
    QFETCH(qint64, endMs);
    QFETCH(qint64, shiftMs);
    QFETCH(QByteArray, expected);
    QFETCH(QString, reader);
    QCOMPARE(adjustedFrameTimes(raw, request(FrameTimesRequest::Window(window), startMs, endMs, shiftMs, reader)),
             expected);
}

// The request is stored as text in the step's call and parsed again when the step runs, so what
// toText writes must be what fromText accepts.
void TestFrameTimesStep::requestTextReadsBack()
{
    // The three numbers differ from each other, so two of them swapped on the way would show in
    // the text.
    const FrameTimesRequest cut = request(FrameTimesRequest::Window::Cut, 1500, 9000, 120);
    const FrameTimesRequest back = FrameTimesRequest::fromText(cut.toText());
    QVERIFY(back.isValid());
    QCOMPARE(back.toText(), cut.toText());
    QVERIFY(isFrameTimesRequest(cut.toText()));
    // Times, other readers and damaged texts are no request.
    QVERIFY(!isFrameTimesRequest(QStringLiteral("# timecode format v2\n0\n40")));
    // Each of these three texts has one bad word, in turn the reader, the track and the window,
    // with the rest well formed. So each refusal is down to that one word.
    QVERIFY(!FrameTimesRequest::fromText(QStringLiteral("FRAMETIMES sh 0 read 0 0 0")).isValid());
    QVERIFY(!FrameTimesRequest::fromText(QStringLiteral("FRAMETIMES mkvextract 0;x read 0 0 0")).isValid());
    QVERIFY(!FrameTimesRequest::fromText(QStringLiteral("FRAMETIMES mkvextract 0 sideways 0 0 0")).isValid());
    // A track is a number: nothing else reaches the reader's call.
    FrameTimesRequest odd = cut;
    // Set on the struct directly, the track has not passed through fromText. readerCall must
    // therefore check it itself, and it refuses with an empty call.
    odd.track = QStringLiteral("0:/etc/passwd");
    QVERIFY(odd.readerCall(QStringLiteral("/in.mkv"), QStringLiteral("/t/raw")).isEmpty());
}

// The rows vary the shift, the reader and the container. The mp4 row goes with ffmpeg because
// mkvextract reads Matroska files only.
void TestFrameTimesStep::stepReadsTimesAndResultKeepsThem_data()
{
    QTest::addColumn<qint64>("shiftMs");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("container");
    QTest::newRow("times as the source has them") << qint64(0) << QStringLiteral("mkvextract") << QStringLiteral("mkv");
    QTest::newRow("picture later by a sound lead-in")
        << qint64(300) << QStringLiteral("mkvextract") << QStringLiteral("mkv");
    QTest::newRow("ffmpeg lists an mp4's packets") << qint64(0) << QStringLiteral("ffmpeg") << QStringLiteral("mp4");
}

// The job's own step reads a variable rate's frame times with mkvextract
// (or ffmpeg's packet list, for any input) into its time code file, and
// mkvmerge gives the result exactly those times.
void TestFrameTimesStep::stepReadsTimesAndResultKeepsThem()
{
    QFETCH(qint64, shiftMs);
    QFETCH(QString, reader);
    QFETCH(QString, container);
    REQUIRE_TOOLS("ffmpeg", "ffprobe", "mkvextract", "mkvmerge");
    // 25 fps for 2 s, then 50 fps.
    const QString source = TestMedia::makeClip(
        QStringLiteral("frametimes_step.") + container,
        {"-f", "lavfi", "-i", "testsrc2=size=96x54:rate=50:duration=4", "-vf",
         "select='lt(t,2)*not(mod(n,2))+gte(t,2)'", "-fps_mode", "vfr", "-c:v", "libx264", "-preset", "ultrafast"});
    QVERIFY(!source.isEmpty());
    // The folder's name has spaces, so a path left unquoted in one of the calls would split into
    // several arguments and fail the job.
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/frame times XXXXXX"));
    QVERIFY(temp.isValid());
    const QString timecodes = temp.filePath(QStringLiteral("timecodeV2_P.tc"));
    const QString result = temp.filePath(QStringLiteral("result.mkv"));
    const FrameTimesRequest wanted = request(FrameTimesRequest::Window::FromZero, 0, 0, shiftMs, reader);
    // The raw list's name must be the same here and in the clean-up step below, or the list would
    // stay behind in the temporary folder.
    const QString readerCall = wanted.readerCall(source, timecodes + QStringLiteral(".read"));
    QVERIFY(!readerCall.isEmpty());

    QHash<QString, QString> tools;
    for (const QString &tool : {QStringLiteral("mkvextract"), QStringLiteral("mkvmerge"), QStringLiteral("ffmpeg")})
        tools.insert(tool, QStandardPaths::findExecutable(tool));
    ParentJobRun run(temp.path(), temp.path(), tools);
    // The call of a "tc" step has three parts parted by " ### ": the command that writes the raw
    // list, the time code file to make, and the request that says how to adjust the times.
    Job &record = run.add(QStringLiteral("tc"), readerCall + QStringLiteral(" ### ") + q(timecodes)
                                                    + QStringLiteral(" ### ") + wanted.toText());
    // The source's length, as job creation gives it, for the reader's progress.
    record.setLength(QStringLiteral("4"));
    // The id is taken as a value now, so nothing below relies on the reference once more steps are
    // added.
    const QString step = record.id();
    // As job creation orders them: the reader's list goes once the file is written.
    run.add(QStringLiteral("cleanUp"), q(timecodes + QStringLiteral(".read")));
    // In "0:" the number is the track of the input named next, here the source itself. That input
    // brings times of its own, so the row with a shift of 300 ms is the one that shows the file's
    // times replaced them.
    run.add(QStringLiteral("muxing"),
            QStringLiteral("mkvmerge -o %1 --timestamps 0:%2 %3").arg(q(result), q(timecodes), q(source)));
    QVERIFY(run.run(60000));
    QCOMPARE(run.lastState(step), FINISHED);
    // The progress stands before " ### " and the message after it. The step announces its file
    // under the file's full path.
    QVERIFY(run.textsOf(step).contains(QStringLiteral("99 ### creating %1,...").arg(timecodes)));
    // The reader's own progress is the step's.
    QVERIFY(!run.textsOf(step).filter(QStringLiteral("% processed (%1)").arg(reader)).isEmpty());
    // The file is the job's own; what its reader wrote is gone.
    QVERIFY(run.handler.tempFiles().values(QStringLiteral("P")).contains(timecodes));
    QVERIFY(!QFileInfo::exists(timecodes + QStringLiteral(".read")));

    const QVector<qint64> sourceTimes = videoTimes(source);
    const QVector<qint64> resultTimes = videoTimes(result);
    // The clip has 150 frames: the even ones of the first 100, which makes 25 fps, and the 100 of
    // the last two seconds. More than 100 times means that both rates are in the list.
    QVERIFY(sourceTimes.size() > 100);
    // Comes before the loop, which reads both lists with the same index and would run past the end
    // of a shorter result.
    QCOMPARE(resultTimes.size(), sourceTimes.size());
    for (int i = 0; i < sourceTimes.size(); ++i) {
        // Repeats by hand what the FromZero window and the shift do. With a first source time of 0
        // and a shift of 300, the source's frame at 40 ms is expected at 340.
        const qint64 expected = sourceTimes.at(i) - sourceTimes.first() + shiftMs;
        // One millisecond is allowed because the time code file and the measured times are each
        // rounded to whole milliseconds, and a frame between two of them may fall on either side.
        QVERIFY2(std::abs(resultTimes.at(i) - expected) <= 1,
                 qPrintable(QStringLiteral("frame %1: %2 ms, source %3 ms")
                                .arg(i)
                                .arg(resultTimes.at(i))
                                .arg(expected)));
    }
}

// A reader that leaves no times fails the step: no job goes on with an
// empty time code file.
void TestFrameTimesStep::stepWithoutTimesFailsTheJob()
{
    REQUIRE_TOOLS("mkvextract");
    QTemporaryDir temp;
    const QString timecodes = temp.filePath(QStringLiteral("timecodeV2_P.tc"));
    // Only the name says Matroska; the content is plain text, so mkvextract starts but finds no
    // track to read times from.
    const QString notMatroska = temp.filePath(QStringLiteral("plain.mkv"));
    QFile file(notMatroska);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a Matroska file") > 0);
    // Closing writes the buffered bytes to disk before mkvextract, a process of its own, opens the
    // file.
    file.close();
    const FrameTimesRequest wanted = request(FrameTimesRequest::Window::FromZero, 0, 0, 0);
    const QString mkvextract = QStandardPaths::findExecutable(QStringLiteral("mkvextract"));
    ParentJobRun run(temp.path(), temp.path(), {{QStringLiteral("mkvextract"), mkvextract}});
    const QString reader = wanted.readerCall(notMatroska, timecodes + QStringLiteral(".read"));
    const QString step =
        run.add(QStringLiteral("tc"), reader + QStringLiteral(" ### ") + q(timecodes) + QStringLiteral(" ### ")
                                          + wanted.toText())
            .id();
    // A true answer says that the job came to its end, not that it succeeded, so the step's state
    // is checked separately.
    QVERIFY(run.run(30000));
    QVERIFY(run.lastState(step) != FINISHED);
    // A time code file left here, even an empty one, could be taken by a later mkvmerge call as
    // the frame times.
    QVERIFY(!QFileInfo::exists(timecodes));
}

namespace {

// Records of parent job "P" as job creation hands them on, kind and call.
QStringList records(const QList<QPair<QString, QString>> &steps)
{
    QStringList texts;
    int number = 0;
    for (const auto &step : steps) {
        Job job;
        // Numbers start at 1 and have two digits, as in P_01_tc and P_02_cleanUp. The expected
        // rows hold such ids, so they also show how the steps are numbered after a join.
        job.setId(QStringLiteral("P_%1_%2").arg(Job::subJobNumber(++number), step.first));
        job.setProgress(QStringLiteral("0"));
        job.setState(WAITING);
        job.setCall(step.second);
        job.setTempPath(QStringLiteral("/t"));
        job.setOutput(QStringLiteral("/out/P.mkv"));
        texts << job.toString();
    }
    return texts;
}

// Reduces each record to its id and call, the two things a join changes, so a failed comparison
// shows readable lines and not whole records.
QStringList idsAndCalls(const QStringList &texts)
{
    QStringList result;
    for (const QString &text : texts) {
        const Job job(text);
        result << job.id() + QStringLiteral(": ") + job.call();
    }
    return result;
}

} // namespace

void TestFrameTimesStep::joinsOnlyATrackExtractionOfTheSource_data()
{
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QStringList>("expected");

    const FrameTimesRequest wanted = request(FrameTimesRequest::Window::FromZero, 0, 0, 0);
    const QString source = QStringLiteral("/m/film a.mkv");
    const QString tc = QStringLiteral("/t/timecodeV2_P.tc");
    const QString raw = tc + QStringLiteral(".read");
    // The step as it is before a join: it runs the reader itself to get the raw list.
    const QString step = wanted.readerCall(source, raw) + QStringLiteral(" ### ") + q(tc) + QStringLiteral(" ### ")
                         + wanted.toText();
    // The same step after a join. The raw list's path stands where the reader's command was, so
    // the step only adjusts times that an earlier step has read.
    const QString writer = q(raw) + QStringLiteral(" ### ") + q(tc) + QStringLiteral(" ### ") + wanted.toText();
    // Here the mode comes before the file. The joined call puts the file first, the form in which
    // mkvextract takes several modes, here tracks and timestamps_v2, in one run.
    const QString extraction = QStringLiteral("mkvextract tracks ") + q(source) + QStringLiteral(" 0:\"/t/v.264\" 1:\"/t/a.ac3\"");
    const QString mux = QStringLiteral("mkvmerge -o \"/out/P.mkv\" --timestamps 0:") + q(tc) + QStringLiteral(" \"/t/v.264\"");
    // The extraction comes after the step and no step between them reads the time code file, so it
    // can move to the front. The clean-up must stay behind the "tc" step, which still needs the
    // raw list.
    const QList<QPair<QString, QString>> joinable{{QStringLiteral("tc"), step},
                                                  {QStringLiteral("cleanUp"), q(raw)},
                                                  {QStringLiteral("video"), extraction},
                                                  {QStringLiteral("muxing"), mux}};
    // As job creation orders them: the sound is extracted first, the
    // picture decoded directly.
    const QString sound = QStringLiteral("mkvextract tracks ") + q(source) + QStringLiteral(" 1:\"/t/a.ac3\"");
    // x264 reads the time code file while it encodes, so this step has to stay behind the one that
    // writes the file.
    const QString decode = QStringLiteral("ffmpeg -i ") + q(source) + QStringLiteral(" -f yuv4mpegpipe - | x264 --tcfile-in ")
                           + q(tc) + QStringLiteral(" -o \"/t/v.264\" -");
    // No step moves here; just the first two calls change. The extraction takes track 1 for the
    // sound but lists the times of track 0, the request's track.
    QTest::newRow("the sound's extraction before the step reads the times; the step stays")
        << records({{QStringLiteral("audio"), sound},
                    {QStringLiteral("tc"), step},
                    {QStringLiteral("cleanUp"), q(raw)},
                    {QStringLiteral("video"), decode},
                    {QStringLiteral("muxing"), mux}})
        << QStringList{QStringLiteral("P_01_audio: mkvextract ") + q(source)
                           + QStringLiteral(" tracks 1:\"/t/a.ac3\" timestamps_v2 0:") + q(raw),
                       QStringLiteral("P_02_tc: ") + writer, QStringLiteral("P_03_cleanUp: ") + q(raw),
                       QStringLiteral("P_04_video: ") + decode, QStringLiteral("P_05_muxing: ") + mux};
    // The extraction goes from third place to first and the steps are numbered anew: P_03_video
    // becomes P_01_video, P_01_tc becomes P_02_tc and P_02_cleanUp becomes P_03_cleanUp.
    QTest::newRow("tracks of the source after the step: one run, the step writes its file after it")
        << records(joinable)
        << QStringList{QStringLiteral("P_01_video: mkvextract ") + q(source)
                           + QStringLiteral(" tracks 0:\"/t/v.264\" 1:\"/t/a.ac3\" timestamps_v2 0:") + q(raw),
                       QStringLiteral("P_02_tc: ") + writer, QStringLiteral("P_03_cleanUp: ") + q(raw),
                       QStringLiteral("P_04_muxing: ") + mux};

    // For a list that must not be joined, the expected value is the input itself, with its order,
    // numbers and calls.
    const auto unchanged = [](const QList<QPair<QString, QString>> &steps) {
        return idsAndCalls(records(steps));
    };
    // The rows from here on each change one thing in the joinable list that rules the join out.
    // Index 2 is the extraction.
    QList<QPair<QString, QString>> decoded = joinable;
    decoded[2] = {QStringLiteral("video"), QStringLiteral("ffmpeg -i ") + q(source)
                                               + QStringLiteral(" -f yuv4mpegpipe - | x264 --tcfile-in ") + q(tc)
                                               + QStringLiteral(" -o \"/t/v.264\" -")};
    QTest::newRow("video decoded directly: the pass of its own stays") << records(decoded) << unchanged(decoded);
    QList<QPair<QString, QString>> other = joinable;
    // Only the extraction's input changes; the times are still wanted from the first file, which
    // this run would never open.
    other[2].second.replace(q(source), q(QStringLiteral("/m/other.mkv")));
    QTest::newRow("tracks of another file") << records(other) << unchanged(other);
    // An encoder reading the times before the audio is extracted needs them first.
    QList<QPair<QString, QString>> readFirst = joinable;
    // Put in at index 2, the encoder pushes the extraction to index 3, which is why the next line
    // renames that one.
    readFirst.insert(2, {QStringLiteral("video"), QStringLiteral("x264 --tcfile-in ") + q(tc)
                                                      + QStringLiteral(" -o \"/t/v.264\" \"/t/in.y4m\"")});
    readFirst[3].first = QStringLiteral("audio");
    QTest::newRow("a step before the extraction reads the times") << records(readFirst) << unchanged(readFirst);
    QList<QPair<QString, QString>> chained = joinable;
    // The call still begins with mkvextract and names the right source, so a look at its beginning
    // is not enough to allow a join.
    chained[2].second += QStringLiteral(" | x264 -o \"/t/x.264\" -");
    QTest::newRow("extraction in a chain") << records(chained) << unchanged(chained);
}

// Job creation has the track extraction of the source read the frame times
// as well, where nothing needs them before it; anything else keeps its own pass.
void TestFrameTimesStep::joinsOnlyATrackExtractionOfTheSource()
{
    QFETCH(QStringList, made);
    QFETCH(QStringList, expected);
    // The lists are compared in order, so a step lost, doubled, moved or numbered wrongly fails as
    // a changed call does.
    QCOMPARE(idsAndCalls(FrameTimesJoin::joined(made)), expected);
}

// Both places of the extraction must lead to the same four steps in the same order, which the test
// checks by the ids that ran.
void TestFrameTimesStep::extractionReadsTheTimesInTheSamePass_data()
{
    QTest::addColumn<bool>("extractionFirst");
    QTest::newRow("extraction before the step, as job creation puts the sound's") << true;
    QTest::newRow("extraction after the step") << false;
}

// A variable-rate Matroska file whose picture is extracted with mkvextract
// and muxed with its frame times: one mkvextract run reads tracks and times,
// and the result has the source's frame times.
void TestFrameTimesStep::extractionReadsTheTimesInTheSamePass()
{
    QFETCH(bool, extractionFirst);
    REQUIRE_TOOLS("ffmpeg", "ffprobe", "mkvextract", "mkvmerge");
    // Two seconds at 25 fps and two at 50 fps, made with the same size and encoder so that
    // mkvmerge can append one to the other as a single track.
    const QString slow = TestMedia::makeClip(QStringLiteral("frametimes_join_25.mkv"),
                                             {"-f", "lavfi", "-i", "testsrc2=size=96x54:rate=25:duration=2", "-c:v",
                                              "libx264", "-preset", "ultrafast", "-g", "25"});
    const QString fast = TestMedia::makeClip(QStringLiteral("frametimes_join_50.mkv"),
                                             {"-f", "lavfi", "-i", "testsrc2=size=96x54:rate=50:duration=2", "-c:v",
                                              "libx264", "-preset", "ultrafast", "-g", "50"});
    QVERIFY(!slow.isEmpty() && !fast.isEmpty());
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/frame times join XXXXXX"));
    QVERIFY(temp.isValid());
    const QString source = temp.filePath(QStringLiteral("joined 25+50.mkv"));
    // The "+" appends the second clip to the first, so the track changes its rate halfway: 50
    // frames 40 ms apart, then 100 frames 20 ms apart.
    QVERIFY(RealInputRuns::runTool(QStringLiteral("mkvmerge"),
                                   {QStringLiteral("-q"), QStringLiteral("-o"), source, slow, QStringLiteral("+"), fast}));
    const QString timecodes = temp.filePath(QStringLiteral("timecodeV2_P.tc"));
    const QString raw = timecodes + QStringLiteral(".read");
    // A bare H.264 file carries no container timestamps. The changing rate can reach the result
    // only through the time code file.
    const QString video = temp.filePath(QStringLiteral("P_03.264"));
    const QString result = temp.filePath(QStringLiteral("result.mkv"));
    const FrameTimesRequest wanted = request(FrameTimesRequest::Window::FromZero, 0, 0, 0);

    QHash<QString, QString> tools;
    for (const QString &tool : {QStringLiteral("mkvextract"), QStringLiteral("mkvmerge")})
        tools.insert(tool, QStandardPaths::findExecutable(tool));
    ParentJobRun run(temp.path(), temp.path(), tools);
    QList<QPair<QString, QString>> steps{
        {QStringLiteral("tc"), wanted.readerCall(source, raw) + QStringLiteral(" ### ") + q(timecodes)
                                   + QStringLiteral(" ### ") + wanted.toText()},
        {QStringLiteral("cleanUp"), q(raw)},
        {QStringLiteral("muxing"),
         QStringLiteral("mkvmerge -o %1 --timestamps 0:%2 %3").arg(q(result), q(timecodes), q(video))}};
    // Index 0 puts the extraction before the "tc" step, index 2 after the clean-up. In both cases
    // it stays ahead of the muxing, which reads the extracted picture.
    steps.insert(extractionFirst ? 0 : 2,
                 {QStringLiteral("video"), QStringLiteral("mkvextract tracks %1 0:%2").arg(q(source), q(video))});
    for (const auto &step : qAsConst(steps))
        run.add(step.first, step.second).setProgress(QStringLiteral("0"));
    // The join is applied to the records here and its result set back below, so the run executes
    // the joined steps and not the ones added above.
    const QStringList joined = FrameTimesJoin::joined(run.records());
    // After a join the "tc" call begins with the quoted path of the raw list, so it no longer
    // counts as an mkvextract run and one is left.
    QStringList mkvextractRuns;
    for (const QString &text : joined) {
        if (Job(text).call().startsWith(QLatin1String("mkvextract")))
            mkvextractRuns << Job(text).call();
    }
    QCOMPARE(mkvextractRuns.size(), 1);
    QVERIFY(mkvextractRuns.first().contains(QLatin1String(" tracks 0:")));
    QVERIFY(mkvextractRuns.first().contains(QLatin1String(" timestamps_v2 0:")));
    run.setRecords(joined);
    QVERIFY(run.run(60000));
    QCOMPARE(run.ranIds(), (QStringList{QStringLiteral("P_01_video"), QStringLiteral("P_02_tc"),
                                        QStringLiteral("P_03_cleanUp"), QStringLiteral("P_04_muxing")}));
    QCOMPARE(run.lastState(QStringLiteral("P_04_muxing")), FINISHED);
    // The one run's progress is read as any mkvextract run's.
    QVERIFY2(!run.textsOf(QStringLiteral("P_01_video")).filter(QStringLiteral("processed (mkvextract)")).isEmpty(),
             qPrintable(run.textsOf(QStringLiteral("P_01_video")).join(QLatin1Char('\n'))));
    QVERIFY(run.handler.tempFiles().values(QStringLiteral("P")).contains(timecodes));
    QVERIFY(!QFileInfo::exists(raw));

    const QVector<qint64> sourceTimes = videoTimes(source);
    const QVector<qint64> resultTimes = videoTimes(result);
    // The exact number, 2 x 25 + 2 x 50, shows that both clips are in the source before its times
    // serve as the measure.
    QCOMPARE(sourceTimes.size(), 150);
    QCOMPARE(resultTimes.size(), sourceTimes.size());
    for (int i = 0; i < sourceTimes.size(); ++i)
        QVERIFY2(std::abs(resultTimes.at(i) - (sourceTimes.at(i) - sourceTimes.first())) <= 1,
                 qPrintable(QStringLiteral("frame %1: %2 ms").arg(i).arg(resultTimes.at(i))));
}

// A stored record may name any file as what the extraction read: the step
// reads it only from the job's temporary folder.
void TestFrameTimesStep::earlierStepsTimesOutsideTheJobAreRefused()
{
    QTemporaryDir temp;
    QTemporaryDir elsewhere;
    QVERIFY(temp.isValid() && elsewhere.isValid());
    const QString outside = elsewhere.filePath(QStringLiteral("times.read"));
    // The list is well formed and would give three times, so if the step fails, the cause is where
    // the file lies and not what is in it.
    QVERIFY(writeJobFile(outside, "# timestamp format v2\n0\n40\n80\n"));
    const QString timecodes = temp.filePath(QStringLiteral("timecodeV2_P.tc"));
    const FrameTimesRequest wanted = request(FrameTimesRequest::Window::AsRead, 0, 0, 0);
    // No tools are handed over: the call starts with a file, as after a join, and so has no reader
    // to run.
    ParentJobRun run(temp.path(), temp.path());
    const QString step = run.add(QStringLiteral("tc"), q(outside) + QStringLiteral(" ### ") + q(timecodes)
                                                           + QStringLiteral(" ### ") + wanted.toText())
                             .id();
    QVERIFY(run.run(30000));
    QVERIFY(run.lastState(step) != FINISHED);
    // The refusal must come before the step writes its result, or times from outside the job would
    // end up in its folder.
    QVERIFY(!QFileInfo::exists(timecodes));
}

// Runs the tests with a QCoreApplication, which gives the event loop that processes and signals
// need without a display. The moc file is included below because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestFrameTimesStep)
#include "tst_frametimesstep.moc"
