/*
 * Drives a Kvazaar settings tab, its model and the mediator between them, without showing a
 * window. Most tests build a Fixture, which connects the three, then change one side and read the
 * other: a value set in the model must appear in the widget, and a value entered in the widget
 * must come back as model text. Widgets are looked up by object name, so renaming one in the tab
 * breaks these tests. The remaining tests cover greyed widgets, saved profiles, the file dialog,
 * an empty home folder and repeated calls of init.
 */
#include "core/gui/Presenter.h"
#include "encoders/kvazaar/KvazaarMediator.h"
#include "encoders/kvazaar/KvazaarModel.h"
#include "encoders/kvazaar/KvazaarTab.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The value a widget shows, in the text form of model values.
QString kvazaarShownValue(QObject *object)
{
    // The text must match what the model's getString gives, because the binding test compares both
    // with the same row: a ticked box reads "true", a spin box at 40 reads "40".
    if (auto *check = qobject_cast<QCheckBox *>(object))
        return check->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return combo->currentText();
    if (auto *spin = qobject_cast<QSpinBox *>(object))
        return QString::number(spin->value());
    if (auto *slider = qobject_cast<QSlider *>(object))
        return QString::number(slider->value());
    if (auto *lcd = qobject_cast<QLCDNumber *>(object))
        return QString::number(lcd->intValue());
    if (auto *edit = qobject_cast<QLineEdit *>(object))
        return edit->text();
    if (auto *group = qobject_cast<QGroupBox *>(object))
        return group->isEnabled() ? QStringLiteral("true") : QStringLiteral("false");
    // A null object or a kind not listed above ends here, as qobject_cast gives null for both. The
    // empty text then fails the comparison with a row's model value.
    return QString();
}

// Changes a widget as the user would; false for a kind the user cannot edit.
bool kvazaarEnterValue(QObject *object, const QString &value)
{
    if (auto *check = qobject_cast<QCheckBox *>(object)) {
        // A click toggles the box, so it may happen only when the state differs; asking for "true"
        // on a ticked box would otherwise untick it.
        if (check->isChecked() != (value == QLatin1String("true")))
            check->click();
        return true;
    }
    if (auto *combo = qobject_cast<QComboBox *>(object)) {
        const int index = combo->findText(value);
        // findText gives -1 for a text that is not in the list, which clears the selection here
        // and makes the function return false.
        combo->setCurrentIndex(index);
        return index >= 0;
    }
    if (auto *spin = qobject_cast<QSpinBox *>(object)) {
        // setValue clamps to the widget's range. A row value beyond the range is therefore not
        // reported here but shows up as a difference when the model is read.
        spin->setValue(value.toInt());
        return true;
    }
    if (auto *slider = qobject_cast<QSlider *>(object)) {
        slider->setValue(value.toInt());
        return true;
    }
    // Line edits and LCD displays end here, so their rows leave the user value empty.
    return false;
}

// A connected tab and model for one test. Each test builds its own, so no setting carries over
// from one test or data row to the next.
struct Fixture
{
    // The default home is a path that should not exist, which suits tests that touch no files. A
    // test that saves profiles passes a real folder instead.
    Fixture(const QString &home = QStringLiteral("/nonexistent-home"))
        : tab(nullptr, home)
    {
        // Connecting happens in the body because both members must be constructed before the
        // mediator gets their addresses and init uses it.
        tab.init(new KvazaarMediator(&tab, &model));
    }
    // Declared before the tab and so destroyed after it: the mediator handed to the tab was given
    // this model's address.
    KvazaarModel model;
    KvazaarTab tab;
};

} // namespace

class TestKvazaarTab : public QObject
{
    Q_OBJECT

private slots:
    void bindsEachWidgetBothWays_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("widget");
        // Settings are written as field=value and separated by "; ". They are applied before the
        // row's own value.
        QTest::addColumn<QString>("before");     // settings that make the widget editable
        QTest::addColumn<QString>("modelValue"); // set in the model, shown by the widget
        QTest::addColumn<QString>("userValue");  // entered in the widget ("" for a display)
        QTest::newRow("quantizer") << "quantizer" << "quantizerSpinBox" << "" << "40" << "22";
        QTest::newRow("inter period") << "interPeriode" << "interPeriodeSpinBox" << "" << "64" << "250";
        QTest::newRow("deblocking") << "useDeblocking" << "deblockingCheckBox" << "" << "false" << "true";
        QTest::newRow("beta") << "beta" << "betaSpinBox" << "" << "-3" << "4";
        QTest::newRow("tc") << "tc" << "tcSpinBox" << "" << "2" << "-6";
        QTest::newRow("sao") << "useSao" << "saoCheckBox" << "" << "false" << "true";
        QTest::newRow("aud") << "useAUD" << "audCheckBox" << "" << "true" << "false";
        QTest::newRow("overscan") << "vuiOverscan" << "vuiOverScanCheckBox" << "" << "true" << "false";
        // The value widgets of the VUI settings start greyed, so their rows must first switch on
        // the setting they belong to.
        QTest::newRow("overscan value") << "vuiOverscanValue" << "vuiOverScanComboBox" << "vuiOverscan=true"
                                        << "crop" << "show";
        QTest::newRow("video format") << "vuiVideoFormat" << "vuiVideoFormatCheckBox" << "" << "true" << "false";
        QTest::newRow("video format value") << "vuiVideoFormatValue" << "vuiVideoFormatComboBox"
                                            << "vuiVideoFormat=true" << "ntsc" << "secam";
        QTest::newRow("range") << "vuiRange" << "vuiRangeCheckBox" << "" << "true" << "false";
        QTest::newRow("range value") << "vuiRangeValue" << "vuiRangeComboBox" << "vuiRange=true" << "pc" << "tv";
        QTest::newRow("primes") << "vuiColorPrimes" << "vuiColorPrimesCheckBox" << "" << "true" << "false";
        // Two conditions have to be met here: adjusting to the input must be off and the setting
        // itself must be on.
        QTest::newRow("primes value") << "vuiColorPrimesValue" << "vuiColorPrimesComboBox"
                                      << "adjustVUIColorPrimesToInput=false; vuiColorPrimes=true" << "film" << "bt709";
        QTest::newRow("transfer") << "vuiTransfer" << "vuiTransferCheckBox" << "" << "true" << "false";
        QTest::newRow("transfer value") << "vuiTransferValue" << "vuiTransferComboBox"
                                        << "adjustVUIColorTransferToInput=false; vuiTransfer=true" << "log100"
                                        << "linear";
        // This box starts ticked, unlike its neighbours' rows suggest, so the row goes to "false"
        // first; setting "true" first would change nothing and prove nothing.
        QTest::newRow("matrix") << "vuiColorMatrix" << "vuiColorMatrixCheckBox" << "" << "false" << "true";
        // Switching off the adjustment is enough here, because the matrix setting is already on in
        // a fresh model.
        QTest::newRow("matrix value") << "vuiColorMatrixValue" << "vuiColorMatrixComboBox"
                                      << "adjustVUIColorMatrixToInput=false" << "GBR" << "fcc";
        QTest::newRow("chroma location") << "vuiChromaLocation" << "vuiChromaLocCheckBox" << "" << "true" << "false";
        QTest::newRow("chroma location value") << "vuiChromaLocationValue" << "vuiChromaLocSpinBox"
                                               << "vuiChromaLocation=true" << "3" << "5";
        QTest::newRow("adjust matrix") << "adjustVUIColorMatrixToInput" << "cmAdjustToInputCheckBox" << "" << "false"
                                       << "true";
        QTest::newRow("adjust transfer") << "adjustVUIColorTransferToInput" << "cmAdjustToTransferCheckBox" << ""
                                         << "false" << "true";
        QTest::newRow("adjust primes") << "adjustVUIColorPrimesToInput" << "cmAdjustToPrimesCheckBox" << ""
                                       << "false" << "true";
        QTest::newRow("references slider") << "maxReferences" << "refHorizontalSlider" << "" << "7" << "12";
        // The slider and this display show the same field, maxReferences; only the slider can
        // change it.
        QTest::newRow("references display") << "maxReferences" << "maxRefLcdNumber" << "" << "9" << "";
        // The line edit is read-only and gets its path from the file dialog, so the row has no
        // user value. The blank in the path checks that the value is not cut there.
        QTest::newRow("matrix file") << "customQuantizerMatrix" << "custMatLineEdit" << "" << "/m/a b.cm" << "";
        QTest::newRow("minimize") << "minimizeCommandLine" << "minimizeCLCheckBox" << "" << "false" << "true";
    }
    void bindsEachWidgetBothWays()
    {
        QFETCH(QString, field);
        QFETCH(QString, widget);
        QFETCH(QString, before);
        QFETCH(QString, modelValue);
        QFETCH(QString, userValue);
        Fixture fixture;
        // The lookup uses QObject because the rows name widgets of many classes; the helpers above
        // find out the real class.
        QObject *bound = fixture.tab.findChild<QObject *>(widget);
        QVERIFY2(bound, qPrintable(widget));
        // A display writes nothing back, so the way back knows no field for it.
        QCOMPARE(fixture.tab.mediator()->fieldOfWidget(widget),
                 qobject_cast<QLCDNumber *>(bound) ? QString() : field);
        // Collects the settings that could not be applied. A misspelt field in a row then fails at
        // the comparison below rather than passing unnoticed.
        QStringList notTaken;
        ModelRuleRows::apply(fixture.model, before, notTaken);
        // For the first row this applies "quantizer=40". The spin box must then show "40", and
        // after the user enters 22 the model must read "22".
        ModelRuleRows::apply(fixture.model, field + QLatin1Char('=') + modelValue, notTaken);
        QCOMPARE(notTaken, QStringList());
        QCOMPARE(kvazaarShownValue(bound), modelValue);
        if (userValue.isEmpty())
            return;
        // Needed because setValue and setCurrentIndex also work on a disabled widget. Without this
        // check a greyed spin box would pass although no user could edit it.
        QVERIFY(qobject_cast<QWidget *>(bound)->isEnabled());
        QVERIFY(kvazaarEnterValue(bound, userValue));
        QCOMPARE(fixture.model.getString(field), userValue);
    }

    void widgetsTakeTheFieldRangesAndChoices()
    {
        // The test sets nothing itself. A plain QSpinBox starts at 0 with a maximum of 99, and a
        // plain QSlider also ends at 99, so 32, 51 and 15 must come from the setup of the tab.
        Fixture fixture;
        auto *quantizer = fixture.tab.findChild<QSpinBox *>(QStringLiteral("quantizerSpinBox"));
        QCOMPARE(quantizer->maximum(), 51);
        QCOMPARE(quantizer->value(), 32);
        QCOMPARE(fixture.tab.findChild<QSlider *>(QStringLiteral("refHorizontalSlider"))->maximum(), 15);
        auto *matrix = fixture.tab.findChild<QComboBox *>(QStringLiteral("vuiColorMatrixComboBox"));
        QStringList items;
        for (int i = 0; i < matrix->count(); ++i)
            items << matrix->itemText(i);
        // Comparing whole lists also catches a wrong order, a duplicate or a leftover entry.
        QCOMPARE(items, KvazaarModel::colorMatrixValues());
    }

    void deblockingOffGreysItsWidgets()
    {
        Fixture fixture;
        // One click switches deblocking off only because a fresh model has it on; a changed
        // default would turn this test round.
        fixture.tab.findChild<QCheckBox *>(QStringLiteral("deblockingCheckBox"))->click();
        // The SAO box belongs in this list too: it is greyed together with the beta and tc
        // settings. isEnabled gives the right answer even though the tab is never shown.
        for (const char *name : {"betaLabel", "betaSpinBox", "tcLabel", "tcSpinBox", "saoCheckBox"})
            QVERIFY2(!fixture.tab.findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
    }

    void freshTabShowsTheVuiDefaults()
    {
        Fixture fixture;
        // The matrix combo box is greyed for another reason than its checkbox, which is ticked:
        // adjusting to the input is on as well, and that alone locks the value.
        for (const char *name : {"vuiOverScanComboBox", "vuiVideoFormatComboBox", "vuiRangeComboBox",
                                 "vuiColorPrimesComboBox", "vuiTransferComboBox", "vuiColorMatrixComboBox",
                                 "vuiChromaLocSpinBox"})
            QVERIFY2(!fixture.tab.findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
        QVERIFY(fixture.tab.findChild<QCheckBox *>(QStringLiteral("vuiColorMatrixCheckBox"))->isChecked());
        QVERIFY(fixture.tab.findChild<QCheckBox *>(QStringLiteral("cmAdjustToInputCheckBox"))->isChecked());
    }

    void profilesKeepTheFrameSizeAndCount()
    {
        // Declared before the fixture, so the folder outlives the tab that works in it and is
        // removed at the end of the test.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        Fixture fixture(home.path());
        const QString folder = fixture.tab.getProfilePath();
        QCOMPARE(folder, home.path() + "/profiles/video/Kvazaar");
        // The two profiles get different quantizers, 27 and 20, and the model later holds 40.
        // Reading 20 after the load can then only mean that "film" was applied.
        fixture.model.setValue(QStringLiteral("quantizer"), 27);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(fixture.tab.mediator()->saveModel(folder + "/Kvazaar Vidrax Default.xml"));
        fixture.model.setValue(QStringLiteral("quantizer"), 20);
        QVERIFY(fixture.tab.mediator()->saveModel(folder + "/film.xml"));

        // Width and frame count are set after both profiles were saved, so 1920 and 1000 cannot
        // come from a file. They survive only if loading leaves the model's own values alone.
        fixture.model.setValue(QStringLiteral("videoWidth"), 1920);
        fixture.model.setValue(QStringLiteral("videoFramecount"), 1000);
        fixture.model.setValue(QStringLiteral("quantizer"), 40);
        fixture.tab.loadVideoProfile(QStringLiteral("film"));
        QCOMPARE(fixture.model.getInt(QStringLiteral("quantizer")), 20);
        QCOMPARE(fixture.model.getString(QStringLiteral("videoWidth")), QStringLiteral("1920"));
        QCOMPARE(fixture.model.getInt(QStringLiteral("videoFramecount")), 1000);

        // The list must offer the name without its ending: findText looks for the exact text, so
        // an entry "film.xml" would not count.
        fixture.tab.refreshVideoProfiles();
        auto *profiles = fixture.tab.findChild<QComboBox *>(QStringLiteral("kvazaarProfileComboBox"));
        QVERIFY(profiles->findText(QStringLiteral("film")) >= 0);
    }

    void matrixFileComesFromTheDialog()
    {
        RecordingPresenter recorder;
        setPresenter(&recorder);
        Fixture fixture(QStringLiteral("/home/u/.config/vidrax"));
        // One answer for two clicks: the first click gets this path, the second finds no answer
        // left and counts as a cancelled dialog.
        recorder.fileAnswers << QStringLiteral("/home/u/matrices/my \"flat\".cm");
        fixture.tab.findChild<QPushButton *>(QStringLiteral("custMatPushButton"))->click();
        fixture.tab.findChild<QPushButton *>(QStringLiteral("custMatPushButton"))->click(); // cancelled
        // Reset before the first comparison, because a failing QCOMPARE leaves the function at
        // once and the global presenter would then point to a destroyed recorder.
        setPresenter(nullptr);
        QCOMPARE(recorder.requests.size(), 2);
        QCOMPARE(recorder.requests.first().title, QStringLiteral("Select matrix file"));
        QCOMPARE(recorder.requests.first().text, QStringLiteral("/home/u/.config/vidrax"));
        QCOMPARE(recorder.requests.first().filter, QStringLiteral("CustomMatrix (*.cm)"));
        // The path of the first click must still be there, so cancelling does not clear the field.
        // Its quotes are stored as they are, without escaping.
        QCOMPARE(fixture.model.getString(QStringLiteral("customQuantizerMatrix")),
                 QStringLiteral("/home/u/matrices/my \"flat\".cm"));
        QCOMPARE(fixture.tab.findChild<QLineEdit *>(QStringLiteral("custMatLineEdit"))->text(),
                 QStringLiteral("/home/u/matrices/my \"flat\".cm"));
        QVERIFY(fixture.tab.findChild<QLineEdit *>(QStringLiteral("custMatLineEdit"))->isReadOnly());
    }

    void savingNeedsAHomeFolder()
    {
        // The braces matter: with round brackets this line would declare a function instead of
        // creating a fixture.
        Fixture fixture{QString()};
        QCOMPARE(fixture.tab.getProfilePath(), QStringLiteral("profiles/video/Kvazaar"));
        // Created after the fixture and before the click, so it listens while the button is
        // handled.
        MessageRecorder messages;
        fixture.tab.findChild<QPushButton *>(QStringLiteral("kvazaarSamePushButton"))->click();
        QVERIFY(messages.contains(ERROR, QStringLiteral("Empty homeDir, can't work with an empty home directory")));
        // With an empty home the profile path is relative, so a save would land in the working
        // directory. The check needs a working directory that had no "profiles" folder before the
        // run.
        QVERIFY(!QDir(QStringLiteral("profiles")).exists());
    }

    void initRefusesNoMediatorAndReplacesTheOld()
    {
        KvazaarModel model;
        KvazaarTab tab(nullptr, QStringLiteral("/h"));
        // Created without a parent, so nothing but the tab can delete it. QPointer turns null when
        // its object is destroyed, which makes the deletion visible.
        QPointer<KvazaarMediator> first = new KvazaarMediator(nullptr, &model);
        tab.init(first);
        tab.init(new KvazaarMediator(nullptr, &model));
        // The old mediator must be gone as soon as init returns. A deleteLater would fail here,
        // because no event loop runs in between.
        QVERIFY(first.isNull());
        MessageRecorder messages;
        tab.init(nullptr);
        QVERIFY(messages.contains(ERROR, QStringLiteral("KvazaarTab->init called with empty mediator!")));
    }
};

// Creates a QApplication, which the widgets need. The moc file is included below because the class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestKvazaarTab)
#include "tst_kvazaartab.moc"
