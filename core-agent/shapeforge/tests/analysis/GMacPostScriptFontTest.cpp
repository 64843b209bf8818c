// The analysis of classic Mac PostScript fonts: printer files (the program
// in 'POST' pieces of the resource fork) and suitcases of bitmap faces whose
// outlines lie in printer files beside them.

#include <gtest/gtest.h>

#include <unistd.h>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFondReader.h"
#include "GShapeforgeAnalyzer.h"
#include "GShapeforgeKeys.h"
#include "GSuitcaseReader.h"
#include "SfAnalysis.h"
#include "SfMacFonts.h"
#include "SfTestFonts.h"
#include "SfType1Fonts.h"

namespace
{
typedef GShapeforgeKeys K;

// An absent key reads as 0, so two equal results may mean that neither tree has the key. A test
// comparing seals must also check that one of them is not 0.
unsigned int Number(const GKVTree& tree, const std::string& key)
{
    unsigned int n = 0;
    if (const GValue* v = tree.GetValuePtrForKey(key))
        (void)v->GetULongValue(n, 0);
    return n;
}

// One entry of the reply, copied out so that it outlives the reply. The tests take an empty status
// as no error.
struct SFile
{
    std::string path;
    std::string status;
    std::vector<GKVTree> faces;
};

// Failures are recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The list may therefore come back short, and an entry without metadata has no faces: check
// the sizes before indexing.
std::vector<SFile> Analyse(const std::string& path, const std::string& work = "")
{
    GKVTree reply;
    EXPECT_EQ(0u, SfAnalyse(path, work, reply));
    std::vector<SFile> files;
    const GValue* list = reply.GetValuePtrForKey(K::GetResultsKVTreeVector());
    for (unsigned int f = 0; list && f < list->GetCount(); ++f)
    {
        GValue::TreePtr tree;
        EXPECT_EQ(0u, list->GetKVTreeValuePtr(tree, f));
        SFile file{SfText(*tree, K::GetFontFileName()), SfText(*tree, K::GetError()), {}};
        const GValue* faces = tree->GetValuePtrForKey(K::GetMetaDataName());
        for (unsigned int i = 0; faces && i < faces->GetCount(); ++i)
        {
            GValue::TreePtr face;
            EXPECT_EQ(0u, faces->GetKVTreeValuePtr(face, i));
            file.faces.push_back(*face);
        }
        files.push_back(file);
    }
    return files;
}

// Pieces of 100 bytes, so that runs of pieces must be joined.
std::vector<TByte> PrinterFileFork(const SSfType1Spec& spec)
{
    return SfMakeResourceFork(SfMakePostPieces(SfMakeType1(spec), 100));
}

// Style bits (1 bold, 2 italic), the id of the bitmap resource, and the suffixes that follow the
// base name: style 3 with base "TestSans" is "TestSans-BoldItalic". The tests add NFNT resources
// under the same ids.
const std::vector<SSfFondStyle> kBoldStyles = {{1, 1001, {"-", "Bold"}}, {3, 1002, {"-", "Bold", "Italic"}}};
}  // namespace

// The same program is written once as a resource fork and once as a PFB, and the PFB's analysis is
// the reference for the seals. One added blend line is enough to change the reported type to
// multiple master.
TEST(GMacPostScriptFontTest, PrinterFileIsAnalysedAsItsProgram)
{
    const std::string folder = FmTestMakeTempFolder("lwfn");
    const struct
    {
        const char* extra;
        const char* type;
    } kKinds[] = {{"", "PostScript"}, {"/BlendAxisTypes [/Weight] def\n", "PostScript - MM"}};
    for (const auto& kind : kKinds)
    {
        SCOPED_TRACE(kind.type);
        SSfType1Spec spec;
        spec.extra = kind.extra;
        // The suffix keeps the second round from overwriting the first round's files in the shared
        // folder.
        const std::string lwfn = folder + "/TestSanBol" + (*kind.extra ? "MM" : "");
        ASSERT_EQ(0u, SfWriteMacFile(lwfn, PrinterFileFork(spec)));
        const std::string pfb = lwfn + ".pfb";
        SfWriteFile(pfb, SfMakeType1(spec));

        const std::vector<SFile> mac = Analyse(lwfn), win = Analyse(pfb);
        ASSERT_EQ(1u, mac.size());
        EXPECT_EQ(lwfn, mac[0].path);
        EXPECT_EQ("", mac[0].status);
        ASSERT_EQ(1u, mac[0].faces.size());
        ASSERT_EQ(1u, win.size());
        ASSERT_EQ(1u, win[0].faces.size());
        const GKVTree& face = mac[0].faces[0];
        EXPECT_EQ(kind.type, SfText(face, K::GetFontType()));
        EXPECT_EQ("TestSans-Bold", SfText(face, K::GetPostscriptName()));
        EXPECT_EQ("Test Sans", SfText(face, K::GetFamilyName()));
        EXPECT_EQ("mac", SfText(face, K::GetPlatformName()));
        EXPECT_EQ("", SfText(face, K::GetError()));  // every glyph loads
        // The file holds its own program, so no separate printer file is named.
        EXPECT_EQ("", SfText(face, K::GetPrinterName()));
        // The same program as the PFB: the same font to the library.
        for (const std::string& key :
             {K::GetGlyphSealChecksum(), K::GetLegacyGlyphSealChecksum(), K::GetKerningChecksum()})
            EXPECT_EQ(Number(win[0].faces[0], key), Number(face, key)) << key;
        // Guards the comparison above, which would also hold if both seals were absent.
        EXPECT_NE(0u, Number(face, K::GetGlyphSealChecksum()));
    }
}

// Covers three outcomes in one suitcase: an outline found beside it, an outline named but absent,
// and a face for which no outline is named. The reply is expected to list them in that order, two
// from FOND 256 and one from FOND 257.
TEST(GMacPostScriptFontTest, BitmapSuitcaseFacesComeFromTheirPrinterFiles)
{
    const std::string folder = FmTestMakeTempFolder("bitmaps");
    const std::string suitcase = folder + "/Test Sans";
    std::vector<SSfResource> resources = {{"FOND", 256, SfMakeFond(256, "TestSans", kBoldStyles), "Test Sans"},
                                          {"NFNT", 1001, std::vector<TByte>(26, 0), ""},
                                          {"NFNT", 1002, std::vector<TByte>(26, 0), ""},
                                          // Bitmaps alone: no style table names an outline.
                                          {"FOND", 257, SfMakeFond(257, "", {{0, 2000, {}}}), "Chicago"},
                                          {"FONT", 2000, std::vector<TByte>(26, 0), ""}};
    ASSERT_EQ(0u, SfWriteMacFile(suitcase, SfMakeResourceFork(resources)));
    // Bold beside it as a printer file; bold italic missing.
    const std::string printer = folder + "/TestSanBol";
    ASSERT_EQ(0u, SfWriteMacFile(printer, PrinterFileFork(SSfType1Spec())));

    const std::string work = FmTestMakeTempFolder("work");
    const std::vector<SFile> files = Analyse(suitcase, work);
    ASSERT_EQ(3u, files.size());
    for (const SFile& file : files)
    {
        // Never split: every face is the suitcase's.
        EXPECT_EQ(suitcase, file.path);
        EXPECT_EQ("", file.status);
        ASSERT_EQ(1u, file.faces.size());
        EXPECT_EQ("mac", SfText(file.faces[0], K::GetPlatformName()));
    }
    const GKVTree& bold = files[0].faces[0];
    EXPECT_EQ("TestSans-Bold", SfText(bold, K::GetPostscriptName()));
    EXPECT_EQ("PostScript", SfText(bold, K::GetFontType()));
    EXPECT_EQ(printer, SfText(bold, K::GetPrinterName()));
    EXPECT_EQ("", SfText(bold, K::GetError()));
    EXPECT_EQ("Test Sans", SfText(bold, K::GetFamilyName()));
    // Described as the printer file alone is, key for key but its printer.
    const std::vector<SFile> alone = Analyse(printer);
    ASSERT_EQ(1u, alone.size());
    ASSERT_EQ(1u, alone[0].faces.size());
    // Compares whole trees, so a key that appears or differs in just one of the two analyses fails
    // here, even one this test never mentions. The copy is needed because bold refers into the
    // const results.
    GKVTree withoutPrinter = bold;
    withoutPrinter.ClearValueForKey(K::GetPrinterName());
    EXPECT_TRUE(withoutPrinter == alone[0].faces[0]);

    // With no program to read, the names can come from the suitcase alone: the PostScript name is
    // the family's base name plus the style's suffixes.
    const GKVTree& missing = files[1].faces[0];
    EXPECT_EQ("TestSans-BoldItalic", SfText(missing, K::GetPostscriptName()));
    EXPECT_EQ("Test Sans", SfText(missing, K::GetFamilyName()));
    EXPECT_EQ(K::GetPrinterFileMissing(), SfText(missing, K::GetError()));
    EXPECT_EQ("", SfText(missing, K::GetPrinterName()));

    // "Chicago" is given just as the FOND's resource name, so that is where the family name has to
    // come from.
    const GKVTree& pure = files[2].faces[0];
    EXPECT_EQ("Chicago", SfText(pure, K::GetFamilyName()));
    EXPECT_EQ(K::GetFontInvalid(), SfText(pure, K::GetError()));

    // Nothing was written to the work folder.
    std::vector<std::string> written;
    // Lists the printer files the suitcase asks for, whether or not they exist: the bold italic
    // one was never created. FOND 257 adds none.
    EXPECT_EQ(0u, GSuitcaseReader::GetPrinterFiles(suitcase, SfMakeResourceFork(resources), written));
    // The names are shortened word by word, up to five letters of the first and three of each
    // later one: Test, Sans, Bold, Italic gives "TestSanBolIta".
    EXPECT_EQ((std::vector<std::string>{printer, folder + "/TestSanBolIta"}), written);
    // rmdir succeeds on an empty folder alone, so its result is the check.
    EXPECT_EQ(0, ::rmdir(work.c_str()));
}

// Puts different contents under the name expected for the bold outline and checks how the bold
// face is judged. The third style, 0x21, is bold (1) plus condensed (0x20); its outline and the
// bold italic's are never written.
TEST(GMacPostScriptFontTest, PrinterFileAsDataForkOfAnotherFontOrDamaged)
{
    // A .dfont (the fork is the data fork) of three bold styles.
    const std::vector<SSfFondStyle> styles = {kBoldStyles[0], kBoldStyles[1], {0x21, 1003, {"-", "Bold", "Cond"}}};
    SSfType1Spec other;
    other.fontName = "TestSans-Black";
    std::vector<SSfResource> damaged = SfMakePostPieces(SfMakeType1(SSfType1Spec()), 300);
    // The first byte of a piece is its kind, and 9 is one the reader refuses.
    damaged[2].data[0] = 9;
    struct SCase
    {
        const char* what;
        std::vector<TByte> data, fork;  // the printer file's
        const char* status;
        bool named;  // "printer_name" given
    };
    // A readable font with the wrong name counts as missing, and so does a file that is no font;
    // neither is named in the reply. A damaged printer file is named, so the user can tell which
    // file to replace. The statuses are spelled out here, which also pins the text of the reply.
    const std::vector<SCase> cases = {
        {"a PFB", SfMakeType1(SSfType1Spec()), {}, "", true},
        {"a printer file of another font", {}, PrinterFileFork(other), "printer_file_missing", false},
        {"a damaged printer file", {}, SfMakeResourceFork(damaged), "corrupt_cannot_repair", true},
        {"no font at all", std::vector<TByte>(100, 'x'), {}, "printer_file_missing", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string folder = FmTestMakeTempFolder("outline");
        const std::string suitcase = folder + "/Test Sans.dfont", printer = folder + "/TestSanBol";
        SfWriteFile(suitcase, SfMakeBitmapSuitcase("Test Sans", "TestSans", styles));
        // Without a fork the contents go into a plain file, so the outline must be found in the
        // data fork.
        if (c.fork.empty())
            SfWriteFile(printer, c.data);
        else
            ASSERT_EQ(0u, SfWriteMacFile(printer, c.fork, c.data));
        const std::vector<SFile> files = Analyse(suitcase);
        ASSERT_EQ(3u, files.size());
        ASSERT_EQ(1u, files[0].faces.size());
        const GKVTree& face = files[0].faces[0];
        EXPECT_EQ("TestSans-Bold", SfText(face, K::GetPostscriptName()));
        EXPECT_EQ(c.status, SfText(face, K::GetError()));
        EXPECT_EQ(c.named ? printer : "", SfText(face, K::GetPrinterName()));
        EXPECT_EQ("mac", SfText(face, K::GetPlatformName()));
        // The other styles' printer files are missing.
        EXPECT_EQ("TestSans-BoldCond", SfText(files[2].faces[0], K::GetPostscriptName()));
        EXPECT_EQ(K::GetPrinterFileMissing(), SfText(files[2].faces[0], K::GetError()));
    }
}

// Damages one field at a time in an otherwise good family or program. The readers are called
// directly for their exact error, then the analysis is run on a file with the same bytes to see
// that it still answers.
TEST(GMacPostScriptFontTest, HostileFamilyAndProgramBytesAreRefused)
{
    const std::vector<TByte> good = SfMakeFond(256, "TestSans", kBoldStyles);
    // Overwrites bytes in a fresh copy, leaving the length as it was, so at plus the number of
    // bytes must stay within good.
    const auto with = [&good](size_t at, std::vector<TByte> bytes) {
        std::vector<TByte> v = good;
        std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<long>(at));
        return v;
    };
    // The style table follows the 52-byte header, the 2-byte association count and 6 bytes for
    // each association: 52 + 2 + 6 * 2 = 66. Inside it the name index of a style is at 10 + style,
    // and the string count is at 58, byte 124 of the resource.
    const size_t table = 52 + 2 + 6 * kBoldStyles.size();
    struct SFondCase
    {
        const char* what;
        std::vector<TByte> fond;
        TUInt32 readErr;
        TUInt32 nameErr;  // of the style
        // Bold unless a row says otherwise; the last row asks for 3 because the byte it damages
        // belongs to the bold italic name.
        TUInt16 style = 1;
    };
    // The first six rows break the structure, so reading the family fails. The last two leave it
    // readable with a bad index inside, which shows when a name is put together. Offset 24 holds
    // the style table's position: 0x00010000 is 65536, far past the end. String indices count from
    // 1, so 0 is refused.
    const std::vector<SFondCase> fonds = {
        {"truncated header", std::vector<TByte>(good.begin(), good.begin() + 40), CoreErrorCodes::kError, 0},
        {"association count past the end", with(52, {0x7F, 0xFF}), CoreErrorCodes::kError, 0},
        {"style table past the end", with(24, {0x00, 0x01, 0x00, 0x00}), CoreErrorCodes::kError, 0},
        {"no strings", with(table + 58, {0, 0}), CoreErrorCodes::kError, 0},
        {"string count past the end", with(table + 58, {0, 200}), CoreErrorCodes::kError, 0},
        {"string longer than the table", std::vector<TByte>(good.begin(), good.end() - 3), CoreErrorCodes::kError, 0},
        {"style index past the strings", with(table + 10 + 1, {90}), 0, CoreErrorCodes::kError},
        {"suffix index zero", with(good.size() - 3, {0}), 0, CoreErrorCodes::kError, 3},  // bold italic's list
    };
    for (const SFondCase& c : fonds)
    {
        SCOPED_TRACE(c.what);
        SFondFamily family;
        EXPECT_EQ(c.readErr, GFondReader::ReadFamily(c.fond.data(), c.fond.size(), family));
        std::string name;
        // A family that could not be read is not asked for names, so nameErr has no meaning in
        // those rows.
        if (c.readErr == 0)
        {
            EXPECT_EQ(c.nameErr, GFondReader::GetPostScriptName(family, c.style, name));
        }
        // However damaged, the suitcase gives an answer.
        const std::vector<SFile> files = Analyse([&c]() {
            const std::string path = FmTestMakeTempFolder("hostile") + "/Suitcase";
            SfWriteFile(path, SfMakeResourceFork({{"FOND", 256, c.fond, "X"},
                                                  {"NFNT", 1001, std::vector<TByte>(8, 0), ""},
                                                  {"NFNT", 1002, std::vector<TByte>(8, 0), ""}}));
            return path;
        }());
        // Checks that an entry comes back, not which status it has.
        ASSERT_FALSE(files.empty());
    }

    const std::vector<TByte> pfb = SfMakeType1(SSfType1Spec());
    struct SPostCase
    {
        const char* what;
        std::vector<SSfResource> pieces;
        TUInt32 err;
        const char* fileStatus;
    };
    std::vector<SSfResource> unknownKind = SfMakePostPieces(pfb, 500);
    unknownKind[2].data[0] = 9;
    std::vector<SSfResource> bare = SfMakePostPieces(pfb, 500);
    // One byte is left of the two that open each piece.
    bare[1].data.resize(1);
    std::vector<SSfResource> shuffled = SfMakePostPieces(pfb, 500);
    // The swap moves ids together with their data, so sorting by id restores the program.
    std::swap(shuffled[1], shuffled[3]);  // the map's order is not the program's
    std::vector<SSfResource> early = SfMakePostPieces(pfb, 500);
    early[2].data = {5, 0};  // ends inside the program
    // Reading starts at id 501, so a lone piece 500 gives no program, and neither do comment
    // pieces (kind 0). A program cut off by an early end piece (kind 5) is still read without
    // error; the damage is found later, when the font is analysed.
    const std::vector<SPostCase> posts = {
        {"unknown kind", unknownKind, CoreErrorCodes::kError, "corrupt_cannot_repair"},
        {"piece without its kind", bare, CoreErrorCodes::kError, "corrupt_cannot_repair"},
        {"comments only", {{"POST", 501, {0, 0, 'x'}, ""}, {"POST", 502, {5, 0}, ""}}, CoreErrorCodes::kError,
         "corrupt_cannot_repair"},
        {"pieces below 501 only", {{"POST", 500, {1, 0, 'x'}, ""}}, CoreErrorCodes::kError, "corrupt_cannot_repair"},
        {"ended early", early, 0, "corrupt_cannot_repair"},
        {"pieces out of order in the map", shuffled, 0, ""},
    };
    for (const SPostCase& c : posts)
    {
        SCOPED_TRACE(c.what);
        std::vector<TByte> program;
        const std::vector<TByte> fork = SfMakeResourceFork(c.pieces);
        // The empty second argument is the data fork, which these pieces do not refer to.
        EXPECT_EQ(c.err, GSuitcaseReader::ReadPostScriptProgram(fork, {}, program));
        const std::string path = FmTestMakeTempFolder("hostile") + "/Printer";
        ASSERT_EQ(0u, SfWriteMacFile(path, fork));
        const std::vector<SFile> files = Analyse(path);
        ASSERT_EQ(1u, files.size());
        // For a printer file analysed by itself the damage is the file's status; reached through a
        // suitcase, it is the face's.
        EXPECT_EQ(c.fileStatus, files[0].status);
    }
    // A piece that continues in the data fork: the rest of the program is there.
    std::vector<SSfResource> split = SfMakePostPieces(pfb, 1u << 20);
    // Reads a PFB segment's length, low byte first, from the header at the given position. Three
    // bytes are enough for a program below 16 MB.
    const auto length = [&pfb](size_t at) { return size_t(pfb[at + 2] | (pfb[at + 3] << 8) | (pfb[at + 4] << 16)); };
    // Steps over the first segment and its 6-byte header: with 600 bytes of clear text the second
    // header would be at 606 and its contents at 612.
    const size_t binary = 6 + length(0);
    const std::vector<TByte> rest(pfb.begin() + static_cast<long>(binary + 6),
                                  pfb.begin() + static_cast<long>(binary + 6 + length(binary)));
    split.resize(2);
    // Kind 4 sends the reader to the data fork and kind 5 ends the program. The ids have to follow
    // those of the two pieces kept, as they set the order.
    split.push_back({"POST", 503, {4, 0}, ""});
    split.push_back({"POST", 504, {5, 0}, ""});
    const std::string path = FmTestMakeTempFolder("datafork") + "/Printer";
    ASSERT_EQ(0u, SfWriteMacFile(path, SfMakeResourceFork(split), rest));
    const std::vector<SFile> files = Analyse(path);
    ASSERT_EQ(1u, files.size());
    ASSERT_EQ(1u, files[0].faces.size());
    EXPECT_EQ("TestSans-Bold", SfText(files[0].faces[0], K::GetPostscriptName()));
}
