#pragma once

// The sizes a presentation's or drawing's own file stores for its shapes,
// read from the file's XML, not from soffice's shapes: soffice lays a
// shape's text out at the import in the faces it has then, and a table's
// rows and a shape that grows with its text keep what that gave them, so the
// document's own sizes are no longer to be had from the shapes once a face
// arrives later in the opening. Laying the text out again from these sizes
// ends where soffice ends when it has the face from the start.
//
// Each page's shapes come in document order, which is the order soffice's
// import adds them in, groups with their members; a page whose shapes say
// where they stand in the drawing order (draw:z-index, which the import
// sorts by) is marked unordered. An OpenDocument gives its pages
// (content.xml or the flat file, office:body's draw:page in order) and each
// page's notes page; a PowerPoint file one slide a part, read in the order
// its presentation lists them, without its tables' rows: soffice's import
// of such a table measures its rows its own way, which no later layout of
// soffice's gives again (its rows' heights from the file are no floor to
// lay them out from). Sizes are in 1/100 mm, soffice's unit.
//
// A document is outside input: libxml2 reads it without the network, DTDs
// or entity substitution, at most kMaxXmlBytes a stream; at most kMaxShapes
// shapes in all, kMaxRows rows in all and kMaxPages pages are kept, groups
// to kMaxDepth; one pass linear in the bytes read. A stream that is not
// well-formed gives what was read before the fault.
//
// Threads: any, one at a time per object.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct SStoredShape
{
    enum class EKind
    {
        kOther,  // any shape the file holds that is none of those below
        kTable,
        kCustom,  // a custom shape (draw:custom-shape)
        kGroup,
        kAny,  // a shape whose kind soffice chooses at the import (PowerPoint's shapes)
    };
    EKind kind = EKind::kOther;
    // The stored size and place, or -1 where the file gives none (a place
    // given through a transformation is none).
    std::int64_t x = -1;
    std::int64_t y = -1;
    std::int64_t width = -1;
    std::int64_t height = -1;
    // An OpenDocument table's rows: each row's stored height, 0 where none is stored.
    std::vector<std::int64_t> rowHeights;
    std::vector<SStoredShape> members;  // a group's
};

struct SStoredPage
{
    bool present = false;  // the file holds this page (a notes page may be absent)
    bool ordered = true;   // false: the shapes name their drawing order
    std::vector<SStoredShape> shapes;
};

class LOStoredShapes
{
public:
    static constexpr std::int64_t kMaxXmlBytes = std::int64_t{512} << 20;
    // As many as soffice's re-layout visits (LODrawTextLayout).
    static constexpr std::size_t kMaxShapes = 100000;
    static constexpr std::size_t kMaxRows = 100000;
    static constexpr std::size_t kMaxPages = 10000;
    static constexpr int kMaxDepth = 16;

    // Fills buffer with up to size bytes of the stream; the count, 0 at its
    // end, negative on an error.
    using Source = std::function<int(char* buffer, int size)>;

    // Reads an OpenDocument's styles.xml (its common row styles) and then
    // its content.xml, or a flat document's one stream.
    void ReadOpenDocument(const Source& source);
    // Reads a flat document's file: only a regular file, opened without
    // waiting (a FIFO is refused, not waited on).
    void ReadFlatFile(const std::string& path);

    // A PowerPoint presentation's ppt/presentation.xml: the relationship
    // ids of its slides, in the presentation's order.
    static std::vector<std::string> ReadSlideOrder(const Source& source);
    // A part's relationships (ppt/_rels/presentation.xml.rels): each id's target.
    static std::map<std::string, std::string> ReadRelationships(const Source& source);
    // Reads one slide (ppt/slides/slideN.xml) as the next page.
    void ReadSlide(const Source& source);

    const std::vector<SStoredPage>& Pages() const { return mPages; }
    // Page by page, each page's notes page (absent where the file has none).
    const std::vector<SStoredPage>& NotesPages() const { return mNotes; }

private:
    std::vector<SStoredPage> mPages;
    std::vector<SStoredPage> mNotes;
    // Row styles by name: their stored height.
    std::map<std::string, std::int64_t> mRowStyles;
    std::size_t mShapes = 0;
    std::size_t mRows = 0;
};

// An OpenDocument length ("0.5cm", "5mm", "0.2in", "14pt", "1pc", "3px")
// in 1/100 mm, or -1 for none.
std::int64_t LOStoredLength(const std::string& text);
