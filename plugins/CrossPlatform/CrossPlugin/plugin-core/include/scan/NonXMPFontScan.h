#pragma once

// Font names outside XMP: Adobe documents name their fonts in structures the
// hosts write into their bytes (Illustrator font dictionaries, Photoshop
// text-engine font sets, After Effects font tables). These are found by
// plain byte-pattern scanning of the whole file, without parsing its format.
//
// A pattern set is an outer begin and end pair holding a middle pattern; a
// name runs from after the middle pattern (or after the name prefix, when it
// occurs there) to the inner end pattern. A pattern right after a backslash
// is escaped and does not match. The first pass applies the sets of the
// file's extension (compared ignoring case); when it finds nothing, a second
// pass applies all four.
//
// Only regular files are read (a FIFO or a device gives no names), forward
// in blocks (NonXMPByteWindow), each set in one pass: memory holds a few
// blocks and the longest range a scan has open. A file that does not read
// to its end, or a range too large to hold, gives no names. The work is a
// few linear byte searches per set. No state; any thread.
#include <cstddef>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"

namespace NonXMPByteSearch
{
// The first match of needle in haystack, or null; with a non-zero escape,
// a match right after that byte (inside the haystack) does not count. Null
// for any null or zero argument.
const unsigned char* memmem(const unsigned char* haystack, std::size_t length, const unsigned char* needle,
                            std::size_t needleLength, unsigned char escapeByte);

// The bytes of a file and where the searches are.
struct SBytes
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// True with *offset moved to the match when pattern occurs within
// rangeLength bytes from *offset (escape byte backslash); false and
// *offset unchanged otherwise, or when *offset is not inside the bytes.
bool FindPatternInByteVectorRange(const SBytes& bytes, std::size_t* offset, std::size_t rangeLength,
                                  const std::string& pattern);
bool FindPatternInByteVector(const SBytes& bytes, std::size_t* offset, const std::string& pattern);
// The begin pattern from startOffset, then the end pattern after it.
bool FindBeginningAndEndingPatterns(const SBytes& bytes, std::size_t startOffset, const std::string& beginPattern,
                                    const std::string& endPattern, std::size_t* beginOffset, std::size_t* endOffset);
}  // namespace NonXMPByteSearch

class NonXMPFontScan
{
public:
    NonXMPFontScan() = delete;

    // Pairs (begin, end) between start and stop, appended to offsets as two
    // entries each; true when at least one was recorded.
    static bool FindPatternsBetweenOffsets(const NonXMPByteSearch::SBytes& bytes, std::size_t start, std::size_t stop,
                                           const std::string& beginPattern, const std::string& endPattern,
                                           std::vector<std::size_t>& offsets);
    // Only pairs holding the middle pattern, recorded from that pattern on.
    static bool FindPatternsBetweenOffsets(const NonXMPByteSearch::SBytes& bytes, std::size_t start, std::size_t stop,
                                           const std::string& beginPattern, const std::string& middlePattern,
                                           const std::string& endPattern, std::vector<std::size_t>& offsets);
    // Appends the UTF-8 names one pattern set finds.
    static void GetFontNamesFromByteVector(const NonXMPByteSearch::SBytes& bytes, const std::string& outerBegin,
                                           const std::string& middle, const std::string& namePrefix,
                                           const std::string& innerEnd, const std::string& outerEnd,
                                           std::vector<std::string>& names);
    static void GetFontNamesFromNonXMPSectionOfAdobeDocument(const std::string& filePath,
                                                             std::vector<std::string>& names);
    // A new array (the caller releases it) of PostScriptName-only records,
    // one per name found; empty when none.
    static CFMutableArrayRef CreateFontArrayFromNonXMPSectionOfAdobeDocument(const std::string& filePath);
    // The text after the last "." of the path (with the dot when extension
    // starts with one) equals extension, ignoring ASCII case.
    static bool FileExtensionIs(const std::string& path, const std::string& extension);
};
