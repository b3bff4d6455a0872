/*
 * Gathers messages of the ERROR category while a group is open and hands them over as one list
 * when the outermost group closes. A depth counter pairs open() with close(), so nested work adds
 * to the same list. boxText() turns such a list into the markup of one box.
 */
#include "core/messaging/ErrorGroup.h"

#include "core/messaging/Messaging.h"

#include <QTextDocument>

#include <utility>

ErrorGroup *ErrorGroup::instance()
{
    static ErrorGroup *group = new ErrorGroup;
    return group;
}

ErrorGroup::ErrorGroup()
{
    setObjectName(QStringLiteral("ErrorGroup"));
    connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal, this, &ErrorGroup::collect);
}

void ErrorGroup::open(const QString &heading)
{
    if (m_depth++ > 0)
        return;
    m_heading = heading;
    m_errors.clear();
}

void ErrorGroup::close()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    // Taken out before the signal goes out: a receiver that opens a new group clears m_errors, not
    // the list it is reading.
    const QStringList errors = std::exchange(m_errors, QStringList());
    if (!errors.isEmpty())
        emit closed(m_heading, errors);
}

void ErrorGroup::collect(MessageTypes types, const QString &message)
{
    if (m_depth > 0 && (types & ERROR))
        m_errors << message;
}

QString ErrorGroup::boxText(const QString &heading, const QStringList &errors)
{
    QString text = QStringLiteral("<b>") + heading.toHtmlEscaped() + QStringLiteral("</b>");
    for (const QString &error : errors) {
        QString part = error.trimmed();
        if (!Qt::mightBeRichText(part)) {
            part = part.toHtmlEscaped();
            // Pairs go first, or the line feed replacement would leave stray carriage returns.
            part.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
            part.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
        }
        text += QStringLiteral("<br/><br/>") + part;
    }
    return text;
}
