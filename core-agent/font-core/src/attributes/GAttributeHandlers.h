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

#define FM_ATTRIBUTE_HANDLER(Class)                               \
    class Class : public GKVMessageHandlerImpl<Class>             \
    {                                                             \
    public:                                                       \
        TUInt32 HandleMessage(const GKVMessage& msg) override;    \
    };

// Keywords.
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_addKeyword)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_editKeyword)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_deleteKeywords)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_addKeywordsToFont)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_removeKeywordsFromFont)

// Foundries and classifications.
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_addCustomFoundry)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_EditCustomFoundry)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_deleteCustomFoundries)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_assignFoundryToFont)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_revertToScannedFoundry)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_addCustomClassification)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_EditCustomClassification)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_deleteCustomClassifications)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_assignClassificationToFont)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_revertToScannedClassification)

// Styles.
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_addCustomStyle)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_editCustomStyle)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_deleteCustomStyles)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_addStylesToFont)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_removeStylesFromFont)
FM_ATTRIBUTE_HANDLER(GKVMessageHandler_revertToScannedStyles)

#undef FM_ATTRIBUTE_HANDLER
