#include "jobs/queue/JobListText.h"
#include "jobs/queue/RecordPack.h"

#include <QtTest>

// A job's records kept deflated come back byte for byte, whatever thread
// deflated them and however long they are; a deflated text cut short or
// run on gives nothing, never a text that differs from the one kept.
class TestRecordPack : public QObject
{
    Q_OBJECT

private slots:
    void textsComeBackAsTheyWent_data();
    void textsComeBackAsTheyWent();
    void damagedGivesNothing_data();
    void damagedGivesNothing();
};

namespace {

QByteArray record(int number, int repeat)
{
    QByteArray text = "1_" + QByteArray::number(number) + "_video:*:x264 --output \"/tmp/d\xc3\xa9j\xc3\xa0 vu/out.264\"";
    return text.repeated(repeat);
}

} // namespace

void TestRecordPack::textsComeBackAsTheyWent_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("repeat");
    QTest::newRow("one short record") << 1 << 1;
    QTest::newRow("a job's records") << 17 << 8;
    // Beyond the room a thread keeps for its texts.
    QTest::newRow("a long record") << 2 << 40000;
}

void TestRecordPack::textsComeBackAsTheyWent()
{
    QFETCH(int, records);
    QFETCH(int, repeat);
    QVector<QByteArray> texts;
    for (int i = 0; i < records; ++i)
        texts << record(i, repeat);
    const QByteArray joined = texts.toList().join(JobListText::separator().toUtf8());
    // Made on the packs' threads and here, in turn, by the same threads.
    for (int round = 0; round < 3; ++round) {
        const std::shared_ptr<const RecordPack> later = RecordPack::makeLater(texts, QStringLiteral("/out.mkv")).result();
        const std::shared_ptr<const RecordPack> here = RecordPack::make(texts, QStringLiteral("/out.mkv"));
        for (const std::shared_ptr<const RecordPack> &pack : {later, here}) {
            QCOMPARE(pack->texts(), texts);
            QCOMPARE(pack->joined(), joined);
            // Paths repeated record by record are what shrinks a job.
            if (records * repeat > 1)
                QVERIFY(pack->deflated().size() < joined.size() / 4);
        }
        QCOMPARE(RecordPack::inflate(RecordPack::deflate(joined)), joined);
        QCOMPARE(JobListPiece::ofDeflated(here->deflated()).text(), joined);
    }
}

void TestRecordPack::damagedGivesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut short") << "cut";
    QTest::newRow("run on") << "longer";
    QTest::newRow("a length too short") << "length";
    QTest::newRow("only its length") << "head";
    QTest::newRow("garbage") << "garbage";
}

void TestRecordPack::damagedGivesNothing()
{
    QFETCH(QString, damage);
    const QByteArray text = record(7, 50);
    QByteArray deflated = RecordPack::deflate(text);
    QCOMPARE(RecordPack::inflate(deflated), text);
    if (damage == QLatin1String("cut"))
        deflated.chop(3);
    else if (damage == QLatin1String("longer"))
        deflated = RecordPack::deflate(text + text).replace(0, 4, deflated.left(4));
    else if (damage == QLatin1String("length"))
        deflated[3] = char(deflated.at(3) - 1);
    else if (damage == QLatin1String("head"))
        deflated = deflated.left(4);
    else
        deflated = deflated.left(4) + QByteArray(64, '\x5a');
    QCOMPARE(RecordPack::inflate(deflated), QByteArray());
}

QTEST_GUILESS_MAIN(TestRecordPack)
#include "tst_recordpack.moc"
