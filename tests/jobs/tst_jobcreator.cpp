/*
 * Checks how a source is turned into job records, with Qt Test. A typical test fills an
 * X264CreationSource, lets VideoCallHandler::handleCall make the call table from its context,
 * passes both to JobCreator::createJobs and compares the records, which it collects through the
 * newJob signal or reads from jobRecords(). Other tests call the creator's slots directly, once
 * useOutput has given it a current output, or call the promise functions without a creator.
 * Creators are not shared between tests, so a test depends on no earlier one. The last test also
 * runs the generated commands on a real clip and compares the files left behind with the clean-up
 * records.
 */
#include "CreationFixture.h"

#include "audio/AudioQueueEntry.h"
#include "calls/records/VideoCallContext.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "input/analysers/MatroskaLinks.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/creation/LinkedPartsJoin.h"
#include "jobs/creation/PicturePromise.h"
#include "jobs/creation/VideoJobCreator.h"
#include "jobs/creation/VideoCallHandler.h"
#include "jobs/execution/ResultCheck.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "core/tables/ResourceTables.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A subtitle queue entry of the file, made for the video input.
QString creatorSubtitleEntry(const QString &file, const QString &videoInput, const QString &sourceTag = QString())
{
    // The four positions set below are what these tests need; the others keep what blank() gives,
    // so the entry has its full number of fields.
    QStringList values = SubtitleQueue::blank();
    values[SubtitleQueue::SubtitleFile] = file;
    // Queue entries are lists of text, so the flag is written as a word and not as a bool.
    values[SubtitleQueue::EmbedFlag] = QStringLiteral("false");
    values[SubtitleQueue::VideoInput] = videoInput;
    values[SubtitleQueue::SourceTag] = sourceTag;
    return SubtitleQueue::joinEntry(values);
}

// Every record the job creator emits, in order.
struct Emitted
{
    // The connection holds this pointer and has no context object, so it lasts as long as the
    // creator does. Don't copy or move an Emitted, and let the creator emit nothing once it is
    // gone; the tests declare it after the creator and let both end with the test.
    explicit Emitted(JobCreator &creator)
    {
        QObject::connect(&creator, &JobCreator::newJob, [this](const QString &record) { records << record; });
    }
    // Grows over repeated createJobs calls. A test that looks at one call clears it first or takes
    // the part from a remembered size on.
    QStringList records;
};

// Takes a record apart through Job, so the comparison also covers the parsing. The order of the
// twelve fields must stay that of the rec lambda in slotRecords_data, which builds the expected
// list.
QStringList fieldsOf(const QString &record)
{
    const Job job(record);
    // The state is turned into its name so that it compares as text with the "WAITING" of the
    // expected list.
    return {job.id(),      job.progress(),     job.length(),       jobStateName(job.state()),
            job.call(),    job.tempPath(),     job.outputFolder(), job.output(),
            job.options(), job.subJobOutput(), job.startTime(),    job.endTime()};
}

// Makes a table of one row without the call handler. The key has the form handleCall uses: source
// 1 gives "Source_1", as realClipRecordsInOrder checks for the real table.
VideoCallTable tableFor(int source, const QStringList &calls)
{
    return {{QStringLiteral("Source_") + QString::number(source), calls}};
}

// Lets the creator take output as its current job output, through a source
// without video or audio (which makes no records).
void useOutput(JobCreator &creator, const QString &output)
{
    // The path given here is repeated as the inputs of createJobs below, so one input stands
    // against one output and the request isn't refused for differing counts.
    X264CreationSource source(QStringLiteral("/media/a.mkv"));
    source.main.output = output;
    source.main.input.clear();
    creator.createJobs(source.context(), {}, QStringLiteral("/media/a.mkv"), false, QString());
    // These checks return from this helper only, not from the test that called it: the test is
    // marked as failed but runs on.
    QCOMPARE(creator.jobOutput(), output);
    // Callers later expect exactly one record, so nothing may be left over from setting the
    // output.
    QVERIFY(creator.jobRecords().isEmpty());
}

// The call table of a source, as job generation makes it (empty when the
// generator refused the source).
VideoCallTable callTableOf(VideoCallContext &context)
{
    // True for the first source of a request, as eachSourceItsOwnOutput sets it for its sources.
    bool first = true;
    QStringList calls;
    VideoCallTable table;
    // The result is dropped here on purpose of a simple return value: a refusal shows as an empty
    // table, so callers check isEmpty() before they use it.
    VideoCallHandler::handleCall(first, calls, table, context);
    return table;
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// "_data", wherever that stands; slotRecords and its rows are far apart, for example. The types in
// QFETCH must be exactly those of addColumn.
class TestJobCreator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the resource tables are loaded before a
    // creator or a call handler is made.
    void initTestCase() { loadResources(); }

    // What each slot writes into which field of its record.
    void slotRecords_data()
    {
        // The word selects the branch in slotRecords. A word without a branch there makes no
        // record, and the check for one record then fails.
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QStringList>("fields");
        // slotRecords repeats these two folders and the id P_03 for its calls; change them in both
        // places.
        const QString t = QStringLiteral("/tmp/t"), o = QStringLiteral("/out");
        // Takes just the fields in which the slots differ. The rest is the same for a new record:
        // progress 0, state WAITING, no start or end time, and the output that useOutput set.
        auto rec = [&](const QString &id, const QString &length, const QString &call, const QString &options,
                       const QString &subOutput) {
            return QStringList{id, "0", length, "WAITING", call, t, o, "/out/film.mkv", options, subOutput, "", ""};
        };
        // The slot is given the id P_03 and appends its kind, which makes P_03_video. The length
        // "50/25" is stored as the text it came in, not calculated.
        QTest::newRow("video") << "video" << rec("P_03_video", "50/25", "x264 a", "", "/tmp/t/v.264");
        QTest::newRow("attachment") << "attach" << rec("P_03_attach", "2", "mkvextract x", "", "");
        // The slot is called with the list x, y, the length "I" and the text "L". The length goes
        // to its own field, and the call is the text followed by the list, joined with "_:_".
        QTest::newRow("size adjustment")
            << "recalc" << rec("P_03_recalc", "I", "L_:_x_:_y", "", "");
        // This row and the next but one differ only in the bool they pass: true writes useBadIndex
        // into the options, false leaves them empty.
        QTest::newRow("index, bad index allowed")
            << "indexGood" << rec("P_03_index", "", "ffmsindex a", "useBadIndex", "");
        QTest::newRow("index") << "indexBad" << rec("P_03_index", "", "ffmsindex a", "", "");
        QTest::newRow("create") << "create" << rec("P_03_create", "", "/tmp/t/a.txt ### text", "", "");
        // The slot is given the path with a blank before and after it. Those outer blanks go, the
        // blank inside the name stays, and quotes are put around the result.
        QTest::newRow("clean-up, plain path quoted")
            << "cleanUpPlain" << rec("P_03_cleanUp", "", "\"/tmp/t/a b.264\"", "", "");
        // A text that starts with a quote is taken as it comes: no second opening quote is added
        // and no closing one is supplied.
        QTest::newRow("clean-up, leading quote kept as is")
            << "cleanUpQuoted" << rec("P_03_cleanUp", "", "\"/tmp/t/open", "", "");
        // The call is source, separator, target. The quotes around /tmp/t/A and the slash at the
        // end of /out/B/ are both gone in the record.
        QTest::newRow("rename: source unquoted, target without trailing separator")
            << "rename" << rec("P_03_rename", "", "/tmp/t/A ### /out/B", "", "");
        // Called with "A", "B" as source and target, but written the other way round from a
        // rename: code that reads both kinds must not share one order.
        QTest::newRow("copy: target first") << "copy" << rec("P_03_copy", "", "B ### A", "", "");
        QTest::newRow("muxing") << "muxing" << rec("P_03_muxing", "", "mkvmerge x", "", "");
        QTest::newRow("subtitle") << "subs" << rec("P_03_subs", "", "ffmpeg s", "", "");
        // Goes out under the kind audio, like newAudioJob; the third argument lands in the
        // options.
        QTest::newRow("aften") << "aften" << rec("P_03_audio", "2", "aften a", "48000", "");
        // The list of outputs becomes one text, joined with " ### "; without a list the field
        // stays empty, as in the next row.
        QTest::newRow("audio with outputs")
            << "audio2" << rec("P_03_audio", "2", "ffmpeg a", "48000", "/t/a.ac3 ### /t/b.ac3");
        QTest::newRow("audio without outputs") << "audio0" << rec("P_03_audio", "2", "ffmpeg a", "48000", "");
        // A split has no kind of its own; its id ends in _muxing, so a search for muxing records
        // finds it too.
        QTest::newRow("split") << "split" << rec("P_03_muxing", "", "mkvmerge --split", "", "");
        QTest::newRow("timecodes") << "tc" << rec("P_03_tc", "", "mkvextract t", "", "");
        // " :*: " also separates the files of an output list. Inside a name it must come back
        // whole in both the call and the sub-job output, without shifting the fields after it.
        QTest::newRow("separator inside a name survives")
            << "awkward" << rec("P_03_video", "", "x264 --output \"/o/a :*: b.264\" -", "", "/o/a :*: b.264");
    }
    // A film in linked parts: the job's first step joins its parts, every
    // later step reads the joined film where it would read the first part,
    // and a clean-up removes it at the end. A step that would still read the
    // first part alone (here as a chapter file) drops the whole job.
    void linkedPartsAreJoinedFirst()
    {
        // The paths need not exist, since the test compares command texts and runs nothing. The
        // blank in the third part's name makes the quoting of the join call count.
        const QString first = QStringLiteral("/media/film-001.mkv");
        const QStringList following{QStringLiteral("/media/film-002.mkv"), QStringLiteral("/media/film 003.mkv")};
        X264CreationSource source(first);
        source.main.output = QStringLiteral("/out/film-001.mkv");
        // The stream property holds the parts after the first; the first is the source's own
        // input.
        source.setStream(MatroskaLinks::partsKey(), MatroskaLinks::partsText(following));
        VideoCallContext context = source.x264Context();
        const VideoCallTable table = callTableOf(context);
        QVERIFY(!table.isEmpty());
        JobCreator creator;
        Emitted emitted(creator);
        QVERIFY(creator.createJobs(context, table, first, false, QString()));
        // Ensures that there are steps between the join at the start and the clean-up at the end
        // for the loop below to look at.
        QVERIFY(emitted.records.size() > 3);

        // Asks for the name instead of spelling it out, so the test holds the steps to one common
        // file and not to a naming scheme.
        const QString joined = LinkedPartsJoin::joinedFile(source.misc.defaultTempPath, source.main.output);
        const Job join(emitted.records.first());
        QCOMPARE(numberAndKind(emitted.records.first()), QStringLiteral("01_join"));
        // In mkvmerge a "+" before a file appends it to the one before, so the order of the
        // arguments is the order of the film. Splitting the call removes the quotes, and the name
        // with a blank compares as one argument.
        QCOMPARE(CommandText::splitArguments(join.call()),
                 QStringList({"mkvmerge", "--ui-language", "en_US", "-o", joined, first, "+", following.at(0), "+",
                              following.at(1)}));
        // Without this count the loop would also pass if the steps read neither the first part nor
        // the joined file.
        int readingJoined = 0;
        // The first record is left out because the join itself has to read the first part.
        for (const QString &text : emitted.records.mid(1)) {
            const Job record(text);
            QVERIFY2(!LinkedPartsJoin::reads(record.call(), first), qPrintable(text));
            readingJoined += LinkedPartsJoin::reads(record.call(), joined) ? 1 : 0;
        }
        QVERIFY(readingJoined > 0);
        const Job cleanUp(emitted.records.last());
        QVERIFY2(cleanUp.id().endsWith(QLatin1String("_cleanUp")), qPrintable(cleanUp.id()));
        // The clean-up record holds a quoted path, hence the unquoting before the comparison.
        QCOMPARE(unquotePath(cleanUp.call()), joined);

        // The video creator is a child object of the job creator, so it can be reached without an
        // accessor, and its signal serves to slip in a step while a job is being put together.
        auto *video = creator.findChild<VideoJobCreator *>();
        QVERIFY(video);
        // Adds a muxing step that names the first part as its chapter file, so it can't be turned
        // to the joined film. The creator is the context object, which ends the connection with
        // it.
        connect(video, &VideoJobCreator::newVideoJob, &creator, [&creator, first] {
            creator.newMuxingJob(QStringLiteral("mkvmerge -o \"/work/temp/x.mkv\" --chapters ") + quotePath(first)
                                     + QStringLiteral(" \"/work/temp/v.264\""),
                                 QStringLiteral("/work/temp"), QStringLiteral("/out"), QStringLiteral("P_09"));
        });
        // Made after the good run, so the messages searched below belong to the run that is
        // dropped.
        MessageRecorder messages;
        emitted.records.clear();
        // Other steps of this job are well formed, yet none may be emitted: the records have to be
        // held back until the whole job is known to be good.
        QVERIFY(!creator.createJobs(context, table, first, false, QString()));
        QVERIFY(emitted.records.isEmpty());
        // The message names the step by its full id, made of the P_09 given above and the kind.
        QVERIFY(messages.contains(ERROR, "step P_09_muxing reads the first part"));
    }
    // A sub-job whose record can't be written (a name holding the separator
    // that joins the rename's two paths) drops its whole parent job: nothing
    // of it is queued, and the next source is queued as usual.
    void unwritableRecordDropsTheParentJob()
    {
        X264CreationSource source(QStringLiteral("/media/clip.mkv"));
        source.main.output = QStringLiteral("/out/film.mkv");
        VideoCallContext context = source.x264Context();
        const VideoCallTable table = callTableOf(context);
        QVERIFY(!table.isEmpty());
        JobCreator creator;
        Emitted emitted(creator);
        // A first run without the extra rename; it gives the number of records that the last run
        // must reach again.
        creator.createJobs(context, table, source.main.input, false, QString());
        const int plain = emitted.records.size();
        QVERIFY(plain > 0);

        // The video creator reports a bad rename along with its video sub-job.
        auto *video = creator.findChild<VideoJobCreator *>();
        QVERIFY(video);
        // The connection is kept in a variable so that it alone can be undone later, leaving the
        // creator's own connections in place.
        QMetaObject::Connection bad = connect(video, &VideoJobCreator::newVideoJob, &creator, [&creator] {
            // A rename is written as source, " ### ", target. With this source it would read
            // "/tmp/a ### b ### /tmp/c", and nobody could tell where the source ends.
            creator.newRenameJob("/tmp/a ### b", "/tmp/c", "/tmp", "/out", "P_09");
        });
        MessageRecorder messages;
        // The good run left its records here; without clearing them the check for none would fail.
        emitted.records.clear();
        creator.createJobs(context, table, source.main.input, false, QString());
        QVERIFY(emitted.records.isEmpty());
        // The message names the output of the parent job, not the rename that caused the drop.
        QVERIFY(messages.contains(ERROR, "No jobs were queued for /out/film.mkv."));

        disconnect(bad);
        // The same creator again, now without the bad rename: the failure must not stick, and no
        // record of the dropped job may turn up in the count.
        creator.createJobs(context, table, source.main.input, false, QString());
        QCOMPARE(emitted.records.size(), plain);
    }

    void slotRecords()
    {
        QFETCH(QString, slot);
        QFETCH(QStringList, fields);
        JobCreator creator;
        // The slots take the record's output from the creator's state and not from an argument, so
        // it has to be set before one of them is called.
        useOutput(creator, QStringLiteral("/out/film.mkv"));
        const QString t = QStringLiteral("/tmp/t"), o = QStringLiteral("/out"), id = QStringLiteral("P_03");

        // The slots are called directly, as the creator's helpers would reach them through
        // signals, so just the slot's own translation of arguments into fields is tested.
        if (slot == "video") creator.newVideoJob("x264 a", "50/25", t, o, id, "/tmp/t/v.264");
        else if (slot == "attach") creator.newExtractAttachmentJob("mkvextract x", "2", t, o, id);
        else if (slot == "recalc") creator.newAdjustSizeJob({"x", "y"}, "I", "L", t, o, id);
        else if (slot == "indexGood") creator.newIndexingJob("ffmsindex a", true, t, o, id);
        else if (slot == "indexBad") creator.newIndexingJob("ffmsindex a", false, t, o, id);
        else if (slot == "create") creator.newCreateJob("/tmp/t/a.txt ### text", t, o, id);
        else if (slot == "cleanUpPlain") creator.newCleanUpJob(" /tmp/t/a b.264 ", t, o, id);
        else if (slot == "cleanUpQuoted") creator.newCleanUpJob("\"/tmp/t/open", t, o, id);
        else if (slot == "rename") creator.newRenameJob("\"/tmp/t/A\"", "/out/B/", t, o, id);
        else if (slot == "copy") creator.newCopyJob("A", "B", t, o, id);
        else if (slot == "muxing") creator.newMuxingJob("mkvmerge x", t, o, id);
        else if (slot == "subs") creator.newSubtitleJob("ffmpeg s", t, o, id);
        else if (slot == "aften") creator.newAftenJob("aften a", "2", "48000", t, o, id);
        else if (slot == "audio2") creator.newAudioJob("ffmpeg a", "2", "48000", t, o, id, {"/t/a.ac3", "/t/b.ac3"});
        else if (slot == "audio0") creator.newAudioJob("ffmpeg a", "2", "48000", t, o, id);
        else if (slot == "split") creator.newSplitJob("mkvmerge --split", t, o, id);
        else if (slot == "tc") creator.newTimecodeJob("mkvextract t", t, o, id);
        else if (slot == "awkward")
            creator.newVideoJob("x264 --output \"/o/a :*: b.264\" -", "", t, o, id, "/o/a :*: b.264");
        // Catches a slot that refused its record as well as one that wrote two, before first() is
        // used.
        QCOMPARE(creator.jobRecords().size(), 1);
        const QString record = creator.jobRecords().first();
        // Checked ahead of the fields so that a record that can't be parsed shows up as such and
        // not as a list of wrong fields.
        QVERIFY(Job(record).isValid());
        QCOMPARE(fieldsOf(record), fields);
    }

    void thumbnailRecord_data()
    {
        // The rows must give doubles such as 5400.0; Qt Test does not convert an int literal to
        // the column's type.
        QTest::addColumn<double>("length");
        QTest::addColumn<QString>("lengthField");
        QTest::newRow("whole seconds") << 5400.0 << "5400";
        // The number is written with six significant digits, so large lengths are rounded: 1234567
        // becomes 1.23457e+06, which reads back as 1234570.
        QTest::newRow("six significant digits") << 1234567.0 << "1.23457e+06";
    }
    void thumbnailRecord()
    {
        QFETCH(double, length);
        QFETCH(QString, lengthField);
        JobCreator creator;
        // As for the other slots, the creator needs a current output before it can be asked for a
        // record.
        useOutput(creator, QStringLiteral("/out/film.mkv"));
        MiscModelJobElement misc;
        // This slot has no arguments for the folders. The record's temporary and output folder
        // come from these two settings, unlike with the slots in slotRecords.
        misc.defaultTempPath = QStringLiteral("/tmp/misc");
        misc.outputDir = QStringLiteral("/thumbs");
        misc.thumbnailFrequencyType = QStringLiteral("every");
        misc.thumbnailFrequency = QStringLiteral("5");
        misc.thumbnailFormat = QStringLiteral("PNG");
        misc.lavThreadsValue = QStringLiteral("2");
        misc.thumbResolutionType = QStringLiteral("source");
        misc.thumbFitting = QStringLiteral("resize");
        // Called directly, so the length can be chosen freely; it is the one argument that differs
        // between the rows.
        creator.newThumbnailGenerationJob(320, 240, 1.0, length, 25.0, misc, QStringLiteral("P_07"));
        QCOMPARE(creator.jobRecords().size(), 1);
        const Job job(creator.jobRecords().first());
        QCOMPARE(job.id(), QStringLiteral("P_07_thumb"));
        QCOMPARE(job.length(), lengthField);
        QCOMPARE(job.tempPath(), QStringLiteral("/tmp/misc"));
        QCOMPARE(job.outputFolder(), QStringLiteral("/thumbs"));
        // Only the program is checked here, not its options.
        QVERIFY2(job.call().startsWith(QLatin1String("ffmpeg")), qPrintable(job.call()));
    }

    void parentId()
    {
        // The id is the time, then the first two of the three millisecond digits, the source title
        // and the index. 14:03:27.123 with title 2 and index 1 gives 14_03_27_ and 12, 2, 1.
        QCOMPARE(JobCreator::parentJobId(QTime(14, 3, 27, 123), "2", 1), QStringLiteral("14_03_27_1221"));
        // Milliseconds are padded to three digits before the cut: 5 is 005, of which 00 stays,
        // followed by title 1 and index 0.
        QCOMPARE(JobCreator::parentJobId(QTime(0, 0, 0, 5), "1", 0), QStringLiteral("00_00_00_0010"));
        // A sub-job's id is the parent's plus number and kind. Taking "_04_cleanUp" off again must
        // give the parent, whose last part is 65 from 654 milliseconds, title 3 and index 2.
        QCOMPARE(Job::parentIdOf(JobCreator::parentJobId(QTime(9, 8, 7, 654), "3", 2) + "_04_cleanUp"),
                 QStringLiteral("09_08_07_6532"));
    }

    // Requests the job creator refuses: nothing is emitted.
    void refusedRequests_data()
    {
        QTest::addColumn<QString>("outputs");
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<QString>("title");
        // The message type travels as an int, hence the casts in the rows and the cast back to
        // MessageTypes in the test.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty output") << "" << "/m/a.mkv" << "1" << int(INFO) << "empty output -> nothing to to";
        // Two outputs against one input: which input belongs to which output can't be told, so the
        // request is refused as a whole.
        QTest::newRow("counts differ") << "/o/a.mkv :*: /o/b.mkv" << "/m/a.mkv" << "1" << int(ERROR)
                                       << "Input count != output count";
        // The title counts from 1, so title 2 asks for the second entry of an output list that has
        // one.
        QTest::newRow("source beyond the outputs") << "/o/a.mkv" << "/m/a.mkv" << "2" << int(ERROR) << "No source 2";
        QTest::newRow("source title not a number") << "/o/a.mkv" << "/m/a.mkv" << "x" << int(ERROR) << "No source x";
    }
    void refusedRequests()
    {
        QFETCH(QString, outputs);
        QFETCH(QString, inputs);
        QFETCH(QString, title);
        QFETCH(int, type);
        QFETCH(QString, message);
        X264CreationSource source(QStringLiteral("/m/a.mkv"));
        source.main.output = outputs;
        source.main.currentSourceTitle = title;
        JobCreator creator;
        Emitted emitted(creator);
        MessageRecorder messages;
        // The table has a row for source 1, so with title 1 the lack of records can't be put down
        // to missing calls; the expected message pins down the reason.
        creator.createJobs(source.x264Context(), tableFor(1, {QStringLiteral("INFOS")}), inputs, false, QString());
        QVERIFY(emitted.records.isEmpty());
        QVERIFY(messages.contains(MessageTypes(type), message));
    }

    // The output of the source: its own entry of the output list; an mp4
    // output becomes .m4v for iTunes, a .mov never, and the container stays.
    void jobOutput_data()
    {
        QTest::addColumn<QString>("outputs");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("itunes");
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("input");
        // Title 2 selects the second entry of both lists, so output and input are picked by the
        // same position.
        QTest::newRow("second source") << "/o/a.mkv :*: /o/b.mkv" << "2" << false << "/o/b.mkv" << "mkv" << "/m/b.ts";
        // Only the file name changes to .m4v. The container stays mp4, so code that depends on the
        // container must not derive it from the new name.
        QTest::newRow("itunes mp4") << "/o/a.mp4 :*: /o/b.mp4" << "1" << true << "/o/a.m4v" << "mp4" << "/m/a.ts";
        QTest::newRow("itunes off") << "/o/a.mp4 :*: /o/b.mp4" << "1" << false << "/o/a.mp4" << "mp4" << "/m/a.ts";
        // The output keeps the upper case of its extension, while the container is reported in
        // lower case.
        QTest::newRow("itunes mov") << "/o/a.MOV :*: /o/b.mov" << "1" << true << "/o/a.MOV" << "mov" << "/m/a.ts";
    }
    void jobOutput()
    {
        QFETCH(QString, outputs);
        QFETCH(QString, title);
        QFETCH(bool, itunes);
        QFETCH(QString, jobOutput);
        QFETCH(QString, container);
        QFETCH(QString, input);
        X264CreationSource source(QStringLiteral("/m/a.ts"));
        source.main.output = outputs;
        source.main.currentSourceTitle = title;
        source.misc.itunesCompatible = itunes;
        JobCreator creator;
        // The source itself knows only its own file; the whole input list comes in through this
        // argument. The call table is empty because output, container and input are settled even
        // without a video to code.
        creator.createJobs(source.context(), {}, QStringLiteral("/m/a.ts :*: /m/b.ts"), false, QString());
        QCOMPARE(creator.jobOutput(), jobOutput);
        QCOMPARE(creator.jobContainer(), container);
        QCOMPARE(creator.jobInput(), input);
    }

    // The flags of the settings snapshot that shape a source's records: the
    // folders, whether muxing and a thumbnail follow.
    void sourceSettings_data()
    {
        // A word in the list switches one setting on in sourceSettings; a setting whose word is
        // absent is false.
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("tempPath");
        QTest::addColumn<QString>("outputFolder");
        // The steps of a plain job. The two clean-ups at the end remove the intermediate files,
        // the coded video and the file of the create step.
        const QStringList muxed{"01_video", "02_create", "03_muxing", "04_cleanUp", "05_cleanUp"};
        QTest::newRow("plain") << QStringList{} << muxed << "/work/temp" << "/out";
        QTest::newRow("optimised: nothing to merge") << QStringList{"optimize"} << muxed << "/work/temp" << "/out";
        // Kept, the intermediate files stay in the job's own folder.
        QTest::newRow("keep intermediate files") << QStringList{"keep"}
                                                 << QStringList{"01_video", "02_create", "03_muxing"}
                                                 << "/work/temp" << "/out";
        // Without muxing the video file is itself the result, so there is no file for the muxer to
        // create and nothing to clean up.
        QTest::newRow("no muxing") << QStringList{"noMux"} << QStringList{"01_video"} << "/work/temp" << "/out";
        // A thumbnail is asked for, but it needs a muxed output, so the request has no effect
        // here.
        QTest::newRow("no muxing, no thumbnail") << QStringList{"noMux", "thumbs"} << QStringList{"01_video"}
                                                 << "/work/temp" << "/out";
        // Appends to a copy, since muxed is constant and shared by other rows. The thumbnail comes
        // after the clean-ups, so it can't rely on intermediate files.
        QTest::newRow("thumbnail last") << QStringList{"thumbs"} << (QStringList(muxed) << "06_thumb")
                                        << "/work/temp" << "/out";
    }
    void sourceSettings()
    {
        QFETCH(QStringList, flags);
        QFETCH(QStringList, kinds);
        QFETCH(QString, tempPath);
        QFETCH(QString, outputFolder);
        X264CreationSource source(QStringLiteral("/media/clip.mkv"));
        source.main.output = QStringLiteral("/out/film.mkv");
        source.misc.keepIntermediate = flags.contains("keep");
        source.misc.noMuxAndSplit = flags.contains("noMux");
        source.misc.generateThumbnails = flags.contains("thumbs");
        source.misc.optimizeJobs = flags.contains("optimize");
        // This folder is for the thumbnail's record. The other records take theirs from the output
        // file, which is why the rows still expect /out.
        source.misc.outputDir = QStringLiteral("/thumbs");
        // The thumbnail settings are filled in for all rows; they matter only where the flag asks
        // for one.
        source.misc.thumbnailFrequencyType = QStringLiteral("every");
        source.misc.thumbnailFrequency = QStringLiteral("1");
        source.misc.thumbnailFormat = QStringLiteral("PNG");
        source.misc.thumbResolutionType = QStringLiteral("source");
        VideoCallContext context = source.x264Context();
        const VideoCallTable table = callTableOf(context);
        QVERIFY(!table.isEmpty());
        JobCreator creator;
        Emitted emitted(creator);
        creator.createJobs(context, table, source.main.input, false, QString());
        // Compares number and kind and leaves out the parent id, which changes with the time of
        // the run.
        QCOMPARE(numbersAndKinds(emitted.records), kinds);
        const Job video(emitted.records.first());
        QCOMPARE(video.tempPath(), tempPath);
        QCOMPARE(video.outputFolder(), outputFolder);
        // What the result is held to goes with the step that writes it;
        // streams kept apart are no one result.
        for (const QString &record : qAsConst(emitted.records)) {
            const Job job(record);
            const bool muxing = job.id().endsWith(QLatin1String("_muxing"));
            // The 1 stands for one video stream in the result; -1 is what is read from options
            // that say nothing about it. In the rows without muxing all records must therefore
            // give -1.
            QCOMPARE(ResultCheck::expectationsFrom(job.options()).video, muxing ? 1 : -1);
        }
        // Same condition as for the row that expects 06_thumb; otherwise the last record is
        // another step.
        if (flags.contains("thumbs") && !flags.contains("noMux")) {
            const Job thumb(emitted.records.last());
            QCOMPARE(thumb.outputFolder(), QStringLiteral("/thumbs"));
            QCOMPARE(thumb.length(), QStringLiteral("2"));
        }
    }

    // What the job makes of its picture, from its source's call list: a
    // picture passed through keeps the source's (its rate not where the
    // muxer stretches it); x264 and x265 are promised the entry's size,
    // aspect and rate, and the scan and colour their calls give; what the
    // encoder's own filters, times the picture keeps, another encoder or
    // the user's options to the muxer may change is promised nothing.
    void picturePromised_data()
    {
        QTest::addColumn<QString>("kind");
        // One text with six fields separated by blanks, so no field may hold a blank itself. A "-"
        // in the last one means that no file of times is used.
        QTest::addColumn<QString>("entry"); // width, height, pixel aspect, rate, stretch, times
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QString>("muxerAddition");
        QTest::addColumn<QString>("promise");
        const QString x264 = QStringLiteral("/usr/bin/x264 --preset fast --crf 20 --demuxer y4m --output /t/v.264 -");
        const QString square = QStringLiteral("1280 720 1:1 25 1/1 -");
        // With square pixels the promised aspect is just width by height: 1280 / 720 =
        // 1.777777778.
        QTest::newRow("a resize") << "CUSTOM" << square << x264 << ""
                                  << "pictureSize=1280x720;pictureAspect=1.777777778;pictureRate=25;pictureScan=progressive";
        // The pixel aspect is multiplied in: 720 / 576 = 1.25, times 16 / 15 gives 1.333333333.
        // The encoder is told the same 16:15, so the aspect can be promised.
        QTest::newRow("anamorphic, told the encoder too")
            << "CUSTOM" << "720 576 16:15 25 1/1 -" << x264 + " --sar 16:15" << ""
            << "pictureSize=720x576;pictureAspect=1.333333333;pictureRate=25;pictureScan=progressive";
        // By the entry the picture is 1.333 wide, by the encoder's 64:45 it would be 1.778. With
        // the two at odds no aspect is promised, while size, rate and scan stay.
        QTest::newRow("an encoder told another aspect than the entry")
            << "CUSTOM" << "720 576 16:15 25 1/1 -" << x264 + " --sar 64:45" << ""
            << "pictureSize=720x576;pictureRate=25;pictureScan=progressive";
        QTest::newRow("a rate changed") << "CUSTOM" << "1280 720 1:1 50 1/1 -" << x264 + " --fps 50" << ""
                                        << "pictureSize=1280x720;pictureAspect=1.777777778;pictureRate=50;"
                                           "pictureScan=progressive";
        // The entry says 25 and the encoder about 29.97, so the rate is dropped from the promise;
        // the aspect, which nobody disputes, stays.
        QTest::newRow("an encoder told another rate") << "CUSTOM" << square << x264 + " --fps 30000/1001" << ""
                                                      << "pictureSize=1280x720;pictureAspect=1.777777778;"
                                                         "pictureScan=progressive";
        // When the pictures keep times from a file, the entry's 25 is no dependable rate of the
        // result and is left out.
        QTest::newRow("the times the pictures keep") << "CUSTOM" << "1280 720 1:1 25 1/1 \"/t/times.txt\"" << x264 << ""
                                                     << "pictureSize=1280x720;pictureAspect=1.777777778;"
                                                        "pictureScan=progressive";
        // Top field first is promised as "tt", bottom field first in the next row as "bb"; without
        // either option the x264 rows say progressive.
        QTest::newRow("kept interlaced") << "CUSTOM" << "720 576 16:15 25 1/1 -" << x264 + " --tff" << ""
                                         << "pictureSize=720x576;pictureAspect=1.333333333;pictureRate=25;"
                                            "pictureScan=tt";
        QTest::newRow("kept interlaced, bottom field first") << "CUSTOM" << square << x264 + " --bff" << ""
                                                             << "pictureSize=1280x720;pictureAspect=1.777777778;"
                                                                "pictureRate=25;pictureScan=bb";
        // Pulldown touches both rate and scan, so both go and only size and aspect are left.
        QTest::newRow("pulled down") << "CUSTOM" << square << x264 + " --pulldown 32" << ""
                                     << "pictureSize=1280x720;pictureAspect=1.777777778";
        // The four places of the colour are range, matrix, transfer and primaries. A matrix given
        // as undef leaves its place empty but keeps the comma, so the places after it don't shift.
        QTest::newRow("colour told") << "CUSTOM" << square
                                     << x264 + " --colorprim bt709 --transfer bt709 --colormatrix undef --range pc"
                                     << ""
                                     << "pictureSize=1280x720;pictureAspect=1.777777778;pictureRate=25;"
                                        "pictureScan=progressive;pictureColour=pc,,bt709,bt709";
        // Filters inside the encoder may change size, shape and rate after the entry was made, so
        // all three are dropped. The scan is still read from the call.
        QTest::newRow("the encoder's own filters") << "CUSTOM" << square << x264 + " --vf resize:640,360" << ""
                                                   << "pictureScan=progressive";
        QTest::newRow("the encoder's own cropping") << "CUSTOM" << square << x264 + " --crop-rect 0,8,0,8" << ""
                                                    << "pictureScan=progressive";
        // Coding fields with x265 takes away the rate and the scan; compare the next row, where
        // the rate is promised but, unlike with x264, still no scan.
        QTest::newRow("x265 coding fields") << "CUSTOM" << square
                                            << "x265 --input - --y4m --interlace tff --output /t/v.265" << ""
                                            << "pictureSize=1280x720;pictureAspect=1.777777778";
        QTest::newRow("x265") << "CUSTOM" << square
                              << "x265 --input - --y4m --colorprim bt2020 --range limited --output /t/v.265" << ""
                              << "pictureSize=1280x720;pictureAspect=1.777777778;pictureRate=25;"
                                 "pictureColour=limited,,,bt2020";
        QTest::newRow("another encoder") << "CUSTOM" << square << "/usr/bin/vpxenc --codec=vp9 -o /t/v.webm -" << ""
                                         << "";
        // The user's additions to the muxer could alter rate, aspect and the rest in the
        // container, so the size alone is still promised.
        QTest::newRow("the muxer's own options") << "CUSTOM" << square << x264 << "--default-duration 0:50fps"
                                                 << "pictureSize=1280x720";
        // For a picture passed through the word "source" stands in place of values: the result is
        // to be compared with the source and not with the entry's numbers.
        QTest::newRow("passed through") << "PASSTHROUGH" << "720 576 1.778 25 1/1 -" << "" << ""
                                        << "pictureSize=source;pictureAspect=source;pictureRate=source;"
                                           "pictureScan=source;pictureColour=source,source,source,source";
        // The stretch of 25/24 changes the rate when muxing, so just that one item is missing
        // compared with the row above.
        QTest::newRow("passed through, stretched") << "PASSTHROUGH" << "720 576 1.778 25 25/24 -" << "" << ""
                                                   << "pictureSize=source;pictureAspect=source;pictureScan=source;"
                                                      "pictureColour=source,source,source,source";
        QTest::newRow("passed through, the muxer's own options")
            << "PASSTHROUGH" << "720 576 1.778 25 1/1 -" << "" << "--aspect-ratio 0:4/3" << "pictureSize=source";
    }
    void picturePromised()
    {
        QFETCH(QString, kind);
        QFETCH(QString, entry);
        QFETCH(QString, encoder);
        QFETCH(QString, muxerAddition);
        QFETCH(QString, promise);
        QStringList infos;
        // Fills the list to its full length so that it can be indexed below; the "x" stays in
        // positions on which the promise must not depend.
        for (int i = 0; i < CallInfo::Count; ++i)
            infos << QStringLiteral("x");
        // Relies on the six fields in the fixed order of the entry column.
        const QStringList values = entry.split(QLatin1Char(' '));
        infos[CallInfo::Kind] = kind;
        infos[CallInfo::Width] = values.at(0);
        infos[CallInfo::Height] = values.at(1);
        infos[CallInfo::AspectRatio] = values.at(2);
        infos[CallInfo::FrameRate] = values.at(3);
        infos[CallInfo::Stretch] = values.at(4);
        // The dash keeps the split at six fields; the entry itself gets an empty text when there
        // is no file of times.
        infos[CallInfo::Timecodes] = values.at(5) == QLatin1String("-") ? QString() : values.at(5);
        // The order matters: the information entry comes first, then the decoder's call, then the
        // encoder's. Passed through, the last is an empty text.
        const QStringList calls{joinCallInfos(infos), QStringLiteral("ffmpeg -i /m/a.mkv -f yuv4mpegpipe -"), encoder};
        ResultCheck::Expectations expected;
        // note() adds a picture's promise only where a video is expected, as the second half of
        // this test shows with 0.
        expected.video = 1;
        PicturePromise::note(calls, muxerAddition, &expected);
        // The codec has its own table.
        expected.pictureCodec.clear();
        // A row with an empty promise must give the bare "carries=video:1", without a trailing
        // semicolon.
        QCOMPARE(ResultCheck::expectationsText(expected), QStringLiteral("carries=video:1") + (promise.isEmpty() ? QString() : QLatin1Char(';') + promise));
        // A job without a picture is promised none.
        ResultCheck::Expectations without;
        without.video = 0;
        PicturePromise::note(calls, muxerAddition, &without);
        QCOMPARE(ResultCheck::expectationsText(without), QStringLiteral("carries=video:0"));
    }

    // The codec of the picture: the source's where it is passed through,
    // else the one the last encoder call makes; none where that call is of
    // an encoder whose codec it does not show, or the user's options to the
    // muxer may code it anew.
    void pictureCodecPromised_data()
    {
        QTest::addColumn<QString>("kind");
        // A list, because two passes make two calls and a picture passed through has none.
        QTest::addColumn<QStringList>("encoders"); // the calls after the decoder's
        QTest::addColumn<QString>("muxerAddition");
        QTest::addColumn<QString>("codec");
        const QString x264 = QStringLiteral("/usr/bin/x264 --preset fast --crf 20 --demuxer y4m --output /t/v.264 -");
        // The first place takes the number of the pass, the second the option that names the
        // codec, which a row may also leave empty.
        const QString vpx = QStringLiteral("vpxenc --passes=2 --pass=%1 %2 -o /t/v.webm -");
        QTest::newRow("x264") << "CUSTOM" << QStringList{x264} << "" << "h264";
        // Both passes name the same encoder; the codec is taken from the last call, which is the
        // one that writes the final stream.
        QTest::newRow("x264 in two passes")
            << "CUSTOM" << QStringList{x264 + " --pass 1", x264 + " --pass 2"} << "" << "h264";
        QTest::newRow("x265") << "CUSTOM" << QStringList{"x265 --input - --y4m --output /t/v.265"} << "" << "hevc";
        QTest::newRow("vpxenc's VP9") << "CUSTOM" << QStringList{vpx.arg(QStringLiteral("1"), QStringLiteral("--codec=vp9")), vpx.arg(QStringLiteral("2"), QStringLiteral("--codec=vp9"))}
                                      << "" << "vp9";
        // The option and its value as two arguments must be understood like the form with an
        // equals sign.
        QTest::newRow("vpxenc's VP8, told apart") << "CUSTOM" << QStringList{vpx.arg(QStringLiteral("1"), QStringLiteral("--codec vp8"))} << ""
                                                  << "vp8";
        // Without the option nothing in the call tells VP8 from VP9, so no codec is promised
        // instead of a default being assumed.
        QTest::newRow("vpxenc not told its codec") << "CUSTOM" << QStringList{vpx.arg(QStringLiteral("1"), QStringLiteral(""))} << "" << "";
        QTest::newRow("ffmpeg's VP8") << "CUSTOM"
                                      << QStringList{"ffmpeg -i /m/a.mkv -vcodec libvpx -b:v 1M /t/v.webm"} << ""
                                      << "vp8";
        // The row before uses -vcodec and this one -c:v; both spellings of ffmpeg's option have to
        // be read.
        QTest::newRow("ffmpeg's VP9") << "CUSTOM" << QStringList{"ffmpeg -i /m/a.mkv -c:v libvpx-vp9 /t/v.webm"} << ""
                                      << "vp9";
        QTest::newRow("ffmpeg's ProRes") << "CUSTOM"
                                         << QStringList{"ffmpeg -i /m/a.mkv -vcodec prores_ks -profile:v 3 /t/v.mov"}
                                         << "" << "prores";
        // A codec that isn't in the known set gives an empty promise, which leaves the codec of
        // the result unchecked rather than wrong.
        QTest::newRow("ffmpeg coding to a codec not read")
            << "CUSTOM" << QStringList{"ffmpeg -i /m/a.mkv -vcodec mpeg2video /t/v.m2v"} << "" << "";
        // The promise names the coding format and not the encoder, so xvid becomes mpeg4.
        QTest::newRow("mencoder's Xvid")
            << "CUSTOM" << QStringList{"mencoder /m/a.mkv -ovc xvid -xvidencopts bitrate=800 -o /t/v.avi"} << ""
            << "mpeg4";
        // The lavc options do name mpeg4, but they are not looked into, so nothing is promised.
        QTest::newRow("mencoder's lavc") << "CUSTOM"
                                         << QStringList{"mencoder /m/a.mkv -ovc lavc -lavcopts vcodec=mpeg4 -o /t/v.avi"}
                                         << "" << "";
        // The x264 call before it would give h264. The last call decides, even if its codec can't
        // be told, and there is no falling back to an earlier one.
        QTest::newRow("an encoder whose codec is not read, last")
            << "CUSTOM" << QStringList{x264, "DivX265 -i - -o /t/v.265"} << "" << "";
        // The quote is never closed, so the call can't be split into arguments, and the program's
        // name alone isn't enough for a promise.
        QTest::newRow("a call not read whole") << "CUSTOM" << QStringList{"x264 --output \"/t/v.264 -"} << "" << "";
        QTest::newRow("no encoder's call") << "CUSTOM" << QStringList{} << "" << "";
        QTest::newRow("the muxer's own options") << "CUSTOM" << QStringList{x264} << "--default-duration 0:50fps"
                                                 << "";
        QTest::newRow("passed through") << "PASSTHROUGH" << QStringList{} << "" << "source";
        // The additions ask the muxer to code the video anew, so even the source's codec is no
        // longer promised.
        QTest::newRow("passed through, the muxer's own options")
            << "PASSTHROUGH" << QStringList{} << "-c:v libx264" << "";
    }
    void pictureCodecPromised()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, encoders);
        QFETCH(QString, muxerAddition);
        QFETCH(QString, codec);
        QStringList infos;
        for (int i = 0; i < CallInfo::Count; ++i)
            infos << QStringLiteral("x");
        infos[CallInfo::Kind] = kind;
        // The encoder calls follow the information entry and the decoder's call. With an empty
        // list the decoder's call is the last one, and it must not be taken for an encoder's.
        const QStringList calls =
            QStringList{joinCallInfos(infos), QStringLiteral("ffmpeg -i /m/a.mkv -f yuv4mpegpipe -")} + encoders;
        ResultCheck::Expectations expected;
        expected.video = 1;
        PicturePromise::note(calls, muxerAddition, &expected);
        QCOMPARE(expected.pictureCodec, codec);
        // The record carries the promise as text, so the codec must also survive being written and
        // read back, an empty one included.
        QCOMPARE(ResultCheck::expectationsFrom(ResultCheck::expectationsText(expected)).pictureCodec, codec);
    }

    // The codec of a sound the audio chain encodes is its target format's,
    // whichever encoder makes it; none for ALAC the AAC target's encoders
    // make on request, a format not known, or a stream passed through
    // (its copy is held to where its calls prove it).
    void soundCodecPromised_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("encoder");
        // Stored in the DtsByteSwap position below: for an AAC target this position of the entry
        // carries the AAC mode.
        QTest::addColumn<QString>("aacMode");
        QTest::addColumn<QString>("codec");
        QTest::newRow("AAC by ffmpeg") << "aac" << "bitrate" << "faac" << "" << "aac";
        QTest::newRow("AAC by qaac") << "aac" << "quality" << "qaac" << "tvbr" << "aac";
        // The target format is still aac; the mode alone makes the difference, and the next row
        // shows the same for the other encoder.
        QTest::newRow("ALAC by ffmpeg") << "aac" << "quality" << "faac" << "alac" << "";
        QTest::newRow("ALAC by qaac") << "aac" << "quality" << "qaac" << "alac" << "";
        QTest::newRow("MP3 by LAME") << "mp3" << "bitrate" << "LAME" << "" << "mp3";
        // The format names the container here and the promise the codec inside it, so the two
        // texts differ.
        QTest::newRow("Vorbis") << "ogg" << "quality" << "" << "" << "vorbis";
        QTest::newRow("Opus") << "opus" << "bitrate" << "opus" << "" << "opus";
        QTest::newRow("AC-3 by aften") << "ac3" << "bitrate" << "aften" << "" << "ac3";
        QTest::newRow("FLAC") << "flac" << "quality" << "" << "" << "flac";
        QTest::newRow("DTS") << "dts" << "bitrate" << "" << "" << "dts";
        QTest::newRow("PCM of a form the chain picks") << "pcm" << "quality" << "" << "" << "pcm";
        QTest::newRow("a format not known") << "wma" << "bitrate" << "" << "" << "";
        // The mode goes before the format: the format ac3 would give a codec if the sound were
        // encoded, as the aften row shows.
        QTest::newRow("passed through") << "ac3" << "passthrough" << "" << "" << "";
    }
    void soundCodecPromised()
    {
        QFETCH(QString, format);
        QFETCH(QString, mode);
        QFETCH(QString, encoder);
        QFETCH(QString, aacMode);
        QFETCH(QString, codec);
        QStringList entry;
        // An entry needs all its positions before single ones can be set; the untouched ones stay
        // empty.
        for (int i = 0; i < AudioQueue::positionCount; ++i)
            entry << QString();
        entry[AudioQueue::TargetFormat] = format;
        entry[AudioQueue::EncodingMode] = mode;
        entry[AudioQueue::Encoder] = encoder;
        entry[AudioQueue::DtsByteSwap] = aacMode;
        QCOMPARE(JobCreator::promisedSoundCodec(entry), codec);
    }

    // The final mux of a job the creator makes carries the picture's
    // promise.
    void theMuxingRecordPromisesThePicture()
    {
        X264CreationSource source(QStringLiteral("/media/clip.mkv"));
        source.main.output = QStringLiteral("/out/film.mkv");
        VideoCallContext context = source.x264Context();
        const VideoCallTable table = callTableOf(context);
        QVERIFY(!table.isEmpty());
        JobCreator creator;
        Emitted emitted(creator);
        creator.createJobs(context, table, source.main.input, false, QString());
        QStringList promises;
        for (const QString &record : qAsConst(emitted.records)) {
            const ResultCheck::Expectations expected = ResultCheck::expectationsFrom(Job(record).options());
            // One line per record, so a promise that ends up on the wrong step shows by its place.
            // Scan and codec go in as a pair in the last two places.
            promises << QStringLiteral("%1x%2 %3 %4 %5").arg(expected.pictureWidth).arg(expected.pictureHeight).arg(expected.pictureRate).arg(expected.pictureScan, expected.pictureCodec);
        }
        // The third of the five records is the muxing step. The others show the values of an
        // absent promise, -1 for the numbers and empty texts for scan and codec, which leaves two
        // blanks at the end.
        QCOMPARE(promises, QStringList({"-1x-1 -1  ", "-1x-1 -1  ", "320x240 25 progressive h264", "-1x-1 -1  ", "-1x-1 -1  "}));
    }

    // Each source of a request works with its own output: the second source
    // of "a.mp4 :*: b.mkv" is muxed by mkvmerge into b.mkv, with its own
    // parent id and numbers from 01 again.
    void eachSourceItsOwnOutput()
    {
        const QString outputs = QStringLiteral("/out/a.mp4 :*: /out/b.mkv");
        const QString inputs = QStringLiteral("/media/a.mkv :*: /media/b.mkv");
        // One creator handles both sources, so anything it kept from the first would show in the
        // records of the second.
        JobCreator creator;
        Emitted emitted(creator);
        QStringList parents;
        // Counts from 1 like the source titles; the lists are indexed with n - 1.
        for (int n = 1; n <= 2; ++n) {
            X264CreationSource source(inputs.split(CommandText::fieldSeparator()).at(n - 1));
            // The settings hold the whole list of outputs, while source.output below is this
            // source's own entry, the one its records must name.
            source.main.output = outputs;
            source.main.input = inputs;
            source.main.currentSourceTitle = QString::number(n);
            source.output = outputs.split(CommandText::fieldSeparator()).at(n - 1);
            QString id = QString::number(n);
            source.sourceId = id;
            VideoCallContext context = source.x264Context();
            bool first = n == 1;
            QStringList calls;
            VideoCallTable table;
            QVERIFY(VideoCallHandler::handleCall(first, calls, table, context));
            // The key follows the source's own number, so the second source's calls are found
            // under "Source_2" and not under the first free row.
            QCOMPARE(table.keys(), QStringList{"Source_" + id});
            // The records of both sources are gathered in one list; this marks where those of the
            // current source begin.
            const int before = emitted.records.size();
            creator.createJobs(context, table, inputs, false, QString());
            const QStringList records = emitted.records.mid(before);
            QVERIFY(!records.isEmpty());
            // The numbering starts again for the second source instead of running on from the
            // first.
            QCOMPARE(numberAndKind(records.first()), QStringLiteral("01_video"));
            parents << Job::parentIdOf(Job(records.first()).id());
            QString muxing;
            for (const QString &record : records) {
                const Job job(record);
                QCOMPARE(job.output(), source.output);
                // All steps of a source must share one parent id, since that is what ties them
                // together as a job.
                QCOMPARE(Job::parentIdOf(job.id()), parents.last());
                if (job.id().endsWith(QLatin1String("_muxing")))
                    muxing = job.call();
            }
            const QStringList args = CommandText::splitArguments(muxing);
            QVERIFY2(!args.isEmpty(), qPrintable(muxing));
            if (n == 2) {
                QCOMPARE(args.first(), QStringLiteral("mkvmerge"));
                QVERIFY2(args.contains("/out/b.mkv"), qPrintable(muxing));
            } else {
                // The mp4 output has to go to another muxer. Which one is left open here; the
                // point is that the container of this source's own output decides.
                QVERIFY2(args.first() != QLatin1String("mkvmerge"), qPrintable(muxing));
            }
        }
        // Title and index are part of the id, so the two differ even if both sources are handled
        // within the same hundredth of a second.
        QVERIFY(parents.at(0) != parents.at(1));
        // Title 2 and index 1, counted from 0; the first source's id ends in "10" by the same
        // rule.
        QVERIFY(parents.at(1).endsWith(QLatin1String("21")));
    }

    // A Blu-ray source is known by the input its information entry names.
    void blurayInputFromInformationEntry()
    {
        X264CreationSource source(QStringLiteral("/disc/BDMV/PLAYLIST/00001.mpls"));
        source.main.output = QStringLiteral("/out/film.mkv");
        source.main.BluraySupport = true;
        // The title is higher than the number of outputs. For a plain source refusedRequests
        // expects that to be refused; here the source is found by the input in its information
        // entry.
        source.main.currentSourceTitle = QStringLiteral("3");
        QStringList infos;
        for (int i = 0; i < CallInfo::Count; ++i)
            infos << QString();
        infos[CallInfo::Kind] = QStringLiteral("CUSTOM");
        // Quoted and with a blank in the name; the creator has to report it without the quotes.
        infos[CallInfo::Input] = QStringLiteral("\"/disc/BDMV/STREAM/00007 a.m2ts\"");
        JobCreator creator;
        source.main.input.clear();
        creator.createJobs(source.context(), tableFor(1, {joinCallInfos(infos)}), source.misc.videoInput, false,
                           QString());
        QCOMPARE(creator.jobInput(), QStringLiteral("/disc/BDMV/STREAM/00007 a.m2ts"));
    }

    // Queue entries reach the creators only for this source's input; audio
    // entries are filtered only when the request has several inputs, and a
    // subtitle whose file is empty is dropped.
    void queuesOfTheSource_data()
    {
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<QString>("audioQueue");
        QTest::addColumn<int>("audioEntries");
        // With a single input nothing is filtered, so the entry that names another file counts as
        // well. The separator at the end of the queue must not add a third, empty entry.
        QTest::newRow("one input: all audio entries")
            << "/m/a.mkv" << "/m/a.mkv;0 ### /m/other.mkv;1 ### " << 2;
        // Of the three entries the first and the last name /m/a.mkv; the one between belongs to
        // the other source and must not reach the audio creator.
        QTest::newRow("two inputs: the source's entries")
            << "/m/a.mkv :*: /m/b.mkv" << "/m/a.mkv;0 ### /m/b.mkv;1 ### /m/a.mkv;2" << 2;
    }
    void queuesOfTheSource()
    {
        QFETCH(QString, inputs);
        QFETCH(QString, audioQueue);
        QFETCH(int, audioEntries);
        QTemporaryDir dir;
        // Of the three files only full.srt gets content. The foreign one is empty too, but belongs
        // to the other input, so it tells the two reasons for leaving an entry out apart.
        const QString empty = dir.filePath("empty.srt"), full = dir.filePath("full.srt"),
                      foreign = dir.filePath("foreign.srt");
        for (const QString &file : {empty, full, foreign}) {
            // Opening for writing creates the file even if nothing is written; the object closes
            // it at the end of each round.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (file == full)
                f.write("1\n00:00:00,000 --> 00:00:01,000\nhi\n");
        }
        X264CreationSource source(QStringLiteral("/m/a.mkv"));
        const int inputCount = inputs.split(CommandText::fieldSeparator()).size();
        // The number of outputs has to match the number of inputs, or createJobs refuses the
        // request before it looks at the queues.
        source.main.output = inputCount == 1 ? QStringLiteral("/o/a.mkv") : QStringLiteral("/o/a.mkv :*: /o/b.mkv");
        source.main.input.clear();
        source.set(source.subtitles, "subtitleQueue",
                   SubtitleQueue::joinEntries({creatorSubtitleEntry(empty, "/m/a.mkv"), creatorSubtitleEntry(full, "/m/a.mkv"),
                                               creatorSubtitleEntry(foreign, "/m/b.mkv")}));
        // Put together by hand because the audio queue under test has to be passed in here.
        VideoCallContext context(nullptr, source.main, source.misc, &source.filtering, nullptr, &source.subtitles,
                                 nullptr, audioQueue, QString(), source.output, source.tempFolder, nullptr, nullptr,
                                 QString(), nullptr, source.sourceId);
        MessageRecorder messages;
        JobCreator creator;
        creator.createJobs(context, {}, inputs, false, QString());
        // Exactly one: the foreign file is empty as well, but it must be filtered out by its input
        // before the check for empty files sees it.
        QCOMPARE(messages.containing(LOG, "from subtitle queue, since it's empty.").size(), 1);
        QVERIFY(messages.contains(LOG, "Removed " + empty));
        // Exactly the source's audio entries reach the audio creator; these
        // short ones are each refused there, not lost silently.
        QCOMPARE(messages.containing(ERROR, "values; it is left out").size(), audioEntries);
    }

    // A DVD source keeps the subtitles of its own title set only.
    void dvdSubtitlesOfTheTitleSet()
    {
        QTemporaryDir dir;
        QStringList files;
        // One number is the beginning of the other, so a comparison that looks only at how the
        // name or tag begins would keep both files for title set 1.
        for (const char *name : {"TITLE_1_0_lang_en.idx", "TITLE_12_0_lang_en.idx"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Some content is needed, since an empty subtitle file would be dropped for that
            // reason and not for its title set.
            f.write("# VobSub index file\n");
            files << f.fileName();
        }
        X264CreationSource source(QStringLiteral("/dvd/VIDEO_TS"));
        source.main.output = QStringLiteral("/o/a.mkv");
        source.main.input.clear();
        source.main.DVDSupport = true;
        source.main.currentVTS = QStringLiteral("1");
        // The entry of title set 12 comes first, so taking simply the first entry of the queue
        // would fail the test.
        source.set(source.subtitles, "subtitleQueue",
                   SubtitleQueue::joinEntries({creatorSubtitleEntry(files.at(1), "/dvd/VIDEO_TS", "SOURCE_12"),
                                               creatorSubtitleEntry(files.at(0), "/dvd/VIDEO_TS", "SOURCE_1")}));
        MessageRecorder messages;
        JobCreator creator;
        creator.createJobs(source.context(), {}, QStringLiteral("/dvd/VIDEO_TS"), false, QString());
        // With an empty call table there is no muxing step to look into, so the filtered queue is
        // read from the log message.
        const QStringList filtered = messages.containing(JOBS, "Filtered subtitle queue for :*,*:SOURCE_1");
        QCOMPARE(filtered.size(), 1);
        QVERIFY2(filtered.first().contains(files.at(0)), qPrintable(filtered.first()));
        QVERIFY2(!filtered.first().contains(files.at(1)), qPrintable(filtered.first()));
    }

    // The whole road for one real clip: x264 through an external decoder
    // into Matroska. The records come in the creators' order, every one of
    // the same parent job, numbered from 01; the video and muxing sub-jobs
    // run for real and give the output.
    // An output the muxer cannot name its intermediate files after: the muxer
    // refuses, and no job is queued that would end as finished without its
    // output.
    void refusedMuxingQueuesNoJob()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        X264CreationSource source(clip);
        // The name holds " ### ", the separator of lists such as the two paths of a rename, so
        // names derived from it would fall apart in a record.
        source.output = work.filePath("a ### b.mkv");
        source.main.output = source.output;
        source.tempFolder = work.path();
        source.misc.defaultTempPath = work.path();
        VideoCallContext context = source.x264Context();
        bool first = true;
        QStringList callList;
        VideoCallTable table;
        // Making the calls succeeds with this name. The refusal has to come from the creator,
        // after the video step has already been made.
        QVERIFY(VideoCallHandler::handleCall(first, callList, table, context));

        MessageRecorder messages;
        JobCreator creator;
        Emitted emitted(creator);
        // The result tells the caller of the failure; the empty list below shows that the video
        // step wasn't sent ahead on its own.
        QVERIFY(!creator.createJobs(context, table, clip, false, QString()));
        QVERIFY(emitted.records.isEmpty());
        QVERIFY(messages.contains(ERROR, "No intermediate file can be named after"));
        QVERIFY(messages.contains(ERROR, "No jobs were queued for " + source.output));
    }

    void realClipRecordsInOrder()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // A folder of its own for the intermediate files, apart from the output, so that its
        // listing at the end of the test holds nothing else.
        const QString temp = work.filePath("temp");
        QVERIFY(QDir().mkpath(temp));
        X264CreationSource source(clip);
        source.output = work.filePath("film.mkv");
        source.main.output = source.output;
        source.tempFolder = temp;
        source.misc.defaultTempPath = temp;

        VideoCallContext context = source.x264Context();
        bool first = true;
        QStringList callList;
        VideoCallTable table;
        QVERIFY(VideoCallHandler::handleCall(first, callList, table, context));
        QCOMPARE(table.keys(), QStringList{"Source_1"});

        JobCreator creator;
        Emitted emitted(creator);
        creator.createJobs(context, table, clip, false, QString());
        const QStringList &records = emitted.records;
        // What the signal delivered and what the creator keeps must agree, in content and in
        // order.
        QCOMPARE(records, creator.jobRecords());
        QCOMPARE(numbersAndKinds(records),
                 (QStringList{"01_video", "02_create", "03_muxing", "04_cleanUp", "05_cleanUp"}));
        const QString parent = Job::parentIdOf(Job(records.first()).id());
        QVERIFY(parent.endsWith(QLatin1String("10"))); // title 1, index 0
        for (const QString &record : records) {
            const Job job(record);
            QVERIFY(job.isValid());
            QCOMPARE(Job::parentIdOf(job.id()), parent);
            QCOMPARE(job.state(), WAITING);
            QCOMPARE(job.output(), source.output);
            QCOMPARE(job.tempPath(), temp);
            // The output folder is that of film.mkv, one level above the temporary one.
            QCOMPARE(job.outputFolder(), work.path());
        }

        // Run them as the job handler would: decoder | x264, the tag file,
        // mkvmerge.
        const Job video(records.at(0));
        // The call is a pipeline in one text. Splitting it outside quotes keeps a file name that
        // holds the separator in one piece.
        const QStringList chain = CommandText::splitOutsideQuotes(video.call(), CommandText::chainSeparator());
        QCOMPARE(chain.size(), 2);
        QVERIFY2(chain.at(0).startsWith(QLatin1String("ffmpeg")), qPrintable(chain.at(0)));
        QVERIFY2(chain.at(1).startsWith(QLatin1String("x264")), qPrintable(chain.at(1)));
        // Has to run before the muxing, which reads the coded video that this step writes.
        const CommandRun::Result encode = CommandRun::run(video.call(), temp);
        QVERIFY2(encode.succeeded(), qPrintable(video.call() + '\n' + encode.standardError));
        const QString create = Job(records.at(1)).call();
        // The call is the path, the separator and the text of the file. The first section is the
        // path; the text below is everything after the first separator, so it may hold further
        // ones.
        QFile tags(unquotePath(create.section(CommandText::listSeparator(), 0, 0)));
        QVERIFY(tags.open(QIODevice::WriteOnly));
        tags.write(create.section(CommandText::listSeparator(), 1).toUtf8());
        // Writes out what is still buffered before mkvmerge, another process, reads the file.
        tags.close();
        const Job muxing(records.at(2));
        QVERIFY2(muxing.call().startsWith(QLatin1String("mkvmerge")), qPrintable(muxing.call()));
        const CommandRun::Result mux = CommandRun::run(muxing.call(), temp);
        // mkvmerge prints its error messages to standard output, so both streams go into the
        // failure text.
        QVERIFY2(mux.succeeded(), qPrintable(muxing.call() + '\n' + mux.standardOutput + mux.standardError));
        QVERIFY(QFileInfo(source.output).size() > 0);
        // The clean-ups name exactly the intermediate files the job wrote.
        QStringList intermediate = QDir(temp).entryList(QDir::Files);
        QStringList cleaned;
        // Skips the three records of video, create and muxing; the remaining ones are the
        // clean-ups. Names without folders are compared, as the listing of the folder gives them.
        for (const QString &record : records.mid(3))
            cleaned << QFileInfo(unquotePath(Job(record).call())).fileName();
        // The order of the folder listing has nothing to do with that of the records, so both
        // lists are sorted first.
        intermediate.sort();
        cleaned.sort();
        // Works in both directions: a file without a clean-up would be left behind, and a clean-up
        // without a file would name something the job never wrote.
        QCOMPARE(cleaned, intermediate);
    }
};

// Provides main() with an application object and runs the slots. The moc output is included after
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestJobCreator)
#include "tst_jobcreator.moc"
