/*
 * Checks MatroskaChapters::editionOf() against files that mkvmerge muxes on the spot. One short
 * clip is made for the whole run; a data row then remuxes it into the shared temporary folder,
 * with or without a chapter XML, and the edition kind read back is compared with the one the row
 * names. The mp4 row muxes nothing and hands over a ready clip of another container. The rows rest
 * on the clip and folder that initTestCase() checks, so a failure there stops them all.
 */
#include "input/analysers/MatroskaChapters.h"
#include "support/CommandRun.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Whether a Matroska file's chapters hold an ordered edition, read from its
// own header: the real mkvmerge writes a clip's chapters from XML with the
// edition ordered or not, or writes none.
class TestMatroskaChapters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editionFromTheHeader_data();
    void editionFromTheHeader();

private:
    QString m_clip;
    QTemporaryDir m_dir;
};

void TestMatroskaChapters::initTestCase()
{
    m_clip = TestMedia::makeClip(QStringLiteral("matroskachapters.mkv"),
                                 {"-f", "lavfi", "-i", "testsrc2=size=96x54:rate=25:duration=4", "-c:v", "libx264",
                                  "-preset", "ultrafast", "-g", "25"});
    QVERIFY(!m_clip.isEmpty());
    QVERIFY(m_dir.isValid());
}

void TestMatroskaChapters::editionFromTheHeader_data()
{
    QTest::addColumn<QString>("chapters"); // "ordered", "plain", "two editions", "none" or "not matroska"
    QTest::addColumn<int>("edition");      // MatroskaChapters::Edition
    QTest::newRow("an ordered edition") << "ordered" << int(MatroskaChapters::Edition::Ordered);
    QTest::newRow("a plain edition") << "plain" << int(MatroskaChapters::Edition::Plain);
    QTest::newRow("a plain edition and an ordered one")
        << "two editions" << int(MatroskaChapters::Edition::Ordered);
    // No Chapters element before the clusters: where they lie is not read.
    QTest::newRow("no chapters") << "none" << int(MatroskaChapters::Edition::NotKnown);
    QTest::newRow("an mp4") << "not matroska" << int(MatroskaChapters::Edition::NotKnown);
}

void TestMatroskaChapters::editionFromTheHeader()
{
    QFETCH(QString, chapters);
    QFETCH(int, edition);
    const QDir folder(m_dir.path());
    // The row's tag names the output, so rows sharing m_dir do not overwrite one another's files.
    const QString made = folder.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".mkv"));
    QString file = made;
    const auto editionXml = [](bool ordered) {
        return QByteArray("<EditionEntry><EditionFlagOrdered>") + (ordered ? "1" : "0")
               + "</EditionFlagOrdered><ChapterAtom><ChapterTimeStart>00:00:00.000</ChapterTimeStart>"
                 "<ChapterTimeEnd>00:00:01.000</ChapterTimeEnd></ChapterAtom><ChapterAtom><ChapterTimeStart>"
                 "00:00:03.000</ChapterTimeStart><ChapterTimeEnd>00:00:04.000</ChapterTimeEnd></ChapterAtom>"
                 "</EditionEntry>";
    };
    QStringList mux{QStringLiteral("mkvmerge"), QStringLiteral("-q"), QStringLiteral("-o"), made};
    if (chapters == QLatin1String("not matroska")) {
        file = TestMedia::mp4Clip();
    } else {
        if (chapters != QLatin1String("none")) {
            QByteArray xml = "<?xml version=\"1.0\"?>\n<Chapters>";
            // The plain edition goes first: a reader that stopped at the first edition would
            // answer Plain and fail this row.
            if (chapters == QLatin1String("two editions"))
                xml += editionXml(false);
            // Only "plain" clears the flag, so the sole edition of "ordered" and the second one of
            // "two editions" both carry a 1.
            xml += editionXml(chapters != QLatin1String("plain")) + "</Chapters>\n";
            const QString xmlFile = made + QStringLiteral(".xml");
            QFile out(xmlFile);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(xml) == xml.size());
            // Closing flushes the XML to disk, which has to happen before mkvmerge opens it.
            out.close();
            mux << QStringLiteral("--chapters") << xmlFile;
        }
        const CommandRun::Result run = CommandRun::run(CommandText::join(mux + QStringList{m_clip}));
        QVERIFY2(run.succeeded(), qPrintable(run.standardOutput + run.standardError));
    }
    QCOMPARE(int(MatroskaChapters::editionOf(file)), edition);
}

QTEST_GUILESS_MAIN(TestMatroskaChapters)
#include "tst_matroskachapters.moc"
