#pragma once

// Small types shared by the SQLite layer: transaction kinds, change types,
// trigger column references and the raw change record that the recording
// triggers produce. Kept apart from GSqliteDatabase.h so that table
// definitions can use them without pulling in the connection.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GTypes.h"

class GValue;

// How the outermost transaction of a connection begins.
enum ESqliteTransactionType : TSInt32
{
    kTransactionType_Immediate = 0,
    kTransactionType_Exclusive = 1
};

enum ESqliteDatabaseChangeType : TSInt32
{
    kDatabaseChangeType_Insert = 0,
    kDatabaseChangeType_Delete = 1,
    kDatabaseChangeType_Update = 2
};

// Which row image a recording trigger reads a column from.
enum ESqliteColumnTriggerRef : TSInt32
{
    kSqliteColumnTriggerRef_Old = 0,  // "old." + column: the row before the change
    kSqliteColumnTriggerRef_New = 1   // "new." + column: the row after the change
};

// One recorded row change, as the recording trigger reported it.
// `values` holds one value per column reference of the table's set for the
// change type, in ascending byte order of the reference texts. An SQL text
// arrives as a string; an SQL integer as a signed 32-bit value when it fits,
// otherwise as an unsigned 64-bit value holding all 64 bits; SQL NULL as a
// value of type GValue::kValueType_NULL (never as a null pointer). Copies
// share the GValue objects.
struct SqliteChange
{
    ESqliteDatabaseChangeType type = kDatabaseChangeType_Insert;
    std::string tableName;
    std::vector<boost::shared_ptr<GValue> > values;
};
