#include "GimpSvgSelectors.h"

#include <libxml/parserInternals.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "GimpCssText.h"

namespace GimpSvgSelectors
{
namespace
{
using GimpCssText::CssSkip;
using GimpCssText::IsNameByte;
using GimpCssText::kCssBlanks;
using GimpCssText::LowerCase;
using GimpCssText::Trim;

// The closing parenthesis of the one opened at open, those nested in it
// and CSS strings and comments skipped; npos for one the text cuts off.
std::size_t CssParenthesisEnd(const std::string& text, std::size_t open)
{
    std::size_t depth = 0;
    for (std::size_t at = open; at < text.size();)
    {
        const std::size_t skipped = CssSkip(text, at);
        if (skipped != at)
        {
            at = skipped;
            continue;
        }
        if (text[at] == '(')
            ++depth;
        else if (text[at] == ')' && --depth == 0)
            return at;
        ++at;
    }
    return std::string::npos;
}

// An+B as CSS writes it ("odd", "even", "3", "-n+3", "2n + 1"); false for
// any other text ("2 n", "n of .a"). Numbers past nine digits are none.
bool ReadNth(const std::string& argument, std::int64_t& a, std::int64_t& b)
{
    const std::string text = LowerCase(Trim(argument));
    if (text == "odd" || text == "even")
    {
        a = 2;
        b = text == "odd" ? 1 : 0;
        return true;
    }
    std::size_t at = 0;
    auto isDigit = [&] { return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); };
    auto number = [&](std::int64_t& value)
    {
        value = 0;
        for (std::size_t digits = 0; isDigit(); ++digits, ++at)
        {
            if (digits == 9)
                return false;
            value = value * 10 + (text[at] - '0');
        }
        return true;
    };
    auto skipBlanks = [&]
    {
        while (at < text.size() && text[at] != '\0' && std::strchr(kCssBlanks, text[at]) != nullptr)
            ++at;
    };
    std::int64_t sign = 1;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        sign = text[at++] == '-' ? -1 : 1;
    const bool digits = isDigit();
    std::int64_t first = 1;
    if (digits && !number(first))
        return false;
    if (at == text.size())
    {
        a = 0;
        b = sign * first;
        return digits;
    }
    if (text[at++] != 'n')
        return false;
    a = sign * first;
    b = 0;
    skipBlanks();
    if (at == text.size())
        return true;
    if (text[at] != '+' && text[at] != '-')
        return false;
    const std::int64_t offsetSign = text[at++] == '-' ? -1 : 1;
    skipBlanks();
    std::int64_t offset = 0;
    if (!isDigit() || !number(offset) || at != text.size())
        return false;
    b = offsetSign * offset;
    return true;
}

using EKind = SPseudoClass::EKind;
// The pseudo-classes of no argument; the first, last and only ones are the
// nth and nth-last of 1.
constexpr std::pair<const char*, EKind> kPlain[] = {{"first-child", EKind::kNthChild},
                                                    {"last-child", EKind::kNthLastChild},
                                                    {"first-of-type", EKind::kNthOfType},
                                                    {"last-of-type", EKind::kNthLastOfType},
                                                    {"only-child", EKind::kOnlyChild},
                                                    {"only-of-type", EKind::kOnlyOfType},
                                                    {"empty", EKind::kEmpty},
                                                    {"root", EKind::kRoot}};
// Those of an An+B.
constexpr std::pair<const char*, EKind> kNth[] = {{"nth-child", EKind::kNthChild},
                                                  {"nth-of-type", EKind::kNthOfType},
                                                  {"nth-last-child", EKind::kNthLastChild},
                                                  {"nth-last-of-type", EKind::kNthLastOfType}};

// Reads a selector's text from its start, as SVG renderers read it:
// compounds of types, classes, ids, attribute tests, the universal selector
// and the pseudo-classes of SPseudoClass, joined by descendant, child and
// sibling combinators ("g.layer > text tspan", "text[data-k='a']",
// "g.kids > text:nth-child(2)", "rect + text", "text:not(g text)"). Other
// pseudo-classes, namespace prefixes but "*|" and a ":not()" nested past
// kMaxNegationDepth are read as tests that may hold; pseudo-elements and
// what does not parse are no selector read here, and are passed over.
class SSelectorReader
{
public:
    // negationDepth: the :not()s the text stands in.
    explicit SSelectorReader(const std::string& text, int negationDepth = 0)
        : mText(text), mNegationDepth(negationDepth)
    {
    }

    // The compounds of the whole text, left to right.
    bool ReadComplex(std::vector<SCompound>& compounds)
    {
        compounds.clear();
        using ECombinator = SCompound::ECombinator;
        ECombinator combinator = ECombinator::kDescendant;
        for (;;)
        {
            SCompound compound;
            compound.combinator = combinator;
            if (!ReadCompound(compound) || compounds.size() == kMaxCompounds)
                return false;
            compounds.push_back(std::move(compound));
            const std::size_t beforeBlanks = mAt;
            SkipBlanks();
            if (mAt == mText.size())
                return true;
            static const std::pair<char, ECombinator> kCombinators[] = {
                {'>', ECombinator::kChild}, {'+', ECombinator::kNextSibling}, {'~', ECombinator::kLaterSibling}};
            combinator = ECombinator::kDescendant;
            for (const auto& [sign, kind] : kCombinators)
                if (mText[mAt] == sign)
                    combinator = kind;
            if (combinator != ECombinator::kDescendant)
            {
                ++mAt;
                SkipBlanks();
            }
            else if (mAt == beforeBlanks)
                return false;
            if (mAt == mText.size())
                return false;
        }
    }

private:
    bool At(char c) const { return mAt < mText.size() && mText[mAt] == c; }

    void SkipBlanks()
    {
        while (mAt < mText.size() && mText[mAt] != '\0' && std::strchr(kCssBlanks, mText[mAt]) != nullptr)
            ++mAt;
    }

    // A name, its escapes undone ("\\31 23" is "123"); none where a digit
    // starts it, or one after a first hyphen.
    std::string Name()
    {
        std::string name;
        auto digitAt = [&](std::size_t at)
        { return at < mText.size() && std::isdigit(static_cast<unsigned char>(mText[at])); };
        if (digitAt(mAt) || (At('-') && digitAt(mAt + 1)))
            return name;
        while (mAt < mText.size())
        {
            if (IsNameByte(static_cast<unsigned char>(mText[mAt])))
                name += mText[mAt++];
            else if (!ReadEscape(name))
                break;
        }
        return name;
    }

    // An escape at the reader, appended to out: a backslash and up to six
    // hexadecimal digits (one blank after them ends it) or any other
    // character but a line's end. False, the reader where it was, for none.
    bool ReadEscape(std::string& out)
    {
        if (!At('\\') || mAt + 1 >= mText.size() || std::strchr("\n\r\f", mText[mAt + 1]) != nullptr)
            return false;
        ++mAt;
        if (!std::isxdigit(static_cast<unsigned char>(mText[mAt])))
        {
            out += mText[mAt++];
            return true;
        }
        std::uint32_t code = 0;
        for (int digits = 0; digits < 6 && mAt < mText.size() && std::isxdigit(static_cast<unsigned char>(mText[mAt]));
             ++digits, ++mAt)
            code = code * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(mText[mAt]))
                                                              ? mText[mAt] - '0'
                                                              : std::tolower(static_cast<unsigned char>(mText[mAt])) - 'a' + 10);
        if (mText.compare(mAt, 2, "\r\n") == 0)
            mAt += 2;
        else if (mAt < mText.size() && std::strchr(kCssBlanks, mText[mAt]) != nullptr)
            ++mAt;
        AppendUtf8(code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0xFFFD : code, out);
        return true;
    }

    static void AppendUtf8(std::uint32_t code, std::string& out)
    {
        xmlChar bytes[4];
        const int length = xmlCopyCharMultiByte(bytes, static_cast<int>(code));
        out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(std::max(length, 0)));
    }

    // A CSS string at the reader, its escapes undone (a backslash before a
    // line's end continues it); false for one a line's end or the text cuts off.
    bool ReadString(std::string& out)
    {
        const char quote = mText[mAt++];
        out.clear();
        while (mAt < mText.size() && mText[mAt] != quote)
        {
            if (std::strchr("\n\r\f", mText[mAt]) != nullptr)
                return false;
            if (At('\\') && mAt + 1 < mText.size() && std::strchr("\n\r\f", mText[mAt + 1]) != nullptr)
            {
                mAt += mText.compare(mAt + 1, 2, "\r\n") == 0 ? 3 : 2;
                continue;
            }
            if (!At('\\'))
                out += mText[mAt++];
            else if (!ReadEscape(out))
                return false;
        }
        if (mAt >= mText.size())
            return false;
        ++mAt;
        return true;
    }

    bool ReadCompound(SCompound& compound)
    {
        const std::size_t start = mAt;
        if (At('*'))
            ++mAt;
        else
            compound.type = Name();
        if (At('|') && mAt + 1 < mText.size() && mText[mAt + 1] != '|')
        {
            // A namespace prefix: "*|" is any namespace, as a type without
            // one is; which one another prefix means is not known here.
            const bool any = mAt == start + 1 && mText[start] == '*';
            ++mAt;
            compound.type.clear();
            if (At('*'))
                ++mAt;
            else if ((compound.type = Name()).empty())
                return false;
            if (!any)
                compound.pseudoClasses.emplace_back().kind = SPseudoClass::EKind::kUndecided;
        }
        while (At('.') || At('#') || At('[') || At(':'))
        {
            const char kind = mText[mAt++];
            if (kind == '[')
            {
                bool decided = true;
                if (!ReadAttributeTest(compound.attributes.emplace_back(), decided))
                    return false;
                if (!decided)
                {
                    compound.attributes.pop_back();
                    compound.pseudoClasses.emplace_back().kind = SPseudoClass::EKind::kUndecided;
                }
                continue;
            }
            if (kind == ':')
            {
                if (!ReadPseudoClass(compound.pseudoClasses.emplace_back()))
                    return false;
                continue;
            }
            std::string word = Name();
            if (word.empty())
                return false;
            if (kind == '.')
                compound.classes.push_back(std::move(word));
            else if (compound.id.empty() || compound.id == word)
                compound.id = std::move(word);
            else
                return false;  // two ids: no element matches
        }
        return mAt != start;
    }

    // "[" read: the test up to its "]". decided: false for an attribute of a
    // namespace ("[*|a]", "[x|a]"), whose test is not made here; "[|a]" is
    // of none, as "[a]" is.
    bool ReadAttributeTest(SAttributeTest& test, bool& decided)
    {
        using EOperator = SAttributeTest::EOperator;
        SkipBlanks();
        const bool anyPrefix = At('*');
        if (anyPrefix)
            ++mAt;
        test.name = Name();
        if (At('|') && mAt + 1 < mText.size() && mText[mAt + 1] != '=')
        {
            decided = !anyPrefix && test.name.empty();
            ++mAt;
            test.name = Name();
        }
        else if (anyPrefix)
            return false;
        if (test.name.empty() || test.name == "-")
            return false;
        SkipBlanks();
        if (At(']'))
        {
            ++mAt;
            return true;
        }
        static const std::pair<const char*, EOperator> kOperators[] = {
            {"=", EOperator::kEquals},  {"~=", EOperator::kIncludes}, {"|=", EOperator::kDashMatch},
            {"^=", EOperator::kPrefix}, {"$=", EOperator::kSuffix},   {"*=", EOperator::kSubstring}};
        test.op = EOperator::kPresent;
        for (const auto& [text, op] : kOperators)
            if (mText.compare(mAt, std::strlen(text), text) == 0)
            {
                test.op = op;
                mAt += std::strlen(text);
                break;
            }
        if (test.op == EOperator::kPresent)
            return false;
        SkipBlanks();
        if (At('"') || At('\''))
        {
            if (!ReadString(test.value))
                return false;
        }
        else
        {
            test.value = Name();
            if (test.value.empty() || test.value == "-")
                return false;
        }
        SkipBlanks();
        if (mAt < mText.size() && mText[mAt] != ']')
        {
            // The case flag.
            const std::string flag = LowerCase(Name());
            if (flag != "i" && flag != "s")
                return false;
            test.ignoreCase = flag == "i";
            SkipBlanks();
        }
        if (!At(']'))
            return false;
        ++mAt;
        if (test.ignoreCase)
            test.value = LowerCase(std::move(test.value));
        return true;
    }

    // ":" read: the pseudo-class and its argument. Its name is ASCII
    // case-insensitive. One of another name, with or without an argument,
    // may hold; a pseudo-element or a name of the wrong form is none.
    bool ReadPseudoClass(SPseudoClass& pseudo)
    {
        const std::string name = LowerCase(Name());
        auto named = [&](const auto& table)
        { return std::any_of(std::begin(table), std::end(table), [&](const auto& row) { return name == row.first; }); };
        if (name.empty())
            return false;
        if (!named(kPlain) && !named(kNth) && name != "link" && name != "lang" && name != "not")
        {
            pseudo.kind = EKind::kUndecided;
            if (!At('('))
                return true;
            const std::size_t close = CssParenthesisEnd(mText, mAt);
            mAt = close == std::string::npos ? mAt : close + 1;
            return close != std::string::npos;
        }
        if (!At('('))
        {
            if (name == "link")
            {
                pseudo.kind = EKind::kLink;
                return true;
            }
            pseudo.b = 1;
            for (const auto& [plain, kind] : kPlain)
                if (name == plain)
                {
                    pseudo.kind = kind;
                    return true;
                }
            return false;
        }
        const std::size_t close = CssParenthesisEnd(mText, mAt);
        if (close == std::string::npos)
            return false;
        const std::string argument = mText.substr(mAt + 1, close - mAt - 1);
        mAt = close + 1;
        for (const auto& [nth, kind] : kNth)
            if (name == nth)
            {
                pseudo.kind = kind;
                return ReadNth(argument, pseudo.a, pseudo.b);
            }
        if (name == "lang")
        {
            pseudo.kind = EKind::kLang;
            for (const std::string& listed : CssListItems(argument))
            {
                SSelectorReader item(listed);
                std::string language;
                const bool quoted = item.At('"') || item.At('\'');
                if (quoted ? !item.ReadString(language) : (language = item.Name()).empty())
                    return false;
                if (item.mAt != item.mText.size() || language.empty())
                    return false;
                pseudo.languages.push_back(LowerCase(std::move(language)));
            }
            return true;
        }
        if (name != "not")
            return false;
        if (mNegationDepth == kMaxNegationDepth)
        {
            pseudo.kind = EKind::kUndecided;
            return true;
        }
        pseudo.kind = EKind::kNot;
        std::vector<SCompound> compounds;
        for (const std::string& item : CssListItems(argument))
        {
            if (!SSelectorReader(item, mNegationDepth + 1).ReadComplex(compounds))
                return false;
            SSpecificity specificity;
            for (const SCompound& compound : compounds)
                specificity.Add(SpecificityOf(compound));
            pseudo.negatedSpecificity = std::max(pseudo.negatedSpecificity, specificity);
            pseudo.negated.push_back(std::move(compounds.back()));
            pseudo.negatedInContext.push_back(compounds.size() > 1);
        }
        return true;
    }

    const std::string& mText;
    const int mNegationDepth;
    std::size_t mAt = 0;
};
}  // namespace

std::vector<std::string> CssListItems(const std::string& text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size();)
    {
        if (at == text.size() || text[at] == ',')
        {
            items.push_back(Trim(text.substr(start, at - start)));
            start = ++at;
            continue;
        }
        const std::size_t skipped = CssSkip(text, at);
        if (skipped != at)
            at = skipped;
        else if (text[at] == '(')
        {
            const std::size_t close = CssParenthesisEnd(text, at);
            at = close == std::string::npos ? text.size() : close + 1;
        }
        else
            ++at;
    }
    return items;
}

bool ReadSelector(const std::string& selector, std::vector<SCompound>& compounds)
{
    compounds.clear();
    return selector.size() <= kMaxSelectorBytes && SSelectorReader(selector).ReadComplex(compounds);
}

SSpecificity SpecificityOf(const SCompound& compound)
{
    SSpecificity specificity;
    specificity.ids = compound.id.empty() ? 0 : 1;
    specificity.classes = compound.classes.size() + compound.attributes.size();
    specificity.types = compound.type.empty() ? 0 : 1;
    for (const SPseudoClass& pseudo : compound.pseudoClasses)
    {
        if (pseudo.kind != SPseudoClass::EKind::kNot)
        {
            ++specificity.classes;
            continue;
        }
        specificity.Add(pseudo.negatedSpecificity);
    }
    return specificity;
}

}  // namespace GimpSvgSelectors
