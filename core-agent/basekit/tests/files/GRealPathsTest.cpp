#include "GRealPaths.h"

#include <gtest/gtest.h>

#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "GKeptThreads.h"

namespace
{
// What realpath gives, or the path itself where it fails.
std::string RealPathOrPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}
}  // namespace

// root/real/deep/face.ttf, reached through a linked folder and links of
// every kind, and every kind of path a font scan meets.
class GRealPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char made[] = "/tmp/realpaths-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(made));
        mRoot = made;
        std::filesystem::create_directories(mRoot / "real" / "deep");
        std::ofstream(mRoot / "real" / "deep" / "face.ttf") << "x";
        std::filesystem::create_directory_symlink(mRoot / "real", mRoot / "linkedFolder");
        std::filesystem::create_directories(mRoot / "shard");
        std::filesystem::create_symlink(mRoot / "real" / "deep" / "face.ttf", mRoot / "shard" / "absolute");
        std::filesystem::create_symlink("../real/deep/face.ttf", mRoot / "shard" / "relative");
        std::filesystem::create_symlink("relative", mRoot / "shard" / "chained");
        std::filesystem::create_symlink("../linkedFolder/deep/face.ttf", mRoot / "shard" / "throughLinkedFolder");
        std::filesystem::create_symlink(mRoot / "gone.ttf", mRoot / "shard" / "dangling");
        std::filesystem::create_symlink("loopB", mRoot / "shard" / "loopA");
        std::filesystem::create_symlink("loopA", mRoot / "shard" / "loopB");
        const std::string r = mRoot.string();
        mPaths = {
            r + "/real/deep/face.ttf",
            r + "/linkedFolder/deep/face.ttf",
            r + "/shard/absolute",
            r + "/shard/relative",
            r + "/shard/chained",
            r + "/shard/throughLinkedFolder",
            r + "/shard/../real/./deep/face.ttf",
            r + "/real/deep/",
            r + "/real/deep/..",
            r + "/shard/dangling",
            r + "/shard/loopA",
            r + "/missing/face.ttf",
            r + "/real/deep/missing.ttf",
            "relative/face.ttf",
            "/",
        };
    }

    void TearDown() override { std::filesystem::remove_all(mRoot); }

    std::filesystem::path mRoot;
    std::vector<std::string> mPaths;
};

// Each answers as realpath does, the same folders asked again through the
// kept answers.
TEST_F(GRealPathsTest, AnswersAsRealpathDoes)
{
    GRealPaths realPaths;
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& path : mPaths)
        {
            SCOPED_TRACE(path);
            EXPECT_EQ(RealPathOrPath(path), realPaths.Of(path));
        }
}

// One path resolved by one walk answers as realpath does for every kind of
// path, also for a name that ends as the kernel marks a removed file, and
// for a link's ".." (the folder above its target, not above the link).
TEST_F(GRealPathsTest, OnePathAnswersAsRealpathDoes)
{
    std::ofstream(mRoot / "real" / "deep" / "face.ttf (deleted)") << "x";
    std::vector<std::string> paths = mPaths;
    paths.push_back((mRoot / "real" / "deep" / "face.ttf (deleted)").string());
    paths.push_back((mRoot / "linkedFolder" / "deep" / ".." / "deep" / "face.ttf").string());
    paths.push_back((mRoot / "shard" / "absolute" / "..").string());
    paths.push_back(std::string());
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        char resolved[PATH_MAX];
        const char* const expected = ::realpath(path.c_str(), resolved);
        const std::optional<std::string> got = GRealPaths::Resolved(path);
        ASSERT_EQ(expected != nullptr, got.has_value());
        if (expected != nullptr)
        {
            EXPECT_EQ(std::string(expected), *got);
        }
    }
}

// A scan's worth of them at once: enough for several parts, each answer in
// its own place.
TEST_F(GRealPathsTest, ManyAtOnceAnswerInTheirOrder)
{
    std::vector<std::string> paths;
    for (size_t i = 0; i < 5000; ++i)
        paths.push_back(mPaths[(i * 7) % mPaths.size()]);
    const std::vector<std::string> real = GRealPaths::OfAll(paths);
    ASSERT_EQ(paths.size(), real.size());
    for (size_t i = 0; i < paths.size(); ++i)
        ASSERT_EQ(RealPathOrPath(paths[i]), real[i]) << i << " " << paths[i];
    EXPECT_TRUE(GRealPaths::OfAll({}).empty());
}

// With every kept thread held by other work, the caller resolves all the
// parts itself instead of waiting behind that work.
TEST_F(GRealPathsTest, ManyAtOnceDoNotWaitForBusyKeptThreads)
{
    // Shared with the holding work, which may still be ending after the test.
    struct SHold
    {
        std::mutex lock;
        std::condition_variable changed;
        bool bRelease = false;
        size_t holding = 0;
    };
    const auto hold = std::make_shared<SHold>();
    for (unsigned int i = 0; i < GKeptThreads::kMaxThreads; ++i)
        GKeptThreads::Post(
            [hold]
            {
                std::unique_lock<std::mutex> guard(hold->lock);
                ++hold->holding;
                hold->changed.notify_all();
                hold->changed.wait(guard, [&] { return hold->bRelease; });
            });
    {
        std::unique_lock<std::mutex> guard(hold->lock);
        hold->changed.wait(guard, [&] { return hold->holding == GKeptThreads::kMaxThreads; });
    }
    std::vector<std::string> paths;
    for (size_t i = 0; i < 5000; ++i)
        paths.push_back(mPaths[i % mPaths.size()]);
    const std::vector<std::string> real = GRealPaths::OfAll(paths);
    {
        std::lock_guard<std::mutex> guard(hold->lock);
        hold->bRelease = true;
    }
    hold->changed.notify_all();
    ASSERT_EQ(paths.size(), real.size());
    for (size_t i = 0; i < paths.size(); ++i)
        ASSERT_EQ(RealPathOrPath(paths[i]), real[i]) << i;
}
