// The PSD font-set scan over byte layouts the text engine writes: names in
// UTF-16 big-endian after a byte-order mark, PostScript-escaped.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GimpFontSets.h"
#include "GlyphSealSupport.h"

namespace
{
// "/Name (" with the UTF-16 text of name, each "(", ")" and "\" escaped
// unless raw is set, and the closing ")".
std::string Name(const std::string& name, bool escape = true)
{
    // The length 9 counts the seven characters of "/Name (" and the two bytes of the byte-order
    // mark.
    std::string out = std::string("/Name (\xFE\xFF", 9);
    for (char c : name)
    {
        // Each character is taken as ASCII, so its high byte is zero. The backslash goes between
        // the two bytes and is a single byte itself: "(" becomes 00 5C 28.
        out += '\0';
        if (escape && (c == '(' || c == ')' || c == '\\'))
            out += '\\';
        out += c;
    }
    return out + ")";
}

std::string FontSet(const std::vector<std::string>& names)
{
    std::string out = "/FontSet [";
    for (const std::string& name : names)
        out += " << " + name + " /Script 0 >>";
    return out + " ]";
}

struct SCase
{
    const char* title;
    std::string bytes;
    std::vector<std::string> names;
};
}  // namespace

TEST(GimpFontSets, NamesComeFromTheFontSetsInFileOrder)
{
    // The explicit length keeps the embedded zero bytes, at which a plain literal would end: 9
    // bytes up to the mark, then 00 41, 00 5C 29, 00 42 and the closing ")" make 17.
    const std::string escapedClose = std::string("/Name (\xFE\xFF\0A\0\\)\0B)", 17);
    // The scan keeps repeated names, and a name stops at its first ")", even an escaped one:
    // "Font(1)Bold" gives "Font(1".
    const SCase cases[] = {
        {"two names of one set",
         "8BPS junk " + FontSet({Name("ArialMT"), Name("MyriadPro-Bold")}) + " tail",
         {"ArialMT", "MyriadPro-Bold"}},
        {"two sets, a name in both",
         FontSet({Name("A-One")}) + "\n" + FontSet({Name("B-Two"), Name("A-One")}),
         {"A-One", "B-Two", "A-One"}},
        {"an escaped ( keeps the name whole", FontSet({Name("Font(1)Bold")}), {"Font(1"}},
        {"an escaped ( inside", FontSet({Name("A(B")}), {"A(B"}},
        {"an escaped ) ends the name", "/FontSet [ << " + escapedClose + " >> ]", {"A"}},
        {"a backslash escaped", FontSet({Name("A\\B")}), {"A\\B"}},
        {"no font set", Name("ArialMT") + " /FontSet without bracket", {}},
        {"a name after the set's end is not taken", FontSet({Name("In")}) + " " + Name("Out"), {"In"}},
        {"a set without its end", "/FontSet [ " + Name("Lost"), {}},
        {"nothing", "", {}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(GimpFontSets::GetFontNamesFromBytes(c.bytes), c.names) << c.title;
}

TEST(GimpFontSets, AFileGivesOneRecordPerNameAndAMissingFileNone)
{
    const std::string path = FmTestMakeTempFolder("psd") + "/doc.psd";
    std::ofstream(path, std::ios::binary) << FontSet({Name("ArialMT"), Name("Times-Roman"), Name("ArialMT")});
    CFMutableArrayRef records = GimpFontSets::CreateDocumentFontRecords(path);
    // A fatal check, because CFArrayGetCount must not be given a null array.
    ASSERT_NE(records, nullptr);
    // Three names make two records: the second ArialMT is dropped, and first occurrences set the
    // order.
    ASSERT_EQ(CFArrayGetCount(records), 2);
    auto name = [&](CFIndex i)
    {
        return GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, i)),
                                                kGM_PostScriptNameKey);
    };
    EXPECT_EQ(name(0), "ArialMT");
    EXPECT_EQ(name(1), "Times-Roman");
    CFRelease(records);
    // A path that does not exist gives an empty list.
    EXPECT_TRUE(GimpFontSets::GetDocumentFonts(path + ".missing").empty());
}
