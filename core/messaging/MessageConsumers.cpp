#include "core/messaging/MessageConsumers.h"

#include "core/gui/Presenter.h"
#include "core/messaging/MessageText.h"

#include <cstdio>

MessageConsumer::MessageConsumer(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("MessageConsumer"));
}

void MessageConsumer::consume(MessageTypes typ, const QString &message)
{
    if (typ & m_mask)
        handleMessage(message);
}

StringConsumer::StringConsumer(QObject *parent)
    : MessageConsumer(parent)
{
    setObjectName(QStringLiteral("StringConsumer"));
}

ConsoleConsumer::ConsoleConsumer(QObject *parent)
    : MessageConsumer(parent)
{
    setObjectName(QStringLiteral("ConsoleConsumer"));
    setMask(ERROR | INFO | LOG);
}

QString ConsoleConsumer::consoleText(const QString &message)
{
    return MessageText::plainText(message);
}

void ConsoleConsumer::handleMessage(const QString &message)
{
    const QByteArray line = consoleText(message).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

LogConsumer::LogConsumer(QObject *parent)
    : StringConsumer(parent)
{
    setObjectName(QStringLiteral("LogConsumer"));
    setMask(ERROR | LOG);
}

void LogConsumer::handleMessage(const QString &message)
{
    // A report line sent to the log shows only its text, not job id and path.
    static const QString separator = QStringLiteral(" ### ");
    const int at = message.lastIndexOf(separator);
    emit messageSignal(at < 0 ? message : message.mid(at + separator.size()));
}

TitleConsumer::TitleConsumer(QObject *parent)
    : StringConsumer(parent)
{
    setObjectName(QStringLiteral("TitleConsumer"));
    setMask(TITLE);
}

void TitleConsumer::handleMessage(const QString &message)
{
    QString text = message;
    text.replace(QLatin1String("<br/>"), QLatin1String("\r\n"));
    emit messageSignal(text.trimmed());
}

SystemConsumer::SystemConsumer(QObject *parent)
    : MessageConsumer(parent)
{
    setObjectName(QStringLiteral("SystemConsumer"));
    setMask(SYSTEM);
}

void SystemConsumer::handleMessage(const QString &message)
{
    if (message == QLatin1String("enableGui"))
        emit enableGui(true);
    else if (message == QLatin1String("disableGui"))
        emit enableGui(false);
}

ErrorConsumer::ErrorConsumer(QObject *parent)
    : MessageConsumer(parent)
{
    setObjectName(QStringLiteral("ErrorConsumer"));
    setMask(ERROR);
}

void ErrorConsumer::handleMessage(const QString &message)
{
    if (m_muted)
        return;
    presenter()->warning(nullptr, tr("Error"), message);
}

PopupConsumer::PopupConsumer(QObject *parent)
    : MessageConsumer(parent)
{
    setObjectName(QStringLiteral("PopupConsumer"));
    setMask(POPUP);
}

void PopupConsumer::handleMessage(const QString &message)
{
    if (m_muted)
        return;
    presenter()->information(nullptr, QStringLiteral("Info"), message);
}
