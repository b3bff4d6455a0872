/*
 * Builds the VP8/VP9 encoder tab on a fresh model for each test, joins the two through a mediator,
 * then acts on one side and checks the other. Values written to the model must show in the
 * widgets, and entries made in the widgets must reach the model. Dialogs are not opened: a
 * recording presenter notes each request and hands out prepared file names. The fixture is rebuilt
 * around each data row, so no row sees the values of another; only the temporary home folder and
 * the presenter object live through the whole run.
 */
#include "encoders/TabTestSupport.h"

#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/vpx/VP8Model.h"
#include "encoders/vpx/VdxVP8Tab.h"
#include "support/MessageRecorder.h"

#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TabTest;

class TestVpxTab : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the other tests. QtTest skips them all if a check fails here, so a missing
    // home folder gives one clear failure instead of many odd ones.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        loadResources();
    }
    // Runs before each test and each data row. The order counts: the presenter scope is there
    // before the tab is built, and the mediator needs both the tab and the model before the tab
    // can be given its mediator.
    void init()
    {
        m_presenterScope = std::make_unique<PresenterScope>(&m_presenter);
        m_model = std::make_unique<VP8Model>();
        m_tab = std::make_unique<VdxVP8Tab>(nullptr, m_home.path());
        // The fixture never deletes the mediator itself. It keeps only a QPointer, which turns
        // null when the object is destroyed, so the pointer cannot dangle between two tests.
        m_mediator = new VP8Mediator(m_tab.get(), m_model.get());
        m_tab->init(m_mediator);
    }
    void cleanup()
    {
        // The tab goes first, while the model and the presenter scope still exist, so nothing the
        // tab does while closing meets a destroyed partner. The presenter itself lives on, which
        // is why its recorded requests and unused answers are emptied by hand; otherwise a count
        // of 1 in the next test would be off.
        m_tab.reset();
        m_model.reset();
        m_presenterScope.reset();
        m_presenter.requests.clear();
        m_presenter.fileAnswers.clear();
    }

    void formAfterBinding()
    {
        QCOMPARE(m_tab->objectName(), QStringLiteral("VdxVP8Tab"));
        QCOMPARE(m_mediator->objectName(), QStringLiteral("VP8Mediator"));
        auto *pages = m_tab->findChild<QTabWidget *>("vp8TabWidget");
        QStringList titles;
        for (int i = 0; i < pages->count(); ++i)
            titles << pages->tabText(i);
        QCOMPARE(titles, (QStringList{"Main", "Advanced", "Rate Control", "Misc"}));
        // The home folder is a new temporary one without stored profiles, so the list holds its
        // fixed entry alone.
        QCOMPARE(items("vp8ProfileComboBox"), QStringList{"Custom"});
        QCOMPARE(items("stereoValueComboBox"), (QStringList{"none", "left-right", "bottom-top", "right-left"}));
        QCOMPARE(items("codecChoiceComboBox"), (QStringList{"VP8", "VP9"}));
        QCOMPARE(items("tokenComboBox"), vp8TokenPartitions);
        QCOMPARE(combo("tokenComboBox")->currentText(), vp8TokenPartitions.at(1));
        // The stereo layout starts disabled. Its row in bindsBothWays therefore depends on the
        // explicit setEnabled calls there before a user entry can work.
        QVERIFY(!combo("stereoValueComboBox")->isEnabled());
        QVERIFY(m_tab->findChild<QLineEdit *>("statsLineEdit")->isReadOnly());
    }

    // Every registered pair, both ways: the model's value shows in the
    // widget, the user's entry reaches the model, and the widget follows the
    // field's enabled state. Rows without an entry are read-only widgets,
    // rows without values follow the enabled state only.
    void bindsBothWays_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("fromModel");
        QTest::addColumn<QString>("fromWidget");
        // Each row holds widget, field, the value the model sets and the value the user enters.
        // All values are compared as strings, so they must be written the way getString returns
        // them, such as "512.5". The two values of a full row must differ, or one direction would
        // be no change at all.
        const QList<QStringList> rows{
            {"encodingTypComboBox", "encodingTyp", vp8RateControlModes.at(3), vp8RateControlModes.at(4)},
            {"bitrateSpinBox", "bitrate", "2000", "3000"},
            {"targetSizeComboBox", "targetSizeMode", "1 CD", "2 CD"},
            {"targetSizeDoubleSpinBox", "targetSize", "512.5", "300.2"},
            {"bitrateRadioButton", "preferBitrate", "false", "true"},
            {"targetSizeRadioButton", "preferTargetSize", "false", "true"},
            {"vbrOrCbrComboBox", "endUsage", "CBR", "VBR"},
            {"minRateSpinBox", "minRate", "10", "20"},
            {"maxRateSpinBox", "maxRate", "50", "40"},
            {"threadsSpinBox", "threads", "4", "8"},
            {"keymaxSpinBox", "maxGopSize", "300", "120"},
            {"keyminSpinBox", "minGopSize", "5", "10"},
            {"statsLineEdit", "firstPassStatsFile", "/s/a b.stats", ""},
            {"statsPushButton", "firstPassStatsFile", "", ""},
            {"deadlineComboBox", "deadLine", "best", "good"},
            {"deadLineSpinBox", "deadlineValue", "5000", "6000"},
            {"deadlineValueLabel", "deadlineValue", "", ""},
            {"errorResilientCheckBox", "errorResilient", "true", "false"},
            {"frameLagSpinBox", "laginFrames", "10", "20"},
            {"frameLagLabel", "laginFrames", "", ""},
            {"frameDropSpinBox", "dropFrame", "30", "40"},
            {"spatialResamplingCheckBox", "spatialResampling", "true", "false"},
            {"upScaleSpinBox", "maxUpResize", "60", "70"},
            {"resampleLabel", "maxUpResize", "", ""},
            {"downScaleSpinBox", "maxDownResize", "50", "40"},
            {"scaleLabel", "maxUpResize", "", ""},
            {"profileComboBox", "profile", "low", "simple"},
            {"initialBufferSpinBox", "initialBufferMs", "100", "200"},
            {"optimalBufferSpinBox", "optimalBufferMs", "300", "400"},
            {"bufferSizeSpinBox", "sizeBufferMs", "500", "600"},
            {"underShootSpinBox", "undershoot", "10", "20"},
            {"cbrvbrbiasSpinBox", "biasCBRorVBR", "50", "60"},
            {"cbrOrvbrBiasLabel", "biasCBRorVBR", "", ""},
            {"minSectionSpinBox", "minSection", "20", "30"},
            {"sectionMinMaxLabel", "minSection", "", ""},
            {"maxSectionSpinBox", "maxSection", "800", "900"},
            {"sectionLabel", "maxSection", "", ""},
            {"cpuUsedSpinBox", "cpuUsed", "-5", "4"},
            {"autoAltCheckBox", "autoAltRef", "false", "true"},
            {"noiseSpinBox", "noiseSensitivity", "3", "4"},
            {"sharpSpinBox", "sharpness", "5", "6"},
            {"staticThresSpinBox", "staticThreshold", "100", "200"},
            {"tokenComboBox", "tokenParts", vp8TokenPartitions.at(2), vp8TokenPartitions.at(3)},
            {"tokenPartitionLabel", "tokenParts", "", ""},
            {"arnrFrameCountSpinBox", "arnrMaxFrames", "10", "12"},
            {"arnrStrengthSpinBox", "arnrStrength", "5", "6"},
            {"stereoCheckBox", "useStereo", "true", "false"},
            {"stereoValueComboBox", "stereoValue", "left-right", "bottom-top"},
            {"codecChoiceComboBox", "codecChoice", "VP9", "VP8"},
            {"quantLevelSpinBox", "qualityLevel", "30", "40"},
            {"maximumBitrateSpinBox", "maximumBitrate", "20000", "25000"},
            {"encodingStackedWidget", "encodingStack", "1", ""},
            {"tokenStackedWidget", "tokenStack", "1", ""},
            {"tileColumnsSpinBox", "tileColumns", "3", "4"},
            {"tileRowsSpinBox", "tileRows", "2", "0"},
            {"parallelDecodeCheckBox", "frameParallel", "true", "false"},
            {"tuneComboBox", "tune", "SSIM", "PSNR"},
            {"adaptiveQuantizationComboBox", "adaptiveQuantization", "variance", "none"}};
        // Catches a row lost while editing the table. A pair added or taken away needs this number
        // changed with it.
        QCOMPARE(rows.size(), 58);
        for (const QStringList &row : rows)
            QTest::newRow(qPrintable(row.at(0))) << row.at(0) << row.at(1) << row.at(2) << row.at(3);
    }
    // Takes the bitrate row as follows: the field is switched off and on, the model goes to 3000
    // and then to 2000, the spin box must show 2000, then 3000 is entered and the model must hold
    // 3000. Rows with empty cells leave at the matching early return.
    void bindsBothWays()
    {
        QFETCH(QString, widget);
        QFETCH(QString, field);
        QFETCH(QString, fromModel);
        QFETCH(QString, fromWidget);
        QWidget *bound = m_tab->findChild<QWidget *>(widget);
        QVERIFY2(bound, qPrintable(widget));
        // Labels, buttons and pages only follow; they write nothing back.
        if (!fromWidget.isEmpty())
            QCOMPARE(m_mediator->fieldOfWidget(widget), field);
        // Off and then on makes at least one real change whatever the starting state was, and
        // leaves the field enabled for the value steps that follow.
        m_model->setEnabled(field, false);
        QVERIFY(!bound->isEnabled());
        m_model->setEnabled(field, true);
        QVERIFY(bound->isEnabled());
        if (fromModel.isEmpty())
            return;
        // From the other value, so that both directions are real changes.
        if (!fromWidget.isEmpty())
            m_model->setValue(field, fromWidget);
        m_model->setValue(field, fromModel);
        QCOMPARE(m_model->getString(field), fromModel);
        QCOMPARE(shown(bound), fromModel);
        if (fromWidget.isEmpty())
            return;
        // The state is set once more so that the entry does not depend on what the setValue calls
        // above did to it. The entry stands for a user's, who can only work on an enabled widget.
        m_model->setEnabled(field, true);
        QVERIFY(enter(bound, fromWidget));
        QCOMPARE(m_model->getString(field), fromWidget);
    }

    void encodingModesFollowTheBoundCodec_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("last");
        QTest::newRow("VP9") << "VP9" << vp8RateControlModes.at(5);
        QTest::newRow("VP8") << "VP8" << vp8RateControlModes.at(4);
    }
    // Six modes go in and five must remain, and the codec decides which one goes. For VP8 the
    // entry at index 4 is still the original fifth, so the sixth was dropped; for VP9 the original
    // sixth has moved up to index 4, so an earlier one was dropped.
    void encodingModesFollowTheBoundCodec()
    {
        QFETCH(QString, codec);
        QFETCH(QString, last);
        // Declared before the tab, so it is destroyed after it, and the tab and mediator have a
        // live model for as long as they exist.
        VP8Model model;
        // The codec is set before the full list goes in. A rule that ran only when the codec
        // changes would be undone by that list, so the check shows that the short list holds once
        // the tab is bound.
        model.setValue("codecChoice", codec);
        // The list the model held before the codec rule: all six modes.
        model.setElements("encodingTyp", vp8RateControlModes);
        VdxVP8Tab tab(nullptr, m_home.path());
        tab.init(new VP8Mediator(&tab, &model));
        auto *modes = tab.findChild<QComboBox *>("encodingTypComboBox");
        QCOMPARE(modes->count(), 5);
        QCOMPARE(modes->itemText(0), vp8RateControlModes.at(0));
        QCOMPARE(modes->itemText(4), last);
    }

    // The statistics file is chosen here, by the user, and nowhere else.
    void statisticFileButton()
    {
        // The answers are used in order: the first click gets a path, the second a null string,
        // which stands for a cancelled dialog. The path has no suffix on purpose, because the
        // field must end up with "/s/first.stats".
        m_presenter.fileAnswers << "/s/first" << QString();
        button("statsPushButton")->click();
        QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 1);
        QCOMPARE(m_presenter.requests.first().title, QStringLiteral("Select statistic file"));
        QCOMPARE(m_presenter.requests.first().filter, QStringLiteral("stats file (*.stats)"));
        QCOMPARE(m_model->getString("firstPassStatsFile"), QStringLiteral("/s/first.stats"));
        QCOMPARE(m_tab->findChild<QLineEdit *>("statsLineEdit")->text(), QStringLiteral("/s/first.stats"));
        button("statsPushButton")->click(); // cancelled
        QCOMPARE(m_model->getString("firstPassStatsFile"), QStringLiteral("/s/first.stats"));
    }

    // With an empty home path the button must log one error and stop before any dialog is asked
    // for. The recorder has to exist before the click to catch the message.
    void saveSameWithoutHomeFolder()
    {
        MessageRecorder log;
        VdxVP8Tab tab(nullptr, QString());
        tab.init(new VP8Mediator(&tab, m_model.get()));
        tab.findChild<QPushButton *>("saveSamePushButton")->click();
        QCOMPARE(log.containing(ERROR, "Empty homeDir, can't work with an empty home directory").size(), 1);
        QCOMPARE(m_presenter.requests.size(), 0);
    }

    // No file answer is queued; only the request matters, whose text must be the profile folder
    // below the home path.
    void saveOpensTheDialogInTheProfileFolder()
    {
        button("vp8SaveVideoProfilePushButton")->click();
        QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 1);
        QCOMPARE(m_presenter.requests.first().text, m_home.path() + "/profiles/video/vp8");
    }

    void iconsDisabledKeepTheTexts()
    {
        // The switch must be set before setIcons, which reads it when it decides between icons and
        // texts. The blanks around " Apply " belong to the label and are compared too.
        m_tab->setIconsDisabled(true);
        m_tab->setIcons();
        QCOMPARE(button("vp8LoadVideoProfilePushButton")->text(), QStringLiteral(" Apply "));
        QCOMPARE(button("vp8DeleteVideoProfilePushButton")->text(), QStringLiteral("Delete"));
        QCOMPARE(button("vp8SaveVideoProfilePushButton")->text(), QStringLiteral("Save"));
        QCOMPARE(button("saveSamePushButton")->text(), QStringLiteral("Save Same"));
        QCOMPARE(button("statsPushButton")->text(), QStringLiteral("Statistic File"));
    }

    // Qt wraps long tool tips only when they are rich text; a plain one would become a single very
    // wide line.
    void everyToolTipIsRichText()
    {
        int withTip = 0;
        for (QWidget *child : m_tab->findChildren<QWidget *>()) {
            if (child->toolTip().isEmpty())
                continue;
            ++withTip;
            QVERIFY2(Qt::mightBeRichText(child->toolTip()), qPrintable(child->objectName()));
        }
        // Without a lower bound the loop would also pass when no widget had a tip. It is a
        // minimum, so new tips do not break the test, while lost ones do.
        QVERIFY(withTip >= 62);
        QVERIFY(m_tab->findChild<QWidget *>("threadsSpinBox")->toolTip().contains(
            "The value 0 tells Vidrax to set the number of threads automatically to cpu count detected *2."));
    }

private:
    // The lookup is by object name and gives null for an unknown one. The callers use the result
    // at once, so the name must match the form exactly.
    QComboBox *combo(const char *name) const { return m_tab->findChild<QComboBox *>(name); }
    QPushButton *button(const char *name) const { return m_tab->findChild<QPushButton *>(name); }
    QStringList items(const char *name) const
    {
        QStringList texts;
        for (int i = 0; i < combo(name)->count(); ++i)
            texts << combo(name)->itemText(i);
        return texts;
    }

    QTemporaryDir m_home;
    // Declared before the scope that holds its address, so it is destroyed after it; members go in
    // reverse order of declaration.
    RecordingPresenter m_presenter;
    std::unique_ptr<PresenterScope> m_presenterScope;
    std::unique_ptr<VP8Model> m_model;
    std::unique_ptr<VdxVP8Tab> m_tab;
    QPointer<VP8Mediator> m_mediator;
};

// The tab consists of widgets, which need a full QApplication, and this macro creates one.
QTEST_MAIN(TestVpxTab)
#include "tst_vpxtab.moc"
