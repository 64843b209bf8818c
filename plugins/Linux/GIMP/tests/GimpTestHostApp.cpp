// The tests' host callback object and panel registration: the core declares
// both and each module that links it defines them; these tests only need
// them present.

#include "HostAppInterface.h"
#include "PanelManager.h"

namespace
{
class GimpTestHostApp : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override {}
};
}  // namespace

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    static HostAppInterface* const sInterface = new GimpTestHostApp();
    return sInterface;
}

uint32_t PanelManager::RegisterPlugPlug(SDKPlugPlug*)
{
    return 0;
}
