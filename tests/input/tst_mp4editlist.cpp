/*
 * Checks Mp4EditList::cutsTrack(), which tells from an mp4's edit lists whether parts of a track
 * are left out when it plays. One clip is encoded in initTestCase(); each table row works on a
 * fresh copy, whose edit list is replaced where the row asks for it. The result and the text
 * describing the parts are both compared.
 */
#include "input/analysers/Mp4EditList.h"
#include "support/Mp4EditLists.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Which mp4 edit lists show only parts of a track, read from the file's
// header: an mp4 that ffmpeg wrote (its own edit lists skip the priming of
// its AAC), then given each table row's edit list.
class TestMp4EditList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void partsShownAreFound_data();
    void partsShownAreFound();
    void noMp4CutsNothing();

private:
    QString m_clip;
};

using Stretches = QVector<QPair<double, double>>;
// The pair's comma would split the macro's argument, hence the alias.
Q_DECLARE_METATYPE(Stretches)

void TestMp4EditList::initTestCase()
{
    // Five seconds long, the length that the stretches in the table add up to or stay within.
    m_clip = TestMedia::makeClip(QStringLiteral("mp4editlist.mp4"),
                                 {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=5", "-f", "lavfi", "-i",
                                  "sine=sample_rate=48000:duration=5", "-c:v", "libx264", "-preset", "ultrafast",
                                  "-c:a", "aac"});
    QVERIFY(!m_clip.isEmpty());
}

void TestMp4EditList::partsShownAreFound_data()
{
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<Stretches>("stretches"); // start in the media (below 0: an empty edit), length
    QTest::addColumn<bool>("cuts");
    QTest::addColumn<QString>("detail");

    QTest::newRow("as ffmpeg wrote it") << false << Stretches() << false << QString();
    QTest::newRow("one stretch, the start skipped") << true << Stretches{{0.5, 4}} << false << QString();
    QTest::newRow("delayed by an empty edit") << true << Stretches{{-1, 1}, {0, 5}} << false << QString();
    QTest::newRow("two edits that go on where the first ended") << true << Stretches{{0, 2}, {2, 3}} << false
                                                                 << QString();
    // The second stretch starts at 3 s though the first ended at 2 s, so one second of media is
    // never shown.
    QTest::newRow("the middle cut out") << true << Stretches{{0, 2}, {3, 2}} << true
                                        << QStringLiteral("track 1 plays 0.00-2.00 s, 3.00-5.00 s");
    // No media is lost, yet the pause counts as a cut. The text joins 0-2 and 2-5 into one part.
    QTest::newRow("a pause between two stretches") << true << Stretches{{0, 2}, {-1, 1}, {2, 3}} << true
                                                   << QStringLiteral("track 1 plays 0.00-5.00 s");
}

void TestMp4EditList::partsShownAreFound()
{
    QFETCH(bool, rewritten);
    QFETCH(Stretches, stretches);
    QFETCH(bool, cuts);
    QFETCH(QString, detail);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(QFile::copy(m_clip, file));
    // The copy takes over the source's permissions, so write access is set explicitly.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    if (rewritten)
        QVERIFY(Mp4EditLists::write(file, stretches));
    QString found;
    QCOMPARE(Mp4EditList::cutsTrack(file, &found), cuts);
    QCOMPARE(found, detail);
}

void TestMp4EditList::noMp4CutsNothing()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("text.mp4"));
    QFile text(file);
    // In an mp4 a box starts with four bytes of size, then its type. Here "moov" stands where the
    // size belongs, so finding the letters is not enough.
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("moov is no box here\n") > 0);
    text.close();
    QVERIFY(!Mp4EditList::cutsTrack(file));
    QVERIFY(!Mp4EditList::cutsTrack(dir.filePath(QStringLiteral("missing.mp4"))));
}

QTEST_GUILESS_MAIN(TestMp4EditList)
#include "tst_mp4editlist.moc"
