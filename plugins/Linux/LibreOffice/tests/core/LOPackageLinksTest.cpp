// The linked images an OpenDocument's own XML gives: the references that
// leave the package, with their frames' names, whatever prefixes the XML
// binds; the embedded ones left out; a broken or endless stream bounded.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "LOPackageLinks.h"

namespace
{
// Begins with a space so that it can follow a tag's name directly. The URIs identify the elements;
// the prefixes are free, as a case below shows by binding others.
const std::string kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

// Wraps the body in the smallest text document. The body goes in as it is, so it has to be
// well-formed by itself.
std::string Content(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content" + kNamespaces +
           "><office:body><office:text>" + body + "</office:text></office:body></office:document-content>";
}

// A paragraph with one frame and one image. Name and reference are pasted in unescaped, so they
// must hold no quote, ampersand or angle bracket.
std::string Frame(const std::string& name, const std::string& href)
{
    return "<text:p><draw:frame draw:name=\"" + name + "\"><draw:image xlink:href=\"" + href +
           "\" xlink:type=\"simple\"/></draw:frame></text:p>";
}

// The document cut after its first paragraph, and bytes no XML allows.
std::string Broken(const std::string& xml)
{
    // The closing tag is 9 characters long, so the cut falls right behind it and the first
    // paragraph stays whole. The text must contain such a tag. The "<<<" then makes the parser
    // fail after a complete link has been read.
    return xml.substr(0, xml.find("</text:p>") + 9) + "<<<";
}

// The stream's bytes in pieces of at most 7, as a stream hands them out.
LOPackageLinks::Source Pieces(const std::string& bytes)
{
    // The lambda owns a copy of the bytes and its own position, hence mutable. At the end it
    // returns 0, which tells the reader that the stream is over.
    return [bytes, at = size_t{0}](char* buffer, int size) mutable
    {
        // Seven bytes are fewer than most tags here, so names and references get split between
        // reads and the reader has to carry its state across them. The remaining size is one of
        // the limits, so the position cannot pass the end.
        const size_t n = std::min({bytes.size() - at, size_t{7}, static_cast<size_t>(size)});
        std::copy_n(bytes.data() + at, n, buffer);
        at += n;
        return static_cast<int>(n);
    };
}

// Runs one stream through a fresh reader and keeps each link's frame name and reference, in the
// order found, so that the cases can compare plain pairs.
std::vector<std::pair<std::string, std::string>> Read(const std::string& xml, bool package)
{
    LOPackageLinks links;
    links.Read(Pieces(xml), package);
    std::vector<std::pair<std::string, std::string>> found;
    for (const LOPackageLink& link : links.Links())
        found.emplace_back(link.frameName, link.href);
    return found;
}

using Links = std::vector<std::pair<std::string, std::string>>;
}  // namespace

TEST(LOPackageLinks, GivesTheReferencesThatLeaveThePackageWithTheirFramesNames)
{
    const struct
    {
        const char* name;
        std::string xml;
        // Decides what a plain relative reference means. In a package "Pictures/1.png" is a part
        // inside it and is left out; in a flat document "logo.eps" is a file beside it and is
        // reported.
        bool package;
        Links expected;
    } kCases[] = {
        {"beside the document, absolute, and embedded parts",
         Content(Frame("logo", "../logo.eps") + Frame("fifo", "file:///tmp/pipe") + Frame("photo", "Pictures/1.png") +
                 Frame("here", "./Pictures/2.png") + Frame("root", "/srv/art.eps")),
         true,
         {{"logo", "../logo.eps"}, {"fifo", "file:///tmp/pipe"}, {"root", "/srv/art.eps"}}},
        {"a flat document's relative reference is beside it",
         Content(Frame("logo", "logo.eps") + Frame("same", "#inside")),
         false,
         {{"logo", "logo.eps"}}},
        {"other prefixes for the same namespaces, and an image of another namespace",
         "<d:document xmlns:d=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
         "xmlns:l=\"http://www.w3.org/1999/xlink\" xmlns:x=\"urn:example\"><d:frame d:name=\"f\"><x:image "
         "l:href=\"../other.eps\"/><d:image l:href=\"../art.eps\"/></d:frame></d:document>",
         true,
         {{"f", "../art.eps"}}},
        {"a frame in a text box of a frame, then an image after both",
         Content("<draw:frame draw:name=\"outer\"><draw:text-box>" + Frame("inner", "../in.eps") +
                 "</draw:text-box></draw:frame><text:p><draw:image xlink:href=\"../loose.eps\"/></text:p>"),
         true,
         {{"inner", "../in.eps"}, {"", "../loose.eps"}}},
        {"a stream broken after one link",
         Broken(Content(Frame("first", "../first.eps") + Frame("next", "../n.eps"))),
         true,
         {{"first", "../first.eps"}}},
    };
    // In the nested case the loose image comes after both frames have closed, so its name has to
    // be empty: the reader must go back to the enclosing frame at each closing tag and to none at
    // the last. In the broken case the link found before the error is kept.
    for (const auto& c : kCases)
        EXPECT_EQ(c.expected, Read(c.xml, c.package)) << c.name;
}

TEST(LOPackageLinks, GivesEveryFrameInOrderWithWhatItHoldsAndEachLinksFrame)
{
    // Has a frame named "Pic" as well. Names repeat across and within the streams, so a name
    // cannot tell which frame a link belongs to; the index can.
    const std::string styles = Content(Frame("Pic", "../header.eps"));
    const std::string content = Content(
        // A text box holding a frame of its name, an object standing in an
        // image, a frame whose title comes before its image, a group's
        // picture, an empty frame, then an embedded picture.
        "<draw:frame draw:name=\"Pic\"><draw:text-box>" + Frame("Pic", "../inner.eps") +
        "</draw:text-box></draw:frame><draw:frame draw:name=\"Chart\"><draw:object xlink:href=\"./Object 1\"/>"
        "<draw:image xlink:href=\"../replacement.png\"/></draw:frame><draw:frame><svg:title "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\">T</svg:title><draw:image "
        "xlink:href=\"../titled.eps\"/></draw:frame><draw:g>" +
        Frame("Pic", "../grouped.eps") + "</draw:g><draw:frame draw:name=\"empty\"/>" +
        Frame("Photo", "Pictures/1.png"));
    // One reader takes both streams, and its frame numbers run on: the frame in the styles is 0
    // and the first in the content is 1.
    LOPackageLinks links;
    links.Read(Pieces(styles), true);
    links.Read(Pieces(content), true);
    std::vector<std::string> frames;
    // Folds each frame into one string. A frame without a name that holds a picture therefore
    // comes out as " graphic", with a leading space.
    for (const LOPackageFrame& frame : links.Frames())
        frames.push_back(frame.name + (frame.graphic ? " graphic" : "") + (frame.inGroup ? " grouped" : ""));
    // A frame is entered when it opens, so the outer "Pic" stands before the one within it. The
    // outer one holds a text box and "Chart" an object, so neither is graphic, although an image
    // stands inside "Chart". The title before the image does not keep the unnamed frame from being
    // graphic.
    EXPECT_EQ((std::vector<std::string>{"Pic graphic", "Pic", "Pic graphic", "Chart", " graphic", "Pic graphic grouped",
                                        "empty", "Photo graphic"}),
              frames);
    std::vector<std::pair<std::string, int>> held;
    for (const LOPackageLink& link : links.Links())
        held.emplace_back(link.href, link.frame);
    // The number is the frame's place in the list above. "../inner.eps" belongs to 2, the nearest
    // frame, and not to the outer 1. Frames 1, 6 and 7 have no entry: a text box, an empty frame
    // and an embedded picture give no link of their own.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"../header.eps", 0},
                                                        {"../inner.eps", 2},
                                                        {"../replacement.png", 3},
                                                        {"../titled.eps", 4},
                                                        {"../grouped.eps", 5}}),
              held);
    EXPECT_FALSE(links.FramesCut());
}

// A frame's images are alternatives of one picture: soffice shows one, the
// first of the highest rank by its ending, or the last when none ranks.
TEST(LOPackageLinks, TellsWhichOfAFramesImagesSofficeShows)
{
    // Puts the images into a single frame in the order given, since that order decides between
    // images of equal rank and between unranked ones.
    const auto images = [](const std::vector<std::string>& hrefs)
    {
        std::string xml = "<text:p><draw:frame draw:name=\"f\">";
        for (const std::string& href : hrefs)
            xml += "<draw:image xlink:href=\"" + href + "\"/>";
        return xml + "</draw:frame></text:p>";
    };
    const struct
    {
        const char* name;
        std::vector<std::string> hrefs;
        // Lists links alone. When an embedded picture wins, as Pictures/a.svg does over ../b.png,
        // the list is empty.
        std::vector<std::string> shown;  // the links soffice shows
    } kCases[] = {
        {"two of one rank: the first", {"../a.png", "../b.png"}, {"../a.png"}},
        {"a vector picture over a bitmap after it", {"../a.png", "../b.svg"}, {"../b.svg"}},
        {"each rank over the one below", {"../a.bmp", "../b.gif", "../c.jpg", "../d.png", "../e.svm"}, {"../e.svm"}},
        {"the highest among vectors", {"../a.pdf", "../b.eps", "../c.emf", "../d.wmf"}, {"../a.pdf"}},
        {"a linked picture over its embedded replacement", {"../a.eps", "Pictures/r.png"}, {"../a.eps"}},
        {"an embedded picture over a linked one", {"Pictures/a.svg", "../b.png"}, {}},
        {"none ranked: the last", {"../a.jpeg", "../b.PNG", "../c.tif"}, {"../c.tif"}},
        {"a ranked one over unranked ones after it", {"../a.bmp", "../b.jpeg"}, {"../a.bmp"}},
    };
    // Endings are compared as they are written: ".jpeg" and ".PNG" have no rank although ".jpg"
    // and ".png" do. With "../c.tif" unranked too, the last of those three is shown.
    for (const auto& c : kCases)
    {
        LOPackageLinks links;
        // An image in no frame and another frame's beside it are shown.
        links.Read(Pieces(Content(images(c.hrefs) + Frame("g", "../g.bmp") +
                                  "<text:p><draw:image xlink:href=\"../loose.bmp\"/></text:p>")),
                   true);
        std::vector<std::string> shown;
        // The frame under test is the first in the document and so has index 0. The filter keeps
        // out the two links added after it, which are checked on their own below.
        for (const LOPackageLink& link : links.Links())
            if (link.shown && link.frame == 0)
                shown.push_back(link.href);
        EXPECT_EQ(c.shown, shown) << c.name;
        // Needed before the subtraction below: the size is unsigned, and with fewer than two links
        // "size - 2" would wrap round to a huge index.
        ASSERT_GE(links.Links().size(), 2u) << c.name;
        // Links keep the document's order, so the last two are "../g.bmp" and "../loose.bmp".
        // Neither competes with the images of the first frame, whatever rank those have.
        EXPECT_TRUE(links.Links()[links.Links().size() - 2].shown && links.Links().back().shown) << c.name;
    }
}

TEST(LOPackageLinks, ReadsAtMostItsCapOfLinksAndOfBytes)
{
    std::string body;
    // Five links more than the cap. The count has to be the cap itself: the surplus is dropped and
    // the links before it are kept.
    for (size_t i = 0; i < LOPackageLinks::kMaxLinks + 5; ++i)
        body += Frame("f" + std::to_string(i), "../a" + std::to_string(i) + ".eps");
    EXPECT_EQ(LOPackageLinks::kMaxLinks, Read(Content(body), true).size());

    // A stream that never ends is read up to the byte cap, not for ever.
    LOPackageLinks endless;
    int64_t given = 0;
    const std::string head = "<?xml version=\"1.0\"?><a>";
    endless.Read(
        [&](char* buffer, int size)
        {
            // The first call opens an element and the later ones give spaces, which are valid text
            // inside it. The parser meets no error and no end, so the byte cap is what has to stop
            // the reading.
            const std::string piece = given == 0 ? head : std::string(static_cast<size_t>(size), ' ');
            const int n = std::min(size, static_cast<int>(piece.size()));
            std::copy_n(piece.data(), n, buffer);
            given += n;
            return n;
        },
        true);
    // The 64 KiB leave room for the last read to run over the cap, as the count grows by a whole
    // buffer at a time.
    EXPECT_LE(given, LOPackageLinks::kMaxXmlBytes + 64 * 1024);
    EXPECT_TRUE(endless.Links().empty());
}

TEST(LOPackageLinks, AFlatDocumentIsReadOnlyFromARegularFileWithoutWaitingOnAPipe)
{
    const std::string folder = FmTestMakeTempFolder("package-links");
    const std::string flat = folder + "/flat.fodt";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // file is read.
    std::ofstream(flat) << Content(Frame("logo", "logo.eps"));
    const std::string fifo = folder + "/pipe.fodt";
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here. A
    // reader that waited would hang the test instead of failing it.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    // The regular file shows that the reader does work and that the zeros are refusals: its
    // "logo.eps" counts as a link because a flat document has no parts of its own. /dev/zero opens
    // without trouble but never ends, so the kind of file must be checked and not just whether it
    // opens.
    for (const std::string& path : {fifo, std::string("/dev/zero"), folder, folder + "/missing.fodt", flat})
    {
        LOPackageLinks links;
        links.ReadFlatFile(path);
        EXPECT_EQ(path == flat ? 1u : 0u, links.Links().size()) << path;
    }
}
