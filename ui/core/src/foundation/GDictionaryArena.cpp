#include "GDictionaryArena.h"

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <new>

// The block: bytes handed out in order and never reused. It is owned by the
// arena and by each allocation made through it, so the allocator copies
// the standard library makes along the way cost no count of their own.
class GDictionaryArena::SBlock
{
public:
    explicit SBlock(size_t bytes) : mMemory(bytes > 0 ? new unsigned char[bytes] : nullptr), mSize(bytes) {}
    ~SBlock() { delete[] mMemory; }
    SBlock(const SBlock&) = delete;
    SBlock& operator=(const SBlock&) = delete;

    void Own() { mOwners.fetch_add(1, std::memory_order_relaxed); }
    // The last owner frees the block.
    void Release()
    {
        if (mOwners.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // Null when the block has no room left.
    void* Take(size_t bytes, size_t alignment)
    {
        const auto base = reinterpret_cast<std::uintptr_t>(mMemory);
        const std::uintptr_t at = (base + mUsed + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
        if (mMemory == nullptr || at + bytes > base + mSize)
            return nullptr;
        mUsed = at + bytes - base;
        return reinterpret_cast<void*>(at);
    }
    size_t Used() const { return mUsed; }
    bool Holds(const void* p) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        const auto base = reinterpret_cast<std::uintptr_t>(mMemory);
        return mMemory != nullptr && at >= base && at < base + mSize;
    }

private:
    unsigned char* const mMemory;
    const size_t mSize;
    size_t mUsed = 0;
    // The arena's ownership to begin with.
    std::atomic<size_t> mOwners{1};
};

namespace
{
// Gives the block's bytes, or the heap's once the block is full. Each
// allocation owns the block until its deallocation.
template <typename T>
class BlockAllocator
{
public:
    typedef T value_type;

    explicit BlockAllocator(GDictionaryArena::SBlock* block) : mBlock(block) {}
    template <typename U>
    BlockAllocator(const BlockAllocator<U>& other) : mBlock(other.mBlock)
    {
    }

    T* allocate(size_t n)
    {
        void* taken = mBlock->Take(n * sizeof(T), alignof(T));
        if (taken == nullptr)
            taken = ::operator new(n * sizeof(T));
        mBlock->Own();
        return static_cast<T*>(taken);
    }
    void deallocate(T* p, size_t)
    {
        if (!mBlock->Holds(p))
            ::operator delete(p);
        mBlock->Release();
    }

    template <typename U>
    bool operator==(const BlockAllocator<U>& other) const
    {
        return mBlock == other.mBlock;
    }

    GDictionaryArena::SBlock* mBlock;
};

// The control block std::allocate_shared makes: the dictionary, its counts
// and the allocator. Measured once by making one in a block of ample room.
size_t MeasureBytesPerDictionary()
{
    auto* block = new GDictionaryArena::SBlock(4 * sizeof(GDictionary) + 1024);
    (void)std::allocate_shared<GDictionary>(BlockAllocator<GDictionary>(block));
    const size_t alignment = alignof(std::max_align_t);
    const size_t bytes = (block->Used() + alignment - 1) / alignment * alignment;
    block->Release();
    return bytes;
}
}  // namespace

size_t GDictionaryArena::BytesPerDictionary()
{
    static const size_t bytes = MeasureBytesPerDictionary();
    return bytes;
}

GDictionaryArena::GDictionaryArena(size_t dictionaries) : mBlock(new SBlock(dictionaries * BytesPerDictionary())) {}

GDictionaryArena::~GDictionaryArena()
{
    mBlock->Release();
}

GDictionaryPtr GDictionaryArena::Make()
{
    return std::allocate_shared<GDictionary>(BlockAllocator<GDictionary>(mBlock));
}
