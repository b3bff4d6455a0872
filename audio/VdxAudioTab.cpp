/*
 * Builds the audio tab from its generated form, ties the widgets to model fields through the
 * mediator and edits the audio queue. Construction creates the form and menus; init must follow
 * before settings reach the model, since the slots do nothing useful to it without a mediator. The
 * queue's working copy is the text of the list rows: an edit moves or takes rows, then writes all
 * of them back to the audioQueue field as one string. Selecting a row makes the mediator show that
 * entry. Removing an encoder deletes its widgets and clears the form's pointers, which a later
 * binding pass then leaves out.
 */
#include "audio/VdxAudioTab.h"

#include "ui_VdxAudioTab.h"

#include "audio/AudioModel.h"
#include "audio/AudioModelMediator.h"
#include "audio/AudioQueueEntry.h"
#include "core/messaging/Messaging.h"

#include <QAction>
#include <QLabel>
#include <QListWidgetItem>
#include <QMenu>
#include <QMetaObject>
#include <QStyledItemDelegate>

namespace {

// The pages of audioStackedWidget and the names of their menu entries, by
// position.
const QStringList menuNames{QStringLiteral("Main"), QStringLiteral("Misc")};
// createPageMenus reads this list and menuNames with the same index, so both need the same length
// and order: position 1 pairs "miscAudioPage" with "Misc".
const QStringList pageNames{QStringLiteral("mainAudioPage"), QStringLiteral("miscAudioPage")};

// Stands between whole entries in the audioQueue field. Inside one entry the values are divided by
// semicolons, so the two levels don't collide as long as no value contains this text.
const QString queueSeparator = QStringLiteral(" ### ");

// The queue's rows keep their entry text (the queue is read back from them);
// the list shows what a user knows of each: its stream and what becomes of it.
class AudioEntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Changes what is painted and nothing else: QListWidgetItem::text() still returns the stored
    // entry, which is what refreshAudioQueue and the remove button read.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return AudioQueue::description(value.toString());
    }
};
// Position of an entry's Matroska default flag.
constexpr int mkvDefaultPosition = 26;

} // namespace

// The label is made without a parent because the menu bar that takes it doesn't exist until
// setupUi has run. The destructor covers the case where nobody took it.
VdxAudioTab::VdxAudioTab(QWidget *parent)
    : VdxTabWidget(parent)
    , m_pageIndicator(new QLabel(tr("nothing selected")))
{
    // The hint image of the empty queue lives in this static library.
    Q_INIT_RESOURCE(audio);
    setObjectName(QStringLiteral("VdxAudioTab"));
    // A virtual call from a constructor reaches this class's own version, not an override in a
    // class derived from it.
    setupUi();
}

VdxAudioTab::~VdxAudioTab()
{
    // The menu bar takes the indicator as its corner widget; before that it
    // has no parent.
    if (m_pageIndicator && !m_pageIndicator->parent())
        delete m_pageIndicator;
}

void VdxAudioTab::setupUi()
{
    // The form, its menus and its bindings are built once; a later call only
    // brings the texts up to date and shows the menu bar again. Retranslating
    // puts the form's own combo box items back, so bound widgets are shown
    // from the model again.
    if (m_ui) {
        // Repeated calls must stop at the return below: building the form again would create a
        // second set of menus and connect the slots twice.
        m_ui->retranslateUi(this);
        m_ui->menuStackedWidget->setCurrentIndex(0);
        if (m_mediator)
            m_mediator->updateCompleteUI();
        return;
    }
    m_ui = std::make_unique<Ui::VdxAudioTabClass>();
    // The generated setupUi also connects slots by name, so each on_<widget>_<signal> slot depends
    // on its widget's object name; renaming either one breaks the link without a compile error.
    // These connections exist before init binds the widgets, and Qt calls slots in the order they
    // were connected.
    m_ui->setupUi(this);
    // The view doesn't take ownership of a delegate, so the list is made its parent to have it
    // deleted together with the list.
    m_ui->audioListWidget->setItemDelegate(new AudioEntryDelegate(m_ui->audioListWidget));
    // Both menu builders use widgets of the form, so they can run only after the form has been set
    // up.
    createQueueMenu();
    createPageMenus();
    m_ui->menuStackedWidget->setCurrentIndex(0);
}

// Builds the context menu of the queue list. A single connection on the menu serves all its
// actions, and audioAction tells them apart by their text, so a text changed here must be changed
// there too.
void VdxAudioTab::createQueueMenu()
{
    m_queueMenu = new QMenu(this);
    m_queueMenu->addAction(new QAction(tr("move up"), m_queueMenu));
    m_queueMenu->addAction(new QAction(tr("move down"), m_queueMenu));
    m_queueMenu->addAction(new QAction(tr("delete whole entry"), m_queueMenu));
    checkedConnect(m_queueMenu, SIGNAL(triggered(QAction *)), this, SLOT(audioAction(QAction *)));
    // Qt emits this signal only while the list's context menu policy is Qt::CustomContextMenu, so
    // the menu depends on that policy being set on the widget.
    checkedConnect(m_ui->audioListWidget, SIGNAL(customContextMenuRequested(const QPoint &)), this,
                   SLOT(audioListMenuRequested(const QPoint &)));
}

// Fills the inherited map from page name to title and hands the menu bar one menu per page, each
// with an empty list of entries. The QHash keeps no order, so the order of menuNames isn't carried
// by it.
void VdxAudioTab::createPageMenus()
{
    QHash<QString, QStringList> menus;
    for (int i = 0; i < menuNames.size(); ++i) {
        m_pageTitles.insert(pageNames.at(i), menuNames.at(i));
        menus.insert(menuNames.at(i), QStringList());
    }
    createMenuBar(m_ui->menuWidget, menus, m_pageIndicator);
}

AudioModelMediator *VdxAudioTab::audioMediator() const
{
    // The cast gives null when no mediator is set and also when the mediator is of another type,
    // so callers test the result instead of m_mediator.
    return qobject_cast<AudioModelMediator *>(m_mediator);
}

// Attaches the tab to its mediator. The order matters: the fields are excluded and the widgets
// bound first, then the model is shown, and the list's signals are connected last, so filling the
// widgets doesn't yet call showEntry.
void VdxAudioTab::init(ModelGuiMediator *mediator)
{
    if (!mediator) {
        // A null mediator detaches the tab. The slots check for this and mostly do nothing until a
        // later init supplies one.
        m_mediator = nullptr;
        sendMessage(ERROR, tr("AudioTab->init called with empty mediator!"));
        return;
    }
    takeMediator(mediator);
    // State of the current input and of the tab, never settings.
    m_mediator->excludeFields(AudioModel::xmlExcludedFields());
    // Binding has to come before updateCompleteUI, because that call can show only the widgets
    // already registered.
    registerWidgets();
    // The widgets show the model from the start.
    m_mediator->updateCompleteUI();
    if (AudioModelMediator *audio = audioMediator()) {
        audio->collectAudioProfiles();
        // The selected entry is the one the fields show and change.
        connect(m_ui->audioListWidget, &QListWidget::currentRowChanged, audio, &AudioModelMediator::showEntry);
        QListWidget *list = m_ui->audioListWidget;
        // The list is the context object of both lambdas, so Qt drops the connections when the
        // list is destroyed. Choosing the row again may lead back to showEntry through
        // currentRowChanged, but Qt emits that signal only if the row really changes, which keeps
        // this from looping.
        connect(audio, &AudioModelMediator::entryRebuilt, list, [list](int row) { list->setCurrentRow(row); });
        // Row -1 means no current row, so the list then has no entry that the fields could change.
        connect(audio, &AudioModelMediator::entryLeft, list, [list] { list->setCurrentRow(-1); });
    }
    m_ui->qfhgaacStackedWidget->setCurrentIndex(0);
}

// Binds form widgets to model fields by name. One field may have several widgets, such as
// audioDelay with its spin box and its label, so a field's label or button is handled together
// with its input. The names are plain strings: the compiler checks the widget on the right but not
// the field on the left.
void VdxAudioTab::registerWidgets()
{
    sendMessage(GUI, QStringLiteral("Connected audio to mediator,..."));
    const Ui::VdxAudioTabClass &ui = *m_ui;
    // The pointers are copied at this moment, so a widget deleted by removeEncoder before this
    // call appears here as null.
    const QList<QPair<const char *, QWidget *>> pairs{
        {"audioInput", ui.audioInputLineEdit},
        {"audioInput", ui.resetToVideoPushButton},
        {"audioInput", ui.audioInputPushButton},
        {"grabDelay", ui.grabDelayCheckBox},
        {"audioDelay", ui.audioDelaySpinBox},
        {"audioDelay", ui.audioDelayLabel},
        {"currentAudio", ui.currentAudioComboBox},
        {"reencodeAudio", ui.reencodeCheckBox},
        {"reencodeGroup", ui.audioEncodingGroupBox},
        {"audioEncoding", ui.audioEncodingRadioButton},
        {"audioFiltering", ui.audioFilteringRadioButton},
        {"audioTargetFormat", ui.audioTargetFormatComboBox},
        {"useNeroAAC", ui.neroAACCheckBox},
        {"audioTargetBitrate", ui.audioTargetBitrateComboBox},
        {"cbrMP3", ui.cbrMP3CheckBox},
        {"bitrateEncode", ui.audioBitrateRadioButton},
        {"qualityEncode", ui.audioQualityRadioButton},
        {"audioQuality", ui.audioQualitySpinBox},
        {"keepInputSampleRate", ui.sampleRateCheckBox},
        {"targetSamplerate", ui.targetSamplerateComboBox},
        {"audioGain", ui.audioGainDoubleSpinBox},
        {"autoAudioGain", ui.autoAudioGainRadioButton},
        {"autoAudioGain", ui.volumeAdjustLabel},
        {"manualAudioGain", ui.manualGainRadioButton},
        {"audioQueue", ui.audioListWidget},
        {"aacProfile", ui.aacProfileComboBox},
        {"audioOnlyPreview", ui.audioOnlyCheckBox},
        {"downsampleDTSHD", ui.downsampleDTSHDCheckBox},
        {"downsampleTrueHDtoAC3", ui.downsampleTrueHDtoAC3CheckBox},
        {"stackedExtras", ui.audioExtraStackedWidget},
        {"audioLangLabel", ui.audioLangLabel},
        {"audioIDLabel", ui.audioIDLabel},
        {"audioFormatLabel", ui.audioFormatLabel},
        {"audioBitrateLabel", ui.audioBitrateLabel},
        {"audioChannelLabel", ui.audioChannelLabel},
        {"samplerateLabel", ui.samplerateLabel},
        {"videoDelayLabel", ui.videoDelayLabel},
        {"audioProfiles", ui.audioProfileComboBox},
        {"audioUpDown", ui.audioUpPushButton},
        {"audioUpDown", ui.audioDownPushButton},
        {"upDownMix", ui.updownmixComboBox},
        {"stackedAudio", ui.audioStackedWidget},
        {"signalHeAac", ui.heaacSignalCheckBox},
        {"audioEncFilterStack", ui.audioEncFilterStackedWidget},
        {"changeAudioSpeed", ui.audioSpeedChangeCheckBox},
        {"audioSpeedFrom", ui.speedFromDoubleSpinBox},
        {"audioSpeedFrom", ui.speedFromLabel},
        {"audioSpeedTo", ui.speedToDoubleSpinBox},
        {"audioSpeedTo", ui.speedToLabel},
        {"adjustPitch", ui.pitchAdjustCheckBox},
        {"mkvDefault", ui.setMkvDefaultCheckBox},
        {"emptyMode", ui.bqStackedWidget},
        {"useQaac", ui.qaacCheckBox},
        {"qaacBitrateMode", ui.qaacBitrateComboBox},
        {"aacAlac", ui.aacAlacCheckBox},
        {"keepDownMix", ui.keepDownMixCheckBox},
        {"wavCoding", ui.wavCodingComboBox},
        {"dtsByteSwap", ui.dtsByteSwapCheckBox},
        {"fixInputStreamWithDelayCut", ui.fixInputCheckBox},
        {"stretchLabel", ui.stretchLabel},
        {"useMkvStretch", ui.mkvAudioStretchHandlingCheckBox},
        {"mkvStretchValue", ui.mkvAudioStretchDoubleSpinBox},
        {"mkvStretchHandling", ui.mkvAudioStretchComboBox},
        {"flacCompLevel", ui.flacCompressionSpinBox},
        {"mkvDefaultForNewSource", ui.mkvDefaultSourceCheckBox},
        {"compensateAacEncDelay", ui.compensateAacEncDelayCheckBox},
        {"useAften", ui.aftenCheckBox},
        {"soxCustomStack", ui.soxCustomStackedWidget},
        {"soxCustom", ui.soxCustomLineEdit},
        {"useFhgAac", ui.fhgAacCheckBox},
        {"aacBitrateStack", ui.aacBitrateStackedWidget},
        {"fhgBitrateMode", ui.fhgBitrateModeComboBox},
        {"aacVBRAbcStack", ui.aacVBRAbcStackedWidget},
        {"fhgVbrMode", ui.fhgVbrModeSpinBox},
        {"lameVBR", ui.lameVBRSpinBox},
        {"faacQuality", ui.faacQualitySpinBox},
        {"qualityStack", ui.qualityStackedWidget},
        {"useLame", ui.lameCheckBox},
        {"useFaac", ui.faacCheckBox},
        {"oggQuality", ui.oggQualityDoubleSpinBox},
        {"mkvForcedAudio", ui.mkvForcedCheckBox},
        {"dynamicRangeCompressionMode", ui.dynamicRangeCompressionComboBox},
        {"useFDKAac", ui.fdkaacCheckBox},
        {"dynamicRangeCompressionStack", ui.dynamicRangeCompressionStackedWidget},
        {"dynamicRangeCompressionRange", ui.dynamicRangeCompressionRangeSpinBox},
        {"dynamicRangeCompressionLimit", ui.dynamicRangeCompressionLimitSpinBox},
        {"opusFrameSize", ui.opusFrameSizeComboBox},
        {"opusComplexity", ui.opusComplexitySpinBox},
        {"opusExpectedLoss", ui.opusExpectedLossSpinBox},
        {"opusMaxDelay", ui.opusMaxDelaySpinBox},
        {"opusTargetBitrate", ui.opusTargetBitrateSpinBox},
        {"opusUncoupled", ui.opusUncoupledCheckBox},
        {"changePitch", ui.changePitchCheckBox},
        {"pitchMulValue", ui.pitchMulValueDoubleSpinBox},
        {"pitchMulValue", ui.pitchMulLabel},
        {"pitchDivValue", ui.pitchDivLabel},
        {"pitchDivValue", ui.pitchDivValueDoubleSpinBox},
        {"aftenStack", ui.aftenStackedWidget},
        {"aftenDNorm", ui.aftenDNormSpinBox},
        {"aftenDRCSignal", ui.aftenDRCSignalComboBox},
        {"adjustDelayWithSpeedChange", ui.adjustDelayWithSpeedChangeCheckBox},
        {"menus", ui.menuComboBox},
        {"adjustToInputDialNorm", ui.adjustDialNormCheckBox},
        {"useSpeedUpTweak", ui.speedUpTweakCheckBox},
        {"speedUpTweak", ui.speedUpTweakComboBox},
        {"gainMethod", ui.gainMethodComboBox},
        {"autoMp4DelayCutFix", ui.autoMp4DelayCutFixCheckBox},
        {"useFlacCL", ui.useFlacCLCheckBox},
        {"flacclCpuThreads", ui.flacclCpuThreadsSpinBox},
        {"flacclCpuThreads", ui.flacCpuLabel},
        {"setFlacCLType", ui.setFlacCLTypeCheckBox},
        {"setFlacCLPlatform", ui.setFlacCLPlatformCheckBox},
        {"flacclOpenCLPlatform", ui.flacclOpenCLPlatformComboBox},
        {"flacclOpenCLType", ui.flacclOpenCLTypeComboBox},
        {"flacBitsPerSample", ui.flacBitsPerSampleComboBox},
        {"autoAddPassthrough", ui.autoAddPassthroughCheckBox},
        {"autoAddBefore", ui.autoAddBeforeCheckBox},
        {"currentSource", ui.currentSourceSpinBox},
        {"wavContainer", ui.wavContainerComboBox},
    };
    // Widgets removed with a missing encoder are not bound again.
    for (const auto &pair : pairs) {
        if (pair.second)
            addUiElementForField(QString::fromLatin1(pair.first), pair.second);
    }
}

void VdxAudioTab::setIcons()
{
    // Buttons whose image has no theme icon keep their text; so do the
    // queue's up and down buttons, whose image name stands for "save"
    // elsewhere, so that both look alike.
    applyButtonIcons({{m_ui->addAudioPushButton, QStringLiteral(":/resources/buttons/add.png")},
                      {m_ui->removeAudioPushButton, QStringLiteral(":/resources/buttons/remove.png")},
                      {m_ui->loadAudioProfilePushButton, QStringLiteral(":/resources/buttons/reset.png")},
                      {m_ui->deleteAudioProfilePushButton, QStringLiteral(":/resources/buttons/remove.png")},
                      {m_ui->saveAudioProfilePushButton, QStringLiteral(":/resources/buttons/add.png")},
                      {m_ui->previewPushButton, QStringLiteral(":/resources/buttons/preview.png")},
                      {m_ui->audioInputPushButton, QStringLiteral(":/resources/buttons/audioInput.png")},
                      {m_ui->resetToVideoPushButton, QStringLiteral(":/resources/buttons/resetToVideo.png")},
                      {m_ui->saveSamePushButton, QStringLiteral(":/resources/buttons/saveSame.png")}});
}

// ------------------------------------------------------------ buttons

void VdxAudioTab::on_resetToVideoPushButton_clicked()
{
    if (AudioModelMediator *audio = audioMediator())
        audio->resetToVideo();
}

void VdxAudioTab::on_audioInputPushButton_clicked()
{
    if (AudioModelMediator *audio = audioMediator())
        audio->selectAudioInput(this, m_ui->audioInputLineEdit->text());
}

void VdxAudioTab::on_loadAudioProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_loadAudioProfilePushButton_clicked"));
    if (AudioModelMediator *audio = audioMediator())
        audio->loadCurrentProfile();
}

void VdxAudioTab::on_saveAudioProfilePushButton_clicked()
{
    // The two save buttons share saveProfile and differ only in its last argument, false here and
    // true for the "save same" button.
    if (AudioModelMediator *audio = audioMediator())
        audio->saveProfile(this, false);
}

void VdxAudioTab::on_saveSamePushButton_clicked()
{
    if (AudioModelMediator *audio = audioMediator())
        audio->saveProfile(this, true);
}

void VdxAudioTab::on_deleteAudioProfilePushButton_clicked()
{
    if (AudioModelMediator *audio = audioMediator())
        audio->deleteCurrentProfile();
}

void VdxAudioTab::on_importMeguiAudioPushButton_clicked()
{
    if (AudioModelMediator *audio = audioMediator())
        audio->importMeguiProfile(this);
}

void VdxAudioTab::on_addAudioPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("addAudioPushButton clicked,..."));
    if (AudioModelMediator *audio = audioMediator())
        audio->addCurrentAudioToList();
}

void VdxAudioTab::on_previewPushButton_clicked()
{
    // Without a mediator the flag falls back to false and the signal is still sent. With
    // audioOnlyPreview switched on, the list is {true, false, false, false}; receivers read it by
    // position.
    const bool audioOnly = m_mediator && m_mediator->getBool(QStringLiteral("audioOnlyPreview"));
    emit showPreview({audioOnly, false, false, false});
}

// ------------------------------------------------------------ the queue list

void VdxAudioTab::refreshAudioQueue()
{
    // Rewrites the whole audioQueue field from the list. Every slot that moves or removes rows has
    // to call this afterwards, or the model keeps the former queue. Two rows "a;b" and "c;d"
    // become "a;b ### c;d", and a list without rows gives an empty string.
    if (!m_mediator)
        return;
    QStringList entries;
    const int count = m_ui->audioListWidget->count();
    entries.reserve(count);
    for (int row = 0; row < count; ++row)
        entries << m_ui->audioListWidget->item(row)->text();
    m_mediator->setValue(QStringLiteral("audioQueue"), entries.join(queueSeparator));
}

void VdxAudioTab::on_audioUpPushButton_clicked()
{
    VdxListWidget *list = m_ui->audioListWidget;
    const int row = list->currentRow();
    // Covers both cases with nothing to do: the first row (0) can't go higher, and -1 means that
    // no row is current.
    if (row < 1)
        return;
    // takeItem runs first and hands the item over without deleting it, then it goes in one place
    // higher. For row 2, the item leaves index 2 and enters at index 1, which pushes the former
    // row 1 down to 2.
    list->insertItem(row - 1, list->takeItem(row));
    refreshAudioQueue();
    // Taking the item out has moved the selection, so it is put back on the moved entry. This
    // comes after the field was written, so a showEntry call it causes finds the model in the new
    // order.
    list->setCurrentRow(row - 1);
}

void VdxAudioTab::on_audioDownPushButton_clicked()
{
    VdxListWidget *list = m_ui->audioListWidget;
    const int row = list->currentRow();
    // Stops at the last row and also for an empty list: with three rows, row 2 is above 1; with
    // none, row -1 is above -2. With one row and no selection, -1 is not above -1, so the code
    // goes on and selects row 0.
    if (row > list->count() - 2)
        return;
    if (row < 0) {
        // Nothing chosen yet: the first row becomes the current one.
        list->setCurrentRow(0);
        return;
    }
    // The index is meant for the list after the removal. With three rows and row 1 taken out, two
    // are left, and inserting at 2 appends the item behind them.
    list->insertItem(row + 1, list->takeItem(row));
    refreshAudioQueue();
    list->setCurrentRow(row + 1);
}

void VdxAudioTab::on_removeAudioPushButton_clicked()
{
    VdxListWidget *list = m_ui->audioListWidget;
    const int row = list->currentRow();
    if (row < 0)
        return;
    // takeItem gives up the list's ownership, so the unique_ptr deletes the item. Its text is
    // copied first because the default flag is still needed after that.
    std::unique_ptr<QListWidgetItem> item(list->takeItem(row));
    const QString text = item ? item->text() : QString();
    item.reset();
    if (!text.isEmpty()) {
        const QStringList values = text.split(QLatin1Char(';'));
        // Position 26 needs at least 27 values, so the size test keeps a shorter entry from being
        // read past its end. Only the exact text "true", apart from surrounding spaces, counts as
        // set.
        if (values.size() > mkvDefaultPosition && values.at(mkvDefaultPosition).trimmed() == QLatin1String("true")
            && m_mediator) {
            // The queue keeps one default track; the next added stream may take it.
            sendMessage(GUI, QStringLiteral("Enabling mkvDefault again since removed element had it enabled."));
            m_mediator->setValue(QStringLiteral("mkvDefault"), true);
        }
    }
    refreshAudioQueue();
    // Selects the entry above the removed one: row 3 leads to row 2. Removing row 0 selects the
    // entry that moved up into its place; if none is left, there is nothing to select.
    list->setCurrentRow(row == 0 ? 0 : row - 1);
}

void VdxAudioTab::on_audioListWidget_itemsMoved()
{
    // The rows have already changed places in the widget, so only the field has to catch up.
    refreshAudioQueue();
}

void VdxAudioTab::clearAudioQueue()
{
    // An empty string is also what refreshAudioQueue writes for a list without rows, so both ways
    // of emptying the queue leave the same value in the model.
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("audioQueue"), QString());
    m_ui->audioListWidget->removeAllItems();
    // The binding may have emptied the list before the rows were taken out
    // one by one; an empty queue shows its hint either way.
    setQueueBackground(m_ui->audioListWidget->count() == 0);
}

void VdxAudioTab::audioListMenuRequested(const QPoint &position)
{
    // A click below the last row finds no item, and no menu opens, because its actions need an
    // entry to work on.
    QListWidgetItem *item = m_ui->audioListWidget->itemAt(position);
    if (!item)
        return;
    // The menu's actions go through the button slots, which work on the current row. Without this
    // line they could change a different entry from the one that was clicked.
    m_ui->audioListWidget->setCurrentItem(item);
    // Shown without a nested event loop; the chosen action arrives at audioAction.
    m_queueMenu->popup(m_ui->audioListWidget->viewport()->mapToGlobal(position));
}

// Runs the slot of the matching button, so the menu and the buttons share the same limits and the
// same update of the field. The texts are compared as translated. An action without a branch here
// ends in a popup message.
void VdxAudioTab::audioAction(QAction *action)
{
    if (!action)
        return;
    const QString text = action->text();
    if (text == tr("delete whole entry"))
        on_removeAudioPushButton_clicked();
    else if (text == tr("move up"))
        on_audioUpPushButton_clicked();
    else if (text == tr("move down"))
        on_audioDownPushButton_clicked();
    else
        sendMessage(POPUP, MessageText(tr("Forgot to implement action for: %1")).arg(text));
}

void VdxAudioTab::setQueueBackground(bool show)
{
    setBackgroundImage(show, m_ui->audioListWidget, QStringLiteral(":/resources/audioQueue.png"));
}

// A text that isn't empty always passes false, so the hint disappears once an entry with text
// becomes current. With two or more rows, losing the selection doesn't bring it back either.
void VdxAudioTab::on_audioListWidget_currentTextChanged(const QString &currentText)
{
    // The current text empties while the last row is taken out, and when
    // the binding clears the list.
    setQueueBackground(m_ui->audioListWidget->count() <= 1 && currentText.isEmpty());
}

// ------------------------------------------------------------ direct reactions

void VdxAudioTab::on_menuComboBox_currentIndexChanged(const QString &menuName)
{
    // Turns the chosen name into a page number by its position: "Main" writes 0 and "Misc" writes
    // 1. The combo box texts must therefore match menuNames exactly; a name not in the list gives
    // -1.
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("stackedAudio"), int(menuNames.indexOf(menuName)));
}

void VdxAudioTab::on_audioEncodingRadioButton_toggled(bool value)
{
    // Switching between the two radio buttons can toggle both, one off and one on. Reacting only
    // to true lets the newly chosen button set the title, whichever signal arrives first.
    if (value)
        m_ui->audioEncodingGroupBox->setTitle(tr("Audio Encoding"));
}

void VdxAudioTab::on_audioFilteringRadioButton_toggled(bool value)
{
    if (value)
        m_ui->audioEncodingGroupBox->setTitle(tr("Audio Filtering"));
}

void VdxAudioTab::on_currentAudioComboBox_currentIndexChanged(const QString &value)
{
    AudioModelMediator *audio = audioMediator();
    // A choice shown by the mediator comes from a model change whose writer
    // adjusts to the stream itself (writes are refused while it updates).
    if (!audio || audio->isUpdating())
        return;
    // This slot runs before the binding writes the choice, so the choice is
    // written first: the adjustment must see the stream the user picked.
    if (!value.isEmpty())
        audio->setValue(QStringLiteral("currentAudio"), value);
    // Runs for an empty choice as well, although nothing is written in that case, so the
    // adjustment then works with the value the model already holds.
    audio->adjustToCurrentAudio();
}

void VdxAudioTab::on_grabDelayCheckBox_toggled(bool value)
{
    // Switching the option on takes the delay from the current file name at
    // once; switching it off keeps the delay as it stands.
    if (!value)
        return;
    if (AudioModelMediator *audio = audioMediator())
        audio->grabDelayFromFileName();
}

void VdxAudioTab::on_audioInputLineEdit_textChanged(const QString &text)
{
    Q_UNUSED(text)
    AudioModelMediator *audio = audioMediator();
    // Without the grabDelay option a new file name leaves the delay untouched.
    if (!audio || !audio->getBool(QStringLiteral("grabDelay")))
        return;
    if (!audio->isUpdating()) {
        audio->grabDelayFromFileName();
        return;
    }
    // The text is only ever set by the mediator, which refuses writes while
    // it updates widgets: the delay is taken once the update is over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The mediator is looked up again because it may have been replaced or removed before
            // the queued call runs. The tab is the context object, so Qt discards the call if the
            // tab is destroyed first.
            if (AudioModelMediator *later = audioMediator())
                later->grabDelayFromFileName();
        },
        Qt::QueuedConnection);
}

// ------------------------------------------------------------ missing tools

void VdxAudioTab::setField(const QString &field, bool value)
{
    // This helper and the two after it do nothing without a mediator, so removeEncoder can call
    // them without a check of its own.
    if (m_mediator)
        m_mediator->setValue(field, value);
}

void VdxAudioTab::disableField(const QString &field)
{
    if (m_mediator)
        m_mediator->setEnabled(field, false);
}

void VdxAudioTab::skipFields(const QStringList &fields)
{
    if (!m_mediator)
        return;
    for (const QString &field : fields)
        m_mediator->addSkippedField(field);
}

// Removes one tool's choice, selected by exact name; a name matching no branch only leaves the
// message. Run before init, it still deletes the widgets, but the field changes are lost because
// the helpers have no mediator to write to.
void VdxAudioTab::removeEncoder(const QString &name)
{
    sendMessage(GUI, QLatin1String("audio tab remove") + name);
    // The reference isn't const because deleteWidget sets the form's own pointer to null. That is
    // what registerWidgets tests, and it makes a second call for the same tool harmless, since
    // deleting null does nothing.
    Ui::VdxAudioTabClass &ui = *m_ui;
    if (name == QLatin1String("neroAacEnc")) {
        skipFields({QStringLiteral("useNeroAAC")});
        // The option is switched off in the model before its check box is deleted; otherwise it
        // could stay on with no widget left to switch it off.
        setField(QStringLiteral("useNeroAAC"), false);
        disableField(QStringLiteral("useNeroAAC"));
        setField(QStringLiteral("neroAvailable"), false);
        deleteWidget(ui.neroAACCheckBox);
    } else if (name == QLatin1String("faac")) {
        skipFields({QStringLiteral("useFaac")});
        setField(QStringLiteral("useFaac"), false);
        disableField(QStringLiteral("useFaac"));
        setField(QStringLiteral("faacAvailable"), false);
        deleteWidget(ui.faacCheckBox);
    } else if (name == QLatin1String("fdkaac")) {
        skipFields({QStringLiteral("useFDKAac")});
        setField(QStringLiteral("useFDKAac"), false);
        disableField(QStringLiteral("useFDKAac"));
        setField(QStringLiteral("fdkAvailable"), false);
        deleteWidget(ui.fdkaacCheckBox);
    } else if (name == QLatin1String("qaacAndFhgAac")) {
        skipFields({QStringLiteral("aacBitrateStack")});
        // The combined name runs the branches of both tools, so each one's fields and check box
        // are handled in a single place.
        removeEncoder(QStringLiteral("qaac"));
        removeEncoder(QStringLiteral("fhgaacenc"));
    } else if (name == QLatin1String("qaac")) {
        skipFields({QStringLiteral("useQaac"), QStringLiteral("qaacBitrateMode")});
        setField(QStringLiteral("useQaac"), false);
        disableField(QStringLiteral("useQaac"));
        setField(QStringLiteral("qaacAvailable"), false);
        // Only the check box is deleted. The combo box for the bit rate mode stays in the form,
        // and its pointer stays valid.
        deleteWidget(ui.qaacCheckBox);
    } else if (name == QLatin1String("fhgaacenc")) {
        setField(QStringLiteral("useFhgAac"), false);
        disableField(QStringLiteral("useFhgAac"));
        // The bit rate stack stays bound: its last page is opus's bit rate,
        // which must show whether fhgaacenc is there or not.
        skipFields({QStringLiteral("useFhgAac"), QStringLiteral("fhgaacStack"), QStringLiteral("fhgBitrateMode"),
                    QStringLiteral("fhgVbrMode")});
        setField(QStringLiteral("fhgAvailable"), false);
        deleteWidget(ui.fhgAacCheckBox);
    } else if (name == QLatin1String("aften")) {
        skipFields({QStringLiteral("useAften")});
        setField(QStringLiteral("useAften"), false);
        setField(QStringLiteral("aftenAvailable"), false);
        deleteWidget(ui.aftenCheckBox);
    } else if (name == QLatin1String("lame")) {
        skipFields({QStringLiteral("useLame")});
        setField(QStringLiteral("useLame"), false);
        disableField(QStringLiteral("useLame"));
        deleteWidget(ui.lameCheckBox);
    } else if (name == QLatin1String("flaccl")) {
        skipFields({QStringLiteral("useFlacCL"), QStringLiteral("setFlacCLType"), QStringLiteral("setFlacCLPlatform"),
                    QStringLiteral("flacclCpuThreads"), QStringLiteral("flacclOpenCLType"),
                    QStringLiteral("flacclOpenCLPlatform")});
        setField(QStringLiteral("useFlacCL"), false);
        disableField(QStringLiteral("useFlacCL"));
        // The label goes together with the spin box because both are bound to flacclCpuThreads;
        // left alone, it would describe an input that no longer exists.
        deleteWidget(ui.flacCpuLabel);
        deleteWidget(ui.flacclOpenCLPlatformComboBox);
        deleteWidget(ui.flacclCpuThreadsSpinBox);
        deleteWidget(ui.useFlacCLCheckBox);
        deleteWidget(ui.setFlacCLTypeCheckBox);
        deleteWidget(ui.flacclOpenCLTypeComboBox);
        deleteWidget(ui.setFlacCLPlatformCheckBox);
    }

    // A second chain, separate from the one above, for names that have no widget of their own to
    // delete. Here only the availability flag in the model changes.
    if (name == QLatin1String("aac"))
        setField(QStringLiteral("aacAvailable"), false);
    else if (name == QLatin1String("vorbis"))
        setField(QStringLiteral("oggAvailable"), false);
    else if (name == QLatin1String("dcaenc"))
        setField(QStringLiteral("dcaAvailable"), false);
    else if (name == QLatin1String("opusenc"))
        setField(QStringLiteral("opusAvailable"), false);
}
