// The font list pane without a toolkit: cell values, view modes, the header
// line, the column set and its saved layout, the selection record around
// refills, batched font changes, drop rules, deletion and type-select.
#include <gtest/gtest.h>

#include "FontManagerAlgorithms.h"
#include "FontPaneTestSupport.h"
#include "FontsDragCodec.h"
#include "GUserDefaults.h"
#include "TableAutosaving.h"
#include "UiTestSupport.h"

namespace
{
using namespace FontList;

// Joins a real pane to a fake owner and a fake list view. The owner supplies the state the pane
// asks for and records its requests; the view records columns, selection and redraws, which the
// tests then read directly.
class FontPaneTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // These preferences outlast a single test and steer the view mode, the sorting and the
        // column set, so each test starts without them.
        GUserDefaults& defaults = GUserDefaults::Standard();
        for (const char* key :
             {FontPaneController::kSavedColumnLayoutKey, FontPaneController::kOldSavedColumnLayoutKey,
              FontPaneController::currentSortColumnIdentifierKey, FontPaneController::sortIsAscendingKey,
              FontPaneController::kFontsTableShowingFamiliesPreferenceKey})
            defaults.Remove(key);
        // The flag for the first displayed cell is shared by the whole process; a pane of an
        // earlier test may have used it up.
        FontPaneController::resetFirstCellFlagForTesting();
        // The state and the library carry the same id, 7, so a pane filled from this state is
        // showing the library the owner reports.
        mOwner.uiState = MakeUIState(7);
        mOwner.workgroup = MakeWorkgroup(7, FontPaneController::kWorkgroupType_LocalPersonal, "Local");
        mPane = std::make_unique<FontPaneController>(mOwner, mView);
        // The fake view calls back into the pane, so a test that replaces the pane has to renew
        // this pointer too.
        mView.pane = mPane.get();
    }
    void TearDown() override
    {
        // The pane works on references to the owner and the view, so it goes first, while both
        // fakes and the services exist.
        mPane.reset();
        UiServicesTest::TearDown();
    }
    void Load() { mPane->awakeFromNib(nullptr, nullptr, nullptr); }
    void SetFamiliesPreference(bool families)
    {
        GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, families);
    }
    // Reads the saved layout back as a list of identifiers, ordered by the stored index and not by
    // key. It expects a saved layout to exist, so call it only after the pane has saved one.
    std::vector<std::string> SavedOrder()
    {
        GDictionaryPtr layout = GUserDefaults::Standard().GetDictionary(FontPaneController::kSavedColumnLayoutKey);
        std::vector<std::pair<double, std::string>> entries;
        for (const std::string& key : layout->GetKeys())
            entries.emplace_back(layout->Get(key)->GetDictionary()->Get(TableAutosaving::kIndexKey)->GetDouble(), key);
        // Pairs sort by index first; the identifier would only settle a tie.
        std::sort(entries.begin(), entries.end());
        std::vector<std::string> order;
        for (const auto& entry : entries)
            order.push_back(entry.second);
        return order;
    }

    FakeFontPaneOwner mOwner;
    FakeFontListView mView;
    std::unique_ptr<FontPaneController> mPane;
};

TEST_F(FontPaneTest, CellValuesByColumnAndRowKind)
{
    mStrings->Set(GLocalizedStrings::kDefaultTable, "Loading...", "Loading…");
    auto font = MakeFont(1, "Serif Bold");
    font->setIsFavorite(true);
    font->setAddedBy("ann");
    font->setClassificationID(3);
    font->setFoundryID(4);
    font->setDateAdded(TUInt64(1700000000));
    font->setType("OpenType PS");
    font->setVersion("1.002");
    font->setLocation("/fonts/SerifBold.otf");
    font->setGlyphSeal(TUInt64(42));
    auto family = MakeFamily(20, "Serif", {font}, *mOwner.uiState);
    family->setFamilyActivationState(4);
    family->setFavoriteState(2);
    family->setPostScriptName("Serif-Family");
    // The false makes this an uncached font: it has an id but no details yet, so its name shows
    // the loading text and its other cells stay empty.
    auto uncached = MakeFont(2, "Later", false);

    // A cell value is a text, an optional number and a flag that marks the number as a date.
    typedef FontPaneController::SCellValue V;
    auto text = [](const std::string& t) { return V{t, std::nullopt, false}; };
    auto number = [](TSInt64 n) { return V{"", n, false}; };
    struct SCase
    {
        const char* name;
        TFontListItem item;
        const char* column;
        V expected;
    };
    // The same column can give different kinds of value by row. Activation is the text "0" for a
    // font but the number 4 for a family; the checksum 42 is text, and the date is the number
    // 1700000000 with its flag set. An unknown column gives an empty value rather than an error.
    const std::vector<SCase> cases = {
        {"font activation draws from the item", font, activationColumnIdentifier, text("0")},
        {"font favourite", font, favoriteColumnIdentifier, number(1)},
        {"font PostScript name", font, postscriptNameColumnIdentifier, text("Serif Bold-PS")},
        {"font name", font, displayNameColumnIdentifier, text("Serif Bold")},
        {"font added by", font, addedByColumnIdentifier, text("ann")},
        {"font classification", font, classColumnIdentifier, text("Class 3")},
        {"font date", font, dateAddedColumnIdentifier, V{"", 1700000000, true}},
        {"font checksum", font, glyphSealColumnIdentifier, text("42")},
        {"font foundry", font, foundryColumnIdentifier, text("Foundry 4")},
        {"font type", font, typeColumnIdentifier, text("OpenType PS")},
        {"font version", font, versionColumnIdentifier, text("1.002")},
        {"font family", font, familyColumnIdentifier, text("Serif")},
        {"font path", font, fontLocationColumnIdentifier, text("/fonts/SerifBold.otf")},
        {"an unknown column", font, "nothing", text("")},
        {"family activation state", family, activationColumnIdentifier, number(4)},
        {"family favourite state", family, favoriteColumnIdentifier, number(2)},
        {"family name", family, displayNameColumnIdentifier, text("Serif")},
        {"family PostScript name", family, postscriptNameColumnIdentifier, text("Serif-Family")},
        {"uncached name", uncached, displayNameColumnIdentifier, text("Loading…")},
        {"uncached elsewhere", uncached, typeColumnIdentifier, text("")},
        {"uncached activation", uncached, activationColumnIdentifier, text("")},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.expected, mPane->cellValue(c.item, c.column)) << c.name;

    struct SLocation
    {
        const char* name;
        TSInt32 locationType;
        std::string expected;
    };
    // All four fonts have the same path stored, so a difference in the cell comes from the
    // location type alone. The path itself shows only for the font left in place.
    const std::vector<SLocation> locations = {
        {"vault", FontAndFamilyBaseProxy::kLocationType_Vault, "Vault"},
        {"Google", 10, "Vault"},
        {"Typekit", FontAndFamilyBaseProxy::kLocationType_Typekit,
         CoreAgentController::getWorkgroupTypeNameForType(9).value_or("")},
        {"left in place", 2, "/fonts/SerifBold.otf"},
    };
    for (const SLocation& c : locations)
    {
        auto located = MakeFont(5, "Located");
        located->setLocation("/fonts/SerifBold.otf");
        located->setLocationType(c.locationType);
        EXPECT_EQ(c.expected, mPane->cellValue(located, fontLocationColumnIdentifier).text) << c.name;
    }
    // The Typekit case above falls back to an empty text on both sides when the name is missing;
    // this check makes sure a real name was compared.
    EXPECT_FALSE(CoreAgentController::getWorkgroupTypeNameForType(9).value_or("").empty());
}

// The list reads cells by the column's index and keeps the values that come
// from the item alone; the classification and foundry names come from the
// owner's tables, which change without the item.
TEST_F(FontPaneTest, CellValuesByColumnIndexAndWhichComeFromTheItemAlone)
{
    auto font = MakeFont(1, "Serif Bold");
    font->setClassificationID(3);
    font->setFoundryID(4);
    font->setDateAdded(TUInt64(1700000000));
    font->setGlyphSeal(TUInt64(42));
    auto family = MakeFamily(20, "Serif", {font}, *mOwner.uiState);
    family->setFamilyActivationState(4);
    auto uncached = MakeFont(2, "Later", false);
    const auto& specs = FontPaneController::columnSpecs();
    for (size_t i = 0; i < specs.size(); ++i)
    {
        // One item of each kind, a cached font, a family and an uncached font, so the lookup by
        // index is compared with the lookup by identifier on every path a row can take.
        for (const TFontListItem& item : {TFontListItem(font), TFontListItem(family), TFontListItem(uncached)})
            EXPECT_EQ(mPane->cellValue(item, specs[i].identifier), mPane->cellValueAt(item, i)) << specs[i].identifier;
        const std::string identifier = specs[i].identifier;
        // A value may be kept by the list only while the item alone decides it. Class and foundry
        // are looked up in tables elsewhere, so a kept value could go stale without the item
        // changing.
        EXPECT_EQ(identifier != classColumnIdentifier && identifier != foundryColumnIdentifier,
                  FontPaneController::cellValueComesFromItemAlone(i))
            << identifier;
    }
    // An index one past the last column is accepted: it gives an empty value and counts as not to
    // be kept.
    EXPECT_EQ(FontPaneController::SCellValue{}, mPane->cellValueAt(font, specs.size()));
    EXPECT_FALSE(FontPaneController::cellValueComesFromItemAlone(specs.size()));
}

TEST_F(FontPaneTest, ViewModesFollowThePreferenceTheFirstRowAndThumbnails)
{
    auto font = MakeFont(1, "A");
    auto family = MakeFamily(2, "A", {font}, *mOwner.uiState);
    struct SCase
    {
        const char* name;
        bool families;
        TFontListItem first;
        bool thumbnails;
        bool familyView;
        bool fontView;
    };
    // The family view needs the preference and a family in the first row; thumbnails make no
    // difference to it. The font view needs a font in the first row and either thumbnails or the
    // preference switched off. So both can be false at once, as with fonts under the families
    // preference in a text mode, but no case has both true.
    const std::vector<SCase> cases = {
        {"families shown as families", true, family, false, true, false},
        {"families with thumbnails", true, family, true, true, false},
        {"fonts with the families preference", true, font, false, false, false},
        {"fonts in a thumbnail mode", true, font, true, false, true},
        {"fonts without the preference", false, font, false, false, true},
        {"families without the preference", false, family, false, false, false},
        {"an empty list", true, nullptr, false, false, false},
    };
    for (const SCase& c : cases)
    {
        SetFamiliesPreference(c.families);
        mOwner.thumbnails = c.thumbnails;
        // A null first item stands for the empty list and must not be put into it as a row.
        mPane->setItemsAtTopLevel(c.first ? TFontListItems{c.first} : TFontListItems{});
        EXPECT_EQ(c.familyView, mPane->isFamilyView()) << c.name;
        EXPECT_EQ(c.fontView, mPane->isFontView()) << c.name;
    }
    // A family row outside the family view is expandable but has no children.
    SetFamiliesPreference(false);
    mPane->setItemsAtTopLevel({family});
    EXPECT_TRUE(FontPaneController::isItemExpandable(family));
    EXPECT_TRUE(mPane->childrenOfItem(family).empty());
    // The same rows gain their children as soon as the preference changes, without being filled in
    // again.
    SetFamiliesPreference(true);
    EXPECT_EQ(1u, mPane->childrenOfItem(family).size());
}

TEST_F(FontPaneTest, HeaderNamesWhatIsShownWithTheCounts)
{
    mStrings->Set(GLocalizedStrings::kDefaultTable, "MultipleSets", "Several sets");
    mStrings->Set(GLocalizedStrings::kDefaultTable, "Find Results", "Found");
    mStrings->Set(GLocalizedStrings::kDefaultTable, "WorkgroupNamePreviewOnlyLabel", "(preview only)");
    // Keeps the family rules out of this test, so that 40 fonts are 40 rows and the total is plain
    // to read.
    SetFamiliesPreference(false);
    TFontListItems fonts;
    for (TUInt32 id = 1; id <= 40; ++id)
        fonts.push_back(MakeFont(id, "Font " + std::to_string(id)));
    auto serif = std::make_shared<SetProxy>();
    serif->setName("Serif");
    auto sans = std::make_shared<SetProxy>();
    sans->setName("Sans");
    auto smart = std::make_shared<SmartSetProxy>();
    smart->setName("Recent");

    struct SCase
    {
        const char* name;
        std::vector<std::shared_ptr<SetProxy>> sets;
        bool libraryFocus;
        std::vector<std::shared_ptr<SmartSetProxy>> smartSets;
        TSInt32 findState;
        TSInt32 libraryType;
        bool previewHidden;
        bool rows;
        std::string expected;
    };
    const TSInt32 local = FontPaneController::kWorkgroupType_LocalPersonal;
    const TSInt32 previewOnly = FontPaneController::kWorkgroupType_PreviewOnly;
    // The name comes from the focus first: with the library in focus it is the set, a common word
    // for several sets, the find results or the library; otherwise it is the smart set. Without
    // either the name is empty, and the counts keep their leading space. The last label needs both
    // a preview-only library and hidden previews.
    const std::vector<SCase> cases = {
        {"one set", {serif}, true, {}, 0, local, false, true, "Serif (2/40)"},
        {"two sets", {serif, sans}, true, {}, 0, local, false, true, "Several sets (2/40)"},
        {"the library", {}, true, {}, 0, local, false, true, "Local (2/40)"},
        {"find results", {}, true, {}, 1, local, false, true, "Found (2/40)"},
        {"a smart set while the smart-set pane has focus",
         {serif},
         false,
         {smart},
         0,
         local,
         false,
         true,
         "Recent (2/40)"},
        {"no focus and no smart set", {}, false, {}, 0, local, false, true, " (2/40)"},
        {"preview-only library, previews hidden",
         {},
         true,
         {},
         0,
         previewOnly,
         true,
         true,
         "Local (2/40) (preview only)"},
        {"preview-only library, previews shown", {}, true, {}, 0, previewOnly, false, true, "Local (2/40)"},
        {"an empty list", {}, true, {}, 0, local, false, false, "Local (0/0)"},
    };
    for (const SCase& c : cases)
    {
        mOwner.sets = c.sets;
        mOwner.workgroupHasFocus = c.libraryFocus;
        mOwner.smartSets = c.smartSets;
        mOwner.findState = c.findState;
        mOwner.workgroup->setWorkgroupType(c.libraryType);
        mOwner.previewHidden = c.previewHidden;
        // The rows have to be there before two of them are selected; filling in a list afterwards
        // would work on the old selection.
        mPane->setFontsOrFamiliesToDisplay(c.rows ? fonts : TFontListItems{}, mOwner.uiState);
        // Rows 3 and 9 out of 40 fonts give "(2/40)"; the empty list has no selection and gives
        // "(0/0)".
        mView.selectRows(c.rows ? std::vector<TSInt64>{3, 9} : std::vector<TSInt64>{});
        mPane->updateSelectedAndTotalItemCounts();
        EXPECT_EQ(c.expected, mView.header) << c.name;
    }
}

TEST_F(FontPaneTest, OnlyAWholeEmptyLibraryGetsAHint)
{
    struct SCase
    {
        const char* name;
        TSInt32 libraryType;  // 0: no library in the state
        bool rows, set, find;
        const char* search;
        const char* hintKey;
    };
    const TSInt32 local = FontPaneController::kWorkgroupType_LocalPersonal;
    const TSInt32 google = FontPaneController::kWorkgroupType_MasterGoogle;
    // Each case after the first three breaks a single condition: there are rows, a set is chosen,
    // a find is active, the quick search has text, or the state holds no library. Any one of them
    // is enough to drop the hint, since the library itself may then not be empty.
    const SCase cases[] = {
        {"an empty library", local, false, false, false, "", "FontListEmptyLibraryHint"},
        {"the empty web-fonts library", google, false, false, false, "", "FontListEmptyGoogleFontsHint"},
        {"an empty library that takes no files", FontPaneController::kWorkgroupType_System, false, false, false, "",
         "FontListEmptyLibraryFixedHint"},
        {"a library with fonts", local, true, false, false, "", ""},
        {"an empty set", local, false, true, false, "", ""},
        {"a find without results", local, false, false, true, "", ""},
        {"a quick search without results", local, false, false, false, "Zzyzx", ""},
        {"no library", 0, false, false, false, "", ""},
    };
    for (const SCase& c : cases)
    {
        // Built anew for each case, so a find or a library from the case before cannot linger in
        // the state.
        GDictionaryPtr state = MakeUIState(7);
        if (c.libraryType != 0)
        {
            mOwner.workgroup->setWorkgroupType(c.libraryType);
            state->Set(FontList::kCurrentWorkgroupKey, GDictValue::Object(mOwner.workgroup));
        }
        // The key is always written, with an empty array when no set is chosen, so an empty array
        // has to count as no selection.
        state->Set(
            FontList::kCurrentSetsAndSmartSetsSelectedKey,
            c.set ? GDictValue::Array({GDictValue::Object(std::make_shared<SetProxy>())}) : GDictValue::Array({}));
        if (c.find)
            state->Set(FontList::kCurrentFindSmartSetProxyKey, GDictValue::Object(std::make_shared<SmartSetProxy>()));
        state->Set(FontList::kQuickSearchTextKey, GDictValue::String(c.search));
        mPane->setFontsOrFamiliesToDisplay(c.rows ? TFontListItems{MakeFont(1, "A")} : TFontListItems{}, state);
        // An empty key means that no hint is shown.
        EXPECT_EQ(mPane->emptyListHintKey(), c.hintKey) << c.name;
    }
}

// With nothing selected in the list the preview pane's selection stands in
// in the thumbnail modes, but only for the faces the new list still shows:
// the pane still holds the list it showed before (a find that left those
// faces out). Back in a text mode the tiles' selection is no one's.
TEST_F(FontPaneTest, AListWithoutASelectionAnnouncesThePreviewPanesSelectionOfItsOwnFaces)
{
    SetFamiliesPreference(false);
    struct SCase
    {
        const char* name;
        bool thumbnails;
        std::vector<TUInt32> listed;
        std::vector<TUInt32> previewSelected;
        std::vector<TUInt32> announced;
    };
    // In the third case the preview holds 9 and 2 while the list shows 1 and 2, so just 2 is
    // announced. In the last one face 2 is listed as well, but the text mode keeps the preview's
    // selection out.
    const SCase cases[] = {
        {"an empty result", true, {}, {9}, {}},
        {"a listed face, as a new proxy", true, {1, 2, 3}, {2}, {2}},
        {"one face left out by a find, one kept", true, {1, 2}, {9, 2}, {2}},
        {"every face left out", true, {1, 2}, {8, 9}, {}},
        {"a text mode after the tiles", false, {1, 2, 3}, {2}, {}},
    };
    auto posts = Observe(FontPaneController::kFontSelectedNotification);
    for (const SCase& c : cases)
    {
        posts->clear();
        mOwner.thumbnails = c.thumbnails;
        TFontListItems listed;
        for (TUInt32 id : c.listed)
            listed.push_back(MakeFont(id, "Font " + std::to_string(id)));
        // These are new proxies with other names but matching ids, so the faces have to be matched
        // by id; comparing pointers would find none of them.
        mOwner.previewSelection.clear();
        for (TUInt32 id : c.previewSelected)
            mOwner.previewSelection.push_back(MakeFont(id, "In the preview " + std::to_string(id)));
        mPane->setFontsOrFamiliesToDisplay(listed, mOwner.uiState);
        // A refill posts exactly one notice, even when the list is empty.
        ASSERT_EQ(1u, posts->size()) << c.name;
        // The notice carries two lists: the selected fonts, and the selected ones or else all.
        // Nothing is selected in the list view itself, so the second has the size of the whole
        // list.
        const auto* fonts = posts->at(0)
                                .userInfo->Get(FontPaneController::kFontsArrayKey)
                                ->GetObjectAs<std::shared_ptr<const TFontListItems>>();
        const auto* all = posts->at(0)
                              .userInfo->Get(FontPaneController::kFontsSelectedOrAllArrayKey)
                              ->GetObjectAs<std::shared_ptr<const TFontListItems>>();
        ASSERT_TRUE(fonts && all) << c.name;
        std::vector<TUInt32> announced;
        for (const TFontListItem& font : **fonts)
            announced.push_back(font->coreAgentID());
        EXPECT_EQ(c.announced, announced) << c.name;
        EXPECT_EQ(c.listed.size(), (*all)->size()) << c.name;
        // The key must be missing altogether here, not merely false.
        EXPECT_FALSE(posts->at(0).userInfo->Contains(FontPaneController::kIsPreviewPaneOutlineChangeKey)) << c.name;
    }
}

TEST_F(FontPaneTest, FirstLaunchShowsTheInitialColumnsAndSavesThem)
{
    // No layout is saved at this point, because SetUp removed both the current and the older key.
    Load();
    const std::vector<std::string> expected = {"activation", "favorite", "menuName", "type",
                                               "foundry",    "class",    "family",   "version"};
    EXPECT_EQ(expected, mView.shownColumns);
    // The initial set is written out at once, so the next start reads a layout instead of falling
    // back to the defaults.
    EXPECT_EQ(expected, SavedOrder());
    EXPECT_FALSE(mView.resizable["activation"]);
    EXPECT_EQ("menuName", mView.sortColumn);
    EXPECT_TRUE(mView.sortAscending);
}

TEST_F(FontPaneTest, AnOlderLayoutIsMovedOnce)
{
    // Builds a layout as stored under the older key: one entry per column, with its index, its
    // width and its identifier. The width of 77 is there to be recognised after the move.
    GDictionary old;
    const std::vector<std::string> order = {"activation", "favorite", "menuName", "postscriptName", "version"};
    for (size_t i = 0; i < order.size(); ++i)
    {
        GDictionaryPtr entry = GDictionary::Make();
        entry->Set(TableAutosaving::kIndexKey, GDictValue::Double(double(i)));
        entry->Set(TableAutosaving::kWidthKey, GDictValue::Double(77));
        entry->Set(TableAutosaving::kIdentifierKey, GDictValue::String(order[i]));
        old.Set(order[i], GDictValue::Dictionary(entry));
    }
    GUserDefaults::Standard().SetDictionary(FontPaneController::kOldSavedColumnLayoutKey, old);
    Load();
    // The order includes postscriptName, which is not among the initial columns, so it can only
    // have come from the old layout.
    EXPECT_EQ(order, mView.shownColumns);
    EXPECT_EQ(77, mView.widths["postscriptName"]);
    EXPECT_EQ(order, SavedOrder());
    // The old key is removed after the move; otherwise a later start could put the old layout over
    // newer changes.
    EXPECT_FALSE(GUserDefaults::Standard().HasStoredValue(FontPaneController::kOldSavedColumnLayoutKey));
}

TEST_F(FontPaneTest, ColumnMenuInsertsAfterTheRightClickedColumn)
{
    struct SCase
    {
        const char* name;
        std::optional<std::string> clicked;
        std::vector<std::string> expected;
    };
    // The initial order is activation, favorite, menuName, type and so on, and the new column is
    // postscriptName. Clicking type puts it in fifth place, after type. Clicking favorite would
    // put it left of the name, so it goes after menuName instead. An empty identifier means the
    // space past the last column, and no identifier at all means there was no click.
    const std::vector<SCase> cases = {
        {"after the fourth column",
         "type",
         {"activation", "favorite", "menuName", "type", "postscriptName", "foundry", "class", "family", "version"}},
        {"left of the name column",
         "favorite",
         {"activation", "favorite", "menuName", "postscriptName", "type", "foundry", "class", "family", "version"}},
        {"past the last column",
         "",
         {"activation", "favorite", "menuName", "type", "foundry", "class", "family", "version", "postscriptName"}},
        {"opened without a click: after the name",
         std::nullopt,
         {"activation", "favorite", "menuName", "postscriptName", "type", "foundry", "class", "family", "version"}},
    };
    for (const SCase& c : cases)
    {
        // Each case starts from the initial columns again, not from the layout the previous case
        // saved.
        GUserDefaults::Standard().Remove(FontPaneController::kSavedColumnLayoutKey);
        mView.shownColumns.clear();
        Load();
        // The clicked column is remembered when the menu opens and used when an entry is picked,
        // so the two calls belong together in this order.
        mPane->menuWillOpen(c.clicked);
        mPane->fontColumnMenuPicked(1);
        EXPECT_EQ(c.expected, mView.shownColumns) << c.name;
        EXPECT_EQ(c.expected, SavedOrder()) << c.name;
        EXPECT_TRUE(mPane->validateFontColumnsMenuItem(1).checked) << c.name;
        // The new pane is built before the assignment destroys the old one, so for a moment both
        // exist on the same owner and view. The old one is shut down first, so that it no longer
        // takes part.
        mPane->prepareToBeDeallocated();
        mPane = std::make_unique<FontPaneController>(mOwner, mView);
        mView.pane = mPane.get();
    }
    // Picking a shown column hides it.
    Load();
    // Tag 8 is the type column, which is shown initially, so the same call that added a column
    // above now removes one.
    mPane->fontColumnMenuPicked(8);
    EXPECT_FALSE(mPane->showingColumn("type"));
    EXPECT_FALSE(mPane->validateFontColumnsMenuItem(8).checked);
}

TEST_F(FontPaneTest, ForbiddenColumnMovesSnapBack)
{
    Load();
    const std::vector<std::string> initial = mView.shownColumns;
    struct SCase
    {
        const char* name;
        size_t from;
        size_t to;
        bool kept;
    };
    // The first three places belong to the two image columns and the name. Moving foundry from 4
    // to 6 keeps it to the right of them and is allowed; moving it to 0, 1 or 2, or taking one of
    // the three out to the right, is undone.
    const std::vector<SCase> cases = {
        {"onto position 0", 4, 0, false},
        {"onto the favourite place", 4, 1, false},
        {"onto the name column's place", 4, 2, false},
        {"the name column moved right", 2, 5, false},
        {"an image column moved right", 0, 5, false},
        {"between the other columns", 4, 6, true},
    };
    for (const SCase& c : cases)
    {
        mView.shownColumns = initial;
        // The view has already moved the column when the pane is told about it, so a forbidden
        // move has to be taken back in the view, not merely left out of the saved layout.
        mView.moveColumn(c.from, c.to);
        const std::vector<std::string> moved = mView.shownColumns;
        mPane->outlineViewColumnDidMove(c.from, c.to);
        EXPECT_EQ(c.kept ? moved : initial, mView.shownColumns) << c.name;
        // Checked for both outcomes: after a move that was taken back, the saved order must match
        // the restored columns.
        EXPECT_EQ(mView.shownColumns, SavedOrder()) << c.name;
    }
}

TEST_F(FontPaneTest, TypekitHidesTwoColumnsAndKeepsThemInTheLayout)
{
    Load();
    // Opened on the last column, so the location column, tag 13, goes to the end.
    mPane->menuWillOpen(std::string("version"));
    mPane->fontColumnMenuPicked(13);
    ASSERT_TRUE(mPane->showingLocation());
    const std::vector<std::string> withLocation = mView.shownColumns;

    mOwner.workgroup = MakeWorkgroup(9, FontPaneController::kWorkgroupType_Typekit, "Typekit");
    mPane->handleWorkgroupOrSetWasSelected();
    // The column is gone from the view, but its menu entry stays checked and is merely disabled:
    // the user's choice and what this library can show are kept apart.
    EXPECT_FALSE(mPane->showingLocation());
    EXPECT_FALSE(mPane->validateFontColumnsMenuItem(13).enabled);
    EXPECT_TRUE(mPane->validateFontColumnsMenuItem(13).checked);
    mView.widths["type"] = 140;
    // A resize saves the layout while the location column is hidden. Saving just the visible
    // columns would lose it, and it could not come back with the next library.
    mPane->outlineViewColumnDidResize();
    EXPECT_EQ(withLocation, SavedOrder()) << "saving in Typekit keeps the hidden column";

    mOwner.workgroup = MakeWorkgroup(7, FontPaneController::kWorkgroupType_LocalPersonal);
    mPane->handleWorkgroupOrSetWasSelected();
    // Going back to a local library brings the column back in its former place, not merely at the
    // end.
    EXPECT_EQ(withLocation, mView.shownColumns);
    EXPECT_TRUE(FontPaneController::columnVisibleForWorkgroupType("location", 4));
    EXPECT_FALSE(FontPaneController::columnVisibleForWorkgroupType("location", 100));
    EXPECT_FALSE(FontPaneController::columnVisibleForWorkgroupType("addedBy", 9));
}

TEST_F(FontPaneTest, ColumnsTheQueryMustFetchReRunIt)
{
    Load();
    auto posts = Observe(FontPaneController::kFontSortOrderChangedNotification);
    struct SCase
    {
        const char* name;
        TSInt32 tag;
        size_t posts;
    };
    // The cases build on each other: the last one hides the column that the first one showed.
    // Showing the date added needs data the current rows lack and posts once; showing the location
    // does not, and hiding a column needs no new data.
    const std::vector<SCase> cases = {
        {"showing the date added", 4, 1},
        {"showing the location", 13, 0},
        {"hiding the date added", 4, 0},
    };
    for (const SCase& c : cases)
    {
        posts->clear();
        mPane->fontColumnMenuPicked(c.tag);
        EXPECT_EQ(c.posts, posts->size()) << c.name;
    }
}

TEST_F(FontPaneTest, HidingTheSortColumnFallsBackToNamesAscending)
{
    Load();
    auto posts = Observe(FontPaneController::kFontSortOrderChangedNotification);
    // The first click on a new column sorts by it in ascending order, and the second turns the
    // direction round. Each click posts, which makes two.
    mPane->headerClicked("foundry");
    mPane->headerClicked("foundry");
    EXPECT_EQ("foundry", mPane->sortColumnIdentifier());
    EXPECT_FALSE(mPane->sortInAscendingOrder());
    EXPECT_EQ(2u, posts->size());
    mPane->headerClicked("foundry");
    EXPECT_TRUE(mPane->sortInAscendingOrder()) << "a second click returns to the first direction";

    // Back to descending, so the fallback below has to reset the direction as well as the column.
    mPane->headerClicked("foundry");
    posts->clear();
    // Tag 6 is the foundry column. Hiding it would leave the list sorted by something no longer
    // visible, so the sort goes back to the names.
    mPane->fontColumnMenuPicked(6);
    EXPECT_EQ("menuName", mPane->sortColumnIdentifier());
    EXPECT_TRUE(mPane->sortInAscendingOrder());
    EXPECT_TRUE(GUserDefaults::Standard().GetBool(FontPaneController::sortIsAscendingKey));
    EXPECT_EQ("menuName", mView.sortColumn);
    // Column and direction both change, yet they go out in one notice.
    EXPECT_EQ(1u, posts->size());
}

TEST_F(FontPaneTest, SelectionRecordsSurviveRefills)
{
    SetFamiliesPreference(true);
    auto a1 = MakeFont(11, "Alpha Regular");
    auto a2 = MakeFont(12, "Alpha Bold");
    auto a3 = MakeFont(13, "Alpha Italic");
    auto b1 = MakeFont(21, "Beta Regular");
    auto alpha = MakeFamily(1, "Alpha", {a1, a2, a3}, *mOwner.uiState);
    auto beta = MakeFamily(2, "Beta", {b1}, *mOwner.uiState);
    mPane->setFontsOrFamiliesToDisplay({alpha, beta}, mOwner.uiState);
    // A collapsed family has no rows for its fonts, so it has to be open before two of them can be
    // selected.
    mView.expandItem(alpha);
    mView.selectRows({mView.RowOf(12, GItem::kItem_FontProxy), mView.RowOf(13, GItem::kItem_FontProxy),
                      mView.RowOf(2, GItem::kItem_FamilyProxy)});
    // The fake's selectRows only sets the selection; the pane is told separately, and before the
    // record is saved.
    mPane->outlineViewSelectionDidChange();
    mPane->saveSelectionInformation();

    // The refill brings new rows in another order, with Alpha collapsed and
    // its fonts in another order.
    auto alpha2 = MakeFamily(1, "Alpha", {a3, a1, a2}, *mOwner.uiState);
    auto gamma = MakeFamily(3, "Gamma", {MakeFont(31, "Gamma Regular")}, *mOwner.uiState);
    auto beta2 = MakeFamily(2, "Beta", {b1}, *mOwner.uiState);
    // Forgets what was expanded, so the restore has to open Alpha before fonts 12 and 13 have rows
    // to select.
    mView.expanded.clear();
    // Before the refill, fonts 12 and 13 and family Beta were in rows 2, 3 and 4. Once Alpha is
    // open again they are in rows 5, 3 and 1. Restoring by row number would pick the wrong items,
    // so the record has to go by id.
    mPane->setFontsOrFamiliesToDisplay({gamma, beta2, alpha2}, mOwner.uiState);
    mPane->restoreSelectionInformation();
    EXPECT_TRUE(mView.isItemExpanded(alpha2));
    EXPECT_EQ((std::set<TUInt32>{12, 13, 2}), mView.SelectedIDs());
    // SelectedIDs is a set and would hide a row selected twice, so the number of rows is checked
    // too.
    EXPECT_EQ(3u, mView.selection.size());

    // A family and one of its fonts both selected list the font twice.
    mView.selectRows({mView.RowOf(1, GItem::kItem_FamilyProxy), mView.RowOf(11, GItem::kItem_FontProxy)});
    // Alpha contributes its three fonts and the separately selected font 11 comes on top, which
    // makes 4 and not 3. Duplicates are left in for the caller to deal with.
    EXPECT_EQ(4u, mPane->itemProxiesForSelection(*mOwner.uiState).size());
}

TEST_F(FontPaneTest, SelectionRecordsInTheFontViewAndWithThumbnails)
{
    SetFamiliesPreference(false);
    TFontListItems fonts;
    for (TUInt32 id = 1; id <= 10; ++id)
        fonts.push_back(MakeFont(id, "Font " + std::to_string(id)));
    mPane->setFontsOrFamiliesToDisplay(fonts, mOwner.uiState);
    // Rows 2 and 5 hold fonts 3 and 6. In the reversed list the same fonts are in rows 7 and 4.
    mView.selectRows({2, 5});
    mPane->outlineViewSelectionDidChange();
    mPane->saveSelectionInformation();

    std::reverse(fonts.begin(), fonts.end());
    mPane->setFontsOrFamiliesToDisplay(fonts, mOwner.uiState);
    mPane->restoreSelectionInformation();
    EXPECT_EQ((std::set<TUInt32>{3, 6}), mView.SelectedIDs());

    // The record is still there, but in a thumbnail mode restoring clears the list's selection
    // instead of applying it.
    mOwner.thumbnails = true;
    mPane->restoreSelectionInformation();
    EXPECT_TRUE(mView.selection.empty()) << "the preview pane holds the selection";
}

TEST_F(FontPaneTest, ChangingTheLibraryClearsTheSelectionAndScrollsUp)
{
    SetFamiliesPreference(false);
    Load();
    // Makes the pane note library 7 as the current one. Without it the first case below would
    // itself count as a change of library.
    mPane->handleWorkgroupOrSetWasSelected();
    TFontListItems fonts;
    for (TUInt32 id = 1; id <= 10; ++id)
        fonts.push_back(MakeFont(id, "Font " + std::to_string(id)));
    mPane->setFontsOrFamiliesToDisplay(fonts, mOwner.uiState);
    mView.selectRows({4});
    mView.scroll = {0, 120};
    mPane->outlineViewSelectionDidChange();

    struct SCase
    {
        const char* name;
        TUInt32 workgroupID;
        bool kept;
    };
    const std::vector<SCase> cases = {{"a set of the same library", 7, true}, {"another library", 8, false}};
    for (const SCase& c : cases)
    {
        // Even the first case hands in a new proxy, so the pane has to recognise the same library
        // by its id 7 and not by the object.
        mOwner.workgroup = MakeWorkgroup(c.workgroupID, FontPaneController::kWorkgroupType_LocalPersonal);
        mPane->handleWorkgroupOrSetWasSelected();
        EXPECT_EQ(c.kept, !mView.selection.empty()) << c.name;
        EXPECT_EQ(c.kept ? 120.0 : 0.0, mView.scroll.second) << c.name;
        // The noted id follows in both cases; the next comparison depends on it.
        EXPECT_EQ(c.workgroupID, mPane->currentWorkgroupID().value_or(0)) << c.name;
    }
    // Saving now records the empty selection, so the restore cannot bring back the row chosen in
    // the old library.
    mPane->saveSelectionInformation();
    mPane->restoreSelectionInformation();
    EXPECT_TRUE(mView.selection.empty());
}

TEST_F(FontPaneTest, SelectionChangesFollowTheSimilarFontView)
{
    SetFamiliesPreference(false);
    mPane->setFontsOrFamiliesToDisplay({MakeFont(1, "A")}, mOwner.uiState);
    auto posts = Observe(FontPaneController::kFontSelectedNotification);
    // While the similar-font view is showing, a selection change calls the owner for it and marks
    // the notice with the preview pane key. Both are expected exactly once.
    mOwner.kinseekerShowing = true;
    mView.selectRows({0});
    mPane->outlineViewSelectionDidChange();
    EXPECT_EQ(1, mOwner.kinseekerCalls);
    ASSERT_EQ(1u, posts->size());
    EXPECT_TRUE(posts->at(0).userInfo->GetBool(FontPaneController::kIsPreviewPaneOutlineChangeKey));
}

TEST_F(FontPaneTest, FontChangesAreBatched)
{
    SetFamiliesPreference(false);
    Load();
    TFontListItems fonts;
    for (TUInt32 id = 1; id <= 5; ++id)
        fonts.push_back(MakeFont(id, "Font " + std::to_string(id)));
    mPane->setFontsOrFamiliesToDisplay(fonts, mOwner.uiState);
    mView.selectRows({1});
    mPane->outlineViewSelectionDidChange();
    // Filling and selecting may already have redrawn or scrolled, so the counts are compared with
    // these starting values.
    const int reloadsBefore = mView.reloads;
    const int restoresBefore = mView.scrollSets;
    // The notices come at 0, 60, 120, 180 and 240 ms, and the loop ends at 300 ms, still short of
    // the 0.33 s.
    for (int i = 0; i < 5; ++i)
    {
        GNotification change;
        change.name = "Notification_FontInformationChanged";
        change.userInfo = GDictionary::Make();
        change.userInfo->Set(FontPaneController::kStyleChangeKey, GDictValue::UInt32(i));
        GNotificationCenter::Default().Post(change);
        // The time is the test's own and moves by 60 ms at a call, so the result does not depend
        // on how fast the machine is.
        mMainThread->Advance(60);
        mMainThread->RunPending();
    }
    EXPECT_EQ(reloadsBefore, mView.reloads) << "nothing before 0.33 s";
    // This makes 360 ms since the first notice but just 120 ms since the last. The batch must have
    // run by now, so later notices do not start the delay afresh.
    mMainThread->Advance(60);
    mMainThread->RunPending();
    EXPECT_EQ(reloadsBefore + 1, mView.reloads) << "one batch, one redraw";
    // The changes are batched but not merged: each of the five is still asked about on its own.
    EXPECT_EQ(5u, mOwner.attributeQuestions.size());
    EXPECT_EQ(restoresBefore + 1, mView.scrollSets) << "one record and restore around the batch";
    // Row 1 holds font 2, and it is selected again after the redraw.
    EXPECT_EQ((std::set<TUInt32>{2}), mView.SelectedIDs());
    // Style changes in the font view need a redraw, not a new query.
    EXPECT_EQ(0, mOwner.queries);
}

TEST_F(FontPaneTest, FontChangeDetailsDecideTheReload)
{
    // Builds the details of a change in the two forms a notice can have: a list of changed column
    // names, and a key of its own that says what changed.
    auto detail = [](std::vector<std::string> changed, const char* key = nullptr)
    {
        GDictionaryPtr d = GDictionary::Make();
        // With no names the array is left out altogether, so such a case tests the single key
        // alone.
        if (!changed.empty())
        {
            std::vector<GDictValue> names;
            for (const auto& n : changed)
                names.push_back(GDictValue::String(n));
            d->Set(FontPaneController::kChangedColArrayKey, GDictValue::Array(names));
        }
        if (key)
            d->Set(key, GDictValue::UInt32(1));
        return d;
    };
    struct SCase
    {
        const char* name;
        bool familyView;
        const char* sortColumn;
        GDictionaryPtr detail;
        int queries;
    };
    // The family view runs the query for a foundry, keyword, style or favourite change, while a
    // class change matters there only when the list is sorted by it. In the font view a foundry
    // change likewise counts only as the sort column. With several names the last one decides:
    // favourite then class gives 0 queries, class then favourite gives 1.
    const std::vector<SCase> cases = {
        {"family view: a foundry change", true, "menuName", detail({}, FontPaneController::kFoundryChangeKey), 1},
        {"family view: a keyword change", true, "menuName", detail({}, FontPaneController::kKeywordChangeKey), 1},
        {"family view: a style change", true, "menuName", detail({}, FontPaneController::kStyleChangeKey), 1},
        {"family view: a favourite", true, "menuName", detail({FontPaneController::kNewIsFavoriteKey}), 1},
        {"family view: a class, not sorted by it", true, "menuName",
         detail({FontPaneController::kNewClassificationIDKey}), 0},
        {"family view: a class, sorted by it", true, "class", detail({FontPaneController::kNewClassificationIDKey}), 1},
        {"font view: a foundry, not sorted", false, "menuName", detail({}, FontPaneController::kFoundryChangeKey), 0},
        {"font view: a foundry, sorted by it", false, "foundry", detail({}, FontPaneController::kFoundryChangeKey), 1},
        {"font view: favourite then class: the later name wins", false, "menuName",
         detail({FontPaneController::kNewIsFavoriteKey, FontPaneController::kNewClassificationIDKey}), 0},
        {"font view: class then favourite", false, "menuName",
         detail({FontPaneController::kNewClassificationIDKey, FontPaneController::kNewIsFavoriteKey}), 1},
    };
    for (const SCase& c : cases)
    {
        SetFamiliesPreference(c.familyView);
        // The pane takes the sort column from the preference, so no columns have to be loaded for
        // this test.
        GUserDefaults::Standard().SetString(FontPaneController::currentSortColumnIdentifierKey, c.sortColumn);
        auto font = MakeFont(1, "A");
        mPane->setItemsAtTopLevel(c.familyView ? TFontListItems{MakeFamily(5, "A", {font}, *mOwner.uiState)}
                                               : TFontListItems{font});
        // Reset after the list is set up, so just the change itself is counted.
        mOwner.queries = 0;
        GNotification change;
        change.userInfo = c.detail;
        mPane->fontWasUpdated(change);
        // Handles the collected change directly instead of waiting for the batch delay;
        // fontWasUpdated alone only collects it.
        mPane->handleFontWasUpdated();
        EXPECT_EQ(c.queries, mOwner.queries) << c.name;
    }
}

TEST_F(FontPaneTest, AFontMovedBetweenFamilies)
{
    SetFamiliesPreference(true);
    auto f1 = MakeFont(11, "A One");
    auto f2 = MakeFont(12, "A Two");
    // Makes the notice for a changed family: the name of the changed column together with the new
    // and the old family id, since both families have to be brought up to date.
    auto move = [](TUInt32 from, TUInt32 to)
    {
        GNotification change;
        change.userInfo = GDictionary::Make();
        change.userInfo->Set(FontPaneController::kChangedColArrayKey,
                             GDictValue::Array({GDictValue::String(FontPaneController::kNewFamilyIDKey)}));
        change.userInfo->Set(FontPaneController::kNewFamilyIDKey, GDictValue::UInt32(to));
        change.userInfo->Set(FontPaneController::kOldFamilyIDKey, GDictValue::UInt32(from));
        return change;
    };
    struct SCase
    {
        const char* name;
        bool oldKeepsFonts;
        TUInt32 newFamily;
        int queries;
        size_t rowsAfter;
    };
    // When both families are shown, the pane repairs the rows itself without a query; an old
    // family left without fonts loses its row, so 2 rows become 1. Family 99 is not in the list
    // and cannot be repaired in place, so the query runs and the rows stay as they are until its
    // result comes.
    const std::vector<SCase> cases = {
        {"both shown, the old keeps fonts", true, 2, 0, 2},
        {"both shown, the old left empty", false, 2, 0, 1},
        {"the new family not shown", true, 99, 1, 2},
    };
    for (const SCase& c : cases)
    {
        // Set up as it looks after the move: an empty list stands for a family whose last font has
        // just left.
        auto oldFamily = MakeFamily(1, "A", c.oldKeepsFonts ? TFontProxyList{f1} : TFontProxyList{}, *mOwner.uiState);
        auto newFamily = MakeFamily(2, "B", {f2}, *mOwner.uiState);
        mPane->setItemsAtTopLevel({oldFamily, newFamily});
        mOwner.queries = 0;
        mOwner.flushedFamilies.clear();
        mPane->fontWasUpdated(move(1, c.newFamily));
        mPane->handleFontWasUpdated();
        EXPECT_EQ(c.queries, mOwner.queries) << c.name;
        EXPECT_EQ(c.rowsAfter, mPane->itemsAtTopLevel().size()) << c.name;
        // The fonts the owner keeps for both families are dropped, the new family first and the
        // old one second, so the next look at either does not see the old grouping.
        if (c.queries == 0)
        {
            EXPECT_EQ((std::vector<TUInt32>{2, 1}), mOwner.flushedFamilies) << c.name;
        }
    }
}

TEST_F(FontPaneTest, DeletedFontsLeaveTheFontViewInPlace)
{
    SetFamiliesPreference(false);
    TFontListItems fonts;
    for (TUInt32 id = 1; id <= 10; ++id)
        fonts.push_back(MakeFont(id, "Font " + std::to_string(id)));
    mPane->setFontsOrFamiliesToDisplay(fonts, mOwner.uiState);
    // Rows 0, 1 and 8 hold fonts 1, 2 and 9.
    mView.selectRows({0, 1, 8});
    mPane->outlineViewSelectionDidChange();
    GNotification deleted;
    deleted.userInfo = GDictionary::Make();
    // Fonts 2, 4 and 6 go, which leaves 7 of 10. Font 2 drops out of the selection, and font 9
    // stays selected although it moves from row 8 to row 5.
    deleted.userInfo->Set(FontPaneController::kFontsDeletedKey,
                          GDictValue::Array({GDictValue::UInt32(2), GDictValue::UInt32(4), GDictValue::UInt32(6)}));
    mPane->fontsDeleted(deleted);
    EXPECT_EQ(7u, mPane->itemsAtTopLevel().size());
    EXPECT_EQ((std::set<TUInt32>{1, 9}), mView.SelectedIDs());
    // The rows are taken out of the list at hand; no query is needed.
    EXPECT_EQ(0, mOwner.queries);
}

TEST_F(FontPaneTest, DropRulesByLibraryAndModifiers)
{
    struct SCase
    {
        const char* name;
        TSInt32 type;
        bool command;
        bool option;
        bool inPlacePreference;
        FontPaneController::EDragOperation operation;
        TSInt32 location;  // -1: nothing added
    };
    typedef FontPaneController F;
    // The expected location is 2 for the vault, 0 for in place and 1 for temporary. Alt turns the
    // in-place preference round: without the preference it gives 0, with it 2. Ctrl wins over
    // both, so Ctrl and Alt with the preference on still gives 1. In the later rows it is the
    // library type that decides whether a drop is offered at all.
    const std::vector<SCase> cases = {
        {"local, plain, vault preference", F::kWorkgroupType_LocalPersonal, false, false, false, F::kDragOperation_Copy,
         2},
        {"local, Alt reverses to in place", F::kWorkgroupType_LocalPersonal, false, true, false, F::kDragOperation_Copy,
         0},
        {"local, in-place preference", F::kWorkgroupType_LocalPersonal, false, false, true, F::kDragOperation_Copy, 0},
        {"local, in-place preference, Alt", F::kWorkgroupType_LocalPersonal, false, true, true, F::kDragOperation_Copy,
         2},
        {"local, Ctrl: temporary", F::kWorkgroupType_LocalPersonal, true, false, false, F::kDragOperation_Copy, 1},
        {"local, Ctrl and Alt: temporary", F::kWorkgroupType_LocalPersonal, true, true, true, F::kDragOperation_Copy,
         1},
        {"global", F::kWorkgroupType_Global, false, false, false, F::kDragOperation_Copy, 2},
        {"personal", F::kWorkgroupType_Personal, false, false, false, F::kDragOperation_Copy, 2},
        {"font server", F::kWorkgroupType_FontServer, false, false, false, F::kDragOperation_Copy, 2},
        {"preview only", F::kWorkgroupType_PreviewOnly, false, false, false, F::kDragOperation_Copy, 2},
        {"system", F::kWorkgroupType_System, false, false, false, F::kDragOperation_None, 2},
        {"Typekit", F::kWorkgroupType_Typekit, false, false, false, F::kDragOperation_None, 2},
        {"web fonts", F::kWorkgroupType_MasterGoogle, false, false, false, F::kDragOperation_None, 2},
        {"team library that cannot collect", F::kWorkgroupType_Cohortia, false, false, false, F::kDragOperation_None,
         2},
    };
    for (const SCase& c : cases)
    {
        mOwner.workgroup = MakeWorkgroup(7, c.type);
        mOwner.addInPlace = c.inPlacePreference;
        mOwner.adds.clear();
        // The library type is judged while dragging, in validateDrop. The test calls acceptDrop
        // directly afterwards, for each type, to see which location and library it passes on.
        EXPECT_EQ(c.operation, mPane->validateDrop(true)) << c.name;
        EXPECT_TRUE(mPane->acceptDrop({"/tmp/a.otf"}, {c.command, c.option})) << c.name;
        ASSERT_EQ(1u, mOwner.adds.size()) << c.name;
        EXPECT_EQ(c.location, mOwner.adds[0].location) << c.name;
        EXPECT_EQ(7u, mOwner.adds[0].workgroupID) << c.name;
    }
    mOwner.workgroup = MakeWorkgroup(7, F::kWorkgroupType_Cohortia);
    // A team library takes drops once the owner says that it can collect, as opposed to the last
    // case above.
    mOwner.canCollect = true;
    EXPECT_EQ(F::kDragOperation_Copy, mPane->validateDrop(true));
    EXPECT_EQ(F::kDragOperation_None, mPane->validateDrop(false)) << "no file names";
    // The same library with the same file names now refuses, because of the problem window alone.
    mOwner.problemWindowVisible = true;
    EXPECT_EQ(F::kDragOperation_None, mPane->validateDrop(true));

    // The one selected set receives the fonts; a refused permission adds nothing.
    auto set = std::make_shared<SetProxy>();
    set->setCoreAgentID(44);
    // With exactly one set selected, its id 44 goes along with the added files.
    mOwner.libraryItems = {set};
    mOwner.adds.clear();
    EXPECT_TRUE(mPane->acceptDrop({"/tmp/a.otf"}, {}));
    EXPECT_EQ(44u, mOwner.adds.at(0).setID.value_or(0));
    mOwner.allowAdd = false;
    EXPECT_FALSE(mPane->acceptDrop({"/tmp/a.otf"}, {}));
    // Still the one add from the accepted drop; the refused one has left no trace.
    EXPECT_EQ(1u, mOwner.adds.size());
    mOwner.workgroupHasFocus = false;
    EXPECT_EQ(F::kDragOperation_None, mPane->validateDrop(true));
}

TEST_F(FontPaneTest, DraggedRowsBecomeFontIdsInOneFamilyLookup)
{
    SetFamiliesPreference(true);
    auto cachedFamily = MakeFamily(1, "A", {MakeFont(11, "A One"), MakeFont(12, "A Two")}, *mOwner.uiState);
    auto uncachedFamily = std::make_shared<FamilyProxy>();
    // This family has an id but no fonts of its own; they can be had only through the owner's
    // lookup.
    uncachedFamily->setCoreAgentID(2);
    mOwner.uncachedFamilyFonts[uncachedFamily.get()] = {MakeFont(21, "B One"), MakeFont(22, "B Two")};
    const std::vector<TUInt32> ids =
        mPane->convertDraggedItemsToFontIds({MakeFont(5, "Five"), uncachedFamily, cachedFamily, MakeFont(6, "Six")});
    // Single fonts and cached families keep their order as dragged, which gives 5, 11, 12, 6. The
    // fonts of uncached families come after them, here 21 and 22, because they are gathered first
    // and fetched together.
    EXPECT_EQ((std::vector<TUInt32>{5, 11, 12, 6, 21, 22}), ids);
    EXPECT_EQ(1, mOwner.familyLookups);

    std::string data;
    // Both directions return zero for success, and the ids have to come back in the same order.
    ASSERT_EQ(0u, FontsDragCodec::encode(ids, data));
    std::vector<TUInt32> decoded;
    ASSERT_EQ(0u, FontsDragCodec::decode(data, decoded));
    EXPECT_EQ(ids, decoded);
    // Text that is empty, an array without its object, a negative id, a wrong key, and a string in
    // place of the array. Each must be refused as a whole, even where the first id would have been
    // usable.
    for (const char* bad :
         {"", "[1,2]", "{\"draggedFontIdsKey\": [1, -2]}", "{\"other\": [1]}", "{\"draggedFontIdsKey\": \"1\"}"})
    {
        std::vector<TUInt32> untouched = {9};
        // The output starts with a 9, so a partly filled or cleared result would show.
        EXPECT_NE(0u, FontsDragCodec::decode(bad, untouched)) << bad;
        EXPECT_EQ(std::vector<TUInt32>{9}, untouched) << bad;
    }
}

TEST_F(FontPaneTest, DeleteAsksTheWindowAndBeepsInReadOnlyLibraries)
{
    SetFamiliesPreference(false);
    mPane->setFontsOrFamiliesToDisplay({MakeFont(1, "A"), MakeFont(2, "B")}, mOwner.uiState);
    mView.selectRows({1});
    auto posts = Observe(FontPaneController::kDeleteFontsNotification);
    struct SCase
    {
        const char* name;
        bool allowed;
        bool option;
        TSInt32 type;
        size_t posts;
        int beeps;
    };
    typedef FontPaneController F;
    // A refusal beeps only in libraries that are read-only by type, such as system, Typekit and
    // web fonts; in a local library it stays silent. No refused case posts a notice.
    const std::vector<SCase> cases = {
        {"delete", true, false, F::kWorkgroupType_LocalPersonal, 1, 0},
        {"Alt: from the library", true, true, F::kWorkgroupType_LocalPersonal, 1, 0},
        {"refused in a local library", false, false, F::kWorkgroupType_LocalPersonal, 0, 0},
        {"refused in the system library", false, false, F::kWorkgroupType_System, 0, 1},
        {"refused in Typekit", false, true, F::kWorkgroupType_Typekit, 0, 1},
        {"refused in web fonts", false, false, F::kWorkgroupType_MasterGoogle, 0, 1},
    };
    for (const SCase& c : cases)
    {
        posts->clear();
        mOwner.beeps = 0;
        mOwner.deleteQuestions.clear();
        mOwner.deleteAllowed = c.allowed;
        mOwner.workgroup = MakeWorkgroup(7, c.type);
        mPane->deleteSelection(c.option);
        EXPECT_EQ(c.posts, posts->size()) << c.name;
        EXPECT_EQ(c.beeps, mOwner.beeps) << c.name;
        // The owner is asked in every case, the refused ones included. Alt changes the question
        // from deleting to removing from the library, and at(0) throws if no question was asked.
        EXPECT_EQ(c.option ? "deleteFromWorkgroup:" : "delete:", mOwner.deleteQuestions.at(0)) << c.name;
        if (c.posts == 1)
        {
            // The notice has to carry the same choice, since whoever receives it does not see the
            // Alt key.
            EXPECT_EQ(c.option, posts->at(0).userInfo->GetBool(FontPaneController::kRemoveFontFromWorkgroupKey))
                << c.name;
        }
    }
    // The delete keys were already sent by the list: the pane swallows them.
    EXPECT_TRUE(mPane->keyDown("\x7f", 0, 1.0, true));
}

TEST_F(FontPaneTest, TypeSelectMatchesPostScriptNames)
{
    SetFamiliesPreference(false);
    // The shown names and the PostScript names point opposite ways. Row 0 shows "Alpha" but is
    // "Omega-Bold", row 1 shows "Zeta" but is "Alpha-Regular", so "a" leads to row 1 only by the
    // PostScript name.
    auto shownZ = MakeFont(1, "Zeta");
    shownZ->setPostScriptName("Alpha-Regular");
    auto shownA = MakeFont(2, "Alpha");
    shownA->setPostScriptName("Omega-Bold");
    mPane->setFontsOrFamiliesToDisplay({shownA, shownZ}, mOwner.uiState);
    EXPECT_TRUE(mPane->keyDown("a", 0, 10.0, false));
    EXPECT_EQ(std::vector<TSInt64>{1}, mView.selection) << "the PostScript name, not the name shown";
    // The names are fetched for the whole list in one go, both fonts at the first key.
    EXPECT_EQ(1, mOwner.fills);
    EXPECT_EQ(2u, mOwner.filledFonts);
    // The time given is far from that of the first key, so "o" starts a new search instead of
    // making "ao", which would match nothing.
    EXPECT_TRUE(mPane->keyDown("o", 0, 20.0, false));
    EXPECT_EQ(std::vector<TSInt64>{0}, mView.selection);
    EXPECT_EQ(1, mOwner.fills) << "the strings are kept until the rows change";
    // A key with Control is not taken, so the caller can treat it as a command.
    EXPECT_FALSE(mPane->keyDown("a", TableTypeSelector::kModifier_Control, 30.0, false));
}

TEST_F(FontPaneTest, ClicksInTheImageColumns)
{
    SetFamiliesPreference(false);
    auto inactive = MakeFont(1, "A");
    inactive->setActivationMode(0);
    auto windows = MakeFont(2, "B");
    windows->setFontPlatformType(0);  // a Mac resource-fork font: the other platform here
    auto typekit = MakeFont(3, "C");
    typekit->setLocationType(FontAndFamilyBaseProxy::kLocationType_Typekit);
    mPane->setFontsOrFamiliesToDisplay({inactive, windows, typekit}, mOwner.uiState);
    // Rows 0 to 2 hold the three fonts and row 7 does not exist. Only row 0 may lead to an
    // activation, and the missing row must be passed over quietly.
    for (TSInt64 row : {0, 1, 2, 7})
        mPane->fontActivationToggleOnRow(row, false);
    ASSERT_EQ(1u, mOwner.activations.size()) << "the other platform's and Typekit fonts are left alone";
    EXPECT_EQ(FontManagerAlgorithms::nextActivationModeFromMode(0, false, 2), mOwner.activations[0].second);
    // With the second argument true the same row goes to another mode. The check that both results
    // differ keeps the two cases from passing with one shared value.
    mPane->fontActivationToggleOnRow(0, true);
    EXPECT_EQ(FontManagerAlgorithms::nextActivationModeFromMode(0, true, 2), mOwner.activations[1].second);
    EXPECT_NE(mOwner.activations[0].second, mOwner.activations[1].second);

    mPane->toggleFavoriteOnRow(0);
    // There is no row 9, so just the first call may reach the owner.
    mPane->toggleFavoriteOnRow(9);
    ASSERT_EQ(1u, mOwner.favorites.size());
    EXPECT_TRUE(mOwner.favorites[0].second);
    // Clicks in the image columns act on the row without selecting it.
    EXPECT_TRUE(mView.selection.empty());
}

TEST_F(FontPaneTest, HoverRedrawsEachChangedCellOnce)
{
    // The first move onto the cell draws it; that redraw is cleared away, as the test is about
    // what comes after it.
    mPane->mouseOverAtCell(3, "activation");
    mView.reloadedCells.clear();
    mPane->mouseOverAtCell(3, "activation");
    EXPECT_TRUE(mView.reloadedCells.empty()) << "within one cell nothing";
    mPane->mouseOverAtCell(3, "favorite");
    // Two cells change, and the one entered is redrawn before the one left.
    EXPECT_EQ((std::vector<std::pair<TSInt64, std::string>>{{3, "favorite"}, {3, "activation"}}), mView.reloadedCells);
    mView.reloadedCells.clear();
    // The name column has no hover picture, so only the cell being left is redrawn, and the pane
    // no longer counts any row as under the mouse.
    mPane->mouseOverAtCell(3, "menuName");
    EXPECT_EQ((std::vector<std::pair<TSInt64, std::string>>{{3, "favorite"}}), mView.reloadedCells);
    EXPECT_EQ(-1, mPane->mouseOverRow());
}

TEST_F(FontPaneTest, CommandOnADisclosureExpandsEveryFamily)
{
    SetFamiliesPreference(true);
    TFontListItems families;
    for (TUInt32 id = 1; id <= 4; ++id)
        families.push_back(MakeFamily(id, "F" + std::to_string(id), {MakeFont(id * 10, "x")}, *mOwner.uiState));
    mPane->setItemsAtTopLevel(families);
    // Without the modifier the pane leaves the other families alone, and the view deals with the
    // clicked one itself.
    mPane->outlineViewChanging(true, families[1], false);
    EXPECT_TRUE(mView.expanded.empty());
    mPane->outlineViewChanging(true, families[1], true);
    EXPECT_EQ(3u, mView.expanded.size()) << "the others; the clicked one expands itself";
    // Collapsing with the modifier works the same way and closes the others again.
    mPane->outlineViewChanging(false, families[1], true);
    EXPECT_TRUE(mView.expanded.empty());
}

TEST_F(FontPaneTest, TheFirstCellReRunsTheQueryOnlyForAFamilyRow)
{
    auto font = MakeFont(1, "A");
    auto family = MakeFamily(2, "A", {font}, *mOwner.uiState);
    // The first cell of the process is a font row. It uses up the one chance, so the family row
    // after it runs no query.
    mPane->willDisplayCell(font);
    mPane->willDisplayCell(family);
    EXPECT_EQ(0, mOwner.queries) << "the first cell was a font row";
    FontPaneController::resetFirstCellFlagForTesting();
    FakeFontListView otherView;
    // A second pane for the same owner with a view of its own. Its family cell is now the first
    // and runs the query, and the cell of the fixture's pane must not run it again.
    FontPaneController other(mOwner, otherView);
    other.willDisplayCell(family);
    mPane->willDisplayCell(family);
    EXPECT_EQ(1, mOwner.queries) << "once per process, whichever pane";
}

TEST_F(FontPaneTest, DarkRedRows)
{
    auto missing = MakeFont(1, "Missing");
    missing->setActivationMode(FontProxy::kActivationMode_missing);
    auto unavailable = MakeFont(2, "Away");
    unavailable->setAvailable(false);
    auto plain = MakeFont(3, "Here");
    struct SCase
    {
        const char* name;
        TFontListItem item;
        bool online;
        bool red;
    };
    // A missing font is red even online. An unavailable one is red just while offline, and being
    // offline does nothing to a font that is available.
    const std::vector<SCase> cases = {
        {"missing", missing, true, true},
        {"unavailable offline", unavailable, false, true},
        {"unavailable online", unavailable, true, false},
        {"available offline", plain, false, false},
    };
    for (const SCase& c : cases)
    {
        mOwner.online = c.online;
        EXPECT_EQ(c.red, mPane->cellTextIsDarkRed(c.item)) << c.name;
    }
}

TEST_F(FontPaneTest, TearDownRunsOnceAndStopsTheBatches)
{
    Load();
    GNotification change;
    change.userInfo = GDictionary::Make();
    change.userInfo->Set(FontPaneController::kStyleChangeKey, GDictValue::UInt32(1));
    // Leaves a change waiting in the batch, so the teardown has something to stop.
    mPane->fontWasUpdated(change);
    mPane->prepareToBeDeallocated();
    // The second call has to do nothing, because the pane can be shut down by hand and again when
    // it is destroyed.
    mPane->prepareToBeDeallocated();
    // Goes 400 ms on, past the 0.33 s delay, so a batch that was still planned would run now and
    // ask the owner.
    mMainThread->Advance(400);
    mMainThread->RunPending();
    EXPECT_TRUE(mOwner.attributeQuestions.empty());
}
}  // namespace
