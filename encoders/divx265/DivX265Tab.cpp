/*
 * Shows the DivX265 settings and ties six of them to their widgets. The constructor builds the
 * widgets, which init needs in place before it can bind them.
 */
#include "encoders/divx265/DivX265Tab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/messaging/Messaging.h"

#include "ui_DivX265Tab.h"

DivX265Tab::DivX265Tab(QWidget *parent)
    : VdxTabWidget(parent)
{
    setObjectName(QStringLiteral("DivX265Tab"));
    setupUi();
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
DivX265Tab::~DivX265Tab() = default;

void DivX265Tab::setupUi()
{
    m_ui = std::make_unique<Ui::DivX265TabClass>();
    m_ui->setupUi(this);
}

void DivX265Tab::init(ModelGuiMediator *mediator)
{
    // When the mediator is not taken, nothing gets bound.
    if (!takeMediator(mediator))
        return;
    // Output folders come from the program settings, never from a profile.
    m_mediator->excludeFields({QStringLiteral("main_output"), QStringLiteral("main_defaultOutput")});
    sendMessage(GUI, QStringLiteral("Connected DivX265Tab to mediator,..."));
    addUiElementForField(QStringLiteral("bitrate"), m_ui->bitrateSpinBox);
    addUiElementForField(QStringLiteral("encodingTyp"), m_ui->encodingTypComboBox);
    addUiElementForField(QStringLiteral("gopSize"), m_ui->maxGopSpinBox);
    addUiElementForField(QStringLiteral("fixedGop"), m_ui->fixedGopCheckBox);
    addUiElementForField(QStringLiteral("wavefront"), m_ui->wppCheckBox);
    addUiElementForField(QStringLiteral("aq"), m_ui->aqComboBox);
    // Runs last, so that the widgets registered above are included.
    m_mediator->updateCompleteUI();
}

void DivX265Tab::setIcons()
{
    adjustSize();
}
