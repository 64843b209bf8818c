#pragma once

// The panel's key constants and the two readers the panel's rules need
// beyond GJSONUtils: integers are taken by their low 32 bits, whatever their
// range (the panel writes ids as unsigned and may send -1), and a list of ids
// must hold integers only. Failures are check lines under "Miscellaneous":
// kNotFound for a missing key, kError for another kind.

#include <cstdint>
#include <string>
#include <vector>

#include "RestfulMapperJson.h"

namespace PanelKeys
{
#define PANEL_KEY(constant, literal) inline const std::string constant = literal;
#include "PanelKeys.def"
#undef PANEL_KEY
}  // namespace PanelKeys

namespace PanelJSON
{
uint32_t GetLow32ForKey(const restful_mapper::Json::Node& object, const std::string& key, uint32_t& out);
uint32_t GetIDsForKey(const restful_mapper::Json::Node& object, const std::string& key, std::vector<uint32_t>& out);
}  // namespace PanelJSON
