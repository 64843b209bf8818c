#pragma once

// From the fonts GIMP's text layers name to PostScript names. A text layer
// names its font as a Pango font description ("DejaVu Sans Condensed Bold
// Oblique": a family and style words), once for the layer and again in the
// font spans of its markup. The family and style are matched against
// fontconfig's faces; a family fontconfig does not have (a font the user
// still has to activate) is looked for in the library, and one the library
// lacks too gets the name PostScript convention gives it: the
// family without blanks, then "-" and the style words when there are any
// ("Corvanta Gimp Sans Bold" -> "CorvantaGimpSans-Bold").
//
// Lookups use the calling process's fontconfig view, brought up to date
// first by the callers that need fonts activated since. Any thread that owns
// that view; no state of its own.

#include <string>
#include <unordered_set>
#include <vector>

class HostFontResolver;

namespace GimpTextFonts
{
// The families of the process's fontconfig view, listed once for a
// document's descriptions: a match, which scores every face, is asked only
// of a family the view has, as no other gives a face of its own.
class SFontconfigFamilies
{
public:
    SFontconfigFamilies();
    // Whether a face's family is that name, ignoring ASCII case.
    bool Has(const std::string& family) const;

private:
    std::unordered_set<std::string> mKeys;
};

// The font descriptions of the spans of a text layer's markup ("font",
// "font_desc" and "face" attributes of <span> elements), in order; XML
// entities in them decoded. Then, for markup Pango reads, the face each run
// of its text is drawn with where the spans did not already name it: the
// layer's font (layerFont, a description) changed by the tags around the
// run as Pango changes it (<b>, <i>, <tt>, a span's font, family, weight,
// style, stretch and variant, inner tags over outer ones), without its
// size; runs in the layer's font itself are left to the caller. Time linear
// in the markup; descriptions longer than a font description ever is, and
// those past the most a document may name, are passed over.
std::vector<std::string> FontDescriptionsFromMarkup(const std::string& markup,
                                                    const std::string& layerFont = std::string());
// The PostScript name for a Pango font description: fontconfig's face,
// else the library face the resolver finds (given one: a face of the vault
// is not active yet), else the conventional name of the first family; empty
// for an empty or unreadable description. A family list is tried as Pango
// tries it, family by family: the first that fontconfig or the library has
// wins (its first 16 families). Without a view of the families, one is
// listed for this one description.
std::string PostScriptNameForFontDescription(const std::string& description, HostFontResolver* resolver = nullptr,
                                             const SFontconfigFamilies* view = nullptr);
// Tells the resolver what PostScriptNameForFontDescription will ask it for
// those descriptions, so that the library is asked about them together: the
// lists' first families, then the others.
void PrepareResolver(HostFontResolver& resolver, const std::vector<std::string>& descriptions);
}  // namespace GimpTextFonts
