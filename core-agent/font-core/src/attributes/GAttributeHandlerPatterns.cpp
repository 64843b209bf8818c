/*
 * Carries out the add, edit, delete, relate, assign and revert requests for the concrete attribute
 * handlers. Control runs the same way in each pattern: read the keys, call the given manager
 * operation only if the reads succeeded, log the result, then answer through the calling handler.
 * The operation arrives as a member pointer and is applied to the shared instance of the manager
 * its type names, so the patterns hold no state of their own. One result variable carries the
 * first failure through to the reply.
 */
#include "GAttributeHandlerPatterns.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GOrchidraDataFacadeConstants.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

typedef GOrchidraDataFacadeConstants K;
}  // namespace

namespace GAttributeHandlerPatterns
{
// Each pattern logs the result it answers with; the reply's result stays
// the one returned whatever the sending does.

TUInt32 HandleAdd(GKVMessageHandler& handler, const GKVMessage& msg, TAdd add)
{
    std::string value;
    TUInt32 id = 0;
    // A failed read leaves id at 0, and the reply still carries the id key with that 0 beside the
    // error code.
    TUInt32 result = GKVRequestReader(msg).Read(K::GetOptionsKeyString_value(), value).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = (GOrchidraAttributeManager::GetSharedInstance().*add)(value, id);
    // Only logs: control goes on to the reply whatever the result is, so the client gets an answer
    // for a failure too.
    CHK_ERR_LOG(kError, kLogId, result);
    return handler.Reply(msg, result, K::GetOptionsKeyString_id(), GValue(id));
}

TUInt32 HandleEdit(GKVMessageHandler& handler, const GKVMessage& msg, TEdit edit)
{
    std::string value;
    TUInt32 id = 0;
    // With both keys unusable the client is told about the value, because it is read first;
    // swapping the reads would change the code it sees.
    TUInt32 result =
        GKVRequestReader(msg).Read(K::GetOptionsKeyString_value(), value).Read(K::GetOptionsKeyString_id(), id).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = (GOrchidraAttributeManager::GetSharedInstance().*edit)(id, value);
    CHK_ERR_LOG(kError, kLogId, result);
    return handler.Reply(msg, result);
}

TUInt32 HandleDelete(GKVMessageHandler& handler, const GKVMessage& msg, TDelete remove)
{
    TIds ids;
    TUInt32 result = GKVRequestReader(msg).Read(K::GetOptionsKeyString_ids(), ids).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = (GOrchidraAttributeManager::GetSharedInstance().*remove)(ids);
    CHK_ERR_LOG(kError, kLogId, result);
    return handler.Reply(msg, result);
}

TUInt32 HandleRelate(GKVMessageHandler& handler, const GKVMessage& msg, TRelate relate)
{
    TIds ids;
    TIds fontIDs;
    // Both lists have the same type, so exchanging them here or in the call below would still
    // compile and would relate the wrong ids.
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_ids(), ids)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = (GOrchidraFontManager::GetSharedInstance().*relate)(ids, fontIDs);
    CHK_ERR_LOG(kError, kLogId, result);
    return handler.Reply(msg, result);
}

TUInt32 HandleAssign(GKVMessageHandler& handler, const GKVMessage& msg, const std::string& idKey, TAssign assign)
{
    TIds fontIDs;
    TUInt32 id = 0;
    // The font list is read before the attribute id, yet the operation takes the id first. idKey
    // is the one part of the request that differs between callers.
    TUInt32 result = GKVRequestReader(msg).Read(K::GetOptionsKeyString_fontIDs(), fontIDs).Read(idKey, id).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = (GOrchidraFontManager::GetSharedInstance().*assign)(id, fontIDs);
    CHK_ERR_LOG(kError, kLogId, result);
    return handler.Reply(msg, result);
}

TUInt32 HandleRevert(GKVMessageHandler& handler, const GKVMessage& msg, TRevert revert)
{
    TIds fontIDs;
    TUInt32 result = GKVRequestReader(msg).Read(K::GetOptionsKeyString_fontIDs(), fontIDs).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = (GOrchidraFontManager::GetSharedInstance().*revert)(fontIDs);
    CHK_ERR_LOG(kError, kLogId, result);
    return handler.Reply(msg, result);
}
}  // namespace GAttributeHandlerPatterns
