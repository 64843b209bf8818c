#pragma once

// Tells which of Writer's graphic objects each graphic frame of an
// OpenDocument's XML became, by its place, not its name. Writer makes its
// frames in the order the XML gives them (styles.xml's headers and footers,
// then content.xml's text), and keeps each frame's name unless the name is
// empty or an earlier frame holds it: then it makes one up ("Image2"). So
// names repeat in the XML but not in the document, and a frame's name can
// be another frame's in the document. A place is trusted only where the
// order checks out: as many graphics as objects, and each frame Writer
// must have left its name holding it. Otherwise a frame is told by its name
// only when no name was made up (every frame named, no name twice, every
// object bearing one of them); else it is not told at all, and its link is
// left as it stands.
//
// Threads: any.

#include <string>
#include <vector>

#include "LOPackageLinks.h"

namespace LOWriterFrameMatch
{
// For each of frames (the XML's, in its order), the index in objectNames
// (Writer's graphic objects' names, in the order Writer made them) of the
// object it became; -1 for a frame that made none (a text box, a group's
// picture) or that cannot be told.
std::vector<int> Match(const std::vector<LOPackageFrame>& frames, const std::vector<std::string>& objectNames);
}  // namespace LOWriterFrameMatch
