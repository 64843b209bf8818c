// The panel's set-up over a stand-in panel-event library (Frameworks beside
// the test program): the port answer's exact text, and a registration whose
// handler the library refuses.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "FmTestSandbox.h"
#include "LOPanel.h"
#include "PanelManager.h"
#include "SDKPlugPlug.h"

namespace
{
// A file that cannot be opened gives an empty string, so a log that was never written shows as a
// failed comparison.
std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}
}  // namespace

TEST(PanelSetUp, ThePortAnswerIsThePayloadAloneAndNoPanelStartsWithoutTheDialogLibrary)
{
    const std::string log = FmTestMakeTempFolder("plugplug") + "/events";
    // Set before Initialize, since the library looks up the path at each dispatch and the answer
    // is sent during the set-up.
    setenv("LO74_PLUGPLUG_LOG", log.c_str(), 1);
    unsetenv("LO74_PLUGPLUG_REFUSE");
    LOPanel::Initialize();
    const std::string port = std::to_string(static_cast<uint32_t>(PanelManager::GetSharedInstance().GetSocketPort()));
    // Compares the whole log, so a second event of whatever type would fail it. The fields are
    // type, scope, application and data, and the data is the payload with nothing round it.
    EXPECT_EQ("com.corvanta.portnumberresponse|1|test|<payload><number>" + port + "</number></payload>\n", Read(log))
        << "one answer, and no start event without preferences to note it in";
}

TEST(PanelSetUp, AHandlerTheLibraryRefusesFailsTheRegistration)
{
    SDKPlugPlug binding;
    ASSERT_EQ(0u, binding.Load()) << "the stand-in library beside the test";
    EXPECT_NE(0u, PanelManager::GetSharedInstance().RegisterPlugPlug(nullptr));
    // The library compares the event type exactly and answers 7 for this one, while it accepts
    // listeners for other types.
    setenv("LO74_PLUGPLUG_REFUSE", "com.corvanta.PanelToPlugin", 1);
    EXPECT_NE(0u, PanelManager::GetSharedInstance().RegisterPlugPlug(&binding));
    unsetenv("LO74_PLUGPLUG_REFUSE");
    // With the refusal lifted the same binding registers, so the failed attempt leaves nothing
    // behind that blocks a later one.
    EXPECT_EQ(0u, PanelManager::GetSharedInstance().RegisterPlugPlug(&binding));
}
