#pragma once

// The interaction handler a load's detection puts in the place of the one
// its media descriptor carries, so that a failed import lets the file's
// early faces go while soffice runs: a failed load sends no document event,
// but soffice's loader hands its error to the load's handler before it gives
// up (and before the handler's dialog, which a user may leave up for long).
//
// Every request goes on to the original handler unchanged, through the same
// interface it came by, after the watch's note of it; the watch exposes
// XInteractionHandler2 only when the original has it, so soffice asks it as
// it would ask the original. Only a load's error (an ErrorCodeRequest whose
// code is no warning, or the loader's own report of the load it gave up)
// counts as a failure: a password, a repair or a lock question, a filter's
// options and a warning after which the document opens do not.
//
// Threads: any thread soffice asks on; the note runs on it.

#include <cstdint>
#include <functional>

#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/uno/Any.hxx>

namespace LOLoadFailureWatch
{
// Told each request's content before the original handler has it, and
// whether it reports the load's failure.
using FNote = std::function<void(const css::uno::Any& asked, bool failure)>;
// The watch over original with that note; over the handler original
// watches when it is a watch already (soffice may detect a file twice, and
// a reload carries the document's first load's handler).
css::uno::Reference<css::task::XInteractionHandler> Watch(
    const css::uno::Reference<css::task::XInteractionHandler>& original, FNote note);
// Whether a request's content reports that a load failed.
bool IsLoadFailure(const css::uno::Any& asked);
// The soffice error code a request's content carries: a load's error or
// warning (ErrorCodeRequest) or the loader's report of the load it gave up
// (ErrorCodeIOException); 0 for another request.
uint32_t ErrorCodeOf(const css::uno::Any& asked);
}  // namespace LOLoadFailureWatch
