// The input tab's construction, form, texts, icons, small selection slots,
// log pane, progress bar and donate button.

#include "input/maintab/VdxMainTab.h"

#include "core/helpers/ProgramFiles.h"

#include "core/CommandText.h"
#include "core/gui/ButtonIcons.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ToolTable.h"
#include "input/analysers/FfmpegAnalyser.h"
#include "input/collectors/DVDTitleSelector.h"
#include "input/collectors/VdxInfoCollector.h"
#include "input/maintab/InputStatisticsView.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"

#include "ui_VdxMainTab.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QUrl>

namespace {

const QString donationAddress = QStringLiteral("https://www.paypal.com/donate");

} // namespace

VdxMainTab::VdxMainTab(QWidget *parent, InputStatisticsView *stats)
    : VdxTabWidget(parent)
    , m_avStats(stats)
{
    setObjectName(QStringLiteral("VdxMainTab"));
    setupUi();
    // What the program extracts for the queue is its own until a job takes
    // it; what no job took goes when the input is closed or the program ends.
    connect(this, &VdxMainTab::addToSubtitleQueue, this, [this](const QString &path) {
        if (ProgramFiles::contains(path) && !m_queueExtractions.contains(path))
            m_queueExtractions << path;
    });
}

VdxMainTab::~VdxMainTab()
{
    // The collector and the playlist scan are children: nothing they send
    // while they are taken down may reach the half-destroyed tab.
    if (m_vdxInfoCollector)
        disconnect(m_vdxInfoCollector, nullptr, this, nullptr);
    if (m_mplsAnalyser)
        disconnect(m_mplsAnalyser, nullptr, this, nullptr);
    for (SubtitleExtraction *extractor : {m_subtitleExtractor.data(), m_titleSubtitleExtractor.data()}) {
        if (extractor)
            disconnect(extractor, nullptr, this, nullptr);
    }
    unlockGui();
    discardUntakenExtractions();
    delete ui;
}

void VdxMainTab::discardUntakenExtractions()
{
    for (const QString &path : qAsConst(m_queueExtractions)) {
        QStringList files{path};
        // A VobSub pair goes together.
        if (path.endsWith(QLatin1String(".idx"), Qt::CaseInsensitive))
            files << path.left(path.size() - 4) + QStringLiteral(".sub");
        for (const QString &file : qAsConst(files)) {
            // A job that takes the file owns it now; a file changed since it
            // was written is no longer the program's.
            if (!ProgramFiles::contains(file) || ProgramFiles::isClaimed(file))
                continue;
            if (QFile::remove(file)) {
                ProgramFiles::remove(file);
                sendMessage(GUI, QStringLiteral("removed an extracted subtitle no job took"), file);
            }
        }
    }
    m_queueExtractions.clear();
}

namespace {

// The help of the video choice names the choices the box offers, so a build
// without an encoder does not speak of it; fontSize > 0 is the tool tips' size.
void followVideoChoices(QComboBox *box, int fontSize)
{
    QStringList encoders;
    bool passthrough = false;
    bool ignore = false;
    for (int i = 0; i < box->count(); ++i) {
        const QString choice = box->itemText(i);
        if (choice == MainTabModel::translated("passthrough"))
            passthrough = true;
        else if (choice == MainTabModel::translated("ignore"))
            ignore = true;
        else
            encoders << choice.toHtmlEscaped();
    }
    QStringList parts;
    if (encoders.size() == 1)
        parts << VdxMainTab::tr("%1 activates its encoder tab").arg(encoders.first());
    else if (!encoders.isEmpty())
        parts << VdxMainTab::tr("%1 and %2 each activate their encoder tab")
                     .arg(encoders.mid(0, encoders.size() - 1).join(QStringLiteral(", ")), encoders.last());
    if (passthrough)
        parts << VdxMainTab::tr("passthrough copies the video without re-encoding");
    if (ignore)
        parts << VdxMainTab::tr("ignore processes no video (audio-only output)");
    QString tip = QStringLiteral("<html><head/><body><p><span style=\" font-weight:600;\">")
                  + VdxMainTab::tr("Video handling:") + QStringLiteral("</span><br/>")
                  + parts.join(QStringLiteral("; ")) + QStringLiteral(".</p></body></html>");
    if (fontSize > 0)
        withToolTipFontSize(tip, fontSize);
    box->setToolTip(tip);
}

} // namespace

void VdxMainTab::setupUi()
{
    if (!ui) {
        ui = new Ui::VdxMainTabClass;
        ui->setupUi(this);
        // The progress page shows the bar alone.
        delete ui->progressLabel;
        ui->progressLabel = nullptr;
        // Speaks only when "Add to Queue" has something to say.
        ui->queueNoticeLabel->hide();
        // Shown while a job runs (setProgress), in a room that stays.
        QSizePolicy barPolicy = ui->codingProgressBar->sizePolicy();
        barPolicy.setRetainSizeWhenHidden(true);
        ui->codingProgressBar->setSizePolicy(barPolicy);
        ui->codingProgressBar->hide();
        retranslateUi();
    }
    m_dvdTitleSelector = std::make_unique<DVDTitleSelector>();
    if (m_avStats) {
        m_avStats->setInputs(&m_inputs);
        if (QWidget *panel = m_avStats->widget())
            ui->avframe->layout()->addWidget(panel);
    }
    // The log pane shows outside text (file names, tool output); a link in it
    // must never open anything.
    ui->logTextBrowser->setOpenLinks(false);
    ui->logTextBrowser->setOpenExternalLinks(false);
    createLogMenu();
    checkedConnect(ui->inputLineEdit, SIGNAL(droppedInput(QString)), this, SLOT(setDragAndDropInput(QString)));
    // The box is filled again whenever the choices or the choice change.
    const QAbstractItemModel *choices = ui->videoHandlingComboBox->model();
    const auto follow = [this] { followVideoChoices(ui->videoHandlingComboBox, toolTipFontSize()); };
    connect(choices, &QAbstractItemModel::rowsInserted, this, follow);
    connect(choices, &QAbstractItemModel::rowsRemoved, this, follow);
    connect(choices, &QAbstractItemModel::modelReset, this, follow);
    ui->inputLineEdit->acceptDrops(true);
    // The field only shows the inputs: it takes no focus (and no typing)
    // and says how it is filled.
    ui->inputLineEdit->setFocusPolicy(Qt::NoFocus);
    ui->inputLineEdit->setPlaceholderText(tr("Click \"Input File\" to open an input, or drop files here"));
    m_inputToolTip = ui->inputLineEdit->toolTip();
    connect(ui->inputLineEdit, &QLineEdit::textChanged, this, &VdxMainTab::showInputsAsList);
    m_outputToolTip = ui->outputLineEdit->toolTip();
    m_outputFocus = ui->outputLineEdit->focusPolicy();
    connect(ui->outputLineEdit, &QLineEdit::textChanged, this, &VdxMainTab::showOutputsAsList);
    checkedConnect(ProgressDispatcher::instance(), SIGNAL(progressSignal(int, QString)), this,
                   SLOT(setProgress(int, QString)));
    setFocus();
    adjustSize();
}

void VdxMainTab::showInputsAsList(const QString &text)
{
    showAsList(ui->inputLineEdit, text, m_inputToolTip, tr("%n inputs: %1", "", listLength(text)));
}

void VdxMainTab::showOutputsAsList(const QString &text)
{
    // The summary is no path: while it shows, the field takes no focus, so
    // leaving it never writes the summary back as the output.
    // What the user is typing stays as typed.
    if (ui->outputLineEdit->hasFocus())
        return;
    const bool several = listLength(text) > 1;
    if (!m_showingList)
        ui->outputLineEdit->setFocusPolicy(several ? Qt::NoFocus : m_outputFocus);
    showAsList(ui->outputLineEdit, text, m_outputToolTip, tr("%n outputs: %1", "", listLength(text)));
}

int VdxMainTab::listLength(const QString &text)
{
    return int(text.split(QStringLiteral(" :*: "), Qt::SkipEmptyParts).size());
}

void VdxMainTab::showAsList(QLineEdit *field, const QString &text, const QString &toolTip, const QString &summary)
{
    // Several paths travel as one text joined by " :*: "; the field names
    // them, and its tool tip lists them one a line. The model keeps the text.
    const QString separator = QStringLiteral(" :*: ");
    if (m_showingList)
        return;
    if (!text.contains(separator)) {
        field->setToolTip(toolTip);
        return;
    }
    const QStringList paths = text.split(separator, Qt::SkipEmptyParts);
    QStringList names;
    QStringList lines;
    for (const QString &path : paths) {
        names << QFileInfo(path).fileName();
        lines << QDir::toNativeSeparators(path).toHtmlEscaped();
    }
    field->setToolTip(QStringLiteral("<p>") + lines.join(QStringLiteral("<br/>")) + QStringLiteral("</p>") + toolTip);
    m_showingList = true;
    field->setText(summary.arg(names.join(QStringLiteral(", "))));
    m_showingList = false;
}

void VdxMainTab::retranslateUi()
{
    // The form's texts include those of the removed progress label and
    // donate button: they go to stand-ins.
    QPushButton donateStandIn;
    QLabel progressStandIn;
    const bool donateRemoved = !ui->donatePushButton;
    if (donateRemoved)
        ui->donatePushButton = &donateStandIn;
    ui->progressLabel = &progressStandIn;
    ui->retranslateUi(this);
    ui->progressLabel = nullptr;
    if (donateRemoved)
        ui->donatePushButton = nullptr;
    followVideoChoices(ui->videoHandlingComboBox, toolTipFontSize());
}


void VdxMainTab::init(ModelGuiMediator *mediator)
{
    if (!takeMediator(mediator))
        return;
    m_mainMediator = qobject_cast<MainTabMediator *>(mediator);
    QStringList excluded{
        QStringLiteral("currentSourceTitle"), QStringLiteral("currentVideoTitle"),
        QStringLiteral("currentAudioTitle"), QStringLiteral("currentSubtitleTitle"),
        QStringLiteral("currentChapterStart"), QStringLiteral("currentChapterEnd"), QStringLiteral("input"),
        QStringLiteral("output"), QStringLiteral("selectionStart"), QStringLiteral("currentContainer"),
        QStringLiteral("selectionEnd"), QStringLiteral("frameCount"), QStringLiteral("cutStartTime"),
        QStringLiteral("stretchLabel"), QStringLiteral("cutEndTime"), QStringLiteral("restrictStack"),
        QStringLiteral("videoAngle"), QStringLiteral("vfwDecoders"), QStringLiteral("ignoreInputExtensions"),
        QStringLiteral("onlySupportInputExtensions"), QStringLiteral("speedLabel"),
        QStringLiteral("subtitlePassthroughAll"), QStringLiteral("interlaceCheck"), QStringLiteral("tempPath"),
        QStringLiteral("tempToOutputPath"), QStringLiteral("outputToInputPath"), QStringLiteral("defaultOutputDir"),
        QStringLiteral("defaultInputDir"), QStringLiteral("chapter_Queue"), QStringLiteral("currentVTS"),
        QStringLiteral("ffmpegHasLibBluray"), QStringLiteral("defaultContainer"),
        QStringLiteral("ignoreEntriesWithMoreThanAudio"), QStringLiteral("ignoreEntriesBelow"),
        QStringLiteral("ignoreEntriesWithLessThanVideo"), QStringLiteral("ignoreMpls"),
        QStringLiteral("ignoreEntriesWithLessThanAudio"), QStringLiteral("ignoreEntriesWithMoreThanVideo"),
        QStringLiteral("cutkeyStart"), QStringLiteral("analyseMPLSwithMediaInfo"),
        QStringLiteral("mplayerHasLibBluray"), QStringLiteral("ignoreEntriesWithMoreThanMB"),
        QStringLiteral("ignoreEntriesWithLessThanMB"), QStringLiteral("dvdNavInsteadOfDVD")};
    // The tool paths the input tab keeps, as the tool table names them.
    for (const ToolTable::Tool *tool : ToolTable::tools()) {
        if (tool->mainTabField)
            excluded << ToolTable::mainTabField(*tool);
    }
    m_mediator->excludeFields(excluded);
    // Before the binding, which takes the text into the model once this has
    // placed it.
    connect(ui->outputLineEdit, &QLineEdit::editingFinished, this, [this] { placeTypedOutput(); });
    connect(ui->outputLineEdit, &QLineEdit::textEdited, this, &VdxMainTab::outputEdited);
    registerUiElements();
    checkedConnect(m_mediator, SIGNAL(selectAudiostream(QString)), this, SLOT(selectAudiostream(QString)));
    checkedConnect(m_mediator, SIGNAL(selectVideostream(int)), this, SLOT(selectVideostream(int)));
    checkedConnect(m_mediator, SIGNAL(selectSubtitle(int)), this, SLOT(selectSubtitle(int)));
    if (VidraxModel *model = m_mediator->model()) {
        connect(model, &VidraxModel::changed, this, [this](const VidraxModel *, const QSet<QString> &changes) {
            if (changes.contains(QStringLiteral("selectionStart")))
                showSelectionRange();
        });
    }
    m_mediator->updateCompleteUI();
    showSelectionRange();
}

void VdxMainTab::showQueueNotice(const QString &text, bool problem)
{
    showNotice(ui->queueNoticeLabel, text, problem);
}

void VdxMainTab::showQueueNotice(const QString &lead, const QStringList &items, bool problem)
{
    showNotice(ui->queueNoticeLabel, lead, items, problem);
}

QString VdxMainTab::queueNotice() const
{
    return ui->queueNoticeLabel->isHidden() ? QString() : ui->queueNoticeLabel->text();
}

void VdxMainTab::showSelectionRange()
{
    // Without an input the range has no times: its placeholders stay the
    // model's, the tab shows nothing in their place.
    const bool known = m_mediator && m_mediator->getString(QStringLiteral("selectionStart"))
                                         != MainTabModel::selectionStartPlaceholder();
    ui->chap3StackedWidget->setCurrentWidget(known ? ui->page_16 : ui->page_17);
}

void VdxMainTab::placeTypedOutput()
{
    placeTypedOutput(ui->outputLineEdit, m_mediator, m_defaultOutputPath);
}

void VdxMainTab::placeTypedOutput(QLineEdit *edit, const ModelGuiMediator *mediator, const QString &fallbackFolder)
{
    // A name typed without a folder is meant for the output folder, not for
    // wherever the program happens to run.
    const QString typed = edit->text().trimmed();
    if (!mediator || typed.isEmpty() || QDir::isAbsolutePath(typed) || typed.contains(CommandText::fieldSeparator()))
        return;
    QString folder = mediator->getString(QStringLiteral("defaultOutputDir"));
    if (folder.isEmpty())
        folder = fallbackFolder;
    if (!folder.isEmpty())
        edit->setText(QDir(folder).filePath(typed));
}

void VdxMainTab::registerUiElements()
{
    const QList<QPair<const char *, QObject *>> bindings{
        {"generateOutputName", ui->autoOutputCheckBox},
        {"currentSourceTitle", ui->currentTitleSpinBox},
        {"currentSourceTitle", ui->TitleLabel},
        {"videoHandling", ui->videoHandlingComboBox},
        {"audioHandling", ui->audioHandlingComboBox},
        {"currentVideoTitle", ui->currentVideoSpinBox},
        {"currentVideoTitle", ui->currentVideoLabel},
        {"currentAudioTitle", ui->currentAudioComboBox},
        {"currentAudioTitle", ui->currentAudioLabel},
        {"currentSubtitleTitle", ui->currentSubtitleComboBox},
        {"currentSubtitleTitle", ui->extractSubsLabel},
        {"currentSubtitleTitle", ui->extractSubtitlePushButton},
        {"currentSubtitleTitle", ui->extractAndAddSubtitlePushButton},
        {"currentChapterStart", ui->fromChapterSpinBox},
        {"currentChapterStart", ui->rangeToLabel},
        {"currentChapterStart", ui->chapterSelectLabel},
        {"currentChapterStart", ui->chapterToLabel},
        {"currentChapterEnd", ui->toChapterSpinBox},
        {"subtitleInPreview", ui->showSubtitlesCheckBox},
        {"DVDSupport", ui->dvdInputCheckBox},
        {"taggingSupport", ui->taggingCheckBox},
        {"subtitleSupport", ui->subtitleSupportCheckBox},
        {"input", ui->inputLineEdit},
        {"output", ui->outputLineEdit},
        {"output", ui->outputPushButton},
        {"selectionStart", ui->selectionStartLabel},
        {"selectionEnd", ui->selectionEndLabel},
        {"generateStructure", ui->structureCheckBox},
        {"targetStructure", ui->stuctureComboBox},
        {"cutStartTime", ui->startTimeEdit},
        {"cutEndTime", ui->endTimeEdit},
        {"cutEndTime", ui->endTimeEdit2},
        {"cutStack", ui->cutStackedWidget},
        {"BluraySupport", ui->bluraySupportCheckBox},
        {"allSubtitles", ui->allSubtitleCheckBox},
        {"restrictStack", ui->restrictStackedWidget},
        {"restrictValue", ui->restrictionsComboBox},
        {"videoAngle", ui->angleSpinBox},
        {"encodeEachTitle", ui->encodeEachTitlePushButton},
        {"cutkeyStart", ui->cutkeyStartComboBox},
    };
    for (const auto &binding : bindings) {
        addUiElementForField(QString::fromLatin1(binding.first), binding.second);
        if (qstrcmp(binding.first, "targetStructure") == 0 && m_avStats) {
            // The panel's labels, where the form lists them.
            if (QLabel *frames = m_avStats->videoFrameCountLabel())
                addUiElementForField(QStringLiteral("frameCount"), frames);
        }
    }
    if (m_avStats) {
        if (QLabel *stretch = m_avStats->stretchLabel())
            addUiElementForField(QStringLiteral("stretchLabel"), stretch);
    }
}

void VdxMainTab::setIcons()
{
    if (m_iconsDisabled) {
        adjustSize();
        return;
    }
    updatePreviewButtonIcon();
    setInputButtonImage();
    if (m_mediator) {
        const QList<QPair<QAbstractButton *, QString>> icons{
            {ui->extractAndAddSubtitlePushButton, QStringLiteral("add.png")},
            {ui->extractSubtitlePushButton, QStringLiteral("extract.png")},
            {ui->encodeEachChapterPushButton, QStringLiteral("queueChapters.png")},
            {ui->encodeEachTitlePushButton, QStringLiteral("queueTitles.png")},
            {ui->applyAvPushButton, QStringLiteral("load.png")},
            {ui->outputPushButton, QStringLiteral("outputFile.png")},
        };
        for (const auto &icon : icons)
            m_mediator->setButtonIcon(icon.first, ButtonIcons::icon(icon.second), 1.0, 1.0);
        ButtonIcons::showBesideText(ui->addToQueuePushButton, ButtonIcons::icon(QStringLiteral("addToQueue.png")));
        ButtonIcons::showBesideText(ui->startQueuePushButton, ButtonIcons::icon(QStringLiteral("startQueue.png")));
        if (!m_donateButtonRemoved && ui->donatePushButton) {
            m_mediator->setButtonIcon(ui->donatePushButton, ButtonIcons::icon(QStringLiteral("paypal-button.png")),
                                      1.0, 1.0);
            ui->donatePushButton->setFlat(true);
            ui->donatePushButton->setFixedSize(ui->donatePushButton->sizeHint());
        }
    }
    adjustSize();
}

// ------------------------------------------------------- selection slots

void VdxMainTab::on_dvdInputCheckBox_toggled(bool checked)
{
    sendMessage(GUI, QStringLiteral("on_dvdInputCheckBox_toggled"), checked);
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("DVDSupport"), checked);
    updateInfoCollector();
    releaseInputs();
    if (m_mediator) {
        if (m_mediator->getBool(QStringLiteral("generateOutputName")))
            m_mediator->setValue(QStringLiteral("output"), QString());
    }
    if (m_avStats)
        m_avStats->resetInfos();
    activateControls(false);
    setInputButtonImage();
    if (m_mediator) {
        m_mediator->setValue(QStringLiteral("selectionStart"), MainTabModel::selectionStartPlaceholder());
        m_mediator->setValue(QStringLiteral("selectionEnd"), MainTabModel::selectionEndPlaceholder());
        m_mediator->setElements(QStringLiteral("currentSubtitleTitle"), QStringList());
    }
    emit currentSubtitle(0);
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("input"), QString());
    const bool bluray = m_mediator && m_mediator->getBool(QStringLiteral("BluraySupport"));
    ui->inputLineEdit->acceptDrops(!checked && !bluray);
    resetAutoRoutineState();
    emit currentContainer(nullptr);
}

void VdxMainTab::on_bluraySupportCheckBox_toggled(bool value)
{
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("BluraySupport"), value);
    on_dvdInputCheckBox_toggled(false);
}

void VdxMainTab::refreshAVCombos(const QStringList &combos)
{
    if (!m_mediator)
        return;
    if (combos.isEmpty()) {
        m_mediator->setValue(QStringLiteral("restrictStack"), 0);
        return;
    }
    m_mediator->setValue(QStringLiteral("restrictStack"), 2);
    ui->avCombosComboBox->clear();
    ui->avCombosComboBox->addItems(combos);
}

void VdxMainTab::on_previewPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_previewPushButton_clicked"));
    emit showPreview(QList<bool>{false, false, false, false});
}

void VdxMainTab::on_currentAudioComboBox_currentIndexChanged(const QString &text)
{
    if (!text.isEmpty() && !m_inputs.isEmpty() && m_currentContainer)
        selectAudiostream(text);
}

void VdxMainTab::on_fromChapterSpinBox_valueChanged(int value)
{
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("currentChapterStart"), value);
    chapterSelectionChanged();
}

void VdxMainTab::on_toChapterSpinBox_valueChanged(int value)
{
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("currentChapterEnd"), value);
    chapterSelectionChanged();
}

void VdxMainTab::chapterSelectionChanged()
{
    if (m_inputs.isEmpty() || !m_currentContainer || !m_mediator)
        return;
    if (m_mainMediator)
        m_mainMediator->adjustChapterSelection(m_currentContainer);
    on_currentAudioComboBox_currentIndexChanged(m_mediator->getString(QStringLiteral("currentAudioTitle")));
    showVideoStatistics(m_mediator->getInt(QStringLiteral("currentVideoTitle")) - 1);
}

void VdxMainTab::selectSubtitle(int index)
{
    sendMessage(GUI, QStringLiteral("selectSubtitle with index"), index);
    if (!m_mediator)
        return;
    if (!m_currentContainer) {
        sendMessage(ERROR, QLatin1String(" -> ") + tr("selectSubtitle called for empty container,..."));
        m_mediator->setElements(QStringLiteral("currentSubtitleTitle"), QStringList());
        return;
    }
    const QStringList choices = m_mediator->getElements(QStringLiteral("currentSubtitleTitle"));
    if (index < 0 || index >= choices.size()) {
        sendMessage(GUI, QStringLiteral(" -> no subtitle entry for index"), index);
        return;
    }
    const QString entry = choices.at(index);
    sendMessage(GUI, QStringLiteral("setting currentSubtitleTitle to"), entry);
    m_mediator->setValue(QStringLiteral("currentSubtitleTitle"), entry);
    sendMessage(GUI, QStringLiteral("emitting subtitle index"), index);
    emit currentSubtitle(index);
}

void VdxMainTab::on_currentSubtitleComboBox_currentIndexChanged(const QString &text)
{
    if (!m_currentContainer || text.isEmpty())
        return;
    const int separator = text.indexOf(QLatin1String(" - "));
    const int number = (separator < 0 ? text : text.left(separator)).trimmed().toInt();
    selectSubtitle(number - 1);
}

// ------------------------------------------------------------ input button

void VdxMainTab::setInputButtonImage()
{
    const bool dvd = m_mediator && m_mediator->getBool(QStringLiteral("DVDSupport"));
    const bool bluray = m_mediator && m_mediator->getBool(QStringLiteral("BluraySupport"));
    QString title;
    QString hint;
    QString icon;
    if (dvd) {
        title = tr("DVD Input");
        hint = tr("Select the VTS_VIDEO folder of your DVD (on hdd).");
        icon = QStringLiteral("dvdInput.png");
    } else if (bluray) {
        title = tr("Blu-ray Input");
        hint = tr("Select the PLAYLIST folder of your Blu-ray (on hdd).");
        icon = QStringLiteral("bluRayInput.png");
    } else {
        title = tr("File Input");
        hint = tr("Select the audio/video file(s) you like to process with Vidrax.");
        icon = QStringLiteral("inputFile.png");
    }
    ui->inputPushButton->setToolTip(htmlBold(title + QLatin1Char(':')) + QLatin1String("<br/>") + hint);
    if (m_iconsDisabled || !m_mediator)
        return;
    applyFontSize(ui->inputPushButton, toolTipFontSize());
    m_mediator->setButtonIcon(ui->inputPushButton, ButtonIcons::icon(icon), 1.0, 1.0);
}

// -------------------------------------------------------------- log pane

void VdxMainTab::createLogMenu()
{
    delete m_logMenu;
    m_logMenu = new QMenu(this);
    m_logMenu->addAction(tr("clear"));
    m_logMenu->addAction(tr("copy to clipboard"));
    checkedConnect(m_logMenu, SIGNAL(triggered(QAction *)), this, SLOT(logAction(QAction *)));
    ui->logTextBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
    checkedConnect(ui->logTextBrowser, SIGNAL(customContextMenuRequested(QPoint)), this,
                   SLOT(showLogContextMenu(QPoint)));
}

void VdxMainTab::showLogContextMenu(const QPoint &point)
{
    m_logMenu->popup(ui->logTextBrowser->mapToGlobal(point));
}

void VdxMainTab::logAction(QAction *action)
{
    if (!action)
        return;
    if (action->text() == tr("clear"))
        clearLog();
    else if (action->text() == tr("copy to clipboard"))
        QApplication::clipboard()->setText(ui->logTextBrowser->toPlainText());
}

void VdxMainTab::clearLog()
{
    ui->logTextBrowser->clear();
}

void VdxMainTab::appendToLog(const QString &message)
{
    ui->logTextBrowser->append(message);
    QScrollBar *bar = ui->logTextBrowser->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void VdxMainTab::connectMessageSource(QObject *source)
{
    checkedConnect(source, SIGNAL(messageSignal(QString)), this, SLOT(appendToLog(QString)));
}

// --------------------------------------------------- progress and donate

void VdxMainTab::setProgress(int percent, const QString &text)
{
    Q_UNUSED(text)
    // Only work under way shows: at rest (nothing runs, or a run that has
    // ended) the bar is empty, without a "0%" or "100%".
    QProgressBar *bar = ui->codingProgressBar;
    const bool underWay = percent > 0 && percent < 100;
    if (underWay)
        bar->setValue(percent);
    else
        bar->reset();
    bar->setTextVisible(underWay);
    // An empty bar at rest reads as a field to fill in: it shows only while
    // a job runs, its room kept so that nothing beside it moves.
    bar->setVisible(underWay);
}

void VdxMainTab::on_donatePushButton_clicked()
{
    QDesktopServices::openUrl(QUrl(donationAddress));
}

void VdxMainTab::hideDonateButton()
{
    m_donateButtonRemoved = true;
    delete ui->donatePushButton;
    ui->donatePushButton = nullptr;
}
