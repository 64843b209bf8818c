#pragma once

// RTFWriter: the rich text the GUI puts on the clipboard and in drags (a
// glyph copied from the glyph viewer, preview text dragged out of the
// preview pane), so that the receiving application gets the text with its
// font. One writer for every such copy, so all of them read alike.
//
// The output is a plain RTF 1 document with no document attributes (no
// information group, page size or margins): a font table naming each run's
// family once, a colour table when some run has a colour, then the text,
// each run with its font, its size in half points and its colour. Text
// outside printable ASCII is written as \uN? escapes (UTF-16 units, so a
// character beyond the Basic Multilingual Plane becomes its surrogate
// pair); the RTF control characters are escaped; a line feed ends a
// paragraph and a tab is \tab. Other control characters are left out.
//
// Pure; any thread.

#include <optional>
#include <string>
#include <vector>

#include "ColorUtils.h"
#include "NoSubTextStorage.h"

class RTFWriter
{
public:
    struct SRun
    {
        std::u32string text;
        // Empty: the reader's default font.
        std::string fontFamily;
        double pointSize = 12;
        std::optional<SColorComponents> color;
    };

    // RTF for sizes below 1 point or above this would be refused by readers.
    static constexpr double kMaxPointSize = 1638;

    static std::string RTFFromRuns(const std::vector<SRun>& runs);
    // Each run of the text with its font's family and size; a run without a
    // font is written in the reader's default font at 12 points. The colour,
    // when given, is that of the whole text.
    static std::string RTFFromAttributedString(const PreviewAttributedString& text,
                                               const std::optional<SColorComponents>& color = std::nullopt);
};
