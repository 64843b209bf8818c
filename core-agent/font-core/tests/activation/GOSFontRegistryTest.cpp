#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "ActivationTestSupport.h"
#include "FmFaultInjection.h"
#include "FmTestWait.h"
#include "FmTreeWalk.h"
#include "GLogCapture.h"
#include "GOSFontRegistry.h"

namespace
{
// Where the Debian font packages put the real faces of these tests.
const std::string kLatinModernFolder = "/usr/share/texmf/fonts/opentype/public/lm/";
const std::string kTeXGyreFolder = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";
const std::string kOpenTypeFolder = "/usr/share/fonts/opentype/";

std::string RealPath(const std::string& path)
{
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) != nullptr ? std::string(real) : path;
}

// Modification times of every file of the system's font folder, to show
// that registration never writes there.
std::map<std::string, long long> SystemFontFolderState()
{
    std::map<std::string, long long> state;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts"))
        state[entry.path().string()] = static_cast<long long>(entry.last_write_time().time_since_epoch().count());
    return state;
}

// Waits until the file's last change (its change time, which every write
// and every time set moves) is old enough for what is read from it to be
// kept, as a vault's files are.
void WaitUntilSettled(const std::string& file)
{
    struct stat info;
    ASSERT_EQ(0, ::stat(file.c_str(), &info)) << file;
    const auto changed = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(info.st_ctim.tv_sec) + std::chrono::nanoseconds(info.st_ctim.tv_nsec)));
    const auto settled = info.st_ctim.tv_nsec != 0 ? std::chrono::milliseconds(150) : std::chrono::milliseconds(2100);
    std::this_thread::sleep_until(changed + settled);
}

class GOSFontRegistryTest : public ActivationDatabaseTest
{
protected:
    void SetUp() override
    {
        ActivationDatabaseTest::SetUp();
        ASSERT_EQ(0u, GOSFontRegistry::GetDefaultFolders(m_active, m_conf));
        m_fc = GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf);
        ASSERT_EQ(0u, m_fc->Start());
    }

    bool Listed(const std::string& file, const SFontconfigView& view)
    {
        for (const auto& face : view.faces)
            if (face.first.compare(0, RealPath(file).size() + 1, RealPath(file) + "#") == 0)
                return true;
        return false;
    }

    // The folders the fragment names.
    std::set<std::string> FragmentFolders()
    {
        std::ifstream in(m_conf.GetFullPath());
        std::stringstream text;
        text << in.rdbuf();
        std::set<std::string> folders;
        const std::string all = text.str();
        for (size_t at = all.find("<dir>"); at != std::string::npos; at = all.find("<dir>", at + 1))
            folders.insert(all.substr(at + 5, all.find("</dir>", at) - at - 5));
        return folders;
    }

    // The shard folder of our link to the file, empty when there is none.
    std::string ShardOfLink(const std::string& file)
    {
        for (const auto& entry : FmEntriesBelow(m_active.GetFullPath()))
            if (entry.is_symlink() && FmLinkTarget(entry.path()) == RealPath(file))
                return entry.path().parent_path().string();
        return std::string();
    }

    // count hard links of one copy of the DejaVu file, each a file of its
    // own for the registry.
    std::vector<std::string> Copies(const std::string& dejaVuName, const std::string& stem, int count)
    {
        const std::string first = CopyFont(dejaVuName, stem + "0.ttf");
        std::vector<std::string> files{first};
        for (int i = 1; i < count; ++i)
        {
            files.push_back(GFileSystemSpec(first).GetFullPath() + "-" + std::to_string(i) + ".ttf");
            std::filesystem::create_hard_link(first, files.back());
        }
        return files;
    }

    // The files our links in the folder name.
    static std::set<std::string> LinkedIn(const std::string& folder)
    {
        std::set<std::string> linked;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_symlink())
                linked.insert(FmLinkTarget(entry.path()).string());
        return linked;
    }

    // The files registered permanently in one registration, as the start
    // registers its faces; each must be registered.
    static void RegisterAtOnce(GOSFontRegistry& registry, const std::vector<std::string>& files)
    {
        std::vector<GOSFontRegistry::SFileRegistration> registrations(files.size());
        for (size_t i = 0; i < files.size(); ++i)
            registrations[i].file = GFileSystemSpec(files[i]);
        registry.RegisterFiles(registrations, GOSFontRegistry::kScope_Permanent);
        for (const GOSFontRegistry::SFileRegistration& registration : registrations)
            ASSERT_EQ(0u, registration.result);
    }

    GFileSystemSpec m_active;
    GFileSystemSpec m_conf;
    std::shared_ptr<GOSFontRegistry> m_fc;
};
}  // namespace

TEST_F(GOSFontRegistryTest, ARebuildBegunEarlyLeavesWhatNotifyChangedAloneLeaves)
{
    const std::string first = CopyFont("DejaVuSans.ttf", "EarlyFirst.ttf");
    const std::string second = CopyFont("DejaVuSerif.ttf", "EarlySecond.ttf");
    std::vector<GOSFontRegistry::SFace> faces;
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(first), GOSFontRegistry::kScope_Permanent, faces));
    m_fc->BeginRebuild();
    // Changes after the rebuild began: another shard, and nothing more to
    // rebuild for a second call.
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(second), GOSFontRegistry::kScope_Temporary, faces));
    m_fc->BeginRebuild();
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    const std::string firstShard = ShardOfLink(first);
    const std::string secondShard = ShardOfLink(second);
    EXPECT_TRUE(CacheLists(firstShard, first));
    EXPECT_TRUE(CacheLists(secondShard, second));
    EXPECT_EQ((std::set<std::string>{firstShard, secondShard}), FragmentFolders());

    // The shard rebuilt early changes again before the call: it leaves the
    // fragment, and a fresh client no longer lists its file.
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(first), GOSFontRegistry::kScope_Permanent, faces));
    ASSERT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(second)));
    m_fc->BeginRebuild();
    ASSERT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(first)));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    EXPECT_TRUE(FragmentFolders().empty());
    const SFontconfigView view = FreshFontconfigView();
    EXPECT_FALSE(Listed(first, view));
    EXPECT_FALSE(Listed(second, view));
    EXPECT_EQ(0u, m_fc->NotifyChanged());
}

TEST_F(GOSFontRegistryTest, EachNotifyChangedReturnsWithItsOwnChangesInTheCaches)
{
    // Threads register and notify at once, so that one thread's call often
    // drains another's change and rebuilds it; each call must still return
    // only once its own file is in a valid cache.
    constexpr int kThreads = 4;
    constexpr int kFilesEach = 4;
    // Into the shards once the added folders are full, and into the added
    // folders, which the threads share. A link another thread adds to the
    // folder after a call returned leaves its cache stale: a thread checks
    // its file's cache at once only when the folder holds no other thread's
    // link, and every cache once every call returned.
    for (const bool bIntoShards : {true, false})
    {
        SCOPED_TRACE(bIntoShards ? "into the shards" : "into the added folders");
        std::shared_ptr<GOSFontRegistry> registry = GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf);
        ASSERT_EQ(0u, registry->Start());
        std::vector<std::string> fillers;
        if (bIntoShards)
            fillers = Copies("DejaVuSans.ttf", "Filler",
                             GOSFontRegistry::kAddedFolderCount * GOSFontRegistry::kLinksPerAddedFolder);
        for (const std::string& filler : fillers)
        {
            std::vector<GOSFontRegistry::SFace> faces;
            ASSERT_EQ(0u, registry->RegisterFile(GFileSystemSpec(filler), GOSFontRegistry::kScope_Permanent, faces));
        }
        std::vector<std::vector<std::string>> files(kThreads);
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kFilesEach; ++i)
                files[t].push_back(CopyFont(i % 2 ? "DejaVuSerif.ttf" : "DejaVuSans.ttf",
                                            std::string(bIntoShards ? "Shard" : "Added") + "Thread" +
                                                std::to_string(t) + "-" + std::to_string(i) + ".ttf"));
        std::vector<std::set<std::string>> mine(kThreads);
        for (int t = 0; t < kThreads; ++t)
            for (const std::string& file : files[t])
                mine[t].insert(RealPath(file));
        std::atomic<int> failures(0);
        std::vector<std::string> missing(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    for (int i = 0; i < kFilesEach; ++i)
                    {
                        std::vector<GOSFontRegistry::SFace> faces;
                        const std::string& file = files[t][i];
                        if (registry->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Permanent, faces) !=
                            0)
                            ++failures;
                        if ((t + i) % 2 != 0)
                            registry->BeginRebuild();
                        if (registry->NotifyChanged() != 0)
                            ++failures;
                        const std::string folder = ShardOfLink(file);
                        const bool bListed = CacheLists(folder, file);
                        // Links are only added meanwhile: a folder that holds
                        // only this thread's links after the check held only
                        // them while its cache was read.
                        bool bOnlyMine = true;
                        for (const std::string& linked : LinkedIn(folder))
                            bOnlyMine = bOnlyMine && mine[t].count(linked) != 0;
                        if (bOnlyMine && !bListed)
                            missing[t] += "at once: " + file + " ";
                    }
                });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(0, failures.load());
        for (int t = 0; t < kThreads; ++t)
            for (const std::string& file : files[t])
                if (!CacheLists(ShardOfLink(file), file))
                    missing[t] += "after all: " + file + " ";
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ("", missing[t]) << "thread " << t;
        const SFontconfigView view = FreshFontconfigView();
        for (const std::vector<std::string>& each : files)
            for (const std::string& file : each)
            {
                EXPECT_TRUE(Listed(file, view)) << file;
                // The link folders are the test process's: the next test starts empty.
                EXPECT_EQ(0u, registry->UnregisterFile(GFileSystemSpec(file)));
            }
        for (const std::string& filler : fillers)
            EXPECT_EQ(0u, registry->UnregisterFile(GFileSystemSpec(filler)));
        EXPECT_EQ(0u, registry->NotifyChanged());
        EXPECT_TRUE(FragmentFolders().empty());
    }
}

TEST_F(GOSFontRegistryTest, AFileRegisteredAloneGetsAFolderOfFewLinksThatTheNextStartMovesIntoItsShard)
{
    // About four links a shard: a lone file's link in its shard would share
    // the folder, and its rebuild, with them.
    const std::vector<std::string> many = Copies("DejaVuSans.ttf", "Many", 1000);
    ASSERT_NO_FATAL_FAILURE(RegisterAtOnce(*m_fc, many));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    const std::set<std::string> manyLinked(many.begin(), many.end());

    // Each wave of lone files meets only lone files of its own run.
    const std::vector<std::string> lone = Copies("DejaVuSerif.ttf", "Lone", 10);
    std::shared_ptr<GOSFontRegistry> registry = m_fc;
    std::set<std::string> firstFolders;
    for (const int wave : {0, 1})
    {
        SCOPED_TRACE(wave == 0 ? "first run" : "after a restart");
        std::set<std::string> mine;
        for (int i = 0; i < 5; ++i)
        {
            const std::string& file = lone[wave * 5 + i];
            mine.insert(file);
            std::vector<GOSFontRegistry::SFace> faces;
            ASSERT_EQ(0u, registry->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Permanent, faces));
            ASSERT_EQ(0u, registry->NotifyChanged());
        }
        std::set<std::string> folders;
        for (const std::string& file : mine)
        {
            const std::string folder = ShardOfLink(file);
            folders.insert(folder);
            EXPECT_TRUE(CacheLists(folder, file)) << file;
            for (const std::string& linked : LinkedIn(folder))
                EXPECT_EQ(1u, mine.count(linked)) << linked << " shares the folder of " << file;
        }
        const std::set<std::string> fragment = FragmentFolders();
        for (const std::string& folder : folders)
            EXPECT_EQ(1u, fragment.count(folder)) << folder;
        if (wave == 0)
            firstFolders = folders;

        // The next agent's start: every link stays registered and listed,
        // the lone ones in their shards.
        registry = GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf);
        ASSERT_EQ(0u, registry->Start());
        const SFontconfigView view = FreshFontconfigView();
        for (const std::string& file : mine)
        {
            EXPECT_TRUE(registry->IsFileRegistered(GFileSystemSpec(file))) << file;
            EXPECT_TRUE(Listed(file, view)) << file;
            EXPECT_EQ(0u, folders.count(ShardOfLink(file))) << file;
            EXPECT_TRUE(CacheLists(ShardOfLink(file), file)) << file;
        }
        for (const std::string& folder : folders)
            EXPECT_EQ(0u, FragmentFolders().count(folder)) << folder;
        EXPECT_TRUE(Listed(many.front(), view));
    }
    // A restart empties the added folders, which the next run fills again.
    EXPECT_FALSE(firstFolders.empty());

    for (const std::string& file : many)
        ASSERT_EQ(0u, registry->UnregisterFile(GFileSystemSpec(file)));
    for (const std::string& file : lone)
        ASSERT_EQ(0u, registry->UnregisterFile(GFileSystemSpec(file)));
    ASSERT_EQ(0u, registry->NotifyChanged());
    EXPECT_TRUE(FragmentFolders().empty());
    for (const std::string& file : lone)
        EXPECT_EQ("", ShardOfLink(file)) << file;
}

TEST_F(GOSFontRegistryTest, LoneFilesBeyondWhatTheAddedFoldersTakeGoToTheirShards)
{
    // In both scopes, a temporary link moving up on the way.
    const TUInt32 kFiles = GOSFontRegistry::kAddedFolderCount * GOSFontRegistry::kLinksPerAddedFolder + 3;
    const std::vector<std::string> files = Copies("DejaVuSans.ttf", "Beyond", static_cast<int>(kFiles));
    std::vector<GOSFontRegistry::SFace> faces;
    for (const std::string& file : files)
        ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Temporary, faces));
    for (size_t i = 0; i < files.size(); i += 2)
        ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(files[i]), GOSFontRegistry::kScope_Permanent, faces));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    const SFontconfigView view = FreshFontconfigView();
    std::set<std::string> folders;
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::string folder = ShardOfLink(files[i]);
        folders.insert(folder);
        EXPECT_TRUE(Listed(files[i], view)) << files[i];
        const std::string scope = m_active.GetFullPath() + (i % 2 == 0 ? "/permanent/" : "/temporary/");
        EXPECT_EQ(0u, folder.find(scope)) << folder;
        EXPECT_LE(LinkedIn(folder).size(), GOSFontRegistry::kLinksPerAddedFolder) << folder;
    }
    EXPECT_EQ(folders, FragmentFolders());

    // A restart ends the temporary ones and keeps the permanent ones.
    std::shared_ptr<GOSFontRegistry> next = GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf);
    ASSERT_EQ(0u, next->Start());
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(i % 2 == 0, next->IsFileRegistered(GFileSystemSpec(files[i]))) << files[i];
    for (const std::string& file : files)
        ASSERT_EQ(0u, next->UnregisterFile(GFileSystemSpec(file)));
    ASSERT_EQ(0u, next->NotifyChanged());
    EXPECT_TRUE(FragmentFolders().empty());
}

// A document's fonts come in one temporary request: its files fill a few
// added folders, so that the rebuild rescans those rather than a shard per
// file, and once a document's fonts are all gone the next one's start again
// in the first folder, however many documents came before.
TEST_F(GOSFontRegistryTest, ARequestsFilesShareAFewAddedFoldersThatFillAgainOnceEmptied)
{
    constexpr int kFiles = 20;
    const std::vector<std::string> files = Copies("DejaVuSerif.ttf", "Document", kFiles);
    const size_t kFolders =
        (kFiles + GOSFontRegistry::kLinksPerAddedFolder - 1) / GOSFontRegistry::kLinksPerAddedFolder;
    const std::string added = m_active.GetFullPath() + "/temporary/" + GOSFontRegistry::kAddedFolderName + "/";
    std::set<std::string> firstFolders;
    for (int document = 0; document < 3; ++document)
    {
        SCOPED_TRACE("document " + std::to_string(document));
        std::vector<GOSFontRegistry::SFileRegistration> registrations(files.size());
        for (size_t i = 0; i < files.size(); ++i)
            registrations[i].file = GFileSystemSpec(files[i]);
        m_fc->RegisterFiles(registrations, GOSFontRegistry::kScope_Temporary);
        for (const GOSFontRegistry::SFileRegistration& registration : registrations)
            ASSERT_EQ(0u, registration.result);
        ASSERT_EQ(0u, m_fc->NotifyChanged());
        const SFontconfigView view = FreshFontconfigView();
        std::set<std::string> folders;
        for (const std::string& file : files)
        {
            const std::string folder = ShardOfLink(file);
            folders.insert(folder);
            EXPECT_EQ(0u, folder.find(added)) << folder;
            EXPECT_TRUE(Listed(file, view)) << file;
        }
        EXPECT_EQ(kFolders, folders.size());
        EXPECT_EQ(folders, FragmentFolders());
        if (document == 0)
            firstFolders = folders;
        EXPECT_EQ(firstFolders, folders);

        for (const std::string& file : files)
            ASSERT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(file)));
        ASSERT_EQ(0u, m_fc->NotifyChanged());
        EXPECT_TRUE(FragmentFolders().empty());
    }
}

// A document's real faces reached through a linked folder, as a vault moved
// behind a link is: every link names its file's real path and lies in the
// added folder its place in the request gives, kLinksPerAddedFolder to a
// folder in order, and each file gives the faces FreeType reads. Once the
// agent starts again, an entry left at a link's name gives way to the link.
TEST_F(GOSFontRegistryTest, FacesReachedThroughALinkedFolderAreLinkedByRealPathInRequestOrder)
{
    const std::string& lm = kLatinModernFolder;
    const std::string& gyre = kTeXGyreFolder;
    const std::string eb = kOpenTypeFolder + "ebgaramond/";
    const std::vector<std::pair<std::string, std::string>> kFaces = {
        {eb + "EBGaramond12-Regular.otf", "EBGaramond12-Regular"},
        {eb + "EBGaramond12-Bold.otf", "EBGaramond12-Bold"},
        {eb + "EBGaramond12-Italic.otf", "EBGaramond12-Italic"},
        {lm + "lmroman10-regular.otf", "LMRoman10-Regular"},
        {lm + "lmroman10-bold.otf", "LMRoman10-Bold"},
        {lm + "lmroman10-italic.otf", "LMRoman10-Italic"},
        {lm + "lmroman10-bolditalic.otf", "LMRoman10-BoldItalic"},
        {lm + "lmsans10-regular.otf", "LMSans10-Regular"},
        {lm + "lmsans10-oblique.otf", "LMSans10-Oblique"},
        {lm + "lmmono10-regular.otf", "LMMono10-Regular"},
        {lm + "lmromancaps10-regular.otf", "LMRomanCaps10-Regular"},
        {lm + "lmsansquot8-regular.otf", "LMSansQuot8-Regular"},
        {gyre + "texgyreheroscn-regular.otf", "TeXGyreHerosCondensed-Regular"},
        {gyre + "texgyreheroscn-bold.otf", "TeXGyreHerosCondensed-Bold"},
        {gyre + "texgyreheros-regular.otf", "TeXGyreHeros-Regular"},
        {gyre + "texgyrechorus-mediumitalic.otf", "TeXGyreChorus-MediumItalic"},
        {gyre + "texgyrepagella-regular.otf", "TeXGyrePagella-Regular"},
        {gyre + "texgyretermes-italic.otf", "TeXGyreTermes-Italic"},
    };
    const std::string real = m_folder + "/vault";
    const std::string linked = m_folder + "/linked vault";
    std::filesystem::create_directories(real + "/SA/l");
    std::filesystem::create_directory_symlink(real, linked);
    std::vector<std::string> files;
    for (const auto& [source, name] : kFaces)
    {
        if (!std::filesystem::exists(source))
            GTEST_SKIP() << source << " is missing (scripts/setup installs it)";
        const std::string base = std::filesystem::path(source).filename().string();
        std::filesystem::copy_file(source, real + "/SA/l/" + base);
        files.push_back(linked + "/SA/l/../l/" + base);
    }
    const std::string added = m_active.GetFullPath() + "/temporary/" + GOSFontRegistry::kAddedFolderName + "/";
    const auto open = [&](GOSFontRegistry& registry)
    {
        std::vector<GOSFontRegistry::SFileRegistration> registrations(files.size());
        for (size_t i = 0; i < files.size(); ++i)
            registrations[i].file = GFileSystemSpec(files[i]);
        registry.RegisterFiles(registrations, GOSFontRegistry::kScope_Temporary);
        for (size_t i = 0; i < files.size(); ++i)
        {
            SCOPED_TRACE(files[i]);
            const std::string realPath = RealPath(files[i]);
            ASSERT_EQ(0u, registrations[i].result);
            ASSERT_EQ(1u, registrations[i].faces.size());
            EXPECT_EQ(kFaces[i].second, registrations[i].faces[0].postScriptName);
            EXPECT_EQ(GOSFontRegistry::MakeToken(realPath, 0), registrations[i].faces[0].token);
            char folder[24];
            std::snprintf(folder, sizeof folder, "%02zx", i / GOSFontRegistry::kLinksPerAddedFolder);
            EXPECT_EQ(added + folder, ShardOfLink(realPath));
        }
        ASSERT_EQ(0u, registry.NotifyChanged());
        const SFontconfigView view = FreshFontconfigView();
        for (const std::string& file : files)
            EXPECT_TRUE(Listed(file, view)) << file;
    };
    open(*m_fc);

    // The agent stopped with a file of someone's at a link's name.
    std::string linkName;
    for (const auto& entry : std::filesystem::directory_iterator(added + "00"))
        if (entry.is_symlink() && FmLinkTarget(entry.path()) == RealPath(files[0]))
            linkName = entry.path().string();
    ASSERT_FALSE(linkName.empty());
    ASSERT_EQ(0u, m_fc->Stop());
    std::ofstream(linkName) << "not a link";
    m_fc = GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf);
    ASSERT_EQ(0u, m_fc->Start());
    open(*m_fc);
    EXPECT_TRUE(std::filesystem::is_symlink(linkName));
    EXPECT_EQ(RealPath(files[0]), std::filesystem::read_symlink(linkName).string());
}

// A document's fonts closed and opened again: the same files come back into
// the same added folders, whose caches of before come back with them (the
// folders' times are those of their first build, which no scan gives), and
// fontconfig in a fresh process lists every face each time it should and
// none while they are away. Real faces whose names are not their families'.
TEST_F(GOSFontRegistryTest, ADocumentOpenedAgainGetsItsFoldersAndTheirCachesBack)
{
    const std::string& lm = kLatinModernFolder;
    const std::string& gyre = kTeXGyreFolder;
    const std::string& ot = kOpenTypeFolder;
    const std::vector<std::pair<std::string, std::string>> kFaces = {
        {ot + "ebgaramond/EBGaramond12-Regular.otf", "EBGaramond12-Regular"},
        {ot + "ebgaramond/EBGaramond12-Italic.otf", "EBGaramond12-Italic"},
        {lm + "lmroman10-regular.otf", "LMRoman10-Regular"},
        {lm + "lmsans10-oblique.otf", "LMSans10-Oblique"},
        {lm + "lmmono10-regular.otf", "LMMono10-Regular"},
        {gyre + "texgyreheroscn-regular.otf", "TeXGyreHerosCondensed-Regular"},
        {gyre + "texgyreheroscn-bold.otf", "TeXGyreHerosCondensed-Bold"},
        {gyre + "texgyrechorus-mediumitalic.otf", "TeXGyreChorus-MediumItalic"},
        {ot + "inter/InterDisplay-Regular.otf", "InterDisplay-Regular"},
        {ot + "stix/STIXSizeTwoSym-Regular.otf", "STIXSizeTwoSym-Regular"},
    };
    // Vault copies written a while ago, as a vault's files are.
    std::vector<std::string> files;
    for (const auto& [source, name] : kFaces)
    {
        if (!std::filesystem::exists(source))
            GTEST_SKIP() << source << " is missing (scripts/setup installs it)";
        files.push_back(m_folder + "/" + std::filesystem::path(source).filename().string());
        std::filesystem::copy_file(source, files.back(), std::filesystem::copy_options::overwrite_existing);
        std::filesystem::last_write_time(files.back(),
                                         std::filesystem::last_write_time(files.back()) - std::chrono::minutes(5));
    }
    files.push_back(MakeCollection({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}, "Pair.ttc"));
    std::filesystem::last_write_time(files.back(),
                                     std::filesystem::last_write_time(files.back()) - std::chrono::minutes(5));
    // Their change times too: what is read from a file changed just now
    // is not kept.
    WaitUntilSettled(files.back());
    const std::vector<std::vector<std::string>> kNames = [&]
    {
        std::vector<std::vector<std::string>> names;
        for (const auto& face : kFaces)
            names.push_back({face.second});
        names.push_back({"DejaVuSans", "DejaVuSans-Bold"});
        return names;
    }();
    const auto modified = [](const std::string& folder)
    {
        struct stat info;
        EXPECT_EQ(0, ::stat(folder.c_str(), &info)) << folder;
        return std::make_pair(static_cast<long long>(info.st_mtim.tv_sec), static_cast<long long>(info.st_mtim.tv_nsec));
    };
    // What fc-list in a process of its own lists from our links: the
    // system has these faces too, in its own folders.
    const auto fcList = [this]
    {
        std::set<std::string> names;
        if (FILE* pipe = ::popen("fc-list --format '%{file}\\t%{postscriptname}\\n' 2>/dev/null", "r"))
        {
            char line[PATH_MAX + 256];
            while (std::fgets(line, sizeof line, pipe) != nullptr)
            {
                const std::string text(line);
                const size_t tab = text.find('\t');
                if (tab != std::string::npos && text.compare(0, m_active.GetFullPath().size(), m_active.GetFullPath()) == 0)
                    names.insert(text.substr(tab + 1, text.size() - tab - 2));
            }
            ::pclose(pipe);
        }
        return names;
    };
    const auto open = [&](std::vector<std::vector<GOSFontRegistry::SFace>>& faces)
    {
        std::vector<GOSFontRegistry::SFileRegistration> registrations(files.size());
        for (size_t i = 0; i < files.size(); ++i)
            registrations[i].file = GFileSystemSpec(files[i]);
        m_fc->RegisterFiles(registrations, GOSFontRegistry::kScope_Temporary);
        faces.clear();
        for (size_t i = 0; i < files.size(); ++i)
        {
            EXPECT_EQ(0u, registrations[i].result) << files[i];
            faces.push_back(registrations[i].faces);
            ASSERT_EQ(kNames[i].size(), faces.back().size()) << files[i];
            for (size_t f = 0; f < faces.back().size(); ++f)
            {
                EXPECT_EQ(kNames[i][f], faces.back()[f].postScriptName);
                EXPECT_EQ(f, faces.back()[f].faceIndex);
                EXPECT_EQ(GOSFontRegistry::MakeToken(RealPath(files[i]), static_cast<TUInt32>(f)), faces.back()[f].token);
            }
        }
        ASSERT_EQ(0u, m_fc->NotifyChanged());
    };
    const auto expectListed = [&](bool bListed)
    {
        const SFontconfigView view = FreshFontconfigView();
        const std::set<std::string> listed = fcList();
        for (size_t i = 0; i < files.size(); ++i)
        {
            EXPECT_EQ(bListed, Listed(files[i], view)) << files[i];
            for (const std::string& name : kNames[i])
                EXPECT_EQ(bListed, listed.count(name) != 0) << name;
        }
    };

    std::vector<std::vector<GOSFontRegistry::SFace>> first;
    open(first);
    std::vector<std::string> folders;
    std::map<std::string, std::pair<long long, long long>> built;
    for (const std::string& file : files)
    {
        folders.push_back(ShardOfLink(file));
        built[folders.back()] = modified(folders.back());
    }
    EXPECT_EQ(2u, built.size());
    expectListed(true);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        // Closed as the agent deactivates: file by file, the caches rebuilt
        // on the way.
        for (size_t i = 0; i < files.size(); ++i)
        {
            ASSERT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(files[i])));
            if (i % 4 == 3)
            {
                ASSERT_EQ(0u, m_fc->NotifyChanged());
            }
        }
        ASSERT_EQ(0u, m_fc->NotifyChanged());
        EXPECT_TRUE(FragmentFolders().empty());
        expectListed(false);

        std::vector<std::vector<GOSFontRegistry::SFace>> again;
        open(again);
        for (size_t i = 0; i < files.size(); ++i)
        {
            EXPECT_EQ(folders[i], ShardOfLink(files[i])) << files[i];
            ASSERT_EQ(first[i].size(), again[i].size());
            for (size_t f = 0; f < first[i].size(); ++f)
                EXPECT_EQ(first[i][f].token, again[i][f].token);
        }
        for (const auto& [folder, time] : built)
            EXPECT_EQ(time, modified(folder)) << folder;
        EXPECT_EQ((std::set<std::string>(folders.begin(), folders.end())), FragmentFolders());
        expectListed(true);
    }

    // A listed folder back at an earlier state is scanned: a client may have
    // read it in between, so its time moves on.
    const std::string last = files.back();
    const std::string folder = folders.back();
    ASSERT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(last)));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    ASSERT_EQ(1u, FragmentFolders().count(folder));
    const auto between = modified(folder);
    EXPECT_FALSE(Listed(last, FreshFontconfigView()));
    std::vector<GOSFontRegistry::SFace> faces;
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(last), GOSFontRegistry::kScope_Temporary, faces));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    ASSERT_EQ(folder, ShardOfLink(last));
    EXPECT_LT(between, modified(folder));
    EXPECT_TRUE(Listed(last, FreshFontconfigView()));
}

// The faces of a file are read again once it was rewritten in place.
TEST_F(GOSFontRegistryTest, AFileRewrittenInPlaceGivesItsNewFaces)
{
    const std::string file = CopyFont("DejaVuSans.ttf", "Rewritten.ttf");
    const auto age = [&file]
    {
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::minutes(5));
    };
    age();
    // Its change time too, or nothing read of it would be kept.
    WaitUntilSettled(file);
    std::vector<GOSFontRegistry::SFace> faces;
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Temporary, faces));
    ASSERT_EQ(1u, faces.size());
    EXPECT_EQ("DejaVuSans", faces[0].postScriptName);
    ASSERT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(file)));
    CopyFont("DejaVuSerif.ttf", "Rewritten.ttf");
    age();
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Temporary, faces));
    ASSERT_EQ(1u, faces.size());
    EXPECT_EQ("DejaVuSerif", faces[0].postScriptName);
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    EXPECT_EQ("DejaVuSerif", FreshFontconfigView().faces[RealPath(file) + "#0"]);
}

namespace
{
// Opens, closes and opens again a one-font document, as the agent
// activates and deactivates it; change runs while it is closed. Gives the
// faces of the second opening.
std::vector<GOSFontRegistry::SFace> ReopenAround(GOSFontRegistry& registry, const std::string& file,
                                                 const std::function<void()>& change)
{
    std::vector<GOSFontRegistry::SFace> faces;
    EXPECT_EQ(0u, registry.RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Temporary, faces));
    EXPECT_EQ(0u, registry.NotifyChanged());
    EXPECT_EQ(0u, registry.UnregisterFile(GFileSystemSpec(file)));
    EXPECT_EQ(0u, registry.NotifyChanged());
    change();
    EXPECT_EQ(0u, registry.RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Temporary, faces));
    EXPECT_EQ(0u, registry.NotifyChanged());
    return faces;
}
}  // namespace

// A file rewritten in place so that it keeps its size and times (cp -p,
// rsync --inplace -t, touch -r) while its document was closed still gives
// its new faces, to the registry and to every client, rather than what was
// kept of it: its change time moves.
TEST_F(GOSFontRegistryTest, AFileRewrittenKeepingItsSizeAndTimesGivesItsNewFaces)
{
    const std::string file = CopyFont("DejaVuSans.ttf", "SameSize.ttf");
    const auto written = std::filesystem::last_write_time(file) - std::chrono::minutes(5);
    std::filesystem::last_write_time(file, written);
    WaitUntilSettled(file);
    const auto size = std::filesystem::file_size(file);
    const std::vector<GOSFontRegistry::SFace> faces = ReopenAround(
        *m_fc, file,
        [&]
        {
            // The same bytes but for the PostScript name, in both of the
            // name table's encodings.
            std::vector<TByte> bytes = SfReadFile(file);
            const std::string from = "DejaVuSans";
            const std::string to = "DejaVuSanz";
            for (int wide = 0; wide < 2; ++wide)
            {
                std::string pattern;
                for (char c : from)
                    pattern += wide ? std::string(1, '\0') + c : std::string(1, c);
                for (auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
                     at != bytes.end(); at = std::search(at + 1, bytes.end(), pattern.begin(), pattern.end()))
                    *(at + static_cast<long>(pattern.size()) - 1) = static_cast<TByte>(to.back());
            }
            std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            out.close();
            std::filesystem::last_write_time(file, written);
            ASSERT_EQ(size, std::filesystem::file_size(file));
        });
    ASSERT_EQ(1u, faces.size());
    EXPECT_EQ("DejaVuSanz", faces[0].postScriptName);
    EXPECT_EQ("DejaVuSanz", FreshFontconfigView().faces[RealPath(file) + "#0"]);
}

// A document opened again after the user changed the fontconfig set-up is
// scanned under the new rules: a scan-time rule shapes what the cache holds.
TEST_F(GOSFontRegistryTest, ADocumentOpenedAgainAfterTheSetUpChangedIsScannedUnderItsNewRules)
{
    const std::string file = CopyFont("DejaVuSans.ttf", "Ruled.ttf");
    WaitUntilSettled(file);
    GFileSystemSpec rule(m_conf);
    rule.RemoveLastPathComponent();
    rule.AppendPathComponent("60-scan-rule.conf");
    (void)ReopenAround(*m_fc, file,
                       [&]
                       {
                           std::ofstream(rule.GetFullPath())
                               << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                                  "  <match target=\"scan\">\n"
                                  "    <test name=\"postscriptname\"><string>DejaVuSans</string></test>\n"
                                  "    <edit name=\"postscriptname\" mode=\"assign\"><string>RuledSans</string></edit>\n"
                                  "  </match>\n</fontconfig>\n";
                       });
    EXPECT_EQ("RuledSans", FreshFontconfigView().faces[RealPath(file) + "#0"]);
    std::filesystem::remove(rule.GetFullPath());
}

// The cache a reopened document's folder gets back is readable as the one
// fontconfig wrote, whatever the agent's own files are made with.
TEST_F(GOSFontRegistryTest, ACacheGivenBackHasTheModeFontconfigGaveIt)
{
    const std::string file = CopyFont("DejaVuSans.ttf", "Moded.ttf");
    WaitUntilSettled(file);
    const auto cacheOf = [&](const std::string& folder)
    {
        FcConfig* config = FcInitLoadConfig();
        FcChar8* path = nullptr;
        FcCache* cache = FcDirCacheLoad(reinterpret_cast<const FcChar8*>(folder.c_str()), config, &path);
        std::string found = path != nullptr ? reinterpret_cast<const char*>(path) : "";
        if (cache != nullptr)
            FcDirCacheUnload(cache);
        FcStrFree(path);
        FcConfigDestroy(config);
        return found;
    };
    const auto modeOf = [](const std::string& path)
    {
        struct stat info;
        EXPECT_EQ(0, ::stat(path.c_str(), &info)) << path;
        return info.st_mode & 07777;
    };
    std::string folder;
    std::string cache;
    mode_t built = 0;
    std::vector<GOSFontRegistry::SFace> faces;
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Temporary, faces));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    folder = ShardOfLink(file);
    cache = cacheOf(folder);
    ASSERT_FALSE(cache.empty());
    built = modeOf(cache);
    const auto modified = std::filesystem::last_write_time(folder);
    ASSERT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(file)));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Temporary, faces));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    ASSERT_EQ(folder, ShardOfLink(file));
    // Given back, not scanned again.
    ASSERT_EQ(modified, std::filesystem::last_write_time(folder));
    EXPECT_EQ(cache, cacheOf(folder));
    EXPECT_EQ(built, modeOf(cache));
    EXPECT_TRUE(Listed(file, FreshFontconfigView()));
}

// A request of no files changes nothing and returns.
TEST_F(GOSFontRegistryTest, AnEmptyRequestDoesNothing)
{
    std::vector<GOSFontRegistry::SFileRegistration> none;
    for (GOSFontRegistry::EScope scope : {GOSFontRegistry::kScope_Temporary, GOSFontRegistry::kScope_Permanent})
        m_fc->RegisterFiles(none, scope);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(0u, m_fc->NotifyChanged());
    EXPECT_TRUE(FragmentFolders().empty());
}

TEST_F(GOSFontRegistryTest, ALargeRebuildRunsInBuilderProcessesAndWhatABuilderLeftIsRebuiltHere)
{
    // Enough files for several builders: about as many shards as files.
    constexpr int kFiles = 48;
    const std::string first = CopyFont("DejaVuSans.ttf", "Builder0.ttf");
    std::vector<std::string> files{first};
    for (int i = 1; i < kFiles; ++i)
    {
        files.push_back(GFileSystemSpec(first).GetFullPath() + "-" + std::to_string(i) + ".ttf");
        std::filesystem::create_hard_link(first, files.back());
    }
    const struct
    {
        const char* name;
        std::string builder;
        bool bBuilderFails;
    } cases[] = {
        {"the builder", FM_CACHE_BUILDER_PATH, false},
        {"a builder that fails", "/bin/false", true},
        {"no builder where one is named", m_active.GetFullPath() + "-missing-builder", true},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        GSharedLogCapture capture;
        std::shared_ptr<GOSFontRegistry> registry =
            GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf, GFileSystemSpec(each.builder));
        ASSERT_EQ(0u, registry->Start());
        ASSERT_NO_FATAL_FAILURE(RegisterAtOnce(*registry, files));
        ASSERT_EQ(0u, registry->NotifyChanged());
        std::set<std::string> shards;
        for (const std::string& file : files)
        {
            shards.insert(ShardOfLink(file));
            EXPECT_TRUE(CacheLists(ShardOfLink(file), file)) << file;
        }
        ASSERT_GE(shards.size(), 16u);
        EXPECT_EQ(shards, FragmentFolders());
        bool bWarned = false;
        for (const std::string& line : capture.Lines())
            bWarned = bWarned || line.find("font cache builder did not rebuild") != std::string::npos;
        EXPECT_EQ(each.bBuilderFails, bWarned);

        for (const std::string& file : files)
            ASSERT_EQ(0u, registry->UnregisterFile(GFileSystemSpec(file)));
        ASSERT_EQ(0u, registry->NotifyChanged());
        EXPECT_TRUE(FragmentFolders().empty());
    }
}

TEST_F(GOSFontRegistryTest, RebuildsAtOnceWriteEveryCacheIntoTheFirstCacheFolderThoughItWasMissing)
{
    // A set-up whose first cache folder is missing and whose second is
    // writable: a rebuild that lost the race to make the first one would
    // write its cache into the second.
    const std::string root = FmTestMakeTempFolder("cache-folders");
    const std::string first = root + "/first";
    const std::string second = root + "/second";
    std::filesystem::create_directories(second);
    const std::string conf = root + "/fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>" << first << "</cachedir>\n  <cachedir>"
                        << second << "</cachedir>\n</fontconfig>\n";
    const struct SSetUp
    {
        explicit SSetUp(const std::string& file) : kept(std::getenv("FONTCONFIG_FILE"))
        {
            ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
        }
        ~SSetUp()
        {
            if (kept.has_value())
                ::setenv("FONTCONFIG_FILE", kept->c_str(), 1);
            else
                ::unsetenv("FONTCONFIG_FILE");
        }
        std::optional<std::string> kept;
    } setUp(conf);
    const auto cachesIn = [](const std::string& folder)
    {
        const std::vector<std::string> names = FmTestFolderNames(folder);
        return static_cast<size_t>(std::count_if(names.begin(), names.end(),
                                                 [](const std::string& name)
                                                 { return name.find(".cache-") != std::string::npos; }));
    };
    const std::vector<std::string> files = Copies("DejaVuSans.ttf", "Racing", 48);
    const struct
    {
        const char* name;
        GFileSystemSpec builder;
    } cases[] = {{"threads of this process", GFileSystemSpec()},
                 {"builder processes", GFileSystemSpec(FM_CACHE_BUILDER_PATH)}};
    for (const auto& each : cases)
    {
        // Each start finds every listed folder without a cache, and
        // rebuilds them all at once.
        for (int round = 0; round < 6; ++round)
        {
            SCOPED_TRACE(std::string(each.name) + ", round " + std::to_string(round));
            std::filesystem::remove_all(first);
            std::shared_ptr<GOSFontRegistry> registry =
                GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf, each.builder);
            ASSERT_EQ(0u, registry->Start());
            if (round == 0)
            {
                ASSERT_NO_FATAL_FAILURE(RegisterAtOnce(*registry, files));
                ASSERT_EQ(0u, registry->NotifyChanged());
            }
            EXPECT_EQ(0u, cachesIn(second));
            EXPECT_GE(cachesIn(first), FragmentFolders().size());
            EXPECT_GE(FragmentFolders().size(), 16u);
            if (round == 5)
            {
                for (const std::string& file : files)
                    ASSERT_EQ(0u, registry->UnregisterFile(GFileSystemSpec(file)));
                ASSERT_EQ(0u, registry->NotifyChanged());
            }
        }
    }
}

TEST_F(GOSFontRegistryTest, TheFragmentListsOnlyTheShardsThatHoldALink)
{
    const std::string name = m_conf.GetLastPathComponent();
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(name[0] >= '0' && name[0] <= '9') << name;
    EXPECT_NE(std::string::npos, name.find("-active.conf"));
    EXPECT_TRUE(FragmentFolders().empty());
    // Every shard exists from the start, and the folder of the added
    // folders, so the scope folders never change.
    for (const GFileSystemSpec& folder : m_fc->GetScopeFolders())
    {
        EXPECT_EQ(GOSFontRegistry::kShardCount + 1, FmTestFolderNames(folder.GetFullPath()).size());
        EXPECT_EQ(GOSFontRegistry::kAddedFolderCount,
                  FmTestFolderNames(folder.GetFullPath() + "/" + GOSFontRegistry::kAddedFolderName).size());
    }

    const std::string permanent = CopyFont("DejaVuSans.ttf", "InShard.ttf");
    const std::string temporary = CopyFont("DejaVuSerif.ttf", "InOtherShard.ttf");
    std::vector<GOSFontRegistry::SFace> faces;
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(permanent), GOSFontRegistry::kScope_Permanent, faces));
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(temporary), GOSFontRegistry::kScope_Temporary, faces));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    const std::string permanentShard = ShardOfLink(permanent);
    const std::string temporaryShard = ShardOfLink(temporary);
    EXPECT_EQ(0u, permanentShard.find(m_active.GetFullPath() + "/permanent/")) << permanentShard;
    EXPECT_EQ(0u, temporaryShard.find(m_active.GetFullPath() + "/temporary/")) << temporaryShard;
    EXPECT_EQ((std::set<std::string>{permanentShard, temporaryShard}), FragmentFolders());

    // A shard that loses its last link leaves the fragment; the other stays listed.
    ASSERT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(permanent)));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    EXPECT_EQ(std::set<std::string>{temporaryShard}, FragmentFolders());
    const SFontconfigView view = FreshFontconfigView();
    EXPECT_FALSE(Listed(permanent, view));
    EXPECT_TRUE(Listed(temporary, view));

    // The next agent's start drops the temporary scope, and with it its shard.
    std::shared_ptr<GOSFontRegistry> next = GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf);
    ASSERT_EQ(0u, next->Start());
    EXPECT_TRUE(FragmentFolders().empty());
    EXPECT_FALSE(Listed(temporary, FreshFontconfigView()));
}

// The fragment's data is synced before its rename and its folder is not: a
// sync that fails leaves the previous fragment whole for every client.
TEST_F(GOSFontRegistryTest, TheFragmentIsSyncedBeforeItReplacesThePreviousOne)
{
    GFileSystemSpec confFolder(m_conf);
    confFolder.RemoveLastPathComponent();
    const std::string file = CopyFont("DejaVuSans.ttf", "Synced.ttf");
    std::vector<GOSFontRegistry::SFace> faces;
    FmFaultArm(kFmFaultSync, 0, EIO, confFolder.GetFullPath());
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Permanent, faces));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    EXPECT_EQ(1u, FmFaultDisarm());
    const std::set<std::string> listed = FragmentFolders();
    ASSERT_EQ(1u, listed.size());

    ASSERT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(file)));
    {
        FmScopedFault failingSync(kFmFaultSync, 1, EIO, confFolder.GetFullPath());
        EXPECT_NE(0u, m_fc->NotifyChanged());
        EXPECT_TRUE(FmFaultFired());
    }
    EXPECT_EQ(listed, FragmentFolders());
}

// An activation's fragment that cannot be written, at its write, its sync
// or its rename: the links made since the last notification go and those
// removed come back, the fragment and what fontconfig lists stay as they
// were, and the sentence names the file and what the OS said; once the
// disk takes it again, the same registration is listed.
TEST_F(GOSFontRegistryTest, AFragmentThatCannotListANewFolderTakesBackTheLinksThatNeededIt)
{
    GFileSystemSpec confFolder(m_conf);
    confFolder.RemoveLastPathComponent();
    struct SCase
    {
        const char* what;
        EFmFaultOp op;
        int error;
    };
    const SCase cases[] = {
        {"a full disk at the write", kFmFaultWrite, ENOSPC},
        {"a sync that fails", kFmFaultSync, EIO},
        {"a rename refused", kFmFaultRename, EROFS},
    };
    int n = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++n;
        // One file active for the session, and one that a permanent request
        // moves out of the session's folder into a folder not listed yet.
        const std::string active = CopyFont("DejaVuSans.ttf", "Active" + std::to_string(n) + ".ttf");
        const std::string moved = CopyFont("DejaVuSerif.ttf", "Moved" + std::to_string(n) + ".ttf");
        const std::string fresh = CopyFont("DejaVuSansMono.ttf", "Fresh" + std::to_string(n) + ".ttf");
        std::vector<GOSFontRegistry::SFace> faces;
        ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(active), GOSFontRegistry::kScope_Temporary, faces));
        ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(moved), GOSFontRegistry::kScope_Temporary, faces));
        ASSERT_EQ(0u, m_fc->NotifyChanged());
        const std::set<std::string> listed = FragmentFolders();
        const std::string movedFolder = ShardOfLink(moved);

        std::string problem;
        {
            FmScopedFault fault(c.op, 1, c.error, confFolder.GetFullPath());
            ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(fresh), GOSFontRegistry::kScope_Permanent, faces));
            ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(moved), GOSFontRegistry::kScope_Permanent, faces));
            EXPECT_EQ(GFontActivationManager::kOSActivationError, m_fc->NotifyChangedOrPutBack(problem));
            EXPECT_TRUE(FmFaultFired());
        }
        EXPECT_NE(std::string::npos, problem.find("the fontconfig file " + m_conf.GetFullPath() + " cannot be written"))
            << problem;
        EXPECT_NE(std::string::npos, problem.find(std::string("(") + std::strerror(c.error) + ")")) << problem;
        EXPECT_EQ(listed, FragmentFolders());
        EXPECT_FALSE(m_fc->IsFileRegistered(GFileSystemSpec(fresh)));
        EXPECT_EQ(movedFolder, ShardOfLink(moved));
        SFontconfigView view = FreshFontconfigView();
        EXPECT_TRUE(Listed(active, view));
        EXPECT_TRUE(Listed(moved, view));
        EXPECT_FALSE(Listed(fresh, view));

        ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(fresh), GOSFontRegistry::kScope_Permanent, faces));
        EXPECT_EQ(0u, m_fc->NotifyChangedOrPutBack(problem));
        EXPECT_EQ("", problem);
        EXPECT_TRUE(Listed(fresh, FreshFontconfigView()));
        for (const std::string& file : {active, moved, fresh})
            ASSERT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(file)));
        ASSERT_EQ(0u, m_fc->NotifyChanged());
    }
}

// The fragment cannot be written at a start (a full disk, a read-only
// conf.d): the file in place still lists the added folders, so the links
// stay there rather than move to shards it does not list; registrations
// while it still cannot be written go into the folders it lists, and one
// that none of them takes fails without a link. A start that can write
// it moves the links into their shards and lists those.
TEST_F(GOSFontRegistryTest, WhileTheFragmentCannotBeWrittenEveryLinkStaysInAFolderItLists)
{
    GFileSystemSpec confFolder(m_conf);
    confFolder.RemoveLastPathComponent();
    const std::vector<std::string> files = Copies("DejaVuSerif.ttf", "Kept", 10);
    std::vector<GOSFontRegistry::SFace> faces;
    for (const std::string& file : files)
    {
        ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Permanent, faces));
        ASSERT_EQ(0u, m_fc->NotifyChanged());
    }
    const std::set<std::string> listed = FragmentFolders();
    ASSERT_EQ(2u, listed.size());
    const auto expectAllSeen = [&](GOSFontRegistry& registry)
    {
        const SFontconfigView view = FreshFontconfigView();
        for (const std::string& file : files)
        {
            EXPECT_TRUE(registry.IsFileRegistered(GFileSystemSpec(file))) << file;
            EXPECT_TRUE(Listed(file, view)) << file;
            EXPECT_EQ(1u, FragmentFolders().count(ShardOfLink(file))) << ShardOfLink(file);
        }
    };

    // As after a kill: the links are where the last run left them.
    std::shared_ptr<GOSFontRegistry> next = GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf);
    {
        FmScopedFault full(kFmFaultWrite, 1, ENOSPC, confFolder.GetFullPath());
        EXPECT_NE(0u, next->Start());
        EXPECT_TRUE(FmFaultFired());
    }
    EXPECT_EQ(listed, FragmentFolders());
    ASSERT_NO_FATAL_FAILURE(expectAllSeen(*next));

    // As after a clean stop, which took the links away: the start's
    // registration of them all goes into the folders the file lists.
    for (const std::string& file : files)
        ASSERT_EQ(0u, next->UnregisterFile(GFileSystemSpec(file)));
    {
        FmScopedFault full(kFmFaultWrite, 1, ENOSPC, confFolder.GetFullPath());
        (void)next->NotifyChanged();
        EXPECT_TRUE(FmFaultFired());
    }
    EXPECT_EQ(listed, FragmentFolders());
    {
        FmScopedFault full(kFmFaultWrite, 1, ENOSPC, confFolder.GetFullPath());
        ASSERT_NO_FATAL_FAILURE(RegisterAtOnce(*next, files));
        EXPECT_TRUE(FmFaultFired());
    }
    EXPECT_EQ(0u, next->NotifyChanged());
    EXPECT_EQ(listed, FragmentFolders());
    ASSERT_NO_FATAL_FAILURE(expectAllSeen(*next));

    // A temporary file, which no listed folder of its scope takes.
    const std::string unseen = CopyFont("DejaVuSansMono.ttf", "Unseen.ttf");
    {
        FmScopedFault full(kFmFaultWrite, 1, ENOSPC, confFolder.GetFullPath());
        EXPECT_EQ(GFontActivationManager::kOSActivationError,
                  next->RegisterFile(GFileSystemSpec(unseen), GOSFontRegistry::kScope_Temporary, faces));
    }
    EXPECT_FALSE(next->IsFileRegistered(GFileSystemSpec(unseen)));
    EXPECT_EQ("", ShardOfLink(unseen));

    // Space again: the next start lists the links in their shards.
    std::shared_ptr<GOSFontRegistry> freed = GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf);
    ASSERT_EQ(0u, freed->Start());
    ASSERT_NO_FATAL_FAILURE(expectAllSeen(*freed));
    for (const std::string& file : files)
        EXPECT_EQ(0u, listed.count(ShardOfLink(file))) << file;
    for (const std::string& file : files)
        ASSERT_EQ(0u, freed->UnregisterFile(GFileSystemSpec(file)));
    ASSERT_EQ(0u, freed->NotifyChanged());
}

TEST_F(GOSFontRegistryTest, RegisteredFileIsListedByAFreshClientUntilUnregistered)
{
    const std::string file = CopyFont("DejaVuSans.ttf", "Registered.ttf");
    std::vector<GOSFontRegistry::SFace> faces;
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Permanent, faces));
    ASSERT_EQ(1u, faces.size());
    EXPECT_EQ("DejaVuSans", faces[0].postScriptName);
    EXPECT_EQ(GOSFontRegistry::MakeToken(RealPath(file), 0), faces[0].token);
    EXPECT_TRUE(m_fc->IsFileRegistered(GFileSystemSpec(file)));
    ASSERT_EQ(0u, m_fc->NotifyChanged());

    const SFontconfigView view = FreshFontconfigView();
    EXPECT_TRUE(Listed(file, view));
    bool bUnderManagedFolder = false;
    for (const std::string& listed : view.listedFiles)
        bUnderManagedFolder = bUnderManagedFolder || (listed.find(m_active.GetFullPath() + "/permanent/") == 0 &&
                                                      RealPath(listed) == RealPath(file));
    EXPECT_TRUE(bUnderManagedFolder);

    ASSERT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(file)));
    EXPECT_FALSE(m_fc->IsFileRegistered(GFileSystemSpec(file)));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    EXPECT_FALSE(Listed(file, FreshFontconfigView()));
}

TEST_F(GOSFontRegistryTest, CollectionFacesComeAndGoTogether)
{
    const std::string file = MakeCollection({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}, "Pair.ttc");
    std::vector<GOSFontRegistry::SFace> faces;
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Temporary, faces));
    ASSERT_EQ(2u, faces.size());
    EXPECT_EQ("DejaVuSans", faces[0].postScriptName);
    EXPECT_EQ("DejaVuSans-Bold", faces[1].postScriptName);
    EXPECT_NE(faces[0].token, faces[1].token);
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    SFontconfigView view = FreshFontconfigView();
    EXPECT_EQ("DejaVuSans", view.faces[RealPath(file) + "#0"]);
    EXPECT_EQ("DejaVuSans-Bold", view.faces[RealPath(file) + "#1"]);

    ASSERT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(file)));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    view = FreshFontconfigView();
    EXPECT_EQ(0u, view.faces.count(RealPath(file) + "#0"));
    EXPECT_EQ(0u, view.faces.count(RealPath(file) + "#1"));
}

TEST_F(GOSFontRegistryTest, ARestartEndsTemporaryRegistrationsOnly)
{
    const std::string temporary = CopyFont("DejaVuSans.ttf", "Temporary.ttf");
    const std::string permanent = CopyFont("DejaVuSerif.ttf", "Permanent.ttf");
    std::vector<GOSFontRegistry::SFace> faces;
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(temporary), GOSFontRegistry::kScope_Temporary, faces));
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(permanent), GOSFontRegistry::kScope_Permanent, faces));
    ASSERT_EQ(0u, m_fc->NotifyChanged());

    // The next agent's registry, over the same folders.
    std::shared_ptr<GOSFontRegistry> next = GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf);
    ASSERT_EQ(0u, next->Start());
    const SFontconfigView view = FreshFontconfigView();
    EXPECT_FALSE(Listed(temporary, view));
    EXPECT_TRUE(Listed(permanent, view));
    EXPECT_FALSE(next->IsFileRegistered(GFileSystemSpec(temporary)));
    EXPECT_TRUE(next->IsFileRegistered(GFileSystemSpec(permanent)));
}

TEST_F(GOSFontRegistryTest, ATemporaryLinkMovesUpForAPermanentRequestAndNeverDown)
{
    const std::string file = CopyFont("DejaVuSans.ttf", "Moving.ttf");
    std::vector<GOSFontRegistry::SFace> faces;
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Temporary, faces));
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Permanent, faces));
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Temporary, faces));
    std::shared_ptr<GOSFontRegistry> next = GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf);
    ASSERT_EQ(0u, next->Start());
    EXPECT_TRUE(next->IsFileRegistered(GFileSystemSpec(file)));
}

TEST_F(GOSFontRegistryTest, SystemFontsAreNeverLinkedNorTouched)
{
    const std::map<std::string, long long> before = SystemFontFolderState();
    const std::string system = SfDejaVuFolder() + "/DejaVuSans.ttf";
    std::vector<GOSFontRegistry::SFace> faces;
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(system), GOSFontRegistry::kScope_Permanent, faces));
    EXPECT_EQ(1u, faces.size());
    EXPECT_FALSE(m_fc->IsFileRegistered(GFileSystemSpec(system)));
    EXPECT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(system)));
    ASSERT_EQ(0u, m_fc->NotifyChanged());
    EXPECT_TRUE(Listed(system, FreshFontconfigView()));
    EXPECT_EQ(before, SystemFontFolderState());
}

TEST_F(GOSFontRegistryTest, RefusesMissingFilesAndFilesWithoutFonts)
{
    std::vector<GOSFontRegistry::SFace> faces;
    EXPECT_EQ(GFontActivationManager::kOSFileSystemError,
              m_fc->RegisterFile(GFileSystemSpec(m_folder + "/gone.ttf"), GOSFontRegistry::kScope_Permanent, faces));
    const std::string text = m_folder + "/notes.ttf";
    std::ofstream(text) << "not a font";
    EXPECT_EQ(GFontActivationManager::kOSActivationError,
              m_fc->RegisterFile(GFileSystemSpec(text), GOSFontRegistry::kScope_Permanent, faces));
    EXPECT_FALSE(m_fc->IsFileRegistered(GFileSystemSpec(text)));
    EXPECT_TRUE(faces.empty());
}

// A file added in place stays where its user keeps it, who may leave a FIFO
// under its name: its registration is refused at once instead of waiting
// for a writer.
TEST_F(GOSFontRegistryTest, AFifoUnderAFontsNameIsRefusedWithoutWaiting)
{
    const std::string fifo = m_folder + "/Pipe.ttf";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    std::vector<GOSFontRegistry::SFace> faces;
    TUInt32 registered = 0;
    ASSERT_TRUE(ReturnsWithoutWaitingOnFifo(
        fifo,
        [&] { registered = m_fc->RegisterFile(GFileSystemSpec(fifo), GOSFontRegistry::kScope_Permanent, faces); },
        2000))
        << "the registration waits on the FIFO";
    EXPECT_EQ(GFontActivationManager::kOSActivationError, registered);
    EXPECT_TRUE(faces.empty());
    EXPECT_FALSE(m_fc->IsFileRegistered(GFileSystemSpec(fifo)));
}

TEST_F(GOSFontRegistryTest, AFontCutShortIsRefusedWithoutALink)
{
    // Its table directory names tables past the end of the file.
    const std::string whole = CopyFont("DejaVuSans.ttf", "Whole.ttf");
    const std::string cut = m_folder + "/Cut.ttf";
    std::filesystem::copy_file(whole, cut);
    std::filesystem::resize_file(cut, 2048);
    std::vector<GOSFontRegistry::SFace> faces;
    EXPECT_EQ(GFontActivationManager::kOSActivationError,
              m_fc->RegisterFile(GFileSystemSpec(cut), GOSFontRegistry::kScope_Permanent, faces));
    EXPECT_TRUE(faces.empty());
    EXPECT_FALSE(m_fc->IsFileRegistered(GFileSystemSpec(cut)));
    EXPECT_EQ(0u, m_fc->NotifyChanged());
}

TEST_F(GOSFontRegistryTest, AFileGoneFromDiskIsStillUnregistered)
{
    const std::string file = CopyFont("DejaVuSans.ttf", "Vanishing.ttf");
    std::vector<GOSFontRegistry::SFace> faces;
    ASSERT_EQ(0u, m_fc->RegisterFile(GFileSystemSpec(file), GOSFontRegistry::kScope_Permanent, faces));
    std::filesystem::remove(file);
    EXPECT_TRUE(m_fc->IsFileRegistered(GFileSystemSpec(file)));
    EXPECT_EQ(0u, m_fc->UnregisterFile(GFileSystemSpec(file)));
    EXPECT_FALSE(m_fc->IsFileRegistered(GFileSystemSpec(file)));
}

TEST(GOSFontRegistryTokenTest, TokensAreStableDistinctAndNeverReserved)
{
    EXPECT_EQ(GOSFontRegistry::MakeToken("/a/b.ttc", 1), GOSFontRegistry::MakeToken("/a/b.ttc", 1));
    EXPECT_NE(GOSFontRegistry::MakeToken("/a/b.ttc", 0), GOSFontRegistry::MakeToken("/a/b.ttc", 1));
    EXPECT_NE(GOSFontRegistry::MakeToken("/a/b.ttc", 0), GOSFontRegistry::MakeToken("/a/c.ttc", 0));
    for (int i = 0; i < 1000; ++i)
    {
        const TActivationToken token = GOSFontRegistry::MakeToken("/f/" + std::to_string(i), 0);
        EXPECT_NE(0u, token);
        EXPECT_NE(GFontActivationManager::kTokenWithoutRegistration, token);
    }
    EXPECT_EQ(GOSFontRegistry::kScope_Temporary, GOSFontRegistry::GetScopeForMode(kActivationMode_userTemporary));
    EXPECT_EQ(GOSFontRegistry::kScope_Temporary, GOSFontRegistry::GetScopeForMode(kActivationMode_globalAuto));
    EXPECT_EQ(GOSFontRegistry::kScope_Permanent, GOSFontRegistry::GetScopeForMode(kActivationMode_userPermanent));
    EXPECT_EQ(GOSFontRegistry::kScope_Permanent, GOSFontRegistry::GetScopeForMode(kActivationMode_serverPermanent));
}
