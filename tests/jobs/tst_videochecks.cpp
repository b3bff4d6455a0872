/*
 * Checks the rules that refuse or remark on video settings, comparing the returned text word for
 * word; an empty string means that the request passes. A row is a list of settings that
 * VideoCheckCase lays over passing defaults and turns into models, a stream, tool versions and
 * perhaps a script generator, and its run() hands these to checkVideoSettings. Only one refusal
 * comes back, so rows that break two rules also pin the order of the rules. Other tests call the
 * version parsers, the passthrough container rule and the pulldown step directly, or record the
 * messages and the script request. The resource tables have to be loaded before any of this runs.
 */
#include "calls/DecoderCallFixture.h" // RecordingScriptGenerator
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/tables/ResourceTables.h"
#include "jobs/checks/BluRayRules.h"
#include "jobs/checks/PassthroughRules.h"
#include "jobs/checks/VideoChecks.h"
#include "support/CommandRun.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Starts with a line break because bluRayRefusal() appends it directly to the sentence with the
// rate. The comparison is exact, so the \r\n pairs count as much as the words.
const QString blurayHint = QStringLiteral("\r\nFor infos about blu-ray restrictions visit: "
                                          "https://en.wikipedia.org/wiki/Blu-ray#Video\r\n"
                                          "For infos about avc-hd restrictions visit: "
                                          "https://en.wikipedia.org/wiki/AVCHD");

// One request's settings. Settings are "prefix:name=value": m main tab,
// f filtering, s stream, x x264, v Xvid, c CUDA, p VP8/9, d DivX265, g global;
// and the tool texts "mp4box=", "mkvmerge=", "tsmuxer=", "input=" (the
// stream's file), "script=" (a generator that returns that script) and
// "nostream". Defaults describe an x264 encode into mkv that passes, with
// MP4Box installed ("g:MP4Box=" empties its path: ffmpeg muxes mp4).
struct VideoCheckCase
{
    // The rules get pointers to these models from run(), so the request object has to stay alive
    // while the check runs. Every request builds its own set, which keeps one row's settings out
    // of the next.
    GenericModel main{QStringLiteral("MainTabModel")};
    GenericModel filtering{QStringLiteral("FilteringModel")};
    GenericModel x264{QStringLiteral("x264Model")};
    GenericModel xvid{QStringLiteral("xvidModel")};
    GenericModel cuda{QStringLiteral("cudaH264Model")};
    GenericModel vp8{QStringLiteral("VP8Model")};
    GenericModel divX265{QStringLiteral("DivX265Model")};
    GenericModel global{QStringLiteral("GlobalDataModel")};
    QObject streamOwner;
    // Stays null with "nostream"; a test that touches the stream itself, as scriptRequest() does,
    // must not use that setting.
    StreamNode *stream = nullptr;
    // Null unless a "script=" setting is given. No generator and a generator that returns an empty
    // script are two different cases for the decoder rules, and both have rows.
    std::unique_ptr<RecordingScriptGenerator> generator;
    // The default tool versions lie above the limits tested below: revision 5619 against 5092 for
    // MP4Box, 7400 against 700 for mkvmerge and 2.6.12 against 2.5.5 for tsMuxeR. A row about an
    // old tool therefore has to name its version.
    QString mp4Box = QStringLiteral("0.5.2-DEV-rev5619M");
    QString mkvmerge = QStringLiteral("v74.0.0 ('You Oughta Know') 64-bit");
    QString tsMuxeR = QStringLiteral("2.6.12");

    // Works in two passes. The loop sorts the settings into models, tool texts and stream values;
    // the stream is built afterwards, since its file name and values may stand anywhere in the
    // list.
    explicit VideoCheckCase(const QStringList &settings)
    {
        QString input = QStringLiteral("/media/in/clip.mkv");
        bool withStream = true;
        // These defaults also decide the type of a field: the names listed here are created as
        // string fields, and a row's own value then replaces the text in the existing field.
        QStringList values = {QStringLiteral("m:videoHandling=x264"),
                              QStringLiteral("m:output=/media/out/clip.mkv"),
                              QStringLiteral("f:codec=x264"),
                              QStringLiteral("f:outputWidth=1920"),
                              QStringLiteral("f:outputHeight=1080"),
                              QStringLiteral("f:outputFramerate=23.976"),
                              QStringLiteral("f:scanorder=progressive"),
                              QStringLiteral("f:deinterlacer=Yadif - fast"),
                              QStringLiteral("f:hardware_value=unrestricted"),
                              QStringLiteral("v:resolutionRestriction=8196x8196"),
                              QStringLiteral("p:codecChoice=VP8"),
                              QStringLiteral("d:videoFramerate=25"),
                              QStringLiteral("g:defaultTempPath=/media/temp"),
                              QStringLiteral("g:MP4Box=/usr/bin/MP4Box"),
                              QStringLiteral("s:Format=AVC"),
                              QStringLiteral("s:Codec=V_MPEG4/ISO/AVC"),
                              QStringLiteral("s:width=1920"),
                              QStringLiteral("s:height=1080")};
        // The row's settings come after the defaults, so the later value wins. With
        // "f:outputWidth=1918" the field is first created with 1920 and then set to 1918.
        values += settings;
        // Keeps the order of the settings and does not drop repeated names: a row with
        // "s:Format=HEVC" leaves both AVC and HEVC here, HEVC last.
        QList<QPair<QString, QString>> streamValues;
        for (const QString &setting : qAsConst(values)) {
            if (setting == QLatin1String("nostream")) {
                withStream = false;
                continue;
            }
            // Splits at the first equals sign, so a value may itself contain one. "s:Format=" is
            // valid and gives an empty value.
            const int equals = setting.indexOf(QLatin1Char('='));
            // Catches a mistyped row, such as one without an equals sign, and prints it. On
            // failure the macro returns from this constructor, before the stream is created.
            QVERIFY2(equals > 0, qPrintable(setting));
            const QString key = setting.left(equals);
            const QString value = setting.mid(equals + 1);
            if (key == QLatin1String("mp4box"))
                mp4Box = value;
            else if (key == QLatin1String("mkvmerge"))
                mkvmerge = value;
            else if (key == QLatin1String("tsmuxer"))
                tsMuxeR = value;
            else if (key == QLatin1String("input"))
                input = value;
            else if (key == QLatin1String("script")) {
                // Created even when the script text is empty, because "script=" has to mean a
                // generator that answers with nothing, not a missing generator.
                generator = std::make_unique<RecordingScriptGenerator>();
                generator->setScript(value);
            } else if (key.startsWith(QLatin1String("s:")))
                streamValues.append({key.mid(2), value});
            else
                set(model(key.at(0)), key.mid(2), value);
        }
        // Built after the loop so that "input=" has had its say on the file name, whatever its
        // place in the list.
        if (withStream) {
            stream = new StreamNode(&streamOwner, input);
            stream->setData(QStringLiteral("Video"), new DataNode(QStringLiteral("Video")));
            for (const auto &value : qAsConst(streamValues))
                stream->addString(value.first, value.second);
        }
    }

    // Maps the letter before the colon to a model. A letter without its own case, 'g' included,
    // ends at the global model, so a wrong letter in a row does not fail by itself; it just sets a
    // field there.
    VidraxModel &model(QChar prefix)
    {
        switch (prefix.toLatin1()) {
        case 'm': return main;
        case 'f': return filtering;
        case 'x': return x264;
        case 'v': return xvid;
        case 'c': return cuda;
        case 'p': return vp8;
        case 'd': return divX265;
        default: return global;
        }
    }

    // Updates a field that exists and creates one that does not. The first value decides the type:
    // "true" and "false" make a bool field, and anything else, numbers included, makes a string
    // field.
    static void set(VidraxModel &model, const QString &name, const QString &value)
    {
        if (model.hasField(name)) {
            model.set(name, QStringLiteral("value"), value);
        } else if (value == QLatin1String("true") || value == QLatin1String("false")) {
            model.addBoolField(name, value == QLatin1String("true"));
        } else {
            model.addStringField(name, value);
        }
    }

    // Runs the whole rule chain once and returns the first refusal, or an empty string. The
    // mkvmerge text is turned into two arguments, the number (7400 for the default) and the answer
    // on HEVC, because the rules take both and their limits differ.
    QString run()
    {
        return checkVideoSettings(&main, &filtering, stream, &x264, &xvid, &cuda, &vp8, &divX265, mp4Box,
                                  mkvmergeVersionNumber(mkvmerge), &global, generator.get(),
                                  mkvmergeHandlesHevc(mkvmerge), tsMuxeR);
    }
};

// Turns one literal into a settings list. Empty parts are dropped, so a literal may end in '|', as
// the shared prefixes do; a setting's value cannot contain that character.
QStringList list(const char *settings)
{
    return QString::fromUtf8(settings).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// The flags that switch on the Blu-ray/AVCHD frame-rate rules for a row. Added to the defaults
// they still describe a passing request: 1920x1080, progressive, 23.976.
const char *restricted = "f:hardware_value=Blu-ray/AVCHD|f:hardware_restriction=true|f:avcCodec=true|";

// Takes the rate as text because the message shows it as the rules see it, which after a pulldown
// is the changed rate: 24 with triple pulldown is reported as 72.
QString bluRayRefusal(const QString &rate)
{
    return QStringLiteral("Current output frame rate %1 is not allowed.").arg(rate) + blurayHint;
}

} // namespace

// QtTest pairs each slot with the slot of the same name plus "_data" and calls it once per row.
// Each call builds a fresh request, so the rows do not depend on one another.
class TestVideoChecks : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test and its rows. A test added here can therefore
    // count on the tables.
    void initTestCase() { loadResources(); } // the extension lists and QTGMC tables

    // The extension is matched without regard to case. Some extensions could belong to two
    // containers, and those rows fix which list is asked first.
    void outputContainer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("container");
        QTest::newRow("upper-case mkv") << "/out/Film.MKV" << "mkv";
        QTest::newRow("raw h264") << "/out/a.264" << "raw";
        QTest::newRow("m4v is raw before mp4") << "/out/a.m4v" << "raw";
        QTest::newRow("mov before mp4 list") << "/out/a.MOV" << "mov";
        QTest::newRow("mp4") << "/out/a.mp4" << "mp4";
        QTest::newRow("webm before matroska list") << "/out/a.webm" << "webm";
        QTest::newRow("m2ts") << "/out/a.M2TS" << "m2ts";
        QTest::newRow("avi") << "/out/a.avi" << "avi";
        // An unlisted extension, a path without one and an empty path all give mp4, so the
        // function has an answer for any input and callers get no empty container name.
        QTest::newRow("unknown extension") << "/out/a.xyz" << "mp4";
        QTest::newRow("no extension") << "/out/film" << "mp4";
        QTest::newRow("empty") << "" << "mp4";
    }
    void outputContainer()
    {
        QFETCH(QString, path);
        QFETCH(QString, container);
        QCOMPARE(outputContainerOf(path), container);
    }

    // With several outputs, the stream's rules judge the current source's
    // own output, the encoder's rules every output.
    void severalOutputs_data()
    {
        // An output setting may hold several paths with " :*: " between them. The ProRes rows
        // change just the source number and show which path was picked, as mov takes ProRes and
        // mkv does not.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("expected");
        const char *prores = "m:videoHandling=passthrough|s:Format=ProRes|m:output=/o/a.mov :*: /o/b.mkv|";
        const QString nonMov = QStringLiteral("prores is not supported as video inside a non-mov container!");
        // Source numbers count from 1: 1 picks /o/a.mov here.
        QTest::newRow("prores copy, first source into mov") << list(prores) + list("m:currentSourceTitle=1")
                                                            << QString();
        // 2 picks /o/b.mkv, which cannot take the ProRes copy.
        QTest::newRow("prores copy, second source into mkv") << list(prores) + list("m:currentSourceTitle=2")
                                                             << nonMov;
        // 0 stands for no source chosen yet and must not index before the start of the list.
        QTest::newRow("prores copy, unset source takes the first") << list(prores) + list("m:currentSourceTitle=0")
                                                                   << QString();
        // 7 is past the two outputs and falls back to the first path instead of reading beyond the
        // list.
        QTest::newRow("prores copy, source past the list takes the first")
            << list(prores) + list("m:currentSourceTitle=7") << QString();
        // The first and third outputs would pass. The refusal shows that the encoder rule goes on
        // past the first path and is not content with the last.
        QTest::newRow("vp9, the second output is avi")
            << list("m:videoHandling=VP8/9|p:codecChoice=VP9|m:output=/o/a.mkv :*: /o/b.avi :*: /o/c.webm")
            << "VP9 is only allowed as raw or inside a mkv or webm container!";
        QTest::newRow("vp9 into mkv and webm")
            << list("m:videoHandling=VP8/9|p:codecChoice=VP9|m:output=/o/a.mkv :*: /o/c.webm") << QString();
        // The bad path comes last here, after two good ones. tsMuxeR 2.5.4 is just below the
        // version from which HEVC into m2ts is accepted.
        QTest::newRow("x265, the last output is m2ts with an old tsMuxeR")
            << list("m:videoHandling=x265|f:codec=x265|m:output=/o/a.mkv :*: /o/b.mp4 :*: /o/c.m2ts|tsmuxer=2.5.4")
            << "MPEG-4 HEVC contend is only supported as raw output or inside a mkv or mp4 container!";
    }
    void severalOutputs()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, expected);
        VideoCheckCase request(settings);
        QCOMPARE(request.run(), expected);
    }

    // Most rows differ from the defaults in one or two settings, so the refusal can be traced to
    // them. Rows often come in pairs, one on each side of a limit; when a limit moves, both need a
    // look.
    void firstRefusal_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("expected");

        // skipping
        QTest::newRow("ignore skips everything")
            << list("m:videoHandling=ignore|m:DVDSupport=true|f:enforceFFmpegAsDecoder=true") << QString();
        // Carries the same DVD and ffmpeg flags that are refused further down when a stream is
        // present, so an empty result means that the rules were skipped, not that they found
        // nothing.
        QTest::newRow("no stream skips everything")
            << list("nostream|m:DVDSupport=true|f:enforceFFmpegAsDecoder=true") << QString();
        QTest::newRow("defaults pass") << QStringList() << QString();

        // VP8/VP9 containers
        QTest::newRow("vp8 into webm, old mkvmerge")
            << list("m:videoHandling=VP8/9|m:output=/o/a.webm|mkvmerge=6.4.0") << QString();
        // 6.5.0 becomes 650 and is the lowest version tested that may put VP9 into webm.
        QTest::newRow("vp9 into webm, mkvmerge 6.5.0")
            << list("m:videoHandling=VP8/9|p:codecChoice=VP9|m:output=/o/a.webm|mkvmerge=6.5.0") << QString();
        // 6.4.1 becomes 641 and is too old. The message then leaves webm out of the containers it
        // offers, so the text depends on the tool version as well as on the codec.
        QTest::newRow("vp9 into webm, mkvmerge 6.4.1")
            << list("m:videoHandling=VP8/9|p:codecChoice=VP9|m:output=/o/a.webm|mkvmerge=6.4.1")
            << "VP9 is only allowed as raw or inside a mkv container!";
        // With the default mkvmerge the same rule names webm too.
        QTest::newRow("vp9 into m2ts")
            << list("m:videoHandling=VP8/9|p:codecChoice=VP9|m:output=/o/a.m2ts")
            << "VP9 is only allowed as raw or inside a mkv or webm container!";
        QTest::newRow("vp8 into mp4")
            << list("m:videoHandling=VP8/9|m:output=/o/a.mp4")
            << "VP8 is only allowed as raw or inside a webm or mkv container!";
        QTest::newRow("vp9 raw") << list("m:videoHandling=VP8/9|p:codecChoice=VP9|m:output=/o/a.vp9") << QString();

        // HEVC and Matroska: the installed mkvmerge decides
        QTest::newRow("x265 into mkv, mkvmerge 74")
            << list("m:videoHandling=x265|f:codec=x265") << QString();
        // For encoding to HEVC the limit lies at 7.0.0: 641 and 691 are refused, 700 passes.
        // Copying an HEVC stream has its own, lower limit, tested in the passthrough rows.
        QTest::newRow("x265 into mkv, mkvmerge 6.4.1")
            << list("m:videoHandling=x265|f:codec=x265|mkvmerge=6.4.1")
            << "Official MkvToolnix does not support HEVC atm.!\r\nYou need to use Vusks mkvtoolnix tools!";
        QTest::newRow("x265 into mkv, mkvmerge 6.9.1")
            << list("m:videoHandling=x265|f:codec=x265|mkvmerge=6.9.1")
            << "Official MkvToolnix does not support HEVC atm.!\r\nYou need to use Vusks mkvtoolnix tools!";
        QTest::newRow("x265 into mkv, mkvmerge 7.0.0")
            << list("m:videoHandling=x265|f:codec=x265|mkvmerge=7.0.0") << QString();
        // Without a version text the number is 0 and the HEVC answer is false, so a missing
        // mkvmerge is treated like one that is too old.
        QTest::newRow("kvazaar into mkv, no mkvmerge")
            << list("m:videoHandling=Kvazaar|f:codec=Kvazaar|mkvmerge=")
            << "Official MkvToolnix does not support HEVC atm.!\r\nYou need to use Vusks mkvtoolnix tools!";

        // mp4 output
        QTest::newRow("kvazaar into mp4, MP4Box rev5000")
            << list("m:videoHandling=Kvazaar|f:codec=Kvazaar|m:output=/o/a.mp4|mp4box=0.5.1-DEV-rev5000")
            << "Mp4Box requires rev5092+ too support muxing Kvazaars output!";
        QTest::newRow("prores into mp4")
            << list("m:videoHandling=ProRes|m:output=/o/a.mp4") << "ProRes video output is not allowed for .mp4 output!";
        QTest::newRow("x264 cbr-hd into mp4")
            << list("x:cbrHD=true|m:output=/o/a.mp4") << "cbr-hd video output is not allowed for .mp4 output!";
        // The counterpart to the row above: cbr-hd is refused because of the mp4 container, not
        // because of the encoder.
        QTest::newRow("x264 cbr-hd into mkv") << list("x:cbrHD=true") << QString();
        QTest::newRow("interlaced divx265 into mp4")
            << list("m:videoHandling=DivX265|f:outputInterlaced=true|m:output=/o/a.mp4")
            << "DivX265 does not support interlaced encoding, you need to deinterlace.";
        // 0.4.5 is a version without a "rev" part, which counts as unknown.
        QTest::newRow("x265 into mp4, MP4Box without revision")
            << list("m:videoHandling=x265|f:codec=x265|m:output=/o/a.mp4|mp4box=0.4.5")
            << "Your Mp4Box version seems to be too old to handle MPEG-4 AVC content!";
        // The version is empty but the path to MP4Box is still set, so the tool counts as
        // installed and its unknown version refuses the request. The rows without MP4Box empty the
        // path as well.
        QTest::newRow("x265 into mp4, MP4Box of unknown version")
            << list("m:videoHandling=x265|f:codec=x265|m:output=/o/a.mp4|mp4box=")
            << "Your Mp4Box version seems to be too old to handle MPEG-4 AVC content!";
        // The revision here is 0, far below the old limits. It passes since releases from GPAC 1.0
        // on are judged by their version number, not by the revision.
        QTest::newRow("x265 into mp4, GPAC 2.2 MP4Box")
            << list("m:videoHandling=x265|f:codec=x265|m:output=/o/a.mp4|mp4box=2.2.1-rev0-gb34e3851-release-2.2")
            << QString();
        // No MP4Box: ffmpeg muxes the mp4 and no MP4Box rule may refuse.
        QTest::newRow("x265 into mp4, no MP4Box")
            << list("m:videoHandling=x265|f:codec=x265|m:output=/o/a.mp4|mp4box=|g:MP4Box=") << QString();
        // A path of blanks has to count as no path; otherwise the empty version would refuse the
        // request.
        QTest::newRow("x265 into mp4, MP4Box path of blanks")
            << list("m:videoHandling=x265|f:codec=x265|m:output=/o/a.mp4|mp4box=|g:MP4Box=  ") << QString();
        QTest::newRow("kvazaar into mp4, no MP4Box")
            << list("m:videoHandling=Kvazaar|f:codec=Kvazaar|m:output=/o/a.mp4|mp4box=|g:MP4Box=") << QString();
        QTest::newRow("divx265 into mp4, no MP4Box")
            << list("m:videoHandling=DivX265|m:output=/o/a.mp4|mp4box=|g:MP4Box=") << QString();
        // The frame-rate rule belongs to DivX265 in mp4, not to MP4Box, so it still applies when
        // ffmpeg does the muxing.
        QTest::newRow("divx265 at 29.9 into mp4, no MP4Box")
            << list("m:videoHandling=DivX265|d:videoFramerate=29.9|m:output=/o/a.mp4|mp4box=|g:MP4Box=")
            << "29.9fps is not supported by DivX265!";
        // cbr-hd in mp4 is likewise refused whichever tool muxes.
        QTest::newRow("x264 cbr-hd into mp4, no MP4Box")
            << list("x:cbrHD=true|m:output=/o/a.mp4|mp4box=|g:MP4Box=")
            << "cbr-hd video output is not allowed for .mp4 output!";
        QTest::newRow("x265 into mkv and mp4, no MP4Box")
            << list("m:videoHandling=x265|f:codec=x265|m:output=/o/a.mkv :*: /o/b.mp4|mp4box=|g:MP4Box=")
            << QString();
        // This row and the next two show that the rate is compared with a small tolerance: 29.97,
        // 29.970001 and 30000/1001 = 29.97002997 are taken as the same rate, while 29.9 is 0.07
        // away and is refused.
        QTest::newRow("divx265 at 29.97 into mp4")
            << list("m:videoHandling=DivX265|d:videoFramerate=29.97|m:output=/o/a.mp4") << QString();
        QTest::newRow("divx265 at the exact NTSC rate into mp4")
            << list("m:videoHandling=DivX265|d:videoFramerate=29.97002997|m:output=/o/a.mp4") << QString();
        QTest::newRow("divx265 at 29.970001 into mp4")
            << list("m:videoHandling=DivX265|d:videoFramerate=29.970001|m:output=/o/a.mp4") << QString();
        QTest::newRow("divx265 at 29.9 into mp4")
            << list("m:videoHandling=DivX265|d:videoFramerate=29.9|m:output=/o/a.mp4")
            << "29.9fps is not supported by DivX265!";
        // 12.5 would not be noticed if the rule ran for mkv too and happened to allow it; the row
        // records that rates outside mp4 output are left alone.
        QTest::newRow("divx265 at 12.5 into mkv is not checked")
            << list("m:videoHandling=DivX265|d:videoFramerate=12.5") << QString();
        // Each encoder has its own interlace flag: x264 also counts the fake one, Xvid reads
        // xvidInterlaced and CUDA reads interlaced in its own model. The "(2)" in the text marks
        // the encoding rule; the copy rule answers with "(1)".
        QTest::newRow("itunes with interlaced x264")
            << list("g:itunesCompatible=true|x:fakeInterlaced=true|m:output=/o/a.mp4")
            << "iTunes&Co only support progressive output(2)!";
        QTest::newRow("itunes with interlaced xvid")
            << list("m:videoHandling=Xvid|f:codec=Xvid|g:itunesCompatible=true|v:xvidInterlaced=true|m:output=/o/a.mp4")
            << "iTunes&Co only support progressive output(2)!";
        QTest::newRow("itunes with interlaced cuda")
            << list("m:videoHandling=CUDA H.264|g:itunesCompatible=true|c:interlaced=true|m:output=/o/a.mp4")
            << "iTunes&Co only support progressive output(2)!";
        // x264's own flags decide its scan type, so the interlace flag of the filtering model
        // alone must not refuse the request.
        QTest::newRow("itunes, x264 ignores the filtering flag")
            << list("g:itunesCompatible=true|f:outputInterlaced=true|m:output=/o/a.mp4") << QString();

        // HEVC frame size and containers
        QTest::newRow("x265 1918 wide into mkv")
            << list("m:videoHandling=x265|f:codec=x265|f:outputWidth=1918")
            << "Due to encoder restrictions, output width and height must be mutiples of 8 for hevc encoding.";
        // 1918 / 8 = 239.75, which x265 refuses in the row above. The default 1920x1080 passes
        // there, being 240 x 8 by 135 x 8.
        QTest::newRow("kvazaar 1918 wide into mkv has no size rule")
            << list("m:videoHandling=Kvazaar|f:outputWidth=1918") << QString();
        // Neither version may put HEVC into avi, but the message lists what the installed tsMuxeR
        // allows: m2ts is missing for 2.5.4 and present from 2.5.5 on.
        QTest::newRow("x265 into avi, old tsMuxeR")
            << list("m:videoHandling=x265|f:codec=x265|m:output=/o/a.avi|tsmuxer=2.5.4")
            << "MPEG-4 HEVC contend is only supported as raw output or inside a mkv or mp4 container!";
        QTest::newRow("x265 into avi, tsMuxeR 2.5.5")
            << list("m:videoHandling=x265|f:codec=x265|m:output=/o/a.avi|tsmuxer=2.5.5")
            << "MPEG-4 HEVC contend is only supported as raw output or inside a mkv, m2ts or mp4 container!";
        QTest::newRow("x265 into m2ts, tsMuxeR 2.5.5")
            << list("m:videoHandling=x265|f:codec=x265|m:output=/o/a.m2ts|tsmuxer=2.5.5") << QString();
        // An empty tsMuxeR version is handled like an old one and takes m2ts off the list.
        QTest::newRow("x265 into m2ts, no tsMuxeR")
            << list("m:videoHandling=x265|f:codec=x265|m:output=/o/a.m2ts|tsmuxer=")
            << "MPEG-4 HEVC contend is only supported as raw output or inside a mkv or mp4 container!";

        // avi
        QTest::newRow("prores into avi")
            << list("m:videoHandling=ProRes|m:output=/o/a.avi")
            << "ProRes is not supported as video inside an avi container!\r\nIf it should be supported send me a message.";
        QTest::newRow("x264 into avi") << list("m:output=/o/a.avi") << QString();

        // DVD with ffmpeg enforced
        QTest::newRow("dvd with ffmpeg enforced")
            << list("m:videoHandling=Xvid|f:codec=Xvid|m:DVDSupport=true|f:enforceFFmpegAsDecoder=true")
            << "Enforce ffmpeg is enabled for dvd input! -> create debug output and contact author!";
        // The DVD flag alone is harmless; the refusal needs the enforced ffmpeg decoder as well.
        QTest::newRow("dvd without ffmpeg enforced") << list("m:DVDSupport=true") << QString();

        // Xvid size limit
        QTest::newRow("xvid at its limit")
            << list("m:videoHandling=Xvid|f:codec=Xvid|v:resolutionRestriction=720x576|f:outputWidth=720|f:outputHeight=576")
            << QString();
        // The limit itself is allowed, and one side over it is enough: the width of 720 fits, but
        // 578 is above 576. The message gives the limit first and the output size second.
        QTest::newRow("xvid two lines over its limit")
            << list("m:videoHandling=Xvid|f:codec=Xvid|v:resolutionRestriction=720x576|f:outputWidth=720|f:outputHeight=578")
            << "Xvid resolution restriction conflict: 720x576 vs. 720x578\r\n"
               "You need to lower the output resolution or choose a less restricted profile.";
        // A text that is not of the form width x height sets no limit, so it must not be read as
        // 0x0, which would refuse every size.
        QTest::newRow("xvid with an unreadable limit")
            << list("m:videoHandling=Xvid|f:codec=Xvid|v:resolutionRestriction=unrestricted") << QString();

        // passthrough
        QTest::newRow("avc into AVCHD structure")
            << list("m:videoHandling=passthrough|m:generateStructure=true|m:targetStructure=AVCHD|m:output=/o/a.m2ts")
            << QString();
        // The format appears in lower case in this and the other passthrough messages, whatever
        // its case in the stream.
        QTest::newRow("mpeg-2 into AVCHD structure")
            << list("m:videoHandling=passthrough|s:Format=MPEG-2 Video|m:generateStructure=true|"
                    "m:targetStructure=AVCHD|m:output=/o/a.m2ts")
            << "mpeg-2 video is not allowed as video for AVCHD!\r\nCheck out: https://en.wikipedia.org/wiki/AVCHD";
        // Copying HEVC into mkv needs 650, not the 700 that encoding needs, so 6.5.0 passes here
        // but is refused for x265.
        QTest::newRow("hevc into mkv, mkvmerge 6.4.1")
            << list("m:videoHandling=passthrough|s:Format=HEVC|mkvmerge=6.4.1")
            << "MkvToolnix needs to be 6.5.x+ to support HEVC!";
        QTest::newRow("hevc into mkv, mkvmerge 6.5.0")
            << list("m:videoHandling=passthrough|s:Format=HEVC|mkvmerge=6.5.0") << QString();
        QTest::newRow("hevc into mkv, mkvmerge 7.0.0")
            << list("m:videoHandling=passthrough|s:Format=HEVC|mkvmerge=7.0.0") << QString();
        QTest::newRow("vc-1 WVC1 into m2ts")
            << list("m:videoHandling=passthrough|s:Format=VC-1|s:Codec=WVC1|m:output=/o/a.m2ts") << QString();
        // For VC-1 the format alone does not decide; the codec does. WVC1 may go into m2ts, WMV3
        // may not, and the lower-case spelling here must be recognised too.
        QTest::newRow("vc-1 WMV3 into m2ts")
            << list("m:videoHandling=passthrough|s:Format=VC-1|s:Codec=wmv3|m:output=/o/a.m2ts")
            << "vc-1 is not allowed as video inside a m2ts container!";
        QTest::newRow("hevc into m2ts, old tsMuxeR")
            << list("m:videoHandling=passthrough|s:Format=HEVC|m:output=/o/a.m2ts|tsmuxer=2.5.4")
            << "hevc is not allowed as video inside a m2ts container!";
        QTest::newRow("mpeg video into m2ts")
            << list("m:videoHandling=passthrough|s:Format=MPEG Video|m:output=/o/a.m2ts") << QString();
        QTest::newRow("dv into mp4")
            << list("m:videoHandling=passthrough|s:Format=DV|m:output=/o/a.mp4")
            << "dv is not allowed as video inside a mp4 container!";
        QTest::newRow("mpeg-4 visual into mp4")
            << list("m:videoHandling=passthrough|s:Format=MPEG-4 Visual|m:output=/o/a.mp4") << QString();
        // A copied stream has no encoder flags to ask, so the scan order in the filtering model
        // decides.
        QTest::newRow("itunes with interlaced avc passthrough")
            << list("m:videoHandling=passthrough|g:itunesCompatible=true|f:scanorder=top field first|m:output=/o/a.mp4")
            << "iTunes&Co only support progressive output(1)!";
        QTest::newRow("dv into avi") << list("m:videoHandling=passthrough|s:Format=DV|m:output=/o/a.avi") << QString();
        // "DVCPRO HD" falls under the same rule as plain DV, which avi accepts in the row above.
        QTest::newRow("dv into mkv")
            << list("m:videoHandling=passthrough|s:Format=DVCPRO HD")
            << "dvcpro hd is not supported as video inside a non-mov/avi/raw container!";
        QTest::newRow("prores into mkv")
            << list("m:videoHandling=passthrough|s:Format=ProRes")
            << "prores is not supported as video inside a non-mov container!";
        QTest::newRow("prores into mov") << list("m:videoHandling=passthrough|s:Format=ProRes|m:output=/o/a.mov")
                                         << QString();
        QTest::newRow("vc-1 into mov")
            << list("m:videoHandling=passthrough|s:Format=VC-1|m:output=/o/a.mov")
            << "vc-1 is not supported as video inside a mov container atm.!\r\nIf it should be supported send me a message.";
        QTest::newRow("vp9 into webm, mkvmerge 6.4.0")
            << list("m:videoHandling=passthrough|s:Format=VP9|m:output=/o/a.webm|mkvmerge=6.4.0")
            << "vp9 is not supported as video inside a webm container!";
        // The mkvmerge version matters for VP9 in webm but not for VP8: 6.4.0 refuses the one and
        // passes the other.
        QTest::newRow("vp8 into webm, mkvmerge 6.4.0")
            << list("m:videoHandling=passthrough|s:Format=VP8|m:output=/o/a.webm|mkvmerge=6.4.0") << QString();
        QTest::newRow("avc into webm")
            << list("m:videoHandling=passthrough|m:output=/o/a.webm") << "avc is not supported as video inside a webm container!";
        // The stream's format is empty, so the message begins with the blank that follows it. A
        // format that could not be read is refused where a container takes a fixed set of formats,
        // and passes into mkv.
        QTest::newRow("empty format into mp4")
            << list("m:videoHandling=passthrough|s:Format=|m:output=/o/a.mp4")
            << " is not allowed as video inside a mp4 container!";
        QTest::newRow("passthrough into avi is not refused by the avi rule")
            << list("m:videoHandling=passthrough|m:output=/o/a.avi") << QString();
        // At 1080 lines progressive 25 is not allowed, so this refusal proves that the copy went
        // through the container rules and on to the frame-rate rules.
        QTest::newRow("passthrough raw reaches the frame-rate rules")
            << (list(restricted) + list("m:videoHandling=passthrough|m:output=/o/a.264|f:outputFramerate=25"))
            << bluRayRefusal("25");

        QTest::newRow("empty format into mkv")
            << list("m:videoHandling=passthrough|s:Format=") << QString();
        QTest::newRow("empty format into m2ts")
            << list("m:videoHandling=passthrough|s:Format=|m:output=/o/a.m2ts")
            << " is not allowed as video inside a m2ts container!";
        QTest::newRow("empty format into AVCHD structure")
            << list("m:videoHandling=passthrough|s:Format=|m:generateStructure=true|m:targetStructure=AVCHD")
            << " is not allowed as video for AVCHD!\r\nCheck out: https://en.wikipedia.org/wiki/AVCHD";

        // decoder and QTGMC (generator present)
        QTest::newRow("qtgmc 1920x1080 very slow")
            << list("script=s|f:deinterlacer=QTGMC (Avisynth)|f:qtgmcPreset=Very Slow") << QString();
        // The estimate grows with the pixels of the stream. 3840x2160 has four times the pixels of
        // 1920x1080, so 4480 MB corresponds to 1120 MB at that size.
        QTest::newRow("qtgmc 3840x2160 placebo")
            << list("script=s|f:deinterlacer=QTGMC (Avisynth)|f:qtgmcPreset=Placebo|s:width=3840|s:height=2160")
            << "Estimated memory usage for QTGMC: 4480 MB\r\nThis is more than 32bit Avisynth can handle!";
        // Custom comes out higher than Placebo: 4800 / 4 = 1200 MB at 1920x1080.
        QTest::newRow("qtgmc 3840x2160 custom")
            << list("script=s|f:deinterlacer=QTGMC (Avisynth)|f:qtgmcPreset=Custom|s:width=3840|s:height=2160")
            << "Estimated memory usage for QTGMC: 4800 MB\r\nThis is more than 32bit Avisynth can handle!";
        // A preset that the tables do not know gives no refusal, even at a size where the known
        // presets above are refused.
        QTest::newRow("qtgmc unknown preset")
            << list("script=s|f:deinterlacer=QTGMC (Avisynth)|f:qtgmcPreset=Turbo|s:width=3840|s:height=2160")
            << QString();
        // Same settings as the refused Placebo row, but the generator returns an empty script, so
        // there is no script whose memory could be estimated.
        QTest::newRow("qtgmc not estimated without a script")
            << list("script=|f:deinterlacer=QTGMC (Avisynth)|f:qtgmcPreset=Placebo|s:width=3840|s:height=2160")
            << QString();
        // A negative width must not turn into a refusal, nor may the height, which does not fit 32
        // bits, upset the sum.
        QTest::newRow("qtgmc with a garbage size")
            << list("script=s|f:deinterlacer=QTGMC (Avisynth)|f:qtgmcPreset=Placebo|s:width=-3840|s:height=99999999999")
            << QString();
        // 10^11 by 10^11 pixels at 1120 MB per 2073600 would be about 5.4 x 10^18 MB. The reported
        // 1000000000 shows that the estimate is capped, which keeps the number printable.
        QTest::newRow("qtgmc with a huge garbage size")
            << list("script=s|f:deinterlacer=QTGMC (Avisynth)|f:qtgmcPreset=Placebo|s:width=99999999999|s:height=99999999999")
            << "Estimated memory usage for QTGMC: 1000000000 MB\r\nThis is more than 32bit Avisynth can handle!";
        const QString mencoderFiltering = QStringLiteral("Input requires ffmpeg as decoder, but mencoder for filtering!");
        // The three rows with the enforced decoder differ in the generator: none refuses, an empty
        // script passes, a real script refuses. Keep them together when the decoder choice
        // changes.
        QTest::newRow("ffmpeg enforced, kerneldeint, no generator")
            << list("f:enforceFFmpegAsDecoder=true|f:deinterlace=true|f:deinterlacer=kerneldeint - fast")
            << mencoderFiltering;
        QTest::newRow("ffmpeg enforced, kerneldeint, empty script")
            << list("script=|f:enforceFFmpegAsDecoder=true|f:deinterlace=true|f:deinterlacer=kerneldeint - fast")
            << QString();
        QTest::newRow("ffmpeg enforced, kerneldeint, script")
            << list("script=s|f:enforceFFmpegAsDecoder=true|f:deinterlace=true|f:deinterlacer=kerneldeint - fast")
            << mencoderFiltering;
        // A y4m input demands ffmpeg by itself, without the enforce flag, and the extension is
        // matched in any case.
        QTest::newRow("Y4M input, kerneldeint")
            << list("input=/in/CLIP.Y4M|f:deinterlace=true|f:deinterlacer=kerneldeint - fast") << mencoderFiltering;
        // Bob does not bring mencoder in, so the same input passes.
        QTest::newRow("y4m input, bob") << list("input=/in/clip.y4m|f:deinterlace=true|f:deinterlacer=bob")
                                        << QString();
        // Automatic deinterlacing counts only when the scan order is not progressive. The default
        // is progressive, so kerneldeint is not used; the next row changes the scan order and is
        // refused.
        QTest::newRow("y4m input, auto deinterlace of progressive")
            << list("input=/in/clip.y4m|f:autoDeinterlace=true|f:deinterlacer=kerneldeint - fast") << QString();
        QTest::newRow("y4m input, auto deinterlace of interlaced")
            << list("input=/in/clip.y4m|f:autoDeinterlace=true|f:scanorder=top field first|"
                    "f:deinterlacer=kerneldeint - fast")
            << mencoderFiltering;
        // An mkv file does not force ffmpeg, so mencoder filtering raises no conflict.
        QTest::newRow("mkv input, kerneldeint") << list("f:deinterlace=true|f:deinterlacer=kerneldeint - fast")
                                               << QString();

        // Blu-ray/AVCHD frame-rate rules
        QTest::newRow("restriction ignored")
            << (list(restricted) + list("f:ignoreHardwareRestriction=true|f:outputFramerate=12|f:outputWidth=640"))
            << QString();
        // The first two flags of the shared prefix are set but avcCodec is not, so even 12 fps
        // passes.
        QTest::newRow("restriction without avc codec")
            << list("f:hardware_value=Blu-ray/AVCHD|f:hardware_restriction=true|f:outputFramerate=12") << QString();
        QTest::newRow("1080 progressive 23.976") << list(restricted) << QString();
        // 24000/1001 = 23.976023976 has to match 23.976, since the rate may arrive either way.
        QTest::newRow("1080 progressive 24000/1001")
            << (list(restricted) + list("f:outputFramerate=23.976023976")) << QString();
        // 1088 is 1080 rounded up to a multiple of 16, and both heights follow the same rules.
        QTest::newRow("1088 progressive 24") << (list(restricted) + list("f:outputHeight=1088|f:outputFramerate=24"))
                                             << QString();
        // 25 fps is refused as progressive and accepted as interlaced in the next row, so the scan
        // type is part of the rule.
        QTest::newRow("1080 progressive 25") << (list(restricted) + list("f:outputFramerate=25")) << bluRayRefusal("25");
        QTest::newRow("1080 interlaced 25") << (list(restricted) + list("f:outputFramerate=25|x:interlaced=true"))
                                            << QString();
        // The tolerance is small: 24.9 is not taken for 25, nor is 24.4 below taken for 24.
        QTest::newRow("1080 interlaced 24.9")
            << (list(restricted) + list("f:outputFramerate=24.9|x:interlaced=true")) << bluRayRefusal("24.9");
        QTest::newRow("1080 progressive 24.4 is no 24")
            << (list(restricted) + list("f:outputFramerate=24.4")) << bluRayRefusal("24.4");
        // Pulldown is applied before the rate is judged: 23.976 x 1.25 = 29.97, which interlaced
        // 1080 allows. Without it, as in the next row, 23.976 is judged as an interlaced rate and
        // refused.
        QTest::newRow("fake interlaced 23.976 with 3:2 pulldown")
            << (list(restricted) + list("x:fakeInterlaced=true|x:pulldown=true|x:pulldownValue=32")) << QString();
        QTest::newRow("fake interlaced 23.976 without pulldown")
            << (list(restricted) + list("x:fakeInterlaced=true")) << bluRayRefusal("23.976");
        // The euro pattern lifts 24 to 25, an allowed interlaced rate.
        QTest::newRow("fake interlaced 24 with euro pulldown")
            << (list(restricted) + list("f:outputFramerate=24|x:fakeInterlaced=true|x:pulldown=true|x:pulldownValue=euro"))
            << QString();
        // 24 x 3 = 72. The message names the rate after the pulldown, not the one that was set.
        QTest::newRow("fake interlaced 24 with triple pulldown")
            << (list(restricted) + list("f:outputFramerate=24|x:fakeInterlaced=true|x:pulldown=true|x:pulldownValue=triple"))
            << bluRayRefusal("72");
        // The x264 pulldown fields are set, but CUDA encodes, so the rate stays at 23.976;
        // applying the pulldown would give 29.97 and let the request pass.
        QTest::newRow("pulldown is x264's only")
            << (list(restricted) + list("f:codec=CUDA H.264|m:videoHandling=CUDA H.264|f:outputInterlaced=true|"
                                        "x:pulldown=true|x:pulldownValue=32"))
            << bluRayRefusal("23.976");
        QTest::newRow("720 progressive 59.94")
            << (list(restricted) + list("f:outputWidth=1280|f:outputHeight=720|f:outputFramerate=59.94")) << QString();
        QTest::newRow("720 progressive 50")
            << (list(restricted) + list("f:outputWidth=1280|f:outputHeight=720|f:outputFramerate=50")) << QString();
        QTest::newRow("720 progressive 25")
            << (list(restricted) + list("f:outputWidth=1280|f:outputHeight=720|f:outputFramerate=25"))
            << bluRayRefusal("25");
        // 29.97 interlaced is allowed at 1080 lines but not at 720, so the size has to pick the
        // rate list first.
        QTest::newRow("720 interlaced 29.97")
            << (list(restricted) + list("f:outputWidth=1280|f:outputHeight=720|f:outputFramerate=29.97|x:interlaced=true"))
            << bluRayRefusal("29.97");
        QTest::newRow("576 interlaced 25")
            << (list(restricted) + list("f:outputWidth=720|f:outputHeight=576|f:outputFramerate=25|x:interlaced=true"))
            << QString();
        QTest::newRow("576 progressive 24")
            << (list(restricted) + list("f:outputWidth=720|f:outputHeight=576|f:outputFramerate=24"))
            << bluRayRefusal("24");
        QTest::newRow("1080 progressive 60")
            << (list(restricted) + list("f:outputFramerate=60")) << bluRayRefusal("60");
        // x265 has no interlace flag among these models, so the one in the filtering model counts;
        // 29.97 is then allowed as interlaced.
        QTest::newRow("other encoders use the filtering scan")
            << (list(restricted) + list("m:videoHandling=x265|f:codec=x265|f:outputFramerate=29.97|f:outputInterlaced=true"))
            << QString();
        // With the 176x144 profile Xvid has its own list of rates, which replaces the Blu-ray
        // ones.
        QTest::newRow("xvid qcif 15")
            << (list(restricted) + list("m:videoHandling=Xvid|f:codec=Xvid|v:resolutionRestriction=176x144|"
                                        "f:outputWidth=176|f:outputHeight=144|f:outputFramerate=15"))
            << QString();
        // 15000/1001 = 14.985015 has to match the 14.985 in the list.
        QTest::newRow("xvid qcif 15000/1001")
            << (list(restricted) + list("m:videoHandling=Xvid|f:codec=Xvid|v:resolutionRestriction=176x144|"
                                        "f:outputWidth=176|f:outputHeight=144|f:outputFramerate=14.985015"))
            << QString();
        // This refusal has its own text, with a plain \n and without the Blu-ray hint.
        QTest::newRow("xvid qcif 25")
            << (list(restricted) + list("m:videoHandling=Xvid|f:codec=Xvid|v:resolutionRestriction=176x144|"
                                        "f:outputWidth=176|f:outputHeight=144|f:outputFramerate=25"))
            << "Output frame rate needs to be: 10/11.988/12/12.5/14.985 fps/15 fps.\nFound: 25";
        // The 352x288 profile sets no rate list: 7 passes, though it is in none of the lists
        // tested here.
        QTest::newRow("xvid cif any rate")
            << (list(restricted) + list("m:videoHandling=Xvid|f:codec=Xvid|v:resolutionRestriction=352x288|"
                                        "f:outputWidth=352|f:outputHeight=288|f:outputFramerate=7"))
            << QString();

        // order: an earlier rule's refusal wins
        QTest::newRow("passthrough refusal before the frame-rate rules")
            << (list(restricted) + list("m:videoHandling=passthrough|s:Format=ProRes|f:outputFramerate=25"))
            << "prores is not supported as video inside a non-mov container!";
        // 1082 / 8 = 135.25 breaks the size rule, and the flags break the DVD rule; the size
        // message has to win.
        QTest::newRow("size rule before the dvd rule")
            << list("m:videoHandling=x265|f:codec=x265|f:outputHeight=1082|m:DVDSupport=true|f:enforceFFmpegAsDecoder=true")
            << "Due to encoder restrictions, output width and height must be mutiples of 8 for hevc encoding.";
        // Both rules are broken: the stream needs 4480 MB, and the 1920x1080 output is over
        // 720x576. The memory rule uses the size of the stream, the Xvid limit the size of the
        // output.
        QTest::newRow("qtgmc memory before the xvid limit")
            << list("script=s|f:deinterlacer=QTGMC (Avisynth)|f:qtgmcPreset=Placebo|s:width=3840|s:height=2160|"
                    "m:videoHandling=Xvid|f:codec=Xvid|v:resolutionRestriction=720x576")
            << "Estimated memory usage for QTGMC: 4480 MB\r\nThis is more than 32bit Avisynth can handle!";
    }
    void firstRefusal()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, expected);
        VideoCheckCase request(settings);
        QCOMPARE(request.run(), expected);
    }

    // Which copied streams end with the frame-rate rules: all containers but
    // webm, and the formats mov takes.
    void passthroughContainerReachesFrameRates_data()
    {
        // The request is set to 25 fps at 1080 progressive, which the frame-rate rules refuse.
        // That refusal serves as a probe: when it comes back the rules were reached, and an empty
        // result means the check ended before them.
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("reached");
        QTest::newRow("vp8 into webm") << "webm" << "vp8" << false;
        QTest::newRow("avc into raw") << "raw" << "avc" << true;
        QTest::newRow("avc into mkv") << "mkv" << "avc" << true;
        QTest::newRow("dv into avi") << "avi" << "dv" << true;
        QTest::newRow("prores into mov") << "mov" << "prores" << true;
        QTest::newRow("dv into mov") << "mov" << "dvcpro" << true;
        QTest::newRow("mpeg-4 visual into mov") << "mov" << "mpeg-4 visual" << true;
        QTest::newRow("prores into raw") << "raw" << "prores" << true;
    }
    void passthroughContainerReachesFrameRates()
    {
        QFETCH(QString, container);
        QFETCH(QString, format);
        QFETCH(bool, reached);
        // The video handling and output path stay at their defaults because the container rule is
        // called directly and takes format and container as arguments. The format has to be given
        // in lower case, as the rows do.
        VideoCheckCase request(list(restricted) + list("f:outputFramerate=25"));
        const QString result = checkPassthroughContainer(format, container, request.stream, &request.filtering,
                                                         &request.x264, &request.xvid, 7400);
        QCOMPARE(result, reached ? bluRayRefusal("25") : QString());
    }

    // Notices inform and never refuse; the QTGMC estimate goes to the log
    // only when it gets large.
    void notices_data()
    {
        // The popups and logs columns are compared as whole lists, so an extra or doubled notice
        // fails a row as surely as a missing one.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("popups");
        QTest::addColumn<QStringList>("logs");
        const QString split = QStringLiteral("Vidrax does not support output splitting for mov, avi and raw output "
                                             "at the moment, so don't wonder that your output will not be split!");
        const QString timecodes = QStringLiteral("avi holds no frame times: each passed-through frame is shown until "
                                                 "the next, at a constant rate.");
        // The popup has to be there although the request is refused afterwards: the split notice
        // comes before the frame-rate rules.
        QTest::newRow("split into avi, then the frame-rate refusal")
            << (list(restricted) + list("g:splitOutput=true|m:output=/o/a.avi|f:outputFramerate=25"))
            << bluRayRefusal("25") << QStringList{split} << QStringList();
        // Two of the three outputs cannot be split, but the user is told once.
        QTest::newRow("split with mov and raw outputs, one notice")
            << list("g:splitOutput=true|m:output=/o/a.mkv :*: /o/b.mov :*: /o/c.264") << QString()
            << QStringList{split} << QStringList();
        QTest::newRow("split into mkv") << list("g:splitOutput=true") << QString() << QStringList() << QStringList();
        // Here the size rule refuses before the notice is due, so nothing pops up.
        QTest::newRow("split into raw after an earlier refusal")
            << list("g:splitOutput=true|m:videoHandling=x265|f:codec=x265|f:outputWidth=1918|m:output=/o/a.265")
            << "Due to encoder restrictions, output width and height must be mutiples of 8 for hevc encoding."
            << QStringList() << QStringList();
        // The time code notice goes to the log, not into a popup, and like the split notice it
        // precedes the frame-rate refusal.
        QTest::newRow("avi passthrough with time codes")
            << (list(restricted) + list("m:videoHandling=passthrough|s:timecode=/t/tc.txt|m:output=/o/a.avi|"
                                        "f:outputFramerate=25"))
            << bluRayRefusal("25") << QStringList() << QStringList{timecodes};
        QTest::newRow("mkv passthrough with time codes")
            << list("m:videoHandling=passthrough|s:timecode=/t/tc.txt") << QString() << QStringList() << QStringList();
        QTest::newRow("qtgmc 720x576 medium")
            << list("script=s|f:deinterlacer=QTGMC (Avisynth)|f:qtgmcPreset=Medium|s:width=720|s:height=576")
            << QString() << QStringList() << QStringList();
        // Between silence and refusal there is a range that only logs a warning. 2560x1440 is
        // 3686400 pixels, so 1200 x 3686400 / 2073600 = 2133 MB, above the quiet 880 of the row
        // before and below the refused 4480.
        QTest::newRow("qtgmc 2560x1440 custom")
            << list("script=s|f:deinterlacer=QTGMC (Avisynth)|f:qtgmcPreset=Custom|s:width=2560|s:height=1440")
            << QString() << QStringList()
            << QStringList{QStringLiteral("Estimated memory usage for QTGMC: 2133 MB\r\nThis might be problematic,..")};
    }
    void notices()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, result);
        QFETCH(QStringList, popups);
        QFETCH(QStringList, logs);
        VideoCheckCase request(settings);
        // Has to exist before run(), or the messages sent during the check would be missed.
        MessageRecorder messages;
        QCOMPARE(request.run(), result);
        QCOMPARE(messages.texts(POPUP), popups);
        QCOMPARE(messages.texts(LOG), logs);
    }

    void qtgmcEstimate_data()
    {
        // Sizes are kept as text, the form in which a stream holds them, so a row can leave them
        // empty.
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("estimate");
        QTest::newRow("720x576 medium") << "720" << "576" << "Medium" << "880";
        QTest::newRow("1920x1080 very slow") << "1920" << "1080" << "Very Slow" << "1050";
        QTest::newRow("1920x1080 slower") << "1920" << "1080" << "Slower" << "910";
        // 921600 pixels is still the 1280x720 table, one more the 1920x1080 one.
        QTest::newRow("921600 pixels") << "921600" << "1" << "Draft" << "850";
        // One pixel more switches tables and the estimate falls from 850 to 378. That fits a
        // 1920x1080 figure of 850 scaled by 921601 / 2073600, about 0.444, which gives 377.8,
        // rounded.
        QTest::newRow("921601 pixels") << "921601" << "1" << "Draft" << "378";
        // Without a size the estimate is still reported, as 0, and does not refuse.
        QTest::newRow("no size") << "" << "" << "Placebo" << "0";
    }
    void qtgmcEstimate()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, preset);
        QFETCH(QString, estimate);
        VideoCheckCase request({QStringLiteral("script=s"), QStringLiteral("f:deinterlacer=QTGMC (Avisynth)"),
                                QStringLiteral("f:qtgmcPreset=") + preset, QStringLiteral("s:width=") + width,
                                QStringLiteral("s:height=") + height});
        MessageRecorder messages;
        // The estimate is not returned, so it is read from the GUI messages below. The rows stay
        // under the refusal limit to keep this result empty.
        QCOMPARE(request.run(), QString());
        // Comparing with a list of one also proves that the estimate is announced exactly once.
        QCOMPARE(messages.containing(GUI, QStringLiteral("Estimated memory usage for QTGMC:")),
                 QStringList{QStringLiteral("Estimated memory usage for QTGMC: %1 MB").arg(estimate)});
    }

    // The script request carries the stream's facts; an MSS codec stands in
    // for the format.
    void scriptRequest_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("format");
        QTest::newRow("ordinary codec") << "V_MPEG4/ISO/AVC" << "AVC";
        // The stream's format is still the default AVC, so finding mss2 in the format's place
        // shows the replacement.
        QTest::newRow("screen codec") << "mss2" << "mss2";
    }
    void scriptRequest()
    {
        QFETCH(QString, codec);
        QFETCH(QString, format);
        // The script is empty so that no later rule acts on it; the test looks at what the
        // generator was asked, not at its answer.
        VideoCheckCase request({QStringLiteral("script="), QStringLiteral("s:Codec=") + codec,
                                QStringLiteral("s:Frame rate mode=VFR"), QStringLiteral("s:interlacedAnalyseResult=tff"),
                                QStringLiteral("s:Color=4:2:0"), QStringLiteral("s:Profile=High@L4"),
                                QStringLiteral("s:timecode=/t/tc.txt")});
        // The title is not one of the settings, so it is put on the stream after construction and
        // before run().
        request.stream->setTitleName(QStringLiteral("Main title"));
        QCOMPARE(request.run(), QString());
        // The check must ask for the script once and reuse the answer, not ask again for each
        // rule.
        QCOMPARE(request.generator->calls, 1);
        // The order of this list is the contract with the generator. The codec is passed as it is
        // in its own place, even when it also stands in for the format.
        QCOMPARE(request.generator->arguments,
                 (QStringList{"/media/temp", "VFR", format, "tff", "4:2:0", request.stream->id(), "High@L4",
                              "/t/tc.txt", "Main title", codec, ""}));
        QCOMPARE(request.generator->count, 1);
        QCOMPARE(request.generator->flags, (QVector<bool>{false, false, false, false, false}));
    }

    void mp4BoxRevision_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("kvazaar");
        // Known and Kvazaar-capable are separate answers: 4524 is a readable revision but lies
        // below 5092.
        QTest::newRow("rev4524") << "0.5.1-DEV-rev4524" << true << false;
        // A letter after the digits does not spoil the revision.
        QTest::newRow("rev5619M") << "0.5.2-DEV-rev5619M" << true << true;
        // A git suffix does, in the 0.x versions: the same number 5092 is unknown here and
        // accepted without the suffix in the next row.
        QTest::newRow("rev5092 with a git suffix") << "0.5.2-DEV-rev5092-g1a2b" << false << false;
        QTest::newRow("rev5092") << "0.5.2-DEV-rev5092" << true << true;
        QTest::newRow("no revision") << "0.6.1" << false << false;
        QTest::newRow("empty") << "" << false << false;
        // The number does not fit an int. It has to end as unknown, not wrap round to some
        // revision that passes.
        QTest::newRow("huge revision") << "0.5.2-DEV-rev99999999999999" << false << false;
        QTest::newRow("GPAC 1.0.1") << "1.0.1-revrelease" << true << true;
        // 617 is far below 5092, yet both answers are yes, because the version number 2.3 decides
        // before the revision is looked at.
        QTest::newRow("GPAC 2.3 development") << "2.3-DEV-rev617-g1ad7ea0c0-master" << true << true;
    }
    void mp4BoxRevision()
    {
        QFETCH(QString, version);
        QFETCH(bool, known);
        QFETCH(bool, kvazaar);
        QCOMPARE(isKnownMp4BoxVersion(version), known);
        QCOMPARE(isMp4BoxKvazaarCapable(version), kvazaar);
    }

    void mkvmergeVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("hevc");
        // The text has to start at the version. With the program name in front the number is 0,
        // which is why installedMkvmergeHandlesHevc() cuts the name off first.
        QTest::newRow("Debian's mkvmerge") << "mkvmerge v74.0.0 ('You Oughta Know') 64-bit" << 0 << false;
        // The digits of the version are joined, not weighted: 74.0.0 gives 7400 and 6.9.1 gives
        // 691. Limits such as 650 and 700 are written in the same form.
        QTest::newRow("version text") << "v74.0.0 ('You Oughta Know') 64-bit" << 7400 << true;
        QTest::newRow("6.5.0") << "6.5.0" << 650 << false;
        QTest::newRow("6.9.1") << "6.9.1" << 691 << false;
        QTest::newRow("7.0.0") << "7.0.0" << 700 << true;
        QTest::newRow("6.4.1") << "6.4.1" << 641 << false;
        // 10.0.0 gives 1000, above 700. Comparing the texts would put "10" before "7" and call it
        // too old.
        QTest::newRow("10.0.0 is newer") << "10.0.0" << 1000 << true;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("garbage") << "unknown" << 0 << false;
    }
    void mkvmergeVersion()
    {
        QFETCH(QString, version);
        QFETCH(int, number);
        QFETCH(bool, hevc);
        QCOMPARE(mkvmergeVersionNumber(version), number);
        QCOMPARE(mkvmergeHandlesHevc(version), hevc);
    }

    // The mkvmerge Debian ships muxes HEVC, so x265 into mkv passes with the
    // version it reports.
    void installedMkvmergeHandlesHevc()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Runs the real program, so this test needs mkvmerge on the machine; the temporary folder
        // is its working directory.
        const CommandRun::Result result = CommandRun::run(QStringLiteral("mkvmerge --version"), folder.path());
        QVERIFY2(result.succeeded(), qPrintable(result.standardError));
        QString version = result.standardOutput.trimmed();
        // Guards the next step, which removes nine characters without looking at them: "mkvmerge "
        // with its blank.
        QVERIFY2(version.startsWith(QLatin1String("mkvmerge ")), qPrintable(version));
        version.remove(0, 9);
        VideoCheckCase request({QStringLiteral("m:videoHandling=x265"), QStringLiteral("f:codec=x265"),
                                QStringLiteral("mkvmerge=") + version});
        QCOMPARE(request.run(), QString());
        // Checks the number as well, since the passthrough rules for HEVC and VP9 go by 650 and
        // not by the HEVC answer used above.
        QVERIFY(mkvmergeVersionNumber(version) >= 650);
    }

    // The pulldown factor reaches the caller's rate.
    void pulldownChangesRate_data()
    {
        // The rate and the expected rate are doubles, so the rows test the arithmetic itself:
        // 23.976 x 1.25 = 29.97 for 32 and 23.976 x 2.5 = 59.94 for 64.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("pulled");
        QTest::newRow("32") << "32" << 23.976 << 29.97;
        QTest::newRow("64") << "64" << 23.976 << 59.94;
        QTest::newRow("double") << "double" << 24.0 << 48.0;
        // Euro takes 23.976 to exactly 25, where the factor 25/24 would give 24.975. Other rates
        // do go by that factor: 30 x 25 / 24 = 31.25.
        QTest::newRow("euro from 23.976") << "euro" << 23.976 << 25.0;
        QTest::newRow("euro from 30") << "euro" << 30.0 << 31.25;
        // An unknown pattern leaves the rate as it is.
        QTest::newRow("unknown") << "quad" << 24.0 << 24.0;
    }
    void pulldownChangesRate()
    {
        QFETCH(QString, pattern);
        QFETCH(double, rate);
        QFETCH(double, pulled);
        VideoCheckCase request({QStringLiteral("x:pulldown=true"), QStringLiteral("x:pulldownValue=") + pattern});
        // Changes its first argument in place, so the fetched rate holds the result afterwards.
        checkFramerateX264Pulldown(rate, &request.filtering, &request.x264);
        // Allows for the rounding of doubles; on failure the value is printed with 17 digits,
        // enough to show a difference that small.
        QVERIFY2(qAbs(rate - pulled) < 1e-9, qPrintable(QString::number(rate, 'g', 17)));
    }
};

// Starts the tests with a QCoreApplication, so they need no display. The include below it brings
// in the moc code, which a Q_OBJECT class defined in a .cpp file needs in order to link.
QTEST_GUILESS_MAIN(TestVideoChecks)
#include "tst_videochecks.moc"
