#pragma once

// What an XCF file tells of its fonts, read from the file itself so that
// they are activated before GIMP reads the file and renders its text
// layers: the identification record, the text of the image parasite the
// extension attaches (XCF has no XMP packet), and the fonts its text layers
// name (the text parasite GIMP keeps with each text layer).
//
// The file is untrusted: every length is checked against the file's size
// and the named limits before it is used, and a file that is not XCF, is
// cut short or lies about a length gives an empty text. Any thread; no
// state.

#include <cstddef>
#include <string>
#include <vector>

namespace GimpXcfRecord
{
// The text of the image parasite of that name; empty when the file has
// none, cannot be read, or its text is longer than maxBytes.
std::string ReadImageParasite(const std::string& path, const std::string& parasiteName, std::size_t maxBytes);
// The Pango font descriptions the file's text layers name, group children
// included: each layer's font, then those of its markup's spans; none when
// the file cannot be read.
std::vector<std::string> ReadTextLayerFonts(const std::string& path);
}  // namespace GimpXcfRecord
