// The IRC notifier against a local TLS IRC server: registration, join and
// notices, certificate checks, and what the server may and may not make the
// client do.
#include "TlsTestServers.h"

#include "core/ProgramVersion.h"
#include "gui/communication/SendIRCMessage.h"
#include "support/MessageRecorder.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QtTest>

#include <memory>

namespace {

// Written without the leading '#'; the client adds it, as the expected "JOIN #encodes" shows.
const QByteArray Channel = "encodes";
const QByteArray Owner = "owner";
const QByteArray Nick = "VidraxBot";

QString version()
{
    return programVersion();
}

} // namespace

// Every test creates its own server and client, and the certificates are the one thing they share.
// Results are read mostly from the lines the server recorded, so the tests check what really went
// over the connection instead of the client's inner state.
class TestIrcNotifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void jobAndQueueNoticesReachTheChannel();
    void untrustedServerIsRefused_data();
    void untrustedServerIsRefused();
    void noticeTextNeverBecomesACommand_data();
    void noticeTextNeverBecomesACommand();
    void linesArrivingTogetherAreAllHandled();
    void privateMessages_data();
    void privateMessages();
    void ctcpAnswersAreRateLimited();
    void disconnectCommand_data();
    void disconnectCommand();
    void noticeBeforeServerDataWaitsForIt();
    void destroyedClientSaysGoodbye();

private:
    // A server and a client that has joined the channel.
    struct Session
    {
        // The order of the two members matters: they are destroyed in reverse, so the client can
        // still say goodbye to a server that exists.
        std::unique_ptr<TestIrcServer> server = std::make_unique<TestIrcServer>();
        std::unique_ptr<SendIRCMessage> client = std::make_unique<SendIRCMessage>(nullptr, QStringLiteral("Vidrax IRC"));
    };
    // Gives null when the server does not start or the greeting does not arrive in time, so
    // callers check the pointer before using it. On success the server has already recorded one
    // PRIVMSG, which later counts have to include.
    std::unique_ptr<Session> joinedSession();
    // Sends lines to the client, then a PING, and waits until it is answered:
    // everything before it has been handled by then.
    bool sendAndSettle(TestIrcServer &server, const QByteArray &lines);

    TestCertificates m_certificates;
};

void TestIrcNotifier::initTestCase()
{
    REQUIRE(QSslSocket::supportsSsl(), "TLS support in Qt");
    QString error;
    // The error text is filled by make and shown if it fails. Later tests rely on the certificates
    // created here.
    QVERIFY2(m_certificates.make(&error), qPrintable(error));
}

std::unique_ptr<TestIrcNotifier::Session> TestIrcNotifier::joinedSession()
{
    auto session = std::make_unique<Session>();
    if (!session->server->start(m_certificates.serverCertificate(), m_certificates.serverKey()))
        return nullptr;
    // Without the test CA the client would have no reason to accept the server's certificate. It
    // is added before the first notice, because sending is what starts the connection.
    session->client->addCaCertificates({m_certificates.ca()});
    session->client->setServerData(QStringLiteral("localhost"), session->server->serverPort(), QString::fromLatin1(Owner),
                                   QString::fromLatin1(Nick), QString::fromLatin1(Channel));
    session->client->sendToChannel(QStringLiteral("hello"));
    TestIrcServer &server = *session->server;
    // The greeting can reach the channel only after handshake, registration and join, so its
    // arrival stands for all of them.
    if (!QTest::qWaitFor([&server] { return server.privmsgs().size() == 1; }, TestTimeouts::ms(10000)))
        return nullptr;
    return session;
}

bool TestIrcNotifier::sendAndSettle(TestIrcServer &server, const QByteArray &lines)
{
    // Counts over the whole run, giving settle1, settle2 and so on, so the answer to an earlier
    // PING is not taken for the current one.
    static int round = 0;
    const QByteArray token = "settle" + QByteArray::number(++round);
    // Lines and PING go out in one write. The client handles lines in order, so its PONG comes
    // after any direct answer to them. Empty lines are fine and turn the call into a plain wait.
    server.write(lines + "PING :" + token + "\r\n");
    return QTest::qWaitFor([&server, &token] { return server.received("PONG :" + token); }, TestTimeouts::ms(10000));
}

void TestIrcNotifier::jobAndQueueNoticesReachTheChannel()
{
    TestIrcServer server;
    QVERIFY(server.start(m_certificates.serverCertificate(), m_certificates.serverKey()));
    SendIRCMessage client(nullptr, QStringLiteral("Vidrax IRC"));
    client.addCaCertificates({m_certificates.ca()});
    client.setServerData(QStringLiteral("localhost"), server.serverPort(), QStringLiteral("owner"),
                         QStringLiteral("VidraxBot"), QStringLiteral("encodes"));

    // The last job's notice and the queue notice come back to back, before
    // any connection exists: both must arrive, in order.
    client.sendJobNotice(QStringLiteral("3"), QStringLiteral("Output: /videos/out file.mkv\r\nState: FINISHED"));
    client.sendQueueNotice();
    // Two calls give three messages, because the line break inside the job text splits it into two
    // PRIVMSGs.
    QTRY_COMPARE_WITH_TIMEOUT(server.privmsgs().size(), 3, TestTimeouts::ms(10000));

    // The whole registration is compared by position. The PONG before the JOIN shows that a PING
    // sent during registration is answered at once. value() gives an empty array for a missing
    // index, so a short list fails the comparison instead of reading past the end.
    QCOMPARE(server.lines.value(0), QByteArray("NICK VidraxBot\r\n"));
    QCOMPARE(server.lines.value(1), QByteArray("USER owner 0 * :Vidrax IRCMessenger\r\n"));
    QCOMPARE(server.lines.value(2), QByteArray("PONG :irc.test\r\n"));
    QCOMPARE(server.lines.value(3), QByteArray("JOIN #encodes\r\n"));
    // The program name and version open a notice once; the second line of the job text, "State:
    // FINISHED", goes out without them.
    const QByteArray head = "PRIVMSG #encodes :Vidrax " + version().toLatin1();
    QCOMPARE(server.privmsgs(), (QList<QByteArray>{head + " - job 3 finished, Output: /videos/out file.mkv\r\n",
                                                    "PRIVMSG #encodes :State: FINISHED\r\n",
                                                    head + " - queue finished\r\n"}));
    QVERIFY(client.isConnectedToServer());

    // Later notices go out at once on the same connection.
    client.sendToChannel(QStringLiteral("later"));
    QTRY_COMPARE_WITH_TIMEOUT(server.privmsgs().size(), 4, TestTimeouts::ms(10000));
    QCOMPARE(server.privmsgs().last(), QByteArray("PRIVMSG #encodes :later\r\n"));
    // Still one connection after four messages: the later notice used the open one.
    QCOMPARE(server.connections, 1);
}

void TestIrcNotifier::untrustedServerIsRefused_data()
{
    // The shared helper supplies the rows, including the trustTestCa column fetched by the test.
    addUntrustedServerRows();
}

void TestIrcNotifier::untrustedServerIsRefused()
{
    QFETCH(bool, trustTestCa);
    TestIrcServer server;
    QVERIFY(startUntrustedServer(server, m_certificates));
    SendIRCMessage client(nullptr, QStringLiteral("Vidrax IRC"));
    if (trustTestCa)
        client.addCaCertificates({m_certificates.ca()});
    client.setServerData(QStringLiteral("localhost"), server.serverPort(), QStringLiteral("owner"), QString(),
                         QStringLiteral("encodes"));

    // Started before the notice is sent, since that is what sets off the connection and its
    // errors.
    MessageRecorder messages;
    client.sendToChannel(QStringLiteral("secret notice"));
    QTRY_VERIFY_WITH_TIMEOUT(messages.contains(LOG, QStringLiteral("IRC Client Error")), TestTimeouts::ms(10000));
    // These two are not waited for: they have to be in the log by the time the client error is.
    QVERIFY(messages.contains(LOG, QStringLiteral("IRC: error")));
    QVERIFY(messages.contains(LOG, QStringLiteral("The SSL/TLS handshake failed")));
    QVERIFY(!client.isConnectedToServer());
    // The server learns of the failure through its own socket, possibly later than the client, so
    // this count gets its own wait.
    QTRY_COMPARE_WITH_TIMEOUT(server.failedHandshakes, 1, TestTimeouts::ms(10000));
    QCOMPARE(server.handshakes, 0);
    // Not even NICK may arrive, let alone the notice: nothing is written before the certificate
    // has been accepted.
    QVERIFY(server.lines.isEmpty());
}

void TestIrcNotifier::noticeTextNeverBecomesACommand_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QList<QByteArray>>("expected");
    const QByteArray head = "PRIVMSG #encodes :";
    // Covers the three kinds of line break: CR LF, a lone LF and a lone CR. Each piece gets its
    // own PRIVMSG head, so "QUIT :gone" arrives as channel text and not as a command.
    QTest::newRow("line breaks") << QStringLiteral("Output: a.mkv\r\nQUIT :gone\nJOIN #other\rMODE x")
                                 << QList<QByteArray>{head + "Output: a.mkv\r\n", head + "QUIT :gone\r\n",
                                                      head + "JOIN #other\r\n", head + "MODE x\r\n"};
    // Both control characters are dropped and the text around them closes up: a, NUL, b, 0x01,
    // VERSION, 0x01 becomes "abVERSION".
    QTest::newRow("NUL and CTCP delimiter")
        << QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(1) + QStringLiteral("VERSION") + QChar(1)
        << QList<QByteArray>{head + "abVERSION\r\n"};
    // é has the Latin-1 code 0xE9 and goes out as that single byte; the euro sign has none and
    // becomes a question mark.
    QTest::newRow("Latin-1 only") << QStringLiteral("Encodé € done")
                                  << QList<QByteArray>{head + "Encod\xe9 ? done\r\n"};
    const QString longText = QString(1200, QLatin1Char('x'));
    // The text bytes that fit in one line, after the two of CR LF and the 18 of the head. A limit
    // of 512 would give 492, so 1200 characters split into 492, 492 and 216. The three expected
    // lines hold for a room of 400 to 599, that is a limit of 420 to 619; a limit outside that
    // range needs another text length.
    const int room = SendIRCMessage::MaximumLineBytes - 2 - head.size();
    QTest::newRow("longer than one line")
        << longText
        << QList<QByteArray>{head + QByteArray(room, 'x') + "\r\n", head + QByteArray(room, 'x') + "\r\n",
                             head + QByteArray(1200 - 2 * room, 'x') + "\r\n"};
}

void TestIrcNotifier::noticeTextNeverBecomesACommand()
{
    QFETCH(QString, notice);
    QFETCH(QList<QByteArray>, expected);
    const std::unique_ptr<Session> session = joinedSession();
    QVERIFY(session);
    TestIrcServer &server = *session->server;
    // Leaves the lines of registration, join and greeting out of the comparison.
    const int before = server.lines.size();
    session->client->sendToChannel(notice);
    // The extra one is the greeting from joinedSession.
    QTRY_COMPARE_WITH_TIMEOUT(server.privmsgs().size(), 1 + expected.size(), TestTimeouts::ms(10000));
    // Waits once more, so that a stray line written after the expected ones would also be in the
    // list when it is copied.
    QVERIFY(sendAndSettle(server, QByteArray()));
    const QList<QByteArray> written = server.lines.mid(before);
    // The PONG of the wait is in the list as well, so only the leading part is compared.
    QCOMPARE(written.mid(0, expected.size()), expected);
    for (const QByteArray &line : written) {
        // Recorded lines keep their CR LF, so the size includes both bytes and exactly one CR is
        // right for each line. The PONG is held to the same rule.
        QVERIFY(line.size() <= SendIRCMessage::MaximumLineBytes);
        QCOMPARE(line.count('\r'), 1);
    }
}

void TestIrcNotifier::linesArrivingTogetherAreAllHandled()
{
    // The JOIN echo and a PING come in one piece; the PING must be answered
    // without waiting for further traffic.
    TestIrcServer server;
    server.afterJoinEcho = "PING :second\r\n";
    QVERIFY(server.start(m_certificates.serverCertificate(), m_certificates.serverKey()));
    SendIRCMessage client(nullptr, QStringLiteral("Vidrax IRC"));
    client.addCaCertificates({m_certificates.ca()});
    client.setServerData(QStringLiteral("localhost"), server.serverPort(), QStringLiteral("owner"), QString(),
                         QStringLiteral("encodes"));
    client.sendToChannel(QStringLiteral("notice"));
    // A client that took one line per arrival would leave the PING in its buffer and run into this
    // timeout.
    QTRY_VERIFY_WITH_TIMEOUT(server.received("PONG :second"), TestTimeouts::ms(10000));
    // No wait is needed: the JOIN echo stands before the PING, so the held notice has to be
    // written before the PONG.
    QCOMPARE(server.privmsgs(), QList<QByteArray>{"PRIVMSG #encodes :notice\r\n"});
    // A blank nick falls back to the user name.
    QCOMPARE(server.lines.value(0), QByteArray("NICK owner\r\n"));
}

void TestIrcNotifier::privateMessages_data()
{
    QTest::addColumn<QByteArray>("incoming");
    QTest::addColumn<QList<QByteArray>>("answers");
    // Answers go to the nick in front of the '!', here "someone", not to the user or host part.
    const QByteArray from = ":someone!~someone@elsewhere PRIVMSG ";
    const QByteArray notice = "NOTICE someone :\x01";
    QTest::newRow("VERSION") << from + "VidraxBot :\x01VERSION\x01\r\n"
                             << QList<QByteArray>{notice + "VERSION Vidrax : 201402252\x01\r\n"};
    // The literal is split because a hex escape takes in every hex digit that follows: "\x01F"
    // would be read as one character. CLIENTINFO is split for the same reason, while V, S, U and T
    // are not hex digits.
    QTest::newRow("FINGER") << from + "VidraxBot :\x01" "FINGER\x01\r\n"
                            << QList<QByteArray>{notice + "FINGER :wontTell\x01\r\n"};
    // One request, two notices: the list and then a bare SOURCE that ends it. Both are compared,
    // in this order.
    QTest::newRow("SOURCE") << from + "VidraxBot :\x01SOURCE\x01\r\n"
                            << QList<QByteArray>{notice + "SOURCE MYSTRING(vidrax.example)::\x01\r\n",
                                                 notice + "SOURCE\x01\r\n"};
    // The nick is in lower case here although the client registered as VidraxBot, so it must be
    // compared without regard to case.
    QTest::newRow("USERINFO") << from + "vidraxbot :\x01USERINFO\x01\r\n"
                              << QList<QByteArray>{notice + "USERINFO :MYSTRING(owner)\x01\r\n"};
    QTest::newRow("CLIENTINFO") << from + "VidraxBot :\x01" "CLIENTINFO\x01\r\n"
                                << QList<QByteArray>{
                                       notice + "CLIENTINFO :can only send status infos to a configured channel\x01\r\n"};
    // FINGER comes first in the message, yet VERSION is answered: the client's own order of checks
    // decides, not the position in the text, and there is a single answer.
    QTest::newRow("first matching request wins") << from + "VidraxBot :\x01" "FINGER\x01\x01VERSION\x01\r\n"
                                                 << QList<QByteArray>{notice + "VERSION Vidrax : 201402252\x01\r\n"};
    QTest::newRow("unknown request") << from + "VidraxBot :\x01TIME\x01\r\n"
                                     << QList<QByteArray>{notice + "ERRMSG UNKOWN REQUEST\x01\r\n"};
    // Not addressed to the client, or no CTCP request: no answer at all.
    QTest::newRow("request in the channel") << from + "#encodes :\x01VERSION\x01\r\n" << QList<QByteArray>{};
    QTest::newRow("channel talk") << from + "#encodes :hello all\r\n" << QList<QByteArray>{};
    QTest::newRow("plain private message") << from + "VidraxBot :hi there\r\n" << QList<QByteArray>{};
    // The word PRIVMSG is part of the text here and the command is NOTICE, so searching the line
    // for the word is not enough.
    QTest::newRow("NOTICE mentioning PRIVMSG") << QByteArray(":x!y@z NOTICE VidraxBot :PRIVMSG \x01VERSION\x01\r\n")
                                               << QList<QByteArray>{};
}

void TestIrcNotifier::privateMessages()
{
    QFETCH(QByteArray, incoming);
    QFETCH(QList<QByteArray>, answers);
    const std::unique_ptr<Session> session = joinedSession();
    QVERIFY(session);
    TestIrcServer &server = *session->server;
    // The rows that expect no answer depend on this wait; an empty list straight after the write
    // would prove nothing.
    QVERIFY(sendAndSettle(server, incoming));
    QCOMPARE(server.linesStartingWith("NOTICE "), answers);
    QVERIFY(server.linesStartingWith("QUIT").isEmpty());
}

// All 20 requests arrive in one write on a fresh session, so no earlier answer has used up part of
// the allowance. The exact count also needs CtcpAnswersPerWindow to be at most 20.
void TestIrcNotifier::ctcpAnswersAreRateLimited()
{
    const std::unique_ptr<Session> session = joinedSession();
    QVERIFY(session);
    TestIrcServer &server = *session->server;
    QByteArray flood;
    for (int i = 0; i < 20; ++i)
        flood += ":someone!~s@h PRIVMSG VidraxBot :\x01VERSION\x01\r\n";
    QVERIFY(sendAndSettle(server, flood));
    QCOMPARE(server.linesStartingWith("NOTICE ").size(), SendIRCMessage::CtcpAnswersPerWindow);
}

void TestIrcNotifier::disconnectCommand_data()
{
    QTest::addColumn<QByteArray>("incoming");
    QTest::addColumn<bool>("obeyed");
    QTest::newRow("owner, privately") << QByteArray(":owner!~owner@home PRIVMSG VidraxBot :Vidrax_Disconnect!\r\n")
                                      << true;
    // The nick is written "Owner" here and the user name is "owner": case makes no difference, and
    // the command also works from the channel.
    QTest::newRow("owner, in the channel") << QByteArray(":Owner!~owner@home PRIVMSG #encodes :Vidrax_Disconnect!\r\n")
                                           << true;
    // The user part is "~owner", but the nick in front of the '!' is what counts.
    QTest::newRow("anyone else, privately")
        << QByteArray(":mallory!~owner@home PRIVMSG VidraxBot :Vidrax_Disconnect!\r\n") << false;
    QTest::newRow("anyone else, in the channel")
        << QByteArray(":mallory!~m@x PRIVMSG #encodes :owner says Vidrax_Disconnect!\r\n") << false;
    // Guards against a search for the name within the nick: "owner2" contains "owner" but is
    // somebody else.
    QTest::newRow("nick merely containing the owner")
        << QByteArray(":owner2!~owner@x PRIVMSG VidraxBot :Vidrax_Disconnect!\r\n") << false;
}

void TestIrcNotifier::disconnectCommand()
{
    QFETCH(QByteArray, incoming);
    QFETCH(bool, obeyed);
    const std::unique_ptr<Session> session = joinedSession();
    QVERIFY(session);
    TestIrcServer &server = *session->server;
    MessageRecorder messages;
    if (!obeyed) {
        // With no visible reaction to wait for, the PONG shows that the line was handled before
        // the absence of a QUIT is checked.
        QVERIFY(sendAndSettle(server, incoming));
        QVERIFY(server.linesStartingWith("QUIT").isEmpty());
        QVERIFY(session->client->isConnectedToServer());
        QVERIFY(!messages.contains(LOG, QStringLiteral("Disconnected since")));
        return;
    }
    // Written without the PING of sendAndSettle, since a client that is leaving need not answer
    // it; the QUIT itself is waited for.
    server.write(incoming);
    QTRY_VERIFY_WITH_TIMEOUT(server.received("QUIT :Good bye"), TestTimeouts::ms(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!session->client->isConnectedToServer(), TestTimeouts::ms(10000));
    // Cuts the sender out of the line, without the colon and up to the first space: for
    // ":owner!~owner@home PRIVMSG" the space is at 18, so 17 characters from index 1 give
    // "owner!~owner@home".
    QVERIFY(messages.contains(LOG, QStringLiteral("Disconnected since ") + incoming.mid(1, incoming.indexOf(' ') - 1)
                                       + QStringLiteral(" told me to.")));

    // The client stays usable: the next notice connects and joins again.
    session->client->sendToChannel(QStringLiteral("again"));
    QTRY_COMPARE_WITH_TIMEOUT(server.privmsgs().size(), 2, TestTimeouts::ms(10000));
    QCOMPARE(server.privmsgs().last(), QByteArray("PRIVMSG #encodes :again\r\n"));
    // The first connection was the session's own, the second was opened by the notice after the
    // disconnect.
    QCOMPARE(server.connections, 2);
}

void TestIrcNotifier::noticeBeforeServerDataWaitsForIt()
{
    TestIrcServer server;
    QVERIFY(server.start(m_certificates.serverCertificate(), m_certificates.serverKey()));
    SendIRCMessage client(nullptr, QStringLiteral("Vidrax IRC"));
    client.addCaCertificates({m_certificates.ca()});
    MessageRecorder messages;
    client.sendToChannel(QStringLiteral("first"));
    // Checked without waiting: the error has to be reported within the sendToChannel call. The
    // notice itself is not lost, as the end of the test shows.
    QVERIFY(messages.contains(ERROR, QStringLiteral("IRC Client: Can't connect before server data is set!")));
    QCOMPARE(server.connections, 0);

    client.setServerData(QStringLiteral("localhost"), server.serverPort(), QStringLiteral("owner"), QString(),
                         QStringLiteral("encodes"));
    client.sendToChannel(QStringLiteral("second"));
    QTRY_COMPARE_WITH_TIMEOUT(server.privmsgs().size(), 2, TestTimeouts::ms(10000));
    // The early notice was kept and goes out ahead of the second one once a connection is
    // possible.
    QCOMPARE(server.privmsgs(), (QList<QByteArray>{"PRIVMSG #encodes :first\r\n", "PRIVMSG #encodes :second\r\n"}));
}

void TestIrcNotifier::destroyedClientSaysGoodbye()
{
    std::unique_ptr<Session> session = joinedSession();
    QVERIFY(session);
    // Destroys the client alone and leaves the server in place to record the goodbye. The QUIT has
    // to be sent from within the destructor, as no client is left afterwards to write it.
    session->client.reset();
    QTRY_VERIFY_WITH_TIMEOUT(session->server->received("QUIT :Vidrax shutting down! Good bye!"), TestTimeouts::ms(10000));
}

// Creates an application object without a GUI: the sockets need its event loop, but no display is
// required.
QTEST_GUILESS_MAIN(TestIrcNotifier)
#include "tst_ircnotifier.moc"
