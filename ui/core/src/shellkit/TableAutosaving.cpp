/*
 * Turns a table's columns into a dictionary of widths and positions, and such a dictionary back
 * into a list of column moves. Both directions use the same three entry keys. No table is changed
 * here: the moves are returned in ascending order of their saved position.
 */
#include "TableAutosaving.h"

#include <algorithm>

const char* const TableAutosaving::kWidthKey = "AutosavedColumnWidth";
const char* const TableAutosaving::kIndexKey = "AutosavedColumnIndex";
const char* const TableAutosaving::kIdentifierKey = "AutosavedColumnIdentifier";

GDictionary TableAutosaving::dictionaryForAutosavingLayout(const std::vector<SColumn>& columns)
{
    GDictionary layout;
    TUInt32 index = 0;
    for (const SColumn& column : columns)
    {
        // A repeated identifier keeps its first column and uses up no index, so the saved
        // positions have no gaps: columns a, b, a, c are saved as 0, 1, 2.
        if (layout.Contains(column.identifier))
            continue;
        GDictionaryPtr entry = GDictionary::Make();
        // Narrowed to float first, so 100.1 is saved as about 100.099998.
        entry->Set(kWidthKey, GDictValue::Double(static_cast<float>(column.width)));
        entry->Set(kIndexKey, GDictValue::UInt32(index++));
        entry->Set(kIdentifierKey, GDictValue::String(column.identifier));
        layout.Set(column.identifier, GDictValue::Dictionary(entry));
    }
    return layout;
}

int TableAutosaving::compareByAutosavedIndex(const GDictionary& left, const GDictionary& right)
{
    // As numbers: a column being inserted sits half a place after another.
    const GDictValue* leftIndex = left.Get(kIndexKey);
    const GDictValue* rightIndex = right.Get(kIndexKey);
    // An entry without an index counts as 0 and sorts among the first.
    const double a = leftIndex != nullptr ? leftIndex->GetDouble() : 0;
    const double b = rightIndex != nullptr ? rightIndex->GetDouble() : 0;
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::vector<TableAutosaving::SMove> TableAutosaving::adjustLayoutForAutosavedDictionary(
    const GDictionary& layout, const std::vector<std::string>& identifiers)
{
    std::vector<GDictionaryPtr> entries;
    for (const std::string& key : layout.GetKeys())
        if (GDictionaryPtr entry = layout.Get(key)->GetDictionary())
            entries.push_back(entry);
    // Stable, so entries with equal indexes keep the order in which the layout lists its keys.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const GDictionaryPtr& a, const GDictionaryPtr& b)
                     { return compareByAutosavedIndex(*a, *b) < 0; });
    std::vector<SMove> moves;
    for (const GDictionaryPtr& entry : entries)
    {
        SMove move;
        move.identifier = entry->GetString(kIdentifierKey);
        move.index = entry->GetUInt32(kIndexKey);
        const GDictValue* width = entry->Get(kWidthKey);
        move.width = width != nullptr ? width->GetDouble() : 0;
        // Drops columns that no longer exist and positions past the end: with three identifiers, a
        // saved index of 3 gives no move.
        const bool present = std::find(identifiers.begin(), identifiers.end(), move.identifier) != identifiers.end();
        if (present && identifiers.size() > move.index)
            moves.push_back(move);
    }
    return moves;
}
