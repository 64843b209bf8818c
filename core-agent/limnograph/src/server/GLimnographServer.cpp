/*
 * Receives render requests over the local IPC, draws them with GLimnographRenderer and sends the
 * results back as XML trees. Run's loop takes messages and queues the render commands in
 * GReplySender; one detached worker takes them in order, finds each font through GFontFiles and
 * hands back a reply. The two threads share the sender, whose lock and count of owed replies
 * decide what may still go out. After the worker has started, the process is ended with _exit and
 * not by returning from Run, because the worker uses objects in Run's frame.
 */
#include "GLimnographServer.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GIPCClient.h"
#include "GKVTree.h"
#include "GLimnographConnector.h"
#include "GLimnographRenderer.h"
#include "GMIMEEncoding.h"
#include "GNameServer.h"
#include "GFontQuery.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GWaitable.h"

namespace
{
typedef GLimnographConstants K;
const char* const kLogId = "Limnograph";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;

bool ReadNumber(const std::string& text, TUInt32& value)
{
    // Ten digits are enough for the largest 32-bit value and too few to overflow strtoull, so the
    // range check below is exact: 4294967295 passes, 4294967296 does not. Signs and spaces are
    // refused, and value is left alone on failure.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
    if (number > 0xFFFFFFFFULL)
        return false;
    value = static_cast<TUInt32>(number);
    return true;
}

bool ReadArgument(const char* arg, const std::string& name, std::string& value)
{
    const std::string text(arg);
    const std::string prefix = "-" + name + "=";
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    value = text.substr(prefix.size());
    // An argument with nothing after the equals sign counts as not given, although value has been
    // emptied by then.
    return !value.empty();
}

// A missing key gives an empty list, and an element that does not read as a number is dropped
// without failing the others.
std::vector<TUInt32> Numbers(const GKVTree& tree, const std::string& key)
{
    std::vector<TUInt32> values;
    const GValue* pValue = tree.GetValuePtrForKey(key);
    if (pValue == nullptr)
        return values;
    for (TUInt32 i = 0; i < pValue->GetCount(); ++i)
    {
        unsigned int value = 0;
        if (pValue->GetULongValue(value, i) == 0)
            values.push_back(value);
    }
    return values;
}

// The fonts' files, from the product mode's database.
class GFontFiles
{
public:
    TUInt32 Open()
    {
        GFileSystemSpec vault;
        CHK_ERR(kErr, kLogId, GOrchidraConfig::GetVaultDirectory(vault));
        mVaultRoot = vault.GetFullPath();
        GFileSystemSpec file = vault;
        file.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
        // Never a new file: an agent without a database has no fonts.
        CHK_COND(kErr, kLogId, !GFileSystem::OSDoesFileExist(file), GFileSystem::kFileNotFound);
        mDatabase.reset(new GSqliteDatabase());
        CHK_ERR(kErr, kLogId, mDatabase->Open(file, false, GSqliteDatabase::kOpenMode_Defensive));
        // SQLite then refuses statements on this connection that would change the database.
        CHK_ERR(kErr, kLogId, mDatabase->ExecNonQuery("PRAGMA query_only = ON;"));
        return CoreErrorCodes::kSuccess;
    }

    // The main file and the face's PostScript name.
    TUInt32 Find(TUInt32 fontID, std::string& path, std::string& postscriptName)
    {
        path.clear();
        postscriptName.clear();
        // Null when Open was never run or stopped before creating the database; each lookup then
        // fails, while the helper goes on serving.
        CHK_NULL(kErr, kLogId, mDatabase.get(), CoreErrorCodes::kNotInitialized);
        CHK_ERR(kInfo, kLogId, GOrchidraSql::GetActivationPathForFont(mDatabase, mVaultRoot, fontID, path));
        // The face of a collection is told by its PostScript name.
        GFontQuery query(mDatabase);
        CHK_ERR(kErr, kLogId, query.FontsByIds(std::vector<TUInt32>{fontID}));
        CHK_ERR(kErr, kLogId, query.AddColumn(GOrchidraColumnID::GetPostscriptNameColumnName()));
        GSqliteResultset rs;
        CHK_ERR(kErr, kLogId, mDatabase->ExecQuery(query, rs));
        // No row, or a name that cannot be read, is not a failure: the name stays empty and the
        // renderer falls back to the file's first face.
        if (rs.GetRowCount() > 0)
            CHK_ERR_LOG(kErr, kLogId, rs.GetValue(0, GOrchidraColumnID::GetPostscriptNameColumnName(), postscriptName));
        return CoreErrorCodes::kSuccess;
    }

private:
    GOrchidraSql::TDatabasePtr mDatabase;
    std::string mVaultRoot;
};

// Also the base of successful replies, which carry the code 0 under the same key.
GKVTree ErrorReply(TUInt32 code)
{
    GKVTree reply;
    reply.SetValueForKey(GValue(static_cast<unsigned int>(code)), K::GetErrorKey());
    return reply;
}

GKVTree RenderGlyphs(GFontFiles& files, const GKVTree& request)
{
    const GValue* pFonts = request.GetValuePtrForKey(K::GetRenderFontIDsKey());
    const GValue* pCodepoints = request.GetValuePtrForKey(K::GetRenderCodepointsKey());
    // Numbers would make an absent key look like an empty list, so absence is checked here and
    // refuses the whole request.
    if (pFonts == nullptr || pCodepoints == nullptr)
        return ErrorReply(CoreErrorCodes::kInvalidParam);
    const std::vector<TUInt32> codepointList = Numbers(request, K::GetRenderCodepointsKey());
    // The set folds repeated code points, so each is rendered once per font.
    const std::set<TUInt32> codepoints(codepointList.begin(), codepointList.end());
    GKVTree fonts;
    for (TUInt32 fontID : Numbers(request, K::GetRenderFontIDsKey()))
    {
        std::string path, postscriptName;
        std::map<TUInt32, GKSBitmask> masks;
        // A font that fails is passed over without an entry and does not spoil the rest of the
        // request.
        if (files.Find(fontID, path, postscriptName) != 0 ||
            GLimnographRenderer::RenderGlyphMasks(path, postscriptName, codepoints, masks) != 0)
            continue;
        GKVTree font;
        for (const auto& entry : masks)
        {
            std::vector<TByte> bytes;
            entry.second.WriteBytes(bytes);
            std::string text;
            // Masks are keyed by the code point in decimal, so 'A' is found under "65".
            if (GMIMEEncoding::Base64Encode(bytes, text) == 0)
                font.SetValueForKey(GValue(text), std::to_string(entry.first));
        }
        // A font that opened but gave no masks still gets its entry, an empty tree, which tells it
        // apart from one that failed.
        fonts.SetValueForKey(GValue(font), std::to_string(fontID));
    }
    GKVTree reply = ErrorReply(0);
    reply.SetValueForKey(GValue(fonts), K::GetRenderResponseDataKey());
    return reply;
}

TUInt32 RenderPNGs(GFontFiles& files, const GKVTree& request, GKVTree& reply)
{
    const GValue* pInfo = request.GetValuePtrForKey(K::GetRenderFontInfoKey());
    CHK_NULL(kErr, kLogId, pInfo, CoreErrorCodes::kInvalidParam);
    GValue::TreePtr info;
    CHK_ERR(kErr, kLogId, pInfo->GetKVTreeValuePtr(info, 0));
    CHK_NULL(kErr, kLogId, info.get(), CoreErrorCodes::kInvalidParam);
    // The font id, text, width, height and font size must all be there and readable. In each check
    // below the assignment and null test come before the read, so pValue is never used while null.
    unsigned int fontID = 0, width = 0, height = 0, fontSize = 0;
    std::string text;
    bool also2x = false;
    const GValue* pValue = nullptr;
    CHK_TRUE(kErr, kLogId, (pValue = info->GetValuePtrForKey(K::GetRenderFontIDKey())) != nullptr &&
                               pValue->GetULongValue(fontID, 0) == 0,
             CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, (pValue = info->GetValuePtrForKey(K::GetRenderTextKey())) != nullptr &&
                               pValue->GetUTF8StringValue(text, 0) == 0,
             CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, (pValue = info->GetValuePtrForKey(K::GetPNGWidthKey())) != nullptr &&
                               pValue->GetULongValue(width, 0) == 0,
             CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, (pValue = info->GetValuePtrForKey(K::GetPNGHeightKey())) != nullptr &&
                               pValue->GetULongValue(height, 0) == 0,
             CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, (pValue = info->GetValuePtrForKey(K::GetPNGFontSizeKey())) != nullptr &&
                               pValue->GetULongValue(fontSize, 0) == 0,
             CoreErrorCodes::kInvalidParam);
    // The flag may be absent, but one that cannot be read fails the request. With it set, a side
    // may be at most 2048, as 2049 would double to 4098. The check halves the limit instead of
    // doubling the side, so a huge side cannot wrap round and pass.
    if ((pValue = info->GetValuePtrForKey(K::GetPNGAlsoRender2xKey())) != nullptr)
        CHK_ERR(kErr, kLogId, pValue->GetBooleanValue(also2x, 0));
    // Double the size is refused with the size itself, before any drawing.
    CHK_COND(kErr, kLogId,
             also2x && (width > GLimnographRenderer::kMaxPNGSide / 2 || height > GLimnographRenderer::kMaxPNGSide / 2),
             CoreErrorCodes::kInvalidParam);

    std::string path, postscriptName;
    CHK_ERR(kErr, kLogId, files.Find(fontID, path, postscriptName));
    std::vector<TByte> png;
    std::string base64;
    GKVTree entry;
    CHK_ERR(kErr, kLogId, GLimnographRenderer::RenderPNG(path, postscriptName, text, width, height, fontSize, png));
    CHK_ERR(kErr, kLogId, GMIMEEncoding::Base64Encode(png, base64));
    entry.SetValueForKey(GValue(base64), K::GetRenderPNGDataKey());
    if (also2x)
    {
        // The double-size image is a second drawing from the outlines, not a scaled copy. If it
        // fails, the first image is dropped too and the caller gets just the code.
        CHK_ERR(kErr, kLogId,
                GLimnographRenderer::RenderPNG(path, postscriptName, text, width * 2, height * 2, fontSize * 2, png));
        CHK_ERR(kErr, kLogId, GMIMEEncoding::Base64Encode(png, base64));
        entry.SetValueForKey(GValue(base64), K::GetRenderPNG2xDataKey());
    }
    // The reply is written only once all the images are ready, so an early return leaves it
    // untouched.
    reply = ErrorReply(0);
    reply.SetValueForKey(GValue(std::vector<GValue::TreePtr>{GValue::TreePtr(new GKVTree(entry))}),
                         K::GetRenderPNGRenderedFontsKey());
    return CoreErrorCodes::kSuccess;
}

// The worker's requests and the replies owed: a reply goes out under the
// lock, and only while it is still owed, so a quit that answered a request
// with kStopped is never followed by that request's own reply.
class GReplySender
{
public:
    explicit GReplySender(GIPCClient& client) : mClient(client) {}

    void Queue(const GKVTree& request)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mRequests.push_back(request);
        // Counted when queued, not when taken up, so the count covers the waiting requests and the
        // one being drawn.
        ++mOwed;
        mChanged.notify_all();
    }
    bool Next(GKVTree& request)
    {
        std::unique_lock<std::mutex> guard(mLock);
        // The predicate covers a request queued before the wait began as well as spurious
        // wake-ups.
        mChanged.wait(guard, [&] { return !mRequests.empty(); });
        request = mRequests.front();
        mRequests.pop_front();
        // There is no closing state: the worker's loop goes on until the process ends.
        return true;
    }
    void Reply(const GKVTree& reply)
    {
        std::lock_guard<std::mutex> guard(mLock);
        // The count is tested and lowered under the same lock as the send, so a reply and a quit
        // cannot both answer one request.
        if (mOwed == 0)
            return;
        --mOwed;
        Send(reply);
    }
    // Answers every owed request with kStopped, then the quit itself when
    // it is waited for; the lock stays taken, so no reply follows.
    void Quit(bool stopping)
    {
        // Locked without a guard on purpose, as the lock must outlive this call; the caller has to
        // end the process next. With one request being drawn and one waiting, two kStopped replies
        // go out, and a worker that finishes now blocks in Reply.
        mLock.lock();
        for (; mOwed > 0; --mOwed)
            Send(ErrorReply(CoreErrorCodes::kStopped));
        if (!stopping)
            Send(GKVTree());
    }
    // Takes no lock itself: Reply and Quit call it with the lock already held, and std::mutex
    // cannot be locked twice by one thread.
    void Send(const GKVTree& reply)
    {
        std::string data;
        // A tree that cannot be written still produces a message, a single space.
        if (reply.WriteToXMLText(data, true) != 0)
            data = " ";
        CHK_ERR_LOG(kErr, kLogId, mClient.SendRequestAsync(data.c_str(), static_cast<TUInt32>(data.size())));
    }

private:
    GIPCClient& mClient;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::deque<GKVTree> mRequests;
    // Requests queued and not yet answered; guarded by mLock, like mRequests.
    TUInt32 mOwed = 0;
};

// Ends this process when the agent's ends.
void WatchAgent(TUInt32 agentProcessID)
{
    // The descriptor stands for the process itself, so once it is open a later reuse of the number
    // cannot mislead the watch.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(agentProcessID), 0));
    // Whatever the reason the descriptor cannot be had, the helper ends here with code 0.
    if (pidfd < 0)
    {
        GLogger::GetSharedInstance().LogInfo(kLogId, "Agent process %u is gone", agentProcessID);
        ::_exit(0);
    }
    std::thread([pidfd] {
        struct pollfd watched = {pidfd, POLLIN, 0};
        // A process descriptor becomes readable when its process ends. The wait has no timeout,
        // and a failed poll, such as one broken by a signal, is started again.
        while (::poll(&watched, 1, -1) < 0)
        {
        }
        ::_exit(0);
    }).detach();
}
}  // namespace

TUInt32 GLimnographServer::ParseArguments(int argc, const char* const* argv, SLimnographOptions& options,
                                          std::string& notTaken)
{
    // Results of an earlier call are cleared first; a refusal further down can still leave some
    // options filled in.
    options = SLimnographOptions();
    notTaken.clear();
    // The first word refused: the verb, an argument in the wrong place or
    // with a value that is not one, or a word after the five.
    const auto refuse = [&](int index) {
        notTaken = argv[index];
        return CoreErrorCodes::kInvalidParam;
    };
    if (argc < 2)
        return CoreErrorCodes::kInvalidParam;
    const std::string verb(argv[1]);
    options.glyphs = verb == "-" + K::GetGenerateGlyphsCLICommand();
    if (!options.glyphs && verb != "-" + K::GetGeneratePNGsCLICommand())
        return refuse(1);
    std::string pidText, modeText;
    // The order of this table is the order required on the command line: entry i is matched
    // against argv[2 + i] and no other word.
    const struct
    {
        std::string name;
        std::string* value;
    } arguments[] = {{K::GetAgentIPCArg(), &options.agentName},
                     {K::GetReceiverIPCArg(), &options.ownName},
                     {K::GetAgentProcessIDArg(), &pidText},
                     {K::GetProductModeArg(), &modeText}};
    for (int i = 0; i < 4; ++i)
    {
        // A missing word is found before the numbers are read, so a short command line is reported
        // as incomplete even if its process id is malformed.
        if (2 + i >= argc)
            return CoreErrorCodes::kInvalidParam;
        if (!ReadArgument(argv[2 + i], arguments[i].name, *arguments[i].value))
            return refuse(2 + i);
    }
    // The process id is entry 2 of the table, hence word 4, and the mode is word 5. Zero names no
    // process that could be watched.
    if (!ReadNumber(pidText, options.agentProcessID) || options.agentProcessID == 0)
        return refuse(4);
    if (!ReadNumber(modeText, options.productMode))
        return refuse(5);
    // argc counts the program name too, so the verb and four arguments make 6 and the first extra
    // word is argv[6].
    if (argc > 6)
        return refuse(6);
    return CoreErrorCodes::kSuccess;
}

int GLimnographServer::Run(const SLimnographOptions& options)
{
    // Comes before any other set-up, so a helper whose agent has already gone stops without
    // opening anything.
    WatchAgent(options.agentProcessID);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Left out under the address and thread sanitizers, which reserve far more address space than
    // this limit.
    const struct rlimit limit = {kAddressSpaceLimit, kAddressSpaceLimit};
    ::setrlimit(RLIMIT_AS, &limit);
#endif
    GFileSystemSpec nameServer;
    CHK_ERR_LOG(kErr, kLogId, GOrchidraConfig::OSGetNameServerDatabaseFileSpec(nameServer));
    // A failed lookup above is only logged; with an empty path the name server keeps the setting
    // it has.
    if (!nameServer.GetFullPath().empty())
        GNameServer::GetSharedInstance().SetNameServerFileSpec(nameServer);
    CHK_ERR_LOG(kErr, kLogId,
                GOrchidraConfig::SetProductMode(static_cast<GOrchidraConfig::EProductMode>(options.productMode), true));
    GFontFiles files;
    // Without a database every font is left out (glyphs) or fails (PNGs).
    CHK_ERR_LOG(kErr, kLogId, files.Open());

    GIPCClient client(options.ownName, options.agentName);
    // The quit message ends this process at once: its sender must have had
    // the acknowledgement by then.
    client.GetDataAccumulator().SetTakesBeforeAcknowledging(false);
    // Returning is still possible here because no worker holds references to this frame yet.
    if (client.StartReceiving() != 0)
        return 1;
    GReplySender sender(client);
    // Captures by reference; files, client, sender and options must therefore stay alive for as
    // long as the process runs.
    std::thread([&] {
        for (GKVTree request; sender.Next(request);)
        {
            GKVTree reply;
            // The verb on the command line fixes the kind of drawing for the whole run; a request
            // cannot choose it.
            if (options.glyphs)
                reply = RenderGlyphs(files, request);
            else
            {
                const TUInt32 err = RenderPNGs(files, request, reply);
                if (err != 0)
                    reply = ErrorReply(err);
            }
            // Each request taken from the queue gets one call to Reply, failed or not, which keeps
            // the count of owed replies right.
            sender.Reply(reply);
        }
    }).detach();

    std::vector<char> message;
    for (;;)
    {
        const TUInt32 wait = client.GetDataAccumulator().WaitForData(1000, message, true);
        // A timeout just means that no message came, so the wait starts over; other failures end
        // the process below.
        if (wait == GTimedWaitable::kWaitTimedOutErr)
            continue;
        CHK_ERR_LOG(kErr, kLogId, wait);
        // The worker still uses this frame: the process ends here.
        if (wait != 0)
            ::_exit(1);
        GKVTree request;
        std::string command;
        const GValue* pCommand = nullptr;
        // The order matters: the tree must be parsed before the command is looked up, and pCommand
        // is set and tested before it is read.
        if (request.SetFromXMLBuffer(message.data(), static_cast<unsigned long>(message.size())) != 0 ||
            (pCommand = request.GetValuePtrForKey(K::GetCommandKey())) == nullptr ||
            pCommand->GetUTF8StringValue(command, 0) != 0)
        {
            // Sent directly, because the request was never queued or counted. It may thus arrive
            // ahead of replies still owed to earlier requests.
            sender.Send(ErrorReply(CoreErrorCodes::kInvalidParam));
            continue;
        }
        if (command == K::GetQuitCommand())
        {
            // Stays false when the key is absent, and the quit then gets its own empty reply after
            // the kStopped ones.
            bool stopping = false;
            if (const GValue* pStopping = request.GetValuePtrForKey(K::GetKinseekerIsStoppingKey()))
                pStopping->GetBooleanValue(stopping, 0);
            sender.Quit(stopping);
            // The worker may be in the middle of a font: nothing of it is
            // needed any more.
            ::_exit(0);
        }
        if (command != K::GetRenderCommand())
        {
            sender.Send(ErrorReply(CoreErrorCodes::kInvalidParam));
            continue;
        }
        // Queuing returns without waiting for the drawing, so this loop is soon free to receive a
        // quit while the worker is busy.
        sender.Queue(request);
    }
}
