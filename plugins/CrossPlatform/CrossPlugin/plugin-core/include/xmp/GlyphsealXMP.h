#pragma once

// The slug: the program's font-identification record in a document's XMP
// packet, one structure per font in the bag "slug" of the program's own
// namespace (GlyphsealXMPNamespace.h), its fields named by record keys. Also
// read: the legacy slug (one property holding the records as an XML
// property list) and the paged-text "Fonts" list that Adobe applications
// write. The toolkit is exempi: the smart file handler first, then packet
// scanning; fields are addressed by path text ("slug[3]/CorvantaGlyphSeal:
// Family") and counts found by walking the items.
//
// Writing. Where the file's handler allows it the document is written safely
// (a new file renamed over the old, XMP_CLOSE_SAFEUPDATE), else in place;
// the file's mode and modification date are restored either way. A file
// only packet scanning takes is not written when it is a zip container
// (ODF, OOXML, IDML): its packets sit in members whose checksums an in-place
// rewrite would break; the writer then answers kUnknownError and leaves it.
// When records stop fitting in a packet, those that fitted are written and
// the answer is GFileSystem::kDiskFull.
//
// Readers never throw and answer 0 or -1. The toolkit is initialised once
// (InitializeGlyphsealXMP) before any other call; the functions keep no
// state of their own and may run on one thread at a time per file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CoreFoundationLite.h"

typedef struct _Xmp* XmpPtr;
typedef struct _XmpFile* XmpFilePtr;

int InitializeGlyphsealXMP();
void TerminateGlyphsealXMP();

// Slug records into *slug (made when null) and paged-text records into
// pagedFonts (an existing mutable array); either may be null. 0 or -1.
int ReadAllXMPFontDataFromFile(const std::string& path, CFMutableArrayRef* slug, CFMutableArrayRef pagedFonts);
// The longest XMP packet handed to exempi from a document's own bytes;
// packets with a thumbnail run to some hundred KiB.
inline constexpr std::size_t kMaxXMPPacketBytes = std::size_t{4} << 20;
// The same from a packet's text, as a reader of the document found it (an
// SVG's metadata, whose whole file exempi's SVG handler would otherwise
// parse): -1 for a packet that does not parse or is longer than
// kMaxXMPPacketBytes.
int ReadAllXMPFontDataFromPacket(const std::string& packet, CFMutableArrayRef* slug, CFMutableArrayRef pagedFonts);
int ReadXMPGlyphSealSlugFromFile(const std::string& path, CFMutableArrayRef* slug);
int ReadAdobeXMPFontDataFromFile(const std::string& path, CFMutableArrayRef pagedFonts);
// Both read and merged by PostScript name into records; the slug read's
// result.
int ReadAllXMPFontDataFromFile(const std::string& path, CFMutableArrayRef records);

int GetXMPProperties(XmpPtr xmp, CFMutableArrayRef* slug);
int GetAdobeXMPFontData(XmpPtr xmp, CFMutableArrayRef pagedFonts);
// 0 when the property existed and was stored under key, else -1.
int AddAdobeFontDataToDictionary(XmpPtr xmp, const std::string& propertyPath, CFStringRef key,
                                 CFMutableDictionaryRef record);

// Puts the slug of records (none: only removes the old slug) into xmp and
// the open file. 0, kUnknownError (an empty array) or kDiskFull.
std::uint32_t SetXMPProperties(CFArrayRef records, XmpFilePtr file, XmpPtr xmp);
// Writes the slug of records (none: removes it) into the file at path.
std::uint32_t WriteXMPGlyphSealSlugToFile(const std::string& path, CFArrayRef records);

// Whether the slug may be written into this file under the running host.
bool IsXMPAllowedInThisFile(const std::string& path, bool flag);
void replaceAll(std::string& text, const std::string& search, const std::string& replacement);
