#pragma once

// The font families a document's own XML names for its text, read from the
// file before soffice imports it, each once, in the order first met.
//
// An OpenDocument's: every text style's and text's family (fo:font-family
// and its Asian and complex-script forms, and style:font-name and its forms
// through the stream's font declarations). A declaration no text names is
// left out: a document declares the fonts of styles it no longer uses.
//
// A PowerPoint file's: its themes' major and minor fonts (Latin, East Asian
// and complex script), which every text that names no face of its own is
// drawn in, and the faces of the run properties of its slides, layouts,
// masters and notes (a:latin, a:ea, a:cs, a:sym), a reference to a theme's
// font (+mj-lt, +mn-ea, ...) being that theme font's family.
//
// A document is outside input: libxml2 reads it as LOXmlStream.h says, at
// most kMaxXmlBytes of XML in all the streams of one object (one file's), at
// most kMaxFamilies families are kept and a name over kMaxFamilyBytes is
// none; one pass linear in the bytes read. A stream that is not well-formed
// gives what was read before the fault.
//
// Threads: any, one at a time per object.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LOUsedFontList.h"
#include "LOXmlStream.h"

class LOFileFamilies
{
public:
    static constexpr std::int64_t kMaxXmlBytes = std::int64_t{512} << 20;
    // As many fonts as a document's collection keeps (LOUsedFontList).
    static constexpr std::size_t kMaxFamilies = 4096;
    static constexpr std::size_t kMaxFamilyBytes = LOUsedFontList::kMaxFamilyBytes;

    // At most maxXmlBytes of XML in all the object's streams.
    explicit LOFileFamilies(std::int64_t maxXmlBytes = kMaxXmlBytes) : mXmlLeft(maxXmlBytes) {}

    // Reads one stream: a package's styles.xml or content.xml, or a flat
    // document's file, each with its own declarations.
    void Read(const LOXmlSource& source);
    // Reads a flat document's file (a regular file only, opened without waiting).
    void ReadFlatFile(const std::string& path);
    // Reads one part of a PowerPoint file: a theme (ppt/theme/), a slide, a
    // layout, a master or a notes part.
    void ReadPresentationPart(const LOXmlSource& source);
    // Whether more XML may be read (the bytes of the object's streams are not spent).
    bool MayReadMore() const { return mXmlLeft > 0; }

    const std::vector<std::string>& Families() const { return mFamilies; }
    // The styles other than the regular one the text properties name with
    // their weight and slant ("Bold", "Italic", "Bold Italic"), of any family:
    // a file names a family's weights apart from the family, often in
    // another style the text inherits from.
    const std::set<std::string>& Styles() const { return mStyles; }

private:
    void Add(const std::string& family);
    void AddStyle(const LOXmlReader& reader);
    void AddPresentationStyle(const LOXmlReader& reader);
    // Reads the stream within what is left of the object's bytes, each element through visit.
    void EachElement(const LOXmlSource& source, const std::function<void(const LOXmlReader&)>& visit);

    std::int64_t mXmlLeft;
    std::vector<std::string> mFamilies;
    std::set<std::string> mListed;
    std::set<std::string> mStyles;
};
