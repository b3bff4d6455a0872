/*
 * Checks the call list that generateFFmpegMuxCall builds for muxing with ffmpeg, first as text and
 * then by running it. The text tests pick the ffmpeg entry out of the list with ffmpegCallOf, look
 * up option values with valuesOf, and take COPY, RENAME, GENERATE and SPLIT records apart with
 * recordFields. The tests whose names end in ForReal make small clips, run the tool calls through
 * runCalls or CommandRun, and examine the result with ffprobe or by comparing decoded pictures.
 * Order matters throughout: ffmpeg applies an option to the next file named, and streams are
 * mapped by the position of their input.
 */
#include "calls/muxing/FFmpegMuxing.h"
#include "calls/records/JobElements.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/PathHelpers.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/InputComparison.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds the information record that stands first in the video list, ahead of the file names.
// Fields not set here stay empty. The rate is frames over frames per second, so "25/25" is one
// second of video, and a caller that passes another clip must give matching numbers, such as
// "24/23.976023" for 24 pictures.
QString ffmpegInformation(const QString &handling = QStringLiteral("x264"), const QString &fourcc = QStringLiteral("XVID"),
                          const QString &par = QStringLiteral("1"), const QString &rate = QStringLiteral("25/25"))
{
    QStringList fields;
    // Every slot must exist before it is assigned by index below, because QStringList does not
    // grow on access. The full number of separators also keeps each field at its position after
    // the join.
    for (int i = 0; i < CallInfo::Count; ++i)
        fields << QString();
    fields[CallInfo::Kind] = QStringLiteral("INFOS");
    fields[CallInfo::AspectRatio] = par;
    fields[CallInfo::Width] = QStringLiteral("320");
    fields[CallInfo::Height] = QStringLiteral("240");
    fields[CallInfo::FrameCountAndRate] = rate;
    fields[CallInfo::VideoHandling] = handling;
    fields[CallInfo::Mpeg4Fourcc] = fourcc;
    return fields.join(CommandText::listSeparator());
}

// Builds one tag entry; an empty argument leaves its field empty, as in "Container;My
// Title;;Nice;". The three values go in through a single arg() call, so a percent sign followed by
// a digit inside a title is not taken for the next placeholder.
QString ffmpegContainerTag(const QString &title, const QString &genre, const QString &comment)
{
    return QStringLiteral("Container;%1;%2;%3;").arg(title, genre, comment);
}

// The ffmpeg call of a list and its clean-up list, as the runner sees them.
struct Call
{
    // The whole command split into words, with the program name at index 0 and the output file
    // last.
    QStringList arguments;
    // The files to delete after the call, without their quotes.
    QStringList cleanUp;
};

// Takes the first entry that begins with the prefix and ignores the rest. A list that opens with
// another ffmpeg call, such as the one that moves a subtitle in time, must be cut with mid() first
// or the wrong call is examined. Without a match both lists come back empty.
Call ffmpegCallOf(const QStringList &calls)
{
    for (const QString &entry : calls) {
        if (!entry.startsWith(QLatin1String("ffmpeg -y ")))
            continue;
        // An entry holds the command and, after the list separator, its clean-up files. The split
        // leaves quoted text alone because a path may contain the separator itself. The value()
        // calls give an empty text when there is no second part.
        const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
        Call call;
        call.arguments = CommandText::splitArguments(parts.value(0));
        // The clean-up files are split outside quotes too, then each is run through splitArguments
        // to drop its quotes. Tests can so compare with plain paths.
        for (const QString &file : CommandText::splitOutsideQuotes(parts.value(1), CommandText::fieldSeparator()))
            if (!file.isEmpty())
                call.cleanUp << CommandText::splitArguments(file).value(0);
        return call;
    }
    return {};
}

// The values that follow each occurrence of an option.
QStringList valuesOf(const QStringList &arguments, const QString &option)
{
    QStringList values;
    // Stops one short of the end, so an option that stands last has no value and adds nothing. The
    // order of the result is the order in the command: "-i a -i b" gives a, b.
    for (int i = 0; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == option)
            values << arguments.at(i + 1);
    return values;
}

// Splits a record into its fields and unquotes those that begin with a quote. Other fields are
// kept as they are, blanks included, since splitArguments would cut them at the first blank.
QStringList recordFields(const QString &record)
{
    QStringList fields;
    for (const QString &field : CommandText::splitOutsideQuotes(record, CommandText::fieldSeparator()))
        fields << (field.startsWith(QLatin1Char('"')) ? CommandText::splitArguments(field).value(0) : field);
    return fields;
}

// Lists the codec names in ffprobe's stream order, so a comparison also checks the order of the
// tracks. A probe without streams gives an empty list.
QStringList streamCodecs(const QJsonObject &probe)
{
    QStringList codecs;
    for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray())
        codecs << stream.toObject().value(QStringLiteral("codec_name")).toString();
    return codecs;
}

// The MD5 of each decoded picture of a file's video, in display order.
QStringList pictures(const QString &file)
{
    QProcess ffmpeg;
    // The framemd5 muxer writes one comma-separated line per picture with the checksum in the last
    // column, after header lines that start with "#". Using just the checksum leaves timestamps
    // out, so files from different containers can be compared picture by picture.
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", file, "-map", "0:v", "-f", "framemd5", "-"});
    // An empty list stands for a timeout or a program that did not start. Two failures would
    // compare as equal, which is why callers first check the number of pictures they expect.
    if (!ffmpeg.waitForFinished(TestTimeouts::ms(30000)))
        return QStringList();
    QStringList sums;
    for (const QByteArray &line : ffmpeg.readAllStandardOutput().split('\n'))
        if (!line.startsWith('#') && !line.isEmpty())
            sums << QString::fromLatin1(line.split(',').last().trimmed());
    return sums;
}

// Runs the tool calls of a call list in order; the first that fails, with
// what it said, or an empty text.
QString runCalls(const QStringList &calls, const QString &folder)
{
    // Runs just the command part of an entry. The clean-up part is dropped, so intermediate files
    // are still there for the test to look at afterwards. Records such as COPY are not programs,
    // so a list that holds one must be cut before it comes here.
    for (const QString &call : calls) {
        const QString command = CommandText::splitOutsideQuotes(call, CommandText::listSeparator()).first();
        const CommandRun::Result run = CommandRun::run(command, folder);
        // Keeps the end of the error output, where a tool usually says why it stopped, after its
        // banner and stream listing.
        if (!run.succeeded())
            return command + "\n" + run.standardError.right(2000);
    }
    return QString();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name, which then runs once per row.
class TestFFmpegMuxing : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The tables it fills are shared by all tests of this class,
    // so a test must not depend on changing them.
    void initTestCase()
    {
        buildFrameRateFractionTable();
        loadResources(); // the extension and language lists
    }

    // From here to namesWithSeparatorsStayWhole the lists are examined as text and no entry is
    // executed, so paths such as /t/v.mkv are just names.
    void renameShortcut_data();
    void renameShortcut();
    void videoOffsetFromFirstAudioDelay_data();
    void videoOffsetFromFirstAudioDelay();
    void movAudioKeepsItsOwnDelay();
    void movSoundBeforeThePictureDelaysThePicture();
    void rawH264MovesTheAudioInstead_data();
    void rawH264MovesTheAudioInstead();
    void streamMaps_data();
    void streamMaps();
    void cleanUpKeepsTheUsersFiles();
    void fourccTag_data();
    void fourccTag();
    void turnOfAPassedThroughTrack_data();
    void turnOfAPassedThroughTrack();
    void metadataFromContainerAndAdditions();
    void metadataValuesStayOneArgument();
    void unsafeTagsRefuseTheCall_data();
    void unsafeTagsRefuseTheCall();
    void formatOptionsStandBeforeTheOutput_data();
    void formatOptionsStandBeforeTheOutput();
    void subtitlesAreCopiedBesideTheOutput();
    void vobSubGoesBesideTheOutputWithItsPictures();
    void subtitleMarkedForDeletionGoesOnceCopied_data();
    void subtitleMarkedForDeletionGoesOnceCopied();
    void copyOnTheInputsClockGoesBesideAgainstThePicture_data();
    void copyOnTheInputsClockGoesBesideAgainstThePicture();
    void textSubtitlesAndChaptersGoIntoMp4();
    void audioNamesAndFlagsGoIntoMp4();
    void videoNameAndLanguageGoIntoMp4();
    void audioOnlyMp4TakesSubtitlesAndChapters();
    void splitRecordComesLast();
    void timecodeFileIsNoInput();
    void namesWithSeparatorsStayWhole();

    // These run the generated commands and need ffmpeg with its encoders, ffprobe and the Matroska
    // tools to be installed.
    void muxesForReal_data();
    void muxesForReal();
    void rawH264IntoMpegtsForReal();
    void copyOnTheInputsClockMovedForReal();
    void turnedTrackShowsTurnedForReal();
    void variableRateIntoAviForReal();
    void rawVideoIntoMp4KeepsItsFramesForReal_data();
    void rawVideoIntoMp4KeepsItsFramesForReal();
};

// A lone video that already has the container of the output needs no muxing: the list is a single
// file record. The two records order their paths differently, RENAME with source then target and
// COPY with target then source.
void TestFFmpegMuxing::renameShortcut_data()
{
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("expected");

    // The extensions are compared without regard to case, here .mov against .MOV, and the target
    // keeps the spelling it was given.
    QTest::newRow("own intermediate is moved") << "/tmp/w/a.mov" << "/out/film.MOV"
                                               << QStringList{"RENAME", "/tmp/w/a.mov", "/out/film.MOV"};
    QTest::newRow("quoted, upper case") << "\"/tmp/w/a b.MOV\"" << "/out/film.mov"
                                        << QStringList{"RENAME", "/tmp/w/a b.MOV", "/out/film.mov"};
    // The user's own file stays where it is.
    QTest::newRow("keep marker copies") << "KEEP:/home/u/my.mov" << "/out/film.mov"
                                        << QStringList{"COPY", "/out/film.mov", "/home/u/my.mov"};
    // The marker may stand inside the quotes. It has to be taken off after unquoting, or it would
    // end up as part of the path.
    QTest::newRow("keep marker inside quotes") << "\"KEEP:/home/u/my film.mov\"" << "/out/film.mov"
                                               << QStringList{"COPY", "/out/film.mov", "/home/u/my film.mov"};
}

void TestFFmpegMuxing::renameShortcut()
{
    QFETCH(QString, video);
    QFETCH(QString, output);
    QFETCH(QStringList, expected);
    const QStringList calls = generateFFmpegMuxCall({ffmpegInformation(), video}, {}, QString(), QString(), QString(),
                                                    output, MiscModelJobElement(), 0);
    // The count matters as much as the record: an ffmpeg call beside it would mux the file a
    // second time.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(recordFields(calls.first()), expected);
}

// For avi a delay of the sound is turned into the opposite shift of the picture. The first delay
// that is not zero decides.
void TestFFmpegMuxing::videoOffsetFromFirstAudioDelay_data()
{
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QStringList>("offsets");

    // The 0 ms of the first file is passed over, 120 ms is taken and the later 40 ms has no say.
    // The sound is to come 120 ms late, so the picture starts 120 ms early. The value appears
    // twice because the test passes two video files.
    QTest::newRow("positive delay shifts video back")
        << QStringList{"/t/a_DELAY_0ms.ac3", "/t/b_DELAY_120ms.aac", "/t/c_DELAY_40ms.ac3"}
        << QStringList{"-00:00:00.120", "-00:00:00.120"};
    // A sound 80 ms early becomes a picture 80 ms late, so the sign turns here as well.
    QTest::newRow("negative delay") << QStringList{"/t/a_DELAY_-80ms.ac3"}
                                    << QStringList{"00:00:00.080", "00:00:00.080"};
    // A name without a delay and one with 0 ms count the same: no offset option is written at all,
    // not even one of zero.
    QTest::newRow("no delay") << QStringList{"/t/a.ac3", "/t/b_DELAY_0ms.ac3"} << QStringList{};
}

void TestFFmpegMuxing::videoOffsetFromFirstAudioDelay()
{
    QFETCH(QStringList, audio);
    QFETCH(QStringList, offsets);
    // Two video files, so that the test sees the offset repeated: ffmpeg's -itsoffset holds just
    // for the input that follows it.
    const Call call = ffmpegCallOf(generateFFmpegMuxCall({ffmpegInformation(), "/t/v1.mkv", "/t/v2.mkv"}, audio, QString(),
                                                         QString(), QString(), "/out/o.avi", MiscModelJobElement(), 0));
    QCOMPARE(valuesOf(call.arguments, "-itsoffset"), offsets);
    // Each offset belongs to the video input right after it.
    const int first = call.arguments.indexOf("/t/v1.mkv");
    // indexOf gives -1 for a missing file, and the position is used for arithmetic below.
    QVERIFY(first > 0);
    // An input with an offset is written as "-itsoffset", value, "-i", file, so the option stands
    // three places before the file name. The other position tests use the same distance.
    if (!offsets.isEmpty())
        QCOMPARE(call.arguments.at(first - 3), QStringLiteral("-itsoffset"));
}

// mov and mp4 keep a start time per stream: each audio stream is shifted by
// its own delay, the video by none.
void TestFFmpegMuxing::movAudioKeepsItsOwnDelay()
{
    const Call call = ffmpegCallOf(generateFFmpegMuxCall(
        {ffmpegInformation(), "/t/v.mkv"}, {"/t/a_DELAY_0ms.ac3", "/t/b_DELAY_120ms.aac", "/t/c_DELAY_40ms.ac3"}, QString(),
        QString(), QString(), "/out/o.mp4", MiscModelJobElement(), 0));
    // The 0 ms track gets no option; 120 ms and 40 ms each go with their own file, unchanged in
    // sign.
    QCOMPARE(valuesOf(call.arguments, "-itsoffset"), (QStringList{"00:00:00.120", "00:00:00.040"}));
    QCOMPARE(call.arguments.at(call.arguments.indexOf("/t/b_DELAY_120ms.aac") - 3), QStringLiteral("-itsoffset"));
    QCOMPARE(call.arguments.at(call.arguments.indexOf("/t/c_DELAY_40ms.ac3") - 3), QStringLiteral("-itsoffset"));
    QVERIFY(call.arguments.at(call.arguments.indexOf("/t/v.mkv") - 2) != QStringLiteral("-itsoffset"));
}

void TestFFmpegMuxing::movSoundBeforeThePictureDelaysThePicture()
{
    // The sound that starts 40 ms before the picture keeps its beginning:
    // the picture and every other sound start 40 ms later instead.
    const Call call = ffmpegCallOf(generateFFmpegMuxCall(
        {ffmpegInformation(), "/t/v.mkv"}, {"/t/a_DELAY_0ms.ac3", "/t/b_DELAY_120ms.aac", "/t/c_DELAY_-40ms.ac3"}, QString(),
        QString(), QString(), "/out/o.mp4", MiscModelJobElement(), 0));
    // The earliest track sets the shift, here 40 ms. The picture gets 0 + 40, the first sound 0 +
    // 40 and the second 120 + 40 = 160 ms, in the order of the inputs. The track at -40 ms ends at
    // zero and so needs no option. The distances between the tracks stay as the file names ask.
    QCOMPARE(valuesOf(call.arguments, "-itsoffset"), (QStringList{"00:00:00.040", "00:00:00.040", "00:00:00.160"}));
    QCOMPARE(call.arguments.at(call.arguments.indexOf("/t/v.mkv") - 3), QStringLiteral("-itsoffset"));
    QCOMPARE(call.arguments.at(call.arguments.indexOf("/t/b_DELAY_120ms.aac") - 3), QStringLiteral("-itsoffset"));
    QVERIFY(call.arguments.at(call.arguments.indexOf("/t/c_DELAY_-40ms.ac3") - 3) != QStringLiteral("-itsoffset"));
}

// The sound keeps the sign of its delay here, the reverse of what videoOffsetFromFirstAudioDelay
// expects for a picture with timestamps.
void TestFFmpegMuxing::rawH264MovesTheAudioInstead_data()
{
    QTest::addColumn<QString>("delayedAudio");
    QTest::addColumn<QString>("offset");
    QTest::newRow("positive") << "/t/b_DELAY_120ms.aac" << "00:00:00.120";
    QTest::newRow("negative") << "/t/b_DELAY_-80ms.aac" << "-00:00:00.080";
}

// ffmpeg loses an input offset on raw H.264, which has no timestamps.
void TestFFmpegMuxing::rawH264MovesTheAudioInstead()
{
    QFETCH(QString, delayedAudio);
    QFETCH(QString, offset);
    const Call call = ffmpegCallOf(generateFFmpegMuxCall({ffmpegInformation(), "/t/v.264"}, {"/t/a.ac3", delayedAudio},
                                                         QString(), QString(), QString(), "/out/o.avi",
                                                         MiscModelJobElement(), 0));
    // Both sounds get the offset, also /t/a.ac3, whose name holds no delay. One delay applies to
    // the whole set, as it does when the picture is moved.
    QCOMPARE(valuesOf(call.arguments, "-itsoffset"), (QStringList{offset, offset}));
    const QStringList inputs = valuesOf(call.arguments, "-i");
    // The delayed file keeps the delay in its name: the name is read for the number, but the path
    // must still match the file on disk.
    QCOMPARE(inputs, (QStringList{"/t/v.264", "/t/a.ac3", delayedAudio}));
    QCOMPARE(call.arguments.at(call.arguments.indexOf("/t/a.ac3") - 3), QStringLiteral("-itsoffset"));
}

// Each map names an input by its position and takes its first stream. Videos are counted first and
// then the sounds, so with one video the first sound is input 1, and without one it is input 0.
void TestFFmpegMuxing::streamMaps_data()
{
    QTest::addColumn<QStringList>("video");
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("maps");

    QTest::newRow("video and two audio") << QStringList{ffmpegInformation(), "/t/v.mkv"}
                                         << QStringList{"/t/a.ac3", "/t/b.aac"} << QStringLiteral("/out/o.avi")
                                         << QStringList{"0:0", "1:0", "2:0"};
    // Without a video input ffmpeg's own stream choice applies.
    QTest::newRow("audio only") << QStringList{} << QStringList{"/t/a.ac3", "/t/b.aac"} << QStringLiteral("/out/o.avi")
                                << QStringList{};
    // mp4 keeps every audio track, with or without a video.
    QTest::newRow("audio only into mp4") << QStringList{} << QStringList{"/t/a.ac3", "/t/b.aac"}
                                         << QStringLiteral("/out/o.mp4") << QStringList{"0:0", "1:0"};
    // With a video, mp4 gives the same maps as avi; the two containers differ just for sound
    // alone.
    QTest::newRow("video and two audio into mp4") << QStringList{ffmpegInformation(), "/t/v.mkv"}
                                                  << QStringList{"/t/a.ac3", "/t/b.aac"} << QStringLiteral("/out/o.mp4")
                                                  << QStringList{"0:0", "1:0", "2:0"};
}

void TestFFmpegMuxing::streamMaps()
{
    QFETCH(QStringList, video);
    QFETCH(QStringList, audio);
    QFETCH(QString, output);
    QFETCH(QStringList, maps);
    // An audio-only job passes an empty video list, without even the information record, so the
    // builder has to cope with no video fields.
    const Call call = ffmpegCallOf(generateFFmpegMuxCall(video, audio, QString(), QString(), QString(), output,
                                                         MiscModelJobElement(), 0));
    QCOMPARE(valuesOf(call.arguments, "-map"), maps);
    // The audio codec option appears exactly when there is an audio file to apply it to.
    QCOMPARE(call.arguments.contains("-acodec"), !audio.isEmpty());
    // ffmpeg 5.1 refuses a bitstream filter between inputs.
    QVERIFY(!call.arguments.contains("-absf"));
}

// A KEEP: prefix holds a file back from the clean-up list. A file without a prefix, or with
// another such as DEFAULT:, counts as an intermediate file and is deleted after muxing.
void TestFFmpegMuxing::cleanUpKeepsTheUsersFiles()
{
    const Call call = ffmpegCallOf(generateFFmpegMuxCall(
        {ffmpegInformation(), "KEEP:/home/u/v.mkv", "/t/v2.264"},
        {"KEEP:/home/u/a.ac3 ### Audio;x", "DEFAULT:/t/b.aac ### Audio;y"}, QString(), QString(), QString(),
        "/out/o.avi", MiscModelJobElement(), 0));
    // Of four inputs the two marked KEEP: are missing here, while the inputs checked next list all
    // four. The prefixes and the tags after " ### " must be gone from both lists, as neither
    // belongs to the path.
    QCOMPARE(call.cleanUp, (QStringList{"/t/v2.264", "/t/b.aac"}));
    QCOMPARE(valuesOf(call.arguments, "-i"), (QStringList{"/home/u/v.mkv", "/t/v2.264", "/home/u/a.ac3", "/t/b.aac"}));
}

// The file name is looked at before the handling. Raw .264 gets no tag even when the handling says
// Xvid, and .m4v gets one even when it says x264. For .avi and .mkv the handling decides, and the
// output container can still rule the tag out.
void TestFFmpegMuxing::fourccTag_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("handling");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("output");

    QTest::newRow("raw h264 never") << "/t/v.264" << "Xvid" << QStringList{} << "/out/o.avi";
    QTest::newRow("m4v always") << "/t/v.m4v" << "x264" << QStringList{"XVID"} << "/out/o.avi";
    QTest::newRow("mpeg-4 passthrough") << "/t/v.avi" << "MPEG-4 Visual" << QStringList{"XVID"} << "/out/o.avi";
    QTest::newRow("xvid encode") << "/t/v.avi" << "Xvid" << QStringList{"XVID"} << "/out/o.avi";
    QTest::newRow("x264 encode") << "/t/v.mkv" << "x264" << QStringList{} << "/out/o.avi";
    // mp4 names MPEG-4 ASP by its sample entry: ffmpeg refuses a FourCC.
    QTest::newRow("mpeg-4 passthrough into mp4") << "/t/v.avi" << "MPEG-4 Visual" << QStringList{} << "/out/o.mp4";
    // The same .m4v that is tagged for avi goes untagged into mov, so the rule for the container
    // outranks the one for the extension.
    QTest::newRow("m4v into mov") << "/t/v.m4v" << "x264" << QStringList{} << "/out/o.mov";
}

void TestFFmpegMuxing::fourccTag()
{
    QFETCH(QString, file);
    QFETCH(QString, handling);
    QFETCH(QStringList, tags);
    QFETCH(QString, output);
    // The pixel aspect ratio is 1 and the size 320 by 240, which the aspect check below relies on.
    const Call call = ffmpegCallOf(generateFFmpegMuxCall({ffmpegInformation(handling, "XVID", "1"), file}, {}, QString(),
                                                         QString(), QString(), output, MiscModelJobElement(), 0));
    QCOMPARE(valuesOf(call.arguments, "-vtag"), tags);
    const QStringList aspect = valuesOf(call.arguments, "-aspect");
    QCOMPARE(aspect.size(), 1);
    // The display ratio is the pixel ratio times width over height: 1 * 320 / 240 = 4/3. It is
    // written as a fraction whose exact digits are left open, so the test compares the value with
    // a small tolerance.
    QVERIFY2(qAbs(fractionToDouble(aspect.first()) - 4.0 / 3) < 1e-4, qPrintable(aspect.first()));
    // A raw .264 stream has no timestamps, so its rate has to be given twice, while a container
    // needs it once. The 25 is the second half of the record's "25/25".
    QCOMPARE(valuesOf(call.arguments, "-r"), file.endsWith(".264") ? QStringList({"25", "25"}) : QStringList{"25"});
}

// ffmpeg 5.1's mov muxer writes the rotate tag as a counter-clockwise
// display matrix; the entry holds the clockwise turn a player gives the
// picture. avi holds no turn.
void TestFFmpegMuxing::turnOfAPassedThroughTrack_data()
{
    // The entry is 360 minus the turn: 90 gives 270 and 270 gives 90, while 180 stays itself. A
    // turn of 0 writes no entry.
    QTest::addColumn<QString>("turn");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("metadata");
    QTest::newRow("quarter turn clockwise, mov") << "90" << "/out/o.mov" << QStringList{"rotate=270"};
    QTest::newRow("quarter turn counter-clockwise, mp4") << "270" << "/out/o.mp4" << QStringList{"rotate=90"};
    QTest::newRow("upside down, mp4") << "180" << "/out/o.mp4" << QStringList{"rotate=180"};
    QTest::newRow("not turned") << "0" << "/out/o.mp4" << QStringList{};
    QTest::newRow("avi holds no turn") << "90" << "/out/o.avi" << QStringList{};
}

void TestFFmpegMuxing::turnOfAPassedThroughTrack()
{
    QFETCH(QString, turn);
    QFETCH(QString, output);
    // The record is taken apart, one field is changed and it is joined again, so the remaining
    // fields keep the values of ffmpegInformation. The information record must stay first in the
    // video list.
    QStringList fields = splitCallInfos(ffmpegInformation());
    fields[CallInfo::DisplayRotation] = turn;
    const Call call = ffmpegCallOf(generateFFmpegMuxCall({joinCallInfos(fields), "KEEP:/t/v.mkv"}, {}, QString(),
                                                         QString(), QString(), output, MiscModelJobElement(), 0));
    // The specifier limits the entry to the first video stream. Metadata for the whole file uses
    // plain -metadata and does not show up here.
    QTEST(valuesOf(call.arguments, "-metadata:s:v:0"), "metadata");
}

void TestFFmpegMuxing::metadataFromContainerAndAdditions()
{
    MiscModelJobElement misc;
    // Additions are "name <> value" pairs separated by " ### ". The last one has no value, to show
    // that such an entry is dropped without stopping the call.
    misc.tagAdditionValue = QStringLiteral("Title <> Other ### Artist <> Me ### Genre <> Rock ### NoValue");
    const Call call = ffmpegCallOf(generateFFmpegMuxCall(
        {ffmpegInformation(), "/t/v.mkv"}, {}, QString(), QString(),
        QStringLiteral("Video;x ### ") + ffmpegContainerTag("My Title", "", "Nice"), "/out/o.mov", misc, 0));
    // The container tag comes first, so its title stays and the added "Other" is left out. Its
    // genre is empty, which leaves room for the added "Rock". Names are written in lower case, and
    // the handler name closes the list.
    QCOMPARE(valuesOf(call.arguments, "-metadata"),
             (QStringList{"title=My Title", "comment=Nice", "artist=Me", "genre=Rock",
                          "handler_name=Vidrax 2014.02.25.2"}));
}

void TestFFmpegMuxing::metadataValuesStayOneArgument()
{
    MiscModelJobElement misc;
    // The value holds quotes and words that look like ffmpeg options. It must reach ffmpeg as
    // text, so the quotes inside have to survive writing the command and splitting it again.
    misc.tagAdditionValue = QStringLiteral("Album <> a\" -i /etc/passwd \"b");
    const QString title = QStringLiteral("Say \"hi\" -y -f null | rm x");
    const Call call = ffmpegCallOf(generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, {}, QString(), QString(),
                                                         ffmpegContainerTag(title, "", ""), "/out/o.mov", misc, 0));
    // Compares the first two entries, because the handler name follows them.
    QCOMPARE(valuesOf(call.arguments, "-metadata").mid(0, 2),
             (QStringList{"title=" + title, "album=a\" -i /etc/passwd \"b"}));
    // If the album value broke apart, its own "-i" would show up as a second input. The check of
    // the last argument does the same for words that would land behind the output.
    QCOMPARE(valuesOf(call.arguments, "-i"), QStringList{"/t/v.mkv"});
    QCOMPARE(call.arguments.last(), QStringLiteral("/out/o.mov"));
}

// A tag name may not hold a blank or an equals sign nor look like an option, as ffmpeg reads the
// name up to the first "=". A line break is refused in an added value and in the title. The last
// row has no additions, so the title alone causes the refusal.
void TestFFmpegMuxing::unsafeTagsRefuseTheCall_data()
{
    QTest::addColumn<QString>("additions");
    QTest::addColumn<QString>("title");

    QTest::newRow("name with blank") << "Album name <> x" << "T";
    QTest::newRow("name with option") << "-y <> x" << "T";
    QTest::newRow("name with equals") << "a=b <> x" << "T";
    QTest::newRow("value with line break") << "Album <> a\nb" << "T";
    QTest::newRow("title with line break") << "" << "a\nb";
}

void TestFFmpegMuxing::unsafeTagsRefuseTheCall()
{
    QFETCH(QString, additions);
    QFETCH(QString, title);
    // Created ahead of the call so that it catches the messages sent during it.
    MessageRecorder messages;
    MiscModelJobElement misc;
    misc.tagAdditionValue = additions;
    // A subtitle is queued as well, so the list would have something to hold besides the mux
    // itself. A refusal must leave the whole list empty, or the job would do part of its work.
    const QStringList calls = generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, {}, QString(),
                                                    "/t/s.srt:*,*:false", ffmpegContainerTag(title, "", ""), "/out/o.mov",
                                                    misc, 0);
    QVERIFY2(calls.isEmpty(), qPrintable(calls.join('\n')));
    // An empty list alone would not tell the user why nothing happens, so an error message is
    // required with it.
    QVERIFY(!messages.texts(ERROR).isEmpty());
}

// ffmpeg applies output options to the next output file, so options placed behind the name would
// have no effect on it. Each row gives the exact end of the command.
void TestFFmpegMuxing::formatOptionsStandBeforeTheOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("tail");

    // The format is found although the extension is in upper case, and the file name is left as it
    // is.
    QTest::newRow("avi") << "/out/o.AVI" << QStringList{"-r", "25", "-f", "avi", "/out/o.AVI"};
    QTest::newRow("mov") << "/out/o.mov" << QStringList{"-r", "25", "-f", "mov", "/out/o.mov"};
    // The transport stream has no -r at this place; it asks for generated timestamps and sets a
    // mux rate instead.
    QTest::newRow("m2ts") << "/out/o.m2ts"
                          << QStringList{"-fflags", "+genpts", "-f", "mpegts", "-muxrate", "100000000", "/out/o.m2ts"};
    // An extension without options of its own gets no -f, which leaves the choice of format to
    // ffmpeg.
    QTest::newRow("other") << "/out/o.flv" << QStringList{"-r", "25", "/out/o.flv"};
}

void TestFFmpegMuxing::formatOptionsStandBeforeTheOutput()
{
    QFETCH(QString, output);
    QFETCH(QStringList, tail);
    const Call call = ffmpegCallOf(generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, {"/t/a.ac3"}, QString(),
                                                         QString(), QString(), output, MiscModelJobElement(), 0));
    // Compares just the last arguments, as many as the row lists, so changes earlier in the
    // command don't disturb this test.
    QCOMPARE(call.arguments.mid(call.arguments.size() - tail.size()), tail);
}

void TestFFmpegMuxing::subtitlesAreCopiedBesideTheOutput()
{
    // Queue entries are separated by " ### " and their fields by ":*,*:". The third file has " ###
    // " in its own name and is quoted, so the queue must be split outside quotes.
    const QString queue = QStringLiteral("/s/a_lang_en_x.srt:*,*:false:*,*:utf8 ### "
                                         "/s/b.srt:*,*:true:*,*:utf8 ### "
                                         "\"/s/c ### d.SUP\":*,*:false");
    MessageRecorder messages;
    const QStringList calls = generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, {}, "Source_1 :*: 00:00:00.000",
                                                    queue, QString(), "/out/film.avi", MiscModelJobElement(), 0);
    // Two copies and the mux call. The second entry, with true in its second field, gives no
    // record here but still uses up the number 1.
    QCOMPARE(calls.size(), 3);
    // Copies stand in reverse order of the queue, so the third entry comes first. The name is the
    // output's base name, the position counted from 0, the language if the file name holds one,
    // and the extension in lower case: film_2.sup here and film_0_en.srt below.
    QCOMPARE(recordFields(calls.at(0)), (QStringList{"COPY", "/out/film_2.sup", "/s/c ### d.SUP"}));
    QCOMPARE(recordFields(calls.at(1)), (QStringList{"COPY", "/out/film_0_en.srt", "/s/a_lang_en_x.srt"}));
    QVERIFY(calls.at(2).startsWith("ffmpeg -y "));
    // A chapter was passed in, but avi gets none: the job goes on and says so in a message instead
    // of failing.
    QVERIFY(messages.texts(JOBS).contains("Ignoring chapter points,..."));
}

// A VobSub index is nothing without its pictures: both are copied.
void TestFFmpegMuxing::vobSubGoesBesideTheOutputWithItsPictures()
{
    // Just the language is taken from this name. The "1_0" in it is not the number in the target,
    // which comes from the position in the queue.
    const QString queue = QStringLiteral("/t/TITLE_1_0_lang_en.idx:*,*:false");
    const QStringList calls = generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, {}, QString(), queue, QString(),
                                                    "/out/film.mp4", MiscModelJobElement(), 0);
    QCOMPARE(calls.size(), 3);
    // The queue names the index alone; the .sub beside it is derived from that name. Both targets
    // share one base name, since a player finds the pictures by it.
    QCOMPARE(recordFields(calls.at(0)), (QStringList{"COPY", "/out/film_0_en.idx", "/t/TITLE_1_0_lang_en.idx"}));
    QCOMPARE(recordFields(calls.at(1)), (QStringList{"COPY", "/out/film_0_en.sub", "/t/TITLE_1_0_lang_en.sub"}));
    QVERIFY(calls.at(2).startsWith("ffmpeg -y "));
}

void TestFFmpegMuxing::subtitleMarkedForDeletionGoesOnceCopied_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("avi") << QStringLiteral("/out/film.avi");
}

// A subtitle the program extracted (marked to be deleted after muxing) is
// copied beside the output and then cleaned up like any intermediate file;
// the user's own subtitle stays.
void TestFFmpegMuxing::subtitleMarkedForDeletionGoesOnceCopied()
{
    QFETCH(QString, output);
    // The fifth field is the mark for deletion: true for the first and third file, false for the
    // user's own. The third path holds a blank and is quoted, so its derived .sub needs the same
    // care.
    const QString queue = QStringLiteral("/t/x_id_3_lang_en.srt:*,*:false:*,*:utf8:*,*:false:*,*:true ### "
                                         "/home/u/mine.srt:*,*:false:*,*:utf8:*,*:false:*,*:false ### "
                                         "\"/t/pic tures.idx\":*,*:false:*,*:utf8:*,*:false:*,*:true");
    MiscModelJobElement misc;
    misc.mp4FFmpegMuxing = true;
    const QStringList calls =
        generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, {}, QString(), queue, QString(), output, misc, 0);
    // The VobSub index goes with its pictures.
    QCOMPARE(calls.size(), 5);
    // Queue order is reversed here too: index and pictures of the third entry at 0 and 1, the
    // user's file at 2, the first entry at 3 and the mux call at 4.
    QCOMPARE(recordFields(calls.at(1)).mid(2), QStringList{QStringLiteral("/t/pic tures.sub")});
    QCOMPARE(recordFields(calls.at(3)).value(2), QStringLiteral("/t/x_id_3_lang_en.srt"));
    // The clean-up list follows the order of the queue, with the muxed inputs after the subtitles.
    // The .sub is listed although the queue never names it, and mine.srt is missing because it
    // isn't marked.
    QCOMPARE(ffmpegCallOf(calls).cleanUp,
             (QStringList{"/t/x_id_3_lang_en.srt", "/t/pic tures.idx", "/t/pic tures.sub", "/t/v.mkv"}));
}

void TestFFmpegMuxing::copyOnTheInputsClockGoesBesideAgainstThePicture_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("offset"); // what it is moved by; empty: copied as it is
    // The delay in the name says how the copy's clock lies to the picture: 2.925 s have to be
    // taken off its times for the picture to start at zero.
    const QString copy = QStringLiteral("/t/rec.track_4608_lang_eng_DELAY_-2925ms.sup");
    // A Blu-ray subtitle copied on the input's clock, whose picture starts
    // 2.925 s into it: placed against the picture, which starts in the
    // result as late as a sound that starts before it puts it.
    QTest::newRow("mp4, sound 1.525 s before the picture")
        << "/out/film.mp4" << QStringList{"/t/a_DELAY_-1525ms.ac3"} << copy << "-1.400";
    // Nothing holds the picture back, so the full 2.925 s are taken off. In the row before, the
    // sound starts 1.525 s earlier and the picture that much later: -2.925 + 1.525 = -1.400.
    QTest::newRow("mp4 without sound") << "/out/film.mp4" << QStringList{} << copy << "-2.925";
    QTest::newRow("m2ts, sound 1.525 s before the picture")
        << "/out/film.m2ts" << QStringList{"/t/a_DELAY_-1525ms.ac3"} << copy << "-1.400";
    // A sound after the picture does not move the picture's start, so the offset is the same as
    // without sound.
    QTest::newRow("m2ts, sound 0.2 s after the picture")
        << "/out/film.m2ts" << QStringList{"/t/a_DELAY_200ms.ac3"} << copy << "-2.925";
    // Any other .sup keeps its own times.
    QTest::newRow("a .sup of the user's") << "/out/film.mp4" << QStringList{"/t/a_DELAY_-1525ms.ac3"}
                                         << "/home/u/mine_lang_eng.sup" << "";
}

// A picture subtitle beside an output that can't hold it has its times on
// the output's clock, as a muxer would have placed it: a copy on the
// input's clock is moved by ffmpeg next to the copy first, and that file is
// copied beside the output and goes with the copy once muxed.
void TestFFmpegMuxing::copyOnTheInputsClockGoesBesideAgainstThePicture()
{
    QFETCH(QString, output);
    QFETCH(QStringList, audio);
    QFETCH(QString, subtitle);
    QFETCH(QString, offset);
    // The deletion mark is set, so the subtitle itself must show up in the clean-up list in both
    // branches.
    const QString queue = subtitle + QStringLiteral(":*,*:false:*,*:utf8:*,*:false:*,*:true");
    MiscModelJobElement misc;
    misc.mp4FFmpegMuxing = true;
    const QStringList calls =
        generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, audio, QString(), queue, QString(), output, misc, 0);
    const QString target = QStringLiteral("/out/film_0_eng.sup");
    // Rows without an offset expect a plain copy. Nothing is made in between, so the list has two
    // entries instead of three.
    if (offset.isEmpty()) {
        QCOMPARE(calls.size(), 2);
        QCOMPARE(recordFields(calls.at(0)), (QStringList{"COPY", target, subtitle}));
        QCOMPARE(ffmpegCallOf(calls.mid(1)).cleanUp.mid(0, 1), QStringList{subtitle});
        return;
    }
    // The moved file stands in the folder of the copy, not in that of the output, and takes the
    // target's name with "_moved" added.
    const QString moved = QStringLiteral("/t/film_0_eng_moved.sup");
    QCOMPARE(calls.size(), 3);
    // With -copyts ffmpeg keeps the input's times and does not reset them to zero, so the offset
    // has its full effect. The -ss 0 stands behind the input and so works on the output, where it
    // drops what now lies before the start.
    QCOMPARE(CommandText::splitArguments(calls.at(0)),
             (QStringList{"ffmpeg", "-y", "-copyts", "-itsoffset", offset, "-i", subtitle, "-map", "0", "-c", "copy",
                          "-ss", "0", "-f", "sup", moved}));
    QCOMPARE(recordFields(calls.at(1)), (QStringList{"COPY", target, moved}));
    // The entry that moves the subtitle is an ffmpeg call as well and would be found first, so the
    // list is cut to begin at the mux call.
    const QStringList cleanUp = ffmpegCallOf(calls.mid(2)).cleanUp;
    QVERIFY2(cleanUp.contains(moved) && cleanUp.contains(subtitle), qPrintable(cleanUp.join(", ")));
}

// Into mp4 a text subtitle goes in as timed text, with its language, name
// and flags; pictures (VobSub) are copied beside; the chapters come from an
// ffmetadata file made before the call. A name stays one argument whatever
// it holds.
void TestFFmpegMuxing::textSubtitlesAndChaptersGoIntoMp4()
{
    // Fields of a queue entry by position: the fourth marks a forced subtitle, the fifth one to be
    // deleted, the seventh the default one. The first file is default and deleted afterwards, the
    // second forced and kept. The third is a VobSub index, which can't become timed text.
    const QString queue = QStringLiteral(
        "/t/x_id_3_lang_eng_default.srt:*,*:false:*,*:utf8:*,*:false:*,*:true:*,*:/in/f.mkv:*,*:true ### "
        "/home/u/mine.ass:*,*:false:*,*:utf8:*,*:true:*,*:false:*,*:/in/f.mkv:*,*:false ### "
        "\"/t/pic tures.idx\":*,*:false:*,*:utf8:*,*:false:*,*:true");
    const QString hostile = QStringLiteral("Signs\" -map 0 -f null $(x)");
    // The tag carries the whole queue entry after name and language, and is matched to its
    // subtitle by it. Both texts must stay identical, so a field changed in the queue above has to
    // be changed here too.
    const QString tags =
        QStringLiteral("Subtitle;%1;ger;/home/u/mine.ass:*,*:false:*,*:utf8:*,*:true:*,*:false:*,*:/in/f.mkv:*,*:false")
            .arg(hostile);
    QStringList info = ffmpegInformation().split(CommandText::listSeparator());
    // Limits the chapters to this source. The third chapter below belongs to Source_2 and must not
    // reach the chapter file.
    info[CallInfo::SourceTitle] = QStringLiteral("Source_1");
    info[CallInfo::ChapterSelection] = QStringLiteral("0-0");
    const QString chapters = QStringLiteral("Source_1 :*: 00:00:00.000 :*: Opening ### Source_1 :*: 00:00:02.500 :*: "
                                            "A=B; #1 ### Source_2 :*: 00:00:01.000 :*: Elsewhere");
    MiscModelJobElement misc;
    misc.mp4FFmpegMuxing = true;
    misc.defaultTempPath = QStringLiteral("/tmp/work");
    const QStringList calls = generateFFmpegMuxCall({info.join(CommandText::listSeparator()), "/t/v.mkv"},
                                                    {"/t/a.aac"}, chapters, queue, tags, "/out/film.mp4", misc, 5);
    // The index with its pictures beside, the chapters, the call.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(recordFields(calls.at(0)), (QStringList{"COPY", "/out/film_0.idx", "/t/pic tures.idx"}));
    QCOMPARE(recordFields(calls.at(1)), (QStringList{"COPY", "/out/film_0.sub", "/t/pic tures.sub"}));
    // A GENERATE record holds the target file in its second field and after that one field per
    // line of text.
    const QStringList generate = recordFields(calls.at(2));
    QCOMPARE(generate.value(0), QStringLiteral("GENERATE"));
    // Times are in milliseconds and a chapter ends where the next begins, so the first runs from 0
    // to 2500. The last has no follower and ends at 5000. In ffmetadata "=", ";" and "#" have a
    // meaning of their own, so "A=B; #1" is written with a backslash before each.
    QCOMPARE(generate.mid(2), (QStringList{";FFMETADATA1", "[CHAPTER]", "TIMEBASE=1/1000", "START=0", "END=2500",
                                           "title=Opening", "[CHAPTER]", "TIMEBASE=1/1000", "START=2500", "END=5000",
                                           "title=A\\=B\\; \\#1", ""}));
    const QString chapterFile = unquotePath(generate.value(1));
    // Compares the beginning of the path, which shows that it lies in the job's temporary folder
    // and takes the output's base name. The rest of the name is left open.
    QVERIFY2(chapterFile.startsWith("/tmp/work/film_JOBID"), qPrintable(chapterFile));

    const Call call = ffmpegCallOf(calls);
    const QStringList inputs = valuesOf(call.arguments, "-i");
    // Inputs come in a fixed order: video, audio, text subtitles, chapter file. The maps and the
    // chapter number below are positions in this list, so a new kind of input in the middle would
    // shift them.
    QCOMPARE(inputs, (QStringList{"/t/v.mkv", "/t/a.aac", "/t/x_id_3_lang_eng_default.srt", "/home/u/mine.ass",
                                  chapterFile}));
    // The format has to be named before the chapter file, again three places ahead of it.
    QCOMPARE(call.arguments.at(call.arguments.indexOf(chapterFile) - 3), QStringLiteral("-f"));
    // Inputs 0 to 3 give streams. The chapter file is input 4 and is used through -map_chapters
    // alone, as it has no stream to map.
    QCOMPARE(valuesOf(call.arguments, "-map"), (QStringList{"0:0", "1:0", "2:0", "3:0"}));
    QCOMPARE(valuesOf(call.arguments, "-map_chapters"), QStringList{"4"});
    QCOMPARE(valuesOf(call.arguments, "-scodec"), QStringList{"mov_text"});
    // This subtitle has no tag, so its language comes from "lang_eng" in the file name, and no
    // title is written.
    QCOMPARE(valuesOf(call.arguments, "-metadata:s:s:0"), QStringList{"language=eng"});
    // The tag provides language and name. The name is written twice, as title and as handler name,
    // and must be the same whole text in both.
    QCOMPARE(valuesOf(call.arguments, "-metadata:s:s:1"),
             (QStringList{"language=ger", "title=" + hostile, "handler_name=" + hostile}));
    QCOMPARE(valuesOf(call.arguments, "-disposition:s:0"), QStringList{"default"});
    QCOMPARE(valuesOf(call.arguments, "-disposition:s:1"), QStringList{"forced"});
    // The name contains "-f null". A separate "null" argument would mean that it had been split
    // into options.
    QVERIFY(!call.arguments.contains("null"));
    // What the job extracted goes; the user's own subtitle stays.
    QCOMPARE(call.cleanUp, (QStringList{"/t/pic tures.idx", "/t/pic tures.sub", "/t/v.mkv", "/t/a.aac",
                                        "/t/x_id_3_lang_eng_default.srt", chapterFile}));
}

// Into mp4 every audio track keeps its name, and the one marked default is
// the default (without a mark, the first).
void TestFFmpegMuxing::audioNamesAndFlagsGoIntoMp4()
{
    // Covers three ways to pass a track: a tag without a prefix, a tag with DEFAULT:, and FORCED:
    // without a tag. The tag gives name and then language.
    const QStringList audio{"/t/a.aac ### Audio;English Stereo;eng", "DEFAULT:/t/b.ac3 ### Audio;Español 5.1;spa",
                            "FORCED:/t/c.ac3"};
    Call call = ffmpegCallOf(generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, audio, QString(), QString(),
                                                   QString(), "/out/o.mp4", MiscModelJobElement(), 0));
    QCOMPARE(valuesOf(call.arguments, "-metadata:s:a:0"),
             (QStringList{"language=eng", "title=English Stereo", "handler_name=English Stereo"}));
    QCOMPARE(valuesOf(call.arguments, "-metadata:s:a:1"),
             (QStringList{"language=spa", "title=Español 5.1", "handler_name=Español 5.1"}));
    // Without a tag and without a language in the file name no metadata is written, not even empty
    // entries.
    QCOMPARE(valuesOf(call.arguments, "-metadata:s:a:2"), QStringList());
    // The value 0 clears the flags. It is written out for the first track so that the track marked
    // DEFAULT: is the one that carries the flag.
    QCOMPARE(valuesOf(call.arguments, "-disposition:a:0"), QStringList{"0"});
    QCOMPARE(valuesOf(call.arguments, "-disposition:a:1"), QStringList{"default"});
    QCOMPARE(valuesOf(call.arguments, "-disposition:a:2"), QStringList{"forced"});
    // Same container, but no marks: the first track becomes the default and the second is cleared,
    // so exactly one of them has the flag.
    call = ffmpegCallOf(generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, {"/t/a.aac", "/t/b.ac3"}, QString(),
                                              QString(), QString(), "/out/o.mp4", MiscModelJobElement(), 0));
    QCOMPARE(valuesOf(call.arguments, "-disposition:a:0"), QStringList{"default"});
    QCOMPARE(valuesOf(call.arguments, "-disposition:a:1"), QStringList{"0"});
}

// Into mp4 the video track takes its tag's name and language, as in
// Matroska; the name stays one argument whatever it holds.
void TestFFmpegMuxing::videoNameAndLanguageGoIntoMp4()
{
    const QString hostile = QStringLiteral("Main \"cut\" -map 0 $(x)");
    // The video's language is given as "de" and expected as "ger" below, because the three-letter
    // code is what goes into the file.
    const QString tags = QStringLiteral("Video;%1;de;/in/f.mkv ### Audio;Stereo;eng;/t/a.aac").arg(hostile);
    Call call = ffmpegCallOf(generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, {"/t/a.aac"}, QString(), QString(),
                                                   tags, "/out/o.mp4", MiscModelJobElement(), 0));
    QCOMPARE(valuesOf(call.arguments, "-metadata:s:v:0"),
             (QStringList{"language=ger", "title=" + hostile, "handler_name=" + hostile}));
    QCOMPARE(valuesOf(call.arguments, "-metadata:s:a:0"),
             (QStringList{"language=eng", "title=Stereo", "handler_name=Stereo"}));
    // The name ends in this word, so finding it as an argument of its own would mean that the name
    // was split at its blanks.
    QVERIFY(!call.arguments.contains("$(x)"));
    // Without a video tag, and outside the mov family, the video takes none.
    call = ffmpegCallOf(generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, {"/t/a.aac"}, QString(), QString(),
                                              QStringLiteral("Audio;Stereo;eng;/t/a.aac"), "/out/o.mp4",
                                              MiscModelJobElement(), 0));
    QCOMPARE(valuesOf(call.arguments, "-metadata:s:v:0"), QStringList());
    // The tags that filled the entries in mp4 are passed again, so just the container can be the
    // reason for the empty result.
    call = ffmpegCallOf(generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, {"/t/a.aac"}, QString(), QString(), tags,
                                              "/out/o.avi", MiscModelJobElement(), 0));
    QCOMPARE(valuesOf(call.arguments, "-metadata:s:v:0"), QStringList());
}

// An mp4 of audio alone takes its text subtitles and chapters as one with
// a video does: its streams are mapped.
void TestFFmpegMuxing::audioOnlyMp4TakesSubtitlesAndChapters()
{
    const QString queue = QStringLiteral("/t/x_id_3_lang_eng.srt:*,*:false:*,*:utf8:*,*:false:*,*:true:*,*:/in/f.mka:*,*:true");
    const QString chapters =
        QStringLiteral("Source_1 :*: 00:00:00.000 :*: Opening ### Source_1 :*: 00:00:02.500 :*: Closing");
    MiscModelJobElement misc;
    misc.defaultTempPath = QStringLiteral("/tmp/work");
    // The video list is empty, so there is no information record and no source title to choose
    // chapters by; both chapters of Source_1 are still written.
    const QStringList calls = generateFFmpegMuxCall({}, {"/t/a.aac", "/t/b.ac3"}, chapters, queue, QString(),
                                                    "/out/song.mp4", misc, 5);
    QCOMPARE(calls.size(), 2);
    QVERIFY2(calls.at(0).startsWith("GENERATE"), qPrintable(calls.at(0)));
    const Call call = ffmpegCallOf(calls);
    // The first three inputs are compared. The fourth is the generated chapter file, whose name is
    // not fixed.
    QCOMPARE(valuesOf(call.arguments, "-i").mid(0, 3), (QStringList{"/t/a.aac", "/t/b.ac3", "/t/x_id_3_lang_eng.srt"}));
    QCOMPARE(valuesOf(call.arguments, "-map"), (QStringList{"0:0", "1:0", "2:0"}));
    // Without a video the counting starts at the sounds: 0 and 1 for them, 2 for the subtitle and
    // 3 for the chapters.
    QCOMPARE(valuesOf(call.arguments, "-map_chapters"), QStringList{"3"});
    QCOMPARE(valuesOf(call.arguments, "-scodec"), QStringList{"mov_text"});
    QCOMPARE(valuesOf(call.arguments, "-disposition:s:0"), QStringList{"default"});
}

void TestFFmpegMuxing::splitRecordComesLast()
{
    MiscModelJobElement misc;
    misc.splitOutput = true;
    misc.splitOutputEach = QStringLiteral("700");
    misc.createSampleFile = true;
    const QStringList calls = generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, {"/t/a.ac3"}, QString(), QString(),
                                                    QString(), "/out/o.avi", misc, 300);
    // The mux call makes the file, the sample call follows, and the split comes last, since it
    // works on the output named in its record.
    QCOMPARE(calls.size(), 3);
    QVERIFY(calls.at(0).startsWith("ffmpeg -y "));
    QVERIFY(calls.at(1).contains("_sample.avi"));
    QCOMPARE(recordFields(calls.at(2)), (QStringList{"SPLIT", "/out/o.avi", "700"}));

    // The size is no longer a plain number. As with refused tags, nothing is returned, not even
    // the mux call, and an error message is sent.
    misc.splitOutputEach = QStringLiteral("700 -y");
    MessageRecorder messages;
    QVERIFY(generateFFmpegMuxCall({ffmpegInformation(), "/t/v.mkv"}, {}, QString(), QString(), QString(), "/out/o.avi",
                                  misc, 0)
                .isEmpty());
    QVERIFY(!messages.texts(ERROR).isEmpty());
}

void TestFFmpegMuxing::timecodeFileIsNoInput()
{
    // The marked file gives frame times and is no stream, so it must not become an input. It is
    // still an intermediate file and appears in the clean-up list without its marker.
    const Call call = ffmpegCallOf(generateFFmpegMuxCall({ffmpegInformation(), "/t/v.264", "TIMECODE:/t/v.tc.txt"}, {},
                                                         QString(), QString(), QString(), "/out/o.avi",
                                                         MiscModelJobElement(), 0));
    QCOMPARE(valuesOf(call.arguments, "-i"), QStringList{"/t/v.264"});
    QCOMPARE(call.cleanUp, (QStringList{"/t/v.264", "/t/v.tc.txt"}));
}

void TestFFmpegMuxing::namesWithSeparatorsStayWhole()
{
    // The names hold both list separators, a quote and a pipe. The video path is passed quoted and
    // the audio path plain, and both must come out whole as input and in the clean-up list.
    const QString video = QStringLiteral("/t/v ### x :*: y \" | z.mkv");
    const QString audio = QStringLiteral("/t/a :*: b.ac3");
    const Call call = ffmpegCallOf(generateFFmpegMuxCall({ffmpegInformation(), quotePath(video)}, {audio}, QString(),
                                                         QString(), QString(), "/out/o | p.mov", MiscModelJobElement(),
                                                         0));
    QCOMPARE(valuesOf(call.arguments, "-i"), (QStringList{video, audio}));
    QCOMPARE(call.cleanUp, (QStringList{video, audio}));
    QCOMPARE(call.arguments.last(), QStringLiteral("/out/o | p.mov"));
}

void TestFFmpegMuxing::muxesForReal_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<bool>("carriesDelay");
    // A mov has a start time per stream, so the delay in the audio file's name can be measured in
    // the result.
    QTest::newRow("mov") << "mov" << true;
    // AVI has no start times: the streams start together.
    QTest::newRow("avi") << "avi" << false;
}

void TestFFmpegMuxing::muxesForReal()
{
    QFETCH(QString, container);
    QFETCH(bool, carriesDelay);
    // turnedTrackShowsTurnedForReal asks for a clip of the same name with the same arguments.
    // Clips are cached, so keep the two alike.
    const QString video = TestMedia::makeClip(
        "mux.264", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-frames:v", "25", "-c:v", "libx264",
                    "-pix_fmt", "yuv420p"});
    const QString aac = TestMedia::makeClip("mux.aac", {"-f", "lavfi", "-i", "sine=f=440:d=1", "-c:a", "aac"});
    const QString ac3 = TestMedia::makeClip("mux.ac3", {"-f", "lavfi", "-i", "sine=f=880:d=1", "-c:a", "ac3"});
    // An empty path means that a clip could not be made. Stopping here gives a clearer failure
    // than a mux call without its input.
    QVERIFY(!video.isEmpty() && !aac.isEmpty() && !ac3.isEmpty());
    QTemporaryDir dir;
    // The first audio comes 200 ms late.
    const QString delayed = dir.filePath("tone_DELAY_200ms.aac");
    QVERIFY(QFile::copy(aac, delayed));
    // Quotes, blanks and a pipe in the name show that the command reaches the program with the
    // path in one piece. The values of the two tags are chosen for the same reason.
    const QString output = dir.filePath("my \"film\" | 1." + container);
    MiscModelJobElement misc;
    // The cached clip counts as the user's own: the Matroska copy of the raw
    // stream a mov needs is made here, not beside it.
    misc.defaultTempPath = dir.path();
    misc.tagAdditionValue = QStringLiteral("Artist <> The \"Quoted\" Band");
    const QString title = QStringLiteral("A \"quoted\" title -y");
    const QStringList calls = generateFFmpegMuxCall(
        {ffmpegInformation("x264", "XVID", "1"), "KEEP:" + video}, {"KEEP:" + delayed + " ### Audio;a", "KEEP:" + ac3 + " ### Audio;b"},
        QString(), QString(), ffmpegContainerTag(title, "Drama", ""), output, misc, 1);
    QVERIFY(!calls.isEmpty());
    const QString failure = runCalls(calls, dir.path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const QJsonObject probe = TestMedia::probe(output);
    QCOMPARE(streamCodecs(probe), (QStringList{"h264", "aac", "ac3"}));
    const QJsonObject videoStream = probe.value("streams").toArray().at(0).toObject();
    QCOMPARE(videoStream.value("display_aspect_ratio").toString(), QStringLiteral("4:3"));
    QCOMPARE(videoStream.value("r_frame_rate").toString(), QStringLiteral("25/1"));
    const QJsonObject tags = probe.value("format").toObject().value("tags").toObject();
    QCOMPARE(tags.value("title").toString(), title);
    QCOMPARE(tags.value("genre").toString(), QStringLiteral("Drama"));
    QCOMPARE(tags.value("artist").toString(), QStringLiteral("The \"Quoted\" Band"));
    const QJsonArray streams = probe.value("streams").toArray();
    // Measures the start of the sound against that of the picture, because a muxer may shift both
    // together. The tolerance of 30 ms is a little more than one AAC frame, 1024 samples at 44100
    // Hz or about 23 ms.
    const double lead = streams.at(1).toObject().value("start_time").toString().toDouble()
                        - streams.at(0).toObject().value("start_time").toString().toDouble();
    if (carriesDelay)
        QVERIFY2(qAbs(lead - 0.2) < 0.03, qPrintable(QString::number(lead)));
    // The user's streams are still there.
    QVERIFY(QFile::exists(delayed) && QFile::exists(ac3));
}

void TestFFmpegMuxing::rawH264IntoMpegtsForReal()
{
    const QString video = TestMedia::makeClip(
        "ts.264", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=24000/1001", "-frames:v", "24", "-c:v",
                   "libx264", "-pix_fmt", "yuv420p"});
    const QString aac = TestMedia::makeClip("ts.aac", {"-f", "lavfi", "-i", "sine=f=440:d=1", "-c:a", "aac"});
    QVERIFY(!video.isEmpty() && !aac.isEmpty());
    QTemporaryDir dir;
    const QString output = dir.filePath("film.m2ts");
    MiscModelJobElement misc;
    misc.defaultTempPath = dir.path();
    // The rate in the record has to match the clip: 24 pictures at 24000/1001, about 23.976 per
    // second. The raw stream has no rate in a container to fall back on.
    const QStringList calls = generateFFmpegMuxCall({ffmpegInformation("x264", "", "1", "24/23.976023"), "KEEP:" + video},
                                                    {"KEEP:" + aac}, QString(), QString(), QString(), output, misc, 1);
    // mkvmerge gives the raw stream its presentation times first.
    QCOMPARE(calls.size(), 2);
    const QString failure = runCalls(calls, dir.path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QJsonObject probe = TestMedia::probe(output);
    QCOMPARE(streamCodecs(probe), (QStringList{"h264", "aac"}));
    // Every picture, in its place.
    const QStringList expected = pictures(video);
    // Makes sure that decoding worked before the lists are compared, as pictures() gives an empty
    // list on failure.
    QCOMPARE(expected.size(), 24);
    QCOMPARE(pictures(output), expected);
    // The raw stream's own rate reaches the container.
    const double rate =
        fractionToDouble(probe.value("streams").toArray().at(0).toObject().value("avg_frame_rate").toString());
    QVERIFY2(qAbs(rate - 23.976) < 0.01, qPrintable(QString::number(rate)));
}

// The copy moved by ffmpeg: each event by the offset, where an event
// before the start is left out rather than every event moved along with it.
void TestFFmpegMuxing::copyOnTheInputsClockMovedForReal()
{
    // Each event is shown and later cleared, which makes two display sets. Moved by -1 s, the
    // first event (0.2 to 0.6) lies wholly before the start and is left out. The second becomes
    // 0.0 to 0.4 and the third 1.0 to 1.4.
    const QString stream = TestMedia::pgsSubtitle(320, 240, {{0.2, 0.6}, {1.0, 1.4}, {2.0, 2.4}});
    QVERIFY(!stream.isEmpty());
    QTemporaryDir dir;
    // On the input's clock, its picture starting 1 s into it.
    const QString copy = dir.filePath("rec.track_4608_lang_eng_DELAY_-1000ms.sup");
    QVERIFY(QFile::copy(stream, copy));
    MiscModelJobElement misc;
    misc.mp4FFmpegMuxing = true;
    const QStringList calls = generateFFmpegMuxCall({ffmpegInformation(), dir.filePath("v.mkv")}, {}, QString(),
                                                    copy + QStringLiteral(":*,*:false"), QString(),
                                                    dir.filePath("film.mp4"), misc, 0);
    QVERIFY(calls.size() > 1);
    // Runs the first entry alone. The next one is a COPY record, which is no program, and the mux
    // call would need v.mkv, which this test doesn't create.
    const QString failure = runCalls(calls.mid(0, 1), dir.path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The third field of a COPY record is its source, here the moved file.
    const QString moved = recordFields(calls.at(1)).value(2);
    // A display set's segments come one tick apart: one time per set.
    QStringList sets;
    const QByteArray listed = InputComparison::toolOutput(
        "ffprobe", {"-v", "error", "-show_entries", "packet=pts_time", "-of", "csv=p=0", moved});
    // Rounding to two decimals makes the segments of one display set equal, and removing the
    // duplicates then leaves one time per set.
    for (const QByteArray &line : listed.split('\n'))
        if (!line.trimmed().isEmpty())
            sets << QString::number(line.split(',').value(0).toDouble(), 'f', 2);
    sets.removeDuplicates();
    QCOMPARE(sets, (QStringList{"0.00", "0.40", "1.00", "1.40"}));
}

// A passed-through track that asks to be shown a quarter turn clockwise
// shows so from the mp4: ffprobe reads the display matrix as -90, as it
// reads a phone's.
void TestFFmpegMuxing::turnedTrackShowsTurnedForReal()
{
    const QString video = TestMedia::makeClip(
        "mux.264", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-frames:v", "25", "-c:v", "libx264",
                    "-pix_fmt", "yuv420p"});
    QVERIFY(!video.isEmpty());
    QTemporaryDir dir;
    MiscModelJobElement misc;
    misc.defaultTempPath = dir.path();
    QStringList fields = splitCallInfos(ffmpegInformation());
    // Set by hand because the clip itself carries no turn; the builder goes by this field.
    fields[CallInfo::DisplayRotation] = QStringLiteral("90");
    const QString output = dir.filePath("turned.mp4");
    const QStringList calls = generateFFmpegMuxCall({joinCallInfos(fields), "KEEP:" + video}, {}, QString(),
                                                    QString(), QString(), output, misc, 1);
    const QString failure = runCalls(calls, dir.path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QJsonObject stream = TestMedia::probe(output).value("streams").toArray().at(0).toObject();
    double rotation = 0;
    for (const QJsonValue &side : stream.value("side_data_list").toArray())
        rotation = side.toObject().value("rotation").toDouble(rotation);
    QCOMPARE(rotation, -90.0);
}

// A passed-through H.264 stream of a variable rate keeps its frames in sync
// in avi: the times go in through Matroska, and the avi muxer fills the gaps
// at the top rate with empty frames, so every picture comes when it did.
void TestFFmpegMuxing::variableRateIntoAviForReal()
{
    // One second at 25 and one at 60 frames per second, joined without making the rate even: 85
    // pictures in 2 s. The B-frames make the order of decoding differ from that of display.
    const QString clip = TestMedia::makeClip(
        "vfr25to60.mkv", {"-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=1", "-f", "lavfi", "-i",
                          "testsrc=size=160x90:rate=60:duration=1", "-filter_complex", "[0:v][1:v]concat=n=2:v=1:a=0[v]",
                          "-map", "[v]", "-fps_mode", "vfr", "-c:v", "libx264", "-preset", "ultrafast", "-bf", "2"});
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    const QString stream = dir.filePath("v.264");
    const QString times = dir.filePath("v.tc");
    // The raw stream loses its times when it leaves Matroska, so they are written to a file of
    // their own. Both have to come from the same track.
    const CommandRun::Result extracted = CommandRun::run(
        CommandText::join({"mkvextract", clip, "tracks", "0:" + stream, "timestamps_v2", "0:" + times}), dir.path());
    QVERIFY2(extracted.succeeded(), qPrintable(extracted.standardError));
    MiscModelJobElement misc;
    misc.defaultTempPath = dir.path();
    const QString output = dir.filePath("vfr.avi");
    // The record names 85 pictures and the top rate of 60, not the average of 42.5, so that the
    // closest pictures still have a place each in avi.
    QStringList fields = splitCallInfos(ffmpegInformation("passthrough", "", "1", "85/60"));
    fields[CallInfo::Width] = QStringLiteral("160");
    fields[CallInfo::Height] = QStringLiteral("90");
    // The file with the times stands before the stream here and after it in timecodeFileIsNoInput;
    // the marker identifies it, not the position.
    const QStringList calls = generateFFmpegMuxCall({joinCallInfos(fields), "TIMECODE:" + times, stream}, {},
                                                    QString(), QString(), QString(), output, misc, 1);
    const QString failure = runCalls(calls, dir.path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Compares with the Matroska clip and not with the raw stream, since the clip still has the
    // original times.
    const QStringList differences = InputComparison::differences(InputComparison::read(clip),
                                                                 InputComparison::read(output), 0);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
}

void TestFFmpegMuxing::rawVideoIntoMp4KeepsItsFramesForReal_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QString>("codec");
    QTest::newRow("H.264") << "264" << "libx264" << "h264";
    QTest::newRow("HEVC") << "265" << "libx265" << "hevc";
}

// Raw streams with B-frames: every frame in its place and the whole duration,
// the audio streams with their languages and delays.
void TestFFmpegMuxing::rawVideoIntoMp4KeepsItsFramesForReal()
{
    QFETCH(QString, extension);
    QFETCH(QString, encoder);
    QFETCH(QString, codec);
    // 50 pictures at 25 per second last 2 s, which the duration check relies on. Up to three
    // B-frames in a row make decoding and display order differ, so wrong timestamps would show as
    // misplaced pictures.
    const QString raw = TestMedia::makeClip(
        "bframes." + extension, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-frames:v", "50", "-c:v",
                                 encoder, "-bf", "3", "-pix_fmt", "yuv420p"});
    const QString aac = TestMedia::makeClip("mp4.aac", {"-f", "lavfi", "-i", "sine=f=440:d=2", "-c:a", "aac"});
    QVERIFY(!raw.isEmpty() && !aac.isEmpty());
    QTemporaryDir dir;
    // The clips are copied because the inputs are passed without KEEP: and so count as the job's
    // own, and the Matroska copy is written beside the video.
    const QString video = dir.filePath("film." + extension);
    // The language of this track is in the file name and that of the German one in its tag, so
    // both sources are tested. The German file also carries the delay.
    const QString english = dir.filePath("iId_1_aid_0_lang_en_1.aac");
    const QString german = dir.filePath("iId_2_aid_1_DELAY_120ms_2.aac");
    QVERIFY(QFile::copy(raw, video) && QFile::copy(aac, english) && QFile::copy(aac, german));
    const QString temp = dir.filePath("temp");
    QVERIFY(QDir().mkpath(temp));
    MiscModelJobElement misc;
    misc.defaultTempPath = temp;
    misc.audioLangPassthrough = true;
    const QString output = dir.filePath("film.mp4");
    const QStringList calls = generateFFmpegMuxCall({ffmpegInformation(), video}, {english, german + " ### Audio;;de"},
                                                    QString(), QString(), QString(), output, misc, 2);
    // mkvmerge first wraps the raw stream to give it timestamps, then ffmpeg muxes that copy.
    QCOMPARE(calls.size(), 2);
    QVERIFY(calls.first().startsWith("mkvmerge -o "));
    const QString failure = runCalls(calls, dir.path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The job's own stream gets its Matroska copy beside it.
    const QString timestamped = video + ".mkv";
    QVERIFY(QFile::exists(timestamped));
    // The folder for temporary files stays empty: it is used for a raw stream marked KEEP:, as in
    // muxesForReal, not for one of the job's own.
    QVERIFY(QDir(temp).isEmpty());
    // The copy is extra work of the mux and has to be deleted with the other intermediate files.
    // It can still be checked on disk above because runCalls does no clean-up.
    QVERIFY(ffmpegCallOf(calls).cleanUp.contains(timestamped));

    const QJsonObject probe = TestMedia::probe(output);
    QCOMPARE(streamCodecs(probe), (QStringList{codec, "aac", "aac"}));
    const QJsonArray streams = probe.value("streams").toArray();
    QCOMPARE(streams.at(1).toObject().value("tags").toObject().value("language").toString(), QStringLiteral("eng"));
    QCOMPARE(streams.at(2).toObject().value("tags").toObject().value("language").toString(), QStringLiteral("ger"));
    // Only the German stream was late.
    const auto startOf = [&streams](int index) {
        return streams.at(index).toObject().value("start_time").toString().toDouble();
    };
    QVERIFY2(qAbs(startOf(1) - startOf(0)) < 0.03, qPrintable(QString::number(startOf(1))));
    // Taken against the start of the video: the difference should be 0.12 s, with the same
    // tolerance as for the first sound.
    QVERIFY2(qAbs(startOf(2) - startOf(0) - 0.12) < 0.03, qPrintable(QString::number(startOf(2))));
    const double duration = streams.at(0).toObject().value("duration").toString().toDouble();
    // Allows one frame, 1/25 = 0.04 s, and a little for rounding. A larger difference would mean
    // lost pictures or wrong times.
    QVERIFY2(qAbs(duration - 2.0) < 0.04 + 1e-6, qPrintable(QString::number(duration)));
    // The decoded pictures, in order, are those of the raw stream.
    const QStringList expected = pictures(video);
    QCOMPARE(expected.size(), 50);
    QCOMPARE(pictures(output), expected);
}

// Creates an application object without a display, which is enough for QProcess. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestFFmpegMuxing)
#include "tst_ffmpegmuxing.moc"
