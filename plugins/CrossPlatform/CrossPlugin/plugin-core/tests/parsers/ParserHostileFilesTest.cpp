// Hostile files: every reader ends on its own, soon, in little memory, and
// leaves no temporary file. Each case runs in a child so that a hang is a
// failure and not a stuck test, and so that its peak memory is its own.
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

#include "FontParser.h"
#include "FontParserEPS.h"
#include "FontParserPDF.h"
#include "ParserTestFiles.h"

namespace
{
// Real runs take milliseconds of processor time; a reader that loops is
// stopped long before the child's alarm. The readers bound their work by
// the input's size, not by the clock, so the limit is on processor time:
// wall time under a loaded machine says nothing about the reader. A reader
// that blocks (a FIFO, a device) uses no processor time and is caught by the
// alarm instead.
constexpr double kMaxSeconds = 1.0;
// 65536 KiB, that is 64 MiB. It is compared with ru_maxrss, which Linux reports in KiB, so both
// sides have the same unit.
constexpr long kMaxPeakKiB = 64 * 1024;
// 1 MiB. The deflate case inflates to 16 MiB, sixteen times this, so a reader that honours the
// limit has to stop early in that stream.
constexpr std::uint64_t kTestInflateLimit = 1 << 20;

// Runs in the child and takes a path through the same steps a caller would: pick a parser, parse,
// collect records. The results are thrown away, because only the ending, the processor time, the
// memory and the files left behind are judged. A null parser is a valid outcome for a file that no
// reader accepts.
void ParseAny(const std::string& path)
{
    CFStringRef s = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    std::unique_ptr<FontParser> parser(FontParser::CreateParserWithFile(s, true, 0));
    CFRelease(s);
    if (!parser)
        return;
    // The factory's parser only tells that the file is a PDF; it is not parsed here. The work is
    // done by a second parser, built with the small inflate limit.
    if (auto* pdf = dynamic_cast<FontParserPDF*>(parser.get()))
    {
        // The same file through a parser with the small limit.
        FontParserPDF limited(path, kTestInflateLimit);
        limited.Parse();
        // From here pdf points to a local of this block, so both calls on it and the return have
        // to stay inside the block.
        pdf = &limited;
        CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        pdf->GetObsoleteGlyphsealData(true, records);
        pdf->IsUnsluggableDocument();
        CFRelease(records);
        return;
    }
    parser->Parse();
    CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    parser->GetObsoleteGlyphsealData(true, records);
    CFRelease(records);
    std::vector<CFStringRef> files;
    CFStringRef p = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    // This call starts again from the path and does not use the parser above, so the file is read
    // a second time by other code. The strings it puts in files belong to this function, which
    // releases each one.
    FontParser::ExtractEmbeddedFilesFromFile(p, files);
    CFRelease(p);
    for (CFStringRef f : files)
        CFRelease(f);
}

// The resources text is pasted in unchanged, so it can be a dictionary or a reference such as "5 0
// R". The parent is fixed, so object 2 has to be the page tree's root.
std::string Page(const std::string& resources)
{
    return "<< /Type /Page /Parent 2 0 R /Resources " + resources + " >>";
}

std::string Catalog()
{
    return "<< /Type /Catalog /Pages 2 0 R >>";
}

std::string SelfPrev()
{
    PdfWriter w;
    w.Object(1, Catalog());
    w.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    w.Object(3, Page("<< /Font << /F1 4 0 R >> >>"));
    w.Object(4, "<< /Type /Font /BaseFont /Loop >>");
    // Here() is evaluated before Section writes anything, so it equals the offset at which this
    // section starts. /Prev and startxref then carry the same number, and a reader that follows
    // /Prev without remembering where it has been comes back here forever.
    w.Section("/Root 1 0 R", w.Here());
    return w.Text();
}

// Two loops of indirect references, one for each page: object 5 is a reference to itself, and
// objects 6 and 7 refer to each other. Resolving until something other than a reference turns up
// never ends in either.
std::string SelfResources()
{
    PdfWriter w;
    w.Object(1, Catalog());
    w.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    w.Object(3, Page("5 0 R"));
    w.Object(4, Page("6 0 R"));
    w.Object(5, "5 0 R");
    w.Object(6, "7 0 R");
    w.Object(7, "6 0 R");
    w.Section("/Root 1 0 R");
    return w.Text();
}

// Object 3 lists itself as a kid, and object 4 closes the longer loop 2, 3, 4, 2. Object 4 has no
// /Type, so only its /Kids shows that it is a node. The huge /Count values punish a reader that
// loops or reserves memory by them.
std::string KidCycle()
{
    PdfWriter w;
    w.Object(1, Catalog());
    w.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>");
    w.Object(3, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2147483647 >>");
    w.Object(4, "<< /Kids [2 0 R] /Count 2147483647 >>");
    w.Section("/Root 1 0 R");
    return w.Text();
}

std::string PrivateCycle(const std::string& data)
{
    PdfWriter w;
    w.Object(1, Catalog());
    w.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    w.Object(3,
             "<< /Type /Page /Parent 2 0 R /PieceInfo << /Illustrator 5 0 R >> /Resources << /Font << /F1 4 0 R "
             ">> >> >>");
    w.Object(4, "<< /Type /Font /BaseFont /Helvetica >>");
    w.Object(5, "<< /Private 6 0 R >>");
    // /Private appears twice, once back to object 5 and once to this object itself, so a reader
    // meets a cycle whichever of the two it keeps. The data stream in object 7 hangs off the same
    // dictionary.
    w.Object(6, "<< /Private 5 0 R /AIPrivateData2 7 0 R /Private 6 0 R >>");
    w.Object(7, "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    w.Section("/Root 1 0 R");
    return w.Text();
}

// Deflated spaces, many times the test limit, made in pieces so that the
// test program holds no large buffer when it forks.
std::string DeflatedSpaces(std::size_t bytes)
{
    // The braces zero zalloc, zfree and opaque, which deflateInit reads; null there selects zlib's
    // own allocator.
    z_stream z{};
    deflateInit(&z, 9);
    std::string in(64 * 1024, ' '), out;
    char buf[16384];
    for (std::size_t done = 0; done < bytes; done += in.size())
    {
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        // The last piece has to carry Z_FINISH or the stream gets no end. For 16 MiB there are 256
        // pieces of 64 KiB, and the one starting at 255 * 65536 finishes. A size that is no
        // multiple of 64 KiB is rounded up to whole pieces.
        const int flush = done + in.size() >= bytes ? Z_FINISH : Z_NO_FLUSH;
        do
        {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

std::string HugeXRefCount()
{
    // The header line is 9 bytes long, so the startxref of 9 points exactly at "xref". The table
    // claims 2147483647 entries and holds two.
    std::string text = "%PDF-1.4\nxref\n0 2147483647\n0000000000 65535 f\r\n0000000009 00000 n\r\n";
    return text + "startxref\n9\n%%EOF\n";
}

// Gives the text that HostileCases cuts into tenths. The closing startxref lies within the last
// tenth, so even the 90% cut has lost it and a reader has to manage without.
std::string ValidPdf()
{
    PdfWriter w;
    w.Object(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>");
    w.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    w.Object(3, Page("<< /Font << /F1 5 0 R >> >>"));
    w.Object(4, Page("<< /ProcSet [/PDF] /Font << /F1 5 0 R >> >>"));
    w.Object(5, "<< /Type /Font /BaseFont /ABCDEF+Font,Bold /FontIdentifier << /Type /GlyphSeal /Family (F) >> >>");
    w.Object(6,
             "<< /Length 60 >>\nstream\n<xmpTPg:Fonts><rdf:li><stFnt:fontName>X</stFnt:fontName></rdf:li>\n"
             "endstream");
    w.Section("/Root 1 0 R");
    return w.Text();
}

// Mixes \r and \n line ends and continues a seal list with "%%+". The trailer is only the last few
// dozen bytes, after 1200 bytes of filler, so every cut keeps the "(atend)" promise and loses the
// list it points to.
std::string ValidEps()
{
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%DocumentFonts: (atend)\n%%DocumentFontSeals: <FONTSEAL NAME=\"A\" "
           "FAMILY=\"F\"/>\r%%+ <FONTSEAL NAME=\"B\"/>\r%%EndComments\n%ADOBeginSubsetFont: X\n/FontName /X def\n"
           "%ADOEndSubsetFont\n" +
           std::string(1200, '%') + "\n%%Trailer\n%%DocumentFonts: A\n%%+ B\n%%EOF\n";
}

struct SHostileCase
{
    std::string name;
    std::function<void(const std::string& folder)> make;  // writes folder/doc
    std::function<void(const std::string& folder)> read;
};

std::vector<SHostileCase> HostileCases()
{
    // The text is made only when the case's make runs and is dropped once written, so the large
    // inputs are not all held at the same time.
    auto writes = [](std::function<std::string()> text)
    { return [text](const std::string& folder) { WriteWholeFile(folder + "/doc", text()); }; };
    auto parse = [](const std::string& folder) { ParseAny(folder + "/doc"); };
    std::vector<SHostileCase> cases = {
        {"a /Prev naming its own section", writes(SelfPrev), parse},
        {"resources naming themselves and each other", writes(SelfResources), parse},
        {"a kid cycle with /Count 2147483647", writes(KidCycle), parse},
        {"a deflate stream past the inflate limit",
         writes([] { return PrivateCycle("%AI12_CompressedData" + DeflatedSpaces(16 << 20)); }), parse},
        {"a cross-reference count of 2147483647", writes(HugeXRefCount), parse},
        {"startxref past the end",
         writes([] { return "%PDF-1.4\n" + std::string(2000, ' ') + "startxref\n99999999\n"; }), parse},
        {"an EPS of a million continuation lines",
         writes(
             []
             {
                 std::string text = "%!PS\n%%DocumentFonts: F\n";
                 // Every name is different, F0 to F999999. A reader that checks each new name
                 // against all earlier ones would need about 5 * 10^11 comparisons and overrun the
                 // time limit.
                 for (int i = 0; i < 1000000; ++i)
                     text += "%%+ F" + std::to_string(i) + "\n";
                 return text;
             }),
         parse},
        {"an EPS line of 8 MiB without an end",
         writes([] { return "%!PS\n%%DocumentFonts: " + std::string(8 << 20, 'x'); }), parse},
        {"a FIFO and /dev/zero in %%DocumentFiles:",
         [](const std::string& folder)
         {
             // Nobody opens this FIFO for writing, so a plain open for reading would block until
             // the alarm. /dev/zero is the opposite trap: it opens at once and never reaches an
             // end.
             mkfifo((folder + "/fifo").c_str(), 0600);
             WriteWholeFile(folder + "/doc", "%!PS\n%%DocumentFiles:" + folder +
                                                 "/fifo\n%%DocumentFiles:/dev/zero\n"
                                                 "%%DocumentFonts: A\n" +
                                                 std::string(1200, '%') + "\n");
         },
         parse},
        {"a FIFO as the document", [](const std::string& folder) { mkfifo((folder + "/doc").c_str(), 0600); }, parse},
        {"/dev/zero as the document", [](const std::string&) {}, [](const std::string&) { ParseAny("/dev/zero"); }},
    };
    for (const auto& [kind, text] : {std::pair{"PDF", ValidPdf()}, std::pair{"EPS", ValidEps()}})
        for (int tenth = 1; tenth < 10; ++tenth)
        {
            const std::string cut = text.substr(0, text.size() * tenth / 10);
            // cut is captured by value because the case outlives this loop, and text and cut do
            // not.
            cases.push_back({std::string("a ") + kind + " cut at " + std::to_string(tenth * 10) + "%",
                             [cut](const std::string& folder) { WriteWholeFile(folder + "/doc", cut); }, parse});
        }
    return cases;
}
}  // namespace

TEST(ParserHostileFiles, EveryReaderEndsSoonInLittleMemory)
{
    const std::string tmp = std::getenv("TMPDIR");
    for (const auto& c : HostileCases())
    {
        const std::string folder = FmTestMakeTempFolder();
        c.make(folder);
        // Listed after make, so what the case itself creates is in both lists and only a name that
        // comes or goes during the read makes them differ.
        const auto before = FmTestFolderNames(tmp);
        const SBoundedRun run = RunBounded([&] { c.read(folder); });
        // False when the alarm killed the child, and also when the reader crashed or left with
        // another status.
        EXPECT_TRUE(run.exited) << c.name;
        EXPECT_LT(run.cpuSeconds, kMaxSeconds) << c.name;
        EXPECT_LT(run.peakKiB, kMaxPeakKiB) << c.name;
        EXPECT_EQ(FmTestFolderNames(tmp), before) << c.name << ": a temporary file was left";
    }
}
