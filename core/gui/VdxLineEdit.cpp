#include "core/gui/VdxLineEdit.h"

#include "core/helpers/PathHelpers.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

VdxLineEdit::VdxLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void VdxLineEdit::acceptDrops(bool value)
{
    m_dropsEnabled = value;
    setAcceptDrops(value);
}

void VdxLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_dropsEnabled)
        return;
    event->setDropAction(event->proposedAction());
    event->accept();
}

void VdxLineEdit::dropEvent(QDropEvent *event)
{
    if (!m_dropsEnabled)
        return;
    QString input;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (int i = 0; i < urls.size(); ++i) {
        // A link that is no local file adds an empty path, the separator
        // still counts.
        if (i > 0)
            input += QLatin1String(" :*: ");
        // A name holding the separator is quoted, so it stays one input.
        const QString path = QDir::toNativeSeparators(urls.at(i).toLocalFile());
        input += path.contains(QLatin1String(" :*: ")) ? quotePath(path) : path;
    }
    if (input.isEmpty()) {
        event->ignore();
        return;
    }
    setText(input);
    emit droppedInput(input);
    event->accept();
}
