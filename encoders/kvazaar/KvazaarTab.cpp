/*
 * Builds the Kvazaar settings page, ties its widgets to model fields through a mediator and serves
 * the profile and matrix file buttons. The constructor builds the form; init has to follow, since
 * it takes the mediator, registers the bindings and then refreshes the page. The profile slots
 * read the profile name from the combo box and hand it to shared helpers. m_homeFolder is the root
 * of the profile path and the starting folder of the matrix file dialog.
 */
#include "encoders/kvazaar/KvazaarTab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"

#include "ui_KvazaarTab.h"

#include <QDir>

namespace {
// Serves both as the last part of the profile path and as the name given to the load and save
// helpers. Changing it would point the tab at another folder and leave saved profiles behind.
const QString encoderName = QStringLiteral("Kvazaar");
}

KvazaarTab::KvazaarTab(QWidget *parent, const QString &homeFolder)
    : VideoTab(parent)
    , m_homeFolder(homeFolder)
{
    // Set before the form is built, because Qt's generated setupUi names the widget only if it has
    // no name yet.
    setObjectName(QStringLiteral("KvazaarTab"));
    // Inside a constructor this virtual call runs this class's setupUi, even if a subclass
    // overrides it.
    setupUi();
}

// Defaulted here, where the generated form class is complete; the header only declares it, and
// unique_ptr needs the full type to delete it.
KvazaarTab::~KvazaarTab() = default;

void KvazaarTab::setupUi()
{
    m_ui = std::make_unique<Ui::KvazaarTabClass>();
    // Qt's generated code also connects the on_..._clicked slots by name, so a button renamed in
    // the form loses its slot without a compile error.
    m_ui->setupUi(this);
    m_ui->kvazaarTabWidget->setCurrentIndex(0);
}

void KvazaarTab::init(ModelGuiMediator *mediator)
{
    if (!takeMediator(mediator))
        return;
    // The frame size and count follow the current input, never a profile.
    m_mediator->excludeFields(
        {QStringLiteral("videoWidth"), QStringLiteral("videoHeight"), QStringLiteral("videoFramecount")});
    sendMessage(GUI, QStringLiteral("Connected KvazaarTab to mediator,..."));
    const Ui::KvazaarTabClass &ui = *m_ui;
    // The names must match those added in KvazaarModel::initFields; they are plain text that the
    // compiler can't check. A field may have several widgets, as beta has its label and its spin
    // box.
    const QList<QPair<const char *, QWidget *>> bindings{
        {"quantizer", ui.quantizerSpinBox},
        {"interPeriode", ui.interPeriodeSpinBox},
        {"useDeblocking", ui.deblockingCheckBox},
        {"beta", ui.betaLabel},
        {"beta", ui.betaSpinBox},
        {"tc", ui.tcLabel},
        {"tc", ui.tcSpinBox},
        {"useSao", ui.saoCheckBox},
        {"useAUD", ui.audCheckBox},
        {"videoUsabilityInformation", ui.vuiGroupBox},
        {"vuiOverscan", ui.vuiOverScanCheckBox},
        {"vuiOverscanValue", ui.vuiOverScanComboBox},
        {"vuiVideoFormat", ui.vuiVideoFormatCheckBox},
        {"vuiVideoFormatValue", ui.vuiVideoFormatComboBox},
        {"vuiRange", ui.vuiRangeCheckBox},
        {"vuiRangeValue", ui.vuiRangeComboBox},
        {"vuiColorPrimes", ui.vuiColorPrimesCheckBox},
        {"vuiColorPrimesValue", ui.vuiColorPrimesComboBox},
        {"vuiTransfer", ui.vuiTransferCheckBox},
        {"vuiTransferValue", ui.vuiTransferComboBox},
        {"vuiColorMatrix", ui.vuiColorMatrixCheckBox},
        {"vuiColorMatrixValue", ui.vuiColorMatrixComboBox},
        {"vuiChromaLocation", ui.vuiChromaLocCheckBox},
        {"vuiChromaLocationValue", ui.vuiChromaLocSpinBox},
        {"adjustVUIColorMatrixToInput", ui.cmAdjustToInputCheckBox},
        {"adjustVUIColorTransferToInput", ui.cmAdjustToTransferCheckBox},
        {"adjustVUIColorPrimesToInput", ui.cmAdjustToPrimesCheckBox},
        {"maxReferences", ui.maxRefLcdNumber},
        {"maxReferences", ui.refHorizontalSlider},
        {"customQuantizerMatrix", ui.custMatLineEdit},
        {"customQuantizerMatrix", ui.custMatPushButton},
        {"minimizeCommandLine", ui.minimizeCLCheckBox},
    };
    for (const auto &binding : bindings)
        addUiElementForField(QLatin1String(binding.first), binding.second);
    // Comes last, so that the widgets bound just above are part of the refresh.
    m_mediator->updateCompleteUI();
}

void KvazaarTab::setIcons()
{
    applyButtonIcons({{m_ui->kvazaarLoadVideoProfilePushButton, QStringLiteral(":/resources/buttons/load.png")},
                      {m_ui->kvazaarDeleteVideoProfilePushButton, QStringLiteral(":/resources/buttons/remove.png")},
                      {m_ui->kvazaarSaveVideoProfilePushButton, QStringLiteral(":/resources/buttons/add.png")},
                      {m_ui->kvazaarSamePushButton, QStringLiteral(":/resources/buttons/saveSame.png")},
                      {m_ui->custMatPushButton, QStringLiteral(":/resources/buttons/load.png")}});
}

QString KvazaarTab::getProfilePath()
{
    QString path = m_homeFolder;
    for (const QString &part : {QStringLiteral("profiles"), QStringLiteral("video"), encoderName}) {
        // The separator goes only between parts. A home of "data" gives
        // data/profiles/video/Kvazaar with the platform's separator, and an empty home gives a
        // relative path without a leading one.
        if (!path.isEmpty())
            path += QDir::separator();
        path += part;
    }
    return path;
}

void KvazaarTab::refreshVideoProfiles()
{
    fillProfileList(m_ui->kvazaarProfileComboBox);
}

void KvazaarTab::loadVideoProfile(const QString &name)
{
    loadProfile(name, encoderName);
}

void KvazaarTab::on_kvazaarLoadVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_kvazaarLoadVideoProfilePushButton_clicked"));
    loadVideoProfile(m_ui->kvazaarProfileComboBox->currentText());
}

void KvazaarTab::on_kvazaarSaveVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_kvazaarSaveVideoProfilePushButton_clicked"));
    saveVideoProfile(false);
}

void KvazaarTab::on_kvazaarSamePushButton_clicked()
{
    saveVideoProfile(true);
}

void KvazaarTab::saveVideoProfile(bool saveSame)
{
    // With an empty home the profile path would be relative to the working directory, so saving
    // stops with an error instead.
    if (m_homeFolder.isEmpty()) {
        sendMessage(ERROR, tr("Empty homeDir, can't work with an empty home directory"));
        return;
    }
    saveProfile(saveSame, m_homeFolder, m_ui->kvazaarProfileComboBox->currentText(), encoderName, m_mediator);
}

void KvazaarTab::on_kvazaarDeleteVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_kvazaarDeleteVideoProfilePushButton_clicked"));
    deleteProfile(m_ui->kvazaarProfileComboBox->currentText());
}

void KvazaarTab::on_custMatPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_custMatPushButton_clicked"));
    const QString file = presenter()->getOpenFileName(this, tr("Select matrix file"), m_homeFolder,
                                                      tr("CustomMatrix") + QLatin1String(" (*.cm)"));
    // An empty file name leaves the current matrix setting as it was, and without a mediator there
    // is nowhere to store a new one.
    if (file.isEmpty() || !m_mediator)
        return;
    // Goes through the mediator rather than straight into the line edit, so that the setting
    // changes and not just the shown text.
    m_mediator->setValue(QStringLiteral("customQuantizerMatrix"), file);
}
