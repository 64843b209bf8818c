#pragma once

// InfoSectionModel: the content of one text section of the info tab, built
// line by line (bold headings, plain lines, list lines with a hanging
// indent, horizontal rules, bold appendices) with small edit and search
// buttons at the end of chosen lines. The caller describes lines and
// buttons, then commits; the toolkit half shows the committed lines, lays
// them out, measures itself and places the buttons (InfoSectionGeometry).
// A section is always expanded.
//
// A button belongs to the last line added before it (its tag is that
// line's index); a button added before any line has tag -1 and is hidden.
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GTypes.h"

class InfoSectionModel
{
public:
    enum ELineKind
    {
        kLine_Heading,
        kLine_Plain,
        kLine_List,
        kLine_Rule
    };
    struct SRun
    {
        std::string text;
        bool bold = false;
    };
    struct SLine
    {
        ELineKind kind = kLine_Plain;
        std::vector<SRun> runs;
        // Linked from the third character on (the first two are a bullet
        // and a space); a line shorter than that gets no link.
        std::optional<std::string> url;
        std::string Text() const;
    };
    enum EButtonKind
    {
        kButton_Edit,
        kButton_Search
    };
    struct SButton
    {
        EButtonKind kind = kButton_Edit;
        TSInt64 tag = -1;
        std::function<void()> action;
        std::optional<std::string> value;
    };

    virtual ~InfoSectionModel() = default;

    bool isExpanded() const { return true; }
    double collapsedHeight() const { return 0; }

    // Null (nullopt) texts add nothing.
    void addHeading(const std::optional<std::string>& text);
    void addLine(const std::optional<std::string>& text, const std::optional<std::string>& url = std::nullopt);
    void addListLine(const std::optional<std::string>& text);
    // The localised "Yes" or "No".
    void addYesNoLine(bool yes);
    void addHorizontalRule();
    // Nothing for no text or no line.
    void appendBoldTextToLine(const std::optional<std::string>& text);
    void addEditButton(std::function<void()> action);
    void addSearchButton(std::function<void()> action, const std::optional<std::string>& value = std::nullopt);
    // The described lines are forgotten; the shown ones stay until commit.
    void removeLines() { mLines.clear(); }
    void removeButtons() { mButtons.clear(); }
    // Shows the described lines (the toolkit half re-measures).
    virtual void commitChanges() { mCommitted = mLines; }

    const std::vector<SLine>& lines() const { return mLines; }
    const std::vector<SLine>& committedLines() const { return mCommitted; }
    const std::vector<SButton>& buttons() const { return mButtons; }
    // The committed text: lines joined by line feeds, a rule as U+FFFC.
    std::string committedText() const;

    virtual bool isHidden() const { return mHidden; }
    virtual void setHidden(bool hidden) { mHidden = hidden; }
    // 0 while hidden.
    virtual double height() const { return mHidden ? 0 : mHeight; }
    void setMeasuredHeight(double height) { mHeight = height; }

private:
    std::vector<SLine> mLines;
    std::vector<SLine> mCommitted;
    std::vector<SButton> mButtons;
    bool mHidden = false;
    double mHeight = 0;
};

// The section's measuring and button rules, apart from the text layout.
class InfoSectionGeometry
{
public:
    static constexpr double kLabelX = 8;
    static constexpr double kLabelY = 2;
    static constexpr double kLabelWidthInset = 23;  // the label is the section's width less this
    static constexpr double kBottomMargin = 2;
    static constexpr double kButtonGapAfterText = 9;
    static constexpr double kGapBetweenButtons = 5;
    static constexpr double kButtonRaise = 14;

    struct SRect
    {
        double x = 0, y = 0, width = 0, height = 0;
        bool operator==(const SRect& other) const
        {
            return x == other.x && y == other.y && width == other.width && height == other.height;
        }
    };
    // One laid-out paragraph: its first line's used rectangle and the
    // font's baseline offset at its first character.
    struct SParagraph
    {
        SRect lineRect;
        float baselineOffset = 0;
    };
    struct SPlacement
    {
        bool visible = false;
        double x = 0, y = 0;
    };

    // The section's frame for a laid-out text of that used height (an
    // empty text: height 0). YES when it differs from the last one set.
    bool updateFrame(SRect current, bool textEmpty, double usedTextHeight);
    const SRect& previousFrame() const { return mPrevious; }
    void setPreviousFrame(const SRect& frame) { mPrevious = frame; }

    // Where each button stands: after its line's text, the next one of the
    // same line 5 points further; hidden for a tag without a paragraph.
    static std::vector<SPlacement> placeButtons(const std::vector<SParagraph>& paragraphs,
                                                const std::vector<TSInt64>& tags,
                                                const std::vector<double>& buttonWidths);

private:
    SRect mPrevious;
};
