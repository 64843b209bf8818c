#pragma once

// The handlers of the font actions ("moveInPlaceFontsIntoVault", "moveFonts", "setFavoriteFonts",
// "getFontConflicts", "getDatabaseSchemaVersion", "trackFontPanelClick")
// and of the maintenance actions this layer serves
// ("deleteAllTemporaryFonts", "broadcastMissingFontIDs", "getProductMode",
// "top", "manageSystemFonts", "getFontNameFromPath", "repairMissingFonts",
// "repairAllMissingFonts", "recycleAssets", "getCorruptFontsByIDs"). Each reads its keys from "msg.data" in a
// fixed order, calls one operation and replies with its code; the first
// failing read ends the handling (with kMissingParam for setFavoriteFonts
// and getFontConflicts, with the read's own code for the others).
// "trackFontPanelClick" never replies. Paths from clients must be absolute
// and canonical (no link, no "." or ".." on the way) and name a regular file
// (a folder for "repairAllMissingFonts"); anything else is kInvalidParam.
// Log lines go to "KVMessageHandler".

#include "GKVMessageHandler.h"

// One move into the vault at a time; a stopped move is answered
// "fault.taskStopped".
FM_MESSAGE_HANDLER(GKVMessageHandler_moveInPlaceFontsIntoVault)
FM_MESSAGE_HANDLER(GKVMessageHandler_moveFonts)
FM_REFUSING_MESSAGE_HANDLER(GKVMessageHandler_setFontsFavorite)
FM_REFUSING_MESSAGE_HANDLER(GKVMessageHandler_getFontConflicts)
FM_MESSAGE_HANDLER(GKVMessageHandler_getDatabaseSchemaVersion)

FM_MESSAGE_HANDLER(GKVMessageHandler_deleteAllTemporaryFonts)
FM_MESSAGE_HANDLER(GKVMessageHandler_broadcastMissingFontIDs)
FM_MESSAGE_HANDLER(GKVMessageHandler_GetProductMode)
FM_MESSAGE_HANDLER(GKVMessageHandler_Top)
FM_MESSAGE_HANDLER(GKVMessageHandler_manageSystemFonts)
FM_MESSAGE_HANDLER(GKVMessageHandler_getFontNameFromPath)
FM_MESSAGE_HANDLER(GKVMessageHandler_repairMissingFonts)
FM_MESSAGE_HANDLER(GKVMessageHandler_repairAllMissingFonts)
FM_MESSAGE_HANDLER(GKVMessageHandler_recycleAssets)
FM_REFUSING_MESSAGE_HANDLER(GKVMessageHandler_getCorruptFontsFromIDs)


// The host font panel waits for nothing: no reply on any path.
class GKVMessageHandler_trackFontPanelClick : public GKVMessageHandlerImpl<GKVMessageHandler_trackFontPanelClick>
{
public:
    TUInt32 HandleMessage(const GKVMessage& msg) override;
    bool SendsReply() const override { return false; }
};
