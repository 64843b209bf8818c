#pragma once

// How a face is described to the library: its foundry, classification and
// styles in the built-in vocabulary (GMetadataConstants), from what the
// sfnt readers found.

#include <string>
#include <vector>

#include "GSfntFont.h"

class GFaceDescription
{
public:
    GFaceDescription() = delete;

    // A built-in foundry name, "--" when the font names none we know.
    static std::string Foundry(const SSfntFace& face);
    // A built-in classification name, "--" when the font says nothing.
    static std::string Classification(const SSfntFace& face);
    // Built-in style names, most telling first.
    static std::vector<std::string> Styles(const SSfntFace& face);
};
