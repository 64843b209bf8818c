#pragma once

// Impress's and Draw's text laid out again once the faces it names are
// soffice's. soffice lays a shape's text out when it imports the shape: a
// box that grows with its text takes its size from the substitute face then,
// and keeps it when the real face arrives later in the opening; nothing in
// soffice lays that text out again. Setting one of the shape's text
// attributes makes soffice format the text afresh and fit the box to it, as
// an edit of the text would; the attribute is then put back as it was (a
// value the shape took from its style or the defaults is cleared from the
// shape again), so that a save writes what it would have written and the
// shape still follows its style's later changes. Only the shapes whose text
// names a family the opening gave soffice are touched: the others were laid
// out in their own faces already. A table measures its rows' text as the
// document's outliner was left by the text laid out before it: each is laid
// out with the outliner set as the import had it there (LODrawOutliner.h),
// the pages walked in the import's order (a PowerPoint file's masters each
// with its first slide).
//
// The document is outside input: at most kMaxShapes shapes are visited,
// groups to kMaxDepth, and at most kMaxPortions text portions a shape are
// read. The document's modified state is kept.
//
// Threads: the caller's, under the adapter lock, as LODocumentModel.

#include <com/sun/star/frame/XModel.hpp>

#include "LOStoredShapes.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace LODrawTextLayout
{
// A long presentation holds some thousands of shapes.
constexpr int kMaxShapes = 100000;
constexpr int kMaxDepth = 16;
// A shape's text of some pages; a shape of more portions is laid out again
// when any of the first names a given family.
constexpr int kMaxPortions = 10000;

// A table's rows keep the heights the import gave them: a row whose text the
// substitute face made taller than the document's height for it is stored
// at that taller height, and a row never shrinks below its stored height.
// The file's own sizes (LOStoredShapes.h) give each row its height again, and
// an upright custom shape that grows with its text its size (a turned one
// grows on from where soffice left it), before soffice fits them to their
// text in the face it has now, as its import fits them. Where the file
// gives none (a format not read, a page whose shapes do not match the
// file's, a table of other rows than the file's: a cell over whole rows
// makes them one), the rows of a table whose text names a family soffice
// lacks are read before the opening gives soffice faces: which rows hold no
// more than their text's height; the other rows hold a height of the
// document's own.
struct STableRows
{
    std::vector<std::pair<css::uno::Reference<css::uno::XInterface>, std::vector<bool>>> tables;
    // The file's sizes, once read (only for a document whose text needs them).
    std::shared_ptr<const LOStoredShapes> stored;
};
// filter: the name of the filter the document was loaded with
// (LODocumentModel::GetFilterName), read once for the opening.
STableRows RememberTableRows(const css::uno::Reference<css::frame::XModel>& model, const std::string& filter);

// Has soffice lay out again the text of every shape of the document's master
// pages, pages and notes pages (a presentation's or a drawing's; other
// documents are left alone) whose text names one of the families (as soffice
// names them, compared without regard to case), and of the cells of its
// tables, whose rows take their stored heights again, or, where the file
// gives none, those that held their text's height take the height of their
// text again. The count of shapes laid out again.
int LayOutAgain(const css::uno::Reference<css::frame::XModel>& model, const std::string& filter,
                const std::set<std::string>& families, const STableRows& rows = {});
}  // namespace LODrawTextLayout
