// The font list query: the main window's view turned into one font query
// (or family-group query) of the SDK, run on this thread's connection, its
// rows handed to the item cache. A family listing costs two queries: the
// family groups, then one font pass over the same view that gives each
// family item its member fonts, sorted by family group first so the cache
// receives each family's fonts as consecutive rows.

#include <iterator>
#include <utility>

#include "CoreAgentController.h"
#include "CoreErrorCodes.h"
#include "FontListConstants.h"
#include "GCheck.h"
#include "GFamilyGroupQuery.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GLocalizedStrings.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacade.h"
#include "GSqliteResultset.h"
#include "ItemIDLists.h"
#include "LibraryProxies.h"
#include "OrchidraFacadeWrapper.h"

namespace
{
const char* const kLogId = "AgentInterface";
// The list query's columns that only order twins.
const char* const kTwinDrawableOrderAlias = "twinDrawableOrder";
const char* const kTwinSystemOrderAlias = "twinSystemOrder";
const char* const kTwinAddedOrderAlias = "twinAddedOrder";

// The quick-search field switches in the order they are tested.
const struct
{
    const char* key;
    GFontQuery::EQuickSearchFilter filter;
} kQuickSearchFields[] = {
    {"Name", GFontQuery::kQuickSearchFilter_DisplayName},
    {"PostScript Name", GFontQuery::kQuickSearchFilter_PostscriptName},
    {"Family", GFontQuery::kQuickSearchFilter_Family},
    {"Foundry", GFontQuery::kQuickSearchFilter_Foundry},
    {"Classification", GFontQuery::kQuickSearchFilter_Classification},
    {"Added By", GFontQuery::kQuickSearchFilter_AddedBy},
    {"Font Type", GFontQuery::kQuickSearchFilter_FontType},
    {"Keyword", GFontQuery::kQuickSearchFilter_Keyword},
};
const char* const kQuickSearchAllKey = "All";

// Sort columns that add one column of their own, in the order.
const struct
{
    const char* identifier;
    const std::string& (*column)();
} kSortedColumns[] = {
    {FontList::classColumnIdentifier, &GOrchidraColumnID::GetClassificationColumnName},
    {FontList::glyphSealColumnIdentifier, &GOrchidraColumnID::GetGlyphsealChecksumColumnName},
    {FontList::foundryColumnIdentifier, &GOrchidraColumnID::GetFoundryColumnName},
    {FontList::typeColumnIdentifier, &GOrchidraColumnID::GetFontTypeColumnName},
    {FontList::versionColumnIdentifier, &GOrchidraColumnID::GetFontVersionColumnName},
    {FontList::familyColumnIdentifier, &GOrchidraColumnID::GetFamilyColumnName},
};

// The library types' localization keys.
const struct
{
    TSInt32 type;
    const char* key;
} kWorkgroupTypeNames[] = {
    {0, "All Server Fonts"},   {1, "GlobalWorkgroup"},
    {2, "PersonalWorkgroup"},  {3, "StandaloneLocalPersonalWorkgroup"},
    {4, "SystemWorkgroup"},    {7, "My Fonts"},
    {8, "GoogleWebFonts"},     {9, "TypekitLibrary"},
    {10, "FontServerLibrary"}, {11, "CohortiaLibrary"},
    {100, "PreviewWorkgroup"},
};

// Faces the sort cannot tell apart, such as the OpenType and the Type 1
// file of one face (one name, one PostScript name), in a fixed order the
// web modes' tiles can rely on: one a web page can draw first, one added by
// the user before a system font, then the first added. Without it SQLite
// hands them over in whatever order its plan meets them.
TUInt32 AddTwinOrder(GFontQuery& query)
{
    typedef GFontFaceTableDef FF;
    const std::string face = FF::GetTableName() + ".";
    std::string drawable;
    for (TSInt32 type = kFontType_Unknown; type <= kFontType_TrueTypeCollection; ++type)
        if (FontProxy::webPagesCanDrawType(type))
            drawable += std::string(drawable.empty() ? "" : ", ") + "'" +
                        GFontManagerConstants::GetStringForFontType(static_cast<EFontType>(type)) + "'";
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            query.AddCaseColumn(face + FF::GetTypeColumnName() + " IN ( " + drawable + " )", "0", "1",
                                kTwinDrawableOrderAlias, GSqliteQuery::eAscending, true));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            query.AddCaseColumn(face + FF::GetSystemFontKindColumnName() + " = 0", "0", "1",
                                kTwinSystemOrderAlias, GSqliteQuery::eAscending, true));
    query.AddRawSqlColumn(face + FF::GetPKColumnName(), kTwinAddedOrderAlias, GSqliteQuery::eAscending, true);
    return 0;
}

template <typename T>
std::shared_ptr<T> ObjectAt(const GDictionary& dictionary, const char* key)
{
    const GDictValue* value = dictionary.Get(key);
    const std::shared_ptr<T>* object = value != nullptr ? value->GetObjectAs<std::shared_ptr<T>>() : nullptr;
    return object != nullptr ? *object : nullptr;
}

// Resumes the cache's filling on every way out of the query.
class GScopedFillingPause
{
public:
    explicit GScopedFillingPause(const std::shared_ptr<IProxyCache>& cache) : mCache(cache)
    {
        if (mCache)
            mCache->pauseFillingInProxies();
    }
    ~GScopedFillingPause()
    {
        if (mCache)
            mCache->resumeFillingInProxies();
    }
    GScopedFillingPause(const GScopedFillingPause&) = delete;
    GScopedFillingPause& operator=(const GScopedFillingPause&) = delete;

private:
    std::shared_ptr<IProxyCache> mCache;
};
}  // namespace

std::vector<GFontQuery::EQuickSearchFilter> CoreAgentController::quickSearchFiltersFromParameters(
    const GDictionary& parameters)
{
    for (const auto& field : kQuickSearchFields)
        if (parameters.GetBool(field.key))
            return {field.filter};
    if (!parameters.GetBool(kQuickSearchAllKey))
        return {};
    std::vector<GFontQuery::EQuickSearchFilter> all;
    for (const auto& field : kQuickSearchFields)
        all.push_back(field.filter);
    return all;
}

TUInt32 CoreAgentController::addMinimumColumnsToQuery(GFontQuery* query, const std::optional<std::string>& sortColumn,
                                                      bool ascending, bool familyView, bool includingDateAdded,
                                                      bool includingLocation, bool buildFamilies, bool orderTwins)
{
    (void)includingLocation;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, query == nullptr || !sortColumn, CoreErrorCodes::kInvalidParam);
    const std::string& sort = *sortColumn;
    const GSqliteQuery::ESortOption order = ascending ? GSqliteQuery::eAscending : GSqliteQuery::eDescending;
    const auto orderIf = [&](const char* identifier) { return sort == identifier ? order : GSqliteQuery::eNoSorting; };

    if (familyView)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                query->AddColumn(GOrchidraColumnID::GetFamilyGroupIDColumnName(), GSqliteQuery::eNoSorting, true));
    else
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
        if (buildFamilies)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    query->AddColumn(GOrchidraColumnID::GetScannedFamilyGroupIDColumnName(), order));
    }
    if (includingDateAdded)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                query->AddColumn(GOrchidraColumnID::GetDateAddedColumnName(),
                                 orderIf(FontList::dateAddedColumnIdentifier)));
    if (!familyView)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                query->AddColumn(GOrchidraColumnID::GetActivationStateColumnName()));
    if (sort == FontList::postscriptNameColumnIdentifier)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                query->AddColumn(GOrchidraColumnID::GetPostscriptNameColumnName(), order));
    if (sort == FontList::activationColumnIdentifier)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                query->AddColumn(GOrchidraColumnID::GetPlatformTypeColumnName(), GSqliteQuery::eAscending));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                query->AddColumn(familyView ? GOrchidraColumnID::GetFamilyGroupActivationStateColumnName()
                                            : GOrchidraColumnID::GetActivationStateColumnName(),
                                 order));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->AddColumn(GOrchidraColumnID::GetFontLocationColumnName()));
    for (const auto& sorted : kSortedColumns)
        if (sort == sorted.identifier)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->AddColumn(sorted.column(), order));
    if (sort == FontList::fontLocationColumnIdentifier)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                query->AddColumn(familyView ? GOrchidraColumnID::GetLocalPathColumnName()
                                            : GOrchidraColumnID::GetLocalPathSubbingVaultColumnName(),
                                 order));
        query->SetLimitLocalPathQueriesToDizovariFiles(true);
    }
    if (sort == FontList::favoriteColumnIdentifier)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                query->AddColumn(GOrchidraColumnID::GetFontIsFavoriteColumnName(), order));
    else if (!familyView)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                query->AddColumn(GOrchidraColumnID::GetFontIsFavoriteColumnName()));
    const GSqliteQuery::ESortOption nameOrder =
        sort == FontList::displayNameColumnIdentifier ? order : GSqliteQuery::eAscending;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            query->AddColumn(familyView ? GOrchidraColumnID::GetFamilyGroupNameColumnName()
                                        : GOrchidraColumnID::GetDisplayNameColumnName(),
                             nameOrder));
    if (orderTwins && !familyView)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTwinOrder(*query));
    return 0;
}

CoreAgentController::TItemList CoreAgentController::getListOfFontsOrFamilies(const SListQuery& request, TError* error)
{
    TItemList result;
    GFontQuery fontQuery;
    GFamilyGroupQuery familyGroupQuery;
    GSqliteResultset rows;
    GFontQuery& query = request.familyView ? familyGroupQuery : fontQuery;
    const auto fail = [&](TUInt32 code)
    {
        SetError(error, code);
        return TItemList();
    };

    TUInt32 err =
        addMinimumColumnsToQuery(&query, request.sortColumnIdentifier, request.sortAscending, request.familyView,
                                 request.includingDateAdded, request.includingLocation, request.buildFamilies,
                                 request.orderTwins);
    if (err != 0)
        return fail(err);

    std::vector<TUInt32> workgroupIDs;
    for (const std::shared_ptr<WorkgroupProxy>& workgroup : request.workgroups)
        workgroupIDs.push_back(workgroup->workgroupID());

    std::vector<TUInt32> setIDs;
    std::vector<TUInt32> smartSetIDs;
    const ItemIDLists lists{nullptr, nullptr, &setIDs, &smartSetIDs};
    for (const std::shared_ptr<SetProxy>& set : request.setsAndSmartSets)
        if (set && set->loadedFromDatabase())
            lists.add(*set);
    if (!setIDs.empty())
    {
        err = query.FilterByFontsInSets(setIDs, false);
        if (err != 0 && err != CoreErrorCodes::kNotFound)
            return fail(err);
    }
    if (!smartSetIDs.empty())
    {
        err = query.FilterByFontsInSmartSets(smartSetIDs, workgroupIDs);
        if (err != 0 && err != CoreErrorCodes::kNotFound)
            return fail(err);
    }

    const bool standAlone = request.standAloneSmartSets && !request.standAloneSmartSets->empty();
    if (standAlone)
    {
        for (const std::shared_ptr<SmartSetProxy>& smartSet : *request.standAloneSmartSets)
        {
            TError conversion;
            const boost::shared_ptr<GSmartSetQuery> smartSetQuery =
                createSmartSetQueryWithSmartSet(*smartSet, error != nullptr ? &conversion : nullptr);
            if (conversion)
            {
                *error = conversion;
                return TItemList();
            }
            for (TUInt32 workgroupID : workgroupIDs)
                smartSetQuery->AddWorkgroupID(workgroupID);
            err = query.AddSmartSet(smartSetQuery);
            if (err != 0)
                return fail(err);
        }
    }
    else if (smartSetIDs.empty())
    {
        err = query.FilterByFontsInWorkgroups(workgroupIDs);
        if (err != 0)
            return fail(err);
    }

    if (request.searchString && !request.searchString->empty())
    {
        err = query.FilterByQuickSearchText(*request.searchString,
                                            quickSearchFiltersFromParameters(request.searchStringParameters));
        if (err != 0)
            return fail(err);
    }
    if (request.familyIDs)
    {
        err = fontQuery.FilterByFontsInFamilyGroups(*request.familyIDs);
        if (err != 0)
            return fail(err);
    }

    const std::shared_ptr<IProxyCache> cache = proxyCacheController();
    GScopedFillingPause paused(cache);
    err = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            rows.Release();
            return request.familyView ? data.QueryForFamilyGroupData(rows, familyGroupQuery)
                                      : data.QueryForFontData(rows, fontQuery);
        });
    if (err != 0)
        return fail(err);

    const TUInt32 library = request.workgroups.empty() ? 0 : request.workgroups.front()->workgroupID();
    if (!request.familyView)
        return parseResultsOfFontDataResultSet(rows, library, request.buildFamilies, request.uiState, error);

    result = parseResultsOfFamilyDataResultSet(rows, library, error);
    SListQuery fontPass = request;
    fontPass.familyView = false;
    fontPass.buildFamilies = true;
    (void)getListOfFontsOrFamilies(fontPass, error);
    return result;
}

CoreAgentController::SListQuery CoreAgentController::listQueryForUIState(const GDictionary& uiState)
{
    SListQuery request;
    if (const std::shared_ptr<WorkgroupProxy> workgroup =
            ObjectAt<WorkgroupProxy>(uiState, FontList::kCurrentWorkgroupKey))
        request.workgroups.push_back(workgroup);
    if (const GDictValue* sets = uiState.Get(FontList::kCurrentSetsAndSmartSetsSelectedKey))
        if (const std::vector<GDictValue>* items = sets->GetArray())
            for (const GDictValue& item : *items)
                if (const auto* set = item.GetObjectAs<std::shared_ptr<SetProxy>>())
                    request.setsAndSmartSets.push_back(*set);
    if (const GDictValue* text = uiState.Get(FontList::kQuickSearchTextKey))
        if (text->GetString() != nullptr)
            request.searchString = *text->GetString();
    if (const std::shared_ptr<SmartSetProxy> find =
            ObjectAt<SmartSetProxy>(uiState, FontList::kCurrentFindSmartSetProxyKey))
        request.standAloneSmartSets = std::vector<std::shared_ptr<SmartSetProxy>>{find};
    if (const GDictValue* parameters = uiState.Get(FontList::kSearchStringParametersKey))
        if (const GDictionaryPtr dictionary = parameters->GetDictionary())
            request.searchStringParameters = *dictionary;
    if (const GDictValue* sort = uiState.Get(FontList::kCurrentColumnBeingSortedKey))
        if (sort->GetString() != nullptr)
            request.sortColumnIdentifier = *sort->GetString();
    request.sortAscending = uiState.GetBool(FontList::kSortIsAscendingKey);
    request.includingDateAdded = uiState.GetBool(FontList::kShowingDateAddedColumn);
    request.includingLocation = uiState.GetBool(FontList::kShowingLocationColumn);
    request.uiState = uiState;
    return request;
}

std::vector<std::shared_ptr<FontProxy>> CoreAgentController::getListOfFontsInFamilies(
    const std::vector<std::shared_ptr<FamilyProxy>>& families, const GDictionary& uiState, TError* error)
{
    SListQuery request = listQueryForUIState(uiState);
    request.familyView = false;
    request.familyIDs = std::vector<TUInt32>();
    for (const std::shared_ptr<FamilyProxy>& family : families)
        request.familyIDs->push_back(family->coreAgentID());
    request.buildFamilies = false;

    std::vector<std::shared_ptr<FontProxy>> fonts;
    for (const std::shared_ptr<FontAndFamilyBaseProxy>& item : getListOfFontsOrFamilies(request, error))
        if (item->kind() == GItem::kItem_FontProxy)
            fonts.push_back(std::static_pointer_cast<FontProxy>(item));
    return fonts;
}

std::shared_ptr<FontProxy> CoreAgentController::webDrawableTwinOf(const FontProxy& font, TError* error)
{
    const std::string name = font.postScriptName();
    if (name.empty() || font.webPagesCanDraw())
        return nullptr;
    SListQuery request;
    request.searchString = name;
    request.searchStringParameters.Set("PostScript Name", GDictValue::Bool(true));
    request.sortColumnIdentifier = FontList::postscriptNameColumnIdentifier;
    std::shared_ptr<FontProxy> best;
    // The search matches names that contain this one: only equal ones are twins.
    for (const std::shared_ptr<FontAndFamilyBaseProxy>& item : getListOfFontsOrFamilies(request, error))
    {
        if (!item || item->kind() != GItem::kItem_FontProxy)
            continue;
        const auto candidate = std::static_pointer_cast<FontProxy>(item);
        if ((candidate->postScriptName().empty() || candidate->fontType() == 0) && !fillInProxy(*candidate, error))
            return nullptr;
        if (candidate->postScriptName() != name || !candidate->webPagesCanDraw() || candidate->isOtherPlatformFont())
            continue;
        const auto rank = [](const FontProxy& face)
        { return std::make_pair(face.systemFontKind() != 0, face.coreAgentID()); };
        if (!best || rank(*candidate) < rank(*best))
            best = candidate;
    }
    return best;
}

bool CoreAgentController::fontsInFamily(const FamilyProxy& family, const GDictionary& uiState,
                                        std::vector<std::shared_ptr<FontProxy>>& fonts, GCoreAgentError* error)
{
    // The family stays the caller's; the list only reads its id.
    const std::shared_ptr<FamilyProxy> borrowed(std::shared_ptr<FamilyProxy>(), const_cast<FamilyProxy*>(&family));
    TError failure;
    fonts = getListOfFontsInFamilies({borrowed}, uiState, &failure);
    if (failure && error != nullptr)
        *error = *failure;
    return !failure;
}

CoreAgentController::TItemList CoreAgentController::parseResultsOfFontDataResultSet(
    const GSqliteResultset& rows, TUInt32 workgroupID, bool buildFamilies, const GDictionary& uiState, TError* error)
{
    const std::shared_ptr<IProxyCache> cache = proxyCacheController();
    if (!cache)
        return {};
    // Moved, not copied: a refresh lists every font of the view.
    std::vector<std::shared_ptr<FontProxy>> fonts =
        cache->buildFontProxiesWithResultSet(rows, workgroupID, buildFamilies, uiState, error);
    return TItemList(std::make_move_iterator(fonts.begin()), std::make_move_iterator(fonts.end()));
}

CoreAgentController::TItemList CoreAgentController::parseResultsOfFamilyDataResultSet(const GSqliteResultset& rows,
                                                                                      TUInt32 workgroupID,
                                                                                      TError* error)
{
    const std::shared_ptr<IProxyCache> cache = proxyCacheController();
    if (!cache)
        return {};
    std::vector<std::shared_ptr<FamilyProxy>> families =
        cache->buildFamilyProxiesWithResultSet(rows, workgroupID, error);
    return TItemList(std::make_move_iterator(families.begin()), std::make_move_iterator(families.end()));
}

std::vector<std::string> CoreAgentController::getAllFontTypeConstants()
{
    std::vector<std::string> types;
    const TUInt32 err = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            types.clear();
            return data.GetAllFontTypes(types, GSqliteQuery::eNoSorting);
        });
    if (err != 0)
        types.clear();
    return types;
}

std::optional<std::string> CoreAgentController::getWorkgroupTypeNameForType(TSInt32 type)
{
    for (const auto& entry : kWorkgroupTypeNames)
        if (entry.type == type)
            return GLocalizedStrings::Get(entry.key);
    return std::nullopt;
}
