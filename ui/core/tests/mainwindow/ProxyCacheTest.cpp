// The item cache: list builders on result sets made by SQL, background
// fills counted through the batch hook (batches, pauses, selections, rows
// built during a fill), the purge after deletions, shutdown, a stress of
// builders, changes and the worker, and the cache behind the agent
// controller on the sandbox's font database.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "FontListConstants.h"
#include "GCoreAgentError.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "LibraryProxies.h"
#include "ProxyCacheController.h"
#include "UiTestSupport.h"
#include "bridge/FontListTestSupport.h"

namespace
{
// Deadlines and gaps are measured on a clock that does not jump when the system time is changed.
typedef std::chrono::steady_clock TClock;

// Rows of the font query, made by SQL over ids 1..count.
class GRows
{
public:
    GRows() { EXPECT_EQ(0u, mDb.OpenInMemoryDatabase()); }
    // Each result set sits in its own heap object, so a returned reference stays valid while mSets
    // grows. A failing statement is reported by the EXPECT, but the set is still returned.
    GSqliteResultset& Make(const std::string& select)
    {
        mSets.push_back(std::make_unique<GSqliteResultset>());
        EXPECT_EQ(0u, mDb.ExecQuery(mSets.back().get(), select));
        return *mSets.back();
    }
    // Font rows: id, status and, every `perFamily` rows, the next family.
    GSqliteResultset& Fonts(int first, int last, int perFamily = 0)
    {
        // Integer division groups the ids: with perFamily 2, ids 1 to 4 give families 1, 1, 2, 2.
        // With perFamily 0 the family column is left out of the query altogether.
        std::string family = perFamily > 0 ? ", ((i - 1) / " + std::to_string(perFamily) + ") + 1" : "";
        // The first id is selected before the upper limit is looked at, so even a range with last
        // below first gives one row.
        return Make("WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) +
                    " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(last) +
                    ") SELECT i AS \"FontFace__id\", 4 AS \"FontActivation__status\"" +
                    (perFamily > 0 ? family + " AS \"FontFace__scanned_family_group_id\"" : std::string()) + " FROM n");
    }

private:
    GSqliteDatabase mDb;
    // Declared after mDb and so destroyed before it; the result sets are gone before the database
    // is.
    std::vector<std::unique_ptr<GSqliteResultset>> mSets;
};

// Counts the batches and fills them (cached, activation mode kept).
struct SBatchLog
{
    // Guards the fields below: the hook writes them on the thread that fills, the tests read them
    // on their own.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::vector<TUInt32>> batches;
    std::vector<TClock::time_point> times;
    bool gateOpen = true;
    std::optional<TUInt32> failAtBatch;

    // The returned function keeps a pointer to this log, so the log has to outlive the cache that
    // holds the hook.
    ProxyCacheController::FFontBatchFill Hook()
    {
        return [this](const ProxyCacheController::TFontDictionary& batch, IProxyCache::TError* error)
        {
            std::unique_lock<std::mutex> guard(lock);
            std::vector<TUInt32> ids;
            for (const auto& entry : batch)
                ids.push_back(entry.first);
            // Recorded before the wait at the gate, so WaitForBatches can return while that same
            // batch is still held and its fonts are unfilled.
            batches.push_back(ids);
            times.push_back(TClock::now());
            changed.notify_all();
            // The wait gives up the lock while the gate is closed, so the test thread can still
            // count batches or open the gate.
            changed.wait(guard, [this] { return gateOpen; });
            if (failAtBatch && *failAtBatch + 1 == batches.size())
            {
                *error = OrchidraErrors::createCoreAgentErrorWithCode(CoreErrorCodes::kError);
                return false;
            }
            // Without this change the fonts would go on answering needsFill with true, and
            // WaitAllCached would run into its time limit.
            for (const auto& entry : batch)
                entry.second->coreAgentControllerChangingToCached();
            return true;
        };
    }
    // Holds batches that reach the wait from now on; one that is already past it runs to its end.
    // Tests therefore close the gate before they build the list they want held.
    void Close()
    {
        std::lock_guard<std::mutex> guard(lock);
        gateOpen = false;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            gateOpen = true;
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        changed.notify_all();
    }
    // The count is the total since the log was made, not the batches since the call, and it
    // includes one held at the gate. Returns false when the time runs out first.
    bool WaitForBatches(size_t count, unsigned ms = 5000)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return batches.size() >= count; });
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return batches.size();
    }
};

class ProxyCacheTest : public UiServicesTest
{
protected:
    // The hooks go in before any list is built, so the first background fill already passes
    // through the log.
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mCache = ProxyCacheController::create(nullptr);
        mCache->setFontBatchFill(mLog.Hook());
        // Families are marked cached without being logged, so the counts in mLog are of font
        // batches only.
        mCache->setFamilyBatchFill(
            [](const ProxyCacheController::TFamilyDictionary& families, IProxyCache::TError*)
            {
                for (const auto& entry : families)
                    entry.second->coreAgentControllerChangingToCached();
                return true;
            });
    }
    void TearDown() override
    {
        // The gate opens first: shutdown ends with the worker gone, and a worker still held in the
        // hook could not get there.
        mLog.Open();
        mCache->prepareToBeDeallocated();
        UiServicesTest::TearDown();
    }

    // As the bridge's list query does: paused while it builds.
    std::vector<std::shared_ptr<FontProxy>> List(GSqliteResultset& rows, bool families = false,
                                                 IProxyCache::TError* error = nullptr)
    {
        // A caller that passes no error pointer gets this local one, so the builder has somewhere
        // to write in either case.
        IProxyCache::TError ignored;
        // The pause lets the whole list be in the cache before a fill picks its batches. Filling
        // during the build could send a short first batch and upset the exact sizes the tests
        // expect.
        mCache->pauseFillingInProxies();
        auto fonts = mCache->buildFontProxiesWithResultSet(rows, 1, families, GDictionary(), error ? error : &ignored);
        mCache->resumeFillingInProxies();
        return fonts;
    }
    // Looks at each item once without waiting; an empty list counts as cached.
    bool AllCached(const std::vector<std::shared_ptr<FontProxy>>& fonts)
    {
        for (const auto& font : fonts)
            if (font->needsFill())
                return false;
        return true;
    }
    // Polls every 5 ms for up to 5 seconds. The state is asked of the items themselves, since a
    // logged batch may still be held and not yet filled.
    bool WaitAllCached(const std::vector<std::shared_ptr<FontProxy>>& fonts)
    {
        const auto end = TClock::now() + std::chrono::seconds(5);
        while (TClock::now() < end)
        {
            if (AllCached(fonts))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Members are destroyed in reverse order: the cache goes first, then the log its hook points
    // to, then the rows.
    GRows mRows;
    SBatchLog mLog;
    std::shared_ptr<ProxyCacheController> mCache;
};
}  // namespace

TEST_F(ProxyCacheTest, BackgroundFillGoesInBatchesOf300WithPauses)
{
    const auto fonts = List(mRows.Fonts(1, 650));
    ASSERT_EQ(650u, fonts.size());
    ASSERT_TRUE(WaitAllCached(fonts));
    std::lock_guard<std::mutex> guard(mLog.lock);
    // 650 fonts split into 300 + 300 + 50, so there is one short batch at the end and no empty one
    // after it.
    ASSERT_EQ(3u, mLog.batches.size());
    EXPECT_EQ(300u, mLog.batches[0].size());
    EXPECT_EQ(300u, mLog.batches[1].size());
    EXPECT_EQ(50u, mLog.batches[2].size());
    // Times are taken on entry to the hook, so a gap covers the filling of the earlier batch as
    // well as the pause. Three batches have two gaps, hence the start at 1.
    for (size_t i = 1; i < mLog.times.size(); ++i)
        EXPECT_GE(mLog.times[i] - mLog.times[i - 1], std::chrono::milliseconds(ProxyCacheController::kBatchPauseMs));
}

TEST_F(ProxyCacheTest, CallsDuringAPauseDoNothingAndAResumeWithoutPauseStartsNothing)
{
    mCache->fontAddedWithID(1);
    ASSERT_TRUE(mLog.WaitForBatches(1));
    // The flush makes font 1 need filling again; otherwise the resume below would have nothing to
    // send as the second batch.
    mCache->flushFontCaches({1});
    mCache->pauseFillingInProxies();
    // This call must not start a batch of its own. If it did, the total checked at the end would
    // be more than 2.
    mCache->fillInFontProxies();
    EXPECT_TRUE(mCache->fillingInFontProxies());
    mCache->resumeFillingInProxies();
    ASSERT_TRUE(mLog.WaitForBatches(2));
    mCache->flushFontCaches({1});
    mCache->resumeFillingInProxies();  // no pause in force
    // Nothing signals that a fill did not start, so the test leaves 200 ms in which a wrongly
    // started one would show up as a third batch.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(2u, mLog.Count());
    EXPECT_FALSE(mCache->fillingInFontProxies());
}

TEST_F(ProxyCacheTest, ARowThatCannotBeReadEndsTheBuildWithTheError)
{
    struct SCase
    {
        const char* name;
        std::string select;
        // The items expected back. A row gives an item once its id is read: the bad favourite in
        // row 3 leaves 3, the NULL id in row 2 leaves 1, and the NULL library name in row 1 still
        // leaves 1.
        size_t rows;
    };
    const std::vector<SCase> cases = {
        {"favourite column unreadable at row 3",
         "SELECT column1 AS \"FontFace__id\", 0 AS \"FontActivation__status\", column2 AS \"Favorite__isFavorite\""
         " FROM (VALUES (1, 1), (2, 0), (3, 'no'), (4, 1))",
         3},
        {"font id unreadable at row 2",
         "SELECT column1 AS \"FontFace__id\", 0 AS \"FontActivation__status\" FROM (VALUES (1), (NULL), (3))", 1},
        {"library name unreadable at row 1",
         "SELECT 5 AS \"FontFace__id\", 0 AS \"FontActivation__status\", NULL AS \"FontWorkgroup__name\"", 1},
    };
    for (const SCase& c : cases)
    {
        // A fresh error for each case, so one left by an earlier case cannot make a later one
        // pass.
        IProxyCache::TError error;
        const auto fonts = List(mRows.Make(c.select), false, &error);
        EXPECT_EQ(c.rows, fonts.size()) << c.name;
        EXPECT_TRUE(error.has_value()) << c.name;
    }
}

// A list longer than the builder's chunks, in descending id order: every
// item in row order with its row's values, families whose rows straddle a
// chunk's end hold all of theirs, and the fill still goes in id order.
TEST_F(ProxyCacheTest, ALongListKeepsItsRowsOrderValuesAndFamilies)
{
    // Three full chunks and 7 rows more, so the last chunk is a partial one.
    const int count = 3 * static_cast<int>(ProxyCacheController::kBuildChunk) + 7;
    const int perFamily = 7;
    IProxyCache::TError error;
    // The families are built before the fonts, so the font rows have family items to join. Their
    // number is rounded up to cover a last, partly filled family: 15 fonts at 7 each would give
    // (15 + 6) / 7 = 3.
    const auto families = mCache->buildFamilyProxiesWithResultSet(
        mRows.Make("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string((count + perFamily - 1) / perFamily) +
                   ") SELECT i AS \"FamilyGroup__id\", 'F' || i AS \"FamilyGroup__scanned_name\" FROM n"),
        1, &error);
    ASSERT_FALSE(error.has_value());
    // These three are in the cache before the long list is built. The list has to leave the same
    // objects there, not put new ones in their place.
    const auto cachedBefore = List(mRows.Fonts(600, 602));
    ASSERT_TRUE(WaitAllCached(cachedBefore));
    // The fill is held while the values are compared, so what the loop sees comes from the rows
    // alone.
    mLog.Close();
    // Each value follows from the id, so a row mixed up with another shows. Id 601 gives status 1,
    // favourite 1, location 1 + 1 = 2 and family 600 / 7 + 1 = 86.
    const auto fonts =
        List(mRows.Make("WITH RECURSIVE n(i) AS (SELECT " + std::to_string(count) +
                        " UNION ALL SELECT i - 1 FROM n WHERE i > 1) SELECT i AS \"FontFace__id\", i % 5 AS "
                        "\"FontActivation__status\", i % 2 AS \"Favorite__isFavorite\", 1 + i % 3 AS "
                        "\"FontFace__fontLocation\", ((i - 1) / " +
                        std::to_string(perFamily) + ") + 1 AS \"FontFace__scanned_family_group_id\" FROM n"),
             true, &error);
    EXPECT_FALSE(error.has_value());
    ASSERT_EQ(static_cast<size_t>(count), fonts.size());
    for (size_t row = 0; row < fonts.size(); ++row)
    {
        // Row 0 holds the highest id and the last row id 1, so a list sorted by id on the way
        // would fail here.
        const TUInt32 id = static_cast<TUInt32>(count) - static_cast<TUInt32>(row);
        ASSERT_EQ(id, fonts[row]->coreAgentID()) << row;
        EXPECT_EQ(static_cast<TSInt32>(id % 5), fonts[row]->activationMode()) << id;
        EXPECT_EQ(id % 2 == 1, fonts[row]->isFavorite()) << id;
        EXPECT_EQ(static_cast<TSInt32>(1 + id % 3), fonts[row]->locationType()) << id;
        // Compares pointers: the list and the cache must share one object for an id.
        EXPECT_EQ(fonts[row], mCache->getFontProxyForID(id));
    }
    for (size_t i = 0; i < cachedBefore.size(); ++i)
        EXPECT_EQ(cachedBefore[i], mCache->getFontProxyForID(600 + static_cast<TUInt32>(i)));
    for (const auto& family : families)
    {
        const TFontProxyList held = family->fontsInFamily();
        // Family 3 starts at (3 - 1) * 7 + 1 = 15 and holds 15 to 21. The minimum below shortens
        // the last family when the ids run out before its seventh font.
        const TUInt32 firstID = (family->coreAgentID() - 1) * perFamily + 1;
        const size_t expected = std::min<size_t>(perFamily, static_cast<size_t>(count) - firstID + 1);
        ASSERT_EQ(expected, held.size()) << family->coreAgentID();
        for (const auto& font : held)
            EXPECT_EQ(family->coreAgentID(), (font->coreAgentID() - 1) / perFamily + 1);
    }
    mLog.Open();
    ASSERT_TRUE(WaitAllCached(fonts));
    std::lock_guard<std::mutex> guard(mLog.lock);
    std::vector<TUInt32> filled;
    for (const auto& batch : mLog.batches)
        filled.insert(filled.end(), batch.begin(), batch.end());
    ASSERT_FALSE(filled.empty());
    // The log begins with ids 600 to 602 from the earlier fill, which would break the order, so
    // only the last `count` ids are checked. The minimum keeps the start of that range inside the
    // vector.
    EXPECT_TRUE(std::is_sorted(filled.end() - static_cast<std::ptrdiff_t>(std::min<size_t>(filled.size(), count)),
                               filled.end()));
}

// An unreadable cell past the first chunk ends the build there: the rows
// after it get no items at all, not even uncached ones in the cache, and
// the row itself keeps the values read before the bad cell.
TEST_F(ProxyCacheTest, AnUnreadableCellPastTheFirstChunkMakesNoItemsAfterIt)
{
    const int count = 2 * static_cast<int>(ProxyCacheController::kBuildChunk);
    // The bad row is the hundredth of the second chunk, so a whole chunk before it has been built
    // without trouble.
    const int bad = static_cast<int>(ProxyCacheController::kBuildChunk) + 100;
    mLog.Close();
    IProxyCache::TError error;
    // The order of the columns matters: the status comes before the bad favourite cell and the
    // location after it, which tells values already read from values never reached.
    const auto fonts =
        List(mRows.Make("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                        std::to_string(count) + ") SELECT i AS \"FontFace__id\", 4 AS \"FontActivation__status\"," +
                        " CASE WHEN i = " + std::to_string(bad) +
                        " THEN 'no' ELSE 1 END AS \"Favorite__isFavorite\", 1 AS \"FontFace__fontLocation\" FROM n"),
             false, &error);
    EXPECT_TRUE(error.has_value());
    // The bad row is itself in the list, because its id was read before the favourite failed.
    ASSERT_EQ(static_cast<size_t>(bad), fonts.size());
    // The status 4 was read from the row; the favourite and the location that follow are the
    // values of an item that was never given any.
    EXPECT_EQ(4, fonts.back()->activationMode());
    EXPECT_FALSE(fonts.back()->isFavorite());
    EXPECT_EQ(0, fonts.back()->locationType());
    // Indexes start at 0, so bad - 2 is the row just before the bad one, the last that was read in
    // full.
    EXPECT_TRUE(fonts[bad - 2]->isFavorite());
    EXPECT_EQ(1, fonts[bad - 2]->locationType());
    EXPECT_EQ(fonts.back(), mCache->getFontProxyForID(static_cast<TUInt32>(bad)));
    // The next id and the very last one are both asked for, so items made ahead for the rest of
    // the chunk would be noticed in the cache.
    EXPECT_EQ(nullptr, mCache->getFontProxyForID(static_cast<TUInt32>(bad + 1)));
    EXPECT_EQ(nullptr, mCache->getFontProxyForID(static_cast<TUInt32>(count)));
}

TEST_F(ProxyCacheTest, ASelectionStopsTheFillAndItsFontsFillNext)
{
    // The first batch, ids 1 to 300, is held in the hook, so the selection surely arrives while a
    // fill is under way.
    mLog.Close();
    const auto fonts = List(mRows.Fonts(1, 900));
    ASSERT_TRUE(mLog.WaitForBatches(1));
    bool loaded = false;
    GNotificationCenter::Default().AddObserver(this, ProxyCacheController::kSelectedFontProxiesLoadedNotification,
                                               nullptr, [&](const GNotification&) { loaded = true; });
    GNotification selection;
    selection.name = ProxyCacheController::kFontSelectedNotification;
    selection.userInfo = GDictionary::Make();
    // Indexes 850 and 851 are ids 851 and 852, far behind the held batch; in plain id order they
    // would come in the third.
    selection.userInfo->Set(ProxyCacheController::kFontsArrayKey,
                            GDictValue::Array({GDictValue::Object(fonts[850]), GDictValue::Object(fonts[851])}));
    GNotificationCenter::Default().Post(selection);
    // Opened only after the selection is posted, so the worker finds it as soon as the held batch
    // ends.
    mLog.Open();
    ASSERT_TRUE(mLog.WaitForBatches(2));
    ASSERT_TRUE(TurnUntil([&] { return loaded; }));
    {
        std::lock_guard<std::mutex> guard(mLog.lock);
        EXPECT_EQ((std::vector<TUInt32>{851, 852}), mLog.batches[1]);
    }
    EXPECT_FALSE(fonts[850]->needsFill());
    // Id 601 is neither in the held batch nor in the selection. That it still waits shows the
    // selection went ahead of the rest of the list.
    EXPECT_TRUE(fonts[600]->needsFill());
}

TEST_F(ProxyCacheTest, AnEmptySelectionDuringAFillPostsAtOnce)
{
    mLog.Close();
    const auto fonts = List(mRows.Fonts(1, 10));
    ASSERT_TRUE(mLog.WaitForBatches(1));
    bool loaded = false;
    GNotificationCenter::Default().AddObserver(this, ProxyCacheController::kSelectedFontProxiesLoadedNotification,
                                               nullptr, [&](const GNotification&) { loaded = true; });
    GNotification selection;
    selection.name = ProxyCacheController::kFontSelectedNotification;
    // An empty selection is a dictionary without the fonts array, not an array of length 0.
    selection.userInfo = GDictionary::Make();
    GNotificationCenter::Default().Post(selection);
    // The gate is still closed here, so the notification cannot come from the end of the running
    // fill.
    EXPECT_TRUE(TurnUntil([&] { return loaded; }, 1000));
    mLog.Open();
}

TEST_F(ProxyCacheTest, AListBuiltDuringAFillIsFilledToo)
{
    mLog.Close();
    const auto first = List(mRows.Fonts(1, 10));
    ASSERT_TRUE(mLog.WaitForBatches(1));
    // Ids 11 to 20 enter the cache while the worker holds a batch chosen without them. They have
    // to be picked up afterwards with no further call from the test.
    const auto built = List(mRows.Fonts(11, 20));
    mLog.Open();
    EXPECT_TRUE(WaitAllCached(first));
    EXPECT_TRUE(WaitAllCached(built));
}

TEST_F(ProxyCacheTest, TenRowsOfWhichThreeCachedAreTheSameObjectsMarkedForRefresh)
{
    const auto three = List(mRows.Fonts(1, 3));
    ASSERT_TRUE(WaitAllCached(three));
    // With the gate open, a quick refill could clear the refresh marks before the loop below reads
    // them.
    mLog.Close();
    const auto ten = List(mRows.Fonts(1, 10));
    ASSERT_EQ(10u, ten.size());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(three[i], ten[i]);
        EXPECT_TRUE(ten[i]->needsRefresh());
    }
    mLog.Open();
    ASSERT_TRUE(WaitAllCached(ten));
    std::lock_guard<std::mutex> guard(mLog.lock);
    // Ten and not seven: the three fonts marked for refresh are filled again together with the
    // seven new ones.
    EXPECT_EQ(10u, mLog.batches.back().size());
}

TEST_F(ProxyCacheTest, APurgeMarksOnlyTheFamiliesHoldingTheDeletedFonts)
{
    IProxyCache::TError error;
    const auto families = mCache->buildFamilyProxiesWithResultSet(
        mRows.Make("SELECT column1 AS \"FamilyGroup__id\", column2 AS \"FamilyGroup__scanned_name\""
                   " FROM (VALUES (1, 'One'), (2, 'Two'))"),
        1, &error);
    ASSERT_EQ(2u, families.size());
    // Two fonts to a family: 1 and 2 go to family 1, 3 and 4 to family 2.
    const auto fonts = List(mRows.Fonts(1, 4, 2), true);
    ASSERT_TRUE(WaitAllCached(fonts));
    ASSERT_EQ(2u, families[0]->fontsInFamily().size());
    ASSERT_EQ(2u, families[1]->fontsInFamily().size());
    // Cleared here so that a mark found after the purge could only have come from the purge.
    families[1]->setNeedsRefresh(false);
    // The font leaves the cache first, then the families that held it are purged.
    mCache->fontsDeletedWithIDs({2});
    mCache->purgeFromFamiliesDeletedFonts({2});
    // Family 1 gives up its whole list, though font 1 still exists, and is marked to be read
    // again. Family 2 keeps both its fonts and its clear mark.
    EXPECT_FALSE(families[0]->hasFontsInFamily());
    EXPECT_TRUE(families[0]->needsRefresh());
    EXPECT_EQ(2u, families[1]->fontsInFamily().size());
    EXPECT_FALSE(families[1]->needsRefresh());
    EXPECT_EQ(nullptr, mCache->getFontProxyForID(2));
}

TEST_F(ProxyCacheTest, ChangesAreAppliedInPlace)
{
    const auto fonts = List(mRows.Fonts(1, 3));
    ASSERT_TRUE(WaitAllCached(fonts));
    GDictionaryPtr activation = GDictionary::Make();
    activation->Set("kFontActivation_FontIDKey", GDictValue::UInt32(2));
    activation->Set("kFontActivation_ActivationKey", GDictValue::Int32(3));
    mCache->fontsActivationStateChanged({GDictValue::Dictionary(activation)});
    EXPECT_EQ(3, fonts[1]->activationMode());

    GDictionaryPtr keywordChange = GDictionary::Make();
    GDictionary& keyword = *keywordChange;
    keyword.Set("kFontFaceKeywordChangeNotification_FontID", GDictValue::UInt32(1));
    keyword.Set("kFontFaceKeywordChangeNotification_KeywordID", GDictValue::UInt32(7));
    fonts[0]->setKeywordIDs({1, 2});
    // Change type 1 puts the given keyword in place of the old set: {1, 2} becomes {7}, not {1, 2,
    // 7}.
    keyword.Set("kFontFaceChangeNotification_ChangeType", GDictValue::Int32(1));
    EXPECT_TRUE(mCache->fontKeywordsUpdated(keywordChange));
    EXPECT_EQ((std::set<TUInt32>{7}), fonts[0]->keywordIDs());
    // The same dictionary is altered and sent again; type 2 with keyword 7 leaves the set empty.
    keyword.Set("kFontFaceChangeNotification_ChangeType", GDictValue::Int32(2));
    EXPECT_TRUE(mCache->fontKeywordsUpdated(keywordChange));
    EXPECT_TRUE(fonts[0]->keywordIDs().empty());
    // For a font that is not in the cache the update returns false; font 42 below does the same
    // for fontUpdated.
    keyword.Set("kFontFaceKeywordChangeNotification_FontID", GDictValue::UInt32(99));
    EXPECT_FALSE(mCache->fontKeywordsUpdated(keywordChange));

    GDictionaryPtr updateChange = GDictionary::Make();
    GDictionary& update = *updateChange;
    update.Set("kFontFaceChangeNotification_FontID", GDictValue::UInt32(3));
    // Two columns are named as changed but only the first gets a value. The update is still
    // accepted, and the font is no longer cached afterwards.
    update.Set("kFontFaceChangeNotification_ChangedColArray",
               GDictValue::Array({GDictValue::String("kFontFaceChangeNotification_NewFontIsLocalBool"),
                                  GDictValue::String("kFontFaceChangeNotification_NewDisplayName")}));
    update.Set("kFontFaceChangeNotification_NewFontIsLocalBool", GDictValue::Bool(false));
    EXPECT_TRUE(mCache->fontUpdated(updateChange));
    EXPECT_FALSE(fonts[2]->available());
    EXPECT_FALSE(fonts[2]->cached());
    update.Set("kFontFaceChangeNotification_FontID", GDictValue::UInt32(42));
    EXPECT_FALSE(mCache->fontUpdated(updateChange));
}

TEST_F(ProxyCacheTest, ShuttingDownTwiceIsHarmlessAndPostsNothing)
{
    bool loaded = false;
    GNotificationCenter::Default().AddObserver(this, ProxyCacheController::kSelectedFontProxiesLoadedNotification,
                                               nullptr, [&](const GNotification&) { loaded = true; });
    // 400 fonts make two batches, so after the first there is still work left when the shutdown
    // comes.
    List(mRows.Fonts(1, 400));
    ASSERT_TRUE(mLog.WaitForBatches(1));
    mCache->prepareToBeDeallocated();
    mCache->prepareToBeDeallocated();
    EXPECT_TRUE(mCache->workerHasExited());
    // Runs what is waiting for the main thread, so a notification queued before or during the
    // shutdown would be seen.
    mMainThread->RunPending();
    EXPECT_FALSE(loaded);
    // A late call after the shutdown must return without starting anything, and the lookup after
    // it finds no items left.
    mCache->fillInFontProxies();
    EXPECT_EQ(nullptr, mCache->getFontProxyForID(1));
}

TEST_F(ProxyCacheTest, BuildersChangesAndTheWorkerRunTogether)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    // 700 rows at 7 to a family use families 1 to 100, the same hundred that are built below
    // before the threads start.
    GSqliteResultset& rows = mRows.Fonts(1, 700, 7);
    IProxyCache::TError error;
    mCache->buildFamilyProxiesWithResultSet(
        mRows.Make("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
                   " SELECT i AS \"FamilyGroup__id\", 'F' || i AS \"FamilyGroup__scanned_name\" FROM n"),
        1, &error);
    for (int builder = 0; builder < 2; ++builder)
        threads.emplace_back(
            [&]
            {
                while (!stop.load())
                    (void)List(rows, true);
            });
    threads.emplace_back(
        [&]
        {
            TUInt32 id = 1;
            // The id runs from 1 to 700 and wraps: 700 % 700 + 1 = 1. The family id stays within 1
            // to 100, as 99 gives 100 and 100 gives 1.
            while (!stop.load())
            {
                GDictionaryPtr change = GDictionary::Make();
                change->Set("kFontActivation_FontIDKey", GDictValue::UInt32(id));
                change->Set("kFontActivation_ActivationKey", GDictValue::Int32(static_cast<TSInt32>(id % 5)));
                mCache->fontsActivationStateChanged({GDictValue::Dictionary(change)});
                mCache->flushFontCaches({id});
                mCache->familiesUpdatedWithIDs({id % 100 + 1});
                mCache->purgeFromFamiliesDeletedFonts({id});
                if (const auto family = mCache->getFamilyProxyForID(id % 100 + 1))
                    (void)family->available();
                id = id % 700 + 1;
                std::this_thread::yield();
            }
        });
    threads.emplace_back(
        [&]
        {
            while (!stop.load())
                if (const auto font = mCache->getFontProxyForID(350))
                    (void)(font->getBestDisplayName() + font->version() + font->workgroup());
        });
    std::this_thread::sleep_for(std::chrono::seconds(5));
    stop.store(true);
    // The threads refer to local variables of this test, so they have to be joined before it
    // returns.
    for (std::thread& thread : threads)
        thread.join();
    // No values are compared, as the order of the threads is open. The test shows that they all
    // come to an end and that the worker did fill something.
    EXPECT_GT(mLog.Count(), 0u);
}

// The cache behind the agent controller, on the sandbox's font database.
class ProxyCacheOnDatabaseTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(FillSmallLibrary());
        // Four more faces in library 1: ten in all.
        ASSERT_TRUE(ListTestSql(
            "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id,"
            " scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, type,"
            " kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind, addedBy,"
            " date_added, fontIsLocal) SELECT 6 + n, 1, 1, 3, 3, 'P-X' || n, 'Delta ' || n, 'Full', 'Full', '1.0',"
            " 'TrueType', 0, 70 + n, 0, '1', '2', 0, 'ann', '2020-02-0' || n, 1 FROM (SELECT 1 AS n UNION SELECT 2"
            " UNION SELECT 3 UNION SELECT 4);"
            "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) SELECT id, '/f/x' || id,"
            " '/f', 1, 1 FROM FontFace WHERE id > 6;"
            "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) SELECT id, id FROM FontFace WHERE id > 6;"
            "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) SELECT id, 1 FROM FontFace WHERE id > 6;"
            "INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) SELECT id, 1 FROM FontFace"
            " WHERE id > 6;"
            "INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) SELECT id, 2 FROM FontFace WHERE id > 6;"));
        // The factory has to be in place before the controller is created, or the cast below would
        // not find this kind of cache.
        ProxyCacheController::installAsProxyCacheFactory();
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
        mCache = std::dynamic_pointer_cast<ProxyCacheController>(mController->proxyCacheController());
        ASSERT_TRUE(mCache);
        mCache->setFontBatchFill(
            [this](const ProxyCacheController::TFontDictionary& batch, IProxyCache::TError* error)
            {
                {
                    // Held for the count alone, so the fill itself runs without the lock.
                    std::lock_guard<std::mutex> guard(mLock);
                    mBatches.push_back(batch.size());
                }
                return mController->fillInFontProxiesInDictionary(batch, error);
            });
    }
    void TearDown() override
    {
        // The check matters when an ASSERT in SetUp stopped before the controller was made;
        // TearDown still runs then.
        if (mController)
            mController->prepareToBeDeallocated();
        mController.reset();
        // The factory is set for the whole process, so it is taken out again for the tests that
        // follow.
        CoreAgentController::setProxyCacheFactory(nullptr);
        BridgeTest::TearDown();
    }
    CoreAgentController::TItemList Library()
    {
        CoreAgentController::SListQuery query;
        auto library = std::make_shared<WorkgroupProxy>();
        library->setWorkgroupID(1);
        query.workgroups = {library};
        query.sortColumnIdentifier = FontList::displayNameColumnIdentifier;
        CoreAgentController::TError error;
        auto items = mController->getListOfFontsOrFamilies(query, &error);
        EXPECT_FALSE(error);
        return items;
    }
    // Works as WaitAllCached does, but for items that may be fonts or families, and with 10
    // seconds because the fill reads from the database.
    bool WaitFilled(const CoreAgentController::TItemList& items)
    {
        const auto end = TClock::now() + std::chrono::seconds(10);
        while (TClock::now() < end)
        {
            bool all = true;
            for (const auto& item : items)
                all = all && !item->needsFill();
            if (all)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::shared_ptr<CoreAgentController> mController;
    std::shared_ptr<ProxyCacheController> mCache;
    std::mutex mLock;
    std::vector<size_t> mBatches;
};

TEST_F(ProxyCacheOnDatabaseTest, ARefilledListKeepsItsItemsAndReadsTheirDetails)
{
    std::vector<std::shared_ptr<FontProxy>> three;
    for (TUInt32 id : {1, 3, 8})
    {
        mCache->fontAddedWithID(id);
        three.push_back(mCache->getFontProxyForID(id));
    }
    // This fill is done when the call returns, as the loop right after it relies on.
    ASSERT_FALSE(mCache->fillFontProxies(three));
    for (const auto& font : three)
        ASSERT_TRUE(font->cached());
    // Adding the fonts can start a background fill too. It has to be over before the batches are
    // counted, or its sizes would be added to those of the list.
    const auto idleBy = TClock::now() + std::chrono::seconds(5);
    while (mCache->fillingInFontProxies() && TClock::now() < idleBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    size_t before = 0;
    {
        std::lock_guard<std::mutex> guard(mLock);
        before = mBatches.size();
    }

    const CoreAgentController::TItemList items = Library();
    ASSERT_EQ(10u, items.size());
    size_t same = 0;
    // Compares object addresses over all pairs; 3 means each of the earlier items was used again
    // for its row.
    for (const auto& item : items)
        for (const auto& font : three)
            same += item == font ? 1 : 0;
    EXPECT_EQ(3u, same);
    ASSERT_TRUE(WaitFilled(items));
    std::lock_guard<std::mutex> guard(mLock);
    size_t filled = 0;
    for (size_t i = before; i < mBatches.size(); ++i)
        filled += mBatches[i];
    // Ten fonts, so the three cached ones are read again and none of the ten is filled twice.
    EXPECT_EQ(10u, filled);
    const auto eight = mCache->getFontProxyForID(8);
    // Id 8 is 6 + n with n = 2 in the SQL of SetUp, which names that face 'Delta 2'.
    EXPECT_EQ("Delta 2", eight->menuAKADisplayName());
    EXPECT_EQ("Library", eight->workgroup());
}
