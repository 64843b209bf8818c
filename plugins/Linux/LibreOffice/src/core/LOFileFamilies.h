#pragma once

// The font families an OpenDocument's own XML names for its text, read from
// the file before soffice imports it: every text style's and text's family
// (fo:font-family and its Asian and complex-script forms, and style:font-name
// and its forms through the stream's font declarations), each once, in the
// order first met. A declaration no text names is left out: a document
// declares the fonts of styles it no longer uses.
//
// A document is outside input: libxml2 reads it as LOXmlStream.h says, at
// most kMaxFamilies are kept; one pass linear in the bytes read. A stream
// that is not well-formed gives what was read before the fault.
//
// Threads: any, one at a time per object.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LOXmlStream.h"

class LOFileFamilies
{
public:
    static constexpr std::int64_t kMaxXmlBytes = std::int64_t{512} << 20;
    // As many fonts as a document's collection keeps (LOUsedFontList).
    static constexpr std::size_t kMaxFamilies = 4096;

    // Reads one stream: a package's styles.xml or content.xml, or a flat
    // document's file, each with its own declarations.
    void Read(const LOXmlSource& source);
    // Reads a flat document's file (a regular file only, opened without waiting).
    void ReadFlatFile(const std::string& path);

    const std::vector<std::string>& Families() const { return mFamilies; }
    // The styles other than the regular one the text properties name with
    // their weight and slant ("Bold", "Italic", "Bold Italic"), of any family:
    // a file names a family's weights apart from the family, often in
    // another style the text inherits from.
    const std::set<std::string>& Styles() const { return mStyles; }

private:
    void Add(const std::string& family);
    void AddStyle(const LOXmlReader& reader);

    std::vector<std::string> mFamilies;
    std::set<std::string> mListed;
    std::set<std::string> mStyles;
};
