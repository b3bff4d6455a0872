#pragma once

#include "core/gui/Presenter.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

// Shows message boxes one at a time. A box is opened from the event loop
// with QDialog::open, never exec: the caller and every running tool go on
// while it is shown. The next box opens when the previous one is closed.
class BoxQueue : public QObject
{
    Q_OBJECT
public:
    explicit BoxQueue(QObject *parent = nullptr);
    ~BoxQueue() override;

    // Queues a box; answer (may be empty) gets the button it was closed with,
    // NoButton when the box went with its parent widget.
    void enqueue(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                 Presenter::Answer answer = {});

    // The box on screen, null when none is.
    QMessageBox *currentBox() const { return m_current; }
    // Boxes waiting behind the current one.
    int waitingCount() const { return int(m_waiting.size()); }

    // Closes the open box and forgets the waiting ones, answering none; done
    // when the application's event loop ends.
    void dropAll();

signals:
    void boxOpened(QMessageBox *box);

private:
    struct Entry {
        QMessageBox::Icon icon;
        QPointer<QWidget> parent;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        Presenter::Answer answer;
    };

    void scheduleNext();
    void openNext();
    void boxFinished(QMessageBox *box, int result);

    QList<Entry> m_waiting;
    QMessageBox *m_current = nullptr; // cleared when it finishes or is destroyed
    Presenter::Answer m_currentAnswer;
    bool m_scheduled = false;
};
