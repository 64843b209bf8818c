/*
 * Runs the preview caches against the real activation manager over a fake bridge, and checks that
 * font references are counted out and given back. A test registers a font with the bridge, asks
 * the cache for its entry, and compares the manager's reference count before and after a change, a
 * purge, a copy or a removal. Other cases follow pending activations through their completion
 * notification, the merging of displayed lists, drags, and the colour and place of drawn text. The
 * hosts belong to the fixture and are passed to the caches by address, so a cache has to go before
 * its fixture does.
 */
#include "FontPreviewCell.h"
#include "FontPreviewLayoutCache.h"
#include "FontPreviewsDataSourceCache.h"
#include "GlyphResources.h"
#include "PreviewActivationInfo.h"
#include "PreviewActivationManager.h"
#include "PreviewListTestSupport.h"
#include "PreviewTestSupport.h"
#include "UiTestSupport.h"

namespace
{
typedef FontPreviewLayoutCache FPLC;

// The main window as the caches see it: the real activation cache over the
// counting fake bridge, and fixed colours.
class CacheHost : public IPreviewLayoutCacheHost
{
public:
    // Shared with the tests, which read reference counts from this same manager. It has to be set
    // before a cache asks for a font.
    std::shared_ptr<PreviewActivationManager> manager;
    std::shared_ptr<PreviewActivationManager> previewActivationManager() override { return manager; }
    std::vector<std::string> alternativePreviews() override { return {}; }
    SColorComponents previewBackgroundColor() override { return {1, 1, 1, 1}; }
    SColorComponents previewForegroundColor() override { return {0.2, 0.2, 0.2, 1}; }
    SColorComponents previewSelectedBackgroundColor() override { return {0, 0, 0.8, 1}; }
    // Kept different from previewSelectedBackgroundColor, because the drawing test expects black
    // text on this highlight and white on the other.
    SColorComponents selectedControlColor() override { return {0.7, 0.8, 1, 1}; }
};

// Takes the place of the window in drags. It counts encodings and records exports, so a test can
// tell when the cache does the work and with which fonts.
class RecordingDragHost : public IPreviewDragHost
{
public:
    int encodes = 0;
    std::vector<std::vector<TUInt32>> exports;
    std::vector<std::string> destinations;
    void writeFontTypesToPasteboard(IListPasteboard& pasteboard, IListPasteboardOwner* owner) override
    {
        // Only the type is promised here. The identifiers follow later, when the pasteboard asks
        // the owner for them.
        pasteboard.declareTypes({FontPreviewsDataSourceCache::kFontsDragType}, owner);
    }
    std::string encodeDraggedFontIDs(const std::vector<TUInt32>& fontIDs) override
    {
        ++encodes;
        std::string text;
        for (TUInt32 id : fontIDs)
            text += std::to_string(id) + ",";
        return text;
    }
    // A number used nowhere else in the fixture, so exportThings can check that the cache passed
    // on this workgroup.
    TUInt32 currentOrSmartSearchWorkgroupID() override { return 42; }
    void exportThings(const std::vector<TUInt32>& fontIDs, const std::string& destination, TUInt32 workgroupID,
                      bool ignoreUnavailable) override
    {
        EXPECT_EQ(42u, workgroupID);
        EXPECT_FALSE(ignoreUnavailable);
        exports.push_back(fontIDs);
        destinations.push_back(destination);
    }
};

class PreviewLayoutCacheTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        PreviewResources::SetFolder(FM_UI_RESOURCES);
        // Settings are reset before the manager is created, so it starts from the same state in
        // each test.
        PreviewActivationManager::resetSettings();
        mBridge = std::make_shared<FakePreviewBridge>();
        mHost.manager = PreviewActivationManager::create(mBridge);
        // Gives the line mode a default text. A cache whose own text is empty falls back to it, as
        // the settings test expects.
        mStrings->Set(GLocalizedStrings::kDefaultTable, FPLC::kPreviewTypeLineTextKey, "The quick brown fox");
    }
    void TearDown() override
    {
        // The manager is told to wind down before its pointer is dropped, and both happen while
        // the base fixture's services still exist.
        mHost.manager->prepareToBeDeallocated();
        mHost.manager.reset();
        UiServicesTest::TearDown();
    }
    // Registers the file and the way the bridge will answer before the font is made, so a request
    // for the identifier finds both. Immediate fonts are ready within the request, while pending
    // ones wait for a completion.
    std::shared_ptr<FontProxy> Font(TUInt32 id, FakePreviewBridge::EMode mode = FakePreviewBridge::kMode_Immediate)
    {
        mBridge->files[id] = PreviewFonts::kDejaVuSans;
        mBridge->modes[id] = mode;
        return MakeFont(id);
    }
    // The references the activation cache has handed out for the font.
    TSInt32 References(TUInt32 id)
    {
        const std::shared_ptr<PreviewActivationInfo> info = mHost.manager->activatedInfo(id);
        // A font the manager doesn't know counts as 0, so never activated and fully given back
        // look the same to a test.
        return info ? info->refCount() : 0;
    }
    // Sets width, size, mode and text before an entry exists, so the set-up itself has nothing to
    // rebuild or purge.
    std::unique_ptr<FontPreviewsDataSourceCache> MakeDataSource()
    {
        auto cache = std::make_unique<FontPreviewsDataSourceCache>(&mHost, &mDragHost);
        cache->setPreviewPaneWidth(400);
        cache->setPreviewTextSize(24);
        cache->setPreviewMode(FontPreviewCachedInfo::kPreviewMode_TypeLine);
        cache->setPreviewText("Hamburgefonstiv");
        return cache;
    }

    std::shared_ptr<FakePreviewBridge> mBridge;
    CacheHost mHost;
    RecordingDragHost mDragHost;
};

TEST_F(PreviewLayoutCacheTest, SettingsReachEveryEntry)
{
    struct SCase
    {
        const char* name;
        void (*change)(FPLC&);
        bool rebuilt;  // the row height must be measured again
        // A purge goes further than a rebuild: the entry also drops its font and gives its
        // reference back. In this table a purge comes with a rebuild, but a new text rebuilds
        // without purging.
        bool purged;
        std::string text;
    };
    // Setting the same text again still clears the measured height. Going offline purges while
    // going online leaves entries alone, and with two entries a limit of 0 empties both while a
    // limit of 1 touches neither.
    const SCase cases[] = {
        {"the same text again", [](FPLC& c) { c.setPreviewText("Hamburgefonstiv"); }, true, false, "Hamburgefonstiv"},
        {"an empty text", [](FPLC& c) { c.setPreviewText(""); }, true, false, "The quick brown fox"},
        {"the mode alone", [](FPLC& c) { c.setPreviewMode(1); }, false, false, "Hamburgefonstiv"},
        {"the size", [](FPLC& c) { c.setPreviewTextSize(30); }, true, true, "Hamburgefonstiv"},
        {"going offline", [](FPLC& c) { c.onlineStateChanged(false); }, true, true, "Hamburgefonstiv"},
        {"going online", [](FPLC& c) { c.onlineStateChanged(true); }, false, false, "Hamburgefonstiv"},
        {"purging to 0", [](FPLC& c) { c.purgeLayoutInfoUntilTotalIs(0); }, true, true, "Hamburgefonstiv"},
        {"purging to 1", [](FPLC& c) { c.purgeLayoutInfoUntilTotalIs(1); }, false, false, "Hamburgefonstiv"},
    };
    for (const SCase& c : cases)
    {
        auto cache = MakeDataSource();
        std::vector<std::shared_ptr<FontProxy>> fonts = {Font(1), Font(2)};
        // Makes sure a height was measured first. rowHeightNoGenerate only reads the stored value,
        // so without this check a height of 0 afterwards would prove nothing.
        for (const auto& font : fonts)
            ASSERT_GT(cache->getCachedInfoForFontProxy(font, true)->rowHeightNoGenerate(), 0) << c.name;
        c.change(*cache);
        EXPECT_EQ(c.text, cache->previewText()) << c.name;
        for (const auto& font : fonts)
        {
            // The entry itself has to outlive the change. A purge empties its contents but doesn't
            // take it out of the cache.
            FontPreviewCachedInfo* entry = cache->infoForID(font->coreAgentID());
            EXPECT_EQ(c.rebuilt, entry->rowHeightNoGenerate() == 0) << c.name;
            EXPECT_EQ(c.purged, entry->cachedNSFont() == nullptr) << c.name;
            EXPECT_EQ(c.purged ? 0 : 1, References(font->coreAgentID())) << c.name << ": purges give fonts back";
        }
    }
}

TEST_F(PreviewLayoutCacheTest, AsynchronousEndsMarkPurgeAndAnnounceTheEntry)
{
    // Observing starts before the cache exists, so no announcement can slip past the counts below.
    const auto posts = Observe(FPLC::kFontPreviewLayoutCachePreviewActivationCompletedNotification);
    auto cache = MakeDataSource();
    const auto font = Font(5, FakePreviewBridge::kMode_Pending);
    // The pointer is used to the end of the test, which relies on both completions updating this
    // entry in place.
    FontPreviewCachedInfo* entry = cache->getCachedInfoForFontProxy(font, true);
    EXPECT_EQ(3, entry->lastFontRequestStatus());
    EXPECT_FALSE(cache->drawPreviewForFont(font, {0, 0, 400, 40}, std::nullopt, true)) << "suppressed placeholder";
    EXPECT_TRUE(cache->drawPreviewForFont(font, {0, 0, 400, 40}, std::nullopt, false)) << "the placeholder text";
    // The two draws above don't add a second request: the font is listed as pending once.
    EXPECT_EQ(std::unordered_set<TUInt32>{5}, cache->pendingFontIDs());

    // The success comes first, so the second pass also shows that a later failure replaces a ready
    // status: 0 becomes 4.
    for (const bool succeeds : {true, false})
    {
        posts->clear();
        GNotification end;
        end.name = PreviewActivationManager::kPreviewActivationManager_AsyncActivateCompleted;
        // Posted in the manager's name, as the real completion would be, with the font in the user
        // info to tell the cache which entry is meant.
        end.sender = mHost.manager.get();
        end.userInfo = GDictionary::Make();
        end.userInfo->Set(PreviewActivationManager::kPreviewActivationManager_UserInfo_FontProxyKey,
                          GDictValue::Object(font));
        // The presence of this key marks the success, not what it holds: the pointer here is
        // default-constructed, and the status still becomes 0. Without the key the entry ends at
        // 4.
        if (succeeds)
            end.userInfo->Set(PreviewActivationManager::kPreviewActivationManager_UserInfo_NSFontObjKey,
                              GDictValue::Object(DrawableFont::TPtr()));
        GNotificationCenter::Default().Post(end);
        EXPECT_EQ(succeeds ? 0 : 4, entry->lastFontRequestStatus()) << succeeds;
        EXPECT_TRUE(entry->layoutPurged()) << succeeds;
        EXPECT_EQ(1u, posts->size()) << succeeds;
    }
    EXPECT_TRUE(cache->pendingFontIDs().empty());
}

TEST_F(PreviewLayoutCacheTest, PrintCopiesGiveBackWhatTheyTake)
{
    // Source and copy are destroyed in both orders, because a reference shared between them would
    // show up in only one of the two.
    for (const bool sourceGoesFirst : {false, true})
    {
        auto source = MakeDataSource();
        const auto font = Font(7);
        auto list =
            std::make_shared<FontPreviewsDataSourceCache::TItemList>(FontPreviewsDataSourceCache::TItemList{font});
        // The list goes in before the copy is made, so that the copy has a row to report.
        source->mergePurgeNewSelectedFontsList(list);
        ASSERT_TRUE(source->getCachedInfoForFontProxy(font, true)->cachedNSFont());
        ASSERT_EQ(1, References(7));
        std::unique_ptr<FontPreviewsDataSourceCache> copy = source->copyDataSource();
        EXPECT_EQ(2, References(7)) << "the copy holds a reference of its own";
        NListView view(SPreviewRect{});
        EXPECT_EQ(1, copy->numberOfRowsInListView(view));
        // Whichever goes first may give back only its own reference, so the count falls from 2 to
        // 1.
        if (sourceGoesFirst)
            source.reset();
        else
            copy.reset();
        EXPECT_EQ(1, References(7)) << sourceGoesFirst;
        // One of the two pointers is already empty, and resetting it again does nothing.
        copy.reset();
        source.reset();
        EXPECT_EQ(0, References(7)) << sourceGoesFirst;
    }
}

TEST_F(PreviewLayoutCacheTest, AResetTileRequestsWithoutKeepingReferences)
{
    const auto posts = Observe(FPLC::kFontPreviewLayoutCachePreviewActivationCompletedNotification);
    // Held by a shared pointer because the cell is given the cache as its delegate, and the test
    // goes on using the same object.
    auto cache = std::shared_ptr<FontPreviewsDataSourceCache>(MakeDataSource());
    ThumbnailPreviewCell cell;
    cell.setDelegate(cache);
    const auto font = Font(9);
    cell.setObjectValue(font);
    // Repeated so that a leak adds up: a reference kept per request would leave the count at 100
    // instead of 0.
    for (int draw = 0; draw < 100; ++draw)
    {
        // The pane resets the statuses of rows out of view.
        cache->getCachedInfoForFontProxy(font, false)->setLastFontRequestStatus(-1);
        // The font answers at once, yet the paint that asked still shows it as pending. The answer
        // only shows in the next paint, and here the reset comes before that.
        EXPECT_EQ(ThumbnailPreviewCell::kStatus_Pending, cell.statusDrawing());
    }
    EXPECT_EQ(0, References(9));
    EXPECT_EQ(100u, posts->size()) << "each ready answer repaints the tile";
    // No reset comes before this call, so the status left by the last answer is still there.
    EXPECT_EQ(ThumbnailPreviewCell::kStatus_Sample, cell.statusDrawing()) << "the next paint shows the sample";
    EXPECT_TRUE(cache->drawPreviewForFont(font, {0, 0, 100, 80}, std::nullopt, true));
    // Drawing the sample is what takes a lasting reference, and removing the entry gives it back.
    EXPECT_EQ(1, References(9));
    cache->removeFromCacheByFontProxyID(9);
    EXPECT_EQ(0, References(9));
}

TEST_F(PreviewLayoutCacheTest, MergingKeepsTheEntriesOfFontsStillShown)
{
    auto cache = MakeDataSource();
    const auto a = Font(1);
    const auto b = Font(2);
    const auto c = Font(3);
    typedef FontPreviewsDataSourceCache::TItemList TList;
    const auto list = [](TList items) { return std::make_shared<const TList>(std::move(items)); };

    EXPECT_FALSE(cache->mergePurgeNewSelectedFontsList(list({}))) << "empty into empty";
    const auto shown = list({a, b});
    EXPECT_TRUE(cache->mergePurgeNewSelectedFontsList(shown));
    // The result says whether the list needs handling again, so an unchanged list still returns
    // true while its fonts lack entries.
    EXPECT_TRUE(cache->mergePurgeNewSelectedFontsList(shown)) << "rows never measured have no entry yet";
    cache->getCachedInfoForFontProxy(a, true);
    cache->getCachedInfoForFontProxy(b, true);
    EXPECT_FALSE(cache->mergePurgeNewSelectedFontsList(shown)) << "every font has an entry";
    // Compares the pointers, so the cache has to keep the list it was given and not a copy.
    EXPECT_EQ(shown, cache->displayedFontsList()) << "the same list object";
    // The same fonts in another order count as a change, but both entries are kept and the rows
    // renumbered, which puts font 2 in row 0.
    EXPECT_TRUE(cache->mergePurgeNewSelectedFontsList(list({b, a}))) << "another order";
    EXPECT_EQ(2u, cache->entryCount());
    EXPECT_EQ(0, cache->rowOfFontID(2));
    // Font 2 is in both lists and keeps its entry. Font 1 leaves, and its reference goes back with
    // it.
    EXPECT_TRUE(cache->mergePurgeNewSelectedFontsList(list({b, c})));
    EXPECT_EQ(nullptr, cache->infoForID(1u)) << "a font that left is dropped";
    EXPECT_EQ(0, References(1));
    EXPECT_TRUE(cache->mergePurgeNewSelectedFontsList(list({})));
    EXPECT_EQ(0u, cache->entryCount());
    EXPECT_EQ(0, References(2));
    // A font with an entry while no row shows it (the similar-font view's
    // matched face over results without it) is shown when a list has it.
    cache->getCachedInfoForFontProxy(c, true);
    // The entry exists although the displayed list is empty. Looking only for missing entries
    // would call this list unchanged and never show it.
    const auto matched = list({c});
    EXPECT_TRUE(cache->mergePurgeNewSelectedFontsList(matched));
    EXPECT_EQ(matched, cache->displayedFontsList());
}

TEST_F(PreviewLayoutCacheTest, OnlyPendingActivationsAreCancelled)
{
    auto cache = MakeDataSource();
    const auto ready = Font(1);
    const auto pending = Font(2, FakePreviewBridge::kMode_Pending);
    cache->getCachedInfoForFontProxy(ready, true);
    cache->getCachedInfoForFontProxy(pending, true);
    // A ready font has nothing to cancel, so the call returns false and must not touch the font it
    // holds.
    EXPECT_FALSE(cache->willCancelPendingPreviewActivationForFont(1));
    EXPECT_TRUE(cache->infoForID(1u)->cachedNSFont()) << "a ready font keeps its layout";
    EXPECT_TRUE(cache->willCancelPendingPreviewActivationForFont(2));
    // Cancelling keeps the entry but sets its status to -1, the value the tile test uses for a
    // reset. The font no longer counts as pending, so a second call returns false.
    EXPECT_EQ(-1, cache->infoForID(2u)->lastFontRequestStatus());
    EXPECT_FALSE(cache->willCancelPendingPreviewActivationForFont(2)) << "cancelled once";
    // An identifier without an entry is answered with false too.
    EXPECT_FALSE(cache->willCancelPendingPreviewActivationForFont(99));
}

TEST_F(PreviewLayoutCacheTest, DragsProvideTheIdentifiersOnceAndExportOnDrop)
{
    auto cache = MakeDataSource();
    typedef FontPreviewsDataSourceCache::TItemList TList;
    cache->mergePurgeNewSelectedFontsList(std::make_shared<const TList>(TList{Font(1), Font(2), Font(3), Font(4)}));
    NListView list(SPreviewRect{0, 0, 100, 100});
    RecordingPasteboard pasteboard;
    // The indexes are rows, not identifiers: rows 1 and 3 hold fonts 2 and 4. They are given as 3,
    // 1 but written in row order.
    EXPECT_TRUE(cache->listViewWriteRowsWithIndexes(list, {3, 1}, pasteboard));
    EXPECT_EQ(std::vector<std::string>{"fontsDragType"}, pasteboard.declared);
    // Stops the test if the cache isn't the owner, since the next lines call through that pointer.
    ASSERT_EQ(cache.get(), pasteboard.owner);
    pasteboard.owner->pasteboardProvideDataForType(pasteboard, "fontsDragType");
    EXPECT_EQ("2,4,", pasteboard.data["fontsDragType"]);
    // Emptied so that a second delivery would be seen. The cache must neither write the data again
    // nor encode it a second time.
    pasteboard.data.clear();
    pasteboard.owner->pasteboardProvideDataForType(pasteboard, "fontsDragType");
    EXPECT_TRUE(pasteboard.data.empty()) << "provided once per drag";
    EXPECT_EQ(1, mDragHost.encodes);

    SListPoint offset;
    // The badge counts the dragged rows, and the offset comes back through the last argument.
    const SListDragImage image = cache->listViewDragImageForRowsWithIndexes(list, {0, 1, 2}, {}, offset);
    EXPECT_EQ("DragFonts", image.imageName);
    EXPECT_EQ(3, image.badgeCount);
    EXPECT_EQ((SListPoint{-16, 16}), offset);

    // No file names are promised back. The cache hands the fonts to the host instead, and rows 0,
    // 2 and 3 become fonts 1, 3 and 4.
    EXPECT_FALSE(cache->listViewNamesOfPromisedFilesDroppedAtDestination(list, "/tmp/dest", {0, 2, 3}));
    ASSERT_EQ(1u, mDragHost.exports.size());
    EXPECT_EQ((std::vector<TUInt32>{1, 3, 4}), mDragHost.exports[0]);
    EXPECT_EQ("/tmp/dest", mDragHost.destinations[0]);
}

TEST_F(PreviewLayoutCacheTest, DrawingColoursFollowModeAndHighlight)
{
    auto cache = MakeDataSource();
    const auto font = Font(1);
    struct SCase
    {
        const char* name;
        TSInt32 mode;
        std::optional<SColorComponents> hilite;
        SColorComponents color;
    };
    // Without a highlight, mode 3 uses the host's foreground colour. A highlight equal to
    // selectedControlColor gives black and a different one white, while mode 4 draws black.
    const SCase cases[] = {
        {"plain", 3, std::nullopt, {0.2, 0.2, 0.2, 1}},
        {"the selected-control highlight", 3, SColorComponents{0.7, 0.8, 1, 1}, {0, 0, 0, 1}},
        {"another highlight", 3, SColorComponents{0, 0, 0.8, 1}, {1, 1, 1, 1}},
        {"a web mode", 4, std::nullopt, {0, 0, 0, 1}},
    };
    // One cache and one font serve the four cases, so a colour kept from an earlier draw would
    // fail the next.
    for (const SCase& c : cases)
    {
        cache->setPreviewMode(c.mode);
        const std::optional<SPreviewDrawing> drawing =
            cache->drawPreviewForFont(font, {5, 7, 400, 40}, c.hilite, false);
        ASSERT_TRUE(drawing) << c.name;
        EXPECT_EQ(c.color, drawing->color) << c.name;
        EXPECT_EQ(5, drawing->originX) << c.name;
        EXPECT_EQ(7, drawing->originY) << c.name;
    }
    const SPreviewRect narrow{10, 0, 20, 40};
    // With no room to centre, the rectangle comes back unchanged rather than starting left of its
    // own edge.
    EXPECT_EQ(narrow, cache->centeredPreviewRectForFont(font, narrow)) << "a text wider than the rectangle";
    const SPreviewRect wide = cache->centeredPreviewRectForFont(font, {10, 0, 2000, 40});
    EXPECT_GT(wide.x, 10);
    // Centring moves x but leaves the width at 2000, so the result reaches past the right edge of
    // the rectangle passed in.
    EXPECT_EQ(2000, wide.width);
    // A layout purged by a new text size is centred as it will be drawn,
    // not as a text of no width.
    cache->setPreviewTextSize(30);
    // Confirms that the layout really is gone, and asks with false so that the question doesn't
    // build it again.
    ASSERT_EQ(nullptr, cache->getCachedInfoForFontProxy(font, false)->layoutManager());
    const SPreviewRect resized = cache->centeredPreviewRectForFont(font, {10, 0, 2000, 40});
    EXPECT_GT(resized.x, 10);
    // A text taken as having no width would start further right than before, so this upper bound
    // catches a layout that wasn't rebuilt before centring.
    EXPECT_LT(resized.x, wide.x) << "the larger text starts further left";
}
}  // namespace
