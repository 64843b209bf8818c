// Text-layer font descriptions to PostScript names over the faces fontconfig
// really has (fonts-dejavu-core and the URW base fonts), and the font spans
// of GIMP's text markup.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GimpTextFonts.h"

TEST(GimpTextFonts, DescriptionsBecomeThePostScriptNamesOfRealFaces)
{
    const struct
    {
        const char* description;
        const char* name;
    } cases[] = {
        {"DejaVu Sans", "DejaVuSans"},
        {"DejaVu Sans Bold", "DejaVuSans-Bold"},
        {"DejaVu Serif Italic", "DejaVuSerif-Italic"},
        {"DejaVu Sans Condensed Bold Oblique", "DejaVuSansCondensed-BoldOblique"},
        {"DejaVu Sans Mono Bold 24", "DejaVuSansMono-Bold"},
        {"dejavu serif bold", "DejaVuSerif-Bold"},
        {"DejaVu Serif,Sans Bold", "DejaVuSerif-Bold"},
        // A family fontconfig lacks is named as PostScript names are made.
        {"Corvanta Missing Sans Bold Italic", "CorvantaMissingSans-BoldItalic"},
        {"Corvanta Missing Sans", "CorvantaMissingSans"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GimpTextFonts::PostScriptNameForFontDescription(c.description), c.name) << c.description;
}

TEST(GimpTextFonts, MarkupSpansNameTheirFonts)
{
    const struct
    {
        const char* markup;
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
