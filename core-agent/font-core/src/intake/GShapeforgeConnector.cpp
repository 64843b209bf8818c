#include "GShapeforgeConnector.h"

#include "CoreErrorCodes.h"
#include "GAgentAppController.h"
#include "GCheck.h"
#include "GIPCSender.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GProcessInfo.h"
#include "GShapeforgeKeys.h"
#include "GSystem.h"
#include "GUuid.h"

namespace
{
const char* const kLogId = "FontAdderHandler";
typedef GShapeforgeKeys K;

std::string NewReceiverName()
{
    return "font." + GUuid::OSGenerateUuid();
}

}  // namespace

GShapeforgeConnector::GShapeforgeConnector() : mHelperFolderGiven(false) {}

GShapeforgeConnector::GShapeforgeConnector(const GFileSystemSpec& helperFolder)
    : mHelperFolder(helperFolder), mHelperFolderGiven(true)
{
}

GShapeforgeConnector::~GShapeforgeConnector()
{
    if (m_FontProcess && m_FontProcess->IsRunning())
    {
        if (QuitShapeforge() == 0)
        {
            TUInt32 nPolls = 0;
            while (m_FontProcess->IsRunning() && nPolls++ < kQuitPolls)
                GSystem::OSSleep(kQuitPollMs);
            if (m_FontProcess->IsRunning())
                m_FontProcess->Terminate();
        }
        else
        {
            m_FontProcess->Terminate();
        }
    }
    m_IPC.reset();
    m_FontProcess.reset();
}

TUInt32 GShapeforgeConnector::LaunchIfNeeded()
{
    if (m_IPC && m_FontProcess && m_FontProcess->IsRunning())
        return 0;
    // Whatever failed is in the check line; callers see one code.
    return Launch() == 0 ? 0 : kShapeforgeFailedToLaunch;
}

TUInt32 GShapeforgeConnector::Launch()
{
    const std::string agentName = NewReceiverName();
    const std::string helperName = NewReceiverName();
    m_IPC.reset(new (std::nothrow) GIPCClient(agentName, helperName));
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_IPC.get(), CoreErrorCodes::kNullPointer);
    // The helper ends once its last answer is acknowledged: one taken before
    // its acknowledgement could have this side send again to a helper that is
    // ending, which then never acknowledges.
    m_IPC->GetDataAccumulator().SetTakesBeforeAcknowledging(false);
    m_FontProcess.reset(new (std::nothrow) GProcessManager());
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_FontProcess.get(), CoreErrorCodes::kNullPointer);

    GFileSystemSpec executable = mHelperFolder;
    if (!mHelperFolderGiven)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GProcessInfo::GetCurrentProcessFolder(executable));
    }
    executable.AppendPathComponent(K::OSGetShapeforgeName());

    // The name-server file is passed on Linux too: the helper must find the
    // agent's registry even where its own default would differ.
    GFileSystemSpec nameServer;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::OSGetNameServerDatabaseFileSpec(nameServer));
    mLastArguments = {K::GetListenOnPort(), helperName, K::GetSendOnPort(), agentName};
    // The helper logs beside the agent's log while there is a folder for
    // it; without one it runs all the same (the agent said so at its start).
    GFileSystemSpec logPath;
    const TUInt32 logErr = GAgentAppController::GetSharedInstance().GetDebugLogFilePath(logPath);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, logErr);
    if (logErr == 0)
    {
        logPath.RemoveLastPathComponent().AppendPathComponent(K::GetLogFileName());
        mLastArguments.insert(mLastArguments.end(),
                              {K::GetLogFileParameter(), "\"" + logPath.GetFullPath() + "\""});
    }
    mLastArguments.insert(mLastArguments.end(), {K::GetNameserverPath(), nameServer.GetFullPath()});

    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_FontProcess->SetExecutablePath(executable));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_FontProcess->SetArguments(mLastArguments));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_FontProcess->Launch());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_IPC->PingService(kPingWaitTime));
    GLogger::GetSharedInstance().LogInfo(kLogId, "Shapeforge Launched");
    return 0;
}

void GShapeforgeConnector::EndFailedAttempt()
{
    m_IPC.reset();
    if (m_FontProcess && m_FontProcess->IsRunning())
        m_FontProcess->Terminate();
}

TUInt32 GShapeforgeConnector::ProcessFile(const GKVTree& request, GKVTree& reply)
{
    reply.Clear();
    // A request cut short would be refused by the helper: it is no reason
    // to think the helper failed, and nothing is sent.
    std::string data;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, request.WriteToXMLText(data, true));
    for (int nAttempt = 0; nAttempt < 2; ++nAttempt)
    {
        reply.Clear();
        std::vector<char> answer;
        if (LaunchIfNeeded() == 0 && m_IPC &&
            m_IPC->SendRequestSync(data.c_str(), static_cast<TUInt32>(data.length()), kReplyWaitTime, answer) == 0 &&
            !answer.empty() && reply.SetFromXMLBuffer(answer.data(), static_cast<unsigned long>(answer.size())) == 0)
            return 0;
        EndFailedAttempt();
    }
    reply.Clear();
    return kShapeforgeCrashed;
}

TUInt32 GShapeforgeConnector::ValidateShapeforge()
{
    // A helper that cannot start says so, not that it crashed.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, LaunchIfNeeded());
    GKVTree fontTree, reply;
    fontTree.SetValueForKey(GValue(K::kProtocolMajorVersion), K::GetMajorVersion());
    fontTree.SetValueForKey(GValue(K::kProtocolMinorVersion), K::GetMinorVersion());
    GKVTree* fontResultsGKVTree = &reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ProcessFile(fontTree, *fontResultsGKVTree));

    if (const GValue* value = reply.GetValuePtrForKey(K::GetVersionsMatchResult()))
    {
        std::string result;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, value->GetUTF8StringValue(result, 0));
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, result != GShapeforgeKeys::GetVersionsMatchResult(),
                 CoreErrorCodes::kFatalError);
        return 0;
    }
    const GValue* value = reply.GetValuePtrForKey(K::GetError());
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, value, CoreErrorCodes::kNullPointer);
    std::string error;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, value->GetUTF8StringValue(error, 0));
    if (error == K::GetInvalidShapeforgeVersion())
        return kInvalidShapeforgeVersion;
    if (error == K::GetInvalidGlyphSealVersion())
        return FM_REGISTERED_ERROR_CODE(GShapeforgeResults, kInvalidGlyphSealVersion);
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kFatalError);
}

TUInt32 GShapeforgeConnector::QuitShapeforge()
{
    if (!m_FontProcess || !m_FontProcess->IsRunning())
        return 0;
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_IPC.get(), CoreErrorCodes::kNullPointer);
    GKVTree quit;
    quit.SetValueForKey(GValue(K::GetQuiting()), K::GetQuiting());
    std::string data;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, quit.WriteToXMLText(data, true));
    // A helper that ended since the look (a crash, a kill) needs no quit.
    const TUInt32 err = m_IPC->SendRequestAsync(data.c_str(), static_cast<TUInt32>(data.length()));
    if (GIPCSender::IsReceiverGone(err))
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return 0;
}
