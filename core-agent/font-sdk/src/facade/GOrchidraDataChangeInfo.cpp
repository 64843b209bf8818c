#include "GOrchidraDataChangeInfo.h"

#include <unordered_map>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFamilyGroupTableDef.h"
#include "GFavoriteTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GFontFaceKeywordTableDef.h"
#include "GFontFaceStyleTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GLogger.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraTombstoneTableDefs.h"

namespace
{
const char* const kLogId = "OrchidraFacade";
typedef GOrchidraDataChangeInfo I;
typedef GOrchidraFacadeConstants K;

// The table of names, built once (the local static's initialisation is
// thread-safe) and only read afterwards. Hashed: every record of a batch
// is looked up, and the names share long prefixes.
const std::unordered_map<std::string, I::EDataChangeElement>& ElementsByTable()
{
    static const std::unordered_map<std::string, I::EDataChangeElement> theMap = {
        {GFamilyGroupTableDef::GetTableName(), I::kDataChangeElement_FamilyGroup},
        {GFavoriteTableDef::GetTableName(), I::kDataChangeElement_Favorite},
        {GFontFaceTableDef::GetTableName(), I::kDataChangeElement_FontFace},
        {GFontWorkgroupTableDef::GetTableName(), I::kDataChangeElement_FontWorkgroup},
        {GFontSetTableDef::GetTableName(), I::kDataChangeElement_FontSet},
        {GFontSmartSetTableDef::GetTableName(), I::kDataChangeElement_FontSmartSet},
        {GFontSmartListTableDef::GetTableName(), I::kDataChangeElement_FontSmartList},
        {GServerUserTableDef::GetTableName(), I::kDataChangeElement_User},
        {GFontFaceSetTableDef::GetTableName(), I::kDataChangeElement_FontFaceSet},
        {GFontFaceWorkgroupTableDef::GetTableName(), I::kDataChangeElement_FontFaceWorkgroup},
        {GFontStyleTableDef::GetTableName(), I::kDataChangeElement_FontStyle},
        {GFontKeywordTableDef::GetTableName(), I::kDataChangeElement_FontKeyword},
        {GFontFoundryTableDef::GetTableName(), I::kDataChangeElement_FontFoundry},
        {GFontClassificationTableDef::GetTableName(), I::kDataChangeElement_FontClassification},
        {GFontFamilyTableDef::GetTableName(), I::kDataChangeElement_FontFamily},
        {GFontFaceStyleTableDef::GetTableName(), I::kDataChangeElement_FontFaceStyle},
        {GFontFaceKeywordTableDef::GetTableName(), I::kDataChangeElement_FontFaceKeyword},
        {GFontWorkgroupUserTableDef::GetTableName(), I::kDataChangeElement_FontWorkgroupUser},
        {GFontWorkgroupUserPermissionsTableDef::GetTableName(), I::kDataChangeElement_FontWorkgroupUserPermissions},
        {GServerTableDef::GetTableName(), I::kDataChangeElement_Server},
        {GFontFaceFoundryTableDef::GetTableName(), I::kDataChangeElement_FontFaceFoundry},
        {GFontFaceClassificationTableDef::GetTableName(), I::kDataChangeElement_FontFaceClassification},
        {GDeletedFontFaceClassificationTableDef::GetTableName(), I::kDataChangeElement_DeletedFontFaceClassification},
        {GDeletedFontFaceFoundryTableDef::GetTableName(), I::kDataChangeElement_DeletedFontFaceFoundry},
        {GDeletedFontFaceStyleTableDef::GetTableName(), I::kDataChangeElement_DeletedFontFaceStyle},
        {GDeletedFontFaceTagTableDef::GetTableName(), I::kDataChangeElement_DeletedFontFaceTag},
    };
    return theMap;
}

// The value under the key: kNotFound (logged at missingLevel) when absent.
TUInt32 FindValue(const boost::shared_ptr<GKVTree>& record, const std::string& key, GLogger::LoggingLevel missingLevel,
                  const GValue*& value)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, record.get(), CoreErrorCodes::kNullPointer);
    value = record->GetValuePtrForKey(key);
    CHK_NULL(missingLevel, kLogId, value, CoreErrorCodes::kNotFound);
    return CoreErrorCodes::kSuccess;
}

TUInt32 ReadText(const boost::shared_ptr<GKVTree>& record, const std::string& key, GLogger::LoggingLevel missingLevel,
                 std::string& text)
{
    const GValue* value = nullptr;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, FindValue(record, key, missingLevel, value));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, value->GetUTF8StringValue(text, 0));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraDataChangeInfo::ConvertStringToDataChangeElement(const std::string& tableName,
                                                                  EDataChangeElement& element)
{
    const std::unordered_map<std::string, EDataChangeElement>& elements = ElementsByTable();
    const auto found = elements.find(tableName);
    if (found == elements.end())
    {
        GLogger::GetSharedInstance().LogString("elementStr not found = %s", tableName.c_str());
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
    }
    element = found->second;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetTypeOfChange(EDataChangeType& type) const
{
    std::string word;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadText(mRecord, K::GetDataChangeTypeKey(), GLogger::kLoggingLevel_Error, word));
    if (word == K::GetDataChangeValue_Add())
        type = kDataChangeType_Add;
    else if (word == K::GetDataChangeValue_Update())
        type = kDataChangeType_Update;
    else if (word == K::GetDataChangeValue_Delete())
        type = kDataChangeType_Delete;
    else
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetChangedElement(EDataChangeElement& element) const
{
    std::string table;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadText(mRecord, K::GetDataChangeNameKey(), GLogger::kLoggingLevel_Error, table));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ConvertStringToDataChangeElement(table, element));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetDataChangePrimaryID(TUInt32& id) const
{
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetDataChangeValueForKey(K::GetDataChangePrimaryKey(), id));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetDataChangeSecondaryID(TUInt32& id) const
{
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetDataChangeValueForKey(K::GetDataChangeSecondaryKey(), id));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetDataChangeValueForKey(const std::string& key, TUInt32& value) const
{
    const GValue* found = nullptr;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, FindValue(mRecord, key, GLogger::kLoggingLevel_Debug, found));
    int number = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, found->GetLongValue(number, 0));
    value = static_cast<TUInt32>(number);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetDataChangeValueForKey(const std::string& key, std::string& value) const
{
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, ReadText(mRecord, key, GLogger::kLoggingLevel_Debug, value));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataChangeInfo::GetDataChangeKeysChanged(std::vector<std::string>& keys) const
{
    keys.clear();
    const GValue* found = nullptr;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
            FindValue(mRecord, K::GetDataChangeKeysChangedKey(), GLogger::kLoggingLevel_Debug, found));
    std::vector<std::string> names;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, found->GetUTF8StringVectorValue(names));
    keys.swap(names);
    return CoreErrorCodes::kSuccess;
}
