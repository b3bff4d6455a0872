#include "platform/NamedPipes.h"
#include "support/TestTimeouts.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestFifo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void folderIsPrivate();
    void fifoNames_data();
    void fifoNames();
    void sameNameTwice();
    void joinsTwoProcesses();
    void folderGoesWithObject();
    void unusableTempFolder();
};

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode;
}

} // namespace

void TestFifo::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>();
}

void TestFifo::folderIsPrivate()
{
    Platform::FifoFolder first;
    Platform::FifoFolder second;
    QVERIFY(first.isValid());
    QVERIFY(second.isValid());
    QVERIFY(S_ISDIR(modeOf(first.path())));
    QCOMPARE(modeOf(first.path()) & 07777, mode_t(0700));
    QCOMPARE(QFileInfo(first.path()).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY(first.path() != second.path());
}

void TestFifo::fifoNames_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "audio_1.wav" << "audio_1.wav";
    QTest::newRow("separators dropped") << "../../etc/passwd" << "....etcpasswd";
    QTest::newRow("shell characters dropped") << "a;b $(c) `d` |e" << "abcde";
    QTest::newRow("non-ASCII dropped") << QString::fromUtf8("spür-1") << "spr-1";
    QTest::newRow("empty") << "" << "pipe";
    QTest::newRow("dots only") << ".." << "pipe";
    QTest::newRow("nothing usable") << "/ /" << "pipe";
    QTest::newRow("long name shortened") << QString(300, QLatin1Char('x')) << QString(100, QLatin1Char('x'));
}

void TestFifo::fifoNames()
{
    QFETCH(QString, baseName);
    QFETCH(QString, fileName);
    Platform::FifoFolder folder;
    const QString fifo = folder.createFifo(baseName);
    QVERIFY2(!fifo.isEmpty(), qPrintable(folder.errorString()));
    QCOMPARE(fifo, QDir(folder.path()).filePath(fileName));
    const mode_t mode = modeOf(fifo);
    QVERIFY(S_ISFIFO(mode));
    QCOMPARE(mode & 07777, mode_t(0600));
}

void TestFifo::sameNameTwice()
{
    Platform::FifoFolder folder;
    const QString first = folder.createFifo(QStringLiteral("video"));
    const QString second = folder.createFifo(QStringLiteral("video"));
    QVERIFY(!first.isEmpty());
    QVERIFY(!second.isEmpty());
    QVERIFY(first != second);
    QCOMPARE(QFileInfo(second).absolutePath(), folder.path());
    QVERIFY(S_ISFIFO(modeOf(first)));
    QVERIFY(S_ISFIFO(modeOf(second)));
}

void TestFifo::joinsTwoProcesses()
{
    // More than a pipe buffer holds, so the two really run side by side.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray content;
    for (int i = 0; content.size() < 300 * 1024; ++i)
        content += QByteArray::number(i) + '\n';
    const QString source = dir.filePath(QStringLiteral("source.txt"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();

    Platform::FifoFolder folder;
    const QString fifo = folder.createFifo(QStringLiteral("stream"));
    QVERIFY(!fifo.isEmpty());

    QProcess reader;
    QProcess writer;
    QSignalSpy readerDone(&reader, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QSignalSpy writerDone(&writer, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    reader.start(Platform::findExecutable(QStringLiteral("cat")), {fifo});
    writer.start(Platform::findExecutable(QStringLiteral("cp")), {source, fifo});
    QTRY_COMPARE_WITH_TIMEOUT(writerDone.count(), 1, TestTimeouts::ms(20000));
    QTRY_COMPARE_WITH_TIMEOUT(readerDone.count(), 1, TestTimeouts::ms(20000));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(reader.readAllStandardOutput(), content);
}

void TestFifo::folderGoesWithObject()
{
    QString folderPath;
    QString fifo;
    {
        Platform::FifoFolder folder;
        folderPath = folder.path();
        fifo = folder.createFifo(QStringLiteral("x"));
        QVERIFY(S_ISFIFO(modeOf(fifo)));
    }
    QCOMPARE(modeOf(fifo), mode_t(0));
    QVERIFY(!QFileInfo::exists(folderPath));
}

void TestFifo::unusableTempFolder()
{
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent/tmp");
    Platform::FifoFolder folder;
    qputenv("TMPDIR", saved);
    if (saved.isNull())
        qunsetenv("TMPDIR");
    QVERIFY(!folder.isValid());
    QVERIFY(folder.createFifo(QStringLiteral("audio")).isEmpty());
    QVERIFY(!folder.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(TestFifo)
#include "tst_fifo.moc"
