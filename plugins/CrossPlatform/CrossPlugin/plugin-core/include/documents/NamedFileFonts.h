#pragma once

// NamedFileFonts: the fonts of the files one document names (the files an
// SVG or XCF lists in "%%DocumentFiles:" lines, the graphics a LibreOffice
// document links), the one place the host adapters hand those files to.
//
// Such a file is chosen by whoever made the document, not by the user, and
// may be a multi-gigabyte image or the same file named a thousand times, so
// it is read only as far as its font data needs:
// - each file once per document: the same path, or another path to the
//   same file (device and inode), is left after its first mention;
// - its first bytes decide its format; only PostScript (EPS, also DOS EPS)
//   and PDF carry fonts, anything else is left after those bytes;
// - the XMP packet (for the formats that carry one) is looked for in the
//   file's head and only the packet is handed to exempi; the document
//   parser is then bounded by a read limit, so an EPS gives its header and
//   comments, not its binary body;
// - past kMaxFiles files or kMaxBytes bytes in all the document's further
//   files are left, and the trace log says so.
//
// One object per document collection; one thread at a time.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "CoreFoundationLite.h"
#include "GlyphsealXMP.h"

class NamedFileFonts
{
public:
    enum class EFormat
    {
        kNone,        // not a font-bearing format: left unread
        kPostScript,  // "%!": EPS or any PostScript text
        kDOSEPS,      // the DOS EPS binary header
        kPDF          // "%PDF" within the head, as the parser factory finds it
    };

    // What the XMP packet is read for before the document parser runs.
    enum class EXmp
    {
        kNone,
        kPagedFonts,  // the paged-text "Fonts" list
        kSlug         // the program's identification records
    };

    struct SOptions
    {
        EXmp xmp = EXmp::kNone;
        // The parser's records with their identification data.
        bool wantGlyphSeal = false;
        // Records of a parse that stopped early (a damaged PDF, or one that
        // met its read limit) are dropped.
        bool onlyCompleteParses = true;
    };

    // Real documents place tens of files, a catalogue a few hundred; each
    // costs at least an open and a first-bytes read.
    static constexpr std::size_t kMaxFiles = 256;
    // Distinct path texts looked at: aliases of files already read ("./a",
    // "a") cost an open each, so they are bounded too, well above kMaxFiles.
    static constexpr std::size_t kMaxPaths = 4 * kMaxFiles;
    // All bytes read of one document's named files. An EPS's comments and an
    // XMP packet are some KiB to a few MiB; this keeps a document that names
    // large files within well under a second of reading.
    static constexpr std::int64_t kMaxBytes = std::int64_t{64} << 20;
    // Bytes read of one file by each of its readers (packet search, parser):
    // one file cannot take the whole document's share.
    static constexpr std::int64_t kMaxBytesPerFile = std::int64_t{16} << 20;
    // The longest XMP packet handed to exempi.
    static constexpr std::int64_t kMaxPacketBytes = static_cast<std::int64_t>(kMaxXMPPacketBytes);
    // The head that decides the format: the parser factory looks for "%PDF"
    // in the first 1000 bytes.
    static constexpr std::int64_t kProbeBytes = 1024;

    explicit NamedFileFonts(const SOptions& options);
    NamedFileFonts(const NamedFileFonts&) = delete;
    NamedFileFonts& operator=(const NamedFileFonts&) = delete;

    // Appends the fonts of the file at path to found (an existing mutable
    // array): the XMP records asked for when there are any, else the
    // parser's. False when the file was not read: named before, not a
    // regular file, not a font-bearing format, or past the caps.
    bool Read(const std::string& path, CFMutableArrayRef found);

    // The format the first bytes of a file give.
    static EFormat FormatOf(const unsigned char* head, std::size_t length);

    // Bytes read so far of the document's named files, and files read.
    std::int64_t BytesRead() const { return m_bytesRead; }
    std::size_t FilesRead() const { return m_filesRead; }

private:
    // The packet searched for in the file's head, within limit bytes; empty
    // when there is none (or it does not end within kMaxPacketBytes).
    std::string FindXmpPacket(const std::string& path, std::int64_t limit);
    bool ReadXmp(const std::string& packet, CFMutableArrayRef found) const;
    void Parse(const std::string& path, EFormat format, std::int64_t limit, CFMutableArrayRef found);
    // What the caps still allow one reader of one file.
    std::int64_t Allowance() const;

    SOptions m_options;
    std::set<std::string> m_paths;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_files;
    std::int64_t m_bytesRead = 0;
    std::size_t m_filesRead = 0;
    bool m_toldCaps = false;
};
