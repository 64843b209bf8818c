#include "GOrchidraDataFacade.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeTable.h"
#include "GFamilyGroupQuery.h"
#include "GFontFaceTableDef.h"
#include "GFontQuery.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraDataFacadeInternal.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"

using namespace DataFacadeInternal;

typedef GOrchidraDataFacadeConstants C;

namespace
{
const TUInt32 kUniqueAttributeConflict = FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kUniqueAttributeConflict);
const TUInt32 kUnknownEntity = FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kUnknownEntity);
const TUInt32 kConstraintViolation = GSqliteDatabase::kConstraintViolation;

// A new attribute named name; its id comes from the reply. A name clash is
// kItemAlreadyExists (for keywords an expected answer, logged at Info).
TUInt32 SendCreateAttribute(GOrchidraDataFacade& facade, const std::string& action, const std::string& name,
                            TUInt32& newID, bool clashIsInfo)
{
    GKVMessage request = MakeRequest(action);
    request.SetMessageDataValue(C::GetOptionsKeyString_value(), GValue(name));
    GKVMessage reply;
    const TUInt32 err = facade.SendAgentMessage(request, reply);
    if (err == kUniqueAttributeConflict)
    {
        CHK_FAIL(clashIsInfo ? GLogger::kLoggingLevel_Info : GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                 CoreErrorCodes::kItemAlreadyExists);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err);
    unsigned int id = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, reply.GetMessageDataValue(C::GetOptionsKeyString_id(), id));
    newID = id;
    return CoreErrorCodes::kSuccess;
}

// A rename; a clash (or the constraint behind it) is kItemAlreadyExists,
// and an unknown id, where the caller names a code for it, that code.
TUInt32 SendEditAttribute(GOrchidraDataFacade& facade, const std::string& action, TUInt32 id, const std::string& name,
                          TUInt32 unknownEntityCode)
{
    GKVMessage request = MakeRequest(action);
    request.SetMessageDataValue(C::GetOptionsKeyString_value(), GValue(name));
    request.SetMessageDataValue(C::GetOptionsKeyString_id(), GValue(id));
    GKVMessage reply;
    const TUInt32 err = facade.SendAgentMessage(request, reply);
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err == kUniqueAttributeConflict || err == kConstraintViolation,
             CoreErrorCodes::kItemAlreadyExists);
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err == kUnknownEntity && unknownEntityCode != 0,
             unknownEntityCode);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err);
    return CoreErrorCodes::kSuccess;
}

// A task on fonts of a library: the attribute ids under "IDs" (or one id
// under its own key), the fonts and the library.
struct SFontTask
{
    const GOrchidraDataFacade::TIdVector* ids = nullptr;
    std::string singleIdKey;
    TUInt32 singleId = 0;
};

TUInt32 SendFontTask(GOrchidraDataFacade& facade, const std::string& action, const SFontTask& attributes,
                     const GOrchidraDataFacade::TIdVector& fontIDs, TUInt32 workgroupID,
                     const GOrchidraDataFacade::TProxyPtr& callback)
{
    GKVMessage request = MakeRequest(action);
    request.SetMessageDataValue(C::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    if (attributes.ids != nullptr)
        request.SetMessageDataValue(C::GetOptionsKeyString_ids(), GValue(*attributes.ids));
    if (!attributes.singleIdKey.empty())
        request.SetMessageDataValue(attributes.singleIdKey, GValue(attributes.singleId));
    request.SetMessageDataValue(C::GetOptionsKeyString_fontIDs(), GValue(fontIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(facade, request, callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 SendDeleteTask(GOrchidraDataFacade& facade, const std::string& action, const GOrchidraDataFacade::TIdVector& ids,
                       const GOrchidraDataFacade::TProxyPtr& callback)
{
    GKVMessage request = MakeRequest(action);
    request.SetMessageDataValue(C::GetOptionsKeyString_ids(), GValue(ids));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(facade, request, callback));
    return CoreErrorCodes::kSuccess;
}

SFontTask WithIDs(const GOrchidraDataFacade::TIdVector& ids)
{
    SFontTask task;
    task.ids = &ids;
    return task;
}

SFontTask WithID(const std::string& key, TUInt32 id)
{
    SFontTask task;
    task.singleIdKey = key;
    task.singleId = id;
    return task;
}

// Every row of the table with exactly the caller's columns.
TUInt32 GetFontAttributesForCurrentUser(const std::string& tableName, const GOrchidraDataFacade::TColumnSpecs& columns,
                                        GSqliteResultset& outResultset)
{
    GSqliteQuery query(false);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !columns.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    query.AddTableToFromClause(tableName);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GSqliteQuery::AddColumnSpecsToQuery(query, columns));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db->ExecQuery(query, outResultset));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// ---- Keywords ----

TUInt32 GOrchidraDataFacade::AddKeyword(TUInt32& nKeywordID, const std::string& name)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendCreateAttribute(*this, C::GetMessageActionString_addKeyword(), name, nKeywordID, true));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::EditKeyword(TUInt32 keywordID, const std::string& name)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendEditAttribute(*this, C::GetMessageActionString_editKeyword(), keywordID, name, kOneOrMoreKeywordsNotFound));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::AddKeywordsToFonts(const TIdVector& keywordIDs, const TIdVector& fontIDs,
                                                TUInt32 workgroupID, const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendFontTask(*this, C::GetMessageActionString_addKeywordsToFont(), WithIDs(keywordIDs), fontIDs, workgroupID,
                         callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::RemoveKeywordsFromFonts(const TIdVector& keywordIDs, const TIdVector& fontIDs,
                                                     TUInt32 workgroupID, const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendFontTask(*this, C::GetMessageActionString_removeKeywordsFromFont(), WithIDs(keywordIDs), fontIDs,
                         workgroupID, callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::DeleteKeywords(const TIdVector& keywordIDs, const TProxyPtr& callback)
{
    const TUInt32 err = SendDeleteTask(*this, C::GetMessageActionString_deleteKeywords(), keywordIDs, callback);
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err == CoreErrorCodes::kNotFound || err == kUnknownEntity,
             kOneOrMoreKeywordsNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err);
    return CoreErrorCodes::kSuccess;
}

// ---- Styles ----

TUInt32 GOrchidraDataFacade::AddCustomStyle(TUInt32& nStyleID, const std::string& name)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendCreateAttribute(*this, C::GetMessageActionString_addCustomStyle(), name, nStyleID, false));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::EditCustomStyle(TUInt32 styleID, const std::string& name)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendEditAttribute(*this, C::GetMessageActionString_editCustomStyle(), styleID, name, 0));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::AddStylesToFonts(const TIdVector& styleIDs, const TIdVector& fontIDs, TUInt32 workgroupID,
                                              const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendFontTask(*this, C::GetMessageActionString_addStylesToFont(), WithIDs(styleIDs), fontIDs, workgroupID,
                         callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::RemoveStylesFromFonts(const TIdVector& styleIDs, const TIdVector& fontIDs,
                                                   TUInt32 workgroupID, const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendFontTask(*this, C::GetMessageActionString_removeStylesFromFont(), WithIDs(styleIDs), fontIDs,
                         workgroupID, callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::RevertToScannedStyles(const TIdVector& fontIDs, TUInt32 workgroupID,
                                                   const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendFontTask(*this, C::GetMessageActionString_revertToScannedStyles(), SFontTask(), fontIDs, workgroupID,
                         callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::DeleteCustomStyles(const TIdVector& styleIDs, const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendDeleteTask(*this, C::GetMessageActionString_deleteCustomStyles(), styleIDs, callback));
    return CoreErrorCodes::kSuccess;
}

// ---- Foundries ----

TUInt32 GOrchidraDataFacade::AddCustomFoundry(TUInt32& nFoundryID, const std::string& name)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendCreateAttribute(*this, C::GetMessageActionString_addCustomFoundry(), name, nFoundryID, false));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::EditCustomFoundry(TUInt32 foundryID, const std::string& name)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendEditAttribute(*this, C::GetMessageActionString_editCustomFoundry(), foundryID, name, 0));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::AssignFoundryToFonts(TUInt32 foundryID, const TIdVector& fontIDs, TUInt32 workgroupID,
                                                  const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendFontTask(*this, C::GetMessageActionString_assignFoundryToFont(),
                         WithID(C::GetOptionsKeyString_foundryID(), foundryID), fontIDs, workgroupID, callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::RevertToScannedFoundry(const TIdVector& fontIDs, TUInt32 workgroupID,
                                                    const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendFontTask(*this, C::GetMessageActionString_revertToScannedFoundry(), SFontTask(), fontIDs, workgroupID,
                         callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::DeleteCustomFoundries(const TIdVector& foundryIDs, const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendDeleteTask(*this, C::GetMessageActionString_deleteCustomFoundries(), foundryIDs, callback));
    return CoreErrorCodes::kSuccess;
}

// ---- Classifications ----

TUInt32 GOrchidraDataFacade::AddCustomClassification(TUInt32& nClassificationID, const std::string& name)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendCreateAttribute(*this, C::GetMessageActionString_addCustomClassification(), name, nClassificationID,
                                false));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::EditCustomClassification(TUInt32 classificationID, const std::string& name)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendEditAttribute(*this, C::GetMessageActionString_editCustomClassification(), classificationID, name, 0));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::AssignClassificationToFonts(TUInt32 classificationID, const TIdVector& fontIDs,
                                                         TUInt32 workgroupID, const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendFontTask(*this, C::GetMessageActionString_assignClassificationToFont(),
                         WithID(C::GetOptionsKeyString_classificationID(), classificationID), fontIDs, workgroupID,
                         callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::RevertToScannedClassification(const TIdVector& fontIDs, TUInt32 workgroupID,
                                                           const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendFontTask(*this, C::GetMessageActionString_revertToScannedClassification(), SFontTask(), fontIDs,
                         workgroupID, callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::DeleteCustomClassifications(const TIdVector& classificationIDs, const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendDeleteTask(*this, C::GetMessageActionString_deleteCustomClassifications(), classificationIDs, callback));
    return CoreErrorCodes::kSuccess;
}

// ---- Reads ----

TUInt32 GOrchidraDataFacade::GetAllKeywords(GSqliteResultset& outResultset, const TColumnSpecs& columns)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetFontAttributesForCurrentUser(GFontKeywordTableDef::GetTableName(), columns, outResultset));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetAllStyles(GSqliteResultset& outResultset, const TColumnSpecs& columns)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetFontAttributesForCurrentUser(GFontStyleTableDef::GetTableName(), columns, outResultset));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetAllFamilies(GSqliteResultset& outResultset, const TColumnSpecs& columns)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetFontAttributesForCurrentUser(GFontFamilyTableDef::GetTableName(), columns, outResultset));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetAllFoundries(GSqliteResultset& outResultset, const TColumnSpecs& columns)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetFontAttributesForCurrentUser(GFontFoundryTableDef::GetTableName(), columns, outResultset));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetAllClassifications(GSqliteResultset& outResultset, const TColumnSpecs& columns)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetFontAttributesForCurrentUser(GFontClassificationTableDef::GetTableName(), columns, outResultset));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetAllFontTypes(std::vector<std::string>& vFontTypes, GSqliteQuery::ESortOption eSortOption)
{
    GSqliteQuery query(true);
    query.AddTableToFromClause(GFontFaceTableDef::GetTableName());
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            query.AddColumn(GOrchidraColumnID::GetFontTypeColumnName(), eSortOption));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryMetadataCache(query, rs));
    if (rs.GetRowCount() == 0)
    {
        vFontTypes.clear();
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            rs.GetColumnAsTUTF8StringVector(GOrchidraColumnID::GetFontTypeColumnName(), vFontTypes));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetCountOfKeywordsAssignedToFonts(TUInt32& count)
{
    count = 0;
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetCountOfKeywordsAssignedToFonts(db, count));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::QueryForFontData(GSqliteResultset& outResultset, GFontQuery& query)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryMetadataCache(query, outResultset));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::QueryForFamilyGroupData(GSqliteResultset& outResultset, GFamilyGroupQuery& query)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryMetadataCache(query, outResultset));
    return CoreErrorCodes::kSuccess;
}
