#include "PermissionsController.h"

#include <map>

#include "GLocalizedStrings.h"
#include "ILibraryPaneBridge.h"
#include "ILibraryPaneHost.h"
#include "OrchidraErrors.h"

const char* const PermissionsController::kCanAddFontsKey = "kCanAddFontsKey";
const char* const PermissionsController::kCanDeleteFontsFromWorkgroupKey = "kCanDeleteFontsFromWorkgroupKey";
const char* const PermissionsController::kCanExportFontsKey = "kCanExportFontsKey";
const char* const PermissionsController::kCanExportTypekitKey = "kCanExportTypekitKey";
const char* const PermissionsController::kCanCreateSharedSetsKey = "kCanCreateSharedSetsKey";
const char* const PermissionsController::kCanCreateServerPermanentlyActiveSetsKey =
    "kCanCreateServerPermanentlyActiveSetsKey";
const char* const PermissionsController::kCanModifyAnySharedSetsKey = "kCanModifyAnySharedSetsKey";
const char* const PermissionsController::kCanModifyStylesListKey = "kCanModifyStylesListKey";
const char* const PermissionsController::kCanModifyClassificationsListKey = "kCanModifyClassificationListKey";
const char* const PermissionsController::kCanModifyKeywordListKey = "kCanModifyKeywordListKey";
const char* const PermissionsController::kCanModifyFoundryListKey = "kCanModifyFoundryListKey";
const char* const PermissionsController::kCanApplyStylesKey = "kCanApplyStylesKey";
const char* const PermissionsController::kCanApplyClassificationsKey = "kCanApplyClassificationsKey";
const char* const PermissionsController::kCanApplyKeywordsKey = "kCanApplyKeywordsKey";
const char* const PermissionsController::kCanApplyFoundriesKey = "kCanApplyFoundriesKey";
const char* const PermissionsController::kWorkgroupAdminAuthority = "kWorkgroupAdminAuthority";
const char* const PermissionsController::kIsServerAdminKey = "kIsServerAdminKey";
const char* const PermissionsController::kCanActivateFontsKey = "kCanActivateFontsKey";
const char* const PermissionsController::kCanViewAllFontsWorkgroup = "kCanViewAllFontsWorkgroup";
const char* const PermissionsController::kPermissionErrorsTable = "PermissionErrors";

namespace
{
// The message key of each permission that has one, written once.
const std::map<std::string, std::string>& MessageKeys()
{
    static const std::map<std::string, std::string> keys = {
        {PermissionsController::kCanAddFontsKey, "AddFontsPermissionErrorMessage"},
        {PermissionsController::kCanDeleteFontsFromWorkgroupKey, "DeleteFontsPermissionErrorMessage"},
        {PermissionsController::kCanExportFontsKey, "CollectForOutputServerPermissionErrorMessage"},
        {PermissionsController::kCanExportTypekitKey, "CollectForOutputTypekitPermissionErrorMessage"},
        {PermissionsController::kCanCreateSharedSetsKey, "CreateSharedSetsPermissionErrorMessage"},
        {PermissionsController::kCanCreateServerPermanentlyActiveSetsKey, "StartupSetsPermissionErrorMessage"},
        {PermissionsController::kCanModifyAnySharedSetsKey, "ModifySharedSetsPermissionErrorMessage"},
        {PermissionsController::kCanModifyStylesListKey, "ModifyStylesPermissionErrorMessage"},
        {PermissionsController::kCanModifyClassificationsListKey, "ModifyClassificationsPermissionErrorMessage"},
        {PermissionsController::kCanModifyKeywordListKey, "ModifyKeywordsPermisssionErrorMessage"},
        {PermissionsController::kCanModifyFoundryListKey, "ModifyFoundriesPermissionErrorMessage"},
        {PermissionsController::kCanApplyStylesKey, "ApplyStylesPermissionErrorMessage"},
        {PermissionsController::kCanApplyClassificationsKey, "ApplyClassificationsPermissionErrorMessage"},
        {PermissionsController::kCanApplyKeywordsKey, "ApplyKeywordsPermissionErrorMessage"},
        {PermissionsController::kCanApplyFoundriesKey, "ApplyFoundriesPermissionErrorMessage"},
        {PermissionsController::kWorkgroupAdminAuthority, "AdminWorkgroupPermissionErrorMessage"},
        {PermissionsController::kIsServerAdminKey, "ServerAdminPermissionErrorMessage"},
    };
    return keys;
}
}  // namespace

bool PermissionsController::userGlobalPermissionForKey(const std::string& key) const
{
    auto bridge = mHost ? mHost->paneBridge() : nullptr;
    if (!bridge)
        return false;
    ILibraryPaneBridge::TError error;
    const GDictionaryPtr permissions = bridge->getUserGlobalPermissionsWithError(&error);
    return permissions && permissions->GetBool(key);
}

bool PermissionsController::userWorkgroupPermissionForKey(const std::string& key,
                                                          std::optional<TUInt32> workgroupID) const
{
    auto bridge = mHost ? mHost->paneBridge() : nullptr;
    if (!workgroupID || !bridge)
        return false;
    ILibraryPaneBridge::TError error;
    return bridge->getUserWorkgroupPermissionForKey(key, *workgroupID, &error) && !error;
}

std::optional<bool> PermissionsController::canExportProxies(const std::vector<std::shared_ptr<GItem>>& items,
                                                            const WorkgroupProxy* workgroup) const
{
    if (!workgroup || items.empty())
        return false;
    switch (workgroup->workgroupType())
    {
        case 3:
        case 4:
        case 8:
        case 9:
        case 10:
            return true;
        case 11:
        {
            auto bridge = mHost ? mHost->paneBridge() : nullptr;
            if (!bridge)
                return false;
            return bridge->workgroupCanCollectForOutput(workgroup);
        }
        default:
            return false;
    }
}

std::optional<std::string> PermissionsController::messageTextForKey(const std::string& key)
{
    const auto found = MessageKeys().find(key);
    if (found == MessageKeys().end())
        return std::nullopt;
    return GLocalizedStrings::Get(found->second, kPermissionErrorsTable);
}

std::vector<std::string> PermissionsController::keysWithMessages()
{
    std::vector<std::string> keys;
    for (const auto& [key, message] : MessageKeys())
        keys.push_back(key);
    return keys;
}

SAlert PermissionsController::createPermissionsAlertBasedOnKey(const std::string& key)
{
    SAlert alert;
    alert.messageText = messageTextForKey(key).value_or(std::string());
    alert.informativeText = GLocalizedStrings::Get("ContactAdministratorInfo", kPermissionErrorsTable);
    alert.buttons = {GLocalizedStrings::Get("OK")};
    return alert;
}

void PermissionsController::ShowOffline(const std::string& messageKey) const
{
    showOfflineAlertForKey(messageKey, mHost ? mHost->window() : nullptr);
}

void PermissionsController::showOfflineAlertForKey(const std::string& messageKey, void* window)
{
    auto dictionary = GDictionary::Make();
    dictionary->Set(OrchidraErrors::kVDSClientErrorMessageTextKey, GDictValue::String(messageKey));
    dictionary->Set(OrchidraErrors::kVDSClientErrorInformativeTextKey,
                    GDictValue::String(OrchidraErrors::kIsOfflineError));
    OrchidraErrors::sharedInstance()->showClientErrorWithDictionary(dictionary, window);
}

bool PermissionsController::shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy* workgroup, bool showingErrors) const
{
    if (!workgroup)
        return false;
    switch (workgroup->workgroupType())
    {
        case 3:
        case 10:
            return true;
        case 11:
        {
            auto bridge = mHost ? mHost->paneBridge() : nullptr;
            return bridge && !bridge->workgroupIsReadOnly(workgroup);
        }
        case 1:
        case 100:
            if (showingErrors)
                ShowOffline(OrchidraErrors::kIsOfflineAddingFontsSharedWorkgroup);
            return false;
        case 2:
            if (showingErrors)
                ShowOffline(OrchidraErrors::kIsOfflineAddingFontsPersonalWorkgroup);
            return false;
        default:
            return false;
    }
}

bool PermissionsController::shouldAllowTempAddOfFilesToWorkgroup(const WorkgroupProxy* workgroup,
                                                                 bool showingErrors) const
{
    if (!shouldAllowAddOfFilesToWorkgroup(workgroup, showingErrors))
        return false;
    const TSInt32 type = workgroup->workgroupType();
    if (type != 10 && type != 11)
        return true;
    if (showingErrors)
    {
        SAlert alert;
        alert.messageText =
            GLocalizedStrings::Get(type == 10 ? "TempFontsWillBeIgnoredVellumix" : "TempFontsWillBeIgnoredCohortia");
        alert.buttons = {GLocalizedStrings::Get("OK")};
        if (auto presenter = GAlertPresenter::Get())
            presenter->BeginSheet(alert, mHost ? mHost->window() : nullptr, nullptr);
    }
    return false;
}

bool PermissionsController::userIsOnlineShowingErrors(const std::string& messageKey) const
{
    auto bridge = mHost ? mHost->paneBridge() : nullptr;
    if (bridge && bridge->isTressoryOnline())
        return true;
    ShowOffline(messageKey);
    return false;
}
