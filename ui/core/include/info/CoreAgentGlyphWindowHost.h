#pragma once

// The glyph windows' host in the application: library memberships through
// the agent bridge, activation requests through the main window's command
// (handed in, since the main window lies below and owns the command).
// Main thread only.

#include <functional>
#include <memory>

#include "GlyphWindowController.h"

class CoreAgentController;

class CoreAgentGlyphWindowHost : public IGlyphWindowHost
{
public:
    typedef std::function<void(const std::vector<std::shared_ptr<FontProxy>>&, TSInt32)> FActivate;

    CoreAgentGlyphWindowHost(const std::shared_ptr<CoreAgentController>& bridge, FActivate activate);

    // None when the bridge answers with an error.
    std::optional<std::vector<TUInt32>> workgroupIDsOfFont(TUInt32 fontID) override;
    void activateSelectedFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode) override;

private:
    std::weak_ptr<CoreAgentController> mBridge;
    FActivate mActivate;
};
