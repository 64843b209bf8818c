// The host-event transport over stand-in panel-event libraries laid out in
// the Frameworks folder beside this program: "PlugPlugOwl.framework", which
// lacks the listener remover, and a complete "PlugPlug.framework".

#include <gtest/gtest.h>

#include <string>

#include "CoreErrorCodes.h"
#include "HTMLPanel.h"
#include "SDKPlugPlug.h"

namespace
{
void NoListener(const csxs::event::Event*, void*) {}
}  // namespace

TEST(HTMLPanelTest, TheOwlLibraryIsPreferredAndAMissingNameLeavesItsForwarderUnbound)
{
    SDKPlugPlug unbound;
    HTMLPanel early(&unbound);
    EXPECT_EQ(early.RegisterHandler(), CoreErrorCodes::kNotInitialized) << "before Load nothing listens";
    EXPECT_EQ(unbound.AddEventListener("com.corvanta.PanelToPlugin", NoListener, nullptr), 1);

    SDKPlugPlug binding;
    // The Owl library lacks the remover: 31, although the complete library
    // is there too.
    EXPECT_EQ(binding.Load(), SDKPlugPlug::kLoadFailed);
    EXPECT_EQ(binding.LoadExtension("panel"), 0);
    EXPECT_EQ(binding.UnloadExtension("panel"), 0);
    EXPECT_EQ(binding.AddEventListener("com.corvanta.PanelToPlugin", NoListener, nullptr), 0);
    EXPECT_EQ(binding.RemoveEventListener("com.corvanta.PanelToPlugin", NoListener, nullptr), 1);
    const csxs::event::Event event{"com.corvanta.PluginToPanel", 1, "HTML", nullptr, "x"};
    EXPECT_EQ(binding.DispatchEvent(&event), 1);
    EXPECT_EQ(binding.Unload(), 0u);
}
