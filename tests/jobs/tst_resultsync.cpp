#include "ParentJobRun.h"
#include "core/CommandText.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/process/ProbeListings.h"
#include "input/analysers/StreamTimingAnalyser.h"
#include "jobs/execution/JobHandler.h"
#include "jobs/execution/ResultCheck.h"
#include "jobs/execution/ResultCheckFolder.h"
#include "jobs/execution/ResultVerification.h"
#include "platform/ProcessControl.h"
#include "support/InputComparison.h"
#include "support/MessageRecorder.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"
#include "support/TimingInputs.h"

#include <QDir>
#include <QFileInfo>

#include <climits>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The muxing step's result measured against the job's source, through the
// job handler with the real ffmpeg and mkvmerge on clips made here: a result
// whose sound was muxed off by a constant delay is muxed again with the
// delay taken back and finishes in sync; a result whose sound drifts or
// lost a second fails the job with its figures; where the content can't
// tell (a silent source, a still picture) the check says so and the job
// finishes. On the real-shaped files that chains have placed wrongly (a
// cut open GOP, primed AAC, Windows Media, Theora in Ogg, a sound started
// late by its container, a gap in the sound), a result made as such a chain
// left it is reported with the fault's figure, and a right one passes.
class TestResultSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wrongResults_data();
    void wrongResults();
    void cutRange_data();
    void cutRange();
    void pictureTheAviMuxerDelays_data();
    void pictureTheAviMuxerDelays();
    void delaysAndCorrection_data();
    void delaysAndCorrection();
    void correctionLeavesWhatIsNotTheJobs_data();
    void correctionLeavesWhatIsNotTheJobs();
    void whatTheResultHolds_data();
    void whatTheResultHolds();
    void whatTheCheckSees_data();
    void whatTheCheckSees();
    void realShapedFaults_data();
    void realShapedFaults();
    void subtitlePairedWithItsSource_data();
    void subtitlePairedWithItsSource();
    void tracksPairedWithTheirSource_data();
    void tracksPairedWithTheirSource();
    void soundFormOfASourceListedAtItsOpening_data();
    void soundFormOfASourceListedAtItsOpening();
    void theSourceIsTheAnalysedInput_data();
    void theSourceIsTheAnalysedInput();
    void copiesOfTheSource_data();
    void copiesOfTheSource();
    void codecsOfCopies_data();
    void codecsOfCopies();
    void copiesOfASourceNumberedInTurn_data();
    void copiesOfASourceNumberedInTurn();
    void copiesTakenByTheirStreamId_data();
    void copiesTakenByTheirStreamId();
    void secondSoundTakenByItsPid_data();
    void secondSoundTakenByItsPid();
    void soundsDumpedByTheirPlayerIds_data();
    void soundsDumpedByTheirPlayerIds();
    void secondSoundDumpedByItsPlayerId_data();
    void secondSoundDumpedByItsPlayerId();
    void correctionPlanInTheRecord_data();
    void correctionThatCanNotTakeThePlace_data();
    void correctionThatCanNotTakeThePlace();
    void correctionPlanInTheRecord();
    void copiesPlacedWithoutARecordedLength_data();
    void copiesPlacedWithoutARecordedLength();
    void foldersLeftByAnEndedCheck_data();
    void foldersLeftByAnEndedCheck();

private:
    // A job of a video step reading source (its length as recorded) and a
    // muxing step running call into result: it ends as ends, its texts
    // saying each of said, and a failed one leaves no result.
    // decodings, where given, counts the check's decoding runs.
    void muxAndJudge(const QString &source, const QString &call, const QString &result, const QString &temp,
                     const QString &out, const QString &length, JobState ends, const QStringList &said,
                     const QString &carries = QString(), int *decodings = nullptr);
    // The source opened as the program opens it: what ffprobe listed of it
    // is kept for the check.
    void openSource(const QString &source);
    // The same of a 6 s source muxed by mux (<src> the source, <r> the
    // result) into a folder of its own.
    void muxSourceAndJudge(const QString &source, const QString &mux, JobState ends, const QStringList &said,
                           const QString &carries = QString());

    // What ffmpeg makes of arguments (the output left out), copied to
    // output: rows that take the same file from the same source share one
    // run of it, made in this test's own folder; made, where given, names
    // that file, for what the test reads of it once for every row.
    bool makeOnce(const QStringList &arguments, const QString &output, QString *made = nullptr);

    QString m_ffmpeg;
    QString m_mkvmerge;
    QTemporaryDir m_made;
    QHash<QString, QString> m_madeFiles;
};

namespace {

// A 6 s source of the rows: a moving picture (or a still one) beside
// speech-like sound, silence or beeps, in the containers the rows take. One
// ffmpeg run reads the sources once and writes every one of these files
// (inputs: 0 the moving picture, 1 the still one, 2 speech-like sound, 3 the
// same quieter, 4 beeps, 5 silence); empty where name is none of them.
QString sixSecondSource(const QString &name)
{
    const QStringList inputs{"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=6",
                             "-f", "lavfi", "-i", "color=c=gray:size=160x120:rate=25:duration=6",
                             "-f", "lavfi", "-i", SyncMarkers::speechLike(48000, 6),
                             "-f", "lavfi", "-i", SyncMarkers::speechLike(48000, 6, QStringLiteral("0.3")),
                             "-f", "lavfi", "-i", SyncMarkers::beeps(48000, 6),
                             "-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono"};
    const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
    const QStringList aac{"-c:a", "aac", "-shortest"};
    const QStringList speech = QStringList{"-map", "0:v", "-map", "2:a"} + h264 + aac;
    const QList<QPair<QString, QStringList>> outputs{
        {QStringLiteral("sync-source.mkv"), speech},
        {QStringLiteral("sync-still.mkv"), QStringList{"-map", "1:v", "-map", "2:a"} + h264 + aac},
        {QStringLiteral("sync-silent.mkv"), QStringList{"-map", "0:v", "-map", "5:a"} + h264 + aac},
        // Its own file: the rows that open it hold its listing apart.
        {QStringLiteral("sync-source-remuxed-6s.mkv"), speech},
        {QStringLiteral("sync-source-two-sounds.mkv"),
         QStringList{"-map", "0:v", "-map", "2:a", "-map", "4:a"} + h264
             + QStringList{"-c:a", "flac", "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=ger"}},
        {QStringLiteral("sync-source-two-sounds.ts"),
         {"-map", "0:v", "-map", "2:a", "-map", "3:a", "-c:v", "mpeg2video", "-b:v", "1M", "-c:a:0", "mp2", "-c:a:1",
          "ac3", "-streamid", "2:0x102", "-streamid", "1:0x101", "-streamid", "0:0x100", "-f", "mpegts"}},
        {QStringLiteral("sync-source-two-sounds-dumped.mpg"),
         {"-map", "0:v", "-map", "2:a", "-map", "2:a", "-c:v", "mpeg2video", "-b:v", "1M", "-c:a:0", "mp2", "-c:a:1",
          "ac3", "-f", "vob"}},
        {QStringLiteral("sync-source-two-sounds-dumped.avi"),
         {"-map", "0:v", "-map", "2:a", "-map", "2:a", "-c:v", "mpeg4", "-c:a:0", "libmp3lame", "-c:a:1", "ac3"}},
    };
    return TestMedia::makeClipOf(inputs, outputs, name);
}

// What the step's row, the log, the report, the console and the trace say,
// the decoding calls of the check left out (they are long).
QString saidOf(const ParentJobRun &job, const MessageRecorder &messages, const QString &id = QStringLiteral("P_02_muxing"))
{
    QStringList lines = job.textsOf(id) + messages.texts(LOG | REPORT | JOBS | CONSOLE);
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &line) { return line.startsWith(QLatin1String("sync check decodes")); }),
                lines.end());
    return lines.join(QLatin1Char('\n'));
}

// Runs a job whose muxing (P_03_muxing) writes result from a copied sound:
// kept where the sound is the one the job took, failed and removed, saying
// said, where a tool took another.
void copiedSoundJudged(ParentJobRun &job, const QString &result, bool misread, const QString &said)
{
    MessageRecorder messages;
    QVERIFY(job.run(120000));
    const QString texts = saidOf(job, messages, QStringLiteral("P_03_muxing"));
    if (!misread) {
        QVERIFY2(job.lastState(QStringLiteral("P_03_muxing")) == JobState::FINISHED,
                 qPrintable(texts.section(QLatin1String("checking the sync of"), 1)));
        QVERIFY(QFileInfo::exists(result));
        return;
    }
    QVERIFY2(job.lastState(QStringLiteral("P_03_muxing")) != JobState::FINISHED, qPrintable(texts));
    QVERIFY2(texts.contains(said), qPrintable(texts));
    QVERIFY(!QFileInfo::exists(result));
}

// The 6 s source with a file beside it taken in (chapters, a subtitle),
// mapped as given.
QString sourceWith(const QString &name, const QByteArray &content, const QStringList &maps)
{
    const QString plain = sixSecondSource(QStringLiteral("sync-source.mkv"));
    const QString file = TestMedia::auxiliaryFile(QStringLiteral("sync-") + name, content);
    if (plain.isEmpty() || file.isEmpty())
        return QString();
    return TestMedia::makeClip(QStringLiteral("sync-source-with-") + QFileInfo(name).suffix() + QStringLiteral(".mkv"),
                               QStringList{"-i", plain, "-i", file} + maps + QStringList{"-c", "copy"});
}

bool run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    if (!process.waitForFinished(TestTimeouts::ms(60000)) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), process.readAll().right(600).constData());
        return false;
    }
    return true;
}

} // namespace

void TestResultSync::initTestCase()
{
    REQUIRE_TOOLS("ffmpeg", "ffprobe", "mkvmerge");
    m_ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    m_mkvmerge = QStandardPaths::findExecutable(QStringLiteral("mkvmerge"));
}

bool TestResultSync::makeOnce(const QStringList &arguments, const QString &output, QString *madeFile)
{
    const QString suffix = QFileInfo(output).completeSuffix();
    const QString key = arguments.join(QChar(0)) + QChar(0) + suffix;
    QString made = m_madeFiles.value(key);
    if (made.isEmpty()) {
        const QString file = m_made.filePath(QStringLiteral("%1.%2").arg(m_madeFiles.size()).arg(suffix));
        if (!run(m_ffmpeg, arguments + QStringList{file}))
            return false;
        m_madeFiles.insert(key, made = file);
    }
    if (madeFile)
        *madeFile = made;
    return QFile::copy(made, output);
}

void TestResultSync::wrongResults_data()
{
    QTest::addColumn<bool>("still");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("soundFilter"); // how the sound of the result was spoilt
    QTest::addColumn<int>("muxedDelay");      // ms the muxer adds to the sound
    QTest::addColumn<bool>("mp4");            // muxed by ffmpeg into mp4, else by mkvmerge into mkv
    QTest::addColumn<QString>("muxFilter");   // ffmpeg's sound filter in the muxing call
    QTest::addColumn<bool>("finishes");
    QTest::addColumn<QStringList>("said");    // in the row's texts and the log
    // The job's records say how long the result is: the length check's
    // probe of the result serves the sync check too.
    QTest::addColumn<bool>("lengthKnown");
    // The source opened first, as the program does ("opened"): a short one
    // the opening listed whole is read from that listing, not probed again;
    // "changed": the file changed after its opening, and is probed.
    QTest::addColumn<QString>("opened");

    QTest::newRow("in sync") << false << false << "" << 0 << false << "" << true << QStringList() << true << QString();
    // A delay no one asked for (the job's records carry none): a chain's
    // mistake, muxed again with it taken back.
    QTest::newRow("constant offset the job did not ask for: muxed again with it taken back")
        << false << false << "" << 400 << false << "" << true
        << QStringList{"audio 1 starts", "late against the picture", "Muxing again"} << true << QString();
    // Beyond half a frame (20 ms at 25 fps) the error is taken back; well
    // within it the result stays as it was muxed.
    QTest::newRow("30 ms late at 25 fps: muxed again")
        << false << false << "" << 30 << false << "" << true
        << QStringList{"audio 1 starts", "ms late against the picture", "Muxing again"} << true << QString();
    QTest::newRow("30 ms early at 25 fps: muxed again")
        << false << false << "" << -30 << false << "" << true
        << QStringList{"audio 1 starts", "ms early against the picture", "Muxing again"} << true << QString();
    QTest::newRow("10 ms late at 25 fps: kept") << false << false << "" << 10 << false << "" << true << QStringList() << true << QString();
    QTest::newRow("constant offset muxed by ffmpeg into mp4: muxed again")
        << false << false << "" << 400 << true << "" << true
        << QStringList{"audio 1 starts", "late against the picture", "Muxing again"} << true << QString();
    QTest::newRow("constant offset, early")
        << false << false << "" << -300 << false << "" << true << QStringList{"audio 1 starts", "early against the picture"} << true << QString();
    QTest::newRow("drift") << false << false << "atempo=1.02" << 0 << false << "" << false
                           << QStringList{"out of sync", "audio 1 lies", "near the end (a drift or a gap)"} << true << QString();
    QTest::newRow("a second of sound lost")
        << false << false << "aselect='not(between(t,2.5,3.5))',asetpts=N/SR/TB" << 0 << false << "" << false
        << QStringList{"out of sync", "near the end (a drift or a gap)", "early"} << true << QString();
    // What the content can't tell finishes with a warning in the row.
    QTest::newRow("silence can't tell") << false << true << "" << 400 << false << "" << true << QStringList{"was not checked", "could not be checked"} << true << QString();
    QTest::newRow("a still picture can't tell")
        << true << false << "" << 400 << false << "" << true << QStringList{"was not checked", "too little change"} << true << QString();
    QTest::newRow("constant offset, the result's length not recorded: the check probes it itself")
        << false << false << "" << 400 << false << "" << true
        << QStringList{"audio 1 starts", "late against the picture", "Muxing again"} << false << QString();
    // The sound delayed within the mux, where a shift of its input can't
    // reach it: the one correction leaves it off, and the job fails with it.
    QTest::newRow("an error that stays after muxing again")
        << false << false << "" << 0 << true << "adelay=400:all=1,asetpts=PTS-STARTPTS" << false
        << QStringList{"out of sync", "audio 1 starts", "ms late against the picture; the source has them in sync",
                       "Muxing again", "after muxing again with the measured delay"}
        << true << QString();
    QTest::newRow("in sync, the source listed at its opening")
        << false << false << "" << 0 << false << "" << true << QStringList() << true << "opened";
    QTest::newRow("constant offset, the source listed at its opening: muxed again")
        << false << false << "" << 400 << false << "" << true
        << QStringList{"audio 1 starts", "late against the picture", "Muxing again"} << true << "opened";
    QTest::newRow("drift, the source listed at its opening")
        << false << false << "atempo=1.02" << 0 << false << "" << false
        << QStringList{"out of sync", "audio 1 lies", "near the end (a drift or a gap)"} << true << "opened";
    QTest::newRow("a second of sound lost, the source listed at its opening")
        << false << false << "aselect='not(between(t,2.5,3.5))',asetpts=N/SR/TB" << 0 << false << "" << false
        << QStringList{"out of sync", "near the end (a drift or a gap)", "early"} << true << "opened";
    QTest::newRow("constant offset, the source changed since its opening: probed again")
        << false << false << "" << 400 << false << "" << true
        << QStringList{"audio 1 starts", "late against the picture", "Muxing again"} << true << "changed";
}

void TestResultSync::wrongResults()
{
    QFETCH(bool, still);
    QFETCH(bool, silent);
    QFETCH(QString, soundFilter);
    QFETCH(int, muxedDelay);
    QFETCH(bool, mp4);
    QFETCH(QString, muxFilter);
    QFETCH(bool, finishes);
    QFETCH(QStringList, said);
    QFETCH(bool, lengthKnown);
    QFETCH(QString, opened);

    const QString clip = sixSecondSource(still    ? QStringLiteral("sync-still.mkv")
                                         : silent ? QStringLiteral("sync-silent.mkv")
                                                  : QStringLiteral("sync-source.mkv"));
    QVERIFY(!clip.isEmpty());
    // The row that changes its source changes a copy of its own: the cached
    // clip is the source of other rows, and of runs of this test beside it.
    QTemporaryDir own;
    const QString source = opened == QLatin1String("changed") ? own.filePath(QStringLiteral("source.mkv")) : clip;
    if (source != clip)
        QVERIFY(QFile::copy(clip, source));
    if (!opened.isEmpty())
        openSource(source);
    if (QTest::currentTestFailed())
        return;
    if (opened == QLatin1String("changed")) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QFileInfo(source).lastModified().addSecs(10), QFileDevice::FileModificationTime));
    }
    QTemporaryDir temp;
    QTemporaryDir out;
    // The job's sound as its audio step would have left it.
    const QString audio = temp.filePath(QStringLiteral("audio.mka"));
    QStringList arguments{"-v", "error", "-i", source, "-vn", "-c:a", "flac"};
    if (!soundFilter.isEmpty())
        arguments << "-af" << soundFilter;
    QVERIFY(makeOnce(arguments, audio));

    const QString result = out.filePath(mp4 ? QStringLiteral("P.mp4") : QStringLiteral("P.mkv"));
    ParentJobRun job(temp.path(), out.path(), {{QStringLiteral("mkvmerge"), m_mkvmerge}, {QStringLiteral("ffmpeg"), m_ffmpeg}});
    // The video step that read the source (done already).
    job.add(QStringLiteral("video"), QStringLiteral("ffmpeg -i ") + quoted(source) + QStringLiteral(" -f null -"),
            JobState::FINISHED)
        .setLength(lengthKnown ? QStringLiteral("150/25") : QString());
    QString mux;
    if (mp4) {
        mux = QStringLiteral("ffmpeg -y -i ") + quoted(source) + QStringLiteral(" -itsoffset %1 -i ").arg(muxedDelay / 1000.0)
              + quoted(audio) + QStringLiteral(" -map 0:v:0 -map 1:a:0 -c:v copy ")
              + (muxFilter.isEmpty() ? QString() : QStringLiteral("-af ") + muxFilter + QLatin1Char(' '))
              + QStringLiteral("-c:a aac ") + quoted(result);
    } else {
        mux = QStringLiteral("mkvmerge -o ") + quoted(result) + QStringLiteral(" -A ") + quoted(source);
        if (muxedDelay != 0)
            mux += QStringLiteral(" --sync 0:%1").arg(muxedDelay);
        mux += QLatin1Char(' ') + quoted(audio);
    }
    job.add(QStringLiteral("muxing"), mux).setOutput(result);

    MessageRecorder messages;
    QVERIFY(job.run(120000));
    // What the row, the log and the report say of it.
    const QString texts = saidOf(job, messages);
    // A result that could not be checked finishes with a warning, said in
    // its row.
    const JobState ends = !finishes ? JobState::CRASHED : silent || still ? JobState::WARNING : JobState::FINISHED;
    QVERIFY2(job.lastState(QStringLiteral("P_02_muxing")) == ends, qPrintable(texts));
    if (ends == JobState::WARNING)
        QVERIFY2(job.textsOf(QStringLiteral("P_02_muxing")).last().contains(QLatin1String("was not checked")),
                 qPrintable(texts));
    for (const QString &part : said)
        QVERIFY2(texts.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + texts));
    // A source listed whole at its opening is not probed again; one changed
    // since is.
    QCOMPARE(texts.contains(QLatin1String("sync check reads the source as its opening listed it")),
             opened == QLatin1String("opened"));
    // Nothing right is muxed again, nor said to be off.
    if (said.isEmpty())
        QVERIFY2(!texts.contains(QLatin1String("Muxing again")) && !texts.contains(QLatin1String("the source has them")),
                 qPrintable(texts));
    // A failed job leaves no result; a finished one a result in sync.
    QCOMPARE(QFileInfo::exists(result), finishes);
    if (finishes && !silent && !still)
        QVERIFY2(texts.contains(QLatin1String("is in sync with its source")), qPrintable(texts));
}

void TestResultSync::cutRange_data()
{
    QTest::addColumn<QString>("cut");      // how the video step names the range
    QTest::addColumn<int>("muxedDelay");
    QTest::addColumn<JobState>("ends");
    QTest::addColumn<QString>("said");
    QTest::newRow("from 2 s, in sync") << "-ss 2" << 0 << JobState::FINISHED << "is in sync with its source";
    QTest::newRow("from 2 s, sound late") << "-ss 00:00:02.000" << 400 << JobState::FINISHED << "Muxing again";
    // Ranges given in pictures or chapters are placed by the source's frame
    // rate and chapters (the second one starts at 2 s).
    QTest::newRow("from picture 50, in sync") << "-ovc raw - | x264 --seek 50" << 0 << JobState::FINISHED
                                             << "is in sync with its source";
    QTest::newRow("from chapter 2, sound late") << "-chapter 2-3" << 400 << JobState::FINISHED << "Muxing again";
    // Where it starts can't be known: nothing is judged, and the row says so.
    QTest::newRow("from chapter 4, which the source lacks")
        << "-chapter 4" << 400 << JobState::WARNING << "which the source does not list";
    QTest::newRow("a range in bytes") << "-sb 20000" << 400 << JobState::WARNING << "the range starts at a byte";
}

// A job that converts the source from 2 s on: its result is held against the
// source from there.
void TestResultSync::cutRange()
{
    QFETCH(QString, cut);
    QFETCH(int, muxedDelay);
    QFETCH(JobState, ends);
    QFETCH(QString, said);
    const QString source = sourceWith(QStringLiteral("chapters.txt"),
                                      ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=One\n"
                                      "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=6000\ntitle=Two\n",
                                      {"-map", "0", "-map_chapters", "1"});
    QVERIFY(!source.isEmpty());
    QTemporaryDir temp;
    QTemporaryDir out;
    const QString part = temp.filePath(QStringLiteral("part.mkv"));
    QVERIFY(makeOnce({"-v", "error", "-ss", "2", "-i", source, "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "flac"},
                     part));
    const QString result = out.filePath(QStringLiteral("P.mkv"));
    ParentJobRun job(temp.path(), out.path(), {{QStringLiteral("mkvmerge"), m_mkvmerge}, {QStringLiteral("ffmpeg"), m_ffmpeg}});
    job.add(QStringLiteral("video"), QStringLiteral("mencoder ") + cut + QLatin1Char(' ') + quoted(source)
                                         + QStringLiteral(" -o - | x264 --output out.264 -"),
            JobState::FINISHED)
        .setLength(QStringLiteral("100/25"));
    job.add(QStringLiteral("muxing"), QStringLiteral("mkvmerge -o ") + quoted(result) + QStringLiteral(" -A ") + quoted(part)
                                          + QStringLiteral(" -D -a 1 --sync 1:%1 ").arg(muxedDelay) + quoted(part))
        .setOutput(result);
    MessageRecorder messages;
    QVERIFY(job.run(120000));
    const QString texts = saidOf(job, messages);
    QVERIFY2(job.lastState(QStringLiteral("P_02_muxing")) == ends, qPrintable(texts));
    QVERIFY2(texts.contains(said), qPrintable(said + QStringLiteral(" not in:\n") + texts));
}

namespace {

// A marked source (flashes and beeps at 1, 3, 5 s) whose sound also holds
// quiet speech-like content below the beeps' silence threshold, so that the
// check has sound to match everywhere and the markers tell the truth.
QString markedSource(const QString &name = QStringLiteral("sync-marked.mkv"), const QStringList &more = {})
{
    return TestMedia::makeClip(
        name,
        QStringList{"-f", "lavfi", "-i", SyncMarkers::video(QStringLiteral("160x120"), QStringLiteral("25"), 6), "-f",
                    "lavfi", "-i", SyncMarkers::beeps(48000, 6), "-f", "lavfi", "-i",
                    SyncMarkers::speechLike(48000, 6, QStringLiteral("0.02")), "-filter_complex",
                    "[1:a][2:a]amix=inputs=2:normalize=0[a]", "-map", "0:v", "-map", "[a]", "-c:v", "libx264", "-preset",
                    "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}
            + more);
}

// How much later the result's beeps follow its flashes than the source's,
// in ms, averaged over the markers; INT_MIN where they can't be read alike.
int markerShift(const QString &source, const QString &result, QString *problem)
{
    const QVector<SyncMarkers::Marker> in = SyncMarkers::read(source, 0, problem);
    const QVector<SyncMarkers::Marker> out = SyncMarkers::read(result, 0, problem);
    if (in.isEmpty() || in.size() != out.size()) {
        *problem += QStringLiteral(" (%1 markers in the source, %2 in the result)").arg(in.size()).arg(out.size());
        return INT_MIN;
    }
    double sum = 0;
    for (int i = 0; i < in.size(); ++i)
        sum += out.at(i).sync() - in.at(i).sync();
    return int(std::lround(sum / in.size() * 1000));
}

// A muxer in folder made to count its runs in state (a folder its tools may
// write, being the job's): the run of number hold waits, once it has said so
// in "held", until "go" is there; the runs from number failFrom on fail as
// a full disk would (0: none). Every other run is the real mkvmerge's.
QString countingMuxer(const QString &folder, const QString &state, const QString &real, int hold, int failFrom)
{
    const QString path = QDir(folder).filePath(QStringLiteral("mkvmerge"));
    const QString script =
        QStringLiteral("#!/bin/sh\nd='%1'\nn=0; [ -e \"$d/count\" ] && read -r n < \"$d/count\"; n=$((n+1)); echo $n > \"$d/count\"\n"
                       "if [ $n = %2 ]; then : > \"$d/held\"; while [ ! -e \"$d/go\" ]; do sleep 0.05; done; fi\n"
                       "if [ %3 != 0 ] && [ $n -ge %3 ]; then echo 'Error: no room' >&2; exit 2; fi\n"
                       "exec '%4' \"$@\"\n")
            .arg(state)
            .arg(hold)
            .arg(failFrom)
            .arg(real);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
        return QString();
    file.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QStringList entriesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

void TestResultSync::pictureTheAviMuxerDelays_data()
{
    QTest::addColumn<QString>("filters"); // of the picture's encoding
    QTest::addColumn<JobState>("ends");
    QTest::addColumn<QString>("said");
    QTest::newRow("whole") << "setpts=PTS-STARTPTS" << JobState::FINISHED << "in sync";
    QTest::newRow("its last 12 pictures lost") << "trim=end_frame=138,setpts=PTS-STARTPTS" << JobState::CRASHED
                                               << "before the source's: the last pictures are missing";
}

// A source whose picture starts 300 ms after its sound, its picture encoded
// into an AVI from its first picture on and muxed by mencoder with the sound
// 300 ms ahead of it, as a job's Xvid path does: mencoder starts the picture
// later in the AVI's header, where ffprobe gives it the file's start, while
// ffmpeg decodes its pictures from 0.3 s on. Whole, the result is in sync and
// as long as the source; it was failed as ending 300 ms early.
void TestResultSync::pictureTheAviMuxerDelays()
{
    REQUIRE_TOOLS("mencoder");
    QFETCH(QString, filters);
    QFETCH(JobState, ends);
    QFETCH(QString, said);
    const QString source = TestMedia::makeClip(
        QStringLiteral("sync-late-picture.mkv"),
        {"-itsoffset", "0.3", "-f", "lavfi", "-i", SyncMarkers::video(QStringLiteral("160x120"), QStringLiteral("25"), 6),
         "-f", "lavfi", "-i", SyncMarkers::beeps(48000, 6), "-f", "lavfi", "-i",
         SyncMarkers::speechLike(48000, 6, QStringLiteral("0.02")), "-filter_complex",
         "[1:a][2:a]amix=inputs=2:normalize=0[a]", "-map", "0:v", "-map", "[a]", "-c:v", "libx264", "-preset", "ultrafast",
         "-pix_fmt", "yuv420p", "-c:a", "aac"});
    QVERIFY(!source.isEmpty());
    QTemporaryDir temp;
    QTemporaryDir out;
    const QString picture = temp.filePath(QStringLiteral("v.avi"));
    QVERIFY(makeOnce({"-v", "error", "-i", source, "-map", "0:v", "-vf", filters, "-c:v", "mpeg4", "-vtag", "XVID", "-q:v", "4"},
                     picture));
    const QString sound = temp.filePath(QStringLiteral("a.mp2"));
    QVERIFY(makeOnce({"-v", "error", "-i", source, "-map", "0:a", "-c:a", "mp2"}, sound));
    const QString result = out.filePath(QStringLiteral("P.avi"));
    muxAndJudge(source,
                QStringLiteral("mencoder -ovc copy -oac copy -audiofile ") + quoted(sound)
                    + QStringLiteral(" -audio-delay -0.3 -mc 0 -noskip ") + quoted(picture)
                    + QStringLiteral(" -ofps 25 -of avi -o ") + quoted(result),
                result, temp.path(), out.path(), QStringLiteral("150/25"), ends, {said});
    if (QTest::currentTestFailed() || ends == JobState::CRASHED)
        return;
    // The markers agree: the picture is where the source has it, within
    // the frame the delay was rounded to.
    QString problem;
    const int shift = markerShift(source, result, &problem);
    QVERIFY2(shift != INT_MIN, qPrintable(problem));
    QVERIFY2(std::abs(shift) <= 40, qPrintable(QString::number(shift)));
}

void TestResultSync::delaysAndCorrection_data()
{
    QTest::addColumn<int>("muxedDelay"); // ms the muxing call puts the sound later
    QTest::addColumn<int>("asked");      // ms the job asked (its muxing record carries it)
    QTest::addColumn<bool>("mp4");       // ffmpeg into mp4 with chapters, else mkvmerge into mkv
    QTest::addColumn<bool>("remuxFails"); // the muxer fails when it writes anew
    QTest::addColumn<JobState>("ends");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<int>("resultShift"); // ms, as the markers show the result against the source

    // The user's delay (the Audio tab's "A/V delay") is what the job asked:
    // kept, never taken back.
    QTest::newRow("a delay of +300 ms the user set is kept")
        << 300 << 300 << false << false << JobState::FINISHED << QStringList{"as the job asked", "300 ms later"} << 300;
    QTest::newRow("a delay the user set that the mux lost is put back")
        << 0 << 300 << false << false << JobState::FINISHED
        << QStringList{"audio 1 starts 300 ms early", "the job asked for it 300 ms later", "Muxing again",
                       "muxed again with the sound moved"}
        << 300;
    // An error within a frame (30 ms at 25 fps) is mended by muxing again;
    // where that fails, the first result stays and the row says so.
    QTest::newRow("a correction whose second mux fails leaves the first result")
        << 30 << 0 << false << true << JobState::WARNING
        << QStringList{"Muxing again", "muxing again with the sound moved failed", "the first result is kept"} << 30;
    // ffmpeg writes the chapters into mp4 as a stream of their own.
    QTest::newRow("an mp4 with chapters is corrected")
        << 400 << 0 << true << false << JobState::FINISHED
        << QStringList{"audio 1 starts 400 ms late", "Muxing again", "muxed again with the sound moved"} << 0;
}

// Through the job handler with the real tools, the truth read from the
// result's flashes and beeps.
void TestResultSync::delaysAndCorrection()
{
    QFETCH(int, muxedDelay);
    QFETCH(int, asked);
    QFETCH(bool, mp4);
    QFETCH(bool, remuxFails);
    QFETCH(JobState, ends);
    QFETCH(QStringList, said);
    QFETCH(int, resultShift);

    const QString source = markedSource();
    QVERIFY(!source.isEmpty());
    QTemporaryDir temp;
    QTemporaryDir out;
    QTemporaryDir tools;
    const QString audio = temp.filePath(QStringLiteral("audio.mka"));
    QVERIFY(makeOnce({"-v", "error", "-i", source, "-vn", "-c:a", "flac"}, audio));
    // A muxer made wrong on purpose: it fails where it writes a name of its
    // own beside the result, as a full disk or a broken tool would.
    QString mkvmerge = m_mkvmerge;
    if (remuxFails) {
        mkvmerge = countingMuxer(tools.path(), temp.path(), m_mkvmerge, 0, 2);
        QVERIFY(!mkvmerge.isEmpty());
    }
    const QString result = out.filePath(mp4 ? QStringLiteral("P.mp4") : QStringLiteral("P.mkv"));
    QString mux;
    if (mp4) {
        const QString chapters = TestMedia::auxiliaryFile(
            QStringLiteral("sync-chapters.txt"),
            ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=3000\ntitle=One\n[CHAPTER]\nTIMEBASE=1/1000\n"
            "START=3000\nEND=6000\ntitle=Two\n");
        mux = QStringLiteral("ffmpeg -y -i ") + quoted(source) + QStringLiteral(" -itsoffset %1 -i ").arg(muxedDelay / 1000.0)
              + quoted(audio) + QStringLiteral(" -i ") + quoted(chapters)
              + QStringLiteral(" -map 0:v:0 -map 1:a:0 -map_chapters 2 -c:v copy -c:a aac ") + quoted(result);
    } else {
        mux = QStringLiteral("mkvmerge -o ") + quoted(result) + QStringLiteral(" -A ") + quoted(source);
        if (muxedDelay != 0)
            mux += QStringLiteral(" --sync 0:%1").arg(muxedDelay);
        mux += QLatin1Char(' ') + quoted(audio);
    }
    ParentJobRun job(temp.path(), out.path(), {{QStringLiteral("mkvmerge"), mkvmerge}, {QStringLiteral("ffmpeg"), m_ffmpeg}});
    job.add(QStringLiteral("video"), QStringLiteral("ffmpeg -i ") + quoted(source) + QStringLiteral(" -f null -"),
            JobState::FINISHED)
        .setLength(QStringLiteral("150/25"));
    // The delay the job asked travels in its muxing record, as job creation
    // writes it.
    Job &muxing = job.add(QStringLiteral("muxing"), mux);
    muxing.setOutput(result);
    ResultCheck::Expectations expected;
    expected.askedDelays = {asked};
    expected.video = 1;
    expected.audio = 1;
    muxing.setOptions(ResultCheck::expectationsText(expected));
    MessageRecorder messages;
    QVERIFY(job.run(120000));
    const QString texts = saidOf(job, messages);
    const QString verdict = texts.section(QLatin1String("checking the sync of"), 1);
    QVERIFY2(job.lastState(QStringLiteral("P_02_muxing")) == ends, qPrintable(verdict));
    for (const QString &part : said)
        QVERIFY2(texts.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + verdict));
    if (asked != 0 && muxedDelay == asked)
        QVERIFY2(!texts.contains(QLatin1String("Muxing again")), qPrintable(verdict));
    // The result stands, in place, and nothing muxed on the side is left.
    QVERIFY(QFileInfo::exists(result));
    QVERIFY2(QDir(temp.path()).entryList({QStringLiteral("*_resynced*")}, QDir::Files).isEmpty(),
             qPrintable(QDir(temp.path()).entryList().join(QLatin1Char(' '))));
    QCOMPARE(entriesOf(out.path()), QStringList{QFileInfo(result).fileName()});
    QString problem;
    const int shift = markerShift(source, result, &problem);
    QVERIFY2(shift != INT_MIN, qPrintable(problem));
    QVERIFY2(std::abs(shift - resultShift) <= 22, qPrintable(QStringLiteral("the result's sound lies %1 ms later, "
                                                                           "expected %2")
                                                                 .arg(shift)
                                                                 .arg(resultShift)));
    if (mp4) {
        const QByteArray chapters = InputComparison::toolOutput(QStringLiteral("ffprobe"),
                                                              {"-v", "error", "-show_chapters", "-of", "csv", result});
        QCOMPARE(chapters.count("chapter,"), 2);
    }
}

void TestResultSync::correctionLeavesWhatIsNotTheJobs_data()
{
    QTest::addColumn<int>("held");       // the muxer's run that waits for the test: 1 the first, 2 the correction
    QTest::addColumn<QString>("meanwhile"); // what the test does then
    QTest::addColumn<bool>("split");     // the result is split into parts of 3 s
    QTest::addColumn<QStringList>("left"); // the output folder at the end
    QTest::addColumn<QString>("corrected"); // the corrected result in it

    // The user's file moved onto the result's name while it is muxed again
    // stays; the corrected result goes beside it.
    QTest::newRow("a file moved onto the result during the second mux")
        << 2 << "move" << false << QStringList{"P.mkv", "P_new.mkv"} << "P_new.mkv";
    QTest::newRow("a link put at the result's name during the second mux")
        << 2 << "link" << false << QStringList{"P.mkv", "P_new.mkv"} << "P_new.mkv";
    // The first result went beside a file put there during the first mux:
    // that is the result corrected, the file stays.
    QTest::newRow("a result placed beside a file put there meanwhile")
        << 1 << "move" << false << QStringList{"P.mkv", "P_new.mkv"} << "P_new.mkv";
    // Stopped while it is muxed again: the first result stays the job's, and
    // the job started again corrects it.
    QTest::newRow("Stop during the second mux") << 2 << "stop" << false << QStringList{"P.mkv"} << "P.mkv";
    // Stopped so when the program ends: run again from the records and the
    // file record as the queue saved them, the first result is still the
    // job's, measured again and corrected.
    QTest::newRow("Stop during the second mux, then the program started again")
        << 2 << "stop, restart" << false << QStringList{"P.mkv"} << "P.mkv";
    QTest::newRow("a split result") << 0 << "" << true << QStringList{"P-001.mkv", "P-002.mkv"} << "P-001.mkv";
}

// Through the job handler with the real mkvmerge and ffmpeg: the muxer puts
// the sound 400 ms late, the check finds it and the job muxes once more with
// it taken back, into a working folder beside the result, whose file takes
// the result's place only after its own check and never over a file that is
// not the job's. The truth is read from the result's flashes and beeps.
void TestResultSync::correctionLeavesWhatIsNotTheJobs()
{
    QFETCH(int, held);
    QFETCH(QString, meanwhile);
    QFETCH(bool, split);
    QFETCH(QStringList, left);
    QFETCH(QString, corrected);

    // A key frame each second, where a split may begin a part.
    const QString source = split ? markedSource(QStringLiteral("sync-marked-keyed.mkv"), {"-g", "25"}) : markedSource();
    QVERIFY(!source.isEmpty());
    QTemporaryDir temp;
    QTemporaryDir out;
    QTemporaryDir tools;
    QTemporaryDir user;
    const QString mkvmerge = countingMuxer(tools.path(), temp.path(), m_mkvmerge, held, 0);
    QVERIFY(!mkvmerge.isEmpty());
    const QString result = out.filePath(QStringLiteral("P.mkv"));
    QString mux = QStringLiteral("mkvmerge -o ") + quoted(result);
    if (split)
        mux += QStringLiteral(" --split duration:00:00:03.000");
    mux += QStringLiteral(" -A ") + quoted(source) + QStringLiteral(" -D -a 1 --sync 1:400 ") + quoted(source);
    ParentJobRun job(temp.path(), out.path(), {{QStringLiteral("mkvmerge"), mkvmerge}, {QStringLiteral("ffmpeg"), m_ffmpeg}});
    job.add(QStringLiteral("video"), QStringLiteral("ffmpeg -i ") + quoted(source) + QStringLiteral(" -f null -"),
            JobState::FINISHED)
        .setLength(QStringLiteral("150/25"));
    job.add(QStringLiteral("muxing"), mux).setOutput(result);
    QString savedRecord;
    QObject::connect(&job.handler, &JobHandler::fileRecordChanged,
                     [&savedRecord](const QString &, const QString &record) { savedRecord = record; });
    MessageRecorder messages;
    job.startOnly();

    const QByteArray users = "the user's own file, not to be touched";
    const QString usersFile = user.filePath(QStringLiteral("mine.mkv"));
    QByteArray firstResult;
    if (held > 0) {
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(temp.filePath(QStringLiteral("held"))); },
                                 TestTimeouts::ms(120000)),
                 qPrintable(saidOf(job, messages)));
        QVERIFY(writeJobFile(usersFile, users));
        if (held == 2)
            firstResult = readFile(result);
        if (meanwhile == QLatin1String("move")) {
            QVERIFY(QFile::rename(usersFile, result) || (QFile::remove(result) && QFile::rename(usersFile, result)));
        } else if (meanwhile == QLatin1String("link")) {
            QVERIFY(QFile::remove(result) && QFile::link(usersFile, result));
        } else if (meanwhile.startsWith(QLatin1String("stop"))) {
            job.handler.stop();
            // The first result stays as it was, and nothing muxed again is left.
            QTRY_COMPARE_WITH_TIMEOUT(entriesOf(out.path()), QStringList{QStringLiteral("P.mkv")}, TestTimeouts::ms(20000));
            QVERIFY(readFile(result) == firstResult);
            QCOMPARE(job.lastState(QStringLiteral("P_02_muxing")), JobState::STOPPED);
        }
        QVERIFY(writeJobFile(temp.filePath(QStringLiteral("go")), ""));
        if (meanwhile == QLatin1String("stop"))
            job.handler.start();
    }
    if (meanwhile == QLatin1String("stop, restart")) {
        // The queue loads a stopped step as waiting.
        ParentJobRun again(temp.path(), out.path(),
                           {{QStringLiteral("mkvmerge"), mkvmerge}, {QStringLiteral("ffmpeg"), m_ffmpeg}});
        again.add(QStringLiteral("video"), QStringLiteral("ffmpeg -i ") + quoted(source) + QStringLiteral(" -f null -"),
                  JobState::FINISHED)
            .setLength(QStringLiteral("150/25"));
        again.add(QStringLiteral("muxing"), mux).setOutput(result);
        QVERIFY(!savedRecord.isEmpty());
        again.startOnly(savedRecord);
        QVERIFY2(again.finished.count() > 0 || again.finished.wait(TestTimeouts::ms(120000)),
                 qPrintable(saidOf(again, messages)));
        const QString texts = saidOf(again, messages);
        QVERIFY2(again.lastState(QStringLiteral("P_02_muxing")) == JobState::FINISHED, qPrintable(texts));
        QVERIFY2(!texts.contains(QLatin1String("Refusing")), qPrintable(texts));
        QCOMPARE(entriesOf(out.path()), left);
        QString problem;
        const int shift = markerShift(source, result, &problem);
        QVERIFY2(shift != INT_MIN, qPrintable(problem));
        QVERIFY2(std::abs(shift) <= 22, qPrintable(QStringLiteral("the result's sound lies %1 ms later").arg(shift)));
        return;
    }
    QVERIFY2(job.finished.count() > 0 || job.finished.wait(TestTimeouts::ms(120000)), qPrintable(saidOf(job, messages)));
    const QString texts = saidOf(job, messages);
    QVERIFY2(job.lastState(QStringLiteral("P_02_muxing")) == JobState::FINISHED, qPrintable(texts));
    QVERIFY2(texts.contains(QLatin1String("Muxing again")) && texts.contains(QLatin1String("muxed again with the sound moved")),
             qPrintable(texts));
    QCOMPARE(entriesOf(out.path()), left);
    // What was put at the result's name is as it was put there.
    if (meanwhile == QLatin1String("move")) {
        QVERIFY(readFile(result) == users);
        QVERIFY2(texts.contains(QLatin1String("is there now and is no file of job")), qPrintable(texts));
    } else if (meanwhile == QLatin1String("link")) {
        QCOMPARE(QFileInfo(result).symLinkTarget(), usersFile);
        QVERIFY(readFile(usersFile) == users);
    }
    QString problem;
    if (split) {
        // The first part holds the marker at 1 s.
        const QVector<SyncMarkers::Marker> in = SyncMarkers::read(source, 0, &problem);
        const QVector<SyncMarkers::Marker> part = SyncMarkers::read(out.filePath(corrected), 0, &problem);
        QVERIFY2(!in.isEmpty() && !part.isEmpty(), qPrintable(problem));
        const long shift = std::lround((part.first().sync() - in.first().sync()) * 1000);
        QVERIFY2(std::abs(shift) <= 22, qPrintable(QStringLiteral("the first part's sound lies %1 ms later").arg(shift)));
        return;
    }
    const int shift = markerShift(source, out.filePath(corrected), &problem);
    QVERIFY2(shift != INT_MIN, qPrintable(problem));
    QVERIFY2(std::abs(shift) <= 22, qPrintable(QStringLiteral("the result's sound lies %1 ms later").arg(shift)));
}

void TestResultSync::whatTheResultHolds_data()
{
    QTest::addColumn<QString>("mux");      // the step's call: <src> the source, <a> its sound, <s> its SRT, <r> the result
    QTest::addColumn<QString>("result");   // the result's name
    QTest::addColumn<QString>("kind");     // the step's kind
    QTest::addColumn<QString>("carries");  // what the job's muxing record says it carries
    QTest::addColumn<JobState>("ends");
    QTest::addColumn<QStringList>("said");

    // Every stream the job was to carry is in its result.
    QTest::newRow("a muxing that drops the picture fails naming it")
        << "mkvmerge -o <r> -D -A <src> <a>" << "P.mkv" << "muxing" << "carries=video:1,audio:1" << JobState::CRASHED
        << QStringList{"lacks the video (h264) the job was to carry"};
    QTest::newRow("a muxing that drops a sound fails naming it")
        << "mkvmerge -o <r> -A <src> <a>" << "P.mkv" << "muxing" << "carries=video:1,audio:2" << JobState::CRASHED
        << QStringList{"lacks 1 of the 2 audio track(s) the job was to carry"};
    QTest::newRow("a subtitle file the muxing was given and dropped")
        << "mkvmerge -o <r> -A -S <src> <a> -S <s>" << "P.mkv" << "muxing" << "carries=video:1,audio:1" << JobState::CRASHED
        << QStringList{"lacks 1 of the 1 subtitle track(s)"};
    QTest::newRow("every stream there") << "mkvmerge -o <r> -A -S <src> <a> <s>" << "P.mkv" << "muxing"
                                        << "carries=video:1,audio:1" << JobState::FINISHED
                                        << QStringList{"is in sync with its source"};
    // Subtitles keep their time against the picture as the source has it.
    QTest::newRow("an SRT moved by 100 ms in mp4 fails")
        << "ffmpeg -y -i <src> -i <a> -itsoffset 0.1 -i <s> -map 0:v:0 -map 1:a:0 -map 2:s:0 -c:v copy -c:a aac "
           "-c:s mov_text <r>"
        << "P.mp4" << "muxing" << "" << JobState::CRASHED
        << QStringList{"the first cue of subtitle 1 shows 100 ms later against the picture than in the source"};
    // Within a frame the result stands, and its row says what is off.
    QTest::newRow("an SRT moved by 21 ms in mp4 is kept and said")
        << "ffmpeg -y -i <src> -i <a> -itsoffset 0.021 -i <s> -map 0:v:0 -map 1:a:0 -map 2:s:0 -c:v copy -c:a aac "
           "-c:s mov_text <r>"
        << "P.mp4" << "muxing" << "" << JobState::WARNING
        << QStringList{"the first cue of subtitle 1 shows 21 ms later against the picture than in the source's "
                       "subtitle 1, within a frame: kept"};
    QTest::newRow("an SRT in its place in mp4")
        << "ffmpeg -y -i <src> -i <a> -i <s> -map 0:v:0 -map 1:a:0 -map 2:s:0 -c:v copy -c:a aac -c:s mov_text <r>"
        << "P.mp4" << "muxing" << "" << JobState::FINISHED << QStringList{"is in sync with its source"};
    // Results of every container, and of jobs without a muxing step, are
    // checked.
    QTest::newRow("Theora and Vorbis in Ogg, the sound late: muxed again")
        << "ffmpeg -y -i <src> -itsoffset 0.4 -i <a> -map 0:v:0 -map 1:a:0 -c:v libtheora -q:v 5 -c:a libvorbis <r>"
        << "P.ogv" << "muxing" << "" << JobState::FINISHED
        << QStringList{"ms late against the picture", "Muxing again", "muxed again with the sound moved"};
    QTest::newRow("a job whose encoding writes its result")
        << "ffmpeg -y -i <src> -map 0:v:0 -map 0:a:0 -c:v libx264 -preset ultrafast -c:a aac <r>" << "P.mkv" << "video"
        << "" << JobState::FINISHED << QStringList{"is in sync with its source"};
    // Its record says what it was to carry, as a muxing record does.
    QTest::newRow("a job whose encoding writes its result without its sound")
        << "ffmpeg -y -i <src> -map 0:v:0 -c:v libx264 -preset ultrafast <r>" << "P.mkv" << "video"
        << "carries=video:1,audio:1" << JobState::CRASHED
        << QStringList{"lacks 1 of the 1 audio track(s) the job was to carry"};
    // A picture without sound is held to its source's length. libvpx on
    // one thread: its threads spin waiting for each other on a busy machine.
    QTest::newRow("a VP8 picture without sound, stretched by 7.5 %, fails")
        << "ffmpeg -y -i <src> -map 0:v:0 -vf setpts=PTS*1.075 -c:v libvpx -deadline realtime -cpu-used 8 -b:v 200k "
           "-threads 1 <r>"
        << "P.mkv" << "muxing" << "" << JobState::CRASHED
        << QStringList{"its picture lasts 6.4", "s of its source: its pictures are shown too slowly"};
    QTest::newRow("a VP8 picture without sound, whole, is right")
        << "ffmpeg -y -i <src> -map 0:v:0 -c:v libvpx -deadline realtime -cpu-used 8 -b:v 200k -threads 1 <r>"
        << "P.mkv" << "muxing" << "" << JobState::FINISHED << QStringList{"it has no picture with sound"};
    // A split result: its first part is checked, the row says the others
    // were not.
    QTest::newRow("a result split in parts")
        << "mkvmerge -o <r> --split duration:00:00:03.000 -S <src>" << "P.mkv" << "muxing" << ""
        << JobState::WARNING << QStringList{"the first part: it is in sync with its source", "parts after the first were not checked"};
}

// The result against what its job was to make, through the job handler
// with the real tools.
void TestResultSync::whatTheResultHolds()
{
    QFETCH(QString, mux);
    QFETCH(QString, result);
    QFETCH(QString, kind);
    QFETCH(QString, carries);
    QFETCH(JobState, ends);
    QFETCH(QStringList, said);

    const QByteArray cues = "1\n00:00:00,500 --> 00:00:01,500\nOne\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\n\n";
    const QString srt = TestMedia::auxiliaryFile(QStringLiteral("sync-cues.srt"), cues);
    // The source holds the subtitle too, as the job's input would.
    const QString source = sourceWith(QStringLiteral("cues.srt"), cues, {"-map", "0", "-map", "1"});
    QVERIFY(!source.isEmpty());
    QTemporaryDir temp;
    QTemporaryDir output;
    // The split result goes where a job that keeps its intermediate files
    // writes: its temporary folder is the output folder.
    const bool split = mux.contains(QLatin1String("--split"));
    const QTemporaryDir &out = split ? temp : output;
    const QString audio = temp.filePath(QStringLiteral("audio.mka"));
    QVERIFY(makeOnce({"-v", "error", "-i", source, "-map", "0:a:0", "-c:a", "flac"}, audio));
    const QString subtitle = temp.filePath(QStringLiteral("cues.srt"));
    QVERIFY(QFile::copy(srt, subtitle));
    const QString path = out.filePath(result);
    QString call = mux;
    call.replace(QLatin1String("<src>"), quoted(source))
        .replace(QLatin1String("<a>"), quoted(audio))
        .replace(QLatin1String("<s>"), quoted(subtitle))
        .replace(QLatin1String("<r>"), quoted(path));
    ParentJobRun job(temp.path(), out.path(), {{QStringLiteral("mkvmerge"), m_mkvmerge}, {QStringLiteral("ffmpeg"), m_ffmpeg}});
    job.add(QStringLiteral("video"), QStringLiteral("ffmpeg -i ") + quoted(source) + QStringLiteral(" -f null -"),
            JobState::FINISHED)
        .setLength(QStringLiteral("150/25"));
    Job &step = job.add(kind, call);
    step.setOutput(path);
    step.setOptions(carries);
    MessageRecorder messages;
    QVERIFY(job.run(120000));
    const QString id = QStringLiteral("P_02_") + kind;
    const QString texts = saidOf(job, messages, id);
    const QString verdict = texts.section(QLatin1String("checking the sync of"), 1);
    QVERIFY2(job.lastState(id) == ends, qPrintable(verdict.isEmpty() ? texts : verdict));
    for (const QString &part : said)
        QVERIFY2(texts.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + verdict));
    // A failed job leaves no result; a wrong one never stands as finished.
    const QString first = split ? out.filePath(QStringLiteral("P-001.mkv")) : path;
    QCOMPARE(QFileInfo::exists(first), ends != JobState::CRASHED);
}

void TestResultSync::whatTheCheckSees_data()
{
    QTest::addColumn<QString>("kind");  // of the source
    QTest::addColumn<QString>("mux");   // <src> the source, <a> and <b> its sounds, <r> the result
    QTest::addColumn<bool>("lengthKnown");
    QTest::addColumn<JobState>("ends");
    QTest::addColumn<QStringList>("said");

    // Offsets as far as chains make them are seen.
    QTest::newRow("audio 2000 ms late: muxed again")
        << "speech" << "mkvmerge -o <r> -A <src> --sync 0:2000 <a>" << false << JobState::FINISHED
        << QStringList{"ms late against the picture", "Muxing again", "muxed again with the sound moved: it is in sync"};
    // A screen recording whose picture stands still at first, coded anew:
    // the windows that show something measure the first result wrong; what
    // was muxed again is in sync where they measure and not known in the
    // others, so it does not take the place of a result proven wrong, and
    // the job fails saying so.
    QTest::newRow("a picture still at first coded anew, two tracks, audio 1 300 ms late")
        << "still first"
        << "ffmpeg -y -i <src> -itsoffset 0.3 -i <a> -i <b> -map 0:v:0 -map 1:a:0 -map 2:a:0 -c:v libx264 -preset "
           "ultrafast -c:a copy <r>"
        << true << JobState::CRASHED
        << QStringList{"audio 1 starts 300 ms late", "Muxing again", "could not be checked",
                       "parts of the file showed nothing to match"};
    // Copied, the same picture is placed by its packets where it stands
    // still too: every window measures.
    QTest::newRow("a picture still at first copied, two tracks, audio 1 300 ms late")
        << "still first" << "mkvmerge -o <r> -A <src> --sync 0:300 <a> <b>" << true << JobState::FINISHED
        << QStringList{"audio 1 starts 300 ms late", "Muxing again", "muxed again with the sound moved: it is in sync"};
    // The end of a long clip is black and silent: the middle measures, and
    // the result muxed again is not known there as above.
    QTest::newRow("a 40 s clip that ends black and silent, its sound 300 ms late")
        << "black end" << "mkvmerge -o <r> -A <src> --sync 0:300 <a>" << true << JobState::CRASHED
        << QStringList{"ms late against the picture", "Muxing again", "could not be checked",
                       "parts of the file showed nothing to match"};
    // An encoder that drops the first 12 frames: the picture half a second
    // early. A short result, decoded whole, is searched far enough: its
    // picture, placed against the source's, lacks its first pictures, which
    // no shift of the sound gives back; in a long one, beyond the picture's
    // search, the picture lasts half a second less than the source's and
    // than its own sound, which is the proof.
    QTest::newRow("the picture half a second early (its first 12 frames lost)")
        << "speech"
        << "ffmpeg -y -i <src> -i <a> -map 0:v:0 -map 1:a:0 -vf trim=start_frame=12,setpts=PTS-STARTPTS -c:v libx264 "
           "-preset ultrafast -c:a copy <r>"
        << false << JobState::CRASHED
        << QStringList{"its picture starts", "(12 picture(s)) later in the source's", "pictures before are missing"};
    // A picture muxed at twice its rate (an interlaced one at its field
    // rate) beside its whole sound lasts half as long: where no length was
    // expected, the sound's match lies beyond sight, and the picture's
    // length beside the source's and the sound's is the proof.
    QTest::newRow("the picture at twice its rate beside its whole sound")
        << "speech" << "mkvmerge -o <r> -A --default-duration 0:50fps <src> <a>" << false << JobState::CRASHED
        << QStringList{"its picture lasts 3.", "s of its source: its pictures are shown too fast"};
    // Its last 12 frames lost instead: the picture keeps its place, and
    // ends half a second before the source's.
    QTest::newRow("the picture's last 12 frames lost")
        << "speech"
        << "ffmpeg -y -i <src> -i <a> -map 0:v:0 -map 1:a:0 -vf trim=end_frame=138 -c:v libx264 -preset ultrafast "
           "-c:a copy <r>"
        << true << JobState::CRASHED << QStringList{"its picture ends", "before the source's: the last pictures are missing"};
    QTest::newRow("the picture of a long result half a second early")
        << "speech long"
        << "ffmpeg -y -i <src> -i <a> -map 0:v:0 -map 1:a:0 -vf trim=start_frame=12,setpts=PTS-STARTPTS -c:v libx264 "
           "-preset ultrafast -c:a copy <r>"
        << false << JobState::CRASHED
        << QStringList{"its picture lasts 15.52 s, where the job was to make 16.02 s of its source"};
}

// Through the job handler with the real tools on content of known truth.
void TestResultSync::whatTheCheckSees()
{
    QFETCH(QString, kind);
    QFETCH(QString, mux);
    QFETCH(bool, lengthKnown);
    QFETCH(JobState, ends);
    QFETCH(QStringList, said);

    QString source;
    double seconds = 6;
    if (kind == QLatin1String("speech")) {
        source = sixSecondSource(QStringLiteral("sync-source.mkv"));
    } else if (kind == QLatin1String("speech long")) {
        source = TestMedia::makeClip(QStringLiteral("sync-source-long.mkv"),
                                     {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=16", "-f", "lavfi",
                                      "-i", SyncMarkers::speechLike(48000, 16), "-c:v", "libx264", "-preset",
                                      "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
        seconds = 16;
    } else if (kind == QLatin1String("still first")) {
        // 60 pictures a second, gray for 4 s, then moving.
        source = TestMedia::makeClip(
            QStringLiteral("sync-screen.mkv"),
            {"-f", "lavfi", "-i", "color=c=gray:size=160x120:rate=60:duration=4", "-f", "lavfi", "-i",
             "testsrc2=size=160x120:rate=60:duration=4", "-f", "lavfi", "-i", SyncMarkers::speechLike(48000, 8),
             "-filter_complex", "[0:v][1:v]concat=n=2:v=1:a=0[v];[2:a]asplit[a][b]", "-map", "[v]", "-map", "[a]",
             "-map", "[b]", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
             "-metadata:s:a:0", "title=Voice", "-metadata:s:a:1", "title=System"});
        seconds = 8;
    } else {
        // 27 s of picture and sound, then 13 s black and silent.
        source = TestMedia::makeClip(
            QStringLiteral("sync-black-end.mkv"),
            {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=27", "-f", "lavfi", "-i",
             "color=c=black:size=160x120:rate=25:duration=13", "-f", "lavfi", "-i", SyncMarkers::speechLike(48000, 27),
             "-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono:d=13", "-filter_complex",
             "[0:v][1:v]concat=n=2:v=1:a=0[v];[2:a][3:a]concat=n=2:v=0:a=1[a]", "-map", "[v]", "-map", "[a]", "-c:v",
             "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
        seconds = 40;
    }
    QVERIFY(!source.isEmpty());
    QTemporaryDir temp;
    QTemporaryDir out;
    const QString first = temp.filePath(QStringLiteral("a.mka"));
    const QString second = temp.filePath(QStringLiteral("b.mka"));
    QVERIFY(makeOnce({"-v", "error", "-i", source, "-map", "0:a:0", "-c:a", "flac"}, first));
    if (mux.contains(QLatin1String("<b>")))
        QVERIFY(makeOnce({"-v", "error", "-i", source, "-map", "0:a:1", "-c:a", "flac"}, second));
    const QString result = out.filePath(QStringLiteral("P.mkv"));
    QString call = mux;
    call.replace(QLatin1String("<src>"), quoted(source))
        .replace(QLatin1String("<a>"), quoted(first))
        .replace(QLatin1String("<b>"), quoted(second))
        .replace(QLatin1String("<r>"), quoted(result));
    muxAndJudge(source, call, result, temp.path(), out.path(),
                lengthKnown ? QStringLiteral("%1/25").arg(seconds * 25) : QString(), ends, said);
}

void TestResultSync::realShapedFaults_data()
{
    QTest::addColumn<QString>("input");   // a TimingInputs file, of varied content
    QTest::addColumn<QString>("spoilt");  // how the result was made wrong, if it was
    QTest::addColumn<int>("delay");       // ms the mux puts the sound later than the source has it
    QTest::addColumn<bool>("finishes");
    QTest::addColumn<QStringList>("said");
    // Each is a result with the input's streams, the sound moved as the
    // chain that got the kind wrong moved it.
    const struct
    {
        const char *name;
        const char *input;
        int delay;
    } shifted[] = {
        {"transport stream cut inside an open GOP, its sound 400 ms early", "cut-open-gop.ts", -400},
        {"fragmented mp4 with primed AAC, its sound 44 ms early", "fragmented.mp4", -44},
        {"Windows Media with the picture after the sound, its sound 46 ms late", "camera.wmv", 46},
        {"Opus started late by Matroska, the delay counted twice", "late-opus.mkv", 250},
    };
    for (const auto &row : shifted) {
        const QString input = QString::fromLatin1(row.input);
        QTest::newRow(qPrintable(input + QStringLiteral(" muxed right"))) << input << "" << 0 << true << QStringList();
        QTest::newRow(row.name) << input << "" << row.delay << true
                                << QStringList{QStringLiteral("audio 1 starts"), QStringLiteral("Muxing again")};
    }
    QTest::newRow("Theora and Vorbis in Ogg muxed right") << "marked.ogv" << "" << 0 << true << QStringList();
    // The frame times lost: 1.96 s between pictures two seconds apart.
    QTest::newRow("Theora in Ogg whose pictures run fast")
        << "marked.ogv" << "pictures run fast" << 0 << false
        << QStringList{"out of sync", "near the end (a drift or a gap)"};
    // The sound's packets copied with a second of them cut out and the rest
    // closed up: placed by its packets, the sound is a second early after
    // the cut.
    QTest::newRow("fragmented mp4 whose copied sound lost a second of its packets")
        << "fragmented.mp4" << "sound packets cut" << 0 << false
        << QStringList{"out of sync", "near the end (a drift or a gap)", "early"};
    QTest::newRow("transport stream whose sound drops out, muxed right") << "sound-gap.ts" << "" << 0 << true
                                                                       << QStringList();
    // The sound copied into a bare stream, which has no times to keep the gap.
    QTest::newRow("transport stream whose sound drops out, the gap closed up")
        << "sound-gap.ts" << "bare sound" << 0 << false
        << QStringList{"out of sync", "near the end (a drift or a gap)", "early"};
}

void TestResultSync::realShapedFaults()
{
    QFETCH(QString, input);
    QFETCH(QString, spoilt);
    QFETCH(int, delay);
    QFETCH(bool, finishes);
    QFETCH(QStringList, said);

    // The inputs derived from cached clips stay in one folder for every row.
    const QString source = TimingInputs::make(input, m_made.filePath(QStringLiteral("inputs")), TimingInputs::Content::Varied);
    QVERIFY(!source.isEmpty());
    QTemporaryDir temp;
    QTemporaryDir out;
    const QString result = out.filePath(QStringLiteral("P.mkv"));
    // The input's streams as it places them, in one run of ffmpeg from one
    // input (two inputs of one file are each placed from their own first
    // stream). A recording cut inside a GOP holds pictures no decoder can
    // show and no parameter sets ahead of them: its pictures are coded
    // anew, and both streams kept from where the picture can be shown, as
    // a converting chain would.
    const QString right = temp.filePath(QStringLiteral("right.mkv"));
    QStringList copy{"-v", "error", "-i", source, "-map", "0:v:0", "-map", "0:a:0", "-c:a", "copy"};
    copy << (input.startsWith(QLatin1String("cut-"))
                 ? QStringList{"-ss", "1.6", "-c:v", "libx264", "-preset", "ultrafast"} // as the job's call below
                 : QStringList{"-c:v", "copy"});
    QString made;
    QVERIFY(makeOnce(copy, right, &made));
    // What the job expects of its result: the picture the chain coded, in
    // 25ths of a second as a job records it (read of the file it is a copy
    // of, once for the rows that share it).
    const auto coded = InputComparison::read(made);
    QVERIFY2(coded.valid() && !coded.ofType(QStringLiteral("video")).isEmpty(), qPrintable(coded.problem));
    const QString length =
        QStringLiteral("%1/25").arg(std::lround(coded.ofType(QStringLiteral("video")).first().duration * 25));
    QString mux;
    if (spoilt == QLatin1String("pictures run fast")) {
        mux = QStringLiteral("ffmpeg -y -i ") + quoted(source)
              + QStringLiteral(" -map 0:v:0 -map 0:a:0 -vf setpts=PTS*0.98 -c:v libx264 -preset ultrafast -c:a copy ")
              + quoted(result);
    } else if (spoilt == QLatin1String("sound packets cut")) {
        const QString sound = temp.filePath(QStringLiteral("cut.mka"));
        QVERIFY(run(m_mkvmerge, {"-q", "-o", sound, "-D", "-S", "--split",
                                 "parts:00:00:00-00:00:02.500,+00:00:03.500-00:00:06.000", right}));
        mux = QStringLiteral("mkvmerge -o ") + quoted(result) + QStringLiteral(" -A ") + quoted(right) + QLatin1Char(' ')
              + quoted(sound);
    } else if (spoilt == QLatin1String("bare sound")) {
        const QString sound = temp.filePath(QStringLiteral("sound.mp2"));
        QVERIFY(run(m_ffmpeg, {"-v", "error", "-i", source, "-map", "0:a:0", "-c:a", "copy", "-f", "mp2", sound}));
        mux = QStringLiteral("ffmpeg -y -i ") + quoted(right) + QStringLiteral(" -i ") + quoted(sound)
              + QStringLiteral(" -map 0:v:0 -map 1:a:0 -c copy ") + quoted(result);
    } else {
        mux = QStringLiteral("mkvmerge -o ") + quoted(result) + QStringLiteral(" -A ") + quoted(right)
              + QStringLiteral(" -D -a 1 --sync 1:%1 ").arg(delay) + quoted(right);
    }
    ParentJobRun job(temp.path(), out.path(), {{QStringLiteral("mkvmerge"), m_mkvmerge}, {QStringLiteral("ffmpeg"), m_ffmpeg}});
    const QString cut = input.startsWith(QLatin1String("cut-")) ? QStringLiteral(" -ss 1.6") : QString();
    job.add(QStringLiteral("video"), QStringLiteral("ffmpeg -i ") + quoted(source) + cut + QStringLiteral(" -f null -"),
            JobState::FINISHED)
        .setLength(length);
    job.add(QStringLiteral("muxing"), mux).setOutput(result);
    MessageRecorder messages;
    QVERIFY(job.run(120000));
    const QString texts = saidOf(job, messages);
    const QString verdict = texts.section(QLatin1String("checking the sync of"), 1);
    QVERIFY2(job.lastState(QStringLiteral("P_02_muxing")) == (finishes ? JobState::FINISHED : JobState::CRASHED),
             qPrintable(verdict));
    for (const QString &part : said)
        QVERIFY2(texts.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + verdict));
    if (finishes) {
        // Checked, not merely let through.
        QVERIFY2(texts.contains(QLatin1String("is in sync with its source")), qPrintable(verdict));
        if (said.isEmpty())
            QVERIFY2(!texts.contains(QLatin1String("Muxing again")), qPrintable(verdict));
    }
    // The figure said is the fault's.
    if (delay != 0) {
        const QRegularExpressionMatch figure =
            QRegularExpression(QStringLiteral("audio 1 starts (\\d+) ms (early|late)")).match(texts);
        QVERIFY2(figure.hasMatch(), qPrintable(verdict));
        const int measured = figure.captured(1).toInt() * (figure.captured(2) == QLatin1String("early") ? -1 : 1);
        QVERIFY2(std::abs(measured - delay) <= 25, qPrintable(verdict));
    }
    QCOMPARE(QFileInfo::exists(result), finishes);
}

void TestResultSync::subtitlePairedWithItsSource_data()
{
    QTest::addColumn<QString>("mux"); // <src> the source, <r> the result
    QTest::addColumn<JobState>("ends");
    QTest::addColumn<QStringList>("said");
    // The source: picture, sound, an SRT whose first cue shows at 0 s
    // (before the picture, which Matroska starts 21 ms after the primed
    // AAC), and two PGS tracks whose first events differ.
    QTest::newRow("the second PGS track kept alone is right")
        << "mkvmerge -o <r> -s 4 <src>" << JobState::FINISHED << QStringList{"is in sync with its source"};
    QTest::newRow("the second PGS track kept alone, moved 500 ms, fails")
        << "mkvmerge -o <r> -s 4 --sync 4:500 <src>" << JobState::CRASHED
        << QStringList{"the first cue of subtitle 1 shows 500 ms later against the picture than in the source's "
                       "subtitle 3"};
    QTest::newRow("a cue at 0 s moved 500 ms fails")
        << "mkvmerge -o <r> -s 2 --sync 2:500 <src>" << JobState::CRASHED
        << QStringList{"the first cue of subtitle 1 shows 500 ms later against the picture than in the source's "
                       "subtitle 1"};
    QTest::newRow("a cue at 0 s in its place is right")
        << "mkvmerge -o <r> -s 2 <src>" << JobState::FINISHED << QStringList{"is in sync with its source"};
}

// The first cue of the result's subtitle against the source stream it came
// from, found by its payload or its length, wherever it lies.
void TestResultSync::subtitlePairedWithItsSource()
{
    QFETCH(QString, mux);
    QFETCH(JobState, ends);
    QFETCH(QStringList, said);
    const QString plain = sixSecondSource(QStringLiteral("sync-source.mkv"));
    const QString srt = TestMedia::auxiliaryFile(QStringLiteral("sync-at-zero.srt"),
                                                 "1\n00:00:00,000 --> 00:00:01,000\nOne\n\n2\n00:00:03,000 --> "
                                                 "00:00:04,000\nTwo\n\n");
    // Each input starts at 0 in ffmpeg: the events are placed by -itsoffset.
    const QString first = TestMedia::pgsSubtitle(160, 120, {{0, 0.5}, {1.5, 2.0}});
    const QString second = TestMedia::pgsSubtitle(128, 96, {{0, 0.8}, {1.8, 2.3}});
    QVERIFY(!plain.isEmpty() && !srt.isEmpty() && !first.isEmpty() && !second.isEmpty());
    const QString source = TestMedia::makeClip(
        QStringLiteral("sync-source-three-subtitles.mkv"),
        {"-i", plain, "-i", srt, "-itsoffset", "0.5", "-i", first, "-itsoffset", "1.2", "-i", second, "-map", "0",
         "-map", "1", "-map", "2", "-map", "3", "-c", "copy"});
    QVERIFY(!source.isEmpty());
    muxSourceAndJudge(source, mux, ends, said);
}

void TestResultSync::muxAndJudge(const QString &source, const QString &call, const QString &result,
                                 const QString &temp, const QString &out, const QString &length, JobState ends,
                                 const QStringList &said, const QString &carries, int *decodings)
{
    QHash<QString, QString> tools{{QStringLiteral("mkvmerge"), m_mkvmerge}, {QStringLiteral("ffmpeg"), m_ffmpeg}};
    if (call.startsWith(QLatin1String("mencoder ")))
        tools.insert(QStringLiteral("mencoder"), QStandardPaths::findExecutable(QStringLiteral("mencoder")));
    ParentJobRun job(temp, out, tools);
    job.add(QStringLiteral("video"), QStringLiteral("ffmpeg -i ") + quoted(source) + QStringLiteral(" -f null -"),
            JobState::FINISHED)
        .setLength(length);
    Job &step = job.add(QStringLiteral("muxing"), call);
    step.setOutput(result);
    step.setOptions(carries);
    MessageRecorder messages;
    QVERIFY(job.run(120000));
    if (decodings) {
        const QStringList traced = messages.texts(JOBS);
        *decodings = int(std::count_if(traced.cbegin(), traced.cend(), [](const QString &line) {
            return line.startsWith(QLatin1String("sync check decodes"));
        }));
    }
    const QString texts = saidOf(job, messages);
    const QString verdict = texts.section(QLatin1String("checking the sync of"), 1);
    QVERIFY2(job.lastState(QStringLiteral("P_02_muxing")) == ends, qPrintable(verdict.isEmpty() ? texts : verdict));
    for (const QString &part : said)
        QVERIFY2(texts.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + verdict));
    QCOMPARE(QFileInfo::exists(result), ends != JobState::CRASHED);
}

void TestResultSync::tracksPairedWithTheirSource_data()
{
    QTest::addColumn<QString>("mux");     // <src> the source, <r> the result
    QTest::addColumn<QString>("carries"); // what the job's muxing record says
    QTest::addColumn<JobState>("ends");
    QTest::addColumn<QStringList>("said");
    // The source: picture, a speech-like sound, beeps; each track's sound
    // its own.
    const QString swapped = QStringLiteral("mkvmerge -o <r> --track-order 0:0,0:2,0:1 <src>");
    const QString recoded = QStringLiteral("ffmpeg -y -i <src> -map 0:v -map 0:a:1 -map 0:a:0 -c:v copy -c:a flac <r>");
    QTest::newRow("in the job's order") << "mkvmerge -o <r> <src>" << "audioSources=0,1"
                                        << JobState::FINISHED << QStringList{"is in sync with its source"};
    QTest::newRow("copied, swapped, fails")
        << swapped << "audioSources=0,1" << JobState::CRASHED
        << QStringList{"its tracks are in another order than the job's: audio 1 carries the source's audio 2, where "
                       "the job put its audio 1"};
    QTest::newRow("coded anew, swapped, fails")
        << recoded << "audioSources=0,1" << JobState::CRASHED
        << QStringList{"its tracks are in another order than the job's: audio 1 carries the source's audio 2"};
    QTest::newRow("swapped as the job asked") << recoded << "audioSources=1,0" << JobState::FINISHED
                                              << QStringList{"is in sync with its source"};
    // A record that says nothing of them: the order is recognised, each
    // track checked against the stream it carries, and said.
    QTest::newRow("swapped, the job's order not known")
        << recoded << "" << JobState::WARNING
        << QStringList{"in another order than the source's: audio 1 carries the source's audio 2"};
}

// Each track of the result against the source stream it came from.
void TestResultSync::tracksPairedWithTheirSource()
{
    QFETCH(QString, mux);
    QFETCH(QString, carries);
    QFETCH(JobState, ends);
    QFETCH(QStringList, said);
    const QString source = sixSecondSource(QStringLiteral("sync-source-two-sounds.mkv"));
    QVERIFY(!source.isEmpty());
    muxSourceAndJudge(source, mux, ends, said, carries);
}

void TestResultSync::soundFormOfASourceListedAtItsOpening_data()
{
    QTest::addColumn<QString>("coding"); // ffmpeg's sound options in the muxing call
    QTest::addColumn<JobState>("ends");
    QTest::addColumn<QString>("said");
    QTest::newRow("as the source has it") << "-c:a flac" << JobState::FINISHED << "is in sync with its source";
    QTest::newRow("resampled, fails naming the rate")
        << "-c:a flac -ar 44100" << JobState::CRASHED
        << "audio 1 is sampled at 44100 Hz where the source's audio 1 it carries is at 48000 Hz";
    QTest::newRow("mixed up to stereo, fails naming the channels")
        << "-c:a flac -ac 2" << JobState::CRASHED
        << "audio 1 has 2 channels (stereo) where the source's audio 1 it carries has 1 channel";
}

// A sound that was to keep its source's channels and rate, against a source
// read from the listing of its opening rather than probed again.
void TestResultSync::soundFormOfASourceListedAtItsOpening()
{
    QFETCH(QString, coding);
    QFETCH(JobState, ends);
    QFETCH(QString, said);
    const QString source = sixSecondSource(QStringLiteral("sync-source.mkv"));
    QVERIFY(!source.isEmpty());
    openSource(source);
    if (QTest::currentTestFailed())
        return;
    muxSourceAndJudge(source,
                      QStringLiteral("ffmpeg -y -i <src> -map 0:v -map 0:a -c:v copy %1 <r>").arg(coding), ends,
                      {QStringLiteral("sync check reads the source as its opening listed it"), said},
                      QStringLiteral("carries=video:1,audio:1;audioSources=0;audioChannels=0;audioRates=0"));
}

void TestResultSync::muxSourceAndJudge(const QString &source, const QString &mux, JobState ends,
                                       const QStringList &said, const QString &carries)
{
    QTemporaryDir temp;
    QTemporaryDir out;
    const QString result = out.filePath(QStringLiteral("P.mkv"));
    QString call = mux;
    call.replace(QLatin1String("<src>"), quoted(source)).replace(QLatin1String("<r>"), quoted(result));
    muxAndJudge(source, call, result, temp.path(), out.path(), QStringLiteral("150/25"), ends, said, carries);
}

void TestResultSync::openSource(const QString &source)
{
    // The program opens an input once in a run: where an earlier row opened
    // this file, unchanged since, its listing is kept as that opening left it.
    ProbeListings::Listing kept;
    if (ProbeListings::find(StreamTimingAnalyser::ffprobeFor(m_ffmpeg), source, &kept))
        return;
    StreamTimingAnalyser analyser;
    analyser.setToolPath(QStringLiteral("ffmpeg"), m_ffmpeg);
    QSignalSpy analysed(&analyser, &Analyser::finished);
    analyser.start(source);
    QVERIFY(analysed.count() > 0 || analysed.wait(TestTimeouts::ms(30000)));
    QVERIFY(!analyser.runFailed());
}

void TestResultSync::copiesPlacedWithoutARecordedLength_data()
{
    QTest::addColumn<int>("seconds"); // of the source
    QTest::addColumn<QString>("mux");  // <src> the source, <r> the result
    QTest::addColumn<JobState>("ends");
    QTest::addColumn<QStringList>("said");
    const QString copies =
        QStringLiteral("sync check places copied streams by their packets: the picture, audio 1 of the source's 1");
    QTest::newRow("remuxed as it is") << 6 << "mkvmerge -o <r> <src>" << JobState::FINISHED
                                      << QStringList{copies, "is in sync with its source"};
    // The sound is muxed from the file the picture comes from, where a
    // shift of its input can't move it alone: the job fails.
    QTest::newRow("its sound copied 400 ms late: fails")
        << 6 << "mkvmerge -o <r> --sync 1:400 <src>" << JobState::CRASHED
        << QStringList{copies, "out of sync: audio 1 starts 399 ms late against the picture"};
    QTest::newRow("its sound copied 2 s early: fails")
        << 6 << "mkvmerge -o <r> --sync 1:-2000 <src>" << JobState::CRASHED
        << QStringList{copies, "out of sync: audio 1"};
    // Beyond what is decoded whole: windows at the start, in the middle
    // and near the end, placed by the key pictures the probes listed.
    QTest::newRow("30 s remuxed as it is") << 30 << "mkvmerge -o <r> <src>" << JobState::FINISHED
                                           << QStringList{copies, "is in sync with its source"};
    QTest::newRow("30 s, its sound copied 400 ms late: fails")
        << 30 << "mkvmerge -o <r> --sync 1:400 <src>" << JobState::CRASHED
        << QStringList{copies, "out of sync: audio 1 starts 399 ms late against the picture"};
}

// A job whose picture step records no length (an ffmpeg copy out of an
// mp4), its source opened in this run: its copied streams are placed by
// their packets, listed as for a result as long as the source, and nothing
// is decoded; an offset of a copied sound is caught as where it is decoded.
void TestResultSync::copiesPlacedWithoutARecordedLength()
{
    QFETCH(int, seconds);
    QFETCH(QString, mux);
    QFETCH(JobState, ends);
    QFETCH(QStringList, said);
    const QString source =
        seconds == 6 ? sixSecondSource(QStringLiteral("sync-source-remuxed-6s.mkv"))
                     : TestMedia::makeClip(QStringLiteral("sync-source-remuxed-%1s.mkv").arg(seconds),
                                           {"-f", "lavfi", "-i",
                                            QStringLiteral("testsrc2=size=160x120:rate=25:duration=%1").arg(seconds),
                                            "-f", "lavfi", "-i", SyncMarkers::speechLike(48000, seconds), "-c:v",
                                            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                            "-shortest"});
    QVERIFY(!source.isEmpty());
    openSource(source);
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir temp;
    QTemporaryDir out;
    const QString result = out.filePath(QStringLiteral("P.mkv"));
    QString call = mux;
    call.replace(QLatin1String("<src>"), quoted(source)).replace(QLatin1String("<r>"), quoted(result));
    int decodings = -1;
    muxAndJudge(source, call, result, temp.path(), out.path(), QString(), ends, said, QString(), &decodings);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(decodings, 0);
}

void TestResultSync::theSourceIsTheAnalysedInput_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("attached"); // the user's file an attachment of the mux, else the encoder's qpfile
    // An older record names no input: the first file the call takes as its
    // own is the source; the qpfile or attachment, which an option names, is
    // none.
    QTest::newRow("the record names no input") << false << false;
    QTest::newRow("the record names the analysed input") << true << false;
    QTest::newRow("the record names no input, the mux attaches a file") << false << true;
}

// A step that reads a file of the user's before its input (x264's
// --qpfile, mkvmerge's --attach-file): the source is the input the job's
// analysis read, as the record of the step that writes the result names
// it, or the first file a call takes as its own.
void TestResultSync::theSourceIsTheAnalysedInput()
{
    QFETCH(bool, named);
    QFETCH(bool, attached);
    const QString source = sixSecondSource(QStringLiteral("sync-source.mkv"));
    QVERIFY(!source.isEmpty());
    QTemporaryDir user;
    const QString qpfile = user.filePath(QStringLiteral("frames.qp"));
    QFile frames(qpfile);
    QVERIFY(frames.open(QIODevice::WriteOnly) && frames.write("0 I\n") == 4);
    frames.close();
    QTemporaryDir temp;
    QTemporaryDir out;
    const QString result = out.filePath(QStringLiteral("P.mkv"));
    ParentJobRun job(temp.path(), out.path(), {{QStringLiteral("mkvmerge"), m_mkvmerge}, {QStringLiteral("ffmpeg"), m_ffmpeg}});
    job.add(QStringLiteral("video"),
            QStringLiteral("x264 ") + (attached ? QString() : QStringLiteral("--qpfile ") + quoted(qpfile))
                + QStringLiteral(" --output ") + quoted(temp.filePath(QStringLiteral("v.264"))) + QLatin1Char(' ')
                // With the attachment only the mux reads the source.
                + quoted(attached ? temp.filePath(QStringLiteral("v.y4m")) : source),
            JobState::FINISHED)
        .setLength(QStringLiteral("150/25"));
    Job &step = job.add(QStringLiteral("muxing"),
                        QStringLiteral("mkvmerge -o ") + quoted(result)
                            + (attached ? QStringLiteral(" --attach-file ") + quoted(qpfile) : QString())
                            + QLatin1Char(' ') + quoted(source));
    step.setOutput(result);
    ResultCheck::Expectations expected;
    expected.source = source;
    if (named)
        step.setOptions(ResultCheck::expectationsText(expected));
    MessageRecorder messages;
    QVERIFY(job.run(120000));
    const QString texts = saidOf(job, messages);
    QVERIFY2(job.lastState(QStringLiteral("P_02_muxing")) == JobState::FINISHED,
             qPrintable(texts.section(QLatin1String("checking the sync of"), 1)));
    QVERIFY2(texts.contains(QStringLiteral("against ") + source), qPrintable(texts));
    QVERIFY2(texts.contains(QStringLiteral("is in sync with its source")),
             qPrintable(texts.section(QLatin1String("checking the sync of"), 1)));
    QVERIFY(QFileInfo::exists(result));
}

void TestResultSync::copiesOfTheSource_data()
{
    QTest::addColumn<QStringList>("calls"); // the job's steps in order, the last writing the result; /s the source
    QTest::addColumn<QString>("format");    // the source's, as ffprobe names it
    QTest::addColumn<QVector<int>>("origins");
    // The source: video, two sounds, a subtitle.
    const QString audio = QStringLiteral("ffmpeg -y -threads 8 -i /s -map 0:1 -vn -acodec copy -avoid_negative_ts make_zero "
                                         "-map_metadata -1 -metadata handler_name=\"Vidrax\" /t/a.mka");
    const QString video = QStringLiteral("mkvextract tracks /s 0:/t/v.264");
    const QString mkvMux = QStringLiteral("mkvmerge --ui-language en_US -o /o/r.mkv --global-tags /t/g.xml -d 0 "
                                          "--default-track 0:yes --default-duration 0:25fps --compression -1:none "
                                          "--no-audio --no-subtitles /t/v.264 --default-track 0:yes -a 0 --no-video "
                                          "--no-subtitles --no-chapters /t/a.mka");
    QTest::newRow("passed through into mkv") << QStringList{audio, video, mkvMux} << "matroska,webm" << QVector<int>{0, 1};
    QTest::newRow("passed through into mp4")
        << QStringList{audio, video,
                       "mkvmerge -o /t/v.264.mkv -d 0 --no-audio --no-subtitles /t/v.264",
                       "ffmpeg -y -i /t/v.264.mkv -i /t/a.mka -vcodec copy -acodec copy -map 0:0 -map 1:0 "
                       "-disposition:a:0 default -r 25 -strict experimental /o/r.mp4"}
        << "matroska,webm" << QVector<int>{0, 1};
    // Extractions joined into one call write an output each.
    QTest::newRow("two sounds taken out by one call")
        << QStringList{"ffmpeg -y -i /s -map 0:1 -vn -acodec copy -map_metadata -1 /t/a.mka -map 0:2 -vn -acodec copy "
                       "-map_metadata -1 /t/b.mka",
                       video, QString(mkvMux) + " --default-track 0:no -a 0 --no-video --no-subtitles /t/b.mka"}
        << "matroska,webm" << QVector<int>{0, 1, 2};
    QTest::newRow("the sound coded anew on its way")
        << QStringList{QString(audio).replace("-acodec copy", "-acodec ac3"), video, mkvMux} << "matroska,webm"
        << QVector<int>{0, -1};
    QTest::newRow("the sound filtered on its way")
        << QStringList{QString(audio).replace("-vn", "-vn -af volume=2"), video, mkvMux} << "matroska,webm" << QVector<int>{0, -1};
    // An encoder's file, which no step copied into: its one track.
    QTest::newRow("the picture encoded") << QStringList{audio, "x264 --output /t/v.264 /s", mkvMux} << "matroska,webm"
                                         << QVector<int>{-1, 1};
    QTest::newRow("a file of unknown tracks given whole")
        << QStringList{audio, "mkvmerge -o /o/r.mkv /t/other.mkv /t/a.mka"} << "matroska,webm" << QVector<int>();
    QTest::newRow("a track order of its own")
        << QStringList{audio, video, QString(mkvMux) + " --track-order 1:0,0:0"} << "matroska,webm" << QVector<int>();
    // mkvmerge numbers the tracks of a Matroska file as ffprobe does.
    QTest::newRow("the source remuxed whole")
        << QStringList{"mkvmerge -o /o/r.mkv -d 0 -a 1,2 -S /s"} << "matroska,webm" << QVector<int>{0, 1, 2};
    QTest::newRow("the source remuxed, not Matroska")
        << QStringList{"mkvmerge -o /o/r.mkv -d 0 -a 1,2 -S /s"} << "mov,mp4,m4a,3gp,3g2,mj2" << QVector<int>();
    QTest::newRow("ffmpeg: the last codec option that names a stream holds")
        << QStringList{"ffmpeg -i /s -map 0:v:0 -map 0:a:1 -map 0:a:0 -c copy -c:a:1 ac3 /o/r.mp4"} << "avi"
        << QVector<int>{0, 2, -1};
    QTest::newRow("ffmpeg: a copy named last")
        << QStringList{"ffmpeg -i /s -map 0:v:0 -map 0:a:0 -c:a ac3 -c copy -shortest /o/r.mkv"} << "avi"
        << QVector<int>{0, 1};
    // An MPEG program stream's streams are numbered as a reader comes upon
    // them: another run may number them otherwise.
    QTest::newRow("the source an MPEG program stream")
        << QStringList{"ffmpeg -i /s -map 0:v:0 -map 0:a:0 -c copy /o/r.mkv"} << "mpeg" << QVector<int>();
    QTest::newRow("ffmpeg without maps") << QStringList{"ffmpeg -i /s -c copy /o/r.mkv"} << "mov,mp4,m4a,3gp,3g2,mj2" << QVector<int>();
    // Subtitles are traced as the picture and sound are.
    QTest::newRow("the subtitle taken out and muxed")
        << QStringList{"mkvextract tracks /s 3:/t/s.ass", audio, video,
                       QString(mkvMux) + " --default-track 0:no --no-video --no-audio --sub-charset 0:UTF-8 /t/s.ass"}
        << "matroska,webm" << QVector<int>{0, 1, 3};
    QTest::newRow("ffmpeg: the subtitle copied")
        << QStringList{"ffmpeg -i /s -map 0:v:0 -map 0:s:0 -c copy /o/r.mkv"} << "avi" << QVector<int>{0, 3};
    // Timed text made of it on purpose is no copy.
    QTest::newRow("ffmpeg: the subtitle made timed text")
        << QStringList{"ffmpeg -i /s -map 0:v:0 -map 0:s:0 -c copy -c:s mov_text /o/r.mp4"} << "avi"
        << QVector<int>{0, -1};
    QTest::newRow("ffmpeg: subtitles left out")
        << QStringList{"ffmpeg -i /s -map 0:v:0 -map 0:s:0 -c copy -sn /o/r.mkv"} << "avi" << QVector<int>{0};
    // A subtitle file no step made: how many tracks it gives is not known.
    QTest::newRow("a subtitle file of the user's")
        << QStringList{audio, video, QString(mkvMux) + " --no-video --no-audio /home/u/s.srt"} << "matroska,webm"
        << QVector<int>();
}

// Which of the result's tracks are the source's own, copied by every step
// on their way, read from the steps' calls as the job gives them.
void TestResultSync::copiesOfTheSource()
{
    QFETCH(QStringList, calls);
    QFETCH(QString, format);
    QFETCH(QVector<int>, origins);
    QCOMPARE(ResultCheck::copiedOrigins(calls, QStringLiteral("/s"), {"video", "audio", "audio", "subtitle"},
                                        ResultCheck::numberingOf(format.split(QLatin1Char(',')))),
             origins);
}

void TestResultSync::codecsOfCopies_data()
{
    QTest::addColumn<QString>("copied"); // the source's subtitle, as ffprobe names it
    QTest::addColumn<QString>("found");  // the result's
    QTest::addColumn<int>("origin");     // the source stream the result's subtitle is proven a copy of
    QTest::addColumn<QString>("error");  // empty: kept
    QTest::newRow("ASS made SubRip") << "ass" << "subrip" << 2 << "subtitle 1 is SubRip where the job copied ASS";
    QTest::newRow("PGS made text") << "hdmv_pgs_subtitle" << "subrip" << 2 << "subtitle 1 is SubRip where the job copied PGS";
    QTest::newRow("VobSub made text") << "dvd_subtitle" << "ass" << 2 << "subtitle 1 is ASS where the job copied VobSub";
    QTest::newRow("SubRip made timed text") << "subrip" << "mov_text" << 2
                                            << "subtitle 1 is timed text where the job copied SubRip";
    QTest::newRow("PGS kept") << "hdmv_pgs_subtitle" << "hdmv_pgs_subtitle" << 2 << "";
    // Matroska's ASCII text, which mkvmerge writes as UTF-8; SSA read as ASS.
    QTest::newRow("plain text read back as SubRip") << "text" << "subrip" << 2 << "";
    QTest::newRow("SSA read back as ASS") << "ssa" << "ass" << 2 << "";
    // Made of it on purpose, no copy: nothing to compare.
    QTest::newRow("SubRip made timed text by the job") << "subrip" << "mov_text" << -1 << "";
}

// A subtitle copied all the way is of the codec it was copied from; a
// container's other name for the same codec is no change.
void TestResultSync::codecsOfCopies()
{
    QFETCH(QString, copied);
    QFETCH(QString, found);
    QFETCH(int, origin);
    QFETCH(QString, error);
    ResultSyncCheck::Report report;
    report.source.read = true;
    report.source.kindsByIndex = QStringList{"video", "audio", "subtitle"};
    report.source.codecsByIndex = QStringList{"h264", "aac", copied};
    report.source.formats = QStringList{"matroska", "webm"};
    report.result.read = true;
    report.result.kindsByIndex = report.source.kindsByIndex;
    report.result.codecsByIndex = QStringList{"h264", "aac", found};
    report.result.formats = QStringList{"mov", "mp4", "m4a", "3gp", "3g2", "mj2"};
    const QStringList errors = ResultCheck::codecErrors(report, {0, 1, origin});
    QCOMPARE(errors, error.isEmpty() ? QStringList() : QStringList{error});
}

void TestResultSync::copiesOfASourceNumberedInTurn_data()
{
    QTest::addColumn<QStringList>("calls");   // as above
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("kinds");   // the source's streams
    QTest::addColumn<QVector<int>>("origins");
    // As the program passes an MPEG program stream's picture and sound
    // through: mplayer dumps each, mkvmerge muxes the dumps.
    const QString dumpVideo = QStringLiteral("mplayer -nosound -dumpvideo -dumpfile /t/v.m2v /s");
    const QString dumpAudio = QStringLiteral("mplayer -v -mc 0 -vc dummy -nocorrect-pts -vc null -vo null -nocache "
                                             "-hardframedrop -aid 128 -dumpaudio -dumpfile /t/a.ac3 /s");
    const QString mux = QStringLiteral("mkvmerge -o /o/r.mkv -d 0 --no-audio --no-subtitles /t/v.m2v -a 0 --no-video "
                                       "--no-subtitles --no-chapters /t/a.ac3");
    const QStringList one{"video", "audio"};
    const QStringList two{"video", "audio", "audio"};
    QTest::newRow("program stream: each the one of its kind") << QStringList{dumpAudio, dumpVideo, mux} << "mpeg" << one
                                                              << QVector<int>{0, 1};
    // mplayer's -aid is its own number: which of two sounds is not known.
    QTest::newRow("program stream: one of two sounds") << QStringList{dumpAudio, dumpVideo, mux} << "mpeg" << two
                                                       << QVector<int>{0, -1};
    QTest::newRow("transport stream: one of two sounds")
        << QStringList{dumpAudio, dumpVideo, mux} << "mpegts" << two << QVector<int>{0, -1};
    QTest::newRow("Matroska: one of two sounds") << QStringList{dumpAudio, dumpVideo, mux} << "matroska,webm" << two
                                                 << QVector<int>{0, -1};
    // A sound file played beside the input is not what is dumped.
    QTest::newRow("a sound file beside the input")
        << QStringList{QString(dumpAudio).replace(" /s", " -audiofile /t/other.mp2 /s"), dumpVideo, mux} << "mpeg"
        << one << QVector<int>{0, 1};
    // The whole stream dumped is no one stream.
    QTest::newRow("the whole stream dumped")
        << QStringList{QString(dumpAudio).replace("-dumpaudio", "-dumpstream"), dumpVideo, mux} << "mpeg" << one
        << QVector<int>{0, -1};
    // ffmpeg numbers a transport stream's streams as it finds them: a map
    // by number proves nothing, one of the one sound by its kind does.
    const QString byNumber = QStringLiteral("ffmpeg -y -i /s -map 0:1 -vn -acodec copy /t/a.ac3");
    QTest::newRow("transport stream: ffmpeg maps the sound by number")
        << QStringList{byNumber, dumpVideo, mux} << "mpegts" << one << QVector<int>{0, -1};
    QTest::newRow("transport stream: ffmpeg maps the one sound by its kind")
        << QStringList{QString(byNumber).replace("0:1", "0:a:0"), dumpVideo, mux} << "mpegts" << one
        << QVector<int>{0, 1};
    QTest::newRow("transport stream: ffmpeg maps one of two sounds by its kind")
        << QStringList{QString(byNumber).replace("0:1", "0:a:0"), dumpVideo, mux} << "mpegts" << two
        << QVector<int>{0, -1};
}

// Of a source whose streams a reader numbers as it comes upon them, a copy
// is traced only where the stream it takes is the one of its kind; mplayer's
// dumps are traced alike in every container.
void TestResultSync::copiesOfASourceNumberedInTurn()
{
    QFETCH(QStringList, calls);
    QFETCH(QString, format);
    QFETCH(QStringList, kinds);
    QFETCH(QVector<int>, origins);
    QCOMPARE(ResultCheck::copiedOrigins(calls, QStringLiteral("/s"), kinds,
                                        ResultCheck::numberingOf(format.split(QLatin1Char(',')))),
             origins);
}

namespace {

// Where the check traces each stream of a result muxed from the picture
// mplayer dumps out of /s (a picture and two sounds) and the sound the given
// calls take out into soundFile.
QVector<int> originsOfMuxedSound(QStringList calls, const QString &soundFile, const QString &format,
                                 const QStringList &ids)
{
    calls << QStringLiteral("mplayer -nosound -dumpvideo -dumpfile /t/v.m2v /s")
          << QStringLiteral("mkvmerge -o /o/r.mkv -d 0 --no-audio --no-subtitles /t/v.m2v -a 0 --no-video "
                            "--no-subtitles --no-chapters ")
                 + soundFile;
    return ResultCheck::copiedOrigins(calls, QStringLiteral("/s"), {"video", "audio", "audio"},
                                      ResultCheck::numberingOf(format.split(QLatin1Char(','))), ids);
}

} // namespace

void TestResultSync::copiesTakenByTheirStreamId_data()
{
    QTest::addColumn<QString>("map");    // how the call that takes the sound out names it
    QTest::addColumn<QString>("format"); // the source's
    QTest::addColumn<QStringList>("ids"); // ffprobe's id of each of its streams: a picture, two sounds
    QTest::addColumn<QVector<int>>("origins");
    const QStringList pids{"0x100", "0x101", "0x102"};
    const QStringList streamIds{"0x1e0", "0x1c0", "0x1c1"};
    // A stream id is the file's own, however a reader numbers its streams:
    // the second of two sounds is known by it.
    QTest::newRow("transport stream: the second sound by its PID") << "0:i:0x102" << "mpegts" << pids << QVector<int>{0, 2};
    QTest::newRow("transport stream: the PID in decimal") << "0:i:258" << "mpegts" << pids << QVector<int>{0, 2};
    QTest::newRow("program stream: by its stream id") << "0:#0x1c1" << "mpeg" << streamIds << QVector<int>{0, 2};
    QTest::newRow("program stream: by kind and stream id") << "0:a:i:0x1c1" << "mpeg" << streamIds << QVector<int>{0, 2};
    QTest::newRow("the first sound by its id") << "0:i:0x1c0" << "mpeg" << streamIds << QVector<int>{0, 1};
    // What is not proven traces nothing.
    QTest::newRow("the picture's id under the sound's kind") << "0:a:i:0x1e0" << "mpeg" << streamIds << QVector<int>{0, -1};
    QTest::newRow("an id no stream has") << "0:i:0x1ff" << "mpegts" << pids << QVector<int>{0, -1};
    QTest::newRow("two streams of that id") << "0:i:0x101" << "mpegts" << QStringList{"0x100", "0x101", "0x101"}
                                            << QVector<int>{0, -1};
    QTest::newRow("no ids read") << "0:i:0x102" << "mpegts" << QStringList() << QVector<int>{0, -1};
    // The source's ids are no other file's: a copy of the copy by that id
    // proves nothing.
    QTest::newRow("the id used again on the sound taken out")
        << "0:i:0x102 -vn -acodec copy /t/x.mka\nffmpeg -y -i /t/x.mka -map 0:i:0x102" << "mpegts" << pids
        << QVector<int>{0, -1};
}

// ffmpeg takes a stream by the id ffprobe gave the check: proven whatever
// order the file's streams come in, where one stream has that id.
void TestResultSync::copiesTakenByTheirStreamId()
{
    QFETCH(QString, map);
    QFETCH(QString, format);
    QFETCH(QStringList, ids);
    QFETCH(QVector<int>, origins);
    QCOMPARE(originsOfMuxedSound(QStringLiteral("ffmpeg -y -i /s -map %1 -vn -acodec copy /t/a.mka").arg(map).split('\n'),
                                 QStringLiteral("/t/a.mka"), format, ids),
             origins);
}

void TestResultSync::secondSoundTakenByItsPid_data()
{
    QTest::addColumn<bool>("misread"); // a wrapper on the ffmpeg path takes the first sound where the call names the second
    QTest::newRow("taken as the call names it") << false;
    QTest::newRow("the first sound taken instead") << true;
}

// A transport stream with an MP2 and an AC-3 sound: the job takes the
// second by its PID, as ffprobe gave it, and muxes it with the picture.
// The result's sound is the AC-3 it copied; where a reader took the first
// sound instead, the result's MP2 fails the job naming both.
void TestResultSync::secondSoundTakenByItsPid()
{
    QFETCH(bool, misread);
    const QString source = sixSecondSource(QStringLiteral("sync-source-two-sounds.ts"));
    QVERIFY(!source.isEmpty());
    QTemporaryDir temp;
    QTemporaryDir out;
    QString ffmpeg = m_ffmpeg;
    if (misread) {
        ffmpeg = temp.filePath(QStringLiteral("tools/ffmpeg"));
        QVERIFY(QDir().mkpath(temp.filePath(QStringLiteral("tools"))));
        QFile wrapper(ffmpeg);
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        wrapper.write("#!/bin/sh\nc=$#; for a in \"$@\"; do [ \"$a\" = 0:i:0x102 ] && a=0:i:0x101; set -- \"$@\" \"$a\"; "
                      "done; shift $c\nexec " + QFile::encodeName(m_ffmpeg) + " \"$@\"\n");
        wrapper.close();
        QVERIFY(wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    const QString result = out.filePath(QStringLiteral("P.mkv"));
    const QString sound = temp.filePath(QStringLiteral("a.mka"));
    const QString picture = temp.filePath(QStringLiteral("v.mkv"));
    ParentJobRun job(temp.path(), out.path(), {{QStringLiteral("mkvmerge"), m_mkvmerge}, {QStringLiteral("ffmpeg"), ffmpeg}});
    job.add(QStringLiteral("audio"), QStringLiteral("ffmpeg -y -i ") + quoted(source) + QStringLiteral(" -map 0:i:0x102 -vn -acodec copy ")
                                         + quoted(sound));
    job.add(QStringLiteral("video"),
            QStringLiteral("ffmpeg -y -i ") + quoted(source) + QStringLiteral(" -map 0:v:0 -c copy ") + quoted(picture));
    Job &step = job.add(QStringLiteral("muxing"), QStringLiteral("mkvmerge -o ") + quoted(result) + QLatin1Char(' ')
                                                      + quoted(picture) + QLatin1Char(' ') + quoted(sound));
    step.setOutput(result);
    copiedSoundJudged(job, result, misread, QStringLiteral("audio 1 is MP2 where the job copied AC-3"));
}

void TestResultSync::soundsDumpedByTheirPlayerIds_data()
{
    QTest::addColumn<QString>("pick");   // the sound's options in mplayer's dump call
    QTest::addColumn<QString>("format"); // the source's
    QTest::addColumn<QStringList>("ids"); // ffprobe's id of each of its streams: a picture, two sounds
    QTest::addColumn<QVector<int>>("origins");
    const QStringList program{"0x1e0", "0x1c0", "0x80"};
    const QStringList pids{"0x100", "0x101", "0x102"};
    // In a program stream mplayer numbers MPEG audio from stream 0x1c0 and
    // the private streams (AC-3 0x80 on) by their own number.
    QTest::newRow("program stream: MPEG audio 0") << "-aid 0" << "mpeg" << program << QVector<int>{0, 1};
    QTest::newRow("program stream: AC-3 128") << "-aid 128" << "mpeg" << program << QVector<int>{0, 2};
    QTest::newRow("program stream: a number no stream has") << "-aid 1" << "mpeg" << program << QVector<int>{0, -1};
    // In a transport stream it is the PID.
    QTest::newRow("transport stream: the second sound's PID") << "-aid 258" << "mpegts" << pids << QVector<int>{0, 2};
    QTest::newRow("transport stream: the picture's PID") << "-aid 256" << "mpegts" << pids << QVector<int>{0, -1};
    // In an AVI it is the stream's header number, the picture's counted.
    QTest::newRow("AVI: stream 2") << "-aid 2" << "avi" << QStringList() << QVector<int>{0, 2};
    QTest::newRow("AVI: stream 1") << "-aid 1" << "avi" << QStringList() << QVector<int>{0, 1};
    QTest::newRow("AVI: the picture's number") << "-aid 0" << "avi" << QStringList() << QVector<int>{0, -1};
    QTest::newRow("AVI: a number beyond its streams") << "-aid 3" << "avi" << QStringList() << QVector<int>{0, -1};
    QTest::newRow("AVI: the last -aid counts") << "-aid 1 -aid 2" << "avi" << QStringList() << QVector<int>{0, 2};
    // Where the numbers are mplayer's own, or none is given, which of the
    // sounds it took is not known.
    QTest::newRow("mp4: a number of mplayer's own") << "-aid 1" << "mov,mp4,m4a,3gp,3g2,mj2" << QStringList()
                                                     << QVector<int>{0, -1};
    QTest::newRow("no number given") << "" << "mpeg" << program << QVector<int>{0, -1};
    QTest::newRow("a number that is none") << "-aid x1" << "mpeg" << program << QVector<int>{0, -1};
}

// mplayer dumps the sound its -aid names: which of the source's streams
// that is follows from how the source's format numbers them.
void TestResultSync::soundsDumpedByTheirPlayerIds()
{
    QFETCH(QString, pick);
    QFETCH(QString, format);
    QFETCH(QStringList, ids);
    QFETCH(QVector<int>, origins);
    QCOMPARE(originsOfMuxedSound({QStringLiteral("mplayer -v %1 -dumpaudio -dumpfile /t/a.ac3 /s").arg(pick).simplified()},
                                 QStringLiteral("/t/a.ac3"), format, ids),
             origins);
}

void TestResultSync::secondSoundDumpedByItsPlayerId_data()
{
    QTest::addColumn<QString>("container"); // the source's: "mpg" (a program stream) or "avi"
    QTest::addColumn<bool>("misread");      // a wrapper on the mplayer path dumps the first sound instead
    QTest::newRow("program stream, as the call names it") << "mpg" << false;
    QTest::newRow("program stream, the first sound dumped instead") << "mpg" << true;
    QTest::newRow("AVI, as the call names it") << "avi" << false;
    QTest::newRow("AVI, the first sound dumped instead") << "avi" << true;
}

// The second of two sounds (alike but for their codec) dumped by mplayer
// and muxed with the picture: kept where it is the sound the call named,
// failed naming both codecs where the first was dumped instead.
void TestResultSync::secondSoundDumpedByItsPlayerId()
{
    QFETCH(QString, container);
    QFETCH(bool, misread);
    const bool avi = container == QLatin1String("avi");
    const QString source = sixSecondSource(QStringLiteral("sync-source-two-sounds-dumped.") + container);
    QVERIFY(!source.isEmpty());
    // mplayer's number of the AC-3: the AVI's third stream, the program
    // stream's first AC-3 substream.
    const QString asked = avi ? QStringLiteral("2") : QStringLiteral("128");
    const QString first = avi ? QStringLiteral("1") : QStringLiteral("0");
    QTemporaryDir temp;
    QTemporaryDir out;
    const QString realPlayer = QStandardPaths::findExecutable(QStringLiteral("mplayer"));
    QVERIFY(!realPlayer.isEmpty());
    QString player = realPlayer;
    if (misread) {
        player = temp.filePath(QStringLiteral("tools/mplayer"));
        QVERIFY(QDir().mkpath(temp.filePath(QStringLiteral("tools"))));
        QFile wrapper(player);
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        wrapper.write("#!/bin/sh\nc=$#; p=; for a in \"$@\"; do [ \"$p\" = -aid ] && a=" + first.toUtf8()
                      + "; p=$a; set -- \"$@\" \"$a\"; done; shift $c\nexec " + QFile::encodeName(realPlayer)
                      + " \"$@\"\n");
        wrapper.close();
        QVERIFY(wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    const QString result = out.filePath(QStringLiteral("P.mkv"));
    const QString sound = temp.filePath(QStringLiteral("a.ac3"));
    const QString picture = temp.filePath(QStringLiteral("v.mkv"));
    ParentJobRun job(temp.path(), out.path(),
                     {{QStringLiteral("mkvmerge"), m_mkvmerge}, {QStringLiteral("ffmpeg"), m_ffmpeg},
                      {QStringLiteral("mplayer"), player}});
    job.add(QStringLiteral("audio"), QStringLiteral("mplayer -v -aid %1 -dumpaudio -dumpfile %2 %3")
                                         .arg(asked, quoted(sound), quoted(source)));
    job.add(QStringLiteral("video"),
            QStringLiteral("ffmpeg -y -i ") + quoted(source) + QStringLiteral(" -map 0:v:0 -c copy ") + quoted(picture));
    Job &step = job.add(QStringLiteral("muxing"), QStringLiteral("mkvmerge -o ") + quoted(result) + QLatin1Char(' ')
                                                      + quoted(picture) + QLatin1Char(' ') + quoted(sound));
    step.setOutput(result);
    copiedSoundJudged(job, result, misread,
                      avi ? QStringLiteral("audio 1 is MP3 where the job copied AC-3")
                          : QStringLiteral("audio 1 is MP2 where the job copied AC-3"));
}

void TestResultSync::correctionPlanInTheRecord_data()
{
    QTest::addColumn<QString>("options"); // a muxing record's, as a saved list holds them
    QTest::addColumn<bool>("taken");
    const QString plan = QStringLiteral("carries=video:1,audio:2;correctionShifts=0:-398,1:120;correctionKinds=video,"
                                        "audio,audio;correctionResult=%2Fout%2Fa%20%3B%2C.mkv;correctionFigures=audio%201%"
                                        "20starts%20398%20ms%20late;correctionKeepable=0");
    QTest::newRow("as the job saved it") << plan << true;
    QTest::newRow("a shift beyond a minute") << QString(plan).replace("1:120", "1:61000") << false;
    QTest::newRow("a result named relative") << QString(plan).replace("%2Fout", "out") << false;
    QTest::newRow("a result named through ..") << QString(plan).replace("%2Fout", "%2Fx%2F..%2Fout") << false;
    QTest::newRow("a stream kind not known") << QString(plan).replace("video,", "image,") << false;
    QTest::newRow("no shifts") << QString(plan).replace("0:-398,1:120", "") << false;
    QTest::newRow("an older record") << QStringLiteral("carries=video:1,audio:2") << false;
}

// The plan of a correction as the muxing record carries it across a
// restart: read back as it was written, the expectations beside it
// untouched; a plan read back in another form is none.
void TestResultSync::correctionPlanInTheRecord()
{
    QFETCH(QString, options);
    QFETCH(bool, taken);
    const ResultVerification::CorrectionPlan plan = ResultVerification::planOf(QStringLiteral("P_03_muxing"), options);
    QCOMPARE(plan.active(), taken);
    QCOMPARE(ResultVerification::withoutPlan(options), QStringLiteral("carries=video:1,audio:2"));
    if (!taken)
        return;
    QCOMPARE(plan.result, QStringLiteral("/out/a ;,.mkv"));
    QCOMPARE(plan.shifts, (QVector<ResultVerification::Shift>{{0, -398}, {1, 120}}));
    QCOMPARE(plan.streamKinds, QStringList({"video", "audio", "audio"}));
    QCOMPARE(plan.figures, QStringLiteral("audio 1 starts 398 ms late"));
    QVERIFY(!plan.firstKeepable);
    // Written again, it reads back the same.
    const QString again = ResultVerification::withPlan(QStringLiteral("carries=video:1,audio:2"), plan);
    QCOMPARE(ResultVerification::withPlan(again, plan), again);
    const ResultVerification::CorrectionPlan read = ResultVerification::planOf(QStringLiteral("P_03_muxing"), again);
    QCOMPARE(read.result, plan.result);
    QCOMPARE(read.shifts, plan.shifts);
    QCOMPARE(read.figures, plan.figures);
    QCOMPARE(ResultCheck::expectationsFrom(again).audio, 2);
}

void TestResultSync::correctionThatCanNotTakeThePlace_data()
{
    // Whether the first result is off by less than a frame, and the
    // warnings the correction's check gave.
    QTest::addColumn<bool>("keepable");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("a frame or more off: the job fails") << false << QStringList();
    QTest::newRow("off by less than a frame: kept") << true << QStringList();
    QTest::newRow("kept, its check's warnings stay") << true << QStringList({"subtitle 1 was not checked"});
}

// The corrected mux passed, but what stood on the result's name was not
// the job's: the first result stays only where a player shows it in sync,
// and each warning stays one of the list.
void TestResultSync::correctionThatCanNotTakeThePlace()
{
    QFETCH(bool, keepable);
    QFETCH(QStringList, warnings);
    using Outcome = ResultVerification::Outcome;
    Outcome passed;
    passed.kind = warnings.isEmpty() ? Outcome::Finished : Outcome::FinishedWithWarnings;
    passed.warnings = warnings;
    passed.correctedFile = Outcome::PlaceCorrected;
    passed.correction.step = QStringLiteral("P_03_muxing");
    passed.correction.result = QStringLiteral("/out/a.mkv");
    passed.correction.figures = QStringLiteral("audio 1 starts 398 ms late");
    passed.correction.firstKeepable = keepable;
    const Outcome outcome = ResultVerification::correctionNotPlaced(passed, QStringLiteral("/out/a.mkv is not the job's"));
    const QString said = QStringLiteral("/out/a.mkv: audio 1 starts 398 ms late; what was muxed again with the sound "
                                        "moved could not take its place (/out/a.mkv is not the job's)");
    QCOMPARE(outcome.correction.result, passed.correction.result);
    if (!keepable) {
        QCOMPARE(outcome.kind, Outcome::Failed);
        QCOMPARE(outcome.reason, said);
        return;
    }
    QCOMPARE(outcome.kind, Outcome::FinishedWithWarnings);
    QCOMPARE(outcome.warnings,
             warnings + QStringList(said + QStringLiteral(": the first result is kept, it is off by less than a frame")));
}

void TestResultSync::foldersLeftByAnEndedCheck_data()
{
    // In a temporary path of its own: one folder, made as given ("<gone>"
    // in the note the id of a process that has ended, "<me>" this one's,
    // "<run>" what tells this run apart, "<ns>" the namespace of this
    // process's ids), and whether the next start removes it. A live check's folder is made by the check's own rule.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");    // empty: none; "live": made by a check that runs
    QTest::addColumn<QStringList>("files"); // beside the note; "dir/" a folder
    QTest::addColumn<QString>("shape");   // "", "link": the folder is a link, "linked note": its note is
    QTest::addColumn<bool>("removed");
    const QString gone = QStringLiteral("Vidrax result check\n<gone>\n<run>\n<ns>\n");
    QTest::newRow("left by a check whose process ended")
        << "vidrax-check-a1B2c3" << gone << QStringList{"a0", "v0", "a1", "v1"} << "" << true;
    QTest::newRow("left empty by a check whose process ended") << "vidrax-check-Zz9yY8" << gone << QStringList() << ""
                                                                << true;
    // The id runs again, as another process: the maker is gone.
    QTest::newRow("its id now another process's")
        << "vidrax-check-Q1w2E3" << "Vidrax result check\n<me>\nanother-boot/17\n<ns>\n" << QStringList{"v1"} << "" << true;
    QTest::newRow("of a check that runs") << "" << "live" << QStringList{"a0"} << "" << false;
    QTest::newRow("without a note") << "vidrax-check-a1B2c3" << "" << QStringList{"a0"} << "" << false;
    QTest::newRow("holding a file no check writes")
        << "vidrax-check-a1B2c3" << gone << QStringList{"a0", "notes.txt"} << "" << false;
    QTest::newRow("holding a folder") << "vidrax-check-a1B2c3" << gone << QStringList{"dir/"} << "" << false;
    QTest::newRow("a note of another form")
        << "vidrax-check-a1B2c3" << "Some other tool\n<gone>\n<run>\n<ns>\n" << QStringList{"a0"} << "" << false;
    QTest::newRow("a note without its run") << "vidrax-check-a1B2c3" << "Vidrax result check\n<gone>\n\n<ns>\n"
                                            << QStringList{"a0"} << "" << false;
    // Its id is another namespace's: whether that process runs can't be
    // told from here.
    QTest::newRow("made in a container of its own")
        << "vidrax-check-a1B2c3" << "Vidrax result check\n<gone>\n<run>\npid:[1]\n" << QStringList{"a0"} << ""
        << false;
    QTest::newRow("a name not of a check's making") << "vidrax-check-mine" << gone << QStringList{"a0"} << "" << false;
    QTest::newRow("a link by a check's name") << "vidrax-check-a1B2c3" << gone << QStringList{"a0"} << "link" << false;
    QTest::newRow("its note a link") << "vidrax-check-a1B2c3" << gone << QStringList{"a0"} << "linked note" << false;
}

// What a check left in the temporary path when its program was killed goes
// at the next start, and only what is proven a check's of a process that
// has ended: a live check's folder, a stranger's of the same name pattern
// and whatever is not the check's making stay as they are.
void TestResultSync::foldersLeftByAnEndedCheck()
{
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(QStringList, files);
    QFETCH(QString, shape);
    QFETCH(bool, removed);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    // An ended process's id.
    QProcess ended;
    ended.start(QStandardPaths::findExecutable(QStringLiteral("true")), QStringList());
    QVERIFY(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    QVERIFY(!Platform::processExists(endedPid));
    const qint64 me = QCoreApplication::applicationPid();
    std::unique_ptr<QTemporaryDir> live;
    QString folder;
    if (note == QLatin1String("live")) {
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(base.path()));
        QString problem;
        live = ResultCheckFolder::make(&problem);
        qputenv("TMPDIR", saved);
        QVERIFY2(live, qPrintable(problem));
        folder = live->path();
        QCOMPARE(QFileInfo(folder).path(), base.path());
    } else {
        // A link's folder lies elsewhere in the temporary path.
        folder = base.filePath(shape == QLatin1String("link") ? QStringLiteral("elsewhere") : name);
        QVERIFY(QDir().mkpath(folder));
        if (!note.isEmpty()) {
            const QString text = QString(note)
                                     .replace(QStringLiteral("<gone>"), QString::number(endedPid))
                                     .replace(QStringLiteral("<me>"), QString::number(me))
                                     .replace(QStringLiteral("<run>"), Platform::processInstance(me))
                                     .replace(QStringLiteral("<ns>"), Platform::processIdSpace());
            const QString written = shape == QLatin1String("linked note") ? base.filePath(QStringLiteral("note")) : QDir(folder).filePath(QStringLiteral("made-by"));
            QFile file(written);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0);
            file.close();
            if (shape == QLatin1String("linked note"))
                QVERIFY(QFile::link(written, QDir(folder).filePath(QStringLiteral("made-by"))));
        }
        if (shape == QLatin1String("link"))
            QVERIFY(QFile::link(folder, base.filePath(name)));
    }
    for (const QString &file : qAsConst(files)) {
        if (file.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(folder).mkdir(file.chopped(1)));
            continue;
        }
        QFile made(QDir(folder).filePath(file));
        QVERIFY(made.open(QIODevice::WriteOnly) && made.write("decoded") > 0);
    }
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList gone = ResultCheckFolder::removeLeft(base.path());
    if (removed) {
        QCOMPARE(gone, QStringList{base.filePath(name)});
        QVERIFY(!QFileInfo::exists(folder));
    } else {
        QVERIFY2(gone.isEmpty(), qPrintable(gone.join(QLatin1Char(' '))));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
    // A check that ends takes its folder along.
    if (live) {
        live.reset();
        QVERIFY(!QFileInfo::exists(folder));
    }
}

QTEST_GUILESS_MAIN(TestResultSync)
#include "tst_resultsync.moc"
