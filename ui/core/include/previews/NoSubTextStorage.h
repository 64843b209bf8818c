#pragma once

// The preview text model and its storage.
//
// PreviewAttributedString: text (code points) with runs of attributes: the
// font, the paragraph style (wrapping at words, or one clipped line) and,
// for the waterfall's labels, nothing more. Values; main thread.
//
// NoSubTextStorage: the storage behind a preview layout. After every edit
// an ordinary storage fixes fonts: a character its font lacks gets a
// fallback font (fontconfig's sorted list for the system family) that has
// it. Once the storage knows its desired font (the previewed one) it fixes
// nothing, so a missing character keeps the previewed font and lays out as
// its glyph 0. Each edit is reported as a character edit with its range and
// change in length, as the layout hears of it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ColorUtils.h"
#include "DrawableFont.h"

struct SPreviewParagraphStyle
{
    enum ELineBreak
    {
        kLineBreak_Clip,
        kLineBreak_WordWrap
    };
    ELineBreak lineBreak = kLineBreak_Clip;
    bool operator==(const SPreviewParagraphStyle&) const = default;
};

struct SPreviewAttributes
{
    DrawableFont::TPtr font;
    std::optional<SPreviewParagraphStyle> paragraphStyle;
    bool operator==(const SPreviewAttributes& other) const
    {
        return font == other.font && paragraphStyle == other.paragraphStyle;
    }
};

struct SPreviewRange
{
    size_t location = 0;
    size_t length = 0;
    size_t End() const { return location + length; }
    bool operator==(const SPreviewRange&) const = default;
};

class PreviewAttributedString
{
public:
    struct SRun
    {
        size_t length;
        SPreviewAttributes attributes;
    };

    PreviewAttributedString() = default;
    PreviewAttributedString(const std::u32string& text, const SPreviewAttributes& attributes);
    static PreviewAttributedString FromUTF8(const std::string& text, const SPreviewAttributes& attributes = {});

    const std::u32string& string() const { return mText; }
    std::string UTF8() const;
    size_t length() const { return mText.size(); }
    const std::vector<SRun>& runs() const { return mRuns; }
    // The attributes at a character and the run's range around it.
    SPreviewAttributes attributesAtIndex(size_t index, SPreviewRange* effectiveRange = nullptr) const;

    void append(const PreviewAttributedString& other);
    void replaceCharacters(SPreviewRange range, const std::u32string& text);
    void replaceCharacters(SPreviewRange range, const PreviewAttributedString& text);
    void setAttributes(const SPreviewAttributes& attributes, SPreviewRange range);
    // Sets only the font (the paragraph style stays).
    void setFont(const DrawableFont::TPtr& font, SPreviewRange range);
    bool operator==(const PreviewAttributedString& other) const;

private:
    void Normalize();
    std::u32string mText;
    std::vector<SRun> mRuns;
};

class NoSubTextStorage
{
public:
    enum EEditMask : unsigned
    {
        kEdited_Attributes = 1,
        kEdited_Characters = 2
    };
    struct SEdit
    {
        unsigned mask = 0;
        SPreviewRange range;
        long changeInLength = 0;
    };
    typedef std::function<void(const SEdit&)> FEdited;

    NoSubTextStorage() : NoSubTextStorage(std::nullopt) {}
    explicit NoSubTextStorage(const std::optional<PreviewAttributedString>& contents);

    void setDesiredFont(const DrawableFont::TPtr& font) { mDesiredFont = font; }
    const DrawableFont::TPtr& desiredFont() const { return mDesiredFont; }

    // Gives characters their fonts lack a fallback font, unless the range
    // is not empty and a desired font is set.
    void fixFontAttributeInRange(SPreviewRange range);

    const std::u32string& string() const { return mContents.string(); }
    size_t length() const { return mContents.length(); }
    const PreviewAttributedString& contents() const { return mContents; }
    SPreviewAttributes attributesAtIndex(size_t index, SPreviewRange* effectiveRange = nullptr) const;

    void beginEditing();
    void endEditing();
    void replaceCharactersInRange(SPreviewRange range, const std::u32string& text);
    void replaceCharactersInRange(SPreviewRange range, const PreviewAttributedString& text);
    void setAttributes(const SPreviewAttributes& attributes, SPreviewRange range);
    void appendAttributedString(const PreviewAttributedString& text);

    // The layout's hook; the last edit for tests.
    void setEditedHandler(FEdited handler) { mEdited = std::move(handler); }
    const SEdit& lastEdit() const { return mLastEdit; }

private:
    void edited(unsigned mask, SPreviewRange range, long changeInLength);
    void processEditing();

    PreviewAttributedString mContents;
    DrawableFont::TPtr mDesiredFont;
    FEdited mEdited;
    SEdit mLastEdit;
    int mEditingDepth = 0;
    std::optional<SPreviewRange> mPendingFix;
};
