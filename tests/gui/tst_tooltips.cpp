#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/ToolTipStopper.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/VdxMainTab.h"
#include "support/TestMainWindow.h"

#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

namespace {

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

private:
    QTime m_startTime = QTime::currentTime();
};

void TestToolTips::filterDecides_data()
{
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QString>("forwarded"); // null: nothing forwarded

    const QString plain = QStringLiteral("Sets the bitrate");
    const QString styled = QStringLiteral("<!DOCTYPE HTML><html><body><p><span style=\" font-weight:600;\">Bold</span></p></body></html>");
    const QString emptyShell = QStringLiteral("<!DOCTYPE HTML><html><body><p></p></body></html>");
    const QString capitalMarker = QStringLiteral("<!DOCTYPE HTML><html><body><p><SPAN STYLE=\"x\">text</SPAN></p></body></html>");
    QTest::newRow("initial state pops up") << true << false << plain << false << QString();
    QTest::newRow("nothing at all") << false << false << plain << true << QString();
    QTest::newRow("side bar only") << false << true << plain << true << plain;
    QTest::newRow("both") << true << true << plain << false << plain;
    QTest::newRow("blanks trimmed") << true << true << QStringLiteral("  padded tip \n") << false
                                    << QStringLiteral("padded tip");
    QTest::newRow("empty") << true << true << QString() << true << QString();
    QTest::newRow("blanks only") << true << true << QStringLiteral("   ") << true << QString();
    QTest::newRow("styled rich text") << true << true << styled << false << styled;
    QTest::newRow("empty rich-text shell") << true << true << emptyShell << true << QString();
    QTest::newRow("marker in capitals counts as none") << true << true << capitalMarker << true << QString();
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
    QObject owner;
    ToolTipStopper stopper(&owner);
    QCOMPARE(stopper.objectName(), QStringLiteral("ToolTipStopper"));
    stopper.setShowToolTips(show);
    stopper.setForwardToolTips(forward);
    QLabel widget;
    widget.setToolTip(toolTip);
    QSignalSpy texts(&stopper, &ToolTipStopper::toolTipText);
    QHelpEvent event = toolTipEvent();
    QCOMPARE(stopper.eventFilter(&widget, &event), consumed);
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
    QEvent event(static_cast<QEvent::Type>(type));
    QSignalSpy texts(&stopper, &ToolTipStopper::toolTipText);
    QVERIFY(!stopper.eventFilter(&widget, &event));
    QCOMPARE(texts.count(), 0);
}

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
    stopper->setForwardToolTips(true);
    auto *bar = window->findChild<QTextBrowser *>(QStringLiteral("toolTipBar"));
    QVERIFY(bar);

    // A widget deep inside the input tab has the filter.
    QList<QWidget *> inside = window->mainTab()->findChildren<QWidget *>();
    QVERIFY(!inside.isEmpty());
    QWidget *child = inside.last();
    child->setToolTip(QStringLiteral("from the input tab"));
    QHelpEvent event = toolTipEvent();
    QApplication::sendEvent(child, &event);
    QCOMPARE(bar->toPlainText(), QStringLiteral("from the input tab"));

    // The log tab keeps Qt's own tool tips.
    auto *logTab = window->findChild<QWidget *>(QStringLiteral("VdxLog"));
    QVERIFY(logTab);
    logTab->setToolTip(QStringLiteral("from the log"));
    QHelpEvent logEvent = toolTipEvent();
    QApplication::sendEvent(logTab, &logEvent);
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
    window->connectCrossAreaChanges();
    auto *sideBar = window->findChild<QGroupBox *>(QStringLiteral("helpGroupBox"));
    auto *bar = window->findChild<QTextBrowser *>(QStringLiteral("toolTipBar"));
    QVERIFY(sideBar && bar);
    QVERIFY(sideBar->isHidden());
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
    QApplication::sendEvent(window.get(), &key);
    QVERIFY(sideBar->isHidden());
    QVERIFY(!window->toolTipStopper()->forwardToolTips());

    // Applying the loaded settings leaves a hidden side bar hidden.
    global->setValue(QStringLiteral("showToolTips"), true);
    window->toolTipStopper()->setShowToolTips(false);
    window->applyToolTipSettings();
    QVERIFY(sideBar->isHidden());
    QVERIFY(window->toolTipStopper()->showToolTips());
}

QTEST_MAIN(TestToolTips)
#include "tst_tooltips.moc"
