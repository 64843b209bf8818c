#pragma once

// What the document parsers need of font records beside GlyphSealSupport:
// making a record from UTF-8 text, lookup by PostScript name, and the two
// record steps of identification-data processing (resolving a
// multiple-master instance name, post-processing for the slug). Records are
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

// Identification-data processing steps applied to each record the parsers
// build. Matching and identification processing are not part of this
// library yet: both leave the record as it is.
void ResolveMultipleMasterName(CFMutableDictionaryRef record);
void PostProcessForSlug(CFMutableDictionaryRef record);
}  // namespace ParserRecords
