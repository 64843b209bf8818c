/*
 * Checks the property list writer and reader against exact text, against each other and against
 * documents or values they must refuse. Small helpers build the values and turn them into XML and
 * back. Str, Num, Bytes, Array and Dict::Take return a reference the caller owns, and Dict::Set
 * and Array use up the references they are given, so nested expressions balance without explicit
 * releases. Parse and Written turn a refusal into text that a failed check can show.
 */
#include "CFLiteTestRef.h"
#include "CoreFoundationLite.h"
#include "FmTestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

namespace {

// The size is passed along, so NUL bytes are kept, and CFDataCreate copies the bytes, so text may
// be a temporary.
CFRef<CFDataRef> DataOf(const std::string& text)
{
    return CFRef<CFDataRef>(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), static_cast<CFIndex>(text.size())));
}

std::string TextOf(CFDataRef data)
{
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                       static_cast<size_t>(CFDataGetLength(data)));
}

struct Parsed {
    CFRef<CFTypeRef> list;
    std::string error; // empty when read
};

Parsed Parse(const std::string& xml, CFOptionFlags mutability = kCFPropertyListImmutable)
{
    // The starting value is deliberately not null and not a string. A reader that succeeded
    // without clearing it would send the branch below into a bad reference instead of passing
    // unnoticed.
    CFStringRef error = reinterpret_cast<CFStringRef>(&error); // overwritten either way
    Parsed p;
    // The data object lives until the end of this statement, so the list returned must not depend
    // on it afterwards.
    p.list = CFRef<CFTypeRef>(CFPropertyListCreateFromXMLData(nullptr, DataOf(xml).get(), mutability, &error));
    if (error != nullptr) {
        // The error belongs to the caller; its text is copied first because the release may free
        // it.
        p.error = CFStringGetCStringPtr(error, kCFStringEncodingUTF8);
        CFRelease(error);
    }
    return p;
}

// A refusal gives a marker that is no XML, so a comparison fails with readable text instead of
// reading a null reference.
std::string Written(CFTypeRef list)
{
    CFRef<CFDataRef> data(CFPropertyListCreateXMLData(nullptr, list));
    return data ? TextOf(data.get()) : std::string("(refused)");
}

// Builds a dictionary in a chain of calls and holds one reference of its own until it is
// destroyed.
class Dict {
public:
    // A capacity of 0 sets no limit on the number of entries.
    Dict()
        : mDict(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                          &kCFTypeDictionaryValueCallBacks))
    {
    }
    // Uses up the caller's reference to value: the dictionary retains it, then this one is
    // released, in that order so the value never loses its last reference in between. Shared
    // constants such as kCFBooleanTrue must therefore be passed through CFRetain.
    Dict& Set(const char* key, CFTypeRef value)
    {
        CFDictionarySetValue(mDict.get(), MakeString(key).get(), value);
        CFRelease(value);
        return *this;
    }
    // Returns an additional reference to the same dictionary. That is why Dict().Take() works on a
    // temporary: the count goes from 1 to 2 and falls back to 1 when the temporary ends.
    CFMutableDictionaryRef Take()
    {
        CFRetain(mDict.get());
        return mDict.get();
    }
    CFMutableDictionaryRef get() const { return mDict.get(); }

private:
    CFRef<CFMutableDictionaryRef> mDict;
};

// Follows the same rule as Dict::Set: the array retains the values and the references passed in
// are released.
CFMutableArrayRef Array(std::initializer_list<CFTypeRef> values)
{
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFTypeRef v : values) {
        CFArrayAppendValue(array, v);
        CFRelease(v);
    }
    return array;
}

// The type constant must fit T, because CFNumberCreate reads as many bytes from the address as the
// constant says; kCFNumberShortType goes with a short, for example.
template <class T>
CFNumberRef Num(CFNumberType type, T value)
{
    return CFNumberCreate(nullptr, type, &value);
}

CFStringRef Str(const char* utf8)
{
    return CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
}

// Unlike DataOf, this returns the bare reference, ready for Dict::Set or Array to use up.
CFDataRef Bytes(const std::string& bytes)
{
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
}

// The entries are added in mixed order but expected sorted by key, so the output does not depend
// on the dictionary's internal order. Text outside ASCII is written as plain UTF-8, and 0.1 in its
// short form instead of the long expansion of the stored double.
TEST(CFPropertyList, WritesTheGoldenText)
{
    Dict nested;
    nested.Set("\xc3\xa9", Str("\xc3\xbc\xe2\x82\xac"));
    Dict list;
    list.Set("ratio", Num<double>(kCFNumberDoubleType, 2.5))
        .Set("tenth", Num<double>(kCFNumberDoubleType, 0.1))
        .Set("name", Str("A & B <x>"))
        .Set("count", Num<int>(kCFNumberIntType, 5))
        .Set("negative", Num<short>(kCFNumberShortType, -7))
        .Set("on", CFRetain(kCFBooleanTrue))
        .Set("off", CFRetain(kCFBooleanFalse))
        .Set("png", Bytes("hello"))
        .Set("ids", Array({Num<int>(kCFNumberIntType, 1), Num<int>(kCFNumberIntType, 2)}))
        .Set("empty", Array({}))
        .Set("nested", nested.Take())
        .Set("none", Dict().Take())
        .Set("blank", Str(""));
    // The five bytes of "hello" become eight base64 characters, one of them padding. The data
    // lines are indented as far as their tag and not one level deeper.
    const char* golden =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>blank</key>\n"
        "\t<string></string>\n"
        "\t<key>count</key>\n"
        "\t<integer>5</integer>\n"
        "\t<key>empty</key>\n"
        "\t<array/>\n"
        "\t<key>ids</key>\n"
        "\t<array>\n"
        "\t\t<integer>1</integer>\n"
        "\t\t<integer>2</integer>\n"
        "\t</array>\n"
        "\t<key>name</key>\n"
        "\t<string>A &amp; B &lt;x&gt;</string>\n"
        "\t<key>negative</key>\n"
        "\t<integer>-7</integer>\n"
        "\t<key>nested</key>\n"
        "\t<dict>\n"
        "\t\t<key>\xc3\xa9</key>\n"
        "\t\t<string>\xc3\xbc\xe2\x82\xac</string>\n"
        "\t</dict>\n"
        "\t<key>none</key>\n"
        "\t<dict/>\n"
        "\t<key>off</key>\n"
        "\t<false/>\n"
        "\t<key>on</key>\n"
        "\t<true/>\n"
        "\t<key>png</key>\n"
        "\t<data>\n"
        "\taGVsbG8=\n"
        "\t</data>\n"
        "\t<key>ratio</key>\n"
        "\t<real>2.5</real>\n"
        "\t<key>tenth</key>\n"
        "\t<real>0.1</real>\n"
        "</dict>\n"
        "</plist>\n";
    EXPECT_EQ(Written(list.get()), golden);

    // A root that is no container is written alone.
    CFRef<CFStringRef> tree(Str("a\r\nb"));
    // The carriage return must be written as a character reference, since an XML parser turns a
    // raw CR LF into a single LF and the value would change on reading.
    EXPECT_EQ(Written(tree.get()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                                   "<string>a&#13;\nb</string>\n</plist>\n");
}

TEST(CFPropertyList, RoundTripKeepsEveryValue)
{
    std::string manyBytes;
    // 7 has no common factor with 256, so the first 256 steps already produce each byte value
    // once.
    for (int i = 0; i < 1000; ++i)
        manyBytes += static_cast<char>(i * 7);
    // Ten units that are hard to carry through XML: a surrogate pair, which is one character,
    // white space including a carriage return, and "]]>", which may not stand unescaped in element
    // text.
    const UniChar pairAndTabs[] = {'x', 0xD83D, 0xDE00, '\t', '\n', '\r', ' ', ']', ']', '>'};
    Dict record;
    // The numbers sit at the edges of their types: the smallest long, the largest 64-bit integer,
    // the smallest positive double, the largest finite magnitude, and the three reals without
    // ordinary digits.
    record.Set("PostScriptName", Str("ArialMT"))
        .Set("smiley", CFStringCreateWithCharacters(nullptr, pairAndTabs, 10))
        .Set("  spaced key  ", Str("  spaced value  "))
        .Set("char", Num<signed char>(kCFNumberCharType, -128))
        .Set("long", Num<long>(kCFNumberLongType, std::numeric_limits<long>::min()))
        .Set("ulong bits", Num<long>(kCFNumberLongType, -1))
        .Set("max", Num<int64_t>(kCFNumberSInt64Type, INT64_MAX))
        .Set("float", Num<float>(kCFNumberFloatType, 0.1f))
        .Set("tiny", Num<double>(kCFNumberDoubleType, 5e-324))
        .Set("big", Num<double>(kCFNumberDoubleType, -1.7976931348623157e308))
        .Set("nan", Num<double>(kCFNumberDoubleType, std::nan("")))
        .Set("inf", Num<double>(kCFNumberDoubleType, HUGE_VAL))
        .Set("-inf", Num<double>(kCFNumberDoubleType, -HUGE_VAL))
        .Set("bytes", Bytes(manyBytes))
        .Set("no bytes", Bytes(""))
        .Set("lists", Array({Array({}), Array({Str("deep"), CFRetain(kCFBooleanFalse)}), Dict().Take()}));
    CFRef<CFDataRef> xml(CFPropertyListCreateXMLData(nullptr, record.get()));
    ASSERT_TRUE(xml);
    // The same document is read in all three modes; mutability must not affect equality or the
    // text written.
    for (CFOptionFlags mutability : {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                     kCFPropertyListMutableContainersAndLeaves}) {
        SCOPED_TRACE(mutability);
        Parsed back = Parse(TextOf(xml.get()), mutability);
        ASSERT_TRUE(back.list) << back.error;
        EXPECT_EQ(back.error, "");
        // The record contains a NaN, so this holds only if two NaN numbers count as equal, which a
        // plain == on doubles would deny.
        EXPECT_TRUE(CFEqual(back.list.get(), record.get()));
        EXPECT_EQ(Written(back.list.get()), TextOf(xml.get())); // and writes the same bytes again
    }
    // Integers come back as integers and reals as reals.
    Parsed back = Parse(TextOf(xml.get()));
    // Captures back by reference and returns borrowed numbers, so they are valid only while that
    // list lives.
    auto value = [&](const char* key) {
        return static_cast<CFNumberRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(back.list.get()),
                                                             MakeString(key).get()));
    };
    EXPECT_FALSE(CFNumberIsFloatType(value("char")));
    EXPECT_TRUE(CFNumberIsFloatType(value("float")));
    // Long data is cut into lines no longer than 76 characters of base64.
    std::string text = TextOf(xml.get());
    // Keys are sorted, so "bytes" comes before "no bytes" and the first data element is the long
    // one.
    size_t start = text.find("<data>\n");
    size_t end = text.find("</data>", start);
    size_t lines = 0;
    // 7 is the length of "<data>" and its newline.
    for (size_t at = start + 7; at < end;) {
        size_t eol = text.find('\n', at);
        // The piece before the closing tag has no newline of its own, so it is cut at end. It
        // consists of the indentation alone, and the check below leaves it out of the count.
        std::string line = text.substr(at, std::min(eol, end) - at);
        if (line.find_first_not_of('\t') != std::string::npos) {
            EXPECT_LE(line.size() - line.find_first_not_of('\t'), 76u);
            ++lines;
        }
        at = eol + 1;
    }
    // 1000 bytes make 334 groups of four, or 1336 characters; rounded up that is 1411 / 76 = 18
    // lines, the last with 44 characters.
    EXPECT_EQ(lines, (1336u + 75u) / 76u);
}

TEST(CFPropertyList, MutabilityIsWhatWasAskedFor)
{
    const std::string xml = "<plist><dict><key>a</key><array><string>s</string></array></dict></plist>";
    Parsed leaves = Parse(xml, kCFPropertyListMutableContainersAndLeaves);
    ASSERT_TRUE(leaves.list);
    auto dict = static_cast<CFMutableDictionaryRef>(const_cast<void*>(leaves.list.get()));
    auto array = static_cast<CFMutableArrayRef>(const_cast<void*>(CFDictionaryGetValue(dict, MakeString("a").get())));
    // Changes the string inside the parsed list in place, so the text expected below has "s!"
    // without the array being assigned again.
    CFStringAppendCString(static_cast<CFMutableStringRef>(const_cast<void*>(CFArrayGetValueAtIndex(array, 0))), "!",
                          kCFStringEncodingUTF8);
    CFArrayAppendValue(array, kCFBooleanTrue);
    CFDictionarySetValue(dict, MakeString("b").get(), kCFBooleanFalse);
    EXPECT_EQ(Written(dict), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>a</key>\n\t<array>\n\t\t<string>s!</string>\n\t\t<true/>\n\t</array>\n"
                             "\t<key>b</key>\n\t<false/>\n</dict>\n</plist>\n");

    // In this style the death test's child runs the test program anew instead of going on from a
    // fork, which suits a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The middle mode: the array may change but the string in it may not, so the append must end
    // the process with a message containing "immutable".
    Parsed containers = Parse(xml, kCFPropertyListMutableContainers);
    auto inner = static_cast<CFArrayRef>(
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(containers.list.get()), MakeString("a").get()));
    EXPECT_DEATH(CFStringAppendCString(static_cast<CFMutableStringRef>(const_cast<void*>(CFArrayGetValueAtIndex(inner, 0))),
                                       "!", kCFStringEncodingUTF8),
                 "immutable");
    // Here even the outermost dictionary is fixed. EXPECT_DEATH runs the statement in a child
    // process, so the test itself carries on.
    Parsed fixed = Parse(xml, kCFPropertyListImmutable);
    EXPECT_DEATH(CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(const_cast<void*>(fixed.list.get())),
                                      MakeString("b").get(), kCFBooleanFalse),
                 "immutable");
}

// A document paired with the form it must take when written again, which checks reader and writer
// in one step.
struct Accepted {
    const char* name;
    std::string xml;
    std::string written; // the value as the writer gives it, without the frame
};

// The value must bring its own final newline, because the closing tag follows it directly.
std::string Framed(const std::string& value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + value + "</plist>\n";
}

TEST(CFPropertyList, ReadsWhatWellFormedListsMayHold)
{
    // Different spellings must end in one form. A CDATA section comes back as escaped text, the
    // Latin-1 byte E9 as C3 A9, "+3" as 3, and "aGVs" and "bG8" on two lines as the padded
    // "aGVsbG8=". In the entity row the expected literal is split before "A" because a hex escape
    // would otherwise take that letter as another digit.
    const Accepted cases[] = {
        {"a document type naming the usual outside DTD",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Example//DTD PLIST 1.0//EN\" "
         "\"http://example.invalid/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><true/></plist>",
         "<true/>\n"},
        {"comments and processing instructions",
         "<!-- c --><plist><?pi x?><array><!-- c --><false/></array></plist>", "<array>\n\t<false/>\n</array>\n"},
        {"predefined entities and character references", "<plist><string>&amp;&lt;&#x20AC;&#65;</string></plist>",
         "<string>&amp;&lt;\xe2\x82\xac" "A</string>\n"},
        {"CDATA", "<plist><string><![CDATA[<b>&]]></string></plist>", "<string>&lt;b&gt;&amp;</string>\n"},
        {"a bare value as root", "<dict><key>k</key><integer> 42 </integer></dict>",
         "<dict>\n\t<key>k</key>\n\t<integer>42</integer>\n</dict>\n"},
        {"a declared Latin-1 encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>caf\xe9</string></plist>",
         "<string>caf\xc3\xa9</string>\n"},
        {"a repeated key keeps its last value", "<plist><dict><key>k</key><true/><key>k</key><false/></dict></plist>",
         "<dict>\n\t<key>k</key>\n\t<false/>\n</dict>\n"},
        {"base64 without padding, across lines", "<plist><data>\n  aGVs\n  bG8\n</data></plist>",
         "<data>\naGVsbG8=\n</data>\n"},
        {"infinities and signs", "<plist><array><real>-infinity</real><real>+3</real><integer>-0</integer></array></plist>",
         "<array>\n\t<real>-infinity</real>\n\t<real>3</real>\n\t<integer>0</integer>\n</array>\n"},
        {"an empty string element", "<plist><string/></plist>", "<string></string>\n"},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = Parse(c.xml);
        ASSERT_TRUE(p.list) << p.error;
        EXPECT_EQ(Written(p.list.get()), Framed(c.written));
    }
}

struct Refused {
    const char* name;
    std::string xml;
    const char* why; // a part of the error text
};

// The depth counts arrays only: 2 gives two arrays inside plist, the inner one empty. The plist
// element itself does not count toward the cap, as the check at exactly the cap shows.
std::string Nested(int depth)
{
    std::string xml = "<plist>";
    for (int i = 0; i < depth; ++i)
        xml += "<array>";
    for (int i = 0; i < depth; ++i)
        xml += "</array>";
    return xml + "</plist>";
}

TEST(CFPropertyList, RefusesHostileAndBrokenDocuments)
{
    // An outside DTD that would define the entity: it is never read.
    std::string dtd = FmTestMakeTempFolder("dtd") + "/list.dtd";
    // The stream is a temporary, so the file is closed and complete before a document refers to
    // it.
    std::ofstream(dtd) << "<!ENTITY e \"expanded\">\n";
    // Fully expanded, &c; would be 7 x 6 x 10 = 420 characters. That is small, so the refusal must
    // come from the declarations and not from the size of the result.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;\">]><plist><string>&c;</string></plist>";
    // The error text is checked as well, so a document refused for another reason than the
    // intended one fails its row. The large integer is 2^63, one above the signed maximum. "aGVsb"
    // leaves a single character over, whose six bits cannot make a byte.
    const Refused cases[] = {
        {"an internal DTD with an entity", "<!DOCTYPE plist [<!ENTITY a \"x\">]><plist><string>&a;</string></plist>",
         "declares a DTD"},
        {"an external entity",
         "<!DOCTYPE plist [<!ENTITY xxe SYSTEM \"file:///etc/hostname\">]><plist><string>&xxe;</string></plist>",
         "declares a DTD"},
        {"nested entities", laughs, "declares a DTD"},
        {"an element declaration", "<!DOCTYPE plist [<!ELEMENT plist ANY>]><plist><true/></plist>", "declares a DTD"},
        {"an attribute list", "<!DOCTYPE plist [<!ATTLIST plist version (1|2) \"1\">]><plist><true/></plist>",
         "declares a DTD"},
        {"a notation", "<!DOCTYPE plist [<!NOTATION n SYSTEM \"x\">]><plist><true/></plist>", "declares a DTD"},
        {"a parameter entity reference", "<!DOCTYPE plist [%pe;]><plist><true/></plist>", "declares a DTD"},
        {"an entity the outside DTD would define",
         "<!DOCTYPE plist SYSTEM \"file://" + dtd + "\"><plist><string>&e;</string></plist>", "an entity reference"},
        {"an undeclared entity", "<plist><string>&nbsp;</string></plist>", "nbsp"},
        {"10,000 nested arrays", Nested(10000), "depth"},
        {"one level beyond the depth cap", Nested(kCFLitePropertyListMaxDepth + 1), "nested deeper than 128"},
        {"a date", "<plist><date>2026-12-19T00:00:00Z</date></plist>", "<date> is not supported"},
        {"an unknown element", "<plist><font/></plist>", "unknown element <font>"},
        {"an include", "<plist xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"/etc/hostname\"/></plist>",
         "unknown element <include>"},
        {"an integer beyond 64 bits", "<plist><integer>9223372036854775808</integer></plist>", "outside 64 bits"},
        {"an integer with letters", "<plist><integer>12abc</integer></plist>", "without a number"},
        {"an empty integer", "<plist><integer/></plist>", "without a number"},
        {"an empty real", "<plist><real> </real></plist>", "without a number"},
        {"base64 with a bad character", "<plist><data>aGV*bG8=</data></plist>", "not base64"},
        {"base64 of an impossible length", "<plist><data>aGVsb</data></plist>", "not base64"},
        {"base64 after its padding", "<plist><data>aGU=aGU=</data></plist>", "not base64"},
        {"text inside an array", "<plist><array>oops</array></plist>", "text inside <array>"},
        {"an element inside a string", "<plist><string>a<b/></string></plist>", "an element inside <string>"},
        {"text inside a boolean", "<plist><true>yes</true></plist>", "text inside a boolean"},
        {"a key without a value", "<plist><dict><key>a</key></dict></plist>", "a <key> without a value"},
        {"a value without a key", "<plist><dict><string>x</string><string>y</string></dict></plist>",
         "a value without a <key>"},
        {"two values in plist", "<plist><true/><false/></plist>", "exactly one value"},
        {"an empty plist", "<plist></plist>", "exactly one value"},
        {"not XML", "garbage", ""},
        {"cut short", "<plist><array><true/>", ""},
        {"empty data", "", "empty"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = Parse(c.xml);
        EXPECT_FALSE(p.list);
        // An empty why is found in any text, so this check is what demands an actual message for
        // such a row.
        EXPECT_NE(p.error, "");
        EXPECT_NE(p.error.find(c.why), std::string::npos) << p.error;
    }
    // The cap itself is allowed, and the outside DTD's document reads without the entity.
    EXPECT_TRUE(Parse(Nested(kCFLitePropertyListMaxDepth)).list);
    // Naming the outside DTD is allowed; what gets a document refused is a reference to an entity
    // that only the DTD could define.
    EXPECT_TRUE(Parse("<!DOCTYPE plist SYSTEM \"file://" + dtd + "\"><plist><string>e</string></plist>").list);
    // No error text is asked for: none is made.
    EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, DataOf("<plist/>").get(), 0, nullptr), nullptr);
}

TEST(CFPropertyList, RefusesADocumentAboveTheSizeCapBeforeParsing)
{
    std::string xml = "<plist><string>";
    // Fills the string with "a" up to the cap less the 17 characters of the closing tags, so that
    // adding them lands exactly on the cap.
    xml.resize(kCFLitePropertyListMaxBytes - std::string("</string></plist>").size(), 'a');
    xml += "</string></plist>";
    EXPECT_TRUE(Parse(xml).list);
    // Position 15 is just after "<plist><string>", so the document stays well formed and is one
    // byte too long; nothing but its size can be the reason for the refusal.
    xml.insert(15, "a");
    Parsed p = Parse(xml);
    EXPECT_FALSE(p.list);
    EXPECT_NE(p.error.find("larger than"), std::string::npos) << p.error;
}

TEST(CFPropertyList, WriterRefusesWhatXMLCannotHold)
{
    // These units and the control character below cannot be escaped: XML 1.0 excludes them even as
    // character references, so refusing the list is the only way not to lose data.
    const UniChar lone[] = {'a', 0xD800};
    const UniChar nul[] = {'a', 0, 'b'};
    const UniChar nonCharacter[] = {0xFFFE};
    // One array to begin with and one more around it per step give a depth of the cap plus one.
    // Array uses up the reference to the inner one, so assigning over deep leaks nothing.
    CFMutableArrayRef deep = Array({});
    for (int i = 0; i < kCFLitePropertyListMaxDepth; ++i)
        deep = Array({deep});
    struct Case {
        const char* name;
        CFRef<CFTypeRef> list;
    } cases[] = {
        {"a number as key", CFRef<CFTypeRef>(Dict().Set("k", Str("v")).Take())},
        {"an unpaired surrogate", CFRef<CFTypeRef>(CFStringCreateWithCharacters(nullptr, lone, 2))},
        {"a NUL", CFRef<CFTypeRef>(CFStringCreateWithCharacters(nullptr, nul, 3))},
        {"a control character", CFRef<CFTypeRef>(Str("bell\x07"))},
        {"U+FFFE", CFRef<CFTypeRef>(CFStringCreateWithCharacters(nullptr, nonCharacter, 1))},
        {"an unpaired surrogate in a key", CFRef<CFTypeRef>(Array({Dict().Take()}))},
        {"nesting beyond the cap", CFRef<CFTypeRef>(deep)},
    };
    // Dict::Set takes only text keys, so the number key is added here. The index ties this to the
    // first row of the table, which must stay in place.
    CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(const_cast<void*>(cases[0].list.get())),
                         CFRef<CFNumberRef>(Num<int>(kCFNumberIntType, 1)).get(), kCFBooleanTrue);
    CFRef<CFStringRef> loneKey(CFStringCreateWithCharacters(nullptr, lone, 2));
    // Reaches into the sixth row and changes the dictionary inside its array. The bad key thus
    // lies one level down, and the writer must refuse the entire list for it.
    CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(const_cast<void*>(CFArrayGetValueAtIndex(
                             static_cast<CFArrayRef>(cases[5].list.get()), 0))),
                         loneKey.get(), kCFBooleanTrue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, c.list.get()), nullptr);
    }
}

} // namespace
