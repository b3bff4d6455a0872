#include "input/analysers/MatroskaLinks.h"
#include "support/CommandRun.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// Which parts of a film split by mkvmerge into linked parts follow the one
// opened, found beside it by the segment UIDs in each part's header: the
// real mkvmerge splits a 12 s clip into three parts for every row, which
// then renames, removes or adds files.
class TestMatroskaLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followingPartsAreFound_data();
    void followingPartsAreFound();
    void notMatroskaReadsNothing();

private:
    QString m_clip;
};

void TestMatroskaLinks::initTestCase()
{
    m_clip = TestMedia::makeClip(QStringLiteral("matroskalinks.mkv"),
                                 {"-f", "lavfi", "-i", "testsrc2=size=96x54:rate=25:duration=12", "-c:v", "libx264",
                                  "-preset", "ultrafast", "-g", "25"});
    QVERIFY(!m_clip.isEmpty());
}

void TestMatroskaLinks::followingPartsAreFound_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("linked");    // split with --link
    QTest::addColumn<QString>("change"); // "remove <name>", "rename <name> <new name>" or nothing
    QTest::addColumn<QStringList>("following");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<double>("seconds"); // the whole film's from the opened part on; -1: none given

    QTest::newRow("the first of three") << "film-001.mkv" << true << QString()
                                        << QStringList{"film-002.mkv", "film-003.mkv"} << false << 12.0;
    QTest::newRow("the second of three") << "film-002.mkv" << true << QString() << QStringList{"film-003.mkv"}
                                         << false << 8.0;
    QTest::newRow("the last") << "film-003.mkv" << true << QString() << QStringList() << false << -1.0;
    QTest::newRow("parts renamed, found by their UIDs")
        << "film-001.mkv" << true << "rename film-003.mkv aaa.mkv" << QStringList{"film-002.mkv", "aaa.mkv"}
        << false << 12.0;
    QTest::newRow("the second missing") << "film-001.mkv" << true << "remove film-002.mkv" << QStringList() << true
                                         << -1.0;
    QTest::newRow("the last missing") << "film-001.mkv" << true << "remove film-003.mkv"
                                      << QStringList{"film-002.mkv"} << true << -1.0;
    // A header without the part's length: the parts are found all the same,
    // the whole film's length is not known.
    QTest::newRow("the last part's length not given")
        << "film-001.mkv" << true << "unlength film-003.mkv" << QStringList{"film-002.mkv", "film-003.mkv"} << false
        << -1.0;
    QTest::newRow("split without links") << "film-001.mkv" << false << QString() << QStringList() << false
                                         << -1.0;
}

void TestMatroskaLinks::followingPartsAreFound()
{
    QFETCH(QString, opened);
    QFETCH(bool, linked);
    QFETCH(QString, change);
    QFETCH(QStringList, following);
    QFETCH(bool, missing);
    QFETCH(double, seconds);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir folder(dir.path());
    QStringList split{QStringLiteral("mkvmerge"), QStringLiteral("-q"), QStringLiteral("-o"),
                      folder.filePath(QStringLiteral("film.mkv")), QStringLiteral("--split"), QStringLiteral("duration:4s")};
    if (linked)
        split << QStringLiteral("--link");
    const CommandRun::Result made = CommandRun::run(CommandText::join(split + QStringList{m_clip}));
    QVERIFY2(made.succeeded(), qPrintable(made.standardOutput + made.standardError));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("film-003.mkv"))));
    const QStringList words = change.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.value(0) == QLatin1String("remove"))
        QVERIFY(QFile::remove(folder.filePath(words.at(1))));
    else if (words.value(0) == QLatin1String("rename"))
        QVERIFY(QFile::rename(folder.filePath(words.at(1)), folder.filePath(words.at(2))));
    else if (words.value(0) == QLatin1String("unlength")) {
        // Its Duration element (a float of 4 bytes, as mkvmerge writes it)
        // turned into one no reader knows.
        QFile part(folder.filePath(words.at(1)));
        QVERIFY(part.open(QIODevice::ReadWrite));
        QByteArray head = part.read(16384);
        const int at = head.indexOf(QByteArray("\x44\x89\x84", 3));
        QVERIFY(at > 0);
        head[at] = char(0x4F);
        head[at + 1] = char(0x4F);
        QVERIFY(part.seek(0) && part.write(head) == head.size());
    }

    const MatroskaLinks::Segment segment = MatroskaLinks::readSegment(folder.filePath(opened));
    QVERIFY(segment.read);
    QCOMPARE(segment.uid.size(), 16);
    // Every part of a 12 s clip split at 4 s lasts 4 s, picture for picture.
    QVERIFY2(std::abs(segment.seconds - 4) < 0.05, qPrintable(QString::number(segment.seconds)));
    const MatroskaLinks::Chain chain = MatroskaLinks::followingParts(folder.filePath(opened));
    QStringList expected;
    for (const QString &name : following)
        expected << folder.filePath(name);
    QCOMPARE(chain.following, expected);
    QCOMPARE(!chain.missing.isEmpty(), missing);
    if (seconds < 0)
        QCOMPARE(chain.seconds, -1.0);
    else
        QVERIFY2(std::abs(chain.seconds - seconds) < 0.05, qPrintable(QString::number(chain.seconds)));
    if (missing) {
        // The missing part is named by the UID the last part found links.
        const QString last = chain.following.isEmpty() ? folder.filePath(opened) : chain.following.constLast();
        QCOMPARE(chain.missing, QString::fromLatin1(MatroskaLinks::readSegment(last).next.toHex()));
    }
}

void TestMatroskaLinks::notMatroskaReadsNothing()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("text.mkv"));
    QFile text(file);
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("\x1a\x45\xdf\xa3 is no header here\n") > 0);
    text.close();
    QVERIFY(!MatroskaLinks::readSegment(file).read);
    QVERIFY(MatroskaLinks::followingParts(file).following.isEmpty());
    QVERIFY(MatroskaLinks::followingParts(file).missing.isEmpty());
    QVERIFY(!MatroskaLinks::readSegment(TestMedia::mp4Clip()).read);
}

QTEST_GUILESS_MAIN(TestMatroskaLinks)
#include "tst_matroskalinks.moc"
