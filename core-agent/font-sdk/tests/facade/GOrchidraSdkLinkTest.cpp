/*
 * Checks two start-up services against real surroundings: the debug log, by writing a line and
 * reading the file back, and the agent link, by connecting to a test agent and then trying again
 * once it has stopped.
 */
#include "GOrchidraSdk.h"

#include "../link/AgentLinkTestSupport.h"

#include <fstream>
#include <sstream>

#include "GAgentIF.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"

TEST(GOrchidraSdkTest, DebugLogGoesToTheModesLogFolderNamedAfterTheProcess)
{
    ASSERT_EQ(0u, GOrchidraSdk::InitializeDebugLog(GOrchidraConfig::eStandalone, "", 1 << 20, "9.9"));
    GLogger::GetSharedInstance().LogString("a line for the log file");
    // The appender is taken out before the file is read, and again after the second log, so each
    // part of the test ends with its own log detached.
    GLogger::GetSharedInstance().SetAppender(GOrchidraSdk::kSdkAppFileLogAppenderID, nullptr);

    GFileSystemSpec file;
    ASSERT_EQ(0u, GOrchidraConfig::OSGetLogDirectory(GOrchidraConfig::eStandalone, file));
    // The empty name passed above selects a name built from the process, so this expects the test
    // program to be called fontsdk_tests.
    file.AppendPathComponent("fontsdk_tests_SDK.log");
    std::ifstream in(file.GetFullPath());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("Starting fontsdk_tests version 9.9..."));
    EXPECT_NE(std::string::npos, text.str().find("a line for the log file"));

    // A subpath names the file; its folders are made.
    ASSERT_EQ(0u, GOrchidraSdk::InitializeDebugLog(GOrchidraConfig::eStandalone, "plugins/host.log", 1 << 20));
    GLogger::GetSharedInstance().SetAppender(GOrchidraSdk::kSdkAppFileLogAppenderID, nullptr);
    GFileSystemSpec named;
    ASSERT_EQ(0u, GOrchidraConfig::OSGetLogDirectory(GOrchidraConfig::eStandalone, named));
    named.AppendPathComponent("plugins/host.log");
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(named));
}

TEST_F(AgentLinkTest, CreateAgentIFConnectsToTheRunningAgentAndGivesUpAtOnceWithoutOne)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    boost::shared_ptr<GAgentIF> link;
    ASSERT_EQ(0u, GOrchidraSdk::CreateAgentIF(link, 2000));
    ASSERT_TRUE(link);
    // The link is dropped while the agent still runs, so the failure below comes from a new
    // connection attempt.
    link.reset();

    // No agent: no link, and the caller's pointer stays empty.
    mAgent.Stop();
    boost::shared_ptr<GAgentIF> none;
    EXPECT_NE(0u, GOrchidraSdk::CreateAgentIF(none, 2000));
    EXPECT_FALSE(none);
}
