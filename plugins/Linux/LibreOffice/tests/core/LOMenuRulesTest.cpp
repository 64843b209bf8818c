// The menu as data: the library submenu's entries with their ids and the tick,
// and each command's state under the conditions of a state update.

#include <gtest/gtest.h>

#include "LOMenuRules.h"

namespace
{
// The ids 11 to 13 differ from the menu positions 1 to 3, so an entry that carried its position in
// place of its library's id would show.
const std::vector<SLibraryItem> kThreeLibraries = {{"Fonts", 11}, {"Work", 12}, {"Archive", 13}};
}

TEST(LibrarySubmenu, ThreeLibrariesThenASeparatorAndAllLibraries)
{
    const auto entries = BuildWorkgroupSubMenu(kThreeLibraries, true, "All Libraries");
    // Has to stop the test on a mismatch: the loop below indexes expected by the size of entries,
    // and a sixth entry would read past the table.
    ASSERT_EQ(5u, entries.size());
    // Action ids run in step with positions, id = 823061 + position. The separator uses up a step
    // as well, 823065 at position 4, so the all-libraries entry lands on 823066 at position 5.
    // That entry has the id -2 in place of a library's own.
    const struct
    {
        int32_t actionID;
        int32_t position;
        bool separator;
        const char* title;
        int32_t libraryID;
    } expected[] = {{823062, 1, false, "Fonts", 11},
                    {823063, 2, false, "Work", 12},
                    {823064, 3, false, "Archive", 13},
                    {823065, 4, true, "", 0},
                    {823066, 5, false, "All Libraries", -2}};
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(expected[i].actionID, entries[i].actionID) << i;
        EXPECT_EQ(expected[i].position, entries[i].position) << i;
        EXPECT_EQ(expected[i].separator, entries[i].separator) << i;
        EXPECT_EQ(expected[i].title, entries[i].title) << i;
        EXPECT_EQ(expected[i].libraryID, entries[i].libraryID) << i;
    }
    // Goes from action id to library id. Five entries give four pairs, as the separator is left
    // out.
    const auto map = WorkgroupActionMap(entries);
    EXPECT_EQ(4u, map.size()) << "the separator is no action";
    // at() throws when the key is missing, so a lost entry fails the test instead of reading as 0.
    EXPECT_EQ(-2, map.at(823066));

    EXPECT_EQ(3u, BuildWorkgroupSubMenu(kThreeLibraries, false, "All Libraries").size())
        << "without the permission: no separator, no all-libraries item";
    EXPECT_TRUE(BuildWorkgroupSubMenu({}, true, "All Libraries").empty()) << "no library: an empty submenu";
}

TEST(LibrarySubmenu, TheCurrentLibraryCarriesTheTick)
{
    const auto map = WorkgroupActionMap(BuildWorkgroupSubMenu(kThreeLibraries, true, "All Libraries"));
    SActionConditions c;
    // What a library entry needs to be enabled. No front document is set here: choosing a library
    // does not depend on one.
    c.haveBindingAndFontManager = c.ready = c.services = c.autoActivation = true;
    const struct
    {
        int32_t current;
        int32_t actionID;
        int32_t state;
    } cases[] = {
        {12, 823063, kActionStateEnabled | kActionStateSelected},
        {12, 823062, kActionStateEnabled},
        {-2, 823066, kActionStateEnabled | kActionStateSelected},
        {0, 823062, kActionStateEnabled},   // none chosen yet: no tick
        {12, 823099, kActionStateEnabled},  // an id the map does not hold
    };
    // The tick comes from comparing the map's library id with the current one. With 12 current,
    // 823063 maps to 12 and is ticked, while 823062 maps to 11 and is merely enabled. An action id
    // that the map lacks is still enabled, but without a tick.
    for (const auto& k : cases)
    {
        c.currentWorkgroupID = k.current;
        EXPECT_EQ(k.state, ActionStateFor(k.actionID, c, map).state) << k.current << " " << k.actionID;
    }
    // Stands after the loop because c is shared by the cases, which need ready to be true. Library
    // 12 is current again, so a tick would appear if the login state did not rule it out.
    c.ready = false;
    c.currentWorkgroupID = 12;
    EXPECT_EQ(kActionStateDisabled, ActionStateFor(823063, c, map).state) << "not logged in: disabled, no tick";
}

TEST(CommandStates, EachCommandFollowsItsConditions)
{
    // The baseline that each case bends in one respect. Fields not set here keep their defaults;
    // the offline cases rely on online starting out true.
    SActionConditions all;
    all.haveBindingAndFontManager = all.frontDocument = all.ready = all.services = all.autoActivation = true;
    all.frontDocumentTracked = all.frontDocumentCanExport = true;
    const struct
    {
        const char* name;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*change)(SActionConditions&);
        // The six expected answers, in the order in which the flags close each case below.
        bool about, preferences, collect, makeSet, check, onlineOffline;
    } cases[] = {
        {"everything ready", [](SActionConditions&) {}, true, true, true, true, true, true},
        {"services off: only About", [](SActionConditions& c) { c.services = false; }, true, false, false, false, false,
         false},
        {"not logged in", [](SActionConditions& c) { c.ready = false; }, true, true, false, false, false, false},
        {"no front document", [](SActionConditions& c) { c.frontDocument = false; }, true, true, false, false, false,
         true},
        {"document not tracked", [](SActionConditions& c) { c.frontDocumentTracked = false; }, true, true, false, true,
         true, true},
        {"all libraries selected", [](SActionConditions& c) { c.allWorkgroupsSelected = true; }, true, true, true,
         false, true, true},
        {"offline with a remote library", [](SActionConditions& c) { c.online = false; }, true, true, true, false, true,
         true},
        {"offline with a local library",
         [](SActionConditions& c)
         {
             // Offline alone takes away the set command; a local library as the selected one gives
             // it back, so both fields have to change together here.
             c.online = false;
             c.selectedWorkgroupLocal = true;
         },
         true, true, true, true, true, true},
        {"auto-activation off", [](SActionConditions& c) { c.autoActivation = false; }, true, true, false, false, false,
         false},
    };
    for (const auto& k : cases)
    {
        // A fresh copy for each case, so that one case's change does not reach the next.
        SActionConditions c = all;
        k.change(c);
        // Looks at the enabled bit alone. The empty map will do, as these are fixed commands and
        // not library entries.
        auto enabled = [&](int32_t id) { return (ActionStateFor(id, c, {}).state & kActionStateEnabled) != 0; };
        EXPECT_EQ(k.about, enabled(kTressoryAboutActionID)) << k.name;
        EXPECT_EQ(k.preferences, enabled(kTressoryPreferencesActionID)) << k.name;
        EXPECT_EQ(k.collect, enabled(kTressoryCollectFontsActionID)) << k.name;
        EXPECT_EQ(k.makeSet, enabled(kTressoryMakeDocSetActionID)) << k.name;
        EXPECT_EQ(k.check, enabled(kTressoryCheckDocFontsActionID)) << k.name;
        EXPECT_EQ(k.onlineOffline, enabled(kTressoryOnlineOfflineActionID)) << k.name;
    }
    // Default conditions hold no binding. The result is then marked as not written, which differs
    // from a written state of disabled.
    SActionConditions none;
    EXPECT_FALSE(ActionStateFor(kTressoryAboutActionID, none, {}).written) << "no binding: no state at all";

    // The title names the change the command would make and not the present state: online gives
    // "Go Offline", offline gives "Go Online".
    SActionConditions server = all;
    server.connectedNotStandalone = true;
    EXPECT_EQ("Go Offline", ActionStateFor(kTressoryOnlineOfflineActionID, server, {}).titleKey);
    server.online = false;
    EXPECT_EQ("Go Online", ActionStateFor(kTressoryOnlineOfflineActionID, server, {}).titleKey);
    // An empty key stands for no change of title.
    EXPECT_TRUE(ActionStateFor(kTressoryOnlineOfflineActionID, all, {}).titleKey.empty())
        << "standalone keeps its title";
}

TEST(CommandStates, CommandWordsNameTheirActions)
{
    // Goes from id to word and back. Two actions sharing a word would fail too, since the way back
    // can return just one of them.
    for (int32_t id : {kTressoryAboutActionID, kTressoryPreferencesActionID, kTressoryCollectFontsActionID,
                       kTressoryMakeDocSetActionID, kTressoryCheckDocFontsActionID, kTressoryOnlineOfflineActionID})
        EXPECT_EQ(id, ActionForCommandWord(CommandWordForAction(id)));
    // A word that belongs to no command gives 0, so 0 cannot serve as an action id.
    EXPECT_EQ(0, ActionForCommandWord("Libraries"));
}
