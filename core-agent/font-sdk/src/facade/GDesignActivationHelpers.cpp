#include "GDesignActivationHelpers.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GFontManagerFacade.h"
#include "GFontPreviewActivationManager.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
}  // namespace

GCountdownFontNotifier::GCountdownFontNotifier(const boost::weak_ptr<GFontManagerFacade>& facade, TUInt32 count,
                                               bool silent)
    : mFacade(facade), mCount(count), mSilent(silent)
{
}

GCountdownFontNotifier::~GCountdownFontNotifier()
{
    if (!mNotified)
        Notify(true);
}

void GCountdownFontNotifier::Notify(bool force)
{
    TUInt32 before = mCount.load();
    while (before > 0 && !mCount.compare_exchange_weak(before, before - 1))
    {
    }
    if ((before == 1 || force) && !mSilent && !mNotified.exchange(true))
        CHK_ERR_LOG(kErr, kLogId, GFontPreviewActivationManager::GetSharedInstance().SendActivationNotification());
}

GDesignActivationNotificationHandler::GDesignActivationNotificationHandler(
    const boost::weak_ptr<GFontManagerFacade>& facade)
    : mFacade(facade)
{
}

void GDesignActivationNotificationHandler::HandleFontActivationChanged(
    const std::vector<GOrchidraFontActivationInfo>& changes)
{
    boost::shared_ptr<GFontManagerFacade> facade = mFacade.lock();
    if (!facade)
        return;
    for (const GOrchidraFontActivationInfo& change : changes)
    {
        const TUInt32 err =
            facade->ProcessDesignActivationChange(change.fontID, static_cast<EActivationMode>(change.activationMode));
        CHK_ERR_LOG(err == GFontManagerFacade::kFontNotAvailableYet ? kDebug : kErr, kLogId, err);
    }
}

GDesignActivationTaskProxy::GDesignActivationTaskProxy(const boost::shared_ptr<GCountdownFontNotifier>& notifier,
                                                       const boost::weak_ptr<GFontManagerFacade>& facade,
                                                       bool isPNGActivation)
    : mNotifier(notifier ? notifier : boost::shared_ptr<GCountdownFontNotifier>(
                                          new GCountdownFontNotifier(facade, 1, isPNGActivation))),
      mFacade(facade)
{
}

void GDesignActivationTaskProxy::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    GTaskProxy::HandleTaskFinished(errorInfo);
    unsigned int fontFaceID = 0, moduleError = 0;
    unsigned long long token = 0;
    const TUInt32 idErr =
        errorInfo.GetErrorDataValue(GFontManagerConstants::GetNotificationDataKey_FontFaceID(), fontFaceID);
    CHK_ERR_LOG(kErr, kLogId, idErr);
    if (idErr != 0)
        return;
    GKVTree data;
    errorInfo.GetErrorData(data);
    if (data.GetValuePtrForKey(GFontManagerConstants::GetNotificationDataKey_ActivationToken()) != nullptr &&
        errorInfo.GetErrorDataValue(GFontManagerConstants::GetNotificationDataKey_ActivationToken(), token) != 0)
        return;
    if (data.GetValuePtrForKey("TModuleErrorCode") != nullptr &&
        errorInfo.GetErrorDataValue("TModuleErrorCode", moduleError) != 0)
        return;
    boost::shared_ptr<GFontManagerFacade> facade = mFacade.lock();
    if (facade)
        facade->HandleDesignActivationCompleted(fontFaceID, token, moduleError);
    mNotifier->Notify(false);
}
