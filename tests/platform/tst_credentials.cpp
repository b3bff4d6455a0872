#include "platform/KeychainCredentialStore.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"
#include "platform/MemoryCredentialStore.h"

#include "PrivateBus.h"

#include <QDirIterator>
#include <QtTest>

// Answers the stores gave, in order.
struct Answers
{
    QStringList log;
    Platform::CredentialStore::ReadCallback reader()
    {
        return [this](bool ok, const QString &secret, const QString &error) {
            log << QStringLiteral("read %1 %2%3").arg(ok).arg(secret).arg(error.isEmpty() ? "" : " error");
        };
    }
    Platform::CredentialStore::WriteCallback writer(const QString &what)
    {
        return [this, what](bool ok, const QString &error) {
            log << QStringLiteral("%1 %2%3").arg(what).arg(ok).arg(error.isEmpty() ? "" : " error");
        };
    }
};

class TestCredentials : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void memoryStoreKeepsSecrets();
    void memoryStoreUnavailable();
    void installedStore();
    void keychainWithoutSecretService_data();
    void keychainWithoutSecretService();

private:
    PrivateBus m_bus;
    QString m_busError;
};

const QString Secret = QStringLiteral("s3cr3t \"pässwörd\"");

void TestCredentials::initTestCase()
{
    // A session bus of the test's own, on which no keychain runs.
    m_busError = m_bus.start();
    if (m_busError.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toLocal8Bit());
    for (const char *name : {"QTKEYCHAIN_BACKEND", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(name);
}

void TestCredentials::cleanup()
{
    Platform::setCredentialStore(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestCredentials::memoryStoreKeepsSecrets()
{
    Platform::MemoryCredentialStore store;
    Answers answers;
    store.readSecret(QStringLiteral("mail"), answers.reader());
    store.writeSecret(QStringLiteral("mail"), QStringLiteral("old"), answers.writer(QStringLiteral("write")));
    store.writeSecret(QStringLiteral("mail"), Secret, answers.writer(QStringLiteral("write")));
    store.readSecret(QStringLiteral("mail"), answers.reader());
    QVERIFY(store.contains(QStringLiteral("mail")));
    store.deleteSecret(QStringLiteral("mail"), answers.writer(QStringLiteral("delete")));
    store.readSecret(QStringLiteral("mail"), answers.reader());
    QVERIFY(!store.contains(QStringLiteral("mail")));
    QCOMPARE(answers.log, (QStringList{"read 0  error", "write 1", "write 1", "read 1 " + Secret, "delete 1",
                                       "read 0  error"}));
}

void TestCredentials::memoryStoreUnavailable()
{
    Platform::MemoryCredentialStore store;
    store.setUnavailable(true);
    Answers answers;
    store.writeSecret(QStringLiteral("mail"), Secret, answers.writer(QStringLiteral("write")));
    store.readSecret(QStringLiteral("mail"), answers.reader());
    store.deleteSecret(QStringLiteral("mail"), answers.writer(QStringLiteral("delete")));
    QVERIFY(!store.contains(QStringLiteral("mail")));
    QCOMPARE(answers.log, (QStringList{"write 0 error", "read 0  error", "delete 0 error"}));
}

void TestCredentials::installedStore()
{
    QVERIFY(dynamic_cast<Platform::KeychainCredentialStore *>(Platform::credentialStore()));
    Platform::MemoryCredentialStore memory;
    Platform::setCredentialStore(&memory);
    QCOMPARE(Platform::credentialStore(), &memory);
    Platform::setCredentialStore(nullptr);
    QVERIFY(dynamic_cast<Platform::KeychainCredentialStore *>(Platform::credentialStore()));
}

void TestCredentials::keychainWithoutSecretService_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("write") << "write";
    QTest::newRow("read") << "read";
    QTest::newRow("delete") << "delete";
}

void TestCredentials::keychainWithoutSecretService()
{
    QFETCH(QString, operation);
    if (!m_busError.isEmpty()) {
        REQUIRE_TOOLS("dbus-daemon");
        QFAIL(qPrintable(m_busError));
    }
    Platform::KeychainCredentialStore store;
    Answers answers;
    const QString key = QStringLiteral("sslEmailSMTPPassword");
    if (operation == QLatin1String("write"))
        store.writeSecret(key, Secret, answers.writer(operation));
    else if (operation == QLatin1String("read"))
        store.readSecret(key, answers.reader());
    else
        store.deleteSecret(key, answers.writer(operation));

    QTRY_COMPARE_WITH_TIMEOUT(answers.log.size(), 1, TestTimeouts::ms(20000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(answers.log, QStringList{operation + (operation == QLatin1String("read") ? " 0  error" : " 0 error")});

    // Nothing falls back to a plain settings file.
    QDirIterator files(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains(Secret.toUtf8()), qPrintable(file.fileName()));
    }
}

QTEST_GUILESS_MAIN(TestCredentials)
#include "tst_credentials.moc"
