#include "ModelTestSupport.h"

#include "core/model/ModelXml.h"

#include <QDomDocument>
#include <QtTest>

// Values a stored settings form holds that its fields can't read: each is
// named once, with the value the field keeps (at start-up its built-in
// one); values in any of the forms a field reads are taken silently.
class TestSettingsValues : public QObject
{
    Q_OBJECT

private slots:
    void valuesAreTakenOrNamed_data();
    void valuesAreTakenOrNamed();
    void aValueReadOverAnotherKeepsThatOne();
};

void TestSettingsValues::valuesAreTakenOrNamed_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("named"); // empty: taken without a word

    const QString unread = QStringLiteral("TestModel: the value \"%1\" of %2 can't be read; the built-in value \"%3\" is used.");
    QTest::newRow("switch: true") << "keep" << "true" << "true" << "";
    QTest::newRow("switch: False") << "keep" << "False" << "False" << "";
    QTest::newRow("switch: 1") << "keep" << "1" << "1" << "";
    QTest::newRow("switch: banana") << "keep" << "banana" << "false" << unread.arg("banana", "keep", "false");
    QTest::newRow("switch: yes") << "keep" << "yes" << "false" << unread.arg("yes", "keep", "false");
    QTest::newRow("choice in the list") << "mode" << "c" << "c" << "";
    QTest::newRow("choice in another case") << "mode" << "C" << "c" << "";
    QTest::newRow("choice not in the list") << "mode" << "exe" << "a" << unread.arg("exe", "mode", "a");
    QTest::newRow("number in range") << "count" << "7" << "7" << "";
    QTest::newRow("number out of range") << "count" << "11" << "3" << unread.arg("11", "count", "3");
    QTest::newRow("text") << "title" << "anything" << "anything" << "";
}

// A switch reads only its own words, and a choice not in the list is not
// quietly replaced by the list's first: the user is told of either.
void TestSettingsValues::valuesAreTakenOrNamed()
{
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(QString, held);
    QFETCH(QString, named);
    TestModel model;
    model.addBoolField(QStringLiteral("keep"), false);
    QDomDocument document;
    QVERIFY(document.setContent("<VidraxModel name=\"TestModel\" version=\"140212\">\n <VidraxData name=\""
                                + field.toUtf8() + "\" value=\"" + stored.toUtf8() + "\"/>\n</VidraxModel>\n"));
    MessageRecorder messages;
    QCOMPARE(model.fromXml(document.documentElement(), false, true), 0);
    QCOMPARE(model.getValue(field).toString(), held);
    const QStringList said = messages.containing(ERROR, QStringLiteral("can't be read"));
    if (named.isEmpty())
        QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
    else
        QCOMPARE(said, QStringList{named});
    // An unreadable value never becomes the default a reset goes back to.
    if (!named.isEmpty())
        QCOMPARE(model.getDefault(field).toString(), held);
}

// A profile read over the user's settings leaves a value it can't read as
// the user had it.
void TestSettingsValues::aValueReadOverAnotherKeepsThatOne()
{
    TestModel model;
    model.setValue(QStringLiteral("mode"), QStringLiteral("b"));
    QDomDocument document;
    QVERIFY(document.setContent(QByteArray("<VidraxModel name=\"TestModel\" version=\"140212\">\n"
                                           " <VidraxData name=\"mode\" value=\"exe\"/>\n</VidraxModel>\n")));
    MessageRecorder messages;
    QCOMPARE(model.fromXml(document.documentElement(), false, false), 0);
    QCOMPARE(model.getString(QStringLiteral("mode")), QStringLiteral("b"));
    QCOMPARE(messages.containing(ERROR, QStringLiteral("can't be read")),
             QStringList{QStringLiteral("TestModel: the value \"exe\" of mode can't be read; it stays \"b\".")});
}

QTEST_GUILESS_MAIN(TestSettingsValues)
#include "tst_settingsvalues.moc"
