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

// A sheet at the reader's caps, 4,096 rules of 16 compounds (15 "g", then
// "text.c<i>"), joined by blanks or, with children, by ">", over groups
// nested 250 deep 40 times, two texts at the bottom of each: each group is
// matched against 61,000 compounds, and with children each holds a match of
// every compound its depth allows.
inline std::string GimpSvgOfDeepSelectors(bool children)
{
    auto repeat = [](const std::string& text, int times)
    {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += text;
        return out;
    };
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>";
    for (int i = 0; i < 4096; ++i)
        svg += repeat(children ? "g > " : "g ", 15) + "text.c" + std::to_string(i) + "{font-weight:" +
               std::to_string(i) + "}";
    return svg + "</style><g font-family=\"F\"><text class=\"c7\"/>" +
           repeat(repeat("<g>", 250) + "<text class=\"c7\"/><text class=\"c8\"/>" + repeat("</g>", 250), 40) +
           "</g></svg>\n";
}
