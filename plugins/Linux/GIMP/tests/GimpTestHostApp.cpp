// The tests' host callback object: the core declares GetHostAppInterface and
// each module that links it defines one; these tests only need it present.

#include "HostAppInterface.h"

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
