/*
 * Turns the fields of a parsed sfnt face into the names the library stores. Foundry,
 * Classification and Styles each work through the face's evidence in a fixed order and answer in
 * the vocabulary of GMetadataConstants, so a value with no counterpart there becomes the dash name
 * or is left out. Family picks the name the face is filed under, and OtherFamilyNames relies on
 * that choice to list what remains. Nothing is kept between calls.
 */
#include "GFaceDescription.h"

#include <algorithm>

#include "GMetadataConstants.h"

namespace
{
// OS/2 vendor ids of the firms in the built-in foundry list.
struct SVendor
{
    // Compared whole and case-sensitively, so a short id such as "ITC" matches only a vendor id
    // without the padding space of the four-byte OS/2 field.
    const char* szId;
    // The getter rather than its string: the constant is built on its first call, so this table
    // needs no string ready at static initialization.
    const std::string& (*pName)();
};
const SVendor kVendors[] = {
    {"ADBE", &GMetadataConstants::GetFoundry_AdobeSystems},
    {"ADBO", &GMetadataConstants::GetFoundry_AdobeSystems},
    {"AGFA", &GMetadataConstants::GetFoundry_Agfa},
    {"APPL", &GMetadataConstants::GetFoundry_AppleComputer},
    {"BITS", &GMetadataConstants::GetFoundry_Bitstream},
    {"EMGR", &GMetadataConstants::GetFoundry_EmigreGraphics},
    {"FBI", &GMetadataConstants::GetFoundry_TheFontBureau},
    {"HOUS", &GMetadataConstants::GetFoundry_HouseIndustries},
    {"ITC", &GMetadataConstants::GetFoundry_InternationalTypefaceCorp},
    {"LETR", &GMetadataConstants::GetFoundry_Letraset},
    {"LINO", &GMetadataConstants::GetFoundry_LinotypeAG},
    {"MONO", &GMetadataConstants::GetFoundry_MonotypeTypography},
    {"MS", &GMetadataConstants::GetFoundry_Microsoft},
    {"MSFT", &GMetadataConstants::GetFoundry_Microsoft},
    {"MT", &GMetadataConstants::GetFoundry_MonotypeTypography},
    {"P22", &GMetadataConstants::GetFoundry_P22},
    {"T26", &GMetadataConstants::GetFoundry_T26},
};

bool HasWord(const std::string& text, const char* szWord)
{
    // A plain substring test: case counts, and a match inside a longer word is a match too.
    return text.find(szWord) != std::string::npos;
}
}  // namespace

std::string GFaceDescription::Foundry(const SSfntFace& face)
{
    for (const SVendor& v : kVendors)
        if (face.strVendorID == v.szId)
            return v.pName();
    // The manufacturer's name may spell out a listed firm.
    if (!face.strManufacturer.empty())
        for (const std::string& name : GMetadataConstants::GetFoundries())
            if (name != GMetadataConstants::GetFoundry_Dash() && HasWord(face.strManufacturer, name.c_str()))
                return name;
    // The dash is skipped in the search above, as a manufacturer's text holding "--" would
    // otherwise match it; among real names the first in list order wins.
    return GMetadataConstants::GetFoundry_Dash();
}

std::string GFaceDescription::Classification(const SSfntFace& face)
{
    // The high byte is the class and the low byte the subclass: 0x0805 gives class 8, subclass 5,
    // hence Grotesque Sans.
    const int nClass = (face.nFamilyClass >> 8) & 0xFF;
    const int nSubclass = face.nFamilyClass & 0xFF;
    switch (nClass)
    {
    case 1: return GMetadataConstants::GetClassification_Oldstyle();
    case 2: return GMetadataConstants::GetClassification_Transitional();
    case 3: return GMetadataConstants::GetClassification_Modern();
    case 4: return GMetadataConstants::GetClassification_Clarendon();
    case 5: return GMetadataConstants::GetClassification_SlabSerif();
    case 7: return GMetadataConstants::GetClassification_Serif();
    case 8:
        if (nSubclass == 2)
            return GMetadataConstants::GetClassification_HumanistSans();
        if (nSubclass == 1 || nSubclass == 5 || nSubclass == 6)
            return GMetadataConstants::GetClassification_GrotesqueSans();
        return GMetadataConstants::GetClassification_SansSerif();
    case 9: return GMetadataConstants::GetClassification_Ornamental();
    case 10: return GMetadataConstants::GetClassification_Script();
    case 12: return GMetadataConstants::GetClassification_SymbolPi();
    // Class 0 and the classes without a case go on to PANOSE.
    default: break;
    }
    // No IBM class: the PANOSE family kind and serif style.
    const TByte nKind = face.aPanose[0], nSerif = face.aPanose[1];
    if (nKind == 3)
        return GMetadataConstants::GetClassification_Script();
    if (nKind == 4)
        return GMetadataConstants::GetClassification_Ornamental();
    if (nKind == 5)
        return GMetadataConstants::GetClassification_SymbolPi();
    if (nKind == 2 && nSerif >= 11 && nSerif <= 13)
        return GMetadataConstants::GetClassification_SansSerif();
    if (nKind == 2 && nSerif >= 2 && nSerif <= 10)
        return GMetadataConstants::GetClassification_Serif();
    // Also reached by Latin text faces (kind 2) whose serif style is 0, 1 or above 13.
    return GMetadataConstants::GetClassification_Dash();
}

std::vector<std::string> GFaceDescription::Styles(const SSfntFace& face)
{
    static const char* const kWeights[] = {"Thin",     "Extra Light", "Light",      "Regular", "Medium",
                                           "Semibold", "Bold",        "Extra Bold", "Black"};
    const TUInt32 nWeight = std::clamp<TUInt32>(face.nWeightClass, 100, 900);
    // Rounds to the nearest hundred: 349 gives index 2, Light, and 350 gives index 3, Regular. The
    // clamp keeps the index within 0 to 8.
    std::string weight = kWeights[(nWeight + 50) / 100 - 1];
    const std::string& sub = face.strTypographicSubfamily.empty() ? face.strSubfamily : face.strTypographicSubfamily;
    // Any one of the three italic signs is enough. The word "Oblique" in the subfamily only
    // chooses the wording and never makes a face slanted by itself.
    const bool bSlanted = (face.nFsSelection & 0x1) || (face.nMacStyle & 0x2) || face.nItalicAngle != 0;
    const bool bOblique = HasWord(sub, "Oblique");
    // A width of 0 is outside the scale of 1 to 9 and counts as normal.
    const bool bCondensed = face.nWidthClass >= 1 && face.nWidthClass <= 4;

    const std::vector<std::string> vocabulary = GMetadataConstants::GetStyles();
    auto known = [&vocabulary](const std::string& s) {
        return std::find(vocabulary.begin(), vocabulary.end(), s) != vocabulary.end();
    };
    std::vector<std::string> styles;
    // Drops what the vocabulary lacks and what is already listed, so callers below need not check
    // either.
    auto add = [&](const std::string& s) {
        if (known(s) && std::find(styles.begin(), styles.end(), s) == styles.end())
            styles.push_back(s);
    };
    const std::string slant = bOblique ? " Oblique" : " Italic";
    // Only one compound is taken, slant before width; a slanted condensed face still gets its
    // width from the separate "Condensed" below.
    if (bSlanted && known(weight + slant))
        add(weight + slant);
    else if (bCondensed && known(weight + " Condensed"))
        add(weight + " Condensed");
    else
        add(weight);
    if (bSlanted)
        add(bOblique ? "Oblique" : "Italic");
    if (bCondensed)
        add("Condensed");
    if (face.nWidthClass == 6)
        add("Semi-Extended");
    else if (face.nWidthClass >= 7)
        add("Expanded");
    if (face.bFixedPitch)
        add("Mono");
    return styles;
}

const std::string& GFaceDescription::Family(const SSfntFace& face)
{
    // Refers into the face itself, so the result must not outlive it.
    return face.strTypographicFamily.empty() ? face.strFamily : face.strTypographicFamily;
}

std::vector<std::string> GFaceDescription::OtherFamilyNames(const SSfntFace& face)
{
    std::vector<std::string> others;
    // Without a typographic family, Family returns strFamily itself and the list stays empty.
    if (!face.strFamily.empty() && face.strFamily != Family(face))
        others.push_back(face.strFamily);
    return others;
}
