#pragma once

// A graphic that links a file, for relinking a document's graphic to a file
// found elsewhere. soffice's import makes each linked graphic of a document
// so (vcl's Graphic of a GraphicExternalLink, its origin the file): the file
// is read only when the graphic is drawn or its data asked for, and a frame
// or shape given such a graphic links its origin. UNO offers none: its
// GraphicProvider and a frame's or shape's GraphicURL read the whole file at
// once, a large one for seconds and its size in memory, and make it the
// document's own. So the graphic is made by vcl's own functions (Graphic's
// constructor from a GraphicExternalLink, Graphic::setOriginURL and
// Graphic::GetXGraphic), found by their mangled names at the first call
// (LOHostFunction.h); when one is missing no graphic is made, and the caller
// leaves the link as it is.
//
// Writer draws a graphic not read only where its view shows it: a PDF export
// or a print leaves it out. So Writer is given a graphic read whole: the
// picture decoded from the file's bytes, which the caller reads with its own
// bounded reader, linking the file as a graphic the import has loaded does
// (Graphic's constructor from that XGraphic, then Graphic::setOriginURL).
//
// Threads: VCL's; callers hold soffice's SolarMutex and the adapter lock.

#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

namespace LOGraphicLink
{
// A graphic linking the file (a file URL), not read; null when soffice's
// functions are missing.
css::uno::Reference<css::graphic::XGraphic> Make(const rtl::OUString& fileURL);
// A graphic of the picture those bytes (the file's) hold, linking the file;
// null when they hold none or soffice's functions are missing.
css::uno::Reference<css::graphic::XGraphic> MakeRead(const rtl::OUString& fileURL,
                                                     const css::uno::Sequence<sal_Int8>& bytes,
                                                     const css::uno::Reference<css::uno::XComponentContext>& context);
}  // namespace LOGraphicLink
