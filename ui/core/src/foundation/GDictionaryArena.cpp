#include "GDictionaryArena.h"

#include <cstddef>
#include <cstdint>
#include <new>

// The block: bytes handed out in order and never reused. Its owners are the
// arena and the allocator each dictionary's control block keeps.
class GDictionaryArena::SBlock
{
public:
    explicit SBlock(size_t bytes) : mMemory(bytes > 0 ? new unsigned char[bytes] : nullptr), mSize(bytes) {}
    ~SBlock() { delete[] mMemory; }
    SBlock(const SBlock&) = delete;
    SBlock& operator=(const SBlock&) = delete;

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
};

namespace
{
// Gives the block's bytes, or the heap's once the block is full.
template <typename T>
class BlockAllocator
{
public:
    typedef T value_type;

    explicit BlockAllocator(std::shared_ptr<GDictionaryArena::SBlock> block) : mBlock(std::move(block)) {}
    template <typename U>
    BlockAllocator(const BlockAllocator<U>& other) : mBlock(other.mBlock)
    {
    }

    T* allocate(size_t n)
    {
        if (void* taken = mBlock->Take(n * sizeof(T), alignof(T)))
            return static_cast<T*>(taken);
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t)
    {
        if (!mBlock->Holds(p))
            ::operator delete(p);
    }

    template <typename U>
    bool operator==(const BlockAllocator<U>& other) const
    {
        return mBlock == other.mBlock;
    }

    std::shared_ptr<GDictionaryArena::SBlock> mBlock;
};

// The control block std::allocate_shared makes: the dictionary, its counts
// and the allocator. Measured once by making one in a block of ample room.
size_t MeasureBytesPerDictionary()
{
    auto block = std::make_shared<GDictionaryArena::SBlock>(4 * sizeof(GDictionary) + 1024);
    (void)std::allocate_shared<GDictionary>(BlockAllocator<GDictionary>(block));
    const size_t alignment = alignof(std::max_align_t);
    return (block->Used() + alignment - 1) / alignment * alignment;
}
}  // namespace

size_t GDictionaryArena::BytesPerDictionary()
{
    static const size_t bytes = MeasureBytesPerDictionary();
    return bytes;
}

GDictionaryArena::GDictionaryArena(size_t dictionaries)
    : mBlock(std::make_shared<SBlock>(dictionaries * BytesPerDictionary()))
{
}

GDictionaryPtr GDictionaryArena::Make()
{
    return std::allocate_shared<GDictionary>(BlockAllocator<GDictionary>(mBlock));
}
