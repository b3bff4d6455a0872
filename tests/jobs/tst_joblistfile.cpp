#include "jobs/queue/JobListFile.h"

#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

// A job list's file comes in parts, each decoded as it arrives: whatever its
// encoding (the byte order mark tells), the parts give the whole text, with
// no character spoilt where a part's end cuts it, and the file closes once
// its last part is read, also where it ends exactly at a part's end.
class TestJobListFile : public QObject
{
    Q_OBJECT

private slots:
    void partsGiveTheWholeText_data();
    void partsGiveTheWholeText();
    void missingFileDoesNotOpen();
};

void TestJobListFile::partsGiveTheWholeText_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("text");
    // Characters of two, three and four bytes in UTF-8 (and a pair of
    // UTF-16 units), an odd count of bytes apart, so that parts cut them.
    QString mixed;
    while (mixed.size() < 3 * JobListFile::partSize)
        mixed += QStringLiteral("Sommer é 日本 \U0001F3AC x");
    QTest::newRow("UTF-8 with its mark") << QByteArray("UTF-8") << mixed;
    QTest::newRow("UTF-16 with its mark") << QByteArray("UTF-16LE") << mixed;
    // With its mark of three bytes, exactly two parts.
    QTest::newRow("ending at a part's end") << QByteArray("UTF-8") << QString(2 * JobListFile::partSize - 3, QLatin1Char('a'));
    QTest::newRow("empty but for its mark") << QByteArray("UTF-8") << QString();
}

void TestJobListFile::partsGiveTheWholeText()
{
    QFETCH(QByteArray, codec);
    QFETCH(QString, text);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.jobs"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    const QByteArray mark = codec == "UTF-8" ? QByteArray("\xEF\xBB\xBF") : QByteArray("\xFF\xFE");
    const std::unique_ptr<QTextEncoder> encoder(QTextCodec::codecForName(codec)->makeEncoder(QTextCodec::IgnoreHeader));
    out.write(mark + encoder->fromUnicode(text));
    out.close();

    JobListFile file;
    QVERIFY(file.open(path));
    QString read;
    int parts = 0;
    while (file.isOpen() && parts < 100) {
        read += file.readPart();
        ++parts;
    }
    QVERIFY(!file.isOpen());
    QCOMPARE(parts, int(out.size() / JobListFile::partSize) + 1);
    QCOMPARE(read.size(), text.size());
    QVERIFY(read == text);
    QCOMPARE(file.readPart(), QString());
}

void TestJobListFile::missingFileDoesNotOpen()
{
    QTemporaryDir folder;
    JobListFile file;
    QVERIFY(!file.open(folder.filePath(QStringLiteral("none.jobs"))));
    QVERIFY(!file.isOpen());
    QCOMPARE(file.readPart(), QString());
}

QTEST_GUILESS_MAIN(TestJobListFile)
#include "tst_joblistfile.moc"
