#pragma once

// Checks of the names that statement texts carry as they stand (never
// quoted): the one home of these rules for the sqlite sources. Values are
// quoted with GSqliteDatabase::EscapeString or bound instead.

#include <string>

#include "GSqliteDatabase.h"

// A plain identifier (GSqliteDatabase::IsPlainIdentifier), optionally
// qualified by its database: "FontFace" or "aux.FontFace".
inline bool GSqliteIsPlainTableName(const std::string& strName)
{
    const std::string::size_type dot = strName.find('.');
    if (dot == std::string::npos)
        return GSqliteDatabase::IsPlainIdentifier(strName);
    return GSqliteDatabase::IsPlainIdentifier(strName.substr(0, dot)) &&
           GSqliteDatabase::IsPlainIdentifier(strName.substr(dot + 1));
}

// Both halves of a column id ("<table>__<column>") are plain: the table may
// be qualified by its database, the column may not.
inline bool GSqliteIsPlainColumnIdParts(const std::string& strTableName, const std::string& strColumnName)
{
    return GSqliteIsPlainTableName(strTableName) && GSqliteDatabase::IsPlainIdentifier(strColumnName);
}
