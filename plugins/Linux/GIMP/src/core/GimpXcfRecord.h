#pragma once

// The identification record an XCF file carries: the text of the image
// parasite the extension attaches (XCF has no XMP packet), read from the
// file itself so that its fonts are activated before GIMP reads the file
// and renders its text layers.
//
// The file is untrusted: every length is checked against the file's size
// and the named limits before it is used, and a file that is not XCF, is
// cut short or lies about a length gives an empty text. Any thread; no
// state.

#include <cstddef>
#include <string>

namespace GimpXcfRecord
{
// The text of the image parasite of that name; empty when the file has
// none, cannot be read, or its text is longer than maxBytes.
std::string ReadImageParasite(const std::string& path, const std::string& parasiteName, std::size_t maxBytes);
}  // namespace GimpXcfRecord
