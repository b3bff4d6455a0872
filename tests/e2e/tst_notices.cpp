#include "gui/TlsTestServers.h"
#include "support/CommandRun.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// The real program's mail and IRC notices at the end of an unattended run
// whose queue end closes it: both arrive before it ends, whether the IRC
// server pings before its welcome or not; servers that never answer hold
// the end back by their time-out at most, and the console says what was not
// delivered. The servers run in this process on 127.0.0.1, over TLS with a
// certificate of a test CA made by openssl; the program trusts that CA as
// the system's only one (a private mount of the certificate folder).
namespace {

const char *const CertificateFolder = "/etc/ssl/certs";

// Runs the program in a mount namespace of its own whose system certificate
// folder holds only the test CA. A child that can't get one ends with
// NoNamespaceExit before the program starts.
class TrustingProcess : public QProcess
{
public:
    static constexpr int NoNamespaceExit = 77;
    QByteArray trustedFolder;

protected:
    void setupChildProcess() override
    {
        const uid_t user = ::getuid();
        const gid_t group = ::getgid();
        if (::unshare(CLONE_NEWNS) != 0) {
            // Not privileged: a user namespace, as that user's root, may mount.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                ::_exit(NoNamespaceExit);
            writeOnce("/proc/self/setgroups", "deny");
            writeOnce("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(user) + " 1");
            writeOnce("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(group) + " 1");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(trustedFolder.constData(), CertificateFolder, nullptr, MS_BIND, nullptr) != 0)
            ::_exit(NoNamespaceExit);
    }

private:
    static void writeOnce(const char *path, const QByteArray &text)
    {
        const int fd = ::open(path, O_WRONLY);
        if (fd < 0)
            return;
        if (::write(fd, text.constData(), size_t(text.size())) < 0) {
        }
        ::close(fd);
    }
};

// The IRC server of these runs: after USER it sends its welcome, with or
// without a PING before it; JOIN is echoed, PRIVMSG recorded. A silent one
// completes the TLS handshake and then says nothing.
class NoticeIrcServer : public TestIrcServer
{
public:
    bool pingFirst = false;
    bool silent = false;

    NoticeIrcServer()
    {
        const auto echo = onLine;
        onLine = [this, echo](QSslSocket *socket, const QByteArray &line) {
            if (silent)
                return;
            const QByteArray text = line.trimmed();
            if (!text.startsWith("USER ")) {
                echo(socket, line);
                return;
            }
            lastUser = text.mid(5).split(' ').value(0);
            if (pingFirst)
                socket->write("PING :irc.test\r\n");
            socket->write(":irc.test 001 " + lastNick + " :Welcome to the test network\r\n");
        };
    }
};

struct RunResult
{
    bool started = false;
    bool ended = false;
    bool noNamespace = false;
    QByteArray console;
    qint64 endAfterFinishedMs = -1; // from the job's " finished!" line to the end
};

} // namespace

class TestNotices : public EndToEndFixture
{
    Q_OBJECT

public:
    TestNotices()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "openssl"})
    {
    }

private slots:
    void initTestCase();
    void noticesArriveBeforeTheProgramCloses_data();
    void noticesArriveBeforeTheProgramCloses();
    void silentServersHoldTheEndBackByTheirTimeOutAtMost();
    void terminationWhileNoticesWaitNamesThem();

private:
    bool prepareRun(QTemporaryDir &dir, int smtpPort, int ircPort, QString &input);
    // Servers that take the connection and never answer, and a run on them.
    bool prepareSilentRun(TestSmtpServer &smtp, NoticeIrcServer &irc, QTemporaryDir &dir, QString &input);
    // terminateWhen, when given, is asked after the job's " finished!" line
    // until it holds; then the program gets SIGTERM.
    RunResult runProgram(const QTemporaryDir &dir, const QString &input, int limitMs,
                         const std::function<bool()> &terminateWhen = {});

    TestCertificates m_certificates;
    QTemporaryDir m_trusted;
    QString m_clip;
};

void TestNotices::initTestCase()
{
    if (!prepare())
        return;
    REQUIRE(QSslSocket::supportsSsl(), "TLS support in Qt");
    REQUIRE(QFileInfo(QLatin1String(CertificateFolder)).isDir(), "the system certificate folder (ca-certificates)");
    QString error;
    QVERIFY2(m_certificates.make(&error), qPrintable(error));
    // The folder holds the CA under its subject hash, as the TLS library
    // looks issuers up.
    QVERIFY(m_trusted.isValid());
    const QString pem = m_trusted.filePath(QStringLiteral("ca.pem"));
    QVERIFY(ProgramRun::writeFile(pem, m_certificates.ca().toPem()));
    const CommandRun::Result hash = CommandRun::run(CommandText::join(
        {QStandardPaths::findExecutable(QStringLiteral("openssl")), QStringLiteral("x509"),
         QStringLiteral("-subject_hash"), QStringLiteral("-noout"), QStringLiteral("-in"), pem}));
    QVERIFY2(hash.succeeded(), qPrintable(hash.standardError));
    QVERIFY(QFile::rename(pem, m_trusted.filePath(hash.standardOutput.trimmed() + QStringLiteral(".0"))));

    // The notices are about the job's end, not its streams: a picture alone
    // spares each run the sound's extraction and mux.
    m_clip = TestMedia::makeClip(
        QStringLiteral("notices.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=160x96:rate=25:duration=1"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast")});
    QVERIFY(!m_clip.isEmpty());
}

bool TestNotices::prepareRun(QTemporaryDir &dir, int smtpPort, int ircPort, QString &input)
{
    if (!dir.isValid())
        return false;
    const QString output = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
    input = dir.filePath(QStringLiteral("clip.mkv"));
    if (!QDir().mkpath(output) || !QDir().mkpath(temp) || !QFile::copy(m_clip, input))
        return false;
    const QString when = QStringLiteral("on job & queue finish");
    if (!ConversionRun::writeDefaults(
            settings, ConversionRun::runSettings(output, temp)
                          + QStringList{QStringLiteral("MainTabModel/videoHandling=x264"),
                                        QStringLiteral("MainTabModel/audioHandling=ignore"),
                                        QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)"),
                                        QStringLiteral("JobManagerModel/sendEmail=") + when,
                                        QStringLiteral("JobManagerModel/sendIRCMessage=") + when}))
        return false;
    const QByteArray ini = "enableSSLMail=true\nsmtpHost=127.0.0.1\nsmtpPort=" + QByteArray::number(smtpPort)
                           + "\nsmtpUser=mailer\nsmtpPassword=notice pass\nsmtpFrom=vidrax@example.org\n"
                             "smtpTo=me@example.org\nenableIRCSupport=true\nircServer=127.0.0.1\nircPort="
                           + QByteArray::number(ircPort) + "\nircUser=watcher\nircNick=vidraxbot\nircChannel=#queue\n";
    return ProgramRun::writeFile(settings + QStringLiteral("/misc.ini"), ini);
}

bool TestNotices::prepareSilentRun(TestSmtpServer &smtp, NoticeIrcServer &irc, QTemporaryDir &dir, QString &input)
{
    smtp.silentConnections = 1000;
    irc.silent = true;
    return smtp.start(m_certificates.serverCertificate(), m_certificates.serverKey())
           && irc.start(m_certificates.serverCertificate(), m_certificates.serverKey())
           && prepareRun(dir, smtp.serverPort(), irc.serverPort(), input);
}

RunResult TestNotices::runProgram(const QTemporaryDir &dir, const QString &input, int limitMs,
                                  const std::function<bool()> &terminateWhen)
{
    RunResult result;
    TrustingProcess program;
    program.trustedFolder = QFile::encodeName(m_trusted.path());
    ProgramRun::prepare(program, dir.filePath(QStringLiteral("config")), dir.path());
    KnownTools::copyInto(dir.filePath(QStringLiteral("config")));
    QElapsedTimer sinceFinished;
    connect(&program, &QProcess::readyReadStandardOutput, &program, [&] {
        result.console += program.readAll();
        if (!sinceFinished.isValid() && result.console.contains(" finished!"))
            sinceFinished.start();
    });
    program.start(ProgramRun::programPath(),
                  {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input});
    result.started = program.waitForStarted(TestTimeouts::ms(10000));
    if (!result.started)
        return result;
    QTimer terminate;
    if (terminateWhen) {
        connect(&terminate, &QTimer::timeout, &program, [&] {
            if (sinceFinished.isValid() && terminateWhen()) {
                terminate.stop();
                ::kill(pid_t(program.processId()), SIGTERM);
            }
        });
        terminate.start(50);
    }
    // The servers answer from this event loop: the wait spins it.
    QSignalSpy finished(&program, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    result.ended = finished.wait(TestTimeouts::ms(limitMs));
    if (!result.ended) {
        program.kill();
        finished.wait(TestTimeouts::ms(10000));
    }
    result.console += program.readAll();
    result.noNamespace = program.exitStatus() == QProcess::NormalExit
                         && program.exitCode() == TrustingProcess::NoNamespaceExit && result.console.isEmpty();
    if (sinceFinished.isValid())
        result.endAfterFinishedMs = sinceFinished.elapsed();
    return result;
}

void TestNotices::noticesArriveBeforeTheProgramCloses_data()
{
    QTest::addColumn<bool>("pingFirst");
    QTest::newRow("welcome without a PING first") << false;
    QTest::newRow("PING before the welcome") << true;
}

// The queue end "close" waits for the notices on their way: closing at once
// would drop the mail's TLS connection and nothing would reach the channel.
void TestNotices::noticesArriveBeforeTheProgramCloses()
{
    QFETCH(bool, pingFirst);
    TestSmtpServer smtp;
    NoticeIrcServer irc;
    irc.pingFirst = pingFirst;
    QVERIFY(smtp.start(m_certificates.serverCertificate(), m_certificates.serverKey()));
    QVERIFY(irc.start(m_certificates.serverCertificate(), m_certificates.serverKey()));
    QTemporaryDir dir;
    QString input;
    QVERIFY(prepareRun(dir, smtp.serverPort(), irc.serverPort(), input));

    const RunResult run = runProgram(dir, input, 120000);
    if (run.noNamespace)
        QSKIP("no private mount namespace for the program's certificate folder");
    QVERIFY2(run.ended, run.console.constData());
    QVERIFY2(run.console.contains(" finished!"), run.console.constData());

    // The job's notice and the queue's, each as mail and in the channel.
    QStringList subjects;
    for (const TestSmtpServer::Mail &mail : smtp.mails) {
        for (const QByteArray &line : mail.data.split('\n')) {
            if (line.startsWith("Subject: "))
                subjects << QString::fromUtf8(line.mid(9).trimmed());
        }
    }
    QVERIFY2(subjects.filter(QStringLiteral(" finished")).size() >= 1
                 && !subjects.filter(QStringLiteral("job queue is finished!")).isEmpty(),
             qPrintable(subjects.join(QStringLiteral(" | ")) + QStringLiteral("\n") + QString::fromUtf8(run.console)));
    QVERIFY(irc.joined());
    QByteArray channel;
    for (const QByteArray &line : irc.privmsgs())
        channel += line;
    QVERIFY2(channel.startsWith("PRIVMSG #queue :"), channel.constData());
    QVERIFY2(channel.contains(" finished, "), channel.constData());
    QVERIFY2(channel.contains("- queue finished"), channel.constData());
    QVERIFY2(!run.console.contains("was not delivered"), run.console.constData());
}

// Servers that take the connection and never answer: the program still
// ends, at most the notifiers' 30 s after its job, and says which notice did
// not arrive and why.
void TestNotices::silentServersHoldTheEndBackByTheirTimeOutAtMost()
{
    TestSmtpServer smtp;
    NoticeIrcServer irc;
    QTemporaryDir dir;
    QString input;
    QVERIFY(prepareSilentRun(smtp, irc, dir, input));

    const RunResult run = runProgram(dir, input, 180000);
    if (run.noNamespace)
        QSKIP("no private mount namespace for the program's certificate folder");
    QVERIFY2(run.ended, run.console.constData());
    QVERIFY2(run.console.contains(" finished!"), run.console.constData());
    QVERIFY(smtp.handshakes >= 1 && irc.handshakes >= 1);
    QVERIFY(smtp.mails.isEmpty());
    QVERIFY(irc.privmsgs().isEmpty());
    // 30 s of the notifiers, the wait's own grace and the end of a sanitized
    // program on a loaded machine.
    QVERIFY2(run.endAfterFinishedMs >= 0 && run.endAfterFinishedMs < 30000 + TestTimeouts::ms(5000),
             qPrintable(QString::number(run.endAfterFinishedMs)));
    const QString console = QString::fromUtf8(run.console);
    QVERIFY2(console.contains(QLatin1String("The e-mail notice to me@example.org was not delivered: the SMTP server "
                                            "127.0.0.1 did not answer within 30 s.")),
             run.console.constData());
    QVERIFY2(console.contains(QLatin1String("was not delivered: the IRC server 127.0.0.1 did not let Vidrax into "
                                            "#queue within 30 s.")),
             run.console.constData());
}

// SIGTERM while the queue's end waits for notices the servers never take:
// the program ends at once and says which notices were not sent.
void TestNotices::terminationWhileNoticesWaitNamesThem()
{
    TestSmtpServer smtp;
    NoticeIrcServer irc;
    QTemporaryDir dir;
    QString input;
    QVERIFY(prepareSilentRun(smtp, irc, dir, input));

    // Both notifiers have reached their servers: the notices are on their way.
    const RunResult run = runProgram(dir, input, 120000, [&] { return smtp.handshakes >= 1 && irc.handshakes >= 1; });
    if (run.noNamespace)
        QSKIP("no private mount namespace for the program's certificate folder");
    QVERIFY2(run.ended, run.console.constData());
    QVERIFY2(run.endAfterFinishedMs >= 0 && run.endAfterFinishedMs < TestTimeouts::ms(20000),
             qPrintable(QString::number(run.endAfterFinishedMs)));
    const QString console = QString::fromUtf8(run.console);
    const QStringList named = console.split(QLatin1Char('\n'))
                                  .filter(QStringLiteral("Vidrax is ending before every notice was delivered; not sent: "));
    QVERIFY2(named.size() == 1, run.console.constData());
    QVERIFY2(named.first().contains(QLatin1String("e-mail notice")) && named.first().contains(QLatin1String("me@example.org")),
             run.console.constData());
    QVERIFY2(named.first().contains(QLatin1String("IRC notice")) && named.first().contains(QLatin1String("#queue")),
             run.console.constData());
}

QTEST_GUILESS_MAIN(TestNotices)
#include "tst_notices.moc"
