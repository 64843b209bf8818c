#pragma once

// Helpers of the info layer: the items a notification's user info carries
// (either the font pane's item list object or an array of single items)
// and the library types the panes' rules name.

#include <memory>
#include <string>
#include <vector>

#include "FontProxies.h"
#include "GDictionary.h"
#include "LibraryProxies.h"
#include "MainWindowPanes.h"

constexpr TSInt32 kWorkgroupType_Unknown = -1;
constexpr TSInt32 kWorkgroupType_Unnamed5 = 5;
constexpr TSInt32 kWorkgroupType_QuillchestDeprecated = 6;
constexpr TSInt32 kWorkgroupType_WorkgroupAdmin = 7;
constexpr TSInt32 kWorkgroupType_System = 4;
constexpr TSInt32 kWorkgroupType_Typekit = 9;

namespace InfoNotificationItems
{
// The font and family items under the key; empty when absent.
TMainWindowItemList FontItems(const GDictionaryPtr& userInfo, const std::string& key);
// The library, set and smart-set items under the key; empty when absent.
std::vector<std::shared_ptr<GItem>> LibraryItems(const GDictionaryPtr& userInfo, const std::string& key);
}  // namespace InfoNotificationItems
