#pragma once

// What the adapter reads from and writes to a document model (Writer, Calc,
// Impress, Draw): its file, the fonts its texts use, its linked graphics, its
// user-defined properties and its modified state. Every call catches UNO's
// exceptions and answers as if the thing asked for were absent.
//
// Threads: the caller's, under the adapter lock; the model's own calls take
// soffice's SolarMutex.

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "LOUsedFontList.h"

namespace LODocumentModel
{
// The file of the document (its URL as a path), or empty when it has none.
std::string GetPath(const css::uno::Reference<css::frame::XModel>& model);
// The document's name: its file's name, or its title while unsaved.
std::string GetName(const css::uno::Reference<css::frame::XModel>& model);

using SUsedFont = LOUsedFont;
// The distinct fonts of every text the document draws, in the order first
// met (LODocumentFontCollector.h says which and in what order).
std::vector<SUsedFont> GetUsedFonts(const css::uno::Reference<css::frame::XModel>& model);

// The graphics of a document relinked to files found beside it: each
// graphic's object (its Writer frame, its drawing's shape), and the file
// found. The caller keeps it for the document, so that every walk of the
// document's links relinks a graphic once: a walk reads Writer's links from
// the document's package, which still names the file missing.
using SRelinkedFiles = std::map<css::uno::Reference<css::uno::XInterface>, std::string>;

// The files of the linked graphics, in document order, found without soffice
// loading one: Writer's from the references its OpenDocument's own XML
// gives (styles.xml and content.xml of its package, or its flat file), a
// drawing's (Draw, Impress, Calc) from each shape's graphic on every page,
// master, notes page and sheet, groups within. A file that is missing (or no
// regular file) is looked for by its name in the document's folder and,
// when found there, the graphic is relinked to it once (noted in relinked),
// as a link soffice reads when it draws the graphic (LOGraphicLink.h), not
// at once. Each graphic is known by its object, never by its name: a
// graphic that cannot be told apart from the document's others keeps its
// link, and one whose link is present is never touched. Only the paths are
// given: the caller opens them, as the files of a document's author.
std::vector<std::string> GetLinkedGraphicPaths(const css::uno::Reference<css::frame::XModel>& model,
                                               SRelinkedFiles& relinked);

// The name of the filter the document was loaded with, or empty.
std::string GetFilterName(const css::uno::Reference<css::frame::XModel>& model);

// The user-defined property's text, or none when the document has none.
std::optional<std::string> GetUserProperty(const css::uno::Reference<css::frame::XModel>& model, const char* name);
// Sets the property (text), or removes it (none).
void SetUserProperty(const css::uno::Reference<css::frame::XModel>& model, const char* name,
                     const std::optional<std::string>& text);

bool IsModified(const css::uno::Reference<css::frame::XModel>& model);
void SetModified(const css::uno::Reference<css::frame::XModel>& model, bool modified);

// The document of the active frame, or null.
css::uno::Reference<css::frame::XModel> GetFrontDocument(
    const css::uno::Reference<css::uno::XComponentContext>& context);
}  // namespace LODocumentModel
