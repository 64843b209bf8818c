#include "GDictionaryArena.h"

#include <new>

// The block: room for a number of dictionaries, made in order and destroyed
// together with the block. Its reference count and fill level are written
// for every dictionary, by the thread making a batch and by the one reading
// the batch before: each block keeps them on lines of its own, or blocks
// made one after another would share a line that both threads write for
// every record.
class alignas(128) GDictionaryArena::SBlock
{
public:
    explicit SBlock(size_t room)
        : mRoom(room),
          mMemory(room > 0 ? static_cast<GDictionary*>(::operator new(room * sizeof(GDictionary), kAlignment))
                           : nullptr)
    {
    }
    ~SBlock()
    {
        for (size_t i = mMade; i > 0; --i)
            mMemory[i - 1].~GDictionary();
        if (mMemory != nullptr)
            ::operator delete(mMemory, kAlignment);
    }
    SBlock(const SBlock&) = delete;
    SBlock& operator=(const SBlock&) = delete;

    // Null when the block has no room left.
    GDictionary* Take()
    {
        if (mMade == mRoom)
            return nullptr;
        GDictionary* const made = new (mMemory + mMade) GDictionary();
        ++mMade;
        return made;
    }

private:
    static constexpr std::align_val_t kAlignment{alignof(GDictionary)};
    const size_t mRoom;
    GDictionary* const mMemory;
    size_t mMade = 0;
};

GDictionaryArena::GDictionaryArena(size_t dictionaries) : mBlock(std::make_shared<SBlock>(dictionaries)) {}

GDictionaryArena::~GDictionaryArena() = default;

GDictionaryPtr GDictionaryArena::Make()
{
    if (GDictionary* const made = mBlock->Take())
        // Shares the block's count: see the header.
        return GDictionaryPtr(mBlock, made);
    return GDictionary::Make();
}
