/*
 * Checks how the paths a job's tools will write are worked out from the text of their command
 * lines, and how such a list is packed into one string and unpacked again. Tables of sample calls
 * are run through setTempFile, which is given the commands and a fallback path from the sub-job
 * and hands back the expected outputs. Separate tests cover cutting the named pipe part off a
 * command and the round trip through joinExpectedOutputs and splitExpectedOutputs. The tests share
 * no state, so they can run in any order.
 */
#include "jobs/execution/ExpectedOutputs.h"

#include <QtTest>

// Qt Test runs each private slot as a test and fills its table from the slot of the same name plus
// "_data". Renaming one of a pair without the other leaves QFETCH with no column to read.
class TestExpectedOutputs : public QObject
{
    Q_OBJECT
private slots:
    void expectedOutput_data();
    void expectedOutput();
    void namedPipePrefix_data();
    void namedPipePrefix();
    void adjustNamedPipeCommandKeepsOriginal();
    void expectedOutputsReadBackWhole_data();
    void expectedOutputsReadBackWhole();
};

// The last column shows the result format: a single path stands bare, while two or more are each
// put in quotes and joined with " ### ". Column names and types must match the QFETCH calls in
// expectedOutput().
void TestExpectedOutputs::expectedOutput_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("subJobOutput");
    QTest::addColumn<QString>("expected");

    // Stands for a sub-job that names no output, so these rows must get their result from the
    // commands alone.
    const QString none;
    QTest::newRow("x264 output") << QStringList{R"(x264 --crf 20 --output "/t/a b.264" "/in.y4m")"} << none
                                 << "/t/a b.264";
    // Of two --output options only the later is expected, not a list of both.
    QTest::newRow("x264 last output wins")
        << QStringList{R"(x264 --output "/t/first.264" --output "/t/second.264" -)"} << none << "/t/second.264";
    // NUL is the null device and leaves no file behind, so the --stats file is the one to expect.
    QTest::newRow("x264 stats without output")
        << QStringList{R"(x264 --pass 1 --stats "/t/x.stats" --output NUL -)"} << none << "/t/x.stats";
    // x264 names the statistics of a pass given no file for them itself.
    QTest::newRow("x264 neither") << QStringList{"x264 --pass 1 -"} << none << "x264_2pass.log";
    // With one path the escaping is undone: \"hi\" in the command comes back as "hi".
    QTest::newRow("x264 escaped quote in name")
        << QStringList{R"(x264 --output "/t/say \"hi\".264" -)"} << none << R"(/t/say "hi".264)";
    // The first command writes to standard output for the second to read, so only the x264 file
    // counts.
    QTest::newRow("ffmpeg helper then x264")
        << QStringList{R"(ffmpeg -i "/in.mkv" -f yuv4mpegpipe -)", R"(x264 --output "/t/v.264" --demuxer y4m -)"}
        << none << "/t/v.264";
    // --pass=1 alone does not make this a statistics pass. With --passes=1 the -o file is the
    // result.
    QTest::newRow("vpxenc single pass") << QStringList{R"(vpxenc --passes=1 --pass=1 -o "/t/v.webm" -)"} << none
                                        << "/t/v.webm";
    // In the first of two passes the --fpf file is expected, even though -o names an ordinary file
    // and not a null device.
    QTest::newRow("vpxenc first pass stats")
        << QStringList{R"(vpxenc --passes=2 --pass=1 --fpf="/t/v.fpf" -o "/t/v.webm" -)"} << none << "/t/v.fpf";
    // The form the encoder's command line writes: the whole argument quoted.
    QTest::newRow("vpxenc first pass stats, argument quoted")
        << QStringList{R"(vpxenc --passes=2 --pass=1 "--fpf=/t/v a.fpf" -o /dev/null -)"} << none << "/t/v a.fpf";
    QTest::newRow("mencoder output") << QStringList{R"(mencoder "/in.avi" -ovc copy -o "/t/m.avi")"} << none
                                     << "/t/m.avi";
    QTest::newRow("mencoder passlog")
        << QStringList{R"(mencoder "/in.avi" -passlogfile "/t/m.log" -o NUL)"} << none << "/t/m.log";
    QTest::newRow("mencoder first pass into the null device")
        << QStringList{R"(mencoder "/in.mkv" -ovc xvid -passlogfile "/t/m.stats" -o "/dev/null")"} << none
        << "/t/m.stats";
    QTest::newRow("mkvmerge") << QStringList{R"(mkvmerge -o "/o/out.mkv" "/t/v.264")"} << none << "/o/out.mkv";
    // The track number and colon before the quoted path are not part of the name.
    QTest::newRow("mkvextract single")
        << QStringList{R"(mkvextract tracks "/in.mkv" 1:"/t/a.ac3")"} << none << "/t/a.ac3";
    // Ids of one, two and three digits are all cut off, and the trailing --fullraw is not taken
    // for a name. The paths keep the order of the call.
    QTest::newRow("mkvextract three, long ids")
        << QStringList{R"(mkvextract tracks "/in.mkv" 1:"/t/a.ac3" 12:"/t/b.dts" 103:"/t/c.aac" --fullraw)"}
        << none << R"("/t/a.ac3" ### "/t/b.dts" ### "/t/c.aac")";
    // Id 0 appears under both tracks and timestamps_v2. Both files must be listed, so an id cannot
    // serve as a unique key.
    QTest::newRow("mkvextract tracks and frame times in one run")
        << QStringList{R"(mkvextract "/in.mkv" tracks 0:"/t/v.264" 1:"/t/a.ac3" timestamps_v2 0:"/t/tc.read")"}
        << none << R"("/t/v.264" ### "/t/a.ac3" ### "/t/tc.read")";
    // Neither " ### " nor "2:30" inside a quoted name may start a new entry. In a list the \"
    // escapes stay, unlike in a single path, so that the closing quote of each entry can still be
    // found.
    QTest::newRow("mkvextract names holding separators")
        << QStringList{R"(mkvextract tracks "/in.mkv" 1:"/t/a ### b.ac3" 2:"/t/c 2:30 \"d\".dts")"} << none
        << R"("/t/a ### b.ac3" ### "/t/c 2:30 \"d\".dts")";
    QTest::newRow("mkvextract attachments")
        << QStringList{R"(mkvextract attachments "/in.mkv" 1:"/t/f1.ttf" 2:"/t/f 2.otf")"} << none
        << R"("/t/f1.ttf" ### "/t/f 2.otf")";
    QTest::newRow("MP4Box new") << QStringList{R"(MP4Box -add "/t/v.264" -new "/o/out.mp4")"} << none
                                << "/o/out.mp4";
    // The file is named without an output option, yet it is the expected output.
    QTest::newRow("MP4Box hint") << QStringList{R"(MP4Box -hint "/o/out.mp4")"} << none << "/o/out.mp4";
    QTest::newRow("MP4Box splits") << QStringList{R"(MP4Box -splits 700 "/t/out.mp4")"} << none << "/t/out.mp4";
    // A track taken out under a name of its own is what the record says:
    // the file it is taken from is no output, and stays.
    QTest::newRow("MP4Box taking a track out") << QStringList{R"(MP4Box -raw 1 "/t/in.mp4")"} << "/t/in_track1.h264"
                                               << "/t/in_track1.h264";
    // The path sits in four quotes on each side, at the end of the colon-separated pcm options.
    // All the quotes must go.
    QTest::newRow("mplayer wave file")
        << QStringList{R"(mplayer "/in.vob" -ao pcm:fast:waveheader:file=""""/t/a.wav"""" -vc null -vo null)"}
        << none << "/t/a.wav";
    QTest::newRow("mplayer dumpfile") << QStringList{R"(mplayer dvd://1 -dumpstream -dumpfile "/t/d.vob")"} << none
                                      << "/t/d.vob";
    // A lone path stays bare even when it holds the separator, so the text alone looks like two
    // entries without quotes.
    QTest::newRow("ffmpeg name holding the list separator")
        << QStringList{R"(ffmpeg -y -i "/in.mkv" -c:v libx264 "/t/a ### b.mkv")"} << none << "/t/a ### b.mkv";
    QTest::newRow("ffmpeg plain") << QStringList{R"(ffmpeg -y -i "/in.mkv" -c:v libx264 "/t/o.mp4")"} << none
                                  << "/t/o.mp4";
    QTest::newRow("ffmpeg stream copied into a Matroska file")
        << QStringList{R"(ffmpeg -y -i "/in.ts" -map 0:i:258 -c copy -f matroska "/t/r.track_258_lang_ger.mks")"} << none
        << "/t/r.track_258_lang_ger.mks";
    QTest::newRow("ffmpeg vcodec copy avi")
        << QStringList{R"(ffmpeg -y -i "/in.mkv" -vcodec copy -f avi "/t/o.avi")"} << none << "/t/o.avi";
    QTest::newRow("ffmpeg acodec copy")
        << QStringList{R"(ffmpeg -y -i "/in.mkv" -vn -acodec copy "/t/a.ac3")"} << none << "/t/a.ac3";
    QTest::newRow("ffmpeg one handler name")
        << QStringList{R"(ffmpeg -y -i "/in.mkv" -map 0:1 -metadata handler_name="Sound" "/t/a.m4a")"} << none
        << "/t/a.m4a";
    // The two literals join into one command. The space that ends the first keeps -map apart from
    // the path before it.
    QTest::newRow("ffmpeg two handler names")
        << QStringList{R"(ffmpeg -y -i "/in.mkv" -map 0:1 -acodec copy -metadata handler_name="A" "/t/a.ac3" )"
                       R"(-map 0:2 -acodec copy -metadata handler_name="B" "/t/b.dts")"}
        << none << R"("/t/a.ac3" ### "/t/b.dts")";
    QTest::newRow("sox wav") << QStringList{R"(sox "/in.flac" -t wav "/t/a.wav")"} << none << "/t/a.wav";
    // sox writes its output whatever its type.
    QTest::newRow("sox neither wav") << QStringList{R"(sox "/in.wav" -t flac "/t/a.flac")"} << "/sub.flac"
                                     << "/t/a.flac";
    QTest::newRow("lame") << QStringList{R"(lame -V 2 - "/t/a.mp3")"} << none << "/t/a.mp3";
    QTest::newRow("opusenc") << QStringList{R"(opusenc --bitrate 96 - "/t/a.opus")"} << none << "/t/a.opus";
    QTest::newRow("oggenc") << QStringList{R"(oggenc -q 5 -o "/t/a.ogg" -)"} << none << "/t/a.ogg";
    QTest::newRow("aften") << QStringList{R"(aften -b 448 - "/t/a.ac3")"} << none << "/t/a.ac3";
    QTest::newRow("x265") << QStringList{R"(x265 --crf 22 --output "/t/v.265" -)"} << none << "/t/v.265";
    // The pipe's placeholder is where ffmpeg writes, but it is no file to check for. Only the -of
    // path is expected.
    QTest::newRow("named pipe neroAacEnc")
        << QStringList{R"(ffmpeg -i "/in.mkv" -f wav PIPE_PLACEHOLDER)",
                       R"(NamedPipe -o 1 PIPE_PLACEHOLDER neroAacEnc -if PIPE_PLACEHOLDER -of "/t/a.m4a")"}
        << none << "/t/a.m4a";
    // The spaces around the sub-job output must not show up in the result.
    QTest::newRow("no rule uses sub-job output") << QStringList{R"(tsMuxeR "/t/x.meta" "/o/out.m2ts")"}
                                                 << " /o/out.m2ts " << "/o/out.m2ts";
    // tsMuxeR's table has it write its second file.
    QTest::newRow("no rule, no output") << QStringList{R"(tsMuxeR "/t/x.meta" "/o/out.m2ts")"} << none
                                        << "/o/out.m2ts";
    QTest::newRow("tsMuxeR filling a folder uses the sub-job output")
        << QStringList{R"(tsMuxeR "/t/x.meta" "/o/disc")"} << "/o/disc" << "/o/disc";
    // A tool without a table: what its general reading finds named for
    // writing, else the sub-job output.
    QTest::newRow("a tool without a table, its output option")
        << QStringList{R"(sometool -o "/t/x.bin" "/in.mkv")"} << " /t/y.bin " << "/t/x.bin";
    // A bare path at the end is not enough to count as an output here, so the sub-job's path is
    // used, with its outer spaces removed.
    QTest::newRow("a tool without a table uses the sub-job output")
        << QStringList{R"(sometool "/in.mkv" "/t/x.bin")"} << " /t/y.bin " << "/t/y.bin";
    QTest::newRow("a tool without a table, no output") << QStringList{R"(sometool "/in.mkv")"} << none << QString();
    // As each tool reads its call: every output ffmpeg is given, a quoted
    // value after the codec being none; vpxenc's first pass of two in any
    // order of its options; mkvextract's log beside its tracks.
    QTest::newRow("ffmpeg, two outputs without handler names")
        << QStringList{R"(ffmpeg -y -i "/in.mkv" -map 0:1 -c copy "/t/a.ac3" -map 0:2 -c copy "/t/b.dts")"} << none
        << R"("/t/a.ac3" ### "/t/b.dts")";
    QTest::newRow("ffmpeg, a quoted title after the codec")
        << QStringList{R"(ffmpeg -y -i "/in.mkv" -vn -acodec ac3 -metadata title="Main" "/t/a.ac3")"} << none
        << "/t/a.ac3";
    QTest::newRow("vpxenc first pass, its options in another order")
        << QStringList{R"(vpxenc --pass=1 --passes=2 "--fpf=/t/v.fpf" -o /dev/null -)"} << none << "/t/v.fpf";
    // The log is written too, but only the track is expected.
    QTest::newRow("mkvextract with its log")
        << QStringList{R"(mkvextract tracks "/in.mkv" 1:"/t/a.ac3" --redirect-output "/t/log.txt")"} << none
        << "/t/a.ac3";
    // A call naming nothing it makes fails its check.
    QTest::newRow("ffmpeg to standard output only")
        << QStringList{R"(ffmpeg -y -i "/in.mkv" -f wav -)"} << "/sub.wav" << R"(ffmpeg -y -i "/in.mkv" -f wav -)";
    // The first entry is just a quoted path with spaces around it. It comes back trimmed and
    // unquoted, and the sub-job output is passed over.
    QTest::newRow("std falls back to first command")
        << QStringList{R"( "/t/first.txt" )", "unknowntool -std"} << "/ignored" << "/t/first.txt";
    // "X264" is no tool with a table: only its general reading applies.
    QTest::newRow("X264 is not x264") << QStringList{R"(X264 --output "/t/v.264" --pass 1 --stats "/t/x.stats" -)"}
                                      << none << R"("/t/v.264" ### "/t/x.stats")";
}

void TestExpectedOutputs::expectedOutput()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, subJobOutput);
    QFETCH(QString, expected);
    // Taken before the call so that the last comparison can show setTempFile left the commands as
    // they were.
    const QStringList before = commands;
    QString outputs;
    QString mainCall;
    setTempFile(commands, subJobOutput, outputs, mainCall);
    QCOMPARE(outputs, expected);
    QCOMPARE(commands, before);
}

void TestExpectedOutputs::namedPipePrefix_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    // Everything up to and including the placeholder goes, then the two spaces after it and the
    // one at the end.
    QTest::newRow("prefix dropped") << R"(NamedPipe -a 1 PIPE_PLACEHOLDER  neroAacEnc -if x )"
                                    << "neroAacEnc -if x";
    QTest::newRow("no placeholder only trimmed") << "  lame - x  " << "lame - x";
    // With nothing behind the placeholder the command ends up empty.
    QTest::newRow("placeholder last") << "NamedPipe PIPE_PLACEHOLDER" << QString();
}

void TestExpectedOutputs::namedPipePrefix()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);
    // The command is changed in place, so the fetched variable is also the result.
    stripNamedPipePrefix(command);
    QCOMPARE(command, expected);
}

// One call must do three things: set the flag, store the full command in before, and leave only
// the part behind the placeholder in command.
void TestExpectedOutputs::adjustNamedPipeCommandKeepsOriginal()
{
    QString command = "NamedPipe PIPE_PLACEHOLDER neroAacEnc -if x";
    const QString original = command;
    QString before;
    // Starts as false so that the check below proves the call set it.
    bool namedPipe = false;
    adjustNamedPipeCommand(before, command, namedPipe);
    QVERIFY(namedPipe);
    QCOMPARE(before, original);
    QCOMPARE(command, QStringLiteral("neroAacEnc -if x"));
}

// There is no column for a wanted result, because each list must come back equal to itself.
void TestExpectedOutputs::expectedOutputsReadBackWhole_data()
{
    QTest::addColumn<QStringList>("files");
    // An empty list must not come back as a list with one empty name.
    QTest::newRow("none") << QStringList{};
    QTest::newRow("one") << QStringList{"/t/a.mkv"};
    QTest::newRow("one holding the separator") << QStringList{"/t/a ### b.mkv"};
    // This single name reads exactly like a packed list of "a" and "b", yet it must come back as
    // one entry.
    QTest::newRow("one starting with a quote") << QStringList{R"("a" ### "b")"};
    QTest::newRow("several holding separators and quotes")
        << QStringList{"/t/a ### b.ac3", R"(/t/say "hi" ### .dts)", "/t/c :*: d.aac"};
    // The empty name keeps its place: two entries go in and two must come out.
    QTest::newRow("an empty one among them") << QStringList{"/t/a.mkv", ""};
}

// Whatever the names hold, the check after a sub-job sees each of them whole.
void TestExpectedOutputs::expectedOutputsReadBackWhole()
{
    QFETCH(QStringList, files);
    QCOMPARE(splitExpectedOutputs(joinExpectedOutputs(files)), files);
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestExpectedOutputs)
#include "tst_expectedoutputs.moc"
