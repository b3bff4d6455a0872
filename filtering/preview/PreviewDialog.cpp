#include "filtering/preview/PreviewDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

PreviewDialog::PreviewDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PreviewDialog"));
}

// Keys never reach QDialog: Escape must not close the window before the
// players were told to quit. The receivers may delete this dialog (later),
// so nothing is touched after emitting.
void PreviewDialog::keyPressEvent(QKeyEvent *event)
{
    emit keyPressSignal(event->key());
}

void PreviewDialog::keyReleaseEvent(QKeyEvent *event)
{
    emit keyReleaseSignal(event->key());
}

void PreviewDialog::closeEvent(QCloseEvent *event)
{
    if (event)
        emit keyPressSignal(Qt::Key_Escape);
}
