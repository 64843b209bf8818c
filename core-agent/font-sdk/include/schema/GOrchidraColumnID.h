#pragma once

// GOrchidraColumnID: the query column identifiers of the current schema,
// "<table>__<column>" ("FontFace__display_name"), by which queries select
// columns, result sets are read and change records name a changed column;
// and six related names that are not identifiers (aliases, the face column
// of the link tables, SQLite's row number).
//
// Every getter returns a reference to a text made once, on its first call
// (thread-safe), and kept until the process ends. The list lives in
// GOrchidraColumnID.def.

#include <string>

class GOrchidraColumnID
{
public:
#define ORCHIDRA_COLUMN_ID(getter, table, column) static const std::string& getter();
#define ORCHIDRA_COLUMN_NAME(getter, text) static const std::string& getter();
#include "GOrchidraColumnID.def"
#undef ORCHIDRA_COLUMN_ID
#undef ORCHIDRA_COLUMN_NAME

private:
    GOrchidraColumnID() = delete;
};
