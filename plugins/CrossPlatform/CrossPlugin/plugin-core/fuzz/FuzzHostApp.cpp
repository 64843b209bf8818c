// The silent host callback object of the fuzz programs and the parser
// benchmark: each module that links the plug-in core has its own; the
// readers never call it.
#include "HostAppInterface.h"

namespace
{
class SilentHostApp : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override {}
};
}  // namespace

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    static HostAppInterface* const sHost = new SilentHostApp();
    return sHost;
}
