// The mencoder decoding call: subtitle burn-in options, cut and chapter
// selection, the command forms of every input kind in tables, refusals of
// outside values, and real mencoder runs (piped into the real x264 or into a
// file) on clips made at test time.
#include "MencoderFixtures.h"

#include "calls/ffmpeg/FFmpegDecoderCalls.h"
#include "calls/mencoder/MencoderCutSelection.h"
#include "calls/mencoder/MencoderDecoderCall.h"
#include "calls/mencoder/MencoderSubtitleOptions.h"
#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/tables/ResourceTables.h"
#include "core/messaging/MessageTypes.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace MencoderFixtures;

namespace {

// A subtitle queue entry of 22 fields with a usual style; fields by position
// override it.
QString queueEntry(const QString &path, bool embed, const QHash<int, QString> &fields = {})
{
    // Indexes 0 to 21 exist, so an override key above 21 is out of range. Positions 3 to 8 and 21
    // stay empty but still take up their place between separators.
    QVector<QString> entry(22);
    entry[0] = path;
    // The mark is stored as the text "true" or "false". It decides whether the subtitle code picks
    // this entry or passes over it.
    entry[1] = embed ? "true" : "false";
    entry[2] = "cp1252";
    // Field 9 is the style override switch. With "false" an .ass file keeps its own style, with
    // "true" it gets the fields below; an .srt gets them either way.
    entry[9] = "false";
    entry[10] = "00FFFFFF";
    entry[11] = "000000FF";
    entry[12] = "00000000";
    entry[13] = "80000000";
    // One number serves both directions: 1.5 here comes out as ScaleX=1.5 and ScaleY=1.5.
    entry[14] = "1.5";
    entry[15] = "DejaVu Sans";
    entry[16] = "2";
    entry[17] = "1";
    entry[18] = "20";
    // The name is turned into a number in the call: "center bottom" becomes Alignment=2, "center
    // center" becomes Alignment=10.
    entry[19] = "center bottom";
    entry[20] = "24";
    // Overrides go in after the defaults, so a row in a table can also blank a default, for
    // example {10, ""} to take the primary colour away.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        entry[it.key()] = it.value();
    // Tests that need the path back split on this same separator and take the first part.
    return QStringList(entry.toList()).join(":*,*:");
}

// The style text that the default fields of queueEntry() lead to, so the two must be changed
// together. The quotes around &H keep a shell from reading the ampersand as an operator; they
// vanish when the text is split into arguments.
const QString usualStyle = " -ass-force-style Fontname=\"DejaVu Sans\",Outline=2,Shadow=1,MarginV=20,"
                           "PrimaryColour=\"&H\"00FFFFFF,SecondaryColour=\"&H\"000000FF,"
                           "OutlineColour=\"&H\"00000000,BackColour=\"&H\"80000000,ScaleX=1.5,ScaleY=1.5,"
                           "Alignment=2,Fontsize=24";

// Makes a small file at the path, with its parent folders, for code that refuses subtitles that
// don't exist. An existing file is overwritten. The local QFile closes on return, so the content
// is on disk before the caller goes on.
QString touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("1\n");
    return path;
}

// Settings of one call-form case.
// A case names only the parts it sets; the others stay empty.
struct CallCase
{
    // The tables fill this struct by position, so the order of the members is part of each row:
    // input, streamInput, filtering, stream, misc, main, args. A new member belongs at the end, or
    // the rows shift silently, since five of the members share one type.
    QString input{};
    QString streamInput{};
    QVariantHash filtering{};
    QVariantHash stream{};
    QVariantHash misc{};
    QVariantHash main{};
    // Holds what is no model setting: generate() reads cutting, encoderName, outputColorSpace,
    // usesAvisynth and deinterlace, apply() reads vpxenc and output, and refusals() reads
    // subtitle.
    QVariantHash args{};
};

// Copies the misc, main and tool parts of a case into the setup. Input, filtering and stream are
// not touched here, because they go through the CallSetup constructor. It has to run before
// generate(), which builds its context from the setup.
void apply(CallSetup &setup, const CallCase &c)
{
    const QVariantHash &misc = c.misc;
    // The default of 2 applies only when the key is missing. A row that sets the key to an empty
    // text keeps it empty, which is how the one-thread case is reached.
    setup.misc.lavThreadsValue = misc.value("lavThreadsValue", "2").toString();
    setup.misc.currentAngle = misc.value("currentAngle", "1").toString();
    setup.misc.mpeg2Decoder = misc.value("mpeg2Decoder", "no preference").toString();
    // A missing key gives an invalid QVariant, whose toBool() is false, so the switches in this
    // block are off unless a row turns them on.
    setup.misc.forceDecoderCFR = misc.value("forceDecoderCFR").toBool();
    setup.misc.useFilmdintToLowerFps = misc.value("useFilmdintToLowerFps").toBool();
    setup.misc.mplayerHasLibBluray = misc.value("mplayerHasLibBluray").toBool();
    setup.misc.dvdNavInsteadOfDVD = misc.value("dvdNavInsteadOfDVD").toBool();
    setup.misc.forceMencoderSubtitleEmbedding = misc.value("forceMencoderSubtitleEmbedding").toBool();
    setup.main.DVDSupport = c.main.value("DVDSupport").toBool();
    setup.main.ffmpegHasLibBluray = c.main.value("ffmpegHasLibBluray").toBool();
    // With a count of 2 and an id in the stream settings the call gets a -vid option; with 2 and
    // no id it gets none.
    setup.main.videoStreamCount = c.main.value("videoStreamCount", 1).toInt();
    if (c.args.contains("vpxenc"))
        setup.toolVersions.insert("vpxenc", c.args.value("vpxenc").toString());
    if (c.args.contains("output"))
        setup.encodeInto(c.args.value("output").toString());
}

// Runs the generator with the defaults of most rows: x264Model, i420, no cut, no script, no
// deinterlacing. The "cutting" argument is separate from the "cut" filtering setting, so a cut row
// has to set both.
QString generate(CallSetup &setup, const QVariantHash &args)
{
    VideoCallContext context = setup.context();
    return generateMencoderVideoDecoderCall(context, args.value("cutting").toBool(),
                                            args.value("encoderName", "x264Model").toString(),
                                            args.value("outputColorSpace", "i420").toString(),
                                            args.value("usesAvisynth").toBool(), args.value("deinterlace").toBool());
}

// The call with mencoder's "-o -" replaced by a file.
QString mencoderWritingTo(const QString &call, const QString &path)
{
    // The call is split and joined again rather than edited as text, so a path with blanks is
    // quoted properly. It needs a single mencoder command with an -o argument: without one
    // indexOf() gives -1 and the program name at index 0 would be replaced.
    QStringList arguments = CommandText::splitArguments(call);
    const int output = arguments.indexOf("-o");
    arguments[output + 1] = path;
    return CommandText::join(arguments);
}

// Takes the frame count from x264's closing summary: "encoded 50 frames" gives 50. Without a
// summary the result is -1, which matches no expected count, so a run that broke off fails the
// comparison.
int encodedFrames(const QString &x264Output)
{
    const QRegularExpressionMatch match = QRegularExpression("encoded (\\d+) frames").match(x264Output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A fingerprint of a whole output file, used just to tell whether two decodes gave the same
// pictures.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
}

// The general options of a call with the default 2 threads and no fixed output rate. Rows with
// another thread count, an -ofps or a subtitle write this part out, because those options sit
// inside it.
const QString mencoderPlainTail = " -lavdopts threads=2 -really-quiet -of rawvideo -o -";
// The options of a file read through lavf with nothing to burn in. " -mc 0" stands at the end, and
// the rows for variable or forced constant rates remove it. The text starts with a blank so that
// it can be appended directly.
const QString plainOptions = " -ovc raw -demuxer lavf -vfm ffmpeg -noskip -vf scale,format=i420 -forcedsubsonly -nosub"
                             " -nosound -mc 0";

} // namespace

// QTest::addColumn and QFETCH carry CallCase as a meta type, so this has to come after the full
// struct and before the test class, at global scope.
Q_DECLARE_METATYPE(CallCase)

class TestMencoderDecoder : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is deleted with its content afterwards. The data
    // functions build paths in it, and the test functions create the files when they run.
    QTemporaryDir m_folder;

private slots:
    // Qt Test runs this once, ahead of the data and test functions. If the check for the folder
    // fails, none of the tests run, rather than failing one by one on missing files.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        loadResources();
        buildFrameRateFractionTable();
    }

    // ---- subtitle options

    void subtitleOptions_data()
    {
        // The two output columns are the two places in a call that subtitles touch: "tail" goes
        // between the general options, ahead of -of, and "options" goes behind the filter chain.
        // Each row fills exactly one of them, since a burnt-in subtitle and -nosub exclude each
        // other.
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<QString>("internalSubtitle");
        QTest::addColumn<bool>("embed");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("options");

        // Blanks and quotes in the folder and file name make the row fail if the path is put into
        // the call without quoting.
        const QString srt = m_folder.filePath("sub titles/movie \"1\".srt");
        const QString ass = m_folder.filePath("movie.ass");
        const QString idx = m_folder.filePath("movie.idx");
        const QString upperIdx = m_folder.filePath("MOVIE.IDX");
        const QString quotedSrt = CommandText::quote(srt);

        // The entry is marked, but the embed argument is off and wins, so the call suppresses
        // subtitles just as with an empty queue.
        QTest::newRow("embedding off") << QStringList{queueEntry(srt, true)} << "" << false << ""
                                       << " -forcedsubsonly -nosub";
        QTest::newRow("empty queue") << QStringList{} << "" << true << "" << " -forcedsubsonly -nosub";
        QTest::newRow("nothing marked") << QStringList{queueEntry(srt, false)} << "" << true << ""
                                        << " -forcedsubsonly -nosub";
        // The unmarked srt in front is passed over. -vobsub gets the path without .idx, because
        // mencoder takes the common base name of the .idx and .sub pair. The internal subtitle
        // adds no -sid here.
        QTest::newRow("vobsub") << QStringList{queueEntry(srt, false), queueEntry(idx, true)} << "0" << true
                                << " -vobsub " + CommandText::quote(m_folder.filePath("movie")) << "";
        // The extension is recognised whatever its case, and only the extension is dropped: the
        // capitals of the base name stay.
        QTest::newRow("vobsub in capitals") << QStringList{queueEntry(upperIdx, true)} << "" << true
                                            << " -vobsub " + CommandText::quote(m_folder.filePath("MOVIE")) << "";
        // Four internal subtitles, joined by " ### ", lead to -sid 8 for the external file. The
        // next row has none and gets no -sid at all. The comma inside "2 - ger, forced" must not
        // count as a separator.
        QTest::newRow("srt after internal subtitles")
            << QStringList{queueEntry(srt, true)} << "0 - eng ### 1 ### 2 - ger, forced ### 3" << true
            << " -subcp cp1252 -sub " + quotedSrt + " -sid 8 -ass" + usualStyle << "";
        QTest::newRow("srt alone") << QStringList{queueEntry(srt, true)} << "" << true
                                   << " -subcp cp1252 -sub " + quotedSrt + " -ass" + usualStyle << "";
        // An .ass file brings its own style, so with field 9 at "false" the tail ends after -ass.
        QTest::newRow("ass keeps its style") << QStringList{queueEntry(ass, true)} << "" << true
                                             << " -subcp cp1252 -sub " + CommandText::quote(ass) + " -ass" << "";
        QTest::newRow("ass with style override")
            << QStringList{queueEntry(ass, true, {{9, "true"}})} << "" << true
            << " -subcp cp1252 -sub " + CommandText::quote(ass) + " -ass" + usualStyle << "";
        // Shows how the values are rewritten: "1.0" becomes 1, the emptied field 10 drops the
        // whole PrimaryColour entry instead of leaving it blank, and the quotes in the font name
        // are escaped inside the quoted value.
        QTest::newRow("scale 1, no primary colour, centred, quoted font")
            << QStringList{queueEntry(srt, true, {{14, "1.0"}, {10, ""}, {19, "center center"},
                                                  {15, "Font \"A\""}})}
            << "" << true
            << " -subcp cp1252 -sub " + quotedSrt
                   + " -ass -ass-force-style Fontname=\"Font \\\"A\\\"\",Outline=2,Shadow=1,MarginV=20,"
                     "SecondaryColour=\"&H\"000000FF,OutlineColour=\"&H\"00000000,BackColour=\"&H\"80000000,"
                     "ScaleX=1,ScaleY=1,Alignment=10,Fontsize=24"
            << "";
        // An empty scale leaves out ScaleX and ScaleY together; the entries around them keep their
        // order.
        QTest::newRow("no scale, unknown alignment")
            << QStringList{queueEntry(srt, true, {{14, ""}, {19, "somewhere"}})} << "" << true
            << " -subcp cp1252 -sub " + quotedSrt
                   + " -ass -ass-force-style Fontname=\"DejaVu Sans\",Outline=2,Shadow=1,MarginV=20,"
                     "PrimaryColour=\"&H\"00FFFFFF,SecondaryColour=\"&H\"000000FF,OutlineColour=\"&H\"00000000,"
                     "BackColour=\"&H\"80000000,Alignment=,Fontsize=24"
            << "";
    }
    void subtitleOptions()
    {
        QFETCH(QStringList, queue);
        QFETCH(QString, internalSubtitle);
        QFETCH(bool, embed);
        QFETCH(QString, tail);
        QFETCH(QString, options);
        // The files have to exist before the call, since a missing subtitle is refused. The path
        // is the first field of an entry.
        for (const QString &entry : queue)
            touch(entry.split(":*,*:").first());
        GenericModel subtitles("SubtitleModel");
        // The model holds the whole queue as one text, with " ### " between entries and ":*,*:"
        // between the fields of an entry.
        subtitles.addStringField("subtitleQueue", queue.join(" ### "));
        subtitles.addStringField("internalSubtitle", internalSubtitle);
        // Created ahead of the call, so that errors raised during it are caught and the check
        // below means something.
        MessageRecorder messages;
        QString tailText;
        QString optionsText;
        QVERIFY(mencoderSetSubtitle(&subtitles, tailText, optionsText, embed));
        QCOMPARE(tailText, tail);
        QCOMPARE(optionsText, options);
        QVERIFY(messages.texts(ERROR).isEmpty());
        if (tail.contains(" -sub ")) {
            // The path and the style come back as single arguments.
            const QStringList arguments = CommandText::splitArguments("mencoder" + tailText);
            // In the rows with -sub the marked entry is the last one of the queue. Its raw path
            // must come out of the split unchanged, which shows that quoting and splitting undo
            // each other.
            QCOMPARE(arguments.at(arguments.indexOf("-sub") + 1), queue.last().split(":*,*:").first());
            // The style has to be the last option of the tail and hold together as one argument.
            // If a blank in the font name split it, the last argument would start with something
            // else.
            if (arguments.contains("-ass-force-style"))
                QVERIFY(arguments.last().startsWith("Fontname="));
        }
    }

    // Each row has one marked entry with one bad value. The error column is only a part of the
    // message; for style values it is the name of the style entry, so the message has to say which
    // value was refused.
    void subtitleRefusals_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("error");
        const QString srt = m_folder.filePath("movie.srt");
        QTest::newRow("missing file") << queueEntry(m_folder.filePath("gone.srt"), true)
                                      << "Chosen subtitle don't exist!";
        // Commas separate the entries of a forced style, so this font name would add a second
        // entry, Fontsize=99, to it.
        QTest::newRow("font with comma") << queueEntry(srt, true, {{15, "Arial,Fontsize=99"}}) << "Fontname";
        QTest::newRow("outline") << queueEntry(srt, true, {{16, "2,Bold=1"}}) << "Outline";
        // A quote in the colour would end the quoted part of the style, and " -o x" would then be
        // read as an option of its own.
        QTest::newRow("colour") << queueEntry(srt, true, {{11, "00FF\" -o x"}}) << "SecondaryColour";
        // A number is expected here. The blank would end the style argument and turn the rest into
        // a filter option.
        QTest::newRow("font size") << queueEntry(srt, true, {{20, "24 -vf flip"}}) << "Fontsize";
    }
    void subtitleRefusals()
    {
        QFETCH(QString, entry);
        QFETCH(QString, error);
        // movie.srt is there for every row, so the style rows can fail only because of their
        // value. gone.srt is left out on purpose for the first row.
        touch(m_folder.filePath("movie.srt"));
        GenericModel subtitles("SubtitleModel");
        subtitles.addStringField("subtitleQueue", entry);
        subtitles.addStringField("internalSubtitle", QString());
        MessageRecorder messages;
        QString tail;
        QString options;
        QVERIFY(!mencoderSetSubtitle(&subtitles, tail, options, true));
        QVERIFY2(messages.contains(ERROR, error), qPrintable(messages.texts(ERROR).join('\n')));
        // A refusal must not leave half of the options behind, since a caller could otherwise put
        // them into a command.
        QVERIFY(tail.isEmpty());
    }

    // a.srt is passed over as unmarked, " b.srt " is taken and trimmed, and c.srt is marked too
    // but comes later. None of the files is created here, so the lookup works on the queue text
    // alone. A null model gives an empty text instead of a crash.
    void firstMarkedSubtitle()
    {
        GenericModel subtitles("SubtitleModel");
        subtitles.addStringField("subtitleQueue", queueEntry("a.srt", false) + " ### " + queueEntry(" b.srt ", true)
                                                      + " ### " + queueEntry("c.srt", true));
        QCOMPARE(firstEmbeddedSubtitle(&subtitles), QStringLiteral("b.srt"));
        QCOMPARE(firstEmbeddedSubtitle(nullptr), QString());
    }

    // ---- cut and chapter selection

    void cutSelection_data()
    {
        // Chapters and cut times compete for the same place in the call: a row yields either
        // -chapter, or -ss and -endpos, or nothing.
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<QString>("chapterCount");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QVariantList>("times"); // cut start, cut end, selection start, selection end
        QTest::addColumn<bool>("cutting");
        QTest::addColumn<bool>("dvd");
        QTest::addColumn<bool>("bluray");
        QTest::addColumn<QString>("expected");

        // A selection from the first to the last chapter is the whole title, so no option is
        // needed. "0-0" in the next row stands for no selection and gives the same result.
        QTest::newRow("all chapters, no cut") << "1-12" << "12" << "600" << QVariantList{0, 600, 0, 600} << false
                                              << false << false << "";
        QTest::newRow("no chapters, no cut") << "0-0" << "12" << "600" << QVariantList{0, 600, 0, 600} << false
                                             << false << false << "";
        // Start and end are compared by whole seconds: 30.2 and 30.5 both fall in second 30, 90.9
        // and 90.4 in second 90. The cut is thus the chapter range itself and is written as
        // chapters.
        QTest::newRow("chapters matching the cut")
            << "2-5" << "12" << "600" << QVariantList{30.2, 90.9, 30.5, 90.4} << false << false << false
            << " -chapter 2-5";
        // A start at 32 no longer falls in the same second as the chapter start at 30.5, so the
        // chapters are dropped for times. -endpos is a length, not a position: 90.4 - 32 = 58.4.
        QTest::newRow("chapters cut elsewhere")
            << "2-5" << "12" << "600" << QVariantList{32, 90.4, 30.5, 90.4} << true << false << false
            << " -ss 32 -endpos 58.4";
        // The start is 0 and the end, 600.4, lies in the last second of the 600 s source. Nothing
        // would be cut away, so nothing is written although cutting is on.
        QTest::newRow("file cut to its end") << "0-0" << "0" << "600" << QVariantList{0, 600.4, 0, 600} << true
                                             << false << false << "";
        QTest::newRow("file cut 30 to 90") << "0-0" << "0" << "600" << QVariantList{30, 90, 0, 600} << true << false
                                           << false << " -ss 30 -endpos 60";
        // 10.85 - 10.25 isn't exactly 0.6 in floating point; the expected text shows that the
        // length is rounded before it is written.
        QTest::newRow("exact short cut") << "0-0" << "0" << "600" << QVariantList{10.25, 10.85, 0, 600} << true
                                         << false << false << " -ss 10.25 -endpos 0.6";
        // 7:00:00 is 25200 s. The length is 7199.875 - 3600.125 = 3599.75, so fractions must
        // survive in large numbers, where a text of six significant digits would lose them.
        QTest::newRow("long source keeps milliseconds")
            << "0-0" << "0" << "7:00:00" << QVariantList{3600.125, 7199.875, 0, 25200} << true << false << false
            << " -ss 3600.125 -endpos 3599.75";
        // A start at 0 needs no seek, so only the length is written.
        QTest::newRow("dvd from the start") << "0-0" << "0" << "600" << QVariantList{0, 90, 0, 600} << true << true
                                            << false << " -endpos 90";
        QTest::newRow("dvd 30 to 90") << "0-0" << "0" << "600" << QVariantList{30, 90, 0, 600} << true << true << false
                                      << " -ss 30 -endpos 60";
        // The length is written even though the cut runs to the end of the source: 600 - 30 = 570.
        QTest::newRow("blu-ray to the end")
            << "0-0" << "0" << "600" << QVariantList{30, 600, 0, 600} << true << false << true << " -ss 30 -endpos 570";
        // The times match as in the -chapter 2-5 row, so the missing range is what keeps the
        // option away. The next row shows the same for a proper range with text behind it: the
        // whole selection is dropped, not just the extra part.
        QTest::newRow("unreadable chapter selection")
            << "2" << "12" << "600" << QVariantList{30.2, 90.9, 30.5, 90.4} << false << false << false << "";
        QTest::newRow("chapter selection with an option")
            << "2-5 -o x" << "12" << "600" << QVariantList{30.2, 90.9, 30.5, 90.4} << false << false << false << "";
    }
    void cutSelection()
    {
        QFETCH(QString, chapters);
        QFETCH(QString, chapterCount);
        QFETCH(QString, length);
        QFETCH(QVariantList, times);
        QFETCH(bool, cutting);
        QFETCH(bool, dvd);
        QFETCH(bool, bluray);
        QFETCH(QString, expected);
        // The times go in as text, in the order of the "times" column. "cut" in the settings and
        // the cutting argument further down get the same value, so the two can't disagree.
        CallSetup setup("/media/movie.mkv",
                        {{"cut", cutting}, {"cutStartTime", times.at(0).toString()},
                         {"cutEndTime", times.at(1).toString()}, {"selectionStartTime", times.at(2).toString()},
                         {"selectionEndTime", times.at(3).toString()}},
                        {{"Chapter selection", chapters}, {"Chapter count", chapterCount}, {"Length", length}});
        // DVD input is recognised through the setup, while Blu-ray is handed to the function as an
        // argument. The context is built only after this is set.
        setup.main.DVDSupport = dvd;
        const VideoCallContext context = setup.context();
        QString cut;
        mencoderSetCutSelection(context, cutting, bluray, cut);
        QCOMPARE(cut, expected);
    }

    // Seconds are written with at most three decimals and without trailing zeros. 59.99999999
    // rounds up to 60 and 0.0004 down to 0. 36000.25 checks that five digits before the point
    // don't cost decimals.
    void secondsTexts()
    {
        QCOMPARE(mencoderSeconds(90), QStringLiteral("90"));
        QCOMPARE(mencoderSeconds(12.5), QStringLiteral("12.5"));
        QCOMPARE(mencoderSeconds(59.99999999), QStringLiteral("60"));
        QCOMPARE(mencoderSeconds(36000.25), QStringLiteral("36000.25"));
        QCOMPARE(mencoderSeconds(0.0004), QStringLiteral("0"));
    }

    // ---- command forms

    void callForms_data()
    {
        // The expected column is the complete command text, so the order of the options and the
        // blanks between them are fixed too. A change to one option usually touches many rows
        // through mencoderPlainTail and plainOptions.
        QTest::addColumn<CallCase>("setup");
        QTest::addColumn<QString>("expected");

        QTest::newRow("matroska file")
            << CallCase{"/media/movie.mkv"} << "mencoder" + mencoderPlainTail + plainOptions + " \"/media/movie.mkv\"";
        // The bar must stay inside the quotes, or the command would be split into a pipe there.
        // The quotes of the name are escaped with backslashes.
        QTest::newRow("path with quotes, blanks and a bar")
            << CallCase{"/media/a \"b\" | c.mkv"}
            << "mencoder" + mencoderPlainTail + plainOptions + " \"/media/a \\\"b\\\" | c.mkv\"";
        // A relative name with a leading dash gets "./" in front, because quoting alone would not
        // stop mencoder from reading it as an option.
        QTest::newRow("relative name like an option")
            << CallCase{"-o out.mkv"} << "mencoder" + mencoderPlainTail + plainOptions + " \"./-o out.mkv\"";
        QTest::newRow("threads above 16") << CallCase{"/media/movie.mkv", {}, {}, {}, {{"lavThreadsValue", "20"}}}
                                          << "mencoder -lavdopts threads=16 -really-quiet -of rawvideo -o -"
                                                 + plainOptions + " \"/media/movie.mkv\"";
        QTest::newRow("no thread count decodes with one (mencoder refuses 0)") << CallCase{"/media/movie.mkv", {}, {}, {}, {{"lavThreadsValue", ""}}}
                                         << "mencoder -lavdopts threads=1 -really-quiet -of rawvideo -o -"
                                                + plainOptions + " \"/media/movie.mkv\"";
        // The extension is recognised in capitals as well. This container has its own demuxer,
        // gets no -vfm ffmpeg, and decodes on one thread although the setting says 2.
        QTest::newRow("mov") << CallCase{"/media/movie.MOV"}
                             << "mencoder -lavdopts threads=1 -really-quiet -of rawvideo -o - -ovc raw -demuxer mov"
                                " -noskip -vf scale,format=i420 -forcedsubsonly -nosub -nosound -mc 0"
                                " \"/media/movie.MOV\"";
        // Transport streams get a fixed output rate, one thread and a long probe. The video id is
        // written although there is only one video stream. The decoder setting "mpeg12" becomes
        // -vc ffmpeg12 here, but -vc mpeg12 for the .mpg in the next row.
        QTest::newRow("mpeg-2 transport stream")
            << CallCase{"/media/movie.m2ts", {}, {}, {{"Format", "MPEG Video"}, {"ffmpegID", "0"}},
                        {{"mpeg2Decoder", "mpeg12"}}}
            << "mencoder -lavdopts threads=1 -really-quiet -ofps 25 -of rawvideo -o - -ovc raw -demuxer lavf"
               " -vfm ffmpeg -vc ffmpeg12 -noskip -vf scale,format=i420 -forcedsubsonly -nosub -nosound -mc 0 -vid 0"
               " -tsprobe 100000000 \"/media/movie.m2ts\"";
        QTest::newRow("mpeg-2 with the mpeg12 decoder")
            << CallCase{"/media/movie.mpg", {}, {}, {{"Format", "MPEG Video"}}, {{"mpeg2Decoder", "mpeg12"}}}
            << "mencoder" + mencoderPlainTail
                   + " -ovc raw -demuxer lavf -vfm ffmpeg -vc mpeg12 -noskip -vf scale,format=i420 -forcedsubsonly"
                     " -nosub -nosound -mc 0 \"/media/movie.mpg\"";
        // VC-1 alone doesn't change the call for .wmv. In Matroska, the next row, it drops
        // -demuxer lavf and leaves the choice of the demuxer to mencoder.
        QTest::newRow("wmv with vc-1") << CallCase{"/media/movie.wmv", {}, {}, {{"Format", "VC-1"}}}
                                       << "mencoder" + mencoderPlainTail + plainOptions + " \"/media/movie.wmv\"";
        QTest::newRow("vc-1 in matroska")
            << CallCase{"/media/movie.mkv", {}, {}, {{"Format", "VC-1"}}}
            << "mencoder" + mencoderPlainTail
                   + " -ovc raw -vfm ffmpeg -noskip -vf scale,format=i420 -forcedsubsonly -nosub -nosound -mc 0"
                     " \"/media/movie.mkv\"";
        QTest::newRow("lagarith") << CallCase{"/media/movie.avi", {}, {}, {{"Format", "Lagarith"}}}
                                  << "mencoder" + mencoderPlainTail
                                         + " -ovc raw -vfm ffmpeg -noskip -vf scale,format=i420 -forcedsubsonly -nosub"
                                           " -nosound -mc 0 \"/media/movie.avi\"";
        // The input is a script already and is opened itself. The options for demuxer, decoder
        // family and -noskip are gone, as mencoder no longer reads the source file.
        QTest::newRow("avs file as input")
            << CallCase{"/media/movie.avs", {}, {}, {}, {}, {}, {{"usesAvisynth", true}}}
            << "mencoder -lavdopts threads=2 -really-quiet -of rawvideo -o - -ovc raw -vf scale,format=i420"
               " -forcedsubsonly -nosub -nosound -mc 0 \"/media/movie.avs\"";
        // No script exists yet when the call is built, so a fixed word stands where the path would
        // be. It is not quoted, unlike a real path.
        QTest::newRow("generated script")
            << CallCase{"/media/movie.mkv", {}, {}, {}, {}, {}, {{"usesAvisynth", true}}}
            << "mencoder -lavdopts threads=2 -really-quiet -of rawvideo -o - -ovc raw -vf scale,format=i420"
               " -forcedsubsonly -nosub -nosound -mc 0 GENERATED_AVISYNTHINPUTSCRIPT";
        // mplayer reads the title for mencoder: mencoder's standard output
        // carries only frames then, not the DVD library's notes.
        QTest::newRow("dvd title")
            << CallCase{"/media/dvd/VIDEO_TS", {}, {}, {{"Title", "Title_3"}}, {}, {{"DVDSupport", true}}}
            << "mplayer -really-quiet -nocache -dvd-device \"/media/dvd/VIDEO_TS\" dvd://3 -dumpstream -dumpfile"
               " /dev/stdout | mencoder -ovc raw -noskip -vf scale,format=i420 -forcedsubsonly -nosub -nosound -mc 0"
               " -lavdopts threads=2 -really-quiet -of rawvideo -o - -demuxer mpegps -";
        // Angle 2 adds -dvdangle; the default angle 1 in the row above adds nothing. The setting
        // for dvdnav changes only the scheme of the title address.
        QTest::newRow("dvdnav with an angle")
            << CallCase{"/media/dvd/VIDEO_TS", {}, {}, {{"Title", "Title_3"}},
                        {{"dvdNavInsteadOfDVD", true}, {"currentAngle", "2"}}, {{"DVDSupport", true}}}
            << "mplayer -really-quiet -nocache -dvdangle 2 -dvd-device \"/media/dvd/VIDEO_TS\" dvdnav://3"
               " -dumpstream -dumpfile /dev/stdout | mencoder -ovc raw -noskip -vf scale,format=i420 -forcedsubsonly"
               " -nosub -nosound -mc 0 -lavdopts threads=2 -really-quiet -of rawvideo -o - -demuxer mpegps -";
        // mplayer reads the title, so it has to select the chapters. mencoder behind the pipe sees
        // only the selected part and must not get -chapter again.
        QTest::newRow("dvd chapters are read by mplayer")
            << CallCase{"/media/dvd/VIDEO_TS", {}, {},
                        {{"Title", "Title_3"}, {"Chapter selection", "2-3"}, {"Chapter count", "5"}}, {},
                        {{"DVDSupport", true}}}
            << "mplayer -really-quiet -nocache -chapter 2-3 -dvd-device \"/media/dvd/VIDEO_TS\" dvd://3 -dumpstream"
               " -dumpfile /dev/stdout | mencoder -ovc raw -noskip -vf scale,format=i420 -forcedsubsonly -nosub"
               " -nosound -mc 0 -lavdopts threads=2 -really-quiet -of rawvideo -o - -demuxer mpegps -";
        // A cut by time reads the DVD itself and writes the frames into a
        // named pipe, away from the DVD library's notes on its standard
        // output: to the cut's end frame where the encoder drops the frames
        // before the cut, else from mencoder's own seek.
        QTest::newRow("dvd cut by time for x264")
            << CallCase{"/media/dvd/VIDEO_TS", {},
                        {{"cut", true}, {"cutStartTime", "30"}, {"cutEndTime", "90"}, {"selectionStartTime", "0"},
                         {"selectionEndTime", "600"}},
                        {{"Title", "Title_3"}, {"Length", "600"}}, {}, {{"DVDSupport", true}}, {{"cutting", true}}}
            << "mencoder -ovc raw -noskip -vf scale,format=i420 -forcedsubsonly -nosub -frames 2251 -nosound"
               " -mc 0 -lavdopts threads=2 -really-quiet -of rawvideo -o PIPE_PLACEHOLDER"
               " -dvd-device \"/media/dvd/VIDEO_TS\" dvd://3:_*_:NamedPipe PIPE_PLACEHOLDER ";
        // The same cut for another encoder. Above, -frames 2251 is 90 s at 25 fps plus one frame,
        // and the frames before second 30 are decoded too. Here mencoder seeks to 30 and stops
        // after 60 s. The part behind ":_*_:" names the pipe that has to exist for the command.
        QTest::newRow("dvd cut by time")
            << CallCase{"/media/dvd/VIDEO_TS", {},
                        {{"cut", true}, {"cutStartTime", "30"}, {"cutEndTime", "90"}, {"selectionStartTime", "0"},
                         {"selectionEndTime", "600"}},
                        {{"Title", "Title_3"}, {"Length", "600"}}, {}, {{"DVDSupport", true}},
                        {{"cutting", true}, {"encoderName", "kvazaarModel"}}}
            << "mencoder -ss 30 -endpos 60 -ovc raw -noskip -vf scale,format=i420 -forcedsubsonly -nosub -nosound"
               " -mc 0 -lavdopts threads=2 -really-quiet -of rawvideo -o PIPE_PLACEHOLDER"
               " -dvd-device \"/media/dvd/VIDEO_TS\" dvd://3:_*_:NamedPipe PIPE_PLACEHOLDER ";
        // The lavf demuxer counts streams like ffmpeg, so -vid takes ffmpegID 1. The next row has
        // no -demuxer lavf because of VC-1, and there -vid takes VideoID 2 instead.
        QTest::newRow("second video stream")
            << CallCase{"/media/movie.mkv", {}, {}, {{"ffmpegID", "1"}, {"VideoID", "2"}}, {},
                        {{"videoStreamCount", 2}}}
            << "mencoder" + mencoderPlainTail + plainOptions + " -vid 1 \"/media/movie.mkv\"";
        QTest::newRow("second vc-1 stream")
            << CallCase{"/media/movie.mkv", {}, {}, {{"ffmpegID", "1"}, {"VideoID", "2"}, {"Format", "VC-1"}}, {},
                        {{"videoStreamCount", 2}}}
            << "mencoder" + mencoderPlainTail
                   + " -ovc raw -vfm ffmpeg -noskip -vf scale,format=i420 -forcedsubsonly -nosub -nosound -mc 0 -vid 2"
                     " \"/media/movie.mkv\"";
        // Two streams but no id: the option is left out rather than written empty, and the input
        // is not refused.
        QTest::newRow("no id") << CallCase{"/media/movie.mkv", {}, {}, {}, {}, {{"videoStreamCount", 2}}}
                               << "mencoder" + mencoderPlainTail + plainOptions + " \"/media/movie.mkv\"";
        // With a variable rate " -mc 0" must go; the remaining options are those of a plain file.
        QTest::newRow("variable frame rate") << CallCase{"/media/movie.mkv", {}, {}, {{"Frame rate mode", "VFR"}}}
                                             << "mencoder" + mencoderPlainTail + QString(plainOptions).remove(" -mc 0")
                                                    + " \"/media/movie.mkv\"";
        // A variable rate whose times the output can't keep: ffmpeg repeats
        // and drops frames to the stream's top rate in front of mencoder,
        // which takes them one for one. Where the times are kept, mencoder
        // decodes alone.
        const QVariantHash vfr{{"Frame rate mode", "VFR"}, {"Frame rate", "60"},
                               {"timecode", "# timecode format v2\n0\n40\n80\n97\n113\n130"}};
        // The output rate equals the stream's top rate, so these rows test only how the frame
        // times are handled, without a rate change by filters.
        const QVariantHash at60{{"deinterlaceFramerate", "60"}, {"outputFramerate", "60"}};
        // The container is what makes the difference: here it is avi, in the next row mkv with the
        // same stream and rates. The size, pixel format and rate given to -rawvideo have to match
        // what ffmpeg writes, since raw frames carry no header. -ofps 60 comes from
        // forceDecoderCFR.
        QTest::newRow("variable rate into avi made constant in front")
            << CallCase{"/media/movie.mkv", {}, at60, vfr, {{"forceDecoderCFR", true}}, {}, {{"output", "/out/movie.avi"}}}
            << "ffmpeg -v error -threads 1 -i \"/media/movie.mkv\" -an -sn -vf fps=60000/1000 -pix_fmt yuv420p"
               " -f rawvideo - | mencoder -cache 102400 -demuxer rawvideo -rawvideo w=320:h=240:format=i420:fps=60"
               " -lavdopts threads=2 -really-quiet -ofps 60 -of rawvideo -o - -ovc raw -noskip -vf scale,format=i420"
               " -forcedsubsonly -nosub -nosound - ";
        QTest::newRow("variable rate into mkv keeps its times")
            << CallCase{"/media/movie.mkv", {}, at60, vfr, {}, {}, {{"output", "/out/movie.mkv"}}}
            << "mencoder" + mencoderPlainTail + QString(plainOptions).remove(" -mc 0") + " \"/media/movie.mkv\"";
        // The target is mkv again, but the stream has no "timecode" entry, so the times can't be
        // kept and ffmpeg goes in front. Without forceDecoderCFR there is no -ofps this time.
        QTest::newRow("variable rate without its times made constant")
            << CallCase{"/media/movie.mkv", {}, at60, {{"Frame rate mode", "VFR"}, {"Frame rate", "60"}}, {}, {},
                        {{"output", "/out/movie.mkv"}}}
            << "ffmpeg -v error -threads 1 -i \"/media/movie.mkv\" -an -sn -vf fps=60000/1000 -pix_fmt yuv420p"
               " -f rawvideo - | mencoder -cache 102400 -demuxer rawvideo -rawvideo w=320:h=240:format=i420:fps=60"
               + mencoderPlainTail + " -ovc raw -noskip -vf scale,format=i420 -forcedsubsonly -nosub -nosound - ";
        // The stream's 25 fps is written as -ofps, and " -mc 0" goes, because mencoder has to be
        // free to repeat or drop frames to hold that rate.
        QTest::newRow("forced constant rate")
            << CallCase{"/media/movie.mkv", {}, {}, {}, {{"forceDecoderCFR", true}}}
            << "mencoder -lavdopts threads=2 -really-quiet -ofps 25 -of rawvideo -o -"
                   + QString(plainOptions).remove(" -mc 0") + " \"/media/movie.mkv\"";
        // Bob makes a picture from every field, so 25 fps becomes 50. The wanted rate is 50 as
        // well, so the deinterlacer already delivers it: no -ofps and no rate filter, and -noskip
        // stays.
        QTest::newRow("bob doubles the rate")
            << CallCase{"/media/movie.mkv", {}, {{"deinterlacer", "bob"}, {"scanorder", "top field first"},
                                                 {"outputFramerate", "50/1"}, {"scaleFramerate", true},
                                                 {"scaleFramerateValue", "50 fps"}, {"deinterlaceFramerate", "50"}}, {},
                        {}, {}, {{"deinterlace", true}}}
            << "mencoder" + mencoderPlainTail
                   + " -ovc raw -demuxer lavf -vfm ffmpeg -noskip -field-dominance -1"
                     " -vf scale,format=i420,yadif=1,scale,format=i420 -forcedsubsonly -nosub -nosound -mc 0"
                     " \"/media/movie.mkv\"";
        // Repeating and dropping pictures, mencoder decodes on one thread.
        QTest::newRow("rate changed by filmdint")
            << CallCase{"/media/movie.mkv", {}, {{"scaleFramerate", true}, {"scaleFramerateValue", "23.976 fps"},
                                                 {"deinterlaceFramerate", "29.97"}, {"outputFramerate", "24000/1001"}},
                        {}, {{"useFilmdintToLowerFps", true}}}
            << "mencoder -lavdopts threads=1 -really-quiet -ofps 23.976 -of rawvideo -o - -ovc raw -demuxer lavf"
               " -vfm ffmpeg -vf scale,format=i420,scale,format=i420,filmdint=io=29.97:23.976,softskip,"
               "scale,format=i420 -forcedsubsonly -nosub -nosound -mc 0 \"/media/movie.mkv\"";
        // The wanted size is the 320x240 of the source, so no crop filter is written even though
        // cropping is on.
        QTest::newRow("crop equal to the source is none")
            << CallCase{"/media/movie.mkv", {}, {{"cropping", true}, {"cropWidth", "320"}, {"cropHeight", "240"}}}
            << "mencoder" + mencoderPlainTail + plainOptions + " \"/media/movie.mkv\"";
        // Cropping comes before scaling, so the crop values count in source pixels. The row sets
        // no crop numbers, so 200:100:10:20 comes from the defaults of the setup.
        QTest::newRow("crop and resize")
            << CallCase{"/media/movie.mkv", {}, {{"cropping", true}, {"resizing", true}, {"resizeWidth", "160"},
                                                 {"resizeHeight", "80"}}}
            << "mencoder" + mencoderPlainTail
                   + " -ovc raw -demuxer lavf -vfm ffmpeg -noskip -vf scale,format=i420,crop=200:100:10:20,"
                     "scale=160:80,scale,format=i420 -sws 9 -forcedsubsonly -nosub -nosound -mc 0"
                     " \"/media/movie.mkv\"";
        // No scale=320:240 is written, but the scaler choice -sws 9 still follows from resizing
        // being on.
        QTest::newRow("resize to the source size is none")
            << CallCase{"/media/movie.mkv", {}, {{"resizing", true}, {"resizeWidth", "320"}, {"resizeHeight", "240"}}}
            << "mencoder" + mencoderPlainTail + " -ovc raw -demuxer lavf -vfm ffmpeg -noskip -vf scale,format=i420 -sws 9"
                                        " -forcedsubsonly -nosub -nosound -mc 0 \"/media/movie.mkv\"";
        // Options behind a file name apply to that file only in mencoder, so the whole block is
        // repeated after each of the three clips. The general options come once, in front of the
        // first clip.
        QTest::newRow("playlist clips read by mencoder")
            << CallCase{"/media/BDMV/PLAYLIST/00800.mpls", {}, {},
                        {{"PlaylistItems", "/media/BDMV/STREAM/00001.m2ts ?=? /media/BDMV/STREAM/00002.m2ts ?=? "
                                           "/media/BDMV/STREAM/00003.m2ts"}}}
            << "mencoder -lavdopts threads=2 -really-quiet -ofps 25 -of rawvideo -o - \"/media/BDMV/STREAM/00001.m2ts\""
                   + plainOptions + " -tsprobe 100000000 \"/media/BDMV/STREAM/00002.m2ts\"" + plainOptions
                   + " -tsprobe 100000000 \"/media/BDMV/STREAM/00003.m2ts\"" + plainOptions + " -tsprobe 100000000";
        // 1.8 - 1.2 = 0.6 for -endpos. The cut options go in front of the general ones, directly
        // behind the program name.
        QTest::newRow("cut in a file")
            << CallCase{"/media/movie.mkv", {}, {{"cut", true}, {"cutStartTime", "1.2"}, {"cutEndTime", "1.8"},
                                                 {"selectionEndTime", "2"}},
                        {}, {}, {}, {{"cutting", true}}}
            << "mencoder -ss 1.2 -endpos 0.6" + mencoderPlainTail + plainOptions + " \"/media/movie.mkv\"";
    }
    void callForms()
    {
        QFETCH(CallCase, setup);
        QFETCH(QString, expected);
        // The constructor takes the stream input last, while CallCase has it second.
        CallSetup call(setup.input, setup.filtering, setup.stream, setup.streamInput);
        apply(call, setup);
        MessageRecorder messages;
        QCOMPARE(generate(call, setup.args), expected);
        QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join('\n')));
        // Checks the table itself: an expected text that can't be read as at least one command
        // would be a mistake in the row, even if the generator returned the same text.
        QVERIFY(!CommandRun::commandsOf(expected).isEmpty());
    }

    void burnInCalls_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("usesAvisynth");
        QTest::addColumn<bool>("forceEmbedding");
        QTest::addColumn<QString>("expected");
        const QString srt = m_folder.filePath("burn in.srt");
        const QString idx = m_folder.filePath("burn in.idx");
        // The ass filter has to stand in the chain for the text to be drawn, followed by a
        // conversion back to i420. The pair -forcedsubsonly -nosub is gone, as it would switch the
        // subtitle off.
        QTest::newRow("srt") << srt << false << false
                             << "mencoder -lavdopts threads=2 -really-quiet -subcp cp1252 -sub "
                                    + CommandText::quote(srt) + " -ass" + usualStyle
                                    + " -of rawvideo -o - -ovc raw -demuxer lavf -vfm ffmpeg -noskip"
                                      " -vf scale,format=i420,ass,scale,format=i420 -nosound -mc 0"
                                      " \"/media/movie.mkv\"";
        QTest::newRow("vobsub needs no ass filter")
            << idx << false << false
            << "mencoder -lavdopts threads=2 -really-quiet -vobsub " + CommandText::quote(m_folder.filePath("burn in"))
                   + " -of rawvideo -o - -ovc raw -demuxer lavf -vfm ffmpeg -noskip -vf scale,format=i420 -nosound"
                     " -mc 0 \"/media/movie.mkv\"";
        // When a script feeds mencoder, the subtitle is its job, so the call suppresses subtitles
        // as if the queue were empty. Burning in here too would show the text twice.
        QTest::newRow("left to the script") << srt << true << false
                                            << "mencoder -lavdopts threads=2 -really-quiet -of rawvideo -o - -ovc raw"
                                               " -vf scale,format=i420 -forcedsubsonly -nosub -nosound -mc 0"
                                               " GENERATED_AVISYNTHINPUTSCRIPT";
        // The force setting overrules that: the input is still the script, but mencoder gets the
        // subtitle, its style and the ass filter.
        QTest::newRow("forced beside the script")
            << srt << true << true
            << "mencoder -lavdopts threads=2 -really-quiet -subcp cp1252 -sub " + CommandText::quote(srt) + " -ass"
                   + usualStyle
                   + " -of rawvideo -o - -ovc raw -vf scale,format=i420,ass,scale,format=i420 -nosound -mc 0"
                     " GENERATED_AVISYNTHINPUTSCRIPT";
    }
    void burnInCalls()
    {
        QFETCH(QString, subtitle);
        QFETCH(bool, usesAvisynth);
        QFETCH(bool, forceEmbedding);
        QFETCH(QString, expected);
        // Needed since a missing subtitle file would be refused and give an empty call.
        touch(subtitle);
        CallSetup setup("/media/movie.mkv");
        setup.misc.forceMencoderSubtitleEmbedding = forceEmbedding;
        // The queue is set on the model, because CallSetup's constructor takes no subtitle.
        // apply() isn't used here, so the thread count comes from the setup's own default.
        setup.subtitleModel.setValue("subtitleQueue", queueEntry(subtitle, true));
        QCOMPARE(generate(setup, {{"usesAvisynth", usesAvisynth}}), expected);
    }

    void blurayThroughLibbluray()
    {
        // A real folder is used because the disc root is looked up from the playlist path and must
        // exist. The playlist file itself isn't created.
        QTemporaryDir disc;
        QVERIFY(QDir().mkpath(disc.filePath("BDMV/PLAYLIST")));
        const QString playlist = disc.filePath("BDMV/PLAYLIST/00800.mpls");
        CallCase c{playlist, {}, {}, {{"MPlayer Title", "800"}}, {{"mplayerHasLibBluray", true}}};
        CallSetup setup(c.input, c.filtering, c.stream);
        apply(setup, c);
        QCOMPARE(generate(setup, {}),
                 "mencoder -tsprobe 100000000 -bluray-device " + CommandText::quote(QDir(disc.path()).absolutePath())
                     + " br://800 -ovc raw -noskip -vf scale,format=i420 -forcedsubsonly -nosub -nosound -mc 0"
                     + " -lavdopts threads=2 -really-quiet -ofps 25 -of rawvideo -o -");
    }

    void playlistDecodedByFFmpeg()
    {
        CallCase c{"/media/BDMV/PLAYLIST/00800.mpls", {}, {},
                   {{"PlaylistItems", "/media/BDMV/STREAM/00001.m2ts ?=? /media/BDMV/STREAM/00002.m2ts"},
                    {"Color", "4:2:2"}},
                   {}, {{"ffmpegHasLibBluray", true}}};
        CallSetup setup(c.input, c.filtering, c.stream);
        apply(setup, c);
        // The front half of the expected text comes from the ffmpeg code itself, with the same
        // setup. The test therefore fixes how the two halves are joined and what mencoder gets,
        // not the details of the ffmpeg call.
        const QString ffmpeg = ffmpegMplsDecoder(setup.videoStream, 1, setup.misc, &setup.filteringModel, false, true,
                                                 false, nullptr);
        QVERIFY(!ffmpeg.isEmpty());
        // 4:2:2 material is passed on as 422p and only converted to i420 in mencoder's filter
        // chain. The -rawvideo values must describe ffmpeg's output exactly. The last "-" makes
        // mencoder read the pipe.
        QCOMPARE(generate(setup, {}),
                 ffmpeg + " | mencoder -cache 102400 -demuxer rawvideo -rawvideo w=320:h=240:format=422p"
                     + " -lavdopts threads=2 -really-quiet -ofps 25 -of rawvideo -o -"
                     + " -ovc raw -noskip -vf scale,format=422p,scale,format=i420 -forcedsubsonly -nosub -nosound"
                       " -mc 0 - ");
    }

    void vpxencReadsYuv4mpegFromFFmpeg()
    {
        // The encoder name and the vpxenc version together bring in the ffmpeg step. generate()
        // gets the same map and ignores the version, which apply() has already used.
        CallCase c{"/media/movie.mkv", {}, {}, {}, {}, {}, {{"encoderName", "VP8Model"}, {"vpxenc", "1.12.0"}}};
        CallSetup setup(c.input);
        apply(setup, c);
        const QString helper = ffmpegDecoderHelper(setup.videoStream, 1, setup.misc, &setup.filteringModel, false,
                                                   false, "i420", &setup.generator, true);
        // Makes sure that the expected text really contains the conversion. If the helper came
        // back without it, the comparison below could pass without testing anything useful.
        QVERIFY(helper.contains("yuv4mpegpipe"));
        QCOMPARE(generate(setup, c.args), "mencoder" + mencoderPlainTail + plainOptions + " \"/media/movie.mkv\" | " + helper);
    }

    // The reader has no room before mencoder, ffmpeg and vpxenc: mencoder
    // reads the DVD and its frames reach ffmpeg through a named pipe, never
    // through the standard output the DVD library writes its notes to.
    void dvdTitleForVpxencGoesThroughANamedPipe()
    {
        CallCase c{"/media/dvd/VIDEO_TS", {}, {}, {{"Title", "Title_3"}}, {}, {{"DVDSupport", true}},
                   {{"encoderName", "VP8Model"}, {"vpxenc", "1.12.0"}}};
        CallSetup setup(c.input, c.filtering, c.stream);
        apply(setup, c);
        const QString helper = ffmpegDecoderHelper(setup.videoStream, 1, setup.misc, &setup.filteringModel, false,
                                                   false, "i420", &setup.generator, true);
        // The helper still reads from "-", its standard input, so whoever runs the command has to
        // connect the named pipe to it.
        QVERIFY(helper.startsWith("ffmpeg ") && helper.contains(" -i - "));
        MessageRecorder messages;
        const QString call = generate(setup, c.args);
        QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join("\n")));
        // The placeholder appears twice, as mencoder's output and behind the ":_*_:NamedPipe"
        // marker, and both have to be the same word. There is no " | " between mencoder and
        // ffmpeg.
        QCOMPARE(call,
                 "mencoder -ovc raw -noskip -vf scale,format=i420 -forcedsubsonly -nosub -nosound -mc 0"
                 " -lavdopts threads=2 -really-quiet -of rawvideo -o PIPE_PLACEHOLDER -dvd-device"
                 " \"/media/dvd/VIDEO_TS\" dvd://3:_*_:NamedPipe PIPE_PLACEHOLDER "
                     + helper);
    }

    // Every row must give an empty call and an error that contains the text of the second column.
    void refusals_data()
    {
        QTest::addColumn<CallCase>("setup");
        QTest::addColumn<QString>("error");
        // Two video streams are set so that the id is actually needed; its value must be a plain
        // number. The next row shows that a sign is refused too.
        QTest::newRow("video id with options")
            << CallCase{"/media/movie.mkv", {}, {}, {{"ffmpegID", "1 -o /tmp/x"}}, {}, {{"videoStreamCount", 2}}}
            << "video id";
        QTest::newRow("negative video id")
            << CallCase{"/media/movie.mkv", {}, {}, {{"ffmpegID", "-1"}}, {}, {{"videoStreamCount", 2}}} << "video id";
        QTest::newRow("blu-ray title with options")
            << CallCase{"/media/BDMV/PLAYLIST/00800.mpls", {}, {}, {{"MPlayer Title", "800 -o /tmp/x"}},
                        {{"mplayerHasLibBluray", true}}}
            << "Blu-ray title";
        // The title is fine here, but the disc folder can't be found on disk, which is checked
        // before a device path is written.
        QTest::newRow("blu-ray disc root not there")
            << CallCase{"/nonexistent/BDMV/PLAYLIST/00800.mpls", {}, {}, {{"MPlayer Title", "800"}},
                        {{"mplayerHasLibBluray", true}}}
            << "Couldn't get parent folder of";
        QTest::newRow("dvd without title")
            << CallCase{"/media/dvd/VIDEO_TS", {}, {}, {}, {}, {{"DVDSupport", true}}} << "Empty title!";
        // The subtitle is given in args, as the models in a case have no place for it; refusals()
        // moves it into the queue.
        QTest::newRow("missing subtitle")
            << CallCase{"/media/movie.mkv", {}, {}, {}, {}, {}, {{"subtitle", "/nonexistent/movie.srt"}}}
            << "Chosen subtitle don't exist!";
        // Quoting doesn't help against a line break where a command is handled line by line, so
        // the input is refused instead of escaped.
        QTest::newRow("input with a line break") << CallCase{"/media/movie\n -o x.mkv"} << "line";
        // Commas separate filters in the -vf chain, so "1,flip" would add a filter behind the
        // gamma value. The message has to name the setting.
        QTest::newRow("filter setting")
            << CallCase{"/media/movie.mkv", {}, {{"colorMod", true}, {"gammaValue", "1,flip"}}}
                                        << "gammaValue";
        QTest::newRow("mcdeint") << CallCase{"/media/movie.mkv", {}, {{"deinterlacer", "mcdeint - custom"}}, {}, {}, {},
                                             {{"deinterlace", true}}}
                                 << "mcdeint";
        // The width goes into "-rawvideo w=...", where colons separate the values, so this text
        // would set a second format. The libbluray setting for ffmpeg leads to the branch that
        // writes the size.
        QTest::newRow("raw size from the analyser")
            << CallCase{"/media/BDMV/PLAYLIST/00800.mpls", {}, {},
                        {{"PlaylistItems", "/a/1.m2ts ?=? /a/2.m2ts"}, {"width", "320:format=rgb24"}}, {},
                        {{"ffmpegHasLibBluray", true}}}
            << "size";
    }
    void refusals()
    {
        QFETCH(CallCase, setup);
        QFETCH(QString, error);
        CallSetup call(setup.input, setup.filtering, setup.stream);
        apply(call, setup);
        // Has to happen before generate(), which reads the queue while building the call.
        if (setup.args.contains("subtitle"))
            call.subtitleModel.setValue("subtitleQueue", queueEntry(setup.args.value("subtitle").toString(), true));
        MessageRecorder messages;
        // An empty text is the sign of a refusal. The message check after it makes sure that the
        // call was refused for the expected reason and not another one.
        QCOMPARE(generate(call, setup.args), QString());
        QVERIFY2(messages.contains(ERROR, error), qPrintable(messages.texts(ERROR).join('\n')));
    }

    void noStreamOrNoInput()
    {
        CallSetup setup("/media/movie.mkv");
        MessageRecorder messages;
        {
            VideoCallContext context = setup.context();
            // The input path is still set, so only the missing stream can be the cause. This is an
            // error, while an empty input below is reported as plain information: there is nothing
            // to do, but nothing is wrong.
            context.videoStream = nullptr;
            QCOMPARE(generateMencoderVideoDecoderCall(context, false, "x264Model", "i420", false, false), QString());
            QVERIFY(messages.contains(ERROR, "mencoder can't decode this input: it has no video stream."));
        }
        setup.misc.videoInput.clear();
        // A new context is built after the input was cleared; the one with the null stream ended
        // with its block.
        VideoCallContext context = setup.context();
        QCOMPARE(generateMencoderVideoDecoderCall(context, false, "x264Model", "i420", false, false), QString());
        QVERIFY(messages.contains(INFO, " Empty video input, nothing to do,..."));
    }

    void threadCapIsReported()
    {
        CallSetup setup("/media/movie.mkv");
        setup.misc.lavThreadsValue = "20";
        MessageRecorder messages;
        // The blanks on both sides make sure that exactly 16 is written. The user is told about
        // the lowered number through a report, so the call itself is still made.
        QVERIFY(generate(setup, {}).contains(" -lavdopts threads=16 "));
        QVERIFY(messages.contains(REPORT, "Lowering threads to 16 mencoder only allows <= 16 threads."));
    }

    // ---- real runs

    void decodesIntoTheRealX264_data()
    {
        QTest::addColumn<QString>("clipName");
        QTest::addColumn<QVariantHash>("filtering");
        QTest::addColumn<QVariantHash>("stream");
        QTest::addColumn<bool>("cutting");
        QTest::addColumn<int>("frames");

        // The clip runs 2 s at 25 fps, which gives the 50 frames. The next row keeps 1.8 - 1.2 =
        // 0.6 s of it, and 0.6 * 25 = 15.
        QTest::newRow("whole clip") << "mkv" << QVariantHash{} << QVariantHash{} << false << 50;
        QTest::newRow("cut 1.2 to 1.8 s") << "mkv"
                                          << QVariantHash{{"cut", true}, {"cutStartTime", "1.2"},
                                                          {"cutEndTime", "1.8"}, {"selectionEndTime", "2"}}
                                          << QVariantHash{} << true << 15;
        // A start in the same second as the selection's start snaps to it.
        QTest::newRow("cut 0.5 to 1.5 s") << "mkv" << QVariantHash{{"cut", true}, {"cutStartTime", "0.5"},
                                                          {"cutEndTime", "1.5"}, {"selectionEndTime", "2"}}
                                          << QVariantHash{} << true << 37;
        // A duration cut to whole seconds would give 25 frames.
        QTest::newRow("first 1.4 s") << "mkv"
                                     << QVariantHash{{"cut", true}, {"cutEndTime", "1.4"}, {"selectionEndTime", "2"}}
                                     << QVariantHash{} << true << 35;
        // Cut and selection times are equal and cutting is off, so the call uses -chapter 2-2. The
        // second chapter lasts from 1 to 2 s: 25 frames.
        QTest::newRow("second chapter")
            << "mkv" << QVariantHash{{"cutStartTime", "1"}, {"cutEndTime", "2"}, {"selectionStartTime", "1"},
                            {"selectionEndTime", "2"}}
            << QVariantHash{{"Chapter selection", "2-2"}, {"Chapter count", "2"}} << false << 25;
        // Video id, transport-stream probing, the MPEG-2 decoder and a fixed
        // output rate.
        QTest::newRow("mpeg-2 transport stream")
            << "m2ts" << QVariantHash{} << QVariantHash{{"Format", "MPEG Video"}, {"ffmpegID", "0"}} << false
            << 25;
        // 1 s at 25 fps and 1 s at 60 fps with B-frames into avi: about 2 s
        // at a constant 60 fps (ffmpeg's fps filter may start a frame late),
        // not the 85 frames spaced at one rate.
        QTest::newRow("variable rate into avi")
            << "vfr" << QVariantHash{{"deinterlaceFramerate", "60"}, {"outputFramerate", "60"}}
            << QVariantHash{{"Frame rate mode", "VFR"}, {"Frame rate", "60"}} << false << 119;
    }
    void decodesIntoTheRealX264()
    {
        QFETCH(QString, clipName);
        QFETCH(QVariantHash, filtering);
        QFETCH(QVariantHash, stream);
        QFETCH(bool, cutting);
        QFETCH(int, frames);
        QString clip = TestMedia::mkvClip();
        // The clip's .m2ts name matters as much as its content, because the extension switches on
        // the transport stream options. The other clip joins 25 frames at 25 fps and 60 frames at
        // 60 fps, and -fps_mode vfr keeps their different spacing.
        if (clipName == "m2ts")
            clip = TestMedia::makeClip("mpeg2.m2ts", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "1",
                                                      "-c:v", "mpeg2video", "-f", "mpegts"});
        else if (clipName == "vfr")
            clip = TestMedia::makeClip("vfr25to60.mkv",
                                       {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi",
                                        "-i", "testsrc=size=320x240:rate=60:duration=1", "-filter_complex",
                                        "[0:v][1:v]concat=n=2:v=1:a=0[v]", "-map", "[v]", "-fps_mode", "vfr",
                                        "-c:v", "libx264", "-preset", "ultrafast", "-bf", "2"});
        // Stops here if no clip could be made, so that the failure isn't taken for a fault in the
        // generated call.
        QVERIFY(!clip.isEmpty());
        QTemporaryDir folder;
        CallSetup setup(clip, filtering, stream);
        // Both settings belong to this case: avi can't keep the frame times, and the forced
        // constant rate fixes the output at 60 fps.
        if (clipName == "vfr") {
            setup.encodeInto("/out/movie.avi");
            setup.misc.forceDecoderCFR = true;
        }
        const QString call = generate(setup, {{"cutting", cutting}});
        QVERIFY(!call.isEmpty());
        // Makes sure that the run below really uses these options; the frame count alone wouldn't
        // show it.
        if (clipName == "m2ts")
            QVERIFY(call.contains(" -vc ffmpeg12 ") && call.contains(" -vid 0 -tsprobe 100000000 "));
        const QString encoded = folder.filePath("out.264");
        // Raw frames have no header, so x264 must be told size and colour format. These clips are
        // all 320x240 and unscaled. The --fps value plays no part in the number of frames counted.
        const QString command = call + " | "
            + CommandText::join({"x264", "--demuxer", "raw", "--input-csp", "i420", "--input-res", "320x240", "--fps",
                                 "25", "--preset", "ultrafast", "--threads", "1", "-o", encoded, "-"});
        const CommandRun::Result result = CommandRun::run(command, folder.path());
        QVERIFY2(result.succeeded(), qPrintable(call + "\n" + result.standardError));
        // x264 writes its summary to standard error. The result also proves that nothing but
        // frames came through the pipe, since stray bytes would shift the count or the pictures.
        const int encodedCount = encodedFrames(result.standardError);
        // mencoder may end a cut one frame late.
        QVERIFY2(encodedCount == frames || encodedCount == frames + 1,
                 qPrintable(QString("%1 frames from %2").arg(encodedCount).arg(call)));
        QVERIFY(QFileInfo(encoded).size() > 0);
    }

    // Width and height are those of the output after the filters, not of the clip. They are needed
    // to work out the size of a frame in the raw file.
    void filtersAndSubtitleRunWithTheRealMencoder_data()
    {
        QTest::addColumn<QString>("clipName");
        QTest::addColumn<QVariantHash>("filtering");
        QTest::addColumn<QVariantHash>("stream");
        QTest::addColumn<bool>("deinterlace");
        QTest::addColumn<bool>("subtitle");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("frames");

        // mencoder's yadif keeps the last frame back.
        QTest::newRow("crop, scale, yadif and pp")
            << "interlaced"
            << QVariantHash{{"deinterlacer", "Yadif - fast"}, {"scanorder", "top field first"}, {"cropping", true},
                            {"resizing", true}, {"resizeWidth", "160"}, {"resizeHeight", "96"},
                            {"postprocessing", true}, {"horizontalDeblocking", true}, {"deringing", true},
                            {"autoLevels", true}}
            << QVariantHash{} << true << false << 160 << 96 << 49;
        // The frame is larger than the source because of expand, 352x288 around 320x240, and all
        // 50 frames come through.
        QTest::newRow("denoise, sharpen, deband, colour")
            << "mkv" << QVariantHash{{"denoise", true}, {"sharpen", true}, {"gradFun", true}, {"colorMod", true},
                            {"expand", true}, {"expandWidth", "352"}, {"expandHeight", "288"}}
            << QVariantHash{} << false << false << 352 << 288 << 50;
        QTest::newRow("burnt-in srt") << "mkv" << QVariantHash{} << QVariantHash{} << false << true << 320 << 240 << 50;
        // The scale back to the source size stays inside the one chain, so
        // the crop after it is no part of the scaler option.
        QTest::newRow("realvideo cropped")
            << "real"
            << QVariantHash{{"cropping", true}, {"resizing", true}, {"resizeWidth", "160"}, {"resizeHeight", "80"}}
            << QVariantHash{{"Format", "RealVideo 2"}} << false << false << 160 << 80 << 25;
    }
    void filtersAndSubtitleRunWithTheRealMencoder()
    {
        QFETCH(QString, clipName);
        QFETCH(QVariantHash, filtering);
        QFETCH(QVariantHash, stream);
        QFETCH(bool, deinterlace);
        QFETCH(bool, subtitle);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, frames);
        QString clip = TestMedia::mkvClip();
        if (clipName == "interlaced")
            clip = TestMedia::interlacedClip();
        else if (clipName == "real")
            clip = TestMedia::makeClip("real.rm", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "1",
                                                   "-c:v", "rv20", "-pix_fmt", "yuv420p"});
        QVERIFY(!clip.isEmpty());
        QTemporaryDir folder;
        CallSetup setup(clip, filtering, stream);
        // The text is shown from 0 to 2 s, so it covers the whole clip and the comparison with the
        // plain run can't miss it.
        const QString srt = TestMedia::auxiliaryFile(
            "burn.srt", "1\n00:00:00,000 --> 00:00:02,000\nBURNT IN TEXT\n\n");
        if (subtitle) {
            setup.subtitleModel.setValue("subtitleQueue", queueEntry(srt, true));
            // An internal subtitle in the list makes the call choose the external file by -sid,
            // the harder case for a clip that is then really decoded.
            setup.subtitleModel.setValue("internalSubtitle", QStringLiteral("0 - eng"));
        }
        MessageRecorder messages;
        const QString call = generate(setup, {{"deinterlace", deinterlace}});
        QVERIFY2(!call.isEmpty(), qPrintable(messages.texts(ERROR).join('\n')));
        const QString output = folder.filePath("out.yuv");
        // Writing into a file leaves only mencoder in the run, so its exit state and the exact
        // number of bytes can be checked.
        const CommandRun::Result result = CommandRun::run(mencoderWritingTo(call, output), folder.path());
        QVERIFY2(result.succeeded(), qPrintable(call + "\n" + result.standardError));
        // An i420 picture has one full plane and two quarter planes, 1.5 bytes per pixel: 160 x 96
        // gives 23040 bytes, 320 x 240 gives 115200.
        const qint64 frameSize = qint64(width) * height * 3 / 2;
        // A remainder would mean a broken last frame or a different picture size. The division
        // below would round it away, so it is checked first.
        QCOMPARE(QFileInfo(output).size() % frameSize, qint64(0));
        QCOMPARE(QFileInfo(output).size() / frameSize, qint64(frames));
        if (subtitle) {
            // The same call without the subtitle gives other pictures.
            CallSetup plain(clip, filtering);
            const QString plainOutput = folder.filePath("plain.yuv");
            QVERIFY(CommandRun::run(mencoderWritingTo(generate(plain, {}), plainOutput), folder.path()).succeeded());
            // Equal sizes mean equal frame counts, so the different digests that follow must come
            // from the pictures and not from a shorter file.
            QCOMPARE(QFileInfo(plainOutput).size(), QFileInfo(output).size());
            QVERIFY(digestOf(plainOutput) != digestOf(output));
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMencoderDecoder)
#include "tst_mencoderdecoder.moc"
