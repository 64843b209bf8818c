#pragma once

// The responder: turns soffice's document events (through the event table)
// into the new, open, save, save-a-copy and close handling of the tracked
// documents (DocumentElement, TRLibreOfficePluginGlobals).
//
// Threads: every entry runs under the adapter lock (LOAdapter), on the
// thread of the document call or on soffice's main thread.

#include <com/sun/star/frame/XModel.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "LOEventTable.h"
#include "SDocumentRef.h"

namespace TressoryResponder
{
// One document event of soffice: the signals of the event table, in turn.
void RespondToEvent(const std::string& eventName, const css::uno::Reference<css::frame::XModel>& model);
void Respond(EResponderSignal signal, const SDocumentRef& ref);
// At soffice's detection of the file of path, before its read, on a thread
// holding soffice's SolarMutex: what was opened before the import of another
// file the calling thread loaded, and that never opened, goes (its load
// failed or was given up).
void BeforeDetection(const std::string& path);
// At the error of a load whose import failed, on a thread holding soffice's
// SolarMutex: what was opened under identifier before the import goes, if
// no document has taken it over.
void AfterFailedImport(const std::string& identifier);
// Before soffice imports the file of path, on a thread holding soffice's
// SolarMutex (VCL's font list is given faces only under it): opens the
// library's faces of the families the file names, regular and in the styles
// it names, and gives them to soffice, so that the import lays the text out
// in them; the document's opening takes them over. The identifier of what
// was opened for the file (also when an earlier detection opened it), or
// empty when nothing was.
std::string BeforeImport(const std::string& path, const std::vector<std::string>& families,
                         const std::set<std::string>& styles);
// Closes what was opened before an import whose document never opened.
void ReleaseEarlyOpenings();
// The open-time activation pass; also the check-document's-fonts command.
void DuringOpenDocument(const css::uno::Reference<css::frame::XModel>& model, int32_t& seed);
}  // namespace TressoryResponder
