#pragma once

#include "core/messaging/MessageText.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QSslCertificate>
#include <QSslSocket>
#include <QString>
#include <QTimer>

// Sends the program's job and queue notices as e-mail: SMTP over a
// connection encrypted with TLS from its first byte, AUTH LOGIN, one message
// per dialogue. The server certificate is always verified.
//
// Use: construct once, call setServerData before every notice (the password
// is the one the keychain holds), then send (or sendJobNotice /
// sendQueueNotice, which build the texts). Nothing blocks the caller: every
// wait is a signal, bounded by the timeout. Messages queue up and go out one
// dialogue after the other, so notices sent back to back all arrive.
//
// Safety: an address holding CR, LF, NUL, "<" or ">" or a subject holding CR,
// LF or NUL is refused (ERROR, no mail). A non-ASCII subject is RFC 2047
// encoded, the body goes out as UTF-8 with MIME headers and CR LF line ends
// only. The password is never logged: it leaves the program only inside the
// AUTH LOGIN exchange over the encrypted connection.
class SendSSLMail : public QObject
{
    Q_OBJECT
public:
    enum State {
        Closed,
        AwaitGreeting,
        AwaitHello,
        AwaitSecureHello,
        AwaitUserPrompt,
        AwaitPasswordPrompt,
        AwaitAuthResult,
        AwaitSenderOk,
        AwaitRecipientOk,
        AwaitDataGo,
        AwaitSentOk
    };
    Q_ENUM(State)

    explicit SendSSLMail(QObject *owner);
    ~SendSSLMail() override;

    void setServerData(const QString &user, const QString &password, const QString &host, int port,
                       int timeout);
    // False when the message was refused (unsafe address or subject); it is
    // queued otherwise and goes out after the messages before it.
    bool send(const QString &sender, const QString &recipient, const QString &subject, const QString &body);

    // Subject "Vidrax <version> - job <id> finished", body the info or
    // "Job with ID <id> finished."; subject "Vidrax <version> - job queue is
    // finished!", body "Current job queue finished!".
    bool sendJobNotice(const QString &sender, const QString &recipient, const QString &jobId,
                       const QString &info);
    bool sendQueueNotice(const QString &sender, const QString &recipient);

    // Trusts these certificates as issuers in addition to the system's (a
    // private or test CA). Verification itself stays on.
    void addCaCertificates(const QList<QSslCertificate> &certificates);

    State state() const { return m_state; }
    // Messages not yet handed to the server, the one in dialogue included.
    int pendingCount() const { return m_queue.size() + (m_state == Closed ? 0 : 1); }
    // Their recipients, the one in dialogue first.
    QStringList pendingRecipients() const;

    // The message text as it goes out between DATA and the end marker (CR LF
    // line ends, dot-stuffed), without the end marker.
    static QByteArray composeMessage(const QString &sender, const QString &recipient, const QString &subject,
                                     const QString &body);
    // The subject as a header value: unchanged when plain ASCII, else RFC 2047
    // encoded words ("=?UTF-8?B?...?="), folded so no header line exceeds 78 bytes.
    static QByteArray encodeSubject(const QString &subject);
    static bool isSafeAddress(const QString &address);
    static bool isSafeSubject(const QString &subject);

signals:
    // One per message: true once the server accepted it, false when the
    // dialogue ended without that.
    void messageDone(bool sent);

public slots:
    void readyRead();
    void connected();
    void disconnected();
    void stateChanged(QAbstractSocket::SocketState state);
    void errorReceived(QAbstractSocket::SocketError code);

private slots:
    void encryptedConnection();
    void timedOut();

private:
    // The server a message goes to is the one set when it was handed over,
    // even if the settings change while it waits.
    struct ServerData
    {
        QString user;
        QString password;
        QString host;
        int port = 0;
        int timeout = 0;
    };
    struct Outgoing
    {
        QByteArray message;
        QString sender;
        QString recipient;
        ServerData server;
    };

    void startNextDialogue();
    void handleReply(const QString &code);
    QByteArray commandEntering(State next) const;
    void endDialogue(bool sent);
    void writeCommand(const QByteArray &command);
    void restartWatchdog();
    // Says, once per message, why it did not reach the server.
    void reportUndelivered(const MessageText &reason);

    QByteArray message;
    QSslSocket *socket;
    QString sender;
    QString recipient;
    QString responseText;
    ServerData m_serverData; // as last set
    ServerData m_dialogueServer; // of the running dialogue
    State m_state = Closed;
    QQueue<Outgoing> m_queue;
    QTimer m_watchdog;
    bool m_dialogueRunning = false;
};
