/*
 * Collects distinct fonts and works out a label's font by layering attributes: paragraph first,
 * then character style, then bullet font. Note numbers take the bullet path without a bullet font.
 */
#include "LOUsedFontList.h"

#include "LOFontNaming.h"

bool LOUsedFontList::Add(const LOUsedFont& font)
{
    // The insertion into mListed comes last, so a font refused for its family or a full list is
    // not recorded as listed.
    if (font.family.empty() || font.family.size() > kMaxFamilyBytes || IsFull() ||
        !mListed.emplace(font.family, font.style).second)
        return false;
    mFonts.push_back(font);
    return true;
}

LOUsedFont LOListLabelFont(const LOCharAttributes& paragraph, const LOCharAttributes& charStyle, bool bullet,
                           const std::optional<LOCharAttributes>& bulletFont)
{
    LOCharAttributes label = paragraph;
    if (bullet)
    {
        label.weight = 100.0f;
        label.posture = 0;
    }
    auto apply = [&label](const LOCharAttributes& over)
    {
        if (over.family && *over.family != label.family.value_or(std::string()))
        {
            label.family = over.family;
            label.styleName.reset();
        }
        // Set after the reset above, so a style name that comes with the new family survives.
        if (over.styleName)
            label.styleName = over.styleName;
        if (over.weight)
            label.weight = over.weight;
        if (over.posture)
            label.posture = over.posture;
    };
    apply(charStyle);
    if (bulletFont && bulletFont->family && !bulletFont->family->empty())
    {
        // An absent style name here clears the earlier one, and the style is then made from weight
        // and posture below.
        label.family = bulletFont->family;
        label.styleName = bulletFont->styleName;
    }
    LOUsedFont font{label.family.value_or(std::string()), label.styleName.value_or(std::string())};
    if (font.style.find_first_not_of(" \t") == std::string::npos)
        font.style = StyleFromWeightAndPosture(label.weight.value_or(100.0f), label.posture.value_or(0));
    return font;
}

LOUsedFont LONoteNumberFont(const LOCharAttributes& paragraph, const LOCharAttributes& charStyle)
{
    return LOListLabelFont(paragraph, charStyle, true, std::nullopt);
}
