/* Stand-ins for the two libraries the loaders bind: every name they look
 * for, as functions that do nothing. A build leaves names out with
 * -DOMIT_<name>; the dialog-library stand-in answers its version test and
 * its initialisation as STUB_VERSION_COMPATIBLE and STUB_INITIALIZE say. */
#define STUB(name)                                        \
    __attribute__((visibility("default"))) int name(void) \
    {                                                     \
        return 0;                                         \
    }

#ifdef STUB_INTERFACE
#include "PluginCoreStubNames.h"
#endif

#ifdef STUB_DIALOGS
__attribute__((visibility("default"))) int CPFIsVersionCompatible(const void* version)
{
    (void)version;
    return STUB_VERSION_COMPATIBLE;
}
__attribute__((visibility("default"))) int CPFInitializeFramework(const void* properties)
{
    (void)properties;
    return STUB_INITIALIZE;
}
#endif
