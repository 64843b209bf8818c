#pragma once

// The library submenu's entries and their action map: rebuilt on the first
// idle pass and whenever the agent reports that the libraries changed; the
// menu controllers (LOMenus) read them.
//
// Threads: everything under the adapter lock.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "LOMenuRules.h"

class AutoActivationMenus
{
public:
    static AutoActivationMenus& GetAutoActivationMenus();

    // Builds the library submenu; false when the agent does not run.
    bool InitializeMenus();
    void PopulateWorkgroupSubMenu();
    void ClearWorkgroupSubMenu();

    bool IsBuilt() const { return mBuilt; }
    const std::vector<SWorkgroupMenuEntry>& GetWorkgroupEntries() const { return mWorkgroupEntries; }
    const std::map<int32_t, int32_t>& GetWorkgroupActionMap() const { return mWorkgroupActionMap; }
    // The localized text of a key; empty when the dialog library has none.
    static std::string LocalizedText(const char* key);

private:
    bool mBuilt = false;
    std::vector<SWorkgroupMenuEntry> mWorkgroupEntries;
    std::map<int32_t, int32_t> mWorkgroupActionMap;
};
