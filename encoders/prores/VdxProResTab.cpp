/*
 * Runs the ProRes settings page: it builds the form, binds two combo boxes to model fields through
 * the mediator and passes the profile buttons on to shared helpers. The constructor calls setupUi,
 * so the form exists before init takes widgets from it. Unlike the form, the mediator may be
 * absent, both before init and after init was called with null.
 */
#include "encoders/prores/VdxProResTab.h"

#include "ui_VdxProResTab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/messaging/Messaging.h"

namespace {
// Used for the profile folder and for loading and saving, so that these agree.
const QString encoderName = QStringLiteral("ProRes");
}

VdxProResTab::VdxProResTab(QWidget *parent, const QString &homeFolder)
    : VideoTab(parent)
    , m_homeFolder(homeFolder)
{
    setObjectName(QStringLiteral("VdxProResTab"));
    setupUi();
}

// The generated form class is complete here, as unique_ptr needs in order to delete it.
VdxProResTab::~VdxProResTab() = default;

void VdxProResTab::setupUi()
{
    // The form is built once; a later call brings its texts up to date, and
    // the bound combo boxes get the model's items back.
    if (m_ui) {
        m_ui->retranslateUi(this);
        // Before init there is no mediator, and so no model items to bring back.
        if (m_mediator)
            m_mediator->updateCompleteUI();
        return;
    }
    m_ui = std::make_unique<Ui::VdxProResTabClass>();
    m_ui->setupUi(this);
}

void VdxProResTab::init(ModelGuiMediator *mediator)
{
    if (!mediator) {
        // A null argument disconnects the tab. The old mediator is deleted and the pointer
        // cleared, so that the check in setupUi doesn't reach a deleted object.
        delete m_mediator;
        m_mediator = nullptr;
        sendMessage(ERROR, tr("ProResTab->init called with empty mediator!"));
        return;
    }
    takeMediator(mediator);
    // A property of the installed ffmpeg, not a setting.
    m_mediator->excludeFields({QStringLiteral("ffmpegBeforeApril2013")});
    sendMessage(GUI, QStringLiteral("Connected proresTab to mediator,..."));
    // Two combo boxes have similar names: this one holds the ProRes profile, a setting of the
    // encode, while proResProfileComboBox lists the saved video profiles.
    addUiElementForField(QStringLiteral("proresProfile"), m_ui->profileComboBox);
    addUiElementForField(QStringLiteral("proresEncoder"), m_ui->proresEncoderComboBox);
    // Follows the bindings, so that both combo boxes are included in the refresh.
    m_mediator->updateCompleteUI();
}

void VdxProResTab::setIcons()
{
    applyButtonIcons({{m_ui->proResLoadVideoProfilePushButton, QStringLiteral(":/resources/buttons/load.png")},
                      {m_ui->proResDeleteVideoProfilePushButton, QStringLiteral(":/resources/buttons/remove.png")},
                      {m_ui->proResSaveVideoProfilePushButton, QStringLiteral(":/resources/buttons/add.png")},
                      {m_ui->proResSamePushButton, QStringLiteral(":/resources/buttons/saveSame.png")}});
}

QString VdxProResTab::getProfilePath()
{
    return profileFolder(m_homeFolder, encoderName);
}

void VdxProResTab::loadVideoProfile(const QString &name)
{
    loadProfile(name, encoderName);
}

void VdxProResTab::refreshVideoProfiles()
{
    fillProfileList(m_ui->proResProfileComboBox);
}

void VdxProResTab::saveVideoProfile(bool saveSame)
{
    saveProfile(saveSame, m_homeFolder, m_ui->proResProfileComboBox->currentText(), encoderName, m_mediator);
}

void VdxProResTab::on_proResLoadVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_proResLoadVideoProfilePushButton_clicked"));
    loadVideoProfile(m_ui->proResProfileComboBox->currentText());
}

void VdxProResTab::on_proResSaveVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_proResSaveVideoProfilePushButton_clicked"));
    saveVideoProfile(false);
}

void VdxProResTab::on_proResDeleteVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_proResDeleteVideoProfilePushButton_clicked"));
    deleteProfile(m_ui->proResProfileComboBox->currentText());
}

void VdxProResTab::on_proResSamePushButton_clicked()
{
    // Passing true is what sets this button apart from the save button, which passes false.
    saveVideoProfile(true);
}
