#pragma once

// AppMenuValidation: which application menu items are enabled, and the
// titles a few of them carry. The first matching rule wins: floating-
// preview items follow the main window; any item with a submenu, the
// preferences, plug-in manager, update, archive and restore items are off
// while the first-launch wizard shows; printing follows the preview pane;
// the main-window item needs the window loaded; the cache cleaner also
// needs the account logged in. Log Out… needs a named account as well: the
// local session (login state 1 with no account) would close every window
// and open a login window that refuses that state, leaving none.
//
// Pure functions of their arguments and the localized texts; any thread.

#include <optional>
#include <string>
#include <vector>

struct SMenuItemInfo
{
    std::string action;  // the command's name ("showPreferences:" ...), "" for none
    std::string title;
    bool hasSubmenu = false;
    bool floatingPreviewItem = false;
};

struct SMenuState
{
    bool wizardShowing = false;
    bool loggedIn = false;
    // The logged-in account's name as the bridge gives it.
    std::optional<std::string> accountName;
    bool floatingPreviewsEnabled = false;
    bool previewPanePrintable = false;
    bool mainWindowLoaded = false;
};

class AppMenuValidation
{
public:
    // The actions the rules name.
    static const char* const kShowPreferences;     // "showPreferences:"
    static const char* const kManagePlugins;       // "managePlugins:"
    static const char* const kCheckForUpdates;     // "checkForUpdates:"
    static const char* const kFontCacheCleaner;    // "fontCacheCleaner:"
    static const char* const kPrint;               // "print:"
    static const char* const kArchiveToFolder;     // "archiveToFolder:"
    static const char* const kRestoreArchive;      // "restoreArchive:"
    static const char* const kLogOutTressory;      // "logOutTressory:"
    static const char* const kMainWindowTitleKey;  // "MainWindow"

    // Whether the item is enabled; for Log Out… title receives its title.
    static bool validateMenuItem(const SMenuItemInfo& item, const SMenuState& state, std::string* title = nullptr);
    // "LogOut(%@)…" with the name, else "LogOut…" (localized).
    static std::string logOutTitle(const std::optional<std::string>& accountName);
    // "DisableGoogleWebFonts" while enabled, else "EnableGoogleWebFonts" (localized).
    static std::string googleWebFontsTitle(bool webFontsEnabled);
    // The on state of each preview-type item: its tag equals the mode.
    static std::vector<bool> previewTypeStates(const std::vector<int>& tags, int mode);
};
