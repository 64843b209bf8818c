#include "GAgentMessageHandlerTable.h"

#include "GActivationHandlers.h"
#include "GAgentShellHandlers.h"
#include "GAssetHandlers.h"
#include "GAttributeHandlers.h"
#include "GFontHandlers.h"
#include "GKVMessageHandlerFactory.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GSetLibraryHandlers.h"

namespace
{
template <class THandler>
GKVMessageHandler* Build()
{
    return new THandler();
}

// One row per action; a handler lands by giving its row a builder.
const SAgentMessageAction kAgentMessageActions[] = {
    // The agent shell: control, notifications, stopping a task.
    {"handshake", "GKVMessageHandler_Handshake", &Build<GKVMessageHandler_Handshake>},
    {"set-logging-level", "GKVMessageHandler_SetLogLevel", &Build<GKVMessageHandler_SetLogLevel>},
    {"shutdown", "GKVMessageHandler_Shutdown", &Build<GKVMessageHandler_Shutdown>},
    {"TressoryIsOnline", "GKVMessageHandler_IsOnline", &Build<GKVMessageHandler_IsOnline>},
    {"postNotification", "GKVMessageHandler_PostNotification", &Build<GKVMessageHandler_PostNotification>},
    {"registerForNotifications", "GKVMessageHandler_RegisterForNotifications", &Build<GKVMessageHandler_RegisterForNotifications>},
    {"unregisterForNotifications", "GKVMessageHandler_UnregisterForNotifications", &Build<GKVMessageHandler_UnregisterForNotifications>},
    {"stopTask", "GKVMessageHandler_StopTask", &Build<GKVMessageHandler_StopTask>},

    // Vault move.
    {"moveInPlaceFontsIntoVault", "GKVMessageHandler_moveInPlaceFontsIntoVault", &Build<GKVMessageHandler_moveInPlaceFontsIntoVault>},

    // Sets.
    {"addFontsToSets", "GKVMessageHandler_addFontsToSets", &Build<GKVMessageHandler_addFontsToSets>},
    {"copySetToSet", "GKVMessageHandler_copySetToSet", &Build<GKVMessageHandler_copySetToSet>},
    {"copySetToWorkgroup", "GKVMessageHandler_copySetToWorkgroup", &Build<GKVMessageHandler_copySetToWorkgroup>},
    {"createChildSet", "GKVMessageHandler_createChildSet", &Build<GKVMessageHandler_createChildSet>},
    {"createTopLevelSet", "GKVMessageHandler_createTopLevelSet", &Build<GKVMessageHandler_createTopLevelSet>},
    {"deleteSets", "GKVMessageHandler_deleteSets", &Build<GKVMessageHandler_deleteSets>},
    {"moveSetToSet", "GKVMessageHandler_moveSetToSet", &Build<GKVMessageHandler_moveSetToSet>},
    {"moveSetToWorkgroup", "GKVMessageHandler_moveSetToWorkgroup", &Build<GKVMessageHandler_moveSetToWorkgroup>},
    {"removeFontsFromSetAncestries", "GKVMessageHandler_removeFontsFromSetAncestries", &Build<GKVMessageHandler_removeFontsFromSetAncestries>},
    {"removeFontsFromSets", "GKVMessageHandler_removeFontsFromSets", &Build<GKVMessageHandler_removeFontsFromSets>},
    {"renameSet", "GKVMessageHandler_renameSet", &Build<GKVMessageHandler_renameSet>},
    {"setTopLevelSetType", "GKVMessageHandler_setTopLevelSetType", &Build<GKVMessageHandler_setTopLevelSetType>},

    // Smart sets.
    {"createSmartSet", "GKVMessageHandler_createSmartSet", &Build<GKVMessageHandler_createSmartSet>},
    {"deleteSmartSets", "GKVMessageHandler_deleteSmartSets", &Build<GKVMessageHandler_deleteSmartSets>},
    {"renameSmartSet", "GKVMessageHandler_renameSmartSet", &Build<GKVMessageHandler_renameSmartSet>},
    {"setSmartSetQuery", "GKVMessageHandler_setSmartSetQuery", &Build<GKVMessageHandler_setSmartSetQuery>},

    // Libraries.
    {"addFontsToWorkgroup", "GKVMessageHandler_AddFontsToWorkgroup", &Build<GKVMessageHandler_AddFontsToWorkgroup>},
    {"createWorkgroup", "GKVMessageHandler_createWorkgroup", &Build<GKVMessageHandler_createWorkgroup>},
    {"deleteFontsFromWorkgroup", "GKVMessageHandler_deleteFontsFromWorkgroup", &Build<GKVMessageHandler_deleteFontsFromWorkgroup>},
    {"deleteWorkgroup", "GKVMessageHandler_deleteWorkgroup", &Build<GKVMessageHandler_deleteWorkgroup>},
    {"renameWorkgroup", "GKVMessageHandler_renameWorkgroup", &Build<GKVMessageHandler_renameWorkgroup>},

    // Fonts.
    {"getDatabaseSchemaVersion", "GKVMessageHandler_getDatabaseSchemaVersion", &Build<GKVMessageHandler_getDatabaseSchemaVersion>},
    {"getFontConflicts", "GKVMessageHandler_getFontConflicts", &Build<GKVMessageHandler_getFontConflicts>},
    {"moveFonts", "GKVMessageHandler_moveFonts", &Build<GKVMessageHandler_moveFonts>},
    {"setFavoriteFonts", "GKVMessageHandler_setFontsFavorite", &Build<GKVMessageHandler_setFontsFavorite>},
    {"trackFontPanelClick", "GKVMessageHandler_trackFontPanelClick", &Build<GKVMessageHandler_trackFontPanelClick>},

    // Smart lists.
    {"createSmartList", "GKVMessageHandler_createSmartList", &Build<GKVMessageHandler_createSmartList>},
    {"deleteSmartList", "GKVMessageHandler_deleteSmartList", &Build<GKVMessageHandler_deleteSmartList>},
    {"renameSmartList", "GKVMessageHandler_renameSmartList", &Build<GKVMessageHandler_renameSmartList>},
    {"setSmartListQuery", "GKVMessageHandler_setSmartListQuery", &Build<GKVMessageHandler_setSmartListQuery>},

    // Keywords.
    {"addKeyword", "GKVMessageHandler_addKeyword", &Build<GKVMessageHandler_addKeyword>},
    {"addKeywordsToFont", "GKVMessageHandler_addKeywordsToFont", &Build<GKVMessageHandler_addKeywordsToFont>},
    {"deleteKeywords", "GKVMessageHandler_deleteKeywords", &Build<GKVMessageHandler_deleteKeywords>},
    {"editKeyword", "GKVMessageHandler_editKeyword", &Build<GKVMessageHandler_editKeyword>},
    {"removeKeywordsFromFont", "GKVMessageHandler_removeKeywordsFromFont", &Build<GKVMessageHandler_removeKeywordsFromFont>},

    // Foundries and classifications.
    {"addCustomClassification", "GKVMessageHandler_addCustomClassification", &Build<GKVMessageHandler_addCustomClassification>},
    {"addCustomFoundry", "GKVMessageHandler_addCustomFoundry", &Build<GKVMessageHandler_addCustomFoundry>},
    {"assignClassificationToFont", "GKVMessageHandler_assignClassificationToFont", &Build<GKVMessageHandler_assignClassificationToFont>},
    {"assignFoundryToFont", "GKVMessageHandler_assignFoundryToFont", &Build<GKVMessageHandler_assignFoundryToFont>},
    {"deleteCustomClassifications", "GKVMessageHandler_deleteCustomClassifications", &Build<GKVMessageHandler_deleteCustomClassifications>},
    {"deleteCustomFoundries", "GKVMessageHandler_deleteCustomFoundries", &Build<GKVMessageHandler_deleteCustomFoundries>},
    {"editCustomClassification", "GKVMessageHandler_EditCustomClassification", &Build<GKVMessageHandler_EditCustomClassification>},
    {"editCustomFoundry", "GKVMessageHandler_EditCustomFoundry", &Build<GKVMessageHandler_EditCustomFoundry>},
    {"revertToScannedClassification", "GKVMessageHandler_revertToScannedClassification", &Build<GKVMessageHandler_revertToScannedClassification>},
    {"revertToScannedFoundry", "GKVMessageHandler_revertToScannedFoundry", &Build<GKVMessageHandler_revertToScannedFoundry>},

    // Styles.
    {"addCustomStyle", "GKVMessageHandler_addCustomStyle", &Build<GKVMessageHandler_addCustomStyle>},
    {"addStylesToFont", "GKVMessageHandler_addStylesToFont", &Build<GKVMessageHandler_addStylesToFont>},
    {"deleteCustomStyles", "GKVMessageHandler_deleteCustomStyles", &Build<GKVMessageHandler_deleteCustomStyles>},
    {"editCustomStyle", "GKVMessageHandler_editCustomStyle", &Build<GKVMessageHandler_editCustomStyle>},
    {"removeStylesFromFont", "GKVMessageHandler_removeStylesFromFont", &Build<GKVMessageHandler_removeStylesFromFont>},
    {"revertToScannedStyles", "GKVMessageHandler_revertToScannedStyles", &Build<GKVMessageHandler_revertToScannedStyles>},

    // Server sessions and sharing.
    {"GetLibraryPermissions", "GKVMessageHandler_GetLibraryPermissions", nullptr},
    {"setIsServerPermActiveSet", "GKVMessageHandler_SetIsServerPermActiveSet", nullptr},
    {"ShareLibrary", "GKVMessageHandler_shareLibrary", nullptr},
    {"TressoryForceLogout", "GKVMessageHandler_ForceLogoutTressory", nullptr},
    {"TressoryGetLoggedInUsername", "GKVMessageHandler_GetLoggedInUsernameTressory", nullptr},
    {"TressoryLogin", "GKVMessageHandler_loginTressory", nullptr},
    {"TressoryLogout", "GKVMessageHandler_LogoutTressory", nullptr},
    {"UnshareLibrary", "GKVMessageHandler_unshareLibrary", nullptr},

    // Replication.
    {"enableGoogleWebFonts", "GKVMessageHandler_enableGoogleWebFonts", nullptr},
    {"getCurrentReplicationMode", "GKVMessageHandler_GetCurrentReplicationMode", nullptr},
    {"getIsReplicationRunning", "GKVMessageHandler_GetIsReplicationRunning", nullptr},
    {"replicateFontsFromTressoryServer", "GKVMessageHandler_replicateFontsFromTressoryServer", nullptr},
    {"replicateWebFontData", "GKVMessageHandler_ReplicateWebFontData", nullptr},

    // Maintenance.
    {"broadcastMissingFontIDs", "GKVMessageHandler_broadcastMissingFontIDs", &Build<GKVMessageHandler_broadcastMissingFontIDs>},
    {"deleteAllTemporaryFonts", "GKVMessageHandler_deleteAllTemporaryFonts", &Build<GKVMessageHandler_deleteAllTemporaryFonts>},
    {"getCorruptFontsByIDs", "GKVMessageHandler_getCorruptFontsFromIDs", &Build<GKVMessageHandler_getCorruptFontsFromIDs>},
    {"getFontNameFromPath", "GKVMessageHandler_getFontNameFromPath", &Build<GKVMessageHandler_getFontNameFromPath>},
    {"getProductMode", "GKVMessageHandler_GetProductMode", &Build<GKVMessageHandler_GetProductMode>},
    {"manageSystemFonts", "GKVMessageHandler_manageSystemFonts", &Build<GKVMessageHandler_manageSystemFonts>},
    {"recycleAssets", "GKVMessageHandler_recycleAssets", &Build<GKVMessageHandler_recycleAssets>},
    {"repairAllMissingFonts", "GKVMessageHandler_repairAllMissingFonts", &Build<GKVMessageHandler_repairAllMissingFonts>},
    {"repairMissingFonts", "GKVMessageHandler_repairMissingFonts", &Build<GKVMessageHandler_repairMissingFonts>},
    {"top", "GKVMessageHandler_Top", &Build<GKVMessageHandler_Top>},

    // Activation.
    {"activateFonts", "GKVMessageHandler_ActivateFonts", &Build<GKVMessageHandler_ActivateFonts>},
    {"deactivateFonts", "GKVMessageHandler_DeactivateFonts", &Build<GKVMessageHandler_DeactivateFonts>},
    {"refreshActivatedFonts", "GKVMessageHandler_RefreshActivatedFonts", &Build<GKVMessageHandler_RefreshActivatedFonts>},

    // Intake.
    {"addFontsMessage", "GKVMessageHandler_FontAdder", &Build<GKVMessageHandler_FontAdder>},

    // Assets and export.
    {"acquireFontFaceAssets", "GKVMessageHandler_acquireFontFaceAssets", &Build<GKVMessageHandler_acquireFontFaceAssets>},
    {"exportFonts", "GKVMessageHandler_ExportFonts", &Build<GKVMessageHandler_ExportFonts>},
};

static_assert(sizeof(kAgentMessageActions) / sizeof(kAgentMessageActions[0]) == 89, "the agent serves 89 actions");
}  // namespace

const SAgentMessageAction* GetAgentMessageActions(size_t& count)
{
    count = sizeof(kAgentMessageActions) / sizeof(kAgentMessageActions[0]);
    return kAgentMessageActions;
}

size_t RegisterAgentMessageHandlers()
{
    GKVMessageHandlerFactory& factory = GKVMessageHandlerFactory::GetSharedInstance();
    size_t registered = 0;
    for (const SAgentMessageAction& entry : kAgentMessageActions)
    {
        if (entry.buildPrototype != nullptr && factory.RegisterMessageHandler(entry.action, entry.buildPrototype()))
            ++registered;
    }
    return registered;
}
