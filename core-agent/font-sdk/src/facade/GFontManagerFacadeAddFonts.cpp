/*
 * Sends the agent one message that asks it to add font files, and leaves the outcome to the
 * caller's task proxy. The paths are gathered and the message completed before the agent is
 * contacted, so an empty result fails without a ping. A success return means that the message was
 * sent, not that a font was added.
 */
#include "GFontManagerFacade.h"

#include <sstream>

#include "CoreErrorCodes.h"
#include "GAgentIF.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GKVMessage_AddFonts.h"
#include "GOrchidraFacade.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
}  // namespace

TUInt32 GFontManagerFacade::AddFontFiles(const std::vector<GFileSystemSpec>& files, const TTaskProxyPtr& taskProxy,
                                         const TIDVector& targetSetIDs, TUInt32 workgroupID,
                                         EAddFontLocation location, bool addCorruptOnly,
                                         bool autoCreateTopLevelSets)
{
    boost::shared_ptr<GOrchidraFacade> facade = GetOrchidraFacade();
    CHK_NULL(kErr, kLogId, taskProxy.get(), CoreErrorCodes::kNullPointer);
    CHK_NULL(kErr, kLogId, facade.get(), CoreErrorCodes::kNullPointer);

    std::vector<std::string> paths;
    for (const GFileSystemSpec& file : files)
    {
        // Entries that are neither a file nor a folder on disk drop out silently: with three given
        // and one missing, two are sent and the call still goes on.
        if (GFileSystem::OSDoesFileExist(file) || GFileSystem::OSDoesDirectoryExist(file))
            paths.push_back(file.GetFullPath());
    }
    // Nothing would be sent, so the proxy would never hear back: the caller
    // learns it now instead.
    CHK_COND(kErr, kLogId, paths.empty(), GFileSystem::kFileNotFound);

    GKVMessage_AddFonts request(paths, targetSetIDs, workgroupID, location, addCorruptOnly, true);
    GLogger& logger = GLogger::GetSharedInstance();
    // The XML text grows with the number of paths, so it is built only when debug logging will use
    // it.
    if (logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug))
    {
        std::ostringstream xml;
        request.WriteToXMLStream(xml, "", true, 0);
        logger.LogDebug(kLogId, "Sending AddFontFiles Message\n%s\n", xml.str().c_str());
    }
    // The agent makes top-level sets only when no target set is named.
    CHK_ERR(kErr, kLogId, request.SetAutoCreateSets(autoCreateTopLevelSets && targetSetIDs.empty()));

    boost::shared_ptr<GAgentIF> agentIF;
    CHK_ERR(kErr, kLogId, facade->GetAgentIF(agentIF, GOrchidraFacade::kPingTimeoutMS));
    CHK_ERR(kErr, kLogId, agentIF->SendTaskMessage(request, taskProxy));
    return CoreErrorCodes::kSuccess;
}
