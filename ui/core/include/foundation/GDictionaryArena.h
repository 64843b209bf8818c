#pragma once

// GDictionaryArena: makes a burst of dictionaries on one thread (a batch of
// agent notifications) in one block, rather than one allocation each. The
// dictionaries are ordinary shared dictionaries: they may be handed to and
// freed on any thread, in any order, and outlive the arena; the block is
// freed with the last of them. Once the block is full, later dictionaries
// get blocks of their own. Making is for one thread at a time.

#include <cstddef>
#include <memory>

#include "GDictionary.h"

class GDictionaryArena
{
public:
    // Room for this many dictionaries in the block.
    explicit GDictionaryArena(size_t dictionaries);
    ~GDictionaryArena();
    GDictionaryArena(const GDictionaryArena&) = delete;
    GDictionaryArena& operator=(const GDictionaryArena&) = delete;

    GDictionaryPtr Make();

    // The bytes one dictionary takes of the block.
    static size_t BytesPerDictionary();

    class SBlock;

private:
    SBlock* const mBlock;
};
