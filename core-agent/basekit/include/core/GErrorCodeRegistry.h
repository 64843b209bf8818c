#pragma once

// The system-wide error-code registry: every error code of every deliverable
// and its name, the qualified name of the declaring constant
// ("GFile::kOpenFailed"). Codes and names cross processes, so both
// directions answer from one table.
//
// A code is (ordinal << 24) | (component << 12) | class. Each direction builds
// its map on its first call; later calls take no lock. Both functions may be
// called from any thread, also while other statics are destroyed at exit.
#include <string>

#include "GTypes.h"

// The name registered for the code, or "Unknown error code".
std::string GetNameForErrorCode(TUInt32 code);

// What the code means in words (GErrorCodeWords.def), or empty for a code
// whose name says it.
std::string GetWordsForErrorCode(TUInt32 code);

// The code's words as a sentence ("A file could not be opened."), for a
// fault a user reads alone; a code without words is said to have failed the
// request, by its name. Never empty.
std::string GetSentenceForErrorCode(TUInt32 code);

// The code registered under exactly this name (case-sensitive), or
// CoreErrorCodes::kUnknownError (0x15000000) for any other text.
TUInt32 GetErrorCodeForName(const std::string& name);
