/*
 * Answers each request with Qt's stock modal dialog, blocking the caller until the user closes it.
 */
#include "ViewerDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

QString ViewerDialogs::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    // Here and in saveFileName, cancelling yields a null string, which callers must tell from a
    // path.
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString ViewerDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

void ViewerDialogs::warning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}
