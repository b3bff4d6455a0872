#include "gui/communication/SendIRCMessage.h"

#include "core/ProgramVersion.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "gui/communication/TrustedIssuers.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QChar CtcpDelimiter(0x01);
const QString MakerHost = QStringLiteral("vidrax.example");

// A parameter can never end the line or start another command: line breaks,
// NUL and the CTCP delimiter are dropped.
QString cleanParameter(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QChar(0) && c != CtcpDelimiter)
            result += c;
    }
    return result;
}

// One received line taken apart: ":prefix COMMAND target :text".
struct IrcLine
{
    QString prefix;
    QString command;
    QString target;
    QString text;

    explicit IrcLine(const QString &line)
    {
        QString rest = line.trimmed();
        if (rest.startsWith(QLatin1Char(':'))) {
            const int blank = rest.indexOf(QLatin1Char(' '));
            prefix = rest.mid(1, blank < 0 ? -1 : blank - 1);
            rest = blank < 0 ? QString() : rest.mid(blank + 1).trimmed();
        }
        int blank = rest.indexOf(QLatin1Char(' '));
        command = rest.left(blank < 0 ? rest.size() : blank);
        rest = blank < 0 ? QString() : rest.mid(blank + 1);
        if (rest.startsWith(QLatin1Char(':'))) {
            target = rest.mid(1);
            return;
        }
        blank = rest.indexOf(QLatin1Char(' '));
        target = rest.left(blank < 0 ? rest.size() : blank);
        rest = blank < 0 ? QString() : rest.mid(blank + 1);
        text = rest.startsWith(QLatin1Char(':')) ? rest.mid(1) : rest;
        text = text.trimmed();
    }

    QString senderNick() const { return prefix.section(QLatin1Char('!'), 0, 0).trimmed(); }
};

// Splits a text into pieces of at most maxBytes in Latin-1 (one byte per
// character on the wire).
QStringList splitToBytes(const QString &text, int maxBytes)
{
    QStringList pieces;
    for (int start = 0; start < text.size(); start += maxBytes)
        pieces << text.mid(start, maxBytes);
    return pieces;
}

} // namespace

SendIRCMessage::SendIRCMessage(QObject *owner, const QString &clientName)
    : QObject(owner)
    , socket(new QSslSocket(this))
    , m_clientName(clientName)
{
    requireVerifiedPeer(socket);
    checkedConnect(socket, SIGNAL(readyRead()), this, SLOT(readData()));
    // Registration waits for the finished handshake, so nothing is written
    // before the server has proved who it is.
    checkedConnect(socket, SIGNAL(encrypted()), this, SLOT(encrypted()));
    checkedConnect(socket, SIGNAL(encrypted()), this, SLOT(connectionEstablished()));
    checkedConnect(socket, SIGNAL(disconnected()), this, SLOT(isDisconnected()));
    checkedConnect(socket, SIGNAL(errorOccurred(QAbstractSocket::SocketError)), this,
                   SLOT(error(QAbstractSocket::SocketError)));
    checkedConnect(socket, SIGNAL(modeChanged(QSslSocket::SslMode)), this, SLOT(modeChanged(QSslSocket::SslMode)));
    checkedConnect(socket, SIGNAL(peerVerifyError(QSslError)), this, SLOT(peerVerifyError(QSslError)));
    checkedConnect(socket, SIGNAL(sslErrors(QList<QSslError>)), this, SLOT(sslErrors(QList<QSslError>)));
    connect(socket, &QSslSocket::encryptedBytesWritten, this, &SendIRCMessage::checkWritten);
    m_deliveryDeadline.setSingleShot(true);
    connect(&m_deliveryDeadline, &QTimer::timeout, this, &SendIRCMessage::deliveryTimedOut);

    socketErrorTexts = {
        {QAbstractSocket::ConnectionRefusedError, tr("The connection was refused by the peer (or timed out).")},
        {QAbstractSocket::RemoteHostClosedError,
         tr("The remote host closed the connection. Note that the client socket (i.e., this socket) will be closed "
            "after the remote close notification has been sent.")},
        {QAbstractSocket::HostNotFoundError, tr("The host address was not found.")},
        {QAbstractSocket::SocketAccessError,
         tr("The socket operation failed because the application lacked the required privileges.")},
        {QAbstractSocket::SocketResourceError, tr("The local system ran out of resources (e.g., too many sockets).")},
        {QAbstractSocket::SocketTimeoutError, tr("The socket operation timed out.")},
        {QAbstractSocket::DatagramTooLargeError,
         tr("The datagram was larger than the operating system's limit (which can be as low as 8192 bytes).")},
        {QAbstractSocket::NetworkError,
         tr("An error occurred with the network (e.g., the network cable was accidentally plugged out).")},
        {QAbstractSocket::AddressInUseError,
         tr("The address specified to QUdpSocket::bind() is already in use and was set to be exclusive.")},
        {QAbstractSocket::SocketAddressNotAvailableError,
         tr("The address specified to QUdpSocket::bind() does not belong to the host.")},
        {QAbstractSocket::UnsupportedSocketOperationError,
         tr("The requested socket operation is not supported by the local operating system (e.g., lack of IPv6 "
            "support).")},
        {QAbstractSocket::UnfinishedSocketOperationError,
         tr("Used by QAbstractSocketEngine only, The last operation attempted has not finished yet (still in "
            "progress in the background).")},
        {QAbstractSocket::ProxyAuthenticationRequiredError,
         tr("The socket is using a proxy, and the proxy requires authentication.")},
        {QAbstractSocket::SslHandshakeFailedError, tr("The SSL/TLS handshake failed, so the connection was closed")},
        {QAbstractSocket::ProxyConnectionRefusedError,
         tr("Could not contact the proxy server because the connection to that server was denied")},
        {QAbstractSocket::ProxyConnectionClosedError,
         tr("The connection to the proxy server was closed unexpectedly (before the connection to the final peer "
            "was established)")},
        {QAbstractSocket::ProxyConnectionTimeoutError,
         tr("The connection to the proxy server timed out or the proxy server stopped responding in the "
            "authentication phase.")},
        {QAbstractSocket::ProxyNotFoundError,
         tr("The proxy address set with setProxy() (or the application proxy) was not found.")},
        {QAbstractSocket::ProxyProtocolError,
         tr("The connection negotiation with the proxy server because the response from the proxy server could not "
            "be understood.")},
        {QAbstractSocket::UnknownSocketError, tr("An unidentified error occurred.")},
    };
}

SendIRCMessage::~SendIRCMessage()
{
    quit(QStringLiteral("Vidrax shutting down! Good bye!"));
    disconnect(socket, nullptr, this, nullptr);
}

void SendIRCMessage::setServerData(const QString &host, int port, const QString &user, const QString &nick,
                                   const QString &channel)
{
    this->host = host;
    this->port = port;
    this->user = user;
    this->nick = nick;
    this->channel = channel;
}

void SendIRCMessage::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    addTrustedIssuers(socket, certificates);
}

void SendIRCMessage::sendJobNotice(const QString &jobId, const QString &info)
{
    sendToChannel(QStringLiteral("Vidrax ") + programVersion() + QStringLiteral(" - job ") + jobId
                  + QStringLiteral(" finished, ") + info);
}

void SendIRCMessage::sendQueueNotice()
{
    sendToChannel(QStringLiteral("Vidrax ") + programVersion() + QStringLiteral(" - queue finished"));
}

bool SendIRCMessage::hasUndeliveredNotices() const
{
    return !pendingMessages.isEmpty() || m_writing;
}

void SendIRCMessage::sendToChannel(const QString &text)
{
    const QString notice = text.trimmed();
    if (!notice.isEmpty()) {
        // Notices wait in order until the client is in the channel; a flood of
        // them while the server is unreachable keeps the newest.
        pendingMessages << notice;
        while (pendingMessages.size() > MaximumPendingMessages)
            pendingMessages.removeFirst();
        // Each wait for the server is bounded: what is not out by then is
        // said to be lost.
        if (!m_deliveryDeadline.isActive())
            m_deliveryDeadline.start(DeliveryTimeoutMs);
    }
    if (connectedToServer || leaving) {
        if (inChannel)
            sendCommand(QString());
        return;
    }
    connectToServer();
}

void SendIRCMessage::connectToServer()
{
    if (connectedToServer) {
        sendMessage(TOOLS, QStringLiteral(" already connected to server"));
        return;
    }
    sendMessage(TOOLS, tr("connecting to IRC server"));
    if (host.trimmed().isEmpty() || user.trimmed().isEmpty() || port == 0 || channel.trimmed().isEmpty()) {
        sendMessage(ERROR, tr("IRC Client: Can't connect before server data is set!"));
        // Nothing will take them out: nobody must wait for them.
        m_deliveryDeadline.stop();
        return;
    }
    registrationPending = true;
    // A connection on its way (or being closed) reports back through its signals.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        return;
    sendMessage(TOOLS, MessageText(QStringLiteral(" trying to connect to %1, port: %2")).arg(host.trimmed()).arg(port));
    socket->connectToHostEncrypted(host, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void SendIRCMessage::connectionEstablished()
{
    sendMessage(TOOLS, QStringLiteral("connected to IRC server,.."));
    connectedToServer = true;
    joined = false;
    inChannel = false;
    // Notices wait for the JOIN echo: a channel may refuse messages from
    // outside, and what it refuses is lost.
    if (registrationPending) {
        registrationPending = false;
        identify();
    }
}

QString SendIRCMessage::ownNick() const
{
    const QString trimmed = nick.trimmed();
    return trimmed.isEmpty() ? user.trimmed() : trimmed;
}

void SendIRCMessage::identify()
{
    sendCommand(QStringLiteral("NICK ") + cleanParameter(ownNick()));
    sendCommand(QStringLiteral("USER ") + cleanParameter(user) + QStringLiteral(" 0 * :Vidrax IRCMessenger"));
}

void SendIRCMessage::readData()
{
    // Every complete line is handled now; lines that came in one packet with
    // the notification must not wait for unrelated traffic.
    while (socket->canReadLine()) {
        QByteArray raw = socket->readLine();
        const int nul = raw.indexOf('\0');
        if (nul >= 0)
            raw.truncate(nul);
        const QString line = QString::fromUtf8(raw);
        sendMessage(TOOLS, QStringLiteral("IRC READ"), line);
        handleLine(line);
    }
}

void SendIRCMessage::joinChannel()
{
    if (joined)
        return;
    sendCommand(QStringLiteral("JOIN #") + cleanParameter(channel.trimmed()));
    joined = true;
}

void SendIRCMessage::handleLine(const QString &line)
{
    if (line.startsWith(QLatin1String("PING :"))) {
        QString answer = line;
        answer.replace(QLatin1String("PING"), QLatin1String("PONG"));
        sendCommand(answer);
        joinChannel();
        return;
    }

    const IrcLine parsed(line);
    // The welcome ends the registration: many servers send no PING before
    // it, and a JOIN is taken from then on.
    if (parsed.command == QLatin1String("001")) {
        joinChannel();
        return;
    }
    if (parsed.command.compare(QLatin1String("JOIN"), Qt::CaseInsensitive) == 0) {
        // Only the echo of our own JOIN into the configured channel counts.
        const bool fromUs = parsed.senderNick().compare(ownNick(), Qt::CaseInsensitive) == 0
                            || parsed.prefix.contains(user.trimmed());
        const bool ownJoin = fromUs && parsed.target.compare(QLatin1Char('#') + channel.trimmed(), Qt::CaseInsensitive) == 0;
        if (ownJoin) {
            inChannel = true;
            sendCommand(QString());
        }
        return;
    }
    if (parsed.command != QLatin1String("PRIVMSG"))
        return;

    if (parsed.text.contains(QLatin1String("Vidrax_Disconnect!"))) {
        // Obeyed only from the person the notices are for: the nick that
        // equals the configured user name (never the client itself).
        const QString sender = parsed.senderNick();
        const bool fromOwner = !sender.isEmpty() && sender.compare(user.trimmed(), Qt::CaseInsensitive) == 0
                               && sender.compare(ownNick(), Qt::CaseInsensitive) != 0;
        if (fromOwner) {
            sendMessage(LOG, MessageText(tr("Disconnected since %1 told me to.")).arg(parsed.prefix));
            quit(QString());
        } else if (parsed.target.compare(ownNick(), Qt::CaseInsensitive) == 0) {
            logIgnored(sender, parsed.text);
        }
        return;
    }
    handlePrivateMessage(line);
}

void SendIRCMessage::handlePrivateMessage(const QString &line)
{
    const IrcLine parsed(line);
    const QString sender = parsed.senderNick();
    // Channel talk is not for us; only what is sent to the client itself is read.
    if (sender.isEmpty() || parsed.target.compare(ownNick(), Qt::CaseInsensitive) != 0)
        return;
    const QString &message = parsed.text;
    if (!message.startsWith(CtcpDelimiter)) {
        logIgnored(sender, message);
        return;
    }
    if (!ctcpAnswerAllowed())
        return;

    auto token = [&message](const char *name) {
        return message.contains(CtcpDelimiter + QLatin1String(name) + CtcpDelimiter);
    };
    auto ctcp = [](const QString &text) { return CtcpDelimiter + cleanParameter(text) + CtcpDelimiter; };
    if (token("VERSION")) {
        // The program and its version only; the operating system is nobody's business.
        noticeToUser(sender, ctcp(QStringLiteral("VERSION Vidrax : ")
                                  + QString(programVersion()).remove(QLatin1Char('.'))));
    } else if (token("FINGER")) {
        noticeToUser(sender, ctcp(QStringLiteral("FINGER :wontTell")));
    } else if (token("SOURCE")) {
        noticeToUser(sender, ctcp(QStringLiteral("SOURCE MYSTRING(") + MakerHost + QStringLiteral(")::")));
        noticeToUser(sender, ctcp(QStringLiteral("SOURCE")));
    } else if (token("USERINFO")) {
        noticeToUser(sender, ctcp(QStringLiteral("USERINFO :MYSTRING(") + user + QStringLiteral(")")));
    } else if (token("CLIENTINFO")) {
        noticeToUser(sender, ctcp(QStringLiteral("CLIENTINFO :can only send status infos to a configured channel")));
    } else {
        noticeToUser(sender, ctcp(QStringLiteral("ERRMSG UNKOWN REQUEST")));
        logIgnored(sender, message);
    }
}

void SendIRCMessage::logIgnored(const QString &sender, const QString &message)
{
    // Both the nick and the text come from the network: values, never form.
    sendMessage(LOG, MessageText(tr("Ignored private message from: %1")).arg(sender)
                         + MessageText(QStringLiteral(": %1")).arg(message));
}

bool SendIRCMessage::ctcpAnswerAllowed()
{
    // A sliding window: requests beyond the allowance go unanswered, so
    // nobody can make the client flood the server (and get it thrown out).
    ctcpAnswerTimes.erase(std::remove_if(ctcpAnswerTimes.begin(), ctcpAnswerTimes.end(),
                                         [](const QDeadlineTimer &until) { return until.hasExpired(); }),
                          ctcpAnswerTimes.end());
    if (ctcpAnswerTimes.size() >= CtcpAnswersPerWindow)
        return false;
    ctcpAnswerTimes << QDeadlineTimer(CtcpWindowMs);
    return true;
}

void SendIRCMessage::sendCommand(const QString &text)
{
    if (pendingMessages.isEmpty() && text.isEmpty()) {
        sendMessage(LOG, QStringLiteral("irc: nothing to send"));
        return;
    }
    if (!connectedToServer) {
        if (!text.isEmpty())
            return;
        for (const QString &pending : qAsConst(pendingMessages))
            sendMessage(LOG | CONSOLE,
                        MessageText(tr("Couldn't send %1, since Vidrax wasn't connected to IRC server!")).arg(pending));
        pendingMessages.clear();
        checkWritten();
        return;
    }
    if (!text.isEmpty()) {
        sendMessage(TOOLS, QStringLiteral(" irc: sending"), text);
        writeLine(text.trimmed());
        return;
    }
    postPendingMessages();
}

void SendIRCMessage::postPendingMessages()
{
    const QStringList messages = pendingMessages;
    pendingMessages.clear();
    for (const QString &message : messages)
        sendToUser(QLatin1Char('#') + channel, message);
    m_writing = !messages.isEmpty();
    checkWritten();
}

void SendIRCMessage::checkWritten()
{
    if (m_writing && socket->bytesToWrite() == 0 && socket->encryptedBytesToWrite() == 0)
        m_writing = false;
    if (hasUndeliveredNotices())
        return;
    m_deliveryDeadline.stop();
    emit noticesSettled();
}

void SendIRCMessage::dropUndelivered(const MessageText &reason)
{
    for (const QString &pending : qAsConst(pendingMessages))
        sendMessage(LOG | CONSOLE, MessageText(tr("The IRC notice \"%1\" was not delivered: ")).arg(pending) + reason);
    if (m_writing)
        sendMessage(LOG | CONSOLE, MessageText(tr("The IRC notices just sent may not have reached the server: ")) + reason);
    pendingMessages.clear();
    m_writing = false;
    checkWritten();
}

void SendIRCMessage::deliveryTimedOut()
{
    if (!hasUndeliveredNotices())
        return;
    dropUndelivered(MessageText(tr("the IRC server %1 did not let Vidrax into #%2 within %3 s."))
                        .arg(host.trimmed(), channel.trimmed())
                        .arg(DeliveryTimeoutMs / 1000));
    // The next notice starts afresh.
    leaving = false;
    socket->abort();
}

bool SendIRCMessage::canSendToUser(const QString &text)
{
    if (text.isEmpty()) {
        sendMessage(TOOLS, QStringLiteral("irc: nothing to send via private message"));
        return false;
    }
    if (!connectedToServer) {
        sendMessage(LOG, MessageText(tr("Couldn't send %1, via private message since Vidrax wasn't connected to IRC server!"))
                             .arg(text));
        return false;
    }
    return true;
}

void SendIRCMessage::sendToUser(const QString &target, const QString &text)
{
    if (!canSendToUser(text))
        return;
    sendMessage(TOOLS, MessageText(tr("sending:\r\n%1\r\nto: %2")).arg(text, target));
    // One message per line of the text, each within the line limit; no
    // character of the text can end the line or open a CTCP request.
    const QString head = QStringLiteral("PRIVMSG ") + cleanParameter(target) + QStringLiteral(" :");
    const int room = MaximumLineBytes - 2 - head.size();
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QString clean = cleanParameter(line).trimmed();
        if (clean.isEmpty())
            continue;
        for (const QString &piece : splitToBytes(clean, qMax(1, room)))
            writeLine(head + piece);
    }
}

void SendIRCMessage::noticeToUser(const QString &target, const QString &text)
{
    if (!canSendToUser(text))
        return;
    sendMessage(TOOLS, MessageText(tr("sending notice:\r\n%1\r\nto: %2")).arg(text, target));
    // The text is our own CTCP answer, its parameters already cleaned.
    writeLine(QStringLiteral("NOTICE ") + cleanParameter(target) + QStringLiteral(" :") + text.trimmed());
}

void SendIRCMessage::writeLine(const QString &line)
{
    // The last guard: whatever was built, one line goes out, never more, and
    // never longer than the protocol allows.
    QByteArray bytes = line.toLatin1();
    bytes.replace('\r', QByteArray()).replace('\n', QByteArray()).replace('\0', QByteArray());
    if (bytes.size() > MaximumLineBytes - 2)
        bytes.truncate(MaximumLineBytes - 2);
    socket->write(bytes + "\r\n");
}

void SendIRCMessage::quit(const QString &message)
{
    if (!connectedToServer)
        return;
    const QString text = message.trimmed().isEmpty() ? tr("Good bye") : message.trimmed();
    sendCommand(QStringLiteral("QUIT :") + cleanParameter(text));
    // Notices that come in while leaving wait for the next connection.
    inChannel = false;
    leaving = true;
    // Handed to the connection now, so the goodbye also leaves when the client
    // is being destroyed.
    socket->flush();
    socket->disconnectFromHost();
}

void SendIRCMessage::isDisconnected()
{
    connectedToServer = false;
    joined = false;
    inChannel = false;
    sendMessage(TOOLS, QStringLiteral("disconnected from IRC server,.."));
    // Only our own leaving is followed by a new connection, so a server that
    // keeps dropping the client cannot make it reconnect in a loop.
    const bool reconnect = leaving && !pendingMessages.isEmpty();
    leaving = false;
    if (reconnect)
        QMetaObject::invokeMethod(this, &SendIRCMessage::connectToServer, Qt::QueuedConnection);
}

void SendIRCMessage::error(QAbstractSocket::SocketError code)
{
    connectedToServer = false;
    sendMessage(LOG, tr("IRC Client Error"), socketErrorTexts.value(int(code)));
    // The server's close after our QUIT is no loss; notices that wait for the
    // next connection stay.
    if (!leaving)
        dropUndelivered(MessageText(QStringLiteral("%1")).arg(socket->errorString()));
}

void SendIRCMessage::sslErrors(const QList<QSslError> &errors)
{
    for (const QSslError &sslError : errors) {
        if (sslError.error() != QSslError::NoError)
            sendMessage(LOG, tr("IRC: error"), sslError.errorString());
    }
}

void SendIRCMessage::peerVerifyError(const QSslError &sslError)
{
    if (sslError.error() != QSslError::NoError)
        sendMessage(LOG, tr("IRC: error"), sslError.errorString());
}

void SendIRCMessage::encrypted()
{
    sendMessage(TOOLS, QStringLiteral("Connection is encrypted,.."));
}

void SendIRCMessage::modeChanged(QSslSocket::SslMode mode)
{
    QString text;
    switch (mode) {
    case QSslSocket::UnencryptedMode:
        text = tr("The socket is unencrypted. Its behavior is identical to QTcpSocket.");
        break;
    case QSslSocket::SslClientMode:
        text = tr("The socket is a client-side SSL socket. It is either already encrypted, or it is in the SSL "
                  "handshake phase.");
        break;
    case QSslSocket::SslServerMode:
        text = tr("The socket is a server-side SSL socket. It is either already encrypted, or it is in the SSL "
                  "handshake phase.");
        break;
    default:
        text = tr("Unknown ssl mode.");
        break;
    }
    sendMessage(TOOLS, QStringLiteral("SSL mode changed:\r\n") + text);
}
