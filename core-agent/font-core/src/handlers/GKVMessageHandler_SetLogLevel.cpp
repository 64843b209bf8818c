#include <mutex>
#include <set>
#include <sstream>

#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GAgentShellHandlers.h"
#include "GCheck.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
// The agent's own identifiers are a word or two; the logger keeps each one
// named for good, so those clients name are bounded in length and count.
constexpr size_t kMaxIdentifierBytes = 128;
constexpr size_t kMaxIdentifiers = 256;

// The identifiers requests have set, lower-cased as the logger keeps them.
class SetIdentifiers
{
public:
    // Whether identifier is one of them, or now counted as one.
    bool Take(const std::string& identifier)
    {
        const std::string key = GStringUtils::OSToLowerCase(identifier);
        std::lock_guard<std::mutex> guard(mLock);
        if (mKeys.count(key) != 0)
            return true;
        if (mKeys.size() >= kMaxIdentifiers)
            return false;
        mKeys.insert(key);
        return true;
    }

private:
    std::mutex mLock;
    std::set<std::string> mKeys;
};
SetIdentifiers gSetIdentifiers;

// The text under key when it is one, else null.
const GValue* TextValue(const GKVTree& data, const char* key, bool& present)
{
    const GValue* value = data.GetValuePtrForKey(key);
    present = value != nullptr;
    return value != nullptr && value->GetValueType() == GValue::kValueType_string ? value : nullptr;
}
}  // namespace

std::string GKVMessageHandler_SetLogLevel::CheckRequest(const GKVMessage& msg, GLogger::LoggingLevel& level,
                                                        std::string& identifier)
{
    const char* const levelKey = GAgentConstants::kStrMsgData_logLevelKey;
    const char* const idKey = GAgentConstants::kStrMsgData_logIdentifierKey;
    std::ostringstream fault;
    const GKVTree* data = msg.GetMessageData();
    if (data == nullptr)
        return "The message data is missing or empty";
    bool present = false;
    const GValue* levelValue = TextValue(*data, levelKey, present);
    if (!present)
    {
        fault << "The data key '" << levelKey << "' is missing ";
        return fault.str();
    }
    std::string levelText;
    if (levelValue == nullptr || levelValue->GetUTF8StringValue(levelText, 0) != 0)
    {
        fault << "The data key '" << levelKey << "' is invalid";
        return fault.str();
    }
    level = GLogger::StringToLevel(levelText);
    if (level == GLogger::kLoggingLevel_Invalid)
    {
        fault << "The value '" << levelText << "' is an invalid log level";
        return fault.str();
    }
    const GValue* idValue = TextValue(*data, idKey, present);
    if (!present)
        return "No logging identifier given";
    if (idValue == nullptr || idValue->GetUTF8StringValue(identifier, 0) != 0)
    {
        fault << "The data key '" << idKey << "' is invalid";
        return fault.str();
    }
    if (identifier.size() > kMaxIdentifierBytes)
    {
        fault << "The logging identifier is longer than the agent takes (" << kMaxIdentifierBytes << " bytes)";
        return fault.str();
    }
    return std::string();
}

TUInt32 GKVMessageHandler_SetLogLevel::HandleMessage(const GKVMessage& msg)
{
    GAgentIPCManager& ipcMgr = GAgentIPCManager::GetSharedInstance();
    GLogger::LoggingLevel level = GLogger::kLoggingLevel_Invalid;
    std::string identifier;
    const std::string fault = CheckRequest(msg, level, identifier);
    if (!fault.empty())
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ipcMgr.SendInvalidMsgReply(msg, fault));
        return 0;
    }
    if (!gSetIdentifiers.Take(identifier))
    {
        std::ostringstream text;
        text << "The agent keeps levels for " << kMaxIdentifiers
             << " logging identifiers already: no level is set for another";
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ipcMgr.SendInvalidMsgReply(msg, text.str()));
        return 0;
    }
    GLogger::GetSharedInstance().SetLoggingLevelForIdentifier(identifier, level);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ipcMgr.SendOKReply(msg));
    return 0;
}
