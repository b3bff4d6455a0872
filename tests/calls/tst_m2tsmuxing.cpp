/*
 * Feeds prepared track lists to generateM2tsMuxCall and checks the job entries that come back: a
 * GENERATE record holding the tsMuxeR meta text, the tsMuxeR call with its clean-up paths and,
 * when an image is wanted, an ImgBurn call and a REMOVE. The helpers at the top build the inputs
 * and take those entries apart again. A refused call gives an empty list and an error message, so
 * such cases create a MessageRecorder before generating. The language and frame rate tables are
 * loaded once before all cases. The last case writes the meta file and runs the calls against fake
 * tools.
 */
#include "MuxInformationFixture.h"

#include "calls/muxing/DiscStructures.h"
#include "calls/muxing/M2tsMuxing.h"
#include "calls/records/JobElements.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/PathHelpers.h"
#include "core/process/ToolArguments.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"
#include "support/LackingToolCalls.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds the information entry that has to come first in the video list. The defaults are a 16:11
// pixel shape, a rate text of which "23.976" reaches the meta lines, and "0-0", which leaves
// chapter times unshifted.
QString m2tsInformation(const QString &par = QStringLiteral("16:11"), const QString &rate = QStringLiteral("1000/23.976"),
                        const QString &selection = QStringLiteral("0-0"))
{
    return muxInformation({{CallInfo::AspectRatio, par},
                           {CallInfo::FrameCountAndRate, rate},
                           {CallInfo::ChapterSelection, selection}});
}

// A prepared subtitle entry: path, burnt in, delete after muxing, font and
// video size where the m2ts muxer reads them.
QString subtitle(const QString &path, bool burnt = false, bool remove = false, const QString &font = QString())
{
    QStringList fields;
    // All 24 places are filled first, because the fields are found by position: the height sits in
    // the last one, index 23, and the unused ones have to remain as empty texts.
    for (int i = 0; i < 24; ++i)
        fields << QString();
    fields[0] = path;
    fields[1] = burnt ? "true" : "false";
    fields[4] = remove ? "true" : "false";
    fields[15] = font;
    // The size is the same for every entry and comes back as video-width=1920 and
    // video-height=1080 in the text subtitle lines.
    fields[22] = "1920";
    fields[23] = "1080";
    return fields.join(CommandText::subListSeparator());
}

// A record with two different folders, so that a path in an entry tells which of them it was built
// from.
MiscModelJobElement tempMisc()
{
    MiscModelJobElement misc;
    misc.defaultTempPath = QStringLiteral("/tmp/w");
    misc.outputDir = QStringLiteral("/out");
    return misc;
}

// The meta text of the list's GENERATE record, as the file-creation step
// writes it.
QString metaOf(const QStringList &calls)
{
    for (const QString &entry : calls) {
        if (!entry.startsWith(QLatin1String("GENERATE :*: ")))
            continue;
        // Splitting outside quotes keeps a separator inside a quoted file name from dividing a
        // meta line.
        QStringList fields = CommandText::splitOutsideQuotes(entry, CommandText::fieldSeparator());
        // Drops the "GENERATE" word and the path, fields 0 and 1. Each remaining field is one line
        // of the meta file, and an empty field becomes an empty line.
        return fields.mid(2).join(QStringLiteral("\r\n"));
    }
    // Without a GENERATE record, as after a refused call, the text is empty and the comparison in
    // the test fails with a readable difference.
    return QString();
}

// The tool call entry of tsMuxeR: its arguments and the clean-up paths.
struct ToolEntry
{
    // The program name comes first, then the meta file and the output, all without their quotes.
    QStringList arguments;
    // In the order in which the entry lists them, also without quotes.
    QStringList cleanUp;
};

// Finds the entry by the tool name and its blank, and reads its two halves: the call in front of
// the list separator and the paths behind it. Without such an entry both lists stay empty.
ToolEntry tsMuxeREntry(const QStringList &calls)
{
    ToolEntry result;
    for (const QString &entry : calls) {
        if (!entry.startsWith(QLatin1String("tsMuxeR ")))
            continue;
        const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
        result.arguments = CommandText::splitArguments(parts.value(0));
        // value() instead of at() lets an entry without clean-up paths pass through. Each path is
        // split like an argument only to take its quotes off.
        for (const QString &path : CommandText::splitOutsideQuotes(parts.value(1), CommandText::fieldSeparator()))
            result.cleanUp << CommandText::splitArguments(path).value(0);
    }
    return result;
}

// The meta lines without the MUXOPT line, with their CR LF ends shown.
QString trackLines(const QString &meta)
{
    // The 2 skips the CR LF itself. The meta has to have at least one line break: without one
    // indexOf gives -1 and the text would start at its second character.
    return meta.mid(meta.indexOf(QStringLiteral("\r\n")) + 2);
}

} // namespace

class TestM2tsMuxing : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name once before all the others. Without the tables, codes
    // such as "de" could not be turned into the three-letter ones expected below.
    void initTestCase()
    {
        loadResources(); // the languages table
        buildFrameRateFractionTable();
    }

    // A Blu-ray of one AVC video, one AC-3 track and one SRT subtitle with
    // chapters: the whole list.
    void blurayList()
    {
        // One tag per track, each naming its track in its own way: the video tag by its kind
        // alone, the audio tag by the index 0 at its end, the subtitle tag by the path. The
        // two-letter "en" has to come out as "eng".
        const QString tags = QStringLiteral("Video;v;eng ### Audio;a;ger;x;0 ### Subtitle;s;en;/tmp/w/movie.srt");
        const QStringList calls = generateM2tsMuxCall(
            "Blu-ray", {m2tsInformation(), "/tmp/w/movie.264"}, {"/tmp/w/movie.ac3"},
            "Source_1 :*: 00:00:00.000 :*: A :*: x ### Source_1 :*: 00:12:31.480 :*: B :*: x",
            subtitle("/tmp/w/movie.srt"), tags, "/out/movie.m2ts", tempMisc(), "2.6.12");
        // Fractions of a second are cut off, so 00:12:31.480 becomes 00:12:31. The pixel shape
        // 16:11 is written as the picture shape 16:9, and an empty line follows the video track.
        const QString meta =
            "MUXOPT --no-pcr-on-video-pid --new-audio-pes --blu-ray --vbr --vbv-len=500 "
            "--custom-chapters=00:00:00;00:12:31\r\n"
            "V_MPEG4/ISO/AVC, \"/tmp/w/movie.264\", fps=23.976, ar=16:9, lang=eng\r\n"
            "\r\n"
            "A_AC3, \"/tmp/w/movie.ac3\", lang=ger\r\n"
            "S_TEXT/UTF8, \"/tmp/w/movie.srt\",font-name=Arial,font-size=60,font-color=0x00FFFFFF,font-charset=1,"
            "bottom-offset=16,font-border=1,text-align=center,video-width=1920,video-height=1080,fps=23.976, lang=eng";
        QCOMPARE(calls.size(), 2);
        QCOMPARE(metaOf(calls), meta);
        // In the record the field separator stands for each line break, so the empty line shows as
        // two separators in a row.
        QCOMPARE(calls.at(0), QStringLiteral("GENERATE :*: /tmp/w/movie_JOBID.meta :*: ") +
                                  QString(meta).replace("\r\n", " :*: "));
        // A Blu-ray is a folder, so the output has lost its .m2ts. The paths after ### are the
        // files to delete; the subtitle is not among them because its own flag says to keep it.
        QCOMPARE(calls.at(1), QStringLiteral("tsMuxeR \"/tmp/w/movie_JOBID.meta\" \"/out/movie\" ### "
                                             "\"/tmp/w/movie.264\" :*: \"/tmp/w/movie.ac3\" :*: "
                                             "\"/tmp/w/movie_JOBID.meta\""));
    }

    void muxOptions_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("expected");

        const QString head = "MUXOPT --no-pcr-on-video-pid --new-audio-pes";
        QTest::newRow("m2ts") << "m2ts" << false << head + " --vbr --vbv-len=500";
        // The size setting is the bare "700"; the unit is added when the option is written.
        QTest::newRow("m2ts split") << "m2ts" << true << head + " --vbr --vbv-len=500 --split-size=700MiB";
        // Splitting is switched on here and in the two rows below, yet only the exact target
        // "m2ts" gets --split-size.
        QTest::newRow("Blu-ray never splits") << "Blu-ray" << true << head + " --blu-ray --vbr --vbv-len=500";
        QTest::newRow("AVCHD") << "AVCHD" << true << head + " --avchd --vbr --vbv-len=500";
        // The target text has to match exactly: another spelling gets neither a disc option nor a
        // split, and no error.
        QTest::newRow("other text") << "bluray" << true << head + " --vbr --vbv-len=500";
    }
    void muxOptions()
    {
        QFETCH(QString, target);
        QFETCH(bool, split);
        QFETCH(QString, expected);
        // Only the two split fields matter to the options, so the folders are left unset.
        MiscModelJobElement misc;
        misc.splitOutput = split;
        misc.splitOutputEach = "700";
        QCOMPARE(generateM2tsMuxOptions(target, misc), expected);
    }

    void chapters_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<QString>("expected"); // the option's value; empty: no option

        const QString two = "Source_1 :*: 00:10:00.000 :*: A :*: x ### Source_1 :*: 00:12:30.500 :*: B :*: x";
        // Chapters are present and valid, but the option belongs to the disc targets; a single
        // m2ts is muxed without it.
        QTest::newRow("m2ts never") << "m2ts" << "0-0" << two << "";
        QTest::newRow("AVCHD") << "AVCHD" << "0-0" << two << "00:10:00;00:12:30";
        // With a range selected the times count from its first chapter: 00:10:00 moves to 00:00:00
        // and 00:12:30.500 to 00:02:30. With "0-0" in the row above they stay as they are.
        QTest::newRow("selected range rebased") << "Blu-ray" << "3-5" << two << "00:00:00;00:02:30";
        QTest::newRow("time without fraction") << "Blu-ray" << "0-0" << "Source_1 :*: 00:05:00 :*: A :*: x"
                                               << "00:05:00";
        // The source has to match as a whole and in the first field. "Source_12" and "Source_10"
        // merely begin alike, and the "Source_1" at the end of the last entry is not its source,
        // so only 00:02:00 remains.
        QTest::newRow("other sources' chapters stay out")
            << "Blu-ray" << "0-0"
            << "Source_12 :*: 00:01:00.000 :*: A :*: x ### Source_1 :*: 00:02:00.000 :*: B :*: x ### "
               "Source_10 :*: 00:03:00.000 :*: C :*: Source_1"
            << "00:02:00";
        QTest::newRow("no chapters of this source") << "Blu-ray" << "0-0" << "Source_2 :*: 00:01:00.000 :*: A :*: x"
                                                    << "";
    }
    void chapters()
    {
        QFETCH(QString, target);
        QFETCH(QString, selection);
        QFETCH(QString, chapters);
        QFETCH(QString, expected);
        // The disc targets look for an existing folder beside the output, so each row gets a fresh
        // place where there is none.
        QTemporaryDir out;
        const QStringList calls =
            generateM2tsMuxCall(target, {m2tsInformation("1", "25", selection), "/w/v.264"}, {}, chapters, QString(),
                                QString(), out.filePath("m.m2ts"), tempMisc(), "2.6.12");
        const QString muxopt = metaOf(calls).section(QStringLiteral("\r\n"), 0, 0);
        const QString option = " --custom-chapters=";
        // Compared as two truth values, which also catches an option that turns up where the row
        // expects none.
        QCOMPARE(muxopt.contains(option), !expected.isEmpty());
        if (!expected.isEmpty())
            QVERIFY(muxopt.endsWith(option + expected));
    }

    void videoLines_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("par");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QStringList>("cleanUp"); // track files only

        // These rows turn pixel shapes into picture shapes: 16:11 and 40:33 both mean 16:9, and
        // 8:9 means 4:3.
        QTest::newRow("VC-1, PAL 16:9") << QStringList{"/w/v.vc1"} << "16:11" << "2.6.12"
                                        << "V_MS/VFW/WVC1, \"/w/v.vc1\", fps=25, ar=16:9\r\n" << QStringList{"/w/v.vc1"};
        // The suffix decides the track type regardless of its case, while the name in the line
        // keeps its spelling.
        QTest::newRow("AVC upper case, NTSC 16:9") << QStringList{"/w/v.H264"} << "40:33" << "1.10.6"
                                                   << "V_MPEG4/ISO/AVC, \"/w/v.H264\", fps=25, ar=16:9\r\n"
                                                   << QStringList{"/w/v.H264"};
        QTest::newRow("MPEG-2, NTSC 4:3") << QStringList{"/w/v.m2v"} << "8:9" << "2.6.12"
                                          << "V_MPEG-2, \"/w/v.m2v\", fps=25, ar=4:3\r\n" << QStringList{"/w/v.m2v"};
        // 2.5.5 is the version just above the one refused in hevcNeedsNewTsMuxeR. HEVC lines carry
        // two additional options between the rate and the shape.
        QTest::newRow("HEVC, square") << QStringList{"/w/v.265"} << "1:1" << "2.5.5"
                                      << "V_MPEGH/ISO/HEVC, \"/w/v.265\", fps=25, insertSEI, contSPS, ar=1:1 (Square)\r\n"
                                      << QStringList{"/w/v.265"};
        // A plain number is taken as the ratio itself and written with ":1" behind it.
        QTest::newRow("MVC, plain number") << QStringList{"/w/v.mvc"} << "2.35" << "2.6.12"
                                           << "V_MPEG4/ISO/MVC, \"/w/v.mvc\", fps=25, ar=2.35:1\r\n"
                                           << QStringList{"/w/v.mvc"};
        // 3:2 is none of the known pixel shapes, so it is divided out: 3 / 2 gives 1.5:1.
        QTest::newRow("ratio outside the families") << QStringList{"/w/v.264"} << "3:2" << "2.6.12"
                                                    << "V_MPEG4/ISO/AVC, \"/w/v.264\", fps=25, ar=1.5:1\r\n"
                                                    << QStringList{"/w/v.264"};
        // The side files of an encode may stand in the video list. They become neither a track nor
        // a clean-up path of this call.
        QTest::newRow("2.21 and side files") << QStringList{"/w/v.avc", "/w/v.qp", "/w/v.stats", "/w/v.chp"} << "2.21"
                                             << "2.6.12" << "V_MPEG4/ISO/AVC, \"/w/v.avc\", fps=25, ar=2.21:1\r\n"
                                             << QStringList{"/w/v.avc"};
        // The KEEP: marker is removed from the name and keeps the file off the clean-up list,
        // which is why that column is empty. The name is quoted once in the line, not twice.
        QTest::newRow("kept and quoted with marker")
            << QStringList{"KEEP:\"/home/u/my v.264\""} << "1" << "2.6.12"
            << "V_MPEG4/ISO/AVC, \"/home/u/my v.264\", fps=25, ar=1:1 (Square)\r\n" << QStringList();
    }
    void videoLines()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, par);
        QFETCH(QString, version);
        QFETCH(QString, lines);
        QFETCH(QStringList, cleanUp);
        // The information entry goes in front of the track files; a list that starts with a file
        // is refused, see refusals.
        QStringList video{m2tsInformation(par, "25")};
        video << files;
        const QStringList calls =
            generateM2tsMuxCall("m2ts", video, {}, QString(), QString(), QString(), "/out/m.m2ts", tempMisc(), version);
        QCOMPARE(trackLines(metaOf(calls)), lines);
        // The meta file is deleted along with the tracks and comes last, also when no track file
        // may be deleted.
        QCOMPARE(tsMuxeREntry(calls).cleanUp, cleanUp + QStringList{"/tmp/w/m_JOBID.meta"});
    }

    void hevcNeedsNewTsMuxeR()
    {
        MessageRecorder messages;
        // 2.5.4 is one step below the version that takes HEVC. The only video track falls away,
        // and the result is an empty list, not a call without video.
        QCOMPARE(generateM2tsMuxCall("m2ts", {m2tsInformation("1", "25"), "/w/v.h265"}, {}, QString(), QString(),
                                     QString(), "/out/m.m2ts", tempMisc(), "2.5.4"),
                 QStringList());
        // Two messages on two channels: the log says why the track was not taken, the error why
        // there is no call.
        QVERIFY(messages.contains(LOG, " -> no HEVC/MVC support since tsMuxeR is to old."));
        QVERIFY(messages.contains(ERROR, "There is no video stream tsMuxeR can put into"));
    }

    void audioLines_data()
    {
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<bool>("passthrough");
        QTest::addColumn<bool>("firstLanguage");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QStringList>("cleanUp");

        // The delay is read from the file name. From 2.0.7 on it is written with its unit,
        // "-40ms"; the next row has 2.0.6 and the bare "-40".
        QTest::newRow("delay in ms for 2.0.7")
            << QStringList{"/w/a DELAY -40ms.aac"} << "" << false << false << "2.0.7"
            << "A_AAC, \"/w/a DELAY -40ms.aac\", timeshift=-40ms" << QStringList{"/w/a DELAY -40ms.aac"};
        QTest::newRow("plain delay before 2.0.7")
            << QStringList{"/w/a_DELAY_-40ms.dts"} << "" << false << false << "2.0.6"
            << "A_DTS, \"/w/a_DELAY_-40ms.dts\", timeshift=-40" << QStringList{"/w/a_DELAY_-40ms.dts"};
        // Both markers, the quotes and the tag text behind ### have to be stripped before the
        // suffix can be read. A .thd track is written as A_AC3, and being marked as kept it is not
        // deleted.
        QTest::newRow("no delay, kept, tag tail")
            << QStringList{"KEEP:DEFAULT:\"/h/a.thd\" ### Audio;x;ger"} << "" << false << false << "2.6.12"
            << "A_AC3, \"/h/a.thd\"" << QStringList();
        // The id in the name is matched with the last field of a tag: _aid_2_ finds the tag ending
        // in 2. The second file has id 3 and the second tag 7, so it gets no language, although
        // both are second in their lists.
        QTest::newRow("language by audio id in the name, two letters")
            << QStringList{"/w/a_aid_2_.ac3", "/w/b_aid_3_.wav"} << "Audio;a;de;x;2 ### Audio;b;eng;x;7" << false
            << true << "2.6.12" << "A_AC3, \"/w/a_aid_2_.ac3\", lang=ger\r\nA_LPCM, \"/w/b_aid_3_.wav\""
            << QStringList{"/w/a_aid_2_.ac3", "/w/b_aid_3_.wav"};
        // Without an id in the name the position counts: the tag ends in 1 and so belongs to the
        // second file. With the first-language setting off, "de" becomes "deu" instead of "ger".
        QTest::newRow("language by index, second alternative")
            << QStringList{"/w/a.ac3", "/w/b.dtshd"} << "Audio;a;de;x;1" << false << false << "2.6.12"
            << "A_AC3, \"/w/a.ac3\"\r\nA_DTS, \"/w/b.dtshd\", lang=deu" << QStringList{"/w/a.ac3", "/w/b.dtshd"};
        // There is no tag at all here; with pass-through on, the language is taken from _lang_fre_
        // in the name.
        QTest::newRow("language from the file name") << QStringList{"/w/a_lang_fre_.lpcm"} << "" << true << true
                                                     << "2.6.12" << "A_LPCM, \"/w/a_lang_fre_.lpcm\", lang=fre"
                                                     << QStringList{"/w/a_lang_fre_.lpcm"};
        // "und" names no language. "e,x=1" has to be left out because a comma starts the next
        // option in a meta line, so the text would add an option of its own.
        QTest::newRow("und and non-codes are left out")
            << QStringList{"/w/a.pcm", "/w/b.TrueHD"} << "Audio;a;und;x;0 ### Audio;b;e,x=1;x;1" << false << false
            << "2.6.12" << "A_LPCM, \"/w/a.pcm\"\r\nA_AC3, \"/w/b.TrueHD\"" << QStringList{"/w/a.pcm", "/w/b.TrueHD"};
    }
    void audioLines()
    {
        QFETCH(QStringList, audio);
        QFETCH(QString, tags);
        QFETCH(bool, passthrough);
        QFETCH(bool, firstLanguage);
        QFETCH(QString, version);
        QFETCH(QString, lines);
        QFETCH(QStringList, cleanUp);
        // The same folders as elsewhere; only the two language settings vary by row.
        MiscModelJobElement misc = tempMisc();
        misc.audioLangPassthrough = passthrough;
        misc.getFirstLanguage = firstLanguage;
        const QStringList calls = generateM2tsMuxCall("m2ts", {m2tsInformation("1", "25"), "/w/v.264"}, audio, QString(),
                                                      QString(), tags, "/out/m.m2ts", misc, version);
        const QString meta = metaOf(calls);
        // The audio lines start behind the empty line that follows the video track; the 4 skips
        // its two CR LF pairs.
        QCOMPARE(meta.mid(meta.indexOf("\r\n\r\n") + 4), lines);
        // The order is fixed: video, audio in list order, then the meta file.
        QCOMPARE(tsMuxeREntry(calls).cleanUp, QStringList{"/w/v.264"} + cleanUp + QStringList{"/tmp/w/m_JOBID.meta"});
    }

    // A track tsMuxeR cannot take stops the call instead of leaving it out of
    // the output and deleting its file.
    void unsupportedAudioRefusesTheCall()
    {
        MessageRecorder messages;
        // The first track would be fine. It still has to be an empty list, as a call with only the
        // .ac3 would lose the .mp3 without the user noticing.
        QCOMPARE(generateM2tsMuxCall("m2ts", {m2tsInformation("1", "25"), "/w/v.264"}, {"/w/a.ac3", "/w/b.mp3"},
                                     QString(), QString(), QString(), "/out/m.m2ts", tempMisc(), "2.6.12"),
                 QStringList());
        QVERIFY(messages.contains(ERROR, "Unsupported audio file /w/b.mp3"));
    }

    void subtitles()
    {
        // Four entries with four outcomes: burnt in already and so left out, a PGS track to be
        // deleted afterwards, a format that is skipped with a message, and a text track whose font
        // name has a blank.
        const QString queue = subtitle("/w/a.srt", true) + " ### " + subtitle("/w/b_lang_ger_.SUP", false, true)
                              + " ### " + subtitle("/w/c.ass") + " ### " + subtitle("/w/d.srt", false, false, "DejaVu Sans");
        // The first tag has more text behind its path and still has to be matched with d.srt. The
        // second names a file that is not in the queue and must not lend its language to another
        // track.
        const QString tags = "Subtitle;s;fr;/w/d.srt:*,*:more ### Subtitle;t;en;/w/x.srt";
        MessageRecorder messages;
        // No video: the subtitle lines have no frame rate.
        const QStringList calls =
            generateM2tsMuxCall("m2ts", {}, {}, QString(), queue, tags, "/out/m.m2ts", tempMisc(), "2.6.12");
        // The PGS track takes "ger" from its file name, the text track "fra" from the tag. The
        // font name is quoted because of its blank; compare the bare Arial in blurayList.
        QCOMPARE(metaOf(calls),
                 QStringLiteral("MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr --vbv-len=500\r\n"
                                "S_HDMV/PGS, \"/w/b_lang_ger_.SUP\",fps=, lang=ger\r\n"
                                "\r\n"
                                "S_TEXT/UTF8, \"/w/d.srt\",font-name=\"DejaVu Sans\",font-size=60,"
                                "font-color=0x00FFFFFF,font-charset=1,bottom-offset=16,font-border=1,"
                                "text-align=center,video-width=1920,video-height=1080,fps=, lang=fra"));
        // An unsupported subtitle costs only its own track. Audio is stricter, see
        // unsupportedAudioRefusesTheCall.
        QVERIFY(messages.contains(POPUP, "Unsupported subtitle format: /w/c.ass, skipping subtitles"));
        // Only the entry with its delete flag set is listed. The text track was muxed too, but its
        // file stays.
        QCOMPARE(tsMuxeREntry(calls).cleanUp, (QStringList{"/w/b_lang_ger_.SUP", "/tmp/w/m_JOBID.meta"}));
    }

    void metaFolder_data()
    {
        QTest::addColumn<bool>("keepIntermediate");
        QTest::addColumn<QString>("meta");
        QTest::newRow("temporary folder") << false << "/tmp/w/m_JOBID.meta";
        // The folder is the outputDir setting, not the folder of the output: the call below writes
        // to /x, the meta file goes to /out.
        QTest::newRow("kept: output folder") << true << "/out/m_JOBID.meta";
    }
    void metaFolder()
    {
        QFETCH(bool, keepIntermediate);
        QFETCH(QString, meta);
        MiscModelJobElement misc = tempMisc();
        misc.keepIntermediate = keepIntermediate;
        const QStringList calls = generateM2tsMuxCall("m2ts", {m2tsInformation("1", "25"), "/w/v.264"}, {}, QString(),
                                                      QString(), QString(), "/x/m.m2ts", misc, "2.6.12");
        // The path stands in the record without quotes, directly followed by the first meta line.
        QVERIFY(calls.value(0).startsWith("GENERATE :*: " + meta + " :*: MUXOPT"));
        // The m2ts target keeps its suffix in the call, unlike the disc targets, which name a
        // folder.
        QCOMPARE(tsMuxeREntry(calls).arguments, (QStringList{"tsMuxeR", meta, "/x/m.m2ts"}));
    }

    // Values that would break out of their place in the meta text, the record or the call have to
    // be refused as a whole. Each row has one such value and is otherwise valid, so the message
    // searched for names the cause.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("video");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<QString>("splitSize");
        QTest::addColumn<QString>("error");

        QTest::newRow("no information entry") << QStringList{"/w/v.264"} << QStringList() << "" << "700"
                                              << "Something went wrong during m2ts-muxing-call generation!";
        // A quote would end the quoted name in the meta line, and the rest, lang=x, would be read
        // as an option.
        QTest::newRow("quote in a track name")
            << QStringList{m2tsInformation("1", "25"), "/w/v.264"} << QStringList{"/w/a\", lang=x.ac3"} << "" << "700"
            << "tsMuxeR cannot be given this file name:";
        // The separator would divide the record at the wrong place, turning one meta line into
        // two.
        QTest::newRow("field separator in a track name")
            << QStringList{m2tsInformation("1", "25"), "/w/a :*: b.264"} << QStringList() << "" << "700"
            << "tsMuxeR cannot be given this file name:";
        // The number in front is valid; the check has to look at the whole text and not stop at
        // the comma.
        QTest::newRow("frame rate no number") << QStringList{m2tsInformation("1", "25, ar=1"), "/w/v.264"} << QStringList()
                                              << "" << "700" << "frame rate";
        QTest::newRow("aspect ratio no ratio") << QStringList{m2tsInformation("1, lang=x", "25"), "/w/v.264"}
                                               << QStringList() << "" << "700" << "pixel aspect ratio";
        // The time would be followed by an option in the MUXOPT line. This is the only row with
        // chapters, which also selects its target below.
        QTest::newRow("chapter time no time")
            << QStringList{m2tsInformation("1", "25"), "/w/v.264"} << QStringList()
            << "Source_1 :*: 00:01:00 --blu-ray :*: A :*: x" << "700" << "chapter time";
        QTest::newRow("split size no number") << QStringList{m2tsInformation("1", "25"), "/w/v.264"} << QStringList() << ""
                                              << "700 --x" << "split size";
    }
    void refusals()
    {
        QFETCH(QStringList, video);
        QFETCH(QStringList, audio);
        QFETCH(QString, chapters);
        QFETCH(QString, splitSize);
        QFETCH(QString, error);
        MiscModelJobElement misc = tempMisc();
        // Switched on for all rows, so that the split size is looked at; the "700" in the other
        // rows is valid and cannot be what stops them.
        misc.splitOutput = true;
        misc.splitOutputEach = splitSize;
        QTemporaryDir out;
        // Chapters are used by the disc targets only, so with "m2ts" the wrong time would go
        // unnoticed.
        const QString target = chapters.isEmpty() ? "m2ts" : "Blu-ray";
        MessageRecorder messages;
        QCOMPARE(generateM2tsMuxCall(target, video, audio, chapters, QString(), QString(), out.filePath("m.m2ts"), misc,
                                     "2.6.12"),
                 QStringList());
        // On failure the recorded errors are printed, which shows when a row was refused for
        // another reason than the expected one.
        QVERIFY2(messages.contains(ERROR, error), qPrintable(messages.texts(ERROR).join('\n')));
    }

    void sampleIsNotMade()
    {
        MiscModelJobElement misc = tempMisc();
        // Asking for a sample is no reason to refuse: the two usual entries are returned and the
        // log says that there is no sample.
        misc.createSampleFile = true;
        MessageRecorder messages;
        QCOMPARE(generateM2tsMuxCall("m2ts", {m2tsInformation("1", "25"), "/w/v.264"}, {}, QString(), QString(), QString(),
                                     "/out/m.m2ts", misc, "2.6.12")
                     .size(),
                 2);
        QVERIFY(messages.contains(LOG, "Sorry, sample creation for m2ts files is not implemented yet,.."));
    }

    // --- disc structures ---

    void structureFolders_data()
    {
        // The folder is the output path without its suffix and its quotes.
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "/out/movie.m2ts" << "/out/movie";
        // ".m2ts" occurs three times, once inside a folder name. Only the last one may go, or the
        // structure would end up in another folder.
        QTest::newRow("only the final suffix") << "/out/x.m2ts_old/film.m2ts.m2ts" << "/out/x.m2ts_old/film.m2ts";
        QTest::newRow("upper case, quoted") << "\"/out/Film.M2TS\"" << "/out/Film";
        // An empty result tells that no folder can be derived from this name.
        QTest::newRow("no m2ts suffix") << "/out/film.ts" << "";
    }
    void structureFolders()
    {
        QFETCH(QString, output);
        QFETCH(QString, folder);
        QCOMPARE(structureFolder(output), folder);
    }

    void existingStructureFolder_data()
    {
        // A fifth value, "hidden", puts a file with a leading dot into the folder.
        QTest::addColumn<QString>("content"); // "" none, "empty", "file", "plain file in place"
        QTest::addColumn<bool>("accepted");
        QTest::newRow("absent") << "" << true;
        QTest::newRow("empty folder") << "empty" << true;
        QTest::newRow("folder with a file") << "file" << false;
        // A listing without hidden entries would take this folder for an empty one.
        QTest::newRow("folder with a hidden file") << "hidden" << false;
        QTest::newRow("a file in its place") << "plain" << false;
    }
    void existingStructureFolder()
    {
        QFETCH(QString, content);
        QFETCH(bool, accepted);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        // The output below is movie.m2ts in the same place, so this is the folder the AVCHD
        // structure would be written to.
        const QString folder = out.filePath("movie");
        if (content == "plain")
            QVERIFY(writeFile(folder, "x"));
        else if (!content.isEmpty())
            QVERIFY(QDir().mkpath(folder));
        // The folder has just been created by the branch above, as "file" and "hidden" are neither
        // empty nor "plain".
        if (content == "file")
            QVERIFY(writeFile(folder + "/mine.txt", "x"));
        if (content == "hidden")
            QVERIFY(writeFile(folder + "/.mine", "x"));
        MessageRecorder messages;
        const QStringList calls = generateM2tsMuxCall("AVCHD", {m2tsInformation("1", "25"), "/w/v.264"}, {}, QString(),
                                                      QString(), QString(), out.filePath("movie.m2ts"), tempMisc(),
                                                      "2.6.12");
        QCOMPARE(!calls.isEmpty(), accepted);
        // The error has to name the folder when the call is refused, and there must be none about
        // it when it is accepted.
        QCOMPARE(messages.contains(ERROR, folder), !accepted);
        // The plain m2ts target writes a file and never minds the folder.
        QVERIFY(!generateM2tsMuxCall("m2ts", {m2tsInformation("1", "25"), "/w/v.264"}, {}, QString(), QString(), QString(),
                                     out.filePath("movie.m2ts"), tempMisc(), "2.6.12")
                     .isEmpty());
    }

    void avchdCleanUp_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("folders");
        const QStringList two{"S/CERTIFICATE", "S/BDMV/AUXDATA"};
        // Versions before 1.11 get four more folders on the list, in this order behind the first
        // two.
        const QStringList six = two + QStringList{"S/BDMV/BDJO", "S/BDMV/JAR", "S/BDMV/META", "S/BDMV/BACKUP/BDJO"};
        QTest::newRow("1.10.6") << "1.10.6" << six;
        // The first version with the short list; 1.10.6 above shows that 10 and 11 are compared as
        // numbers of the second part.
        QTest::newRow("1.11.0") << "1.11.0" << two;
        QTest::newRow("2.6.12") << "2.6.12" << two;
        QTest::newRow("0.99") << "0.99" << six;
        // A version that cannot be split into two parts is treated like an old one. That holds for
        // "2" as well, although 2.6.12 gets the short list.
        QTest::newRow("empty") << "" << six;
        QTest::newRow("no dot") << "2" << six;
    }
    void avchdCleanUp()
    {
        QFETCH(QString, version);
        QFETCH(QStringList, folders);
        // Starts with an entry of its own to show that the paths are appended and that what is
        // there already stays.
        QStringList cleanUp{"x"};
        addAvchdCleanUpPaths("S", cleanUp, version);
        QCOMPARE(cleanUp, QStringList{"x"} + folders);
    }

    void avchdListCleansTheBluRayFolders()
    {
        QTemporaryDir out;
        const QString folder = out.filePath("movie");
        const QStringList calls =
            generateM2tsMuxCall("AVCHD", {m2tsInformation("1", "25"), "/w/v.264"}, {}, QString(), QString(), QString(),
                                out.filePath("movie.m2ts"), tempMisc(), "1.11.0");
        const ToolEntry entry = tsMuxeREntry(calls);
        // The argument is the folder, although the output was given as movie.m2ts.
        QCOMPARE(entry.arguments, (QStringList{"tsMuxeR", "/tmp/w/movie_JOBID.meta", folder}));
        // The structure's folders come after the meta file. Version 1.11.0 gives the short list of
        // two.
        QCOMPARE(entry.cleanUp, (QStringList{"/w/v.264", "/tmp/w/movie_JOBID.meta", folder + "/CERTIFICATE",
                                             folder + "/BDMV/AUXDATA"}));
    }

    void imageEntries_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("keepIntermediate");
        QTest::addColumn<QString>("source");

        QTest::newRow("Blu-ray") << "Blu-ray" << false << "movie";
        QTest::newRow("Blu-ray, kept") << "Blu-ray" << true << "movie";
        QTest::newRow("AVCHD") << "AVCHD" << false << "movie";
        // Without a disc structure the image is made of the file itself, so its name is
        // movie.m2ts.iso.
        QTest::newRow("m2ts packs the file") << "m2ts" << false << "movie.m2ts";
    }
    void imageEntries()
    {
        QFETCH(QString, target);
        QFETCH(bool, keepIntermediate);
        QFETCH(QString, source);
        QTemporaryDir out;
        MiscModelJobElement misc = tempMisc();
        misc.createIso = true;
        misc.keepIntermediate = keepIntermediate;
        const QString src = out.filePath(source);
        const QStringList calls = generateM2tsMuxCall(target, {m2tsInformation("1", "25"), "/w/v.264"}, {}, QString(),
                                                      QString(), QString(), out.filePath("movie.m2ts"), misc, "2.6.12");
        // The usual two entries, the image call and the removal of what was packed. Keeping
        // intermediate files drops just the removal.
        QCOMPARE(calls.size(), keepIntermediate ? 3 : 4);
        // The image lies next to its source with .iso appended. The volume label is "movie" in
        // every row, also where the source is the file with its suffix.
        QCOMPARE(calls.at(2), "ImgBurn /mode build /buildmode imagefile /src " + quotePath(src) + " /dest "
                                  + quotePath(src + ".iso")
                                  + " /FILESYSTEM \"UDF\" /UDFREVISION \"2.5\" /VOLUMELABEL \"movie\" /start /CLOSE "
                                    "/NOIMAGEDETAILS /PRESERVEFULLPATHNAMES no /rootfolder yes");
        // What is removed is the source of the image, not the image.
        if (!keepIntermediate)
            QCOMPARE(calls.at(3), "REMOVE :*: " + src);
        // Nothing in the list is a file to write whose name makes it run.
        for (const QString &entry : calls)
            QVERIFY(!entry.startsWith("GENERATE") || !entry.section(" :*: ", 1, 1).endsWith(".iso"));
    }

    // ImgBurn's table holds what the disc steps give it and no more: the
    // image calls of each target are read whole, and each option of the
    // table is one a call gives (ImgBurn isn't run: Debian lacks it).
    void imgBurnTableIsWhatTheDiscStepsGiveWithoutTheTool()
    {
        // Collects the calls in place of a run, so the case also works where the tool is not
        // installed.
        LackingToolCalls calls(QStringLiteral("ImgBurn"));
        QTemporaryDir out;
        MiscModelJobElement misc = tempMisc();
        misc.createIso = true;
        // All three targets have to be covered, as the last check is about the calls taken
        // together.
        for (const char *target : {"Blu-ray", "AVCHD", "m2ts"}) {
            for (const QString &entry : generateM2tsMuxCall(QLatin1String(target), {m2tsInformation("1", "25"), "/w/v.264"},
                                                            {}, QString(), QString(), QString(),
                                                            out.filePath("movie.m2ts"), misc, "2.6.12"))
                calls.addCallText(entry);
        }
        // Asked after the last target: an option counts as used when any of the calls gives it.
        const QStringList failures = calls.failures();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // --- runs with stand-ins for tsMuxeR and ImgBurn ---

    // The meta file written from the GENERATE record and the tsMuxeR call as
    // the fake receives it: two arguments, names with blanks, quotes and "|"
    // intact.
    void fakeTsMuxeRAndImgBurnRun()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The blank in the folder name shows whether the meta path stays one argument.
        const QString temp = work.filePath("tmp dir");
        QVERIFY(QDir().mkpath(temp));
        // Blanks, single quotes and a pipe sign: each would change the call if it went through a
        // shell unquoted.
        const QString output = work.filePath("my 'film' | x.m2ts");
        const QString structure = work.filePath("my 'film' | x");
        // Writes a 60K index file below its second argument, so the file appears only if the
        // output folder arrives there intact.
        FakeTool tsMuxeR("tsMuxeR", "write {arg2}/BDMV/index.bdmv 60K\nexit 0\n");
        // Takes the path that follows /dest, wherever it stands in the call, and writes the image
        // there.
        FakeTool imgBurn("ImgBurn", "write {after:/dest} 60K\nexit 0\n");
        VERIFY_FAKE_TOOL(tsMuxeR);
        VERIFY_FAKE_TOOL(imgBurn);
        MiscModelJobElement misc;
        misc.defaultTempPath = temp;
        misc.createIso = true;
        const QStringList calls = generateM2tsMuxCall("Blu-ray", {m2tsInformation("1", "25"), "/w/v.264"}, {"/w/a.ac3"},
                                                      QString(), QString(), QString(), output, misc, "2.6.12");
        // GENERATE, tsMuxeR, ImgBurn and REMOVE, in this order; the steps below rely on these
        // positions.
        QCOMPARE(calls.size(), 4);
        QVERIFY(QDir().mkpath(structure + "/BDMV")); // the fake writes no folders

        // The file-creation step: the record's path and its lines.
        QStringList record = CommandText::splitOutsideQuotes(calls.at(0), CommandText::fieldSeparator());
        // Stands in for the job id being filled in. The tsMuxeR call below needs the same
        // replacement, or it would name a meta file that does not exist.
        const QString metaPath = QString(record.at(1)).replace("_JOBID", "_P__01");
        QVERIFY(writeFile(metaPath, record.mid(2).join("\r\n").toUtf8()));
        // Read back as bytes to check the CR LF ends and that the text stops without one.
        QCOMPARE(readAll(metaPath),
                 QByteArray("MUXOPT --no-pcr-on-video-pid --new-audio-pes --blu-ray --vbr --vbv-len=500\r\n"
                            "V_MPEG4/ISO/AVC, \"/w/v.264\", fps=25, ar=1:1 (Square)\r\n\r\nA_AC3, \"/w/a.ac3\""));

        // Runs only the part in front of the list separator, so no clean-up takes place. The call
        // is parsed, its program replaced by the fake's path and the whole joined again, which
        // takes the names through the same quoting twice.
        auto runWith = [](const QString &entry, const FakeTool &tool) {
            const QString call = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).first();
            CommandText::Command command = CommandText::parse(call);
            command.program = tool.path(); // the tool table's path for the name
            return CommandRun::run(CommandText::join(command));
        };
        const QString muxCall = QString(calls.at(1)).replace("_JOBID", "_P__01");
        QVERIFY(runWith(muxCall, tsMuxeR).succeeded());
        QCOMPARE(tsMuxeR.invocations().size(), 1);
        QCOMPARE(tsMuxeR.invocations().at(0).arguments, (QStringList{metaPath, structure}));
        // The size limit lies below the 60K the fake writes and tells a written file from an empty
        // one.
        QVERIFY(QFileInfo(structure + "/BDMV/index.bdmv").size() > 50000);

        QVERIFY(runWith(calls.at(2), imgBurn).succeeded());
        // A stored copy of the ImgBurn call is read whole: the folder it
        // reads, the image it writes.
        const CommandText::Command burn =
            CommandText::parse(CommandText::splitOutsideQuotes(calls.at(2), CommandText::listSeparator()).first());
        // fullyKnown() means that no argument is left over that the reading cannot place; the ones
        // it can't are listed if it fails.
        const ToolArguments::Reading reading = ToolArguments::read(burn.program, burn.arguments);
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join('\n')));
        QCOMPARE(reading.inputs, QStringList{structure});
        QCOMPARE(reading.written, QStringList{structure + ".iso"});
        // The label with its blanks and pipe sign arrives as one argument, and the quotes of the
        // call text are gone.
        QCOMPARE(imgBurn.invocations().at(0).arguments,
                 (QStringList{"/mode", "build", "/buildmode", "imagefile", "/src", structure, "/dest", structure + ".iso",
                              "/FILESYSTEM", "UDF", "/UDFREVISION", "2.5", "/VOLUMELABEL", "my 'film' | x", "/start",
                              "/CLOSE", "/NOIMAGEDETAILS", "/PRESERVEFULLPATHNAMES", "no", "/rootfolder", "yes"}));
        QVERIFY(QFileInfo(structure + ".iso").size() > 50000);
        // The removal is only read, not carried out: its path has to be the structure and not the
        // image next to it.
        QCOMPARE(CommandText::splitOutsideQuotes(calls.at(3), CommandText::fieldSeparator()),
                 (QStringList{"REMOVE", structure}));
    }
};

// A QCoreApplication is enough for these cases, the runs of the fake tools included.
QTEST_GUILESS_MAIN(TestM2tsMuxing)
#include "tst_m2tsmuxing.moc"
