#pragma once

// The request patterns the attribute handlers share: which keys each kind
// of action reads, in which order, and which manager operation it calls.

#include <string>
#include <vector>

#include "GKVMessageHandler.h"
#include "GOrchidraAttributeManager.h"
#include "GOrchidraFontManager.h"

namespace GAttributeHandlerPatterns
{
typedef std::vector<TUInt32> TIds;
typedef TUInt32 (GOrchidraAttributeManager::*TAdd)(const std::string&, TUInt32&);
typedef TUInt32 (GOrchidraAttributeManager::*TEdit)(TUInt32, const std::string&);
typedef TUInt32 (GOrchidraAttributeManager::*TDelete)(const TIds&);
typedef TUInt32 (GOrchidraFontManager::*TRelate)(const TIds&, const TIds&);
typedef TUInt32 (GOrchidraFontManager::*TAssign)(TUInt32, const TIds&);
typedef TUInt32 (GOrchidraFontManager::*TRevert)(const TIds&);

// "value"; replies "ID".
TUInt32 HandleAdd(GKVMessageHandler& handler, const GKVMessage& msg, TAdd add);
// The ids the patterns below read were checked before they run (the
// agent's table of request id fields).
// "value", then "ID".
TUInt32 HandleEdit(GKVMessageHandler& handler, const GKVMessage& msg, TEdit edit);
// "IDs".
TUInt32 HandleDelete(GKVMessageHandler& handler, const GKVMessage& msg, TDelete remove);
// "IDs", then "fontIDs".
TUInt32 HandleRelate(GKVMessageHandler& handler, const GKVMessage& msg, TRelate relate);
// "fontIDs", then the attribute id under idKey.
TUInt32 HandleAssign(GKVMessageHandler& handler, const GKVMessage& msg, const std::string& idKey, TAssign assign);
// "fontIDs".
TUInt32 HandleRevert(GKVMessageHandler& handler, const GKVMessage& msg, TRevert revert);
}  // namespace GAttributeHandlerPatterns
