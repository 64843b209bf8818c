#pragma once

// SmartSetController: the smart-set pane, a flat list of the user's smart
// sets in the bridge's order (never sorted, never counted). It has no
// current library. It creates smart sets for the window and the find
// editor, opens the selected one in the find editor, and follows the
// agent's smart-set notifications; a library or set chosen in the library
// pane clears its selection. Main thread only.

#include <memory>
#include <vector>

#include "WorkgroupAndSetBaseController.h"

class SmartSetController : public WorkgroupAndSetBaseController
{
public:
    static const char* const kEditableColumnIdentifier;  // "smartSetRow"
    static const char* const kSelectionStatePrefsKey;    // "kSmartSearchState"

    explicit SmartSetController(ILibraryPaneHost* host);
    ~SmartSetController() override;

    void awakeFromNib() override;
    void registerForNotifications() override;

    std::vector<std::shared_ptr<SmartSetProxy>> smartSets() const { return mSmartSets; }
    // An empty list hands the focus to the library list when this list had it.
    void setSmartSets(const std::vector<std::shared_ptr<SmartSetProxy>>& smartSets);
    void reloadSmartSets();
    void reloadData() override { reloadSmartSets(); }
    TSets selectedSmartSets() const override;
    std::shared_ptr<SetProxy> getSmartSetProxyWithID(std::optional<TUInt32> id) const override;
    bool canActivateOrDeactivate(bool, const WorkgroupProxy*) const override { return true; }

    TSInt64 numberOfChildrenOfItem(const GItem* item) override;
    TItem childOfItem(TSInt64 index, const GItem* item) override;
    bool isItemExpandable(const GItem*) const override { return false; }
    SRowPresentation presentationForItem(const TItem& item) override;

    void saveAndRestoreSelection() override;
    void restoreSmartSetSelectionStates(const GValue* ids, std::set<TSInt64>& rows) const override;
    bool createNewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, bool showQueryClauses);
    void editSetOrSmartSearch() override;

    void handleSmartSetAddedToDatabaseNotification(const GNotification& notification);
    void handleSmartSetChangedNotification(const GNotification& notification);
    void handleSmartSetDeletedNotification(const GNotification& notification);
    void handleSelection(const GNotification& notification);
    bool isAddingSmartSet() const { return mIsAddingSmartSet; }

private:
    void ReloadWithoutSaving();
    // The set being added, once listed, selected and opened for its name
    // (or its conditions); NO when it is not listed or none is being added.
    bool editAddedSmartSet(TUInt32 id);
    // A set the agent made (the one being added, or another's): listed anew
    // if need be, and the one being added opened.
    void showAddedSmartSet(TUInt32 id);

    std::vector<std::shared_ptr<SmartSetProxy>> mSmartSets;
};
