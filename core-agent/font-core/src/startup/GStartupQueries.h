#pragma once

// Small reads of the start-up repairs and scans.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GCheck.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

// The first column of the query's rows as ids (emptied first; no rows: empty).
inline TUInt32 QueryStartupIDs(boost::shared_ptr<GSqliteDatabase>& db, const std::string& sql,
                               const GSqliteBindValues& params, std::vector<TUInt32>& ids)
{
    ids.clear();
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, "StartupShutdown", db->ExecQuery(&rs, sql, params));
    if (rs.GetRowCount() != 0)
        CHK_ERR(GLogger::kLoggingLevel_Error, "StartupShutdown", rs.GetColumnAsTUInt32Vector(0u, ids));
    return 0;
}
