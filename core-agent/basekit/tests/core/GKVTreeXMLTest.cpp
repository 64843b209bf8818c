// The key/value tree XML form: exact bytes written, and what the reader
// accepts and refuses.

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "GKVTree.h"
#include "GLibXML.h"
#include "GLogger.h"
#include "GValue.h"

namespace
{
// A copy, so that comparisons do not need the constant's definition.
const TUInt32 kRepeatedKey = CoreErrorCodes::kError;

// Gives back whatever reached the stream and drops the stream's state, so a refused text would
// show up here only as a shortened string. Tests that expect a refusal call WriteToXMLStream
// themselves and look at fail().
std::string Write(const GKVTree& tree, bool indent = false)
{
    std::ostringstream stream;
    tree.WriteToXMLStream(stream, "", indent, 0);
    return stream.str();
}

// Returns the reader's code, 0 on success. The tree is not emptied first, so a test that passes a
// tree in use sees the new entries join the old ones. The length is passed along, so a zero byte
// does not end the input early.
TUInt32 Read(const std::string& xml, GKVTree& tree)
{
    return tree.SetFromXMLBuffer(xml.data(), xml.size());
}

// Matches the writer's one-line form byte for byte, so the same string serves as expected output
// and as input. valueXml goes in unescaped, which lets tests place broken or foreign markup inside
// a sound frame.
std::string OneEntry(const std::string& valueXml)
{
    return "<kvtree><kv key=\"k\">" + valueXml + "</kv></kvtree>";
}

// The items are strings, not numbers, so that texts such as "abc" or "" can stand where a number
// belongs. The size attribute is taken from the list and thus agrees with it; tests that need a
// wrong or missing size spell the element out by hand. With "bool" and {"1"} the result is <value
// type="bool" size="1"><integer>1</integer></value>.
std::string ValueXml(const std::string& type, const std::vector<std::string>& integers)
{
    std::string xml = "<value type=\"" + type + "\" size=\"" + std::to_string(integers.size()) + "\">";
    for (const std::string& n : integers)
        xml += "<integer>" + n + "</integer>";
    return xml + "</value>";
}

// Writes the tree, checks the bytes, reads them back and checks that the
// value read equals the one written, item for item and with the same tag.
void ExpectRoundTrip(const GValue& value, const std::string& expectedValueXml)
{
    GKVTree tree;
    tree.SetValueForKey(value, "k");
    const std::string xml = Write(tree);
    EXPECT_EQ(OneEntry(expectedValueXml), xml);

    GKVTree back;
    // A fatal assertion in a helper leaves only the helper, and the calling test goes on with its
    // next value. It must be fatal here because the pointer fetched next is dereferenced.
    ASSERT_EQ(0u, Read(xml, back)) << xml;
    const GValue* read = back.GetValuePtrForKey("k");
    ASSERT_NE(nullptr, read);
    // The tag is compared apart from the value, so a number that comes back under another type is
    // reported as such.
    EXPECT_EQ(value.GetValueType(), read->GetValueType()) << xml;
    EXPECT_EQ(value.GetCount(), read->GetCount());
    EXPECT_TRUE(value == *read) << xml;
    // Writing the copy again must give the same bytes, which also catches a difference that the
    // value's own comparison might pass over.
    EXPECT_EQ(xml, Write(back));
}
} // namespace

TEST(GKVTreeXMLTest, WritesTheDocumentedOneLineForm)
{
    GKVTree tree;
    tree.SetValueForKey(GValue("x"), "a");
    tree.SetValueForKey(GValue(std::vector<int>{1, 2}), "n");
    EXPECT_EQ("<kvtree><kv key=\"a\"><value type=\"string\" size=\"1\"><str>x</str></value></kv>"
              "<kv key=\"n\"><value type=\"TSInt32\" size=\"2\"><integer>1</integer><integer>2</integer>"
              "</value></kv></kvtree>",
              Write(tree));
}

TEST(GKVTreeXMLTest, EveryNumberTypeRoundTripsWithItsStoreAsDecimal)
{
    // This is 2^64 - 1, the 64-bit store with every bit set. Signed numbers are widened with their
    // sign before they are written, so -1 gives this text whether it began as TByte, TSInt16 or
    // TSInt32.
    const std::string allOnes = "18446744073709551615";
    ExpectRoundTrip(GValue(true), ValueXml("bool", {"1"}));
    ExpectRoundTrip(GValue(false), ValueXml("bool", {"0"}));
    ExpectRoundTrip(GValue(static_cast<char>(-1)), ValueXml("TByte", {allOnes}));
    // Widened with its sign, -2 becomes 2^64 - 2. The row depends on plain char being a signed
    // type.
    ExpectRoundTrip(GValue(static_cast<char>(-2)), ValueXml("TByte", {"18446744073709551614"}));
    ExpectRoundTrip(GValue(static_cast<char>(127)), ValueXml("TByte", {"127"}));
    // Unsigned types are filled up with zeros instead: 255 stays 255, and the largest TUInt32
    // further down stays 4294967295, although its 32 bits are the same as those of the int -1.
    ExpectRoundTrip(GValue(static_cast<unsigned char>(255)), ValueXml("TUByte", {"255"}));
    ExpectRoundTrip(GValue(static_cast<short>(-1)), ValueXml("TSInt16", {allOnes}));
    // 2^64 - 32768. The smallest int below follows the same rule with 2^64 - 2^31.
    ExpectRoundTrip(GValue(static_cast<short>(-32768)), ValueXml("TSInt16", {"18446744073709518848"}));
    ExpectRoundTrip(GValue(-1), ValueXml("TSInt32", {allOnes}));
    ExpectRoundTrip(GValue(std::numeric_limits<int>::min()), ValueXml("TSInt32", {"18446744071562067968"}));
    ExpectRoundTrip(GValue(4294967295u), ValueXml("TUInt32", {"4294967295"}));
    ExpectRoundTrip(GValue(18446744073709551615ull), ValueXml("TUInt64", {allOnes}));
    // A literal with the ull suffix and a TUInt64 must end up with the same tag, even on a
    // platform where the typedef names a different built-in type.
    ExpectRoundTrip(GValue(static_cast<TUInt64>(7)), ValueXml("TUInt64", {"7"}));
    // A double is written as its IEEE 754 bit pattern read as an unsigned integer, not as a
    // decimal fraction, so nothing is lost to rounding. 1.0 has the bits 0x3FF0000000000000, which
    // is 4607182418800017408.
    ExpectRoundTrip(GValue(1.0), ValueXml("double", {"4607182418800017408"}));
    ExpectRoundTrip(GValue(0.5), ValueXml("double", {"4602678819172646912"}));
    // Only the sign bit is set, hence 2^63. Written as a number, the minus sign of zero could
    // easily be lost.
    ExpectRoundTrip(GValue(-0.0), ValueXml("double", {"9223372036854775808"}));
    ExpectRoundTrip(GValue(0.1), ValueXml("double", {"4591870180066957722"}));
    ExpectRoundTrip(GValue(std::numeric_limits<double>::infinity()), ValueXml("double", {"9218868437227405312"}));
    ExpectRoundTrip(GValue(std::vector<short>{-1, 0, 1}), ValueXml("TSInt16", {allOnes, "0", "1"}));
}

TEST(GKVTreeXMLTest, TypedGettersReadBackTheExactBits)
{
    GKVTree tree;
    tree.SetValueForKey(GValue(static_cast<char>(-2)), "byte");
    tree.SetValueForKey(GValue(static_cast<unsigned char>(200)), "ubyte");
    tree.SetValueForKey(GValue(std::numeric_limits<double>::quiet_NaN()), "nan");
    tree.SetValueForKey(GValue(-0.0), "negzero");
    tree.SetValueForKey(GValue(-123456), "long");
    GKVTree back;
    // Fatal, because the lines below dereference the looked-up pointers without a check of their
    // own.
    ASSERT_EQ(0u, Read(Write(tree), back));

    char byteValue = 0;
    EXPECT_EQ(0u, back.GetValuePtrForKey("byte")->GetByteValue(byteValue, 0));
    EXPECT_EQ(-2, byteValue);
    unsigned char ubyteValue = 0;
    EXPECT_EQ(0u, back.GetValuePtrForKey("ubyte")->GetUByteValue(ubyteValue, 0));
    EXPECT_EQ(200, ubyteValue);
    // A TUByte does not read as TByte, nor the other way round.
    EXPECT_EQ(GValue::kValueTypeError, back.GetValuePtrForKey("ubyte")->GetByteValue(byteValue, 0));
    double d = 0;
    EXPECT_EQ(0u, back.GetValuePtrForKey("nan")->GetDoubleValue(d, 0));
    // NaN is unequal to itself, so an ordinary comparison would fail even for a perfect copy; the
    // bit patterns are compared instead.
    EXPECT_EQ(std::bit_cast<TUInt64>(std::numeric_limits<double>::quiet_NaN()), std::bit_cast<TUInt64>(d));
    EXPECT_EQ(0u, back.GetValuePtrForKey("negzero")->GetDoubleValue(d, 0));
    // -0.0 == 0.0 holds, so only the sign bit tells whether the minus survived.
    EXPECT_TRUE(std::signbit(d));
    int l = 0;
    EXPECT_EQ(0u, back.GetValuePtrForKey("long")->GetLongValue(l, 0));
    EXPECT_EQ(-123456, l);
}

TEST(GKVTreeXMLTest, StringsAndTreesRoundTrip)
{
    // All five characters that XML predefines an entity for are escaped, though quotes would be
    // allowed raw in element text. Text and attribute values therefore look alike.
    ExpectRoundTrip(GValue("a&b<c>d'e\"f"), "<value type=\"string\" size=\"1\"><str>a&amp;b&lt;c&gt;d&apos;e&quot;f</str></value>");
    // A string that already looks like an entity must come back as those four characters. Its
    // ampersand is escaped, giving &amp;lt;, and the reader undoes exactly one level; left as it
    // was, it would read back as a single "<".
    ExpectRoundTrip(GValue("&lt;"), "<value type=\"string\" size=\"1\"><str>&amp;lt;</str></value>");
    // An empty string is still an item: size is 1 and an empty str element stands for it, unlike
    // an empty list, which has size 0 and no item element.
    ExpectRoundTrip(GValue(""), "<value type=\"string\" size=\"1\"><str></str></value>");
    // Tab and line feed are allowed in XML text and go out raw, and the two UTF-8 bytes of the
    // accented letter are copied rather than turned into a character reference.
    ExpectRoundTrip(GValue("tab\there\nline \xC3\xA9"),
                    "<value type=\"string\" size=\"1\"><str>tab\there\nline \xC3\xA9</str></value>");
    // The items are deliberately out of alphabetical order: a list keeps its order, while the keys
    // of a tree are sorted.
    ExpectRoundTrip(GValue(std::vector<std::string>{"b", "a"}),
                    "<value type=\"string\" size=\"2\"><str>b</str><str>a</str></value>");

    GKVTree inner;
    inner.SetValueForKey(GValue(5u), "id");
    ExpectRoundTrip(GValue(inner), "<value type=\"kvtree\" size=\"1\"><kvtree><kv key=\"id\"><value type=\"TUInt32\" "
                                   "size=\"1\"><integer>5</integer></value></kv></kvtree></value>");
    // With no items to look at, the type attribute alone carries the tag, so an empty TUInt32 list
    // does not come back as a list of some other type.
    ExpectRoundTrip(GValue(std::vector<unsigned int>{}), "<value type=\"TUInt32\" size=\"0\"></value>");
}

TEST(GKVTreeXMLTest, KeysAreEscapedAndReadBack)
{
    GKVTree tree;
    tree.SetValueForKey(GValue(1), "a&\"b");
    const std::string xml = Write(tree);
    // The quote has to be escaped here, since a raw one would end the attribute.
    EXPECT_NE(std::string::npos, xml.find("<kv key=\"a&amp;&quot;b\">"));
    GKVTree back;
    ASSERT_EQ(0u, Read(xml, back));
    EXPECT_NE(nullptr, back.GetValuePtrForKey("a&\"b"));

    // Attribute value normalisation of XML: a tab in a key reads as a space.
    GKVTree tabbed;
    // The writer puts the tab into the attribute raw, and an XML parser turns it into a space.
    // Such a key is the exception to the round trip: the entry has to be looked up under its
    // changed name.
    tabbed.SetValueForKey(GValue(1), "a\tb");
    GKVTree tabbedBack;
    ASSERT_EQ(0u, Read(Write(tabbed), tabbedBack));
    EXPECT_NE(nullptr, tabbedBack.GetValuePtrForKey("a b"));
}

TEST(GKVTreeXMLTest, EmptyTreeIsWrittenAsAnElementAndReadsBack)
{
    GKVTree empty;
    EXPECT_EQ("<kvtree></kvtree>", Write(empty));
    EXPECT_EQ("<kvtree>\n</kvtree>\n", Write(empty, true));
    GKVTree back;
    // An entry from before the read, to tell "adds nothing" apart from "clears the tree".
    back.SetValueForKey(GValue(1), "old");
    EXPECT_EQ(0u, Read(Write(empty), back));
    // Reading adds entries; an empty element adds none.
    EXPECT_NE(nullptr, back.GetValuePtrForKey("old"));

    // An empty tree in a tree list keeps its place.
    GKVTree full;
    full.SetValueForKey(GValue("x"), "a");
    // The second tree is empty on purpose. Had it been left out on writing, or skipped on reading,
    // the count below would be 1.
    std::vector<GValue::TreePtr> trees{boost::make_shared<GKVTree>(full), boost::make_shared<GKVTree>()};
    GKVTree holder;
    holder.SetValueForKey(GValue(trees), "list");
    GKVTree holderBack;
    ASSERT_EQ(0u, Read(Write(holder), holderBack));
    EXPECT_EQ(2u, holderBack.GetValuePtrForKey("list")->GetCount());
    // The trees read back are different objects from those in the list above, so the comparison
    // has to go by content and not by pointer.
    EXPECT_TRUE(holder == holderBack);
}

TEST(GKVTreeXMLTest, IndentedLayoutHasTabsAndAnEmptyLineBetweenItems)
{
    GKVTree tree;
    // Two items are the fewest that show the empty line as a separator: it stands between them and
    // not after the last.
    tree.SetValueForKey(GValue(std::vector<int>{1, 2}), "n");
    EXPECT_EQ("<kvtree>\n"
              "\t<kv key=\"n\">\n"
              "\t\t<value type=\"TSInt32\" size=\"2\">\n"
              "\t\t\t<integer>1</integer>\n"
              "\n"
              "\t\t\t<integer>2</integer>\n"
              "\t\t</value>\n"
              "\t</kv>\n"
              "</kvtree>\n",
              Write(tree, true));
    GKVTree back;
    ASSERT_EQ(0u, Read(Write(tree, true), back));
    // The line breaks and tabs are layout only; the reader drops them, and both forms yield the
    // same tree.
    EXPECT_TRUE(tree == back);

    // For a list without items the closing tag keeps its own two-tab indent but stays on the line
    // of the opening tag. The odd-looking tabs are part of the expected bytes.
    GKVTree zero;
    zero.SetValueForKey(GValue(std::vector<int>{}), "z");
    EXPECT_EQ("<kvtree>\n\t<kv key=\"z\">\n\t\t<value type=\"TSInt32\" size=\"0\">\t\t</value>\n\t</kv>\n</kvtree>\n",
              Write(zero, true));
}

TEST(GKVTreeXMLTest, PrefixStandsBeforeEveryElementName)
{
    GKVTree tree;
    tree.SetValueForKey(GValue("x"), "a");
    std::ostringstream stream;
    // The prefix is taken as it is, so the caller supplies the colon. It goes before opening and
    // closing names but not before attributes, and no namespace declaration is written for it.
    tree.WriteToXMLStream(stream, "p:", false, 0);
    EXPECT_EQ("<p:kvtree><p:kv key=\"a\"><p:value type=\"string\" size=\"1\"><p:str>x</p:str></p:value></p:kv>"
              "</p:kvtree>",
              stream.str());
}

TEST(GKVTreeXMLTest, TextXMLCannotCarryIsRefusedNotWrittenRaw)
{
    struct Case
    {
        std::string key;
        std::string text;
    };
    // Some literals are split because a hex escape takes every hex digit that follows: "\x01b"
    // would be one character, and the f of "feed" would likewise join \x0C. The row with the zero
    // byte gives its length, 8, as the string would otherwise end at "nul".
    const std::vector<Case> cases = {
        {"k", std::string("a\x01" "b")},
        {"k", std::string("nul\0here", 8)},
        {"k", "form\x0C" "feed"},
        {"bad\x1Fkey", "fine"},
    };
    for (const Case& c : cases)
    {
        GKVTree tree;
        tree.SetValueForKey(GValue(c.text), c.key);
        std::ostringstream stream;
        tree.WriteToXMLStream(stream, "", false, 0);
        // The refusal is reported through the stream's fail state, which a caller of
        // WriteToXMLStream has to check.
        EXPECT_TRUE(stream.fail());
        // What was written before the refusal stays in the stream, so this looks for the offending
        // byte itself. Below 0x20, XML 1.0 allows only tab, line feed and carriage return.
        for (const char ch : stream.str())
        {
            // Where char is signed, bytes from 0x80 up are negative and would wrongly count as
            // smaller than 0x20.
            const unsigned char u = static_cast<unsigned char>(ch);
            EXPECT_FALSE(u < 0x20 && u != '\t' && u != '\n' && u != '\r');
        }
    }
}

// The text to send or store: whole, or refused; never the document cut
// where the writer stopped.
TEST(GKVTreeXMLTest, DocumentTextIsWholeOrRefused)
{
    GKVTree tree;
    tree.SetValueForKey(GValue("first"), "a");
    // The bad text is the second item of the middle entry, so by then the writer has already
    // produced the first entry and part of this one. That is the case in which a cut document
    // could get out.
    tree.SetValueForKey(GValue(std::vector<std::string>{"fine", "cut\x01here"}), "b");
    tree.SetValueForKey(GValue("last"), "c");
    // Old content, to show that a refusal empties the caller's string and does not leave a stale
    // document behind.
    std::string text = "left over";
    EXPECT_EQ(GLibXMLSerializable::kInvalidTextContent, tree.WriteToXMLText(text, true));
    EXPECT_TRUE(text.empty());

    // Setting a value for a key that exists replaces it, which makes the same tree writable.
    tree.SetValueForKey(GValue("mended"), "b");
    for (const bool indent : {true, false})
    {
        std::ostringstream stream;
        tree.WriteToXMLStream(stream, "", indent, 0);
        // The string still holds the document of the previous pass, so equality with the stream
        // also shows that the text is replaced and not appended to.
        ASSERT_EQ(0u, tree.WriteToXMLText(text, indent));
        EXPECT_EQ(stream.str(), text);
        GKVTree back;
        ASSERT_EQ(0u, back.SetFromXMLBuffer(text.data(), static_cast<unsigned long>(text.size())));
        EXPECT_EQ(tree, back);
    }
}

TEST(GKVTreeXMLTest, TextThatIsNotUTF8IsRefusedOnWriting)
{
    // The refused rows fail for different reasons. 0xC3 opens a two-byte sequence, so it may
    // neither end the text nor be followed by 0x28. C0 AF is a two-byte spelling of "/", ED A0 80
    // would be U+D800, and F4 90 80 80 would be U+110000. EF BF BE is sound UTF-8, but XML
    // excludes U+FFFE; its neighbour U+FFFD is allowed and must pass.
    const struct
    {
        const char* what;
        std::string bytes;
        bool writable;
    } rows[] = {
        {"cut sequence", "caf\xC3", false},
        {"bad second byte", "\xC3\x28", false},
        {"lone continuation", "\x80", false},
        {"invalid byte", "\xFF\xFE", false},
        {"overlong slash", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"U+FFFE", "\xEF\xBF\xBE", false},
        {"accented", "caf\xC3\xA9", true},
        {"emoji", "\xF0\x9F\x98\x80", true},
        {"U+FFFD", "\xEF\xBF\xBD", true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row is tried as element text and as a key, since both places must apply the same
        // rule.
        for (const bool inKey : {false, true})
        {
            GKVTree tree;
            tree.SetValueForKey(GValue(inKey ? std::string("v") : row.bytes), inKey ? "k" + row.bytes : "k");
            std::ostringstream stream;
            tree.WriteToXMLStream(stream, "", false, 0);
            EXPECT_EQ(!row.writable, stream.fail());
            if (row.writable)
            {
                // What is written reads back whole.
                GKVTree back;
                ASSERT_EQ(0u, Read(stream.str(), back)) << stream.str();
                EXPECT_EQ(Write(tree), Write(back));
            }
        }
    }
}

TEST(GKVTreeXMLTest, AnAttributeWithAnEntityIsRefusedNotCut)
{
    const std::string value = "<value type=\"string\" size=\"1\"><str>v</str></value>";
    GKVTree tree;
    // The entity is declared in the document itself, so the parser accepts it and the decision
    // falls to the reader. A reader that took only the text before the reference would store the
    // entry under "a", which is what the check below rules out.
    const std::string internal =
        "<!DOCTYPE kvtree [<!ENTITY e \"x\">]><kvtree><kv key=\"a&e;b\">" + value + "</kv></kvtree>";
    EXPECT_NE(0u, Read(internal, tree));
    EXPECT_EQ(nullptr, tree.GetValuePtrForKey("a"));

    // Character references and the predefined entities are part of the text.
    const std::string plain = "<kvtree><kv key=\"a&amp;&#66;&lt;c\">" + value + "</kv></kvtree>";
    // &#66; is the character B, so the key reads as a&B<c.
    ASSERT_EQ(0u, Read(plain, tree));
    EXPECT_NE(nullptr, tree.GetValuePtrForKey("a&B<c"));
}

TEST(GKVTreeXMLTest, ReaderRefusesMalformedInputWithItsCode)
{
    struct Case
    {
        const char* what;
        std::string xml;
        TUInt32 code;
    };
    const std::string v1 = ValueXml("TUInt32", {"1"});
    // The code tells which stage refused. GLibXML::kParseFailed means the parser found no
    // well-formed document, the GLibXMLSerializable codes concern elements, attributes and stray
    // content, the GLibXMLNode codes concern the content of an integer element, and
    // GValue::kValueConversionError means an item did not convert. Some pairs are easy to mix up:
    // an empty key counts as a missing one, while a missing size gives the same code as an empty
    // size and not the code for a missing attribute.
    const std::vector<Case> cases = {
        {"not well-formed", "<kvtree><kv key=\"a\">", GLibXML::kParseFailed},
        {"empty text", "", GLibXML::kParseFailed},
        {"two roots", "<kvtree></kvtree><kvtree></kvtree>", GLibXML::kParseFailed},
        {"root not kvtree", "<tree></tree>", GLibXMLSerializable::kWrongElementName},
        {"other element among kv", "<kvtree><x/></kvtree>", GLibXMLSerializable::kWrongElementName},
        {"text between kv", "<kvtree>junk<kv key=\"a\">" + v1 + "</kv></kvtree>",
         GLibXMLSerializable::kInvalidTextContent},
        {"CDATA between kv", "<kvtree><![CDATA[x]]></kvtree>", GLibXMLSerializable::kInvalidCDATASection},
        {"processing instruction", "<kvtree><?pi x?></kvtree>", GLibXMLSerializable::kInvalidChildNode},
        {"kv without key", "<kvtree><kv>" + v1 + "</kv></kvtree>", GLibXMLSerializable::kMissingRequiredAttribute},
        {"kv with empty key", "<kvtree><kv key=\"\">" + v1 + "</kv></kvtree>",
         GLibXMLSerializable::kMissingRequiredAttribute},
        {"kv without value", "<kvtree><kv key=\"a\"> </kv></kvtree>",
         GLibXMLSerializable::kMissingRequiredChildElement},
        {"kv with two values", "<kvtree><kv key=\"a\">" + v1 + v1 + "</kv></kvtree>",
         GLibXMLSerializable::kInvalidChildElement},
        {"text inside kv", "<kvtree><kv key=\"a\">x" + v1 + "</kv></kvtree>", GLibXMLSerializable::kInvalidTextContent},
        {"same key twice", "<kvtree><kv key=\"a\">" + v1 + "</kv><kv key=\"a\">" + v1 + "</kv></kvtree>",
         kRepeatedKey},
        {"kv holding other element", "<kvtree><kv key=\"a\"><val/></kv></kvtree>",
         GLibXMLSerializable::kWrongElementName},
        {"type in other case", OneEntry(ValueXml("tbyte", {"1"})), GLibXMLSerializable::kInvalidAttributeContent},
        {"type null", OneEntry(ValueXml("null", {"1"})), GLibXMLSerializable::kInvalidAttributeContent},
        {"type missing", OneEntry("<value size=\"1\"><integer>1</integer></value>"),
         GLibXMLSerializable::kMissingRequiredAttribute},
        {"size missing", OneEntry("<value type=\"TUInt32\"><integer>1</integer></value>"),
         GLibXMLSerializable::kInvalidAttributeContent},
        {"size empty", OneEntry("<value type=\"TUInt32\" size=\"\"><integer>1</integer></value>"),
         GLibXMLSerializable::kInvalidAttributeContent},
        {"empty integer", OneEntry(ValueXml("TUInt32", {""})), GLibXMLNode::kNullObject},
        {"integer holding element", OneEntry("<value type=\"TUInt32\" size=\"1\"><integer><b/></integer></value>"),
         GLibXMLNode::kWrongNodeType},
        {"integer text then comment",
         OneEntry("<value type=\"TUInt32\" size=\"1\"><integer>1<!--c--></integer></value>"),
         GLibXMLNode::kUnexpectedNodes},
        {"integer not a number", OneEntry(ValueXml("TUInt32", {"abc"})), GValue::kValueConversionError},
        {"integer beyond 64 bits", OneEntry(ValueXml("TUInt64", {"18446744073709551616"})),
         GValue::kValueConversionError},
        {"str where integer stands", OneEntry("<value type=\"TUInt32\" size=\"1\"><str>1</str></value>"),
         GLibXMLSerializable::kWrongElementName},
        {"integer where str stands", OneEntry("<value type=\"string\" size=\"1\"><integer>1</integer></value>"),
         GLibXMLSerializable::kWrongElementName},
        {"str holding comment", OneEntry("<value type=\"string\" size=\"1\"><str><!--c--></str></value>"),
         GValue::kValueConversionError},
        {"str holding CDATA", OneEntry("<value type=\"string\" size=\"1\"><str><![CDATA[x]]></str></value>"),
         GValue::kValueConversionError},
        {"tree item without tree", OneEntry(ValueXml("kvtree", {"0"})), GLibXMLSerializable::kWrongElementName},
        {"nested tree malformed",
         OneEntry("<value type=\"kvtree\" size=\"1\"><kvtree><kv key=\"\">" + v1 + "</kv></kvtree></value>"),
         GLibXMLSerializable::kMissingRequiredAttribute},
        {"control character", OneEntry("<value type=\"string\" size=\"1\"><str>a\x01</str></value>"),
         GLibXML::kParseFailed},
        {"bytes not UTF-8", OneEntry("<value type=\"string\" size=\"1\"><str>a\xFF</str></value>"),
         GLibXML::kParseFailed},
    };
    for (const Case& c : cases)
    {
        GKVTree tree;
        EXPECT_EQ(c.code, Read(c.xml, tree)) << c.what;
        // Even where the error comes after a good entry, as with the same key twice, no part of
        // the input may remain in the tree.
        EXPECT_EQ(tree.begin(), tree.end()) << c.what;
    }
}

TEST(GKVTreeXMLTest, FailedReadEmptiesTheTreeButParseFailureLeavesIt)
{
    GKVTree tree;
    tree.SetValueForKey(GValue(1), "held");
    // The whole text is parsed before the tree is touched, so input that is not well-formed costs
    // the caller nothing.
    EXPECT_EQ(GLibXML::kParseFailed, Read("<kvtree>", tree));
    EXPECT_NE(nullptr, tree.GetValuePtrForKey("held"));

    // This document is well-formed and fails only while entries are being read. By then the tree
    // is no longer intact, and entries held from before go too.
    EXPECT_EQ(GLibXMLSerializable::kMissingRequiredChildElement, Read("<kvtree><kv key=\"a\"/></kvtree>", tree));
    EXPECT_EQ(nullptr, tree.GetValuePtrForKey("held"));

    // A key the tree already holds counts as a repeat.
    GKVTree other;
    other.SetValueForKey(GValue(1), "a");
    // A second entry that has nothing to do with the repeated key, to show that the whole tree is
    // emptied and not just the key in conflict.
    other.SetValueForKey(GValue(2), "b");
    EXPECT_EQ(kRepeatedKey, Read("<kvtree><kv key=\"a\">" + ValueXml("TUInt32", {"1"}) + "</kv></kvtree>", other));
    EXPECT_EQ(other.begin(), other.end());

    GKVTree adds;
    adds.SetValueForKey(GValue(1), "a");
    EXPECT_EQ(0u, Read(OneEntry(ValueXml("TUInt32", {"1"})), adds));
    EXPECT_NE(nullptr, adds.GetValuePtrForKey("a"));
    EXPECT_NE(nullptr, adds.GetValuePtrForKey("k"));
}

TEST(GKVTreeXMLTest, ReaderToleratesLayoutCommentsAndUnknownAttributes)
{
    // size says 7 although two items follow: the attribute must be there and be a number, but it
    // is not compared with the count. Stray text inside value is passed over as well, whereas text
    // directly inside kvtree or kv is an error.
    const std::string xml = "<kvtree extra=\"1\">\n  <!-- note -->\n  <kv key=\"k\" other=\"x\">\n"
                            "    <value type=\"TSInt32\" size=\"7\" unit=\"px\">\n"
                            "      <integer>1</integer> stray text <!--c-->\n"
                            "      <integer>2</integer>\n    </value>\n  </kv>\n</kvtree>\n";
    GKVTree tree;
    ASSERT_EQ(0u, Read(xml, tree));
    std::vector<int> values;
    EXPECT_EQ(0u, tree.GetValuePtrForKey("k")->GetLongVectorValue(values));
    EXPECT_EQ((std::vector<int>{1, 2}), values);
}

TEST(GKVTreeXMLTest, IntegerTextForms)
{
    struct Case
    {
        std::string text;
        TUInt32 code;
        TUInt64 store;
    };
    // A minus sign negates within 64 bits, so -1 is stored as 2^64 - 1. Negative numbers reach
    // down to -2^63, whose store is 2^63, and one further is refused. Hexadecimal needs a
    // lower-case x: 0x1F is 16 + 15 = 31, while 0X10 is refused. White space around the number is
    // accepted.
    const std::vector<Case> cases = {
        {"0x1F", 0, 31},
        {"-1", 0, 18446744073709551615ull},
        {" 7", 0, 7},
        {" 7\n", 0, 7},
        // The whole text is the number: text after it is no number.
        {"7abc", GValue::kValueConversionError, 0},
        {"-5x", GValue::kValueConversionError, 0},
        {"0x1Fg", GValue::kValueConversionError, 0},
        {"5 6", GValue::kValueConversionError, 0},
        {"0X10", GValue::kValueConversionError, 0},
        {"-9223372036854775808", 0, 9223372036854775808ull},
        {"abc", GValue::kValueConversionError, 0},
        {"-", GValue::kValueConversionError, 0},
        {"-9223372036854775809", GValue::kValueConversionError, 0},
    };
    for (const Case& c : cases)
    {
        GKVTree tree;
        EXPECT_EQ(c.code, Read(OneEntry(ValueXml("TUInt64", {c.text})), tree)) << c.text;
        // A failed read leaves no entry, so the lookup below would give a null pointer.
        if (c.code != 0)
            continue;
        // No row expects 1, so a getter that reports success without storing anything is noticed.
        TUInt64 store = 1;
        EXPECT_EQ(0u, tree.GetValuePtrForKey("k")->GetULongLongValue(store, 0));
        EXPECT_EQ(c.store, store) << c.text;
    }
}

TEST(GKVTreeXMLTest, NumberWiderThanItsTypeIsAnErrorNotWrapped)
{
    GKVTree tree;
    // Reading succeeds although 300 does not fit a TByte: the reader keeps the 64-bit store, and
    // the range is checked only when a getter asks for the narrower type. Callers therefore have
    // to check the getter's code as well.
    ASSERT_EQ(0u, Read(OneEntry(ValueXml("TByte", {"300"})), tree));
    char c = 'x';
    EXPECT_EQ(GValue::kValueConversionError, tree.GetValuePtrForKey("k")->GetByteValue(c, 0));
    // On an error the output argument stays as it was. Cut to eight bits, 300 would have become
    // 44.
    EXPECT_EQ('x', c);

    struct Case
    {
        std::string type;
        std::string text;
    };
    // Each row lies just outside its range, such as 256 for TUByte and -129 for TByte. A -1 under
    // an unsigned type is stored as 2^64 - 1 and is therefore too large, not negative.
    const std::vector<Case> tooWide = {
        {"TUByte", "256"},       {"TUByte", "-1"},         {"TSInt16", "32768"},
        {"TSInt16", "-32769"},   {"TSInt32", "2147483648"}, {"TUInt32", "4294967296"},
        {"TUInt32", "-1"},       {"TByte", "-129"},
    };
    for (const Case& w : tooWide)
    {
        GKVTree t;
        ASSERT_EQ(0u, Read(OneEntry(ValueXml(w.type, {w.text})), t));
        std::string text;
        // Conversion to text makes the same range check, so it cannot be used to get at a number
        // that the typed getter refuses.
        EXPECT_EQ(GValue::kValueConversionError, t.GetValuePtrForKey("k")->GetValueAsUTF8String(text))
            << w.type << " " << w.text;
    }

    GKVTree list;
    // The first item is valid and the second is 2^32, one more than a TUInt32 holds. A single bad
    // item makes the list and set getters fail as a whole.
    ASSERT_EQ(0u, Read(OneEntry(ValueXml("TUInt32", {"1", "4294967296"})), list));
    std::vector<unsigned int> values;
    std::set<unsigned int> valueSet;
    EXPECT_EQ(GValue::kValueConversionError, list.GetValuePtrForKey("k")->GetULongVectorValue(values));
    EXPECT_EQ(GValue::kValueConversionError, list.GetValuePtrForKey("k")->GetULongSetValue(valueSet));
}

TEST(GKVTreeXMLTest, EntitiesAreNotExpandedAndNothingIsFetched)
{
    // An internal entity stays an entity node, which the reader refuses; an
    // external one is neither loaded nor expanded.
    const std::string internal = "<!DOCTYPE kvtree [<!ENTITY e \"boom\">]>" +
                                 OneEntry("<value type=\"string\" size=\"1\"><str>&e;</str></value>");
    GKVTree tree;
    // The entity node is the only content of the str element, and it is refused like a comment or
    // a CDATA section there.
    EXPECT_EQ(GValue::kValueConversionError, Read(internal, tree));

    const std::string external = "<!DOCTYPE kvtree [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" +
                                 OneEntry("<value type=\"string\" size=\"1\"><str>&e;</str></value>");
    EXPECT_EQ(GValue::kValueConversionError, Read(external, tree));

    const std::string between = "<!DOCTYPE kvtree [<!ENTITY e \"x\">]><kvtree>&e;</kvtree>";
    // Between entries the reference meets the check of the tree's children instead of the
    // conversion of an item, hence the different code.
    EXPECT_EQ(GLibXMLSerializable::kInvalidChildNode, Read(between, tree));

    // Nested entities that would expand to 10^9 bytes are refused by the
    // parser at once.
    std::string laughs = "<!DOCTYPE kvtree [<!ENTITY l0 \"lol\">";
    // Each entity names the one before it ten times, so l9 stands for 10^9 copies of the text of
    // l0, while the document itself stays small.
    for (int i = 1; i < 10; ++i)
    {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]>" + OneEntry("<value type=\"string\" size=\"1\"><str>&l9;</str></value>");
    // The code is the parser's, unlike that of the single entities above: the document does not
    // get as far as the reader.
    EXPECT_EQ(GLibXML::kParseFailed, Read(laughs, tree));
}

TEST(GKVTreeXMLTest, OversizedBufferIsRefusedBeforeParsing)
{
    // One byte over the limit, the smallest length that must be refused. The cast comes before the
    // addition, so that the sum is formed as size_t.
    const std::string big(static_cast<size_t>(GLibXML::kMaxInputBytes) + 1, ' ');
    GKVTree tree;
    EXPECT_EQ(GLibXML::kParseFailed, tree.SetFromXMLBuffer(big.data(), big.size()));
}

namespace
{
// Keeps only a reference to the caller's vector, which has to outlive the time the appender is
// registered with the logger.
class CapturingAppender : public GLogAppender
{
public:
    explicit CapturingAppender(std::vector<std::string>& lines) : mLines(lines) {}
    void Log(const std::string& line) override { mLines.push_back(line); }

private:
    std::vector<std::string>& mLines;
};
} // namespace

TEST(GKVTreeXMLTest, DeepFailureLeavesOneCheckLinePerLevelInnermostFirst)
{
    std::vector<std::string> lines;
    GLogger& logger = GLogger::GetSharedInstance();
    // The logger is shared by the whole process, so the appender goes in just before the one read
    // of interest. The test keeps no pointer to it and takes it out again by name.
    logger.SetAppender("kvtree-xml-test", new CapturingAppender(lines));
    GKVTree tree;
    const TUInt32 nErr = Read(OneEntry(ValueXml("TUInt32", {""})), tree);
    // Removed before the first assertion: a fatal one returns from the test, and the logger would
    // be left with an appender that writes to a destroyed vector.
    logger.SetAppender("kvtree-xml-test", nullptr);

    EXPECT_EQ(GLibXMLNode::kNullObject, nErr);
    // The order is the way the error travels outward, from the integer through the value and the
    // entry to the root. The expressions are matched as text, so a change to the wording of a
    // logged expression has to be repeated here.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"[Value]", "Expression='nXMLErr'"},
        {"[Value]", "Expression='val.SetFromXMLNode(node, eType)'"},
        {"[KVTree]", "Expression='entry->second.SetFromXMLNode(node)'"},
        {"[KVTree]", "Expression='ReadKVElement(node, append)'"},
        {"[KVTree]", "Expression='SetFromXMLNode(rootNode)'"},
    };
    // Fatal, since the loop indexes lines with positions taken from expected.
    ASSERT_EQ(expected.size(), lines.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NE(std::string::npos, lines[i].find(expected[i].first)) << lines[i];
        EXPECT_NE(std::string::npos, lines[i].find(expected[i].second)) << lines[i];
        // Each level hands on the code it received without replacing it, so the outermost line
        // still names the original cause.
        EXPECT_NE(std::string::npos, lines[i].find("Error='GLibXMLNode::kNullObject'")) << lines[i];
        EXPECT_NE(std::string::npos, lines[i].find("Code='16781329'")) << lines[i];
    }
}

TEST(GKVTreeXMLTest, NestingBeyondTheParserDepthLimitIsRefused)
{
    // Each level of tree nesting is three elements deep; the parser stops at
    // 256 elements, which bounds the readers' recursion.
    std::string xml;
    // 100 levels of three elements and the innermost kvtree make 301 nested elements, above the
    // limit. The 50 levels further down make 151 and pass.
    const int levels = 100;
    for (int i = 0; i < levels; ++i)
        xml += "<kvtree><kv key=\"k\"><value type=\"kvtree\" size=\"1\">";
    xml += "<kvtree></kvtree>";
    for (int i = 0; i < levels; ++i)
        xml += "</value></kv></kvtree>";
    GKVTree tree;
    EXPECT_EQ(GLibXML::kParseFailed, Read(xml, tree));

    std::string shallow;
    for (int i = 0; i < 50; ++i)
        shallow += "<kvtree><kv key=\"k\"><value type=\"kvtree\" size=\"1\">";
    shallow += "<kvtree></kvtree>";
    for (int i = 0; i < 50; ++i)
        shallow += "</value></kv></kvtree>";
    // The refused parse left the tree empty, so the outermost key "k" is not taken for a repeat.
    EXPECT_EQ(0u, Read(shallow, tree));
    EXPECT_EQ(shallow, Write(tree));
}

TEST(GKVTreeXMLTest, KeysInAnyOrderAreReadAndRepeatsFound)
{
    const std::string v = ValueXml("TUInt32", {"1"});
    // The key is inserted without escaping, so it must not hold characters that are special in an
    // attribute.
    const auto kv = [&](const std::string& key) { return "<kv key=\"" + key + "\">" + v + "</kv>"; };
    GKVTree tree;
    ASSERT_EQ(0u, Read("<kvtree>" + kv("b") + kv("c") + kv("a") + "</kvtree>", tree));
    std::vector<std::string> keys;
    tree.GetKeys(keys);
    // The document had b, c, a: the tree sorts its keys itself and does not rely on the order of
    // the input.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), keys);
    // The two "a" entries have another key between them, so comparing neighbours in document order
    // would not find the repeat. The failure also empties the tree, without which the "a" in the
    // next document would clash with the one held from before.
    EXPECT_EQ(kRepeatedKey, Read("<kvtree>" + kv("a") + kv("b") + kv("a") + "</kvtree>", tree));
    EXPECT_EQ(tree.begin(), tree.end());
    // Keys longer than the slots' prefix, repeated far apart and nested.
    EXPECT_EQ(kRepeatedKey, Read("<kvtree>" + kv("prefix-long-1") + kv("prefix-long-2") + kv("a") +
                                     kv("prefix-long-1") + "</kvtree>",
                                 tree));
    // The repeat is inside the nested tree, and its code comes out through the outer read, which
    // then gives up its own entry too.
    EXPECT_EQ(kRepeatedKey, Read(OneEntry("<value type=\"kvtree\" size=\"1\"><kvtree>" + kv("x") + kv("y") + kv("x") +
                                          "</kvtree></value>"),
                                 tree));
    EXPECT_EQ(tree.begin(), tree.end());
}

TEST(GKVTreeXMLTest, ManyKeysAreReadInTimeThatDoesNotGrowWithTheirOrder)
{
    // 200,000 keys: inserted one by one at their place, the descending
    // order moved every slot read before each new one (seconds, against a
    // tenth of that ascending).
    const int count = 200000;
    const std::string v = ValueXml("TUInt32", {"1"});
    // Padding to eight digits makes text order equal number order: 42 becomes key-00000042,
    // whereas unpadded "10" would sort before "9". The number must not have more than eight
    // digits, or the unsigned subtraction wraps; the largest used here has six.
    const auto key = [](int i) {
        std::string text = std::to_string(i);
        return "key-" + std::string(8 - text.size(), '0') + text;
    };
    std::string ascending = "<kvtree>";
    std::string descending = "<kvtree>";
    for (int i = 0; i < count; ++i)
    {
        ascending += "<kv key=\"" + key(i) + "\">" + v + "</kv>";
        // Runs from 199999 down to 0, so both documents hold the same entries and differ only in
        // order.
        descending += "<kv key=\"" + key(count - 1 - i) + "\">" + v + "</kv>";
    }
    ascending += "</kvtree>";
    descending += "</kvtree>";
    const auto timedRead = [](const std::string& xml, GKVTree& tree) {
        // A steady clock is not moved by changes to the system time, which could otherwise make a
        // duration wrong or negative.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(0u, Read(xml, tree));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    GKVTree up;
    GKVTree down;
    const double upSeconds = timedRead(ascending, up);
    const double downSeconds = timedRead(descending, down);
    // The limit is relative to the ascending read, so that it suits slow and fast machines alike;
    // the fixed 0.2 s absorbs noise when both times are short. An ascending read of 0.1 s allows
    // 0.5 s for the descending one.
    EXPECT_LT(downSeconds, 3 * upSeconds + 0.2) << "ascending " << upSeconds << " s";
    ASSERT_EQ(static_cast<size_t>(count), down.size());
    // Equal trees show that the speed is not bought with lost or misplaced entries, and the checks
    // below confirm the sorted order and a lookup in the middle.
    EXPECT_TRUE(up == down);
    std::vector<std::string> keys;
    down.GetKeys(keys);
    EXPECT_EQ(key(0), keys.front());
    EXPECT_EQ(key(count - 1), keys.back());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_NE(nullptr, down.GetValuePtrForKey(key(count / 2)));
}
