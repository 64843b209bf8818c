#pragma once

// LibraryPaneNameEditor: renaming a library, set or smart set in place.
// It decides which rows may be edited, puts a row into the editor, checks
// and trims the new name (cut at kMaxNameLength) and asks the bridge to
// rename; at the end of the edit the pane is refreshed, once, later.

#include "LibraryPanePart.h"

class LibraryPaneNameEditor : public LibraryPanePart
{
public:
    using LibraryPanePart::LibraryPanePart;

    bool shouldEditItem(const TItem& item);
    void putItemInInlineEditMode(const TItem& given);
    void textFieldBecameActive();
    void textFieldBecameInactive();
    bool controlIsValidObject(const std::string& value, const TItem& item);
    void setObjectValueByItem(const std::string& value, const TItem& item);
    void handleCancelIfInInlineEditMode();
    void cancelInlineEditModeAndRefresh(bool refresh);
    void refreshUserInterfaceAfterInlineEditModeFinishes();
    void deferredRefreshUserInterfaceAfterInlineEditModeFinishes();
    void cancelRefreshUserInterfaceAfterInlineEditModeFinishes();
};
