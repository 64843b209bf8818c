#include "AppMenuValidation.h"

#include "GLocalizedStrings.h"
#include "StringUtils.h"

const char* const AppMenuValidation::kShowPreferences = "showPreferences:";
const char* const AppMenuValidation::kManagePlugins = "managePlugins:";
const char* const AppMenuValidation::kCheckForUpdates = "checkForUpdates:";
const char* const AppMenuValidation::kFontCacheCleaner = "fontCacheCleaner:";
const char* const AppMenuValidation::kPrint = "print:";
const char* const AppMenuValidation::kArchiveToFolder = "archiveToFolder:";
const char* const AppMenuValidation::kRestoreArchive = "restoreArchive:";
const char* const AppMenuValidation::kLogOutTressory = "logOutTressory:";
const char* const AppMenuValidation::kMainWindowTitleKey = "MainWindow";

bool AppMenuValidation::validateMenuItem(const SMenuItemInfo& item, const SMenuState& state, std::string* title)
{
    if (item.floatingPreviewItem)
        return state.floatingPreviewsEnabled;
    if (item.hasSubmenu)
        return !state.wizardShowing;
    if (item.action == kPrint)
        return state.previewPanePrintable;
    // Looked up once per process, as the item's title never changes language.
    static const std::string mainWindowTitle = GLocalizedStrings::Get(kMainWindowTitleKey);
    if (item.title == mainWindowTitle)
        return state.mainWindowLoaded;
    if (item.action == kFontCacheCleaner)
        return !state.wizardShowing && state.loggedIn;
    if (item.action == kManagePlugins || item.action == kShowPreferences || item.action == kArchiveToFolder ||
        item.action == kRestoreArchive || item.action == kCheckForUpdates)
        return !state.wizardShowing;
    if (item.action == kLogOutTressory)
    {
        if (title != nullptr)
            *title = logOutTitle(state.accountName);
        const bool named = state.accountName && !state.accountName->empty();
        return state.loggedIn && !state.wizardShowing && named;
    }
    return true;
}

std::string AppMenuValidation::logOutTitle(const std::optional<std::string>& accountName)
{
    if (accountName && !accountName->empty())
        return StringUtils::stringWithFormat(GLocalizedStrings::Get("LogOut(%@)…"), {GFormatArg(*accountName)});
    return GLocalizedStrings::Get("LogOut…");
}

std::string AppMenuValidation::googleWebFontsTitle(bool webFontsEnabled)
{
    return GLocalizedStrings::Get(webFontsEnabled ? "DisableGoogleWebFonts" : "EnableGoogleWebFonts");
}

std::vector<bool> AppMenuValidation::previewTypeStates(const std::vector<int>& tags, int mode)
{
    std::vector<bool> states;
    for (int tag : tags)
        states.push_back(tag == mode);
    return states;
}
