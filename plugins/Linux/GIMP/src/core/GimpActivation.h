#pragma once

// What the GIMP adapter asks of the plug-in core for one document: read the
// fonts a file names before GIMP reads it, match fonts against the library
// and open the matches for a tracked document through the core's activation
// tracker (which counts, per font, the documents holding it: a font two
// images use stays active until both close), and write or remove the
// identification records of saved files. Every GIMP image is one of the
// core's tracked documents, its host handle the image id. Main loop of the
// resident extension only.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"

class OneTrackedDocument;

namespace GimpActivation
{
// The persistent image parasite that carries an XCF file's identification
// record: XCF has no XMP packet.
inline constexpr const char* kRecordParasite = "corvanta-glyphseal";

// The fonts the file names (its XMP font list and identification record, an
// XCF file's record parasite, else the faces its text layers name, the
// library faces a plain SVG's text asks for, the names in its body when it
// has no record, the files it places and their parsers' fonts); a new array
// the caller releases. An SVG past the bounds of GimpXmlBounds.h names none.
CFMutableArrayRef CreateFileFontRecords(const std::string& path);
// The PostScript names of the faces text-layer font descriptions name, in
// the process's fontconfig view as it is, else in the current library.
std::set<std::string> PostScriptNamesOf(const std::vector<std::string>& descriptions);
// Tracks a new document under path with a new identifier and handle; the
// list keeps it even where the core would merge it into a document of the
// same path (GIMP holds several images of one file, and any number of new
// images without one). The list owns it.
OneTrackedDocument* TrackDocument(const std::string& path, int64_t handle);
// The tracked document of a file a loader activated for that no image has
// taken yet (handle 0), or null.
OneTrackedDocument* FindPendingDocument(const std::string& path);
// Matches fonts (font records) against the current library and opens the
// matches for document; the library records activated are appended to
// activated when given. Stores on the document its can-export flag, its
// unresolved and its non-compliant fonts. The number activated; 0 when
// auto-activation is not ready.
int32_t ActivateFonts(CFArrayRef fonts, OneTrackedDocument* document, CFMutableArrayRef activated);
// Closes the document's fonts (deactivating those no other document holds
// when the preferences say so) and forgets it.
void CloseDocument(OneTrackedDocument* document);
// The identification records of fonts (new, the caller releases it; null
// when none can be made), for a document's record.
CFMutableArrayRef CreateIdentificationRecords(CFArrayRef fonts);
// The records' XML property-list text; empty for none.
std::string CreateRecordText(CFArrayRef records);
// Writes records as the file's identification record; null removes the
// record the file carries. Nothing for a file that may not carry one (PSB
// files among them).
uint32_t WriteFileRecord(const std::string& path, CFArrayRef records);
}  // namespace GimpActivation
