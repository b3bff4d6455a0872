#include "core/gui/Presenter.h"
#include "core/messaging/MessageConsumers.h"
#include "core/messaging/Messaging.h"
#include "support/StdoutCapture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// All consumers of the hub, connected to the dispatcher as the hub does it.
struct ConsumerSet {
    std::unique_ptr<QObject> owner{new QObject};
    ConsoleConsumer *console = new ConsoleConsumer(owner.get());
    SystemConsumer *system = new SystemConsumer(owner.get());
    LogConsumer *log = new LogConsumer(owner.get());
    PopupConsumer *popup = new PopupConsumer(owner.get());
    ErrorConsumer *error = new ErrorConsumer(owner.get());
    TitleConsumer *title = new TitleConsumer(owner.get());

    ConsumerSet()
    {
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
}

void TestMessageConsumers::namesAndMasks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("mask");
    QTest::newRow("console") << "ConsoleConsumer" << 0xBu;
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
    QTest::newRow("entities decoded") << "<b>x</b> &lt;a href=&quot;u&quot;&gt; &amp; &#65;&#x42; &nosuch;"
                                      << "x <a href=\"u\"> & AB &nosuch;";
    QTest::newRow("plain text keeps its signs") << "1 < 2 & 3 > 2" << "1 < 2 & 3 > 2";
    QTest::newRow("escape sequence and bell dropped") << QString::fromLatin1("red \x1b[31mtext\x07!")
                                                      << "red [31mtext!";
    QTest::newRow("tab and line ends kept") << "a\tb\r\nc\nd" << "a\tb\r\nc\nd";
    QTest::newRow("lone carriage return") << "10%\r20%" << "10%\n20%";
    QTest::newRow("markup inside the line") << "- <html><b>y</b></html> (z)<br/>w" << "- y (z)\r\nw";
    QTest::newRow("escaped text of rich text") << "<b>a &lt;b&gt; &amp;amp;</b>" << "a <b> &amp;";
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
    sendMessage(ERROR | INFO, QStringLiteral("twice?"));
    sendMessage(GUI, QStringLiteral("not for the console"));
    QCOMPARE(capture.text(), QStringLiteral("ä\r\nb\ntwice?\n").toLocal8Bit());
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Warning), 1);
}

void TestMessageConsumers::logKeepsTextAfterLastSeparator_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("report line") << "job_1_video ### /out/a.mkv ### done" << "done";
    QTest::newRow("no separator") << "a <b>bold</b> line" << "a <b>bold</b> line";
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
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("50% of\r\njob"));
}

void TestMessageConsumers::systemCommandsAreExact_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("expected"); // -1: no signal
    QTest::newRow("enable") << "enableGui" << 1;
    QTest::newRow("disable") << "disableGui" << 0;
    QTest::newRow("other case") << "EnableGui" << -1;
    QTest::newRow("blank") << "enableGui " << -1;
}

void TestMessageConsumers::systemCommandsAreExact()
{
    QFETCH(QString, command);
    QFETCH(int, expected);
    ConsumerSet set;
    QSignalSpy spy(set.system, &SystemConsumer::enableGui);
    sendMessage(SYSTEM, command);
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
    StdoutCapture capture;
    sendMessage(ERROR, QStringLiteral("e"));
    sendMessage(POPUP, QStringLiteral("p"));
    QCOMPARE(capture.text(), QByteArray("e\n"));
    QCOMPARE(log.count(), 1);
    QVERIFY(m_presenter.requests.isEmpty());

    set.error->setMuted(false);
    sendMessage(ERROR, QStringLiteral("e"));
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
    QTest::newRow("POPUP|LOG") << quint32(POPUP | LOG) << true << true << false << 1;
    QTest::newRow("TITLE|LOG") << quint32(TITLE | LOG) << true << true << true << 0;
    QTest::newRow("FRACTIONS") << quint32(FRACTIONS) << false << false << false << 0;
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
    QCOMPARE(capture.text(), console ? QByteArray("m\n") : QByteArray());
    QCOMPARE(logSpy.count(), log ? 1 : 0);
    QCOMPARE(titleSpy.count(), title ? 1 : 0);
    QCOMPARE(m_presenter.requests.size(), boxes);
}

void TestMessageConsumers::messageBoxNeverOpensLinks()
{
    std::unique_ptr<QMessageBox> box(createMessageBox(QMessageBox::Warning, nullptr, "Error",
                                                      "<a href='https://example.org'>x</a>", QMessageBox::Ok,
                                                      QMessageBox::NoButton));
    const QList<QLabel *> labels = box->findChildren<QLabel *>();
    QVERIFY(!labels.isEmpty());
    for (QLabel *label : labels) {
        QVERIFY(!label->openExternalLinks());
        QVERIFY(!(label->textInteractionFlags() & Qt::LinksAccessibleByMouse));
    }
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!box->defaultButton());
}

QTEST_MAIN(TestMessageConsumers)
#include "tst_messageconsumers.moc"
