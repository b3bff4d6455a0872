/*
 * Sets up certificate checking on a socket the caller supplies; added issuers go into a copy of
 * its configuration, which counts only once it is set back.
 */
#include "gui/communication/TrustedIssuers.h"

#include <QSslConfiguration>
#include <QSslSocket>

void requireVerifiedPeer(QSslSocket *socket)
{
    socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
}

void addTrustedIssuers(QSslSocket *socket, const QList<QSslCertificate> &issuers)
{
    QSslConfiguration configuration = socket->sslConfiguration();
    configuration.setCaCertificates(configuration.caCertificates() + issuers);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket->setSslConfiguration(configuration);
}
