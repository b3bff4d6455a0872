#include "core/helpers/Languages.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"

#include "support/MessageRecorder.h"

#include <QSignalSpy>
#include <QtTest>

class TestLanguages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void sameLanguage_data();
    void sameLanguage();
    void listContains();
    void emptyListSendsNothing();

    void shortForThree_data();
    void shortForThree();
    void shortForWrongLengthLogs();

    void longForTwo_data();
    void longForTwo();
    void longForUnknownLogs();

private:
    QStringList m_savedLanguages;
};

void TestLanguages::initTestCase()
{
    m_savedLanguages = languages;
    // Entries in the shapes of the languages table, including a name with a
    // comma, a name with a hyphen and one code shared by two entries.
    languages = QStringList{"Croatian (scr/hrv - hr)", "English (eng - en)", "German (ger/deu - de)",
                            "Greek, Modern (gre/ell - el)", "Raeto-Romance (roh - rm)",
                            "Serbo-Croatian (scr - sh)", "  Welsh (wel - cy)  "};
}

void TestLanguages::cleanupTestCase()
{
    languages = m_savedLanguages;
}

void TestLanguages::sameLanguage_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("descriptor and two-letter") << "German (ger/deu - de)" << "de" << true;
    QTest::newRow("descriptor and bibliographic") << "German (ger/deu - de)" << "ger" << true;
    QTest::newRow("descriptor and terminological") << "German (ger/deu - de)" << "deu" << true;
    QTest::newRow("code before descriptor") << "deu" << "German (ger/deu - de)" << true;
    QTest::newRow("descriptor and bare name") << "German (ger/deu - de)" << "german" << false;
    QTest::newRow("descriptor and itself") << "German (ger/deu - de)" << "german (GER/deu - de)" << true;
    QTest::newRow("case and blanks") << "ENG" << "eng " << true;
    QTest::newRow("three and two letters") << "eng" << "en" << false;
    QTest::newRow("code pair and code") << "ger/deu" << "deu" << true;
    QTest::newRow("code pair and other code") << "ger/deu" << "fre" << false;
    QTest::newRow("text and empty") << "eng" << "" << false;
    QTest::newRow("both empty") << "" << "  " << true;
    QTest::newRow("hyphen in name") << "Raeto-Romance (roh - rm)" << "roh" << true;
    QTest::newRow("comma in name") << "Greek, Modern (gre/ell - el)" << "ell" << true;
    QTest::newRow("different descriptors") << "English (eng - en)" << "German (ger/deu - de)" << false;
    QTest::newRow("unrelated words") << "english" << "german" << false;
}

void TestLanguages::sameLanguage()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(::sameLanguage(a, b), same);
}

void TestLanguages::listContains()
{
    MessageRecorder spy;
    QVERIFY(languageListContains("deu", {"English (eng - en)", "German (ger/deu - de)", "fre"}));
    QCOMPARE(spy.texts(GUI), QStringList({" comparing English (eng - en) and deu",
                                                 " comparing German (ger/deu - de) and deu", "  found"}));
    QVERIFY(!languageListContains("ita", {"English (eng - en)", "German (ger/deu - de)"}));
}

void TestLanguages::emptyListSendsNothing()
{
    MessageRecorder spy;
    QVERIFY(!languageListContains("eng", {}));
    QVERIFY(spy.entries().isEmpty());
}

void TestLanguages::shortForThree_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shortCode");
    QTest::newRow("single code") << "eng" << "en";
    QTest::newRow("bibliographic") << "ger" << "de";
    QTest::newRow("terminological") << "deu" << "de";
    QTest::newRow("shared code, first entry wins") << "scr" << "hr";
    QTest::newRow("blanks around entry") << "wel" << "cy";
    QTest::newRow("upper case is not found") << "ENG" << "";
    QTest::newRow("unknown") << "xyz" << "";
}

void TestLanguages::shortForThree()
{
    QFETCH(QString, code);
    QFETCH(QString, shortCode);
    QCOMPARE(getShortLanguageTwoForLanguageThree(code), shortCode);
}

void TestLanguages::shortForWrongLengthLogs()
{
    MessageRecorder spy;
    QCOMPARE(getShortLanguageTwoForLanguageThree("en"), QString());
    QCOMPARE(spy.texts(LOG), QStringList({"FOUND NO 2-Language for: en"}));
    QVERIFY(spy.texts(PROCESSING).isEmpty());
}

void TestLanguages::longForTwo_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("bibliographic");
    QTest::addColumn<QString>("longCode");
    QTest::newRow("de bibliographic") << "de" << true << "ger";
    QTest::newRow("de terminological") << "de" << false << "deu";
    QTest::newRow("en flag set") << "en" << true << "eng";
    QTest::newRow("en flag clear") << "en" << false << "eng";
    QTest::newRow("comma in name") << "el" << false << "ell";
    QTest::newRow("blanks around entry") << "cy" << true << "wel";
    QTest::newRow("three letters") << "eng" << true << "";
    QTest::newRow("upper case is not found") << "DE" << true << "";
}

void TestLanguages::longForTwo()
{
    QFETCH(QString, code);
    QFETCH(bool, bibliographic);
    QFETCH(QString, longCode);
    QCOMPARE(getLongLanguageThreeForLanguageTwo(code, bibliographic), longCode);
}

void TestLanguages::longForUnknownLogs()
{
    MessageRecorder spy;
    QCOMPARE(getLongLanguageThreeForLanguageTwo("xx", true), QString());
    QCOMPARE(spy.texts(LOG), QStringList({"FOUND NO 3-Language for: xx"}));
    spy.clear();
    QCOMPARE(getLongLanguageThreeForLanguageTwo("de", true), QString("ger"));
    QCOMPARE(spy.texts(PROCESSING),
             QStringList({"getLongLanguageThreeForLanguageTwo: de", " -> language: ger"}));
    QVERIFY(spy.texts(LOG).isEmpty());
}

QTEST_GUILESS_MAIN(TestLanguages)
#include "tst_languages.moc"
