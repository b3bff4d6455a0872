/*
 * Checks SubtitleExtractor and MkvFontExtractor with real tools and media, and their pure helpers
 * for names, options and index files with plain tables. initTestCase() builds one Matroska file
 * that several tests read; other clips are made where they are needed. Extraction tests set the
 * tools, attach an Ends object, start the run and wait until it has ended exactly once, then judge
 * the result by the reported name and the file's content. Where a stream is only named for a later
 * job, the command kept in ProgramFiles is compared, or run to check its output.
 */
#include "subtitles/MkvFontExtractor.h"
#include "subtitles/SubtitleExtractor.h"

#include "core/helpers/FileNameTags.h"
#include "core/helpers/ProgramFiles.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/InputComparison.h"
#include "support/TestMedia.h"
#include "SubtitleStreams.h"
#include "support/MessageRecorder.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QJsonArray>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Serves both as the input of mkvmerge and as the expected text. The numbers count up from 1 and
// the times have the usual SubRip form, so that what mkvextract writes can be compared as a whole.
const QByteArray srtText = "1\n00:00:00,100 --> 00:00:00,900\nHello\n\n2\n00:00:01,000 --> 00:00:01,500\nSecond line\n";
const QByteArray assText =
    "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\n"
    "Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,10,10,10,1\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:00.10,0:00:00.90,Default,,0,0,0,,Styled text\n";

// Replaces a file that is there but makes no folders. The file is closed when the function
// returns, so a tool started afterwards sees the full content. On failure the path returned is
// empty.
QString writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// Reads a file with its line ends made uniform. A missing file gives an empty array just as an
// empty file does, so a test that must tell them apart has to check that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll().replace("\r\n", "\n");
    // mkvextract writes text subtitles with a byte-order mark.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return bytes;
}


// Watches the three ways an extraction can end: one file, a list of files, or aborted. It must be
// built before the extraction starts, since a spy records only what is emitted after it was
// attached.
struct Ends {
    explicit Ends(SubtitleExtractor &extractor)
        : single(&extractor, QOverload<QString, bool>::of(&SubtitleExtraction::subtitleExtracted))
        , multi(&extractor, QOverload<QStringList>::of(&SubtitleExtraction::subtitleExtracted))
        , aborted(&extractor, &SubtitleExtraction::aborted)
    {
    }
    int count() const { return single.count() + multi.count() + aborted.count(); }
    // Returns true only for exactly one end. It polls the counters instead of using
    // QSignalSpy::wait(), as it can't know which of the three will come, and so it also accepts an
    // end that came before the call. No end within the time limit and two ends both give false.
    bool wait()
    {
        QElapsedTimer timer;
        timer.start();
        while (count() == 0 && timer.elapsed() < TestTimeouts::ms(30000))
            QTest::qWait(10);
        // Nothing further may follow the one end.
        QTest::qWait(50);
        return count() == 1;
    }
    QSignalSpy single;
    QSignalSpy multi;
    QSignalSpy aborted;
};

// The presentation times of a stream's packets as ffprobe lists them.
QStringList packetTimes(const QString &file, const QString &stream)
{
    QStringList times;
    // csv=p=0 leaves out the section name, so that a line begins with the time itself. The times
    // come in the order of the packets in the file, and a stream that isn't there gives an empty
    // list.
    const QString listed = QString::fromUtf8(InputComparison::toolOutput(
        "ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries", "packet=pts_time", "-of", "csv=p=0", file}));
    // Side data may follow the time on its line.
    for (const QString &line : listed.split('\n', Qt::SkipEmptyParts))
        times << line.section(',', 0, 0).trimmed();
    return times;
}

} // namespace


class SubtitleExtractorTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void extensions_data();
    void extensions();
    void safeNames_data();
    void safeNames();
    void rangeOptions_data();
    void rangeOptions();
    void singleTracksReadBackEqual_data();
    void singleTracksReadBackEqual();
    void allTracksOfAWantedLanguage_data();
    void allTracksOfAWantedLanguage();
    void dvbTrackOfMatroskaLeftToTheJob();
    void existingOutputKept();
    void streamOfAnotherFile_data();
    void streamOfAnotherFile();
    void failingToolEndsOnceAsAborted();
    void vobWithoutTheStream();
    void abortEndsOnce();
    void refusals_data();
    void refusals();
    void mp4TextTrackByFFmpeg_data();
    void mp4TextTrackByFFmpeg();
    void dvbSubtitleByFFmpeg_data();
    void dvbSubtitleByFFmpeg();
    void vobSubTrackOfMatroskaGivesItsPair();
    void blurayCopyKeepsItsPlaceAgainstThePicture_data();
    void blurayCopyKeepsItsPlaceAgainstThePicture();
    void idxRepair_data();
    void idxRepair();
    void vobSubPairJudgedByItsFiles_data();
    void vobSubPairJudgedByItsFiles();
    void fontsLandInTheFolder();
    void fontNames_data();
    void fontNames();

private:
    // Lives as long as the test object and holds the sources and the shared Matroska file. Results
    // go into a folder of the single test, so that its listing shows only what that test wrote.
    QTemporaryDir m_dir;
    QString m_mkvextract;
    // Stays empty when mkvmerge or mkvextract is missing; tests that read the file ask for both
    // tools first.
    QString m_mkv;
};

void SubtitleExtractorTest::initTestCase()
{
    loadResources(); // the file-type lists
    // Stored before the check for mkvmerge, because the VobSub test needs mkvextract alone and
    // takes its path from here.
    m_mkvextract = QStandardPaths::findExecutable("mkvextract");
    const QString mkvmerge = QStandardPaths::findExecutable("mkvmerge");
    // Returns without a failure: a failed initTestCase() would keep all tests from running, also
    // those that need no tool.
    if (m_mkvextract.isEmpty() || mkvmerge.isEmpty())
        return;
    const QString srt = writeFile(m_dir.filePath("source.srt"), srtText);
    const QString ass = writeFile(m_dir.filePath("source.ass"), assText);
    // The length is given because the data holds zero bytes, at which the constructor without a
    // length would stop.
    const QString font = writeFile(m_dir.filePath("Test Font.ttf"), QByteArray("\x00\x01\x00\x00fontdata", 12));
    m_mkv = m_dir.filePath("with subs.mkv");
    // mkvmerge's options apply to the file that follows them, so "0:eng" and "0:ger" both mean
    // track 0 of their own source. In the result the SubRip text is track 0 and the ASS text track
    // 1, the numbers the tests use as "SubtitleOrder". Attachments count from 1: the font is 1,
    // and 2 is only called cover.jpg, its content being the SubRip text.
    const CommandRun::Result made = CommandRun::run(
        CommandText::join({mkvmerge, "-o", m_mkv, "--language", "0:eng", srt, "--language", "0:ger",
                           "--forced-track", "0:yes", ass, "--attachment-mime-type", "font/ttf",
                           "--attachment-name", "Test Font.ttf", "--attach-file", font, "--attachment-mime-type",
                           "image/jpeg", "--attachment-name", "cover.jpg", "--attach-file", srt}));
    QVERIFY2(made.succeeded(), qPrintable(made.standardOutput));
}

void SubtitleExtractorTest::extensions_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("srt") << "S_TEXT/UTF8" << "/o/film" << ".srt";
    QTest::newRow("ass") << "S_TEXT/ASS" << "/o/film" << ".ass";
    // A base that happens to end in the codec's letters keeps its extension.
    QTest::newRow("ass base ending in ass") << "S_TEXT/ASS" << "/o/Glass" << ".ass";
    QTest::newRow("srt base ending in srt") << "S_TEXT/UTF8" << "/o/First" << ".srt";
    QTest::newRow("ssa") << "S_TEXT/SSA" << "/o/film" << ".ssa";
    QTest::newRow("vobsub") << "S_VOBSUB" << "/o/film" << ".idx";
    QTest::newRow("subrip capitals") << "SUBRIP" << "/o/film" << ".idx";
    QTest::newRow("pgs") << "S_HDMV/PGS" << "/o/film" << ".sup";
    QTest::newRow("tx3g") << "tx3g" << "/o/film" << ".srt";
    QTest::newRow("teletext") << "Teletext" << "/o/film" << ".srt";
    // Matroska ids are matched with their case, so this one counts as unknown. An unknown codec
    // takes the extension of the output base, and "/o/film" has none.
    QTest::newRow("lower-case matroska id") << "s_text/utf8" << "/o/film" << "";
    QTest::newRow("unknown keeps base suffix") << "whatever" << "/o/film.sub" << ".sub";
}

void SubtitleExtractorTest::extensions()
{
    QFETCH(QString, type);
    QFETCH(QString, output);
    QTEST(SubtitleExtractor::outputSuffixForCodec(type, output), "suffix");
}

// A value from the input becomes part of a file name, so path separators, dots, spaces, quotes and
// brackets are dropped while letters and the hyphen stay. An unknown language, "?", leaves
// nothing.
void SubtitleExtractorTest::safeNames_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("part");
    QTest::newRow("plain") << "eng" << "eng";
    QTest::newRow("unknown") << "?" << "";
    QTest::newRow("path") << "../../x" << "x";
    QTest::newRow("separators") << "a ### b:*,*:c\n\"d\"" << "abcd";
    QTest::newRow("descriptor") << "English (en-US)" << "Englishen-US";
}

void SubtitleExtractorTest::safeNames()
{
    QFETCH(QString, value);
    QTEST(SubtitleExtractor::safeNamePart(value), "part");
    // These three don't depend on the row. The whole text has to be a number that is not negative;
    // otherwise the result is -1, so a caller can test for one value instead of parsing a
    // half-valid id such as "3 --x".
    QCOMPARE(SubtitleExtractor::trackNumber("3"), 3);
    QCOMPARE(SubtitleExtractor::trackNumber("3 --x"), -1);
    QCOMPARE(SubtitleExtractor::trackNumber("-1"), -1);
}

void SubtitleExtractorTest::rangeOptions_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QString() << QStringList();
    QTest::newRow("chapters") << " -chapter 2-4" << QStringList{"-chapter", "2-4"};
    QTest::newRow("times") << " -ss 12.5 -endpos 30" << QStringList{"-ss", "12.5", "-endpos", "30"};
    QTest::newRow("only the end") << " -endpos 30" << QStringList{"-endpos", "30"};
    // The option is taken whole or not at all. The valid "-ss 1" at its start is dropped along
    // with the part that isn't known, so no half of a range can reach the tool.
    QTest::newRow("anything else") << " -ss 1 -o /tmp/x" << QStringList();
    QTest::newRow("no number") << " -ss $(x)" << QStringList();
}

void SubtitleExtractorTest::rangeOptions()
{
    QFETCH(QString, option);
    QTEST(SubtitleExtractor::rangeArguments(option), "arguments");
}

void SubtitleExtractorTest::singleTracksReadBackEqual_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("forced");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("base");
    QTest::newRow("srt") << "0" << "S_TEXT/UTF8" << "eng" << "false" << "base_id_0_lang_eng.srt" << srtText << "base";
    // The language of a file never leads out of the folder.
    QTest::newRow("ass, hostile language")
        << "1" << "S_TEXT/ASS" << "../../ger" << "true" << "base_id_1_lang_ger_forced.ass" << assText << "base";
    // The tool's confinement holds the file it writes, so its folder is
    // there before it runs.
    QTest::newRow("srt, into folders not made yet") << "0" << "S_TEXT/UTF8" << "eng" << "false"
                                                    << "new/sub folder/base_id_0_lang_eng.srt" << srtText
                                                    << "new/sub folder/base";
}

void SubtitleExtractorTest::singleTracksReadBackEqual()
{
    REQUIRE_TOOLS("mkvmerge", "mkvextract");
    QFETCH(QString, order);
    QFETCH(QString, type);
    QFETCH(QString, language);
    QFETCH(QString, forced);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, base);
    QTemporaryDir out;
    // The id 99 and the order differ on purpose. mkvextract addresses tracks by their place in the
    // file, so the name must carry the order; using 99 would name a track that the file lacks.
    auto node = subtitleStream(m_mkv, {{"SubtitleID", "99"}, {"SubtitleOrder", order}, {"Typ", type},
                               {"Language", language}, {"default", "false"}, {"forced", forced}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("mkvextract", m_mkvextract);
    // setTool() also takes settings that are no programs, with their values as text. Here it makes
    // sure that the tool runs even if the output were there.
    extractor.setTool("skipSubtitle", "false");
    Ends ends(extractor);
    extractor.extractSubtitle(node.get(), false, "25", 0, out.filePath(base), true, QString(), false);
    QVERIFY(ends.wait());
    QCOMPARE(ends.single.count(), 1);
    QCOMPARE(ends.single.first().at(0).toString(), out.filePath(name));
    QCOMPARE(ends.single.first().at(1).toBool(), true);
    const QByteArray extracted = readFile(out.filePath(name));
    if (type == "S_TEXT/ASS") {
        // mkvextract writes the script back from its header and events.
        for (const QByteArray &line : content.split('\n')) {
            if (line.startsWith("Style:") || line.startsWith("Dialogue:"))
                QVERIFY2(extracted.contains(line), line.constData());
        }
    } else {
        // Both sides are trimmed because the number of empty lines after the last cue may differ.
        QCOMPARE(extracted.trimmed(), content.trimmed());
    }
}

void SubtitleExtractorTest::allTracksOfAWantedLanguage_data()
{
    QTest::addColumn<QString>("output"); // in the output folder
    QTest::newRow("beside the output file") << "x.mkv";
    // No output set yet: the input tab gives its default output folder.
    QTest::newRow("into the output folder") << "";
}

void SubtitleExtractorTest::allTracksOfAWantedLanguage()
{
    QFETCH(QString, output);
    REQUIRE_TOOLS("mkvmerge", "mkvextract");
    QTemporaryDir out;
    auto srt = subtitleStream(m_mkv, {{"SubtitleID", "1"}, {"SubtitleOrder", "0"}, {"Typ", "S_TEXT/UTF8"},
                              {"Language", "eng"}, {"default", "true"}, {"forced", "false"}});
    // The language comes as a description with a code in brackets. It must not match the wanted
    // "eng".
    auto ass = subtitleStream(m_mkv, {{"SubtitleID", "2"}, {"SubtitleOrder", "1"}, {"Typ", "S_TEXT/ASS"},
                              {"Language", "German (de)"}, {"default", "false"}, {"forced", "true"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("mkvextract", m_mkvextract);
    Ends ends(extractor);
    // The second argument is either an output file, whose folder is used, or a folder itself. The
    // files are named after the input in both cases, never after "x.mkv".
    extractor.extractAllMkvSubtitle({srt.get(), ass.get()}, output.isEmpty() ? out.path() : out.filePath(output),
                                    {"eng"});
    QVERIFY(ends.wait());
    QCOMPARE(ends.multi.count(), 1);
    const QString file = out.filePath("with subs_id_0_lang_eng_default.srt");
    QCOMPARE(ends.multi.first().at(0).toStringList(), QStringList{file});
    QCOMPARE(readFile(file).trimmed(), srtText.trimmed());
    // The folder holds this one file and nothing else, which shows that the German track was not
    // extracted and then merely left out of the list.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
    // Written by the program: a job may clean it up once it is muxed, and a
    // later job makes it again the same way.
    QVERIFY(ProgramFiles::contains(file));
    // The command is asked for once the file is gone, which is when a later job needs it.
    QVERIFY(QFile::remove(file));
    QCOMPARE(ProgramFiles::remakeCall(file), SubtitleExtractor::mkvextractJobCall(m_mkv, "0", file));
}

// mkvextract takes no DVB subtitle out: the real one extracts the text
// track, while the DVB track is named for the job, which copies it with
// ffmpeg by its place in the file.
void SubtitleExtractorTest::dvbTrackOfMatroskaLeftToTheJob()
{
    REQUIRE_TOOLS("mkvmerge", "mkvextract", "ffmpeg");
    QTemporaryDir out;
    auto srt = subtitleStream(m_mkv, {{"SubtitleID", "1"}, {"SubtitleOrder", "0"}, {"Typ", "S_TEXT/UTF8"},
                              {"Language", "eng"}, {"default", "false"}, {"forced", "false"}});
    // The shared file has no track 5. That does no harm, because the extractor only writes the
    // place into the command and doesn't open the file for this stream.
    auto dvb = subtitleStream(m_mkv, {{"SubtitleID", "6"}, {"SubtitleOrder", "5"}, {"Typ", "S_DVBSUB"},
                              {"Language", "ger"}, {"default", "true"}, {"forced", "false"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("mkvextract", m_mkvextract);
    extractor.setTool("ffmpeg", QStandardPaths::findExecutable("ffmpeg"));
    Ends ends(extractor);
    // An empty list of languages takes both tracks, the English and the German one.
    extractor.extractAllMkvSubtitle({srt.get(), dvb.get()}, out.filePath("x.mkv"), {});
    QVERIFY(ends.wait());
    QCOMPARE(ends.multi.count(), 1);
    const QString text = out.filePath("with subs_id_0_lang_eng.srt");
    const QString copy = out.filePath("with subs_id_5_lang_ger_default.mks");
    QCOMPARE(ends.multi.first().at(0).toStringList(), (QStringList{text, copy}));
    QVERIFY(QFileInfo::exists(text));
    QVERIFY(!QFileInfo::exists(copy));
    // A Matroska stream is picked by its place, 0:5, whereas the copy from a transport stream
    // picks it by id, as in 0:i:258.
    QCOMPARE(ProgramFiles::remakeCall(copy),
             "ffmpeg -y -copyts -i \"" + m_mkv + "\" -map 0:5 -c copy -f matroska \"" + copy + "\"");
    ProgramFiles::setRemakeCall(copy, QString());
}

void SubtitleExtractorTest::existingOutputKept()
{
    QTemporaryDir out;
    const QString existing = writeFile(out.filePath("base_id_1_lang_eng.srt"), "mine");
    // The input doesn't exist and the tool is /bin/false, so the extraction can succeed only if
    // neither is touched and the existing file is taken as the result.
    auto node = subtitleStream("/nowhere/film.mkv", {{"SubtitleOrder", "1"}, {"Typ", "S_TEXT/UTF8"}, {"Language", "eng"},
                                             {"default", "false"}, {"forced", "false"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("mkvextract", "/bin/false");
    extractor.setTool("skipSubtitle", "true");
    Ends ends(extractor);
    QSignalSpy starting(&extractor, &SubtitleExtraction::startingSubtitleExtraction);
    extractor.extractSubtitle(node.get(), false, "25", 0, out.filePath("base"), false, QString(), false);
    QVERIFY(ends.wait());
    QCOMPARE(ends.single.count(), 1);
    QCOMPARE(ends.single.first().at(0).toString(), existing);
    // The start is still announced when nothing is run, so listeners see the same pair of start
    // and end as in a real extraction.
    QCOMPARE(starting.count(), 1);
    QCOMPARE(readFile(existing), QByteArray("mine"));
    // The file belongs to the user. If it were listed here, a job could delete it after muxing.
    QVERIFY(!ProgramFiles::contains(existing));
}

void SubtitleExtractorTest::streamOfAnotherFile_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    // The description is a comma-separated list in which the third field is the track number and
    // the fifth the codec. 0 and 1 are the two tracks of the shared file.
    QTest::newRow("srt gets its extension") << "Text,eng,0,x,S_TEXT/UTF8" << "chosen" << "*.srt *.ass" << "chosen.srt";
    QTest::newRow("ass keeps its name") << "Text,ger,1,x,S_TEXT/ASS" << "styled.ass" << "*.srt *.ass" << "styled.ass";
    QTest::newRow("cancelled") << "Text,eng,0,x,S_TEXT/UTF8" << "" << "*.srt *.ass" << "";
    // Two fields give neither track nor codec. The expected filter is empty because the run has to
    // end before a name is asked for; in the cancelled row the question is asked and the empty
    // answer ends it.
    QTest::newRow("short description") << "Text,eng" << "any" << "" << "";
}

void SubtitleExtractorTest::streamOfAnotherFile()
{
    REQUIRE_TOOLS("mkvmerge", "mkvextract");
    QFETCH(QString, description);
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QTemporaryDir out;
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("mkvextract", m_mkvextract);
    QString askedFilter;
    // Takes the place of the file dialog and notes the filter it was offered. An empty return
    // value means that the user cancelled.
    extractor.setOutputFileChooser([&](const QString &, const QString &, const QString &offered) {
        askedFilter = offered;
        return chosen.isEmpty() ? QString() : out.filePath(chosen);
    });
    Ends ends(extractor);
    extractor.extractSubtitleFromFile(m_mkv, description);
    QVERIFY(ends.wait());
    QCOMPARE(askedFilter, filter);
    if (written.isEmpty()) {
        QCOMPARE(ends.aborted.count(), 1);
        return;
    }
    QCOMPARE(ends.single.count(), 1);
    QCOMPARE(ends.single.first().first().toString(), out.filePath(written));
    QVERIFY(QFileInfo(out.filePath(written)).size() > 0);
}

void SubtitleExtractorTest::failingToolEndsOnceAsAborted()
{
    QTemporaryDir out;
    MessageRecorder messages;
    auto node = subtitleStream(out.filePath("film.mkv"), {{"SubtitleOrder", "1"}, {"Typ", "S_TEXT/UTF8"},
                                                  {"Language", "eng"}, {"default", "false"}, {"forced", "false"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    // /bin/false ends with exit code 1 and writes nothing. Both could be noticed as a failure, but
    // there must be one error message and one end.
    extractor.setTool("mkvextract", "/bin/false");
    extractor.setTool("skipSubtitle", "false");
    Ends ends(extractor);
    extractor.extractSubtitle(node.get(), false, "25", 0, out.filePath("base"), false, QString(), false);
    QVERIFY(ends.wait());
    QCOMPARE(ends.aborted.count(), 1);
    QCOMPARE(messages.containing(ERROR, "Couldn't extract").size(), 1);
}

// The real mencoder writes an index even when the VOB has no such stream: that
// is no extracted subtitle.
void SubtitleExtractorTest::vobWithoutTheStream()
{
    // May be empty when mencoder isn't installed; it is used only after the check for the tool
    // that follows.
    const QString mencoder = QStandardPaths::findExecutable("mencoder");
    REQUIRE_TOOLS("mencoder");
    const QString vob = TestMedia::makeClip(
        "nosubs.vob", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=0.4", "-c:v", "mpeg2video", "-f", "vob"});
    QVERIFY(!vob.isEmpty());
    QTemporaryDir out;
    MessageRecorder messages;
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("mencoder", mencoder);
    // The chosen name has no extension. The error below names "vobsub.idx", so the extension is
    // added before the tool runs.
    extractor.setOutputFileChooser([&out](const QString &, const QString &, const QString &) {
        return out.filePath("vobsub");
    });
    Ends ends(extractor);
    extractor.extractSubtitleFromFile(vob, "Subtitle,eng,0,x,S_VOBSUB");
    QVERIFY(ends.wait());
    QCOMPARE(ends.aborted.count(), 1);
    // The message has to name the index although mencoder may have written one. An index without
    // pictures in the .sub beside it counts as a failure.
    QCOMPARE(messages.containing(ERROR, "Couldn't extract: " + out.filePath("vobsub.idx")).size(), 1);
}

void SubtitleExtractorTest::abortEndsOnce()
{
    QTemporaryDir out;
    auto node = subtitleStream(out.filePath("film.mkv"), {{"SubtitleOrder", "1"}, {"Typ", "S_TEXT/UTF8"},
                                                  {"Language", "eng"}, {"default", "false"}, {"forced", "false"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    // A tool that keeps running until it is stopped.
    extractor.setTool("mkvextract", QStandardPaths::findExecutable("sleep"));
    extractor.setTool("skipSubtitle", "false");
    Ends ends(extractor);
    extractor.extractSubtitle(node.get(), false, "25", 0, out.filePath("base"), false, QString(), false);
    // Called straight after the start, without a turn of the event loop in between, so the abort
    // has to work on an extraction that has only just begun.
    extractor.abort();
    QVERIFY(ends.wait());
    QCOMPARE(ends.aborted.count(), 1);
    // The stopped process still reports its own finish, possibly later than the 50 ms that Ends
    // waits. That must not turn into a second end.
    QTest::qWait(200);
    QCOMPARE(ends.count(), 1);
    // The stopped tool is gone before the program ends.
    QTRY_COMPARE_WITH_TIMEOUT(ToolProcessRegistry::instance()->runningCount(), 0, TestTimeouts::ms(10000));
}

// Each row is a stream that can't be taken out, with a piece of the message that says why. None of
// the inputs needs to exist, as the refusal follows from the file name, the codec, the id and the
// tools that are set.
void SubtitleExtractorTest::refusals_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::newRow("DVB without ffmpeg") << "/m/a.ts" << "DVB Subtitle" << "1"
                                        << "ffmpeg, which takes it out, is not installed.";
    // Today's MediaInfo gives the codec id: no Blu-ray subtitle, no meta file.
    QTest::newRow("DVB or teletext by codec id") << "/m/a.ts" << "6" << "259"
                                                 << "Vidrax takes no DVB or teletext subtitles out of a transport stream.";
    QTest::newRow("ogm") << "/m/a.ogm" << "S_TEXT/UTF8" << "1" << "Sorry, can't extract ogm subtitles atm.";
    QTest::newRow("avi") << "/m/a.avi" << "S_TEXT/UTF8" << "1" << "Vidrax can't extract subtitles with type";
    QTest::newRow("no MP4Box") << "/m/a.mp4" << "tx3g" << "1" << "MP4Box, which takes it out, is not installed.";
    QTest::newRow("no tsMuxeR") << "/m/a.m2ts" << "S_HDMV/PGS" << "4608" << "tsMuxeR, which takes it out, is not installed.";
    QTest::newRow("no telxcc") << "/m/a.ts" << "Teletext" << "1" << "telxcc, which takes it out, is not installed.";
    QTest::newRow("VOB without mencoder") << "/m/a.vob" << "S_VOBSUB" << "1"
                                          << "mencoder, which takes it out, is not installed.";
    // mkvextract takes its targets as "id:file", so this value, if passed on, could be read as a
    // further track with a target of its own. It must be refused as a whole.
    QTest::newRow("id no number") << "/m/a.mkv" << "S_TEXT/UTF8" << "1 2:/etc/x" << "no usable track id";
    QTest::newRow("non-Latin-1 input") << QString::fromUtf8("/m/фильм.m2ts") << "S_HDMV/PGS" << "1"
                                       << "-> rename input";
}

void SubtitleExtractorTest::refusals()
{
    QFETCH(QString, input);
    QFETCH(QString, type);
    QFETCH(QString, id);
    QFETCH(QString, message);
    MessageRecorder messages;
    // The id goes into both keys, since which of them is read depends on the container.
    auto node = subtitleStream(input, {{"SubtitleID", id}, {"SubtitleOrder", id}, {"Typ", type}, {"Language", "eng"},
                               {"default", "false"}, {"forced", "false"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("mkvextract", "/bin/false");
    Ends ends(extractor);
    extractor.extractSubtitle(node.get(), false, "25", 0, m_dir.filePath("out/base"), false, "2.6.12", false);
    // The end comes from the event loop, after the starting call.
    QCOMPARE(ends.count(), 0);
    QVERIFY(ends.wait());
    QCOMPARE(ends.aborted.count(), 1);
    // The text may come as an error or as a popup, but only once over both kinds.
    QVERIFY2(messages.containing(ERROR | POPUP, message).size() == 1,
             qPrintable(messages.texts(ERROR | POPUP).join('\n')));
}

void SubtitleExtractorTest::mp4TextTrackByFFmpeg_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("written"); // in the output folder; empty: aborted
    // The test clip's tracks: video 1, audio 2 and 3, timed text 4.
    // The track's default flag ends the name, as for every container.
    QTest::newRow("the timed-text track") << "4" << "base_lang_eng_default.srt";
    QTest::newRow("a track the file lacks") << "9" << "";
}

// Debian ships no MP4Box: ffmpeg takes an mp4's timed text out as SubRip,
// the track chosen by its mp4 track id as MP4Box would, so the stream the
// user kept reaches the job instead of being dropped with an analysis error.
void SubtitleExtractorTest::mp4TextTrackByFFmpeg()
{
    QFETCH(QString, id);
    QFETCH(QString, written);
    REQUIRE_TOOLS("ffmpeg");
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    const QString clip = TestMedia::mp4Clip();
    QVERIFY(!clip.isEmpty());
    QTemporaryDir out;
    auto node = subtitleStream(clip, {{"SubtitleID", id}, {"Typ", "tx3g"}, {"Language", "eng"},
                                      {"default", "true"}, {"forced", "false"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("ffmpeg", ffmpeg);
    extractor.setTool("skipSubtitle", "false");
    Ends ends(extractor);
    extractor.extractSubtitle(node.get(), false, "25", 0, out.filePath("base"), true, QString(), false);
    QVERIFY(ends.wait());
    if (written.isEmpty()) {
        QCOMPARE(ends.aborted.count(), 1);
        // Nothing may stay in the folder after a failure, since an empty or partial .srt could be
        // taken for a finished one by a later run that skips existing files.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
        return;
    }
    QCOMPARE(ends.single.count(), 1);
    const QString file = out.filePath(written);
    QCOMPARE(ends.single.first().at(0).toString(), file);
    const QByteArray text = readFile(file);
    // Both cues are compared with their times, so a copy shifted as a whole would be noticed too.
    QVERIFY2(text.contains("00:00:00,200 --> 00:00:00,900\nFirst line")
                 && text.contains("00:00:01,100 --> 00:00:01,800\nSecond line"),
             text.constData());
    QVERIFY(ProgramFiles::contains(file));
}

void SubtitleExtractorTest::dvbSubtitleByFFmpeg_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("clockOffset"); // the input's -output_ts_offset; empty: ffmpeg's own
    QTest::addColumn<QString>("pictureStart"); // ms, as the analysis reads it
    QTest::addColumn<QString>("tag");
    QTest::addColumn<double>("shift"); // s the copy's times lie after the input's
    // The picture start is given to the node as the analysis would give it and comes back in the
    // tag with its sign turned, 540 as -540ms.
    QTest::newRow("transport stream") << "ts" << "" << "540" << "_DELAY_-540ms" << 0.0;
    QTest::newRow("Matroska") << "mkv" << "" << "540" << "_DELAY_-540ms" << 0.0;
    // The 33-bit clock wraps 2.3 s in, after the first event (at 1 s):
    // ffmpeg reads the picture as starting at -2.318 s, and the copy is
    // moved past the wrap.
    QTest::newRow("transport stream whose clock wraps after an event")
        << "ts" << "95440" << "-2318" << "_DELAY_-95441400ms" << 95443.718;
}

// A user's single extraction of a DVB subtitle: ffmpeg copies it into a
// Matroska file of its own, as the jobs do, where mkvextract and tsMuxeR
// take none out. The copy keeps the input's clock and its name where the
// picture starts on it.
void SubtitleExtractorTest::dvbSubtitleByFFmpeg()
{
    QFETCH(QString, container);
    QFETCH(QString, clockOffset);
    QFETCH(QString, pictureStart);
    QFETCH(QString, tag);
    QFETCH(double, shift);
    REQUIRE_TOOLS("ffmpeg", "ffprobe", "spumux");
    const QString dvd = TestMedia::dvdSubtitleProgramStream("160x120", 4);
    QVERIFY(!dvd.isEmpty());
    // The video is mapped first and the subtitle second, so the subtitle is stream 1 in the clip.
    // Its pictures are encoded anew as DVB, since the source has DVD ones.
    QStringList making{"-i", dvd, "-map", "0:v", "-map", "0:s", "-c:v", "copy", "-c:s", "dvbsub",
                       "-metadata:s:s:0", "language=ger"};
    if (!clockOffset.isEmpty())
        making << "-output_ts_offset" << clockOffset;
    const QString input =
        TestMedia::makeClip((clockOffset.isEmpty() ? "dvb." : "dvbwrap.") + container, making);
    QVERIFY(!input.isEmpty());
    // The transport stream's subtitle by its stream id, as the analysis
    // gives it; the Matroska one by its place.
    const QJsonObject subtitle = TestMedia::probe(input).value("streams").toArray().at(1).toObject();
    QCOMPARE(subtitle.value("codec_name").toString(), QString("dvb_subtitle"));
    // ffprobe gives the id in hex, such as "0x101", while the node carries it in decimal, 257 in
    // that case.
    const QString id = container == "ts" ? QString::number(subtitle.value("id").toString().toInt(nullptr, 16)) : "2";
    auto node = subtitleStream(input, {{"SubtitleID", id}, {"SubtitleOrder", "1"}, {"Typ", "DVB Subtitle"},
                                       {"Language", "ger"}, {"default", "false"}, {"forced", "false"},
                                       {"Picture start", pictureStart}});
    QTemporaryDir out;
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("ffmpeg", QStandardPaths::findExecutable("ffmpeg"));
    // mkvextract is set but can only fail. In the Matroska row this shows that ffmpeg is chosen
    // for the DVB track although the container's usual tool is there.
    extractor.setTool("mkvextract", "/bin/false");
    extractor.setTool("skipSubtitle", "false");
    Ends ends(extractor);
    extractor.extractSubtitle(node.get(), false, "25", 0, out.filePath("base"), true, QString(), false);
    QVERIFY(ends.wait());
    QCOMPARE(ends.single.count(), 1);
    // A Matroska track is named by its place, as mkvextract addresses it.
    const QString file = out.filePath("base_id_" + (container == "ts" ? id : "1") + "_lang_ger" + tag + ".mks");
    QCOMPARE(ends.single.first().at(0).toString(), file);
    const QJsonArray streams = TestMedia::probe(file).value("streams").toArray();
    QCOMPARE(streams.size(), 1);
    QCOMPARE(streams.at(0).toObject().value("codec_name").toString(), QString("dvb_subtitle"));
    // Each event where the input has it, the copy's clock moved by the
    // shift its name counts in.
    const QStringList copied = packetTimes(file, "s:0");
    const QStringList source = packetTimes(input, "s:0");
    // Has to hold before the loop, which reads both lists with the same index.
    QCOMPARE(copied.size(), source.size());
    for (int i = 0; i < source.size(); ++i)
        QVERIFY2(std::abs(copied.at(i).toDouble() - shift - source.at(i).toDouble()) < 0.0015,
                 qPrintable(copied.at(i) + " for " + source.at(i)));
    QVERIFY(ProgramFiles::contains(file));
}

// A DVD rip in Matroska: mkvextract writes a VobSub track into the .idx it is
// given and the .sub beside it, both of which its confinement must hold.
void SubtitleExtractorTest::vobSubTrackOfMatroskaGivesItsPair()
{
    REQUIRE_TOOLS("ffmpeg", "ffprobe", "spumux", "mkvextract");
    const QString dvd = TestMedia::dvdSubtitleProgramStream("160x120", 4);
    QVERIFY(!dvd.isEmpty());
    const QString input = TestMedia::makeClip("dvdrip.mkv", {"-i", dvd, "-map", "0:v", "-map", "0:s", "-c", "copy",
                                                             "-metadata:s:s:0", "language=eng"});
    QVERIFY(!input.isEmpty());
    auto node = subtitleStream(input, {{"SubtitleID", "2"}, {"SubtitleOrder", "1"}, {"Typ", "S_VOBSUB"},
                                       {"Language", "eng"}, {"default", "true"}, {"forced", "false"}});
    QTemporaryDir out;
    MessageRecorder messages;
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("mkvextract", m_mkvextract);
    extractor.setTool("skipSubtitle", "false");
    Ends ends(extractor);
    // The folder "rip" doesn't exist yet and has to be made before mkvextract runs.
    extractor.extractSubtitle(node.get(), false, "25", 0, out.filePath("rip/base"), true, QString(), false);
    QVERIFY(ends.wait());
    QVERIFY2(ends.single.count() == 1, qPrintable(messages.texts(ERROR).join('\n')));
    const QString idx = ends.single.first().at(0).toString();
    QVERIFY2(idx.endsWith(".idx"), qPrintable(idx));
    // Swaps the last three letters, so "base.idx" gives "base.sub". The two files belong together
    // by their common base name.
    const QString sub = idx.left(idx.size() - 3) + "sub";
    QVERIFY(readFile(idx).startsWith("# VobSub index file"));
    QVERIFY(QFileInfo(sub).size() > 0);
    // An empty text means that the pair is whole; otherwise it says what is wrong with it.
    QCOMPARE(SubtitleExtractor::vobSubPairProblem(idx), QString());
    // Nothing else was left there.
    QCOMPARE(QDir(out.filePath("rip")).entryList(QDir::Files),
             (QStringList{QFileInfo(idx).fileName(), QFileInfo(sub).fileName()}));
}

void SubtitleExtractorTest::blurayCopyKeepsItsPlaceAgainstThePicture_data()
{
    QTest::addColumn<int>("clockStart"); // s the stream's clock is moved by
    QTest::newRow("clock as ffmpeg starts it") << 0;
    // Past 2^32 ticks of 90 kHz: the .sup's times start over.
    QTest::newRow("clock past 13.25 hours") << 50000;
}

// The job's copy of a Blu-ray subtitle (a .sup by ffmpeg, where tsMuxeR is
// missing) and the delay its name carries put each event where the source
// shows it against the picture.
void SubtitleExtractorTest::blurayCopyKeepsItsPlaceAgainstThePicture()
{
    QFETCH(int, clockStart);
    REQUIRE_TOOLS("ffmpeg", "ffprobe");
    // Two pictures, each shown and then cleared, make 2 x 2 = 4 display sets, the number expected
    // further down.
    const QString stream = TestMedia::pgsSubtitle(160, 120, {{0, 0.5}, {0.8, 1.2}});
    QVERIFY(!stream.isEmpty());
    // The subtitle is moved by 1 s against the picture, so that a copy that simply started at zero
    // would be noticed. -output_ts_offset then moves the clock of the whole file.
    const QString input = TestMedia::makeClip(
        QStringLiteral("bluray-%1.m2ts").arg(clockStart),
        {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3", "-itsoffset", "1", "-i", stream, "-map",
         "0:v", "-map", "1:s", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:s", "copy",
         "-output_ts_offset", QString::number(clockStart), "-f", "mpegts", "-mpegts_m2ts_mode", "1"});
    QVERIFY(!input.isEmpty());
    const QJsonObject subtitle = TestMedia::probe(input).value("streams").toArray().at(1).toObject();
    QCOMPARE(subtitle.value("codec_name").toString(), QString("hdmv_pgs_subtitle"));
    const QString id = QString::number(subtitle.value("id").toString().toInt(nullptr, 16));
    const double pictureStart = packetTimes(input, "v:0").value(0).toDouble();
    // Also catches a clip without video packets: value(0) would be empty and count as 0, which is
    // not greater than a clockStart of 0.
    QVERIFY(pictureStart > clockStart);
    auto node = subtitleStream(input, {{"SubtitleID", id}, {"Typ", "S_HDMV/PGS"}, {"Language", "eng"},
                                       {"Picture start", QString::number(std::llround(pictureStart * 1000))}});
    QTemporaryDir out;
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("ffmpeg", QStandardPaths::findExecutable("ffmpeg"));
    Ends ends(extractor);
    extractor.extractAllTsSubtitle({node.get()}, "25", out.filePath("x.mkv"), {}, QString());
    QVERIFY(ends.wait());
    QCOMPARE(ends.multi.count(), 1);
    const QStringList copies = ends.multi.first().at(0).toStringList();
    QCOMPARE(copies.size(), 1);
    const QString copy = copies.first();
    // Runs the very command that the job would run, as the extraction itself has only named the
    // file.
    const CommandRun::Result copied = CommandRun::run(ProgramFiles::remakeCall(copy));
    // Reset before the result is checked, so that a failing command doesn't leave the entry behind
    // for other tests.
    ProgramFiles::setRemakeCall(copy, QString());
    QVERIFY2(copied.succeeded(), qPrintable(copied.standardError));
    // One time per display set (its segments come a tick apart), against
    // the picture: in the source by its start, in the copy by its delay.
    const auto sets = [](const QString &file, double shift) {
        QStringList times;
        for (const QString &time : packetTimes(file, "s:0"))
            times << QString::number(time.toDouble() + shift, 'f', 2);
        times.removeDuplicates();
        return times;
    };
    const QStringList wanted = sets(input, -pictureStart);
    QCOMPARE(wanted.size(), 4);
    // For the row at 50000 s, take a picture that starts at 50001.400 s. The .sup's clock has
    // wrapped, so the picture lies at 50001.400 - 47721.859 = 2279.541 s on it, and the delay is
    // -2279541 ms. Both sides subtract the picture start on their own clock, so the lists must be
    // equal.
    QCOMPARE(sets(copy, grabDelayFromFilename(copy).toDouble() / 1000), wanted);
}

// A time that isn't later than the one before it moves to the middle between its neighbours. For
// 1:00, 0:30, 1:10.5 the second becomes (60 + 70.5) / 2 = 65.25 s, written 00:01:05:250. The first
// entry counts 0 as its predecessor, so zero followed by 2 s becomes 1 s.
void SubtitleExtractorTest::idxRepair_data()
{
    QTest::addColumn<QString>("times");
    QTest::addColumn<QString>("repaired");
    QTest::addColumn<bool>("changed");
    QTest::newRow("increasing") << "00:00:01:000 00:00:02:000" << "00:00:01:000 00:00:02:000" << false;
    QTest::newRow("first at zero") << "00:00:00:000 00:00:02:000" << "00:00:01:000 00:00:02:000" << true;
    // Only the second of two equal times moves; the index keeps its colons.
    QTest::newRow("equal times") << "00:00:01:000 00:00:01:000 00:00:03:000"
                                 << "00:00:01:000 00:00:02:000 00:00:03:000" << true;
    QTest::newRow("decreasing") << "00:01:00:000 00:00:30:000 00:01:10:500"
                                << "00:01:00:000 00:01:05:250 00:01:10:500" << true;
}

void SubtitleExtractorTest::idxRepair()
{
    QFETCH(QString, times);
    QFETCH(QString, repaired);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    // Builds an index with one line for each time. The file positions grow by one 2048-byte pack
    // and are written as nine hex digits: 000000000, 000000800, 000001000.
    auto index = [](const QString &list) {
        QString text = "# VobSub index file, v7\nsize: 720x576\nid: en, index: 0\n";
        int position = 0;
        for (const QString &time : list.split(' '))
            text += QStringLiteral("timestamp: %1, filepos: %2\n").arg(time).arg(position++ * 2048, 9, 16, QChar('0'));
        return text;
    };
    const QString path = writeFile(dir.filePath("a.idx"), index(times).toUtf8());
    // The return value tells whether the file had to be changed, so a correct index must give
    // false and read back the same.
    QCOMPARE(SubtitleExtractor::adjustIdxTimestamps(path), changed);
    QCOMPARE(QString::fromUtf8(readFile(path)).remove(QChar(0xFEFF)).trimmed(), index(repaired).trimmed());
}

void SubtitleExtractorTest::vobSubPairJudgedByItsFiles_data()
{
    QTest::addColumn<QString>("positions"); // the index's picture positions, hex
    QTest::addColumn<int>("packs");         // whole 2048-byte packs in the .sub
    QTest::addColumn<int>("extraBytes");    // a torn pack at the end
    QTest::addColumn<bool>("headers");      // each pack begins with a pack header
    QTest::addColumn<bool>("whole");
    QTest::newRow("whole pair") << "000000000 000000800" << 2 << 0 << true << true;
    QTest::newRow("one picture") << "000000000" << 1 << 0 << true << true;
    // The second picture starts at 0x800 = 2048. The file has 2048 + 700 = 2748 bytes, so the
    // position lies inside it, but no whole pack follows. Checking only that a position is below
    // the file size would accept this pair.
    QTest::newRow("pictures torn off at the end") << "000000000 000000800" << 1 << 700 << true << false;
    // 0x1000 is 4096, exactly the size of two packs, so the position points at the end of the
    // file.
    QTest::newRow("index names a picture the .sub does not hold") << "000000000 000001000" << 2 << 0 << true
                                                                  << false;
    QTest::newRow("no pack where a picture should be") << "000000000" << 1 << 0 << false << false;
    QTest::newRow("index without pictures") << "" << 1 << 0 << true << false;
    QTest::newRow("no pictures at all") << "000000000" << 0 << 0 << true << false;
    // 0x10 is 16. The pack is there, but the position isn't a multiple of 2048 and no pack header
    // stands at it.
    QTest::newRow("a position inside a pack") << "000000010" << 1 << 0 << true << false;
}

// mencoder may end badly after writing the pair whole; the pair is judged
// by its files.
void SubtitleExtractorTest::vobSubPairJudgedByItsFiles()
{
    QFETCH(QString, positions);
    QFETCH(int, packs);
    QFETCH(int, extraBytes);
    QFETCH(bool, headers);
    QFETCH(bool, whole);
    QTemporaryDir dir;
    QString index = "# VobSub index file, v7\nsize: 720x576\nid: en, index: 0\n";
    int n = 0;
    // The pictures get the seconds 1, 2 and so on as their times. The zero before the number is
    // fixed, so a row can have up to nine positions.
    for (const QString &position : positions.split(' ', Qt::SkipEmptyParts))
        index += QStringLiteral("timestamp: 00:00:0%1:000, filepos: %2\n").arg(++n).arg(position);
    const QString idx = writeFile(dir.filePath("TITLE_1_0_lang_en.idx"), index.toUtf8());
    QByteArray pictures;
    for (int i = 0; i < packs; ++i) {
        // Filled with 0xff, which can't be mistaken for the pack header 00 00 01 ba. Without the
        // replacement below, the pack has the right size but no header.
        QByteArray pack(2048, '\xff');
        if (headers)
            pack.replace(0, 4, QByteArray("\x00\x00\x01\xba", 4));
        pictures += pack;
    }
    pictures += QByteArray(extraBytes, '\0');
    // With neither packs nor extra bytes the .sub isn't written at all, so that row tests a
    // missing file, not an empty one.
    if (packs > 0 || extraBytes > 0)
        writeFile(dir.filePath("TITLE_1_0_lang_en.sub"), pictures);
    const QString problem = SubtitleExtractor::vobSubPairProblem(idx);
    QVERIFY2(problem.isEmpty() == whole, qPrintable(problem));
}

void SubtitleExtractorTest::fontsLandInTheFolder()
{
    REQUIRE_TOOLS("mkvmerge", "mkvextract");
    QTemporaryDir fonts;
    MessageRecorder messages;
    MkvFontExtractor extractor;
    extractor.setMkvExtract(m_mkvextract);
    // The descriptors use the attachment ids from initTestCase(). Both are passed, but only the
    // one with a font's suffix may end up in the folder.
    extractor.extractFonts({"1:*,*:Test Font.ttf", "2:*,*:cover.jpg"}, m_mkv, fonts.path());
    QTRY_VERIFY_WITH_TIMEOUT(messages.containing(SYSTEM, "enableGui").size() == 1, TestTimeouts::ms(30000));
    QCOMPARE(messages.containing(SYSTEM, "disableGui").size(), 1);
    QCOMPARE(messages.texts(ERROR), QStringList());
    QCOMPARE(QDir(fonts.path()).entryList(QDir::Files), QStringList{"Test Font.ttf"});
    QCOMPARE(readFile(fonts.filePath("Test Font.ttf")), QByteArray("\x00\x01\x00\x00fontdata", 12));

    // A second run finds the font there and leaves it alone.
    writeFile(fonts.filePath("Test Font.ttf"), "kept");
    extractor.extractFonts({"1:*,*:Test Font.ttf"}, m_mkv, fonts.path());
    // Checked without waiting: with nothing to extract no tool is started, and the controls are
    // given back before extractFonts() returns.
    QCOMPARE(messages.containing(SYSTEM, "enableGui").size(), 2);
    QVERIFY(messages.contains(LOG, "nothing to do all attachments already exist"));
    QCOMPARE(readFile(fonts.filePath("Test Font.ttf")), QByteArray("kept"));
}

void SubtitleExtractorTest::fontNames_data()
{
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<bool>("extracted");
    // The suffix is matched without regard to case, and the file keeps the spelling it has in the
    // input.
    QTest::newRow("upper-case suffix") << "3:*,*:Arial.TTF" << true;
    QTest::newRow("no font") << "4:*,*:cover.jpg" << false;
    QTest::newRow("leads out") << "3:*,*:../../.config/autostart/x.ttf" << false;
    QTest::newRow("quote") << "3:*,*:a\" 4:\"/tmp/b.ttf" << false;
    QTest::newRow("id no number") << "3 4:*,*:a.ttf" << false;
    QTest::newRow("no name") << "3" << false;
}

void SubtitleExtractorTest::fontNames()
{
    QFETCH(QString, descriptor);
    QFETCH(bool, extracted);
    QTemporaryDir fonts;
    MkvFontExtractor extractor;
    // Only builds the arguments and runs nothing. An empty list means that no attachment is left
    // to extract.
    const QStringList arguments = extractor.createCall({descriptor}, fonts.path());
    if (!extracted) {
        QCOMPARE(arguments, QStringList());
        return;
    }
    // The first argument is not compared. The folder is expected in its canonical form, as the
    // temporary path may contain symbolic links. The id and the name are fixed here, so a further
    // row that expects an extraction has to use 3 and Arial.TTF too.
    QCOMPARE(arguments.mid(1), (QStringList{"attachments", "3:" + QDir(fonts.path()).canonicalPath() + "/Arial.TTF"}));
}

// Starts the tests with a core application, without a GUI. Its event loop is what the waits, the
// tool processes and the signals depend on.
QTEST_GUILESS_MAIN(SubtitleExtractorTest)
#include "tst_subtitleextractor.moc"
