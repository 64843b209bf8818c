/*
 * Turns facade calls into key-value messages for the agent: a call checks its arguments where
 * needed, starts from Request, fills in the options and sends. Some go out through
 * SendAgentTaskMessage with a task proxy, and for these a success return means only that the
 * request was sent. The others use SendAgentMessage, which fills a reply before the call returns.
 * Nothing is remembered here between calls.
 */
#include "GFontManagerFacade.h"

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GFontManagerConstants.h"
#include "GKVMessage.h"
#include "GOrchidraDataFacadeConstants.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

typedef GFontManagerConstants FMC;

GKVMessage Request(const std::string& action)
{
    GKVMessage message;
    message.SetMessageAction(action);
    // An empty data tree goes in at once, so callers can set single values on it and an action
    // without options still carries data.
    message.SetMessageData(GKVTree());
    return message;
}

GValue IdList(const std::vector<TUInt32>& ids)
{
    // Copied element by element, so GValue gets the list type it takes whatever integer type
    // TUInt32 is. Order and duplicates are kept.
    return GValue(std::vector<unsigned int>(ids.begin(), ids.end()));
}

std::vector<TUInt32> SortedUnique(std::vector<TUInt32> ids)
{
    // Sorting comes first because std::unique drops only equal neighbours. Example: {7, 3, 7}
    // sorts to {3, 7, 7}, and erase cuts the spare 7 to leave {3, 7}. The list was passed by
    // value, so the caller's own stays as it was.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}
}  // namespace

TUInt32 GFontManagerFacade::ExportFonts(const TIDVector& fontIDs, const TIDVector& smartSetIDs,
                                        const TIDVector& setIDs, const std::string& destinationFolder,
                                        TUInt32 workgroupID, const TTaskProxyPtr& taskProxy,
                                        bool ignoreUnavailableFonts)
{
    // A full path only: a relative one would be found from the client's
    // working folder, and a "~" the shell left alone (quoted) is no home
    // folder the user named but a folder of that name.
    CHK_TRUE(kErr, kLogId, !destinationFolder.empty() && destinationFolder[0] == '/', CoreErrorCodes::kInvalidParam);
    GFileSystemSpec destination;
    CHK_ERR(kErr, kLogId, destination.SetFullPath(destinationFolder));
    GKVMessage message = Request(FMC::GetMessageActionString_exportFonts());
    // Pairs each ID list with its message key. The ids members are references to this call's
    // parameters, so the table must not outlive the call; making it static would leave them
    // dangling.
    const struct
    {
        const TIDVector& ids;
        std::string key;
    } kLists[] = {{fontIDs, FMC::GetOptionsKeyString_fontIDs()},
                  {smartSetIDs, FMC::GetOptionsKeyString_smartSetIDs()},
                  {setIDs, FMC::GetOptionsKeyString_setIDs()}};
    // An empty list is left out altogether, so the message has no key for it rather than a key
    // with an empty list.
    for (const auto& list : kLists)
        if (!list.ids.empty())
            message.SetMessageDataValue(list.key, IdList(SortedUnique(list.ids)));
    message.SetMessageDataValue(FMC::GetOptionsKeyString_workgroupID(), GValue(static_cast<unsigned int>(workgroupID)));
    message.SetMessageDataValue(FMC::GetOptionsKeyString_fsDestinationFolder(), GValue(destination.GetFullPath()));
    message.SetMessageDataValue(FMC::GetOptionsKeyString_ignoreUnavailableFonts(), GValue(ignoreUnavailableFonts));
    CHK_ERR(kErr, kLogId, SendAgentTaskMessage(message, taskProxy));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::RefreshActivatedFonts()
{
    GKVMessage message = Request(FMC::GetMessage_RefreshActivatedFonts());
    GKVMessage reply;
    CHK_ERR(kErr, kLogId, SendAgentMessage(message, reply));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::GetFontNameFromPath(const std::string& path, std::string& name)
{
    GKVMessage message = Request(FMC::GetMessageActionString_getFontNameFromPath());
    message.SetMessageDataValue(FMC::GetOptionsKeyString_path(), GValue(path));
    GKVMessage reply;
    CHK_ERR(kErr, kLogId, SendAgentMessage(message, reply));
    // Read into a local first, so name changes only when the whole call succeeds.
    std::string replyName;
    CHK_ERR(kErr, kLogId, reply.GetMessageDataValue(FMC::GetOptionsKeyString_name(), replyName));
    name = replyName;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::DeleteAllTemporaryFonts(const TTaskProxyPtr& taskProxy)
{
    // Without a proxy the caller would not learn how the job ended, so null is refused before
    // anything is sent.
    CHK_NULL(kErr, kLogId, taskProxy.get(), CoreErrorCodes::kInvalidParam);
    GKVMessage message = Request(FMC::GetMessageActionString_deleteAllTemporaryFonts());
    CHK_ERR(kErr, kLogId, SendAgentTaskMessage(message, taskProxy));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::RepairMissingFonts(const TIDVector& fontIDs, const std::vector<std::string>& paths,
                                               const TTaskProxyPtr& taskProxy)
{
    CHK_NULL(kErr, kLogId, taskProxy.get(), CoreErrorCodes::kInvalidParam);
    // Both lists must hold something, but they are not matched against each other or looked up on
    // disk here, so their lengths may differ.
    CHK_TRUE(kErr, kLogId, !fontIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, !paths.empty(), CoreErrorCodes::kInvalidParam);
    GKVMessage message = Request(FMC::GetMessageActionString_repairMissingFonts());
    message.SetMessageDataValue(FMC::GetOptionsKeyString_fontIDs(), IdList(fontIDs));
    message.SetMessageDataValue(FMC::GetOptionsKeyString_paths(), GValue(paths));
    CHK_ERR(kErr, kLogId, SendAgentTaskMessage(message, taskProxy));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::RepairAllMissingFontsInWorkgroup(const GFileSystemSpec& folder, TUInt32 workgroupID,
                                                             const TTaskProxyPtr& taskProxy)
{
    CHK_NULL(kErr, kLogId, taskProxy.get(), CoreErrorCodes::kInvalidParam);
    // The folder is tested from this process, so a path that is gone or that names a file fails
    // before a message is sent.
    CHK_TRUE(kErr, kLogId, GFileSystem::OSDoesDirectoryExist(folder), CoreErrorCodes::kInvalidParam);
    GKVMessage message = Request(FMC::GetMessageActionString_repairAllMissingFonts());
    message.SetMessageDataValue(FMC::GetOptionsKeyString_path(), GValue(folder.GetFullPath()));
    message.SetMessageDataValue(FMC::GetOptionsKeyString_workgroupID(), GValue(static_cast<unsigned int>(workgroupID)));
    CHK_ERR(kErr, kLogId, SendAgentTaskMessage(message, taskProxy));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::GetCorruptFontsByIDs(const TIDVector& fontIDs, const TTaskProxyPtr& taskProxy)
{
    CHK_NULL(kErr, kLogId, taskProxy.get(), CoreErrorCodes::kInvalidParam);
    GKVMessage message = Request(FMC::GetMessageActionString_getCorruptFontsByIDs());
    // An empty list is not refused here; it is sent as it is.
    message.SetMessageDataValue(FMC::GetOptionsKeyString_fontIDs(), IdList(fontIDs));
    CHK_ERR(kErr, kLogId, SendAgentTaskMessage(message, taskProxy));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::BroadcastMissingFontIDs(const TIDVector& fontIDs)
{
    // Nothing to announce counts as success, and the agent is not contacted.
    if (fontIDs.empty())
        return CoreErrorCodes::kSuccess;
    GKVMessage message = Request(FMC::GetMessageActionString_broadcastMissingFontIDs());
    message.SetMessageDataValue(FMC::GetOptionsKeyString_fontIDs(), IdList(fontIDs));
    GKVMessage reply;
    CHK_ERR(kErr, kLogId, SendAgentMessage(message, reply));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::RecycleAssets(bool immediately)
{
    typedef GOrchidraDataFacadeConstants DFC;
    GKVMessage message = Request(DFC::GetMessageActionString_recycleAssets());
    // The key is the action itself; true asks the agent to recycle soon.
    message.SetMessageDataValue(DFC::GetMessageActionString_recycleAssets(), GValue(!immediately));
    // With an empty proxy the caller is not told when recycling ends; only a failure to send comes
    // back.
    CHK_ERR(kErr, kLogId, SendAgentTaskMessage(message, TTaskProxyPtr()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::GetFontConflicts(const TIDVector& fontIDs, std::map<TUInt32, TUInt32>& conflicts)
{
    typedef GOrchidraDataFacadeConstants DFC;
    const bool includeDisplayNames = IncludeDisplayNameInConflicts();
    GKVMessage message = Request(DFC::GetMessageActionString_getFontConflicts());
    message.SetMessageDataValue(DFC::GetOptionsKeyString_fontIDs(), IdList(fontIDs));
    message.SetMessageDataValue(FMC::GetOptionsKeyString_includeDisplayNameInConflicts(), GValue(includeDisplayNames));
    GKVMessage reply;
    CHK_ERR(kErr, kLogId, SendAgentMessage(message, reply));
    std::vector<unsigned int> conflicting;
    CHK_ERR(kErr, kLogId, reply.GetMessageDataValue(FMC::GetOptionsKeyString_fontIDs(), conflicting));
    // A short reply fills only the positions it has.
    const size_t count = std::min(conflicting.size(), fontIDs.size());
    // Answers are matched by position, so the request has to carry fontIDs unsorted and with its
    // duplicates; SortedUnique would pair them wrongly. Example: {10, 20, 30} answered by {0, 25}
    // sets 10 to 0 and 20 to 25, and leaves whatever the map held for 30.
    for (size_t i = 0; i < count; ++i)
        conflicts[fontIDs[i]] = conflicting[i];
    return CoreErrorCodes::kSuccess;
}
