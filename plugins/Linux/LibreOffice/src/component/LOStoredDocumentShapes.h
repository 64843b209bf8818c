#pragma once

// The shapes' sizes a presentation's or drawing's file stores
// (LOStoredShapes.h), read from the file the document was opened from: an
// OpenDocument package's styles.xml and content.xml, a flat document's
// file, or a PowerPoint file's slides. soffice keeps none of them once the
// import laid the text out; the file is read as it lies on disk, never
// written.
//
// Threads: the caller's, under the adapter lock, as LODocumentModel.

#include <com/sun/star/frame/XModel.hpp>

#include "LOStoredShapes.h"

#include <string>

namespace LOStoredDocumentShapes
{
// Each takes the name of the filter the document was loaded with
// (LODocumentModel::GetFilterName), read once by the caller for the opening.

// What the document's file stores (an untitled document's made from a
// template, the template's); nothing for a file of another kind, one that
// cannot be read, or a document of no file.
LOStoredShapes Read(const css::uno::Reference<css::frame::XModel>& model, const std::string& filter);
// Whether the document was loaded from a PowerPoint file (a deck, slide
// show, template or macro deck).
bool IsPowerPoint(const std::string& filter);
}  // namespace LOStoredDocumentShapes
