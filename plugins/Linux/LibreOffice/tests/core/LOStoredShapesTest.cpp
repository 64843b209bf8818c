// The sizes a presentation's own XML stores for its shapes, page by page in
// the import's order: tables' rows from their row styles, custom shapes'
// places and sizes, groups with their members, notes pages apart; a page
// whose shapes name their drawing order marked; PowerPoint's slides in the
// presentation's order, their tables without rows; a broken or endless
// stream bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LOStoredShapes.h"

namespace
{
// Two prefixes, draw and d, are bound to the same namespace, so a case can write d:custom-shape
// and still expect a custom shape: elements have to be told by namespace, not by prefix. The text
// starts with a space because it is put straight after an element's name.
const std::string kOdf =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:d=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";

// The styles go into automatic-styles, ahead of the body, so a reader going once through the
// stream has met every row style before the table that names it.
std::string Content(const std::string& styles, const std::string& pages)
{
    return "<?xml version=\"1.0\"?><office:document-content" + kOdf + "><office:automatic-styles>" + styles +
           "</office:automatic-styles><office:body><office:presentation>" + pages +
           "</office:presentation></office:body></office:document-content>";
}

// The attribute is passed as whole XML text, name and value together, so one helper serves both
// style:row-height and style:min-row-height.
std::string RowStyle(const std::string& name, const std::string& attribute)
{
    return "<style:style style:name=\"" + name + "\" style:family=\"table-row\"><style:table-row-properties " +
           attribute + "/></style:style>";
}

// The stream's bytes in pieces of at most 5, as a stream hands them out.
LOStoredShapes::Source Pieces(const std::string& bytes)
{
    // The lambda holds its own copy of the bytes, so a temporary string may be passed in. Its
    // position is part of its state, hence mutable: a source can be read through once, and every
    // document needs a new one.
    return [bytes, at = size_t{0}](char* buffer, int size) mutable
    {
        // The smallest of what is left, five bytes and the caller's room. Five is shorter than
        // most tags, so names and values are split between reads: an 11-byte <draw:page> at the
        // start of a read comes as 5, 5 and 1. Once all bytes are out, n is 0, which tells the
        // reader that the stream has ended.
        const size_t n = std::min({bytes.size() - at, size_t{5}, static_cast<size_t>(size)});
        std::copy_n(bytes.data() + at, n, buffer);
        at += n;
        return static_cast<int>(n);
    };
}

// One line a shape, members indented: kind, place, size and rows.
void Describe(const std::vector<SStoredShape>& shapes, const std::string& indent, std::string& out)
{
    // Indexed by the number of the shape's kind, so the words must stand in the order of the
    // enumerators, and a new kind needs its word here or the lookup runs past the end.
    static const char* const kKinds[] = {"other", "table", "custom", "group", "any"};
    for (const SStoredShape& shape : shapes)
    {
        // Numbers are printed as stored, so a place or size the XML does not give shows as -1,
        // apart from a real 0.
        out += indent + kKinds[static_cast<int>(shape.kind)] + " " + std::to_string(shape.x) + "," +
               std::to_string(shape.y) + " " + std::to_string(shape.width) + "x" + std::to_string(shape.height);
        for (const std::int64_t row : shape.rowHeights)
            out += " " + std::to_string(row);
        out += "\n";
        // Members go through the same function two spaces deeper, so a group in a group shows its
        // depth in the expected text. A shape without members ends the recursion.
        Describe(shape.members, indent + "  ", out);
    }
}

// Only the exceptions are spelled out: a bare "page" was present and ordered, so any change of
// either flag breaks the comparison.
std::string Describe(const std::vector<SStoredPage>& pages)
{
    std::string out;
    for (const SStoredPage& page : pages)
    {
        out += std::string("page") + (page.present ? "" : " absent") + (page.ordered ? "" : " unordered") + "\n";
        Describe(page.shapes, "  ", out);
    }
    return out;
}
}  // namespace

TEST(LOStoredShapesTest, AnOpenDocumentsPagesGiveTheirShapesInOrderWithTheirStoredSizes)
{
    // Heights come in hundredths of a millimetre: 0.5cm is 500, and 12pt is 12 * 2540 / 72 =
    // 423.3, stored as 423. A minimum height counts like a fixed one.
    const std::string styles = RowStyle("ro1", "style:row-height=\"0.5cm\"") +
                               RowStyle("ro2", "style:min-row-height=\"12pt\"") +
                               RowStyle("ro3", "style:row-height=\"0.25in\"");
    // Five rows come out of this: ro1 gives 500, ro2 repeated twice gives 423 423, and the row
    // without a style and the one naming an unknown style give 0 each. The rows inside
    // table:table-rows count in sequence with those outside it, and the frame around the table
    // supplies place and size.
    const std::string table =
        "<draw:frame svg:x=\"1cm\" svg:y=\"2cm\" svg:width=\"12cm\" svg:height=\"1cm\"><table:table>"
        "<table:table-column/><table:table-row table:style-name=\"ro1\"><table:table-cell/></table:table-row>"
        "<table:table-rows><table:table-row table:style-name=\"ro2\" table:number-rows-repeated=\"2\"/>"
        "</table:table-rows><table:table-row/><table:table-row table:style-name=\"nowhere\"/></table:table>"
        "</draw:frame>";
    // The paragraph and the enhanced geometry inside belong to the shape and must not be listed as
    // shapes or members. 16mm gives x 1600.
    const std::string custom =
        "<draw:custom-shape svg:x=\"16mm\" svg:y=\"10cm\" svg:width=\"8cm\" svg:height=\"1cm\"><text:p>A</text:p>"
        "<draw:enhanced-geometry draw:type=\"round-rectangle\"/></draw:custom-shape>";
    const struct
    {
        const char* name;
        std::string pages;
        std::string pagesSeen;
        // One line for each page even where it has no notes, so the notes page at an index belongs
        // to the page at that index.
        std::string notesSeen;
    } kCases[] = {
        {"a table's rows by their styles, repeated rows each, a row of no height 0",
         "<draw:page>" + table + "</draw:page>", "page\n  table 1000,2000 12000x1000 500 423 423 0 0\n",
         "page absent\n"},
        {"custom shapes, a hyperlinked one, groups in groups, a text box, pages in order",
         "<draw:page>" + custom +
             "<draw:a><d:custom-shape svg:width=\"1in\" svg:height=\"1pt\"/></draw:a>"
             "</draw:page><draw:page><draw:g><draw:frame svg:width=\"2cm\" svg:height=\"1cm\"><draw:text-box/>"
             "</draw:frame><draw:g>" +
             table + "<draw:rect/></draw:g></draw:g></draw:page>",
         "page\n  custom 1600,10000 8000x1000\n  custom -1,-1 2540x35\npage\n  group -1,-1 -1x-1\n"
         "    other -1,-1 2000x1000\n    group -1,-1 -1x-1\n      table 1000,2000 12000x1000 500 423 423 0 0\n"
         "      other -1,-1 -1x-1\n",
         "page absent\npage absent\n"},
        {"a notes page's shapes apart from its page's",
         "<draw:page>" + custom +
             "<presentation:notes><draw:page-thumbnail/><draw:frame svg:width=\"17cm\" "
             "svg:height=\"3cm\"><draw:text-box/></draw:frame></presentation:notes></draw:page>",
         "page\n  custom 1600,10000 8000x1000\n", "page\n  other -1,-1 -1x-1\n  other -1,-1 17000x3000\n"},
        {"a place given by a transformation is none, a drawing order marks the page",
         "<draw:page><draw:custom-shape draw:transform=\"rotate (0.5) translate (1cm 1cm)\" svg:x=\"1cm\" "
         "svg:y=\"1cm\" svg:width=\"1cm\" svg:height=\"1cm\"/><draw:rect draw:z-index=\"0\"/></draw:page>",
         "page unordered\n  custom -1,-1 1000x1000\n  other -1,-1 -1x-1\n", "page absent\n"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new reader for each case, since pages and row styles stay in the object from one read
        // to the next.
        LOStoredShapes stored;
        stored.ReadOpenDocument(Pieces(Content(styles, c.pages)));
        EXPECT_EQ(c.pagesSeen, Describe(stored.Pages()));
        EXPECT_EQ(c.notesSeen, Describe(stored.NotesPages()));
    }
}

TEST(LOStoredShapesTest, AStylesStreamsRowStylesServeTheContentAndItsOwnShapesAreNoPage)
{
    LOStoredShapes stored;
    // Read first, on the same object as the content below, because its row styles must already be
    // known when the table's row is met. The master page's custom shape is there to show that it
    // adds no page.
    stored.ReadOpenDocument(
        Pieces("<?xml version=\"1.0\"?><office:document-styles" + kOdf + "><office:styles>" +
               RowStyle("Tall", "style:row-height=\"3cm\"") +
               "</office:styles><office:master-styles><style:master-page>"
               "<draw:custom-shape svg:width=\"1cm\" svg:height=\"1cm\"/></style:master-page></office:master-styles>"
               "</office:document-styles>"));
    // The content brings no styles of its own, so the 3000 expected for the row can only come from
    // "Tall" in the styles stream. The frame gives no place or size and stays at -1.
    stored.ReadOpenDocument(Pieces(Content("",
                                           "<draw:page><draw:frame><table:table><table:table-row "
                                           "table:style-name=\"Tall\"/></table:table></draw:frame></draw:page>")));
    EXPECT_EQ("page\n  table -1,-1 -1x-1 3000\n", Describe(stored.Pages()));
}

TEST(LOStoredShapesTest, APowerPointFilesSlidesComeInThePresentationsOrderWithTheirShapesSizes)
{
    const std::string pml =
        " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
        " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
    // The order is that of the list, not of the numeric ids: 257 stands before 256 and comes
    // first. Each element has both id and r:id, and only the one in the relationships namespace
    // names the slide's part.
    EXPECT_EQ((std::vector<std::string>{"rId7", "rId2"}),
              LOStoredShapes::ReadSlideOrder(Pieces("<p:presentation" + pml +
                                                    "><p:sldIdLst><p:sldId id=\"257\" "
                                                    "r:id=\"rId7\"/><p:sldId id=\"256\" r:id=\"rId2\"/>"
                                                    "</p:sldIdLst></p:presentation>")));
    const auto targets = LOStoredShapes::ReadRelationships(
        Pieces("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId2\" Type=\"t\" Target=\"slides/slide1.xml\"/></Relationships>"));
    // The size is asserted first because at() throws on a missing key. The target is kept as
    // written, relative to its package part.
    ASSERT_EQ(1u, targets.size());
    EXPECT_EQ("slides/slide1.xml", targets.at("rId2"));

    LOStoredShapes stored;
    // Lengths here are in EMU, 360 to a hundredth of a millimetre: 360000 gives 1000 and 4320000
    // gives 12000. A group and its members show -1 although offsets are written for them, and the
    // tree's own properties make no shape. The a:ext with a uri in the extension list must not
    // disturb the size 2x3 read before it. Choice and Fallback describe one shape twice, so a
    // single "any" is expected for both.
    stored.ReadSlide(
        Pieces("<p:sld" + pml +
               "><p:cSld><p:spTree><p:nvGrpSpPr/><p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/></a:xfrm>"
               "</p:grpSpPr><p:graphicFrame><p:xfrm><a:off x=\"360000\" y=\"720000\"/><a:ext cx=\"4320000\" "
               "cy=\"360000\"/></p:xfrm><a:graphic><a:graphicData><a:tbl><a:tr h=\"180000\"><a:tc/></a:tr><a:tr "
               "h=\"180180\"/></a:tbl></a:graphicData></a:graphic></p:graphicFrame><p:grpSp><p:grpSpPr><a:xfrm>"
               "<a:off x=\"1\" y=\"1\"/></a:xfrm></p:grpSpPr><p:graphicFrame><p:xfrm><a:off x=\"9\" y=\"9\"/></p:xfrm>"
               "<a:graphic><a:graphicData><a:tbl><a:tr h=\"3600\"/></a:tbl></a:graphicData></a:graphic>"
               "</p:graphicFrame><p:pic/></p:grpSp><p:sp><p:spPr><a:xfrm><a:off x=\"0\" y=\"360\"/><a:ext cx=\"720\" "
               "cy=\"1080\"/></a:xfrm><a:extLst><a:ext uri=\"{x}\"/></a:extLst></p:spPr></p:sp><mc:AlternateContent>"
               "<mc:Choice><p:sp/></mc:Choice><mc:Fallback><p:sp/></mc:Fallback></mc:AlternateContent></p:spTree>"
               "</p:cSld></p:sld>"));
    // A slide that cannot be parsed still takes its place as an absent page, so the slides after
    // it would keep their indexes.
    stored.ReadSlide(Pieces("<p:sld" + pml + "><<<"));
    EXPECT_EQ(
        "page\n  table 1000,2000 12000x1000\n  group -1,-1 -1x-1\n    table -1,-1 -1x-1\n"
        "    any -1,-1 -1x-1\n  any 0,1 2x3\n  any -1,-1 -1x-1\npage absent\n",
        Describe(stored.Pages()));
    EXPECT_EQ("page absent\npage absent\n", Describe(stored.NotesPages()));
}

TEST(LOStoredShapesTest, ABrokenOrEndlessStreamKeepsWhatCameBeforeWithinTheCaps)
{
    LOStoredShapes broken;
    const std::string whole =
        Content("", "<draw:page><draw:custom-shape svg:width=\"1cm\" svg:height=\"2cm\"/></draw:page><draw:page/>");
    // Cut before the first page is closed, then followed by bytes that are not XML. The shape was
    // complete by then, so it must survive the parse error.
    broken.ReadOpenDocument(Pieces(whole.substr(0, whole.find("</draw:page>")) + "<<<"));
    ASSERT_FALSE(broken.Pages().empty());
    EXPECT_EQ(1u, broken.Pages()[0].shapes.size());

    // A billion repeated rows and far more shapes than the cap, from a stream that never ends.
    LOStoredShapes endless;
    const std::string head = "<?xml version=\"1.0\"?><office:document-content" + kOdf +
                             "><office:body><office:presentation><draw:page><draw:frame><table:table>"
                             "<table:table-row table:number-rows-repeated=\"1000000000\"/></table:table></draw:frame>";
    // This source always fills the whole buffer and never reports an end, so only the reader's own
    // caps can stop the read. Without them the test would hang rather than fail.
    endless.ReadOpenDocument(
        [&, at = size_t{0}](char* buffer, int size) mutable
        {
            static const std::string kShape = "<draw:rect/>";
            // The position counts over all calls. After the head, the remainder by the shape's 12
            // bytes repeats <draw:rect/> without a gap, even where a buffer ends inside a tag.
            for (int i = 0; i < size; ++i, ++at)
                buffer[i] = at < head.size() ? head[at] : kShape[(at - head.size()) % kShape.size()];
            return size;
        });
    ASSERT_EQ(1u, endless.Pages().size());
    EXPECT_FALSE(endless.Pages()[0].ordered) << "a page cut at a cap is no whole record";
    EXPECT_EQ(LOStoredShapes::kMaxRows, endless.Pages()[0].shapes[0].rowHeights.size());
    // The table is shape 0 and counts towards the cap, so the rectangles fill the rest.
    EXPECT_EQ(LOStoredShapes::kMaxShapes, endless.Pages()[0].shapes.size());
}

TEST(LOStoredShapesTest, LengthsInEveryUnitComeInHundredthsOfAMillimetre)
{
    // 72pt, 6pc and 96px are all one inch, hence 2540. Zero is a valid length, so failure needs a
    // value of its own, -1: for a negative length, a missing or unknown unit, a missing number,
    // one too large for a double such as 1e400, and "nan", which a number parser may accept.
    const struct
    {
        const char* text;
        std::int64_t expected;
    } kCases[] = {{"0.5cm", 500}, {"5mm", 500},      {"1in", 2540}, {"72pt", 2540},  {"6pc", 2540},
                  {"96px", 2540}, {"3.446cm", 3446}, {"0cm", 0},    {"-1cm", -1},    {"1", -1},
                  {"cm", -1},     {"1em", -1},       {"", -1},      {"1e400cm", -1}, {"nancm", -1}};
    for (const auto& c : kCases)
        EXPECT_EQ(c.expected, LOStoredLength(c.text)) << c.text;
}
