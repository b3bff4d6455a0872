// The ffmpeg decoder calls: their exact texts for files, scripts, Blu-ray
// playlists, cuts and filters; refusal of names, ids and counts that cannot
// go into a command; and real decodes piped into the real x264, whose output
// is checked with ffprobe.

#include "FFmpegCallFixtures.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "calls/ffmpeg/FFmpegDecoderCalls.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/PathHelpers.h"
#include "core/tables/ResourceTables.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The calls start alike: tool, overwrite, errors only.
const QString head = QStringLiteral("ffmpeg -y -v error");
// What follows the input of an unfiltered 25 fps decode.
const QString plainTail = QStringLiteral(" -an -sn -threads 1 -vsync 0 -r 25000/1000 -pix_fmt yuv420p -f rawvideo -");

// A source and the settings of one decode, as job generation hands them over.
struct Decode {
    // The stream values that the call reads. The change function edits them through "stream:"
    // texts.
    VideoSource source;
    FilterSettings settings;
    MiscModelJobElement misc;
    AvisynthFileGenerator generator;
    // From here on the fields hold the plain case: one title, no cut, no script and raw 4:2:0
    // output. A row names only what differs from it.
    bool cutting = false;
    QString colourSpace = QStringLiteral("i420");
    bool usesAvisynth = false;
    bool deinterlaceWithDecoder = false;
    int videoTitleCount = 1;
    bool ffmpegHasLibBluray = false;
    bool y4mOutput = false;
    // Empty means that the input's rate is kept. A fraction such as 60000/1000 asks for a variable
    // rate to be made constant.
    QString constantRate;

    explicit Decode(const QString &input, const QString &width = QStringLiteral("320"),
                    const QString &height = QStringLiteral("240"), const QString &length = QStringLiteral("2"))
        : source(input, {{"Format", QStringLiteral("AVC")},
                         {"Frame rate", QStringLiteral("25")},
                         {"width", width},
                         {"height", height},
                         {"Length", length},
                         {"Chapter selection", QStringLiteral("0-0")},
                         {"Chapter count", QStringLiteral("0")}})
    {
        // The defaults must come first, since the lines below overwrite part of them. In the other
        // order the filters could come back on and the plain row would no longer match plainTail.
        settings.setFilterDefaults();
        for (const char *flag : {"cropping", "cropToDar", "resizing", "expand", "sharpen", "denoise", "gradFun",
                                 "postprocessing"})
            settings.set(flag, false);
        settings.set("rotateValue", "off");
        settings.set("deinterlacer", "none");
        // Crop, resize and output sizes all start at the input's size. Switching cropping on alone
        // therefore removes nothing, which one of the text rows relies on.
        settings.set(QStringLiteral("cropWidth"), width);
        settings.set(QStringLiteral("cropHeight"), height);
        settings.set(QStringLiteral("resizeWidth"), width);
        settings.set(QStringLiteral("resizeHeight"), height);
        settings.set(QStringLiteral("outputWidth"), width);
        settings.set(QStringLiteral("outputHeight"), height);
        // With all times at 0 no -ss or -t is written until a row sets a start and an end.
        for (const char *time : {"cutStartTime", "cutEndTime", "selectionStartTime", "selectionEndTime"})
            settings.set(time, "0");
        settings.set("scaleFramerateValue", "25 fps");
        // 50 differs from the source's 25, so a call text shows which of the two rates was used.
        settings.set("deinterlaceFramerate", "50");
    }

    QString call()
    {
        // Settings and generator are handed over by address, so the call works on this object's
        // own members. Each test row builds a fresh Decode, and nothing carries over from one row
        // to the next.
        return generateFFmpegVideoDecoderCall(source.stream, misc, &settings, cutting, colourSpace, &generator,
                                              usesAvisynth, deinterlaceWithDecoder, videoTitleCount,
                                              ffmpegHasLibBluray, y4mOutput, constantRate);
    }
};

// Sets stream values and settings from "stream:name=value" and "key=value" texts.
void change(Decode &decode, const QStringList &changes)
{
    // Filter settings are collected here and applied together after the loop, while stream values
    // and flags take effect at once.
    QStringList settings;
    for (const QString &item : changes) {
        if (item.startsWith(QLatin1String("stream:"))) {
            const QString nameValue = item.mid(7);
            // Only the first "=" parts name from value. The value is everything after it, so
            // "PlaylistItems=/disc/a.m2ts ?=? /disc/b.m2ts" keeps the "?=?" between its items.
            decode.source.set(nameValue.section(QLatin1Char('='), 0, 0), nameValue.section(QLatin1Char('='), 1));
        } else if (item == QLatin1String("cutting")) {
            decode.cutting = true;
        } else if (item == QLatin1String("avisynth")) {
            decode.usesAvisynth = true;
        } else if (item == QLatin1String("decoderDeinterlaces")) {
            decode.deinterlaceWithDecoder = true;
        } else if (item == QLatin1String("y4m")) {
            decode.y4mOutput = true;
        } else if (item.startsWith(QLatin1String("constantRate="))) {
            decode.constantRate = item.mid(13);
        } else if (item.startsWith(QLatin1String("titles="))) {
            // The number passed to mid is the length of the prefix, 7 for "titles=". A prefix that
            // is renamed needs its number changed as well.
            decode.videoTitleCount = item.mid(7).toInt();
        } else if (item.startsWith(QLatin1String("colourSpace="))) {
            decode.colourSpace = item.mid(12);
        } else if (item.startsWith(QLatin1String("threads="))) {
            // The flag has to be set along with the value. Without it the call keeps to -threads
            // 1.
            decode.misc.lavThreads = true;
            decode.misc.lavThreadsValue = item.mid(8);
        } else {
            // Whatever matches no keyword above counts as a filter setting, so a misspelt keyword
            // ends up here and is not reported by this function.
            settings << item;
        }
    }
    decode.settings.apply(settings);
}

// The x264 end of a decode pipe, reading raw frames or YUV4MPEG2 from
// standard input and writing Matroska, which ffprobe can time.
QString x264Reading(const QString &colourSpace, int bitDepth, const QString &size, bool y4m, const QString &output)
{
    QStringList args{QStringLiteral("x264")};
    // A YUV4MPEG2 stream states its size, rate and format in its header. Raw frames carry nothing,
    // so x264 must be told all of it, and size is ignored in the first case.
    if (y4m) {
        args << QStringLiteral("--demuxer") << QStringLiteral("y4m");
    } else {
        args << QStringLiteral("--demuxer") << QStringLiteral("raw") << QStringLiteral("--input-csp") << colourSpace
             << QStringLiteral("--input-res") << size << QStringLiteral("--fps") << QStringLiteral("25");
        if (bitDepth > 8)
            args << QStringLiteral("--input-depth") << QString::number(bitDepth);
    }
    // The output format is the same as the input format. x264 then converts nothing, and the pixel
    // format that ffprobe reports is the one the decoder delivered.
    args << QStringLiteral("--output-csp") << colourSpace;
    if (bitDepth > 8)
        args << QStringLiteral("--output-depth") << QString::number(bitDepth);
    // The fastest preset and one thread keep the encode short, as only size, format and length are
    // checked. The final "-" makes x264 read standard input.
    args << QStringLiteral("--preset") << QStringLiteral("ultrafast") << QStringLiteral("--threads")
         << QStringLiteral("1") << QStringLiteral("-o") << output << QStringLiteral("-");
    // Joining the list quotes the arguments where needed, so the output path may hold blanks.
    return CommandText::join(args);
}

} // namespace

// Some tests compare whole call texts, some look for a refusal with an error message, and some run
// the calls in a pipe to x264. All of them build their input with Decode, except for the small
// option builders that take plain values.
class TestFFmpegDecoder : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, so every call below is built with the tables in
    // place.
    void initTestCase()
    {
        loadResources();
        buildFrameRateFractionTable();
    }

    void decoderCallTexts_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("call");
        const QString in = QStringLiteral(" -i \"/media/in.mkv\"");
        // In front of -i this is the rate ffmpeg assumes for the input. The same text inside
        // plainTail follows the input and sets the output rate.
        const QString rate = QStringLiteral(" -r 25000/1000");
        QTest::newRow("plain file") << "/media/in.mkv" << QStringList() << head + rate + in + plainTail;
        // The missing -r before -i is the point of this row: the AVI ending is recognised in
        // capitals too. The output rate is still written.
        QTest::newRow("avi in capitals takes its own rate")
            << "/media/IN.AVI" << QStringList() << head + " -i \"/media/IN.AVI\"" + plainTail;
        // Only the stream's rate changes, so the input gets 24000/1001 while the output stays at
        // the 25 fps of the settings.
        QTest::newRow("input rate as a fraction")
            << "/media/in.mkv" << QStringList{"stream:Frame rate=23.976"}
            << head + " -r 24000/1001" + in + plainTail;
        QTest::newRow("transport stream is probed deeper")
            << "/media/in.m2ts" << QStringList()
            << head + rate + " -analyzeduration 100M -probesize 100M -i \"/media/in.m2ts\"" + plainTail;
        QTest::newRow("threads") << "/media/in.mkv" << QStringList{"threads=4"}
                                 << head + rate + in
                                        + " -an -sn -threads 4 -vsync 0 -r 25000/1000 -pix_fmt yuv420p -f rawvideo -";
        // The map names input 0 and its video stream 1, counted from 0. It appears because there
        // is more than one title, as the next row shows with the same id.
        QTest::newRow("second video title") << "/media/in.mkv" << QStringList{"titles=2", "stream:ffmpegID=1"}
                                            << head + rate + in + " -map 0:v:1" + plainTail;
        QTest::newRow("one title needs no map") << "/media/in.mkv" << QStringList{"stream:ffmpegID=1"}
                                                << head + rate + in + plainTail;
        // The settings' cut rounds its end to whole seconds before it
        // compares it with the length, the snapshot's does not.
        QTest::newRow("cut, from the settings and the snapshot")
            << "/media/in.mkv" << QStringList{"cutting", "cutStartTime=1.2", "cutEndTime=1.8"}
            << head + rate + in + " -an -sn -threads 1 -ss 1.2 -ss 1.2 -t 0.6"
                   " -vsync 0 -r 25000/1000 -pix_fmt yuv420p -f rawvideo -";
        // The range applies here without the "cutting" keyword, because chapter 2 of 3 is
        // selected. The length is 1.2 - 0.5 = 0.7. Both sources of the cut write -ss and -t,
        // whereas in the row above 1.8 rounds to the full length of 2 and the settings' -t drops
        // out.
        QTest::newRow("chapter selection")
            << "/media/in.mkv"
            << QStringList{"stream:Chapter selection=2-2", "stream:Chapter count=3", "selectionStartTime=0.5",
                           "selectionEndTime=1.2", "cutStartTime=0.5", "cutEndTime=1.2"}
            << head + rate + in + " -an -sn -threads 1 -ss 0.5 -t 0.7 -ss 0.5 -t 0.7"
                   " -vsync 0 -r 25000/1000 -pix_fmt yuv420p -f rawvideo -";
        // Cropping and resizing are on, yet no -vf is expected, because frames from a script are
        // taken as they come. The script's placeholder name stands where the file would.
        QTest::newRow("script input neither crops nor resizes")
            << "/media/in.mkv"
            << QStringList{"avisynth", "cropping=on", "cropWidth=160", "resizing=on", "resizeWidth=640"}
            << head + rate + " -i GENERATED_AVISYNTHINPUTSCRIPT" + plainTail;
        // The crop comes before the scale, so 640x480 is made from the 160x120 part. Neither the
        // row nor the constructor sets the offsets 8 and 4 by name. The -sws_flags option is
        // expected only together with a scale filter.
        QTest::newRow("crop and resize")
            << "/media/in.mkv"
            << QStringList{"cropping=on", "cropWidth=160", "cropHeight=120", "resizing=on", "resizeWidth=640",
                           "resizeHeight=480", "outputWidth=640", "outputHeight=480"}
            << head + rate + in
                   + " -an -sn -threads 1 -vf crop=160:120:8:4,scale=640:480 -vsync 0 -r 25000/1000"
                     " -pix_fmt yuv420p -sws_flags lanczos -f rawvideo -";
        QTest::newRow("crop of the input's size is none")
            << "/media/in.mkv" << QStringList{"cropping=on"} << head + rate + in + plainTail;
        // Turning 320x240 by 90 degrees gives 240x320, and a crop of that size removes nothing.
        // The comparison has to use the turned size, or a needless crop filter would follow the
        // transpose.
        QTest::newRow("crop of the rotated input's size is none")
            << "/media/in.mkv" << QStringList{"cropping=on", "cropWidth=240", "cropHeight=320", "rotateValue=90cw"}
            << head + rate + in
                   + " -an -sn -threads 1 -vf transpose=1 -vsync 0 -r 25000/1000 -pix_fmt yuv420p -f rawvideo -";
        // The resize is measured against the cropped 160x120 and not against the 320x240 input, so
        // no scale filter is left.
        QTest::newRow("resize to the crop's size is none")
            << "/media/in.mkv"
            << QStringList{"cropping=on", "cropWidth=160", "cropHeight=120", "resizing=on", "resizeWidth=160",
                           "resizeHeight=120"}
            << head + rate + in
                   + " -an -sn -threads 1 -vf crop=160:120:8:4 -vsync 0 -r 25000/1000 -pix_fmt yuv420p -f rawvideo -";
        // The input is 4:3, so a height of 200 calls for a width of 200 * 4 / 3 = 266.7, which
        // ends as 268, a multiple of 4. The requested width of 300 is not used.
        QTest::newRow("crop kept at the input's aspect")
            << "/media/in.mkv" << QStringList{"cropping=on", "cropToDar=on", "cropWidth=300", "cropHeight=200"}
            << head + rate + in
                   + " -an -sn -threads 1 -vf crop=268:200:8:4 -vsync 0 -r 25000/1000 -pix_fmt yuv420p -f rawvideo -";
        // In yadif=1:0 the 1 asks for one frame per field, which is what bob means, and the 0 says
        // that the top field comes first.
        QTest::newRow("yadif by the decoder")
            << "/media/in.mkv"
            << QStringList{"decoderDeinterlaces", "deinterlacer=bob", "stream:Interlacing=top field first"}
            << head + rate + in
                   + " -an -sn -threads 1 -vf yadif=1:0 -vsync 0 -r 25000/1000 -pix_fmt yuv420p -f rawvideo -";
        // Here the 0 asks for one frame per frame, and the 1 says that the bottom field comes
        // first.
        QTest::newRow("the ffmpeg deinterlacer is yadif with the source's field order")
            << "/media/in.mkv"
            << QStringList{"decoderDeinterlaces", "deinterlacer=FFMpeg Deinterlacer",
                           "stream:Interlacing=bottom field first"}
            << head + rate + in
                   + " -an -sn -threads 1 -vf yadif=0:1 -vsync 0 -r 25000/1000 -pix_fmt yuv420p -f rawvideo -";
        QTest::newRow("deinterlacer set but not by the decoder")
            << "/media/in.mkv" << QStringList{"deinterlacer=bob"} << head + rate + in + plainTail;
        QTest::newRow("4:4:4 as YUV4MPEG2")
            << "/media/in.mkv" << QStringList{"colourSpace=444p", "y4m"}
            << head + rate + in + " -an -sn -threads 1 -vsync 0 -r 25000/1000 -pix_fmt yuv444p -f yuv4mpegpipe -";
        // A name that ffmpeg already knows passes through unchanged, while 444p in the row above
        // has to become yuv444p.
        QTest::newRow("10-bit") << "/media/in.mkv" << QStringList{"colourSpace=yuv420p10le"}
                                << head + rate + in
                                       + " -an -sn -threads 1 -vsync 0 -r 25000/1000 -pix_fmt yuv420p10le"
                                         " -f rawvideo -";
        // A variable rate made constant: the frames are repeated and dropped
        // by their times before any other filter, not spaced evenly by a
        // rate forced on the input.
        QTest::newRow("variable rate made constant")
            << "/media/in.mkv" << QStringList{"constantRate=60000/1000", "outputFramerate=60"}
            << head + in + " -an -sn -threads 1 -vf fps=60000/1000 -r 60000/1000 -pix_fmt yuv420p -f rawvideo -";
        // The fps filter must stay first in the chain. As in the row above, neither an input rate
        // nor -vsync is expected, since the filter alone sets the timing.
        QTest::newRow("variable rate made constant, then cropped")
            << "/media/in.mkv"
            << QStringList{"constantRate=30000/1001", "outputFramerate=29.97", "cropping=on", "cropWidth=160",
                           "cropHeight=120"}
            << head + in
                   + " -an -sn -threads 1 -vf fps=30000/1001,crop=160:120:8:4 -r 30000/1001 -pix_fmt yuv420p"
                     " -f rawvideo -";
        // The deeper probing ignores the case of the ending but the playlist handling does not, so
        // this name is opened directly like any other file.
        QTest::newRow("playlist in capitals is a file")
            << "/media/00800.MPLS" << QStringList()
            << head + rate + " -analyzeduration 100M -probesize 100M -i \"/media/00800.MPLS\"" + plainTail;
        // The items become separate inputs, and the first number of each map is the input's index,
        // 0 and then 1. The probe options are repeated because ffmpeg applies them only to the
        // next -i.
        QTest::newRow("playlist items without libbluray, one map each")
            << "/media/00800.mpls"
            << QStringList{"titles=2", "stream:ffmpegID=0", "stream:PlaylistItems=/disc/a.m2ts ?=? /disc/b.m2ts"}
            << head + rate
                   + " -analyzeduration 100M -probesize 100M -i \"/disc/a.m2ts\" -map 0:v:0"
                     " -analyzeduration 100M -probesize 100M -i \"/disc/b.m2ts\" -map 1:v:0"
                   + plainTail;
    }
    void decoderCallTexts()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, changes);
        Decode decode(input);
        change(decode, changes);
        // QTEST compares the result with the "call" column of the current row. The whole text has
        // to match, so the order of the options and every blank count.
        QTEST(decode.call(), "call");
    }

    // Whatever a file name holds, the decoder reads exactly that file.
    void fileNamesStayOneArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks and quotes") << "my \"best\" clip.mkv";
        // The name holds texts that part programs and fields elsewhere, which must lose that
        // meaning inside quotes.
        QTest::newRow("chain and list separators") << "a | b ### c :*: d.mkv";
        QTest::newRow("shell text") << "$(rm -rf x) `id` ;x.mkv";
        QTest::newRow("backslashes") << "back\\slash\\.mkv";
        // The name is put behind /media/, so the argument itself starts with a slash. The blank
        // must still not split off a second argument.
        QTest::newRow("an option") << "-o out.mkv";
    }
    void fileNamesStayOneArgument()
    {
        QFETCH(QString, name);
        const QString path = QStringLiteral("/media/") + name;
        Decode decode(path);
        QString error;
        // Splitting undoes the quoting of the call, so the name can be compared in its plain form.
        const QStringList args = CommandText::splitArguments(decode.call(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const int input = args.indexOf(QStringLiteral("-i"));
        // Index 0 is the tool itself and -1 means that there is no -i, so a valid position is
        // above 0.
        QVERIFY(input > 0);
        QCOMPARE(args.value(input + 1), path);
        // The argument right after the path must be the next option. A leftover piece of the name
        // would stand here instead.
        QCOMPARE(args.value(input + 2), QStringLiteral("-an"));
    }

    void refusesWhatCannotGoIntoTheCall_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("line break in the file name") << "/media/a\nb.mkv" << QStringList();
        // Two titles are needed in this row, because with a single title the id is never put into
        // the call.
        QTest::newRow("stream id with an option") << "/media/in.mkv"
                                                  << QStringList{"titles=2", "stream:ffmpegID=1 -f null"};
        QTest::newRow("negative stream id") << "/media/in.mkv" << QStringList{"titles=2", "stream:ffmpegID=-1"};
        QTest::newRow("thread count with an option") << "/media/in.mkv" << QStringList{"threads=2 -i /etc/passwd"};
        QTest::newRow("deinterlacer ffmpeg lacks")
            << "/media/in.mkv" << QStringList{"decoderDeinterlaces", "deinterlacer=kerneldeint - fast"};
        // A comma ends a filter inside -vf, so "3,hflip" would add a filter of its own to the
        // chain.
        QTest::newRow("filter value") << "/media/in.mkv" << QStringList{"denoise=on", "denoisePar2=3,hflip"};
        // The id is checked for playlist items too, where each item gets its own map.
        QTest::newRow("playlist item id") << "/media/00800.mpls"
                                          << QStringList{"titles=2", "stream:ffmpegID=x",
                                                         "stream:PlaylistItems=/disc/a.m2ts"};
    }
    void refusesWhatCannotGoIntoTheCall()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, changes);
        Decode decode(input);
        change(decode, changes);
        // The recorder has to exist before the call is built, so that it is there when the error
        // is reported.
        MessageRecorder messages;
        // A refusal is an empty call together with at least one error message. Callers can
        // therefore test the text for emptiness.
        QCOMPARE(decode.call(), QString());
        QVERIFY(messages.count(ERROR) > 0);
    }

    void deinterlacerFFmpegLacksIsReported()
    {
        Decode decode(QStringLiteral("/media/in.mkv"));
        // This deinterlacer has no ffmpeg counterpart, and the decoder is told to deinterlace. The
        // message is compared in full, so a change to its wording has to be made here too.
        change(decode, {QStringLiteral("decoderDeinterlaces"), QStringLiteral("deinterlacer=Median Deinterlacer")});
        MessageRecorder messages;
        QVERIFY(decode.call().isEmpty());
        QVERIFY(messages.contains(ERROR, QStringLiteral("Input requires ffmpeg as decoder, but mencoder for filtering!")));
    }

    void blurayPlaylistThroughLibbluray()
    {
        QTemporaryDir disc;
        // Only the folders are made. The playlist file does not exist, so the expected texts
        // follow from its path alone.
        QVERIFY(QDir(disc.path()).mkpath(QStringLiteral("BDMV/PLAYLIST")));
        const QString playlist = disc.filePath(QStringLiteral("BDMV/PLAYLIST/00800.mpls"));
        // The number 800 is the file name 00800 without its leading zeros, and the input is the
        // folder that holds BDMV. The map is present because the title count is 2.
        QCOMPARE(ffmpegBlurayPlaylistInput(playlist, 2, QStringLiteral("0")),
                 QStringLiteral(" -analyzeduration 100M -probesize 100M -playlist 800 -i bluray:") + quotePath(QDir(disc.path()).absolutePath())
                     + QStringLiteral(" -map 0:v:0"));

        Decode decode(playlist);
        decode.ffmpegHasLibBluray = true;
        const QStringList args = CommandText::splitArguments(decode.call());
        // After splitting, "bluray:" and the quoted folder must form one argument, even though the
        // quotes in the text start behind the colon.
        QCOMPARE(args.mid(args.indexOf(QStringLiteral("-playlist")), 4),
                 (QStringList{QStringLiteral("-playlist"), QStringLiteral("800"), QStringLiteral("-i"),
                              QStringLiteral("bluray:") + QDir(disc.path()).absolutePath()}));

        MessageRecorder messages;
        // The name main.mpls gives no number for -playlist, so the builder returns an empty text
        // and reports an error.
        QVERIFY(ffmpegBlurayPlaylistInput(disc.filePath(QStringLiteral("BDMV/PLAYLIST/main.mpls")), 1, QString())
                    .isEmpty());
        QVERIFY(messages.count(ERROR) > 0);
    }

    void sharedOptionBuilders()
    {
        MiscModelJobElement misc;
        QCOMPARE(ffmpegThreadsOption(misc), QStringLiteral(" -threads 1"));
        misc.lavThreads = true;
        misc.lavThreadsValue = QStringLiteral("4");
        QCOMPARE(ffmpegThreadsOption(misc), QStringLiteral(" -threads 4"));
        // The capital ending shows that the list of endings is matched without regard to case. An
        // MKV file, two checks below, gets no probe options.
        QCOMPARE(ffmpegProbeOptions(QStringLiteral("/a/b.FLV")),
                 QStringLiteral(" -analyzeduration 100M -probesize 100M"));
        QCOMPARE(ffmpegProbeOptions(QStringLiteral("/a/b.swf")),
                 QStringLiteral(" -analyzeduration 100M -probesize 100M"));
        QCOMPARE(ffmpegProbeOptions(QStringLiteral("/a/b.mkv")), QString());
        // The arguments are title count, input index and stream id, so input 3 and id 1 give
        // 3:v:1.
        QCOMPARE(ffmpegVideoMapOption(2, 3, QStringLiteral("1")), QStringLiteral(" -map 3:v:1"));
        // Without an id there is no map, even with two titles.
        QCOMPARE(ffmpegVideoMapOption(2, 0, QString()), QString());
        // With the script flag set, the placeholder replaces the given path entirely.
        QCOMPARE(ffmpegInputPart({}, QStringLiteral("/x/y.mkv"), QString(), false, true, 1),
                 QStringLiteral(" -i GENERATED_AVISYNTHINPUTSCRIPT"));
        QStringList list{QStringLiteral("ffmpeg")};
        // A text of blanks only adds nothing, so the list holds just two entries. The next one
        // loses its outer blanks and keeps the inner one.
        appendTrimmedIfNotEmpty(list, QStringLiteral("  "));
        appendTrimmedIfNotEmpty(list, QStringLiteral(" -an -sn "));
        QCOMPARE(list, (QStringList{QStringLiteral("ffmpeg"), QStringLiteral("-an -sn")}));
    }

    void playlistDecoderText()
    {
        Decode decode(QStringLiteral("/media/00800.mpls"));
        // Color=4:2:2 shows up as yuv422p in the expected text, so this builder takes the pixel
        // format from the stream and is given no colour space.
        change(decode, {QStringLiteral("stream:PlaylistItems=/disc/a.m2ts ?=? /disc/b.m2ts"),
                        QStringLiteral("stream:Color=4:2:2")});
        QCOMPARE(ffmpegMplsDecoder(decode.source.stream, 1, decode.misc, &decode.settings, false, false, false,
                                   &decode.generator),
                 QStringLiteral("ffmpeg -v error -threads 1 -r 25000/1000"
                                " -analyzeduration 100M -probesize 100M -i \"/disc/a.m2ts\""
                                " -analyzeduration 100M -probesize 100M -i \"/disc/b.m2ts\""
                                " -an -sn -vsync 0 -pix_fmt yuv422p -f rawvideo -"));
        // In front of mencoder, the decoder that makes a variable rate constant.
        Decode file(QStringLiteral("/media/in.mkv"));
        // With a constant rate, the fps filter takes the place of the input rate and of -vsync, as
        // it does in the main decoder call.
        QCOMPARE(ffmpegMplsDecoder(file.source.stream, 1, file.misc, &file.settings, false, false, false,
                                   &file.generator, QStringLiteral("60000/1000")),
                 QStringLiteral("ffmpeg -v error -threads 1 -i \"/media/in.mkv\" -an -sn -vf fps=60000/1000"
                                " -pix_fmt yuv420p -f rawvideo -"));
    }

    void helperTexts_data()
    {
        QTest::addColumn<bool>("scaleWithFFmpeg");
        QTest::addColumn<bool>("y4m");
        QTest::addColumn<QString>("call");
        QTest::newRow("raw to raw") << false << false
                                    << "ffmpeg -v error -threads 1 -an -sn -r 25 -pix_fmt yuv420p -s 320x240"
                                       " -f rawvideo -i - -r 25 -pix_fmt yuv420p -f rawvideo -";
        // The rate before -i describes the incoming raw frames and the one after it the result, so
        // frames counted at 50 per second leave at 25.
        QTest::newRow("rate scaled, to YUV4MPEG2")
            << true << true
            << "ffmpeg -v error -threads 1 -an -sn -r 50 -pix_fmt yuv420p -s 320x240"
               " -f rawvideo -i - -r 25 -pix_fmt yuv420p -f yuv4mpegpipe -";
    }
    void helperTexts()
    {
        QFETCH(bool, scaleWithFFmpeg);
        QFETCH(bool, y4m);
        Decode decode(QStringLiteral("/media/in.mkv"));
        // Two titles and an id would give a map in the decoder call. The expected helper texts
        // have none, because raw video on standard input is a single stream.
        change(decode, {QStringLiteral("titles=2"), QStringLiteral("stream:ffmpegID=1")});
        QTEST(ffmpegDecoderHelper(decode.source.stream, 2, decode.misc, &decode.settings, false, scaleWithFFmpeg,
                                  decode.colourSpace, &decode.generator, y4m),
              "call");
    }

    // mencoder's raw frames go through the helper and come out as YUV4MPEG2.
    void helperConvertsRawFrames()
    {
        QTemporaryDir folder;
        const QString raw = folder.filePath(QStringLiteral("frames.yuv"));
        // 0.4 s at 25 fps are 10 raw frames. The file holds only pixels, so every later reader
        // must be told 320x240 and yuv420p.
        const CommandRun::Result made = CommandRun::run(
            QStringLiteral("ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=0.4 -pix_fmt yuv420p"
                           " -f rawvideo ")
                + quotePath(raw),
            folder.path());
        QVERIFY2(made.succeeded(), qPrintable(made.standardError));
        Decode decode(QStringLiteral("/media/in.mkv"));
        const QString helper = ffmpegDecoderHelper(decode.source.stream, 1, decode.misc, &decode.settings, false,
                                                   false, decode.colourSpace, &decode.generator, true);
        // The helper reads standard input; a first ffmpeg copies the frames in.
        const QString output = folder.filePath(QStringLiteral("out.mkv"));
        // Three programs are chained: one ffmpeg feeds the raw frames, the helper converts them
        // and x264 encodes. The size given to x264Reading is empty because the YUV4MPEG2 header
        // carries it.
        const QString chain = QStringLiteral("ffmpeg -v error -f rawvideo -s 320x240 -pix_fmt yuv420p -i ")
                              + quotePath(raw) + QStringLiteral(" -f rawvideo -") + CommandText::chainSeparator()
                              + helper + CommandText::chainSeparator()
                              + x264Reading(QStringLiteral("i420"), 8, QString(), true, output);
        const CommandRun::Result run = CommandRun::run(chain, folder.path());
        QVERIFY2(run.succeeded(), qPrintable(chain + QLatin1Char('\n') + run.standardError));
        // The 10 frames at 25 fps must still last 0.4 s, so a frame lost or doubled on the way
        // would show.
        QCOMPARE(probedDuration(output), 0.4);
    }

    // The decoder call piped into x264 runs and x264's output has the
    // picture, format and length the settings ask for.
    void decodesIntoX264_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QStringList>("changes");
        // x264 has its own names for the formats, so i444 here goes with yuv444p in the
        // pixelFormat column.
        QTest::addColumn<QString>("x264Csp");
        QTest::addColumn<int>("bitDepth");
        // For raw rows this size is also what x264 is told to read. If the decoder sent other
        // dimensions, the bytes would divide into a different number of frames and the duration
        // would be off.
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("pixelFormat");
        QTest::addColumn<double>("duration");
        QTest::newRow("whole file") << "mkv" << QStringList() << "i420" << 8 << "320x240" << "yuv420p" << 2.0;
        QTest::newRow("cut") << "mkv" << QStringList{"cutting", "cutStartTime=1.2", "cutEndTime=1.8"} << "i420" << 8
                             << "320x240" << "yuv420p" << 0.6;
        QTest::newRow("second chapter")
            << "mkv"
            << QStringList{"stream:Chapter selection=2-2", "stream:Chapter count=2", "selectionStartTime=1",
                           "selectionEndTime=2", "cutStartTime=1", "cutEndTime=2"}
            << "i420" << 8 << "320x240" << "yuv420p" << 1.0;
        QTest::newRow("crop, resize, denoise")
            << "mkv"
            << QStringList{"cropping=on", "cropWidth=160", "cropHeight=120", "resizing=on", "resizeWidth=192",
                           "resizeHeight=144", "outputWidth=192", "outputHeight=144", "denoise=on"}
            << "i420" << 8 << "192x144" << "yuv420p" << 2.0;
        // One frame per frame leaves the rate and the length as they were, so 2 s are expected.
        QTest::newRow("deinterlaced interlaced source")
            << "interlaced"
            << QStringList{"decoderDeinterlaces", "deinterlacer=Yadif - fast", "stream:Interlacing=top field first"}
            << "i420" << 8 << "320x240" << "yuv420p" << 2.0;
        QTest::newRow("ffmpeg deinterlacer, postprocessing")
            << "interlaced"
            << QStringList{"decoderDeinterlaces", "deinterlacer=FFMpeg Deinterlacer",
                           "stream:Interlacing=top field first", "postprocessing=on", "deringing=on",
                           "horizontalDeblocking=on"}
            << "i420" << 8 << "320x240" << "yuv420p" << 2.0;
        QTest::newRow("4:4:4") << "mkv" << QStringList{"colourSpace=444p"} << "i444" << 8 << "320x240" << "yuv444p"
                               << 2.0;
        QTest::newRow("4:2:2 10-bit, cut")
            << "mkv" << QStringList{"colourSpace=yuv422p10le", "cutting", "cutStartTime=1", "cutEndTime=1.6"}
            << "i422" << 10 << "320x240" << "yuv422p10le" << 0.6;
        // Turning the picture swaps 320x240 to 240x320. x264 learns this from the stream's header
        // alone, so the size check tests what the decoder really wrote.
        QTest::newRow("YUV4MPEG2, rotated") << "mkv" << QStringList{"y4m", "rotateValue=90ccw"} << "i420" << 8
                                            << "240x320" << "yuv420p" << 2.0;
    }
    void decodesIntoX264()
    {
        QFETCH(QString, clip);
        QFETCH(QStringList, changes);
        QFETCH(QString, x264Csp);
        QFETCH(int, bitDepth);
        QFETCH(QString, size);
        QFETCH(QString, pixelFormat);
        QFETCH(double, duration);
        // Any clip name other than "mkv" selects the interlaced clip.
        const QString input = clip == QLatin1String("mkv") ? TestMedia::mkvClip() : TestMedia::interlacedClip();
        QVERIFY(!input.isEmpty());
        Decode decode(input);
        change(decode, changes);
        const QString decoder = decode.call();
        // An empty call means that the decoder refused the settings. The chain would then have no
        // program in front of x264.
        QVERIFY(!decoder.isEmpty());

        QTemporaryDir folder;
        const QString output = folder.filePath(QStringLiteral("out.mkv"));
        // Passing the decoder's own y4mOutput on keeps both ends of the pipe on the same format.
        const QString chain = decoder + CommandText::chainSeparator()
                              + x264Reading(x264Csp, bitDepth, size, decode.y4mOutput, output);
        const CommandRun::Result run = CommandRun::run(chain, folder.path());
        QVERIFY2(run.succeeded(), qPrintable(chain + QLatin1Char('\n') + run.standardError));

        const QJsonObject probe = TestMedia::probe(output);
        // If ffprobe found no stream, the object is empty and the size reads 0x0, which matches no
        // row.
        const QJsonObject stream = probe.value(QStringLiteral("streams")).toArray().first().toObject();
        QCOMPARE(QStringLiteral("%1x%2").arg(stream.value(QStringLiteral("width")).toInt())
                     .arg(stream.value(QStringLiteral("height")).toInt()),
                 size);
        QCOMPARE(stream.value(QStringLiteral("pix_fmt")).toString(), pixelFormat);
        // The length shows that cuts took effect: 1.2 to 1.8 s must leave 0.6 s of the 2 s clip.
        QCOMPARE(probedDuration(output), duration);
    }
};

QTEST_GUILESS_MAIN(TestFFmpegDecoder)
#include "tst_ffmpegdecoder.moc"
