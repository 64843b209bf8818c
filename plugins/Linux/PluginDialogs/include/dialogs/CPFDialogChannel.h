#pragma once

// The frames the library and the dialog program exchange over the program's
// standard input and output: a decimal byte count, a newline, then that many
// bytes of one XML property list (a dictionary). The library sends one
// request and may send more messages while the dialog is open; the program
// answers with one dictionary and exits.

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

// The largest frame either side takes.
const size_t kMaxFrameBytes = 16 * 1024 * 1024;
}  // namespace CPF
