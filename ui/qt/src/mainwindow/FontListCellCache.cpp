/*
 * Keeps cell values in a table of 256 slots chosen by list position. find() and store() work as a
 * pair: a failed find() reports the item's change count, the caller reads the value, and store()
 * files it under that count. A slot answers only when the item, the count and the column's bit all
 * match, so outdated values can stay in place unseen.
 */
#include "FontListCellCache.h"

namespace
{
// A few screenfuls of rows, small enough to stay in the processor's cache
// (a larger table made reading rows never shown before slower); a power
// of two.
constexpr size_t kSlots = 256;
// The mask of stored columns has 64 bits, so a column from 64 up is read anew each time.
constexpr size_t kMaxColumns = 64;

size_t SlotOf(size_t position)
{
    // Equals position % 256, since kSlots is a power of two: positions 44 and 300 share slot 44.
    return position & (kSlots - 1);
}

bool Kept(size_t columns, size_t column)
{
    return column < columns && column < kMaxColumns;
}
}  // namespace

FontListCellCache::FontListCellCache(size_t columns) : mColumns(columns), mRows(kSlots), mValues(kSlots * columns) {}

const QVariant* FontListCellCache::find(size_t position, const TFontListItem& item, size_t column,
                                        std::uint32_t& changeCount) const
{
    if (!item)
        return nullptr;
    // Read before the caller reads the value: if the item changes in between, the value is filed
    // under the older count and the next find() misses.
    changeCount = item->changeCount();
    if (!Kept(mColumns, column))
        return nullptr;
    const size_t slot = SlotOf(position);
    const SRow& row = mRows[slot];
    if (row.item != item || row.changeCount != changeCount || (row.stored & (std::uint64_t(1) << column)) == 0)
        return nullptr;
    return &mValues[slot * mColumns + column];
}

QVariant FontListCellCache::store(size_t position, const TFontListItem& item, std::uint32_t changeCount, size_t column,
                                  QVariant&& value)
{
    if (!item || !Kept(mColumns, column))
        return std::move(value);
    const size_t slot = SlotOf(position);
    SRow& row = mRows[slot];
    // mRowsInUse rises only when an empty slot is filled; taking over another item's slot leaves
    // it unchanged.
    if (row.item != item || row.changeCount != changeCount)
    {
        // The earlier values go as the new ones take their places.
        if (!row.item)
            ++mRowsInUse;
        row.item = item;
        row.changeCount = changeCount;
        row.stored = 0;
    }
    row.stored |= std::uint64_t(1) << column;
    QVariant& kept = mValues[slot * mColumns + column];
    kept = std::move(value);
    return kept;
}

void FontListCellCache::Drop(size_t slot)
{
    SRow& row = mRows[slot];
    if (!row.item)
        return;
    // Clearing the bits alone would hide the values; resetting them also releases their strings.
    for (size_t column = 0; column < mColumns; ++column)
        mValues[slot * mColumns + column] = QVariant();
    row.item.reset();
    row.stored = 0;
    --mRowsInUse;
}

void FontListCellCache::forget(const FontAndFamilyBaseProxy* item)
{
    if (item == nullptr || mRowsInUse == 0)
        return;
    // All slots are searched, because an item whose row moved may be stored under several
    // positions.
    for (size_t slot = 0; slot < kSlots; ++slot)
        if (mRows[slot].item.get() == item)
            Drop(slot);
}

void FontListCellCache::clear()
{
    for (size_t slot = 0; slot < kSlots && mRowsInUse > 0; ++slot)
        Drop(slot);
}
