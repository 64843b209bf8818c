// The exported functions of font lookup, font records and column ids.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "GOrchidraColumnID.h"
#include "GPluginFontQuery.h"
#include "GPluginText.h"
#include "PluginExports.h"
#include "QCFUtils.h"

using PluginInterface::CallStringGetter;
using PluginInterface::GuardedCode;
using PluginInterface::Key;

namespace
{
// Where a column-ID export writes: nothing for a null buffer or size 0.
void CopyColumnID(char* buffer, unsigned long bufferSize, const std::string& columnID)
{
    if (buffer == nullptr)
        return;
    PluginInterface::CopyBoundedText(buffer, columnID.c_str(), bufferSize);
}

bool HasAllWorkgroups(const std::vector<TUInt32>& workgroupIDs)
{
    for (TUInt32 id : workgroupIDs)
        if (id == PluginInterface::kAllWorkgroupID)
            return true;
    return false;
}

// The full name is no export of its own: the hosts' name resolution reads
// it from the record.
void GetFullNameColumnIDForRecord(char* buffer, unsigned long bufferSize)
{
    CopyColumnID(buffer, bufferSize, GOrchidraColumnID::GetFullNameColumnName());
}

// The eighteen columns of a font record read from one row, by key.
struct SFontRecordColumn
{
    const char* key;
    PluginInterface::TStringGetter getter;
};

const SFontRecordColumn kFontRecordColumns[] = {
    {"DatabaseID", GetFontFaceIDColumnID},
    {"GlyphSeal_1.2_Checksum", GetGlyphSealChecksumColumnID},
    {"Checksum", GetLegacyGlyphSealChecksumColumnID},
    {"FontKind", GetFontTypeColumnID},
    {"Foundry", GetScannedFoundryColumnID},
    {"KerningChecksum", GetKerningChecksumColumnID},
    {"Version", GetFontVersionColumnID},
    {"PostScriptName", GetPostscriptNameColumnID},
    {"Family", GetFamilyNameColumnID},
    {"FullName", GetFullNameColumnIDForRecord},
    {"AssignedFamilyID", GetFamilyGroupIDColumnID},
    {"AssignedFamilyName", GetFamilyGroupNameColumnID},
    {"ActivationStatus", GetActivationStateColumnID},
    {"Path", GetLocalPathColumnID},
    {"WorkgroupID", GetWorkgroupIDColumnID},
    {"WorkgroupType", GetWorkgroupTypeColumnID},
    {"IsLocal", GetIsFontLocalColumnID},
    {"IsVault", GetFontLocationColumnID},
};
const size_t kFontRecordColumnCount = sizeof(kFontRecordColumns) / sizeof(kFontRecordColumns[0]);

TUInt32 LookupByName(CorvantaPluginFacadeRef pFacade, bool byFamily, const char* name, const uint32_t* workgroupIDs,
                     unsigned long workgroupIDCount, uint32_t* fontIDs, uint32_t maxNumberOfFontIDs,
                     uint32_t* pActualNumberOfFontIDs)
{
    PI_CHK_NULL(pFacade);
    PI_CHK_NULL(workgroupIDs);
    PI_CHK_NULL(pActualNumberOfFontIDs);
    PI_CHK_NULL(fontIDs);
    const std::vector<TUInt32> vWorkgroupIds = PluginInterface::CreateVectorFromArray(workgroupIDCount, workgroupIDs);
    if (byFamily)
    {
        const char* utf8FamilyName = name;
        PI_CHK_NULL(utf8FamilyName);
        PI_CHK_ERR(pFacade->GetFontsByFamilyName(utf8FamilyName, vWorkgroupIds, fontIDs, maxNumberOfFontIDs,
                                                 *pActualNumberOfFontIDs));
        return 0;
    }
    const char* utf8PostscriptName = name;
    PI_CHK_NULL(utf8PostscriptName);
    PI_CHK_ERR(pFacade->GetFontsByPostscriptName(utf8PostscriptName, vWorkgroupIds, fontIDs, maxNumberOfFontIDs,
                                                 *pActualNumberOfFontIDs));
    return 0;
}

// The record's keys, in the table's order: made once, as a query reads many
// records.
const std::vector<CFStringRef>& FontRecordKeys()
{
    static const std::vector<CFStringRef> sKeys = []
    {
        std::vector<CFStringRef> keys;
        for (const SFontRecordColumn& column : kFontRecordColumns)
            keys.push_back(Key(column.key));
        return keys;
    }();
    return sKeys;
}

// Fills fontDict from the rows of one font: a main-file row gives the
// record, another file's row the outline size.
TUInt32 ReadFontRecord(GPluginResultset& resultSet, const std::vector<unsigned int>& rows,
                       const std::vector<std::string>& vColumnNames, const std::string& isDizovariFileColumnName,
                       const std::string& fileSizeColumnName, TUInt32 requestedID, CFMutableDictionaryRef fontDict,
                       uint32_t* pDatabaseID, bool& sawMainFile)
{
    static const CFStringRef kIsVault = Key("IsVault");
    static const CFStringRef kWorkgroupType = Key("WorkgroupType");
    const std::vector<CFStringRef>& keys = FontRecordKeys();
    unsigned int printerFileSize = 0;
    for (unsigned int row : rows)
    {
        char* isDizovariFileRawValue = nullptr;
        PI_CHK_ERR(resultSet.GetRawValue(row, isDizovariFileColumnName.c_str(), isDizovariFileRawValue));
        unsigned int isDizovari = 0;
        if (isDizovariFileRawValue != nullptr)
            PI_CHK_ERR(resultSet.GetValue(row, isDizovariFileColumnName.c_str(), isDizovari));
        if (isDizovari == 0)
        {
            PI_CHK_ERR(resultSet.GetValue(row, fileSizeColumnName.c_str(), printerFileSize));
            continue;
        }
        std::string workgroupType;
        for (size_t i = 0; i < kFontRecordColumnCount; ++i)
        {
            char* columnRawValue = nullptr;
            PI_CHK_ERR(resultSet.GetRawValue(row, vColumnNames[i].c_str(), columnRawValue));
            const char* value = columnRawValue != nullptr ? columnRawValue : "0";
            if (keys[i] == kIsVault)
                value = std::strcmp(value, "1") == 0 ? "1" : "0";
            if (keys[i] == kWorkgroupType)
                workgroupType = value;
            (void)QCFUtils::PutUTF8NullTermCharPtrIntoDict(fontDict, keys[i], value);
        }
        *pDatabaseID = requestedID;
        (void)QCFUtils::PutUTF8NullTermCharPtrIntoDict(fontDict, Key("IsSystem"),
                                                       std::strtoul(workgroupType.c_str(), nullptr, 10) == 4 ? "1"
                                                                                                             : "0");
        sawMainFile = true;
    }
    (void)QCFUtils::PutULongIntoDictAsString(fontDict, Key("OutlineFileSize"), printerFileSize);
    return 0;
}

// The columns of a record's file rows read besides the record's own.
const std::string& IsDizovariFileColumnName()
{
    static const std::string name = CallStringGetter(GetIsDizovariFileColumnID);
    return name;
}
const std::string& FileSizeColumnName()
{
    static const std::string name = CallStringGetter(GetFileSizeColumnID);
    return name;
}

// The rows of the fonts ids names in those libraries (and the system
// library), every file of each; vColumnNames the record's columns as the
// rows name them.
TUInt32 QueryFontRecords(CorvantaPluginFacadeRef pFacade, std::vector<TUInt32> workgroups,
                         const std::vector<TUInt32>& ids, GPluginResultset& resultSet,
                         std::vector<std::string>& vColumnNames)
{
    GPluginFontQuery query;
    if (!HasAllWorkgroups(workgroups))
    {
        const TUInt32 systemWorkgroupID = GetSystemWorkgroupID(pFacade);
        if (systemWorkgroupID != 0xFFFFFFFF)
            workgroups.push_back(systemWorkgroupID);
        PI_CHK_ERR(query.FilterByFontsInWorkgroups(workgroups));
    }
    else
    {
        std::vector<TUInt32> allWorkgroupIDs;
        PI_CHK_ERR(pFacade->GetAllActivationWorkgroupIDs(allWorkgroupIDs));
        // No library to activate from finds no font.
        PI_CHK_COND(allWorkgroupIDs.empty(), CoreErrorCodes::kNotFound);
        PI_CHK_ERR(query.FilterByFontsInWorkgroups(allWorkgroupIDs));
    }
    PI_CHK_ERR(query.FontsByIds(ids));
    vColumnNames.clear();
    for (const SFontRecordColumn& column : kFontRecordColumns)
    {
        vColumnNames.push_back(CallStringGetter(column.getter));
        PI_CHK_ERR(query.AddColumn(vColumnNames.back().c_str(), GPluginFontQuery::eNoSorting, false));
    }
    PI_CHK_ERR(query.AddColumn(IsDizovariFileColumnName().c_str(), GPluginFontQuery::eNoSorting, false));
    PI_CHK_ERR(query.AddColumn(FileSizeColumnName().c_str(), GPluginFontQuery::eNoSorting, false));

    CHK_ERR(PI_LEVEL, "PreviewActivation", pFacade->QueryForFontData(resultSet, query));
    PI_CHK_COND(0 == resultSet.GetRowCount(), CoreErrorCodes::kNotFound);
    // The query is asked for the scanned foundry and yields its name.
    for (std::string& name : vColumnNames)
        if (name == GOrchidraColumnID::GetScannedFoundryColumnName())
            name = GOrchidraColumnID::GetFoundryColumnName();
    return 0;
}

// The rows of each font, by id (the record's first column): one query
// answers several fonts.
TUInt32 RowsByFont(GPluginResultset& resultSet, const std::vector<std::string>& vColumnNames,
                   std::map<TUInt32, std::vector<unsigned int>>& rowsByFont)
{
    for (unsigned int row = 0; row < resultSet.GetRowCount(); ++row)
    {
        unsigned int rowID = 0;
        PI_CHK_ERR(resultSet.GetValue(row, vColumnNames[0].c_str(), rowID));
        rowsByFont[rowID].push_back(row);
    }
    return 0;
}

// The record of requestedID from its rows in a new dictionary, or null in
// *pFontDict (and 0 in *pDatabaseID) when they hold no main file of it.
TUInt32 CreateFontRecord(GPluginResultset& resultSet, const std::vector<unsigned int>& rows,
                         const std::vector<std::string>& vColumnNames, TUInt32 requestedID, uint32_t* pDatabaseID,
                         CFMutableDictionaryRef* pFontDict)
{
    *pFontDict = nullptr;
    CFMutableDictionaryRef fontDict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                &kCFTypeDictionaryValueCallBacks);
    PI_CHK_NULL(fontDict);
    bool sawMainFile = false;
    const TUInt32 err = ReadFontRecord(resultSet, rows, vColumnNames, IsDizovariFileColumnName(), FileSizeColumnName(),
                                       requestedID, fontDict, pDatabaseID, sawMainFile);
    if (err != 0 || !sawMainFile)
    {
        CFRelease(fontDict);
        if (!sawMainFile)
            *pDatabaseID = 0;
        return err;
    }
    *pFontDict = fontDict;
    return 0;
}
}  // namespace

namespace PluginInterface
{
TUInt32 ResultSetToCFArray(GPluginResultset& resultSet, CFMutableArrayRef fontsArray)
{
    PI_CHK_NULL(fontsArray);
    static const CFStringRef kFontID = Key("fontID");
    static const CFStringRef kDisplayName = Key("displayName");
    static const CFStringRef kPostscriptName = Key("postscriptName");
    static const CFStringRef kActivated = Key("activated");
    static const CFStringRef kFontLocation = Key("fontLocation");
    static const CFStringRef kFontIsLocal = Key("fontIsLocal");
    const unsigned int rows = resultSet.GetRowCount();
    for (unsigned int row = 0; row < rows; ++row)
    {
        CFTypeRef made[7] = {nullptr};
        TUInt32 err = [&]() -> TUInt32 {
            unsigned int fontID = 0;
            std::string displayName;
            std::string postscriptName;
            unsigned int activated = 0;
            unsigned int fontLocation = 0;
            unsigned int fontIsLocal = 0;
            PI_CHK_ERR(resultSet.GetValue(row, GOrchidraColumnID::GetFontFaceIdColumnName().c_str(), fontID));
            SInt32 number = static_cast<SInt32>(fontID);
            CFNumberRef fontIDValue = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &number);
            made[0] = fontIDValue;
            PI_CHK_NULL(fontIDValue);
            PI_CHK_ERR(resultSet.GetValue(row, GOrchidraColumnID::GetDisplayNameColumnName().c_str(), displayName));
            CFStringRef fontDisplayNameValue =
                CFStringCreateWithCString(kCFAllocatorDefault, displayName.c_str(), kCFStringEncodingUTF8);
            made[1] = fontDisplayNameValue;
            PI_CHK_NULL(fontDisplayNameValue);
            PI_CHK_ERR(
                resultSet.GetValue(row, GOrchidraColumnID::GetPostscriptNameColumnName().c_str(), postscriptName));
            CFStringRef fontPostscriptNameValue =
                CFStringCreateWithCString(kCFAllocatorDefault, postscriptName.c_str(), kCFStringEncodingASCII);
            made[2] = fontPostscriptNameValue;
            PI_CHK_NULL(fontPostscriptNameValue);
            PI_CHK_ERR(resultSet.GetValue(row, GOrchidraColumnID::GetActivationStateColumnName().c_str(), activated));
            number = static_cast<SInt32>(activated);
            CFNumberRef activatedValue = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &number);
            made[3] = activatedValue;
            PI_CHK_NULL(activatedValue);
            PI_CHK_ERR(resultSet.GetValue(row, GOrchidraColumnID::GetFontLocationColumnName().c_str(), fontLocation));
            number = static_cast<SInt32>(fontLocation);
            CFNumberRef fontLocationValue = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &number);
            made[4] = fontLocationValue;
            PI_CHK_NULL(fontLocationValue);
            PI_CHK_ERR(resultSet.GetValue(row, GOrchidraColumnID::GetIsFontLocalColumnName().c_str(), fontIsLocal));
            number = static_cast<SInt32>(fontIsLocal);
            CFNumberRef fontIsLocalValue = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &number);
            made[5] = fontIsLocalValue;
            PI_CHK_NULL(fontIsLocalValue);
            CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 6,
                                                                    &kCFTypeDictionaryKeyCallBacks,
                                                                    &kCFTypeDictionaryValueCallBacks);
            made[6] = dict;
            PI_CHK_NULL(dict);
            CFDictionarySetValue(dict, kFontID, fontIDValue);
            CFDictionarySetValue(dict, kDisplayName, fontDisplayNameValue);
            CFDictionarySetValue(dict, kPostscriptName, fontPostscriptNameValue);
            CFDictionarySetValue(dict, kActivated, activatedValue);
            CFDictionarySetValue(dict, kFontLocation, fontLocationValue);
            CFDictionarySetValue(dict, kFontIsLocal, fontIsLocalValue);
            CFArrayAppendValue(fontsArray, dict);
            return 0;
        }();
        for (CFTypeRef object : made)
            if (object != nullptr)
                CFRelease(object);
        if (err != 0)
            return err;
    }
    return 0;
}
}  // namespace PluginInterface

extern "C" {

uint32_t GetFontsByPostscriptName(CorvantaPluginFacadeRef pFacade, const char* utf8PostscriptName,
                                  const uint32_t* workgroupIDs, unsigned long workgroupIDCount, uint32_t* fontIDs,
                                  uint32_t maxNumberOfFontIDs, uint32_t* pActualNumberOfFontIDs)
{
    return GuardedCode([&]() -> TUInt32 {
        return LookupByName(pFacade, false, utf8PostscriptName, workgroupIDs, workgroupIDCount, fontIDs,
                            maxNumberOfFontIDs, pActualNumberOfFontIDs);
    });
}

uint32_t GetFontsByFamilyName(CorvantaPluginFacadeRef pFacade, const char* utf8FamilyName,
                              const uint32_t* workgroupIDs, unsigned long workgroupIDCount, uint32_t* fontIDs,
                              uint32_t maxNumberOfFontIDs, uint32_t* pActualNumberOfFontIDs)
{
    return GuardedCode([&]() -> TUInt32 {
        return LookupByName(pFacade, true, utf8FamilyName, workgroupIDs, workgroupIDCount, fontIDs,
                            maxNumberOfFontIDs, pActualNumberOfFontIDs);
    });
}

uint32_t GetFontsByNames(CorvantaPluginFacadeRef pFacade, bool byFamily, unsigned long nameCount,
                         const char* const* utf8Names, const uint32_t* workgroupIDs, unsigned long workgroupIDCount,
                         uint32_t* fontIDs, uint32_t maxNumberOfFontIDsPerName, uint32_t* pActualNumbersOfFontIDs)
{
    return GetFontsByNamesInLists(pFacade, byFamily, nameCount, utf8Names, 1, &workgroupIDCount, workgroupIDs, fontIDs,
                                  maxNumberOfFontIDsPerName, pActualNumbersOfFontIDs);
}

uint32_t GetFontsByNamesInLists(CorvantaPluginFacadeRef pFacade, bool byFamily, unsigned long nameCount,
                                const char* const* utf8Names, unsigned long listCount,
                                const unsigned long* workgroupIDCounts, const uint32_t* workgroupIDs,
                                uint32_t* fontIDs, uint32_t maxNumberOfFontIDsPerName,
                                uint32_t* pActualNumbersOfFontIDs)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(workgroupIDs);
        if (nameCount == 0 || listCount == 0)
            return 0;
        PI_CHK_NULL(workgroupIDCounts);
        PI_CHK_NULL(utf8Names);
        PI_CHK_NULL(pActualNumbersOfFontIDs);
        if (maxNumberOfFontIDsPerName > 0)
            PI_CHK_NULL(fontIDs);
        std::vector<std::string> names;
        for (unsigned long i = 0; i < nameCount; ++i)
        {
            PI_CHK_NULL(utf8Names[i]);
            names.emplace_back(utf8Names[i]);
        }
        std::fill(pActualNumbersOfFontIDs, pActualNumbersOfFontIDs + listCount * nameCount, 0u);
        std::vector<std::vector<TUInt32>> lists;
        for (unsigned long list = 0, at = 0; list < listCount; at += workgroupIDCounts[list], ++list)
        {
            // A caller's mistake, refused before anything is looked up (an
            // empty filter would otherwise mean every library).
            PI_CHK_COND(workgroupIDCounts[list] == 0, CoreErrorCodes::kInvalidParam);
            lists.push_back(PluginInterface::CreateVectorFromArray(workgroupIDCounts[list], workgroupIDs + at));
        }
        std::vector<std::vector<std::vector<TUInt32>>> found;
        const TUInt32 result = pFacade->GetFontsByNames(byFamily, names, lists, found);
        for (size_t list = 0; list < found.size() && list < listCount; ++list)
            for (size_t i = 0; i < found[list].size() && i < nameCount; ++i)
            {
                const std::vector<TUInt32>& ids = found[list][i];
                const size_t slot = list * nameCount + i;
                pActualNumbersOfFontIDs[slot] = static_cast<uint32_t>(ids.size());
                for (size_t at = 0; at < ids.size() && at < maxNumberOfFontIDsPerName; ++at)
                    fontIDs[slot * maxNumberOfFontIDsPerName + at] = ids[at];
            }
        PI_CHK_ERR(result);
        return 0;
    });
}

uint32_t GetFontInfoByID(CorvantaPluginFacadeRef pFacade, const uint32_t* workgroupIDs,
                         unsigned long workgroupIDCount, CFDictionaryRef fontInfo, uint32_t* pDatabaseID,
                         CFMutableDictionaryRef* pFontDict)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(fontInfo);
        PI_CHK_NULL(pDatabaseID);
        PI_CHK_NULL(pFontDict);
        if (workgroupIDCount > 0)
            PI_CHK_NULL(workgroupIDs);
        *pDatabaseID = 0;
        *pFontDict = nullptr;

        const TUInt32 requestedID =
            static_cast<TUInt32>(QCFUtils::GetLongFromDictString(fontInfo, Key("DatabaseID"), kCFStringEncodingUTF8));
        std::vector<TUInt32> workgroups = PluginInterface::CreateVectorFromArray(workgroupIDCount, workgroupIDs);
        if (QCFUtils::GetCFStringFromDict(fontInfo, Key("WorkgroupID")) != nullptr)
            workgroups.push_back(static_cast<TUInt32>(
                QCFUtils::GetLongFromDictString(fontInfo, Key("WorkgroupID"), kCFStringEncodingUTF8)));

        GPluginResultset resultSet;
        std::vector<std::string> vColumnNames;
        PI_CHK_ERR(QueryFontRecords(pFacade, workgroups, std::vector<TUInt32>(1, requestedID), resultSet,
                                    vColumnNames));
        std::vector<unsigned int> rows(resultSet.GetRowCount());
        for (unsigned int row = 0; row < rows.size(); ++row)
            rows[row] = row;
        return CreateFontRecord(resultSet, rows, vColumnNames, requestedID, pDatabaseID, pFontDict);
    });
}

uint32_t GetFontInfosByIDs(CorvantaPluginFacadeRef pFacade, const uint32_t* workgroupIDs,
                           unsigned long workgroupIDCount, unsigned long fontIDCount, const uint32_t* fontIDs,
                           CFMutableArrayRef outFontDicts)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(outFontDicts);
        if (workgroupIDCount > 0)
            PI_CHK_NULL(workgroupIDs);
        if (fontIDCount == 0)
            return 0;
        PI_CHK_NULL(fontIDs);
        const std::vector<TUInt32> ids = PluginInterface::CreateVectorFromArray(fontIDCount, fontIDs);
        GPluginResultset resultSet;
        std::vector<std::string> vColumnNames;
        PI_CHK_ERR(QueryFontRecords(pFacade, PluginInterface::CreateVectorFromArray(workgroupIDCount, workgroupIDs),
                                    ids, resultSet, vColumnNames));
        std::map<TUInt32, std::vector<unsigned int>> rowsByFont;
        PI_CHK_ERR(RowsByFont(resultSet, vColumnNames, rowsByFont));
        for (TUInt32 id : ids)
        {
            const auto rows = rowsByFont.find(id);
            if (rows == rowsByFont.end())
                continue;
            uint32_t databaseID = 0;
            CFMutableDictionaryRef fontDict = nullptr;
            PI_CHK_ERR(CreateFontRecord(resultSet, rows->second, vColumnNames, id, &databaseID, &fontDict));
            if (fontDict == nullptr)
                continue;
            CFArrayAppendValue(outFontDicts, fontDict);
            CFRelease(fontDict);
        }
        return 0;
    });
}

#define PLUGIN_COLUMN_ID_EXPORT(exportName, getter)                                       \
    void exportName(char* buffer, unsigned long bufferSize)                              \
    {                                                                                    \
        PluginInterface::GuardedVoid(                                                    \
            [&] { CopyColumnID(buffer, bufferSize, GOrchidraColumnID::getter()); });     \
    }

PLUGIN_COLUMN_ID_EXPORT(GetActivationStateColumnID, GetActivationStateColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetDisplayNameColumnID, GetDisplayNameColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetFamilyGroupIDColumnID, GetFamilyGroupIDColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetFamilyGroupNameColumnID, GetFamilyGroupNameColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetFamilyNameColumnID, GetFamilyColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetFileSizeColumnID, GetFileSizeColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetFontFaceIDColumnID, GetFontFaceIdColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetFontLocationColumnID, GetFontLocationColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetFontTypeColumnID, GetFontTypeColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetFontVersionColumnID, GetFontVersionColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetFoundryNameColumnID, GetFoundryColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetGlyphSealChecksumColumnID, GetGlyphsealChecksumColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetIsFontLocalColumnID, GetIsFontLocalColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetIsDizovariFileColumnID, GetIsDizovariFileColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetKerningChecksumColumnID, GetKerningChecksumColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetLegacyGlyphSealChecksumColumnID, GetLegacyGlyphsealChecksumColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetLocalPathColumnID, GetLocalPathColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetPostscriptNameColumnID, GetPostscriptNameColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetScannedFoundryColumnID, GetScannedFoundryColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetWorkgroupIDColumnID, GetWorkgroupIdColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetWorkgroupNameColumnID, GetWorkgroupNameColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetWorkgroupTypeColumnID, GetWorkgroupTypeColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetExportFontsColumnID, GetCanExportFontsColumnName)
PLUGIN_COLUMN_ID_EXPORT(GetCanActivateAcrossWorkgroupsColumnID, GetCanActivateAcrossWorkgroupsColumnName)
#undef PLUGIN_COLUMN_ID_EXPORT

}  // extern "C"
