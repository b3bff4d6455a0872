#include "app/system/FileDownloader.h"

#include <QNetworkReply>
#include <QNetworkRequest>

FileDownloader::FileDownloader(const QUrl &url, QObject *parent)
    : QObject(parent)
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);

    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &FileDownloader::timedOut);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_manager.get(request);
    // Checked as the answer arrives (the body stays in the reply until the
    // end), so an oversized answer is refused before it has all come.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &FileDownloader::checkSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileDownloader::checkSize);
    m_timeout.start(defaultTimeoutMs);
}

FileDownloader::~FileDownloader()
{
    // The manager goes after this object's other members; a reply it ends on
    // the way must not reach them.
    disconnect(&m_manager, nullptr, this, nullptr);
}

void FileDownloader::setMaximumSize(qint64 bytes)
{
    m_maximumSize = bytes;
}

void FileDownloader::setTimeout(int milliseconds)
{
    if (!m_finished)
        m_timeout.start(milliseconds);
}

QByteArray FileDownloader::downloadedBytes() const
{
    return m_bytes;
}

QString FileDownloader::sizeText() const
{
    return tr("The answer is larger than %1 bytes.").arg(m_maximumSize);
}

void FileDownloader::checkSize()
{
    if (!m_reply)
        return;
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if ((announced.isValid() && exceedsLimit(announced.toLongLong())) || exceedsLimit(m_reply->bytesAvailable()))
        abortWith(TooLarge, sizeText());
}

void FileDownloader::timedOut()
{
    abortWith(TimedOut, tr("No complete answer within %1 ms.").arg(m_timeout.interval()));
}

void FileDownloader::abortWith(Error error, const QString &text)
{
    if (m_finished || m_error != NoError)
        return;
    m_error = error;
    m_errorString = text;
    // Ends in fileDownloaded through the manager's finished signal.
    if (m_reply)
        m_reply->abort();
}

void FileDownloader::fileDownloaded(QNetworkReply *pReply)
{
    if (m_finished || pReply != m_reply)
        return;
    m_finished = true;
    m_timeout.stop();

    const QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    m_httpStatus = status.isValid() ? status.toInt() : 0;
    if (m_error == NoError) {
        const bool statusFailed = m_httpStatus != 0 && (m_httpStatus < 200 || m_httpStatus > 299);
        if (statusFailed) {
            m_error = HttpStatusError;
            m_errorString = tr("The server answered with HTTP status %1.").arg(m_httpStatus);
        } else if (pReply->error() != QNetworkReply::NoError) {
            m_error = TransferFailed;
            m_errorString = pReply->errorString();
        } else if (m_httpStatus == 0) {
            m_error = HttpStatusError;
            m_errorString = tr("The answer carries no HTTP status.");
        } else {
            const QByteArray body = pReply->readAll();
            if (exceedsLimit(body.size())) {
                m_error = TooLarge;
                m_errorString = sizeText();
            } else {
                m_bytes = body;
            }
        }
    }
    pReply->deleteLater();
    emit downloaded();
}
