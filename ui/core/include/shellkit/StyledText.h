#pragma once

// StyledText: a text with the attributes the GUI's labels and links carry,
// standing in for the platform's attributed strings. The toolkit half
// draws it: middle elision elides in the middle, a link is an anchor in the
// foreground colour, underlined. Values: a caller's attributes are copied,
// never changed. Main thread (the shared label attributes).

#include <optional>
#include <string>

#include "ColorUtils.h"

struct STextAttributes
{
    enum EAlignment
    {
        kAlignment_Natural,
        kAlignment_Left,
        kAlignment_Right,
        kAlignment_Center,
        kAlignment_Justified
    };
    EAlignment alignment = kAlignment_Natural;
    bool middleTruncation = false;
    std::string link;  // empty: no link
    std::optional<SColorComponents> foreground;
    int underlineStyle = 0;  // 0 none, 1 single
    std::string fontFamily;  // empty: the view's font
    double fontSize = 0;     // 0: the view's size
};

struct StyledText
{
    std::string text;
    STextAttributes attributes;

    // Left-aligned, elided in the middle (the shared label attributes).
    static std::optional<StyledText> attributedStringWithMiddleTruncAndLeftJustifiedFromString(const char* text);
    static std::optional<StyledText> attributedStringWithMiddleTruncFromString(const char* text,
                                                                               STextAttributes::EAlignment alignment);
    // The caller's attributes with the link, blue and a single underline on
    // top; none when the URL or the text is missing.
    static std::optional<StyledText> attributedStringWithURL(const char* url, const char* text,
                                                             const STextAttributes* attributes);
    // Drops the shared label attributes; the next use makes them again.
    static void NSAttributedStringUtilsPrepareToBeDeallocated();
};
