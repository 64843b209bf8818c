#pragma once

// Impress's and Draw's text laid out again once the faces it names are
// soffice's. soffice lays a shape's text out when it imports the shape: a
// box that grows with its text takes its size from the substitute face then,
// and keeps it when the real face arrives later in the opening; nothing in
// soffice lays that text out again. Setting one of the shape's text
// attributes to the value it has makes soffice format the text afresh and
// fit the box to it, as an edit of the text would.
//
// The document is outside input: at most kMaxShapes shapes are visited,
// groups to kMaxDepth. The document's modified state is kept.
//
// Threads: the caller's, under the adapter lock, as LODocumentModel.

#include <com/sun/star/frame/XModel.hpp>

namespace LODrawTextLayout
{
// A long presentation holds some thousands of shapes.
constexpr int kMaxShapes = 100000;
constexpr int kMaxDepth = 16;

// Has soffice lay out again the text of every shape of the document's master
// pages and pages (a presentation's or a drawing's; other documents are left
// alone). The count of shapes laid out again.
int LayOutAgain(const css::uno::Reference<css::frame::XModel>& model);
}  // namespace LODrawTextLayout
