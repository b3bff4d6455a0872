#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <unistd.h>

// A file put in place under a new name never replaces what stands there, by
// renameat2 or, where the file system takes no flags for a rename, by a hard
// link and the old name removed.
class TestRenameNoReplace : public QObject
{
    Q_OBJECT
private slots:
    void putsTheFileInPlaceOnlyWhereNothingStands_data();
    void putsTheFileInPlaceOnlyWhereNothingStands();
};

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void TestRenameNoReplace::putsTheFileInPlaceOnlyWhereNothingStands_data()
{
    QTest::addColumn<bool>("fallback"); // through the link and unlink alone
    QTest::addColumn<QString>("there"); // what stands under the new name: nothing, a file, a link to a file, a dangling link
    QTest::addColumn<bool>("moved");
    for (const bool fallback : {false, true}) {
        const char *how = fallback ? "link, unlink: " : "renameat2: ";
        QTest::newRow(QByteArray(how + QByteArray("nothing there")).constData()) << fallback << "" << true;
        QTest::newRow(QByteArray(how + QByteArray("a file there")).constData()) << fallback << "file" << false;
        QTest::newRow(QByteArray(how + QByteArray("a link to a file there")).constData()) << fallback << "link" << false;
        QTest::newRow(QByteArray(how + QByteArray("a dangling link there")).constData()) << fallback << "dangling" << false;
    }
}

void TestRenameNoReplace::putsTheFileInPlaceOnlyWhereNothingStands()
{
    QFETCH(bool, fallback);
    QFETCH(QString, there);
    QFETCH(bool, moved);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString from = dir.filePath(QStringLiteral(".work/result.mkv"));
    const QString to = dir.filePath(QStringLiteral("result.mkv"));
    const QString users = dir.filePath(QStringLiteral("users.mkv"));
    QVERIFY(QDir().mkpath(QFileInfo(from).path()));
    QVERIFY(writeFile(from, "the result"));
    QVERIFY(writeFile(users, "the user's"));
    if (there == QLatin1String("file"))
        QVERIFY(writeFile(to, "the user's"));
    else if (there == QLatin1String("link"))
        QVERIFY(QFile::link(users, to));
    else if (there == QLatin1String("dangling"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.mkv")), to));

    errno = 0;
    const bool done = fallback ? Platform::linkThenUnlink(from, to) : Platform::renameWithoutReplacing(from, to);
    QCOMPARE(done, moved);
    if (moved) {
        QCOMPARE(readFile(to), QByteArray("the result"));
        QVERIFY(!QFileInfo::exists(from));
        return;
    }
    QCOMPARE(errno, EEXIST);
    QCOMPARE(readFile(from), QByteArray("the result"));
    QCOMPARE(readFile(users), QByteArray("the user's"));
    QCOMPARE(QFileInfo(to).isSymLink(), there != QLatin1String("file"));
    if (there == QLatin1String("file"))
        QCOMPARE(readFile(to), QByteArray("the user's"));
}

QTEST_GUILESS_MAIN(TestRenameNoReplace)
#include "tst_renamenoreplace.moc"
