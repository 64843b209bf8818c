/*
 * Presents a CoreAgentController as a pasteboard template source, passing each request on to it
 * together with the caller's error pointer.
 */
#include "IPasteboardTemplateSource.h"

namespace
{
class BridgeTemplateSource : public IPasteboardTemplateSource
{
public:
    explicit BridgeTemplateSource(const std::shared_ptr<CoreAgentController>& bridge) : mBridge(bridge) {}

    std::optional<std::string> getPasteboardPickerFilePath(TError* error) override
    {
        return mBridge->getPasteboardPickerFilePath(error);
    }
    GDictionaryPtr getPasteboardTemplateForIdentifier(const std::string& identifier, TError* error) override
    {
        return mBridge->getPasteboardTemplateForIdentifier(identifier, error);
    }

private:
    // Shared ownership: the controller lives at least as long as this source.
    std::shared_ptr<CoreAgentController> mBridge;
};
}  // namespace

std::shared_ptr<IPasteboardTemplateSource> IPasteboardTemplateSource::fromBridge(
    const std::shared_ptr<CoreAgentController>& bridge)
{
    // The forwarding methods use mBridge unchecked, so no source is made without one.
    if (!bridge)
        return nullptr;
    return std::make_shared<BridgeTemplateSource>(bridge);
}
