#pragma once

// The message handlers of the asset store: making a face's files available
// ("acquireFontFaceAssets") and exporting fonts, sets and smart sets to a
// folder ("exportFonts"). Each runs on its message's task thread, reads its
// keys in a fixed order and sends exactly one reply.

#include "GKVMessageHandler.h"

FM_MESSAGE_HANDLER(GKVMessageHandler_acquireFontFaceAssets)

// Its faults, a refused request's included, are "fault.invalidData" with
// what went wrong in words.
class GKVMessageHandler_ExportFonts : public GKVMessageHandlerImpl<GKVMessageHandler_ExportFonts>
{
public:
    TUInt32 HandleMessage(const GKVMessage& msg) override;
    void RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence) override;
};
