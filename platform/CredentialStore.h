#pragma once

#include <QString>
#include <functional>

namespace Platform {

// Protected storage for secrets (the mail password). The live store is the
// system keychain; tests and systems without one use the in-memory store.
// Calls never block: the answer arrives through the callback, which is always
// invoked exactly once (possibly before the call returns).
class CredentialStore
{
public:
    using ReadCallback = std::function<void(bool ok, const QString &secret, const QString &error)>;
    using WriteCallback = std::function<void(bool ok, const QString &error)>;

    virtual ~CredentialStore() = default;
    virtual void readSecret(const QString &key, ReadCallback done) = 0;
    virtual void writeSecret(const QString &key, const QString &secret, WriteCallback done) = 0;
    virtual void deleteSecret(const QString &key, WriteCallback done) = 0;
};

// The process-wide store: the keychain unless another one was installed. The
// caller keeps ownership of an installed store; nullptr restores the keychain.
CredentialStore *credentialStore();
void setCredentialStore(CredentialStore *store);

} // namespace Platform
