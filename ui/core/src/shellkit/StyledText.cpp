/*
 * Makes styled texts for labels and links, pairing a text with its attributes. A null text gives
 * no value, while an empty one still gives a styled text. The left-justified labels take their
 * attributes from one shared set, made on first use and kept until it is released; the other
 * builders fill in a set of their own on each call.
 */
#include "StyledText.h"

#include <memory>

namespace
{
std::unique_ptr<STextAttributes>& SharedLabelAttributes()
{
    static std::unique_ptr<STextAttributes> attributes;
    return attributes;
}
}  // namespace

std::optional<StyledText> StyledText::attributedStringWithMiddleTruncAndLeftJustifiedFromString(const char* text)
{
    if (text == nullptr)
        return std::nullopt;
    std::unique_ptr<STextAttributes>& shared = SharedLabelAttributes();
    if (!shared)
    {
        shared = std::make_unique<STextAttributes>();
        // Only the truncation is set; the alignment stays at the default of STextAttributes.
        shared->middleTruncation = true;
    }
    return StyledText{text, *shared};
}

std::optional<StyledText> StyledText::attributedStringWithMiddleTruncFromString(const char* text,
                                                                                STextAttributes::EAlignment alignment)
{
    if (text == nullptr)
        return std::nullopt;
    STextAttributes attributes;
    attributes.middleTruncation = true;
    attributes.alignment = alignment;
    return StyledText{text, attributes};
}

std::optional<StyledText> StyledText::attributedStringWithURL(const char* url, const char* text,
                                                              const STextAttributes* attributes)
{
    if (url == nullptr || text == nullptr)
        return std::nullopt;
    // Works on a copy, so the caller's attributes stay as they are; link, colour and underline are
    // set afterwards and win over the caller's.
    STextAttributes linked = attributes != nullptr ? *attributes : STextAttributes();
    linked.link = url;
    linked.foreground = SColorComponents{0, 0, 1, 1};
    linked.underlineStyle = 1;
    return StyledText{text, linked};
}

void StyledText::NSAttributedStringUtilsPrepareToBeDeallocated()
{
    // A later left-justified label makes the set again.
    SharedLabelAttributes().reset();
}
