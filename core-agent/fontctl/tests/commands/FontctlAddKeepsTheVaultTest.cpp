// The real fontctl with the real Typewarden in a home with the XDG defaults
// (HOME alone set), as a user's session has it: an add of a folder that
// holds the live vault (the data home, the home, ~/.local, a link to the
// data home) leaves the vault's database whole. Opening its files from the
// agent drops SQLite's locks on them, and SQLite then deletes the "-wal"
// and "-shm" under the running agent, whose writes fail from then on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "FcAgentProcess.h"
#include "FontctlTestSupport.h"
#include "GFileSystem.h"

namespace
{
// HOME alone for the test, no XDG folder named: every folder of the agent
// is its default below the home. The previous values come back at the end.
class DefaultFoldersHome
{
public:
    DefaultFoldersHome()
    {
        for (const char* name :
             {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        {
            const char* value = std::getenv(name);
            mPrevious[name] = value != nullptr ? std::make_pair(true, std::string(value))
                                               : std::make_pair(false, std::string());
            ::unsetenv(name);
        }
        mHome = FmTestMakeTempFolder("defaulthome");
        ::setenv("HOME", mHome.c_str(), 1);
        GFileSystem::OSForgetSpecialFolders();
    }
    ~DefaultFoldersHome()
    {
        for (const auto& previous : mPrevious)
        {
            if (previous.second.first)
                ::setenv(previous.first.c_str(), previous.second.second.c_str(), 1);
            else
                ::unsetenv(previous.first.c_str());
        }
        GFileSystem::OSForgetSpecialFolders();
    }
    const std::string& Home() const { return mHome; }

private:
    std::string mHome;
    std::map<std::string, std::pair<bool, std::string>> mPrevious;
};

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Runs fontctl with each list of words at once; the runs, in order.
std::vector<SRun> RunFontctlAtOnce(const std::vector<std::vector<std::string>>& lines)
{
    const std::string folder = FmTestMakeTempFolder("atonce");
    std::vector<pid_t> pids;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = folder + "/out" + std::to_string(i);
        const std::string err = folder + "/err" + std::to_string(i);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pids.push_back(SpawnFontctl(lines[i], &actions));
        posix_spawn_file_actions_destroy(&actions);
    }
    std::vector<SRun> runs(lines.size());
    for (size_t i = 0; i < pids.size(); ++i)
    {
        int status = 0;
        if (pids[i] > 0 && ::waitpid(pids[i], &status, 0) == pids[i])
            runs[i].status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        runs[i].out = Slurp(folder + "/out" + std::to_string(i));
        runs[i].err = Slurp(folder + "/err" + std::to_string(i));
    }
    return runs;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(FontctlAddKeepsTheVaultTest, AnAddOfAFolderHoldingTheVaultLeavesItsDatabaseWhole)
{
    DefaultFoldersHome home;
    const std::string data = home.Home() + "/.local/share";
    const std::string vault = data + "/corvanta/Tressory Lumera/Tressory Lumera.lumeravault";
    const std::string database = vault + "/TressoryLumera.db";
    const std::string link = home.Home() + "/data-link";
    ASSERT_EQ(0, ::symlink(data.c_str(), link.c_str()));

    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    ASSERT_TRUE(Exists(database)) << database;
    SRun run;
    const std::string library = FontctlCreateLibrary("Made Before", run);
    ASSERT_FALSE(library.empty()) << run.out;

    // The control: a folder without the vault is added as ever, into the vault.
    run = RunFontctl({"-addFonts", "paths=/usr/share/fonts/truetype/dejavu", "targetWorkgroupID=" + library});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    ASSERT_NE(std::string::npos, run.out.find("<kv key=\"fontIDs\">")) << run.out;
    const size_t logErrorsBefore = CountOf(FcAgentProcess::LogText(), "disk I/O error");

    // Second names of the live -shm and -wal among fonts, as a user's copy
    // with hard links would leave them: no name tells what they are.
    const std::string links = home.Home() + "/links";
    ASSERT_EQ(0, ::mkdir(links.c_str(), 0700));
    ASSERT_EQ(0, ::link((database + "-shm").c_str(), (links + "/shm.ttf").c_str()));
    ASSERT_EQ(0, ::link((database + "-wal").c_str(), (links + "/wal.otf").c_str()));
    ASSERT_EQ(0u, GFileSystem::OSCopyFileTo(GFileSystemSpec("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                                            GFileSystemSpec(links + "/DejaVuSans.ttf")));

    const struct
    {
        const char* what;
        std::string path;
        // Named itself: refused in words.
        bool named;
    } cases[] = {
        {"the data home", data, false},
        {"the home", home.Home(), false},
        {"~/.local", home.Home() + "/.local", false},
        {"a link to the data home", link, false},
        {"the vault itself", vault, true},
        {"the database itself", database, true},
        {"a folder holding second names of -shm and -wal", links, false},
        {"a second name of -shm", links + "/shm.ttf", true},
        {"a second name of -wal", links + "/wal.otf", true},
    };
    int round = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        run = RunFontctl({"-addFonts", "paths=" + c.path, "targetWorkgroupID=" + library});
        // The add is answered; whether a home holds fonts is not its point.
        EXPECT_NE(255, run.status) << run.out << run.err;
        // Named itself, the library's own folder or database is refused in words.
        EXPECT_EQ(c.named, run.out.find("are not added as fonts") != std::string::npos) << run.out;
        // No add names the database but the one that was asked to, nor any
        // other database of the agent's (the preferences, the other family
        // names, the name server) or a companion file.
        EXPECT_EQ(c.path == database, run.out.find("TressoryLumera.db") != std::string::npos) << run.out;
        for (const char* own : {"com.corvanta.TressoryLumera.db", "TressoryLumera.familynames", "NameServer.db",
                                ".db-wal", ".db-shm", "/active/"})
            EXPECT_EQ(std::string::npos, run.out.find(own)) << own << " in\n" << run.out;
        for (const std::string& secondName : {links + "/shm.ttf", links + "/wal.otf"})
            EXPECT_EQ(c.path == secondName, run.out.find(secondName) != std::string::npos) << run.out;
        ASSERT_FALSE(agent.HasExited()) << "the agent died";
        EXPECT_TRUE(Exists(database + "-wal"));
        EXPECT_TRUE(Exists(database + "-shm"));

        std::vector<std::vector<std::string>> writes;
        for (int i = 0; i < 24; ++i)
            writes.push_back({"-createTopLevelSet", "workgroupId=" + library,
                              "type=private", "name=Set " + std::to_string(round) + "-" + std::to_string(i)});
        ++round;
        int failed = 0;
        std::string firstFailure;
        for (const SRun& write : RunFontctlAtOnce(writes))
            if (write.status != 0 && failed++ == 0)
                firstFailure = write.out + write.err;
        EXPECT_EQ(0, failed) << firstFailure;
    }
    EXPECT_EQ(logErrorsBefore, CountOf(FcAgentProcess::LogText(), "disk I/O error"));

    // The library made before the adds is there after a restart.
    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0, agent.WaitForExit());
    FcAgentProcess again;
    ASSERT_TRUE(again.StartService());
    run = RunFontctl({"-getWorkgroups"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Made Before")) << run.out;
    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, again.WaitForExit());
}
}  // namespace
