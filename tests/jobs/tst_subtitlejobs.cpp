/*
 * Runs SubtitleJobCreator on hand-built subtitle queues and checks which sub-jobs it announces and
 * how it rewrites the data passed to it. The helpers write an info entry and queue entries as
 * text, and createJob() passes them in, collects the signals and returns the changed queue, video
 * calls and file lists as one SubtitleRun. The info entry comes first among the video calls and
 * supplies size, frame rate and input name. Extraction calls for missing files are registered in
 * ProgramFiles before the run. One test calls SubtitleQueueConverter directly.
 */
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/ProgramFiles.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/ResourceTables.h"
#include "jobs/creation/SubtitleJobCreator.h"
#include "subtitles/SubtitleQueueConverter.h"
#include "support/MessageRecorder.h"

#include <QtTest>

namespace {

// Both the info entry and the default owner of a queue entry use this name; an entry is kept when
// the two agree.
const QString input = QStringLiteral("/in/movie.mkv");
const QString subtitleTemp = QStringLiteral("/tmp/work");
// Separates the fields within one queue entry; whole entries are separated by " ### ".
const QString sep = QStringLiteral(":*,*:");

// Fields that are not set stay empty but still count, since the entry is read by position.
QString infoEntry(const QString &frames = QStringLiteral("2500/25"), const QString &width = QStringLiteral("720"))
{
    QStringList fields;
    for (int i = 0; i < 30; ++i)
        fields << QString();
    fields[0] = QStringLiteral("INFOS");
    fields[2] = QStringLiteral("25");
    // An empty width makes the entry incomplete, which incompleteInfoLeavesQueue relies on.
    fields[5] = width;
    fields[6] = QStringLiteral("576");
    // Length and frame rate in one field: the part after the slash is the rate, so "2500/25" gives
    // 25.
    fields[7] = frames;
    fields[8] = input;
    return fields.join(QStringLiteral(" ### "));
}

// A queue entry of 22 fields.
QString subtitle(const QString &path, bool deleteAfterMuxing = false, const QString &owner = input,
                 bool burnedIn = false)
{
    // The creator adds four more fields to each entry it keeps, so the positions up to 21 must
    // exist even when empty.
    QStringList fields;
    for (int i = 0; i < 22; ++i)
        fields << QString();
    fields[0] = path;
    fields[1] = burnedIn ? QStringLiteral("true") : QStringLiteral("false");
    fields[2] = QStringLiteral("UTF-8");
    fields[3] = QStringLiteral("false");
    fields[4] = deleteAfterMuxing ? QStringLiteral("true") : QStringLiteral("false");
    fields[5] = owner;
    fields[6] = QStringLiteral("false");
    fields[7] = QStringLiteral("false");
    return fields.join(sep);
}

// The entry marked for conversion of its pictures to VobSub.
QString markedForIdx(const QString &entry)
{
    // The split keeps empty parts, so index 21, the last of the 22 fields, is there to be set.
    QStringList fields = entry.split(sep);
    fields[21] = QStringLiteral("true");
    return fields.join(sep);
}

// What one run leaves behind: the arguments the creator changes in place, plus what its signals
// reported.
struct SubtitleRun
{
    QStringList videoCalls;
    QStringList toDelete;
    QString queue;
    // Starts at 25 so that a run without a rate has to overwrite it; the "no rate" row expects 0.
    double frameRate = 25;
    QStringList subtitleFiles;
    QStringList jobs; // "id: call"
    // The values announced by newSubJobCounter, in order, to show that numbers are used up without
    // gaps.
    QList<int> counters;
};

// The counter is the last number already taken: with the default of 3 the first sub-job becomes
// P_04.
SubtitleRun createJob(const QString &queue, const QString &output, const QStringList &videoCalls, bool itunes = false,
                      int counter = 3, bool mp4FFmpegMuxing = false)
{
    SubtitleRun run;
    run.videoCalls = videoCalls;
    run.queue = queue;
    MiscModelJobElement misc;
    misc.itunesCompatible = itunes;
    misc.mp4FFmpegMuxing = mp4FFmpegMuxing;
    SubtitleJobCreator creator(nullptr, output, counter);
    // The signals are emitted while createJob runs, so both connections must be made before it.
    // The lambdas write into run by reference, which works because run is declared before the
    // creator and outlives it.
    QObject::connect(&creator, &SubtitleJobCreator::newSubJobCounter, [&run](int value) { run.counters << value; });
    QObject::connect(&creator, &SubtitleJobCreator::newSubtitleJob,
                     [&run](const QString &call, const QString &tempPath, const QString &outputPath, const QString &id) {
                         // A failed comparison in here leaves only the lambda: the failure is
                         // recorded, the job is not added, and the calling test goes on.
                         QCOMPARE(tempPath, subtitleTemp);
                         QCOMPARE(outputPath, QStringLiteral("/out"));
                         run.jobs << id + QStringLiteral(": ") + call;
                     });
    creator.createJob(misc, run.videoCalls, output, run.toDelete, run.queue, run.frameRate, subtitleTemp,
                      QStringLiteral("/out"), QStringLiteral("P"), run.subtitleFiles);
    return run;
}

} // namespace

class TestSubtitleJobs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, ahead of the tests.
    void initTestCase() { loadResources(); } // the file-type lists
    void frameRateWithoutSubtitles_data();
    void frameRateWithoutSubtitles();
    void entriesCompleted_data();
    void entriesCompleted();
    void entryOfAnotherInputDropped();
    void entryOfAnInputHoldingAQuoteKept();
    void incompleteInfoLeavesQueue();
    void pictureSubtitlesForMp4();
    void textSubtitleToTimedText_data();
    void textSubtitleToTimedText();
    void textSubtitleKeptWhenFFmpegMuxesMp4_data();
    void textSubtitleKeptWhenFFmpegMuxesMp4();
    void burnedInLeftOut();
    void uncarriableNameRefused();
    void goneExtractedSubtitleExtractedFirst_data();
    void goneExtractedSubtitleExtractedFirst();
    void streamCopyOnlyIntoMatroska_data();
    void streamCopyOnlyIntoMatroska();
};

void TestSubtitleJobs::frameRateWithoutSubtitles_data()
{
    // The info entry's third field stays "25" in each row, so 23.976 and 0 can only come from the
    // frames field.
    QTest::addColumn<QString>("frames");
    QTest::addColumn<double>("frameRate");
    QTest::newRow("25") << "2500/25" << 25.0;
    QTest::newRow("23.976") << "1001/23.976" << 23.976;
    QTest::newRow("no rate") << "2500" << 0.0;
}

void TestSubtitleJobs::frameRateWithoutSubtitles()
{
    QFETCH(QString, frames);
    QFETCH(double, frameRate);
    MessageRecorder messages;
    // The frame rate has to be set even with no subtitles, while the subtitle steps are skipped,
    // as the missing trace messages show.
    const SubtitleRun run = createJob(QString(), QStringLiteral("/out/movie.mp4"), {infoEntry(frames), "x264 -"});
    QCOMPARE(run.frameRate, frameRate);
    QCOMPARE(run.jobs, QStringList());
    QCOMPARE(run.queue, QString());
    QVERIFY(!messages.contains(JOBS, QStringLiteral("Creating subtitle calls")));
    QVERIFY(!messages.contains(JOBS, QStringLiteral("Select current subtitle")));
}

void TestSubtitleJobs::entriesCompleted_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("itunes");
    QTest::addColumn<QString>("itunesFlag");
    // The flag needs both the setting and an mp4 output; either one alone gives "false".
    QTest::newRow("itunes mp4") << "/out/movie.mp4" << true << "true";
    QTest::newRow("itunes setting, mkv") << "/out/movie.mkv" << true << "false";
    QTest::newRow("plain mp4") << "/out/movie.mp4" << false << "false";
}

void TestSubtitleJobs::entriesCompleted()
{
    QFETCH(QString, output);
    QFETCH(bool, itunes);
    QFETCH(QString, itunesFlag);
    // .ssa is muxed as it is into both containers.
    const QString first = subtitle(QStringLiteral("/in/a.ssa"));
    // Flagged for deletion, yet toDelete stays empty below, because no conversion takes place for
    // this entry.
    const QString second = subtitle(QStringLiteral("/in/b.ssa"), true);
    const SubtitleRun run = createJob(first + " ### " + second, output, {infoEntry()}, itunes);
    // The four fields added to each entry: width, height, frame rate and the iTunes flag.
    const QString completion = sep + "720" + sep + "576" + sep + "25" + sep + itunesFlag;
    QCOMPARE(run.queue, first + completion + " ### " + second + completion);
    // 22 fields from the helper plus the 4 added ones.
    QCOMPARE(run.queue.split(" ### ").first().split(sep).size(), 26);
    QCOMPARE(run.subtitleFiles, (QStringList{"/in/a.ssa", "/in/b.ssa"}));
    QCOMPARE(run.jobs, QStringList());
    QCOMPARE(run.toDelete, QStringList());
}

void TestSubtitleJobs::entryOfAnotherInputDropped()
{
    MessageRecorder messages;
    const QString own = subtitle(QStringLiteral("/in/a.ass"));
    const QString foreign = subtitle(QStringLiteral("/in/other.ass"), false, QStringLiteral("/in/other.mkv"));
    // An empty entry between them is no subtitle at all.
    const SubtitleRun run = createJob(foreign + " ###  ### " + own, QStringLiteral("/out/movie.mkv"), {infoEntry()});
    QCOMPARE(run.subtitleFiles, QStringList{"/in/a.ass"});
    QCOMPARE(run.queue, own + sep + "720" + sep + "576" + sep + "25" + sep + "false");
    // One popup for the two dropped entries: the foreign one is reported, the empty one passes in
    // silence.
    QCOMPARE(messages.texts(POPUP).size(), 1);
    QVERIFY(messages.contains(POPUP, QStringLiteral("belongs to /in/other.mkv not to /in/movie.mkv")));
}

// The queue writes such an input name escaped; the entry is still the
// input's own.
void TestSubtitleJobs::entryOfAnInputHoldingAQuoteKept()
{
    // The name holds both quotes and the " ### " that separates entries. Written raw it would
    // break the info entry and the queue apart, so each side carries it in written form, by
    // joinEntry and by quote, and the two must still be recognised as the same file.
    const QString odd = QStringLiteral("/in/say \"hi\" ### now.mkv");
    QStringList values = SubtitleQueue::blank();
    values[SubtitleQueue::SubtitleFile] = QStringLiteral("/in/a.ass");
    values[SubtitleQueue::EmbedFlag] = QStringLiteral("false");
    values[SubtitleQueue::VideoInput] = odd;
    QStringList info = infoEntry().split(QStringLiteral(" ### "));
    info[8] = CommandText::quote(odd);
    MessageRecorder messages;
    const SubtitleRun run = createJob(SubtitleQueue::joinEntry(values), QStringLiteral("/out/movie.mkv"),
                                      {info.join(QStringLiteral(" ### "))});
    QCOMPARE(run.subtitleFiles.size(), 1);
    QVERIFY2(messages.texts(POPUP).isEmpty(), qPrintable(messages.texts(POPUP).join('\n')));
}

void TestSubtitleJobs::incompleteInfoLeavesQueue()
{
    MessageRecorder messages;
    const QString entry = subtitle(QStringLiteral("/in/a.ass"));
    // Without a width the entry can't be completed, so the queue must come back exactly as it went
    // in, with an error, rather than half filled.
    const SubtitleRun run = createJob(entry, QStringLiteral("/out/movie.mkv"), {infoEntry("2500/25", QString())});
    QCOMPARE(run.queue, entry);
    QVERIFY(messages.contains(ERROR, QStringLiteral("Internal error creating subtitle call for:")));
}

void TestSubtitleJobs::pictureSubtitlesForMp4()
{
    // Both entries are marked for conversion, but just the first is flagged for deletion; the
    // space in the second name checks the quoting.
    const QString queue = markedForIdx(subtitle(QStringLiteral("/in/a.sup"), true)) + " ### "
                          + markedForIdx(subtitle(QStringLiteral("/in/my b.sup"), false));
    // The video calls name the pictures; a longer name that merely starts
    // with one of them is another file and stays.
    const QStringList calls{infoEntry(), "ffmpeg -i \"/in/a.sup\" -i \"/in/a.sup.bak\" -i \"/in/my b.sup\" out",
                            "mencoder -sub \"/in/my b.sup\" x"};
    const SubtitleRun run = createJob(queue, QStringLiteral("/out/movie.mp4"), calls);
    // Each result goes to the temp folder under the source's base name, numbered on from 3.
    QCOMPARE(run.jobs, (QStringList{
                           "P_04: bdsup2sub++ --resolution pal --output \"/tmp/work/a.sub\" \"/in/a.sup\"",
                           "P_05: bdsup2sub++ --resolution pal --output \"/tmp/work/my b.sub\" \"/in/my b.sup\""}));
    QCOMPARE(run.counters, (QList<int>{4, 5}));
    // Only the file the user flagged goes after muxing.
    QCOMPARE(run.toDelete, QStringList{"/in/a.sup"});
    // Video calls get the .sub file in place of the .sup, whereas the muxing queue checked below
    // gets the .idx. Replacing without regard to the closing quote would also damage
    // "/in/a.sup.bak".
    QCOMPARE(run.videoCalls.at(1), QStringLiteral("ffmpeg -i \"/tmp/work/a.sub\" -i \"/in/a.sup.bak\" "
                                                  "-i \"/tmp/work/my b.sub\" out"));
    QCOMPARE(run.videoCalls.at(2), QStringLiteral("mencoder -sub \"/tmp/work/my b.sub\" x"));
    // The info entry shares the list with the calls but must pass through the replacement
    // untouched.
    QCOMPARE(run.videoCalls.at(0), infoEntry());
    const QStringList muxed = run.queue.split(" ### ");
    QCOMPARE(muxed.size(), 2);
    QCOMPARE(muxed.at(0).split(sep).first(), QStringLiteral("/tmp/work/a.idx"));
    QCOMPARE(muxed.at(1).split(sep).first(), QStringLiteral("/tmp/work/my b.idx"));
}

void TestSubtitleJobs::textSubtitleToTimedText_data()
{
    QTest::addColumn<bool>("deleteAfterMuxing");
    QTest::addColumn<bool>("forced");
    // The forced flag takes no part in what is kept or deleted; this row expects the same result
    // as the one before.
    QTest::newRow("user's file kept") << false << false;
    QTest::newRow("user's file kept, forced track") << false << true;
    QTest::newRow("file flagged for deletion") << true << false;
}

void TestSubtitleJobs::textSubtitleToTimedText()
{
    QFETCH(bool, deleteAfterMuxing);
    QFETCH(bool, forced);
    QStringList fields = subtitle(QStringLiteral("/in/film_lang_de.srt"), deleteAfterMuxing).split(sep);
    fields[3] = forced ? QStringLiteral("true") : QStringLiteral("false");
    // A counter of 8 makes the sub-job P_09, and that id goes into the name of the converted file.
    const SubtitleRun run = createJob(fields.join(sep), QStringLiteral("/out/movie.mp4"), {infoEntry()}, false, 8);
    // Named after its sub-job, so jobs sharing the folder never meet.
    const QString converted = QStringLiteral("/tmp/work/P_09_lang_de.ttxt");
    QCOMPARE(run.jobs.size(), 1);
    // The sub-job's call is a queue entry with the new file put in front of the source, and the
    // queue entry begins the same way. The "_lang_de" part of the name is carried over, while
    // "film" gives way to the id.
    QVERIFY(run.jobs.first().startsWith("P_09: " + converted + sep + "/in/film_lang_de.srt" + sep));
    QVERIFY(run.queue.startsWith(converted + sep + "/in/film_lang_de.srt" + sep));
    QVERIFY(!run.queue.contains(QStringLiteral("film_lang_de.ttxt")));
    // The converted file is a by-product and goes in either case; the source is added, ahead of
    // it, just when flagged.
    QStringList toDelete{converted};
    if (deleteAfterMuxing)
        toDelete.prepend(QStringLiteral("/in/film_lang_de.srt"));
    QCOMPARE(run.toDelete, toDelete);
    // This list names the source, not the converted file.
    QCOMPARE(run.subtitleFiles, QStringList{"/in/film_lang_de.srt"});
}

void TestSubtitleJobs::textSubtitleKeptWhenFFmpegMuxesMp4_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("deleteAfterMuxing");
    QTest::newRow("srt") << QStringLiteral("/in/film_lang_de.srt") << false;
    QTest::newRow("ass, flagged for deletion") << QStringLiteral("/in/film.ass") << true;
    QTest::newRow("sub") << QStringLiteral("/in/film.sub") << false;
}

// Without MP4Box no timed text is made: ffmpeg copies the subtitle beside
// the mp4 under its own name, so the entry is muxed as it came.
void TestSubtitleJobs::textSubtitleKeptWhenFFmpegMuxesMp4()
{
    QFETCH(QString, path);
    QFETCH(bool, deleteAfterMuxing);
    const QString entry = subtitle(path, deleteAfterMuxing);
    // Same output and counter as in the timed text test; the last argument, which has ffmpeg mux
    // the mp4, makes the difference.
    const SubtitleRun run = createJob(entry, QStringLiteral("/out/movie.mp4"), {infoEntry()}, false, 8, true);
    QCOMPARE(run.jobs, QStringList());
    // No number is used up when there is nothing to convert.
    QCOMPARE(run.counters, QList<int>());
    QVERIFY(!run.queue.contains(QStringLiteral(".ttxt")));
    QCOMPARE(run.queue.split(sep).first(), path);
    // Stays empty for the flagged row too.
    QCOMPARE(run.toDelete, QStringList());
    QCOMPARE(run.subtitleFiles, QStringList{path});
}

void TestSubtitleJobs::burnedInLeftOut()
{
    const QString burned = subtitle(QStringLiteral("/in/a.sup"), false, input, true);
    const QString muxed = subtitle(QStringLiteral("/in/b.ass"));
    QStringList replacements;
    // Calls the converter by itself, so the entry comes back without the four fields that the
    // creator adds later.
    const SubtitleConversions map =
        SubtitleQueueConverter::convertSubtitleQueue("mkv", burned + " ### " + muxed, 25, subtitleTemp, replacements);
    QCOMPARE(map.value("SUBQUEUE"), QStringList{muxed});
    // A burned-in picture subtitle must not start a conversion either, besides being missing from
    // the muxing queue.
    QCOMPARE(map.value("GENERATE"), QStringList());
    QCOMPARE(replacements, QStringList());
}

void TestSubtitleJobs::uncarriableNameRefused()
{
    MessageRecorder messages;
    // The line break in the first name can't be carried in a call, so that entry is refused while
    // the one after it is still converted.
    const QString queue = markedForIdx(subtitle(QStringLiteral("/in/a\nb.sup"))) + " ### "
                          + markedForIdx(subtitle(QStringLiteral("/in/c.sup")));
    const SubtitleRun run = createJob(queue, QStringLiteral("/out/movie.mp4"), {infoEntry(), "x264 \"/in/c.sup\""});
    // The refused entry takes no number: the second entry becomes P_04, not P_05.
    QCOMPARE(run.jobs, QStringList{"P_04: bdsup2sub++ --resolution pal --output \"/tmp/work/c.sub\" \"/in/c.sup\""});
    QVERIFY(!run.queue.contains(QStringLiteral("a\nb")));
    QVERIFY(messages.contains(ERROR, QStringLiteral("can't be converted")));
}

// Extracted from the input while it was analysed and deleted by an earlier
// job's clean-up: the job extracts it again before anything reads it.
void TestSubtitleJobs::goneExtractedSubtitleExtractedFirst_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QStringList>("jobs"); // beginnings of the sub-jobs, in their order

    const QString gone = QStringLiteral("/in/movie_id_3_lang_en.srt");
    const QString extraction = QStringLiteral("P_04: mkvextract tracks \"/in/movie.mkv\" 3:\"/in/movie_id_3_lang_en.srt\"");
    // The second subtitle has no registered call, so it adds no sub-job.
    QTest::newRow("into mkv") << "/out/movie.mkv" << QStringList{subtitle(gone), subtitle("/in/film.ssa")}
                              << QStringList{extraction};
    // The order matters because the conversion reads the extracted file. Extraction takes 04, so
    // the converted file is named after 05.
    QTest::newRow("into mp4: extracted before it is converted")
        << "/out/movie.mp4" << QStringList{subtitle(gone)}
        << QStringList{extraction, "P_05: /tmp/work/P_05_lang_en.ttxt" + sep + gone + sep};
    QTest::newRow("named twice: extracted once")
        << "/out/movie.mkv" << QStringList{subtitle(gone), subtitle(gone)} << QStringList{extraction};
    // Burned-in entries are not muxed, but their file has to exist all the same.
    QTest::newRow("burned in: extracted as well")
        << "/out/movie.mkv" << QStringList{subtitle(gone, false, input, true)} << QStringList{extraction};
    QTest::newRow("another input's entry: left out")
        << "/out/movie.mkv" << QStringList{subtitle(gone, false, QStringLiteral("/in/other.mkv"))} << QStringList();
    // Nothing is registered for this name, so there is no call that could bring the file back.
    QTest::newRow("a user's file that vanished: nothing to extract")
        << "/out/movie.mkv" << QStringList{subtitle("/in/gone_lang_de.srt")} << QStringList();
}

void TestSubtitleJobs::goneExtractedSubtitleExtractedFirst()
{
    QFETCH(QString, output);
    QFETCH(QStringList, queue);
    QFETCH(QStringList, jobs);
    // Registers how the file can be made again; the creator turns this call into the first
    // sub-job.
    ProgramFiles::setRemakeCall(QStringLiteral("/in/movie_id_3_lang_en.srt"),
                                QStringLiteral("mkvextract tracks \"/in/movie.mkv\" 3:\"/in/movie_id_3_lang_en.srt\""));
    MessageRecorder messages;
    const SubtitleRun run = createJob(queue.join(QStringLiteral(" ### ")), output, {infoEntry()});
    // Compared first, so that the loop below can't read past the end of the recorded jobs.
    QCOMPARE(run.jobs.size(), jobs.size());
    for (int i = 0; i < jobs.size(); ++i)
        QVERIFY2(run.jobs.at(i).startsWith(jobs.at(i)), qPrintable(run.jobs.at(i)));
    // The job's entry names the file where the extraction writes it.
    QCOMPARE(run.subtitleFiles.contains(QStringLiteral("/in/movie_id_3_lang_en.srt")), !jobs.isEmpty());
}

// A DVB subtitle the job copies into a Matroska file of its own goes into
// Matroska as it is; any other container leaves it out, said once, and its
// extraction never runs, while the other subtitles stay.
void TestSubtitleJobs::streamCopyOnlyIntoMatroska_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("mp4FFmpegMuxing");
    QTest::addColumn<bool>("kept");

    QTest::newRow("mkv") << "/out/movie.mkv" << false << true;
    // The container is recognised whatever the case of the suffix.
    QTest::newRow("MKV") << "/out/movie.MKV" << false << true;
    QTest::newRow("mp4 by MP4Box") << "/out/movie.mp4" << false << false;
    QTest::newRow("mp4 by ffmpeg") << "/out/movie.mp4" << true << false;
    QTest::newRow("m2ts") << "/out/movie.m2ts" << false << false;
    QTest::newRow("avi") << "/out/movie.avi" << false << false;
    QTest::newRow("webm") << "/out/movie.webm" << false << false;
}

void TestSubtitleJobs::streamCopyOnlyIntoMatroska()
{
    QFETCH(QString, output);
    QFETCH(bool, mp4FFmpegMuxing);
    QFETCH(bool, kept);
    const QString copy = QStringLiteral("/tmp/work/rec.track_258_lang_ger.mks");
    const QString call = QStringLiteral("ffmpeg -y -i \"/in/movie.mkv\" -map 0:i:258 -c copy -f matroska \"") + copy
                         + QLatin1Char('"');
    ProgramFiles::setRemakeCall(copy, call);
    MessageRecorder messages;
    const QString user = QStringLiteral("/in/film.sup");
    // The copied track stands beside a user's file without a registered call, so that leaving out
    // the first can be seen not to affect the second.
    const SubtitleRun run = createJob(subtitle(copy, true) + QStringLiteral(" ### ") + subtitle(user), output, {infoEntry()},
                                      false, 3, mp4FFmpegMuxing);
    // For a track that is left out, the registered extraction must not turn into a sub-job.
    QCOMPARE(run.jobs, kept ? QStringList{QStringLiteral("P_04: ") + call} : QStringList());
    QCOMPARE(run.queue.contains(copy), kept);
    // For mp4 this passes whatever the queue holds, so those rows say nothing about the .sup file
    // there.
    QVERIFY(run.queue.contains(user) || output.endsWith(QLatin1String(".mp4")));
    const QStringList leftOut = messages.containing(CONSOLE, "is left out: ");
    QCOMPARE(leftOut.size(), kept ? 0 : 1);
    // The message names the track without folder and ".mks", and the container by the output's own
    // suffix, for example "a .webm file can't hold it".
    if (!kept)
        QVERIFY2(leftOut.first().contains(QStringLiteral("rec.track_258_lang_ger is left out: a .")
                                          + QFileInfo(output).suffix() + QStringLiteral(" file can't hold it")),
                 qPrintable(leftOut.first()));
    // The call is kept by ProgramFiles and not by the run, so the row replaces it with an empty
    // one when done.
    ProgramFiles::setRemakeCall(copy, QString());
}

QTEST_GUILESS_MAIN(TestSubtitleJobs)
#include "tst_subtitlejobs.moc"
