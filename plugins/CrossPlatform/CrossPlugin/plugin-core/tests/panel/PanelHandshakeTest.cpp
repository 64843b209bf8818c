// The port payload's exact text and the event panel's registration over the
// stand-in panel-event libraries beside this program.

#include <gtest/gtest.h>

#include <string>

#include "CoreErrorCodes.h"
#include "PanelHandshake.h"
#include "PanelManager.h"
#include "SDKPlugPlug.h"

// This program shows the event panel, as a host adapter would.
uint32_t PanelManager::RegisterPlugPlug(SDKPlugPlug* plugPlug)
{
    return PanelHandshake::RegisterHTMLPanel(plugPlug);
}

TEST(PanelHandshakeTest, ThePortPayloadIsTheNumberInItsTagsAlone)
{
    const struct
    {
        uint32_t port;
        const char* payload;
    } cases[] = {
        {50123, "<payload><number>50123</number></payload>"},
        {0, "<payload><number>0</number></payload>"},
        {2147483647, "<payload><number>2147483647</number></payload>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelHandshake::PortPayload(c.port), c.payload) << c.port;
}

TEST(PanelHandshakeTest, OnlyABindingThatTakesTheListenerRegistersAPanel)
{
    EXPECT_EQ(PanelManager::GetSharedInstance().RegisterPlugPlug(nullptr), CoreErrorCodes::kNullPointer);
    SDKPlugPlug unloaded;
    EXPECT_EQ(PanelManager::GetSharedInstance().RegisterPlugPlug(&unloaded), CoreErrorCodes::kNotInitialized);
    // The preferred library lacks only the remover: its listener is bound.
    SDKPlugPlug binding;
    (void)binding.Load();
    EXPECT_EQ(PanelManager::GetSharedInstance().RegisterPlugPlug(&binding), 0u);
}
