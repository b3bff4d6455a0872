/*
 * Turns encoder command lists into numbered sub-jobs and compares those with the expected ids,
 * texts and stream names. A source object fills the models and has the generator write a list: an
 * information entry first, then the decoder and encoder calls; for encoders other than x264 and
 * Xvid the calls are written by hand after a generated information entry. Tests may edit entries
 * before the list goes through one job creator, whose recorder notes the resulting sub-jobs. Ids
 * count up from the creator's start value, so a step inserted early shifts the later names. Some
 * tests also run the recorded calls on a real clip.
 */
#include "SubJobRecorder.h"
#include "calls/DecoderCallFixture.h"

#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/RealModelFields.h"
#include "encoders/X264TestSettings.h"
#include "encoders/x264/x264Model.h"
#include "encoders/xvid/XvidModel.h"
#include "jobs/creation/EncoderSubJobTexts.h"
#include "jobs/creation/VideoJobCreator.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A source as job generation hands it to the x264 list builder.
struct X264Source : DecoderCallFixture
{
    // The default path is only text that ends up in the calls; tests that run x264 pass a real
    // clip instead.
    explicit X264Source(const QString &input = QStringLiteral("/media/clip.mkv"))
        : DecoderCallFixture(QStringLiteral("x264Model"), input)
    {
        setStream(QStringLiteral("VideoID"), QStringLiteral("0"));
        // 50 frames at 25 fps make a source of two seconds, so the chapters set below, at 0 s and
        // 1 s, both lie inside it.
        setStream(QStringLiteral("Frame rate"), QStringLiteral("25"));
        setStream(QStringLiteral("Frame count"), QStringLiteral("50"));
        setStream(QStringLiteral("Aspect ratio"), QStringLiteral("1.333"));
        main.currentSourceTitle = QStringLiteral("1");
        main.videoHandling = QStringLiteral("x264");
        main.mkvmergeVersion = QStringLiteral("74.0.0");
        // Mode 0 yields two passes, and tests that need one pass apply mode 4 on top of these
        // settings. With the internal decoder preferred, x264 opens the input file itself and its
        // sub-job has no pipe.
        applyX264Settings(model, {{"encodingTyp", x264RateControlModes.at(0)},
                                  {"bitrate", 300},
                                  {"createQpFile", true},
                                  {"preferX264sInternalDecoder", true},
                                  {"videoWidth", "320"},
                                  {"videoHeight", "240"},
                                  {"videoFramerate", "25"}});
    }
    // Must run before list(). The createQpFile setting alone gives no QP entry: a two-pass list
    // has five entries without chapters and six with them, and the QP file's creation then takes
    // the first id, moving the passes from P_05 and P_06 to P_06 and P_07.
    void withChapters()
    {
        setStream(QStringLiteral("Chapter selection"), QStringLiteral("1-2"));
        chapters.addStringField(QStringLiteral("chapters"),
                                QStringLiteral("Source_1 :*: 00:00:00.000 :*: a :*: x ### Source_1 :*: "
                                               "00:00:01.000 :*: b :*: x"));
    }
    QStringList list()
    {
        // The context gets pointers to this object's own chapter and x264 models, so settings
        // applied to them before the call show up in the generated list.
        VideoCallContext c = context();
        c.chapterModel = &chapters;
        c.model = &model;
        bool flag = true;
        QStringList result = generateX264Call(c, flag);
        // An empty result is handed back as it is, because first() needs at least one entry. Tests
        // that index into the list therefore compare its size first where the layout matters.
        if (!result.isEmpty()) {
            // Job creation sees the information entry as the video job creator rewrote it.
            QStringList infos = splitCallInfos(result.first());
            infos[CallInfo::Kind] = QStringLiteral("INFOS");
            result[0] = joinCallInfos(infos);
        }
        return result;
    }
    x264Model model;
    GenericModel chapters{QStringLiteral("ChapterModel")};
};

// Replaces one field of the information entry by splitting, changing and joining it again. The
// list is taken by value, so the caller's list stays as it was and the result has to be assigned.
// The list must not be empty and the index must lie within the fields of that entry.
QStringList withField(QStringList list, int index, const QString &value)
{
    QStringList infos = splitCallInfos(list.first());
    infos[index] = value;
    list[0] = joinCallInfos(infos);
    return list;
}

// Splits a call into arguments with the quotes taken off, so a quoted path can be compared with
// its plain form.
QStringList argumentsOf(const QString &call)
{
    return CommandText::splitArguments(call);
}

// The sub-jobs and the stream list of one encode list.
struct Encode
{
    // The first sub-job gets the number after the counter, with two digits: the default 4 leads to
    // P_05. The recorder is built on the creator before anything runs, so it sees the sub-jobs
    // from the first one on.
    explicit Encode(int counter = 4) : creator(nullptr, counter, QString(), QString(), QString()), jobs(creator) {}
    // Sends one list through job creation and returns the stream list. Its first entry is not a
    // stream of the encode, which is why the tests compare mid(1). The last argument, P, is the
    // prefix of the ids, and keep asks for intermediate files to be left in place.
    QStringList run(const QStringList &list, const QString &temp, bool keep = false,
                    const QStringList &fileList = {})
    {
        MiscModelJobElement element;
        return creator.createVideoEncodingJob(element, list, fileList, temp, QStringLiteral("/out"), keep, nullptr,
                                              QString(), QStringLiteral("P"));
    }
    // Has to stay declared before the recorder: members are constructed in declaration order, and
    // the recorder's constructor takes this creator.
    VideoJobCreator creator;
    SubJobRecorder jobs;
};

} // namespace

// Qt Test finds the private slots through the meta-object and pairs a slot with the one of the
// same name ending in _data. The test slot then runs once per row, and since the sources and
// creators are local variables, ids start afresh in every run.
class TestEncoderJobs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the other tests, so the resources are loaded before any
    // list is generated.
    void initTestCase() { loadResources(); }

    // Two passes with a QP file, as the generator writes them: the QP file's
    // creation, both passes (stats named after pass 1, output after pass 2)
    // and the clean-ups, which name exactly the files x264 writes.
    void x264TwoPasses_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("texts"); // "<id_kind>=<text>"
        // The QP file is made by the first sub-job and carries that id, P_05, in the calls, the
        // creation text and the clean-up alike.
        const QString qp = "\"/work/temp/film_P_05.qp\"";
        // The chapters at 0 s and 1 s become frames 0 and 25 at 25 fps, hence the two lines of the
        // QP file. Creation takes id 05 and the passes 06 and 07, so the stats file is named after
        // 06 while its removal is step 08.
        QTest::newRow("mkv") << "/out/film.mkv" << false
                             << QStringList{"P_05_create", "P_06_video", "P_07_video", "P_08_cleanUp", "P_09_cleanUp",
                                            "P_10_cleanUp"}
                             << QStringList{"P_05_create=" + qp + " ### 0 I -1\n25 I -1",
                                            "P_08_cleanUp=\"/work/temp/film_P_06.stats\"",
                                            "P_09_cleanUp=\"/work/temp/film_P_06.stats.mbtree\"",
                                            "P_10_cleanUp=" + qp};
        // Keeping intermediate files drops the three clean-ups but not the creation, since both
        // passes still read the QP file.
        QTest::newRow("keep intermediate files")
            << "/out/film.mkv" << true << QStringList{"P_05_create", "P_06_video", "P_07_video"} << QStringList{};
        // With a raw target the encoded file has to lose the id again: film_P_07.264 becomes
        // film.264. The rename takes id 08 and pushes the clean-ups to 09, 10 and 11.
        QTest::newRow("raw output is renamed back")
            << "/out/film.264" << false
            << QStringList{"P_05_create", "P_06_video", "P_07_video", "P_08_rename", "P_09_cleanUp", "P_10_cleanUp",
                           "P_11_cleanUp"}
            << QStringList{"P_08_rename=\"/work/temp/film_P_07.264\" -> /work/temp/film.264"};
    }
    void x264TwoPasses()
    {
        QFETCH(QString, output);
        QFETCH(bool, keep);
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, texts);
        X264Source source;
        source.withChapters();
        source.output = output;
        Encode encode;
        MessageRecorder messages;
        const QStringList result = encode.run(source.list(), QStringLiteral("/work/temp"), keep);
        QCOMPARE(encode.jobs.kinds(), kinds);
        // Only the first equals sign separates the id from the text, so a text may contain further
        // ones. The row without texts skips this loop and is judged by its kinds.
        for (const QString &text : texts)
            QCOMPARE(encode.jobs.text(text.section('=', 0, 0)), text.section('=', 1));
        // The stream list names the file as pass 2 writes it, in the temporary folder and with the
        // pass's id, whether the target is mkv or raw and even where a rename follows.
        QCOMPARE(result.mid(1), QStringList{"/work/temp/film_P_07.264"});
        // Comparing with keep checks both directions: the message must appear when files are kept
        // and must be absent when they are removed.
        QCOMPARE(messages.contains(JOBS, " not removing stats&mbtree (keepIntermediate is active)"), keep);

        const QStringList first = argumentsOf(encode.jobs.text("P_06_video"));
        const QStringList second = argumentsOf(encode.jobs.text("P_07_video"));
        // Both passes have to name the same stats and QP files. Pass 2 reads the statistics that
        // pass 1 wrote, so giving the stats file the id of the pass at hand would leave pass 2
        // without its input.
        for (const QStringList &pass : {first, second}) {
            QCOMPARE(EncoderSubJobTexts::valueOf(pass, "--stats"), QStringLiteral("/work/temp/film_P_06.stats"));
            QCOMPARE(EncoderSubJobTexts::valueOf(pass, "--qpfile"), QStringLiteral("/work/temp/film_P_05.qp"));
            // x264 reads the input itself: no raw-size option, the input last.
            QVERIFY(!pass.contains("--input-res"));
            QVERIFY(!pass.contains("-"));
            QCOMPARE(pass.last(), QStringLiteral("/media/clip.mkv"));
            QCOMPARE(pass.first(), QStringLiteral("x264"));
        }
        // Pass 1 is run for its statistics, so its picture data is discarded; pass 2 writes the
        // stream under its own id.
        QCOMPARE(EncoderSubJobTexts::valueOf(first, "--output"), QStringLiteral("/dev/null"));
        QCOMPARE(EncoderSubJobTexts::valueOf(second, "--output"), QStringLiteral("/work/temp/film_P_07.264"));
    }

    // Which MB-tree file the last pass leaves, by the rules of the installed
    // x264 (veryfast and faster keep MB-tree on).
    void mbTreeCleanUp_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("message");
        // The message tells which rule decided, so a row fails when the right outcome is reached
        // for the wrong reason.
        QTest::newRow("default") << "" << true << " MBtree needs to be removed (default)";
        QTest::newRow("ultrafast") << "--preset ultrafast" << false << " No mbtree to remove(ultrafast)";
        QTest::newRow("superfast") << "--preset superfast" << false << " No mbtree to remove(superfast)";
        QTest::newRow("veryfast keeps mbtree") << "--preset veryfast" << true << " MBtree needs to be removed (default)";
        // An --mbtree on the command line outweighs the preset: ultrafast alone leaves no MB-tree
        // file, yet with the option one has to be removed.
        QTest::newRow("explicit wins over preset")
            << "--preset ultrafast --mbtree" << true << " MBtree needs to be removed (explicit)";
        QTest::newRow("switched off") << "--no-mbtree" << false << " No mbtree to remove(no-mbtree)";
    }
    void mbTreeCleanUp()
    {
        QFETCH(QString, options);
        QFETCH(bool, removed);
        QFETCH(QString, message);
        X264Source source;
        QStringList list = source.list();
        // The size is checked before the list is indexed. Entry 1 is the decoder, entries 2 and 3
        // are the passes; there is no QP entry because no chapters are set.
        QCOMPARE(list.size(), 5);
        // The options go into pass 2 alone, which shows that the decision is taken from the last
        // pass. The replacement does nothing if the searched text is absent, so it relies on
        // --pass 2 being followed by a blank.
        if (!options.isEmpty())
            list[3].replace("--pass 2 ", "--pass 2 " + options + ' ');
        Encode encode;
        MessageRecorder messages;
        encode.run(list, QStringLiteral("/work/temp"));
        // Without a QP file the passes take 05 and 06. The stats file is removed in step 07 in
        // each row, and the MB-tree file, when there is one, in step 08.
        QStringList expected{"P_05_video", "P_06_video", "P_07_cleanUp"};
        if (removed)
            expected << "P_08_cleanUp";
        QCOMPARE(encode.jobs.kinds(), expected);
        QVERIFY(messages.contains(JOBS, message));
        if (removed)
            QCOMPARE(encode.jobs.text("P_08_cleanUp"), QStringLiteral("\"/work/temp/film_P_05.stats.mbtree\""));
    }

    // A single pass: its video sub-job and the QP file's clean-up.
    void x264SinglePass()
    {
        X264Source source;
        source.withChapters();
        // This overrides the two-pass mode of the constructor. The list has five entries here as
        // well: one pass fewer, but a QP entry more.
        applyX264Settings(source.model, {{"encodingTyp", x264RateControlModes.at(4)}});
        const QStringList list = source.list();
        QCOMPARE(list.size(), 5);
        Encode encode;
        const QStringList result = encode.run(list, QStringLiteral("/work/temp"));
        // A single pass leaves no stats or MB-tree file behind, so the QP file's removal is the
        // one clean-up.
        QCOMPARE(encode.jobs.kinds(), (QStringList{"P_05_create", "P_06_video", "P_07_cleanUp"}));
        QCOMPARE(encode.jobs.text("P_07_cleanUp"), QStringLiteral("\"/work/temp/film_P_05.qp\""));
        QCOMPARE(result.mid(1), QStringList{"/work/temp/film_P_06.264"});
    }

    // An external decoder feeds x264 through a pipe, without --force-cfr.
    void x264AfterExternalDecoder()
    {
        X264Source source;
        QStringList list = source.list();
        // Filling the decoder entry is enough to change the form of the call: x264 then gets the
        // raw size and reads from standard input. The blank in the path checks that the quotes
        // survive.
        list[1] = QStringLiteral("ffmpeg -i \"/media/a b.mkv\" -f yuv4mpegpipe -");
        // The option is put in by hand so that its absence further down shows it was removed.
        list[3].replace(" --output ", " --force-cfr --output ");
        Encode encode;
        encode.run(list, QStringLiteral("/work/temp"));
        // The split ignores separators inside quotes, so a path cannot be mistaken for a pipe. Two
        // parts are expected, the decoder call unchanged and the x264 call.
        const QStringList chain =
            CommandText::splitOutsideQuotes(encode.jobs.text("P_06_video"), CommandText::chainSeparator());
        QCOMPARE(chain.size(), 2);
        QCOMPARE(chain.at(0), list.at(1));
        QVERIFY(!argumentsOf(chain.at(1)).contains("--force-cfr"));
        QVERIFY(argumentsOf(chain.at(1)).contains("--input-res"));
        QCOMPARE(argumentsOf(chain.at(1)).last(), QStringLiteral("-"));
    }

    // Time codes: x264 reads the file the job writes, or without time codes
    // the option goes; a time-code file x264 writes is muxed.
    void x264Timecodes_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("timecodes");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("tcfileIn"); // the value x264 gets, empty: no option
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("created");
        // INPUTTIMECODES in the options is a placeholder for the file's path, while this text is
        // the content to be written to that file. Its times 0 and 40 are milliseconds, the spacing
        // of frames at 25 fps.
        const QString tc = "# timecode format v2\n0\n40\n";
        QTest::newRow("input time codes")
            << "--tcfile-in INPUTTIMECODES" << tc << "mkv" << "/work/temp/timecodeV2_P.tc"
            << QStringList{"TIMECODE:/work/temp/timecodeV2_P.tc"} << true;
        // The file x264 reads stays the same for mp4; what changes is the stream entry, which
        // gains a CONVERT mark.
        QTest::newRow("input time codes into mp4")
            << "--tcfile-in INPUTTIMECODES" << tc << "mp4" << "/work/temp/timecodeV2_P.tc"
            << QStringList{"TIMECODE:CONVERT:/work/temp/timecodeV2_P.tc"} << true;
        QTest::newRow("none to read") << "--tcfile-in INPUTTIMECODES" << "" << "mkv" << "" << QStringList{} << false;
        // Times the job reads itself: its own step writes the same file.
        const QString request = "FRAMETIMES mkvextract 0 zero 0 0 0";
        QTest::newRow("read by the job")
            << "--tcfile-in INPUTTIMECODES" << request << "mkv" << "/work/temp/timecodeV2_P.tc"
            << QStringList{"TIMECODE:/work/temp/timecodeV2_P.tc"} << false;
        QTest::newRow("read by the job, into mp4")
            << "--tcfile-in INPUTTIMECODES" << request << "mp4" << "/work/temp/timecodeV2_P.tc"
            << QStringList{"TIMECODE:CONVERT:/work/temp/timecodeV2_P.tc"} << false;
        QTest::newRow("written by x264, mkv")
            << "--tcfile-out \"/t/tc a.txt\"" << "" << "mkv" << "" << QStringList{"TIMECODE:/t/tc a.txt"} << false;
        // For mp4 the stream entry names the x264 file with .nhml added and marks it for
        // conversion; for mkv the file is named as it is.
        QTest::newRow("written by x264, mp4") << "--tcfile-out /t/tc.txt" << "" << "mp4" << ""
                                              << QStringList{"TIMECODE:CONVERT:/t/tc.txt.nhml"} << false;
        // x264 reads one file and writes another. The input file is still created, but the stream
        // list names the written one.
        QTest::newRow("both: x264's file is muxed")
            << "--tcfile-in INPUTTIMECODES --tcfile-out /t/tc.txt" << tc << "mkv" << "/work/temp/timecodeV2_P.tc"
            << QStringList{"TIMECODE:/t/tc.txt"} << true;
    }
    void x264Timecodes()
    {
        QFETCH(QString, options);
        QFETCH(QString, timecodes);
        QFETCH(QString, container);
        QFETCH(QString, tcfileIn);
        QFETCH(QStringList, entries);
        QFETCH(bool, created);
        X264Source source;
        applyX264Settings(source.model, {{"encodingTyp", x264RateControlModes.at(4)}});
        QStringList list = source.list();
        // A single-pass list has its x264 call at entry 2. The options are set in front of
        // --output so that the rest of the call keeps its order.
        list[2].replace(" --output ", ' ' + options + " --output ");
        list = withField(list, CallInfo::Timecodes, timecodes);
        list = withField(list, CallInfo::Container, container);
        Encode encode;
        const QStringList result = encode.run(list, QStringLiteral("/work/temp"));
        QStringList streams = result.mid(1);
        // The video's id depends on what precedes it: P_05 with nothing to prepare, P_06 after a
        // creation step, P_07 after reading and its clean-up. Removing the three possible names
        // leaves the time-code entries for comparison.
        streams.removeAll("/work/temp/film_P_07.264"); // after the frame times step and its clean-up
        streams.removeAll("/work/temp/film_P_06.264");
        streams.removeAll("/work/temp/film_P_05.264");
        QCOMPARE(streams, entries);
        // The encode is the last sub-job here, since a single pass without chapters has nothing to
        // clean up afterwards. Cutting at the first blank takes off the id and leaves the call.
        const QStringList call = argumentsOf(encode.jobs.jobs.last().section(' ', 1));
        QVERIFY(!call.contains("INPUTTIMECODES"));
        // An option that is missing gives an empty value, so the rows with an empty expectation
        // check that the option has gone together with its placeholder.
        QCOMPARE(EncoderSubJobTexts::valueOf(call, "--tcfile-in"), tcfileIn);
        QCOMPARE(encode.jobs.text("P_05_create"),
                 created ? "/work/temp/timecodeV2_P.tc ### " + timecodes : QString());
        // The times never enter a record: the step that reads them names
        // the source, its track and the file the job's calls name.
        const bool read = timecodes.startsWith("FRAMETIMES");
        // The reader writes to a file ending in .read, and the finished time codes go to the name
        // the calls use. The record joins three parts: the reader's call, the final file and the
        // request.
        QCOMPARE(encode.jobs.text("P_05_tc"),
                 read ? "mkvextract " + quotePath("/media/clip.mkv") + " timestamps_v2 0:"
                            + quotePath("/work/temp/timecodeV2_P.tc.read") + " ### "
                            + quotePath("/work/temp/timecodeV2_P.tc") + " ### " + timecodes
                      : QString());
        // What the reader wrote goes once the file is written.
        if (read)
            QCOMPARE(encode.jobs.text("P_06_cleanUp"), quotePath("/work/temp/timecodeV2_P.tc.read"));
    }

    // A target size asks for the bitrate to be recalculated before pass 1.
    void sizeAdjustmentComesFirst()
    {
        X264Source source;
        QStringList list = source.list();
        // The flag is set in the information entry alone; the calls are unchanged.
        list = withField(list, CallInfo::TargetSizeTwoPass, "true");
        Encode encode;
        // The listed audio file reaches the recalculation step without its KEEP: mark, as the text
        // compared below shows.
        encode.run(list, QStringLiteral("/work/temp"), false, {"KEEP:/media/a.ac3"});
        QCOMPARE(encode.jobs.kinds().mid(0, 3), (QStringList{"P_05_recalc", "P_06_video", "P_07_video"}));
        QCOMPARE(encode.jobs.text("P_05_recalc"), QStringLiteral("mkv;false;700_:_/media/a.ac3"));
        // The recalculation takes id 05, so pass 1 and with it the stats file move on to 06.
        QCOMPARE(EncoderSubJobTexts::valueOf(argumentsOf(encode.jobs.text("P_06_video")), "--stats"),
                 QStringLiteral("/work/temp/film_P_06.stats"));
    }

    // The two passes of a generated list run for real as the job runs them,
    // and every file the clean-ups name is one x264 wrote.
    void x264PassesRun_data()
    {
        QTest::addColumn<bool>("externalDecoder");
        QTest::newRow("x264 reads the input") << false;
        QTest::newRow("ffmpeg | x264") << true;
    }
    void x264PassesRun()
    {
        QFETCH(bool, externalDecoder);
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The blank in the folder name puts the quoting to the test: an unquoted path would fall
        // apart into two arguments when the calls run.
        const QString temp = work.filePath("temp folder");
        QVERIFY(QDir().mkpath(temp));
        X264Source source(clip);
        source.withChapters();
        source.output = work.filePath("film.mkv");
        source.tempFolder = temp;
        source.misc.defaultTempPath = temp;
        // Two settings are needed for the pipe: x264's own decoder is switched off and ffmpeg is
        // preferred as the external one.
        if (externalDecoder) {
            applyX264Settings(source.model, {{"preferX264sInternalDecoder", false}});
            source.apply({QStringLiteral("g:preferFFmpeg=true")});
        }
        Encode encode;
        const QStringList result = encode.run(source.list(), temp);
        QCOMPARE(CommandText::splitOutsideQuotes(encode.jobs.text("P_07_video"), CommandText::chainSeparator()).size(),
                 externalDecoder ? 2 : 1);
        QCOMPARE(encode.jobs.kinds(), (QStringList{"P_05_create", "P_06_video", "P_07_video", "P_08_cleanUp",
                                                   "P_09_cleanUp", "P_10_cleanUp"}));
        // The recorder notes the creation step without carrying it out, so the test writes the QP
        // file itself. The text before the first separator is the quoted path, the rest is the
        // content. The file is closed before the passes start, which makes sure the content is on
        // disk when x264 opens it.
        const QString create = encode.jobs.text("P_05_create");
        QFile qp(unquotePath(create.section(CommandText::listSeparator(), 0, 0)));
        QVERIFY(qp.open(QIODevice::WriteOnly));
        qp.write(create.section(CommandText::listSeparator(), 1).toUtf8());
        qp.close();
        // The order matters, as pass 2 needs the stats and MB-tree files of pass 1.
        for (const char *pass : {"P_06_video", "P_07_video"}) {
            const CommandRun::Result run = CommandRun::run(encode.jobs.text(pass), temp);
            QVERIFY2(run.succeeded(), qPrintable(encode.jobs.text(pass) + '\n' + run.standardError + run.parseError));
        }
        QCOMPARE(result.mid(1), QStringList{QDir(temp).filePath("film_P_07.264")});
        QVERIFY(QFileInfo(result.at(1)).size() > 0);
        // The clean-ups are not executed here, so the files they name must still exist after both
        // passes. A wrong name would otherwise go unnoticed, because it would leave a file lying
        // around without failing a call.
        for (const char *cleanUp : {"P_08_cleanUp", "P_09_cleanUp", "P_10_cleanUp"})
            QVERIFY2(QFileInfo::exists(unquotePath(encode.jobs.text(cleanUp))), qPrintable(encode.jobs.text(cleanUp)));
    }

    // A first pass that writes a real file: the file (and the kernel cache
    // of OpenCL) goes after the pass, or is kept under an "_inter_" name.
    void firstPassWithFile_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("afterPassOne");
        QTest::newRow("removed") << false
                                 << QStringList{"P_06_cleanUp /work/temp/film.264",
                                                "P_07_cleanUp /work/temp/x264_lookahead_P_05.clbin"};
        QTest::newRow("kept") << true
                              << QStringList{"P_06_rename /work/temp/film.264 -> /work/temp/film_inter_P_05.264"};
    }
    void firstPassWithFile()
    {
        QFETCH(bool, keep);
        QFETCH(QStringList, afterPassOne);
        X264Source source;
        // With the fast first pass switched off, pass 1 writes film.264 in the temporary folder
        // instead of discarding its output.
        applyX264Settings(source.model, {{"fast1stPass", false}});
        QStringList list = source.list();
        QCOMPARE(list.size(), 5);
        // Both passes get a kernel cache outside the temporary folder, to show that the path is
        // replaced by one inside it.
        for (int pass : {2, 3})
            list[pass].replace(" --output ", " --opencl --opencl-clbin /home/u/.cache/x264_lookahead.clbin --output ");
        Encode encode;
        const QStringList result = encode.run(list, QStringLiteral("/work/temp"), keep);
        QCOMPARE(encode.jobs.jobs.first().section(' ', 0, 0), QStringLiteral("P_05_video"));
        QCOMPARE(encode.jobs.jobs.mid(1, afterPassOne.size()), afterPassOne);
        // The steps between the passes shift pass 2. Two clean-ups give 6 + 2, so P_08_video; the
        // single rename gives 6 + 1, so P_07_video. The built name holds for one-digit numbers,
        // which is enough here.
        const QString second = "P_0" + QString::number(6 + afterPassOne.size()) + "_video";
        // value() yields an empty string beyond the end, so a missing second pass shows up as a
        // failed comparison and does not stop the program.
        QCOMPARE(encode.jobs.jobs.value(1 + afterPassOne.size()).section(' ', 0, 0), second);
        // Both passes share the cache named after pass 1, just as they share its stats file.
        for (const QString &pass : {QStringLiteral("P_05_video"), second}) {
            const QStringList args = argumentsOf(encode.jobs.text(pass));
            QCOMPARE(EncoderSubJobTexts::valueOf(args, "--opencl-clbin"),
                     QStringLiteral("/work/temp/x264_lookahead_P_05.clbin"));
        }
        QCOMPARE(EncoderSubJobTexts::valueOf(argumentsOf(encode.jobs.text("P_05_video")), "--output"),
                 QStringLiteral("/work/temp/film.264"));
        // The first four characters of the kind are the id, such as P_08, which gives
        // film_P_08.264.
        QCOMPARE(result.mid(1), QStringList{"/work/temp/film_" + second.left(4) + ".264"});
    }

    // The id goes into the cache's file name. With an empty id the function returns an empty name,
    // reports an error and leaves the call untouched, so the same call can be used for the second
    // attempt. There the folder is empty too, and the new name J_02 stands without a path.
    void openClWithoutIdIsAnError()
    {
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QString());
        MessageRecorder messages;
        QString call = QStringLiteral("x264 --opencl-clbin x264_lookahead.clbin --output /t/a.264 -");
        const QString before = call;
        QCOMPARE(creator.createX264JobOpenCL(call, "/t", " ", ""), QString());
        QCOMPARE(call, before);
        QVERIFY(messages.contains(ERROR, "No x264 job could be made for this input: its encoding step has no id."));
        QCOMPARE(creator.createX264JobOpenCL(call, "", "", "J_02"), QStringLiteral("x264_lookahead_J_02.clbin"));
        QCOMPARE(call, QStringLiteral("x264 --opencl-clbin x264_lookahead_J_02.clbin --output /t/a.264 -"));
    }

    // A QP entry whose file the output entry does not name: no QP file, and
    // the placeholder option leaves the calls.
    void qpEntryWithoutFile()
    {
        X264Source source;
        source.withChapters();
        QStringList list = source.list();
        QCOMPARE(list.size(), 6);
        // The last of the six entries is the output entry. Overwriting it with just the target
        // file takes away the QP file's name while the QP entry itself stays in the list.
        list[5] = QStringLiteral("\"/out/film.mkv\"");
        Encode encode;
        encode.run(list, QStringLiteral("/work/temp"));
        // No creation step means the passes start at 05, and the two clean-ups are left for the
        // stats and MB-tree files.
        QCOMPARE(encode.jobs.kinds(), (QStringList{"P_05_video", "P_06_video", "P_07_cleanUp", "P_08_cleanUp"}));
        for (const char *pass : {"P_05_video", "P_06_video"}) {
            QVERIFY(!encode.jobs.text(pass).contains("GENERATED_QP_FILE"));
            QVERIFY(!argumentsOf(encode.jobs.text(pass)).contains("--qpfile"));
        }
    }

    void removeOptionWithValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        // The end mark is a blank and a dash, which fits the next option as well as a lone dash
        // for standard input. In the second row the last --sar 4:3 is thus cut up to the closing
        // dash, which stays.
        QTest::newRow("value up to the next option")
            << "x264 --sar 1:1 --input-res 320x240 --output a -" << " --input-res" << "x264 --sar 1:1 --output a -";
        QTest::newRow("every occurrence") << "x264 --sar 1:1 --fps 25 --sar 4:3 -" << " --sar" << "x264 --fps 25 -";
        QTest::newRow("absent") << "x264 --fps 25 -" << " --sar" << "x264 --fps 25 -";
        QTest::newRow("quoted value") << "x264 --sar \"a b\" --fps 25" << " --sar" << "x264 --fps 25";
    }
    void removeOptionWithValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, option);
        QFETCH(QString, expected);
        VideoJobCreator creator(nullptr, 0, QString(), QString(), QString());
        // The text is changed in place, so the fetched variable holds the result. The option is
        // passed with its leading blank, which is removed along with it and leaves no double
        // blank.
        creator.removeOptionWithValue(text, option, " -");
        QCOMPARE(text, expected);
    }

    // ---- the other encoders

    void singleCallEncoders_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QString>("timecodes");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("jobs");
        QTest::addColumn<QStringList>("streams");
        const QString dec = "ffmpeg -i /m/a.mkv -f yuv4mpegpipe -";
        // The id is set in front of the extension, so v.265 becomes v_P_07.265. Quotes are kept
        // only where a blank needs them, as the next row shows.
        QTest::newRow("x265") << "x265 --crf 20 --y4m --output \"/tmp/v.265\" -" << dec << "" << "mkv"
                              << QStringList{"P_07_video " + dec + " | x265 --crf 20 --y4m --output /tmp/v_P_07.265 -"}
                              << QStringList{"/tmp/v_P_07.265"};
        QTest::newRow("x265 name with blanks")
            << "x265 --output \"/tmp/my v.265\" -" << dec << "" << "mkv"
            << QStringList{"P_07_video " + dec + " | x265 --output \"/tmp/my v_P_07.265\" -"}
            << QStringList{"/tmp/my v_P_07.265"};
        // The time-code file takes id 07 and the encode 08. The file's own name carries the prefix
        // P without a number, and its entry comes before the video in the stream list.
        QTest::newRow("Kvazaar with time codes")
            << "kvazaar -i - --input-res 320x240 -o \"/tmp/k.hevc\"" << dec << "0\n40" << "mkv"
            << QStringList{"P_07_create /tmp/timecodeV2_P.tc ### 0\n40",
                           "P_08_video " + dec + " | kvazaar -i - --input-res 320x240 -o /tmp/k_P_08.hevc"}
            << QStringList{"TIMECODE:/tmp/timecodeV2_P.tc", "/tmp/k_P_08.hevc"};
        // For avi the time codes are ignored: no creation step, no stream entry, and the encode
        // keeps id 07.
        QTest::newRow("Kvazaar into avi: no time codes")
            << "kvazaar -i - -o \"/tmp/k.hevc\"" << dec << "0\n40" << "avi"
            << QStringList{"P_07_video " + dec + " | kvazaar -i - -o /tmp/k_P_07.hevc"}
            << QStringList{"/tmp/k_P_07.hevc"};
        // ffmpeg opens the source itself, so the decoder entry is empty and the call stands
        // without a pipe. The time codes have no effect although the container is mkv, and the
        // stream entry keeps its quotes.
        QTest::newRow("ProRes without decoder")
            << "ffmpeg -i /m/a.mkv -vcodec prores_ks -f mov \"/tmp/p.mov\"" << "" << "0\n40" << "mkv"
            << QStringList{"P_07_video ffmpeg -i /m/a.mkv -vcodec prores_ks -f mov /tmp/p_P_07.mov"}
            << QStringList{"\"/tmp/p_P_07.mov\""};
        QTest::newRow("CUDA") << "cuda --bitrate 900 --output \"/tmp/c.264\"" << dec << "" << "mkv"
                              << QStringList{"P_07_video " + dec + " | cuda --bitrate 900 --output /tmp/c_P_07.264"}
                              << QStringList{"/tmp/c_P_07.264"};
    }
    void singleCallEncoders()
    {
        QFETCH(QString, call);
        QFETCH(QString, decoder);
        QFETCH(QString, timecodes);
        QFETCH(QString, container);
        QFETCH(QStringList, jobs);
        QFETCH(QStringList, streams);
        X264Source source;
        // Only the generated information entry is kept. The decoder and the one call are added by
        // hand, giving three entries.
        QStringList list = withField(source.list().mid(0, 1), CallInfo::Timecodes, timecodes);
        list = withField(list, CallInfo::Container, container);
        list << decoder << call;
        Encode encode(6);
        const QStringList result = encode.run(list, QStringLiteral("/tmp"));
        QCOMPARE(encode.jobs.jobs, jobs);
        QCOMPARE(result.mid(1), streams);
    }

    // The same two vpxenc passes run for real behind ffmpeg, which delivers
    // I420 (what vpxenc reads once "--yv12" is gone).
    void vpxencTwoPassesRun()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The blank in the file names checks the quoting of the stats file and the output in a
        // real run.
        const QString stats = quotePath(work.filePath("v a.stats"));
        // Raw video has no header, so the size, rate and frame count are stated here and have to
        // agree with the decoder call: 320x240 and 10 frames. YV12 stores the two colour planes in
        // the opposite order to I420, so leaving --yv12 in would swap the colours.
        const QString raw = " --codec=vp8 --width=320 --height=240 --fps=25/1 --limit=10 --yv12 -o ";
        X264Source source;
        QStringList list = source.list().mid(0, 1);
        list << "ffmpeg -v error -i " + quotePath(clip) + " -frames:v 10 -f rawvideo -pix_fmt yuv420p -s 320x240 -"
             << "vpxenc --passes=2 --pass=1 --fpf=" + stats + raw + "\"/dev/null\" -"
             << "vpxenc --passes=2 --pass=2 --fpf=" + stats + raw + quotePath(work.filePath("v a.webm")) + " -";
        Encode encode;
        const QStringList result = encode.run(list, work.path());
        QCOMPARE(encode.jobs.kinds(), (QStringList{"P_05_video", "P_06_video", "P_07_cleanUp"}));
        // The decoder runs again in front of pass 2, since what went through the first pipe cannot
        // be read twice.
        for (const char *pass : {"P_05_video", "P_06_video"}) {
            const QString call = encode.jobs.text(pass);
            const CommandRun::Result run = CommandRun::run(call, work.path());
            QVERIFY2(run.succeeded(), qPrintable(call + '\n' + run.standardError + run.parseError));
        }
        QVERIFY(QFileInfo::exists(unquotePath(encode.jobs.text("P_07_cleanUp"))));
        // The stream list names the file without quotes, so it can be passed straight to the
        // probe.
        QCOMPARE(result.mid(1), QStringList{work.filePath("v a_P_06.webm")});
        QCOMPARE(TestMedia::probe(result.at(1)).value("streams").toArray().first().toObject().value("codec_name")
                     .toString(),
                 QStringLiteral("vp8"));
    }

    void ffmpegVp8TwoPasses()
    {
        X264Source source;
        // There is no decoder entry, as ffmpeg decodes and encodes in one call. The list has three
        // entries like that of a single call behind a decoder, so its length alone does not tell
        // the two apart.
        QStringList list = source.list().mid(0, 1);
        const QString head = "ffmpeg -i /m/a.mkv -vcodec libvpx -b:v 900k";
        list << head + " -pass 1 -passlogfile \"/t/v.stats\" -f rawvideo \"/dev/null\""
             << head + " -pass 2 -passlogfile \"/t/v.stats\" -f rawvideo \"/t/v.vp8\"";
        Encode encode;
        const QStringList result = encode.run(list, QStringLiteral("/t"));
        // Both passes carry the stats name with id 05, while the output gets the id of pass 2. The
        // quotes stay in these calls, yet the stream entry has none.
        QCOMPARE(encode.jobs.jobs,
                 (QStringList{"P_05_video " + head + " -pass 1 -passlogfile \"/t/v_P_05.stats\" -f rawvideo "
                                                     "\"/dev/null\"",
                              "P_06_video " + head + " -pass 2 -passlogfile \"/t/v_P_05.stats\" -f rawvideo "
                                                     "\"/t/v_P_06.vp8\"",
                              "P_07_cleanUp \"/t/v_P_05.stats\""}));
        QCOMPARE(result.mid(1), QStringList{"/t/v_P_06.vp8"});
    }

    // A generated two-pass Xvid list: mencoder decodes and encodes in one
    // call, so no decoder stands in front; both passes run for real and the
    // stats file the clean-up names is the one mencoder wrote.
    void xvidTwoPassesRun()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        DecoderCallFixture source(QStringLiteral("xvidModel"), clip);
        addRealModelFields<XvidModel>(*source.encoder);
        source.setStream(QStringLiteral("VideoID"), QStringLiteral("0"));
        source.setStream(QStringLiteral("Frame rate"), QStringLiteral("25"));
        source.setStream(QStringLiteral("Frame count"), QStringLiteral("50"));
        source.main.currentSourceTitle = QStringLiteral("1");
        // Mode 0 gives two passes here too, and no stats file is set, so its name has to come from
        // elsewhere: it follows the output, movie.mkv leading to movie_P_05.stats.
        source.apply({QStringLiteral("e:encodingTyp=") + xvidRateControlModes.at(0), QStringLiteral("e:bitrate=1500"),
                      QStringLiteral("e:quantizer=4"), QStringLiteral("e:fast1stPass=true"),
                      QStringLiteral("e:maxBFrames=2"), QStringLiteral("e:xvidInterlaced=false"),
                      QStringLiteral("e:pixelAspectRatio=1:1"), QStringLiteral("e:threads=0"),
                      QStringLiteral("e:cpuCount=1"), QStringLiteral("e:statsFile="),
                      QStringLiteral("e:discard1stPass=true"), QStringLiteral("e:videoWidth=320"),
                      QStringLiteral("e:videoHeight=240")});
        source.output = work.filePath(QStringLiteral("movie.mkv"));
        source.tempFolder = work.path();
        source.misc.defaultTempPath = work.path();
        VideoCallContext context = source.context();
        bool flag = true;
        QStringList list = generateXvidCall(context, flag);
        // The three entries are the information entry and the two passes. The list is printed on
        // failure, as a different mode or a decoder entry would change its length.
        QVERIFY2(list.size() == 3, qPrintable(list.join('\n')));
        // The video job creator would have rewritten this field; here it is done by hand because
        // the list comes straight from the generator.
        list = withField(list, CallInfo::Kind, "INFOS");
        Encode encode;
        const QStringList result = encode.run(list, work.path());
        QCOMPARE(encode.jobs.kinds(), (QStringList{"P_05_video", "P_06_video", "P_07_cleanUp"}));
        const QString stats = work.filePath("movie_P_05.stats");
        for (const char *pass : {"P_05_video", "P_06_video"}) {
            const QString call = encode.jobs.text(pass);
            QVERIFY2(!call.contains(CommandText::chainSeparator()), qPrintable(call));
            QCOMPARE(EncoderSubJobTexts::valueOf(argumentsOf(call), "-passlogfile"), stats);
            const CommandRun::Result run = CommandRun::run(call, work.path());
            QVERIFY2(run.succeeded(), qPrintable(call + '\n' + CommandRun::failureOf(run)));
        }
        QCOMPARE(unquotePath(encode.jobs.text("P_07_cleanUp")), stats);
        QVERIFY(QFileInfo::exists(stats));
        // The stream is an avi file although the target is mkv, because mencoder's output is an
        // intermediate file that carries the id of pass 2.
        QCOMPARE(result.mid(1), QStringList{work.filePath("movie_P_06.avi")});
        QVERIFY(QFileInfo(result.at(1)).size() > 0);
    }

    // Two vpxenc passes: the stats file carries pass 1's id in both, the
    // output pass 2's, and "--yv12" goes (the decoder delivers I420).
    void vpxencTwoPasses_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("jobs");
        const QString dec = "ffmpeg -i /m/a.mkv -f rawvideo -";
        const QString pass1 = dec + " | vpxenc --passes=2 --pass=1 --fpf=/tmp/v_P_05.stats -o /dev/null -";
        const QString pass2 = dec + " | vpxenc --passes=2 --pass=2 --fpf=/tmp/v_P_05.stats -o /tmp/v_P_06.webm -";
        // Keeping intermediate files takes away the clean-up alone; both passes stay the same.
        QTest::newRow("clean") << false
                               << QStringList{"P_05_video " + pass1, "P_06_video " + pass2,
                                              "P_07_cleanUp \"/tmp/v_P_05.stats\""};
        QTest::newRow("keep") << true << QStringList{"P_05_video " + pass1, "P_06_video " + pass2};
    }
    void vpxencTwoPasses()
    {
        QFETCH(bool, keep);
        QFETCH(QStringList, jobs);
        X264Source source;
        QStringList list = source.list().mid(0, 1);
        // Four entries: information, decoder and the two passes. The decoder is listed once, but
        // the expected jobs have it in front of both passes. The quotes around the paths go, since
        // none of them contains a blank.
        list << "ffmpeg -i /m/a.mkv -f rawvideo -"
             << "vpxenc --passes=2 --pass=1 --fpf=\"/tmp/v.stats\" --yv12 -o \"/dev/null\" -"
             << "vpxenc --passes=2 --pass=2 --fpf=\"/tmp/v.stats\" --yv12 -o \"/tmp/v.webm\" -";
        Encode encode;
        const QStringList result = encode.run(list, QStringLiteral("/tmp"), keep);
        QCOMPARE(encode.jobs.jobs, jobs);
        QCOMPARE(result.mid(1), QStringList{"/tmp/v_P_06.webm"});
    }
};

// The tests need no windows, so a core application without a GUI is enough. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestEncoderJobs)
#include "tst_encoderjobs.moc"
