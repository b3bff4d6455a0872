/*
 * Follows a tool tip from its event through ToolTipStopper to the two places it can end up: Qt's
 * pop-up and the window's side bar. The filter answers with its return value, true meaning that
 * the event is consumed and nothing pops up, and separately passes text on through its toolTipText
 * signal. The first tests call eventFilter() directly on a filter without a window; the later ones
 * send events to widgets of a full test window and read the side bar's text. In those,
 * initToolTipStopper() has to come before toolTipStopper() is used.
 */
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/ToolTipStopper.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobTreeRows.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "support/MainWindowTestJobs.h"
#include "support/TestMainWindow.h"
#include "support/TestTimeouts.h"

#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Returned as an unnamed temporary, so under C++17 it is built right in the caller's variable and
// no event is copied. The fixed point (1, 1) will do where a widget has one tip for its whole
// area; the Jobs list test needs real cell positions instead.
QHelpEvent toolTipEvent()
{
    return QHelpEvent(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
}

} // namespace

class TestToolTips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); }

    void filterDecides_data();
    void filterDecides();
    void otherEventsPass_data();
    void otherEventsPass();
    void nonWidgetsAreStopped();
    void windowForwardsTabToolTipsOnly();
    void sideBarFollowsTheSetting();
    void failedJobsReasonReadsWholeInItsRow();

private:
    QTime m_startTime = QTime::currentTime();
};

void TestToolTips::filterDecides_data()
{
    // "show" allows pop-ups and "forward" allows the side bar; "consumed" is the value expected
    // from eventFilter().
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QString>("forwarded"); // null: nothing forwarded

    const QString plain = QStringLiteral("Sets the bitrate");
    // Of the three rich-text samples, this one alone counts as having content. The shell has no
    // text at all, and the one with capitals is stopped although it holds text, so the marker is
    // matched with regard to case.
    const QString styled = QStringLiteral("<!DOCTYPE HTML><html><body><p><span style=\" font-weight:600;\">Bold</span></p></body></html>");
    const QString emptyShell = QStringLiteral("<!DOCTYPE HTML><html><body><p></p></body></html>");
    const QString capitalMarker = QStringLiteral("<!DOCTYPE HTML><html><body><p><SPAN STYLE=\"x\">text</SPAN></p></body></html>");
    QTest::newRow("initial state pops up") << true << false << plain << false << QString();
    QTest::newRow("nothing at all") << false << false << plain << true << QString();
    // Consuming and forwarding are independent: here the pop-up is held back, yet the text still
    // goes to the side bar.
    QTest::newRow("side bar only") << false << true << plain << true << plain;
    QTest::newRow("both") << true << true << plain << false << plain;
    // The blanks and the line break around the text are dropped before forwarding; the pop-up is
    // still let through.
    QTest::newRow("blanks trimmed") << true << true << QStringLiteral("  padded tip \n") << false
                                    << QStringLiteral("padded tip");
    // With nothing to show the event is consumed even though both switches are on, so no empty
    // pop-up appears.
    QTest::newRow("empty") << true << true << QString() << true << QString();
    QTest::newRow("blanks only") << true << true << QStringLiteral("   ") << true << QString();
    QTest::newRow("styled rich text") << true << true << styled << false << styled;
    QTest::newRow("empty rich-text shell") << true << true << emptyShell << true << QString();
    QTest::newRow("marker in capitals counts as none") << true << true << capitalMarker << true << QString();
    // Without the blank the text isn't taken for a rich-text document, so the search for a marker
    // is skipped and it passes like plain text.
    QTest::newRow("doctype needs its blank") << true << true << QStringLiteral("<!DOCTYPEHTML>") << false
                                             << QStringLiteral("<!DOCTYPEHTML>");
}

void TestToolTips::filterDecides()
{
    QFETCH(bool, show);
    QFETCH(bool, forward);
    QFETCH(QString, toolTip);
    QFETCH(bool, consumed);
    QFETCH(QString, forwarded);
    // Declared before the filter and so destroyed after it. A parent that died first would delete
    // its child, which here lives on the stack.
    QObject owner;
    ToolTipStopper stopper(&owner);
    QCOMPARE(stopper.objectName(), QStringLiteral("ToolTipStopper"));
    stopper.setShowToolTips(show);
    stopper.setForwardToolTips(forward);
    QLabel widget;
    widget.setToolTip(toolTip);
    QSignalSpy texts(&stopper, &ToolTipStopper::toolTipText);
    QHelpEvent event = toolTipEvent();
    // Called directly and not through an installed filter, because the return value is what is
    // being tested.
    QCOMPARE(stopper.eventFilter(&widget, &event), consumed);
    // A null string means that no signal may come at all, which differs from a signal carrying
    // empty text.
    if (forwarded.isNull()) {
        QCOMPARE(texts.count(), 0);
    } else {
        QCOMPARE(texts.count(), 1);
        QCOMPARE(texts.first().first().toString(), forwarded);
    }
}

void TestToolTips::otherEventsPass_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("key press") << int(QEvent::KeyPress);
    QTest::newRow("paint") << int(QEvent::Paint);
    QTest::newRow("mouse press") << int(QEvent::MouseButtonPress);
}

void TestToolTips::otherEventsPass()
{
    QFETCH(int, type);
    QObject owner;
    ToolTipStopper stopper(&owner);
    // Even with both switches off only tool tips are held back.
    stopper.setShowToolTips(false);
    QLabel widget;
    widget.setToolTip(QStringLiteral("tip"));
    // A bare QEvent carries nothing but its type, so the filter has to decide on that alone before
    // treating the event as a more specific class.
    QEvent event(static_cast<QEvent::Type>(type));
    QSignalSpy texts(&stopper, &ToolTipStopper::toolTipText);
    QVERIFY(!stopper.eventFilter(&widget, &event));
    QCOMPARE(texts.count(), 0);
}

// A tool-tip event whose target is no widget, or is null, has no tip to read. The filter must
// consume it without touching the target.
void TestToolTips::nonWidgetsAreStopped()
{
    QObject owner;
    ToolTipStopper stopper(&owner);
    QObject plain;
    QHelpEvent event = toolTipEvent();
    QVERIFY(stopper.eventFilter(&plain, &event));
    QVERIFY(stopper.eventFilter(nullptr, &event));
}

void TestToolTips::windowForwardsTabToolTipsOnly()
{
    QTemporaryDir dir;
    auto window = makeTestMainWindow(m_startTime, dir.path());
    window->initToolTipStopper();
    ToolTipStopper *stopper = window->toolTipStopper();
    QVERIFY(stopper);
    QCOMPARE(stopper->parent(), window.get());
    // Set on the filter itself, bypassing the settings, as this test is about which widgets have
    // the filter and not about what switches it on.
    stopper->setForwardToolTips(true);
    auto *bar = window->findChild<QTextBrowser *>(QStringLiteral("toolTipBar"));
    QVERIFY(bar);

    // A widget deep inside the input tab has the filter.
    QList<QWidget *> inside = window->mainTab()->findChildren<QWidget *>();
    QVERIFY(!inside.isEmpty());
    QWidget *child = inside.last();
    child->setToolTip(QStringLiteral("from the input tab"));
    QHelpEvent event = toolTipEvent();
    // sendEvent() delivers at once, filters included, so the side bar can be read on the next line
    // without waiting.
    QApplication::sendEvent(child, &event);
    QCOMPARE(bar->toPlainText(), QStringLiteral("from the input tab"));

    // The log tab keeps Qt's own tool tips.
    auto *logTab = window->findChild<QWidget *>(QStringLiteral("VdxLog"));
    QVERIFY(logTab);
    logTab->setToolTip(QStringLiteral("from the log"));
    QHelpEvent logEvent = toolTipEvent();
    QApplication::sendEvent(logTab, &logEvent);
    // The side bar still holding the earlier text shows that the log's different text was not
    // forwarded.
    QCOMPARE(bar->toPlainText(), QStringLiteral("from the input tab"));

    // A second start-up step replaces the filter instead of adding one.
    window->initToolTipStopper();
    QCOMPARE(window->findChildren<ToolTipStopper *>().size(), 1);
}

void TestToolTips::sideBarFollowsTheSetting()
{
    QTemporaryDir dir;
    auto window = makeTestMainWindow(m_startTime, dir.path());
    window->initToolTipStopper();
    // Has to come before the settings change below, as the test expects those changes to reach the
    // side bar and the filter on their own.
    window->connectCrossAreaChanges();
    auto *sideBar = window->findChild<QGroupBox *>(QStringLiteral("helpGroupBox"));
    auto *bar = window->findChild<QTextBrowser *>(QStringLiteral("toolTipBar"));
    QVERIFY(sideBar && bar);
    // isHidden() tells whether the box itself was hidden, whereas isVisible() would also be false
    // just because the window isn't on screen.
    QVERIFY(sideBar->isHidden());
    // Gives the side bar something to lose: switching it on must clear text left from earlier.
    bar->setText(QStringLiteral("old text"));

    GlobalDataModel *global = window->globalModel();
    global->setValue(QStringLiteral("showToolTipSideBar"), true);
    QVERIFY(!sideBar->isHidden());
    QVERIFY(bar->toPlainText().isEmpty());
    QVERIFY(window->toolTipStopper()->forwardToolTips());

    global->setValue(QStringLiteral("showToolTips"), false);
    QVERIFY(!window->toolTipStopper()->showToolTips());

    // Shift+F10 switches the side bar off again.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    // Sent straight to the window, so the shortcut is tested without needing keyboard focus.
    QApplication::sendEvent(window.get(), &key);
    QVERIFY(sideBar->isHidden());
    QVERIFY(!window->toolTipStopper()->forwardToolTips());

    // Applying the loaded settings leaves a hidden side bar hidden.
    global->setValue(QStringLiteral("showToolTips"), true);
    // Puts the filter out of step with the model on purpose. applyToolTipSettings() then has to
    // carry the model's true over to it, while the side bar, switched off by the key, stays
    // hidden.
    window->toolTipStopper()->setShowToolTips(false);
    window->applyToolTipSettings();
    QVERIFY(sideBar->isHidden());
    QVERIFY(window->toolTipStopper()->showToolTips());
}

// A failed job's reason, cut in the Jobs list's column, reads whole where
// the pointer rests on its cell: the window's tool-tip filter lets the
// tree's own tips through (here to the side bar, which shows what pops up).
void TestToolTips::failedJobsReasonReadsWholeInItsRow()
{
    QTemporaryDir dir;
    auto window = makeTestMainWindow(m_startTime, dir.path());
    window->initToolTipStopper();
    // The text in the side bar stands in for the pop-up, which would be harder to read back.
    window->toolTipStopper()->setForwardToolTips(true);
    auto *bar = window->findChild<QTextBrowser *>(QStringLiteral("toolTipBar"));
    QVERIFY(bar);
    // The job's input is gone: ffmpeg fails naming it.
    const QString removed = dir.filePath(QStringLiteral("a folder long enough to be cut/removed input.mkv"));
    const QString output = dir.filePath(QStringLiteral("failed.avi"));
    emit window->jobCreator()->newJob(
        ffmpegJobRecord(QStringLiteral("failjob"), output, QStringLiteral("5/25"), {QStringLiteral("-i"), removed}, {})
            .toString());
    window->startJobs();
    QTreeWidget *tree = window->jobTab()->jobTree();
    // The job runs while this keeps the event loop going, until the text is "failed" or the time
    // is up. The first row is read at once, so it must already exist when the wait begins.
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItem(0)->text(JobTreeRows::ProgressColumn), QStringLiteral("failed"),
                              TestTimeouts::ms(60000));
    QTreeWidgetItem *row = tree->topLevelItem(0);
    // Read after the wait, because the reason is known only once the job has failed.
    const QString reason = row->toolTip(JobTreeRows::CallColumn);
    QVERIFY2(reason.contains(QStringLiteral("removed input.mkv")), qPrintable(reason));

    // The height leaves free space below the single row for the second half of the test, and the
    // 60-pixel column is too narrow for the long path.
    tree->resize(400, 200);
    tree->setColumnWidth(JobTreeRows::CallColumn, 60);
    const QRect cell = tree->visualRect(tree->model()->index(0, JobTreeRows::CallColumn));
    QVERIFY(!cell.isEmpty());
    // visualRect() gives viewport coordinates, so the event goes to the viewport and not to the
    // tree. The position must be real, since the tree finds the cell by it.
    QHelpEvent onCell(QEvent::ToolTip, cell.center(), tree->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(tree->viewport(), &onCell);
    QCOMPARE(bar->toPlainText(), reason);
    // Beside the rows there is nothing to show.
    bar->clear();
    // Two pixels above the viewport's lower edge, in the same column. The check below makes sure
    // no row reaches that far; otherwise the empty side bar would prove nothing.
    const QPoint below(cell.center().x(), tree->viewport()->height() - 2);
    QVERIFY(!tree->indexAt(below).isValid());
    QHelpEvent offRows(QEvent::ToolTip, below, tree->viewport()->mapToGlobal(below));
    QApplication::sendEvent(tree->viewport(), &offRows);
    QVERIFY(bar->toPlainText().isEmpty());
}

QTEST_MAIN(TestToolTips)
#include "tst_tooltips.moc"
