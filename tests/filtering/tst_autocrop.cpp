// Crop detection: the mplayer runs it plans, the crop area it reads from
// mplayer's lines, and whole detections with the real mplayer on letterboxed
// clips made at test time, including failures and abort.

#include "FilteringTestInput.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include "core/process/ToolOutputReader.h"
#include "core/process/ToolProcess.h"
#include "filtering/FilteringMediator.h"
#include "filtering/FilteringModel.h"
#include "filtering/resize/AutoCrop.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The planning tests just compare this path with the one in the planned calls, so no program has
// to exist there. The tests that run mplayer look it up instead.
const QString mplayer = QStringLiteral("/usr/bin/mplayer");

// 320x180 picture in a 320x240 frame: 30 black rows above and below.
QString letterboxClip(int frames = 30)
{
    // The height adds up as 30 + 180 + 30 = 240, so the expected crop is 320:180:0:30. A key frame
    // at least every 5 frames gives a scan limited to key frames enough pictures.
    return TestMedia::makeClip(QStringLiteral("letterbox.mkv"),
                               {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=10", "-frames:v",
                                QString::number(frames), "-vf", "pad=320:240:0:30:black", "-c:v", "libx264",
                                "-preset", "ultrafast", "-g", "5", "-pix_fmt", "yuv420p"});
}

// Frames alternate between a picture that is narrow and tall and one that is
// wide and low, so that no single frame shows the whole picture area.
QString crossClip()
{
    // Even frames show the first overlay, 240x200 at 40:20, and odd frames the second, 300x160 at
    // 10:40. The key frame distance of 5 is odd on purpose of coverage: key frames 0, 5, 10 fall
    // on both kinds, so a scan of key frames alone sees both pictures.
    return TestMedia::makeClip(
        QStringLiteral("croppedcross.mkv"),
        {"-f", "lavfi", "-i", "color=black:size=320x240:rate=10", "-f", "lavfi", "-i",
         "testsrc=size=240x200:rate=10", "-f", "lavfi", "-i", "testsrc=size=300x160:rate=10", "-filter_complex",
         "[0][1]overlay=40:20[a];[0][2]overlay=10:40[b];[a][b]blend=all_expr='if(lt(mod(N\\,2)\\,1)\\,A\\,B)'",
         "-frames:v", "30", "-c:v", "libx264", "-preset", "ultrafast", "-g", "5", "-pix_fmt", "yuv420p"});
}

// The defaults describe a long clip: 150,000 frames at 25 fps are 6,000 s. Title and playlist are
// left unset, which makes it a plain file.
AutoCropSource fileSource(const QString &input, int frames = 150000, double fps = 25,
                          const QString &format = QStringLiteral("AVC"))
{
    AutoCropSource source;
    source.input = input;
    source.format = format;
    source.frameCount = frames;
    source.width = 720;
    source.height = 576;
    source.fps = fps;
    source.videoStreamCount = QStringLiteral("1");
    source.videoId = QStringLiteral("0");
    return source;
}

// The argument following flag in every call, in call order.
QStringList valuesAfter(const AutoCropPlan &plan, const QString &flag)
{
    // One entry per call, even if the flag is missing or has nothing after it: such a call adds an
    // empty string, so positions in the list match positions in the plan. Of a repeated flag, the
    // first one counts.
    QStringList values;
    for (const auto &call : plan.calls) {
        const int index = call.arguments.indexOf(flag);
        values << (index >= 0 && index + 1 < call.arguments.size() ? call.arguments.at(index + 1) : QString());
    }
    return values;
}

// What a detection writes to and reads from. The mediator is built with the model's address, so
// the model has to be declared before it, which also lets it outlive the mediator.
struct Rig {
    FilteringModel model{nullptr, false};
    FilteringMediator mediator{nullptr, &model};
    std::unique_ptr<FilteringTestInput> input;
    // A mediator serves its widgets; the tab is played by one label.
    QLabel resolution;

    // Frames and rate go into the input node without a look at the clip. That lets a test claim 0
    // frames for a clip that has 60.
    explicit Rig(const QString &clip, int frames = 30, const QString &rate = QStringLiteral("10"))
    {
        input = std::make_unique<FilteringTestInput>(clip, QStringLiteral("progressive"), rate, frames,
                                                     QString(), QStringLiteral("320"), QStringLiteral("240"));
        resolution.setObjectName(QStringLiteral("cropResolutionLabel"));
        mediator.addUiElementForField(QStringLiteral("cropResolution"), &resolution);
    }
    // Reads the four fields in the order of mplayer's crop filter, width:height:x:y, for example
    // 320:180:0:30. Tests also take it before and after a run to show that nothing was written.
    QString crop() const
    {
        return QStringList{model.getString(QStringLiteral("cropWidth")), model.getString(QStringLiteral("cropHeight")),
                           model.getString(QStringLiteral("cropXpos")), model.getString(QStringLiteral("cropYpos"))}
            .join(QLatin1Char(':'));
    }
};

} // namespace

// Qt Test calls the private slots in order and runs a slot once per row of its _data twin. The
// class has no fields, so nothing carries over from one test or row to the next. Planning and line
// reading are tested without AutoCrop itself; the later tests drive it through analyse() and its
// signals.
class TestAutoCrop : public QObject
{
    Q_OBJECT
private slots:
    // Planning: these compare argument lists and start no process.
    void plannedCalls_data();
    void plannedCalls();
    void sectionPositions();
    void classicFramestep_data();
    void classicFramestep();
    void inputsStayArguments_data();
    void inputsStayArguments();
    void unsafeSettingsRefused_data();
    void unsafeSettingsRefused();

    // Reading: lines go straight into a collector, again without a process.
    void collectedArea_data();
    void collectedArea();
    void budgetEndsReading();

    void realMplayerFindsBorders_data();
    void realMplayerFindsBorders();
    void realOutputInRandomChunks();
    void unionKeepsPictureOfEveryFrame();
    void refusedStarts_data();
    void refusedStarts();
    void failedRunsApplyNothing_data();
    void failedRunsApplyNothing();
    void abortEndsWithoutResult();
    void fakeMplayerFailsAfterCropLines_data();
    void fakeMplayerFailsAfterCropLines();
    void noFramesEndsWithoutResult();
};

void TestAutoCrop::plannedCalls_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("streamCount");
    QTest::addColumn<bool>("dvdNav");
    QTest::addColumn<QStringList>("expectedStart");
    QTest::addColumn<bool>("inputLast");

    QTest::newRow("dvd title") << "Title_3" << "" << false
                               << QStringList{"-noframedrop", "-speed", "100", "-quiet", "dvd://3", "-dvd-device",
                                              "/media/dvd"}
                               << false;
    QTest::newRow("dvdnav title") << "Title_12" << "2" << true
                                  << QStringList{"-noframedrop", "-speed", "100", "-quiet", "-nocache", "-demuxer",
                                                 "lavf", "dvdnav://12", "-dvd-device", "/media/dvd"}
                                  << false;
    // A stream count of exactly 1 needs no -vid. An empty count, in the next row, is treated like
    // several streams and names the video id.
    QTest::newRow("one video stream") << "" << "1" << false
                                      << QStringList{"-noframedrop", "-speed", "100", "-quiet", "-nosound"} << true;
    QTest::newRow("stream count empty") << "" << "" << false
                                        << QStringList{"-noframedrop", "-speed", "100", "-quiet", "-vid", "4"}
                                        << true;
    QTest::newRow("two video streams") << "" << "2" << false
                                       << QStringList{"-noframedrop", "-speed", "100", "-quiet", "-vid", "4"}
                                       << true;
}

void TestAutoCrop::plannedCalls()
{
    QFETCH(QString, title);
    QFETCH(QString, streamCount);
    QFETCH(bool, dvdNav);
    QFETCH(QStringList, expectedStart);
    QFETCH(bool, inputLast);

    // For a disc title the input is the device folder, for the other rows the clip itself.
    AutoCropSource source = fileSource(title.isEmpty() ? QStringLiteral("/media/clip.mkv") : QStringLiteral("/media/dvd"));
    source.title = title;
    source.videoStreamCount = streamCount;
    // Differs from the 0 that fileSource() sets, so the 4 after -vid can come from nowhere but
    // this source.
    source.videoId = QStringLiteral("4");
    AutoCropSettings settings;
    settings.dvdNav = dvdNav;
    const AutoCropPlan plan = AutoCropCalls::plan(mplayer, source, settings);
    QVERIFY(plan.error.isEmpty());
    QCOMPARE(plan.mode, AutoCropPlan::Mode::Sections);
    QCOMPARE(plan.calls.size(), 9);
    for (const auto &call : plan.calls) {
        QCOMPARE(call.program, mplayer);
        // If a call had fewer arguments than expected, mid() would return the shorter list and the
        // comparison would fail instead of reading past the end.
        QCOMPARE(call.arguments.mid(0, expectedStart.size()), expectedStart);
        // Together with the next check: a file input stands at the very end of the call, and a
        // disc call does not contain the clip at all.
        QCOMPARE(call.arguments.last() == QLatin1String("/media/clip.mkv"), inputLast);
        QVERIFY(!call.arguments.contains(QStringLiteral("/media/clip.mkv")) || inputLast);
        // The two disc rows expect no -vid, even the one with a stream count of 2. Looking through
        // the whole call also catches an option added after the compared beginning.
        QCOMPARE(call.arguments.contains(QStringLiteral("-vid")), expectedStart.contains(QStringLiteral("-vid")));
        QVERIFY(call.arguments.contains(QStringLiteral("-fps")));
    }
}

void TestAutoCrop::sectionPositions()
{
    // 150,000 frames at 25 fps: 6,000 s.
    const AutoCropPlan nine = AutoCropCalls::plan(mplayer, fileSource(QStringLiteral("/m/a.mkv")), AutoCropSettings());
    // Nine equal entries: the option is present in each section's call, with the same number of
    // frames.
    QCOMPARE(valuesAfter(nine, QStringLiteral("-frames")), QVector<QString>(9, QStringLiteral("12")).toList());
    // Nine sections split the 6,000 s into ten parts of 600 s. The runs start at the inner
    // borders, from 600 to 5,400, so none begins at the very start or end of the clip.
    QCOMPARE(valuesAfter(nine, QStringLiteral("-ss")),
             (QStringList{"600", "1200", "1800", "2400", "3000", "3600", "4200", "4800", "5400"}));
    // AVC, key frames only and a long clip: only key frames are scanned.
    QCOMPARE(valuesAfter(nine, QStringLiteral("-vf")).first(), QStringLiteral("framestep=I,cropdetect=24:2"));

    // The number of calls can be higher than the number of sections asked for: 7 gives 8 calls
    // here, and 30 gives 33 below. A change to the planner must not take the setting for the exact
    // count.
    AutoCropSettings seven;
    seven.sections = 7;
    // With key frames only switched off, the same clip gets a numbered step instead of
    // framestep=I.
    seven.iFrameOnly = false;
    const AutoCropPlan eight = AutoCropCalls::plan(mplayer, fileSource(QStringLiteral("/m/a.mkv")), seven);
    QCOMPARE(eight.calls.size(), 8);
    QCOMPARE(valuesAfter(eight, QStringLiteral("-ss")).first(), QStringLiteral("720"));
    QCOMPARE(valuesAfter(eight, QStringLiteral("-vf")).first(), QStringLiteral("framestep=i5,cropdetect=24:2"));

    AutoCropSettings thirty;
    thirty.sections = 30;
    QCOMPARE(AutoCropCalls::plan(mplayer, fileSource(QStringLiteral("/m/a.mkv")), thirty).calls.size(), 33);
}

// The skip column holds the expected -sstep option with its value; an empty list means that the
// option must be absent.
void TestAutoCrop::classicFramestep_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("fps");
    QTest::addColumn<bool>("iFrameOnly");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("framesOption");
    QTest::addColumn<QStringList>("skip");

    // A VC-1 stream never seeks.
    QTest::newRow("not seekable") << "/m/a.mkv" << "VC-1" << 150000 << 25.0 << true
                                  << "framestep=i5,cropdetect=24:2" << "100" << QStringList();
    // Same length and settings as the row above, but another format: key frames only is honoured
    // here, while the VC-1 row gets a numbered step despite the setting.
    QTest::newRow("mpeg key frames") << "/m/a.mkv" << "MPEG Video" << 150000 << 25.0 << true
                                     << "framestep=I,cropdetect=24:2" << "100" << QStringList();
    // Spreading 100 frames over 150,000 would take a step of 1,500; the step stops at 50.
    QTest::newRow("step capped at 50") << "/m/a.mkv" << "AVC" << 150000 << 25.0 << false
                                       << "framestep=50,cropdetect=24:2" << "100" << QStringList();
    // This row and the next mark the border: 5,000 frames get no framestep filter, one frame more
    // gets framestep=50.
    QTest::newRow("5000 frames read from the start") << "/m/a.mkv" << "AVC" << 5000 << 25.0 << false
                                                     << "cropdetect=24:2" << "100" << QStringList();
    QTest::newRow("5001 frames") << "/m/a.mkv" << "AVC" << 5001 << 25.0 << false << "framestep=50,cropdetect=24:2"
                                 << "100" << QStringList();
    // 199 frames hold less than two times 100, so there is no step filter to thin them out; at 0.5
    // fps the plan moves on by seconds instead.
    QTest::newRow("step 1 skips seconds") << "/m/a.mkv" << "AVC" << 199 << 0.5 << false << "cropdetect=24:2"
                                          << "100" << QStringList{"-sstep", "1"};
    // No frame rate: nothing to seek by, no -fps, no skip, no division.
    QTest::newRow("no frame rate") << "/m/a.mkv" << "AVC" << 199 << 0.0 << false << "cropdetect=24:2" << "100"
                                   << QStringList();
}

void TestAutoCrop::classicFramestep()
{
    QFETCH(QString, input);
    QFETCH(QString, format);
    QFETCH(int, frames);
    QFETCH(double, fps);
    QFETCH(bool, iFrameOnly);
    QFETCH(QString, filter);
    QFETCH(QString, framesOption);
    QFETCH(QStringList, skip);

    AutoCropSettings settings;
    // The classic scan is planned as one run, whatever the number of sections; the checks below
    // rely on that when they look at the first call alone.
    settings.classicScan = true;
    settings.iFrameOnly = iFrameOnly;
    const AutoCropPlan plan = AutoCropCalls::plan(mplayer, fileSource(input, frames, fps, format), settings);
    QCOMPARE(plan.mode, AutoCropPlan::Mode::Classic);
    QCOMPARE(plan.calls.size(), 1);
    const QStringList arguments = plan.calls.first().arguments;
    QCOMPARE(valuesAfter(plan, QStringLiteral("-vf")).first(), filter);
    QCOMPARE(valuesAfter(plan, QStringLiteral("-frames")).first(), framesOption);
    // Takes the flag and its value as a pair. Without the flag the comparison is with an empty
    // list, so the rows that expect no skip are checked as well.
    const int sstep = arguments.indexOf(QStringLiteral("-sstep"));
    QCOMPARE(sstep >= 0 ? arguments.mid(sstep, 2) : QStringList(), skip);
    // A frame rate of 0 means unknown and must not reach mplayer as an option.
    QCOMPARE(arguments.contains(QStringLiteral("-fps")), fps > 0);
}

// Input names have to arrive as one argument each and be taken for files. An empty framesOption
// means that the row does not check -frames.
void TestAutoCrop::inputsStayArguments_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("playlist");
    QTest::addColumn<int>("budget");
    QTest::addColumn<QStringList>("expectedInputs");
    QTest::addColumn<QString>("framesOption");

    // A relative name that begins with a dash is expected with the current folder in front. It
    // then begins with a slash and mplayer cannot read it as an option.
    QTest::newRow("name like an option") << "-dumpstream -dumpfile x.mkv" << "" << 100
                                         << QStringList{QDir::currentPath() + "/-dumpstream -dumpfile x.mkv"} << "";
    QTest::newRow("quotes and blanks") << "/m/a \" -dumpfile b.mkv" << "" << 100
                                       << QStringList{"/m/a \" -dumpfile b.mkv"} << "";
    // A name with :// in it could be taken for a network address, so it is expected as a file
    // address.
    QTest::newRow("address-like name") << "/m/http://x.mkv" << "" << 100 << QStringList{"file:///m/http://x.mkv"}
                                       << "";
    // More than twice as many playlist items as frames: one frame each.
    QTest::newRow("long playlist") << "/bd/PLAYLIST/00001.mpls"
                                   << "/bd/STREAM/1.m2ts ?=? -x.m2ts ?=? /bd/STREAM/3.m2ts ?=? /bd/STREAM/4.m2ts" << 1
                                   << QStringList{"/bd/STREAM/1.m2ts", QDir::currentPath() + "/-x.m2ts",
                                                  "/bd/STREAM/3.m2ts", "/bd/STREAM/4.m2ts"}
                                   << "1";
}

void TestAutoCrop::inputsStayArguments()
{
    QFETCH(QString, input);
    QFETCH(QString, playlist);
    QFETCH(int, budget);
    QFETCH(QStringList, expectedInputs);
    QFETCH(QString, framesOption);

    // The first three rows leave the playlist empty and use the input itself; in the last row the
    // four items between the ?=? marks are what has to show up in the call.
    AutoCropSource source = fileSource(input, 150000, 25, QStringLiteral("MPEG-2 Video"));
    source.playlistItems = playlist;
    AutoCropSettings settings;
    settings.classicScan = true;
    settings.iFrameOnly = false;
    settings.framesToAnalyse = budget;
    const AutoCropPlan plan = AutoCropCalls::plan(mplayer, source, settings);
    QVERIFY(plan.error.isEmpty());
    QCOMPARE(plan.calls.size(), 1);
    const QStringList arguments = plan.calls.first().arguments;
    // The order of the inputs is not checked, just that each one is there unchanged; on failure
    // the arguments are printed with a bar between them, so blanks inside a name stay visible.
    for (const QString &expected : expectedInputs)
        QVERIFY2(arguments.contains(expected), qPrintable(arguments.join(QLatin1Char('|'))));
    // No argument besides the inputs begins like a file name would.
    for (const QString &argument : arguments)
        QVERIFY(!argument.contains(QLatin1String("dumpfile")) || expectedInputs.contains(argument));
    if (!framesOption.isEmpty())
        QCOMPARE(valuesAfter(plan, QStringLiteral("-frames")).first(), framesOption);
    // The command text splits back into exactly these arguments.
    const QString text = CommandText::join(plan.calls.first());
    // Names with blanks and quotes make this the hard case: /m/a " -dumpfile b.mkv has to come
    // back as one argument, not as three or four.
    QCOMPARE(CommandText::parse(text).arguments, arguments);
}

// Threshold and mod end up in the filter text, as in cropdetect=24:2, where colons and commas
// separate values and filters. A threshold of 24:2,scale=1:1 would therefore add a second filter,
// so the plan has to turn down what is not a plain number.
void TestAutoCrop::unsafeSettingsRefused_data()
{
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<QString>("mod");
    QTest::addColumn<QString>("input");

    QTest::newRow("threshold with filter options") << "24:2,scale=1:1" << "2" << "/m/a.mkv";
    QTest::newRow("mod no number") << "24" << "x" << "/m/a.mkv";
    // Zero is a number, but no size can be a multiple of it.
    QTest::newRow("mod zero") << "24" << "0" << "/m/a.mkv";
    QTest::newRow("line break in name") << "24" << "2" << "/m/a\n-dumpfile.mkv";
}

void TestAutoCrop::unsafeSettingsRefused()
{
    QFETCH(QString, threshold);
    QFETCH(QString, mod);
    QFETCH(QString, input);
    AutoCropSettings settings;
    settings.threshold = threshold;
    settings.mod = mod;
    const AutoCropPlan plan = AutoCropCalls::plan(mplayer, fileSource(input), settings);
    // A refused plan carries a reason and no calls, so there is nothing to start even for a caller
    // that looks at the calls first.
    QVERIFY(!plan.error.isEmpty());
    QVERIFY(plan.calls.isEmpty());
}

// Two orders meet in these rows: crop lines give width:height:x:y, QRect takes x, y, width,
// height. The full frame, 0, 0, 720, 576, is the expected result wherever no usable crop remains.
void TestAutoCrop::collectedArea_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("widthRejected");
    QTest::addColumn<bool>("heightRejected");

    // The X and Y ranges stay the same in every line made here, so a row passes only if the area
    // is taken from the crop= values.
    const auto crop = [](const char *value) {
        return QStringLiteral("[CROP] Crop area: X: 0..719  Y: 0..575  (-vf crop=%1).").arg(QLatin1String(value));
    };
    // The first area covers x 8 to 711 and y 72 to 503, the second x 0 to 719 and y 80 to 495.
    // Together that is x 0 to 719 and y 72 to 503, or 720x432 at 0:72.
    QTest::newRow("wider but lower: the union") << QStringList{crop("704:432:8:72"), crop("720:416:0:80")}
                                                << QRect(0, 72, 720, 432) << false << false;
    QTest::newRow("smaller later crop changes nothing")
        << QStringList{crop("704:432:8:72"), crop("704:416:8:80")} << QRect(8, 72, 704, 432) << false << false;
    // The crop line right after the decoder's message is left out. If it counted, its 720x576
    // would widen the result to the full frame.
    QTest::newRow("after a missing reference")
        << QStringList{crop("704:432:8:72"), "[h264] Missing reference picture", crop("720:576:0:0"),
                       crop("704:432:8:72")}
        << QRect(8, 72, 704, 432) << false << false;
    // The line is dropped as a whole: its width of 720 and its x of 0 do not widen the area
    // either.
    QTest::newRow("negative size ignored") << QStringList{crop("704:432:8:72"), crop("720:-16:0:80")}
                                           << QRect(8, 72, 704, 432) << false << false;
    // Neither line has exactly four values, so no area is collected and the full frame remains.
    QTest::newRow("three and five values") << QStringList{crop("704:432:8"), crop("704:432:8:72:1")}
                                           << QRect(0, 0, 720, 576) << false << false;
    // The area never shrinks: after one frame that fills the picture, a later narrower crop has no
    // effect.
    QTest::newRow("full frame after a crop") << QStringList{crop("704:432:8:72"), crop("720:576:0:0"),
                                                            crop("704:432:8:72")}
                                             << QRect(0, 0, 720, 576) << false << false;
    // 600 columns are fewer than the 633 the collector demands. The result falls back to the full
    // frame and the flag tells which side was the reason.
    QTest::newRow("too narrow") << QStringList{crop("600:432:8:72")} << QRect(0, 0, 720, 576) << true << false;
    // The same for the height: 200 rows against a minimum of 288.
    QTest::newRow("too low") << QStringList{crop("704:200:8:72")} << QRect(0, 0, 720, 576) << false << true;
    QTest::newRow("line cut short is no crop line") << QStringList{"[CROP] (-vf crop=720:43"}
                                                    << QRect(0, 0, 720, 576) << false << false;
    // Offsets that break the modulus: the union widens to it, never narrows.
    QTest::newRow("union widened to the modulus") << QStringList{crop("704:432:9:72"), crop("700:432:14:72")}
                                                  << QRect(9, 72, 706, 432) << false << false;
}

void TestAutoCrop::collectedArea()
{
    QFETCH(QStringList, lines);
    QFETCH(QRect, expected);
    QFETCH(bool, widthRejected);
    QFETCH(bool, heightRejected);

    // The numbers are frame size, least width and height, modulus and line budget. The minimums
    // match ratios of 0.88 and 0.5: 720 x 0.88 = 633.6, cut to 633, and 576 x 0.5 = 288. In the
    // modulus row the areas span x 9 to 712 and 14 to 713, together 705 columns, which the modulus
    // of 2 raises to 706.
    CropAreaCollector collector(720, 576, 633, 288, 2, 100);
    // addLine() answers whether reading may go on. Lines that are ignored also return true, and
    // the budget of 100 is far above the few lines of a row.
    for (const QString &line : lines)
        QVERIFY(collector.addLine(line));
    QCOMPARE(collector.result(), expected);
    QCOMPARE(collector.widthRejected(), widthRejected);
    QCOMPARE(collector.heightRejected(), heightRejected);
}

void TestAutoCrop::budgetEndsReading()
{
    // Minimums of 48 keep the size check out of this test; the last number is the budget of two
    // crop lines.
    CropAreaCollector collector(720, 576, 48, 48, 2, 2);
    QVERIFY(collector.addLine(QStringLiteral("[CROP] (-vf crop=704:432:8:72).")));
    QVERIFY(collector.addLine(QStringLiteral("[CROP] (-vf crop=704:432:8:72).")));
    // The third crop line exceeds the budget and is not read.
    QVERIFY(!collector.addLine(QStringLiteral("[CROP] (-vf crop=720:576:0:0).")));
    QVERIFY(collector.budgetExhausted());
    // Had the third line been read, the union would be the full frame, so the result shows that it
    // was left out.
    QCOMPARE(collector.result(), QRect(8, 72, 704, 432));
}

void TestAutoCrop::realMplayerFindsBorders_data()
{
    QTest::addColumn<int>("budget");
    QTest::addColumn<int>("sections");
    QTest::addColumn<bool>("classic");

    // The budget of 100 is larger than the 60 frames of the clip. The other two rows stay below it
    // with 10 and differ just in the classic switch.
    QTest::newRow("short clip") << 100 << 9 << false;
    QTest::newRow("sections") << 10 << 2 << false;
    QTest::newRow("classic") << 10 << 2 << true;
}

void TestAutoCrop::realMplayerFindsBorders()
{
    QFETCH(int, budget);
    QFETCH(int, sections);
    QFETCH(bool, classic);
    const QString clip = letterboxClip(60);
    QVERIFY(!clip.isEmpty());
    Rig rig(clip, 60);
    // Set up before the detection starts, because messages can come from within analyse().
    MessageRecorder messages;
    AutoCrop crop(nullptr, QStandardPaths::findExecutable(QStringLiteral("mplayer")), budget, 0.88, 0.5, sections,
                  classic, true);
    // Both spies are connected before analyse(): a detection may send its signals before that call
    // returns.
    QSignalSpy gui(&crop, &AutoCrop::enableTheGui);
    QSignalSpy finished(&crop, &AutoCrop::finished);
    crop.analyse(&rig.mediator, rig.input->stream);
    QVERIFY(finished.wait(TestTimeouts::ms(60000)));
    // True says that a started detection has ended, not that it found something; the failing runs
    // below also end with true. Whether a crop was written is told by resultApplied().
    QCOMPARE(finished.first().first().toBool(), true);
    // One signal with false locks the GUI. No second one follows up to this point, so the end is
    // to be taken from finished.
    QCOMPARE(gui.size(), 1);
    QCOMPARE(gui.first().first().toBool(), false);
    QVERIFY2(crop.resultApplied(), qPrintable(messages.texts(ERROR).join(QLatin1Char('\n'))));
    QCOMPARE(rig.crop(), QStringLiteral("320:180:0:30"));
    QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join(QLatin1Char('\n'))));
    QVERIFY(messages.texts(TITLE).contains(QStringLiteral("AutoCrop scanned 1 frames.")));
    // The last title is empty: the progress text must not stay behind after the run.
    QCOMPARE(messages.texts(TITLE).last(), QString());
    // Gives late events a chance to arrive, so that a second finished signal would be noticed.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
}

void TestAutoCrop::realOutputInRandomChunks()
{
    const QString clip = letterboxClip(60);
    QVERIFY(!clip.isEmpty());
    // mplayer's own output, fed whole and in random chunks.
    ToolProcess process;
    process.setCommand(QStandardPaths::findExecutable(QStringLiteral("mplayer")),
                       {"-noframedrop", "-quiet", "-nosound", "-vo", "null", "-ao", "null", "-nosub", "-vf",
                        "cropdetect=24:2", clip});
    // The raw bytes are needed because the test cuts them into pieces itself.
    process.setCollectRawOutput(true);
    QSignalSpy done(&process, &ToolProcess::finished);
    QVERIFY(process.start());
    QVERIFY(done.wait(TestTimeouts::ms(60000)));
    QVERIFY(process.outcome().succeeded());
    const QByteArray output = process.rawOutput(ToolProcess::Channel::StandardOutput);
    // Checked first, so that a failure further down points to the reading and not to mplayer or
    // the clip.
    QVERIFY(output.contains("-vf crop=320:180:0:30"));

    // Sends the same bytes through a fresh reader and collector, in one piece for a null pointer
    // and otherwise in pieces of 1 to 39 bytes. A cut may fall inside a number, such as
    // crop=320:18 and 0:0:30; the reader has to join it again before the collector sees the line.
    const auto feed = [&output](QRandomGenerator *random) {
        // Minimums for 320x240 at the same ratios: 320 x 0.88 = 281.6, cut to 281, and 240 x 0.5 =
        // 120. The budget of 1,000 is meant not to end the reading early.
        CropAreaCollector collector(320, 240, 281, 120, 2, 1000);
        ToolOutputReader reader;
        int position = 0;
        while (position < output.size()) {
            const int size = random ? int(random->bounded(1, 40)) : output.size();
            for (const QString &line : reader.add(output.mid(position, size)))
                collector.addLine(line);
            position += size;
        }
        // Output may end without a line break; finish() hands over what is still waiting.
        for (const QString &line : reader.finish())
            collector.addLine(line);
        // The number of scanned lines is compared too, since a lost or doubled line could leave
        // the area unchanged.
        return qMakePair(collector.result(), collector.scannedLines());
    };
    const auto whole = feed(nullptr);
    QCOMPARE(whole.first, QRect(0, 30, 320, 180));
    // Makes sure that the comparison below rests on a good number of crop lines.
    QVERIFY(whole.second > 10);
    // Fixed seeds give the same cuts in each run, so a failing case can be repeated.
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        QCOMPARE(feed(&random), whole);
    }
}

void TestAutoCrop::unionKeepsPictureOfEveryFrame()
{
    // Frames show 240x200 at 40:20 and 300x160 at 10:40: the crop must hold both.
    const QString clip = crossClip();
    QVERIFY(!clip.isEmpty());
    Rig rig(clip, 30);
    // The least width is 0.5 here, 160 of 320 columns. At 0.88 it would be 281, which the picture
    // of 240 columns does not reach by itself.
    AutoCrop crop(nullptr, QStandardPaths::findExecutable(QStringLiteral("mplayer")), 100, 0.5, 0.5, 9, false, true);
    QSignalSpy finished(&crop, &AutoCrop::finished);
    crop.analyse(&rig.mediator, rig.input->stream);
    QVERIFY(finished.wait(TestTimeouts::ms(60000)));
    QVERIFY(crop.resultApplied());
    const QRect area(rig.model.getInt(QStringLiteral("cropXpos")), rig.model.getInt(QStringLiteral("cropYpos")),
                     rig.model.getInt(QStringLiteral("cropWidth")), rig.model.getInt(QStringLiteral("cropHeight")));
    QVERIFY2(area.contains(QRect(40, 20, 240, 200)), qPrintable(rig.crop()));
    QVERIFY2(area.contains(QRect(10, 40, 300, 160)), qPrintable(rig.crop()));
    // The exact union is 300x200 at 10:20. Four pixels more are allowed for blurred edges from
    // encoding; without this limit the full frame of 320x240 would pass the two checks above.
    QVERIFY2(area.width() <= 304 && area.height() <= 204, qPrintable(rig.crop()));
}

// Each row takes away one thing that analyse() needs and names the message for it.
void TestAutoCrop::refusedStarts_data()
{
    QTest::addColumn<QString>("mplayerPath");
    QTest::addColumn<bool>("withMediator");
    QTest::addColumn<bool>("withStream");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");

    QTest::newRow("no mplayer") << "" << true << true << "/m/a.mkv" << "Autocrop called with empty path to mplayer!";
    QTest::newRow("no mediator") << mplayer << false << true << "/m/a.mkv" << "Autocrop called with an empty model!";
    QTest::newRow("no stream") << mplayer << true << false << "/m/a.mkv"
                               << "VideoInfos is empty, nothing to do for autocrop,...";
    QTest::newRow("no input") << mplayer << true << true << "" << "VideoInput is empty, nothing to do for autocrop,...";
}

void TestAutoCrop::refusedStarts()
{
    QFETCH(QString, mplayerPath);
    QFETCH(bool, withMediator);
    QFETCH(bool, withStream);
    QFETCH(QString, input);
    QFETCH(QString, message);

    // The file /m/a.mkv does not have to exist, since the detection ends before anything is
    // opened.
    Rig rig(input);
    MessageRecorder messages;
    AutoCrop crop(nullptr, mplayerPath, 100, 0.88, 0.5, 9, false, true);
    QSignalSpy gui(&crop, &AutoCrop::enableTheGui);
    QSignalSpy finished(&crop, &AutoCrop::finished);
    crop.analyse(withMediator ? &rig.mediator : nullptr, withStream ? rig.input->stream : nullptr);
    // Refusals end before analyse() returns, without locking the GUI.
    QCOMPARE(finished.size(), 1);
    // False marks a detection that never started, in contrast to the failed runs below, which end
    // with true.
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(gui.isEmpty());
    // The refusals are not all of one message type, so both are searched.
    QVERIFY(messages.texts(ERROR | INFO).contains(message));
    QVERIFY(!crop.resultApplied());
}

// The words letterbox and mplayer stand for a clip and a path that the test body fills in; other
// values are used as they are.
void TestAutoCrop::failedRunsApplyNothing_data()
{
    QTest::addColumn<QString>("mplayerPath");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("error");

    QTest::newRow("mplayer missing") << "/nonexistent/mplayer" << "letterbox" << "Crop failed to start";
    // mplayer ends with 0 but decodes nothing: no crop area was seen.
    QTest::newRow("input missing") << "mplayer" << "/nonexistent/clip.mkv"
                                   << "AutoCrop: mplayer reported no crop area, nothing was changed.";
}

void TestAutoCrop::failedRunsApplyNothing()
{
    QFETCH(QString, mplayerPath);
    QFETCH(QString, input);
    QFETCH(QString, error);
    const QString clip = input == QLatin1String("letterbox") ? letterboxClip(60) : input;
    Rig rig(clip, 60);
    // Both the full frame and the detected area are 320 wide, so either of them, if written, would
    // show up against 300.
    rig.model.setValue(QStringLiteral("cropWidth"), 300);
    const QString before = rig.crop();
    MessageRecorder messages;
    const QString path = mplayerPath == QLatin1String("mplayer")
        ? QStandardPaths::findExecutable(QStringLiteral("mplayer"))
        : mplayerPath;
    AutoCrop crop(nullptr, path, 100, 0.88, 0.5, 9, false, true);
    QSignalSpy finished(&crop, &AutoCrop::finished);
    crop.analyse(&rig.mediator, rig.input->stream);
    // A program that cannot start may be reported before analyse() returns. A wait alone would
    // then miss the signal and run into the timeout.
    QVERIFY(finished.size() == 1 || finished.wait(TestTimeouts::ms(60000)));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!crop.resultApplied());
    QCOMPARE(rig.crop(), before);
    QVERIFY2(messages.texts(ERROR).contains(error), qPrintable(messages.texts(ERROR).join(QLatin1Char('\n'))));
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
}

void TestAutoCrop::abortEndsWithoutResult()
{
    // A clip long enough that the first of nine runs is still going.
    const QString clip = letterboxClip(60);
    Rig rig(clip, 60);
    const QString before = rig.crop();
    MessageRecorder messages;
    // The script prints one usable crop line and then keeps running, so the run is caught after it
    // has found something but before it ends.
    FakeTool slow(QStringLiteral("mplayer"), QStringLiteral("out [CROP] Crop area: (-vf crop=320:180:0:30).\nhang\n"));
    QVERIFY(slow.isValid());
    AutoCrop crop(nullptr, slow.path(), 10, 0.88, 0.5, 2, false, true);
    QSignalSpy finished(&crop, &AutoCrop::finished);
    crop.analyse(&rig.mediator, rig.input->stream);
    QVERIFY(crop.isRunning());
    // Waits until the crop line has been read. An earlier abort would not show that an area
    // already collected is thrown away.
    QTRY_VERIFY_WITH_TIMEOUT(messages.texts(TITLE).contains(QStringLiteral("AutoCrop scanned 1 frames.")),
                             TestTimeouts::ms(10000));
    crop.abort();
    QVERIFY(finished.wait(TestTimeouts::ms(10000)));
    QCOMPARE(finished.first().first().toBool(), true);
    // A run ended by abort() is reported in the same words as a crash.
    QVERIFY(messages.texts(ERROR).contains(QStringLiteral("Crop crashed")));
    QVERIFY(!crop.resultApplied());
    QCOMPARE(rig.crop(), before);
    // Two sections were asked for, but after the abort no further run was started.
    QCOMPARE(slow.invocations().size(), 1);
    // The progress shown in the window title is taken back.
    QCOMPARE(messages.texts(TITLE).last(), QString());
}

// The ending is the last line of the tool's script and decides how the process stops after its
// output.
void TestAutoCrop::fakeMplayerFailsAfterCropLines_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("error");
    QTest::newRow("crash") << "crash SEGV" << "Crop crashed";
    // A run that fails is no detection, whatever it printed before.
    QTest::newRow("exit code 1") << "exit 1" << "AutoCrop - exitCode 1";
}

void TestAutoCrop::fakeMplayerFailsAfterCropLines()
{
    QFETCH(QString, ending);
    QFETCH(QString, error);
    Rig rig(letterboxClip(60), 60);
    const QString before = rig.crop();
    MessageRecorder messages;
    // The crop line is a valid one and would give 320:180:0:30, so an unchanged model shows that
    // the way the process ended outweighs its output.
    FakeTool failing(QStringLiteral("mplayer"),
                     QStringLiteral("out [CROP] Crop area: (-vf crop=320:180:0:30).\n") + ending + QLatin1Char('\n'));
    QVERIFY(failing.isValid());
    AutoCrop crop(nullptr, failing.path(), 10, 0.88, 0.5, 2, false, true);
    QSignalSpy finished(&crop, &AutoCrop::finished);
    crop.analyse(&rig.mediator, rig.input->stream);
    QVERIFY(finished.wait(TestTimeouts::ms(10000)));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY2(messages.texts(ERROR).contains(error), qPrintable(messages.texts(ERROR).join(QLatin1Char('\n'))));
    QVERIFY(!crop.resultApplied());
    QCOMPARE(rig.crop(), before);
    // No later section runs after the failure.
    QCOMPARE(failing.invocations().size(), 1);
}

void TestAutoCrop::noFramesEndsWithoutResult()
{
    // An analysis that counted no frames: the first output ends the detection.
    Rig rig(letterboxClip(60), 0);
    const QString before = rig.crop();
    MessageRecorder messages;
    AutoCrop crop(nullptr, QStandardPaths::findExecutable(QStringLiteral("mplayer")), 100, 0.88, 0.5, 9, false, true);
    QSignalSpy finished(&crop, &AutoCrop::finished);
    crop.analyse(&rig.mediator, rig.input->stream);
    QVERIFY(finished.wait(TestTimeouts::ms(60000)));
    QCOMPARE(finished.first().first().toBool(), true);
    // Reported as a filtering message, so a search among the errors would not find it.
    QVERIFY(messages.texts(FILTERING).contains(QStringLiteral("found no frames!")));
    QVERIFY(!crop.resultApplied());
    QCOMPARE(rig.crop(), before);
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
}

// The rigs hold a QLabel, which needs the application object that this macro creates. The moc file
// is included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestAutoCrop)
#include "tst_autocrop.moc"
