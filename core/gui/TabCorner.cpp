/*
 * Keeps two radio buttons opposite to each other through their toggled slots.
 */
#include "core/gui/TabCorner.h"

#include "ui_TabCorner.h"

TabCorner::TabCorner(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::TabCornerClass)
{
    m_ui->setupUi(this);
}

TabCorner::~TabCorner()
{
    delete m_ui;
}

void TabCorner::on_simpleModeRadioButton_toggled(bool value)
{
    // toggled fires only on a real change, so the slots' calls to each other stop.
    m_ui->advancedModeRadioButton->setChecked(!value);
    emit stateChanged(value);
}

void TabCorner::on_advancedModeRadioButton_toggled(bool value)
{
    // Toggling Simple runs its slot, which emits the signal.
    m_ui->simpleModeRadioButton->setChecked(!value);
}
