/*
 * Drives job creation from single string helpers up to whole requests whose jobs are run. The
 * static helpers of JobGeneration and VideoCallHandler are called directly with small data tables.
 * Whole requests go through Request, which owns the models that createJobs reads and collects the
 * records JobCreator signals. A change of currentVideoSource in the chapter model passes by signal
 * to the main tab, the current stream and videoInput, so a test can watch source switching on that
 * one model. The two-clip test runs the collected records with real tools; the other requests end
 * at the records, settings and messages they leave.
 */
#include "CreationFixture.h"

#include "calls/records/VideoCallContext.h"
#include "core/helpers/ProgramFiles.h"
#include "core/models/GlobalDataModel.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/ResourceTables.h"
#include "input/maintab/MainTabModel.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/creation/JobGeneration.h"
#include "jobs/creation/VideoCallHandler.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The program around one request: the main tab follows the chapter model's
// current source, and the current video stream follows the current source,
// as the main window arranges it.
struct Request
{
    // The clip list must not be empty: the first source is taken with front() here and again in
    // run().
    explicit Request(const QStringList &clips) : generation(nullptr)
    {
        // Each source sits behind a unique_ptr, so its address stays the same while the vector
        // grows. The stream and model pointers handed on later depend on that.
        for (const QString &clip : clips)
            sources.push_back(std::make_unique<X264CreationSource>(clip));
        chapters.addRangeField(QStringLiteral("currentVideoSource"), 1, 1, 100, 1);
        chapters.addStringField(QStringLiteral("chapters"), QString());
        // Qt calls the slots of a signal in the order they were connected. The main tab has
        // therefore taken over the new source before the lambda below changes the stream and
        // videoInput.
        QObject::connect(&chapters, &VidraxModel::changed, &mainTab, &MainTabModel::doUpdate);
        // The lambda keeps the address of this Request, so the object has to stay where it was
        // built for as long as the chapter model can signal.
        QObject::connect(&chapters, &VidraxModel::changed, [this](const VidraxModel *, const QSet<QString> &) {
            const int n = chapters.getInt(QStringLiteral("currentVideoSource"));
            // Source numbers start at 1 and the vector at 0. With two clips, number 2 gives
            // sources.at(1); 0 or 3 gives a null stream, which also empties videoInput below.
            StreamNode *stream = n >= 1 && n <= int(sources.size()) ? sources.at(n - 1)->stream : nullptr;
            generation.setCurrentVideoStream(stream);
            global.setValue(QStringLiteral("videoInput"), stream ? stream->input() : QString());
        });
        // The lambda runs on a change, and none has come yet. The starting state, the first stream
        // here and the first videoInput further down, is therefore set by hand.
        generation.setCurrentVideoStream(sources.front()->stream);
        // Set on the first source alone, since its filtering model is the one that run() passes to
        // createJobs.
        sources.front()->setFiltering(QStringLiteral("avisynth"), false);
        audio.addStringField(QStringLiteral("audioQueue"), QString());
        mainTab.setMaximum(QStringLiteral("currentSourceTitle"), int(clips.size()));
        mainTab.setValue(QStringLiteral("input"), clips.join(CommandText::fieldSeparator()));
        global.setValue(QStringLiteral("optimizeJobs"), false);
        global.setValue(QStringLiteral("preferFFmpeg"), true);
        global.setValue(QStringLiteral("videoInput"), clips.value(0));
        toolVersions.insert(QStringLiteral("mkvmerge"), QStringLiteral("74.0.0"));
        // This is how records reach the tests. They are kept in the order they were signalled,
        // which parentJobs() needs for its grouping.
        QObject::connect(&creator, &JobCreator::newJob, [this](const QString &record) { records << record; });
    }

    // The output goes both into the main tab and into the call, because the tab's field is also a
    // result: after a request with one name for two clips it holds the numbered names. The return
    // value is false when no source gave a job.
    bool run(const QString &output, const QString &videoHandling)
    {
        mainTab.setValue(QStringLiteral("output"), output);
        X264CreationSource &first = *sources.front();
        // The first source's models go in as the current ones; a later source's stream arrives
        // through the chapter model's signal. Among the encoder settings there are just those of
        // the first source's own model, so a request for x265 ends with the message about missing
        // settings.
        return generation.createJobs(mainTab.getString(QStringLiteral("input")), output, videoHandling, QString(),
                                     &mainTab, &first.filtering, &audio, &first.subtitles, &chapters, nullptr,
                                     &global, &first.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, &creator, toolVersions, firstSourceInProgress, attachments);
    }

    // The records of each parent job, in the order the parent jobs came.
    QList<QStringList> parentJobs() const
    {
        QList<QStringList> jobs;
        QString parent;
        for (const QString &record : records) {
            const QString id = Job::parentIdOf(Job(record).id());
            // A new list begins when the parent id differs from that of the record before. Parents
            // A, A, B give two lists, but A, B, A would give three, so interleaved parent jobs
            // show up as a wrong count in the tests.
            if (id != parent)
                jobs.append(QStringList());
            parent = id;
            jobs.last() << record;
        }
        return jobs;
    }

    // Members are destroyed from the last to the first, so generation goes before the creator, the
    // models and the sources it was given pointers to. Keep the sources at the top.
    std::vector<std::unique_ptr<X264CreationSource>> sources;
    MainTabModel mainTab;
    GlobalDataModel global;
    GenericModel chapters{QStringLiteral("ChapterModel")};
    GenericModel audio{QStringLiteral("AudioModel")};
    JobCreator creator;
    JobGeneration generation;
    QHash<QString, QString> toolVersions;
    // Handed to createJobs together with the request; it has to be false when the request is over,
    // which twoSourcesOneOutput checks.
    bool firstSourceInProgress = false;
    QStringList attachments;
    QStringList records;
};

} // namespace

class TestJobGeneration : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test and its data, so the resource tables are
    // loaded for all of them.
    void initTestCase() { loadResources(); }

    // Fewer outputs than sources: the first name numbered for every source
    // without one; names the user gave stay where they are.
    void numberedOutputNames_data()
    {
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<int>("sources");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one name, three sources")
            << QStringList{"/out/film.mkv"} << 3
            << QStringList{"/out/film_1.mkv", "/out/film_2.mkv", "/out/film_3.mkv"};
        QTest::newRow("no extension") << QStringList{"/out/film"} << 2 << QStringList{"/out/film_1", "/out/film_2"};
        // The last dot of the path belongs to the folder. Cutting there would give
        // "/out_1.d/film", so an extension counts only within the file name.
        QTest::newRow("dot only in the folder")
            << QStringList{"/out.d/film"} << 2 << QStringList{"/out.d/film_1", "/out.d/film_2"};
        // Replacing the text ".mkv" throughout the path would rename the folder too and give
        // "/x_1.mkv/film_1.mkv".
        QTest::newRow("extension text elsewhere in the path")
            << QStringList{"/x.mkv/film.mkv"} << 2 << QStringList{"/x.mkv/film_1.mkv", "/x.mkv/film_2.mkv"};
        // Only the third source lacks a name. It gets the first output's name and extension with
        // its own number, hence a_3.mkv: neither a_1.mkv nor anything taken from b.mp4.
        QTest::newRow("user's names kept") << QStringList{"/o/a.mkv", "/o/b.mp4"} << 3
                                           << QStringList{"/o/a.mkv", "/o/b.mp4", "/o/a_3.mkv"};
    }
    void numberedOutputNames()
    {
        QFETCH(QStringList, outputs);
        QFETCH(int, sources);
        QFETCH(QStringList, names);
        QCOMPARE(JobGeneration::numberedOutputNames(outputs, sources), names);
    }

    // One output for several sources: "_n" before the extension, again while
    // such a file exists; a name without extension ends too.
    void outputNameForSource_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::newRow("free") << "film.mkv" << QStringList{} << "film_2.mkv";
        // The suffix is the source's number and does not count up. A taken film_2.mkv leads to
        // film_2_2.mkv, since film_3.mkv would read as the output of a third source.
        QTest::newRow("taken once") << "film.mkv" << QStringList{"film_2.mkv"} << "film_2_2.mkv";
        QTest::newRow("taken twice") << "film.mkv" << QStringList{"film_2.mkv", "film_2_2.mkv"} << "film_2_2_2.mkv";
        QTest::newRow("no extension, taken") << "film" << QStringList{"film_2"} << "film_2_2";
    }
    void outputNameForSource()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QTemporaryDir dir;
        // Empty files are enough, as it is their existence that makes a name taken. Opening for
        // writing creates each one, and it is closed at the end of its round.
        for (const QString &file : existing) {
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(JobGeneration::outputNameForSource(dir.filePath(output), "2"), dir.filePath(name));
    }

    void filters()
    {
        // Entries are separated by " ### " and begin with their file. Both entries of a.mkv stay,
        // in their old order and with their own track numbers 0 and 2.
        QCOMPARE(JobGeneration::filterAudioQueueForSource("/m/a.mkv;0;ac3 ### /m/b.mkv;1;aac ### /m/a.mkv;2;dts",
                                                          "/m/a.mkv"),
                 QStringLiteral("/m/a.mkv;0;ac3 ### /m/a.mkv;2;dts"));
        // The container entry names no file and belongs to every source, so it stays. The video
        // entry goes because its last field is another input.
        QCOMPARE(JobGeneration::filterTagsForSource({"Container;t", "Video;x;eng;/m/b.mkv", "Audio;y;;/m/a.mkv"},
                                                    "/m/a.mkv"),
                 (QStringList{"Container;t", "Audio;y;;/m/a.mkv"}));
    }

    void videoTitleAndLanguage_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("titlePass");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("languagePass");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("result");
        // The fields of a video entry are kind, title, language and input. Here the title and the
        // language are empty, so either can be filled in.
        const QStringList base{"Container;t;;", "Video;;;/m/a.mkv", "Audio;x;/m/a.mkv"};
        QTest::newRow("nothing passed") << base << false << "T" << false << "eng" << base;
        QTest::newRow("both filled in place")
            << base << true << "T" << true << "eng"
            << QStringList{"Container;t;;", "Video;T;eng;/m/a.mkv", "Audio;x;/m/a.mkv"};
        // Title and language are decided separately: the title is taken and stays "Mine", while
        // the empty language still becomes "eng".
        QTest::newRow("user's title kept")
            << QStringList{"Video;Mine;;/m/a.mkv"} << true << "T" << true << "eng"
            << QStringList{"Video;Mine;eng;/m/a.mkv"};
        QTest::newRow("title without value is off")
            << base << true << "" << true << "eng"
            << QStringList{"Container;t;;", "Video;;eng;/m/a.mkv", "Audio;x;/m/a.mkv"};
        // The added entry goes to the end of the list. Its language field stays empty although
        // "eng" is given, because passing the language is off in this row.
        QTest::newRow("no video entry: one is added")
            << QStringList{"Container;t;;"} << true << "T" << false << "eng"
            << QStringList{"Container;t;;", "Video;T;;/m/a.mkv"};
    }
    void videoTitleAndLanguage()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, titlePass);
        QFETCH(QString, title);
        QFETCH(bool, languagePass);
        QFETCH(QString, language);
        QFETCH(QStringList, result);
        QCOMPARE(JobGeneration::passVideoTitleAndLanguage(entries, titlePass, title, languagePass, language,
                                                          "/m/a.mkv"),
                 result);
    }

    // The call table: what a generator returns follows the entries already
    // in the call list, under the source's key; nothing is stored for an
    // empty result or an unknown model.
    void storeCalls_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("returned");
        QTest::addColumn<bool>("stored");
        QTest::newRow("plain") << QStringList{} << QStringList{"INFOS", "x264 -"} << true;
        QTest::newRow("after play-list extraction")
            << QStringList{"e1", "e2"} << QStringList{"INFOS", "x264 -"} << true;
        // The two extraction calls alone are no reason to store anything: without an encoder call
        // they would give a job that encodes nothing.
        QTest::newRow("extraction but nothing to encode") << QStringList{"e1", "e2"} << QStringList{} << false;
    }
    void storeCalls()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, returned);
        QFETCH(bool, stored);
        MessageRecorder messages;
        // A copy goes into the call, so the expected value below can still be put together from
        // the untouched list.
        QStringList callList = before;
        VideoCallTable table;
        QCOMPARE(VideoCallHandler::storeCalls("x264", returned, callList, table, "2"), stored);
        if (stored) {
            QCOMPARE(table.keys(), QStringList{"Source_2"});
            QCOMPARE(table.value("Source_2"), before + returned);
            QVERIFY(messages.contains(LOG, "adding x264 calls for source: 2"));
        } else {
            QVERIFY(table.isEmpty());
            QVERIFY(messages.contains(ERROR, "No x264 video job could be made for this input."));
        }
    }

    void unknownModel()
    {
        X264CreationSource source(QStringLiteral("/m/a.mkv"));
        VideoCallContext context = source.context(); // the encoder stand-in is named x264Model
        // This name differs from the known x264Model in the case of its first letter alone, so the
        // row also shows that encoder names are compared exactly.
        GenericModel other(QStringLiteral("X264Model"));
        context.model = &other;
        MessageRecorder messages;
        bool first = true;
        QStringList calls;
        // An entry is there beforehand, so that a refused call which overwrote or removed it would
        // be noticed, not just one that added something.
        VideoCallTable table{{"Source_1", {"old"}}};
        QVERIFY(!VideoCallHandler::handleCall(first, calls, table, context));
        QCOMPARE(table.value("Source_1"), QStringList{"old"});
        QVERIFY(messages.contains(ERROR, "No video job could be made for the unknown encoder X264Model."));
    }

    // Two real clips and one output name: each source becomes its own parent
    // job, muxed into its own numbered output (past a file that already
    // holds the numbered name); the program ends on the source it started
    // on.
    void twoSourcesOneOutput_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("free names") << QStringList{} << QStringList{"film_1.mkv", "film_2.mkv"};
        QTest::newRow("second name taken") << QStringList{"film_2.mkv"} << QStringList{"film_1.mkv", "film_2_2.mkv"};
    }
    void twoSourcesOneOutput()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, outputs);
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The space in the name makes the second source depend on correct quoting in each call
        // that mentions it.
        const QString second = work.filePath("second clip.mkv");
        QVERIFY(QFile::copy(clip, second));
        for (const QString &file : existing) {
            QFile f(work.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString temp = work.filePath("temp");
        QVERIFY(QDir().mkpath(temp));

        Request request({clip, second});
        request.global.setValue(QStringLiteral("defaultTempPath"), temp);
        MessageRecorder messages;
        QVERIFY(request.run(work.filePath("film.mkv"), QStringLiteral("x264")));

        // Both rows expect the plain numbered names in the main tab. The step past an existing
        // film_2.mkv shows in the records alone, whose output is then film_2_2.mkv.
        QCOMPARE(request.mainTab.getString("output"),
                 work.filePath("film_1.mkv") + " :*: " + work.filePath("film_2.mkv"));
        // The box says in words what the names become.
        QCOMPARE(messages.texts(POPUP).filter("inputs share").value(0),
                 QStringLiteral("2 inputs share the one output name film.mkv, so each input gets a numbered output "
                                "of its own: film_1.mkv, film_2.mkv."));
        QCOMPARE(request.chapters.getInt("currentVideoSource"), 1);
        QVERIFY(!request.firstSourceInProgress);
        QVERIFY(messages.contains(SYSTEM, "enableGui"));

        const QList<QStringList> jobs = request.parentJobs();
        QCOMPARE(jobs.size(), 2);
        for (int n = 0; n < 2; ++n) {
            const QString output = work.filePath(outputs.at(n));
            // Each parent job has to be complete in itself, with its own two clean-up steps, so
            // that one can fail or be removed without the other.
            QCOMPARE(numbersAndKinds(jobs.at(n)),
                     (QStringList{"01_video", "02_create", "03_muxing", "04_cleanUp", "05_cleanUp"}));
            // All five records carry the final output, also those that write an intermediate file.
            for (const QString &record : jobs.at(n))
                QCOMPARE(Job(record).output(), output);
            // Each source decodes its own input.
            const QString video = Job(jobs.at(n).first()).call();
            // The path is looked for as one whole argument after splitting. A search in the text
            // would also accept a path broken apart at its space.
            QVERIFY2(CommandText::splitArguments(video).contains(n == 0 ? clip : second), qPrintable(video));
            const QString failure = runRecords(jobs.at(n), temp);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            // A size is asked for as well as existence, so an empty or barely begun file does not
            // pass as a muxed one.
            QVERIFY2(QFileInfo(output).size() > 1000, qPrintable(output));
        }
    }

    // A thumbnail interval longer than the 2 s source falls back to 5 s, for
    // this and later requests; "middle" leaves the setting alone.
    void thumbnailInterval_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("after");
        QTest::newRow("longer than the source") << "every" << 10 << 5;
        QTest::newRow("within the source") << "every" << 1 << 1;
        QTest::newRow("middle") << "middle" << 10 << 10;
    }
    void thumbnailInterval()
    {
        QFETCH(QString, type);
        QFETCH(int, frequency);
        QFETCH(int, after);
        Request request({QStringLiteral("/m/a.mkv")});
        request.global.setValue(QStringLiteral("generateThumbnails"), true);
        request.global.setValue(QStringLiteral("thumbnailFrequencyType"), type);
        request.global.setValue(QStringLiteral("thumbnailFrequency"), frequency);
        request.sources.front()->setFiltering(QStringLiteral("outputFramerate"), QStringLiteral("25"));
        MessageRecorder messages;
        // Nothing to encode, so nothing is queued.
        QVERIFY(!request.run(QStringLiteral("/o/a.mkv"), QStringLiteral("ignore")));
        QCOMPARE(request.global.getInt("thumbnailFrequency"), after);
        // The message is expected exactly where the value changes, which is the first row, from 10
        // to 5.
        QCOMPARE(messages.contains(LOG, "Thumbnail frequency to high, fallback to 5s."), after != frequency);
    }

    // A raw audio input has no video to encode: its source is handled as
    // "ignore" and no encoder call is attempted. Without audio to handle it
    // gets no jobs, which is said once; the other source's jobs are queued
    // all the same, and the request counts as done.
    void rawAudioInputIgnoresVideo()
    {
        Request request({QStringLiteral("/m/a.ac3"), QStringLiteral("/m/b.mkv")});
        // The constructor gave the first source a stream, which an .ac3 file would not have. It is
        // removed by hand; the switch to source 2 sets that source's stream through the signal.
        request.generation.setCurrentVideoStream(nullptr);
        MessageRecorder messages;
        QVERIFY(request.run(QStringLiteral("/o/a.mkv :*: /o/b.mkv"), QStringLiteral("x264")));
        QCOMPARE(messages.containing(LOG, "Video handling is taken as \"ignore\"").size(), 1);
        // The text without a number counts the attempts over both sources, and the next check
        // tells that the one attempt was for source 2.
        QCOMPARE(messages.containing(LOG, "adding x264 calls for source: ").size(), 1);
        QVERIFY(messages.contains(LOG, "adding x264 calls for source: 2"));
        QCOMPARE(request.parentJobs().size(), 1);
        // Comparing the whole list shows both that the message came once and that /o/b.mkv is not
        // named in it.
        QCOMPARE(messages.containing(ERROR, "No jobs were created"), QStringList{"No jobs were created for: /o/a.mkv"});
    }

    // A disc request never switches the program's current source; a file
    // request switches to every source and back.
    void sourceSwitching_data()
    {
        QTest::addColumn<bool>("dvd");
        QTest::addColumn<QList<int>>("sources");
        // The request starts on source 1, which is no change and gives no signal. Then come the
        // step to 2 and the return to 1.
        QTest::newRow("files") << false << QList<int>{2, 1};
        QTest::newRow("dvd") << true << QList<int>{};
    }
    void sourceSwitching()
    {
        QFETCH(bool, dvd);
        QFETCH(QList<int>, sources);
        Request request({QStringLiteral("/m/a.mkv"), QStringLiteral("/m/b.mkv")});
        request.mainTab.setValue(QStringLiteral("DVDSupport"), dvd);
        // The list is connected after the Request is built, so it holds the switches made during
        // run() and none from the setup.
        QList<int> seen;
        connect(&request.chapters, &VidraxModel::changed, this,
                [&] { seen << request.chapters.getInt(QStringLiteral("currentVideoSource")); });
        request.run(QStringLiteral("/o/a.mkv :*: /o/b.mkv"), QStringLiteral("ignore"));
        QCOMPARE(seen, sources);
    }

    // Sources that produce no jobs: re-encoding without an encoder model,
    // and video ignored with nothing else to do. The request fails, and one
    // ERROR names the outputs left without jobs.
    void sourcesWithoutJobs_data()
    {
        QTest::addColumn<QString>("videoHandling");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("no model") << "x265" << int(ERROR)
                                  << "No video job could be made for this input: the settings of its encoder are "
                                     "missing.";
        QTest::newRow("ignored") << "ignore" << int(LOG) << "No video or audio to handle -> nothing to do";
    }
    void sourcesWithoutJobs()
    {
        QFETCH(QString, videoHandling);
        QFETCH(int, type);
        QFETCH(QString, message);
        Request request({QStringLiteral("/m/a.mkv"), QStringLiteral("/m/b.mkv")});
        // Only as many sources as inputs, whatever the range says.
        request.mainTab.setMaximum(QStringLiteral("currentSourceTitle"), 5);
        request.mainTab.setValue(QStringLiteral("videoHandling"), videoHandling);
        MessageRecorder messages;
        QVERIFY(!request.run(QStringLiteral("/o/a.mkv :*: /o/b.mkv"), videoHandling));
        QVERIFY(request.records.isEmpty());
        // One message for each of the two sources, whereas the summary below comes once for the
        // whole request.
        QCOMPARE(messages.containing(MessageTypes(type), message).size(), 2);
        QCOMPARE(messages.containing(ERROR, "No jobs were created for: /o/a.mkv, /o/b.mkv").size(), 1);
        QCOMPARE(request.chapters.getInt("currentVideoSource"), 1);
        // There are as many names as inputs, so nothing is numbered and the user's text stays as
        // typed.
        QCOMPARE(request.mainTab.getString("output"), QStringLiteral("/o/a.mkv :*: /o/b.mkv"));
    }

    // An input that gives no job writes nothing into the output folder, also
    // where the refusal comes while its calls are made (an odd picture size,
    // an encoder without settings): the subtitle the program extracted for
    // it beside the output goes. A job that was made keeps it for its mux.
    void refusedWhileCallsAreMadeLeavesTheOutputFolder_data()
    {
        QTest::addColumn<QString>("videoHandling");
        QTest::addColumn<int>("outputWidth");
        QTest::addColumn<bool>("queued");
        // The width is the one difference from the last row: 321 is refused, 320 is queued. The
        // x265 row has a good width but no settings.
        QTest::newRow("odd picture size") << "x264" << 321 << false;
        QTest::newRow("encoder without settings") << "x265" << 320 << false;
        QTest::newRow("queued") << "x264" << 320 << true;
    }
    void refusedWhileCallsAreMadeLeavesTheOutputFolder()
    {
        QFETCH(QString, videoHandling);
        QFETCH(int, outputWidth);
        QFETCH(bool, queued);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString subtitle = folder.filePath(QStringLiteral("a_id_3_lang_en.srt"));
        QFile file(subtitle);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("1\n00:00:01,000 --> 00:00:02,000\nHi\n") > 0);
        file.close();
        // The subtitle is registered as a file of the program, with the call that can make it
        // again. Without this it would look like a file of the user's.
        ProgramFiles::add(subtitle);
        ProgramFiles::setRemakeCall(subtitle,
                                    QStringLiteral("mkvextract tracks \"/m/a.mkv\" 3:\"%1\"").arg(subtitle));
        // Checks the starting point: the subtitle is the one file in the folder, so an empty
        // folder later means that it was removed and nothing was added.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QFileInfo(subtitle).fileName()});

        Request request({QStringLiteral("/m/a.mkv")});
        X264CreationSource &source = *request.sources.front();
        QStringList entry = SubtitleQueue::blank();
        entry[SubtitleQueue::SubtitleFile] = subtitle;
        entry[SubtitleQueue::EmbedFlag] = QStringLiteral("false");
        entry[SubtitleQueue::VideoInput] = QStringLiteral("/m/a.mkv");
        source.subtitles.setValue(QStringLiteral("subtitleQueue"), SubtitleQueue::joinEntry(entry));
        source.setFiltering(QStringLiteral("outputWidth"), outputWidth);
        request.mainTab.setValue(QStringLiteral("videoHandling"), videoHandling);
        MessageRecorder messages;
        QCOMPARE(request.run(folder.filePath(QStringLiteral("a.mkv")), videoHandling), queued);
        QCOMPARE(request.records.isEmpty(), !queued);
        QCOMPARE(QFileInfo::exists(subtitle), queued);
        if (!queued)
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
        // The register is reached through static functions and outlives this row, so the entry is
        // taken out before the next one begins.
        ProgramFiles::remove(subtitle);
        ProgramFiles::setRemakeCall(subtitle, QString());
    }
};

QTEST_MAIN(TestJobGeneration)
#include "tst_jobgeneration.moc"
