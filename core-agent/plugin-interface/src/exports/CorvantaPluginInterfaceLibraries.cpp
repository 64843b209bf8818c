// The exported functions of libraries, permissions, sets and export.

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSchemaDef.h"
#include "GPluginFontQuery.h"
#include "GPluginText.h"
#include "GSqliteColumnDef.h"
#include "GSqliteTableDef.h"
#include "PluginExports.h"
#include "QCFUtils.h"

using PluginInterface::CallStringGetter;
using PluginInterface::GuardedCode;
using PluginInterface::Key;

namespace
{
// A library name goes into its record with at most this many bytes.
const size_t kMaxWorkgroupNameBytes = 255;

std::atomic<TUInt32> systemWorkgroupID{0xFFFFFFFF};

GPluginFontQuery::SDataColumnSpec ColumnSpec(PluginInterface::TStringGetter getter, GPluginFontQuery::ESortOption sort)
{
    GPluginFontQuery::SDataColumnSpec spec;
    std::memset(&spec, 0, sizeof(spec));
    (void)CallStringGetter(getter, spec.szColumnId, sizeof(spec.szColumnId));
    spec.eSort = sort;
    return spec;
}

// Whether columnName names a flag column of the table the permission is
// read from ("User" for a global permission, the per-library permission
// table otherwise) in this build's schema: any other text, a column that is
// not a flag included, is no permission.
bool IsPermissionFlagColumn(const std::string& columnName, bool isGlobalPermission)
{
    static const GOrchidraSchemaDef schema;
    const std::string table = isGlobalPermission ? GServerUserTableDef::GetTableName()
                                                 : GFontWorkgroupUserPermissionsTableDef::GetTableName();
    const std::string prefix = table + "__";
    if (columnName.compare(0, prefix.size(), prefix) != 0)
        return false;
    boost::shared_ptr<GSqliteTableDef> tableDef;
    if (schema.GetTableDefByName(table, tableDef) != 0 || !tableDef)
        return false;
    boost::shared_ptr<GSqliteColumnDef> columnDef;
    if (tableDef->GetColumnDefByName(columnName.substr(prefix.size()), columnDef) != 0 || !columnDef)
        return false;
    return dynamic_cast<const GSqliteBoolColumnDef*>(columnDef.get()) != nullptr;
}

TUInt32 ListWorkgroups(CorvantaPluginFacadeRef pFacade, CFMutableArrayRef array, bool includeSystemWorkgroup,
                       bool includeTypekitLibrary)
{
    std::vector<GPluginFontQuery::SDataColumnSpec> vSpec;
    vSpec.push_back(ColumnSpec(GetWorkgroupTypeColumnID, GPluginFontQuery::eAscending));
    vSpec.push_back(ColumnSpec(GetWorkgroupNameColumnID, GPluginFontQuery::eAscending));
    vSpec.push_back(ColumnSpec(GetWorkgroupIDColumnID, GPluginFontQuery::eNoSorting));
    GPluginResultset resultset;
    PI_CHK_ERR(pFacade->GetAllWorkgroups(resultset, vSpec));
    for (unsigned int currentWorkgroupIndex = 0; currentWorkgroupIndex < resultset.GetRowCount();
         ++currentWorkgroupIndex)
    {
        unsigned int workgroupID = 0;
        unsigned int workgroupType = 0;
        PI_CHK_ERR(resultset.GetValue(currentWorkgroupIndex, CallStringGetter(GetWorkgroupIDColumnID).c_str(),
                                      workgroupID));
        PI_CHK_ERR(resultset.GetValue(currentWorkgroupIndex, GOrchidraColumnID::GetWorkgroupTypeColumnName().c_str(),
                                      workgroupType));
        bool canActivateFonts = false;
        PI_CHK_ERR(pFacade->CanActivateFontsInWorkgroup(workgroupID, canActivateFonts));
        if (workgroupType == kWorkgroupType_AllServerFonts || workgroupType == kWorkgroupType_WorkgroupAdmin)
            continue;
        if (workgroupType == kWorkgroupType_System && !includeSystemWorkgroup)
            continue;
        if (workgroupType == kWorkgroupType_Typekit && !includeTypekitLibrary)
            continue;
        if (workgroupType != kWorkgroupType_Typekit && !canActivateFonts)
            continue;
        std::string utf8WorkgroupName;
        PI_CHK_ERR(resultset.GetValue(currentWorkgroupIndex, CallStringGetter(GetWorkgroupNameColumnID).c_str(),
                                      utf8WorkgroupName));
        const std::string name = PluginInterface::CutUtf8Text(utf8WorkgroupName, kMaxWorkgroupNameBytes);
        CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 3, &kCFTypeDictionaryKeyCallBacks,
                                                                &kCFTypeDictionaryValueCallBacks);
        PI_CHK_NULL(dict);
        (void)QCFUtils::PutUTF8NullTermCharPtrIntoDict(dict, Key("WorkgroupName"), name.c_str());
        (void)QCFUtils::PutLongIntoDictAsString(dict, Key("WorkgroupID"), static_cast<long>(workgroupID));
        (void)QCFUtils::PutLongIntoDictAsString(dict, Key("WorkgroupType"),
                                                static_cast<long>(static_cast<TSInt32>(workgroupType)));
        CFArrayAppendValue(array, dict);
        CFRelease(dict);
    }
    return 0;
}

TUInt32 ReadPermission(CorvantaPluginFacadeRef pFacadeInstanceHandle, bool isGlobalPermission, const char* columnName,
                       uint32_t inWorkgroupID, uint32_t* hasPermission)
{
    GPluginFontQuery::SDataColumnSpec spec;
    std::memset(&spec, 0, sizeof(spec));
    PluginInterface::CopyBoundedText(spec.szColumnId, columnName, sizeof(spec.szColumnId));
    spec.eSort = GPluginFontQuery::eNoSorting;
    const std::vector<GPluginFontQuery::SDataColumnSpec> vColumnSpec(1, spec);
    GPluginFacade* pFacade = pFacadeInstanceHandle;
    GPluginResultset theResultSet;
    if (isGlobalPermission)
    {
        PI_CHK_ERR(pFacade->QueryForUserGlobalPermissions(theResultSet, vColumnSpec));
    }
    else if (inWorkgroupID != PluginInterface::kAllWorkgroupID)
    {
        PI_CHK_ERR(pFacade->QueryForUserWorkgroupPermissions(theResultSet, vColumnSpec, inWorkgroupID));
    }
    else
    {
        CFMutableArrayRef workgroupsArray = nullptr;
        PI_CHK_ERR(GetAllWorkgroupsForUser(pFacadeInstanceHandle, &workgroupsArray, false, false));
        TUInt32 err = 0;
        const CFIndex count = CFArrayGetCount(workgroupsArray);
        for (CFIndex i = 0; i < count && err == 0 && *hasPermission == 0; ++i)
        {
            CFDictionaryRef record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(workgroupsArray, i));
            if (record == nullptr)
                continue;
            const uint32_t workgroupID =
                static_cast<uint32_t>(QCFUtils::GetLongFromDictString(record, Key("WorkgroupID"), kCFStringEncodingUTF8));
            err = GetPermission(pFacadeInstanceHandle, false, columnName, workgroupID, hasPermission);
            CHK_ERR_LOG(PI_LEVEL, PluginInterface::LogId(), err);
        }
        CFRelease(workgroupsArray);
        if (err != 0)
            return err;
        if (*hasPermission != 0)
            return 0;
    }
    PI_CHK_COND(theResultSet.GetRowCount() == 0, CoreErrorCodes::kIndexOutOfRange);
    PI_CHK_ERR(theResultSet.GetValue(0, columnName, *hasPermission));
    return 0;
}
}  // namespace

extern "C" {

uint32_t GetAllWorkgroupsForUser(CorvantaPluginFacadeRef pFacade, CFMutableArrayRef* pWorkgroups,
                                 int32_t includeSystemWorkgroup, int32_t includeTypekitLibrary)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(pWorkgroups);
        *pWorkgroups = nullptr;
        CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        PI_CHK_NULL(array);
        const TUInt32 err = ListWorkgroups(pFacade, array, includeSystemWorkgroup != 0, includeTypekitLibrary != 0);
        if (err != 0)
        {
            CFRelease(array);
            return err;
        }
        *pWorkgroups = array;
        return 0;
    });
}

uint32_t IsAllWorkgroups(uint32_t workgroupID)
{
    return workgroupID == PluginInterface::kAllWorkgroupID ? 1 : 0;
}

uint32_t GetPermission(CorvantaPluginFacadeRef pFacade, bool isGlobalPermission, const char* columnName,
                       uint32_t workgroupID, uint32_t* hasPermission)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(hasPermission);
        PI_CHK_NULL(columnName);
        *hasPermission = 0;
        PI_CHK_COND(!IsPermissionFlagColumn(columnName, isGlobalPermission), CoreErrorCodes::kInvalidParam);
        return ReadPermission(pFacade, isGlobalPermission, columnName, workgroupID, hasPermission);
    });
}

uint32_t GetSystemWorkgroupID(CorvantaPluginFacadeRef pFacade)
{
    return PluginInterface::Guarded<uint32_t>(systemWorkgroupID.load(), [&]() -> uint32_t {
        const TUInt32 cached = systemWorkgroupID.load();
        if (cached != 0xFFFFFFFF)
            return cached;
        CFMutableArrayRef workgroups = nullptr;
        if (GetAllWorkgroupsForUser(pFacade, &workgroups, 1, 0) == 0 && workgroups != nullptr)
        {
            const CFIndex count = CFArrayGetCount(workgroups);
            for (CFIndex i = 0; i < count; ++i)
            {
                CFDictionaryRef record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(workgroups, i));
                if (record != nullptr &&
                    QCFUtils::GetLongFromDictString(record, Key("WorkgroupType"), kCFStringEncodingUTF8) ==
                        kWorkgroupType_System)
                {
                    systemWorkgroupID.store(static_cast<TUInt32>(
                        QCFUtils::GetLongFromDictString(record, Key("WorkgroupID"), kCFStringEncodingUTF8)));
                    break;
                }
            }
        }
        if (workgroups != nullptr)
            CFRelease(workgroups);
        return systemWorkgroupID.load();
    });
}

uint32_t CreateTopLevelSet(CorvantaPluginFacadeRef pFacade, uint32_t* pSetID, uint32_t workgroupID,
                           const char* utf8Name, int32_t eSetType, int32_t isServerPermActive,
                           unsigned long fontIDCount, const uint32_t* fontIDs)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(pSetID);
        if (fontIDCount > 0)
            PI_CHK_NULL(fontIDs);
        PI_CHK_NULL(utf8Name);
        std::vector<TUInt32> vFontIDs;
        if (fontIDCount > 0)
            vFontIDs = PluginInterface::CreateVectorFromArray(fontIDCount, fontIDs);
        PI_CHK_ERR(pFacade->CreateTopLevelSet(*pSetID, workgroupID, utf8Name, static_cast<ESetType>(eSetType),
                                              isServerPermActive != 0, vFontIDs));
        return 0;
    });
}

uint32_t AddFontsToSets(CorvantaPluginFacadeRef pFacade, unsigned long fontIDCount, const uint32_t* fontIDs,
                        unsigned long setIDCount, const uint32_t* setIDs)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        if (fontIDCount == 0)
            return 0;
        PI_CHK_COND(setIDCount == 0, CoreErrorCodes::kError);
        PI_CHK_NULL(fontIDs);
        PI_CHK_NULL(setIDs);
        const std::vector<TUInt32> vFontIDs = PluginInterface::CreateVectorFromArray(fontIDCount, fontIDs);
        const std::vector<TUInt32> vSetIDs = PluginInterface::CreateVectorFromArray(setIDCount, setIDs);
        PI_CHK_ERR(pFacade->AddFontsToSets(vFontIDs, vSetIDs));
        return 0;
    });
}

uint32_t CanExportFonts(CorvantaPluginFacadeRef pFacade, unsigned long fontIDCount, const uint32_t* fontIDs,
                        uint32_t* pCanExportFonts)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(pCanExportFonts);
        *pCanExportFonts = 0;
        if (fontIDCount > 0)
            PI_CHK_NULL(fontIDs);
        std::vector<TUInt32> vFontIDs;
        if (fontIDCount > 0)
            vFontIDs = PluginInterface::CreateVectorFromArray(fontIDCount, fontIDs);
        bool tmp = false;
        PI_CHK_ERR(pFacade->CanExportFonts(vFontIDs, tmp));
        *pCanExportFonts = tmp ? 1 : 0;
        return 0;
    });
}

uint32_t ExportFonts(CorvantaPluginFacadeRef pFacade, unsigned long fontIDCount, const uint32_t* fontIDs,
                     const char* utf8DestinationFolder, uint32_t workgroupID, int32_t ignoreUnavailableFonts)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        if (fontIDCount == 0)
            return 0;
        PI_CHK_NULL(fontIDs);
        PI_CHK_NULL(utf8DestinationFolder);
        const std::vector<TUInt32> vFontIDs = PluginInterface::CreateVectorFromArray(fontIDCount, fontIDs);
        PI_CHK_ERR(pFacade->ExportFonts(vFontIDs, utf8DestinationFolder, workgroupID, ignoreUnavailableFonts != 0));
        return 0;
    });
}

}  // extern "C"
