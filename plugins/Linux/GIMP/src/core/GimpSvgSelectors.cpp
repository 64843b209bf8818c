#include "GimpSvgSelectors.h"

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
using GimpCssText::IsIdentifier;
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

// Reads a selector's text from its start, as SVG renderers read it:
// compounds of types, classes, ids, attribute tests, the universal selector
// and the pseudo-classes of SPseudoClass, joined by descendant and child
// combinators ("g.layer > text tspan", "text[data-k='a']",
// "g.kids > text:nth-child(2)"). Anything else (other pseudo-classes and
// pseudo-elements, sibling combinators, namespaces, escapes, a ":not()"
// inside another) is no selector read here, and is passed over.
class SSelectorReader
{
public:
    explicit SSelectorReader(const std::string& text) : mText(text) {}

    // The compounds of the whole text, left to right.
    bool ReadComplex(std::vector<SCompound>& compounds)
    {
        compounds.clear();
        bool child = false;
        for (;;)
        {
            SCompound compound;
            compound.childOfPrevious = child;
            if (!ReadCompound(compound, false) || compounds.size() == kMaxCompounds)
                return false;
            compounds.push_back(std::move(compound));
            const std::size_t beforeBlanks = mAt;
            SkipBlanks();
            if (mAt == mText.size())
                return true;
            child = mText[mAt] == '>';
            if (child)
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

    // One compound that is the whole text: an argument of ":not()".
    bool ReadNegatedCompound(SCompound& compound) { return ReadCompound(compound, true) && mAt == mText.size(); }

private:
    bool At(char c) const { return mAt < mText.size() && mText[mAt] == c; }

    void SkipBlanks()
    {
        while (mAt < mText.size() && mText[mAt] != '\0' && std::strchr(kCssBlanks, mText[mAt]) != nullptr)
            ++mAt;
    }

    std::string Name()
    {
        const std::size_t start = mAt;
        while (mAt < mText.size() && IsNameByte(static_cast<unsigned char>(mText[mAt])))
            ++mAt;
        // A name starts with no digit: no name at all is read there.
        if (mAt > start && std::isdigit(static_cast<unsigned char>(mText[start])))
            mAt = start;
        return mText.substr(start, mAt - start);
    }

    bool ReadCompound(SCompound& compound, bool negated)
    {
        const std::size_t start = mAt;
        if (At('*'))
            ++mAt;
        else
            compound.type = Name();
        while (At('.') || At('#') || At('[') || At(':'))
        {
            const char kind = mText[mAt++];
            if (kind == '[')
            {
                if (!ReadAttributeTest(compound.attributes.emplace_back()))
                    return false;
                continue;
            }
            if (kind == ':')
            {
                if (!ReadPseudoClass(compound.pseudoClasses.emplace_back(), negated))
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

    // "[" read: the test up to its "]".
    bool ReadAttributeTest(SAttributeTest& test)
    {
        using EOperator = SAttributeTest::EOperator;
        SkipBlanks();
        test.name = Name();
        if (!IsIdentifier(test.name))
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
            // A string; one with an escape or cut at a line's end is passed over.
            const std::size_t end = mText.find(mText[mAt], mAt + 1);
            if (end == std::string::npos)
                return false;
            test.value = mText.substr(mAt + 1, end - mAt - 1);
            if (test.value.find_first_of("\\\n\r\f") != std::string::npos)
                return false;
            mAt = end + 1;
        }
        else
        {
            test.value = Name();
            if (!IsIdentifier(test.value))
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
    // case-insensitive.
    bool ReadPseudoClass(SPseudoClass& pseudo, bool negated)
    {
        using EKind = SPseudoClass::EKind;
        const std::string name = LowerCase(Name());
        if (!At('('))
        {
            pseudo.kind = name == "last-child" ? EKind::kLastChild : EKind::kNthChild;
            pseudo.b = 1;
            return name == "first-child" || name == "last-child";
        }
        const std::size_t close = CssParenthesisEnd(mText, mAt);
        if (close == std::string::npos)
            return false;
        const std::string argument = mText.substr(mAt + 1, close - mAt - 1);
        mAt = close + 1;
        if (name == "nth-child" || name == "nth-of-type")
        {
            pseudo.kind = name == "nth-child" ? EKind::kNthChild : EKind::kNthOfType;
            return ReadNth(argument, pseudo.a, pseudo.b);
        }
        if (name == "lang")
        {
            pseudo.kind = EKind::kLang;
            for (std::string language : CssListItems(argument))
            {
                if (language.size() >= 2 && (language.front() == '"' || language.front() == '\'') &&
                    language.back() == language.front())
                    language = language.substr(1, language.size() - 2);
                if (language.empty() || !std::all_of(language.begin(), language.end(), [](char c)
                                                     { return IsNameByte(static_cast<unsigned char>(c)); }))
                    return false;
                pseudo.languages.push_back(LowerCase(std::move(language)));
            }
            return true;
        }
        if (name != "not" || negated)
            return false;
        pseudo.kind = EKind::kNot;
        for (const std::string& item : CssListItems(argument))
            if (!SSelectorReader(item).ReadNegatedCompound(pseudo.negated.emplace_back()))
                return false;
        return true;
    }

    const std::string& mText;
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
        SSpecificity most;
        for (const SCompound& negated : pseudo.negated)
            most = std::max(most, SpecificityOf(negated));
        specificity.Add(most);
    }
    return specificity;
}

}  // namespace GimpSvgSelectors
