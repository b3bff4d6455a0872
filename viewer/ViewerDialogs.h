#pragma once
// The file dialogs and the warning box of the viewer window, behind one small
// interface so that tests answer them instead of a user.

#include <QString>

class QWidget;

class ViewerDialogs
{
public:
    virtual ~ViewerDialogs() = default;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter);
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter);
    virtual void warning(QWidget *parent, const QString &title, const QString &text);
};
