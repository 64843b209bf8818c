#pragma once

// Collects the fonts every text of a Writer, Calc, Impress or Draw document
// draws, as LODocumentModel::GetUsedFonts hands them on: Writer's body, its
// tables, frames and shapes, then every page style's headers and footers,
// the footnotes and endnotes with their numbers, and the lists' labels;
// Calc's shapes and charts, then every sheet's cells (their formats, rich
// text within) and its page style's headers and footers; Impress's and
// Draw's slides, then their masters and notes pages, tables and charts
// included. What earlier versions read comes first, in the same order, so
// that a document's count and record start as before.
//
// A document is outside input: every part is read once, each kind of part
// up to a cap (named below) and the whole within LOUsedFontList's cap on
// fonts, in time linear in the parts read. A part that throws is left out
// and logged; the others are still read.
//
// Threads: the caller's, under the adapter lock, as LODocumentModel.

#include <com/sun/star/frame/XModel.hpp>

#include <vector>

#include "LOUsedFontList.h"

namespace LODocumentFontCollector
{
std::vector<LOUsedFont> Collect(const css::uno::Reference<css::frame::XModel>& model);
}
