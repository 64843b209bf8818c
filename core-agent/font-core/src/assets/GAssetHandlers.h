#pragma once

// The message handlers of the asset store: making a face's files available
// ("acquireFontFaceAssets") and exporting fonts, sets and smart sets to a
// folder ("exportFonts"). Each runs on its message's task thread, reads its
// keys in a fixed order and sends exactly one reply.

#include "GKVMessageHandler.h"

FM_MESSAGE_HANDLER(GKVMessageHandler_acquireFontFaceAssets)

FM_MESSAGE_HANDLER(GKVMessageHandler_ExportFonts)
