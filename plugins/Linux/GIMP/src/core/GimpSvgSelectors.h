#pragma once

// The selectors of an SVG's <style> sheets as GIMP's renderer reads them,
// each as its compounds: a type or any (of any namespace, "*|text"),
// classes, an id, attribute tests and the pseudo-classes of SPseudoClass,
// names and strings with CSS's escapes (".\31 23" is the class "123"),
// joined by descendant, child, next- and later-sibling combinators. What
// is well formed but not decided here (another pseudo-class, a namespace
// prefix, a :not() nested past kMaxNegationDepth) is kept as a test that
// may hold: a face too many is harmless, a missing one is not. A selector
// that does not parse, or past kMaxSelectorBytes or kMaxCompounds, is passed
// over; its specificity as CSS weighs it. Any thread; no state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace GimpSvgSelectors
{
// A rule's selectors are a few words each; a longer selector, or one of
// more compounds, is passed over: together with the rule count they bound
// the compounds an element is matched against.
constexpr std::size_t kMaxSelectorBytes = 1024;
constexpr std::size_t kMaxCompounds = 16;
// ":not(:not(.a))" is read this many deep; one nested deeper may hold.
constexpr int kMaxNegationDepth = 8;

// An attribute selector ("[data-k]", "[lang|=en]", "[class~='a' i]"): the
// attribute of no namespace of that name (XML names are case-sensitive),
// present, or its value tested. Values compare case-sensitively, ASCII case
// aside with the "i" flag.
struct SAttributeTest
{
    enum class EOperator
    {
        kPresent,    // [a]
        kEquals,     // [a=v]
        kIncludes,   // [a~=v]: one of its blank-separated words
        kDashMatch,  // [a|=v]: v, or v and a hyphen before the rest
        kPrefix,     // [a^=v]
        kSuffix,     // [a$=v]
        kSubstring,  // [a*=v]
    };
    std::string name;
    EOperator op = EOperator::kPresent;
    std::string value;  // in lower case with the flag
    bool ignoreCase = false;
};

// A selector's specificity: ids, then classes, attribute tests and
// pseudo-classes, then types; ":not()" counts as its most specific
// argument.
struct SSpecificity
{
    std::uint64_t ids = 0;
    std::uint64_t classes = 0;
    std::uint64_t types = 0;

    bool operator<(const SSpecificity& other) const
    {
        return std::tie(ids, classes, types) < std::tie(other.ids, other.classes, other.types);
    }
    void Add(const SSpecificity& other)
    {
        ids += other.ids;
        classes += other.classes;
        types += other.types;
    }
};

struct SCompound;

// A pseudo-class, of those SVG renderers apply: ":nth-child(An+B)" (and
// ":first-child", which is ":nth-child(1)"), ":nth-of-type(An+B)" (and
// ":first-of-type"), ":nth-last-child(An+B)" (and ":last-child"),
// ":nth-last-of-type(An+B)" (and ":last-of-type"), ":only-child",
// ":only-of-type", ":empty" (no element and no text in it; comments aside),
// ":root", ":lang(de, fr)" (the element's language, from xml:lang on it or
// around it, or a subtag of it), ":link" (an <a> with a link) and ":not()"
// of selectors; and one this reader cannot decide, which may hold.
struct SPseudoClass
{
    enum class EKind
    {
        kNthChild,
        kNthOfType,
        kNthLastChild,
        kNthLastOfType,
        kOnlyChild,
        kOnlyOfType,
        kEmpty,
        kRoot,
        kLang,
        kLink,
        kNot,
        kUndecided,
    };
    EKind kind = EKind::kNthChild;
    // The places An+B, for n from 0.
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::vector<std::string> languages;  // in lower case
    // A :not()'s arguments, each its selector's last compound; the element
    // matched by one that has compounds before it may match the whole or not.
    std::vector<SCompound> negated;
    std::vector<bool> negatedInContext;
    SSpecificity negatedSpecificity;  // the most specific argument's
};

// One compound selector: a type or any, then classes, an id, attribute
// tests and pseudo-classes ("text.note", "#title.big", "*", "text[data-k]",
// "text.n:not(.m)"), and how it is joined to the compound before it.
struct SCompound
{
    std::string type;  // empty: any element
    std::string id;
    std::vector<std::string> classes;
    std::vector<SAttributeTest> attributes;
    std::vector<SPseudoClass> pseudoClasses;
    // How it is joined to the compound before it: a blank (or none: the
    // first), ">", "+" or "~".
    enum class ECombinator
    {
        kDescendant,
        kChild,
        kNextSibling,
        kLaterSibling,
    };
    ECombinator combinator = ECombinator::kDescendant;

    bool JoinsASibling() const
    {
        return combinator == ECombinator::kNextSibling || combinator == ECombinator::kLaterSibling;
    }

    // The one part that picks the compounds an element is matched against.
    std::string Key() const
    {
        if (!id.empty())
            return "#" + id;
        if (!classes.empty())
            return "." + classes.front();
        return type.empty() ? std::string("*") : type;
    }
};

// The compounds of a selector, left to right; false for one not read here.
bool ReadSelector(const std::string& selector, std::vector<SCompound>& compounds);
// Its compound's part of a selector's specificity.
SSpecificity SpecificityOf(const SCompound& compound);
// The items of a comma-separated list ("a, b:not(c, d)"), each trimmed: a
// comma in a string or a comment, or inside parentheses, separates nothing.
std::vector<std::string> CssListItems(const std::string& text);
}  // namespace GimpSvgSelectors
