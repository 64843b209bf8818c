#pragma once

// GUpgradeRowChecks: the CHECK constraints of large tables held to their
// rows at the cost of one scan. SQLite checks each row's constraints with a
// fresh table per IN list, in INSERT as in integrity_check, which on a
// library of 100,000 faces costs several times the copy it guards. Here the
// rows are written, or the file checked, with CHECK constraints off, and
// one query per table then finds a row that fails one: the verdict is
// SQLite's, false fails and NULL passes, on the values as the columns store
// them. A failure is reported with the code SQLite's own check gives. A
// table text whose constraints do not read plainly (a quote or bracket left
// open) is left to SQLite's own check.
//
// The setting is the connection's; every function restores it before it
// returns. Runs on the connection's thread.

#include <string>
#include <vector>

#include "GSqliteDatabase.h"
#include "GTypes.h"

namespace GUpgradeRowChecks
{
// Runs insertSql, which fills the empty table made by createSql; a row that
// fails a CHECK of the table fails it with SQLite's own error, the table
// then made again and empty. A table with triggers is filled under SQLite's
// checks.
TUInt32 CopyRowsChecked(GSqliteDatabase& db, const std::string& table, const std::string& createSql,
                        const std::string& insertSql);
// The expressions of the CHECK constraints of a CREATE TABLE text (or of
// one of its definitions), table and column ones alike; false when the
// text does not read as one (a quote, comment or parenthesis left open,
// CHECK without its expression). A comment inside an expression stays in
// it, as SQLite reads it.
bool ReadCheckExpressions(const std::string& sql, std::vector<std::string>& expressions);
// The definitions of a CREATE TABLE text, read as SQLite reads them: each
// column and table constraint between the outer parentheses, blanks around
// it trimmed, then what follows the closing parenthesis (its options) as
// the last item; false when the text does not read as one.
bool ReadTableDefinitions(const std::string& sql, std::vector<std::string>& items);
// As GSqliteDatabase::CheckIntegrity: kDatabaseCorrupted unless the file is
// whole and every row keeps its table's constraints.
TUInt32 CheckIntegrity(GSqliteDatabase& db);
}  // namespace GUpgradeRowChecks
