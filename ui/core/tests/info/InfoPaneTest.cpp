// The information tab: its selection rules, coalesced refresh and content
// line by line; the sections' measuring rules; the tab pane's start-up.

#include <cmath>
#include <map>

#include "GUserDefaults.h"
#include "FontListConstants.h"
#include "InfoPaneController.h"
#include "InfoSmartSetConditionRow.h"
#include "InfoViewController.h"
#include "UiTestSupport.h"

namespace
{
// Stands in for the window around the information tab. A test sets the public fields that answer
// the controller's questions and reads back the counters and vectors that record its requests. As
// set up here the tab is showing, the font side has the focus, and neither library-side list was
// the last one used.
class FakeInfoHost : public IInfoViewHost
{
public:
    bool infoShowing() override { return showing; }
    void showAttributes() override { ++attributesShown; }
    bool firstResponderIsFontPaneOrPreviewPane() override { return fontFocus; }
    EWorkgroupResponder mostRecentWorkgroupResponder() override { return workgroupResponder; }
    TItems libraryListSelectedItems() override { return librarySelection; }
    TItems smartSetListSelectedItems() override { return smartSetSelection; }
    bool libraryListHasCurrentWorkgroup() override { return true; }
    TItems fontPaneSelectedItems() override { return {}; }
    // Names are looked up by the pair of attribute type and ID. A pair that is not in the map
    // gives nullopt, which is how a test makes an ID whose name is unknown.
    std::optional<std::string> attributeName(TSInt32 type, TUInt32 id) override
    {
        const auto found = names.find({type, id});
        return found == names.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void selectAttributeType(TSInt32 type) override { selectedTypes.push_back(type); }
    std::vector<GDictionaryPtr> workgroupsForFont(const FontProxy&) override
    {
        ++membershipQueries;
        return memberships;
    }
    bool loadSmartSetDetails(SmartSetProxy&) override { return smartSetLoads; }
    void enterFindModeEditingSmartSet(bool editing, const std::vector<GDictionaryPtr>& criteria) override
    {
        // A find started from the information tab has to open as a new search. If the controller
        // passed true, the calling test would fail here, before its own checks.
        EXPECT_FALSE(editing);
        finds.push_back(criteria);
    }
    // The general rows test has eight keywords, two more than this limit, so that the cut at six
    // shows.
    TUInt32 maximumFindConditions() override { return 6; }
    void editSetOrSmartSearch() override { ++smartSetEdits; }

    bool showing = true;
    bool fontFocus = true;
    bool smartSetLoads = true;
    EWorkgroupResponder workgroupResponder = kWorkgroupResponder_None;
    TItems librarySelection;
    TItems smartSetSelection;
    std::map<std::pair<TSInt32, TUInt32>, std::string> names;
    std::vector<GDictionaryPtr> memberships;
    std::vector<TSInt32> selectedTypes;
    std::vector<std::vector<GDictionaryPtr>> finds;
    int attributesShown = 0;
    int membershipQueries = 0;
    int smartSetEdits = 0;
};

// Keeps just the latest value of what the controller shows. The starting values, -1 and
// kContent_None, stand until the controller sets something.
class FakeInfoView : public IInfoView
{
public:
    void setMenu(const std::vector<SMenuEntry>& entries, int selectedIndex) override
    {
        menu = entries;
        selected = selectedIndex;
    }
    void setIcon(const std::string& name) override { icon = name; }
    void setContent(EContent shown) override { content = shown; }
    void updateScrollFrames() override {}

    std::vector<SMenuEntry> menu;
    int selected = -1;
    std::string icon;
    EContent content = kContent_None;
};

// Each condition dictionary's "RightExpressionKey" names what the row shows.
class FakeConditionRow : public ISmartSetConditionRow
{
public:
    void setCriteriaDictionary(const GDictionaryPtr& criteria) override { mCriteria = criteria; }
    // Criteria() stores the tag unsigned under the same key, so it is cast back here.
    // setCriteriaDictionary has to come first, since the row starts with a null dictionary.
    TSInt32 tagOfMiddlePopup() override { return static_cast<TSInt32>(mCriteria->GetUInt32("OperatorKey")); }
    std::optional<std::string> stringOfConditionPopup() override { return Text("criterion"); }
    std::optional<std::string> stringOfMiddlePopup() override { return Text("operator"); }
    std::optional<std::string> stringOfRightSideControl() override { return Text("value"); }

private:
    // A missing key becomes nullopt and not an empty text, so a test leaves out a condition's
    // title, operator or value simply by not giving the key.
    std::optional<std::string> Text(const char* key)
    {
        return mCriteria->Contains(key) ? std::optional<std::string>(mCriteria->GetString(key)) : std::nullopt;
    }
    GDictionaryPtr mCriteria;
};

// Builds a stored condition from an operator tag and the texts that FakeConditionRow hands out.
// Criteria(800, {}) holds the tag alone, so the row has no text for it and the wording has to come
// from the tag.
GDictionaryPtr Criteria(TUInt32 op, std::map<std::string, std::string> texts)
{
    GDictionaryPtr criteria = GDictionary::Make();
    criteria->Set("OperatorKey", GDictValue::UInt32(op));
    for (const auto& [key, text] : texts)
        criteria->Set(key, GDictValue::String(text));
    return criteria;
}

// Flattens a section so that its whole layout compares with a list of strings, a rule becoming
// "---". It reads the committed lines, so lines added but not yet committed do not show up.
std::vector<std::string> Texts(const InfoSectionModel& section)
{
    std::vector<std::string> texts;
    for (const InfoSectionModel::SLine& line : section.committedLines())
        texts.push_back(line.kind == InfoSectionModel::kLine_Rule ? "---" : line.Text());
    return texts;
}

// The ID also makes the name: Font(2) is called "PS-2", which the checks on menu titles and rows
// look for. Passing false for cached makes a font that is still loading.
std::shared_ptr<FontProxy> Font(TUInt32 id, bool cached = true)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    font->setPostScriptName("PS-" + std::to_string(id));
    font->setCached(cached);
    return font;
}

// Runs a real controller on the fake host, view and condition row, with five real section models
// whose texts the tests read. The controller gets plain pointers to the view and the sections. It
// is declared last, so the fixture lets go of it before they are destroyed.
class InfoViewTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        // The base class goes first here and last in TearDown, so the controller is made and torn
        // down while the main thread and the other services of the fixture exist.
        UiServicesTest::SetUp();
        mHost = std::make_shared<FakeInfoHost>();
        InfoViewController::SSections sections{&mGeneral, &mStyles, &mKeywords, &mLibraries, &mWorkgroup};
        mController =
            std::make_shared<InfoViewController>(mHost, &mView, sections, std::make_shared<FakeConditionRow>());
        mController->awakeFromNib();
    }
    void TearDown() override
    {
        mController->prepareToBeDeallocated();
        UiServicesTest::TearDown();
    }
    // Runs the main-thread work that is pending and does not move the time. Tests of the coalesced
    // refresh call Advance with kCoalesceMs first.
    void Turn() { mMainThread->RunPending(); }

    std::shared_ptr<FakeInfoHost> mHost;
    FakeInfoView mView;
    InfoSectionModel mGeneral, mStyles, mKeywords, mLibraries, mWorkgroup;
    std::shared_ptr<InfoViewController> mController;
};

// Goes through the selection rule step by step on one controller, so each step starts from the
// item that the step before left on show.
TEST_F(InfoViewTest, FontSelectionsKeepTheDescribedFontAndFallBackToTheLibrarySide)
{
    auto a = Font(1), b = Font(2), c = Font(3);
    mController->fontsSelected({a, b});
    EXPECT_EQ(mController->displayedProxy(), nullptr) << "deferred to a later turn";
    Turn();
    EXPECT_EQ(mController->displayedProxy(), a);
    EXPECT_EQ(mView.content, IInfoView::kContent_Font);
    ASSERT_EQ(mView.menu.size(), 2u);
    EXPECT_EQ(mView.menu[0].title, std::optional<std::string>("PS-1"));

    // Still selected: kept, only the pop-up changes, nothing rebuilt.
    const size_t refreshes = mController->refreshCount();
    // The copy has the same ID as a but is another object, and it now stands second. The match
    // therefore goes by identity of the item and not by pointer or position: the menu moves to
    // index 1 while the original a stays displayed.
    mController->fontsSelected({c, a->copy()});
    Turn();
    EXPECT_EQ(mController->displayedProxy(), a);
    EXPECT_EQ(mView.selected, 1);
    EXPECT_EQ(mController->refreshCount(), refreshes);

    // No longer selected: the first font.
    mController->fontsSelected({c});
    Turn();
    EXPECT_EQ(mController->displayedProxy(), c);

    // An empty selection describes what the focused library list selects.
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(7);
    library->setName("My Library");
    mHost->librarySelection = {library};
    // The list used last decides whether the library side is asked at all. With
    // kWorkgroupResponder_None further down, the same librarySelection is still set, but the
    // display does not depend on it.
    mHost->workgroupResponder = IInfoViewHost::kWorkgroupResponder_LibraryList;
    mController->fontsSelected({});
    Turn();
    EXPECT_EQ(mController->displayedProxy(), library);
    EXPECT_EQ(mView.content, IInfoView::kContent_Library);
    // Neither list focused: the description stays.
    mHost->workgroupResponder = IInfoViewHost::kWorkgroupResponder_None;
    mController->fontsSelected({});
    Turn();
    EXPECT_EQ(mController->displayedProxy(), library);
}

TEST_F(InfoViewTest, FontsStillLoadingAreListedAsLoadingUntilAllAreLoaded)
{
    // The key has three full stops and the text an ellipsis character, so the check on the menu
    // proves that the title went through the string table.
    mStrings->Set("Localizable", "Loading...", "Loading…");
    auto loaded = Font(1), loading = Font(2, false);
    mController->fontsSelected({loaded, loading});
    Turn();
    ASSERT_EQ(mView.menu.size(), 2u);
    EXPECT_EQ(mView.menu[1].title, std::optional<std::string>("Loading…"));
    GNotification proxiesLoaded;
    proxiesLoaded.name = "Notification_SelectedFontProxiesLoaded";
    // Posted while the second font is still uncached. The notification alone is not enough: the
    // fonts themselves are looked at, and the menu keeps its loading entry.
    GNotificationCenter::Default().Post(proxiesLoaded);
    Turn();
    EXPECT_EQ(mView.menu[1].title, std::optional<std::string>("Loading…")) << "not before every font is loaded";
    loading->setCached(true);
    GNotificationCenter::Default().Post(proxiesLoaded);
    // Two turns, because handling the notification may itself queue the new selection for a later
    // turn.
    Turn();
    Turn();
    EXPECT_EQ(mView.menu[1].title, std::optional<std::string>("PS-2"));
}

// Compares refreshCount with a value taken after the first selection has settled, so the refresh
// of that selection is not counted in.
TEST_F(InfoViewTest, TenChangesRefreshOnceAndAHiddenTabNotAtAll)
{
    mController->fontsSelected({Font(1)});
    Turn();
    const size_t refreshes = mController->refreshCount();
    GNotification changed;
    changed.name = "Notification_FontInformationChanged";
    for (int i = 0; i < 10; ++i)
        GNotificationCenter::Default().Post(changed);
    // The ten posts lie within one coalescing period. Once it has passed, the count has gone up by
    // one and not by ten.
    mMainThread->Advance(InfoViewController::kCoalesceMs);
    Turn();
    EXPECT_EQ(mController->refreshCount(), refreshes + 1);

    // While the tab is hidden the same notification and the same wait add nothing, so the count
    // stays at refreshes + 1 until the tab is shown again.
    mHost->showing = false;
    GNotificationCenter::Default().Post(changed);
    mMainThread->Advance(InfoViewController::kCoalesceMs);
    Turn();
    EXPECT_EQ(mController->refreshCount(), refreshes + 1);
    // Showing the tab refreshes.
    mHost->showing = true;
    GNotification shown;
    shown.name = "Notification_UpdateInfoViewLayout";
    GNotificationCenter::Default().Post(shown);
    mMainThread->Advance(InfoViewController::kCoalesceMs);
    Turn();
    EXPECT_EQ(mController->refreshCount(), refreshes + 2);

    // After teardown the pending refresh does nothing.
    GNotificationCenter::Default().Post(changed);
    // The refresh is still pending at this point, and its time passes only after the teardown. The
    // fixture's TearDown calls prepareToBeDeallocated again, so that method has to bear a second
    // call.
    mController->prepareToBeDeallocated();
    mMainThread->Advance(InfoViewController::kCoalesceMs);
    Turn();
    EXPECT_EQ(mController->refreshCount(), refreshes + 2);
}

// Follows the styles section through three cases: named styles, no styles, and style IDs for which
// no name is known.
TEST_F(InfoViewTest, FontSectionsListSortedNamesOrSayThereAreNone)
{
    struct SCase
    {
        const char* name;
        std::set<TUInt32> styles;
        std::vector<std::string> lines;
        size_t buttons;  // search and edit, or edit alone
    };
    // Type 3 holds the styles. Sorted by bytes the names would run Bold, Condensed, italic,
    // Áncient. The expected order puts Áncient first and italic last, so letter case is ignored
    // and an accented letter sorts with its base letter.
    mHost->names = {{{3, 1}, "italic"}, {{3, 2}, "Bold"}, {{3, 3}, "Condensed"}, {{3, 4}, "Áncient"}};
    const SCase cases[] = {
        {"sorted case-insensitively",
         {1, 2, 3, 4},
         {"---", "InfoStyles", "• Áncient", "• Bold", "• Condensed", "• italic"},
         2},
        {"no styles", {}, {"---", "InfoStyles", "FontOrFamilyHasNoStyles"}, 1},
        {"ids without names", {50, 51}, {"---", "InfoStyles"}, 2},
    };
    // Each case gets a font with a new ID. A font with the ID of the one on show would count as
    // still selected, and the sections would not be rebuilt with the new styles.
    TUInt32 id = 1;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto font = Font(id++);
        font->setStyleIDs(c.styles);
        mController->fontsSelected({font});
        Turn();
        // The second and third case differ although neither lists a name. Without IDs the section
        // says that there are no styles and offers edit alone; with IDs 50 and 51 it shows the
        // bare heading and keeps the search button as well.
        EXPECT_EQ(Texts(mStyles), c.lines);
        ASSERT_EQ(mStyles.buttons().size(), c.buttons);
        EXPECT_EQ(mStyles.buttons().back().kind, InfoSectionModel::kButton_Edit);
        EXPECT_EQ(mStyles.buttons().front().tag, 1) << "on the heading's line";
    }
}

// Fills one font with a value for every general row but the classification, then checks the rows,
// the lines on which the buttons sit, and the conditions that the searches hand to the host.
TEST_F(InfoViewTest, GeneralRowsAndSearchesBuildTheirConditions)
{
    mStrings->Set("Localizable", "NA", "n/a");
    auto font = Font(1);
    font->setVersion("1.0");
    font->setType("OpenType");
    // The type search below is expected to carry 152 for this font, so the stored type is
    // translated before it goes into a condition.
    font->setFontType(5);
    font->setFamilyName("Sans");
    // Larger than 4294967295, the highest value of 32 bits, so a seal cut down to 32 bits would
    // show in the expected row.
    font->setGlyphSeal(12345678901234ull);
    font->setFoundryID(9);
    std::set<TUInt32> keywords;
    for (TUInt32 k = 1; k <= 8; ++k)
    {
        keywords.insert(k);
        // The names run against the IDs: keyword 1 is "KH" and keyword 8 is "KA". Sorting by ID
        // and sorting by name therefore give opposite orders.
        mHost->names[{2, k}] = "K" + std::string(1, static_cast<char>('I' - k));
    }
    font->setKeywordIDs(keywords);
    mHost->names[{1, 9}] = "Foundry Nine";
    mController->fontsSelected({font});
    Turn();
    EXPECT_EQ(
        Texts(mGeneral),
        (std::vector<std::string>{
            "PostScriptName", "PS-1", "---", "Version", "1.0",          "---", "Type",       "OpenType",       "---",
            "Family",         "Sans", "---", "Foundry", "Foundry Nine", "---", "Glyph Seal", "12345678901234", "---",
            "Classification", "n/a"}));
    // Search then edit on the foundry heading's line.
    std::vector<std::pair<TSInt64, InfoSectionModel::EButtonKind>> placed;
    // Tags are line indexes into the list checked above: 0 is the PostScript name, 6 the type, 9
    // the family, 12 the foundry and 18 the classification. The headings at 3 and 15, version and
    // glyph seal, have no buttons.
    for (const auto& button : mGeneral.buttons())
        placed.push_back({button.tag, button.kind});
    using B = InfoSectionModel;
    EXPECT_EQ(placed, (std::vector<std::pair<TSInt64, B::EButtonKind>>{{0, B::kButton_Search},
                                                                       {6, B::kButton_Search},
                                                                       {9, B::kButton_Search},
                                                                       {12, B::kButton_Search},
                                                                       {12, B::kButton_Edit},
                                                                       {18, B::kButton_Search},
                                                                       {18, B::kButton_Edit}}));

    mController->searchType();
    mController->searchFoundry();
    mController->searchClassification();  // no name: no search
    mController->searchKeywords();
    // Four searches were called but three finds arrive, since the classification has no name to
    // search for. finds[2] is therefore the keyword search.
    ASSERT_EQ(mHost->finds.size(), 3u);
    EXPECT_EQ(mHost->finds[0][0]->GetUInt32("RightExpressionKey"), 152u);
    EXPECT_EQ(mHost->finds[1][0]->GetString("RightExpressionKey"), "Foundry Nine");
    ASSERT_EQ(mHost->finds[2].size(), 6u) << "the find editor's limit";
    // The cut to six comes after sorting by name. KA to KF are the keywords 8 down to 3, whereas
    // the first six IDs would have given KC to KH.
    EXPECT_EQ(mHost->finds[2][0]->GetString("RightExpressionKey"), "KA");
    EXPECT_EQ(mHost->finds[2][5]->GetString("RightExpressionKey"), "KF");
    EXPECT_EQ(mHost->finds[2][0]->GetUInt32("OperatorKey"), 100u);
    EXPECT_EQ(mHost->finds[2][0]->GetUInt32("CriteriaKey"), 11u);

    mController->editFoundry();
    mController->editKeywords();
    EXPECT_EQ(mHost->attributesShown, 2);
    // Each edit opens the attributes tab and selects its type there, 1 for foundries and 2 for
    // keywords, the same numbers that key the names above.
    EXPECT_EQ(mHost->selectedTypes, (std::vector<TSInt32>{1, 2}));
}

// Checks how stored conditions turn into numbered lines. A condition that yields no text is left
// out, but its number is not given to the next one.
TEST_F(InfoViewTest, SmartSetConditionsReadByOperatorTagKeepTheirPositions)
{
    auto smartSet = std::make_shared<SmartSetProxy>();
    smartSet->setCoreAgentID(40);
    smartSet->setMatchesAllConditions(true);
    // The six conditions come out as 1, 3, 4, 5 and 6. The tags 800, 801 and 200 have wordings of
    // their own and need no text from the row. The first condition is put together from title,
    // operator and quoted value, and the last from its operator alone.
    smartSet->setSmartSetCriteriaArray({
        Criteria(300, {{"criterion", "Family"}, {"operator", "contains"}, {"value", "Sans"}}),
        Criteria(300, {}),  // no criterion title: no text
        Criteria(800, {}),
        Criteria(801, {}),
        Criteria(200, {}),
        Criteria(102, {{"operator", "is duplicated"}}),
    });
    mController->workgroupOrSetsSelected({smartSet});
    Turn();
    EXPECT_EQ(Texts(mWorkgroup),
              (std::vector<std::string>{"FontSetFilteredBy", "AllOfTheFollowingConditions",
                                        "1. Family contains \"Sans\"", "3. FontIsNotAFavorite", "4. FontIsAFavorite",
                                        "5. FontIsActivated", "6. is duplicated", "---"}));
    const auto& lines = mWorkgroup.committedLines();
    ASSERT_EQ(lines[2].runs.size(), 2u);
    EXPECT_TRUE(lines[2].runs[1].bold);
    EXPECT_EQ(lines[2].kind, InfoSectionModel::kLine_List);
    EXPECT_EQ(lines[5].runs.size(), 1u) << "no value control, no bold appendix";

    // A load error leaves the headings alone.
    mHost->smartSetLoads = false;
    // Rebuilds the section at once, without a turn of the main thread. The conditions are still
    // stored in the smart set, yet none is listed once its details fail to load.
    mController->updateDisclosureViewLayouts();
    EXPECT_EQ(Texts(mWorkgroup), (std::vector<std::string>{"FontSetFilteredBy", "AllOfTheFollowingConditions", "---"}));
}

// The window's condition row reads a stored condition as the find bar's
// row shows it: criterion, operator and the value of its control, none for
// a criterion without one.
TEST_F(UiServicesTest, TheConditionRowReadsStoredConditionsAsTheFindBarShowsThem)
{
    struct SCase
    {
        TSInt64 criterion, op;
        std::optional<GDictValue> value;
        const char* condition;
        const char* middle;
        std::optional<std::string> right;
    };
    // The last case stores the number 153 and expects a title, so a value picked from a pop-up is
    // read back as its entry and not as a number. The second case has no value and expects none.
    const SCase cases[] = {
        {3, 300, GDictValue::String("Sans"), "ConditionFamilyName", "OperatorContains", "Sans"},
        {4, 200, std::nullopt, "ConditionActivation", "OperatorIsActive", std::nullopt},
        {7, 400, GDictValue::Int32(153), "ConditionFontType", "OperatorIs", "FontTypeOpenTypeTT"},
    };
    // One row serves all the cases in turn. Text left over from "Sans" in the first case would
    // show up in the second, which has no value.
    InfoSmartSetConditionRow row;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.condition);
        GDictionaryPtr criteria = GDictionary::Make();
        criteria->Set(FontList::kCriteriaKey, GDictValue::Int32(static_cast<TSInt32>(c.criterion)));
        criteria->Set(FontList::kOperatorKey, GDictValue::Int32(static_cast<TSInt32>(c.op)));
        if (c.value)
            criteria->Set(FontList::kRightExpressionKey, *c.value);
        row.setCriteriaDictionary(criteria);
        EXPECT_EQ(row.tagOfMiddlePopup(), c.op);
        EXPECT_EQ(row.stringOfConditionPopup(), std::optional<std::string>(c.condition));
        EXPECT_EQ(row.stringOfMiddlePopup(), std::optional<std::string>(c.middle));
        EXPECT_EQ(row.stringOfRightSideControl(), c.right);
    }
}

// The library and the smart set share the number 5 on purpose, so the pop-up can find the
// described item only if it compares the kind as well.
TEST_F(InfoViewTest, LibrarySidePopUpTellsKindsApart)
{
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(5);
    library->setWorkgroupType(3);
    library->setFontCount(12);
    auto smartSet = std::make_shared<SmartSetProxy>();
    smartSet->setCoreAgentID(5);
    mController->workgroupOrSetsSelected({library});
    Turn();
    // The smart set stands first. A match by number alone would pick index 0, while the library
    // that is already described is at index 1.
    mController->workgroupOrSetsSelected({smartSet, library});
    Turn();
    EXPECT_EQ(mView.selected, 1) << "the same id of another kind is another item";
    EXPECT_EQ(mController->displayedProxy(), library);
    EXPECT_EQ(Texts(mWorkgroup)[3], "NumberOfFonts");
    EXPECT_EQ(Texts(mWorkgroup)[4], "12");

    // A new count of the described library shows at once; the same count changes nothing.
    auto recounted = std::make_shared<WorkgroupProxy>();
    recounted->setWorkgroupID(5);
    recounted->setWorkgroupType(3);
    recounted->setFontCount(13);
    GNotification counted;
    counted.name = "Notification_WorkgroupCountUpdated";
    counted.userInfo = GDictionary::Make();
    counted.userInfo->Set("Notification_WorkgroupsKey",
                          GDictValue::Array({GDictValue::Object(std::static_pointer_cast<GItem>(recounted))}));
    GNotificationCenter::Default().Post(counted);
    // No turn lies between the post and this check, so the new count is shown while the
    // notification is being handled.
    EXPECT_EQ(Texts(mWorkgroup)[4], "13");
    const size_t refreshes = mController->refreshCount();
    // The same notification again: the count is already 13, so no refresh is made.
    GNotificationCenter::Default().Post(counted);
    EXPECT_EQ(mController->refreshCount(), refreshes);
}

// The counterpart of the test above, across the two sides of the window: the described item is a
// library, a set or a smart set, and the new selection consists of faces.
TEST_F(InfoViewTest, AnItemOfAnotherKindWithTheSameNumberIsAnotherItem)
{
    // Faces, libraries and sets are numbered apart: each kind described
    // first, then two faces selected, one of the same number.
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(4);
    library->setName("Garamond");
    auto set = std::make_shared<SetProxy>();
    set->setCoreAgentID(4);
    set->setName("Headlines");
    auto smartSet = std::make_shared<SmartSetProxy>();
    smartSet->setCoreAgentID(4);
    smartSet->setName("Italics");
    const std::shared_ptr<GItem> described[] = {library, set, smartSet};
    for (const auto& item : described)
    {
        SCOPED_TRACE(item->kind());
        const auto face = Font(4);
        mHost->librarySelection = {item};
        mController->workgroupOrSetsSelected({item});
        Turn();
        ASSERT_EQ(mController->displayedProxy(), item);
        // The face with number 4 stands second. If the described item were taken for it, the
        // pop-up would go to index 1. The right result is index 0 and the rows of face 9, since
        // nothing described before is still selected.
        mController->fontsSelected({Font(9), face});
        Turn();
        EXPECT_EQ(mController->displayedProxy()->kind(), GItem::kItem_FontProxy);
        EXPECT_EQ(mView.content, IInfoView::kContent_Font);
        ASSERT_EQ(mView.selected, 0);
        EXPECT_EQ(Texts(mGeneral)[1], "PS-9") << "the pane describes the face the pop-up names";
    }

    // A smart set of a static set's number is no fresher copy of it.
    mHost->librarySelection = {set, smartSet};
    mController->workgroupOrSetsSelected({set});
    Turn();
    EXPECT_EQ(mController->displayedProxy(), set);
}

// Two updates are under way at once: a selection that has not been handled yet, and the end of
// loading for the selection before it.
TEST_F(InfoViewTest, FontsLoadedLateDoNotBringBackTheSelectionBeforeTheLastOne)
{
    // Two faces selected, one still loading; another face selected while
    // the loading ends.
    auto first = Font(1), loading = Font(2, false), last = Font(3);
    mController->fontsSelected({first, loading});
    Turn();
    ASSERT_EQ(mController->displayedProxy(), first);
    // No turn follows, so this selection is still waiting when the notification below arrives.
    // Both are then handled together, and the later selection has to win in the menu as well as in
    // the rows.
    mController->fontsSelected({last});
    loading->setCached(true);
    GNotification proxiesLoaded;
    proxiesLoaded.name = "Notification_SelectedFontProxiesLoaded";
    GNotificationCenter::Default().Post(proxiesLoaded);
    Turn();
    Turn();
    EXPECT_EQ(mController->displayedProxy(), last);
    ASSERT_EQ(mView.menu.size(), 1u);
    EXPECT_EQ(mView.menu[0].title, std::optional<std::string>("PS-3"));
    EXPECT_EQ(Texts(mGeneral)[1], "PS-3");
}

// Works on plain numbers without a view: first the frame of a section, then the places of the
// buttons on its lines.
TEST(InfoSectionGeometryTest, MeasuresAndPlacesButtonsByTheSectionRules)
{
    InfoSectionGeometry geometry;
    const InfoSectionGeometry::SRect frame{0, 0, 200, 2};
    EXPECT_TRUE(geometry.updateFrame(frame, false, 30));
    // A text height of 30 gives a frame height of 34, that is 4 more than the text. An empty text
    // gives 0 whatever height is passed, and going from 34 to 0 counts as a change.
    EXPECT_EQ(geometry.previousFrame().height, 34);
    EXPECT_FALSE(geometry.updateFrame(frame, false, 30)) << "the same frame again";
    EXPECT_TRUE(geometry.updateFrame(frame, true, 30));
    EXPECT_EQ(geometry.previousFrame().height, 0) << "an empty text";

    // Heading with search and edit; a button before any line.
    std::vector<InfoSectionGeometry::SParagraph> paragraphs = {{{0, 0, 50.2, 13}, 10.5f}, {{0, 17, 80, 13}, 10.5f}};
    const auto placed = InfoSectionGeometry::placeButtons(paragraphs, {0, 0, -1, 5}, {12, 12, 12, 12});
    EXPECT_TRUE(placed[0].visible);
    EXPECT_EQ(placed[0].x, 60);  // ceil(50.2 + 9)
    // Comes to -1.5: the vertical place is not rounded, unlike the horizontal one, and may lie
    // above the top of the section.
    EXPECT_EQ(placed[0].y, 10.5 + 0 + 2 - 14);
    // The second button starts after the first one's width of 12 and a gap of 5: 76.2, rounded up
    // to 77.
    EXPECT_EQ(placed[1].x, std::ceil(50.2 + 9 + 12 + 5));
    EXPECT_FALSE(placed[2].visible);
    EXPECT_FALSE(placed[3].visible);
}

// Goes through the model without a controller: what may be added before there is a line, how the
// text is put together, and when a change becomes visible.
TEST(InfoSectionModelTest, LinesButtonsAndCommit)
{
    InfoSectionModel section;
    section.addSearchButton([] {});
    EXPECT_EQ(section.buttons()[0].tag, -1) << "before any line";
    // Bold text has no line to join yet, and a heading without a text adds none. Both calls are
    // accepted and leave the section empty.
    section.appendBoldTextToLine("x");
    section.addHeading(std::nullopt);
    EXPECT_TRUE(section.lines().empty());
    section.addHeading("Head");
    section.addHorizontalRule();
    section.addLine("• x", "https://example.com");
    section.commitChanges();
    // Lines are joined with a line feed. The three bytes are the UTF-8 form of U+FFFC, the object
    // replacement character, which takes the rule's place in the text. The link of the last line
    // is not part of the text.
    EXPECT_EQ(section.committedText(), "Head\n\xEF\xBF\xBC\n• x");
    section.removeLines();
    EXPECT_EQ(section.committedText(), "Head\n\xEF\xBF\xBC\n• x") << "shown until the next commit";
    section.commitChanges();
    EXPECT_EQ(section.committedText(), "");
}

// Takes the address of a controller pointer because view and pane need each other: the pane's
// constructor wants the view, so the pointer can be filled in only afterwards. It has to be set
// before a tab is selected.
class FakeTabView : public IInfoTabView
{
public:
    explicit FakeTabView(InfoPaneController** controller) : mController(controller) {}
    std::vector<std::string> tabIdentifiers() override { return {"info", "attributes", "inspiration"}; }
    int selectedTabIndex() override { return selected; }
    // Calls the pane before and after the index changes, so tabWillSelect still finds the old tab
    // in selectedTabIndex and tabDidSelect finds the new one.
    void selectTab(int index) override
    {
        (*mController)->tabWillSelect(index);
        selected = index;
        (*mController)->tabDidSelect(index);
    }
    void setTabButtonOn(int index, bool on) override { buttons[index] = on; }
    bool hasLustrelleButton() override { return lustrelleButton; }

    int selected = -1;
    bool lustrelleButton = true;
    std::map<int, bool> buttons;

private:
    InfoPaneController** mController;
};

// Stands in for the page with nothing but a loaded flag, so a test can see whether the pane has
// loaded or unloaded it.
class FakePage : public ILustrellePage
{
public:
    bool isContentLoaded() override { return loaded; }
    void loadContent() override { loaded = true; }
    void unloadContent() override { loaded = false; }
    bool loaded = false;
};

// Starts a new pane for each stored state, checks the tab it opens on, then switches tabs to check
// the buttons, the stored tab and the page.
TEST_F(UiServicesTest, InfoTabsStartOnTheStoredTabOrTheInspirationTabFirst)
{
    struct SCase
    {
        const char* name;
        std::optional<std::string> stored;
        bool lustrelleButton;
        int selected;
        bool showOnLaunch;
        bool pageLoaded;
    };
    // The third tab, index 2, opens only when no tab is stored and the view has its button.
    // Without the button, or with an identifier that matches no tab, the pane falls back to index
    // 0.
    const SCase cases[] = {
        {"first launch", std::nullopt, true, 2, true, true},
        {"first launch without the inspiration button", std::nullopt, false, 0, false, false},
        {"stored attributes", "attributes", true, 1, false, false},
        {"stored identifier no tab has", "gone", true, 0, false, false},
    };
    GUserDefaults& defaults = GUserDefaults::Standard();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        defaults.Remove(InfoPaneController::kInfoPanelSelectedTab2);
        // The older key is filled in every case, so the check below can tell when it is cleared:
        // it is gone after a start without a tab under the newer key, and left alone otherwise.
        defaults.SetString(InfoPaneController::kInfoPanelSelectedTab, "old");
        if (c.stored)
            defaults.SetString(InfoPaneController::kInfoPanelSelectedTab2, *c.stored);
        InfoPaneController* controller = nullptr;
        FakeTabView view(&controller);
        view.lustrelleButton = c.lustrelleButton;
        auto page = std::make_shared<FakePage>();
        InfoPaneController pane(&view, page);
        // Has to come before awakeFromNibEarly, which selects a tab and so makes the view call the
        // pane through this pointer. As the pane is declared after the view, it is also destroyed
        // before it.
        controller = &pane;
        pane.awakeFromNibEarly();
        EXPECT_EQ(view.selected, c.selected);
        EXPECT_EQ(pane.showLustrelleOnLaunch(), c.showOnLaunch);
        EXPECT_EQ(page->loaded, c.pageLoaded);
        EXPECT_EQ(defaults.HasStoredValue(InfoPaneController::kInfoPanelSelectedTab), c.stored.has_value());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(view.buttons[i], i == c.selected) << "button " << i;

        // Tab changes keep one button on, store the tab and load the page only while shown.
        auto layouts = Observe(InfoPaneController::kUpdateInfoViewLayoutNotification);
        pane.showLustrelle();
        EXPECT_TRUE(page->loaded);
        pane.showAttributes();
        EXPECT_FALSE(page->loaded);
        EXPECT_EQ(defaults.GetString(InfoPaneController::kInfoPanelSelectedTab2), "attributes");
        pane.showInfo();
        pane.showInfo();
        // The four tab calls above post the layout notification twice in total, whichever tab the
        // pane started on.
        EXPECT_EQ(layouts->size(), 2u);
        EXPECT_TRUE(pane.infoShowing());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(view.buttons[i], i == 0);
        // The loop observes again in its next pass. Observers left from earlier passes would still
        // be called for the panes that follow.
        GNotificationCenter::Default().RemoveObserver(this);
    }
}
}  // namespace
