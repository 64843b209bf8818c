#pragma once

// The handlers of the attribute actions: custom keywords, foundries,
// classifications and styles (add, edit, delete) and their relations to
// fonts (add, remove, assign, revert). Each reads its keys from "msg.data"
// in a fixed order (the first failing read is the reply, and nothing is
// called), calls one operation of the attribute or font manager and replies
// with its code; add actions also reply "ID", the row that holds the value
// (0 unless the manager set it). The libraries a client names beside the
// ids ("WorkgroupID") are never read: the managers check the libraries of
// the ids themselves. Log lines go to "KVMessageHandler".

#include "GKVMessageHandler.h"

// Keywords.
FM_MESSAGE_HANDLER(GKVMessageHandler_addKeyword)
FM_MESSAGE_HANDLER(GKVMessageHandler_editKeyword)
FM_MESSAGE_HANDLER(GKVMessageHandler_deleteKeywords)
FM_MESSAGE_HANDLER(GKVMessageHandler_addKeywordsToFont)
FM_MESSAGE_HANDLER(GKVMessageHandler_removeKeywordsFromFont)

// Foundries and classifications.
FM_MESSAGE_HANDLER(GKVMessageHandler_addCustomFoundry)
FM_MESSAGE_HANDLER(GKVMessageHandler_EditCustomFoundry)
FM_MESSAGE_HANDLER(GKVMessageHandler_deleteCustomFoundries)
FM_MESSAGE_HANDLER(GKVMessageHandler_assignFoundryToFont)
FM_MESSAGE_HANDLER(GKVMessageHandler_revertToScannedFoundry)
FM_MESSAGE_HANDLER(GKVMessageHandler_addCustomClassification)
FM_MESSAGE_HANDLER(GKVMessageHandler_EditCustomClassification)
FM_MESSAGE_HANDLER(GKVMessageHandler_deleteCustomClassifications)
FM_MESSAGE_HANDLER(GKVMessageHandler_assignClassificationToFont)
FM_MESSAGE_HANDLER(GKVMessageHandler_revertToScannedClassification)

// Styles.
FM_MESSAGE_HANDLER(GKVMessageHandler_addCustomStyle)
FM_MESSAGE_HANDLER(GKVMessageHandler_editCustomStyle)
FM_MESSAGE_HANDLER(GKVMessageHandler_deleteCustomStyles)
FM_MESSAGE_HANDLER(GKVMessageHandler_addStylesToFont)
FM_MESSAGE_HANDLER(GKVMessageHandler_removeStylesFromFont)
FM_MESSAGE_HANDLER(GKVMessageHandler_revertToScannedStyles)

