// The font list query on a small library through the real SDK and its
// database: what each selection of the main window lists, the quick-search
// fields, the row order of every sort column, family listings handing each
// family its fonts, and the cache's filling paused and resumed on every path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontListConstants.h"
#include "FontListTestSupport.h"
#include "LibraryProxies.h"

namespace
{
// Only the id is filled in, so a request carries nothing else about the library and the rows come
// from what the database stores under that id.
std::shared_ptr<WorkgroupProxy> Library(TUInt32 id)
{
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(id);
    return library;
}

// A set as the main window would pass it: an id and the mark that it was read from the database.
// The members are not given here, so they can only come from the stored rows. Passing false for
// loaded keeps the id but drops the mark, which one selection case uses to show that such a set is
// left out of the query.
std::shared_ptr<SetProxy> StaticSet(TUInt32 id, bool loaded = true)
{
    auto set = std::make_shared<SetProxy>();
    set->setCoreAgentID(id);
    set->setLoadedFromDatabase(loaded);
    return set;
}

// Carries no criteria of its own, unlike FindFamily, so the conditions must be taken from the
// stored smart set row with this id.
std::shared_ptr<SmartSetProxy> StoredSmartSet(TUInt32 id)
{
    auto smartSet = std::make_shared<SmartSetProxy>();
    smartSet->setCoreAgentID(id);
    smartSet->setLoadedFromDatabase(true);
    return smartSet;
}

// The find panel's conditions: family contains the text.
std::shared_ptr<SmartSetProxy> FindFamily(const std::string& text)
{
    // Neither an id nor the loaded mark is set: the criteria array is the only thing that
    // describes this smart set, which is why it goes into standAloneSmartSets and not among the
    // stored sets.
    auto find = std::make_shared<SmartSetProxy>();
    GDictionaryPtr condition = GDictionary::Make();
    condition->Set(FontList::kCriteriaKey, GDictValue::UInt32(3));
    condition->Set(FontList::kOperatorKey, GDictValue::UInt32(300));
    condition->Set(FontList::kRightExpressionKey, GDictValue::String(text));
    find->setSmartSetCriteriaArray({condition});
    return find;
}

// Keys that are not named stay missing from the dictionary and are not set to false. The test for
// a field present but switched off therefore has to write the false value itself.
GDictionary Fields(std::vector<std::string> on)
{
    GDictionary fields;
    for (const std::string& key : on)
        fields.Set(key, GDictValue::Bool(true));
    return fields;
}

// The request most tests start from. The libraries keep the order given, and an empty list leaves
// the request without a library. The sort direction is left at the request's default, and the
// family listing's expected rows (2 before 1, Alpha Bold before Alpha Regular) rely on that being
// ascending.
CoreAgentController::SListQuery ByName(std::vector<TUInt32> libraries)
{
    CoreAgentController::SListQuery request;
    for (TUInt32 id : libraries)
        request.workgroups.push_back(Library(id));
    request.sortColumnIdentifier = std::string(FontList::displayNameColumnIdentifier);
    return request;
}

// For tests that check which fonts are listed and not their order. The list is taken by value, so
// the caller's own stays as it was.
std::vector<TUInt32> Sorted(std::vector<TUInt32> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A sort column and direction, and the face ids in the order it lists them.
struct SSortCase
{
    const char* column;
    bool ascending;
    std::vector<TUInt32> order;
};

// Each case's listing of the library, sorted as it says.
void ExpectSortOrders(CoreAgentController& controller, TUInt32 library, const std::vector<SSortCase>& cases,
                      bool orderTwins = false)
{
    // Runs one listing per case and compares the ids in the order they came, unsorted. With
    // orderTwins set, the request also asks for a fixed order among faces that the sort column and
    // the name leave equal.
    for (const SSortCase& c : cases)
    {
        auto request = ByName({library});
        request.orderTwins = orderTwins;
        request.sortColumnIdentifier = std::string(c.column);
        request.sortAscending = c.ascending;
        // Asked for in every case, not only for the date column, so the cases differ in nothing
        // but column and direction.
        request.includingDateAdded = true;
        // Made anew for each case, so a failure is reported under the column that caused it and
        // does not carry over to the next.
        CoreAgentController::TError error;
        std::vector<TUInt32> ids;
        for (const auto& item : controller.getListOfFontsOrFamilies(request, &error))
            ids.push_back(item->coreAgentID());
        EXPECT_EQ(c.order, ids) << c.column << (c.ascending ? " ascending" : " descending");
        EXPECT_FALSE(error) << c.column;
    }
}
}  // namespace

TEST_F(FontListTest, EachSelectionListsItsFonts)
{
    // The expected fonts are written in ascending order because they are compared with the sorted
    // ids of the listing.
    struct SCase
    {
        std::string name;
        CoreAgentController::SListQuery request;
        std::vector<TUInt32> fonts;
    };
    std::vector<SCase> cases;
    cases.push_back({"a library", ByName({1}), {1, 2, 3, 4, 5, 6}});
    cases.push_back({"the other library", ByName({2}), {2, 4, 6}});
    auto withSet = ByName({1});
    withSet.setsAndSmartSets = {StaticSet(1)};
    cases.push_back({"a library and a static set", withSet, {1, 3}});
    auto notLoaded = ByName({1});
    // The same set id as in the case before, with only the loaded mark different. Were the set
    // still applied, the result would be 1 and 3 instead of the whole library.
    notLoaded.setsAndSmartSets = {StaticSet(1, false)};
    cases.push_back({"a set not read from the database is ignored", notLoaded, {1, 2, 3, 4, 5, 6}});
    auto smart = ByName({1});
    smart.setsAndSmartSets = {StoredSmartSet(1)};
    cases.push_back({"a library and a smart set", smart, {3, 4}});
    auto smartOther = ByName({2});
    // The stored conditions match faces 3 and 4, but library 2 holds only 2, 4 and 6, which leaves
    // 4.
    smartOther.setsAndSmartSets = {StoredSmartSet(1)};
    cases.push_back({"the smart set bound to the library given", smartOther, {4}});
    auto both = ByName({1});
    // Several sets narrow the list together: the static set holds 1 and 3, the smart set finds 3
    // and 4, and only 3 is in both.
    both.setsAndSmartSets = {StaticSet(1), StoredSmartSet(1)};
    cases.push_back({"a static set and a smart set", both, {3}});
    auto gone = ByName({1});
    // No set row has the id 77. The listing must come back empty without an error, since a
    // selection can name a set that was just deleted.
    gone.setsAndSmartSets = {StaticSet(77)};
    cases.push_back({"a set that no longer exists is no failure", gone, {}});
    auto find = ByName({1});
    find.standAloneSmartSets = std::vector<std::shared_ptr<SmartSetProxy>>{FindFamily("Gamma")};
    cases.push_back({"the find panel's conditions", find, {5, 6}});
    auto findOther = ByName({2});
    findOther.standAloneSmartSets = std::vector<std::shared_ptr<SmartSetProxy>>{FindFamily("Gamma")};
    cases.push_back({"the find panel's conditions in the other library", findOther, {6}});
    auto findAndSet = ByName({1});
    // Find conditions combine with a selected set in the same way: Beta gives 3 and 4, the set
    // holds 1 and 3, so 3 remains.
    findAndSet.setsAndSmartSets = {StaticSet(1)};
    findAndSet.standAloneSmartSets = std::vector<std::shared_ptr<SmartSetProxy>>{FindFamily("Beta")};
    cases.push_back({"the find panel's conditions within a set", findAndSet, {3}});
    auto quick = ByName({1});
    quick.searchString = "Beta";
    quick.searchStringParameters = Fields({"Name"});
    cases.push_back({"quick search of the name", quick, {3, 4}});
    auto families = ByName({1});
    families.familyIDs = std::vector<TUInt32>{1, 3};
    cases.push_back({"family ids", families, {1, 2, 5, 6}});
    // The filter is applied with no family groups, which the SDK's query
    // takes as no restriction.
    auto noFamilies = ByName({1});
    noFamilies.familyIDs = std::vector<TUInt32>();
    cases.push_back({"an empty family list", noFamilies, {1, 2, 3, 4, 5, 6}});

    for (const SCase& c : cases)
    {
        CoreAgentController::TError error;
        const auto items = mController->getListOfFontsOrFamilies(c.request, &error);
        EXPECT_FALSE(error) << c.name << ": " << (error ? error->code : 0);
        // Sorted before comparing, because the order of rows is checked by the sort tests below.
        EXPECT_EQ(c.fonts, Sorted(Ids(items))) << c.name;
        // Fonts and families both have ids counting from 1, so the ids alone would not show that a
        // listing returned the wrong kind of item.
        for (const auto& item : items)
            EXPECT_EQ(GItem::kItem_FontProxy, item->kind()) << c.name;
    }
    // The cache was handed the first library of each listing.
    EXPECT_EQ(2u, mCache->libraries[1]);
    // Totals over the whole loop: a listing that paused the filling and did not resume it would
    // leave the pauses ahead.
    EXPECT_EQ(mCache->pauses, mCache->resumes);
}

TEST_F(FontListTest, QuickSearchUsesTheFirstFieldSwitchedOn)
{
    typedef GFontQuery::EQuickSearchFilter F;
    // Each case is checked twice, first as the list of filters made from the switched-on fields,
    // then as the fonts that a search with those fields finds.
    struct SCase
    {
        std::string name;
        std::vector<std::string> on;
        std::vector<F> filters;
        std::vector<TUInt32> fonts;  // for the text "Foundry B"
    };
    // The order of the entries matters, because the filter lists are compared element by element.
    const std::vector<F> all = {
        GFontQuery::kQuickSearchFilter_DisplayName,    GFontQuery::kQuickSearchFilter_PostscriptName,
        GFontQuery::kQuickSearchFilter_Family,         GFontQuery::kQuickSearchFilter_Foundry,
        GFontQuery::kQuickSearchFilter_Classification, GFontQuery::kQuickSearchFilter_AddedBy,
        GFontQuery::kQuickSearchFilter_FontType,       GFontQuery::kQuickSearchFilter_Keyword};
    // Faces 3 and 6 are assigned to Foundry B. Face 4 has it only as its scanned foundry and is
    // assigned to Adobe, so its absence from the results shows that the search reads the assigned
    // foundry. No family, display name or adder contains the text, so those cases find nothing;
    // with no field on, the whole library is listed.
    const std::vector<SCase> cases = {
        {"the foundry alone", {"Foundry"}, {GFontQuery::kQuickSearchFilter_Foundry}, {3, 6}},
        {"the family comes before the foundry", {"Foundry", "Family"}, {GFontQuery::kQuickSearchFilter_Family}, {}},
        {"the name comes first of all", {"Keyword", "Name", "All"}, {GFontQuery::kQuickSearchFilter_DisplayName}, {}},
        {"All is every field but the full name", {"All"}, all, {3, 6}},
        {"no field leaves the text without effect", {}, {}, {1, 2, 3, 4, 5, 6}},
        {"a field switched off counts as missing", {"Added By"}, {GFontQuery::kQuickSearchFilter_AddedBy}, {}},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.filters, CoreAgentController::quickSearchFiltersFromParameters(Fields(c.on))) << c.name;
        auto request = ByName({1});
        request.searchString = "Foundry B";
        request.searchStringParameters = Fields(c.on);
        CoreAgentController::TError error;
        EXPECT_EQ(c.fonts, Sorted(Ids(mController->getListOfFontsOrFamilies(request, &error)))) << c.name;
        EXPECT_FALSE(error) << c.name;
    }
    // Family is first switched on and then overwritten with false. If a mere key were enough,
    // Family would win over Foundry, as it does in the second case above.
    GDictionary off = Fields({"Family"});
    off.Set("Family", GDictValue::Bool(false));
    off.Set("Foundry", GDictValue::Bool(true));
    EXPECT_EQ(std::vector<F>{GFontQuery::kQuickSearchFilter_Foundry},
              CoreAgentController::quickSearchFiltersFromParameters(off));
}

TEST_F(FontListTest, EverySortColumnOrdersTheRows)
{
    // Rows with equal values fall back to the display name ascending, even when the column
    // descends. Family descending gives Gamma, Beta, Alpha but lists 6 before 5, Gamma Heavy
    // before Gamma Light. Activation ascending starts with the inactive 3, 6, 5 in name order,
    // then the active 1 and 4, with face 2 last because of its platform; descending swaps the two
    // groups and leaves face 2 at the end. The class, foundry, type and favourite cases rest on
    // the same fallback.
    const std::vector<SSortCase> cases = {
        {FontList::displayNameColumnIdentifier, true, {2, 1, 4, 3, 6, 5}},
        {FontList::displayNameColumnIdentifier, false, {5, 6, 3, 4, 1, 2}},
        {FontList::postscriptNameColumnIdentifier, true, {3, 5, 2, 6, 1, 4}},
        // The platform first (what this build can activate), ascending
        // whatever the order asked; then the activation state.
        {FontList::activationColumnIdentifier, true, {3, 6, 5, 1, 4, 2}},
        {FontList::activationColumnIdentifier, false, {1, 4, 3, 6, 5, 2}},
        {FontList::classColumnIdentifier, true, {5, 2, 4, 1, 3, 6}},
        {FontList::glyphSealColumnIdentifier, true, {6, 5, 4, 3, 2, 1}},
        {FontList::foundryColumnIdentifier, true, {2, 4, 3, 6, 1, 5}},
        {FontList::typeColumnIdentifier, true, {2, 4, 5, 1, 3, 6}},
        {FontList::versionColumnIdentifier, true, {6, 1, 4, 3, 2, 5}},
        {FontList::familyColumnIdentifier, false, {6, 5, 4, 3, 2, 1}},
        {FontList::fontLocationColumnIdentifier, true, {4, 2, 6, 1, 5, 3}},
        {FontList::favoriteColumnIdentifier, true, {2, 4, 3, 6, 5, 1}},
        {FontList::favoriteColumnIdentifier, false, {1, 2, 4, 3, 6, 5}},
        {FontList::dateAddedColumnIdentifier, true, {3, 5, 2, 6, 1, 4}},
        // No sorted column of its own: the name ascending, whatever the order.
        {FontList::addedByColumnIdentifier, false, {2, 1, 4, 3, 6, 5}},
    };
    ExpectSortOrders(*mController, 1, cases);
}

// Faces of one name and PostScript name, as the URW fonts install
// D050000L and Standard Symbols PS: as OpenType and as Type 1, a system
// font's copy, a renamed Type 1 copy. However the web modes' list is
// sorted, each name's faces come with the ones web pages can draw first,
// the user's before the system's, then in the order they were added; the
// library's rows are written backwards, so the database's own order is not
// that.
TEST_F(FontListTest, FacesTheSortCannotTellApartComeWebDrawableFirstThenAsAdded)
{
    // The six faces go into a library of their own, so the tie rules are tested without the small
    // library's fonts in between. They share one date, so the date column cannot separate even the
    // two names, and the order of adding is told by the ids alone.
    ASSERT_TRUE(ListTestSql(
        "BEGIN;"
        "INSERT INTO FontFamily (id, value) VALUES (4, 'D050000L'), (5, 'Standard Symbols PS');"
        "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) VALUES"
        " (4, 1, 4, 'D050000L', 'OpenType - PS'), (5, 1, 5, 'Standard Symbols PS', 'OpenType - PS');"
        "INSERT INTO FontWorkgroup (id, name, type) VALUES (3, 'Twins', '3');"
        "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id,"
        " scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, type,"
        " kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind, addedBy,"
        " date_added, fontIsLocal) VALUES"
        " (7, 1, 1, 4, 4, 'D050000L', 'D050000L', 'D050000L', 'D050000L', '1.0', 'PostScript', 0, 1, 0, '2', '2',"
        "  0, 'ann', '2020-02-01', 1),"
        " (8, 1, 1, 4, 4, 'D050000L', 'D050000L', 'D050000L', 'D050000L', '1.0', 'OpenType - PS', 0, 2, 0, '2',"
        "  '2', 0, 'ann', '2020-02-01', 1),"
        " (9, 1, 1, 5, 5, 'StandardSymbolsPS', 'Standard Symbols PS', 'S', 'S', '1.0', 'OpenType - PS', 0, 3, 0,"
        "  '2', '2', 0, 'ann', '2020-02-01', 1),"
        " (10, 1, 1, 5, 5, 'StandardSymbolsPS', 'Standard Symbols PS', 'S', 'S', '1.0', 'PostScript', 0, 4, 0,"
        "  '2', '2', 0, 'ann', '2020-02-01', 1),"
        " (11, 1, 1, 4, 4, 'D050000L', 'D050000L', 'D050000L', 'D050000L', '1.0', 'OpenType - PS', 0, 2, 0, '2',"
        "  '2', 1, 'ann', '2020-02-01', 1),"
        " (12, 1, 1, 4, 4, 'D050000L', 'D050000L', 'D050000L', 'D050000L', '1.0', 'PostScript', 0, 1, 0, '2', '2',"
        "  0, 'ann', '2020-02-01', 1);"
        "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (12, 3), (11, 3), (10, 3), (9, 3),"
        " (8, 3), (7, 3);"
        "COMMIT;"));
    // Of the four faces named D050000L, 8 and 11 are OpenType and come before the PostScript faces
    // 7 and 12. Face 11 is the system's copy, so the user's 8 precedes it. 7 and 12 differ in
    // nothing that ranks them, so the lower id goes first.
    const std::vector<TUInt32> dingbats = {8, 11, 7, 12};
    const std::vector<TUInt32> symbols = {9, 10};
    // The first list is taken by value and extended, so the two constant lists can be joined in
    // either order again and again.
    auto then = [](std::vector<TUInt32> first, const std::vector<TUInt32>& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    // A descending sort swaps the two names but not the faces within a name. The glyph seal column
    // is the one that cuts through a name: 7 and 12 have the value 1, 8 and 11 have 2, 9 has 3 and
    // 10 has 4, and the tie rules then only order the equal pairs.
    const std::vector<SSortCase> cases = {
        {FontList::displayNameColumnIdentifier, true, then(dingbats, symbols)},
        {FontList::displayNameColumnIdentifier, false, then(symbols, dingbats)},
        {FontList::postscriptNameColumnIdentifier, true, then(dingbats, symbols)},
        {FontList::familyColumnIdentifier, false, then(symbols, dingbats)},
        {FontList::dateAddedColumnIdentifier, true, then(dingbats, symbols)},
        {FontList::glyphSealColumnIdentifier, true, {7, 12, 8, 11, 9, 10}},
    };
    // The last argument turns orderTwins on; the other sort test leaves it off.
    ExpectSortOrders(*mController, 3, cases, true);
}

TEST_F(FontListTest, ANilSortColumnListsNothing)
{
    auto request = ByName({1});
    request.sortColumnIdentifier = std::nullopt;
    CoreAgentController::TError error;
    EXPECT_TRUE(mController->getListOfFontsOrFamilies(request, &error).empty());
    // An assertion that ends the test, because the next line reads the code through the error.
    ASSERT_TRUE(error);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, error->code);
    // It failed before the filling was paused.
    EXPECT_EQ(0, mCache->pauses);
    // The static helper is called directly with a null query and must answer with the error code.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, CoreAgentController::addMinimumColumnsToQuery(
                                                 nullptr, std::string("menuName"), true, false, false, false, false));
}

// With no library in the request there is no first one to hand to the cache, so the cache must
// receive 0 and the listing must not fail. What it lists is left unchecked.
TEST_F(FontListTest, AnEmptyLibraryListHandsLibraryZero)
{
    CoreAgentController::TError error;
    (void)mController->getListOfFontsOrFamilies(ByName({}), &error);
    EXPECT_FALSE(error);
    // Ends the test when nothing was recorded, since the next line reads the first entry.
    ASSERT_EQ(1u, mCache->libraries.size());
    EXPECT_EQ(0u, mCache->libraries[0]);
}

// The controller lists the families first and then runs a second query for their fonts. The order
// matters to the recording cache, which hands fonts only to families it has already built.
TEST_F(FontListTest, AFamilyListingHandsEachFamilyItsFontsInTwoQueries)
{
    auto request = ByName({1});
    request.familyView = true;
    CoreAgentController::TError error;
    const auto families = mController->getListOfFontsOrFamilies(request, &error);
    EXPECT_FALSE(error);
    // Compared unsorted, so this also checks the family order Alpha, Beta, Gamma.
    EXPECT_EQ((std::vector<TUInt32>{1, 2, 3}), Ids(families));
    for (const auto& item : families)
        EXPECT_EQ(GItem::kItem_FamilyProxy, item->kind());
    // The font pass: one group per family, each family's fonts together.
    ASSERT_EQ(3u, mCache->groups.size());
    // Members are in display name order within each family: Alpha Bold (2) comes before Alpha
    // Regular (1). The cache opens a new group whenever the family id changes from one row to the
    // next, so a family whose rows were scattered would have given more than three groups.
    const std::vector<std::vector<TUInt32>> members = {{2, 1}, {4, 3}, {6, 5}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(i + 1, mCache->groups[i].familyGroupID);
        EXPECT_EQ(members[i], mCache->groups[i].fontIDs);
        std::vector<TUInt32> handed;
        // Read back with the same window state as the request, since a family is given its fonts
        // together with that state.
        for (const auto& font : mCache->Family(static_cast<TUInt32>(i + 1))->fontsInFamily(request.uiState))
            handed.push_back(font->coreAgentID());
        EXPECT_EQ(members[i], handed);
    }
    // Both passes paused the filling, nested.
    EXPECT_EQ(2, mCache->pauses);
    EXPECT_EQ(2, mCache->resumes);

    // The fonts of chosen families under the window's view.
    GDictionary uiState;
    // The families were built from library 1, but the window now shows library 2. Of the fonts 1
    // to 4 in Alpha and Beta, only 2 and 4 belong to it.
    uiState.Set(FontList::kCurrentWorkgroupKey, GDictValue::Object(Library(2)));
    uiState.Set(FontList::kCurrentColumnBeingSortedKey, GDictValue::String(FontList::displayNameColumnIdentifier));
    uiState.Set(FontList::kSortIsAscendingKey, GDictValue::Bool(true));
    std::vector<TUInt32> fonts;
    for (const auto& font :
         mController->getListOfFontsInFamilies({mCache->Family(1), mCache->Family(2)}, uiState, &error))
        fonts.push_back(font->coreAgentID());
    EXPECT_EQ((std::vector<TUInt32>{2, 4}), fonts);
}

TEST_F(FontListTest, AFailedQueryResumesTheFillingAndListsNothing)
{
    // Taking the table away makes the font query fail inside the database, after the filling has
    // been paused, unlike the nil sort column, which is refused earlier.
    ASSERT_TRUE(ListTestSql("ALTER TABLE Favorite RENAME TO FavoriteAway;"));
    for (bool familyView : {false, true})
    {
        auto request = ByName({1});
        request.familyView = familyView;
        // Both rounds share one cache, so the counts start again to judge each round alone.
        mCache->pauses = mCache->resumes = 0;
        CoreAgentController::TError error;
        // Only the plain font listing has to be empty. A family listing may still return the
        // families from its first pass when the font pass fails.
        EXPECT_TRUE(mController->getListOfFontsOrFamilies(request, &error).empty() || familyView);
        EXPECT_TRUE(error) << familyView;
        // At least one and not exactly one, because a family listing can pause once for each of
        // its passes.
        EXPECT_GE(mCache->pauses, 1) << familyView;
        EXPECT_EQ(mCache->pauses, mCache->resumes) << familyView;
    }
    // FillSmallLibrary deletes from Favorite by name, so the name must be back before this
    // database is filled again. The loop uses only expectations, which do not end the test, so a
    // failed check there still reaches this line.
    ASSERT_TRUE(ListTestSql("ALTER TABLE FavoriteAway RENAME TO Favorite;"));
}
