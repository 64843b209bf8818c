#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "FcAgentProcess.h"
#include "FontctlTestSupport.h"

namespace
{
// The pid of an agent that a command started on its own (the archiver
// starts the agent again after archiving), from its pid file; 0 for none.
pid_t AgentPid()
{
    if (!FcAgentProcess::RuntimeFileExists("Typewarden.pid"))
        return 0;
    std::ifstream file(FcAgentProcess::RuntimeFile("Typewarden.pid"));
    std::string line;
    while (std::getline(file, line))
        if (line.rfind("typewarden.pid=", 0) == 0)
            return static_cast<pid_t>(std::stol(line.substr(15)));
    return 0;
}

// Whatever agent the archiver left behind goes with the test.
void StopLeftAgent()
{
    const pid_t left = AgentPid();
    if (left <= 0 || ::kill(left, SIGTERM) != 0)
        return;
    EXPECT_TRUE(EventuallyTrue([&] { return ::kill(left, 0) != 0 || !FcAgentProcess::RuntimeFileExists("Typewarden.pid"); },
                               20000));
}

TEST(FontctlVaultArchiveTest, ArchiveThenRestoreWithTheRealAgent)
{
    FontctlTestHome home;
    const std::string folder = FmTestMakeTempFolder("archive");
    const std::string archive = folder + "/vault.zip";
    SRun run = RunFontctl({"-archiveVault", "path=" + archive});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ(0u, run.out.find("Started archiving vault\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Finished archiving vault\nError code = success.ok\n")) << run.out;
    EXPECT_EQ(0, ::access(archive.c_str(), F_OK));
    StopLeftAgent();

    // The in-place folder must exist; nothing is restored otherwise.
    run = RunFontctl({"-unarchiveVault", "path=" + archive, "inPlacePath=" + folder + "/none"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ("Error: GFileSystem::kDirectoryNotFound (" + std::to_string(GFileSystem::kDirectoryNotFound) + ")\n",
              run.err);

    run = RunFontctl({"-unarchiveVault", "path=" + archive, "inPlacePath=" + folder});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ(0u, run.out.find("Started unarchiving vault\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Finished unarchiving vault\nError code = success.ok\n")) << run.out;

    run = RunFontctl({"-unarchiveVault", "path=" + folder + "/missing.zip"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(0u, run.err.find("Error: ")) << run.err;

    StopLeftAgent();
}
} // namespace
