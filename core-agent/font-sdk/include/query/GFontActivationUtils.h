#pragma once

// GFontActivationUtils: the font records that activation works from, and the
// rules that rank faces sharing a PostScript name.
//
// A record (SFontInfo) is one face as activation sees it: id, names, type,
// version, location, activation state and the file to hand to the OS. The
// readers fill a caller's container (a multimap by PostScript name, a vector,
// or a map by face id) with one statement each; they are templates so the
// agent compiles them for its own containers. A conflict group (SConflict)
// holds every asked face of one name (or display name), best first, and the
// best already active face of that name.
//
// The ranking (PickBestMatch) prefers, in this order: a face that is not
// missing; an active one (unless active state is ignored); among active ones
// one outside the system folders; the caller's preferred type and foundry;
// OpenType, then PostScript, then TrueType; the foundry "Adobe Systems"; the
// higher version (1.9 above 1.10, 1.5 equal to 1.50); the location (left in
// place for now, vault, Google, web, Typekit); the lower GlyphSeal checksum;
// the lower face id. The two predicates are a strict weak order over any
// records, so sorting with them is always defined.
//
// The class has no state: one shared instance, any number of threads, each
// reading on its own thread's connection. Failures are logged under
// "FontActivation" and returned unchanged.

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontQuery.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GTypes.h"

class GFontActivationUtils
{
public:
    static constexpr TUInt32 kInvalidFontIDs = FM_REGISTERED_ERROR_CODE(GFontActivationUtils, kInvalidFontIDs);
    static constexpr TUInt32 kVersionsEqual = FM_REGISTERED_ERROR_CODE(GFontActivationUtils, kVersionsEqual);

    // Values of the flags of the conflict search.
    static constexpr bool kIgnoreActiveFonts = true;
    static constexpr bool kDontIgnoreActiveFonts = false;
    static constexpr bool kDontIncludeDisplayName = false;

    struct SFontInfo
    {
        TUInt32 fontID = 0;
        TUInt32 activationUserID = 0;  // the user whose activation row this is
        std::string postScriptName;
        std::string foundryName;  // the scanned foundry
        TUInt32 glyphsealChecksum = 0;
        EFontType fontType = kFontType_Invalid;
        std::string version;
        EFontLocationType location = kLocationType_Invalid;
        EPlatformType platformType = kPlatform_None;
        ESystemFontKind systemFontKind = kSystemFontKind_None;
        // Still invalid: the record was never read (the readers always set it).
        EActivationMode mode = kActivationMode_invalid;
        TUInt64 activationToken = 0;
        GFileSystemSpec activationFile;  // the face's main ("dizovari") file
        std::string displayName;
    };

    struct SConflict
    {
        SFontInfo activatedConflict;  // default record when no active face conflicts
        std::vector<SFontInfo> sortedConflicts;  // best first, never empty
    };

    // One face's new activation state, gathered by a piece of activation
    // work and written to the database at its end.
    struct SFontActivationInfo
    {
        TUInt32 fontID = 0;
        TUInt64 activationToken = 0;
        EActivationMode eMode = kActivationMode_invalid;
        bool bBroadcasted = false;  // already reported to clients
    };

    typedef std::multimap<std::string, SFontInfo> TFontInfoMultiMap;
    typedef std::vector<SFontInfo> TFontInfoVector;
    typedef std::map<TUInt32, SFontInfo> TFontInfoMap;
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

    virtual ~GFontActivationUtils();

    // The process-wide instance, made on first use, never destroyed.
    static GFontActivationUtils& GetSharedInstance();
    // The calling thread's connection (schema version checked on opening).
    static TUInt32 GetDatabaseConnection(TDatabasePtr& spDb);

    // The only way the readers get their query: a new default GFontQuery.
    virtual TUInt32 CreateFontQuery(boost::shared_ptr<GFontQuery>& spQuery) const;

    // ---- Readers ----
    // The records of the faces (emptied first). Ids of which no face exists
    // give success and no record; kInvalidFontIDs when records were found
    // for some but not all ids (an id listed twice counts twice), with the
    // records found kept. A face without a scanned foundry has no record.
    template <class TContainer>
    TUInt32 GetSFontInfo(const std::vector<TUInt32>& fontIDs, TContainer& fontInfos) const;
    // Adds the record columns to a query the caller has filtered, runs it
    // without the limit to the logged-in user's libraries (per-user rows
    // stay the logged-in user's in the client modes when bColumnsForUser)
    // and converts its rows (the container is emptied first).
    template <class TContainer>
    static TUInt32 PerformQueryAndGetResults(GFontQuery& query, bool bColumnsForUser,
                                             TContainer& fontInfos);
    // Appends the records of the rows: one per face, from the row of its
    // main file. A NULL in a column other than the file flag, the activation
    // mode, user and token stops the conversion (kNullPointer), the records
    // before it kept.
    template <class TContainer>
    static TUInt32 ConvertResultSetToFontInfos(const GSqliteResultset& rs, TContainer& fontInfos);
    // Multimap: under the PostScript name, after equal ones. Vector:
    // appended. Map: under the face id, replacing.
    static void AddFontInfoToContainer(const SFontInfo& info, TFontInfoMultiMap& fontInfos);
    static void AddFontInfoToContainer(const SFontInfo& info, TFontInfoVector& fontInfos);
    static void AddFontInfoToContainer(const SFontInfo& info, TFontInfoMap& fontInfos);
    // Every face that is activated (smart-set rule "Activated"), in all
    // libraries, by PostScript name.
    TUInt32 GetActiveFontSFontInfo(TFontInfoMultiMap& activeFontInfos) const;
    // The records GetActiveFontSFontInfo gives that share a PostScript name
    // (or, with bIncludeDisplayName, a display name) with one of the
    // records: found through the name index instead of read in full.
    TUInt32 GetActiveFontSFontInfoNamedAs(const TFontInfoMultiMap& records, bool bIncludeDisplayName,
                                          TFontInfoMultiMap& activeFontInfos) const;

    // ---- Ranking ----
    // pickLeft: whether left is the better record. kInvalidParam (pickLeft
    // true) when a record's mode is kActivationMode_invalid. No preferred
    // foundry: empty; no preferred type: kFontType_Invalid.
    static TUInt32 PickBestMatch(const SFontInfo& left, const SFontInfo& right,
                                 bool bIgnoreActiveFonts, bool& pickLeft,
                                 const std::string& preferredFoundry, EFontType preferredType);
    // Sort predicates (true: left first). Unread records (invalid mode) go
    // after every read one, so the order stays strict and weak.
    static bool PickBestPredicate(const SFontInfo& left, const SFontInfo& right);
    static bool PickBestIgnoreActivePredicate(const SFontInfo& left, const SFontInfo& right);
    // 0 with pickLeft set when the versions differ; kVersionsEqual otherwise.
    static TUInt32 PickBestVersion(const std::string& left, const std::string& right, bool& pickLeft);
    // Major, minor and patch; minor and patch are decimal fractions scaled to
    // six places, so 1.5 and 1.50 read the same and 1.10 below 1.9. Always 0.
    static TUInt32 VersionStringToNumber(const std::string& version, int& major, int& minor,
                                         int& patch);

    // ---- Conflicts ----
    // One group per distinct PostScript name of the asked faces (with
    // bIncludeDisplayName, a face whose display name is the first record's
    // joins that group), in byte order of the names; each sorted best first
    // and paired with the best active face of the name. Two statements and
    // O(n log n) work for n records, whatever the number of groups.
    // kInvalidParam for no ids.
    TUInt32 FindConflictsAndSortViaPickBestMatch(const std::vector<TUInt32>& inFontIDs,
                                                 bool bIgnoreActiveFonts, bool bIncludeDisplayName,
                                                 std::vector<SConflict>& conflicts) const;
    // The same over the records read already (GetSFontInfo of the ids).
    TUInt32 FindConflictsAmongRecords(const TFontInfoMultiMap& records, bool bIgnoreActiveFonts,
                                      bool bIncludeDisplayName, std::vector<SConflict>& conflicts) const;
    // Moves the records of the input that match the name (or, with the flag,
    // the display name) into matches, in key order; the others are left in
    // the output (which may be the input). Always 0.
    static TUInt32 CheckListForConflicts(const std::string& postScriptName,
                                         const std::string& displayName,
                                         const TFontInfoMultiMap& input, bool bIncludeDisplayName,
                                         TFontInfoMultiMap& output, TFontInfoVector& matches);
    // The active records that match the record's name (or display name), in
    // key order. Always 0.
    static TUInt32 CheckForActiveConflicts(const SFontInfo& info, const TFontInfoMultiMap& active,
                                           bool bIncludeDisplayName, TFontInfoVector& matches);

protected:
    GFontActivationUtils();

private:
    template <class T>
    friend class GSingleton;

    // The record columns, in order.
    static TUInt32 AddRecordColumns(GFontQuery& query);
    // The record of one row; bMainFile false for a face's other file (the
    // printer file of a PostScript font), which gives no record.
    static TUInt32 ConvertRow(const GSqliteResultset& rs, unsigned int row,
                              const std::string& vaultFolder, SFontInfo& info, bool& bMainFile);
    static TUInt32 GetVaultFolder(std::string& vaultFolder);
};

// ---- Template readers ----

template <class TContainer>
TUInt32 GFontActivationUtils::GetSFontInfo(const std::vector<TUInt32>& fontIDs,
                                           TContainer& fontInfos) const
{
    fontInfos.clear();
    if (fontIDs.empty())
        return 0;
    boost::shared_ptr<GFontQuery> spQuery;
    CHK_ERR(GLogger::kLoggingLevel_Error, "FontActivation", CreateFontQuery(spQuery));
    CHK_NULL(GLogger::kLoggingLevel_Error, "FontActivation", spQuery.get(), CoreErrorCodes::kNullPointer);
    CHK_ERR(GLogger::kLoggingLevel_Error, "FontActivation", spQuery->FontsByIds(fontIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, "FontActivation",
            PerformQueryAndGetResults(*spQuery, true, fontInfos));
    CHK_COND(GLogger::kLoggingLevel_Error, "FontActivation",
             !fontInfos.empty() && fontIDs.size() != fontInfos.size(), kInvalidFontIDs);
    return 0;
}

template <class TContainer>
TUInt32 GFontActivationUtils::PerformQueryAndGetResults(GFontQuery& query, bool bColumnsForUser,
                                                        TContainer& fontInfos)
{
    fontInfos.clear();
    TDatabasePtr spDb;
    CHK_ERR(GLogger::kLoggingLevel_Error, "FontActivation", GetDatabaseConnection(spDb));
    if (!bColumnsForUser)
        query.SetOverrideLimitQueriesToLoggedInUser(true);
    CHK_ERR(GLogger::kLoggingLevel_Error, "FontActivation", AddRecordColumns(query));
    query.SetOverrideLimitQueriesToLoggedInUser(true);
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, "FontActivation", spDb->ExecQuery(query, rs));
    if (rs.GetRowCount() == 0)
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, "FontActivation", ConvertResultSetToFontInfos(rs, fontInfos));
    return 0;
}

template <class TContainer>
TUInt32 GFontActivationUtils::ConvertResultSetToFontInfos(const GSqliteResultset& rs,
                                                          TContainer& fontInfos)
{
    std::string vaultFolder;
    CHK_ERR(GLogger::kLoggingLevel_Error, "FontActivation", GetVaultFolder(vaultFolder));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        SFontInfo info;
        bool bMainFile = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, "FontActivation",
                ConvertRow(rs, row, vaultFolder, info, bMainFile));
        if (bMainFile)
            AddFontInfoToContainer(info, fontInfos);
    }
    return 0;
}
