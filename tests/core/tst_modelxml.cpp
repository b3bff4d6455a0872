/*
 * Checks how a model is written to XML and read back: the order of elements, the version stamp,
 * the two file layouts, the result codes and what a failed save leaves behind. A test fills a
 * TestModel, has toXml() build a document, saves it with saveTextTo() or saveXmlTo() and hands the
 * file or an element to fromXml(); others start from XML put together by modelFile(). The two
 * flags of fromXml() turn on the version check and make the values read the new defaults. The
 * tests share one temporary folder, in which they use different file names, and the version table
 * entry that initTestCase() adds before they run.
 */
#include "ModelTestSupport.h"

#include "core/helpers/TextFiles.h"
#include "core/model/ModelXml.h"
#include "core/tables/ResourceTables.h"
#include "support/FileSizeLimit.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>


namespace {

// Wraps the children in a single model element. The arguments go into the markup unescaped, so
// they must already be valid XML. The default version equals the table entry made in
// initTestCase(), which makes a file current unless a test passes another one.
QByteArray modelFile(const QByteArray &children, const QByteArray &name = "TestModel",
                     const QByteArray &version = "140212")
{
    return "<VidraxModel name=\"" + name + "\" version=\"" + version + "\">\n" + children + "</VidraxModel>\n";
}

// Returns the names in document order, unsorted, so that comparing them checks the order of
// writing as well.
QStringList dataNames(const QDomElement &element)
{
    QStringList names;
    for (QDomElement data = element.firstChildElement(); !data.isNull(); data = data.nextSiblingElement())
        names << data.attribute("name");
    return names;
}

} // namespace

class TestModelXml : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void elementOrderAndEmptyValues();
    void emptyRootNameIsRefused();
    void versionFollowsTheTable();
    void roundTripIsByteForByte();
    void stableTextSortsAttributes();
    void readVersionMismatch_data();
    void readVersionMismatch();
    void preferBitrateSkipsTargetSize_data();
    void preferBitrateSkipsTargetSize();
    void layoutIsToldByTheDocumentElement();
    void wrongModelAppliesNothing();
    void fileErrors();
    void setDefaultAnnouncesNothingMore();
    void excludedFieldsNeitherWrittenNorRead();
    void missingValueAttributeAppliesEmptyText();
    void unknownNamesAreSkipped();
    void failedSaveKeepsTheOldFile();

private:
    // Deletes the folder with all files in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestModelXml::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // toXml() looks up the version by model name in this shared table, so the entry must be there
    // before the first model is written.
    modelVersions.insert("TestModel", "140212");
}

void TestModelXml::elementOrderAndEmptyValues()
{
    TestModel model;
    // TestModel comes with fields of its own. They are dropped so that only the five added here
    // are written.
    model.clear();
    model.addStringField("b", "x");
    model.addStringField("A", "   ");
    model.addStringField("subPixelPrecision", "7");
    model.addStringField("c", QString());
    model.addBoolField("a", true);
    QDomDocument document;
    const QDomElement element = model.toXml(QString(), document);
    // toXml() appends the element to the document and also returns it. Comparing DOM elements asks
    // whether they are the same node, not whether they look alike.
    QCOMPARE(document.documentElement(), element);
    QCOMPARE(element.tagName(), QString("VidraxModel"));
    QCOMPARE(element.attribute("name"), QString("TestModel"));
    // The fields were added as b, A, subPixelPrecision, c, a, so this order comes from sorting the
    // names and not from insertion.
    QCOMPARE(dataNames(element), (QStringList{"A", "a", "b", "c", "subPixelPrecision"}));
    // The first child is "A", which holds three blanks. Text that trims to nothing is written with
    // no value attribute at all, not with an empty one.
    const QDomElement blank = element.firstChildElement();
    QVERIFY(!blank.hasAttribute("value"));
    QCOMPARE(blank.nextSiblingElement().attribute("value"), QString("true"));
}

void TestModelXml::emptyRootNameIsRefused()
{
    TestModel model(nullptr, QString());
    QDomDocument document;
    MessageRecorder log;
    // An empty argument means the model's own name, and this model was built with an empty one as
    // well, so nothing is left to name the element by.
    QVERIFY(model.toXml(QString(), document).isNull());
    // A refusal leaves the document untouched, which lets the same document serve for the next
    // call.
    QVERIFY(document.firstChild().isNull());
    QCOMPARE(log.texts(ERROR), QStringList{"ModelVersion toXml empty root name!"});
    // A root name of its own serves.
    QCOMPARE(model.toXml("Named", document).attribute("name"), QString("Named"));
}

void TestModelXml::versionFollowsTheTable()
{
    TestModel model;
    // The version is "1" until the model is first written. toXml() then stamps the element from
    // the table and updates the model itself.
    QCOMPARE(model.version(), QString("1"));
    QDomDocument document;
    QCOMPARE(model.toXml(QString(), document).attribute("version"), QString("140212"));
    QCOMPARE(model.version(), QString("140212"));
    TestModel unknown(nullptr, "NotInTable");
    QDomDocument other;
    // A name without a table entry still gets written, with an empty version.
    QCOMPARE(unknown.toXml(QString(), other).attribute("version"), QString());
}

void TestModelXml::roundTripIsByteForByte()
{
    TestModel model;
    model.addStringField("text", QString());
    model.addBoolField("flag", false);
    // Quotes, markup characters, an apostrophe and letters outside ASCII put both the escaping and
    // the encoding to the test in the byte comparison below.
    model.setValue("title", QString::fromUtf8("He said \"hi\" & <ok> ünïcode 'x'"));
    model.setValue("count", 7);
    model.setValue("mode", "c");
    model.setValue("flag", true);
    const QString first = m_dir.filePath("first.xml");
    const QString second = m_dir.filePath("second.xml");
    QDomDocument document;
    model.toXml(QString(), document);
    QCOMPARE(saveTextTo(ModelXml::xmlText(document), first), 0);

    TestModel copy;
    // The field starts with text although the file holds no value for it, so the loop below also
    // shows that a missing attribute empties a field.
    copy.addStringField("text", "will be emptied? no: absent value keeps it empty");
    copy.addBoolField("flag", false);
    QCOMPARE(copy.fromXml(first, true, false), int(ModelXml::Applied));
    // Both sides are trimmed because a blank value is written without its attribute and reads back
    // as empty text.
    for (const QString &name : model.fieldNames())
        QCOMPARE(copy.getValue(name).toString().trimmed(), model.getValue(name).toString().trimmed());
    QDomDocument again;
    copy.toXml(QString(), again);
    QCOMPARE(saveTextTo(ModelXml::xmlText(again), second), 0);
    // Saving what was just read yields the same bytes, so loading and storing without an edit does
    // not alter a file.
    QCOMPARE(readAll(second), readAll(first));

    // The file begins with the UTF-8 byte order mark and has CRLF line ends, while xmlText()
    // itself ends lines with a bare line feed, as stableTextSortsAttributes() shows; saveTextTo()
    // adds both. Double quotes are escaped in the value and apostrophes are not.
    const QByteArray expected = "\xEF\xBB\xBF<VidraxModel name=\"TestModel\" version=\"140212\">\r\n"
                                " <VidraxData name=\"count\" value=\"7\"/>\r\n"
                                " <VidraxData name=\"flag\" value=\"true\"/>\r\n"
                                " <VidraxData name=\"mode\" value=\"c\"/>\r\n"
                                " <VidraxData name=\"text\"/>\r\n"
                                " <VidraxData name=\"title\" value=\"He said &quot;hi&quot; &amp; &lt;ok&gt; "
                                + QString::fromUtf8("ünïcode").toUtf8() + " 'x'\"/>\r\n"
                                "</VidraxModel>\r\n";
    QCOMPARE(readAll(first), expected);

    // The document library's own serialiser reads back to the same values.
    const QString viaDom = m_dir.filePath("dom.xml");
    QCOMPARE(saveXmlTo(document, viaDom), 0);
    TestModel third;
    third.addStringField("text", QString());
    third.addBoolField("flag", false);
    QCOMPARE(third.fromXml(viaDom, false, false), 0);
    // The title is the value that depends on escaping, and the two serialisers need not escape it
    // in the same way to read back alike.
    QCOMPARE(third.getString("title"), model.getString("title"));
}

void TestModelXml::stableTextSortsAttributes()
{
    QDomDocument document;
    QDomElement root = document.createElement("r");
    // The attributes are set in the order z, a, m. Qt's DOM does not promise to keep any order, so
    // stable output needs the names sorted when the text is made.
    root.setAttribute("z", "1");
    root.setAttribute("a", "2");
    root.setAttribute("m", "3\n");
    document.appendChild(root);
    QDomElement child = document.createElement("c");
    child.appendChild(document.createTextNode("t<"));
    root.appendChild(child);
    // The line feed must be written as a character reference, because a parser turns a literal one
    // in an attribute into a blank. The element with text stays on one line, since a break or
    // indent inside it would become part of that text.
    QCOMPARE(ModelXml::xmlText(document), QString("<r a=\"2\" m=\"3&#10;\" z=\"1\">\n <c>t&lt;</c>\n</r>\n"));
    QDomDocument parsed;
    QVERIFY(parsed.setContent(ModelXml::xmlText(document)));
    QCOMPARE(parsed.documentElement().attribute("m"), QString("3\n"));
}

void TestModelXml::readVersionMismatch_data()
{
    QTest::addColumn<bool>("checkVersion");
    QTest::addColumn<int>("resaves");
    // One resave is expected where the version is checked and differs; without the check the old
    // file is read silently.
    QTest::newRow("checked") << true << 1;
    QTest::newRow("not checked") << false << 0;
}

void TestModelXml::readVersionMismatch()
{
    QFETCH(bool, checkVersion);
    QFETCH(int, resaves);
    const QString path = m_dir.filePath("old.xml");
    // The file carries version "1" while the table says 140212.
    QVERIFY(writeFile(path, modelFile(" <VidraxData name=\"count\" value=\"5\"/>\n <VidraxData name=\"mode\" value=\"b\"/>\n",
                              "TestModel", "1")));
    TestModel model;
    // Both signals write into one list, which records their order relative to each other. Two
    // separate spies would only count them.
    QStringList order;
    connect(&model, &VidraxModel::changed, this, [&order] { order << "changed"; });
    connect(&model, &VidraxModel::resave, this, [&order](const QString &name) { order << "resave " + name; });
    QCOMPARE(model.fromXml(path, checkVersion, false), 0);
    QCOMPARE(order.count("resave TestModel"), resaves);
    if (resaves)
        QCOMPARE(order.last(), QString("resave TestModel")); // after every value
    // Each value that changes is announced once: count goes from 3 to 5, and mode becomes "b".
    QCOMPARE(order.count("changed"), 2);
    // After reading, the model has the version from the table and not the one in the file, with or
    // without the check.
    QCOMPARE(model.version(), QString("140212"));
}

void TestModelXml::preferBitrateSkipsTargetSize_data()
{
    QTest::addColumn<QString>("prefer");
    QTest::addColumn<QString>("targetSize");
    // Only the exact text "true" makes reading pass over targetSize, which then keeps its 0.
    // "True" in the next row does not count, so the stored 700 is applied.
    QTest::newRow("true") << "true" << "0";
    QTest::newRow("True") << "True" << "700";
}

void TestModelXml::preferBitrateSkipsTargetSize()
{
    QFETCH(QString, prefer);
    QFETCH(QString, targetSize);
    TestModel model;
    model.addStringField("preferBitrate", "false");
    model.addStringField("targetSize", "0");
    QDomDocument document;
    QVERIFY(document.setContent(modelFile(" <VidraxData name=\"preferBitrate\" value=\"" + prefer.toUtf8()
                                          + "\"/>\n <VidraxData name=\"targetSize\" value=\"700\"/>\n")));
    // This overload takes the model element itself, so no file is involved.
    QCOMPARE(model.fromXml(document.documentElement(), false, false), 0);
    QCOMPARE(model.getString("targetSize"), targetSize);
}

void TestModelXml::layoutIsToldByTheDocumentElement()
{
    // Two layouts are read: a document element that is the model itself, and a profile element
    // holding several models, from which the one bearing the model's name is taken.
    const QByteArray single = modelFile(" <VidraxData name=\"count\" value=\"9\"/>\n");
    const QByteArray profile = "<VidraxGlobalProfile>\n"
                               " <VidraxModel name=\"Other\" version=\"1\"/>\n"
                               " <VidraxModel name=\"TestModel\" version=\"140212\">\n"
                               "  <VidraxData name=\"count\" value=\"8\"/>\n"
                               " </VidraxModel>\n"
                               "</VidraxGlobalProfile>\n";
    const QByteArray profileWithout = "<VidraxGlobalProfile>\n <VidraxModel name=\"Other\" version=\"1\"/>\n"
                                      "</VidraxGlobalProfile>\n";
    QDir(m_dir.path()).mkpath("profiles/video/x264");
    QDir(m_dir.path()).mkpath("profiles/global");
    // A video profile whose name holds "global" is one model's file.
    const QString videoProfile = m_dir.filePath("profiles/video/x264/global-hq.xml");
    const QString globalProfile = m_dir.filePath("profiles/global/mine.xml");
    // This profile lies outside the "global" folder. Together with the video profile above, it
    // shows that neither the folder nor the file name decides how a file is read.
    const QString elsewhere = m_dir.filePath("profile-elsewhere.xml");
    QVERIFY(writeFile(videoProfile, single));
    QVERIFY(writeFile(globalProfile, profileWithout));
    QVERIFY(writeFile(elsewhere, profile));

    TestModel model;
    QCOMPARE(model.fromXml(videoProfile, false, false), 0);
    QCOMPARE(model.getInt("count"), 9);
    // The two files hold different counts, 9 and 8, so each successful read shows in the value.
    QCOMPARE(model.fromXml(elsewhere, false, false), 0);
    QCOMPARE(model.getInt("count"), 8);
    MessageRecorder log;
    // A profile without this model gets a result code of its own and is no error: INTERNALS is the
    // only kind of message allowed, and count keeps the 8 from the read before.
    QCOMPARE(model.fromXml(globalProfile, false, false), int(ModelXml::NotInProfile));
    QVERIFY(log.texts(~MessageTypes(INTERNALS)).isEmpty());
    QCOMPARE(model.getInt("count"), 8);
}

void TestModelXml::wrongModelAppliesNothing()
{
    const QString path = m_dir.filePath("wrong.xml");
    QVERIFY(writeFile(path, modelFile(" <VidraxData name=\"count\" value=\"9\"/>\n", "SomeOtherModel")));
    TestModel model;
    QSignalSpy spy(&model, &VidraxModel::changed);
    MessageRecorder log;
    // A file holding one model under another name is an error, unlike a profile that merely lacks
    // the model. The name is checked before values are applied, so count keeps its 3 and nothing
    // is announced, although the version check and the defaults flag are both on.
    QCOMPARE(model.fromXml(path, true, true), int(ModelXml::WrongModel));
    QCOMPARE(model.getInt("count"), 3);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(log.texts(ERROR),
             QStringList{"No element TestModel found!\r\nThis might be connected to an old Vidrax defaults file.\r\n"
                         "Reset the defaults: Config → Defaults → Reset All.\r\n"
                         "If the problem persists contact the author."});
}

void TestModelXml::fileErrors()
{
    TestModel model;
    MessageRecorder log;
    const QString missing = m_dir.filePath("missing.xml");
    QCOMPARE(model.fromXml(missing, false, false), int(ModelXml::NoFile));
    QVERIFY(log.texts(ERROR).contains("There exists no file named: " + missing));

    // A folder exists but cannot be opened as a file.
    QCOMPARE(model.fromXml(m_dir.path(), false, false), int(ModelXml::CannotOpen));
    QVERIFY(log.texts(ERROR).contains("Couldn't open: " + m_dir.path()));

    const QString broken = m_dir.filePath("broken.xml");
    // Both elements are left open, so parsing fails although the line with count is readable by
    // itself. The model must not take the 9, which means values are applied only from a document
    // that parsed as a whole.
    QVERIFY(writeFile(broken, "<VidraxModel name=\"TestModel\">\n<VidraxData name=\"count\" value=\"9\">\n"));
    QCOMPARE(model.fromXml(broken, false, false), int(ModelXml::NotXml));
    const QStringList errors = log.texts(ERROR);
    // Only the beginning is compared, because the position and the reason come from Qt's parser.
    QVERIFY(errors.last().startsWith("Found no xml structure in " + broken + ", at line "));
    QCOMPARE(model.getInt("count"), 3);
}

void TestModelXml::setDefaultAnnouncesNothingMore()
{
    TestModel model;
    QDomDocument document;
    QVERIFY(document.setContent(modelFile(" <VidraxData name=\"count\" value=\"3\"/>\n"
                                          " <VidraxData name=\"mode\" value=\"b\"/>\n")));
    QSignalSpy spy(&model, &VidraxModel::changed);
    // The last flag also turns the values read into defaults. That step must not emit changed
    // again: count already was 3, so mode accounts for the only signal.
    QCOMPARE(model.fromXml(document.documentElement(), false, true), 0);
    QCOMPARE(model.getDefault("count").toString(), QString("3"));
    QCOMPARE(model.getDefault("mode").toString(), QString("b"));
    QCOMPARE(spy.count(), 1); // only mode changed its value
}

void TestModelXml::excludedFieldsNeitherWrittenNorRead()
{
    TestModel model;
    // Exclusion works in both directions: the field is left out when writing, and a stored value
    // for it is passed over when reading, still with result 0.
    model.addExcludedFields({"count"});
    QDomDocument document;
    QCOMPARE(dataNames(model.toXml(QString(), document)), (QStringList{"mode", "title"}));
    QDomDocument stored;
    QVERIFY(stored.setContent(modelFile(" <VidraxData name=\"count\" value=\"9\"/>\n")));
    QCOMPARE(model.fromXml(stored.documentElement(), false, false), 0);
    QCOMPARE(model.getInt("count"), 3);
}

void TestModelXml::missingValueAttributeAppliesEmptyText()
{
    TestModel model;
    model.setValue("mode", "b");
    QDomDocument stored;
    QVERIFY(stored.setContent(modelFile(" <VidraxData name=\"title\"/>\n <VidraxData name=\"mode\"/>\n")));
    // A missing attribute is applied as empty text. The title takes it, but mode is a list field,
    // which refuses empty text and keeps "b"; that refusal does not change the result.
    QCOMPARE(model.fromXml(stored.documentElement(), false, false), 0);
    QVERIFY(model.getString("title").isEmpty());
    QCOMPARE(model.getString("mode"), QString("b"));
}

void TestModelXml::unknownNamesAreSkipped()
{
    TestModel model;
    QDomDocument stored;
    // An unknown name, a value out of range and a good value follow each other, so the new title
    // proves that reading went on past the first two.
    QVERIFY(stored.setContent(modelFile(" <VidraxData name=\"gone\" value=\"1\"/>\n"
                                        " <VidraxData name=\"count\" value=\"11\"/>\n"
                                        " <VidraxData name=\"title\" value=\"after\"/>\n")));
    MessageRecorder log;
    // The result 0 says that the model was found and read, not that every value was accepted.
    QCOMPARE(model.fromXml(stored.documentElement(), false, false), 0);
    QVERIFY(log.texts(INTERNALS).contains("TestModel fieldPropertyNames->found no field: gone"));
    QCOMPARE(model.getInt("count"), 3); // refused, reading goes on
    QCOMPARE(model.getString("title"), QString("after"));
}

void TestModelXml::failedSaveKeepsTheOldFile()
{
    const QString path = m_dir.filePath("TestModelDefaults.xml");
    TestModel model;
    QDomDocument document;
    model.toXml(QString(), document);
    QCOMPARE(saveXmlTo(document, path), 0);
    const QByteArray before = readAll(path);

    // The long title makes the second document larger than the first, so a partly written file
    // could not pass for the old one.
    model.setValue("title", QString(4096, QLatin1Char('x')));
    QDomDocument larger;
    model.toXml(QString(), larger);
    int result = 0;
    {
        // The block ends the life of the limit object before the file is read back and compared.
        FileSizeLimit limit(16);
        result = saveXmlTo(larger, path);
    }
    QCOMPARE(result, -1);
    // Equal bytes rule out a save that empties or overwrites the target before the new text is
    // completely written.
    QCOMPARE(readAll(path), before);
    TestModel reread;
    QCOMPARE(reread.fromXml(path, false, false), 0);
    // The initial title "t" comes back, and not the run of x that failed to be saved.
    QCOMPARE(reread.getString("title"), QString("t"));
}

QTEST_GUILESS_MAIN(TestModelXml)
#include "tst_modelxml.moc"
