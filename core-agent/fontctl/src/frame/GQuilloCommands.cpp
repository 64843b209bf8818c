#include "GQuilloCommands.h"

#include <iostream>
#include <set>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GIPCClient.h"
#include "GOrchidraAttributeTableDefs.h"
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

TUInt32 DescribeQuilloMissingPath(const GFileSystemSpec& spec, const std::string& path, const std::string& what,
                                  std::string& detail)
{
    if (GFileSystem::OSCheckCanRead(spec) == GFileSystem::kFileIsLocked)
    {
        detail = "permission denied: a folder on the way to '" + path + "' may not be entered";
        return GFileSystem::kFileIsLocked;
    }
    detail = "no " + what + " at '" + path + "'";
    return GFileSystem::kFileNotFound;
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
struct SQuilloIDKind
{
    EQuilloIDKind kind;
    const std::string& (*table)();
    const char* what;
};
const SQuilloIDKind kIDKinds[] = {
    {kQuilloID_Font, &GFontFaceTableDef::GetTableName, "font"},
    {kQuilloID_Library, &GFontWorkgroupTableDef::GetTableName, "library"},
    {kQuilloID_Set, &GFontSetTableDef::GetTableName, "set"},
    {kQuilloID_Keyword, &GFontKeywordTableDef::GetTableName, "keyword"},
    {kQuilloID_Style, &GFontStyleTableDef::GetTableName, "style"},
    {kQuilloID_Foundry, &GFontFoundryTableDef::GetTableName, "foundry"},
    {kQuilloID_Classification, &GFontClassificationTableDef::GetTableName, "classification"},
};

const SQuilloIDKind& FindIDKind(EQuilloIDKind kind)
{
    for (const SQuilloIDKind& entry : kIDKinds)
        if (entry.kind == kind)
            return entry;
    return kIDKinds[0];
}

// Ids bound in one statement: far below SQLite's limit of variables, so a
// list of a million ids is read in slices.
constexpr size_t kIDsPerStatement = 500;
// Unknown ids the line names; a range that names nothing is not listed whole.
constexpr size_t kMaxListedIDs = 20;

// Whether every id is in the column of the rows the statement selects; the
// statement ends with "IN (", the ids are bound after params. Those
// missing, ascending, as "4, 9" (after kMaxListedIDs, "and 7 more").
TUInt32 FindMissingQuilloIDs(const std::string& sql, const GSqliteBindValues& params, const std::vector<TUInt32>& ids,
                             const std::string& column, std::string& missing)
{
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    const std::set<TUInt32> wanted(ids.begin(), ids.end());
    std::vector<TUInt32> slice;
    size_t count = 0;
    for (auto it = wanted.begin(); it != wanted.end();)
    {
        slice.clear();
        for (; it != wanted.end() && slice.size() < kIDsPerStatement; ++it)
            slice.push_back(*it);
        std::string statement = sql;
        GSqliteBindValues values = params;
        for (const TUInt32 id : slice)
        {
            statement += values.size() == params.size() ? "?" : ", ?";
            values.push_back(GSqliteBindValue(id));
        }
        GSqliteResultset rs;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", db->ExecQuery(&rs, statement + ") ;", values));
        std::set<TUInt32> known;
        if (rs.GetRowCount() > 0)
            CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", rs.GetColumnAsTUInt32Set(column, known));
        for (const TUInt32 id : slice)
            if (known.count(id) == 0 && ++count <= kMaxListedIDs)
                missing += (missing.empty() ? "" : ", ") + std::to_string(id);
    }
    if (count > kMaxListedIDs)
        missing += " and " + std::to_string(count - kMaxListedIDs) + " more";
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

TUInt32 CheckQuilloIDsExist(const std::vector<SQuilloIDs>& lists)
{
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    for (const SQuilloIDs& list : lists)
    {
        if (list.ids.empty())
            continue;
        const SQuilloIDKind& kind = FindIDKind(list.kind);
        std::string missing;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                FindMissingQuilloIDs("SELECT " + pk + " FROM " + kind.table() + " WHERE " + pk + " IN (", {}, list.ids,
                                     pk, missing));
        const TUInt32 err = ReportMissingQuilloIDs(missing, std::string("no ") + kind.what + " with id " + missing);
        if (err != 0)
            return err;
    }
    return 0;
}

bool RequireQuilloIDs(GCLICommandInterpreter& interpreter, const std::vector<SQuilloIDs>& lists)
{
    const TUInt32 err = CheckQuilloIDsExist(lists);
    if (err == CoreErrorCodes::kNotFound)
        interpreter.ReportCommandFailure();
    else if (err != 0)
        ReportQuilloFailure(interpreter, err);
    return err == 0;
}

TUInt32 CheckQuilloIDsInLibrary(EQuilloIDKind kind, TUInt32 workgroupID, const std::vector<TUInt32>& ids)
{
    if (ids.empty())
        return 0;
    // A library's faces are the rows of its membership table; its sets name it.
    const bool fonts = kind == kQuilloID_Font;
    const std::string column = fonts ? "FontFace_id" : GSqlitePrimaryKeyTableDef::GetPKColumnName();
    std::string sql = "SELECT " + column + " FROM " +
                      (fonts ? std::string("FontFaceWorkgroup") : GFontSetTableDef::GetTableName()) + " WHERE ";
    GSqliteBindValues params;
    if (workgroupID != 0)
    {
        sql += (fonts ? std::string("FontWorkgroup_id") : GFontSetTableDef::GetWorkgroupFKColumnName()) + " = ? AND ";
        params.push_back(GSqliteBindValue(workgroupID));
    }
    std::string missing;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
            FindMissingQuilloIDs(sql + column + " IN (", params, ids, column, missing));
    return ReportMissingQuilloIDs(missing, std::string("no ") + FindIDKind(kind).what + " with id " + missing +
                                               (workgroupID != 0 ? " in library " + std::to_string(workgroupID)
                                                                 : std::string(" in any library")));
}
