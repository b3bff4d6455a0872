#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// A hash by text split over a fixed number of smaller hashes, each
// implicitly shared. A copy costs a handful of references whatever it holds,
// and a change to the original afterwards copies only the one small hash it
// falls into: the queue hands such copies of its per-job tables to the
// thread writing its list, and a list of a hundred thousand jobs costs the
// GUI thread neither a pass over them nor a copy of all of them at its next
// change.
template <typename Value>
class ShardedHash
{
public:
    using Shard = QHash<QString, Value>;

    ShardedHash()
        : m_shards(shardCount)
    {
    }

    bool contains(const QString &key) const { return shardOf(key).contains(key); }
    Value value(const QString &key, const Value &fallback = Value()) const { return shardOf(key).value(key, fallback); }
    const Value *find(const QString &key) const
    {
        const Shard &shard = shardOf(key);
        const auto it = shard.constFind(key);
        return it == shard.cend() ? nullptr : &it.value();
    }
    void insert(const QString &key, const Value &value)
    {
        Shard &shard = shardOf(key);
        const int before = shard.size();
        shard.insert(key, value);
        m_size += shard.size() - before;
    }
    Value &operator[](const QString &key)
    {
        Shard &shard = shardOf(key);
        const int before = shard.size();
        Value &value = shard[key];
        m_size += shard.size() - before;
        return value;
    }
    bool remove(const QString &key)
    {
        const int removed = shardOf(key).remove(key);
        m_size -= removed;
        return removed > 0;
    }
    void clear() { *this = ShardedHash(); }
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // In no particular order.
    QStringList keys() const
    {
        QStringList all;
        all.reserve(m_size);
        for (const Shard &shard : m_shards)
            all += shard.keys();
        return all;
    }
    template <typename Visit>
    void forEach(Visit visit) const
    {
        for (const Shard &shard : m_shards) {
            for (auto it = shard.cbegin(); it != shard.cend(); ++it)
                visit(it.key(), it.value());
        }
    }

private:
    // Small enough to copy at every save, large enough that a shard of a
    // long queue's table is copied in well under a millisecond.
    static constexpr int shardCount = 256;

    static int indexOf(const QString &key) { return int(qHash(key) % shardCount); }
    const Shard &shardOf(const QString &key) const { return m_shards.at(indexOf(key)); }
    Shard &shardOf(const QString &key) { return m_shards[indexOf(key)]; }

    QVector<Shard> m_shards;
    int m_size = 0;
};
