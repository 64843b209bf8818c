/*
 * Checks the cache that activates fonts for previews: the code each request returns, the counting
 * of references, purging, deletion, cancelling and activations that end later. A fake bridge plays
 * the font service; its modes decide per font id whether an activation is ready, pending or
 * refused, and it counts activations and references. Purges and late ends are handled through the
 * main-thread queue, so tests call RunPending before they look at the outcome. A manager must be
 * closed with prepareToBeDeallocated, which also cancels its delayed work.
 */
#include <cstdio>
#include <fstream>
#include <thread>

#include "GFileSystemSpec.h"
#include "PreviewActivationManager.h"
#include "PreviewTestSupport.h"
#include "UiTestSupport.h"

namespace
{
typedef PreviewActivationManager PAM;

class PreviewActivationManagerTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // The settings belong to the class, not to one manager, so they are put back before the
        // manager is created. The thresholds the tests below count on are the built-in ones.
        PAM::resetSettings();
        mBridge = std::make_shared<FakePreviewBridge>();
        mManager = PAM::create(mBridge);
    }
    void TearDown() override
    {
        // Close down while the base class still provides the main thread, and only then let the
        // manager go. Some tests have closed it already, so a second call must do no harm.
        mManager->prepareToBeDeallocated();
        mManager.reset();
        UiServicesTest::TearDown();
    }

    // n fonts activated at once, each referenced once, ids from first.
    std::vector<std::shared_ptr<FontProxy>> Activate(TUInt32 first, size_t n)
    {
        std::vector<std::shared_ptr<FontProxy>> fonts;
        for (size_t i = 0; i < n; ++i)
        {
            fonts.push_back(MakeFont(first + static_cast<TUInt32>(i)));
            // EXPECT is used because the ASSERT macros of GoogleTest return without a value and so
            // do not compile in a function that returns one.
            DrawableFont::TPtr font;
            EXPECT_EQ(0, mManager->activateForPreviewFromFontProxy(fonts.back(), 12, &font));
        }
        return fonts;
    }
    // Every font the cache holds has exactly one SDK reference; no other has any.
    void ExpectReferencesBalanced(const std::vector<TUInt32>& ids)
    {
        for (TUInt32 id : ids)
            EXPECT_EQ(mManager->activatedInfo(id) ? 1 : 0, mBridge->References(id)) << "font " << id;
    }

    std::shared_ptr<FakePreviewBridge> mBridge;
    std::shared_ptr<PAM> mManager;
};

// Each value is judged alone, and one outside its range falls back to its own built-in value. The
// maximum accepts 11 to 2000 and the other three 6 to 2000. In the row with a maximum of 10, only
// that one returns to 275, and the three values of 2000 are kept.
TEST_F(PreviewActivationManagerTest, SettingsOutsideTheirRangeKeepTheBuiltInValues)
{
    struct SCase
    {
        const char* name;
        TSInt64 values[4];
        TUInt32 expected[4];
    };
    const SCase cases[] = {
        {"unset", {0, 0, 0, 0}, {275, 200, 50, 265}},
        {"too small", {5, 5, 5, 5}, {275, 200, 50, 265}},
        {"too large", {2001, 2001, 2001, 2001}, {275, 200, 50, 265}},
        {"lowest accepted", {11, 6, 6, 6}, {11, 6, 6, 6}},
        {"maximum of 10", {10, 2000, 2000, 2000}, {275, 2000, 2000, 2000}},
        {"negative", {-3, -3, -3, -3}, {275, 200, 50, 265}},
    };
    for (const SCase& c : cases)
    {
        const PAM::SSettings s = PAM::settingsFromValues(c.values[0], c.values[1], c.values[2], c.values[3]);
        EXPECT_EQ(c.expected[0], s.cacheMax) << c.name;
        EXPECT_EQ(c.expected[1], s.softTrigger) << c.name;
        EXPECT_EQ(c.expected[2], s.minToRunPurge) << c.name;
        EXPECT_EQ(c.expected[3], s.purgeTo) << c.name;
    }
}

// The codes checked here are 0 for a ready font, 1 for no font or no identifier, 3 for pending, 4
// for a font that was activated but cannot be used, 5 for missing, 7 for refused or closed down
// and 9 for a Mac resource-fork font. Code 4 must come with the reference given back. Code 9 is
// decided before the cache is consulted, since it is also returned for a font that is already
// activated.
TEST_F(PreviewActivationManagerTest, RequestPathAnswersEachCode)
{
    // A font file cut short: the SDK activates it, no face can be opened.
    const std::string truncated = ::testing::TempDir() + "preview-truncated.ttf";
    {
        std::ifstream in(PreviewFonts::kDejaVuSans, std::ios::binary);
        std::string head(200, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(truncated, std::ios::binary) << head;
    }
    struct SCase
    {
        const char* name;
        // A std::function and not a plain function pointer, because the cases with the truncated
        // file capture its path.
        std::function<std::shared_ptr<FontProxy>(FakePreviewBridge&, PAM&)> setup;
        int requests;
        TSInt32 expected;
        bool withFont;
        int activations;
        // References still held at the bridge after the last request, read before close-down.
        // Three requests for the truncated file make three activations and still leave 0, as each
        // failure returns its own reference.
        int referencesAfter;
    };
    const SCase cases[] = {
        {"no font", [](FakePreviewBridge&, PAM&) { return nullptr; }, 1, 1, false, 0, 0},
        {"no identifier", [](FakePreviewBridge&, PAM&) { return MakeFont(0); }, 1, 1, false, 0, 0},
        {"Mac resource-fork font",
         [](FakePreviewBridge&, PAM&)
         {
             auto f = MakeFont(10);
             f->setFontPlatformType(0);
             return f;
         },
         1, 9, false, 0, 0},
        {"Mac resource-fork font though cached",
         [](FakePreviewBridge&, PAM& m)
         {
             auto f = MakeFont(10);
             m.activateForPreviewFromFontProxy(f, 12, nullptr);
             f->setFontPlatformType(0);
             return f;
         },
         1, 9, false, 1, 1},
        {"PFB Type 1 font, stored as made for Windows",
         [](FakePreviewBridge&, PAM&)
         {
             auto f = MakeFont(10);
             f->setFontPlatformType(1);
             return f;
         },
         1, 0, true, 1, 1},
        {"missing font",
         [](FakePreviewBridge&, PAM&)
         {
             auto f = MakeFont(10);
             f->setActivationMode(FontProxy::kActivationMode_missing);
             return f;
         },
         1, 5, false, 0, 0},
        {"refused",
         [](FakePreviewBridge& b, PAM&)
         {
             b.modes[10] = FakePreviewBridge::kMode_Refused;
             return MakeFont(10);
         },
         1, 7, false, 1, 0},
        {"ready", [](FakePreviewBridge&, PAM&) { return MakeFont(10); }, 1, 0, true, 1, 1},
        {"ready twice activates once", [](FakePreviewBridge&, PAM&) { return MakeFont(10); }, 2, 0, true, 1, 1},
        {"pending",
         [](FakePreviewBridge& b, PAM&)
         {
             b.modes[10] = FakePreviewBridge::kMode_Pending;
             return MakeFont(10);
         },
         1, 3, false, 1, 0},
        {"pending twice activates once",
         [](FakePreviewBridge& b, PAM&)
         {
             b.modes[10] = FakePreviewBridge::kMode_Pending;
             return MakeFont(10);
         },
         2, 3, false, 1, 0},
        {"closed down",
         [](FakePreviewBridge&, PAM& m)
         {
             m.prepareToBeDeallocated();
             return MakeFont(10);
         },
         1, 7, false, 0, 0},
        {"truncated file gives its reference back",
         [&](FakePreviewBridge& b, PAM&)
         {
             b.files[10] = truncated;
             return MakeFont(10);
         },
         1, 4, false, 1, 0},
        {"truncated file asked again stays balanced",
         [&](FakePreviewBridge& b, PAM&)
         {
             b.files[10] = truncated;
             return MakeFont(10);
         },
         3, 4, false, 3, 0},
        {"web font with web fonts off",
         [](FakePreviewBridge& b, PAM&)
         {
             b.webFonts = false;
             auto f = MakeFont(10);
             f->setLocationType(10);
             return f;
         },
         1, 4, false, 1, 0},
    };
    for (const SCase& c : cases)
    {
        // A new bridge and manager for each case, so that counts start at 0 and font 10 is never
        // left over from the case before.
        auto bridge = std::make_shared<FakePreviewBridge>();
        auto manager = PAM::create(bridge);
        const std::shared_ptr<FontProxy> font = c.setup(*bridge, *manager);
        TSInt32 code = -1;
        DrawableFont::TPtr drawable;
        for (int i = 0; i < c.requests; ++i)
            code = manager->activateForPreviewFromFontProxy(font, 12, &drawable);
        EXPECT_EQ(c.expected, code) << c.name;
        EXPECT_EQ(c.withFont, drawable != nullptr) << c.name;
        EXPECT_EQ(c.activations, bridge->activations) << c.name;
        EXPECT_EQ(c.referencesAfter, bridge->References(10)) << c.name;
        // In the closed-down case this is the second close of the same manager.
        manager->prepareToBeDeallocated();
    }
    std::remove(truncated.c_str());
}

TEST_F(PreviewActivationManagerTest, ARecordWithoutTokenIsDroppedAndTheNextRequestActivatesAgain)
{
    auto font = MakeFont(10);
    ASSERT_EQ(0, mManager->activateForPreviewFromFontProxy(font, 12, nullptr));
    // Clearing the token makes the cached record useless. The next request answers 2 and removes
    // it instead of activating at once, and only the request after that activates again, which
    // makes two activations in all.
    mManager->activatedInfo(10)->setActivationToken(0);
    EXPECT_EQ(2, mManager->activateForPreviewFromFontProxy(font, 12, nullptr));
    EXPECT_EQ(0u, mManager->activatedCount());
    EXPECT_EQ(0, mManager->activateForPreviewFromFontProxy(font, 12, nullptr));
    EXPECT_EQ(2, mBridge->activations);
}

// One activation serves every size of a font. The record keeps the font built last, so asking for
// 30 after 12 replaces it, while the caller's 12-point font stays as it was. Each of the three
// requests counts as a reference on the record, although the bridge is asked only once.
TEST_F(PreviewActivationManagerTest, ANewSizeRebuildsTheFontAndCountsAReference)
{
    auto font = MakeFont(10);
    DrawableFont::TPtr at12, at30, again30;
    ASSERT_EQ(0, mManager->activateForPreviewFromFontProxy(font, 12, &at12));
    ASSERT_EQ(0, mManager->activateForPreviewFromFontProxy(font, 30, &at30));
    ASSERT_EQ(0, mManager->activateForPreviewFromFontProxy(font, 30, &again30));
    EXPECT_EQ(12, at12->GetPointSize());
    EXPECT_EQ(30, at30->GetPointSize());
    EXPECT_EQ(at30, again30) << "the same size reuses the record's font";
    EXPECT_EQ(at30, mManager->activatedInfo(10)->font());
    EXPECT_EQ(3, mManager->activatedInfo(10)->refCount());
    EXPECT_EQ(1, mBridge->activations);
    // The immediate path also filled the item's coverage.
    ASSERT_TRUE(font->coveredCharacterSet());
    EXPECT_TRUE(font->coveredCharacterSet()->IsMember('A'));
}

// With the built-in settings a purge has two stages, each taking 3 fonts here. Stage 1 runs when
// more than 200 fonts are unreferenced, stage 2 when more than 275 are activated. 276 fonts with
// 250 unreferenced trigger both, so 6 go. 276 referenced fonts trigger stage 2 alone, which shows
// that a reference does not protect a font from it, while a glyph-window hold does.
TEST_F(PreviewActivationManagerTest, PurgeDeactivatesByThresholds)
{
    struct SCase
    {
        const char* name;
        size_t activated;
        size_t unreferenced;  // the oldest ones are given back
        size_t heldOldest;    // glyph-window holds on the oldest referenced ones
        size_t expectedDeactivated;
        // A re-check is expected where over 200 fonts stay unreferenced, 250 less at most 6. It is
        // not expected after 201 less 3, which is 198.
        bool expectRecheck;
    };
    const SCase cases[] = {
        {"276 with 250 unreferenced: 3 in stage 1, 3 in stage 2", 276, 250, 0, 6, true},
        {"276 all referenced: stage 2 only, skipping held fonts", 276, 0, 10, 3, false},
        {"201 unreferenced: stage 1 only", 201, 201, 0, 3, false},
        {"below the limits: nothing queued", 150, 150, 0, 0, false},
    };
    for (const SCase& c : cases)
    {
        auto bridge = std::make_shared<FakePreviewBridge>();
        auto manager = PAM::create(bridge);
        std::vector<std::shared_ptr<FontProxy>> fonts;
        for (size_t i = 0; i < c.activated; ++i)
        {
            fonts.push_back(MakeFont(static_cast<TUInt32>(1000 + i)));
            ASSERT_EQ(0, manager->activateForPreviewFromFontProxy(fonts.back(), 12, nullptr));
        }
        for (size_t i = 0; i < c.unreferenced; ++i)
            manager->deactivatePreviewFontFromFontProxy(fonts[i]);
        for (size_t i = c.unreferenced; i < c.unreferenced + c.heldOldest; ++i)
            manager->retainGlyphWindowFont(fonts[i]);
        // Requests and releases only queue the purge; it runs here.
        mMainThread->RunPending();
        EXPECT_EQ(c.expectedDeactivated, bridge->deactivated.size()) << c.name;
        EXPECT_EQ(c.activated - c.expectedDeactivated, manager->activatedCount()) << c.name;
        for (TUInt32 id : bridge->deactivated)
        {
            const size_t index = id - 1000;
            // Held fonts have the indexes from unreferenced up to unreferenced + heldOldest, and
            // none of them may have been deactivated. In the second case these are 0 to 9.
            EXPECT_TRUE(index >= c.unreferenced + c.heldOldest || index < c.unreferenced)
                << c.name << ": held font " << id << " deactivated";
        }
        EXPECT_EQ(c.expectRecheck, mMainThread->GetMsUntilNextDelayed() >= 0) << c.name;
        if (c.expectRecheck)
        {
            EXPECT_LE(mMainThread->GetMsUntilNextDelayed(), 150) << c.name;
        }
        manager->prepareToBeDeallocated();
        // -1 means that no delayed task is left. A re-check still queued after close-down would
        // run against a closed manager.
        EXPECT_EQ(-1, mMainThread->GetMsUntilNextDelayed()) << c.name << ": close-down cancels the re-check";
    }
}

// Fonts 1000 to 1002 were given back first and would be the first to go. Requesting and releasing
// them again moves them to the end, so stage 1 must start at 1003. Only the first three entries
// are compared, because stage 2 adds its own after them.
TEST_F(PreviewActivationManagerTest, StageOneTakesTheLeastRecentlyUsed)
{
    auto fonts = Activate(1000, 276);
    for (size_t i = 0; i < 250; ++i)
        mManager->deactivatePreviewFontFromFontProxy(fonts[i]);
    // Using the oldest three again makes them the most recent.
    for (size_t i = 0; i < 3; ++i)
    {
        mManager->activateForPreviewFromFontProxy(fonts[i], 12, nullptr);
        mManager->deactivatePreviewFontFromFontProxy(fonts[i]);
    }
    mMainThread->RunPending();
    ASSERT_GE(mBridge->deactivated.size(), 3u);
    EXPECT_EQ((std::vector<TUInt32>{1003, 1004, 1005}),
              std::vector<TUInt32>(mBridge->deactivated.begin(), mBridge->deactivated.begin() + 3));
}

// Releasing 280 fonts passes the limit of 200 many times before the queue runs, yet one purge
// notification is expected.
TEST_F(PreviewActivationManagerTest, ManyTriggersInOnePassGiveOnePurge)
{
    auto purges = Observe(PAM::kPreviewActivationManagerPurgeNotification);
    auto fonts = Activate(1000, 280);
    for (const auto& font : fonts)
        mManager->deactivatePreviewFontFromFontProxy(font);
    mMainThread->RunPending();
    EXPECT_EQ(1u, purges->size());
}

// Mixes the ways a font can leave the cache. 260 fonts are given back and purged in rounds, then
// two of the 20 still referenced ones, 1270 and 1275, are deleted. Whatever the purges picked,
// manager and bridge must agree on each font.
TEST_F(PreviewActivationManagerTest, ReferencesStayBalancedThroughPurgesAndDeletes)
{
    auto fonts = Activate(1000, 280);
    for (size_t i = 0; i < 260; ++i)
        mManager->deactivatePreviewFontFromFontProxy(fonts[i]);
    for (int round = 0; round < 5; ++round)
    {
        // 200 ms is longer than the 150 ms within which a re-check is due, so each round lets a
        // waiting re-check run.
        mMainThread->Advance(200);
        mMainThread->RunPending();
    }
    GNotification deleted;
    deleted.name = PAM::kNotification_FontsDeleted;
    deleted.sender = mBridge.get();
    deleted.userInfo = GDictionary::Make();
    deleted.userInfo->Set(PAM::kFontsDeletedNotificationKey,
                          GDictValue::Array({GDictValue::UInt32(1270), GDictValue::UInt32(1275)}));
    GNotificationCenter::Default().Post(deleted);
    std::vector<TUInt32> ids;
    for (const auto& font : fonts)
        ids.push_back(font->coreAgentID());
    ExpectReferencesBalanced(ids);
    EXPECT_LE(mManager->activatedCount(), 275u);
    mManager->prepareToBeDeallocated();
    EXPECT_EQ(1, mBridge->quits);
}

// Covers the four states a deleted font can be in: referenced, unreferenced, pending and
// stoppable, pending and not stoppable. The first three are dropped at once. The fourth leaves the
// pending list but is remembered as a pending delete, so that its late end can be recognised and
// thrown away.
TEST_F(PreviewActivationManagerTest, DeletingFontsDropsActivatedAndPendingOnes)
{
    auto aboutTo = Observe(PAM::kPreviewActivationManager_AboutToDeactivateFont);
    auto completed = Observe(PAM::kPreviewActivationManager_AsyncActivateCompleted);
    mBridge->modes[20] = mBridge->modes[21] = FakePreviewBridge::kMode_Pending;
    mBridge->stoppable[20] = true;  // 21's stop request fails
    auto referenced = MakeFont(10), unreferenced = MakeFont(11), stops = MakeFont(20), doesNotStop = MakeFont(21);
    mManager->activateForPreviewFromFontProxy(referenced, 12, nullptr);
    mManager->activateForPreviewFromFontProxy(unreferenced, 12, nullptr);
    mManager->deactivatePreviewFontFromFontProxy(unreferenced);
    EXPECT_EQ(3, mManager->activateForPreviewFromFontProxy(stops, 12, nullptr));
    EXPECT_EQ(3, mManager->activateForPreviewFromFontProxy(doesNotStop, 12, nullptr));

    GNotification deleted;
    deleted.name = PAM::kNotification_FontsDeleted;
    deleted.sender = mBridge.get();
    deleted.userInfo = GDictionary::Make();
    deleted.userInfo->Set(PAM::kFontsDeletedNotificationKey,
                          GDictValue::Array({GDictValue::UInt32(10), GDictValue::UInt32(11), GDictValue::UInt32(20),
                                             GDictValue::UInt32(21)}));
    GNotificationCenter::Default().Post(deleted);
    EXPECT_EQ(0u, mManager->activatedCount());
    EXPECT_EQ(0u, mManager->pendingCount());
    EXPECT_EQ(1u, mManager->pendingDeleteCount());
    ASSERT_EQ(1u, aboutTo->size()) << "only the referenced font is announced";
    EXPECT_EQ(referenced, *(*aboutTo)[0].userInfo->Get("FontProxy")->GetObjectAs<std::shared_ptr<FontProxy>>());
    // The unreferenced font must leave this count as well, or the purge would go on counting a
    // font that is gone.
    EXPECT_EQ(0u, mManager->numberOfZeroRefEntries());

    // The success that still arrives for the font that did not stop is discarded.
    const auto late = mBridge->pendingRecords[21];
    // The success arrives after the deletion. It must clear the remembered delete without bringing
    // the font back into the cache or announcing it.
    late->taskFinishedAsync(mBridge->SuccessEnd(21));
    mMainThread->RunPending();
    EXPECT_EQ(0u, mManager->pendingDeleteCount());
    EXPECT_EQ(0u, mManager->activatedCount());
    EXPECT_TRUE(completed->empty());
}

// Only fonts whose cancel the bridge accepts leave the pending list. Font 31 stays, so asking for
// it again answers 3 and joins the running activation: the count remains at the 3 from the first
// requests.
TEST_F(PreviewActivationManagerTest, CancelsAnsweredNoStayPending)
{
    for (TUInt32 id : {30u, 31u, 32u})
        mBridge->modes[id] = FakePreviewBridge::kMode_Pending;
    mBridge->cancellable[30] = mBridge->cancellable[32] = true;
    std::vector<std::shared_ptr<FontProxy>> fonts{MakeFont(30), MakeFont(31), MakeFont(32)};
    for (const auto& font : fonts)
        ASSERT_EQ(3, mManager->activateForPreviewFromFontProxy(font, 12, nullptr));
    mManager->cancelPendingPreviewActivationForFonts(fonts);
    EXPECT_FALSE(mManager->pendingInfo(30));
    EXPECT_TRUE(mManager->pendingInfo(31));
    EXPECT_FALSE(mManager->pendingInfo(32));
    EXPECT_EQ(3, mManager->activateForPreviewFromFontProxy(fonts[1], 12, nullptr));
    EXPECT_EQ(3, mBridge->activations);
}

// A pending activation ends through its record, and the manager then posts a completion. Success
// carries the font in the size first asked for, 18 here. A failure carries an error code instead,
// and a stopped task or an end without status posts nothing.
TEST_F(PreviewActivationManagerTest, PendingEndsReportSuccessAndFailure)
{
    auto completed = Observe(PAM::kPreviewActivationManager_AsyncActivateCompleted);
    struct SCase
    {
        const char* name;
        std::function<GDictionaryPtr(FakePreviewBridge&)> end;
        bool webFontsOff;
        bool expectNotice;
        bool expectFont;
        // A font that became ready later is cached without a reference, since its request got code
        // 3 and no font. That is why the zero-reference count below is 1 whenever the font is
        // cached.
        bool expectCached;
        const char* errorCode;
    };
    const SCase cases[] = {
        {"success", [](FakePreviewBridge& b) { return b.SuccessEnd(40); }, false, true, true, true, nullptr},
        {"failure with module error",
         [](FakePreviewBridge&) { return FakePreviewBridge::FailureEnd("fault.notFound", 0x1234u); }, false, true,
         false, false, "4660"},
        {"stopped task reports nothing",
         [](FakePreviewBridge&) { return FakePreviewBridge::FailureEnd(PreviewActivationInfo::kStatusStopped); }, false,
         false, false, false, nullptr},
        {"no status reports nothing", [](FakePreviewBridge&) { return GDictionary::Make(); }, false, false, false,
         false, nullptr},
        {"success while web fonts went off posts the failure form",
         [](FakePreviewBridge& b) { return b.SuccessEnd(40); }, true, true, false, true, nullptr},
    };
    for (const SCase& c : cases)
    {
        // Notifications go through the shared center, so posts of the previous case would still be
        // in the record.
        completed->clear();
        auto bridge = std::make_shared<FakePreviewBridge>();
        auto manager = PAM::create(bridge);
        bridge->modes[40] = FakePreviewBridge::kMode_Pending;
        auto font = MakeFont(40);
        font->setLocationType(10);
        ASSERT_EQ(3, manager->activateForPreviewFromFontProxy(font, 18, nullptr)) << c.name;
        // Changed only after the request has gone pending, so the switch takes effect between the
        // start and the end of the activation. The font is then cached, but the notice carries no
        // font object.
        bridge->webFonts = !c.webFontsOff;
        bridge->pendingRecords[40]->taskFinishedAsync(c.end(*bridge));
        mMainThread->RunPending();
        ASSERT_EQ(c.expectNotice ? 1u : 0u, completed->size()) << c.name;
        if (c.expectNotice)
        {
            const GDictionaryPtr info = (*completed)[0].userInfo;
            EXPECT_EQ(c.expectFont, info->Contains("NSFontObj")) << c.name;
            if (c.errorCode != nullptr)
            {
                EXPECT_EQ(std::stoul(c.errorCode), info->GetUInt32("ErrorCode")) << c.name;
            }
            if (c.expectFont)
            {
                EXPECT_EQ(18, (*info->Get("NSFontObj")->GetObjectAs<DrawableFont::TPtr>())->GetPointSize());
            }
        }
        EXPECT_EQ(c.expectCached, manager->activatedInfo(40) != nullptr) << c.name;
        EXPECT_EQ(c.expectCached ? 1u : 0u, manager->numberOfZeroRefEntries()) << c.name;
        manager->prepareToBeDeallocated();
    }
}

// The activation may end on another thread while the request that started it is still running,
// before the manager listens for the end. Such an end must be kept and delivered later. One run
// seldom meets that moment, hence 10000 rounds.
TEST_F(PreviewActivationManagerTest, AnEndBeforeTheCacheAttachesIsReplayed)
{
    auto completed = Observe(PAM::kPreviewActivationManager_AsyncActivateCompleted);
    const auto coverage = std::make_shared<const GCharacterSet>(std::vector<GCharacterSet::TRange>{{'A', 'Z'}});
    std::thread racer;
    // Called by the bridge while the request is in progress. The end is built here, before the
    // thread starts, so the thread touches only the record. It captures both pointers by value,
    // which keeps them alive until it is done.
    mBridge->onPending = [&](const std::shared_ptr<PreviewActivationInfo>& info)
    {
        const GDictionaryPtr end = mBridge->SuccessEnd(info->fontProxy()->coreAgentID());
        racer = std::thread([info, end] { info->taskFinishedAsync(end); });
    };
    const int kRounds = 10000;
    int lost = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        const TUInt32 id = 100 + static_cast<TUInt32>(round);
        mBridge->modes[id] = FakePreviewBridge::kMode_Pending;
        auto font = MakeFont(id);
        font->setCoveredCharacterSet(coverage);
        EXPECT_EQ(3, mManager->activateForPreviewFromFontProxy(font, 12, nullptr));
        // The thread must be joined in each round, as assigning to a std::thread that is still
        // joinable ends the program. Joining before RunPending also makes sure that the end has
        // been delivered.
        racer.join();
        mMainThread->RunPending();
        if (!mManager->activatedInfo(id))
            ++lost;
        // Emptying the cache in each round keeps it far below the purge limits, so a font missing
        // above was lost in the race and not purged.
        mManager->forceDeactivatePreviewFontFromFontProxy(font);
        mBridge->pendingRecords.erase(id);
    }
    mMainThread->RunPending();
    EXPECT_EQ(0, lost);
    // Exactly one notice per round: fewer would mean a lost end, more an end delivered twice.
    EXPECT_EQ(static_cast<size_t>(kRounds), completed->size());
}
}  // namespace
