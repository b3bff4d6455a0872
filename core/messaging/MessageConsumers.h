#pragma once

#include "core/messaging/MessageTypes.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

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

// Plain text on standard output. At the default debug level the console
// keeps what a user there must see: ERROR and CONSOLE lines, each text once,
// and tool progress in place on a terminal (none where the console is no
// terminal, so a log file holds no progress). A debug level asked for on the
// command line or in misc.ini shows every LOG line and the INFO traces as
// they come. The errors of an open ErrorGroup come as one block when it
// closes.
class ConsoleConsumer : public MessageConsumer
{
    Q_OBJECT
public:
    explicit ConsoleConsumer(QObject *parent = nullptr);
    void handleMessage(const QString &message) override;

    // The text as it is written to the console (without the line feed):
    // plain text, without markup or control characters.
    static QString consoleText(const QString &message);

    // Process-wide; on until the program decides (so also in tests).
    static void setTracesShown(bool shown);
    static bool tracesShown();

    // A closed group's errors as written to the console: the heading, then
    // each error's lines indented.
    static QString blockText(const QString &heading, const QStringList &errors);

public slots:
    void consume(MessageTypes typ, const QString &message) override;
    void showProgress(double percent, const QString &message);

private:
    void writeOnce(const QString &text);

    QSet<QString> m_written; // what the default level has shown already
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

// ERROR messages in a warning box, unless muted; the errors of an open
// ErrorGroup in one box when it closes. No box where the presenter shows
// none: the console has the errors already.
class ErrorConsumer : public MessageConsumer
{
    Q_OBJECT
public:
    explicit ErrorConsumer(QObject *parent = nullptr);
    void handleMessage(const QString &message) override;
    void setMuted(bool muted) { m_muted = muted; }
    bool isMuted() const { return m_muted; }

private:
    void showGroup(const QString &heading, const QStringList &errors);

    bool m_muted = false;
};

// POPUP messages in an information box, unless muted.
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
