#pragma once

// soffice's strings (UTF-16) and the extension's (UTF-8), one way each.
//
// Threads: any.

#include <rtl/ustring.hxx>

#include <string>

inline std::string ToUtf8(const rtl::OUString& text)
{
    return text.toUtf8().getStr();
}

inline rtl::OUString FromUtf8(const std::string& text)
{
    return rtl::OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}
