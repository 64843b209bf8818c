#include "GKVMessage_ActivateFonts.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontManagerConstants.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
}  // namespace

GKVMessage_ActivateFonts::GKVMessage_ActivateFonts()
{
    SetMessageAction(GFontManagerConstants::GetMessageActionString_activateFonts());
    SetMessageData(GKVTree());
}

GKVMessage_ActivateFonts::GKVMessage_ActivateFonts(const GKVMessage& received) : GKVMessage(received) {}

GKVMessage_ActivateFonts::~GKVMessage_ActivateFonts() {}

TUInt32 GKVMessage_ActivateFonts::GetFontIDs(std::vector<TUInt32>& vOutFontIDs) const
{
    vOutFontIDs.clear();
    const GKVTree* pData = GetMessageData();
    CHK_NULL(kDebug, kLogId, pData, CoreErrorCodes::kNotInitialized);
    const GValue* pValue = pData->GetValuePtrForKey(GFontManagerConstants::GetMessageDataKeyString_ids());
    if (pValue == nullptr)
        return CoreErrorCodes::kSuccess;
    std::vector<unsigned int> ids;
    CHK_ERR(kDebug, kLogId, pValue->GetULongVectorValue(ids));
    vOutFontIDs.assign(ids.begin(), ids.end());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVMessage_ActivateFonts::SetFontIDs(const std::vector<TUInt32>& vFontIDs)
{
    GKVTree* pWritableMessageData = GetWritableMessageData();
    CHK_NULL(kDebug, kLogId, pWritableMessageData, CoreErrorCodes::kNotInitialized);
    pWritableMessageData->SetValueForKey(GValue(std::vector<unsigned int>(vFontIDs.begin(), vFontIDs.end())),
                                         GFontManagerConstants::GetMessageDataKeyString_ids());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVMessage_ActivateFonts::GetOptions(GKVTree& outOptions) const
{
    outOptions.Clear();
    const GKVTree* pData = GetMessageData();
    CHK_NULL(kDebug, kLogId, pData, CoreErrorCodes::kNotInitialized);
    const GValue* pValue = pData->GetValuePtrForKey(GFontManagerConstants::GetMessageDataKeyString_options());
    if (pValue == nullptr)
        return CoreErrorCodes::kSuccess;
    GValue::TreePtr pOptions;
    CHK_ERR(kDebug, kLogId, pValue->GetKVTreeValuePtr(pOptions, 0));
    CHK_NULL(kDebug, kLogId, pOptions, CoreErrorCodes::kNullPointer);
    outOptions.Assign(*pOptions);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVMessage_ActivateFonts::SetOptions(const GKVTree& options)
{
    CHK_NULL(kDebug, kLogId, GetMessageData(), CoreErrorCodes::kNotInitialized);
    GKVTree* pWritableMessageData = GetWritableMessageData();
    CHK_NULL(kDebug, kLogId, pWritableMessageData, CoreErrorCodes::kNullPointer);
    pWritableMessageData->SetValueForKey(GValue(options), GFontManagerConstants::GetMessageDataKeyString_options());
    return CoreErrorCodes::kSuccess;
}

std::string GKVMessage_ActivateFonts::GetActivationMode() const
{
    GKVTree options;
    GetOptions(options);
    const GValue* pValue = options.GetValuePtrForKey(GFontManagerConstants::GetOptionsKeyString_mode());
    std::string mode;
    if (pValue != nullptr && pValue->GetUTF8StringValue(mode, 0) != 0)
        mode.clear();
    return mode;
}

TUInt32 GKVMessage_ActivateFonts::SetActivationMode(const std::string& mode)
{
    CHK_NULL(kDebug, kLogId, GetMessageData(), CoreErrorCodes::kNotInitialized);
    GKVTree options;
    CHK_ERR(kDebug, kLogId, GetOptions(options));
    options.SetValueForKey(GValue(mode), GFontManagerConstants::GetOptionsKeyString_mode());
    CHK_ERR(kDebug, kLogId, SetOptions(options));
    return CoreErrorCodes::kSuccess;
}

bool GKVMessage_ActivateFonts::GetFlagOption(const std::string& key, bool defaultValue) const
{
    GKVTree options;
    GetOptions(options);
    const GValue* pValue = options.GetValuePtrForKey(key);
    bool value = defaultValue;
    // A value of another type counts as missing.
    if (pValue == nullptr || pValue->GetBooleanValue(value, 0) != 0)
        return defaultValue;
    return value;
}

TUInt32 GKVMessage_ActivateFonts::SetFlagOption(const std::string& key, bool value)
{
    CHK_NULL(kDebug, kLogId, GetMessageData(), CoreErrorCodes::kNotInitialized);
    // An unreadable options value leaves an empty tree here, so the flag
    // replaces it.
    GKVTree options;
    GetOptions(options);
    options.SetValueForKey(GValue(value), key);
    SetOptions(options);
    return CoreErrorCodes::kSuccess;
}

bool GKVMessage_ActivateFonts::GetOverrideDuplicates() const
{
    return GetFlagOption(GFontManagerConstants::GetOptionsKeyString_override(), true);
}

bool GKVMessage_ActivateFonts::GetSystemOverride() const
{
    return GetFlagOption(GFontManagerConstants::GetOptionsKeyString_systemOverride(), false);
}

bool GKVMessage_ActivateFonts::GetIncludeDisplayNameInConflicts() const
{
    return GetFlagOption(GFontManagerConstants::GetOptionsKeyString_includeDisplayNameInConflicts(), false);
}

bool GKVMessage_ActivateFonts::GetReleaseAtClientEnd() const
{
    return GetFlagOption(GFontManagerConstants::GetOptionsKeyString_releaseAtClientEnd(), false);
}

TUInt32 GKVMessage_ActivateFonts::SetReleaseAtClientEnd(bool release)
{
    return SetFlagOption(GFontManagerConstants::GetOptionsKeyString_releaseAtClientEnd(), release);
}

TUInt32 GKVMessage_ActivateFonts::SetOverrideDuplicates(bool overrideDuplicates)
{
    return SetFlagOption(GFontManagerConstants::GetOptionsKeyString_override(), overrideDuplicates);
}

TUInt32 GKVMessage_ActivateFonts::SetSystemOverride(bool systemOverride)
{
    return SetFlagOption(GFontManagerConstants::GetOptionsKeyString_systemOverride(), systemOverride);
}

TUInt32 GKVMessage_ActivateFonts::SetIncludeDisplayNameInConflicts(bool include)
{
    return SetFlagOption(GFontManagerConstants::GetOptionsKeyString_includeDisplayNameInConflicts(), include);
}
