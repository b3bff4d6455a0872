/*
 * Checks how MuxAndCleanUpJobCreator turns a list of muxing calls into numbered sub-jobs: tool
 * runs, files to write, copies, renames and clean-ups. The creator announces a new counter value
 * first and then the sub-job whose id is built from it; SubJobLog listens to both, keeps one text
 * record per sub-job and gathers faults in numbering or folders. The table tests compare those
 * records with expected texts and run no tools. The last test carries the recorded steps out with
 * mkvmerge on real files.
 */
#include "calls/records/JobElements.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/tables/ResourceTables.h"
#include "jobs/creation/MuxAndCleanUpJobCreator.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// These two folders are plain text handed through the creator; the tests here don't create them.
// The test with real files passes its own folders instead.
const QString temp = QStringLiteral("/tmp/work");
const QString outBase = QStringLiteral("/out");

// The sub-jobs as the job creator's slots would record them: the id with its
// kind, then the call field. It also checks the numbering promise: every id
// is the value reported by the newSubJobCounter just before it, one higher
// than the one before, and temp and output folders are passed on unchanged.
class SubJobLog : public QObject
{
public:
    // Has to be made after the creator and before the call under test, since signals sent earlier
    // are lost. The counter must be the value the creator was given, or its first number already
    // counts as a jump.
    explicit SubJobLog(MuxAndCleanUpJobCreator &creator, int counter, const QString &tempPath = temp,
                       const QString &outputPath = outBase)
        : m_counter(counter), m_temp(tempPath), m_out(outputPath)
    {
        // With m_counter at 8 the next value has to be 9; an 11 would be noted as "counter jumped
        // from 8 to 11".
        connect(&creator, &MuxAndCleanUpJobCreator::newSubJobCounter, this, [this](int value) {
            if (value != m_counter + 1)
                m_faults << QStringLiteral("counter jumped from %1 to %2").arg(m_counter).arg(value);
            // Taken over even after a jump, so one gap gives one fault and the ids that follow are
            // judged by the new value. It is set before the job signal arrives, because add()
            // builds the expected id from it.
            m_counter = value;
        });
        // Makes a slot for the signals that share the form call, temp folder, output folder, id.
        // The kind is captured by value, as the slot outlives this constructor.
        auto plain = [this](const QString &kind) {
            return [this, kind](const QString &call, const QString &tempPath, const QString &outputPath,
                                const QString &id) { add(kind, call, tempPath, outputPath, id); };
        };
        connect(&creator, &MuxAndCleanUpJobCreator::newMuxingJob, this, plain(QStringLiteral("muxing")));
        connect(&creator, &MuxAndCleanUpJobCreator::newCreateJob, this, plain(QStringLiteral("create")));
        connect(&creator, &MuxAndCleanUpJobCreator::newCleanUpJob, this, plain(QStringLiteral("cleanUp")));
        // The signal gives source and then target, but the record puts the target first, as in
        // "/out/movie_0.srt ### /tmp/work/sub.srt".
        connect(&creator, &MuxAndCleanUpJobCreator::newCopyJob, this,
                [this](const QString &from, const QString &to, const QString &t, const QString &o, const QString &id) {
                    add(QStringLiteral("copy"), to + QStringLiteral(" ### ") + from, t, o, id);
                });
        // A rename keeps the order old name, new name, the reverse of a copy. Mixing the two up
        // would swap source and target.
        connect(&creator, &MuxAndCleanUpJobCreator::newRenameJob, this,
                [this](const QString &from, const QString &to, const QString &t, const QString &o, const QString &id) {
                    add(QStringLiteral("rename"), from + QStringLiteral(" ### ") + to, t, o, id);
                });
    }

    // The three lists grow together in add(), so one index means the same sub-job in each of them;
    // matroskaJobRunsForReal() relies on that.
    QStringList records;
    QStringList kinds;
    QStringList calls;
    // A QCOMPARE inside a slot would merely leave that slot. The faults are collected instead, and
    // the test compares this list with an empty one.
    QStringList faults() const { return m_faults; }

private:
    void add(const QString &kind, const QString &call, const QString &tempPath, const QString &outputPath,
             const QString &id)
    {
        // The prefix is fixed, so tests using this log have to pass "P" as the parent id. Counter
        // 9 expects "P_09" and counter 100 expects "P_100".
        const QString expectedId = QStringLiteral("P_") + MuxAndCleanUpJobCreator::zeroPadTwoDigits(m_counter);
        if (id != expectedId)
            m_faults << QStringLiteral("id %1 after counter %2").arg(id).arg(m_counter);
        if (tempPath != m_temp || outputPath != m_out)
            m_faults << QStringLiteral("folders changed for %1").arg(id);
        // The colon separates id and kind from the call, giving texts such as "P_02_cleanUp:
        // /tmp/work/v.avi" for the expected lists.
        records << id + QLatin1Char('_') + kind + QStringLiteral(": ") + call;
        kinds << kind;
        calls << call;
    }

    int m_counter;
    QString m_temp;
    QString m_out;
    QStringList m_faults;
};

// Builds one special entry of a call list, a keyword followed by its values: {"REMOVE", "/out/m"}
// becomes "REMOVE :*: /out/m". Fields are not quoted here, so a field holding a separator has to
// come quoted already.
QString record(const QStringList &fields)
{
    return fields.join(QStringLiteral(" :*: "));
}

} // namespace

// matroskaJobRunsForReal() is the one slot that starts tools and touches files; the others feed
// texts to the creator and look at the signals and messages that come back.
class TestMuxJobs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); } // the file-type lists
    void zeroPadding_data();
    void zeroPadding();
    void callListToSubJobs_data();
    void callListToSubJobs();
    void refusedCallLists_data();
    void refusedCallLists();
    void emptyCallListMakesNothing();
    void splitRecordIsOnlyANotice();
    void negativeAudioDelays_data();
    void negativeAudioDelays();
    void audioShiftOnlyForMp4Outputs_data();
    void audioShiftOnlyForMp4Outputs();
    void matroskaJobRunsForReal();
};

void TestMuxJobs::zeroPadding_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "00";
    QTest::newRow("7") << 7 << "07";
    QTest::newRow("10") << 10 << "10";
    // Two digits are the least, not the most: larger numbers are neither cut nor wrapped.
    QTest::newRow("103") << 103 << "103";
}

void TestMuxJobs::zeroPadding()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(MuxAndCleanUpJobCreator::zeroPadTwoDigits(number), text);
}

void TestMuxJobs::callListToSubJobs_data()
{
    // The counter is the last number already used, so a start at 8 makes P_09 the first id. With
    // keepIntermediate set, no clean-up steps are expected.
    QTest::addColumn<int>("counter");
    QTest::addColumn<bool>("keepIntermediate");
    QTest::addColumn<QStringList>("callList");
    QTest::addColumn<QStringList>("subtitleFilesToDelete");
    QTest::addColumn<QStringList>("expected");

    // A GENERATE entry holds the path and then the lines to write. The lines are joined with a
    // carriage return and line feed, so "A" and "B" become "A\r\nB" in the create step.
    const QString tagGenerate = record({"GENERATE", "/tmp/work/movie_JOBID.tag.xml", "A", "B"});
    // What follows " ### " is not part of the command. It lists the files to delete after the run,
    // and the muxing step is recorded without it.
    const QString mkvmerge = QStringLiteral("mkvmerge -o \"/out/movie.mkv\" --global-tags \"/tmp/work/movie_JOBID.tag.xml\" "
                                            "\"/tmp/work/v.264\" ### \"/tmp/work/movie_JOBID.tag.xml\"");
    // The placeholder "_JOBID.tag" has become "_P__09", the number of the step that writes the
    // file. mkvmerge runs as step 10 but has to read the name from step 9, so a placeholder keeps
    // its number from its first use.
    const QString mkvmergeDone = QStringLiteral("mkvmerge -o \"/out/movie.mkv\" --global-tags \"/tmp/work/movie_P__09.xml\" "
                                                "\"/tmp/work/v.264\"");
    QTest::newRow("tag file written, read and deleted")
        << 8 << false << QStringList{tagGenerate, mkvmerge} << QStringList{}
        << QStringList{"P_09_create: /tmp/work/movie_P__09.xml ### A\r\nB", "P_10_muxing: " + mkvmergeDone,
                       "P_11_cleanUp: \"/tmp/work/movie_P__09.xml\""};
    // Both sources of clean-ups fall silent: the list behind the call and the subtitle file passed
    // separately. The numbers therefore end at 10 instead of going on to 12.
    QTest::newRow("intermediate files kept")
        << 8 << true << QStringList{tagGenerate, mkvmerge} << QStringList{"/tmp/work/sub.idx"}
        << QStringList{"P_09_create: /tmp/work/movie_P__09.xml ### A\r\nB", "P_10_muxing: " + mkvmergeDone};

    QTest::newRow("counter 9 gives 10, 99 gives 100")
        << 99 << false << QStringList{"ffmpeg -y -i \"/a.264\" \"/out/x.mov\""} << QStringList{}
        << QStringList{"P_100_muxing: ffmpeg -y -i \"/a.264\" \"/out/x.mov\""};

    // A placeholder that is the whole file name gets no "_" in front; the
    // same placeholder names the same file everywhere.
    QTest::newRow("placeholders as whole names and after base names")
        << 4 << false
        << QStringList{record({"GENERATE", "/tmp/work/_JOBID.meta", "MUXOPT --no-pcr-on-video-pid"}),
                       "tsMuxeR \"/tmp/work/_JOBID.meta\" \"/out/m.m2ts\" ### \"/tmp/work/_JOBID.meta\" :*: "
                       "\"/tmp/work/ch_JOBID.chp\""}
        << QStringList{}
        << QStringList{"P_05_create: /tmp/work/P__05.meta ### MUXOPT --no-pcr-on-video-pid",
                       "P_06_muxing: tsMuxeR \"/tmp/work/P__05.meta\" \"/out/m.m2ts\"",
                       "P_07_cleanUp: \"/tmp/work/P__05.meta\"", "P_08_cleanUp: \"/tmp/work/ch_P__06.chp\""};

    // A disc image is made by a tool step of its own, then what it packed
    // is removed.
    QTest::newRow("disc image after the structure")
        << 1 << false
        << QStringList{"tsMuxeR \"/tmp/work/m_JOBID.meta\" \"/out/m\" ### \"/tmp/work/m_JOBID.meta\"",
                       "ImgBurn /mode build /buildmode imagefile /src \"/out/m\" /dest \"/out/m.iso\"",
                       record({"REMOVE", "/out/m"})}
        << QStringList{}
        << QStringList{"P_02_muxing: tsMuxeR \"/tmp/work/m_P__02.meta\" \"/out/m\"",
                       "P_03_cleanUp: \"/tmp/work/m_P__02.meta\"",
                       "P_04_muxing: ImgBurn /mode build /buildmode imagefile /src \"/out/m\" /dest \"/out/m.iso\"",
                       "P_05_cleanUp: /out/m"};

    // The second file is written by step 02, yet its name carries P__01, the number that m_JOBID
    // received at its first use in step 01.
    QTest::newRow("chapter file and timed-text chapters share one id")
        << 0 << true
        << QStringList{record({"GENERATE", "/tmp/work/m_JOBID.chp", "CHAPTER01=00:00:00.000"}),
                       record({"GENERATE", "/tmp/work/m_JOBID.ttxt", "<TextStream/>"})}
        << QStringList{}
        << QStringList{"P_01_create: /tmp/work/m_P__01.chp ### CHAPTER01=00:00:00.000",
                       "P_02_create: /tmp/work/m_P__01.ttxt ### <TextStream/>"};

    // Names travel quoted, so whatever they hold, they never split a record,
    // a list or a clean-up list.
    const QString oddName = QStringLiteral("\"/tmp/work/a :*: b ### c | d.264\"");
    // The odd name holds " :*: ", " ### " and " | " at once. Splitting inside the quotes would
    // break it into extra files; split correctly, the mkvmerge entry gives one muxing step and two
    // clean-ups, and the REMOVE and COPY entries add one step each: 5 in all.
    QTest::newRow("quoted names holding separators stay whole")
        << 0 << false
        << QStringList{"mkvmerge -o \"/out/x.mkv\" " + oddName + " ### " + oddName + " :*: \"/tmp/work/e.ac3\"",
                       record({"REMOVE", oddName}), record({"COPY", "\"/out/t ### u.srt\"", "\"/tmp/work/s :*: t.srt\""})}
        << QStringList{}
        << QStringList{"P_01_muxing: mkvmerge -o \"/out/x.mkv\" " + oddName, "P_02_cleanUp: " + oddName,
                       "P_03_cleanUp: \"/tmp/work/e.ac3\"", "P_04_cleanUp: " + oddName,
                       "P_05_copy: \"/out/t ### u.srt\" ### \"/tmp/work/s :*: t.srt\""};

    // A plain path holding a quote is read up to the separator, and handed on
    // quoted, so that it splits back whole.
    QTest::newRow("plain file path with quotes and blanks")
        << 0 << true << QStringList{record({"GENERATE", "/tmp/work/my \"x\" :_JOBID.chp", "a \" b", "c"}),
                                    record({"GENERATE", "\"/tmp/work/y ### z_JOBID.chp\"", "d"})}
        << QStringList{}
        << QStringList{"P_01_create: \"/tmp/work/my \\\"x\\\" :_P__01.chp\" ### a \" b\r\nc",
                       "P_02_create: \"/tmp/work/y ### z_P__01.chp\" ### d"};
    // No separator stands between the two names, so the quotes alone tell them apart, and each
    // file gets a clean-up step of its own.
    QTest::newRow("several quoted files in one part become whole quoted files")
        << 0 << false << QStringList{"mencoder -ovc copy ### \"/tmp/work/a.264\" \"/tmp/work/b c.mp3\""} << QStringList{}
        << QStringList{"P_01_muxing: mencoder -ovc copy", "P_02_cleanUp: \"/tmp/work/a.264\"",
                       "P_03_cleanUp: \"/tmp/work/b c.mp3\""};
    // The opposite case: without quotes a blank does not end a name, so "my movie.264" is deleted
    // as one file and not looked for as two.
    QTest::newRow("a plain name with a blank stays one file")
        << 0 << false << QStringList{"mencoder -ovc copy ### /tmp/work/my movie.264"} << QStringList{}
        << QStringList{"P_01_muxing: mencoder -ovc copy", "P_02_cleanUp: /tmp/work/my movie.264"};
    // Blanks after the separator name no file. That gives no clean-up step, and the muxing step is
    // still made.
    QTest::newRow("empty clean-up list")
        << 0 << false << QStringList{"mencoder -ovc copy ###  "} << QStringList{}
        << QStringList{"P_01_muxing: mencoder -ovc copy"};

    // s.ttxt stands both in the list of the call and among the subtitle files. It is left out of
    // the first and deleted at the end, so no step tries to delete it twice. The empty entry uses
    // no number: from counter 2 the steps are 03 to 06.
    QTest::newRow("subtitle files cleaned up once, at the end")
        << 2 << false
        << QStringList{"MP4Box -add \"/tmp/work/s.ttxt\" ### \"/tmp/work/s.ttxt\" :*: \"/tmp/work/v.264\""}
        << QStringList{"/tmp/work/s.ttxt", "", "/tmp/work/t.idx"}
        << QStringList{"P_03_muxing: MP4Box -add \"/tmp/work/s.ttxt\"", "P_04_cleanUp: \"/tmp/work/v.264\"",
                       "P_05_cleanUp: /tmp/work/s.ttxt", "P_06_cleanUp: /tmp/work/t.idx"};

    // The rename is step 08, but its placeholder becomes P__07: with no earlier name to refer to,
    // it takes the counter as it stood before the rename got its own number.
    QTest::newRow("copy names the target first, rename before any MP4Box call uses the counter")
        << 6 << false
        << QStringList{record({"COPY", "/out/movie_0.srt", "/tmp/work/sub.srt"}),
                       record({"RENAME", "/out/_JOBID_part.mp4", "/out/movie.mp4"})}
        << QStringList{}
        << QStringList{"P_07_copy: /out/movie_0.srt ### /tmp/work/sub.srt",
                       "P_08_rename: /out/P__07_part.mp4 ### /out/movie.mp4"};

    // The timecode chain: MP4Box writes _mp4Temp, mp4fpsmod reads it and
    // writes _withTimeCodes under a new id, the clean-up right after deletes
    // the MP4Box output, and the final rename uses the newest id.
    QTest::newRow("mp4 temporary names through the timecode chain")
        << 10 << false
        << QStringList{"MP4Box -add \"/tmp/work/v.264\" -new \"/out/_JOBID_mp4Temp.mp4\"",
                       "mp4fpsmod -t \"/tmp/work/tc.txt\" -o \"/out/_JOBID_withTimeCodes.mp4\" "
                       "\"/out/_JOBID_mp4Temp.mp4\"",
                       record({"REMOVE", "/out/_JOBID_mp4Temp.mp4"}),
                       record({"RENAME", "/out/_JOBID_withTimeCodes.mp4", "/out/movie.mp4"})}
        << QStringList{}
        << QStringList{"P_11_muxing: MP4Box -add \"/tmp/work/v.264\" -new \"/out/P__11_mp4Temp.mp4\"",
                       "P_12_muxing: mp4fpsmod -t \"/tmp/work/tc.txt\" -o \"/out/P__12_withTimeCodes.mp4\" "
                       "\"/out/P__11_mp4Temp.mp4\"",
                       "P_13_cleanUp: /out/P__11_mp4Temp.mp4",
                       "P_14_rename: /out/P__12_withTimeCodes.mp4 ### /out/movie.mp4"};
    // Here the name was already fixed by the MP4Box call in step 01. The clean-up moves the
    // counter to 02, yet the rename in step 03 still has to look for P__01, the file that was
    // really written.
    QTest::newRow("mp4 output and its temporary name")
        << 0 << false
        << QStringList{"MP4Box -add \"/tmp/work/v.264\" -new \"/out/_JOBID.mp4\" ### /tmp/work/v.264",
                       record({"RENAME", "/out/_JOBID.mp4", "/out/movie.mp4"})}
        << QStringList{}
        << QStringList{"P_01_muxing: MP4Box -add \"/tmp/work/v.264\" -new \"/out/P__01.mp4\"",
                       "P_02_cleanUp: /tmp/work/v.264", "P_03_rename: /out/P__01.mp4 ### /out/movie.mp4"};
}

void TestMuxJobs::callListToSubJobs()
{
    QFETCH(int, counter);
    QFETCH(bool, keepIntermediate);
    QFETCH(QStringList, callList);
    QFETCH(QStringList, subtitleFilesToDelete);
    QFETCH(QStringList, expected);

    MuxAndCleanUpJobCreator creator(nullptr, QStringLiteral("/out/movie.mkv"), counter);
    // Given the same start value as the creator, so the check for gaps begins with the first
    // number.
    SubJobLog log(creator, counter);
    creator.createMuxerAndCleanUpJobs(callList, temp, outBase, QStringLiteral("P"), subtitleFilesToDelete,
                                      keepIntermediate);
    QCOMPARE(log.records, expected);
    QCOMPARE(log.faults(), QStringList());
    // Each record used up exactly one number, so the creator ends at start plus steps: 8 + 3 = 11
    // in the first row. Steps added later can go on from there without a clash.
    QCOMPARE(creator.subJobCounter(), counter + expected.size());
}

void TestMuxJobs::refusedCallLists_data()
{
    QTest::addColumn<QStringList>("callList");
    const QString muxing = QStringLiteral("mkvmerge -o \"/out/x.mkv\" \"/tmp/work/v.264\"");
    // Writing a file must never run its content, whatever its name.
    QTest::newRow("disc image as a file to write")
        << QStringList{muxing, record({"GENERATE", "/out/movie.ISO", "ImgBurn /mode build /src \"/out/movie\""}),
                       record({"REMOVE", "/out/movie"})};
    QTest::newRow("quoted disc image as a file to write")
        << QStringList{record({"GENERATE", "\"/out/a b.iso\"", "rm -rf /"})};
    // The first call is fine; the fault in the second has to hold back both.
    QTest::newRow("unterminated quote in a tool call") << QStringList{muxing, "mkvmerge -o \"/out/x.mkv"};
    // The command itself is readable here. An open quote in the list of files to delete is enough
    // to refuse the steps, as the end of that name can't be known.
    QTest::newRow("open quote in a file to clean up")
        << QStringList{muxing + " ### \"/tmp/work/a.264\" :*: \"/tmp/work/b.ac3"};
    // A rename needs an old and a new path; with one missing there is nothing sensible to carry
    // out.
    QTest::newRow("rename with one path") << QStringList{muxing, record({"RENAME", "/out/a.mp4"})};
    // The keyword and separator are there but the path is blank, so the entry must not turn into a
    // clean-up without a target.
    QTest::newRow("remove without path") << QStringList{muxing, QStringLiteral("REMOVE :*: ")};
    QTest::newRow("generate with an open quote in its path")
        << QStringList{record({"GENERATE", "\"/tmp/work/x.chp", "line"})};
    QTest::newRow("line break in a name") << QStringList{record({"COPY", "/out/a\nb.srt", "/tmp/work/a.srt"})};
}

// A list is taken whole or not at all. Entries ahead of the bad one are not announced either,
// otherwise a job could mux or delete files and then stop halfway.
void TestMuxJobs::refusedCallLists()
{
    QFETCH(QStringList, callList);
    MessageRecorder messages;
    MuxAndCleanUpJobCreator creator(nullptr, QStringLiteral("/out/movie.mkv"), 3);
    SubJobLog log(creator, 3);
    // Watches the counter by itself: a refused list must not use up numbers, even if no sub-job
    // followed them.
    QSignalSpy counters(&creator, &MuxAndCleanUpJobCreator::newSubJobCounter);
    // A subtitle file is passed and intermediate files are not kept, so a clean-up for it would
    // appear if the refusal covered the call list alone.
    creator.createMuxerAndCleanUpJobs(callList, temp, outBase, QStringLiteral("P"),
                                      QStringList{"/tmp/work/s.idx"}, false);
    QCOMPARE(log.records, QStringList());
    QCOMPARE(counters.count(), 0);
    QVERIFY(messages.contains(ERROR, QStringLiteral("Muxing steps not created")));
}

void TestMuxJobs::emptyCallListMakesNothing()
{
    MessageRecorder messages;
    MuxAndCleanUpJobCreator creator(nullptr, QStringLiteral("/out/movie.mkv"), 3);
    SubJobLog log(creator, 3);
    // Without a muxing call the subtitle file is not cleaned up either, although intermediate
    // files are not to be kept. The list counts as nothing to do and is reported as INFO, not as
    // an error.
    creator.createMuxerAndCleanUpJobs({}, temp, outBase, QStringLiteral("P"), {"/tmp/work/s.idx"}, false);
    QCOMPARE(log.records, QStringList());
    QCOMPARE(creator.subJobCounter(), 3);
    QVERIFY(messages.contains(INFO, QStringLiteral("Nothing to do, no muxing calls present,..")));
}

void TestMuxJobs::splitRecordIsOnlyANotice()
{
    MessageRecorder messages;
    MuxAndCleanUpJobCreator creator(nullptr, QStringLiteral("/out/movie.avi"), 0);
    SubJobLog log(creator, 0);
    // The SPLIT entry gives a log message but takes no number, so the REMOVE after it becomes P_02
    // and the rest of the list is still carried out.
    creator.createMuxerAndCleanUpJobs({"mencoder -ovc copy -o \"/out/movie.avi\"", record({"SPLIT", "/out/movie.avi", "700"}),
                                       record({"REMOVE", "/tmp/work/v.avi"})},
                                      temp, outBase, QStringLiteral("P"), {}, false);
    QCOMPARE(log.records, (QStringList{"P_01_muxing: mencoder -ovc copy -o \"/out/movie.avi\"",
                                       "P_02_cleanUp: /tmp/work/v.avi"}));
    QVERIFY(messages.contains(LOG, QStringLiteral("Sorry, no splitting of .avi and .mov atm.")));
}

void TestMuxJobs::negativeAudioDelays_data()
{
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QStringList>("shiftedAudio");
    QTest::addColumn<QStringList>("expected");

    // The most negative delay, -120, becomes the new start and 120 is added to each stream: -120
    // becomes 0 and loses its tag, 40 becomes 160, and the untagged file gets 120. The "ms" of the
    // removed tag stays in the name. The " ### 2" behind the second entry is kept in the list but
    // is not part of the path being renamed.
    QTest::newRow("earliest stream becomes the start")
        << QStringList{"/t/x DELAY -120ms.ac3", "/t/y DELAY 40ms.aac ### 2", "/t/z.mp3"} << -120
        << QStringList{"/t/x ms.ac3", "/t/y __DELAY_160ms.aac ### 2", "/t/z_DELAY_120ms.mp3"}
        << QStringList{"P_06_rename: /t/x DELAY -120ms.ac3 ### /t/x ms.ac3",
                       "P_07_rename: /t/y DELAY 40ms.aac ### /t/y __DELAY_160ms.aac",
                       "P_08_rename: /t/z.mp3 ### /t/z_DELAY_120ms.mp3"};
    // The user's file stays; its copy goes to the intermediate folder.
    QTest::newRow("the user's own file is copied, default stays, other markers go")
        << QStringList{"HE-AAC:/t/x DELAY -120ms.ac3", "DEFAULT:/t/y DELAY 40ms.aac", "KEEP:/home/u/z.mp3"} << -120
        << QStringList{"/t/x ms.ac3", "DEFAULT:/t/y __DELAY_160ms.aac", "/tmp/work/z_DELAY_120ms.mp3"}
        << QStringList{"P_06_rename: /t/x DELAY -120ms.ac3 ### /t/x ms.ac3",
                       "P_07_rename: /t/y DELAY 40ms.aac ### /t/y __DELAY_160ms.aac",
                       "P_08_copy: /tmp/work/z_DELAY_120ms.mp3 ### /home/u/z.mp3"};
    // The program's own tag form is shifted in place, never tagged twice.
    QTest::newRow("underscore tags")
        << QStringList{"/t/a_DELAY_-80ms.ac3", "/t/b_DELAY_20ms.aac"} << -80
        << QStringList{"/t/a_ms.ac3", "/t/b___DELAY_100ms.aac"}
        << QStringList{"P_06_rename: /t/a_DELAY_-80ms.ac3 ### /t/a_ms.ac3",
                       "P_07_rename: /t/b_DELAY_20ms.aac ### /t/b___DELAY_100ms.aac"};
    // Only the file name carries a delay; a dot in a folder is no suffix.
    QTest::newRow("folders are not file names")
        << QStringList{"/t/DELAY -500ms/a DELAY -30ms.ac3", "/t/v1.0/b"} << -30
        << QStringList{"/t/DELAY -500ms/a ms.ac3", "/t/v1.0/b"}
        << QStringList{"P_06_rename: /t/DELAY -500ms/a DELAY -30ms.ac3 ### /t/DELAY -500ms/a ms.ac3"};
    // Without a suffix there is no place to put the delay tag, so the entry keeps its old text,
    // marker included, and no copy step is made for it.
    QTest::newRow("a name without suffix stays as it was")
        << QStringList{"/t/x DELAY -10ms.ac3", "KEEP:/home/u/raw"} << -10
        << QStringList{"/t/x ms.ac3", "KEEP:/home/u/raw"}
        << QStringList{"P_06_rename: /t/x DELAY -10ms.ac3 ### /t/x ms.ac3"};
    // The offset is 0, so nothing moves: a delay of 120 stays as it is and the untagged file is
    // not touched.
    QTest::newRow("no negative delay")
        << QStringList{"/t/x DELAY 120ms.ac3", "/t/z.mp3"} << 0 << QStringList{"/t/x DELAY 120ms.ac3", "/t/z.mp3"}
        << QStringList{};
}

void TestMuxJobs::negativeAudioDelays()
{
    QFETCH(QStringList, audio);
    QFETCH(int, offset);
    QFETCH(QStringList, shiftedAudio);
    QFETCH(QStringList, expected);

    MuxAndCleanUpJobCreator creator(nullptr, QStringLiteral("/out/movie.mp4"), 5);
    SubJobLog log(creator, 5);
    // The list is changed in place and the offset is the return value, so the comparison of audio
    // has to come after this call. The counter starts at 5, which makes P_06 the first step.
    QCOMPARE(creator.shiftNegativeAudioDelays(audio, temp, outBase, QStringLiteral("P")), offset);
    QCOMPARE(audio, shiftedAudio);
    QCOMPARE(log.records, expected);
    QCOMPARE(log.faults(), QStringList());
}

void TestMuxJobs::audioShiftOnlyForMp4Outputs_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("withVideo");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("mp4") << "/out/movie.mp4" << true << true;
    // The ending is compared without regard to case or a dot, so this name counts as an MP4 output
    // too.
    QTest::newRow("MP4 without a dot") << "/out/movieMP4" << true << true;
    // Without a video stream there is nothing the audio has to be lined up with by this step, and
    // the file keeps its name.
    QTest::newRow("mp4 without video") << "/out/movie.mp4" << false << false;
    QTest::newRow("mkv") << "/out/movie.mkv" << true << false;
}

void TestMuxJobs::audioShiftOnlyForMp4Outputs()
{
    QFETCH(QString, output);
    QFETCH(bool, withVideo);
    QFETCH(bool, renamed);

    MuxAndCleanUpJobCreator creator(nullptr, output, 0);
    SubJobLog log(creator, 0);
    QSignalSpy renames(&creator, &MuxAndCleanUpJobCreator::newRenameJob);
    // A video list starts with an entry of call details, followed by the file; an empty list
    // stands for a job without video.
    const QStringList video = withVideo ? QStringList{"INFOS", "/tmp/work/v.264"} : QStringList{};
    creator.createJob(video, {"/tmp/work/a DELAY -40ms.ac3"}, {}, {}, {}, {}, output, MiscModelJobElement(), 10.0,
                      false, {}, temp, outBase, QStringLiteral("P"), {}, false, false, {});
    // The shift has to be the very first step, because the muxer reads the audio file under its
    // new name. The test for an empty list guards first(), which must not be called on one.
    const bool firstIsShift = !log.records.isEmpty()
                              && log.records.first() == "P_01_rename: /tmp/work/a DELAY -40ms.ac3 ### /tmp/work/a ms.ac3";
    QCOMPARE(firstIsShift, renamed);
    // The muxer may rename its own output; only a rename of the audio file is the shift.
    bool audioRenamed = false;
    for (const QList<QVariant> &rename : renames)
        audioRenamed = audioRenamed || rename.at(0).toString() == QLatin1String("/tmp/work/a DELAY -40ms.ac3");
    // Catches a shift at a later place as well: for the rows without one, the audio file may not
    // be renamed anywhere in the job.
    QCOMPARE(audioRenamed, renamed);
    QCOMPARE(log.faults(), QStringList());
}

// The sub-jobs of a real Matroska call list, carried out the way job
// execution does: the tag file is written under the name the mkvmerge call
// reads, mkvmerge runs, and the clean-ups remove exactly the intermediate
// files. Names with blanks, quotes and separators travel intact.
void TestMuxJobs::matroskaJobRunsForReal()
{
    // One second at 25 frames per second gives 25 frames, which matches the "25/25" and the frame
    // rate set in the call details below.
    const QString clip = TestMedia::makeClip(QStringLiteral("muxjob.264"),
                                             {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
                                              "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    QVERIFY(!clip.isEmpty());
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString work = root.filePath(QStringLiteral("tmp 'a' | b"));
    const QString out = root.filePath(QStringLiteral("out x"));
    QVERIFY(QDir().mkpath(work) && QDir().mkpath(out));
    const QString video = work + QStringLiteral("/v :*: 1.264");
    // The job deletes its input at the end, so it gets a copy and the clip itself stays. The name
    // holds " :*: ", the separator of the records, to show that quoting protects it.
    QVERIFY(QFile::copy(clip, video));
    const QString output = out + QStringLiteral("/my \"film\".mkv");

    // Filled with Count empty entries first, because the assignments below go by index and need
    // those entries to exist.
    QStringList info;
    for (int i = 0; i < CallInfo::Count; ++i)
        info << QString();
    info[CallInfo::Kind] = QStringLiteral("INFOS");
    info[CallInfo::AspectRatio] = QStringLiteral("1");
    info[CallInfo::FrameRate] = QStringLiteral("25");
    info[CallInfo::SourceTitle] = QStringLiteral("Source_1");
    info[CallInfo::FrameCountAndRate] = QStringLiteral("25/25");
    info[CallInfo::ChapterSelection] = QStringLiteral("0-0");
    info[CallInfo::InterlacedOutput] = QStringLiteral("false");
    info[CallInfo::MkvmergeVersion] = QStringLiteral("74.0.0");
    info[CallInfo::InterlacedAvc] = QStringLiteral("false");
    info[CallInfo::Encoder] = QStringLiteral("x264Model");
    // These folders have to agree with the work and out arguments of createJob() and with those
    // given to SubJobLog, which notes a fault for a step that names others.
    MiscModelJobElement misc;
    misc.defaultTempPath = work;
    misc.outputDir = out;

    MessageRecorder messages;
    MuxAndCleanUpJobCreator creator(nullptr, output, 4);
    SubJobLog log(creator, 4, work, out);
    creator.createJob({joinCallInfos(info), CommandText::quote(video)}, {}, {}, QString(), QString(),
                      QStringLiteral("Container;A \"quoted\" <title>;;;"), output, misc, 1.0, false, QString(), work,
                      out, QStringLiteral("P"), {}, false, false, QString());
    QCOMPARE(log.faults(), QStringList());
    // The loop below would pass without writing anything if no create step had been made, so its
    // presence is checked first. On failure the records and messages are shown to tell why.
    QVERIFY2(log.kinds.contains(QStringLiteral("create")),
             qPrintable(log.records.join('\n') + messages.texts(ERROR | INFO | LOG).join('\n')));
    QVERIFY(log.kinds.contains(QStringLiteral("muxing")));

    QStringList written;
    // The steps run strictly in the recorded order: the tag file has to exist before mkvmerge
    // reads it, and the clean-ups may only come after that run.
    for (int i = 0; i < log.kinds.size(); ++i) {
        const QString &call = log.calls.at(i);
        if (log.kinds.at(i) == QLatin1String("create")) {
            // A create call is the path, the separator and then the content. The split leaves
            // separators inside quotes alone; the parts after the first are joined again with the
            // same separator, so content that happens to hold it is written in full.
            const QStringList parts = CommandText::splitOutsideQuotes(call, CommandText::listSeparator());
            const QString path = unquotePath(parts.first());
            // A placeholder left in the path would mean that the file is written under a name the
            // mkvmerge call does not read.
            QVERIFY2(!path.contains(QLatin1String("JOBID")), qPrintable(path));
            QVERIFY(writeFile(path, parts.mid(1).join(CommandText::listSeparator()).toUtf8()));
            written << path;
        } else if (log.kinds.at(i) == QLatin1String("muxing")) {
            const CommandRun::Result result = CommandRun::run(call, work);
            QVERIFY2(result.succeeded(), qPrintable(call + QLatin1Char('\n') + result.standardOutput));
        } else if (log.kinds.at(i) == QLatin1String("cleanUp")) {
            const QString path = unquotePath(call);
            // Checked before the removal so that a clean-up with a wrong name fails here and shows
            // the path it looked for.
            QVERIFY2(QFile::exists(path), qPrintable(path));
            QVERIFY(QFile::remove(path));
        } else {
            QFAIL(qPrintable("unexpected sub-job " + log.records.at(i)));
        }
    }
    // Closes the circle: each file written by a create step must have been removed by a clean-up
    // step under the same name.
    for (const QString &path : qAsConst(written))
        QVERIFY2(!QFile::exists(path), qPrintable(path + " left behind"));
    // This is the working copy; the clean-up has to cover the muxed input as well as the tag file.
    QVERIFY(!QFile::exists(video));

    // The -J option makes mkvmerge describe the file as JSON. The output name holds a blank and
    // quotes, so it is joined with quoting instead of being pasted into the command.
    const CommandRun::Result identify =
        CommandRun::run(CommandText::join({QStringLiteral("mkvmerge"), QStringLiteral("-J"), output}));
    QVERIFY(identify.succeeded());
    const QJsonObject json = QJsonDocument::fromJson(identify.standardOutput.toUtf8()).object();
    QCOMPARE(json.value("container").toObject().value("recognized").toBool(), true);
    // Video was the one stream handed to createJob(), so the finished file has exactly one track.
    QCOMPARE(json.value("tracks").toArray().size(), 1);
}

QTEST_GUILESS_MAIN(TestMuxJobs)
#include "tst_muxjobs.moc"
