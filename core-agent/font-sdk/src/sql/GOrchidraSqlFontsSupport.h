#pragma once

// Small pieces shared by the font and face operations of GOrchidraSql.

#include <string>
#include <vector>

#include "GSqliteDatabase.h"
#include "GSqliteQuery.h"

namespace OrchidraSqlFonts
{
// "<table>.<column>".
inline std::string Qualified(const std::string& table, const std::string& column)
{
    return GSqliteDatabase::GenerateFullColumnName(std::string(), table, column);
}

// " IN ( 1, 2 ) " over ids; nothing between the parentheses for none, which
// matches no row.
template <typename TContainer>
std::string IdInList(const TContainer& ids)
{
    return SequenceToInOperatorSql(ids.begin(), ids.end(), false);
}
}  // namespace OrchidraSqlFonts
