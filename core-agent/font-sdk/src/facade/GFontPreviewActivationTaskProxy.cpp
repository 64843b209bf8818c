/*
 * Decides what follows when the agent's file fetch for one preview ends. HandleTaskFinished
 * reduces the agent's report, and on success the local activation after it, to one error code.
 * That code picks between a fresh attempt and a final report through ReportFinished. For a fresh
 * attempt the next proxy is unlinked here and handed to the facade, so the later report comes from
 * the new chain.
 */
#include "GFontPreviewActivationTaskProxy.h"

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFontManagerConstants.h"
#include "GFontManagerFacade.h"
#include "GFontPreviewActivationManager.h"
#include "GOrchidraFacade.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
}  // namespace

GFontPreviewActivationTaskProxy::GFontPreviewActivationTaskProxy(const boost::shared_ptr<GOrchidraFacade>& facade,
                                                                 TUInt32 fontFaceID, TUInt32 tryNumber,
                                                                 bool designActivation, bool isPNGActivation)
    : mFacade(facade),
      mFontFaceID(fontFaceID),
      mTryNumber(tryNumber),
      mDesignActivation(designActivation),
      mIsPNGActivation(isPNGActivation)
{
}

void GFontPreviewActivationTaskProxy::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    std::string codeText;
    errorInfo.GetErrorCode(codeText);
    unsigned int code = 0;
    // A failure without a readable code must not pass on as 0, so it becomes kError. A code read
    // as 0 beside a failure text stays 0, and the agent's own text is then forwarded at the end.
    if (errorInfo.GetErrorDataValue("TModuleErrorCode", code) != 0 && codeText != GAgentConstants::kStrFault_successOK)
        code = CoreErrorCodes::kError;
    TActivationToken token = 0;
    bool activated = false;
    if (codeText == GAgentConstants::kStrFault_successOK)
    {
        code = GFontPreviewActivationManager::GetSharedInstance().PreviewActivateFont(
            mFontFaceID, mTryNumber + 1, mDesignActivation, mIsPNGActivation, token);
        activated = code == 0;
    }

    // Kept in a local because the retry path unlinks it from this proxy, and a retry that fails at
    // once still has to report to it.
    TProxyPtr next = GetNextProxy();
    // The code may stem from the agent or from the activation above. Tries 0 and 1 ask again as 1
    // and 2; try 2 reports the missing file, and so does an earlier try whose facade is gone.
    if (code == GFileSystem::kFileNotFound && mTryNumber < kMaxAgentRetryTry)
    {
        boost::shared_ptr<GOrchidraFacade> facade = mFacade.lock();
        boost::shared_ptr<GFontManagerFacade> fontManager;
        if (facade && facade->GetFontManagerFacade(fontManager) == 0)
        {
            // The next attempt starts a chain of its own with the caller's proxy.
            if (next)
            {
                next->SetPreviousProxy(TProxyPtr());
                SetNextProxy(TProxyPtr());
            }
            TActivationToken retryToken = 0;
            const TUInt32 retryErr =
                fontManager->PreviewActivateFont(mFontFaceID, retryToken, next, mDesignActivation, mIsPNGActivation,
                                                 mTryNumber + 1, kAcquireAssetHint_Preview);
            // The new attempt now owes the caller the report; sending one here too would finish
            // the task twice.
            if (retryErr == 0 || retryErr == GFontManagerFacade::kFontNotAvailableYet)
                return;
            CHK_ERR_LOG(kErr, kLogId, retryErr);
            code = retryErr;
        }
    }
    ReportFinished(next,
                   activated ? GAgentConstants::kStrFault_successOK
                             : (code == 0 ? codeText : GAgentConstants::GetFaultStringForErrorCode(code)),
                   code, mFontFaceID, &token);
}

void GFontPreviewActivationTaskProxy::ReportFinished(const TProxyPtr& proxy, const std::string& codeText,
                                                     TUInt32 code, TUInt32 fontFaceID, const TUInt64* pToken)
{
    if (!proxy)
        return;
    GKVTree data;
    data.SetValueForKey(GValue(static_cast<unsigned int>(code)), "TModuleErrorCode");
    data.SetValueForKey(GValue(static_cast<unsigned int>(fontFaceID)),
                        GFontManagerConstants::GetNotificationDataKey_FontFaceID());
    // A null pToken leaves the key out, while a token of 0 is still sent.
    if (pToken != nullptr)
        data.SetValueForKey(GValue(static_cast<unsigned long long>(*pToken)),
                            GFontManagerConstants::GetNotificationDataKey_ActivationToken());
    GErrorInfo report;
    report.SetErrorCode(codeText);
    report.SetErrorData(data);
    proxy->HandleTaskFinished(report);
}
