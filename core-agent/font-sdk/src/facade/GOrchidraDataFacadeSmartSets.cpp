/*
 * Creates, edits, moves and reads smart sets. Changes become request messages for the agent:
 * creating and renaming return their outcome directly, while deleting, moving and changing a query
 * are sent as tasks with a caller-supplied callback. Reads go to the database without involving
 * the agent. A smart set's query travels as XML in both directions, written by QueryTermsValue for
 * the agent and parsed again by GetSmartSetQuery.
 */
#include "GOrchidraDataFacade.h"

#include <sstream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontSetTableDef.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraDataFacadeInternal.h"
#include "GOrchidraSql.h"
#include "GSmartSetQuery.h"

using namespace DataFacadeInternal;

typedef GOrchidraDataFacadeConstants C;

namespace
{
// The query's compact XML. A message carries its texts exactly (the
// message's XML form escapes and decodes them once), so the agent reads
// the XML as written; escaping it here as well would reach the agent
// escaped and fail to parse there.
std::string QueryTermsValue(const GSmartSetQuery& query)
{
    // CreateSmartSet and SetSmartSetQuery both take their text from here, so a query is encoded
    // the same way whether the set is new or being changed.
    std::ostringstream xml;
    query.WriteToXMLStream(xml, "", false, 0);
    return xml.str();
}
}  // namespace

// The new set belongs to the library given by workgroupID. Its id is returned through smartSetID,
// which SendRequestForID fills using the setID key.
TUInt32 GOrchidraDataFacade::CreateSmartSet(TUInt32& smartSetID, const GSmartSetQuery& query, const std::string& strName,
                                            TUInt32 workgroupID)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_createSmartSet());
    request.SetMessageDataValue(C::GetOptionsKeyString_setName(), GValue(strName));
    request.SetMessageDataValue(C::GetOptionsKeyString_queryTerms(), GValue(QueryTermsValue(query)));
    request.SetMessageDataValue(C::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendRequestForID(*this, request, C::GetOptionsKeyString_setID(), smartSetID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::DeleteSmartSets(const TIdVector& smartSetIDs, const TProxyPtr& callback)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_deleteSmartSets());
    // The whole vector goes into one request under the plural setIDs key; the calls that handle a
    // single set use setID instead.
    request.SetMessageDataValue(C::GetOptionsKeyString_setIDs(), GValue(smartSetIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(*this, request, callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::RenameSmartSet(TUInt32 smartSetID, const std::string& strName)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_renameSmartSet());
    request.SetMessageDataValue(C::GetOptionsKeyString_setID(), GValue(smartSetID));
    request.SetMessageDataValue(C::GetOptionsKeyString_setName(), GValue(strName));
    GKVMessage reply;
    // Renaming is a plain message and not a task, so there is no callback, and the send status is
    // the result.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentMessage(request, reply));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::SetSmartSetQuery(TUInt32 smartSetID, const GSmartSetQuery& query, const TProxyPtr& callback)
{
    // A missing callback is rejected before the query is written out or anything is sent, so the
    // stored query cannot change through a call that fails here.
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, callback.get(), CoreErrorCodes::kInvalidParam);
    GKVMessage request = MakeRequest(C::GetMessageActionString_setSmartSetQuery());
    request.SetMessageDataValue(C::GetOptionsKeyString_setID(), GValue(smartSetID));
    request.SetMessageDataValue(C::GetOptionsKeyString_queryTerms(), GValue(QueryTermsValue(query)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(*this, request, callback));
    return CoreErrorCodes::kSuccess;
}

// Moves all the listed sets to one target library with a single task. Nothing here checks what
// kind of sets the ids name or whether the list is empty.
TUInt32 GOrchidraDataFacade::MoveSetsToWorkgroup(const TIdVector& setIDs, TUInt32 workgroupID, const TProxyPtr& callback)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_moveSetToWorkgroup());
    request.SetMessageDataValue(C::GetOptionsKeyString_setIDs(), GValue(setIDs));
    request.SetMessageDataValue(C::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(*this, request, callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetSmartSetDataByIDs(GSqliteResultset& outResultset, const TIdVector& smartSetIDs,
                                                  const TColumnSpecs& resultSpec)
{
    // The ids are passed by address because a null pointer has its own meaning, used by
    // GetSmartSets. An empty vector still gives a non-null pointer, so the two cases stay
    // distinct.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            QueryTableRowsByIDs(outResultset, GFontSmartSetTableDef::GetTableName(), &smartSetIDs, resultSpec));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetSmartSets(GSqliteResultset& outResultset, const TColumnSpecs& resultSpec)
{
    // Null in place of an id list asks for the table's rows without restricting them to particular
    // ids.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            QueryTableRowsByIDs(outResultset, GFontSmartSetTableDef::GetTableName(), nullptr, resultSpec));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetSmartSetQuery(GSmartSetQuery& smartSetQuery, TUInt32 smartSetID)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    std::string strQuery;
    // The stored XML is fetched into a local string first, so the caller's query object is not
    // touched if the connection or the lookup fails.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetSmartSetQuery(db, smartSetID, strQuery));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, smartSetQuery.SetFromXMLString(strQuery));
    return CoreErrorCodes::kSuccess;
}
