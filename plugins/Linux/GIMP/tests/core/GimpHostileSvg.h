#pragma once

// SVG files made to hold a reader: shapes whose cost in libxml2 or in the
// font look-ups grows faster than the file, shared by the readers' bounded
// test, the GIMP test and the benchmark so that each measures the same file.

#include <string>

// One text element of count attributes, the i-th named prefix + i and
// holding value.
inline std::string GimpSvgOfNumberedAttributes(int count, const std::string& prefix, const std::string& value)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text font-family=\"EB Garamond\"";
    for (int i = 0; i < count; ++i)
        svg += " " + prefix + std::to_string(i) + "=\"" + value + "\"";
    return svg + ">a</text></svg>\n";
}

// One text element of count attributes (' a0=""', ' a1=""', ...).
inline std::string GimpSvgOfAttributes(int count)
{
    return GimpSvgOfNumberedAttributes(count, "a", "");
}

// One text element declaring count namespaces.
inline std::string GimpSvgOfNamespaces(int count)
{
    return GimpSvgOfNumberedAttributes(count, "xmlns:p", "u");
}

// count text elements, each with a family list just under the 1 KiB a list
// may take: about 170 names, no name in two lists.
inline std::string GimpSvgOfFamilyLists(int count)
{
    const char* const digits = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    long name = 0;
    for (int element = 0; element < count; ++element)
    {
        std::string list;
        while (list.size() + 7 <= 1024)
        {
            std::string word = "Q";
            for (long rest = name++, i = 0; i < 4; ++i, rest /= 36)
                word += digits[rest % 36];
            list += (list.empty() ? "" : ",") + word;
        }
        svg += "<text font-family=\"" + list + "\">a</text>";
    }
    return svg + "</svg>\n";
}
