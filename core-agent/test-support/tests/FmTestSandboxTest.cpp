#include "FmTestSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

TEST(FmTestSandbox, PointsHomeAndXdgFoldersIntoPrivateSandbox)
{
    const std::string root = FmTestSandboxRoot();
    ASSERT_FALSE(root.empty());
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                            "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(var);
        ASSERT_NE(value, nullptr) << var;
        EXPECT_EQ(std::string(value).rfind(root + "/", 0), 0u) << var << "=" << value;
    }
    struct stat st {};
    ASSERT_EQ(::stat(std::getenv("XDG_RUNTIME_DIR"), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(FmTestSandbox, MakesDistinctTempFolders)
{
    EXPECT_NE(FmTestMakeTempFolder(), FmTestMakeTempFolder());
}

// fontconfig writes a folder's cache into its first writable cache folder;
// for root that would be the system's, so the sandbox puts its own first.
TEST(FmTestSandbox, FontconfigCachesOfTestFoldersStayInTheSandbox)
{
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    struct stat st {};
    if (::stat(font, &st) != 0)
        GTEST_SKIP() << "no " << font << " (fonts-dejavu-core)";
    const std::string folder = FmTestMakeTempFolder("fonts");
    std::filesystem::copy_file(font, folder + "/Sandboxed.ttf");

    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("fc-cache"), const_cast<char*>(folder.c_str()), nullptr};
    ASSERT_EQ(::posix_spawnp(&pid, "fc-cache", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string cacheFolder = std::string(std::getenv("XDG_CACHE_HOME")) + "/fontconfig";
    bool found = false;
    for (const std::string& name : FmTestFolderNames(cacheFolder))
        found = found || name.find(".cache-") != std::string::npos;
    EXPECT_TRUE(found) << "no fontconfig cache in " << cacheFolder;
}
