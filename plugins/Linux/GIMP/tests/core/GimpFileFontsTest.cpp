// The fonts GIMP's own and plain files name before GIMP reads them: the
// record parasite of an XCF file and the fonts of its text layers (read
// from the bytes GIMP writes, and refused when they lie), and the fonts a
// plain SVG's text asks for by CSS properties, inherited as CSS inherits
// them; hostile files of all three, and hostile text-layer markup, read in
// bounded time and memory.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GimpActivation.h"
#include "GimpBoundedRead.h"
#include "GimpHostileSvg.h"
#include "GimpSvgFonts.h"
#include "GimpTextFonts.h"
#include "GimpXcfBytes.h"
#include "GimpXcfRecord.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMP.h"

namespace
{
using namespace GimpXcfBytes;

// Replaces the file's whole content, so a loop may reuse one path for all its cases and a short
// case keeps no tail of a longer one. The stream is a temporary that closes at the end of the
// statement: the bytes are in the file before a reader starts on it.
void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Five entries of which two fonts come out: the third repeats the first name, the fourth is a
// dictionary without a PostScript name and the fifth is no dictionary at all. The parasite reader
// is expected to give this text back unchanged; only the font list drops the three.
const char* const kRecordText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
    "<dict><key>PostScriptName</key><string>EBGaramond12-Regular</string></dict>"
    "<dict><key>PostScriptName</key><string>LMRoman10-Bold</string></dict>"
    "<dict><key>PostScriptName</key><string>EBGaramond12-Regular</string></dict>"
    "<dict><key>FamilyName</key><string>No PostScript name</string></dict>"
    "<string>not a record</string></array></plist>";

// The PostScript names of the fonts the file names, in order.
std::vector<std::string> FileFontNames(const std::string& path)
{
    // The array comes from a Create function, so this helper owns it and releases it below. It is
    // counted without a null check: a file that names no font has to give an empty array.
    CFMutableArrayRef fonts = GimpActivation::CreateFileFontRecords(path);
    std::vector<std::string> names;
    for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
        names.push_back(GlyphSealSupport::GetStringValue(
            static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, i)), kGM_PostScriptNameKey));
    CFRelease(fonts);
    return names;
}

TEST(GimpFileFontsTest, XcfRecordParasiteIsReadFromTheFileAndLiesGiveNothing)
{
    const std::string record = kRecordText;
    // The unrelated parasite stands first, so a reader has to step over it by its lengths to reach
    // the record.
    const std::string parasites = Parasite("gimp-comment", "Made with GIMP") + Parasite("corvanta-glyphseal", record);
    // A property ahead of the parasite list, which a reader has to pass over in the same way.
    const std::string resolution = Property(19, U32(0x42900000) + U32(0x42900000));
    std::string cutParasite = Property(21, parasites);
    // Only the bytes go, not the length: the property still states the size it had with these five
    // bytes, so its end lies past the end of the file.
    cutParasite.resize(cutParasite.size() - 5);
    struct
    {
        const char* name;
        std::string bytes;
        // Empty both where the file has no such parasite and where its lengths do not fit: the
        // reader's result does not tell the two apart.
        std::string expected;
    } const kCases[] = {
        {"current version", Xcf("v011", resolution + Property(21, parasites) + Property(0, "")), record},
        {"first version", Xcf("file", Property(21, parasites) + Property(0, "")), record},
        {"no record", Xcf("v011", Property(21, Parasite("gimp-comment", "x")) + Property(0, "")), ""},
        {"properties end first", Xcf("v011", Property(0, "") + Property(21, parasites)), ""},
        {"cut short", Xcf("v011", cutParasite), ""},
        {"length beyond the file", Xcf("v011", U32(21) + U32(0x7FFFFFFF) + parasites), ""},
        {"parasite longer than its list",
         Xcf("v011", Property(21, XcfString("corvanta-glyphseal") + U32(1) + U32(1000) + "abc")), ""},
        {"not XCF", "GIMP xcf v011" + std::string(1, '\0') + parasites, ""},
        {"empty", "", ""},
    };
    const std::string folder = FmTestMakeTempFolder("xcf");
    for (const auto& c : kCases)
    {
        const std::string path = folder + "/image.xcf";
        Write(path, c.bytes);
        EXPECT_EQ(GimpXcfRecord::ReadImageParasite(path, "corvanta-glyphseal", 1 << 20), c.expected) << c.name;
    }

    // The file's fonts are the record's faces, each once.
    const std::string path = folder + "/saved.xcf";
    Write(path, Xcf("v011", Property(21, parasites) + Property(0, "")));
    // The whole road from file to fonts, where the lines above ran the parasite reader alone: the
    // record's five entries come down to two names, in the record's order.
    EXPECT_EQ(FileFontNames(path), (std::vector<std::string>{"EBGaramond12-Regular", "LMRoman10-Bold"}));
}

TEST(GimpFileFontsTest, XcfTextLayerFontsAreReadFromTheFileAndLiesGiveNothing)
{
    const std::string plain = TextParasite("(text \"Hello\")\n(font \"URW Gothic Demi\")\n(font-size 40)\n");
    // The doubled escapes leave a backslash before each quote in the file, so the markup is a
    // quoted string to be unescaped before its spans can be read. The octal escapes 342 200 224
    // are the three UTF-8 bytes of an em dash. Both font and font_desc name a font, which adds
    // C059 Bold Italic and Nimbus Sans Narrow after the layer's own Noto Sans Mono Medium.
    const std::string marked = TextParasite(
        "(font \"Noto Sans Mono Medium\")\n(font-size 20)\n"
        "(markup \"<markup><span font=\\\"C059 Bold Italic\\\">a</span>\\n"
        "<span font_desc=\\\"Nimbus Sans Narrow\\\">b \\342\\200\\224</span></markup>\")\n");
    // One layer, three faces. From Inter Light the b tag replaces the weight, which gives Inter
    // Bold, while the italic style leaves the weight alone and gives Inter Light Italic. The
    // untagged start of the text keeps the layer's own font.
    const std::string tagged = TextParasite(
        "(font \"Inter Light\")\n(markup \"<markup>a <b>b</b> <span font_style=\\\"italic\\\">c</span></markup>\")\n");
    // A font line in the wrong parasite: what looks like a text layer's font counts only under the
    // name of the text parasite.
    const std::string other = Property(21, Parasite("gimp-comment", "(font \"Not A Text Layer\")"));
    std::string lyingOffset = XcfWithLayers("v011", {plain});
    // In this version the first layer's offset comes right after the image's properties and takes
    // 8 bytes. The size of a file that has only the end property finds that place, and the offset
    // is overwritten with a high half of zero and a low half of 0x7FFFFFF0, far beyond this small
    // file.
    lyingOffset.replace(Xcf("v011", Property(0, "")).size(), 8, U32(0) + U32(0x7FFFFFF0));
    std::string cutText = XcfWithLayers("v011", {plain});
    // Thirty bytes off the end, while the lengths and offsets before them stay as they were and
    // promise more than the file holds.
    cutText.resize(cutText.size() - 30);
    // The layers come in the file's order, and within a layer its own font comes before those of
    // its markup.
    const std::vector<std::string> both = {"URW Gothic Demi", "Noto Sans Mono Medium", "C059 Bold Italic",
                                           "Nimbus Sans Narrow"};
    const struct
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
    } kCases[] = {
        {"current version", XcfWithLayers("v011", {plain, other, marked}), both},
        {"32-bit offsets", XcfWithLayers("v003", {plain, marked}), both},
        {"first version", XcfWithLayers("file", {plain}), {"URW Gothic Demi"}},
        {"the faces of the markup's tags", XcfWithLayers("v011", {tagged}),
         {"Inter Light", "Inter Bold", "Inter Light Italic"}},
        {"no text layer", XcfWithLayers("v011", {other}), {}},
        {"an offset beyond the file", lyingOffset, {}},
        {"cut short", cutText, {}},
        {"no layers", Xcf("v011", Property(0, "") + U32(0) + U32(0)), {}},
        {"image properties unended", Xcf("v011", Property(19, U32(1) + U32(1))), {}},
    };
    const std::string folder = FmTestMakeTempFolder("xcftext");
    const std::string path = folder + "/image.xcf";
    for (const auto& c : kCases)
    {
        Write(path, c.bytes);
        EXPECT_EQ(GimpXcfRecord::ReadTextLayerFonts(path), c.expected) << c.name;
    }
}

TEST(GimpFileFontsTest, SvgTextFontsAreInheritedAsCssInheritsThem)
{
    const std::string folder = FmTestMakeTempFolder("svg");
    const std::string path = folder + "/drawing.svg";
    // Seven runs of text, five fonts. The first takes family and weight from the group; the second
    // overrides the weight and adds italic; the tspan in it keeps that italic and sets 700. The
    // rectangle draws no text, so its family is not listed. In the next text the style property
    // beats the family attribute, and the important mark is taken off the stretch. The text marked
    // Again equals the first font and adds nothing, and the last two both come out as the root's
    // serif.
    Write(path,
          "<?xml version=\"1.0\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" font-family=\"serif\">\n"
          " <g font-family=\"EB Garamond\" font-weight=\"bold\">\n"
          "  <text x=\"1\" y=\"1\">Bold by the group</text>\n"
          "  <text style=\"font-weight:normal;font-style:italic\">Italic<tspan font-weight=\"700\">and "
          "bold</tspan></text>\n"
          "  <rect style=\"font-family:Unused\"/>\n"
          " </g>\n"
          " <text style=\"font-family:'Missing Face', 'Inter Display', sans-serif;font-stretch:condensed "
          "!important\" font-family=\"Overridden\">Condensed</text>\n"
          " <text font-family=\"EB Garamond\" font-weight=\"bold\">Again</text>\n"
          " <text>Generic</text>\n"
          " <text font-family=\"inherit\">Still generic</text>\n"
          "</svg>\n");
    // The values stay as the document writes them: the family list keeps its quotes and its
    // generic name, and 700 is not turned into bold. A property that nothing set is empty. The
    // order is that of first use.
    const std::vector<GimpSvgFonts::SSvgFont> expected = {
        {"EB Garamond", "bold", "", ""},
        {"EB Garamond", "normal", "italic", ""},
        {"EB Garamond", "700", "italic", ""},
        {"'Missing Face', 'Inter Display', sans-serif", "", "", "condensed"},
        {"serif", "", "", ""},
    };
    const std::vector<GimpSvgFonts::SSvgFont> fonts = GimpSvgFonts::ReadTextFonts(path);
    // An ASSERT, since the loop uses one index for both lists and would read past the end of a
    // shorter expected one.
    ASSERT_EQ(fonts.size(), expected.size());
    for (std::size_t i = 0; i < fonts.size(); ++i)
    {
        EXPECT_EQ(fonts[i].families, expected[i].families) << i;
        EXPECT_EQ(fonts[i].weight, expected[i].weight) << i;
        EXPECT_EQ(fonts[i].style, expected[i].style) << i;
        EXPECT_EQ(fonts[i].stretch, expected[i].stretch) << i;
    }

    // Text that does not parse names nothing.
    Write(path, "<svg><text font-family=\"EB Garamond\">unclosed");
    // The text element and its family are read before the parser meets the error at the end, so
    // fonts already gathered have to be thrown away.
    EXPECT_TRUE(GimpSvgFonts::ReadTextFonts(path).empty());
}

// The fonts as one line each: families|weight|style|stretch.
std::string Described(const std::vector<GimpSvgFonts::SSvgFont>& fonts)
{
    // An unset property leaves its place empty, so a serif text with only a weight reads
    // serif|bold||. A list without fonts gives an empty string, which is how the cases below say
    // that nothing is named.
    std::string text;
    for (const GimpSvgFonts::SSvgFont& font : fonts)
        text += font.families + "|" + font.weight + "|" + font.style + "|" + font.stretch + "\n";
    return text;
}

TEST(GimpFileFontsTest, SvgStylesAreReadAsCssReadsThem)
{
    // The root's serif is there to show through. Where a case's own family is passed over, the
    // text is still listed, as serif: the family INHERIT beside a bold weight gives serif|bold||.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:f=\"urn:example:foreign\" "
                            "font-family=\"serif\">";
    const struct
    {
        const char* name;
        std::string document;
        // In the entity case the family entity stands once in an attribute and once in a style.
        // Neither is expanded, so both texts fall back to serif, the first with its bold, and two
        // lines come out. The entity in the root's namespace is looked up all the same, or neither
        // would count as SVG text; where it names another namespace the expected string is empty.
        std::string expected;
    } kCases[] = {
        {"a semicolon inside quotes", svg + "<text style=\"font-family:'A;B', &quot;C;D&quot;;font-weight:bold\"/></svg>",
         "'A;B', \"C;D\"|bold||\n"},
        {"property names and keywords in any case",
         svg + "<text style=\"FONT-FAMILY:'URW Bookman';Font-Weight:600 !IMPORTANT\"/>"
               "<text style=\"font-family:INHERIT\" font-weight=\"bold\"/></svg>",
         "'URW Bookman'|600||\nserif|bold||\n"},
        {"comments", svg + "<text style=\"/* lead */font-family:/* x */'Noto Sans Mono Medium'/* y */;"
                           "/*font-weight:bold;*/font-style:italic /* end */\"/>"
                           "<text style=\"font-family:'a/*b*/c'\"/></svg>",
         "'Noto Sans Mono Medium'||italic|\n'a/*b*/c'|||\n"},
        {"text of a foreign namespace",
         svg + "<f:text font-family=\"Foreign\"/><text font-family=\"EB Garamond\"><f:tspan/></text></svg>",
         "EB Garamond|||\n"},
        {"presentation attributes of a foreign namespace",
         svg + "<text f:font-family=\"Foreign\" font-weight=\"bold\"/></svg>", "serif|bold||\n"},
        // Illustrator declares its namespaces as entities.
        {"an entity reference is not followed, a namespace entity is looked up",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY ns_svg \"http://www.w3.org/2000/svg\"> "
         "<!ENTITY family \"Latin Modern Roman\"> ]>\n<svg xmlns=\"&ns_svg;\" font-family=\"serif\">"
         "<text font-family=\"&family;\" font-weight=\"bold\"/><text style=\"font-family:&family;\"/></svg>",
         "serif|bold||\nserif|||\n"},
        {"a namespace entity that is not SVG's",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY ns \"urn:example:other\"> ]>\n"
         "<svg xmlns=\"&ns;\"><text font-family=\"serif\"/></svg>",
         ""},
    };
    const std::string path = FmTestMakeTempFolder("svg-css") + "/drawing.svg";
    for (const auto& c : kCases)
    {
        Write(path, c.document);
        EXPECT_EQ(Described(GimpSvgFonts::ReadTextFonts(path)), c.expected) << c.name;
    }
}

// Text styled by <style> sheets, as vector editors export it, and by the
// font shorthand: the cascade CSS gives them, and what is no rule or no
// font passed over.
TEST(GimpFileFontsTest, SvgStyleSheetsAndTheFontShorthandAreReadAsCssReadsThem)
{
    // No family on the root here: a text that no rule, attribute or style gives one is not listed
    // at all. In the first case the third text gets weight 300 from the type rule and no family,
    // so three texts give two lines.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    // How the specificity case comes out: the first text matches the id rule and both class rules,
    // and the id wins. The second matches two classes of equal weight, so the later rule gives
    // Second; the order of names in the class attribute has no say. The third takes First over its
    // own family attribute and the type rule's bold over its attribute of 300. The last keeps
    // Inline, since a style attribute stands over the sheet.
    const struct
    {
        // On what a :not() counts for: text:not(.a, #b) counts as one id and one type and so beats
        // #t, a single id, though #t comes later; the family is NotId. Likewise .c, one class,
        // beats the later :not(p), which counts as one type, and the weight stays bold.
        const char* name;
        // Rules that may hold multiply a text's fonts. With hover setting the family and visited
        // the weight, each held or not on its own, one text gives 2 x 2 = 4 lines. In the
        // namespace case both undecided rules set the family: where both hold, the attribute rule
        // is the more specific one, so the four combinations give three different families and
        // three lines.
        std::string document;
        // In the :nth-child() case the group has six children, the rectangle being the third, and
        // a text's place counts among all of them. Place 1 is odd, first and within four: bold,
        // italic, condensed. Place 2 gets Second and condensed, place 4 only condensed, place 5
        // only bold, and place 6, even and a multiple of three, gets Sixth.
        std::string expected;
    } kCases[] = {
        {"class, id and type rules",
         svg + "<style type=\"text/css\"><![CDATA[\n.st0{font-family:'P052-Bold';}\n.st1{font-size:12px;}\n"
               "#caption{font-family:'Noto Serif';font-style:italic}\ntext{font-weight:300}\n]]></style>"
               "<text class=\"st1 st0\">a</text><text id=\"caption\">b</text><text>c</text></svg>",
         "'P052-Bold'|300||\n'Noto Serif'|300|italic|\n"},
        {"specificity, then the later rule; the style attribute over the sheet, the sheet over attributes",
         svg + "<style>#a{font-family:Id} .c{font-family:First} .d{font-family:Second} "
               "text{font-family:Type;font-weight:bold}</style>"
               "<text id=\"a\" class=\"c d\"/><text class=\"d c\"/><text class=\"c\" font-family=\"Attribute\" "
               "font-weight=\"300\"/><text class=\"c\" style=\"font-family:Inline\"/></svg>",
         "Id|bold||\nSecond|bold||\nFirst|bold||\nInline|bold||\n"},
        {"inherited from a group's rule",
         svg + "<style>.g{font-family:'Noto Serif';font-stretch:semi-condensed}</style><g class=\"g\"><text>x"
               "<tspan style=\"font-weight:bold\">y</tspan></text></g></svg>",
         "'Noto Serif'|||semi-condensed\n'Noto Serif'|bold||semi-condensed\n"},
        {"a sheet after the text it styles",
         svg + "<text class=\"late\">x</text><text font-family=\"Own\"/><style>.late{font-family:Late}</style></svg>",
         "Late|||\nOwn|||\n"},
        {"comments, strings and at-rules; rules that match less specifically or not at all",
         svg + "<style><![CDATA[<!-- /* .x{font-family:Commented} */ @import url(a.css); "
               "@font-face{font-family:Embedded;src:url(x.woff)} @media print{.m{font-family:Media}} "
               "g > text, text.q, *{font-family:Complex} } .s{font-family:'brace } in a string'} -->]]></style>"
               "<text class=\"x m s\"/></svg>",
         "'brace } in a string'|||\n"},
        {"compound selectors",
         svg + "<style>text.note{font-family:Note} tspan.x{font-weight:bold} #title.big{font-family:Title} "
               ".note.big{font-style:italic} text.other{font-family:Other} tspan.note{font-family:Tspan}</style>"
               "<text class=\"note\">a<tspan class=\"x\">b</tspan></text><text id=\"title\" class=\"big\">c</text>"
               "<text id=\"title\">d</text><text class=\"big note\">e</text></svg>",
         "Note|||\nNote|bold||\nTitle|||\nNote||italic|\n"},
        {"descendant and child combinators",
         svg + "<style>g.layer text{font-family:Layer} g > text{font-weight:300} svg > text{font-stretch:condensed} "
               "g.layer g text.deep{font-family:Deep} g.layer > g > text.deep{font-style:italic}</style>"
               "<g class=\"layer\"><text>a</text><g><text class=\"deep\">b</text><a><text class=\"deep\">c</text>"
               "</a></g></g><text font-family=\"Own\">d</text><g class=\"other\"><text font-family=\"E\">e</text>"
               "</g></svg>",
         "Layer|300||\nDeep|300|italic|\nDeep|||\nOwn|||condensed\nE|300||\n"},
        {"selector lists: each selector's own specificity over the order of the rules",
         svg + "<style>.b, #t {font-family:Listed} text.a{font-family:Later}</style>"
               "<text id=\"t\" class=\"a\">a</text><text class=\"a b\">b</text>"
               "<text class=\"b\" font-weight=\"bold\">c</text></svg>",
         "Listed|||\nLater|||\nListed|bold||\n"},
        {"attribute selectors of each kind, matching",
         svg + "<style>text[data-a]{font-family:Present} text[data-b=exact]{font-family:Equals} "
               "text[data-c~=word]{font-family:Word} text[lang|=en]{font-family:Dash} "
               "text[data-d^=pre]{font-family:Prefix} text[data-e$=post]{font-family:Suffix} "
               "text[data-f*=mid]{font-family:Middle} [data-g]{font-weight:300}</style>"
               "<text data-a=\"\">a</text><text data-b=\"exact\">b</text><text data-c=\"one word&#9;two\">c</text>"
               "<text lang=\"en\">d</text><text lang=\"en-GB\" data-g=\"x\">e</text><text data-d=\"prefix\">f</text>"
               "<text data-e=\"a-post\">g</text><text data-f=\"amidst\">h</text></svg>",
         "Present|||\nEquals|||\nWord|||\nDash|||\nDash|300||\nPrefix|||\nSuffix|||\nMiddle|||\n"},
        {"attribute selectors of each kind, not matching",
         svg + "<style>text[data-a]{font-family:Present} text[data-b=exact]{font-family:Equals} "
               "text[data-c~=word]{font-family:Word} text[data-c~=\"\"]{font-family:NoWord} "
               "text[lang|=en]{font-family:Dash} text[data-d^=pre]{font-family:Prefix} "
               "text[data-e$=post]{font-family:Suffix} text[data-f*=mid]{font-family:Middle} "
               "text[data-d^=''], text[data-e$=''], text[data-f*='']{font-family:Empty} "
               "tspan[data-a]{font-family:Tspan}</style>"
               "<text data-b=\"exactly\" font-family=\"N1\"/><text data-c=\"words one\" font-family=\"N2\"/>"
               "<text lang=\"english\" font-family=\"N3\"/><text data-d=\"apre\" font-family=\"N4\"/>"
               "<text data-e=\"posts\" font-family=\"N5\"/><text data-f=\"mi d\" font-family=\"N6\"/>"
               "<text data-c=\"\" font-family=\"N7\"/><text data-a-b=\"\" font-family=\"N8\"/>"
               "<text data-a=\"\" font-family=\"N9\"><tspan>i</tspan></text></svg>",
         "N1|||\nN2|||\nN3|||\nN4|||\nN5|||\nN6|||\nN7|||\nN8|||\nPresent|||\n"},
        {"attribute values quoted and not; names and values case-sensitive, values not with the i flag",
         svg + "<style>text[data-q=\"a b\"]{font-family:Double} text[data-q='c]d']{font-family:Single} "
               "text[data-q=\"e,f\"], text[data-q=g]{font-family:Comma} "
               "text[ data-u = Word ]{font-family:Unquoted} text[data-i=\"MiXed\" i]{font-family:Flagged} "
               "text[data-s=X S]{font-family:Sensitive} text[DATA-N]{font-family:Upper} "
               "text[data-c~=ONE i]{font-style:italic}</style>"
               "<text data-q=\"a b\">a</text><text data-q=\"c]d\">b</text><text data-q=\"e,f\">b</text><text data-u=\"Word\">c</text>"
               "<text data-u=\"word\" font-family=\"Case\">d</text><text data-i=\"mixed\">e</text>"
               "<text data-s=\"x\" font-family=\"Lower\">f</text><text data-s=\"X\">g</text>"
               "<text data-n=\"\" font-family=\"Named\" data-c=\"two One\">h</text></svg>",
         "Double|||\nSingle|||\nComma|||\nUnquoted|||\nCase|||\nFlagged|||\nLower|||\nSensitive|||\nNamed||italic|\n"},
        {"an attribute test counts as a class does; with types, classes, ids and combinators",
         svg + "<style>text[data-k]{font-family:Attribute} text{font-family:Type;font-weight:bold} "
               "[data-j]{font-family:First} .c{font-family:Second} #i{font-family:Id} "
               "text[data-k][data-j].c{font-style:italic} g[data-layer=top] > text{font-family:Layer} "
               "[data-layer] text{font-weight:300}</style>"
               "<text data-k=\"1\">a</text><text data-j=\"\" class=\"c\">b</text>"
               "<text id=\"i\" class=\"c\" data-k=\"\" data-j=\"\">c</text>"
               "<g data-layer=\"top\"><text>d</text></g><g data-layer=\"low\"><g><text>e</text></g></g></svg>",
         "Attribute|bold||\nSecond|bold||\nId|bold|italic|\nLayer|300||\nType|300||\n"},
        {":not() of classes, ids, attribute tests and lists",
         svg + "<style>text.n:not(.m){font-family:Not} text:not(#x, [data-k]){font-weight:bold} "
               "text:NOT(.n){font-style:italic}</style>"
               "<text class=\"n\">a</text><text class=\"n m\" font-family=\"M\">b</text>"
               "<text id=\"x\" font-family=\"X\">c</text><text data-k=\"\" class=\"n\">d</text></svg>",
         "Not|bold||\nM|bold||\nX||italic|\nNot|||\n"},
        {":not() counts as its most specific argument",
         svg + "<style>text:not(.a, #b){font-family:NotId} #t{font-family:Id} .c{font-weight:bold} "
               ":not(p){font-weight:300}</style><text id=\"t\" class=\"c\">a</text></svg>",
         "NotId|bold||\n"},
        {":nth-child() and :first-child, of a parent's elements",
         svg + "<style>g.kids > text:nth-child(2){font-family:Second} text:nth-child(2n + 1){font-weight:bold} "
               "text:first-child{font-style:italic} text:nth-child(-n+4){font-stretch:condensed} "
               "text:nth-child(even):nth-child(3n){font-family:Sixth}</style>"
               "<g class=\"kids\" font-family=\"F\"><text>1</text><text>2</text><rect/><text>4</text>"
               "<text>5</text><text>6</text></g></svg>",
         "F|bold|italic|condensed\nSecond|||condensed\nF|||condensed\nF|bold||\nSixth|||\n"},
        {":nth-of-type(), of a parent's elements of its name",
         svg + "<style>text:nth-of-type(2){font-weight:bold} text:nth-child(2){font-style:italic} "
               "tspan:nth-of-type(1){font-stretch:condensed}</style><g font-family=\"F\"><rect/><text>a</text><rect/>"
               "<text>b<tspan>c</tspan></text></g></svg>",
         "F||italic|\nF|bold||\nF|bold||condensed\n"},
        {":last-child, of a parent's elements, the text after it not counted",
         svg + "<style>text:last-child{font-weight:bold} tspan:last-child{font-style:italic} "
               "text:not(:last-child){font-stretch:condensed}</style><g font-family=\"F\"><text>a</text><text>b</text>"
               "</g><g font-family=\"F\"><text>c<tspan>d</tspan> after</text></g></svg>",
         "F|||condensed\nF|bold||\nF|bold|italic|\n"},
        {":lang() of xml:lang on the element or around it, and its subtags; not of lang",
         svg + "<style>text:lang(de){font-family:German} :lang(fr, \"en-GB\"){font-style:italic}</style>"
               "<g xml:lang=\"de-CH\"><text>a</text><text lang=\"de\" xml:lang=\"en-GB\" font-family=\"B\">b</text>"
               "</g><text xml:lang=\"DE\">c</text><text lang=\"de\" font-family=\"E\">d</text>"
               "<g xml:lang=\"de\"><text xml:lang=\"\" font-family=\"U\">e</text></g><text xml:lang=\"deu\" "
               "font-family=\"D\">f</text></svg>",
         "German|||\nB||italic|\nE|||\nU|||\nD|||\n"},
        {"selectors read no further: attributes of a number, pseudo-elements, known pseudo-classes of the wrong "
         "form, An+B spelled otherwise, names of a digit, an escaped line's end, a combinator at an end",
         svg + "<style>text[x=1]{font-family:A} text[x=\"1\" q]{font-family:A} text[*x]{font-family:A} "
               "text::first-line, text:first-child(), text:not, text:link(x), text:nth-child(2 n), "
               "text:nth-child(n of .x), text:lang(){font-family:B} text:hover({font-family:B} "
               ".a\\\nb{font-family:C} 1x, .2y, .-3z{font-family:D} > text{font-family:F} text >{font-family:G} "
               "#a#b{font-family:H} text|{font-family:I} text{font-weight:bold}</style><g/><text id=\"a\" "
               "class=\"2y ab -3z\" x=\"1\">a</text><text font-family=\"Own\">b</text></svg>",
         "Own|bold||\n"},
        // What GIMP's renderer applies but this reader cannot decide may
        // hold: the text is given the rule's values and its own both.
        {"another pseudo-class, with or without an argument, may hold",
         svg + "<style>text:hover{font-family:Hover} text:visited(x){font-weight:bold}</style>"
               "<text font-family=\"Own\">a</text></svg>",
         "Own|||\nHover|||\nOwn|bold||\nHover|bold||\n"},
        {":not() of a selector of combinators holds where its last compound does not match, and else may",
         svg + "<style>text:not(g text){font-family:Free} text:not(g > tspan){font-weight:bold}</style>"
               "<text>a<tspan>b</tspan></text><g><text font-family=\"G\">c</text></g></svg>",
         "Free|bold||\nG|bold||\n"},
        {"any namespace is as none; another namespace's prefix, of a type or an attribute, may hold",
         svg + "<style>*|text{font-weight:bold} *|*{font-style:italic} svg|text{font-family:Prefixed} "
               "text[*|x]{font-family:Attribute} text[|y]{font-stretch:condensed}</style>"
               "<text font-family=\"F\" x=\"1\" y=\"2\">a</text></svg>",
         "F|bold|italic|condensed\nPrefixed|bold|italic|condensed\nAttribute|bold|italic|condensed\n"},
        {":link, of an <a> with a link",
         svg + "<style>a:link > text{font-family:Linked} :link{font-weight:bold}</style>"
               "<a xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"#q\"><text>a</text></a>"
               "<a href=\"\"><text>b</text></a><a><text font-family=\"None\">c</text></a>"
               "<g href=\"#q\"><text font-family=\"G\">d</text></g></svg>",
         "Linked|bold||\nNone|||\nG|||\n"},
        {":not() of :not(), and nested past the depth read, which may hold",
         svg + "<style>text:not(:not(.a)){font-family:Twice} text:not(:not(:not(.a))){font-weight:bold} "
               "text:not(:not(:not(:not(:not(:not(:not(:not(:not(.z))))))))){font-style:italic}</style>"
               "<text class=\"a\">a</text><text class=\"b\" font-family=\"B\">b</text></svg>",
         "Twice|||\nTwice||italic|\nB|bold||\nB|bold|italic|\n"},
        {":nth-last-child() and :last-child, :only-child (also in a list), of a parent's elements",
         svg + "<style>text:nth-last-child(2){font-weight:bold} p, text:only-child{font-style:italic} "
               "text:nth-last-child(odd){font-stretch:condensed}</style><g font-family=\"F\"><text>1</text>"
               "<text>2</text><rect/></g><g font-family=\"G\"><text>3</text></g></svg>",
         "F|||condensed\nF|bold||\nG||italic|condensed\n"},
        {":first-of-type, :nth-last-of-type(), :last-of-type and :only-of-type, of a parent's elements of its name",
         svg + "<style>text:first-of-type{font-weight:bold} text:nth-last-of-type(2){font-style:italic} "
               "tspan:only-of-type{font-stretch:condensed} text:last-of-type{font-family:Last}</style>"
               "<g font-family=\"F\"><rect/><text>a</text><rect/><text>b<tspan>c</tspan><tspan>d</tspan></text>"
               "<text>e<tspan>f</tspan></text></g></svg>",
         "F|bold||\nF||italic|\nLast|||\nLast|||condensed\n"},
        {":empty (comments aside, blanks not), :not(:empty) and :root",
         svg + "<style>text:empty{font-family:Empty} text:not(:empty){font-weight:bold} :root > text{font-style:italic} "
               "text:root{font-family:Root} g:empty + text{font-stretch:condensed}</style><text/>"
               "<text font-family=\"F\">a</text><g><!-- c --></g><text font-family=\"G\"> </text>"
               "<g> </g><text font-family=\"H\"><tspan/></text></svg>",
         "Empty||italic|\nF|bold|italic|\nG|bold|italic|condensed\nH|bold|italic|\n"},
        {"next- and later-sibling combinators, among a parent's elements only",
         svg + "<style>rect + text{font-weight:bold} rect ~ text{font-style:italic} g.a + g text{font-stretch:condensed} "
               "text + text{font-family:Next}</style><g font-family=\"F\"><text>a</text><rect/><text>b</text><g/>"
               "<text>c</text></g><g class=\"a\"/><g font-family=\"G\"><text>d</text></g>"
               "<g font-family=\"H\"><rect/><g><rect/></g><text>e</text><text>f</text></g></svg>",
         "F|||\nF|bold|italic|\nF||italic|\nG|||condensed\nH||italic|\nNext||italic|\n"},
        {"escaped names, attribute values and languages",
         svg + "<style>.\\31 23{font-family:Digits} #\\31 x{font-weight:bold} t\\65xt.a\\.b{font-style:italic} "
               "text[data-a='\\31 x']{font-stretch:condensed} text[data-b=\\31 y]{font-family:Value} "
               "text:lang(\\64 e){font-family:German} .\\0000310{font-family:Six}</style><text class=\"123\">a</text>"
               "<text id=\"1x\" class=\"a.b\" font-family=\"F\">b</text><text data-a=\"1x\" font-family=\"G\">c</text>"
               "<text data-b=\"1y\">d</text><text xml:lang=\"de\">e</text><text class=\"10\">f</text></svg>",
         "Digits|||\nF|bold|italic|\nG|||condensed\nValue|||\nGerman|||\nSix|||\n"},
        {"an important family or font shorthand, which GIMP's renderer drops",
         svg + "<style>text{font-family:Sheet} .i{font-family:Important !important} "
               ".f{font: bold 12px Shorthand !important}</style><text class=\"i\">a</text>"
               "<text class=\"f\" font-family=\"Attr\" font-weight=\"300\">b</text>"
               "<text style=\"font-family:Inline !important;font-style:italic\">c</text>"
               "<text style=\"font-family: Kept; font: 12px Dropped !important; font-weight: bold !important\">d</text>"
               "</svg>",
         "Sheet|||\nSheet|300||\nSheet||italic|\nKept|bold||\n"},
        {"the values a use gives what it draws, before or after it, through a use of a use",
         svg + "<defs><text id=\"t\">a</text><g id=\"g\" font-weight=\"bold\"><text>b</text></g>"
               "<use id=\"u\" href=\"#t\" font-style=\"italic\"/></defs><use xlink:href=\"#t\" font-family=\"ByUse\" "
               "xmlns:xlink=\"http://www.w3.org/1999/xlink\"/><g font-family=\"Around\"><use href=\"#g\"/></g>"
               "<use href=\"#u\" font-family=\"Twice\"/><use href=\"#late\" font-family=\"Late\"/>"
               "<use href=\"other.svg#late\" font-family=\"Other\"/><text id=\"late\" font-weight=\"300\">c</text></svg>",
         "Twice||italic|\nByUse|||\nAround|bold||\nLate|300||\n"},
        {"a use of a use of a use, chained deeper than the file is read again",
         svg + "<defs><text id=\"t\" font-weight=\"bold\">a</text><use id=\"u1\" href=\"#t\"/>"
               "<use id=\"u2\" href=\"#u1\"/><use id=\"u3\" href=\"#u2\"/><use id=\"u4\" href=\"#u3\"/>"
               "<use id=\"u5\" href=\"#u4\"/></defs><use href=\"#u5\" font-family=\"Deep\"/></svg>",
         "Deep|bold||\n"},
        {"groups of uses so chained",
         svg + "<defs><text id=\"t\" font-weight=\"300\">a</text><g id=\"g1\"><use href=\"#t\"/></g>"
               "<g id=\"g2\"><use href=\"#g1\"/></g><g id=\"g3\"><use href=\"#g2\"/></g>"
               "<g id=\"g4\"><use href=\"#g3\"/></g><g id=\"g5\"><use href=\"#g4\"/></g></defs>"
               "<use href=\"#g5\" font-family=\"Far\"/></svg>",
         "Far|300||\n"},
        {"important declarations",
         svg + "<style>.i{font-weight:900 !important;font-family:Sheet} .i{font-weight:100} #n{font-family:Id}"
               "</style><text class=\"i\" style=\"font-weight:normal;font-family:Inline\">a</text>"
               "<text class=\"i\" style=\"font-weight:300 !important\">b</text><text class=\"i\" id=\"n\">c</text>"
               "<text style=\"font-weight:bold !important;font-weight:200\" font-family=\"Attr\">d</text>"
               "<text style=\"font-weight:600 ! IMPORTANT;font-weight:200\" font-family=\"Apart\">e</text></svg>",
         "Inline|900||\nSheet|300||\nId|900||\nAttr|bold||\nApart|600||\n"},
        {"rules a sheet inside a group gives the group and what follows in it",
         svg + "<g class=\"l\"><style>.l{font-family:Group} g.l text{font-weight:bold}</style><text>a</text></g>"
               "<text font-family=\"Outside\">b</text></svg>",
         "Group|bold||\nOutside|||\n"},
        {"a sheet of another language", svg + "<style type=\"text/xsl\">text{font-family:Other}</style><text/></svg>",
         ""},
        {"the font shorthand",
         svg + "<text style=\"font: italic 300 12px &quot;Noto Serif&quot;\"/>"
               "<text style=\"font:bold semi-condensed 12px/1.2 'Noto Sans Display', sans-serif\"/>"
               "<text style=\"FONT: Oblique 10deg small-caps 10pt / 2 Serif\"/>"
               "<text style=\"font-weight:bold; font: 12px Later\"/>"
               "<style>.f{font: 300 condensed 40px 'Noto Serif'}</style><text class=\"f\"/></svg>",
         "\"Noto Serif\"|300|italic|normal\n'Noto Sans Display', sans-serif|bold|normal|semi-condensed\n"
         "Serif|normal|Oblique 10deg|normal\nLater|normal|normal|normal\n'Noto Serif'|300|normal|condensed\n"},
        {"a later declaration over an earlier one, one dropped counting for nothing",
         svg + "<text style=\"font: 12px Short; font-weight: bold; font-family: First; font-family: Last\"/>"
               "<text style=\"font-family: Kept; font-family: ; font: caption; font-weight: 300; font-weight: "
               "bold !important; font-weight: 200\"/></svg>",
         "Last|bold|normal|normal\nKept|bold||\n"},
        {"a font shorthand that names no font",
         svg + "<text style=\"font: caption\"/><text style=\"font: italic bold\"/><text style=\"font: 12px\"/>"
               "<text style=\"font: italic bold normal small-caps condensed 12px Five\"/></svg>",
         ""},
    };
    const std::string path = FmTestMakeTempFolder("svg-sheets") + "/drawing.svg";
    // Texts drawn by uses are listed with the values the use hands down. The text t has no family
    // where it is defined, so it gives no line by itself. The use of u in the family Twice passes
    // through u's italic and gives Twice||italic; the direct use gives ByUse. A use that points
    // into another file is not followed, so no line says Other.
    for (const auto& c : kCases)
    {
        Write(path, c.document);
        // The strings tell a reset from a property never set. The font shorthand sets weight,
        // style and stretch as well, so "font-weight:bold; font: 12px Later" prints normal for all
        // three. A bold that follows the shorthand is kept, as in Last|bold|normal|normal.
        // Declarations without a shorthand leave the others empty.
        EXPECT_EQ(Described(GimpSvgFonts::ReadTextFonts(path)), c.expected) << c.name;
    }
}

// A sheet's imports of a hundred sheets, the last giving .a a family, and of
// the first of a hundred that each import the next, the last giving .b one;
// the files they name.
std::pair<std::string, std::vector<std::pair<std::string, std::string>>> ManySheets()
{
    // Two shapes of a hundred imports. The sheet itself names s1.css to s100.css and then c1.css,
    // 101 imports; each s file stands alone, while c1 leads to c2 and so on to c100. Only s100 and
    // c100 give a family, so a reader that stopped early, in breadth or in depth, would lose
    // Hundredth or Chained.
    std::string sheet;
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 1; i <= 100; ++i)
    {
        const std::string n = std::to_string(i);
        sheet += "@import url(s" + n + ".css);";
        // The first 99 hold a rule for a class no text has and a property that is no font's, so
        // they cost a read and change no result.
        files.emplace_back("s" + n + ".css", i == 100 ? ".a{font-family:Hundredth}" : ".s" + n + "{font-size:1px}");
        files.emplace_back("c" + n + ".css",
                           i == 100 ? ".b{font-family:Chained}" : "@import url(c" + std::to_string(i + 1) + ".css);");
    }
    return {sheet + "@import url(c1.css);", files};
}

// The sheets a <style> sheet imports, as GIMP's renderer reads them: from
// the SVG's folder or below it, relative to the sheet that imports them,
// where the import stands; what lies outside, is no regular file, or is
// imported for some media only gives nothing, and a FIFO is not waited on.
TEST(GimpFileFontsTest, SvgSheetsAreImportedFromTheFilesFolderOnly)
{
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" font-family=\"Own\"><style>";
    // Closes the sheet that the string above opens; a case's sheet goes between the two. Classes
    // that no sheet styles fall back to the root's Own and share one line: where a.css and b.css
    // style a and b, the result is A, B and a single Own for c and d.
    const std::string texts = "</style><text class=\"a\">a</text><text class=\"b\">b</text><text class=\"c\">c</text>"
                              "<text class=\"d\">d</text></svg>";
    const std::string outside = FmTestMakeTempFolder("svg-outside") + "/outside.css";
    // Styles all four classes, so Outside would show in the result if any of the refused ways
    // reached this file.
    Write(outside, ".a, .b, .c, .d{font-family:Outside}");
    const struct
    {
        const char* name;
        std::string sheet;
        std::vector<std::pair<std::string, std::string>> files;  // beside the SVG; "->" links, "|" a FIFO
        // Where an import stands between two rules, its sheet counts as written there. Imported
        // beats Before, which comes earlier, for class a, and loses to After, which comes later,
        // for class b; all are rules of one class, so only the order decides.
        std::string expected;
    } kCases[] = {
        {"beside the file, by url() and by a string",
         "@import url(a.css); @import \"b.css\";", {{"a.css", ".a{font-family:A}"}, {"b.css", ".b{font-family:B}"}},
         "A|||\nB|||\nOwn|||\n"},
        {"below it, and what that sheet imports relative to itself",
         "@import url( 'sub/c.css' );", {{"sub/c.css", "@import 'd.css'; .c{font-family:C}"},
                                        {"sub/d.css", ".d{font-family:D}"}},
         "Own|||\nC|||\nD|||\n"},
        {"where the import stands, before the importing sheet's rules",
         ".a{font-family:Before} @import url(a.css); .b{font-family:After}",
         {{"a.css", ".a, .b{font-family:Imported}"}}, "Imported|||\nAfter|||\nOwn|||\n"},
        {"a sheet that imports itself, read once", "@import url(a.css);",
         {{"a.css", "@import url(a.css); .a{font-family:A}"}}, "A|||\nOwn|||\n"},
        {"outside the folder, by a parent, an absolute path, a scheme or a link",
         "@import url(../outside.css); @import url(" + outside + "); @import url(file://" + outside +
             "); @import url(link.css);",
         {{"../outside.css", ".a{font-family:Parent}"}, {"link.css", "->" + outside}}, "Own|||\n"},
        {"a FIFO, a folder and a missing file", "@import url(fifo.css); @import url(sub); @import url(none.css);",
         {{"fifo.css", "|"}, {"sub/x.css", ".a{font-family:Folder}"}}, "Own|||\n"},
        {"for some media only", "@import url(a.css) screen; @import url(b.css) supports(display: grid);",
         {{"a.css", ".a{font-family:A}"}, {"b.css", ".b{font-family:B}"}}, "Own|||\n"},
        {"a hundred sheets, and a chain of a hundred, each read", ManySheets().first, ManySheets().second,
         "Hundredth|||\nChained|||\nOwn|||\n"},
    };
    for (const auto& c : kCases)
    {
        // The SVG gets a folder inside the temporary one, so that the case's ../outside.css lands
        // beside that folder and still within what this case made.
        const std::string folder = FmTestMakeTempFolder("svg-imports") + "/drawing";
        std::filesystem::create_directories(folder);
        for (const auto& [name, content] : c.files)
        {
            const std::string path = folder + "/" + name;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            // The text after the arrow is the link's target. That target exists and can be read,
            // so the link is passed over for where it leads and not because it dangles.
            if (content.rfind("->", 0) == 0)
                std::filesystem::create_symlink(content.substr(2), path);
            else if (content == "|")
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            else
                Write(path, content);
        }
        Write(folder + "/drawing.svg", svg + c.sheet + texts);
        // Nothing opens the FIFO for writing. A reader that opened it in the blocking way would
        // wait for a writer without end, and this case would hang instead of fail.
        EXPECT_EQ(Described(GimpSvgFonts::ReadTextFonts(folder + "/drawing.svg")), c.expected) << c.name;
    }
}

// An SVG's XMP packet is read from its one read by libxml2, not by the XMP
// toolkit's handler: the font list and the record of a packet in the
// metadata, the namespaces around it declared where SVG files declare them;
// a packet that holds an entity reference or is longer than packets are,
// or in a file that does not parse, names nothing.
TEST(GimpFileFontsTest, SvgXmpPacketsAreReadFromTheReadOfTheText)
{
    ASSERT_EQ(InitializeGlyphsealXMP(), 0);
    // The packet below uses the rdf prefix without declaring it. Taken out of the file and parsed
    // by itself it would have an unbound prefix, so the declarations around a packet have to be
    // brought along with it.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
    const std::string slug =
        "<metadata><?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<!-- a comment --><rdf:RDF><rdf:Description rdf:about=\"\" "
        "xmlns:CorvantaGlyphSeal=\"http://ns.corvanta.com/glyphseal/1.0/\"><CorvantaGlyphSeal:slug><rdf:Bag>"
        "<rdf:li rdf:parseType=\"Resource\"><CorvantaGlyphSeal:PostScriptName>LMRoman10-Bold"
        "</CorvantaGlyphSeal:PostScriptName></rdf:li></rdf:Bag></CorvantaGlyphSeal:slug></rdf:Description>"
        "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?></metadata>";
    std::string longPacket = GimpSvgMetadataNaming("EBGaramond12-Regular");
    // Each of the two insertions adds 5 << 20 = 5,242,880 bytes, more than the 4,194,304 of 4 MiB:
    // this one as blanks between elements, the next as the text of a value.
    longPacket.insert(longPacket.find("<rdf:RDF>"), "<!-- -->" + std::string(5 << 20, ' '));
    // This search starts from the front again and finds the packet's first description, since the
    // blanks put in before hold none.
    longPacket.insert(longPacket.find("<rdf:Description"), "<rdf:Description rdf:about=\"\"><rdf:value>" +
                                                                std::string(5 << 20, 'v') +
                                                                "</rdf:value></rdf:Description>");
    const struct
    {
        const char* name;
        std::string document;
        // The names in the order the file gives them, each once: in the late-sheet case the sheet
        // stands after the text it styles, and the packet must still not be counted twice.
        std::vector<std::string> names;
    } kCases[] = {
        {"a font list, its namespaces declared on the root and on its elements",
         svg + GimpSvgMetadataNaming("EBGaramond12-Regular") + "</svg>", {"EBGaramond12-Regular"}},
        {"a record, with comments and instructions about it", svg + slug + "</svg>", {"LMRoman10-Bold"}},
        {"a record and a font list after a late sheet",
         svg + "<text class=\"a\"/><style>.a{font-weight:bold}</style>" + slug +
             GimpSvgMetadataNaming("EBGaramond12-Regular") + "</svg>",
         {"LMRoman10-Bold"}},
        {"a packet holding an entity reference",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY f \"EBGaramond12-Regular\"> ]>\n" + svg +
             GimpSvgMetadataNaming("&f;") + "</svg>",
         {}},
        {"a packet of more than 4 MiB", svg + longPacket + "</svg>", {}},
        {"a packet in a file that does not parse", svg + GimpSvgMetadataNaming("EBGaramond12-Regular") + "<g>", {}},
    };
    const std::string path = FmTestMakeTempFolder("svg-xmp") + "/drawing.svg";
    for (const auto& c : kCases)
    {
        Write(path, c.document);
        EXPECT_EQ(FileFontNames(path), c.names) << c.name;
    }
}

// Files made to hold the host: each read through the adapter's own road
// ends within a second and under an address-space limit of 64 MiB above
// what the process maps, in a child so that a reader that runs away
// cannot take the test with it.
TEST(GimpFileFontsTest, HostileInputsAreReadWithinASecondAndAFewTensOfMegabytes)
{
    // The limit is set relative to what is mapped, and the check holds below 64 GiB, the status
    // figure being in KiB. Without it the whole test is skipped, the time bounds included.
    if (!GimpCanLimitMemory())
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no address-space limit to test under";
    const std::string folder = FmTestMakeTempFolder("hostile");
    auto repeat = [](const std::string& text, std::size_t times)
    {
        std::string out;
        out.reserve(text.size() * times);
        for (std::size_t i = 0; i < times; ++i)
            out += text;
        return out;
    };
    // Each of these makers takes a path and returns the work, which runs later in the child. The
    // path is captured by value because the maker has returned by then. The work gives only a
    // short count, since its result comes back to the test as text through a pipe.
    auto svgFonts = [](const std::string& path)
    { return [path] { return std::to_string(GimpSvgFonts::ReadTextFonts(path).size()) + " fonts"; }; };
    auto fileRecords = [](const std::string& path)
    {
        return [path]
        {
            CFMutableArrayRef fonts = GimpActivation::CreateFileFontRecords(path);
            const CFIndex count = CFArrayGetCount(fonts);
            CFRelease(fonts);
            return std::to_string(count) + " records";
        };
    };
    // With the XMP toolkit started, as the extension starts it.
    auto everyReader = [&](const std::string& path)
    {
        // The toolkit is started inside the child's work, so its start counts against the same
        // second and the same memory limit as the reading.
        return [path, fileRecords]
        {
            (void)InitializeGlyphsealXMP();
            return fileRecords(path)();
        };
    };
    auto markup = [](std::string text)
    {
        // Markup is handed over in memory, not by a file: the cases that use this leave their file
        // empty and ignore the path.
        return [text]
        { return std::to_string(GimpTextFonts::FontDescriptionsFromMarkup(text).size()) + " descriptions"; };
    };
    // Left open for the cases to add to and close. Its one text names EB Garamond, so 0 fonts in a
    // case built on it means that the whole file was refused, not that it names none.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text font-family=\"EB Garamond\">a</text>";
    auto withSubset = [&](const std::string& subset, const std::string& body = std::string())
    { return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [" + subset + "]>\n" + svg + body + "</svg>"; };
    // A hundred nested groups with a hundred declarations each. The names hold level and number,
    // so none hides another, and all 10,000 are in scope at each of the 500,000 texts inside.
    std::string nestedNamespaces = svg;
    for (int level = 0; level < 100; ++level)
    {
        nestedNamespaces += "<g";
        for (int i = 0; i < 100; ++i)
            nestedNamespaces += " xmlns:l" + std::to_string(level) + "n" + std::to_string(i) + "=\"u\"";
        nestedNamespaces += ">";
    }
    nestedNamespaces += repeat("<text/>", 500000) + repeat("</g>", 100) + "</svg>";
    // The same number of declared attributes in two shapes: here 100,000 lists of one attribute,
    // each for another element, and in the next string one list that holds them all and that its
    // case closes.
    std::string attributeLists;
    std::string oneAttributeList = "<!ATTLIST svg";
    std::string entities;
    // The 100,000 attributes stand in the entity's value. The document's body holds only the
    // reference to it, so a count over the tags of the body would find none of them.
    std::string entityOfAttributes = "<!ENTITY e \"<g";
    for (int i = 0; i < 200000; ++i)
        entities += "<!ENTITY e" + std::to_string(i) + " \"v\">";
    for (int i = 0; i < 100000; ++i)
    {
        attributeLists += "<!ATTLIST e" + std::to_string(i) + " a CDATA \"v\">";
        oneAttributeList += " a" + std::to_string(i) + " CDATA #IMPLIED";
        entityOfAttributes += " a" + std::to_string(i) + "=''";
    }
    entityOfAttributes += "/>\">";
    // UTF-7 writes a quote as "+ACI-", which no byte count of quotes sees.
    std::string utf7 = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>";
    // Only the quotes are rewritten. The XML declaration in front, which names the encoding, keeps
    // plain ones.
    for (char c : GimpSvgOfAttributes(100000))
        utf7 += c == '"' ? std::string("+ACI-") : std::string(1, c);
    // A UTF-16 file is read in UTF-16, not as bytes that hide its markup.
    std::string utf16 = "\xFF\xFE";
    // A zero byte after each character is its UTF-16 little-endian form as long as the text is
    // ASCII.
    for (char c : GimpSvgOfAttributes(100000))
        utf16 += std::string(1, c) + '\0';
    std::string distinctSpans;
    for (int i = 0; i < 100000; ++i)
        distinctSpans += "<span font=\"Hostile " + std::to_string(i) + "\">x</span>";
    // Markup Pango reads: tags nested deep around one run, and runs each in
    // a tag of its own.
    const std::string deepTags = "<markup><span font=\"Hostile\">" + repeat("<b><i>", 50000) + "x" +
                                 repeat("</i></b>", 50000) + "</span></markup>";
    std::string distinctTags = "<markup><span font=\"Hostile\">";
    // The weights run from 100 to 999 and repeat after 900 runs, while the letter spacing differs
    // in each, so no two neighbours are alike. The spacing is no part of a font description, which
    // leaves 900 descriptions for 100,000 runs.
    for (int i = 0; i < 100000; ++i)
        distinctTags += "<span weight=\"" + std::to_string(100 + i % 900) + "\" letter_spacing=\"" + std::to_string(i) +
                        "\">x</span>";
    distinctTags += "</span></markup>";
    auto layerFonts = [](const std::string& path)
    { return [path] { return std::to_string(GimpXcfRecord::ReadTextLayerFonts(path).size()) + " fonts"; }; };
    // The family stands in the file once and is inherited by each text. Copied into 100,000 fonts
    // it would take some 100 MB, more than the 64 MiB the child may add; at the expected 4,096
    // fonts it is about 4 MB.
    std::string distinctWeights = "<svg xmlns=\"http://www.w3.org/2000/svg\"><g font-family=\"" +
                                  std::string(1000, 'F') + "\">";
    for (int i = 0; i < 100000; ++i)
        distinctWeights += "<text font-weight=\"" + std::to_string(i) + "\"/>";
    distinctWeights += "</g></svg>";
    // A sheet of rules for each text, after the text, so that the file is
    // read twice.
    std::string lateSheet = "<svg xmlns=\"http://www.w3.org/2000/svg\"><g font-family=\"F\">";
    // Text number n has the class of rule number n, so each of the 100,000 would have a weight of
    // its own; the other 150,000 rules match nothing. The texts come before the sheet and cannot
    // be styled until it is read.
    for (int i = 0; i < 100000; ++i)
        lateSheet += "<text class=\"c" + std::to_string(i) + "\"/>";
    lateSheet += "</g><style>";
    for (int i = 0; i < 250000; ++i)
        lateSheet += ".c" + std::to_string(i) + "{font-weight:" + std::to_string(i) + "}";
    lateSheet += "</style></svg>";
    std::string classes;
    for (int i = 0; i < 200; ++i)
        classes += "c" + std::to_string(i) + " ";
    // Each text matches 200 of the 4,096 rules, two million matches over the 10,000 texts. The
    // rules are equally specific, so the last that matches wins: .c199 for each text, which is why
    // a single font is expected.
    std::string manyClasses = "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>";
    for (int i = 0; i < 4096; ++i)
        manyClasses += ".c" + std::to_string(i) + "{font-weight:" + std::to_string(i) + "}";
    manyClasses += "</style><g font-family=\"F\">" + repeat("<text class=\"" + classes + "\"/>", 10000) + "</g></svg>";
    // Substring tests that nearly match each text's value at every place.
    std::string substringTests = "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>";
    // The pattern is 240 times a and then b, compared without regard to case with a value of 1,000
    // times A. It fits at 760 places, and at each of them 240 characters agree before the b fails.
    // Tried plainly, that is about 180,000 comparisons for one rule and one text, with 4,096 rules
    // and 10,000 texts. No rule matches, so one font is left.
    for (int i = 0; i < 4096; ++i)
        substringTests += "text[a*=\"" + std::string(240, 'a') + "b\" i]{font-weight:" + std::to_string(i) + "}";
    substringTests += "</style><g font-family=\"F\">" +
                      repeat("<text a=\"" + std::string(1000, 'A') + "\"/>", 10000) + "</g></svg>";

    // Pseudo-classes: a :not() of a hundred classes in every rule of a full
    // sheet; a :last-child rule, which has the file read twice; a parent of
    // 100,000 differently named elements counted for :nth-of-type (libxml2
    // itself spends seconds on a million names).
    std::string negations = "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>";
    // The texts have the classes b, c and d, none of the hundred listed, so a :not() can be said
    // to hold only after all its arguments were tried. Done in full that is 4,096 x 100 x 10,000,
    // about four billion tests.
    for (int i = 0; i < 4096; ++i)
    {
        negations += "text:not(";
        for (int c = 0; c < 100; ++c)
            negations += std::string(c == 0 ? "" : ",") + ".a" + std::to_string(c);
        negations += "){font-weight:" + std::to_string(i) + "}";
    }
    negations += "</style><g font-family=\"F\">" + repeat("<text class=\"b c d\"/>", 10000) + "</g></svg>";
    // Whether a text is its parent's last child is not known when its start tag is read. Only the
    // last of the 500,000 is bold, so two fonts come out, with and without the weight.
    const std::string lastChildren = "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>text:last-child{font-weight:"
                                     "bold}</style><g font-family=\"F\">" +
                                     repeat("<text/>", 500000) + "</g></svg>";
    std::string names = "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>text:nth-of-type(2){font-weight:bold}"
                        "</style><g font-family=\"F\">";
    // Counting by name under this one parent means an entry for each of e0 to e99999 before the
    // two texts come.
    for (int i = 0; i < 100000; ++i)
        names += "<e" + std::to_string(i) + "/>";
    names += "<text/><text/></g></svg>";
    // Uses: 100,000 of 1,000 texts, each use of its own weight, and a chain
    // of uses of uses that has the file read the most times.
    std::string uses = "<svg xmlns=\"http://www.w3.org/2000/svg\" font-family=\"F\"><defs>";
    for (int i = 0; i < 1000; ++i)
        uses += "<text id=\"t" + std::to_string(i) + "\">a</text>";
    uses += "</defs>";
    // Each text is drawn by a hundred of these uses: t5 by numbers 5, 1005, 2005 and so on. As the
    // weights all differ, the full result would hold 100,000 fonts.
    for (int i = 0; i < 100000; ++i)
        uses += "<use href=\"#t" + std::to_string(i % 1000) + "\" font-weight=\"" + std::to_string(i) + "\"/>";
    // The first of the chain draws the text t0 and each later one draws the use before it, so u999
    // reaches t0 through 999 other uses, each with a style of its own on the way.
    for (int i = 0; i < 1000; ++i)
        uses += "<use id=\"u" + std::to_string(i) + "\" href=\"#" + (i == 0 ? std::string("t0") : "u" + std::to_string(i - 1)) +
                "\" font-style=\"s" + std::to_string(i) + "\"/>";
    uses += repeat("<g><rect/><text/></g>", 200000) + "</svg>";
    // Imports: 100,000 of one sheet beside the file and of missing ones,
    // and a chain of 5,000 sheets each importing the next.
    Write(folder + "/a.css", ".a{font-family:Imported}");
    // The last sheet, c5000.css, imports c5001.css, which is never written, so the chain ends at a
    // name without a file. All the sheets give class a the same family: the result is one font
    // however far the chain is followed.
    for (int i = 1; i <= 5000; ++i)
        Write(folder + "/c" + std::to_string(i) + ".css",
              "@import url(c" + std::to_string(i + 1) + ".css); .a{font-family:Imported}");
    const std::string imports = "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>@import url(c1.css);" +
                                repeat("@import url(a.css);@import url(none.css);", 50000) +
                                "</style><text class=\"a\">a</text></svg>";
    // Rules that may match: 64 of them, each of its own weight, over
    // 100,000 texts of a group that 32 uses draw, each in its own family.
    std::string undecided = "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>";
    // Each of these may hold or not, and all set the weight, so a text can come out with any of 64
    // weights or none: 65 variants, and 2,080 over the 32 families of the uses. The expected count
    // is far lower because the caps end the work first.
    for (int i = 0; i < 64; ++i)
        undecided += "text:hover" + std::to_string(i) + "{font-weight:" + std::to_string(i + 1) + "}";
    undecided += "</style>";
    for (int i = 0; i < 32; ++i)
        undecided += "<use href=\"#g\" font-family=\"F" + std::to_string(i) + "\"/>";
    undecided += "<defs><g id=\"g\">" + repeat("<text>a</text>", 100000) + "</g></defs></svg>";
    const struct
    {
        const char* name;
        std::string file;  // written to the path the reader is given, when not empty
        std::function<std::function<std::string()>(const std::string&)> reader;
        // Counts, often smaller than what the input holds. The 4,096 that recurs for fonts,
        // records and descriptions is where a result list stops, and a refused file shows as 0. A
        // change to one of the caps therefore changes these strings too.
        std::string expected;
    } kCases[] = {
        {"one 100 KB entity referenced 10,000 times in a family",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY e \"" + std::string(100000, 'x') +
             "\"> ]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" font-family=\"EB Garamond\"><text font-family=\"" +
             repeat("&e;", 10000) + "\">a</text></svg>",
         svgFonts, "1 fonts"},
        {"a 9 MB family inherited by 100,000 elements",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><g font-family=\"" + std::string(9 << 20, 'F') + "\">" +
             repeat("<g><text/></g>", 100000) + "</g></svg>",
         svgFonts, "0 fonts"},
        {"a family of 1,000 bytes and 100,000 distinct weights", distinctWeights, svgFonts, "4096 fonts"},
        {"a 7 MB sheet of 250,000 rules after the 100,000 texts it styles", lateSheet, svgFonts, "4096 fonts"},
        {"10,000 texts of 200 classes each", manyClasses, svgFonts, "1 fonts"},
        {"a megabyte of attribute substring tests over 10,000 texts of a kilobyte's value", substringTests, svgFonts,
         "1 fonts"},
        {"4,096 rules of :not() of 100 classes over 10,000 texts", negations, svgFonts, "2 fonts"},
        {"a :last-child rule over 500,000 texts", lastChildren, svgFonts, "2 fonts"},
        {"100,000 element names of one parent and an :nth-of-type rule", names, svgFonts, "1 fonts"},
        {"100,000 uses of 1,000 texts and a chain of 1,000 uses of uses", uses, svgFonts, "1025 fonts"},
        {"100,000 imports of one sheet and of missing ones, and a chain of 5,000", imports, svgFonts, "1 fonts"},
        // The variants of each text stop at their cap, and matching at its cap on checks.
        {"64 rules that may match over 100,000 texts drawn by 32 uses", undecided, svgFonts, "31 fonts"},
        // Matching stops at its caps on checks and on the matches held.
        {"4,096 selectors of 16 compounds over groups nested 250 deep", GimpSvgOfDeepSelectors(false), svgFonts,
         "3 fonts"},
        {"4,096 selectors of 16 compounds joined as children over groups nested 250 deep",
         GimpSvgOfDeepSelectors(true), svgFonts, "1 fonts"},
        {"an XCF record of 10,000 distinct faces", XcfOfRecord(10000), fileRecords, "4096 records"},
        {"an XCF record of 1 MB of empty arrays", XcfOfRecord(0, repeat("<array/>", 130000)), fileRecords, "0 records"},
        {"an XCF record of 60 MB", XcfOfRecord(1, std::string(60 << 20, ' ')), fileRecords, "0 records"},
        {"4,000 offsets of one layer of 10,000 parasites", XcfOfOneLayerOffsetAgain(), layerFonts, "1 fonts"},
        {"4,000 overlapping layers of one list of 10,000 parasites", XcfOfOverlappingLayers(), layerFonts, "1 fonts"},
        {"text layers naming 4,096 distinct fonts, many twice", XcfOfDistinctTextLayerFonts(), fileRecords,
         "4096 records"},
        {"2 MB of span tags closed once at the end", "", [&](const std::string&)
         { return markup(repeat("<span font=\"Hostile\" ", 100000) + ">x</span>"); }, "1 descriptions"},
        {"100,000 spans of distinct fonts", "", [&](const std::string&) { return markup(distinctSpans); },
         "4096 descriptions"},
        {"100,000 tags nested around one run", "", [&](const std::string&) { return markup(deepTags); },
         "2 descriptions"},
        {"100,000 runs in distinct tags of 900 weights", "", [&](const std::string&) { return markup(distinctTags); },
         "900 descriptions"},
        // What libxml2 spends the square of, refused before it parses any.
        {"100,000 attributes on one element", GimpSvgOfAttributes(100000), svgFonts, "0 fonts"},
        {"300,000 namespace declarations on one element", GimpSvgOfNamespaces(300000), svgFonts, "0 fonts"},
        {"600,000 namespace declarations, through every reader of an SVG", GimpSvgOfNamespaces(600000),
         everyReader, "0 records"},
        {"10,000 namespace declarations in scope over 500,000 elements", nestedNamespaces, svgFonts, "0 fonts"},
        // Long values, which the XMP toolkit's SVG handler parses in the
        // square of their length, and one longer than libxml2 reads.
        {"an 8 MB photo embedded in an SVG, through every reader", GimpSvgOfEmbeddedPhoto(8 << 20), everyReader,
         "1 records"},
        {"25 MB of attribute values of 8 MB each, through every reader", GimpSvgOfLongValues(3, 8300000),
         everyReader, "1 records"},
        {"a 26 MB value libxml2 refuses, through every reader", GimpSvgOfEmbeddedPhoto(26000000), everyReader,
         "0 records"},
        {"a value of 10,000,001 bytes, one more than libxml2 reads",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><desc data-v=\"" + std::string(10000001, 'v') +
             "\"/><text font-family=\"EB Garamond\">a</text></svg>",
         svgFonts, "0 fonts"},
        {"100,000 attribute lists of a DTD", withSubset(attributeLists), svgFonts, "0 fonts"},
        {"an attribute list of 100,000 attributes", withSubset(oneAttributeList + ">"), svgFonts, "0 fonts"},
        {"200,000 entities", withSubset(entities), svgFonts, "0 fonts"},
        {"an entity of an element of 100,000 attributes referenced once", withSubset(entityOfAttributes, "&e;"),
         svgFonts, "0 fonts"},
        {"a parameter entity referenced 100,000 times",
         withSubset("<!ENTITY % p \"<!ATTLIST svg a CDATA 'v'>\">" + repeat("%p;", 100000)), svgFonts, "0 fonts"},
        {"100,000 attributes in UTF-16", utf16, svgFonts, "0 fonts"},
        {"100,000 attributes in UTF-7", utf7, svgFonts, "0 fonts"},
    };
    for (const auto& c : kCases)
    {
        // An XCF file is told by its first four bytes, gimp. The comparison also works on the
        // empty file of the markup cases, which then get an .svg path that their reader does not
        // look at.
        const std::string path = folder + "/hostile" + (c.file.compare(0, 4, "gimp") == 0 ? ".xcf" : ".svg");
        if (!c.file.empty())
            Write(path, c.file);
        // The inputs were built before the fork and are part of what the child already maps, so
        // the 64 MiB are for the reader's own work alone. A read that does not end is killed after
        // the default of 30 seconds.
        const SGimpBoundedRead read = GimpReadBounded(c.reader(path), 64);
        // An EXPECT, so the cases after a failed one still run. For a child that was killed or
        // threw, seconds stays 0 and found stays empty: the time check below then passes, and this
        // line and the last one report the failure.
        EXPECT_TRUE(read.ended) << c.name << ": ran out of memory or time";
        // Processor time taken in the child around the read, so neither building the inputs nor
        // waiting for a core counts.
        EXPECT_LT(read.seconds, 1.0) << c.name;
        EXPECT_EQ(read.found, c.expected) << c.name;
    }
}

// The checks made before libxml2 parses a file pass what drawing programs
// write: other encodings, DTDs of entities, markup characters in values,
// comments, instructions and CDATA, and elements near the bounds.
TEST(GimpFileFontsTest, SvgFilesWithinTheParsersBoundsAreRead)
{
    const std::string text = "<text font-family=\"EB Garamond\">a</text>";
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    // Works on ASCII only: each character becomes itself and a zero byte, the zero behind it in
    // little-endian order and before it in big-endian order, with the matching byte-order mark in
    // front.
    auto utf16 = [](const std::string& ascii, bool little)
    {
        std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char c : ascii)
            out += little ? std::string(1, c) + '\0' : '\0' + std::string(1, c);
        return out;
    };
    std::string attributes = "<text font-family=\"EB Garamond\"";
    std::string nested = svg;
    // The attributes a0 to a254 stand beside the family, which makes 256 on this element.
    for (int i = 0; i < 255; ++i)
        attributes += " a" + std::to_string(i) + "=\"v\"";
    // One declaration on each of 200 nested groups, none of them closed before the text, so all
    // 200 are in scope where the font is read.
    for (int i = 0; i < 200; ++i)
        nested += "<g xmlns:n" + std::to_string(i) + "=\"urn:n\">";
    nested += text;
    for (int i = 0; i < 200; ++i)
        nested += "</g>";
    // One string for both byte orders: its declaration says only UTF-16, and the mark that the
    // conversion adds tells which order it is.
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + svg + text + "</svg>";
    const struct
    {
        const char* name;
        // In the ISO 8859-1 case the mark at the start says UTF-8 and the declaration says
        // otherwise. The byte E9 is a letter in ISO 8859-1, but in UTF-8 it opens a sequence of
        // three bytes that the t after it cannot continue; the text behind it still has to be
        // read.
        std::string bytes;
    } kCases[] = {
        {"UTF-16, little-endian", utf16(document, true)},
        {"UTF-16, big-endian", utf16(document, false)},
        {"ISO 8859-1 with a byte-order mark of UTF-8",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + svg + "<desc>\xE9t\xE9</desc>" + text +
             "</svg>"},
        {"Illustrator's DTD of namespace entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
         "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n"
         "<!-- a comment's \" and ] -->\n<!ENTITY st0 \"fill:#FFFFFF;\">\n<?pi x?>\n"
         "<!ATTLIST svg xml:space (default|preserve) #IMPLIED>]>\n<svg xmlns=\"&ns_svg;\">" +
             text + "</svg>"},
        {"markup characters in values, comments, instructions and CDATA",
         svg + "<desc title='a \"b>\" c'>1 &lt; 2</desc><!-- <text a=\" -->"
               "<?pi <g a=\"?><style><![CDATA[ a > b { x: \"<\" } ]]></style>" +
             text + "</svg>"},
        {"255 attributes on one element", svg + attributes + ">a</text></svg>"},
        // libxml2 reads start tags of up to 10,000,000 bytes.
        {"a value of 9,000,000 bytes", svg + "<desc data-v=\"" + std::string(9000000, 'v') + "\"/>" + text + "</svg>"},
        {"200 namespace declarations in scope", nested + "</svg>"},
    };
    const std::string path = FmTestMakeTempFolder("svg-bounds") + "/drawing.svg";
    for (const auto& c : kCases)
    {
        Write(path, c.bytes);
        // Each case wraps the same text, so the cases carry no expected value: a file refused by
        // mistake gives an empty string here.
        EXPECT_EQ(Described(GimpSvgFonts::ReadTextFonts(path)), "EB Garamond|||\n") << c.name;
    }
}
}  // namespace
