/*
 * Turns a list of libraries and a set of conditions into menu data by plain computation. One fixed
 * table is searched in both directions between action ids and command words. The submenu's entries
 * are built first, then reduced to a map from action id to library id, which the state computation
 * consults to tick the current library. Nothing is kept between calls, so a result depends on the
 * arguments alone.
 */
#include "LOMenuRules.h"

const char* const kLOCommandProtocol = "vnd.corvanta.autoactivation:";

namespace
{
struct SCommandRow
{
    int32_t actionID;
    const char* word;
};
constexpr SCommandRow kCommandRows[] = {
    {kTressoryAboutActionID, "About"},
    {kTressoryPreferencesActionID, "Preferences"},
    {kTressoryCollectFontsActionID, "CollectFonts"},
    {kTressoryMakeDocSetActionID, "MakeDocSet"},
    {kTressoryCheckDocFontsActionID, "CheckDocFonts"},
    {kTressoryOnlineOfflineActionID, "OnlineOffline"},
};
}  // namespace

const char* CommandWordForAction(int32_t actionID)
{
    for (const SCommandRow& row : kCommandRows)
        if (row.actionID == actionID)
            return row.word;
    // Library entries and the separator have ids without a row in the table, so they end here too.
    return nullptr;
}

int32_t ActionForCommandWord(const std::string& word)
{
    for (const SCommandRow& row : kCommandRows)
        if (word == row.word)
            return row.actionID;
    return 0;
}

std::vector<SWorkgroupMenuEntry> BuildWorkgroupSubMenu(const std::vector<SLibraryItem>& libraries,
                                                       bool canActivateFromAll, const std::string& allLibrariesKey)
{
    std::vector<SWorkgroupMenuEntry> entries;
    int32_t position = 1;
    int32_t count = 0;
    for (const SLibraryItem& library : libraries)
    {
        // Ids and positions rise together: two libraries get 823062 and 823063 at positions 1 and
        // 2.
        entries.push_back({kTressoryFirstWorkgroupActionID + count, position, false, library.name, library.libraryID});
        ++position;
        ++count;
    }
    if (count > 0 && canActivateFromAll)
    {
        // The separator uses up an id and a position as well. After two libraries it takes 823064
        // at position 3, and the all-libraries item 823065 at position 4.
        entries.push_back({kTressoryFirstWorkgroupActionID + count, position, true, std::string(), 0});
        ++position;
        ++count;
        entries.push_back({kTressoryFirstWorkgroupActionID + count, position, false, allLibrariesKey, -2});
    }
    return entries;
}

std::map<int32_t, int32_t> WorkgroupActionMap(const std::vector<SWorkgroupMenuEntry>& entries)
{
    std::map<int32_t, int32_t> map;
    for (const SWorkgroupMenuEntry& entry : entries)
        if (!entry.separator)
            map[entry.actionID] = entry.libraryID;
    return map;
}

SActionState ActionStateFor(int32_t actionID, const SActionConditions& c,
                            const std::map<int32_t, int32_t>& workgroupActionMap)
{
    SActionState result;
    if (!c.haveBindingAndFontManager)
        return result;
    result.written = true;
    bool enabled = false;
    switch (actionID)
    {
        case kTressoryAboutActionID:
            enabled = true;
            break;
        case kTressoryPreferencesActionID:
            enabled = c.services;
            break;
        case kTressoryCollectFontsActionID:
            enabled = c.ready && c.frontDocument && c.services && c.autoActivation && c.frontDocumentTracked &&
                      c.frontDocumentCanExport;
            break;
        case kTressoryMakeDocSetActionID:
            enabled = c.ready && c.frontDocument && c.services && !c.allWorkgroupsSelected &&
                      (c.online || c.selectedWorkgroupLocal) && c.autoActivation;
            break;
        case kTressoryCheckDocFontsActionID:
            enabled = c.ready && c.frontDocument && c.services && c.autoActivation;
            break;
        case kTressoryOnlineOfflineActionID:
            enabled = c.ready && c.services && c.autoActivation;
            // The title does not depend on enabled, so a disabled item can still get a new one.
            if (c.connectedNotStandalone)
                result.titleKey = c.online ? "Go Offline" : "Go Online";
            break;
        default:
        {
            // Any id outside the fixed ones lands here and is enabled by the conditions alone; the
            // map decides just the tick.
            enabled = c.ready && c.services && c.autoActivation;
            const auto found = workgroupActionMap.find(actionID);
            // A current id of 0 means no library is ticked, while -2 ticks the all-libraries item.
            // An enabled and ticked entry ends with state 3.
            if (enabled && c.currentWorkgroupID != 0 && found != workgroupActionMap.end() &&
                found->second == c.currentWorkgroupID)
                result.state |= kActionStateSelected;
            break;
        }
    }
    if (enabled)
        result.state |= kActionStateEnabled;
    return result;
}
