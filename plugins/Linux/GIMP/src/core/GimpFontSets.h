#pragma once

// The fonts a PSD file names: the text engine writes each type layer's font
// set into the file as "/FontSet [ ... ]" holding "/Name (...)" entries whose
// strings are UTF-16 big-endian with a byte-order mark, PostScript-escaped.
// GIMP's own PSD loader keeps none of this, so the file is scanned whole.
//
// The scan is a few plain byte searches over the file read once into memory;
// a file that cannot be read gives no names. No state; any thread.

#include <string>
#include <vector>

#include "CoreFoundationLite.h"

namespace GimpFontSets
{
// The names of every font set of bytes, in file order (a name listed twice
// is returned twice). A name ends at the first ")" after "/Name (", escaped
// or not; only names that begin inside their font set are taken.
std::vector<std::string> GetFontNamesFromBytes(const std::string& bytes);
// The same for the file at path; empty when it cannot be read.
std::vector<std::string> GetDocumentFonts(const std::string& path);
// A new array (the caller releases it) of PostScriptName-only records, one
// per distinct name the file's font sets hold.
CFMutableArrayRef CreateDocumentFontRecords(const std::string& path);
}  // namespace GimpFontSets
