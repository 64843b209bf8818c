#pragma once

// Name-table text of the Macintosh platform in a script's encoding, as UTF-8.

#include <string>

#include "GTypes.h"

// False for a script without a known encoding or bytes it cannot decode.
bool OSDecodeMacScriptText(TUInt32 scriptCode, const std::string& bytes, std::string& text);
