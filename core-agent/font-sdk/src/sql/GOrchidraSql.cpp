/*
 * Forwards the class's bool-to-SQL conversion to the OrchidraSql namespace function.
 */
#include "GOrchidraSql.h"

#include "GOrchidraSqlInternal.h"

const char* GOrchidraSql::BoolToSqlString(bool bValue)
{
    return OrchidraSql::BoolToSqlString(bValue);
}
