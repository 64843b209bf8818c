// The families a document's XML names for its text, read before the
// import: an OpenDocument's through its declarations, in every script, each
// once, a declaration no text names left out; a PowerPoint file's from its
// themes and its parts' run properties, a theme's font by reference; a
// broken stream, a long name and many names bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "LOFileFamilies.h"

namespace
{
// The prefixes that Declaration and Style write. Those two return fragments, which are
// namespace-correct XML only inside the root element that carries these.
const std::string kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"";

// The declarations stand ahead of the styles, so a reader going forward has met every declared
// name before a text uses it.
std::string Document(const std::string& declarations, const std::string& styles)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document" + kNamespaces + "><office:font-face-decls>" +
           declarations + "</office:font-face-decls><office:automatic-styles>" + styles +
           "</office:automatic-styles></office:document>";
}

// Both values go into the attributes as they stand, so a caller escapes what XML needs escaped:
// quotes around a family are passed as &apos;.
std::string Declaration(const std::string& name, const std::string& family)
{
    return "<style:font-face style:name=\"" + name + "\" svg:font-family=\"" + family + "\"/>";
}

// Each style made here has the same name, "s". Tests that join several rely on each one's text
// properties being read all the same.
std::string Style(const std::string& attributes)
{
    return "<style:style style:name=\"s\" style:family=\"text\"><style:text-properties " + attributes +
           "/></style:style>";
}

// The XML cut where the mark begins, and bytes no XML allows.
std::string Before(const std::string& xml, const std::string& mark)
{
    // The cut is at the first place the mark occurs, so the mark must not turn up earlier in the
    // text. A mark that is absent would leave the XML whole, with the bad bytes after its end.
    return xml.substr(0, xml.find(mark)) + "<<<";
}

// A source reading the text from its start.
LOXmlSource SourceOf(const std::string& xml)
{
    // The text is captured by reference and must outlive the source; the position is the lambda's
    // own, hence mutable. A temporary passed inside the reading call lives until that call
    // returns.
    return [&xml, at = size_t{0}](char* buffer, int size) mutable
    {
        // The last piece may be short, and after it the count is 0, the end of the stream: ten
        // bytes read through a buffer of four come as 4, 4, 2, then 0.
        const size_t count = std::min(static_cast<size_t>(size), xml.size() - at);
        xml.copy(buffer, count, at);
        at += count;
        return static_cast<int>(count);
    };
}

LOFileFamilies ReadOf(const std::string& xml)
{
    LOFileFamilies families;
    families.Read(SourceOf(xml));
    return families;
}

// PowerPoint's parts, read in turn as one file's.
LOFileFamilies PresentationOf(const std::vector<std::string>& parts)
{
    // One object reads every part, so the fonts of a theme are known when a later slide refers to
    // them. The order of the parts therefore matters.
    LOFileFamilies families;
    for (const std::string& part : parts)
        families.ReadPresentationPart(SourceOf(part));
    return families;
}

const std::string kDrawingNamespace = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// A theme of those major and minor fonts (Latin, East Asian, complex
// script), each script's fall-backs after them.
std::string Theme(const std::string& major, const std::string& minor, const std::string& majorEastAsian = "")
{
    // The complex script fonts and the minor East Asian one are always empty. The default text has
    // two runs: one names a face of its own, which is why "Default Text Face" ends the list each
    // theme gives, and one refers to the minor Latin font, which is listed already and must not
    // come twice.
    return "<?xml version=\"1.0\"?><a:theme" + kDrawingNamespace +
           " name=\"T\"><a:themeElements><a:fontScheme name=\"F\"><a:majorFont><a:latin typeface=\"" + major +
           "\"/><a:ea typeface=\"" + majorEastAsian +
           "\"/><a:cs typeface=\"\"/><a:font script=\"Jpan\" typeface=\"Fallback Gothic\"/></a:majorFont>"
           "<a:minorFont><a:latin typeface=\"" +
           minor +
           "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/><a:font script=\"Arab\" typeface=\"Fallback Naskh\"/>"
           "</a:minorFont></a:fontScheme></a:themeElements><a:objectDefaults><a:txDef><a:bodyPr/><a:lstStyle/><a:p>"
           "<a:r><a:rPr><a:latin typeface=\"Default Text Face\"/></a:rPr><a:t>x</a:t></a:r>"
           "<a:r><a:rPr><a:latin typeface=\"+mn-lt\"/></a:rPr><a:t>y</a:t></a:r></a:p></a:txDef>"
           "</a:objectDefaults></a:theme>";
}

// A slide whose runs have those properties (their attributes, then their children).
std::string Slide(const std::vector<std::pair<std::string, std::string>>& runs)
{
    // Each pair becomes one run, so attributes given together, such as bold and italic, belong to
    // the same text.
    std::string text;
    for (const auto& [attributes, children] : runs)
        text += "<a:r><a:rPr lang=\"en-US\" " + attributes + ">" + children + "</a:rPr><a:t>x</a:t></a:r>";
    return "<?xml version=\"1.0\"?><p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"" +
           kDrawingNamespace + "><p:cSld><p:spTree><p:sp><p:txBody><a:bodyPr/><a:p>" + text +
           "<a:endParaRPr/></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
}

std::string Face(const char* script, const std::string& typeface)
{
    return std::string("<a:") + script + " typeface=\"" + typeface + "\"/>";
}

std::vector<std::string> FamiliesOf(const std::string& xml)
{
    return ReadOf(xml).Families();
}

TEST(LOFileFamiliesTest, EachFamilyATextNamesIsReadOnceInTheOrderFirstMet)
{
    // In the first case "Pagella" is named by two attributes but listed once, and "Unused" is
    // declared but named by no style, so it is left out. In the second, the quoted name and the
    // one with spaces around it are the same family, so three attributes give two families.
    const struct
    {
        const char* what;
        std::string xml;
        std::vector<std::string> families;
    } kCases[] = {
        {"a declaration by its name, quoted or not, in every script",
         Document(Declaration("Pagella", "&apos;TeX Gyre Pagella&apos;") + Declaration("Serif", "DejaVu Serif") +
                      Declaration("Unused", "Nobody Uses"),
                  Style("style:font-name=\"Pagella\" style:font-name-asian=\"Serif\" "
                        "style:font-name-complex=\"Pagella\"")),
         {"TeX Gyre Pagella", "DejaVu Serif"}},
        {"a family given directly, in every script",
         Document("", Style("fo:font-family=\"'EB Garamond'\" style:font-family-asian=\"Noto Sans CJK\" "
                            "style:font-family-complex=\" EB Garamond \"")),
         {"EB Garamond", "Noto Sans CJK"}},
        {"a name no declaration gives is the family itself",
         Document("", Style("style:font-name=\"Inter Display\"")), {"Inter Display"}},
        {"a stream cut inside a style keeps what came before",
         Before(Document("", Style("fo:font-family=\"A\"") + Style("fo:font-family=\"B\"")), "fo:font-family=\"B\""),
         {"A"}},
        {"no XML", "not a document", {}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.families, FamiliesOf(c.xml)) << c.what;
}

TEST(LOFileFamiliesTest, TheFamiliesKeptAreBounded)
{
    // The names must differ from each other, since a repeated family is kept once and the bound
    // would never be reached.
    std::string styles;
    for (size_t i = 0; i < LOFileFamilies::kMaxFamilies + 10; ++i)
        styles += Style("fo:font-family=\"F" + std::to_string(i) + "\"");
    // Exact equality checks both sides: the ten names past the bound are dropped, and none below
    // it is lost.
    EXPECT_EQ(LOFileFamilies::kMaxFamilies, FamiliesOf(Document("", styles)).size());
}
// The weights and slants the file names, whatever family they go with: the
// regular ones are no style of their own.
TEST(LOFileFamiliesTest, TheStylesTheTextNamesAreReadWithTheirWeightAndSlantTogether)
{
    // The expected styles are a set, so "bold" and "600" on two texts give a single "Bold". A
    // weight and a slant on one text give "Bold Italic" alone, not "Bold" and "Italic" as well.
    const struct
    {
        const char* what;
        std::string styles;
        std::set<std::string> named;
    } kCases[] = {
        {"regular text names none",
         Style("fo:font-family=\"A\" fo:font-weight=\"normal\" fo:font-style=\"normal\"") +
             Style("fo:font-weight=\"400\""),
         {}},
        {"a weight by word or number, a slant by either word",
         Style("fo:font-weight=\"bold\"") + Style("fo:font-weight=\"600\"") + Style("fo:font-style=\"oblique\""),
         {"Bold", "Italic"}},
        {"both on one text are one style", Style("fo:font-weight=\"700\" fo:font-style=\"italic\""), {"Bold Italic"}},
        {"another script's weight and slant",
         Style("style:font-weight-asian=\"bold\"") + Style("style:font-style-complex=\"italic\""),
         {"Bold", "Italic"}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.named, ReadOf(Document("", c.styles)).Styles()) << c.what;
}

TEST(LOFileFamiliesTest, APowerPointFileNamesItsThemesFontsAndItsRunsFacesTheirReferencesResolved)
{
    // The three fonts are expected in the order the theme's XML has them: major Latin, major East
    // Asian, then minor Latin.
    const std::string theme = Theme("Playfair Display", "Source Sans 3", "Noto Serif CJK JP");
    // In the fourth case the first slide's reference comes before the theme and adds nothing, so
    // "Major" leads the list. In the last slide the reference to the empty complex script font and
    // the empty typeface add nothing either, which leaves "Lato".
    const struct
    {
        const char* what;
        std::vector<std::string> parts;
        std::vector<std::string> families;
    } kCases[] = {
        {"a theme's major and minor fonts, no fall-back of one script",
         {theme},
         {"Playfair Display", "Noto Serif CJK JP", "Source Sans 3", "Default Text Face"}},
        {"every script's face and the symbols' of the runs",
         {Slide({{"", Face("latin", "EB Garamond") + Face("ea", "Noto Sans CJK") + Face("cs", "Amiri") +
                          Face("sym", "Symbola")}})},
         {"EB Garamond", "Noto Sans CJK", "Amiri", "Symbola"}},
        {"a reference to a theme's font is that font, once",
         {theme, Slide({{"", Face("latin", "+mj-lt")},
                        {"", Face("latin", "+mn-lt") + Face("ea", "+mj-ea")},
                        {"", Face("latin", "Inter")}})},
         {"Playfair Display", "Noto Serif CJK JP", "Source Sans 3", "Default Text Face", "Inter"}},
        {"a reference before any theme, or to a theme font it leaves empty, names nothing",
         {Slide({{"", Face("latin", "+mn-lt")}}), Theme("Major", "Minor"),
          Slide({{"", Face("cs", "+mn-cs") + Face("ea", "") + Face("latin", "Lato")}})},
         {"Major", "Minor", "Default Text Face", "Lato"}},
        {"a part cut inside a run keeps what came before",
         {Before(Slide({{"", Face("latin", "Kept")}, {"", Face("latin", "Cut")}}), "Cut")},
         {"Kept"}},
        {"no XML", {"not a part"}, {}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.families, PresentationOf(c.parts).Families()) << c.what;
}

TEST(LOFileFamiliesTest, APowerPointRunsBoldAndItalicAreItsStyles)
{
    const struct
    {
        const char* what;
        std::string attributes;
        std::set<std::string> named;
    } kCases[] = {
        {"plain runs name none", "b=\"0\" i=\"false\"", {}},
        {"bold by either spelling", "b=\"1\"", {"Bold"}},
        {"italic by either spelling", "i=\"true\"", {"Italic"}},
        {"both on one run are one style", "b=\"true\" i=\"1\"", {"Bold Italic"}},
    };
    // The case's attributes go on the slide's only run, so any style found comes from them.
    for (const auto& c : kCases)
        EXPECT_EQ(c.named, PresentationOf({Slide({{c.attributes, Face("latin", "A")}})}).Styles()) << c.what;
    // A master's list levels give their text's style in default run properties.
    const std::string master =
        "<p:sldMaster xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"" + kDrawingNamespace +
        "><p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr b=\"1\"><a:latin typeface=\"+mj-lt\"/></a:defRPr>"
        "</a:lvl1pPr></p:titleStyle></p:txStyles></p:sldMaster>";
    // The theme is read before the master, so the master's reference to the major font can be
    // resolved.
    const LOFileFamilies read = PresentationOf({Theme("Heading Face", "Body Face"), master});
    EXPECT_EQ(std::set<std::string>{"Bold"}, read.Styles());
    // The master's reference resolves to "Heading Face", which the theme has listed already, so
    // the master adds a style but no family.
    EXPECT_EQ(std::vector<std::string>({"Heading Face", "Body Face", "Default Text Face"}), read.Families());
}

// A family's name over the cap is none: kept, it would be looked up,
// recorded and given soffice with each opening; the names after it count.
TEST(LOFileFamiliesTest, ANameOverTheCapIsSkippedInEveryFormAFileGivesIt)
{
    // The two names lie on either side of the limit: one of exactly kMaxFamilyBytes is kept, one a
    // single byte longer is dropped. They use different letters, so a failure shows which one was
    // read.
    const std::string atCap(LOFileFamilies::kMaxFamilyBytes, 'L');
    const std::string overCap(LOFileFamilies::kMaxFamilyBytes + 1, 'O');
    // The reading is done while the table is built, so both file formats share one check. A style
    // that names the overlong declaration gives nothing at all: it does not fall back to "Long",
    // as a name with no declaration would.
    const struct
    {
        const char* what;
        LOFileFamilies read;
        std::vector<std::string> families;
    } kCases[] = {
        {"a family given directly",
         ReadOf(Document("", Style("fo:font-family=\"" + overCap + "\"") + Style("fo:font-family=\"" + atCap + "\"") +
                                 Style("fo:font-family=\"Next\""))),
         {atCap, "Next"}},
        {"a declaration's family",
         ReadOf(Document(Declaration("Long", overCap) + Declaration("Short", "Short Face"),
                         Style("style:font-name=\"Long\"") + Style("style:font-name=\"Short\""))),
         {"Short Face"}},
        {"a name no declaration gives", ReadOf(Document("", Style("style:font-name=\"" + overCap + "\""))), {}},
        {"a run's face", PresentationOf({Slide({{"", Face("latin", overCap)}, {"", Face("latin", atCap)}})}), {atCap}},
        {"a theme's font, and references to it",
         PresentationOf({Theme(overCap, "Minor"), Slide({{"", Face("latin", "+mj-lt")}})}),
         {"Minor", "Default Text Face"}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.families, c.read.Families()) << c.what;
}

// A file of many parts reads at most the bytes given for all its streams:
// the part that spends them is cut, and none after it is read.
TEST(LOFileFamiliesTest, TheXmlReadIsBoundedForAllTheStreamsOfAFile)
{
    const std::string first = Slide({{"", Face("latin", "First")}});
    const std::string second = Slide({{"", Face("latin", "Second")}});
    // Room for the whole first slide and for half of what precedes the name in the second. Reading
    // goes on into the second slide but stops before its face is reached.
    const std::int64_t bound = static_cast<std::int64_t>(first.size() + second.find("Second") / 2);
    LOFileFamilies families(bound);
    families.ReadPresentationPart(SourceOf(first));
    // The first slide fits and leaves bytes over, so the bound is not yet spent.
    EXPECT_TRUE(families.MayReadMore());
    families.ReadPresentationPart(SourceOf(second));
    EXPECT_FALSE(families.MayReadMore());
    // The source itself reports a failure if it is called at all, as the spent bound must stop the
    // part before its first read. It returns 0 so that a reader that did call it would meet an end
    // and not loop.
    families.ReadPresentationPart(
        [](char*, int)
        {
            ADD_FAILURE() << "a stream read past the bound";
            return 0;
        });
    EXPECT_EQ(std::vector<std::string>{"First"}, families.Families());
    // An OpenDocument's two streams share theirs too.
    LOFileFamilies package(bound);
    package.Read(SourceOf(first));
    package.Read(SourceOf(Document("", Style("fo:font-family=\"Cut\""))));
    // The slide passed to Read spends its bytes like any other stream, so the document after it
    // gets only what is left, less than its namespace declarations take.
    EXPECT_FALSE(package.MayReadMore());
    // The slide holds nothing that Read takes for an OpenDocument family, and the document is cut
    // before its style, so neither "First" nor "Cut" appears.
    EXPECT_TRUE(package.Families().empty());
}
}  // namespace
