#pragma once

// What every request handler of the font panel (TressoryPanelHandlers.cpp,
// TressoryPanelSmartLists.cpp) does before its own work: answer nothing
// while its guard is false, then read the message as one JSON object.
//
// PanelRequest::Read returns 0 without calling the body when the guard is
// false, the parse's error (logged) when the message is not a JSON object,
// and otherwise what the body returns. The object handed to the body lives
// until the body returns. Threads: the host's main thread, like the panel.

#include <cstdint>
#include <string>

#include "GCheck.h"
#include "TressoryPanel.h"

namespace PanelRequest
{
template <class TBody>
uint32_t Read(bool guard, const std::string& message, TBody&& body)
{
    if (!guard)
        return 0;
    TressoryPanel::Parser parser;
    TressoryPanel::Node request;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous",
            TressoryPanel::GetJSONValueFromMessage(message, request, parser));
    return body(static_cast<const TressoryPanel::Node&>(request));
}
}  // namespace PanelRequest
