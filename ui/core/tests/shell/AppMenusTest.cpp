/*
 * Tests the rules that decide whether a menu item is enabled, which title it gets and which
 * preview type is marked. Each check hands plain values to static functions: validateMenuItem
 * takes an item and an SMenuState filled in by the test, so no real menu or window is needed.
 * Titles are looked up in mStrings, which the fixture supplies, so a test that checks wording sets
 * its texts first.
 */
#include <gtest/gtest.h>

#include "AppMenuValidation.h"
#include "UiTestSupport.h"

namespace
{
typedef AppMenuValidation V;

class AppMenusTest : public UiServicesTest
{
};

TEST_F(AppMenusTest, ItemsFollowTheWizardTheLoginAndTheAccount)
{
    struct SCase
    {
        const char* name;
        SMenuItemInfo item;
        bool wizard, loggedIn;
        // No value is the local session without an account, and an empty string is a name that is
        // there but blank. Both leave logout disabled.
        std::optional<std::string> account;
        bool enabled;
    };
    const SMenuItemInfo preferences{V::kShowPreferences, "Preferences…"};
    const SMenuItemInfo plugins{V::kManagePlugins, "Plug-ins…"};
    const SMenuItemInfo update{V::kCheckForUpdates, "Update Now"};
    const SMenuItemInfo archive{V::kArchiveToFolder, "Archive…"};
    const SMenuItemInfo restore{V::kRestoreArchive, "Restore…"};
    const SMenuItemInfo cleaner{V::kFontCacheCleaner, "Clean Font Caches…"};
    const SMenuItemInfo logout{V::kLogOutTressory, "Log Out…"};
    // The empty action leaves just the submenu flag to decide, so the two submenu rows pin that
    // rule alone.
    const SMenuItemInfo submenu{"", "File", true};
    const SMenuItemInfo other{"showAboutBox:", "About"};
    // Pairs of rows differing in one input pin each rule. The cleaner follows loggedIn and works
    // without an account name, while logout needs loggedIn, a non-empty name and no wizard.
    const SCase cases[] = {
        {"preferences", preferences, false, false, std::nullopt, true},
        {"preferences in the wizard", preferences, true, true, "ada", false},
        {"plug-ins in the wizard", plugins, true, true, "ada", false},
        {"update", update, false, false, std::nullopt, true},
        {"update in the wizard", update, true, false, std::nullopt, false},
        {"archive in the wizard", archive, true, true, "ada", false},
        {"restore in the wizard", restore, true, true, "ada", false},
        {"restore", restore, false, false, std::nullopt, true},
        {"cleaner logged in", cleaner, false, true, std::nullopt, true},
        {"cleaner logged out", cleaner, false, false, std::nullopt, false},
        {"cleaner in the wizard", cleaner, true, true, "ada", false},
        {"logout with an account", logout, false, true, "ada", true},
        {"logout of the local session", logout, false, true, std::nullopt, false},
        {"logout with an empty name", logout, false, true, std::string(), false},
        {"logout while logged out", logout, false, false, "ada", false},
        {"logout in the wizard", logout, true, true, "ada", false},
        {"a submenu", submenu, false, false, std::nullopt, true},
        {"a submenu in the wizard", submenu, true, true, "ada", false},
        {"any other item in the wizard", other, true, false, std::nullopt, true},
    };
    for (const SCase& c : cases)
    {
        // A fresh state for each row keeps flags of one row out of the next.
        SMenuState state;
        state.wizardShowing = c.wizard;
        state.loggedIn = c.loggedIn;
        state.accountName = c.account;
        EXPECT_EQ(V::validateMenuItem(c.item, state), c.enabled) << c.name;
    }
}

TEST_F(AppMenusTest, WindowPrintAndFloatingItemsFollowTheMainWindow)
{
    // One state is carried through the whole test and the wizard stays on, so the print and window
    // items are shown to ignore it.
    SMenuState state;
    state.wizardShowing = true;
    // The item is both a submenu and a floating one. With the wizard showing, the submenu rule
    // would disable it, so the later true result proves the floating rule is asked first.
    SMenuItemInfo floating{"closeAllFloatingPreviews:", "Close All", true, true};
    EXPECT_FALSE(V::validateMenuItem(floating, state));
    state.floatingPreviewsEnabled = true;
    EXPECT_TRUE(V::validateMenuItem(floating, state));  // before the submenu rule
    const SMenuItemInfo print{V::kPrint, "Print…"};
    EXPECT_FALSE(V::validateMenuItem(print, state));
    state.previewPanePrintable = true;
    EXPECT_TRUE(V::validateMenuItem(print, state));
    const SMenuItemInfo window{"makeKeyAndOrderFront:", "MainWindow"};
    EXPECT_FALSE(V::validateMenuItem(window, state));
    state.mainWindowLoaded = true;
    EXPECT_TRUE(V::validateMenuItem(window, state));
}

TEST_F(AppMenusTest, TitlesNameTheAccountAndTheWebFontState)
{
    // The %@ is replaced by the account name, and this key is used just for a non-empty one. A
    // missing and an empty name both take the plain key below.
    mStrings->Set("Localizable", "LogOut(%@)…", "Log Out %@…");
    mStrings->Set("Localizable", "LogOut…", "Log Out…");
    mStrings->Set("Localizable", "EnableGoogleWebFonts", "Enable Google Fonts");
    mStrings->Set("Localizable", "DisableGoogleWebFonts", "Disable Google Fonts");
    const std::pair<std::optional<std::string>, const char*> logouts[] = {
        {"ada@example.com", "Log Out ada@example.com…"}, {std::nullopt, "Log Out…"}, {std::string(), "Log Out…"}};
    for (const auto& [name, title] : logouts)
    {
        EXPECT_EQ(V::logOutTitle(name), title);
        SMenuState state;
        state.loggedIn = true;
        state.accountName = name;
        // The title comes back through the third argument. It is set even when the item ends up
        // disabled, as in the rows without a usable name.
        std::string set;
        (void)V::validateMenuItem({V::kLogOutTressory, "x"}, state, &set);
        EXPECT_EQ(set, title);
    }
    // The title names what a click will do, so the enabled state reads Disable.
    EXPECT_EQ(V::googleWebFontsTitle(true), "Disable Google Fonts");
    EXPECT_EQ(V::googleWebFontsTitle(false), "Enable Google Fonts");
}

TEST_F(AppMenusTest, PreviewTypeItemsShowOnlyTheCurrentMode)
{
    // The tags skip 3, so from there on tag and position differ. Mode 4 marks index 3, which shows
    // that the match goes by tag.
    const std::vector<int> tags = {0, 1, 2, 4, 5};
    EXPECT_EQ(V::previewTypeStates(tags, 4), (std::vector<bool>{false, false, false, true, false}));
    // No item has tag 3, so nothing is marked. A match by position would have marked the item with
    // tag 4.
    EXPECT_EQ(V::previewTypeStates(tags, 3), (std::vector<bool>(5, false)));
    EXPECT_EQ(V::previewTypeStates(tags, 0), (std::vector<bool>{true, false, false, false, false}));
}
}  // namespace
