/*
 * Checks that text from outside the program, such as file names, title tags and tool output, comes
 * out literally when MessageText puts it into a message, while the program's own markup keeps
 * working. The table-driven tests pass a form and its values through arg() and toString(), and
 * shownBy() renders results as a view would, reporting text, links and bold. One test instead
 * drives the input tab with real tools and inspects the log pane, the recorded messages and the
 * presenter's requests. The expected escaping follows Qt::mightBeRichText, which stops looking for
 * a tag or "&lt;" at the first line break.
 */
#include "core/gui/Presenter.h"
#include "core/messaging/MessageCentral.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// What a rich-text view (log pane, message box label) shows for a message:
// it decides by Qt::mightBeRichText, as QTextBrowser::append and QLabel do.
struct Shown
{
    QString text;
    bool anchor = false;
    bool bold = false;
};

// Renders the message in a QTextDocument and reads it back, so the checks see what the HTML parser
// made of it and not the raw string. Line breaks come back as line feeds, whether they were br
// tags or plain line ends. One linked or heavier fragment anywhere sets the flag for the whole
// message.
Shown shownBy(const QString &message)
{
    QTextDocument document;
    if (Qt::mightBeRichText(message))
        document.setHtml(message);
    else
        document.setPlainText(message);
    Shown shown;
    shown.text = document.toPlainText();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment is a run of text in one format, so a single bold word inside a line is a
            // fragment of its own and gets noticed.
            const QTextCharFormat format = it.fragment().charFormat();
            shown.anchor = shown.anchor || format.isAnchor();
            shown.bold = shown.bold || format.fontWeight() > QFont::Normal;
        }
    }
    return shown;
}

// Serves both as a message value and as a file path, so it must stay a legal path: as one, its
// last part is "b>.mkv", because the slash in the closing b tag is the last one.
const QString markupName = QStringLiteral("<a href=\"http://x\">x</a> <b>y</b>.mkv");

} // namespace

// QtTest calls a slot ending in _data first to fill a table, then runs the slot it is named after
// once for each row.
class TestMessageText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void analysedNameAndTitleStayText();
    void outsideValuesStayText_data();
    void outsideValuesStayText();
    void controlCharactersRemoved_data();
    void controlCharactersRemoved();
    void valuesAreNotScannedForMarkers();
    void labelledValuesAreOutsideText();
    void labelledIsTheFormWithTwoValues_data();
    void labelledIsTheFormWithTwoValues();
};

void TestMessageText::initTestCase()
{
    // Runs once, before the first test.
    loadResources();
}

// A clip whose name and title tag hold markup, analysed by the input tab with
// the real tools: the log pane and the error box show the text as written.
void TestMessageText::analysedNameAndTitleStayText()
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString mediainfo = QStandardPaths::findExecutable(QStringLiteral("mediainfo"));
    REQUIRE_TOOLS("ffmpeg", "mediainfo");
    const QString title = QStringLiteral("<b>T</b> <a href=\"http://t\">t</a>");
    const QString clip = TestMedia::makeClip(
        QStringLiteral("tagged.mkv"),
        {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mpeg4", "-metadata",
         "title=" + title});
    QVERIFY(!clip.isEmpty());
    // The slashes of the name make folders; the path as a text holds the
    // name, "://" included.
    const QString name = markupName;
    QTemporaryDir work;
    const QString input = work.path() + QLatin1Char('/') + name;
    // QFile::copy creates no folders, so everything up to the last slash of the name, ending in
    // the folder "a> <b>y<", has to exist first.
    QVERIFY(QDir().mkpath(QFileInfo(input).path()));
    QVERIFY(QFile::copy(clip, input));

    Platform::MemoryCredentialStore store;
    Platform::setCredentialStore(&store);
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    GlobalDataModel global;
    MessageCentral central;
    central.setupConsumers(&global, QStringLiteral("1"));
    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    VdxMainTab tab(nullptr, nullptr);
    tab.init(&mediator);
    central.registerLogger(&tab);
    model.setValue("tools_ffmpeg", ffmpeg);
    model.setValue("tools_mediainfo", mediainfo);
    // Only ffmpeg and mediainfo are required. For a tool that is not installed findExecutable
    // returns an empty string, and that is what the model gets.
    for (const char *tool : {"mplayer", "mencoder", "mkvmerge", "mkvinfo", "mkvextract"})
        model.setValue(QStringLiteral("tools_") + QLatin1String(tool),
                       QStandardPaths::findExecutable(QLatin1String(tool)));
    model.setValue("tempPath", work.path());
    tab.setTsMuxeRCantBeUsed(true);
    tab.updateCollectorTools();
    auto *log = tab.findChild<QTextBrowser *>(QStringLiteral("logTextBrowser"));
    QVERIFY(log);
    // Has to exist before setInput, because the wait below looks for a text sent during the
    // analysis.
    MessageRecorder messages;

    tab.setInput(input);
    // The analysis ends by giving back the interface lock it took.
    QTRY_VERIFY_WITH_TIMEOUT(messages.texts(SYSTEM).contains(QStringLiteral("enableGui")), TestTimeouts::ms(90000));
    // The interface being given back only tells that the analysis ended, not that it accepted the
    // file, so the result is checked separately and the error texts are printed on failure.
    QVERIFY2(!tab.inputs().isEmpty(), qPrintable(messages.texts(ERROR | POPUP).join(QLatin1Char('\n'))));

    // The log pane shows the name as written, and nothing in it is a link or
    // bold text that came from the name.
    const Shown pane = shownBy(log->toHtml());
    QVERIFY2(pane.text.contains(input), qPrintable(pane.text.left(2000)));
    QVERIFY(!pane.anchor);
    // toHtml() writes quotes in ordinary text as "&quot;", so this string with real quotes can
    // only appear if the name became a link.
    QVERIFY(!log->toHtml().contains(QLatin1String("href=\"http://x\"")));
    // Every message a view or box shows that carries the name or the title
    // shows it as text.
    int carrying = 0;
    for (const QString &text : messages.texts(ERROR | LOG | POPUP | INFO)) {
        const Shown view = shownBy(text);
        QVERIFY2(!view.anchor, qPrintable(text));
        // A message may carry the name as part of the whole path; contains() finds it there too.
        if (view.text.contains(name) || view.text.contains(title)) {
            ++carrying;
            // Bold is tolerated in a message that carries only the title, since the program may
            // use bold itself. A message showing "y</b>", the end of the name's markup, must have
            // no bold at all.
            QVERIFY2(!view.bold || !view.text.contains(QLatin1String("y</b>")), qPrintable(text));
        }
        // Stricter than the anchor check: the raw text must not hold an unescaped link start, even
        // where a view would show the message as plain text.
        QVERIFY2(!text.contains(QLatin1String("<a href")), qPrintable(text));
    }
    // Without this the loop would also pass if no message had mentioned the name or the title.
    QVERIFY(carrying > 0);

    // An error about the input reaches the error box as text too: tsMuxeR
    // refuses names that are not ASCII.
    const QString m2ts = work.path() + QString::fromUtf8("/<a href=\"x\">x</a> <b>z</b>\u0424.m2ts");
    // Drops requests left from the first half, so that the count of one and first() below refer to
    // this error.
    presenter.requests.clear();
    // The standard command "true" takes the place of tsMuxeR, so the test needs no real one
    // installed.
    model.setValue("tools_tsMuxeR", QStandardPaths::findExecutable(QStringLiteral("true")));
    tab.setTsMuxeRCantBeUsed(false);
    // The count is compared straight after this without waiting, so the warning must be raised
    // before setValue returns.
    model.setValue("input", m2ts);
    QCOMPARE(presenter.count(RecordingPresenter::Kind::Warning), 1);
    const QString boxText = presenter.requests.first().text;
    const Shown box = shownBy(boxText);
    QVERIFY2(box.text.contains(m2ts), qPrintable(boxText));
    QVERIFY(!box.anchor);
    QVERIFY(!box.bold);
    QVERIFY(shownBy(log->toHtml()).text.contains(m2ts));
    QVERIFY(!shownBy(log->toHtml()).anchor);
    Platform::setCredentialStore(nullptr);
}

// Two questions decide the message column in these rows: is the form rich text by itself, and
// would it be once filled in? If neither holds, the value goes in unchanged. If only the filled
// text is rich, form and value are both escaped. If the form is rich, its tags stay and the value
// alone is escaped.
void TestMessageText::outsideValuesStayText_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // as carried by the message channel
    QTest::addColumn<QString>("shown");   // as a view shows it
    QTest::addColumn<bool>("bold");       // program markup keeps working

    QTest::newRow("plain stays plain") << "Couldn't open %1" << "movie.mkv" << "Couldn't open movie.mkv"
                                       << "Couldn't open movie.mkv" << false;
    // Neither "&" nor quotes make a view choose rich text, so escaping them here would show
    // "&amp;" to the user.
    QTest::newRow("ampersand in a plain message") << "Couldn't open %1" << "Tom & Jerry \"1\".mkv"
                                                  << "Couldn't open Tom & Jerry \"1\".mkv"
                                                  << "Couldn't open Tom & Jerry \"1\".mkv" << false;
    QTest::newRow("markup in a plain message")
        << "Couldn't open %1" << markupName
        << "Couldn't open &lt;a href=&quot;http://x&quot;&gt;x&lt;/a&gt; &lt;b&gt;y&lt;/b&gt;.mkv"
        << "Couldn't open " + markupName << false;
    // Escaped, "&amp;lt;" alone would not make a view take the text as rich text.
    QTest::newRow("entity in a plain message") << "Title: %1" << "&lt;b&gt;"
                                               << "<html>Title: &amp;lt;b&amp;gt;</html>" << "Title: &lt;b&gt;"
                                               << false;
    // The value turns the whole message into rich text, so the form's own "&" has to become
    // "&amp;" as well.
    QTest::newRow("program ampersand escaped too") << "%1 & more" << "<b>x</b>"
                                                    << "&lt;b&gt;x&lt;/b&gt; &amp; more"
                                                    << "<b>x</b> & more" << false;
    // The scan for a tag ends at the line feed, before the b tag, so the view picks plain text and
    // entities would be shown as such.
    QTest::newRow("markup on a later line is shown as plain text") << "Analysing\n%1" << "<b>x</b>"
                                                             << "Analysing\n<b>x</b>"
                                                             << "Analysing\n<b>x</b>" << false;
    QTest::newRow("rich form, value first line") << "%1<br/><b>done</b>" << "a & b"
                                                 << "a &amp; b<br/><b>done</b>" << "a & b\ndone" << true;
    // The form has no ">" and is plain by itself. With the value in place its "<" could open a
    // tag, so it is escaped together with the value.
    QTest::newRow("program sign in a plain form") << "a < b for %1" << "<b>x</b>"
                                                  << "a &lt; b for &lt;b&gt;x&lt;/b&gt;"
                                                  << "a < b for <b>x</b>" << false;
    // HTML folds a line feed into a space, so once the message is escaped the form's line break
    // must become a br tag.
    QTest::newRow("plain form lines kept") << "Couldn't open %1\nnext" << "<i>x</i>"
                                           << "Couldn't open &lt;i&gt;x&lt;/i&gt;<br/>next"
                                           << "Couldn't open <i>x</i>\nnext" << false;
    QTest::newRow("rich form") << "<b>Error:</b> %1" << "<i>x</i> & y" << "<b>Error:</b> &lt;i&gt;x&lt;/i&gt; &amp; y"
                               << "Error: <i>x</i> & y" << true;
    QTest::newRow("rich form, plain value") << "<b>%1</b>" << "name" << "<b>name</b>" << "name" << true;
    // Line feeds inside a value need the same change to br tags when the form is rich.
    QTest::newRow("rich form, value lines") << "<b>%1</b>" << "a\nb" << "<b>a<br/>b</b>" << "a\nb" << true;
    QTest::newRow("rich form, link") << "Open <b>%1</b>?" << markupName
                                     << "Open <b>&lt;a href=&quot;http://x&quot;&gt;x&lt;/a&gt; "
                                        "&lt;b&gt;y&lt;/b&gt;.mkv</b>?"
                                     << "Open " + markupName + "?" << true;
}

void TestMessageText::outsideValuesStayText()
{
    QFETCH(QString, form);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QFETCH(bool, bold);

    const QString text = MessageText(form).arg(value).toString();
    QCOMPARE(text, message);
    const Shown view = shownBy(text);
    QCOMPARE(view.text, shown);
    QVERIFY(!view.anchor);
    // Compared in both directions: the program's bold must survive, and a value must not add any.
    QCOMPARE(view.bold, bold);
    // The console gets the same text, without markup.
    QCOMPARE(MessageText::plainText(text).replace(QLatin1String("\r\n"), QLatin1String("\n")), shown);
}

// Only the control characters themselves go. The printable rest of an escape sequence stays, so
// "ESC[1;31mred" keeps "[1;31mred". Tab, line feed and CR LF are kept.
void TestMessageText::controlCharactersRemoved_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("colour escape") << QString::fromLatin1("\x1b[1;31mred\x1b[0m") << "[1;31mred[0m";
    QTest::newRow("title escape and bell") << QString::fromLatin1("\x1b]0;owned\x07name") << "]0;ownedname";
    // The length 5 is needed because fromLatin1 would otherwise stop at the NUL and see only "a".
    QTest::newRow("NUL and backspace") << QString::fromLatin1("a\0b\bc", 5) << "abc";
    // The literal is split because "31" would be read as further hex digits of the escape before
    // it. The two byte pairs are UTF-8 for U+009B and U+0085.
    QTest::newRow("C1 controls") << QString::fromUtf8("a\xc2\x9b""31mb\xc2\x85") << "a31mb";
    QTest::newRow("delete") << QString::fromLatin1("a\x7f") << "a";
    QTest::newRow("tab and line feed kept") << "a\tb\nc" << "a\tb\nc";
    QTest::newRow("CR LF kept") << "a\r\nb" << "a\r\nb";
    QTest::newRow("lone CR becomes a line feed") << "frame 1\rframe 2" << "frame 1\nframe 2";
    // Only a CR without a following line feed is changed: the first is part of CR LF and stays,
    // the last becomes a line feed.
    QTest::newRow("CR last, after CR LF") << "a\r\nb\r" << "a\r\nb\n";
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("unicode kept") << QString::fromUtf8("Ärger ♪") << QString::fromUtf8("Ärger ♪");
}

void TestMessageText::controlCharactersRemoved()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(MessageText::withoutControlCharacters(value), expected);
    QCOMPARE(MessageText(QStringLiteral("tool said: %1")).arg(value).toString(), "tool said: " + expected);
    // Program text sent to the console loses them too.
    QCOMPARE(MessageText::plainText(value), expected);
}

// Markers are looked for in the form only, never in text that a value brought in.
void TestMessageText::valuesAreNotScannedForMarkers()
{
    // QString::arg chains would put "b" into the first value's "%2".
    QCOMPARE(MessageText(QStringLiteral("%1 then %2")).arg(QStringLiteral("50%2")).arg(QStringLiteral("b")).toString(),
             QStringLiteral("50%2 then b"));
    // Values are matched by the marker's number, not by its position in the form.
    QCOMPARE(MessageText(QStringLiteral("%2 %1")).arg(QStringLiteral("a"), QStringLiteral("b")).toString(),
             QStringLiteral("b a"));
    QCOMPARE(MessageText(QStringLiteral("%1 of %2: %3")).arg(3).arg(1.5).arg(QStringLiteral("%1")).toString(),
             QStringLiteral("3 of 1.5: %1"));
    // Width 3, base 10 and fill "0" turn 42 into "042"; the final "%" has no digit after it and
    // stays as it is.
    QCOMPARE(MessageText(QStringLiteral("%1%")).arg(42, 3, 10, QLatin1Char('0')).toString(), QStringLiteral("042%"));
    // Text added with + counts as program markup: its br tag stays while the value's signs are
    // escaped.
    QCOMPARE((MessageText(QStringLiteral("<b>%1</b>")).arg(QStringLiteral("<x>")) + QStringLiteral("<br/>more"))
                 .toString(),
             QStringLiteral("<b>&lt;x&gt;</b><br/>more"));
}

void TestMessageText::labelledValuesAreOutsideText()
{
    MessageRecorder messages;
    sendMessage(ERROR, QStringLiteral("Couldn't load"), QStringLiteral("gone"));
    sendMessage(ERROR, QStringLiteral("Couldn't load"), markupName);
    // A list goes below its label, one entry a line, so its markup comes after the first line
    // break and the view shows it as plain text.
    sendMessage(LOG, QStringLiteral("tags"), QStringList{QStringLiteral("<b>t</b>"), QStringLiteral("u")});
    // A ready MessageText can be sent too; its value must not be escaped a second time, or the
    // view would show entities.
    sendMessage(LOG, MessageText(QStringLiteral("title %1")).arg(QStringLiteral("<i>i</i>")));
    const QStringList texts = messages.texts();
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts.at(0), QStringLiteral("Couldn't load: gone"));
    QCOMPARE(shownBy(texts.at(1)).text, "Couldn't load: " + markupName);
    QVERIFY(!shownBy(texts.at(1)).anchor);
    QCOMPARE(shownBy(texts.at(2)).text, QStringLiteral("tags:\n <b>t</b>\n u"));
    QVERIFY(!shownBy(texts.at(2)).bold);
    QCOMPARE(shownBy(texts.at(3)).text, QStringLiteral("title <i>i</i>"));
}

void TestMessageText::labelledIsTheFormWithTwoValues_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "input" << ": " << "clip.mkv";
    // Filling the markers one after the other would put the value into the label's "%2"; both
    // texts must come out unchanged.
    QTest::newRow("markers in both") << "50%1 done %2" << ": " << "%1%2";
    QTest::newRow("markup in the value") << "name" << ": " << "<b>x</b>.mkv";
    QTest::newRow("markup in the label") << "<i>label</i>" << ":\r\n " << "a\r\n b";
    QTest::newRow("control characters") << QString::fromLatin1("tool\x1b[0m") << ": " << "frame 1\rframe 2";
    QTest::newRow("empty") << QString() << ": " << QString();
}

// Compares two ways of building the same message, not fixed texts, so labelled() has to follow
// whenever the rules of arg() change. The separator is part of the form and thus program text,
// while the label is treated as an outside value.
void TestMessageText::labelledIsTheFormWithTwoValues()
{
    QFETCH(QString, label);
    QFETCH(QString, separator);
    QFETCH(QString, value);
    QCOMPARE(MessageText::labelled(label, separator, value).toString(),
             MessageText(QStringLiteral("%1") + separator + QStringLiteral("%2")).arg(label, value).toString());
}

// The tests use widgets, so they need the application object that the generated main() creates.
// The moc file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMessageText)
#include "tst_messagetext.moc"
