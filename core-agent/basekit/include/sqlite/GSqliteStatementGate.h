#pragma once

// GSqliteStatementGate: lets the owner of a connection look at each of its
// statements after SQLite has prepared it and before it runs, the point at
// which GSqliteDatabase already makes its recording triggers. A gate may run
// SQL on the connection itself; when that changes the schema, SQLite
// prepares the waiting statement again before its first step, so the
// statement sees what the gate made.
//
// One gate per connection at most; a connection without one pays one atomic
// load per statement. A gate is called on the thread that runs the
// statement, never for the statements it runs itself while it is open; a
// failure it returns is the statement's. Set and Clear may be called from
// any thread, but not while the connection runs a statement.

#include <functional>

#include "GTypes.h"

class GSqliteDatabase;
struct sqlite3_stmt;

namespace GSqliteStatementGate
{
typedef std::function<TUInt32(sqlite3_stmt* statement)> TGate;

// Puts the gate before every statement of the connection (replacing one).
void Set(const GSqliteDatabase* db, TGate gate);
// Takes the connection's gate away; nothing when it has none.
void Clear(const GSqliteDatabase* db);
// Runs the connection's gate on the prepared statement: 0 when it has none.
TUInt32 Pass(const GSqliteDatabase* db, sqlite3_stmt* statement);
}  // namespace GSqliteStatementGate
