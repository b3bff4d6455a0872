#pragma once

#include "core/messaging/MessageTypes.h"

#include <QObject>
#include <QString>

// Receives every message of the dispatcher and keeps those whose category
// shares a bit with its mask; handleMessage is the consumer's one effect.
class MessageConsumer : public QObject
{
    Q_OBJECT
public:
    explicit MessageConsumer(QObject *parent = nullptr);

    MessageTypes mask() const { return m_mask; }

public slots:
    virtual void consume(MessageTypes typ, const QString &message);

public:
    virtual void handleMessage(const QString &message) = 0;

protected:
    void setMask(MessageTypes mask) { m_mask = mask; }

private:
    MessageTypes m_mask = 0;
};

// A consumer whose effect is a text for a widget; the widget side decides
// where the text goes.
class StringConsumer : public MessageConsumer
{
    Q_OBJECT
public:
    explicit StringConsumer(QObject *parent = nullptr);

signals:
    void messageSignal(const QString &message);
};

// ERROR, INFO and LOG lines on standard output.
class ConsoleConsumer : public MessageConsumer
{
    Q_OBJECT
public:
    explicit ConsoleConsumer(QObject *parent = nullptr);
    void handleMessage(const QString &message) override;

    // The text as it is written to the console (without the line feed):
    // plain text, without markup or control characters.
    static QString consoleText(const QString &message);
};

// ERROR and LOG lines for the log views. Markup stays in the text; the views
// render it without following links.
class LogConsumer : public StringConsumer
{
    Q_OBJECT
public:
    explicit LogConsumer(QObject *parent = nullptr);
    void handleMessage(const QString &message) override;
};

// TITLE texts for the main window's title.
class TitleConsumer : public StringConsumer
{
    Q_OBJECT
public:
    explicit TitleConsumer(QObject *parent = nullptr);
    void handleMessage(const QString &message) override;
};

// The interface-lock commands "enableGui" and "disableGui".
class SystemConsumer : public MessageConsumer
{
    Q_OBJECT
public:
    explicit SystemConsumer(QObject *parent = nullptr);
    void handleMessage(const QString &message) override;

signals:
    void enableGui(bool enable);
};

// ERROR messages in a modal warning box, unless muted.
class ErrorConsumer : public MessageConsumer
{
    Q_OBJECT
public:
    explicit ErrorConsumer(QObject *parent = nullptr);
    void handleMessage(const QString &message) override;
    void setMuted(bool muted) { m_muted = muted; }
    bool isMuted() const { return m_muted; }

private:
    bool m_muted = false;
};

// POPUP messages in a modal information box, unless muted.
class PopupConsumer : public MessageConsumer
{
    Q_OBJECT
public:
    explicit PopupConsumer(QObject *parent = nullptr);
    void handleMessage(const QString &message) override;
    void setMuted(bool muted) { m_muted = muted; }
    bool isMuted() const { return m_muted; }

private:
    bool m_muted = false;
};
