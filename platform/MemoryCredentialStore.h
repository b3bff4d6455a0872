#pragma once

#include "platform/CredentialStore.h"

#include <QHash>

namespace Platform {

// Secrets held in memory only, for tests. Callbacks run before the call
// returns. An unavailable store fails every call, as a missing keychain does.
class MemoryCredentialStore : public CredentialStore
{
public:
    void readSecret(const QString &key, ReadCallback done) override;
    void writeSecret(const QString &key, const QString &secret, WriteCallback done) override;
    void deleteSecret(const QString &key, WriteCallback done) override;

    bool contains(const QString &key) const;
    void setUnavailable(bool unavailable);

private:
    QHash<QString, QString> m_secrets;
    bool m_unavailable = false;
};

} // namespace Platform
