#include "GOrchidraDataFacade.h"

#include <sstream>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontQuery.h"
#include "GSqliteColumnDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraDataFacadeInternal.h"
#include "GOrchidraSql.h"
#include "GSmartSetQuery.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GUuid.h"

using namespace DataFacadeInternal;

typedef GOrchidraDataFacadeConstants C;

namespace DataFacadeInternal
{
TUInt32 GetDoContainersContainLocationTypeFonts(TDatabasePtr& db, TUInt32 workgroupID,
                                                const std::vector<TUInt32>& setIDs,
                                                const std::vector<TUInt32>& fontIDs,
                                                const std::string& locationType, bool& contains)
{
    contains = false;
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db.get(), CoreErrorCodes::kInvalidParam);
    GFontQuery query;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    if (workgroupID != 0)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                query.FilterByFontsInWorkgroups(std::vector<TUInt32>(1, workgroupID)));
    }
    if (!setIDs.empty())
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.FilterByFontsInSets(setIDs, true));
    }
    if (!fontIDs.empty())
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.FontsByIds(fontIDs));
    }
    boost::shared_ptr<GSmartSetQuery> location =
        boost::make_shared<GSmartSetQuery>(kFontMatchCriteria_All, true);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            location->AddQueryTerm(kQueryTarget_FontLocation, kQueryOperator_Matches,
                                   locationType));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.AddSmartSet(location));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db->ExecQuery(query, rs));
    contains = rs.GetRowCount() > 0;
    return CoreErrorCodes::kSuccess;
}
}  // namespace DataFacadeInternal

TUInt32 GOrchidraDataFacade::CreateWorkgroup(const std::string& name, EWorkgroupType type, TUInt32& workgroupID)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_createWorkgroup());
    request.SetMessageDataValue(C::GetOptionsKeyString_name(), GValue(name));
    request.SetMessageDataValue(C::GetOptionsKeyString_workgroupType(), GValue(static_cast<int>(type)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendRequestForID(*this, request, C::GetOptionsKeyString_workgroupID(), workgroupID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::RenameWorkgroup(const std::string& name, TUInt32 workgroupID)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_renameWorkgroup());
    request.SetMessageDataValue(C::GetOptionsKeyString_name(), GValue(name));
    request.SetMessageDataValue(C::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentMessage(request, reply));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::DeleteWorkgroup(TUInt32 workgroupID, const TProxyPtr& callback)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_deleteWorkgroup());
    request.SetMessageDataValue(C::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(*this, request, callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::MoveLeftInPlaceFontsIntoTheVault(TUInt32 workgroupID, const TProxyPtr& taskProxy)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_moveInPlaceFontsIntoVault());
    request.SetMessageDataValue(C::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentTaskMessage(request, taskProxy));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::WorkgroupContainsLeftInPlaceFonts(TUInt32 workgroupID, bool& contains)
{
    contains = false;
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetDoContainersContainLocationTypeFonts(db, workgroupID, std::vector<TUInt32>(), std::vector<TUInt32>(),
                                                    GSmartSetQuery::GetStrFont_LeftInPlace(), contains));
    return CoreErrorCodes::kSuccess;
}

namespace
{
// The agent's lists of a server font's libraries, entry i of each list
// describing one library.
struct SMembershipLists
{
    std::vector<std::string> names;
    std::vector<int> types;
    std::vector<std::string> addedBy;
    std::vector<std::string> dates;
    std::vector<std::string> uuids;
    std::vector<unsigned int> ids;
};

TUInt32 ReadMembershipLists(const GKVMessage& reply, SMembershipLists& lists)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            reply.GetMessageDataValue(C::GetOptionsKeyString_workgroupNames(), lists.names));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            reply.GetMessageDataValue(C::GetOptionsKeyString_workgroupTypes(), lists.types));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            reply.GetMessageDataValue(C::GetOptionsKeyString_addedByNames(), lists.addedBy));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            reply.GetMessageDataValue(C::GetOptionsKeyString_dateAddedValues(), lists.dates));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            reply.GetMessageDataValue(C::GetOptionsKeyString_workgroupUUID(), lists.uuids));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            reply.GetMessageDataValue(C::GetOptionsKeyString_workgroupIDs(), lists.ids));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !lists.names.empty(), CoreErrorCodes::kNotFound);
    const size_t count = lists.names.size();
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
             lists.types.size() == count && lists.addedBy.size() == count && lists.dates.size() == count &&
                 lists.uuids.size() == count && lists.ids.size() == count,
             CoreErrorCodes::kError);
    return CoreErrorCodes::kSuccess;
}

// The lists as the rows of the local read: one VALUES row per library (a
// VALUES list is not bound by SQLite's limit on compound selects, so any
// number of libraries fits), texts quoted, duplicates collapsed, sorted as
// the local read sorts.
std::string MembershipStatement(const SMembershipLists& lists)
{
    std::ostringstream sql;
    sql << "SELECT DISTINCT column1 AS " << GOrchidraColumnID::GetWorkgroupNameColumnName() << ", column2 AS "
        << GOrchidraColumnID::GetWorkgroupTypeColumnName() << ", column3 AS "
        << GOrchidraColumnID::GetFontAddedByColumnName() << ", column4 AS "
        << GOrchidraColumnID::GetDateAddedColumnName() << ", column5 AS "
        << GOrchidraColumnID::GetWorkgroupUuidColumnName() << ", column6 AS "
        << GOrchidraColumnID::GetWorkgroupIdColumnName() << " FROM ( VALUES ";
    for (size_t i = 0; i < lists.names.size(); ++i)
    {
        sql << (i == 0 ? "" : ", ") << "( " << GSqliteDatabase::EscapeString(lists.names[i]) << ", "
            << lists.types[i] << ", " << GSqliteDatabase::EscapeString(lists.addedBy[i]) << ", "
            << GSqliteDatabase::EscapeString(lists.dates[i]) << ", " << GSqliteDatabase::EscapeString(lists.uuids[i])
            << ", " << lists.ids[i] << " )";
    }
    sql << " ) ORDER BY " << GOrchidraColumnID::GetWorkgroupTypeColumnName() << " ASC, "
        << GOrchidraColumnID::GetWorkgroupNameColumnName() << " COLLATE "
        << GSqliteStringCollationSequence().GetName() << " ASC ;";
    return sql.str();
}
}  // namespace

TUInt32 GOrchidraDataFacade::GetFontWorkgroupMembershipInfo(GSqliteResultset& outResultset, TUInt32 fontID,
                                                            bool queryLocalOnly)
{
    bool isClient = false;
    if (!queryLocalOnly)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraConfig::GetIsClient(isClient));
    }
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    if (isClient)
    {
        bool isServerAdmin = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                GOrchidraSql::GetIsLoggedInUserServerAdmin(db, isServerAdmin));
        std::vector<GUuid> uuids;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                GOrchidraSql::GetFontFaceUuids(db, std::vector<TUInt32>(1, fontID), uuids));
        CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !uuids.empty(), CoreErrorCodes::kNotFound);
        CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, uuids.size() == 1, CoreErrorCodes::kFatalError);
        if (isServerAdmin && !(uuids[0] == GUuid::kEmptyUuid))
        {
            GKVMessage request = MakeRequest(C::GetMessageActionString_getFontWorkgroupMembershipInfo());
            request.SetMessageDataValue(C::GetOptionsKeyString_fontID(), GValue(fontID));
            GKVMessage reply;
            CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentMessage(request, reply));
            SMembershipLists lists;
            CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, ReadMembershipLists(reply, lists));
            CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                    db->ExecQuery(&outResultset, MembershipStatement(lists)));
            return CoreErrorCodes::kSuccess;
        }
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraSql::GetFontWorkgroupMembershipInfo(db, fontID, outResultset));
    return CoreErrorCodes::kSuccess;
}
