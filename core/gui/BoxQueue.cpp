#include "core/gui/BoxQueue.h"

#include <QAbstractButton>
#include <QCoreApplication>

BoxQueue::BoxQueue(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("BoxQueue"));
    // A box still open when the event loop ends goes while the widgets still
    // stand: deleted later with the application object, it would be torn
    // down after the widget machinery and crash the program on its way out.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &BoxQueue::dropAll);
}

BoxQueue::~BoxQueue()
{
    dropAll();
}

void BoxQueue::dropAll()
{
    m_waiting.clear();
    if (m_current) {
        QMessageBox *box = m_current;
        m_current = nullptr;
        m_currentAnswer = nullptr;
        box->disconnect(this);
        delete box;
    }
}

void BoxQueue::enqueue(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
                       QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                       Presenter::Answer answer)
{
    m_waiting.append({icon, parent, title, text, buttons, defaultButton, std::move(answer)});
    scheduleNext();
}

void BoxQueue::scheduleNext()
{
    if (m_current || m_scheduled || m_waiting.isEmpty())
        return;
    // From the event loop: the sender of the box finishes what it was doing
    // before anything is shown.
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &BoxQueue::openNext, Qt::QueuedConnection);
}

void BoxQueue::openNext()
{
    m_scheduled = false;
    if (m_current || m_waiting.isEmpty())
        return;
    Entry entry = m_waiting.takeFirst();
    QMessageBox *box =
        createMessageBox(entry.icon, entry.parent, entry.title, entry.text, entry.buttons, entry.defaultButton);
    m_current = box;
    m_currentAnswer = std::move(entry.answer);
    connect(box, &QDialog::finished, this, [this, box](int result) { boxFinished(box, result); });
    // A box taken down with its parent widget never finishes: the queue
    // goes on without an answer from it.
    connect(box, &QObject::destroyed, this, [this] {
        m_current = nullptr;
        Presenter::Answer answer = std::move(m_currentAnswer);
        m_currentAnswer = nullptr;
        scheduleNext();
        if (answer)
            answer(QMessageBox::NoButton);
    });
    box->open();
    emit boxOpened(box);
}

void BoxQueue::boxFinished(QMessageBox *box, int result)
{
    if (box != m_current)
        return;
    QAbstractButton *clicked = box->clickedButton();
    const QMessageBox::StandardButton button =
        clicked ? box->standardButton(clicked) : static_cast<QMessageBox::StandardButton>(result);
    m_current = nullptr;
    // The box emits this signal: it goes later.
    box->disconnect(this);
    box->deleteLater();
    Presenter::Answer answer = std::move(m_currentAnswer);
    m_currentAnswer = nullptr;
    scheduleNext();
    if (answer)
        answer(button);
}
