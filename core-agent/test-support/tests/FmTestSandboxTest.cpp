#include "FmTestSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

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
