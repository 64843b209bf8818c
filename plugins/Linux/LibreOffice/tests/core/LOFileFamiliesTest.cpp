// The families an OpenDocument's XML names for its text, read before the
// import: through its declarations, in every script, each once, a
// declaration no text names left out, a broken stream bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "LOFileFamilies.h"

namespace
{
const std::string kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"";

std::string Document(const std::string& declarations, const std::string& styles)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document" + kNamespaces + "><office:font-face-decls>" +
           declarations + "</office:font-face-decls><office:automatic-styles>" + styles +
           "</office:automatic-styles></office:document>";
}

std::string Declaration(const std::string& name, const std::string& family)
{
    return "<style:font-face style:name=\"" + name + "\" svg:font-family=\"" + family + "\"/>";
}

std::string Style(const std::string& attributes)
{
    return "<style:style style:name=\"s\" style:family=\"text\"><style:text-properties " + attributes +
           "/></style:style>";
}

// The XML cut where the mark begins, and bytes no XML allows.
std::string Before(const std::string& xml, const std::string& mark)
{
    return xml.substr(0, xml.find(mark)) + "<<<";
}

LOFileFamilies ReadOf(const std::string& xml)
{
    size_t at = 0;
    LOFileFamilies families;
    families.Read(
        [&](char* buffer, int size)
        {
            const size_t count = std::min(static_cast<size_t>(size), xml.size() - at);
            xml.copy(buffer, count, at);
            at += count;
            return static_cast<int>(count);
        });
    return families;
}

std::vector<std::string> FamiliesOf(const std::string& xml)
{
    return ReadOf(xml).Families();
}

TEST(LOFileFamiliesTest, EachFamilyATextNamesIsReadOnceInTheOrderFirstMet)
{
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
    std::string styles;
    for (size_t i = 0; i < LOFileFamilies::kMaxFamilies + 10; ++i)
        styles += Style("fo:font-family=\"F" + std::to_string(i) + "\"");
    EXPECT_EQ(LOFileFamilies::kMaxFamilies, FamiliesOf(Document("", styles)).size());
}
// The weights and slants the file names, whatever family they go with: the
// regular ones are no style of their own.
TEST(LOFileFamiliesTest, TheStylesTheTextNamesAreReadWithTheirWeightAndSlantTogether)
{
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
}  // namespace
