#pragma once

// What the glyph windows share, for the window and its parts: the open
// windows, the recent-glyph row and the remembered size (one instance for
// the process, as the functions are inline), the localised formats fetched
// once, and the small readers of typed numbers and notifications.
//
// Main thread only, as the windows.

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GlyphWindowController.h"
#include "PreviewActivationManager.h"
#include "StringUtils.h"

namespace GlyphWindowShared
{
inline constexpr const char* kLogId = "GlyphWindowController";
inline constexpr TSInt32 kActivationMode_inactive = 0;
inline constexpr TSInt32 kActivationMode_userTemporary = 3;
inline constexpr TSInt32 kActivationMode_missing = 7;
inline constexpr TSInt32 kActivationMode_inactiveUserPermanent = 8;

struct SSharedState
{
    std::vector<GlyphWindowController::TPtr> openWindows;
    std::vector<EFontGlyphCell::TPtr> topRowGlyphs;
    bool autoFontSizeMode = true;
    TSInt64 pointSize = 0;
    // The localised formats, fetched once.
    bool formatsFetched = false;
    std::string entireFont, nameFormat, codePointFormat, glyphIDFormat, codePageFormat, glyphNameFormat,
        keystrokeFormat;
};

inline SSharedState& Shared()
{
    static SSharedState state;
    return state;
}

inline const SSharedState& Formats()
{
    SSharedState& s = Shared();
    if (!s.formatsFetched)
    {
        s.entireFont = GLocalizedStrings::Get("EntireFontCodePage");
        s.nameFormat = GLocalizedStrings::Get("SelectedGlyphNameFormat");
        s.codePointFormat = GLocalizedStrings::Get("CodePointTooltip");
        s.glyphIDFormat = GLocalizedStrings::Get("GlyphIDTooltip");
        s.codePageFormat = GLocalizedStrings::Get("CodePageTooltip");
        s.glyphNameFormat = GLocalizedStrings::Get("GlyphNameTooltip");
        s.keystrokeFormat = GLocalizedStrings::Get("KeystrokeTooltip");
        s.formatsFetched = true;
    }
    return s;
}

inline std::string Format(const std::string& format, const std::string& argument)
{
    return StringUtils::stringWithFormat(format, {argument});
}

// NSString's intValue: leading white space, a sign, the leading digits.
inline TUInt32 LeadingDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    unsigned long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<unsigned long long>(value * 10 + (text[i] - '0'), 0xFFFFFFFFull);
    return negative ? 0 : static_cast<TUInt32>(value);
}

// A hexadecimal scan: leading white space, an optional "0x", the digits.
inline TUInt32 LeadingHex(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    unsigned long long value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        value = std::min<unsigned long long>(value * 16 + (c <= '9' ? c - '0' : c - 'a' + 10), 0xFFFFFFFFull);
    }
    return static_cast<TUInt32>(value);
}

inline std::shared_ptr<FontProxy> AsFont(const std::shared_ptr<GItem>& item)
{
    return item && item->kind() == GItem::kItem_FontProxy ? std::static_pointer_cast<FontProxy>(item) : nullptr;
}

inline std::shared_ptr<FontProxy> FontOf(const GNotification& notification)
{
    const GDictValue* value =
        notification.userInfo
            ? notification.userInfo->Get(PreviewActivationManager::kPreviewActivationManager_UserInfo_FontProxyKey)
            : nullptr;
    if (value == nullptr)
        return nullptr;
    if (const auto* font = value->GetObjectAs<std::shared_ptr<FontProxy>>())
        return *font;
    if (const auto* item = value->GetObjectAs<std::shared_ptr<GItem>>())
        return AsFont(*item);
    return nullptr;
}
}  // namespace GlyphWindowShared
