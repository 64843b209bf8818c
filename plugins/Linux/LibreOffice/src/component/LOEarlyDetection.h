#pragma once

// A deep type detection soffice asks before it imports an OpenDocument
// (package or flat) or a PowerPoint file: the adapter's TypeDetection.xcu
// names it the detection of those types, and it hands every question on to
// the detection soffice names for the type itself (its answer is the
// answer), so what is opened and how stays soffice's. It sees the document
// before the import lays a line of its text out: the place where faces
// given to soffice would spare the laying out again after the opening.
// It reads the families the file names (LOFileFamilies.h: an OpenDocument's
// styles.xml and content.xml or flat file, a PowerPoint file's themes and
// text parts) and opens the library's faces of them before the import
// (TressoryResponder::BeforeImport), noting in the plug-in log when it is
// asked, of which file, how long soffice's own detection took and the
// families read.
//
// When it opened faces for the file, it puts a watch (LOLoadFailureWatch.h)
// in the place of the descriptor's interaction handler, the one property it
// changes: soffice carries the descriptor on to the load, whose error lets
// the faces go at once.
//
// It reads only on a thread holding soffice's SolarMutex (a --convert-to
// load, the user interface's open): a UNO client's load detects on a bridge
// thread without it, where faces could reach soffice's font list only at
// the opening, after the import, and the opening's own pass reads the file.
//
// Threads: the thread of the load (a UNO client's bridge thread, or the
// main thread for the user interface's open), without the adapter lock.

#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/uno/XInterface.hpp>

namespace LOEarlyDetection
{
extern const char* const kImplementationName;
css::uno::Reference<css::uno::XInterface> Create(const css::uno::Reference<css::uno::XComponentContext>& context);
}  // namespace LOEarlyDetection
