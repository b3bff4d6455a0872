/*
 * Checks the call list made for video that is copied instead of re-encoded, and the helpers that
 * fill, read and mux such a list. The first entry of a list is the information entry, whose fields
 * are indexed by CallInfo; tool calls and actions such as RENAME follow. Fields within an entry
 * are parted by " ### " and those of an action by " :*: ". The first half drives
 * generatePassthroughCalls through an ExtractionSource whose models are set before its context is
 * used, while the second half calls the single steps directly. One test runs the real mkvextract;
 * the others compare lists, texts or messages.
 */
#include "ExtractionFixture.h"

#include "calls/muxing/MuxingCalls.h"
#include "calls/video/PassthroughCalls.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A list of full length in which each field has its own text, f0, f1 and so on. The two fields the
// overrides rewrite hold real values, so a row without an override can show that they were kept.
QStringList fullInformation()
{
    QStringList fields;
    for (int i = 0; i < CallInfo::Count; ++i)
        fields << QStringLiteral("f%1").arg(i);
    fields[CallInfo::AspectRatio] = QStringLiteral("1.333");
    fields[CallInfo::FrameCountAndRate] = QStringLiteral("1000/23.976");
    return fields;
}

} // namespace

class TestPassthrough : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); } // the file-type lists

    // The passthrough list of a Matroska source: the information entry, then
    // mkvextract, which the real tool runs.
    void matroskaSourceIsExtracted()
    {
        // An empty name means there is no clip to work on, so the test ends here and not with a
        // confusing failure of the tool.
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        ExtractionSource source(clip);
        source.setStream({{"Frame count", "50"}, {"Length", "00:00:02.000"}, {"Chapter selection", "1-2"},
                          {"Chapter count", "2"}, {"Width", "320"}});
        source.setFiltering(QStringLiteral("outputFramecount"), QStringLiteral("50"));
        source.setSelection(0, 2);
        source.main.videoHandling = QStringLiteral("passthrough");
        source.misc.defaultTempPath = work.path();
        source.output = work.filePath(QStringLiteral("movie.mkv"));
        source.tempFolder = work.path();

        const QStringList list = generatePassthroughCalls(source.context(), false, false, QString());
        // Must come before the entry at index 1 is read: QVERIFY2 leaves the function when it
        // fails, and at() would be out of range on a shorter list.
        QVERIFY2(list.size() >= 2, qPrintable(list.join('\n')));
        const QStringList infos = splitCallInfos(list.first());
        QCOMPARE(infos.size(), int(CallInfo::Count));
        QCOMPARE(infos.at(CallInfo::Kind), QStringLiteral("PASSTHROUGH"));
        // Frame count, slash, rate: the 50 frames set above at 25 frames per second, which agrees
        // with the length of 2 seconds.
        QCOMPARE(infos.at(CallInfo::FrameCountAndRate), QStringLiteral("50/25"));
        QCOMPARE(unquotePath(infos.at(CallInfo::Input)), clip);
        QCOMPARE(infos.at(CallInfo::Encoder), QStringLiteral("extract"));
        QCOMPARE(listShape(list), QStringLiteral("mkvextract"));

        // The information entry is cut off first, as extractedFileOf expects calls only. The name
        // it returns is where the tool must have written its result.
        const QString produced = extractedFileOf(list.mid(1));
        QVERIFY(!produced.isEmpty());
        // Only the first field is the command line; what follows " ### " is the list's own
        // bookkeeping and must not reach the tool.
        const QString call = entryFields(list.at(1)).first();
        const CommandRun::Result run = CommandRun::run(call, work.path());
        QVERIFY2(run.succeeded(), qPrintable(call + QLatin1Char('\n') + run.standardOutput + run.standardError));
        QVERIFY(QFileInfo(produced).size() > 0);
        // A file that isn't empty could still hold the wrong track, so the probe confirms that the
        // H.264 video came out.
        const QJsonObject video =
            TestMedia::probe(produced).value(QStringLiteral("streams")).toArray().first().toObject();
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    }

    // The muxing settings' overrides reach the information entry.
    void overridesReachTheList()
    {
        ExtractionSource source(QStringLiteral("/in/clip.mkv"));
        // The fixture is given only the address of this model, so it has to live until the list
        // has been made.
        GenericModel muxing(QStringLiteral("MuxingModel"));
        muxing.addBoolField(QStringLiteral("overwriteFramerate"), true);
        muxing.addStringField(QStringLiteral("overwrittenFramerate"), QStringLiteral("30"));
        muxing.addBoolField(QStringLiteral("overwriteAspectRatio"), true);
        muxing.addStringField(QStringLiteral("overwrittenParW"), QStringLiteral("16"));
        muxing.addStringField(QStringLiteral("overwrittenParH"), QStringLiteral("11"));
        source.muxing = &muxing;
        source.main.videoHandling = QStringLiteral("passthrough");
        const QStringList list = generatePassthroughCalls(source.context(), false, false, QString());
        QVERIFY(!list.isEmpty());
        const QStringList infos = splitCallInfos(list.first());
        // Only the rate is replaced. The count stays at the fixture's 7500, it is not recalculated
        // for 30 frames per second.
        QCOMPARE(infos.value(CallInfo::FrameCountAndRate), QStringLiteral("7500/30"));
        // 16 / 11 is 1.454545..., written with six significant digits. The pixel aspect goes in as
        // it is and isn't multiplied by the picture's size.
        QCOMPARE(infos.value(CallInfo::AspectRatio), QStringLiteral("1.45455"));
    }

    // A passed-through track keeps the turn it asks for: the entry tells the
    // muxer; where the container can't hold it, the log says so.
    void turnReachesTheList_data()
    {
        QTest::addColumn<QString>("rotation");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("turn");
        QTest::addColumn<bool>("lost");
        // Quarter turns reach the entry as they are. In the avi row further down the entry still
        // carries 270; the loss is only logged, and the list is made all the same.
        QTest::newRow("shown turned, into mkv") << "90" << "/o/a.mkv" << "90" << false;
        QTest::newRow("upside down, into mov") << "180" << "/o/a.mov" << "180" << false;
        QTest::newRow("shown turned, into avi") << "270" << "/o/a.avi" << "270" << true;
        // The same avi output without a turn: nothing gets lost, so nothing may be logged. The
        // next row shows that 45, which is no quarter turn, counts as 0.
        QTest::newRow("not turned") << "" << "/o/a.avi" << "0" << false;
        QTest::newRow("no quarter turn") << "45" << "/o/a.mkv" << "0" << false;
    }
    void turnReachesTheList()
    {
        QFETCH(QString, rotation);
        QFETCH(QString, output);
        QFETCH(bool, lost);
        ExtractionSource source(QStringLiteral("/in/clip.mkv"));
        // For the row without a rotation the stream value is left unset, not set to an empty text.
        if (!rotation.isEmpty())
            source.setValue(QStringLiteral("Rotation"), rotation);
        source.main.videoHandling = QStringLiteral("passthrough");
        source.output = output;
        MessageRecorder messages;
        const QStringList list = generatePassthroughCalls(source.context(), false, false, QString());
        QVERIFY(!list.isEmpty());
        // QTEST compares with the column of that name in the current row, which is why "turn"
        // isn't fetched above.
        QTEST(splitCallInfos(list.first()).value(CallInfo::DisplayRotation), "turn");
        QCOMPARE(messages.containing(LOG, "which avi can't hold").size(), lost ? 1 : 0);
    }

    void dummyOrExtraction_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("handling");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("chapterStart");
        QTest::addColumn<bool>("dummy");
        // The blank in the name checks that the dummy entry holds the quoted path. DUMH stands
        // where a tool would: the input can be read as it is, without extraction.
        QTest::newRow("avi MPEG-4 into mkv") << "/in/my clip.avi" << "MPEG-4 Visual" << "passthrough" << "/o/a.mkv"
                                             << "1" << true;
        // The upper-case extension must be recognised like the lower-case one, and the dummy is
        // also used when the video is handed to x264.
        QTest::newRow("avi re-encoded") << "/in/clip.AVI" << "AVC" << "x264" << "/o/a.mkv" << "1" << true;
        QTest::newRow("avi ffv1 passed") << "/in/clip.avi" << "FFV1" << "passthrough" << "/o/a.mp4" << "1" << true;
        // The extraction builders look at the stream's file.
        const QString raw = TestMedia::makeClip(QStringLiteral("raw.264"),
                                                {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-frames:v",
                                                 "5", "-c:v", "libx264"});
        // Chapters 1-4 of 4 are the whole file, so the raw stream can be used directly. From
        // chapter 2 on only a part is wanted, and the next row therefore expects a real
        // extraction.
        QTest::newRow("raw AVC") << raw << "AVC" << "passthrough" << "/o/a.mkv" << "1" << true;
        QTest::newRow("raw AVC, chapter range") << raw << "AVC" << "passthrough" << "/o/a.mkv" << "2"
                                                << false;
        QTest::newRow("RealVideo") << "/in/clip.rm" << "RealVideo 4 (RTV40)" << "passthrough" << "/o/a.mkv" << "1"
                                   << true;
        QTest::newRow("Matroska AVC") << "/in/clip.mkv" << "AVC" << "passthrough" << "/o/a.mp4" << "1" << false;
    }
    void dummyOrExtraction()
    {
        QFETCH(QString, input);
        QFETCH(QString, format);
        QFETCH(QString, handling);
        QFETCH(QString, output);
        QFETCH(QString, chapterStart);
        QFETCH(bool, dummy);
        ExtractionSource source(input);
        source.setValue(QStringLiteral("Format"), format);
        source.main.videoHandling = handling;
        source.main.currentChapterStart = chapterStart;
        // The selection is kept in two places, the main model and the stream, and has to agree in
        // both: start "2" gives "2-4" here, with the end and the count set to 4 below.
        source.setValue(QStringLiteral("Chapter selection"), chapterStart + QStringLiteral("-4"));
        source.main.currentChapterEnd = QStringLiteral("4");
        source.main.chapterCount = QStringLiteral("4");
        source.output = output;
        MessageRecorder messages;
        const QStringList list = generatePassthroughCalls(source.context(), false, false, QString());
        // On failure the recorded errors are printed, as they tell why the list came out short.
        QVERIFY2(list.size() >= 2, qPrintable(messages.texts(ERROR).join('\n')));
        QCOMPARE(splitCallInfos(list.first()).size(), int(CallInfo::Count));
        if (dummy) {
            QCOMPARE(list.size(), 2);
            QCOMPARE(list.at(1), QStringLiteral("DUMH ### ") + quotePath(input));
        } else {
            // Only the absence of the dummy is checked, because the tool that takes its place
            // depends on the input.
            QVERIFY2(!list.at(1).startsWith(QLatin1String("DUMH")), qPrintable(list.at(1)));
        }
    }

    // Raw MPEG-4 video for a Matroska output is muxed into an mp4 beside it
    // first (MP4Box is not on this system: the call is checked as text).
    void rawMpeg4IsMuxedToMp4Text()
    {
        ExtractionSource source(QStringLiteral("/media/my.videos/clip.m4v"));
        source.setStream({{"Format", "MPEG-4 Visual"}, {"Raw video", "true"}});
        source.main.videoHandling = QStringLiteral("passthrough");
        const QStringList list = generatePassthroughCalls(source.context(), false, false, QString());
        // MP4Box writes to a plain name in the same folder, and the rename afterwards gives the
        // file its real name, so the order matters. Paths are quoted in the command but not in the
        // RENAME action. The tool text holds the program's version and changes along with it.
        QCOMPARE(splitCallInfos(list.first()).size(), int(CallInfo::Count));
        // The raw input is the user's own file: nothing after " ### " deletes it.
        QCOMPARE(list.mid(1), (QStringList{"MP4Box -add \"/media/my.videos/clip.m4v\"#video:fps=25 -itags "
                                           "tool=\"Vidrax 2014.02.25.2\" -tmp \"/work area/temp\" -new "
                                           "\"/media/my.videos/_JOBID.mp4\" ### ",
                                           "RENAME :*: /media/my.videos/_JOBID.mp4 :*: /media/my.videos/clip_JOBID.mp4"}));
    }

    void failuresGiveAnEmptyList_data()
    {
        QTest::addColumn<QStringList>("stream");
        QTest::addColumn<QString>("outputFramecount");
        QTest::addColumn<QString>("message");
        // Both sources of the count are empty here, the stream's and the filtering's. The other
        // rows set 7500, so that they fail for their own reason.
        QTest::newRow("no frame count")
            << QStringList{"Frame count", ""} << "" << "build info could not find frameCount in current video stream!";
        // Stored as it is, this value would add a field to the entry and shift those behind it. In
        // the next row an open quote would hide the separators that follow, so both are refused.
        QTest::newRow("aspect holding the separator")
            << QStringList{"Aspect ratio", "1 ### 2"} << "7500" << "cannot be stored";
        QTest::newRow("frame rate with an open quote") << QStringList{"Frame rate", "25\""} << "7500"
                                                       << "cannot be stored";
    }
    void failuresGiveAnEmptyList()
    {
        QFETCH(QStringList, stream);
        QFETCH(QString, outputFramecount);
        QFETCH(QString, message);
        ExtractionSource source(QStringLiteral("/in/clip.avi"));
        // A row's list is a pair, the name of the stream field and its value. Input and format are
        // a pairing that dummyOrExtraction_data lists as working, so the changed value alone
        // causes the failure.
        source.setValue(stream.at(0), stream.at(1));
        source.setValue(QStringLiteral("Format"), QStringLiteral("MPEG-4 Visual"));
        source.setFiltering(QStringLiteral("outputFramecount"), outputFramecount);
        source.main.videoHandling = QStringLiteral("passthrough");
        MessageRecorder messages;
        QVERIFY(generatePassthroughCalls(source.context(), false, false, QString()).isEmpty());
        QVERIFY2(messages.contains(MessageRecorder::AnyType, message), qPrintable(messages.texts().join('\n')));
    }

    void noStreamNoList()
    {
        ExtractionSource source(QStringLiteral("/in/clip.mkv"));
        // Held by reference, so the null stream is set in the fixture's own context and not in a
        // copy of it.
        VideoCallContext &context = source.context();
        context.videoStream = nullptr;
        MessageRecorder messages;
        QVERIFY(generatePassthroughCalls(context, false, false, QString()).isEmpty());
        // Exactly one error: the missing stream is reported once and not again by later steps.
        QCOMPARE(messages.texts(ERROR).size(), 1);
    }

    // ---- the steps

    void intermediateName_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        // The extension is looked for in the file name only. Cutting at a dot of the folder would
        // be wrong for names without an extension.
        QTest::newRow("dotted folder") << "/a/my.videos/clip.m4v" << "/a/my.videos/clip_JOBID.mp4";
        // Only the last part is cut: ".264" goes and ".part1" stays, so two parts of a film don't
        // end up with the same name.
        QTest::newRow("dotted name") << "/a/movie.part1.264" << "/a/movie.part1_JOBID.mp4";
        QTest::newRow("no extension") << "/a/clip" << "/a/clip_JOBID.mp4";
        // Quotes are taken off and not put back; whoever puts the name into a command has to quote
        // it.
        QTest::newRow("quoted") << "\"/a/q b.264\"" << "/a/q b_JOBID.mp4";
        QTest::newRow("bare name") << "clip.264" << "clip_JOBID.mp4";
    }
    void intermediateName()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QCOMPARE(intermediateMp4Name(source), name);
    }

    void overwriteFrameRateAndPar_data()
    {
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<bool>("fullList");
        QTest::addColumn<QStringList>("settings"); // rate, parW, parH; empty: not overwritten
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("rateField");
        QTest::addColumn<QString>("aspectField");
        // Without a model the three values are ignored and the fields keep their old content,
        // which is a success and not an error.
        QTest::newRow("no muxing model") << false << true << QStringList{"25", "16", "11"} << true << "1000/23.976"
                                         << "1.333";
        // A list too short to hold the two fields is left as it is and still reported as ok; the
        // test compares it with a copy made before.
        QTest::newRow("short list") << true << false << QStringList{"25", "16", "11"} << true << "" << "";
        QTest::newRow("frame rate") << true << true << QStringList{"25", "", ""} << true << "1000/25" << "1.333";
        QTest::newRow("aspect") << true << true << QStringList{"", "16", "11"} << true << "1000/23.976"
                                << "1.45455";
        // The number must fill the whole text. Accepting just the leading 25 would hide the rest,
        // and keeping all of it would put extra options into a field that later calls are built
        // from.
        QTest::newRow("rate not a number") << true << true << QStringList{"25 -o x", "", ""} << false << "" << "";
        // The height is the divisor of the aspect ratio, so zero has to be refused before
        // dividing.
        QTest::newRow("zero height") << true << true << QStringList{"", "16", "0"} << false << "" << "";
    }
    void overwriteFrameRateAndPar()
    {
        QFETCH(bool, withModel);
        QFETCH(bool, fullList);
        QFETCH(QStringList, settings);
        QFETCH(bool, ok);
        QFETCH(QString, rateField);
        QFETCH(QString, aspectField);
        GenericModel muxing(QStringLiteral("MuxingModel"));
        // An empty value in the row turns its override off; the width alone decides for the aspect
        // ratio, which is how "16" with "0" still reaches the division check.
        muxing.addBoolField(QStringLiteral("overwriteFramerate"), !settings.at(0).isEmpty());
        muxing.addStringField(QStringLiteral("overwrittenFramerate"), settings.at(0));
        muxing.addBoolField(QStringLiteral("overwriteAspectRatio"), !settings.at(1).isEmpty());
        muxing.addStringField(QStringLiteral("overwrittenParW"), settings.at(1));
        muxing.addStringField(QStringLiteral("overwrittenParH"), settings.at(2));
        QStringList infos = fullList ? fullInformation() : QStringList{QStringLiteral("x")};
        const QStringList before = infos;
        // The leading :: is needed, as the test slot has the same name and would otherwise hide
        // the function under test.
        QCOMPARE(::overwriteFrameRateAndPar(withModel ? &muxing : nullptr, infos), ok);
        // After a refusal the content of the list isn't checked, so callers can't rely on it being
        // unchanged.
        if (!ok)
            return;
        if (!fullList) {
            QCOMPARE(infos, before);
            return;
        }
        QCOMPARE(infos.size(), int(CallInfo::Count));
        QCOMPARE(infos.at(CallInfo::FrameCountAndRate), rateField);
        QCOMPARE(infos.at(CallInfo::AspectRatio), aspectField);
    }

    void extractedFile_data()
    {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("file");
        // GENERATE and DELETE are actions and are skipped. The first tool call names its file
        // behind " ### ", and the second call's b.264 must not win.
        QTest::newRow("first tool call") << QStringList{"GENERATE :*: /t/a.meta :*: x", "DELETE :*: /t/old",
                                                        "tsMuxeR /t/a.meta /t ### /t/a.264", "x ### /t/b.264"}
                                         << "/t/a.264";
        // The separator appears twice inside quotes, in the input and in the produced name. Only
        // the one outside splits the entry, and the result comes back without its quotes.
        QTest::newRow("separator inside a quoted name")
            << QStringList{"mkvextract tracks \"/i/a ### b.mkv\" 0:\"/t/c.264\" ### \"/t/c ### d.264\""}
            << "/t/c ### d.264";
        // No tool call at all, or one without a second field as in the next row, gives an empty
        // name and not some leftover text.
        QTest::newRow("only actions") << QStringList{"DELETE :*: /t/old"} << "";
        QTest::newRow("no produced file") << QStringList{"mplayer x"} << "";
    }
    void extractedFile()
    {
        QFETCH(QStringList, calls);
        QFETCH(QString, file);
        QCOMPARE(extractedFileOf(calls), file);
    }

    // ---- muxing helpers

    void mp4MuxingCallText_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("calls");
        const QString info = QStringLiteral("PASSTHROUGH ### 1 ### 25 ### Source_1 ### 0 ### 320 ### 240 ### 50/29.97");
        // The rate is taken from the last field of the information, "50/29.97", without the count.
        // MP4Box writes to /o/_JOBID.mp4, and only the rename brings in the name with the blank.
        QTest::newRow("mp4") << "/o/a b_JOBID.mp4"
                             << QStringList{"MP4Box -add \"/t/v.m4v\"#video:fps=29.97 -itags tool=\"Vidrax "
                                            "2014.02.25.2\" -new \"/o/_JOBID.mp4\" ### /t/v.m4v",
                                            "RENAME :*: /o/_JOBID.mp4 :*: /o/a b_JOBID.mp4"};
        // mov goes to ffmpeg and mkv to mkvmerge: tst_muxingcalls checks the choice.
        QTest::newRow("no muxer for flv") << "/o/a.flv" << QStringList{};
    }
    void mp4MuxingCallText()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, calls);
        const QString info = QStringLiteral("PASSTHROUGH ### 1 ### 25 ### Source_1 ### 0 ### 320 ### 240 ### 50/29.97");
        // The video list holds the information and then the file, the same order as in a generated
        // list; the audio and subtitle arguments stay empty.
        QCOMPARE(generateMuxingCall(QStringLiteral("DUMH"), {info, QStringLiteral("/t/v.m4v")}, {}, {}, QString(),
                                    QString(), QString(), output, MiscModelJobElement(), 0.0, 0, false, QString()),
                 calls);
    }

    void chapterTimesFollowTheSelection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QStringList>("times");
        // From chapter 1 the file starts where the source does, so the times stay. "0-0" in the
        // next row means no selection and is treated alike.
        QTest::newRow("from the first chapter") << "1-4" << QStringList{"00:10:00.000", "00:12:30.500"};
        QTest::newRow("none") << "0-0" << QStringList{"00:10:00.000", "00:12:30.500"};
        // The first chapter's time becomes zero and is taken off the others: 12:30.5 less 10:00
        // leaves 2:30.5.
        QTest::newRow("3-5") << "3-5" << QStringList{"00:00:00.000", "00:02:30.500"};
        // A start with two digits: read by its first character alone it would look like chapter 1,
        // and the times would not be shifted.
        QTest::newRow("12-14") << "12-14" << QStringList{"00:00:00.000", "00:02:30.500"};
    }
    void chapterTimesFollowTheSelection()
    {
        QFETCH(QString, selection);
        QFETCH(QStringList, times);
        // In the first entry the name equals the time, so replacing the text wherever it occurs
        // would change the name too.
        QStringList chapters{QStringLiteral("Source_1 :*: 00:10:00.000 :*: 00:10:00.000 :*: eng"),
                             QStringLiteral("Source_1 :*: 00:12:30.500 :*: Closing :*: eng")};
        // The list is changed in place, and the language and source fields must come through
        // untouched.
        shiftChapterTimesToSelection(selection, chapters);
        // The name that reads like the time stays a name.
        QCOMPARE(chapters.at(0), QStringLiteral("Source_1 :*: ") + times.at(0) + " :*: 00:10:00.000 :*: eng");
        QCOMPARE(chapters.at(1), QStringLiteral("Source_1 :*: ") + times.at(1) + " :*: Closing :*: eng");
    }

    void frameRateOfTheInformation_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("rate");
        // What stands before the slash is the frame count and is dropped; the long rate is then
        // brought to its usual short form.
        QTest::newRow("film") << "1234/23.976023" << "23.976";
        // No slash here: a bare rate is accepted too. 29.970 loses its zero while 59.94 below
        // gains one, so the spelling is fixed per rate and plain number formatting would not give
        // it.
        QTest::newRow("NTSC") << "29.970" << "29.97";
        QTest::newRow("PAL") << "25" << "25";
        QTest::newRow("NTSC double") << "100/59.94" << "59.940";
    }
    void frameRateOfTheInformation()
    {
        QFETCH(QString, field);
        QFETCH(QString, rate);
        QCOMPARE(fpsFromInfoEntry(field), rate);
    }
};

QTEST_GUILESS_MAIN(TestPassthrough)
#include "tst_passthrough.moc"
