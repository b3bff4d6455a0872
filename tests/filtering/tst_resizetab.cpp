// The crop and resize tab: its form, its bindings to FilteringModel, page
// switching, the modulus warning, preview requests, the current stream, and
// the crop detection it runs with the real mplayer and keeps per source.

#include "FilteringTestInput.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"
#include "support/WidgetBinding.h"

#include "core/gui/ButtonIcons.h"
#include "filtering/FilteringMediator.h"
#include "filtering/FilteringModel.h"
#include "filtering/resize/VdxResizeTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// Makes a picture of 320x180 inside a frame of 320x240. It is placed at row 30, which leaves 240 -
// 180 - 30 = 30 black rows below as well. The right crop is therefore x 0, y 30, width 320, height
// 180, and the tests expect it as "0/30/320/180". 60 frames at 10 per second last 6 seconds, with
// a key frame at least every 5 frames. Changing a size here means changing those expectations.
QString resizeLetterboxClip()
{
    return TestMedia::makeClip(QStringLiteral("letterbox.mkv"),
                               {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=10", "-frames:v", "60", "-vf",
                                "pad=320:240:0:30:black", "-c:v", "libx264", "-preset", "ultrafast", "-g", "5",
                                "-pix_fmt", "yuv420p"});
}

// Looks a widget up by object name and type; either one not matching gives null. Callers mostly
// use the result directly, so the names have to stay in step with the form.
template <typename Widget>
Widget *find(const QWidget &tab, const char *name)
{
    return tab.findChild<Widget *>(QLatin1String(name));
}

// Asks for the active colour group by name, so the answer does not depend on whether the test
// window has the focus.
QColor baseColour(const QWidget *widget)
{
    return widget->palette().brush(QPalette::Active, QPalette::Base).color();
}

} // namespace

// Each test function, and each data row, gets its own model, mediator, tab and input from init(),
// so neither the crop cache nor a changed setting carries over to the next.
class TestResizeTab : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void formBeforeBinding();
    void everyKeyIsAField();
    void bindsBothWays_data();
    void bindsBothWays();
    void initWithoutMediator();

    void menuComboSetsPage_data();
    void menuComboSetsPage();
    void pageIndicatorFollowsPage();
    void modWarningColours_data();
    void modWarningColours();
    void previewFlags_data();
    void previewFlags();
    void streamFrameRate_data();
    void streamFrameRate();

    void autoCropWithoutStream();
    void detectionIsCachedPerSource();
    void cacheKeyFollowsSettings_data();
    void cacheKeyFollowsSettings();
    void multiplierEmptiesCache();
    void failedDetectionsAreNotCached_data();
    void failedDetectionsAreNotCached();
    void abortReleasesTheGui();
    void autoCropOnNewSource();
    void resultKeptForTheDetectedSource();
    void previewIconFollowsCropView();

private:
    void waitForDetection();

    std::unique_ptr<FilteringModel> m_model;
    std::unique_ptr<FilteringMediator> m_mediator;
    std::unique_ptr<VdxResizeTab> m_tab;
    std::unique_ptr<FilteringTestInput> m_input;
};

// Builds from the bottom up: the mediator needs the model, and the tab's init() needs the
// mediator. The stream is deliberately not handed to the tab here; tests that want a source call
// setVideoStream themselves, and autoCropWithoutStream depends on there being none.
void TestResizeTab::init()
{
    m_model = std::make_unique<FilteringModel>(nullptr, false);
    m_mediator = std::make_unique<FilteringMediator>(nullptr, m_model.get());
    m_tab = std::make_unique<VdxResizeTab>();
    m_tab->init(m_mediator.get());
    // The crop group is off until an input arrives; its buttons with it.
    m_model->setEnabled(QStringLiteral("cropping"), true);
    m_model->setEnabled(QStringLiteral("croppingGroup"), true);
    m_model->setValue(QStringLiteral("cropping"), true);
    // findExecutable gives an empty string when mplayer is not in the search path. The tab then
    // refuses to detect, as the "no mplayer" row shows, and the tests that use the real program
    // fail.
    m_model->setValue(QStringLiteral("pathToMPlayer"), QStandardPaths::findExecutable(QStringLiteral("mplayer")));
    // The rate of 10 and the count of 60 repeat what the clip was made with, so they must change
    // together with it.
    m_input = std::make_unique<FilteringTestInput>(resizeLetterboxClip(), QStringLiteral("progressive"),
                                                   QStringLiteral("10"), 60);
}

// Takes down in the reverse order of use: the tab goes before the mediator and the model it is
// bound to, and the input goes last because the tab was given its stream.
void TestResizeTab::cleanup()
{
    m_tab.reset();
    m_mediator.reset();
    m_model.reset();
    m_input.reset();
}

// Returns at once when no detection is running, so it also suits requests that were refused. On a
// timeout the macro leaves only this helper: the test is marked as failed, but its body goes on
// with the next line.
void TestResizeTab::waitForDetection()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_tab->isAutoCropRunning(), TestTimeouts::ms(60000));
}

// Uses a tab of its own without init(), so the values seen come from the form itself and not from
// a model.
void TestResizeTab::formBeforeBinding()
{
    VdxResizeTab tab;
    QCOMPARE(tab.objectName(), QStringLiteral("VdxResizeTab"));
    QCOMPARE(find<QComboBox>(tab, "resizerComboBox")->currentText(), QStringLiteral("10 - bicubic spline"));
    QCOMPARE(find<QStackedWidget>(tab, "cropStackedWidget")->currentWidget()->objectName(),
             QStringLiteral("ffmpegCropPage"));
    QCOMPARE(find<QStackedWidget>(tab, "menuStackedWidget")->currentWidget()->objectName(), QStringLiteral("normalPage"));
    QCOMPARE(find<QStackedWidget>(tab, "resizeStackedWidget")->currentWidget()->objectName(), QStringLiteral("mainPage"));
    QCOMPARE(find<QSpinBox>(tab, "cropWidthSpinBox")->value(), 48);
    QCOMPARE(find<QSpinBox>(tab, "parWSpinBox")->value(), 1);
    // With keyboard tracking off, typing 720 reports one change when the entry is finished, not 7,
    // 72 and 720 in turn.
    QVERIFY(!find<QSpinBox>(tab, "cropWidthSpinBox")->keyboardTracking());
    QCOMPARE(find<QSpinBox>(tab, "onlyResizeTargetSpinBox")->maximum(), 99);
    // The page menu: both pages, the indicator on the first.
    const QMenuBar *bar = find<QWidget>(tab, "menuWidget")->findChild<QMenuBar *>();
    QVERIFY(bar);
    QCOMPARE(WidgetBinding::actionTexts(bar), (QStringList{"Main", "Misc"}));
    // The blanks inside the brackets belong to the unbound form only. Once the page is switched
    // through the model the text reads "(Main)", as pageIndicatorFollowsPage expects.
    QCOMPARE(qobject_cast<QLabel *>(bar->cornerWidget(Qt::TopRightCorner))->text(), QStringLiteral("( Main )"));
}

// Checks the binding table from both sides: each registered key must be a field of the model with
// a real widget behind it, and each input widget of the form must appear in the table. A new input
// box without a binding fails here under its own name.
void TestResizeTab::everyKeyIsAField()
{
    QSet<QObject *> registered;
    for (const auto &pair : m_tab->registrations()) {
        QVERIFY2(m_model->hasField(pair.first), qPrintable(pair.first));
        QVERIFY2(pair.second, qPrintable(pair.first));
        registered.insert(pair.second);
    }
    // Every input of the form is bound, except the page selector's combo
    // box twin and the buttons.
    for (QWidget *widget : m_tab->findChildren<QWidget *>()) {
        // QAbstractSpinBox takes in the whole number and the decimal boxes alike. Other kinds of
        // widgets are not required to be registered.
        if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QComboBox *>(widget)
            || qobject_cast<QAbstractSpinBox *>(widget))
            QVERIFY2(registered.contains(widget), qPrintable(widget->objectName()));
    }
}

// Makes one row for each registration of a throwaway tab, so a new binding is tested without
// touching this function. The tab is gone when the rows run, so they carry names and not pointers.
void TestResizeTab::bindsBothWays_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("widgetName");
    VdxResizeTab tab;
    FilteringModel model(nullptr, false);
    FilteringMediator mediator(nullptr, &model);
    tab.init(&mediator);
    for (const auto &pair : tab.registrations()) {
        // Labels of non-text fields only follow the enabled state.
        const QString name = pair.second->objectName();
        // The widget's name is part of the row name because several widgets can share a key, and
        // the key alone would not tell which of them failed.
        QTest::newRow(qPrintable(pair.first + QLatin1Char(' ') + name)) << pair.first << name;
    }
}

// Three kinds of widgets need three checks: the two aspect ratio labels follow only the enabled
// state, group boxes follow the enabled state and, if checkable, the value, and the rest goes to
// the common check in WidgetBinding.
void TestResizeTab::bindsBothWays()
{
    QFETCH(QString, key);
    QFETCH(QString, widgetName);
    if (widgetName == QLatin1String("outPARLabel") || widgetName == QLatin1String("outPARxLabel")) {
        m_model->setEnabled(key, false);
        QVERIFY(!m_tab->findChild<QWidget *>(widgetName)->isEnabled());
        m_model->setEnabled(key, true);
        QVERIFY(m_tab->findChild<QWidget *>(widgetName)->isEnabled());
        return;
    }
    QWidget *widget = m_tab->findChild<QWidget *>(widgetName);
    QVERIFY2(widget, qPrintable(widgetName));
    if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        m_model->setEnabled(key, false);
        QVERIFY(!group->isEnabled());
        m_model->setEnabled(key, true);
        QVERIFY(group->isEnabled());
        if (group->isCheckable()) {
            // Sets the opposite of the present state so that there is a real change to pass on.
            // Writing the same value again could pass without any binding at all.
            m_model->setValue(key, !group->isChecked());
            QCOMPARE(group->isChecked(), m_model->getBool(key));
            // Now the other direction: the box is toggled and the model has to follow.
            group->setChecked(!group->isChecked());
            QCOMPARE(m_model->getBool(key), group->isChecked());
        }
        return;
    }
    // An unchecked letterbox group switches its boxes off.
    m_model->setValue(QStringLiteral("expand"), true);
    WidgetBinding::verifyBothWays(*m_model, widget, key);
}

// A missing mediator is reported, not fatal. The tab stays unbound, and the later calls have to
// cope with that: setVideoStream must return normally and the cache key must be empty.
void TestResizeTab::initWithoutMediator()
{
    MessageRecorder messages;
    VdxResizeTab tab;
    tab.init(nullptr);
    QVERIFY(messages.texts(ERROR).contains(QStringLiteral("ResizeTab->init called with empty mediator!")));
    QVERIFY(!tab.mediator());
    // Nothing reaches a model.
    tab.setVideoStream(m_input->stream);
    QVERIFY(tab.autoCropCacheKey().isEmpty());
}

void TestResizeTab::menuComboSetsPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    QTest::newRow("Misc") << "Misc" << 1;
    QTest::newRow("Main") << "Main" << 0;
    // A text that is neither of the two names falls back to the first page.
    QTest::newRow("other") << "Other" << 0;
}

void TestResizeTab::menuComboSetsPage()
{
    QFETCH(QString, text);
    QFETCH(int, page);
    // Starts on the other page, for example 0 when page 1 is expected, so the result cannot come
    // from a slot that did nothing.
    m_model->setValue(QStringLiteral("mainMisc"), 1 - page);
    // The slot is called by its name and argument type at run time. Renaming it or changing the
    // QString argument still compiles; the call then has no effect and the page check below fails.
    QMetaObject::invokeMethod(m_tab.get(), "on_menuComboBox_currentIndexChanged", Q_ARG(QString, text));
    QCOMPARE(m_model->getInt(QStringLiteral("mainMisc")), page);
    QCOMPARE(find<QStackedWidget>(*m_tab, "resizeStackedWidget")->currentIndex(), page);
}

// Page 1 comes first so that the return to page 0 is a change too and writes the text anew.
void TestResizeTab::pageIndicatorFollowsPage()
{
    const QMenuBar *bar = find<QWidget>(*m_tab, "menuWidget")->findChild<QMenuBar *>();
    auto *indicator = qobject_cast<QLabel *>(bar->cornerWidget(Qt::TopRightCorner));
    m_model->setValue(QStringLiteral("mainMisc"), 1);
    QCOMPARE(indicator->text(), QStringLiteral("(Misc)"));
    m_model->setValue(QStringLiteral("mainMisc"), 0);
    QCOMPARE(indicator->text(), QStringLiteral("(Main)"));
}

void TestResizeTab::modWarningColours_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("warn");
    QTest::addColumn<QString>("mod");
    QTest::addColumn<QColor>("widthColour");
    QTest::addColumn<QColor>("heightColour");

    const QColor red(Qt::red);
    const QColor white(Qt::white);
    // 718 leaves a remainder of 2 when divided by 4, so the width turns red. The height of 480
    // divides evenly and stays white, which shows that the two boxes are judged separately.
    QTest::newRow("718 mod 4") << 718 << 480 << true << "4" << red << white;
    QTest::newRow("720 mod 4") << 720 << 480 << true << "4" << white << white;
    // 720 is 45 times 16, but 478 leaves 14, so this time only the height is marked.
    QTest::newRow("height off mod 16") << 720 << 478 << true << "16" << white << red;
    // Both sizes miss a multiple of 4 here, as 718 and 478 each leave 2, yet nothing is marked
    // while the warning is off.
    QTest::newRow("warning off") << 718 << 478 << false << "4" << white << white;
}

void TestResizeTab::modWarningColours()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, warn);
    QFETCH(QString, mod);
    QFETCH(QColor, widthColour);
    QFETCH(QColor, heightColour);
    // The modulus goes in as text, unlike the two sizes. Both sizes are set after the modulus and
    // the switch, so the colours have to be right after a mere change of size.
    m_model->setValue(QStringLiteral("warnCropModValue"), mod);
    m_model->setValue(QStringLiteral("warnCropMod"), warn);
    m_model->setValue(QStringLiteral("cropWidth"), width);
    m_model->setValue(QStringLiteral("cropHeight"), height);
    QCOMPARE(baseColour(find<QWidget>(*m_tab, "cropWidthSpinBox")), widthColour);
    QCOMPARE(baseColour(find<QWidget>(*m_tab, "cropHeightSpinBox")), heightColour);
}

void TestResizeTab::previewFlags_data()
{
    QTest::addColumn<bool>("cropView");
    QTest::newRow("crop view") << true;
    QTest::newRow("plain") << false;
}

void TestResizeTab::previewFlags()
{
    QFETCH(bool, cropView);
    m_model->setValue(QStringLiteral("cropPreview"), cropView);
    // The signal carries one list of four flags. The second one must repeat the crop view setting
    // and the other three stay false; whoever receives the list reads it by position.
    QSignalSpy preview(m_tab.get(), &VdxResizeTab::showPreview);
    find<QPushButton>(*m_tab, "previewPushButton")->click();
    QCOMPARE(preview.size(), 1);
    QCOMPARE(preview.first().first().value<QList<bool>>(), (QList<bool>{false, cropView, false, false}));
}

void TestResizeTab::streamFrameRate_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("label");
    // With both rates known the original one wins: 23.976 is shown, not 29.970. The next rows
    // remove one after the other, down to the question mark.
    QTest::newRow("original first") << "23.976" << "29.970" << "23.976fps";
    QTest::newRow("frame rate") << "" << "25.000" << "25.000fps";
    QTest::newRow("none") << "" << "" << "?";
}

void TestResizeTab::streamFrameRate()
{
    QFETCH(QString, original);
    QFETCH(QString, rate);
    QFETCH(QString, label);
    FilteringTestInput input(QStringLiteral("/m/a.mkv"), QStringLiteral("progressive"), rate, 50);
    // The entry is added only when the row has a value, so the other rows test a stream that lacks
    // it, not one that holds an empty text.
    if (!original.isEmpty())
        input.stream->addString(QStringLiteral("Original Frame rate"), original);
    input.stream->addString(QStringLiteral("Aspect ratio"), QStringLiteral("4:3"));
    m_tab->setVideoStream(input.stream);
    QCOMPARE(m_model->getString(QStringLiteral("streamFpsLabel")), label);
    QCOMPARE(m_model->getString(QStringLiteral("inputAspectRatio")), QStringLiteral("4:3"));
    // No stream: no rate, the aspect ratio stays.
    m_tab->setVideoStream(nullptr);
    QCOMPARE(m_model->getString(QStringLiteral("streamFpsLabel")), QStringLiteral("?"));
    QCOMPARE(m_model->getString(QStringLiteral("inputAspectRatio")), QStringLiteral("4:3"));
}

void TestResizeTab::autoCropWithoutStream()
{
    // A click on a disabled button does nothing, so without this check the test could not tell a
    // refused request from one that was never made. The button is enabled because init() switched
    // the crop group on.
    QVERIFY(find<QPushButton>(*m_tab, "autoCropPushButton")->isEnabled());
    MessageRecorder messages;
    QSignalSpy checking(m_tab.get(), &VdxResizeTab::autocropChecking);
    find<QPushButton>(*m_tab, "autoCropPushButton")->click();
    QVERIFY(messages.texts(POPUP).contains(QStringLiteral("No input, no autocrop,.. ;)")));
    QVERIFY(!m_tab->isAutoCropRunning());
    // The signal must not appear at all: a request without a source ends before any checking
    // starts.
    QVERIFY(checking.isEmpty());
}

// Goes through the three answers to an Auto Crop click: a real detection, the stored result after
// a reset, and no action when the same key is asked for again.
void TestResizeTab::detectionIsCachedPerSource()
{
    m_tab->setVideoStream(m_input->stream);
    MessageRecorder messages;
    QSignalSpy checking(m_tab.get(), &VdxResizeTab::autocropChecking);
    find<QPushButton>(*m_tab, "autoCropPushButton")->click();
    // The detection runs in the background, so tab and model both have to report it as soon as the
    // click returns, and both have to clear the flag at its end.
    QVERIFY(m_tab->isAutoCropRunning());
    QVERIFY(m_model->autoCropRunning());
    waitForDetection();
    QVERIFY(!m_model->autoCropRunning());
    const QString key = m_tab->autoCropCacheKey();
    // The stored text reads x/y/width/height, which for the letterbox clip is the picture without
    // its two black bars.
    QCOMPARE(m_tab->autoCropCache().value(key), QStringLiteral("0/30/320/180"));
    // The signal comes in a pair, true at the start and false at the end. Listeners depend on the
    // second one to leave their waiting state.
    QCOMPARE(checking.size(), 2);
    QCOMPARE(checking.at(0).first().toBool(), true);
    QCOMPARE(checking.at(1).first().toBool(), false);
    // One lock, one release.
    QCOMPARE(messages.texts(SYSTEM), (QStringList{"disableGui", "enableGui"}));

    // Reset, then Auto Crop: the cached crop without a new detection.
    find<QPushButton>(*m_tab, "resetCropPushButton")->click();
    // The reset goes back to the full frame height of 240, so the 180 seen after the next click
    // can only come from the cache.
    QCOMPARE(m_model->getInt(QStringLiteral("cropHeight")), 240);
    find<QPushButton>(*m_tab, "autoCropPushButton")->click();
    QVERIFY(!m_tab->isAutoCropRunning());
    QCOMPARE(m_model->getInt(QStringLiteral("cropHeight")), 180);
    QCOMPARE(m_model->getInt(QStringLiteral("cropYpos")), 30);
    // Still two signals: an answer from the cache does not announce a detection.
    QCOMPARE(checking.size(), 2);
    // Asking again for the same key is ignored until the next reset.
    m_model->setValue(QStringLiteral("cropHeight"), 200);
    find<QPushButton>(*m_tab, "autoCropPushButton")->click();
    // The height of 200 stands for a correction by the user, which a repeated request must not
    // overwrite with 180.
    QCOMPARE(m_model->getInt(QStringLiteral("cropHeight")), 200);
    QVERIFY(messages.texts(ERROR).isEmpty());
}

// The newKey column tells whether changing the field must lead to another cache key. A setting
// that alters the detection result but not the key would let an old crop be reused for the new
// settings.
void TestResizeTab::cacheKeyFollowsSettings_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("classic");
    QTest::addColumn<bool>("newKey");

    QTest::newRow("threshold") << "autoCropThreshold" << QVariant(30) << false << true;
    QTest::newRow("mod") << "autoCropMod" << QVariant("16") << false << true;
    QTest::newRow("frames") << "framesToAnalyse" << QVariant(200) << false << true;
    QTest::newRow("sections") << "autoCropSections" << QVariant(5) << false << true;
    // The same change as in the row above, but under the classic scan, where the number of
    // sections is not part of the key.
    QTest::newRow("sections with classic scan") << "autoCropSections" << QVariant(5) << true << false;
    QTest::newRow("classic scan") << "autoCropClassicScan" << QVariant(true) << false << true;
    // This setting is left out of the key on purpose of the test: switching it keeps a stored crop
    // usable.
    QTest::newRow("key frames only") << "autoCropOnlyIFrames" << QVariant(false) << false << false;
}

void TestResizeTab::cacheKeyFollowsSettings()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, classic);
    QFETCH(bool, newKey);
    m_tab->setVideoStream(m_input->stream);
    // Set before the first key is taken, so that the only difference between the two keys is the
    // field of the row.
    m_model->setValue(QStringLiteral("autoCropClassicScan"), classic);
    const QString before = m_tab->autoCropCacheKey();
    // Path and stream type stand at the front of the key, which keeps the results of different
    // sources apart even with equal settings.
    QVERIFY(before.startsWith(m_input->stream->input() + QStringLiteral("_Video_")));
    m_mediator->setValue(field, value);
    QCOMPARE(m_tab->autoCropCacheKey() != before, newKey);
}

// The multiplier does not merely lead to another key, it clears the whole cache. Moving it on to a
// further value must not bring the old entry back.
void TestResizeTab::multiplierEmptiesCache()
{
    m_tab->setVideoStream(m_input->stream);
    find<QPushButton>(*m_tab, "autoCropPushButton")->click();
    waitForDetection();
    QCOMPARE(m_tab->autoCropCache().size(), 1);
    find<QDoubleSpinBox>(*m_tab, "minCropWidthMultDoubleSpinBox")->setValue(0.5);
    QVERIFY(m_tab->autoCropCache().isEmpty());
    find<QDoubleSpinBox>(*m_tab, "minCropWidthMultDoubleSpinBox")->setValue(0.88);
    QVERIFY(m_tab->autoCropCache().isEmpty());
}

void TestResizeTab::failedDetectionsAreNotCached_data()
{
    QTest::addColumn<QString>("mplayer");
    QTest::addColumn<QStringList>("gui");
    // Refused before the GUI was locked: no lock, no release.
    QTest::newRow("no mplayer") << "" << QStringList();
    // This path is set but leads nowhere. The failure shows only after the lock was taken, so
    // exactly one release has to follow.
    QTest::newRow("mplayer missing") << "/nonexistent/mplayer" << QStringList{"disableGui", "enableGui"};
}

// Both rows must leave the tab ready for use: nothing stored, the running flags cleared, and a
// second request with a real mplayer giving the normal result.
void TestResizeTab::failedDetectionsAreNotCached()
{
    QFETCH(QString, mplayer);
    QFETCH(QStringList, gui);
    m_model->setValue(QStringLiteral("pathToMPlayer"), mplayer);
    m_tab->setVideoStream(m_input->stream);
    MessageRecorder messages;
    QSignalSpy checking(m_tab.get(), &VdxResizeTab::autocropChecking);
    find<QPushButton>(*m_tab, "autoCropPushButton")->click();
    waitForDetection();
    QVERIFY(m_tab->autoCropCache().isEmpty());
    QCOMPARE(messages.texts(SYSTEM), gui);
    // The number of signals is left open, but the last one must be false, or listeners would go on
    // waiting.
    QVERIFY(!checking.isEmpty());
    QCOMPARE(checking.last().first().toBool(), false);
    QVERIFY(!m_model->autoCropRunning());
    // With a working mplayer the next request detects.
    m_model->setValue(QStringLiteral("pathToMPlayer"), QStandardPaths::findExecutable(QStringLiteral("mplayer")));
    find<QPushButton>(*m_tab, "autoCropPushButton")->click();
    QVERIFY(m_tab->isAutoCropRunning());
    waitForDetection();
    QCOMPARE(m_tab->autoCropCache().value(m_tab->autoCropCacheKey()), QStringLiteral("0/30/320/180"));
}

// Aborts a detection that would not end by itself and checks that it leaves nothing behind: no
// cached crop, no changed crop values and no lock.
void TestResizeTab::abortReleasesTheGui()
{
    m_tab->abortAutoCrop(); // nothing runs: nothing happens
    // The fake mplayer hangs, so the detection can end only through the abort. A tool that
    // finished by itself could hide an abort that does nothing.
    FakeTool hanging(QStringLiteral("mplayer"), QStringLiteral("hang\n"));
    QVERIFY(hanging.isValid());
    m_model->setValue(QStringLiteral("pathToMPlayer"), hanging.path());
    m_tab->setVideoStream(m_input->stream);
    MessageRecorder messages;
    find<QPushButton>(*m_tab, "autoCropPushButton")->click();
    QVERIFY(m_tab->isAutoCropRunning());
    // Waits until the tool has recorded its start, so the abort meets a process that is really
    // running.
    QTRY_VERIFY_WITH_TIMEOUT(!hanging.invocations().isEmpty(), TestTimeouts::ms(10000));
    // Another source while the detection runs is refused.
    FilteringTestInput other(QStringLiteral("/m/other.mkv"), QStringLiteral("progressive"), QStringLiteral("10"), 60);
    m_tab->setVideoStream(other.stream);
    // The refused request for the second source must report itself once and take no lock of its
    // own, since only one pair of messages is accepted at the end.
    find<QPushButton>(*m_tab, "autoCropPushButton")->click();
    QCOMPARE(messages.containing(ERROR, QStringLiteral("Skipping autocrop of")).size(), 1);
    m_tab->abortAutoCrop();
    waitForDetection();
    QVERIFY(m_tab->autoCropCache().isEmpty());
    QCOMPARE(messages.texts(SYSTEM), (QStringList{"disableGui", "enableGui"}));
    // Neither the detected height of 180 nor any other crop was applied.
    QCOMPARE(m_model->getInt(QStringLiteral("cropHeight")), 48);
}

// With this setting the new stream alone starts the detection, without a click. It must be set
// before setVideoStream, and the result goes into the crop fields directly.
void TestResizeTab::autoCropOnNewSource()
{
    m_model->setValue(QStringLiteral("autoCropSource"), true);
    m_tab->setVideoStream(m_input->stream);
    QVERIFY(m_tab->isAutoCropRunning());
    waitForDetection();
    QCOMPARE(m_model->getInt(QStringLiteral("cropYpos")), 30);
    QCOMPARE(m_model->getInt(QStringLiteral("cropHeight")), 180);
}

void TestResizeTab::resultKeptForTheDetectedSource()
{
    // The tool prints its crop line at once and stays alive for another 300 ms, which leaves time
    // to change the source. mplayer gives width:height:x:y, so 320:180:0:30 has to be reordered
    // into 0/30/320/180 for the cache.
    FakeTool slow(QStringLiteral("mplayer"),
                  QStringLiteral("out [CROP] Crop area: (-vf crop=320:180:0:30).\npause 300\nexit 0\n"));
    QVERIFY(slow.isValid());
    m_model->setValue(QStringLiteral("pathToMPlayer"), slow.path());
    m_tab->setVideoStream(m_input->stream);
    // Taken now because autoCropCacheKey follows the current stream: after the switch it would
    // name the other file.
    const QString detectedKey = m_tab->autoCropCacheKey();
    find<QPushButton>(*m_tab, "autoCropPushButton")->click();
    QVERIFY(m_tab->isAutoCropRunning());
    // Another source becomes current while mplayer still runs.
    FilteringTestInput other(QStringLiteral("/m/other.mkv"), QStringLiteral("progressive"), QStringLiteral("10"), 60);
    m_tab->setVideoStream(other.stream);
    waitForDetection();
    // Exactly one key, that of the source the detection was started for. Building the key at the
    // end of the run would file this crop under other.mkv.
    QCOMPARE(m_tab->autoCropCache().keys(), QStringList{detectedKey});
    QCOMPARE(m_tab->autoCropCache().value(detectedKey), QStringLiteral("0/30/320/180"));
}

void TestResizeTab::previewIconFollowsCropView()
{
    REQUIRE_ICON_THEME();
    QVERIFY(!ButtonIcons::icon(QStringLiteral("preview.png")).isNull());
    m_tab->setIcons();
    auto *button = find<QPushButton>(*m_tab, "previewPushButton");
    // The cache key identifies an icon's content, so comparing the numbers before and after shows
    // that another icon was set without comparing pictures.
    const qint64 plain = button->icon().cacheKey();
    m_model->setValue(QStringLiteral("cropPreview"), true);
    // The signal is emitted by hand, so the icon has to follow the toggle itself, whatever the
    // change in the model did before.
    find<QCheckBox>(*m_tab, "cropPreviewCheckBox")->toggled(true);
    QVERIFY(!button->icon().isNull());
    QVERIFY(button->icon().cacheKey() != plain);
    QVERIFY(!find<QPushButton>(*m_tab, "autoCropPushButton")->icon().isNull());
}

QTEST_MAIN(TestResizeTab)
#include "tst_resizetab.moc"
