#pragma once

// GShapeforgeUtils: comparisons of font names that the OS and the font
// database may spell differently.

#include <string>

class GShapeforgeUtils
{
public:
    // Level 1: the texts are equal. Level 2: also equal once only letters
    // and digits are kept. Level 3: also equal when each text is cut at its
    // second hyphen and then only letters and digits are kept.
    static bool DoPostScriptNamesMatch(const std::string& a, const std::string& b, int matchLevel);
};
