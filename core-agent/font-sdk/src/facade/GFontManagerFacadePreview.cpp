#include "GFontManagerFacade.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GCheck.h"
#include "GErrorInfo.h"
#include "GFileSystem.h"
#include "GFontPreviewActivationManager.h"
#include "GFontPreviewActivationTaskProxy.h"
#include "GFontQuery.h"
#include "GKVControlMessages.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GScopedLock.h"
#include "GScopedManagedMemory.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"
#include "GThread.h"
#include "GWaitable.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
const GLogger::LoggingLevel kWarn = GLogger::kLoggingLevel_Warning;
const TUInt32 kFontMissing = FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kFontMissing);
const unsigned int kWorkerWaitMS = 100;

std::string FaultText(TUInt32 code)
{
    if (code == CoreErrorCodes::kSuccess)
        return GAgentConstants::kStrFault_successOK;
    if (code == GAgentIF::kShutdown)
        return GAgentConstants::kStrFault_shuttingDown;
    return GAgentConstants::GetFaultStringForErrorCode(code);
}
}  // namespace

void GFontManagerFacade::ReportDroppedRequest(const PreviewActivationRequest& request)
{
    GFontPreviewActivationTaskProxy::ReportFinished(request.taskProxy, GAgentConstants::kStrFault_taskStopped,
                                                    CoreErrorCodes::kStopped, request.fontFaceID, nullptr);
}

GFontPreviewActivationManager& GFontManagerFacade::GetFontPreviewActivationManager()
{
    return GFontPreviewActivationManager::GetSharedInstance();
}

TUInt32 GFontManagerFacade::PreviewActivateFont(TUInt32 fontFaceID, TActivationToken& activationToken,
                                                const TTaskProxyPtr& taskProxy, bool isPNGActivation,
                                                EAcquireAssetHint hint)
{
    return PreviewActivateFont(fontFaceID, activationToken, taskProxy, false, isPNGActivation, 0, hint);
}

TUInt32 GFontManagerFacade::PreviewActivateFont(TUInt32 fontFaceID, TActivationToken& activationToken,
                                                const TTaskProxyPtr& taskProxy, bool designActivation,
                                                bool isPNGActivation, TUInt32 tryNumber, EAcquireAssetHint hint)
{
    GScopedManagedMemory managedMemory;
    activationToken = 0;
    GScopedLock dequeLock(mPreviewRequestLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, dequeLock);
    if (!mPreviewActivationThread)
    {
        mPreviewActivationThread.reset(new GThread(&GFontManagerFacade::PreviewActivationThreadEntry, this));
        mPreviewActivationThread->RunThread();
    }

    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    GFontQuery query;
    CHK_ERR(kErr, kLogId, query.AddColumn(GOrchidraColumnID::GetFontFaceUuidColumnName()));
    CHK_ERR(kErr, kLogId, query.AddColumn(GOrchidraColumnID::GetFontLocationColumnName()));
    CHK_ERR(kErr, kLogId, query.FontsByIds(std::vector<TUInt32>{fontFaceID}));
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(query, rs));
    CHK_COND(kDebug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);

    bool isClient = false;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetIsClient(isClient));
    std::string serverUuid;
    if (isClient)
        CHK_ERR(kErr, kLogId, rs.GetValue(0, 0u, serverUuid));
    // A licence-checked client face goes through the agent, which checks it.
    const bool mayActivateHere =
        tryNumber <= 1 && (!isClient || GOrchidraSdk::GetSDKHostType() == GOrchidraSdk::kSDKHostType_Silent ||
                           !GOrchidraConfig::GetIsLicenseComplianceCheckingEnabled() || serverUuid.empty());

    PreviewActivationRequest request;
    request.taskProxy = taskProxy;
    request.fontFaceID = fontFaceID;
    request.tryNumber = tryNumber;
    request.hint = hint;
    request.designActivation = designActivation;
    request.isPNGActivation = isPNGActivation;
    request.activateInProcess = false;
    if (mayActivateHere)
    {
        if (!OSShouldAttemptPreviewActivationOnCallingThread())
        {
            request.activateInProcess = true;
        }
        else
        {
            // Only tried here: the caller may be a window, and a writer
            // (an agent stopped inside a write) may hold the database for
            // good. A lock still held is waited for on the preview thread.
            const TUInt32 err = GetFontPreviewActivationManager().TryPreviewActivateFont(
                fontFaceID, tryNumber + 1, designActivation, isPNGActivation, activationToken);
            if (err == CoreErrorCodes::kSuccess)
                return CoreErrorCodes::kSuccess;
            if (err == GLockable::kLockBusyErr)
            {
                request.activateInProcess = true;
            }
            else
            {
                if (err != GFileSystem::kFileNotFound)
                {
                    if (err == CoreErrorCodes::kNotFound)
                        CHK_ERR(kDebug, kLogId, err);
                    CHK_ERR(kErr, kLogId, err);
                }
                CHK_ERR_LOG(kDebug, kLogId, err);
                request.tryNumber = tryNumber + 1;
            }
        }
    }
    mPreviewRequestQueue.push_front(request);
    mPreviewRequestSemaphore.Post();
    return kFontNotAvailableYet;
}

unsigned int GFontManagerFacade::PreviewActivationThreadEntry(GThread* pThread)
{
    GOrchidraFacade::InitThreadInstance();
    GFontManagerFacade* pFontManager = pThread != nullptr ? static_cast<GFontManagerFacade*>(pThread->GetArgumentPtr())
                                                          : nullptr;
    CHK_NULL_LOG(kErr, kLogId, pThread, CoreErrorCodes::kNullPointer);
    CHK_NULL_LOG(kErr, kLogId, pFontManager, CoreErrorCodes::kNullPointer);
    while (pThread != nullptr && pFontManager != nullptr && pThread->ShouldContinueRunning())
    {
        GThread::SetCurrentThreadName("preview activation - idle");
        GScopedManagedMemory managedMemory;
        const TUInt32 semaphoreError = pFontManager->mPreviewRequestSemaphore.TimedWait(kWorkerWaitMS);
        if (semaphoreError == GTimedWaitable::kWaitTimedOutErr)
            continue;
        if (semaphoreError != 0)
        {
            CHK_ERR_LOG(kErr, kLogId, semaphoreError);
            continue;
        }
        if (!pThread->ShouldContinueRunning())
            break;
        PreviewActivationRequest request;
        {
            GScopedLock dequeLock(pFontManager->mPreviewRequestLock, true, nullptr);
            if (!dequeLock.IsLocked())
            {
                CHK_LOCK_LOG(kErr, kLogId, dequeLock);
                continue;
            }
            if (pFontManager->mPreviewRequestQueue.empty())
                continue;
            request = pFontManager->mPreviewRequestQueue.front();
            pFontManager->mPreviewRequestQueue.pop_front();
        }
        GThread::SetCurrentThreadName("preview activation - font id = " + std::to_string(request.fontFaceID));
        TActivationToken token = 0;
        pFontManager->HandlePreviewActivationRequest(request, token);
    }
    GOrchidraFacade::DestroyThreadInstance();
    return 0;
}

TUInt32 GFontManagerFacade::HandlePreviewActivationRequest(const PreviewActivationRequest& activationRequest,
                                                           TActivationToken& activationToken)
{
    GScopedManagedMemory managedMemory;
    TUInt32 tryNumber = activationRequest.tryNumber;
    TUInt32 err = CoreErrorCodes::kSuccess;
    bool askAgent = true;
    if (activationRequest.activateInProcess)
    {
        tryNumber += 1;
        const TUInt32 activationErr = GetFontPreviewActivationManager().PreviewActivateFont(
            activationRequest.fontFaceID, tryNumber, activationRequest.designActivation,
            activationRequest.isPNGActivation, activationToken);
        if (activationErr == CoreErrorCodes::kSuccess || activationErr == CoreErrorCodes::kStopped)
        {
            GFontPreviewActivationTaskProxy::ReportFinished(
                activationRequest.taskProxy,
                activationErr == 0 ? GAgentConstants::kStrFault_successOK : GAgentConstants::kStrFault_taskStopped,
                activationErr, activationRequest.fontFaceID, &activationToken);
            return CoreErrorCodes::kSuccess;
        }
        if (activationErr != GFileSystem::kFileNotFound && activationErr != kFontMissing)
        {
            CHK_ERR_LOG(activationErr == CoreErrorCodes::kNotFound ? kDebug : kErr, kLogId, activationErr);
            err = activationErr;
            askAgent = false;
        }
    }
    if (askAgent)
    {
        GKVMessage_AcquireFontFaceFiles msg(activationRequest.fontFaceID, activationRequest.hint);
        TTaskProxyPtr previewTaskProxy = boost::make_shared<GFontPreviewActivationTaskProxy>(
            GetOrchidraFacade(), activationRequest.fontFaceID, tryNumber, activationRequest.designActivation,
            activationRequest.isPNGActivation);
        if (activationRequest.taskProxy)
            err = GTaskProxy::InsertBeforeProxy(previewTaskProxy, activationRequest.taskProxy);
        CHK_ERR_LOG(kErr, kLogId, err);
        if (err == 0)
        {
            err = SendAgentTaskMessage(msg, previewTaskProxy);
            CHK_ERR_LOG(kErr, kLogId, err);
            // The preview proxy reports when the agent's task ends.
            if (err == 0)
                return kFontNotAvailableYet;
        }
    }
    GFontPreviewActivationTaskProxy::ReportFinished(activationRequest.taskProxy, FaultText(err), err,
                                                    activationRequest.fontFaceID, nullptr);
    return err;
}

TUInt32 GFontManagerFacade::CancelPreviewActivateFonts(const TIDVector& fontFaceIDs, std::vector<bool>& cancelled)
{
    std::vector<PreviewActivationRequest> removed;
    {
        GScopedLock dequeLock(mPreviewRequestLock, true, nullptr);
        CHK_LOCK(kErr, kLogId, dequeLock);
        cancelled.assign(fontFaceIDs.size(), false);
        for (size_t i = 0; i < fontFaceIDs.size(); ++i)
        {
            for (auto it = mPreviewRequestQueue.begin(); it != mPreviewRequestQueue.end(); ++it)
            {
                if (it->fontFaceID == fontFaceIDs[i])
                {
                    removed.push_back(*it);
                    mPreviewRequestQueue.erase(it);
                    cancelled[i] = true;
                    break;
                }
            }
        }
    }
    // Outside the lock: a proxy may call back into the facade.
    for (const PreviewActivationRequest& request : removed)
        ReportDroppedRequest(request);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::ClearAllPendingPreviews()
{
    std::deque<PreviewActivationRequest> removed;
    {
        GScopedLock dequeLock(mPreviewRequestLock, true, nullptr);
        CHK_LOCK(kErr, kLogId, dequeLock);
        removed.swap(mPreviewRequestQueue);
    }
    for (const PreviewActivationRequest& request : removed)
        ReportDroppedRequest(request);
    return CoreErrorCodes::kSuccess;
}

size_t GFontManagerFacade::GetPendingPreviewCount()
{
    GScopedLock dequeLock(mPreviewRequestLock, true, nullptr);
    return mPreviewRequestQueue.size();
}

TUInt32 GFontManagerFacade::DeactivateAllPreviews()
{
    CHK_ERR(kErr, kLogId, ClearAllPendingPreviews());
    CHK_ERR(kErr, kLogId, GFontPreviewActivationManager::GetSharedInstance().DeactivateAllPreviews());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::PreviewDeactivateFonts(const TIDVector& fontFaceIDs, bool waitUntilDone,
                                                   bool isPNGActivation)
{
    std::vector<SFontToken> fontTokens;
    for (TUInt32 id : fontFaceIDs)
    {
        SFontToken token;
        token.fontFaceID = id;
        fontTokens.push_back(token);
    }
    return PreviewDeactivateFonts(fontTokens, waitUntilDone, isPNGActivation);
}

TUInt32 GFontManagerFacade::PreviewDeactivateFonts(const std::vector<SFontToken>& fontTokens, bool waitUntilDone,
                                                   bool isPNGActivation)
{
    if (waitUntilDone)
        CHK_ERR(kErr, kLogId, HandlePreviewDeactivateFonts(fontTokens, isPNGActivation));
    else
        CHK_ERR(kErr, kLogId, OSPreviewDeactivateFonts(fontTokens));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::HandlePreviewDeactivateFonts(const std::vector<SFontToken>& fontTokens,
                                                         bool isPNGActivation)
{
    std::vector<GFontPreviewActivationManager::SRelease> releases;
    for (const SFontToken& token : fontTokens)
    {
        GFontPreviewActivationManager::SRelease release;
        release.fontFaceID = token.fontFaceID;
        release.subToken = token.activationSubToken;
        release.design = token.design;
        releases.push_back(release);
    }
    // The whole list at once: the files it releases leave the set in one
    // rebuild.
    std::vector<TUInt32> results;
    GetFontPreviewActivationManager().DeactivateFonts(releases, isPNGActivation, results);
    bool someFailed = false;
    for (TUInt32 result : results)
    {
        if (result != 0)
        {
            CHK_ERR_LOG(kWarn, kLogId, result);
            someFailed = true;
        }
    }
    return someFailed ? kSomePreviewDeactivationErrors : CoreErrorCodes::kSuccess;
}

void GFontManagerFacade::StopWorkerThreads()
{
    // Kept, not reset: a request that comes later is queued and never starts
    // a thread anew.
    boost::shared_ptr<GThread> renderThread;
    {
        GScopedLock lock(mPNGRequestLock, true, nullptr);
        renderThread = mPNGRenderThread;
    }
    boost::shared_ptr<GThread> activationThread;
    {
        GScopedLock lock(mPreviewRequestLock, true, nullptr);
        activationThread = mPreviewActivationThread;
    }
    const GThread* current = GThread::GetCurrentThreadObject();
    for (const boost::shared_ptr<GThread>& thread : {renderThread, activationThread})
        if (thread && thread.get() != current)
            thread->StopThread(true);
}

TUInt32 GFontManagerFacade::FontPreviewProcessQuitting()
{
    SetQuitting();
    boost::shared_ptr<GThread> renderThread;
    {
        GScopedLock lock(mPNGRequestLock, true, nullptr);
        renderThread.swap(mPNGRenderThread);
    }
    if (renderThread)
        renderThread->StopThread(true);
    CHK_ERR(kErr, kLogId, ClearAllPendingPreviews());
    CHK_ERR(kErr, kLogId, GFontPreviewActivationManager::GetSharedInstance().PreviewActivationCleanup(true));
    CHK_ERR(kErr, kLogId, OSFontPreviewProcessQuitting());
    return CoreErrorCodes::kSuccess;
}
