#pragma once

// GShapeforgeUtils: comparisons of font names that the OS and the font
// database may spell differently, the one way font files are read whole,
// and the threads a file's work may be spread over. Any thread.

#include <string>
#include <vector>

#include "GTypes.h"

class GShapeforgeUtils
{
public:
    // Larger files are not taken for fonts (the largest CJK fonts are ~60 MB).
    static constexpr TUInt64 kMaxFontFileBytes = 256ull * 1024 * 1024;

    // Level 1: the texts are equal. Level 2: also equal once only letters
    // and digits are kept. Level 3: also equal when each text is cut at its
    // second hyphen and then only letters and digits are kept.
    static bool DoPostScriptNamesMatch(const std::string& a, const std::string& b, int matchLevel);

    // The whole data fork (empty for a Mac file whose fonts are in its
    // resource fork), or false when it cannot be read, is larger than
    // kMaxFontFileBytes or is no regular file. Opened without waiting (a
    // FIFO's open waits for a writer) and its type checked before a byte is
    // read; a link is followed only with bFollowLink.
    static bool ReadWholeFile(const std::string& path, std::vector<TByte>& bytes, bool bFollowLink = true);

    // The threads the machine runs at once, at least 1; read once, as each
    // read of the system's count opens and parses a file.
    static unsigned int Cores();
    // Of those, the ones no runnable thread of the system wants at this
    // moment (the caller's own counted free), at least 1, at most Cores().
    // Cheap enough to ask before each piece of work worth spreading.
    static unsigned int IdleCores();
};
