/*
 * Drives the MPLSSelector dialog through its real widgets and checks what it shows, what it sends
 * and how it closes. The helpers reach the buttons and check boxes by object name, so the names in
 * the form are part of what these tests depend on. Each test builds its own dialog, and a signal
 * spy or a lambda records the texts sent through selectedItems. The slots ending in _data supply
 * the rows that QFETCH reads in the slot of the same name.
 */
#include "input/maintab/MPLSSelector.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

QList<QCheckBox *> boxes(MPLSSelector &dialog)
{
    // Only direct children count, in the order they were added to their parent; the tests use that
    // order as the entry index. A renamed scrollAreaWidgetContents would make findChild return
    // null and crash here.
    return dialog.findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents"))
        ->findChildren<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly);
}

QPushButton *button(MPLSSelector &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

const QStringList threeEntries{
    QStringLiteral("00800.mpls - 01:32:03.56 - Video: 1920x1080/h264; vCount: 1; aCount: 2; sCount: 3"),
    QStringLiteral("00801.mpls - 00:05:10 - vCount: 1; aCount: 1; sCount: 0; Audio: AC-3"),
    QStringLiteral("00802.mpls - 00:00:30 - vCount: 1; aCount: 0; sCount: 0")};

} // namespace

class TestPlaylistDialog : public QObject
{
    Q_OBJECT
private slots:
    void formAsDesigned();
    void okHandsBackCheckedTextsInOrder_data();
    void okHandsBackCheckedTextsInOrder();
    void cancelAndCloseSendNothing_data();
    void cancelAndCloseSendNothing();
    void execReturnsAcceptedAfterOk();
    void manyLongEntriesScrollOnlyVertically();
};

void TestPlaylistDialog::formAsDesigned()
{
    MPLSSelector dialog(nullptr, threeEntries);
    QCOMPARE(dialog.objectName(), QStringLiteral("MPLSSelector"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("MPLSSelector"));
    // Qt 5 sets this hint on dialogs by default, so it has to be cleared explicitly there.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(button(dialog, "okPushButton")->text(), QStringLiteral("OK"));
    QCOMPARE(button(dialog, "cancelPushButton")->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
             QStringLiteral("Select the .mpls files to be analysed!"));
    const auto *area = dialog.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(area->widgetResizable());
    const QList<QCheckBox *> checkBoxes = boxes(dialog);
    QCOMPARE(checkBoxes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(checkBoxes.at(i)->text(), threeEntries.at(i));
        QVERIFY(!checkBoxes.at(i)->isChecked());
    }
}

void TestPlaylistDialog::okHandsBackCheckedTextsInOrder_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QStringList>("expected");
    // Boxes are ticked in the order 2, 1 while mid(1) expects entries 1, 2: the result follows the
    // list, not the clicks.
    QTest::newRow("second and third") << threeEntries << QList<int>{2, 1} << QStringList(threeEntries.mid(1));
    // OK with nothing ticked still emits once, with an empty list.
    QTest::newRow("none") << threeEntries << QList<int>{} << QStringList{};
    // Two equal texts must both come back, so selections can't be merged by text.
    QTest::newRow("equal entries") << QStringList{"a", "a"} << QList<int>{0, 1} << QStringList{"a", "a"};
}

void TestPlaylistDialog::okHandsBackCheckedTextsInOrder()
{
    QFETCH(QStringList, items);
    QFETCH(QList<int>, checked);
    QFETCH(QStringList, expected);
    MPLSSelector dialog(nullptr, items);
    QSignalSpy selected(&dialog, &MPLSSelector::selectedItems);
    // open() returns at once, unlike exec(), so the test can go on to click.
    dialog.open();
    for (int index : checked)
        boxes(dialog).at(index)->setChecked(true);
    button(dialog, "okPushButton")->click();
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toStringList(), expected);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestPlaylistDialog::cancelAndCloseSendNothing_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("cancel") << false;
    QTest::newRow("close window") << true;
}

void TestPlaylistDialog::cancelAndCloseSendNothing()
{
    QFETCH(bool, close);
    MPLSSelector dialog(nullptr, threeEntries);
    QSignalSpy selected(&dialog, &MPLSSelector::selectedItems);
    dialog.open();
    // With a box ticked there is a selection that could wrongly be sent.
    boxes(dialog).at(0)->setChecked(true);
    if (close)
        dialog.close();
    else
        button(dialog, "cancelPushButton")->click();
    QCOMPARE(selected.count(), 0);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestPlaylistDialog::execReturnsAcceptedAfterOk()
{
    MPLSSelector dialog(nullptr, threeEntries);
    QStringList received;
    connect(&dialog, &MPLSSelector::selectedItems, this, [&](const QStringList &items) { received = items; });
    // exec() blocks, so the clicks are queued beforehand and run once its event loop starts.
    QTimer::singleShot(0, &dialog, [&] {
        boxes(dialog).at(1)->setChecked(true);
        button(dialog, "okPushButton")->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(received, QStringList{threeEntries.at(1)});
}

void TestPlaylistDialog::manyLongEntriesScrollOnlyVertically()
{
    QStringList items;
    // Names run from 00800 to 00859; the 300 trailing letters make each text far wider than the
    // 401 pixel dialog.
    for (int i = 0; i < 60; ++i)
        items << QStringLiteral("%1.mpls - 01:00:00 - ").arg(800 + i, 5, 10, QLatin1Char('0')) + QString(300, 'x');
    MPLSSelector dialog(nullptr, items);
    dialog.resize(401, 200);
    dialog.show();
    // The scroll bar ranges depend on the layout, which is settled once the window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto *area = dialog.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
    QVERIFY(!area->horizontalScrollBar()->isVisible());
}

QTEST_MAIN(TestPlaylistDialog)
#include "tst_playlistdialog.moc"
