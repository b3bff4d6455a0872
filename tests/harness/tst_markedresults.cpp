// The check a real-input row holds its result to: every stream kept, as
// long, a clean decode, and in sync at every marker, read by one decoding
// pass over each file. Results made wrong on purpose from one marked source
// must be caught, in the check's own words; right ones kept; and the pass
// must read the markers as a pass of their own reads them.
#include "support/InputComparison.h"
#include "support/RealInputRuns.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// One ffmpeg run makes the source and every result from it: two beep
// tracks, so that a fault of the second track alone shows.
QString markedResult(const QString &fileName)
{
    const QStringList inputs =
        RealInputRuns::lavfi(SyncMarkers::video(QStringLiteral("160x120"), QStringLiteral("25"), 6))
        + RealInputRuns::lavfi(SyncMarkers::beeps(48000, 6)) + RealInputRuns::lavfi(SyncMarkers::beeps(48000, 6));
    const QStringList both{"-map", "0:v", "-map", "1:a", "-map", "2:a"};
    const QStringList source = both + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "flac"};
    const QStringList converted = both + QStringList{"-c:v", "mpeg4", "-q:v", "4", "-c:a", "ac3"};
    return TestMedia::makeClipOf(
        inputs,
        {{QStringLiteral("markedresults-source.mkv"), source},
         {QStringLiteral("markedresults-converted.mkv"), converted},
         // The second track 2 % slow: it starts in place and ends within
         // the lengths' tolerance, and its later markers are off.
         {QStringLiteral("markedresults-drifting.mkv"), converted + QStringList{"-filter:a:1", "atempo=0.98"}},
         {QStringLiteral("markedresults-shorter.mkv"), converted + QStringList{"-t", "4"}},
         {QStringLiteral("markedresults-lost.mkv"),
          QStringList{"-map", "0:v", "-map", "1:a", "-c:v", "mpeg4", "-q:v", "4", "-c:a", "ac3"}}},
        fileName);
}

} // namespace

class TestMarkedResults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resultsHeldToTheSource_data();
    void resultsHeldToTheSource();
    void passReadsTheMarkersOfTheirOwnPass_data();
    void passReadsTheMarkersOfTheirOwnPass();

private:
    QTemporaryDir m_dir;
    QString m_source;
    QString m_broken;
};

void TestMarkedResults::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_source = markedResult(QStringLiteral("markedresults-source.mkv"));
    QVERIFY(!m_source.isEmpty());
    // The converted result with pictures in its middle overwritten: it
    // reads as long as ever, and decoding reports the damage.
    const QString converted = markedResult(QStringLiteral("markedresults-converted.mkv"));
    QFile good(converted);
    QVERIFY(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    QVERIFY(bytes.size() > 40000);
    for (int at = bytes.size() / 3; at < bytes.size() / 3 + 3000; at += 7)
        bytes[at] = char(0x5a);
    m_broken = m_dir.filePath(QStringLiteral("broken.mkv"));
    QFile broken(m_broken);
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write(bytes) == bytes.size());
}

void TestMarkedResults::resultsHeldToTheSource_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("found"); // what the differences say; empty when none

    QTest::newRow("converted, kept") << "markedresults-converted.mkv" << QString();
    QTest::newRow("the source itself, kept") << "markedresults-source.mkv" << QString();
    QTest::newRow("second track drifting") << "markedresults-drifting.mkv" << "audio 1: marker 2 (flash at";
    QTest::newRow("shorter") << "markedresults-shorter.mkv" << "file lasts";
    QTest::newRow("a track lost") << "markedresults-lost.mkv" << "1 audio tracks, expected 2";
    QTest::newRow("damaged") << "broken" << "decoding reports: ";
}

void TestMarkedResults::resultsHeldToTheSource()
{
    QFETCH(QString, result);
    QFETCH(QString, found);
    const QString path = result == QLatin1String("broken") ? m_broken : markedResult(result);
    QVERIFY(!path.isEmpty());
    const QStringList differences =
        RealInputRuns::markedResultDifferences(InputComparison::read(m_source), InputComparison::read(path));
    if (found.isEmpty())
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    else
        QVERIFY2(differences.join(QLatin1Char('\n')).contains(found), qPrintable(differences.join(QLatin1Char('\n'))));
}

void TestMarkedResults::passReadsTheMarkersOfTheirOwnPass_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("track");
    QTest::newRow("source, first track") << "markedresults-source.mkv" << 0;
    QTest::newRow("converted, second track") << "markedresults-converted.mkv" << 1;
    QTest::newRow("drifting, second track") << "markedresults-drifting.mkv" << 1;
}

void TestMarkedResults::passReadsTheMarkersOfTheirOwnPass()
{
    QFETCH(QString, file);
    QFETCH(int, track);
    const QString path = markedResult(file);
    QVERIFY(!path.isEmpty());
    // The result check's pass over the file, then the markers from it.
    const InputComparison::MediaFacts facts = InputComparison::read(path);
    InputComparison::Detail::decodeOnce(facts, {});
    const InputComparison::Detail::DecodedFile *pass = InputComparison::Detail::decoded(path);
    QVERIFY(pass && pass->markersRead && pass->problem.isEmpty());
    QString problem;
    const QVector<SyncMarkers::Marker> shared = SyncMarkers::read(path, track, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QVector<SyncMarkers::Marker> own =
        SyncMarkers::markersOf(SyncMarkers::Detail::fromLog(path, track), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(shared.size(), 3);
    QCOMPARE(shared.size(), own.size());
    for (int i = 0; i < own.size(); ++i) {
        QCOMPARE(shared.at(i).flash, own.at(i).flash);
        QVERIFY2(std::abs(shared.at(i).beep - own.at(i).beep) < 1e-4,
                 qPrintable(QStringLiteral("marker %1: beep at %2 s, its own pass %3 s")
                                .arg(i + 1)
                                .arg(shared.at(i).beep)
                                .arg(own.at(i).beep)));
    }
}

QTEST_GUILESS_MAIN(TestMarkedResults)
#include "tst_markedresults.moc"
