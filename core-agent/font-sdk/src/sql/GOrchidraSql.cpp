#include "GOrchidraSql.h"

#include "GOrchidraSqlInternal.h"

const char* const OrchidraSql::kLogId = "Database";

const char* GOrchidraSql::BoolToSqlString(bool bValue)
{
    return bValue ? "1" : "0";
}
