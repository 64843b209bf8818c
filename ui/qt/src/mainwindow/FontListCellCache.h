#pragma once

// The display values of the font list's recently shown cells, so that a
// repaint hands back stored strings instead of reading each value under its
// item's lock and converting it again. A row's values are stored with the
// item's changeCount() as read before them; once the item has changed, its
// row is read anew, so a cell never shows a value older than its item.
//
// The rows sit in a small table by their position in the list (rows on
// screen together never share an entry; a row that does is read again).
// An entry holds its item, so no other item can take that address while
// it is stored. Main thread only.

#include <QVariant>
#include <cstdint>
#include <vector>

#include "FontPaneController.h"

class FontListCellCache
{
public:
    explicit FontListCellCache(size_t columns);

    // The stored value of the item's column at a position of the list while
    // the item is unchanged; else null, with changeCount set to the item's
    // count now, to be given to store() with the value read after it.
    const QVariant* find(size_t position, const TFontListItem& item, size_t column, std::uint32_t& changeCount) const;
    // The value, kept unless the column is beyond the table.
    QVariant store(size_t position, const TFontListItem& item, std::uint32_t changeCount, size_t column,
                   QVariant&& value);
    // The item's stored values dropped, wherever it was.
    void forget(const FontAndFamilyBaseProxy* item);
    // Every stored value and item dropped.
    void clear();

private:
    struct SRow
    {
        TFontListItem item;
        std::uint32_t changeCount = 0;
        // One bit per stored column.
        std::uint64_t stored = 0;
    };
    void Drop(size_t slot);

    const size_t mColumns;
    std::vector<SRow> mRows;
    // mColumns values per row.
    std::vector<QVariant> mValues;
    size_t mRowsInUse = 0;
};
