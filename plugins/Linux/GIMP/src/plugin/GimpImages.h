#pragma once

// What GIMP tells of one of its images: the state the extension's poll
// follows, read by the poll and by the font check's own process alike.

#include <cstdint>
#include <string>
#include <vector>

#include "GimpDocumentPoll.h"

namespace GimpImages
{
// The image's state now. before is the state last seen, or null for an
// image not seen yet: its path is read again only when it is new or was
// saved since (dirty turned clean), its text layers' fonts when it is new,
// saved or dirty.
SGimpImageState ReadState(int32_t image, const SGimpImageState* before);
// The font descriptions of the image's text layers, group children
// included.
std::vector<std::string> TextLayerDescriptions(int32_t image);
}  // namespace GimpImages
