#pragma once

// LibraryPaneSelectionState: a library pane's selection across reloads. It
// tells the window what the user selected (only while this pane's list is
// the one the user worked in last), saves the selection, the expanded
// libraries and sets and the current library at every change under the
// pane's selectionStatePrefsKey, and restores them after every reload.

#include "LibraryPanePart.h"

class LibraryPaneSelectionState : public LibraryPanePart
{
public:
    using LibraryPanePart::LibraryPanePart;

    void postNotificationNameIfTableIsMostRecentFirstResponder(const std::string& name, const GDictionaryPtr& userInfo);
    void outlineViewSelectionDidChange();
    void sendSelectionNotifications();
    std::vector<GValue::TreePtr> getSetStateInformation(const TSets& sets,
                                                        const std::set<TUInt32>* expandedIDs = nullptr,
                                                        const std::set<TUInt32>* selectedIDs = nullptr) const;
    void saveSelectionInformation();
    GValue::TreePtr savedSelectionState() const;
    void storeSelectionState(const GKVTree* state);
    void restoreSelectionInformation();
    void restoreSetSelectionStates(const GValue* tree, bool isStatic, std::set<TSInt64>& rows,
                                   const TProxyDictionary* dictionary) const;
    void reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(bool restore);
    void reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
};
