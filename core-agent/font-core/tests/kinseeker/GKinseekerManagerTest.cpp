// The similar-font index manager on a fresh database and vault, rendering
// through the SDK's stand-in helper: batches and the one-at-a-time retry of
// a hang, progress, pauses, bucket swaps on a failing disk, and buckets that
// cannot be read.

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

#include "../assets/AssetTestSupport.h"
#include "FmFaultInjection.h"
#include "FmTestWait.h"
#include "GFileSystem.h"
#include "GKSBitmask.h"
#include "GKSBucket.h"
#include "GKSDiskManager.h"
#include "GKinseekerManager.h"
#include "GLogCapture.h"
#include "GMIMEEncoding.h"
#include "GScopedLock.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
typedef std::pair<TUInt32, TUInt32> TProgress;

// The manager with its seams open: the stand-in helper with a short reply
// time, progress recorded instead of posted, no recycling task, and an
// exchange of folders that can be made unsupported.
class FcKinseekerManager : public GKinseekerManager
{
public:
    using GKinseekerManager::FlushCurrentBucket;
    using GKinseekerManager::GetAllBucketFontIDs;
    using GKinseekerManager::InitializeRendererConnection;
    using GKinseekerManager::ProcessRendererReply;
    using GKinseekerManager::RenderBatchOfFonts;

    ~FcKinseekerManager() override { Stop(); }

    std::shared_ptr<GLimnographConnector> CreateRendererConnection() override
    {
        std::shared_ptr<GLimnographConnector> connector = GKinseekerManager::CreateRendererConnection();
        connector->SetTimeouts(30000, mRenderTimeout);
        return connector;
    }
    TUInt32 GetNumFontsToRender(TUInt32& fontsPerPass) override
    {
        fontsPerPass = mBatchSize;
        return 0;
    }
    void BroadcastRenderingProgress(TUInt32 current, TUInt32 total) override
    {
        std::lock_guard<std::mutex> guard(mProgressLock);
        mProgress.emplace_back(current, total);
    }
    TUInt32 RecycleAssets() const override { return 0; }
    TUInt32 RecycleAssetsSoon() const override { return 0; }
    int ExchangeFolders(const GFileSystemSpec& a, const GFileSystemSpec& b) override
    {
        if (mExchangeUnsupported)
        {
            errno = EINVAL;
            return -1;
        }
        return GKinseekerManager::ExchangeFolders(a, b);
    }
    bool IsBucketModified()
    {
        GScopedLock lock(mLock, true, nullptr);
        return mCurrentBucketModified;
    }
    bool HoldsBucket()
    {
        GScopedLock lock(mLock, true, nullptr);
        return mCurrentBucket != nullptr;
    }

    // The progress pairs without repeats in a row.
    std::vector<TProgress> DistinctProgress()
    {
        std::lock_guard<std::mutex> guard(mProgressLock);
        std::vector<TProgress> distinct;
        for (const TProgress& p : mProgress)
            if (distinct.empty() || distinct.back() != p)
                distinct.push_back(p);
        return distinct;
    }

    TUInt32 mRenderTimeout = 30000;
    TUInt32 mBatchSize = 5;
    bool mExchangeUnsupported = false;
    std::mutex mProgressLock;
    std::vector<TProgress> mProgress;
};

class KinseekerManagerTest : public FcAssetTest
{
protected:
    void SetUp() override
    {
        FcAssetTest::SetUp();
        GLimnographConnector::SetHelperPath(GFileSystemSpec(FM_FAKE_LIMNOGRAPH_PATH));
    }
    void TearDown() override
    {
        ::unsetenv("FAKE_LIMNOGRAPH_HANG_FONT");
        ::unsetenv("FAKE_LIMNOGRAPH_HANG_MARK");
        mManager.reset();
        GLimnographConnector::SetHelperPath(GFileSystemSpec());
        FcAssetTest::TearDown();
    }

    // Faces with a vault file each, font id = face id.
    void AddFaces(int first, int last)
    {
        for (int face = first; face <= last; ++face)
            AddVaultFace(face, face);
    }
    GFileSystemSpec BucketFolder(TUInt32 number)
    {
        GFileSystemSpec folder;
        EXPECT_EQ(0u, GKSDiskManager::GetSharedInstance().GetBucketFolderSpec(number, folder));
        return folder;
    }
    std::set<TUInt32> Indexed(TUInt32 bucket)
    {
        std::set<TUInt32> fonts;
        (void)GKSBucket::FastGetBucketFontIDs(BucketFolder(bucket), fonts);
        return fonts;
    }
    FcKinseekerManager& Manager()
    {
        if (!mManager)
            mManager = std::make_unique<FcKinseekerManager>();
        return *mManager;
    }
    // A good reply for the fonts: one mask of the given height under "A".
    static GKVTree Reply(const std::vector<TUInt32>& fontIDs, TUInt16 rows = 3)
    {
        GKVTree masks;
        for (TUInt32 fontID : fontIDs)
        {
            GKSBitmask mask(GKSBitmask::kSupportedWidth, rows);
            mask.SetPixel(1, 1, true);
            std::vector<TByte> bytes;
            mask.WriteBytes(bytes);
            std::string base64;
            GMIMEEncoding::Base64Encode(bytes, base64);
            GKVTree font;
            font.SetValueForKey(GValue(base64), "65");
            masks.SetValueForKey(GValue(font), std::to_string(fontID));
        }
        GKVTree reply;
        reply.SetValueForKey(GValue(0u), "err");
        reply.SetValueForKey(GValue(masks), "bitmasks");
        return reply;
    }
    void WriteFile(const GFileSystemSpec& file, const std::string& bytes)
    {
        GFileSystemSpec folder(file);
        folder.RemoveLastPathComponent();
        std::filesystem::create_directories(folder.GetFullPath());
        std::ofstream out(file.GetFullPath(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // Fonts 1 to 3 indexed by a manager that is gone again, then the mask
    // table of 'A' spoilt: bucket 0 lists every font and does not read.
    GFileSystemSpec IndexThreeFontsAndSpoilATable()
    {
        AddFaces(1, 3);
        const GFileSystemSpec bucket = BucketFolder(0);
        EXPECT_EQ(0u, Manager().Start());
        EXPECT_TRUE(EventuallyTrue([&] { return Indexed(0) == std::set<TUInt32>{1, 2, 3}; }, 30000));
        mManager.reset();
        EXPECT_EQ(0u, GKSBucket::VerifyOnDisk(bucket));
        WriteFile(GKSBucket::GetMaskTableFileSpec(bucket, 'A'), std::string("\x01\x00\x00\x00\x40", 5));
        EXPECT_NE(0u, GKSBucket::VerifyOnDisk(bucket));
        return bucket;
    }

    std::unique_ptr<FcKinseekerManager> mManager;
};

// Twelve fonts in batches of five, font 3 hanging the helper: the first
// batch is retried one font at a time, font 3 is skipped, the rest indexed.
TEST_F(KinseekerManagerTest, AHangingFontIsRetriedAloneAndSkippedWhileProgressCountsBatches)
{
    AddFaces(1, 12);
    ::setenv("FAKE_LIMNOGRAPH_HANG_FONT", "3", 1);
    GSharedLogCapture log;
    log.SetLevel("LimnographManager", GLogger::kLoggingLevel_Info);
    FcKinseekerManager& manager = Manager();
    manager.mRenderTimeout = 2000;
    ASSERT_EQ(0u, manager.Start());
    const std::set<TUInt32> expected{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(EventuallyTrue([&] { return manager.DistinctProgress().size() >= 5 &&
                                            manager.DistinctProgress().back() == TProgress(0, 0); },
                               60000));
    EXPECT_EQ(expected, Indexed(0));

    const std::vector<TProgress> progress{{0, 1}, {0, 12}, {5, 12}, {10, 12}, {0, 0}};
    EXPECT_EQ(progress, manager.DistinctProgress());
    EXPECT_EQ(1u, log.CountContaining("Renderer timed out, killing it (fontIDs = 1,2,3,4,5)"));
    EXPECT_EQ(1u, log.CountContaining("Renderer timed out, killing it (fontIDs = 3)"));
    EXPECT_EQ(2u, log.CountContaining("Renderer timed out, relaunching"));
    for (int font = 1; font <= 5; ++font)
        EXPECT_EQ(1u, log.CountContaining("Rendering single font ID = " + std::to_string(font))) << font;
    EXPECT_EQ(0u, log.CountContaining("Rendering single font ID = 6"));
    EXPECT_EQ(1u, log.CountContaining("Rendering 12 fonts (0 completed already)"));
}

// Two guards: the index waits for the last one, which refreshes it.
TEST_F(KinseekerManagerTest, NestedDisablersPauseUntilTheLastEndsAndItRefreshes)
{
    FcKinseekerManager& manager = Manager();
    ASSERT_EQ(0u, manager.Start());
    {
        GScopedLimnographDisabler outer(manager, true);
        {
            GScopedLimnographDisabler inner(manager, false);
            inner.Disable();
            inner.Disable();  // one guard counts once
            EXPECT_EQ(2u, manager.GetDisabledCount());
            AddFaces(7, 8);
            ASSERT_EQ(0u, manager.RefreshFonts());
            EXPECT_TRUE(manager.GetFontsToRender().empty());
        }
        EXPECT_EQ(1u, manager.GetDisabledCount());
        EXPECT_TRUE(manager.GetFontsToRender().empty());
        // A guard never told to disable changes nothing.
        { GScopedLimnographDisabler idle(manager, false); }
        EXPECT_EQ(1u, manager.GetDisabledCount());
    }
    EXPECT_EQ(0u, manager.GetDisabledCount());
    EXPECT_TRUE(EventuallyTrue([&] { return Indexed(0) == std::set<TUInt32>{7, 8}; }, 30000));

    GSharedLogCapture log;
    manager.EnableRendering();
    EXPECT_EQ(0u, manager.GetDisabledCount());
    EXPECT_EQ(1u, log.CountContaining("Enabling indexing when already fully-enabled"));
}

// Replacing a bucket that exists: whichever rename fails, the old bucket
// stays in place and the one in memory stays to be written again.
TEST_F(KinseekerManagerTest, AFailingSwapKeepsTheOldBucketAndTheChangesInMemory)
{
    struct SCase
    {
        const char* name;
        bool exchangeUnsupported;
        unsigned long failingRename;  // counted below the vault
    };
    const SCase cases[] = {
        {"the exchange fails", false, 1},
        {"without exchange, moving the old bucket aside fails", true, 1},
        {"without exchange, moving the new bucket in fails", true, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mManager.reset();
        (void)GFileSystem::OSDeleteDirectory(BucketFolder(1).RemoveLastPathComponent(), true);
        FcKinseekerManager& manager = Manager();
        ASSERT_EQ(0u, manager.ProcessRendererReply(Reply({107})));
        ASSERT_EQ(0u, manager.FlushCurrentBucket());
        ASSERT_EQ(std::set<TUInt32>{107}, Indexed(1));

        manager.mExchangeUnsupported = c.exchangeUnsupported;
        ASSERT_EQ(0u, manager.ProcessRendererReply(Reply({108})));
        {
            FmScopedFault fault(kFmFaultRename, c.failingRename, EIO, mVault);
            EXPECT_NE(0u, manager.FlushCurrentBucket());
            EXPECT_TRUE(FmFaultFired());
        }
        EXPECT_EQ(std::set<TUInt32>{107}, Indexed(1));
        EXPECT_TRUE(manager.IsBucketModified());

        ASSERT_EQ(0u, manager.FlushCurrentBucket());
        EXPECT_EQ((std::set<TUInt32>{107, 108}), Indexed(1));
        EXPECT_FALSE(manager.IsBucketModified());
        // Nothing of the swap is left in the vault's temporary area.
        std::vector<GFileSystemSpec> left;
        (void)GFileSystem::GetFolderContents(GFileSystemSpec(mVault + "/temp"), false, left);
        EXPECT_TRUE(left.empty()) << left.size();
    }
}

// A bucket on disk is not kept in memory as well, so the idle agent holds
// no masks; the next reply for that bucket adds to what disk holds. A
// bucket that could not be written stays, changes and all (see above).
TEST_F(KinseekerManagerTest, AWrittenBucketLeavesMemoryAndLaterRepliesAddToIt)
{
    FcKinseekerManager& manager = Manager();
    ASSERT_EQ(0u, manager.ProcessRendererReply(Reply({107})));
    EXPECT_TRUE(manager.HoldsBucket());
    ASSERT_EQ(0u, manager.FlushCurrentBucket());
    EXPECT_FALSE(manager.HoldsBucket());

    ASSERT_EQ(0u, manager.ProcessRendererReply(Reply({108})));
    ASSERT_EQ(0u, manager.FlushCurrentBucket());
    EXPECT_FALSE(manager.HoldsBucket());
    EXPECT_EQ((std::set<TUInt32>{107, 108}), Indexed(1));
}

// After a turn the index thread idles as a task thread does: it keeps no
// database connection of its own and no bucket in memory.
TEST_F(KinseekerManagerTest, AfterATurnTheIndexThreadKeepsNoConnectionOrBucket)
{
    AddFaces(1, 3);
    const TUInt32 connections = GSqliteDatabaseConnMgr::GetSharedInstance().GetTotalCachedConnections();
    FcKinseekerManager& manager = Manager();
    ASSERT_EQ(0u, manager.Start());
    ASSERT_TRUE(EventuallyTrue([&] { return manager.DistinctProgress().size() >= 2 &&
                                            manager.DistinctProgress().back() == TProgress(0, 0); },
                               60000));
    EXPECT_EQ((std::set<TUInt32>{1, 2, 3}), Indexed(0));
    EXPECT_EQ(connections, GSqliteDatabaseConnMgr::GetSharedInstance().GetTotalCachedConnections());
    EXPECT_FALSE(manager.HoldsBucket());
}

// Buckets are derived data: one that cannot be read is logged once,
// deleted, and its fonts are rendered again.
TEST_F(KinseekerManagerTest, AnUnreadableBucketIsDeletedAndItsFontsRenderedAgain)
{
    struct SCase
    {
        const char* name;
        const char* file;
        std::string bytes;
    };
    // The index of fonts 1 and 2, for the case that breaks a table instead.
    const std::string index("\x01\x00\x00\x00\x02\x00\x00\x00", 8);
    const SCase cases[] = {
        {"a 7-byte font list", "idx", std::string("\x01\x00\x00\x00\x02\x00\x00", 7)},
        {"a mask table cut short", "KSCP-65", std::string("\x01\x00\x00\x00\x40", 5)},
    };
    AddFaces(1, 3);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mManager.reset();
        const GFileSystemSpec bucket = BucketFolder(0);
        (void)GFileSystem::OSDeleteDirectory(bucket, true);
        WriteFile(GFileSystemSpec(bucket).AppendPathComponent("idx"), index);
        WriteFile(GFileSystemSpec(bucket).AppendPathComponent(c.file), c.bytes);

        GSharedLogCapture log;
        FcKinseekerManager& manager = Manager();
        ASSERT_EQ(0u, manager.Start());
        EXPECT_TRUE(EventuallyTrue([&] { return Indexed(0) == std::set<TUInt32>{1, 2, 3}; }, 30000));
        EXPECT_EQ(1u, log.CountContaining("Deleting unreadable bucket"));
        EXPECT_EQ(0u, manager.RefreshFonts());
        EXPECT_TRUE(manager.GetFontsToRender().empty());
    }
}

// A table spoilt while every font of its bucket is listed breaks no
// refresh, which reads "idx" alone: the thread's own reading of the bucket
// finds it, and the bucket is rendered whole again.
TEST_F(KinseekerManagerTest, ABrokenTableOfAFullyListedBucketIsRenderedAgain)
{
    const GFileSystemSpec bucket = IndexThreeFontsAndSpoilATable();
    ASSERT_FALSE(HasFailure());

    GSharedLogCapture log;
    ASSERT_EQ(0u, Manager().Start());
    EXPECT_TRUE(EventuallyTrue([&] { return GKSBucket::VerifyOnDisk(bucket) == 0 &&
                                            Indexed(0) == std::set<TUInt32>{1, 2, 3}; }, 30000));
    GKSBucket read;
    ASSERT_EQ(0u, read.ReadFromDisk(bucket));
    EXPECT_EQ((std::set<TUInt32>{1, 2, 3}), read.GetBucketFontIDs());
    EXPECT_EQ(1u, log.CountContaining("Deleting unreadable bucket"));
}

// A search reads a bucket's files while the index thread may discard it:
// from the moment the bucket is unreadable until its fonts are rendered
// again, the folder at its place is the old bucket with every entry, or
// none. Entries no reader looks at make the bucket big, so that deleting
// it takes long enough to be seen. A listing tells of the place only when
// the folder it read is still there after it: one begun just before the
// bucket was moved out reads on in the folder being emptied.
TEST_F(KinseekerManagerTest, ABucketBeingDiscardedIsSeenWholeOrNotAtAll)
{
    const GFileSystemSpec bucket = IndexThreeFontsAndSpoilATable();
    ASSERT_FALSE(HasFailure());
    for (int pad = 0; pad < 300; ++pad)
        WriteFile(GFileSystemSpec(bucket).AppendPathComponent("pad-" + std::to_string(pad)), "");
    const std::vector<std::string> whole = FmTestFolderNames(bucket.GetFullPath());

    FcKinseekerManager& manager = Manager();
    std::atomic<bool> stop{false};
    std::atomic<size_t> wholeSeen{0};
    std::vector<std::string> partSeen;
    std::thread search(
        [&]
        {
            // The first progress comes after the discard and before the
            // bucket is written again: a listing taken before it is of the
            // old bucket.
            while (!stop.load())
            {
                bool inPlace = false;
                const std::vector<std::string> names = FmTestFolderNames(bucket.GetFullPath(), inPlace);
                if (!manager.DistinctProgress().empty())
                    break;
                if (!inPlace)
                    continue;
                if (names == whole)
                    ++wholeSeen;
                else if (partSeen.empty())
                    partSeen = names;
            }
        });
    // The search reads before the index thread may discard: a thread that
    // starts late would have nothing to see.
    const bool searching = EventuallyTrue([&] { return wholeSeen.load() > 0; }, 30000);
    const TUInt32 startErr = searching ? manager.Start() : 0;
    const bool progressed = searching && EventuallyTrue([&] { return !manager.DistinctProgress().empty(); }, 30000);
    stop = true;
    search.join();
    ASSERT_TRUE(searching);
    ASSERT_EQ(0u, startErr);
    ASSERT_TRUE(progressed);
    EXPECT_TRUE(partSeen.empty()) << "a bucket of " << partSeen.size() << " of its " << whole.size() << " entries";
    EXPECT_TRUE(EventuallyTrue([&] { return GKSBucket::VerifyOnDisk(bucket) == 0 &&
                                            Indexed(0) == std::set<TUInt32>{1, 2, 3}; }, 30000));
}

// A link where the index keeps a folder is never followed: what it points
// to keeps every file, whether the link stands for a bucket that lists
// nothing readable, for the bucket of a font to index, or for the obsolete
// index folder the start deletes.
TEST_F(KinseekerManagerTest, ALinkInPlaceOfAnIndexFolderNeverLosesItsTarget)
{
    const struct
    {
        const char* name;
        const char* link; // below the vault
        int font;       // added for the case, and indexed in the end
        TUInt32 bucket; // the font's
        bool linkStays;
    } cases[] = {
        {"a bucket link beside the font's bucket", "Kinseeker/KSB-7", 3, 0, true},
        {"the font's own bucket is a link", "Kinseeker/KSB-7", 703, 7, false},
        {"the obsolete index folder is a link", "Typomancy", 5, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mManager.reset();
        (void)GFileSystem::OSDeleteDirectory(GFileSystemSpec(mVault + "/Kinseeker"), true);
        AddFaces(c.font, c.font);
        const std::string victim = FmTestMakeTempFolder("victim");
        WriteFile(GFileSystemSpec(victim + "/precious"), "keep");
        WriteFile(GFileSystemSpec(victim + "/idx"), std::string("\x01\x00\x00", 3));
        WriteFile(GFileSystemSpec(victim + "/KSCP-65"), std::string("\x01\x00\x00\x00\x40", 5));
        std::filesystem::create_directories(mVault + "/Kinseeker");
        const std::string link = mVault + "/" + c.link;
        ASSERT_EQ(0, ::symlink(victim.c_str(), link.c_str()));

        ASSERT_EQ(0u, Manager().Start());
        EXPECT_TRUE(EventuallyTrue([&] { return Indexed(c.bucket).count(TUInt32(c.font)) == 1; }, 30000));
        mManager.reset();
        EXPECT_EQ((std::vector<std::string>{"KSCP-65", "idx", "precious"}), FmTestFolderNames(victim));
        EXPECT_EQ(c.linkStays, GFileSystem::OSIsSymbolicLink(GFileSystemSpec(link)));
        (void)::unlink(link.c_str());
    }
}

// A font deleted from the database leaves its bucket at the next turn.
TEST_F(KinseekerManagerTest, ADeletedFaceLeavesItsBucketAfterARefresh)
{
    AddFaces(199, 200);
    FcKinseekerManager& manager = Manager();
    ASSERT_EQ(0u, manager.Start());
    ASSERT_TRUE(EventuallyTrue([&] { return Indexed(1) == std::set<TUInt32>{199} &&
                                            Indexed(2) == std::set<TUInt32>{200}; }, 30000));
    Exec("DELETE FROM FontFaceFile WHERE FontFace_id = 199; DELETE FROM FontFaceWorkgroup WHERE FontFace_id = 199;"
         "DELETE FROM FontFace WHERE id = 199;");
    ASSERT_EQ(0u, manager.RefreshFonts());
    EXPECT_TRUE(EventuallyTrue([&] { return Indexed(1).empty(); }, 30000));
    EXPECT_EQ(std::set<TUInt32>{200}, Indexed(2));
}

TEST_F(KinseekerManagerTest, BatchEdgesAndRepliesThatStoreNothing)
{
    FcKinseekerManager& manager = Manager();
    ASSERT_EQ(0u, manager.InitializeRendererConnection());
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized, manager.InitializeRendererConnection());
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, manager.RenderBatchOfFonts({}, 0, 0));
    // Fonts whose files cannot be had are left out without a request.
    EXPECT_EQ(0u, manager.RenderBatchOfFonts({40, 41}, 0, 2));

    GKVTree errorReply = Reply({50});
    errorReply.SetValueForKey(GValue(7u), "err");
    GKVTree noMasks;
    noMasks.SetValueForKey(GValue(0u), "err");
    GKVTree emptyFont;
    emptyFont.SetValueForKey(GValue(0u), "err");
    GKVTree fonts;
    fonts.SetValueForKey(GValue(GKVTree()), "51");
    emptyFont.SetValueForKey(GValue(fonts), "bitmasks");
    EXPECT_EQ(0u, manager.ProcessRendererReply(errorReply));
    EXPECT_EQ(0u, manager.ProcessRendererReply(noMasks));
    ASSERT_EQ(0u, manager.FlushCurrentBucket());
    EXPECT_TRUE(Indexed(0).empty());
    // A font without glyphs is indexed under 0xFFFF with a 0 x 0 mask.
    EXPECT_EQ(0u, manager.ProcessRendererReply(emptyFont));
    ASSERT_EQ(0u, manager.FlushCurrentBucket());
    EXPECT_EQ(std::set<TUInt32>{51}, Indexed(0));
    GKSMaskTablePtr table;
    ASSERT_EQ(0u, GKSBucket::ReadCodepointMaskTableFromDisk(BucketFolder(0), 0xFFFF, table));
    ASSERT_TRUE(table);

    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              GKinseekerManager::AtomicMoveDirectory(BucketFolder(0), BucketFolder(0)));
    EXPECT_EQ(GFileSystem::kDirectoryNotFound,
              GKinseekerManager::AtomicMoveDirectory(BucketFolder(9), BucketFolder(10)));
    EXPECT_EQ("-generateGlyphs", GLimnographManager::GenerateCommandString("generateGlyphs"));
    EXPECT_EQ(CoreErrorCodes::kNullPointer, GLimnographManager::GetRendererReplyError(GKVTree()));
    EXPECT_EQ(0u, GLimnographManager::GetRendererReplyError(noMasks));
}

// A batch size of 0 renders nothing: the first batch is empty.
TEST_F(KinseekerManagerTest, ABatchSizeOfZeroRendersNothing)
{
    AddFaces(1, 2);
    GSharedLogCapture log;
    FcKinseekerManager& manager = Manager();
    manager.mBatchSize = 0;
    ASSERT_EQ(0u, manager.Start());
    ASSERT_TRUE(EventuallyTrue([&] { return !manager.DistinctProgress().empty() &&
                                            manager.DistinctProgress().back() == TProgress(0, 0); }, 30000));
    EXPECT_TRUE(Indexed(0).empty());
    EXPECT_GE(log.CountContaining("kInvalidParam"), 1u);
}

// The index is off in thin-client mode whatever the switch says; the
// obsolete folder goes all the same.
TEST_F(KinseekerManagerTest, ThinClientStartsNoThreadButRemovesTheObsoleteFolder)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eThinClient, true));
    GFileSystemSpec vault;
    ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vault));
    const GFileSystemSpec obsolete(vault.GetFullPath() + "/Typomancy");
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(GFileSystemSpec(obsolete).AppendPathComponent("old"), true));
    FcKinseekerManager& manager = Manager();
    EXPECT_FALSE(manager.IsEnabled());
    EXPECT_EQ(0u, manager.Start());
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(obsolete));
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    EXPECT_TRUE(manager.IsEnabled());
}

// Stop from another thread crosses a request in progress on the same
// connector (the stand-in helper, unlike the real one, answers a quit only
// after the request): the thread ends and a second Stop is harmless.
TEST_F(KinseekerManagerTest, StopCrossesARequestInProgress)
{
    AddFaces(1, 1);
    ::setenv("FAKE_LIMNOGRAPH_HANG_FONT", "1", 1);
    FcKinseekerManager& manager = Manager();
    manager.mRenderTimeout = 3000;
    ASSERT_EQ(0u, manager.Start());
    ASSERT_TRUE(EventuallyTrue([&] { return manager.DistinctProgress().size() >= 2; }, 30000));
    EXPECT_EQ(0u, manager.Stop());
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_EQ(0u, manager.Stop());
    EXPECT_TRUE(Indexed(0).empty());
}
// The agent's stop while the helper holds a request it will never answer,
// with the real reply time: the stop's quit ends the request, so the thread
// ends without waiting that time out.
TEST_F(KinseekerManagerTest, StopEndsARequestTheHelperNeverAnswers)
{
    AddFaces(1, 1);
    const std::string mark = FmTestMakeTempFolder("kinseeker") + "/hang";
    ::setenv("FAKE_LIMNOGRAPH_HANG_FONT", "1", 1);
    ::setenv("FAKE_LIMNOGRAPH_HANG_MARK", mark.c_str(), 1);
    GSharedLogCapture log;
    log.SetLevel("LimnographManager", GLogger::kLoggingLevel_Info);
    FcKinseekerManager& manager = Manager();
    manager.mRenderTimeout = GLimnographConnector::kRenderMessageTimeout;
    ASSERT_EQ(0u, manager.Start());
    ASSERT_TRUE(EventuallyTrue([&] { return ::access(mark.c_str(), F_OK) == 0; }, 30000));
    EXPECT_EQ(0u, manager.Stop());
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_EQ(1u, log.CountContaining("Exiting RenderBatchOfFonts() due to thread shutdown"));
    EXPECT_EQ(0u, log.CountContaining("Renderer timed out"));
    EXPECT_TRUE(Indexed(0).empty());
}
}  // namespace
