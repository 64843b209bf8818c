#pragma once

// What the GIMP adapter asks of the plug-in core for one document: activate
// the fonts a file names before GIMP reads it, activate the fonts an open
// image's text layers use, close a document's fonts, and make the
// identification records written into saved files. Every document is known
// to the core by its identifier (a UUID made when the adapter first meets
// it). Main loop of the resident extension only.

#include <cstdint>
#include <string>

#include "CoreFoundationLite.h"

namespace GimpActivation
{
// The identifier for a new document.
std::string NewDocumentIdentifier();
// Reads the fonts the file names (its XMP font list and identification
// record, the names in its body when it has no record, the files it
// places, its parsers' fonts), matches and activates them under
// identifier; the records activated go to *outActivated (new, the caller
// releases it) when given. The number activated.
int32_t ActivateFileFonts(const std::string& path, const std::string& identifier, CFArrayRef* outActivated);
// Matches and activates font records (PostScript names) under identifier;
// the number activated. *outCanExport, when given, receives whether the
// matched fonts may be collected for output.
int32_t ActivateFonts(CFArrayRef fonts, const std::string& identifier, bool* outCanExport);
// Releases the fonts opened under identifier; with deactivate, those no
// other document holds are deactivated.
void CloseDocumentFonts(const std::string& identifier, bool deactivate);
// The identification records of fonts (new, the caller releases it; null
// when none can be made), for a document's record.
CFMutableArrayRef CreateIdentificationRecords(CFArrayRef fonts);
// The records' XML property-list text; empty for none.
std::string CreateRecordText(CFArrayRef records);
// Writes records as the file's identification record; null asks the XMP
// writer to drop it, which that writer never puts into the file. Nothing
// for a file that may not carry one (PSB files among them).
uint32_t WriteFileRecord(const std::string& path, CFArrayRef records);
}  // namespace GimpActivation
