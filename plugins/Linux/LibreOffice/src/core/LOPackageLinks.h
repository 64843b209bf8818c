#pragma once

// The graphics an OpenDocument links outside itself, read from the
// document's own XML (a package's content.xml and styles.xml, or a flat
// document's file), not from Writer's graphic objects: asking one of them
// for its graphic makes Writer load the linked file there and then, which on
// a named pipe never returns and on a large file reads it whole. The XML gives
// each linked image's reference (draw:image's xlink:href), the name of
// the frame holding it and whether soffice shows it among the frame's
// images; and every frame, in the order the XML gives them,
// with its name and whether soffice makes a graphic of it, so that a caller
// can tell Writer's graphic objects apart by their places in that order
// (LOWriterFrameMatch.h): names repeat, and Writer renames a repeated one.
//
// A document is outside input: libxml2 reads it without the network, DTDs
// or entity substitution, at most kMaxXmlBytes of each stream, kMaxLinks
// links and kMaxFrames frames in all, in one pass linear in the bytes read. A stream that is not
// well-formed gives the links read before the fault.
//
// Threads: any, one at a time per object.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct LOPackageLink
{
    std::string frameName;  // the draw:name of the draw:frame holding it, or empty
    // As written: absolute, or relative to the package as a folder
    // ("../logo.eps") or to a flat document's file ("logo.eps").
    std::string href;
    // The frame holding it (an index into Frames()), or -1 for an image in no frame.
    int frame = -1;
    // Whether soffice shows it: of a frame's images (alternatives of one
    // picture, linked or embedded) soffice keeps one and drops the others.
    bool shown = true;
};

struct LOPackageFrame
{
    std::string name;  // its draw:name, or empty
    // Its first content is an image: soffice makes a graphic object of it
    // (a text box, an object or an image standing in for an object makes none).
    bool graphic = false;
    // Inside a group (draw:g): a drawing's shape, not one of Writer's frames.
    bool inGroup = false;
};

class LOPackageLinks
{
public:
    // A catalogue places a few hundred graphics; each link costs the reader
    // at least an open of its file.
    static constexpr std::size_t kMaxLinks = 1024;
    // Frames of every kind: a long report's text boxes, objects and pictures.
    static constexpr std::size_t kMaxFrames = 100000;
    // soffice itself has read the document's XML at the opening: the cap
    // only bounds what a broken stream could feed.
    static constexpr std::int64_t kMaxXmlBytes = std::int64_t{512} << 20;

    // Fills buffer with up to size bytes of the stream; the count, 0 at its
    // end, negative on an error.
    using Source = std::function<int(char* buffer, int size)>;

    // Reads one XML stream of the document and appends its linked images;
    // in a package's stream a reference to a part of the package is an
    // embedded image, left out.
    void Read(const Source& source, bool package);
    // Reads a flat document's file: only a regular file, opened without
    // waiting (a FIFO is refused, not waited on).
    void ReadFlatFile(const std::string& path);

    const std::vector<LOPackageLink>& Links() const { return mLinks; }
    // Every frame of the streams read, in their order (at most kMaxFrames).
    const std::vector<LOPackageFrame>& Frames() const { return mFrames; }
    // Whether frames past kMaxFrames were left out: then the places of the
    // frames read no longer tell the document's objects apart.
    bool FramesCut() const { return mFramesCut; }

    // Whether a reference names a part of the package itself ("Pictures/x",
    // "./x"), which is embedded, not linked: a relative reference that does
    // not leave the package by "../" or a root, and has no scheme.
    static bool IsInsidePackage(const std::string& href);

private:
    std::vector<LOPackageLink> mLinks;
    std::vector<LOPackageFrame> mFrames;
    bool mFramesCut = false;
};
