/*
 * Drives VdxLineEdit and VdxSpinBox through the calls and events a user or a calling form would
 * cause, and checks both the resulting state and the signals sent. The line edit tests build drop
 * events by hand and pass them through deliver(), which reports whether the widget accepted them.
 * The spin box tests attach a QSignalSpy after the setup calls, so that setup signals do not
 * count. Table-driven tests take their rows from the slot of the same name ending in _data,
 * matched by column name. Each test builds its own widget, so no state passes from one to the
 * next.
 */
#include "core/gui/VdxLineEdit.h"
#include "core/gui/VdxSpinBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

namespace {

// A text with a leading slash becomes a file URL, so "/media/clip one.mkv" keeps its blank as part
// of a local path. Anything else is parsed as a complete URL, which is how the web link rows yield
// links that have no local path.
QList<QUrl> urlsOf(const QStringList &texts)
{
    QList<QUrl> urls;
    for (const QString &text : texts)
        urls << (text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl(text));
    return urls;
}

// Hands an event to the widget's own event handling. The application would
// deliver drag events only during a real drag of its drag manager.
bool deliver(QObject &widget, QEvent &event)
{
    // The flag is cleared first, so a true result proves that a handler accepted the event and not
    // that it arrived already accepted.
    event.ignore();
    widget.event(&event);
    return event.isAccepted();
}

bool drop(QWidget &widget, const QMimeData &data)
{
    QDropEvent event(QPointF(4, 4), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    return deliver(widget, event);
}

} // namespace

class TestCustomInputWidgets : public QObject
{
    Q_OBJECT
private slots:
    void lineEditDropsFiles_data();
    void lineEditDropsFiles();
    void lineEditRefusesDropsUntilEnabled();
    void lineEditDragEnter();

    void spinBoxRangeSignals();
    void spinBoxSetValueIsSilent();
    void spinBoxSetValueKeepsCallersBlocking_data();
    void spinBoxSetValueKeepsCallersBlocking();
    void spinBoxValidation_data();
    void spinBoxValidation();
    void spinBoxFixup_data();
    void spinBoxFixup();
    void spinBoxTypedOddValueFallsBack();
};

void TestCustomInputWidgets::lineEditDropsFiles_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("input"); // a null text: nothing taken

    QTest::newRow("two local files") << QStringList{"/media/clip one.mkv", "/media/clip two.mkv"}
                                     << "/media/clip one.mkv :*: /media/clip two.mkv";
    QTest::newRow("one local file") << QStringList{"/media/clip.mkv"} << "/media/clip.mkv";
    // The file name itself contains " :*: ", the text that joins several files. Quoting it keeps
    // the list readable as two entries, where a plain join would look like three.
    QTest::newRow("a name holding the separator stays one, quoted")
        << QStringList{"/media/trap :*: decoy.mkv", "/media/b.mkv"} << "\"/media/trap :*: decoy.mkv\" :*: /media/b.mkv";
    QTest::newRow("one web link") << QStringList{"https://example.org/clip.mkv"} << QString();
    // A web link adds an empty entry, so two of them leave just the separator between two empty
    // texts. The single link above yields no text at all and counts as not taken.
    QTest::newRow("two web links") << QStringList{"https://example.org/a.mkv", "https://example.org/b.mkv"}
                                   << " :*: ";
    QTest::newRow("web link before a file") << QStringList{"https://example.org/a.mkv", "/media/b.mkv"}
                                            << " :*: /media/b.mkv";
    QTest::newRow("no links") << QStringList() << QString();
}

void TestCustomInputWidgets::lineEditDropsFiles()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, input);
    VdxLineEdit edit;
    // Existing text shows both outcomes: an accepted drop replaces it, a refused one must leave it
    // untouched.
    edit.setText("before");
    edit.acceptDrops(true);
    QSignalSpy dropped(&edit, &VdxLineEdit::droppedInput);
    QMimeData data;
    data.setUrls(urlsOf(urls));

    const bool accepted = drop(edit, data);
    // The test is for null, not empty: a row with a null expected text demands a refused event,
    // unchanged text and no signal, while any other row demands all three effects.
    QCOMPARE(accepted, !input.isNull());
    QCOMPARE(edit.text(), input.isNull() ? QString("before") : input);
    QCOMPARE(dropped.count(), input.isNull() ? 0 : 1);
    if (!input.isNull())
        QCOMPARE(dropped.at(0).at(0).toString(), input);
}

void TestCustomInputWidgets::lineEditRefusesDropsUntilEnabled()
{
    VdxLineEdit edit;
    edit.setText("before");
    // The widget's own attribute does not switch drops on.
    edit.setAcceptDrops(true);
    QSignalSpy dropped(&edit, &VdxLineEdit::droppedInput);
    QMimeData files;
    files.setUrls(urlsOf({"/media/clip.mkv"}));
    QMimeData text;
    text.setText("dragged text");

    QVERIFY(!drop(edit, files));
    // QLineEdit by itself would insert dragged text, so plain text is tried as well as files.
    QVERIFY(!drop(edit, text));
    QCOMPARE(edit.text(), QString("before"));
    QCOMPARE(dropped.count(), 0);

    edit.acceptDrops(true);
    // The one-argument acceptDrops() of VdxLineEdit hides the getter of the same name in QWidget,
    // hence the qualified call. It shows that the widget's own switch also sets the Qt attribute,
    // in both directions.
    QVERIFY(edit.QWidget::acceptDrops());
    QVERIFY(drop(edit, files));
    QCOMPARE(dropped.count(), 1);

    edit.acceptDrops(false);
    QVERIFY(!edit.QWidget::acceptDrops());
    QVERIFY(!drop(edit, files));
    QCOMPARE(dropped.count(), 1);
}

void TestCustomInputWidgets::lineEditDragEnter()
{
    VdxLineEdit edit;
    QMimeData data;
    data.setText("anything");
    QDragEnterEvent refused(QPoint(4, 4), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!deliver(edit, refused));

    edit.acceptDrops(true);
    QDragEnterEvent taken(QPoint(4, 4), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The action is spoilt on purpose. The comparison below can then hold only if the widget's
    // handler sets the drop action back to the proposed one.
    taken.setDropAction(Qt::IgnoreAction);
    QVERIFY(deliver(edit, taken));
    QCOMPARE(taken.dropAction(), taken.proposedAction());
}

void TestCustomInputWidgets::spinBoxRangeSignals()
{
    VdxSpinBox spin;
    // Set before the spy exists, so the three calls that follow repeat a range already in force
    // and must cause no signal.
    spin.setRange(0, 100);
    QSignalSpy range(&spin, &VdxSpinBox::rangeChanged);

    spin.setRange(0, 100);
    spin.setMinimum(0);
    spin.setMaximum(100);
    QCOMPARE(range.count(), 0);

    spin.setMaximum(40);
    spin.setMinimum(50); // raises the maximum too
    spin.setMaximum(20); // lowers the minimum too
    spin.setRange(-8, 8);
    spin.setRange(30, 10); // the base keeps 30 as the only value
    QCOMPARE(range.count(), 5);
    const QList<QPair<int, int>> expected{{0, 40}, {50, 50}, {20, 20}, {-8, 8}, {30, 30}};
    // The signal has to carry the range that results, not the arguments passed: setRange(30, 10)
    // is reported as 30 and 30, and setMinimum(50) on 0 to 40 as 50 and 50. Each of the five calls
    // sends one signal, even where both limits move.
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(range.at(i).at(0).toInt(), expected.at(i).first);
        QCOMPARE(range.at(i).at(1).toInt(), expected.at(i).second);
    }
    QCOMPARE(spin.minimum(), 30);
    QCOMPARE(spin.maximum(), 30);
}

void TestCustomInputWidgets::spinBoxSetValueIsSilent()
{
    VdxSpinBox spin;
    spin.setRange(0, 100);
    // The overload is named explicitly because valueChanged may exist for more than one argument
    // type, and the spy needs one definite signal.
    QSignalSpy changed(&spin, qOverload<int>(&QSpinBox::valueChanged));
    spin.setValue(42);
    QCOMPARE(spin.value(), 42);
    QCOMPARE(changed.count(), 0);

    // Through the meta-object, as string-based connections call it.
    QVERIFY(QMetaObject::invokeMethod(&spin, "setValue", Q_ARG(int, 7)));
    QCOMPARE(spin.value(), 7);
    QCOMPARE(changed.count(), 0);

    // Other value changes still notify.
    spin.stepUp();
    // The step moves the value from 7 to 8 and is the first change the spy sees, so the silence
    // belongs to setValue alone and does not outlast the call.
    QCOMPARE(changed.count(), 1);
}

void TestCustomInputWidgets::spinBoxSetValueKeepsCallersBlocking_data()
{
    QTest::addColumn<bool>("blocked");
    QTest::newRow("caller blocked signals") << true;
    QTest::newRow("signals not blocked") << false;
}

// A setValue that silenced itself and then simply unblocked signals would break a caller who had
// blocked them for a longer update. The state found on entry must be the state left behind.
void TestCustomInputWidgets::spinBoxSetValueKeepsCallersBlocking()
{
    QFETCH(bool, blocked);
    VdxSpinBox spin;
    spin.setRange(0, 100);
    QSignalSpy changed(&spin, qOverload<int>(&QSpinBox::valueChanged));
    spin.blockSignals(blocked);
    spin.setValue(10);
    QCOMPARE(spin.signalsBlocked(), blocked);
    // A later change in the caller's update stays as quiet as the caller chose.
    spin.stepUp();
    // The step from 10 to 11 is reported once if signals were open and not at all if the caller
    // had blocked them.
    QCOMPARE(changed.count(), blocked ? 0 : 1);
}

void TestCustomInputWidgets::spinBoxValidation_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("state");

    QTest::newRow("multiple of 2") << 2 << "" << "8" << int(QValidator::Acceptable);
    // Intermediate, not Invalid: a spin box refuses a keystroke that makes its text invalid, and
    // then "7" could never grow into "70".
    QTest::newRow("odd with step 2") << 2 << "" << "7" << int(QValidator::Intermediate);
    QTest::newRow("negative odd with step 2") << 2 << "" << "-3" << int(QValidator::Intermediate);
    QTest::newRow("negative multiple") << 2 << "" << "-4" << int(QValidator::Acceptable);
    // Shows that the check is for multiples of the step and not just for even numbers: 6 leaves a
    // remainder of 2 when divided by 4.
    QTest::newRow("6 with step 4") << 4 << "" << "6" << int(QValidator::Intermediate);
    QTest::newRow("multiples count from 0") << 4 << "" << "-12" << int(QValidator::Acceptable);
    QTest::newRow("step 1 takes all") << 1 << "" << "7" << int(QValidator::Acceptable);
    // A step of 0 has no multiples to test against, and a remainder by 0 is undefined in C++, so
    // the step rule must not apply here.
    QTest::newRow("step 0 takes all") << 0 << "" << "7" << int(QValidator::Acceptable);
    // 1000 is a multiple of 2 but lies above the maximum of 100. The step rule may tighten the
    // base class's answer, not soften it.
    QTest::newRow("above the maximum: the base answer") << 2 << "" << "1000" << int(QValidator::Invalid);
    QTest::newRow("letters: the base answer") << 2 << "" << "x" << int(QValidator::Invalid);
    QTest::newRow("odd with a suffix") << 2 << " px" << "7 px" << int(QValidator::Intermediate);
    QTest::newRow("multiple with a suffix") << 2 << " px" << "8 px" << int(QValidator::Acceptable);
}

void TestCustomInputWidgets::spinBoxValidation()
{
    QFETCH(int, step);
    QFETCH(QString, suffix);
    QFETCH(QString, typed);
    QFETCH(int, state);
    VdxSpinBox spin;
    spin.setRange(-100, 100);
    spin.setSingleStep(step);
    spin.setSuffix(suffix);
    int position = typed.size();
    // validate() takes both arguments by reference and may change them, so it gets the local
    // copies made for this row.
    QCOMPARE(int(spin.validate(typed, position)), state);
}

void TestCustomInputWidgets::spinBoxFixup_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fixed");

    QTest::newRow("odd becomes the current value") << 2 << "7" << "4";
    QTest::newRow("negative odd too") << 2 << "-3" << "4";
    QTest::newRow("even stays") << 2 << "8" << "8";
    // fixup() looks at odd or even, not at the step: 6 stays although validation with step 4 rates
    // it Intermediate.
    QTest::newRow("even stays with step 4") << 4 << "6" << "6";
}

void TestCustomInputWidgets::spinBoxFixup()
{
    QFETCH(int, step);
    QFETCH(QString, typed);
    QFETCH(QString, fixed);
    VdxSpinBox spin;
    spin.setRange(-100, 100);
    spin.setSingleStep(step);
    // This is the value an odd text falls back to: "7" and "-3" both turn into "4".
    spin.setValue(4);
    spin.fixup(typed);
    QCOMPARE(typed, fixed);
}

void TestCustomInputWidgets::spinBoxTypedOddValueFallsBack()
{
    VdxSpinBox spin;
    spin.setRange(0, 100);
    spin.setSingleStep(2);
    spin.setValue(4);
    QSignalSpy changed(&spin, qOverload<int>(&QSpinBox::valueChanged));
    // With the old text selected, the typed digit replaces it. Otherwise "7" would join the "4"
    // already there.
    spin.selectAll();
    QTest::keyClicks(&spin, "7");
    // Enter commits the text. As "7" is no multiple of 2 it goes through fixup(), which puts back
    // 4.
    QTest::keyClick(&spin, Qt::Key_Enter);
    QCOMPARE(spin.value(), 4);

    spin.selectAll();
    QTest::keyClicks(&spin, "10");
    QTest::keyClick(&spin, Qt::Key_Enter);
    QCOMPARE(spin.value(), 10);
    // Typing "10" passes through "1", so every value reported on the way is checked, not just the
    // last one. No odd number may reach a listener.
    for (const QList<QVariant> &emitted : changed)
        QVERIFY(emitted.at(0).toInt() % 2 == 0);
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestCustomInputWidgets)
#include "tst_custominputwidgets.moc"
