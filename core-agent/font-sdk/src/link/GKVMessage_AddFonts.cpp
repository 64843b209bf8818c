#include "GKVMessage_AddFonts.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"

namespace
{
const char* const kLogId = "FontAdder";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

// The message's own readers return kNullPointer silently for a missing key;
// here every failure is logged.
template <typename T>
TUInt32 ReadLogged(const GKVMessage& message, const char* key, T& value)
{
    CHK_ERR(kErr, kLogId, message.GetMessageDataValue(key, value));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

GKVMessage_AddFonts::GKVMessage_AddFonts()
{
    SetMessageAction(kAction);
    SetMessageData(GKVTree());
    SetTargetWorkgroupID(0);
    SetAddLocation(kAddFontLocation_Vault);
    SetAddCorruptOnly(false);
}

GKVMessage_AddFonts::GKVMessage_AddFonts(const std::vector<std::string>& paths,
                                         const std::vector<TUInt32>& targetSetIDs, TUInt32 workgroupID,
                                         EAddFontLocation location, bool addCorruptOnly, bool autoCreateSets)
{
    Fill(paths, std::vector<TUInt32>(), targetSetIDs, workgroupID, location, addCorruptOnly, autoCreateSets);
}

GKVMessage_AddFonts::GKVMessage_AddFonts(const std::vector<TUInt32>& fontIds,
                                         const std::vector<TUInt32>& targetSetIDs, TUInt32 workgroupID,
                                         EAddFontLocation location, bool addCorruptOnly, bool autoCreateSets)
{
    Fill(std::vector<std::string>(), fontIds, targetSetIDs, workgroupID, location, addCorruptOnly, autoCreateSets);
}

GKVMessage_AddFonts::~GKVMessage_AddFonts() {}

void GKVMessage_AddFonts::Fill(const std::vector<std::string>& paths, const std::vector<TUInt32>& fontIds,
                               const std::vector<TUInt32>& targetSetIDs, TUInt32 workgroupID,
                               EAddFontLocation location, bool addCorruptOnly, bool autoCreateSets)
{
    SetMessageAction(kAction);
    SetMessageData(GKVTree());
    SetPaths(paths);
    SetTargetSetIDs(targetSetIDs);
    SetTargetWorkgroupID(workgroupID);
    SetAddLocation(location);
    SetAddCorruptOnly(addCorruptOnly);
    SetAutoCreateSets(autoCreateSets);
    SetFontIds(fontIds);
}

TUInt32 GKVMessage_AddFonts::SetPaths(const std::vector<std::string>& paths)
{
    GKVTree* pData = GetWritableMessageData();
    CHK_NULL(kErr, kLogId, pData, CoreErrorCodes::kNullPointer);
    pData->SetValueForKey(GValue(paths), AddFontsKeys::kPaths);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVMessage_AddFonts::SetFontIds(const std::vector<TUInt32>& fontIds)
{
    GKVTree* pData = GetWritableMessageData();
    CHK_NULL(kErr, kLogId, pData, CoreErrorCodes::kNullPointer);
    pData->SetValueForKey(GValue(std::vector<unsigned int>(fontIds.begin(), fontIds.end())), AddFontsKeys::kFontIds);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVMessage_AddFonts::SetTargetSetIDs(const std::vector<TUInt32>& targetSetIDs)
{
    SetMessageDataValue(AddFontsKeys::kTargetSetIDs,
                        GValue(std::vector<unsigned int>(targetSetIDs.begin(), targetSetIDs.end())));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVMessage_AddFonts::SetTargetWorkgroupID(TUInt32 workgroupID)
{
    SetMessageDataValue(AddFontsKeys::kTargetWorkgroupID, GValue(static_cast<unsigned int>(workgroupID)));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVMessage_AddFonts::SetAddLocation(EAddFontLocation location)
{
    SetMessageDataValue(AddFontsKeys::kAddLocation, GValue(static_cast<int>(location)));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVMessage_AddFonts::SetAddCorruptOnly(bool addCorruptOnly)
{
    SetMessageDataValue(AddFontsKeys::kAddCorruptOnly, GValue(addCorruptOnly));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVMessage_AddFonts::SetAutoCreateSets(bool autoCreateSets)
{
    SetMessageDataValue(AddFontsKeys::kAutoCreateSets, GValue(autoCreateSets));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKVMessage_AddFonts::GetPaths(std::vector<std::string>& paths) const
{
    paths.clear();
    CHK_NULL(kErr, kLogId, GetMessageData(), CoreErrorCodes::kNullPointer);
    return ReadLogged(*this, AddFontsKeys::kPaths, paths);
}

TUInt32 GKVMessage_AddFonts::GetFontIds(std::vector<TUInt32>& fontIds) const
{
    fontIds.clear();
    CHK_NULL(kErr, kLogId, GetMessageData(), CoreErrorCodes::kNullPointer);
    std::vector<unsigned int> ids;
    CHK_ERR(kErr, kLogId, ReadLogged(*this, AddFontsKeys::kFontIds, ids));
    fontIds.assign(ids.begin(), ids.end());
    return CoreErrorCodes::kSuccess;
}

std::vector<TUInt32> GKVMessage_AddFonts::GetTargetSetIDs() const
{
    std::vector<unsigned int> ids;
    if (ReadLogged(*this, AddFontsKeys::kTargetSetIDs, ids) != 0)
        return std::vector<TUInt32>();
    return std::vector<TUInt32>(ids.begin(), ids.end());
}

TUInt32 GKVMessage_AddFonts::GetTargetWorkgroupID() const
{
    unsigned int workgroupID = 0;
    if (ReadLogged(*this, AddFontsKeys::kTargetWorkgroupID, workgroupID) != 0)
        return 0;
    return workgroupID;
}

EAddFontLocation GKVMessage_AddFonts::GetAddLocation() const
{
    const GKVTree* pData = GetMessageData();
    if (pData == nullptr || pData->GetValuePtrForKey(AddFontsKeys::kAddLocation) == nullptr)
        return kAddFontLocation_Vault;
    int location = kAddFontLocation_Vault;
    if (ReadLogged(*this, AddFontsKeys::kAddLocation, location) != 0)
        return kAddFontLocation_Vault;
    return static_cast<EAddFontLocation>(location);
}

bool GKVMessage_AddFonts::GetFlag(const char* key, bool defaultValue) const
{
    bool value = defaultValue;
    if (ReadLogged(*this, key, value) != 0)
        return defaultValue;
    return value;
}

bool GKVMessage_AddFonts::GetAddCorruptOnly() const
{
    return GetFlag(AddFontsKeys::kAddCorruptOnly, false);
}

bool GKVMessage_AddFonts::GetAutoCreateSets() const
{
    return GetFlag(AddFontsKeys::kAutoCreateSets, true);
}
