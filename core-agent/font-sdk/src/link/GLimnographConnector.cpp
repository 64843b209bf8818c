#include "GLimnographConnector.h"

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GOrchidraConfig.h"
#include "GProcessInfo.h"
#include "GSystem.h"
#include "GUuid.h"

namespace
{
const char* const kLogId = "Limnograph";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
}  // namespace

GLimnographConnector::GLimnographConnector() {}

GLimnographConnector::~GLimnographConnector()
{
    if (IsRendererRunning())
        QuitRenderer(true);
}

TUInt32 GLimnographConnector::InitConnectionForPNGRendering()
{
    CHK_COND(kErr, kLogId, mConnectionType != kConnectionType_None, CoreErrorCodes::kAlreadyInitialized);
    mConnectionType = kConnectionType_PNGRendering;
    return CoreErrorCodes::kSuccess;
}

void GLimnographConnector::SetHelperPath(const GFileSystemSpec& helperPath)
{
    mHelperPath = helperPath;
}

bool GLimnographConnector::IsRendererRunning() const
{
    return mProcess && mProcess->IsRunning();
}

TUInt32 GLimnographConnector::LaunchIfNeeded()
{
    if (mIPC && IsRendererRunning())
        return CoreErrorCodes::kSuccess;
    if (mProcess && mProcess->IsLaunched())
        GLogger::GetSharedInstance().LogInfo(kLogId, "Renderer process exited, relaunching");
    const std::string ourName = "render." + GUuid::OSGenerateUuid();
    const std::string helperName = "render." + GUuid::OSGenerateUuid();
    mIPC.reset(new GIPCClient(ourName, helperName));
    mProcess.reset(new GProcessManager());

    GFileSystemSpec executable = mHelperPath;
    if (executable.GetFullPath().empty())
    {
        CHK_ERR(kErr, kLogId, GProcessInfo::OSGetCurrentProcessPath(executable));
        executable.RemoveLastPathComponent().AppendPathComponent("Limnograph");
    }
    GFileSystemSpec nameServer;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::OSGetNameServerDatabaseFileSpec(nameServer));
    CHK_ERR(kErr, kLogId, mProcess->SetExecutablePath(executable));
    CHK_ERR(kErr, kLogId,
            mProcess->SetArguments({"-listenOnPort", helperName, "-sendOnPort", ourName, "-nameserverPath",
                                    nameServer.GetFullPath()}));
    CHK_ERR(kErr, kLogId, mProcess->Launch());
    const TUInt32 pingErr = mIPC->PingService(kPingWaitMS);
    if (pingErr != 0)
    {
        mProcess->Terminate();
        CHK_ERR(kErr, kLogId, pingErr);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLimnographConnector::SendPNGRenderCommand(TUInt32 fontID, bool alsoRender2x, const std::string& displayName,
                                                   TUInt32 width, TUInt32 height, TUInt32 fontSize, GKVTree& reply)
{
    CHK_COND(kErr, kLogId, mConnectionType != kConnectionType_PNGRendering, CoreErrorCodes::kNotSupported);
    reply.Clear();
    GKVTree fontInfo;
    fontInfo.SetValueForKey(GValue(static_cast<unsigned int>(fontID)), "font_id");
    fontInfo.SetValueForKey(GValue(displayName), "text");
    fontInfo.SetValueForKey(GValue(static_cast<unsigned int>(width)), "pngWidth");
    fontInfo.SetValueForKey(GValue(static_cast<unsigned int>(height)), "pngHeight");
    fontInfo.SetValueForKey(GValue(static_cast<unsigned int>(fontSize)), "pngFontSize");
    fontInfo.SetValueForKey(GValue(alsoRender2x), "pngAlsoRender2x");
    GKVTree request;
    request.SetValueForKey(GValue("render"), "cmd");
    request.SetValueForKey(GValue(std::vector<GValue::TreePtr>{GValue::TreePtr(new GKVTree(fontInfo))}), "font_info");

    std::string data;
    CHK_ERR(kErr, kLogId, request.WriteToXMLText(data, true));
    CHK_ERR(kErr, kLogId, LaunchIfNeeded());
    std::vector<char> answer;
    CHK_ERR(kErr, kLogId, mIPC->SendRequestSync(data.c_str(), static_cast<TUInt32>(data.size()), kReplyWaitMS, answer));
    // The wire has no empty message: an answer of blanks only is the empty
    // answer.
    if (std::all_of(answer.begin(), answer.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }))
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kErr, kLogId, reply.SetFromXMLBuffer(answer.data(), static_cast<unsigned long>(answer.size())));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLimnographConnector::QuitRenderer(bool wait)
{
    if (!IsRendererRunning())
        return CoreErrorCodes::kSuccess;
    GKVTree quit;
    quit.SetValueForKey(GValue("quit"), "cmd");
    std::string data;
    TUInt32 sendErr = quit.WriteToXMLText(data, true);
    if (sendErr == 0)
        sendErr = mIPC ? mIPC->SendRequestAsync(data.c_str(), static_cast<TUInt32>(data.size()))
                       : CoreErrorCodes::kNullPointer;
    CHK_ERR_LOG(kErr, kLogId, sendErr);
    for (TUInt32 poll = 0; wait && sendErr == 0 && IsRendererRunning() && poll < kQuitPolls; ++poll)
        GSystem::OSSleep(kQuitPollMS);
    if (IsRendererRunning())
        CHK_ERR(kErr, kLogId, mProcess->Terminate());
    if (wait)
        mProcess->WaitUntilExit();
    mIPC.reset();
    return sendErr;
}
