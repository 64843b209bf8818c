/*
 * Checks a scan that judges XML text against limits and gives one verdict, either that the text
 * fits or why it is refused. The table test also hands texts that fit, and those called not
 * well-formed, to libxml2 through GLibXML, so that scan and parser stay in agreement. Further
 * tests have the scan collect ranges of the root's children, bound the time it takes on very large
 * texts, and turn text in other encodings into UTF-8 with ToUTF8.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "GLibXML.h"
#include "GXMLMarkupScan.h"

namespace
{
// At most two attributes on an element and four levels of nesting. With no name lists, any element
// and attribute name passes.
const GXMLMarkupScan::SLimits kLimits{2, 4};

// Names a scan with lists allows; any other is refused.
constexpr std::string_view kElements[] = {"r", "kv"};
constexpr std::string_view kAttributes[] = {"key", "type"};
// The last value refuses processing instructions; the XML declaration at the start still passes.
const GXMLMarkupScan::SLimits kNamed{2, 4, kElements, kAttributes, false};
// No CDATA, no entity but the predefined ones, values of at most 8 bytes.
const GXMLMarkupScan::SLimits kStrict{2, 4, {}, {}, true, false, false, 8};

// One row of the table. The flags come last so that most rows can leave them out; a strict row has
// to write named as false first, and strict wins if both are set.
struct SCase
{
    const char* what;
    // A std::string, because the UTF-16 and UCS-4 rows contain zero bytes. Those rows pass their
    // length explicitly: the two mark bytes and four characters of two bytes each make 10, where a
    // plain literal would end at its first zero.
    std::string text;
    GXMLMarkupScan::EVerdict verdict;
    // Scanned with kNamed, else with kLimits.
    bool named = false;
    // Scanned with kStrict.
    bool strict = false;
};

// Attributes(2) gives ' a0="0" a1="1"', with a leading space so it can follow a name directly. The
// names differ because XML does not allow the same attribute twice on one element.
std::string Attributes(size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return text;
}
}  // namespace

TEST(GXMLMarkupScanTest, CountsWhatLibxml2WouldBuildAndRefusesWhatExceedsTheLimits)
{
    // Many rows sit right at a limit: four levels fit and five do not, a value of 8 bytes fits and
    // one of 9 does not. Namespace declarations count as attributes, so xmlns, xmlns:p and p:a
    // make three. Where a text breaks several rules, the row also fixes which one is reported: a
    // '<' inside the first value is not well-formed although five more attributes follow, and
    // three unknown attributes are too many before they are unknown.
    const std::vector<SCase> cases = {
        {"two attributes, both quotes", "<r a=\"1\" b='2'/>", GXMLMarkupScan::kFits},
        {"'=', '>' and the other quote in values", "<r a=\"x=y>z'\" b='=\">'><c/></r>", GXMLMarkupScan::kFits},
        {"'=' and '>' in text", "<r>a=b=c=d&gt;e > f</r>", GXMLMarkupScan::kFits},
        {"markup in a comment", "<!-- <a x='1' y='2' z='3'> --><r/>", GXMLMarkupScan::kFits},
        {"markup in CDATA", "<r><![CDATA[<a x='1' y='2' z='3'>]]></r>", GXMLMarkupScan::kFits},
        {"declaration and instruction", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><?pi a=1 b=2 c=3?></r>",
         GXMLMarkupScan::kFits},
        {"four deep", "<r><a><b><c/></b></a></r>", GXMLMarkupScan::kFits},
        {"space around '='", "<r a = \"1\"\n\tb\t=\t'2' />", GXMLMarkupScan::kFits},
        {"three attributes", "<r a='1' b='2' c='3'/>", GXMLMarkupScan::kTooManyAttributes},
        {"three on a child", "<r><a" + Attributes(3) + "></a></r>", GXMLMarkupScan::kTooManyAttributes},
        {"namespace declarations count", "<r xmlns='u' xmlns:p='v' p:a='1'/>", GXMLMarkupScan::kTooManyAttributes},
        {"five deep", "<r><a><b><c><d/></c></b></a></r>", GXMLMarkupScan::kTooDeep},
        {"a document type", "<!DOCTYPE r><r/>", GXMLMarkupScan::kDeclaration},
        {"an internal subset", "<!DOCTYPE r [<!ATTLIST r a CDATA '1' b CDATA '2'>]><r/>",
         GXMLMarkupScan::kDeclaration},
        {"'<' in a value", "<r a=\"<\"" + Attributes(5) + "/>", GXMLMarkupScan::kNotWellFormed},
        {"'<' not markup", "<r>< a</r>", GXMLMarkupScan::kNotWellFormed},
        {"a tag that never ends", "<r a='1'", GXMLMarkupScan::kNotWellFormed},
        {"a comment that never ends", "<r><!-- x", GXMLMarkupScan::kNotWellFormed},
        {"an element never closed", "<r><a>", GXMLMarkupScan::kNotWellFormed},
        {"a close without an open", "<r/></a>", GXMLMarkupScan::kNotWellFormed},
        // Without lists every name and instruction passes.
        {"any names and instructions", "<r><e1 a='1'/><?e2 x?></r>", GXMLMarkupScan::kFits},
        // With them, only their names and no instruction but the declaration.
        {"known names", "<r key='1'><kv key=\"a\" type = 'b'/><kv\tkey='x'>t</kv></r>", GXMLMarkupScan::kFits, true},
        {"an XML declaration", "<?xml version='1.0'?><r/>", GXMLMarkupScan::kFits, true},
        {"names in text and comments", "<r key='e1 a=2'>e1 e2<!-- <e3 a='1'/> --></r>", GXMLMarkupScan::kFits, true},
        {"an unknown element", "<r><kv/><e1/></r>", GXMLMarkupScan::kUnknownElement, true},
        {"a known name's prefix", "<r><k/></r>", GXMLMarkupScan::kUnknownElement, true},
        {"a known name extended", "<r><kvx/></r>", GXMLMarkupScan::kUnknownElement, true},
        {"a prefixed name", "<r><p:kv/></r>", GXMLMarkupScan::kUnknownElement, true},
        {"an unknown root", "<e1/>", GXMLMarkupScan::kUnknownElement, true},
        {"an unknown attribute", "<r><kv key='1' size='2'/></r>", GXMLMarkupScan::kUnknownAttribute, true},
        {"an attribute after a value without space", "<r key='1'other='2'/>", GXMLMarkupScan::kUnknownAttribute, true},
        {"a namespace declaration", "<r xmlns='u'/>", GXMLMarkupScan::kUnknownAttribute, true},
        {"too many unknown attributes", "<r><kv a='1' b='2' c='3'/></r>", GXMLMarkupScan::kTooManyAttributes, true},
        {"an instruction", "<r><?e1 x?></r>", GXMLMarkupScan::kInstruction, true},
        {"an instruction named like the declaration", "<r><?xml-stylesheet x?></r>", GXMLMarkupScan::kInstruction,
         true},
        // End tags: their names are checked, and each closes the element open.
        {"an end tag of an unknown name", "<r><kv></e1></r>", GXMLMarkupScan::kUnknownElement, true},
        {"an end tag of another element", "<r><kv></r></kv>", GXMLMarkupScan::kNotWellFormed, true},
        {"an end tag with space", "<r><kv>t</kv\n ></r>", GXMLMarkupScan::kFits, true},
        // The scan reads UTF-8 only: a text the parser reads otherwise is refused.
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF<r/>", GXMLMarkupScan::kFits},
        {"UTF-8 declared in lower case", "<?xml version='1.0' encoding='utf-8'?><r/>", GXMLMarkupScan::kFits},
        {"space before the root", "\n <r/>", GXMLMarkupScan::kFits},
        {"another encoding declared", "<?xml version='1.0' encoding='ISO-8859-1'?><r/>", GXMLMarkupScan::kEncoding},
        {"EBCDIC declared", "<?xml version=\"1.0\" encoding=\"IBM037\"?><r/>", GXMLMarkupScan::kEncoding},
        {"EBCDIC bytes", std::string("\x4C\x6F\xA7\x94\x93\x40", 6), GXMLMarkupScan::kEncoding},
        {"UTF-16 with its mark", std::string("\xFF\xFE<\0r\0/\0>\0", 10), GXMLMarkupScan::kEncoding},
        {"UTF-16 without a mark", std::string("<\0r\0/\0>\0", 8), GXMLMarkupScan::kEncoding},
        {"UCS-4 with its mark", std::string("\0\0\xFE\xFF\0\0\0<", 8), GXMLMarkupScan::kEncoding},
        // Text outside the root, a second byte order mark among it.
        {"two UTF-8 byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBF<r/>", GXMLMarkupScan::kNotWellFormed},
        {"text before the root", "x<r/>", GXMLMarkupScan::kNotWellFormed},
        {"text after the root", "<r/>x", GXMLMarkupScan::kNotWellFormed},
        // References: any entity when allowed, each closed by ';'.
        {"predefined entities allowed", "<r a='&lt;'>&amp;</r>", GXMLMarkupScan::kFits},
        {"'&' alone", "<r>a & b</r>", GXMLMarkupScan::kNotWellFormed},
        {"'&' alone in a value", "<r a='&'/>", GXMLMarkupScan::kNotWellFormed},
        {"predefined and character references", "<r a='&#38;'>&lt;&amp;&quot;&apos;&gt;&#x26;</r>",
         GXMLMarkupScan::kFits, false, true},
        {"an undeclared entity", "<r>&e;</r>", GXMLMarkupScan::kUnknownEntity, false, true},
        {"an undeclared entity in a value", "<r a='&e;'/>", GXMLMarkupScan::kUnknownEntity, false, true},
        {"CDATA refused", "<r><![CDATA[x]]></r>", GXMLMarkupScan::kCDATA, false, true},
        {"a value of the longest length", "<r a='12345678'/>", GXMLMarkupScan::kFits, false, true},
        {"a value one longer", "<r a='123456789'/>", GXMLMarkupScan::kLongAttributeValue, false, true},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.verdict, GXMLMarkupScan::Scan(c.text, c.strict ? kStrict : c.named ? kNamed : kLimits)) << c.what;
        // What the scan lets through, libxml2 reads; what it calls broken,
        // libxml2 refuses too.
        GLibXMLDoc doc;
        // The other verdicts are matters of limits or policy, and the parser is not asked about
        // them: an element with three attributes is good XML and still refused here.
        if (c.verdict == GXMLMarkupScan::kFits)
        {
            EXPECT_EQ(0u, GLibXML::ParseString(c.text, doc)) << c.what;
        }
        if (c.verdict == GXMLMarkupScan::kNotWellFormed)
        {
            EXPECT_NE(0u, GLibXML::ParseString(c.text, doc)) << c.what;
        }
    }
}

TEST(GXMLMarkupScanTest, KeepsTheRootsChildrenItsTestTakesAlsoAfterTheRefusedMarkup)
{
    // The three children to be kept have different shapes, one with a nested element, one with
    // text and one closed in its own tag, so the end of a range has to be found correctly for
    // each.
    const std::string before = "<kv key=\"msg.action\"><s a='1'/></kv>";
    const std::string after = "<kv key=\"msg.id\">x</kv>";
    const std::string empty = "<kv key=\"msg.sender\"/>";
    // The element with 200,000 attributes stands between children that are wanted, so the scan has
    // to carry on past the point where its verdict is already settled.
    const std::string text = "<kvtree>" + before + "<kv key=\"msg.data\"><d" + Attributes(200000) + "/></kv>" +
                             after + "<kv key=\"other\">y</kv>" + empty + "</kvtree>";
    std::vector<std::string> seen;
    // Decides by the text of a child's tag. The msg.data child holds "msg." too and needs the
    // second test to be left out; "other" already fails the first.
    const auto keep = [](std::string_view tag) {
        return tag.find("msg.") != std::string_view::npos && tag.find("msg.data") == std::string_view::npos;
    };
    std::vector<GXMLMarkupScan::SRange> kept;
    // The verdict still reports the refusal even though ranges were collected. Callers get both
    // and must not take a filled list for a text that fits.
    EXPECT_EQ(GXMLMarkupScan::kTooManyAttributes, GXMLMarkupScan::Scan(text, kLimits, keep, 8, kept));
    // Begin and end are byte offsets into the scanned text, with end one past the last byte, so
    // the length is their difference. The ranges come in the order of the text.
    for (const GXMLMarkupScan::SRange& range : kept)
        seen.push_back(text.substr(range.begin, range.end - range.begin));
    EXPECT_EQ((std::vector<std::string>{before, after, empty}), seen);

    // At most maxKept, the first ones.
    EXPECT_EQ(GXMLMarkupScan::kTooManyAttributes, GXMLMarkupScan::Scan(text, kLimits, keep, 1, kept));
    // The list still held three ranges from the first call, so a size of one also shows that Scan
    // replaces old entries. The size is asserted because the next line reads the first entry.
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(before, text.substr(kept[0].begin, kept[0].end - kept[0].begin));
}

TEST(GXMLMarkupScanTest, ManyDistinctNamesAreRefusedInTimeLinearInTheText)
{
    // 700,000 distinct element names (7.7 MB): libxml2's dictionary of
    // names takes seconds over them; the scan refuses them at once.
    static constexpr std::string_view kElements[] = {"kvtree"};
    // This list hides the one at the top of the file and allows the root's name only. Eight
    // attributes and 256 levels are never reached by the text below, so the name is what gets it
    // refused.
    const GXMLMarkupScan::SLimits named{8, 256, kElements, {}, false};
    std::string text = "<kvtree>";
    for (int i = 0; i < 700000; ++i)
        text += "<e" + std::to_string(i) + "/>";
    text += "</kvtree>";
    // Started only after the text has been built, so that the bound covers the scan alone. A
    // steady clock is not disturbed by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GXMLMarkupScan::kUnknownElement, GXMLMarkupScan::Scan(text, named));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);

    // The same names in end tags only, and the same names again in a text
    // the parser would read as EBCDIC: each refused as fast.
    std::string ends = "<kvtree>";
    for (int i = 0; i < 700000; ++i)
        ends += "</e" + std::to_string(i) + ">";
    ends += "</kvtree>";
    // The bytes stay plain ASCII and only the declaration names another encoding, so the scan must
    // refuse on what is declared.
    const std::string ebcdic = "<?xml version='1.0' encoding='IBM037'?>" + text;
    // Pointers, so that these strings of several megabytes are not copied into the list.
    for (const std::string* refused : std::vector<const std::string*>{&ends, &ebcdic})
    {
        const auto from = std::chrono::steady_clock::now();
        // The two texts are refused for different reasons, so only the refusal itself is checked.
        EXPECT_NE(GXMLMarkupScan::kFits, GXMLMarkupScan::Scan(*refused, named));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count(), 1.0);
    }
}

TEST(GXMLMarkupScanTest, ATextInAnotherEncodingIsGivenInUTF8AndOneInUTF8IsNot)
{
    struct SCase
    {
        const char* what;
        std::string text;
        bool converted;
    };
    // Each character takes four bytes in UCS-4, which makes 16 for "<r/>". The last row is not
    // converted although the scan refuses that declaration with kEncoding, so a false from ToUTF8
    // does not mean that the text is in UTF-8.
    const SCase cases[] = {
        {"UTF-16LE with its mark", std::string("\xFF\xFE<\0r\0/\0>\0", 10), true},
        {"UTF-16BE with its mark", std::string("\xFE\xFF\0<\0r\0/\0>", 10), true},
        {"UCS-4BE", std::string("\0\0\0<\0\0\0r\0\0\0/\0\0\0>", 16), true},
        {"EBCDIC", std::string("\x4C\x6F\xA7\x94\x93\x6F\x6E\x4C\x99\x61\x6E", 11), true},
        {"UTF-8", "<r/>", false},
        {"ISO-8859-1 declared", "<?xml version='1.0' encoding='ISO-8859-1'?><r/>", false},
    };
    for (const SCase& c : cases)
    {
        std::string utf8;
        EXPECT_EQ(c.converted, GXMLMarkupScan::ToUTF8(c.text, 64, utf8)) << c.what;
        if (c.converted)
        {
            // Looks for the root anywhere in the result, since something such as a byte order mark
            // may stand before it.
            EXPECT_NE(std::string::npos, utf8.find("<r/>")) << c.what << ": " << utf8;
        }
    }
    // Past the room given, nothing.
    std::string utf8;
    // Two bytes cannot hold the four of "<r/>". The output stays empty instead of receiving the
    // part that fits, so no caller can mistake a cut text for a whole one.
    EXPECT_FALSE(GXMLMarkupScan::ToUTF8(cases[0].text, 2, utf8));
    EXPECT_TRUE(utf8.empty());
}
