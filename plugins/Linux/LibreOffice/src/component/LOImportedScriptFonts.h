#pragma once

// soffice's Excel importers (XLSX, XLS) give a cell's one font to its Asian
// and complex-script text only where, at the import, that font has glyphs
// for those scripts: a font that is not active yet (a face of the vault the
// adapter activates once the document is read) gets the document's default
// fonts for those scripts, and a Chinese or Hebrew cell is drawn without it.
// Once the document's faces are active, the same test is made again and the
// cells' formats are given what the import would have given them; nothing
// else changes, the change is not undoable and the modified state stays.
//
// Threads: the caller's, under the adapter lock and soffice's SolarMutex,
// after the activation made the faces soffice's.

#include <com/sun/star/frame/XModel.hpp>

#include <string>

namespace LOImportedScriptFonts
{
// Whether the document was read by one of those importers (filter: the name
// of the filter it was loaded with, LODocumentModel::GetFilterName).
bool ChoseScriptFontsByGlyphs(const css::uno::Reference<css::frame::XModel>& model, const std::string& filter);

// Makes each content cell format's font its Asian and complex-script font
// where soffice now finds glyphs of those scripts in it; the number of
// formats changed. Does nothing for a document of another importer.
int Reapply(const css::uno::Reference<css::frame::XModel>& model, const std::string& filter);
}  // namespace LOImportedScriptFonts
