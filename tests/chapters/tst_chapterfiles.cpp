// Chapter files and containers read into the chapter list, and the two
// exports read back.
#include "ChapterFixture.h"

#include "chapters/ChapterFiles.h"
#include "chapters/ChapterList.h"
#include "core/CommandText.h"
#include "core/gui/Presenter.h"
#include "core/helpers/TextFiles.h"
#include "core/tables/ResourceTables.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// No test creates this file. It only serves as the path of the loaded stream and as the fourth
// field of the expected entries. The blank in it shows that a path with spaces stays one field.
const QString filmPath = QStringLiteral("/media/film one.mkv");

// Builds one entry the way the chapter list stores it, four fields joined by " :*: ". For example,
// fileEntry(1, "00:00:10.000", "Intro") gives "Source_1 :*: 00:00:10.000 :*: Intro :*: /media/film
// one.mkv". Entries are joined by " ### " to form a whole list.
QString fileEntry(int source, const QString &time, const QString &name, const QString &path = filmPath)
{
    return QStringList{QStringLiteral("Source_") + QString::number(source), time, name, path}.join(" :*: ");
}

// Returns the full path of the new file, or an empty string when it could not be opened or
// completely written. The file lives only as long as the folder object, so the caller has to keep
// that until the import has read it.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &content)
{
    const QString path = folder.filePath(name);
    // The file is opened without the Text flag, so byte order marks and \r\n in the test content
    // reach the disk unchanged on any platform.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    // The QFile is closed as it goes out of scope here, so the content is on disk before an import
    // opens the path.
    return path;
}

} // namespace

// Each test fills a ChapterArea with a video stream and, where it needs one, a starting list, runs
// an import or export of the tab, and compares the chapter string left behind. Imported entries
// are expected under Source_1 with the path of that stream, whatever source or path the file
// names. Text files are read within the call, while containers go through the MediaInfo analyser,
// whose finished signal has to be awaited. Where a slot asks for a file, a RecordingPresenter
// supplies the answer.
class tst_ChapterFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); } // the container extension lists

    void formatsPinTheList_data()
    {
        // Values for this column have to be wrapped in QByteArray. QtTest stores a bare string
        // literal as a QString, which would not match the column type.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("expected");
        const QString kept = fileEntry(2, "00:00:05.000", "Other source", "/media/two.mkv");
        const QString old = fileEntry(1, "00:00:30.000", "Old");

        // The time order holds within a source: the Source_2 entry at 5 seconds stays ahead of the
        // Source_1 entry at 0. "Credits" has no time field and gets 00:00:00.000. The byte order
        // mark must not hide the first line. In the literal, the escape \xBF ends only because "S"
        // is no hex digit; text starting with 0-9 or A-F would be swallowed by it.
        QTest::newRow("saved list, added to the source's chapters")
            << QByteArray("\xEF\xBB\xBFSource_1 :*: 00:00:10.000 :*: Intro :*: /elsewhere.mkv\r\n"
                          "Source_7 :*: 00:01:00.500 :*: Scene :*: /elsewhere.mkv\r\n"
                          "  Source_1 :*: 00:00:20.000 :*: indented, not a line :*: x\r\n"
                          "Source_1 :*: Credits\r\n")
            << "list.chp" << kept + " ### " + old
            << QStringList{kept, fileEntry(1, "00:00:00.000", "Credits"), fileEntry(1, "00:00:10.000", "Intro"),
                           fileEntry(1, "00:00:30.000", "Old"), fileEntry(1, "00:01:00.500", "Scene")};
        // "Old" disappears while the Source_2 entry stays, unlike the saved list above, which is
        // merged. A name is cut at its first "=" only, so "Middle = part" survives whole.
        QTest::newRow("OGM replaces only the source's chapters")
            << QByteArray("CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\nCHAPTER02=00:02:00.250\n"
                          "CHAPTER02NAME=Middle = part\n")
            << "film.txt" << old + " ### " + kept
            << QStringList{fileEntry(1, "00:00:00.000", "Opening"), fileEntry(1, "00:02:00.250", "Middle = part"), kept};
        // The .chp extension is shared with the saved list, so the content has to decide the
        // format. The "Chapter 0" entry at zero is dropped on reading, and the last line counts
        // although no line break ends it.
        QTest::newRow("OGM as the export writes it, starting later")
            << QByteArray("CHAPTER00=00:00:00.000\r\nCHAPTER00NAME=Chapter 0\r\nCHAPTER02=00:05:00.000\r\n"
                          "CHAPTER02NAME=Late start")
            << "export.chp" << QString() << QStringList{fileEntry(1, "00:05:00.000", "Late start")};
        // Unlike an OGM name, a title here may not hold another " = ", so the line for 00:02:00 is
        // lost. Times without a fraction gain ".000", and the result is sorted by time.
        QTest::newRow("SVD, unsorted, a line with two separators skipped")
            << QByteArray("Chapters of the film\n00:03:00 = Third\n00:01:00 = First\n00:02:00 = a = b\n")
            << "film.txt" << QString()
            << QStringList{fileEntry(1, "00:01:00.000", "First"), fileEntry(1, "00:03:00.000", "Third")};
        QTest::newRow("ChaptersX")
            << QByteArray("[ChaptersX]\n1=00:01:00 My chapter\n2=00:02:00\n3=00:03:00.5 Last one\n")
            << "film.txt" << QString()
            << QStringList{fileEntry(1, "00:01:00.000", "My chapter"), fileEntry(1, "00:03:00.5", "Last one")};
        // An atom without a display is kept with an empty name, whereas one without a start time
        // is skipped. Entities are decoded, so "&amp; &lt;x&gt;" arrives as "& <x>".
        QTest::newRow("Matroska XML, first edition, last display wins, nine digits kept")
            << QByteArray("<?xml version=\"1.0\"?>\n<Chapters><EditionEntry>"
                          "<ChapterAtom><ChapterTimeStart>00:00:00.000000000</ChapterTimeStart>"
                          "<ChapterDisplay><ChapterString>First</ChapterString></ChapterDisplay>"
                          "<ChapterDisplay><ChapterString>Erstes &amp; &lt;x&gt;</ChapterString></ChapterDisplay>"
                          "</ChapterAtom>"
                          "<ChapterAtom><ChapterTimeStart>00:00:40.123456789</ChapterTimeStart></ChapterAtom>"
                          "<ChapterAtom><ChapterDisplay><ChapterString>No start</ChapterString></ChapterDisplay>"
                          "</ChapterAtom></EditionEntry>"
                          "<EditionEntry><ChapterAtom><ChapterTimeStart>00:00:50</ChapterTimeStart></ChapterAtom>"
                          "</EditionEntry></Chapters>\n")
            << "chapters.xml" << kept
            << QStringList{kept, fileEntry(1, "00:00:00.000000000", "Erstes & <x>"),
                           fileEntry(1, "00:00:40.123456789", "")};
        // "Old" at 30 seconds ends up between the two new entries, which shows that the list is
        // sorted after the merge. Text after a second separator is dropped, and a line without a
        // separator is skipped.
        QTest::newRow("time lines, added")
            << QByteArray("00:00:00 :*: A\n00:10:00.5 :*: B :*: ignored\nlonely line\n")
            << "times.txt" << old
            << QStringList{fileEntry(1, "00:00:00.000", "A"), old, fileEntry(1, "00:10:00.5", "B")};
    }

    // Each format read through "Load list" into a list that may hold chapters.
    void formatsPinTheList()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, fileName);
        QFETCH(QString, before);
        QFETCH(QStringList, expected);
        QTemporaryDir folder;
        const QString path = writeFile(folder, fileName, content);
        QVERIFY(!path.isEmpty());
        ChapterArea area;
        // The length has to lie beyond every time in the rows, since an import past the end of the
        // clip is refused. The latest one is 00:10:00.5, well within the hour.
        area.tab->setVideoStream(area.stream(filmPath, {{"Length", "01:00:00.000"}}));
        area.setChapters(before);
        RecordingPresenter presenter;
        presenter.fileAnswers << path;
        // The scope is declared after the presenter it points to, so it is destroyed first and
        // never refers to a dead presenter.
        PresenterScope scope(&presenter);
        // The slot is found by name at run time, so renaming it still compiles. The comparison
        // below then fails, because every row expects a list that differs from the one before.
        QMetaObject::invokeMethod(area.tab.get(), "on_importChapterPushButton_clicked");
        // Without SkipEmptyParts an empty list would split into one empty string instead of no
        // entries.
        QCOMPARE(area.chapters().split(" ### ", Qt::SkipEmptyParts), expected);
    }

    // The message column holds only a part of the expected text, so the wording around it, such as
    // the file path, can vary.
    void refusedFilesLeaveTheListAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("message");
        // The heading is enough for the file to be taken as a chapter format, so the complaint is
        // about missing chapters and not about the format.
        QTest::newRow("SVD without a chapter line")
            << QByteArray("Chapters\nnothing here\n") << "a.txt" << "No chapter could be read from";
        QTest::newRow("XML edition without atoms")
            << QByteArray("<?xml version=\"1.0\"?><Chapters><EditionEntry/></Chapters>") << "a.xml"
            << "No chapter could be read from";
        QTest::newRow("XML without Chapters")
            << QByteArray("<?xml version=\"1.0\"?><Tags/>") << "a.xml" << "Unsupported xml format, Tags != Chapters !";
        QTest::newRow("XML that does not parse")
            << QByteArray("<?xml version=\"1.0\"?><Chapters><EditionEntry>") << "a.xml" << "Found no xml structure in";
        // The XML is well formed, but without the declaration it is not recognised, so it fails
        // earlier than the rows above.
        QTest::newRow("XML without declaration") << QByteArray("<Chapters/>") << "a.xml" << "format(2)";
        // The same kind of line is accepted in the "times.txt" row of the other table, where more
        // than one of them stands in the file.
        QTest::newRow("one time line") << QByteArray("00:00:10 :*: A") << "a.txt" << "format(2)";
        // "soon" does not parse and 61 minutes is out of range, so both pairs drop out and nothing
        // is left to import.
        QTest::newRow("OGM times that are no times")
            << QByteArray("CHAPTER01=soon\nCHAPTER01NAME=A\nCHAPTER02=00:61:00.000\nCHAPTER02NAME=B\n") << "a.txt"
            << "No chapter could be read from";
        QTest::newRow("OGM beyond the clip")
            << QByteArray("CHAPTER01=02:00:00.000\nCHAPTER01NAME=A\n") << "a.txt"
            << "is greater than the length of the clip";
        // Written into the list as it is, this one name would split at " ### " into two entries,
        // the second under Source_2. The whole import is refused instead.
        QTest::newRow("names that would rewrite the list")
            << QByteArray("<?xml version=\"1.0\"?><Chapters><EditionEntry>"
                          "<ChapterAtom><ChapterTimeStart>00:00:01.000</ChapterTimeStart><ChapterDisplay>"
                          "<ChapterString>a ### Source_2 :*: 00:00:00 :*: b :*: /x</ChapterString>"
                          "</ChapterDisplay></ChapterAtom></EditionEntry></Chapters>")
            << "a.xml" << "Titles are not allowed to contain ' ### '.";
        QTest::newRow("unknown extension") << QByteArray("CHAPTER01=00:00:00.000\n") << "a.ogm" << "format(1)";
    }

    void refusedFilesLeaveTheListAlone()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, fileName);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString path = writeFile(folder, fileName, content);
        ChapterArea area;
        area.tab->setVideoStream(area.stream(filmPath, {{"Length", "01:00:00.000"}}));
        // One entry belongs to the source and one to another, so an import that cleared the
        // source's chapters before finding the error would show up.
        const QString before = fileEntry(1, "00:00:00.000", "Kept") + " ### " + fileEntry(2, "00:00:00.000", "Kept too");
        area.setChapters(before);
        RecordingPresenter presenter;
        presenter.fileAnswers << path;
        PresenterScope scope(&presenter);
        // The recorder has to exist before the click, since it is meant to hold the messages the
        // click sends.
        MessageRecorder messages;
        QMetaObject::invokeMethod(area.tab.get(), "on_importChapterPushButton_clicked");
        QCOMPARE(area.chapters(), before);
        QVERIFY2(!messages.containing(ERROR | POPUP, message).isEmpty(), qPrintable(messages.texts().join('\n')));
    }

    // A name from an XML file that holds a line break cannot add OGM lines.
    void lineBreaksInNamesBecomeBlanks()
    {
        QTemporaryDir folder;
        const QString path = writeFile(folder, "a.xml",
                                       "<?xml version=\"1.0\"?><Chapters><EditionEntry><ChapterAtom>"
                                       "<ChapterTimeStart>00:00:01</ChapterTimeStart><ChapterDisplay><ChapterString>"
                                       "One&#10;CHAPTER09=00:09:00.000</ChapterString></ChapterDisplay></ChapterAtom>"
                                       "</EditionEntry></Chapters>");
        ChapterArea area;
        area.tab->setVideoStream(area.stream(filmPath, {{"Length", "00:10:00"}}));
        // The file is handed over directly, so no presenter has to answer for it. The break is
        // expected to become a single blank inside one title.
        area.tab->importChapterFile(path);
        QCOMPARE(area.chapters(), fileEntry(1, "00:00:01.000", "One CHAPTER09=00:09:00.000"));
    }

    void exportThenImportGivesTheSameList_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QStringList>("list");
        // The quotes, the semicolon and the umlaut check that the titles survive escaping and
        // encoding in both directions.
        const QStringList starting{fileEntry(1, "00:00:00.000", "Opening"), fileEntry(1, "00:01:10.500", "Wer \"sagt\" das?"),
                                   fileEntry(1, "00:20:00.000", "Ende; für heute")};
        // A list that does not begin at zero is a case of its own: the "Chapter 0" line seen in
        // the "export.chp" row must not come back as a chapter.
        const QStringList later{fileEntry(1, "00:05:00.000", "Late"), fileEntry(1, "00:06:00.250", "Later")};
        QTest::newRow("saved list") << "on_exportChapterPushButton_clicked" << starting;
        QTest::newRow("saved list, starting later") << "on_exportChapterPushButton_clicked" << later;
        QTest::newRow("mkv chapter file") << "on_exportXMLPushButton_clicked" << starting;
        QTest::newRow("mkv chapter file, starting later") << "on_exportXMLPushButton_clicked" << later;
    }

    void exportThenImportGivesTheSameList()
    {
        QFETCH(QString, slot);
        QFETCH(QStringList, list);
        QTemporaryDir folder;
        ChapterArea area;
        area.tab->setVideoStream(area.stream(filmPath, {{"Length", "00:30:00"}}));
        area.setChapters(list.join(" ### "));
        RecordingPresenter presenter;
        // The answers are used in order, the first for the export and the second for the import.
        // The export gets a name without extension and has to add ".chp" itself, which the exists
        // check below confirms.
        presenter.fileAnswers << folder.filePath("my list") << folder.filePath("my list.chp");
        PresenterScope scope(&presenter);
        // The temporary from toLatin1() lives until the end of the full expression, so the pointer
        // stays valid during the call.
        QVERIFY(QMetaObject::invokeMethod(area.tab.get(), slot.toLatin1().constData()));
        QVERIFY(QFileInfo::exists(folder.filePath("my list.chp")));
        // The list is emptied so that the comparison can only see what the import brought back.
        area.setChapters(QString());
        QVERIFY(QMetaObject::invokeMethod(area.tab.get(), "on_importChapterPushButton_clicked"));
        QCOMPARE(area.chapters().split(" ### "), list);
    }

    // MediaInfo reads the chapters of an mkv that mkvmerge made with them.
    void containerChaptersThroughMediaInfo()
    {
        const QString mediaInfo = QStandardPaths::findExecutable("mediainfo");
        const QString mkvmerge = QStandardPaths::findExecutable("mkvmerge");
        REQUIRE_TOOLS("mediainfo", "mkvmerge");
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir folder;
        // Both times lie within the one second set as length below; a later one would be refused.
        const QString chapters = writeFile(folder, "c.txt",
                                           "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Anfang\n"
                                           "CHAPTER02=00:00:00.400\nCHAPTER02NAME=Zweiter Teil; mit \"Zeichen\"\n");
        const QString output = folder.filePath("with chapters.mkv");
        // mkvmerge applies --no-chapters to the input that follows it, so only the chapters from
        // the text file reach the output. The charset is named so that the titles are not read in
        // the encoding of the system.
        const CommandRun::Result made = CommandRun::run(CommandText::join(
            {mkvmerge, "-q", "-o", output, "--chapter-charset", "UTF-8", "--chapters", chapters, "--no-chapters", clip}));
        QVERIFY2(made.succeeded(), qPrintable(made.standardOutput + made.standardError));

        ChapterArea area;
        area.model.setValue(QStringLiteral("pathToMediaInfo"), mediaInfo);
        area.tab->setVideoStream(area.stream(filmPath, {{"Length", "00:00:01.000"}}));
        const QString other = fileEntry(2, "00:00:00.000", "Other");
        area.setChapters(other);
        RecordingPresenter presenter;
        presenter.fileAnswers << output;
        PresenterScope scope(&presenter);
        QMetaObject::invokeMethod(area.tab.get(), "on_importChapterPushButton_clicked");
        QVERIFY(area.tab->chapterGrabber());
        // The spy is attached after the analyser has started. This works as long as finished comes
        // from the event loop that wait() runs; one emitted during the click would be missed and
        // the wait would time out.
        QSignalSpy done(area.tab->chapterGrabber(), &Analyser::finished);
        QVERIFY(done.wait(TestTimeouts::ms(30000)));
        QCOMPARE(area.chapters().split(" ### "),
                 (QStringList{other, fileEntry(1, "00:00:00.000", "Anfang"),
                              fileEntry(1, "00:00:00.400", "Zweiter Teil; mit \"Zeichen\"")}));
    }

    // A container without chapters leaves the list as it was.
    void containerWithoutChapters()
    {
        const QString mediaInfo = QStandardPaths::findExecutable("mediainfo");
        REQUIRE_TOOLS("mediainfo");
        ChapterArea area;
        area.model.setValue(QStringLiteral("pathToMediaInfo"), mediaInfo);
        area.tab->setVideoStream(area.stream(filmPath, {{"Length", "00:00:01.000"}}));
        area.setChapters(fileEntry(1, "00:00:00.000", "Kept"));
        MessageRecorder messages;
        // Two generated frames are enough, as only the absence of chapters matters.
        const QString clip = TestMedia::makeClip(
            "nochapters.mkv", {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=5", "-frames:v", "2", "-c:v", "ffv1"});
        QVERIFY(!clip.isEmpty());
        area.tab->grabChaptersWithMediaInfo(clip);
        QSignalSpy done(area.tab->chapterGrabber(), &Analyser::finished);
        QVERIFY(done.wait(TestTimeouts::ms(30000)));
        QCOMPARE(area.chapters(), fileEntry(1, "00:00:00.000", "Kept"));
        // The list alone would also be unchanged if nothing had run, so the error is checked as
        // well.
        QVERIFY(!messages.containing(ERROR, "No chapter could be read from").isEmpty());
    }
};

// The Q_OBJECT class is defined in this .cpp file, so its moc output has to be included after it,
// under the name of the file.
QTEST_MAIN(tst_ChapterFiles)
#include "tst_chapterfiles.moc"
