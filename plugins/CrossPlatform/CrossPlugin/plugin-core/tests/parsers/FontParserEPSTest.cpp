// The EPS parser: the comment conventions it reads, and Save.
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

#include "FontParserEPS.h"
#include "ParserTestFiles.h"

namespace
{
// Checks which fonts FontParserEPS reads from a document's comments and exactly which bytes Save
// writes back. A test writes a generated document to a temporary folder, parses it, and then
// either reads the names or edits the parser's own records and saves. GetFontArray exposes those
// records, so a value set there ends up in the next Save. Results are compared with the whole
// file, because Save inserts or replaces a section in the middle and has to move everything after
// it unchanged.
const std::string kHead = "%!PS-Adobe-3.0 EPSF-3.0\n";
// The factory types a file of 1000 bytes or more as EPS; the parser itself
// needs no padding, but the fixtures look like real files.
const std::string kBody = "%%BeginProlog\n" + std::string(1000, '%') + "\n%%EndProlog\nshowpage\n";

// Each document gets its own call for a temporary folder. The tests that list the folder or change
// its mode count on the document being alone there.
std::string Write(const std::string& text, const std::string& name = "doc.eps")
{
    const std::string path = FmTestMakeTempFolder() + "/" + name;
    WriteWholeFile(path, text);
    return path;
}

// Returns an array the caller must release. With want true the records carry the font's
// attributes; with false they hold a single key.
CFMutableArrayRef Records(FontParserEPS& parser, bool want = true)
{
    CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    parser.GetObsoleteGlyphsealData(want, records);
    return records;
}

// The names are copied into strings before the array is released, so the result does not depend on
// the parser or its records. The order is the parser's own, and callers compare it as it is.
std::vector<std::string> ParsedNames(const std::string& path)
{
    FontParserEPS parser(path);
    parser.Parse();
    CFMutableArrayRef records = Records(parser);
    auto names = PostScriptNames(records);
    CFRelease(records);
    return names;
}

// Changes the record inside the array by casting const away, so the array must hold mutable
// dictionaries, as the one from GetFontArray does. An existing value for the key is replaced.
void SetValue(CFArrayRef records, CFIndex i, const char* key, const char* value)
{
    auto record = static_cast<CFMutableDictionaryRef>(const_cast<void*>(CFArrayGetValueAtIndex(records, i)));
    CFStringRef v = CFStringCreateWithCString(nullptr, value, kCFStringEncodingUTF8);
    CFDictionarySetValue(record, CFLiteStringMakeConstant(key), v);
    CFRelease(v);
}

std::uint32_t LE32At(const std::string& bytes, std::size_t at)
{
    // Read as unsigned because a plain char of 0xFF may be negative and would spread its sign over
    // the higher bytes.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    // The top byte is widened to unsigned before the shift, since a value of 0x80 or more shifted
    // by 24 does not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::string LE32(std::uint32_t v)
{
    // Built from a list of characters, so zero bytes count and the result is four bytes long for
    // any value: 48 gives 0x30 and three zeros.
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>((v >> 24) & 0xFF)};
}

// A DOS EPS: 32-byte header, a WMF preview, the PostScript section, a TIFF preview.
std::string DosEps(const std::string& postScript, const std::string& wmf, const std::string& tiff)
{
    // The sections follow one another without gaps. With a 16-byte WMF the PostScript starts at
    // 48, and the TIFF starts at 48 plus the PostScript length.
    const std::uint32_t wmfStart = 32, psStart = 32 + static_cast<std::uint32_t>(wmf.size());
    const std::uint32_t tiffStart = psStart + static_cast<std::uint32_t>(postScript.size());
    // After the four leading bytes come start and length pairs for PostScript (offsets 4 and 8),
    // WMF (12 and 16) and TIFF (20 and 24), then four closing bytes at 28. The explicit length 4
    // on the last string keeps its two zero bytes.
    std::string header = "\xC5\xD0\xD3\xC6" + LE32(psStart) + LE32(static_cast<std::uint32_t>(postScript.size())) +
                         LE32(wmfStart) + LE32(static_cast<std::uint32_t>(wmf.size())) + LE32(tiffStart) +
                         LE32(static_cast<std::uint32_t>(tiff.size())) + std::string("\xFF\xFF\x00\x00", 4);
    return header + wmf + postScript + tiff;
}
}  // namespace

TEST(FontParserEPS, ReadsTheFontCommentsAsTheConventionsWriteThem)
{
    struct SCase
    {
        const char* name;
        std::string text;
        std::vector<std::string> fonts;
    };
    // A resource line counts only when "font" is its first word, so "procset myfont" and "file
    // font Epsilon" give no name. In the FONTSEAL row the names arrive as A, B, A; the second A
    // removes the first and is appended, which leaves B, A.
    const SCase cases[] = {
        {"a list with a continuation line",
         kHead + "%%DocumentFonts: Alpha\n%%+ Beta\n%%EndComments\n" + kBody,
         {"Alpha", "Beta"}},
        {"(atend) in the header and the names in the trailer",
         kHead + "%%DocumentFonts: (atend)\n%%EndComments\n" + kBody + "%%Trailer\n%%DocumentFonts: Gamma\n%%EOF\n",
         {"Gamma"}},
        {"needed resources: a font, then a procedure set",
         kHead + "%%DocumentNeededResources: font Delta\n%%+ procset Adobe_CoolType_Core 2.31 27\n%%EndComments\n",
         {"Delta"}},
        {"a resource line with font further on gives no cut name",
         kHead + "%%DocumentSuppliedResources: procset myfont 1.0\n%%+ file font Epsilon\n%%+ font Iota\n"
                 "%%EndComments\n",
         {"Iota"}},
        {"needed fonts, lines ended by CR",
         kHead + "%%DocumentNeededFonts: Kappa\r%%+ Lambda\r%%EndComments\r",
         {"Kappa", "Lambda"}},
        {"a subset font names the font on its FontName line",
         kHead + "%%DocumentFonts: Alpha\n%%EndComments\n%ADOBeginSubsetFont: ABCDEF+Zeta AddGlyphs\n"
                 "/FontName /ABCDEF+Zeta def\n%ADOEndSubsetFont\n",
         {"Alpha", "ABCDEF+Zeta"}},
        {"a subset font adding glyphs without a FontName line adds nothing",
         kHead + "%%DocumentFonts: Alpha\n%%EndComments\n%ADOBeginSubsetFont: Zeta AddGlyphs\n%ADOEndSubsetFont\n",
         {"Alpha"}},
        {"reading stops at EndComments when no font comment came first",
         kHead + "%%EndComments\n%%DocumentFonts: Theta\n",
         {}},
        {"a name repeated is listed once", kHead + "%%DocumentFonts: Mu\n%%+ Mu\n%%EndComments\n", {"Mu"}},
        {"a later FONTSEAL for a name replaces the earlier, at the end",
         kHead + "%%DocumentFontSeals: <FONTSEAL NAME=\"A\" FAMILY=\"Old\"/>\r%%+ <FONTSEAL NAME=\"B\"/>\r"
                 "%%+ <FONTSEAL KIND=\"TrueType\" NAME=\"A\"/>\r%%EndComments\n",
         {"B", "A"}},
        {"a FONTSEAL name with a blank is discarded",
         kHead + "%%DocumentFontSeals: <FONTSEAL NAME=\"Bad Name\"/>\r%%EndComments\n",
         {}},
        {"an element that is not a FONTSEAL is skipped",
         kHead + "%%DocumentFontSeals: <FONTSEALX NAME=\"Nu\"/>\r%%+ junk\r%%EndComments\n",
         {}},
        {"a name that is not UTF-8 is not registered", kHead + "%%DocumentFonts: Bad\xff\n%%EndComments\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsedNames(Write(c.text)), c.fonts) << c.name;
}

TEST(FontParserEPS, FontSealAttributesBecomeRecordKeys)
{
    // Nine attributes are written, but UNKNOWN has no record key, so the record ends up with eight
    // entries.
    const std::string text = kHead +
                             "%%DocumentFontSeals: <FONTSEAL NAME=\"Minion-Bold\" KIND=\"Postscript\" "
                             "FOUNDRY=\"Adobe\" VERSION=\"001.002\" KERNINGCHECKSUM=\"12\" OUTLINEFILESIZE=\"345\" "
                             "CHECKSUM=\"678\" FAMILY=\"Minion\" UNKNOWN=\"x\"/>\r%%EndComments\n";
    FontParserEPS parser(Write(text));
    parser.Parse();
    CFMutableArrayRef records = Records(parser);
    ASSERT_EQ(CFArrayGetCount(records), 1);
    auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, 0));
    EXPECT_EQ(CFDictionaryGetCount(record), 8);
    EXPECT_EQ(RecordValue(record, "FontKind"), "Postscript");
    EXPECT_EQ(RecordValue(record, "KerningChecksum"), "12");
    EXPECT_EQ(RecordValue(record, "Family"), "Minion");
    CFRelease(records);

    CFMutableArrayRef namesOnly = Records(parser, false);
    ASSERT_EQ(CFArrayGetCount(namesOnly), 1);
    // The file gives this font eight known attributes, yet the array filled with want false
    // carries only one entry for it.
    EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(namesOnly, 0))), 1);
    CFRelease(namesOnly);
}

TEST(FontParserEPS, SectionPositionIsTheEndCommentsLineOrTheExistingSection)
{
    const std::string plain = kHead + "%%DocumentFonts: Alpha\n%%EndComments\n" + kBody;
    FontParserEPS a(Write(plain));
    a.Parse();
    EXPECT_EQ(a.GetSectionPosition(), static_cast<std::int32_t>(plain.find("%%EndComments")));

    const std::string sealed = kHead +
                               "%%DocumentFonts: Alpha\n%%DocumentFontSeals: <FONTSEAL NAME=\"Alpha\"/>\r"
                               "%%EndComments\n";
    FontParserEPS b(Write(sealed));
    b.Parse();
    // Also 47, but this time it is where the existing section begins, ahead of EndComments, so
    // that Save overwrites the old section instead of adding another.
    EXPECT_EQ(b.GetSectionPosition(), static_cast<std::int32_t>(sealed.find("%%DocumentFontSeals")));
}

TEST(FontParserEPS, SaveWritesTheSectionByteForByteAndLeavesOutWhatCannotBeWritten)
{
    struct SCase
    {
        const char* name;
        const char* family;
        std::string element;
    };
    // A null family stands for the 300-byte value made in the loop, of which 254 bytes are
    // written. A value holding CR, LF or a double quote would break the quoted attribute or its
    // line, so the whole attribute is dropped and the font is still listed by name.
    const SCase cases[] = {
        {"name and family in the record's key order", "Alpha Sans", "<FONTSEAL NAME=\"Alpha\" FAMILY=\"Alpha Sans\"/>"},
        {"a value with CR is left out", "Bad\rValue", "<FONTSEAL NAME=\"Alpha\"/>"},
        {"a value with LF is left out", "Bad\nValue", "<FONTSEAL NAME=\"Alpha\"/>"},
        {"a value with a double quote is left out", "Say \"hi\"", "<FONTSEAL NAME=\"Alpha\"/>"},
        {"a value is cut to 254 bytes", nullptr, "<FONTSEAL NAME=\"Alpha\" FAMILY=\"" + std::string(254, 'f') + "\"/>"},
    };
    // The document is split exactly where the section goes, so the expected file is head, section
    // and tail joined.
    const std::string head = kHead + "%%DocumentFonts: Alpha\n";
    const std::string tail = "%%EndComments\n" + kBody;
    for (const auto& c : cases)
    {
        const std::string path = Write(head + tail);
        FontParserEPS parser(path);
        parser.Parse();
        const std::string longFamily(300, 'f');
        SetValue(parser.GetFontArray(), 0, "Family", c.family ? c.family : longFamily.c_str());
        // A record key without a matching FONTSEAL attribute. It must not show up in the saved
        // element, and it must not make Save fail.
        SetValue(parser.GetFontArray(), 0, "OutlineFileName", "no attribute");
        EXPECT_EQ(parser.Save(), 0u) << c.name;
        EXPECT_EQ(parser.GetError(), 0u) << c.name;
        EXPECT_EQ(ReadWholeFile(path), head + "%%DocumentFontSeals: " + c.element + "\r" + tail) << c.name;
    }
}

TEST(FontParserEPS, SaveReplacesAnExistingSectionAndReadsBack)
{
    const std::string head = kHead + "%%DocumentFonts: Alpha\n%%+ Beta\n";
    const std::string tail = "%%EndComments\n" + kBody;
    const std::string path = Write(head + "%%DocumentFontSeals: <FONTSEAL NAME=\"Alpha\" FAMILY=\"Old\"/>\r" + tail);
    {
        FontParserEPS parser(path);
        parser.Parse();
        // Alpha is listed first by the font comment, but its FONTSEAL replaces that entry and puts
        // it at the end. That is why index 1 is edited below.
        ASSERT_EQ(PostScriptNames(parser.GetFontArray()), (std::vector<std::string>{"Beta", "Alpha"}));
        SetValue(parser.GetFontArray(), 1, "Family", "New");
        // This save changes the section's length, so the parser has to bring its own idea of the
        // section up to date. Otherwise the next save would replace the wrong number of bytes.
        ASSERT_EQ(parser.Save(), 0u);
        // A second save replaces the section it wrote.
        ASSERT_EQ(parser.Save(), 0u);
    }
    // The first font goes on the comment line itself and each further one on a continuation line.
    // Every section line ends in CR even though the rest of the document uses LF.
    EXPECT_EQ(ReadWholeFile(path), head +
                                       "%%DocumentFontSeals: <FONTSEAL NAME=\"Beta\"/>\r"
                                       "%%+ <FONTSEAL NAME=\"Alpha\" FAMILY=\"New\"/>\r" +
                                       tail);
    FontParserEPS again(path);
    again.Parse();
    CFMutableArrayRef records = Records(again);
    ASSERT_EQ(CFArrayGetCount(records), 2);
    EXPECT_EQ(RecordValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, 1)), "Family"), "New");
    CFRelease(records);
}

TEST(FontParserEPS, SaveMovesALargeTailExactlyAndKeepsTheMode)
{
    std::string tail = "%%EndComments\n";
    // The fixed seed makes the 614400 tail bytes the same on every run. They are arbitrary binary
    // data, so the move must not treat zeros or line ends specially.
    std::mt19937 random(7);
    for (int i = 0; i < 600 * 1024; ++i)
        tail.push_back(static_cast<char>(random()));
    const std::string head = kHead + "%%DocumentFonts: Alpha\n";
    const std::string path = Write(head + tail);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    FontParserEPS parser(path);
    parser.Parse();
    ASSERT_EQ(parser.Save(), 0u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two files of more than 600 KB.
    EXPECT_TRUE(ReadWholeFile(path) == head + "%%DocumentFontSeals: <FONTSEAL NAME=\"Alpha\"/>\r" + tail);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions to compare with the 0640 set
    // before the save.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Nothing is left beside the document.
    EXPECT_EQ(FmTestFolderNames(path.substr(0, path.rfind('/'))), (std::vector<std::string>{"doc.eps"}));
}

TEST(FontParserEPS, SaveIntoADosEpsMovesThePreviewsAfterTheSection)
{
    const std::string wmf(16, 'w');
    const std::string tiff = "II*\0" + std::string(64, 't');
    const std::string ps = kHead + "%%DocumentFonts: Alpha\n%%EndComments\n" + kBody;
    // With the 16-byte WMF the PostScript starts at 48. The WMF lies before the section and stays
    // put, while the TIFF lies after it and has to move along with its header field.
    const std::string path = Write(DosEps(ps, wmf, tiff));
    const std::string section = "%%DocumentFontSeals: <FONTSEAL NAME=\"Alpha\"/>\r";
    {
        FontParserEPS parser(path);
        parser.Parse();
        ASSERT_EQ(PostScriptNames(parser.GetFontArray()), (std::vector<std::string>{"Alpha"}));
        ASSERT_EQ(parser.Save(), 0u);
    }
    const std::string saved = ReadWholeFile(path);
    EXPECT_EQ(LE32At(saved, 4), 32u + wmf.size());                                // PostScript start stays
    EXPECT_EQ(LE32At(saved, 8), ps.size() + section.size());                      // PostScript length grows
    EXPECT_EQ(LE32At(saved, 12), 32u);                                            // WMF before the section stays
    EXPECT_EQ(LE32At(saved, 20), 32u + wmf.size() + ps.size() + section.size());  // TIFF moves
    EXPECT_EQ(saved.substr(LE32At(saved, 20)), tiff);
    EXPECT_EQ(saved.substr(28, 4), std::string("\xFF\xFF\x00\x00", 4));  // checksum and the two bytes after

    // Saving again replaces the section: the fields move by the net change only.
    FontParserEPS again(path);
    again.Parse();
    // Adds 12 bytes to the element, the length of the FAMILY attribute with its leading blank. The
    // PostScript length must grow by those 12 and not by a second section of 46 or more.
    SetValue(again.GetFontArray(), 0, "Family", "Al");
    ASSERT_EQ(again.Save(), 0u);
    const std::string twice = ReadWholeFile(path);
    const std::size_t longer = std::string(" FAMILY=\"Al\"").size();
    EXPECT_EQ(LE32At(twice, 8), ps.size() + section.size() + longer);
    EXPECT_EQ(twice.substr(LE32At(twice, 20)), tiff);
}

TEST(FontParserEPS, SaveWithoutASectionPositionOrFontsWritesNothing)
{
    struct SCase
    {
        const char* name;
        std::string text;
        std::uint32_t result;
    };
    // No place to put the section is a failure, reported as 0xFFFFFFFF. Having no fonts to write
    // is not one and answers 0. The file stays as it was in both cases.
    const SCase cases[] = {
        {"fonts but neither a section nor EndComments", kHead + "%%DocumentFonts: Alpha\n" + kBody, 0xFFFFFFFFu},
        {"no fonts", kHead + "%%EndComments\n" + kBody, 0},
    };
    for (const auto& c : cases)
    {
        const std::string path = Write(c.text);
        FontParserEPS parser(path);
        parser.Parse();
        EXPECT_EQ(parser.Save(), c.result) << c.name;
        EXPECT_EQ(ReadWholeFile(path), c.text) << c.name;
    }
}

TEST(FontParserEPS, SaveIntoAFolderThatTakesNoNewFileWritesNothing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into every folder";
    const std::string text = kHead + "%%DocumentFonts: Alpha\n%%EndComments\n";
    const std::string path = Write(text);
    const std::string folder = path.substr(0, path.rfind('/'));
    // The owner may still list and enter the folder but not create files in it. The document's own
    // mode is untouched, so the failure below shows that Save depends on a new file in the same
    // folder.
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    FontParserEPS parser(path);
    parser.Parse();
    // An EXPECT rather than an ASSERT, so the folder gets its rights back on the next line even if
    // this check fails.
    EXPECT_EQ(parser.Save(), 0xFFFFFFFFu);
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(ReadWholeFile(path), text);
}

TEST(FontParserEPS, RemoveFontWithPostScriptNameRemovesTheFirstExactMatch)
{
    FontParserEPS parser(Write(kHead + "%%DocumentFonts: Alpha\n%%+ Beta\n%%EndComments\n"));
    parser.Parse();
    // Differs from the stored name only in case and must remove nothing, as must the null name
    // after it. Both fonts are still there before the exact match is tried.
    parser.RemoveFontWithPostScriptName(CFLiteStringMakeConstant("alpha"));
    parser.RemoveFontWithPostScriptName(nullptr);
    EXPECT_EQ(PostScriptNames(parser.GetFontArray()), (std::vector<std::string>{"Alpha", "Beta"}));
    parser.RemoveFontWithPostScriptName(CFLiteStringMakeConstant("Alpha"));
    EXPECT_EQ(PostScriptNames(parser.GetFontArray()), (std::vector<std::string>{"Beta"}));
}

TEST(FontParserEPS, NamesPastTheCapAreNotTaken)
{
    const std::size_t cap = FontParserEPS::kMaxFontNames;
    // Builds cap + 1 names, F0 up to F followed by the cap, so exactly one is too many. The second
    // argument goes between names and has to close the previous entry as well as open the next;
    // the caller appends the ending of the last one.
    auto lines = [cap](const std::string& first, const std::string& each)
    {
        std::string text = kHead + first + "F0";
        for (std::size_t i = 1; i <= cap; ++i)
            text += each + "F" + std::to_string(i);
        return text;
    };
    const struct
    {
        const char* name;
        std::string text;
    } rows[] = {
        {"font comments", lines("%%DocumentFonts: ", "\n%%+ ") + "\n%%EndComments\n" + kBody},
        {"identification lines", lines("%%DocumentFontSeals: <FONTSEAL NAME=\"", "\"/>\r%%+ <FONTSEAL NAME=\"") +
                                     "\"/>\r%%EndComments\n" + kBody},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto names = ParsedNames(Write(row.text));
        ASSERT_EQ(names.size(), cap);
        EXPECT_EQ(names.front(), "F0");
        // The names kept are the first ones in the file: the list ends one short of the last name
        // written, so a late name is refused and does not push out an earlier one.
        EXPECT_EQ(names.back(), "F" + std::to_string(cap - 1));
    }
}
