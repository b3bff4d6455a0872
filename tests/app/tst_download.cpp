/*
 * Runs FileDownloader against a scripted HTTP server in the same process and checks how a transfer
 * ends: error code, bytes, status, error text and a single downloaded() signal. Server and
 * downloader share the thread, so both only move on while the event loop runs, which is mostly
 * inside QSignalSpy::wait(). The table test covers good answers, error pages, oversize bodies,
 * stalls and broken transfers; the others cover a refused connection, the built-in size limit and
 * deletion in mid-transfer. Each test makes its own objects, so none depends on another.
 */
#include "app/system/FileDownloader.h"
#include "support/TestTimeouts.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// A small HTTP server on 127.0.0.1 run by the test itself: it reads one
// request per connection and answers with the scripted bytes (or keeps
// silent), then closes or keeps the connection open as told.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    // Empty means that the server reads the request and never replies. An empty body is something
    // else and still needs the headers from response().
    QByteArray answer;
    bool closeAfterAnswer = true;
    // Counts complete requests and not connections, so a connection that sends nothing leaves it
    // alone.
    int requests = 0;

    // No port is given, so the system picks a free one. url() reads it from the server and is
    // therefore only useful after a successful listen().
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QUrl url(const QString &path = QStringLiteral("/update.xml")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    LocalHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in pieces, so its bytes are collected per socket. The first access
        // creates an empty entry.
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        // The blank line ends the headers. A download request has no body, so it ends the request
        // as well.
        if (!request.contains("\r\n\r\n"))
            return;
        // Emptied so that a second request on the same connection is recognised and counted
        // afresh.
        request.clear();
        ++requests;
        if (answer.isEmpty())
            return; // a server that accepted and then stalls
        socket->write(answer);
        // disconnectFromHost() sends what is still buffered before it closes, so the whole answer
        // gets out.
        if (closeAfterAnswer)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

namespace {

// Builds a full answer with status line, headers and body. Without a length the client can only
// tell the end of the body by the connection closing, so such an answer needs closeAfterAnswer to
// count as complete.
QByteArray response(const QByteArray &statusLine, const QByteArray &body, bool withLength = true,
                    const QByteArray &extraHeaders = QByteArray())
{
    QByteArray text = "HTTP/1.1 " + statusLine + "\r\nContent-Type: text/xml\r\n" + extraHeaders;
    if (withLength)
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n" + body;
    return text;
}

const QByteArray versionList = "<tools><tool name=\"x264\" version=\"0.164\"/></tools>";

} // namespace

class TestDownload : public QObject
{
    Q_OBJECT

private slots:
    void endsOnceWithItsResult_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("closeAfterAnswer");
        QTest::addColumn<int>("expectedError");
        QTest::addColumn<QByteArray>("expectedBytes");
        QTest::addColumn<int>("expectedStatus");

        // The test sets a limit of 1000 bytes: these 5000 are well over it, while versionList
        // stays far below.
        const QByteArray big(5000, 'x');
        QTest::newRow("200") << response("200 OK", versionList) << true << int(FileDownloader::NoError)
                             << versionList << 200;
        QTest::newRow("200 without length")
            << response("200 OK", versionList, false) << true << int(FileDownloader::NoError) << versionList << 200;
        QTest::newRow("200 empty") << response("200 OK", QByteArray()) << true << int(FileDownloader::NoError)
                                   << QByteArray() << 200;
        // An error page is no version list.
        QTest::newRow("404") << response("404 Not Found", "<html>not here</html>") << true
                             << int(FileDownloader::HttpStatusError) << QByteArray() << 404;
        QTest::newRow("500") << response("500 Internal Server Error", "<html>oops</html>") << true
                             << int(FileDownloader::HttpStatusError) << QByteArray() << 500;
        // Not followed: the redirection's own body is not handed over either.
        QTest::newRow("redirect")
            << response("302 Found", "<html>moved</html>", true, "Location: /elsewhere.xml\r\n") << true
            << int(FileDownloader::HttpStatusError) << QByteArray() << 302;
        // Here the Content-Length of 5000 already shows that the body is too large. In the next
        // row that header is missing, and only counting the received bytes can show it.
        QTest::newRow("oversize announced") << response("200 OK", big) << true << int(FileDownloader::TooLarge)
                                            << QByteArray() << 200;
        QTest::newRow("oversize unannounced") << response("200 OK", big, false) << true
                                              << int(FileDownloader::TooLarge) << QByteArray() << 200;
        // Refused while the body is still coming, not at the end (the server
        // never closes this one).
        QTest::newRow("oversize open-ended") << response("200 OK", big, false) << false
                                             << int(FileDownloader::TooLarge) << QByteArray() << 200;
        // No status line ever arrives, so the status stays 0. The stall after the headers keeps
        // its 200 although it ends with the same error.
        QTest::newRow("stall before answer") << QByteArray() << false << int(FileDownloader::TimedOut)
                                             << QByteArray() << 0;
        // Headers promise more body than ever arrives.
        QTest::newRow("stall in body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n<tools>")
                                       << false << int(FileDownloader::TimedOut) << QByteArray() << 200;
        // The server closes before the promised body is complete.
        QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n<tools>")
                                   << true << int(FileDownloader::TransferFailed) << QByteArray() << 200;
    }

    void endsOnceWithItsResult()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, closeAfterAnswer);
        QFETCH(int, expectedError);
        QFETCH(QByteArray, expectedBytes);
        QFETCH(int, expectedStatus);

        LocalHttpServer server;
        QVERIFY(server.listen());
        server.answer = answer;
        server.closeAfterAnswer = closeAfterAnswer;

        // There is no call to start the transfer. The limits and the spy can still be set
        // afterwards, because no reply is handled before wait() runs the event loop.
        FileDownloader downloader(server.url());
        downloader.setMaximumSize(1000);
        // Much shorter than the 5000 ms the spy waits, so in the stall rows it is the downloader
        // that gives up and not the test.
        downloader.setTimeout(TestTimeouts::ms(500));
        QSignalSpy done(&downloader, &FileDownloader::downloaded);
        QVERIFY(downloader.downloadedBytes().isEmpty());
        QVERIFY(!downloader.isFinished());

        QVERIFY(done.wait(TestTimeouts::ms(5000)));
        QCOMPARE(int(downloader.error()), expectedError);
        QCOMPARE(downloader.downloadedBytes(), expectedBytes);
        QCOMPARE(downloader.httpStatus(), expectedStatus);
        // The error text has to be empty on success and filled for every error code.
        QCOMPARE(downloader.errorString().isEmpty(), expectedError == FileDownloader::NoError);
        QVERIFY(downloader.isFinished());
        // The downloader asks once. Qt's HTTP layer itself sends a request
        // again when it sees the connection close before it read the answer,
        // which a server that closes right after answering can cause on a
        // loaded machine.
        QVERIFY2(server.requests == 1 || (closeAfterAnswer && server.requests == 2),
                 qPrintable(QString::number(server.requests)));

        // Exactly one end, also for an aborted transfer.
        QCoreApplication::processEvents();
        QCOMPARE(done.size(), 1);
    }

    void refusedConnectionIsAFailure()
    {
        quint16 port = 0;
        {
            // Listening for a moment yields a port that was free. The server closes at the end of
            // this block, so nothing accepts connections there when the downloader tries.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        FileDownloader downloader(QUrl(QStringLiteral("http://127.0.0.1:%1/update.xml").arg(port)));
        downloader.setTimeout(TestTimeouts::ms(3000));
        QSignalSpy done(&downloader, &FileDownloader::downloaded);
        QVERIFY(done.wait(TestTimeouts::ms(5000)));
        QCOMPARE(downloader.error(), FileDownloader::TransferFailed);
        QVERIFY(downloader.downloadedBytes().isEmpty());
        QVERIFY(!downloader.errorString().isEmpty());
    }

    void theDefaultLimitsHold()
    {
        LocalHttpServer server;
        QVERIFY(server.listen());
        // One byte over the built-in limit and without a length header, so the limit has to be
        // enforced by counting. setMaximumSize() is left out on purpose for this test.
        server.answer = response("200 OK", QByteArray(FileDownloader::defaultMaximumSize + 1, 'x'), false);
        FileDownloader downloader(server.url());
        QSignalSpy done(&downloader, &FileDownloader::downloaded);
        QVERIFY(done.wait(TestTimeouts::ms(10000)));
        QCOMPARE(downloader.error(), FileDownloader::TooLarge);
        QVERIFY(downloader.downloadedBytes().isEmpty());
    }

    void aDeletedParentEndsTheTransferQuietly()
    {
        LocalHttpServer server;
        QVERIFY(server.listen());
        auto *owner = new QObject;
        // A QPointer turns null when its object is destroyed, which shows that the owner took its
        // child along.
        QPointer<FileDownloader> downloader = new FileDownloader(server.url(), owner);
        delete owner;
        QVERIFY(downloader.isNull());
        // Gives events still queued for the transfer a chance to run, so a late callback into the
        // deleted object would show here.
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
