#pragma once

// The frames the library and the dialog program exchange over the program's
// standard input and output: a decimal byte count, a newline, then that many
// bytes of one XML property list (a dictionary). The library sends one
// request and may send more messages while the dialog is open; the program
// answers with one dictionary, then waits for the next request until its
// input ends.

#include <string>

#include "CoreFoundationLite.h"

namespace CPF
{
// The frame of a dictionary; empty when it cannot be written.
std::string EncodeFrame(CFDictionaryRef message);

// Takes one whole frame off the front of buffer: its dictionary (the caller
// releases it) and true; false while the frame is incomplete. A damaged frame
// gives true with a null dictionary.
bool DecodeFrame(std::string& buffer, CFDictionaryRef& message);

// Takes the next request off the front of buffer, reading more from fd as
// needed: true with the request (the caller releases it); false at the end
// of input or at a damaged frame. Messages for a dialog that has closed,
// which may arrive after its answer, are dropped on the way.
bool ReadRequestFrame(int fd, std::string& buffer, CFDictionaryRef& request);

// Whether a dictionary is a message to an open dialog (its kind one of the
// kMessage* of CPFDialogRequests.h) rather than a request of a dialog.
bool IsDialogMessage(CFDictionaryRef frame);

// The largest frame either side takes.
const size_t kMaxFrameBytes = 16 * 1024 * 1024;
}  // namespace CPF
