#pragma once

// What the document parsers need of font records beside GlyphSealSupport:
// making a record from UTF-8 text and lookup by PostScript name. Records are
// mutable CF dictionaries of CF strings; arrays hold them retained.
#include <string>

#include "CoreFoundationLite.h"
#include "GlyphSealSupport.h"

namespace ParserRecords
{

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
}  // namespace ParserRecords
