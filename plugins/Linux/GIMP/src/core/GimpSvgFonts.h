#pragma once

// The fonts a plain SVG file's text asks for: the font-family list,
// font-weight, font-style and font-stretch of each text element (text,
// tspan, textPath and Inkscape's flowed text), as attributes, in the style
// attribute (the font shorthand too) or from the rules of the file's
// <style> sheets and the sheets they @import from the file's folder
// (selectors as GimpSvgSelectors.h reads them; specificity, order and
// "!important" as CSS's cascade weighs them, an important family or font
// shorthand dropped as GIMP's renderer drops it), inherited from the
// elements around it as CSS inherits them, or from the <use> elements that
// draw it. Where the reader cannot decide whether a rule applies (a
// selector that may match, as GimpSvgSelectors.h reads it), the text is
// given the fonts with the rule and without it: a face too many is
// harmless, a missing one is not. What most programs write names no
// PostScript name; the caller resolves these against the library.
//
// The file is untrusted: libxml2 reads it as a stream, without the network
// and without following entity references (an attribute that holds one is
// taken as absent), keeping only the values in force on the path to the
// current element, each shared by the elements that inherit it, and the
// sheets' rules (a file whose sheet comes after text it styles, whose
// sheet asks what follows an element, which only a read past it knows, or
// whose uses draw elements, is read again, a few times at most; the last
// read gives the elements that uses draw every context any use gives, for
// uses of uses chained deeper than the reads follow). Values
// longer than a family list ever is are taken as absent, sheets past a
// megabyte and rules past the most a document may name fonts with are not
// read, selectors past a kilobyte or 16 compounds are passed over, text
// past the caps on matching it against the rules and fonts past that most
// are passed over, and a file that does not parse gives no fonts. Any
// thread; no state.

#include <string>
#include <vector>

namespace GimpSvgFonts
{
struct SSvgFont
{
    std::string families;  // the font-family list as written
    std::string weight;
    std::string style;
    std::string stretch;

    bool operator<(const SSvgFont& other) const;
};

// Each different font of the file's text, in the order first met; none for
// a file past the bounds libxml2 is given files within (GimpXmlBounds.h),
// which are checked before it parses any of it.
std::vector<SSvgFont> ReadTextFonts(const std::string& path);
// The same for the file open on fd at its start, as
// GimpXmlBounds::OpenWithinBounds gives it; the caller closes it. Given
// xmpPacket, the same read copies there the XMP packet of the file's
// metadata (GimpSvgXmpPacket.h), left empty without one and for a file that
// does not parse. folder: the file's (FolderOf), whose sheets its @import
// rules may name; empty, they name none.
std::vector<SSvgFont> ReadTextFontsWithinBounds(int fd, std::string* xmpPacket = nullptr,
                                                const std::string& folder = std::string());
// The folder a file's path names it in.
std::string FolderOf(const std::string& path);
}  // namespace GimpSvgFonts
