// The Xvid tab offscreen on the real model, logic service and mediator: the
// form's own starting state, every bound widget in step with its field, the
// simple and advanced views, the two file pickers, the zone editor (its zones
// ordered by start frame, as mencoder reads them) and the video profiles.
#include "encoders/EncoderAreaTestSupport.h"

#include "core/gui/Presenter.h"
#include "core/gui/TabCorner.h"
#include "core/tables/Vocabularies.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/xvid/VdxXvidTab.h"
#include "encoders/xvid/XvidModel.h"
#include "support/MessageRecorder.h"
#include "support/WidgetBinding.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLCDNumber>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace EncoderAreaTest;

namespace {

// In the order in which the advanced view shows them; the simple view keeps the first alone.
const QStringList allPages{"Main", "Frames", "Quantization", "Rate Control", "Zones"};

// Counts the tabs the widget holds at the moment, so pages taken out for the simple view are
// missing from the result.
QStringList pageTitles(const QTabWidget *pages)
{
    QStringList titles;
    for (int i = 0; i < pages->count(); ++i)
        titles << pages->tabText(i);
    return titles;
}

// A complete tab for one test: model, form and mediator wired together as one unit. Tests reach
// widgets by object name and the model directly, which lets them change one side and look at the
// other.
struct XvidArea
{
    explicit XvidArea(const QString &home)
        : model(new XvidModel)
        , tab(new VdxXvidTab(nullptr, home))
    {
        // Until this call the form shows its own values. Binding needs both sides to exist, which
        // is why it happens in the body, after the members have been set up.
        tab->init(new XvidMediator(tab, model.get()));
    }
    // The body of a destructor runs before the members are destroyed, so the tab goes first while
    // the model its mediator works on is still alive.
    ~XvidArea() { delete tab; }

    template <typename T> T *widget(const char *name) const
    {
        // A wrong name gives a null pointer that callers use straight away, so the warning is what
        // tells which widget was meant.
        T *found = tab->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no widget %s", name);
        return found;
    }
    // Goes through the button's own click, signals included. Qt ignores a click on a disabled
    // button, so a test must first bring the model into a state that enables it.
    void click(const char *button) const { widget<QPushButton>(button)->click(); }
    QString zones() const { return model->getString(QStringLiteral("zones")); }

    std::unique_ptr<XvidModel> model;
    VdxXvidTab *tab;
};

} // namespace

// Needs a GUI application. File dialogs do not open: the recording presenter notes each request
// and hands back an answer that the test put in its list beforehand.
class TestXvidTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The presenter is registered for the whole program, so it is taken back in
        // cleanupTestCase before the member it points to is destroyed.
        setPresenter(&m_presenter);
        QVERIFY(m_home.isValid());
    }
    void cleanupTestCase() { setPresenter(nullptr); }
    // Runs before each test and each row of a table. Old requests would spoil the counts, and an
    // unused answer would be given to the next dialog.
    void init() { m_presenter.requests.clear(); m_presenter.fileAnswers.clear(); }

    void formStartsInItsOwnState()
    {
        // Without a call to init nothing is bound, so the values below come from the form and not
        // from a model.
        VdxXvidTab tab(nullptr, m_home.path());
        QCOMPARE(tab.objectName(), QStringLiteral("VdxXvidTab"));
        QVERIFY(qobject_cast<TabCorner *>(tab.pageTabWidget()->cornerWidget(Qt::TopRightCorner)));
        QCOMPARE(pageTitles(tab.pageTabWidget()), QStringList{"Main"});
        QVERIFY(tab.simpleModeButton()->isChecked());
        // Returns the plain widget type so that one helper serves all kinds; the casts below then
        // pick the class whose value is wanted.
        auto find = [&tab](const char *name) { return tab.findChild<QWidget *>(QLatin1String(name)); };
        QCOMPARE(qobject_cast<QStackedWidget *>(find("encodeModeStackedWidget"))->currentIndex(), 1);
        QCOMPARE(qobject_cast<QComboBox *>(find("targetSizeComboBox"))->currentText(), QStringLiteral("custom"));
        QCOMPARE(qobject_cast<QDoubleSpinBox *>(find("targetSizeDoubleSpinBox"))->value(), 700.0);
        QCOMPARE(qobject_cast<QSpinBox *>(find("bitrateSpinBox"))->value(), 1500);
        QVERIFY(qobject_cast<QRadioButton *>(find("bitrateRadioButton"))->isChecked());
        QVERIFY(qobject_cast<QCheckBox *>(find("turboCheckBox"))->isChecked());
        QVERIFY(qobject_cast<QCheckBox *>(find("discard1stPassCheckBox"))->isChecked());
        // These wait for a model to enable them, so the form must not offer them beforehand.
        for (const char *name : {"profileLevelComboBox", "vbvGroupBox", "custMatLineEdit", "custMatPushButton"})
            QVERIFY2(!find(name)->isEnabled(), name);
        // The form's own limit, in force as long as no field has imposed its range.
        QCOMPARE(qobject_cast<QSpinBox *>(find("quantSpinBox"))->maximum(), 51);
    }

    // mencoder's Xvid encoder has neither a minimum GOP size nor a scene
    // change threshold: the two boxes are bound to nothing, so they are off
    // rather than taking values that reach no encode.
    void unsupportedBoxesStayOff()
    {
        XvidArea area(m_home.path());
        // In the advanced view all pages are in place, so a box that is off is not off merely
        // because its page is absent.
        area.model->setValue("simpleMode", false);
        for (const char *name : {"keyminSpinBox", "sceneCutSpinBox"}) {
            auto *spin = area.widget<QSpinBox>(name);
            QVERIFY2(!spin->isEnabled(), name);
            // The mediator knows no field for these names, hence a value typed into them could not
            // get anywhere.
            QVERIFY(area.tab->mediator()->fieldOfWidget(QLatin1String(name)).isEmpty());
        }
        // With nothing bound to them, the boxes still show what the form was designed with.
        QCOMPARE(area.widget<QSpinBox>("keyminSpinBox")->value(), 3);
        QCOMPARE(area.widget<QSpinBox>("sceneCutSpinBox")->value(), 40);
        // The editor's own boxes keep the form's ranges for good.
        QCOMPARE(area.widget<QSpinBox>("zoneStartSpinBox")->maximum(), 4320000);
        QCOMPARE(area.widget<QSpinBox>("fixedQuantSpinBox")->maximum(), 31);
        QCOMPARE(area.widget<QDoubleSpinBox>("modifierDoubleSpinBox")->maximum(), 1000.0);
    }

    void bindsBothWays_data()
    {
        QTest::addColumn<QString>("widgetName");
        QTest::addColumn<QString>("field");
        // Some fields drive more than one widget: maxBFrames moves both the slider and the number
        // display, and vbvMaxBuffer switches its whole group box as well as its spin box. Hence
        // rows are named after the widget.
        const QList<QPair<const char *, const char *>> pairs{
            {"encodingTypComboBox", "encodingTyp"},
            {"bitrateSpinBox", "bitrate"},
            {"interlacingCheckBox", "xvidInterlaced"},
            {"targetSizeComboBox", "targetSizeMode"},
            {"targetSizeDoubleSpinBox", "targetSize"},
            {"bitrateRadioButton", "preferBitrate"},
            {"targetSizeRadioButton", "preferTargetSize"},
            {"turboCheckBox", "fast1stPass"},
            {"discard1stPassCheckBox", "discard1stPass"},
            {"quantSpinBox", "quantizer"},
            {"quantTypeComboBox", "quantizerType"},
            {"minISpinBox", "minIQuant"},
            {"maxISpinBox", "maxIQuant"},
            {"minPSpinBox", "minPQuant"},
            {"maxPSpinBox", "maxPQuant"},
            {"minBSpinBox", "minBQuant"},
            {"maxBSpinBox", "maxBQuant"},
            {"trellisCheckBox", "trellisQuantization"},
            {"threadsSpinBox", "threads"},
            {"adaptQuantCheckBox", "adaptiveQuantization"},
            {"mePrecisionComboBox", "fullPixelPrecision"},
            {"vhqComboBox", "VHQ"},
            {"gmcCheckBox", "gmc"},
            {"bframeVHQCheckBox", "bframeVHQ"},
            {"chromaMotionCheckBox", "chromaMotion"},
            {"quarterPixelCheckBox", "quarterPixel"},
            {"keyBoostSpinBox", "keyBoost"},
            {"keyCloserSpinBox", "closerKey"},
            {"reduceBySpinBox", "reduceKey"},
            {"looseCurveCheckBox", "looseCurve"},
            {"respectVBVCheckBox", "respectVBV"},
            {"highDegrationSpinBox", "highDegration"},
            {"lowImprovementSpinBox", "lowImprovement"},
            {"vbvMaxBufferSpinBox", "vbvMaxBuffer"},
            {"vbvGroupBox", "vbvMaxBuffer"},
            {"vbvMaxBitrateSpinBox", "vbvMaxBitrate"},
            {"vbvPeakSpinBox", "vbvPeak"},
            {"controlStrengthSpinBox", "overflowStrength"},
            {"improvementSpinBox", "overflowImprovement"},
            {"degrationSpinBox", "overflowDegration"},
            {"maxBHorizontalSlider", "maxBFrames"},
            {"maxBLcdNumber", "maxBFrames"},
            {"encodeModeStackedWidget", "encodeModeStack"},
            {"rateControlStackedWidget", "ratecontrolStack"},
            {"rateControlGroupBox", "ratecontrol"},
            {"overflowGroupBox", "overflow"},
            {"statsLineEdit", "statsFile"},
            {"statsPushButton", "statsFile"},
            {"zoneTypComboBox", "zoneType"},
            {"custMatPushButton", "customQuantizerMatrix"},
            {"custMatLineEdit", "customQuantizerMatrix"},
            {"bframeRatioSpinBox", "bframeRatio"},
            {"bframeOffsetSpinBox", "bframeOffset"},
            {"bframeThresholdSpinBox", "bframeThreshold"},
            {"packedBitstreamCheckBox", "packedBitstream"},
            {"keymaxSpinBox", "gopMaximum"},
            {"closedGopCheckBox", "closedGop"},
            {"onePassAverageSpinBox", "onePassAverage"},
            {"onePassDelayFactorSpinBox", "onePassDelayFactor"},
            {"onePassSmootherSpinBox", "onePassSmoother"},
            {"frameDropSpinBox", "frameDrop"},
            {"cartoonCheckBox", "cartoonMode"},
            {"hqACCheckBox", "hqAc"},
            {"chromaOptCheckBox", "chromaOptimization"},
            {"greyscaleCheckBox", "greyscale"},
            {"zonesListWidget", "zones"},
            {"zoneTypeStackedWidget", "zoneStack"},
            {"zoneTab", "zoneTab"},
        };
        for (const auto &pair : pairs)
            QTest::newRow(pair.first) << QString::fromLatin1(pair.first) << QString::fromLatin1(pair.second);
        // Bound to a field whose single choice gives nothing to switch to
        // until "Restrict to:" offers the profiles.
        QTest::newRow("profileLevelComboBox") << "profileLevelComboBox" << "ProfileLevel";
    }
    void bindsBothWays()
    {
        QFETCH(QString, widgetName);
        QFETCH(QString, field);
        XvidArea area(m_home.path());
        area.model->setValue("simpleMode", false);
        // Turning this on fills the list of profiles, so there is a second entry for the test to
        // choose.
        if (field == QLatin1String("ProfileLevel"))
            area.model->setValue("respectVBV", true);
        QWidget *widget = area.tab->findChild<QWidget *>(widgetName);
        QVERIFY(widget);
        VidraxModel &model = *area.model;
        // Qt reports a widget as disabled when any parent is, whatever its own state. With the
        // parents enabled, isEnabled tells what the binding did to this very widget.
        for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            parent->setEnabled(true);
        if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
            // Disabled first and enabled again before the click, both to see the state arrive and
            // because a disabled button would ignore the click.
            model.setEnabled(field, false);
            QVERIFY(!radio->isEnabled());
            model.setEnabled(field, true);
            // A radio button cannot be switched off by clicking it, that takes its partner, so the
            // test covers switching on.
            radio->click();
            QVERIFY(model.getBool(field));
            QVERIFY(radio->isChecked());
        } else if (auto *slider = qobject_cast<QSlider *>(widget)) {
            // The range comes from the field. The values after it, 4 from the slider and 1 from
            // the model, differ from the fresh 2 and from each other, so each one shows a real
            // transfer.
            QCOMPARE(slider->maximum(), int(model.getMaximum(field)));
            slider->setValue(4);
            QCOMPARE(model.getInt(field), 4);
            model.setValue(field, 1);
            QCOMPARE(slider->value(), 1);
        } else if (auto *lcd = qobject_cast<QLCDNumber *>(widget)) {
            // A number display takes no input, so the test runs from the model to the widget
            // alone.
            model.setValue(field, 3);
            QCOMPARE(lcd->intValue(), 3);
            model.setEnabled(field, false);
            QVERIFY(!lcd->isEnabled());
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            // Enabling first makes the next line a real change even for vbvMaxBuffer, which is
            // disabled in a fresh model with no profile.
            model.setEnabled(field, true);
            model.setEnabled(field, false);
            QVERIFY(!group->isEnabled());
            model.setEnabled(field, true);
            QVERIFY(group->isEnabled());
        } else if (auto *list = qobject_cast<QListWidget *>(widget)) {
            // One list row per zone: the separator " ### " splits the field and is not part of
            // what is shown.
            model.setValue(field, QStringLiteral("10,q,4 ### 20,w,0.5"));
            QCOMPARE(list->count(), 2);
            QCOMPARE(list->item(1)->text(), QStringLiteral("20,w,0.5"));
        } else {
            // Combo boxes, spin boxes, check boxes, line edits and the rest follow one pattern,
            // which the shared helper tests in both directions.
            WidgetBinding::verifyBothWays(model, widget, field);
        }
    }

    void simpleAndAdvancedViews()
    {
        XvidArea area(m_home.path());
        QTabWidget *pages = area.tab->pageTabWidget();
        QCOMPARE(pageTitles(pages), QStringList{"Main"});
        QVERIFY(area.tab->simpleModeButton()->isChecked());

        auto *advanced = area.tab->findChild<QRadioButton *>("advancedModeRadioButton");
        QVERIFY(advanced);
        // The click travels from the button to the simpleMode field and also changes the pages,
        // and the checks below look at both ends.
        advanced->click();
        QCOMPARE(pageTitles(pages), allPages);
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(area.model->getBool("simpleMode"), false);
        // Page 4 is the zone page itself and not just a tab with that title, so the pages return
        // in their fixed order.
        QCOMPARE(pages->widget(4)->objectName(), QStringLiteral("zoneTab"));
        // A second "Advanced" changes nothing.
        pages->setCurrentIndex(3);
        // Adding the pages again would show them twice or jump back to the first, so the titles
        // and the page in front are both checked.
        area.tab->simpleAdvancedChanged(false);
        QCOMPARE(pageTitles(pages), allPages);
        QCOMPARE(pages->currentIndex(), 3);

        area.tab->simpleModeButton()->click();
        QCOMPARE(pageTitles(pages), QStringList{"Main"});
        QCOMPARE(area.model->getBool("simpleMode"), true);
        // The same for a repeated "Simple": the one page left must neither vanish nor double.
        area.tab->simpleAdvancedChanged(true);
        QCOMPARE(pageTitles(pages), QStringList{"Main"});

        // Defaults or a profile switch the view through the field.
        area.model->setValue("simpleMode", false);
        // This is the path in the other direction: the field changes first, and button and pages
        // have to follow without a click.
        QVERIFY(advanced->isChecked());
        QCOMPARE(pageTitles(pages), allPages);
    }

    void advancedModelShowsAllPagesOnceBound()
    {
        XvidModel model;
        // Set before the tab exists, so no change is signalled later on. Binding has to read the
        // present state to show the right pages.
        model.setValue("simpleMode", false);
        VdxXvidTab tab(nullptr, m_home.path());
        // The tab is declared after the model and so destroyed before it, in the same order that
        // XvidArea keeps.
        tab.init(new XvidMediator(&tab, &model));
        QCOMPARE(pageTitles(tab.pageTabWidget()), allPages);
        QVERIFY(!tab.simpleModeButton()->isChecked());
    }

    void statisticsPicker_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("defaultOutput");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("startFolder");
        QTest::addColumn<QString>("stored");
        const QString home = m_home.path();
        // The dialog starts next to the output file, whatever the default folder is. The answer
        // has no suffix, so /t/pass1 is stored as /t/pass1.stats.
        QTest::newRow("the output file's folder") << home + "/job/movie.avi" << "/srv/out" << "/t/pass1"
                                                  << home + "/job" << "/t/pass1.stats";
        QTest::newRow("no output: the default folder") << "" << "/srv/out" << "/t/run.stats" << "/srv/out"
                                                       << "/t/run.stats";
        // ".STATS" does not count as the suffix, so a second one is added. File names can differ
        // by case alone, and the stored name is then unambiguous.
        QTest::newRow("the suffix compared with case") << "" << "/srv/out" << "/t/RUN.STATS" << "/srv/out"
                                                       << "/t/RUN.STATS.stats";
        // An empty answer means the dialog was closed, and the field keeps the file it had before.
        QTest::newRow("cancelled") << "" << "/srv/out" << "" << "/srv/out" << "/before.stats";
    }
    void statisticsPicker()
    {
        QFETCH(QString, output);
        QFETCH(QString, defaultOutput);
        QFETCH(QString, answer);
        QFETCH(QString, startFolder);
        QFETCH(QString, stored);
        // The first row expects this folder as the starting point. mkpath also succeeds when the
        // folder exists, so every row can call it.
        QVERIFY(QDir().mkpath(m_home.filePath("job")));
        XvidArea area(m_home.path());
        area.model->setValue("main_output", output);
        area.model->setValue("main_defaultOutput", defaultOutput);
        area.model->setValue("statsFile", QStringLiteral("/before.stats"));
        // The answer has to be in the list before the click, because the dialog is asked for and
        // answered within it.
        m_presenter.fileAnswers << answer;
        area.click("statsPushButton");
        // A dialog for saving, since the first pass writes this file and it need not exist yet;
        // the matrix picker further down asks for an existing file.
        QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 1);
        const RecordingPresenter::Request request = m_presenter.requests.last();
        QCOMPARE(request.title, QStringLiteral("Select statistic file"));
        QCOMPARE(request.text, startFolder);
        QCOMPARE(request.filter, QStringLiteral("stats file (*.stats)"));
        QCOMPARE(area.model->getString("statsFile"), stored);
        QCOMPARE(area.widget<QLineEdit>("statsLineEdit")->text(), stored);
    }

    void matrixPicker()
    {
        XvidArea area(m_home.path());
        area.model->setValue("simpleMode", false);
        area.model->setValue("quantizerType", QStringLiteral("Custom"));
        // The button follows the quantizer type. Were it disabled, the clicks below would do
        // nothing and no request would be recorded.
        QVERIFY(area.widget<QPushButton>("custMatPushButton")->isEnabled());
        // Two answers for two clicks: a file, then an empty text for a dialog that is cancelled.
        m_presenter.fileAnswers << "/m/my.cqm" << "";
        area.click("custMatPushButton");
        const RecordingPresenter::Request request = m_presenter.requests.last();
        QCOMPARE(request.kind, RecordingPresenter::Kind::OpenFileName);
        QCOMPARE(request.title, QStringLiteral("Select matrix file"));
        QCOMPARE(request.text, m_home.path());
        QCOMPARE(request.filter, QStringLiteral("CustomMatrix (*.cm *.cqm)"));
        QCOMPARE(area.model->getString("customQuantizerMatrix"), QStringLiteral("/m/my.cqm"));
        QCOMPARE(area.widget<QLineEdit>("custMatLineEdit")->text(), QStringLiteral("/m/my.cqm"));
        // Cancelling keeps the file.
        area.click("custMatPushButton");
        QCOMPARE(area.model->getString("customQuantizerMatrix"), QStringLiteral("/m/my.cqm"));
    }

    void addZone_data()
    {
        // Each row fills both the quantizer and the weight box, and the type decides which one
        // ends up in the zone; the other value must not show.
        QTest::addColumn<QString>("zones");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("quantizer");
        QTest::addColumn<double>("weight");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("popup");
        QTest::newRow("into an empty list") << "" << 0 << "fixed quantizer" << 4 << 1.0 << "0,q,4" << "";
        // Compared as text, "1000" would come before "200". Compared as numbers, 200 goes between
        // 100 and 1000, where mencoder needs it.
        QTest::newRow("ordered by frame, not as text")
            << "100,q,4 ### 1000,q,4" << 200 << "fixed quantizer" << 4 << 1.0 << "100,q,4 ### 200,q,4 ### 1000,q,4"
            << "";
        QTest::newRow("before a longer number") << "1000,q,4" << 50 << "bitrate modifier" << 0 << 0.5
                                                << "50,w,0.5 ### 1000,q,4" << "";
        // "100,w,0.5" begins with "10", so a search for the bare number would find a duplicate
        // that is not there.
        QTest::newRow("a prefix of another start is no duplicate")
            << "100,w,0.5" << 10 << "fixed quantizer" << 3 << 1.0 << "10,q,3 ### 100,w,0.5" << "";
        // The type plays no part: a quantizer zone at frame 100 is refused because a weight zone
        // already starts there, and the list stays untouched.
        QTest::newRow("the same start is refused") << "10,q,3 ### 100,w,0.5" << 100 << "fixed quantizer" << 3 << 1.0
                                                   << "10,q,3 ### 100,w,0.5"
                                                   << "There's already a zone starting with: 100";
        QTest::newRow("a whole weight loses its decimals")
            << "" << 7 << "bitrate modifier" << 0 << 1.0 << "7,w,1" << "";
        // Neither the 9 nor the 0.25 is used: the zone is written with weight 1, which leaves the
        // bitrate as it is.
        QTest::newRow("misc is a neutral weight") << "" << 7 << "misc" << 9 << 0.25 << "7,w,1" << "";
        QStringList full;
        // The starts run 0, 10, 20 up to 630, so frame 5 is free and the row below can fail for no
        // other reason than the limit.
        for (int i = 0; i < 64; ++i)
            full << QString::number(i * 10) + ",q,4";
        QTest::newRow("64 zones are the limit")
            << full.join(" ### ") << 5 << "fixed quantizer" << 4 << 1.0 << full.join(" ### ")
            << "Sorry, can't add more zones, mencoder only supports 64 zones.";
        // The gap between two separators holds no zone. It disappears as soon as the list is
        // written back, here together with the new first zone.
        QTest::newRow("empty parts are dropped") << "5,q,2 ###  ### 9,q,3" << 1 << "fixed quantizer" << 4 << 1.0
                                                 << "1,q,4 ### 5,q,2 ### 9,q,3" << "";
    }
    void addZone()
    {
        QFETCH(QString, zones);
        QFETCH(int, start);
        QFETCH(QString, type);
        QFETCH(int, quantizer);
        QFETCH(double, weight);
        QFETCH(QString, expected);
        QFETCH(QString, popup);
        XvidArea area(m_home.path());
        area.model->setValue("zones", zones);
        // The logic service sets the zone types with the encoding mode.
        area.model->setValue("encodingTyp", xvidRateControlModes.at(3));
        // Setting a mode that is already set would change nothing, so the test goes to another
        // mode and returns, which leaves all three types in the list.
        area.model->setValue("encodingTyp", xvidRateControlModes.at(0));
        QCOMPARE(area.model->getElements("zoneType"),
                 (QStringList{"fixed quantizer", "bitrate modifier", "misc"}));
        area.widget<QSpinBox>("zoneStartSpinBox")->setValue(start);
        area.widget<QComboBox>("zoneTypComboBox")->setCurrentText(type);
        // A combo box ignores a text that is not among its entries, so this catches a type that
        // did not arrive before it turns up as a wrong zone.
        QCOMPARE(area.model->getString("zoneType"), type);
        area.widget<QSpinBox>("fixedQuantSpinBox")->setValue(quantizer);
        area.widget<QDoubleSpinBox>("modifierDoubleSpinBox")->setValue(weight);
        // Starts listening after the setup, so the popups counted are those of the click.
        MessageRecorder messages;
        area.click("addZonePushButton");
        QCOMPARE(area.zones(), expected);
        // The whole list is compared: success must be silent, and a refusal must show its one
        // message and nothing besides.
        QCOMPARE(messages.texts(POPUP), popup.isEmpty() ? QStringList() : QStringList{popup});
        QCOMPARE(area.widget<QListWidget>("zonesListWidget")->count(), rowsOf(expected));
        // The editor keeps its values for the next zone.
        QCOMPARE(area.widget<QSpinBox>("zoneStartSpinBox")->value(), start);
    }

    void editTakesTheZoneIntoTheEditor_data()
    {
        QTest::addColumn<QString>("zones");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("stack");
        QTest::addColumn<QString>("value");
        // Row -1 clears the selection, and "Edit" then takes the first zone. It leaves the list
        // and its start, type and value move into the editor.
        QTest::newRow("nothing selected: the first") << "1200,q,4 ### 5000,w,0.75" << -1 << "5000,w,0.75" << 1200
                                                     << "fixed quantizer" << 0 << "4";
        QTest::newRow("a weight") << "1200,q,4 ### 5000,w,0.75" << 1 << "1200,q,4" << 5000 << "bitrate modifier" << 1
                                  << "0.75";
        // "abc" is no number and gives start 0, and the absent value gives 0 too. The "w" can
        // still be read and selects the bitrate modifier.
        QTest::newRow("malformed parts give 0") << "abc,w" << 0 << "" << 0 << "bitrate modifier" << 1 << "0";
    }
    void editTakesTheZoneIntoTheEditor()
    {
        QFETCH(QString, zones);
        QFETCH(int, row);
        QFETCH(QString, remaining);
        QFETCH(int, start);
        QFETCH(QString, type);
        QFETCH(int, stack);
        QFETCH(QString, value);
        XvidArea area(m_home.path());
        area.model->setValue("zones", zones);
        area.widget<QListWidget>("zonesListWidget")->setCurrentRow(row);
        area.click("modZonePushButton");
        QCOMPARE(area.zones(), remaining);
        QCOMPARE(area.widget<QSpinBox>("zoneStartSpinBox")->value(), start);
        QCOMPARE(area.model->getString("zoneType"), type);
        QCOMPARE(area.widget<QStackedWidget>("zoneTypeStackedWidget")->currentIndex(), stack);
        // The page in front tells which box holds the value: the quantizer on page 0, the weight
        // on page 1.
        const QString shown = stack == 0 ? QString::number(area.widget<QSpinBox>("fixedQuantSpinBox")->value())
                                         : QString::number(area.widget<QDoubleSpinBox>("modifierDoubleSpinBox")->value());
        QCOMPARE(shown, value);
        // The broken zone cannot make the round trip: written again it would begin with 0 and not
        // with "abc".
        if (remaining.isEmpty() && zones.startsWith("abc"))
            return;
        // "Add" right after puts the same zone back in its place.
        area.click("addZonePushButton");
        QCOMPARE(area.zones(), zones);
    }

    void editAndRemoveOnAnEmptyListDoNothing()
    {
        XvidArea area(m_home.path());
        // A value that is neither the form's nor the result of reading a zone, so a reset of the
        // editor would be noticed.
        area.widget<QSpinBox>("zoneStartSpinBox")->setValue(77);
        MessageRecorder messages;
        area.click("modZonePushButton");
        area.click("delZonePushButton");
        QVERIFY(area.zones().isEmpty());
        QCOMPARE(area.widget<QSpinBox>("zoneStartSpinBox")->value(), 77);
        QVERIFY(messages.texts(POPUP | ERROR).isEmpty());
    }

    void removeZone_data()
    {
        QTest::addColumn<QString>("zones");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("remaining");
        QTest::newRow("the selected one") << "1,q,2 ### 2,q,3 ### 3,q,4" << 1 << "1,q,2 ### 3,q,4";
        QTest::newRow("nothing selected: the first") << "1,q,2 ### 2,q,3" << -1 << "2,q,3";
        // With the empty part dropped two zones remain, rows 0 and 1, and row 2 points past them.
        // Nothing is removed, but the list is written back without the gap.
        QTest::newRow("a stale row removes nothing") << "1,q,2 ###  ### 2,q,3" << 2 << "1,q,2 ### 2,q,3";
    }
    void removeZone()
    {
        QFETCH(QString, zones);
        QFETCH(int, row);
        QFETCH(QString, remaining);
        XvidArea area(m_home.path());
        area.model->setValue("zones", zones);
        area.widget<QListWidget>("zonesListWidget")->setCurrentRow(row);
        area.click("delZonePushButton");
        QCOMPARE(area.zones(), remaining);
    }

    // Zones entered in the editor reach the real mencoder in frame order.
    void editorZonesRunThroughMencoder()
    {
        XvidArea area(m_home.path());
        area.model->setValue("encodingTyp", xvidRateControlModes.at(3));
        // Entered with the later frame first, so the order in the result comes from the sorting
        // and not from the typing.
        for (const auto &zone : {qMakePair(250, QStringLiteral("bitrate modifier")),
                                 qMakePair(5, QStringLiteral("fixed quantizer"))}) {
            area.widget<QSpinBox>("zoneStartSpinBox")->setValue(zone.first);
            area.widget<QComboBox>("zoneTypComboBox")->setCurrentText(zone.second);
            // Both value boxes are filled in each turn, as a user might leave them; the type picks
            // the 4 for one zone and the 0.5 for the other.
            area.widget<QSpinBox>("fixedQuantSpinBox")->setValue(4);
            area.widget<QDoubleSpinBox>("modifierDoubleSpinBox")->setValue(0.5);
            area.click("addZonePushButton");
        }
        QCOMPARE(area.zones(), QStringLiteral("5,q,4 ### 250,w,0.5"));
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString output = work.filePath("movie.avi");
        const QStringList texts = generateXvidCommandLine(area.model.get(), output, work.path(), false);
        // An average bitrate takes a single pass, so one call is the whole encode.
        QCOMPARE(texts.size(), 1);
        // Checked ahead of the run, so that a wrong text is told apart from a program that refuses
        // a right one.
        QVERIFY2(texts.first().contains("zones=5,q,4/250,w,0.5"), qPrintable(texts.first()));
        const QString call = "mencoder " + quotePath(TestMedia::y4mClip()) + " -nosound -ovc xvid -xvidencopts "
                             + texts.first() + " -o " + quotePath(output);
        const CommandRun::Result run = CommandRun::run(call, work.path());
        QVERIFY2(run.succeeded(), qPrintable(call + '\n' + run.standardError + run.parseError));
        QCOMPARE(videoStreamOf(output).value("codec_name").toString(), QStringLiteral("mpeg4"));
    }

    void profilesSaveListAndApply()
    {
        // A home of its own, so that profiles from other tests cannot appear in the list.
        QTemporaryDir home;
        XvidArea area(home.path());
        const QDir folder(home.filePath("profiles/video/xvid"));
        QCOMPARE(area.tab->getProfilePath(), QDir::toNativeSeparators(folder.path()));
        auto *box = area.widget<QComboBox>("configComboBox");
        QCOMPARE(box->count(), 0);

        // The reserved default, written from the model as it is.
        box->addItem("xvid Vidrax Default");
        box->setCurrentIndex(0);
        MessageRecorder messages;
        area.click("saveSamePushButton");
        QVERIFY(messages.contains(POPUP, "reserved for internal use"));
        QVERIFY(folder.mkpath("."));
        // Written through the mediator, because the button has just refused the name. The file is
        // needed below to show that it is neither listed nor deleted.
        area.tab->mediator()->saveModel(folder.filePath("xvid Vidrax Default.xml"));

        area.model->setValue("bitrate", 2345);
        area.model->setValue("zones", QStringLiteral("10,q,4"));
        area.model->setValue("statsFile", QStringLiteral("/elsewhere/run.stats"));
        box->clear();
        box->addItem("night");
        box->setCurrentIndex(0);
        area.click("saveSamePushButton");
        // The name is already known from the box, so no dialog may ask for it.
        QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 0);
        const QString file = folder.filePath("night.xml");
        QVERIFY(QFileInfo::exists(file));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray xml = saved.readAll();
        // The names are searched for with their quotes, so a longer field name that contains one
        // of them does not count as a hit. They belong to one particular input or encode and not
        // to a reusable profile.
        for (const char *field : {"\"zones\"", "\"statsFile\"", "\"main_output\"", "\"videoWidth\""})
            QVERIFY2(!xml.contains(field), field);
        // Listed without the reserved default.
        QCOMPARE(WidgetBinding::itemTexts(box), QStringList{"night"});

        // Moved away from the saved value, so that 2345 can come back from the file alone.
        area.model->setValue("bitrate", 999);
        area.click("xvidLoadVideoProfilePushButton");
        QCOMPARE(area.model->getInt("bitrate"), 2345);
        // The profile has no zones in it, and applying it must leave the ones in the model alone
        // instead of clearing them.
        QCOMPARE(area.zones(), QStringLiteral("10,q,4"));

        area.click("xvidDeleteVideoProfilePushButton");
        QVERIFY(!QFileInfo::exists(file));
        // Deleting goes by the selected name, so the reserved default next to it survives. It is
        // not listed either, hence the empty box.
        QVERIFY(QFileInfo::exists(folder.filePath("xvid Vidrax Default.xml")));
        QCOMPARE(box->count(), 0);
    }

    void profileDialogSave()
    {
        QTemporaryDir home;
        XvidArea area(home.path());
        // The answer comes without a suffix and the file is expected as fast.xml. The test creates
        // no profile folder itself, so the folder must be there by the time the file is written.
        m_presenter.fileAnswers << home.filePath("profiles/video/xvid/fast");
        area.click("xvidSaveVideoProfilePushButton");
        QCOMPARE(m_presenter.requests.last().title, QStringLiteral("Save video profile"));
        QVERIFY(QFileInfo::exists(home.filePath("profiles/video/xvid/fast.xml")));
        // The list is read again after saving, so the new profile can be chosen without reopening
        // the tab.
        QCOMPARE(WidgetBinding::itemTexts(area.widget<QComboBox>("configComboBox")), QStringList{"fast"});
    }

    void noSettingsFolder()
    {
        // Braces are needed here: with parentheses the compiler would read this line as the
        // declaration of a function.
        XvidArea area{QString()};
        // An empty home leaves just the relative part of the path, which would point into whatever
        // folder the program runs in, so both ways of saving refuse it.
        QCOMPARE(area.tab->getProfilePath(), QStringLiteral("profiles/video/xvid"));
        MessageRecorder messages;
        area.click("saveSamePushButton");
        area.click("xvidSaveVideoProfilePushButton");
        // One error for each of the two buttons. The home is checked before the name is asked for,
        // so no dialog has been requested either.
        QCOMPARE(messages.containing(ERROR, "Empty homeDir, can't work with an empty home directory").size(), 2);
        QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 0);
    }

    void icons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("add zone") << "addZonePushButton" << "Add";
        QTest::newRow("edit zone") << "modZonePushButton" << "Edit";
        QTest::newRow("remove zone") << "delZonePushButton" << "Remove";
        // The blanks around the word belong to the button's text and are compared with it.
        QTest::newRow("apply") << "xvidLoadVideoProfilePushButton" << " Apply ";
        QTest::newRow("delete") << "xvidDeleteVideoProfilePushButton" << "Delete";
        QTest::newRow("save") << "xvidSaveVideoProfilePushButton" << "Save";
        QTest::newRow("matrix") << "custMatPushButton" << "Matrix File";
        QTest::newRow("statistics") << "statsPushButton" << "Statistic File";
        QTest::newRow("save same") << "saveSamePushButton" << "Save Same";
    }
    void icons()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        {
            XvidArea area(m_home.path());
            // Has to come before setIcons, which decides between image and text according to this
            // switch.
            area.tab->setIconsDisabled(true);
            area.tab->setIcons();
            auto *shown = area.tab->findChild<QPushButton *>(button);
            QCOMPARE(shown->text(), text);
            QVERIFY(shown->icon().isNull());
        }
        // A second tab is built after the first has gone, so nothing the first call did to a
        // button can carry over.
        XvidArea area(m_home.path());
        area.tab->setIcons();
        auto *shown = area.tab->findChild<QPushButton *>(button);
        // An image replaces the text, which then explains the button; a
        // button the icon theme has no image for keeps its text.
        if (shown->text().isEmpty()) {
            QVERIFY(!shown->icon().isNull());
            QVERIFY(!shown->toolTip().isEmpty());
        } else {
            QCOMPARE(shown->text(), text);
        }
    }

    void nullMediatorIsReported()
    {
        // Set up before init, since the error is reported during that call.
        MessageRecorder messages;
        VdxXvidTab tab(nullptr, m_home.path());
        tab.init(nullptr);
        QVERIFY(messages.contains(ERROR, "init called with empty mediator!"));
        QVERIFY(!tab.mediator());
        // Unbound, the buttons change nothing and the switch still sets the pages.
        tab.findChild<QPushButton *>("addZonePushButton")->click();
        tab.findChild<QPushButton *>("statsPushButton")->click();
        // The pages belong to the form, so switching the view works with no model behind it.
        tab.simpleAdvancedChanged(false);
        QCOMPARE(pageTitles(tab.pageTabWidget()), allPages);
    }

private:
    static int rowsOf(const QString &zones)
    {
        // Splitting an empty text yields one empty part, not none, so no zones at all needs its
        // own answer of 0.
        return zones.isEmpty() ? 0 : zones.split(" ### ").size();
    }

    // Lent to the program by address for the duration of the tests, so it has to be a member that
    // outlives each of them.
    RecordingPresenter m_presenter;
    QTemporaryDir m_home;
};

// Widgets need a full GUI application, unlike the tests of the model and of the command line.
QTEST_MAIN(TestXvidTab)
#include "tst_xvidtab.moc"
