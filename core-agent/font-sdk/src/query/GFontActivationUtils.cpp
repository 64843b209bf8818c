// Font records for activation and the rules that rank faces of one name.

#include "GFontActivationUtils.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "GFileSystem.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSqlInternal.h"
#include "GQueryInternal.h"
#include "GSingleton.h"
#include "GSmartSetQuery.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStringUtils.h"

namespace
{
typedef GFontActivationUtils U;
const char* const kActivationLogId = "FontActivation";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

// Gives the calls it wraps one log id and level. It also stands as the sole body of an else in
// ConvertRow, so it has to stay a single statement.
#define CHK_ACT(call) CHK_ERR(kErr, kActivationLogId, call)

// The foundry whose faces win over others of the same type.
const char* const kPreferredFoundry = "Adobe Systems";

// Ranks of the type and location rules: a higher rank wins.
int TypeRank(EFontType eType)
{
    // Both OpenType flavours share rank 3, so this rule cannot separate them and the later rules
    // of PickBestMatch decide. A type without a case gets 0 and loses to each listed one.
    switch (eType)
    {
    case kFontType_OpenTypeTrueType:
    case kFontType_OpenTypePostscript:
        return 3;
    case kFontType_Postscript:
        return 2;
    case kFontType_TrueType:
        return 1;
    default:
        return 0;
    }
}

int LocationRank(EFontLocationType eLocation)
{
    // Consulted only after type, foundry and version have tied. Two locations without a case both
    // get 0 and tie as well.
    switch (eLocation)
    {
    case kLocationType_LeftInPlaceTemporary:
        return 5;
    case kLocationType_Vault:
        return 4;
    case kLocationType_Google:
        return 3;
    case kLocationType_Cloud:
        return 2;
    case kLocationType_Typekit:
        return 1;
    default:
        return 0;
    }
}

// The scale of a fractional part: 1000000 divided by ten for every digit.
int FractionScale(const std::string& part)
{
    int scale = 1000000;
    // Characters other than digits are passed over. The integer division leaves 1 after six digits
    // and reaches 0 at the seventh.
    for (char c : part)
        if (c >= '0' && c <= '9')
            scale /= 10;
    return scale;
}

// Turns the digits behind a dot into millionths, so leading zeros count and trailing zeros do not:
// "5" gives 5 * 100000 = 500000, "50" gives 50 * 10000 = 500000, and "05" gives 5 * 10000 = 50000.
// Comparing the bare integers would rank 1.50 above 1.5.
int FractionValue(const std::string& part)
{
    // The product cannot overflow: a value of seven digits or more has scale 0.
    const long long value =
        static_cast<long long>(GStringUtils::UTF8StringToSInt32(part)) * FractionScale(part);
    return static_cast<int>(value);
}

// A rule tells the records apart when exactly one of them has the quality.
bool Decides(bool bLeft, bool bRight, bool& pickLeft)
{
    // A tie leaves pickLeft untouched, so callers can chain rules and move on to the next one
    // whenever false comes back.
    if (bLeft == bRight)
        return false;
    pickLeft = bLeft;
    return true;
}

// Same contract as Decides, for graded qualities: equal numbers leave pickLeft as it was. It
// serves the ranks above and the version parts in PickBestVersion.
bool DecidesByRank(int left, int right, bool& pickLeft)
{
    if (left == right)
        return false;
    pickLeft = left > right;
    return true;
}

// Adapts PickBestMatch to the comparator that std::sort and std::min_element expect: true means
// left is better, so the best record sorts to the front.
bool Predicate(const U::SFontInfo& left, const U::SFontInfo& right, bool bIgnoreActive)
{
    // An unread record (which the readers never make) ranks below every
    // read one, so the predicate stays a strict weak order even then; a sort
    // must not log for each comparison.
    const bool bLeftRead = left.mode != kActivationMode_invalid;
    const bool bRightRead = right.mode != kActivationMode_invalid;
    if (!bLeftRead || !bRightRead)
    {
        if (bLeftRead != bRightRead)
            return bLeftRead;
        // Two unread records are ordered by id alone. A record compared with itself gives false,
        // as a comparator must.
        return left.fontID < right.fontID;
    }
    bool pickLeft = true;
    // The empty foundry and kFontType_Invalid switch off the caller's preference rules. The return
    // code can be dropped because PickBestMatch fails only on an invalid mode, which was ruled out
    // above.
    U::PickBestMatch(left, right, bIgnoreActive, pickLeft, std::string(), kFontType_Invalid);
    return pickLeft;
}

// GRecordIndex answers this same question through its two indexes. A change to the test has to be
// made there too, or CheckListForConflicts and FindConflictsAmongRecords would group differently.
bool MatchesName(const U::SFontInfo& info, const std::string& postScriptName,
                 const std::string& displayName, bool bIncludeDisplayName)
{
    return info.postScriptName == postScriptName ||
           (bIncludeDisplayName && info.displayName == displayName);
}

// The records of a multimap in key order, numbered, with indexes by
// PostScript name and display name; matched records are taken out.
class GRecordIndex
{
public:
    // Stores pointers, not copies, so the multimap must outlive the index and keep its entries
    // meanwhile. A record's position in mRecords is its number in key order, and mTaken and both
    // name indexes refer to it by that number.
    explicit GRecordIndex(const U::TFontInfoMultiMap& records)
    {
        mRecords.reserve(records.size());
        for (const auto& entry : records)
        {
            mByName[entry.second.postScriptName].push_back(mRecords.size());
            mByDisplayName[entry.second.displayName].push_back(mRecords.size());
            mRecords.push_back(&entry.second);
        }
        mTaken.assign(mRecords.size(), false);
    }

    // The first record not yet taken, or null.
    const U::SFontInfo* First()
    {
        // mNext only moves forward, which works because a taken record is never given back. A
        // record that stays untaken is returned again by the next call.
        while (mNext < mRecords.size() && mTaken[mNext])
            ++mNext;
        return mNext < mRecords.size() ? mRecords[mNext] : nullptr;
    }

    // The records (not yet taken) that match, in key order; with bTake
    // they are taken.
    U::TFontInfoVector Matching(const std::string& postScriptName, const std::string& displayName,
                                bool bIncludeDisplayName, bool bTake)
    {
        std::vector<size_t> found;
        Collect(mByName, postScriptName, found);
        if (bIncludeDisplayName)
            Collect(mByDisplayName, displayName, found);
        // A record that matches by both names is collected twice, so sorting and unique restore
        // key order without repeats. With record 0 (name A, display X) and record 1 (name B,
        // display X), a search for A and X collects 0, 0, 1 and ends with 0, 1.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        U::TFontInfoVector matches;
        for (size_t index : found)
        {
            matches.push_back(*mRecords[index]);
            // Taking only sets the flag. The position stays in the lists of both indexes until
            // Collect next meets it there.
            if (bTake)
                mTaken[index] = true;
        }
        return matches;
    }

private:
    typedef std::unordered_map<std::string, std::vector<size_t> > TIndex;

    void Collect(TIndex& index, const std::string& key, std::vector<size_t>& found)
    {
        const TIndex::iterator it = index.find(key);
        if (it == index.end())
            return;
        std::vector<size_t>& positions = it->second;
        // Taken positions are dropped as they are met, so every record is
        // looked at a bounded number of times over the whole search.
        positions.erase(std::remove_if(positions.begin(), positions.end(),
                                       [this](size_t at) { return mTaken[at]; }),
                        positions.end());
        // Appends instead of replacing, since Matching may gather from both indexes into the same
        // vector.
        found.insert(found.end(), positions.begin(), positions.end());
    }

    std::vector<const U::SFontInfo*> mRecords;
    std::vector<bool> mTaken;
    size_t mNext = 0;
    TIndex mByName;
    TIndex mByDisplayName;
};
}  // namespace

GFontActivationUtils::GFontActivationUtils() = default;

GFontActivationUtils::~GFontActivationUtils() = default;

GFontActivationUtils& GFontActivationUtils::GetSharedInstance()
{
    return GSingleton<GFontActivationUtils>::GetSharedInstance();
}

TUInt32 GFontActivationUtils::GetDatabaseConnection(TDatabasePtr& spDb)
{
    GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    CHK_ACT(connMgr.GetDatabaseConnection(spDb, true, false));
    // An empty pointer becomes an error here even when the manager reported success, so callers
    // can use the connection without a test of their own.
    CHK_NULL(kErr, kActivationLogId, spDb.get(), CoreErrorCodes::kNullPointer);
    return 0;
}

TUInt32 GFontActivationUtils::CreateFontQuery(boost::shared_ptr<GFontQuery>& spQuery) const
{
    spQuery.reset(new GFontQuery());
    return 0;
}

TUInt32 GFontActivationUtils::AddRecordColumns(GFontQuery& query)
{
    // The list holds addresses, which needs getters that return references to strings outliving
    // the loop. ConvertRow looks values up by column name, so the order here does not matter to
    // it.
    for (const std::string* columnId :
         {&GOrchidraColumnID::GetFontFaceIdColumnName(), &GOrchidraColumnID::GetPostscriptNameColumnName(),
          &GOrchidraColumnID::GetScannedFoundryColumnName(), &GOrchidraColumnID::GetFontTypeColumnName(),
          &GOrchidraColumnID::GetFontVersionColumnName(),
          &GOrchidraColumnID::GetGlyphsealChecksumColumnName(),
          &GOrchidraColumnID::GetFontLocationColumnName(),
          &GOrchidraColumnID::GetActivationModeColumnName(),
          &GOrchidraColumnID::GetActivationUserIdColumnName(),
          &GOrchidraColumnID::GetActivationIdColumnName(), &GOrchidraColumnID::GetLocalPathColumnName(),
          &GOrchidraColumnID::GetIsDizovariFileColumnName(),
          &GOrchidraColumnID::GetSystemFontKindColumnName(),
          &GOrchidraColumnID::GetPlatformTypeColumnName(), &GOrchidraColumnID::GetDisplayNameColumnName()})
        CHK_ACT(query.AddColumn(*columnId));
    return 0;
}

TUInt32 GFontActivationUtils::GetVaultFolder(std::string& vaultFolder)
{
    CHK_ACT(GOrchidraConfig::GetVaultDirectory(vaultFolder));
    return 0;
}

// Fills info from one result row. A row whose main file flag is false or null gives success with
// bMainFile false and info untouched, so a caller has to look at both the return code and
// bMainFile before using the record.
TUInt32 GFontActivationUtils::ConvertRow(const GSqliteResultset& rs, unsigned int row,
                                         const std::string& vaultFolder, SFontInfo& info,
                                         bool& bMainFile)
{
    bMainFile = false;
    const TUInt32 flagErr = rs.GetValue(row, GOrchidraColumnID::GetIsDizovariFileColumnName(), bMainFile);
    if (flagErr == CoreErrorCodes::kNullPointer)
        bMainFile = false;
    else
        CHK_ACT(flagErr);
    if (!bMainFile)
        return 0;

    std::string type;
    // From here to the display name a null column is not forgiven: kNullPointer is treated like
    // any other failure, unlike in the activation columns further down.
    CHK_ACT(rs.GetValue(row, GOrchidraColumnID::GetFontFaceIdColumnName(), info.fontID));
    CHK_ACT(rs.GetValue(row, GOrchidraColumnID::GetPostscriptNameColumnName(), info.postScriptName));
    CHK_ACT(rs.GetValue(row, GOrchidraColumnID::GetFoundryColumnName(), info.foundryName));
    CHK_ACT(rs.GetValue(row, GOrchidraColumnID::GetGlyphsealChecksumColumnName(), info.glyphsealChecksum));
    CHK_ACT(rs.GetValue(row, GOrchidraColumnID::GetFontTypeColumnName(), type));
    info.fontType = GFontManagerConstants::GetFontTypeForString(type);
    CHK_ACT(rs.GetValue(row, GOrchidraColumnID::GetFontVersionColumnName(), info.version));
    CHK_ACT(GSqliteResultset::GetEnumValue(rs, row, GOrchidraColumnID::GetFontLocationColumnName(),
                                           info.location));
    CHK_ACT(GSqliteResultset::GetEnumValue(rs, row, GOrchidraColumnID::GetSystemFontKindColumnName(),
                                           info.systemFontKind));
    CHK_ACT(GSqliteResultset::GetEnumValue(rs, row, GOrchidraColumnID::GetPlatformTypeColumnName(),
                                           info.platformType));
    CHK_ACT(rs.GetValue(row, GOrchidraColumnID::GetDisplayNameColumnName(), info.displayName));

    // Without an activation row a face is inactive, for no user, with no token.
    const TUInt32 modeErr = GSqliteResultset::GetEnumValue(
        rs, row, GOrchidraColumnID::GetActivationModeColumnName(), info.mode);
    // Storing inactive, and not leaving the mode unset, matters for ranking: PickBestMatch rejects
    // a record whose mode is kActivationMode_invalid.
    if (modeErr == CoreErrorCodes::kNullPointer)
        info.mode = kActivationMode_inactive;
    else
        CHK_ACT(modeErr);
    const TUInt32 userErr =
        rs.GetValue(row, GOrchidraColumnID::GetActivationUserIdColumnName(), info.activationUserID);
    if (userErr == CoreErrorCodes::kNullPointer)
        info.activationUserID = 0;
    else
        CHK_ACT(userErr);
    unsigned long long token = 0;
    rs.GetValue(row, GOrchidraColumnID::GetActivationIdColumnName(), token);
    info.activationToken = token;

    std::string localPath;
    CHK_ACT(rs.GetValue(row, GOrchidraColumnID::GetLocalPathColumnName(), localPath));
    std::string fullPath = localPath;
    // Depends on info.location, which was read above. Vault and Google files are treated as
    // relative whatever their text; elsewhere only a path that is not a full one is, so "a/b.otf"
    // of a cloud face is appended to vaultFolder.
    const bool bUnderVault = info.location == kLocationType_Vault ||
                             info.location == kLocationType_Google ||
                             !GFileSystem::OSIsValidFullPath(fullPath);
    if (bUnderVault)
    {
        // Files of the vault are stored relative to it; one that would climb
        // out of it is refused.
        CHK_COND(kErr, kActivationLogId, OrchidraSql::HasParentComponent(localPath),
                 GFileSystem::kInvalidPath);
        CHK_ACT(info.activationFile.SetFullPath(vaultFolder));
        info.activationFile.AppendPathComponent(localPath);
    }
    else
    {
        CHK_ACT(info.activationFile.SetFullPath(fullPath));
    }
    bMainFile = true;
    return 0;
}

// Several faces may share a PostScript name and all are kept. The end hint makes insertion cheap
// when rows arrive sorted by name; in any other order the record still lands in its place, behind
// those with an equal key.
void GFontActivationUtils::AddFontInfoToContainer(const SFontInfo& info, TFontInfoMultiMap& fontInfos)
{
    fontInfos.insert(fontInfos.end(), std::make_pair(info.postScriptName, info));
}

void GFontActivationUtils::AddFontInfoToContainer(const SFontInfo& info, TFontInfoVector& fontInfos)
{
    fontInfos.push_back(info);
}

// Keyed by font id, so a second record of the same face replaces the first, where the other two
// overloads keep both.
void GFontActivationUtils::AddFontInfoToContainer(const SFontInfo& info, TFontInfoMap& fontInfos)
{
    fontInfos[info.fontID] = info;
}

TUInt32 GFontActivationUtils::GetActiveFontSFontInfo(TFontInfoMultiMap& activeFontInfos) const
{
    activeFontInfos.clear();
    GFontQuery query;
    boost::shared_ptr<GSmartSetQuery> spActive(new GSmartSetQuery(kFontMatchCriteria_All, true));
    CHK_ACT(spActive->AddQueryTerm(kQueryTarget_ActivationState, kQueryOperator_Matches,
                                   GSmartSetQuery::GetStrActivationState_Active()));
    CHK_ACT(query.AddSmartSet(spActive));
    CHK_ACT(PerformQueryAndGetResults(query, true, activeFontInfos));
    return 0;
}

namespace
{
// Bound values per statement, well under SQLite's lowest limit (999).
constexpr size_t kMaxNamesPerStatement = 500;

// Appends the ids the statement "select IN (values)" gives, with the values
// bound in statements of at most kMaxNamesPerStatement.
template <typename Values>
TUInt32 AppendIDsSelectedIn(const U::TDatabasePtr& spDb, const std::string& select, const Values& inValues,
                            std::vector<TUInt32>& ids)
{
    // The iterator carries on from one statement to the next: 1200 values run as 500, 500 and 200.
    // An empty container runs no statement at all, so the text "IN ()" never arises.
    typename Values::const_iterator it = inValues.begin();
    while (it != inValues.end())
    {
        GSqliteBindValues values;
        std::string sql = select + " IN (";
        for (; it != inValues.end() && values.size() < kMaxNamesPerStatement; ++it)
        {
            // Tested before the value is pushed, so the first placeholder has no comma: three
            // values give "IN (?,?,?)".
            sql += values.empty() ? "?" : ",?";
            values.push_back(GSqliteBindValue(*it));
        }
        sql += ")";
        GSqliteResultset rs;
        CHK_ACT(spDb->ExecQuery(&rs, sql, values));
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            TUInt32 id = 0;
            // Reads column 0, so the select text must name the id as its first column.
            CHK_ACT(rs.GetValue(row, 0u, id));
            ids.push_back(id);
        }
    }
    return 0;
}

// Appends the ids of the faces whose column holds one of the names; through
// the column's index where it has one.
TUInt32 AppendFacesNamed(const U::TDatabasePtr& spDb, const std::string& column, const std::set<std::string>& names,
                         std::vector<TUInt32>& fontIDs)
{
    // The column becomes part of the SQL text and so has to be a name from the table definition;
    // only the names searched for are bound. Ids are appended without a check for repeats, which
    // is left to the caller.
    return AppendIDsSelectedIn(spDb,
                               "SELECT " + GFontFaceTableDef::GetPKColumnName() + " FROM " +
                                   GFontFaceTableDef::GetTableName() + " WHERE " + column,
                               names, fontIDs);
}
// Keeps the faces that have an activation row, of any user and state; the
// others cannot be active. Through the rows' face index.
TUInt32 KeepFacesWithActivationRows(const U::TDatabasePtr& spDb, std::vector<TUInt32>& fontIDs)
{
    const std::string& face = GFontActivationTableDef::GetFaceIdFKColumnName();
    std::vector<TUInt32> kept;
    // DISTINCT works within one statement only. The result is still free of repeats as long as the
    // incoming ids are, because then no id is bound in two statements.
    CHK_ACT(AppendIDsSelectedIn(
        spDb, "SELECT DISTINCT " + face + " FROM " + GFontActivationTableDef::GetTableName() + " WHERE " + face,
        fontIDs, kept));
    std::sort(kept.begin(), kept.end());
    fontIDs.swap(kept);
    return 0;
}
}  // namespace

TUInt32 GFontActivationUtils::GetActiveFontSFontInfoNamedAs(const TFontInfoMultiMap& records,
                                                            bool bIncludeDisplayName,
                                                            TFontInfoMultiMap& activeFontInfos) const
{
    // Clearing the output first means it must not be the same container as records. The sets below
    // reduce repeated names, so each is bound once.
    activeFontInfos.clear();
    std::set<std::string> names;
    std::set<std::string> displayNames;
    for (const auto& entry : records)
    {
        names.insert(entry.second.postScriptName);
        if (bIncludeDisplayName)
            displayNames.insert(entry.second.displayName);
    }
    TDatabasePtr spDb;
    CHK_ACT(GetDatabaseConnection(spDb));
    std::vector<TUInt32> candidates;
    CHK_ACT(AppendFacesNamed(spDb, GFontFaceTableDef::GetPostscriptNameColumnName(), names, candidates));
    // Without bIncludeDisplayName the set is empty and this call runs no statement.
    CHK_ACT(AppendFacesNamed(spDb, GFontFaceTableDef::GetDisplayNameColumnName(), displayNames, candidates));
    // A face found by both its names is listed twice up to here. KeepFacesWithActivationRows
    // relies on the repeats being gone.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    // The query below reads every activation row for its active faces; a
    // request most often names faces that were never activated.
    CHK_ACT(KeepFacesWithActivationRows(spDb, candidates));
    // No candidates is a success with an empty result. Returning here also means FontsByIds is not
    // handed an empty list.
    if (candidates.empty())
        return 0;
    // The query of GetActiveFontSFontInfo, limited to the candidates.
    GFontQuery query;
    boost::shared_ptr<GSmartSetQuery> spActive(new GSmartSetQuery(kFontMatchCriteria_All, true));
    CHK_ACT(spActive->AddQueryTerm(kQueryTarget_ActivationState, kQueryOperator_Matches,
                                   GSmartSetQuery::GetStrActivationState_Active()));
    CHK_ACT(query.AddSmartSet(spActive));
    CHK_ACT(query.FontsByIds(candidates));
    CHK_ACT(PerformQueryAndGetResults(query, true, activeFontInfos));
    return 0;
}

// ---- Ranking ----

TUInt32 GFontActivationUtils::PickBestMatch(const SFontInfo& left, const SFontInfo& right,
                                            bool bIgnoreActiveFonts, bool& pickLeft,
                                            const std::string& preferredFoundry,
                                            EFontType preferredType)
{
    // The rules run from strongest to weakest and the first that separates the records ends the
    // comparison. With activity equal and no caller preference, OpenType version 1.0 beats
    // TrueType version 2.0, since type comes before version. If a mode check below fails, left
    // remains the answer.
    pickLeft = true;
    CHK_TRUE(kErr, kActivationLogId, left.mode != kActivationMode_invalid, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kActivationLogId, right.mode != kActivationMode_invalid, CoreErrorCodes::kInvalidParam);

    // A missing face loses to one in any other valid mode, even when bIgnoreActiveFonts is set.
    if (Decides(left.mode != kActivationMode_missing, right.mode != kActivationMode_missing, pickLeft))
        return 0;
    if (!bIgnoreActiveFonts)
    {
        const bool bLeftActive = left.mode != kActivationMode_inactive;
        const bool bRightActive = right.mode != kActivationMode_inactive;
        if (Decides(bLeftActive, bRightActive, pickLeft))
            return 0;
        // Reached only when both sides agree on being active. Of two active faces, the one outside
        // the system font locations wins.
        if (bLeftActive && Decides(!GFontFaceTableDef::IsSystemFontLocation(left.location),
                                   !GFontFaceTableDef::IsSystemFontLocation(right.location), pickLeft))
            return 0;
    }
    // The caller's wishes come before the built-in ranks and can reverse them: with
    // kFontType_TrueType preferred, a TrueType face beats an OpenType one here.
    if (preferredType != kFontType_Invalid &&
        Decides(left.fontType == preferredType, right.fontType == preferredType, pickLeft))
        return 0;
    if (!preferredFoundry.empty() &&
        Decides(left.foundryName == preferredFoundry, right.foundryName == preferredFoundry, pickLeft))
        return 0;
    if (DecidesByRank(TypeRank(left.fontType), TypeRank(right.fontType), pickLeft))
        return 0;
    if (Decides(left.foundryName == kPreferredFoundry, right.foundryName == kPreferredFoundry, pickLeft))
        return 0;
    // Zero means the versions differed and pickLeft is set; kVersionsEqual lets the comparison go
    // on to the location.
    if (PickBestVersion(left.version, right.version, pickLeft) == 0)
        return 0;
    if (DecidesByRank(LocationRank(left.location), LocationRank(right.location), pickLeft))
        return 0;
    // The last tie-break says nothing about quality. It orders any two records with different ids,
    // so a sorted group does not depend on the order of its input.
    if (left.glyphsealChecksum != right.glyphsealChecksum)
        pickLeft = left.glyphsealChecksum < right.glyphsealChecksum;
    else
        pickLeft = left.fontID < right.fontID;
    return 0;
}

bool GFontActivationUtils::PickBestPredicate(const SFontInfo& left, const SFontInfo& right)
{
    return Predicate(left, right, false);
}

bool GFontActivationUtils::PickBestIgnoreActivePredicate(const SFontInfo& left, const SFontInfo& right)
{
    return Predicate(left, right, true);
}

TUInt32 GFontActivationUtils::PickBestVersion(const std::string& left, const std::string& right,
                                              bool& pickLeft)
{
    // "2.9" becomes 2, 900000, 0 and "2.10" becomes 2, 100000, 0, so 2.9 wins. "1.5" and "1.50"
    // give the same parts, and then pickLeft is left alone.
    int leftParts[3];
    int rightParts[3];
    VersionStringToNumber(left, leftParts[0], leftParts[1], leftParts[2]);
    VersionStringToNumber(right, rightParts[0], rightParts[1], rightParts[2]);
    for (int i = 0; i < 3; ++i)
    {
        if (DecidesByRank(leftParts[i], rightParts[i], pickLeft))
            return 0;
    }
    return kVersionsEqual;
}

TUInt32 GFontActivationUtils::VersionStringToNumber(const std::string& version, int& major,
                                                    int& minor, int& patch)
{
    // The major part stays a plain integer while the others become millionths: "2.015.3" gives 2,
    // 15 * 1000 = 15000 and 3 * 100000 = 300000. Parts that the text lacks stay 0.
    major = minor = patch = 0;
    const std::string::size_type firstDot = version.find('.');
    if (firstDot == std::string::npos)
    {
        major = GStringUtils::UTF8StringToSInt32(version);
        return 0;
    }
    major = GStringUtils::UTF8StringToSInt32(version.substr(0, firstDot));
    const std::string rest = version.substr(firstDot + 1);
    const std::string::size_type secondDot = rest.find('.');
    if (secondDot == std::string::npos)
    {
        minor = FractionValue(rest);
        return 0;
    }
    minor = FractionValue(rest.substr(0, secondDot));
    patch = FractionValue(rest.substr(secondDot + 1));
    return 0;
}

// ---- Conflicts ----

TUInt32 GFontActivationUtils::FindConflictsAndSortViaPickBestMatch(
    const std::vector<TUInt32>& inFontIDs, bool bIgnoreActiveFonts, bool bIncludeDisplayName,
    std::vector<SConflict>& conflicts) const
{
    conflicts.clear();
    // An empty id list is an error, not an empty answer; conflicts has already been cleared by
    // then.
    CHK_TRUE(kErr, kActivationLogId, inFontIDs.size() != 0, CoreErrorCodes::kInvalidParam);
    TFontInfoMultiMap records;
    CHK_ACT(GetSFontInfo(inFontIDs, records));
    CHK_ACT(FindConflictsAmongRecords(records, bIgnoreActiveFonts, bIncludeDisplayName, conflicts));
    return 0;
}

TUInt32 GFontActivationUtils::FindConflictsAmongRecords(const TFontInfoMultiMap& records, bool bIgnoreActiveFonts,
                                                        bool bIncludeDisplayName,
                                                        std::vector<SConflict>& conflicts) const
{
    conflicts.clear();
    // Only active faces of the records' names can conflict with them.
    TFontInfoMultiMap active;
    CHK_ACT(GetActiveFontSFontInfoNamedAs(records, bIncludeDisplayName, active));

    // The groups as CheckListForConflicts and CheckForActiveConflicts make
    // them, found through indexes instead of a walk over all records per group.
    GRecordIndex pending(records);
    GRecordIndex activeIndex(active);
    // The flag changes only the order inside a group. Membership stays the same, and the active
    // match below is ranked with activity counted in either case.
    bool (*const sortPredicate)(const SFontInfo&, const SFontInfo&) =
        bIgnoreActiveFonts ? &PickBestIgnoreActivePredicate : &PickBestPredicate;
    while (const SFontInfo* pFirst = pending.First())
    {
        const SFontInfo first = *pFirst;
        SConflict conflict;
        // A group forms around its first record and does not grow through its members. Given (A,
        // X), (B, X) and (B, Y) as name and display name, with display names included, the first
        // two form a group and the third starts its own, although it shares B with the second.
        conflict.sortedConflicts =
            pending.Matching(first.postScriptName, first.displayName, bIncludeDisplayName, true);
        // The first record matches its own name, so each pass takes at least one record, and that
        // is what ends the loop.
        CHK_COND(kErr, kActivationLogId, conflict.sortedConflicts.empty(),
                 CoreErrorCodes::kIndexOutOfRange);
        std::sort(conflict.sortedConflicts.begin(), conflict.sortedConflicts.end(), sortPredicate);
        // Active records are not taken, so one active face can be reported for several groups.
        TFontInfoVector activeMatches =
            activeIndex.Matching(first.postScriptName, first.displayName, bIncludeDisplayName, false);
        // The predicate's "less" means better, so the minimum is the best match and no full sort
        // is needed. Without a match activatedConflict keeps its default value.
        if (!activeMatches.empty())
            conflict.activatedConflict =
                *std::min_element(activeMatches.begin(), activeMatches.end(), &PickBestPredicate);
        conflicts.push_back(conflict);
    }
    return 0;
}

TUInt32 GFontActivationUtils::CheckListForConflicts(const std::string& postScriptName,
                                                    const std::string& displayName,
                                                    const TFontInfoMultiMap& input,
                                                    bool bIncludeDisplayName,
                                                    TFontInfoMultiMap& output,
                                                    TFontInfoVector& matches)
{
    // The name arguments must not refer to strings inside matches, which is emptied before they
    // are read.
    matches.clear();
    TFontInfoMultiMap rest;
    for (const auto& entry : input)
    {
        if (MatchesName(entry.second, postScriptName, displayName, bIncludeDisplayName))
            matches.push_back(entry.second);
        else
            rest.insert(rest.end(), entry);
    }
    // The remainder is built apart and swapped in last, so input and output may be the same
    // container.
    output.swap(rest);
    return 0;
}

TUInt32 GFontActivationUtils::CheckForActiveConflicts(const SFontInfo& info,
                                                      const TFontInfoMultiMap& active,
                                                      bool bIncludeDisplayName,
                                                      TFontInfoVector& matches)
{
    // info must not be an element of matches, since this would destroy it before the comparison.
    // The result keeps the key order of active.
    matches.clear();
    for (const auto& entry : active)
        if (MatchesName(entry.second, info.postScriptName, info.displayName, bIncludeDisplayName))
            matches.push_back(entry.second);
    return 0;
}
