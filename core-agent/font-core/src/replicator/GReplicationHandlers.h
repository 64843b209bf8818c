#pragma once

// The agent's handlers of the replication actions: start a font-server or
// web-font replication now (on the message's task thread, answered when it
// ends), ask whether one runs and in which mode, and switch the Google web
// fonts on or off. Each reads its keys from "msg.data" (stopping at the
// first that cannot be read), calls one manager and sends one reply made
// from the result; the status queries always answer "success.ok".

#include "GKVMessageHandler.h"

FM_MESSAGE_HANDLER(GKVMessageHandler_replicateFontsFromTressoryServer)
FM_MESSAGE_HANDLER(GKVMessageHandler_GetIsReplicationRunning)
FM_MESSAGE_HANDLER(GKVMessageHandler_GetCurrentReplicationMode)
FM_MESSAGE_HANDLER(GKVMessageHandler_ReplicateWebFontData)
FM_MESSAGE_HANDLER(GKVMessageHandler_enableGoogleWebFonts)
