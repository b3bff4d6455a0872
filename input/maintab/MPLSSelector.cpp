/*
 * Fills a scroll area with check boxes and, on OK, reads the ticked ones back from that widget's
 * children, so no separate list is kept.
 */
#include "input/maintab/MPLSSelector.h"

#include "ui_MPLSSelector.h"

#include <QCheckBox>

MPLSSelector::MPLSSelector(QWidget *parent, const QStringList &items)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::MPLSSelectorClass>())
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("MPLSSelector"));
    for (const QString &item : items)
        m_ui->verticalLayout_2->addWidget(new QCheckBox(item, m_ui->scrollAreaWidgetContents));
    adjustSize();
}

MPLSSelector::~MPLSSelector() = default;

void MPLSSelector::on_okPushButton_clicked()
{
    QStringList checked;
    const QObjectList children = m_ui->scrollAreaWidgetContents->children();
    for (QObject *child : children) {
        // The contents widget can have other children, such as its layout; the cast gives null for
        // those.
        const auto *box = qobject_cast<QCheckBox *>(child);
        if (box && box->isChecked())
            checked << box->text();
    }
    // Sent before the dialog closes, with an empty list when nothing is ticked.
    emit selectedItems(checked);
    accept();
}

void MPLSSelector::on_cancelPushButton_clicked()
{
    reject();
}
