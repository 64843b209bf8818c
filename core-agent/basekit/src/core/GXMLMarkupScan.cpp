#include "GXMLMarkupScan.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <libxml/encoding.h>

#include "GTextEncoding.h"

namespace
{
// A name may start with a letter, '_', ':' or any byte of a multi-byte UTF-8
// character; '<' followed by anything else (but '/', '!', '?') is no markup.
bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool StartsWith(std::string_view text, size_t at, std::string_view prefix)
{
    return text.compare(at, prefix.size(), prefix) == 0;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names end where space, '=', a quote, '/', '>' or '<' begins.
bool IsNameByte(char c)
{
    return !IsSpace(c) && c != '=' && c != '"' && c != '\'' && c != '/' && c != '>' && c != '<';
}

// An empty list allows any name. The lists are a handful of names long.
bool IsAllowed(std::span<const std::string_view> names, std::string_view name)
{
    if (names.empty())
        return true;
    for (std::string_view allowed : names)
    {
        if (allowed == name)
            return true;
    }
    return false;
}

// One pass; the state a caller does not need is still kept, it costs nothing.
class Scanner
{
public:
    Scanner(std::string_view text, const GXMLMarkupScan::SLimits& limits, const GXMLMarkupScan::TChildTest* keep,
            size_t maxKept, std::vector<GXMLMarkupScan::SRange>* kept)
        : mText(text), mLimits(limits), mKeep(keep), mMaxKept(maxKept), mKept(kept)
    {
    }

    GXMLMarkupScan::EVerdict Run()
    {
        size_t at = 0;
        // A UTF-8 byte order mark says the encoding the scan reads.
        if (StartsWith(mText, 0, "\xEF\xBB\xBF"))
            at = 3;
        if (!ReadsAsUTF8(at))
            Note(GXMLMarkupScan::kEncoding);
        while (at < mText.size())
        {
            const size_t open = mText.find('<', at);
            const size_t textEnd = open == std::string_view::npos ? mText.size() : open;
            CheckReferences(at, textEnd);
            // Outside the root only space may stand (a second byte order
            // mark is text there).
            for (size_t c = at; mDepth == 0 && c < textEnd; ++c)
            {
                if (!IsSpace(mText[c]))
                {
                    Note(GXMLMarkupScan::kNotWellFormed);
                    break;
                }
            }
            if (open == std::string_view::npos)
                break;
            const size_t next = Markup(open);
            if (next == std::string_view::npos)
            {
                Note(GXMLMarkupScan::kNotWellFormed);
                break;
            }
            at = next;
        }
        if (mDepth != 0)
            Note(GXMLMarkupScan::kNotWellFormed);
        return mVerdict;
    }

private:
    void Note(GXMLMarkupScan::EVerdict verdict)
    {
        if (mVerdict == GXMLMarkupScan::kFits)
            mVerdict = verdict;
    }

    // Past the markup at open, or npos when it never ends.
    size_t Markup(size_t open)
    {
        if (StartsWith(mText, open, "<!--"))
            return After(open + 4, "-->");
        if (StartsWith(mText, open, "<![CDATA["))
        {
            if (!mLimits.allowCDATA)
                Note(GXMLMarkupScan::kCDATA);
            return After(open + 9, "]]>");
        }
        if (StartsWith(mText, open, "<?"))
        {
            if (!mLimits.allowInstructions && !IsXMLDeclaration(open))
                Note(GXMLMarkupScan::kInstruction);
            return After(open + 2, "?>");
        }
        if (StartsWith(mText, open, "<!"))
        {
            Note(GXMLMarkupScan::kDeclaration);
            return After(open + 2, ">");
        }
        if (StartsWith(mText, open, "</"))
        {
            const size_t end = After(open + 2, ">");
            if (end == std::string_view::npos)
                return end;
            size_t nameEnd = open + 2;
            while (nameEnd < end - 1 && IsNameByte(mText[nameEnd]))
                ++nameEnd;
            const std::string_view name = mText.substr(open + 2, nameEnd - open - 2);
            if (!IsAllowed(mLimits.elementNames, name))
                Note(GXMLMarkupScan::kUnknownElement);
            if (mDepth == 0)
            {
                Note(GXMLMarkupScan::kNotWellFormed);
                return end;
            }
            // Taken as the end of the element open all the same, so that the
            // children found after it are those of the root.
            if (mOpenNames.back() != name)
                Note(GXMLMarkupScan::kNotWellFormed);
            mOpenNames.pop_back();
            if (mDepth == 2 && mOpenKept)
            {
                mKept->push_back({mKeptBegin, end});
                mOpenKept = false;
            }
            --mDepth;
            return end;
        }
        if (open + 1 >= mText.size() || !IsNameStart(static_cast<unsigned char>(mText[open + 1])))
        {
            Note(GXMLMarkupScan::kNotWellFormed);
            return open + 1;
        }
        return StartTag(open);
    }

    // The references in [from, to), text or an attribute's value: each a
    // predefined entity or a character reference unless the limits allow
    // any; one without its ';' is not well-formed.
    void CheckReferences(size_t from, size_t to)
    {
        const std::string_view range = mText.substr(from, to - from);
        for (size_t found = range.find('&'); found != std::string_view::npos; found = range.find('&', found + 1))
        {
            const size_t amp = from + found;
            size_t nameEnd = amp + 1;
            while (nameEnd < to && IsNameByte(mText[nameEnd]) && mText[nameEnd] != ';' && mText[nameEnd] != '&')
                ++nameEnd;
            if (nameEnd >= to || mText[nameEnd] != ';' || nameEnd == amp + 1)
            {
                Note(GXMLMarkupScan::kNotWellFormed);
                continue;
            }
            const std::string_view name = mText.substr(amp + 1, nameEnd - amp - 1);
            if (mLimits.allowEntityReferences || name[0] == '#')
                continue;
            if (name != "lt" && name != "gt" && name != "amp" && name != "quot" && name != "apos")
                Note(GXMLMarkupScan::kUnknownEntity);
        }
    }

    // Whether the parser reads the text from at in UTF-8: no first bytes of
    // another encoding (a 0 byte among the first four, as UTF-16 and UCS-4
    // have, or EBCDIC's '<'), and an XML declaration there names no other
    // encoding. Other bytes before the root are the parser's to refuse.
    bool ReadsAsUTF8(size_t at) const
    {
        if (HasOtherEncodingSignature(mText.substr(at)))
            return false;
        while (at < mText.size() && IsSpace(mText[at]))
            ++at;
        if (at >= mText.size() || mText[at] != '<')
            return true;
        if (!IsXMLDeclaration(at))
            return true;
        const size_t end = mText.find("?>", at);
        const std::string_view declaration = mText.substr(at, end == std::string_view::npos ? end : end - at);
        const size_t key = declaration.find("encoding");
        if (key == std::string_view::npos)
            return true;
        size_t value = key + 8;
        while (value < declaration.size() && (IsSpace(declaration[value]) || declaration[value] == '='))
            ++value;
        if (value >= declaration.size() || (declaration[value] != '"' && declaration[value] != '\''))
            return false;
        const size_t close = declaration.find(declaration[value], value + 1);
        if (close == std::string_view::npos)
            return false;
        std::string name(declaration.substr(value + 1, close - value - 1));
        for (char& c : name)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return name == "UTF-8" || name == "UTF8";
    }

public:
    // The first bytes of UTF-16 or UCS-4 (a byte order mark, or a 0 byte
    // among the first four), or EBCDIC's "<?xm".
    static bool HasOtherEncodingSignature(std::string_view text)
    {
        if (StartsWith(text, 0, "\xFE\xFF") || StartsWith(text, 0, "\xFF\xFE") ||
            StartsWith(text, 0, "\x4C\x6F\xA7\x94"))
            return true;
        return text.substr(0, 4).find('\0') != std::string_view::npos;
    }

private:
    bool IsXMLDeclaration(size_t open) const
    {
        return StartsWith(mText, open, "<?xml") && open + 5 < mText.size() && !IsNameByte(mText[open + 5]);
    }

    size_t After(size_t from, std::string_view terminator) const
    {
        const size_t found = mText.find(terminator, from);
        return found == std::string_view::npos ? found : found + terminator.size();
    }

    size_t StartTag(size_t open)
    {
        size_t at = open + 1;
        while (at < mText.size() && IsNameByte(mText[at]))
            ++at;
        const size_t nameLength = at - open - 1;
        if (!IsAllowed(mLimits.elementNames, mText.substr(open + 1, nameLength)))
            Note(GXMLMarkupScan::kUnknownElement);
        size_t attributes = 0;
        bool unknownAttribute = false;
        char quote = 0;
        // The last name outside quotes: the one an '=' gives its value to.
        size_t nameBegin = at;
        size_t nameEnd = at;
        size_t valueBegin = at;
        for (; at < mText.size(); ++at)
        {
            const char c = mText[at];
            if (c == '<')
            {
                // No attribute value holds '<': the tag is broken, and the
                // scan goes on at this '<'.
                Note(GXMLMarkupScan::kNotWellFormed);
                return at;
            }
            if (quote != 0)
            {
                if (c == quote)
                {
                    CheckReferences(valueBegin, at);
                    if (mLimits.maxAttributeValueBytes != 0 && at - valueBegin > mLimits.maxAttributeValueBytes)
                        Note(GXMLMarkupScan::kLongAttributeValue);
                    quote = 0;
                }
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
                valueBegin = at + 1;
            }
            else if (c == '=')
            {
                ++attributes;
                if (!IsAllowed(mLimits.attributeNames, mText.substr(nameBegin, nameEnd - nameBegin)))
                    unknownAttribute = true;
            }
            else if (c == '>')
                break;
            else if (IsNameByte(c))
            {
                if (nameEnd != at)
                    nameBegin = at;
                nameEnd = at + 1;
            }
        }
        if (at >= mText.size())
            return std::string_view::npos;
        // Too many attributes says more than the name of one of them.
        if (attributes > mLimits.maxAttributesPerElement)
            Note(GXMLMarkupScan::kTooManyAttributes);
        else if (unknownAttribute)
            Note(GXMLMarkupScan::kUnknownAttribute);

        const bool empty = mText[at - 1] == '/';
        const size_t end = at + 1;
        if (mDepth == 1 && mKept != nullptr && mKept->size() < mMaxKept && (*mKeep)(mText.substr(open, end - open)))
        {
            if (empty)
                mKept->push_back({open, end});
            else
            {
                mOpenKept = true;
                mKeptBegin = open;
            }
        }
        if (mDepth + 1 > mLimits.maxDepth)
            Note(GXMLMarkupScan::kTooDeep);
        if (!empty)
        {
            ++mDepth;
            mOpenNames.push_back(mText.substr(open + 1, nameLength));
        }
        return end;
    }

    std::string_view mText;
    GXMLMarkupScan::SLimits mLimits;
    const GXMLMarkupScan::TChildTest* mKeep;
    size_t mMaxKept;
    std::vector<GXMLMarkupScan::SRange>* mKept;
    GXMLMarkupScan::EVerdict mVerdict = GXMLMarkupScan::kFits;
    size_t mDepth = 0;
    // The names of the elements open, innermost last; as many as mDepth.
    std::vector<std::string_view> mOpenNames;
    bool mOpenKept = false;
    size_t mKeptBegin = 0;
};
} // namespace

GXMLMarkupScan::EVerdict GXMLMarkupScan::Scan(std::string_view text, const SLimits& limits)
{
    return Scanner(text, limits, nullptr, 0, nullptr).Run();
}

GXMLMarkupScan::EVerdict GXMLMarkupScan::Scan(std::string_view text, const SLimits& limits, const TChildTest& keep,
                                              size_t maxKept, std::vector<SRange>& outKept)
{
    outKept.clear();
    return Scanner(text, limits, keep ? &keep : nullptr, keep ? maxKept : 0, keep ? &outKept : nullptr).Run();
}

std::string GXMLMarkupScan::Describe(EVerdict verdict, const SLimits& limits)
{
    switch (verdict)
    {
    case kFits:
        return "it fits";
    case kTooManyAttributes:
        return "an element has more than " + std::to_string(limits.maxAttributesPerElement) + " attributes";
    case kTooDeep:
        return "its elements nest more than " + std::to_string(limits.maxDepth) + " deep";
    case kDeclaration:
        return "it declares a document type";
    case kUnknownElement:
        return "it holds an element whose name the reader does not know";
    case kUnknownAttribute:
        return "it holds an attribute whose name the reader does not know";
    case kInstruction:
        return "it holds a processing instruction";
    case kEncoding:
        return "it is not in UTF-8, the one encoding the reader takes";
    case kUnknownEntity:
        return "it refers to an entity the reader does not know";
    case kCDATA:
        return "it holds a CDATA section, which the reader does not take";
    case kLongAttributeValue:
        return "an attribute's value is longer than " + std::to_string(limits.maxAttributeValueBytes) + " bytes";
    case kNotWellFormed:
        break;
    }
    return "it is not well-formed XML";
}

bool GXMLMarkupScan::ToUTF8(std::string_view text, size_t maxBytes, std::string& utf8)
{
    utf8.clear();
    if (!Scanner::HasOtherEncodingSignature(text))
        return false;
    // libxml2's own reading of the first bytes, so that the text is read as
    // the parser would have read it.
    const xmlCharEncoding detected = xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(text.data()),
                                                           static_cast<int>(std::min<size_t>(text.size(), 4)));
    const char* from = nullptr;
    switch (detected)
    {
    case XML_CHAR_ENCODING_UTF16LE:
        from = "UTF-16LE";
        break;
    case XML_CHAR_ENCODING_UTF16BE:
        from = "UTF-16BE";
        break;
    case XML_CHAR_ENCODING_UCS4LE:
        from = "UCS-4LE";
        break;
    case XML_CHAR_ENCODING_UCS4BE:
        from = "UCS-4BE";
        break;
    case XML_CHAR_ENCODING_EBCDIC:
        from = "IBM037";
        break;
    default:
        return false;
    }
    if (!GTextEncoding::OSConvert("UTF-8", from, text, maxBytes, utf8))
        return false;
    // The byte order mark, now UTF-8's, is no markup.
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
        utf8.erase(0, 3);
    return true;
}
