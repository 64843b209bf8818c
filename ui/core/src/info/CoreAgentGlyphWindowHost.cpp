/*
 * Answers a glyph window's question about a font's workgroups through a weakly held
 * CoreAgentController, and hands activation requests to the callback given at construction.
 */
#include "CoreAgentGlyphWindowHost.h"

#include "CoreAgentController.h"

CoreAgentGlyphWindowHost::CoreAgentGlyphWindowHost(const std::shared_ptr<CoreAgentController>& bridge,
                                                   FActivate activate)
    : mBridge(bridge), mActivate(std::move(activate))
{
}

std::optional<std::vector<TUInt32>> CoreAgentGlyphWindowHost::workgroupIDsOfFont(TUInt32 fontID)
{
    std::shared_ptr<CoreAgentController> bridge = mBridge.lock();
    // nullopt means the answer is unknown, because the bridge is gone or the query failed; an
    // empty vector means the query succeeded but no row carried a workgroup ID.
    if (!bridge)
        return std::nullopt;
    CoreAgentController::TError error;
    std::optional<std::vector<GDictionaryPtr>> rows = bridge->getFontWorkgroupMembershipInfo(fontID, false, &error);
    if (!rows)
        return std::nullopt;
    std::vector<TUInt32> ids;
    for (const GDictionaryPtr& row : *rows)
        if (row && row->Get(CoreAgentController::kKeyWorkgroupID) != nullptr)
            ids.push_back(row->GetUInt32(CoreAgentController::kKeyWorkgroupID));
    return ids;
}

void CoreAgentGlyphWindowHost::activateSelectedFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode)
{
    if (mActivate)
        mActivate(fonts, mode);
}
