// Filling font and family items from the font database. A batch of font
// items costs three queries whatever its size (metadata, keyword ids, style
// ids), each limited to the batch's ids; metadata rows find their items
// through the dictionary keyed by font id, reading every cell by an index
// looked up once per batch. The fill lock keeps these writes apart from the
// item cache's flushes and attribute updates; each write also takes the
// item's own lock (its setters do).

#include "CoreAgentController.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFamilyGroupQuery.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacade.h"
#include "GSqliteResultset.h"
#include "LibraryProxies.h"
#include "OrchidraFacadeWrapper.h"

namespace
{
const char* const kLogId = "AgentInterface";

typedef TUInt32 (*FReadCell)(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column);

TUInt32 ReadRawText(const GSqliteResultset& rows, unsigned int row, unsigned int column, std::string& text)
{
    char* raw = nullptr;
    const TUInt32 err = rows.GetRawValue(row, column, raw);
    if (err == 0)
        text = raw != nullptr ? raw : "";
    return err;
}

template <void (FontAndFamilyBaseProxy::*Setter)(const std::string&)>
TUInt32 ReadTextInto(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadRawText(rows, row, column, text));
    (font.*Setter)(text);
    return 0;
}

// A raw decimal; a missing cell is kNullPointer.
TUInt32 ReadRawUInt32(const GSqliteResultset& rows, unsigned int row, unsigned int column, TUInt32& value)
{
    char* raw = nullptr;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rows.GetRawValue(row, column, raw));
    if (raw == nullptr)
        return CoreErrorCodes::kNullPointer;
    return GSqliteResultset::RawValueToTUInt32(raw, value);
}

TUInt32 ReadActivation(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    char* raw = nullptr;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rows.GetRawValue(row, column, raw));
    TUInt32 mode = 0;
    // A face without an activation row has mode 0.
    if (raw != nullptr)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GSqliteResultset::RawValueToTUInt32(raw, mode));
    font.setActivationMode(static_cast<TSInt32>(mode));
    return 0;
}

TUInt32 ReadAvailable(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    bool value = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rows.GetValue(row, column, value));
    font.setAvailable(value);
    return 0;
}

TUInt32 ReadGlyphSeal(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    char* raw = nullptr;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rows.GetRawValue(row, column, raw));
    TUInt64 value = 0;
    if (raw != nullptr)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GSqliteResultset::RawValueToTUInt64(raw, value));
    font.setGlyphSeal(value);
    return 0;
}

TUInt32 ReadFontType(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rows.GetValue(row, column, text));
    font.setFontType(GFontManagerConstants::GetFontTypeForString(text));
    font.setType(text);
    return 0;
}

TUInt32 ReadLocation(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    char* raw = nullptr;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rows.GetRawValue(row, column, raw));
    // A face without a file of its own keeps the location it had.
    if (raw != nullptr)
        font.setLocation(raw);
    return 0;
}

TUInt32 ReadLocationType(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    EFontLocationType value = kLocationType_Invalid;
    const TUInt32 err = GSqliteResultset::GetEnumValue(const_cast<GSqliteResultset&>(rows), row, column, value);
    if (err != 0)
        return err;
    font.setLocationType(value);
    return 0;
}

template <void (FontAndFamilyBaseProxy::*Setter)(const TUInt32&)>
TUInt32 ReadIdInto(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    TUInt32 value = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadRawUInt32(rows, row, column, value));
    (font.*Setter)(value);
    return 0;
}

TUInt32 ReadFamilyName(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rows.GetValue(row, column, text));
    font.setFamilyName(text);
    return 0;
}

TUInt32 ReadPlatform(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    unsigned int value = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rows.GetValue(row, column, value));
    font.setFontPlatformType(static_cast<TSInt32>(value));
    return 0;
}

TUInt32 ReadSystemFontKind(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    ESystemFontKind value = kSystemFontKind_None;
    const TUInt32 err = GSqliteResultset::GetEnumValue(const_cast<GSqliteResultset&>(rows), row, column, value);
    if (err != 0)
        return err;
    font.setSystemFontKind(value);
    return 0;
}

TUInt32 ReadWorkgroup(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rows.GetValue(row, column, text));
    font.setWorkgroup(CoreAgentController::localizedWorkgroupNameForString(text));
    return 0;
}

TUInt32 ReadFavorite(FontProxy& font, const GSqliteResultset& rows, unsigned int row, unsigned int column)
{
    bool value = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rows.GetValue(row, column, value));
    font.setIsFavorite(value);
    return 0;
}

// The metadata columns, in the order the query selects them.
const struct
{
    const std::string& (*column)();
    FReadCell read;
} kMetadataColumns[] = {
    {&GOrchidraColumnID::GetFontFaceIdColumnName, nullptr},
    {&GOrchidraColumnID::GetActivationStateColumnName, &ReadActivation},
    {&GOrchidraColumnID::GetIsFontLocalColumnName, &ReadAvailable},
    {&GOrchidraColumnID::GetFullNameColumnName, &ReadTextInto<&FontAndFamilyBaseProxy::setFullName>},
    {&GOrchidraColumnID::GetDisplayNameColumnName, &ReadTextInto<&FontAndFamilyBaseProxy::setMenuAKADisplayName>},
    {&GOrchidraColumnID::GetPostscriptNameColumnName, &ReadTextInto<&FontAndFamilyBaseProxy::setPostScriptName>},
    {&GOrchidraColumnID::GetGlyphsealChecksumColumnName, &ReadGlyphSeal},
    {&GOrchidraColumnID::GetFontTypeColumnName, &ReadFontType},
    {&GOrchidraColumnID::GetFontVersionColumnName, &ReadTextInto<&FontAndFamilyBaseProxy::setVersion>},
    {&GOrchidraColumnID::GetLocalPathColumnName, &ReadLocation},
    {&GOrchidraColumnID::GetFontLocationColumnName, &ReadLocationType},
    {&GOrchidraColumnID::GetClassificationIdColumnName, &ReadIdInto<&FontAndFamilyBaseProxy::setClassificationID>},
    {&GOrchidraColumnID::GetFoundryIdColumnName, &ReadIdInto<&FontAndFamilyBaseProxy::setFoundryID>},
    {&GOrchidraColumnID::GetFamilyColumnName, &ReadFamilyName},
    {&GOrchidraColumnID::GetPlatformTypeColumnName, &ReadPlatform},
    {&GOrchidraColumnID::GetSystemFontKindColumnName, &ReadSystemFontKind},
    {&GOrchidraColumnID::GetWorkgroupNameColumnName, &ReadWorkgroup},
    {&GOrchidraColumnID::GetFontIsFavoriteColumnName, &ReadFavorite},
    {&GOrchidraColumnID::GetFontFaceUuidColumnName, &ReadTextInto<&FontAndFamilyBaseProxy::setServerAssignedUUID>},
};
static_assert(sizeof(kMetadataColumns) / sizeof(kMetadataColumns[0]) == CoreAgentController::kMetadataColumnCount,
              "one row per metadata column");

// The names first, then the activation, as the list shows them.
const size_t kMetadataReadOrder[] = {3, 4, 5, 1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

// The six family-group columns, in the order selected.
const std::string& (*const kFamilyColumns[])() = {
    &GOrchidraColumnID::GetFamilyGroupIDColumnName,   &GOrchidraColumnID::GetFamilyGroupActivationStateColumnName,
    &GOrchidraColumnID::GetFamilyGroupNameColumnName, &GOrchidraColumnID::GetClassificationIdColumnName,
    &GOrchidraColumnID::GetFoundryIdColumnName,       &GOrchidraColumnID::GetFamilyColumnName,
};

TUInt32 QueryFontData(const std::shared_ptr<OrchidraFacadeWrapper>& wrapper, GSqliteResultset& rows, GFontQuery& query)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, wrapper ? wrapper->data.get() : nullptr,
             CoreErrorCodes::kNullPointer);
    return wrapper->data->QueryForFontData(rows, query);
}

constexpr TSInt32 kFamilyActivationState_Missing = 1;

bool FontFullyCorrupt(const FontProxy& font)
{
    return font.activationMode() == FontProxy::kActivationMode_missing || font.isOtherPlatformFont();
}
}  // namespace

std::shared_ptr<FontProxy> CoreAgentController::getFontProxyFromFontID(TUInt32 fontID, bool getIfNotCached)
{
    return getFontProxyFromFontID(proxyCacheController(), weak_from_this(), fontID, getIfNotCached);
}

std::shared_ptr<FontProxy> CoreAgentController::getFontProxyFromFontID(const std::shared_ptr<IProxyCache>& cache,
                                                                       const std::weak_ptr<IItemSource>& source,
                                                                       TUInt32 fontID, bool getIfNotCached)
{
    std::shared_ptr<FontProxy> font = cache ? cache->getFontProxyForID(fontID) : nullptr;
    if (font || !getIfNotCached)
        return font;
    font = std::make_shared<FontProxy>(source);
    font->setCoreAgentID(fontID);
    font->setAvailable(true);
    return font;
}

std::shared_ptr<FontProxy> CoreAgentController::getFontProxyIfCachedFromFontID(TUInt32 fontID)
{
    return getFontProxyFromFontID(fontID, false);
}

void CoreAgentController::addFontMetaDataColumnsToQuery(GFontQuery* query)
{
    if (query == nullptr)
        return;
    for (const auto& column : kMetadataColumns)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, query->AddColumn(column.column()));
    // One row per face: the path of its dizovari file.
    query->SetLimitLocalPathQueriesToDizovariFiles(true);
}

bool CoreAgentController::fillInFontProxiesInDictionary(const TFontDictionary& fonts, TError* error)
{
    std::vector<TUInt32> ids;
    ids.reserve(fonts.size());
    for (const auto& entry : fonts)
        ids.push_back(entry.second->coreAgentID());

    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    GFontQuery query;
    addFontMetaDataColumnsToQuery(&query);
    GSqliteResultset rows;
    TUInt32 err = query.FontsByIds(ids);
    if (err == 0)
        err = QueryFontData(wrapper, rows, query);
    if (err == 0 && rows.GetRowCount() == 0)
    {
        // The fonts have left the database: none is tried again.
        for (const auto& entry : fonts)
            entry.second->coreAgentControllerChangingToCached();
        return false;
    }

    {
        std::lock_guard<std::recursive_mutex> fill(mFillInFontProxyLock);
        if (err == 0)
        {
            GSqliteResultset keywords;
            err = generateResultSet(&keywords, GOrchidraColumnID::GetKeywordIdColumnName(), ids);
            if (err == 0)
                (void)fillProxies(fonts, &FontAndFamilyBaseProxy::setKeywordIDs, keywords,
                                  GOrchidraColumnID::GetKeywordIdColumnName());
        }
        if (err == 0)
        {
            GSqliteResultset styles;
            err = generateResultSet(&styles, GOrchidraColumnID::GetStyleIdColumnName(), ids);
            if (err == 0)
                (void)fillProxies(fonts, &FontAndFamilyBaseProxy::setStyleIDs, styles,
                                  GOrchidraColumnID::GetStyleIdColumnName());
        }
        TMetadataIndexes indexes{};
        for (size_t column = 0; err == 0 && column < kMetadataColumnCount; ++column)
            err = rows.GetColumnIndex(kMetadataColumns[column].column(), indexes[column]);
        for (unsigned int row = 0; err == 0 && row < rows.GetRowCount(); ++row)
        {
            const std::shared_ptr<FontProxy> font = fontProxyFromDictionary(fonts, rows, row, indexes[0]);
            if (!font)
                continue;
            font->proxyCacheControllerSetToNotCached();
            // A row that cannot be read leaves its item for the next fill.
            (void)fillInPrimaryMetadataFontProxy(*font, rows, row, indexes);
        }
    }
    if (err != 0)
    {
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        SetError(error, err);
        return false;
    }
    return true;
}

bool CoreAgentController::fillInFontInformationForFontProxy(const std::shared_ptr<FontProxy>& font, TError* error)
{
    if (!font)
        return true;
    return fillInFontProxiesInDictionary({{font->coreAgentID(), font}}, error);
}

void CoreAgentController::fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    if (const std::shared_ptr<IProxyCache> cache = proxyCacheController())
        (void)cache->fillFontProxies(fonts);
}

TUInt32 CoreAgentController::generateResultSet(GSqliteResultset* rows, const std::string& attributeColumn,
                                               const std::vector<TUInt32>& fontIDs)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, rows, CoreErrorCodes::kError);
    GFontQuery query;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName(), GSqliteQuery::eAscending));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query.AddColumn(attributeColumn));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query.FontsByIds(fontIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, QueryFontData(facadeWrapper(), *rows, query));
    return 0;
}

TUInt32 CoreAgentController::fillProxies(const TFontDictionary& fonts, FAttributeSetter setter,
                                         const GSqliteResultset& rows, const std::string& attributeColumn)
{
    if (rows.GetRowCount() == 0)
        return 0;
    unsigned int attributeIndex = 0;
    unsigned int idIndex = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rows.GetColumnIndex(attributeColumn, attributeIndex));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            rows.GetColumnIndex(GOrchidraColumnID::GetFontFaceIdColumnName(), idIndex));
    TUInt32 currentID = 0;
    std::shared_ptr<FontProxy> current;
    std::set<TUInt32> attributes;
    TUInt32 err = 0;
    for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
    {
        unsigned int fontID = 0;
        if (rows.GetValue(row, idIndex, fontID) != 0)
            fontID = 0;
        if (row == 0 || fontID != currentID)
        {
            if (row != 0 && current)
                ((*current).*setter)(attributes);
            const auto found = fonts.find(fontID);
            current = found != fonts.end() ? found->second : nullptr;
            attributes.clear();
            currentID = fontID;
        }
        unsigned int attribute = 0;
        err = rows.GetValue(row, attributeIndex, attribute);
        if (err == CoreErrorCodes::kNullPointer)
            attributes.clear();
        else if (err == 0)
            attributes.insert(attribute);
    }
    if (current)
        ((*current).*setter)(attributes);
    return err;
}

std::shared_ptr<FontProxy> CoreAgentController::fontProxyFromDictionary(const TFontDictionary& fonts,
                                                                        const GSqliteResultset& rows, unsigned int row,
                                                                        unsigned int column)
{
    unsigned int fontID = 0;
    if (rows.GetValue(row, column, fontID) != 0)
        fontID = 0;
    const auto found = fonts.find(fontID);
    return found != fonts.end() ? found->second : nullptr;
}

CoreAgentController::TError CoreAgentController::fillInPrimaryMetadataFontProxy(FontProxy& font,
                                                                                const GSqliteResultset& rows,
                                                                                unsigned int row,
                                                                                const TMetadataIndexes& indexes)
{
    for (size_t column : kMetadataReadOrder)
    {
        const TUInt32 err = kMetadataColumns[column].read(font, rows, row, indexes[column]);
        if (err != 0)
            return OrchidraErrors::createCoreAgentErrorWithCode(err);
    }
    font.coreAgentControllerChangingToCached();
    return std::nullopt;
}

void CoreAgentController::startFillingInOfFontProxies()
{
    if (const std::shared_ptr<IProxyCache> cache = proxyCacheController())
        cache->fillInFontProxies();
}

bool CoreAgentController::fillingFontProxies()
{
    const std::shared_ptr<IProxyCache> cache = proxyCacheController();
    return cache && cache->fillingInFontProxies();
}

void CoreAgentController::flushFontCaches(const std::vector<TUInt32>& fontIDs)
{
    std::lock_guard<std::recursive_mutex> fill(mFillInFontProxyLock);
    if (const std::shared_ptr<IProxyCache> cache = proxyCacheController())
        cache->flushFontCaches(fontIDs);
}

void CoreAgentController::flushFamilyCache(TUInt32 familyGroupID)
{
    if (const std::shared_ptr<IProxyCache> cache = proxyCacheController())
        cache->flushFamilyCache(familyGroupID);
}

bool CoreAgentController::fillInProxy(GItem& item, TError* error)
{
    // The items are the caller's; the fills only borrow them.
    switch (item.kind())
    {
        case GItem::kItem_FontProxy:
            return fillInFontInformationForFontProxy(
                std::shared_ptr<FontProxy>(std::shared_ptr<FontProxy>(), static_cast<FontProxy*>(&item)), error);
        case GItem::kItem_FamilyProxy:
            return fillInFamilyGroupInformationForFamilyProxy(
                std::shared_ptr<FamilyProxy>(std::shared_ptr<FamilyProxy>(), static_cast<FamilyProxy*>(&item)), error);
        case GItem::kItem_WorkgroupProxy:
            return fillInWorkgroupInformationForWorkgroupProxy(static_cast<WorkgroupProxy*>(&item), error);
        case GItem::kItem_SmartSetProxy:
            return fillInSmartSetProxy(static_cast<SmartSetProxy&>(item), error);
        default:
            return false;
    }
}

bool CoreAgentController::fillInProxy(FontAndFamilyBaseProxy& item, GCoreAgentError* error)
{
    TError failure;
    const bool filled = fillInProxy(static_cast<GItem&>(item), &failure);
    if (failure && error != nullptr)
        *error = *failure;
    return filled;
}

std::string CoreAgentController::bestDisplayStringForFontID(TUInt32 fontID)
{
    const std::shared_ptr<FontProxy> font = getFontProxyIfCachedFromFontID(fontID);
    return font ? font->getBestDisplayName() : std::string();
}

bool CoreAgentController::itemFullyCorrupt(const GItem* item, const GDictionary& uiState)
{
    if (item == nullptr)
        return false;
    if (item->kind() == GItem::kItem_FontProxy)
        return FontFullyCorrupt(static_cast<const FontProxy&>(*item));
    if (item->kind() != GItem::kItem_FamilyProxy)
        return false;
    // Asking for the fonts may fetch and store them in the family.
    FamilyProxy& family = const_cast<FamilyProxy&>(static_cast<const FamilyProxy&>(*item));
    if (family.familyActivationState() == kFamilyActivationState_Missing)
        return true;
    const std::vector<std::shared_ptr<FontProxy>> fonts = family.fontsInFamily(uiState);
    if (fonts.empty())
        return false;
    for (const std::shared_ptr<FontProxy>& font : fonts)
        if (!FontFullyCorrupt(*font))
            return false;
    return true;
}

void CoreAgentController::addFamilyColumnsToColumnSpecification(std::vector<GSqliteQuery::SDataColumnSpec>& columns)
{
    for (const auto& column : kFamilyColumns)
    {
        GSqliteQuery::SDataColumnSpec spec;
        spec.strColumnId = column();
        columns.push_back(spec);
    }
}

bool CoreAgentController::fillInFamilyProxy(FamilyProxy* family, const GSqliteResultset& rows, unsigned int row,
                                            TError* error)
{
    if (family == nullptr)
        return true;
    std::string text;
    unsigned int id = 0;
    TUInt32 err = rows.GetValue(row, GOrchidraColumnID::GetFamilyGroupNameColumnName(), text);
    if (err == 0)
    {
        family->setFamilyGroupName(text);
        err = rows.GetValue(row, GOrchidraColumnID::GetFoundryIdColumnName(), id);
    }
    if (err == 0)
    {
        family->setFoundryID(id);
        err = rows.GetValue(row, GOrchidraColumnID::GetFamilyColumnName(), text);
    }
    if (err == 0)
    {
        family->setFamilyName(text);
        err = rows.GetValue(row, GOrchidraColumnID::GetClassificationIdColumnName(), id);
    }
    if (err != 0)
    {
        SetError(error, err);
        return false;
    }
    family->setClassificationID(id);
    family->coreAgentControllerChangingToCached();
    return true;
}

bool CoreAgentController::fillInFamilyGroupInformationForFamilyProxy(const std::shared_ptr<FamilyProxy>& family,
                                                                     TError* error)
{
    if (!family)
        return false;
    return fillInFamilyGroupInfoForDictionary({{family->coreAgentID(), family}}, error);
}

bool CoreAgentController::fillInFamilyGroupInfoForDictionary(const TFamilyDictionary& families, TError* error)
{
    GFamilyGroupQuery query;
    std::vector<GSqliteQuery::SDataColumnSpec> columns;
    addFamilyColumnsToColumnSpecification(columns);
    std::vector<TUInt32> ids;
    for (const auto& entry : families)
        ids.push_back(entry.first);
    GSqliteResultset rows;
    TUInt32 err = GSqliteQuery::AddColumnSpecsToQuery(query, columns);
    if (err == 0)
        err = query.FilterByFontsInFamilyGroups(ids);
    if (err == 0)
    {
        const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
        err = wrapper && wrapper->data ? wrapper->data->QueryForFamilyGroupData(rows, query)
                                       : CoreErrorCodes::kNullPointer;
    }
    if (err != 0)
    {
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        SetError(error, err);
        return false;
    }
    for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
    {
        unsigned int id = 0;
        err = rows.GetValue(row, GOrchidraColumnID::GetFamilyGroupIDColumnName(), id);
        if (err != 0)
        {
            SetError(error, err);
            break;
        }
        const auto found = families.find(id);
        (void)fillInFamilyProxy(found != families.end() ? found->second.get() : nullptr, rows, row, error);
        if (error != nullptr && *error)
            break;
    }
    return true;
}

bool CoreAgentController::areAllFontIdsInFamilyGroup(const std::vector<TUInt32>* fontIDs, const FamilyProxy* family,
                                                     TError* error)
{
    if (fontIDs == nullptr || family == nullptr || error == nullptr)
        return false;
    GFontQuery query;
    GSqliteResultset rows;
    TUInt32 err = query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
    if (err == 0)
        err = query.FontsByIds(*fontIDs);
    if (err == 0)
        err = query.FilterByFontsInFamilyGroups({family->coreAgentID()});
    if (err == 0)
        err = QueryFontData(facadeWrapper(), rows, query);
    if (err != 0)
    {
        SetError(error, err);
        return false;
    }
    // The rows are distinct faces, so a member named twice counts once.
    const std::set<TUInt32> distinct(fontIDs->begin(), fontIDs->end());
    return rows.GetRowCount() == distinct.size();
}

std::optional<TUInt32> CoreAgentController::getFamilyGroupIDForFontID(std::optional<TUInt32> fontID, TError* error)
{
    if (!fontID || error == nullptr)
        return std::nullopt;
    GFontQuery query;
    GSqliteResultset rows;
    TUInt32 err = query.AddColumn(GOrchidraColumnID::GetFamilyGroupIDColumnName());
    if (err == 0)
        err = query.FontsByIds({*fontID});
    if (err == 0)
        err = QueryFontData(facadeWrapper(), rows, query);
    if (err != 0)
    {
        SetError(error, err);
        return std::nullopt;
    }
    if (rows.GetRowCount() == 0)
        return std::nullopt;
    unsigned int id = 0;
    err = rows.GetValue(0, GOrchidraColumnID::GetFamilyGroupIDColumnName(), id);
    if (err != 0)
    {
        SetError(error, err);
        return 0;
    }
    return id;
}
