#include "GOrchidraSql.h"

const char* GOrchidraSql::BoolToSqlString(bool bValue)
{
    return bValue ? "1" : "0";
}
