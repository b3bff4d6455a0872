/*
 * Checks which decoder gets chosen, when a cut counts as one and when the decoder has to
 * deinterlace, from tables of settings and from a few single cases. The tests build a fixture,
 * change it with "key=value" strings and hand its context or filtering model to the function under
 * test. Many of them compare the JOBS traces as well as the result, so the wording of those traces
 * is part of what is tested. The deinterlace check yields two flags that the decoder choice takes
 * as inputs; here the two are tested apart, and the choice gets its flags straight from the table.
 */
#include "DecoderCallFixture.h"

#include "calls/decoder/DecoderChoice.h"
#include "calls/decoder/DeinterlaceDecision.h"
#include "core/messaging/MessageTypes.h"
#include "core/tables/ResourceTables.h"
#include "support/MessageRecorder.h"

#include <QtTest>

class TestDecoderChoice : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the lists are loaded before a row
    // is run.
    void initTestCase() { loadResources(); } // the file-type lists
    void decoderForSourceAndSettings_data();
    void decoderForSourceAndSettings();
    void incompleteContextChoosesNothing_data();
    void incompleteContextChoosesNothing();
    void choiceIsTracedStepByStep();
    void cuttingComparesWholeSeconds_data();
    void cuttingComparesWholeSeconds();
    void deinterlaceDecision_data();
    void deinterlaceDecision();
    void scriptIsAskedWithTheStreamsValues();
};

// A row changes only what it names and leaves the rest at the fixture's defaults. With x264 and a
// plain mkv those defaults give x264 itself, so a row that expects mencoder or ffmpeg shows the
// effect of its own settings.
void TestDecoderChoice::decoderForSourceAndSettings_data()
{
    // The columns must exist before the first row, and a row's values are matched to them by
    // position. The names and types must agree with the QFETCH lines of the test function. The two
    // bools stand next to each other, so swapping them would still compile.
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<bool>("usesAvisynth");
    QTest::addColumn<bool>("deinterlaceWithDecoder");
    QTest::addColumn<QString>("decoder");

    const QString x264 = QStringLiteral("x264Model");
    const QString x265 = QStringLiteral("x265Model");
    const QString mkv = QStringLiteral("/media/clip.mkv");
    const QString ffmpeg = QStringLiteral("ffmpeg");
    const QString mencoder = QStringLiteral("mencoder");
    const QString self = QStringLiteral("x264");
    using L = QStringList;

    // x264 reading the source itself, and each condition that takes it away.
    QTest::newRow("x264 reads a plain file") << x264 << mkv << L{} << false << false << self;
    // Without x264 reading the file, and with nothing asking for ffmpeg, the choice falls to
    // mencoder. That is the fallback the following rows expect too.
    QTest::newRow("internal decoding not preferred") << x264 << mkv << L{"e:preferX264sInternalDecoder=false"}
                                                      << false << false << mencoder;
    QTest::newRow("stream says no intern x264") << x264 << mkv << L{"s:No intern x264=true"} << false << false
                                                << mencoder;
    // Both forms of a title, "Title_1" here and the plain number in the next row, take the source
    // away from x264.
    QTest::newRow("DVD title") << x264 << mkv << L{"s:Title=Title_1"} << false << false << mencoder;
    QTest::newRow("second title of a file") << x264 << mkv << L{"s:Title=1"} << false << false << mencoder;
    QTest::newRow("two video titles") << x264 << mkv << L{"m:titles=2"} << false << false << mencoder;
    // Start 10 against selection start 0 is a real cut, so x264 may not read the file itself.
    QTest::newRow("cut away from the selection")
        << x264 << mkv << L{"f:cut=true", "f:cutStartTime=10", "f:selectionStartTime=0"} << false << false << mencoder;
    // Fractions are dropped before comparing: 10.2 and 10.9 both become 10, 20 and 20.5 both
    // become 20. Nothing is cut, and x264 keeps the file.
    QTest::newRow("cut equal to the selection in whole seconds")
        << x264 << mkv << L{"f:cut=true", "f:cutStartTime=10.2", "f:selectionStartTime=10.9", "f:cutEndTime=20",
                            "f:selectionEndTime=20.5"}
        << false << false << self;
    // One odd value is enough: a top crop of 3 here, a right crop of 5 in the next row. The even
    // values 4 and 8 leave x264 in place.
    QTest::newRow("odd crop") << x264 << mkv << L{"f:cropping=true", "f:cropTop=3"} << false << false << mencoder;
    QTest::newRow("odd crop right") << x264 << mkv << L{"f:cropping=true", "f:cropRight=5"} << false << false
                                    << mencoder;
    QTest::newRow("even crop") << x264 << mkv << L{"f:cropping=true", "f:cropTop=4", "f:cropLeft=8"} << false
                               << false << self;
    // The same top crop of 3 has no effect here, because crop values count only while cropping is
    // switched on.
    QTest::newRow("odd crop values while not cropping") << x264 << mkv << L{"f:cropTop=3"} << false << false
                                                        << self;
    QTest::newRow("rotation") << x264 << mkv << L{"f:rotateValue=90cw"} << false << false << mencoder;
    // Expanding takes the file from x264 only when it adds borders. A height of 260 does; the next
    // row switches expanding on without setting a size, and x264 stays.
    QTest::newRow("letterbox borders") << x264 << mkv << L{"f:expand=true", "f:expandHeight=260"} << false << false
                                       << mencoder;
    QTest::newRow("expand to the resize size") << x264 << mkv << L{"f:expand=true"} << false << false << self;
    QTest::newRow("sharpen") << x264 << mkv << L{"f:sharpen=true"} << false << false << mencoder;
    QTest::newRow("frame-rate change") << x264 << mkv << L{"f:outputFramerate=50"} << false << false << mencoder;
    // The last bool says that the decoder deinterlaces. x264 reading the file itself would leave
    // that undone, so mencoder takes over.
    QTest::newRow("decoder deinterlaces") << x264 << mkv << L{"f:deinterlacer=Yadif - fast"} << false << true
                                          << mencoder;
    // No setting is changed in this row: the path alone moves the choice from x264 to ffmpeg.
    QTest::newRow("upper-case y4m needs ffmpeg") << x264 << QStringLiteral("/media/clip.Y4M") << L{} << false
                                                 << false << ffmpeg;

    // Script input and .avs files.
    QTest::newRow("avs input") << x264 << QStringLiteral("/media/film.AVS") << L{"f:enforceFFmpegAsDecoder=true"}
                               << false << false << mencoder;
    // Script input is decided before the enforced ffmpeg is looked at, so mencoder wins although
    // ffmpeg is enforced.
    QTest::newRow("script feeds the decoder") << x264 << mkv << L{"f:enforceFFmpegAsDecoder=true"} << true << false
                                              << mencoder;
    // With 32-bit ffmpeg the script shortcut is not taken, and the enforced ffmpeg gets its turn.
    // The same input and enforcement without that setting give mencoder in the row "avs input".
    QTest::newRow("avs input with 32-bit ffmpeg goes through the rules")
        << x264 << QStringLiteral("/media/film.avs") << L{"g:32bitffmpeg=true", "f:enforceFFmpegAsDecoder=true"}
        << false << false << ffmpeg;
    // Once ffmpeg is no longer enforced, the script file goes to mencoder and not to x264,
    // although the defaults would let x264 read a plain file.
    QTest::newRow("avs input with 32-bit ffmpeg is not x264's")
        << x264 << QStringLiteral("/media/film.avs") << L{"g:32bitffmpeg=true"} << false << false << mencoder;
    // The script flag alone does not lead to mencoder here: 32-bit ffmpeg lets the choice reach
    // the decision list, where x264 gets the y4m file.
    QTest::newRow("y4m with a script and 32-bit ffmpeg") << x264 << QStringLiteral("/media/clip.y4m")
                                                         << L{"g:32bitffmpeg=true"} << true << false << self;

    // ffmpeg enforced beats every mencoder rule.
    QTest::newRow("enforced ffmpeg for a DVD") << x264 << mkv << L{"f:enforceFFmpegAsDecoder=true", "m:DVDSupport=true"}
                                               << false << false << ffmpeg;
    // The counterpart is the row "xvid encoding": there ffmpeg is merely preferred and mencoder
    // wins, here it is enforced and the xvid rule gives way.
    QTest::newRow("enforced ffmpeg for xvid") << QStringLiteral("xvidModel") << mkv
                                              << L{"f:enforceFFmpegAsDecoder=true"} << false << false << ffmpeg;
    QTest::newRow("enforced ffmpeg with telecine") << x264 << mkv
                                                   << L{"f:enforceFFmpegAsDecoder=true", "f:telecine=true"} << false
                                                   << false << ffmpeg;

    // Rules that need mencoder win over every preference for ffmpeg.
    const L prefer{"g:preferFFmpeg=true"};
    // The preference is added to the rows of this block on purpose. Alone it gives ffmpeg, so a
    // mencoder result proves that the named rule outranks it.
    QTest::newRow("DVD") << x264 << mkv << prefer + L{"m:DVDSupport=true"} << false << false << mencoder;
    QTest::newRow("IFO file") << x264 << QStringLiteral("/dvd/VIDEO_TS/VTS_01_0.IFO") << prefer << false << false
                              << mencoder;
    QTest::newRow("xvid encoding") << QStringLiteral("xvidModel") << mkv << prefer << false << false << mencoder;
    QTest::newRow("needs YUY2") << x264 << mkv << prefer + L{"s:Needs YUY2=true"} << false << false << mencoder;
    QTest::newRow("ProRes input") << x264 << mkv << prefer + L{"s:Format=ProRes"} << false << false << mencoder;
    QTest::newRow("VC-3 input") << x264 << mkv << prefer + L{"s:Format=VC-3"} << false << false << mencoder;
    // Queue entries are separated by " ### ", and the last colon-separated field marks burning in.
    // The first entry says false and the second true, so looking at the first entry alone would
    // miss it.
    QTest::newRow("subtitle burnt in") << x264 << mkv << prefer + L{"q:a.srt:*,*:false ### b.srt:*,*:true"} << false
                                       << false << mencoder;
    QTest::newRow("telecine") << x264 << mkv << prefer + L{"f:telecine=true"} << false << false << mencoder;
    QTest::newRow("colour changes") << x264 << mkv << prefer + L{"f:colorMod=true"} << false << false << mencoder;
    QTest::newRow("denoise3D") << x264 << mkv << prefer + L{"f:denoise=true"} << false << false << mencoder;
    // Denoising by itself calls for mencoder, as the row before shows. With hqdn3D selected the
    // rule does not hold, and the preference for ffmpeg decides.
    QTest::newRow("hqdn3D leaves ffmpeg possible")
        << x264 << mkv << prefer + L{"f:denoise=true", "f:denoiser=hqdn3D - slow"} << false << false << ffmpeg;
    // mcdeint calls for mencoder only when the decoder really deinterlaces. The row "mcdeint
    // chosen, decoder does not deinterlace" has the same filter setting with the flag false and
    // ends at ffmpeg.
    QTest::newRow("mcdeint in the decoder") << x264 << mkv << prefer + L{"f:deinterlacer=mcdeint - custom"} << false
                                            << true << mencoder;
    QTest::newRow("yadif in the decoder") << x264 << mkv << prefer + L{"f:deinterlacer=Yadif - fast"} << false << true
                                          << ffmpeg;
    QTest::newRow("ffmpeg deinterlacer in the decoder") << x264 << mkv
                                                        << prefer + L{"f:deinterlacer=FFMpeg Deinterlacer"} << false
                                                        << true << ffmpeg;
    QTest::newRow("mcdeint chosen, decoder does not deinterlace")
        << x264 << mkv << prefer + L{"f:deinterlacer=mcdeint - custom"} << false << false << ffmpeg;

    // 32-bit ffmpeg turns off the input-format rules, not the filter rules.
    const L bits32{"g:32bitffmpeg=true"};
    // No preference is added here, so x264 is what remains once the rule is off. Were the rule
    // still on, the result would be mencoder, as in the row "needs YUY2".
    QTest::newRow("32-bit: YUY2 input") << x264 << mkv << bits32 + L{"s:Needs YUY2=true"} << false << false << self;
    QTest::newRow("32-bit: ProRes input") << x264 << mkv << bits32 + L{"s:Format=ProRes"} << false << false << self;
    QTest::newRow("32-bit: VC-3 input") << x264 << mkv << bits32 + L{"s:Format=VC-3"} << false << false << self;
    // Burning in a subtitle belongs to the rules that 32-bit ffmpeg turns off, while telecine and
    // xvid below still lead to mencoder.
    QTest::newRow("32-bit: subtitle burnt in") << x264 << mkv << bits32 + L{"q:a.srt:*,*:true"} << false << false
                                               << self;
    QTest::newRow("32-bit: telecine") << x264 << mkv << bits32 + prefer + L{"f:telecine=true"} << false << false
                                      << mencoder;
    QTest::newRow("32-bit: xvid") << QStringLiteral("xvidModel") << mkv << bits32 + prefer << false << false
                                  << mencoder;

    QTest::newRow("no subtitle marked for burning") << x264 << mkv << L{"q:a.srt:*,*:false ### b.srt:*,*:false"}
                                                    << false << false << self;
    // An entry without colons has no burn flag to read. It must count as not marked and must not
    // raise an error, which the test function checks as well.
    QTest::newRow("queue entry without an embed field") << x264 << mkv << L{"q:a.srt"} << false << false << self;

    // Preferences for ffmpeg, which win over x264's own decoding.
    QTest::newRow("global preference") << x264 << mkv << prefer << false << false << ffmpeg;
    // ProRes works in opposite directions: as the encoding target it leads to ffmpeg, as the input
    // format it needs mencoder.
    QTest::newRow("ProRes encoding") << QStringLiteral("ProResModel") << mkv << L{} << false << false << ffmpeg;
    QTest::newRow("VP8 encoding") << QStringLiteral("VP8Model") << mkv << L{} << false << false << ffmpeg;
    QTest::newRow("x265 at 10 bit") << x265 << mkv << L{"e:videoInputDepth=10-bit"} << false << false << ffmpeg;
    // This is the baseline for x265: a plain mkv with default settings goes to mencoder. The x265
    // rows that expect ffmpeg are to be read against it.
    QTest::newRow("x265 at 8 bit") << x265 << mkv << L{} << false << false << mencoder;
    QTest::newRow("MOV input") << x265 << QStringLiteral("/media/clip.MOV") << L{} << false << false << ffmpeg;
    // 32-bit ffmpeg also cancels the preference for MOV input, so the choice drops back to the
    // x265 baseline.
    QTest::newRow("MOV input, 32-bit ffmpeg") << x265 << QStringLiteral("/media/clip.mov") << bits32 << false << false
                                              << mencoder;
    QTest::newRow("transport stream") << x264 << QStringLiteral("/media/clip.m2ts") << L{} << false << false
                                      << ffmpeg;
    // mencoder's Ogg demuxer loses the pictures' times.
    QTest::newRow("Ogg input") << x265 << QStringLiteral("/media/clip.ogv") << L{} << false << false << ffmpeg;
    // The Ogg rule comes before x264's own reading, and the upper-case extension matches too.
    QTest::newRow("Ogg input, x264 would read it") << x264 << QStringLiteral("/media/clip.OGV") << L{"s:Frame rate=25"}
                                                   << false << false << ffmpeg;
    // A filter that needs mencoder still outranks the Ogg preference, so the order is mencoder's
    // rules, then ffmpeg's preferences, then x264.
    QTest::newRow("Ogg input, colour changes") << x264 << QStringLiteral("/media/clip.ogv") << L{"f:colorMod=true"}
                                               << false << false << mencoder;
    // Pictures before the first key frame are put out at a constant rate,
    // which x264 reading the file itself does not do.
    QTest::newRow("cut inside a GOP") << x264 << mkv << L{"s:Undecodable lead=360", "s:Frame rate=25"} << false
                                      << false << mencoder;

    // Blu-ray playlists.
    const QString mpls = QStringLiteral("/bd/BDMV/PLAYLIST/00001.mpls");
    // Even the global preference cannot select ffmpeg for a playlist while it lacks libbluray.
    QTest::newRow("playlist, ffmpeg without libbluray") << x264 << mpls << prefer << false << false << mencoder;
    QTest::newRow("playlist, only ffmpeg reads Blu-ray") << x265 << mpls << L{"m:ffmpegHasLibBluray=true"} << false
                                                         << false << ffmpeg;
    // That mplayer has libbluray is not enough: the stream must also carry an "MPlayer Title". The
    // next row adds one, and the choice returns to mencoder.
    QTest::newRow("playlist, mplayer without title") << x265 << mpls
                                                     << L{"m:ffmpegHasLibBluray=true", "g:mplayerHasLibBluray=true"}
                                                     << false << false << ffmpeg;
    QTest::newRow("playlist, mplayer reads it too")
        << x265 << mpls << L{"m:ffmpegHasLibBluray=true", "g:mplayerHasLibBluray=true", "s:MPlayer Title=1"} << false
        << false << mencoder;
    // The playlist extension is matched by case, unlike .MOV and .OGV in the rows above. This path
    // therefore skips the playlist handling.
    QTest::newRow("upper-case playlist is no playlist") << x265 << QStringLiteral("/bd/00001.MPLS") << L{} << false
                                                        << false << ffmpeg;
    // Only ffmpeg reads a GIF's pictures, with their times.
    QTest::newRow("animated GIF") << x264 << QStringLiteral("/media/clip.gif") << L{"s:Format=GIF"} << false << false
                                  << ffmpeg;
    QTest::newRow("animated GIF, x265") << x265 << QStringLiteral("/media/clip.gif") << L{"s:Format=GIF"} << false
                                        << false << ffmpeg;
    // A stream the analysis found mplayer can't read (AV1 in Matroska) is
    // ffmpeg's; x264 would read it with a decoder of its own.
    QTest::newRow("stream only ffmpeg reads, x264") << x264 << mkv << L{"s:Only ffmpeg reads=true"} << false << false
                                                    << ffmpeg;
    QTest::newRow("stream only ffmpeg reads, x265") << x265 << mkv << L{"s:Only ffmpeg reads=true"} << false << false
                                                    << ffmpeg;
    // An HDR picture for an 8-bit encoder is tone-mapped, which ffmpeg does.
    QTest::newRow("PQ source, x264") << x264 << mkv << L{"s:Color Transfer=PQ"} << false << false << ffmpeg;
    QTest::newRow("HLG source, x264") << x264 << mkv << L{"s:Color Transfer=HLG"} << false << false << ffmpeg;
    QTest::newRow("PQ source, 8-bit x265") << x265 << mkv << L{"s:Color Transfer=PQ"} << false << false << ffmpeg;
    // Transfer values other than the HDR ones must not trigger tone mapping, so BT.709 leaves the
    // x264 default as it is.
    QTest::newRow("SDR source, x264 reads it") << x264 << mkv << L{"s:Color Transfer=BT.709"} << false << false
                                               << self;
}

// Runs once for each row. The name alone is not enough to pass: the choice must also raise no
// error and, where it reaches the decision list, end with a trace that names the same decoder.
void TestDecoderChoice::decoderForSourceAndSettings()
{
    QFETCH(QString, encoder);
    QFETCH(QString, input);
    QFETCH(QStringList, settings);
    QFETCH(bool, usesAvisynth);
    QFETCH(bool, deinterlaceWithDecoder);
    QFETCH(QString, decoder);

    RealFilteringFixture fixture(encoder, input);
    fixture.apply(settings);
    MessageRecorder messages;
    // The flags go in as the table gives them. They are not derived from the settings, so a row
    // can combine a deinterlacer with a decoder that does not deinterlace.
    QCOMPARE(getDecoderName(fixture.context(), usesAvisynth, deinterlaceWithDecoder), decoder);
    QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join(QLatin1Char('\n'))));
    // Script input ends the choice before the decision list.
    if (!messages.contains(JOBS, QStringLiteral("due to avisynth filtering")))
        QCOMPARE(messages.texts(JOBS).last(), QStringLiteral("-> chosen decoder: ") + decoder);
}

void TestDecoderChoice::incompleteContextChoosesNothing_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("filtering model") << "filtering";
    QTest::newRow("subtitle model") << "subtitles";
    QTest::newRow("encoder model") << "encoder";
    QTest::newRow("video stream") << "stream";
}

void TestDecoderChoice::incompleteContextChoosesNothing()
{
    QFETCH(QString, missing);
    RealFilteringFixture fixture;
    // The four flags compare the same word, so exactly one part is left out in a row and the
    // others stay in place. That ties a failure to a single missing part.
    fixture.withoutFiltering = missing == QLatin1String("filtering");
    fixture.withoutSubtitles = missing == QLatin1String("subtitles");
    fixture.withoutEncoder = missing == QLatin1String("encoder");
    fixture.withoutStream = missing == QLatin1String("stream");
    MessageRecorder messages;
    // An empty name stands for "no decoder chosen". QCOMPARE treats a null and an empty QString as
    // equal, so this does not tell them apart.
    QCOMPARE(getDecoderName(fixture.context(), false, false), QString());
    QCOMPARE(messages.texts(JOBS).last(), QStringLiteral("Uninitialized model, nothing to do,..."));
}

// Telecine needs mencoder while the settings prefer ffmpeg, so the trace has to show both facts
// and then how the conflict ends.
void TestDecoderChoice::choiceIsTracedStepByStep()
{
    RealFilteringFixture fixture;
    fixture.apply({"f:telecine=true", "g:preferFFmpeg=true"});
    MessageRecorder messages;
    QCOMPARE(getDecoderName(fixture.context(), false, false), QStringLiteral("mencoder"));
    const QStringList traces = messages.texts(JOBS);
    // Whole strings are compared, so the leading spaces count. "needsFFmpeg: false" appears twice,
    // with one space where the rules are summed up and with two where the decision is made.
    const QStringList expectedInOrder = {"get decoder name....",
                                         "  ffmpeg 32bit: false",
                                         " avisynth: false",
                                         " Needs mencoder due to telecine usage,..",
                                         " needsMencoder: true",
                                         " needsFFmpeg: false",
                                         " -> preferFFmpeg: true",
                                         " Decision time!",
                                         "  needsFFmpeg: false",
                                         "  needsMencoder: true",
                                         "  preferFFmpeg: true",
                                         "  x264 && useInternalDecode: false",
                                         "-> chosen decoder: mencoder"};
    // The search for a line starts just after the previous match: found at 3, the next one is
    // looked for from 4. Other traces may stand in between, but a swapped order makes indexOf
    // return -1.
    int from = 0;
    for (const QString &expected : expectedInOrder) {
        const int at = traces.indexOf(expected, from);
        QVERIFY2(at >= 0, qPrintable(expected + QStringLiteral(" missing or out of order in:\n") + traces.join('\n')));
        from = at + 1;
    }
    // The first mencoder rule that holds ends the rule list.
    QVERIFY(!traces.contains(QStringLiteral(" deinterlaceWithDecoder: false")));
}

void TestDecoderChoice::cuttingComparesWholeSeconds_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<bool>("cutting");
    QTest::newRow("no cut") << QStringList{"f:cut=false", "f:cutStartTime=10"} << false;
    QTest::newRow("cut equal to selection") << QStringList{"f:cut=true", "f:cutStartTime=10", "f:selectionStartTime=10",
                                                           "f:cutEndTime=30", "f:selectionEndTime=30"}
                                            << false;
    // These values tell truncation from rounding: 10.9 rounded would be 11 and differ from 10.1,
    // but truncated both are 10. Likewise 30.99 becomes 30.
    QTest::newRow("fractions of the same second") << QStringList{"f:cut=true", "f:cutStartTime=10.1",
                                                                 "f:selectionStartTime=10.9", "f:cutEndTime=30.99",
                                                                 "f:selectionEndTime=30"}
                                                  << false;
    // Only 0.1 s apart, yet a cut: 11 stays 11 while 10.9 becomes 10. The next row does the same
    // at the end, 29 against 30; one differing edge is enough.
    QTest::newRow("start differs") << QStringList{"f:cut=true", "f:cutStartTime=11", "f:selectionStartTime=10.9"}
                                   << true;
    QTest::newRow("end differs") << QStringList{"f:cut=true", "f:cutEndTime=29.9", "f:selectionEndTime=30"} << true;
}

void TestDecoderChoice::cuttingComparesWholeSeconds()
{
    QFETCH(QStringList, settings);
    QFETCH(bool, cutting);
    RealFilteringFixture fixture;
    fixture.apply(settings);
    MessageRecorder messages;
    QCOMPARE(isCutting(&fixture.filtering), cutting);
    // The whole list is compared, so isCutting must write exactly one JOBS message. A further
    // trace in it would fail all rows.
    QCOMPARE(messages.texts(JOBS), QStringList{QStringLiteral(" cutting: ") + (cutting ? "true" : "false")});
}

void TestDecoderChoice::deinterlaceDecision_data()
{
    QTest::addColumn<QString>("script"); // "", "plain" or "deinterlacing"
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<bool>("usesAvisynth");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("trace");

    // By these settings alone the decoder would deinterlace. Rows that add to them or supply a
    // script show what overrides that.
    const QStringList interlacedAuto{"f:deinterlacer=Yadif - fast", "f:scanorder=top field first",
                                     "f:autoDeinterlace=true"};
    QTest::newRow("no generator, interlaced source") << "" << interlacedAuto << false << true
                                                     << "  -> deinterlacing with decoder";
    // "none" matches neither of the names that set a script, but it isn't empty either. The
    // fixture therefore offers a generator that has no script to give.
    QTest::newRow("generator without script") << "none" << interlacedAuto << false << true
                                              << "  -> deinterlacing with decoder";
    // Using a script and deinterlacing in the decoder do not exclude each other: both flags come
    // back true when the script leaves the picture interlaced.
    QTest::newRow("script that does not deinterlace") << "plain" << interlacedAuto << true << true
                                                      << "  -> deinterlacing with decoder";
    // A script that deinterlaces takes the work from the decoder, since otherwise the picture
    // would be deinterlaced twice.
    QTest::newRow("script deinterlaces") << "deinterlacing" << interlacedAuto << true << false
                                         << "  -> no deinterlacing with decoder, avisynth based deinterlacer used.";
    // Forcing has no effect without a deinterlacer to run, so this condition comes before the
    // force flag.
    QTest::newRow("no deinterlacer even when forced")
        << "" << QStringList{"f:deinterlacer=none", "f:scanorder=top field first", "f:deinterlace=true"} << false
        << false << "  -> no deinterlacing with decoder, no deinterlacer used";
    // Interlaced output beats the automatic and the forced switch together; both are on here.
    QTest::newRow("interlaced output") << "" << interlacedAuto + QStringList{"f:outputInterlaced=true", "f:deinterlace=true"}
                                       << false << false << "  -> no deinterlacing with decoder, output is interlaced";
    QTest::newRow("progressive source") << "" << QStringList{"f:deinterlacer=Yadif - fast"} << false << false
                                        << "  -> no deinterlacing with decoder, progressive input";
    // Force is what makes a progressive source go through the deinterlacer, even with the
    // automatic switch off.
    QTest::newRow("progressive source, forced")
        << "" << QStringList{"f:deinterlacer=Yadif - fast", "f:deinterlace=true", "f:autoDeinterlace=false"} << false
        << true << "  -> deinterlacing with decoder";
    QTest::newRow("interlaced, neither automatic nor forced")
        << "" << QStringList{"f:deinterlacer=Yadif - fast", "f:scanorder=bottom field first", "f:autoDeinterlace=false"}
        << false << false << "  -> no deinterlacing with decoder, auto&force deinterlacing are deactivated";
}

void TestDecoderChoice::deinterlaceDecision()
{
    QFETCH(QString, script);
    QFETCH(QStringList, settings);
    QFETCH(bool, usesAvisynth);
    QFETCH(bool, result);
    QFETCH(QString, trace);

    RealFilteringFixture fixture;
    fixture.apply(settings);
    fixture.useGenerator = !script.isEmpty();
    if (script == QLatin1String("plain") || script == QLatin1String("deinterlacing"))
        fixture.generator.setScript(QStringLiteral("FFVideoSource(\"clip.mkv\")"));
    // Only the name "deinterlacing" sets this flag. "plain" has the same script text without it,
    // so the flag alone makes the two rows differ.
    fixture.generator.setDeinterlaceNeeded(script == QLatin1String("deinterlacing"));

    MessageRecorder messages;
    bool scriptUsed = !usesAvisynth; // must be overwritten
    // The function answers twice: the return value says whether the decoder deinterlaces, and the
    // second argument, passed by reference, says whether a script feeds it.
    QCOMPARE(checkDeinterlaceWithDecoder(fixture.context(), scriptUsed), result);
    QCOMPARE(scriptUsed, usesAvisynth);
    QCOMPARE(messages.texts(JOBS).last(), trace);
    QVERIFY(messages.texts(JOBS).contains(QStringLiteral("   using avisynth: ") + (usesAvisynth ? "true" : "false")));
    // A generator that is present must be asked exactly once, even when it has no script. Without
    // one the count stays at 0.
    QCOMPARE(fixture.generator.calls, fixture.useGenerator ? 1 : 0);
}

// Checks what is handed to the script generator, not what comes of it. The values set here are
// easy to spot in the argument list: a path with a space, "tff" and a timecode of several lines.
void TestDecoderChoice::scriptIsAskedWithTheStreamsValues()
{
    RealFilteringFixture fixture;
    fixture.useGenerator = true;
    fixture.misc.defaultTempPath = QStringLiteral("/tmp/run 1");
    fixture.setStream(QStringLiteral("interlacedAnalyseResult"), QStringLiteral("tff"));
    fixture.setStream(QStringLiteral("timecode"), QStringLiteral("# timecode format v2\n0\n40"));
    // Starts as true so that the false checked below has to come from the call. The generator has
    // no script here.
    bool usesAvisynth = true;
    checkDeinterlaceWithDecoder(fixture.context(), usesAvisynth);
    QVERIFY(!usesAvisynth);
    // The order is part of the check, as most arguments are plain strings that could be swapped
    // unnoticed. The timecode must arrive with its line breaks. The outer parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    QCOMPARE(fixture.generator.arguments,
             (QStringList{"/tmp/run 1", "CFR", "AVC", "tff", "4:2:0", fixture.stream->id(), "High@L3",
                          "# timecode format v2\n0\n40", "", "V_MPEG4/ISO/AVC", ""}));
    QCOMPARE(fixture.generator.flags, (QVector<bool>{false, false, false, false, false}));
    QCOMPARE(fixture.generator.count, 1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDecoderChoice)
#include "tst_decoderchoice.moc"
