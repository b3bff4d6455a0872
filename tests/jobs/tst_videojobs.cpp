/*
 * Feeds lists of info entries and tool calls to a VideoJobCreator and checks which sub-jobs it
 * announces and which stream list it returns. The lists are written by hand or come from the call
 * generators; createJob passes them on, VideoSubJobLog turns the creator's signals into text
 * lines, and VideoRun holds the returned values. A log, spy or message recorder has to exist
 * before the call it watches, since signals sent earlier are lost. Some tests go further and run
 * the announced calls with the real tools, in the order of their sub-jobs, because a later call
 * reads what an earlier one wrote. The tests share one parent job id, which many expected texts
 * spell out.
 */
#include "calls/DecoderCallFixture.h"
#include "calls/ExtractionFixture.h"

#include "calls/extraction/TsMuxeRExtractionCalls.h"
#include "calls/video/PassthroughCalls.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/X264TestSettings.h"
#include "encoders/x264/x264Model.h"
#include "jobs/creation/VideoJobCreator.h"
#include "jobs/execution/JobFileRecord.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The id holds underscores of its own, so a sub-job id such as job_17_12_3_01 cannot be taken
// apart by counting them. Many expected texts contain this value literally and have to change with
// it.
const QString videoJobId = QStringLiteral("job_17_12_3");

// The records the job creator would append, one line per signal, in emission
// order: kind, id, then the signal's texts joined by " | ".
struct VideoSubJobLog
{
    // The connections name no receiver object, so they last as long as the creator does, and the
    // lambdas write through this. The log therefore has to be alive whenever the creator emits,
    // and it sees only what is emitted after its construction.
    explicit VideoSubJobLog(VideoJobCreator &creator)
        : counters(&creator, &VideoJobCreator::newSubJobCounter)
    {
        // A line and its id are added together, so the same index in both lists means the same
        // sub-job. Each slot below holds its own copy of this lambda.
        auto add = [this](const QString &kind, const QString &id, const QStringList &values) {
            lines << kind + QLatin1Char(' ') + id + QStringLiteral(": ") + values.join(QStringLiteral(" | "));
            ids << id;
        };
        // The call may itself contain " | " where a decoder is piped into an encoder. A reader of
        // the line can cut at the first " | " only when the call is a single tool.
        QObject::connect(&creator, &VideoJobCreator::newVideoJob,
                         [add](const QString &call, const QString &length, const QString &, const QString &,
                               const QString &id, const QString &output) {
                             add(QStringLiteral("video"), id, {call, length, output});
                         });
        // The file name is logged as the signal carries it, so the expected lines also show that a
        // removal gets its path without quotes.
        QObject::connect(&creator, &VideoJobCreator::newCleanUpJob,
                         [add](const QString &file, const QString &, const QString &, const QString &id) {
                             add(QStringLiteral("cleanUp"), id, {file});
                         });
        // The text is the file's path, then " ### ", then the content to write. Content may have
        // line breaks, so one logged line can span several lines of text.
        QObject::connect(&creator, &VideoJobCreator::newCreateJob,
                         [add](const QString &text, const QString &, const QString &, const QString &id) {
                             add(QStringLiteral("create"), id, {text});
                         });
        QObject::connect(&creator, &VideoJobCreator::newCopyJob,
                         [add](const QString &from, const QString &to, const QString &, const QString &,
                               const QString &id) { add(QStringLiteral("copy"), id, {from, to}); });
        QObject::connect(&creator, &VideoJobCreator::newRenameJob,
                         [add](const QString &from, const QString &to, const QString &, const QString &,
                               const QString &id) { add(QStringLiteral("rename"), id, {from, to}); });
        QObject::connect(&creator, &VideoJobCreator::newExtractAttachmentJob,
                         [add](const QString &call, const QString &length, const QString &, const QString &,
                               const QString &id) { add(QStringLiteral("attach"), id, {call, length}); });
        // The files are joined by "_:_" so that they stay one field among the fields joined by " |
        // ". Two files and an mkv target give "recalc id: a_:_b | 50/25 | mkv;false;700".
        QObject::connect(&creator, &VideoJobCreator::newAdjustSizeJob,
                         [add](const QStringList &files, const QString &infos, const QString &length,
                               const QString &, const QString &, const QString &id) {
                             add(QStringLiteral("recalc"), id, {files.join(QStringLiteral("_:_")), infos, length});
                         });
        // None of the expected lists holds an indexing step. Logging the signal makes an
        // unexpected one show up wherever whole lines or kinds are compared.
        QObject::connect(&creator, &VideoJobCreator::newIndexingJob,
                         [add](const QString &call, bool, const QString &, const QString &, const QString &id) {
                             add(QStringLiteral("index"), id, {call});
                         });
    }

    // The kinds of the lines, in order.
    QStringList kinds() const
    {
        // The kind is the text before the first blank, which works because the kind words have no
        // blanks in them.
        QStringList result;
        for (const QString &line : lines)
            result << line.section(QLatin1Char(' '), 0, 0);
        return result;
    }
    // Ids rise by one from the first, and every id was reported as the
    // counter's new value.
    bool idsRiseWithoutGaps(int first) const
    {
        // With first = 3, entry 0 must end in _03 and entry 1 in _04. A log without ids passes, so
        // the number of sub-jobs has to be checked separately, as by comparing kinds().
        for (int i = 0; i < ids.size(); ++i) {
            // The padding comes from the creator's own subJobNumber; subJobIds checks that padding
            // against literal texts.
            if (ids.at(i) != videoJobId + QLatin1Char('_') + VideoJobCreator::subJobNumber(first + i))
                return false;
        }
        return true;
    }

    QStringList lines;
    QStringList ids;
    // One entry for each time the creator reports a new counter value. It can outgrow ids, because
    // a meta file's deletion draws a number that no sub-job of the same list uses.
    QSignalSpy counters;
};

// The fields of an information entry with the given values.
QString videoInfoEntry(const QString &kind, const QHash<int, QString> &values)
{
    // The creator reads the fields by position, so an entry needs all CallInfo::Count of them;
    // those the caller leaves out are empty texts.
    QStringList fields;
    for (int i = 0; i < CallInfo::Count; ++i)
        fields << values.value(i);
    // The kind is set after the values are copied, so it wins over a Kind entry in the hash.
    fields[CallInfo::Kind] = kind;
    // The default means 50 frames at 25 per second, a length of 2 seconds. It is filled in only
    // when the key is missing, so a test can still pass an empty text on purpose. runSubJobs also
    // relies on this exact text to find the end of a call.
    if (!values.contains(CallInfo::FrameCountAndRate))
        fields[CallInfo::FrameCountAndRate] = QStringLiteral("50/25");
    // The encoder has to fit the kind: a passthrough entry names "extract", any other kind names
    // the x264 model.
    if (!values.contains(CallInfo::Encoder))
        fields[CallInfo::Encoder] = kind == QLatin1String("PASSTHROUGH") ? QStringLiteral("extract")
                                                                           : QStringLiteral("x264Model");
    if (!values.contains(CallInfo::DisplayRotation))
        fields[CallInfo::DisplayRotation] = QStringLiteral("0");
    return joinCallInfos(fields);
}

// Gives the info entry expected at the head of a result: the same fields with the kind word turned
// into INFOS, so "CUSTOM ### b" becomes "INFOS ### b".
QString infosOf(const QString &entry)
{
    // QString::replace changes the text in place, so the work is done on a copy and the caller's
    // entry stays usable as input.
    QString result = entry;
    return result.replace(QStringLiteral("PASSTHROUGH ### "), QStringLiteral("INFOS ### "))
        .replace(QStringLiteral("CUSTOM ### "), QStringLiteral("INFOS ### "));
}

// The tool call entry of an extraction list.
QString toolEntry(const QStringList &programAndArguments, const QString &produced)
{
    // The arguments are quoted by CommandText::join, while the produced file follows " ### " as a
    // plain path. An empty produced text leaves an entry that ends in the separator, which stands
    // for a call that names no output.
    return CommandText::join(programAndArguments) + QStringLiteral(" ### ") + produced;
}

// Gathers what createJob hands back through its reference parameters next to the stream list it
// returns, so a test can look at either after one call.
struct VideoRun
{
    QStringList result;
    // The numbers start at -1 so that a value createJob left alone can be told from a real result:
    // 0 is a valid rate or length, and 1 is the aspect ratio used when none can be read.
    double aspect = -1;
    double width = -1;
    double height = -1;
    double rate = -1;
    double length = -1;
    // Goes into createJob as well as out of it: entries already present stay in front and new
    // attachments are added behind them.
    QStringList attachments;
};

// Fixes the output folder "/out" and the shared job id, so tests state only what they vary. A test
// that needs another job id or a filled attachment list calls the creator's createJob itself.
VideoRun createJob(VideoJobCreator &creator, const QStringList &videoCalls, const QString &tempPath = QStringLiteral("/tmp/vtemp"),
                   bool keep = false, const MiscModelJobElement &misc = MiscModelJobElement(),
                   const QStringList &audio = QStringList(), const QString &tags = QString())
{
    VideoRun run;
    run.result = creator.createJob(audio, videoCalls, run.aspect, run.width, run.height, run.rate, run.length, misc,
                                   run.attachments, tempPath, QStringLiteral("/out"), videoJobId, tags, QString(), keep,
                                   nullptr);
    return run;
}

// Runs the logged sub-jobs as the job handler would: a creation writes its
// file, a video sub-job runs its call; the other kinds are checked by the
// tests themselves. Returns an empty text or what went wrong.
QString runSubJobs(const QStringList &lines, const QString &folder)
{
    // The order of the lines matters: a created file has to be on disk before the call that reads
    // it, and a second pass needs the first one's statistics. The loop stops at the first failure.
    for (const QString &line : lines) {
        const QString kind = line.section(QLatin1Char(' '), 0, 0);
        // Everything after the first ": " is kept, so a later ": " in a script or a call does not
        // cut the text short.
        const QString body = line.section(QStringLiteral(": "), 1);
        if (kind == QLatin1String("create")) {
            // The path is unquoted first because a creation may name its file in quotes, as the
            // one for a script does.
            QFile file(unquotePath(body.section(QStringLiteral(" ### "), 0, 0)));
            if (!file.open(QIODevice::WriteOnly))
                return QStringLiteral("cannot write ") + file.fileName();
            // The content runs from the first " ### " to the end, so further separators within it
            // survive. The file is closed when it goes out of scope, before the next line's call
            // can read it.
            file.write(body.section(QStringLiteral(" ### "), 1).toUtf8());
        } else if (kind == QLatin1String("video")) {
            // The cut is made at the length field, since the call "ffmpeg ... - | x264 ... -" has
            // a " | " of its own. Lists run through here must therefore have 50/25 as their frame
            // count and rate.
            const QString call = body.section(QStringLiteral(" | 50/25 | "), 0, 0);
            const CommandRun::Result run = CommandRun::run(call, folder);
            // The failing call goes in front of the tool's error output, so a failed test shows
            // which command to repeat by hand.
            if (!run.succeeded())
                return call + QLatin1Char('\n') + run.standardError + run.parseError;
        }
    }
    return QString();
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot of the same name with _data.
// Each test makes its own creator, so counters and refusals do not carry over from one test to the
// next.
class TestVideoJobs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot of this name once, before the first test, so the resources are loaded
    // by the time lists are generated.
    void initTestCase() { loadResources(); }

    // ---- ids

    void subJobIds_data()
    {
        // The rows sit where the width changes: 8 gives 09 with a leading zero, 9 gives 10 without
        // one, and 99 gives 100, so two digits are a minimum and not a limit.
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("next");
        QTest::newRow("0") << 0 << "job_17_12_3_01";
        QTest::newRow("8") << 8 << "job_17_12_3_09";
        QTest::newRow("9") << 9 << "job_17_12_3_10";
        QTest::newRow("99") << 99 << "job_17_12_3_100";
    }
    void subJobIds()
    {
        QFETCH(int, counter);
        QFETCH(QString, next);
        // The second argument is the last number already used, not the next one: a creator started
        // with 0 gives _01 first. The texts that follow are the input, the output and the
        // container.
        VideoJobCreator creator(nullptr, counter, QString(), QString(), QStringLiteral("mkv"));
        QCOMPARE(creator.objectName(), QStringLiteral("VideoJobCreator"));
        QSignalSpy counters(&creator, &VideoJobCreator::newSubJobCounter);
        // Drawing an id raises the counter and reports it in one step, which is why the spy is set
        // up before this line.
        QCOMPARE(creator.newSubJobId(videoJobId), next);
        QCOMPARE(counters.size(), 1);
        // The signal carries the raised value. A receiver that stores it and starts the next
        // creator with it goes on without repeating an id.
        QCOMPARE(counters.first().first().toInt(), counter + 1);
        // The current id is read without drawing.
        QCOMPARE(creator.subJobId(videoJobId), next);
        QCOMPARE(counters.size(), 1);
        QCOMPARE(creator.subJobCounter(), counter + 1);
    }

    void cleanUpJobsSkipEmptyNames()
    {
        // Three names with an empty one in the middle. The empty name must draw no number: after
        // counter 4 the two real files get 05 and 06, with no gap.
        VideoJobCreator creator(nullptr, 4, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        creator.createCleanUpJobs({QStringLiteral("/t/a.264"), QString(), QStringLiteral("/t/b c.stats")},
                                  QStringLiteral("/t"), QStringLiteral("/out"), videoJobId);
        QCOMPARE(log.lines, QStringList({"cleanUp job_17_12_3_05: /t/a.264", "cleanUp job_17_12_3_06: /t/b c.stats"}));
    }

    // ---- the values createJob returns

    void sourceValues_data()
    {
        // The frames field is "count/rate", and the aspect may be a quotient with "/" or ":", or a
        // decimal number. Whatever gives no usable aspect has to end as 1.
        QTest::addColumn<QString>("aspect");
        QTest::addColumn<QString>("frames");
        QTest::addColumn<double>("expectedAspect");
        QTest::addColumn<double>("expectedRate");
        QTest::addColumn<double>("expectedLength");
        // 1001 frames at 24 per second are 41.7 seconds; the expected 41 shows that the length is
        // cut to whole seconds and not rounded up.
        QTest::newRow("16/9") << "16/9" << "1001/24" << 16.0 / 9.0 << 24.0 << 41.0;
        QTest::newRow("pixel aspect 64:45") << "64:45" << "1000/25" << 64.0 / 45.0 << 25.0 << 40.0;
        QTest::newRow("decimal") << "1.333" << "180000/25" << 1.333 << 25.0 << 7200.0;
        QTest::newRow("0 gives 1") << "0" << "50/25" << 1.0 << 25.0 << 2.0;
        QTest::newRow("empty gives 1") << "" << "50/25" << 1.0 << 25.0 << 2.0;
        QTest::newRow("no number gives 1") << "wide" << "50/25" << 1.0 << 25.0 << 2.0;
        // A denominator of 0 must be caught before the division, so that 1 comes back instead of
        // infinity.
        QTest::newRow("zero denominator gives 1") << "4/0" << "50/25" << 1.0 << 25.0 << 2.0;
        QTest::newRow("fractional rate") << "1" << "1000/23.976" << 1.0 << 23.976 << 41.0;
        // Without a rate the length cannot be worked out, and the result has to be 0 for both.
        // This keeps a division by 0 out of the length.
        QTest::newRow("rate 0, no length") << "1" << "50/0" << 1.0 << 0.0 << 0.0;
    }
    void sourceValues()
    {
        QFETCH(QString, aspect);
        QFETCH(QString, frames);
        QFETCH(double, expectedAspect);
        QFETCH(double, expectedRate);
        QFETCH(double, expectedLength);
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        const QString infos =
            videoInfoEntry(QStringLiteral("PASSTHROUGH"), {{CallInfo::AspectRatio, aspect}, {CallInfo::Width, "720"},
                                                           {CallInfo::Height, "576"}, {CallInfo::FrameCountAndRate, frames}});
        // The DUMH entry takes a file as it is, without a tool call. The list is thus valid, and
        // what is left to check is how the info entry is read.
        const VideoRun run = createJob(creator, {infos, QStringLiteral("DUMH ### \"/in/clip.avi\"")});
        // Quotients such as 16/9 have no exact binary form, so the aspect and the rate are
        // compared with a small fixed tolerance.
        QVERIFY(qAbs(run.aspect - expectedAspect) < 1e-9);
        QCOMPARE(run.width, 720.0);
        QCOMPARE(run.height, 576.0);
        QVERIFY(qAbs(run.rate - expectedRate) < 1e-9);
        QCOMPARE(run.length, expectedLength);
    }

    void unknownListsGiveNothing_data()
    {
        QTest::addColumn<QStringList>("calls");
        // The kind word counts only together with the separator behind it; CUSTOMx merely begins
        // like a known kind.
        QTest::newRow("CUSTOM without separator") << QStringList{"CUSTOMx ### a", "ffmpeg -i x"};
        // INFOS is the word the creator writes at the head of its results. A list that starts with
        // it is not accepted as input here.
        QTest::newRow("other word") << QStringList{"INFOS ### a ### b"};
        QTest::newRow("empty list") << QStringList();
    }
    void unknownListsGiveNothing()
    {
        QFETCH(QStringList, calls);
        VideoJobCreator creator(nullptr, 3, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        MessageRecorder messages;
        const VideoRun run = createJob(creator, calls);
        QVERIFY(run.result.isEmpty());
        QVERIFY(log.lines.isEmpty());
        // The refusal has to be reported as an error, because the caller otherwise sees nothing
        // but an empty list. Only a part of the message is compared.
        QVERIFY(messages.contains(ERROR, QStringLiteral("UNKNOWN ")));
    }

    // ---- covers and the size adjustment

    void coversAndSizeAdjustment_data()
    {
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("twoPass");
        QTest::addColumn<QString>("expected");
        // The three forms an audio entry can have: a prefix before the path and text after " ###
        // ", a bare " ### " before it, or a prefix alone. The expected line holds just the paths,
        // so all of this has to be stripped.
        const QStringList audio{"KEEP:/a/one.ac3 ### x", " ### /t/two_lang_en.aac", "HE-AAC:/t/three.m4a"};
        const QString files = "/a/one.ac3_:_/t/two_lang_en.aac_:_/t/three.m4a";
        // The last field is container;B-frames;target size, taken from the info entry: "mkv",
        // "false" and "700" give mkv;false;700.
        QTest::newRow("streams, no tags") << audio << "" << "true"
                                          << "recalc job_17_12_3_01: " + files + " | 50/25 | mkv;false;700";
        // Only the Container part of the tags supplies a cover, as its last field between
        // semicolons. It is trimmed, so " /c/cover art.jpg " loses its outer blanks and keeps the
        // inner one, and it comes after the audio files.
        QTest::newRow("cover of the container entry")
            << audio << "Video;t;l;d ### Container;title;genre;comment; /c/cover art.jpg "
            << "true" << "recalc job_17_12_3_01: " + files + "_:_/c/cover art.jpg | 50/25 | mkv;false;700";
        // A cover field of blanks counts as no cover. Otherwise the file list would end in "_:_"
        // with nothing behind it.
        QTest::newRow("blank cover") << audio << "Container;title;genre;comment;  " << "true"
                                     << "recalc job_17_12_3_01: " + files + " | 50/25 | mkv;false;700";
        // The switch decides before the files do: with "false" there is no adjustment, although
        // three audio files could be counted.
        QTest::newRow("no recalculation") << audio << "" << "false" << "";
        QTest::newRow("cover alone counts") << QStringList() << "Container;t;g;c;/c/front.png" << "true"
                                            << "recalc job_17_12_3_01: /c/front.png | 50/25 | mkv;false;700";
        // The adjustment is wanted, but there is neither an audio file nor a cover to take into
        // account, so no step is made.
        QTest::newRow("nothing to count") << QStringList() << "" << "true" << "";
    }
    void coversAndSizeAdjustment()
    {
        QFETCH(QStringList, audio);
        QFETCH(QString, tags);
        QFETCH(QString, twoPass);
        QFETCH(QString, expected);
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        const QString infos = videoInfoEntry(QStringLiteral("CUSTOM"),
                                             {{CallInfo::Container, "mkv"}, {CallInfo::TargetSizeTwoPass, twoPass},
                                              {CallInfo::BFrames, "false"}, {CallInfo::TargetSize, "700"}});
        // No encoder call: nothing is encoded and no stream comes back.
        const VideoRun run = createJob(creator, {infos, QStringLiteral("ffmpeg -i \"/in/a.mkv\" -f yuv4mpegpipe -")},
                                       QStringLiteral("/t"), false, MiscModelJobElement(), audio, tags);
        // The adjustment step and the stream list are independent: the step is announced even
        // though no stream comes back.
        QVERIFY(run.result.isEmpty());
        QCOMPARE(log.lines, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    // ---- the steps the encoders share

    void addIdToFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The id goes in front of the extension, with an underscore before it: movie.264 and J_05
        // give movie_J_05.264.
        QTest::newRow("raw stream") << "/tmp/movie.264" << "/tmp/movie_J_05.264";
        // One known extension decides where the id goes. In x.mp4.stats that is .mp4, and .stats
        // gets no second id.
        QTest::newRow("mp4 before stats") << "x.mp4.stats" << "x_J_05.mp4.stats";
        // A name without a known extension comes back unchanged and without an error, so a caller
        // cannot rely on the name having been altered.
        QTest::newRow("no known extension") << "clip.mpg" << "clip.mpg";
        // Each occurrence of the deciding extension in the file name gets the id, not just the
        // last one.
        QTest::newRow("twice") << "a.mkv.b.mkv" << "a_J_05.mkv.b_J_05.mkv";
        // Quotes around the path are kept, and the id is placed inside them. The name can
        // therefore go straight back into a command.
        QTest::newRow("quoted") << "\"/t/o.265\"" << "\"/t/o_J_05.265\"";
        QTest::newRow("qp") << "/t/film.qp" << "/t/film_J_05.qp";
        // A folder's name is never changed, whatever it holds.
        QTest::newRow("folder named like a video") << "/t/a.mkv/b.mp4/x.264" << "/t/a.mkv/b.mp4/x_J_05.264";
        QTest::newRow("folder named like stats, quoted") << "\"/t/y.stats/f.stats\"" << "\"/t/y.stats/f_J_05.stats\"";
        QTest::newRow("only the folder holds one") << "/t/v.mkv/clip.mpg" << "/t/v.mkv/clip.mpg";
    }
    void addIdToFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        // The name is changed in place; the method's effect shows only in this argument.
        creator.addIdToFileName(name, QStringLiteral("J_05"));
        QCOMPARE(name, expected);
    }

    void adjustForSecondPass_data()
    {
        QTest::addColumn<QString>("output");
        // Besides a plain path, the rows try a name that needs quoting and escaping, and a folder
        // with a dot, which must not be mistaken for the start of the extension.
        QTest::newRow("plain") << "/t/movie.264";
        QTest::newRow("blank and quote") << "/t/my \"best\" movie.264";
        QTest::newRow("dot in folder") << "/t/v1.2/movie.mkv";
    }
    void adjustForSecondPass()
    {
        QFETCH(QString, output);
        VideoJobCreator creator(nullptr, 6, QString(), QString(), QStringLiteral("mkv"));
        // This second file name begins with the whole output path. A plain text replacement of the
        // output in the call would change it too; the check on argument 6 would then fail.
        const QString other = output + QStringLiteral(".log");
        QString call = QStringLiteral("x264 --pass 2 --output ") + quotePath(output) + QStringLiteral(" --log ")
                       + quotePath(other) + QStringLiteral(" -");
        // Starts with a stale value to show that the method replaces it with a newly drawn id:
        // counter 6 leads to _07.
        QString secondPassId = QStringLiteral("old");
        QStringList result{QStringLiteral("INFOS ### x")};
        // Goes in quoted and must come out as the plain path, since a rename step takes unquoted
        // names. Its counterpart renamedTo is filled with the new name.
        QString rename = quotePath(output);
        QString renamedTo;
        // True means the pass output could be named. The call, the id, the result list and both
        // rename names are all changed through references in this one step.
        QVERIFY(creator.adjustForSecondPass(call, videoJobId, secondPassId, result, rename, renamedTo));
        QCOMPARE(secondPassId, videoJobId + QStringLiteral("_07"));
        QCOMPARE(rename, output);
        // For /t/movie.264 the new name is /t/movie_job_17_12_3_07.264. The same text has to
        // appear as the rename target, as the new result entry and in the call.
        QString expected = output;
        creator.addIdToFileName(expected, secondPassId);
        QCOMPARE(renamedTo, expected);
        // The new name is added behind what the list already holds; the info entry has to stay
        // first.
        QCOMPARE(result, QStringList({QStringLiteral("INFOS ### x"), expected}));
        // The call still splits into the same arguments, with the new name.
        const QStringList arguments = CommandText::splitArguments(call);
        // Splitting gives x264, --pass, 2, --output and then the file, hence index 4. Comparing
        // split arguments instead of raw text also proves that the quoting is still valid.
        QCOMPARE(arguments.value(4), expected);
        QCOMPARE(arguments.value(6), other);
    }

    // The callers hand over the text after the stats option; the call may
    // name the file quoted or, as the x264 generator writes a plain path,
    // unquoted.
    void adjustStatsFileName_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("stats");
        QTest::addColumn<QString>("expectedCall");
        // The second column is the rest of the command line after the option, so the method first
        // has to find where the file name ends. Here the closing quote marks that place, as the
        // name has a blank in it.
        QTest::newRow("quoted") << "x264 --pass 1 --stats \"/t/my film.stats\" --output \"/dev/null\" -"
                                << "\"/t/my film.stats\" --output \"/dev/null\" -"
                                << "x264 --pass 1 --stats \"/t/my film_J_02.stats\" --output \"/dev/null\" -";
        // The call and the text handed over may differ in quoting. The name must still be found in
        // the call, and the call keeps its unquoted form.
        QTest::newRow("plain in the call") << "x264 --pass 1 --stats /t/film.stats --output /dev/null -"
                                           << "\"/t/film.stats\""
                                           << "x264 --pass 1 --stats /t/film_J_02.stats --output /dev/null -";
        QTest::newRow("plain, handed over plain") << "x264 --stats /t/film.stats --output /dev/null -"
                                                  << "/t/film.stats --output /dev/null -"
                                                  << "x264 --stats /t/film_J_02.stats --output /dev/null -";
        // The folders a.stats and b.stats.d hold the extension as well. Only the file name may get
        // the id, or the encoder would be sent to a folder that does not exist.
        QTest::newRow("folders named like stats")
            << "x264 --pass 1 --stats \"/t/a.stats/b.stats.d/my film.stats\" --output \"/dev/null\" -"
            << "\"/t/a.stats/b.stats.d/my film.stats\" --output \"/dev/null\" -"
            << "x264 --pass 1 --stats \"/t/a.stats/b.stats.d/my film_J_02.stats\" --output \"/dev/null\" -";
    }
    void adjustStatsFileName()
    {
        QFETCH(QString, call);
        QFETCH(QString, stats);
        QFETCH(QString, expectedCall);
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        creator.adjustStatsFileName(call, stats, QStringLiteral("J_02"));
        // The expected path is the argument after --stats in the expected call. It shows that
        // stats comes back as the file name alone, with the options behind it cut off.
        QCOMPARE(unquotePath(stats), CommandText::splitArguments(expectedCall).value(
                                         CommandText::splitArguments(expectedCall).indexOf("--stats") + 1));
        // The name is handed back in quotes even where it came in plain, so the caller gets one
        // form in all cases.
        QCOMPARE(stats.left(1), QStringLiteral("\""));
        QCOMPARE(call, expectedCall);
    }

    void timecodeFile_data()
    {
        QTest::addColumn<QString>("tempPath");
        QTest::addColumn<QString>("timecodes");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("entry");
        // The file is named after the parent job and not after a sub-job. That gives one time code
        // file per job, however many encoders ask for it.
        QTest::newRow("mkv, v2 format") << "/t" << "# timecode format v2\n0\n40" << "mkv"
                                        << "TIMECODE:/t/timecodeV2_job_17_12_3.tc";
        // CONVERT needs both an mp4 target and text with the v2 header; the next row has mp4 with
        // other text and goes without it. The folder's closing slash is not doubled.
        QTest::newRow("mp4 converts") << "/t/" << "# timecode format v2\n0\n40" << "mp4"
                                      << "TIMECODE:CONVERT:/t/timecodeV2_job_17_12_3.tc";
        QTest::newRow("mp4, other text") << "/t" << "0,40,25" << "mp4" << "TIMECODE:/t/timecodeV2_job_17_12_3.tc";
        // Without a folder the name stands alone. A slash put in front regardless would point to
        // the root folder.
        QTest::newRow("no folder") << "" << "x" << "mkv" << "TIMECODE:timecodeV2_job_17_12_3.tc";
    }
    void timecodeFile()
    {
        QFETCH(QString, tempPath);
        QFETCH(QString, timecodes);
        QFETCH(QString, container);
        QFETCH(QString, entry);
        VideoJobCreator creator(nullptr, 1, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        // Splitting a complete entry gives a list of full length, so the assignments by index
        // below stay within range.
        QStringList fields = splitCallInfos(videoInfoEntry(QStringLiteral("CUSTOM"), {}));
        fields[CallInfo::Timecodes] = timecodes;
        fields[CallInfo::Container] = container;
        QStringList result{QStringLiteral("INFOS")};
        // The first call draws 02, as the counter starts at 1, announces the file's creation and
        // adds the TIMECODE entry to the result.
        creator.setTimecodeFile(tempPath, QStringLiteral("/out"), result, fields, videoJobId);
        // A second encoder of the job writes no second file.
        creator.setTimecodeFile(tempPath, QStringLiteral("/out"), result, fields, videoJobId);
        QCOMPARE(result, QStringList({QStringLiteral("INFOS"), entry}));
        // The path follows the last colon, which works for both prefixes as long as the paths in
        // the rows have no colon themselves.
        const QString path = entry.mid(entry.lastIndexOf(QLatin1Char(':')) + 1);
        QCOMPARE(log.lines, QStringList{"create job_17_12_3_02: " + path + " ### " + timecodes});
    }

    // The frame times of a long variable-rate input are far too many for a
    // record: they go to a data file beside the time code file, which the
    // create step's record names.
    void bulkyTimecodesGoToADataFile()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The header line comes first because it also decides the CONVERT prefix that is checked
        // at the end.
        QString timecodes = QStringLiteral("# timecode format v2");
        // The times run 0, 47, 80, 127 and so on: steps of 47 and 33 in turn, a variable rate
        // whose values still rise.
        for (int i = 0; i < 20000; ++i)
            timecodes += QLatin1Char('\n') + QString::number(i * 40 + (i % 2) * 7);
        VideoJobCreator creator(nullptr, 1, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        QStringList fields = splitCallInfos(videoInfoEntry(QStringLiteral("CUSTOM"), {}));
        fields[CallInfo::Timecodes] = timecodes;
        fields[CallInfo::Container] = QStringLiteral("mp4");
        QStringList result;
        creator.setTimecodeFile(work.path(), QStringLiteral("/out"), result, fields, videoJobId);
        // Putting the text into a data file is a step that touches the disk; when it works, the
        // source must not be marked as refused.
        QVERIFY(!creator.sourceRefused());
        const QString path = VideoJobCreator::timecodeFilePath(work.path(), videoJobId);
        const QString data = path + QStringLiteral(".data");
        // In place of the frame times, the content part is a marker followed by the quoted path of
        // the data file. The record thus stays short however many frames there are.
        QCOMPARE(log.lines, QStringList{"create job_17_12_3_02: " + path + " ### " + JobFiles::carriedContentMarker()
                                        + quotePath(data)});
        QString kept;
        // The data file has to be there as soon as setTimecodeFile returns, since the announced
        // step only names it. What is read back must equal the original text in full.
        QVERIFY(JobFiles::readCarriedContent(data, &kept));
        QCOMPARE(kept, timecodes);
        // The content still decides the form of the result's entry.
        QCOMPARE(result, QStringList{QStringLiteral("TIMECODE:CONVERT:") + path});
    }

    // ---- extraction lists

    // The passthrough list the call generator makes for a Matroska source:
    // one mkvextract sub-job that writes the stream under its id-tagged name,
    // which the result list names; the real mkvextract runs it.
    void matroskaPassthroughRunsForReal()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The blank and the dot in the folder's name are deliberate: the first needs quoting, and
        // the second must not be taken for the start of the file's extension.
        const QString temp = work.filePath(QStringLiteral("temp v1.0"));
        QVERIFY(QDir().mkpath(temp));
        ExtractionSource source(clip);
        // 50 frames and a length of 2 seconds agree with each other; they lead to the 50/25 and
        // the length 2.0 expected below.
        source.setStream({{"Frame count", "50"}, {"Length", "00:00:02.000"}, {"Chapter selection", "1-2"},
                          {"Chapter count", "2"}, {"Width", "320"}});
        source.setFiltering(QStringLiteral("outputFramecount"), QStringLiteral("50"));
        source.setSelection(0, 2);
        source.main.videoHandling = QStringLiteral("passthrough");
        source.misc.defaultTempPath = temp;
        source.output = work.filePath(QStringLiteral("movie.mkv"));
        source.tempFolder = temp;
        const QStringList list = generatePassthroughCalls(source.context(), false, false, QString());
        // The list holds one info entry and one tool call. Any further entry would shift the ids
        // and file names expected below.
        QVERIFY2(list.size() == 2, qPrintable(list.join('\n')));

        VideoJobCreator creator(nullptr, 2, clip, source.output, QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list, temp);
        QCOMPARE(log.kinds(), QStringList{"video"});
        QVERIFY(log.idsRiseWithoutGaps(3));
        QCOMPARE(run.result.size(), 2);
        QCOMPARE(run.result.first(), infosOf(list.first()));
        // The name the list promises. The file really written has the sub-job's id before the last
        // dot, so x.264 becomes x_job_17_12_3_03.264.
        const QString planned = extractedFileOf(list.mid(1));
        QString expected = planned;
        expected.insert(expected.lastIndexOf(QLatin1Char('.')), QStringLiteral("_job_17_12_3_03"));
        QCOMPARE(run.result.at(1), expected);
        QCOMPARE(run.length, 2.0);

        const QString line = log.lines.first();
        // The call is a single tool without a pipe, so cutting at the first " | " gives the
        // complete command.
        const QString call = line.section(QStringLiteral(": "), 1).section(QStringLiteral(" | "), 0, 0);
        // The line's last field still has the planned name without the id, while the call itself
        // writes the tagged one. The two are not interchangeable.
        QVERIFY2(line.endsWith(QStringLiteral(" | 50/25 | ") + planned), qPrintable(line));
        const CommandRun::Result ran = CommandRun::run(call, work.path());
        QVERIFY2(ran.succeeded(), qPrintable(call + QLatin1Char('\n') + ran.standardOutput + ran.standardError));
        QVERIFY(QFileInfo(expected).size() > 0);
        // A file under the planned name would mean that the id did not reach the command that ran.
        QVERIFY(!QFileInfo::exists(planned));
    }

    // mkvmerge cuts the stream out, mkvextract reads mkvmerge's output under
    // the name the mkvmerge sub-job gave it; both run for real.
    void mkvmergeThenMkvextractRunForReal()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString temp = work.filePath(QStringLiteral("a.b temp"));
        QVERIFY(QDir().mkpath(temp));
        // The extra dot in the name checks that the id goes before the last one:
        // cut.part_job_17_12_3_01.mkv.
        const QString cut = temp + QStringLiteral("/cut.part.mkv");
        const QString stream = temp + QStringLiteral("/movie.264");
        // The second call is written with the first one's planned output as its input. Since the
        // first sub-job writes to a tagged name, the creator has to put that name into the second
        // call too.
        const QStringList list{
            videoInfoEntry(QStringLiteral("PASSTHROUGH"), {}),
            toolEntry({"mkvmerge", "--ui-language", "en_US", "-q", "-o", cut, "-A", "-S", "-B", clip}, cut),
            toolEntry({"mkvextract", "tracks", cut, "0:" + stream}, stream)};
        VideoJobCreator creator(nullptr, 0, clip, work.filePath("movie.mkv"), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list, temp);
        QCOMPARE(log.kinds(), QStringList({"video", "video"}));
        QVERIFY(log.idsRiseWithoutGaps(1));
        const QString streamWithId = temp + QStringLiteral("/movie_job_17_12_3_02.264");
        // mkvmerge's output is no stream to mux.
        QCOMPARE(run.result, QStringList({infosOf(list.first()), streamWithId}));
        // The calls have to run in the logged order: mkvextract opens the file that mkvmerge has
        // just written, and it fails if the two names differ.
        for (const QString &line : log.lines) {
            const QString call = line.section(QStringLiteral(": "), 1).section(QStringLiteral(" | "), 0, 0);
            const CommandRun::Result ran = CommandRun::run(call, work.path());
            QVERIFY2(ran.succeeded(), qPrintable(call + QLatin1Char('\n') + ran.standardOutput + ran.standardError));
        }
        QVERIFY(QFileInfo::exists(temp + QStringLiteral("/cut.part_job_17_12_3_01.mkv")));
        QVERIFY2(QFileInfo(streamWithId).size() > 0, qPrintable(log.lines.join('\n') + QDir(temp).entryList().join(',')));
    }

    // A tsMuxeR list: the meta file's creation takes the id the tsMuxeR call
    // names, with the lower number; the deletion draws the next meta id even
    // when intermediate files are kept.
    void tsMuxeRListText_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("stretch");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("streamFile");
        // The meta file takes the first id, 01, and keeps it in the call that reads the file and
        // in the step that removes it, although those steps have later ids.
        const QString meta = "/t/clip_job_17_12_3_01.meta";
        const QString create = "create job_17_12_3_01: " + meta + " ### MUXOPT --demux\nV_MPEG4/ISO/AVC, \"/in/c.m2ts\"";
        const QString video = "video job_17_12_3_02: tsMuxeR \"" + meta + "\" \"/t/\" | 50/25 | /t/c.track_4113.264";
        // The call gives tsMuxeR only a folder, so the stream appears under a name without an id.
        // A separate rename adds it, using the id of the sub-job that wrote the stream, 02, and
        // not the rename's own 03.
        const QString rename = "rename job_17_12_3_03: /t/c.track_4113.264 | /t/c.track_4113_job_17_12_3_02.264";
        QTest::newRow("clean up") << false << "1/1"
                                  << QStringList{create, video, rename, "cleanUp job_17_12_3_04: " + meta}
                                  << "/t/c.track_4113_job_17_12_3_02.264";
        // A stretch of "?" is no usable value and has to behave like 1/1: no further rename.
        QTest::newRow("keep") << true << "?" << QStringList{create, video, rename}
                              << "/t/c.track_4113_job_17_12_3_02.264";
        // 25/24 is written as 25-24 in the file name, because a slash would start a new folder.
        // The second rename begins from the name the first one gave, so their order cannot be
        // swapped.
        QTest::newRow("stretch") << true << "25/24"
                                 << QStringList{create, video, rename,
                                                "rename job_17_12_3_04: /t/c.track_4113_job_17_12_3_02.264 | "
                                                "/t/c.track_4113_job_17_12_3_02_VdxMkvStretch25-24V.264"}
                                 << "/t/c.track_4113_job_17_12_3_02_VdxMkvStretch25-24V.264";
    }
    void tsMuxeRListText()
    {
        QFETCH(bool, keep);
        QFETCH(QString, stretch);
        QFETCH(QStringList, expected);
        QFETCH(QString, streamFile);
        // GENERATE writes the meta file, the tool call reads it and DELETE removes it. All three
        // name it by the same JOBID placeholder and must end up with one and the same file.
        const QStringList list{
            videoInfoEntry(QStringLiteral("PASSTHROUGH"), {{CallInfo::Stretch, stretch}}),
            "GENERATE :*: /t/clip_JOBID.meta :*: MUXOPT --demux\nV_MPEG4/ISO/AVC, \"/in/c.m2ts\"",
            "tsMuxeR \"/t/clip_JOBID.meta\" \"/t/\" ### /t/c.track_4113.264", "DELETE :*: /t/clip_JOBID.meta"};
        VideoJobCreator creator(nullptr, 0, QStringLiteral("/in/c.m2ts"), QStringLiteral("/o/c.mkv"),
                                QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list, QStringLiteral("/t"), keep);
        QCOMPARE(log.lines, expected);
        QCOMPARE(run.result, QStringList({infosOf(list.first()), streamFile}));
        // The deletion drew the id for a next meta file.
        QCOMPARE(creator.subJobCounter(), log.ids.size() + (keep ? 1 : 1));
        // The counter started at 0 and each draw is reported once, so the number of reports equals
        // its final value.
        QCOMPARE(log.counters.size(), creator.subJobCounter());
    }

    void outputNames_data()
    {
        QTest::addColumn<QString>("produced");
        QTest::addColumn<QString>("written");
        // In this output name the placeholder goes together with its underscore, so x_JOBID.h264
        // becomes xjob_17_12_3_01.h264.
        QTest::newRow("placeholder") << "/t/x_JOBID.h264" << "/t/xjob_17_12_3_01.h264";
        QTest::newRow("last dot of the name") << "/t/a.part1.264" << "/t/a.part1_job_17_12_3_01.264";
        // The only dot belongs to the folder v1.2, so the file has no extension and the id goes to
        // the end of the name.
        QTest::newRow("dot only in the folder") << "/t/v1.2/stream" << "/t/v1.2/stream_job_17_12_3_01";
        // A call without a named output still becomes a sub-job, but it adds no stream to the
        // result.
        QTest::newRow("no output named") << "" << "";
    }
    void outputNames()
    {
        QFETCH(QString, produced);
        QFETCH(QString, written);
        // The path stands in the command and again after the separator. The command must get the
        // tagged name, and the result list must name that same file.
        const QStringList list{videoInfoEntry(QStringLiteral("PASSTHROUGH"), {}),
                               toolEntry({"ffmpeg", "-i", "/in/a.ts", "-c", "copy", produced}, produced)};
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list);
        QCOMPARE(run.result, written.isEmpty() ? QStringList{infosOf(list.first())}
                                               : QStringList({infosOf(list.first()), written}));
        QCOMPARE(log.lines, QStringList{"video job_17_12_3_01: "
                                        + CommandText::join({"ffmpeg", "-i", "/in/a.ts", "-c", "copy", written})
                                        + " | 50/25 | " + produced});
    }

    void dummyEntries_data()
    {
        QTest::addColumn<QString>("stretch");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("stream");
        // KEEP: marks the source's own file. No tool has to run, so no sub-job is announced and no
        // id is drawn.
        QTest::newRow("no stretch") << "1/1" << QStringList() << "KEEP:/in/my clip.avi";
        QTest::newRow("zero") << "0" << QStringList() << "KEEP:/in/my clip.avi";
        // A stretch has to be written into a file name. The user's file must keep its name, so it
        // is copied, where an extracted stream would be renamed. The copy belongs to the job and
        // is listed without KEEP:.
        QTest::newRow("25/24") << "25/24"
                               << QStringList{"copy job_17_12_3_01: /in/my clip.avi | "
                                              "/in/my clip_VdxMkvStretch25-24V.avi"}
                               << "/in/my clip_VdxMkvStretch25-24V.avi";
    }
    void dummyEntries()
    {
        QFETCH(QString, stretch);
        QFETCH(QStringList, lines);
        QFETCH(QString, stream);
        const QStringList list{videoInfoEntry(QStringLiteral("PASSTHROUGH"), {{CallInfo::Stretch, stretch}}),
                               QStringLiteral("DUMH ### ") + quotePath(QStringLiteral("/in/my clip.avi"))};
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list);
        QCOMPARE(log.lines, lines);
        QCOMPARE(run.result, QStringList({infosOf(list.first()), stream}));
    }

    // A raw output is renamed after the job's output; a name that exists
    // already is moved aside by "_new", once per existing name.
    void rawOutputRenames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("target");
        // The new name comes from the job's output, /elsewhere/film.264, but the folder stays the
        // one the stream was written to.
        QTest::newRow("free") << QStringList() << "film.264";
        QTest::newRow("taken") << QStringList{"film.264"} << "film_new.264";
        // The free name is looked for step by step: film.264 and film_new.264 exist, so
        // film_new_2.264 is taken.
        QTest::newRow("taken twice") << QStringList{"film.264", "film_new.264"} << "film_new_2.264";
    }
    void rawOutputRenames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, target);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // Opening for writing is enough to create an empty file; only its existence matters. The
        // files have to be there before createJob, which picks the free name while it builds the
        // sub-jobs.
        for (const QString &name : existing) {
            QFile file(work.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString produced = work.filePath(QStringLiteral("stream.264"));
        const QStringList list{videoInfoEntry(QStringLiteral("PASSTHROUGH"), {}),
                               toolEntry({"ffmpeg", "-i", "/in/a.ts", produced}, produced)};
        VideoJobCreator creator(nullptr, 0, QString(), QStringLiteral("/elsewhere/film.264"), QStringLiteral("raw"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list);
        const QString tagged = work.filePath(QStringLiteral("stream_job_17_12_3_01.264"));
        QCOMPARE(log.kinds(), QStringList({"video", "rename"}));
        QCOMPARE(log.lines.at(1), "rename job_17_12_3_02: " + tagged + " | " + work.filePath(target));
        // The result list names the stream as the extraction wrote it, not the target of the
        // rename that follows.
        QCOMPARE(run.result.value(1), tagged);
    }

    // The MP4Box re-mux reads the extracted stream under the name the
    // extraction wrote, also with dots in the folder and the name.
    void remuxReadsTheExtractedStream()
    {
        const QString extracted = QStringLiteral("/t/v1.0/a.part1.m4v");
        // The re-mux entry names the planned stream, both as the input and after the separator.
        // The creator has to swap the input for the tagged name, which is known only once the
        // extraction has its id.
        const QStringList list{
            videoInfoEntry(QStringLiteral("PASSTHROUGH"), {}),
            toolEntry({"ffmpeg", "-i", "/in/a.avi", "-c", "copy", extracted}, extracted),
            "MP4Box -add \"/t/v1.0/a.part1.m4v\" -new \"/t/v1.0/a.part1_JOBID.mp4\" ### /t/v1.0/a.part1.m4v"};
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list);
        QCOMPARE(log.kinds(), QStringList({"video", "video"}));
        // The output is the extraction call's last argument, so this is the path ffmpeg will
        // really write.
        const QString written = CommandText::splitArguments(
            log.lines.at(0).section(QStringLiteral(": "), 1).section(QStringLiteral(" | "), 0, 0)).last();
        QCOMPARE(written, QStringLiteral("/t/v1.0/a.part1_job_17_12_3_01.m4v"));
        // The input has the extraction's id, 01, while the new mp4 is named by the re-mux's own
        // id, 02. The last field is empty, as no planned output is passed on for this call.
        QCOMPARE(log.lines.at(1), QStringLiteral("video job_17_12_3_02: MP4Box -add \"/t/v1.0/a.part1_job_17_12_3_01.m4v\" "
                                                 "-new \"/t/v1.0/job_17_12_3_02.mp4\" | 50/25 | "));
        // The mp4 takes the place of the extracted stream. With both in the list, the same video
        // would be muxed twice.
        QCOMPARE(run.result, QStringList({infosOf(list.first()), QStringLiteral("/t/v1.0/job_17_12_3_02.mp4")}));
    }


    // The generator's tsMuxeR list: the meta file is written under the id
    // the tsMuxeR call reads it by, before that call, and removed after it.
    void tsMuxeRListFromTheGenerator()
    {
        ExtractionSource source(QStringLiteral("/bd/STREAM/00001.m2ts"));
        source.setValue(QStringLiteral("Format"), QStringLiteral("AVC"));
        source.setValue(QStringLiteral("VideoID"), QStringLiteral("4113"));
        source.setValue(QStringLiteral("Frame rate"), QStringLiteral("23.976"));
        const QStringList list = generateTsVideoExtractionCall(source.context(), false, false, QStringLiteral("2.6.12"));
        // Four entries are expected: the info entry, the meta file's creation, the tsMuxeR call
        // and the deletion. The ids below count on exactly these.
        QVERIFY2(list.size() == 4 && list.first().startsWith(QLatin1String("PASSTHROUGH ### ")),
                 qPrintable(list.join('\n')));
        VideoJobCreator creator(nullptr, 6, QStringLiteral("/bd/STREAM/00001.m2ts"), source.output,
                                QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list, source.misc.defaultTempPath);
        QCOMPARE(log.kinds(), QStringList({"create", "video", "rename", "cleanUp"}));
        QVERIFY(log.idsRiseWithoutGaps(7));
        // The deletion drew the id of a next meta file.
        QCOMPARE(creator.subJobCounter(), 11);
        const QString meta = source.misc.defaultTempPath + QStringLiteral("/00001_job_17_12_3_07.meta");
        QVERIFY2(log.lines.at(0).startsWith("create job_17_12_3_07: " + meta + " ### MUXOPT"), qPrintable(log.lines.at(0)));
        const QString call = log.lines.at(1).section(QStringLiteral(": "), 1).section(QStringLiteral(" | "), 0, 0);
        // The first argument after the program is the meta file. It must be the very path the
        // creation step writes.
        QCOMPARE(CommandText::splitArguments(call).value(1), meta);
        QCOMPARE(log.lines.at(3), "cleanUp job_17_12_3_10: " + meta);
        // The stream has id 08, that of the tsMuxeR step, while its meta file has 07. The two
        // differ because the creation comes first.
        const QString stream = source.misc.defaultTempPath + QStringLiteral("/00001.track_4113_job_17_12_3_08.264");
        QCOMPARE(log.lines.at(2), "rename job_17_12_3_09: " + source.misc.defaultTempPath
                                      + "/00001.track_4113.264 | " + stream);
        QCOMPARE(run.result, QStringList({infosOf(list.first()), stream}));
    }

    // Raw MPEG-4 video for a Matroska output goes into an mp4 first: the
    // generator's MP4Box call writes the file the result list names.
    void rawMpeg4RemuxFromTheGenerator()
    {
        ExtractionSource source(QStringLiteral("/media/my.videos/clip.m4v"));
        // This pair of values makes the generator add the MP4Box step; both the format and the raw
        // flag are set.
        source.setStream({{"Format", "MPEG-4 Visual"}, {"Raw video", "true"}});
        source.main.videoHandling = QStringLiteral("passthrough");
        const QStringList list = generatePassthroughCalls(source.context(), false, false, QString());
        QVERIFY2(list.size() == 3, qPrintable(list.join('\n')));
        VideoJobCreator creator(nullptr, 0, source.stream->input(), source.output, QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        // No extraction comes before the re-mux. Its input therefore stays the source's own path,
        // and it gets the first id.
        const VideoRun run = createJob(creator, list);
        // The muxer's own rename of its temporary target needs no sub-job here:
        // the re-mux writes the file the result list names.
        QCOMPARE(log.lines, QStringList{"video job_17_12_3_01: MP4Box -add \"/media/my.videos/clip.m4v\"#video:fps=25 "
                                        "-itags tool=\"Vidrax 2014.02.25.2\" -tmp \"/work area/temp\" "
                                        "-new \"/media/my.videos/job_17_12_3_01.mp4\" | 7500/25 | "});
        // The result names the mp4 and not the .m4v source, as the re-muxed file is the one to be
        // muxed.
        QCOMPARE(run.result, QStringList({infosOf(list.first()), QStringLiteral("/media/my.videos/job_17_12_3_01.mp4")}));
    }

    void timecodesOfAPassthrough_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("written");
        QTest::newRow("mkv") << "mkv" << true;
        // ffmpeg, which then muxes the avi, shows each frame until the next.
        QTest::newRow("avi") << "avi" << true;
    }
    void timecodesOfAPassthrough()
    {
        QFETCH(QString, container);
        QFETCH(bool, written);
        const QStringList list{videoInfoEntry(QStringLiteral("PASSTHROUGH"),
                                              {{CallInfo::Timecodes, "# timecode format v2"}, {CallInfo::Container, container}}),
                               QStringLiteral("DUMH ### \"/in/a.mkv\"")};
        VideoJobCreator creator(nullptr, 0, QString(), QString(), container);
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list, QStringLiteral("/t"));
        // The order in the result is fixed: the info entry, then the time codes, then the stream.
        QStringList expected{infosOf(list.first())};
        if (written)
            expected << QStringLiteral("TIMECODE:/t/timecodeV2_job_17_12_3.tc");
        expected << QStringLiteral("KEEP:/in/a.mkv");
        QCOMPARE(run.result, expected);
        // Writing the time code file is the one step expected, since the source's own file is used
        // as it is.
        QCOMPARE(log.kinds(), written ? QStringList{"create"} : QStringList());
    }

    void emptyExtractionListIsAnError()
    {
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        MessageRecorder messages;
        // The method is called directly, because createJob would refuse an empty list before it
        // got this far. It must return an empty list, report the error and announce nothing.
        QVERIFY(creator.createVideoExtractJob({}, QStringLiteral("/t"), QStringLiteral("/o"), false, videoJobId).isEmpty());
        QVERIFY(messages.contains(ERROR, QStringLiteral("No job could be made to take the video out of this input.")));
        QVERIFY(log.lines.isEmpty());
    }

    // ---- attachments

    // The attachments of a Matroska input made here are extracted by the
    // real mkvextract; stored names with folders or ".." stay inside the
    // folder for intermediate files.
    void attachmentsRunForReal()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // Two small generated frames are enough, as the test is about the attachments and not the
        // video.
        const QString clip = TestMedia::makeClip(QStringLiteral("attach-source.mkv"),
                                                 {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=5", "-frames:v", "2",
                                                  "-c:v", "libx264"});
        QVERIFY(!clip.isEmpty());
        const QString font = work.filePath(QStringLiteral("font.ttf"));
        // Quotes and blanks in the name have to survive being muxed in, being joined into the
        // command and being extracted again.
        const QString notes = work.filePath(QStringLiteral("notes \"1\".txt"));
        for (const QString &path : {font, notes}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each file holds its own name as content, so the check after the extraction can tell
            // whether the right attachment landed under that name.
            file.write(QFileInfo(path).fileName().toUtf8());
        }
        const QString input = work.filePath(QStringLiteral("in put.mkv"));
        const CommandRun::Result muxed = CommandRun::run(
            CommandText::join({"mkvmerge", "--ui-language", "en_US", "-q", "-o", input, "--attachment-mime-type",
                               "font/ttf", "--attach-file", font, "--attachment-mime-type", "text/plain",
                               "--attach-file", notes, clip}));
        QVERIFY2(muxed.succeeded(), qPrintable(muxed.standardOutput + muxed.standardError));
        const QString temp = work.filePath(QStringLiteral("temp"));
        QVERIFY(QDir().mkpath(temp));

        MiscModelJobElement misc;
        misc.mkvAttachmentExtractPassthrough = true;
        // Entries are separated by " :*: " and their fields by ":*,*:": id, stored name and, where
        // given, the type. Of "../../font.ttf" only "font.ttf" may be used, so the path cannot
        // lead out of the attachment folder.
        misc.attachments = QStringLiteral("1:*,*:../../font.ttf:*,*:font/ttf :*: 2:*,*:sub/dir/notes \"1\".txt");
        VideoJobCreator creator(nullptr, 4, input, work.filePath("out.mkv"), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        // The creator is called without the createJob helper, because the attachment list must
        // already hold an entry when the call starts.
        VideoRun run;
        run.attachments << QStringLiteral("/earlier/attachment.png");
        run.result = creator.createJob({}, {videoInfoEntry(QStringLiteral("PASSTHROUGH"), {}), "DUMH ### \"/in/a.mkv\""},
                                       run.aspect, run.width, run.height, run.rate, run.length, misc, run.attachments,
                                       temp, work.path(), videoJobId, QString(), QString(), false, nullptr);
        // The folder has the sub-job's id in its name, 05 after counter 4, so attachments of
        // different jobs with equal names do not overwrite each other.
        const QString folder = temp + QStringLiteral("/job_17_12_3_05_attachments/");
        // The earlier entry stays in front. The new ones are listed by their path in the
        // attachment folder, without the folders from the stored names.
        QCOMPARE(run.attachments, QStringList({"/earlier/attachment.png", folder + "font.ttf",
                                               folder + "notes \"1\".txt"}));
        QCOMPARE(log.kinds(), QStringList{"attach"});
        QVERIFY(log.idsRiseWithoutGaps(5));
        const QString call = log.lines.first().section(QStringLiteral(": "), 1).section(QStringLiteral(" | "), 0, 0);
        // The last field is the length in seconds: 50 frames at 25 per second give 2.
        QCOMPARE(log.lines.first().section(QStringLiteral(" | "), -1), QStringLiteral("2"));
        // One call extracts all the attachments, with each one given as id:path behind the input.
        QCOMPARE(CommandText::splitArguments(call),
                 QStringList({"mkvextract", "attachments", input, "1:" + folder + "font.ttf",
                              "2:" + folder + "notes \"1\".txt"}));
        const CommandRun::Result ran = CommandRun::run(call, work.path());
        QVERIFY2(ran.succeeded(), qPrintable(call + QLatin1Char('\n') + ran.standardOutput + ran.standardError));
        QFile extracted(folder + QStringLiteral("notes \"1\".txt"));
        QVERIFY(extracted.open(QIODevice::ReadOnly));
        // The bytes read back equal the name that was written into the file, so id 2 went to the
        // path meant for it.
        QCOMPARE(extracted.readAll(), QByteArray("notes \"1\".txt"));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("font.ttf")));
    }

    void attachmentsRefused_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("attachments");
        QTest::addColumn<bool>("error");
        // The first two rows have nothing to extract, which is a normal case: no step and no error
        // message.
        QTest::newRow("not Matroska") << "/in/a.mp4" << "1:*,*:a.ttf" << false;
        QTest::newRow("no attachments") << "/in/a.mkv" << "" << false;
        // One bad entry refuses the whole list, including the valid first one. The id goes into a
        // command line, so "2 --x" must not be let through as a number.
        QTest::newRow("id not a number") << "/in/a.mkv" << "1:*,*:a.ttf :*: 2 --x:*,*:b.ttf" << true;
        // Once the folder is removed only ".." is left, which names a folder and not a file.
        QTest::newRow("name is only dots") << "/in/a.mkv" << "1:*,*:a/.." << true;
        QTest::newRow("name is empty") << "/in/a.mkv" << "1:*,*:" << true;
    }
    void attachmentsRefused()
    {
        QFETCH(QString, input);
        QFETCH(QString, attachments);
        QFETCH(bool, error);
        MiscModelJobElement misc;
        misc.attachments = attachments;
        VideoJobCreator creator(nullptr, 0, input, QStringLiteral("/o/x.mkv"), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        MessageRecorder messages;
        // Starts with an entry so that a refusal can be seen to leave the list as it was, neither
        // cleared nor extended.
        QStringList toMux{QStringLiteral("/earlier.png")};
        creator.createAttachmentExtractionJob(toMux, misc, 7200, QStringLiteral("/t"), QStringLiteral("/o"), videoJobId);
        QVERIFY(log.lines.isEmpty());
        QCOMPARE(toMux, QStringList{QStringLiteral("/earlier.png")});
        // The error column holds whether a message is expected. This tells "nothing to do" apart
        // from "refused", which look the same in the log.
        QCOMPARE(!messages.texts(ERROR).isEmpty(), error);
    }

    void attachmentLength()
    {
        MiscModelJobElement misc;
        misc.attachments = QStringLiteral("3:*,*:cover.jpg");
        VideoJobCreator creator(nullptr, 0, QStringLiteral("/in/a.mkv"), QStringLiteral("/o/x.mkv"),
                                QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        QStringList toMux;
        // The length is handed over as a number, 7200, and must appear unchanged as the last field
        // of the announced step.
        creator.createAttachmentExtractionJob(toMux, misc, 7200, QStringLiteral("/t"), QStringLiteral("/o"), videoJobId);
        // The quotes enclose only the path; the id and its colon stay in front of them.
        QCOMPARE(log.lines, QStringList{"attach job_17_12_3_01: mkvextract attachments \"/in/a.mkv\" "
                                        "3:\"/t/job_17_12_3_01_attachments/cover.jpg\" | 7200"});
    }

    // ---- the temporary subtitle of a mencoder decoder

    void temporarySubtitle_data()
    {
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("removed");
        // The path is quoted in the decoder call, with \" for each quote in the name. The file to
        // remove has to be named without the outer quotes and backslashes, or it would not be
        // found.
        QTest::newRow("temporary") << "mencoder \"/in/a.mkv\" -ass -sub \"/t/my \\\"x\\\"_tempSubVidrax.ass\" -o -"
                                   << false << "/t/my \"x\"_tempSubVidrax.ass";
        QTest::newRow("kept") << "mencoder \"/in/a.mkv\" -ass -sub \"/t/a_tempSubVidrax.ass\" -o -" << true << "";
        // The name lacks the marker of a temporary subtitle. This is the user's own file, and it
        // must stay.
        QTest::newRow("user's subtitle") << "mencoder \"/in/a.mkv\" -ass -sub \"/in/a.ass\" -o -" << false << "";
        QTest::newRow("no -ass") << "mencoder \"/in/a.mkv\" -sub \"/t/a_tempSubVidrax.srt\" -o -" << false << "";
        // The options and the marker are all present, but the decoder is not mencoder, so nothing
        // may be removed.
        QTest::newRow("ffmpeg") << "ffmpeg -ass -sub \"/t/a_tempSubVidrax.ass\"" << false << "";
    }
    void temporarySubtitle()
    {
        QFETCH(QString, decoder);
        QFETCH(bool, keep);
        QFETCH(QString, removed);
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        creator.cleanUpTempSubtitle(decoder, QStringLiteral("/t"), QStringLiteral("/o"), keep, videoJobId);
        // An empty text in the removed column stands for no step at all.
        QCOMPARE(log.lines, removed.isEmpty() ? QStringList() : QStringList{"cleanUp job_17_12_3_01: " + removed});
    }


    // ---- encodes

    // The two-pass x264 list the call generator makes (with a QP file from
    // the chapters) becomes its sub-jobs; run as the job handler runs them,
    // the real ffmpeg and x264 write the stream the result list names.
    void x264TwoPassEncodeRunsForReal_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("intermediate files removed") << false;
        QTest::newRow("intermediate files kept") << true;
    }
    void x264TwoPassEncodeRunsForReal()
    {
        QFETCH(bool, keep);
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        DecoderCallFixture source(QStringLiteral("x264Model"), clip);
        source.setStream(QStringLiteral("VideoID"), QStringLiteral("0"));
        // 25 frames per second and the count of 50 give the 50/25 in the log lines, which
        // runSubJobs needs to cut out the calls.
        source.setStream(QStringLiteral("Frame rate"), QStringLiteral("25"));
        source.setStream(QStringLiteral("Frame count"), QStringLiteral("50"));
        source.setStream(QStringLiteral("Chapter selection"), QStringLiteral("1-2"));
        source.main.currentSourceTitle = QStringLiteral("1");
        source.main.videoHandling = QStringLiteral("x264");
        source.misc.preferFFmpeg = true;
        source.output = work.filePath(QStringLiteral("film.mkv"));
        source.tempFolder = work.path();
        source.misc.defaultTempPath = work.path();
        GenericModel chapters(QStringLiteral("ChapterModel"));
        // Two chapters, at 0 and 1 second, as material for the QP file that is switched on in the
        // settings below.
        chapters.addStringField(QStringLiteral("chapters"),
                                QStringLiteral("Source_1 :*: 00:00:00.000 :*: Opening :*: x ### Source_1 :*: "
                                               "00:00:01.000 :*: Closing :*: x"));
        x264Model model;
        // The internal decoder is turned off so that the list has a separate decoder call whose
        // output is piped into x264.
        applyX264Settings(model, {{"encodingTyp", x264RateControlModes.at(0)}, {"bitrate", 300},
                                  {"createQpFile", true}, {"preferX264sInternalDecoder", false},
                                  {"videoWidth", "320"}, {"videoHeight", "240"}, {"videoFramerate", "25"}});
        VideoCallContext context = source.context();
        context.model = &model;
        context.chapterModel = &chapters;
        bool flag = true;
        const QStringList list = generateX264Call(context, flag);
        // The generated list has a fixed shape here. A change in the generator shows up at this
        // line and not as a confusing error in the ids below.
        QVERIFY2(list.size() == 6, qPrintable(list.join('\n')));

        VideoJobCreator creator(nullptr, 3, clip, source.output, QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list, work.path(), keep, source.misc,
                                       {QStringLiteral("KEEP:/in/audio.ac3 ### x")});
        // The counter starts at 3: the created file gets 04, the first pass 05 and the second pass
        // 06. That is why the encoded file is film_job_17_12_3_06.264.
        QVERIFY(log.idsRiseWithoutGaps(4));
        // As many reports as ids: in this list each number drawn belongs to a sub-job.
        QCOMPARE(log.counters.size(), log.ids.size());
        // Only the first three steps are the same in both rows; what comes after them depends on
        // whether intermediate files are kept.
        QCOMPARE(log.kinds().mid(0, 3), QStringList({"create", "video", "video"}));
        QCOMPARE(log.kinds().contains(QStringLiteral("cleanUp")), !keep);
        const QString encoded = work.filePath(QStringLiteral("film_job_17_12_3_06.264"));
        QCOMPARE(run.result, QStringList({infosOf(list.first()), encoded}));

        // The removals are logged but not carried out by runSubJobs. The files they name are
        // therefore still on disk for the checks below.
        const QString failure = runSubJobs(log.lines, work.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QJsonObject video =
            TestMedia::probe(encoded).value(QStringLiteral("streams")).toArray().first().toObject();
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        // Every removed file is one the job wrote.
        for (const QString &line : log.lines) {
            if (line.startsWith(QLatin1String("cleanUp"))) {
                const QString file = unquotePath(line.section(QStringLiteral(": "), 1));
                // A file with the job's id in its name was made by this job, so neither the source
                // nor another file of the user can be among the removals.
                QVERIFY2(file.contains(QLatin1String("job_17_12_3_0")), qPrintable(line));
                // Naming a file that does not exist would mean that the removal and the step
                // writing the file disagree about its name.
                QVERIFY2(QFileInfo::exists(file), qPrintable(line + '\n' + log.lines.join('\n') + '\n' + QDir(work.path()).entryList().join(',')));
            }
        }
    }

    // A passed-through stream is extracted, then encoded from the extracted
    // file named by the extraction sub-job's id; the extracted file is
    // removed after the encode unless intermediate files are kept. All runs
    // for real.
    void extractThenEncodeRunsForReal_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("removed") << false;
        QTest::newRow("kept") << true;
    }
    void extractThenEncodeRunsForReal()
    {
        QFETCH(bool, keep);
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString temp = work.filePath(QStringLiteral("temp 1.0"));
        QVERIFY(QDir().mkpath(temp));
        const QString extracted = temp + QStringLiteral("/movie.264");
        const QString output = temp + QStringLiteral("/film.264");
        // Two lists in one: the CUSTOM entry ends the passthrough part and starts the encode. The
        // decoder call has the SUBJOBID placeholder, because the extraction's id is not known
        // while the list is generated.
        const QStringList list{
            videoInfoEntry(QStringLiteral("PASSTHROUGH"), {}),
            toolEntry({"mkvextract", "tracks", clip, "0:" + extracted}, extracted),
            videoInfoEntry(QStringLiteral("CUSTOM"), {{CallInfo::Output, quotePath(work.filePath("film.mkv"))}}),
            CommandText::join({"ffmpeg", "-v", "error", "-i", temp + "/movie_SUBJOBID.264", "-f", "yuv4mpegpipe",
                               "-"}),
            QStringLiteral("x264 --preset ultrafast --crf 30 --demuxer y4m --output ") + quotePath(output)
                + QStringLiteral(" -"),
            quotePath(output)};
        VideoJobCreator creator(nullptr, 0, clip, work.filePath(QStringLiteral("film.mkv")), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list, temp, keep);
        QVERIFY(log.idsRiseWithoutGaps(1));
        // The extraction gets 01 and the encode 02. The decoder has to read the file with 01 in
        // its name, the one the extraction wrote.
        const QString extractedWithId = temp + QStringLiteral("/movie_job_17_12_3_01.264");
        const QString encoded = temp + QStringLiteral("/film_job_17_12_3_02.264");
        // The result belongs to the encode: its info entry comes from index 2 of the list, and the
        // extracted stream, used up by the encode, is not named.
        QCOMPARE(run.result, QStringList({infosOf(list.at(2)), encoded}));
        QStringList kinds{"video", "video"};
        if (!keep)
            kinds << "cleanUp";
        QVERIFY2(log.kinds() == kinds, qPrintable(log.lines.join('\n')));
        if (!keep)
            QCOMPARE(log.lines.last(), "cleanUp job_17_12_3_03: " + extractedWithId);

        const QString failure = runSubJobs(log.lines, work.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The extracted file exists in both rows, because runSubJobs skips the cleanUp step.
        QVERIFY(QFileInfo(extractedWithId).size() > 0);
        const QJsonObject video =
            TestMedia::probe(encoded).value(QStringLiteral("streams")).toArray().first().toObject();
        // The encoded file has the clip's width, so the encoder received real frames from the
        // extracted stream.
        QCOMPARE(video.value(QStringLiteral("width")).toInt(), 320);
    }


    // The encode reads the extracted stream by the id of the sub-job that
    // wrote it, whatever the job's id looks like.
    void encodeReadsTheExtractedStreamById_data()
    {
        QTest::addColumn<QString>("parentId");
        QTest::addColumn<QString>("stretch");
        QTest::addColumn<QString>("read");
        QTest::newRow("job id with three _") << "job_17_12_3" << "" << "/t/c.track_4113_job_17_12_3_02.264";
        QTest::newRow("job id with one _") << "job_5" << "" << "/t/c.track_4113_job_5_02.264";
    }
    void encodeReadsTheExtractedStreamById()
    {
        QFETCH(QString, parentId);
        QFETCH(QString, stretch);
        QFETCH(QString, read);
        // The meta file takes 01, tsMuxeR 02 and the rename 03. SUBJOBID has to become the id in
        // the stream's final name, 02, and not the id drawn last.
        const QStringList list{
            videoInfoEntry(QStringLiteral("PASSTHROUGH"), {{CallInfo::Stretch, stretch}}),
            "GENERATE :*: /t/c_JOBID.meta :*: MUXOPT",
            "tsMuxeR \"/t/c_JOBID.meta\" \"/t/\" ### /t/c.track_4113.264", "DELETE :*: /t/c_JOBID.meta",
            videoInfoEntry(QStringLiteral("CUSTOM"), {{CallInfo::Output, "\"/o/film.mkv\""}}),
            QStringLiteral("ffmpeg -i \"/t/c.track_4113_SUBJOBID.264\" -f yuv4mpegpipe -"),
            QStringLiteral("x264 --crf 20 --demuxer y4m --output \"/t/film.264\" -"),
            QStringLiteral("\"/t/film.264\"")};
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        QSignalSpy videos(&creator, &VideoJobCreator::newVideoJob);
        QStringList audio;
        double a, w, h, r, l;
        QStringList attachments;
        // The helper createJob works with the shared job id only, so the creator is called
        // directly to vary it.
        creator.createJob(audio, list, a, w, h, r, l, MiscModelJobElement(), attachments, QStringLiteral("/t"),
                          QStringLiteral("/o"), parentId, QString(), QString(), false, nullptr);
        QCOMPARE(videos.size(), 2);
        // The second video sub-job is the encode, and its first signal argument is the call.
        const QString encode = videos.at(1).at(0).toString();
        // The part before the pipe is the decoder: ffmpeg, -i and then the file it reads, at index
        // 2.
        QCOMPARE(CommandText::splitArguments(encode.section(QStringLiteral(" | "), 0, 0)).value(2), read);
    }


    // An encode through a script: the script is written first (with the
    // job's id in place of its placeholder), the decoder reads it, and it is
    // removed after the encode unless intermediate files are kept.
    void encodeThroughAScript_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("removed") << false;
        QTest::newRow("kept") << true;
    }
    void encodeThroughAScript()
    {
        QFETCH(bool, keep);
        // Three things are replaced: SCRIPTID_:_ in the script by the job's id, the script word in
        // the decoder call by the quoted path, and the output by its tagged name. The blanks
        // around the script text are trimmed away.
        const QStringList list{
            videoInfoEntry(QStringLiteral("CUSTOM"), {{CallInfo::Output, "\"/o/film.mkv\""},
                                                      {CallInfo::Input, "\"/in/my clip.mkv\""},
                                                      {CallInfo::Script, " LoadPlugin(\"x\")\nid=\"SCRIPTID_:_\" "}}),
            QStringLiteral("ffmpeg -i GENERATED_AVISYNTHINPUTSCRIPT -f yuv4mpegpipe -"),
            QStringLiteral("x264 --crf 20 --demuxer y4m --output \"/t/film.264\" -"), QStringLiteral("\"/t/film.264\"")};
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list, QStringLiteral("/t"), keep);
        // The script is named after the parent job and not after a sub-job, unlike the encoded
        // file, which has 02 in its name.
        const QString script = QStringLiteral("/t/encodingTempAvisynthSkript_job_17_12_3.avs");
        QCOMPARE(run.result, QStringList({infosOf(list.first()), QStringLiteral("/t/film_job_17_12_3_02.264")}));
        // The creation names the script quoted.
        QStringList expected{"create job_17_12_3_01: " + quotePath(script) + " ### LoadPlugin(\"x\")\nid=\"job_17_12_3\"",
                             "video job_17_12_3_02: ffmpeg -i \"" + script
                                 + "\" -f yuv4mpegpipe - | x264 --crf 20 --demuxer y4m --output "
                                   "\"/t/film_job_17_12_3_02.264\" - | 50/25 | "};
        // The removal takes the plain path, while the creation above has it in quotes. Its id, 03,
        // comes after the encode, which still needs the script.
        if (!keep)
            expected << "cleanUp job_17_12_3_03: " + script;
        QCOMPARE(log.lines, expected);
    }


    // Blanks before the encode entry do not hide it.
    void leadingBlanksStillEncode()
    {
        const QString infos = videoInfoEntry(QStringLiteral("CUSTOM"), {{CallInfo::Container, "mp4"},
                                                                        {CallInfo::TargetSizeTwoPass, "true"},
                                                                        {CallInfo::BFrames, "true"},
                                                                        {CallInfo::TargetSize, "350"}});
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mp4"));
        VideoSubJobLog log(creator);
        // The list has no encoder call, so the size adjustment is the one trace that the encode
        // branch was taken despite the blanks. The audio entry is a bare path without a prefix.
        createJob(creator, {QStringLiteral("  ") + infos, QStringLiteral("ffmpeg -i \"/in/a.mkv\" -")},
                  QStringLiteral("/t"), false, MiscModelJobElement(), {QStringLiteral("/t/a.aac")});
        QCOMPARE(log.lines, QStringList{"recalc job_17_12_3_01: /t/a.aac | 50/25 | mp4;true;350"});
    }

    // After an extraction the encode's own intermediate files are removed
    // even when intermediate files are kept; the extracted stream stays.
    void extractThenEncodeRemovesTheEncodesFilesOnly()
    {
        // The placeholder stands inside the script text here and not in the decoder call. It has
        // to be replaced there as well, or the script would open a file that does not exist.
        const QStringList list{
            videoInfoEntry(QStringLiteral("PASSTHROUGH"), {}),
            toolEntry({"ffmpeg", "-i", "/in/a.ts", "-c", "copy", "/t/a.264"}, "/t/a.264"),
            videoInfoEntry(QStringLiteral("CUSTOM"), {{CallInfo::Output, "\"/o/film.mkv\""},
                                                      {CallInfo::Script, "src=\"/t/a_SUBJOBID.264\""}}),
            QStringLiteral("ffmpeg -i GENERATED_AVISYNTHINPUTSCRIPT -f yuv4mpegpipe -"),
            QStringLiteral("x264 --crf 20 --demuxer y4m --output \"/t/film.264\" -"), QStringLiteral("\"/t/film.264\"")};
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        // Intermediate files are to be kept. In encodeThroughAScript that leaves the script in
        // place; after an extraction it is removed all the same.
        createJob(creator, list, QStringLiteral("/t"), true);
        // The extraction is 01, the script 02, the encode 03 and the removal 04. There is one
        // removal only, so the extracted stream is left alone.
        QCOMPARE(log.kinds(), QStringList({"video", "create", "video", "cleanUp"}));
        QCOMPARE(log.lines.at(1), "create job_17_12_3_02: \"/t/encodingTempAvisynthSkript_job_17_12_3.avs\" ### "
                                  "src=\"/t/a_job_17_12_3_01.264\"");
        QCOMPARE(log.lines.at(3), QStringLiteral("cleanUp job_17_12_3_04: /t/encodingTempAvisynthSkript_job_17_12_3.avs"));
    }

    // An Xvid list's first pass stands where the decoder call would: the
    // walk starts there, so both passes become sub-jobs.
    void xvidPassesStartAtTheDecoderCall()
    {
        const QString stats = QStringLiteral("\"/t/film.stats\"");
        // Each mencoder call decodes and encodes on its own, so no decoder entry stands between
        // the info entry and the first pass. Skipping one entry as the decoder would lose pass 1.
        const QStringList list{
            videoInfoEntry(QStringLiteral("CUSTOM"), {{CallInfo::Container, "avi"}}),
            "mencoder \"/in/a.mkv\" -ovc xvid -xvidencopts pass=1:bitrate=900 -passlogfile " + stats + " -o NUL",
            "mencoder \"/in/a.mkv\" -ovc xvid -xvidencopts pass=2:bitrate=900 -passlogfile " + stats
                + " -o \"/t/film.avi\""};
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("avi"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list, QStringLiteral("/t"));
        QStringList videos;
        // Only the video lines are looked at, so the test does not depend on other steps the
        // creator may add.
        for (const QString &line : log.lines) {
            if (line.startsWith(QLatin1String("video")))
                videos << line;
        }
        QCOMPARE(videos.size(), 2);
        QVERIFY2(videos.at(0).contains(QLatin1String("pass=1")), qPrintable(videos.at(0)));
        QVERIFY2(videos.at(1).contains(QLatin1String("pass=2")), qPrintable(videos.at(1)));
        QVERIFY(log.idsRiseWithoutGaps(1));
        QCOMPARE(run.result.size(), 2);
        // Just the start of the name is compared, because the number behind it depends on how many
        // sub-jobs come before the second pass.
        QVERIFY2(run.result.at(1).startsWith(QLatin1String("/t/film_job_17_12_3_")), qPrintable(run.result.at(1)));
    }

    // A pass output that cannot be named refuses the source.
    void unnamedPassOutputRefusesTheSource()
    {
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        MessageRecorder messages;
        // The empty quotes stand where the output name should be, so there is nothing an id could
        // be added to.
        QString call = QStringLiteral("x264 --output \"\" -");
        QString second;
        QStringList result{QStringLiteral("INFOS")};
        QString rename;
        QString renamedTo;
        // False tells the caller to stop, and sourceRefused keeps that outcome for later queries.
        // The result list must not gain an entry for a file that cannot be written.
        QVERIFY(!creator.adjustForSecondPass(call, videoJobId, second, result, rename, renamedTo));
        QVERIFY(creator.sourceRefused());
        QCOMPARE(result, QStringList{QStringLiteral("INFOS")});
        QVERIFY(messages.contains(ERROR, QStringLiteral("FIX ME(2), please report!")));
    }


    // An encode whose output cannot be named gives no stream list at all.
    void refusedEncodeGivesNoStreams()
    {
        const QStringList list{videoInfoEntry(QStringLiteral("CUSTOM"), {{CallInfo::Output, "\"/o/film.mkv\""}}),
                               QStringLiteral("ffmpeg -i \"/in/a.mkv\" -f yuv4mpegpipe -"),
                               QStringLiteral("x264 --crf 20 --output \"\" -"), QStringLiteral("\"\"")};
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        MessageRecorder messages;
        const VideoRun run = createJob(creator, list);
        // Not even the info entry is returned. A list with that entry alone would look like a job
        // whose stream is merely absent.
        QVERIFY(run.result.isEmpty());
        QVERIFY(messages.contains(ERROR, QStringLiteral("FIX ME(2), please report!")));
        // The next source starts afresh.
        const VideoRun next = createJob(creator, {videoInfoEntry(QStringLiteral("PASSTHROUGH"), {}), "DUMH ### \"/in/b.avi\""});
        // The same creator handles the next source and returns the info entry and the kept file.
        // The refusal of the source before must therefore not carry over into this call.
        QCOMPARE(next.result.size(), 2);
    }

    // The source's own file, taken unchanged before an encode, is never
    // removed after it.
    void keptSourceIsNotRemovedAfterTheEncode()
    {
        // The decoder reads the source by its real path, without a placeholder, as no sub-job
        // writes it.
        const QStringList list{videoInfoEntry(QStringLiteral("PASSTHROUGH"), {}), "DUMH ### \"/in/a.264\"",
                               videoInfoEntry(QStringLiteral("CUSTOM"), {{CallInfo::Output, "\"/o/film.mkv\""}}),
                               QStringLiteral("ffmpeg -i \"/in/a.264\" -f yuv4mpegpipe -"),
                               QStringLiteral("x264 --crf 20 --demuxer y4m --output \"/t/film.264\" -"),
                               QStringLiteral("\"/t/film.264\"")};
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        VideoSubJobLog log(creator);
        const VideoRun run = createJob(creator, list, QStringLiteral("/t"));
        // Removing intermediate files is on by default in createJob, and still no cleanUp step may
        // follow, since the only input is the user's own file. Taking it unchanged draws no id, so
        // the encode gets 01.
        QCOMPARE(log.kinds(), QStringList{"video"});
        QCOMPARE(run.result, QStringList({infosOf(list.at(2)), QStringLiteral("/t/film_job_17_12_3_01.264")}));
    }

    // ---- splitting a passthrough-then-encode list

    void splitVideoCalls()
    {
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QStringLiteral("mkv"));
        // The third entry holds CUSTOM twice, to check that the word is replaced at each place and
        // not just at the start.
        const QStringList calls{"INFOS ### a", "mkvextract x ### /t/a.264", "CUSTOM ### b ### CUSTOM ### c",
                                "ffmpeg -i \"/t/a_SUBJOBID.264\"", "x264 --output \"/o/b.264\" -"};
        QStringList extraction;
        QStringList encode;
        // Both lists are filled through references: what stands before the CUSTOM entry goes to
        // the extraction, and the rest to the encode.
        creator.splitVideoCalls(calls, extraction, encode);
        QCOMPARE(extraction, calls.mid(0, 2));
        // The calls pass through unchanged. The SUBJOBID placeholder is still there, because the
        // id is known only once the extraction has been turned into sub-jobs.
        QCOMPARE(encode, QStringList({"INFOS ### b ### INFOS ### c", calls.at(3), calls.at(4)}));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestVideoJobs)
#include "tst_videojobs.moc"
