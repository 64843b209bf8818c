#pragma once

// PermissionsController: the permission questions the panes and commands ask
// before they act, answered from the bridge at the moment they are asked
// (nothing is kept); a failed read counts as not granted. It decides by
// library type whether fonts may be added or exported at all and builds the
// alert naming a missing permission. Messages go to the main window, and
// only when the caller asks for them. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GItem.h"
#include "IAlertPresenter.h"
#include "LibraryProxies.h"

class ILibraryPaneHost;

class PermissionsController
{
public:
    // Permission keys; each text is its own name except the classification
    // list's ("kCanModifyClassificationListKey").
    static const char* const kCanAddFontsKey;
    static const char* const kCanDeleteFontsFromWorkgroupKey;
    static const char* const kCanExportFontsKey;
    static const char* const kCanExportTypekitKey;
    static const char* const kCanCreateSharedSetsKey;
    static const char* const kCanCreateServerPermanentlyActiveSetsKey;
    static const char* const kCanModifyAnySharedSetsKey;
    static const char* const kCanModifyStylesListKey;
    static const char* const kCanModifyClassificationsListKey;
    static const char* const kCanModifyKeywordListKey;
    static const char* const kCanModifyFoundryListKey;
    static const char* const kCanApplyStylesKey;
    static const char* const kCanApplyClassificationsKey;
    static const char* const kCanApplyKeywordsKey;
    static const char* const kCanApplyFoundriesKey;
    static const char* const kWorkgroupAdminAuthority;
    static const char* const kIsServerAdminKey;
    static const char* const kCanActivateFontsKey;
    static const char* const kCanViewAllFontsWorkgroup;
    static const char* const kPermissionErrorsTable;  // "PermissionErrors"

    explicit PermissionsController(ILibraryPaneHost* host) : mHost(host) {}

    bool userGlobalPermissionForKey(const std::string& key) const;
    // NO for no id, without asking.
    bool userWorkgroupPermissionForKey(const std::string& key, std::optional<TUInt32> workgroupID) const;
    // nullopt while a team library's permission is not known.
    std::optional<bool> canExportProxies(const std::vector<std::shared_ptr<GItem>>& items,
                                         const WorkgroupProxy* workgroup) const;
    // The key's message; none for a key without one.
    static std::optional<std::string> messageTextForKey(const std::string& key);
    // Every permission key that has a message, in key order.
    static std::vector<std::string> keysWithMessages();
    static SAlert createPermissionsAlertBasedOnKey(const std::string& key);
    bool shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy* workgroup, bool showingErrors) const;
    bool shouldAllowTempAddOfFilesToWorkgroup(const WorkgroupProxy* workgroup, bool showingErrors) const;
    bool userIsOnlineShowingErrors(const std::string& messageKey) const;
    // The offline alert for the key's message, on the window (null: modal).
    static void showOfflineAlertForKey(const std::string& messageKey, void* window);

private:
    void ShowOffline(const std::string& messageKey) const;

    ILibraryPaneHost* mHost;
};
