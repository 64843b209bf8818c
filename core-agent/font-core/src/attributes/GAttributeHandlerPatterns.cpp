#include "GAttributeHandlerPatterns.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GOrchidraDataFacadeConstants.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

typedef GOrchidraDataFacadeConstants K;

template <typename T>
TUInt32 Read(const GKVMessage& msg, const std::string& key, T& value)
{
    CHK_NULL(kError, kLogId, msg.GetMessageData(), CoreErrorCodes::kNullPointer);
    CHK_ERR(kError, kLogId, msg.GetMessageDataValue(key, value));
    return CoreErrorCodes::kSuccess;
}

// Replies for the result, with "ID" when given; the result stays the one
// returned whatever the sending does.
TUInt32 Reply(GKVMessageHandler& handler, const GKVMessage& msg, TUInt32 result, const TUInt32* id = nullptr)
{
    CHK_ERR_LOG(kError, kLogId, result);
    GKVReplyMessage reply(msg, result);
    if (id != nullptr)
        reply.SetMessageDataValue(K::GetOptionsKeyString_id(), GValue(*id));
    CHK_ERR_LOG(kError, kLogId, handler.SendReply(reply));
    return result;
}
}  // namespace

namespace GAttributeHandlerPatterns
{
TUInt32 HandleAdd(GKVMessageHandler& handler, const GKVMessage& msg, TAdd add)
{
    std::string value;
    TUInt32 id = 0;
    TUInt32 result = Read(msg, K::GetOptionsKeyString_value(), value);
    if (result == CoreErrorCodes::kSuccess)
        result = (GOrchidraAttributeManager::GetSharedInstance().*add)(value, id);
    return Reply(handler, msg, result, &id);
}

TUInt32 HandleEdit(GKVMessageHandler& handler, const GKVMessage& msg, TEdit edit)
{
    std::string value;
    TUInt32 id = 0;
    TUInt32 result = Read(msg, K::GetOptionsKeyString_value(), value);
    if (result == CoreErrorCodes::kSuccess)
        result = Read(msg, K::GetOptionsKeyString_id(), id);
    if (result == CoreErrorCodes::kSuccess)
        result = (GOrchidraAttributeManager::GetSharedInstance().*edit)(id, value);
    return Reply(handler, msg, result);
}

TUInt32 HandleDelete(GKVMessageHandler& handler, const GKVMessage& msg, TDelete remove)
{
    TIds ids;
    TUInt32 result = Read(msg, K::GetOptionsKeyString_ids(), ids);
    if (result == CoreErrorCodes::kSuccess)
        result = (GOrchidraAttributeManager::GetSharedInstance().*remove)(ids);
    return Reply(handler, msg, result);
}

TUInt32 HandleRelate(GKVMessageHandler& handler, const GKVMessage& msg, TRelate relate)
{
    TIds ids;
    TIds fontIDs;
    TUInt32 result = Read(msg, K::GetOptionsKeyString_ids(), ids);
    if (result == CoreErrorCodes::kSuccess)
        result = Read(msg, K::GetOptionsKeyString_fontIDs(), fontIDs);
    if (result == CoreErrorCodes::kSuccess)
        result = (GOrchidraFontManager::GetSharedInstance().*relate)(ids, fontIDs);
    return Reply(handler, msg, result);
}

TUInt32 HandleAssign(GKVMessageHandler& handler, const GKVMessage& msg, const std::string& idKey, TAssign assign)
{
    TIds fontIDs;
    TUInt32 id = 0;
    TUInt32 result = Read(msg, K::GetOptionsKeyString_fontIDs(), fontIDs);
    if (result == CoreErrorCodes::kSuccess)
        result = Read(msg, idKey, id);
    if (result == CoreErrorCodes::kSuccess)
        result = (GOrchidraFontManager::GetSharedInstance().*assign)(id, fontIDs);
    return Reply(handler, msg, result);
}

TUInt32 HandleRevert(GKVMessageHandler& handler, const GKVMessage& msg, TRevert revert)
{
    TIds fontIDs;
    TUInt32 result = Read(msg, K::GetOptionsKeyString_fontIDs(), fontIDs);
    if (result == CoreErrorCodes::kSuccess)
        result = (GOrchidraFontManager::GetSharedInstance().*revert)(fontIDs);
    return Reply(handler, msg, result);
}
}  // namespace GAttributeHandlerPatterns
