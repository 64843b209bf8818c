#pragma once

// The query column identifiers of schema 93 ("FontFace__postscript_name"):
// the keys some historic layouts record their changes under. Static getters
// only, one per row of GOrchidraColumnID_93.def; each text is made on the
// first call (thread-safe) and kept for the process, so a caller may keep
// the reference.

#include <string>

class GOrchidraColumnID_93
{
public:
#define HISTORIC_COLUMN_ID(getter, table, column) static const std::string& getter();
#define HISTORIC_COLUMN_NAME(getter, text) static const std::string& getter();
#include "GOrchidraColumnID_93.def"
#undef HISTORIC_COLUMN_ID
#undef HISTORIC_COLUMN_NAME
};
