#pragma once

// The fonts a document's text uses, as the adapter collects them from every
// part of a document (body, headers and footers, notes, list labels, cells,
// slides, masters): each distinct family and style once, in the order first
// met, and the rule by which soffice picks the face of a list's label.
//
// A document is outside input: the list holds at most kMaxFonts, a family
// name over kMaxFamilyBytes is none, and a font is looked for among those
// listed in logarithmic time, so a collection stays linear in the document
// however many parts name the same fonts.
//
// Threads: any thread, one at a time per list.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct LOUsedFont
{
    std::string family;
    std::string style;  // the text's style name, or one made of its weight and posture
    bool operator==(const LOUsedFont&) const = default;
};

class LOUsedFontList
{
public:
    // A designer's document uses tens of fonts; a document naming thousands
    // is made to hold the activation up.
    static constexpr size_t kMaxFonts = 4096;
    // No family's name comes near this (fontconfig's and the library's are
    // tens of bytes); a longer one only makes every look-up and record of
    // the document carry it.
    static constexpr size_t kMaxFamilyBytes = 1024;

    // Appends the font unless it has no family or one over kMaxFamilyBytes,
    // is listed already or the list is full; true when appended.
    bool Add(const LOUsedFont& font);
    bool IsFull() const { return mFonts.size() >= kMaxFonts; }
    const std::vector<LOUsedFont>& Fonts() const { return mFonts; }

private:
    std::vector<LOUsedFont> mFonts;
    std::set<std::pair<std::string, std::string>> mListed;
};

// The character attributes of a text, a style or a list level; a style's
// attribute is absent where the style leaves it to the text.
struct LOCharAttributes
{
    std::optional<std::string> family;
    std::optional<std::string> styleName;
    std::optional<float> weight;     // LibreOffice's (100 normal, 150 bold)
    std::optional<int32_t> posture;  // its FontSlant (0 none, 2 italic)
};

// The font Writer draws a list label with: the paragraph's own attributes;
// for a bullet without its weight and posture (Writer resets them, so that a
// bold paragraph keeps a plain bullet); then what the level's character
// style sets; then the level's bullet font, which replaces the family and
// its style name. A family the character style or the bullet font changes
// drops the paragraph's style name, which belongs to the paragraph's family.
LOUsedFont LOListLabelFont(const LOCharAttributes& paragraph, const LOCharAttributes& charStyle, bool bullet,
                           const std::optional<LOCharAttributes>& bulletFont);

// The font Writer draws a note's own number with in the notes area: its
// first paragraph's attributes without their weight and posture (Writer
// resets them, as for a bullet: an italic note keeps an upright number),
// then what the notes' character style sets.
LOUsedFont LONoteNumberFont(const LOCharAttributes& paragraph, const LOCharAttributes& charStyle);
