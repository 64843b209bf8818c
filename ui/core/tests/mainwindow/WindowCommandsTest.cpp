// The main window's activation commands and its menu validation: what a
// selection stands for, the modes and override flags sent,
// and the enabled state, titles and check marks of the items.
#include <gtest/gtest.h>

#include "ActivationCommands.h"
#include "FontManagerAlgorithms.h"
#include "FontPaneTestSupport.h"
#include "GUserDefaults.h"
#include "MenuValidation.h"
#include "UiTestSupport.h"

namespace
{
// Stands in for the activation backend: it activates nothing and appends a record for each
// request, so a test can check what was sent and in which order.
class RecordingActivationBridge : public IActivationBridge
{
public:
    struct SCall
    {
        std::string what;
        std::vector<TUInt32> ids;
        TSInt32 mode;
        bool overrideSystem;
        bool overrideConflict;
    };
    std::vector<SCall> calls;

    // Keeps the order of the items, so the expected id lists check order as well as content. It is
    // a template because fonts, sets and smart sets arrive in vectors of different types.
    template <typename T>
    static std::vector<TUInt32> Ids(const std::vector<std::shared_ptr<T>>& items)
    {
        std::vector<TUInt32> ids;
        for (const auto& item : items)
            ids.push_back(item->coreAgentID());
        return ids;
    }
    // Reports success and leaves the error untouched, so the commands under test see no failure
    // from here.
    bool activateFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode, bool s, bool c,
                       TError*) override
    {
        calls.push_back({"fonts", Ids(fonts), mode, s, c});
        return true;
    }
    // A deactivation is also recorded as "fonts"; mode 0 with both flags false is what sets it
    // apart from the activations these tests send.
    bool deactivateFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TError*) override
    {
        calls.push_back({"fonts", Ids(fonts), 0, false, false});
        return true;
    }
    // An empty list leaves no record. One request that holds both kinds therefore gives two
    // records, static sets first, whatever the order of the selection was.
    void changeActivationOfSets(const std::vector<std::shared_ptr<SetProxy>>& sets,
                                const std::vector<std::shared_ptr<SmartSetProxy>>& smartSets, TSInt32 mode, bool s,
                                bool c) override
    {
        if (!sets.empty())
            calls.push_back({"sets", Ids(sets), mode, s, c});
        if (!smartSets.empty())
            calls.push_back({"smart sets", Ids(smartSets), mode, s, c});
    }
};

// The fixture is its own commands host: a test passes *this to ActivationCommands, which calls
// back here for the UI state, the listed fonts and the Alt key. A test steers those answers
// through the members below and reads the outcome from mBridge.
class WindowActivationCommandsTest : public UiServicesTest, public IActivationCommandsHost
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // The standard defaults are shared by the whole process, and the flags test leaves its
        // last override preference set. Removing both keys makes each test start from unset
        // preferences, in whatever order they run.
        for (const char* key :
             {ActivationCommands::kFontActivationConflictOverrideKey, FontManagerAlgorithms::kDefaultFontActivationKey})
            GUserDefaults::Standard().Remove(key);
        mUIState = MakeUIState(7);
    }

    GDictionaryPtr uiStateDictionary() override { return mUIState; }
    std::vector<std::shared_ptr<FontAndFamilyBaseProxy>> fontPaneItemsAtTopLevel() override { return mTopLevel; }
    // Joins the fonts family by family in the order given and drops no duplicates, so a font held
    // by two of the families would be listed twice.
    std::vector<std::shared_ptr<FontProxy>> fontsInFamilies(const std::vector<std::shared_ptr<FamilyProxy>>& families,
                                                            const GDictionary& uiState) override
    {
        std::vector<std::shared_ptr<FontProxy>> fonts;
        for (const auto& family : families)
            for (const auto& font : family->fontsInFamily(uiState))
                fonts.push_back(font);
        return fonts;
    }
    void* window() override { return nullptr; }
    bool isOptionKeyDown() override { return mOption; }

    GDictionaryPtr mUIState;
    // What the font list is showing. A selected library is activated through this list, so a test
    // fills it to decide which fonts that means.
    TFontListItems mTopLevel;
    bool mOption = false;
    RecordingActivationBridge mBridge;
};

// Sets only the id. A test that depends on a set holding fonts has to give it a font count or
// child sets itself.
std::shared_ptr<SetProxy> MakeSet(TUInt32 id)
{
    auto set = std::make_shared<SetProxy>();
    set->setCoreAgentID(id);
    return set;
}

std::shared_ptr<SmartSetProxy> MakeSmartSet(TUInt32 id)
{
    auto set = std::make_shared<SmartSetProxy>();
    set->setCoreAgentID(id);
    return set;
}

TEST_F(WindowActivationCommandsTest, TheFirstItemDecidesWhatTheSelectionStandsFor)
{
    ActivationCommands commands(*this, mBridge);
    auto f1 = MakeFont(1, "A");
    auto f2 = MakeFont(2, "B");
    // The family's id, 10, differs from those of its fonts, 3 and 4, so a record shows whether the
    // fonts or the family itself was sent.
    auto family = MakeFamily(10, "C", {MakeFont(3, "C1"), MakeFont(4, "C2")}, *mUIState);
    // The list shows a quick search's result: two of the library's fonts.
    mTopLevel = {f2, f1};
    typedef RecordingActivationBridge::SCall C;
    struct SCase
    {
        const char* name;
        TSelectionItems items;
        TSInt32 mode;
        std::vector<std::pair<std::string, std::vector<TUInt32>>> calls;
    };
    // The kind of the first item picks the branch: with set 20 ahead of font 1 only the set is
    // sent, and the font is dropped. Smart set 31 stands before sets 21 and 22 in its case, yet
    // the static sets are still sent first. The library case expects 2, 1, the order of mTopLevel.
    // Mode 5 for a set and an empty selection both send nothing.
    const std::vector<SCase> cases = {
        {"fonts", {f1, f2}, 4, {{"fonts", {1, 2}}}},
        {"a family: its fonts", {family}, 3, {{"fonts", {3, 4}}}},
        {"a library: what the list shows", {MakeWorkgroup(7, 3)}, 3, {{"fonts", {2, 1}}}},
        {"a static set first: the sets only", {MakeSet(20), f1}, 4, {{"sets", {20}}}},
        {"static sets, then smart sets",
         {MakeSmartSet(31), MakeSet(21), MakeSet(22)},
         0,
         {{"sets", {21, 22}}, {"smart sets", {31}}}},
        {"a smart set is never a static set", {MakeSmartSet(32)}, 3, {{"smart sets", {32}}}},
        {"an unsupported mode for sets", {MakeSet(23)}, 5, {}},
        {"nothing", {}, 3, {}},
    };
    for (const SCase& c : cases)
    {
        // The bridge outlives each case, so records of the case before must go or the count check
        // below would include them.
        mBridge.calls.clear();
        commands.activateItems(c.items, c.mode);
        // This has to be an ASSERT: the loop indexes the recorded calls by the expected count and
        // would read past their end if fewer had been made.
        ASSERT_EQ(c.calls.size(), mBridge.calls.size()) << c.name;
        for (size_t i = 0; i < c.calls.size(); ++i)
        {
            EXPECT_EQ(c.calls[i].first, mBridge.calls[i].what) << c.name;
            EXPECT_EQ(c.calls[i].second, mBridge.calls[i].ids) << c.name;
            // The mode reaches the bridge unchanged, also when it is 0 and when one selection is
            // split into two calls.
            EXPECT_EQ(c.mode, mBridge.calls[i].mode) << c.name;
        }
    }
    (void)sizeof(C);
}

TEST_F(WindowActivationCommandsTest, DefaultModeAltAndOverrideFlags)
{
    ActivationCommands commands(*this, mBridge);
    struct SCase
    {
        const char* name;
        const char* preference;  // null: unset
        bool option;
        const char* overridePreference;  // null: unset, "0", "1"
        TSInt32 mode;
        bool flags;
    };
    // Without Alt the mode is 4 for "permanentActivation" and 3 when the preference is unset; Alt
    // swaps the two. The override flags are on by default, so only a stored false turns them off.
    const std::vector<SCase> cases = {
        {"no preference", nullptr, false, nullptr, 3, true},
        {"no preference, Alt", nullptr, true, nullptr, 4, true},
        {"permanent", "permanentActivation", false, nullptr, 4, true},
        {"permanent, Alt", "permanentActivation", true, nullptr, 3, true},
        {"override off", nullptr, false, "0", 3, false},
        {"override on", nullptr, false, "1", 3, true},
    };
    for (const SCase& c : cases)
    {
        GUserDefaults& defaults = GUserDefaults::Standard();
        // Unset and stored are different inputs, so a null preference removes the key instead of
        // writing a value. This also clears what the previous case stored.
        if (c.preference)
            defaults.SetString(FontManagerAlgorithms::kDefaultFontActivationKey, c.preference);
        else
            defaults.Remove(FontManagerAlgorithms::kDefaultFontActivationKey);
        // Only the first character counts: "1" stores true and "0" stores false. Storing false is
        // not the same as removing the key, which gives true flags.
        if (c.overridePreference)
            defaults.SetBool(ActivationCommands::kFontActivationConflictOverrideKey, *c.overridePreference == '1');
        else
            defaults.Remove(ActivationCommands::kFontActivationConflictOverrideKey);
        mOption = c.option;
        mBridge.calls.clear();
        commands.activateSelectedItemsDefault({MakeFont(1, "A")});
        ASSERT_EQ(1u, mBridge.calls.size()) << c.name;
        EXPECT_EQ(c.mode, mBridge.calls[0].mode) << c.name;
        EXPECT_EQ(c.flags, mBridge.calls[0].overrideSystem) << c.name;
        EXPECT_EQ(c.flags, mBridge.calls[0].overrideConflict) << c.name;
    }
    // The loop's last case leaves the override preference on, so a write through the one valid
    // pointer would have made this true. False therefore shows that the call returned before
    // writing.
    bool system = false;
    ActivationCommands::overrideSystem(&system, nullptr);
    EXPECT_FALSE(system) << "one missing pointer writes neither";
    // Only font items contribute ids: the family's own id, 9, does not appear in the result.
    EXPECT_EQ((std::vector<TUInt32>{1}),
              ActivationCommands::selectedFontIds({MakeFont(1, "A"), MakeFamily(9, "F", {}, *mUIState)}));
}

// ---- Menu validation ----

MenuValidation::SValidationState FontPaneState(TSelectionItems selection, TSInt32 libraryType)
{
    // Builds a state as if the font pane had the focus, with the same items as the general and the
    // font pane selection and one library as both the focused and the most recent. Tests then
    // change single fields, so a field that mirrors another must be changed along with it where
    // both matter.
    MenuValidation::SValidationState state;
    state.context = MenuValidation::kContext_FontPane;
    state.selection = selection;
    state.fontPaneSelection = selection;
    // Set even when the selection passed in is empty, and not updated when a test clears the
    // selection later. Such a test is answered from the selection itself, not from this flag.
    state.contextHasSelection = true;
    state.focusedWorkgroup = MakeWorkgroup(7, libraryType);
    state.currentOrMostRecentWorkgroup = state.focusedWorkgroup;
    return state;
}

TEST(MenuValidationTest, DeleteFollowsTheLibraryType)
{
    auto font = MakeFont(1, "A");
    struct SCase
    {
        const char* name;
        TSInt32 type;
        std::function<void(MenuValidation::SValidationState&)> tweak;
        bool del;
        bool fromLibrary;
    };
    // The library type decides first, and some state overrides it. Type 11 depends on the
    // read-only flag. Type 8 allows "delete:" with a static set selected but never removal from
    // the library. For type 4, which refuses both, an open find editor or the lack of a focused
    // library enables both, although the most recent library is still of type 4 in the latter
    // case.
    const std::vector<SCase> cases = {
        {"local", 3, nullptr, true, true},
        {"font server", 10, nullptr, true, true},
        {"preview only", 100, nullptr, true, true},
        {"system", 4, nullptr, false, false},
        {"Typekit", 9, nullptr, false, false},
        {"team, writable", 11, nullptr, true, true},
        {"team, read-only", 11, [](auto& s) { s.focusedWorkgroupIsReadOnly = true; }, false, false},
        {"web fonts, a set selected", 8, [](auto& s) { s.libraryPaneHasStaticSetsSelected = true; }, true, false},
        {"web fonts, the library selected", 8, [](auto& s) { s.libraryPaneHasLibrariesSelected = true; }, false, false},
        {"system with the find editor showing", 4, [](auto& s) { s.findEditorShowing = true; }, true, true},
        {"no focused library", 4, [](auto& s) { s.focusedWorkgroup = nullptr; }, true, true},
        {"an empty selection", 3, [](auto& s) { s.selection.clear(); }, false, false},
    };
    for (const SCase& c : cases)
    {
        MenuValidation::SValidationState state = FontPaneState({font}, c.type);
        // A null entry in the table makes an empty std::function, and calling one throws, so cases
        // without a change must skip the call.
        if (c.tweak)
            c.tweak(state);
        EXPECT_EQ(c.del, MenuValidation::validateMenuItem("delete:", state).enabled) << c.name;
        EXPECT_EQ(c.fromLibrary, MenuValidation::validateMenuItem("deleteFromWorkgroup:", state).enabled) << c.name;
    }
    MenuValidation::SValidationState state = FontPaneState({font}, 3);
    EXPECT_EQ("Standalone_DeleteFromWorkgroup",
              MenuValidation::validateMenuItem("deleteFromWorkgroup:", state).titleKey);
    // The changes add up on one state: this flag stays set when the static set flag joins it
    // below. With both set, "delete:" is titled for the set.
    state.smartSetListHadFocusLast = true;
    EXPECT_EQ("Standalone_DeleteFromAllWorkgroups",
              MenuValidation::validateMenuItem("deleteFromWorkgroup:", state).titleKey);
    state.libraryPaneHasStaticSetsSelected = true;
    EXPECT_EQ("DeleteFromSet", MenuValidation::validateMenuItem("delete:", state).titleKey);
}

TEST(MenuValidationTest, PerItemRules)
{
    // Both fonts are missing, but only this one gets a location, which the locate command is
    // expected to hand on with the font's id.
    auto missing = MakeFont(1, "Missing");
    missing->setActivationMode(FontProxy::kActivationMode_missing);
    missing->setLocation("/fonts/Missing.otf");
    auto other = MakeFont(2, "Other");
    other->setActivationMode(FontProxy::kActivationMode_missing);
    auto vault = MakeFont(3, "Vault");
    vault->setLocationType(1);
    auto windows = MakeFont(4, "Windows");
    windows->setFontPlatformType(0);  // a Mac resource-fork font: the other platform here

    MenuValidation::SValidationState one = FontPaneState({missing}, 3);
    // Locating works on one missing font at a time. A single one enables the item and fills in its
    // id and path for the dialog; two missing fonts disable it.
    const MenuValidation::SAnswer locate = MenuValidation::validateMenuItem("openFindMissingFontDialog:", one);
    EXPECT_TRUE(locate.enabled);
    // The next checks dereference this value, so the test has to stop here if it is absent.
    ASSERT_TRUE(locate.missingFontInfo);
    EXPECT_EQ(1u, locate.missingFontInfo->first);
    EXPECT_EQ("/fonts/Missing.otf", locate.missingFontInfo->second);
    EXPECT_FALSE(
        MenuValidation::validateMenuItem("openFindMissingFontDialog:", FontPaneState({missing, other}, 3)).enabled);

    // A disabled item still gets its title, so the menu text does not depend on whether the
    // command can run.
    const MenuValidation::SAnswer copy = MenuValidation::validateMenuItem("copy:", one);
    EXPECT_FALSE(copy.enabled);
    EXPECT_EQ("Copy", copy.titleKey);

    // A lone font of location type 1 cannot be revealed. In the next check a missing font does not
    // block the command, because an ordinary font is selected beside it.
    EXPECT_FALSE(MenuValidation::validateSelectorCanOperateNow("revealFilesInFinder:", FontPaneState({vault}, 3)));
    EXPECT_TRUE(MenuValidation::validateSelectorCanOperateNow("revealFilesInFinder:",
                                                              FontPaneState({other, MakeFont(5, "Here")}, 3)));
    EXPECT_FALSE(MenuValidation::validateSelectorCanOperateNow("kinseeker:", FontPaneState({windows}, 3)));
    MenuValidation::SValidationState web = FontPaneState({MakeFont(6, "A")}, 3);
    EXPECT_TRUE(MenuValidation::validateSelectorCanOperateNow("kinseeker:", web));
    web.previewModeAllowsKinseeker = false;
    EXPECT_FALSE(MenuValidation::validateSelectorCanOperateNow("kinseeker:", web));
    // One font that can be checked is enough: the missing font alone fails, and together with the
    // vault font it passes. The same vault font fails in a library of type 4, so the library
    // counts as well.
    EXPECT_FALSE(MenuValidation::validateSelectorCanOperateNow("checkForCorruption:", FontPaneState({missing}, 3)));
    EXPECT_TRUE(
        MenuValidation::validateSelectorCanOperateNow("checkForCorruption:", FontPaneState({missing, vault}, 3)));
    EXPECT_FALSE(MenuValidation::validateSelectorCanOperateNow("checkForCorruption:", FontPaneState({vault}, 4)));

    // Only the focused library is cleared; the most recent one remains from the helper. That is
    // why setting contextualMenuItem alone turns the answer from false to true below.
    MenuValidation::SValidationState noFocus = FontPaneState({MakeFont(7, "A")}, 3);
    noFocus.focusedWorkgroup = nullptr;
    EXPECT_FALSE(MenuValidation::validateSelectorCanOperateNow("createStaticSet:", noFocus))
        << "from the main menu without a focused library";
    noFocus.contextualMenuItem = true;
    EXPECT_TRUE(MenuValidation::validateSelectorCanOperateNow("createStaticSet:", noFocus))
        << "a contextual item uses the most recent library";

    MenuValidation::SValidationState activation = FontPaneState({MakeFont(8, "A")}, 3);
    // Returns the flag it is asked about, so this library permits activation and refuses
    // deactivation. The two checks that follow would agree if the validation did not pass on the
    // direction.
    activation.canActivateOrDeactivateForWorkgroup = [](bool activate, const WorkgroupProxy&) { return activate; };
    EXPECT_TRUE(MenuValidation::validateSelectorCanOperateNow("activateSelectedItemsDefault:", activation));
    EXPECT_FALSE(MenuValidation::validateSelectorCanOperateNow("deactivateSelectedItems:", activation));
    // An empty selection disables activation even though the callback above would still permit it.
    activation.selection.clear();
    EXPECT_FALSE(MenuValidation::validateSelectorCanOperateNow("activateSelectedItemsTemporary:", activation));

    auto favorite = MakeFont(9, "Fav");
    favorite->setIsFavorite(true);
    EXPECT_EQ(std::optional<bool>(true),
              MenuValidation::validateMenuItem("toggleFavorite:", FontPaneState({favorite}, 3)).checked);
    // A set among the fonts disables the item, and the check mark is then an explicit false, not
    // an absent value, although the one font is a favorite.
    const auto mixed = MenuValidation::validateMenuItem("toggleFavorite:", FontPaneState({favorite, MakeSet(1)}, 3));
    EXPECT_FALSE(mixed.enabled);
    EXPECT_EQ(std::optional<bool>(false), mixed.checked);

    // Works on a copy so that the checks on "one" at the end are not affected. A single floating
    // preview has no other to merge with, so the item is disabled but keeps its "Merge" title.
    MenuValidation::SValidationState floating = one;
    floating.haveFloatingPreviews = true;
    floating.countOfFloatingPreviews = 1;
    const auto merge = MenuValidation::validateMenuItem("mergeUnMergeFloatingPreviews:", floating);
    EXPECT_FALSE(merge.enabled);
    EXPECT_EQ("Merge", merge.titleKey);
    EXPECT_EQ("ShowAll", MenuValidation::validateMenuItem("showHideAllFloatingPreviews:", floating).titleKey);
    EXPECT_TRUE(MenuValidation::validateMenuItem("shareLibrary:", one).enabled);
    EXPECT_FALSE(MenuValidation::validateMenuItem("unshareLibrary:", one).enabled);
}
}  // namespace

// The similar-font menu item takes its close form only while the view
// matches the font the command would search from; the toolbar item and a
// disabled item get no form.
// The activation items need a selection that can reach a font: an empty
// static set (with empty child sets) or an empty library cannot.
TEST(MenuValidationTest, ActivationNeedsASelectionThatHoldsFonts)
{
    // The child set holds no fonts either, so having children is not enough to count as filled.
    const auto emptySet = MakeSet(40);
    emptySet->addChildSet(MakeSet(41));
    // This set has no count of its own; only its child has one, 2. It is enabled only if the check
    // goes down into the child sets.
    const auto filledChild = MakeSet(42);
    const auto child = MakeSet(43);
    child->setFontCount(2);
    filledChild->addChildSet(child);
    const auto filledSet = MakeSet(44);
    filledSet->setFontCount(1);
    const auto emptyLibrary = MakeWorkgroup(45, 3);
    const auto library = MakeWorkgroup(46, 3);
    // The count belongs to the selected library. The focused one is library 7 from the helper in
    // each case, so it cannot explain why 45 and 46 differ.
    library->setFontCount(3);
    struct SCase
    {
        const char* what;
        TSelectionItems selection;
        bool enabled;
    };
    // One filled item is enough, as the mixed pair shows. A smart set is enabled without any
    // count, since its content is not known before a search.
    const SCase cases[] = {
        {"an empty set", {emptySet}, false},
        {"a set whose child set holds fonts", {filledChild}, true},
        {"a set with fonts", {filledSet}, true},
        {"an empty set beside one with fonts", {emptySet, filledSet}, true},
        {"an empty library", {emptyLibrary}, false},
        {"a library with fonts", {library}, true},
        {"a smart set, not yet searched", {MakeSmartSet(47)}, true},
        {"a font", {MakeFont(48, "A")}, true},
    };
    // The same rule holds for all four actions, deactivation included: a selection that reaches no
    // font has nothing to switch off either.
    for (const SCase& c : cases)
        for (const char* action : {"activateSelectedItemsTemporary:", "activateSelectedItemsPermanent:",
                                   "activateSelectedItemsDefault:", "deactivateSelectedItems:"})
        {
            MenuValidation::SValidationState state = FontPaneState(c.selection, 3);
            // The helper sets the font pane as context, but sets and libraries are selected in the
            // library pane, so the context is replaced here.
            state.context = MenuValidation::kContext_LibraryPane;
            EXPECT_EQ(c.enabled, MenuValidation::validateToolbarItem(action, state)) << c.what << ": " << action;
        }
}

TEST(MenuValidationTest, TheSimilarFontItemTakesItsCloseFormForTheMatchedFont)
{
    const auto matchedFont = MakeFont(1, "A");
    const auto otherFont = MakeFont(2, "B");
    // Plays the view's part and reports a match for font id 1 only. The null and kind tests must
    // come before the cast, since a static_cast of another kind of item to FontProxy would be
    // undefined behaviour.
    const auto matching = [](const std::shared_ptr<GItem>& item) {
        return item && item->kind() == GItem::kItem_FontProxy &&
               static_cast<const FontProxy&>(*item).coreAgentID() == 1;
    };
    struct SCase
    {
        const char* name;
        std::function<void(MenuValidation::SValidationState&)> tweak;
        bool enabled;
        // Three outcomes: true is the close form, false the ordinary form, and no value means the
        // item is given no form at all.
        std::optional<bool> showClose;
    };
    // The font the command would search from is what must match. In the preview list case font 1
    // is still selected in the font pane, but the list is first responder and names font 2, so the
    // close form is not used. A null callback counts as no match and leaves the item enabled.
    const std::vector<SCase> cases = {
        {"the matched font selected", nullptr, true, true},
        {"another font selected", [&](auto& s) { s.fontPaneSelection = s.selection = {otherFont}; }, true, false},
        {"the focused preview list names another font",
         [&](auto& s)
         {
             s.previewPaneSelection = {otherFont};
             s.previewListIsFirstResponder = true;
         },
         true, false},
        {"without the view's answer", [](auto& s) { s.kinseekerCurrentlyMatching = nullptr; }, true, false},
        {"the toolbar item while the view shows",
         [](auto& s)
         {
             s.senderIsToolbarItem = true;
             s.kinseekerShowing = true;
         },
         false, std::nullopt},
        {"a web preview mode", [](auto& s) { s.previewModeAllowsKinseeker = false; }, false, std::nullopt},
    };
    // Both selectors are expected to give identical answers in every case, so the close form
    // follows from the state and not from which of the two is asked.
    for (const char* action : {"kinseeker:", "closeKinseeker:"})
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(action) + " " + c.name);
            MenuValidation::SValidationState state = FontPaneState({matchedFont}, 3);
            state.kinseekerCurrentlyMatching = matching;
            if (c.tweak)
                c.tweak(state);
            const MenuValidation::SAnswer answer = MenuValidation::validateMenuItem(action, state);
            EXPECT_EQ(answer.enabled, c.enabled);
            EXPECT_EQ(answer.kinseekerShowClose, c.showClose);
        }
}

namespace
{
// Each show and hide item names what it will do with the pane as it is now.
TEST(MenuValidationTest, ShowAndHideItemsAreTitledForThePanesState)
{
    typedef MenuValidation::SValidationState S;
    struct SCase
    {
        const char* action;
        std::function<void(S&)> arrange;
        bool enabled;
        const char* titleKey;
    };
    // The info pane starts out collapsed, which is why "showHideDetails:" with no change offers to
    // show. A section counts as visible only when the pane is open and the section is chosen:
    // infoShowing alone still gives "ShowInformation". "showAttributes:" is disabled just when its
    // section is already visible, unless it comes from a contextual menu.
    const SCase cases[] = {
        {"showHidePreviews:", [](S&) {}, true, "HideFontPreviews"},
        {"showHidePreviews:", [](S& s) { s.previewPaneHidden = true; }, true, "ShowFontPreviews"},
        {"showHidePreviews:", [](S& s) { s.previewModeCanHideSubviews = false; }, false, "HideFontPreviews"},
        {"showHideFontList:", [](S&) {}, true, "HideFontList"},
        {"showHideFontList:", [](S& s) { s.fontListHidden = true; }, true, "ShowFontList"},
        {"respondToShowHidePreviewConfigButton:", [](S&) {}, true, "ShowPreviewConfiguration"},
        {"respondToShowHidePreviewConfigButton:", [](S& s) { s.previewConfigShowing = true; }, true,
         "HidePreviewConfiguration"},
        {"respondToShowHidePreviewConfigButton:", [](S& s) { s.kinseekerShowing = true; }, false, ""},
        {"respondToShowHidePreviewConfigButton:", [](S& s) { s.webPreviewMode = true; }, true,
         "ShowPreviewConfiguration"},
        {"respondToShowHidePreviewConfigButton:", [](S& s) { s.previewPaneHidden = true; }, false, ""},
        {"switchToPreviewMode:", [](S& s) { s.previewPaneHidden = true; }, false, ""},
        {"previewTypesParentMenu:", [](S&) {}, true, ""},
        {"showHideDetails:", [](S&) {}, true, "ShowDetails"},
        {"showHideDetails:", [](S& s) { s.infoPaneCollapsed = false; }, true, "HideDetails"},
        {"showHideInformation:", [](S& s) { s.infoShowing = true; }, true, "ShowInformation"},
        {"showHideInformation:", [](S& s) { s.infoPaneCollapsed = false, s.infoShowing = true; }, true,
         "HideInformation"},
        {"showHideAttributes:", [](S& s) { s.infoPaneCollapsed = false; }, true, "ShowAttributes"},
        {"showHideAttributes:", [](S& s) { s.infoPaneCollapsed = false, s.attributesShowing = true; }, true,
         "HideAttributes"},
        {"showHideLustrelle:", [](S& s) { s.infoPaneCollapsed = false, s.lustrelleShowing = true; }, true,
         "HideLustrelle"},
        {"showAttributes:", [](S& s) { s.infoPaneCollapsed = false, s.attributesShowing = true; }, false, ""},
        {"showAttributes:",
         [](S& s) { s.infoPaneCollapsed = false, s.attributesShowing = true, s.contextualMenuItem = true; }, true, ""},
        {"showAttributes:", [](S& s) { s.attributesShowing = true; }, true, ""},
        {"showInfo:", [](S&) {}, true, ""},
    };
    for (const auto& c : cases)
    {
        // Starts from a default state with no helper, so each answer rests on the defaults and the
        // fields that the case itself sets.
        S state;
        c.arrange(state);
        const MenuValidation::SAnswer answer = MenuValidation::validateMenuItem(c.action, state);
        SCOPED_TRACE(std::string(c.action) + " -> " + c.titleKey);
        EXPECT_EQ(answer.enabled, c.enabled);
        EXPECT_EQ(answer.titleKey, c.titleKey);
    }
}
}  // namespace
