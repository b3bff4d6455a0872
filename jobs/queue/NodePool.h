#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Blocks of one size handed out from large slabs, for the nodes of a map of
// a hundred thousand entries that is walked in order (a save, the queue's
// outputs): nodes made one after the other lie side by side instead of
// among the texts and rows made with them, so a walk reads memory in
// sequence rather than one scattered line and page at a time. Freed blocks
// are used again; the slabs go when the last block goes.
class NodePool
{
public:
    void *take(std::size_t size)
    {
        if (m_free) {
            void *block = m_free;
            m_free = *static_cast<void **>(m_free);
            ++m_used;
            return block;
        }
        if (m_blockSize == 0)
            m_blockSize = (std::max(size, sizeof(void *)) + alignof(std::max_align_t) - 1)
                          / alignof(std::max_align_t) * alignof(std::max_align_t);
        if (m_slabs.empty() || m_nextInSlab == blocksPerSlab) {
            m_slabs.emplace_back(new unsigned char[m_blockSize * blocksPerSlab]);
            m_nextInSlab = 0;
        }
        ++m_used;
        return m_slabs.back().get() + m_blockSize * m_nextInSlab++;
    }
    void give(void *block)
    {
        *static_cast<void **>(block) = m_free;
        m_free = block;
        if (--m_used == 0) {
            m_slabs.clear();
            m_free = nullptr;
            m_nextInSlab = 0;
        }
    }
    // Only blocks of the size asked for first come from the slabs.
    bool serves(std::size_t size) const { return m_blockSize == 0 || size <= m_blockSize; }

private:
    static constexpr std::size_t blocksPerSlab = 4096;

    std::vector<std::unique_ptr<unsigned char[]>> m_slabs;
    void *m_free = nullptr;
    std::size_t m_blockSize = 0;
    std::size_t m_nextInSlab = 0;
    std::size_t m_used = 0;
};

// An allocator of a node-based container (std::map) from a NodePool shared
// by its copies; single objects only, the rest as operator new gives them.
// Copies made on moving keep the pool, so a container moved from still
// allocates from it.
template <typename T>
class PooledAllocator
{
public:
    using value_type = T;

    PooledAllocator()
        : m_pool(std::make_shared<NodePool>())
    {
    }
    PooledAllocator(const PooledAllocator &) = default;
    PooledAllocator(PooledAllocator &&other) noexcept
        : m_pool(other.m_pool)
    {
    }
    PooledAllocator &operator=(const PooledAllocator &) = default;
    template <typename U>
    PooledAllocator(const PooledAllocator<U> &other) noexcept
        : m_pool(other.m_pool)
    {
    }

    T *allocate(std::size_t count)
    {
        if (count == 1 && m_pool->serves(sizeof(T)))
            return static_cast<T *>(m_pool->take(sizeof(T)));
        return static_cast<T *>(::operator new(count * sizeof(T)));
    }
    void deallocate(T *pointer, std::size_t count)
    {
        if (count == 1 && m_pool->serves(sizeof(T)))
            m_pool->give(pointer);
        else
            ::operator delete(pointer);
    }

    template <typename U>
    bool operator==(const PooledAllocator<U> &other) const
    {
        return m_pool == other.m_pool;
    }
    template <typename U>
    bool operator!=(const PooledAllocator<U> &other) const
    {
        return m_pool != other.m_pool;
    }

private:
    template <typename U>
    friend class PooledAllocator;
    std::shared_ptr<NodePool> m_pool;
};
