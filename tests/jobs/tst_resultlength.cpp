/*
 * Tests the comparison of lengths from single functions up to a job run with real tools. Record
 * texts become ExpectedLengths, and figures made up here or read by ffprobe become ProbedLengths;
 * lengthRefusal() sets one against the other and gives back a refusal, or a notice through its
 * pointer argument. ResultVerification is then fed ffprobe output written by hand, and the last
 * two tests let mkvmerge mux a step whose earlier steps exist only as finished records.
 * Throughout, a video record gives its length as frames/rate, an audio record as plain seconds.
 */
#include "ParentJobRun.h"
#include "core/CommandText.h"
#include "jobs/execution/JobHandler.h"
#include "jobs/execution/ResultRules.h"
#include "jobs/execution/ResultVerification.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// A muxed result is compared with what the job's records expect of its
// length: a result much shorter than its input, or whose streams lie apart
// by more than the input's did, fails the job.
class TestResultLength : public QObject
{
    Q_OBJECT

private slots:
    void recordsGiveTheExpectedLengths_data();
    void recordsGiveTheExpectedLengths();
    void refusal_data();
    void refusal();
    void aShortPictureNamesItsCause_data();
    void aShortPictureNamesItsCause();
    void verifierDecidesTheLength_data();
    void verifierDecidesTheLength();
    void ffprobeLengthsOfRealFiles_data();
    void ffprobeLengthsOfRealFiles();
    void muxedResultOfAShortenedInputFailsTheJob();
    void muxedResultAsLongAsItsInputFinishes();

private:
    static QString ffprobeJson(const QString &file);
};

namespace {

using ResultRules::ExpectedLengths;
using ResultRules::ProbedLengths;

// "<id>=<length>" per record.
ExpectedLengths expectedFrom(const QStringList &records)
{
    // The lengths build up record by record in one object, which is how several audio records give
    // a shortest and a longest length. The part before the equals sign is the step's id, whose
    // ending tells audio from video.
    ExpectedLengths expected;
    for (const QString &record : records)
        ResultRules::noteRecordLength(expected, record.section(QLatin1Char('='), 0, 0),
                                      record.section(QLatin1Char('='), 1));
    return expected;
}

// A length of -1 means that none was found, for the container by default and for a stream where a
// row says so. The frame rate is left alone, and aShortPictureNamesItsCause() fills it in
// afterwards.
ProbedLengths probed(const QList<double> &video, const QList<double> &audio, double container = -1)
{
    ProbedLengths result;
    // Marks the figures as the answer of a probe that worked; readProbedLengths() leaves this
    // false for output it cannot parse.
    result.read = true;
    result.video = video;
    result.audio = audio;
    result.container = container;
    return result;
}

} // namespace

void TestResultLength::recordsGiveTheExpectedLengths_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<double>("video");
    QTest::addColumn<double>("shortestAudio");
    QTest::addColumn<double>("longestAudio");

    // 1500 frames at 25 a second are 60.0 s. The second pass describes the same picture again, so
    // the length stays 60.0 and is not added up to 120.
    QTest::newRow("two passes and two audio streams")
        << QStringList{"P_01_audio=60.032", "P_02_audio=30", "P_03_video=1500/25", "P_04_video=1500/25",
                       "P_05_muxing="}
        << 60.0 << 30.0 << 60.032;
    // 250/25 gives 10.0 s of picture, while the audio record still has the full 60 s: the two
    // expectations may differ widely without anything being wrong.
    QTest::newRow("cut: the video step's frames, the audio stream whole")
        << QStringList{"P_01_audio=60", "P_02_video=250/25"} << 10.0 << 60.0 << 60.0;
    // Only the frames/rate form counts for video. The plain 60 is passed over and the expected
    // length stays 0, which means that none is known.
    QTest::newRow("a plain number on a video step is the input's, not the output's")
        << QStringList{"P_01_video=60", "P_02_audio=60"} << 0.0 << 60.0 << 60.0;
    // In turn: a frame count that is no number, a division by a rate of zero, a text, and a
    // negative length. None may leave a trace in the three results.
    QTest::newRow("unreadable lengths count for nothing")
        << QStringList{"P_01_video=x/25", "P_02_video=100/0", "P_03_audio=n/a", "P_04_audio=-3"} << 0.0 << 0.0
        << 0.0;
    QTest::newRow("audio only") << QStringList{"P_01_audio=8.5", "P_02_rename="} << 0.0 << 8.5 << 8.5;
}

void TestResultLength::recordsGiveTheExpectedLengths()
{
    QFETCH(QStringList, records);
    QFETCH(double, video);
    QFETCH(double, shortestAudio);
    QFETCH(double, longestAudio);
    const ExpectedLengths expected = expectedFrom(records);
    // QCOMPARE allows doubles a tiny relative difference, enough for the division of frames by
    // rate. Beside 0.0 that allowance is nothing, so the rows expecting 0 need exactly 0.
    QCOMPARE(expected.video, video);
    QCOMPARE(expected.shortestAudio, shortestAudio);
    QCOMPARE(expected.longestAudio, longestAudio);
}

void TestResultLength::refusal_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QList<double>>("video");
    QTest::addColumn<QList<double>>("audio");
    QTest::addColumn<double>("container");
    // Empty: the result passes; otherwise every part must be in the refusal.
    QTest::addColumn<QStringList>("refusal");
    // Empty: nothing is said; otherwise every part must be in the notice.
    QTest::addColumn<QStringList>("notice");

    // The expectation most rows share: 60.032 s of audio and 1500/25 = 60.0 s of video.
    const QStringList sixty{"P_01_audio=60.032", "P_02_video=1500/25"};
    // The return type is spelled out because a lambda would otherwise return the QTestData by
    // value, and the values have to be streamed into the very row that newRow() made.
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    // Qt Test checks each value's type against its column when the row is filled, so the
    // container's length is written -1.0 and the empty lists carry their full types.
    row("as long as the input") << sixty << QList<double>{60.0} << QList<double>{60.02} << -1.0 << QStringList()
                                << QStringList();
    // 59.4 s is 1 % under the expected 60.0 s, which is near enough.
    row("the encoders' rounding") << sixty << QList<double>{59.4} << QList<double>{60.1} << -1.0 << QStringList()
                                  << QStringList();
    // 56.0 s is 6.7 % under 60.0 s while the audio has its full length. The sound shows that there
    // was more to make, so this is a refusal and not a notice.
    row("video short by more than 5 %, audio whole")
        << sixty << QList<double>{56.0} << QList<double>{60.0} << -1.0 << QStringList{"56.0 s", "60.0 s"}
        << QStringList();
    // A broken download: what could be read of it.
    row("every stream short alike") << sixty << QList<double>{15.0} << QList<double>{15.02} << -1.0 << QStringList()
                                    << QStringList{"/out/P.mkv", "15.0 s", "60.0 s", "damaged"};
    // 100/25 = 4.0 s were expected. Without sound there is nothing to show that the input could be
    // read further, so the short result passes with a notice.
    row("video alone, short") << QStringList{"P_01_video=100/25"} << QList<double>{1.0} << QList<double>() << -1.0
                              << QStringList() << QStringList{"1.0 s", "4.0 s", "damaged"};
    // 57.5 s is only about 4 % short of the audio's 60.032 s. What is refused is the gap of 2.5 s
    // between the streams, where the records have them 0.03 s apart.
    row("streams apart") << sixty << QList<double>{60.0} << QList<double>{57.5} << -1.0
                         << QStringList{"differ", "60.0 s", "57.5 s"} << QStringList();
    // The first audio stream matches the video, so this row fails if only the first one is looked
    // at.
    row("second audio stream apart") << sixty << QList<double>{60.0} << QList<double>{60.0, 40.0} << -1.0
                                     << QStringList{"differ", "40.0 s"} << QStringList();
    // The records themselves hold audio of 60 s and 30 s. The same 30 s between the result's
    // streams is therefore expected and passes.
    row("a commentary shorter in the input too")
        << QStringList{"P_01_audio=60", "P_02_audio=30", "P_03_video=1500/25"} << QList<double>{60.0}
        << QList<double>{60.0, 30.0} << -1.0 << QStringList() << QStringList();
    // The audio is 50 s shorter than its record, yet it fits the 10.0 s of the video step. Sound
    // that ends with the expected picture is neither refused nor mentioned.
    row("a cut range shortens everything")
        << QStringList{"P_01_audio=60", "P_02_video=250/25"} << QList<double>{10.0} << QList<double>{10.05} << -1.0
        << QStringList() << QStringList();
    // 340/25 gives 13.6 s, but the audio record says 8 s and both streams last 8.0 s. The picture
    // must not be refused against the larger figure when it is as long as the sound.
    row("frame count and rate overstate a variable frame rate")
        << QStringList{"P_01_audio=8", "P_02_video=340/25"} << QList<double>{8.0} << QList<double>{8.0} << -1.0
        << QStringList() << QStringList();
    // 1438/25 = 57.52 s is what the video step makes. The audio, sped up with it, ends about 4 %
    // before its recorded 60 s and raises neither a refusal nor a notice.
    row("PAL speed-up of video and audio")
        << QStringList{"P_01_audio=60", "P_02_video=1438/25"} << QList<double>{57.52} << QList<double>{57.55}
        << -1.0 << QStringList() << QStringList();
    // 15 s of 60 s would be far too short for a picture, but without a video length the result is
    // left alone, even though the container's length is known.
    row("audio only is not judged") << QStringList{"P_01_audio=60"} << QList<double>() << QList<double>{15.0}
                                    << 15.0 << QStringList() << QStringList();
    // The container's length stands for the video's: short, but nothing
    // says the audio is whole.
    row("no stream lengths") << sixty << QList<double>{-1.0} << QList<double>{-1.0} << 15.0 << QStringList()
                             << QStringList{"15.0 s", "60.0 s"};
    // With the container's length missing too there is nothing to compare, and a missing figure
    // must not be read as a result of no length.
    row("no lengths at all") << sixty << QList<double>{-1.0} << QList<double>{-1.0} << -1.0 << QStringList()
                             << QStringList();
}

void TestResultLength::refusal()
{
    QFETCH(QStringList, records);
    QFETCH(QList<double>, video);
    QFETCH(QList<double>, audio);
    QFETCH(double, container);
    QFETCH(QStringList, refusal);
    QFETCH(QStringList, notice);
    QString said;
    // The refusal is the return value and the notice comes back through the pointer, so a result
    // can pass and still have something said about it.
    const QString text = ResultRules::lengthRefusal(expectedFrom(records), probed(video, audio, container),
                                                    QStringLiteral("/out/P.mkv"), &said);
    // The loops below check nothing when their list is empty. This comparison is what catches a
    // refusal for a row that should pass; the one on the notice does the same further down.
    QCOMPARE(text.isEmpty(), refusal.isEmpty());
    for (const QString &part : refusal)
        QVERIFY2(text.contains(part), qPrintable(text));
    QVERIFY2(said.isEmpty() == notice.isEmpty(), qPrintable(said));
    for (const QString &part : notice)
        QVERIFY2(said.contains(part), qPrintable(said));
}

void TestResultLength::aShortPictureNamesItsCause_data()
{
    QTest::addColumn<double>("video");      // seconds of the result's picture, its sound whole
    QTest::addColumn<double>("rate");       // the result's frame rate (0: not read)
    QTest::addColumn<bool>("inputChanged"); // the input's identity is another than analysed
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("notSaid");
    // The rate is the expected 25, so the picture offers no explanation of its own, and the
    // changed input is named as the cause.
    QTest::newRow("input cut short while the job ran")
        << 15.0 << 25.0 << true << QStringList{"/out/P.mkv", "video", "15.0 s", "60.0 s", "changed"} << "";
    // All 1500 pictures are there: at 50 a second they last 30 s in place of 60 s. The cause is
    // the rate, 50/25 = 2, which has a wording of its own.
    QTest::newRow("played at twice the rate, the input as analysed")
        << 30.0 << 50.0 << false
        << QStringList{"30.0 s", "60.0 s", "twice the source's rate", "50 frames a second where the job makes 25"}
        << "changed";
    // 20 s at 75 a second are again 1500 pictures. 75/25 is given as a number with two decimals,
    // 3.00.
    QTest::newRow("played faster by another factor")
        << 20.0 << 75.0 << false << QStringList{"3.00 times the source's rate"} << "changed";
    // 30 s at the right 25 a second are only 750 of the 1500 pictures, so the rate cannot be the
    // reason.
    QTest::newRow("pictures missing, the rate as made")
        << 30.0 << 25.0 << false << QStringList{"30.0 s", "60.0 s", "pictures are missing or shown too fast"}
        << "changed";
    // A rate of 0 must not be compared with the expected 25; the reason falls back to missing
    // pictures.
    QTest::newRow("no rate read") << 30.0 << 0.0 << false << QStringList{"pictures are missing"} << "changed";
}

// A picture shorter than the job makes it, its sound whole, is wrong: the
// reason names what the result shows (its rate, or pictures missing), and
// says the input changed only where its identity did.
void TestResultLength::aShortPictureNamesItsCause()
{
    QFETCH(double, video);
    QFETCH(double, rate);
    QFETCH(bool, inputChanged);
    QFETCH(QStringList, said);
    QFETCH(QString, notSaid);
    // The sound stays at 60.03 s in every row, against a recorded 60.032 s. That keeps each case a
    // refusal, since a picture and sound short alike would only give a notice.
    ProbedLengths result = probed({video}, {60.03});
    result.videoRate = rate;
    // These rows are all about the refusal, so no place for a notice is passed.
    const QString text = ResultRules::lengthRefusal(expectedFrom({"P_01_audio=60.032", "P_02_video=1500/25"}), result,
                                                    QStringLiteral("/out/P.mkv"), nullptr, inputChanged);
    for (const QString &part : said)
        QVERIFY2(text.contains(part), qPrintable(text));
    // Every string contains the empty one, so without this condition a row that forbids nothing
    // would fail.
    if (!notSaid.isEmpty())
        QVERIFY2(!text.contains(notSaid), qPrintable(text));
}

// Runs ffprobe with the arguments that ResultRules supplies, so that they are tested together with
// the parser. An empty string stands for a tool that did not start, took too long or ended with an
// error code.
QString TestResultLength::ffprobeJson(const QString &file)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), ResultRules::probeArguments(file));
    if (!ffprobe.waitForFinished(TestTimeouts::ms(30000)) || ffprobe.exitCode() != 0)
        return QString();
    return QString::fromUtf8(ffprobe.readAllStandardOutput());
}

void TestResultLength::verifierDecidesTheLength_data()
{
    // ffprobe's lengths of the video and audio stream ("" for a probe that
    // could not run), the kind of outcome and what its reason holds.
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("audio");
    // The kind is kept as an int, so the column needs no registered type for the enum.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    using Outcome = ResultVerification::Outcome;
    // The same 56.0 s against 60.0 s that refusal() has lengthRefusal() turn down; here it must
    // arrive as a failed outcome with the reason in it.
    QTest::newRow("a short picture beside whole sound fails")
        << "56.0" << "60.0" << int(Outcome::Failed) << "lasts 56.0 s, where the job was to make 60.0 s";
    QTest::newRow("as long as the input") << "60.0" << "60.02" << int(Outcome::Finished) << "";
    // A damaged input: the result holds what could be read, and stands.
    QTest::newRow("every stream short alike") << "15.0" << "15.02" << int(Outcome::Finished) << "";
    QTest::newRow("a probe that could not run decides nothing") << "" << "" << int(Outcome::Finished) << "";
}

// The length comparison is the verifier's: it hands back the outcome, a
// failure for a result its lengths prove wrong, else the step goes on.
void TestResultLength::verifierDecidesTheLength()
{
    QFETCH(QString, video);
    QFETCH(QString, audio);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    QList<Job> jobs;
    // The records of a job of three steps. They give 60.032 s of audio and 1500/25 = 60.0 s of
    // video, and the muxing step has no length of its own.
    for (const auto &[id, length] : {std::pair<const char *, const char *>{"P_01_audio", "60.032"},
                                     {"P_02_video", "1500/25"}, {"P_03_muxing", ""}}) {
        Job job;
        job.setId(QString::fromLatin1(id));
        job.setLength(QString::fromLatin1(length));
        jobs << job;
    }
    ResultVerification verification;
    // The records have to be handed over before a probe is reported, because the 60.0 s named in
    // the failure's reason come from them.
    verification.takeJob(jobs, JobFiles::Folders());
    ResultVerification::Step step;
    step.id = QStringLiteral("P_03_muxing");
    step.result = QStringLiteral("/out/P.mkv");
    step.shown = step.result;
    QVERIFY(verification.comparesLength(step));
    // The same step with only the split mark set, so the mark alone must switch the comparison
    // off.
    ResultVerification::Step split = step;
    split.split = true;
    QVERIFY(!verification.comparesLength(split));

    // Two streams in the shape of ffprobe's JSON, with the durations as text, as ffprobe writes
    // them.
    const QByteArray probe = QStringLiteral("{\"streams\":[{\"codec_type\":\"video\",\"duration\":\"%1\"},"
                                            "{\"codec_type\":\"audio\",\"duration\":\"%2\"}]}")
                                 .arg(video, audio)
                                 .toUtf8();
    // The spy has to exist before the call below: the signal is counted straight after it, with no
    // event loop in between, so the decision is made inside lengthProbed().
    QSignalSpy decided(&verification, &ResultVerification::decided);
    verification.lengthProbed(step, !video.isEmpty(), video.isEmpty() ? QByteArray() : probe, false);
    QCOMPARE(decided.count(), 1);
    const auto outcome = decided.first().first().value<ResultVerification::Outcome>();
    QCOMPARE(int(outcome.kind), kind);
    // An empty reason is contained in any text, so for a row without one it is the kind that
    // decides.
    QVERIFY2(outcome.reason.contains(reason), qPrintable(outcome.reason));
    // This holds for the streams that are short alike too. lengthRefusal() has a notice for such
    // lengths, but it does not arrive among the outcome's warnings.
    QVERIFY2(outcome.warnings.isEmpty(), qPrintable(outcome.warnings.join(QLatin1Char('\n'))));
}

void TestResultLength::ffprobeLengthsOfRealFiles_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("remux"); // through mkvmerge, which writes each track's DURATION tag
    QTest::addColumn<double>("video");
    QTest::addColumn<double>("audio");

    // Both files hold the same content. The audio is twice as long as the video, so lengths given
    // to the wrong stream, or the container's length taken for both, would show.
    QTest::newRow("mp4: stream durations") << "lengths.mp4" << false << 1.0 << 2.0;
    QTest::newRow("mkv by mkvmerge: duration tags") << "lengths.mkv" << true << 1.0 << 2.0;
}

void TestResultLength::ffprobeLengthsOfRealFiles()
{
    QFETCH(QString, fileName);
    QFETCH(bool, remux);
    QFETCH(double, video);
    QFETCH(double, audio);
    // mkvmerge is asked for here although only the second row uses it.
    REQUIRE_TOOLS("ffprobe", "mkvmerge");
    // 1 s of video beside 2 s of audio.
    QString file = TestMedia::makeClip(
        fileName, {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                   "sine=sample_rate=48000:duration=2", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"});
    QVERIFY(!file.isEmpty());
    // Declared outside the condition because the remuxed file lies in it and is still to be probed
    // after the block ends.
    QTemporaryDir folder;
    if (remux) {
        const QString remuxed = folder.filePath(QStringLiteral("remuxed.mkv"));
        // mkvmerge ends with 1 when it has warnings, so a remux that merely warned fails here as
        // well.
        QCOMPARE(QProcess::execute(QStringLiteral("mkvmerge"), {QStringLiteral("-q"), QStringLiteral("-o"), remuxed, file}),
                 0);
        file = remuxed;
    }
    const ProbedLengths lengths = ResultRules::readProbedLengths(ffprobeJson(file).toUtf8());
    QVERIFY(lengths.read);
    QCOMPARE(lengths.video.size(), 1);
    QCOMPARE(lengths.audio.size(), 1);
    // The lengths cannot be exact: AAC holds 1024 samples a frame, about 21 ms at 48000 Hz, so the
    // sound seldom ends right on the second.
    QVERIFY2(qAbs(lengths.video.first() - video) < 0.1, qPrintable(QString::number(lengths.video.first())));
    QVERIFY2(qAbs(lengths.audio.first() - audio) < 0.1, qPrintable(QString::number(lengths.audio.first())));
    // Both rows must give the 25 frames a second of the test picture, for an MP4 as for a Matroska
    // file.
    QVERIFY2(qAbs(lengths.videoRate - 25) < 0.01, qPrintable(QString::number(lengths.videoRate)));
    // Output that is no JSON must be reported as not read, so that it isn't taken for a file
    // without streams.
    QVERIFY(!ResultRules::readProbedLengths("not json").read);
}

// The records of a job whose input lasted 4 s; the muxing step (real
// mkvmerge) puts 1 s of video beside 4 s of audio, as a job does whose input
// was cut short after its audio was taken out.
void TestResultLength::muxedResultOfAShortenedInputFailsTheJob()
{
    const QString mkvmerge = QStandardPaths::findExecutable(QStringLiteral("mkvmerge"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // findExecutable() gives an empty path for a tool that isn't installed, so this check has to
    // stand before the paths are used.
    REQUIRE_TOOLS("mkvmerge", "ffmpeg");
    // Both clips are whole files in themselves, so mkvmerge can mux them without complaint. Only
    // the comparison with the records shows that the picture is too short.
    const QString shortVideo = TestMedia::makeClip(
        QStringLiteral("short.mkv"),
        {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-c:v", "libx264", "-preset", "ultrafast"});
    const QString longAudio = TestMedia::makeClip(
        QStringLiteral("long.mka"), {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=4", "-c:a", "aac"});
    QVERIFY(!shortVideo.isEmpty() && !longAudio.isEmpty());
    QTemporaryDir temp;
    QTemporaryDir out;
    const QString result = out.filePath(QStringLiteral("P.mkv"));
    ParentJobRun run(temp.path(), out.path(), {{QStringLiteral("mkvmerge"), mkvmerge}, {QStringLiteral("ffmpeg"), ffmpeg}});
    // The audio and video steps go in as already finished, and their commands only print a
    // version. What counts is their lengths: 4.0 s of audio and 100/25 = 4.0 s of video.
    run.add(QStringLiteral("audio"), QStringLiteral("mkvmerge --version"), JobState::FINISHED)
        .setLength(QStringLiteral("4.0"));
    run.add(QStringLiteral("video"), QStringLiteral("mkvmerge --version"), JobState::FINISHED)
        .setLength(QStringLiteral("100/25"));
    // Added third, which gives the step the id P_03_muxing used below. Its output has to be the
    // path in the command, since that is the file to be measured.
    run.add(QStringLiteral("muxing"), QStringLiteral("mkvmerge -o ") + quoted(result) + QLatin1Char(' ')
                                          + quoted(shortVideo) + QLatin1Char(' ') + quoted(longAudio))
        .setOutput(result);
    QVERIFY(run.run(60000));
    QCOMPARE(run.lastState(QStringLiteral("P_03_muxing")), JobState::CRASHED);
    // All texts of the step are joined, so the test doesn't depend on which of them holds the
    // reason.
    const QString last = run.textsOf(QStringLiteral("P_03_muxing")).join(QLatin1Char('\n'));
    QVERIFY2(last.contains(QLatin1String("1.0 s")) && last.contains(QLatin1String("4.0 s")), qPrintable(last));
    // The job knows no other identity of its input: what the result shows
    // is said, not that the input changed.
    QVERIFY2(last.contains(QLatin1String("pictures are missing")) && !last.contains(QLatin1String("changed")),
             qPrintable(last));
    // A failed job leaves no result under the output's name.
    QVERIFY(!QFileInfo::exists(result));
}

void TestResultLength::muxedResultAsLongAsItsInputFinishes()
{
    const QString mkvmerge = QStandardPaths::findExecutable(QStringLiteral("mkvmerge"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    REQUIRE_TOOLS("mkvmerge", "ffmpeg");
    // One clip supplies both streams, so picture and sound agree and last the 2 s that the records
    // name.
    const QString clip = TestMedia::makeClip(
        QStringLiteral("whole.mkv"), {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2", "-f", "lavfi",
                                      "-i", "sine=sample_rate=48000:duration=2", "-c:v", "libx264", "-preset",
                                      "ultrafast", "-c:a", "aac"});
    QVERIFY(!clip.isEmpty());
    QTemporaryDir temp;
    QTemporaryDir out;
    const QString result = out.filePath(QStringLiteral("P.mkv"));
    ParentJobRun run(temp.path(), out.path(), {{QStringLiteral("mkvmerge"), mkvmerge}, {QStringLiteral("ffmpeg"), ffmpeg}});
    run.add(QStringLiteral("audio"), QStringLiteral("mkvmerge --version"), JobState::FINISHED).setLength(QStringLiteral("2.0"));
    // 50/25 = 2.0 s, equal to the audio's record. The job differs from the failing one above only
    // in its lengths and its input, which shows that the comparison lets an ordinary result
    // through.
    run.add(QStringLiteral("video"), QStringLiteral("mkvmerge --version"), JobState::FINISHED)
        .setLength(QStringLiteral("50/25"));
    run.add(QStringLiteral("muxing"), QStringLiteral("mkvmerge -o ") + quoted(result) + QLatin1Char(' ') + quoted(clip))
        .setOutput(result);
    QVERIFY(run.run(60000));
    QCOMPARE(run.lastState(QStringLiteral("P_03_muxing")), JobState::FINISHED);
    // The finished result must still stand under its own name with content in it, where the failed
    // job's was gone.
    QVERIFY(QFileInfo(result).size() > 0);
}

QTEST_GUILESS_MAIN(TestResultLength)
#include "tst_resultlength.moc"
