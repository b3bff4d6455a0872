/*
 * Checks the functions that turn a described video source into a job list for extracting its video
 * stream. A test sets stream, filtering and option values on a source object, calls a generator
 * and compares the returned text entries literally. A list opens with an information entry; after
 * it come tool calls, written as the call, " ### " and the produced file, or GENERATE and DELETE
 * entries whose fields are split by " :*: ". Refused input has to give an empty list together with
 * a recorded ERROR message. The resource tables are loaded before the first test. The media tools
 * themselves are not started; one test runs a fake tsMuxeR to see which arguments arrive.
 */
#include "ExtractionFixture.h"

#include "calls/extraction/ExtractionCallList.h"
#include "calls/extraction/MkvExtractionCalls.h"
#include "calls/extraction/MplayerDumpCalls.h"
#include "calls/extraction/TsMuxeRExtractionCalls.h"
#include "calls/extraction/VideoExtractionCalls.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"

#include "core/CommandText.h"
#include "core/process/ToolArguments.h"
#include "core/process/ToolProcess.h"
#include "core/tables/ResourceTables.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Both folders contain a blank, so a path that is not quoted in a call would split into two
// arguments and show up in the comparisons. The two differ so that a test can tell which folder
// was chosen.
const QString temp = QStringLiteral("/work area/temp");
const QString out = QStringLiteral("/work area/out");

// The produced file behind " ### ".
QString producedFile(const QString &entry)
{
    // Qt's value() gives an empty string when the entry has no second field, so an entry without a
    // produced file fails the comparison instead of stopping the run on an index out of range.
    return entryFields(entry).value(1);
}

QStringList arguments(const QString &entry)
{
    // The program name counts as argument 0. In `mkvextract tracks "file"` index 2 is therefore
    // the file read, and in `tsMuxeR "meta" "folder"` it is the output folder.
    return CommandText::splitArguments(entryFields(entry).first());
}

} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, whose rows it goes through one by one. QFETCH finds a column by name and type, so an
// addColumn call and its QFETCH have to be changed together.
class TestExtractionCalls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, so the tables are there by the time the
    // first generator runs.
    void initTestCase() { loadResources(); }

    // --- shared rules -----------------------------------------------------

    void extractionFolderFollowsOutputAndKeep_data()
    {
        // Three rules in order of strength: kept intermediates go to the output folder; otherwise
        // a raw output goes there too unless ignoreRaw is set; whatever is left goes to the
        // temporary folder.
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("keepIntermediate");
        QTest::addColumn<bool>("ignoreRaw");
        QTest::addColumn<QString>("folder");
        QTest::newRow("container output") << "/o/movie.mkv" << false << false << temp;
        QTest::newRow("raw output") << "/o/movie.264" << false << false << out;
        // The extension of the output is matched without regard to letter case, so .M4V counts as
        // raw just as .m4v does.
        QTest::newRow("raw output, upper case") << "/o/movie.M4V" << false << false << out;
        QTest::newRow("kept intermediates") << "/o/movie.mkv" << true << false << out;
        QTest::newRow("raw output ignored") << "/o/movie.264" << false << true << temp;
        // With both flags set keepIntermediate wins. The row above has the same output without it
        // and lands in the temporary folder.
        QTest::newRow("raw output ignored but kept") << "/o/movie.264" << true << true << out;
    }
    void extractionFolderFollowsOutputAndKeep()
    {
        QFETCH(QString, output);
        QFETCH(bool, keepIntermediate);
        QFETCH(bool, ignoreRaw);
        QFETCH(QString, folder);
        MiscModelJobElement misc;
        // The result is one of these two configured folders and not the folder of the output path:
        // "/o/movie.264" gives outputDir, not "/o".
        misc.defaultTempPath = temp;
        misc.outputDir = out;
        misc.keepIntermediate = keepIntermediate;
        QCOMPARE(extractionFolder(misc, output, ignoreRaw), folder);
    }

    void producedFileNeverOverwritesItsInput_data()
    {
        QTest::addColumn<QString>("produced");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");
        // A tool that writes to the file it is reading would destroy its input, so a clash puts
        // "_temp" before the extension.
        QTest::newRow("same") << "/a/x.mkv" << "/a/x.mkv" << "/a/x_temp.mkv";
        // The comparison treats "//" and "/" as the same path, but the result keeps the spelling
        // of the produced name: "/a//x.264" becomes "/a//x_temp.264".
        QTest::newRow("same, doubled separator") << "/a//x.264" << "/a/x.264" << "/a//x_temp.264";
        // Names that differ in letter case count as two files, so nothing is renamed.
        QTest::newRow("letter case differs") << "/a/X.mkv" << "/a/x.mkv" << "/a/X.mkv";
        QTest::newRow("other folder") << "/b/x.mkv" << "/a/x.mkv" << "/b/x.mkv";
        // The extension has to be looked for in the file name alone. Taking the last dot of the
        // whole path would give "/a_temp.b/x", a file in another folder.
        QTest::newRow("dot only in folder") << "/a.b/x" << "/a.b/x" << "/a.b/x_temp";
    }
    void producedFileNeverOverwritesItsInput()
    {
        QFETCH(QString, produced);
        QFETCH(QString, input);
        QFETCH(QString, result);
        QCOMPARE(sameFileGuarded(produced, input), result);
    }

    void chapterSelectionUse_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("used");
        // A selection from the first chapter to the last leaves nothing out, so it does not count
        // as used. Moving either end by one, as in 2-12 or 1-11, makes it count.
        QTest::newRow("all chapters") << "1-12" << "12" << false;
        QTest::newRow("from the second") << "2-12" << "12" << true;
        QTest::newRow("up to one less") << "1-11" << "12" << true;
        // With a count that is no number the end of the selection cannot be shown to be the last
        // chapter, so the selection still counts as used.
        QTest::newRow("count no number") << "1-12" << "x" << true;
        // A selection has to be exactly two parts around a dash. An empty value, a single number
        // and three parts are all read as no selection.
        QTest::newRow("no selection value") << "" << "12" << false;
        QTest::newRow("single number") << "3" << "12" << false;
        QTest::newRow("three parts") << "1-2-3" << "12" << false;
    }
    void chapterSelectionUse()
    {
        QFETCH(QString, selection);
        QFETCH(QString, count);
        QFETCH(bool, used);
        ExtractionSource source(QStringLiteral("/in/a.mkv"));
        // Both values are stored as text on the stream, which is why the rows can hold counts and
        // selections that are no numbers.
        source.setValue(QStringLiteral("Chapter selection"), selection);
        source.setValue(QStringLiteral("Chapter count"), count);
        QCOMPARE(chapterSelectionUsed(source.stream), used);
    }

    void streamIdsAreTrackNumbers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qulonglong>("id");
        // Blanks around the number are dropped, and what is left has to be a plain decimal number
        // without sign or fraction. Zero is a valid id, so the returned bool and not the number
        // tells success from refusal.
        QTest::newRow("number") << "4113" << true << qulonglong(4113);
        QTest::newRow("blanks around") << " 2 " << true << qulonglong(2);
        QTest::newRow("zero") << "0" << true << qulonglong(0);
        QTest::newRow("negative") << "-1" << false << qulonglong(0);
        // The id is later written into a command line. A parser that stopped after the leading 1
        // would accept this text, so the whole value has to be checked.
        QTest::newRow("option behind") << "1 -o /etc/x" << false << qulonglong(0);
        QTest::newRow("hex") << "0x1" << false << qulonglong(0);
        QTest::newRow("empty") << "" << false << qulonglong(0);
        QTest::newRow("decimal") << "1.5" << false << qulonglong(0);
    }
    void streamIdsAreTrackNumbers()
    {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(qulonglong, id);
        ExtractionSource source(QStringLiteral("/in/a.mkv"));
        source.setValue(QStringLiteral("mp4ID"), value);
        MessageRecorder messages;
        // Starts at a value that no row expects. The refused rows expect 0, so this shows that the
        // function also writes the id when it refuses.
        qulonglong read = 99;
        QCOMPARE(readStreamId(source.stream, QStringLiteral("mp4ID"), read), accepted);
        QCOMPARE(read, id);
        // The message has to name the key that was read, and it has to stay away when the id is
        // accepted.
        QCOMPARE(messages.contains(ERROR, QStringLiteral("mp4ID")), !accepted);
    }

    void listPathsThatCannotBeReadBackAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        // Blanks and quotes are allowed in a path because the produced file stands unquoted after
        // the separator and is taken as it is.
        QTest::newRow("blanks and quotes") << "/a b/it's \"x\".264" << true;
        // An entry is split at " ### " when it is read back. A path holding that text would come
        // back cut short, with its rest as a further field.
        QTest::newRow("list separator") << "/a/x ### y.264" << false;
        QTest::newRow("field separator") << "/a/x :*: y.264" << false;
        // The bar surrounded by blanks does not divide an entry into fields, so it may stand in a
        // path.
        QTest::newRow("chain separator") << "/a/x | y.264" << true;
        // A line feed inside a path is refused as well; the entry has to stay a single line of
        // text.
        QTest::newRow("line feed") << "/a/x\ny.264" << false;
        QTest::newRow("empty") << "" << false;
    }
    void listPathsThatCannotBeReadBackAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        MessageRecorder messages;
        // The call text is the same for each row and valid, so the path alone decides whether an
        // entry comes back.
        const QString entry = toolCallEntry(QStringLiteral("mkvextract tracks \"/in.mkv\""), path);
        QCOMPARE(!entry.isEmpty(), accepted);
        QCOMPARE(messages.count(ERROR) > 0, !accepted);
        // A refused path gives an empty entry that has nothing to read back, so the round trip is
        // checked for accepted paths alone.
        if (accepted)
            QCOMPARE(producedFile(entry), path);
        // The entry that deletes a file is built by another function but has to accept and refuse
        // the same paths.
        QCOMPARE(deleteFileEntry(path).isEmpty(), !accepted);
    }

    // --- tool choice ------------------------------------------------------

    void toolChoice_data()
    {
        // The flags column is one text of words that the test looks up by substring. A new flag
        // must not be contained in another one: "Bluray" would match both "BluraySupport" and
        // "libBluray". The shape names the steps in order and leaves out the information entry.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("cutStart");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("shape");
        // No cut
        QTest::newRow("Matroska") << "/in/a.mkv" << "AVC" << 0.0 << "" << "mkvextract";
        QTest::newRow("Matroska HEVC") << "/in/a.mkv" << "HEVC" << 0.0 << "" << "mkvextract";
        // VP9 in Matroska goes to ffmpeg as long as nothing is cut. With a cut, further down, it
        // takes the mkvmerge and mkvextract route like AVC.
        QTest::newRow("Matroska VP9") << "/in/a.webm" << "VP9" << 0.0 << "" << "ffmpeg";
        QTest::newRow("mp4 AVC") << "/in/a.mp4" << "AVC" << 0.0 << "" << "MP4Box";
        QTest::newRow("mp4 HEVC") << "/in/a.mp4" << "HEVC" << 0.0 << "" << "MP4Box";
        // For mov the format decides: AVC is taken out by ffmpeg, HEVC by MP4Box. In mp4 both
        // formats go to MP4Box.
        QTest::newRow("mov AVC") << "/in/a.mov" << "AVC" << 0.0 << "" << "ffmpeg";
        QTest::newRow("mov HEVC") << "/in/a.mov" << "HEVC" << 0.0 << "" << "MP4Box";
        QTest::newRow("AVC in avi") << "/in/a.avi" << "AVC" << 0.0 << "" << "ffmpeg";
        QTest::newRow("MPEG-4 in avi") << "/in/a.avi" << "MPEG-4 Visual" << 0.0 << "" << "mplayer";
        QTest::newRow("MPEG-4 in avi, ffmpeg preferred") << "/in/a.avi" << "MPEG-4 Visual" << 0.0 << "preferFFmpeg"
                                                        << "ffmpeg";
        QTest::newRow("HEVC elsewhere") << "/in/a.avi" << "HEVC" << 0.0 << "" << "ffmpeg";
        // The forceFFmpeg flag has no effect on HEVC in mp4, although it moves AVC in a transport
        // stream to ffmpeg.
        QTest::newRow("HEVC never by the ffmpeg reasons") << "/in/a.mp4" << "HEVC" << 0.0 << "forceFFmpeg"
                                                          << "MP4Box";
        // Debian has no MP4Box: ffmpeg copies the stream out of the mp4.
        QTest::newRow("mp4 AVC, no MP4Box") << "/in/a.mp4" << "AVC" << 0.0 << "noMP4Box" << "ffmpeg";
        QTest::newRow("mp4 HEVC, no MP4Box") << "/in/a.mp4" << "HEVC" << 0.0 << "noMP4Box" << "ffmpeg";
        QTest::newRow("mov HEVC, no MP4Box") << "/in/a.mov" << "HEVC" << 0.0 << "noMP4Box" << "ffmpeg";
        QTest::newRow("dv") << "/in/a.dv" << "DV" << 0.0 << "" << "ffmpeg";
        // mplayer's dump of these is bare packets no muxer reads.
        QTest::newRow("Ogg Theora") << "/in/a.ogv" << "Theora" << 0.0 << "" << "ffmpeg";
        QTest::newRow("Motion JPEG in avi") << "/in/a.avi" << "JPEG" << 0.0 << "" << "ffmpeg";
        QTest::newRow("MPEG video in a program stream") << "/in/a.mpg" << "MPEG Video" << 0.0 << "" << "mplayer";
        QTest::newRow("wmv") << "/in/a.wmv" << "VC-1" << 0.0 << "" << "ffmpeg";
        // tsMuxeR takes its instructions from a meta file, hence three steps: write the file, run
        // the tool, delete the file.
        QTest::newRow("m2ts passthrough") << "/in/a.m2ts" << "AVC" << 0.0 << "" << "GENERATE tsMuxeR DELETE";
        // Without tsMuxeR installed its call could never run.
        QTest::newRow("m2ts passthrough, no tsMuxeR") << "/in/a.m2ts" << "AVC" << 0.0 << "noTsMuxeR" << "ffmpeg";
        // Without tsMuxeR a playlist can go to ffmpeg only if that was built with libbluray. When
        // both are absent, as two rows down, the tsMuxeR steps are still listed.
        QTest::newRow("playlist, no tsMuxeR") << "/in/PLAYLIST/00001.mpls" << "AVC" << 0.0
                                              << "noTsMuxeR libBluray" << "ffmpeg";
        QTest::newRow("playlist, no tsMuxeR nor libbluray") << "/in/PLAYLIST/00001.mpls" << "AVC" << 0.0
                                                            << "noTsMuxeR" << "GENERATE tsMuxeR DELETE";
        // Same input as the passthrough row; the forReencode argument alone moves it from tsMuxeR
        // to ffmpeg.
        QTest::newRow("m2ts for re-encoding") << "/in/a.m2ts" << "AVC" << 0.0 << "forReencode" << "ffmpeg";
        QTest::newRow("forced ffmpeg") << "/in/a.m2ts" << "AVC" << 0.0 << "forceFFmpeg" << "ffmpeg";
        // With BluraySupport set, forcing ffmpeg no longer changes the choice for this input, and
        // the tsMuxeR steps stay.
        QTest::newRow("forced ffmpeg without Blu-ray support") << "/in/a.m2ts" << "AVC" << 0.0
                                                               << "forceFFmpeg BluraySupport"
                                                               << "GENERATE tsMuxeR DELETE";
        QTest::newRow("DVD") << "/in/VIDEO_TS" << "mpeg-2" << 0.0 << "DVDSupport" << "mplayer";
        // A cut does not change the tool for a DVD, nor does it add a step.
        QTest::newRow("DVD, cut") << "/in/VIDEO_TS" << "mpeg-2" << 30.0 << "DVDSupport" << "mplayer";
        // With a cut
        QTest::newRow("Matroska, cut") << "/in/a.mkv" << "AVC" << 30.0 << "" << "mkvmerge mkvextract";
        QTest::newRow("Matroska VP9, cut") << "/in/a.mkv" << "VP9" << 30.0 << "" << "mkvmerge mkvextract";
        QTest::newRow("mp4 AVC, cut") << "/in/a.mp4" << "AVC" << 30.0 << "" << "ffmpeg";
        QTest::newRow("mp4 HEVC, cut") << "/in/a.mp4" << "HEVC" << 30.0 << "" << "ffmpeg";
        // With BluraySupport set and a cut, a plain m2ts goes to ffmpeg while a playlist stays
        // with tsMuxeR.
        QTest::newRow("m2ts, cut") << "/in/a.m2ts" << "AVC" << 30.0 << "BluraySupport" << "ffmpeg";
        QTest::newRow("playlist, cut") << "/in/PLAYLIST/00001.mpls" << "AVC" << 30.0 << "BluraySupport"
                                       << "GENERATE tsMuxeR DELETE";
    }
    void toolChoice()
    {
        QFETCH(QString, input);
        QFETCH(QString, format);
        QFETCH(double, cutStart);
        QFETCH(QString, flags);
        QFETCH(QString, shape);
        QTemporaryDir folder;
        // The dump reads an existing input.
        const QString path = input.endsWith(QLatin1String(".avi")) ? folder.filePath(QStringLiteral("a.avi")) : input;
        // Opening for writing creates the file, and an empty one will do. Rows with other inputs
        // keep their invented paths.
        if (path != input) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ExtractionSource source(path);
        source.setValue(QStringLiteral("Format"), format);
        // Set for each row to keep the setup the same. It names one clip, so a playlist row has
        // something to refer to.
        source.setValue(QStringLiteral("PlaylistItems"), QStringLiteral("/in/STREAM/00001.m2ts"));
        // Rows with a start of 0 leave the source without a cut. The others use 30 as the start
        // and run up to 120.
        if (cutStart > 0)
            source.setCut(cutStart, 120);
        source.misc.preferFFmpeg = flags.contains(QLatin1String("preferFFmpeg"));
        source.misc.forceFFmpegExtraction = flags.contains(QLatin1String("forceFFmpeg"));
        // The flag is negative so that rows without it have MP4Box available.
        source.misc.hasMp4Box = !flags.contains(QLatin1String("noMP4Box"));
        source.main.BluraySupport = flags.contains(QLatin1String("BluraySupport"));
        source.main.DVDSupport = flags.contains(QLatin1String("DVDSupport"));
        const bool forReencode = flags.contains(QLatin1String("forReencode"));
        // Whether ffmpeg has libbluray is set just for rows without tsMuxeR. The other rows keep
        // the value the source starts with.
        if (flags.contains(QLatin1String("noTsMuxeR")))
            source.main.ffmpegHasLibBluray = flags.contains(QLatin1String("libBluray"));
        // The last argument is the tsMuxeR version. No version there means that the tool is not
        // installed.
        const QStringList list = generateVideoExtractionCall(
            source.context(), false, forReencode,
            flags.contains(QLatin1String("noTsMuxeR")) ? QString() : QStringLiteral("2.6.12"));
        QCOMPARE(listShape(list), shape);
        if (source.main.DVDSupport)
            QVERIFY(list.at(1).contains(QLatin1String(" dvd://0 ")));
    }

    void longPlaylistNamesGoToFFmpeg_data()
    {
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<bool>("libBluray");
        QTest::addColumn<bool>("preferBluray");
        QTest::addColumn<QString>("shape");
        // The limit lies between 199 and 200 characters: 199 still goes to tsMuxeR, 200 goes to
        // ffmpeg.
        QTest::newRow("199 characters") << 199 << true << false << "GENERATE tsMuxeR DELETE";
        QTest::newRow("200 characters") << 200 << true << false << "ffmpeg";
        // The length alone is not enough. If ffmpeg cannot read Blu-ray, tsMuxeR is kept in spite
        // of the long name, and the log line is not written either.
        QTest::newRow("200 characters, ffmpeg without Blu-ray") << 200 << false << false << "GENERATE tsMuxeR DELETE";
        // Two clips give 5 + 1 + 5 = 11 characters, far below the limit, so here the preference
        // alone leads to ffmpeg.
        QTest::newRow("short, Blu-ray ffmpeg preferred") << 11 << true << true << "ffmpeg";
    }
    void longPlaylistNamesGoToFFmpeg()
    {
        QFETCH(int, nameLength);
        QFETCH(bool, libBluray);
        QFETCH(bool, preferBluray);
        QFETCH(QString, shape);
        // Before tsMuxeR 2.0.7 the clips' names are joined by "+": 5-letter
        // names, so n clips give 6n - 1 characters; the rest pads the last.
        const int clips = (nameLength + 1) / 6;
        QStringList items;
        for (int i = 0; i < clips; ++i)
            items << QStringLiteral("/bd/STREAM/%1.m2ts").arg(i, 5, 10, QLatin1Char('0'));
        // For 199 there are 200 / 6 = 33 clips with 6 * 33 - 1 = 197 characters, so 2 are added;
        // for 200 there are again 33 clips and 3 are added; for 11 there are 2 clips and nothing
        // to add.
        const int padding = nameLength - (6 * clips - 1);
        // ".m2ts" has five characters, so the padding lands at the end of the name itself and the
        // extension stays whole.
        items.last().insert(items.last().size() - 5, QString(padding, QLatin1Char('x')));
        ExtractionSource source(QStringLiteral("/bd/PLAYLIST/00001.mpls"));
        // This separator divides the clips in the stored value. The "+" that counts towards the
        // length is put in later, when the output name is formed.
        source.setValue(QStringLiteral("PlaylistItems"), items.join(QStringLiteral(" ?=? ")));
        source.main.ffmpegHasLibBluray = libBluray;
        source.misc.preferFFmpegBlurayExtraction = preferBluray;
        MessageRecorder messages;
        // 2.0.6 lies below 2.0.7, so the joined clip names are used. A newer version would name
        // its output after the playlist, and the length would not grow with the clips.
        const QStringList list = generateVideoExtractionCall(source.context(), false, false, QStringLiteral("2.0.6"));
        QCOMPARE(listShape(list), shape);
        // The log line belongs to the switch caused by length. The short row with the preference
        // set also ends at ffmpeg but must not write it.
        QCOMPARE(messages.contains(LOG, QStringLiteral("tsMuxeR output name would be to long")),
                 nameLength >= 200 && libBluray);
    }

    void listStartsWithTheInformationEntry()
    {
        ExtractionSource source(QStringLiteral("/in/a.mkv"));
        const QStringList list = generateVideoExtractionCall(source.context(), false, false, QString());
        // One extraction call gives two entries. Other tests rely on this layout when they read
        // the call at index 1.
        QCOMPARE(list.size(), 2);
        // The information entry uses the same separator as a tool call, so the separator alone
        // does not mark an entry as a call.
        QVERIFY(list.first().contains(CommandText::listSeparator()));
        QVERIFY(!list.first().contains(QLatin1String("mkvextract")));
    }

    void withoutStreamInformationThereIsNoList()
    {
        ExtractionSource source(QStringLiteral("/in/a.mkv"));
        // The frame count is removed from the stream and set to 0 in the filtering values, so
        // neither place offers a usable number and the information entry cannot be built. Without
        // that entry there must be no list at all, not one holding just the call.
        source.setValue(QStringLiteral("Frame count"), QString());
        source.setFiltering(QStringLiteral("outputFramecount"), QStringLiteral("0"));
        MessageRecorder messages;
        QVERIFY(generateVideoExtractionCall(source.context(), false, false, QString()).isEmpty());
        QVERIFY(messages.count(ERROR) > 0);
    }

    void withoutStreamThereIsNoList()
    {
        ExtractionSource source(QStringLiteral("/in/a.mkv"));
        // Bound by reference, so clearing the pointer changes the context that the source itself
        // holds. The generator has to notice the null stream before reading from it and answer
        // with an empty list and an error.
        VideoCallContext &context = source.context();
        context.videoStream = nullptr;
        MessageRecorder messages;
        QVERIFY(generateVideoExtractionCall(context, false, false, QString()).isEmpty());
        QVERIFY(messages.count(ERROR) > 0);
    }

    // --- mplayer dump -----------------------------------------------------

    void mplayerSelectionOptions_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<double>("cutStart");
        QTest::addColumn<double>("cutEnd");
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<double>("selectionStart");
        QTest::addColumn<double>("selectionEnd");
        QTest::addColumn<QString>("options");
        // -endpos takes a length and not a position: a cut from 90 to 150 becomes -ss 90 and 150 -
        // 90 = 60.
        QTest::newRow("cut inside") << "passthrough" << 90.0 << 150.0 << "1-4" << 0.0 << 300.0
                                    << " -ss 90 -endpos 60";
        // A start of 0 needs no -ss. The length then equals the end, 150.
        QTest::newRow("cut from the start") << "passthrough" << 0.0 << 150.0 << "1-4" << 0.0 << 300.0
                                            << " -endpos 150";
        // The cut ends where the selection ends, at 300, so -endpos is left out and mplayer reads
        // on to the end.
        QTest::newRow("cut to the end") << "passthrough" << 90.0 << 300.0 << "1-4" << 0.0 << 300.0 << " -ss 90";
        // In floating point 10.6 - 10 is slightly below 0.6, so the number has to be rounded when
        // it is written. Working in whole seconds would make this cut vanish.
        QTest::newRow("cut shorter than a second") << "passthrough" << 10.0 << 10.6 << "1-4" << 0.0 << 300.0
                                                   << " -ss 10 -endpos 0.6";
        QTest::newRow("fractional length") << "passthrough" << 12.5 << 80.25 << "1-4" << 0.0 << 300.0
                                           << " -ss 12.5 -endpos 67.75";
        // The cut from 60 to 200 is the same as the selection, which chapters 2-3 produced, so the
        // chapters are passed on and the times are not.
        QTest::newRow("chapters matching the selection") << "passthrough" << 60.0 << 200.0 << "2-3" << 60.0
                                                         << 200.0 << " -chapter 2-3";
        // When the stream is re-encoded the dump takes all of it; the options for a part are given
        // just for passthrough.
        QTest::newRow("re-encoded") << "AVC" << 90.0 << 150.0 << "1-4" << 0.0 << 300.0 << "";
        QTest::newRow("nothing selected") << "passthrough" << 0.0 << 0.0 << "1-4" << 0.0 << 300.0 << "";
    }
    void mplayerSelectionOptions()
    {
        QFETCH(QString, codec);
        QFETCH(double, cutStart);
        QFETCH(double, cutEnd);
        QFETCH(QString, chapters);
        QFETCH(double, selectionStart);
        QFETCH(double, selectionEnd);
        QFETCH(QString, options);
        ExtractionSource source(QStringLiteral("/in/a.avi"));
        source.setFiltering(QStringLiteral("codec"), codec);
        source.setCut(cutStart, cutEnd);
        source.setSelection(selectionStart, selectionEnd);
        source.setValue(QStringLiteral("Chapter selection"), chapters);
        // A cut counts as enabled as soon as one end differs from 0, so a cut from 0 to 150 is one
        // and a cut from 0 to 0 is not.
        const bool cutEnabled = cutStart != 0.0 || cutEnd != 0.0;
        // Built after the setters, so that codec and cut are already in the filtering values it is
        // given.
        const VideoParameters parameters(&source.filtering);
        // The leading :: is needed. Inside this class the plain name means the test slot, which
        // hides the free function of the same name.
        QCOMPARE(::mplayerSelectionOptions(cutEnabled, source.stream, parameters), options);
        // The DVD form traces, with the same result.
        QCOMPARE(::mplayerSelectionOptions(cutEnabled, source.stream, parameters, SelectionTraces::Traced), options);
    }

    void mplayerDumpCall_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("videoStreams");
        QTest::addColumn<QString>("videoId");
        // This column holds all options between -nosound and -dumpvideo, with their leading blank,
        // not just the -vid option.
        QTest::addColumn<QString>("vid");
        // An AVI is read through libavformat: mplayer's own reader dumps
        // each picture behind its length.
        QTest::newRow("single stream") << "clip.avi" << 1 << "3" << " -demuxer lavf";
        // The id is passed once there is more than one video stream to choose from. With a single
        // one, as in the row above, it is left out.
        QTest::newRow("second video stream") << "clip.avi" << 2 << "3" << " -demuxer lavf -vid 3";
        QTest::newRow("AVI of any case") << "clip.AVI" << 1 << "3" << " -demuxer lavf";
        // A transport stream gets -vid even with one video stream, while the program stream below
        // gets no option at all.
        QTest::newRow("transport stream") << "clip.ts" << 1 << "481" << " -vid 481";
        QTest::newRow("program stream") << "clip.mpg" << 1 << "3" << "";
        // The bad id must not cause a refusal here, since one stream in an AVI needs no id and the
        // value does not enter the call.
        QTest::newRow("unused id is not read") << "clip.avi" << 1 << "x" << " -demuxer lavf";
    }
    void mplayerDumpCall()
    {
        QFETCH(QString, name);
        QFETCH(int, videoStreams);
        QFETCH(QString, videoId);
        QFETCH(QString, vid);
        QTemporaryDir folder;
        // The name gets a blank so that the expected call shows whether the input is quoted.
        const QString input = folder.filePath(QStringLiteral("in put ") + name);
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        ExtractionSource source(input);
        source.setValue(QStringLiteral("Format"), QStringLiteral("MPEG-4 Visual"));
        source.setValue(QStringLiteral("VideoID"), videoId);
        source.main.videoStreamCount = videoStreams;
        const QStringList list = generateMplayerVideoDumpCall(source.context(), false);
        QCOMPARE(list.size(), 2);
        // The source sets no raw output, so the dump goes to the temporary folder. MPEG-4 Visual
        // gives the extension m4v, and the text _JOBID stands in the entry literally.
        const QString produced = temp + QStringLiteral("/_JOBID.m4v");
        QCOMPARE(producedFile(list.at(1)), produced);
        // The expected call is built up in full, so a changed order of options fails as much as a
        // changed option.
        QCOMPARE(entryFields(list.at(1)).first(), QStringLiteral("mplayer -nosound") + vid
                                                      + QStringLiteral(" -dumpvideo -dumpfile \"") + produced
                                                      + QStringLiteral("\" \"") + input + QLatin1Char('"'));
    }

    void mplayerDumpRefusesAnIdThatIsNoNumber()
    {
        ExtractionSource source(QStringLiteral("/in/a.ts"));
        // A transport stream is used because its id goes into the call. The text starts with a
        // valid number; accepting it would add a second -dumpfile.
        source.setValue(QStringLiteral("VideoID"), QStringLiteral("1 -dumpfile /etc/passwd"));
        MessageRecorder messages;
        QVERIFY(generateMplayerVideoDumpCall(source.context(), false).isEmpty());
        QVERIFY(messages.count(ERROR) > 0);
    }

    void mplayerDumpNameCarriesTheStretch()
    {
        QTemporaryDir folder;
        const QString input = folder.filePath(QStringLiteral("a.avi"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Declared before the source, which is handed its address, so it is still there when the
        // source is destroyed.
        GenericModel muxing(QStringLiteral("MuxingModel"));
        muxing.addBoolField(QStringLiteral("useMkvStretch"), true);
        muxing.addStringField(QStringLiteral("stretchHandling"), QStringLiteral("pass-through"));
        muxing.addStringField(QStringLiteral("speedUp"), QStringLiteral("25/24"));
        muxing.addStringField(QStringLiteral("mkvStretch"), QStringLiteral("1"));
        ExtractionSource source(input);
        source.muxing = &muxing;
        // The ratio goes into the file name with "-" in place of "/", because a slash would turn
        // the rest of the name into a path: 25/24 becomes 25-24.
        QCOMPARE(rawDumpFileName(source.context()), temp + QStringLiteral("/_JOBID_VdxMkvStretch25-24V.264"));
    }

    void dvdDumpCall_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("noMuxAndSplit");
        QTest::addColumn<bool>("dvdNav");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("produced");
        QTest::newRow("container output") << "/o/movie.mkv" << false << false << "Title_03" << "dvd://3"
                                          << temp + "/movie.m2v";
        // A raw output puts the dump into the folder of the output path itself, "/o". Its
        // extension is m2v all the same, although the output is called .264.
        QTest::newRow("raw output") << "/o/movie.264" << false << false << "Title_1" << "dvd://1"
                                    << "/o/movie.m2v";
        // A bare number is accepted as title as well. Without muxing the dump is already the
        // result, so it goes next to the output although that is a container.
        QTest::newRow("no muxing") << "/o/movie.mkv" << true << false << "2" << "dvd://2" << "/o/movie.m2v";
        // The dvdnav form brings two more options, which stand before the address.
        QTest::newRow("dvdnav") << "/o/movie.mkv" << false << true << "Title_1"
                                << "-nocache -demuxer lavf dvdnav://1" << temp + "/movie.m2v";
        // A title without a number does not refuse the call; it falls back to title 0.
        QTest::newRow("title no number") << "/o/movie.mkv" << false << false << "Title_x" << "dvd://0"
                                         << temp + "/movie.m2v";
    }
    void dvdDumpCall()
    {
        QFETCH(QString, output);
        QFETCH(bool, noMuxAndSplit);
        QFETCH(bool, dvdNav);
        QFETCH(QString, title);
        QFETCH(QString, access);
        QFETCH(QString, produced);
        QTemporaryDir dvd;
        // An existing folder serves as the DVD. Its path is expected behind -dvd-device and not as
        // an input file at the end of the call.
        ExtractionSource source(dvd.path());
        source.setValue(QStringLiteral("Title"), title);
        source.output = output;
        source.misc.noMuxAndSplit = noMuxAndSplit;
        source.misc.dvdNavInsteadOfDVD = dvdNav;
        source.main.DVDSupport = true;
        const QStringList list = generateVideoExtractionCall(source.context(), false, false, QString());
        QCOMPARE(list.size(), 2);
        // The produced file appears twice: quoted as an argument of -dumpfile and unquoted behind
        // the separator. Both have to name the same path, or later steps would look for a file
        // that was not written.
        QCOMPARE(list.at(1), QStringLiteral("mplayer ") + access + QStringLiteral(" -dvd-device \"") + dvd.path()
                                 + QStringLiteral("\" -nosound -dumpvideo -dumpfile \"") + produced
                                 + QStringLiteral("\" ### ") + produced);
    }

    // --- Matroska ---------------------------------------------------------

    void mkvTrackIdFollowsTheVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qulonglong>("id");
        // The numbering of tracks changes between 5.2.0 and 5.2.1: up to 5.2.0 the stored id is
        // used as it is, from 5.2.1 on it is one lower.
        QTest::newRow("5.2.0 keeps") << "5.2.0" << qulonglong(2);
        QTest::newRow("5.2.1 lowers") << "5.2.1" << qulonglong(1);
        // The parts count from left to right. The 9 is larger than the 2 in 5.2.1, but the leading
        // 4 has already decided.
        QTest::newRow("4.9.1 keeps") << "4.9.1" << qulonglong(2);
        QTest::newRow("6.7.0 lowers") << "6.7.0" << qulonglong(1);
        // The parts have to be compared as numbers. As text "10.0.0" sorts before "5.2.1", and the
        // id would wrongly be kept.
        QTest::newRow("10.0.0 lowers") << "10.0.0" << qulonglong(1);
        QTest::newRow("74.0.0 lowers") << "74.0.0" << qulonglong(1);
        QTest::newRow("no number keeps") << "v?" << qulonglong(2);
    }
    void mkvTrackIdFollowsTheVersion()
    {
        QFETCH(QString, version);
        QFETCH(qulonglong, id);
        QCOMPARE(mkvTrackIdForVersion(2, version), id);
    }

    void mkvExtractionCall_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("noMuxAndSplit");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("call");
        // Common start of the expected calls. The input name has a blank and has to be quoted.
        const QString in = QStringLiteral("mkvextract tracks \"/in/my clip.mkv\"");
        QTest::newRow("AVC to the temporary folder")
            << "AVC" << "/o/movie.mkv" << false << "74.0.0"
            << in + " 1:\"" + temp + "/movie.264\" ### " + temp + "/movie.264";
        // The stored id is 2 in each row. Version 5.2.0 passes it on as 2, while the rows with
        // 74.0.0 expect 1.
        QTest::newRow("old mkvtoolnix") << "AVC" << "/o/movie.mkv" << false << "5.2.0"
                                        << in + " 2:\"" + temp + "/movie.264\" ### " + temp + "/movie.264";
        QTest::newRow("raw output is the target") << "AVC" << "/o/movie.264" << false << "74.0.0"
                                                  << in + " 1:\"/o/movie.264\" ### /o/movie.264";
        QTest::newRow("no muxing") << "VC-1" << "/o/movie.mkv" << true << "74.0.0"
                                   << in + " 1:\"/o/movie.vc1\" ### /o/movie.vc1";
        // The output has no extension, so .264 is added to it. Looking for the dot in the whole
        // path would cut the folder name and give "/o.264".
        QTest::newRow("dot in the folder only") << "AVC" << "/o.d/movie" << true << "74.0.0"
                                                << in + " 1:\"/o.d/movie.264\" ### /o.d/movie.264";
        QTest::newRow("MPEG-4 Visual full raw")
            << "MPEG-4 Visual" << "/o/movie.mkv" << false << "74.0.0"
            << in + " --fullraw 1:\"" + temp + "/movie.m4v\" ### " + temp + "/movie.m4v";
        // The format is compared exactly. A trailing blank, or lower case as in the next row,
        // loses both --fullraw and the m4v extension, and the stream is written as .raw.
        QTest::newRow("MPEG-4 Visual with a blank is not") << "MPEG-4 Visual " << "/o/movie.mkv" << true
                                                            << "74.0.0" << in + " 1:\"/o/movie.raw\" ### /o/movie.raw";
        QTest::newRow("mpeg-4 visual in lower case is not")
            << "mpeg-4 visual" << "/o/movie.mkv" << true << "74.0.0" << in + " 1:\"/o/movie.raw\" ### /o/movie.raw";
    }
    void mkvExtractionCall()
    {
        QFETCH(QString, format);
        QFETCH(QString, output);
        QFETCH(bool, noMuxAndSplit);
        QFETCH(QString, version);
        QFETCH(QString, call);
        ExtractionSource source(QStringLiteral("/in/my clip.mkv"));
        source.setValue(QStringLiteral("Format"), format);
        source.setValue(QStringLiteral("mkvID"), QStringLiteral("2"));
        source.output = output;
        source.misc.noMuxAndSplit = noMuxAndSplit;
        source.main.mkvmergeVersion = version;
        // Called directly, so the choice of tool plays no part and formats can be tried that would
        // be sent elsewhere.
        const QStringList list = generateMkvVideoExtractionCall(source.context());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1), call);
    }

    void mkvExtractionRefusals_data()
    {
        QTest::addColumn<QString>("mkvID");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("message");
        QTest::newRow("no mkvID") << "" << "74.0.0" << "No mkvID found, please contact author.";
        QTest::newRow("no version") << "2" << "" << "found no version info for mkvextract!(1)";
        // mkvextract reads "number:file" as a track and its target. Passed on unread, this id
        // would name a file of its own choosing.
        QTest::newRow("mkvID no number") << "2:/etc/x 3" << "74.0.0" << "mkvID";
        // From 5.2.1 on the id is lowered by one. The id is unsigned, so 0 - 1 would wrap round to
        // a huge number; the call is refused instead.
        QTest::newRow("track 0 cannot be lowered") << "0" << "74.0.0" << "mkvID 0";
    }
    void mkvExtractionRefusals()
    {
        QFETCH(QString, mkvID);
        QFETCH(QString, version);
        QFETCH(QString, message);
        ExtractionSource source(QStringLiteral("/in/a.mkv"));
        source.setValue(QStringLiteral("mkvID"), mkvID);
        source.main.mkvmergeVersion = version;
        MessageRecorder messages;
        QVERIFY(generateMkvVideoExtractionCall(source.context()).isEmpty());
        // On failure the recorded errors are printed, which shows whether a different refusal came
        // first.
        QVERIFY2(messages.contains(ERROR, message), qPrintable(messages.texts(ERROR).join('\n')));
    }

    void mkvOutputsNeverOverwriteTheInput()
    {
        // An input in the temporary folder whose name the outputs would take.
        ExtractionSource source(temp + QStringLiteral("/movie.mkv"));
        source.setCut(30, 60);
        // The cut file would be called movie.mkv in the temporary folder, which is the input
        // itself. It has to give way to movie_temp.mkv.
        const QStringList list = generateMkvVideoCutCall(source.context(), true);
        QCOMPARE(list.size(), 3);
        QCOMPARE(producedFile(list.at(1)), temp + QStringLiteral("/movie_temp.mkv"));
        // The second call has to read the renamed file too. With the old name it would extract
        // from the whole input and the cut would be lost.
        QCOMPARE(arguments(list.at(2)).at(2), temp + QStringLiteral("/movie_temp.mkv"));

        // The same rule without a cut: a raw output is the target of the extraction, and here it
        // is also the input.
        ExtractionSource raw(QStringLiteral("/o/movie.264"));
        raw.output = QStringLiteral("/o/movie.264");
        QCOMPARE(producedFile(generateMkvVideoExtractionCall(raw.context()).at(1)),
                 QStringLiteral("/o/movie_temp.264"));
    }

    void mkvCutCall_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("extractId");
        // The stored id is 3. With 74.0.0 mkvmerge gets 2 and the following mkvextract 0; with
        // 5.2.0 they get 3 and 1, because there the tracks are counted from 1.
        QTest::newRow("today's mkvtoolnix") << "74.0.0" << "2" << "0";
        QTest::newRow("mkvtoolnix 5.2.0") << "5.2.0" << "3" << "1";
    }
    void mkvCutCall()
    {
        QFETCH(QString, version);
        QFETCH(QString, id);
        QFETCH(QString, extractId);
        ExtractionSource source(QStringLiteral("/in/my clip.mkv"));
        source.setValue(QStringLiteral("mkvID"), QStringLiteral("3"));
        source.main.mkvmergeVersion = version;
        source.setCut(60, 330.5);
        // The selection reaches past the cut at both ends, so the two cannot be taken for the same
        // part.
        source.setSelection(0, 400);
        // These texts match the seconds set above: 5 * 60 + 30.5 = 330.5 is 00:05:30.500.
        source.main.cutStartTime = QStringLiteral("00:01:00.000");
        source.main.cutEndTime = QStringLiteral("00:05:30.500");
        const QStringList list = generateMkvVideoCutCall(source.context(), true);
        QCOMPARE(list.size(), 3);
        const QString cut = temp + QStringLiteral("/movie.mkv");
        // The placeholders are filled in a single pass, so %2 may appear several times and a
        // percent sign in a path would not be filled again.
        QCOMPARE(list.at(1), QStringLiteral("mkvmerge -o \"%1\" --default-track %2:no --forced-track %2:no -d %2"
                                            " --no-global-tags --no-chapters --no-attachments --no-audio"
                                            " --no-subtitles --no-track-tags \"/in/my clip.mkv\" --track-order 0:%2"
                                            " --split parts:00:01:00.000-00:05:30.500 ### %1")
                                 .arg(cut, id));
        // mkvmerge numbers the one track of the cut file anew.
        QCOMPARE(list.at(2), QStringLiteral("mkvextract tracks \"%1\" %2:\"%3/movie.264\" ### %3/movie.264")
                                 .arg(cut, extractId, temp));
    }

    void mkvSplitPart_data()
    {
        QTest::addColumn<bool>("cutSupport");
        QTest::addColumn<QString>("cutStartText");
        QTest::addColumn<QString>("cutEndText");
        QTest::addColumn<double>("cutStart");
        QTest::addColumn<double>("cutEnd");
        QTest::addColumn<QString>("selectionStart");
        QTest::addColumn<QString>("selectionEnd");
        QTest::addColumn<QString>("option");
        QTest::newRow("cut texts") << true << "00:01:00.000" << "00:05:30.500" << 60.0 << 330.5 << "" << "00:10:00"
                                   << " --split parts:00:01:00.000-00:05:30.500";
        // Times given in seconds are brought into the form with hours, minutes and milliseconds:
        // 80.75 is one minute and 20.75 seconds, written 00:01:20.750.
        QTest::newRow("cut in seconds") << true << "12.25" << "80.75" << 12.25 << 80.75 << "" << "00:10:00"
                                        << " --split parts:00:00:12.250-00:01:20.750";
        // Without cutSupport the cut values are ignored although they are set, and the times of
        // the selection are used.
        QTest::newRow("without cut support the selection") << false << "00:01:00" << "00:02:00" << 60.0 << 120.0
                                                           << "00:00:30.000" << "00:03:00.000"
                                                           << " --split parts:00:00:30.000-00:03:00.000";
        // 60.4 against 60.1 and 120.4 against 120.2 are equal once cut down to whole seconds, 60
        // and 120. The cut then counts as the selection, and the selection's own texts are
        // written, milliseconds included.
        QTest::newRow("cut equal to the selection in whole seconds")
            << true << "00:01:00" << "00:02:00" << 60.4 << 120.4 << "00:01:00.100" << "00:02:00.200"
            << " --split parts:00:01:00.100-00:02:00.200";
        // An empty start is written as time 0. The end of 0.6 seconds has to keep its fraction, or
        // the part would have no length.
        QTest::newRow("selection from the start") << false << "" << "" << 0.0 << 0.0 << "" << "00:00:00.600"
                                                  << " --split parts:00:00:00.000-00:00:00.600";
    }
    void mkvSplitPart()
    {
        QFETCH(bool, cutSupport);
        QFETCH(QString, cutStartText);
        QFETCH(QString, cutEndText);
        QFETCH(double, cutStart);
        QFETCH(double, cutEnd);
        QFETCH(QString, selectionStart);
        QFETCH(QString, selectionEnd);
        QFETCH(QString, option);
        ExtractionSource source(QStringLiteral("/in/a.mkv"));
        source.setCut(cutStart, cutEnd);
        MainModelJobElement main;
        main.cutSupport = cutSupport;
        main.cutStartTime = cutStartText;
        main.cutEndTime = cutEndText;
        main.selectionStart = selectionStart;
        main.selectionEnd = selectionEnd;
        // Starts as false, so the function has to set it itself for the test to pass.
        bool valid = false;
        QCOMPARE(mkvSplitPartsOption(main, VideoParameters(&source.filtering), true, valid), option);
        QVERIFY(valid);
    }

    void mkvCutWithoutAPartIsNoCall_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // A part needs an end later than its start. Equal times are refused just as reversed ones
        // are.
        QTest::newRow("start equals end") << "00:01:00.000" << "00:01:00.000";
        QTest::newRow("start after end") << "00:02:00.000" << "00:01:00.000";
        // The start begins with a proper time but carries an mkvmerge option behind it. Times go
        // into the call too, so the whole text has to be a time.
        QTest::newRow("option smuggled in") << "00:01:00 --output /etc/x" << "00:02:00";
    }
    void mkvCutWithoutAPartIsNoCall()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        ExtractionSource source(QStringLiteral("/in/a.mkv"));
        source.main.selectionStart = start;
        source.main.selectionEnd = end;
        MessageRecorder messages;
        // Copying the whole track instead would pass the whole stream off as the cut.
        QVERIFY(generateMkvVideoCutCall(source.context(), true).isEmpty());
        QVERIFY(messages.contains(ERROR, QStringLiteral("Error during generataion of 'mkv video cut call'")));
    }

    // --- tsMuxeR ----------------------------------------------------------

    void tsMuxeRList_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("version");
        QTest::addColumn<double>("cutStart");
        QTest::addColumn<double>("cutEnd");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("produced");
        QTest::newRow("AVC in M2TS") << "/bd/STREAM/00001.m2ts" << "AVC" << "2.6.12" << 0.0 << 0.0 << " --demux"
                                     << "V_MPEG4/ISO/AVC, \"/bd/STREAM/00001.m2ts\", fps=23.976, track=4113"
                                     << "00001.track_4113.264";
        // Two different ways to shorten a name: the produced file keeps the part before the first
        // dot, "my", while the meta file drops just the last extension and is called
        // my.movie_JOBID.meta.
        QTest::newRow("several dots") << "/ts/my.movie.m2ts" << "VC-1" << "2.6.12" << 0.0 << 0.0 << " --demux"
                                      << "V_MS/VFW/WVC1, \"/ts/my.movie.m2ts\", fps=23.976, track=4113"
                                      << "my.track_4113.vc1";
        QTest::newRow("MPEG-2") << "/ts/a.ts" << "mpeg-2" << "2.6.12" << 0.0 << 0.0 << " --demux"
                                << "V_MPEG-2, \"/ts/a.ts\", fps=23.976, track=4113" << "a.track_4113.mpv";
        // 2.5.5 is the first version for which HEVC is accepted. The refusals further down try
        // 2.5.4.
        QTest::newRow("HEVC from 2.5.5") << "/ts/a.ts" << "HEVC" << "2.5.5" << 0.0 << 0.0 << " --demux"
                                         << "V_MPEGH/ISO/HEVC, \"/ts/a.ts\", fps=23.976, track=4113"
                                         << "a.track_4113.265";
        QTest::newRow("MVC from 2.5.5") << "/ts/a.ts" << "MVC" << "2.6.12" << 0.0 << 0.0 << " --demux"
                                        << "V_MPEG4/ISO/MVC, \"/ts/a.ts\", fps=23.976, track=4113"
                                        << "a.track_4113.mvc";
        // A cut of a playlist is passed in seconds and takes the place of --demux. The end is a
        // position here, 80, and not a length as in the mplayer dump.
        QTest::newRow("playlist cut") << "/bd/PLAYLIST/00800.mpls" << "AVC" << "2.6.12" << 12.5 << 80.0
                                      << " --cut-start=12.5s --cut-end=80s"
                                      << "V_MPEG4/ISO/AVC, \"/bd/PLAYLIST/00800.mpls\", fps=23.976, track=4113"
                                      << "00800.track_4113.264";
        // An end of 300.4 is taken as the end of the stream, so no cut option is written and
        // --demux comes back as if nothing were cut.
        QTest::newRow("playlist cut to the end") << "/bd/PLAYLIST/00800.mpls" << "AVC" << "2.6.12" << 0.0 << 300.4
                                                 << " --demux"
                                                 << "V_MPEG4/ISO/AVC, \"/bd/PLAYLIST/00800.mpls\", fps=23.976,"
                                                    " track=4113"
                                                 << "00800.track_4113.264";
        // Without a start there is no --cut-start. The end keeps its fraction, since 0.6 in whole
        // seconds would be 0.
        QTest::newRow("playlist cut from the start") << "/bd/PLAYLIST/00800.mpls" << "AVC" << "2.6.12" << 0.0
                                                     << 0.6 << " --cut-end=0.6s"
                                                     << "V_MPEG4/ISO/AVC, \"/bd/PLAYLIST/00800.mpls\", fps=23.976,"
                                                        " track=4113"
                                                     << "00800.track_4113.264";
        // The old version gets the clips in place of the playlist, joined by " + " in the track
        // line. The produced file takes its name from the clips as well: 00001+00002.
        QTest::newRow("playlist of old tsMuxeR")
            << "/bd/PLAYLIST/00800.mpls" << "AVC" << "2.0.6" << 0.0 << 0.0 << " --demux"
            << "V_MPEG4/ISO/AVC, \"/bd/STREAM/00001.m2ts\" + \"/bd/STREAM/00002.m2ts\", fps=23.976, track=4113"
            << "00001+00002.track_4113.264";
    }
    void tsMuxeRList()
    {
        QFETCH(QString, input);
        QFETCH(QString, format);
        QFETCH(QString, version);
        QFETCH(double, cutStart);
        QFETCH(double, cutEnd);
        QFETCH(QString, options);
        QFETCH(QString, track);
        QFETCH(QString, produced);
        ExtractionSource source(input);
        source.setValue(QStringLiteral("Format"), format);
        // The stored id and frame rate have blanks around them. The expected track line holds 4113
        // and 23.976 without them.
        source.setValue(QStringLiteral("VideoID"), QStringLiteral(" 4113 "));
        source.setValue(QStringLiteral("Frame rate"), QStringLiteral("23.976 "));
        // Set for all rows, but the row with version 2.0.6 is the one that expects the clips in
        // its track line.
        source.setValue(QStringLiteral("PlaylistItems"),
                        QStringLiteral("/bd/STREAM/00001.m2ts ?=? /bd/STREAM/00002.m2ts"));
        source.setCut(cutStart, cutEnd);
        const bool cutEnabled = cutStart != 0.0 || cutEnd != 0.0;
        const QStringList list = generateTsVideoExtractionCall(source.context(), cutEnabled, false, version);
        // The entries are the information, the meta file to write, the tool call and the deletion.
        // The call works only between the last two, while the meta file exists.
        QCOMPARE(list.size(), 4);
        const QString meta =
            temp + QLatin1Char('/') + QFileInfo(input).completeBaseName() + QStringLiteral("_JOBID.meta");
        // This entry has three fields: the keyword, the file to write and its content. The line
        // feed inside the content separates the options from the track line.
        QCOMPARE(list.at(1), QStringLiteral("GENERATE :*: ") + meta
                                 + QStringLiteral(" :*: MUXOPT --no-pcr-on-video-pid --new-audio-pes") + options
                                 + QStringLiteral(" --vbr --vbv-len=500\n") + track);
        QCOMPARE(list.at(2), QStringLiteral("tsMuxeR \"%1\" \"%2\" ### %2/%3").arg(meta, temp, produced));
        QCOMPARE(list.at(3), QStringLiteral("DELETE :*: ") + meta);

        // tsMuxeR's table reads the call whole with its meta file written,
        // the streams going into the folder (tsMuxeR isn't run: Debian lacks it).
        QTemporaryDir written;
        const QString metaFile = written.filePath(QStringLiteral("v.meta"));
        QFile file(metaFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Field 2 onwards is the content of the meta file. It is taken from the entry itself, so
        // what is read below is the text a job would write.
        file.write(list.at(1).section(QStringLiteral(" :*: "), 2).toUtf8());
        // Closed before the reading below, since text still in the write buffer would be absent
        // from the file.
        file.close();
        const ToolArguments::Reading reading = ToolArguments::read(QStringLiteral("tsMuxeR"), {metaFile, temp});
        // An argument or meta line that the table does not know ends up in the unknown list, which
        // is printed on failure.
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join(QLatin1Char('\n'))));
        QCOMPARE(reading.folders, QStringList{temp});
    }

    void tsMuxeROutputFolder_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("ignoreRaw");
        QTest::addColumn<bool>("keepIntermediate");
        QTest::addColumn<QString>("folder");
        // The same folder rule as in the shared tests, seen through a whole list: the folder
        // argument of the call and the produced file have to follow it together.
        QTest::newRow("raw output") << "/o/movie.264" << false << false << out;
        QTest::newRow("raw output ignored") << "/o/movie.264" << true << false << temp;
        QTest::newRow("raw output ignored, kept") << "/o/movie.264" << true << true << out;
    }
    void tsMuxeROutputFolder()
    {
        QFETCH(QString, output);
        QFETCH(bool, ignoreRaw);
        QFETCH(bool, keepIntermediate);
        QFETCH(QString, folder);
        ExtractionSource source(QStringLiteral("/ts/a.m2ts"));
        source.output = output;
        source.misc.keepIntermediate = keepIntermediate;
        const QStringList list =
            generateTsVideoExtractionCall(source.context(), false, ignoreRaw, QStringLiteral("2.6.12"));
        QCOMPARE(list.size(), 4);
        QCOMPARE(arguments(list.at(2)).at(2), folder);
        // tsMuxeR is told a folder and not a file name, so the list has to predict the name: the
        // input's name, the track number and the extension of the format.
        QCOMPARE(producedFile(list.at(2)), folder + QStringLiteral("/a.track_1.264"));
        // The meta file the job writes and removes stays in the temporary folder.
        QCOMPARE(entryFields(list.at(3)).at(1), temp + QStringLiteral("/a_JOBID.meta"));
    }

    void tsMuxeRRefusals_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("frameRate");
        QTest::addColumn<QString>("videoId");
        QTest::addColumn<QString>("message");
        // 2.5.4 is just below the version from which HEVC is accepted.
        QTest::newRow("HEVC before 2.5.5") << "/ts/a.ts" << "HEVC" << "2.5.4" << "25" << "1"
                                           << "Unsupported video format (HEVC) for extraction";
        QTest::newRow("MPEG-4 Visual is no MPEG-2") << "/ts/a.ts" << "MPEG-4 Visual" << "2.6.12" << "25" << "1"
                                                    << "Unsupported video format (MPEG-4 Visual) for extraction";
        // The frame rate goes into the track line of the meta file. A line feed in it would start
        // a second track line with an input of its own.
        QTest::newRow("frame rate adding a track") << "/ts/a.ts" << "AVC" << "2.6.12"
                                                   << "25\nV_MPEG-2, \"/etc/passwd\"" << "1" << "frame rate";
        QTest::newRow("frame rate no number") << "/ts/a.ts" << "AVC" << "2.6.12" << "" << "1" << "frame rate";
        // Options in a track line are separated by commas, so a comma in the id would add another
        // one.
        QTest::newRow("track adding options") << "/ts/a.ts" << "AVC" << "2.6.12" << "25" << "1, lang=x" << "track";
        // The input stands in quotes in the track line. A quote in its name would end it early,
        // and the rest would be read as options.
        QTest::newRow("quote in the name") << "/ts/a\", track=2.ts" << "AVC" << "2.6.12" << "25" << "1"
                                           << "meta file";
        QTest::newRow("line feed in the name") << "/ts/a\nMUXOPT --x.ts" << "AVC" << "2.6.12" << "25" << "1"
                                               << "meta file";
        // This name would do no harm in the meta file, but " :*: " divides the fields of the
        // GENERATE and DELETE entries, so the list entry is what is refused.
        QTest::newRow("field separator in the name") << "/ts/a :*: b.ts" << "AVC" << "2.6.12" << "25" << "1"
                                                     << "cannot be";
    }
    void tsMuxeRRefusals()
    {
        QFETCH(QString, input);
        QFETCH(QString, format);
        QFETCH(QString, version);
        QFETCH(QString, frameRate);
        QFETCH(QString, videoId);
        QFETCH(QString, message);
        ExtractionSource source(input);
        source.setValue(QStringLiteral("Format"), format);
        source.setValue(QStringLiteral("Frame rate"), frameRate);
        source.setValue(QStringLiteral("VideoID"), videoId);
        MessageRecorder messages;
        QVERIFY(generateTsVideoExtractionCall(source.context(), false, false, version).isEmpty());
        QVERIFY2(messages.contains(ERROR, message), qPrintable(messages.texts(ERROR).join('\n')));
    }

    void tsMuxeRFakeReceivesTheMetaFileAndFolder()
    {
        // tsMuxeR is not part of this system: a stand-in shows that the call
        // reaches the tool as exactly two arguments, whatever the names hold.
        FakeTool tool(QStringLiteral("tsMuxeR"), QStringLiteral("[default]\nexit 0\n"));
        VERIFY_FAKE_TOOL(tool);
        // An apostrophe, a bar and, in the folder below, $(x) all mean something to a shell. They
        // have to arrive unchanged as parts of two arguments.
        ExtractionSource source(QStringLiteral("/ts/it's a | b.m2ts"));
        source.misc.defaultTempPath = QStringLiteral("/tmp/temp $(x) folder");
        const QStringList list =
            generateTsVideoExtractionCall(source.context(), false, false, QStringLiteral("2.6.12"));
        QCOMPARE(list.size(), 4);
        CommandText::Command command = CommandText::parse(entryFields(list.at(2)).first());
        // Checked before the program is replaced below, since afterwards the command holds the
        // path of the fake.
        QCOMPARE(command.program, QStringLiteral("tsMuxeR"));
        ToolProcess process;
        command.program = tool.path();
        process.setCommand(command);
        // Connected before the start, so that even a process that ends at once cannot finish
        // unnoticed.
        QSignalSpy finished(&process, &ToolProcess::finished);
        QVERIFY(process.start());
        QVERIFY(finished.wait(TestTimeouts::ms(10000)));
        QVERIFY(process.outcome().succeeded());
        // One invocation, so the bar in the name did not split the call into a chain of two
        // commands.
        QCOMPARE(tool.invocations().size(), 1);
        QCOMPARE(tool.invocations().first().arguments,
                 QStringList({QStringLiteral("/tmp/temp $(x) folder/it's a | b_JOBID.meta"),
                              QStringLiteral("/tmp/temp $(x) folder")}));
    }

    // --- MP4Box -----------------------------------------------------------

    void mp4BoxCall_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("noMuxAndSplit");
        QTest::addColumn<QString>("call");
        QTest::newRow("AVC") << "AVC" << "/o/movie.mkv" << false
                             << "MP4Box -raw 2 \"/in/my clip.mp4\" -out \"" + temp + "/movie.264\" ### " + temp
                                    + "/movie.264";
        // The raw output already has the right extension and is the target itself.
        QTest::newRow("HEVC raw output") << "HEVC" << "/o/movie.265" << false
                                         << "MP4Box -raw 2 \"/in/my clip.mp4\" -out \"/o/movie.265\" ### /o/movie.265";
        // A .raw output says nothing about the format, so its extension is replaced by the one
        // that fits, here m4v.
        QTest::newRow(".raw output") << "MPEG-4 Visual" << "/o/movie.raw" << false
                                     << "MP4Box -raw 2 \"/in/my clip.mp4\" -out \"/o/movie.m4v\" ### /o/movie.m4v";
        QTest::newRow("no muxing") << "AVC" << "/o/movie.mp4" << true
                                   << "MP4Box -raw 2 \"/in/my clip.mp4\" -out \"/o/movie.264\" ### /o/movie.264";
    }
    void mp4BoxCall()
    {
        QFETCH(QString, format);
        QFETCH(QString, output);
        QFETCH(bool, noMuxAndSplit);
        QFETCH(QString, call);
        ExtractionSource source(QStringLiteral("/in/my clip.mp4"));
        source.setValue(QStringLiteral("Format"), format);
        // The stored id goes into the call unchanged as -raw 2. It is not lowered the way a
        // Matroska id is.
        source.setValue(QStringLiteral("mp4ID"), QStringLiteral("2"));
        source.output = output;
        source.misc.noMuxAndSplit = noMuxAndSplit;
        // Goes through the general entry point, so these rows also confirm that an mp4 reaches
        // MP4Box for the three formats used.
        const QStringList list = generateVideoExtractionCall(source.context(), false, false, QString());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1), call);
        // MP4Box's table reads it whole, the track going where -out says
        // (MP4Box isn't run: Debian lacks it).
        const CommandText::Command command = CommandText::parse(call.section(QStringLiteral(" ### "), 0, 0));
        const ToolArguments::Reading reading = ToolArguments::read(command.program, command.arguments);
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join(QLatin1Char('\n'))));
        // The file behind the separator has to be the one that the table finds written by -out, so
        // the promised file and the real target cannot drift apart.
        QCOMPARE(reading.written, QStringList{call.section(QStringLiteral(" ### "), 1)});
        QCOMPARE(reading.inputs, QStringList{"/in/my clip.mp4"});
    }

    void mp4BoxSplit_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<double>("cutStart");
        QTest::addColumn<double>("cutEnd");
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<QString>("option");
        // Start and end are both positions, 12.5:80. The mplayer dump would write the same cut
        // with a length of 67.5.
        QTest::newRow("cut") << "passthrough" << 12.5 << 80.0 << "1-4" << " -splitx 12.5:80";
        // The start is written even when it is 0, because -splitx takes both values in one
        // argument.
        QTest::newRow("cut from the start") << "passthrough" << 0.0 << 0.6 << "1-4" << " -splitx 0:0.6";
        // An end of 300.2 is taken as the end of the stream, so the option is left out altogether.
        QTest::newRow("cut to the end") << "passthrough" << 0.0 << 300.2 << "1-4" << "";
        QTest::newRow("re-encoded") << "AVC" << 12.5 << 80.0 << "1-4" << "";
    }
    void mp4BoxSplit()
    {
        QFETCH(QString, codec);
        QFETCH(double, cutStart);
        QFETCH(double, cutEnd);
        QFETCH(QString, chapters);
        QFETCH(QString, option);
        ExtractionSource source(QStringLiteral("/in/a.mp4"));
        source.setFiltering(QStringLiteral("codec"), codec);
        source.setCut(cutStart, cutEnd);
        source.setValue(QStringLiteral("Chapter selection"), chapters);
        QCOMPARE(mp4BoxSplitOption(source.stream, VideoParameters(&source.filtering), true), option);
        // The option text starts with a blank, and it is empty in two rows. Skipping empty parts
        // keeps either from turning into an empty argument.
        const QStringList arguments = QStringList{"-raw", "2", "/in/a.mp4"}
                                      + option.split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                      + QStringList{"-out", "/o/a.264"};
        const ToolArguments::Reading reading = ToolArguments::read(QStringLiteral("MP4Box"), arguments);
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join(QLatin1Char('\n'))));
    }

    void mp4BoxRefusesAnIdThatIsNoNumber()
    {
        ExtractionSource source(QStringLiteral("/in/a.mp4"));
        // The text begins with a valid 1. Passed on whole, it would add a second -out with another
        // target.
        source.setValue(QStringLiteral("mp4ID"), QStringLiteral("1 -out /etc/x"));
        MessageRecorder messages;
        QVERIFY(generateVideoExtractionCall(source.context(), false, false, QString()).isEmpty());
        QVERIFY(messages.contains(ERROR, QStringLiteral("mp4ID")));
    }
};

// Runs with a QCoreApplication and so without a display, while still giving the event loop that
// waiting for the fake tool needs. The moc include below is required because the class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestExtractionCalls)
#include "tst_extractioncalls.moc"
