/*
 * Keeps the workgroup submenu as a list of entries and an action map derived from it, both in one
 * shared object. InitializeMenus empties them and fills them again if the font manager runs and is
 * connected to the core agent. PopulateWorkgroupSubMenu can also be called by itself to replace
 * the entries, but it does nothing until InitializeMenus has got past the font manager check once.
 */
#include "AutoActivationMenus.h"

#include "CPFInterface.h"
#include "FontManagerInterface.h"
#include "GlyphSealSupport.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

AutoActivationMenus& AutoActivationMenus::GetAutoActivationMenus()
{
    static AutoActivationMenus sMenus;
    return sMenus;
}

// An empty result means either no valid binding or no text for the key; the error line is logged
// just for the second case. The text is copied into a std::string before the CF strings are
// released, so the result does not depend on them.
std::string AutoActivationMenus::LocalizedText(const char* key)
{
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (binding == nullptr || !binding->IsValid())
        return std::string();
    CFStringRef cfKey = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
    CFStringRef text = cfKey != nullptr ? binding->LocalizedString(cfKey) : nullptr;
    std::string result = text != nullptr ? GetStdString(text) : std::string();
    if (text != nullptr)
        CFRelease(text);
    if (cfKey != nullptr)
        CFRelease(cfKey);
    if (result.empty())
        OutputIndentedAndFormattedString(
            0, "*** ERROR in AutoActivationMenus::LocalizedText -- Couldn't get localized string for '%s'", key);
    return result;
}

bool AutoActivationMenus::InitializeMenus()
{
    OutputIndentedAndFormattedString(1, "Entering AutoActivationMenus::InitializeMenus()");
    // Cleared before the font manager is looked at, so a failed call leaves an empty submenu and
    // not the old entries.
    ClearWorkgroupSubMenu();
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    if (fontManager == nullptr || !fontManager->IsRunning())
    {
        OutputIndentedAndFormattedString(
            -1, "Exiting AutoActivationMenus::InitializeMenus() because FontManager is not running.");
        return false;
    }
    // Has to come before the call below, because PopulateWorkgroupSubMenu turns back while this is
    // false. Clearing the submenu does not reset it.
    mBuilt = true;
    if (fontManager->ConnectedToCoreAgent())
        PopulateWorkgroupSubMenu();
    // True says that the font manager runs; without a connection to the core agent the submenu is
    // still empty.
    OutputIndentedAndFormattedString(-1, "Exiting AutoActivationMenus::InitializeMenus(); return code %d", 1);
    return true;
}

void AutoActivationMenus::PopulateWorkgroupSubMenu()
{
    OutputIndentedAndFormattedString(1, "Entering AutoActivationMenus::PopulateWorkgroupSubMenu");
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    // Leaving here keeps the entries and the action map as they were.
    if (!mBuilt || fontManager == nullptr || binding == nullptr || !binding->IsValid())
    {
        OutputIndentedAndFormattedString(-1,
                                         "*** ERROR:  no menus, font manager or dialog library in "
                                         "AutoActivationMenus::PopulateWorkgroupSubMenu.  Exiting early.");
        return;
    }
    std::vector<SLibraryItem> libraries;
    CFMutableArrayRef list = nullptr;
    if (fontManager->GetAllWorkgroupsForUser(&list, false, false, false) == 0 && list != nullptr)
    {
        for (CFIndex i = 0; i < CFArrayGetCount(list); ++i)
        {
            auto library = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
            if (library == nullptr)
                continue;
            libraries.push_back({GlyphSealSupport::GetStringValue(library, kGM_WorkgroupNameKey),
                                 static_cast<int32_t>(GlyphSealSupport::GetDecimalValue(library, kGM_WorkgroupIDKey))});
        }
    }
    // Released whatever the call returned, since a failing call may still have set the list.
    if (list != nullptr)
        CFRelease(list);
    // A failed or empty query still rebuilds the submenu, with no library items and with the flag
    // for all workgroups off.
    const bool standalone = fontManager->ConnectedToCoreAgent() && fontManager->RunningStandalone();
    mWorkgroupEntries =
        BuildWorkgroupSubMenu(libraries, !libraries.empty() && fontManager->CanActivateFromAllWorkgroups(),
                              standalone ? "All Libraries" : "All Workgroups");
    // Derived from the entries just built, so the two must be replaced together or an action could
    // belong to an old entry.
    mWorkgroupActionMap = WorkgroupActionMap(mWorkgroupEntries);
    OutputIndentedAndFormattedString(
        -1, "PopulateWorkgroupSubMenu:  added %d new entries to sub-menu, including %d workgroup items",
        static_cast<int>(mWorkgroupEntries.size()), static_cast<int>(libraries.size()));
}

void AutoActivationMenus::ClearWorkgroupSubMenu()
{
    OutputIndentedAndFormattedString(0, "AutoActivationMenus::ClearWorkgroupSubMenu -- removing %d entries",
                                     static_cast<int>(mWorkgroupEntries.size()));
    mWorkgroupEntries.clear();
    mWorkgroupActionMap.clear();
}
