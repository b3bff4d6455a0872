/*
 * Checks the message consumers one by one: which types each accepts, how it rewrites the text and
 * where the result goes. A test builds a ConsumerSet, which connects all consumers to the global
 * dispatcher, and then sends messages. Results are read from signal spies, from captured standard
 * output or from the recording presenter that stands in for message boxes. The console's trace
 * setting is static and so shared by all tests: those that switch it off do so before building
 * their set, and cleanup() switches it on again. The last tests cover the console's default level,
 * error groups and the progress line.
 */
#include "core/gui/Presenter.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/ErrorGroup.h"
#include "core/messaging/MessageConsumers.h"
#include "core/messaging/Messaging.h"
#include "support/StdoutCapture.h"
#include "support/TerminalCapture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// All consumers of the hub, connected to the dispatcher as the hub does it.
struct ConsumerSet {
    // Parent of all consumers and declared first, because the initializers below use it. Deleting
    // it deletes them, and with that Qt drops their connections to the dispatcher, so a later test
    // doesn't get messages twice.
    std::unique_ptr<QObject> owner{new QObject};
    ConsoleConsumer *console = new ConsoleConsumer(owner.get());
    SystemConsumer *system = new SystemConsumer(owner.get());
    LogConsumer *log = new LogConsumer(owner.get());
    PopupConsumer *popup = new PopupConsumer(owner.get());
    ErrorConsumer *error = new ErrorConsumer(owner.get());
    TitleConsumer *title = new TitleConsumer(owner.get());

    ConsumerSet()
    {
        // Walking the children connects a newly added consumer without a change here, provided
        // owner is its parent. Children come in order of creation, so the console is connected
        // first and the title last.
        for (QObject *consumer : owner->children())
            checkedConnect(MessageDispatcher::instance(), SIGNAL(messageSignal(MessageTypes, QString)), consumer,
                           SLOT(consume(MessageTypes, QString)));
    }
};

class TestMessageConsumers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void namesAndMasks_data();
    void namesAndMasks();
    void consoleText_data();
    void consoleText();
    void consoleWritesOneLinePerMessage();
    void logKeepsTextAfterLastSeparator_data();
    void logKeepsTextAfterLastSeparator();
    void titleIsTrimmedWithLineBreaks();
    void systemCommandsAreExact_data();
    void systemCommandsAreExact();
    void boxesGoThroughPresenter();
    void mutedBoxesAreDropped();
    void categoriesReachOnlyTheirConsumers_data();
    void categoriesReachOnlyTheirConsumers();
    void messageBoxNeverOpensLinks();
    void defaultLevelShowsWhatMattersOnce_data();
    void defaultLevelShowsWhatMattersOnce();
    void errorBlockAtTheDefaultLevelComesOnce();
    void progressNeverReachesAConsoleThatIsNoTerminal();
    void progressIsOneLineInPlaceOnATerminal();

private:
    RecordingPresenter m_presenter;
};

void TestMessageConsumers::init()
{
    m_presenter = RecordingPresenter();
    setPresenter(&m_presenter);
}

void TestMessageConsumers::cleanup()
{
    setPresenter(nullptr);
    // Static, so without this a test that turned traces off would silence INFO and LOG lines in
    // the tests after it.
    ConsoleConsumer::setTracesShown(true);
}

void TestMessageConsumers::namesAndMasks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("mask");
    QTest::newRow("console") << "ConsoleConsumer" << quint32(ERROR | INFO | LOG | CONSOLE);
    // 0x9 is two bits, 0x8 and 0x1. The second is the whole mask of the ErrorConsumer, which is
    // why an error reaches the log without the LOG type.
    QTest::newRow("log") << "LogConsumer" << 0x9u;
    QTest::newRow("title") << "TitleConsumer" << 0x80u;
    QTest::newRow("system") << "SystemConsumer" << 0x4000u;
    QTest::newRow("error") << "ErrorConsumer" << 0x1u;
    QTest::newRow("popup") << "PopupConsumer" << 0x4u;
}

void TestMessageConsumers::namesAndMasks()
{
    QFETCH(QString, name);
    QFETCH(quint32, mask);
    ConsumerSet set;
    // Looks up by object name and type and gives null if a consumer is unnamed or misnamed, so the
    // names in the table are tested here as well.
    auto *consumer = set.owner->findChild<MessageConsumer *>(name);
    QVERIFY(consumer);
    QCOMPARE(consumer->mask(), mask);
}

void TestMessageConsumers::consoleText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("html tags removed") << "<html><b>Done</b><br/>next</html>" << "Done\r\nnext";
    // The console gets plain text: every tag goes, wherever it stands.
    QTest::newRow("markup after text removed") << "x <html><b>y</b><br/>z" << "x y\r\nz";
    QTest::newRow("other markup removed") << "<html><i>a</i><br/><br/>b" << "a\r\n\r\nb";
    QTest::newRow("plain") << "plain" << "plain";
    QTest::newRow("upper-case tags") << "<HTML><B>a</B><BR/>b" << "a\r\nb";
    // Named and numeric entities are resolved, &#65; to A and &#x42; to B, while an unknown one
    // such as &nosuch; stays as written.
    QTest::newRow("entities decoded") << "<b>x</b> &lt;a href=&quot;u&quot;&gt; &amp; &#65;&#x42; &nosuch;"
                                      << "x <a href=\"u\"> & AB &nosuch;";
    QTest::newRow("plain text keeps its signs") << "1 < 2 & 3 > 2" << "1 < 2 & 3 > 2";
    // Just the control characters ESC and BEL go. The rest of the sequence, "[31m", remains as
    // harmless text, since without ESC a terminal doesn't act on it.
    QTest::newRow("escape sequence and bell dropped") << QString::fromLatin1("red \x1b[31mtext\x07!")
                                                      << "red [31mtext!";
    QTest::newRow("tab and line ends kept") << "a\tb\r\nc\nd" << "a\tb\r\nc\nd";
    // A carriage return alone would send the cursor back and let "20%" overwrite "10%", so it
    // becomes a line feed; the row above shows that CR LF is left as a pair.
    QTest::newRow("lone carriage return") << "10%\r20%" << "10%\n20%";
    QTest::newRow("markup inside the line") << "- <html><b>y</b></html> (z)<br/>w" << "- y (z)\r\nw";
    // Fixes the order: tags are removed first, then entities are decoded, once. So &lt;b&gt; ends
    // as a visible <b> instead of being stripped as a tag, and &amp;amp; ends as &amp; and not as
    // a bare ampersand.
    QTest::newRow("escaped text of rich text") << "<b>a &lt;b&gt; &amp;amp;</b>" << "a <b> &amp;";
    // An empty pair of brackets is no tag and must survive.
    QTest::newRow("angle brackets without markup") << "format <> number mapping" << "format <> number mapping";
}

void TestMessageConsumers::consoleText()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(ConsoleConsumer::consoleText(message), expected);
}

void TestMessageConsumers::consoleWritesOneLinePerMessage()
{
    ConsumerSet set;
    StdoutCapture capture;
    sendMessage(INFO, QStringLiteral("<html><b>ä</b><br/>b</html>"));
    // Both types are in the console's mask, yet the message is written once: the mask is tested
    // for any common bit, not bit by bit.
    sendMessage(ERROR | INFO, QStringLiteral("twice?"));
    sendMessage(GUI, QStringLiteral("not for the console"));
    // Written with this system's line ends.
    QCOMPARE(capture.text(), QStringLiteral("ä\nb\ntwice?\n").toLocal8Bit());
    // The one box belongs to the message that carries ERROR; INFO opens none.
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Warning), 1);
}

void TestMessageConsumers::logKeepsTextAfterLastSeparator_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("report line") << "job_1_video ### /out/a.mkv ### done" << "done";
    QTest::newRow("no separator") << "a <b>bold</b> line" << "a <b>bold</b> line";
    // Nothing follows the last separator, so the result is empty, but the signal is still sent:
    // the test expects one emission for all rows.
    QTest::newRow("trailing separator") << "a ### " << "";
}

void TestMessageConsumers::logKeepsTextAfterLastSeparator()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    ConsumerSet set;
    QSignalSpy spy(set.log, &StringConsumer::messageSignal);
    sendMessage(LOG, message);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), expected);
}

void TestMessageConsumers::titleIsTrimmedWithLineBreaks()
{
    ConsumerSet set;
    QSignalSpy spy(set.title, &StringConsumer::messageSignal);
    sendMessage(TITLE, QStringLiteral("  50% of<br/>job  "));
    QCOMPARE(spy.count(), 1);
    // Blanks at the outer ends go, and the break inside turns into CR LF.
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("50% of\r\njob"));
}

void TestMessageConsumers::systemCommandsAreExact_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("expected"); // -1: no signal
    QTest::newRow("enable") << "enableGui" << 1;
    QTest::newRow("disable") << "disableGui" << 0;
    QTest::newRow("other case") << "EnableGui" << -1;
    // The command isn't trimmed either, so one trailing blank makes it unknown.
    QTest::newRow("blank") << "enableGui " << -1;
}

void TestMessageConsumers::systemCommandsAreExact()
{
    QFETCH(QString, command);
    QFETCH(int, expected);
    ConsumerSet set;
    QSignalSpy spy(set.system, &SystemConsumer::enableGui);
    sendMessage(SYSTEM, command);
    // The argument is read in the other branch alone, after the count has been checked, because
    // at(0) on an empty spy is out of range.
    if (expected < 0) {
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), expected == 1);
    }
}

void TestMessageConsumers::boxesGoThroughPresenter()
{
    ConsumerSet set;
    sendMessage(ERROR, QStringLiteral("broken <a href='x'>link</a>"));
    sendMessage(POPUP, QStringLiteral("note"));
    QCOMPARE(m_presenter.requests.size(), 2);
    QCOMPARE(m_presenter.requests.at(0).kind, RecordingPresenter::Kind::Warning);
    QCOMPARE(m_presenter.requests.at(0).title, QStringLiteral("Error"));
    // The link markup arrives at the presenter unchanged. Keeping it from being followed is the
    // task of the box, see messageBoxNeverOpensLinks().
    QCOMPARE(m_presenter.requests.at(0).text, QStringLiteral("broken <a href='x'>link</a>"));
    QCOMPARE(m_presenter.requests.at(1).kind, RecordingPresenter::Kind::Information);
    QCOMPARE(m_presenter.requests.at(1).title, QStringLiteral("Info"));
    QCOMPARE(m_presenter.requests.at(1).text, QStringLiteral("note"));
}

void TestMessageConsumers::mutedBoxesAreDropped()
{
    ConsumerSet set;
    set.error->setMuted(true);
    set.popup->setMuted(true);
    QSignalSpy log(set.log, &StringConsumer::messageSignal);
    // Has to exist before the first send, or the console line would go to the real output.
    StdoutCapture capture;
    sendMessage(ERROR, QStringLiteral("e"));
    sendMessage(POPUP, QStringLiteral("p"));
    // Muting the error box leaves console and log untouched. The popup leaves no line, as POPUP is
    // in neither of their masks.
    QCOMPARE(capture.text(), QByteArray("e\n"));
    QCOMPARE(log.count(), 1);
    QVERIFY(m_presenter.requests.isEmpty());

    set.error->setMuted(false);
    sendMessage(ERROR, QStringLiteral("e"));
    // One and not two: the error dropped while muted is not shown later.
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Warning), 1);
}

void TestMessageConsumers::categoriesReachOnlyTheirConsumers_data()
{
    QTest::addColumn<quint32>("types");
    QTest::addColumn<bool>("console");
    QTest::addColumn<bool>("log");
    QTest::addColumn<bool>("title");
    QTest::addColumn<int>("boxes");
    QTest::newRow("INFO") << quint32(INFO) << true << false << false << 0;
    QTest::newRow("ERROR|INFO") << quint32(ERROR | INFO) << true << true << false << 1;
    // Reaches the console through LOG, since POPUP alone would not.
    QTest::newRow("POPUP|LOG") << quint32(POPUP | LOG) << true << true << false << 1;
    QTest::newRow("TITLE|LOG") << quint32(TITLE | LOG) << true << true << true << 0;
    QTest::newRow("FRACTIONS") << quint32(FRACTIONS) << false << false << false << 0;
    // A message without a type shares no bit with any mask, so it goes nowhere.
    QTest::newRow("none") << 0u << false << false << false << 0;
}

void TestMessageConsumers::categoriesReachOnlyTheirConsumers()
{
    QFETCH(quint32, types);
    QFETCH(bool, console);
    QFETCH(bool, log);
    QFETCH(bool, title);
    QFETCH(int, boxes);
    ConsumerSet set;
    QSignalSpy logSpy(set.log, &StringConsumer::messageSignal);
    QSignalSpy titleSpy(set.title, &StringConsumer::messageSignal);
    StdoutCapture capture;
    sendMessage(types, QStringLiteral("m"));
    // One line at most, however many of the types the console accepts.
    QCOMPARE(capture.text(), console ? QByteArray("m\n") : QByteArray());
    QCOMPARE(logSpy.count(), log ? 1 : 0);
    QCOMPARE(titleSpy.count(), title ? 1 : 0);
    QCOMPARE(m_presenter.requests.size(), boxes);
}

void TestMessageConsumers::messageBoxNeverOpensLinks()
{
    // Created without a parent, so the test owns the box and deletes it. It is never shown.
    std::unique_ptr<QMessageBox> box(createMessageBox(QMessageBox::Warning, nullptr, "Error",
                                                      "<a href='https://example.org'>x</a>", QMessageBox::Ok,
                                                      QMessageBox::NoButton));
    // Looks at all labels in the box, not just the one with the text. The check for emptiness
    // keeps the loop from passing without having tested one.
    const QList<QLabel *> labels = box->findChildren<QLabel *>();
    QVERIFY(!labels.isEmpty());
    for (QLabel *label : labels) {
        QVERIFY(!label->openExternalLinks());
        // Not opening external links isn't enough: without this flag the mouse can't activate a
        // link at all.
        QVERIFY(!(label->textInteractionFlags() & Qt::LinksAccessibleByMouse));
    }
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    // NoButton as the default argument has to leave the box without a preselected button.
    QVERIFY(!box->defaultButton());
}

// Each row sends its messages in order at the default level; the console
// holds exactly the expected text.
void TestMessageConsumers::defaultLevelShowsWhatMattersOnce_data()
{
    QTest::addColumn<QList<quint32>>("types");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("log and traces stay off") << QList<quint32>{LOG, INFO, JOBS, LOG | REPORT}
                                            << QStringList{"log", "trace", "jobs", "j ### out ### x264 [info]: a"}
                                            << QByteArray();
    // CONSOLE is what lifts a log line to the default level; the plain LOG "chatter" stays off.
    // The job line is expected again in the terminal test, so the memory of lines already written
    // must not carry over between tests.
    QTest::newRow("errors and console lines") << QList<quint32>{ERROR, LOG | CONSOLE, LOG}
                                              << QStringList{"broken", "Job 1 started: /o.mkv", "chatter"}
                                              << QByteArray("broken\nJob 1 started: /o.mkv\n");
    // The repeat is dropped although another line stands between, so the comparison is not limited
    // to the previous line.
    QTest::newRow("a warning from every job is said once")
        << QList<quint32>{LOG | CONSOLE, LOG | CONSOLE, LOG | CONSOLE, LOG | CONSOLE}
        << QStringList{"No system bus", "Job 1 finished!", "No system bus", "Job 2 finished!"}
        << QByteArray("No system bus\nJob 1 finished!\nJob 2 finished!\n");
    // Compared as plain text: "<b>gone</b>" and "gone" count as the same line, even though the
    // types differ.
    QTest::newRow("an error repeated is said once") << QList<quint32>{ERROR | LOG, ERROR}
                                                    << QStringList{"<b>gone</b>", "gone"} << QByteArray("gone\n");
    QTest::newRow("markup resolved") << QList<quint32>{LOG | CONSOLE} << QStringList{"<b>a</b><br/>b"}
                                     << QByteArray("a\nb\n");
}

void TestMessageConsumers::defaultLevelShowsWhatMattersOnce()
{
    QFETCH(QList<quint32>, types);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, expected);
    ConsoleConsumer::setTracesShown(false);
    ConsumerSet set;
    StdoutCapture capture;
    // types and messages are parallel lists, so a row needs a message for each type.
    for (int i = 0; i < types.size(); ++i)
        sendMessage(types.at(i), messages.at(i));
    QCOMPARE(capture.text(), expected);
}

void TestMessageConsumers::errorBlockAtTheDefaultLevelComesOnce()
{
    ConsoleConsumer::setTracesShown(false);
    ConsumerSet set;
    StdoutCapture capture;
    // The second run must add nothing, neither the error nor a heading left standing alone.
    for (int run = 0; run < 2; ++run) {
        // The group is a single shared object, so each open() needs its close(). Errors sent in
        // between are printed under the heading, indented with "  - ".
        ErrorGroup::instance()->open(QStringLiteral("Errors while analysing a.mkv:"));
        sendMessage(ERROR, QStringLiteral("Couldn't analyse a.mkv"));
        ErrorGroup::instance()->close();
    }
    QCOMPARE(capture.text(), QByteArray("Errors while analysing a.mkv:\n  - Couldn't analyse a.mkv\n"));
}

void TestMessageConsumers::progressNeverReachesAConsoleThatIsNoTerminal()
{
    // Tried with traces on as well, because progress must not slip into a file or pipe at either
    // level.
    for (const bool traces : {false, true}) {
        ConsoleConsumer::setTracesShown(traces);
        ConsumerSet set;
        StdoutCapture capture;
        // Asked again once the capture has replaced standard output, so that the answer is about
        // the capture and not about the console the tests were started from.
        ConsoleOutput::recheckTerminal();
        QVERIFY(!ConsoleOutput::isTerminal());
        // Runs through 1, 8, 15 up to 99. In the text, %1 is replaced by the number and the second
        // % stays, giving for instance "8% processed".
        for (int percent = 1; percent < 100; percent += 7)
            sendProgress(percent, QStringLiteral("12.5fps, %1% processed, rest time: 0:00:03").arg(percent));
        sendMessage(ERROR, QStringLiteral("between"));
        sendProgress(100, QString());
        QCOMPARE(capture.text(), QByteArray("between\n"));
    }
}

void TestMessageConsumers::progressIsOneLineInPlaceOnATerminal()
{
    ConsoleConsumer::setTracesShown(false);
    ConsumerSet set;
    // A pseudo terminal 30 columns wide; the width decides where the long progress text below is
    // cut.
    TerminalCapture terminal(30);
    // Where no pseudo terminal can be had the test is skipped, not failed.
    if (!terminal.isOpen())
        QSKIP("no pseudo terminal here");
    QVERIFY(ConsoleOutput::isTerminal());
    sendProgress(10, QStringLiteral("10% processed"));
    sendProgress(10, QStringLiteral("10% processed")); // unchanged: not drawn again
    sendProgress(20, QStringLiteral("20% processed"));
    // A line gives way to the progress line, which then stands below it.
    sendMessage(LOG | CONSOLE, QStringLiteral("Job 1 started: /o.mkv"));
    // Cut to the width, the last column kept free.
    sendProgress(30, QStringLiteral("30% processed, rest time: 0:00:01 (x264)"));
    // 100 ends the progress: the line is wiped and the text "finished" is never drawn.
    sendProgress(100, QStringLiteral("finished"));
    const QByteArray written = terminal.text();
    QVERIFY(!ConsoleOutput::isTerminal());
    // \r goes to the first column and \x1b[K erases from the cursor to the end of the line, so a
    // shorter text leaves no remains of a longer one. The job line first wipes the progress line,
    // then ends with a line feed, and the last progress text is drawn anew. The long text is cut
    // to 26 characters plus "...", which makes 29 of the 30 columns.
    QCOMPARE(written, QByteArray("\r10% processed\x1b[K"
                                 "\r20% processed\x1b[K"
                                 "\r\x1b[KJob 1 started: /o.mkv\n\r20% processed\x1b[K"
                                 "\r30% processed, rest time: ...\x1b[K"
                                 "\r\x1b[K"));
}

QTEST_MAIN(TestMessageConsumers)
#include "tst_messageconsumers.moc"
