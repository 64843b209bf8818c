#pragma once

// The plug-in's menu in Writer and Draw as data: the library submenu's
// entries and every command's state. The submenu holds the user's libraries
// in the agent's order, then, when the user may activate from all of them, a
// separator and the all-libraries item (library id -2). Each entry has an
// action id from kFirstWorkgroupActionID on; the map from those ids to
// library ids is what ticks the current library and carries out a choice.
//
// The commands reach soffice as URLs of the adapter's protocol
// ("vnd.corvanta.autoactivation:About"); their states go back as feature
// states: enabled, ticked, and a new title for the online/offline item.
//
// Threads: none kept; callers hold the adapter lock.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum EActionID : int32_t
{
    kTressoryAboutActionID = 823040,
    kTressoryPreferencesActionID = 823042,
    kTressoryCollectFontsActionID = 823045,
    kTressoryMakeDocSetActionID = 823046,
    kTressoryCheckDocFontsActionID = 823047,
    kTressoryOnlineOfflineActionID = 823050,
    kTressoryFirstWorkgroupActionID = 823062,
};

// The command word of a fixed action in the protocol's URLs ("About"), and
// back; 0 for a word that names none.
const char* CommandWordForAction(int32_t actionID);
int32_t ActionForCommandWord(const std::string& word);
// The URL protocol, with its colon.
extern const char* const kLOCommandProtocol;

struct SLibraryItem
{
    std::string name;
    int32_t libraryID = 0;
};

struct SWorkgroupMenuEntry
{
    int32_t actionID = 0;
    int32_t position = 0;
    bool separator = false;
    std::string title;  // the library's name, or the localization key of the all-libraries item
    int32_t libraryID = 0;
};

// The library submenu's entries for the user's libraries. allLibrariesKey is
// "All Libraries" (standalone) or "All Workgroups".
std::vector<SWorkgroupMenuEntry> BuildWorkgroupSubMenu(const std::vector<SLibraryItem>& libraries,
                                                       bool canActivateFromAll, const std::string& allLibrariesKey);
// The action-id map of those entries (separators left out).
std::map<int32_t, int32_t> WorkgroupActionMap(const std::vector<SWorkgroupMenuEntry>& entries);

// What a state update knows.
struct SActionConditions
{
    bool haveBindingAndFontManager = false;  // else no state is written
    bool frontDocument = false;
    bool ready = false;  // connected and logged in
    bool services = false;
    bool autoActivation = false;
    bool frontDocumentTracked = false;
    bool frontDocumentCanExport = false;
    bool allWorkgroupsSelected = false;
    bool online = true;
    bool selectedWorkgroupLocal = false;
    bool connectedNotStandalone = false;
    int32_t currentWorkgroupID = 0;
};

constexpr int32_t kActionStateDisabled = 0;
constexpr int32_t kActionStateEnabled = 1;
constexpr int32_t kActionStateSelected = 2;

struct SActionState
{
    bool written = false;  // false: the update wrote nothing
    int32_t state = kActionStateDisabled;
    std::string titleKey;  // a new title's localization key, or empty
};

SActionState ActionStateFor(int32_t actionID, const SActionConditions& conditions,
                            const std::map<int32_t, int32_t>& workgroupActionMap);
