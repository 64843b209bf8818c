#pragma once

// A graphic that links a file without soffice reading it, for relinking a
// document's graphic to a file found elsewhere. soffice's import makes each
// linked graphic of a document so (vcl's Graphic of a GraphicExternalLink,
// its origin the file): the file is read only when the graphic is drawn or
// its data asked for, and a frame or shape given such a graphic links its
// origin. UNO offers none: its GraphicProvider and a frame's or shape's
// GraphicURL read the whole file at once, a large one for seconds and its
// size in memory, and make it the document's own. So the graphic is made by
// vcl's own functions (Graphic's constructor from a GraphicExternalLink,
// Graphic::setOriginURL and Graphic::GetXGraphic), found by their mangled
// names at the first call (LOHostFunction.h); when one is missing no graphic
// is made, and the caller leaves the link as it is.
//
// Threads: VCL's; callers hold soffice's SolarMutex and the adapter lock.

#include <com/sun/star/graphic/XGraphic.hpp>
#include <rtl/ustring.hxx>

namespace LOGraphicLink
{
// A graphic linking the file (a file URL), not read; null when soffice's
// functions are missing.
css::uno::Reference<css::graphic::XGraphic> Make(const rtl::OUString& fileURL);
}  // namespace LOGraphicLink
