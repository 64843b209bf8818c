// Library and set items from the font database: every library with its font
// count and set trees, one library refreshed, the sets of a library as
// trees, and the localized names of the built-in libraries and system-font
// sets. Set trees are built in two passes over one result, parents found
// through dictionaries keyed by set id, so no order between parent and
// child rows is needed.

#include <mutex>

#include "CoreAgentController.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GColumnValue.h"
#include "GBuiltInNames.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GLocalizedStrings.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacade.h"
#include "IMainWindowContext.h"
#include "LibraryProxies.h"
#include "OrchidraFacadeWrapper.h"

namespace
{
const char* const kLogId = "AgentInterface";
const char* const kCanActivateFontsKey = "kCanActivateFontsKey";
// Used in two ways: as a localization key, and as the literal text that localizedWorkgroupName
// searches for inside a library's name. A change must suit both uses.
const char* const kPersonalWorkgroup = "Personal Workgroup";
// Takes the place of kWorkgroupType_Global in a proxy when PreviewTypeIfNoActivation finds no
// activation permission. It lives in the items; nothing here writes it to the database.
constexpr TSInt32 kWorkgroupType_Preview = 100;

typedef GSqliteQuery::SDataColumnSpec TColumnSpec;

// Fields of the spec other than the identifier and the sorting keep their defaults.
TColumnSpec Column(const std::string& identifier, GSqliteQuery::ESortOption sort = GSqliteQuery::eNoSorting)
{
    TColumnSpec spec;
    spec.strColumnId = identifier;
    spec.eSort = sort;
    return spec;
}

// buildSetProxyFromResultSet reads each of these columns by identifier, so a column it needs must
// be listed here, while no read depends on the order of the list. The ascending name is the only
// sorting asked for, and it is what gives siblings their order in the trees.
std::vector<TColumnSpec> SetColumns()
{
    return {Column(GOrchidraColumnID::GetSetNameColumnName(), GSqliteQuery::eAscending),
            Column(GOrchidraColumnID::GetSetIdColumnName()),
            Column(GOrchidraColumnID::GetSetWorkgroupIdColumnName()),
            Column(GOrchidraColumnID::GetSetTypeColumnName()),
            Column(GOrchidraColumnID::GetSetCreatedByColumnName()),
            Column(GOrchidraColumnID::GetSetCreationDateColumnName()),
            Column(GOrchidraColumnID::GetSetFontCountColumnName()),
            Column(GOrchidraColumnID::GetSetPermActiveFontCountColumnName()),
            Column(GOrchidraColumnID::GetSetTempActiveFontCountColumnName()),
            Column(GOrchidraColumnID::GetSetIsServerPermActiveColumnName()),
            Column(GOrchidraColumnID::GetSetParentSetIdColumnName()),
            Column(GOrchidraColumnID::GetAppIdentifierColumnName())};
}

// The names that change in the items only, by library type; the local
// personal library is renamed in the database (see below).
const struct
{
    // A type may appear only once: updateWorkgroupNameToTheLocalizedNameIfNeeded runs through the
    // whole table, so the last match would win there, while localizedWorkgroupName returns at the
    // first.
    TSInt32 type;
    const char* key;
} kBuiltInLibraryNames[] = {
    {kWorkgroupType_AllServerFonts, "All Server Fonts"},
    {kWorkgroupType_Personal, kPersonalWorkgroup},
    {kWorkgroupType_System, "System Fonts"},
    // The GUI lists this type as "My Fonts".
    {kWorkgroupType_WorkgroupAdmin, "My Fonts"},
    {kWorkgroupType_MasterGoogle, "Google Library (LOCALIZE ME)"},
    {kWorkgroupType_Typekit, "Typekit Library (LOCALIZE ME)"},
};

// The system-font set types 2 to 6 and their localization keys.
const char* const kSystemSetNames[] = {"LOCALIZE ME - Other", "LOCALIZE ME - User", "LOCALIZE ME - Local",
                                       "LOCALIZE ME - Network", "LOCALIZE ME - System"};
// Index 0 of kSystemSetNames belongs to this type, so type 4 takes entry 4 - 2 = 2, "LOCALIZE ME -
// Local". The array, this value and the count of 5 in buildSetProxyFromResultSet must change
// together.
constexpr TUInt32 kFirstSystemSetType = 2;

// The SDK's names of built-in libraries and their localization keys.
const struct
{
    // A plain function pointer, so the names are fetched when LibraryNames runs and not during
    // static initialization. The lambda in the first entry converts to it because it captures
    // nothing.
    std::string (*name)();
    const char* key;
} kLibraryNameKeys[] = {
    {[] { return GFontQuery::GetMultipleWorkgroupsName(); }, "Multiple"},
    {&GFontManagerConstants::GetSystemFontsWorkgroupNameStr, "System Fonts"},
    {&GFontManagerConstants::GetAllServerFontsWorkgroupNameStr, "All Server Fonts"},
    {&GFontManagerConstants::GetMyFontsWorkgroupNameStr, "My Fonts"},
    {&GFontManagerConstants::GetLocalPersonalWorkgroupNameStr, "Local Personal Workgroup"},
    // Until the default library is stored renamed, its key is all a font's row holds.
    {&GFontManagerConstants::GetDefaultLibraryNameStr, "Font Library"},
    {&GFontManagerConstants::GetMasterFontLibraryWorkgroupNameStr, "Master Font Library (LOCALIZE ME)"},
    {&GFontManagerConstants::GetGoogleMasterFontLibraryWorkgroupNameStr, "Google Library (LOCALIZE ME)"},
    {&GFontManagerConstants::GetTypekitMasterFontLibraryWorkgroupNameStr, "Typekit Library (LOCALIZE ME)"},
};
constexpr size_t kLibraryNameCount = sizeof(kLibraryNameKeys) / sizeof(kLibraryNameKeys[0]);
// An entry added or removed stops the build until the number here is changed too.
static_assert(kLibraryNameCount == 9, "the nine built-in library names");

// Entry n holds the name fetched by entry n of kLibraryNameKeys; localizedWorkgroupNameForString
// relies on the shared index to get from a matching name to its key.
typedef std::array<std::string, kLibraryNameCount> TLibraryNames;
std::mutex sLibraryNamesLock;
// Null until first use and again after releaseLocalizedWorkgroupNames. It is read and replaced
// only under sLibraryNamesLock; the array it points to is const and is not altered once published
// here.
std::shared_ptr<const TLibraryNames> sLibraryNames;

// Made on first use, also when several threads come first at once.
std::shared_ptr<const TLibraryNames> LibraryNames()
{
    // Held while the names are fetched, so a thread arriving meanwhile waits and finds them ready.
    // std::mutex is not recursive: a name function must not call back into LibraryNames.
    std::lock_guard<std::mutex> guard(sLibraryNamesLock);
    if (!sLibraryNames)
    {
        auto names = std::make_shared<TLibraryNames>();
        for (size_t index = 0; index < kLibraryNameCount; ++index)
            (*names)[index] = kLibraryNameKeys[index].name();
        // Stored only when every name is in, so an exception on the way leaves the pointer null
        // and the next call starts over.
        sLibraryNames = names;
    }
    // The copy shares ownership, so a caller can go on reading its array after
    // releaseLocalizedWorkgroupNames has dropped the shared pointer.
    return sLibraryNames;
}

// A built-in library's name as shown: its translation, else the English
// name of its stored key.
std::string ShownLibraryName(const char* key)
{
    // A result equal to the key is taken to mean that no translation exists; the key then goes
    // through GBuiltInNames for its display name.
    const std::string translated = GLocalizedStrings::Get(key);
    return translated == key ? GBuiltInNames::GetDisplayName(translated) : translated;
}

// The status of the conversion is dropped, so a date that writes no seconds comes out as 0. The
// callers here test IsEmpty first and pass on no empty date.
TUInt64 SecondsOf(const GDateTime& date)
{
    TUInt64 seconds = 0;
    (void)date.GetSecondsSince1970(seconds);
    return seconds;
}

// Reads one typed cell by column identifier, then hands it to the setter.
template <typename T, typename FSet>
TUInt32 ReadInto(const GSqliteResultset& rows, unsigned int row, const std::string& column, FSet set)
{
    // Each read begins with the type's own start value and not with the field's present content;
    // the setter gets the value only after the read has passed the check.
    T value = GetColumnStartValue<T>();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rows.GetValue(row, column, value));
    set(value);
    return 0;
}
}  // namespace

// Shared by the full listing and the refresh of one library, which both read these columns through
// ReadWorkgroupColumns. A column added to that switch has to be requested here as well, or its
// read has nothing to find.
void CoreAgentController::addWorkgroupColumnsToColumnSpecification(std::vector<GSqliteQuery::SDataColumnSpec>& columns)
{
    // The two sorted columns come first, type before name, so libraries are grouped by type and
    // ordered by name within it. It is the stored name that sorts; translations are put in after
    // the query and move no row.
    columns.push_back(Column(GOrchidraColumnID::GetWorkgroupTypeColumnName(), GSqliteQuery::eAscending));
    columns.push_back(Column(GOrchidraColumnID::GetWorkgroupNameColumnName(), GSqliteQuery::eAscending));
    // The loop takes addresses, which works because the getters return references; a getter
    // returning its string by value would not compile here.
    for (const std::string* id :
         {&GOrchidraColumnID::GetWorkgroupIdColumnName(), &GOrchidraColumnID::GetWorkgroupUuidColumnName(),
          &GOrchidraColumnID::GetWorkgroupCreatedByColumnName(),
          &GOrchidraColumnID::GetWorkgroupCreationDateColumnName(),
          &GOrchidraColumnID::GetWorkgroupModifiedByColumnName(),
          &GOrchidraColumnID::GetWorkgroupModificationDateColumnName()})
        columns.push_back(Column(*id));
}

// All or nothing: the first library whose row, font count or sets cannot be read ends the call
// with nullopt and discards those already built. Three libraries cost one library query, three
// font counts and three set listings. The caller's error must arrive clear, since it is tested
// after each step and an old failure would stop the first row.
std::optional<std::vector<std::shared_ptr<WorkgroupProxy>>> CoreAgentController::getListOfWorkgroupsWithError(
    TError* error)
{
    TError local;
    // A caller may pass no error object, but the steps below need one:
    // buildWorkgroupProxyFromResultSet returns null without it, and it is how a failed font count
    // or set listing shows.
    TError& failure = error != nullptr ? *error : local;
    std::vector<GSqliteQuery::SDataColumnSpec> columns;
    addWorkgroupColumnsToColumnSpecification(columns);
    GSqliteResultset rows;
    const TUInt32 err = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            // Emptied inside the lambda, so that each run of it starts from an empty result should
            // withDataFacade call it more than once. The other queries here that keep their rows
            // outside the lambda do the same.
            rows.Release();
            return data.GetAllWorkgroups(rows, columns, false);
        });
    if (err != 0)
    {
        SetError(&failure, err);
        return std::nullopt;
    }
    std::vector<std::shared_ptr<WorkgroupProxy>> workgroups;
    for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
    {
        const std::shared_ptr<WorkgroupProxy> workgroup = buildWorkgroupProxyFromResultSet(rows, row, &failure);
        if (failure || !workgroup)
            return std::nullopt;
        workgroup->setFontCount(getCountOfFontsInWorkgroupWithID(workgroup->workgroupID(), &failure));
        if (failure)
            return std::nullopt;
        TSetList sets;
        TSetList appSets;
        (void)getSetsInWorkgroup(workgroup->workgroupID(), &failure, &sets, &appSets, nullptr, nullptr);
        // The error object decides; the bool returned by getSetsInWorkgroup is ignored.
        if (failure)
            return std::nullopt;
        // The lists hold top-level sets only; deeper ones hang below their parents.
        workgroup->setStaticSetsInWorkgroup(sets);
        workgroup->setAppSetsInWorkgroup(appSets);
        workgroups.push_back(workgroup);
    }
    return workgroups;
}

// Turns one row into a new item, or gives null with the error set. Without an error object nothing
// is read. The localization step at the end may also write: a local personal library still under
// the default name is renamed in the database.
std::shared_ptr<WorkgroupProxy> CoreAgentController::buildWorkgroupProxyFromResultSet(const GSqliteResultset& rows,
                                                                                      unsigned int row, TError* error)
{
    if (error == nullptr)
        return nullptr;
    auto workgroup = std::make_shared<WorkgroupProxy>();
    const TUInt32 err =
        ReadWorkgroupColumns(rows, row, *workgroup,
                             {kWorkgroupName, kWorkgroupId, kWorkgroupUuid, kWorkgroupType, kWorkgroupCreatedBy,
                              kWorkgroupCreated, kWorkgroupModifiedBy, kWorkgroupModified});
    if (err != 0)
    {
        SetError(error, err);
        return nullptr;
    }
    (void)updateWorkgroupNameToTheLocalizedNameIfNeeded(*workgroup);
    return workgroup;
}

// Fills a proxy in place and returns the first error code, or 0. After a failure the proxy holds a
// mix of new and old fields, which buildWorkgroupProxyFromResultSet throws away but a refreshed
// library keeps. Each case pairs one column with one setter; a new EWorkgroupColumn value needs
// its own case, or it passes with err still 0 and nothing read.
TUInt32 CoreAgentController::ReadWorkgroupColumns(const GSqliteResultset& rows, unsigned int row, WorkgroupProxy& w,
                                                  std::initializer_list<EWorkgroupColumn> order)
{
    // Read in the caller's order: the first failing read ends it, the fields
    // before it keep what they read.
    for (const EWorkgroupColumn column : order)
    {
        TUInt32 err = 0;
        switch (column)
        {
            case kWorkgroupName:
                err = ReadInto<std::string>(rows, row, GOrchidraColumnID::GetWorkgroupNameColumnName(),
                                            [&](const std::string& v) { w.setName(v); });
                break;
            case kWorkgroupId:
                err = ReadInto<unsigned int>(rows, row, GOrchidraColumnID::GetWorkgroupIdColumnName(),
                                             [&](unsigned int v) { w.setWorkgroupID(v); });
                break;
            case kWorkgroupUuid:
                err = ReadInto<std::string>(rows, row, GOrchidraColumnID::GetWorkgroupUuidColumnName(),
                                            [&](const std::string& v) { w.setServerAssignedUUID(v); });
                break;
            // PreviewTypeIfNoActivation looks up the permission by the proxy's id, so an order
            // list must name kWorkgroupId before kWorkgroupType. In the other order a new proxy
            // would be asked about under an id not yet read.
            case kWorkgroupType:
                err = ReadInto<unsigned int>(rows, row, GOrchidraColumnID::GetWorkgroupTypeColumnName(),
                                             [&](unsigned int v)
                                             { w.setWorkgroupType(PreviewTypeIfNoActivation(w, v)); });
                break;
            case kWorkgroupCreatedBy:
                err = ReadInto<std::string>(rows, row, GOrchidraColumnID::GetWorkgroupCreatedByColumnName(),
                                            [&](const std::string& v) { w.setCreatedBy(v); });
                break;
            // An empty date leaves the field alone instead of storing 0, so a refreshed proxy
            // keeps the date it had. The modification date below follows the same rule.
            case kWorkgroupCreated:
                err = ReadInto<GDateTime>(rows, row, GOrchidraColumnID::GetWorkgroupCreationDateColumnName(),
                                          [&](const GDateTime& v)
                                          {
                                              if (!v.IsEmpty())
                                                  w.setCreatedDate(SecondsOf(v));
                                          });
                break;
            case kWorkgroupModifiedBy:
                err = ReadInto<std::string>(rows, row, GOrchidraColumnID::GetWorkgroupModifiedByColumnName(),
                                            [&](const std::string& v) { w.setModifiedBy(v); });
                break;
            case kWorkgroupModified:
                err = ReadInto<GDateTime>(rows, row, GOrchidraColumnID::GetWorkgroupModificationDateColumnName(),
                                          [&](const GDateTime& v)
                                          {
                                              if (!v.IsEmpty())
                                                  w.setModifiedDate(SecondsOf(v));
                                          });
                break;
        }
        if (err != 0)
            return err;
    }
    return 0;
}

// The type test comes first, so the permission is asked for global libraries only. A global
// library without the permission yields 100; with it, or for another type, the value is passed
// through as read. The proxy's id must be set before the call.
TSInt32 CoreAgentController::PreviewTypeIfNoActivation(const WorkgroupProxy& workgroup, TUInt32 type)
{
    // A global library the user may not activate fonts in is shown for
    // previews only; a failed question counts as a refusal.
    if (type == kWorkgroupType_Global &&
        !getUserWorkgroupPermissionForKey(kCanActivateFontsKey, workgroup.workgroupID(), nullptr))
        return kWorkgroupType_Preview;
    return static_cast<TSInt32>(type);
}

// Refreshes the caller's object in place, so whoever shares the pointer sees the new values. The
// font count and the set trees are not touched; updateStaticSetsAppSetsInWorkgroup reloads the
// sets. A null library or error object ends it before any query.
bool CoreAgentController::fillInWorkgroupInformationForWorkgroupProxy(WorkgroupProxy* workgroup, TError* error)
{
    if (workgroup == nullptr || error == nullptr)
        return false;
    std::vector<GSqliteQuery::SDataColumnSpec> columns;
    addWorkgroupColumnsToColumnSpecification(columns);
    GSqliteResultset rows;
    TUInt32 err = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            rows.Release();
            return data.GetWorkgroupDataByIDs(rows, {workgroup->workgroupID()}, columns);
        });
    // The row is read only if the query succeeded, so the one check that follows covers both
    // steps. The query names a single id, hence row 0.
    if (err == 0)
        err = ReadWorkgroupColumns(rows, 0, *workgroup,
                                   {kWorkgroupId, kWorkgroupUuid, kWorkgroupName, kWorkgroupType, kWorkgroupCreatedBy,
                                    kWorkgroupCreated, kWorkgroupModifiedBy, kWorkgroupModified});
    if (err != 0)
    {
        SetError(error, err);
        return false;
    }
    (void)updateWorkgroupNameToTheLocalizedNameIfNeeded(*workgroup);
    return false;
}

// Works on a proxy whose type, id and name are already read. Types in kBuiltInLibraryNames get a
// new name in the proxy alone, a local personal library may also be renamed in the database, and
// other types keep their name.
bool CoreAgentController::updateWorkgroupNameToTheLocalizedNameIfNeeded(WorkgroupProxy& workgroup)
{
    const TSInt32 type = workgroup.workgroupType();
    if (type == kWorkgroupType_LocalPersonal)
    {
        // This test limits the rename: afterwards the stored name is the translation, and as long
        // as that differs from the default name, later loads return here. A name that the user has
        // chosen is kept by the same test.
        if (workgroup.name() != GFontManagerConstants::GetDefaultLibraryNameStr())
            return true;
        // The default library's name is stored localized, once.
        workgroup.setName(GLocalizedStrings::Get("Font Library"));
        // A separate error object keeps a failed rename out of the caller's error, so the library
        // is still listed, under its translated name.
        TError renameError;
        // The item stays the caller's; the rename only reads it.
        (void)renameLibrary(std::shared_ptr<WorkgroupProxy>(std::shared_ptr<WorkgroupProxy>(), &workgroup),
                            &renameError);
        return OrchidraErrors::sharedInstance()->shouldStopErrorAlert(renameError);
    }
    for (const auto& entry : kBuiltInLibraryNames)
        if (entry.type == type)
            workgroup.setName(ShownLibraryName(entry.key));
    return true;
}

// Works from the name alone, for text that comes without a library type. Only an exact match of
// the whole string counts, and the first match in table order wins; any other name comes back
// unchanged.
std::string CoreAgentController::localizedWorkgroupNameForString(const std::string& name)
{
    // Taken once, so the loop compares against one array even if another thread releases the names
    // meanwhile.
    const std::shared_ptr<const TLibraryNames> names = LibraryNames();
    for (size_t index = 0; index < kLibraryNameCount; ++index)
        if (name == (*names)[index])
            return ShownLibraryName(kLibraryNameKeys[index].key);
    return name;
}

// What is dropped are the SDK names used for matching; translations are looked up again on each
// call and are not kept here. The next LibraryNames call builds the array anew.
void CoreAgentController::releaseLocalizedWorkgroupNames()
{
    std::lock_guard<std::mutex> guard(sLibraryNamesLock);
    sLibraryNames.reset();
}

// Chooses by type and falls back on the given name, unlike localizedWorkgroupNameForString, which
// has only the name to go by. It returns a string and changes neither an item nor the database.
std::string CoreAgentController::localizedWorkgroupName(const std::string& name, TSInt32 type)
{
    if (type == kWorkgroupType_Personal)
    {
        // Without a main window the user counts as no administrator and gets the plain
        // translation; the name passed in is then not used.
        const std::shared_ptr<IMainWindowContext> context = GMainWindowContext::Get();
        if (!context || !context->userGlobalPermissionForKey(kIsServerAdminKey))
            return GLocalizedStrings::Get(kPersonalWorkgroup);
        // An administrator sees every user's personal library by its name.
        const std::string localized = GLocalizedStrings::Get(kPersonalWorkgroup);
        std::string result = name;
        // The search goes on behind the inserted text, not at the match, or a translation
        // containing the literal would be replaced without end. If the translation equals the
        // 18-character literal, a match at 0 moves the next search to 18. Text around the literal,
        // such as a user's name, stays as it is.
        const std::string literal = kPersonalWorkgroup;
        for (size_t at = result.find(literal); at != std::string::npos;
             at = result.find(literal, at + localized.size()))
            result.replace(at, literal.size(), localized);
        return result;
    }
    for (const auto& entry : kBuiltInLibraryNames)
        if (entry.type == type)
            return ShownLibraryName(entry.key);
    return name;
}

// Loads the sets of one library in one query and gives out up to four views of the same objects:
// the lists hold top-level sets with their children attached, the dictionaries hold sets of every
// level by id. An output that is not wanted may be null. Callers in this class tell success from
// failure by the error object.
bool CoreAgentController::getSetsInWorkgroup(TUInt32 workgroupID, TError* error, TSetList* sets, TSetList* appSets,
                                             TSetDictionary* setsDictionary, TSetDictionary* appSetsDictionary)
{
    TSetList topSets;
    TSetList topAppSets;
    GSqliteResultset rows;
    const std::vector<TColumnSpec> columns = SetColumns();
    const TUInt32 err = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            rows.Release();
            return data.QueryForSetData(rows, {workgroupID}, columns);
        });
    if (err != 0)
    {
        SetError(error, err);
        if (sets != nullptr)
            sets->clear();
        if (appSets != nullptr)
            appSets->clear();
        return false;
    }

    // Static and app sets are kept apart because callers receive them apart, yet a parent is
    // searched for in both dictionaries.
    TSetDictionary staticByID;
    TSetDictionary appByID;
    TSetList all;
    all.reserve(rows.GetRowCount());
    for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
    {
        // Each row gets its own error object, because the caller's may be null. A failed row that
        // brings no reason is reported as kError.
        TError failure;
        const std::shared_ptr<SetProxy> set = buildSetProxyFromResultSet(rows, row, &failure);
        // A set row that cannot be read ends the listing, as a library row does.
        if (!set)
        {
            if (error != nullptr)
                *error = failure ? failure : OrchidraErrors::createCoreAgentErrorWithCode(CoreErrorCodes::kError);
            return false;
        }
        (set->isAppSet() ? appByID : staticByID)[set->coreAgentID()] = set;
        // Keeps the rows in query order, sorted by stored name, and the second pass hands them on
        // in that order to the top lists and to addChildSet. Translated names of system sets do
        // not change it.
        all.push_back(set);
    }
    // Second pass, when every id is known. Take the rows 7 with parent 3, then 3 with parent 0:
    // the first pass records both, then 7 is added to 3 as a child and 3 goes to the top list.
    for (const std::shared_ptr<SetProxy>& set : all)
    {
        // Parent id 0 marks a top-level set.
        if (set->parentSetID() == 0)
        {
            (set->isAppSet() ? topAppSets : topSets).push_back(set);
            continue;
        }
        // The parent found, whatever its kind; an orphan joins no tree.
        for (const TSetDictionary* parents : {&staticByID, &appByID})
            if (const auto parent = parents->find(set->parentSetID()); parent != parents->end())
            {
                // A set whose parent is in neither dictionary never gets here, but it stays in its
                // own dictionary, so getSetProxyWithCoreAgentID still finds it.
                parent->second->addChildSet(set);
                break;
            }
    }
    // Needs the finished trees: inside the loop above, a state could be computed before children
    // from later rows were attached.
    for (const std::shared_ptr<SetProxy>& set : all)
        set->calculateSetActivationState();
    // The outputs are written only at the end, so a row that fails to read leaves them as they
    // were passed in; a failed query, in contrast, empties the two lists.
    if (sets != nullptr)
        *sets = topSets;
    if (appSets != nullptr)
        *appSets = topAppSets;
    if (setsDictionary != nullptr)
        *setsDictionary = staticByID;
    if (appSetsDictionary != nullptr)
        *appSetsDictionary = appByID;
    return false;
}

// Loads the whole library to find one set, which therefore comes with its children attached. Null
// with a clear error means there is no such set; null with the error set means the load failed. A
// null error object gives null without a query.
std::shared_ptr<SetProxy> CoreAgentController::getSetProxyWithCoreAgentID(TUInt32 setID, TUInt32 workgroupID,
                                                                          TError* error)
{
    if (error == nullptr)
        return nullptr;
    TSetDictionary sets;
    TSetDictionary appSets;
    (void)getSetsInWorkgroup(workgroupID, error, nullptr, nullptr, &sets, &appSets);
    if (*error)
        return nullptr;
    if (const auto found = sets.find(setID); found != sets.end())
        return found->second;
    if (const auto found = appSets.find(setID); found != appSets.end())
        return found->second;
    return nullptr;
}

// Gives a fully read set or null; unlike a refreshed library, a half-read set is not handed out.
// GetColumnValue signals a failed cell by throwing its TUInt32 code, so the setters follow one
// another without checks and the handler at the end serves them all. Exceptions of other types
// pass through.
std::shared_ptr<SetProxy> CoreAgentController::buildSetProxyFromResultSet(const GSqliteResultset& rows,
                                                                          unsigned int row, TError* error)
{
    auto set = std::make_shared<SetProxy>();
    set->setLoadedFromDatabase(true);
    try
    {
        set->setName(GetColumnValue<std::string>(rows, row, GOrchidraColumnID::GetSetNameColumnName()));
        set->setCoreAgentID(GetColumnValue<unsigned int>(rows, row, GOrchidraColumnID::GetSetIdColumnName()));
        set->setParentWorkgroupID(
            GetColumnValue<unsigned int>(rows, row, GOrchidraColumnID::GetSetWorkgroupIdColumnName()));
        const TUInt32 type = GetColumnValue<unsigned int>(rows, row, GOrchidraColumnID::GetSetTypeColumnName());
        set->setSetType(static_cast<TSInt32>(type));
        // Lets types 2 to 6 through. The lower bound also keeps the unsigned subtraction below
        // from wrapping round for types 0 and 1, which would index far past the array.
        if (type >= kFirstSystemSetType && type < kFirstSystemSetType + 5)
        {
            const std::string localized = GLocalizedStrings::Get(kSystemSetNames[type - kFirstSystemSetType]);
            // An empty translation leaves the name read from the row in place.
            if (!localized.empty())
                set->setName(localized);
        }
        set->setCreatedBy(GetColumnValue<std::string>(rows, row, GOrchidraColumnID::GetSetCreatedByColumnName()));
        const GDateTime created =
            GetColumnValue<GDateTime>(rows, row, GOrchidraColumnID::GetSetCreationDateColumnName());
        if (!created.IsEmpty())
            set->setCreatedDate(SecondsOf(created));
        set->setFontCount(GetColumnValue<unsigned int>(rows, row, GOrchidraColumnID::GetSetFontCountColumnName()));
        set->setParentSetID(GetColumnValue<unsigned int>(rows, row, GOrchidraColumnID::GetSetParentSetIdColumnName()));
        set->setServerPermActiveFlag(
            GetColumnValue<bool>(rows, row, GOrchidraColumnID::GetSetIsServerPermActiveColumnName()));
        set->setPermActive(
            GetColumnValue<unsigned int>(rows, row, GOrchidraColumnID::GetSetPermActiveFontCountColumnName()));
        set->setTempActive(
            GetColumnValue<unsigned int>(rows, row, GOrchidraColumnID::GetSetTempActiveFontCountColumnName()));
        set->setAppIdentifier(GetColumnValue<std::string>(rows, row, GOrchidraColumnID::GetAppIdentifierColumnName()));
    }
    catch (TUInt32 code)
    {
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, code);
        SetError(error, code);
        return nullptr;
    }
    return set;
}

// Reloads the trees of one library in place. Both lists are replaced together and only after a
// full load, so on failure the library keeps its old sets. The error must arrive clear, as it
// alone is tested after the load.
bool CoreAgentController::updateStaticSetsAppSetsInWorkgroup(WorkgroupProxy& workgroup, TError* error)
{
    if (error == nullptr)
        return false;
    TSetList sets;
    TSetList appSets;
    (void)getSetsInWorkgroup(workgroup.workgroupID(), error, &sets, &appSets, nullptr, nullptr);
    if (*error)
        return false;
    workgroup.setStaticSetsInWorkgroup(sets);
    workgroup.setAppSetsInWorkgroup(appSets);
    return true;
}

// Answers 0 when no library has the type and also when the query fails or the facade is missing,
// so callers cannot tell these apart. The query is made once, directly on the facade, without
// withDataFacade. No sorting is asked for: with several matches, the first row returned decides.
TUInt32 CoreAgentController::getFirstWorkgroupForType(TSInt32 type)
{
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    if (!wrapper || !wrapper->data)
        return 0;
    GSqliteResultset rows;
    const std::vector<TColumnSpec> columns = {Column(GOrchidraColumnID::GetWorkgroupIdColumnName()),
                                              Column(GOrchidraColumnID::GetWorkgroupTypeColumnName())};
    if (wrapper->data->GetAllWorkgroups(rows, columns, false) != 0)
        return 0;
    for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
    {
        // A row whose type cannot be read is skipped like one of another type. A matching row
        // whose id cannot be read does not end the search either; the next match is tried.
        EWorkgroupType rowType = kWorkgroupType_Unknown;
        if (GSqliteResultset::GetEnumValue(rows, row, GOrchidraColumnID::GetWorkgroupTypeColumnName(), rowType) != 0 ||
            rowType != type)
            continue;
        unsigned int id = 0;
        if (rows.GetValue(row, GOrchidraColumnID::GetWorkgroupIdColumnName(), id) == 0)
            return id;
    }
    return 0;
}

// Results to tell apart: nullopt when the query could not be made, an empty vector when no row
// holds a value, and a vector with the error set when a cell failed midway, holding the ids read
// before it. So a caller has to look at the error even when it gets a vector.
std::optional<std::vector<TUInt32>> CoreAgentController::AttributeIDsOfFont(TUInt32 fontID, const std::string& column,
                                                                            TError* error)
{
    GFontQuery query;
    if (query.AddColumn(column) != 0)
        return std::nullopt;
    GSqliteResultset rows;
    TUInt32 err = query.FontsByIds({fontID});
    if (err == 0)
        err = withDataFacade(
            [&](GOrchidraDataFacade& data)
            {
                rows.Release();
                return data.QueryForFontData(rows, query);
            });
    if (err != 0)
    {
        SetError(error, err);
        return std::nullopt;
    }
    std::vector<TUInt32> ids;
    ids.reserve(rows.GetRowCount());
    for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
    {
        unsigned int id = 0;
        err = rows.GetValue(row, column, id);
        // The code kNullPointer is taken as a cell without a value and skipped, not as a failure.
        // Rows holding 5, nothing and 8 give 5 and 8.
        if (err == CoreErrorCodes::kNullPointer)
            continue;
        if (err != 0)
        {
            SetError(error, err);
            return ids;
        }
        ids.push_back(id);
    }
    return ids;
}

// The column name serves both as the query's column and as the key for reading the cells, so this
// lookup and the one for styles differ in that argument alone.
std::optional<std::vector<TUInt32>> CoreAgentController::getKeywordIDsForFontID(TUInt32 fontID, TError* error)
{
    return AttributeIDsOfFont(fontID, GOrchidraColumnID::GetKeywordIdColumnName(), error);
}

std::optional<std::vector<TUInt32>> CoreAgentController::getStyleIDsForFontID(TUInt32 fontID, TError* error)
{
    return AttributeIDsOfFont(fontID, GOrchidraColumnID::GetStyleIdColumnName(), error);
}

// The target is left untouched when the font id, the pointer or the facade is missing. Otherwise
// it is first set to kWorkgroupType_Unknown and stays so unless a type is read, which is how a
// failed lookup shows without an error object.
void CoreAgentController::getWorkgroupTypeFor(std::optional<TUInt32> fontID, TSInt32* workgroupType)
{
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    if (!fontID || workgroupType == nullptr || !wrapper || !wrapper->data)
        return;
    *workgroupType = kWorkgroupType_Unknown;
    GFontQuery query;
    GSqliteResultset rows;
    TUInt32 err = query.AddColumn(GOrchidraColumnID::GetWorkgroupTypeColumnName());
    if (err == 0)
        err = query.FontsByIds({*fontID});
    if (err == 0)
        err = withDataFacade(
            [&](GOrchidraDataFacade& data)
            {
                rows.Release();
                return data.QueryForFontData(rows, query);
            });
    if (err != 0 || rows.GetRowCount() == 0)
        return;
    // Only the first row counts. It is read into a local because GetEnumValue fills an
    // EWorkgroupType while the target is a TSInt32.
    EWorkgroupType type = kWorkgroupType_Unknown;
    if (GSqliteResultset::GetEnumValue(rows, 0, GOrchidraColumnID::GetWorkgroupTypeColumnName(), type) != 0)
        type = kWorkgroupType_Unknown;
    *workgroupType = type;
}
