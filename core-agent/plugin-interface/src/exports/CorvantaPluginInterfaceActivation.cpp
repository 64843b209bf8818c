// The exported functions of activation and of activation state.

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GCondition.h"
#include "GErrorCodeRegistry.h"
#include "GErrorCodeTable.h"
#include "GFontManagerFacade.h"
#include "GOrchidraColumnID.h"
#include "GPluginFontQuery.h"
#include "GPluginTaskProxies.h"
#include "GSystem.h"
#include "PluginExports.h"
#include "QCFUtils.h"

using PluginInterface::CallStringGetter;
using PluginInterface::GuardedCode;
using PluginInterface::Key;

namespace
{
// The observer with which ActivateFonts waits: it collects the fonts the
// agent reports missing or refused and the task's outcome, and signals the
// waiting call at the end. An id that names no face is reported with
// kNotFound: to the caller that font is missing all the same, or it would
// count it as activated.
class BlockingActivationTaskProxy : public GPluginFontActivationTaskProxy
{
public:
    explicit BlockingActivationTaskProxy(const std::shared_ptr<GCondition>& condition) : waiterCondition(condition) {}

    void HandleTaskFinished(TUInt32 finishCode) override
    {
        {
            std::lock_guard<std::mutex> guard(mLock);
            mFinishCode = finishCode;
        }
        CHK_ERR_LOG(PI_LEVEL, PluginInterface::LogId(), waiterCondition->Signal());
    }

    void HandleError(const char* errorCodeName, const char* errorDescription, TUInt32 fontID) override
    {
        (void)errorDescription;
        const TUInt32 code = GetErrorCodeForName(errorCodeName);
        std::lock_guard<std::mutex> guard(mLock);
        if (code == kFontMissingCode || code == CoreErrorCodes::kNotFound)
            missingFontIDs.push_back(fontID);
        else if (code == kLicenseComplianceViolationCode)
            nonCompliantFontIDs.push_back(fontID);
    }

    std::vector<TUInt32> GetMissingFontIDs()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return missingFontIDs;
    }
    std::vector<TUInt32> GetNonCompliantFontIDs()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return nonCompliantFontIDs;
    }
    // The task's fault: an agent that ended (killed) or failed before it
    // carried the request out activated none of it that the caller may
    // count. Ids that name no face are answered face by face, as missing.
    TUInt32 GetTaskFault()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mFinishCode == CoreErrorCodes::kNotFound ? 0 : mFinishCode;
    }

    static constexpr TUInt32 kFontMissingCode = FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kFontMissing);
    static constexpr TUInt32 kLicenseComplianceViolationCode =
        FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kLicenseComplianceViolation);

private:
    std::shared_ptr<GCondition> waiterCondition;
    std::mutex mLock;
    std::vector<TUInt32> missingFontIDs;
    std::vector<TUInt32> nonCompliantFontIDs;
    TUInt32 mFinishCode = 0;
};
}  // namespace

extern "C" {

uint32_t EnableDesignActivation(CorvantaPluginFacadeRef pFacade)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_ERR(pFacade->EnableDesignActivation());
        return 0;
    });
}

uint32_t ActivateFonts(CorvantaPluginFacadeRef pFacade, unsigned long fontFaceIDCount, const uint32_t* fontFaceIDs,
                       void* reserved, int32_t eMode, int32_t overrideSystemFonts, int32_t overrideConflict,
                       uint32_t maxNumberOfMissingFonts, uint32_t maxNumberOfNonCompliantFonts,
                       uint32_t* missingFonts, uint32_t* nonCompliantFonts, uint32_t* numMissingFonts,
                       uint32_t* numNonCompliantFonts)
{
    (void)reserved;
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        PI_CHK_NULL(numNonCompliantFonts);
        PI_CHK_NULL(nonCompliantFonts);
        *numNonCompliantFonts = 0;
        if (fontFaceIDCount == 0)
            return 0;
        PI_CHK_NULL(fontFaceIDs);
        if (maxNumberOfMissingFonts != 0)
        {
            // Written when there is room for missing fonts: both are needed.
            PI_CHK_NULL(missingFonts);
            PI_CHK_NULL(numMissingFonts);
        }
        const std::vector<TUInt32> fontIDs = PluginInterface::CreateVectorFromArray(fontFaceIDCount, fontFaceIDs);
        bool designPath = eMode == kActivationMode_userTemporary;
        if (designPath && GSystem::IsWindows())
        {
            EFontType fontType = kFontType_Unknown;
            PI_CHK_ERR(pFacade->GetFontType(fontIDs[0], fontType));
            designPath = fontType != kFontType_Postscript;
        }
        if (designPath)
        {
            PI_CHK_ERR(pFacade->DesignActivateFonts(fontIDs));
            return 0;
        }
        std::shared_ptr<GCondition> condition(new GCondition());
        boost::shared_ptr<BlockingActivationTaskProxy> blockingProxy(new BlockingActivationTaskProxy(condition));
        const GPluginFacade::TTaskProxyPtr taskProxy(blockingProxy);
        PI_CHK_ERR(pFacade->ActivateFonts(fontIDs, taskProxy, static_cast<EActivationMode>(eMode),
                                          overrideSystemFonts != 0, overrideConflict != 0));
        PI_CHK_ERR(condition->Wait());
        PI_CHK_ERR(blockingProxy->GetTaskFault());
        const std::vector<TUInt32> nonCompliant = blockingProxy->GetNonCompliantFontIDs();
        const std::vector<TUInt32> missing = blockingProxy->GetMissingFontIDs();
        for (size_t i = 0; i < nonCompliant.size() && i < maxNumberOfNonCompliantFonts; ++i)
        {
            nonCompliantFonts[i] = nonCompliant[i];
            ++*numNonCompliantFonts;
        }
        if (maxNumberOfMissingFonts != 0)
        {
            for (size_t i = 0; i < missing.size() && i < maxNumberOfMissingFonts; ++i)
            {
                missingFonts[i] = missing[i];
                ++*numMissingFonts;
            }
        }
        return nonCompliant.empty() ? 0 : BlockingActivationTaskProxy::kLicenseComplianceViolationCode;
    });
}

uint32_t SetReleaseAtProcessEnd(CorvantaPluginFacadeRef pFacade, int32_t release)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        GFontManagerFacade::SetReleaseAtProcessEnd(release != 0);
        return 0;
    });
}

uint32_t DeactivateFonts(CorvantaPluginFacadeRef facade, unsigned long fontFaceIDCount, const uint32_t* fontFaceIDs,
                         void* reserved)
{
    (void)reserved;
    return GuardedCode([&]() -> TUInt32 {
        if (fontFaceIDCount == 0)
            return 0;
        PI_CHK_NULL(facade);
        PI_CHK_NULL(fontFaceIDs);
        const std::vector<TUInt32> fontIDs = PluginInterface::CreateVectorFromArray(fontFaceIDCount, fontFaceIDs);
        const GPluginFacade::TTaskProxyPtr taskProxy;
        PI_CHK_ERR(facade->DeactivateFonts(fontIDs, taskProxy));
        return 0;
    });
}

uint32_t PreviewActivateFonts(CorvantaPluginFacadeRef pFacade, unsigned long fontFaceIDCount,
                              const uint32_t* fontFaceIDs, void* reserved)
{
    (void)reserved;
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        if (fontFaceIDCount == 0)
            return 0;
        PI_CHK_NULL(fontFaceIDs);
        const GPluginFacade::TTaskProxyPtr pTaskProxy;
        for (unsigned long index = 0; index < fontFaceIDCount; ++index)
        {
            TUInt64 ignore = 0;
            PI_CHK_ERR(pFacade->PreviewActivateFont(fontFaceIDs[index], ignore, pTaskProxy));
        }
        return 0;
    });
}

uint32_t GetFontIsActivated(CorvantaPluginFacadeRef pFacade, unsigned long fontIDCount, const uint32_t* fontIDs,
                            uint32_t* fontActivationStates)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        if (fontIDCount == 0)
            return 0;
        PI_CHK_NULL(fontIDs);
        PI_CHK_NULL(fontActivationStates);
        const std::vector<TUInt32> vFontIDs = PluginInterface::CreateVectorFromArray(fontIDCount, fontIDs);
        std::map<TUInt32, bool> fontIDToActivatedMap;
        PI_CHK_ERR(pFacade->GetFontIsActivated(vFontIDs, fontIDToActivatedMap));
        for (unsigned long i = 0; i < fontIDCount; ++i)
        {
            const auto found = fontIDToActivatedMap.find(fontIDs[i]);
            fontActivationStates[i] = found != fontIDToActivatedMap.end() && found->second ? 1 : 0;
        }
        return 0;
    });
}

uint32_t GetClientFontActivationStates(unsigned long fontIDCount, const uint32_t* fontIDs,
                                       uint32_t* fontActivationStates)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(fontIDs);
        PI_CHK_NULL(fontActivationStates);
        if (fontIDCount == 0)
            return 0;
        GPluginFacade* pFacade = GPluginFacade::GetSharedInstance();
        GPluginFontQuery query;
        (void)query.AddColumn(CallStringGetter(GetFontFaceIDColumnID).c_str(), GPluginFontQuery::eNoSorting, false);
        (void)query.AddColumn(CallStringGetter(GetActivationStateColumnID).c_str(), GPluginFontQuery::eNoSorting,
                              false);
        (void)query.FontsByIds(PluginInterface::CreateVectorFromArray(fontIDCount, fontIDs));
        GPluginResultset resultSet;
        PI_CHK_ERR(pFacade->QueryForFontData(resultSet, query));
        for (unsigned int row = 0; row < resultSet.GetRowCount(); ++row)
        {
            unsigned int fontID = 0;
            CHK_ERR(PI_LEVEL, "PreviewActivation",
                    resultSet.GetValue(row, GOrchidraColumnID::GetFontFaceIdColumnName().c_str(), fontID));
            char* pRawValue = nullptr;
            PI_CHK_ERR(resultSet.GetRawValue(row, GOrchidraColumnID::GetActivationStateColumnName().c_str(), pRawValue));
            unsigned int state = 0;
            const bool hasState = pRawValue != nullptr && GPluginResultset::RawValueToTUInt32(pRawValue, state) == 0;
            const uint32_t value = hasState && (state == kActivationMode_pluginAuto ||
                                                state == kActivationMode_designPluginAuto)
                                       ? 1
                                       : 0;
            // Only the first position of an id is written.
            for (unsigned long i = 0; i < fontIDCount; ++i)
            {
                if (fontIDs[i] == fontID)
                {
                    fontActivationStates[i] = value;
                    break;
                }
            }
        }
        return 0;
    });
}

uint32_t GetFontConflicts(CorvantaPluginFacadeRef pFacade, unsigned long fontIDCount, const uint32_t* fontIDs,
                          uint32_t* conflictIDs)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(pFacade);
        if (fontIDCount != 0)
        {
            PI_CHK_NULL(fontIDs);
            PI_CHK_NULL(conflictIDs);
        }
        const std::vector<TUInt32> vFontIDs = PluginInterface::CreateVectorFromArray(fontIDCount, fontIDs);
        std::map<TUInt32, TUInt32> fontIDToConflictIDMap;
        const TUInt32 err = pFacade->GetFontConflicts(vFontIDs, fontIDToConflictIDMap);
        if (err != 0)
            return err;
        for (unsigned long i = 0; i < fontIDCount; ++i)
        {
            const auto found = fontIDToConflictIDMap.find(fontIDs[i]);
            conflictIDs[i] = found != fontIDToConflictIDMap.end() ? found->second : 0;
        }
        return 0;
    });
}

uint32_t FindFontsInSameFamilyForActivation(CFDictionaryRef inFontRef, const uint32_t* workgroupIDs,
                                            unsigned long workgroupIDCount, CFMutableArrayRef outFontsInFamily)
{
    return GuardedCode([&]() -> TUInt32 {
        PI_CHK_NULL(inFontRef);
        PI_CHK_NULL(outFontsInFamily);
        PI_CHK_NULL(workgroupIDs);
        CFStringRef kGM_AssignedFamilyGroupIDKey = Key("AssignedFamilyID");
        PI_CHK_COND(!CFDictionaryContainsKey(inFontRef, kGM_AssignedFamilyGroupIDKey), CoreErrorCodes::kError);
        const TUInt32 familyGroupID = static_cast<TUInt32>(
            QCFUtils::GetLongFromDictString(inFontRef, kGM_AssignedFamilyGroupIDKey, kCFStringEncodingUTF8));
        GPluginFacade* pFacade = GPluginFacade::GetSharedInstance();
        std::vector<TUInt32> workgroups = PluginInterface::CreateVectorFromArray(workgroupIDCount, workgroupIDs);
        bool hasAll = false;
        for (TUInt32 id : workgroups)
            hasAll = hasAll || id == PluginInterface::kAllWorkgroupID;
        GPluginFontQuery query;
        if (hasAll)
        {
            std::vector<TUInt32> allWorkgroupIDs;
            PI_CHK_ERR(pFacade->GetAllActivationWorkgroupIDs(allWorkgroupIDs));
            // No library to activate from finds no font (an empty filter
            // would mean every library).
            if (allWorkgroupIDs.empty())
                return 0;
            (void)query.FilterByFontsInWorkgroups(allWorkgroupIDs);
        }
        else
        {
            (void)query.FilterByFontsInWorkgroups(workgroups);
        }
        (void)query.FilterByFontsInFamilyGroups(std::vector<TUInt32>(1, familyGroupID));
        PI_CHK_ERR(query.AddColumn(CallStringGetter(GetPostscriptNameColumnID).c_str(), GPluginFontQuery::eNoSorting, false));
        PI_CHK_ERR(query.AddColumn(CallStringGetter(GetDisplayNameColumnID).c_str(), GPluginFontQuery::eNoSorting, false));
        PI_CHK_ERR(query.AddColumn(CallStringGetter(GetFontFaceIDColumnID).c_str(), GPluginFontQuery::eNoSorting, false));
        PI_CHK_ERR(query.AddColumn(CallStringGetter(GetActivationStateColumnID).c_str(), GPluginFontQuery::eNoSorting, false));
        GPluginResultset resultSet;
        PI_CHK_ERR(pFacade->QueryForFontData(resultSet, query));
        for (unsigned int row = 0; row < resultSet.GetRowCount(); ++row)
        {
            CFMutableDictionaryRef fontDict = CFDictionaryCreateMutable(
                kCFAllocatorDefault, 4, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
            PI_CHK_NULL(fontDict);
            const TUInt32 err = [&]() -> TUInt32 {
                unsigned int fontID = 0;
                std::string postscriptName;
                std::string displayName;
                char* activationState = nullptr;
                PI_CHK_ERR(resultSet.GetValue(row, CallStringGetter(GetFontFaceIDColumnID).c_str(), fontID));
                PI_CHK_ERR(resultSet.GetValue(row, CallStringGetter(GetPostscriptNameColumnID).c_str(), postscriptName));
                PI_CHK_ERR(resultSet.GetValue(row, CallStringGetter(GetDisplayNameColumnID).c_str(), displayName));
                PI_CHK_ERR(resultSet.GetRawValue(row, CallStringGetter(GetActivationStateColumnID).c_str(), activationState));
                (void)QCFUtils::PutULongIntoDictAsString(fontDict, Key("DatabaseID"), fontID);
                (void)QCFUtils::PutUTF8NullTermCharPtrIntoDict(fontDict, Key("PostScriptName"), postscriptName.c_str());
                (void)QCFUtils::PutUTF8NullTermCharPtrIntoDict(fontDict, Key("displayName"), displayName.c_str());
                (void)QCFUtils::PutUTF8NullTermCharPtrIntoDict(fontDict, Key("ActivationStatus"),
                                                               activationState != nullptr ? activationState : "0");
                return 0;
            }();
            if (err == 0)
                CFArrayAppendValue(outFontsInFamily, fontDict);
            CFRelease(fontDict);
            if (err != 0)
                return err;
        }
        return 0;
    });
}

}  // extern "C"
