// What the user may do and where a font belongs: library permissions and
// the user's global permissions from the database, the two library flags
// the account service decides (asked through the agent, kept per library
// until the next replication), the libraries holding a font, and the
// counting queries of the panes.

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

#include <boost/make_shared.hpp>

#include "CoreAgentController.h"

#include "AgentAnswerWatch.h"
#include "CoreErrorCodes.h"
#include "FontListConstants.h"
#include "GFileSystemSpec.h"
#include "GLocalizedStrings.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacade.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "GUtils.h"
#include "GWaitable.h"
#include "HandedOnCall.h"
#include "LibraryProxies.h"
#include "OrchidraFacadeWrapper.h"

// Answers the UI's questions about rights and font counts. Database questions go to the data
// facade, either inside withDataFacade or directly on the one held by facadeWrapper, and the rows
// become dictionaries, flags or numbers. Library flags take another path:
// knownPermissionsForWorkgroup returns the cached entry or sends one request through mAnswerWatch,
// and the three flag getters differ only in what they make of an unknown answer. The cache and the
// set of open requests are shared by the whole process under one mutex.
// tressoryReplicationFinished empties the cache, so the next use asks anew.
const char* const CoreAgentController::kKeyWorkgroupID = "kKeyWorkgroupID";
const char* const CoreAgentController::kKeyWorkgroupName = "kKeyWorkgroupName";
const char* const CoreAgentController::kKeyWorkgroupType = "kKeyWorkgroupType";
const char* const CoreAgentController::kKeyWorkgroupUUID = "kKeyWorkgroupUUID";
const char* const CoreAgentController::kKeyDateAddedToWorkgroup = "kKeyDateAddedToWorkgroup";
const char* const CoreAgentController::kIsServerAdminKey = "kIsServerAdminKey";
const char* const CoreAgentController::kCanViewAllFontsWorkgroup = "kCanViewAllFontsWorkgroup";

namespace
{
// The library permission keys and their columns, compared in this order.
const struct
{
    // Compared as exact text with the key a caller passes, so case and spelling matter.
    const char* key;
    // Holds the getter, not its string: it is called only once a key has matched, so filling this
    // table at start-up does not depend on the column names being ready.
    const std::string& (*column)();
} kPermissionColumns[] = {
    {"kCanApplyKeywordsKey", &GOrchidraColumnID::GetCanApplyKeywordsColumnName},
    {"kCanAddFontsKey", &GOrchidraColumnID::GetCanAddFontsColumnName},
    {"kCanDeleteFontsFromWorkgroupKey", &GOrchidraColumnID::GetCanDeleteFontsColumnName},
    {"kCanExportFontsKey", &GOrchidraColumnID::GetCanExportFontsColumnName},
    {"kCanCreateSharedSetsKey", &GOrchidraColumnID::GetCanCreateSharedSetsColumnName},
    {"kCanCreateServerPermanentlyActiveSetsKey", &GOrchidraColumnID::GetCanCreateServerPermActiveSetsColumnName},
    {"kCanModifyAnySharedSetsKey", &GOrchidraColumnID::GetCanModifyAnySharedSetsColumnName},
    {"kCanModifyStylesListKey", &GOrchidraColumnID::GetCanModStylesListColumnName},
    {"kCanModifyClassificationListKey", &GOrchidraColumnID::GetCanModClassificationsListColumnName},
    {"kCanModifyKeywordListKey", &GOrchidraColumnID::GetCanModKeywordListColumnName},
    {"kCanModifyFoundryListKey", &GOrchidraColumnID::GetCanModFoundryListColumnName},
    {"kCanApplyStylesKey", &GOrchidraColumnID::GetCanApplyStylesColumnName},
    {"kCanApplyClassificationsKey", &GOrchidraColumnID::GetCanApplyClassificationsColumnName},
    {"kCanApplyFoundriesKey", &GOrchidraColumnID::GetCanApplyFoundriesColumnName},
    {"kWorkgroupAdminAuthority", &GOrchidraColumnID::GetIsWorkgroupAdminColumnName},
    {"kCanActivateFontsKey", &GOrchidraColumnID::GetCanActivateFontsColumnName},
};
// A row added or removed without changing this number stops the build.
static_assert(sizeof(kPermissionColumns) / sizeof(kPermissionColumns[0]) == 16, "one row per permission key");

// The placeholder of a new attribute's name; its first label takes the index.
const char* const kNewAttributeLabel = "newattribute";
const char* const kNewAttributeDomain = ".local";
// Also stands for a missing date in the membership records, so changing it alters those as well.
const char* const kNoFontName = "--";

GSqliteQuery::SDataColumnSpec Column(const std::string& identifier)
{
    GSqliteQuery::SDataColumnSpec spec;
    spec.strColumnId = identifier;
    return spec;
}

// The library flags last obtained per library id (its decimal text).
std::mutex sLibraryFlagsLock;
// Both containers are read and written under sLibraryFlagsLock only. They belong to the process,
// not to a controller, so their entries outlast the controller that made them.
std::map<std::string, SWorkgroupPermissions> sLibraryFlags;
// The libraries whose flags are asked for at the moment.
std::set<std::string> sLibraryFlagsAsked;

// A font query of the face ids whose terms must all match.
struct SFaceCountQuery
{
    explicit SFaceCountQuery(const std::vector<GSmartSetQuery::SQueryTerm>& terms)
    {
        (void)query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
        auto conditions = boost::make_shared<GSmartSetQuery>(kFontMatchCriteria_All, true);
        for (const GSmartSetQuery::SQueryTerm& term : terms)
            (void)conditions->AddQueryTerm(term.target, term.queryOperator, term.valueText);
        (void)query.AddSmartSet(conditions);
    }
    GFontQuery query;
};

GSmartSetQuery::SQueryTerm Term(EQueryTarget target, const std::string& value)
{
    return GSmartSetQuery::SQueryTerm(target, kQueryOperator_Matches, value);
}
}  // namespace

// Gives one dictionary for each row of the query. nullopt means the query itself failed; an empty
// vector means it worked and found no library. A row that cannot be read ends the loop with the
// error set, yet the records built before it are still returned, so a caller must look at the
// error as well as at the result.
std::optional<std::vector<GDictionaryPtr>> CoreAgentController::getFontWorkgroupMembershipInfo(TUInt32 fontID,
                                                                                               bool queryLocalOnly,
                                                                                               TError* error)
{
    GSqliteResultset rows;
    TUInt32 err = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            // Empties the result first, so that running the lambda a second time would not add to
            // rows left by an earlier run. The other guarded queries do the same.
            rows.Release();
            return data.GetFontWorkgroupMembershipInfo(rows, fontID, queryLocalOnly);
        });
    if (err != 0)
    {
        SetError(error, err);
        return std::nullopt;
    }
    std::vector<GDictionaryPtr> records;
    for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
    {
        unsigned int id = 0;
        unsigned int type = 0;
        std::string name;
        std::string uuid;
        GDateTime added(SDateTime{});
        // The reads are chained: each runs only while err is 0, so the first failing column
        // decides the code reported and a record is never built from half a row.
        err = rows.GetValue(row, GOrchidraColumnID::GetWorkgroupIdColumnName(), id);
        if (err == 0)
            err = rows.GetValue(row, GOrchidraColumnID::GetWorkgroupNameColumnName(), name);
        if (err == 0)
            err = rows.GetValue(row, GOrchidraColumnID::GetWorkgroupTypeColumnName(), type);
        if (err == 0)
            err = rows.GetValue(row, GOrchidraColumnID::GetWorkgroupUuidColumnName(), uuid);
        if (err == 0)
            err = rows.GetValue(row, GOrchidraColumnID::GetDateAddedColumnName(), added);
        if (err != 0)
        {
            SetError(error, err);
            break;
        }
        GDictionaryPtr record = GDictionary::Make();
        record->Set(kKeyWorkgroupID, GDictValue::Int32(static_cast<TSInt32>(id)));
        record->Set(kKeyWorkgroupName, GDictValue::String(name));
        record->Set(kKeyWorkgroupType, GDictValue::Int32(static_cast<TSInt32>(type)));
        record->Set(kKeyWorkgroupUUID, GDictValue::String(uuid));
        // The date entry has two possible types: a time_point object, or the text "--" when the
        // date is empty or has no conversion to seconds since 1970. Readers must check which one
        // they have.
        TUInt64 seconds = 0;
        if (added.IsEmpty() || added.GetSecondsSince1970(seconds) != 0)
            record->Set(kKeyDateAddedToWorkgroup, GDictValue::String(kNoFontName));
        else
            record->Set(kKeyDateAddedToWorkgroup,
                        GDictValue::Object(std::chrono::system_clock::time_point(std::chrono::seconds(seconds))));
        records.push_back(record);
    }
    return records;
}

// nullptr has two meanings: a failure, which sets the error, or an empty result, which leaves the
// error untouched. A caller who needs to tell them apart must clear its error variable before the
// call.
GDictionaryPtr CoreAgentController::getUserGlobalPermissionsWithError(TError* error)
{
    GSqliteResultset rows;
    const std::vector<GSqliteQuery::SDataColumnSpec> columns = {
        Column(GOrchidraColumnID::GetIsServerAdminColumnName()),
        Column(GOrchidraColumnID::GetCanViewAllFontsWorkgroupColumnName())};
    TUInt32 err = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            rows.Release();
            return data.QueryForUserGlobalPermissions(rows, columns);
        });
    if (err != 0)
    {
        SetError(error, err);
        return nullptr;
    }
    // No row: no logged-in server user.
    if (rows.GetRowCount() == 0)
        return nullptr;
    bool admin = false;
    bool viewAll = false;
    // Read by position: 0 and 1 follow the order of the columns list above, so reordering that
    // list means changing these indexes too.
    err = rows.GetValue(0, 0u, admin);
    if (err == 0)
        err = rows.GetValue(0, 1u, viewAll);
    if (err != 0)
    {
        SetError(error, err);
        return nullptr;
    }
    GDictionaryPtr permissions = GDictionary::Make();
    permissions->Set(kIsServerAdminKey, GDictValue::Bool(admin));
    permissions->Set(kCanViewAllFontsWorkgroup, GDictValue::Bool(viewAll));
    return permissions;
}

// Looks the key up in kPermissionColumns and queries just that column for the library;
// "kCanExportFontsKey", for instance, selects the export column alone. The answer is false unless
// a granted flag was really read, so a failed query, no row and an unreadable value all deny the
// right. Only the failed query sets the error.
bool CoreAgentController::getUserWorkgroupPermissionForKey(const std::string& key, TUInt32 workgroupID, TError* error)
{
    // A key outside the table selects no column, which the database refuses.
    std::vector<GSqliteQuery::SDataColumnSpec> columns;
    for (const auto& permission : kPermissionColumns)
        if (key == permission.key)
        {
            columns.push_back(Column(permission.column()));
            break;
        }
    GSqliteResultset rows;
    const TUInt32 err = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            rows.Release();
            return data.QueryForUserWorkgroupPermissions(rows, columns, workgroupID);
        });
    if (err != 0)
    {
        SetError(error, err);
        return false;
    }
    bool granted = false;
    if (rows.GetRowCount() == 0 || rows.GetValue(0, 0u, granted) != 0)
        return false;
    return granted;
}

// Returns the flags if they are cached or arrive while Ask is waiting, else nullopt for "not known
// yet". The first caller for a library marks it as asked and sends the request; callers arriving
// before the mark is gone get nullopt at once without a second request. A null library is unknown
// too and sends nothing.
std::optional<SWorkgroupPermissions> CoreAgentController::knownPermissionsForWorkgroup(const WorkgroupProxy* workgroup)
{
    if (workgroup == nullptr)
        return std::nullopt;
    const TUInt32 workgroupID = workgroup->coreAgentID();
    const std::string key = std::to_string(workgroupID);
    {
        // Looking in the cache and setting the mark happen under one hold of the lock, so two
        // threads that both miss the entry cannot both send a request. The block ends before Ask
        // because the request takes the same non-recursive mutex to store its answer.
        std::lock_guard<std::mutex> guard(sLibraryFlagsLock);
        const auto cached = sLibraryFlags.find(key);
        if (cached != sLibraryFlags.end())
            return cached->second;
        // The drags ask at every move: one request per library at a time.
        if (!sLibraryFlagsAsked.insert(key).second)
            return std::nullopt;
    }
    // The mark ends with the read, also with one dropped unrun (the
    // controller ending meanwhile): else no later controller of this process
    // would ask for the library again.
    const auto unmark = [key]
    {
        std::lock_guard<std::mutex> guard(sLibraryFlagsLock);
        sLibraryFlagsAsked.erase(key);
    };
    // The request is not held under the lock. One the link gave up on is
    // not kept: the next use asks again. The answer is kept before the mark
    // ends, so that a use in between takes it rather than asking again.
    const auto ask = [this, workgroupID, key, unmark]
    {
        // This may run after the caller has returned, hence the copies of the id and the key; the
        // library pointer is not captured because nothing keeps it alive until then.
        SWorkgroupPermissions asked;
        const TUInt32 code = withTressoryServerFacade([&](GTressoryServerFacade& server)
                                                      { return server.GetWorkgroupPermissions(workgroupID, asked); });
        // Only the timeout is left out of the cache. Any other code stores what the struct holds,
        // so a request that ended with an error also counts as answered until the cache is next
        // cleared.
        if (code != GTimedWaitable::kWaitTimedOutErr)
        {
            std::lock_guard<std::mutex> guard(sLibraryFlagsLock);
            sLibraryFlags[key] = asked;
        }
        unmark();
    };
    const std::string name = GStringUtils::StringReplace(GLocalizedStrings::Get("CommandReadLibraryPermissionsFormat"),
                                                         "%1", workgroup->name());
    // On false the caller goes on without an answer, and a request that ends later still fills the
    // cache for the next use.
    if (!mAnswerWatch->Ask(HandedOnCall(ask, unmark), name))
        return std::nullopt;
    // Even after Ask returns true the entry can be absent, because a timed-out request stores
    // nothing and a replication may have cleared the map in between. The map is therefore searched
    // again instead of assuming a hit.
    std::lock_guard<std::mutex> guard(sLibraryFlagsLock);
    const auto answered = sLibraryFlags.find(key);
    if (answered == sLibraryFlags.end())
        return std::nullopt;
    return answered->second;
}

// Leaves the caller's struct as it was when the flags are unknown, so it should be given its
// fallback values before the call.
void CoreAgentController::getPermissionsForWorkgroup(const WorkgroupProxy* workgroup,
                                                     SWorkgroupPermissions* permissions)
{
    if (permissions == nullptr)
        return;
    if (const std::optional<SWorkgroupPermissions> known = knownPermissionsForWorkgroup(workgroup))
        *permissions = *known;
}

// Unknown counts as not read-only: while the first request is open this answers false, and a later
// call may answer true. Use it where a late answer does no harm.
bool CoreAgentController::workgroupIsReadOnly(const WorkgroupProxy* workgroup)
{
    const std::optional<SWorkgroupPermissions> known = knownPermissionsForWorkgroup(workgroup);
    return known && known->isReadOnly;
}

// Passes "unknown" on as nullopt, unlike workgroupIsReadOnly, so the caller can tell a refusal
// from an answer still to come.
std::optional<bool> CoreAgentController::workgroupCanCollectForOutput(const WorkgroupProxy* workgroup)
{
    const std::optional<SWorkgroupPermissions> known = knownPermissionsForWorkgroup(workgroup);
    if (!known)
        return std::nullopt;
    return known->canCollect;
}

// Drops the flags of all libraries at once. The marks of open requests stay, since each is removed
// by its own request.
void CoreAgentController::tressoryReplicationFinished()
{
    std::lock_guard<std::mutex> guard(sLibraryFlagsLock);
    sLibraryFlags.clear();
}

// Builds a query in which every term must match and counts the rows returned. With guarded set the
// call runs inside withDataFacade; without it the facade is called directly, once. A failure gives
// 0, which a caller cannot tell from a true count of none.
TUInt32 CoreAgentController::CountFaces(const std::vector<GSmartSetQuery::SQueryTerm>& terms, bool guarded)
{
    SFaceCountQuery count(terms);
    GSqliteResultset rows;
    TUInt32 err = 0;
    if (guarded)
        err = withDataFacade(
            [&](GOrchidraDataFacade& data)
            {
                rows.Release();
                return data.QueryForFontData(rows, count.query);
            });
    else
    {
        // The local shared pointer keeps the wrapper alive during the query. A missing wrapper or
        // data facade becomes an error code and so a count of 0.
        const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
        err = wrapper && wrapper->data ? wrapper->data->QueryForFontData(rows, count.query)
                                       : CoreErrorCodes::kNullPointer;
    }
    return err == 0 ? rows.GetRowCount() : 0;
}

TUInt32 CoreAgentController::getCountOfVaultFonts()
{
    return CountFaces({Term(kQueryTarget_FontLocation, GSmartSetQuery::GetStrFont_Vault())}, true);
}

TUInt32 CoreAgentController::getCountOfSystemFonts()
{
    return CountFaces({Term(kQueryTarget_FontLocation, GSmartSetQuery::GetStrSystemFont_AllSystemFonts())}, true);
}

// Both terms must hold, so this count is the part of getCountOfSystemFonts whose activation state
// is active.
TUInt32 CoreAgentController::getCountOfActivatedSystemFonts()
{
    return CountFaces({Term(kQueryTarget_FontLocation, GSmartSetQuery::GetStrSystemFont_AllSystemFonts()),
                       Term(kQueryTarget_ActivationState, GSmartSetQuery::GetStrActivationState_Active())},
                      true);
}

// The type travels as decimal text: type 3 with activeOnly gives the terms "3" and active, without
// it just "3". The call is unguarded, so a failure simply yields 0.
TUInt32 CoreAgentController::fontCountForType(TSInt32 fontType, bool activeOnly)
{
    std::vector<GSmartSetQuery::SQueryTerm> terms = {Term(kQueryTarget_FontType, std::to_string(fontType))};
    if (activeOnly)
        terms.push_back(Term(kQueryTarget_ActivationState, GSmartSetQuery::GetStrActivationState_Active()));
    return CountFaces(terms, false);
}

// Counts rows whose lock column reads false, not distinct names: an unlocked style that comes back
// in three rows adds 3. The three attribute counts that call it differ only in the pair of columns
// they pass. Any failure, including a missing facade, gives 0.
TUInt32 CoreAgentController::CountUnlockedAttributes(const std::string& nameColumn, const std::string& lockColumn)
{
    GFontQuery query;
    GSqliteResultset rows;
    TUInt32 err = query.AddColumn(nameColumn);
    if (err == 0)
        err = query.AddColumn(lockColumn);
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    if (err == 0)
        err = wrapper && wrapper->data ? wrapper->data->QueryForFontData(rows, query) : CoreErrorCodes::kNullPointer;
    if (err != 0)
        return 0;
    TUInt32 count = 0;
    for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
    {
        // Starts as locked, so a row counts only after an explicit false has been read.
        bool locked = true;
        // A face without an assigned attribute gives an empty row.
        if (rows.GetValue(row, lockColumn, locked) == 0 && !locked)
            ++count;
    }
    return count;
}

// Here the database does the counting, and unlike in the neighbouring counts a failure is passed
// to OrchidraErrors before 0 is returned.
TUInt32 CoreAgentController::assignedCustomKeywordCount()
{
    TUInt32 count = 0;
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    const TUInt32 err = wrapper && wrapper->data ? wrapper->data->GetCountOfKeywordsAssignedToFonts(count)
                                                 : CoreErrorCodes::kNullPointer;
    if (err == 0)
        return count;
    (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(OrchidraErrors::createCoreAgentErrorWithCode(err));
    return 0;
}

TUInt32 CoreAgentController::assignedCustomStyleCount()
{
    return CountUnlockedAttributes(GOrchidraColumnID::GetFontStyleColumnName(),
                                   GOrchidraColumnID::GetStyleIsLockedColumnName());
}

TUInt32 CoreAgentController::assignedCustomFoundryCount()
{
    return CountUnlockedAttributes(GOrchidraColumnID::GetFoundryColumnName(),
                                   GOrchidraColumnID::GetFoundryIsLockedColumnName());
}

TUInt32 CoreAgentController::assignedCustomClassificationCount()
{
    return CountUnlockedAttributes(GOrchidraColumnID::GetClassificationColumnName(),
                                   GOrchidraColumnID::GetClassificationIsLockedColumnName());
}

// Picks one row at random among the fonts matching type 0 and returns the last component of its
// path, so repeated calls may name different files. Without a match, or after any failure, the
// result is "--".
std::string CoreAgentController::unknownFontName()
{
    GFontQuery query;
    GSqliteResultset rows;
    TUInt32 err = query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
    if (err == 0)
        err = query.AddColumn(GOrchidraColumnID::GetLocalPathColumnName());
    auto unknown = boost::make_shared<GSmartSetQuery>();
    (void)unknown->AddQueryTerm(kQueryTarget_FontType, kQueryOperator_Matches, "0");
    if (err == 0)
        err = query.AddSmartSet(unknown);
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    if (err == 0)
        err = wrapper && wrapper->data ? wrapper->data->QueryForFontData(rows, query) : CoreErrorCodes::kNullPointer;
    if (err != 0 || rows.GetRowCount() == 0)
        return kNoFontName;
    // Relies on the check for no rows above: an unsigned count of 0 less 1 would wrap round to a
    // huge row number.
    const unsigned int row = GUtils::RandomInteger(rows.GetRowCount() - 1, 0);
    std::string path;
    if (rows.GetValue(row, GOrchidraColumnID::GetLocalPathColumnName(), path) != 0)
        return kNoFontName;
    return GFileSystemSpec::GetLastPathComponent(path);
}

// Index 0 adds no number: 0 gives "newattribute.local" and 3 gives "newattribute3.local". The name
// is lower-cased as a whole, which keeps the result in lower case even if the constants change.
// Whether the name is already taken is not checked here.
std::string CoreAgentController::getNewAttributeNameWithIndex(TUInt32 index)
{
    std::string name = kNewAttributeLabel;
    if (index > 0)
        name += std::to_string(index);
    name += kNewAttributeDomain;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

std::vector<std::string> CoreAgentController::getTopFoundries(TUInt32 count)
{
    GFontQuery query;
    GSqliteResultset rows;
    TUInt32 err = query.AddColumn(GOrchidraColumnID::GetScannedFoundryColumnName());
    if (err == 0)
        err = query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
    if (err == 0)
        err = query.AddSmartSet(boost::make_shared<GSmartSetQuery>());
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    if (err == 0)
        err = wrapper && wrapper->data ? wrapper->data->QueryForFontData(rows, query) : CoreErrorCodes::kNullPointer;
    if (err != 0)
        return {};
    // An ordered map, so the names start out in alphabetical order, which later settles ties.
    std::map<std::string, TUInt32> faces;
    for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
    {
        std::string name;
        if (rows.GetValue(row, GOrchidraColumnID::GetFoundryColumnName(), name) == 0)
            ++faces[name];
    }
    std::vector<std::pair<std::string, TUInt32>> byCount(faces.begin(), faces.end());
    // The sort has to be stable to keep that order among equal counts: A 5, B 9, C 5 becomes B, A,
    // C, and a limit of 2 returns B and A.
    std::stable_sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> top;
    // Stops at whichever ends first, so fewer names than asked for come back when there are not
    // enough, and a count of 0 gives an empty list.
    for (size_t index = 0; index < byCount.size() && top.size() < count; ++index)
        top.push_back(byCount[index].first);
    return top;
}
