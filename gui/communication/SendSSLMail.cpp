#include "gui/communication/SendSSLMail.h"

#include "core/ProgramVersion.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "gui/communication/TrustedIssuers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QLoggingCategory>
#include <QMetaEnum>

namespace {

// The dialogue's traces; off unless asked for (QT_LOGGING_RULES="vidrax.mail.debug=true").
Q_LOGGING_CATEGORY(lcMail, "vidrax.mail", QtInfoMsg)

// Bytes of UTF-8 per encoded word: 48 Base64 characters, so that
// "Subject: =?UTF-8?B?...?=" stays within 76 characters a line.
constexpr int EncodedWordBytes = 36;

bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Line ends of any kind (CR LF, lone CR, LF) become CR LF, and nothing else
// carries a CR: a bare CR is not allowed in mail data.
QByteArray withCrLfLineEnds(const QString &text)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalised.remove(QChar(0));
    return normalised.toUtf8().replace("\n", "\r\n");
}

QString enumName(const char *enumName, int value)
{
    const QMetaObject &meta = QAbstractSocket::staticMetaObject;
    const QMetaEnum metaEnum = meta.enumerator(meta.indexOfEnumerator(enumName));
    return QString::fromLatin1(metaEnum.valueToKey(value));
}

QString translated(const char *text)
{
    // The notice texts belong to the main window, which sends the notices.
    return QCoreApplication::translate("VidraxMainWindow", text);
}

} // namespace

SendSSLMail::SendSSLMail(QObject *owner)
    : QObject(owner)
    , socket(new QSslSocket(this))
{
    requireVerifiedPeer(socket);
    checkedConnect(socket, SIGNAL(readyRead()), this, SLOT(readyRead()));
    checkedConnect(socket, SIGNAL(connected()), this, SLOT(connected()));
    checkedConnect(socket, SIGNAL(encrypted()), this, SLOT(encryptedConnection()));
    checkedConnect(socket, SIGNAL(errorOccurred(QAbstractSocket::SocketError)), this,
                   SLOT(errorReceived(QAbstractSocket::SocketError)));
    checkedConnect(socket, SIGNAL(stateChanged(QAbstractSocket::SocketState)), this,
                   SLOT(stateChanged(QAbstractSocket::SocketState)));
    checkedConnect(socket, SIGNAL(disconnected()), this, SLOT(disconnected()));
    m_watchdog.setSingleShot(true);
    checkedConnect(&m_watchdog, SIGNAL(timeout()), this, SLOT(timedOut()));
}

SendSSLMail::~SendSSLMail()
{
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
}

void SendSSLMail::setServerData(const QString &user, const QString &password, const QString &host, int port,
                                int timeout)
{
    m_serverData = {user, password, host, port, timeout};
}

void SendSSLMail::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    addTrustedIssuers(socket, certificates);
}

bool SendSSLMail::isSafeAddress(const QString &address)
{
    for (const QChar c : address) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0) || c == QLatin1Char('<')
            || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

bool SendSSLMail::isSafeSubject(const QString &subject)
{
    return !subject.contains(QLatin1Char('\r')) && !subject.contains(QLatin1Char('\n'))
           && !subject.contains(QChar(0));
}

QByteArray SendSSLMail::encodeSubject(const QString &subject)
{
    if (isPlainAscii(subject))
        return subject.toLatin1();
    QList<QByteArray> words;
    QByteArray chunk;
    for (int i = 0; i < subject.size(); ++i) {
        // A surrogate pair is one character: never split it between words.
        const int length = subject.at(i).isHighSurrogate() && i + 1 < subject.size() ? 2 : 1;
        const QByteArray bytes = subject.mid(i, length).toUtf8();
        i += length - 1;
        if (chunk.size() + bytes.size() > EncodedWordBytes) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray encoded;
    for (const QByteArray &word : qAsConst(words)) {
        if (!encoded.isEmpty())
            encoded += "\r\n "; // folded; the blank between encoded words is ignored
        encoded += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return encoded;
}

QByteArray SendSSLMail::composeMessage(const QString &sender, const QString &recipient, const QString &subject,
                                       const QString &body)
{
    const bool asciiBody = isPlainAscii(QString(body).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'))
                                            .remove(QLatin1Char('\t')));
    QByteArray text = "To: " + recipient.toUtf8() + "\r\n"
                      + "From: " + sender.toUtf8() + "\r\n"
                      + "Subject: " + encodeSubject(subject) + "\r\n"
                      + "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n"
                      + "MIME-Version: 1.0\r\n"
                      + "Content-Type: text/plain; charset=UTF-8\r\n"
                      + "Content-Transfer-Encoding: " + (asciiBody ? "7bit" : "8bit") + "\r\n"
                      + "\r\n" + withCrLfLineEnds(body);
    // Transparency: a line starting with "." gets a second one, so the end
    // marker can only come from us.
    text.replace("\r\n.", "\r\n..");
    if (text.startsWith('.'))
        text.prepend('.');
    return text;
}

bool SendSSLMail::send(const QString &sender, const QString &recipient, const QString &subject, const QString &body)
{
    if (!isSafeAddress(sender) || !isSafeAddress(recipient)) {
        sendMessage(ERROR, MessageText(tr("Couldn't send the e-mail notice: the address %1 holds a line break, "
                                          "a NUL or an angle bracket."))
                               .arg(isSafeAddress(sender) ? recipient : sender));
        return false;
    }
    if (!isSafeSubject(subject)) {
        sendMessage(ERROR, tr("Couldn't send the e-mail notice: its subject holds a line break or a NUL."));
        return false;
    }
    m_queue.enqueue({composeMessage(sender, recipient, subject, body), sender, recipient, m_serverData});
    startNextDialogue();
    return true;
}

bool SendSSLMail::sendJobNotice(const QString &sender, const QString &recipient, const QString &jobId,
                                const QString &info)
{
    const QString subject = QStringLiteral("Vidrax ") + programVersion() + QStringLiteral(" - job ") + jobId
                            + QStringLiteral(" finished");
    const QString body = info.isEmpty() ? translated("Job with ID %1 finished.").arg(jobId) : info;
    return send(sender, recipient, subject, body);
}

bool SendSSLMail::sendQueueNotice(const QString &sender, const QString &recipient)
{
    return send(sender, recipient,
                QStringLiteral("Vidrax ") + programVersion() + QStringLiteral(" - ") + translated("job queue is finished!"),
                translated("Current job queue finished!"));
}

void SendSSLMail::startNextDialogue()
{
    if (m_dialogueRunning || m_queue.isEmpty())
        return;
    // The previous connection is still being closed; its end brings us back.
    if (socket->state() == QAbstractSocket::ClosingState)
        return;
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();

    const Outgoing next = m_queue.dequeue();
    message = next.message;
    sender = next.sender;
    recipient = next.recipient;
    m_dialogueServer = next.server;
    responseText.clear();
    const QString &host = m_dialogueServer.host;
    const int port = m_dialogueServer.port;
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535) {
        sendMessage(TOOLS, QStringLiteral("SendSSLMail"), tr("no SMTP server set, the notice is not sent"));
        reportUndelivered(MessageText(tr("no SMTP server is set.")));
        emit messageDone(false);
        QMetaObject::invokeMethod(this, &SendSSLMail::startNextDialogue, Qt::QueuedConnection);
        return;
    }
    m_state = AwaitGreeting;
    m_dialogueRunning = true;
    restartWatchdog();
    socket->connectToHostEncrypted(host, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void SendSSLMail::readyRead()
{
    qCDebug(lcMail) << "readyRead";
    // A reply is handled once its final line is there ("250 ..." after any
    // "250-..." lines); every complete reply waiting is handled now.
    while (m_dialogueRunning && socket->canReadLine()) {
        QByteArray raw = socket->readLine();
        const int nul = raw.indexOf('\0');
        if (nul >= 0)
            raw.truncate(nul);
        const QString line = QString::fromUtf8(raw);
        responseText += line;
        const bool continued = line.size() >= 4 && line.at(3) == QLatin1Char('-');
        if (continued)
            continue;
        const QString code = line.left(3);
        sendMessage(TOOLS, QStringLiteral("Server response code"), code);
        sendMessage(TOOLS, QStringLiteral("Server response"), responseText);
        handleReply(code);
        responseText.clear();
    }
}

void SendSSLMail::writeCommand(const QByteArray &command)
{
    socket->write(command);
    socket->flush();
}

namespace {

// The dialogue: in each state one reply code moves it on, writing the
// command of the next state.
struct Transition
{
    SendSSLMail::State from;
    int code;
    SendSSLMail::State to;
    const char *trace;
};

const Transition Transitions[] = {
    {SendSSLMail::AwaitGreeting, 220, SendSSLMail::AwaitHello, nullptr},
    {SendSSLMail::AwaitHello, 250, SendSSLMail::AwaitSecureHello, nullptr},
    {SendSSLMail::AwaitSecureHello, 250, SendSSLMail::AwaitUserPrompt, "SendSSLMail, state: Auth"},
    {SendSSLMail::AwaitUserPrompt, 334, SendSSLMail::AwaitPasswordPrompt, "SendSSLMail, state: Username"},
    {SendSSLMail::AwaitPasswordPrompt, 334, SendSSLMail::AwaitAuthResult, "SendSSLMail, state: Pass"},
    {SendSSLMail::AwaitAuthResult, 235, SendSSLMail::AwaitSenderOk, nullptr},
    {SendSSLMail::AwaitSenderOk, 250, SendSSLMail::AwaitRecipientOk, nullptr},
    {SendSSLMail::AwaitRecipientOk, 250, SendSSLMail::AwaitDataGo, nullptr},
    {SendSSLMail::AwaitDataGo, 354, SendSSLMail::AwaitSentOk, nullptr},
    {SendSSLMail::AwaitSentOk, 250, SendSSLMail::Closed, nullptr},
};

} // namespace

QByteArray SendSSLMail::commandEntering(State next) const
{
    switch (next) {
    case AwaitHello:
    case AwaitSecureHello:
        return "EHLO localhost\r\n";
    case AwaitUserPrompt:
        return "AUTH LOGIN\r\n";
    case AwaitPasswordPrompt:
        return m_dialogueServer.user.toUtf8().toBase64() + "\r\n";
    case AwaitAuthResult:
        return m_dialogueServer.password.toUtf8().toBase64() + "\r\n";
    case AwaitSenderOk:
        return "MAIL FROM:<" + sender.toUtf8() + ">\r\n";
    case AwaitRecipientOk:
        return "RCPT TO:<" + recipient.toUtf8() + ">\r\n";
    case AwaitDataGo:
        return "DATA\r\n";
    case AwaitSentOk:
        return message + "\r\n.\r\n";
    case Closed:
        return "QUIT\r\n";
    case AwaitGreeting:
        break;
    }
    return QByteArray();
}

void SendSSLMail::handleReply(const QString &code)
{
    if (m_state == Closed) {
        // The server's goodbye after "QUIT".
        socket->disconnectFromHost();
        return;
    }
    const int reply = code.toInt();
    const Transition *step = nullptr;
    for (const Transition &transition : Transitions) {
        if (transition.from == m_state && transition.code == reply)
            step = &transition;
    }
    if (!step) {
        sendMessage(ERROR,
                    MessageText(tr("Unexpected reply from SMTP server:\n\n") + QStringLiteral("%1")).arg(responseText));
        endDialogue(false);
        return;
    }
    // The connection is encrypted from its first byte and replies are only
    // read after the handshake, so this holds whenever we get here.
    if (m_state == AwaitHello && !socket->isEncrypted()) {
        sendMessage(TOOLS, QStringLiteral("SendSSLMail"), socket->errorString());
        endDialogue(false);
        return;
    }
    if (step->trace)
        sendMessage(TOOLS, QLatin1String(step->trace));
    writeCommand(commandEntering(step->to));
    m_state = step->to;
    // Also after "QUIT": the server's goodbye (or the watchdog) ends the connection.
    restartWatchdog();
    if (m_state == Closed) {
        sendMessage(TOOLS, QStringLiteral("SendSSLMail: message sent"));
        emit messageDone(true);
    }
}

void SendSSLMail::endDialogue(bool sent)
{
    m_watchdog.stop();
    m_state = Closed;
    m_dialogueRunning = false;
    // Dropped at once: a dialogue that went wrong cannot be continued.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    emit messageDone(sent);
    QMetaObject::invokeMethod(this, &SendSSLMail::startNextDialogue, Qt::QueuedConnection);
}

QStringList SendSSLMail::pendingRecipients() const
{
    QStringList recipients;
    if (m_state != Closed)
        recipients << recipient;
    for (const Outgoing &next : m_queue)
        recipients << next.recipient;
    return recipients;
}

void SendSSLMail::reportUndelivered(const MessageText &reason)
{
    sendMessage(LOG | CONSOLE, MessageText(tr("The e-mail notice to %1 was not delivered: ")).arg(recipient) + reason);
}

void SendSSLMail::restartWatchdog()
{
    // Every wait on the server is bounded; without a configured timeout the
    // main window's 30 s apply.
    const int timeout = m_dialogueServer.timeout;
    m_watchdog.start(timeout > 0 ? timeout : 30000);
}

void SendSSLMail::timedOut()
{
    if (!m_dialogueRunning)
        return;
    const bool sent = m_state == Closed; // only the goodbye was missing
    sendMessage(TOOLS, QStringLiteral("SendSSLMail"),
                socket->error() == QAbstractSocket::UnknownSocketError ? tr("The SMTP server did not answer in time.")
                                                                        : socket->errorString());
    if (!sent) {
        const int seconds = (m_watchdog.interval() + 999) / 1000;
        reportUndelivered(MessageText(tr("the SMTP server %1 did not answer within %2 s."))
                              .arg(m_dialogueServer.host)
                              .arg(seconds));
    }
    if (sent) {
        m_dialogueRunning = false;
        socket->abort();
        QMetaObject::invokeMethod(this, &SendSSLMail::startNextDialogue, Qt::QueuedConnection);
        return;
    }
    endDialogue(false);
}

void SendSSLMail::connected()
{
    sendMessage(TOOLS, QStringLiteral("SendSSLMail connected"));
}

void SendSSLMail::encryptedConnection()
{
    // The greeting is awaited from here, again within the timeout.
    if (m_dialogueRunning)
        restartWatchdog();
}

void SendSSLMail::disconnected()
{
    sendMessage(TOOLS, QStringLiteral("SendSSLMail disconneted"));
    sendMessage(TOOLS, QStringLiteral("SendSSLMail"), socket->errorString());
    if (m_dialogueRunning) {
        const bool sent = m_state == Closed;
        m_watchdog.stop();
        m_dialogueRunning = false;
        m_state = Closed;
        if (!sent) {
            reportUndelivered(MessageText(tr("the SMTP server %1 closed the connection.")).arg(m_dialogueServer.host));
            emit messageDone(false);
        }
    }
    QMetaObject::invokeMethod(this, &SendSSLMail::startNextDialogue, Qt::QueuedConnection);
}

void SendSSLMail::stateChanged(QAbstractSocket::SocketState state)
{
    qCDebug(lcMail).noquote() << "stateChanged" << enumName("SocketState", state);
}

void SendSSLMail::errorReceived(QAbstractSocket::SocketError code)
{
    qCDebug(lcMail).noquote() << "error" << enumName("SocketError", code);
    // The dialogue cannot go on; after "QUIT" the server's close is no fault.
    if (m_dialogueRunning && m_state != Closed) {
        reportUndelivered(MessageText(QStringLiteral("%1 (%2:%3)"))
                              .arg(socket->errorString(), m_dialogueServer.host)
                              .arg(m_dialogueServer.port));
        endDialogue(false);
    }
}
