// The host callback object and the panel registration of libPluginKernel.so.
// Every agent event goes on to the font panel; the library shows no panel
// of host events, so a host's panel-event binding is accepted and not kept.

#include "HostAppInterface.h"
#include "PanelHostAppInterface.h"
#include "PanelManager.h"

namespace
{
class GeneralInterface : public PanelHostAppInterface
{
};
}  // namespace

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    // Never destroyed: notifications may be answered until the process ends.
    static HostAppInterface* const sInterface = new GeneralInterface();
    return sInterface;
}

uint32_t PanelManager::RegisterPlugPlug(SDKPlugPlug*)
{
    return 0;
}
