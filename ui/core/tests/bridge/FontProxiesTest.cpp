// Font and family items filled from the small library through the real
// SDK: a batch of items with their metadata, keyword and style ids, the
// edge cases of missing rows and cells, family items, membership of a
// family group, whole corruption, and a fill racing flushes and attribute
// updates.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FontListTestSupport.h"
#include "GFontManagerConstants.h"
#include "LibraryProxies.h"

namespace
{
// Gives an item with only its id set, so the other values a test reads were put there by a fill or
// by the test itself.
std::shared_ptr<FontProxy> Font(TUInt32 id)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    return font;
}

// Keys each item by its own id. The batch refers to the same objects the test holds, so a fill
// made through it shows in the test's own pointers. Of two items with one id, the later would
// replace the earlier.
CoreAgentController::TFontDictionary Batch(const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    CoreAgentController::TFontDictionary batch;
    for (const auto& font : fonts)
        batch[font->coreAgentID()] = font;
    return batch;
}
}  // namespace

TEST_F(FontListTest, ABatchFillsEveryItemWithThreeQueries)
{
    const auto one = Font(1);
    const auto two = Font(2);
    const auto three = Font(3);
    const auto missing = Font(99);
    // Keyword 9 is planted so that the empty set expected below proves that a fill clears old
    // keywords. On an untouched item that check would prove nothing.
    two->setKeywordIDs({9});
    CoreAgentController::TError error;
    // Id 99 has no row, yet the fill returns true and sets no error, because the other three were
    // found.
    EXPECT_TRUE(mController->fillInFontProxiesInDictionary(Batch({one, two, three, missing}), &error));
    EXPECT_FALSE(error);

    EXPECT_TRUE(one->cached());
    EXPECT_EQ("Full 1", one->fullName());
    EXPECT_EQ("Alpha Regular", one->menuAKADisplayName());
    EXPECT_EQ("P-E", one->postScriptName());
    EXPECT_EQ(4, one->activationMode());
    EXPECT_TRUE(one->available());
    EXPECT_EQ(60u, one->glyphSeal());
    EXPECT_EQ(kFontType_TrueType, one->fontType());
    EXPECT_EQ("TrueType", one->type());
    EXPECT_EQ("1.0", one->version());
    EXPECT_EQ("/f/d.ttf", one->location());
    EXPECT_EQ(kLocationType_LeftInPlace, one->locationType());
    EXPECT_EQ(1u, one->classificationID());
    EXPECT_EQ(3u, one->foundryID());
    EXPECT_EQ("Alpha", one->familyName());
    EXPECT_EQ(2, one->fontPlatformType());
    EXPECT_EQ("Library", one->workgroup());
    EXPECT_TRUE(one->isFavorite());
    EXPECT_EQ(std::set<TUInt32>{1}, one->keywordIDs());
    EXPECT_TRUE(one->styleIDs().empty());
    // A font without keywords: its one attribute row has none.
    EXPECT_TRUE(two->keywordIDs().empty());
    EXPECT_EQ(std::set<TUInt32>{1}, two->styleIDs());
    EXPECT_EQ(0, two->activationMode());
    // Font 3 has two keywords, which must end up together in its one set.
    EXPECT_EQ((std::set<TUInt32>{1, 2}), three->keywordIDs());
    // A font of the batch without a row is left as it was.
    EXPECT_FALSE(missing->cached());
}

TEST_F(FontListTest, TheEdgesOfABatchFill)
{
    // Every font of the batch has left the database: cached, NO, no error.
    const auto gone = Font(98);
    // The old name is a marker: it shows below that the item was marked cached without its values
    // being overwritten.
    gone->setFullName("old");
    CoreAgentController::TError error;
    // With no font found the fill returns false but leaves the error empty, so only the error
    // tells a failure from an empty result.
    EXPECT_FALSE(mController->fillInFontProxiesInDictionary(Batch({gone, Font(99)}), &error));
    EXPECT_FALSE(error);
    // Here the missing font becomes cached, unlike font 99 in the test above, which shared its
    // batch with fonts that were found.
    EXPECT_TRUE(gone->cached());
    EXPECT_EQ("old", gone->fullName());

    // The unknown type's name, and a type outside the ten names.
    ASSERT_TRUE(ListTestSql("UPDATE FontFace SET type = '--' WHERE id = 6;"));
    // A new item is used for each stored type, so no type from an earlier fill can satisfy the
    // check.
    const auto six = Font(6);
    EXPECT_TRUE(mController->fillInFontProxiesInDictionary(Batch({six}), &error));
    EXPECT_EQ(kFontType_Unknown, six->fontType());
    ASSERT_TRUE(ListTestSql("PRAGMA ignore_check_constraints = ON; UPDATE FontFace SET type = 'Bitmap' WHERE id = 6;"));
    const auto bitmap = Font(6);
    EXPECT_TRUE(mController->fillInFontProxiesInDictionary(Batch({bitmap}), &error));
    EXPECT_EQ(kFontType_Invalid, bitmap->fontType());
    // The item keeps the stored text even where the enum value has no match for it.
    EXPECT_EQ("Bitmap", bitmap->type());

    // A missing classification (only damaged data) ends the row: not cached.
    ASSERT_TRUE(ListTestSql("DELETE FROM FontFaceClassification WHERE FontFace_id = 4;"));
    const auto four = Font(4);
    // The batch still succeeds with font 4's row cut short, since font 3 beside it fills normally.
    EXPECT_TRUE(mController->fillInFontProxiesInDictionary(Batch({four, Font(3)}), &error));
    EXPECT_FALSE(four->cached());
    // The display name is set although the item is not cached, so a filled name is no sign of a
    // complete item; cached() is.
    EXPECT_EQ("Beta Italic", four->menuAKADisplayName());
}

// Calls the row reader directly on handmade rows, so each missing cell can be tried without
// touching the stored data.
TEST_F(FontListTest, AMetadataRowReadsItsMissingCells)
{
    // Rows as the metadata query gives them, with missing cells.
    std::string columns;
    // Position ties three lists together: ids[i] names the column, values[i] below is its cell,
    // and indexes[i] is the slot the row reader uses. A column added or moved here must be added
    // or moved in the others too.
    const std::vector<std::string> ids = {"FontFace__id",
                                          "FontActivation__status",
                                          "FontFace__fontIsLocal",
                                          "FontFace__full_name",
                                          "FontFace__display_name",
                                          "FontFace__postscript_name",
                                          "FontFace__glyphseal_chk",
                                          "FontFace__type",
                                          "FontFace__font_version",
                                          "AssetFile__local_path",
                                          "FontFace__fontLocation",
                                          "FontClassification__id",
                                          "FontFoundry__id",
                                          "FontFamily__value",
                                          "FontFace__platform",
                                          "FontFace__system_font_kind",
                                          "FontWorkgroup__name",
                                          "Favorite__isFavorite",
                                          "FontFace__serverAssignedUuid"};
    struct SCase
    {
        std::string name;
        // These are SQL expressions, not plain values: text carries its own quotes, and a bare
        // NULL gives a missing cell.
        std::string activation, path, classification;
        // Also says whether an error is expected: a row that is not cached must return one.
        bool cached;
        TSInt32 mode;
        std::string location;
        // The defaults let the cases that are not about the library leave out both the stored name
        // and the shown one.
        std::string library = "'Library'";
        std::string shownLibrary = "Library";
    };
    // Each case changes one cell of the first, so a failure points at that cell. The case without
    // a classification still expects mode 4 and the new location, because both are read before the
    // row ends.
    const std::vector<SCase> cases = {
        {"every cell present", "4", "'/f/x.ttf'", "7", true, 4, "/f/x.ttf"},
        {"no activation row is mode 0", "NULL", "'/f/x.ttf'", "7", true, 0, "/f/x.ttf"},
        {"no local path keeps the location", "4", "NULL", "7", true, 4, "/kept.ttf"},
        {"no classification ends the row", "4", "'/f/x.ttf'", "NULL", false, 4, "/f/x.ttf"},
        // A built-in library's stored key is never shown.
        {"the default library by its name", "4", "'/f/x.ttf'", "7", true, 4, "/f/x.ttf",
         "'" + GFontManagerConstants::GetDefaultLibraryNameStr() + "'", "Font Library"},
        {"the system library by its name", "4", "'/f/x.ttf'", "7", true, 4, "/f/x.ttf",
         "'" + GFontManagerConstants::GetSystemFontsWorkgroupNameStr() + "'", "System Fonts"},
        // Untranslated, a key shows its English name.
        {"the Google library by its name", "4", "'/f/x.ttf'", "7", true, 4, "/f/x.ttf",
         "'" + GFontManagerConstants::GetGoogleMasterFontLibraryWorkgroupNameStr() + "'", "Google Fonts"},
    };
    // The empty in-memory database only evaluates constants; the SELECT below names no table.
    sqlite3* memory = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &memory));
    for (const SCase& c : cases)
    {
        const std::vector<std::string> values = {
            "1", c.activation,     "1", "'Full'", "'Display'", "'PS'", "99",        "'TrueType'", "'1.0'", c.path,
            "2", c.classification, "3", "'Fam'",  "2",         "0",    c.library,   "0",          "''"};
        // Builds one row, for the first case: SELECT 1 AS "FontFace__id", 4 AS
        // "FontActivation__status" and so on. The aliases become the column names looked up below.
        std::string sql = "SELECT ";
        for (size_t i = 0; i < ids.size(); ++i)
            sql += (i ? ", " : "") + values[i] + " AS \"" + ids[i] + "\"";
        // sqlite3_get_table puts the column names first and the cells after them, and does not
        // count the names in rowCount, which is 1 here. A NULL cell arrives as a null pointer.
        char** table = nullptr;
        int rowCount = 0;
        int columnCount = 0;
        ASSERT_EQ(SQLITE_OK, sqlite3_get_table(memory, sql.c_str(), &table, &rowCount, &columnCount, nullptr));
        GSqliteResultset rows;
        ASSERT_EQ(0u, rows.Initialize(table, rowCount, columnCount));
        CoreAgentController::TMetadataIndexes indexes{};
        for (size_t i = 0; i < ids.size(); ++i)
            ASSERT_EQ(0u, rows.GetColumnIndex(ids[i], indexes[i]));
        FontProxy font;
        // Both values are markers for a missing cell. A missing path must leave "/kept.ttf" alone,
        // while a missing activation must still replace the 9, with 0.
        font.setLocation("/kept.ttf");
        font.setActivationMode(9);
        const CoreAgentController::TError error = mController->fillInPrimaryMetadataFontProxy(font, rows, 0, indexes);
        // An empty error means success, hence the negation.
        EXPECT_EQ(c.cached, !error) << c.name;
        EXPECT_EQ(c.cached, font.cached()) << c.name;
        EXPECT_EQ(c.mode, font.activationMode()) << c.name;
        EXPECT_EQ(c.location, font.location()) << c.name;
        // The names come first, so they are set also when the row ends.
        EXPECT_EQ("Display", font.menuAKADisplayName()) << c.name;
        // The family name is read after the classification, so it stays empty when the row ends
        // there.
        EXPECT_EQ(c.cached ? "Fam" : "", font.familyName()) << c.name;
        if (c.cached)
        {
            EXPECT_EQ(c.shownLibrary, font.workgroup()) << c.name;
        }
    }
    sqlite3_close(memory);
}

TEST_F(FontListTest, ItemsByIdAndTheirDispatch)
{
    // The item comes back unfilled: its id and availability are set, but cached() stays false
    // until a fill.
    const auto fresh = mController->getFontProxyFromFontID(3, true);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->available());
    EXPECT_FALSE(fresh->cached());
    EXPECT_EQ(3u, fresh->coreAgentID());
    // While font 3 is unfilled, the lookup for cached items gives null and the display string is
    // empty.
    EXPECT_FALSE(mController->getFontProxyIfCachedFromFontID(3));
    EXPECT_EQ("", mController->bestDisplayStringForFontID(3));

    // An item asked to fill itself comes through the dispatcher.
    fresh->cacheDataFromCoreAgent();
    EXPECT_TRUE(fresh->cached());
    EXPECT_EQ("Beta Regular", fresh->menuAKADisplayName());

    CoreAgentController::TError error;
    // A null item counts as success, as there is nothing to fill.
    EXPECT_TRUE(mController->fillInFontInformationForFontProxy(nullptr, &error));
    SetProxy set;
    // Passed as a GItem, the item can only be told apart by its run-time kind. A set is not filled
    // here, which gives false without an error.
    EXPECT_FALSE(mController->fillInProxy(static_cast<GItem&>(set), &error));
    EXPECT_FALSE(error);

    FamilyProxy family;
    family.setCoreAgentID(2);
    EXPECT_TRUE(mController->fillInProxy(static_cast<GItem&>(family), &error));
    EXPECT_TRUE(family.cached());
    EXPECT_EQ("Beta", family.familyGroupName());
    EXPECT_EQ("Beta", family.familyName());
}

TEST_F(FontListTest, FamilyMembership)
{
    // Only the id is set; the controller finds the members itself. Of the fonts used below, 1 and
    // 2 belong to family 1.
    FamilyProxy alpha;
    alpha.setCoreAgentID(1);
    struct SCase
    {
        std::string name;
        std::vector<TUInt32> fonts;
        bool all;
    };
    // In the {1, 1} case the list has two entries but one distinct font. Comparing one matching
    // row with a list size of 2 would wrongly give false, so repeated ids must not count against
    // the answer.
    const std::vector<SCase> cases = {
        {"both members", {1, 2}, true},
        {"one outside the family", {1, 3}, false},
        {"a member named twice", {1, 1}, true},
        {"none in the family", {5}, false},
    };
    for (const SCase& c : cases)
    {
        CoreAgentController::TError error;
        EXPECT_EQ(c.all, mController->areAllFontIdsInFamilyGroup(&c.fonts, &alpha, &error)) << c.name;
        EXPECT_FALSE(error) << c.name;
    }
    const std::vector<TUInt32> fonts = {1};
    // Without a place for the error the answer is false even for a real member.
    EXPECT_FALSE(mController->areAllFontIdsInFamilyGroup(&fonts, &alpha, nullptr));

    CoreAgentController::TError error;
    // The same rule as above: no error pointer gives no value, although the next line finds family
    // 2 for the same font.
    EXPECT_FALSE(mController->getFamilyGroupIDForFontID(4, nullptr));
    EXPECT_EQ(std::optional<TUInt32>(2), mController->getFamilyGroupIDForFontID(4, &error));
    // An unknown font gives no value, and that is not an error.
    EXPECT_FALSE(mController->getFamilyGroupIDForFontID(99, &error));
    EXPECT_FALSE(error);
}

// Needs no fixture, since itemFullyCorrupt is static and the items are built by hand.
TEST(FontAndFamilyItems, WhollyUnusableItems)
{
    const GDictionary view;
    auto font = [](TSInt32 mode, TSInt32 platform)
    {
        auto f = std::make_shared<FontProxy>();
        f->setActivationMode(mode);
        f->setFontPlatformType(platform);
        return f;
    };
    auto family = [&](TSInt32 state, std::vector<std::shared_ptr<FontProxy>> fonts)
    {
        auto f = std::make_shared<FamilyProxy>();
        // The fonts' own derived state first; the case's state over it.
        f->setFontsInFamily(fonts, view);
        f->setFamilyActivationState(state);
        return f;
    };
    struct SCase
    {
        std::string name;
        std::shared_ptr<GItem> item;
        bool corrupt;
    };
    // A family with fonts is corrupt only if all of them are: (7, 2) with (0, 0) is, (7, 2) with
    // (0, 2) is not. Without fonts its own state decides, so an empty family in state 0 does not
    // pass as corrupt.
    const std::vector<SCase> cases = {
        {"a missing font whatever its platform", font(7, 2), true},
        {"a Mac resource-fork font", font(4, 0), true},
        {"a PFB Type 1 font, stored as made for Windows", font(4, 1), false},
        {"a usable font", font(4, 2), false},
        {"a family in the missing state, without fonts", family(1, {}), true},
        {"a family without fonts in the view", family(0, {}), false},
        {"a family of missing and Mac resource-fork fonts", family(0, {font(7, 2), font(0, 0)}), true},
        {"a family with one usable font", family(0, {font(7, 2), font(0, 2)}), false},
        {"a set", std::make_shared<SetProxy>(), false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.corrupt, CoreAgentController::itemFullyCorrupt(c.item.get(), view)) << c.name;
}

TEST_F(FontListTest, AFillRacingFlushesAndAttributeUpdatesKeepsItemsWhole)
{
    std::vector<std::shared_ptr<FontProxy>> fonts;
    // Font id sits at index id - 1, which the last check relies on: fonts[2] is font 3.
    for (TUInt32 id = 1; id <= 6; ++id)
        fonts.push_back(Font(id));
    const CoreAgentController::TFontDictionary batch = Batch(fonts);
    std::atomic<bool> stop{false};
    std::atomic<int> fills{0};
    std::thread filler(
        [&]
        {
            while (!stop)
            {
                CoreAgentController::TError error;
                EXPECT_TRUE(mController->fillInFontProxiesInDictionary(batch, &error));
                ++fills;
            }
        });
    std::thread flusher(
        [&]
        {
            // Only half of the items are flushed, so a fill can meet flushed and unflushed ones in
            // the same batch.
            while (!stop)
                mController->flushFontCaches({1, 3, 5});
        });
    std::thread updater(
        [&]
        {
            // An attribute update as the change notifications make it.
            while (!stop)
            {
                // All six updates happen under the fill lock, as a keyword set must not be written
                // by a fill at the same moment.
                mController->lockFillInFontProxies();
                for (const auto& font : fonts)
                    font->setKeywordIDs({7});
                mController->unlockFillInFontProxies();
                // The lock is not fair: without a turn between updates the
                // filler could starve under a slow scheduler (TSan).
                std::this_thread::yield();
            }
        });
    // Only the filler raises the count, so the race lasts until twenty fills have finished,
    // however the threads are scheduled.
    while (fills < 20)
        std::this_thread::yield();
    // Must come before the joins: the loops end only on this flag, and join would otherwise wait
    // forever.
    stop = true;
    filler.join();
    flusher.join();
    updater.join();
    CoreAgentController::TError error;
    // One more fill with the other threads gone, because a flush or an update may have come last
    // and left an item uncached or with keyword 7.
    EXPECT_TRUE(mController->fillInFontProxiesInDictionary(batch, &error));
    for (const auto& font : fonts)
    {
        EXPECT_TRUE(font->cached()) << font->coreAgentID();
        EXPECT_FALSE(font->menuAKADisplayName().empty()) << font->coreAgentID();
    }
    // The stored keywords of font 3 have replaced the updater's {7}.
    EXPECT_EQ((std::set<TUInt32>{1, 2}), fonts[2]->keywordIDs());
}

TEST_F(FontListTest, FillsFromSeveralThreadsAtOnceEachGiveTheirItemsTheirOwnAttributeRows)
{
    // Every filling thread reads through its own connection: batches filled
    // together must not trade rows.
    struct SExpected
    {
        TUInt32 id;
        std::set<TUInt32> keywords;
        std::set<TUInt32> styles;
        const char* name;
    };
    // No two fonts have the same keywords and styles, so a row given to the wrong font shows.
    // Fonts 1 and 2 both use the number 1, once as keyword and once as style, which also reveals a
    // mix-up of the two kinds.
    const std::vector<SExpected> expected = {
        {1, {1}, {}, "Alpha Regular"},
        {2, {}, {1}, "Alpha Bold"},
        {3, {1, 2}, {}, "Beta Regular"},
    };
    // Atomic because four threads add to it; the total is checked once they have ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> fillers;
    // The thread number is captured by value, as the loop changes it while the threads run. The
    // rest is captured by reference and outlives them because of the joins below.
    for (int thread = 0; thread < 4; ++thread)
        fillers.emplace_back(
            [&, thread]
            {
                for (int round = 0; round < 15; ++round)
                {
                    // A different batch on every thread: one id alone, or all.
                    std::vector<std::shared_ptr<FontProxy>> fonts;
                    // Threads 0, 1 and 2 take fonts 1, 2 and 3 alone, and thread 3 takes all
                    // three. The items are new in each round, so an earlier round's values cannot
                    // hide a bad fill.
                    for (const SExpected& e : expected)
                        if (thread == 3 || e.id == TUInt32(thread + 1))
                            fonts.push_back(Font(e.id));
                    CoreAgentController::TError error;
                    // A failed fill adds one, and each font with a wrong value adds one more, so a
                    // round of thread 3 can add up to four.
                    if (!mController->fillInFontProxiesInDictionary(Batch(fonts), &error) || error)
                        ++wrong;
                    for (const auto& font : fonts)
                        for (const SExpected& e : expected)
                            if (e.id == font->coreAgentID() &&
                                (font->keywordIDs() != e.keywords || font->styleIDs() != e.styles ||
                                 font->menuAKADisplayName() != e.name || !font->cached()))
                                ++wrong;
                }
            });
    // Joining comes before reading the total, and is required anyway: destroying a std::thread
    // that is still joinable ends the program.
    for (std::thread& filler : fillers)
        filler.join();
    EXPECT_EQ(0, wrong.load());
}
