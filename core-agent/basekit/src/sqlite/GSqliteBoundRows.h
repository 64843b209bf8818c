#pragma once

// The module behind "bound_rows( ?N )", the table of the rows bound to ?N as
// one GSqliteBindValue::Rows value (GSqliteDatabase.h says what it gives).
// Each cell is read where it lies while the statement runs; the binding is
// cleared before the statement is kept. Registered on every connection as
// direct-only: schema text (views, triggers) cannot read a caller's rows.

struct sqlite3;

namespace GSqliteBoundRows
{
// The pointer type the binding and the module agree on.
extern const char* const kPointerType;
// The most cells a row gives; further cells are not read.
constexpr int kCells = 8;

// SQLite's result code.
int Register(sqlite3* db);
}  // namespace GSqliteBoundRows
