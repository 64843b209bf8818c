#pragma once

// FontParserEPS: the fonts an Encapsulated PostScript file (or any
// PostScript text that is not PDF, such as the text Illustrator keeps in its
// files) declares in its document structuring comments, and the program's
// identification section ("%%DocumentFontSeals: " with "%%+ " lines, one
// <FONTSEAL .../> element a line, each line ended by one CR).
//
// Parse reads the header comments and stops at "%%EndComments" unless a
// font comment came first; then it reads to the end, so trailer comments
// ("(atend)") and embedded subset fonts count. Lines longer than
// kMaxLineBytes are cut, so no line grows with the file, and names past
// kMaxFontNames are not taken.
//
// Save writes the font array as the identification section at the section
// position Parse found (an existing section's start, or "%%EndComments"),
// replacing an existing section. It writes a new file beside the old one
// (same folder and mode) and renames it over the old, so the document is
// either the old file or the new one whatever happens meanwhile; for a DOS
// EPS the preview starts after the section and the PostScript length move
// by the net change. Values that hold a double quote, CR or LF are left
// out, since they would end the element or the comment line.
#include <cstdint>
#include <string>

#include "FStreamWrapper.h"
#include "FontParser.h"
#include "ParserRecords.h"

class FontParserEPS : public FontParser
{
public:
    explicit FontParserEPS(const std::string& path);
    ~FontParserEPS() override;

    void Parse() override;
    void GetObsoleteGlyphsealData(bool bWantGlyphSeal, CFMutableArrayRef records) override;
    // 0 when written (and for an empty array or a file that cannot be
    // opened for writing); -1 when nothing could be written: no section
    // position, or the folder takes no new file, or a write failed. Stored
    // as the error code.
    virtual std::uint32_t Save();

    void RemoveFontWithPostScriptName(CFStringRef name);

    // What Parse found, for the callers that write.
    CFArrayRef GetFontArray() const { return m_fontArray; }
    std::int32_t GetSectionPosition() const { return m_sectionPosition; }

    // The longest line kept; longer lines are cut (DSC lines are at most 255
    // characters, so nothing real is lost).
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    // The most font names taken from one file; each name is checked against
    // those before it, so this also bounds the work of a file of endless
    // "%%+" lines.
    static constexpr std::size_t kMaxFontNames = ParserRecords::kMaxDocumentFonts;

private:
    std::int64_t LocatePostScriptSource();
    bool ReadNextLine(std::string& line, std::int64_t& lineStart);
    bool ReadPSCommentDocumentFonts(std::string& line, std::int64_t& lineStart, std::size_t at, const char* marker);
    bool ReadPSCommentDocumentResources(std::string& line, std::int64_t& lineStart, std::size_t at, const char* marker);
    bool ReadPSCommentEmbedFont(std::string& line, std::int64_t& lineStart, std::size_t at, bool more);
    bool ReadPSCommentDocumentFontSeals(std::string& line, std::int64_t& lineStart);
    void RegisterFont(const std::string& name);
    void RegisterFontWithGlyphSeal(const std::string& text);
    std::string WriteFontRecordsToBuffer() const;
    std::int32_t WriteReplacingSection(const std::string& section);

    // Counts a name read; false once kMaxFontNames were.
    bool TakeFontName();

    std::string m_path;
    CFMutableArrayRef m_fontArray = nullptr;
    std::size_t m_fontNamesRead = 0;
    std::int32_t m_sectionPosition = 0;
    // End of the identification section that starts at m_sectionPosition
    // (equal to it when there is none there yet).
    std::int64_t m_sectionEnd = 0;
    FStreamWrapper m_stream;
    unsigned char m_header[32] = {};
};

// The attribute name of a record key in the identification section, or
// null for a key that has none.
const char* OutputKeyForGlyphSealKey(CFStringRef key);
