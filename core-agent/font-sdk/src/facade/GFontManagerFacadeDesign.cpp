/*
 * Counts the holders of each design-activated font, and activates or deactivates the font itself
 * only when that count leaves or returns to zero. Counts and tokens sit in mDesignActivatedFonts
 * under mDesignLock, and the activation calls run after that lock is released. An activation first
 * reserves its entry with token 0; HandleDesignActivationCompleted then records the real token or
 * takes the reservation back. EnableDesignActivation has to come first, since reading or changing
 * the counts fails with kNotInitialized until then.
 */
#include "GFontManagerFacade.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDesignActivationHelpers.h"
#include "GOrchidraFacade.h"
#include "GScopedLock.h"
#include "GScopedManagedMemory.h"

namespace
{
const char* const kLogId = "FontManagerFacade";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
const TUInt32 kLicenseComplianceViolation = FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kLicenseComplianceViolation);

bool IsDesignMode(EActivationMode eMode)
{
    return eMode == kActivationMode_designPluginAuto || eMode == kActivationMode_designUserTemporary ||
           eMode == kActivationMode_designUserPermanent;
}
}  // namespace

TUInt32 GFontManagerFacade::EnableDesignActivation()
{
    if (mDesignActivationEnabled)
        return CoreErrorCodes::kSuccess;
    // Raised before registering and lowered again if that fails, so a later call can try again
    // instead of returning success at the check above.
    mDesignActivationEnabled = true;
    boost::shared_ptr<GOrchidraNotificationHandler> notificationHandler =
        boost::make_shared<GDesignActivationNotificationHandler>(weak_from_this());
    const TUInt32 err = RegisterForNotifications(notificationHandler);
    if (err != 0)
    {
        mDesignActivationEnabled = false;
        CHK_ERR(kErr, kLogId, err);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::GetIsFontDesignActivated(TUInt32 fontFaceID, TActivationToken& activationSubToken,
                                                     TUInt32& refCount)
{
    // Cleared before any check, so a failed call or an unknown font leaves both at 0. A refCount
    // of 0 means that nobody holds the font.
    activationSubToken = 0;
    refCount = 0;
    GScopedLock lock(mDesignLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    CHK_TRUE(kErr, kLogId, mDesignActivationEnabled, CoreErrorCodes::kNotInitialized);
    auto found = mDesignActivatedFonts.find(fontFaceID);
    if (found != mDesignActivatedFonts.end())
    {
        activationSubToken = found->second.activationSubToken;
        refCount = found->second.refCount;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::SetFontDesignActivated(TUInt32 fontFaceID, TActivationToken activationSubToken,
                                                   bool activated)
{
    GScopedLock lock(mDesignLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    CHK_TRUE(kErr, kLogId, mDesignActivationEnabled, CoreErrorCodes::kNotInitialized);
    if (activated)
    {
        // An unknown font gets a fresh entry here, and the counting below relies on it starting at
        // zero. Example: a reservation with token 0 gives count 1, its completion with token 9
        // stores 9 and leaves the count at 1, and a second reservation gives 2.
        FontTokenRefCount& entry = mDesignActivatedFonts[fontFaceID];
        // A reservation adds a holder; recording a completed activation's
        // token does not.
        if (activationSubToken == 0 || entry.activationSubToken != 0)
        {
            ++entry.refCount;
        }
        else
        {
            entry.activationSubToken = activationSubToken;
            if (entry.refCount == 0)
                entry.refCount = 1;
        }
        return CoreErrorCodes::kSuccess;
    }
    auto found = mDesignActivatedFonts.find(fontFaceID);
    if (found == mDesignActivatedFonts.end())
        return CoreErrorCodes::kSuccess;
    // The last holder takes the entry and its token away, so the next activation starts afresh.
    // Testing for 1 or less also keeps the unsigned count from wrapping below zero.
    if (found->second.refCount <= 1)
        mDesignActivatedFonts.erase(found);
    else
        --found->second.refCount;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::DesignActivateFont(TUInt32 fontFaceID, TActivationToken& activationSubToken,
                                               boost::shared_ptr<GCountdownFontNotifier>& notifier,
                                               const TTaskProxyPtr& taskProxy, bool isPNGActivation)
{
    GScopedManagedMemory managedMemory;
    TUInt32 count = 0;
    {
        // Reading the count and reserving happen under one hold of the lock, so two callers cannot
        // both see 0 and both start the activation. The two calls inside take mDesignLock again,
        // so it has to be re-entrant.
        GScopedLock lock(mDesignLock, true, nullptr);
        activationSubToken = 0;
        CHK_TRUE(kErr, kLogId, mDesignActivationEnabled, CoreErrorCodes::kNotInitialized);
        CHK_LOCK(kErr, kLogId, lock);
        CHK_ERR(kErr, kLogId, GetIsFontDesignActivated(fontFaceID, activationSubToken, count));
        CHK_ERR(kErr, kLogId, SetFontDesignActivated(fontFaceID, 0, true));
    }
    // Activated already, or on its way: one more holder only.
    if (count != 0)
        return CoreErrorCodes::kSuccess;

    TTaskProxyPtr designProxy = boost::make_shared<GDesignActivationTaskProxy>(notifier, weak_from_this(),
                                                                              isPNGActivation);
    TUInt32 err = CoreErrorCodes::kSuccess;
    if (taskProxy)
        err = GTaskProxy::InsertBeforeProxy(designProxy, taskProxy);
    // A failed insert skips the activation but still reaches the end of the method, where the
    // reservation is given back.
    if (err == 0)
        err = PreviewActivateFont(fontFaceID, activationSubToken, designProxy, true, isPNGActivation, 0,
                                  kAcquireAssetHint_Activate);
    if (err == CoreErrorCodes::kSuccess)
    {
        HandleDesignActivationCompleted(fontFaceID, activationSubToken, 0);
        return CoreErrorCodes::kSuccess;
    }
    // The font is still on its way, so the reservation stays: later callers add themselves as
    // holders and do not start a second activation.
    if (err == kFontNotAvailableYet)
        return err;
    CHK_ERR_LOG(kErr, kLogId, err);
    // Any other failure gives the reservation back, or the font would look activated and later
    // calls would not try again.
    CHK_ERR_LOG(kErr, kLogId, SetFontDesignActivated(fontFaceID, 0, false));
    return err;
}

void GFontManagerFacade::HandleDesignActivationCompleted(TUInt32 fontID, TActivationToken activationSubToken,
                                                         TUInt32 activationErr)
{
    if (activationErr == kLicenseComplianceViolation)
    {
        boost::shared_ptr<GOrchidraFacade> orchidraFacade = GetOrchidraFacade();
        CHK_NULL_LOG(kErr, kLogId, orchidraFacade.get(), CoreErrorCodes::kNullPointer);
        if (!orchidraFacade)
            return;
        // A compliance refusal first takes the holder back, and the notice goes out only if that
        // worked.
        const TUInt32 err = SetFontDesignActivated(fontID, activationSubToken, false);
        CHK_ERR_LOG(kErr, kLogId, err);
        if (err == 0)
            CHK_ERR_LOG(kErr, kLogId, orchidraFacade->NotifyDesignActivationFailedComplianceCheck(fontID));
        return;
    }
    CHK_ERR_LOG(kErr, kLogId,
                SetFontDesignActivated(fontID, activationSubToken, activationErr == CoreErrorCodes::kSuccess));
}

TUInt32 GFontManagerFacade::DesignActivateFonts(const TIDVector& fontFaceIds,
                                                const std::vector<TTaskProxyPtr>& taskProxies)
{
    if (fontFaceIds.empty())
        return CoreErrorCodes::kSuccess;
    // Proxies are matched to fonts by index, so the list is either empty or exactly as long as
    // fontFaceIds.
    CHK_COND(kErr, kLogId, !taskProxies.empty() && taskProxies.size() != fontFaceIds.size(),
             CoreErrorCodes::kInvalidParam);
    boost::shared_ptr<GCountdownFontNotifier> notifier(
        new GCountdownFontNotifier(weak_from_this(), static_cast<TUInt32>(fontFaceIds.size()), false));
    for (size_t i = 0; i < fontFaceIds.size(); ++i)
    {
        TActivationToken token = 0;
        const TUInt32 loopError =
            DesignActivateFont(fontFaceIds[i], token, notifier, taskProxies.empty() ? TTaskProxyPtr() : taskProxies[i],
                               false);
        // One font's failure is logged and the loop goes on. The call as a whole still returns
        // success, so its result does not tell whether a font failed.
        if (loopError != 0 && loopError != kFontNotAvailableYet)
            CHK_ERR_LOG(kErr, kLogId, loopError);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::DesignDeactivateFont(TUInt32 fontFaceID, bool isPNGActivation)
{
    TActivationToken activationSubToken = 0;
    TUInt32 count = 0;
    {
        GScopedLock lock(mDesignLock, true, nullptr);
        CHK_TRUE(kErr, kLogId, mDesignActivationEnabled, CoreErrorCodes::kNotInitialized);
        CHK_LOCK(kErr, kLogId, lock);
        CHK_ERR(kErr, kLogId, GetIsFontDesignActivated(fontFaceID, activationSubToken, count));
        CHK_ERR(kErr, kLogId, SetFontDesignActivated(fontFaceID, activationSubToken, false));
    }
    // count dates from before the release: 1 means that the last holder has just left and the font
    // must be deactivated, 3 means that two holders remain, and 0 means that there was nothing to
    // release.
    if (count != 1)
        return CoreErrorCodes::kSuccess;
    SFontToken token;
    token.fontFaceID = fontFaceID;
    token.activationSubToken = activationSubToken;
    token.design = true;
    CHK_ERR(kErr, kLogId, PreviewDeactivateFonts(std::vector<SFontToken>{token}, false, isPNGActivation));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontManagerFacade::ProcessDesignActivationChange(TUInt32 fontID, EActivationMode eMode)
{
    CHK_TRUE(kErr, kLogId, mDesignActivationEnabled, CoreErrorCodes::kNotInitialized);
    // Inactive releases one holder, a design mode adds one, and other modes are ignored with
    // success.
    if (eMode == kActivationMode_inactive)
    {
        CHK_ERR(kErr, kLogId, DesignDeactivateFont(fontID, false));
        return CoreErrorCodes::kSuccess;
    }
    if (!IsDesignMode(eMode))
        return CoreErrorCodes::kSuccess;
    TActivationToken token = 0;
    boost::shared_ptr<GCountdownFontNotifier> noNotifier;
    const TUInt32 err = DesignActivateFont(fontID, token, noNotifier, TTaskProxyPtr(), false);
    // A font that is not available yet is an expected wait, so it is logged as information.
    CHK_ERR(err == kFontNotAvailableYet ? kInfo : kErr, kLogId, err);
    return CoreErrorCodes::kSuccess;
}
