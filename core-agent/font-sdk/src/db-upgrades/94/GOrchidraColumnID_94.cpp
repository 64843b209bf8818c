/*
 * Generates the schema 94 identifier getters by expanding the .def rows through two macros, one
 * joining a table and a column, the other taking finished text.
 */
#include "GOrchidraColumnID_94.h"

#include "GHistoricTableLayout.h"

// The local static is built on the first call, so no getter depends on initialisation order
// between source files.
#define HISTORIC_COLUMN_ID(getter, table, column)                  \
    const std::string& GOrchidraColumnID_94::getter()            \
    {                                                              \
        static const std::string sID(HistoricColumnID(table, column)); \
        return sID;                                                \
    }
#define HISTORIC_COLUMN_NAME(getter, text)               \
    const std::string& GOrchidraColumnID_94::getter()  \
    {                                                    \
        static const std::string sName(text);            \
        return sName;                                    \
    }
#include "GOrchidraColumnID_94.def"
#undef HISTORIC_COLUMN_ID
#undef HISTORIC_COLUMN_NAME
