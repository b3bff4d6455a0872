/*
 * Checks small text helpers: paths, markup, wildcards, tool tip sizes, tool output, versions,
 * sounds, file filters, chapters and rounding. Qt Test fills a table from the slot ending in _data
 * and then runs its partner once per row, so a new case is often just a new row. The path tables
 * need the program folder that initTestCase creates and registers. Slots run in the order of their
 * declaration, which matters for sound: the last sound test expects Qt Multimedia not to be loaded
 * yet. Several helpers change their argument in place, so those tests compare the variable they
 * passed in.
 */
#include "core/ProgramVersion.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "platform/Paths.h"
#include "support/MessageRecorder.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {


// A widget that also takes part in the font size interface, to show that the tree walk hands the
// size to such widgets besides changing their tool tips.
class KeepingWidget : public QWidget, public ToolTipFontSizeKeeper
{
public:
    using QWidget::QWidget;
    void setToolTipFontSize(int size) override { keptSize = size; }
    // Stays at -1 until setToolTipFontSize is called, so a missed call cannot look like a real
    // size.
    int keptSize = -1;
};

// What the plain tip "Hello" becomes at size 9. The size is written twice, in the body without a
// blank after the colon and in the span with one, and the comparison is exact. The number is fixed
// here, so tests using this text must ask for 9.
const QString plainTipDocument = QStringLiteral(
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">"
    "p, li { white-space: pre-wrap; }</style></head>"
    "<body style=\" font-size:9px; font-weight:400; font-style:normal;\">"
    "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-size: 9px;\">Hello</span></p>"
    "</body></html>");

} // namespace

class TestTextHelpers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void relativeToAbsolutePath_data();
    void relativeToAbsolutePath();
    void absolutePathReportsNothingToReplace();
    void absoluteToRelativePath_data();
    void absoluteToRelativePath();
    void markup();
    void wildcards();
    void toolTipFontSize_data();
    void toolTipFontSize();
    void applyFontSizeWalksWidgetTree();
    void toolOutputTexts_data();
    void toolOutputTexts();
    void isVfrTimecodes_data();
    void isVfrTimecodes();
    void versions_data();
    void versions();
    void compareVersions_data();
    void compareVersions();
    void vpxencAtLeast13_data();
    void vpxencAtLeast13();
    void playSoundOnlyForExistingFiles();
    void defaultSoundPlayerLoadsQtMultimediaOnlyToPlay();
    void inputExtensions();
    void grabMkvStretch_data();
    void grabMkvStretch();
    void chapterText_data();
    void chapterText();
    void chapterNumbering();
    void roundToDecimals_data();
    void roundToDecimals();

private:
    QTemporaryDir m_folder;
    QString m_program; // the program folder during the tests
};

void TestTextHelpers::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Has no slash at the end, so in the tables "@/tools" is a folder inside it, while "@tools" is
    // a sibling whose name merely begins the same, such as .../vidraxtools.
    m_program = m_folder.path() + QStringLiteral("/vidrax");
    QVERIFY(QDir().mkpath(m_program));
    Platform::setProgramFolder(m_program);
}

void TestTextHelpers::cleanupTestCase()
{
    Platform::setProgramFolder(QString());
}

void TestTextHelpers::relativeToAbsolutePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // "@" stands for the program folder
    QTest::newRow("dot slash with blanks") << "  ./tools/x  " << "@/tools/x";
    QTest::newRow("windows form") << ".\\tools\\x" << "@/tools/x";
    QTest::newRow("absolute") << "/usr/bin/x" << "/usr/bin/x";
    QTest::newRow("plain relative") << "tools/x" << "tools/x";
    QTest::newRow("dot only") << "." << ".";
    QTest::newRow("empty") << "" << "";
}

void TestTextHelpers::relativeToAbsolutePath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    expected.replace(QLatin1Char('@'), m_program);
    QCOMPARE(::relativeToAbsolutePath(path), expected);
}

void TestTextHelpers::absolutePathReportsNothingToReplace()
{
    MessageRecorder spy;
    ::relativeToAbsolutePath(QStringLiteral("/x"));
    QVERIFY(spy.texts().contains(
        QStringLiteral(" path doesn't start with ./ or .\\ -> nothing to replace")));
    // The types must be exactly INTERNALS, so the note about nothing to replace does not show up
    // under other message types.
    QCOMPARE(spy.entries().last().types, MessageTypes(INTERNALS));
}

void TestTextHelpers::absoluteToRelativePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // "@" stands for the program folder
    QTest::newRow("inside") << "@/tools" << "./tools";
    QTest::newRow("deeper") << "@/tools/x264" << "./tools/x264";
    // The folder itself becomes a single dot, without a slash.
    QTest::newRow("the folder itself") << "@" << ".";
    // Only a whole folder at the start counts.
    QTest::newRow("sibling with same prefix") << "@tools/x264" << "@tools/x264";
    // Expands to /mnt, then the whole program folder path, then /x. The folder occurs in it, but
    // not at the start, so nothing may be cut.
    QTest::newRow("folder in the middle") << "/mnt@/x" << "/mnt@/x";
    QTest::newRow("already relative") << "./tools" << "./tools";
    QTest::newRow("windows relative") << ".\\tools" << ".\\tools";
    QTest::newRow("elsewhere") << "/usr/bin/x" << "/usr/bin/x";
}

void TestTextHelpers::absoluteToRelativePath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    path.replace(QLatin1Char('@'), m_program);
    expected.replace(QLatin1Char('@'), m_program);
    QCOMPARE(::absoluteToRelativePath(path), expected);
    // In upper case the program folder no longer matches, so even rows that are shortened above
    // must come back untouched here.
    QCOMPARE(::absoluteToRelativePath(path.toUpper()), path.toUpper()); // case-sensitive
    // The way back is checked only for rows that were really shortened. "./tools" is skipped
    // because it would turn absolute, and "." because relativeToAbsolutePath leaves a lone dot
    // alone.
    if (expected != path && expected.startsWith(QLatin1String("./")))
        QCOMPARE(::relativeToAbsolutePath(expected), path);
}

void TestTextHelpers::markup()
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("tool"));
    element.setAttribute(QStringLiteral("name"), QStringLiteral("x264"));
    element.appendChild(document.createTextNode(QStringLiteral("0.164")));
    QCOMPARE(::xmlElement(element), QStringLiteral("<tool name=\"x264\">0.164</tool>"));
    // An element without content still gets a start and an end tag, not the short form <e/>.
    QCOMPARE(::xmlElement(document.createElement(QStringLiteral("e"))), QStringLiteral("<e></e>"));
    QCOMPARE(::htmlBold(QStringLiteral("x")), QStringLiteral("<html><b>x</b></html>"));
    QCOMPARE(::htmlItalic(QStringLiteral("x")), QStringLiteral("<html><i>x</i></html>"));
}

void TestTextHelpers::wildcards()
{
    // exactMatch compares the whole text, so the pattern itself has to allow anything before and
    // after the word. Letter case is ignored.
    QVERIFY(::wildcardContains(QStringLiteral("Mkv")).exactMatch(QStringLiteral("a.mkv file")));
    QVERIFY(!::wildcardContains(QStringLiteral("mkv")).exactMatch(QStringLiteral("a.mp4")));
    // Unescaped, "[x]" is a character class; escaped it is the literal text.
    QVERIFY(::wildcardContains(QStringLiteral("[x]")).exactMatch(QStringLiteral("axb")));
    QVERIFY(!::wildcardContainsEscaped(QStringLiteral("[x]")).exactMatch(QStringLiteral("axb")));
    QVERIFY(::wildcardContainsEscaped(QStringLiteral("[x]")).exactMatch(QStringLiteral("a[X]b")));
    QVERIFY(::wildcardContainsEscaped(QStringLiteral("*")).exactMatch(QStringLiteral("a*b")));
    QVERIFY(!::wildcardContainsEscaped(QStringLiteral("*")).exactMatch(QStringLiteral("ab")));
    QVERIFY(!::wildcardContainsEscaped(QStringLiteral("a?c")).exactMatch(QStringLiteral("abc")));
    // Texts with regular-expression characters match literally, as a plain
    // search would.
    const QString option = QStringLiteral("--zones 0,100,q=20 (a+b) ^$ {1} | \\x.y]");
    // The option is found in the middle of a command line and in the other letter case, which
    // covers both properties together with the escaping.
    QVERIFY(::wildcardContainsEscaped(option).exactMatch(QStringLiteral("x264 ") + option.toUpper() + QStringLiteral(" --crf 20")));
    QVERIFY(!::wildcardContainsEscaped(option).exactMatch(QStringLiteral("--zones 0,100,q=20")));
    // Escaping must stay within the wildcard syntax. With a fixed-string pattern, exactMatch would
    // demand equality and no longer mean "contains".
    QCOMPARE(::wildcardContainsEscaped(QStringLiteral("a.b")).patternSyntax(), QRegExp::Wildcard);
}

void TestTextHelpers::toolTipFontSize_data()
{
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("expected");
    // A tip without any font size is trimmed and wrapped into the complete document. A tip that
    // already has sizes, as in the next rows, only gets them replaced and is not wrapped.
    QTest::newRow("plain tip") << "Hello" << plainTipDocument;
    QTest::newRow("plain tip with blanks") << "  Hello " << plainTipDocument;
    QTest::newRow("two point sizes")
        << "<p style=\"font-size:8pt;\">a</p><p style=\"font-size:8pt;\">b</p>"
        << "<p style=\"font-size: 9px;\">a</p><p style=\"font-size: 9px;\">b</p>";
    // The family goes together with its semicolon, but the blank behind it stays. That is why the
    // expected style begins with a blank.
    QTest::newRow("font family removed")
        << "<span style=\"font-family:'Sans'; font-size:10pt;\">a</span>"
        << "<span style=\" font-size: 9px;\">a</span>";
    // Without a semicolon there is no end to cut at, so the family stays in and the search must
    // still finish. As the text has no font size either, it is wrapped like a plain tip.
    QTest::newRow("unterminated family keeps going")
        << "font-family:x" << QString(plainTipDocument).replace(QStringLiteral("Hello"), QStringLiteral("font-family:x"));
}

void TestTextHelpers::toolTipFontSize()
{
    QFETCH(QString, tip);
    QFETCH(QString, expected);
    ::withToolTipFontSize(tip, 9);
    QCOMPARE(tip, expected);
}

// The middle widget has no tip of its own, so the grandchild is reached only if the walk continues
// below widgets without tips. Such widgets must not get an empty document as tip, a tip of blanks
// stays as it is, and a null widget is accepted.
void TestTextHelpers::applyFontSizeWalksWidgetTree()
{
    KeepingWidget tab;
    tab.setToolTip(QStringLiteral("Hello"));
    // The widgets below belong to tab through their parents and are deleted with it.
    auto *child = new QWidget(&tab);
    auto *grandChild = new QWidget(child);
    grandChild->setToolTip(QStringLiteral("<b style=\"font-size:8pt;\">x</b>"));
    auto *blankTip = new QWidget(&tab);
    blankTip->setToolTip(QStringLiteral("   "));

    ::applyFontSize(&tab, 9);
    QCOMPARE(tab.keptSize, 9);
    QCOMPARE(tab.toolTip(), plainTipDocument);
    QCOMPARE(child->toolTip(), QString());
    QCOMPARE(grandChild->toolTip(), QStringLiteral("<b style=\"font-size: 9px;\">x</b>"));
    QCOMPARE(blankTip->toolTip(), QStringLiteral("   "));
    ::applyFontSize(nullptr, 9);
}

void TestTextHelpers::toolOutputTexts_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("after colon") << "colon" << "" << "Width : 720 pixels " << "720 pixels";
    // Only the first colon splits, so values that contain colons themselves stay whole.
    QTest::newRow("after first colon") << "colon" << "" << "a: b: c" << "b: c";
    QTest::newRow("no colon trims") << "colon" << "" << "  abc " << "abc";
    // The part before the marker is trimmed as well: " 95.5% done" is cut to " 95.5" and ends as
    // "95.5".
    QTest::newRow("cut at marker") << "cut" << "%" << " 95.5% done" << "95.5";
    // A marker at position 0 is found, not missing: everything is cut, instead of only the last
    // character.
    QTest::newRow("marker at start") << "cut" << "x" << "xabc" << "";
    // A missing marker takes off the last character: callers cut "95.5%"
    // at " " and rely on it.
    QTest::newRow("missing marker") << "cut" << " " << "95.5%" << "95.5";
    // There is no last character to take off here, so empty text has to stay empty.
    QTest::newRow("missing marker, empty") << "cut" << " " << "" << "";
}

void TestTextHelpers::toolOutputTexts()
{
    QFETCH(QString, operation);
    QFETCH(QString, marker);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // One table serves two functions, and the operation column picks which one changes the text.
    if (operation == QLatin1String("colon"))
        ::valueAfterColon(text);
    else
        ::cutAtMarker(marker, text);
    QCOMPARE(text, expected);
}

void TestTextHelpers::isVfrTimecodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // The first line is a header and the rest are time stamps, of which the differences count.
    // Here they are 40, 40, 40 and 43: a deviation of 3 is still constant, while 44 or 36 in the
    // next rows deviates by 4 and makes the rate variable.
    QTest::newRow("step off by 3") << "# timecode format v2\n0\n40\n80\n120\n163\n" << false;
    QTest::newRow("step off by 4") << "# timecode format v2\n0\n40\n80\n124" << true;
    QTest::newRow("step shorter by 4") << "# timecode format v2\n0\n40\n80\n116" << true;
    // Two stamps give a single step of 900, and with nothing to compare it to, the result is false
    // however large it is.
    QTest::newRow("header and two stamps") << "# v2\n0\n900" << false;
    QTest::newRow("CR LF lines") << "# v2\r\n0\r\n40\r\n80\r\n200\r\n" << true;
    QTest::newRow("empty lines skipped") << "# v2\n\n0\n\n40\n80\n120\n" << false;
    QTest::newRow("empty") << "" << false;
    // Stamps at the ends of 64 bits: their steps do not fit 64 bits.
    QTest::newRow("stamps at the 64-bit limits")
        << "# v2\n-9223372036854775808\n9223372036854775807\n-9223372036854775808\n9223372036854775807" << true;
}

void TestTextHelpers::isVfrTimecodes()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    // In the row with the 64-bit limits the steps are 2^64-1 and its negative. Wrapped to 64 bits
    // they would become -1 and 1, only 2 apart, and the wildly varying stamps would pass as
    // constant.
    QCOMPARE(::isVfrTimecodes(text), expected);
}

void TestTextHelpers::versions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("atLeast207");
    QTest::addColumn<bool>("atLeast255");
    QTest::newRow("2.0.6") << "2.0.6" << false << false;
    QTest::newRow("2.0.7") << "2.0.7" << true << false;
    QTest::newRow("2.1.0") << "2.1.0" << true << false;
    QTest::newRow("3.0.0") << "3.0.0" << true << true;
    // Three parts are required here, so 2.1 fails both checks although 2.1.0 passes the first.
    // compareVersions is more lenient and takes missing parts as 0.
    QTest::newRow("2.1 has two parts") << "2.1" << false << false;
    QTest::newRow("2.5.4") << "2.5.4" << true << false;
    // The last part may only decide when the first two are equal: 9 is more than 5, yet 2.4.9 is
    // older than 2.5.5.
    QTest::newRow("2.4.9") << "2.4.9" << true << false;
    QTest::newRow("2.5.5") << "2.5.5" << true << true;
    QTest::newRow("2.6.0") << "2.6.0" << true << true;
    QTest::newRow("1.9.9") << "1.9.9" << false << false;
    // An empty part counts as 0 but still as a part, so this is 2.0.7 and just meets the lower
    // limit.
    QTest::newRow("empty parts") << "2..7" << true << false;
    QTest::newRow("garbage") << "a.b.c" << false << false;
}

void TestTextHelpers::versions()
{
    QFETCH(QString, version);
    QFETCH(bool, atLeast207);
    QFETCH(bool, atLeast255);
    QCOMPARE(::versionIsAtLeast207(version), atLeast207);
    QCOMPARE(::versionIsAtLeast255(version), atLeast255);
}

void TestTextHelpers::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected"); // sign of compareVersions(a, b)
    QTest::newRow("equal") << "5.2.0" << "5.2.0" << 0;
    QTest::newRow("dots are not dropped") << "6.0" << "52.0.0" << -1;
    // Read without dots this would be 60 against 520, and the older version would win.
    QTest::newRow("newer major, fewer digits") << "6.0" << "5.2.0" << 1;
    // Parts are whole numbers, not decimals: 12 is more than 3, although 1.12 as a decimal number
    // is less than 1.3.
    QTest::newRow("two-digit minor") << "1.12" << "1.3" << 1;
    QTest::newRow("two-digit major") << "10.0.0" << "9.99.99" << 1;
    QTest::newRow("missing components are 0") << "5.2" << "5.2.0" << 0;
    QTest::newRow("missing patch older") << "5.2" << "5.2.1" << -1;
    QTest::newRow("empty component is 0") << "2..7" << "2.0.7" << 0;
    QTest::newRow("trailing dot") << "5." << "5.0" << 0;
    QTest::newRow("leading zeros") << "1.02" << "1.2" << 0;
    QTest::newRow("v and release name") << "v74.0.0 ('Goblin')" << "74.0.0" << 0;
    QTest::newRow("mkvtoolnix newer than 5.2.0") << "v74.0.0 ('Goblin')" << "5.2.0" << 1;
    QTest::newRow("capital V and blanks") << "  V1.13.1" << "1.13.0" << 1;
    // Whatever follows the numbers is ignored, so a release candidate equals its release.
    QTest::newRow("suffix after patch") << "1.12.0-rc1" << "1.12.0" << 0;
    QTest::newRow("build after plus") << "3.5+1" << "3.5" << 0;
    QTest::newRow("no number is 0") << "unknown" << "0" << 0;
    QTest::newRow("empty is older") << "" << "0.1" << -1;
    QTest::newRow("date versions") << "20140210" << "20140209" << 1;
    // The first part is far beyond 64 bits and differs only in its last digit. Converting it to an
    // integer would overflow, and a double would round both to the same value, so the digits
    // themselves have to decide.
    QTest::newRow("longer than any integer")
        << "99999999999999999999999.1" << "99999999999999999999998.9" << 1;
    // U+0661 is the Arabic-Indic digit one. Qt's own digit test accepts it, so the parser has to
    // restrict itself to 0 to 9.
    QTest::newRow("non-ASCII digit is no number") << QString::fromUtf8("\u0661.0") << "0" << 0;
}

void TestTextHelpers::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    const int forward = ::compareVersions(a, b);
    // Only the sign of the result is promised, so any positive value is reduced to 1 and any
    // negative one to -1. The swapped call must give the opposite sign.
    QCOMPARE((forward > 0) - (forward < 0), expected);
    const int backward = ::compareVersions(b, a);
    QCOMPARE((backward > 0) - (backward < 0), -expected);
}

void TestTextHelpers::vpxencAtLeast13_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1.3.0") << "VP8Model" << "1.3.0" << true;
    QTest::newRow("1.2.0") << "VP8Model" << "1.2.0" << false;
    // Debian's vpxenc: read as one decimal 1.12 would be older than 1.3.
    QTest::newRow("1.12.0") << "VP8Model" << "1.12.0" << true;
    QTest::newRow("v1.13.1") << "VP8Model" << "v1.13.1" << true;
    QTest::newRow("2.0") << "VP8Model" << "2.0" << true;
    QTest::newRow("0.9.7") << "VP8Model" << "0.9.7" << false;
    QTest::newRow("no number") << "VP8Model" << "unknown" << false;
    QTest::newRow("no version") << "VP8Model" << "" << false;
    // The version would be new enough, but the answer is true only for the right model.
    QTest::newRow("other model") << "x264Model" << "1.12.0" << false;
}

void TestTextHelpers::vpxencAtLeast13()
{
    QFETCH(QString, model);
    QFETCH(QString, version);
    QFETCH(bool, expected);
    // An entry for another tool with a high version is there in each row, so taking any version
    // but that of vpxenc would show up.
    QHash<QString, QString> versions{{QStringLiteral("x264"), QStringLiteral("9.9.9")}};
    // An empty version in the table means that the tool has no entry at all, not an entry with
    // empty text.
    if (!version.isEmpty())
        versions.insert(QStringLiteral("vpxenc"), version);
    QCOMPARE(::vpxencAtLeast13(model, versions), expected);
}

// Of the four calls only the one with an existing regular file may reach the player. An empty
// path, a missing file and a folder are dropped silently. The file has no content, so existence
// alone decides.
void TestTextHelpers::playSoundOnlyForExistingFiles()
{
    QStringList played;
    setSoundPlayer([&played](const QString &path) { played << path; });
    const QString sound = m_folder.filePath(QStringLiteral("done.wav"));
    QFile file(sound);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    ::playSound(sound);
    ::playSound(QString());
    ::playSound(m_folder.filePath(QStringLiteral("missing.wav")));
    ::playSound(m_folder.path());
    // The player refers to the local list above, so it has to be removed before this function
    // ends.
    setSoundPlayer(SoundPlayer());
    QCOMPARE(played, QStringList{sound});
}

namespace {
// On Linux this file lists what is mapped into the process, including libraries loaded at run
// time. If it cannot be opened the answer is false.
bool multimediaMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5Multimedia");
}
} // namespace

void TestTextHelpers::defaultSoundPlayerLoadsQtMultimediaOnlyToPlay()
{
    // Nothing maps the sound libraries before a sound is to be played; the
    // default player then finds Qt Multimedia's. (Playing one here would
    // need a sound server.)
    QVERIFY(!multimediaMapped());
    MessageRecorder spy;
    // Asking for the default player is what loads the library, so the check before it has to come
    // first. It holds only as long as no earlier test in this process asks for that player;
    // playSoundOnlyForExistingFiles installs its own.
    QVERIFY(defaultSoundPlayer());
    QVERIFY(multimediaMapped());
    QVERIFY(spy.containing(LOG, "Sounds cannot be played").isEmpty());
}

void TestTextHelpers::inputExtensions()
{
    QStringList ignored{QStringLiteral("kept")};
    // With a first argument that is not empty the list stays untouched, and the second argument
    // has no effect on it.
    QVERIFY(::ignoredInputExtensions(QStringLiteral("mkv"), QStringLiteral("x"), ignored));
    QCOMPARE(ignored, QStringList{QStringLiteral("kept")});

    // Now the list is replaced, not extended: "kept" is gone. "bak;;tmp" gives three entries, the
    // empty one included, and 23 built-in ones from "exe" to "par" follow, which makes 26.
    QVERIFY(::ignoredInputExtensions(QString(), QStringLiteral("bak;;tmp"), ignored));
    QCOMPARE(ignored.size(), 26);
    QCOMPARE(ignored.mid(0, 4), (QStringList{"bak", "", "tmp", "exe"}));
    QCOMPARE(ignored.last(), QStringLiteral("par"));

    MessageRecorder spy;
    // Starts at 1 to show that the count is added to, not reset: three names are ignored, so it
    // ends at 4. They are b.TXT, c.d/e.Bak, matched regardless of case, and the bare "exe", where
    // the whole name counts as there is no dot. README has no dot either, but matches no entry and
    // is kept.
    int ignoredCount = 1;
    QStringList kept;
    ::filterInputFiles({"a.MKV", "b.TXT", "README", "c.d/e.Bak", "exe"}, ignored, ignoredCount, kept);
    QCOMPARE(kept, (QStringList{"a.MKV", "README"}));
    QCOMPARE(ignoredCount, 4);
    QCOMPARE(spy.texts(), (QStringList{" -> valid input count: 2", " -> ignored input count: 4",
                                          "-> finished filtering input files"}));
}

void TestTextHelpers::grabMkvStretch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The value stands between the tag and the next V, with a minus in place of the slash. The tag
    // itself contains a V, so the search for the closing one has to start behind it.
    QTest::newRow("25/24") << "/t/a_aid_2__VdxMkvStretch_25-24V_1_2_3_4_5.ac3" << "25/24";
    // A factor of 1, written either way, or of 0 means that nothing is to be stretched, and gives
    // the same empty result as a name without the tag.
    QTest::newRow("one to one") << "a__VdxMkvStretch_1-1V.ac3" << "";
    QTest::newRow("one") << "a__VdxMkvStretch_1V.ac3" << "";
    QTest::newRow("zero") << "a__VdxMkvStretch_0V.ac3" << "";
    QTest::newRow("no tag") << "a_aid_2.ac3" << "";
    QTest::newRow("no V") << "a__VdxMkvStretch_25-24.ac3" << "";
    QTest::newRow("empty") << "" << "";
}

void TestTextHelpers::grabMkvStretch()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(::grabMkvStrecthFromFilename(name), expected);
}

void TestTextHelpers::chapterText_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("withTime");
    QTest::addColumn<QString>("expected");
    // An entry holds source, time, title and input, separated by " :*: ". The first chapter here
    // does not start at zero, so a dummy with number 00 is put in front, and the real entries are
    // then counted from 02, not 01.
    QTest::newRow("dummy chapter in front")
        << QStringList{"Source_1 :*: 00:05:00 :*: Intro :*: /in.mkv"} << false
        << "CHAPTER00=00:00:00.000\nCHAPTER00NAME=Chapter 0\nCHAPTER02=00:05:00.000\nCHAPTER02NAME=Intro";
    // A time that already has a fraction is kept as it is, so .5 is not padded; a time without one
    // gets .000, as in the next row.
    QTest::newRow("with times")
        << QStringList{"S :*: 00:00:00.000 :*: A :*: i", "S :*: 00:01:00.5 :*: B :*: i"} << true
        << "CHAPTER01=00:00:00.000\nCHAPTER01NAME=A - 00:00:00.000\n"
           "CHAPTER02=00:01:00.5\nCHAPTER02NAME=B - 00:01:00.5";
    QTest::newRow("dummy with time")
        << QStringList{"S :*: 00:00:10 :*: A :*: i"} << true
        << "CHAPTER00=00:00:00.000\nCHAPTER00NAME=Chapter 0 - 00:00:00.000\n"
           "CHAPTER02=00:00:10.000\nCHAPTER02NAME=A - 00:00:10.000";
    // An entry without a time writes nothing but uses up its number, so the third entry is still
    // 03.
    QTest::newRow("skipped entry keeps its number")
        << QStringList{"S :*: 00:00:00 :*: A :*: i", "S :*:  :*: B :*: i", "S :*: 00:02:00 :*: C :*: i"}
        << false
        << "CHAPTER01=00:00:00.000\nCHAPTER01NAME=A\nCHAPTER03=00:02:00.000\nCHAPTER03NAME=C";
    // Line ends are put between entries by position in the list, so dropping the last entry leaves
    // the one before it with its line end.
    QTest::newRow("skipped last entry leaves a line end")
        << QStringList{"S :*: 00:00:00 :*: A :*: i", "S :*:  :*: B :*: i"} << false
        << "CHAPTER01=00:00:00.000\nCHAPTER01NAME=A\n";
    QTest::newRow("no entries") << QStringList{} << false << "";
}

void TestTextHelpers::chapterText()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, withTime);
    QFETCH(QString, expected);
    QCOMPARE(::generateChapterText(entries, withTime), expected);
}

void TestTextHelpers::chapterNumbering()
{
    QStringList ten;
    // Builds ten entries, one a minute, from 00:00:00 with title c00 to 00:09:00 with title c09.
    // One arg call fills both places marked %1.
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("S :*: 00:%1:00 :*: c%1 :*: i").arg(i, 2, 10, QLatin1Char('0'));
    const QString fromZero = ::generateChapterText(ten, false);
    QVERIFY(fromZero.startsWith(QLatin1String("CHAPTER01=00:00:00.000\n")));
    QVERIFY(fromZero.endsWith(QLatin1String("CHAPTER10=00:09:00.000\nCHAPTER10NAME=c09")));

    // Without the first entry the list starts at one minute, so the dummy is added and the nine
    // entries run from 02 to 10. The last one thus ends exactly like that of the full list, and
    // its number must have two digits, not three.
    const QString behindDummy = ::generateChapterText(ten.mid(1), false);
    QVERIFY(behindDummy.contains(QLatin1String("\nCHAPTER02=00:01:00.000\n")));
    QVERIFY(behindDummy.endsWith(QLatin1String("CHAPTER10=00:09:00.000\nCHAPTER10NAME=c09")));
}

void TestTextHelpers::roundToDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    QTest::newRow("two decimals") << 33.3333 << 2 << 33.33;
    // 2.675 is scaled to 26.75, rounded to 27 and scaled back to 2.7.
    QTest::newRow("half up") << 2.675 << 1 << 2.7;
    // An exact half goes up to 3, where rounding to the nearest even number would give 2.
    QTest::newRow("none") << 2.5 << 0 << 3.0;
    QTest::newRow("three") << 1.23456 << 3 << 1.235;
}

void TestTextHelpers::roundToDecimals()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    // For doubles QCOMPARE allows a tiny relative difference, so the inexact binary form of a
    // value such as 33.33 does not matter.
    QCOMPARE(::roundToDecimals(value, decimals), expected);
}

// Widgets need a full QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
