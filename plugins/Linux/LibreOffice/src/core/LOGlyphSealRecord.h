#pragma once

// The identification record a Writer or Draw document carries: one array of
// font records, kept as the XML property-list text of the array in the
// document's user-defined property "CorvantaGlyphSealInfo". The object holds
// the array between the adapter's reads and writes; the UNO side moves the
// text in and out of the property.
//
// Text rules: an empty array is written (the text of an empty array); no
// array removes the property; text whose root is not an array reads as no
// record; text that is no property list leaves the held array as it was.
//
// Threads: one at a time (the adapter lock).

#include <optional>
#include <string>

#include "CoreFoundationLite.h"

extern const char* const kLOGlyphSealPropertyName;

class DocGlyphSealInfo
{
public:
    DocGlyphSealInfo() = default;
    DocGlyphSealInfo(const DocGlyphSealInfo&) = delete;
    DocGlyphSealInfo& operator=(const DocGlyphSealInfo&) = delete;
    ~DocGlyphSealInfo();

    // Holds array (retained; null holds none). markDirty asks the document
    // to count as changed, so that the next save writes the property.
    void SetGlyphSealData(CFArrayRef array, bool markDirty);
    // The held array, not retained; null for none.
    CFArrayRef GetGlyphSealData() const { return mGlyphSealData; }
    // Whether a SetGlyphSealData with markDirty true came since the last write.
    bool IsDirty() const { return mDirty; }

    // Reads the property's text (empty: no property).
    void ReadFromText(const std::string& text);
    // The property's text, or none when the property is to be removed.
    std::optional<std::string> WriteToText();

private:
    CFArrayRef mGlyphSealData = nullptr;
    bool mDirty = false;
};
