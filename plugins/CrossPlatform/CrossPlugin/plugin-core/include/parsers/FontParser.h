#pragma once

// The document parsers: given a document file (an EPS, a PDF or an
// Illustrator file, or a file placed in a document), the fonts it declares.
//
// FontParser is the common interface; CreateParserWithFile looks at the
// file's first bytes and makes the matching parser (FontParserPDF when
// "%PDF" occurs in the first 1000 bytes, FontParserEPS for any other file of
// at least 1000 bytes). The parsers are bounded readers of untrusted files:
// only regular files are read (FStreamWrapper), no allocation is sized by a
// count read from the file, every walk that follows offsets or references
// visits each one once, and a bad file gives fewer fonts, never a hang or a
// crash. Parse never fails visibly; GetError tells a caller whether reading
// stopped early (PDF) or what Save answered (EPS).
//
// A parser object is used by one thread at a time; each operation opens and
// closes its own file.
#include <cstdint>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"

class FStreamWrapper;

class FontParser
{
public:
    enum EFileType
    {
        kFileTypeUnknown = 0,
        kFileTypePDF = 1,
        kFileTypeEPS = 2
    };

    virtual ~FontParser() = default;
    // Reads the file and keeps what it found.
    virtual void Parse() = 0;
    virtual std::uint32_t GetError() const { return m_error; }
    // Appends the parse result to records: with bWantGlyphSeal every record
    // with its identification data, else one PostScriptName-only record per
    // font.
    virtual void GetObsoleteGlyphsealData(bool bWantGlyphSeal, CFMutableArrayRef records) = 0;

    // A new parser for the file (the caller deletes it), or null when the
    // file cannot be opened (for writing too, unless readOnly) or its type
    // is unknown. pathStyle is accepted for the callers' sake; paths are
    // POSIX paths.
    static FontParser* CreateParserWithFile(CFStringRef path, bool readOnly, int pathStyle);
    static EFileType DetermineFileTypeOfFile(const std::string& path);
    // Appends (retained, the caller releases them) the paths of the files
    // that "%%DocumentFiles:" lines of the document name and that are
    // regular files, at the named place or else beside the document; a
    // name given again is not appended again, and names past
    // kMaxDocumentFileNames are not looked up.
    static void ExtractEmbeddedFilesFromFile(CFStringRef path, std::vector<CFStringRef>& files);
    // Each name costs an open or two to look up; a real document names some
    // tens of files, a catalogue a few hundred.
    static constexpr std::size_t kMaxDocumentFileNames = 1024;
    static int GetDefaultSystemPathStyle() { return 0; }

    // Parse takes at most limit bytes of the file in all (negative: no
    // limit) and keeps what it found before them; for a file a document
    // names, whose size nobody chose.
    void SetReadLimit(std::int64_t limit) { m_readLimit = limit; }
    // The bytes Parse took from files.
    std::int64_t GetBytesRead() const { return m_bytesRead; }

protected:
    std::uint32_t m_error = 0;
    std::int64_t m_readLimit = -1;
    std::int64_t m_bytesRead = 0;
};

// Opens stream on path, read-only or for reading and writing.
bool OpenFileStreamFromPath(const std::string& path, FStreamWrapper& stream, bool readOnly);

// Splits at the last backslash or else the last "/": folder (up to and
// including the separator) and file name. False, both holding the whole
// path, without a separator or when it is the last character.
bool SplitPath(const std::string& path, std::string& folder, std::string& fileName);

// Small text and number helpers of the plug-in core.
// "%ld" and "\"%ld\"" into one static buffer that the next call overwrites;
// not for two threads at once.
const char* NumToString(long value);
const char* NumToQuotedString(long value);
// value AND mask, shifted right by the trailing zero bits of mask.
std::uint32_t GetBitField(std::uint32_t value, std::uint32_t mask);
// Compares with a-z folded to A-Z; the difference of the first differing
// folded pair, 0 when equal.
int Corvanta_stricmp(const char* a, const char* b);
// Length-prefixed strings (byte 0 the length, at most 255).
int CompareStrings(const unsigned char* a, const unsigned char* b);
bool EqualString(const unsigned char* a, const unsigned char* b);
void CopyString(const unsigned char* from, unsigned char* to);
void CopyString(const unsigned char* from, char* to);
void CopyString(const char* from, unsigned char* to);
