// The tables the queue keeps per job: its map of records on pooled nodes and
// its hashes split into shared parts. Each is run through a long mix of
// changes beside a plain container, and must hold what that holds.
#include "jobs/queue/NodePool.h"
#include "jobs/queue/ShardedHash.h"

#include <QHash>
#include <QRandomGenerator>
#include <QtTest>

#include <map>

namespace {

using PooledMap = std::map<QString, QString, std::less<QString>, PooledAllocator<std::pair<const QString, QString>>>;

QString keyOf(QRandomGenerator &random, int keys)
{
    return QStringLiteral("J%1_01_video").arg(random.bounded(keys));
}

template <typename Map>
std::map<QString, QString> plain(const Map &map)
{
    return std::map<QString, QString>(map.cbegin(), map.cend());
}

QHash<QString, int> plain(const ShardedHash<int> &hash)
{
    QHash<QString, int> all;
    hash.forEach([&all](const QString &key, int value) { all.insert(key, value); });
    return all;
}

} // namespace

class TestQueueTables : public QObject
{
    Q_OBJECT

private slots:
    void pooledMapHoldsWhatAMapHolds_data();
    void pooledMapHoldsWhatAMapHolds();
    void shardedHashHoldsWhatAHashHolds_data();
    void shardedHashHoldsWhatAHashHolds();
};

void TestQueueTables::pooledMapHoldsWhatAMapHolds_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("emptiedEvery");
    // Few keys: the same blocks freed and taken again and again. Many:
    // slabs filled and the map emptied now and then, so that its slabs go
    // and come anew. A map moved away in between keeps its nodes whole.
    QTest::newRow("blocks taken again") << 50 << 20000 << 0;
    QTest::newRow("slabs filled") << 20000 << 40000 << 0;
    QTest::newRow("emptied and filled again") << 9000 << 40000 << 15000;
}

void TestQueueTables::pooledMapHoldsWhatAMapHolds()
{
    QFETCH(int, keys);
    QFETCH(int, changes);
    QFETCH(int, emptiedEvery);
    QRandomGenerator random{quint32(keys + changes)};
    PooledMap pooled;
    std::map<QString, QString> reference;
    for (int change = 1; change <= changes; ++change) {
        const QString key = keyOf(random, keys);
        if (random.bounded(3) == 0) {
            QCOMPARE(pooled.erase(key), reference.erase(key));
        } else {
            const QString value = QString::number(change);
            pooled[key] = value;
            reference[key] = value;
        }
        if (emptiedEvery > 0 && change % emptiedEvery == 0) {
            PooledMap moved = std::move(pooled);
            QCOMPARE(plain(moved), reference);
            pooled.clear();
            pooled.insert(moved.cbegin(), moved.cend());
            moved.clear();
            for (auto it = pooled.begin(); it != pooled.end();)
                it = pooled.erase(it);
            reference.clear();
        }
    }
    QCOMPARE(plain(pooled), reference);
}

void TestQueueTables::shardedHashHoldsWhatAHashHolds_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("changes");
    QTest::newRow("few keys") << 40 << 5000;
    QTest::newRow("many keys") << 30000 << 60000;
}

void TestQueueTables::shardedHashHoldsWhatAHashHolds()
{
    // Counted as the queue counts records per parent; a copy taken midway
    // (as a save takes one) keeps what it held while the original changes.
    QFETCH(int, keys);
    QFETCH(int, changes);
    QRandomGenerator random{quint32(keys)};
    ShardedHash<int> sharded;
    QHash<QString, int> reference;
    ShardedHash<int> copy;
    QHash<QString, int> copied;
    for (int change = 1; change <= changes; ++change) {
        const QString key = keyOf(random, keys);
        switch (random.bounded(4)) {
        case 0:
            QCOMPARE(sharded.remove(key), reference.remove(key) > 0);
            break;
        case 1:
            sharded.insert(key, change);
            reference.insert(key, change);
            break;
        default:
            ++sharded[key];
            ++reference[key];
        }
        QCOMPARE(sharded.contains(key), reference.contains(key));
        QCOMPARE(sharded.value(key, -1), reference.value(key, -1));
        if (change == changes / 2) {
            copy = sharded;
            copied = reference;
        }
    }
    QCOMPARE(sharded.size(), reference.size());
    QCOMPARE(plain(sharded), reference);
    QCOMPARE(copy.size(), copied.size());
    QCOMPARE(plain(copy), copied);
    QStringList keysHeld = sharded.keys();
    QStringList keysExpected = reference.keys();
    keysHeld.sort();
    keysExpected.sort();
    QCOMPARE(keysHeld, keysExpected);
    sharded.clear();
    QVERIFY(sharded.isEmpty());
    QCOMPARE(plain(copy), copied);
}

QTEST_GUILESS_MAIN(TestQueueTables)
#include "tst_queuetables.moc"
