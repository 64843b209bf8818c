// Copying set trees between local and server libraries: the sets one by
// one through the set operations, so that the server learns of each.

#include "GOrchidraSetManager.h"

#include "GCheck.h"
#include "GOrchidraColumnID.h"
#include "GSetsInternal.h"
#include "GSqliteResultset.h"

using namespace OrchidraSets;

namespace
{
const char* const kLogId = "SetManager";

// The source set's own columns that a copy takes.
struct SSetRow
{
    std::string name;
    ESetType type = kSetType_Private;
    bool isServerPermActive = false;
    std::string appIdentifier;
};

TUInt32 ReadSetRow(GOrchidraSql::TDatabasePtr& db, TUInt32 setID, SSetRow& row)
{
    std::vector<GSqliteQuery::SDataColumnSpec> columns(4);
    columns[0].strColumnId = GOrchidraColumnID::GetSetNameColumnName();
    columns[1].strColumnId = GOrchidraColumnID::GetSetTypeColumnName();
    columns[2].strColumnId = GOrchidraColumnID::GetSetIsServerPermActiveColumnName();
    columns[3].strColumnId = GOrchidraColumnID::GetAppIdentifierColumnName();
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetSetDataByIDs(db, {setID}, columns, rs));
    CHK_COND(kErr, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    CHK_ERR(kErr, kLogId, rs.GetValue(0, columns[0].strColumnId, row.name));
    CHK_ERR(kErr, kLogId, GSqliteResultset::GetEnumValue(rs, 0, columns[1].strColumnId, row.type));
    CHK_ERR(kErr, kLogId, rs.GetValue(0, columns[2].strColumnId, row.isServerPermActive));
    CHK_ERR(kErr, kLogId, rs.GetValue(0, columns[3].strColumnId, row.appIdentifier));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraSetManager::CopySetsLocalToServer(TUInt32& newSetID, TUInt32 srcSetID, TUInt32 destID,
                                                   bool destIsSet)
{
    newSetID = 0;
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    SSetRow row;
    CHK_ERR(kErr, kLogId, ReadSetRow(db, srcSetID, row));
    if (destIsSet)
        CHK_ERR(kErr, kLogId, CreateChildSet(row.name, destID, newSetID));
    else
        CHK_ERR(kErr, kLogId,
                CreateTopLevelSet(destID, row.name, row.type, row.isServerPermActive, row.appIdentifier, {}, newSetID));
    const TUInt32 copied = [&]() -> TUInt32 {
        TCopyPairs pairs{{srcSetID, newSetID}};
        CHK_ERR(kErr, kLogId, CopyServerChildSetsRecursively(db, newSetID, srcSetID, pairs));
        CHK_ERR(kErr, kLogId, AddFontsToCopiedSets(db, pairs));
        return CoreErrorCodes::kSuccess;
    }();
    if (copied != CoreErrorCodes::kSuccess)
    {
        // A copy refused part of the way is taken back whole, here and on
        // the server: the refused request leaves no half tree.
        const TUInt32 takenBack = DeleteOneSet(db, newSetID, false, 1, 1);
        CHK_ERR_LOG(kErr, kLogId, takenBack);
        if (takenBack == CoreErrorCodes::kSuccess)
            newSetID = 0;
        CHK_FAIL(kErr, kLogId, copied);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::CopySetsServerToLocal(TUInt32& newSetID, TUInt32 srcSetID, TUInt32 destID,
                                                   bool destIsSet)
{
    newSetID = 0;
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    // A local destination needs no server: the copy takes its fonts with
    // it, each set its own source's.
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
    TUInt32 copyID = 0;
    if (destIsSet)
        CHK_ERR(kErr, kLogId, GOrchidraSql::CopySetToSet(db, srcSetID, destID, copyID, true));
    else
        CHK_ERR(kErr, kLogId, GOrchidraSql::CopySetToWorkgroup(db, srcSetID, destID, copyID, true));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    newSetID = copyID;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::CopyServerChildSetsRecursively(TDatabasePtr& db, TUInt32 destParentID,
                                                            TUInt32 srcParentID, TCopyPairs& pairs)
{
    CHK_NULL(kErr, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    TUInt32Vector children;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetChildSetIDs(db, srcParentID, false, children));
    for (TUInt32 child : TUInt32Set(children.begin(), children.end()))
    {
        SSetRow row;
        CHK_ERR(kErr, kLogId, ReadSetRow(db, child, row));
        TUInt32 copyID = 0;
        CHK_ERR(kErr, kLogId, CreateChildSet(row.name, destParentID, copyID));
        pairs.push_back(std::make_pair(child, copyID));
        CHK_ERR(kErr, kLogId, CopyServerChildSetsRecursively(db, copyID, child, pairs));
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::AddFontsToCopiedSets(TDatabasePtr& db, const TCopyPairs& pairs)
{
    // Each copy takes the fonts of the source it was made from, whatever
    // sets came or went in either tree meanwhile.
    bool foundProblemFonts = false;
    for (const std::pair<TUInt32, TUInt32>& pair : pairs)
    {
        TUInt32Vector fonts;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontIDsInSets(db, {pair.first}, fonts));
        if (!fonts.empty())
            CHK_ERR(kErr, kLogId, AddFontsToSets(fonts, {pair.second}, foundProblemFonts));
    }
    TUInt32 workgroupID = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, pairs.front().second, workgroupID));
    EWorkgroupType type = kWorkgroupType_Unknown;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, type));
    if (IsServerWorkgroupType(type))
        CHK_ERR(kErr, kLogId, RunReplicationInNewThread());
    return CoreErrorCodes::kSuccess;
}
