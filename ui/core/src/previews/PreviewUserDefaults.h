#pragma once

// The user defaults hold texts; the previews' settings are integers, read
// as the platform's integerForKey reads them: 0 for a missing key or a text
// that is not a whole number.

#include <charconv>
#include <string>

#include "GTypes.h"
#include "GUserDefaults.h"

inline TSInt64 IntegerUserDefault(const std::string& key)
{
    const std::string text = GUserDefaults::Standard().GetString(key);
    TSInt64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}
