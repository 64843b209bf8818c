// The host callback object of libPluginKernel.so. It keeps the set of fonts
// the host has seen activated; the host font panel, which the other events
// are for, is not part of this library yet, so they end here.

#include "HostAppInterface.h"

namespace
{
class GeneralInterface : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override {}
    void FontActivated(UInt32 fontID) override { mActivatedFontIDs.insert(fontID); }
    bool FontActivationRecognized(UInt32 fontID) override { return mActivatedFontIDs.count(fontID) != 0; }
    void FontDeactivated(UInt32 fontID) override { mActivatedFontIDs.erase(fontID); }
};
}  // namespace

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    // Never destroyed: notifications may be answered until the process ends.
    static HostAppInterface* const sInterface = new GeneralInterface();
    return sInterface;
}
