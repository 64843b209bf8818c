#include "GAgentMessageHandlerTable.h"

#include "GAgentShellHandlers.h"
#include "GAttributeHandlers.h"
#include "GFontHandlers.h"
#include "GKVMessageHandlerFactory.h"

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
    {"addFontsToSets", "GKVMessageHandler_addFontsToSets", nullptr},
    {"copySetToSet", "GKVMessageHandler_copySetToSet", nullptr},
    {"copySetToWorkgroup", "GKVMessageHandler_copySetToWorkgroup", nullptr},
    {"createChildSet", "GKVMessageHandler_createChildSet", nullptr},
    {"createTopLevelSet", "GKVMessageHandler_createTopLevelSet", nullptr},
    {"deleteSets", "GKVMessageHandler_deleteSets", nullptr},
    {"moveSetToSet", "GKVMessageHandler_moveSetToSet", nullptr},
    {"moveSetToWorkgroup", "GKVMessageHandler_moveSetToWorkgroup", nullptr},
    {"removeFontsFromSetAncestries", "GKVMessageHandler_removeFontsFromSetAncestries", nullptr},
    {"removeFontsFromSets", "GKVMessageHandler_removeFontsFromSets", nullptr},
    {"renameSet", "GKVMessageHandler_renameSet", nullptr},
    {"setTopLevelSetType", "GKVMessageHandler_setTopLevelSetType", nullptr},

    // Smart sets.
    {"createSmartSet", "GKVMessageHandler_createSmartSet", nullptr},
    {"deleteSmartSets", "GKVMessageHandler_deleteSmartSets", nullptr},
    {"renameSmartSet", "GKVMessageHandler_renameSmartSet", nullptr},
    {"setSmartSetQuery", "GKVMessageHandler_setSmartSetQuery", nullptr},

    // Libraries.
    {"addFontsToWorkgroup", "GKVMessageHandler_AddFontsToWorkgroup", nullptr},
    {"createWorkgroup", "GKVMessageHandler_createWorkgroup", nullptr},
    {"deleteFontsFromWorkgroup", "GKVMessageHandler_deleteFontsFromWorkgroup", nullptr},
    {"deleteWorkgroup", "GKVMessageHandler_deleteWorkgroup", nullptr},
    {"renameWorkgroup", "GKVMessageHandler_renameWorkgroup", nullptr},

    // Fonts.
    {"getDatabaseSchemaVersion", "GKVMessageHandler_getDatabaseSchemaVersion", &Build<GKVMessageHandler_getDatabaseSchemaVersion>},
    {"getFontConflicts", "GKVMessageHandler_getFontConflicts", &Build<GKVMessageHandler_getFontConflicts>},
    {"moveFonts", "GKVMessageHandler_moveFonts", &Build<GKVMessageHandler_moveFonts>},
    {"setFavoriteFonts", "GKVMessageHandler_setFontsFavorite", &Build<GKVMessageHandler_setFontsFavorite>},
    {"trackFontPanelClick", "GKVMessageHandler_trackFontPanelClick", &Build<GKVMessageHandler_trackFontPanelClick>},

    // Smart lists.
    {"createSmartList", "GKVMessageHandler_createSmartList", nullptr},
    {"deleteSmartList", "GKVMessageHandler_deleteSmartList", nullptr},
    {"renameSmartList", "GKVMessageHandler_renameSmartList", nullptr},
    {"setSmartListQuery", "GKVMessageHandler_setSmartListQuery", nullptr},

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
    {"activateFonts", "GKVMessageHandler_ActivateFonts", nullptr},
    {"deactivateFonts", "GKVMessageHandler_DeactivateFonts", nullptr},
    {"refreshActivatedFonts", "GKVMessageHandler_RefreshActivatedFonts", nullptr},

    // Intake.
    {"addFontsMessage", "GKVMessageHandler_FontAdder", nullptr},

    // Assets and export.
    {"acquireFontFaceAssets", "GKVMessageHandler_acquireFontFaceAssets", nullptr},
    {"exportFonts", "GKVMessageHandler_ExportFonts", nullptr},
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
