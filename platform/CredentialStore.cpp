/*
 * Secrets are stored, read and deleted by key, either through the system keychain or in a map held
 * in memory, and each result goes to a callback. The keychain side starts a job per request and
 * answers when that job finishes, while the memory side answers before the call returns. Callers
 * get their store from credentialStore(), which prefers an installed one over the keychain.
 */
#include "platform/CredentialStore.h"

#include "platform/KeychainCredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/PlatformLog.h"

#include <qt5keychain/keychain.h>

namespace Platform {

namespace {

// Null means the keychain store is used. The pointer is never deleted here, so an installed store
// must stay alive while it is set.
CredentialStore *installedStore = nullptr;

const QString MemoryUnavailable = QStringLiteral("No keychain available");

QString keychainError(const QKeychain::Job *job)
{
    return QStringLiteral("System keychain: %1").arg(job->errorString());
}

// Every job deletes itself after reporting; plain-text fallbacks stay off.
template<typename Job>
Job *keychainJob(const QString &key)
{
    auto *job = new Job(KeychainCredentialStore::serviceName());
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Writing and deleting share this path because both report only success and an error text. The
// action pointer is captured as it is and read when the job finishes, so pass a string literal.
void startWriteJob(QKeychain::Job *job, const char *action, CredentialStore::WriteCallback done)
{
    const QString key = job->key();
    QObject::connect(job, &QKeychain::Job::finished, job, [key, action, done](QKeychain::Job *finished) {
        const bool ok = finished->error() == QKeychain::NoError;
        const QString error = ok ? QString() : keychainError(finished);
        // Deleting what was never stored is no fault.
        if (!ok && finished->error() == QKeychain::EntryNotFound)
            qCDebug(lcPlatform).noquote() << "could not" << action << "the secret" << key << "-" << error;
        else if (!ok)
            qCWarning(lcPlatform).noquote() << "could not" << action << "the secret" << key << "-" << error;
        // A missing entry changes only the log level: deleting a key never stored still calls done
        // with false and the error text.
        if (done)
            done(ok, error);
    });
    job->start();
}

} // namespace

QString KeychainCredentialStore::serviceName()
{
    return QStringLiteral("Vidrax");
}

void KeychainCredentialStore::readSecret(const QString &key, ReadCallback done)
{
    auto *job = keychainJob<QKeychain::ReadPasswordJob>(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [key, done](QKeychain::Job *finished) {
        // The cast holds because the lambda is connected only to the read job created above.
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
        const bool ok = read->error() == QKeychain::NoError;
        const QString error = ok ? QString() : keychainError(read);
        // No secret stored yet, or no keychain service running, is the usual
        // case on a first start: a trace, not a warning. A refused access is.
        if (!ok && read->error() == QKeychain::AccessDenied)
            qCWarning(lcPlatform).noquote() << "could not read the secret" << key << "-" << error;
        else if (!ok)
            qCDebug(lcPlatform).noquote() << "could not read the secret" << key << "-" << error;
        if (done)
            done(ok, ok ? read->textData() : QString(), error);
    });
    job->start();
}

void KeychainCredentialStore::writeSecret(const QString &key, const QString &secret, WriteCallback done)
{
    auto *job = keychainJob<QKeychain::WritePasswordJob>(key);
    // The secret must be in the job before startWriteJob starts it.
    job->setTextData(secret);
    startWriteJob(job, "store", std::move(done));
}

void KeychainCredentialStore::deleteSecret(const QString &key, WriteCallback done)
{
    startWriteJob(keychainJob<QKeychain::DeletePasswordJob>(key), "delete", std::move(done));
}

void MemoryCredentialStore::readSecret(const QString &key, ReadCallback done)
{
    if (!done)
        return;
    if (m_unavailable)
        done(false, QString(), MemoryUnavailable);
    else if (!m_secrets.contains(key))
        done(false, QString(), QStringLiteral("No secret stored under %1").arg(key));
    else
        done(true, m_secrets.value(key), QString());
}

void MemoryCredentialStore::writeSecret(const QString &key, const QString &secret, WriteCallback done)
{
    // While unavailable, nothing is changed and earlier secrets are kept; they can be read again
    // after setUnavailable(false).
    if (!m_unavailable)
        m_secrets.insert(key, secret);
    if (done)
        done(!m_unavailable, m_unavailable ? MemoryUnavailable : QString());
}

void MemoryCredentialStore::deleteSecret(const QString &key, WriteCallback done)
{
    // Removing an absent key does nothing and still reports success, unlike the keychain store.
    if (!m_unavailable)
        m_secrets.remove(key);
    if (done)
        done(!m_unavailable, m_unavailable ? MemoryUnavailable : QString());
}

bool MemoryCredentialStore::contains(const QString &key) const
{
    // Looks at the map directly, so it answers even while the store is unavailable.
    return m_secrets.contains(key);
}

void MemoryCredentialStore::setUnavailable(bool unavailable)
{
    m_unavailable = unavailable;
}

CredentialStore *credentialStore()
{
    if (installedStore)
        return installedStore;
    // Built on the first call that finds no installed store, then shared by later ones.
    static KeychainCredentialStore keychain;
    return &keychain;
}

void setCredentialStore(CredentialStore *store)
{
    // Passing null brings the keychain store back; pointers already handed out are unaffected.
    installedStore = store;
}

} // namespace Platform
