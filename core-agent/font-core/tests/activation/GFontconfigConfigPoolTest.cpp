/*
 * Checks with real fontconfig loads when a pool may hand out a configuration it already has. Each
 * test writes small conf.d fragments under the sandbox's XDG_CONFIG_HOME, takes a configuration,
 * changes the files and compares the font folders listed afterwards. Files must settle before the
 * first take, or the pool may not keep what it loaded. Both tests work in the process's
 * environment and the same conf.d folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "GFontconfigConfigPool.h"

namespace
{
std::set<std::string> FontDirsOf(FcConfig* config)
{
    std::set<std::string> dirs;
    // A null list gives an empty set; otherwise each name is copied before FcStrListDone ends the
    // list.
    if (FcStrList* list = FcConfigGetFontDirs(config))
    {
        while (FcChar8* dir = FcStrListNext(list))
            dirs.insert(reinterpret_cast<const char*>(dir));
        FcStrListDone(list);
    }
    return dirs;
}

// A fragment naming one font folder; both made with their folders.
void WriteFragment(const std::string& path, const std::string& folder)
{
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The folder goes in unescaped, so it must hold no XML character such as & or <. The temporary
    // stream closes with the statement, so the file is complete on return; an existing file is
    // truncated and rewritten in place.
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << folder << "</dir>\n</fontconfig>\n";
}

// Past the window in which a load may have read a file while it changed.
void LetTheFilesSettle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}
}  // namespace

TEST(GFontconfigConfigPoolTest, AKeptConfigurationIsHandedOutOnlyWhileItsFilesAreAsTheyWere)
{
    // HOME and XDG_CONFIG_HOME must be set: a std::string cannot be built from null.
    const std::string home = std::getenv("HOME");
    const std::string confD = std::string(std::getenv("XDG_CONFIG_HOME")) + "/fontconfig/conf.d";
    std::filesystem::create_directories(confD);
    WriteFragment(confD + "/60-pool-a.conf", home + "/pool-a");
    LetTheFilesSettle();
    GFontconfigConfigPool pool;

    FcConfig* first = pool.Take();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1u, FontDirsOf(first).count(home + "/pool-a"));
    pool.Give(first);
    FcConfig* again = pool.Take();
    EXPECT_EQ(first, again) << "an unchanged set-up is not loaded again";
    pool.Give(again);

    // Each change a fresh load would see: a file new in an included folder,
    // a loaded file rewritten, a loaded file removed, another user's folder.
    struct SStep
    {
        const char* what;
        std::function<void()> change;
        std::set<std::string> listed;
        std::set<std::string> unlisted;
    };
    // The steps build on one another and must stay in this order: the folders go from a to a and
    // b, then b and c once 60-pool-a.conf names pool-c, then c alone, then d alone.
    const SStep steps[] = {
        {"a new file in conf.d",
         [&] { WriteFragment(confD + "/61-pool-b.conf", home + "/pool-b"); },
         {home + "/pool-a", home + "/pool-b"},
         {}},
        {"a loaded file rewritten",
         [&] { WriteFragment(confD + "/60-pool-a.conf", home + "/pool-c"); },
         {home + "/pool-b", home + "/pool-c"},
         {home + "/pool-a"}},
        {"a loaded file removed",
         [&] { std::filesystem::remove(confD + "/61-pool-b.conf"); },
         {home + "/pool-c"},
         {home + "/pool-b"}},
        {"another configuration folder named",
         [&]
         {
             // The fragment naming pool-c stays on disk; it drops out only because the variable
             // now leads elsewhere.
             const std::string other = home + "/other-config";
             WriteFragment(other + "/fontconfig/conf.d/60-pool-d.conf", home + "/pool-d");
             ::setenv("XDG_CONFIG_HOME", other.c_str(), 1);
         },
         {home + "/pool-d"},
         {home + "/pool-c"}},
    };
    // Read before the loop, since the last step replaces the variable, and put back after it.
    const std::string configHome = std::getenv("XDG_CONFIG_HOME");
    for (const SStep& step : steps)
    {
        step.change();
        // Taken twice: once just after the change, once when it has settled.
        for (int round = 0; round < 2; ++round)
        {
            const GFontconfigConfigPool::SLease config(pool);
            ASSERT_NE(nullptr, config.Get()) << step.what;
            const std::set<std::string> dirs = FontDirsOf(config.Get());
            for (const std::string& folder : step.listed)
                EXPECT_EQ(1u, dirs.count(folder)) << step.what << ", round " << round << ": " << folder;
            for (const std::string& folder : step.unlisted)
                EXPECT_EQ(0u, dirs.count(folder)) << step.what << ", round " << round << ": " << folder;
            if (round == 0)
                LetTheFilesSettle();
        }
    }
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
}

TEST(GFontconfigConfigPoolTest, AnIgnoredFileLeavesAKeptConfigurationAndAFileNewBesideItDoesNot)
{
    const std::string home = std::getenv("HOME");
    const std::string confD = std::string(std::getenv("XDG_CONFIG_HOME")) + "/fontconfig/conf.d";
    const std::string ignored = confD + "/50-pool-ignored.conf";
    WriteFragment(confD + "/60-pool-a.conf", home + "/pool-a");
    WriteFragment(ignored, home + "/pool-i");
    LetTheFilesSettle();
    GFontconfigConfigPool pool;
    // Named before the first take, so the configuration kept below is loaded with the file already
    // ignored.
    pool.IgnoreFile(ignored);
    FcConfig* kept = pool.Take();
    ASSERT_NE(nullptr, kept);
    pool.Give(kept);

    // Replaced as the registry writes it, by a rename over it; then gone.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"replaced",
         [&]
         {
             // The .new name does not end in .conf, so fontconfig would not load it. Writing and
             // renaming it still alters conf.d itself, which must not cost the kept configuration.
             WriteFragment(ignored + ".new", home + "/pool-j");
             std::filesystem::rename(ignored + ".new", ignored);
         }},
        {"removed", [&] { std::filesystem::remove(ignored); }},
    };
    for (const auto& change : changes)
    {
        change.change();
        LetTheFilesSettle();
        FcConfig* again = pool.Take();
        // An equal address alone could be a fresh load in reused memory, so the folders are
        // checked too: pool-i is still listed though the file now names pool-j or is gone.
        EXPECT_EQ(kept, again) << change.what;
        // A fresh load would not name the fragment's first folder.
        EXPECT_EQ(1u, FontDirsOf(again).count(home + "/pool-i")) << change.what;
        pool.Give(again);
    }

    // Ignoring one file must not hide a new one in the same folder.
    WriteFragment(confD + "/61-pool-b.conf", home + "/pool-b");
    LetTheFilesSettle();
    const GFontconfigConfigPool::SLease config(pool);
    ASSERT_NE(nullptr, config.Get());
    EXPECT_EQ(1u, FontDirsOf(config.Get()).count(home + "/pool-b"));
    EXPECT_EQ(1u, FontDirsOf(config.Get()).count(home + "/pool-a"));
}
