#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

// Fetches the content of one URL over HTTP into memory; the configuration
// tab reads the online tool version list through it. One object serves one
// request, sent at construction.
//
// Only a complete, successful answer counts: the transfer must end without a
// network error, with an HTTP status of 2xx, within the size cap and before
// the time-out. Anything else is a failure: downloadedBytes() stays empty and
// error()/errorString() tell what went wrong; an error page is never handed
// over as content. Redirections are not followed (they count as failures).
// downloaded() is emitted exactly once either way. The content is outside
// data: callers parse it as such and escape it before showing it.
class FileDownloader : public QObject
{
    Q_OBJECT
public:
    enum Error { NoError, TransferFailed, HttpStatusError, TooLarge, TimedOut };
    Q_ENUM(Error)

    static constexpr qint64 defaultMaximumSize = 1024 * 1024;
    static constexpr int defaultTimeoutMs = 30000;

    explicit FileDownloader(const QUrl &url, QObject *parent = nullptr);
    ~FileDownloader() override;

    // The limits may be changed right after construction: the answer is read
    // only once control is back in the event loop.
    void setMaximumSize(qint64 bytes);
    void setTimeout(int milliseconds);

    // Empty until downloaded(), and after a failure.
    QByteArray downloadedBytes() const;
    bool isFinished() const { return m_finished; }
    Error error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    // The HTTP status of the answer; 0 when none arrived.
    int httpStatus() const { return m_httpStatus; }

signals:
    // The transfer has ended; see error() for whether it succeeded.
    void downloaded();

private slots:
    void fileDownloaded(QNetworkReply *pReply);

private:
    void checkSize();
    void timedOut();
    // Records the first failure and ends the transfer early.
    void abortWith(Error error, const QString &text);
    bool exceedsLimit(qint64 bytes) const { return bytes > m_maximumSize; }
    QString sizeText() const;

    QNetworkAccessManager m_manager;
    QByteArray m_bytes;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timeout;
    qint64 m_maximumSize = defaultMaximumSize;
    Error m_error = NoError;
    QString m_errorString;
    int m_httpStatus = 0;
    bool m_finished = false;
};
