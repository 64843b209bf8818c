/*
 * Implements the part of a named IPC receiver that does no socket work itself: set-up checks,
 * recognising and answering pings, waits and the frame limit; the OS methods work the sockets. A
 * receiver needs a name and a handler before Create, then serves in OSWaitForData until Destroy
 * stops it. Its reader threads call back here to tell pings from data. The state lock guards
 * set-up and stays held while the wait loop runs.
 */
#include "GIPCReceiver.h"

#include <algorithm>
#include <cstring>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GIPCSender.h"
#include "GIPCSettings.h"
#include "GLogger.h"
#include "GScopedLock.h"
#include "GWaitable.h"

namespace {
const char* const kLogId = "IPC";
} // namespace

void* const GIPCReceiver::kInvalidOSData = nullptr;

// Five-character prefix and a lower-case UUID; fixed for every process.
const char* const GIPCReceiver::kPingIdentifier = "ping:1457fe4c-a569-4c31-88de-4161b24e778a";
const char* const GIPCReceiver::kPingReturn = "ping:863c80c7-5965-461e-96e5-4da6652bba07";

GIPCReceiver::GIPCReceiver()
    : m_pHandler(nullptr), mListenSocket(-1), mKeepWaiting(true)
{
}

// A receiver built this way is started with Create(); the two-argument Create refuses it as
// already initialized once a name or handler is set.
GIPCReceiver::GIPCReceiver(const std::string& name, GIPCDataHandler* pHandler)
    : m_strName(name), m_pHandler(pHandler), mListenSocket(-1), mKeepWaiting(true)
{
}

GIPCReceiver::~GIPCReceiver()
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, Destroy());
}

TUInt32 GIPCReceiver::Create(const std::string& name, GIPCDataHandler* pHandler)
{
    {
        GScopedLock lock(mStateLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, name.empty() || name.size() > kMaxReceiverNameBytes,
                 CoreErrorCodes::kInvalidParam);
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, pHandler, CoreErrorCodes::kInvalidParam);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_pHandler != nullptr,
                 CoreErrorCodes::kAlreadyInitialized);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !m_strName.empty(),
                 CoreErrorCodes::kAlreadyInitialized);
        m_pHandler = pHandler;
        m_strName = name;
    }
    // The block above has released the state lock, which Create() and OSCreate() each take again.
    // If they fail, name and handler stay set, so a retry goes through Create().
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Create());
    return 0;
}

TUInt32 GIPCReceiver::Create()
{
    {
        GScopedLock lock(mStateLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_pHandler, CoreErrorCodes::kNotInitialized);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_strName.empty(),
                 CoreErrorCodes::kNotInitialized);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSCreate());
    return 0;
}

TUInt32 GIPCReceiver::BlockUntilWaitingForData(unsigned int milliseconds)
{
    // OSWaitForData signals this condition just before its loop and resets it afterwards; a wait
    // of 0 ms merely asks whether a loop is running.
    return m_condWaiting.TimedWait(milliseconds);
}

TUInt32 GIPCReceiver::WaitUntilHandedOn(unsigned int milliseconds)
{
    std::unique_lock<std::mutex> guard(mHandOn.lock);
    // The count is checked before sleeping, so with nothing in hand this returns 0 at once, even
    // for 0 ms.
    const bool bDone = mHandOn.handedOn.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                                 [this] { return mHandOn.count == 0; });
    return bDone ? 0 : GTimedWaitable::kWaitTimedOutErr;
}

TUInt32 GIPCReceiver::Destroy()
{
    (void)OSStopWaitingForData();
    // OSDestroy takes the state lock, which a running wait loop holds until it ends, so the stop
    // request has to come first.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSDestroy());
    return 0;
}

bool GIPCReceiver::ReadPingReplyName(const void* pData, unsigned long nLength, std::string& replyName)
{
    const size_t nTagLength = std::strlen(kPingIdentifier);
    // The tag, one separator, and at least one character of the name.
    if (pData == nullptr || nLength <= nTagLength + 1 || nLength - nTagLength - 1 > kMaxReceiverNameBytes) {
        GLogger::GetSharedInstance().LogInfo(kLogId, "Refusing a ping of %lu bytes: it names no receiver of at most "
                                                     "%zu bytes",
                                             nLength, kMaxReceiverNameBytes);
        return false;
    }
    // The tag is 41 bytes, so the name starts at offset 42: a 50-byte ping carries an 8-byte name.
    // The payload's length bounds it, not a terminating null.
    replyName.assign(static_cast<const char*>(pData) + nTagLength + 1, nLength - nTagLength - 1);
    return true;
}

bool GIPCReceiver::IsPingRequest(const void* pData, unsigned long nLength)
{
    const size_t nTagLength = std::strlen(kPingIdentifier);
    // Only the prefix counts: a ping with an unusable name is still a ping, and Dispatch drops it
    // instead of giving it to HandleData.
    return pData != nullptr && nLength >= nTagLength && std::memcmp(pData, kPingIdentifier, nTagLength) == 0;
}

TUInt32 GIPCReceiver::HandlePing(const void* pData, unsigned long nLength)
{
    std::string strReplyName;
    CHK_TRUE(GLogger::kLoggingLevel_Info, kLogId, ReadPingReplyName(pData, nLength, strReplyName),
             CoreErrorCodes::kInvalidParam);

    // A pinger that has gone before its answer is no fault of the receiver's.
    // Without a handler that takes it, the answer is written on the reader's
    // thread: a pinger that does not take it holds that reader no longer
    // than kPingAnswerWaitMs.
    GIPCSender sender(strReplyName);
    sender.SetWaitLimitMs(kPingAnswerWaitMs);
    // A pinger registers its receiver before it pings: a name registered
    // nowhere is no one's, and is not waited for.
    sender.SetConnectAttempts(1);
    CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, sender.OSConnect());
    CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, sender.SendData(std::string(kPingReturn) + ":" + strReplyName));
    return 0;
}

std::string GIPCReceiver::GetName() const
{
    return m_strName;
}

void* GIPCReceiver::GetOSData() const
{
    const int fd = mListenSocket.load();
    if (fd < 0)
        return kInvalidOSData;
    // Adding one keeps descriptor 0 apart from the null that means no socket: 0 becomes 1, 7
    // becomes 8. Whoever turns the pointer back into a descriptor must subtract one.
    return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
}

GIPCDataHandler* GIPCReceiver::GetDataHandlerPtr() const
{
    // Readers call the handler from their own threads, so it must outlive the wait loop, which
    // waits for them before it returns.
    return m_pHandler;
}

TUInt64 GIPCReceiver::GetMaxFrameBytes() const
{
    const TUInt64 transportLimit = GIPCSettings::Get().maxFrameBytes;
    const TUInt64 ownLimit = mMaxFrameBytes.load();
    // Zero means no limit of its own, and a receiver can only lower the transport's: with 1000
    // there, 200 gives 200 and 5000 gives 1000. Each reader asks once, when its connection starts.
    return ownLimit == 0 ? transportLimit : std::min(ownLimit, transportLimit);
}
