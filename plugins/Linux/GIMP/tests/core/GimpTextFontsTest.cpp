// Text-layer font descriptions to PostScript names over the faces fontconfig
// really has (fonts-dejavu-core and the URW base fonts), and the font spans
// of GIMP's text markup.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GimpTextFonts.h"
#include "HostFontResolver.h"

// The call without a resolver looks faces up in fontconfig alone, so the rows depend on the DejaVu
// fonts being installed. A trailing number is read as a size and dropped: "DejaVu Sans Mono Bold
// 24" gives DejaVuSansMono-Bold. Style words at the end belong to the whole list, not to its last
// family: with both families absent, "Corvanta Missing Sans,Corvanta Missing Serif Italic" gives
// the first family and that style, CorvantaMissingSans-Italic.
TEST(GimpTextFonts, DescriptionsBecomeThePostScriptNamesOfRealFaces)
{
    const struct
    {
        const char* description;
        // The style follows one hyphen with its words run together, as in
        // CorvantaMissingSans-BoldItalic; a missing family without style words gets no hyphen and
        // no "Regular".
        const char* name;
    } cases[] = {
        {"DejaVu Sans", "DejaVuSans"},
        {"DejaVu Sans Bold", "DejaVuSans-Bold"},
        {"DejaVu Serif Italic", "DejaVuSerif-Italic"},
        {"DejaVu Sans Condensed Bold Oblique", "DejaVuSansCondensed-BoldOblique"},
        {"DejaVu Sans Mono Bold 24", "DejaVuSansMono-Bold"},
        {"dejavu serif bold", "DejaVuSerif-Bold"},
        {"DejaVu Serif,Sans Bold", "DejaVuSerif-Bold"},
        // A list is tried family by family, as Pango tries it.
        {"Corvanta Missing Sans, DejaVu Serif Bold", "DejaVuSerif-Bold"},
        {"Corvanta Missing Sans,Corvanta Missing Serif Italic", "CorvantaMissingSans-Italic"},
        // A family fontconfig lacks is named as PostScript names are made.
        {"Corvanta Missing Sans Bold Italic", "CorvantaMissingSans-BoldItalic"},
        {"Corvanta Missing Sans", "CorvantaMissingSans"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GimpTextFonts::PostScriptNameForFontDescription(c.description), c.name) << c.description;
}

// Without a layer font, just the descriptions that attributes spell out are returned. The rows
// cover both kinds of quotes, the attributes font, font_desc and face, and entities, which are
// decoded: "&amp;" comes back as a plain ampersand. Markup that breaks off inside an attribute
// yields an empty list instead of a partial name.
TEST(GimpTextFonts, MarkupSpansNameTheirFonts)
{
    const struct
    {
        const char* markup;
        // Compared as a whole vector, so order counts: spans come in document order, an outer one
        // before the one nested in it.
        std::vector<std::string> descriptions;
    } cases[] = {
        {"<markup><span font=\"DejaVu Serif Bold\">a</span>b<span foreground=\"#ff0000\" "
         "font_desc='Nimbus Sans &amp; Co 12'>c</span></markup>",
         {"DejaVu Serif Bold", "Nimbus Sans & Co 12"}},
        {"<markup><span face=\"DejaVu Sans\"><span font=\"DejaVu Sans Mono\">x</span></span></markup>",
         {"DejaVu Sans", "DejaVu Sans Mono"}},
        {"<markup>plain text</markup>", {}},
        {"<markup><span font=\"unterminated>x", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GimpTextFonts::FontDescriptionsFromMarkup(c.markup), c.descriptions) << c.markup;
}

namespace
{
// A library with a family fontconfig does not have: faces of the vault,
// not active yet, whose names are not the family's without blanks.
class SVaultFaces : public LibraryFaceSource
{
public:
    // The optional is engaged and holds an empty string, which is an answer without a name and not
    // the same as nullopt.
    std::optional<std::string> PostScriptNameOf(const std::string&) override { return std::string(); }
    std::optional<std::vector<SLibraryFace>> FacesOfFamily(const std::string& family) override
    {
        // The comparison is exact, so a family must arrive here without style words, size or
        // surrounding blanks. The row with blanks around its families finds the vault's face only
        // if they were trimmed first. Any other family gets an engaged, empty vector, meaning no
        // such faces, and the next family of a list gets its turn.
        if (family != "Vault Garamond")
            return std::vector<SLibraryFace>();
        // The family is the same in all three entries, so a style can be told just from the other
        // two strings. A name made from the family would be VaultGaramond-Italic; expecting
        // VGaramondTwelve-It therefore proves that the library was asked.
        return std::vector<SLibraryFace>{{"VGaramondTwelve-Rg", family, "Vault Garamond 12 Regular"},
                                         {"VGaramondTwelve-It", family, "Vault Garamond 12 Italic"},
                                         {"VGaramondTwelve-Bd", family, "Vault Garamond 12 Bold"}};
    }
};
}  // namespace

// The faces GIMP draws a layer's runs with: the layer's font as the tags
// around each run change it, inner tags over outer ones, as Pango reads
// them; each face once, and none the layer's font or a span already names
// (the descriptions of "font" and "face" attributes come first). Where
// given, the faces' PostScript names over fontconfig and a vault: of a
// family list, the first family either has.
TEST(GimpTextFonts, MarkupTagsSelectTheFacesPangoDrawsTheRunsWith)
{
    const struct
    {
        const char* name;
        // The font the tags start from. In the nested spans row, the inner span replaces the
        // family with Inter, takes Bold from the outer span and keeps Condensed from this font,
        // giving "Inter Bold Condensed". Runs in the unchanged layer font add nothing to the list.
        const char* layerFont;
        const char* markup;
        // Composed descriptions put family, weight, style and stretch in that order, whatever the
        // order of the attributes, and numeric weights become words: 300 is Light, 900 is Heavy.
        // In the aliases row "Noto Serif" leads although its span is the second, because a "face"
        // attribute names it outright.
        std::vector<std::string> descriptions;
        // The default lets a row leave the names out, which means they are not compared, not that
        // none are expected.
        std::vector<std::string> names = {};
    } cases[] = {
        {"bold and italic tags, nested",
         "Inter",
         "<markup>plain <b>bold</b> <i>italic <b>both</b></i> <b>again</b></markup>",
         {"Inter Bold", "Inter Italic", "Inter Bold Italic"}},
        {"a span's family, weight and style, and their aliases",
         "Inter",
         "<markup><span font_family=\"Noto Sans\" font_weight=\"300\" font_style=\"italic\">a</span>"
         "<span face=\"Noto Serif\" weight=\"semibold\" style=\"oblique\" stretch=\"condensed\">b</span>"
         "<span font_stretch=\"expanded\" font_weight=\"900\">c</span></markup>",
         {"Noto Serif", "Noto Sans Light Italic", "Noto Serif Semi-Bold Oblique Condensed", "Inter Heavy Expanded"}},
        {"nested spans inherit what they do not set",
         "Noto Sans Display Condensed",
         "<markup><span weight=\"bold\"><span style=\"italic\">a</span><span font_family=\"Inter\">b</span>"
         "</span></markup>",
         {"Noto Sans Display Bold Italic Condensed", "Inter Bold Condensed"}},
        {"a span's font sets every style field, an inner tag changes it again",
         "Inter Bold Italic",
         "<markup><i><span font=\"Noto Sans\">a<b>b</b></span></i></markup>",
         {"Noto Sans", "Noto Sans Bold"}},
        {"tags that change no face",
         "Inter",
         "<markup><s>a</s><u>b</u><big>c</big><small>d</small><sub>e</sub><span foreground=\"#f00\" "
         "size=\"20480\">f</span></markup>",
         {}},
        {"the typewriter tag's family", "Inter", "<markup><tt>code</tt></markup>", {"Monospace"}},
        {"markup without Pango's root element", "Inter Light", "<i>a</i>", {"Inter Light Italic"}},
        {"an element Pango refuses draws none of the markup",
         "Inter",
         "<markup><b>a</b><span font=\"Noto Sans\" bogus=\"1\">b</span></markup>",
         {"Noto Sans"}},
        {"no layer font and no family", "", "<markup><b>a</b></markup>", {}},
        {"a family list whose first family is absent, its second in the vault",
         "Inter",
         "<markup><span font_family='Corvanta Absent,Vault Garamond' font_style='italic'>a</span></markup>",
         {"Corvanta Absent,Vault Garamond Italic"},
         {"VGaramondTwelve-It"}},
        {"a family list of two present families: the first",
         "Inter",
         "<markup><span font_family='DejaVu Serif,Vault Garamond' weight='bold'>a</span>"
         "<span font_family='Vault Garamond,DejaVu Serif' style='italic'>b</span></markup>",
         {"DejaVu Serif,Vault Garamond Bold", "Vault Garamond,DejaVu Serif Italic"},
         {"DejaVuSerif-Bold", "VGaramondTwelve-It"}},
        {"a family list of absent families: the first's name, to be reported missing",
         "Inter",
         "<markup><span font_family='Corvanta Absent,Corvanta Missing' font_style='italic'>a</span></markup>",
         {"Corvanta Absent,Corvanta Missing Italic"},
         {"CorvantaAbsent-Italic"}},
        {"blanks around a list's families, and the same list without them",
         "Inter",
         "<markup><span font_family=' Corvanta Absent ,  Vault Garamond ' style='italic'>a</span>"
         "<span font_family='Corvanta Absent,Vault Garamond'><i>b</i></span></markup>",
         {"Corvanta Absent,Vault Garamond Italic"},
         {"VGaramondTwelve-It"}},
        {"a span's font description of a list, and its absent first family",
         "Inter",
         "<markup><span font_desc='Corvanta Absent, DejaVu Sans Mono Bold 12'>a</span>"
         "<span font='Corvanta Absent,Vault Garamond, Bold'>b</span></markup>",
         {"Corvanta Absent, DejaVu Sans Mono Bold 12", "Corvanta Absent,Vault Garamond, Bold"},
         {"DejaVuSansMono-Bold", "VGaramondTwelve-Bd"}},
        {"descriptions with a size in pixels, of a list whose first family is absent and of one family",
         "Inter",
         "<markup><span font='Corvanta Absent, Vault Garamond Italic 30px'>a</span>"
         "<span font_desc='Vault Garamond Bold 12.5px'>b</span><span font='Corvanta Absent,Vault Garamond 30'>c"
         "</span></markup>",
         {"Corvanta Absent, Vault Garamond Italic 30px", "Vault Garamond Bold 12.5px",
          "Corvanta Absent,Vault Garamond 30"},
         {"VGaramondTwelve-It", "VGaramondTwelve-Bd", "VGaramondTwelve-Rg"}},
        {"the layer's font a list",
         "Corvanta Absent,Vault Garamond",
         "<markup><b>a</b></markup>",
         {"Corvanta Absent,Vault Garamond Bold"},
         {"VGaramondTwelve-Bd"}},
    };
    // Declared before the resolver built on it, so it is destroyed after it. The one resolver
    // serves all rows in turn.
    SVaultFaces vault;
    HostFontResolver resolver(vault);
    for (const auto& c : cases)
    {
        const std::vector<std::string> descriptions = GimpTextFonts::FontDescriptionsFromMarkup(c.markup, c.layerFont);
        // A mismatch does not end the loop: the names below are made from the descriptions
        // actually returned, and the later rows still run.
        EXPECT_EQ(descriptions, c.descriptions) << c.name;
        std::vector<std::string> names;
        // One name for each description, in the same order and without removing duplicates. For
        // "Corvanta Absent, Vault Garamond Italic 30px" the pixel size is dropped, the first
        // family is found nowhere, the vault has the second, and Italic picks VGaramondTwelve-It.
        // The same list ending in a bare 30 has no style word and gets VGaramondTwelve-Rg.
        for (const std::string& description : descriptions)
            names.push_back(GimpTextFonts::PostScriptNameForFontDescription(description, &resolver));
        // Rows about tags alone stop here, so their fonts, such as Inter and Noto Sans, need not
        // be installed for this test.
        if (!c.names.empty())
        {
            EXPECT_EQ(names, c.names) << c.name;
        }
    }
}
