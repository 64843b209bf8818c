#include "GShapeforgeServer.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileLogAppender.h"
#include "GGlyphSeal.h"
#include "GIPCClient.h"
#include "GLogger.h"
#include "GNameServer.h"
#include "GShapeforgeAnalyzer.h"
#include "GShapeforgeKeys.h"
#include "GWaitable.h"

namespace
{
typedef GShapeforgeKeys K;
const char* const kLogId = "Shapeforge";
// Log file size before it rolls over, and the old files kept.
const TUInt64 kLogFileBytes = 1024 * 1024;
const TUInt32 kLogBackups = 1;

std::string StripQuotes(const std::string& text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

void HandleHandshake(const GKVTree& request, GKVTree& reply)
{
    TUInt32 nMajor = 0, nMinor = 0;
    const GValue* pMajor = request.GetValuePtrForKey(K::GetMajorVersion());
    const GValue* pMinor = request.GetValuePtrForKey(K::GetMinorVersion());
    const bool bRead = pMajor && pMinor && pMajor->GetULongValue(nMajor, 0) == 0 && pMinor->GetULongValue(nMinor, 0) == 0;
    if (!bRead || nMajor != K::kProtocolMajorVersion || nMinor != K::kProtocolMinorVersion)
        reply.SetValueForKey(GValue(K::GetInvalidShapeforgeVersion()), K::GetError());
    else
        reply.SetValueForKey(GValue(K::GetVersionsMatchResult()), K::GetVersionsMatchResult());
}
// Answers one request; false, answering nothing, for the quit message.
bool Serve(GIPCClient& client, const char* pData, size_t nLength)
{
    GKVTree request, reply;
    bool bQuit = false;
    if (request.SetFromXMLBuffer(pData, static_cast<unsigned long>(nLength)) != 0)
        reply.SetValueForKey(GValue("error"), K::GetError());
    else
        GShapeforgeServer::HandleRequest(request, reply, bQuit);
    if (bQuit)
        return false;
    std::string data;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GShapeforgeServer::GetReplyText(reply, data));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                client.SendRequestAsync(data.c_str(), static_cast<TUInt32>(data.length())));
    return true;
}
}  // namespace

TUInt32 GShapeforgeServer::ParseArguments(int argc, const char* const* argv, SShapeforgeOptions& out,
                                          std::string& notTaken)
{
    out = SShapeforgeOptions();
    notTaken.clear();
    for (int i = 1; i < argc; i += 2)
    {
        const std::string option = argv[i];
        std::string* target = nullptr;
        if (option == K::GetListenOnPort())
            target = &out.listenName;
        else if (option == K::GetSendOnPort())
            target = &out.sendName;
        else if (option == K::GetLogFileParameter())
            target = &out.logFile;
        else if (option == K::GetNameserverPath())
            target = &out.nameServerPath;
        if (target == nullptr)
            notTaken = option;
        if (target == nullptr || i + 1 >= argc)
            return CoreErrorCodes::kInvalidParam;
        *target = option == K::GetLogFileParameter() ? StripQuotes(argv[i + 1]) : std::string(argv[i + 1]);
    }
    return out.listenName.empty() || out.sendName.empty() ? CoreErrorCodes::kInvalidParam : 0;
}

void GShapeforgeServer::HandleRequest(const GKVTree& request, GKVTree& reply, bool& bQuit)
{
    reply.Clear();
    bQuit = false;
    std::string text;
    const GValue* pQuit = request.GetValuePtrForKey(K::GetQuiting());
    if (pQuit && pQuit->GetUTF8StringValue(text, 0) == 0 && text == K::GetQuiting())
    {
        bQuit = true;
        return;
    }
    if (request.GetValuePtrForKey(K::GetMajorVersion()))
    {
        HandleHandshake(request, reply);
        return;
    }
    if (GShapeforgeAnalyzer::Analyze(request, reply) != 0)
        reply.SetValueForKey(GValue("error"), K::GetError());
}

TUInt32 GShapeforgeServer::GetReplyText(const GKVTree& reply, std::string& text)
{
    const TUInt32 err = reply.WriteToXMLText(text, true);
    if (err == 0)
        return 0;
    GKVTree failed;
    failed.SetValueForKey(GValue("error"), K::GetError());
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, failed.WriteToXMLText(text, true));
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, err);
}

int GShapeforgeServer::Run(const SShapeforgeOptions& options)
{
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // An agent that ended between starting us and here left us to init: the
    // death signal no longer comes, and nobody will ask anything.
    if (parent == 1)
        return 0;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const struct rlimit limit = {kAddressSpaceLimit, kAddressSpaceLimit};
    ::setrlimit(RLIMIT_AS, &limit);
#endif

    GLogger& logger = GLogger::GetSharedInstance();
    if (!options.logFile.empty())
        logger.SetAppender(GLogger::GetDefaultAppenderIdentifier(),
                           new GFileLogAppender(GFileSystemSpec(options.logFile), kLogFileBytes, kLogBackups));
    if (!options.nameServerPath.empty())
        GNameServer::GetSharedInstance().SetNameServerFileSpec(GFileSystemSpec(options.nameServerPath));

    GIPCClient client(options.listenName, options.sendName);
    // A request that finds this thread waiting is served on the thread that
    // read it, which saves a thread switch per request. The agent sends the
    // next request only after it has this answer, so nothing else waits on
    // that reader meanwhile. The quit message is left to this thread.
    client.GetDataAccumulator().SetDirectHandler([&client](const char* pData, unsigned long nLength)
                                                 { return Serve(client, pData, nLength); });
    // The quit message ends this process: its sender must have had the
    // acknowledgement by then.
    client.GetDataAccumulator().SetTakesBeforeAcknowledging(false);
    // Only our receiver now: the agent starts its own when it first pings
    // us, so our reply path connects with the first answer.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, client.StartReceiving());

    std::vector<char> message;
    for (;;)
    {
        if (::getppid() != parent)
            return 0;
        const TUInt32 nWait = client.GetDataAccumulator().WaitForData(kParentCheckMs, message, true);
        if (nWait == GTimedWaitable::kWaitTimedOutErr)
            continue;
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, nWait);
        if (nWait != 0)
            return 1;
        if (!Serve(client, message.data(), message.size()))
            return 0;
    }
}
