// Every test program of the exports ends as a host quitting does: the plug-in
// shuts its facade down before the process exits. Without it the SDK's agent
// link keeps parsing on its thread while libxml2's exit handler frees the
// parser's locks.

#include <gtest/gtest.h>

#include "CorvantaPluginInterface.h"

namespace
{
class PluginShutdownEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { (void)CleanUpOnShutdown(GetPluginFacadeInstance()); }
};

[[maybe_unused]] ::testing::Environment* const gShutdown =
    ::testing::AddGlobalTestEnvironment(new PluginShutdownEnvironment);
}  // namespace
