#pragma once

// GOrchidraSchemaObjects: the schema objects of a font database in a form
// that two databases can be compared in, whoever wrote them: tables by
// their columns (name, type, NOT NULL, default, key position, hidden), in
// name order, since a table that gained columns through ALTER TABLE has
// another statement text than a new file's; indexes, triggers and views by
// their statement text without layout. The numbers in the names of
// foreign-key guard triggers ("fkc_..._insert_17") count the triggers the
// writing process made, so they compare as "#". SQLite's own tables and
// automatic indexes are left out; a table that is no plain table (virtual)
// never matches one.
//
// Stateless; any thread, on a connection of its own. Failures are logged
// under "Database".

#include <set>
#include <string>
#include <tuple>

#include "GTypes.h"

class GSqliteDatabase;

class GOrchidraSchemaObjects
{
public:
    // Type, name, table name, body (the column signature of a table, the
    // normalised text of anything else).
    typedef std::tuple<std::string, std::string, std::string, std::string> TSchemaObject;

    GOrchidraSchemaObjects() = delete;

    // The objects of the main database; objects is emptied first.
    static TUInt32 Read(GSqliteDatabase& database, std::multiset<TSchemaObject>& objects);
    // The statement text without layout: runs of white space become one
    // blank, and none stays next to brackets, commas or semicolons.
    static std::string NormaliseSqlLayout(const std::string& text);
    // The guard-trigger numbers of the text replaced by "#".
    static std::string NormaliseTriggerNumbers(const std::string& text);
    // Makes the indexes of this build's schema that the main database
    // lacks by name: a file of the current version made before a look-up
    // index joined the schema (an index changes no row, so it takes no
    // version step) gains it. An index present by name is left as it is.
    static TUInt32 AddMissingIndexes(GSqliteDatabase& database);
};
