/*
 * Holds the text and buttons of one info section as data, and works out where the buttons go. The
 * add methods append to mLines, while committedText reads the separate mCommitted, so lines being
 * added don't show in that text. A button remembers the index of the line it follows, and
 * InfoSectionGeometry::placeButtons later takes that index as a tag into the laid-out paragraphs.
 */
#include "InfoSectionModel.h"

#include <cmath>

#include "GLocalizedStrings.h"

namespace
{
const char* const kObjectReplacementCharacter = "\xEF\xBF\xBC";  // U+FFFC
}

std::string InfoSectionModel::SLine::Text() const
{
    // A rule has no runs, so one placeholder character stands for it and keeps it a paragraph of
    // its own in the joined text.
    if (kind == kLine_Rule)
        return kObjectReplacementCharacter;
    std::string text;
    for (const SRun& run : runs)
        text += run.text;
    return text;
}

void InfoSectionModel::addHeading(const std::optional<std::string>& text)
{
    if (!text)
        return;
    mLines.push_back({kLine_Heading, {{*text, true}}, std::nullopt});
}

void InfoSectionModel::addLine(const std::optional<std::string>& text, const std::optional<std::string>& url)
{
    if (!text)
        return;
    mLines.push_back({kLine_Plain, {{*text, false}}, url});
}

void InfoSectionModel::addListLine(const std::optional<std::string>& text)
{
    if (!text)
        return;
    mLines.push_back({kLine_List, {{*text, false}}, std::nullopt});
}

void InfoSectionModel::addYesNoLine(bool yes)
{
    addLine(GLocalizedStrings::Get(yes ? "Yes" : "No"));
}

void InfoSectionModel::addHorizontalRule()
{
    mLines.push_back({kLine_Rule, {}, std::nullopt});
}

void InfoSectionModel::appendBoldTextToLine(const std::optional<std::string>& text)
{
    if (!text || mLines.empty())
        return;
    // The run joins the last line of any kind; on a rule it has no effect on Text, which ignores
    // runs there.
    mLines.back().runs.push_back({*text, true});
}

void InfoSectionModel::addEditButton(std::function<void()> action)
{
    // The tag is the index of the last line added: after four lines it is 3. Before the first line
    // it is -1, which placeButtons skips.
    mButtons.push_back({kButton_Edit, static_cast<TSInt64>(mLines.size()) - 1, std::move(action), std::nullopt});
}

void InfoSectionModel::addSearchButton(std::function<void()> action, const std::optional<std::string>& value)
{
    mButtons.push_back({kButton_Search, static_cast<TSInt64>(mLines.size()) - 1, std::move(action), value});
}

std::string InfoSectionModel::committedText() const
{
    std::string text;
    for (size_t i = 0; i < mCommitted.size(); ++i)
    {
        if (i > 0)
            text += '\n';
        text += mCommitted[i].Text();
    }
    return text;
}

bool InfoSectionGeometry::updateFrame(SRect current, bool textEmpty, double usedTextHeight)
{
    // Only the height is computed here; position and width stay as the caller gave them. An empty
    // section collapses to 0, without the margins.
    current.height = textEmpty ? 0 : kLabelY + usedTextHeight + kBottomMargin;
    if (current == mPrevious)
        return false;
    mPrevious = current;
    return true;
}

std::vector<InfoSectionGeometry::SPlacement> InfoSectionGeometry::placeButtons(
    const std::vector<SParagraph>& paragraphs, const std::vector<TSInt64>& tags,
    const std::vector<double>& buttonWidths)
{
    std::vector<SRect> rects;
    rects.reserve(paragraphs.size());
    for (const SParagraph& paragraph : paragraphs)
    {
        SRect rect = paragraph.lineRect;
        rect.width += kButtonGapAfterText;
        rects.push_back(rect);
    }
    std::vector<SPlacement> placements(tags.size());
    for (size_t i = 0; i < tags.size(); ++i)
    {
        const TSInt64 tag = tags[i];
        // A tag without a paragraph keeps the default placement, so the result still lines up with
        // tags index by index.
        if (tag < 0 || static_cast<size_t>(tag) >= paragraphs.size())
            continue;
        SRect& rect = rects[static_cast<size_t>(tag)];
        placements[i].visible = true;
        placements[i].x = std::ceil(rect.x + rect.width);
        placements[i].y = paragraphs[static_cast<size_t>(tag)].baselineOffset + rect.y + kLabelY - kButtonRaise;
        // Widening the line's rectangle makes the next button with the same tag start after this
        // one. The order of tags is thus the order from left to right.
        rect.width += (i < buttonWidths.size() ? buttonWidths[i] : 0) + kGapBetweenButtons;
    }
    return placements;
}
