// The mail notifier against a local SMTP server over TLS: the whole
// dialogue, queued notices, certificate checks, refused input, the message
// text on the wire and the password that never shows.
#include "TlsTestServers.h"

#include "core/ProgramVersion.h"
#include "gui/communication/SendSSLMail.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/MessageRecorder.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QtTest>

namespace {

const QString Sender = QStringLiteral("vidrax@example.org");
const QString Recipient = QStringLiteral("me@example.org");
const QString User = QStringLiteral("mailer");
// initTestCase() stores the password under this key, and the delivery test reads it back from
// there.
const QString PasswordKey = QStringLiteral("sslEmailSMTPPassword");
// The accented letter and the space make the login depend on correct UTF-8 encoding, which a plain
// ASCII password would not show.
const QString Password = QStringLiteral("s3cr\u00e9t pass");

// The header lines of a message as sent (folded lines joined).
QList<QByteArray> headerLines(const QByteArray &data)
{
    const QByteArray head = data.left(data.indexOf("\r\n\r\n"));
    QByteArray unfolded = head;
    // Joins continuation lines that begin with a space: "a\r\n b" becomes "a b".
    unfolded.replace("\r\n ", " ");
    // Each line but the last keeps its CR at the end; headerValue() trims it away.
    return unfolded.split('\n');
}

// Returns the value of the first line with this name, matched with its case. For "To" it looks for
// "To: " and returns what follows those 4 characters. A header that is absent and one with an
// empty value both give an empty result, which the row with the empty subject relies on.
QByteArray headerValue(const QByteArray &data, const QByteArray &name)
{
    for (QByteArray line : headerLines(data)) {
        line = line.trimmed();
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2);
    }
    return QByteArray();
}

QByteArray bodyOf(const QByteArray &data)
{
    // The first blank line ends the header, and its 4 bytes are skipped; later blank lines belong
    // to the body. The message must contain that blank line.
    return data.mid(data.indexOf("\r\n\r\n") + 4);
}

// Decodes "=?UTF-8?B?...?=" words separated by folding white space.
QString decodeSubject(const QByteArray &value)
{
    if (!value.startsWith("=?"))
        return QString::fromUtf8(value);
    // The bytes of all words are gathered first and decoded as UTF-8 once, at the end.
    QByteArray bytes;
    for (const QByteArray &word : value.split(' ')) {
        // One malformed word gives an empty result, so the comparison with a subject that has text
        // fails.
        if (!word.startsWith("=?UTF-8?B?") || !word.endsWith("?="))
            return QString();
        // The opening "=?UTF-8?B?" has 10 characters and the closing "?=" 2, together 12. From
        // "=?UTF-8?B?YQ==?=", 16 long, this takes the 4 characters "YQ==", which decode to "a".
        bytes += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    return QString::fromUtf8(bytes);
}

// Looks both ways: a CR must be followed by LF, and an LF must follow a CR. In "a\r\r\nb" the
// first CR fails because another CR comes after it. Empty data passes.
bool hasOnlyCrLfLineEnds(const QByteArray &data)
{
    for (int i = 0; i < data.size(); ++i) {
        if (data.at(i) == '\r' && (i + 1 >= data.size() || data.at(i + 1) != '\n'))
            return false;
        if (data.at(i) == '\n' && (i == 0 || data.at(i - 1) != '\r'))
            return false;
    }
    return true;
}

} // namespace

// The tests that talk to a server share one path: startServer(), prepare() on a new notifier, a
// spy on messageDone, send(), then a wait that runs the event loop until the result arrives.
// Server and notifier are local to each test, so counts of mails and connections start afresh,
// while the certificates and the keychain are set up once for all. The tests of the message text
// call composeMessage() directly and need no server.
class TestMailNotifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void jobAndQueueNoticesAreDelivered();
    void untrustedServerIsRefused_data();
    void untrustedServerIsRefused();
    void unsafeInputIsRefused_data();
    void unsafeInputIsRefused();
    void messageText_data();
    void messageText();
    void subjectEncoding_data();
    void subjectEncoding();
    void replySplitAcrossPackets();
    void refusedLoginEndsTheDialogue();
    void silentServerDoesNotStallTheQueue();
    void serverDataIsTakenAtSend();

private:
    // NotSent means that the notifier reported a failure. NoEnd means that the mail was not
    // accepted or that no report came in time, so a hanging dialogue is not taken for a refused
    // one.
    enum class Outcome { Sent, NotSent, NoEnd };
    // One mail through a fresh notifier, to its end.
    Outcome sendOneMail(const TestSmtpServer &server);
    bool startServer(TestSmtpServer &server);
    // The default timeout is longer than the 10000 that sendOneMail() waits, so a dialogue that
    // hangs shows up there as NoEnd.
    void prepare(SendSSLMail &mailer, const TestSmtpServer &server, const QString &password, int timeout = 30000);

    TestCertificates m_certificates;
    Platform::MemoryCredentialStore m_keychain;
};

void TestMailNotifier::initTestCase()
{
    REQUIRE(QSslSocket::supportsSsl(), "TLS support in Qt");
    QString error;
    QVERIFY2(m_certificates.make(&error), qPrintable(error));
    Platform::setCredentialStore(&m_keychain);
    bool stored = false;
    // The callback writes to a local variable that is checked on the next line, so the store has
    // to call it before writeSecret() returns.
    m_keychain.writeSecret(PasswordKey, Password, [&stored](bool ok, const QString &) { stored = ok; });
    QVERIFY(stored);
}

void TestMailNotifier::cleanupTestCase()
{
    // The store is a member of this object, so the process-wide pointer must not outlive it.
    Platform::setCredentialStore(nullptr);
}

bool TestMailNotifier::startServer(TestSmtpServer &server)
{
    return server.start(m_certificates.serverCertificate(), m_certificates.serverKey());
}

// Makes the notifier trust the test CA and points it at the server, whose port is read here, so
// the server has to be started first. It may be called again on the same notifier to change the
// settings for later mails.
void TestMailNotifier::prepare(SendSSLMail &mailer, const TestSmtpServer &server, const QString &password, int timeout)
{
    mailer.addCaCertificates({m_certificates.ca()});
    mailer.setServerData(User, password, QStringLiteral("localhost"), server.serverPort(), timeout);
}

TestMailNotifier::Outcome TestMailNotifier::sendOneMail(const TestSmtpServer &server)
{
    SendSSLMail mailer(nullptr);
    prepare(mailer, server, Password);
    // The spy exists before send(), so that no report can be missed.
    QSignalSpy done(&mailer, &SendSSLMail::messageDone);
    // The wait is skipped when send() refuses the mail, since no report is expected then.
    if (!mailer.send(Sender, Recipient, QStringLiteral("s"), QStringLiteral("body")) || !done.wait(TestTimeouts::ms(10000)))
        return Outcome::NoEnd;
    return done.at(0).at(0).toBool() ? Outcome::Sent : Outcome::NotSent;
}

void TestMailNotifier::jobAndQueueNoticesAreDelivered()
{
    TestSmtpServer server;
    QVERIFY(startServer(server));
    // The password is the one the keychain holds.
    QString password;
    // As with writing, the callback has to run before the call returns. If reading fails, the
    // password stays empty and the comparison below fails.
    Platform::credentialStore()->readSecret(PasswordKey, [&password](bool ok, const QString &secret, const QString &) {
        if (ok)
            password = secret;
    });
    QCOMPARE(password, Password);
    // From here on the server accepts this password only, so a delivered mail also proves the
    // login.
    server.acceptedPassword = Password.toUtf8();

    MessageRecorder messages;
    SendSSLMail mailer(nullptr);
    prepare(mailer, server, password);
    QSignalSpy done(&mailer, &SendSSLMail::messageDone);
    // The last job's notice and the queue notice, back to back: neither call
    // waits for the network, and both mails arrive, in order.
    QVERIFY(mailer.sendJobNotice(Sender, Recipient, QStringLiteral("3"),
                                 QStringLiteral("Output: /videos/ä b.mkv\r\nState: FINISHED")));
    QVERIFY(mailer.sendQueueNotice(Sender, Recipient));
    // Both mails still wait and no connection exists, because the event loop has not run since the
    // two calls. The timed comparison below runs it.
    QCOMPARE(mailer.pendingCount(), 2);
    QCOMPARE(server.connections, 0);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, TestTimeouts::ms(20000));
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(done.at(1).at(0).toBool(), true);
    QCOMPARE(server.mails.size(), 2);

    const QString version = programVersion();
    const TestSmtpServer::Mail job = server.mails.at(0);
    QCOMPARE(QString::fromUtf8(job.user), User);
    QCOMPARE(QString::fromUtf8(job.password), Password);
    // The addresses of the SMTP envelope are checked here and those in the header below; they
    // travel separately.
    QCOMPARE(job.from, QByteArray("MAIL FROM:<vidrax@example.org>"));
    QCOMPARE(job.to, QByteArray("RCPT TO:<me@example.org>"));
    QCOMPARE(headerValue(job.data, "To"), Recipient.toUtf8());
    QCOMPARE(headerValue(job.data, "From"), Sender.toUtf8());
    QCOMPARE(headerValue(job.data, "Subject"), ("Vidrax " + version + " - job 3 finished").toUtf8());
    QCOMPARE(headerValue(job.data, "MIME-Version"), QByteArray("1.0"));
    QCOMPARE(headerValue(job.data, "Content-Type"), QByteArray("text/plain; charset=UTF-8"));
    // The "ä" in the text calls for 8bit; the queue notice further down is pure ASCII and goes out
    // as 7bit.
    QCOMPARE(headerValue(job.data, "Content-Transfer-Encoding"), QByteArray("8bit"));
    // The notice text was given without a final line break, yet the received mail ends with CR LF.
    // messageText() shows that composeMessage() adds none.
    QCOMPARE(bodyOf(job.data), QStringLiteral("Output: /videos/ä b.mkv\r\nState: FINISHED\r\n").toUtf8());
    QVERIFY(hasOnlyCrLfLineEnds(job.data));

    const TestSmtpServer::Mail queue = server.mails.at(1);
    QCOMPARE(headerValue(queue.data, "Subject"), ("Vidrax " + version + " - job queue is finished!").toUtf8());
    QCOMPARE(bodyOf(queue.data), QByteArray("Current job queue finished!\r\n"));
    QCOMPARE(headerValue(queue.data, "Content-Transfer-Encoding"), QByteArray("7bit"));
    // One dialogue after the other, each with its own connection.
    QCOMPARE(server.connections, 2);
    QCOMPARE(server.linesStartingWith("QUIT").size(), 2);

    // The password shows nowhere, neither plain nor as sent.
    QVERIFY(messages.count() > 0);
    QVERIFY(!messages.contains(MessageRecorder::AnyType, Password));
    QVERIFY(!messages.contains(MessageRecorder::AnyType, QString::fromLatin1(Password.toUtf8().toBase64())));
    QVERIFY(messages.contains(TOOLS, QStringLiteral("SendSSLMail: message sent")));
}

void TestMailNotifier::untrustedServerIsRefused_data()
{
    // The rows come from a shared helper and have to provide the trustTestCa column that the test
    // fetches.
    addUntrustedServerRows();
}

void TestMailNotifier::untrustedServerIsRefused()
{
    QFETCH(bool, trustTestCa);
    TestSmtpServer server;
    QVERIFY(startUntrustedServer(server, m_certificates));
    SendSSLMail mailer(nullptr);
    // prepare() is not used because it always trusts the test CA. In rows that do trust it,
    // something else about the server has to cause the refusal.
    if (trustTestCa)
        mailer.addCaCertificates({m_certificates.ca()});
    mailer.setServerData(User, Password, QStringLiteral("localhost"), server.serverPort(), 30000);
    QSignalSpy done(&mailer, &SendSSLMail::messageDone);
    // The mail is accepted here, since the certificate is only seen once the connection is made;
    // the refusal arrives through messageDone.
    QVERIFY(mailer.send(Sender, Recipient, QStringLiteral("subject"), QStringLiteral("body")));
    QVERIFY(done.wait(TestTimeouts::ms(10000)));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(mailer.state(), SendSSLMail::Closed);
    // The server may notice the broken handshake later than the client, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(server.failedHandshakes, 1, TestTimeouts::ms(10000));
    QCOMPARE(server.handshakes, 0);
    // No SMTP line arrived, so neither the login nor the mail reached the untrusted server.
    QVERIFY(server.lines.isEmpty());
}

void TestMailNotifier::unsafeInputIsRefused_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("subject");
    QTest::newRow("command in the sender") << "a@b.org>\r\nRCPT TO:<evil@x.org" << Recipient << "s";
    QTest::newRow("header in the recipient") << Sender << "me@example.org\nBcc: all@x.org" << "s";
    QTest::newRow("angle bracket in the recipient") << Sender << "me@example.org> <evil@x.org" << "s";
    QTest::newRow("opening bracket in the sender") << "<a@b.org" << Recipient << "s";
    // The NUL is appended as a QChar because a plain C string literal would end at it.
    QTest::newRow("NUL in the sender") << QStringLiteral("a@b.org") + QChar(0) << Recipient << "s";
    QTest::newRow("header in the subject") << Sender << Recipient << "job 3\r\nBcc: all@x.org";
    QTest::newRow("lone CR in the subject") << Sender << Recipient << "job\r3";
    QTest::newRow("NUL in the subject") << Sender << Recipient << QStringLiteral("job") + QChar(0);
}

void TestMailNotifier::unsafeInputIsRefused()
{
    QFETCH(QString, sender);
    QFETCH(QString, recipient);
    QFETCH(QString, subject);
    TestSmtpServer server;
    QVERIFY(startServer(server));
    SendSSLMail mailer(nullptr);
    prepare(mailer, server, Password);
    MessageRecorder messages;
    // Unlike a refused certificate, refused input is reported by the return value at once, with
    // one error message and nothing left in the queue.
    QVERIFY(!mailer.send(sender, recipient, subject, QStringLiteral("body")));
    QCOMPARE(messages.count(ERROR), 1);
    QCOMPARE(mailer.pendingCount(), 0);
    QCOMPARE(mailer.state(), SendSSLMail::Closed);

    // Nothing was started: a good mail afterwards is the only one the server sees.
    QSignalSpy done(&mailer, &SendSSLMail::messageDone);
    QVERIFY(mailer.send(Sender, Recipient, QStringLiteral("fine"), QStringLiteral("body")));
    QVERIFY(done.wait(TestTimeouts::ms(10000)));
    QCOMPARE(server.mails.size(), 1);
    // A connection opened for the refused mail would make this 2.
    QCOMPARE(server.connections, 1);
}

void TestMailNotifier::messageText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("CR LF stays") << "a\r\nb" << QByteArray("a\r\nb");
    QTest::newRow("LF becomes CR LF") << "a\nb\n" << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone CR becomes CR LF") << "a\rb" << QByteArray("a\r\nb");
    // The first CR stands alone and becomes CR LF, the CR LF after it stays: two line breaks in
    // all.
    QTest::newRow("no bare CR from CR CR LF") << "a\r\r\nb" << QByteArray("a\r\n\r\nb");
    // In SMTP a line with nothing but a dot ends the message, so a dot at the start of a line is
    // doubled and the receiver takes one away again.
    QTest::newRow("lone dot line") << "a\n.\nb" << QByteArray("a\r\n..\r\nb");
    // Each line gets one more dot, however many it starts with: ".x" becomes "..x" and "..y"
    // becomes "...y".
    QTest::newRow("leading dots") << ".x\n..y" << QByteArray("..x\r\n...y");
    QTest::newRow("UTF-8") << QStringLiteral("Ausgabe: ü €") << QStringLiteral("Ausgabe: ü €").toUtf8();
    QTest::newRow("NUL dropped") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QByteArray("ab");
}

void TestMailNotifier::messageText()
{
    QFETCH(QString, body);
    QFETCH(QByteArray, sent);
    const QByteArray message = SendSSLMail::composeMessage(Sender, Recipient, QStringLiteral("s"), body);
    QCOMPARE(bodyOf(message), sent);
    QVERIFY(hasOnlyCrLfLineEnds(message));
    // This sequence inside the message would end it early on the wire and leave the rest to be
    // read as commands.
    QVERIFY(!message.contains("\r\n.\r\n"));
    QCOMPARE(headerValue(message, "Subject"), QByteArray("s"));
}

void TestMailNotifier::subjectEncoding_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("encoded");
    QTest::newRow("ASCII") << QStringLiteral("Vidrax 2014.02.25.2 - job 3 finished") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("umlaut") << QStringLiteral("Auftrag für Ärger") << true;
    // The 30 characters of 4 bytes each make 120 bytes, or 160 in Base64. That cannot fit a line
    // of 78, so the subject has to be split into several encoded words on folded lines.
    QTest::newRow("long, with surrogate pairs")
        << QStringLiteral("Job ") + QString::fromUtf8("\xF0\x9F\x8E\xAC").repeated(30) + QStringLiteral(" é done")
        << true;
    // The character is ASCII, yet it must not stand in the header as it is, so the subject is
    // encoded.
    QTest::newRow("control character") << QStringLiteral("job") + QChar(1) << true;
}

void TestMailNotifier::subjectEncoding()
{
    QFETCH(QString, subject);
    QFETCH(bool, encoded);
    const QByteArray message = SendSSLMail::composeMessage(Sender, Recipient, subject, QStringLiteral("b"));
    const QByteArray value = headerValue(message, "Subject");
    QCOMPARE(value.startsWith("=?UTF-8?B?"), encoded);
    // Encoding and decoding must give back the same text, whether the subject was encoded or left
    // plain.
    QCOMPARE(decodeSubject(value), subject);
    // Splitting at LF leaves the CR on each line but the last, and it counts towards the 78.
    for (const QByteArray &line : message.left(message.indexOf("\r\n\r\n")).split('\n'))
        QVERIFY2(line.size() <= 78, line.constData());
    QVERIFY(hasOnlyCrLfLineEnds(message));
}

void TestMailNotifier::replySplitAcrossPackets()
{
    // The EHLO reply's last line comes later than its first: the client waits
    // for it instead of answering a half reply.
    TestSmtpServer server;
    server.splitEhloReply = true;
    QVERIFY(startServer(server));
    MessageRecorder messages;
    QCOMPARE(sendOneMail(server), Outcome::Sent);
    QCOMPARE(server.mails.size(), 1);
    // One complete dialogue has two EHLO lines and one AUTH line. Acting on half a reply would
    // disturb these counts or cause the error checked below.
    QCOMPARE(server.linesStartingWith("EHLO").size(), 2);
    QCOMPARE(server.linesStartingWith("AUTH").size(), 1);
    QVERIFY(!messages.contains(ERROR, QStringLiteral("Unexpected reply")));
}

void TestMailNotifier::refusedLoginEndsTheDialogue()
{
    TestSmtpServer server;
    // Set before the login takes place, so that the password given by sendOneMail() is the wrong
    // one.
    server.acceptedPassword = "another";
    QVERIFY(startServer(server));
    MessageRecorder messages;
    QCOMPARE(sendOneMail(server), Outcome::NotSent);
    const QStringList errors = messages.texts(ERROR);
    // One failure gives one message, even though it also ends the dialogue.
    QCOMPARE(errors.size(), 1);
    // 535 is the SMTP reply for a failed login; the server's own words are passed on to the user.
    QVERIFY(errors.first().startsWith(QStringLiteral("Unexpected reply from SMTP server:\n\n535 5.7.8")));
    // After the refusal the client must not go on to the mail itself.
    QVERIFY(server.linesStartingWith("MAIL").isEmpty());
    QVERIFY(server.mails.isEmpty());
    QVERIFY(!messages.contains(MessageRecorder::AnyType, Password));
}

void TestMailNotifier::silentServerDoesNotStallTheQueue()
{
    // The first connection never gets a greeting: that mail gives up after the
    // timeout, and the next one is delivered.
    TestSmtpServer server;
    server.silentConnections = 1;
    QVERIFY(startServer(server));
    SendSSLMail mailer(nullptr);
    // A short timeout replaces the default of 30000, which would outlast the 20000 waited for both
    // reports below.
    prepare(mailer, server, Password, TestTimeouts::ms(500));
    QSignalSpy done(&mailer, &SendSSLMail::messageDone);
    MessageRecorder messages;
    QVERIFY(mailer.send(Sender, Recipient, QStringLiteral("first"), QStringLiteral("lost")));
    QVERIFY(mailer.send(Sender, Recipient, QStringLiteral("second"), QStringLiteral("kept")));
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, TestTimeouts::ms(20000));
    // The reports come in the order of sending, so the failed mail is the first.
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(done.at(1).at(0).toBool(), true);
    QCOMPARE(server.mails.size(), 1);
    QCOMPARE(headerValue(server.mails.first().data, "Subject"), QByteArray("second"));
    QVERIFY(messages.contains(TOOLS, QStringLiteral("SendSSLMail: ")));
}

void TestMailNotifier::serverDataIsTakenAtSend()
{
    // New settings while a mail waits apply to the mails sent after them.
    TestSmtpServer first;
    TestSmtpServer second;
    QVERIFY(startServer(first));
    QVERIFY(startServer(second));
    SendSSLMail mailer(nullptr);
    // Two passwords tell which settings a mail was sent with; no accepted password is set here, so
    // the servers take either one.
    prepare(mailer, first, QStringLiteral("one"));
    QSignalSpy done(&mailer, &SendSSLMail::messageDone);
    QVERIFY(mailer.send(Sender, Recipient, QStringLiteral("to first"), QStringLiteral("a")));
    // The first mail is still waiting, because the event loop has not run since send(). Changing
    // the settings now must not redirect it to the second server.
    prepare(mailer, second, QStringLiteral("two"));
    QVERIFY(mailer.send(Sender, Recipient, QStringLiteral("to second"), QStringLiteral("b")));
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, TestTimeouts::ms(20000));
    QCOMPARE(first.mails.size(), 1);
    QCOMPARE(second.mails.size(), 1);
    QCOMPARE(first.mails.first().password, QByteArray("one"));
    QCOMPARE(headerValue(first.mails.first().data, "Subject"), QByteArray("to first"));
    QCOMPARE(second.mails.first().password, QByteArray("two"));
    QCOMPARE(headerValue(second.mails.first().data, "Subject"), QByteArray("to second"));
}

// Sockets and timers need an event loop but no display, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestMailNotifier)
#include "tst_mailnotifier.moc"
