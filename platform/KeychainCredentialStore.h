#pragma once

#include "platform/CredentialStore.h"

namespace Platform {

// The system keychain (secret service or wallet) through QtKeychain, under
// the service name "Vidrax". Without a keychain every call fails through its
// callback; secrets are never put anywhere else instead.
class KeychainCredentialStore : public CredentialStore
{
public:
    static QString serviceName();

    void readSecret(const QString &key, ReadCallback done) override;
    void writeSecret(const QString &key, const QString &secret, WriteCallback done) override;
    void deleteSecret(const QString &key, WriteCallback done) override;
};

} // namespace Platform
