/*
 * Certificates and keys are produced once by TestCertificates::make, which must succeed before a
 * certificate and its matching key go to TlsLineServer::start. From then on the event loop drives
 * everything: a connection becomes an encrypted socket, its decrypted bytes are cut into lines,
 * and a line is recorded before the onLine hook sees it. The IRC and SMTP servers are nothing but
 * hooks installed in their constructors, so a test that assigns onLine or onEncrypted itself
 * replaces that protocol behaviour. Records and counters run on across connections, while the SMTP
 * dialogue state is kept per socket.
 */
#pragma once
// Local TLS servers for the notifier tests: a certificate authority and
// server certificates made at test time by the real openssl, and small IRC and
// SMTP servers on the loopback interface that speak just enough of their
// protocols and record what the client wrote. Header-only; no Q_OBJECT, so
// the test files need no extra moc run.
#include "core/CommandText.h"
#include "support/CommandRun.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

// A CA, a server certificate it signed for localhost / 127.0.0.1, and a
// self-signed certificate for the same names that no one trusts.
class TestCertificates
{
public:
    // Returns false at the first problem and puts the reason in error; the getters give null
    // objects until this has returned true.
    bool make(QString *error)
    {
        if (!m_dir.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            return fail(error, QStringLiteral("openssl not found"));
        QFile extensions(path("server.ext"));
        if (!extensions.open(QIODevice::WriteOnly))
            return fail(error, QStringLiteral("cannot write server.ext"));
        // A client checks the name it dialled against subjectAltName, so both the host name and
        // the address are listed. They come from a file because x509 -req does not copy extensions
        // out of the request by default.
        extensions.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                         "extendedKeyUsage=serverAuth\n");
        // Closing flushes the buffered text; openssl reads the file from another process and could
        // otherwise find it empty.
        extensions.close();
        // With -nodes the private keys are written unencrypted, so openssl asks for no passphrase
        // and loadKey needs none.
        const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // The order matters: the third command signs server.csr from the second with ca.pem and
        // ca.key from the first. The last one stands alone, since the rogue certificate is signed
        // by its own key.
        const QList<QStringList> steps{
            QStringList{openssl, QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                              QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                              QStringLiteral("-subj"), QStringLiteral("/CN=Vidrax Test CA"), QStringLiteral("-addext"),
                              QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                              QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
            QStringList{openssl, QStringLiteral("req")} + ecKey
                + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                              QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost")},
            QStringList{openssl, QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                        QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                        QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                        QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
                        QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
            QStringList{openssl, QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                + QStringList{QStringLiteral("-keyout"), QStringLiteral("rogue.key"), QStringLiteral("-out"),
                              QStringLiteral("rogue.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                              QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                              QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")},
        };
        for (const QStringList &step : steps) {
            const CommandRun::Result result = CommandRun::run(CommandText::join(step), m_dir.path());
            // The first two words name the failed step, for example "/usr/bin/openssl req: "
            // followed by what openssl printed.
            if (!result.succeeded())
                return fail(error, step.mid(0, 2).join(QLatin1Char(' ')) + QStringLiteral(": ") + result.standardError);
        }
        m_ca = load(QStringLiteral("ca.pem"));
        m_server = load(QStringLiteral("server.pem"));
        m_rogue = load(QStringLiteral("rogue.pem"));
        m_serverKey = loadKey(QStringLiteral("server.key"));
        m_rogueKey = loadKey(QStringLiteral("rogue.key"));
        // The loaders report trouble only through null objects, so an unreadable or malformed file
        // is caught here.
        if (m_ca.isNull() || m_server.isNull() || m_rogue.isNull() || m_serverKey.isNull() || m_rogueKey.isNull())
            return fail(error, QStringLiteral("the certificates made by openssl could not be read"));
        return true;
    }

    QSslCertificate ca() const { return m_ca; }
    QSslCertificate serverCertificate() const { return m_server; }
    QSslKey serverKey() const { return m_serverKey; }
    QSslCertificate rogueCertificate() const { return m_rogue; }
    QSslKey rogueKey() const { return m_rogueKey; }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Always returns false, so a caller can report and leave in one statement; error may be null.
    static bool fail(QString *error, const QString &text)
    {
        if (error)
            *error = text;
        return false;
    }
    // A file that cannot be opened reads as empty, which the loaders turn into a null certificate
    // or key.
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QSslCertificate load(const QString &name) const
    {
        const QList<QSslCertificate> certificates = QSslCertificate::fromData(read(name), QSsl::Pem);
        return certificates.isEmpty() ? QSslCertificate() : certificates.first();
    }
    // The algorithm has to match the "-newkey ec" of the commands; a key of another kind would
    // load as null.
    QSslKey loadKey(const QString &name) const { return QSslKey(read(name), QSsl::Ec, QSsl::Pem); }

    // The folder goes away with this object, but the certificates and keys below are already in
    // memory and copies of them stay usable.
    QTemporaryDir m_dir;
    QSslCertificate m_ca;
    QSslCertificate m_server;
    QSslCertificate m_rogue;
    QSslKey m_serverKey;
    QSslKey m_rogueKey;
};

// Accepts connections on 127.0.0.1 and hands each to a QSslSocket in server
// mode. The session hooks see each complete line the client sends.
class TlsLineServer : public QTcpServer
{
public:
    // Runs after handshakes has been raised, so the hook's own connection is already counted.
    std::function<void(QSslSocket *)> onEncrypted;
    std::function<void(QSslSocket *, const QByteArray &)> onLine;

    QList<QByteArray> lines;      // every line received, line end kept, oldest first
    int connections = 0;          // TCP connections accepted
    int handshakes = 0;           // TLS handshakes finished
    int failedHandshakes = 0;     // connections that ended before encryption

    // No port is given, so the system picks a free one and serverPort() tells which. The
    // certificate is stored first because incomingConnection reads it for each new client.
    bool start(const QSslCertificate &certificate, const QSslKey &key)
    {
        m_certificate = certificate;
        m_key = key;
        return listen(QHostAddress::LocalHost);
    }

    // Null before the first connection and again once the latest socket is deleted, even if an
    // older client is still connected.
    QSslSocket *lastClient() const { return m_clients.isEmpty() ? nullptr : m_clients.last().data(); }

    // Writes raw bytes to the latest client, as one piece.
    void write(const QByteArray &bytes)
    {
        if (QSslSocket *client = lastClient())
            client->write(bytes);
    }

    QList<QByteArray> linesStartingWith(const QByteArray &start) const
    {
        QList<QByteArray> result;
        for (const QByteArray &line : lines) {
            if (line.startsWith(start))
                result << line;
        }
        return result;
    }
    // Compares whole lines: received("QUIT") looks for exactly "QUIT\r\n", so a longer line or one
    // ended by a bare line feed does not count.
    bool received(const QByteArray &line) const { return lines.contains(line + "\r\n"); }

protected:
    // Replaces the plain QTcpSocket the base class would make. The socket is not queued as a
    // pending connection, so nextPendingConnection() has nothing to give; use lastClient() or the
    // hooks.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        ++connections;
        m_clients << socket;
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // The server asks the client for no certificate; only the client checks its peer here.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        QObject::connect(socket, &QSslSocket::encrypted, socket, [this, socket] {
            ++handshakes;
            if (onEncrypted)
                onEncrypted(socket);
        });
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            // One readyRead can bring several lines or only part of one. The loop takes all the
            // complete ones and leaves a partial line in the socket until the rest arrives.
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine();
                lines << line;
                if (onLine)
                    onLine(socket, line);
            }
        });
        // A socket that goes away without having reached encryption counts as failed, which is how
        // a test sees a client refusing the certificate during the handshake.
        QObject::connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
            if (!socket->isEncrypted())
                ++failedHandshakes;
            // The socket is still emitting its signal, so it must not be deleted directly. Its
            // deletion also nulls the pointer in m_clients.
            socket->deleteLater();
        });
        // Comes last: the certificate, the key and the connections above must be in place before
        // the handshake begins.
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    QList<QPointer<QSslSocket>> m_clients;
};

// An IRC server: answers USER with a PING, echoes JOIN, records the rest.
class TestIrcServer : public TlsLineServer
{
public:
    QByteArray pingToken = "irc.test";
    // Sent in the same write right after the JOIN echo.
    QByteArray afterJoinEcho;
    // Taken from the latest NICK and USER lines of any connection; the JOIN echo is built from
    // them, so a client has to send both before it joins.
    QByteArray lastNick;
    QByteArray lastUser;

    TestIrcServer()
    {
        onLine = [this](QSslSocket *socket, const QByteArray &line) {
            const QByteArray text = line.trimmed();
            if (text.startsWith("NICK ")) {
                lastNick = text.mid(5);
            } else if (text.startsWith("USER ")) {
                // Only the first word is the user name: "USER bot 0 * :Some text" gives "bot".
                lastUser = text.mid(5).split(' ').value(0);
                socket->write("PING :" + pingToken + "\r\n");
            } else if (text.startsWith("JOIN ")) {
                // With nick "vid", user "bot" and "JOIN #a" this sends ":vid!~bot@localhost JOIN
                // :#a". afterJoinEcho is appended as it is, so it must bring its own line ends.
                socket->write(":" + lastNick + "!~" + lastUser + "@localhost JOIN :" + text.mid(5) + "\r\n"
                              + afterJoinEcho);
            } else if (text.startsWith("QUIT")) {
                socket->disconnectFromHost();
            }
        };
    }

    QList<QByteArray> privmsgs() const { return linesStartingWith("PRIVMSG "); }
    // True as soon as a client has asked to join on any connection so far, because lines is never
    // emptied here.
    bool joined() const { return !linesStartingWith("JOIN ").isEmpty(); }
};

// An SMTP server with AUTH LOGIN; every accepted message is kept.
class TestSmtpServer : public TlsLineServer
{
public:
    // Filled step by step during the dialogue and copied to mails only when the end marker
    // arrives, so an aborted message never shows up there.
    struct Mail
    {
        QByteArray user;     // decoded from Base64
        QByteArray password; // decoded from Base64
        QByteArray from;     // the MAIL line
        QByteArray to;       // the RCPT line
        QByteArray data;     // between DATA and the end marker, as sent
    };

    QList<Mail> mails;
    QByteArray acceptedPassword; // empty: any password
    bool splitEhloReply = false; // the EHLO reply arrives in two pieces
    int silentConnections = 0;   // the first n connections get no greeting

    TestSmtpServer()
    {
        onEncrypted = [this](QSslSocket *socket) {
            // The count already includes this connection. With silentConnections at 1 the first
            // handshake gives 1 <= 1 and stays silent, the second gives 2 <= 1 and is greeted.
            if (handshakes <= silentConnections)
                return;
            // Assigns a fresh session instead of relying on a missing entry: the key is a raw
            // address, which a new socket may share with one deleted earlier.
            m_sessions[socket] = Session();
            socket->write("220 localhost ESMTP test\r\n");
        };
        onLine = [this](QSslSocket *socket, const QByteArray &line) { handle(socket, line); };
    }

private:
    // Says how the next line is to be read: as a command, as a Base64 answer to a login prompt, or
    // as message text.
    enum class Step { Commands, User, Password, Data };
    struct Session
    {
        Step step = Step::Commands;
        Mail mail;
    };

    void handle(QSslSocket *socket, const QByteArray &line)
    {
        // A silent connection has no session, and operator[] below would create one. Its lines are
        // still recorded in lines, but get no answer.
        if (!m_sessions.contains(socket))
            return;
        Session &session = m_sessions[socket];
        // Removes just the line end, not other white space, so the exact comparisons below see the
        // text as the client wrote it.
        const QByteArray text = line.endsWith("\r\n") ? line.left(line.size() - 2) : line;
        // The step is looked at before any command, so a message line such as "QUIT" is stored as
        // text and does not end the session.
        switch (session.step) {
        case Step::User:
            session.mail.user = QByteArray::fromBase64(text);
            session.step = Step::Password;
            socket->write("334 UGFzc3dvcmQ6\r\n");
            return;
        case Step::Password:
            session.mail.password = QByteArray::fromBase64(text);
            // Goes back to commands whether or not the password is accepted, so the client may try
            // AUTH LOGIN again on the same connection.
            session.step = Step::Commands;
            if (!acceptedPassword.isEmpty() && session.mail.password != acceptedPassword)
                socket->write("535 5.7.8 Authentication credentials invalid\r\n");
            else
                socket->write("235 2.7.0 Authentication successful\r\n");
            return;
        case Step::Data:
            if (text == ".") {
                session.step = Step::Commands;
                mails << session.mail;
                // Only the text is cleared. The login stays for a second message on this
                // connection, whose MAIL and RCPT lines overwrite the old ones.
                session.mail.data.clear();
                socket->write("250 2.0.0 queued\r\n");
            } else {
                // Keeps the line with its line end and any doubled leading dot, so a test can
                // check the client's dot-stuffing.
                session.mail.data += line;
            }
            return;
        case Step::Commands:
            break;
        }
        if (text.startsWith("EHLO ")) {
            if (!splitEhloReply) {
                // "250-" announces a further line and "250 " with a space marks the last, so a
                // client has to read all three before it goes on.
                socket->write("250-localhost\r\n250-AUTH LOGIN\r\n250 8BITMIME\r\n");
                return;
            }
            // The cut falls inside the AUTH line: a client that parses what it has read so far
            // would find "250-AUTH" without the LOGIN method.
            socket->write("250-localhost\r\n250-AUTH");
            socket->flush();
            QPointer<QSslSocket> guarded(socket);
            // The socket is the timer's context, so the second piece is dropped if the connection
            // is deleted within the 50 ms.
            QTimer::singleShot(50, socket, [guarded] {
                if (guarded)
                    guarded->write(" LOGIN\r\n250 8BITMIME\r\n");
            });
        } else if (text == "AUTH LOGIN") {
            session.step = Step::User;
            socket->write("334 VXNlcm5hbWU6\r\n");
        } else if (text.startsWith("MAIL FROM:")) {
            session.mail.from = text;
            socket->write("250 2.1.0 ok\r\n");
        } else if (text.startsWith("RCPT TO:")) {
            // With several recipients only the last RCPT line is kept.
            session.mail.to = text;
            socket->write("250 2.1.5 ok\r\n");
        } else if (text == "DATA") {
            session.step = Step::Data;
            socket->write("354 go ahead\r\n");
        } else if (text == "QUIT") {
            socket->write("221 2.0.0 bye\r\n");
            // Pending bytes are written before the connection closes, so the 221 reply still
            // reaches the client.
            socket->disconnectFromHost();
        } else {
            socket->write("500 5.5.2 what?\r\n");
        }
    }

    QHash<QSslSocket *, Session> m_sessions;
};

// Rows of servers a client must refuse: columns "rogueCertificate" (a
// self-signed certificate instead of one the test CA signed) and
// "trustTestCa" (whether the client is given the test CA).
inline void addUntrustedServerRows()
{
    QTest::addColumn<bool>("rogueCertificate");
    QTest::addColumn<bool>("trustTestCa");
    // The client does hold the test CA here, yet that CA did not sign this certificate.
    QTest::newRow("self-signed certificate") << true << true;
    // The server is properly signed here; the refusal must come from the client not knowing the
    // CA.
    QTest::newRow("CA not trusted") << false << false;
}

// Starts the server of the current row of addUntrustedServerRows.
inline bool startUntrustedServer(TlsLineServer &server, const TestCertificates &certificates)
{
    // This is the lookup QFETCH expands to, so it works only while a row with this column is
    // current. The client side, trustTestCa, is left to the test.
    const bool rogue = *static_cast<bool *>(QTest::qData("rogueCertificate", qMetaTypeId<bool>()));
    return server.start(rogue ? certificates.rogueCertificate() : certificates.serverCertificate(),
                        rogue ? certificates.rogueKey() : certificates.serverKey());
}
