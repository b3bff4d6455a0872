#pragma once

#include <QList>
#include <QSslCertificate>

class QSslSocket;

// The notifiers' TLS rules in one place: the server must prove its identity
// with a certificate that chains to a trusted issuer and names the host.
// There is deliberately no way to ignore a TLS error.

// Makes the socket verify its peer, whatever the defaults say.
void requireVerifiedPeer(QSslSocket *socket);

// Trusts these issuers in addition to the system's (a private or a test CA).
// Verification stays on.
void addTrustedIssuers(QSslSocket *socket, const QList<QSslCertificate> &issuers);
