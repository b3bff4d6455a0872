#pragma once

#include "core/gui/BoxQueue.h"
#include "core/gui/Presenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

// The live presenter as it behaves with a display, for offscreen tests: it
// notes each request like RecordingPresenter and shows its boxes through a
// real BoxQueue, one at a time and never in a nested event loop. File dialogs
// answer from the recording presenter's queue.
class QueuedBoxPresenter : public RecordingPresenter
{
public:
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        RecordingPresenter::warning(parent, title, text);
        queue.enqueue(QMessageBox::Warning, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
    }
    void information(QWidget *parent, const QString &title, const QString &text) override
    {
        RecordingPresenter::information(parent, title, text);
        queue.enqueue(QMessageBox::Information, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
    }
    void ask(QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton defaultButton, Answer answer) override
    {
        requests.append({Kind::Question, title, text, QString()});
        queue.enqueue(QMessageBox::Question, nullptr, title, text, buttons, defaultButton, std::move(answer));
    }

    // Closes the box on screen with its button; false when none is shown.
    bool closeCurrent(QMessageBox::StandardButton button = QMessageBox::Ok)
    {
        QMessageBox *box = queue.currentBox();
        if (!box || !box->button(button))
            return false;
        box->button(button)->click();
        return true;
    }

    // Message boxes on screen.
    static int visibleBoxes()
    {
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(widget) && widget->isVisible())
                ++count;
        return count;
    }

    BoxQueue queue;
};
