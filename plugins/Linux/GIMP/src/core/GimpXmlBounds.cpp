#include "GimpXmlBounds.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "PluginTraceLog.h"

namespace
{
// Drawing programs write a few dozen attributes on an element and declare
// a dozen namespaces on the root; at these bounds libxml2's quadratic
// steps stay within milliseconds per element.
constexpr int kMaxAttributes = 256;
constexpr int kMaxNamespacesInScope = 256;
// Illustrator declares its namespaces as a few dozen entities; ATTLISTs and
// markup in entity values are not written by drawing programs at all.
constexpr int kMaxDeclarations = 1024;
constexpr int kMaxDeclaredAttributes = 256;
constexpr int kMaxEntityMarkup = 256;
// The XML declaration is a line; its encoding is read from it.
constexpr std::size_t kMaxDeclarationBytes = 4096;
// libxml2 refuses an attribute value longer than this (XML_MAX_TEXT_LENGTH,
// and a start tag longer than XML_MAX_LOOKUP_LIMIT, the same, without
// XML_PARSE_HUGE), as GIMP's loader does: the file is refused here, before
// more of it is read. A value's characters each stand for at least one byte
// of libxml2's UTF-8, but for character and entity references and line
// ends, which libxml2 reads shorter: a value of those is left to it.
constexpr std::uint64_t kMaxAttributeValueBytes = 10000000;

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Encodings libxml2 switches to from an XML declaration in which every byte
// below 0x40 is the ASCII character, so that the markup is read from the
// bytes; "UTF-16" there is an error libxml2 stops at.
bool IsScannedEncoding(const std::string& name)
{
    static const char* const kPrefixes[] = {"UTF-8", "UTF8", "US-ASCII", "ASCII", "ISO-8859-", "ISO8859-",
                                            "ISO_8859-", "ISO-LATIN-", "LATIN", "WINDOWS-", "KOI8-", "EUC-",
                                            "SHIFT_JIS", "SJIS", "GB", "BIG5"};
    for (const char* prefix : kPrefixes)
        if (StartsWithNoCase(name, prefix))
            return true;
    return strcasecmp(name.c_str(), "UTF-16") == 0 || strcasecmp(name.c_str(), "UTF16") == 0;
}

// The value of encoding="..." in the XML declaration's text; empty without.
std::string DeclaredEncoding(const std::string& declaration)
{
    const std::size_t key = declaration.find("encoding");
    if (key == std::string::npos)
        return std::string();
    std::size_t at = declaration.find_first_not_of(" \t\r\n", key + 8);
    if (at == std::string::npos || declaration[at] != '=')
        return std::string();
    at = declaration.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string::npos || (declaration[at] != '"' && declaration[at] != '\''))
        return std::string();
    const std::size_t end = declaration.find(declaration[at], at + 1);
    return end == std::string::npos ? std::string() : declaration.substr(at + 1, end - at - 1);
}

bool IsNameChar(char c)
{
    return !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '=' || c == '"' || c == '\'' || c == '/' ||
             c == '>' || c == '<');
}

// The counts, fed the file's characters in order (characters outside ASCII
// as any letter). The markup is followed as far as it is well formed:
// libxml2 stops at the first error, so what follows one is never parsed.
class SMarkupCounter
{
public:
    explicit SMarkupCounter(bool readsDeclaredEncoding) : mReadsDeclaredEncoding(readsDeclaredEncoding) {}

    // False once a bound is passed.
    bool Feed(char c);
    const std::string& Why() const { return mWhy; }

private:
    enum class EState
    {
        kText,
        kOpen,            // after '<'
        kBang,            // after "<!", its keyword read
        kComment,
        kCData,
        kInstruction,     // a processing instruction
        kEndTag,
        kTag,             // a start tag, outside its values
        kTagValue,
        kDoctype,
        kDoctypeLiteral,
        kSubset,          // the internal subset, between declarations
        kSubsetOpen,
        kDeclaration,
        kDeclarationLiteral,
    };
    enum class EDeclaration
    {
        kOther,
        kEntity,
        kAttributes,
    };

    bool Fail(const char* why)
    {
        mWhy = why;
        return false;
    }
    // Inside a quoted value or literal: true at its closing quote, the state
    // then the one around it.
    bool Closes(char c, EState around)
    {
        if (c != mQuote)
            return false;
        mState = around;
        mLast = c;
        return true;
    }
    // After '<' (mAfter saying where): "<!" and "<?" begin their markup.
    bool OpenedDeclarationOrInstruction(char c);
    bool FeedKeyword();
    bool EndOfInstruction();
    bool FeedTag(char c);
    bool FeedDeclaration(char c);
    bool EndOfStartTag();
    void EndTag();
    // Keeps the first letters of the name the character continues or starts.
    void FollowName(char c);

    const bool mReadsDeclaredEncoding;
    EState mState = EState::kText;
    // Where a comment or an instruction returns to.
    EState mAfter = EState::kText;
    std::string mWhy;
    std::uint64_t mCount = 0;
    char mLast = 0;
    char mQuote = 0;
    int mRun = 0;  // '-' or ']' seen in a row, or the '?' before '>'
    std::string mKeyword;
    std::string mDeclarationText;
    bool mIsDeclaration = false;
    // The name being read, its first letters, and the last name before '='.
    std::string mName;
    std::string mAttributeName;
    bool mInName = false;
    // The start tag being read, and the length of the value being read
    // (and whether libxml2 may read it shorter).
    int mAttributes = 0;
    std::uint64_t mValueBytes = 0;
    bool mValueShortens = false;
    int mNamespaces = 0;
    // The open elements that declare namespaces: depth and count.
    int mDepth = 0;
    std::vector<std::pair<int, int>> mScopes;
    int mInScope = 0;
    // The internal subset.
    EDeclaration mDeclaration = EDeclaration::kOther;
    int mDeclarations = 0;
    int mDeclaredAttributes = 0;
    int mEntityMarkup = 0;
};

void SMarkupCounter::FollowName(char c)
{
    if (!IsNameChar(c))
    {
        mInName = false;
        return;
    }
    if (!mInName)
        mName.clear();
    mInName = true;
    if (mName.size() < 6)
        mName += c;
}

bool IsNamespaceName(const std::string& name)
{
    return name == "xmlns" || name == "xmlns:";
}

bool SMarkupCounter::OpenedDeclarationOrInstruction(char c)
{
    if (c == '!')
    {
        mKeyword.clear();
        mState = EState::kBang;
        return true;
    }
    if (c != '?')
        return false;
    // The XML declaration comes first in the file, if at all.
    mIsDeclaration = mCount == 2;
    mDeclarationText.clear();
    mRun = 0;
    mState = EState::kInstruction;
    return true;
}

bool SMarkupCounter::FeedKeyword()
{
    struct SKeyword
    {
        const char* keyword;
        EState state;
        EDeclaration declaration;
    };
    static const SKeyword kInText[] = {{"--", EState::kComment, EDeclaration::kOther},
                                       {"[CDATA[", EState::kCData, EDeclaration::kOther},
                                       {"DOCTYPE", EState::kDoctype, EDeclaration::kOther}};
    static const SKeyword kInSubset[] = {{"--", EState::kComment, EDeclaration::kOther},
                                         {"ENTITY", EState::kDeclaration, EDeclaration::kEntity},
                                         {"ATTLIST", EState::kDeclaration, EDeclaration::kAttributes},
                                         {"ELEMENT", EState::kDeclaration, EDeclaration::kOther},
                                         {"NOTATION", EState::kDeclaration, EDeclaration::kOther}};
    const bool inSubset = mAfter == EState::kSubset;
    bool prefix = false;
    for (const SKeyword& keyword : inSubset ? std::span<const SKeyword>(kInSubset) : std::span<const SKeyword>(kInText))
    {
        if (std::strncmp(mKeyword.c_str(), keyword.keyword, mKeyword.size()) != 0)
            continue;
        prefix = true;
        if (mKeyword != keyword.keyword)
            continue;
        mState = keyword.state;
        mDeclaration = keyword.declaration;
        mRun = 0;
        mLast = 0;
        if (mState == EState::kDeclaration && ++mDeclarations > kMaxDeclarations)
            return Fail("the document's DTD makes more declarations than the reader takes");
    }
    // Not markup libxml2 reads: it stops there.
    if (!prefix)
        mState = mAfter;
    return true;
}

bool SMarkupCounter::EndOfInstruction()
{
    mState = mAfter;
    // Only the XML declaration, first in the file, switches libxml2 to
    // another encoding.
    const bool declaration = mIsDeclaration && mDeclarationText.size() > 3 &&
                             mDeclarationText.compare(0, 3, "xml") == 0 && !IsNameChar(mDeclarationText[3]);
    if (!declaration || !mReadsDeclaredEncoding)
        return true;
    const std::string encoding = DeclaredEncoding(mDeclarationText);
    return encoding.empty() || IsScannedEncoding(encoding) || Fail("the file's encoding is not one the reader reads");
}

bool SMarkupCounter::FeedTag(char c)
{
    if (c == '"' || c == '\'')
    {
        mQuote = c;
        mState = EState::kTagValue;
        mValueBytes = 0;
        mValueShortens = false;
        if (++mAttributes > kMaxAttributes)
            return Fail("an element has more attributes than the reader takes");
        if (IsNamespaceName(mAttributeName))
            ++mNamespaces;
        mAttributeName.clear();
        return true;
    }
    if (c == '>')
        return EndOfStartTag();
    FollowName(c);
    if (c == '=')
        mAttributeName = mName;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
        mLast = c;
    return true;
}

bool SMarkupCounter::EndOfStartTag()
{
    mState = EState::kText;
    if (mLast == '/')
        return true;
    ++mDepth;
    if (mNamespaces == 0)
        return true;
    mInScope += mNamespaces;
    mScopes.emplace_back(mDepth, mNamespaces);
    return mInScope <= kMaxNamespacesInScope || Fail("more namespace declarations are in scope than the reader takes");
}

void SMarkupCounter::EndTag()
{
    if (!mScopes.empty() && mScopes.back().first == mDepth)
    {
        mInScope -= mScopes.back().second;
        mScopes.pop_back();
    }
    if (mDepth > 0)
        --mDepth;
}

bool SMarkupCounter::FeedDeclaration(char c)
{
    if (c == '"' || c == '\'')
    {
        mQuote = c;
        mState = EState::kDeclarationLiteral;
        // Each attribute an ATTLIST defines ends in a literal, #REQUIRED or
        // #IMPLIED.
        if (mDeclaration == EDeclaration::kAttributes && ++mDeclaredAttributes > kMaxDeclaredAttributes)
            return Fail("the document's DTD declares more attributes than the reader takes");
        return true;
    }
    if (c == '>')
    {
        mState = EState::kSubset;
        return true;
    }
    if (mDeclaration == EDeclaration::kAttributes && mLast == '#' && (c == 'R' || c == 'I') &&
        ++mDeclaredAttributes > kMaxDeclaredAttributes)
        return Fail("the document's DTD declares more attributes than the reader takes");
    mLast = c;
    return true;
}

bool SMarkupCounter::Feed(char c)
{
    ++mCount;
    switch (mState)
    {
        case EState::kText:
            if (c == '<')
                mState = EState::kOpen;
            break;
        case EState::kOpen:
            mAfter = EState::kText;
            if (OpenedDeclarationOrInstruction(c))
                break;
            if (c == '/')
                mState = EState::kEndTag;
            else
            {
                mState = EState::kTag;
                mAttributes = 0;
                mNamespaces = 0;
                mInName = false;
                mAttributeName.clear();
                mLast = c;
            }
            break;
        case EState::kBang:
            mKeyword += c;
            return FeedKeyword();
        case EState::kComment:
            if (c == '>' && mRun >= 2)
                mState = mAfter;
            mRun = c == '-' ? mRun + 1 : 0;
            break;
        case EState::kCData:
            if (c == '>' && mRun >= 2)
                mState = EState::kText;
            mRun = c == ']' ? mRun + 1 : 0;
            break;
        case EState::kInstruction:
            if (c == '>' && mRun == 1)
                return EndOfInstruction();
            mRun = c == '?' ? 1 : 0;
            if (mIsDeclaration)
            {
                if (mDeclarationText.size() >= kMaxDeclarationBytes)
                    return Fail("the XML declaration is longer than the reader takes");
                mDeclarationText += c;
            }
            break;
        case EState::kEndTag:
            if (c == '>')
            {
                EndTag();
                mState = EState::kText;
            }
            break;
        case EState::kTag:
            return FeedTag(c);
        case EState::kTagValue:
            if (Closes(c, EState::kTag))
                break;
            mValueShortens = mValueShortens || c == '&' || c == '\r';
            if (++mValueBytes > kMaxAttributeValueBytes && !mValueShortens)
                return Fail("an attribute value is longer than libxml2 reads");
            break;
        case EState::kDoctype:
            if (c == '"' || c == '\'')
            {
                mQuote = c;
                mState = EState::kDoctypeLiteral;
            }
            else if (c == '[')
                mState = EState::kSubset;
            else if (c == '>')
                mState = EState::kText;
            break;
        case EState::kDoctypeLiteral:
            (void)Closes(c, EState::kDoctype);
            break;
        case EState::kSubset:
            if (c == '<')
                mState = EState::kSubsetOpen;
            else if (c == ']')
                mState = EState::kDoctype;
            else if (c == '%')
                return Fail("the document's DTD references a parameter entity");
            break;
        case EState::kSubsetOpen:
            mAfter = EState::kSubset;
            if (!OpenedDeclarationOrInstruction(c))
                mState = EState::kSubset;
            break;
        case EState::kDeclaration:
            return FeedDeclaration(c);
        case EState::kDeclarationLiteral:
            if (Closes(c, EState::kDeclaration))
                break;
            // An entity's value is parsed as markup where it is referenced:
            // each attribute there needs an '=', written or as a character
            // reference.
            if (mDeclaration == EDeclaration::kEntity && (c == '=' || (mLast == '&' && c == '#')) &&
                ++mEntityMarkup > kMaxEntityMarkup)
                return Fail("the document's entities hold more markup than the reader takes");
            mLast = c;
            break;
    }
    return true;
}

// How libxml2 reads the file's first bytes, as it tells encodings apart.
enum class EEncoding
{
    kBytes,
    kBytesAfterMark,  // UTF-8 with its byte-order mark
    kUtf16LE,
    kUtf16BE,
    kOther,
};

EEncoding EncodingOf(const unsigned char* b, std::size_t n)
{
    auto is = [&](std::initializer_list<unsigned> bytes)
    {
        if (n < bytes.size())
            return false;
        std::size_t i = 0;
        for (unsigned byte : bytes)
            if (b[i++] != byte)
                return false;
        return true;
    };
    if (is({0x00, 0x00, 0x00, 0x3C}) || is({0x3C, 0x00, 0x00, 0x00}) || is({0x00, 0x00, 0x3C, 0x00}) ||
        is({0x00, 0x3C, 0x00, 0x00}) || is({0x4C, 0x6F, 0xA7, 0x94}))
        return EEncoding::kOther;
    if (is({0x00, 0x3C, 0x00, 0x3F}) || is({0xFE, 0xFF}))
        return EEncoding::kUtf16BE;
    if (is({0x3C, 0x00, 0x3F, 0x00}) || is({0xFF, 0xFE}))
        return EEncoding::kUtf16LE;
    if (is({0xEF, 0xBB, 0xBF}))
        return EEncoding::kBytesAfterMark;
    return EEncoding::kBytes;
}
}  // namespace

namespace GimpXmlBounds
{
namespace
{
// Reads the file at path, open on fd, from its start (the offset is left as
// it is).
bool IsWithinBounds(int fd, const std::string& path)
{
    std::string why;
    auto refused = [&]
    {
        OutputIndentedAndFormattedString(0, "'%s' is not handed to an XML parser: %s", path.c_str(), why.c_str());
        return false;
    };
    std::vector<unsigned char> buffer(64 * 1024);
    off_t offset = 0;
    std::size_t kept = 0;  // a UTF-16 unit's first byte, left from the chunk before
    EEncoding encoding = EEncoding::kBytes;
    std::unique_ptr<SMarkupCounter> counter;
    for (;;)
    {
        const ssize_t n = ::pread(fd, buffer.data() + kept, buffer.size() - kept, offset);
        if (n < 0)
        {
            why = "the file cannot be read";
            return refused();
        }
        if (n == 0)
            return true;
        std::size_t length = kept + static_cast<std::size_t>(n);
        std::size_t at = 0;
        if (!counter)
        {
            encoding = EncodingOf(buffer.data(), length);
            if (encoding == EEncoding::kOther)
            {
                why = "the file's encoding is not one the reader reads";
                return refused();
            }
            const bool utf16 = encoding == EEncoding::kUtf16LE || encoding == EEncoding::kUtf16BE;
            // A UTF-16 file's XML declaration is not read for its encoding: libxml2 keeps to UTF-16.
            counter = std::make_unique<SMarkupCounter>(!utf16);
            if (encoding == EEncoding::kBytesAfterMark)
                at = 3;
            else if (utf16 && (buffer[0] == 0xFE || buffer[0] == 0xFF))
                at = 2;
        }
        offset += n;
        if (encoding == EEncoding::kUtf16LE || encoding == EEncoding::kUtf16BE)
        {
            for (; at + 1 < length; at += 2)
            {
                const unsigned unit = encoding == EEncoding::kUtf16LE ? buffer[at] | (buffer[at + 1] << 8)
                                                                      : (buffer[at] << 8) | buffer[at + 1];
                if (!counter->Feed(unit < 0x80 ? static_cast<char>(unit) : 'x'))
                {
                    why = counter->Why();
                    return refused();
                }
            }
            kept = length - at;
            if (kept == 1)
                buffer[0] = buffer[at];
            continue;
        }
        for (; at < length; ++at)
            if (!counter->Feed(static_cast<char>(buffer[at] < 0x80 ? buffer[at] : 'x')))
            {
                why = counter->Why();
                return refused();
            }
    }
}
}  // namespace

int OpenWithinBounds(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || IsWithinBounds(fd, path))
        return fd;
    ::close(fd);
    return -1;
}
}  // namespace GimpXmlBounds
