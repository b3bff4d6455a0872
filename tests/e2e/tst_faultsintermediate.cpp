// What a finished job leaves behind: the real program converts the sample
// clip with its subtitles passed through. The output folder then holds the
// result only and the temporary folder nothing of the job's; with "keep
// intermediate" the files made on the way stay.
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/ProgramRun.h"
#include "support/TestFiles.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestFaultsIntermediate : public EndToEndFixture
{
    Q_OBJECT

public:
    TestFaultsIntermediate()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"})
    {
    }

private slots:
    void passedThroughSubtitlesLeaveNothingBehind_data();
    void passedThroughSubtitlesLeaveNothingBehind();
};

void TestFaultsIntermediate::passedThroughSubtitlesLeaveNothingBehind_data()
{
    QTest::addColumn<bool>("keepIntermediate");
    QTest::newRow("intermediate files cleaned up") << false;
    QTest::newRow("intermediate files kept") << true;
}

void TestFaultsIntermediate::passedThroughSubtitlesLeaveNothingBehind()
{
    QFETCH(bool, keepIntermediate);
    const QString sample = TestMedia::mkvClip();
    QVERIFY(!sample.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("in"));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out) && QDir().mkpath(temp));
    const QString clip = QDir(in).filePath(QStringLiteral("sample.mkv"));
    QVERIFY(QFile::copy(sample, clip));
    const QString config = dir.filePath(QStringLiteral("config"));
    QVERIFY(ConversionRun::writeDefaults(
        config + QStringLiteral("/Vidrax"),
        QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                    QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true"),
                    QStringLiteral("GlobalDataModel/keepIntermediate=") + (keepIntermediate ? "true" : "false"),
                    QStringLiteral("MainTabModel/audioHandling=passthrough all")}
            + ConversionRun::runSettings(out, temp)));

    QByteArray console;
    QVERIFY2(ConversionRun::convert(dir.path(), config, clip, 60000, console), console.constData());

    // The subtitle did reach the result.
    const QString result = QDir(out).filePath(QStringLiteral("sample.mkv"));
    const QJsonObject probe = TestMedia::probe(result);
    QVERIFY2(!probe.isEmpty(), console.constData());
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("subtitle")).size(), 1);

    QCOMPARE(filesBelow(in), QStringList{QStringLiteral("sample.mkv")});
    const QStringList outFiles = filesBelow(out);
    const QStringList tempFiles = filesBelow(temp);
    if (!keepIntermediate) {
        QCOMPARE(outFiles, QStringList{QStringLiteral("sample.mkv")});
        QCOMPARE(tempFiles, QStringList());
        return;
    }
    // Kept: the extracted subtitle is among the files made on the way.
    const QStringList kept = (outFiles + tempFiles).filter(QStringLiteral(".srt"));
    QVERIFY2(kept.size() == 1, qPrintable((outFiles + tempFiles).join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestFaultsIntermediate)
#include "tst_faultsintermediate.moc"
