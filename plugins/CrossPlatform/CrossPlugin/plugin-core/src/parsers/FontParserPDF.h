#pragma once

// FontParserPDF: the fonts of a PDF file, Illustrator documents saved with
// PDF compatibility included. A small sequential scanner, not a PDF reader:
// classic cross-reference tables, the trailer, the catalog, the page tree,
// page resources and font dictionaries; for each font dictionary its base
// font name and its raw text, from which the program's "/FontIdentifier"
// dictionary is read on request. Illustrator's private data is inflated
// into a temporary file and read by the EPS parser; the font list of the
// document's XMP metadata stream is read too. Cross-reference streams,
// object streams, encryption and filters other than Flate are out of scope.
//
// Bounded on hostile files: each cross-reference offset is read once (a
// /Prev chain cannot loop), a resource object is entered once per walk and
// no deeper than kMaxResourceDepth, a page is listed once (a kid cycle
// cannot grow the page list up to /Count), /Private objects are entered
// once, tokens are at most kMaxTokenBytes, a font dictionary's raw text at
// most kMaxFontDictionaryBytes, and the inflated Illustrator data stops at
// an inflate limit (kDefaultInflateLimit unless the caller names another).
// The inflated data goes to an unnamed temporary file that never outlives
// the call, nor the process.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FStreamWrapper.h"
#include "FontParser.h"

class FontParserPDF : public FontParser
{
public:
    // Illustrator's data is the artwork as PostScript with the font comments
    // at its head: a few MiB in real files, a large drawing some tens. Past
    // this the scan gives up on it (the pages' fonts still count) rather than
    // write a decompression bomb to the temporary folder at each open.
    static constexpr std::uint64_t kDefaultInflateLimit = 32ULL << 20;
    static constexpr std::size_t kMaxTokenBytes = 256;
    // Far above any real font dictionary (a few hundred bytes).
    static constexpr std::int64_t kMaxFontDictionaryBytes = 64 * 1024;
    // Resources nest a level or two in real files.
    static constexpr int kMaxResourceDepth = 32;

    explicit FontParserPDF(const std::string& path, std::uint64_t inflateLimit = kDefaultInflateLimit);
    ~FontParserPDF() override;

    void Parse() override;
    void GetObsoleteGlyphsealData(bool bWantGlyphSeal, CFMutableArrayRef records) override;
    // True when no identification dictionary may be written into the file:
    // it is encrypted or PDF/X.
    bool IsUnsluggableDocument();

    struct PDFObject
    {
        std::int32_t nObjectNumber = 0;
        std::int32_t nGenerationNumber = 0;
        bool bReference = false;
    };
    struct PDFFontRecord
    {
        PDFObject object;
        std::string sFontName;
        std::string sGlyphSealDictionary;
    };

    const std::vector<PDFFontRecord>& GetFontRecords() const { return m_vFontRecords; }

    // A new record (the caller releases it) for one PDF font; with
    // bWantGlyphSeal, the keys of its "/FontIdentifier" dictionary too.
    static CFMutableDictionaryRef ConvertPDFFontToFontRecord(const PDFFontRecord& font, bool bWantGlyphSeal);
    // The value after the first occurrence of key in the raw text.
    static std::string ParseKeyFromGlyphSealBuffer(const std::string& text, const char* key);
    // Strips a subset prefix and "AdobeCorpID-", turns "," into "-".
    static std::string StripPDFFontName(const std::string& name);
    // Appends the "/FontIdentifier" dictionary of record to font's raw text.
    static void ConvertFontRecordToPDFFont(CFDictionaryRef record, PDFFontRecord& font);
    // One cross-reference line of an object in use (20 bytes).
    static std::string CreateXRefEntry(std::int32_t offset, std::int32_t generation);
    // From index on, the count of font records whose object numbers follow
    // one by one; *firstObject the first of them.
    std::int32_t CalculateSubsection(std::size_t index, std::int32_t* firstObject) const;

private:
    struct XREFSubsection
    {
        std::int64_t nOffset = 0;
        std::int32_t nGenerationNumber = 0;
        bool bInUse = false;
    };
    struct XREFSection
    {
        std::int64_t nFirstObject = 0;
        std::vector<XREFSubsection> entries;
    };

    // Scanner.
    void ReadBlock();
    void SeekTo(std::int64_t offset);
    int ReadCharacter();
    int PeekCharacter() const;
    bool AtEnd() const { return m_blockSize == 0; }
    std::int64_t GetFilePosition() const { return m_filePosition; }
    std::int64_t GetCurrentPosition() const { return m_filePosition - m_blockSize + m_index; }
    void SkipWhitespace();
    const std::string& ProcessToken();
    const std::string& ProcessLine();
    std::int64_t GetCurrentNumber();
    static bool IsNumber(const std::string& text, std::int64_t* value);
    void ReadID();
    void SkipMediaBox();
    void SkipObject();
    bool IsBoxKey(const std::string& token) const;

    // Structure walkers.
    std::int64_t GetOffsetOfLastXRefSection();
    void ProcessXRefSection(std::int64_t offset);
    bool FindObject(const PDFObject& object);
    bool FindObjectStart(const PDFObject& object);
    void ProcessObject(std::vector<PDFObject>* list);
    void ProcessCatalog();
    std::int64_t ProcessPages();
    void ProcessKids(const PDFObject& kid);
    void ProcessResources(std::set<std::int32_t>& entered, int depth);
    void ProcessFontObject();
    void ProcessFonts();
    void ProcessIllustratorData();
    void DecodeAIPrivateData(int filterType, std::int64_t streamLength);
    void ProcessFontMetadata();
    void AppendPage(const PDFObject& page);

    std::string m_path;
    std::uint64_t m_inflateLimit;
    FStreamWrapper m_stream;
    std::string m_sWork;
    unsigned char m_block[257] = {};
    std::int64_t m_blockSize = 0;
    std::int64_t m_index = 0;
    std::int64_t m_filePosition = 0;
    std::int64_t m_tokenStart = 0;

    std::int64_t m_headerOffset = 0;
    std::int64_t m_lastXRefOffset = 0;
    std::vector<XREFSection> m_sections;
    PDFObject m_catalog, m_pages, m_metadata, m_illustrator, m_encrypt;
    std::int64_t m_size = 0;
    std::vector<PDFObject> m_pageList;
    std::set<std::int32_t> m_listedPages;
    std::vector<PDFObject> m_fontObjects;
    std::vector<PDFFontRecord> m_vFontRecords;
    CFMutableArrayRef m_illustratorFonts = nullptr;
};
