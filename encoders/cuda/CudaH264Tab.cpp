/*
 * Builds the CUDA H.264 settings page, ties its widgets to model fields through a mediator, and
 * passes profile actions on to helpers of the base tab. The widgets exist once the constructor has
 * run, so init can bind them directly. The profile buttons take the profile name from one combo
 * box, which init fills as its last step.
 */
#include "encoders/cuda/CudaH264Tab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/messaging/Messaging.h"
#include "ui_CudaH264Tab.h"

#include <QDir>

namespace {

// Folder, loading and saving share this one name, so a profile saved here is looked for in the
// same place later.
const QString encoderName = QStringLiteral("cudaH264");

} // namespace

CudaH264Tab::CudaH264Tab(QWidget *parent, const QString &homeDir)
    : VideoTab(parent)
    , m_homeDir(homeDir)
{
    setObjectName(QStringLiteral("CudaH264Tab"));
    // Inside the constructor this virtual call resolves to this class's own version.
    setupUi();
}

CudaH264Tab::~CudaH264Tab() = default;

void CudaH264Tab::setupUi()
{
    // A second call stops here; running the generated setup again would put a second set of
    // widgets on the page.
    if (m_ui)
        return;
    m_ui = std::make_unique<Ui::cudaH264TabClass>();
    // The generated setup also connects the on_..._clicked slots by name, so a slot and the object
    // name of its button must be renamed together.
    m_ui->setupUi(this);
}

void CudaH264Tab::init(ModelGuiMediator *mediator)
{
    // m_mediator is used from here on, so nothing is bound unless takeMediator agrees.
    if (!takeMediator(mediator))
        return;
    // The facts of the current input and output are no settings.
    m_mediator->excludeFields({QStringLiteral("main_output"), QStringLiteral("main_defaultOutput"),
                               QStringLiteral("videoHeight"), QStringLiteral("videoWidth"),
                               QStringLiteral("videoFramerate"), QStringLiteral("video_scanorder"),
                               QStringLiteral("pixelAspectRatio")});
    sendMessage(GUI, QStringLiteral("Connected cudaH264 to mediator,..."));
    Ui::cudaH264TabClass &ui = *m_ui;
    // A list of pairs allows a field more than one widget: quantizer is bound to both its spin box
    // and its label. The names must equal the model's field names exactly, as they are looked up
    // as text.
    const QList<QPair<const char *, QWidget *>> pairs{
        {"encStack", ui.encSettingsStackedWidget},
        {"pFrameDist", ui.pFrameDistSpinBox},
        {"gopMax", ui.gopMaxSpinBox},
        {"spsPps", ui.spsPpsCheckBox},
        {"interlaced", ui.interlacingCheckBox},
        {"dynamicGop", ui.dynamicGopCheckBox},
        {"deblock", ui.deblockCheckBox},
        {"bitratePeak", ui.bitratePeakSpinBox},
        {"bitrate", ui.bitrateSpinBox},
        {"targetSize", ui.targetSizeDoubleSpinBox},
        {"iQuantMin", ui.minIQuantSpinBox},
        {"pQuantMin", ui.minPQuantSpinBox},
        {"bQuantMin", ui.minBQuantSpinBox},
        {"encodingTyp", ui.encodingTypComboBox},
        {"avcLevel", ui.avcLevelComboBox},
        {"avcProfile", ui.avcProfileComboBox},
        {"cabac", ui.cabacCheckBox},
        {"nalu", ui.naluSpinBox},
        {"offload", ui.gpuOffloadComboBox},
        {"hardwareValue", ui.hardwareComboBox},
        {"hardwareRestriction", ui.hardwareCompatibilityCheckBox},
        {"targetSizeMode", ui.targetSizeComboBox},
        {"sliceCount", ui.slicesComboBox},
        {"quantizer", ui.quantSpinBox},
        {"quantizer", ui.quantStrLabel},
        {"preferBitrate", ui.bitrateRadioButton},
        {"preferTargetSize", ui.targetSizeRadioButton},
        {"forceGPU", ui.forceGPUCheckBox},
        {"forceGPUValue", ui.forceGPUSpinBox},
    };
    for (const auto &pair : pairs)
        addUiElementForField(QString::fromLatin1(pair.first), pair.second);
    refreshVideoProfiles();
}

void CudaH264Tab::setIcons()
{
    applyButtonIcons({{m_ui->cudaH264LoadVideoProfilePushButton, QStringLiteral("reset.png")},
                      {m_ui->cudaH264DeleteVideoProfilePushButton, QStringLiteral("remove.png")},
                      {m_ui->cudaH264SaveVideoProfilePushButton, QStringLiteral("add.png")},
                      {m_ui->saveSamePushButton, QStringLiteral("saveSame.png")}});
}

QString CudaH264Tab::getProfilePath()
{
    return profileFolder(m_homeDir, encoderName);
}

void CudaH264Tab::loadVideoProfile(const QString &name)
{
    sendMessage(GUI, QStringLiteral("CudaH264Tab::loadVideoProfile: ") + name);
    loadProfile(name, encoderName);
}

void CudaH264Tab::refreshVideoProfiles()
{
    fillProfileList(m_ui->cudaH264ProfileComboBox);
}

void CudaH264Tab::saveVideoProfile(bool saveSame)
{
    // Without a home directory there is no place for the profile folder, so the user is told and
    // saveProfile is not reached.
    if (m_homeDir.isEmpty()) {
        sendMessage(ERROR, tr("Empty homeDir, can't work with an empty home directory"));
        return;
    }
    saveProfile(saveSame, m_homeDir, m_ui->cudaH264ProfileComboBox->currentText(), encoderName, m_mediator);
}

void CudaH264Tab::on_cudaH264LoadVideoProfilePushButton_clicked()
{
    loadVideoProfile(m_ui->cudaH264ProfileComboBox->currentText());
}

void CudaH264Tab::on_cudaH264DeleteVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_cudaH264DeleteVideoProfilePushButton_clicked"));
    deleteProfile(m_ui->cudaH264ProfileComboBox->currentText());
}

void CudaH264Tab::on_cudaH264SaveVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_cudaH264SaveVideoProfilePushButton_clicked"));
    saveVideoProfile(false);
}

// Differs from the add button only in the flag: true here, false there. Both pass the current
// combo box text along.
void CudaH264Tab::on_saveSamePushButton_clicked()
{
    saveVideoProfile(true);
}
