#pragma once

// The outliner a drawing's or a presentation's model lays its shapes' text
// out with, one for all its shapes. A table measures its rows' text in it
// as it finds it, while a text shape that grows with its text sets it to
// measure lines as the shape says (FontIndependentLineSpacing: by the face's
// size alone, as PowerPoint's shapes are imported, or by its ascent and
// descent) and leaves it so. A table laid out again after such a shape
// measures other heights than its import did. UNO has no way to the
// outliner: SdrModel's and Outliner's C++ functions are found by their
// LibreOffice 7.4 mangled names at the first use; without one the outliner
// is left as it is (logged once).
//
// Threads: the caller's, under soffice's SolarMutex and the adapter lock.

#include <com/sun/star/frame/XModel.hpp>

namespace LODrawOutliner
{
// Has the document's outliner measure lines by the face's size alone or not;
// false where the outliner cannot be had (another document, a function
// missing).
bool SetFontIndependentLineSpacing(const css::uno::Reference<css::frame::XModel>& model, bool independent);
}  // namespace LODrawOutliner
