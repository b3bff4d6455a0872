// The key-frame listing: ffmpeg's select-filter log on clips with a fixed
// key-frame interval, mplayer's key-frame markers for DVD titles, the command
// lines, and how every listing ends (tests named "FakeTool" put the fake tool
// in the tool's place to inject output and faults).

#include "AnalyserTestKit.h"
#include "support/TestTimeouts.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"

#include "core/model/VidraxModel.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "input/KeyFrameInputModel.h"
#include "input/interlacing/KeyFrameExtractor.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One extractor with the models it reads and the recorders that watch it. Members are built in
// declaration order, and the order counts: the extractor takes the addresses of both models, and
// the finished spy needs the extractor to exist. Destruction runs the other way, so the spies go
// before the object they watch.
struct Listing {
    KeyFrameInputModel main;
    GlobalDataModel global;
    KeyFrameExtractor extractor{nullptr, &main, &global};
    QSignalSpy finished{&extractor, &KeyFrameExtractor::finished};
    // The dispatcher is shared by the whole process, but this spy records only what is sent while
    // its Listing lives, so tests don't see each other's progress.
    QSignalSpy progress{ProgressDispatcher::instance(), SIGNAL(progressSignal(double,QString))};
    MessageRecorder messages;

    // The extractor already exists when the paths are stored, so these tests depend on it reading
    // them when a listing starts. An empty path means the tool is not set.
    explicit Listing(const QString &ffmpeg, const QString &mplayer = QString())
    {
        global.setValue(QStringLiteral("ffmpeg"), ffmpeg);
        global.setValue(QStringLiteral("mplayer"), mplayer);
    }

    // Runs one listing to its end; false when finished() did not come
    // exactly once.
    bool run(const QString &input, int frameCount = 0, int timeoutMs = 30000)
    {
        // Only this spy is emptied. Progress and messages pile up over several runs on one
        // Listing, so checks after a second run must allow for the earlier entries.
        finished.clear();
        extractor.analyse(input, QStringLiteral("1"), frameCount);
        return waitForFinished(finished, timeoutMs) == 1 && !extractor.isRunning();
    }
    // Gives the newest result. An empty list can mean an empty result or no signal at all, so
    // callers must first check the count, by run() or directly.
    QStringList keyFrames() const { return finished.isEmpty() ? QStringList() : finished.last().at(0).toStringList(); }
    QStringList locks() const { return messages.texts(SYSTEM); }
};

// Empty when ffmpeg is not on the PATH. The tests on real clips then fail instead of being
// skipped.
QString keyFramesFfmpeg()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

// The fixed tail of each expected ffmpeg command, after the input arguments. In the C++ string the
// doubled backslash is a single one; ffmpeg's filter parser needs it, or the comma would end the
// select filter. The debug level makes the filter log its frames, and the null output throws the
// pictures away.
const QStringList selectArguments{"-vf", "select=eq(pict_type\\,PICT_TYPE_I)", "-vsync", "2", "-loglevel", "debug",
                                  "-an", "-sn", "-f", "null", "-"};

// One line of ffmpeg's select filter at log level debug.
QString selectLine(int frame, const QString &type)
{
    return QStringLiteral("[Parsed_select_0 @ 0x55d0c0] n:%1.000000 pts:%2.000000 t:%3 key:%4 interlace_type:P "
                          "pict_type:%5 scene:nan -> select:1.000000 select_out:0")
        .arg(frame)
        .arg(frame * 40)
        .arg(frame * 0.04)
        .arg(type == QLatin1String("I") ? 1 : 0)
        .arg(type);
}

// Turns plain lines into a scenario that prints each of them on stderr. Rows that need a different
// line ending, or none, write their errraw steps by hand.
QString stderrLines(const QStringList &lines)
{
    QString scenario;
    for (const QString &line : lines)
        scenario += QStringLiteral("err ") + line + QLatin1Char('\n');
    return scenario;
}

// mplayer's status line after a key frame it passed on.
QString status(double time, int frame)
{
    // The first arg() fills %1 and the second fills both places of %2: status(12.0, 300) starts
    // with "V:   12.0  300/ 300". The other percent signs are followed by a space, so arg() leaves
    // them alone.
    return QStringLiteral("V: %1 %2/%2 25% 42%  0.0% 0 0 100.00x \\e[J").arg(time, 6, 'f', 1).arg(frame, 4);
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. Each test builds its own Listing, so no row inherits models or recorded signals
// from another.
class TestKeyFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void realFfmpegFixedInterval_data();
    void realFfmpegFixedInterval();
    void realFfmpegOnMissingInput();
    void ffmpegLinesFakeTool_data();
    void ffmpegLinesFakeTool();
    void ffmpegCommandsFakeTool_data();
    void ffmpegCommandsFakeTool();
    void mplayerMarkersFakeTool_data();
    void mplayerMarkersFakeTool();
    void mplayerCommandsFakeTool_data();
    void mplayerCommandsFakeTool();
    void failuresEndTheListingFakeTool_data();
    void failuresEndTheListingFakeTool();
    void toolThatCannotStart();
    void toolNotSet();
    void emptyInput();
    void listingsDoNotMixFakeTool();
    void newListingEndsTheRunningOneFakeTool();
    void progressOnlyWhenShownValueChangesFakeTool();
};

void TestKeyFrames::initTestCase()
{
    loadResources();
}

void TestKeyFrames::realFfmpegFixedInterval_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QStringList>("keyFrames");

    // Equal -g and -keyint_min values fix the distance between key frames, and a scene-cut
    // threshold of 0 stops x264 from adding more at picture changes. So 30 frames at interval 10
    // must give exactly 0, 10 and 20.
    QTest::newRow("gop 10, Matroska")
        << TestMedia::makeClip(QStringLiteral("keyframes10.mkv"),
                               {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-frames:v", "30", "-c:v",
                                "libx264", "-preset", "ultrafast", "-g", "10", "-keyint_min", "10", "-sc_threshold",
                                "0", "-pix_fmt", "yuv420p"})
        << 30 << QStringList{"0", "10", "20"};
    // The frame count is a multiple of the interval on purpose to check the end: 100 would be the
    // next key frame, but the last frame is 99.
    QTest::newRow("gop 25, MP4")
        << TestMedia::makeClip(QStringLiteral("keyframes25.mp4"),
                               {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-frames:v", "100", "-c:v",
                                "libx264", "-preset", "ultrafast", "-g", "25", "-keyint_min", "25", "-sc_threshold",
                                "0", "-pix_fmt", "yuv420p"})
        << 100 << QStringList{"0", "25", "50", "75"};
}

void TestKeyFrames::realFfmpegFixedInterval()
{
    QFETCH(QString, clip);
    QFETCH(int, frames);
    QFETCH(QStringList, keyFrames);
    // The clip is made in the data slot, where a failure leaves only an empty path, so it is
    // reported here.
    QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
    QVERIFY2(!keyFramesFfmpeg().isEmpty(), "ffmpeg is not installed");

    Listing listing(keyFramesFfmpeg());
    QVERIFY(listing.run(clip, frames));
    QCOMPARE(listing.keyFrames(), keyFrames);
    QCOMPARE(listing.locks(), QStringList({"disableGui", "enableGui"}));
    QVERIFY(listing.messages.texts(ERROR).isEmpty());
    QVERIFY(!listing.progress.isEmpty());
    // The last signal must set progress back to 0 with an empty text, or the display would keep
    // the last percentage.
    QCOMPARE(listing.progress.last().at(0).toDouble(), 0.0);
    QCOMPARE(listing.progress.last().at(1).toString(), QString());
}

void TestKeyFrames::realFfmpegOnMissingInput()
{
    QVERIFY2(!keyFramesFfmpeg().isEmpty(), "ffmpeg is not installed");
    QTemporaryDir folder;
    Listing listing(keyFramesFfmpeg());
    QVERIFY(listing.run(folder.filePath(QStringLiteral("missing.mkv")), 30));
    QCOMPARE(listing.keyFrames(), QStringList());
    // Only the text before the number is compared, because the exit code is ffmpeg's choice. The
    // filter's size makes sure that the error is reported once.
    QCOMPARE(listing.messages.texts(ERROR).filter(QStringLiteral("KeyFrameGrabber: ffmpeg ended with exit code")).size(), 1);
    QCOMPARE(listing.locks(), QStringList({"disableGui", "enableGui"}));
}

void TestKeyFrames::ffmpegLinesFakeTool_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("keyFrames");

    QTest::newRow("I and P pictures") << stderrLines({selectLine(0, "I"), selectLine(1, "P"), selectLine(25, "I"),
                                                      selectLine(26, "B")})
                                      << QStringList{"0", "25"};
    // ffmpeg ends its statistics line with "\r" and logs the next frame right
    // behind it.
    QTest::newRow("behind the statistics line")
        << QStringLiteral("errraw frame=    1 fps=0.0 q=-0.0 size=N/A time=00:00:00.04 bitrate=N/A speed=13.1x    \\r\n")
               + stderrLines({selectLine(10, "I")})
        << QStringList{"10"};
    // The number arrives as "20.0" and, 150 ms later, "00000". The reader must hold an unfinished
    // line until its end comes; taking each read as a line would break the record.
    QTest::newRow("line split between reads")
        << QStringLiteral("errraw [Parsed_select_0 @ 0x1] n:20.0\npause 150\nerr 00000 pts:800 t:0.8 key:1 "
                          "pict_type:I scene:nan\n")
        << QStringList{"20"};
    // The select filter writes its record in pieces; a decoder thread's line
    // can come between them, and the rest then starts a line of its own.
    QTest::newRow("record split by another thread's line")
        << QStringLiteral("errraw [Parsed_select_0 @ 0x1] n:50.000000 pts:51200 t:2.0 key:1\\n\n")
               + QStringLiteral("err [h264 @ 0x2] nal_unit_type: 1(Coded slice of a non-IDR picture), pict_type:P\n")
               + QStringLiteral("err [Parsed_select_0 @ 0x1] interlace_type:P pict_type:I scene:nan -> select:1\n")
               + stderrLines({selectLine(51, "P")})
        << QStringList{"50"};
    QTest::newRow("another thread's line glued to the record")
        << QStringLiteral("errraw [Parsed_select_0 @ 0x1] n:50.000000 pts:51200 t:2.0 key:1\n")
               + QStringLiteral("err [h264 @ 0x2] nal_unit_type: 1(Coded slice of a non-IDR picture), pict_type:P\n")
               + QStringLiteral("err [Parsed_select_0 @ 0x1] interlace_type:P pict_type:I scene:nan -> select:1\n")
               + stderrLines({selectLine(51, "P")})
        << QStringList{"50"};
    QTest::newRow("other lines ignored")
        << stderrLines({"[h264 @ 0x1] nal_unit_type: 5(IDR) pict_type:I n:3 pts:9", selectLine(40, "I")})
        << QStringList{"40"};
}

void TestKeyFrames::ffmpegLinesFakeTool()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, keyFrames);

    FakeTool ffmpeg(QStringLiteral("ffmpeg"), scenario);
    VERIFY_FAKE_TOOL(ffmpeg);
    Listing listing(ffmpeg.path());
    QVERIFY(listing.run(QStringLiteral("/media/clip.mkv"), 50));
    QCOMPARE(listing.keyFrames(), keyFrames);
    QCOMPARE(listing.locks(), QStringList({"disableGui", "enableGui"}));
}

void TestKeyFrames::ffmpegCommandsFakeTool_data()
{
    QTest::addColumn<QString>("folder"); // created below a temporary folder
    QTest::addColumn<QString>("input");  // relative to the temporary folder, or absolute
    QTest::addColumn<bool>("bluray");
    QTest::addColumn<QStringList>("inputArguments"); // "<root>" stands for the temporary folder
    QTest::addColumn<QString>("error");

    // Quotes, spaces and a part that looks like an option must reach ffmpeg inside one argument,
    // without quoting or splitting.
    QTest::newRow("file") << "" << "/media/a \"b\" -c.mkv" << false
                          << QStringList{"-i", "/media/a \"b\" -c.mkv"} << "";
    // The path must not be tidied to /media/a.mkv. If link is a symbolic link, ".." leads to the
    // parent of its target, which can be another folder.
    QTest::newRow("file through a link") << "" << "/media/link/../a.mkv" << false
                                         << QStringList{"-i", "/media/link/../a.mkv"} << "";
    // The playlist number loses its leading zeros, 00800 to 800, and the disc root is the folder
    // above BDMV, two levels above the one that holds the file.
    QTest::newRow("playlist") << "disc/BDMV/PLAYLIST" << "disc/BDMV/PLAYLIST/00800.mpls" << false
                              << QStringList{"-playlist", "800", "-i", "bluray:<root>/disc"} << "";
    QTest::newRow("playlist, capital extension")
        << "disc/BDMV/PLAYLIST" << "disc/BDMV/PLAYLIST/00012.MPLS" << false
        << QStringList{"-playlist", "12", "-i", "bluray:<root>/disc"} << "";
    // With Blu-ray support on, a stream file is also opened through the disc, and its name
    // supplies the playlist number: 00042 becomes 42.
    QTest::newRow("Blu-ray support") << "disc/BDMV/STREAM" << "disc/BDMV/STREAM/00042.m2ts" << true
                                     << QStringList{"-playlist", "42", "-i", "bluray:<root>/disc"} << "";
    // The file lies directly in "/", so there is no disc root to climb to. The error is reported,
    // but the listing still runs with "bluray:/" and gives its key frames.
    QTest::newRow("no grandparent") << "" << "/00800.mpls" << false
                                    << QStringList{"-playlist", "800", "-i", "bluray:/"}
                                    << "Couldn't get parent folder of: /";
}

void TestKeyFrames::ffmpegCommandsFakeTool()
{
    QFETCH(QString, folder);
    QFETCH(QString, input);
    QFETCH(bool, bluray);
    QFETCH(QStringList, inputArguments);
    QFETCH(QString, error);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Rows without a folder use absolute paths and need nothing on disk.
    if (!folder.isEmpty())
        QVERIFY(QDir(root.path()).mkpath(folder));
    const QString path = input.startsWith(QLatin1Char('/')) ? input : root.filePath(input);
    // The temporary folder gets its name only now, so the data slot could not write it into the
    // expected arguments.
    for (QString &argument : inputArguments)
        argument.replace(QStringLiteral("<root>"), root.path());

    FakeTool ffmpeg(QStringLiteral("ffmpeg"), stderrLines({selectLine(0, "I")}));
    VERIFY_FAKE_TOOL(ffmpeg);
    Listing listing(ffmpeg.path());
    listing.main.setValue(QStringLiteral("BluraySupport"), bluray);
    QVERIFY(listing.run(path));
    QCOMPARE(ffmpeg.invocations().size(), 1);
    // The whole list is compared, so an extra, missing or moved argument fails the row.
    QCOMPARE(ffmpeg.invocations().at(0).arguments, inputArguments + selectArguments);
    QCOMPARE(listing.messages.texts(ERROR), error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(listing.keyFrames(), QStringList{"0"});
}

void TestKeyFrames::mplayerMarkersFakeTool_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("keyFrames");

    // Builds one marker, one unrelated line and one status line per frame. The unrelated line
    // shows that the frame number need not come directly behind the marker.
    const auto marked = [](const QList<int> &frames) {
        QString scenario;
        for (int frame : frames)
            scenario += QStringLiteral("out I!\nout *** [vo] Exporting mp_image_t\nout %1\n")
                            .arg(status(frame * 0.04, frame));
        return scenario;
    };
    // The first key frame is the stream's start, whatever number mplayer shows.
    QTest::newRow("1, 301, 601") << marked({1, 301, 601}) << QStringList{"0", "301", "601"};
    // Shown numbers 0 and 1 both become 0, and the repeated entry is kept.
    QTest::newRow("0, 1, 251") << marked({0, 1, 251}) << QStringList{"0", "0", "251"};
    // The two-argument arg() fills both places in one pass, so percent signs inside the inserted
    // status lines are not read as places.
    QTest::newRow("status lines ended by \\r alone")
        << QStringLiteral("outraw I!\\r%1\\rI!\\r%2\\r\n").arg(status(0.0, 1), status(12.0, 300))
        << QStringList{"0", "300"};
    // Two markers before one status line count as one key frame. It is the first, so it is listed
    // as 0 and not 25.
    QTest::newRow("two markers in a row")
        << QStringLiteral("out I!\nout I!\nout %1\nout I!\nout %2\n").arg(status(1.0, 25), status(2.0, 50))
        << QStringList{"0", "50"};
    // The last marker is followed by the end of the output, so it has no frame number and adds
    // nothing.
    QTest::newRow("marker without status line")
        << QStringLiteral("out I!\nout %1\nout I!\nout Exiting... (End of file)\n").arg(status(0.0, 1))
        << QStringList{"0"};
    // Two markers but one readable frame number give a single entry, and that is 0, not 100.
    QTest::newRow("status line without frame number")
        << QStringLiteral("out I!\nout V: 1.0/\nout I!\nout %1\n").arg(status(4.0, 100)) << QStringList{"0"};
}

void TestKeyFrames::mplayerMarkersFakeTool()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, keyFrames);

    FakeTool mplayer(QStringLiteral("mplayer"), scenario);
    VERIFY_FAKE_TOOL(mplayer);
    Listing listing(QString(), mplayer.path());
    // DVD support, with the model's input equal to the analysed path, sends the listing to
    // mplayer. The ffmpeg path is empty here, so a wrong choice of tool would show up as an empty
    // result.
    listing.main.setValue(QStringLiteral("DVDSupport"), true);
    listing.main.setValue(QStringLiteral("input"), QStringLiteral("/discs/MOVIE"));
    QVERIFY(listing.run(QStringLiteral("/discs/MOVIE"), 700));
    QCOMPARE(listing.keyFrames(), keyFrames);
    QCOMPARE(listing.locks(), QStringList({"disableGui", "enableGui"}));
}

void TestKeyFrames::mplayerCommandsFakeTool_data()
{
    QTest::addColumn<QString>("angle");
    QTest::addColumn<bool>("dvdNav");
    QTest::addColumn<QStringList>("titleArguments");

    // Angle 0 adds no -dvdangle option, while angle 2 in the next row does. The quotes in the
    // device path stay as they are.
    QTest::newRow("angle 0") << "0" << false << QStringList{"dvd://3", "-dvd-device", "/discs/MY \"MOVIE\""};
    QTest::newRow("angle 2") << "2" << false
                             << QStringList{"dvd://3", "-dvd-device", "/discs/MY \"MOVIE\"", "-dvdangle", "2"};
    QTest::newRow("dvdnav") << "0" << true
                            << QStringList{"-nocache", "-demuxer", "lavf", "dvdnav://3", "-dvd-device",
                                           "/discs/MY \"MOVIE\""};
}

void TestKeyFrames::mplayerCommandsFakeTool()
{
    QFETCH(QString, angle);
    QFETCH(bool, dvdNav);
    QFETCH(QStringList, titleArguments);

    FakeTool mplayer(QStringLiteral("mplayer"), QStringLiteral("out I!\nout %1\n").arg(status(0.0, 1)));
    VERIFY_FAKE_TOOL(mplayer);
    Listing listing(QString(), mplayer.path());
    listing.main.setValue(QStringLiteral("DVDSupport"), true);
    listing.main.setValue(QStringLiteral("input"), QStringLiteral("/discs/MY \"MOVIE\""));
    listing.main.setValue(QStringLiteral("currentSourceTitle"), 3);
    listing.main.setValue(QStringLiteral("videoAngle"), angle);
    listing.global.setValue(QStringLiteral("dvdNavInsteadOfDVD"), dvdNav);
    QVERIFY(listing.run(QStringLiteral("/discs/MY \"MOVIE\"")));
    QCOMPARE(mplayer.invocations().size(), 1);
    QCOMPARE(mplayer.invocations().at(0).arguments,
             QStringList({"-speed", "100", "-lavdopts", "skipframe=nonkey", "-v", "-nosub", "-nosound",
                          "-nomouseinput"})
                 + titleArguments
                 + QStringList({"-vf", "framestep=I", "-forcedsubsonly", "-noautosub", "-vo", "null"}));
}

void TestKeyFrames::failuresEndTheListingFakeTool_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("error");

    // Both key frames are complete before the fault comes, so the empty result expected later
    // proves that they were thrown away.
    const QString lines = stderrLines({selectLine(0, "I"), selectLine(10, "I")});
    QTest::newRow("crash") << lines + QStringLiteral("crash SEGV\n") << "KeyFrameGrabber crashed with error code: ";
    QTest::newRow("hang") << QStringLiteral("hang\n") << "KeyFrameGrabber: ffmpeg printed nothing for %1 seconds";
    QTest::newRow("hang after output") << lines + QStringLiteral("hang\n")
                                       << "KeyFrameGrabber: ffmpeg printed nothing for %1 seconds";
    QTest::newRow("error exit") << lines + QStringLiteral("exit 1\n") << "KeyFrameGrabber: ffmpeg ended with exit code 1.";
    // An exit code of 0 is not enough: a tool that prints nothing counts as failed.
    QTest::newRow("no output") << QStringLiteral("exit 0\n") << "KeyFrameGrabber didn't return any output!: /media/clip.mkv";
    // Output without any key frame gets a message different from that for no output.
    QTest::newRow("garbage") << QStringLiteral("garbage 20000\n")
                             << "KeyFrameGrabber found no key frames in the output of ffmpeg.: /media/clip.mkv";
}

void TestKeyFrames::failuresEndTheListingFakeTool()
{
    QFETCH(QString, scenario);
    QFETCH(QString, error);

    // Scaled, or a tool on a loaded machine counts as hung before it speaks.
    const int silenceLimit = TestTimeouts::ms(400);
    // Only the hang rows have a place to fill. With an unscaled limit of 400 ms the expected text
    // ends in "for 0.4 seconds".
    if (error.contains(QLatin1String("%1")))
        error = error.arg(QString::number(silenceLimit / 1000.0));
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), scenario);
    VERIFY_FAKE_TOOL(ffmpeg);
    Listing listing(ffmpeg.path());
    // Set before the run, so that a hanging tool is ended by the extractor's own limit and not by
    // the much longer wait in run().
    listing.extractor.setTimeout(silenceLimit);
    QVERIFY(listing.run(QStringLiteral("/media/clip.mkv"), 100));
    // A failed listing gives no key frames, even those read before the failure.
    QCOMPARE(listing.keyFrames(), QStringList());
    // The filter looks for a part of the text, so the crash row can leave out the code at its end.
    // If the check fails, all errors are printed.
    QVERIFY2(listing.messages.texts(ERROR).filter(error).size() == 1,
             qPrintable(listing.messages.texts(ERROR).join("\n")));
    QCOMPARE(listing.locks(), QStringList({"disableGui", "enableGui"}));
    QCOMPARE(listing.progress.last().at(0).toDouble(), 0.0);
    QCOMPARE(listing.progress.last().at(1).toString(), QString());

    // The next listing runs afresh.
    QVERIFY(ffmpeg.setScenario(stderrLines({selectLine(0, "I")})));
    // The messages of the failed run are still recorded, so after this run only the key frames are
    // compared.
    QVERIFY(listing.run(QStringLiteral("/media/clip.mkv"), 100));
    QCOMPARE(listing.keyFrames(), QStringList{"0"});
}

void TestKeyFrames::toolThatCannotStart()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ffmpeg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x01\x02 not a program");
    // Closing writes the bytes out and drops the write handle, which could otherwise make the
    // start fail for another reason.
    file.close();
    // With the execute bit set, the start fails because of the content and not for lack of
    // permission.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    Listing listing(path);
    // Makes sure that the path reached the model; otherwise the listing would end as "not set" and
    // this case would go untested.
    QCOMPARE(listing.global.getString(QStringLiteral("ffmpeg")), path);
    QVERIFY(listing.run(QStringLiteral("/media/clip.mkv"), 100));
    QCOMPARE(listing.keyFrames(), QStringList());
    QCOMPARE(listing.messages.texts(ERROR).filter(QStringLiteral("KeyFrameGrabber could not start")).size(), 1);
    QCOMPARE(listing.locks(), QStringList({"disableGui", "enableGui"}));
}

void TestKeyFrames::toolNotSet()
{
    // The braces matter: with round brackets, Listing listing(QString()) would declare a function.
    Listing listing{QString()};
    // Called directly and not through run(), so the count below shows that finished() came during
    // the call, without an event loop.
    listing.extractor.analyse(QStringLiteral("/media/clip.mkv"), QStringLiteral("1"), 100);
    // Ends at once, without locking the interface.
    QCOMPARE(listing.finished.count(), 1);
    QCOMPARE(listing.keyFrames(), QStringList());
    QCOMPARE(listing.messages.texts(ERROR), QStringList{"KeyFrameGrabber: ffmpeg is not set!"});
    QVERIFY(listing.locks().isEmpty());
}

void TestKeyFrames::emptyInput()
{
    Listing listing{QString()};
    // The tool is not set either, yet no error is expected: the empty input must be noticed before
    // the tool is looked up.
    listing.extractor.analyse(QString(), QStringLiteral("1"), 100);
    QCOMPARE(listing.finished.count(), 1);
    QCOMPARE(listing.keyFrames(), QStringList());
    QVERIFY(listing.locks().isEmpty());
    QVERIFY(listing.messages.texts(ERROR).isEmpty());
    // The reset to 0 is the only progress signal, even though nothing was started.
    QCOMPARE(listing.progress.size(), 1);
    QCOMPARE(listing.progress.at(0).at(0).toDouble(), 0.0);
}

void TestKeyFrames::listingsDoNotMixFakeTool()
{
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), stderrLines({selectLine(0, "I"), selectLine(10, "I")}));
    VERIFY_FAKE_TOOL(ffmpeg);
    Listing listing(ffmpeg.path());
    QVERIFY(listing.run(QStringLiteral("/media/one.mkv")));
    QCOMPARE(listing.keyFrames(), QStringList({"0", "10"}));
    QVERIFY(ffmpeg.setScenario(stderrLines({selectLine(0, "I"), selectLine(30, "I")})));
    QVERIFY(listing.run(QStringLiteral("/media/two.mkv")));
    // Key frames kept from the first run would show here as 0, 10, 0, 30.
    QCOMPARE(listing.keyFrames(), QStringList({"0", "30"}));
}

void TestKeyFrames::newListingEndsTheRunningOneFakeTool()
{
    // The call for one.mkv prints a key frame and then hangs, so it cannot finish by itself before
    // the second listing starts. Other inputs get the default part, with key frames 0 and 5.
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), QStringLiteral("[match one.mkv]\n") + stderrLines({selectLine(0, "I")})
                                                  + QStringLiteral("hang\n[default]\n")
                                                  + stderrLines({selectLine(0, "I"), selectLine(5, "I")}));
    VERIFY_FAKE_TOOL(ffmpeg);
    Listing listing(ffmpeg.path());
    listing.extractor.analyse(QStringLiteral("/media/one.mkv"), QStringLiteral("1"), 10);
    QVERIFY(listing.extractor.isRunning());
    // isRunning() can be true before the tool has done anything. Waiting for the recorded call
    // makes sure that a live process is interrupted.
    QTRY_COMPARE(ffmpeg.invocations().size(), 1);

    listing.extractor.analyse(QStringLiteral("/media/two.mkv"), QStringLiteral("1"), 10);
    // The first listing ended with its own finished() and unlock.
    QCOMPARE(listing.finished.count(), 1);
    // The interrupted listing gives an empty result, although its tool prints a key frame before
    // hanging.
    QCOMPARE(listing.keyFrames(), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(listing.finished.count(), 2, TestTimeouts::ms(20000));
    QCOMPARE(listing.keyFrames(), QStringList({"0", "5"}));
    // The order shows that the first listing unlocks the interface before the second locks it;
    // swapped, the unlock would free the interface during a running listing.
    QCOMPARE(listing.locks(), QStringList({"disableGui", "enableGui", "disableGui", "enableGui"}));
    // wait() returns false if no signal comes within 200 ms, so a late finished() from the ended
    // process would be caught here.
    QVERIFY(!listing.finished.wait(200));
}

void TestKeyFrames::progressOnlyWhenShownValueChangesFakeTool()
{
    QStringList lines;
    for (int frame = 0; frame < 10; ++frame)
        lines << selectLine(frame, frame == 0 ? "I" : "P");
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), stderrLines(lines));
    VERIFY_FAKE_TOOL(ffmpeg);
    Listing listing(ffmpeg.path());
    // Frames 0 to 9 of 1000: 0 % to 0.9 %, shown as 0 and then 1.
    QVERIFY(listing.run(QStringLiteral("/media/clip.mkv"), 1000));
    QStringList texts;
    for (const QList<QVariant> &signal : qAsConst(listing.progress))
        texts << signal.at(1).toString();
    // Ten frames give two progress texts. Frame 5 of 1000 is 0.5 %, where the rounded value goes
    // from 0 to 1; the text shows the unrounded number. Frames 1 to 4 and 6 to 9 send nothing, and
    // the empty text is the reset at the end.
    QCOMPARE(texts, QStringList({"KeyframeGrabber is at 0%,...", "KeyframeGrabber is at 0.5%,...", ""}));
}

// Runs with a core application only, so no display is needed, while the event loop for processes
// and signals is still there.
QTEST_GUILESS_MAIN(TestKeyFrames)
#include "tst_keyframes.moc"
