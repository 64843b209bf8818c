/*
 * Tests how the facade activates fonts for preview and for design use, with the process-wide
 * activation manager, the database and a fake agent all taking part. A preview activation either
 * completes on the calling thread and returns a token, or returns kFontNotAvailableYet and is
 * finished by a worker that reports through the caller's task proxy. Holders are counted, and the
 * font leaves fontconfig with the last release. Several tests hold the database's write lock from
 * outside to show which calls wait for it. Design activation works on a renamed copy of the file
 * and keeps its own count of holders.
 */
#include "FontManagerTestSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "CoreErrorCodes.h"
#include "FmSqliteWriteHolder.h"
#include "GAgentConstants.h"
#include "GDurableFile.h"
#include "GKVReplyMessage.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GFontPreviewActivationManager.h"
#include "GOrchidraNotificationHandler.h"
#include "GSfntFont.h"
#include "GSqliteDatabase.h"

namespace
{
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The families fontconfig's application fonts of the process offer.
std::set<std::string> ApplicationFamilies()
{
    // The manager is one shared instance for the process, so this sees activations made through
    // whichever facade.
    return GFontPreviewActivationManager::GetSharedInstance().GetApplicationFontFamilies();
}

bool IsApplicationFont(const std::string& path)
{
    return GFontPreviewActivationManager::GetSharedInstance().IsApplicationFont(path);
}

// Records the order of handled requests; the first one waits until released.
class OrderRecordingFacade : public GFontManagerFacade
{
public:
    using GFontManagerFacade::GFontManagerFacade;
    // Stands in for the real activation: it leaves the token alone and reports success. The id is
    // recorded before the wait, so a list of one entry means that the worker is now parked in
    // here.
    TUInt32 HandlePreviewActivationRequest(const PreviewActivationRequest& request, TActivationToken&) override
    {
        std::unique_lock<std::mutex> lock(mLock);
        mHandled.push_back(request.fontFaceID);
        // Waiting gives up mLock, so Handled and Release can get in meanwhile. Once mReleased is
        // set it stays set, and later requests pass straight through.
        mChanged.wait(lock, [&] { return mReleased; });
        return 0;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mReleased = true;
        mChanged.notify_all();
    }
    std::vector<TUInt32> Handled()
    {
        // Returns a copy made under the lock, as the worker may append at any time.
        std::lock_guard<std::mutex> lock(mLock);
        return mHandled;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<TUInt32> mHandled;
    bool mReleased = false;
};
}  // namespace

class GFontManagerFacadePreviewTest : public FontManagerFacadeTest
{
protected:
    void SetUp() override
    {
        FontManagerFacadeTest::SetUp();
        mFontPath = std::string(getenv("TMPDIR")) + "/DejaVuSans-copy.ttf";
        std::vector<TByte> bytes;
        ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(kDejaVu), bytes));
        ASSERT_EQ(0u, GDurableFile::WriteFile(GFileSystemSpec(mFontPath), bytes));
        AddLibrary(1, kWorkgroupType_Personal);
        // Three faces in one library for three situations: face 1 has a file that is ready, face 2
        // one that is not, and face 3 has none until a test links one.
        for (int face = 1; face <= 3; ++face)
        {
            AddFaceAt(face, kLocationType_LeftInPlace, "DejaVuSans" + std::to_string(face));
            AddToLibrary(face, 1);
        }
        AddAssetFile(1, mFontPath);
        // Has to run before face 2's file is added, because it marks the rows that exist at this
        // point.
        Exec("UPDATE AssetFile SET isReady = 1;");
        LinkFile(1, 1);
        // Face 2's file is not in the vault yet.
        AddAssetFile(2, std::string(getenv("TMPDIR")) + "/later.ttf");
        LinkFile(2, 2);
    }
    void TearDown() override
    {
        // The manager outlives the fixture, so its previews are dropped while the base fixture is
        // still set up; otherwise they would carry over into the next test.
        GFontPreviewActivationManager::GetSharedInstance().DeactivateAllPreviews();
        FontManagerFacadeTest::TearDown();
    }
    std::string mFontPath;
};

TEST_F(GFontManagerFacadePreviewTest, PreviewActivationAddsTheFileToFontconfigUntilTheLastRelease)
{
    TActivationToken token = 0, again = 0;
    ASSERT_EQ(0u, mFontManager->PreviewActivateFont(1, token, NewProxy(), false, kAcquireAssetHint_Preview));
    EXPECT_NE(0u, token);
    EXPECT_TRUE(IsApplicationFont(mFontPath));
    EXPECT_EQ(1u, ApplicationFamilies().count("DejaVu Sans"));
    // The count of holders is kept in the database, one row per face.
    EXPECT_EQ(1, Number("SELECT ref_count FROM FontPreviewActivation WHERE fontface_id = 1"));
    // A second holder shares the activation.
    ASSERT_EQ(0u, mFontManager->PreviewActivateFont(1, again, NewProxy(), false, kAcquireAssetHint_Preview));
    EXPECT_EQ(token, again);
    std::string path;
    // Looks the file up by token, which shows that the token names the same file fontconfig was
    // given.
    ASSERT_EQ(0u, GFontPreviewActivationManager::GetSharedInstance().GetActivatedFontFile(token, path));
    EXPECT_EQ(mFontPath, path);

    // The first true makes the call finish the release before it returns. Two holders become one
    // here, so the font stays; the next call takes the count to zero and the row is deleted.
    ASSERT_EQ(0u, mFontManager->PreviewDeactivateFonts(GFontManagerFacade::TIDVector{1}, true, false));
    EXPECT_TRUE(IsApplicationFont(mFontPath));
    ASSERT_EQ(0u, mFontManager->PreviewDeactivateFonts(GFontManagerFacade::TIDVector{1}, true, false));
    EXPECT_FALSE(IsApplicationFont(mFontPath));
    EXPECT_EQ(0, Count("FontPreviewActivation"));
    // Released once more than held: the list goes on and reports it.
    EXPECT_EQ(GFontManagerFacade::kSomePreviewDeactivationErrors,
              mFontManager->PreviewDeactivateFonts(GFontManagerFacade::TIDVector{1}, true, false));
}

TEST_F(GFontManagerFacadePreviewTest, DeactivationInTheBackgroundReleasesTheFile)
{
    TActivationToken token = 0;
    ASSERT_EQ(0u, mFontManager->PreviewActivateFont(1, token, NewProxy(), false, kAcquireAssetHint_Preview));
    // With false in that place the call returns first and the release follows on another thread,
    // so the next check has to poll.
    ASSERT_EQ(0u, mFontManager->PreviewDeactivateFonts(GFontManagerFacade::TIDVector{1}, false, false));
    EXPECT_TRUE(EventuallyTrue([&] { return !IsApplicationFont(mFontPath); }));
}

TEST_F(GFontManagerFacadePreviewTest, FilesNotReadyGoToTheAgentAndUnknownFacesFail)
{
    // Starts as 7 to show that a failed activation sets the token to 0.
    TActivationToken token = 7;
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              mFontManager->PreviewActivateFont(99, token, NewProxy(), false, kAcquireAssetHint_Preview));
    EXPECT_EQ(0u, token);

    // Not ready: queued, and the worker asks the agent for the files.
    mAgent.Hold("acquireFontFaceAssets");
    boost::shared_ptr<RecordingTaskProxy> proxy = NewProxy();
    EXPECT_EQ(GFontManagerFacade::kFontNotAvailableYet,
              mFontManager->PreviewActivateFont(2, token, proxy, false, kAcquireAssetHint_Preview));
    ASSERT_TRUE(mAgent.WaitForHeld("acquireFontFaceAssets", 1, 5000));
    GKVMessage held;
    ASSERT_TRUE(mAgent.TakeHeld("acquireFontFaceAssets", held));
    // The hint starts at a value other than the expected 3, so a lookup that wrote nothing would
    // be noticed.
    unsigned int faceID = 0, hint = 9;
    EXPECT_EQ(0u, held.GetMessageDataValue("fontFaceID", faceID));
    EXPECT_EQ(0u, held.GetMessageDataValue("hint", hint));
    EXPECT_EQ(2u, faceID);
    EXPECT_EQ(3u, hint);

    // The agent fails: the caller's proxy hears the code.
    GKVReplyMessage reply(held, CoreErrorCodes::kError);
    ASSERT_EQ(0u, mAgent.SendReply(reply));
    ASSERT_TRUE(proxy->WaitFinished(1));
    std::string code;
    proxy->Finished()[0].GetErrorCode(code);
    EXPECT_NE(GAgentConstants::kStrFault_successOK, code);
}

// Another connection holds the database's write, as an agent stopped inside
// one of its writes does: the caller's activation (a window's, say) waits
// on nothing and is pending at once; the preview thread waits instead, and
// once the write ends it activates the face and the caller's proxy hears it.
TEST_F(GFontManagerFacadePreviewTest, AWriteHeldElsewhereMakesTheActivationPendingInsteadOfWaiting)
{
    GSqliteDatabase writer;
    ASSERT_EQ(0u, writer.Open(GFileSystemSpec(m_strPath), false));
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without any change being made. Other
    // connections can still read, so the facade can look the face up but cannot record its
    // activation.
    ASSERT_EQ(0u, writer.ExecNonQuery("BEGIN IMMEDIATE;"));
    boost::shared_ptr<RecordingTaskProxy> proxy = NewProxy();
    TActivationToken token = 7;
    // A steady clock is not moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GFontManagerFacade::kFontNotAvailableYet,
              mFontManager->PreviewActivateFont(1, token, proxy, false, kAcquireAssetHint_Preview));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(),
              1000);
    EXPECT_EQ(0u, token);
    // Waits a short while for a report that must not come.
    EXPECT_FALSE(proxy->WaitFinished(1, 300)) << "reported while the write still ran";
    EXPECT_FALSE(IsApplicationFont(mFontPath));

    // Frees the lock; there was nothing to undo.
    ASSERT_EQ(0u, writer.ExecNonQuery("ROLLBACK;"));
    ASSERT_TRUE(proxy->WaitFinished(1));
    std::string code;
    proxy->Finished()[0].GetErrorCode(code);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, code);
    EXPECT_TRUE(IsApplicationFont(mFontPath));
    // The attempt that failed on the calling thread left no count behind: the worker's activation
    // is the single holder.
    EXPECT_EQ(1, Number("SELECT ref_count FROM FontPreviewActivation WHERE fontface_id = 1"));
}

// Another process holds the write while a window asks for one face after
// another, as it does drawing a list: the first try may wait its tenth of a
// second, the next ones wait for nothing (each of them would wait as long
// again, a second for ten faces). Once the write ends every request is
// served, and the next activation completes at once on the calling thread.
TEST_F(GFontManagerFacadePreviewTest, AWriteHeldElsewhereIsWaitedForOnceByTheCallersTries)
{
    // The lock is held by a separate sqlite3 process, so it also blocks each connection this
    // process has open.
    FmSqliteWriteHolder holder(m_strPath);
    ASSERT_TRUE(holder.Hold()) << "sqlite3 did not take the write lock";
    const int kAsks = 10;
    std::vector<boost::shared_ptr<RecordingTaskProxy>> proxies;
    TActivationToken token = 0;
    proxies.push_back(NewProxy());
    EXPECT_EQ(GFontManagerFacade::kFontNotAvailableYet,
              mFontManager->PreviewActivateFont(1, token, proxies.back(), false, kAcquireAssetHint_Preview));
    // Started after the first request, whose own wait is allowed. The nine measured here would
    // need 9 times 100 ms if each waited, and the limit is half of that.
    const auto start = std::chrono::steady_clock::now();
    for (int ask = 1; ask < kAsks; ++ask)
    {
        proxies.push_back(NewProxy());
        EXPECT_EQ(GFontManagerFacade::kFontNotAvailableYet,
                  mFontManager->PreviewActivateFont(1, token, proxies.back(), false, kAcquireAssetHint_Preview));
    }
    // Waiting a tenth of a second each, the later tries would take 900 ms.
    EXPECT_LT(MsSince(start), 450) << "each try waited for the held write";
    EXPECT_FALSE(IsApplicationFont(mFontPath));

    holder.Release();
    // Each of the ten requests has its own proxy, and each must be told of success, although they
    // all ask for the same face.
    for (const auto& proxy : proxies)
    {
        ASSERT_TRUE(proxy->WaitFinished(1));
        std::string code;
        proxy->Finished()[0].GetErrorCode(code);
        EXPECT_EQ(GAgentConstants::kStrFault_successOK, code);
    }
    EXPECT_TRUE(IsApplicationFont(mFontPath));
    EXPECT_EQ(0u, mFontManager->PreviewActivateFont(1, token, NewProxy(), false, kAcquireAssetHint_Preview));
    EXPECT_NE(0u, token);
    // Ten queued requests and the direct one share a single row with a count of 11.
    EXPECT_EQ(kAsks + 1, Number("SELECT ref_count FROM FontPreviewActivation WHERE fontface_id = 1"));
}

// A release of a preview meets another process's write: it waits for the
// write outside the manager's lock. Meanwhile the manager answers a window's
// reads at once, and an activation of another face asked for then is
// pending; once the write ends both complete, and no face is left active.
TEST_F(GFontManagerFacadePreviewTest, AReleaseWaitingOnAnotherProcesssWriteHoldsNeitherReadsNorActivations)
{
    const std::string serifPath = std::string(getenv("TMPDIR")) + "/DejaVuSerif-copy.ttf";
    std::vector<TByte> bytes;
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"), bytes));
    ASSERT_EQ(0u, GDurableFile::WriteFile(GFileSystemSpec(serifPath), bytes));
    AddAssetFile(3, serifPath);
    // Limited to id 3, so that face 2's file stays not ready.
    Exec("UPDATE AssetFile SET isReady = 1 WHERE id = 3;");
    LinkFile(3, 3);
    TActivationToken token = 0;
    ASSERT_EQ(0u, mFontManager->PreviewActivateFont(1, token, NewProxy(), false, kAcquireAssetHint_Preview));
    ASSERT_TRUE(IsApplicationFont(mFontPath));

    FmSqliteWriteHolder holder(m_strPath);
    ASSERT_TRUE(holder.Hold()) << "sqlite3 did not take the write lock";
    // The release is handed to the background, so this returns success although the write lock is
    // taken.
    ASSERT_EQ(0u, mFontManager->PreviewDeactivateFonts(GFontManagerFacade::TIDVector{1}, false, false));
    // A window's reads of the activations, all through the write; face 1
    // stays active until it ends.
    std::atomic<bool> reading{true};
    std::atomic<long long> longestRead{0};
    std::atomic<TUInt32> readErr{0};
    std::thread reader(
        [&]
        {
            while (reading)
            {
                const auto start = std::chrono::steady_clock::now();
                std::string path;
                // The token is face 1's. An error here means the face was released although the
                // write had not ended.
                const TUInt32 err = GFontPreviewActivationManager::GetSharedInstance().GetActivatedFontFile(token, path);
                if (err != 0)
                    readErr = err;
                // Reading and then storing in two steps is enough, because no other thread writes
                // this value and the test reads it after the join.
                longestRead = std::max<long long>(longestRead, MsSince(start));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    boost::shared_ptr<RecordingTaskProxy> proxy = NewProxy();
    TActivationToken serifToken = 7;
    EXPECT_EQ(GFontManagerFacade::kFontNotAvailableYet,
              mFontManager->PreviewActivateFont(3, serifToken, proxy, false, kAcquireAssetHint_Preview));
    // The two seconds serve twice: they show that the activation stays pending, and they let the
    // reader make many lookups while the lock is held.
    EXPECT_FALSE(proxy->WaitFinished(1, 2000)) << "activated while the write still ran";
    // The reader is told to stop before the lock is freed, because afterwards face 1 may rightly
    // be gone and its token unknown.
    reading = false;
    holder.Release();
    // Between the thread's start and this join there are EXPECTs but no ASSERT. An ASSERT that
    // failed there would return with the thread still joinable, and its destructor would end the
    // process.
    reader.join();

    ASSERT_TRUE(proxy->WaitFinished(1));
    EXPECT_LT(longestRead, 1000) << "a read waited for the release's write";
    EXPECT_EQ(0u, readErr) << "released while the write still ran";
    std::string code;
    proxy->Finished()[0].GetErrorCode(code);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, code);
    EXPECT_TRUE(IsApplicationFont(serifPath));
    // Polled, since the proxy's report is about face 3 and says nothing of when face 1's release
    // is done.
    EXPECT_TRUE(EventuallyTrue([&] { return !IsApplicationFont(mFontPath); })) << "the release did not complete";
    EXPECT_EQ(0, Number("SELECT count(*) FROM FontPreviewActivation WHERE fontface_id = 1"));

    ASSERT_EQ(0u, mFontManager->PreviewDeactivateFonts(GFontManagerFacade::TIDVector{3}, true, false));
    EXPECT_FALSE(IsApplicationFont(serifPath));
    EXPECT_EQ(0, Count("FontPreviewActivation"));
}

TEST_F(GFontManagerFacadePreviewTest, QueueServesTheNewestFirstAndCancelledRequestsAreReported)
{
    boost::shared_ptr<OrderRecordingFacade> facade = boost::make_shared<OrderRecordingFacade>(mFacade);
    TActivationToken token = 0;
    // Try 2 always goes through the queue.
    ASSERT_EQ(GFontManagerFacade::kFontNotAvailableYet,
              facade->PreviewActivateFont(1, token, NewProxy(), false, false, 2, kAcquireAssetHint_Preview));
    // The worker is now parked in request 1, so the requests below pile up in the queue and their
    // order can be examined.
    ASSERT_TRUE(EventuallyTrue([&] { return facade->Handled().size() == 1; }));
    boost::shared_ptr<RecordingTaskProxy> cancelledProxy = NewProxy();
    // From oldest to newest the queue becomes 1, 2, 3 and then, with the request after this loop,
    // 2 again. The older request for 2 carries cancelledProxy.
    for (TUInt32 id : {1u, 2u, 3u})
        ASSERT_EQ(GFontManagerFacade::kFontNotAvailableYet,
                  facade->PreviewActivateFont(id, token, id == 2 ? cancelledProxy : NewProxy(), false, false, 2,
                                              kAcquireAssetHint_Preview));
    ASSERT_EQ(GFontManagerFacade::kFontNotAvailableYet,
              facade->PreviewActivateFont(2, token, NewProxy(), false, false, 2, kAcquireAssetHint_Preview));
    // The newer request for 2 goes, the older one stays.
    std::vector<bool> cancelled;
    ASSERT_EQ(0u, facade->CancelPreviewActivateFonts({2, 8}, cancelled));
    // One answer per id asked for, in the same order: a request for 2 was found, none for 8.
    EXPECT_EQ((std::vector<bool>{true, false}), cancelled);
    ASSERT_EQ(0u, facade->CancelPreviewActivateFonts({}, cancelled));
    EXPECT_TRUE(cancelled.empty());
    EXPECT_EQ(3u, facade->GetPendingPreviewCount());
    // Its request is the older one for 2, which is still queued, so nothing has been reported to
    // it.
    EXPECT_TRUE(cancelledProxy->Finished().empty());

    facade->Release();
    ASSERT_TRUE(EventuallyTrue([&] { return facade->Handled().size() == 4; }));
    // The parked request 1 comes first, then the remaining 1, 2, 3 from the newest back.
    EXPECT_EQ((std::vector<TUInt32>{1, 3, 2, 1}), facade->Handled());

    // Cleared requests are told they stopped.
    boost::shared_ptr<RecordingTaskProxy> dropped = NewProxy();
    ASSERT_EQ(0u, facade->FontPreviewProcessQuitting());
    // The quitting mark is static and shared by the facades of the process, so it is cleared
    // before the next request is made.
    GFontManagerFacade::ClearQuittingGFontManagerFacade();
    ASSERT_EQ(GFontManagerFacade::kFontNotAvailableYet,
              facade->PreviewActivateFont(3, token, dropped, false, false, 2, kAcquireAssetHint_Preview));
    ASSERT_EQ(0u, facade->ClearAllPendingPreviews());
    // Checked without waiting: the proxy has been told by the time ClearAllPendingPreviews
    // returns.
    ASSERT_EQ(1u, dropped->Finished().size());
    std::string code;
    dropped->Finished()[0].GetErrorCode(code);
    EXPECT_EQ(GAgentConstants::kStrFault_taskStopped, code);
}

TEST_F(GFontManagerFacadePreviewTest, DesignActivationMakesARenamedCopyAndCountsHolders)
{
    TActivationToken token = 0;
    boost::shared_ptr<GCountdownFontNotifier> notifier;
    // Refused as long as design activation has not been enabled for this facade.
    EXPECT_EQ(CoreErrorCodes::kNotInitialized, mFontManager->DesignActivateFont(1, token, notifier, NewProxy(), false));
    ASSERT_EQ(0u, mFontManager->EnableDesignActivation());
    // Enabling twice is allowed and succeeds again.
    ASSERT_EQ(0u, mFontManager->EnableDesignActivation());

    ASSERT_EQ(0u, mFontManager->DesignActivateFont(1, token, notifier, NewProxy(), false));
    ASSERT_NE(0u, token);
    std::string copy;
    ASSERT_EQ(0u, GFontPreviewActivationManager::GetSharedInstance().GetActivatedFontFile(token, copy));
    EXPECT_NE(mFontPath, copy);
    EXPECT_TRUE(IsApplicationFont(copy));
    // The new family name is made from the token, so a token of 12 gives "Design 12". That keeps
    // the copy apart from the installed family.
    const std::string family = "Design " + std::to_string(token);
    EXPECT_EQ(1u, ApplicationFamilies().count(family));

    // The copy's names are the new family's; the original is untouched.
    std::vector<TByte> bytes;
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(copy), bytes));
    std::vector<TUInt32> offsets;
    bool collection = false;
    ASSERT_EQ(0u, GSfntReader::GetFaceOffsets(bytes.data(), bytes.size(), offsets, collection));
    SSfntFace face;
    // The first offset is the file's face; the name is read from the copy's bytes, independently
    // of fontconfig.
    ASSERT_EQ(0u, GSfntReader::ReadFace(bytes.data(), bytes.size(), offsets[0], face));
    EXPECT_EQ(family, face.strFamily);

    // A second holder; the first release keeps the copy, the second ends it.
    TActivationToken second = 0;
    // The second activation gets the same token and so makes no second copy.
    ASSERT_EQ(0u, mFontManager->DesignActivateFont(1, second, notifier, NewProxy(), false));
    EXPECT_EQ(token, second);
    TActivationToken stored = 0;
    TUInt32 holders = 0;
    ASSERT_EQ(0u, mFontManager->GetIsFontDesignActivated(1, stored, holders));
    EXPECT_EQ(token, stored);
    EXPECT_EQ(2u, holders);
    // Takes the holders from 2 to 1, so the copy must still exist.
    ASSERT_EQ(0u, mFontManager->DesignDeactivateFont(1, false));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(copy)));
    ASSERT_EQ(0u, mFontManager->DesignDeactivateFont(1, false));
    // The last release returns before the file and the family are gone, so both are polled for.
    EXPECT_TRUE(EventuallyTrue([&] { return !GFileSystem::OSDoesFileExist(GFileSystemSpec(copy)); }));
    EXPECT_TRUE(EventuallyTrue([&] { return ApplicationFamilies().count(family) == 0; }));
    ASSERT_EQ(0u, mFontManager->GetIsFontDesignActivated(1, stored, holders));
    EXPECT_EQ(0u, holders);
    // Nothing held: nothing happens.
    EXPECT_EQ(0u, mFontManager->DesignDeactivateFont(1, false));
}

TEST_F(GFontManagerFacadePreviewTest, DesignTableCountsReservationsAndTokens)
{
    ASSERT_EQ(0u, mFontManager->EnableDesignActivation());
    TActivationToken token = 0;
    TUInt32 holders = 0;
    // A completed activation's token on a font without an entry.
    ASSERT_EQ(0u, mFontManager->SetFontDesignActivated(5, 77, true));
    ASSERT_EQ(0u, mFontManager->GetIsFontDesignActivated(5, token, holders));
    EXPECT_EQ(77u, token);
    EXPECT_EQ(1u, holders);
    // Two reservations, then the token: the token adds no holder.
    ASSERT_EQ(0u, mFontManager->SetFontDesignActivated(6, 0, true));
    ASSERT_EQ(0u, mFontManager->SetFontDesignActivated(6, 0, true));
    ASSERT_EQ(0u, mFontManager->SetFontDesignActivated(6, 88, true));
    ASSERT_EQ(0u, mFontManager->GetIsFontDesignActivated(6, token, holders));
    EXPECT_EQ(88u, token);
    EXPECT_EQ(2u, holders);

    // Each font needs its own proxy; three ids with two proxies are refused as a whole.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              mFontManager->DesignActivateFonts({1, 2, 3}, {NewProxy(), NewProxy()}));
    // A change to this mode is accepted but takes no design holder for the face.
    EXPECT_EQ(0u, mFontManager->ProcessDesignActivationChange(1, kActivationMode_userTemporary));
    ASSERT_EQ(0u, mFontManager->GetIsFontDesignActivated(1, token, holders));
    EXPECT_EQ(0u, holders);
}

namespace
{
// Counts the compliance failures the client facade reports.
class ComplianceRecorder : public GOrchidraNotificationHandler
{
public:
    // Keeps one entry per call, so a failure reported twice would show as two ids.
    void HandleDesignActivationFailedComplianceCheck(const TUInt32& fontID) override { mFonts.push_back(fontID); }
    std::vector<TUInt32> mFonts;
};
}  // namespace

TEST_F(GFontManagerFacadePreviewTest, AfterTheAgentFetchedTheFilesThePreviewProxyActivatesTheFace)
{
    mAgent.Hold("acquireFontFaceAssets");
    boost::shared_ptr<RecordingTaskProxy> proxy = NewProxy();
    TActivationToken token = 0;
    ASSERT_EQ(GFontManagerFacade::kFontNotAvailableYet,
              mFontManager->PreviewActivateFont(2, token, proxy, false, kAcquireAssetHint_Preview));
    ASSERT_TRUE(mAgent.WaitForHeld("acquireFontFaceAssets", 1, 5000));
    GKVMessage held;
    ASSERT_TRUE(mAgent.TakeHeld("acquireFontFaceAssets", held));

    // The agent brings the file and answers.
    const std::string later = std::string(getenv("TMPDIR")) + "/later.ttf";
    std::vector<TByte> bytes;
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(kDejaVu), bytes));
    ASSERT_EQ(0u, GDurableFile::WriteFile(GFileSystemSpec(later), bytes));
    // File and database row must both be in place before the reply goes out, because the reply is
    // what sets off the activation.
    Exec("UPDATE AssetFile SET isReady = 1 WHERE id = 2;");
    GKVReplyMessage reply(held, CoreErrorCodes::kSuccess);
    ASSERT_EQ(0u, mAgent.SendReply(reply));
    ASSERT_TRUE(proxy->WaitFinished(1));
    std::string code;
    proxy->Finished()[0].GetErrorCode(code);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, code);
    unsigned long long reportedToken = 0;
    // The original call returned without a token, so the caller gets it from the finished message.
    ASSERT_EQ(0u, proxy->Finished()[0].GetErrorDataValue("activationToken", reportedToken));
    EXPECT_NE(0u, reportedToken);
    EXPECT_TRUE(IsApplicationFont(later));
}

TEST_F(GFontManagerFacadePreviewTest, DesignActivationFollowsTheAgentsActivationChanges)
{
    ASSERT_EQ(0u, mFontManager->EnableDesignActivation());
    GKVTree change;
    change.SetValueForKey(GValue(1u), "id");
    change.SetValueForKey(GValue(static_cast<int>(kActivationMode_designPluginAuto)), "activationMode");
    GKVTree data;
    // The change is copied into the list, so altering it later does not reach data already built;
    // the second notification has to build the list again.
    data.SetValueForKey(GValue(std::vector<GValue::TreePtr>{GValue::TreePtr(new GKVTree(change))}), "changed-fonts");
    // Posted again until the result is above zero, so the test does not go on after a post that
    // came to nothing.
    ASSERT_TRUE(EventuallyTrue([&] { return mAgent.PostNotification("notification.activation-change", &data) > 0; }));
    TActivationToken token = 0;
    TUInt32 holders = 0;
    // All three conditions are needed: a reservation alone already gives one holder, but its token
    // is still 0.
    ASSERT_TRUE(EventuallyTrue([&] {
        return mFontManager->GetIsFontDesignActivated(1, token, holders) == 0 && holders == 1 && token != 0;
    }));

    // Inactive again: the copy goes.
    std::string copy;
    // The path has to be asked for now, while the token is still valid, to be able to watch the
    // file disappear.
    ASSERT_EQ(0u, GFontPreviewActivationManager::GetSharedInstance().GetActivatedFontFile(token, copy));
    change.SetValueForKey(GValue(static_cast<int>(kActivationMode_inactive)), "activationMode");
    data.SetValueForKey(GValue(std::vector<GValue::TreePtr>{GValue::TreePtr(new GKVTree(change))}), "changed-fonts");
    mAgent.PostNotification("notification.activation-change", &data);
    EXPECT_TRUE(EventuallyTrue([&] { return !GFileSystem::OSDoesFileExist(GFileSystemSpec(copy)); }));
}

TEST_F(GFontManagerFacadePreviewTest, AComplianceFailureReleasesTheHolderAndIsReportedOnce)
{
    ASSERT_EQ(0u, mFontManager->EnableDesignActivation());
    boost::shared_ptr<ComplianceRecorder> recorder = boost::make_shared<ComplianceRecorder>();
    ASSERT_EQ(0u, mFacade->RegisterForNotifications(recorder));
    // A reservation without a token, which gives font 4 its one holder. It needs no row for the
    // face; the fixture has 1 to 3.
    ASSERT_EQ(0u, mFontManager->SetFontDesignActivated(4, 0, true));
    mFontManager->HandleDesignActivationCompleted(4, 0, 0x0500400c);
    // Read straight after the call without waiting, so the report must have been made before it
    // returned, and just once.
    EXPECT_EQ((std::vector<TUInt32>{4}), recorder->mFonts);
    TActivationToken token = 0;
    // Starts at 9, so the 0 below must have been written by the call.
    TUInt32 holders = 9;
    ASSERT_EQ(0u, mFontManager->GetIsFontDesignActivated(4, token, holders));
    EXPECT_EQ(0u, holders);
    mFacade->UnregisterForNotifications(recorder);
}
