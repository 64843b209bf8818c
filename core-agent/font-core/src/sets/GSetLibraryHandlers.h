#pragma once

// The agent's handlers of the set and library actions. Each reads its keys
// from "msg.data" in a fixed order (stopping at the first that cannot be
// read), calls one operation of the set or library manager, and sends one
// reply made from the result ("success.ok", or "fault.error.<name>" with
// "TModuleErrorCode" and "ErrorCodeName"). Handlers that make a set or a
// library put its id ("SetID", "WorkgroupID", "SmartListID") into the reply
// on every path, a refused request's included, 0 when none was made. The
// ids a request names were checked before a handler runs (the agent's table
// of request id fields).

#include "GKVMessageHandler.h"

// Sets.
FM_REFUSING_MESSAGE_HANDLER(GKVMessageHandler_createTopLevelSet)
FM_REFUSING_MESSAGE_HANDLER(GKVMessageHandler_createChildSet)
FM_MESSAGE_HANDLER(GKVMessageHandler_renameSet)
FM_MESSAGE_HANDLER(GKVMessageHandler_deleteSets)
FM_MESSAGE_HANDLER(GKVMessageHandler_moveSetToSet)
FM_MESSAGE_HANDLER(GKVMessageHandler_moveSetToWorkgroup)
FM_MESSAGE_HANDLER(GKVMessageHandler_copySetToSet)
FM_MESSAGE_HANDLER(GKVMessageHandler_copySetToWorkgroup)
FM_MESSAGE_HANDLER(GKVMessageHandler_addFontsToSets)
FM_MESSAGE_HANDLER(GKVMessageHandler_removeFontsFromSets)
FM_MESSAGE_HANDLER(GKVMessageHandler_removeFontsFromSetAncestries)
FM_MESSAGE_HANDLER(GKVMessageHandler_setTopLevelSetType)
// Smart sets.
FM_REFUSING_MESSAGE_HANDLER(GKVMessageHandler_createSmartSet)
FM_MESSAGE_HANDLER(GKVMessageHandler_deleteSmartSets)
FM_MESSAGE_HANDLER(GKVMessageHandler_renameSmartSet)
FM_MESSAGE_HANDLER(GKVMessageHandler_setSmartSetQuery)
// Smart lists: straight to the SQL layer in one transaction, no manager.
FM_REFUSING_MESSAGE_HANDLER(GKVMessageHandler_createSmartList)
FM_REFUSING_MESSAGE_HANDLER(GKVMessageHandler_deleteSmartList)
FM_REFUSING_MESSAGE_HANDLER(GKVMessageHandler_renameSmartList)
FM_REFUSING_MESSAGE_HANDLER(GKVMessageHandler_setSmartListQuery)
// Libraries.
FM_MESSAGE_HANDLER(GKVMessageHandler_createWorkgroup)
FM_MESSAGE_HANDLER(GKVMessageHandler_renameWorkgroup)
FM_MESSAGE_HANDLER(GKVMessageHandler_deleteWorkgroup)
FM_MESSAGE_HANDLER(GKVMessageHandler_AddFontsToWorkgroup)
FM_MESSAGE_HANDLER(GKVMessageHandler_deleteFontsFromWorkgroup)

