#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/InputComparison.h"
#include "support/ProgramRun.h"
#include "support/RealInputRuns.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

// The kinds of files users have, converted by the real program as a user
// starts it ("-autoAdd addStart", offscreen, the settings scripts/run.sh
// writes: audio "auto add (all)", subtitles passed through) into mkv and
// mp4, and each result held against its input: the streams kept (subtitles
// in the file, or beside an mp4), the length of every stream, where every
// audio track first sounds and every subtitle first shows against the first
// picture, the picture and its display size and aspect as a player shows it
// (a turned track turned), the picture rate where inverse telecine changes
// it, and a clean decode. The inputs are made here with ffmpeg, mkvmerge and
// dvdauthor: variable frame rates (a camera switching rates, a phone, a
// screen recording), turned tracks, interlaced, telecined and progressive
// NTSC, DVD folders, subtitled clips, and the common containers. The
// program runs of all rows start together, a few at a time, before the rows
// are checked; rows of the same container and settings on files of
// different names share one start, each checking its own job and result.
class TestRealInputs : public EndToEndFixture
{
    Q_OBJECT

public:
    TestRealInputs()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "mencoder",
                           "dvdauthor", "lsdvd"})
    {
    }

private slots:
    void initTestCase();
    void comesOutAsItWentIn_data();
    void comesOutAsItWentIn();

private:
    using Run = RealInputRuns::Run;

    QString makeInput(const QString &name);

    RealInputRuns::Table m_table;
};

namespace {

using RealInputRuns::beep;
using RealInputRuns::lavfi;
using RealInputRuns::runTool;

// One row: the input, the output container, whether every frame stays
// (inverse telecine may drop the repeated ones) and settings beyond the
// run's own ("; "-separated).
struct Row
{
    const char *name;
    const char *input;
    const char *container;
    bool framesKept;
    const char *settings;
};

// A DVD title counts as the film only from ten minutes on unless the user
// sets no minimum; the titles here have the 20 s below which a title is a
// menu, whatever the setting.
const char *const anyDvdTitle = "GlobalDataModel/dvdTitleMinimumLength=0";
const char *const x265 = "MainTabModel/videoHandling=x265";
const char *const vp9 = "MainTabModel/videoHandling=VP8/9; VP8Model/codec=vp9; VP8Model/codecChoice=VP9";
const char *const ffmpegDecodes = "GlobalDataModel/preferFFmpeg=true";
// The interlacing check runs on every input, as the configuration offers it.
const char *const interlacingChecked = "GlobalDataModel/autoRunMPlayerIndexAnalysis=true";
const char *const xvid = "MainTabModel/videoHandling=Xvid";
const char *const proRes = "MainTabModel/videoHandling=ProRes";
const char *const passedThrough = "MainTabModel/videoHandling=passthrough";

const Row rows[] = {
    {"camera switching 25 to 60 fps, mkv", "vfr.mkv", "mkv", true, ""},
    {"camera switching 25 to 60 fps, mp4", "vfr.mkv", "mp4", true, ""},
    {"camera switching 25 to 60 fps, decoded by ffmpeg", "vfr.mkv", "mkv", true, ffmpegDecodes},
    {"camera switching 25 to 60 fps, x265, mp4", "vfr.mkv", "mp4", true, x265},
    {"camera switching 25 to 60 fps, VP9", "vfr.mkv", "mkv", true, vp9},
    {"track shown turned, mkv", "turned.mkv", "mkv", true, ""},
    {"track shown turned, mp4", "turned.mkv", "mp4", true, ""},
    {"phone: turned, variable rate, 44.1 kHz, mkv", "phone.mp4", "mkv", true, ""},
    {"phone: turned, variable rate, 44.1 kHz, mp4", "phone.mp4", "mp4", true, ""},
    {"screen recording, odd size, frames only on change", "screen.mkv", "mkv", true, ""},
    {"interlaced NTSC in ts", "interlaced.ts", "mkv", true, ""},
    // Hard telecine has no flags: the interlacing check finds the pattern.
    {"telecined NTSC in mpg", "telecined.mpg", "mkv", false, interlacingChecked},
    {"PAL DVD", "paldvd", "mkv", true, anyDvdTitle},
    {"progressive NTSC DVD, mkv", "ntscdvd", "mkv", true, anyDvdTitle},
    {"progressive NTSC DVD, mp4", "ntscdvd", "mp4", true, anyDvdTitle},
    // Without alternate reference frames: they cost vpxenc a third of its
    // time on the title's 21 s, and nothing checked here depends on them.
    {"PAL DVD to VP9", "paldvd", "mkv", true,
     "GlobalDataModel/dvdTitleMinimumLength=0; MainTabModel/videoHandling=VP8/9; VP8Model/codec=vp9; "
     "VP8Model/codecChoice=VP9; VP8Model/autoAltRef=false"},
    {"avi with mp3", "clip.avi", "mkv", true, ""},
    {"mov with 44.1 kHz aac", "clip.mov", "mp4", true, ""},
    {"webm with opus", "clip.webm", "mkv", true, ""},

    // Subtitles passed through: SRT tracks in mkv and timed text in mp4,
    // into the file or, for mp4, beside it.
    {"two SRT subtitles in mkv, mkv", "subtitled.mkv", "mkv", true, ""},
    {"two SRT subtitles in mkv, mp4", "subtitled.mkv", "mp4", true, ""},
    {"timed-text subtitle in mp4, mkv", "subtitled.mp4", "mkv", true, ""},
    {"timed-text subtitle in mp4, mp4", "subtitled.mp4", "mp4", true, ""},

    // Progressive 29.97 stays 29.97, every frame kept, also where the
    // interlacing check looks at it.
    {"progressive NTSC in mpg", "progressive.mpg", "mkv", true, ""},
    {"progressive NTSC in mpg, interlacing checked", "progressive.mpg", "mkv", true, interlacingChecked},
    // AC-3 into avi: ffmpeg muxes it (mencoder writes its rate wrong), and
    // its delay is the muxer's where delaycut is not installed.
    {"progressive NTSC in mpg with AC-3, Xvid in avi", "progressive.mpg", "avi", true, xvid},

    // A phone held upside down.
    {"phone turned half round, mkv", "upsidedown.mp4", "mkv", true, ""},
    {"phone turned half round, mp4", "upsidedown.mp4", "mp4", true, ""},

    // Variable rates where the output can't keep frame times (repeated and
    // dropped to a constant rate; passed through, shown until the next
    // frame), turned tracks passed through unchanged.
    {"camera switching 25 to 60 fps, avi", "vfr-mp3.mkv", "avi", false, ""},
    {"camera switching 25 to 60 fps, Xvid in avi", "vfr-mp3.mkv", "avi", false, xvid},
    {"camera switching 25 to 60 fps, ProRes in mov", "vfr.mkv", "mov", false, proRes},
    {"camera switching 25 to 60 fps, passed through, avi", "vfr-mp3.mkv", "avi", true, passedThrough},
    {"track shown turned, passed through, mkv", "turned.mkv", "mkv", true, passedThrough},
    {"track shown turned, passed through, mp4", "turned.mkv", "mp4", true, passedThrough},
    // Theora has no elementary stream a muxer reads: the picture is copied
    // into Matroska on its way.
    {"Ogg Theora with Vorbis, passed through, mkv", "clip.ogv", "mkv", true, passedThrough},
    // mplayer dumps the AVI's picture through libavformat: its own reader
    // writes each picture behind its length, which decodes broken.
    {"avi with mp3, passed through, mp4", "clip.avi", "mp4", true, passedThrough},
    // Debian has no tsMuxeR: ffmpeg copies the picture out of the stream.
    {"interlaced NTSC in ts, passed through, mkv", "interlaced.ts", "mkv", true, passedThrough},
};

// Inputs whose rows are about the pictures' times (variable rates, fields,
// telecine): x264 encodes them as the defaults say, in two passes that each
// read the input. The other rows are encoded in one pass, with the quickest
// motion search: at the rate factor they keep, the pictures still match the
// input's far within what the checks tell apart, at under half the time
// (the DVD titles' 21 s are most of x264's work here).
const QStringList quickMotionSearch{QStringLiteral("x264Model/subPixelPrecision=1: sad + 1pass quarterpixel"),
                                     QStringLiteral("x264Model/fullPixelPrecision=diamond"),
                                     QStringLiteral("x264Model/maxReferences=1")};
const char *const timedInputs[] = {"vfr.mkv",       "vfr-mp3.mkv",   "phone.mp4",      "screen.mkv",
                                   "interlaced.ts", "telecined.mpg", "progressive.mpg"};

// Rows whose result must show a picture rate, and the share of the input's
// pictures it keeps: inverse telecine gives the film's 23.976 back, four
// pictures of five.
struct PictureRate
{
    const char *row;
    double rate;
    double share;
};

const PictureRate pictureRates[] = {
    {"telecined NTSC in mpg", 24000.0 / 1001, 0.8},
    {"progressive NTSC in mpg", 30000.0 / 1001, 1},
    {"progressive NTSC in mpg, interlacing checked", 30000.0 / 1001, 1},
};

const PictureRate *pictureRateOf(const QString &row)
{
    for (const PictureRate &rate : pictureRates) {
        if (row == QLatin1String(rate.row))
            return &rate;
    }
    return nullptr;
}

// A DVD folder of one title authored from an MPEG program stream.
QString authorDvd(const QString &folder, const QString &mpeg, const QString &standard)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIDEO_FORMAT"), standard);
    if (!runTool(QStringLiteral("dvdauthor"), {QStringLiteral("-o"), folder, QStringLiteral("-t"), mpeg}, environment)
        || !runTool(QStringLiteral("dvdauthor"), {QStringLiteral("-o"), folder, QStringLiteral("-T")}, environment))
        return QString();
    return QFileInfo::exists(folder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB")) ? folder : QString();
}

// H.264 as the inputs carry it.
const char *const quickH264 = "-c:v libx264 -preset veryfast -pix_fmt yuv420p";

// An output of one run: the file's name and its options.
QPair<QString, QStringList> output(const QString &file, const QString &options)
{
    return qMakePair(file, options.split(QLatin1Char(' ')));
}

// The 3 s inputs of one picture source each beside a beep: one ffmpeg run
// reads the sources once and writes every one of these files (inputs: 0 to
// 4 the pictures, 5 the beep at 48 kHz, 6 at 44.1 kHz); empty where name is
// none of them.
QString threeSecondClip(const QString &name)
{
    const QStringList inputs = lavfi(QStringLiteral("testsrc2=size=160x120:rate=25:duration=3"))
                               + lavfi(QStringLiteral("testsrc2=size=160x120:rate=30000/1001:duration=3"))
                               + lavfi(QStringLiteral("testsrc2=size=321x241:rate=30:duration=3"))
                               + lavfi(QStringLiteral("testsrc2=size=720x480:rate=60000/1001:duration=3"))
                               + lavfi(QStringLiteral("testsrc2=size=720x480:rate=24000/1001:duration=3"))
                               + lavfi(beep(48000, 3)) + lavfi(beep(44100, 3));
    const QString h264 = QLatin1String(quickH264);
    const QList<QPair<QString, QStringList>> outputs{
        output(QStringLiteral("turned-stored.mkv"), QStringLiteral("-map 0:v -map 5:a ") + h264 + QStringLiteral(" -c:a aac")),
        // A window of odd size in full colour; frames only where something
        // changed: every third frame, and each frame of a burst.
        output(QStringLiteral("screen.mkv"),
               QStringLiteral("-map 2:v -map 5:a -vf select=not(mod(n\\,3))+between(n\\,30\\,45) -fps_mode vfr "
                              "-c:v libx264 -preset veryfast -pix_fmt yuv444p -c:a aac")),
        // 59.94 pictures a second woven into 29.97 interlaced frames, top field first.
        output(QStringLiteral("interlaced.ts"),
               QStringLiteral("-map 3:v -map 5:a -vf tinterlace=interleave_top,setfield=tff -c:v mpeg2video "
                              "-flags +ildct+ilme -top 1 -b:v 4000k -aspect 4:3 -c:a ac3")),
        // Film at 23.976 fps pulled down to 29.97 interlaced frames.
        output(QStringLiteral("telecined.mpg"),
               QStringLiteral("-map 4:v -map 5:a -vf telecine=first_field=top,setfield=tff -c:v mpeg2video "
                              "-flags +ildct+ilme -top 1 -b:v 4000k -aspect 4:3 -c:a ac3 -f vob")),
        output(QStringLiteral("clip.avi"),
               QStringLiteral("-map 0:v -map 5:a -c:v mpeg4 -vtag XVID -q:v 4 -c:a libmp3lame -b:a 128k")),
        output(QStringLiteral("clip.mov"), QStringLiteral("-map 1:v -map 6:a ") + h264 + QStringLiteral(" -c:a aac")),
        output(QStringLiteral("clip.webm"),
               QStringLiteral("-map 0:v -map 5:a -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 500k -c:a libopus")),
        output(QStringLiteral("clip.ogv"), QStringLiteral("-map 0:v -map 6:a -c:v libtheora -q:v 6 -c:a libvorbis")),
    };
    return TestMedia::makeClipOf(inputs, outputs, name);
}

// The 2 s inputs, one run for all as above (inputs: 0 to 2 the pictures, 3
// the beep at 48 kHz, 4 at 44.1 kHz, 5 and 6 an English and a German SRT).
QString twoSecondClip(const QString &name)
{
    // Two SRT tracks (English from 0.5 s, German from 0.7 s) in mkv, the
    // English one as timed text in mp4.
    const QString english = TestMedia::auxiliaryFile(
        QStringLiteral("realinputs_en.srt"),
        "1\n00:00:00,500 --> 00:00:01,200\nHello\n\n2\n00:00:01,400 --> 00:00:01,900\nAgain\n");
    const QString german = TestMedia::auxiliaryFile(QStringLiteral("realinputs_de.srt"),
                                                    "1\n00:00:00,700 --> 00:00:01,500\nHallo\n");
    if (english.isEmpty() || german.isEmpty())
        return QString();
    const QStringList inputs = lavfi(QStringLiteral("testsrc2=size=160x120:rate=25:duration=2"))
                               + lavfi(QStringLiteral("testsrc2=size=352x240:rate=30000/1001:duration=2"))
                               + lavfi(QStringLiteral("testsrc2=size=160x120:rate=30:duration=2"))
                               + lavfi(beep(48000, 2)) + lavfi(beep(44100, 2))
                               + QStringList{QStringLiteral("-i"), english, QStringLiteral("-i"), german};
    const QString h264 = QLatin1String(quickH264);
    const QList<QPair<QString, QStringList>> outputs{
        output(QStringLiteral("subtitled.mkv"),
               QStringLiteral("-map 0:v -map 3:a -map 5:s ") + h264
                   + QStringLiteral(" -c:a aac -map 6:s -c:s srt -metadata:s:s:0 language=eng "
                                    "-metadata:s:s:1 language=ger")),
        output(QStringLiteral("subtitled.mp4"),
               QStringLiteral("-map 0:v -map 3:a -map 5:s ") + h264
                   + QStringLiteral(" -c:a aac -c:s mov_text -metadata:s:s:0 language=eng")),
        // Progressive 29.97 fps MPEG-2 with AC-3, as a camcorder or a DVD
        // title copied into one file has it.
        output(QStringLiteral("progressive.mpg"),
               QStringLiteral("-map 1:v -map 3:a -c:v mpeg2video -b:v 2000k -aspect 4:3 -c:a ac3 -f vob")),
        output(QStringLiteral("upsidedown-stored.mkv"), QStringLiteral("-map 2:v -map 4:a ") + h264 + QStringLiteral(" -c:a aac")),
    };
    return TestMedia::makeClipOf(inputs, outputs, name);
}

} // namespace

QString TestRealInputs::makeInput(const QString &name)
{
    const QString folder = m_table.inputs.path();
    const QString h264 = QLatin1String(quickH264);
    // Cached by TestMedia: ffmpeg's part of each input is made once per build folder.
    auto clip = [](const QString &file, const QStringList &arguments) { return TestMedia::makeClip(file, arguments); };
    const QStringList aac48 = lavfi(beep(48000, 3));
    // Pictures of 160x120 where no standard fixes the size: the rows are
    // about times, turns, fields and containers, and each of the encoders
    // the rows run works through every pixel of them.

    if (name == QLatin1String("vfr.mkv")) {
        // 1.5 s at 25 fps, then 1.5 s at 60 fps, in one stream.
        const QString made = clip(name, lavfi(QStringLiteral("testsrc2=size=160x120:rate=25:duration=1.5"))
                                            + lavfi(QStringLiteral("testsrc2=size=160x120:rate=60:duration=1.5"))
                                            + aac48
                                            + (QStringLiteral("-filter_complex [0:v][1:v]concat=n=2:v=1:a=0[v] "
                                                              "-map [v] -map 2:a -fps_mode vfr ")
                                               + h264 + QStringLiteral(" -c:a aac"))
                                                  .split(QLatin1Char(' ')));
        return made;
    }
    if (name == QLatin1String("turned.mkv") || name == QLatin1String("phone.mp4")) {
        const bool phone = name == QLatin1String("phone.mp4");
        // A phone: 30 fps that drops to 15 when the light is low, AAC at
        // 44.1 kHz, held upright (the track asks to be turned clockwise).
        const QString stored =
            phone ? clip(QStringLiteral("phone-stored.mkv"),
                         lavfi(QStringLiteral("testsrc2=size=160x120:rate=30:duration=1.5"))
                             + lavfi(QStringLiteral("testsrc2=size=160x120:rate=15:duration=1.5"))
                             + lavfi(beep(44100, 3))
                             + (QStringLiteral("-filter_complex [0:v][1:v]concat=n=2:v=1:a=0[v] "
                                               "-map [v] -map 2:a -fps_mode vfr ")
                                + h264 + QStringLiteral(" -c:a aac"))
                                   .split(QLatin1Char(' ')))
                  : threeSecondClip(QStringLiteral("turned-stored.mkv"));
        if (stored.isEmpty())
            return QString();
        // Matroska's roll turns counter-clockwise: -90 is a clockwise quarter
        // turn, as phones ask for it; 90 the other way.
        const QString turned = QDir(folder).filePath(phone ? QStringLiteral("phone-turned.mkv") : name);
        if (!runTool(QStringLiteral("mkvmerge"),
                     {QStringLiteral("-q"), QStringLiteral("-o"), turned, QStringLiteral("--projection-pose-roll"),
                      phone ? QStringLiteral("0:-90") : QStringLiteral("0:90"), stored}))
            return QString();
        if (!phone)
            return turned;
        // ffmpeg writes the turn into the mp4's display matrix.
        const QString mp4 = QDir(folder).filePath(name);
        return runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                  turned, QStringLiteral("-c"), QStringLiteral("copy"), mp4})
                   ? mp4
                   : QString();
    }
    if (name == QLatin1String("screen.mkv") || name == QLatin1String("interlaced.ts")
        || name == QLatin1String("telecined.mpg"))
        return threeSecondClip(name);
    if (name == QLatin1String("paldvd") || name == QLatin1String("ntscdvd")) {
        // Titles shorter than 20 s are taken for menus; the DVD's small
        // picture size keeps the title quick to encode.
        const bool pal = name == QLatin1String("paldvd");
        const QString size = pal ? QStringLiteral("352x288") : QStringLiteral("352x240");
        const QString mpeg =
            clip(name + QStringLiteral(".mpg"),
                 lavfi((pal ? QStringLiteral("testsrc2=size=%1:rate=25:duration=21")
                            : QStringLiteral("testsrc2=size=%1:rate=30000/1001:duration=21"))
                           .arg(size))
                     + lavfi(beep(48000, 21))
                     + (QStringLiteral("-target ") + (pal ? QStringLiteral("pal-dvd") : QStringLiteral("ntsc-dvd"))
                        + QStringLiteral(" -s ") + size + QStringLiteral(" -aspect 4:3 -b:v 1000k -c:a ac3 -b:a 192k"))
                           .split(QLatin1Char(' ')));
        if (mpeg.isEmpty())
            return QString();
        m_table.references.insert(name, mpeg);
        return authorDvd(QDir(folder).filePath(name), mpeg, pal ? QStringLiteral("PAL") : QStringLiteral("NTSC"));
    }
    if (name.startsWith(QLatin1String("clip.")))
        return threeSecondClip(name);
    if (name == QLatin1String("subtitled.mkv") || name == QLatin1String("subtitled.mp4")
        || name == QLatin1String("progressive.mpg"))
        return twoSecondClip(name);
    if (name == QLatin1String("upsidedown.mp4")) {
        // A phone held upside down: the mp4's display matrix turns the
        // picture half round.
        const QString stored = twoSecondClip(QStringLiteral("upsidedown-stored.mkv"));
        const QString turned = QDir(folder).filePath(QStringLiteral("upsidedown-turned.mkv"));
        const QString mp4 = QDir(folder).filePath(name);
        if (stored.isEmpty()
            || !runTool(QStringLiteral("mkvmerge"), {QStringLiteral("-q"), QStringLiteral("-o"), turned,
                                                     QStringLiteral("--projection-pose-roll"), QStringLiteral("0:180"),
                                                     stored})
            || !runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                   turned, QStringLiteral("-c"), QStringLiteral("copy"), mp4}))
            return QString();
        return mp4;
    }
    // A camera switching rates with MP3 sound, which avi takes.
    if (name == QLatin1String("vfr-mp3.mkv")) {
        return clip(name, lavfi(QStringLiteral("testsrc2=size=160x90:rate=25:duration=1"))
                              + lavfi(QStringLiteral("testsrc2=size=160x90:rate=60:duration=1")) + lavfi(beep(48000, 2))
                              + (QStringLiteral("-filter_complex [0:v][1:v]concat=n=2:v=1:a=0[v] -map [v] -map 2:a "
                                                "-fps_mode vfr ")
                                 + h264 + QStringLiteral(" -c:a libmp3lame -b:a 128k"))
                                    .split(QLatin1Char(' ')));
    }
    qWarning("no recipe for %s", qPrintable(name));
    return QString();
}

void TestRealInputs::initTestCase()
{
    if (!prepare())
        return;
    const QString problem = m_table.makeInputs(rows, [this](const QString &name) { return makeInput(name); });
    m_table.shareStarts = true;
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    for (const Row &row : rows) {
        Run &run = m_table.addRun(row.name, row.input, row.container, row.settings);
        // A picture passed through is not encoded: the encoder's settings
        // would only keep its row from sharing a start with the timed
        // inputs passed through.
        if (!RealInputRuns::isOneOf(row.input, timedInputs) && qstrcmp(row.settings, passedThrough) != 0)
            run.settings << RealInputRuns::x264OnePass << quickMotionSearch;
    }
    m_table.runAll();
}

void TestRealInputs::comesOutAsItWentIn_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("framesKept");
    int index = 0;
    for (const Row &row : rows)
        QTest::newRow(row.name) << index++ << row.framesKept;
}

void TestRealInputs::comesOutAsItWentIn()
{
    QFETCH(int, index);
    QFETCH(bool, framesKept);
    QVERIFY(size_t(index) < m_table.runs.size());
    const Run &run = *m_table.runs.at(size_t(index));
    QVERIFY2(run.closed() && run.jobFinished(), run.console.right(3000).constData());
    const QString output = run.output();
    QVERIFY2(!output.isEmpty(), run.console.right(3000).constData());
    // The interlacing check, where it runs, is asked for the stream it was
    // handed, never before it has one.
    QVERIFY2(!run.console.contains("current video stream is NULL"), run.console.right(3000).constData());
    // A disc's title has no one file the result check could compare with:
    // the job says so, in place of naming no source at all.
    if (QByteArray(rows[index].input).endsWith("dvd"))
        QVERIFY2(run.console.contains("its sync could not be checked: the source is a title of the disc in "),
                 run.console.right(3000).constData());

    const InputComparison::MediaFacts input = InputComparison::read(run.reference);
    const InputComparison::MediaFacts result = InputComparison::read(output);
    const QStringList differences = InputComparison::differences(input, result);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n"))));
    if (framesKept) {
        // Every picture once: none repeated to fill a constant rate, none dropped.
        const int in = input.ofType(QStringLiteral("video")).value(0).packets;
        const int out = result.ofType(QStringLiteral("video")).value(0).packets;
        QVERIFY2(qAbs(in - out) <= 1, qPrintable(QStringLiteral("%1 pictures, input %2").arg(out).arg(in)));
    }
    if (const PictureRate *expected = pictureRateOf(run.name)) {
        const InputComparison::StreamFacts in = input.ofType(QStringLiteral("video")).value(0);
        const InputComparison::StreamFacts out = result.ofType(QStringLiteral("video")).value(0);
        const double share = in.packets > 0 ? double(out.packets) / in.packets : 0;
        QVERIFY2(qAbs(out.frameRate() / expected->rate - 1) < 0.01 && qAbs(share - expected->share) < 0.03,
                 qPrintable(QStringLiteral("%1 pictures in %2 s (%3 a second), input %4 in %5 s")
                                .arg(out.packets)
                                .arg(out.duration)
                                .arg(out.frameRate(), 0, 'f', 3)
                                .arg(in.packets)
                                .arg(in.duration)));
    }
}

QTEST_GUILESS_MAIN(TestRealInputs)
#include "tst_realinputs.moc"
