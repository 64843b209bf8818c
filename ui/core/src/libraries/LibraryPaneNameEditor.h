#pragma once

// LibraryPaneNameEditor: renaming a library, set or smart set in place.
// It decides which rows may be edited, puts a row into the editor, checks
// and trims the new name (cut at kMaxNameLength) and asks the bridge to
// rename. The rename is handed on, so the store may take long (an agent
// stopped): until its command ended the row shows the new name, pending,
// whatever the re-reads store in the proxies. The pane reads the names
// again at the end of each edit and once the rename's command ended, unless
// an edit is open then: that edit's end reads them.

#include <map>
#include <string>
#include <utility>

#include "LibraryPanePart.h"

class LibraryPaneNameEditor : public LibraryPanePart
{
public:
    using LibraryPanePart::LibraryPanePart;

    bool shouldEditItem(const TItem& item);
    // The name the item's row shows: a pending one renamed here, else the
    // item's own.
    std::string nameShown(const TItem& item) const;
    void putItemInInlineEditMode(const TItem& given);
    // The item the lists show now for the given library, set or smart set:
    // a reload reads new proxies for them.
    TItem itemShownFor(const TItem& given) const;
    void textFieldBecameActive();
    void textFieldBecameInactive();
    bool controlIsValidObject(const std::string& value, const TItem& item);
    void setObjectValueByItem(const std::string& value, const TItem& item);
    void handleCancelIfInInlineEditMode();
    void cancelInlineEditModeAndRefresh(bool refresh);
    void refreshUserInterfaceAfterInlineEditModeFinishes();
    void deferredRefreshUserInterfaceAfterInlineEditModeFinishes();
    void cancelRefreshUserInterfaceAfterInlineEditModeFinishes();

private:
    typedef std::pair<GItem::EItemKind, TUInt32> TNameKey;
    struct SPendingName
    {
        std::string name;
        // Which rename of the row: a later one replaces the entry.
        TUInt64 serial = 0;
        // Its command ended: the next re-read drops the entry.
        bool ended = false;
    };
    TNameKey KeyOf(const TItem& item) const;
    // Keeps name shown until the rename's command ends, then reads again.
    void KeepPendingUntilStored(const TItem& item, const std::string& name);

    std::map<TNameKey, SPendingName> mPendingNames;
    TUInt64 mLastSerial = 0;
};
