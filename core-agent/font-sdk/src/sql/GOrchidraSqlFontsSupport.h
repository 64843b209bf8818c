#pragma once

// Small pieces shared by the font and face operations of GOrchidraSql.

#include <string>

#include "GSqliteDatabase.h"

namespace OrchidraSqlFonts
{
// "<table>.<column>".
inline std::string Qualified(const std::string& table, const std::string& column)
{
    return GSqliteDatabase::GenerateFullColumnName(std::string(), table, column);
}
}  // namespace OrchidraSqlFonts
