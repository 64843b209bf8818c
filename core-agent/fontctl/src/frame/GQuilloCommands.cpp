#include "GQuilloCommands.h"

#include <iostream>
#include <set>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GIPCClient.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GTressoryServerFacade.h"

std::ostream& GQuilloCommandInterpreter::PrintHelpMessage(std::ostream& out)
{
    return GCLICommandInterpreter::PrintHelpMessage(out);
}

std::string GQuilloCommandInterpreter::GetAppName()
{
    return "quillo";
}

void ReportQuilloFailure(GCLICommandInterpreter& interpreter, TUInt32 code)
{
    std::cerr << "Error: " << GetNameForErrorCode(code) << " (" << code << ")" << std::endl;
    WriteQuilloAgentHint(code);
    interpreter.ReportCommandFailure();
}

void WriteQuilloFailureLine(TUInt32 code, const std::string& detail)
{
    std::cerr << "Error: " << GetNameForErrorCode(code) << " (" << code << "): " << detail << std::endl;
    WriteQuilloAgentHint(code);
}

void WriteQuilloAgentHint(TUInt32 code)
{
    // Commands run on the main thread, one after another.
    static bool sWritten = false;
    if (code != GIPCClient::kServiceUnavailable || sWritten)
        return;
    sWritten = true;
    std::cerr << "Typewarden is not running; start it with 'systemctl --user start typewarden.service' "
                 "or run 'Typewarden -standalone'."
              << std::endl;
}

namespace
{
// A new facade, held by scope, and the sub-facade getter hands out.
template <class TSubFacade>
TUInt32 GetQuilloSubFacade(GScopedOrchidraFacade& scope,
                           TUInt32 (GOrchidraFacade::*getter)(boost::shared_ptr<TSubFacade>&),
                           boost::shared_ptr<TSubFacade>& subFacade)
{
    boost::shared_ptr<GOrchidraFacade> spOrchidraFacade;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", scope.CreateInstance(spOrchidraFacade));
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", ((*spOrchidraFacade).*getter)(subFacade));
    CHK_NULL(GLogger::kLoggingLevel_Error, "Quillo", subFacade.get(), CoreErrorCodes::kNullPointer);
    return 0;
}
} // namespace

TUInt32 GetQuilloDataFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GOrchidraDataFacade>& dataFacade)
{
    return GetQuilloSubFacade(scope, &GOrchidraFacade::GetDataFacade, dataFacade);
}

TUInt32 GetQuilloTressoryServerFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GTressoryServerFacade>& facade)
{
    return GetQuilloSubFacade(scope, &GOrchidraFacade::GetTressoryServerFacade, facade);
}

void WriteQuilloResultset(std::ostream& out, const GSqliteResultset& resultset)
{
    resultset.WriteToXMLStream(out, "", true, 0);
    out << std::endl;
}

void WriteQuilloOutcomeLine(GCLICommandInterpreter& interpreter, std::ostream& out, TUInt32 code)
{
    if (code == 0)
    {
        out << "Success" << std::endl;
        return;
    }
    out << "Error: " << GetNameForErrorCode(code) << " (" << code << ")" << std::endl;
    interpreter.ReportCommandFailure();
}

namespace
{
// Whether every id is in the first column of the rows the statement selects;
// the statement ends with "IN (", the ids are bound after params. Those
// missing, ascending, as "4, 9".
TUInt32 FindMissingQuilloIDs(std::string sql, GSqliteBindValues params, const std::vector<TUInt32>& ids,
                             const std::string& column, std::string& missing)
{
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    const size_t bound = params.size();
    for (const TUInt32 id : ids)
    {
        sql += params.size() == bound ? "?" : ", ?";
        params.push_back(GSqliteBindValue(id));
    }
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", db->ExecQuery(&rs, sql + ") ;", params));
    std::set<TUInt32> known;
    if (rs.GetRowCount() > 0)
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", rs.GetColumnAsTUInt32Set(column, known));
    for (const TUInt32 id : std::set<TUInt32>(ids.begin(), ids.end()))
        if (known.count(id) == 0)
            missing += (missing.empty() ? "" : ", ") + std::to_string(id);
    return 0;
}

TUInt32 ReportMissingQuilloIDs(const std::string& missing, const std::string& detail)
{
    if (missing.empty())
        return 0;
    WriteQuilloFailureLine(CoreErrorCodes::kNotFound, detail);
    CHK_FAIL(GLogger::kLoggingLevel_Info, "Quillo", CoreErrorCodes::kNotFound);
}
} // namespace

TUInt32 CheckQuilloIDsExist(const std::string& table, const char* what, const std::vector<TUInt32>& ids)
{
    if (ids.empty())
        return 0;
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    std::string missing;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
            FindMissingQuilloIDs("SELECT " + pk + " FROM " + table + " WHERE " + pk + " IN (", {}, ids, pk, missing));
    return ReportMissingQuilloIDs(missing, std::string("no ") + what + " with id " + missing);
}

TUInt32 CheckQuilloFontsInLibrary(TUInt32 workgroupID, const std::vector<TUInt32>& ids)
{
    if (ids.empty())
        return 0;
    // The library's faces: the rows of its membership table.
    const std::string font = "FontFace_id";
    std::string sql = "SELECT " + font + " FROM FontFaceWorkgroup WHERE ";
    GSqliteBindValues params;
    if (workgroupID != 0)
    {
        sql += "FontWorkgroup_id = ? AND ";
        params.push_back(GSqliteBindValue(workgroupID));
    }
    std::string missing;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", FindMissingQuilloIDs(sql + font + " IN (", params, ids, font, missing));
    return ReportMissingQuilloIDs(missing, "no font with id " + missing +
                                               (workgroupID != 0 ? " in library " + std::to_string(workgroupID)
                                                                 : std::string(" in any library")));
}
