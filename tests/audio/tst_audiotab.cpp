/*
 * Drives a whole audio tab, made of model, rule service, mediator and widgets, and checks that its
 * parts stay in step. Each test gets a fresh set from init: the tab is bound to the mediator,
 * which works on the model, while a recording presenter takes the place of real dialogs. Tests
 * either write a model field and look at the widget, or operate a widget and read the model. The
 * queue is one text in the model with rows parted by " ### ", and the list widget must mirror it
 * after every move, removal or edit. Stream tests hand the mediator a container and take it back
 * before that container goes out of scope.
 */
#include "audio/AudioInternalLogicService.h"
#include "audio/AudioModel.h"
#include "audio/AudioModelMediator.h"
#include "audio/AudioQueueEntry.h"
#include "audio/VdxAudioTab.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/gui/Presenter.h"
#include "core/gui/VdxListWidget.h"
#include "support/MessageRecorder.h"
#include "support/WidgetValues.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// The tab's widgets by object name, the names the form gives them.
template <typename Widget>
Widget *find(const QWidget &tab, const char *name)
{
    // The search covers all levels below the tab and needs both name and type to match. It gives
    // null when there is no such widget, for example after removeEncoder, and most callers use the
    // result without a check.
    return tab.findChild<Widget *>(QString::fromLatin1(name));
}

// Builds one queue row of 67 values, v0 to v66, with the name put at position 0 and the default
// flag at 26. The values are joined without escaping, so neither argument may contain ";".
QString entryWithDefaultFlag(const QString &flag, const QString &name)
{
    QStringList values;
    for (int i = 0; i < 67; ++i)
        values << QString("v%1").arg(i);
    values[0] = name;
    values[26] = flag;
    return values.join(';');
}

// A container of one file with audio streams of the given languages; the
// streams' ids count from 1.
std::unique_ptr<ContainerNode> audioContainer(const QString &path, const QStringList &languages)
{
    // The caller owns the container and has to keep it alive as long as the mediator uses it,
    // because setAVContainer is given a bare pointer.
    auto container = std::make_unique<ContainerNode>();
    container->setType("File");
    container->setSource(path);
    container->setInput(path);
    // The container lists the stream added last first.
    for (int i = languages.size() - 1; i >= 0; --i) {
        // Running backwards makes up for that order. For eng and ger, ger is added first with id 2
        // and eng last with id 1, so the container lists them as 1 and 2.
        auto *stream = new StreamNode(container.get(), path);
        stream->setData("Audio", new DataNode("Audio"));
        stream->addString("AudioID", QString::number(i + 1));
        stream->addString("Language", languages.at(i));
        // The first language gets AC-3 with 6 channels and the others DTS with 2. A test can thus
        // tell from the format alone which stream the tab is showing.
        stream->addString("Format", i == 0 ? "AC-3" : "DTS");
        stream->addString("Channels", i == 0 ? "6" : "2");
        stream->addString("Video delay", "0");
        container->addStream(stream);
    }
    return container;
}

} // namespace

// Covers the binding in both directions, the removal of encoders, the queue and its menu, page
// selection, dialogs and the choice of streams. Since init and cleanup also run around every data
// row, no row sees what another one left in the model or the form.
class TestAudioTab : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formBeforeBinding();
    void everyToolTipIsRichText();
    void nullMediatorIsReported();

    void modelToWidget_data();
    void modelToWidget();
    void widgetToModel_data();
    void widgetToModel();
    void sharedFieldsMoveEveryWidget();
    void stateFieldsAreNotSaved();
    void setupAgainKeepsTheBinding();

    void removeEncoder_data();
    void removeEncoder();
    void removeEncoderTwiceAndRefresh();
    void removedChoiceStaysOffAfterModelChange();

    void moveRows_data();
    void moveRows();
    void removeRow_data();
    void removeRow();
    void removingTheDefaultEntryGivesTheDefaultBack_data();
    void removingTheDefaultEntryGivesTheDefaultBack();
    void droppedRowsRewriteTheQueue();
    void clearQueueShowsHint();
    void contextMenuActions();
    void contextMenuOnlyOnRows();

    void pageSelection_data();
    void pageSelection();
    void encodingFilteringTitle();
    void previewRequest_data();
    void previewRequest();

    void dialogButtonsAskThePresenter_data();
    void dialogButtonsAskThePresenter();
    void choosingAStreamAdjustsToIt();
    void delayFromTheFileNameArrives();
    void switchingGrabDelayOnTakesTheDelay();
    void listedStreamTakesTheBitRateShown_data();
    void listedStreamTakesTheBitRateShown();

private:
    // Gives null for a missing widget, which removeEncoder uses to prove that a widget is gone.
    QWidget *widget(const QString &name) const
    {
        return m_tab->findChild<QWidget *>(name);
    }
    // Goes through the model and not through the list widget, so the rows reach the list by the
    // binding, as they do in the program.
    void setQueue(const QStringList &rows)
    {
        m_model->setValue("audioQueue", rows.join(" ### "));
    }
    QStringList queueRows() const
    {
        // Splitting an empty text would give a list with one empty row. The empty queue is
        // therefore handled apart, so that its size is 0.
        const QString text = m_model->getString("audioQueue");
        return text.isEmpty() ? QStringList() : text.split(" ### ");
    }

    // The one member that outlives a single test. Requests collected in it stay until they are
    // cleared.
    RecordingPresenter m_presenter;
    std::unique_ptr<PresenterScope> m_presenterScope;
    std::unique_ptr<AudioModel> m_model;
    std::unique_ptr<VdxAudioTab> m_tab;
    // A guarded pointer: it turns null if the mediator is deleted elsewhere, and the delete in
    // cleanup then has no effect instead of freeing it twice.
    QPointer<AudioModelMediator> m_mediator;
};

// The order follows the dependencies. The presenter is in place before anything could ask for a
// dialog, the model exists before the mediator that points to it, and binding the tab comes last.
void TestAudioTab::init()
{
    m_presenterScope = std::make_unique<PresenterScope>(&m_presenter);
    m_model = std::make_unique<AudioModel>(nullptr, AudioInternalLogicService::instance());
    m_tab = std::make_unique<VdxAudioTab>();
    // The tab takes the mediator and deletes it with a later one; the test
    // deletes it itself after the tab.
    m_mediator = new AudioModelMediator(nullptr, m_model.get());
    m_tab->init(m_mediator);
}

// Takes things down in the reverse order. The tab goes before the mediator it is bound to, and the
// mediator before the model it points to; the presenter scope ends when nobody is left to open a
// dialog.
void TestAudioTab::cleanup()
{
    m_tab.reset();
    delete m_mediator.data();
    m_model.reset();
    m_presenterScope.reset();
}

// This tab is never given a mediator, so everything read here is what the form itself sets up:
// question marks for stream facts not yet known, the first page of the main stack, and pages 2 and
// 1 for the aac bitrate and aften stacks.
void TestAudioTab::formBeforeBinding()
{
    VdxAudioTab tab;
    QCOMPARE(tab.objectName(), QString("VdxAudioTab"));
    QCOMPARE(find<QComboBox>(tab, "audioProfileComboBox")->currentText(), QString("Custom"));
    for (QLabel *label : {find<QLabel>(tab, "audioIDLabel"), find<QLabel>(tab, "audioFormatLabel"), find<QLabel>(tab, "audioChannelLabel"), find<QLabel>(tab, "audioLangLabel"),
                          find<QLabel>(tab, "audioBitrateLabel"), find<QLabel>(tab, "samplerateLabel"), find<QLabel>(tab, "videoDelayLabel")})
        QCOMPARE(label->text(), QString("?"));
    QVERIFY(find<QLineEdit>(tab, "audioInputLineEdit")->isReadOnly());
    QCOMPARE(find<VdxListWidget>(tab, "audioListWidget")->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(find<VdxListWidget>(tab, "audioListWidget")->dragDropMode(), QAbstractItemView::InternalMove);
    QCOMPARE(find<QStackedWidget>(tab, "menuStackedWidget")->currentIndex(), 0);
    QCOMPARE(find<QStackedWidget>(tab, "audioStackedWidget")->currentIndex(), 0);
    QCOMPARE(find<QStackedWidget>(tab, "aacBitrateStackedWidget")->currentIndex(), 2);
    QCOMPARE(find<QStackedWidget>(tab, "aftenStackedWidget")->currentIndex(), 1);
    QCOMPARE(find<QDoubleSpinBox>(tab, "speedFromDoubleSpinBox")->decimals(), 4);
    QCOMPARE(find<QDoubleSpinBox>(tab, "mkvAudioStretchDoubleSpinBox")->decimals(), 5);

    // The page selector: one entry per page, no sub-menus.
    auto *menuBar = find<QWidget>(tab, "menuWidget")->findChild<QMenuBar *>();
    QVERIFY(menuBar);
    QStringList entries;
    for (QAction *action : menuBar->actions()) {
        entries << action->text();
        // An entry with a sub-menu would open it instead of choosing a page, and pageSelection
        // relies on triggering these entries directly.
        QVERIFY(!action->menu());
    }
    QCOMPARE(entries, QStringList({"Main", "Misc"}));
    QCOMPARE(tab.pageTitle("miscAudioPage"), QString("Misc"));

    QVERIFY(tab.queueMenu());
    QStringList actions;
    for (QAction *action : tab.queueMenu()->actions())
        actions << action->text();
    // The order matters beyond this check, since contextMenuActions picks the actions by their
    // index 0, 1 and 2.
    QCOMPARE(actions, QStringList({"move up", "move down", "delete whole entry"}));
}

void TestAudioTab::everyToolTipIsRichText()
{
    const QList<QWidget *> widgets = m_tab->findChildren<QWidget *>();
    int withTip = 0;
    for (QWidget *child : widgets) {
        if (child->toolTip().isEmpty())
            continue;
        if (child->parent() && qobject_cast<QMenuBar *>(child->parent()))
            continue; // the page indicator's plain tip comes from the tab base
        ++withTip;
        QVERIFY2(Qt::mightBeRichText(child->toolTip()), qPrintable(child->objectName()));
    }
    // Without a lower bound the loop would also pass on a form that had lost its tips, because
    // widgets with an empty tip are skipped.
    QVERIFY(withTip > 60);
    // A tip that states a limit keeps its text.
    QTextDocument document;
    // The tip is converted to plain text first. In rich text the ">" of the expected words may be
    // written as an entity, and tags may stand between the words.
    document.setHtml(find<QSpinBox>(*m_tab, "lameVBRSpinBox")->toolTip());
    QVERIFY(document.toPlainText().contains("9=lower quality -> smaller files"));
}

// A tab without a mediator has to remain usable as a bare form: the error is reported, mediator()
// stays null and the buttons may still be clicked.
void TestAudioTab::nullMediatorIsReported()
{
    MessageRecorder messages;
    VdxAudioTab tab;
    tab.init(nullptr);
    QVERIFY(messages.contains(ERROR, "AudioTab->init called with empty mediator!"));
    QVERIFY(!tab.mediator());
    // Nothing bound: the buttons and the queue do nothing and do not crash.
    find<QPushButton>(tab, "addAudioPushButton")->click();
    find<QPushButton>(tab, "removeAudioPushButton")->click();
    // Removing an encoder deletes its widget even though there is no model whose fields could be
    // switched off.
    tab.removeEncoder("qaac");
    QVERIFY(find<QCheckBox>(tab, "qaacCheckBox") == nullptr);
}

// The columns value and shown differ where a widget formats its number: -3.5 appears as -3.50 in a
// box with two decimals and 23.976 as 23.9760 in one with four.
void TestAudioTab::modelToWidget_data()
{
    QTest::addColumn<QString>("widgetName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("line edit") << "audioInputLineEdit" << "audioInput" << "/media/my clip; DELAY 20ms.mkv"
                               << "/media/my clip; DELAY 20ms.mkv";
    QTest::newRow("check box") << "grabDelayCheckBox" << "grabDelay" << "false" << "false";
    QTest::newRow("spin box") << "audioDelaySpinBox" << "audioDelay" << "-1234" << "-1234";
    // A spin box silently clamps what lies outside its range. For -55000 to appear, the range in
    // force must be wider than the one the form sets.
    QTest::newRow("spin box beyond the form range") << "audioDelaySpinBox" << "audioDelay" << "-55000" << "-55000";
    QTest::newRow("format") << "audioTargetFormatComboBox" << "audioTargetFormat" << "opus" << "opus";
    QTest::newRow("sample rate") << "targetSamplerateComboBox" << "targetSamplerate" << "44100" << "44100";
    QTest::newRow("downmix") << "updownmixComboBox" << "upDownMix" << "toStereo (dpl2)" << "toStereo (dpl2)";
    QTest::newRow("pcm container") << "wavContainerComboBox" << "wavContainer" << "wavpcm" << "wavpcm";
    QTest::newRow("menu choice") << "menuComboBox" << "menus" << "Misc" << "Misc";
    QTest::newRow("info label") << "audioIDLabel" << "audioIDLabel" << "3" << "3";
    QTest::newRow("language label") << "audioLangLabel" << "audioLangLabel" << "ger" << "ger";
    QTest::newRow("stretch label") << "stretchLabel" << "stretchLabel" << "1.04271" << "1.04271";
    QTest::newRow("gain") << "audioGainDoubleSpinBox" << "audioGain" << "-3.5" << "-3.50";
    QTest::newRow("speed shows four decimals") << "speedFromDoubleSpinBox" << "audioSpeedFrom" << "23.976"
                                               << "23.9760";
    QTest::newRow("ogg quality") << "oggQualityDoubleSpinBox" << "oggQuality" << "-2" << "-2.00";
    QTest::newRow("main stack") << "audioStackedWidget" << "stackedAudio" << "1" << "1";
    QTest::newRow("extras stack") << "audioExtraStackedWidget" << "stackedExtras" << "4" << "4";
    QTest::newRow("quality stack") << "qualityStackedWidget" << "qualityStack" << "3" << "3";
    // The form starts this stack on page 2, so page 0 can only come from the model.
    QTest::newRow("aac bitrate stack empty page") << "aacBitrateStackedWidget" << "aacBitrateStack" << "0" << "0";
    QTest::newRow("encoding or filtering stack") << "audioEncFilterStackedWidget" << "audioEncFilterStack" << "1"
                                                 << "1";
    QTest::newRow("quality radio") << "audioQualityRadioButton" << "qualityEncode" << "true" << "true";
    QTest::newRow("fhg plain field") << "fhgAacCheckBox" << "useFhgAac" << "true" << "true";
    QTest::newRow("queue") << "audioListWidget" << "audioQueue" << "first;1 ### second;2" << "first;1 ### second;2";
    QTest::newRow("source") << "currentSourceSpinBox" << "currentSource" << "7" << "7";
    QTest::newRow("flac level") << "flacCompressionSpinBox" << "flacCompLevel" << "8" << "8";
    QTest::newRow("opus bitrate") << "opusTargetBitrateSpinBox" << "opusTargetBitrate" << "510" << "510";
    QTest::newRow("sox remix") << "soxCustomLineEdit" << "soxCustom" << "1v0.5,2 2,3" << "1v0.5,2 2,3";
}

// One write to the model, then two looks: at the field and at the widget bound to it.
void TestAudioTab::modelToWidget()
{
    QFETCH(QString, widgetName);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, shown);

    QWidget *bound = widget(widgetName);
    QVERIFY2(bound, qPrintable(widgetName));
    m_model->setValue(field, value);
    // The field must still hold the exact text written. This catches a widget that sends its
    // rounded or clamped value back, for example -3.50 in place of -3.5.
    QCOMPARE(m_model->getString(field), value);
    QCOMPARE(shownValue(bound), shown);
}

// Each value differs from the state the widget is expected to start in, because choosing what is
// already chosen sends no signal and the model would hear nothing.
void TestAudioTab::widgetToModel_data()
{
    QTest::addColumn<QString>("widgetName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");

    QTest::newRow("default flag") << "setMkvDefaultCheckBox" << "mkvDefault" << "true" << "true";
    QTest::newRow("forced flag") << "mkvForcedCheckBox" << "mkvForcedAudio" << "true" << "true";
    QTest::newRow("reencode") << "reencodeCheckBox" << "reencodeAudio" << "true" << "true";
    QTest::newRow("grab delay off") << "grabDelayCheckBox" << "grabDelay" << "false" << "false";
    QTest::newRow("keep downmix") << "keepDownMixCheckBox" << "keepDownMix" << "true" << "true";
    QTest::newRow("delay") << "audioDelaySpinBox" << "audioDelay" << "250" << "250";
    QTest::newRow("sample rate") << "targetSamplerateComboBox" << "targetSamplerate" << "44100" << "44100";
    QTest::newRow("downmix") << "updownmixComboBox" << "upDownMix" << "Mono" << "Mono";
    QTest::newRow("gain method") << "gainMethodComboBox" << "gainMethod" << "-e" << "-e";
    QTest::newRow("drc") << "dynamicRangeCompressionComboBox" << "dynamicRangeCompressionMode" << "Custom Range"
                         << "Custom Range";
    QTest::newRow("opus complexity") << "opusComplexitySpinBox" << "opusComplexity" << "5" << "5";
    QTest::newRow("drc range") << "dynamicRangeCompressionRangeSpinBox" << "dynamicRangeCompressionRange" << "40"
                               << "40";
    QTest::newRow("gain") << "audioGainDoubleSpinBox" << "audioGain" << "2.25" << "2.25";
    QTest::newRow("pitch divisor") << "pitchDivValueDoubleSpinBox" << "pitchDivValue" << "2.5" << "2.5";
    QTest::newRow("auto gain radio") << "autoAudioGainRadioButton" << "autoAudioGain" << "true" << "true";
    QTest::newRow("sox remix") << "soxCustomLineEdit" << "soxCustom" << "1,2 2" << "1,2 2";
    QTest::newRow("little endian dts") << "dtsByteSwapCheckBox" << "dtsByteSwap" << "true" << "true";
    QTest::newRow("flac bits") << "flacBitsPerSampleComboBox" << "flacBitsPerSample" << "32" << "32";
    QTest::newRow("stretch handling") << "mkvAudioStretchHandlingCheckBox" << "useMkvStretch" << "false" << "false";
    QTest::newRow("audio only preview") << "audioOnlyCheckBox" << "audioOnlyPreview" << "true" << "true";
    QTest::newRow("passthrough too") << "autoAddPassthroughCheckBox" << "autoAddPassthrough" << "true" << "true";
}

void TestAudioTab::widgetToModel()
{
    QFETCH(QString, widgetName);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, stored);

    QWidget *bound = widget(widgetName);
    QVERIFY2(bound, qPrintable(widgetName));
    // The encoding options take input while re-encoding is chosen.
    m_model->setEnabled("reencodeGroup", true);
    // Attached after the group has been enabled, so that this preparation is not counted. The test
    // asks for at least one change and no exact number, since a rule may change further fields in
    // answer.
    QSignalSpy changes(m_model.get(), &VidraxModel::changed);
    // enterValue tells whether the entry was possible. A failure here points at the widget, while
    // a failure in the following comparison points at the binding.
    QVERIFY2(enterValue(bound, value), qPrintable(widgetName));
    QCOMPARE(m_model->getString(field), stored);
    QVERIFY(!changes.isEmpty());
}

// Disabling a field has to reach each widget bound to it, including buttons that show no value:
// the path field, its file button and the reset button all follow audioInput.
void TestAudioTab::sharedFieldsMoveEveryWidget()
{
    // One field, several widgets: all follow it.
    m_model->setEnabled("audioUpDown", false);
    QVERIFY(!find<QPushButton>(*m_tab, "audioUpPushButton")->isEnabled());
    QVERIFY(!find<QPushButton>(*m_tab, "audioDownPushButton")->isEnabled());
    m_model->setEnabled("audioUpDown", true);
    QVERIFY(find<QPushButton>(*m_tab, "audioUpPushButton")->isEnabled());
    QVERIFY(find<QPushButton>(*m_tab, "audioDownPushButton")->isEnabled());

    m_model->setEnabled("audioInput", false);
    QVERIFY(!find<QLineEdit>(*m_tab, "audioInputLineEdit")->isEnabled());
    QVERIFY(!find<QPushButton>(*m_tab, "resetToVideoPushButton")->isEnabled());
    QVERIFY(!find<QPushButton>(*m_tab, "audioInputPushButton")->isEnabled());

    // The thread box lies within the encoding group. In Qt a widget inside a disabled parent
    // counts as disabled itself, so the group has to be on before the state of flacclCpuThreads
    // can be seen.
    m_model->setEnabled("reencodeGroup", true);
    m_model->setEnabled("flacclCpuThreads", true);
    QVERIFY(find<QSpinBox>(*m_tab, "flacclCpuThreadsSpinBox")->isEnabled());
    QVERIFY(find<QLabel>(*m_tab, "flacCpuLabel")->isEnabled());

    // A group box carries only its field's enabled state.
    m_model->setEnabled("reencodeGroup", true);
    QVERIFY(find<QGroupBox>(*m_tab, "audioEncodingGroupBox")->isEnabled());
    m_model->setEnabled("reencodeGroup", false);
    QVERIFY(!find<QGroupBox>(*m_tab, "audioEncodingGroupBox")->isEnabled());
}

// Saves a model whose fields have been changed and collects the names written. keepDownMix is the
// counter-check: it must be there, so leaving out everything would not pass.
void TestAudioTab::stateFieldsAreNotSaved()
{
    m_model->setValue("audioQueue", "x;1");
    m_model->setValue("audioDelay", 40);
    m_model->setValue("keepDownMix", true);
    QDomDocument document;
    const QDomElement element = m_model->toXml("AudioModel", document);
    QStringList names;
    for (QDomElement data = element.firstChildElement(); !data.isNull(); data = data.nextSiblingElement())
        names << data.attribute("name");
    // An empty document would satisfy the loop over the excluded fields without proving anything.
    QVERIFY(!names.isEmpty());
    QVERIFY(names.contains("keepDownMix"));
    for (const QString &excluded : AudioModel::xmlExcludedFields())
        QVERIFY2(!names.contains(excluded), qPrintable(excluded));
}

// Setting up the form a second time fills the widgets anew. The items and the choice of the format
// box must still be those of the model and not the defaults of the form.
void TestAudioTab::setupAgainKeepsTheBinding()
{
    m_model->setValue("audioTargetFormat", "flac");
    m_tab->setupUi();
    auto *formats = find<QComboBox>(*m_tab, "audioTargetFormatComboBox");
    QStringList shown;
    for (int i = 0; i < formats->count(); ++i)
        shown << formats->itemText(i);
    QCOMPARE(shown, m_model->getElements("audioTargetFormat"));
    QCOMPARE(formats->currentText(), QString("flac"));
    // Still bound both ways.
    m_model->setEnabled("reencodeGroup", true);
    QVERIFY(enterValue(find<QCheckBox>(*m_tab, "keepDownMixCheckBox"), "true"));
    QVERIFY(m_model->getBool("keepDownMix"));
}

// Per encoder name: the messages in their order, the widgets deleted, the fields that become
// false, those among them that are also disabled, and neighbours that must survive.
void TestAudioTab::removeEncoder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QStringList>("falseFields");
    QTest::addColumn<QStringList>("disabledFields");
    QTest::addColumn<QStringList>("kept");

    const QStringList flacclWidgets{"flacCpuLabel",          "flacclOpenCLPlatformComboBox", "flacclCpuThreadsSpinBox",
                                    "useFlacCLCheckBox",     "setFlacCLTypeCheckBox",        "flacclOpenCLTypeComboBox",
                                    "setFlacCLPlatformCheckBox"};

    QTest::newRow("nero") << "neroAacEnc" << QStringList{"neroAacEnc"} << QStringList{"neroAACCheckBox"}
                          << QStringList{"useNeroAAC", "neroAvailable"} << QStringList{"useNeroAAC"}
                          << QStringList{"qaacCheckBox", "faacCheckBox"};
    QTest::newRow("faac") << "faac" << QStringList{"faac"} << QStringList{"faacCheckBox"}
                          << QStringList{"useFaac", "faacAvailable"} << QStringList{"useFaac"}
                          << QStringList{"fdkaacCheckBox"};
    QTest::newRow("fdkaac") << "fdkaac" << QStringList{"fdkaac"} << QStringList{"fdkaacCheckBox"}
                            << QStringList{"useFDKAac", "fdkAvailable"} << QStringList{"useFDKAac"}
                            << QStringList{"faacCheckBox"};
    // The combined name is resolved into its two parts, each of which reports for itself. Three
    // messages are therefore expected: the combined one first, then qaac, then fhgaacenc.
    QTest::newRow("qaac and fhg") << "qaacAndFhgAac" << QStringList{"qaacAndFhgAac", "qaac", "fhgaacenc"}
                                  << QStringList{"qaacCheckBox", "fhgAacCheckBox"}
                                  << QStringList{"useQaac", "qaacAvailable", "useFhgAac", "fhgAvailable"}
                                  << QStringList{"useQaac", "useFhgAac"}
                                  << QStringList{"neroAACCheckBox", "aacAlacCheckBox"};
    QTest::newRow("qaac") << "qaac" << QStringList{"qaac"} << QStringList{"qaacCheckBox"}
                          << QStringList{"useQaac", "qaacAvailable"} << QStringList{"useQaac"}
                          << QStringList{"fhgAacCheckBox"};
    QTest::newRow("fhgaacenc") << "fhgaacenc" << QStringList{"fhgaacenc"} << QStringList{"fhgAacCheckBox"}
                               << QStringList{"useFhgAac", "fhgAvailable"} << QStringList{"useFhgAac"}
                               << QStringList{"qaacCheckBox"};
    // Aften loses its check box and both fields become false, but no disabled field is listed,
    // unlike for the aac programs. Its dialog normalisation box stays in the form.
    QTest::newRow("aften") << "aften" << QStringList{"aften"} << QStringList{"aftenCheckBox"}
                           << QStringList{"useAften", "aftenAvailable"} << QStringList{}
                           << QStringList{"aftenDNormSpinBox"};
    QTest::newRow("lame") << "lame" << QStringList{"lame"} << QStringList{"lameCheckBox"} << QStringList{"useLame"}
                          << QStringList{"useLame"} << QStringList{"cbrMP3CheckBox"};
    // FLACCL owns seven widgets, a label among them, but just one field that is switched off. The
    // ordinary flac options next to them are shared with the other encoder and stay.
    QTest::newRow("flaccl") << "flaccl" << QStringList{"flaccl"} << flacclWidgets << QStringList{"useFlacCL"}
                            << QStringList{"useFlacCL"}
                            << QStringList{"flacCompressionSpinBox", "flacBitsPerSampleComboBox", "label_5"};
    // A format name stands for availability and not for a check box: the flag becomes false, and
    // no widget goes.
    QTest::newRow("aac format") << "aac" << QStringList{"aac"} << QStringList{} << QStringList{"aacAvailable"}
                                << QStringList{} << QStringList{"neroAACCheckBox", "qaacCheckBox"};
    QTest::newRow("vorbis") << "vorbis" << QStringList{"vorbis"} << QStringList{} << QStringList{"oggAvailable"}
                            << QStringList{} << QStringList{"oggQualityDoubleSpinBox"};
    QTest::newRow("dcaenc") << "dcaenc" << QStringList{"dcaenc"} << QStringList{} << QStringList{"dcaAvailable"}
                            << QStringList{} << QStringList{"dtsByteSwapCheckBox"};
    QTest::newRow("opusenc") << "opusenc" << QStringList{"opusenc"} << QStringList{} << QStringList{"opusAvailable"}
                             << QStringList{} << QStringList{"opusComplexitySpinBox"};
    // Names are compared with regard to case. "Qaac" is reported like any other name, but it
    // matches no encoder, so the qaac check box stays.
    QTest::newRow("unknown name") << "Qaac" << QStringList{"Qaac"} << QStringList{} << QStringList{} << QStringList{}
                                  << QStringList{"qaacCheckBox"};
}

void TestAudioTab::removeEncoder()
{
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, falseFields);
    QFETCH(QStringList, disabledFields);
    QFETCH(QStringList, kept);

    // Choices on, so that switching them off shows.
    for (const QString &field : falseFields)
        m_model->setValue(field, true);

    // Listens from here on, so that just the removal is recorded and not the writes that prepared
    // the fields.
    MessageRecorder recorder;
    m_tab->removeEncoder(name);

    QStringList expected;
    // The name follows the word "remove" without a blank, as in "audio tab removefaac".
    for (const QString &message : messages)
        expected << "audio tab remove" + message;
    // Compares the complete list, so a message too many, a missing one or a changed order all
    // fail.
    QCOMPARE(recorder.containing(GUI, "audio tab remove"), expected);
    for (const QString &gone : deleted)
        QVERIFY2(!widget(gone), qPrintable(gone));
    for (const QString &stays : kept)
        QVERIFY2(widget(stays), qPrintable(stays));
    for (const QString &field : falseFields)
        QVERIFY2(!m_model->getBool(field), qPrintable(field));
    for (const QString &field : disabledFields)
        QVERIFY2(!m_model->isEnabled(field), qPrintable(field));
}

// A second removal finds nothing left to delete. It still logs its message, hence the 2, and must
// not reach for the widgets deleted by the first.
void TestAudioTab::removeEncoderTwiceAndRefresh()
{
    MessageRecorder recorder;
    m_tab->removeEncoder("flaccl");
    m_tab->removeEncoder("flaccl");
    QCOMPARE(recorder.containing(GUI, "audio tab remove").size(), 2);
    QVERIFY(!find<QCheckBox>(*m_tab, "useFlacCLCheckBox"));
    // The bound fields of the deleted widgets change and the whole form is
    // refreshed: no widget that is gone is touched.
    m_model->setValue("flacclCpuThreads", 8);
    m_model->setEnabled("flacclOpenCLType", true);
    // A full refresh goes through the bound fields, including those whose widgets no longer exist.
    // The remaining flac level box has to be refreshed as usual.
    m_mediator->updateCompleteUI();
    QCOMPARE(m_model->getInt("flacclCpuThreads"), 8);
    QCOMPARE(find<QSpinBox>(*m_tab, "flacCompressionSpinBox")->value(), m_model->getInt("flacCompLevel"));
}

void TestAudioTab::removedChoiceStaysOffAfterModelChange()
{
    m_tab->removeEncoder("qaacAndFhgAac");
    // The aac bitrate stack is no longer driven: its page stays.
    const int page = find<QStackedWidget>(*m_tab, "aacBitrateStackedWidget")->currentIndex();
    // Picks a page different from the one shown: 2 if the stack stands at 1, otherwise 1. Writing
    // the current page would prove nothing.
    m_model->setValue("aacBitrateStack", page == 1 ? 2 : 1);
    QCOMPARE(find<QStackedWidget>(*m_tab, "aacBitrateStackedWidget")->currentIndex(), page);
}

// Row numbers count from 0 and -1 means no current row. At the top and at the bottom the order
// stays as it is and so does the current row.
void TestAudioTab::moveRows_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<int>("newCurrent");

    QTest::newRow("up from the middle") << 1 << true << QStringList{"b", "a", "c"} << 0;
    QTest::newRow("up from the top") << 0 << true << QStringList{"a", "b", "c"} << 0;
    QTest::newRow("down from the middle") << 1 << false << QStringList{"a", "c", "b"} << 2;
    QTest::newRow("down from the bottom") << 2 << false << QStringList{"a", "b", "c"} << 2;
    QTest::newRow("up without a row") << -1 << true << QStringList{"a", "b", "c"} << -1;
    // The queue is unchanged, but the current row moves from -1 to 0: one further down from "no
    // row" is the first row. Upwards there is no such step, so -1 remains.
    QTest::newRow("down without a row") << -1 << false << QStringList{"a", "b", "c"} << 0;
}

void TestAudioTab::moveRows()
{
    QFETCH(int, current);
    QFETCH(bool, up);
    QFETCH(QStringList, queue);
    QFETCH(int, newCurrent);

    setQueue({"a", "b", "c"});
    VdxListWidget *list = find<VdxListWidget>(*m_tab, "audioListWidget");
    QCOMPARE(list->count(), 3);
    list->setCurrentRow(current);
    (up ? find<QPushButton>(*m_tab, "audioUpPushButton") : find<QPushButton>(*m_tab, "audioDownPushButton"))->click();
    QCOMPARE(queueRows(), queue);
    // The list is compared as well as the model, since a move that changed just one of them would
    // leave the screen and the queue apart.
    QCOMPARE(shownValue(list), queue.join(" ### "));
    QCOMPARE(list->currentRow(), newCurrent);
}

// After a removal the row before the removed one becomes current: 2 leads to 1 and 1 leads to 0.
// For the first row there is none before it, so the new first row is taken.
void TestAudioTab::removeRow_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<int>("newCurrent");

    QTest::newRow("first of three") << 0 << QStringList{"b", "c"} << 0;
    QTest::newRow("middle") << 1 << QStringList{"a", "c"} << 0;
    QTest::newRow("last of three") << 2 << QStringList{"a", "b"} << 1;
    QTest::newRow("no current row") << -1 << QStringList{"a", "b", "c"} << -1;
}

void TestAudioTab::removeRow()
{
    QFETCH(int, current);
    QFETCH(QStringList, queue);
    QFETCH(int, newCurrent);

    setQueue({"a", "b", "c"});
    VdxListWidget *list = find<VdxListWidget>(*m_tab, "audioListWidget");
    list->setCurrentRow(current);
    find<QPushButton>(*m_tab, "removeAudioPushButton")->click();
    QCOMPARE(queueRows(), queue);
    QCOMPARE(list->count(), queue.size());
    QCOMPARE(list->currentRow(), newCurrent);
}

// Only one entry should carry the Matroska default flag. When the entry that has it is removed,
// the choice becomes free again and is ticked for the next one.
void TestAudioTab::removingTheDefaultEntryGivesTheDefaultBack_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("mkvDefault");

    QTest::newRow("entry had the default flag") << "true" << true;
    // Blanks around the flag must not hide it, so " true " counts like "true".
    QTest::newRow("flag with blanks") << " true " << true;
    QTest::newRow("entry without it") << "false" << false;
}

void TestAudioTab::removingTheDefaultEntryGivesTheDefaultBack()
{
    QFETCH(QString, flag);
    QFETCH(bool, mkvDefault);

    // Starts from false, so that a true at the end has to come from the removal.
    m_model->setValue("mkvDefault", false);
    const QString other = entryWithDefaultFlag("false", "/a.mkv");
    const QString removed = entryWithDefaultFlag(flag, "/b.mkv");
    // Set through the model: the value is trimmed as a whole only.
    setQueue({other, removed});
    MessageRecorder recorder;
    // The entry under test is the second row; the first one never has the flag and must be what is
    // left over.
    find<VdxListWidget>(*m_tab, "audioListWidget")->setCurrentRow(1);
    find<QPushButton>(*m_tab, "removeAudioPushButton")->click();
    QCOMPARE(queueRows(), QStringList{other});
    QCOMPARE(m_model->getBool("mkvDefault"), mkvDefault);
    // Ties the message to the result: it has to appear when the flag is given back and must be
    // absent when it is not.
    QCOMPARE(recorder.contains(GUI, "Enabling mkvDefault again since removed element had it enabled."), mkvDefault);
}

// After a drag the list widget is ahead of the model, the reverse of the usual direction, and the
// queue text has to be written anew from the rows.
void TestAudioTab::droppedRowsRewriteTheQueue()
{
    setQueue({"a", "b", "c"});
    VdxListWidget *list = find<VdxListWidget>(*m_tab, "audioListWidget");
    // What a drop inside the list leaves behind, then its notice.
    list->insertItem(0, list->takeItem(2));
    // No real drag takes place, so the signal is sent by hand. Taking c from row 2 and inserting
    // it at row 0 has already produced c, a, b.
    emit list->itemsMoved();
    QCOMPARE(m_model->getString("audioQueue"), QString("c ### a ### b"));
}

void TestAudioTab::clearQueueShowsHint()
{
    setQueue({"a", "b"});
    VdxListWidget *list = find<VdxListWidget>(*m_tab, "audioListWidget");
    // Selecting a row first gives a known start without the hint, which the next check confirms.
    list->setCurrentRow(1);
    QVERIFY(list->styleSheet().isEmpty());
    m_tab->clearAudioQueue();
    QCOMPARE(m_model->getString("audioQueue"), QString());
    QCOMPARE(list->count(), 0);
    QVERIFY(list->styleSheet().contains(":/resources/audioQueue.png"));
    // A new entry takes the hint away once a row is current.
    setQueue({"a", "b"});
    // Filling the queue alone is not what the test relies on: the hint is looked at after a row
    // has become current.
    list->setCurrentRow(1);
    QVERIFY(list->styleSheet().isEmpty());
}

// The steps build on each other: c moves from row 2 to row 1, then back to row 2, and is deleted
// there, which leaves a and b.
void TestAudioTab::contextMenuActions()
{
    setQueue({"a", "b", "c"});
    VdxListWidget *list = find<VdxListWidget>(*m_tab, "audioListWidget");
    QMenu *menu = m_tab->queueMenu();
    list->setCurrentRow(2);
    menu->actions().at(0)->trigger(); // move up
    QCOMPARE(queueRows(), QStringList({"a", "c", "b"}));
    QCOMPARE(list->currentRow(), 1);
    menu->actions().at(1)->trigger(); // move down
    QCOMPARE(queueRows(), QStringList({"a", "b", "c"}));
    menu->actions().at(2)->trigger(); // delete whole entry
    QCOMPARE(queueRows(), QStringList({"a", "b"}));

    MessageRecorder recorder;
    // An action that is not in the menu. It is recognised by none of the branches, so its text is
    // reported in a popup message and the queue stays as it is.
    QAction stray("sort by name");
    // The slot is called by name through the meta object, which works whatever its access level.
    // Renaming it would still compile and fail only when the test runs.
    QMetaObject::invokeMethod(m_tab.get(), "audioAction", Q_ARG(QAction *, &stray));
    QVERIFY(recorder.contains(POPUP, "Forgot to implement action for: sort by name"));
    QCOMPARE(queueRows(), QStringList({"a", "b"}));
}

// A click on a row selects that row and opens the menu for it. A click on the empty space below
// must do neither, as the actions work on the current row.
void TestAudioTab::contextMenuOnlyOnRows()
{
    m_tab->resize(700, 400);
    setQueue({"a", "b"});
    VdxListWidget *list = find<VdxListWidget>(*m_tab, "audioListWidget");
    // Without a current row beforehand, the 1 found after the request must come from the click
    // position.
    list->setCurrentRow(-1);
    const QRect secondRow = list->visualItemRect(list->item(1));
    emit list->customContextMenuRequested(secondRow.center());
    QCOMPARE(list->currentRow(), 1);
    // The menu has been opened by the request. It is hidden again so that the later visibility
    // check speaks about the second request alone.
    m_tab->queueMenu()->hide();

    list->setCurrentRow(0);
    // A point 200 pixels below the last row belongs to no item, so the current row has to remain
    // 0.
    emit list->customContextMenuRequested(QPoint(secondRow.center().x(), secondRow.bottom() + 200));
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(!m_tab->queueMenu()->isVisible());
}

// Main comes second although it is the page a fresh tab shows; the test moves to the other page
// first, so both rows involve a real change.
void TestAudioTab::pageSelection_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("page");

    QTest::newRow("Misc") << "Misc" << 1;
    QTest::newRow("Main") << "Main" << 0;
}

void TestAudioTab::pageSelection()
{
    QFETCH(QString, menu);
    QFETCH(int, page);

    // Choosing an entry that is already current sends no signal. Going to the other page first
    // makes the choice under test a change in either row.
    const QString other = page == 0 ? "Misc" : "Main";
    // The combo box on the hidden page, as the user would choose.
    QVERIFY(enterValue(find<QComboBox>(*m_tab, "menuComboBox"), other));
    // With two pages numbered 0 and 1, 1 - page is the number of the other one.
    QCOMPARE(m_model->getInt("stackedAudio"), 1 - page);
    QVERIFY(enterValue(find<QComboBox>(*m_tab, "menuComboBox"), menu));
    QCOMPARE(m_model->getInt("stackedAudio"), page);
    QCOMPARE(find<QStackedWidget>(*m_tab, "audioStackedWidget")->currentIndex(), page);

    // The menu bar's entry of the same name.
    m_model->setValue("stackedAudio", 1 - page);
    auto *menuBar = find<QWidget>(*m_tab, "menuWidget")->findChild<QMenuBar *>();
    for (QAction *action : menuBar->actions()) {
        if (action->text() == menu)
            action->trigger();
    }
    QCOMPARE(m_model->getInt("stackedAudio"), page);
}

// Two radio buttons share one group box, and its title names the one in force. Both fields are
// written in each direction, in a different order of on and off for each title.
void TestAudioTab::encodingFilteringTitle()
{
    m_model->setValue("audioFiltering", true);
    m_model->setValue("audioEncoding", false);
    QVERIFY(find<QRadioButton>(*m_tab, "audioFilteringRadioButton")->isChecked());
    QCOMPARE(find<QGroupBox>(*m_tab, "audioEncodingGroupBox")->title(), QString("Audio Filtering"));
    m_model->setValue("audioEncoding", true);
    m_model->setValue("audioFiltering", false);
    QCOMPARE(find<QGroupBox>(*m_tab, "audioEncodingGroupBox")->title(), QString("Audio Encoding"));
}

void TestAudioTab::previewRequest_data()
{
    QTest::addColumn<bool>("audioOnly");
    QTest::newRow("with video") << false;
    QTest::newRow("audio only") << true;
}

void TestAudioTab::previewRequest()
{
    QFETCH(bool, audioOnly);
    m_model->setValue("audioOnlyPreview", audioOnly);
    QSignalSpy preview(m_tab.get(), &VdxAudioTab::showPreview);
    find<QPushButton>(*m_tab, "previewPushButton")->click();
    QCOMPARE(preview.size(), 1);
    // The request carries four flags with audioOnly in the first place; the other three stay false
    // whether the preview is with video or without.
    QCOMPARE(preview.at(0).at(0).value<QList<bool>>(), QList<bool>({audioOnly, false, false, false}));
}

void TestAudioTab::dialogButtonsAskThePresenter_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<int>("kind");

    // The kind is an enum of the test's presenter. It is stored as an int because a column type
    // must be known to Qt's meta type system.
    QTest::newRow("audio file") << "audioInputPushButton" << int(RecordingPresenter::Kind::OpenFileName);
    QTest::newRow("save profile") << "saveAudioProfilePushButton" << int(RecordingPresenter::Kind::SaveFileName);
    QTest::newRow("MeGUI import") << "importMeguiAudioPushButton" << int(RecordingPresenter::Kind::OpenFileName);
}

void TestAudioTab::dialogButtonsAskThePresenter()
{
    QFETCH(QString, buttonName);
    QFETCH(int, kind);

    // The presenter is shared by all rows, so requests of an earlier one would spoil the count of
    // 1.
    m_presenter.requests.clear();
    // The recording presenter answers at once, as a cancelled dialog.
    find<QPushButton>(*m_tab, qPrintable(buttonName))->click();
    QCOMPARE(m_presenter.requests.size(), 1);
    QCOMPARE(int(m_presenter.requests.at(0).kind), kind);
    // A cancelled dialog must not write anything: the input path stays empty.
    QCOMPARE(m_model->getString("audioInput"), QString());
}

// Two streams with different format and language are offered. Handing over the container selects
// the first one, and each later choice must replace the facts of the stream before.
void TestAudioTab::choosingAStreamAdjustsToIt()
{
    const auto container = audioContainer("/media/film.mkv", {"eng", "ger"});
    m_mediator->setAVContainer(container.get());
    auto *streams = find<QComboBox>(*m_tab, "currentAudioComboBox");
    QCOMPARE(streams->count(), 2);
    QCOMPARE(m_model->getString("audioIDLabel"), QString("1"));
    // The user's choice: the stream facts follow the stream chosen, not the
    // one chosen before.
    streams->setCurrentIndex(1);
    QCOMPARE(m_model->getString("currentAudio"), streams->itemText(1));
    // Checked right after the choice and without waiting, so the facts are updated within the
    // combo box's own signal.
    QCOMPARE(m_model->getString("audioIDLabel"), QString("2"));
    QCOMPARE(m_model->getString("audioFormatLabel"), QString("DTS"));
    QCOMPARE(find<QLabel>(*m_tab, "audioLangLabel")->text(), QString("ger"));
    streams->setCurrentIndex(0);
    QCOMPARE(m_model->getString("audioIDLabel"), QString("1"));
    // The mediator lives until cleanup but the container ends with this function, so the mediator
    // has to let go of it here.
    m_mediator->setAVContainer(nullptr);
}

void TestAudioTab::delayFromTheFileNameArrives()
{
    // The source line edit only changes through the binding; the delay in
    // the file name still reaches the model once the update is over.
    const auto container = audioContainer("/media/film T80 DELAY 120ms.mkv", {"eng"});
    m_model->setValue("grabDelay", true);
    m_mediator->setAVContainer(container.get());
    QCOMPARE(find<QLineEdit>(*m_tab, "audioInputLineEdit")->text(), QString("/media/film T80 DELAY 120ms.mkv"));
    // The delay is written after the update and not during it, so the test keeps the event loop
    // running and looks repeatedly until 120 has arrived or the time is up.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->getInt("audioDelay"), 120, TestTimeouts::ms(1000));
    QCOMPARE(find<QSpinBox>(*m_tab, "audioDelaySpinBox")->value(), 120);
    m_mediator->setAVContainer(nullptr);
}

// While grabDelay is off the file name is ignored. Ticking the box reads the delay from the name
// afterwards, with its sign: "DELAY -40ms" gives -40.
void TestAudioTab::switchingGrabDelayOnTakesTheDelay()
{
    const auto container = audioContainer("/media/film T80 DELAY -40ms.mkv", {"eng"});
    m_model->setValue("grabDelay", false);
    m_mediator->setAVContainer(container.get());
    // Sets a known value, so that the -40 can be traced to the check box and not to the loading of
    // the container.
    m_model->setValue("audioDelay", 0);
    auto *box = find<QCheckBox>(*m_tab, "grabDelayCheckBox");
    box->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->getInt("audioDelay"), -40, TestTimeouts::ms(1000));
    // Switching the option off again must leave the delay alone: the user's 7 neither returns to
    // -40 nor becomes 0.
    m_model->setValue("audioDelay", 7);
    box->setChecked(false);
    QCOMPARE(m_model->getInt("audioDelay"), 7);
    m_mediator->setAVContainer(nullptr);
}

// A listed stream selected in the list: the bit rate field the tab shows
// for its format is the one its entry is made with, also where the AAC
// programs that share the field's stack are missing, as here.
void TestAudioTab::listedStreamTakesTheBitRateShown_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("widgetName"); // the bit rate field shown for it
    QTest::addColumn<QString>("picked");
    QTest::newRow("opus at 320") << "opus" << "opusTargetBitrateSpinBox" << "320";
    QTest::newRow("ac3 at 256") << "ac3" << "audioTargetBitrateComboBox" << "256";
}

void TestAudioTab::listedStreamTakesTheBitRateShown()
{
    QFETCH(QString, format);
    QFETCH(QString, widgetName);
    QFETCH(QString, picked);
    // Must come before the rest: with these programs gone, aacBitrateStack no longer moves its
    // widget, as removedChoiceStaysOffAfterModelChange shows, and the bit rate must be found
    // without it.
    m_tab->removeEncoder("qaacAndFhgAac");
    const auto container = audioContainer("/media/film.mkv", {"eng"});
    m_mediator->setAVContainer(container.get());
    m_model->setValue("reencodeAudio", true);
    m_model->setValue("audioTargetFormat", format);
    m_mediator->addCurrentAudioToList();
    QCOMPARE(queueRows().size(), 1);
    // Makes sure the entry does not hold the picked rate from the start, since the later
    // comparison would then succeed without any edit.
    QVERIFY(AudioQueue::splitEntry(queueRows().first()).at(AudioQueue::BitrateOrQuality) != picked);
    auto *list = find<QListWidget>(*m_tab, "audioListWidget");
    list->setCurrentRow(0);
    // The mediator has to know which entry is selected, because the edit below changes that entry
    // and not just the settings for the next one.
    QCOMPARE(m_mediator->selectedEntry(), 0);

    auto *stack = find<QStackedWidget>(*m_tab, "aacVBRAbcStackedWidget");
    QWidget *field = widget(widgetName);
    // The field must lie on the page currently shown. Editing a hidden bit rate field would not be
    // what the user can do.
    QVERIFY(field && stack->currentWidget()->isAncestorOf(field));
    if (auto *box = qobject_cast<QSpinBox *>(field)) {
        box->setValue(picked.toInt());
    } else {
        auto *combo = qobject_cast<QComboBox *>(field);
        // findText gives -1 for a rate that is not on offer, and setting that index would clear
        // the choice instead of picking one.
        QVERIFY(combo && combo->findText(picked) >= 0);
        combo->setCurrentIndex(combo->findText(picked));
    }
    // Still one row: the edit has rewritten the selected entry and not added a second one.
    QCOMPARE(queueRows().size(), 1);
    const QStringList entry = AudioQueue::splitEntry(queueRows().first());
    QCOMPARE(entry.at(AudioQueue::EncodingMode), QString("bitrate"));
    QCOMPARE(entry.at(AudioQueue::BitrateOrQuality), picked);
    // The row shows what the entry holds, and stays the selected one.
    QCOMPARE(list->item(0)->text(), queueRows().first());
    QCOMPARE(list->currentRow(), 0);
    m_mediator->setAVContainer(nullptr);
}

// Creates a full QApplication, which the widgets need; the rule tests get by without a graphical
// one.
QTEST_MAIN(TestAudioTab)
#include "tst_audiotab.moc"
