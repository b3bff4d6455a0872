/*
 * Checks, mostly byte for byte, how text files are saved, appended to and read, and how XML
 * documents and DataNode trees end up on disk. All cases share one temporary folder; initTestCase
 * makes its "program" subfolder the program folder, so paths starting with ./ lead there. The
 * encoding cases prepare or inspect files through raw byte helpers instead of the functions under
 * test, so that matching mistakes in saving and reading cannot cancel out. Where reports matter, a
 * MessageRecorder is created before the call and its texts are compared by message type.
 */
#include "core/helpers/TextFiles.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"
#include "platform/Paths.h"
#include "support/FileSizeLimit.h"
#include "support/MessageRecorder.h"

#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>


namespace {

// A file that cannot be opened gives the text <missing> rather than an empty array, so a
// comparison with empty content cannot pass just because the file is absent.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// WriteOnly truncates, so earlier content is gone. The file object closes on return, which flushes
// its buffer before the caller looks at the file.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}


// The UTF-8 byte order mark. Saving is expected to put it in front of some endings, and reading to
// drop it again.
const QByteArray utf8Mark("\xEF\xBB\xBF");


} // namespace

class TestTextFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void saveTextToByEnding_data();
    void saveTextToByEnding();
    void saveTextToReplacesAndResolvesRelativePaths();
    void emptyTextLeavesFileAlone();
    void failedSaveKeepsOldFile();
    void unwritableFolderFails();
    void appendTextTo();
    void appendFailures();
    void readTextFrom_data();
    void readTextFrom();
    void readMissingFileReportsIt();
    void saveXmlToIndentsByOne();
    void dataNodeTree();

private:
    // Only joins the name to the folder and creates nothing, so a name with a subfolder needs that
    // folder to be made first.
    QString path(const QString &name) const { return m_folder.filePath(name); }
    // Lives as long as the test object and is then deleted with its contents. Files of one case
    // are still there for the next, so the cases use different file names; appendTextTo, for one,
    // needs debug.txt not to exist yet.
    QTemporaryDir m_folder;
};

void TestTextFiles::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir().mkpath(path(QStringLiteral("program"))));
    Platform::setProgramFolder(path(QStringLiteral("program")));
}

void TestTextFiles::cleanupTestCase()
{
    // The folder set in initTestCase is deleted with the test object, so the global setting must
    // not go on pointing into it.
    Platform::setProgramFolder(QString());
}

// The ending alone, in any letter case, decides the form of the file. The two flags are
// independent: idx has mark, CR LF and local code page together, while ttxt has none of them and
// is plain UTF-8 with LF.
void TestTextFiles::saveTextToByEnding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("markAndCrLf");
    QTest::addColumn<bool>("localCodePage");
    QTest::newRow("plain text") << "notes.txt" << true << false;
    QTest::newRow("xml") << "settings.xml" << true << false;
    QTest::newRow("no ending") << "jobs" << true << false;
    QTest::newRow("avisynth script") << "script.avs" << false << true;
    QTest::newRow("upper-case script") << "SCRIPT.AVS" << false << true;
    QTest::newRow("meta") << "a.meta" << false << true;
    QTest::newRow("qp") << "a.qp" << false << true;
    QTest::newRow("d2v mixed case") << "a.D2v" << false << true;
    QTest::newRow("idx") << "a.idx" << true << true;
    QTest::newRow("timed text") << "a.ttxt" << false << false;
}

void TestTextFiles::saveTextToByEnding()
{
    QFETCH(QString, name);
    QFETCH(bool, markAndCrLf);
    QFETCH(bool, localCodePage);
    // Mixes CR LF and LF on purpose. Replacing each LF by CR LF without first reducing the pairs
    // would turn the first line end into CR CR LF.
    const QString text = QStringLiteral("line 1\r\nline \u00E4\nend");
    QCOMPARE(::saveTextTo(text, path(name)), 0);

    QString expectedText = QStringLiteral("line 1\nline \u00E4\nend");
    if (markAndCrLf)
        expectedText.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QByteArray expected = markAndCrLf ? utf8Mark : QByteArray();
    // The code page is asked for at run time, since it depends on the machine. Under a UTF-8
    // locale both branches give the same bytes.
    expected += localCodePage ? QTextCodec::codecForLocale()->fromUnicode(expectedText) : expectedText.toUtf8();
    if (expected.startsWith(utf8Mark + utf8Mark))
        expected.remove(0, utf8Mark.size()); // a locale codec never adds a second mark
    QCOMPARE(readBytes(path(name)), expected);
}

void TestTextFiles::saveTextToReplacesAndResolvesRelativePaths()
{
    const QString target = path(QStringLiteral("program/job.txt"));
    // The old content is longer than the new one, so a save that overwrote without truncating
    // would leave a tail behind.
    QVERIFY(writeBytes(target, "a much longer old content than the new one"));
    MessageRecorder spy;
    QCOMPARE(::saveTextTo(QStringLiteral("new"), QStringLiteral("./job.txt")), 0);
    QCOMPARE(readBytes(target), utf8Mark + "new");
    // The first message repeats the path as it was passed in, the last one names the resolved
    // file.
    QCOMPARE(spy.texts(TOOLS).first(), QStringLiteral("save text to: ./job.txt"));
    QCOMPARE(spy.texts(TOOLS).last(), QStringLiteral(" saved text to: ") + target);
}

// Empty text counts as success, with result 0, but must not truncate the file. Only a PROCESSING
// message tells that nothing was written.
void TestTextFiles::emptyTextLeavesFileAlone()
{
    const QString target = path(QStringLiteral("keep.txt"));
    QVERIFY(writeBytes(target, "old"));
    MessageRecorder spy;
    QCOMPARE(::saveTextTo(QString(), target), 0);
    QCOMPARE(readBytes(target), QByteArray("old"));
    QCOMPARE(spy.texts(PROCESSING),
             QStringList{QStringLiteral("Nothing to do,.. saveTextTo %1 called with empty text").arg(target)});
}

// A write that fails half-way (here: the file-size limit, as on a full disk)
// is a failure, and the old file stays as it was.
void TestTextFiles::failedSaveKeepsOldFile()
{
    const QString target = path(QStringLiteral("profile.xml"));
    QVERIFY(writeBytes(target, "old settings"));
    MessageRecorder spy;
    int result = 0;
    {
        // The block confines the limit to the save itself, so the comparisons below run without
        // it. The 4096 characters are far above the 16 allowed, so the write cannot complete.
        FileSizeLimit limit(16);
        result = ::saveTextTo(QString(4096, QLatin1Char('x')), target);
    }
    QCOMPARE(result, -1);
    QCOMPARE(readBytes(target), QByteArray("old settings"));
    QCOMPARE(spy.texts(ERROR), QStringList{QStringLiteral("Failed to saveTextTo %1").arg(target)});
    // The pattern and the Hidden flag would also find a leftover whose name begins with
    // profile.xml, so a failed save has to clean up any such file.
    QCOMPARE(QDir(m_folder.path()).entryList(QStringList{QStringLiteral("profile.xml*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("profile.xml")});
}

void TestTextFiles::unwritableFolderFails()
{
    // This folder is never created: saveTextTo must report the failure and not create missing
    // parent folders.
    const QString target = path(QStringLiteral("missing-folder/x.txt"));
    MessageRecorder spy;
    QCOMPARE(::saveTextTo(QStringLiteral("x"), target), -1);
    QCOMPARE(spy.texts(ERROR), QStringList{QStringLiteral("Failed to saveTextTo %1").arg(target)});
    QVERIFY(!QFileInfo::exists(target));
}

// Appending creates the file when needed and writes plain UTF-8, with no mark and with line ends
// kept as given, even when LF and CR LF are mixed. It also stays silent: not one message may be
// sent.
void TestTextFiles::appendTextTo()
{
    const QString target = path(QStringLiteral("debug.txt"));
    MessageRecorder spy;
    QCOMPARE(::appendTextTo(QStringLiteral("a\n"), target), 0);
    QCOMPARE(::appendTextTo(QStringLiteral("\u00E4\r\n"), target), 0);
    QCOMPARE(::appendTextTo(QString(), target), 0);
    QCOMPARE(readBytes(target), QByteArray("a\n\xC3\xA4\r\n"));
    QCOMPARE(spy.count(), 0);
}

void TestTextFiles::appendFailures()
{
    QCOMPARE(::appendTextTo(QStringLiteral("x"), QString()), -1);
    // Empty text wins over the bad path: with nothing to write, even an empty path is a success.
    QCOMPARE(::appendTextTo(QString(), QString()), 0);
    QCOMPARE(::appendTextTo(QStringLiteral("x"), m_folder.path()), -1);

    const QString target = path(QStringLiteral("report.txt"));
    QVERIFY(writeBytes(target, "old"));
    int result = 0;
    {
        // The file already holds 3 bytes, so 100 more cannot fit into 8. An incomplete append must
        // give -1; how much of it reached the file is left open.
        FileSizeLimit limit(8);
        result = ::appendTextTo(QString(100, QLatin1Char('x')), target);
    }
    QCOMPARE(result, -1);
}

void TestTextFiles::readTextFrom_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("expected");
    QTest::newRow("utf-8 with mark") << (utf8Mark + "x\xC3\xA4") << "auto" << QStringLiteral("x\u00E4");
    // The length is given because the data contains zero bytes, at which the array would otherwise
    // end. FF FE marks little-endian UTF-16, then 78 00 is x and E4 00 is ä.
    QTest::newRow("utf-16 with mark") << QByteArray("\xFF\xFEx\0\xE4\0", 6) << "auto" << QStringLiteral("x\u00E4");
    QTest::newRow("utf-16 by name") << QByteArray("x\0\xE4\0", 4) << "UTF-16LE" << QStringLiteral("x\u00E4");
    QTest::newRow("latin-1 by name") << QByteArray("x\xE4") << "ISO-8859-1" << QStringLiteral("x\u00E4");
    // An unknown codec name is not an error: the text is still decoded and the mark still removed.
    QTest::newRow("unknown codec name") << (utf8Mark + "abc") << "no-such-codec" << QStringLiteral("abc");
    QTest::newRow("empty file") << QByteArray() << "auto" << QString();
}

void TestTextFiles::readTextFrom()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, codec);
    QFETCH(QString, expected);
    const QString target = path(QStringLiteral("program/read me.txt"));
    QVERIFY(writeBytes(target, bytes));
    QCOMPARE(::readTextFrom(target, codec), expected);
    QCOMPARE(::readTextFrom(QLatin1Char('"') + target + QLatin1Char('"'), codec), expected);
    QCOMPARE(::readTextFrom(QStringLiteral("./read me.txt"), codec), expected);
    QCOMPARE(::readTextFrom(QStringLiteral(".\\read me.txt"), codec), expected);
}

void TestTextFiles::readMissingFileReportsIt()
{
    MessageRecorder spy;
    // The result is the same as for an empty file, so only the ERROR message, with the resolved
    // path, tells the two apart.
    QCOMPARE(::readTextFrom(QStringLiteral("./nothing.txt")), QString());
    QCOMPARE(spy.texts(ERROR),
             QStringList{QStringLiteral("couldn't find: ") + path(QStringLiteral("program/nothing.txt"))});
}

void TestTextFiles::saveXmlToIndentsByOne()
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("VidraxModel"));
    document.appendChild(root);
    QDomElement field = document.createElement(QStringLiteral("field"));
    root.appendChild(field);
    field.appendChild(document.createElement(QStringLiteral("value")));
    const QString target = path(QStringLiteral("model.xml"));
    QCOMPARE(::saveXmlTo(document, target), 0);
    // Each level is indented by one more blank. The .xml ending also brings the mark and CR LF, so
    // the line ends of the document are converted on saving.
    QCOMPARE(readBytes(target), utf8Mark + "<VidraxModel>\r\n <field>\r\n  <value/>\r\n </field>\r\n</VidraxModel>\r\n");
}

void TestTextFiles::dataNodeTree()
{
    // The root is on the stack and owns the nodes created below through their parent pointers, so
    // none of them is deleted by hand.
    DataNode root(QStringLiteral("Input"), QStringLiteral("/m/a.mkv"));
    auto *video = new DataNode(QStringLiteral("Video"), &root);
    new DataNode(QStringLiteral("Frame rate"), QStringLiteral("25.000"), video);
    // An empty name or value is left out as an attribute, not written as an empty one. This node
    // lacks the name, Video lacks the value.
    new DataNode(QString(), QStringLiteral("unnamed"), video);
    new QObject(video); // not information: not written
    new DataNode(QStringLiteral("Title <&\">"), &root);

    const QString text = ::dataNodeToXml(&root);
    // The comparison stops before the attributes because QDom does not keep their order and the
    // root has two. Video has just one, so its whole tag can be compared.
    QVERIFY(text.startsWith(QLatin1String("<!DOCTYPE DataNode>\n<input_data ")));
    QVERIFY(text.contains(QLatin1String("\n <input_data name=\"Video\">\n  <input_data ")));

    const QString target = path(QStringLiteral("Crash.xml"));
    MessageRecorder spy;
    QCOMPARE(::saveDataNode(&root, target), 0);
    QCOMPARE(spy.texts(INFO).first(), QStringLiteral("saving dataNode to: ") + target);

    QDomDocument document;
    // Reading back through readTextFrom removes the mark, and parsing undoes the escaping, so the
    // title with <, & and a quote must come out unchanged at the end.
    QVERIFY(document.setContent(::readTextFrom(target)));
    QCOMPARE(document.doctype().name(), QStringLiteral("DataNode"));
    const QDomElement input = document.documentElement();
    QCOMPARE(input.tagName(), QStringLiteral("input_data"));
    QCOMPARE(input.attribute(QStringLiteral("name")), QStringLiteral("Input"));
    QCOMPARE(input.attribute(QStringLiteral("value")), QStringLiteral("/m/a.mkv"));
    const QDomElement videoElement = input.firstChildElement();
    QCOMPARE(videoElement.attribute(QStringLiteral("name")), QStringLiteral("Video"));
    QVERIFY(!videoElement.hasAttribute(QStringLiteral("value")));
    // Frame rate and the unnamed node; the plain QObject child must not be counted.
    QCOMPARE(videoElement.childNodes().count(), 2);
    QCOMPARE(videoElement.firstChildElement().attribute(QStringLiteral("value")), QStringLiteral("25.000"));
    const QDomElement unnamed = videoElement.lastChildElement();
    QVERIFY(!unnamed.hasAttribute(QStringLiteral("name")));
    QCOMPARE(unnamed.attribute(QStringLiteral("value")), QStringLiteral("unnamed"));
    QCOMPARE(input.lastChildElement().attribute(QStringLiteral("name")), QStringLiteral("Title <&\">"));
}

QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
