// What the main window does when the job queue has ended: the action chosen
// in the queue settings, the cancellable countdown before a shutdown or
// hibernation, and one action per end of the queue.
#include "core/CommandText.h"
#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobManagerModel.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/MainWindowTestJobs.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"
#include "support/TestTimeouts.h"

#include <QAbstractButton>
#include <QDomDocument>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives a main window through the end of its job queue and watches the signals it sends, the
// messages it writes and the dialogs it asks for. Before each test, init() installs a recording
// presenter, a credential store and a fresh temporary folder, and cleanup() withdraws them. A test
// builds its own window, stores an action under "onQueueFinishedDo", queues a job where one is
// needed and reports the end of the queue. The window is local to the test function, so it is gone
// before cleanup() runs, even when a check fails early.
class TestQueueEnd : public QObject
{
    Q_OBJECT

private:
    // The window works on the test's temporary folder. That is why the tests can look there for
    // files it writes, such as VidraxWindowGeometry and GlobalDataModelDefaults.xml.
    std::unique_ptr<VidraxMainWindow> makeWindow()
    {
        return makeTestMainWindow(m_startTime, m_dir->path());
    }
    // The job enters as if the job creator had just built it, by sending that object's own signal.
    // The id also names the file: "j1" gives j1.mkv in the temporary folder.
    void queueJob(VidraxMainWindow &window, const QString &id)
    {
        emit window.jobCreator()->newJob(quickJob(id, m_dir->filePath(id + QStringLiteral(".mkv"))));
    }
    // Null while no dialog has been recorded, so a test that looks inside the box first checks the
    // dialog count.
    QDialog *lastBox() const
    {
        return m_presenter.openDialogs.isEmpty() ? nullptr : m_presenter.openDialogs.last().data();
    }

private slots:
    void initTestCase() { loadResources(); }
    void init()
    {
        Platform::setCredentialStore(&m_store);
        // A new presenter drops the dialogs and switches of the test before, such as the boxes
        // flag that withoutDisplayTheCountdownDecides() turns off. The store is not renewed here,
        // so what it holds carries over from test to test.
        m_presenter = RecordingPresenter();
        setPresenter(&m_presenter);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // Both pointers refer to members of this object, so they are withdrawn here and do not
        // outlive it.
        setPresenter(nullptr);
        Platform::setCredentialStore(nullptr);
        m_dir.reset();
    }

    void actionByChoice_data();
    void actionByChoice();
    void cancelledShutdownKeepsTheWindowReachable();
    void okayActsAtOnceAndTheTimerNever();
    void countdownRunsOutAndClosesTheBox();
    void withoutDisplayTheCountdownDecides();
    void twoReportsOfOneEndActOnce();
    void closeActionKeepsTheCloseConfirmation();

private:
    QTime m_startTime = QTime::currentTime();
    Platform::MemoryCredentialStore m_store;
    RecordingPresenter m_presenter;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestQueueEnd::actionByChoice_data()
{
    // The column types must match the QFETCH calls in actionByChoice(). An empty trace means that
    // no action may be announced, an empty title that no box may open.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("jobInQueue");
    QTest::addColumn<bool>("autoDeleteFinished");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QString>("boxTitle");

    QTest::newRow("nothing") << "do nothing" << true << false << QString() << QString();
    // With automatic deletion off, an empty queue means that no job was there to finish, so the
    // chosen action must not start.
    QTest::newRow("shutdown, empty queue") << "shutdown" << false << false << QString() << QString();
    // Finished jobs were deleted: an empty queue is a finished one.
    QTest::newRow("shutdown, empty queue, auto delete")
        << "shutdown" << false << true << "On queue finished -> shutdown" << "Shutdown notification";
    QTest::newRow("shutdown") << "shutdown" << true << false << "On queue finished -> shutdown"
                              << "Shutdown notification";
    QTest::newRow("hibernate") << "hibernate" << true << false << "On queue finished -> hibernate"
                               << "Hibernate notification";
    QTest::newRow("hibernate, empty queue") << "hibernate" << false << false << QString() << QString();
    // An external call is announced like the power actions but has no countdown, hence a trace
    // without a box title.
    QTest::newRow("external") << "call external" << true << false << "On queue finished -> call external"
                              << QString();
}

void TestQueueEnd::actionByChoice()
{
    QFETCH(QString, action);
    QFETCH(bool, jobInQueue);
    QFETCH(bool, autoDeleteFinished);
    QFETCH(QString, trace);
    QFETCH(QString, boxTitle);
    auto window = makeWindow();
    QSignalSpy shutdowns(window.get(), &VidraxMainWindow::shutdownRequested);
    QSignalSpy hibernations(window.get(), &VidraxMainWindow::hibernateRequested);
    QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
    window->jobManagerModel()->setValue(QStringLiteral("onQueueFinishedDo"), action);
    window->jobManagerModel()->setValue(QStringLiteral("autoDeleteFinished"), autoDeleteFinished);
    if (jobInQueue)
        queueJob(*window, QStringLiteral("j1"));

    // Recording starts after the setup, so messages from building the window and queueing the job
    // cannot satisfy the checks below.
    MessageRecorder messages;
    window->queueFinished();
    QVERIFY(messages.contains(GUI, QStringLiteral("<<< QUEUE FINISHED !!!! >>>>")));
    const QStringList traces = messages.texts(GUI).filter(QStringLiteral("On queue finished"));
    // The whole list is compared, so a second announcement fails the test just as a missing one
    // does.
    QCOMPARE(traces, trace.isEmpty() ? QStringList() : QStringList{trace});
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Dialog), boxTitle.isEmpty() ? 0 : 1);
    if (!boxTitle.isEmpty()) {
        QCOMPARE(lastBox()->windowTitle(), boxTitle);
        // The cast gives null for any other kind of dialog, and the check after it stops the test
        // before the pointer is used.
        auto *box = qobject_cast<QMessageBox *>(lastBox());
        QVERIFY(box);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("Okay"));
        // No countdown was set in this test, so the text shows the window's own default.
        QVERIFY(box->text().contains(QStringLiteral("30 seconds")));
    }
    // Nothing acts before the user or the countdown.
    QCOMPARE(shutdowns.size() + hibernations.size() + closing.size(), 0);
}

// Cancel: no power request, now or when the countdown would have run out; the
// window, hidden in the tray as the queue ended, can be reached again.
void TestQueueEnd::cancelledShutdownKeepsTheWindowReachable()
{
    auto window = makeWindow();
    // A short countdown lets the test outlast it: 50 here against the wait of 300 below.
    window->setQueueEndCountdown(50);
    window->jobManagerModel()->setValue(QStringLiteral("onQueueFinishedDo"), QStringLiteral("shutdown"));
    queueJob(*window, QStringLiteral("j1"));
    window->hide();
    QSignalSpy shutdowns(window.get(), &VidraxMainWindow::shutdownRequested);
    MessageRecorder messages;
    window->queueFinished();
    QVERIFY(messages.contains(GUI, QStringLiteral("shutDownSystemCheck()")));
    const QString geometry = m_dir->filePath(QStringLiteral("VidraxWindowGeometry"));
    // Removing the file proves two things: it had been written by now, since remove() fails on a
    // missing file, and the one found after the click is a new one.
    QVERIFY(QFile::remove(geometry));
    QVERIFY(clickBoxButton(lastBox(), QStringLiteral("Cancel")));
    // The position is saved again as the box closes.
    QVERIFY(QFile::exists(geometry));
    // The wait runs the event loop, so a timer still active would fire in it. The message check
    // after it also catches an expiry that sent no request.
    QVERIFY(!shutdowns.wait(TestTimeouts::ms(300)));
    QVERIFY(!messages.contains(GUI, QStringLiteral("shutDownTimeOut()")));
    QVERIFY(window->isVisible());
}

void TestQueueEnd::okayActsAtOnceAndTheTimerNever()
{
    auto window = makeWindow();
    window->setQueueEndCountdown(100);
    window->jobManagerModel()->setValue(QStringLiteral("onQueueFinishedDo"), QStringLiteral("hibernate"));
    queueJob(*window, QStringLiteral("j1"));
    QSignalSpy hibernations(window.get(), &VidraxMainWindow::hibernateRequested);
    window->queueFinished();
    // Showing the box alone must not send the request. The count then has to be 1 straight after
    // the click, with no event loop in between, so the button acts directly and not through the
    // timer.
    QCOMPARE(hibernations.size(), 0);
    QVERIFY(clickBoxButton(lastBox(), QStringLiteral("Okay")));
    QCOMPARE(hibernations.size(), 1);
    // wait() reports only signals that arrive while it runs, so the request already counted does
    // not disturb it.
    QVERIFY(!hibernations.wait(TestTimeouts::ms(400)));
    QCOMPARE(hibernations.size(), 1);
}

// The first expiry acts once; the box goes and a late click cannot act again.
void TestQueueEnd::countdownRunsOutAndClosesTheBox()
{
    auto window = makeWindow();
    window->setQueueEndCountdown(50);
    window->jobManagerModel()->setValue(QStringLiteral("onQueueFinishedDo"), QStringLiteral("shutdown"));
    queueJob(*window, QStringLiteral("j1"));
    QSignalSpy shutdowns(window.get(), &VidraxMainWindow::shutdownRequested);
    MessageRecorder messages;
    window->queueFinished();
    // The guarded pointer turns null when the dialog is destroyed, which a plain pointer could not
    // show.
    QPointer<QDialog> box = lastBox();
    QVERIFY(shutdowns.wait(TestTimeouts::ms(5000)));
    QVERIFY(messages.contains(GUI, QStringLiteral("shutDownTimeOut()")));
    // The box may go later than the request, so the check is repeated while events are processed.
    QTRY_VERIFY_WITH_TIMEOUT(!box, TestTimeouts::ms(5000));
    QVERIFY(!shutdowns.wait(TestTimeouts::ms(300)));
    QCOMPARE(shutdowns.size(), 1);
}

void TestQueueEnd::withoutDisplayTheCountdownDecides()
{
    // Stands for a session that cannot show boxes. The notice must then reach the log, and the
    // countdown alone leads to the request.
    m_presenter.boxes = false;
    auto window = makeWindow();
    window->setQueueEndCountdown(50);
    window->jobManagerModel()->setValue(QStringLiteral("onQueueFinishedDo"), QStringLiteral("hibernate"));
    queueJob(*window, QStringLiteral("j1"));
    QSignalSpy hibernations(window.get(), &VidraxMainWindow::hibernateRequested);
    MessageRecorder messages;
    window->queueFinished();
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Dialog), 0);
    QVERIFY(messages.contains(LOG, QStringLiteral("Hibernate notification")));
    QVERIFY(hibernations.wait(TestTimeouts::ms(5000)));
    QCOMPARE(hibernations.size(), 1);
}

// The queue tab and the job manager both report the end of one queue: one
// notice, one box. After another job has finished, the next end acts again.
void TestQueueEnd::twoReportsOfOneEndActOnce()
{
    auto window = makeWindow();
    window->jobManagerModel()->setValue(QStringLiteral("onQueueFinishedDo"), QStringLiteral("shutdown"));
    queueJob(*window, QStringLiteral("j1"));
    MessageRecorder messages;
    // The signals are sent from outside in place of a real run, first by the tab and then by the
    // manager.
    emit window->jobTab()->finishedAll();
    emit window->jobManager()->finishedAll();
    QCOMPARE(messages.texts(GUI).filter(QStringLiteral("<<< QUEUE FINISHED !!!! >>>>")).size(), 1);
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Dialog), 1);
    QVERIFY(clickBoxButton(lastBox(), QStringLiteral("Cancel")));

    // A finished job is what makes the next report count as a new end. Without it the report below
    // would be one more repeat of the first.
    emit window->jobManager()->jobFinished(QStringLiteral("j1"), QString());
    emit window->jobManager()->finishedAll();
    QCOMPARE(messages.texts(GUI).filter(QStringLiteral("<<< QUEUE FINISHED !!!! >>>>")).size(), 2);
    // The count covers the dialogs asked for so far, including the one already cancelled, so it
    // goes from 1 to 2.
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Dialog), 2);
}

// "close" closes without the confirmation, but the user's confirmation
// settings stay, also in the defaults saved on the way out.
void TestQueueEnd::closeActionKeepsTheCloseConfirmation()
{
    auto window = makeWindow();
    GlobalDataModel *global = window->globalModel();
    // Both warnings are on, so a close by the ordinary way would have reason to ask. They must
    // still be on afterwards, in the model and in the saved file.
    global->setValue(QStringLiteral("warnOnClose"), true);
    global->setValue(QStringLiteral("warnOnDiffConfig"), true);
    global->setValue(QStringLiteral("saveDefaultsOnClose"), true);
    window->jobManagerModel()->setValue(QStringLiteral("onQueueFinishedDo"), QStringLiteral("close"));
    queueJob(*window, QStringLiteral("j1"));
    window->show();
    QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
    window->queueFinished();
    QCOMPARE(closing.size(), 1);
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Dialog), 0);
    QVERIFY(!window->isVisible());
    QVERIFY(global->getBool(QStringLiteral("warnOnClose")));
    QVERIFY(global->getBool(QStringLiteral("warnOnDiffConfig")));

    GlobalDataModel reloaded;
    // Set to the opposite of the expected value, so that a true below can only come from the file.
    reloaded.setValue(QStringLiteral("warnOnClose"), false);
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("GlobalDataModelDefaults.xml"))));
    reloaded.fromXml(m_dir->filePath(QStringLiteral("GlobalDataModelDefaults.xml")), true, true);
    QVERIFY(reloaded.getBool(QStringLiteral("warnOnClose")));
    QVERIFY(reloaded.getBool(QStringLiteral("warnOnDiffConfig")));
}

// The macro supplies main() with an application object and runs the private slots. The include
// after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestQueueEnd)
#include "tst_queueend.moc"
