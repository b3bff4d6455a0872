// Boxes never hold up the program: the queue shows one box at a time from
// the event loop, questions are answered through a callback, the errors of a
// group come as one box and one console block, and without a display the
// live presenter writes to the console and creates no box.

#include "core/gui/BoxQueue.h"
#include "core/gui/Presenter.h"
#include "core/messaging/ErrorGroup.h"
#include "core/messaging/MessageConsumers.h"
#include "core/messaging/Messaging.h"
#include "support/QueuedBoxPresenter.h"
#include "support/StdoutCapture.h"
#include "support/TestTimeouts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

int loopLevel()
{
    return int(QThread::currentThread()->loopLevel());
}

// The consumers that show errors, connected to the dispatcher as the hub
// connects them.
struct ErrorConsumers {
    std::unique_ptr<QObject> owner{new QObject};
    ConsoleConsumer *console = new ConsoleConsumer(owner.get());
    ErrorConsumer *error = new ErrorConsumer(owner.get());
    PopupConsumer *popup = new PopupConsumer(owner.get());

    ErrorConsumers()
    {
        for (QObject *consumer : owner->children())
            checkedConnect(MessageDispatcher::instance(), SIGNAL(messageSignal(MessageTypes, QString)), consumer,
                           SLOT(consume(MessageTypes, QString)));
    }
};

} // namespace

class TestBoxes : public QObject
{
    Q_OBJECT
private slots:
    void boxesOpenOneAtATimeFromTheEventLoop();
    void questionAnswerComesWhenTheBoxCloses_data();
    void questionAnswerComesWhenTheBoxCloses();
    void boxOfADeletedParentStillOpens();
    void boxGoneWithItsParentLetsTheNextOpen();
    void openBoxGoesWhenTheEventLoopEnds();
    void withoutDisplayTheConsoleGetsTheTextAndNoBoxExists();
    void plainBoxText_data();
    void plainBoxText();
    void groupErrorsComeAsOneBoxAndOneBlock();
    void nestedGroupsCloseOnce();
    void groupWithoutErrorsShowsNothing();
    void withoutBoxesErrorsGoToTheConsoleOnly();
    void groupBoxKeepsOutsideTextInert();
};

void TestBoxes::boxesOpenOneAtATimeFromTheEventLoop()
{
    BoxQueue queue;
    QSignalSpy opened(&queue, &BoxQueue::boxOpened);
    for (const char *text : {"first", "second", "third"})
        queue.enqueue(QMessageBox::Warning, nullptr, QStringLiteral("Error"), QLatin1String(text), QMessageBox::Ok,
                      QMessageBox::NoButton);
    // Nothing opens inside the call that queued it.
    QCOMPARE(opened.count(), 0);
    QVERIFY(!queue.currentBox());
    QCOMPARE(QueuedBoxPresenter::visibleBoxes(), 0);

    for (const char *text : {"first", "second", "third"}) {
        QVERIFY(opened.wait(TestTimeouts::ms(5000)));
        QMessageBox *box = queue.currentBox();
        QVERIFY(box);
        QCOMPARE(box->text(), QLatin1String(text));
        QVERIFY(box->isVisible());
        QCOMPARE(QueuedBoxPresenter::visibleBoxes(), 1);
        // The box does not hold the queue's owner in a loop of its own.
        QCOMPARE(loopLevel(), 0);
        // The next one waits while this one is open.
        QVERIFY(!opened.wait(TestTimeouts::ms(100)));
        box->button(QMessageBox::Ok)->click();
    }
    QVERIFY(!opened.wait(TestTimeouts::ms(100)));
    QVERIFY(!queue.currentBox());
    QCOMPARE(queue.waitingCount(), 0);
}

void TestBoxes::questionAnswerComesWhenTheBoxCloses_data()
{
    QTest::addColumn<int>("clicked");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

void TestBoxes::questionAnswerComesWhenTheBoxCloses()
{
    QFETCH(int, clicked);
    BoxQueue queue;
    QSignalSpy opened(&queue, &BoxQueue::boxOpened);
    QList<int> answers;
    int answerLevel = -1;
    queue.enqueue(QMessageBox::Question, nullptr, QStringLiteral("Question"), QStringLiteral("Go on?"),
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No, [&](QMessageBox::StandardButton button) {
                      answers << int(button);
                      answerLevel = loopLevel();
                  });
    QVERIFY(opened.wait(TestTimeouts::ms(5000)));
    QVERIFY(answers.isEmpty());
    queue.currentBox()->button(QMessageBox::StandardButton(clicked))->click();
    QCOMPARE(answers, QList<int>{clicked});
    QCOMPARE(answerLevel, 0);
    QVERIFY(!queue.currentBox());
}

void TestBoxes::boxOfADeletedParentStillOpens()
{
    BoxQueue queue;
    QSignalSpy opened(&queue, &BoxQueue::boxOpened);
    auto *parent = new QWidget;
    queue.enqueue(QMessageBox::Warning, parent, QStringLiteral("Error"), QStringLiteral("orphan"), QMessageBox::Ok,
                  QMessageBox::NoButton);
    delete parent;
    QVERIFY(opened.wait(TestTimeouts::ms(5000)));
    QCOMPARE(queue.currentBox()->text(), QStringLiteral("orphan"));
    QVERIFY(!queue.currentBox()->parentWidget());
}

void TestBoxes::boxGoneWithItsParentLetsTheNextOpen()
{
    BoxQueue queue;
    QSignalSpy opened(&queue, &BoxQueue::boxOpened);
    auto *parent = new QWidget;
    QList<int> answers;
    queue.enqueue(QMessageBox::Question, parent, QStringLiteral("Question"), QStringLiteral("Go on?"),
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                  [&answers](QMessageBox::StandardButton button) { answers << int(button); });
    queue.enqueue(QMessageBox::Warning, nullptr, QStringLiteral("Error"), QStringLiteral("next"), QMessageBox::Ok,
                  QMessageBox::NoButton);
    QVERIFY(opened.wait(TestTimeouts::ms(5000)));
    QCOMPARE(queue.currentBox()->parentWidget(), parent);
    delete parent;
    QCOMPARE(answers, QList<int>{int(QMessageBox::NoButton)});
    QVERIFY(opened.wait(TestTimeouts::ms(5000)));
    QCOMPARE(queue.currentBox()->text(), QStringLiteral("next"));
}

// A box still open when the program's event loop ends is gone before the
// application object is torn down (deleted with it, it crashed the program on
// its way out), and the waiting ones are dropped unanswered.
void TestBoxes::openBoxGoesWhenTheEventLoopEnds()
{
    auto *queue = new BoxQueue(QCoreApplication::instance());
    QSignalSpy opened(queue, &BoxQueue::boxOpened);
    QList<int> answers;
    const auto note = [&answers](QMessageBox::StandardButton button) { answers << int(button); };
    queue->enqueue(QMessageBox::Warning, nullptr, QStringLiteral("Error"), QStringLiteral("first"), QMessageBox::Ok,
                   QMessageBox::NoButton, note);
    queue->enqueue(QMessageBox::Warning, nullptr, QStringLiteral("Error"), QStringLiteral("second"), QMessageBox::Ok,
                   QMessageBox::NoButton, note);
    QVERIFY(opened.wait(TestTimeouts::ms(5000)));
    QPointer<QMessageBox> box = queue->currentBox();
    QVERIFY(box && box->isVisible());
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    QVERIFY(!box);
    QCOMPARE(queue->currentBox(), nullptr);
    QVERIFY(answers.isEmpty());
    QVERIFY(!opened.wait(TestTimeouts::ms(200)));
    delete queue;
}

void TestBoxes::withoutDisplayTheConsoleGetsTheTextAndNoBoxExists()
{
    QCOMPARE(qEnvironmentVariable("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QVERIFY(!displayAvailable());
    Presenter *live = presenter();
    QVERIFY(!live->showsBoxes());
    QList<int> answers;
    int answerLevel = -1;
    {
        StdoutCapture capture;
        live->warning(nullptr, QStringLiteral("Error"), QStringLiteral("<b>broken</b><br/>a &amp; b"));
        live->ask(nullptr, QStringLiteral("Question"), QStringLiteral("Go on?"), QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::Yes, [&](QMessageBox::StandardButton button) {
                      answers << int(button);
                      answerLevel = loopLevel();
                  });
        // Answered like a click, from the event loop.
        QVERIFY(answers.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(answers, QList<int>{int(QMessageBox::Yes)}, TestTimeouts::ms(5000));
        QCOMPARE(capture.text(), QByteArray("Error: broken\na & b\nQuestion: Go on?\n"));
    }
    QVERIFY(answerLevel <= 1); // the test's own wait, nothing nested
    QCoreApplication::processEvents();
    QCOMPARE(QueuedBoxPresenter::visibleBoxes(), 0);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMessageBox *>(widget));
}

void TestBoxes::plainBoxText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain stays") << "a < b\r\nc" << "a < b\r\nc";
    QTest::newRow("markup") << "<b>Missing</b><br/>See &lt;log&gt;" << "Missing\nSee <log>";
    QTest::newRow("html frame") << "<html><b>x</b></html>" << "x";
}

void TestBoxes::plainBoxText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::plainBoxText(text), expected);
}

void TestBoxes::groupErrorsComeAsOneBoxAndOneBlock()
{
    QueuedBoxPresenter boxes;
    PresenterScope scope(&boxes);
    ErrorConsumers consumers;
    QSignalSpy opened(&boxes.queue, &BoxQueue::boxOpened);
    StdoutCapture capture;
    ErrorGroup::instance()->open(QStringLiteral("Errors while analysing /m/a.mkv:"));
    sendMessage(ERROR, QStringLiteral("ffmpeg crashed.\r\nError code: -1, status: 1"));
    sendMessage(INFO, QStringLiteral("on the console at once"));
    sendMessage(ERROR, QStringLiteral("<b>second</b>"));
    QCOMPARE(boxes.requests.size(), 0);
    ErrorGroup::instance()->close();
    QCOMPARE(capture.text(), QByteArray("on the console at once\n"
                                        "Errors while analysing /m/a.mkv:\n"
                                        "  - ffmpeg crashed.\n"
                                        "    Error code: -1, status: 1\n"
                                        "  - second\n"));
    QCOMPARE(boxes.count(RecordingPresenter::Kind::Warning), 1);
    QVERIFY(opened.wait(TestTimeouts::ms(5000)));
    const QString text = boxes.queue.currentBox()->text();
    QCOMPARE(text, QStringLiteral("<b>Errors while analysing /m/a.mkv:</b><br/><br/>ffmpeg crashed.<br/>Error code: "
                                  "-1, status: 1<br/><br/><b>second</b>"));
    // After the group every error is its own box again, behind the first.
    sendMessage(ERROR, QStringLiteral("later"));
    QCOMPARE(boxes.count(RecordingPresenter::Kind::Warning), 2);
    QCOMPARE(boxes.queue.waitingCount(), 1);
    QVERIFY(boxes.closeCurrent());
    QVERIFY(opened.wait(TestTimeouts::ms(5000)));
    QCOMPARE(boxes.queue.currentBox()->text(), QStringLiteral("later"));
    QVERIFY(boxes.closeCurrent());
}

void TestBoxes::nestedGroupsCloseOnce()
{
    RecordingPresenter recording;
    PresenterScope scope(&recording);
    ErrorConsumers consumers;
    QSignalSpy closed(ErrorGroup::instance(), &ErrorGroup::closed);
    ErrorGroup::instance()->open(QStringLiteral("outer"));
    ErrorGroup::instance()->open(QStringLiteral("inner"));
    sendMessage(ERROR, QStringLiteral("e1"));
    ErrorGroup::instance()->close();
    QVERIFY(ErrorGroup::instance()->isOpen());
    QCOMPARE(closed.count(), 0);
    sendMessage(ERROR, QStringLiteral("e2"));
    ErrorGroup::instance()->close();
    QVERIFY(!ErrorGroup::instance()->isOpen());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("outer"));
    QCOMPARE(closed.at(0).at(1).toStringList(), (QStringList{"e1", "e2"}));
    QCOMPARE(recording.count(RecordingPresenter::Kind::Warning), 1);
    // A close too many changes nothing.
    ErrorGroup::instance()->close();
    sendMessage(ERROR, QStringLiteral("alone"));
    QCOMPARE(recording.count(RecordingPresenter::Kind::Warning), 2);
    QCOMPARE(recording.requests.last().text, QStringLiteral("alone"));
}

void TestBoxes::groupWithoutErrorsShowsNothing()
{
    RecordingPresenter recording;
    PresenterScope scope(&recording);
    ErrorConsumers consumers;
    StdoutCapture capture;
    ErrorGroup::instance()->open(QStringLiteral("quiet"));
    sendMessage(LOG, QStringLiteral("fine"));
    ErrorGroup::instance()->close();
    QCOMPARE(capture.text(), QByteArray("fine\n"));
    QVERIFY(recording.requests.isEmpty());
}

void TestBoxes::withoutBoxesErrorsGoToTheConsoleOnly()
{
    RecordingPresenter recording;
    recording.boxes = false;
    PresenterScope scope(&recording);
    ErrorConsumers consumers;
    StdoutCapture capture;
    sendMessage(ERROR, QStringLiteral("single"));
    ErrorGroup::instance()->open(QStringLiteral("Errors while analysing x:"));
    sendMessage(ERROR, QStringLiteral("in group"));
    ErrorGroup::instance()->close();
    QCOMPARE(capture.text(), QByteArray("single\nErrors while analysing x:\n  - in group\n"));
    QCOMPARE(recording.count(RecordingPresenter::Kind::Warning), 0);
}

void TestBoxes::groupBoxKeepsOutsideTextInert()
{
    // A tool's line and a file name are plain text: in the box they stay
    // text, never markup or a link.
    const QString text = ErrorGroup::boxText(QStringLiteral("Errors while analysing /m/<i>.mkv:"),
                                             {QStringLiteral("x\n<a href='http://e'>y</a> & z")});
    QVERIFY(text.contains(QStringLiteral("/m/&lt;i&gt;.mkv:")));
    QVERIFY2(text.endsWith(QStringLiteral("<br/><br/>x<br/>&lt;a href='http://e'&gt;y&lt;/a&gt; &amp; z")),
             qPrintable(text));
}

QTEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
