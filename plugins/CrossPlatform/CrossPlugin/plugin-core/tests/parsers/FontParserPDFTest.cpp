// The PDF parser on PDFs the tests write object by object.
#include <gtest/gtest.h>

#include "FontParserPDF.h"
#include "ParserTestFiles.h"

namespace
{
// The base font is passed with its leading slash, and extra is pasted in just before the closing
// brackets, so it has to begin with a space or a line break to stay apart from /WinAnsiEncoding.
std::string Font(const std::string& baseFont, const std::string& extra = "")
{
    return "<< /Type /Font /Subtype /Type1 /BaseFont " + baseFont + " /Encoding /WinAnsiEncoding" + extra + " >>";
}

// The parent is fixed as object 2, which is where Pdf() writes the page tree. The resources may be
// an inline dictionary or a reference such as "5 0 R", since the text is pasted in as it stands.
std::string Page(const std::string& resources)
{
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources + " >>";
}

// A catalog (1), a page tree (2) with the given kids, then the objects given.
PdfWriter Pdf(const std::string& kids, int count, const std::map<int, std::string>& objects,
              const std::string& prefix = "", long shift = 0, const std::string& catalogExtra = "")
{
    // The count is written as given and not worked out from the kids, which lets a test make the
    // two disagree. Objects 1 and 2 are taken here, so the map should start at 3. No
    // cross-reference section is written yet: the caller adds it with Section() before it asks for
    // Text().
    PdfWriter w(prefix, shift);
    w.Object(1, "<< /Type /Catalog /Pages 2 0 R" + catalogExtra + " >>");
    w.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    for (const auto& [n, body] : objects)
        w.Object(n, body);
    return w;
}

// The two lists are kept apart because they may differ: a font used on two pages is recorded twice
// by the parser but reported once in the result.
struct SParsed
{
    std::vector<std::string> fontRecords;  // the parser's own list
    std::vector<std::string> result;       // GetObsoleteGlyphsealData
    std::uint32_t error = 0;
};

// Runs the whole path a document takes: write it to a fresh folder, parse it, then ask for the
// records. The names are copied into strings before the array is released, so nothing in the
// returned struct points into Core Foundation objects.
SParsed Parse(const std::string& text, std::uint64_t inflateLimit = FontParserPDF::kDefaultInflateLimit)
{
    const std::string path = FmTestMakeTempFolder() + "/doc.pdf";
    WriteWholeFile(path, text);
    FontParserPDF parser(path, inflateLimit);
    parser.Parse();
    SParsed parsed;
    for (const auto& r : parser.GetFontRecords())
        parsed.fontRecords.push_back(r.sFontName);
    CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    parser.GetObsoleteGlyphsealData(false, records);
    parsed.result = PostScriptNames(records);
    CFRelease(records);
    // Read last, so that an error from collecting the records would show here as well as one from
    // parsing.
    parsed.error = parser.GetError();
    return parsed;
}

using Names = std::vector<std::string>;

// The smallest useful document: page 3 uses font 4. Tests that add objects of their own to
// kOneFont start at 5.
const std::string kOnePage = "3 0 R";
const std::map<int, std::string> kOneFont = {{3, Page("<< /Font << /F1 4 0 R >> >>")}, {4, Font("/Helvetica")}};
}  // namespace

// Each case holds the same objects and differs in where the recorded offsets point. Finding
// Helvetica means that the parser reached the catalog, the page and the font in spite of the
// difference, and the zero error means that it did not count the difference as a failure.
TEST(FontParserPDF, FindsItsObjectsHoweverTheOffsetsAreCounted)
{
    struct SCase
    {
        const char* name;
        std::string text;
    };
    std::vector<SCase> cases;
    {
        PdfWriter w = Pdf(kOnePage, 1, kOneFont);
        w.Section("/Root 1 0 R");
        cases.push_back({"plain", w.Text()});
    }
    {
        // With 20 bytes in front, an offset counted from the header is 20 less than the object's
        // place in the file.
        PdfWriter w = Pdf(kOnePage, 1, kOneFont, std::string(20, 'J'));
        w.Section("/Root 1 0 R");
        cases.push_back({"20 bytes before the header, offsets from the header", w.Text()});
    }
    {
        PdfWriter w = Pdf(kOnePage, 1, kOneFont, "", 3);
        w.Section("/Root 1 0 R");
        cases.push_back({"every offset three bytes too far", w.Text()});
    }
    {
        PdfWriter w = Pdf(kOnePage, 1, kOneFont, "", 1);
        // The hex strings of the /ID put single angle brackets inside the trailer, next to the
        // double ones that open and close it.
        w.Section("/Root 1 0 R /ID [<0a0b><0c0d>]");
        cases.push_back({"every offset one byte too far, an /ID in the trailer", w.Text()});
    }
    for (const auto& c : cases)
    {
        const SParsed p = Parse(c.text);
        EXPECT_EQ(p.result, Names{"Helvetica"}) << c.name;
        EXPECT_EQ(p.error, 0u) << c.name;
    }
}

TEST(FontParserPDF, AnIncrementalUpdateIsReadThroughItsNewestSection)
{
    PdfWriter w = Pdf(kOnePage, 1, {{3, Page("<< /Font << /F1 4 0 R >> >>")}, {4, Font("/OldFont")}});
    // Section() hands back a value that the second call takes, which is how the newer section gets
    // linked to the older one.
    const long first = w.Section("/Root 1 0 R");
    // Object 4 is now in the file twice. The catalog, the page tree and the page are written once,
    // before the first section, so the parser needs the older section for those and the newer one
    // for the font.
    w.Object(4, Font("/NewFont"));
    w.Section("/Root 1 0 R", first);
    EXPECT_EQ(Parse(w.Text()).result, Names{"NewFont"});
}

TEST(FontParserPDF, WalksThePageTreeAsItsScanningRulesSay)
{
    // The fontRecords field is what the walk collected, repeats included, and result is what a
    // caller gets. Both are compared as ordered lists, so a change in the order of the walk fails
    // the test too.
    struct SCase
    {
        const char* name;
        std::string kids;
        int count;
        std::map<int, std::string> objects;
        Names fontRecords;
        Names result;
    };
    // Two cases pin down limits of the walk. Where node 3 is itself a /Pages node with kids 4 and
    // 5, only page 4 is read, so "Second" is missing although both counts say 2. Where the root
    // has two kids but a /Count of 1, the walk stops after page 3 and "Out" is missing. In the
    // case with resources by reference, the pattern points at object 9, which the document does
    // not contain, and both fonts must still be found.
    const SCase cases[] = {
        {"three kids of the root",
         "3 0 R 4 0 R 5 0 R",
         3,
         {{3, Page("<< /Font << /F1 6 0 R >> >>")},
          {4, Page("<< /Font << /F2 7 0 R >> >>")},
          {5, Page("<< /Font << /F3 8 0 R >> >>")},
          {6, Font("/One")},
          {7, Font("/Two")},
          {8, Font("/Three")}},
         {"One", "Two", "Three"},
         {"One", "Two", "Three"}},
        {"an intermediate node contributes only its first kid",
         "3 0 R",
         2,
         {{3, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Parent 2 0 R /Count 2 >>"},
          {4, Page("<< /Font << /F1 6 0 R >> >>")},
          {5, Page("<< /Font << /F2 7 0 R >> >>")},
          {6, Font("/First")},
          {7, Font("/Second")}},
         {"First"},
         {"First"}},
        {"one font on two pages: two records, one result",
         "3 0 R 4 0 R",
         2,
         {{3, Page("<< /Font << /F1 5 0 R >> >>")}, {4, Page("<< /Font << /F1 5 0 R >> >>")}, {5, Font("/Shared")}},
         {"Shared", "Shared"},
         {"Shared"}},
        {"resources by reference, with procedure sets, patterns and graphics states",
         "3 0 R",
         1,
         {{3, Page("5 0 R")},
          {5,
           "<< /ProcSet [/PDF /Text] /ExtGState << /GS0 << /CA 1 >> >> /Pattern /P0 9 0 R\n"
           "/Font << /F1 6 0 R /F2 7 0 R >> >>"},
          {6, Font("/Ref")},
          {7, Font("/Erence")}},
         {"Ref", "Erence"},
         {"Ref", "Erence"}},
        {"only /Count pages are walked",
         "3 0 R 4 0 R",
         1,
         {{3, Page("<< /Font << /F1 5 0 R >> >>")},
          {4, Page("<< /Font << /F2 6 0 R >> >>")},
          {5, Font("/In")},
          {6, Font("/Out")}},
         {"In"},
         {"In"}},
    };
    for (const auto& c : cases)
    {
        PdfWriter w = Pdf(c.kids, c.count, c.objects);
        w.Section("/Root 1 0 R");
        const SParsed p = Parse(w.Text());
        EXPECT_EQ(p.fontRecords, c.fontRecords) << c.name;
        EXPECT_EQ(p.result, c.result) << c.name;
    }
}

TEST(FontParserPDF, FontNamesLoseSubsetPrefixesAndDecodeEscapes)
{
    struct SCase
    {
        const char* baseFont;
        const char* name;
    };
    // "/XYZABC+Arial,Bold,Italic" loses the six letters and the plus sign, and both commas turn
    // into hyphens, which gives "Arial-Bold-Italic". "#20" is the hex code of a space. "/Name#2"
    // has one digit where an escape needs two, so its text is kept as it is.
    const SCase cases[] = {
        {"/ABCDEF+Minion,Bold", "Minion-Bold"},
        {"/AdobeCorpID-MinionPro", "MinionPro"},
        {"/Times#20New#20Roman", "Times New Roman"},
        {"/Arial,BoldItalic", "Arial-BoldItalic"},
        {"/XYZABC+Arial,Bold,Italic", "Arial-Bold-Italic"},
        {"/Name#2", "Name#2"},
    };
    for (const auto& c : cases)
    {
        PdfWriter w = Pdf(kOnePage, 1, {{3, Page("<< /Font << /F1 4 0 R >> >>")}, {4, Font(c.baseFont)}});
        w.Section("/Root 1 0 R");
        EXPECT_EQ(Parse(w.Text()).result, Names{c.name}) << c.baseFont;
    }
}

TEST(FontParserPDF, FontIdentifierValuesAreReadOnlyWhenWanted)
{
    // The layout is uneven on purpose of the check: the foundry holds nested parentheses, which
    // must not end the value early, and /Family follows the digits 42 with no space between, so a
    // number has to end at the next slash.
    const std::string identifier =
        " /FontIdentifier\r\n<<\r\n/Type /GlyphSeal\r\n/Foundry (Adobe (Systems))\r\n"
        "/Version (001.002)\r\n/Kerning 1234\r\n/OutlineFileSize 5678\r\n"
        "/Kind (Postscript)\r\n/Checksum 99\r\n/GlyphSeal_1_2_Checksum 42/Family (Minion)"
        "\r\n>>";
    PdfWriter w =
        Pdf(kOnePage, 1, {{3, Page("<< /Font << /F1 4 0 R >> >>")}, {4, Font("/ABCDEF+Minion,Bold", identifier)}});
    w.Section("/Root 1 0 R");
    const std::string path = FmTestMakeTempFolder() + "/doc.pdf";
    WriteWholeFile(path, w.Text());
    FontParserPDF parser(path);
    parser.Parse();
    // One parsed document is asked twice. The second pass shows that the flag affects just the
    // records being made, and that reading the values once does not make them turn up when they
    // are not wanted.
    for (bool want : {true, false})
    {
        CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        parser.GetObsoleteGlyphsealData(want, records);
        // An assertion that stops the test, because the next line may only ask for index 0 if the
        // array has an element.
        ASSERT_EQ(CFArrayGetCount(records), 1);
        // The array keeps ownership of the record, so r is not released here and must not be used
        // after records is.
        auto r = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, 0));
        EXPECT_EQ(RecordValue(r, "PostScriptName"), "Minion-Bold");
        if (want)
        {
            // Nine is the PostScript name plus the eight values checked below. The /Type entry
            // gives no value of its own.
            EXPECT_EQ(CFDictionaryGetCount(r), 9);
            EXPECT_EQ(RecordValue(r, "Foundry"), "Adobe (Systems)");
            EXPECT_EQ(RecordValue(r, "Version"), "001.002");
            EXPECT_EQ(RecordValue(r, "KerningChecksum"), "1234");
            EXPECT_EQ(RecordValue(r, "OutlineFileSize"), "5678");
            EXPECT_EQ(RecordValue(r, "FontKind"), "Postscript");
            EXPECT_EQ(RecordValue(r, "Checksum"), "99");
            // Some names change between PDF and record: /GlyphSeal_1_2_Checksum gets a dot in its
            // version, /Kerning becomes KerningChecksum and /Kind becomes FontKind.
            EXPECT_EQ(RecordValue(r, "GlyphSeal_1.2_Checksum"), "42");
            EXPECT_EQ(RecordValue(r, "Family"), "Minion");
        }
        else
            EXPECT_EQ(CFDictionaryGetCount(r), 1);
        CFRelease(records);
    }
}

TEST(FontParserPDF, AWrittenFontIdentifierReadsBackAsTheRecord)
{
    CFMutableDictionaryRef record =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // The dictionary retains the value through its callbacks, so the reference from the create
    // call is given up at once. The record then holds the last one.
    auto set = [record](const char* key, const char* value)
    {
        CFStringRef v = CFStringCreateWithCString(nullptr, value, kCFStringEncodingUTF8);
        CFDictionarySetValue(record, CFLiteStringMakeConstant(key), v);
        CFRelease(v);
    };
    set("PostScriptName", "Minion-Bold");
    set("Foundry", "Adobe");
    set("Checksum", "4294967295");
    set("KerningChecksum", "12a");       // not digits: left out
    set("Family", "Minion (Pro)");       // parentheses: left out
    set("OutlineFileName", "MinioBol");  // no PDF key
    FontParserPDF::PDFFontRecord font;
    font.sFontName = "Minion-Bold";
    // The dictionary is left open, without its closing brackets, because the identifier is
    // appended to the end of this text.
    font.sGlyphSealDictionary = "<< /Type /Font /BaseFont /Minion-Bold ";
    FontParserPDF::ConvertFontRecordToPDFFont(record, font);
    // Of the six entries set above, just Foundry and Checksum are written as values. The checksum
    // is the largest 32-bit unsigned number, 4294967295, which would not survive a signed 32-bit
    // conversion.
    EXPECT_EQ(font.sGlyphSealDictionary,
              "<< /Type /Font /BaseFont /Minion-Bold /FontIdentifier\r\n<<\r\n"
              "/Type /GlyphSeal\r\n/Foundry (Adobe)\r\n/Checksum 4294967295\r\n>>\r\n");
    // The record made here belongs to the caller, hence the release below.
    CFMutableDictionaryRef back = FontParserPDF::ConvertPDFFontToFontRecord(font, true);
    EXPECT_EQ(RecordValue(back, "Foundry"), "Adobe");
    EXPECT_EQ(RecordValue(back, "Checksum"), "4294967295");
    EXPECT_EQ(CFDictionaryGetCount(back), 3);
    CFRelease(back);

    // Text that does not hold an open dictionary must come back unchanged, even though the record
    // has values to write.
    FontParserPDF::PDFFontRecord broken;
    broken.sGlyphSealDictionary = "/X";
    FontParserPDF::ConvertFontRecordToPDFFont(record, broken);
    EXPECT_EQ(broken.sGlyphSealDictionary, "/X");
    CFRelease(record);

    // Ten digits of offset, five of generation, the letter, two spaces and the two-byte line end
    // make the 20 bytes that a cross-reference entry must have.
    EXPECT_EQ(FontParserPDF::CreateXRefEntry(1234, 0), "0000001234 00000 n\r\n");
    // Three ways for a value to end: at the slash of the next key, at the parenthesis that
    // balances the first one, and at the closing brackets. The middle line also has a tab between
    // key and value.
    EXPECT_EQ(FontParserPDF::ParseKeyFromGlyphSealBuffer("/Kerning 12/Kind", "/Kerning"), "12");
    EXPECT_EQ(FontParserPDF::ParseKeyFromGlyphSealBuffer("/Kind\t(A (b) c)>>", "/Kind"), "A (b) c");
    EXPECT_EQ(FontParserPDF::ParseKeyFromGlyphSealBuffer("/Checksum 7>>", "/Checksum"), "7");
}

TEST(FontParserPDF, XmpFontListAddsTheFontsThePagesDidNotName)
{
    // Helvetica is in this list and on the page, to show that it is reported once. The family
    // "Myriad Pro" stands beside a font name and must not be taken for one.
    const std::string xmp =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description rdf:about=\"\">"
        "<xmpTPg:Fonts><rdf:Bag>"
        "<rdf:li rdf:parseType=\"Resource\"><stFnt:fontName>MyriadPro-Regular</stFnt:fontName>"
        "<stFnt:fontFamily>Myriad Pro</stFnt:fontFamily></rdf:li>"
        "<rdf:li rdf:parseType=\"Resource\"><stFnt:fontName>Helvetica</stFnt:fontName></rdf:li>"
        "<rdf:li rdf:parseType=\"Resource\"><stFnt:fontName>Minion-Bold</stFnt:fontName></rdf:li>"
        "</rdf:Bag></xmpTPg:Fonts></rdf:Description></rdf:RDF></x:xmpmeta>";
    // The length counts the XMP text alone, without the line breaks around it.
    const std::string metadata = "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) +
                                 " >>\nstream\n" + xmp + "\nendstream";
    {
        std::map<int, std::string> objects = kOneFont;
        objects[5] = metadata;
        PdfWriter w = Pdf(kOnePage, 1, objects, "", 0, " /Metadata 5 0 R");
        w.Section("/Root 1 0 R");
        // The page's font comes first, then the new names in the order of the XMP list.
        EXPECT_EQ(Parse(w.Text()).result, (Names{"Helvetica", "MyriadPro-Regular", "Minion-Bold"}));
    }
    {
        // The same metadata, but with a page that has empty resources.
        PdfWriter w = Pdf(kOnePage, 1, {{3, Page("<< >>")}, {5, metadata}}, "", 0, " /Metadata 5 0 R");
        w.Section("/Root 1 0 R");
        EXPECT_EQ(Parse(w.Text()).result, Names{}) << "metadata is ignored when the pages name no fonts";
    }
}

namespace
{
// An Illustrator file: the page's /PieceInfo names the Illustrator data,
// whose /Private object names the compressed PostScript.
std::string IllustratorPdf(const std::string& postScript, const std::string& tag = "%AI12_CompressedData")
{
    // The tag stands uncompressed in front of the deflated bytes, and /Length below counts both.
    const std::string data = tag + Deflate(postScript);
    // The way to the data runs from page 3 through /PieceInfo to object 5, through /Private to
    // object 6, and through /AIPrivateData2 to the stream in object 8. Object 7 is an empty stream
    // that serves as both /AIMetaData and /AIPrivateData1.
    PdfWriter w = Pdf(kOnePage, 1,
                      {{3,
                        "<< /Type /Page /Parent 2 0 R /PieceInfo << /Illustrator 5 0 R >> /Resources << /Font << "
                        "/F1 4 0 R >> >> >>"},
                       {4, Font("/Helvetica")},
                       {5, "<< /LastModified (D:20261220) /Private 6 0 R >>"},
                       {6, "<< /AIMetaData 7 0 R /AIPrivateData1 7 0 R /AIPrivateData2 8 0 R /NumBlock 1 >>"},
                       {7, "<< /Length 0 >>\nstream\n\nendstream"},
                       {8, "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream"}});
    w.Section("/Root 1 0 R");
    return w.Text();
}

// Helvetica is also the page's font, so it must not appear twice in a result. The 2000 percent
// signs add bulk without adding content, as PostScript takes such a line for a comment.
const std::string kAIPostScript =
    "%!PS-Adobe-3.0\n%%DocumentFonts: AIFontOne\n%%+ AIFontTwo\n%%+ Helvetica\n"
    "%%EndComments\n" +
    std::string(2000, '%') + "\n";
}  // namespace

TEST(FontParserPDF, IllustratorDataGivesItsFontsAndLeavesNoTemporaryFile)
{
    const std::string tmp = std::getenv("TMPDIR");
    // Taken before the parse, so that what was already in the folder is not blamed on the parser.
    const auto before = FmTestFolderNames(tmp);
    const SParsed p = Parse(IllustratorPdf(kAIPostScript));
    EXPECT_EQ(p.result, (Names{"Helvetica", "AIFontOne", "AIFontTwo"}));
    auto after = FmTestFolderNames(tmp);
    // Drops the names that were there before and those beginning with "t", since Parse() makes a
    // folder of its own in between. Whatever is left was put there by the parser and not removed.
    after.erase(std::remove_if(after.begin(), after.end(),
                               [&](const std::string& n)
                               {
                                   return std::find(before.begin(), before.end(), n) != before.end() ||
                                          n.rfind("t", 0) == 0;  // the test's own folders
                               }),
                after.end());
    EXPECT_EQ(after, Names{});
}

TEST(FontParserPDF, IllustratorDataPastTheInflateLimitGivesNoFonts)
{
    // The font names are at the very start of the text and 2 MiB of spaces follow. With a limit of
    // 1 MiB the names lie well inside the limit, yet none may be reported: data that is too long
    // is dropped as a whole. With 4 MiB the same file gives its fonts.
    const std::string large = kAIPostScript + std::string(2 << 20, ' ');
    EXPECT_EQ(Parse(IllustratorPdf(large), 1 << 20).result, Names{"Helvetica"});
    EXPECT_EQ(Parse(IllustratorPdf(large), 4 << 20).result, (Names{"Helvetica", "AIFontOne", "AIFontTwo"}));
}

TEST(FontParserPDF, TheDefaultInflateLimitFitsAFontScanNotABomb)
{
    // These rows call Parse() without a limit, so they fix the default from both sides: text of a
    // little over 8 MiB must fit and text of a little over 64 MiB must not. Changing
    // kDefaultInflateLimit beyond that range breaks one of them.
    const struct
    {
        const char* name;
        std::uint64_t padding;
        Names fonts;
    } rows[] = {
        {"a large drawing", 8 << 20, {"Helvetica", "AIFontOne", "AIFontTwo"}},
        {"a bomb of 64 MiB", 64 << 20, {"Helvetica"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Parse(IllustratorPdf(kAIPostScript + std::string(row.padding, ' '))).result, row.fonts) << row.name;
}

TEST(FontParserPDF, AScanKilledWhileInflatingLeavesNoTemporaryFile)
{
    const std::string path = FmTestMakeTempFolder() + "/doc.pdf";
    // The 16 MiB of padding makes inflating take up much of each scan, so that the kill is likely
    // to fall into it.
    WriteWholeFile(path, IllustratorPdf(kAIPostScript + std::string(16 << 20, ' ')));
    const std::string tmp = std::getenv("TMPDIR");
    // Listed after the document's folder was made, so that this folder is in both lists.
    const auto before = FmTestFolderNames(tmp);
    // Scans over and over until the alarm kills the child in one of them.
    const SBoundedRun run = RunBounded(
        [&]
        {
            // The loop has no way out, so the child can end only by being killed, which is what
            // the check on run.exited confirms. A killed process runs no destructors, so the
            // parser cannot depend on them to remove its temporary file.
            for (;;)
            {
                FontParserPDF parser(path);
                parser.Parse();
            }
        },
        1);
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(FmTestFolderNames(tmp), before);
}

TEST(FontParserPDF, EncryptedAndPdfxDocumentsCannotBeSlugged)
{
    struct SCase
    {
        const char* name;
        std::string trailer;
        std::string extraObject;
        bool unsluggable;
    };
    // The encrypted case names object 9, which is not in the document, so the key in the trailer
    // has to be enough. The PDF/X object is not referred to by the catalog, the page or the font,
    // so it has to be noticed without following references.
    const SCase cases[] = {
        {"plain", "/Root 1 0 R", "", false},
        {"encrypted", "/Root 1 0 R /Encrypt 9 0 R", "", true},
        {"PDF/X", "/Root 1 0 R", "<< /GTS_PDFXVersion (PDF/X-1:2001) >>", true},
    };
    for (const auto& c : cases)
    {
        std::map<int, std::string> objects = kOneFont;
        if (!c.extraObject.empty())
            objects[5] = c.extraObject;
        PdfWriter w = Pdf(kOnePage, 1, objects);
        w.Section(c.trailer);
        const std::string path = FmTestMakeTempFolder() + "/doc.pdf";
        WriteWholeFile(path, w.Text());
        FontParserPDF parser(path);
        parser.Parse();
        EXPECT_EQ(parser.IsUnsluggableDocument(), c.unsluggable) << c.name;
        // Being unsluggable is a property of the document and not a failure, so the error stays
        // zero in these cases too.
        EXPECT_EQ(parser.GetError(), 0u) << c.name;
    }
}
