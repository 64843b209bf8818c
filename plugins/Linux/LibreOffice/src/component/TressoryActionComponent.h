#pragma once

// The plug-in's menu commands: the state of each for the front document
// (from the rules in LOMenuRules) and what each does, on the front document
// or the agent.
//
// Threads: everything under the adapter lock.

#include <com/sun/star/frame/XModel.hpp>

#include <cstdint>

#include "LOMenuRules.h"

namespace TressoryActionComponent
{
// The state of one action for the front document (may be null).
SActionState UpdateActionState(int32_t actionID, const css::uno::Reference<css::frame::XModel>& frontDocument);
void DoAction(int32_t actionID, const css::uno::Reference<css::frame::XModel>& frontDocument);
void DoCollectFonts(const css::uno::Reference<css::frame::XModel>& frontDocument);
void DoMakeDocumentSet(const css::uno::Reference<css::frame::XModel>& frontDocument);
}  // namespace TressoryActionComponent
