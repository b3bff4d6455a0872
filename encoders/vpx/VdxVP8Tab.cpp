/*
 * Shows the VP8/VP9 settings form and connects its widgets to model fields by name. The
 * constructor builds the form, and init later supplies the mediator, binds the widgets and fills
 * them; until then the form exists without a model behind it. User input then travels through the
 * mediator to the model, and changes made by the logic service come back the same way. The profile
 * buttons pass the name in the combo box to the profile helpers of the base class.
 */
#include "encoders/vpx/VdxVP8Tab.h"

#include "ui_VdxVP8Tab.h"

#include "encoders/vpx/VP8InternalLogicService.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QList>
#include <QPair>

namespace {
// Names the profile area for the path, for loading and for saving. The three must agree, or saved
// profiles would not be found again.
const QString encoderName = QStringLiteral("vp8");
}

VdxVP8Tab::VdxVP8Tab(QWidget *parent, const QString &homeFolder)
    : VideoTab(parent)
    , m_homeFolder(homeFolder)
{
    // m_ui is still null at this point, so the call below takes the branch that builds the form.
    setObjectName(QStringLiteral("VdxVP8Tab"));
    setupUi();
}

// Defined here and not in the header because the unique_ptr needs the complete Ui class to delete
// it, and only this file includes the generated header.
VdxVP8Tab::~VdxVP8Tab() = default;

void VdxVP8Tab::setupUi()
{
    // The form is built once; a later call brings its texts up to date, and
    // the bound widgets get the model's values back.
    if (m_ui) {
        // Setting the texts again can overwrite what bound widgets display, hence the full refresh
        // that follows when a mediator is present.
        m_ui->retranslateUi(this);
        if (m_mediator)
            m_mediator->updateCompleteUI();
    } else {
        m_ui = std::make_unique<Ui::VdxVP8TabClass>();
        m_ui->setupUi(this);
        // Fixed start pages and entries, so the first view does not depend on the page that was
        // open when the form was last saved in the designer.
        m_ui->vp8TabWidget->setCurrentIndex(0);
        m_ui->encodingStackedWidget->setCurrentIndex(0);
        m_ui->tokenStackedWidget->setCurrentIndex(0);
        m_ui->encodingTypComboBox->setCurrentIndex(0);
        m_ui->targetSizeComboBox->setCurrentIndex(0);
    }
    setFocus(Qt::OtherFocusReason);
}

void VdxVP8Tab::init(ModelGuiMediator *mediator)
{
    // When the mediator is not taken, the steps below are skipped and the earlier bindings stay as
    // they are.
    if (!takeMediator(mediator))
        return;
    // Facts of the current input and output, never settings.
    m_mediator->excludeFields({QStringLiteral("main_output"), QStringLiteral("main_defaultOutput"),
                               QStringLiteral("videoHeight"), QStringLiteral("videoWidth"),
                               QStringLiteral("videoFramerate"), QStringLiteral("video_scanorder"),
                               QStringLiteral("pixelAspectRatio"), QStringLiteral("progressiveToInterlace")});
    // The order matters: widgets are bound first, then the mode list is cut to the codec, and the
    // refresh comes last so that it shows the current mode out of the right list.
    registerWidgets();
    adjustEncodingModes();
    m_mediator->updateCompleteUI();
}

void VdxVP8Tab::registerWidgets()
{
    const Ui::VdxVP8TabClass &ui = *m_ui;
    // A list of pairs and not a map, since a field may have several widgets: laginFrames, for
    // example, comes with its spin box and its label. The names are plain strings, so the compiler
    // does not notice a misspelt field.
    const QList<QPair<const char *, QWidget *>> pairs{
        {"encodingTyp", ui.encodingTypComboBox},
        {"bitrate", ui.bitrateSpinBox},
        {"targetSizeMode", ui.targetSizeComboBox},
        {"targetSize", ui.targetSizeDoubleSpinBox},
        {"preferBitrate", ui.bitrateRadioButton},
        {"preferTargetSize", ui.targetSizeRadioButton},
        {"endUsage", ui.vbrOrCbrComboBox},
        {"minRate", ui.minRateSpinBox},
        {"maxRate", ui.maxRateSpinBox},
        {"threads", ui.threadsSpinBox},
        {"maxGopSize", ui.keymaxSpinBox},
        {"minGopSize", ui.keyminSpinBox},
        {"firstPassStatsFile", ui.statsLineEdit},
        {"firstPassStatsFile", ui.statsPushButton},
        {"deadLine", ui.deadlineComboBox},
        {"deadlineValue", ui.deadLineSpinBox},
        {"deadlineValue", ui.deadlineValueLabel},
        {"errorResilient", ui.errorResilientCheckBox},
        {"laginFrames", ui.frameLagSpinBox},
        {"laginFrames", ui.frameLagLabel},
        {"dropFrame", ui.frameDropSpinBox},
        {"spatialResampling", ui.spatialResamplingCheckBox},
        {"maxUpResize", ui.upScaleSpinBox},
        {"maxUpResize", ui.resampleLabel},
        {"maxDownResize", ui.downScaleSpinBox},
        {"maxUpResize", ui.scaleLabel},
        {"profile", ui.profileComboBox},
        {"initialBufferMs", ui.initialBufferSpinBox},
        {"optimalBufferMs", ui.optimalBufferSpinBox},
        {"sizeBufferMs", ui.bufferSizeSpinBox},
        {"undershoot", ui.underShootSpinBox},
        {"biasCBRorVBR", ui.cbrvbrbiasSpinBox},
        {"biasCBRorVBR", ui.cbrOrvbrBiasLabel},
        {"minSection", ui.minSectionSpinBox},
        {"minSection", ui.sectionMinMaxLabel},
        {"maxSection", ui.maxSectionSpinBox},
        {"maxSection", ui.sectionLabel},
        {"cpuUsed", ui.cpuUsedSpinBox},
        {"autoAltRef", ui.autoAltCheckBox},
        {"noiseSensitivity", ui.noiseSpinBox},
        {"sharpness", ui.sharpSpinBox},
        {"staticThreshold", ui.staticThresSpinBox},
        {"tokenParts", ui.tokenComboBox},
        {"tokenParts", ui.tokenPartitionLabel},
        {"arnrMaxFrames", ui.arnrFrameCountSpinBox},
        {"arnrStrength", ui.arnrStrengthSpinBox},
        {"useStereo", ui.stereoCheckBox},
        {"stereoValue", ui.stereoValueComboBox},
        {"codecChoice", ui.codecChoiceComboBox},
        {"qualityLevel", ui.quantLevelSpinBox},
        {"maximumBitrate", ui.maximumBitrateSpinBox},
        {"encodingStack", ui.encodingStackedWidget},
        {"tokenStack", ui.tokenStackedWidget},
        {"tileColumns", ui.tileColumnsSpinBox},
        {"tileRows", ui.tileRowsSpinBox},
        {"frameParallel", ui.parallelDecodeCheckBox},
        {"tune", ui.tuneComboBox},
        {"adaptiveQuantization", ui.adaptiveQuantizationComboBox}};
    for (const auto &pair : pairs)
        addUiElementForField(QLatin1String(pair.first), pair.second);
}

void VdxVP8Tab::adjustEncodingModes()
{
    // Does nothing before init has supplied a mediator. Later codec changes get the same list from
    // the logic service; this call covers the state the model is in when the tab is attached.
    if (m_mediator)
        m_mediator->setElements(QStringLiteral("encodingTyp"),
                                VP8InternalLogicService::encodingModesFor(m_mediator->getString(QStringLiteral("codecChoice"))));
}

void VdxVP8Tab::setIcons()
{
    // The button and resource pairs are handed over together; a new icon button on this form needs
    // an entry here.
    applyButtonIcons({{m_ui->statsPushButton, QStringLiteral(":/resources/buttons/load.png")},
                      {m_ui->vp8LoadVideoProfilePushButton, QStringLiteral(":/resources/buttons/reset.png")},
                      {m_ui->vp8DeleteVideoProfilePushButton, QStringLiteral(":/resources/buttons/remove.png")},
                      {m_ui->vp8SaveVideoProfilePushButton, QStringLiteral(":/resources/buttons/add.png")},
                      {m_ui->saveSamePushButton, QStringLiteral(":/resources/buttons/saveSame.png")}});
}

QString VdxVP8Tab::getProfilePath()
{
    return profileFolder(m_homeFolder, encoderName);
}

void VdxVP8Tab::loadVideoProfile(const QString &name)
{
    loadProfile(name, encoderName);
}

void VdxVP8Tab::refreshVideoProfiles()
{
    fillProfileList(m_ui->vp8ProfileComboBox);
}

void VdxVP8Tab::saveVideoProfile(bool saveSame)
{
    // The flag separates the two save buttons: false for the normal save, true for saveSame. The
    // text of the combo box goes along as the current profile name in both cases.
    saveProfile(saveSame, m_homeFolder, m_ui->vp8ProfileComboBox->currentText(), encoderName, m_mediator);
}

// Qt connects this slot and the ones below by their names when the form is set up, in the pattern
// on_object_signal. Renaming a button in the form or a slot here breaks the link without a compile
// error.
void VdxVP8Tab::on_vp8LoadVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_vp8LoadVideoProfilePushButton_clicked"));
    loadVideoProfile(m_ui->vp8ProfileComboBox->currentText());
}

void VdxVP8Tab::on_vp8SaveVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_vp8SaveVideoProfilePushButton_clicked"));
    saveVideoProfile(false);
}

void VdxVP8Tab::on_vp8DeleteVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_vp8DeleteVideoProfilePushButton_clicked"));
    deleteProfile(m_ui->vp8ProfileComboBox->currentText());
}

void VdxVP8Tab::on_saveSamePushButton_clicked()
{
    saveVideoProfile(true);
}

// The statistics file is the user's own choice here: profiles never set it.
void VdxVP8Tab::on_statsPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_statsPushButton_clicked"));
    if (!m_mediator)
        return;
    // The dialog opens in the folder of the current output, or of the default output while none is
    // set.
    QString start = m_mediator->getString(QStringLiteral("main_output"));
    if (start.isEmpty())
        start = m_mediator->getString(QStringLiteral("main_defaultOutput"));
    QString file = presenter()->getSaveFileName(this, tr("Select statistic file"), getFolder(start),
                                                tr("stats file") + QLatin1String(" (*.stats)"));
    // An empty name means the dialog was cancelled; the earlier choice stays.
    if (file.isEmpty())
        return;
    // A name without the suffix gets it appended, so "pass1" becomes "pass1.stats" and "pass1.log"
    // becomes "pass1.log.stats".
    if (!file.endsWith(QLatin1String(".stats")))
        file += QLatin1String(".stats");
    // Goes through the mediator, so the model stores the path and the bound line edit follows.
    m_mediator->setValue(QStringLiteral("firstPassStatsFile"), file);
}
