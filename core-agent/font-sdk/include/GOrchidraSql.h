#pragma once

// GOrchidraSql: the SQL operations on the font database, as static functions
// that run on the caller's connection (a shared pointer from the per-thread
// connection manager). They keep no state between calls and take no locks;
// consistency with other connections comes from SQLite transactions alone, so
// any thread may call them with its own connection.
//
// Every operation returns 0 or an error code, logged once under "Database" by
// the check macro; results go to reference parameters, which are emptied
// before anything else. A missing connection is CoreErrorCodes::kInvalidParam.
// Values reach SQLite bound or quoted (%Q, GSqliteDatabase::EscapeString);
// table and column names come from the schema's getters only.
//
// The operations are grouped by subject: one section of this class and one
// source file under src/sql/ each (fonts and faces, activation, attributes,
// sets, libraries and users, server synchronisation).

#include <boost/shared_ptr.hpp>

#include <string>

#include "GTypes.h"

class GSqliteDatabase;

class GOrchidraSql
{
public:
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

    // "1" for true, "0" for false: the SQL literal of a flag.
    static const char* BoolToSqlString(bool bValue);

    // ---- Fonts and faces (GOrchidraSqlFonts.cpp) ----

    // ---- Activation (GOrchidraSqlActivation.cpp) ----

    // ---- Attributes (GOrchidraSqlAttributes.cpp) ----

    // ---- Sets, smart sets and smart lists (GOrchidraSqlSets.cpp) ----

    // ---- Libraries and users (GOrchidraSqlLibraries.cpp) ----

    // ---- Server synchronisation (GOrchidraSqlSync.cpp) ----

private:
    GOrchidraSql() = delete;
};
