// The exported functions of the panel's smart lists.

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "GOrchidraColumnID.h"
#include "GPluginFontQuery.h"
#include "PluginExports.h"

using PluginInterface::CallStringGetter;
using PluginInterface::GuardedCode;
using PluginInterface::Key;

namespace
{
typedef std::set<TUInt32> TIdSet;

// The three id lists as sets: a count of 0 is the empty set whatever the
// pointer; a non-zero count needs one.
template <typename Count>
TUInt32 ReadSelection(Count workgroupIDsCount, const uint32_t* workgroupIDs, Count setIDsCount,
                      const uint32_t* setIDs, Count smartSetIDsCount, const uint32_t* smartSetIDs, TIdSet& workgroups,
                      TIdSet& sets, TIdSet& smartSets)
{
    if (workgroupIDsCount != 0)
        PI_CHK_NULL(workgroupIDs);
    workgroups = PluginInterface::CreateSetFromArray(workgroupIDsCount, workgroupIDs);
    if (setIDsCount != 0)
        PI_CHK_NULL(setIDs);
    sets = PluginInterface::CreateSetFromArray(setIDsCount, setIDs);
    if (smartSetIDsCount != 0)
        PI_CHK_NULL(smartSetIDs);
    smartSets = PluginInterface::CreateSetFromArray(smartSetIDsCount, smartSetIDs);
    return 0;
}

GPluginFontQuery::SDataColumnSpec ColumnSpec(PluginInterface::TStringGetter getter, GPluginFontQuery::ESortOption sort)
{
    GPluginFontQuery::SDataColumnSpec spec;
    std::memset(&spec, 0, sizeof(spec));
    (void)CallStringGetter(getter, spec.szColumnId, sizeof(spec.szColumnId));
    spec.eSort = sort;
    return spec;
}

// A new array of SInt32 numbers for the ids; null when one cannot be made.
CFMutableArrayRef MakeIdArray(const TIdSet& ids)
{
    CFMutableArrayRef array =
        CFArrayCreateMutable(kCFAllocatorDefault, static_cast<CFIndex>(ids.size()), &kCFTypeArrayCallBacks);
    if (array == nullptr)
        return nullptr;
    for (TUInt32 id : ids)
    {
        const SInt32 value = static_cast<SInt32>(id);
        CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
        if (number == nullptr)
        {
            CFRelease(array);
            return nullptr;
        }
        CFArrayAppendValue(array, number);
        CFRelease(number);
    }
    return array;
}
}  // namespace

namespace PluginInterface
{
TUInt32 SmartListsResultSetToCFArray(GPluginResultset& resultSet, CFMutableArrayRef smartListArray)
{
    PI_CHK_NULL(smartListArray);
    for (unsigned int row = 0; row < resultSet.GetRowCount(); ++row)
    {
        unsigned int smartListID = 0;
        PI_CHK_ERR(resultSet.GetValue(row, GOrchidraColumnID::GetSmartListIdColumnName().c_str(), smartListID));
        const SInt32 id = static_cast<SInt32>(smartListID);
        CFNumberRef smartListIDValue = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &id);
        PI_CHK_NULL(smartListIDValue);
        std::string smartListName;
        const TUInt32 nameErr =
            resultSet.GetValue(row, GOrchidraColumnID::GetSmartListNameColumnName().c_str(), smartListName);
        if (nameErr != 0)
            CFRelease(smartListIDValue);
        PI_CHK_ERR(nameErr);
        CFStringRef smartListNameValue =
            CFStringCreateWithCString(kCFAllocatorDefault, smartListName.c_str(), kCFStringEncodingUTF8);
        if (smartListNameValue == nullptr)
            CFRelease(smartListIDValue);
        PI_CHK_NULL(smartListNameValue);
        CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 2, &kCFTypeDictionaryKeyCallBacks,
                                                                &kCFTypeDictionaryValueCallBacks);
        if (dict != nullptr)
        {
            CFDictionaryAddValue(dict, Key("smartListID"), smartListIDValue);
            CFDictionaryAddValue(dict, Key("smartListName"), smartListNameValue);
            CFArrayAppendValue(smartListArray, dict);
            CFRelease(dict);
        }
        CFRelease(smartListIDValue);
        CFRelease(smartListNameValue);
        PI_CHK_NULL(dict);
    }
    return 0;
}
}  // namespace PluginInterface

extern "C" {

uint32_t CreateSmartList(CorvantaPluginFacadeRef pFacade, const char* name, unsigned long workgroupIDsCount,
                         const uint32_t* workgroupIDs, unsigned long setIDsCount, const uint32_t* setIDs,
                         unsigned long smartSetIDsCount, const uint32_t* smartSetIDs, uint32_t* smartListID)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(smartListID);
        PI_CHK_NULL(name);
        TIdSet setWorkgroupIDs, setSetIDs, setSmartSetIDs;
        const TUInt32 selectionErr = ReadSelection(workgroupIDsCount, workgroupIDs, setIDsCount, setIDs, smartSetIDsCount, smartSetIDs,
                                 setWorkgroupIDs, setSetIDs, setSmartSetIDs);
        if (selectionErr != 0)
            return selectionErr;
        const std::string utf8name(name);
        PI_CHK_ERR(pFacade->CreateSmartList(utf8name, setWorkgroupIDs, setSetIDs, setSmartSetIDs, *smartListID));
        return 0;
    });
}

uint32_t RenameSmartList(CorvantaPluginFacadeRef pFacade, uint32_t smartListID, const char* newName)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(newName);
        PI_CHK_ERR(pFacade->RenameSmartList(smartListID, newName));
        return 0;
    });
}

uint32_t SetSmartListQuery(CorvantaPluginFacadeRef pFacade, uint32_t smartListID, unsigned long workgroupIDsCount,
                           const uint32_t* workgroupIDs, unsigned long setIDsCount, const uint32_t* setIDs,
                           unsigned long smartSetIDsCount, const uint32_t* smartSetIDs)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        TIdSet setWorkgroupIDs, setSetIDs, setSmartSetIDs;
        const TUInt32 selectionErr = ReadSelection(workgroupIDsCount, workgroupIDs, setIDsCount, setIDs, smartSetIDsCount, smartSetIDs,
                                 setWorkgroupIDs, setSetIDs, setSmartSetIDs);
        if (selectionErr != 0)
            return selectionErr;
        PI_CHK_ERR(pFacade->SetSmartListQuery(smartListID, setWorkgroupIDs, setSetIDs, setSmartSetIDs));
        return 0;
    });
}

uint32_t DeleteSmartList(CorvantaPluginFacadeRef pFacade, uint32_t smartListID)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_ERR(pFacade->DeleteSmartList(smartListID));
        return 0;
    });
}

uint32_t GetAllSmartLists(CorvantaPluginFacadeRef pFacade, CFMutableArrayRef smartLists)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(smartLists);
        GPluginResultset resultSet;
        PI_CHK_ERR(pFacade->GetAllSmartLists(resultSet));
        PI_CHK_ERR(PluginInterface::SmartListsResultSetToCFArray(resultSet, smartLists));
        return 0;
    });
}

uint32_t GetSmartList(CorvantaPluginFacadeRef pFacade, uint32_t smartListID, CFMutableDictionaryRef listDefinition)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(listDefinition);
        std::string name;
        TIdSet workgroupIDs, setIDs, smartSetIDs;
        PI_CHK_ERR(pFacade->GetSmartList(smartListID, name, workgroupIDs, setIDs, smartSetIDs));
        CFStringRef nameStr = CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
        PI_CHK_NULL(nameStr);
        CFDictionaryAddValue(listDefinition, Key("smartListName"), nameStr);
        CFRelease(nameStr);
        CFMutableArrayRef workgroups = MakeIdArray(workgroupIDs);
        PI_CHK_NULL(workgroups);
        CFDictionaryAddValue(listDefinition, Key("workgroupIDs"), workgroups);
        CFRelease(workgroups);
        CFMutableArrayRef sets = MakeIdArray(setIDs);
        PI_CHK_NULL(sets);
        CFDictionaryAddValue(listDefinition, Key("setIDs"), sets);
        CFRelease(sets);
        CFMutableArrayRef smartSets = MakeIdArray(smartSetIDs);
        PI_CHK_NULL(smartSets);
        CFDictionaryAddValue(listDefinition, Key("smartSetIDs"), smartSets);
        CFRelease(smartSets);
        return 0;
    });
}

uint32_t GetPanelSmartListTree(CorvantaPluginFacadeRef pFacade, uint32_t smartListID, CFMutableStringRef treeXML)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(treeXML);
        std::string treeXMLStr;
        PI_CHK_ERR(pFacade->GetPanelSmartListTree(smartListID, treeXMLStr));
        PI_CHK_COND(treeXMLStr.size() <= 0, CoreErrorCodes::kIndexOutOfRange);
        CFStringAppendCString(treeXML, treeXMLStr.c_str(), kCFStringEncodingUTF8);
        return 0;
    });
}

uint32_t GetSmartListFonts(CorvantaPluginFacadeRef pFacade, uint32_t smartListID, CFMutableArrayRef fontsArray)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(fontsArray);
        const std::vector<GPluginFontQuery::SDataColumnSpec> specs{
            ColumnSpec(GetDisplayNameColumnID, GPluginFontQuery::eAscending),
            ColumnSpec(GetFontFaceIDColumnID, GPluginFontQuery::eNoSorting),
            ColumnSpec(GetPostscriptNameColumnID, GPluginFontQuery::eNoSorting),
            ColumnSpec(GetActivationStateColumnID, GPluginFontQuery::eNoSorting),
            ColumnSpec(GetFontLocationColumnID, GPluginFontQuery::eNoSorting),
            ColumnSpec(GetIsFontLocalColumnID, GPluginFontQuery::eNoSorting)};
        GPluginResultset resultSet;
        PI_CHK_ERR(pFacade->QueryForSmartListFonts(smartListID, specs, resultSet));
        PI_CHK_ERR(PluginInterface::ResultSetToCFArray(resultSet, fontsArray));
        return 0;
    });
}

uint32_t QueryForSmartListFonts(CorvantaPluginFacadeRef pFacade, uint32_t workgroupIDsCount,
                                const uint32_t* workgroupIDs, uint32_t setIDsCount, const uint32_t* setIDs,
                                uint32_t smartSetIDsCount, const uint32_t* smartSetIDs, CFMutableArrayRef results)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(results);
        TIdSet workgroups, sets, smartSets;
        const TUInt32 selectionErr = ReadSelection(workgroupIDsCount, workgroupIDs, setIDsCount, setIDs, smartSetIDsCount, smartSetIDs,
                                 workgroups, sets, smartSets);
        if (selectionErr != 0)
            return selectionErr;
        GPluginResultset resultSet;
        PI_CHK_ERR(pFacade->QueryForSmartListFonts(workgroups, sets, smartSets, resultSet));
        PI_CHK_ERR(PluginInterface::ResultSetToCFArray(resultSet, results));
        return 0;
    });
}

}  // extern "C"
