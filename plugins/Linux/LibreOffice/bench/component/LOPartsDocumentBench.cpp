// Opening documents whose text is mostly outside a body: a workbook of
// 60,000 cells in 24 formats (every hundredth cell rich text) with a header,
// a Writer text of 3,000 numbered paragraphs with a footnote in every
// tenth and a header and footer, and a deck of 300 slides of 10 text boxes
// each and 3 on its master (3,003 text shapes, the master's and each slide's
// first in the library's face, the others in soffice's own, so that the
// extension lays out again only those 303), and the same deck with every box
// in the library's face (all 3,003 laid out again), and a deck of 300 slides
// each holding a table and a round rectangle in the library's face (laid out
// again from the sizes the file stores) beside 8 boxes in soffice's, and the
// deck of tables as PowerPoint's file (soffice's own conversion of it, made
// once for both sides), in soffice headless without and with the
// extension (the agent running, DejaVu Serif in its library). Both soffices
// run at once and one client alternates single loads and closes between
// them: for each document the median of the pairs' ratios and the fastest
// open of each side. The extension's share is the collection of every
// part's fonts, the match against the library and the activation pass, and
// for the deck the layout again of the shapes in the library's face (the
// target: a median ratio of at most 1.3). Then, both soffices ended, each
// deck started with soffice as a whole process each time, converted
// to PDF and ended (soffice's start, the extension's, the load, the layout
// again and the end), alternated in pairs with and without the extension
// after a warm-up of each: the pairs' ratios and the fastest of each side,
// the load average beside them.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FmBenchSupport.h"
#include "LOOpenPairs.h"
#include "LOSofficeSession.h"

namespace
{
constexpr int kPairs = 21;
// A whole soffice process takes some seconds: fewer pairs than the opens'.
constexpr int kStartPairs = 9;
constexpr int kRows = 6000;
constexpr int kColumns = 10;
constexpr int kFormats = 24;
constexpr int kParagraphs = 3000;
constexpr int kSlides = 300;
constexpr int kBoxesASlide = 10;
constexpr int kMasterBoxes = 3;

const char* const kNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.3\"";

// The families the documents name: the library's, soffice's own, and ones nobody has.
std::string Family(int i)
{
    static const char* const kKnown[] = {"DejaVu Serif", "DejaVu Sans"};
    return i < 2 ? kKnown[i] : "Bench Family " + std::to_string(i);
}

std::string Workbook()
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document " << kNamespaces
        << " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:automatic-styles>";
    for (int f = 0; f < kFormats; ++f)
        out << "<style:style style:name=\"ce" << f << "\" style:family=\"table-cell\"><style:text-properties "
            << "style:font-name=\"" << Family(f % 12) << "\" fo:font-weight=\"" << (f % 2 ? "bold" : "normal")
            << "\"/></style:style>";
    out << "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties style:font-name=\"" << Family(3)
        << "\"/></style:style></office:automatic-styles><office:master-styles><style:master-page "
        << "style:name=\"Default\"><style:header><style:region-center><text:p>Bench workbook</text:p>"
        << "</style:region-center></style:header></style:master-page></office:master-styles><office:body>"
        << "<office:spreadsheet><table:table table:name=\"Sheet1\">";
    for (int r = 0; r < kRows; ++r)
    {
        out << "<table:table-row>";
        for (int c = 0; c < kColumns; ++c)
        {
            const int n = r * kColumns + c;
            out << "<table:table-cell table:style-name=\"ce" << n % kFormats << "\" office:value-type=\"string\">"
                << "<text:p>Cell " << n;
            if (n % 100 == 0)
                out << " <text:span text:style-name=\"T1\">rich</text:span>";
            out << "</text:p></table:table-cell>";
        }
        out << "</table:table-row>";
    }
    out << "</table:table></office:spreadsheet></office:body></office:document>";
    return out.str();
}

std::string Text()
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document " << kNamespaces
        << " office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:styles><style:style "
        << "style:name=\"Label\" style:family=\"text\"><style:text-properties style:font-name=\"" << Family(4)
        << "\"/></style:style><text:list-style style:name=\"Numbered\"><text:list-level-style-number text:level=\"1\" "
        << "text:style-name=\"Label\" style:num-suffix=\".\" style:num-format=\"1\"/></text:list-style>"
        << "</office:styles><office:automatic-styles>";
    for (int f = 0; f < 12; ++f)
        out << "<style:style style:name=\"T" << f << "\" style:family=\"text\"><style:text-properties "
            << "style:font-name=\"" << Family(f) << "\"/></style:style>";
    out << "<style:page-layout style:name=\"pm1\"><style:header-style/><style:footer-style/></style:page-layout>"
        << "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Standard\" "
        << "style:page-layout-name=\"pm1\"><style:header><text:p><text:span text:style-name=\"T5\">Letterhead"
        << "</text:span></text:p></style:header><style:footer><text:p><text:span text:style-name=\"T6\">Footer"
        << "</text:span></text:p></style:footer></style:master-page></office:master-styles><office:body>"
        << "<office:text><text:list text:style-name=\"Numbered\">";
    for (int p = 0; p < kParagraphs; ++p)
    {
        out << "<text:list-item><text:p><text:span text:style-name=\"T" << p % 12 << "\">Paragraph " << p
            << " of the bench text, long enough to wrap once or twice on its page.</text:span>";
        if (p % 10 == 0)
            out << "<text:note text:id=\"n" << p << "\" text:note-class=\"footnote\"><text:note-citation>" << p / 10 + 1
                << "</text:note-citation><text:note-body><text:p><text:span text:style-name=\"T7\">A footnote."
                << "</text:span></text:p></text:note-body></text:note>";
        out << "</text:p></text:list-item>";
    }
    out << "</text:list></office:text></office:body></office:document>";
    return out.str();
}

// A text box of the deck in the library's face (a box that grows with its
// text, as Impress's text tool makes it) or in soffice's.
std::string DeckBox(int n, bool libraryFace)
{
    std::ostringstream out;
    out << "<draw:frame draw:style-name=\"" << (libraryFace ? "grow" : "fixed") << "\" svg:x=\"1cm\" svg:y=\""
        << 1 + n % kBoxesASlide * 1.4 << "cm\" svg:width=\"" << (libraryFace ? 1 : 24)
        << "cm\" svg:height=\"1.2cm\"><draw:text-box><text:p><text:span text:style-name=\""
        << (libraryFace ? "TL" : "TS") << "\">Box " << n << " of the bench deck</text:span></text:p>"
        << "</draw:text-box></draw:frame>";
    return out.str();
}

// A slide's table of two rows of two cells and a round rectangle growing with
// its text, both in the library's face, in place of its first two boxes.
std::string DeckTableAndRoundRectangle(int slide)
{
    std::ostringstream out;
    out << "<draw:frame svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"12cm\" svg:height=\"1cm\"><table:table>"
        << "<table:table-column table:style-name=\"co\" table:number-columns-repeated=\"2\"/>";
    for (int row = 0; row < 2; ++row)
    {
        out << "<table:table-row table:style-name=\"ro\">";
        for (int column = 0; column < 2; ++column)
            out << "<table:table-cell><text:p><text:span text:style-name=\"TL\">Cell " << row * 2 + column
                << " of slide " << slide << ", long enough to wrap in its column</text:span></text:p>"
                << "</table:table-cell>";
        out << "</table:table-row>";
    }
    out << "</table:table></draw:frame><draw:custom-shape draw:style-name=\"growing\" svg:x=\"16cm\" "
        << "svg:y=\"3cm\" svg:width=\"8cm\" svg:height=\"1cm\"><text:p><text:span text:style-name=\"TL\">"
        << "The round rectangle of slide " << slide << ", long enough to wrap in it</text:span></text:p>"
        << "<draw:enhanced-geometry svg:viewBox=\"0 0 21600 21600\" draw:type=\"round-rectangle\" "
        << "draw:enhanced-path=\"M 0 0 L 21600 0 21600 21600 0 21600 Z N\"/></draw:custom-shape>";
    return out.str();
}

enum class EDeck
{
    kFirstBoxes,       // each slide's first box in the library's face
    kAllBoxes,         // every box
    kTablesAndShapes,  // each slide's table and round rectangle (DeckTableAndRoundRectangle)
};

std::string Deck(EDeck kind)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document " << kNamespaces
        << " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        << "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        << "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:automatic-styles>"
        << "<style:page-layout style:name=\"PM1\"><style:page-layout-properties fo:page-width=\"28cm\" "
        << "fo:page-height=\"15.75cm\"/></style:page-layout><style:style style:name=\"dp1\" "
        << "style:family=\"drawing-page\"/><style:style style:name=\"grow\" style:family=\"graphic\">"
        << "<style:graphic-properties draw:auto-grow-width=\"true\" draw:auto-grow-height=\"true\" "
        << "fo:min-width=\"0cm\" draw:stroke=\"none\" draw:fill=\"none\"/></style:style><style:style "
        << "style:name=\"fixed\" style:family=\"graphic\"><style:graphic-properties draw:stroke=\"none\" "
        << "draw:fill=\"none\"/></style:style><style:style style:name=\"TL\" style:family=\"text\">"
        << "<style:text-properties fo:font-family=\"'" << Family(0) << "'\"/></style:style><style:style "
        << "style:name=\"TS\" style:family=\"text\"><style:text-properties fo:font-family=\"'" << Family(1)
        << "'\"/></style:style><style:style style:name=\"growing\" style:family=\"graphic\">"
        << "<style:graphic-properties draw:auto-grow-height=\"true\"/></style:style><style:style style:name=\"ro\" "
        << "style:family=\"table-row\"><style:table-row-properties style:row-height=\"0.5cm\"/></style:style>"
        << "<style:style style:name=\"co\" style:family=\"table-column\"><style:table-column-properties "
        << "style:column-width=\"6cm\"/></style:style></"
           "office:automatic-styles><office:master-styles><style:master-page "
        << "style:name=\"Master1\" style:page-layout-name=\"PM1\" draw:style-name=\"dp1\">";
    for (int b = 0; b < kMasterBoxes; ++b)
        out << DeckBox(b, true);
    out << "</style:master-page></office:master-styles><office:body><office:presentation>";
    for (int s = 0; s < kSlides; ++s)
    {
        out << "<draw:page draw:name=\"page" << s + 1 << "\" draw:master-page-name=\"Master1\">";
        if (kind == EDeck::kTablesAndShapes)
            out << DeckTableAndRoundRectangle(s);
        for (int b = kind == EDeck::kTablesAndShapes ? 2 : 0; b < kBoxesASlide; ++b)
            out << DeckBox(s * kBoxesASlide + b, b == 0 || kind == EDeck::kAllBoxes);
        out << "</draw:page>";
    }
    out << "</office:presentation></office:body></office:document>";
    return out.str();
}

// The documents measured, in turn: each written into both sessions under its
// name, and described so in the figures.
struct SBenchDocument
{
    const char* name;
    const char* what;
    std::string (*make)();  // null: converted
    bool deck;              // measured with FM_BENCH_DECKS=1 too
    // The document of the table soffice converts into this one, with the
    // filter it converts with (soffice's --convert-to).
    const char* from = nullptr;
    const char* filter = nullptr;
};
const SBenchDocument kDocuments[] = {
    {"workbook.fods", "a workbook of 60,000 cells in 24 formats", Workbook, false},
    {"text.fodt", "a text of 3,000 numbered paragraphs, 300 footnotes", Text, false},
    {"deck.fodp", "a deck of 300 slides, 3,003 text shapes", [] { return Deck(EDeck::kFirstBoxes); }, true},
    {"library-deck.fodp", "a deck of 300 slides, 3,003 text shapes all in the library's face",
     [] { return Deck(EDeck::kAllBoxes); }, true},
    {"tables-deck.fodp", "a deck of 300 slides, each with a table and a round rectangle in the library's face",
     [] { return Deck(EDeck::kTablesAndShapes); }, true},
    {"tables-deck.pptx", "a deck of 300 slides, each with a table and a round rectangle, as PowerPoint's file",
     nullptr, true, "tables-deck.fodp", "pptx:Impress MS PowerPoint 2007 XML"},
};

// The document converted from another by the session's soffice as a whole
// process (before its own soffice starts), or empty when it was not.
std::string Converted(LOSofficeSession& session, const SBenchDocument& document)
{
    const std::string folder = session.Document("converted");
    int status = -1;
    (void)session.RunTool(
        session.SofficeCommand({"--convert-to", document.filter, "--outdir", folder, session.Document(document.from)}),
        &status);
    // The conversion keeps the stem of the name (tables-deck.fodp gives tables-deck.pptx).
    std::ifstream in(folder + "/" + document.name, std::ios::binary);
    return status == 0 && in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
                             : std::string();
}
// A session with the agent, the documents and soffice started.
std::unique_ptr<LOSofficeSession> StartSession(bool withExtension)
{
    auto session = std::make_unique<LOSofficeSession>();
    if (!session->StartAgentWithLibrary({"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"}))
        return nullptr;
    session->WritePreferences();
    if (withExtension && !session->InstallExtension())
        return nullptr;
    // A converted document's bytes, made by the first session, the same for both.
    static std::map<std::string, std::string> converted;
    for (const SBenchDocument& document : kDocuments)
    {
        if (document.make == nullptr && converted.count(document.name) == 0)
            converted[document.name] = Converted(*session, document);
        const std::string bytes = document.make != nullptr ? document.make() : converted[document.name];
        if (bytes.empty() || session->WriteDocument(document.name, bytes).empty())
            return nullptr;
    }
    if (!session->StartSoffice())
        return nullptr;
    return session;
}

// Prints the fastest of each side and the spread of the pairs' ratios.
void Print(const char* measured, const char* what, int count, SLOOpenPairs& pairs)
{
    std::vector<double>& ratios = pairs.ratios;
    std::printf("%s %s, %d alternated pairs: fastest without the extension %.3f s, with it %.3f s\n", measured, what,
                count, FmBenchPercentile(pairs.without, 0), FmBenchPercentile(pairs.with, 0));
    double load[1] = {-1};
    (void)getloadavg(load, 1);
    std::printf("  pairs' ratios with/without: lowest %.2f, quartiles %.2f / %.2f / %.2f, highest %.2f (load %.2f)\n",
                FmBenchPercentile(ratios, 0), FmBenchPercentile(ratios, 25), FmBenchPercentile(ratios, 50),
                FmBenchPercentile(ratios, 75), FmBenchPercentile(ratios, 100), load[0]);
}

// Times kStartPairs alternated whole soffice processes converting the
// document, with the soffices of both sessions ended, and prints them.
bool MeasureStarts(LOSofficeSession& with, LOSofficeSession& without, const SBenchDocument& document)
{
    const auto run = [&document](LOSofficeSession& session, std::vector<double>* seconds)
    {
        const auto start = std::chrono::steady_clock::now();
        int status = -1;
        (void)session.RunTool(session.SofficeCommand({"--convert-to", "pdf", "--outdir", session.Document("starts"),
                                                      session.Document(document.name)}),
                              &status);
        if (seconds != nullptr)
            seconds->push_back(FmBenchMsSince(start) / 1000);
        return status == 0;
    };
    SLOOpenPairs pairs;
    bool converted = run(with, nullptr) && run(without, nullptr);
    for (int pair = 0; pair < kStartPairs && converted; ++pair)
        converted =
            FmBenchRunPair(pair, [&] { return run(with, &pairs.with); }, [&] { return run(without, &pairs.without); });
    if (!converted)
    {
        std::printf("%s: a start did not convert it\n", document.what);
        return false;
    }
    for (size_t i = 0; i < pairs.with.size(); ++i)
        pairs.ratios.push_back(pairs.with[i] / pairs.without[i]);
    Print("soffice started with", document.what, kStartPairs, pairs);
    return true;
}

// Times kPairs alternated opens of the document in both sessions and prints them.
bool Measure(LOSofficeSession& with, LOSofficeSession& without, const SBenchDocument& document)
{
    const char* const what = document.what;
    const std::string withPath = with.Document(document.name);
    const std::string withoutPath = without.Document(document.name);
    // Warms each side: the first open pays for the connection and the activation.
    (void)with.RunClient("timeopen " + withPath + " 1\n", 300);
    (void)without.RunClient("timeopen " + withoutPath + " 1\n", 300);
    const auto answers = with.RunClient(
        "timepairs " + withPath + " " + without.Pipe() + " " + withoutPath + " " + std::to_string(kPairs) + "\n", 600);
    SLOOpenPairs pairs;
    if (!LOReadOpenPairs(answers, kPairs, pairs))
    {
        std::printf("%s: the client timed %zu of %d pairs\n", what, pairs.ratios.size(), kPairs);
        return false;
    }
    Print("open of", what, kPairs, pairs);
    return true;
}
}  // namespace

int main()
{
    if (!LOSofficeSession::CanRunOrSaysWhy())
        return 0;
    const auto without = StartSession(false);
    const auto with = StartSession(true);
    if (!without || !with)
    {
        std::printf("a session did not start\n");
        return 1;
    }
    // FM_BENCH_DECKS=1 measures the decks alone.
    const bool decksAlone = std::getenv("FM_BENCH_DECKS") != nullptr;
    bool measured = true;
    for (const SBenchDocument& document : kDocuments)
        if (measured && (document.deck || !decksAlone))
            measured = Measure(*with, *without, document);
    for (LOSofficeSession* session : {with.get(), without.get()})
        session->Terminate();
    // soffice's whole process opens each deck too: what a user waits for.
    for (const SBenchDocument& document : kDocuments)
        if (measured && document.deck)
            measured = MeasureStarts(*with, *without, document);
    return measured ? 0 : 1;
}
