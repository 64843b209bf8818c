/*
 * Starts, ends and cancels font previews through the font manager facade. An activation first has
 * the installed factory make a record for the font, ties a task proxy to it and then asks the
 * facade; the code decides whether the caller gets a finished record, a pending one or none. The
 * factory is shared by the process under a mutex, and must be set before the first activation,
 * which otherwise fails.
 */
#include "CoreAgentController.h"

#include <mutex>

#include "GFontManagerFacade.h"
#include "GKVControlMessages.h"
#include "GOrchidraActivationTypes.h"
#include "GMacOrchidraTaskProxy.h"
#include "OrchidraFacadeWrapper.h"

namespace
{
std::mutex sPreviewFactoryLock;
IPreviewActivationInfo::FFactory sPreviewActivationInfoFactory;

// Returns a copy, so the factory runs after the lock is released and may itself call the setter
// without a deadlock.
IPreviewActivationInfo::FFactory PreviewFactory()
{
    std::lock_guard<std::mutex> guard(sPreviewFactoryLock);
    return sPreviewActivationInfoFactory;
}
}  // namespace

void CoreAgentController::setPreviewActivationInfoFactory(IPreviewActivationInfo::FFactory factory)
{
    std::lock_guard<std::mutex> guard(sPreviewFactoryLock);
    sPreviewActivationInfoFactory = std::move(factory);
}

// On kPreviewActivated and kPreviewPending info holds the record; after a failure it is null,
// because it is reset before any work. Only a bad argument leaves it untouched.
TUInt32 CoreAgentController::previewActivateFont(const std::shared_ptr<FontProxy>& font,
                                                 std::shared_ptr<IPreviewActivationInfo>* info)
{
    if (!font || !info)
        return kPreviewBadArgument;
    info->reset();

    const IPreviewActivationInfo::FFactory factory = PreviewFactory();
    std::shared_ptr<IPreviewActivationInfo> record = factory ? factory(font) : nullptr;
    if (!record)
        return kPreviewActivationFailed;
    const boost::shared_ptr<GMacOrchidraTaskProxy> proxy = createTaskProxyWithOperation(record);

    // Without a font facade no request is made, and both code and token stay 0.
    TUInt32 code = 0;
    TActivationToken token = 0;
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    if (wrapper && wrapper->font)
    {
        const TUInt32 fontID = font->coreAgentID();
        code = withFontManagerFacade(
            [&](GFontManagerFacade& facade)
            { return facade.PreviewActivateFont(fontID, token, proxy, false, kAcquireAssetHint_Preview); });
    }

    if (code == 0)
    {
        // Complete: the record needs no callbacks.
        record->setActivationToken(token);
        record->setOrchidraTaskProxy(boost::shared_ptr<GMacOrchidraTaskProxy>());
        *info = record;
        return kPreviewActivated;
    }
    // The font may still arrive, so the record keeps its task proxy, unlike in the other two
    // outcomes.
    if (code == GFontManagerFacade::kFontNotAvailableYet)
    {
        *info = record;
        return kPreviewPending;
    }
    record->setOrchidraTaskProxy(boost::shared_ptr<GMacOrchidraTaskProxy>());
    return kPreviewActivationFailed;
}

// Folds every error into kPreviewDeactivationFailed. Without a facade there is nothing to ask,
// which counts as success.
TUInt32 CoreAgentController::previewDeactivateFont(const std::shared_ptr<FontProxy>& font, bool waitUntilDone)
{
    if (!font)
        return kPreviewDeactivationFailed;
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    if (!wrapper || !wrapper->font)
        return 0;
    const GFontManagerFacade::TIDVector ids{font->coreAgentID()};
    const TUInt32 code = withFontManagerFacade([&](GFontManagerFacade& facade)
                                               { return facade.PreviewDeactivateFonts(ids, waitUntilDone, false); });
    return code == 0 ? 0 : kPreviewDeactivationFailed;
}

// Null fonts are skipped, so positions in ids shift: A, null, B sends A and B. The result is empty
// when no id or no facade is left.
std::vector<bool> CoreAgentController::cancelPendingPreviewActivationForFonts(
    const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    GFontManagerFacade::TIDVector ids;
    for (const auto& font : fonts)
        if (font)
            ids.push_back(font->coreAgentID());
    std::vector<bool> cancelled;
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    if (ids.empty() || !wrapper || !wrapper->font)
        return cancelled;
    // A local call on the facade's own queue: no agent request, so no
    // relaunch rule, and its code says nothing the flags do not.
    (void)wrapper->font->CancelPreviewActivateFonts(ids, cancelled);
    return cancelled;
}

// Passes the facade's code on unchanged, or 0 when there is no facade to tell.
TUInt32 CoreAgentController::fontPreviewProcessQuitting()
{
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    if (!wrapper || !wrapper->font)
        return 0;
    return wrapper->font->FontPreviewProcessQuitting();
}
