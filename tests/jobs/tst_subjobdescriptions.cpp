/*
 * Checks the texts that stand for a job's calls: describeCall() turns a call and its sub-job id
 * into a sentence, and callColumnText() chooses between that sentence and the call itself. The
 * last part of the id, such as video in P_01_video, names the kind of step, and within a kind the
 * tool and its options decide the text. Besides calls written by hand, one test fills an encoder
 * model, lets the generator build the arguments, joins them into a call and expects the same rate
 * mode in the description and in the label of JobCommandHandler. The tables from loadResources()
 * have to be loaded before the first description.
 */
#include "core/CommandText.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/cuda/CudaH264CommandLine.h"
#include "encoders/cuda/cudaH264Model.h"
#include "encoders/kvazaar/KvazaarCommandLine.h"
#include "encoders/kvazaar/KvazaarModel.h"
#include "encoders/x265/X265CommandLine.h"
#include "encoders/x265/x265Model.h"
#include "jobs/execution/JobCommandHandler.h"
#include "jobs/queue/SubJobDescriptions.h"
#include "jobs/queue/VdxJobManagerTab.h"

#include <QTemporaryDir>

#include <memory>
#include <QtTest>

using SubJobDescriptions::callColumnText;
using SubJobDescriptions::describeCall;

// Qt Test calls initTestCase() once before the other slots, so the tables are there for all rows.
// The slots share no fields; the _data slots hand over their rows through Qt Test.
class TestSubJobDescriptions : public QObject
{
    Q_OBJECT

private slots:
    // The kinds of files a clean-up names come from the program's tables.
    void initTestCase() { loadResources(); }
    void describesByKindAndTool_data();
    void describesByKindAndTool();
    void rateModeOfEncoderCalls_data();
    void rateModeOfEncoderCalls();
    void rateModeOfGeneratedCalls_data();
    void rateModeOfGeneratedCalls();
    void columnText_data();
    void columnText();
    void cleanUpOfFolderNamesNoFile();
    void tabUsesTheSameDescriptions();
};

// The id matters as much as the call: ffmpeg gets different texts under video, audio, muxing and
// thumb. Rows whose expected text equals the call check the fallback, where a call that fits no
// rule is shown unchanged instead of being given a wrong description.
void TestSubJobDescriptions::describesByKindAndTool_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");

    QTest::newRow("joining linked parts")
        << R"(mkvmerge --ui-language en_US -o "/t/film.joined.mkv" "/i/film-001.mkv" + "/i/film-002.mkv")"
        << "P_01_join" << "joining the film's linked parts with mkvmerge";

    // video encoders and their pass texts
    QTest::newRow("x264 first pass") << R"(x264 --pass 1 --bitrate 900 -o "/o/v.264" "/i/in.y4m")" << "P_01_video"
                                     << "encoding video to MPEG-4 AVC with x264 (2pass 1st pass)";
    // The expected texts are compared letter for letter, so a change to a wording has to be made
    // here and in the descriptions together.
    QTest::newRow("x264 second pass") << "x264 --pass 2 --bitrate 900 -o x" << "P_02_video"
                                      << "encoding video to MPEG-4 AVC with x264 (2pass 2nd pass)";
    QTest::newRow("x264 crf") << "x264 --crf 20 -o x" << "P_01_video"
                              << "encoding video to MPEG-4 AVC with x264 (1pass constant rate factor)";
    // Without a rate option or a pass the text stops at "1pass", instead of naming a mode the call
    // doesn't contain.
    QTest::newRow("x264 plain") << "x264 -o x" << "P_01_video" << "encoding video to MPEG-4 AVC with x264 (1pass)";
    QTest::newRow("x264 chain by its main tool")
        << R"(ffmpeg -i "in.mkv" -f yuv4mpegpipe - | x264 --qp 20 --demuxer y4m -o "o.264" -)" << "P_01_video"
        << "encoding video to MPEG-4 AVC with x264 (1pass constant quantizer)";
    // Mencoder packs the encoder's options into one argument, divided by colons:
    // pass=1:bitrate=900 holds the pass and the bitrate, and the pass decides the text.
    QTest::newRow("xvid 2pass 1st") << "mencoder in -xvidencopts pass=1:bitrate=900" << "P_01_video"
                                    << "encoding video to MPEG-4 ASP with Xvid (2pass 1st pass)";
    QTest::newRow("xvid constant quantizer") << "mencoder in -xvidencopts fixed_quant=4" << "P_01_video"
                                             << "encoding video to MPEG-4 ASP with Xvid (1pass constant quantizer)";
    // The word after --control_mode goes into the text without parentheses: cbr gives "1pass cbr".
    // Code that looks for a pass text can't count on parentheses for this encoder.
    QTest::newRow("cuda pass text has no parentheses") << "cuda --control_mode cbr" << "P_01_video"
                                                       << "encoding video to MPEG-4 AVC with CUDA 1pass cbr";
    QTest::newRow("x265 cq") << "x265 --qp 20 x" << "P_01_video" << "encoding video to MPEG-4 HEVC with x265 (1pass constant quantizer)";
    QTest::newRow("vpxenc 2nd") << "vpxenc --passes=2 --pass=2 -o x" << "P_01_video"
                                << "encoding video to vp8/vp9 with vpxenc (2pass 2nd pass)";
    QTest::newRow("frame times step")
        << R"(mkvextract "/i/in ### x.mkv" timestamps_v2 0:"/t/timecodeV2_P.tc.read" ### "/t/timecodeV2_P.tc" ### FRAMETIMES mkvextract 0 zero 0 0 0)"
        << "P_01_tc" << "reading frame times into timecodeV2_P.tc";
    // A call with neither a quantizer nor a bitrate is still described as constant quantizer; for
    // this encoder the absence of a bitrate is enough.
    QTest::newRow("kvazaar") << "kvazaar -i x" << "P_01_video"
                             << "encoding video to MPEG-4 HEVC with Kvazaar (1pass constant quantizer)";
    // Under the kind video the word after -vcodec decides: copy means extracting, prores means
    // encoding, and another codec leaves the call as it is.
    QTest::newRow("ffmpeg video copy") << "ffmpeg -i x -vcodec copy -an y" << "P_01_video" << "extracting video with ffmpeg";
    QTest::newRow("ffmpeg prores") << "ffmpeg -i x -vcodec prores y" << "P_01_video" << "encoding video to ProRes using ffmpeg";
    QTest::newRow("ffmpeg video other stays") << "ffmpeg -i x -vcodec libx264 y" << "P_01_video"
                                              << "ffmpeg -i x -vcodec libx264 y";
    QTest::newRow("tsMuxeR video") << "tsMuxeR meta" << "P_01_video" << "extracting video with tsMuxer";

    // audio
    QTest::newRow("audio chain by its last command")
        << R"(mplayer -dumpaudio -dumpfile a | sox -t wav - -t wav - | lame -V 2 - "o.mp3")" << "P_02_audio"
        << "encoding audio to mp3 using lame";
    // Two stream copies in one call give the text for several streams; a single one is described
    // by the ending of its output.
    QTest::newRow("two stream copies") << R"(ffmpeg -i "in.mkv" -map 0:1 -acodec copy "a.ac3" -map 0:2 -acodec copy "b.dts")"
                                       << "P_02_audio" << "extracting multiple audio streams using ffmpeg";
    // The ending .ac3 names the format. The .mka in the next row tells nothing about the sound
    // inside, so that one gets the general text.
    QTest::newRow("copy as ac3") << R"(ffmpeg -i "in.mkv" -acodec copy "a.ac3")" << "P_02_audio"
                                 << "extracting audio as ac3 using ffmpeg";
    QTest::newRow("copy other ending") << R"(ffmpeg -i "in.mkv" -acodec copy "a.mka")" << "P_02_audio"
                                       << "extraction audio stream with ffmpeg";
    // The codec is repeated as it stands in the call, so the text says libopus and not opus.
    QTest::newRow("codec word") << R"(ffmpeg -i "in.mkv" -acodec libopus -b:a 96k "a.opus")" << "P_02_audio"
                                << "encoding audio to libopus using ffmpeg";
    // The codec is the last word of the call here, so reading it must not depend on a blank or an
    // option behind it.
    QTest::newRow("codec word at the end") << "ffmpeg -i in -acodec eac3" << "P_02_audio"
                                           << "encoding audio to eac3 using ffmpeg";
    // With no -acodec in the call the ending of the output decides, and it also chooses the verb:
    // .wav is extracting, .aac in the next row is encoding.
    QTest::newRow("pcm by ending") << R"(ffmpeg -i "in.mkv" "a.wav")" << "P_02_audio"
                                   << "extracting audio as pcm/wav using ffmpeg";
    QTest::newRow("aac by ending") << R"(ffmpeg -i "in.mkv" -b:a 128k "a.aac")" << "P_02_audio"
                                   << "encoding audio to aac using ffmpeg";
    QTest::newRow("ffmpeg audio unknown stays") << "ffmpeg -i in out" << "P_02_audio" << "ffmpeg -i in out";
    QTest::newRow("mplayer without its options stays") << "mplayer in -ao pcm" << "P_02_audio" << "mplayer in -ao pcm";
    // Being mplayer isn't enough for a description: the row before has no option that is
    // recognised and stays as it is, while the message level options here lead to a text.
    QTest::newRow("mplayer dump") << "mplayer in -msglevel statusline=5:all=0 x" << "P_02_audio"
                                  << "extraction audio stream with mplayer";
    QTest::newRow("mencoder mp3") << "mencoder in -oac mp3lame" << "P_02_audio" << "encoding audio to mp3 using mencoder";
    QTest::newRow("mencoder unknown stays") << "mencoder in -oac twolame" << "P_02_audio" << "mencoder in -oac twolame";
    // A prefix made of count, a number and an underscore stands in front of the tool's name and
    // has to be passed over before the tool is recognised.
    QTest::newRow("count prefix") << "count2_oggenc -q 5 x" << "P_02_audio" << "encoding audio stream to ogg vorbis using oggenc";
    QTest::newRow("dcaenc text as is") << "dcaenc -i x" << "P_02_audio" << "encoding audio to dts with ";
    // Both rows use sox. The closing "-n stat" makes it an analysis, as no sound file is written;
    // without it the call counts as a conversion to wav.
    QTest::newRow("sox statistics") << "sox in.wav -n stat" << "P_02_audio" << "analyzing audio stream with sox";
    QTest::newRow("sox conversion") << "sox in.flac out.wav" << "P_02_audio" << "creating wav/pcm audio with sox";
    QTest::newRow("opusenc") << "opusenc in.wav out.opus" << "P_02_audio" << "encoding audio to opus";

    // muxing, with the texts shown exactly as they are
    QTest::newRow("ffmpeg avi") << "ffmpeg -i v -i a out.avi" << "P_05_muxing" << "creating avi file with ffmpe";
    // An option that cuts out a piece turns the text into one for a sample: -ss for ffmpeg here,
    // -splitz for MP4Box and --split for mkvmerge in the rows below.
    QTest::newRow("ffmpeg avi sample") << "ffmpeg -i v -ss 10 out.avi" << "P_05_muxing"
                                       << "creating avi sample file with ffmpe";
    QTest::newRow("ffmpeg mov") << "ffmpeg -i v -f mov out.mov" << "P_05_muxing" << "creating mov file with ffmpeg";
    QTest::newRow("ffmpeg m2ts") << R"(ffmpeg -i v "out.m2ts")" << "P_05_muxing" << "creating m2ts file with ffmpeg";
    QTest::newRow("MP4Box sample") << "MP4Box -add v -splitz 1:2 out" << "P_05_muxing" << "creating mp4 sample file with MP4Box";
    QTest::newRow("MP4Box plain") << "MP4Box -add v -new out" << "P_05_muxing" << "creating mp4 file with MP4Box";
    // The MP4Box rows differ in one option each: -flat and -hint replace the text for creating a
    // file by one for changing it.
    QTest::newRow("MP4Box flat") << "MP4Box -flat out" << "P_05_muxing" << "flattening mp4 file with MP4Box";
    QTest::newRow("MP4Box hint") << "MP4Box -x -hint out" << "P_05_muxing" << "adding hinting to mp4 file with MP4Box";
    QTest::newRow("mkvmerge sample") << "mkvmerge -o x --split parts:0-10 in" << "P_05_muxing"
                                     << "creating mkv/webm sample file with mkvmerge";
    QTest::newRow("mkvmerge") << "mkvmerge -o x in" << "P_05_muxing" << "creating mkv/webm file with mkvmerge";

    // file operations
    QTest::newRow("rename with track part") << "/t/in.track_2.aac ### /o/audio.aac" << "P_06_rename"
                                            << "renaming ...track_2.aac to audio.aac";
    QTest::newRow("rename") << "/t/a.264 ### /o/b.264" << "P_06_rename" << "renaming a.264 to b.264";
    // Without a separator there is no new name. The text then ends right after "to " with its
    // blank, and the missing part must not cause a failure.
    QTest::newRow("rename without separator") << "/t/a.264" << "P_06_rename" << "renaming a.264 to ";
    // The call of a copy has the target first, so the two names trade places in the text:
    // target.mkv ### source.mkv is read as copying source.mkv to target.mkv.
    QTest::newRow("copy names the source first") << "/o/target.mkv ### /t/source.mkv" << "P_07_copy"
                                                 << "copying source.mkv to target.mkv";
    // The kind alone decides here; the content of the call isn't looked at.
    QTest::newRow("recalc") << "anything" << "P_03_recalc" << "recalculate x264 bitrate";
    // A clean-up says what it deletes in words, never its working name.
    QTest::newRow("cleanUp of a video") << "/t/folder/old.264" << "P_09_cleanUp" << "deleting the intermediate video";
    QTest::newRow("cleanUp of an extracted sound")
        << R"("/t/iId_28_aid_0_lang_en_DELAY_-44ms_J1_03.mp3")" << "P_09_cleanUp" << "deleting the intermediate sound";
    // Unlike the audio rows above, a clean-up has a use for .mka: it tells that the file is a
    // sound, which is all this text says.
    QTest::newRow("cleanUp of a sound in matroska") << "/t/J1_02.mka" << "P_09_cleanUp" << "deleting the intermediate sound";
    // The name ends in .mbtree, behind .stats. Both belong to the data of the first pass, so a
    // file with the double ending has to be recognised too.
    QTest::newRow("cleanUp of statistics") << "/t/J1_01.stats.mbtree" << "P_09_cleanUp"
                                           << "deleting the statistics of the first pass";
    QTest::newRow("cleanUp of a subtitle") << "/t/J1_id_2_lang_und.srt" << "P_09_cleanUp"
                                           << "deleting an intermediate subtitle";
    // An ending that belongs to none of the named kinds gives the general text, so that a working
    // name never appears in the description.
    QTest::newRow("cleanUp of another file") << "/t/J1_04.qp" << "P_09_cleanUp" << "deleting a working file";
    // The input is quoted as well, so the index is the last quoted piece and not the first:
    // in.ffindex, not in.mkv.
    QTest::newRow("index last quoted piece") << R"(ffmsindex -f "/i/in.mkv" "/t/in.ffindex")" << "P_01_index"
                                             << "creating index in.ffindex";
    // With no quotes to go by, the name still has to be found, and its folder is cut off as in the
    // row above.
    QTest::newRow("index without quotes") << "ffmsindex /t/in.ffindex" << "P_01_index"
                                          << "creating index in.ffindex";
    QTest::newRow("attachments") << "mkvextract attachments in.mkv 1:a" << "P_01_attach" << "extracting mkv attachments,...";
    // The kind attach isn't enough: without the word attachments the call is left as it is.
    QTest::newRow("attachments other") << "mkvextract tracks in.mkv" << "P_01_attach" << "mkvextract tracks in.mkv";
    QTest::newRow("thumbnails") << "ffmpeg -i x -b:v 2000 -bt 20M y" << "P_01_thumb" << "creating thumbnail(s) with ffmpeg,...";

    // created files: the description, never the content
    QTest::newRow("chapter file") << "/t/chapters.txt ### CHAPTER01=00:00:00.000" << "P_01_create"
                                  << "generating chapter file: chapters.txt";
    // The path is quoted here and bare in the chapter row. The quotation marks must not show up in
    // the text.
    QTest::newRow("qp file") << "\"/t/x.qp\" ### 0 I" << "P_01_create" << "generating qp file: x.qp";
    QTest::newRow("tags") << "/t/tags.xml ### <Tags>" << "P_01_create" << "generating tagging infos";
    QTest::newRow("timecodes") << "/t/v.tc ### # timecode format v2" << "P_01_create"
                               << "generating timecode file: v.tc";
    QTest::newRow("unknown content") << "/t/x.cfg ### a=b" << "P_01_create" << "/t/x.cfg ### a=b";

    // subtitles
    QTest::newRow("timed text") << "/t/s.ttxt:*,*:/i/s.srt" << "P_04_subs" << "convert /i/s.srt to /t/s.ttxt";
    // The source is the second quoted path and gives the name. The output isn't named, just its
    // pair of endings.
    QTest::newRow("bdsup2sub") << R"(bdsup2sub++ -o "/t/out.idx" "/i/in.sup")" << "P_04_subs"
                               << "convert in.sup to .idx/.sub";
    // The mkvextract call that stays unchanged under attach is described under subs, so the same
    // tool and mode depend on the kind.
    QTest::newRow("subtitle extracted again") << R"(mkvextract tracks "/i/in.mkv" 3:"/o/in_id_3_lang_en.srt")"
                                              << "P_01_subs" << "extracting subtitle with mkvextract";
    QTest::newRow("other subtitle call") << "ffmpeg -i x y.srt" << "P_04_subs" << "ffmpeg -i x y.srt";

    // the rest
    QTest::newRow("split keeps the main process") << "a | mkvmerge --split x" << "P_01_split" << "mkvmerge --split x";
    // Calls joined by " *:* " run one after another; what remains of first, second and third is
    // the last one, even for a kind without rules.
    QTest::newRow("unknown kind after the last join") << "first *:* second *:* third" << "P_01_other" << "third";
    QTest::newRow("unknown kind") << "some call" << "P_01_other" << "some call";
}

void TestSubJobDescriptions::describesByKindAndTool()
{
    QFETCH(QString, call);
    QFETCH(QString, id);
    QFETCH(QString, expected);
    // The call comes first and the id second. Both are plain strings, so swapping them would
    // compile and show up as wrong texts.
    QCOMPARE(describeCall(call, id), expected);
}

// The label names the rate mode the call itself uses, for every encoder:
// the calls as the encoders' generators write them (options as separate
// arguments, "--name=value", mencoder's option string).
void TestSubJobDescriptions::rateModeOfEncoderCalls_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");

    // These hold the unchanging front of each text up to the blank before the pass part, so the
    // rows below spell out just what depends on the call's options.
    const QString x264 = QStringLiteral("encoding video to MPEG-4 AVC with x264 ");
    const QString x265 = QStringLiteral("encoding video to MPEG-4 HEVC with x265 ");
    const QString vpx = QStringLiteral("encoding video to vp8/vp9 with vpxenc ");
    const QString xvid = QStringLiteral("encoding video to MPEG-4 ASP with Xvid ");
    const QString cuda = QStringLiteral("encoding video to MPEG-4 AVC with CUDA ");
    const QString kvazaar = QStringLiteral("encoding video to MPEG-4 HEVC with Kvazaar ");
    const QString divx = QStringLiteral("encoding video to MPEG-4 HEVC with DivX265 ");

    QTest::newRow("x264 constant quantizer") << "x264 --preset medium --qp 18 --output \"/t/v.264\" -"
                                             << x264 + "(1pass constant quantizer)";
    QTest::newRow("x264 lossless is a quantizer of 0") << "x264 --qp 0 --no-deblock --output \"/t/v.264\" -"
                                                       << x264 + "(1pass constant quantizer)";
    // --cqm begins like an option for constant quality but names a quantizer matrix. Option names
    // have to be compared whole, or this call would be described by the wrong mode.
    QTest::newRow("x264 crf with a quantizer matrix") << "x264 --crf 20 --cqm jvt --output \"/t/v.264\" -"
                                                      << x264 + "(1pass constant rate factor)";
    // --qpmin sets a limit and begins with --qp. The mode is the bitrate, so a search for the
    // shorter name within the call would go wrong.
    QTest::newRow("x264 average bitrate") << "x264 --bitrate 1500 --qpmin 0 --output \"/t/v.264\" -"
                                          << x264 + "(1pass bitrate)";
    // The pass goes before the rate: the call also holds a bitrate, but the text names the first
    // of two passes.
    QTest::newRow("x264 first pass") << "x264 --pass 1 --bitrate 1500 --stats \"/t/v.stats\" --output /dev/null -"
                                     << x264 + "(2pass 1st pass)";
    QTest::newRow("x264 second pass") << "x264 --pass 2 --bitrate 1500 --output \"/t/v.264\" -"
                                      << x264 + "(2pass 2nd pass)";
    // Both rate options are in the call. The later one, --qp 22, settles the mode, so the search
    // can't stop at the first option it finds.
    QTest::newRow("x264 the last rate option wins") << "x264 --crf 20 --qp 22 --output \"/t/v.264\" -"
                                                    << x264 + "(1pass constant quantizer)";
    QTest::newRow("x265 constant quantizer, as the default x265 encode")
        << "x265 --preset medium --qp 32 --cbqpoffs 0 --output \"/t/v.265\" --y4m -"
        << x265 + "(1pass constant quantizer)";
    QTest::newRow("x265 crf") << "x265 --crf 28 --output \"/t/v.265\" -" << x265 + "(1pass constant rate factor)";
    QTest::newRow("x265 bitrate") << "x265 --bitrate 900 --output \"/t/v.265\" -" << x265 + "(1pass bitrate)";
    QTest::newRow("x265 quantizer offsets are no quantizer") << "x265 --crf 28 --qpstep 4 --output \"/t/v.265\" -"
                                                             << x265 + "(1pass constant rate factor)";
    // The file is called "--qp 1.265" and its path is quoted. Split with the quotes respected it
    // is a single argument; a plain text search would find --qp in it and report a constant
    // quantizer.
    QTest::newRow("x265 quantizer file name") << "x265 --bitrate 900 --output \"/t/--qp 1.265\" -"
                                              << x265 + "(1pass bitrate)";
    // --pass=1 alone doesn't make a first pass. With --passes=1 there is just one, so the rate
    // decides; with --passes=2, further down, the same --pass=1 gives "2pass 1st pass".
    QTest::newRow("vpxenc average bitrate") << "vpxenc --codec=vp9 --passes=1 --pass=1 --target-bitrate=900 -o x -"
                                            << vpx + "(1pass bitrate)";
    // The mode is taken from --end-usage=cq, which for this encoder is called constant quality and
    // not constant quantizer.
    QTest::newRow("vpxenc constant quality") << "vpxenc --codec=vp9 --passes=1 --pass=1 --end-usage=cq --cq-level=30 -o x -"
                                             << vpx + "(1pass constant quality)";
    // Lossless goes before the mode in --end-usage, which is present here as well with the value
    // q.
    QTest::newRow("vpxenc lossless") << "vpxenc --codec=vp9 --passes=1 --pass=1 --lossless=1 --end-usage=q -o x -"
                                     << vpx + "(1pass lossless)";
    QTest::newRow("vpxenc 1st of two") << "vpxenc --codec=vp8 --passes=2 --pass=1 --target-bitrate=900 -o x -"
                                       << vpx + "(2pass 1st pass)";
    QTest::newRow("xvid first pass") << "mencoder - -ovc xvid -xvidencopts pass=1:turbo:bitrate=900 -o /dev/null"
                                     << xvid + "(2pass 1st pass)";
    QTest::newRow("xvid second pass") << "mencoder - -ovc xvid -xvidencopts pass=2:bitrate=900 -o x.avi"
                                      << xvid + "(2pass 2nd pass)";
    // No pass in the option string, so the bitrate is looked at. It is the first entry before a
    // colon, and max_bframes behind it plays no part.
    QTest::newRow("xvid average bitrate") << "mencoder - -ovc xvid -xvidencopts bitrate=900:max_bframes=2 -o x.avi"
                                          << xvid + "(1pass bitrate)";
    QTest::newRow("xvid constant quantizer") << "mencoder - -ovc xvid -xvidencopts fixed_quant=4:max_bframes=2 -o x.avi"
                                             << xvid + "(1pass constant quantizer)";
    // The control mode vbr_rest is shown under the name minq, while plain vbr in the next row
    // keeps its own name. The longer word must not be taken for the shorter one.
    QTest::newRow("cuda variable bitrate minq") << "cuda --control_mode vbr_rest --bitrate 900 --bitrate_peak 2000 -o x"
                                                << cuda + "1pass minq";
    QTest::newRow("cuda variable bitrate") << "cuda --control_mode vbr --bitrate 900 -o x" << cuda + "1pass vbr";
    QTest::newRow("kvazaar quantizer") << "kvazaar -i - -w 160 -h 90 --qp 22 --period 64 -o x.265"
                                       << kvazaar + "(1pass constant quantizer)";
    // Quantizer and bitrate are both given, and the bitrate names the mode. The quantizer counts
    // when it stands alone, as in the row above.
    QTest::newRow("kvazaar target bitrate") << "kvazaar -i - --qp 22 --bitrate 900000 -o x.265"
                                            << kvazaar + "(1pass bitrate)";
    QTest::newRow("DivX265 bitrate") << "DivX265 --input - --size 160x90 --bitrate 900 -o x.265"
                                     << divx + "(1pass bitrate)";
}

void TestSubJobDescriptions::rateModeOfEncoderCalls()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    // The id is the same for all rows, number 01 included, so "2nd pass" can come from the options
    // of the call alone and not from the position of the sub-job.
    QCOMPARE(describeCall(call, QStringLiteral("J1_01_video")), expected);
}

// The calls the generators write for each rate mode of the model.
void TestSubJobDescriptions::rateModeOfGeneratedCalls_data()
{
    QTest::addColumn<QString>("encoder");
    // Name of the mode as the model lists it; empty where the model is left at its default.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("passText");

    // The modes are picked from the models' own lists by position, so a new wording there needs no
    // change here. The order does matter: moving an entry pairs a mode with the wrong pass text.
    QTest::newRow("x265 average bitrate") << "x265" << x265RateControlModes.at(0) << "(1pass bitrate)";
    QTest::newRow("x265 constant quantizer") << "x265" << x265RateControlModes.at(1) << "(1pass constant quantizer)";
    QTest::newRow("x265 constant rate factor") << "x265" << x265RateControlModes.at(2) << "(1pass constant rate factor)";
    QTest::newRow("cuda minq") << "cuda" << cudaRateControlModes.at(0) << "1pass minq";
    QTest::newRow("cuda variable") << "cuda" << cudaRateControlModes.at(1) << "1pass vbr";
    QTest::newRow("cuda constant bitrate") << "cuda" << cudaRateControlModes.at(2) << "1pass cbr";
    QTest::newRow("cuda constant quantizer") << "cuda" << cudaRateControlModes.at(3) << "1pass cq";
    // No mode is set for this encoder, so the row checks the call that comes out of an untouched
    // rate setting.
    QTest::newRow("kvazaar") << "kvazaar" << QString() << "(1pass constant quantizer)";
}

void TestSubJobDescriptions::rateModeOfGeneratedCalls()
{
    QFETCH(QString, encoder);
    QFETCH(QString, mode);
    QFETCH(QString, passText);

    // Held through the common base class, so that the settings below are written once for the
    // three encoders.
    std::unique_ptr<VidraxModel> model;
    if (encoder == QLatin1String("x265"))
        model = std::make_unique<x265Model>();
    else if (encoder == QLatin1String("cuda"))
        model = std::make_unique<cudaH264Model>();
    else
        model = std::make_unique<KvazaarModel>();
    // The generators take the video's properties from the model. These describe a small clip: 160
    // by 90 pixels and 100 frames at 25 a second, which is 4 seconds.
    model->setValue(QStringLiteral("videoWidth"), QStringLiteral("160"));
    model->setValue(QStringLiteral("videoHeight"), QStringLiteral("90"));
    model->setValue(QStringLiteral("videoFramerate"), QStringLiteral("25"));
    model->setValue(QStringLiteral("videoFramecount"), QStringLiteral("100"));
    if (!mode.isEmpty()) {
        model->setValue(QStringLiteral("encodingTyp"), mode);
        // Read back to make sure that the model took the mode. Had it kept its former value, the
        // test would go on with another mode than the row names.
        QCOMPARE(model->getString(QStringLiteral("encodingTyp")), mode);
    }
    // Filled by the generator when it can't build a call, and printed below so that a failing row
    // tells the reason.
    QString refusal;
    // The ending is the same for all encoders, the H.264 one included, as the pass text doesn't
    // depend on it.
    const QString output = QStringLiteral("/t/out.265");
    const QStringList arguments =
        encoder == QLatin1String("x265")   ? generateX265Arguments(*model, output, QStringLiteral("/t"), true, nullptr, &refusal)
        : encoder == QLatin1String("cuda") ? generateCudaH264Arguments(*model, output, QStringLiteral("/t"), true, &refusal)
                                           : generateKvazaarArguments(*model, output, QStringLiteral("/t"), true, &refusal);
    // An empty list means that the generator refused. Checked before joining, because an empty
    // call would otherwise fail later with a less telling message.
    QVERIFY2(!arguments.isEmpty(), qPrintable(refusal));
    // The description works on a single string, so the arguments are joined into one call first,
    // as they can't be handed over as a list.
    const QString call = CommandText::join(arguments);

    const QString described = describeCall(call, QStringLiteral("J1_01_video"));
    // The pass text has to close the description, with a blank before it. The blank makes it start
    // as a word of its own, which matters for the texts without parentheses.
    QVERIFY2(described.endsWith(QLatin1Char(' ') + passText), qPrintable(described + QStringLiteral("\n") + call));
    // Each encoder has its own label function. These labels are built apart from the descriptions
    // above, so both are compared with the same pass text and can't drift apart unnoticed.
    const QString started = encoder == QLatin1String("x265")   ? JobCommandHandler::x265Label(call)
                            : encoder == QLatin1String("cuda") ? JobCommandHandler::cudaLabel(call)
                                                               : JobCommandHandler::kvazaarLabel(call);
    // In the label more text follows, so the pass text is looked for between two blanks. Without
    // the second one "1pass vbr" would also be found in a longer word such as vbr_rest.
    QVERIFY2(started.contains(QLatin1Char(' ') + passText + QLatin1Char(' ')), qPrintable(started));
}

void TestSubJobDescriptions::columnText_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("id");
    // True asks for the description, false for the call itself; some rows below give the same
    // result for both.
    QTest::addColumn<bool>("minimize");
    QTest::addColumn<QString>("expected");

    const QString pass1 = QStringLiteral("x264 --pass 1 --bitrate 900 -o x");
    QTest::newRow("call shown in full") << pass1 << "P_01_video" << false << pass1;
    // Same call and id as the row before, so the difference in the text is due to minimize alone.
    QTest::newRow("call described") << pass1 << "P_01_video" << true
                                    << "encoding video to MPEG-4 AVC with x264 (2pass 1st pass)";
    QTest::newRow("created file never shows its content")
        << "/t/chapters.txt ### CHAPTER01=00:00:00.000" << "P_01_create" << false
        << "generating chapter file: chapters.txt";
    // GETGAIN: is a mark for the program and not part of the command, so it is cut off even where
    // the call is shown in full.
    QTest::newRow("gain prefix dropped") << "GETGAIN:sox in.wav -n stat" << "P_02_audio" << false
                                         << "sox in.wav -n stat";
    // The prefix has to go before the tool is looked up: with GETNORM: still in front, sox would
    // not be the first word.
    QTest::newRow("gain prefix dropped, described") << "GETNORM:sox in.wav -n stat" << "P_02_audio" << true
                                                    << "analyzing audio stream with sox";
    QTest::newRow("count prefix dropped") << "count3_lame x" << "P_02_audio" << false << "lame x";
    // Begins with count but has no underscore after it, so it is an ordinary word and nothing may
    // be cut off.
    QTest::newRow("count without underscore") << "countless" << "P_02_audio" << false << "countless";
    // A call of 0 or 0% is a placeholder without a command, and the column stays empty for it
    // whether or not a description was asked for.
    QTest::newRow("zero") << "0" << "P_01_video" << false << "";
    QTest::newRow("zero percent") << "0%" << "P_01_other" << true << "";
}

void TestSubJobDescriptions::columnText()
{
    QFETCH(QString, call);
    QFETCH(QString, id);
    QFETCH(bool, minimize);
    QFETCH(QString, expected);
    // Unlike describeCall(), this function cuts the prefixes off and takes the choice between call
    // and description as its last argument.
    QCOMPARE(callColumnText(call, id, minimize), expected);
}

void TestSubJobDescriptions::cleanUpOfFolderNamesNoFile()
{
    QTemporaryDir folder;
    // Stops here if the folder could not be made, as its path would not be usable and the
    // comparison below would say nothing about folders.
    QVERIFY(folder.isValid());
    QCOMPARE(describeCall(folder.path(), QStringLiteral("P_09_cleanUp")), QStringLiteral("deleting the job's working folder"));
}

void TestSubJobDescriptions::tabUsesTheSameDescriptions()
{
    // The tab has a describeCall() of its own with the same two arguments. Checking one known text
    // through it shows that it gives the shared wording.
    QCOMPARE(VdxJobManagerTab::describeCall(QStringLiteral("aften -b 448 in.wav out.ac3"), QStringLiteral("J_02_audio")),
             QStringLiteral("encoding audio to ac3"));
}

// No display is needed, even though a tab class is used: its describeCall() is called on the
// class, and no widget is built. The include after it supplies the meta-object code for the class
// defined in this source file.
QTEST_GUILESS_MAIN(TestSubJobDescriptions)
#include "tst_subjobdescriptions.moc"
