#pragma once

// TableAutosaving: a table's column layout as a dictionary the user
// defaults can keep, and the moves that bring a table back to it. Keyed by
// column identifier; each entry a dictionary of "AutosavedColumnWidth" (a
// single-precision width, kept as a double), "AutosavedColumnIndex" (the
// position over the saved columns, from 0) and "AutosavedColumnIdentifier".
// The toolkit half applies the moves to a header; this half is pure.

#include <string>
#include <vector>

#include "GDictionary.h"

class TableAutosaving
{
public:
    static const char* const kWidthKey;       // "AutosavedColumnWidth"
    static const char* const kIndexKey;       // "AutosavedColumnIndex"
    static const char* const kIdentifierKey;  // "AutosavedColumnIdentifier"

    struct SColumn
    {
        std::string identifier;
        double width = 0;
    };
    // One step of a restore: put the column at the index with the width.
    struct SMove
    {
        std::string identifier;
        size_t index = 0;
        double width = 0;
    };

    // The columns in their current order; a repeated identifier is saved
    // once, for its first column, and the saved indexes stay contiguous.
    static GDictionary dictionaryForAutosavingLayout(const std::vector<SColumn>& columns);
    // The moves in ascending stored index, for a table of columnCount
    // columns holding the identifiers given; entries whose column is missing
    // or whose index is not below the column count are left out.
    static std::vector<SMove> adjustLayoutForAutosavedDictionary(const GDictionary& layout,
                                                                 const std::vector<std::string>& identifiers);
    // Orders two entries by their stored index: <0, 0 or >0.
    static int compareByAutosavedIndex(const GDictionary& left, const GDictionary& right);
};
