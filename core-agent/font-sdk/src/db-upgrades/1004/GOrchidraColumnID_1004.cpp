#include "GOrchidraColumnID_1004.h"

#include "1004/GHistoricTables_1004.h"
#include "GHistoricTableLayout.h"

#define HISTORIC_COLUMN_ID(getter, table, column)                  \
    const std::string& GOrchidraColumnID_1004::getter()            \
    {                                                              \
        static const std::string sID(HistoricColumnID(table, column)); \
        return sID;                                                \
    }
#define HISTORIC_COLUMN_NAME(getter, text)               \
    const std::string& GOrchidraColumnID_1004::getter()  \
    {                                                    \
        static const std::string sName(text);            \
        return sName;                                    \
    }
#include "GOrchidraColumnID_1004.def"
#undef HISTORIC_COLUMN_ID
#undef HISTORIC_COLUMN_NAME
