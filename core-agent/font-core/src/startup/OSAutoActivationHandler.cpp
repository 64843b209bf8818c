/*
 * Turns a request tree that names a font into an activation of that font.
 * HandleAutoActivationMessage first checks that the setting is on and that the client's executable
 * is on the preferences' list, then takes one name from the request and passes it to
 * GStartupActivation as a PostScript or a family name. Names that a search ran for and did not
 * find are kept in two sets, one per kind, and stop later requests early until the sets are
 * cleared. One mutex lets requests through one at a time, a second guards the sets.
 */
#include "GAutoActivation.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GOrchidraPreferences.h"
#include "GStartupActivation.h"
#include "OSAutoActivationText.h"

namespace
{
const char* const kLogId = "AutoActivation";

// A value given as bytes or as text.
bool GetBytes(const GValue& value, std::string& bytes)
{
    // Raw bytes are tried first and copied by length, so a zero byte inside them survives; text is
    // the fallback.
    std::vector<unsigned char> raw;
    if (value.GetUByteVectorValue(raw) == CoreErrorCodes::kSuccess)
    {
        bytes.assign(raw.begin(), raw.end());
        return true;
    }
    return value.GetUTF8StringValue(bytes, 0) == CoreErrorCodes::kSuccess;
}

// The first reader that succeeds gives the number. On false, number is left as it was, so callers
// set their default before the call.
bool GetNumber(const GKVTree& tree, const char* key, long long& number)
{
    const GValue* value = tree.GetValuePtrForKey(key);
    if (value == nullptr)
        return false;
    int i = 0;
    unsigned int u = 0;
    unsigned long long ull = 0;
    if (value->GetLongValue(i, 0) == CoreErrorCodes::kSuccess)
        number = i;
    else if (value->GetULongValue(u, 0) == CoreErrorCodes::kSuccess)
        number = u;
    else if (value->GetULongLongValue(ull, 0) == CoreErrorCodes::kSuccess)
        number = static_cast<long long>(ull);
    else
        return false;
    return true;
}

bool GetText(const GKVTree& tree, const char* key, std::string& text)
{
    const GValue* value = tree.GetValuePtrForKey(key);
    return value != nullptr && value->GetUTF8StringValue(text, 0) == CoreErrorCodes::kSuccess;
}
}  // namespace

void OSAutoActivationHandler::HandleAutoActivationMessage(const GKVTree& request)
{
    // Held until the search has ended, so a second request for the same missing name waits and
    // then finds it remembered.
    std::lock_guard<std::mutex> guard(mHandleActivationLock);
    if (!IsAutoActivationEnabled())
        return;
    if (ShouldWeIgnorePID(GetClientPID(request)))
        return;
    std::string name;
    const ERequestKind kind = ChooseName(request, name);
    // No font has a longer name: none is searched for, nor remembered.
    if (kind == kRequest_None || name.size() > kMaxNameBytes || IsUnfound(kind, name))
        return;

    GLogger& logger = GLogger::GetSharedInstance();
    std::vector<TUInt32> fontIDs;
    const GStartupActivation::TPtr activation = GStartupActivation::GetShared();
    TUInt32 err = CoreErrorCodes::kSuccess;
    if (kind == kRequest_FamilyName)
    {
        logger.LogInfo(kLogId, "activateByFamily: %s", name.c_str());
        err = activation->AutoActivateByFamilyName(name, fontIDs);
    }
    else
    {
        logger.LogInfo(kLogId, "activateByName: %s", name.c_str());
        err = activation->AutoActivateByPostScriptName(name, fontIDs);
    }
    if (err != CoreErrorCodes::kSuccess)
    {
        // A failure is not remembered: the next request tries again.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        return;
    }
    // Success without ids means that the search ran and matched nothing; only this outcome is
    // remembered.
    if (fontIDs.empty())
    {
        logger.LogInfo(kLogId,
                       kind == kRequest_FamilyName ? "Failed to Activate Family: %s"
                                                   : "Failed to Activate PostScriptName: %s",
                       name.c_str());
        RememberUnfound(kind, name);
    }
}

// The order is the precedence: a PostScript name, then a font name treated as one, then a family
// name, and name-table entries last.
OSAutoActivationHandler::ERequestKind OSAutoActivationHandler::ChooseName(const GKVTree& request, std::string& name)
{
    if (GetText(request, kPostScriptNameKey, name) || GetText(request, kFontNameKey, name))
        return kRequest_PostScriptName;
    if (GetText(request, kFamilyNameKey, name))
        return kRequest_FamilyName;

    const GValue* entries = request.GetValuePtrForKey(kNameTableEntriesKey);
    if (entries == nullptr)
        return kRequest_None;
    for (unsigned int i = 0; i < entries->GetCount(); ++i)
    {
        GValue::TreePtr entry;
        if (entries->GetKVTreeValuePtr(entry, i) != CoreErrorCodes::kSuccess || !entry)
            continue;
        // Stays -1 when the entry has no platform code, and is then logged as such.
        long long platform = -1;
        if (!GetNumber(*entry, kPlatformCodeKey, platform) || platform != 1)
        {
            GLogger::GetSharedInstance().LogError(kLogId, "Unknown platformCode %i. Can't auto-activate font.",
                                                  static_cast<int>(platform));
            continue;
        }
        long long script = 0;
        (void)GetNumber(*entry, kScriptCodeKey, script);
        // The same 32 bits read as unsigned (4294967295) or signed (-1): both select script 1. A
        // missing code stays 0.
        if (script == 0xFFFFFFFFll || script == -1)
            script = 1;
        const GValue* bytesValue = entry->GetValuePtrForKey(kNameTableBytesKey);
        std::string bytes;
        // The first entry of platform 1 decides: if its bytes are missing or cannot be decoded,
        // later entries are not tried.
        if (bytesValue == nullptr || !GetBytes(*bytesValue, bytes) ||
            !OSDecodeMacScriptText(static_cast<TUInt32>(script), bytes, name) || name.empty())
            return kRequest_None;
        return kRequest_PostScriptName;
    }
    return kRequest_None;
}

bool OSAutoActivationHandler::IsUnfound(ERequestKind kind, const std::string& name)
{
    // A lock of its own, so that ResetUnfoundNames need not wait for a search that holds the
    // activation lock.
    std::lock_guard<std::mutex> guard(mUnfoundLock);
    const std::set<std::string>& names = kind == kRequest_FamilyName ? mUnfoundFamilyNames : mUnfoundPostScriptNames;
    return names.count(name) != 0;
}

void OSAutoActivationHandler::RememberUnfound(ERequestKind kind, const std::string& name)
{
    std::lock_guard<std::mutex> guard(mUnfoundLock);
    std::set<std::string>& names = kind == kRequest_FamilyName ? mUnfoundFamilyNames : mUnfoundPostScriptNames;
    // Full, they are forgotten as a change of the fonts forgets them: the
    // next requests search once more.
    if (names.size() >= kMaxUnfoundNames)
        names.clear();
    names.insert(name);
}

void OSAutoActivationHandler::ResetUnfoundNames()
{
    std::lock_guard<std::mutex> guard(mUnfoundLock);
    mUnfoundPostScriptNames.clear();
    mUnfoundFamilyNames.clear();
}

size_t OSAutoActivationHandler::CountUnfoundNames()
{
    std::lock_guard<std::mutex> guard(mUnfoundLock);
    return mUnfoundPostScriptNames.size() + mUnfoundFamilyNames.size();
}

// A request without a usable pid gives 0, which ShouldWeIgnorePID refuses.
int OSAutoActivationHandler::GetClientPID(const GKVTree& request) const
{
    long long pid = 0;
    return GetNumber(request, kClientPIDKey, pid) ? static_cast<int>(pid) : 0;
}

bool OSAutoActivationHandler::ShouldWeIgnorePID(int pid)
{
    if (pid == 0)
        return true;
    std::string executable;
    // A process whose executable cannot be found cannot be matched with the list, so it is
    // ignored.
    if (!OSGetProcessExecutable(pid, executable))
        return true;
    return ShouldWeIgnorePath(&executable);
}

bool OSAutoActivationHandler::ShouldWeIgnorePath(const std::string* path)
{
    if (path == nullptr)
        return true;
    for (const std::string& app : GetAutoActivationApps())
    {
        // The whole path must match exactly, case included. With an empty list every client is
        // ignored.
        if (app == *path)
            return false;
    }
    return true;
}

std::vector<std::string> OSAutoActivationHandler::GetAutoActivationApps()
{
    std::vector<std::string> apps;
    const TUInt32 err = GOrchidraPreferences::GetSharedInstance().GetAutoActivationWhiteList(apps);
    if (err != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        // Drops whatever was read before the failure, so an unreadable list admits no client.
        apps.clear();
    }
    return apps;
}

bool OSAutoActivationHandler::IsAutoActivationEnabled()
{
    bool enabled = false;
    const TUInt32 err = GOrchidraPreferences::GetSharedInstance().GetAutoActivationEnabled(enabled);
    if (err != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        // A setting that cannot be read counts as off.
        return false;
    }
    return enabled;
}
