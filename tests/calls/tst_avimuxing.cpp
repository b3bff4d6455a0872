/*
 * Checks the command lists that generateMencoderMuxCall, mencoderInfoOptions and addSampleJob
 * build for AVI output. The text tests feed in streams, tags or options from table rows and split
 * the generated call back into arguments and clean-up paths for comparison. The tests with real
 * media run the generated commands on freshly made clips and read the result back with a probe. In
 * the mux tests the information entry at the head of the video list supplies size, pixel shape,
 * frame rate, handling and fourcc. The frame rate table has to be built before the first call is
 * generated.
 */
#include "MuxInformationFixture.h"

#include "calls/muxing/AviMuxing.h"
#include "calls/records/JobElements.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The defaults describe 250 square-pixel pictures of 1280x720 at 25 fps, which is where the
// expected 1.77778 and "-ofps 25" come from. A refusal row later searches this text for "250/25"
// and swaps it, so the rate must keep that spelling.
QString information(const QString &handling = QStringLiteral("Xvid"), const QString &fourcc = QStringLiteral("XVID"),
                    const QString &par = QStringLiteral("1"), const QString &width = QStringLiteral("1280"),
                    const QString &height = QStringLiteral("720"))
{
    return muxInformation({{CallInfo::AspectRatio, par},
                           {CallInfo::Width, width},
                           {CallInfo::Height, height},
                           {CallInfo::FrameCountAndRate, QStringLiteral("250/25")},
                           {CallInfo::VideoHandling, handling},
                           {CallInfo::Mpeg4Fourcc, fourcc}});
}

// The call entry of a list: the mencoder call and its clean-up paths.
struct MuxEntry
{
    // Holds the program name at index 0, followed by the options with their quotes removed.
    QStringList arguments;
    QStringList cleanUp;
    // Separates a call that ends in an empty clean-up part from one that has no such part at all;
    // cleanUp is empty in both cases.
    bool cleanUpPartPresent = false;
};

// Picks the mencoder entry out of a list that may also hold COPY, ffmpeg or SPLIT entries. Without
// a mencoder entry the result stays empty, so comparisons against it fail instead of reading out
// of range.
MuxEntry muxEntryOf(const QStringList &calls)
{
    MuxEntry result;
    for (const QString &entry : calls) {
        if (!entry.startsWith(QLatin1String("mencoder")))
            continue;
        // Splitting outside quotes keeps a separator inside a quoted path from ending the command
        // early.
        const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
        result.arguments = CommandText::splitArguments(parts.value(0));
        // Two parts are counted even when nothing follows the separator, as happens when
        // intermediate files are kept.
        result.cleanUpPartPresent = parts.size() == 2;
        // value(1) yields an empty string when the part is missing. Blank pieces are dropped, and
        // splitting each remaining piece as arguments gives the path without its quotes.
        for (const QString &path : CommandText::splitOutsideQuotes(parts.value(1), CommandText::fieldSeparator()))
            if (!path.trimmed().isEmpty())
                result.cleanUp << CommandText::splitArguments(path).value(0);
    }
    return result;
}

// Looks at the first occurrence only. A missing option, an option at the very end and an empty
// value all give an empty string, so a table row can write "" for an option that must not appear.
QString valueAfter(const QStringList &arguments, const QString &option)
{
    const int at = arguments.indexOf(option);
    return at < 0 ? QString() : arguments.value(at + 1);
}

// Needed for -info, which occurs once per tag. The bound i + 1 keeps the value's index inside the
// list, also for an empty list or an option standing last.
QStringList valuesAfter(const QStringList &arguments, const QString &option)
{
    QStringList values;
    for (int i = 0; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == option)
            values << arguments.at(i + 1);
    return values;
}

// An empty argument leaves its field open but keeps the semicolons, so the positions stay fixed.
// Passing all three texts to one arg() call fills them in a single pass, so a text such as "%2"
// inside the name is not replaced.
QString containerTag(const QString &name, const QString &genre, const QString &comment)
{
    return QStringLiteral("Container;%1;%2;%3;").arg(name, genre, comment);
}

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestAviMuxing : public QObject
{
    Q_OBJECT

private slots:
    // Runs once ahead of all tests, so the table stands before any call turns "250/25" into a
    // rate.
    void initTestCase() { buildFrameRateFractionTable(); }

    // The whole call for one Xvid video, an MP3 track and a named container.
    void callForVideoAudioAndName()
    {
        MiscModelJobElement misc;
        const QStringList calls = generateMencoderMuxCall(
            {information(), QStringLiteral("/tmp/w/movie.avi")}, {QStringLiteral("/tmp/w/movie.mp3")}, QString(),
            QString(), containerTag(QStringLiteral("My Movie"), QString(), QString()), QStringLiteral("/out/movie.avi"),
            misc, 10);
        QCOMPARE(calls, QStringList{QStringLiteral(
                            "mencoder -ovc copy  -oac copy -audiofile \"/tmp/w/movie.mp3\" -mc 0 -noskip "
                            "\"/tmp/w/movie.avi\" "
                            "-ffourcc XVID -force-avi-aspect 1.77778 -info \"name=%8%My Movie\" "
                            "-info \"copyright=%19%Vidrax 2014.02.25.2\" -ofps 25 -of avi -o \"/out/movie.avi\" "
                            "### \"/tmp/w/movie.mp3\" :*: \"/tmp/w/movie.avi\"")});
    }

    // The first entry of each video list is the information text and the second the stream. The
    // rows vary one aspect at a time around a plain Xvid file with no audio.
    void audioAndVideoParts_data()
    {
        QTest::addColumn<QStringList>("video");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<bool>("keepIntermediate");
        QTest::addColumn<QString>("videoArgument");   // the input file
        QTest::addColumn<QString>("audioFile");       // after -audiofile, empty for none
        QTest::addColumn<QString>("delay");           // after -audio-delay, empty for none
        QTest::addColumn<QString>("fourcc");          // after -ffourcc, empty for none
        QTest::addColumn<QString>("aspect");
        QTest::addColumn<QStringList>("cleanUp");

        const QString info = information();
        QTest::newRow("no audio") << QStringList{info, "/w/v.avi"} << QStringList() << false << "/w/v.avi" << ""
                                  << "" << "XVID" << "1.77778" << QStringList{"/w/v.avi"};
        // The KEEP marker, the quotes and everything from the separator on must go, while the
        // space in the path stays. A kept file is missing from the clean-up list, which then names
        // the video alone.
        QTest::newRow("kept audio with a tag tail")
            << QStringList{info, "/w/v.avi"} << QStringList{"KEEP:\"/home/u/my a.mp3\" ### Audio;x;eng"} << false
            << "/w/v.avi" << "/home/u/my a.mp3" << "" << "XVID" << "1.77778" << QStringList{"/w/v.avi"};
        // DEFAULT is stripped like KEEP but does not protect the file: the audio is still cleaned
        // up.
        QTest::newRow("quoted audio with markers")
            << QStringList{info, "/w/v.avi"} << QStringList{"DEFAULT:\"/w/a.mp3\""} << false << "/w/v.avi"
            << "/w/a.mp3" << "" << "XVID" << "1.77778" << QStringList{"/w/a.mp3", "/w/v.avi"};
        // The delay is read from the file name and given in seconds: -40 ms / 1000 = -0.04. The
        // spaces in the name must not split the path.
        QTest::newRow("negative delay") << QStringList{info, "/w/v.avi"} << QStringList{"/w/a DELAY -40ms.mp3"}
                                        << false << "/w/v.avi" << "/w/a DELAY -40ms.mp3" << "-0.04" << "XVID"
                                        << "1.77778" << QStringList{"/w/a DELAY -40ms.mp3", "/w/v.avi"};
        // Underscores around the delay work as well as spaces: 1500 / 1000 = 1.5.
        QTest::newRow("delay of 1500 ms") << QStringList{info, "/w/v.avi"} << QStringList{"/w/a_DELAY_1500ms.mp3"}
                                          << false << "/w/v.avi" << "/w/a_DELAY_1500ms.mp3" << "1.5" << "XVID"
                                          << "1.77778" << QStringList{"/w/a_DELAY_1500ms.mp3", "/w/v.avi"};
        // Both streams are intermediate files here, yet none may be listed for clean-up because
        // the job keeps them.
        QTest::newRow("kept intermediate files") << QStringList{info, "/w/v.avi"} << QStringList{"/w/a.mp3"} << true
                                                 << "/w/v.avi" << "/w/a.mp3" << "" << "XVID" << "1.77778"
                                                 << QStringList();
        // Two markers in a row are both removed, and KEEP behind TIMECODE still takes the file off
        // the clean-up list.
        QTest::newRow("user's own video, timecode marker")
            << QStringList{info, "TIMECODE:KEEP:/home/u/v.avi"} << QStringList() << false << "/home/u/v.avi" << ""
            << "" << "XVID" << "1.77778" << QStringList();
        // The handling is x264, yet -ffourcc is expected for the .m4v input.
        QTest::newRow("m4v stream gets the fourcc")
            << QStringList{information("x264", "DIVX"), "/w/v.m4v"} << QStringList() << false << "/w/v.m4v" << ""
            << "" << "DIVX" << "1.77778" << QStringList{"/w/v.m4v"};
        QTest::newRow("MPEG-4 handling gets the fourcc")
            << QStringList{information("MPEG-4 Visual", "FMP4"), "/w/v.avi"} << QStringList() << false << "/w/v.avi"
            << "" << "" << "FMP4" << "1.77778" << QStringList{"/w/v.avi"};
        // A fourcc is set in the information entry, but for this handling it must not reach the
        // call.
        QTest::newRow("other video keeps its fourcc")
            << QStringList{information("ffmpeg mjpeg", "XVID"), "/w/v.avi"} << QStringList() << false << "/w/v.avi"
            << "" << "" << "" << "1.77778" << QStringList{"/w/v.avi"};
        // The display ratio includes the pixel shape: 720 * 16 / (576 * 11) = 11520 / 6336 =
        // 1.81818.
        QTest::newRow("anamorphic PAL")
            << QStringList{information("Xvid", "XVID", "16:11", "720", "576"), "/w/v.avi"} << QStringList() << false
            << "/w/v.avi" << "" << "" << "XVID" << "1.81818" << QStringList{"/w/v.avi"};
        // An empty fourcc drops the option as a whole; "-ffourcc" without a value would swallow
        // the next argument.
        QTest::newRow("no fourcc set") << QStringList{information("Xvid", ""), "/w/v.avi"} << QStringList() << false
                                       << "/w/v.avi" << "" << "" << "" << "1.77778" << QStringList{"/w/v.avi"};
    }
    void audioAndVideoParts()
    {
        QFETCH(QStringList, video);
        QFETCH(QStringList, audio);
        QFETCH(bool, keepIntermediate);
        QFETCH(QString, videoArgument);
        QFETCH(QString, audioFile);
        QFETCH(QString, delay);
        QFETCH(QString, fourcc);
        QFETCH(QString, aspect);
        QFETCH(QStringList, cleanUp);
        MiscModelJobElement misc;
        misc.keepIntermediate = keepIntermediate;
        const QStringList calls =
            generateMencoderMuxCall(video, audio, QString(), QString(), QString(), "/out/m.avi", misc, 10);
        // With no subtitles, sample or split requested, the mux call is the only entry.
        QCOMPARE(calls.size(), 1);
        const MuxEntry entry = muxEntryOf(calls);
        const QStringList &args = entry.arguments;
        QCOMPARE(args.mid(0, 3), (QStringList{"mencoder", "-ovc", "copy"}));
        // -nosound must be there exactly when there is no audio, so one comparison covers both
        // directions.
        QCOMPARE(args.contains("-nosound"), audio.isEmpty());
        QCOMPARE(valueAfter(args, "-audiofile"), audioFile);
        if (!audioFile.isEmpty())
            QCOMPARE(valueAfter(args, "-oac"), QStringLiteral("copy"));
        QCOMPARE(valueAfter(args, "-audio-delay"), delay);
        // Beside a sound mencoder neither skips nor repeats a picture.
        QCOMPARE(valueAfter(args, "-mc"), audio.isEmpty() ? QString() : QStringLiteral("0"));
        QCOMPARE(args.contains("-noskip"), !audio.isEmpty());
        QCOMPARE(valueAfter(args, "-ffourcc"), fourcc);
        QCOMPARE(valueAfter(args, "-force-avi-aspect"), aspect);
        // The input file stands right before its fourcc / aspect options.
        const int aspectAt = args.indexOf("-force-avi-aspect");
        // The distance depends on the fourcc: without it the input is one place before the aspect
        // option, and "-ffourcc XVID" adds two more, making three. If the aspect option were
        // missing, the index would be negative and value() would return an empty string, failing
        // the comparison.
        QCOMPARE(args.value(aspectAt - (fourcc.isEmpty() ? 1 : 3)), videoArgument);
        // Counting from the end keeps this independent of how many options come before. It also
        // pins the output path as the last argument.
        QCOMPARE(args.mid(args.size() - 6),
                 (QStringList{"-ofps", "25", "-of", "avi", "-o", "/out/m.avi"}));
        QVERIFY(entry.cleanUpPartPresent);
        QCOMPARE(entry.cleanUp, cleanUp);
        // The separator is still written when nothing is to be cleaned up, so the entry keeps its
        // two-part form.
        if (keepIntermediate)
            QVERIFY(calls.first().endsWith(QLatin1String(" ### ")));
    }

    void infoOptions_data()
    {
        QTest::addColumn<QString>("tagList");
        QTest::addColumn<QString>("additions");
        QTest::addColumn<QStringList>("expected"); // -info values in order

        // This value closes the list in every row, even when no other tag is given.
        const QString copyright = QStringLiteral("copyright=%19%Vidrax 2014.02.25.2");
        const QString full = containerTag("Film", "Drama", "Fine");
        // Two keys here, "Title" and "Movie name", stand for the same name tag, and "Artist"
        // matches none of the options.
        const QString allAdditions = QStringLiteral("Title <> T ### Movie name <> M ### Genre <> G ### "
                                                    "Comment <> C ### Artist <> A");
        // All three container fields are filled, so T, M, G and C are dropped along with the
        // artist.
        QTest::newRow("container tag wins over additions")
            << full << allAdditions << QStringList{"name=%4%Film", "genre=%5%Drama", "comment=%4%Fine", copyright};
        // The name is taken, so neither title addition appears. Genre and comment are open and
        // take their one-byte values G and C.
        QTest::newRow("additions fill what the container leaves open")
            << containerTag("Film", "", "") << allAdditions
            << QStringList{"name=%4%Film", "genre=%1%G", "comment=%1%C", copyright};
        // The keys match in any letter case. No container name exists, so both additions become a
        // name, in the order given.
        QTest::newRow("two additions of one kind both stand")
            << QString() << QStringLiteral("title <> One ### MOVIE NAME <> Two")
            << QStringList{"name=%3%One", "name=%3%Two", copyright};
        // Three ways to yield nothing: a key without an option, a key with a blank value, and a
        // key without the "<>" separator.
        QTest::newRow("other keys and empty values give nothing")
            << QString() << QStringLiteral("Artist <> A ### Genre <>  ### Comment") << QStringList{copyright};
        // The video entry in front is passed over, and the second container entry adds no second
        // name.
        QTest::newRow("only the first container tag counts")
            << QStringLiteral("Video;v;eng ### ") + full + QStringLiteral(" ### ") + containerTag("Other", "", "")
            << QString() << QStringList{"name=%4%Film", "genre=%5%Drama", "comment=%4%Fine", copyright};
        // The text has 12 characters, but the e with diaeresis takes two bytes in UTF-8, so the
        // prefix must say 13. Counting characters would give the wrong length.
        QTest::newRow("length counts bytes, separators stay in the value")
            << containerTag(QString::fromUtf8("Zoë: \"x\" a=b"), "", "") << QString()
            << QStringList{QString::fromUtf8("name=%13%Zoë: \"x\" a=b"), copyright};
    }
    void infoOptions()
    {
        QFETCH(QString, tagList);
        QFETCH(QString, additions);
        QFETCH(QStringList, expected);
        MiscModelJobElement misc;
        misc.tagAdditionValue = additions;
        const QStringList args = CommandText::splitArguments(mencoderInfoOptions(tagList, misc));
        QCOMPARE(valuesAfter(args, "-info"), expected);
        // Each expected value accounts for two arguments, -info and its text, so four values need
        // exactly eight. Stray words from a badly quoted value would raise the count.
        QCOMPARE(args.size(), 2 * expected.size());
    }

    void subtitlesAreCopiedNextToTheOutput()
    {
        // The second field decides whether a file is copied: "false" leads to a COPY entry, "true"
        // to none.
        const QString subtitles = QStringLiteral(
            "/subs/a.srt:*,*:false:*,*:x ### /subs/b.srt:*,*:true:*,*:x ### \"/subs/movie_lang_ger_.SUP\":*,*:false");
        const QStringList calls = generateMencoderMuxCall({information(), "/w/v.avi"}, {}, QString(), subtitles,
                                                          QString(), "/out/movie.avi", MiscModelJobElement(), 10);
        QCOMPARE(calls.size(), 3);
        // The number is the position in the full subtitle list, so the skipped second file leaves
        // a gap between 0 and 2. The language comes from "_lang_ger_" in the name, and the
        // extension is lowered for the target only. Later subtitles come first, all of them ahead
        // of the mux call.
        QCOMPARE(calls.at(0), QStringLiteral("COPY :*: \"/out/movie_2_ger.sup\" :*: \"/subs/movie_lang_ger_.SUP\""));
        QCOMPARE(calls.at(1), QStringLiteral("COPY :*: \"/out/movie_0.srt\" :*: \"/subs/a.srt\""));
        QVERIFY(calls.at(2).startsWith(QLatin1String("mencoder ")));
    }

    void chaptersAreDroppedAndSplitComesLast()
    {
        MiscModelJobElement misc;
        misc.splitOutput = true;
        misc.splitOutputEach = QStringLiteral("700");
        misc.createSampleFile = true;
        // The recorder is created before the call so that the notice about chapters is caught.
        MessageRecorder messages;
        // A duration of 300 s is above the 120 s limit for samples, so the list also gets an
        // ffmpeg entry.
        const QStringList calls =
            generateMencoderMuxCall({information(), "/w/v.avi"}, {"/w/a.mp3"}, "Source_1 :*: 00:00:00.000 :*: A :*: x",
                                    QString(), QString(), "/out/m.avi", misc, 300);
        QCOMPARE(calls.size(), 3);
        QVERIFY(calls.at(0).startsWith(QLatin1String("mencoder ")));
        // The paths used here do not contain "chap", so a hit could only come from a chapter
        // option.
        QVERIFY(!calls.at(0).contains(QLatin1String("chap")));
        QVERIFY(calls.at(1).startsWith(QLatin1String("ffmpeg -y")));
        // The sample is cut from the muxed file, so it comes after muxing; the split entry closes
        // the list.
        QCOMPARE(calls.at(2), QStringLiteral("SPLIT :*: /out/m.avi :*: 700"));
        QVERIFY(messages.contains(JOBS, QStringLiteral("Ignoring chapter points,...")));
    }

    // The error column holds only a fragment of the message to look for.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("video");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QString>("tagList");
        QTest::addColumn<QString>("error");

        const QString info = information();
        QTest::newRow("two audio streams")
            << QStringList{info, "/w/v.avi"} << QStringList{"/w/a.mp3", "/w/b.mp3"} << QString()
            << "Mencoder does not support the muxing of multiple audio streams!";
        QTest::newRow("no video file") << QStringList{info} << QStringList{"/w/a.mp3"} << QString()
                                       << "There is no video stream";
        QTest::newRow("no information entry") << QStringList{"/w/v.avi"} << QStringList() << QString()
                                              << "information entry";
        // Text with spaces would put a second -o option into the call.
        QTest::newRow("fourcc that is no fourcc")
            << QStringList{information("Xvid", "XV -o /x"), "/w/v.avi"} << QStringList() << QString() << "FourCC";
        // Replaces the rate inside the finished information text; the row relies on information()
        // writing "250/25".
        QTest::newRow("frame rate that is no number")
            << QStringList{information().replace("250/25", "250/25 -o x"), "/w/v.avi"} << QStringList() << QString()
            << "frame rate";
        // With a height of 0 no display ratio can be worked out.
        QTest::newRow("zero height")
            << QStringList{information("Xvid", "XVID", "1", "720", "0"), "/w/v.avi"} << QStringList() << QString()
            << "video size";
        QTest::newRow("title with a line break")
            << QStringList{info, "/w/v.avi"} << QStringList() << containerTag("a\nb", "", "") << "name tag";
    }
    void refusals()
    {
        QFETCH(QStringList, video);
        QFETCH(QStringList, audio);
        QFETCH(QString, tagList);
        QFETCH(QString, error);
        MessageRecorder messages;
        // A refusal gives an empty list, not a list with the entries made so far.
        QCOMPARE(generateMencoderMuxCall(video, audio, QString(), QString(), tagList, "/out/m.avi",
                                         MiscModelJobElement(), 10),
                 QStringList());
        QVERIFY2(messages.contains(ERROR, error), qPrintable(messages.texts(ERROR).join('\n')));
    }

    void sampleCall_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("handling");
        QTest::addColumn<bool>("noAudio");
        QTest::addColumn<QString>("expected"); // empty: no sample

        // The limit itself is still too short; a sample needs more than 120 s.
        QTest::newRow("120 s is too short") << 120.0 << "/o/m.avi" << "Xvid" << false << "";
        // The cut starts at half the duration in whole seconds: 121 / 2 = 60.5 becomes 60, and the
        // 60 s then end at 120.
        QTest::newRow("121 s") << 121.0 << "/o/m.avi" << "Xvid" << false
                               << "ffmpeg -y -i \"/o/m.avi\" -acodec copy -vcodec copy -vtag xvid -aspect %ASPECT% "
                                  "-ss 60 -t 60 -metadata \"copyright=Vidrax 2014.02.25.2\" \"/o/m_sample.avi\"";
        // Without audio the -acodec option is left out. 600.5 / 2 = 300.25 becomes 300. The dot in
        // the folder name must not be taken for the start of the extension when "_sample" is
        // inserted.
        QTest::newRow("avc in any case, no audio")
            << 600.5 << "/o/a.b/m.avi" << "x264 (AVC)" << true
            << "ffmpeg -y -i \"/o/a.b/m.avi\" -vcodec copy -vtag H264 -aspect %ASPECT% -ss 300 -t 60 "
               "-metadata \"copyright=Vidrax 2014.02.25.2\" \"/o/a.b/m_sample.avi\"";
        // The extension keeps its capitals in the sample's name.
        QTest::newRow("m4v output") << 200.0 << "/o/m.M4V" << "x265" << false
                                    << "ffmpeg -y -i \"/o/m.M4V\" -acodec copy -vcodec copy -vtag xvid -aspect %ASPECT% "
                                       "-ss 100 -t 60 -metadata \"copyright=Vidrax 2014.02.25.2\" \"/o/m_sample.M4V\"";
        QTest::newRow("other video: no tag") << 200.0 << "/o/m.avi" << "ffmpeg mjpeg" << false
                                             << "ffmpeg -y -i \"/o/m.avi\" -acodec copy -vcodec copy -aspect %ASPECT% "
                                                "-ss 100 -t 60 -metadata \"copyright=Vidrax 2014.02.25.2\" "
                                                "\"/o/m_sample.avi\"";
    }
    void sampleCall()
    {
        QFETCH(double, duration);
        QFETCH(QString, output);
        QFETCH(QString, handling);
        QFETCH(bool, noAudio);
        QFETCH(QString, expected);
        MiscModelJobElement misc;
        misc.createSampleFile = true;
        MessageRecorder messages;
        // The placeholder entry shows that the sample is appended behind existing calls and leaves
        // them as they are.
        QStringList calls{QStringLiteral("muxing")};
        // A source that is too short is no failure: the function returns true and adds nothing.
        QVERIFY(addSampleJob(misc, duration, output, noAudio, calls, splitCallInfos(information(handling))));
        if (expected.isEmpty()) {
            QCOMPARE(calls, QStringList{"muxing"});
            QVERIFY(messages.contains(LOG, QStringLiteral("Not generating sample job, source is too short: 120s")));
        } else {
            // The aspect ratio is the shared helper's display ratio of 1280x720.
            QString aspect = parToDar(QStringLiteral("1"), 1280, 720);
            // The helper may return a plain number instead of a ratio; such a value gets ":1" in
            // the call.
            if (!aspect.contains(QLatin1Char(':')))
                aspect += QStringLiteral(":1");
            QCOMPARE(calls, (QStringList{"muxing", expected.replace("%ASPECT%", aspect)}));
        }
        // Every row is run again with the option off, where even a long source must add nothing.
        misc.createSampleFile = false;
        calls = QStringList{QStringLiteral("muxing")};
        QVERIFY(addSampleJob(misc, duration, output, noAudio, calls, splitCallInfos(information(handling))));
        QCOMPARE(calls, QStringList{"muxing"});
    }

    // mencoder muxes streams made here; the AVI reads back with both streams,
    // the aspect ratio, the fourcc and the tags, quotes and colons included.
    void realMencoderMux()
    {
        // The clip carries the tag DX50, so reading XVID from the output later proves that muxing
        // set it.
        const QString video = TestMedia::makeClip(
            QStringLiteral("xvid.avi"), {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-frames:v", "25",
                                         "-c:v", "mpeg4", "-vtag", "DX50", "-an"});
        const QString audio = TestMedia::makeClip(QStringLiteral("tone.mp3"),
                                                  {"-f", "lavfi", "-i", "sine=d=1", "-c:a", "libmp3lame", "-b:a", "64k"});
        QVERIFY(!video.isEmpty() && !audio.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // Quotes, a pipe and spaces in the output name put the quoting of the path to the test.
        const QString output = work.filePath(QStringLiteral("out \"x\" | y.avi"));
        MiscModelJobElement misc;
        misc.tagAdditionValue = QStringLiteral("Comment <> with: colon=and \"quotes\"");
        // If the quoting of the title broke, its tail would act as a second output option; the
        // check for that file below would notice.
        const QString title = QStringLiteral("My \"Movie\": part:2 -o /tmp/evil.avi");
        const QStringList calls = generateMencoderMuxCall(
            {information("Xvid", "XVID", "1", "320", "240"), video}, {QStringLiteral("KEEP:") + audio}, QString(),
            QString(), containerTag(title, "Rock", ""), output, misc, 1);
        QCOMPARE(calls.size(), 1);
        // Only the command in front of the separator is run, so the clean-up list is not carried
        // out.
        const QString call = CommandText::splitOutsideQuotes(calls.first(), CommandText::listSeparator()).first();
        const CommandRun::Result run = CommandRun::run(call, work.path());
        QVERIFY2(run.succeeded(), qPrintable(run.standardError + run.standardOutput));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil.avi")));

        const QJsonObject probe = TestMedia::probe(output);
        const QJsonObject tags = probe.value("format").toObject().value("tags").toObject();
        QCOMPARE(tags.value("title").toString(), title);
        QCOMPARE(tags.value("genre").toString(), QStringLiteral("Rock"));
        QCOMPARE(tags.value("comment").toString(), QStringLiteral("with: colon=and \"quotes\""));
        QCOMPARE(tags.value("copyright").toString(), QStringLiteral("Vidrax 2014.02.25.2"));
        const QJsonArray streams = probe.value("streams").toArray();
        QCOMPARE(streams.size(), 2);
        QCOMPARE(streams.at(0).toObject().value("codec_name").toString(), QStringLiteral("mpeg4"));
        QCOMPARE(streams.at(0).toObject().value("codec_tag_string").toString(), QStringLiteral("XVID"));
        QCOMPARE(streams.at(0).toObject().value("display_aspect_ratio").toString(), QStringLiteral("4:3"));
        QCOMPARE(streams.at(1).toObject().value("codec_name").toString(), QStringLiteral("mp3"));
        // The user's own audio file stays; only the video is left to clean up.
        QCOMPARE(muxEntryOf(calls).cleanUp, QStringList{video});
    }

    // Beside a WMA file mencoder, left to its sync, skipped 18 of 200
    // pictures: muxing keeps every one.
    void realMuxKeepsEveryPicture()
    {
        // 200 pictures at 25 fps last 8 s, the same as the tone.
        const QString video = TestMedia::makeClip(
            QStringLiteral("xvid-200.avi"), {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-frames:v", "200",
                                             "-c:v", "mpeg4", "-vtag", "XVID", "-an"});
        const QString audio = TestMedia::makeClip(QStringLiteral("tone-8s.wma"),
                                                  {"-f", "lavfi", "-i", "sine=d=8:r=44100", "-c:a", "wmav2"});
        QVERIFY(!video.isEmpty() && !audio.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString output = work.filePath(QStringLiteral("out.avi"));
        const QStringList calls = generateMencoderMuxCall({information("Xvid", "XVID", "1", "320", "240"), video},
                                                          {QStringLiteral("KEEP:") + audio}, QString(), QString(),
                                                          QString(), output, MiscModelJobElement(), 8);
        QCOMPARE(calls.size(), 1);
        const QString call = CommandText::splitOutsideQuotes(calls.first(), CommandText::listSeparator()).first();
        const CommandRun::Result run = CommandRun::run(call, work.path());
        QVERIFY2(run.succeeded(), qPrintable(run.standardError + run.standardOutput));
        const QJsonArray streams = TestMedia::probe(output).value("streams").toArray();
        QCOMPARE(streams.size(), 2);
        // The probe reports the frame count as text, hence the string comparison.
        QCOMPARE(streams.at(0).toObject().value("nb_frames").toString(), QStringLiteral("200"));
    }

    // The sample call cuts a minute from the middle of a real output.
    void realSampleCut()
    {
        // 130 s is just long enough for a sample, and 2 pictures per second at 64x48 keep the clip
        // small. The silent source has no end of its own, so -t limits it.
        const QString source = TestMedia::makeClip(
            QStringLiteral("long.avi"), {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=2:duration=130", "-f", "lavfi",
                                         "-i", "anullsrc=r=8000:cl=mono", "-t", "130", "-c:v", "mpeg4", "-c:a",
                                         "libmp3lame", "-b:a", "8k"});
        QVERIFY(!source.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString output = work.filePath(QStringLiteral("film's cut.avi"));
        // The clip is copied so that the command has to cope with an apostrophe and a space in the
        // file name.
        QVERIFY(QFile::copy(source, output));
        MiscModelJobElement misc;
        misc.createSampleFile = true;
        QStringList calls;
        QVERIFY(addSampleJob(misc, 130, output, false, calls,
                             splitCallInfos(information("Xvid", "XVID", "1", "64", "48"))));
        QCOMPARE(calls.size(), 1);
        const CommandRun::Result run = CommandRun::run(calls.first(), work.path());
        QVERIFY2(run.succeeded(), qPrintable(run.standardError));
        const QJsonObject probe = TestMedia::probe(work.filePath(QStringLiteral("film's cut_sample.avi")));
        const QJsonObject format = probe.value("format").toObject();
        // The cut starts at 130 / 2 = 65 s and should last 60 s. Streams are copied, not
        // re-encoded, so the cut cannot fall on an arbitrary picture and the length may be off by
        // up to 2 s.
        QVERIFY(qAbs(format.value("duration").toString().toDouble() - 60) < 2);
        QCOMPARE(format.value("tags").toObject().value("copyright").toString(), QStringLiteral("Vidrax 2014.02.25.2"));
        QCOMPARE(probe.value("streams").toArray().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestAviMuxing)
#include "tst_avimuxing.moc"
