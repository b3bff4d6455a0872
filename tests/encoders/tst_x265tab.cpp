/*
 * Checks the x265 settings tab together with its mediator and model, in both directions: a model
 * change must show in the widget, and an entry in the widget must reach the model. One text table
 * of bindings drives the row-by-row test and the check of the widget-to-field mapping. The other
 * tests cover list limits, preset and tune buttons, and saving, loading and deleting profiles.
 * Tests that need the whole set build their own area of tab, mediator and model, so no settings
 * carry over between them.
 */
#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x265/X265Tab.h"
#include "encoders/x265/x265Model.h"
#include "encoders/x265/x265ModelGuiMediator.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"
#include "support/WidgetValues.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A tab bound to its own model, as the main window builds the area.
struct X265Area {
    // The order matters: the mediator needs an existing tab and model, the tab is then initialised
    // with the mediator, and the last call brings the model's values into the widgets. The default
    // empty home gives an area without a profile folder of its own.
    explicit X265Area(const QString &home = QString())
        : tab(std::make_unique<X265Tab>(nullptr, home))
    {
        mediator = new x265ModelGuiMediator(tab.get(), &model);
        tab->init(mediator);
        mediator->updateCompleteUI();
    }
    // Searches the tab's whole child tree by object name. The result is null when no child has
    // both that name and that widget type, so a renamed control shows up as a null pointer.
    template <typename Widget>
    Widget *find(const QString &name) const
    {
        return tab->findChild<Widget *>(name);
    }
    // Reads the value in the text form the rule rows use, so numbers, switches and choices can all
    // be compared with the strings of the table.
    QString stored(const QString &field) const
    {
        return ModelRuleRows::actual(model, {field, QStringLiteral("value"), QString()});
    }

    // Members are destroyed in reverse order of declaration: the tab goes first and takes the
    // mediator with it, while the model they refer to still exists. Moving the model below the tab
    // would break this.
    x265Model model;
    x265ModelGuiMediator *mediator = nullptr; // a child of the tab, as of the main window
    std::unique_ptr<X265Tab> tab;
};

// field | widget | model value | shown | entered ("" for a widget that only
// shows) | stored
const char *const bindings[] = {
    "hevcProfile|hevcProfileComboBox|Main 10|Main 10|Main Still|Main Still",
    "hevcLevel|hevcLevelComboBox|5.1|5.1|3.0|3.0",
    "hevcTier|hevcTierComboBox|Main|Main|High|High",
    "internalBitDepth|internalBitDepthComboBox|16-bit|16-bit|8-bit|8-bit",
    "threads|threadsSpinBox|4|4|8|8",
    "frameThreads|frameThreadsSpinBox|2|2|3|3",
    "wavefrontPP|wppCheckBox|false|false|true|true",
    "maxCuSize|maxCodingUnitComboBox|32x32|32x32|16x16|16x16",
    "maxTuDepthIntra|maxTuDepthIntraSpinBox|2|2|3|3",
    "maxTuDepthInter|maxTuDepthInterSpinBox|2|2|3|3",
    "motionEstimation|motionEstimationComboBox|star|star|umh|umh",
    "subMe|subMeComboBox|5: quarterpixel + bidirectional motion estimation|5: quarterpixel + bidirectional motion "
    "estimation|1: sad + 1pass quarterpixel|1: sad + 1pass quarterpixel",
    "meRange|meRangeSpinBox|100|100|200|200",
    "rectMoPart|rectMoPartCheckBox|false|false|true|true",
    "asynMoPart|asynMoPartCheckBox|false|false|true|true",
    "maxMerge|maxMergeSpinBox|4|4|5|5",
    "earlySkip|earlySkipCheckBox|true|true|false|false",
    "fastCbf|fastCbfCheckBox|true|true|false|false",
    "rdPenality|rdPenalityComboBox|maximum|maximum|RD-penalty|RD-penalty",
    "transformSkip|transformSkipCheckBox|true|true|false|false",
    "fastTransformSkip|fastTransformSkipCheckBox|false|false|true|true",
    "intraSmoothing|intraSmoothingCheckBox|false|false|true|true",
    "constrainedIntraPrediction|constrainedIntraPredictionCheckBox|true|true|false|false",
    "opengop|openGopCheckBox|false|false|true|true",
    "gopMax|gopMaxSpinBox|300|300|400|400",
    "gopMin|gopMinSpinBox|5|5|10|10",
    "lookahead|lookaheadSpinBox|30|30|40|40",
    "references|refHorizontalSlider|5|5|7|7",
    "references|maxRefLcdNumber|6|6||",
    "bframes|maxBHorizontalSlider|6|6|2|2",
    "bframes|maxBLcdNumber|7|7||",
    "bAdapt|adaptBframeComboBox|fast|fast|none|none",
    "bframeBoost|bBiasSpinBox|10|10|20|20",
    "weigthedP|weigthedPCheckBox|false|false|true|true",
    "encodingTyp|encodingTypComboBox|average bitrate (1-pass)|average bitrate (1-pass)|constant rate factor "
    "(1-pass)|constant rate factor (1-pass)",
    "quantizer|quantSpinBox|20|20|25|25",
    "bitrate|bitrateSpinBox|3000|3000|4000|4000",
    "targetSizeMode|targetSizeComboBox|1 CD|1 CD|1 DVD-5|1 DVD-5",
    "targetSize|targetSizeDoubleSpinBox|350.5|350.5|123.4|123.4",
    "preferTargetSize|targetSizeRadioButton|true|true|true|true",
    "preferBitrate|bitrateRadioButton|true|true||",
    "chromaCbOffset|chromaCbOffsetSpinBox|-3|-3|4|4",
    "chromaCrOffset|chromaCrOffsetSpinBox|5|5|-6|-6",
    "rateDo|rdoComboBox|6: full rd-based mode decision|6: full rd-based mode decision|2: no info available|2: no "
    "info available",
    "rdoSignBithide|rdoSignBithideCheckBox|false|false|true|true",
    "loopFilter|LoopFilterCheckBox|false|false|true|true",
    "saoLoopFilter|saoLoopFilterCheckBox|false|false|true|true",
    "saoLcuBounds|saoLcuBoundsComboBox|non-deblocked pixels are used|non-deblocked pixels are used|right/bottom "
    "boundary areas skipped|right/bottom boundary areas skipped",
    "saoLcuopt|saoLcuoptComboBox|SAO picture-based optimization|SAO picture-based optimization|SAO LCU-based "
    "optimization|SAO LCU-based optimization",
    "calculatePSNR|calculatePSNRCheckBox|false|false|true|true",
    "calculateSSIM|calculateSSIMCheckBox|true|true|false|false",
    "shortenX265CL|minimizeClCheckBox|false|false|true|true",
    "encodeModeStack|encodeModeStackedWidget|2|2||",
    "x265Presets|presetsComboBox|slow|slow|fast|fast",
    "x265Tune|tuneComboBox|ssim|ssim|psnr|psnr",
    "advancedBFrameSettings|advancedBFrameFrame|x|||",
    "rateFactor|crfDoubleSpinBox|30.5|30.50|22.25|22.25",
    "adaptiveQuantizationMode|adaptiveQuantComboBox|normal|normal|auto|auto",
    "adaptiveQuantizationStrength|adaptiveQuantizationStrengthDoubleSpinBox|1.5|1.50|2.25|2.25",
    "bPyramid|bPyramidCheckBox|false|false|true|true",
    "videoInputDepth|videoInputDepthComboBox|10-bit|10-bit|12-bit|12-bit",
    "customCLAddition|customCLAdditionLineEdit|--aud|--aud|--no-info|--no-info",
    "cuTree|cutreeCheckBox|false|false|true|true",
    "useSceneCut|sceneCutCheckBox|false|false|true|true",
    "sceneCut|sceneCutSpinBox|50|50|60|60",
    "mediumCompatibility|mediumCompatibilityCheckBox|true|true|false|false",
    "mediumVBV|mediumComboBox|CD|CD|DVD/BD (5/9)|DVD/BD (5/9)",
    "vbvMaxBuffer|vbvMaxBufferSpinBox|1000|1000|2000|2000",
    "vbvMaxBitrate|vbvMaxBitrateSpinBox|1500|1500|2500|2500",
    "vbvInit|vbvInitDoubleSpinBox|0.5|0.50|0.7|0.7",
    "outputColorSpace|outputColorSpace|i444|i444|i420|i420",
};

// Writes a table text into the model. The text is first converted by the rule-row helper, which is
// given the model and the field, so one string column can serve fields of different kinds.
void writeValue(VidraxModel &model, const QString &field, const QString &text)
{
    model.set(field, QStringLiteral("value"),
              ModelRuleRows::typed(model, {field, QStringLiteral("value"), text}));
}

} // namespace

// Qt Test runs the private slots; the data slot below feeds the binding test, the others stand
// alone.
class TestX265Tab : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the resources are loaded before any tab is built.
    void initTestCase() { loadResources(); }

    void bindsBothWays_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("modelValue");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("stored");
        for (const char *row : bindings) {
            // Empty parts are kept by split, so a row for a display-only widget such as
            // "references|maxRefLcdNumber|6|6||" still yields six parts. A row with fewer
            // separators would make at() run past the end.
            const QStringList parts = QString::fromLatin1(row).split('|');
            // Rows are named after the widget, not the field, because a field can have two
            // widgets: references and bframes each have a slider and an LCD number.
            QTest::newRow(qPrintable(parts.at(1)))
                << parts.at(0) << parts.at(1) << parts.at(2) << parts.at(3) << parts.at(4) << parts.at(5);
        }
    }
    void bindsBothWays()
    {
        QFETCH(QString, field);
        QFETCH(QString, widget);
        QFETCH(QString, modelValue);
        QFETCH(QString, shown);
        QFETCH(QString, entered);
        QFETCH(QString, stored);
        // Each row gets a new area, so rules triggered by one field cannot disturb the next row.
        X265Area area;
        QWidget *control = area.find<QWidget>(widget);
        QVERIFY2(control, qPrintable(widget));

        // From model to widget. The stored text is checked before the shown one, which separates a
        // value the model did not keep from one the widget did not show. The two can differ in
        // form: 30.5 in the model appears as 30.50 in the rate factor box.
        writeValue(area.model, field, modelValue);
        QCOMPARE(area.stored(field), modelValue);
        QCOMPARE(shownValue(control), shown);
        area.model.setEnabled(field, false);
        // A rule may hold the field enabled; the control follows the field.
        QCOMPARE(control->isEnabled(), area.model.isEnabled(field));
        // Enabling again also leaves the control usable for the entry that follows.
        area.model.setEnabled(field, true);
        QVERIFY(control->isEnabled());

        // An empty entry marks a row that tests just the model-to-widget direction, such as the
        // LCD numbers, the stacked pages and the frame.
        if (entered.isEmpty())
            return;
        // From widget to model. For example, the rate factor box gets 22.25 after showing 30.50,
        // and the model must then hold 22.25.
        QVERIFY(enterValue(control, entered));
        QCOMPARE(area.stored(field), stored);
    }

    // Guards the table itself and the mediator's reverse lookup from a widget name to its field,
    // which user entries depend on.
    void everyBindingIsInTheTable()
    {
        X265Area area;
        QSet<QString> listed;
        for (const char *row : bindings) {
            const QStringList parts = QString::fromLatin1(row).split('|');
            listed.insert(parts.at(1));
            // A control the user writes through writes into its own field.
            if (!parts.at(4).isEmpty())
                QCOMPARE(area.mediator->fieldOfWidget(parts.at(1)), parts.at(0));
        }
        // The names are collected in a set, so a widget listed twice would leave the size below
        // 71. Whoever adds a row for a new widget has to raise this number.
        QCOMPARE(listed.size(), 71);
    }

    // Follows rules through to the widgets: the test sets just gopMax and the mode, and the
    // enabled states and the visible page have to result from them.
    void followsEnabledStates()
    {
        X265Area area;
        area.model.setValue("gopMax", 1);
        QVERIFY(!area.find<QFrame>("advancedBFrameFrame")->isEnabled());
        QVERIFY(!area.find<QSlider>("maxBHorizontalSlider")->isEnabled());
        area.model.setValue("encodingTyp", QStringLiteral("constant rate factor (1-pass)"));
        QVERIFY(area.find<QDoubleSpinBox>("crfDoubleSpinBox")->isEnabled());
        QVERIFY(!area.find<QSpinBox>("quantSpinBox")->isEnabled());
        // Page 2 belongs to the rate factor mode, the same number the model keeps in
        // encodeModeStack.
        QCOMPARE(area.find<QStackedWidget>("encodeModeStackedWidget")->currentIndex(), 2);
    }

    void profilesLeaveOutWhatComesFromElsewhere()
    {
        X265Area area;
        // The model and the tab each give a list of fields to leave out of profiles. They must
        // agree, so a field added to one has to be added to the other, and the count below changes
        // with it.
        QCOMPARE(area.model.excludedFields(), X265Tab::xmlExcludedFields());
        QCOMPARE(X265Tab::xmlExcludedFields().size(), 14);
    }

    void listsKeepTheirLimits()
    {
        X265Area area;
        // Four choices are offered, but the box must end up with three entries, so its own limit
        // wins over the list of the model.
        area.model.setElements("bAdapt", QStringList{"none", "fast", "trellis", "extra"});
        QCOMPARE(area.find<QComboBox>("adaptBframeComboBox")->count(), 3);
        QCOMPARE(area.find<QComboBox>("encodingTypComboBox")->maxCount(), 10);
        QCOMPARE(area.find<QSlider>("refHorizontalSlider")->minimum(), 1);
        QCOMPARE(area.find<QSlider>("maxBHorizontalSlider")->minimum(), 0);
    }

    void presetToolTipListsEveryPreset()
    {
        X265Area area;
        const QString toolTip = area.find<QComboBox>("presetsComboBox")->toolTip();
        int from = 0;
        // Skips the first entry of the preset list and walks through the rest in order. Each
        // heading is searched from the last hit and must lie beyond it, so a missing preset (-1)
        // and one out of order both fail. The first heading must also have some text before it, as
        // position 0 is not greater than 0.
        for (const QString &preset : encoderPresets.mid(1)) {
            const int at = toolTip.indexOf("<b>" + preset + ":</b><br/>", from);
            QVERIFY2(at > from, qPrintable(preset));
            from = at;
        }
        // For medium the tip shows the default options, joined without a separator and with runs
        // of white space reduced to single spaces.
        QVERIFY(toolTip.contains("<b>medium:</b><br/>" + x265DefaultOptions.join(QString()).simplified()));
        QVERIFY(toolTip.contains("Here's a list of what each of the presets do:"));
    }

    void applyButtonsApplyTheChoice()
    {
        X265Area area;
        QVERIFY(enterValue(area.find<QComboBox>("presetsComboBox"), "slow"));
        QCOMPARE(area.model.getInt("lookahead"), 20); // choosing alone applies nothing
        // The button does the work: lookahead goes from 20 to 25 in the model, and the spin box
        // must follow.
        area.find<QPushButton>("applyPresetPushButton")->click();
        QCOMPARE(area.model.getInt("lookahead"), 25);
        QCOMPARE(area.find<QSpinBox>("lookaheadSpinBox")->value(), 25);
        // The mode is set before the tune because constant quantizer mode disables adaptive
        // quantisation, the setting checked at the end.
        area.model.setValue("encodingTyp", QStringLiteral("constant rate factor (1-pass)"));
        QVERIFY(enterValue(area.find<QComboBox>("tuneComboBox"), "ssim"));
        area.find<QPushButton>("applyTunePushButton")->click();
        QCOMPARE(area.model.getString("adaptiveQuantizationMode"), QString("normal"));
    }

    void profileFolder()
    {
        const QString separator = QDir::separator();
        // An empty home gives a relative path that begins with the profiles folder; otherwise the
        // home folder is put in front of it.
        QCOMPARE(X265Tab(nullptr, QString()).getProfilePath(), "profiles" + separator + "video" + separator + "x265");
        QCOMPARE(X265Tab(nullptr, "/home/u/.config/vidrax").getProfilePath(),
                 QString("/home/u/.config/vidrax/profiles/video/x265"));
    }

    // Built without a home folder, so both save buttons must refuse with an error of their own,
    // which makes two messages in total.
    void savingNeedsAHomeFolder()
    {
        X265Area area;
        MessageRecorder messages;
        area.find<QPushButton>("saveSamePushButton")->click();
        area.find<QPushButton>("x265SaveVideoProfilePushButton")->click();
        QCOMPARE(messages.containing(ERROR, "Empty homeDir").size(), 2);
    }

    // Save under a name, change the settings, load the profile again: the
    // settings come back, the preset choice stays as it is.
    void profileRoundTrip()
    {
        // Declared before the area so that the folder outlives the tab working in it; it is
        // deleted with its contents at the end of the test.
        QTemporaryDir home;
        X265Area area(home.path());
        // The profile folder does not exist in a new temporary directory and has to be created
        // before anything is written to it.
        QVERIFY(QDir().mkpath(area.tab->getProfilePath()));
        QVERIFY(area.mediator->saveModel(area.tab->getProfilePath() + "/x265 Vidrax Default.xml"));
        area.model.setValue("meRange", 123);
        area.model.setValue("x265Presets", QStringLiteral("slow"));
        area.model.setValue("videoWidth", QStringLiteral("1920"));
        RecordingPresenter presenter;
        PresenterScope scope(&presenter);
        // The answer is queued before the click, because the click runs the whole save, including
        // the question for a file name. It has no extension: the file becomes mine.xml, while the
        // list shows mine.
        presenter.fileAnswers.append(area.tab->getProfilePath() + "/mine");
        area.find<QPushButton>("x265SaveVideoProfilePushButton")->click();
        QVERIFY(QFile::exists(area.tab->getProfilePath() + "/mine.xml"));
        QComboBox *profiles = area.find<QComboBox>("x265ProfileComboBox");
        QVERIFY(profiles->findText("mine") >= 0);

        // Both fields now differ from the saved file. After loading, meRange must go from 50 back
        // to 123, whereas the preset stays at fast although slow was selected when saving.
        area.model.setValue("meRange", 50);
        area.model.setValue("x265Presets", QStringLiteral("fast"));
        // Selecting a text that is not in the list would leave the old selection in place, which
        // is why the entry was looked up before.
        profiles->setCurrentText("mine");
        area.find<QPushButton>("x265LoadVideoProfilePushButton")->click();
        QCOMPARE(area.model.getInt("meRange"), 123);
        QCOMPARE(area.model.getString("x265Presets"), QString("fast"));
        QCOMPARE(area.model.getString("videoWidth"), QString("1920"));

        // Deleting works on the selected profile and has to remove both the file and its entry in
        // the list.
        area.find<QPushButton>("x265DeleteVideoProfilePushButton")->click();
        QVERIFY(!QFile::exists(area.tab->getProfilePath() + "/mine.xml"));
        QCOMPARE(profiles->findText("mine"), -1);
    }

    void iconsDisabledKeepTheTexts()
    {
        X265Area area;
        // The switch has to be set before setIcons(), which then keeps the button texts. The
        // spaces around Apply are part of the expected text.
        area.tab->setIconsDisabled(true);
        area.tab->setIcons();
        QCOMPARE(area.find<QPushButton>("x265LoadVideoProfilePushButton")->text(), QString(" Apply "));
        QCOMPARE(area.find<QPushButton>("x265DeleteVideoProfilePushButton")->text(), QString("Delete"));
        QCOMPARE(area.find<QPushButton>("x265SaveVideoProfilePushButton")->text(), QString("Save"));
        QCOMPARE(area.find<QPushButton>("saveSamePushButton")->text(), QString("Save Same"));
        QVERIFY(area.find<QPushButton>("saveSamePushButton")->icon().isNull());
    }
};

// Starts a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestX265Tab)
#include "tst_x265tab.moc"
