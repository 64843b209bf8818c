#pragma once

// What the document parsers need of font records beside GlyphSealSupport:
// making a record from UTF-8 text and lookup by PostScript name. Records are
// mutable CF dictionaries of CF strings; arrays hold them retained.
#include <cstddef>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"
#include "GlyphSealSupport.h"

namespace ParserRecords
{
// The most fonts a reader takes from one document; later ones are passed
// over. A real document names a few hundred at most; this bounds the work
// and memory of a file that names endless distinct fonts.
inline constexpr std::size_t kMaxDocumentFonts = 4096;

// A new mutable record (the caller releases it) holding PostScriptName =
// name, or an empty record for an empty name.
CFMutableDictionaryRef CreateRecordWithPostScriptName(const std::string& name);
// A new CF string of UTF-8 bytes; null when they are not valid UTF-8.
CFStringRef CreateStringFromUTF8(const std::string& text);
// The UTF-8 text of a CF string ("" for null or a non-string).
std::string UTF8Of(CFTypeRef value);
// The index of the first record of the array whose PostScriptName equals
// name exactly, or -1.
CFIndex IndexOfPostScriptName(CFArrayRef records, CFStringRef name);
// Appends to records each record of from whose PostScriptName neither
// records nor an earlier record of from has, in from's order; records
// without a name are passed over. Time linear in both counts: the names are
// indexed, not searched for.
void AppendRecordsWithNewPostScriptNames(CFArrayRef from, CFMutableArrayRef records);
// Appends a new record for each name (UTF-8) records has no record of, in
// order; empty names and invalid UTF-8 are passed over. Linear as above.
void AppendRecordsOfNewNames(const std::vector<std::string>& names, CFMutableArrayRef records);
}  // namespace ParserRecords
