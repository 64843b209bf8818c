#include "GRealPaths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// What realpath gives, or the path itself where it fails.
std::string RealPathOrPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}
}  // namespace

// Every kind of path a font scan meets answers as realpath does, the same
// folders asked again through the kept answers.
TEST(GRealPathsTest, AnswersAsRealpathDoes)
{
    char made[] = "/tmp/realpaths-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(made));
    const std::filesystem::path root = made;
    // root/real/deep/face.ttf, reached through a linked folder and links of
    // every kind.
    std::filesystem::create_directories(root / "real" / "deep");
    std::ofstream(root / "real" / "deep" / "face.ttf") << "x";
    std::filesystem::create_directory_symlink(root / "real", root / "linkedFolder");
    std::filesystem::create_directories(root / "shard");
    std::filesystem::create_symlink(root / "real" / "deep" / "face.ttf", root / "shard" / "absolute");
    std::filesystem::create_symlink("../real/deep/face.ttf", root / "shard" / "relative");
    std::filesystem::create_symlink("relative", root / "shard" / "chained");
    std::filesystem::create_symlink("../linkedFolder/deep/face.ttf", root / "shard" / "throughLinkedFolder");
    std::filesystem::create_symlink(root / "gone.ttf", root / "shard" / "dangling");
    std::filesystem::create_symlink("loopB", root / "shard" / "loopA");
    std::filesystem::create_symlink("loopA", root / "shard" / "loopB");

    const std::string r = root.string();
    const std::string kPaths[] = {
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
    GRealPaths realPaths;
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& path : kPaths)
        {
            SCOPED_TRACE(path);
            EXPECT_EQ(RealPathOrPath(path), realPaths.Of(path));
        }
    std::filesystem::remove_all(root);
}
