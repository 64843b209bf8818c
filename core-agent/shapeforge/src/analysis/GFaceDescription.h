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
    // The family the library files the face under: the typographic family
    // where the font names one, else its family.
    static const std::string& Family(const SSfntFace& face);
    // The font's other family names, which fontconfig lists beside that
    // one and documents name ("LM Mono Light 10" beside "Latin Modern Mono
    // Light"). The intake drops those that differ from it only in case.
    static std::vector<std::string> OtherFamilyNames(const SSfntFace& face);
};
