#pragma once

#include "core/messaging/MessageText.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

// Posts the program's job and queue notices into one IRC channel over TLS.
// The server certificate is always verified; nothing here ignores a TLS error.
//
// Use: construct once, call setServerData before every notice, then
// sendToChannel (or sendJobNotice / sendQueueNotice, which build the texts).
// Nothing blocks: the connection, registration and join run on the socket's
// signals, and notices wait in order until the client is in the channel.
//
// Safety: text from outside (notice texts with file names, lines the server
// sends) never becomes a command. CR, LF, NUL and the CTCP delimiter are
// removed from every parameter, a notice goes out as one PRIVMSG per line of
// its text, and no written line exceeds 512 bytes. Only CTCP requests sent to
// the client itself are answered, briefly and at a limited rate, and the
// remote "Vidrax_Disconnect!" command is obeyed only from the nick that equals
// the configured user name (the person the notices are for).
class SendIRCMessage : public QObject
{
    Q_OBJECT
public:
    SendIRCMessage(QObject *owner, const QString &clientName);
    ~SendIRCMessage() override;

    void setServerData(const QString &host, int port, const QString &user, const QString &nick,
                       const QString &channel);
    void sendToChannel(const QString &text);
    void quit(const QString &message);

    // "Vidrax <version> - job <id> finished, <info>" and
    // "Vidrax <version> - queue finished".
    void sendJobNotice(const QString &jobId, const QString &info);
    void sendQueueNotice();

    // Trusts these certificates as issuers in addition to the system's (a
    // private or test CA). Verification itself stays on.
    void addCaCertificates(const QList<QSslCertificate> &certificates);

    bool isConnectedToServer() const { return connectedToServer; }
    // Notices not yet handed to the server. Each is delivered or said to be
    // lost within DeliveryTimeoutMs of being given.
    bool hasUndeliveredNotices() const;
    // What of them waits to be sent, as it would go out, and the channel.
    QStringList waitingNotices() const { return pendingMessages; }
    QString channelName() const { return channel; }
    static constexpr int DeliveryTimeoutMs = 30000;
    QString clientName() const { return m_clientName; }

    // The longest line written, CR LF included.
    static constexpr int MaximumLineBytes = 512;
    // CTCP answers allowed within CtcpWindowMs; further requests are ignored.
    static constexpr int CtcpAnswersPerWindow = 3;
    static constexpr int CtcpWindowMs = 10000;
    // Notices kept while the client is not yet in the channel; older ones give way.
    static constexpr int MaximumPendingMessages = 20;

signals:
    // No notice is waiting any more: each was handed to the server or said
    // to be lost.
    void noticesSettled();

private slots:
    void readData();
    void connectionEstablished();
    void isDisconnected();
    void error(QAbstractSocket::SocketError code);
    void encrypted();
    void modeChanged(QSslSocket::SslMode mode);
    void peerVerifyError(const QSslError &error);
    void sslErrors(const QList<QSslError> &errors);

private:
    void connectToServer();
    void identify();
    void sendCommand(const QString &text);
    bool canSendToUser(const QString &text);
    void sendToUser(const QString &target, const QString &text);
    void noticeToUser(const QString &target, const QString &text);
    void handleLine(const QString &line);
    void handlePrivateMessage(const QString &line);
    void postPendingMessages();
    void joinChannel();
    void checkWritten();
    void dropUndelivered(const MessageText &reason);
    void deliveryTimedOut();
    void writeLine(const QString &line);
    bool ctcpAnswerAllowed();
    void logIgnored(const QString &sender, const QString &message);
    QString ownNick() const;

    QSslSocket *socket;
    QString m_clientName;
    QString host;
    int port = 0;
    QString user;
    QString channel;
    bool connectedToServer = false;
    QStringList pendingMessages;
    bool registrationPending = false;
    bool joined = false;    // JOIN sent on this connection
    bool inChannel = false; // the server echoed our JOIN
    bool leaving = false;   // QUIT sent, the connection is closing
    QString nick;
    QHash<int, QString> socketErrorTexts;
    QVector<QDeadlineTimer> ctcpAnswerTimes;
    QTimer m_deliveryDeadline;
    bool m_writing = false; // posted notices not yet handed to the system
};
