/*
 * Runs a renderer in a helper process and exchanges key/value trees with it as XML over IPC. A
 * connection type must be set before the first render command. That command goes through
 * LaunchAndSendRendererMessage, which has LaunchRenderer start or restart the helper and
 * SendRendererMessage carry the request. The process, its client and the stopping flag are shared
 * between threads under mStateLock, which is not held across a launch, a send or a wait for exit.
 * QuitRenderer either tells the helper to stop without waiting for its exit, or ends it and reaps
 * it.
 */
#include "GLimnographConnector.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GIPCSender.h"
#include "GOrchidraConfig.h"
#include "GUuid.h"

namespace
{
const char* const kLogId = "LimnographConnector";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;

// Each getter builds its string on the first call and returns a reference to that one object, so
// callers may keep the reference. The macro is used after the namespace closes because class
// members cannot be defined inside an unnamed namespace.
#define FM_LIMNOGRAPH_STRING(getter, text)       \
    const std::string& GLimnographConstants::getter() \
    {                                            \
        static const std::string s(text);        \
        return s;                                \
    }
}  // namespace

FM_LIMNOGRAPH_STRING(GetGenerateGlyphsCLICommand, "generateGlyphs")
FM_LIMNOGRAPH_STRING(GetGeneratePNGsCLICommand, "generatePNGs")
FM_LIMNOGRAPH_STRING(GetAgentIPCArg, "agentIPC")
FM_LIMNOGRAPH_STRING(GetReceiverIPCArg, "receiverIPC")
FM_LIMNOGRAPH_STRING(GetAgentProcessIDArg, "agentProcessID")
FM_LIMNOGRAPH_STRING(GetProductModeArg, "productMode")
FM_LIMNOGRAPH_STRING(GetCommandKey, "cmd")
FM_LIMNOGRAPH_STRING(GetRenderCommand, "render")
FM_LIMNOGRAPH_STRING(GetQuitCommand, "quit")
FM_LIMNOGRAPH_STRING(GetKinseekerIsStoppingKey, "isStopping")
FM_LIMNOGRAPH_STRING(GetRenderFontIDsKey, "font_ids")
FM_LIMNOGRAPH_STRING(GetRenderCodepointsKey, "codepoints")
FM_LIMNOGRAPH_STRING(GetRenderFontInfoKey, "font_info")
FM_LIMNOGRAPH_STRING(GetRenderFontIDKey, "font_id")
FM_LIMNOGRAPH_STRING(GetRenderTextKey, "text")
FM_LIMNOGRAPH_STRING(GetPNGWidthKey, "pngWidth")
FM_LIMNOGRAPH_STRING(GetPNGHeightKey, "pngHeight")
FM_LIMNOGRAPH_STRING(GetPNGFontSizeKey, "pngFontSize")
FM_LIMNOGRAPH_STRING(GetPNGAlsoRender2xKey, "pngAlsoRender2x")
FM_LIMNOGRAPH_STRING(GetErrorKey, "err")
FM_LIMNOGRAPH_STRING(GetRenderResponseDataKey, "bitmasks")
FM_LIMNOGRAPH_STRING(GetRenderPNGRenderedFontsKey, "rendered_fonts")
FM_LIMNOGRAPH_STRING(GetRenderPNGDataKey, "png_data")
FM_LIMNOGRAPH_STRING(GetRenderPNG2xDataKey, "png_2x_data")
FM_LIMNOGRAPH_STRING(GetClientIPCNameStem, "limnograph.client.")
FM_LIMNOGRAPH_STRING(GetRendererIPCNameStem, "limnograph.renderer.")

#undef FM_LIMNOGRAPH_STRING

namespace
{
// A send that found its helper gone: its receiver, or its client, dropped
// when the helper was ended on another thread.
bool IsHelperGone(TUInt32 err)
{
    // kNullPointer is what SendRendererMessage returns when EndRenderer has already reset the
    // client.
    return GIPCSender::IsReceiverGone(err) || err == CoreErrorCodes::kNullPointer;
}

// A helper gone is no failure of a send's own: the caller judges it (a
// render failed, a quit needed no more).
GLogger::LoggingLevel SendFailureLevel(TUInt32 err)
{
    return err == CoreErrorCodes::kStopped || IsHelperGone(err) ? kDebug : kErr;
}

// Gives cmd "quit" with isStopping as passed in. SendQuitCommand waits for an answer only when
// that flag is false.
GKVTree QuitMessage(bool stopping)
{
    GKVTree request;
    request.SetValueForKey(GValue(GLimnographConstants::GetQuitCommand()), GLimnographConstants::GetCommandKey());
    request.SetValueForKey(GValue(stopping), GLimnographConstants::GetKinseekerIsStoppingKey());
    return request;
}
}  // namespace

GLimnographConnector::GLimnographConnector() {}

GLimnographConnector::~GLimnographConnector() {}

TUInt32 GLimnographConnector::InitConnectionForKinseeker()
{
    // CHK_COND returns the error when its condition holds: a second call, of this or the PNG
    // variant, gets kAlreadyInitialized and the first type stays.
    CHK_COND(kErr, kLogId, mConnectionType != kConnectionType_Uninitialized, CoreErrorCodes::kAlreadyInitialized);
    mConnectionType = kConnectionType_Kinseeker;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLimnographConnector::InitConnectionForPNGRendering()
{
    CHK_COND(kErr, kLogId, mConnectionType != kConnectionType_Uninitialized, CoreErrorCodes::kAlreadyInitialized);
    mConnectionType = kConnectionType_PNG;
    return CoreErrorCodes::kSuccess;
}

namespace
{
// The lock and the path are function-local statics, built on first use, so they are ready whenever
// SetHelperPath is called. The path serves all connectors of the process, which is why it has its
// own lock and does not use the per-object mStateLock.
std::mutex& HelperPathLock()
{
    static std::mutex lock;
    return lock;
}

GFileSystemSpec& HelperPath()
{
    static GFileSystemSpec path;
    return path;
}
}  // namespace

void GLimnographConnector::SetHelperPath(const GFileSystemSpec& helperPath)
{
    std::lock_guard<std::mutex> guard(HelperPathLock());
    HelperPath() = helperPath;
}

void GLimnographConnector::SetTimeouts(TUInt32 pingTimeout, TUInt32 renderTimeout)
{
    // Written without mStateLock: set the timeouts before other threads start sending.
    mPingTimeout = pingTimeout;
    mRenderTimeout = renderTimeout;
}

std::shared_ptr<GProcessManager> GLimnographConnector::GetProcess() const
{
    // Returns a copy of the shared pointer, so the caller can go on using the process after the
    // lock is released, even if EndRenderer drops the member meanwhile.
    std::lock_guard<std::mutex> guard(mStateLock);
    return mRendererProcess;
}

std::shared_ptr<GIPCClient> GLimnographConnector::GetClient() const
{
    std::lock_guard<std::mutex> guard(mStateLock);
    return mRendererIPCClient;
}

bool GLimnographConnector::IsStopping() const
{
    std::lock_guard<std::mutex> guard(mStateLock);
    return mStopping;
}

bool GLimnographConnector::IsRendererRunning() const
{
    const std::shared_ptr<GProcessManager> process = GetProcess();
    return process && process->IsRunning();
}

TUInt32 GLimnographConnector::GetRendererExecutableSpec(GFileSystemSpec& path)
{
    {
        std::lock_guard<std::mutex> guard(HelperPathLock());
        // A path given through SetHelperPath wins, and then the product mode is not looked up. It
        // is copied under the lock because another thread may be replacing it.
        if (!HelperPath().GetFullPath().empty())
        {
            path = HelperPath();
            return CoreErrorCodes::kSuccess;
        }
    }
    // Beside the agent, never at a path another process wrote down.
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetRawProductMode(mode));
    GFileSystemSpec agent;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::OSGetPathToInstalledAgent(mode, agent));
    path = agent;
    // Swaps the agent's file name for the renderer's: an agent at /dir/agent gives /dir/ followed
    // by GetRendererExecutableNameMac().
    path.RemoveLastPathComponent().AppendPathComponent(GetRendererExecutableNameMac());
    return CoreErrorCodes::kSuccess;
}

// Drops the client first, so later sends fail with kNullPointer while the process is being ended,
// then terminates the process and reaps it. A failed Terminate is only logged, since the process
// may have exited just before. A failed wait returns with mRendererProcess still set, so a later
// call can try again. With no process there is nothing to do and the call succeeds.
TUInt32 GLimnographConnector::EndRenderer()
{
    std::shared_ptr<GProcessManager> process;
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        mRendererIPCClient.reset();
        process = mRendererProcess;
    }
    if (!process)
        return CoreErrorCodes::kSuccess;
    if (process->IsRunning())
        CHK_ERR_LOG(kDebug, kLogId, process->Terminate());
    CHK_ERR(kErr, kLogId, process->WaitUntilExit());
    std::lock_guard<std::mutex> guard(mStateLock);
    // The wait ran without the lock, so another thread may have cleared the member and stored a
    // new process by now. Only the process waited for here is cleared.
    if (mRendererProcess == process)
        mRendererProcess.reset();
    return CoreErrorCodes::kSuccess;
}

// Makes sure a helper is running and has answered a ping before it is stored for others to use. A
// helper already running is kept as it is.
TUInt32 GLimnographConnector::LaunchRenderer()
{
    if (const std::shared_ptr<GProcessManager> running = GetProcess())
    {
        if (running->IsRunning())
            return CoreErrorCodes::kSuccess;
        GLogger::GetSharedInstance().LogInfo(kLogId, "Renderer process exited, relaunching");
        // Reaps the exited process and clears mRendererProcess. If the old pointer stayed, the
        // check before storing would find the place taken and end the new helper.
        CHK_ERR(kErr, kLogId, QuitRenderer(false));
    }
    GLogger::GetSharedInstance().LogInfo(kLogId, "Launching renderer process");
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetRawProductMode(mode));
    GFileSystemSpec executable;
    CHK_ERR(kErr, kLogId, GetRendererExecutableSpec(executable));

    std::shared_ptr<GProcessManager> process = std::make_shared<GProcessManager>();
    CHK_ERR(kErr, kLogId, process->SetExecutablePath(executable));
    // One fresh UUID serves both names, so each launch has a channel of its own and a late message
    // from an earlier helper cannot reach the new client. With UUID U the names are
    // limnograph.client.U and limnograph.renderer.U.
    const std::string uuid = GUuid::OSGenerateUuid();
    const std::string clientName = GLimnographConstants::GetClientIPCNameStem() + uuid;
    const std::string rendererName = GLimnographConstants::GetRendererIPCNameStem() + uuid;
    // The first argument is the bare command, "-generateGlyphs" or "-generatePNGs" by connection
    // type. The others have the form "-key=value", such as "-agentIPC=limnograph.client.U". The
    // product mode is passed as a number.
    const std::vector<std::string> args{
        "-" + (mConnectionType == kConnectionType_Kinseeker ? GLimnographConstants::GetGenerateGlyphsCLICommand()
                                                            : GLimnographConstants::GetGeneratePNGsCLICommand()),
        "-" + GLimnographConstants::GetAgentIPCArg() + "=" + clientName,
        "-" + GLimnographConstants::GetReceiverIPCArg() + "=" + rendererName,
        "-" + GLimnographConstants::GetAgentProcessIDArg() + "=" + std::to_string(::getpid()),
        "-" + GLimnographConstants::GetProductModeArg() + "=" + std::to_string(static_cast<TUInt32>(mode))};
    std::string joined;
    for (const std::string& arg : args)
        joined += (joined.empty() ? "" : " ") + arg;
    GLogger::GetSharedInstance().LogDebug(kLogId, "Renderer Process Args: %s", joined.c_str());
    CHK_ERR(kErr, kLogId, process->SetArguments(args));

    // The client's receiver exists before the helper starts, so the
    // helper's first reply finds it.
    std::shared_ptr<GIPCClient> client = std::make_shared<GIPCClient>(clientName, rendererName);
    // The helper ends once its last answers are acknowledged: one taken
    // before its acknowledgement could have this side send again to a helper
    // that is ending, which then never acknowledges.
    client->GetDataAccumulator().SetTakesBeforeAcknowledging(false);
    CHK_ERR(kErr, kLogId, process->Launch());
    // Launch alone does not show that the helper listens. The ping does, and until it succeeds the
    // process and client exist only in local variables, so the failure path must clean them up
    // itself.
    const TUInt32 pingErr = client->PingService(mPingTimeout);
    if (pingErr != 0)
    {
        // A helper that never answered is ended and reaped, not left running.
        client.reset();
        if (process->IsRunning())
            CHK_ERR_LOG(kDebug, kLogId, process->Terminate());
        CHK_ERR_LOG(kErr, kLogId, process->WaitUntilExit());
        CHK_ERR(kErr, kLogId, pingErr);
    }
    {
        // Process and client are stored under one lock, so no other thread can pair this client
        // with a different process. If the place is already taken, the helper started here is
        // ended and the call still succeeds.
        std::lock_guard<std::mutex> guard(mStateLock);
        if (!mRendererProcess)
        {
            mRendererProcess = process;
            mRendererIPCClient = client;
            return CoreErrorCodes::kSuccess;
        }
    }
    // A stopping quit on another thread launched one meanwhile: that one serves.
    client.reset();
    CHK_ERR_LOG(kDebug, kLogId, process->Terminate());
    CHK_ERR_LOG(kErr, kLogId, process->WaitUntilExit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLimnographConnector::LaunchAndSendRendererMessage(const GKVTree& message, bool synchronously,
                                                           TUInt32 timeout, GKVTree& reply)
{
    reply.Clear();
    // Tested before LaunchRenderer so that no helper is started for a request that would be
    // refused anyway. SendRendererMessage tests again, because a stop can arrive during the
    // launch.
    CHK_COND(kDebug, kLogId, synchronously && IsStopping(), CoreErrorCodes::kStopped);
    CHK_ERR(kErr, kLogId, LaunchRenderer());
    const TUInt32 err = SendRendererMessage(message, synchronously, timeout, reply);
    CHK_ERR(err == CoreErrorCodes::kStopped ? kDebug : kErr, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLimnographConnector::SendRendererMessage(const GKVTree& message, bool synchronously, TUInt32 timeout,
                                                  GKVTree& reply)
{
    reply.Clear();
    std::shared_ptr<GIPCClient> client;
    bool stopping = false;
    {
        // Read with the client: a stopping quit that comes later ends this
        // client's requests instead.
        std::lock_guard<std::mutex> guard(mStateLock);
        stopping = mStopping;
        client = mRendererIPCClient;
    }
    // Only synchronous requests are refused while stopping. The stopping quit is sent
    // asynchronously after mStopping has been set, and it still has to get through here.
    CHK_COND(kDebug, kLogId, synchronously && stopping, CoreErrorCodes::kStopped);
    CHK_NULL(kDebug, kLogId, client.get(), CoreErrorCodes::kNullPointer);
    std::string data;
    CHK_ERR(kErr, kLogId, message.WriteToXMLText(data, true));
    if (!synchronously)
    {
        const TUInt32 sendErr = client->SendRequestAsync(data.c_str(), static_cast<TUInt32>(data.size()));
        CHK_ERR(SendFailureLevel(sendErr), kLogId, sendErr);
        return CoreErrorCodes::kSuccess;
    }
    std::vector<char> answer;
    const TUInt32 sendErr = client->SendRequestSync(data.c_str(), static_cast<TUInt32>(data.size()), timeout, answer);
    if (sendErr == GIPCClient::kReplyTimeout)
    {
        // The helper would answer this request later, into the next one's
        // wait: it is ended with its client.
        CHK_ERR_LOG(kErr, kLogId, EndRenderer());
    }
    // A timeout is still returned to the caller after the helper was ended; the request is not
    // repeated. The next render command finds no process and launches a new helper.
    CHK_ERR(SendFailureLevel(sendErr), kLogId, sendErr);
    // The wire has no empty message: an answer of blanks only is the empty
    // answer.
    if (std::all_of(answer.begin(), answer.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }))
        return CoreErrorCodes::kSuccess;
    // Reached only when the answer holds something other than blanks. all_of is also true for an
    // empty range, so an answer of no bytes returns success above, with reply as cleared on entry.
    CHK_ERR(kErr, kLogId, reply.SetFromXMLBuffer(answer.data(), static_cast<unsigned long>(answer.size())));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLimnographConnector::SendKinseekerRenderCommand(const std::vector<TUInt32>& fontIDs,
                                                         const std::set<TUInt32>& codepoints, GKVTree& reply)
{
    // Cleared before the checks, so a caller never finds an older answer in reply after a failure.
    reply.Clear();
    CHK_COND(kErr, kLogId, mConnectionType != kConnectionType_Kinseeker, CoreErrorCodes::kNotSupported);
    GKVTree request;
    request.SetValueForKey(GValue(GLimnographConstants::GetRenderCommand()), GLimnographConstants::GetCommandKey());
    // Font IDs keep the caller's order and any duplicates. The codepoints come from a set, so they
    // go out ascending and each once.
    request.SetValueForKey(GValue(std::vector<unsigned int>(fontIDs.begin(), fontIDs.end())),
                           GLimnographConstants::GetRenderFontIDsKey());
    request.SetValueForKey(GValue(std::vector<unsigned int>(codepoints.begin(), codepoints.end())),
                           GLimnographConstants::GetRenderCodepointsKey());
    CHK_ERR(kDebug, kLogId, LaunchAndSendRendererMessage(request, true, mRenderTimeout, reply));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLimnographConnector::SendPNGRenderCommand(TUInt32 fontID, bool alsoRender2x, const std::string& text,
                                                   TUInt32 width, TUInt32 height, TUInt32 fontSize, GKVTree& reply)
{
    reply.Clear();
    CHK_COND(kErr, kLogId, mConnectionType != kConnectionType_PNG, CoreErrorCodes::kNotSupported);
    // The face's settings form a tree of their own, which travels under font_info as a list with
    // one entry.
    GKVTree fontInfo;
    fontInfo.SetValueForKey(GValue(static_cast<unsigned int>(fontID)), GLimnographConstants::GetRenderFontIDKey());
    fontInfo.SetValueForKey(GValue(text), GLimnographConstants::GetRenderTextKey());
    fontInfo.SetValueForKey(GValue(static_cast<unsigned int>(width)), GLimnographConstants::GetPNGWidthKey());
    fontInfo.SetValueForKey(GValue(static_cast<unsigned int>(height)), GLimnographConstants::GetPNGHeightKey());
    fontInfo.SetValueForKey(GValue(static_cast<unsigned int>(fontSize)), GLimnographConstants::GetPNGFontSizeKey());
    fontInfo.SetValueForKey(GValue(alsoRender2x), GLimnographConstants::GetPNGAlsoRender2xKey());
    GKVTree request;
    request.SetValueForKey(GValue(GLimnographConstants::GetRenderCommand()), GLimnographConstants::GetCommandKey());
    request.SetValueForKey(GValue(std::vector<GValue::TreePtr>{GValue::TreePtr(new GKVTree(fontInfo))}),
                           GLimnographConstants::GetRenderFontInfoKey());
    // A text XML cannot carry fails here, before any helper is launched.
    std::string data;
    CHK_ERR(kErr, kLogId, request.WriteToXMLText(data, true));
    CHK_ERR(kDebug, kLogId, LaunchAndSendRendererMessage(request, true, mRenderTimeout, reply));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLimnographConnector::SendQuitCommand(bool stopping, GKVTree& reply)
{
    reply.Clear();
    // Straight to the running helper: a relaunch here would only be quit
    // again. One that has ended, before the look or during the send (its
    // own quit from another thread, a crash), needs no quit.
    const std::shared_ptr<GProcessManager> process = GetProcess();
    if (!process || !process->IsRunning())
        return CoreErrorCodes::kSuccess;
    // A stopping quit is sent without waiting, an ordinary one waits up to kQuitTimeout. If
    // mStopping is already set, the ordinary quit comes back as kStopped, and QuitRenderer goes on
    // to end the process regardless.
    const TUInt32 err = SendRendererMessage(QuitMessage(stopping), !stopping, kQuitTimeout, reply);
    if (IsHelperGone(err))
        return CoreErrorCodes::kSuccess;
    CHK_ERR(SendFailureLevel(err), kLogId, err);
    return CoreErrorCodes::kSuccess;
}

// With stopping true, the helper is told to quit and pending requests are ended, but the process
// is neither terminated nor reaped here and mRendererProcess stays set. With stopping false, the
// helper is asked to quit, then ended and waited for.
TUInt32 GLimnographConnector::QuitRenderer(bool stopping)
{
    GKVTree reply;
    if (stopping)
    {
        std::shared_ptr<GIPCClient> client;
        {
            std::lock_guard<std::mutex> guard(mStateLock);
            // Flag and client are handled under one lock. A synchronous send that took the client
            // earlier is ended by EndRequests below; one that comes later sees the flag and
            // returns kStopped. Nothing in this class's code here sets the flag back.
            mStopping = true;
            client = mRendererIPCClient;
        }
        if (client)
        {
            // A failure is only logged, so that EndRequests still runs and releases the waiting
            // threads.
            CHK_ERR_LOG(kDebug, kLogId, SendQuitCommand(true, reply));
            // The helper answers nothing after this quit: a request waiting
            // for it, or one that reached it after the quit, would otherwise
            // wait out its whole time.
            client->EndRequests();
        }
        return CoreErrorCodes::kSuccess;
    }
    const std::shared_ptr<GProcessManager> process = GetProcess();
    if (!process)
        return CoreErrorCodes::kSuccess;
    // The quit gives the helper a chance to leave by itself. Its result is only logged because
    // EndRenderer follows either way and terminates a helper that is still running.
    if (process->IsRunning())
        CHK_ERR_LOG(kDebug, kLogId, SendQuitCommand(false, reply));
    else
        GLogger::GetSharedInstance().LogInfo(kLogId, "Renderer process exited, reap its zombie");
    CHK_ERR(kErr, kLogId, EndRenderer());
    return CoreErrorCodes::kSuccess;
}
