#pragma once

#include "core/messaging/MessageText.h"
#include "core/messaging/MessageTypes.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>

class QWidget;

// The one channel every component reports through; consumers connect to
// messageSignal and keep the categories of their mask.
class MessageDispatcher : public QObject
{
    Q_OBJECT
public:
    static MessageDispatcher *instance();
    virtual void dispatch(MessageTypes types, const QString &message);

signals:
    void messageSignal(MessageTypes types, const QString &message);

private:
    MessageDispatcher();
};

// Twin channel for tool progress; receivers connect to the integer signal.
class ProgressDispatcher : public QObject
{
    Q_OBJECT
public:
    static ProgressDispatcher *instance();
    virtual void dispatch(double percent, const QString &message);

signals:
    void progressSignal(double percent, const QString &message);
    void progressSignal(int percent, const QString &message);

private:
    ProgressDispatcher();
};

// text: program-authored; where it carries outside values (file names, tool
// output, tags), build it as a MessageText instead.
void sendMessage(MessageTypes types, const QString &text);
void sendMessage(MessageTypes types, const MessageText &text);
// "label: value". The values of the text, list and table forms are outside
// text and go through MessageText.
void sendMessage(MessageTypes types, const QString &label, int value);
void sendMessage(MessageTypes types, const QString &label, qlonglong value);
void sendMessage(MessageTypes types, const QString &label, double value);
void sendMessage(MessageTypes types, const QString &label, bool value);
void sendMessage(MessageTypes types, const QString &label, const QString &value);
void sendMessage(MessageTypes types, const QString &label, const char *value);
void sendMessage(MessageTypes types, const QString &label, const QStringList &values);
void sendMessage(MessageTypes types, const QString &label, const QHash<QString, QString> &values);
void sendMessage(MessageTypes types, const QString &label, const QHash<QString, double> &values);
void sendMessage(MessageTypes types, const QString &label, const QHash<int, QString> &values);

// While one lives, messages meant for the user (boxes, log, console, status,
// title) are dropped and only traces go on: for a second look at the same
// settings that must not tell the user again what was told already.
class QuietMessages
{
public:
    QuietMessages();
    ~QuietMessages();
    QuietMessages(const QuietMessages &) = delete;
    QuietMessages &operator=(const QuietMessages &) = delete;
};

// While one lives on a thread, what that thread sends is kept in it instead
// of sent: work done on another thread for the GUI thread collects its
// words there, and the GUI thread says them, in order, once it takes the
// work's result (send). Collectors nest; the innermost one keeps.
class CollectedMessages
{
public:
    struct Message
    {
        MessageTypes types;
        QString text;
    };
    CollectedMessages();
    ~CollectedMessages();
    CollectedMessages(const CollectedMessages &) = delete;
    CollectedMessages &operator=(const CollectedMessages &) = delete;
    QVector<Message> take() { return std::exchange(m_messages, QVector<Message>()); }
    // Sends them as they were sent to the collector.
    static void send(const QVector<Message> &messages);

private:
    friend void sendMessage(MessageTypes types, const QString &text);
    QVector<Message> m_messages;
    CollectedMessages *m_outer = nullptr;
};

void sendProgress(double percent, const QString &message);
void sendProgress(double percent, const MessageText &message);

// Connects by Qt's string signatures (SIGNAL()/SLOT()); a refused connection
// is reported as an ERROR naming both objects and signatures.
void checkedConnect(const QObject *sender, const char *signal, const QObject *receiver,
                    const char *method, Qt::ConnectionType type = Qt::AutoConnection);

void installEventFilterRecursively(QWidget *widget, QObject *filter);
void installEventFilterOnWidgets(const QList<QWidget *> &widgets, QObject *filter);
