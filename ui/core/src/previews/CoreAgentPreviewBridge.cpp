/*
 * Passes preview activation calls on to the agent controller. The controller is held weakly, so
 * each call locks it first and falls back to a fixed result when it is gone. Creating the bridge
 * also installs the factory that makes the activation records, and these refer back to the bridge.
 */
#include "CoreAgentPreviewBridge.h"

#include "CoreAgentController.h"
#include "CoreErrorCodes.h"
#include "GFontManagerFacade.h"
#include "GFontPreviewActivationManager.h"
#include "GOrchidraDataFacade.h"
#include "PreviewActivationInfo.h"

std::shared_ptr<CoreAgentPreviewBridge> CoreAgentPreviewBridge::create(
    const std::shared_ptr<CoreAgentController>& controller)
{
    std::shared_ptr<CoreAgentPreviewBridge> bridge(new CoreAgentPreviewBridge(controller));
    // The factory is set on the controller class, not on one instance, and may outlast the bridge.
    // A weak pointer keeps it from holding the bridge alive.
    const std::weak_ptr<IPreviewActivationBridge> weak = bridge;
    CoreAgentController::setPreviewActivationInfoFactory(
        [weak](const std::shared_ptr<FontProxy>& font) -> std::shared_ptr<IPreviewActivationInfo>
        { return PreviewActivationInfo::create(font, weak); });
    return bridge;
}

// mSender keeps the bare address and does not extend the controller's life; calls go through
// mController.
CoreAgentPreviewBridge::CoreAgentPreviewBridge(const std::shared_ptr<CoreAgentController>& controller)
    : mController(controller), mSender(controller.get())
{
}

CoreAgentPreviewBridge::~CoreAgentPreviewBridge() = default;

TSInt32 CoreAgentPreviewBridge::previewActivateFont(const std::shared_ptr<FontProxy>& font,
                                                    std::shared_ptr<PreviewActivationInfo>& info)
{
    // Cleared first, so a caller never sees an old record after a failure.
    info.reset();
    const std::shared_ptr<CoreAgentController> controller = mController.lock();
    if (!controller)
        return CoreAgentController::kPreviewActivationFailed;
    std::shared_ptr<IPreviewActivationInfo> record;
    const TUInt32 code = controller->previewActivateFont(font, &record);
    // A record of another type becomes null while the code is returned unchanged, so callers must
    // test info as well as the code.
    info = std::dynamic_pointer_cast<PreviewActivationInfo>(record);
    return static_cast<TSInt32>(code);
}

TUInt32 CoreAgentPreviewBridge::previewDeactivateFont(const std::shared_ptr<FontProxy>& font, bool waitUntilDone)
{
    const std::shared_ptr<CoreAgentController> controller = mController.lock();
    return controller ? controller->previewDeactivateFont(font, waitUntilDone) : 0;
}

std::vector<bool> CoreAgentPreviewBridge::cancelPendingPreviewActivationForFonts(
    const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    const std::shared_ptr<CoreAgentController> controller = mController.lock();
    // Without a controller the result is empty, not one false per font. Callers must check its
    // size before they index it by font.
    return controller ? controller->cancelPendingPreviewActivationForFonts(fonts) : std::vector<bool>();
}

void CoreAgentPreviewBridge::fontPreviewProcessQuitting()
{
    if (const std::shared_ptr<CoreAgentController> controller = mController.lock())
        (void)controller->fontPreviewProcessQuitting();
}

bool CoreAgentPreviewBridge::googleWebFontsEnabled()
{
    const std::shared_ptr<CoreAgentController> controller = mController.lock();
    bool enabled = false;
    // The facade's return code is dropped; if the facade is never reached, the answer stays false.
    if (controller)
        (void)controller->withDataFacade([&](GOrchidraDataFacade& data)
                                         { return data.GetIsGoogleWebFontsEnabled(enabled); });
    return enabled;
}

std::shared_ptr<FontProxy> CoreAgentPreviewBridge::webDrawableTwinOf(const std::shared_ptr<FontProxy>& font)
{
    const std::shared_ptr<CoreAgentController> controller = mController.lock();
    if (!controller || !font)
        return nullptr;
    CoreAgentController::TError error;
    // The error stays here, so a caller learns of a failed lookup only through the returned
    // pointer.
    return controller->webDrawableTwinOf(*font, &error);
}

TUInt32 CoreAgentPreviewBridge::activatedFontFile(TUInt64 token, std::string& path)
{
    const std::shared_ptr<CoreAgentController> controller = mController.lock();
    if (!controller)
        return CoreErrorCodes::kNullPointer;
    // A local read of this process's activations: no agent request.
    TUInt32 code = CoreErrorCodes::kNotFound;
    (void)controller->withFontManagerFacade(
        [&](GFontManagerFacade& facade)
        {
            // The callback itself returns 0, and the lookup's code leaves through the captured
            // variable. If the callback does not run, kNotFound remains.
            code = facade.GetFontPreviewActivationManager().GetActivatedFontFile(token, path);
            return 0u;
        });
    return code;
}
