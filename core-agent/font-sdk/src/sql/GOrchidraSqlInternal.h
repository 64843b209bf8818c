#pragma once

// Helpers shared by the source files of GOrchidraSql: the log identifier,
// the connection check, the one-row rule, and the check of table and column
// names that callers hand in.

#include <string>

#include <boost/shared_ptr.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GTypes.h"

class GSqliteDatabase;
class GSqliteResultset;

namespace OrchidraSql
{
// Every failure of the SQL operations is logged under this identifier.
extern const char* const kLogId;  // "Database"

// 0 when the connection's schema defines the table and, unless strColumnName
// is empty, the column; CoreErrorCodes::kInvalidParam otherwise. Names from
// callers reach a statement only after this check.
TUInt32 CheckSchemaName(const boost::shared_ptr<GSqliteDatabase>& db,
                        const std::string& strTableName, const std::string& strColumnName);

// "<table>.<column>".
inline std::string Qualified(const std::string& strTableName, const std::string& strColumnName)
{
    return strTableName + "." + strColumnName;
}

// The decimal text of an enumeration value (a library or set type).
inline std::string EnumText(int value)
{
    return std::to_string(value);
}
}  // namespace OrchidraSql

// A missing connection: kInvalidParam, logged, before anything else runs.
#define CHK_SQL_DB(db)                                                                  \
    CHK_NULL(GLogger::kLoggingLevel_Error, OrchidraSql::kLogId, (db).get(),             \
             CoreErrorCodes::kInvalidParam)

// The one-row rule: no row is kNotFound, logged at noRowLevel (None for an
// absence the caller expects); more than one row is manyCode.
#define CHK_SQL_ONE_ROW(rs, noRowLevel, manyCode)                                       \
    do                                                                                  \
    {                                                                                   \
        CHK_COND((noRowLevel), OrchidraSql::kLogId, (rs).GetRowCount() == 0,            \
                 CoreErrorCodes::kNotFound);                                            \
        CHK_COND(GLogger::kLoggingLevel_Error, OrchidraSql::kLogId, (rs).GetRowCount() > 1, \
                 (manyCode));                                                           \
    } while (0)

// A call checked at level Error under the SQL log identifier.
#define CHK_SQL(call) CHK_ERR(GLogger::kLoggingLevel_Error, OrchidraSql::kLogId, call)
