/*
 * Feeds lists of serialised job records to JobOptimizer and compares what comes back with records
 * built by hand. The helpers in the anonymous namespace build calls for tsMuxeR, mkvextract and
 * ffmpeg and wrap them in records; optimized() then runs the optimiser on a copy, so a test can
 * compare input and result. Tests that expect a merge check the joined call, its outputs and the
 * new numbering, while the "NonCandidates" tables expect the list back unchanged. Two tests go
 * further and run the calls with RealRuns, once separately and once merged, and compare the files
 * written. Where the result alone does not tell why, a MessageRecorder set up before the run is
 * asked for the trace lines.
 */
#include "calls/ffmpeg/FFmpegExtractionCalls.h"
#include "core/helpers/PathHelpers.h"
#include "jobs/execution/FFmpegExtractionJoins.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/execution/SubJobOptimiser.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The default parent of the sub-jobs. Appending "1" to it gives a different parent that starts
// with the same text, which one mkvextract row uses to show that ids are not matched by prefix.
const QString parentJob = QStringLiteral("12_00_00_0010");

// Builds parent, underscore, number and kind. The kind brings its own leading underscore, so
// "_audio" is passed and not "audio".
QString subJobId(int number, const QString &kind, const QString &parentId = parentJob)
{
    return parentId + QLatin1Char('_') + Job::subJobNumber(number) + kind;
}

// A record as the job creator's slots make it.
QString record(const QString &id, const QString &call, const QString &subJobOutput = QString(),
               const QString &progress = QStringLiteral("0"))
{
    // Fields that are not parameters get the same value in every record, so two records differ
    // just in id, call, output and progress. Progress "0" with state WAITING stands for a sub-job
    // that has not started; tests pass another progress to make a record that must not be merged.
    Job job;
    job.setId(id);
    job.setProgress(progress);
    job.setLength(QString());
    job.setState(WAITING);
    job.setCall(call);
    job.setTempPath(QStringLiteral("/tmp/work"));
    job.setOutputFolder(QStringLiteral("/out"));
    job.setOutput(QStringLiteral("/out/movie.mkv"));
    job.setOptions(QString());
    job.setSubJobOutput(subJobOutput);
    job.setStartTime(QString());
    job.setEndTime(QString());
    // The optimiser works on this text form, so tests can compare whole records as strings and
    // notice a change in any field.
    return job.toString();
}

// Keeps list order and duplicates, so one comparison of the result checks count, order, numbers
// and kinds together.
QStringList idsOf(const QStringList &records)
{
    QStringList ids;
    for (const QString &text : records)
        ids << Job(text).id();
    return ids;
}

// The record with another id: what renumbering may change, and nothing else.
QString renumbered(const QString &text, const QString &id)
{
    // Parses the record and writes it again with just the id replaced. Comparing the optimiser's
    // output with this text proves that call, paths, progress and the rest came through untouched.
    Job job(text);
    job.setId(id);
    return job.toString();
}

// The list is taken by value because optimizeJobs edits it in place; the caller's list stays as it
// was and can serve as the expected value.
QStringList optimized(QStringList records)
{
    JobOptimizer optimizer;
    optimizer.optimizeJobs(records);
    return records;
}

// --- tsMuxeR ---

QString metaCall(const QString &metaFile, const QString &trackLine)
{
    // A create call holds the quoted meta file, the separator " ### " and then the file's content.
    // The header line ends in "\n" here, while track lines added by a merge are put on with
    // "\r\n", as the join tests spell out.
    return quotePath(metaFile) + QStringLiteral(" ### MUXOPT --no-pcr-on-video-pid --new-audio-pes --demux\n")
           + trackLine;
}

// create, audio, clean-up of one tsMuxeR audio extraction.
QStringList tsMuxerAudio(int firstNumber, const QString &input, const QString &trackLine, const QString &output)
{
    // The number in the file name keeps the meta files of two extractions apart: sets starting at
    // 1 and 4 use movie_1.meta and movie_4.meta. All three records of a set must name the same
    // file, since that is what ties them together.
    const QString meta = QStringLiteral("/tmp/work/movie_%1.meta").arg(firstNumber);
    // The track line must contain %1, which is replaced by the quoted input. A set takes three
    // numbers, so the next one starts at firstNumber + 3. The output is stored on the audio record
    // alone, which is where a merge collects the outputs.
    return {record(subJobId(firstNumber, QStringLiteral("_create")), metaCall(meta, trackLine.arg(quotePath(input)))),
            record(subJobId(firstNumber + 1, QStringLiteral("_audio")),
                   QStringLiteral("tsMuxeR ") + quotePath(meta) + QStringLiteral(" \"/tmp/work\""), output),
            record(subJobId(firstNumber + 2, QStringLiteral("_cleanUp")), quotePath(meta))};
}

// Filler that no merge touches, used to see that other records survive and are renumbered. The
// output names count from 0 whatever firstNumber is, so each record within one list has its own
// call.
QStringList otherJobs(int firstNumber, int count)
{
    QStringList jobs;
    for (int i = 0; i < count; ++i)
        jobs << record(subJobId(firstNumber + i, QStringLiteral("_muxing")),
                       QStringLiteral("mkvmerge -o \"/out/movie%1.mkv\" \"/tmp/work/a.ac3\"").arg(i));
    return jobs;
}

// --- mkvextract ---

QString mkvextractRecord(int number, const QString &kind, const QString &input, const QString &track,
                         const QString &output, const QString &options = QString())
{
    // The options stand between input and track and need their own leading space: " --fullraw"
    // with track 0 gives: mkvextract tracks "/in/movie.mkv" --fullraw 0:"/tmp/work/v.264". With no
    // options a single space is left before the track.
    return record(subJobId(number, kind),
                  QStringLiteral("mkvextract tracks ") + quotePath(input) + options + QLatin1Char(' ') + track
                      + QLatin1Char(':') + quotePath(output),
                  output);
}

// --- ffmpeg ---

QString ffmpegAudioCall(const QString &input, int stream, const QString &output, const QString &selection = QString(),
                        const QString &codec = QStringLiteral(" -acodec copy"))
{
    // The arg() call binds to the " -map" literal alone, so a %1 inside a path would not be
    // replaced. Selection and codec need a leading space each. Everything from -map to the output
    // belongs to that one output, which is the piece a merge carries over.
    return QStringLiteral("ffmpeg -y -i ") + quotePath(input) + QStringLiteral(" -map 0:%1 -vn").arg(stream) + selection
           + codec + ffmpegMetadataOptions() + QLatin1Char(' ') + quotePath(output);
}

// There is no -map here, so ffmpeg picks the video stream itself. The format options follow the
// metadata options, whereas in the audio call the codec precedes them; a merged call has to keep
// both orders.
QString ffmpegVideoCall(const QString &input, const QString &output, const QString &selection = QString(),
                        const QString &format = QStringLiteral(" -bsf:v h264_mp4toannexb -f h264"))
{
    return QStringLiteral("ffmpeg -y -i ") + quotePath(input) + QStringLiteral(" -vcodec copy -an -sn") + selection
           + ffmpegMetadataOptions() + format + QLatin1Char(' ') + quotePath(output);
}

// Names that break every split made on the text instead of the arguments.
const QString awkwardFolder = QStringLiteral("in \" \" -map 0:9 -vn $(x) ###");

// A folder with an awkward name holding a copy of the test clip, and the
// two folders the separate runs and the merged run write to.
class RealRuns
{
public:
    explicit RealRuns(const QString &inputName)
    {
        // An empty path means there is no clip to work with; ready then stays false and the test
        // stops at its first check.
        const QString clip = TestMedia::mkvClip();
        folder = temp.filePath(awkwardFolder);
        input = folder + QLatin1Char('/') + inputName;
        // The order matters: the folders must exist before the copy, because QFile::copy does not
        // create them, and && stops at the first step that fails.
        ready = !clip.isEmpty() && temp.isValid() && QDir().mkpath(folder + QStringLiteral("/apart"))
                && QDir().mkpath(folder + QStringLiteral("/merged")) && QFile::copy(clip, input);
    }
    // The path ends in a slash, so a file name can be appended directly.
    QString out(const QString &sub) const { return folder + QLatin1Char('/') + sub + QLatin1Char('/'); }

    // Runs the call of every record; empty when all succeeded, else what failed.
    static QString runAll(const QStringList &records)
    {
        // Stops at the first failing call. Its text is returned with the parse error and both
        // output streams, so the test report shows what was run and what the tool said.
        for (const QString &text : records) {
            const CommandRun::Result run = CommandRun::run(Job(text).call());
            if (!run.succeeded())
                return Job(text).call() + QLatin1Char('\n') + run.parseError + run.standardOutput + run.standardError;
        }
        return QString();
    }
    // The first file that the separate runs left empty or the merged run
    // wrote otherwise; empty when all agree.
    QString differingOutput(const QStringList &names) const
    {
        for (const QString &name : names) {
            // An empty file from the separate runs counts as a difference. Otherwise two runs that
            // wrote nothing would agree and the test would pass without having compared anything.
            const QByteArray apart = readAll(out(QStringLiteral("apart")) + name);
            if (apart.isEmpty() || readAll(out(QStringLiteral("merged")) + name) != apart)
                return name;
        }
        return QString();
    }

    // Owns the folder on disk and deletes it when the object goes, so the paths below are valid
    // only as long as the RealRuns object lives.
    QTemporaryDir temp;
    QString folder;
    QString input;
    // Turns true only when clip, folders and copy are all in place. Tests check it right after
    // construction, before any call is run.
    bool ready = false;
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself but fills
// the table for the slot named like it without that ending, which then runs once per row, so the
// two names must be changed together.
class TestOptimiser : public QObject
{
    Q_OBJECT

private slots:
    void numberTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("text");
        // The width follows the number of records, not the number being written, and is at least
        // two digits. With 99 records 99 stays "99"; with 100 records 7 becomes "007", so ids of
        // one job all have the same length.
        QTest::newRow("small job") << 12 << 1 << "01";
        QTest::newRow("small job, last") << 12 << 12 << "12";
        QTest::newRow("99 records") << 99 << 99 << "99";
        QTest::newRow("100 records") << 100 << 7 << "007";
        QTest::newRow("120 records, 10") << 120 << 10 << "010";
        QTest::newRow("1200 records") << 1200 << 1 << "0001";
        QTest::newRow("1200 records, last") << 1200 << 1200 << "1200";
    }
    void numberTexts()
    {
        QFETCH(int, count);
        QFETCH(int, k);
        QFETCH(QString, text);
        // The function takes the number first and the count second, the other way round than the
        // columns.
        QCOMPARE(JobOptimizer::subJobNumberText(k, count), text);
    }

    // After a merge every id is renumbered in list order, and nothing but the
    // number changes: not the parent id (even one with "_" in its title),
    // not the kind, not any other field.
    void renumbersAfterMerge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("parentId");
        // The three counts lead to numbers of two, three and four digits: the first record is
        // "01", "001" and "0001".
        QTest::newRow("12 records") << 12 << parentJob;
        QTest::newRow("120 records") << 120 << parentJob;
        QTest::newRow("1200 records") << 1200 << parentJob;
        // This parent ends in "_2", which looks like a sub-job number itself. Only the number
        // right before the kind may be replaced.
        QTest::newRow("title with underscores") << 12 << QStringLiteral("12_00_00_00my_title_2");
    }
    void renumbersAfterMerge()
    {
        QFETCH(int, count);
        QFETCH(QString, parentId);
        // Two extractions of one file merge into one record, so count + 1
        // records become count.
        QStringList input{
            record(subJobId(1, QStringLiteral("_audio"), parentId),
                   QStringLiteral("mkvextract tracks \"/in/a.mkv\" 1:\"/tmp/work/a1.aac\"")),
            record(subJobId(2, QStringLiteral("_audio"), parentId),
                   QStringLiteral("mkvextract tracks \"/in/a.mkv\" 2:\"/tmp/work/a2.ac3\""))};
        // Numbers 1 and 2 are the two extractions, so the filler runs from 3 to count + 1. For 12
        // that makes 13 records going in and 12 coming out.
        for (int i = 3; i <= count + 1; ++i)
            input << record(subJobId(i, QStringLiteral("_muxing"), parentId), QStringLiteral("mkvmerge -o \"/o%1\"").arg(i));

        const QStringList result = optimized(input);
        QCOMPARE(result.size(), count);
        for (int k = 1; k <= count; ++k) {
            const QString number = JobOptimizer::subJobNumberText(k, count);
            const QString kind = k == 1 ? QStringLiteral("_audio") : QStringLiteral("_muxing");
            const QString id = parentId + QLatin1Char('_') + number + kind;
            QCOMPARE(Job(result.at(k - 1)).id(), id);
            QCOMPARE(Job::parentIdOf(Job(result.at(k - 1)).id()), parentId);
            // From the second result on, the matching input sits one place further, because input
            // 1 was merged into input 0: for k = 2 the result at index 1 is the input at index 2
            // with a new id. The first result is left out here since its call has changed.
            if (k > 1)
                QCOMPARE(result.at(k - 1), renumbered(input.at(k), id));
        }
    }

    void nothingToMergeKeepsEverything()
    {
        const QStringList input = tsMuxerAudio(1, QStringLiteral("/in/movie.m2ts"),
                                               QStringLiteral("A_AC3, %1, track=4352"), QStringLiteral("/tmp/work/a.ac3"))
                                  + otherJobs(4, 2);
        // Created before the optimiser runs, because the messages asked for below are sent during
        // that run.
        MessageRecorder messages;
        QCOMPARE(optimized(input), input);
        QVERIFY(messages.contains(INFO, QStringLiteral(" tsMuxeR audio extraction jobs found: 1")));
        // One complete set is found and reported, but a merge takes two. Without a merge there is
        // no renumbering either, which the last check and the unchanged list both show.
        QVERIFY(messages.contains(JOBS, QStringLiteral(" -> nothing to do, not enough meta jobs found: 1")));
        QVERIFY(!messages.contains(JOBS, QStringLiteral("minimized job count")));
        QVERIFY(!messages.contains(JOBS, QStringLiteral("adjusting new subJob IDs")));
    }

    void joinsTsMuxerAudioExtractions()
    {
        const QString input = QStringLiteral("/in/my movie.m2ts");
        const QStringList first = tsMuxerAudio(1, input, QStringLiteral("A_AC3, %1, track=4352"),
                                               QStringLiteral("/tmp/work/movie.track_4352.ac3"));
        const QStringList second = tsMuxerAudio(4, input, QStringLiteral("A_DTS, %1, track=4353"),
                                                QStringLiteral("/tmp/work/movie.track_4353.dts"));
        const QStringList others = otherJobs(7, 3);
        MessageRecorder messages;
        const QStringList result = optimized(first + second + others);

        // Nine records go in, and the second set of three is absorbed by the first, which leaves
        // one set and the three others.
        QCOMPARE(result.size(), 6);
        const Job create(result.at(0));
        QCOMPARE(create.id(), subJobId(1, QStringLiteral("_create")));
        // The first meta file is kept and gets the second track line. The movie_4.meta of the
        // second set no longer appears in any record.
        QCOMPARE(create.call(), metaCall(QStringLiteral("/tmp/work/movie_1.meta"),
                                         QStringLiteral("A_AC3, \"/in/my movie.m2ts\", track=4352"))
                                    + QStringLiteral("\r\nA_DTS, \"/in/my movie.m2ts\", track=4353"));
        const Job audio(result.at(1));
        QCOMPARE(audio.id(), subJobId(2, QStringLiteral("_audio")));
        // The tsMuxeR call needs no change, since it names just the meta file and the tracks are
        // listed in there.
        QCOMPARE(audio.call(), Job(first.at(1)).call());
        // The merged record lists both outputs, joined by " ### " in the order of the track lines.
        QCOMPARE(audio.subJobOutput(),
                 QStringLiteral("/tmp/work/movie.track_4352.ac3 ### /tmp/work/movie.track_4353.dts"));
        QCOMPARE(result.at(2), renumbered(first.at(2), subJobId(3, QStringLiteral("_cleanUp"))));
        // The others move up from numbers 7 to 9 to 4 to 6 and are otherwise identical.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(result.at(3 + i), renumbered(others.at(i), subJobId(4 + i, QStringLiteral("_muxing"))));
        QVERIFY(messages.contains(JOBS, QStringLiteral(" -> minimized job count from 9 to 6")));
        // A working detail: the debug output has it, the log and console not.
        QVERIFY(!messages.contains(LOG, QStringLiteral("minimized job count")));
        QVERIFY(messages.contains(INFO, QStringLiteral(" tsMuxeR audio extraction jobs found: 2")));
    }

    // A clean-up that deletes another file than the meta file is no part
    // of the demux: it stays, in its place.
    void unrelatedCleanUpStays()
    {
        const QString input = QStringLiteral("/in/movie.m2ts");
        const QStringList first = tsMuxerAudio(1, input, QStringLiteral("A_AC3, %1, track=4352"), "/tmp/work/a.ac3");
        QStringList second = tsMuxerAudio(4, input, QStringLiteral("A_DTS, %1, track=4353"), "/tmp/work/b.dts");
        // Replaces the clean-up of movie_4.meta by one that deletes a wav file. The create and
        // audio records before it are still merged, so six records become four and this one goes
        // from number 6 to 4.
        second[2] = record(subJobId(6, "_cleanUp"), QStringLiteral("\"/tmp/work/movie.wav\""));
        const QStringList result = optimized(first + second);
        QCOMPARE(idsOf(result), (QStringList{subJobId(1, "_create"), subJobId(2, "_audio"), subJobId(3, "_cleanUp"),
                                             subJobId(4, "_cleanUp")}));
        QCOMPARE(Job(result.at(2)).call(), Job(first.at(2)).call());
        QCOMPARE(result.at(3), renumbered(second.at(2), subJobId(4, "_cleanUp")));
    }

    // The records a tsMuxeR merge must leave alone.
    void tsMuxerNonCandidates_data()
    {
        QTest::addColumn<QStringList>("records");
        const QString m2ts = QStringLiteral("/in/movie.m2ts");
        const QString track = QStringLiteral("A_AC3, %1, track=4352");
        const QStringList first = tsMuxerAudio(1, m2ts, track, QStringLiteral("/tmp/work/a.ac3"));

        // Both lines demux track 4353 of the same file and differ only in down-to-dts. The
        // optimiser treats this as duplicate outputs and does not merge.
        QTest::newRow("same DTS track, once down-to-dts")
                << tsMuxerAudio(1, m2ts, QStringLiteral("A_DTS, %1, track=4353"), "/tmp/work/a.dts")
                           + tsMuxerAudio(4, m2ts, QStringLiteral("A_DTS, %1, down-to-dts, track=4353"), "/tmp/work/b.dts");
        QTest::newRow("raw audio input") << tsMuxerAudio(1, QStringLiteral("/in/a.ac3"), track, "/tmp/work/a.ac3")
                                                + tsMuxerAudio(4, QStringLiteral("/in/b.dts"), track, "/tmp/work/b.dts");
        QStringList apart = tsMuxerAudio(4, m2ts, QStringLiteral("A_DTS, %1, track=4353"), "/tmp/work/b.dts");
        // The second set now reads create, muxing, audio, clean-up. Its audio record no longer
        // follows its create record directly, so the two are not taken as a pair.
        apart.insert(1, otherJobs(7, 1).first());
        QTest::newRow("create not right before") << first + apart;
        QStringList started = tsMuxerAudio(4, m2ts, QStringLiteral("A_DTS, %1, track=4353"), "/tmp/work/b.dts");
        Job running(started.at(1));
        // One started record is enough to keep its set out of the merge; the first set is then
        // alone and stays as it is too.
        running.setProgress(QStringLiteral("45"));
        started[1] = running.toString();
        QTest::newRow("sub-job already running") << first + started;
    }
    void tsMuxerNonCandidates()
    {
        QFETCH(QStringList, records);
        // Whole records are compared, so even a mere renumbering would fail here.
        QCOMPARE(optimized(records), records);
    }

    void duplicateTracksAreReported()
    {
        const QString m2ts = QStringLiteral("/in/movie.m2ts");
        const QStringList records = tsMuxerAudio(1, m2ts, QStringLiteral("A_DTS, %1, track=4353"), "/tmp/work/a.dts")
                                    + tsMuxerAudio(4, m2ts, QStringLiteral("A_DTS, %1, down-to-dts, track=4353"),
                                                   "/tmp/work/b.dts");
        MessageRecorder messages;
        QCOMPARE(optimized(records), records);
        // This reason goes to LOG, unlike the reduced job count, which is sent to JOBS and must
        // stay out of LOG.
        QVERIFY(messages.contains(LOG, QStringLiteral("  not minimizing for tsMuxeR, since there are duplicate outputs,..")));
    }

    // Audio and video demuxes of one playlist share one meta file and run.
    void joinsTsMuxerAudioAndVideo()
    {
        const QString playlist = QStringLiteral("/disc/BDMV/PLAYLIST/00001.mpls");
        const QStringList audio = tsMuxerAudio(1, playlist, QStringLiteral("A_AC3, %1, track=4352"),
                                               QStringLiteral("/tmp/work/a.ac3"));
        QStringList video = tsMuxerAudio(4, playlist, QStringLiteral("V_MPEG4/ISO/AVC, %1, fps=23.976, track=4113"),
                                         QStringLiteral("/tmp/work/v.264"));
        Job videoJob(video.at(1));
        // The helper makes audio records, so the second set's middle record gets the kind "_video"
        // here while keeping its number 5 and its call.
        videoJob.setId(subJobId(5, QStringLiteral("_video")));
        video[1] = videoJob.toString();
        const QStringList others = otherJobs(7, 1);
        // The muxing record has number 7 but stands first in the list. It comes out as number 1,
        // which shows that numbering follows the position and not the old number.
        const QStringList result = optimized(QStringList{others} + audio + video);

        QCOMPARE(idsOf(result), (QStringList{subJobId(1, "_muxing"), subJobId(2, "_create"), subJobId(3, "_audio"),
                                             subJobId(4, "_cleanUp")}));
        // The video line is appended as it was, with its fps value, after the audio line of the
        // set that came first.
        QCOMPARE(Job(result.at(1)).call(),
                 Job(audio.at(0)).call()
                     + QStringLiteral("\r\nV_MPEG4/ISO/AVC, \"/disc/BDMV/PLAYLIST/00001.mpls\", fps=23.976, track=4113"));
        QCOMPARE(Job(result.at(2)).subJobOutput(), QStringLiteral("/tmp/work/a.ac3 ### /tmp/work/v.264"));
        QCOMPARE(Job(result.at(3)).call(), Job(audio.at(2)).call());
    }

    // Three extractions of tracks 1, 2 and 1: one call, and the repeated
    // track becomes a copy of the first file.
    void joinsMkvextractTracks()
    {
        const QString input = QStringLiteral("/in/movie.mkv");
        const QStringList records{mkvextractRecord(1, "_audio", input, "1", "/tmp/work/a1.aac"),
                                  mkvextractRecord(2, "_audio", input, "2", "/tmp/work/a2.ac3"),
                                  mkvextractRecord(3, "_audio", input, "1", "/tmp/work/again.aac"),
                                  mkvextractRecord(4, "_video", input, "0", "/tmp/work/v.264", " --fullraw"),
                                  otherJobs(5, 1).first()};
        MessageRecorder messages;
        const QStringList result = optimized(records);
        // Records 1, 2 and 4 become one call. Record 3 wants track 1 again and turns into a
        // "_copy" record right behind the merged one, so the file it copies from is written before
        // it.
        QCOMPARE(idsOf(result), (QStringList{subJobId(1, "_audio"), subJobId(2, "_copy"), subJobId(3, "_muxing")}));
        const Job merged(result.at(0));
        // The --fullraw option stays directly in front of track 0, the one it was given for, and
        // the tracks keep the order of their records.
        QCOMPARE(merged.call(), QStringLiteral("mkvextract tracks \"/in/movie.mkv\" 1:\"/tmp/work/a1.aac\" "
                                               "2:\"/tmp/work/a2.ac3\" --fullraw 0:\"/tmp/work/v.264\""));
        QCOMPARE(merged.subJobOutput(), QStringLiteral("/tmp/work/a1.aac ### /tmp/work/a2.ac3 ### /tmp/work/v.264"));
        const Job copy(result.at(1));
        // A copy call names the new file first and the existing source second.
        QCOMPARE(copy.call(), QStringLiteral("\"/tmp/work/again.aac\" ### \"/tmp/work/a1.aac\""));
        // The copy is a new record: it waits at progress 0, takes its folders and final output
        // from the merged record and leaves length and sub-job output empty.
        QCOMPARE(copy.progress(), QStringLiteral("0"));
        QCOMPARE(copy.state(), WAITING);
        QCOMPARE(copy.tempPath(), merged.tempPath());
        QCOMPARE(copy.outputFolder(), merged.outputFolder());
        QCOMPARE(copy.output(), merged.output());
        QCOMPARE(copy.length(), QString());
        QCOMPARE(copy.subJobOutput(), QString());
        QVERIFY(messages.contains(JOBS, QStringLiteral(" -> minimized job count from 5 to 3")));
    }

    void mkvextractNonCandidates_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::newRow("two sources") << QStringList{mkvextractRecord(1, "_audio", "/in/a.mkv", "1", "/tmp/work/a.aac"),
                                                    mkvextractRecord(2, "_audio", "/in/b.mkv", "1", "/tmp/work/b.aac")};
        // A name that starts like the other input is still another input.
        QTest::newRow("input a prefix of the other")
                << QStringList{mkvextractRecord(1, "_audio", "/in/a.mkv", "1", "/tmp/work/a.aac"),
                               mkvextractRecord(2, "_audio", "/in/a.mkv\" 2:\"/x", "1", "/tmp/work/b.aac")};
        // "..0010" and "..00101" are two parent jobs, not one.
        QTest::newRow("another parent job")
                << QStringList{mkvextractRecord(1, "_audio", "/in/a.mkv", "1", "/tmp/work/a.aac"),
                               record(subJobId(2, "_audio", parentJob + "1"),
                                      "mkvextract tracks \"/in/a.mkv\" 2:\"/tmp/work/b.ac3\"")};
        // Nothing to join with: one extraction and a muxing record.
        QTest::newRow("single call") << QStringList{mkvextractRecord(1, "_audio", "/in/a.mkv", "1", "/tmp/work/a.aac"),
                                                    otherJobs(2, 1).first()};
        // The second record has progress 100. Its file is already there, so it is not a candidate,
        // and the first is left alone.
        QTest::newRow("already finished") << QStringList{
                mkvextractRecord(1, "_audio", "/in/a.mkv", "1", "/tmp/work/a.aac"),
                record(subJobId(2, "_audio"), "mkvextract tracks \"/in/a.mkv\" 2:\"/tmp/work/b.ac3\"", "", "100")};
        // Both calls read the same file, but only the "tracks" mode is merged; in "attachments"
        // mode the number means something else.
        QTest::newRow("attachments") << QStringList{
                mkvextractRecord(1, "_audio", "/in/a.mkv", "1", "/tmp/work/a.aac"),
                record(subJobId(2, "_video"), "mkvextract attachments \"/in/a.mkv\" 1:\"/tmp/work/f.ttf\"")};
    }
    void mkvextractNonCandidates()
    {
        QFETCH(QStringList, records);
        QCOMPARE(optimized(records), records);
    }

    // Here the repeated track also has the same target file. A copy would have the file as its own
    // source, so the third record disappears and three become one.
    void sameTrackToSameFileIsNoCopy()
    {
        const QStringList records{mkvextractRecord(1, "_audio", "/in/a.mkv", "1", "/tmp/work/a.aac"),
                                  mkvextractRecord(2, "_audio", "/in/a.mkv", "2", "/tmp/work/b.ac3"),
                                  mkvextractRecord(3, "_audio", "/in/a.mkv", "1", "/tmp/work/a.aac")};
        const QStringList result = optimized(records);
        QCOMPARE(idsOf(result), QStringList{subJobId(1, "_audio")});
        QCOMPARE(Job(result.first()).call(),
                 QStringLiteral("mkvextract tracks \"/in/a.mkv\" 1:\"/tmp/work/a.aac\" 2:\"/tmp/work/b.ac3\""));
    }

    // A merged extraction takes the place of its first part: a sub-job that
    // makes the input runs before it.
    void mergedRecordKeepsItsPlace()
    {
        const QString cut = QStringLiteral("/tmp/work/cut.mkv");
        // This record writes the cut.mkv that both extractions read. The merged call must
        // therefore stay behind it, at the place of record 2, and the first record must come
        // through unchanged.
        const QStringList records{record(subJobId(1, "_video"), "mkvmerge -o \"/tmp/work/cut.mkv\" \"/in/a.mkv\""),
                                  mkvextractRecord(2, "_audio", cut, "1", "/tmp/work/a.aac"),
                                  mkvextractRecord(3, "_video", cut, "0", "/tmp/work/v.264")};
        const QStringList result = optimized(records);
        QCOMPARE(result.size(), 2);
        QCOMPARE(result.first(), records.first());
        QCOMPARE(Job(result.at(1)).call(), QStringLiteral("mkvextract tracks \"/tmp/work/cut.mkv\" 1:\"/tmp/work/a.aac\" "
                                                          "0:\"/tmp/work/v.264\""));
    }

    // The merged mkvextract call writes every file the separate calls write,
    // byte for byte, and the repeated track's copy source is that file.
    void mkvextractMergeRunsForReal()
    {
        // The name contains quotes and "1:", the form of a track argument, to see whether input
        // and tracks are still told apart. The output names below do the same with "0:" and "-1".
        RealRuns runs(QStringLiteral("my \"clip\" 1:x.mkv"));
        QVERIFY(runs.ready);
        const QStringList names{QStringLiteral("v 0:\"v\".h264"), QStringLiteral("a -1.aac"), QStringLiteral("b $(b).ac3")};
        // Makes the same four records for either target folder, so the separate and the merged run
        // differ in nothing but where they write.
        auto records = [&](const QString &sub) {
            const QString out = runs.out(sub);
            return QStringList{mkvextractRecord(1, "_video", runs.input, "0", out + names.at(0)),
                               mkvextractRecord(2, "_audio", runs.input, "1", out + names.at(1)),
                               mkvextractRecord(3, "_audio", runs.input, "2", out + names.at(2)),
                               mkvextractRecord(4, "_audio", runs.input, "1", out + QStringLiteral("again.aac"))};
        };
        const QString failure = RealRuns::runAll(records(QStringLiteral("apart")));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QStringList result = optimized(records(QStringLiteral("merged")));
        // The merged record has the kind "_audio" although the record it starts from is a "_video"
        // one.
        QCOMPARE(idsOf(result), (QStringList{subJobId(1, "_audio"), subJobId(2, "_copy")}));
        // Runs only the merged extraction. The call of the copy record is a pair of paths, not a
        // command line.
        const QString mergedFailure = RealRuns::runAll(result.mid(0, 1));
        QVERIFY2(mergedFailure.isEmpty(), qPrintable(mergedFailure));
        QCOMPARE(runs.differingOutput(names), QString());
        // The folder name contains " ###" as well, but a slash follows it there. The separator
        // with a space on both sides occurs once, so this gives target and source.
        const QStringList copy = Job(result.at(1)).call().split(QStringLiteral(" ### "));
        QCOMPARE(unquotePath(copy.at(0)), runs.out(QStringLiteral("merged")) + QStringLiteral("again.aac"));
        // The copy itself is not run, so again.aac exists only among the separate results. The
        // source named for the copy must hold the same bytes, which shows that copying it would
        // give the right file.
        QCOMPARE(readAll(unquotePath(copy.at(1))), readAll(runs.out(QStringLiteral("apart")) + QStringLiteral("again.aac")));
    }

    // Two audio copies of one file become one run; each output keeps the
    // options of its own call.
    void joinsFFmpegAudioCopies()
    {
        const QString input = QStringLiteral("/in/movie.mkv");
        const QStringList records{record(subJobId(1, "_audio"), ffmpegAudioCall(input, 1, "/tmp/work/a1.aac"), "/tmp/work/a1.aac"),
                                  record(subJobId(2, "_audio"),
                                         ffmpegAudioCall(input, 2, "/tmp/work/a2.m4a", QString(),
                                                         " -acodec copy -absf aac_adtstoasc"),
                                         "/tmp/work/a2.m4a"),
                                  otherJobs(3, 1).first()};
        MessageRecorder messages;
        const QStringList result = optimized(records);
        QCOMPARE(idsOf(result), (QStringList{subJobId(1, "_audio"), subJobId(2, "_muxing")}));
        const QString meta = ffmpegMetadataOptions();
        // The input is named once, and then each output has its own block from -map to the file
        // name. ffmpeg applies output options to the next output file only, so -absf must stand in
        // the second block and the shared options must be repeated in both.
        QCOMPARE(Job(result.first()).call(),
                 QStringLiteral("ffmpeg -y -i \"/in/movie.mkv\" -map 0:1 -vn -acodec copy") + meta
                     + QStringLiteral(" \"/tmp/work/a1.aac\" -map 0:2 -vn -acodec copy -absf aac_adtstoasc") + meta
                     + QStringLiteral(" \"/tmp/work/a2.m4a\""));
        QCOMPARE(Job(result.first()).subJobOutput(), QStringLiteral("/tmp/work/a1.aac ### /tmp/work/a2.m4a"));
        QVERIFY(messages.contains(JOBS, QStringLiteral("optimize FFmpeg extract audio jobs")));
    }

    // The video output comes first, with its own options, then the audio.
    void joinsFFmpegAudioAndVideo()
    {
        const QString input = QStringLiteral("/in/movie.mkv");
        const QStringList records{record(subJobId(1, "_video"), ffmpegVideoCall(input, "/tmp/work/v.264"), "/tmp/work/v.264"),
                                  record(subJobId(2, "_audio"), ffmpegAudioCall(input, 1, "/tmp/work/a1.aac"), "/tmp/work/a1.aac")};
        const QStringList result = optimized(records);
        // The list starts with the video record, yet the joined record is an "_audio" one.
        QCOMPARE(idsOf(result), QStringList{subJobId(1, "_audio")});
        const QString meta = ffmpegMetadataOptions();
        QCOMPARE(Job(result.first()).call(),
                 QStringLiteral("ffmpeg -y -i \"/in/movie.mkv\" -vcodec copy -an -sn") + meta
                     + QStringLiteral(" -bsf:v h264_mp4toannexb -f h264 \"/tmp/work/v.264\" -map 0:1 -vn -acodec copy")
                     + meta + QStringLiteral(" \"/tmp/work/a1.aac\""));
        // The outputs are listed in the order in which the call writes them, video first.
        QCOMPARE(Job(result.first()).subJobOutput(), QStringLiteral("/tmp/work/v.264 ### /tmp/work/a1.aac"));
    }

    void ffmpegNonCandidates_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("trace"); // the JOBS line that tells why
        const QString in = QStringLiteral("/in/movie.mkv");
        // Expected in rows where too few copy calls qualify: one audio copy with no usable video
        // next to it.
        const QString empty = QStringLiteral(" -> nothing to join, either audio or video calls are empty");
        const QString inputsDiffer = QStringLiteral(" -> nothing to do, the audio extractions read different inputs");
        const QString avDiffer = QStringLiteral(" -> nothing to do, audio and video input differ");
        QTest::newRow("single audio copy") << QStringList{record(subJobId(1, "_audio"), ffmpegAudioCall(in, 1, "/t/a.aac"))}
                                           << empty;
        // The second call encodes to ac3 instead of copying, so it does not count, and a single
        // audio copy remains.
        QTest::newRow("re-encoding audio")
                << QStringList{record(subJobId(1, "_audio"), ffmpegAudioCall(in, 1, "/t/a.aac")),
                               record(subJobId(2, "_audio"), ffmpegAudioCall(in, 2, "/t/b.ac3", QString(), " -acodec ac3"))}
                << empty;
        QTest::newRow("audio of two files")
                << QStringList{record(subJobId(1, "_audio"), ffmpegAudioCall(in, 1, "/t/a.aac")),
                               record(subJobId(2, "_audio"), ffmpegAudioCall("/in/other.mkv", 1, "/t/b.aac"))}
                << inputsDiffer;
        QTest::newRow("input a prefix of the other")
                << QStringList{record(subJobId(1, "_audio"), ffmpegAudioCall(in, 1, "/t/a.aac")),
                               record(subJobId(2, "_audio"), ffmpegAudioCall(in + "\" -i \"/x", 1, "/t/b.aac"))}
                << inputsDiffer;
        QTest::newRow("video of another file")
                << QStringList{record(subJobId(1, "_video"), ffmpegVideoCall("/in/other.mkv", "/t/v.264")),
                               record(subJobId(2, "_audio"), ffmpegAudioCall(in, 1, "/t/a.aac"))}
                << avDiffer;
        // The disc is read through the bluray: protocol with a -playlist option. The video call in
        // the row below names the plain path /disc, so the paths look alike but the inputs are not
        // the same.
        const QString bluray = QStringLiteral("ffmpeg -y -playlist 1 -i bluray:\"/disc\" -map 0:1 -vn -acodec copy")
                               + ffmpegMetadataOptions() + QStringLiteral(" \"/t/a.ac3\"");
        QTest::newRow("Blu-ray audio, file video")
                << QStringList{record(subJobId(1, "_video"), ffmpegVideoCall("/disc", "/t/v.264")),
                               record(subJobId(2, "_audio"), bluray)}
                << avDiffer;
        // The output of the second call has no quotes. The call is not taken as a candidate, which
        // again leaves one audio copy.
        QTest::newRow("no quoted output")
                << QStringList{record(subJobId(1, "_audio"), ffmpegAudioCall(in, 1, "/t/a.aac")),
                               record(subJobId(2, "_audio"), QStringLiteral("ffmpeg -y -i \"/in/movie.mkv\" -map 0:2 -vn "
                                                                            "-acodec copy b.ac3"))}
                << empty;
        QTest::newRow("video already run")
                << QStringList{record(subJobId(1, "_audio"), ffmpegAudioCall(in, 1, "/t/a.aac")),
                               record(subJobId(2, "_video"), ffmpegVideoCall(in, "/t/v.264"), QString(), "100")}
                << empty;
    }
    void ffmpegNonCandidates()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, trace);
        MessageRecorder messages;
        QCOMPARE(optimized(records), records);
        // The reason must appear as a complete JOBS message. On failure all JOBS messages are
        // printed, so the reason actually given can be seen.
        QVERIFY2(messages.texts(JOBS).contains(trace), qPrintable(messages.texts(JOBS).join('\n')));
        QVERIFY(!messages.contains(JOBS, QStringLiteral("optimize FFmpeg extract audio jobs")));
    }

    // The merged ffmpeg call writes every file the separate calls write,
    // byte for byte, also for names full of quotes and option texts.
    void ffmpegMergeRunsForReal_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("withVideo");
        QTest::newRow("audio") << QString() << false;
        QTest::newRow("audio and video") << QString() << true;
        // The -t option limits an output to its first 1.2 seconds and counts per output. If the
        // merged call kept it for just one of them, the other files would be longer than those of
        // the separate runs.
        QTest::newRow("audio and video, first part") << QStringLiteral(" -t 1.2") << true;
    }
    void ffmpegMergeRunsForReal()
    {
        QFETCH(QString, selection);
        QFETCH(bool, withVideo);
        RealRuns runs(QStringLiteral("my \"clip\" -map 0:0 -vn.mkv"));
        QVERIFY(runs.ready);
        // The names contain quotes and option texts such as "-acodec copy" and "-map 0:1", which
        // must be taken as part of the file name. The third name exists only with video, and the
        // lambda below reads index 2 under the same condition.
        QStringList names{QStringLiteral("a \" \"1\".aac"), QStringLiteral("b -acodec copy.ac3")};
        if (withVideo)
            names << QStringLiteral("v -map 0:1 \"x\".264");
        auto records = [&](const QString &sub) {
            const QString out = runs.out(sub);
            QStringList jobs{record(subJobId(1, "_audio"), ffmpegAudioCall(runs.input, 1, out + names.at(0), selection)),
                             record(subJobId(2, "_audio"), ffmpegAudioCall(runs.input, 2, out + names.at(1), selection))};
            // The video record comes last here, while in joinsFFmpegAudioAndVideo it comes first;
            // both orders must end in one record.
            if (withVideo)
                jobs << record(subJobId(3, "_video"), ffmpegVideoCall(runs.input, out + names.at(2), selection));
            return jobs;
        };
        const QString failure = RealRuns::runAll(records(QStringLiteral("apart")));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QStringList result = optimized(records(QStringLiteral("merged")));
        QCOMPARE(idsOf(result), QStringList{subJobId(1, "_audio")});
        // The whole result can be run, since it is a single ffmpeg call and holds no copy record.
        const QString mergedFailure = RealRuns::runAll(result);
        QVERIFY2(mergedFailure.isEmpty(), qPrintable(mergedFailure));
        QCOMPARE(runs.differingOutput(names), QString());
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOptimiser)
#include "tst_optimiser.moc"
