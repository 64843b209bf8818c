// The program's web views as a process under Xvfb, in the test's sandboxed
// home with the real Typewarden. As root (the tests' user) without
// QTWEBENGINE_DISABLE_SANDBOX the web engine cannot sandbox its renderers:
// the program starts and runs in each place a web view lives (the
// inspiration tab of a first launch, the web-page preview, the sample
// templates), says why the pages are off, asks the page server for
// nothing, and quits cleanly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "FmTestHttpServer.h"
#include "GConfigurationFile.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GUserDefaults.h"
#include "ShellProcessTest.h"

namespace
{
using namespace fm_program;

// The start-up log line of a program whose web views are off.
const char* const kWebViewsOff = "Web views are off";

class WebViewsProcessTest : public ShellProcessTest
{
protected:
    void SetUp() override
    {
        ShellProcessTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(mAgent.StartService());
        // The program reads the inspiration page's address from its
        // configuration file.
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        GFileSystemSpec file;
        ASSERT_EQ(0u, GOrchidraConfig::GetConfigFileSpec(file));
        std::filesystem::create_directories(std::filesystem::path(file.GetFullPath()).parent_path());
        ASSERT_EQ(0u, GConfigurationFile::WriteFile(file, {{"lustrelle.url", mServer.Url("/inspiration.html")}}));
    }
    bool InspirationRequested()
    {
        for (const FmTestHttpRequest& request : mServer.Requests())
            if (request.target.rfind("/inspiration.html", 0) == 0)
                return true;
        return false;
    }

    FmTestHttpServer mServer{[](const FmTestHttpRequest&)
                             {
                                 FmTestHttpResponse response;
                                 response.headers.push_back({"Content-Type", "text/html"});
                                 response.body = "<h1>Inspiration</h1>";
                                 return response;
                             }};
};
}  // namespace

TEST_F(WebViewsProcessTest, AsRootWithoutTheSandboxSwitchEveryWebViewIsOffAndNothingCrashes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the engine's sandbox works for this user";
    // The preview modes a web view replaces the previews in; every start
    // without a stored info tab is a first launch, which opens the
    // inspiration tab.
    const struct
    {
        const char* name;
        const char* previewMode;
    } cases[] = {{"inspiration tab", "3"}, {"web-page preview", "4"}, {"sample templates", "5"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUserDefaults::Standard().Remove("kInfoPanelSelectedTab2");
        ASSERT_EQ(0u, GUserDefaults::Standard().SetString("current_preview_mode", c.previewMode));
        ProgramProcess program;
        ASSERT_TRUE(program.Start({}, false));
        ASSERT_TRUE(WaitForMainWindow(&program));
        // It says why, once the window is up, and goes on running.
        EXPECT_TRUE(EventuallyTrue([&] { return ProgramLog().find(kWebViewsOff) != std::string::npos; }, 20000))
            << ProgramLog();
        EXPECT_FALSE(EventuallyTrue([&] { return program.HasExited(); }, 3000)) << program.Output();
        EXPECT_FALSE(InspirationRequested()) << "no page is rendered unsandboxed";
        const std::string window = MainWindowID();
        EXPECT_TRUE(CaptureWindow(Display(), window, Picture(std::string("web-views-off-as-root-") + c.previewMode)));
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForExit(30000), 0) << program.Output();
    }
}
