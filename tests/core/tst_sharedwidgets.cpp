/*
 * Drives the shared widgets the way a user or a caller would and checks what they then show and
 * which signals they send. The tests build their own widgets, so no widget state passes from one
 * test to the next. Spies are connected after the starting state is set up, so their counts hold
 * just what the step under test sends. Results are read straight after the action without running
 * an event loop, which means the widgets have to react synchronously.
 */
#include "core/gui/MyHeader.h"
#include "core/gui/TabCorner.h"
#include "core/gui/VdxListWidget.h"
#include "core/gui/VdxLog.h"
#include "core/gui/VdxMultiCheckComboBox.h"
#include "core/gui/VdxSlider.h"
#include "core/messaging/Messaging.h"
#include "support/MessageRecorder.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QMimeData>
#include <QtTest>

// Qt Test runs the private slots as tests, in the order declared. A slot whose name ends in _data
// fills the table for the test of the same name, which then runs once per row.
class TestSharedWidgets : public QObject
{
    Q_OBJECT
private slots:
    void tabCornerKeepsOneButtonChecked();
    void multiCheckBuildsRows();
    void multiCheckIgnoresSameOrEmptyEntries();
    void multiCheckTogglesOnlyItsEntry();
    void headerMenuHidesAndShowsColumns();
    void headerHideColumnSendsNothing();
    void sliderPositionValue_data();
    void sliderPositionValue();
    void sliderReleaseReportsPosition();
    void listWidgetReportsItsText_data();
    void listWidgetReportsItsText();
    void listWidgetReportsOnlyMovesOnDrop();
    void logMenuOpensWithoutNestedLoop();
};

void TestSharedWidgets::tabCornerKeepsOneButtonChecked()
{
    TabCorner corner;
    // The buttons are looked up by object name, so renaming them in the form breaks this test at
    // the check below.
    auto *simple = corner.findChild<QRadioButton *>("simpleModeRadioButton");
    auto *advanced = corner.findChild<QRadioButton *>("advancedModeRadioButton");
    QVERIFY(simple && advanced);
    QCOMPARE(corner.objectName(), QStringLiteral("TabCornerClass"));
    QVERIFY(simple->isChecked());
    QVERIFY(!advanced->isChecked());

    QSignalSpy spy(&corner, &TabCorner::stateChanged);
    advanced->click();
    QVERIFY(advanced->isChecked());
    QVERIFY(!simple->isChecked());
    // Switching changes two radio buttons, yet a single signal must go out. Its argument tells
    // whether simple mode is now on, hence false here.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);

    // Clicking the checked button switches to the other one.
    spy.clear();
    advanced->click();
    QVERIFY(simple->isChecked());
    QVERIFY(!advanced->isChecked());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

void TestSharedWidgets::multiCheckBuildsRows()
{
    VdxMultiCheckComboBox box;
    // An entry is a name, the separator and its state. An entry without a state, such as c, counts
    // as unchecked.
    box.setItems({"a :*: true", "b :*: false", "c"});
    auto *model = qobject_cast<QStandardItemModel *>(box.model());
    QVERIFY(model);
    // Three entries give four rows, because row 0 holds the heading. Entry i therefore sits in row
    // i + 1.
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->item(0)->text(), QStringLiteral("Choose"));
    QVERIFY(!model->item(0)->isCheckable());
    QVERIFY(!model->item(0)->isSelectable());
    QCOMPARE(model->item(1)->text(), QStringLiteral("a"));
    QCOMPARE(model->item(1)->checkState(), Qt::Checked);
    QCOMPARE(model->item(2)->checkState(), Qt::Unchecked);
    QCOMPARE(model->item(3)->text(), QStringLiteral("c"));
    QCOMPARE(model->item(3)->checkState(), Qt::Unchecked);
    QVERIFY(model->item(1)->isCheckable());
    // Entries can be ticked but not selected, so the closed box goes on showing the heading and
    // not an entry.
    QVERIFY(!model->item(1)->isSelectable());
    QCOMPARE(box.currentText(), QStringLiteral("Choose"));
}

void TestSharedWidgets::multiCheckIgnoresSameOrEmptyEntries()
{
    VdxMultiCheckComboBox box;
    box.setItems({"a :*: true", "b :*: false"});
    // QPointer becomes null when the model is destroyed, so it tells a kept model from one that
    // was replaced.
    QPointer<QAbstractItemModel> model = box.model();
    box.setItems({"a :*: true", "b :*: false"});
    QCOMPARE(box.model(), model.data());
    // A list with nothing but blank entries is ignored as a whole: it neither empties the box nor
    // replaces the model.
    box.setItems({"", " "});
    QCOMPARE(box.model(), model.data());
    QCOMPARE(box.entries(), QStringList({"a :*: true", "b :*: false"}));

    box.setItems({"x :*: true"});
    QVERIFY(!model); // the old model is gone with the change
    QCOMPARE(box.model()->rowCount(), 2);
}

void TestSharedWidgets::multiCheckTogglesOnlyItsEntry()
{
    VdxMultiCheckComboBox box;
    // The name ba contains a, so a toggle that matched names by part of their text would change
    // the third entry too.
    box.setItems({"a :*: true", "b :*: false", "ba :*: true"});
    auto *model = qobject_cast<QStandardItemModel *>(box.model());
    QSignalSpy spy(&box, &VdxMultiCheckComboBox::checkedChanged);
    MessageRecorder messages;

    // Row 1 is the first entry, as row 0 is the heading. Changing the item directly stands for the
    // user's click on its box.
    model->item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(spy.count(), 1);
    // The signal carries the complete list joined with the separator, not just the entry that
    // changed.
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("a :*: false ### b :*: false ### ba :*: true"));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.entries().at(0).types, MessageTypes(PROCESSING));
    QCOMPARE(messages.entries().at(0).text, QStringLiteral("unchecked: a"));

    model->item(2)->setCheckState(Qt::Checked);
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("a :*: false ### b :*: true ### ba :*: true"));
    QCOMPARE(messages.entries().last().text, QStringLiteral("checked: b"));
}

void TestSharedWidgets::headerMenuHidesAndShowsColumns()
{
    QTableWidget table(2, 2);
    auto *header = new MyHeader(&table, {"Name", "Size"});
    // The table takes ownership of the header, so it is created with new and not deleted here.
    table.setHorizontalHeader(header);
    QSignalSpy hiding(header, &MyHeader::hiding);
    QSignalSpy showing(header, &MyHeader::showing);

    QAction *size = header->columnMenu()->actions().at(1);
    QVERIFY(size->isCheckable() && size->isChecked());
    // trigger() on a checkable action flips its tick first and then reports it, so the header sees
    // the new state: unticked means hide.
    size->trigger(); // unticks it
    QVERIFY(header->isSectionHidden(1));
    QVERIFY(!header->isSectionHidden(0));
    QCOMPARE(hiding.count(), 1);
    QCOMPARE(hiding.at(0).at(0).toInt(), 1);

    size->trigger();
    QVERIFY(!header->isSectionHidden(1));
    QCOMPARE(showing.count(), 1);
    QCOMPARE(showing.at(0).at(0).toInt(), 1);

    // An action that names no column changes nothing.
    QAction *stranger = header->columnMenu()->addAction("Other");
    stranger->setCheckable(true);
    stranger->trigger();
    // The total stays at the one hiding and the one showing signal from above.
    QCOMPARE(hiding.count() + showing.count(), 2);
}

void TestSharedWidgets::headerHideColumnSendsNothing()
{
    QTableWidget table(2, 2);
    auto *header = new MyHeader(&table, {"Name", "Size"});
    table.setHorizontalHeader(header);
    QSignalSpy hiding(header, &MyHeader::hiding);
    // Hiding through the method updates the section and the menu tick but sends no hiding signal.
    // That signal is kept for the user's choice in the menu, as the previous test shows.
    header->hideColumn(0);
    QVERIFY(header->isSectionHidden(0));
    QVERIFY(!header->columnMenu()->actions().at(0)->isChecked());
    header->showColumn(0);
    QVERIFY(!header->isSectionHidden(0));
    QVERIFY(header->columnMenu()->actions().at(0)->isChecked());
    QCOMPARE(hiding.count(), 0);
}

void TestSharedWidgets::sliderPositionValue_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    // 1000 * 100 / 201 is 497.5; the fraction is cut off, not rounded up to 498.
    QTest::newRow("truncates") << 0 << 1000 << 100 << 201 << 497;
    QTest::newRow("offset range") << 100 << 200 << 50 << 100 << 150;
    // Three hours in milliseconds times 1920 pixels overflows 32 bits.
    QTest::newRow("long film") << 0 << 10800000 << 1900 << 1920 << 10687500;
    // 1000 * 250 / 200 would be 1250, so the result is limited to the maximum.
    QTest::newRow("beyond the end") << 0 << 1000 << 250 << 200 << 1000;
    // 10 + 990 * -5 / 200 would fall below 10, so the result is limited to the minimum.
    QTest::newRow("before the start") << 10 << 1000 << -5 << 200 << 10;
    // A length of 0 gives the minimum, which avoids a division by zero.
    QTest::newRow("no length") << 5 << 1000 << 3 << 0 << 5;
}

void TestSharedWidgets::sliderPositionValue()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, p);
    QFETCH(int, length);
    QFETCH(int, expected);
    QCOMPARE(VdxSlider::positionValue(minimum, maximum, p, length), expected);
}

void TestSharedWidgets::sliderReleaseReportsPosition()
{
    VdxSlider slider(Qt::Horizontal);
    slider.setRange(0, 1000);
    slider.resize(201, 20);
    // A start value far from the clicked position shows later whether the release moved the slider
    // itself.
    slider.setValue(3);
    QSignalSpy spy(&slider, &VdxSlider::moveToPosition);

    // The position 100.4 must become the whole pixel 100 before the calculation: 1000 * 100 / 201
    // gives 497, while 100.4 would give 499.
    QMouseEvent left(QEvent::MouseButtonRelease, QPointF(100.4, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &left);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 497);
    // The slider just reports the wanted position. Its own value stays at 3, so moving it is left
    // to whoever receives the signal.
    QCOMPARE(slider.value(), 3);

    // A release of another button must not report a position, so the count stays at 1.
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(100, 5), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &right);
    QCOMPARE(spy.count(), 1);

    VdxSlider vertical(Qt::Vertical);
    vertical.setRange(0, 100);
    vertical.resize(20, 100);
    QSignalSpy verticalSpy(&vertical, &VdxSlider::moveToPosition);
    // A vertical slider counts from the bottom, while y counts from the top: y = 75 of 100 leaves
    // 25 below it, which is the value 25.
    QMouseEvent bottomQuarter(QEvent::MouseButtonRelease, QPointF(5, 75), Qt::LeftButton, Qt::NoButton,
                              Qt::NoModifier);
    QApplication::sendEvent(&vertical, &bottomQuarter);
    QCOMPARE(verticalSpy.count(), 1);
    QCOMPARE(verticalSpy.at(0).at(0).toInt(), 25);
}

void TestSharedWidgets::listWidgetReportsItsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("empty") << QString() << QStringList();
    // Splitting gives an empty first part, which is dropped and does not become an empty row.
    QTest::newRow("leading separator") << " ### a ### b" << QStringList{"a", "b"};
    QTest::newRow("separators in a row") << "a ###  ### b ### " << QStringList{"a", "b"};
    QTest::newRow("blanks kept inside entries") << "a b ### c" << QStringList{"a b", "c"};
}

void TestSharedWidgets::listWidgetReportsItsText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    VdxListWidget list;
    // The old rows make sure that setText replaces the content and does not append to it.
    list.addItems({"old", "entries"});
    QSignalSpy spy(&list, &VdxListWidget::textChanged);
    list.setText(text);
    // One signal goes out even for the empty text, and one call never sends several, however many
    // rows it adds.
    QCOMPARE(spy.count(), 1);
    // The argument goes out unchanged, not joined again from the items.
    QCOMPARE(spy.at(0).at(0).toString(), text);
    QStringList shown;
    for (int row = 0; row < list.count(); ++row)
        shown << list.item(row)->text();
    QCOMPARE(shown, items);
}

void TestSharedWidgets::listWidgetReportsOnlyMovesOnDrop()
{
    VdxListWidget list;
    list.setText("a ### b");
    QSignalSpy textSpy(&list, &VdxListWidget::textChanged);
    QSignalSpy movedSpy(&list, &VdxListWidget::itemsMoved);
    // Edits that do not go through setText are not reported as text.
    list.addItem("c");
    list.item(0)->setText("z");
    QCOMPARE(textSpy.count(), 0);

    QMimeData data;
    // The data is plain text, not list rows. The list still reports a move for the drop, so the
    // signal follows the drop event and not its content.
    data.setText("not a list item");
    // The event keeps just a pointer to the data, so the data is declared first and outlives it.
    QDropEvent drop(QPointF(1, 1), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    list.dropEvent(&drop);
    QCOMPARE(movedSpy.count(), 1);
    QCOMPARE(textSpy.count(), 0);

    list.removeAllItems();
    QCOMPARE(list.count(), 0);
}

void TestSharedWidgets::logMenuOpensWithoutNestedLoop()
{
    VdxLog log;
    log.show();
    QTextBrowser *browser = log.browser();
    browser->append(QStringLiteral("a logged line"));
    QMenu *menu = log.contextMenu();
    // Were the menu run in a loop of its own, this timer would fire inside
    // it and close the menu before the request below returned.
    QTimer::singleShot(0, menu, &QMenu::close);
    emit browser->customContextMenuRequested(QPoint(4, 4));
    // The menu is still open because the emit returned without any event loop having run, so the
    // timer had no chance to fire.
    QVERIFY(menu->isVisible());

    // The choice arrives through the menu's signal.
    const QList<QAction *> actions = menu->actions();
    QVERIFY(!actions.isEmpty());
    // This relies on the first menu entry being the one that clears the log. Putting another entry
    // before it breaks the check below.
    actions.first()->trigger();
    QVERIFY(browser->toPlainText().isEmpty());
    menu->close();
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestSharedWidgets)
#include "tst_sharedwidgets.moc"
