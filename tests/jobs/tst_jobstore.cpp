#include "jobs/queue/JobStore.h"

#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobListWriter.h"
#include "support/TestTimeouts.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A sub-job record as the job creation makes one; long calls make a job
// whose records are worth deflating together.
Job storeRecord(const QString &id, JobState state, int callLength)
{
    const QString parent = Job::parentIdOf(id);
    Job record;
    record.setId(id);
    record.setProgress(QStringLiteral("0"));
    record.setState(state);
    record.setCall(QStringLiteral("ffmpeg -i \"/in/%1.mkv\" -c:v libx264 \"/tmp/%1/%2.264\" ")
                       .arg(parent, id)
                       .leftJustified(callLength, QLatin1Char('x')));
    record.setOutput(QStringLiteral("/out/") + parent + QStringLiteral(".mkv"));
    return record;
}

// The records of one job: video, audio and muxing.
QList<Job> storeJob(const QString &parentId, int callLength)
{
    QList<Job> records;
    for (const QString &kind : {QStringLiteral("01_video"), QStringLiteral("02_audio"), QStringLiteral("03_muxing")})
        records << storeRecord(parentId + QLatin1Char('_') + kind, WAITING, callLength);
    return records;
}

// Jobs of this call length are worth a pack; those of the short one are
// kept as texts.
constexpr int packedCallLength = 2000;
constexpr int plainCallLength = 60;

void keepAsText(JobStore &store, const QList<Job> &records)
{
    for (const Job &record : records)
        store.keepText(record.id(), JobListText::keptText(record.toString()));
}

// The list text of what the store holds, as a job list is written.
QStringList listedTexts(JobStore &store)
{
    QStringList texts;
    for (const JobListPiece &piece : store.pieces(QSet<QString>(), {}))
        texts += QString::fromUtf8(piece.text()).split(JobListText::separator());
    return texts;
}

int deflatedPieces(JobStore &store)
{
    int deflated = 0;
    for (const JobListPiece &piece : store.pieces(QSet<QString>(), {}))
        deflated += piece.deflated ? 1 : 0;
    return deflated;
}

QStringList textsOf(const QList<Job> &records)
{
    QStringList texts;
    for (const Job &record : records)
        texts << record.toString();
    return texts;
}

QStringList idsOf(const QList<Job> &records)
{
    QStringList ids;
    for (const Job &record : records)
        ids << record.id();
    return ids;
}

// What is done to a packed job right before its list is written.
enum class Change { InPlace, AsText, AsRecord, Removed, IdBetween, IdAfter, PackedAgain, AgainAfterSave, Cleared };

} // namespace

Q_DECLARE_METATYPE(Change)

// Takes in the packs made on the packs' threads, as a load's end does, and
// waits until those still being made are in place as well: they are taken
// in order, so the last job's pack being in means all before it were taken
// or refused.
#define WAIT_FOR_PACKS(store, packs)                                                                         \
    do {                                                                                                     \
        (store).takeMadePacks();                                                                             \
        QTRY_COMPARE_WITH_TIMEOUT(deflatedPieces(store), packs, TestTimeouts::ms(5000));                     \
    } while (false)

class TestJobStore : public QObject
{
    Q_OBJECT

private slots:
    void packedJobReadsBack_data();
    void packedJobReadsBack();
    void changeAfterPackingStays_data();
    void changeAfterPackingStays();
    void removingJobRemovesItsRecords_data();
    void removingJobRemovesItsRecords();
    void holdsParentOfEachIdForm_data();
    void holdsParentOfEachIdForm();
    void changeRightBeforeSaveIsWritten_data();
    void changeRightBeforeSaveIsWritten();
    void packOverTwoJobsWrittenOnce();
    void recordsInIdOrder();
    void manyJobsPackedHoldNoRecords();
};

void TestJobStore::packedJobReadsBack_data()
{
    QTest::addColumn<int>("callLength");
    QTest::addColumn<bool>("later");
    QTest::addColumn<bool>("packed");
    QTest::newRow("packed now") << packedCallLength << false << true;
    QTest::newRow("packed later") << packedCallLength << true << true;
    QTest::newRow("small, kept as texts") << plainCallLength << false << false;
    QTest::newRow("small, later") << plainCallLength << true << false;
}

void TestJobStore::packedJobReadsBack()
{
    QFETCH(int, callLength);
    QFETCH(bool, later);
    QFETCH(bool, packed);
    const QHash<QString, QString> tools{{QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffmpeg")}};
    JobStore store(tools);
    const QList<Job> records = storeJob(QStringLiteral("J7"), callLength);
    // Filed as records the program made (packed now) or as texts read from
    // a list (packed later, as a load does).
    if (later) {
        keepAsText(store, records);
        store.packLater(QStringLiteral("J7"));
    } else {
        for (const Job &record : records)
            store.keepRecord(record);
        store.pack(QStringLiteral("J7"));
    }
    if (packed)
        WAIT_FOR_PACKS(store, 1);
    else
        QCOMPARE(deflatedPieces(store), 0);
    QCOMPARE(listedTexts(store), textsOf(records));
    // Shown without becoming a record again: the list still has the pack.
    for (const Job &record : records) {
        QString seen;
        QVERIFY(store.look(record.id(), [&seen](Job &copy) { seen = copy.toString(); }));
        QCOMPARE(seen, record.toString());
    }
    QCOMPARE(deflatedPieces(store), packed ? 1 : 0);
    for (const Job &record : records) {
        const Job *expanded = store.find(record.id());
        QVERIFY(expanded);
        QCOMPARE(expanded->toString(), record.toString());
        QCOMPARE(expanded->toolPath(QStringLiteral("ffmpeg")), QStringLiteral("/usr/bin/ffmpeg"));
    }
    QCOMPARE(listedTexts(store), textsOf(records));
}

void TestJobStore::changeAfterPackingStays_data()
{
    QTest::addColumn<bool>("later");
    QTest::addColumn<bool>("asText");
    // Later: changed while its pack is still being made from the old texts.
    QTest::newRow("packed, record changed") << false << false;
    QTest::newRow("packed, filed again as text") << false << true;
    QTest::newRow("pack pending, record changed") << true << false;
    QTest::newRow("pack pending, filed again as text") << true << true;
}

void TestJobStore::changeAfterPackingStays()
{
    QFETCH(bool, later);
    QFETCH(bool, asText);
    const QHash<QString, QString> tools;
    JobStore store(tools);
    QList<Job> records = storeJob(QStringLiteral("J1"), packedCallLength);
    const QList<Job> other = storeJob(QStringLiteral("J2"), packedCallLength);
    keepAsText(store, records);
    keepAsText(store, other);
    if (later) {
        store.packLater(QStringLiteral("J1"));
    } else {
        store.pack(QStringLiteral("J1"));
        QCOMPARE(deflatedPieces(store), 1);
    }
    records[1].setState(FINISHED);
    records[1].setProgress(QStringLiteral("100"));
    if (asText) {
        store.keepText(records[1].id(), JobListText::keptText(records[1].toString()));
    } else {
        Job *record = store.find(records[1].id());
        QVERIFY(record);
        record->setState(FINISHED);
        record->setProgress(QStringLiteral("100"));
    }
    // The other job's pack follows the first one's: once it is in, the
    // first one's was taken or refused.
    store.packLater(QStringLiteral("J2"));
    WAIT_FOR_PACKS(store, 1);
    QCOMPARE(listedTexts(store), textsOf(records + other));
    QCOMPARE(store.find(records[1].id())->state(), FINISHED);
    // Packed again, the change goes into the pack.
    store.pack(QStringLiteral("J1"));
    QCOMPARE(deflatedPieces(store), 2);
    QCOMPARE(listedTexts(store), textsOf(records + other));
}

void TestJobStore::removingJobRemovesItsRecords_data()
{
    QTest::addColumn<bool>("later");
    QTest::newRow("packed") << false;
    QTest::newRow("pack pending") << true;
}

void TestJobStore::holdsParentOfEachIdForm_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QStringList>("notHeld");
    // A record's own id counts too.
    QTest::newRow("sub-jobs") << QStringList{"J1_01_video", "J1_02_mux"} << QStringList{"J1", "J1_01_video"}
                              << QStringList{"J", "J10", "J1_01", "J1_03_mux", ""};
    QTest::newRow("a record of its parent's very id")
        << QStringList{"J1"} << QStringList{"J1"} << QStringList{"J", "J10", "J1_01"};
    // "X_01" is a sub-job of "X", and a parent of its own name.
    QTest::newRow("a record whose id has a parent of its own")
        << QStringList{"X_01"} << QStringList{"X", "X_01"} << QStringList{"X_0", "X_01_a", "X_02"};
    QTest::newRow("none") << QStringList() << QStringList() << QStringList{"J1", "X_01"};
}

// Whether a job of an id is queued: a list's job of that id replaces it.
void TestJobStore::holdsParentOfEachIdForm()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, held);
    QFETCH(QStringList, notHeld);
    const QHash<QString, QString> tools;
    JobStore store(tools);
    for (const QString &id : ids)
        store.keepText(id, QByteArray("text of ") + id.toUtf8());
    for (const QString &parent : held)
        QVERIFY2(store.holdsParent(parent), qPrintable(parent));
    for (const QString &parent : notHeld)
        QVERIFY2(!store.holdsParent(parent), qPrintable(parent));
    store.remove(ids);
    for (const QString &parent : held)
        QVERIFY2(!store.holdsParent(parent), qPrintable(parent));
}

void TestJobStore::removingJobRemovesItsRecords()
{
    QFETCH(bool, later);
    const QHash<QString, QString> tools;
    JobStore store(tools);
    // "J1" shares the start of "J10"'s ids, not its records.
    const QList<Job> removed = storeJob(QStringLiteral("J1"), packedCallLength);
    const QList<Job> kept = storeJob(QStringLiteral("J10"), packedCallLength);
    keepAsText(store, removed);
    keepAsText(store, kept);
    if (later) {
        store.packLater(QStringLiteral("J1"));
    } else {
        store.pack(QStringLiteral("J1"));
    }
    store.remove(store.subJobIds(QStringLiteral("J1")));
    QVERIFY(!store.holdsParent(QStringLiteral("J1")));
    QVERIFY(!store.recordsOfParent().contains(QStringLiteral("J1")));
    QVERIFY(!store.find(removed.first().id()));
    QVERIFY(!store.look(removed.first().id(), [](Job &) {}));
    QVERIFY(store.holdsParent(QStringLiteral("J10")));
    QCOMPARE(store.recordsOfParent().value(QStringLiteral("J10")), kept.size());
    // A pack still being made for the removed job never brings it back.
    store.packLater(QStringLiteral("J10"));
    WAIT_FOR_PACKS(store, 1);
    QCOMPARE(store.ids(), idsOf(kept));
    QCOMPARE(store.size(), kept.size());
    QCOMPARE(listedTexts(store), textsOf(kept));
    QVERIFY(!store.isEmpty());
    store.remove(store.ids());
    QVERIFY(store.isEmpty());
    QVERIFY(store.recordsOfParent().isEmpty());
}

void TestJobStore::changeRightBeforeSaveIsWritten_data()
{
    QTest::addColumn<Change>("change");
    // Which of the job's three records.
    QTest::addColumn<int>("record");
    // Packed on the packs' threads, as a load packs a list's jobs, or at
    // once, as a job the program made is packed when it ends.
    QTest::addColumn<bool>("later");
    // The jobs' packs written as they are kept.
    QTest::addColumn<int>("packs");
    QTest::newRow("record changed in place") << Change::InPlace << 1 << false << 2;
    QTest::newRow("record changed in place, packed later") << Change::InPlace << 1 << true << 2;
    QTest::newRow("filed again as text") << Change::AsText << 1 << false << 2;
    QTest::newRow("filed again as text, packed later") << Change::AsText << 1 << true << 2;
    QTest::newRow("last record changed in place") << Change::InPlace << 2 << false << 2;
    QTest::newRow("last record filed again as text") << Change::AsText << 2 << false << 2;
    QTest::newRow("filed again as record") << Change::AsRecord << 1 << false << 2;
    QTest::newRow("record removed") << Change::Removed << 1 << false << 2;
    QTest::newRow("last record removed") << Change::Removed << 2 << false << 2;
    // A record of another job whose id lies among the job's ids.
    QTest::newRow("id between its records") << Change::IdBetween << 1 << false << 2;
    QTest::newRow("id between its records, packed later") << Change::IdBetween << 1 << true << 2;
    QTest::newRow("id after its records") << Change::IdAfter << 1 << false << 3;
    QTest::newRow("changed and packed again") << Change::PackedAgain << 1 << false << 3;
    // Its pieces made again by a save, then changed once more.
    QTest::newRow("changed again after a save") << Change::AgainAfterSave << 1 << false << 2;
    QTest::newRow("store cleared, job filed again") << Change::Cleared << 1 << false << 1;
}

void TestJobStore::changeRightBeforeSaveIsWritten()
{
    QFETCH(Change, change);
    QFETCH(int, record);
    QFETCH(bool, later);
    QFETCH(int, packs);
    const QHash<QString, QString> tools;
    JobStore store(tools);
    QMap<QString, Job> expected;
    for (const QString &parentId : {QStringLiteral("J1"), QStringLiteral("J2"), QStringLiteral("J3")}) {
        const QList<Job> records = storeJob(parentId, packedCallLength);
        keepAsText(store, records);
        for (const Job &record : records)
            expected.insert(record.id(), record);
        if (later)
            store.packLater(parentId);
        else
            store.pack(parentId);
    }
    WAIT_FOR_PACKS(store, 3);
    const QString id = storeJob(QStringLiteral("J2"), plainCallLength).at(record).id();
    Job changed = expected.value(id);
    changed.setState(FINISHED);
    changed.setProgress(QStringLiteral("100"));
    const auto changeInPlace = [&store, &id] {
        Job *record = store.find(id);
        QVERIFY(record);
        record->setState(FINISHED);
        record->setProgress(QStringLiteral("100"));
    };
    const auto fileAsText = [&store, &expected](const Job &record) {
        store.keepText(record.id(), JobListText::keptText(record.toString()));
        expected.insert(record.id(), record);
    };
    switch (change) {
    case Change::InPlace:
        changeInPlace();
        expected.insert(id, changed);
        break;
    case Change::AsText:
        fileAsText(changed);
        break;
    case Change::AsRecord:
        store.keepRecord(changed);
        expected.insert(id, changed);
        break;
    case Change::Removed:
        store.remove({id});
        expected.remove(id);
        break;
    case Change::IdBetween:
        fileAsText(storeRecord(id + QStringLiteral("_x"), WAITING, plainCallLength));
        break;
    case Change::IdAfter:
        fileAsText(storeRecord(QStringLiteral("J2_04_check"), WAITING, plainCallLength));
        break;
    case Change::PackedAgain:
        changeInPlace();
        store.pack(QStringLiteral("J2"));
        expected.insert(id, changed);
        break;
    case Change::AgainAfterSave:
        fileAsText(storeRecord(QStringLiteral("J2_04_check"), WAITING, plainCallLength));
        QCOMPARE(deflatedPieces(store), 3);
        fileAsText(changed);
        break;
    case Change::Cleared:
        store.clear();
        expected.clear();
        for (Job record : storeJob(QStringLiteral("J2"), packedCallLength))
            fileAsText(record.id() == id ? changed : record);
        store.pack(QStringLiteral("J2"));
        break;
    }
    // Written as the queue writes its list: every record as it is now, in
    // id order, byte for byte; the jobs left as they were still go as
    // their packs.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("list.txt"));
    JobListWriter writer;
    QString error;
    QVERIFY2(writer.writeNow(path, JobListSnapshot(store.pieces(QSet<QString>(), {})), false, &error),
             qPrintable(error));
    QByteArrayList texts;
    for (const Job &record : qAsConst(expected))
        texts << record.toString().toUtf8();
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("\xEF\xBB\xBF") + texts.join(JobListText::separator().toUtf8()));
    QCOMPARE(deflatedPieces(store), packs);
}

void TestJobStore::packOverTwoJobsWrittenOnce()
{
    const QHash<QString, QString> tools;
    JobStore store(tools);
    // "A_B" is a record of job "A", and "A_B_x_y" one of job "A_B": packed
    // together as the ids of "A_B", beside another record of "A".
    const QList<Job> records{storeRecord(QStringLiteral("A_B"), WAITING, packedCallLength),
                             storeRecord(QStringLiteral("A_B_x_y"), WAITING, packedCallLength),
                             storeRecord(QStringLiteral("A_C"), WAITING, plainCallLength)};
    keepAsText(store, records);
    store.pack(QStringLiteral("A_B"));
    QCOMPARE(listedTexts(store), textsOf(records));
    store.pack(QStringLiteral("A"));
    QCOMPARE(listedTexts(store), textsOf(records));
}

void TestJobStore::recordsInIdOrder()
{
    const QHash<QString, QString> tools;
    JobStore store(tools);
    // Filed out of order, some as records, some as texts, one packed.
    const QStringList parents{QStringLiteral("J2"), QStringLiteral("J10"), QStringLiteral("J1"), QStringLiteral("j1")};
    QList<Job> all;
    for (int i = 0; i < parents.size(); ++i) {
        QList<Job> records = storeJob(parents.at(i), i == 1 ? packedCallLength : plainCallLength);
        std::reverse(records.begin(), records.end());
        if (i % 2 == 0) {
            for (const Job &record : qAsConst(records))
                store.keepRecord(record);
        } else {
            keepAsText(store, records);
        }
        all += records;
    }
    store.pack(QStringLiteral("J10"));
    QStringList ids = idsOf(all);
    std::sort(ids.begin(), ids.end());
    QCOMPARE(store.ids(), ids);
    QCOMPARE(store.subJobIds(QStringLiteral("J1")),
             QStringList({QStringLiteral("J1_01_video"), QStringLiteral("J1_02_audio"), QStringLiteral("J1_03_muxing")}));
    QStringList outputs;
    store.forEachJobOutput([&outputs](const QString &output) { outputs << output; });
    // "J10_" comes before "J1_": "0" before "_".
    QCOMPARE(outputs, QStringList({QStringLiteral("/out/J10.mkv"), QStringLiteral("/out/J1.mkv"),
                                   QStringLiteral("/out/J2.mkv"), QStringLiteral("/out/j1.mkv")}));
    QStringList listedIds;
    for (const QString &text : listedTexts(store))
        listedIds << Job(text).id();
    QCOMPARE(listedIds, ids);
}

void TestJobStore::manyJobsPackedHoldNoRecords()
{
    const QHash<QString, QString> tools;
    JobStore store(tools);
    // Jobs as the program makes them: each filed as records, worked on, and
    // packed when it ends.
    constexpr int jobs = 2000;
    qsizetype textSize = 0;
    for (int i = 0; i < jobs; ++i) {
        const QString parentId = QStringLiteral("J%1").arg(i);
        for (const Job &record : storeJob(parentId, packedCallLength)) {
            store.keepRecord(record);
            textSize += record.toString().toUtf8().size();
        }
        store.find(parentId + QStringLiteral("_01_video"))->setState(FINISHED);
        store.pack(parentId);
    }
    QCOMPARE(store.size(), 3 * jobs);
    // Looking at every record (as the queue tab is shown them) makes none a
    // record again.
    for (const QString &id : store.ids())
        QVERIFY(store.look(id, [](Job &) {}));
    // A job held as a record would be written as its texts, not its pack.
    const QVector<JobListPiece> pieces = store.pieces(QSet<QString>(), {});
    QCOMPARE(pieces.size(), jobs);
    qsizetype kept = 0;
    for (const JobListPiece &piece : pieces) {
        QVERIFY(piece.deflated);
        kept += piece.bytes.size();
    }
    // The deflated packs take a fraction of the records' texts.
    QVERIFY2(kept * 4 < textSize, qPrintable(QStringLiteral("%1 of %2 bytes").arg(kept).arg(textSize)));
    // A job written otherwise than it is kept (stopped for closing) is
    // written from copies of its records; its pack stays as it was.
    const QVector<JobListPiece> closing = store.pieces({QStringLiteral("J5")}, [](Job &record) {
        record.setState(WAITING);
    });
    QCOMPARE(closing.size(), jobs + 2);
    QStringList rewritten;
    for (const JobListPiece &piece : closing) {
        const Job record(QString::fromUtf8(piece.text()));
        if (!piece.deflated && record.state() == WAITING && Job::parentIdOf(record.id()) == QStringLiteral("J5"))
            rewritten << record.id();
    }
    QCOMPARE(rewritten, store.subJobIds(QStringLiteral("J5")));
    QCOMPARE(store.find(QStringLiteral("J5_01_video"))->state(), FINISHED);
}

QTEST_GUILESS_MAIN(TestJobStore)
#include "tst_jobstore.moc"
