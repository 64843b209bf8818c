#pragma once

// GXMLMarkupScan: one pass over the bytes of an XML text that measures its
// markup before libxml2 builds any of it.
//
// libxml2 (2.9) checks the attributes of a start tag pairwise for
// duplicates, so one element with 200,000 attributes costs minutes, and it
// keeps every distinct name in a dictionary whose look-ups slow down as it
// grows, so 700,000 distinct element names cost seconds. A reader of a wire
// format knows how many attributes, how deep a nesting and which names its
// documents have; the scan refuses a text that exceeds them in time linear
// in its length, and refuses a document type declaration, which no wire
// document has and whose internal subset could hide such markup in entity
// values or attribute defaults.
//
// The scan reads the bytes as UTF-8 (or ASCII), the one encoding its
// readers' documents have: a text the parser would read in another one (a
// byte order mark or first bytes of UTF-16, UCS-4 or EBCDIC, or an XML
// declaration naming another encoding) is refused (kEncoding), since the
// scan's view of its markup would not be the parser's. ToUTF8 gives such a
// text (but a declared one) in UTF-8, for a reader that must still find
// what to answer in it.
//
// Each entity reference costs libxml2 a node and, undeclared, a message:
// a reader whose documents declare none refuses every reference but the
// five predefined ones and character references (kUnknownEntity), as it
// refuses names it does not know.
//
// The scan does not parse: for a well-formed text its counts are exact (in
// a start tag every attribute has one '=' outside its quoted value), and
// what it calls not well-formed libxml2 would refuse too ('<' inside a
// tag, markup that never ends, an end tag that does not close the element
// open, whose name is checked as a start tag's is). Comments, CDATA sections and processing
// instructions are passed over whole.
//
// The scan also finds, for a reader that must answer a document it cannot
// read, the byte ranges of the root element's children that a test keeps
// (at most maxKept, in document order): a request's header items can then
// be read from them alone. The scan goes on to the end after a refusal so
// that children after the offending markup are found too.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class GXMLMarkupScan
{
public:
    enum EVerdict
    {
        kFits = 0,
        kTooManyAttributes,
        kTooDeep,
        kDeclaration,
        kNotWellFormed,
        kUnknownElement,
        kUnknownAttribute,
        kInstruction,
        kEncoding,
        kUnknownEntity,
        kCDATA,
        kLongAttributeValue,
    };

    struct SLimits
    {
        size_t maxAttributesPerElement;
        // Element nesting, the root counting as 1.
        size_t maxDepth;
        // The names a document may use, exactly as written (a prefix is part
        // of the name); empty allows any.
        std::span<const std::string_view> elementNames = {};
        std::span<const std::string_view> attributeNames = {};
        // Processing instructions other than the XML declaration; their
        // targets are names kept as element names are.
        bool allowInstructions = true;
        // CDATA sections, and entity references other than the predefined
        // ones and character references.
        bool allowCDATA = true;
        bool allowEntityReferences = true;
        // The longest attribute value, in bytes as written; 0 allows any.
        size_t maxAttributeValueBytes = 0;
    };

    // Half-open byte range [begin, end) of one element, tags included.
    struct SRange
    {
        size_t begin;
        size_t end;
    };

    // Sees a child's whole start tag, from '<' to '>'.
    using TChildTest = std::function<bool(std::string_view startTag)>;

    // The first limit the text breaks, or kFits.
    static EVerdict Scan(std::string_view text, const SLimits& limits);
    // As Scan; also fills outKept with the ranges of the root's children
    // that keep accepts, complete ones only.
    static EVerdict Scan(std::string_view text, const SLimits& limits, const TChildTest& keep, size_t maxKept,
                         std::vector<SRange>& outKept);

    // A few words for a refusal: "an element has more than 8 attributes".
    static std::string Describe(EVerdict verdict, const SLimits& limits);
    // The text in UTF-8, of at most maxBytes, when its first bytes say it is
    // in UTF-16, UCS-4 or EBCDIC (a code page's invariant characters, which
    // markup and names of ASCII letters are); false for any other text, or
    // one that does not convert whole.
    static bool ToUTF8(std::string_view text, size_t maxBytes, std::string& utf8);
};
