#include "gui/simplemode/SimpleModeTab.h"

#include "ui_SimpleModeTab.h"

#include "core/gui/ButtonIcons.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "gui/simplemode/VdxContainerTreeWidget.h"
#include "input/maintab/VdxMainTab.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SimpleModeTab::SimpleModeTab(QWidget *parent)
    : VdxTabWidget(parent)
{
    setObjectName(QStringLiteral("SimpleModeTab"));
    setupUi();
}

SimpleModeTab::~SimpleModeTab()
{
    delete ui;
}

void SimpleModeTab::setupUi()
{
    // The form is built once; a second call only renews the drop connection.
    if (!ui) {
        ui = new Ui::SimpleModeTabClass;
        ui->setupUi(this);
        // Beside "Add to Queue", as on the main tab; hidden until it speaks.
        m_queueNotice = new QLabel(this);
        m_queueNotice->setObjectName(QStringLiteral("queueNoticeLabel"));
        m_queueNotice->setTextFormat(Qt::PlainText);
        // A long text wraps rather than making the window wider.
        m_queueNotice->setMinimumWidth(120);
        m_queueNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_queueNotice->hide();
        ui->outputLayout->insertWidget(ui->outputLayout->indexOf(ui->addToQueuePushButton), m_queueNotice);
    }
    checkedConnect(ui->inputLineEdit, SIGNAL(droppedInput(QString)), this, SLOT(setDragAndDropInput(QString)),
                   Qt::UniqueConnection);
    ui->inputLineEdit->acceptDrops(true);
}

void SimpleModeTab::showQueueNotice(const QString &text, bool problem)
{
    showNotice(m_queueNotice, text, problem);
}

void SimpleModeTab::showQueueNotice(const QString &lead, const QStringList &items, bool problem)
{
    showNotice(m_queueNotice, lead, items, problem);
}

void SimpleModeTab::init(ModelGuiMediator *mediator)
{
    if (!takeMediator(mediator))
        return;
    // The input tab's own state (current input, selections, tool paths,
    // analysis options) never goes into defaults or profiles.
    m_mediator->excludeFields(
        {QStringLiteral("currentAudioTitle"), QStringLiteral("currentVideoTitle"),
         QStringLiteral("currentSourceTitle"), QStringLiteral("currentChapterEnd"),
         QStringLiteral("currentChapterStart"), QStringLiteral("currentSubtitleTitle"),
         QStringLiteral("currentContainer"), QStringLiteral("selectionStart"), QStringLiteral("output"),
         QStringLiteral("input"), QStringLiteral("stretchLabel"), QStringLiteral("cutStartTime"),
         QStringLiteral("frameCount"), QStringLiteral("selectionEnd"), QStringLiteral("vfwDecoders"),
         QStringLiteral("videoAngle"), QStringLiteral("restrictStack"), QStringLiteral("cutEndTime"),
         QStringLiteral("speedLabel"), QStringLiteral("onlySupportInputExtensions"),
         QStringLiteral("ignoreInputExtensions"), QStringLiteral("interlaceCheck"),
         QStringLiteral("subtitlePassthroughAll"), QStringLiteral("tools_clipmeter"), QStringLiteral("tools_MP4Box"),
         QStringLiteral("tempToOutputPath"), QStringLiteral("tempPath"), QStringLiteral("tools_mediainfo"),
         QStringLiteral("tools_lsdvd"), QStringLiteral("tools_framecounter"), QStringLiteral("tools_ffmpeg"),
         QStringLiteral("tools_mkvmerge"), QStringLiteral("tools_mkvinfo"), QStringLiteral("tools_mkvextract"),
         QStringLiteral("tools_mencoder"), QStringLiteral("tools_vStripFree"), QStringLiteral("tools_tsMuxeR"),
         QStringLiteral("tools_mplayer"), QStringLiteral("tools_mp4fpsmod"), QStringLiteral("defaultInputDir"),
         QStringLiteral("defaultOutputDir"), QStringLiteral("outputToInputPath"),
         QStringLiteral("ffmpegHasLibBluray"), QStringLiteral("tools_flvextractcl"), QStringLiteral("currentVTS"),
         QStringLiteral("chapter_Queue"), QStringLiteral("ignoreEntriesWithMoreThanAudio"),
         QStringLiteral("defaultContainer"), QStringLiteral("ignoreMpls"),
         QStringLiteral("ignoreEntriesWithLessThanVideo"), QStringLiteral("ignoreEntriesBelow"),
         QStringLiteral("ignoreEntriesWithMoreThanVideo"), QStringLiteral("ignoreEntriesWithLessThanAudio"),
         QStringLiteral("mplayerHasLibBluray"), QStringLiteral("analyseMPLSwithMediaInfo"),
         QStringLiteral("cutkeyStart"), QStringLiteral("ignoreEntriesWithLessThanMB"),
         QStringLiteral("ignoreEntriesWithMoreThanMB")});
    // Typed text is taken as on the main tab; placed before the binding
    // reads it.
    connect(ui->outputLineEdit, &QLineEdit::editingFinished, this,
            [this] { VdxMainTab::placeTypedOutput(ui->outputLineEdit, m_mediator, QString()); });
    registerFields();
}

void SimpleModeTab::registerFields()
{
    sendMessage(GUI, QStringLiteral("Connecting SimpleModeTab to mediator,..."));
    addUiElementForField(QStringLiteral("input"), ui->inputLineEdit);
    addUiElementForField(QStringLiteral("output"), ui->outputLineEdit);
    addUiElementForField(QStringLiteral("BluraySupport"), ui->bluraySupportCheckBox);
    addUiElementForField(QStringLiteral("DVDSupport"), ui->dvdInputCheckBox);
    addUiElementForField(QStringLiteral("generateOutputName"), ui->autoOutputCheckBox);
    // The widgets start from what the model holds.
    m_mediator->updateCompleteUI();
}

void SimpleModeTab::updateInputButton(bool dvdInput)
{
    const bool dvd = m_mediator && m_mediator->getBool(QStringLiteral("DVDSupport"));
    const bool bluray = m_mediator && m_mediator->getBool(QStringLiteral("BluraySupport"));
    QString toolTip;
    if (dvd)
        toolTip = htmlBold(tr("DVD Input):")) + QLatin1String("<br/>")
                  + tr("Select the VTS_VIDEO folder of your DVD (on hdd).");
    else if (bluray)
        toolTip = htmlBold(tr("Blu-ray Input):")) + QLatin1String("<br/>")
                  + tr("Select the PLAYLIST folder of your Blu-ray (on hdd).");
    else
        toolTip = htmlBold(tr("File Input):")) + QLatin1String("<br/>")
                  + tr("Select the audio/video file(s) you like to process with Vidrax.");
    ui->inputPushButton->setToolTip(toolTip);
    if (m_iconsDisabled)
        return;
    // The icon follows the argument: while the DVD box is being ticked the
    // model does not know it yet.
    const QString image = dvdInput ? QStringLiteral("dvdInput.png")
                          : bluray ? QStringLiteral("bluRayInput.png")
                                   : QStringLiteral("inputFile.png");
    applyFontSize(ui->inputPushButton, toolTipFontSize());
    if (m_mediator)
        m_mediator->setButtonIcon(ui->inputPushButton, ButtonIcons::icon(image), 1.0, 1.0);
}

void SimpleModeTab::setIcons()
{
    if (m_iconsDisabled)
        return;
    updateInputButton(m_mediator && m_mediator->getBool(QStringLiteral("DVDSupport")));
    if (m_mediator) {
        ButtonIcons::showBesideText(ui->addToQueuePushButton, ButtonIcons::icon(QStringLiteral("addToQueue.png")));
        m_mediator->setButtonIcon(ui->outputPushButton, ButtonIcons::icon(QStringLiteral("outputFile.png")), 1.0,
                                  1.0);
        m_mediator->setButtonIcon(ui->donatePushButton, ButtonIcons::icon(QStringLiteral("paypal-button.png")),
                                  1.0, 1.0);
    }
    if (ui->donatePushButton) {
        ui->donatePushButton->setFlat(true);
        ui->donatePushButton->setFixedSize(ui->donatePushButton->minimumSizeHint());
    }
}

void SimpleModeTab::setHomeDir(const QString &folder)
{
    m_homeDir = folder;
    refreshVideoProfiles();
    refreshAudioProfiles();
}

void SimpleModeTab::removeDonateButton()
{
    delete ui->donatePushButton;
    ui->donatePushButton = nullptr;
}

VdxContainerTreeWidget *SimpleModeTab::containerTree() const
{
    return ui->containerTreeWidget;
}

void SimpleModeTab::setContainers(QList<ContainerNode *> *containers)
{
    ui->containerTreeWidget->clear();
    if (!containers)
        return;
    for (ContainerNode *container : *containers)
        ui->containerTreeWidget->addContainer(container);
}

void SimpleModeTab::refreshVideoProfiles()
{
    ui->containerTreeWidget->setVideoProfiles(m_homeDir);
}

void SimpleModeTab::refreshAudioProfiles()
{
    ui->containerTreeWidget->setAudioProfiles(m_homeDir);
}

void SimpleModeTab::setDragAndDropInput(const QString &input)
{
    emit simpleInput(nativeSeparatorInputs(input));
}

void SimpleModeTab::on_inputPushButton_clicked()
{
    ui->containerTreeWidget->clear();
    emit simpleInputPushButtonClicked();
}

void SimpleModeTab::on_outputPushButton_clicked()
{
    emit simpleSetOutputClicked();
}

void SimpleModeTab::on_dvdInputCheckBox_toggled(bool state)
{
    ui->containerTreeWidget->clear();
    updateInputButton(state);
    emit simpledModeDVDInput(state);
}

void SimpleModeTab::on_bluraySupportCheckBox_toggled(bool state)
{
    ui->containerTreeWidget->clear();
    emit simpledModeBluRayInput(state);
    // Blu-ray and DVD input exclude each other.
    ui->containerTreeWidget->clear();
    updateInputButton(false);
    emit simpledModeDVDInput(false);
}

void SimpleModeTab::on_addToQueuePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("Add job to queue,..."));
    emit addJobToQueue();
}
