#pragma once

// GDictionaryArena: makes a burst of dictionaries on one thread (a batch of
// agent notifications) in one block, rather than one allocation each. The
// dictionaries are ordinary shared dictionaries: they may be handed to and
// dropped on any thread, in any order, and outlive the arena. Once the block
// is full, later dictionaries get blocks of their own. Making is for one
// thread at a time.
//
// The block's dictionaries share one reference count, the block's: copying
// or dropping one of them touches that count only, so a batch handed to
// another thread and back moves one cache line per batch, not one per
// dictionary. The price: a dictionary of the block lives as long as any of
// them, and the last one dropped destroys them all and frees the block (a
// weak pointer to one expires with the last).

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

    class SBlock;

private:
    const std::shared_ptr<SBlock> mBlock;
};
