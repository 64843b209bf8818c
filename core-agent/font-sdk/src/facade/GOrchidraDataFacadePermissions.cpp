/*
 * Answers what the user may do with a library and sends requests that add, delete or move fonts.
 * Adding runs PreflightAllowedFontsInWorkgroup first, then GetLocalPersonalCrossing picks one of
 * two messages for the fonts that are left. The permission queries return a row of flags: made up
 * of ones for a standalone installation and, with one exception, for a server administrator, and
 * otherwise read from the database. GetIsUserAllowedToActivate is a thin reader on top of the
 * library query. The changes themselves are not made here but handed over as messages together
 * with the caller's callback.
 */
#include "GOrchidraDataFacade.h"

#include <algorithm>
#include <sstream>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontFaceTableDef.h"
#include "GFontQuery.h"
#include "GFontWorkgroupTableDef.h"
#include "GLibraryFontsPreflight.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraDataFacadeInternal.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GKVMessage_AddFonts.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GSqliteTableDef.h"

using namespace DataFacadeInternal;

typedef GOrchidraDataFacadeConstants C;

namespace DataFacadeInternal
{
// Tells whether adding fonts would carry them into or out of the local personal library. One font
// stands for the whole list: the callers pass the first id that survived the preflight. The two
// flags cannot both be true, as one needs that font to be local and the other needs it not to be.
// Outside client mode both stay false.
TUInt32 GetLocalPersonalCrossing(TDatabasePtr& db, bool isClient, TUInt32 workgroupID, TUInt32 firstFontID,
                                 bool& intoLocal, bool& outOfLocal)
{
    intoLocal = false;
    outOfLocal = false;
    EWorkgroupType workgroupType = kWorkgroupType_Unknown;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, workgroupType));
    bool firstIsLocal = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraSql::IsFontFaceInLocalPersonalWorkgroup(db, firstFontID, firstIsLocal));
    // Example: on a client, a font that is not local and a target of type LocalPersonal gives
    // intoLocal. A local font and the same target gives neither flag, as nothing is crossed.
    intoLocal = isClient && workgroupType == kWorkgroupType_LocalPersonal && !firstIsLocal;
    // Just the Global and Personal types count as leaving; a local font sent to a library of
    // another type sets no flag and takes the ordinary message.
    outOfLocal = isClient && (workgroupType == kWorkgroupType_Global || workgroupType == kWorkgroupType_Personal) &&
                 firstIsLocal;
    return CoreErrorCodes::kSuccess;
}
}  // namespace DataFacadeInternal

namespace
{
// One row without a table in which every requested flag is 1. The column
// ids are written as quoted identifiers, so no caller text reaches the
// statement as SQL.
TUInt32 QueryForStandalonePermissions(const GOrchidraDataFacade::TColumnSpecs& columns, GSqliteResultset& outResultset)
{
    // With no columns the statement would be a bare SELECT, which SQLite rejects, so the empty
    // list is refused before any text is built.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !columns.empty(), CoreErrorCodes::kInvalidParam);
    std::ostringstream sql;
    sql << "SELECT ";
    for (size_t i = 0; i < columns.size(); ++i)
    {
        std::string name = columns[i].strColumnId;
        // A quote inside a quoted SQL identifier is written twice: a"b becomes a""b. The search
        // resumes two characters on, past the quote just found and the one inserted; resuming
        // earlier would find the same pair again and never end.
        for (size_t at = name.find('"'); at != std::string::npos; at = name.find('"', at + 2))
            name.insert(at, 1, '"');
        // Each value is named after the requested column id, so callers read this row by the same
        // names as a row from the real tables. Two columns x and y give: SELECT 1 AS "x", 1 AS
        // "y";
        sql << (i == 0 ? "" : ", ") << "1 AS \"" << name << "\"";
    }
    sql << ";";
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db->ExecQuery(&outResultset, sql.str()));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// Narrows fontIDs to the fonts that may go into the library. The database supplies each font's
// location, and KeepAllowedFonts decides from the library type and these locations, or refuses
// with an error code. The list is both input and output: an id without a row drops out, and a list
// that was not empty can come back empty with a success code, which AddFontsToWorkgroup and
// AddFontsToSets check for.
TUInt32 GOrchidraDataFacade::PreflightAllowedFontsInWorkgroup(TIdVector& fontIDs, TUInt32 workgroupID)
{
    // An empty list succeeds without touching the database, so the library id is not checked in
    // that case.
    if (fontIDs.empty())
        return CoreErrorCodes::kSuccess;
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    GFontQuery query;
    // Every font of the list counts, also outside the user's libraries.
    query.SetOverrideLimitQueriesToLoggedInUser(true);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.FontsByIds(fontIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.AddColumn(GOrchidraColumnID::GetFontLocationColumnName()));
    EWorkgroupType workgroupType = kWorkgroupType_Unknown;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraSql::GetWorkgroupType(db, workgroupID, workgroupType));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db->ExecQuery(query, rs));

    // Built from the rows, not from the caller's list, and the query asks for no sorting. Code
    // that takes the first allowed id therefore must not expect it to be the first id the caller
    // passed.
    GLibraryFontsPreflight::TFontLocations fonts;
    for (TUInt32 row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 fontID = 0;
        EFontLocationType location = kLocationType_Invalid;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                rs.GetValue(row, GOrchidraColumnID::GetFontFaceIdColumnName(), fontID));
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                GSqliteResultset::GetEnumValue(rs, row, GOrchidraColumnID::GetFontLocationColumnName(), location));
        fonts.emplace_back(fontID, location);
    }
    TIdVector allowed;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GLibraryFontsPreflight::KeepAllowedFonts(workgroupType, fonts, allowed));
    // The caller's list is replaced in this last step, so after any error above it still holds
    // what was passed in.
    fontIDs.swap(allowed);
    return CoreErrorCodes::kSuccess;
}

// Sends the allowed fonts to a library. An empty list or a missing callback is an invalid
// parameter, while a list of which nothing is left after the preflight is reported as not found.
// The request carries the narrowed list, not the caller's.
TUInt32 GOrchidraDataFacade::AddFontsToWorkgroup(const TIdVector& fontIDs, TUInt32 workgroupID,
                                                 const TProxyPtr& callback)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetOrchidraFacade().get(), CoreErrorCodes::kNullPointer);
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, callback.get(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !fontIDs.empty(), CoreErrorCodes::kInvalidParam);
    // A copy, because the preflight rewrites the list it is given and fontIDs is const.
    TIdVector allowed(fontIDs);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetIsClient(isClient));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, PreflightAllowedFontsInWorkgroup(allowed, workgroupID));
    // None of the ids names a font: nothing to add.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !allowed.empty(), CoreErrorCodes::kNotFound);
    bool intoLocal = false;
    bool outOfLocal = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetLocalPersonalCrossing(db, isClient, workgroupID, allowed[0], intoLocal, outOfLocal));
    // A crossing goes out as an add-fonts message with an empty set list, since the fonts are
    // meant for the library alone. The last argument is true just for the way into the local
    // personal library.
    if (intoLocal || outOfLocal)
    {
        GKVMessage_AddFonts request(allowed, TIdVector(), workgroupID, kAddFontLocation_Vault, false, intoLocal);
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentTaskMessage(request, callback));
        return CoreErrorCodes::kSuccess;
    }
    GKVMessage request = MakeRequest(C::GetMessageActionString_addFontsToWorkgroup());
    request.SetMessageDataValue(C::GetOptionsKeyString_fontIDs(), GValue(allowed));
    request.SetMessageDataValue(C::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentTaskMessage(request, callback));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetIsUserAllowedToActivate(TUInt32 workgroupID, bool& canActivate)
{
    canActivate = true;
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetIsClient(isClient));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, isClient, CoreErrorCodes::kNotSupported);
    // One column is requested, and its value is read back below under the same column name.
    TColumnSpecs columns(1);
    columns[0].strColumnId = GOrchidraColumnID::GetCanActivateFontsColumnName();
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryForUserWorkgroupPermissions(rs, columns, workgroupID));
    // The row is looked up by primary key or made up, so more than one cannot occur; none at all
    // means there is no permissions row for this user and library.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, rs.GetRowCount() == 1, CoreErrorCodes::kError);
    // Read into a separate variable, so canActivate keeps its starting value unless the flag was
    // really read.
    bool value = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            rs.GetValue(0, GOrchidraColumnID::GetCanActivateFontsColumnName(), value));
    canActivate = value;
    return CoreErrorCodes::kSuccess;
}

// Returns one row with the requested permission columns for the logged-in user in a library. The
// order of the cases matters: the library must exist in every mode, a standalone installation
// needs no user, and the user's own permissions row is looked up last.
TUInt32 GOrchidraDataFacade::QueryForUserWorkgroupPermissions(GSqliteResultset& outResultset,
                                                              const TColumnSpecs& columns, TUInt32 workgroupID)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    bool exists = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::DoesWorkgroupExist(db, workgroupID, exists));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, exists, CoreErrorCodes::kNotFound);

    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetIsClient(isClient));
    if (!isClient)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryForStandalonePermissions(columns, outResultset));
        return CoreErrorCodes::kSuccess;
    }
    EWorkgroupType workgroupType = kWorkgroupType_Unknown;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, workgroupType));
    bool isServerAdmin = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetIsLoggedInUserServerAdmin(db, isServerAdmin));
    // An administrator is granted every flag without a lookup. The library of type AllServerFonts
    // is the exception: there even an administrator gets the values stored in the permissions row.
    if (isServerAdmin && workgroupType != kWorkgroupType_AllServerFonts)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryForStandalonePermissions(columns, outResultset));
        return CoreErrorCodes::kSuccess;
    }
    unsigned int userID = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetLoggedInUserID(db, userID));
    unsigned int permissionsID = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraSql::GetWorkgroupUserPermissionsID(db, userID, workgroupID, permissionsID));

    // The row is already known by its primary key, so one comparison on the permissions table is
    // enough and no join to users or libraries is needed.
    GSqliteQuery query(false);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GSqliteQuery::AddColumnSpecsToQuery(query, columns));
    query.AddTableToFromClause(GFontWorkgroupUserPermissionsTableDef::GetTableName());
    boost::shared_ptr<GSqliteSimpleOperator> row = boost::make_shared<GSqliteSimpleOperator>();
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            row->Init(GSqliteSimpleOperator::kOperator_Equals, GFontWorkgroupUserPermissionsTableDef::GetTableName(),
                      GSqlitePrimaryKeyTableDef::GetPKColumnName(), static_cast<TUInt32>(permissionsID)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.SetRootOperator(row));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryMetadataCache(query, outResultset));
    return CoreErrorCodes::kSuccess;
}

// The counterpart of QueryForUserWorkgroupPermissions for rights not tied to a library: the same
// shortcuts for standalone use and administrators, but the stored flags come from the user's own
// row in the server user table.
TUInt32 GOrchidraDataFacade::QueryForUserGlobalPermissions(GSqliteResultset& outResultset, const TColumnSpecs& columns)
{
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraConfig::GetIsClient(isClient));
    if (!isClient)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryForStandalonePermissions(columns, outResultset));
        return CoreErrorCodes::kSuccess;
    }
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    bool isServerAdmin = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetIsLoggedInUserServerAdmin(db, isServerAdmin));
    if (isServerAdmin)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryForStandalonePermissions(columns, outResultset));
        return CoreErrorCodes::kSuccess;
    }
    GSqliteQuery query(false);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GSqliteQuery::AddColumnSpecsToQuery(query, columns));
    query.AddTableToFromClause(GServerUserTableDef::GetTableName());
    boost::shared_ptr<GSqliteSimpleOperator> user = boost::make_shared<GSqliteSimpleOperator>();
    // The right-hand side is a subquery that yields the logged-in user's id, so no separate lookup
    // is made. SQL takes a subquery as a single value only in parentheses, hence the brackets
    // around the text.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            user->Init(GSqliteSimpleOperator::kOperator_Equals, GServerUserTableDef::GetTableName(),
                       GSqlitePrimaryKeyTableDef::GetPKColumnName(), "(" + GOrchidraSql::GetLoggedInUserIdQuery() + ")",
                       false));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.SetRootOperator(user));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryMetadataCache(query, outResultset));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::DeleteFontsFromWorkgroup(const TIdVector& fontIDs, TUInt32 workgroupID,
                                                      const TProxyPtr& callback)
{
    TIdVector ids(fontIDs);
    // std::unique drops equal neighbours only, so the ids have to be sorted first: 7, 3, 7 becomes
    // 3, 7, 7 and then 3, 7. The request therefore lists the ids in ascending order, not in the
    // caller's.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    GKVMessage request = MakeRequest(C::GetMessageActionString_deleteFontsFromWorkgroup());
    request.SetMessageDataValue(C::GetOptionsKeyString_fontIDs(), GValue(ids));
    request.SetMessageDataValue(C::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(*this, request, callback));
    return CoreErrorCodes::kSuccess;
}

// Uses the request of DeleteFontsFromWorkgroup with 0 in place of a library id, as this call names
// no library. An empty list succeeds at once; nothing is sent and the callback is not used.
TUInt32 GOrchidraDataFacade::DeleteFonts(const TIdVector& fontIDs, const TProxyPtr& callback)
{
    if (fontIDs.empty())
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, DeleteFontsFromWorkgroup(fontIDs, 0, callback));
    return CoreErrorCodes::kSuccess;
}

// Passes the move on as it was asked for: unlike the add calls, it runs no preflight and drops no
// ids. Source and destination each travel as ids plus a container type, because an id alone does
// not tell which kind of container it belongs to.
TUInt32 GOrchidraDataFacade::MoveFonts(const TIdVector& fontIDs, const TIdVector& srcContainerIDs,
                                       EContainerType srcContainerType, TUInt32 destContainerID,
                                       EContainerType destContainerType, const TProxyPtr& callback)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_moveFonts());
    request.SetMessageDataValue(C::GetOptionsKeyString_fontIDs(), GValue(fontIDs));
    request.SetMessageDataValue(C::GetOptionsKeyString_srcContainerIDs(), GValue(srcContainerIDs));
    // Enumeration values travel as plain integers, so renumbering EContainerType would change what
    // the receiver reads.
    request.SetMessageDataValue(C::GetOptionsKeyString_srcContainerType(), GValue(static_cast<int>(srcContainerType)));
    request.SetMessageDataValue(C::GetOptionsKeyString_destContainerType(), GValue(static_cast<int>(destContainerType)));
    request.SetMessageDataValue(C::GetOptionsKeyString_destContainerID(), GValue(destContainerID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(*this, request, callback));
    return CoreErrorCodes::kSuccess;
}
