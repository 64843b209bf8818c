#include "GIPCSender.h"

#include <algorithm>

#include "GCheck.h"
#include "GIPCSettings.h"
#include "GLogger.h"

namespace {
const char* const kLogId = "IPC";
} // namespace

void* const GIPCSender::kOSInvalidSendPort = nullptr;

bool GIPCSender::IsReceiverGone(TUInt32 sendError)
{
    return sendError == kReceiverNotAvailable || sendError == kSendDataFailed || sendError == kReceiverDisconnected;
}

GIPCSender::GIPCSender(const std::string& receiverName)
    : mReceiverName(receiverName), mSocket(-1), mAppliedWaitMs(0), mConnectedPort(0)
{
}

GIPCSender::~GIPCSender()
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, OSDisconnect());
}

std::string GIPCSender::GetReceiverName() const
{
    return mReceiverName;
}

void* GIPCSender::GetOSData() const
{
    const int fd = mSocket.load();
    if (fd < 0)
        return kOSInvalidSendPort;
    return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
}

TUInt32 GIPCSender::SendData(const std::string& strData)
{
    return OSSendData(strData.data(), strData.size());
}

TUInt32 GIPCSender::SendData(const std::vector<char>& vData)
{
    return OSSendData(vData.empty() ? nullptr : vData.data(), vData.size());
}

TUInt32 GIPCSender::PostData(const std::vector<char>& vData)
{
    return OSPostData(vData.empty() ? nullptr : vData.data(), vData.size());
}

TUInt32 GIPCSender::AckWaitMs() const
{
    const TUInt32 settingMs = GIPCSettings::Get().ackTimeoutMs;
    const TUInt32 ownMs = mOwnWaitLimitMs.load();
    return ownMs == 0 ? settingMs : std::min(ownMs, settingMs);
}

bool GIPCSender::OSIsConnected() const
{
    return mSocket.load() >= 0;
}
