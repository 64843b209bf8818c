#pragma once

// SVG files made to hold a reader: shapes whose cost in libxml2 or in the
// font look-ups grows faster than the file, shared by the readers' bounded
// test, the GIMP test and the benchmark so that each measures the same file.

#include <cstddef>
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

// An XMP packet in SVG metadata whose font list names face, its RDF
// namespace declared on the root element as Illustrator declares it.
inline std::string GimpSvgMetadataNaming(const std::string& face)
{
    return "<metadata><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description rdf:about=\"\" "
           "xmlns:xmpTPg=\"http://ns.adobe.com/xap/1.0/t/pg/\" "
           "xmlns:stFnt=\"http://ns.adobe.com/xap/1.0/sType/Font#\"><xmpTPg:Fonts><rdf:Bag><rdf:li "
           "rdf:parseType=\"Resource\"><stFnt:fontName>" +
           face + "</stFnt:fontName></rdf:li></rdf:Bag></xmpTPg:Fonts></rdf:Description></rdf:RDF></x:xmpmeta>"
                  "</metadata>";
}

// An SVG of bytes bytes or so: a photo embedded as one data URL (an
// attribute value of all but a few hundred of them), then metadata whose
// XMP font list names face and a text of that face's family. libxml2 reads
// values of up to 10,000,000 bytes; a longer one is refused, by GIMP's
// loader as by the readers.
inline std::string GimpSvgOfEmbeddedPhoto(std::size_t bytes, const std::string& face = "EBGaramond12-Regular",
                                          const std::string& family = "EB Garamond")
{
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
        "width=\"240\" height=\"80\"><image width=\"240\" height=\"80\" "
        "xlink:href=\"data:image/jpeg;base64,/9j/4AAQSkZJRgABAQ";
    const std::string tail = "\"/>" + GimpSvgMetadataNaming(face) + "<text x=\"8\" y=\"58\" font-family=\"" +
                             family + "\" font-size=\"44\">Glyph</text></svg>\n";
    const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string svg = head;
    svg.reserve(bytes + tail.size());
    for (unsigned long long state = 1; svg.size() + tail.size() < bytes;)
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        svg += digits[(state >> 58) & 63];
    }
    return svg + tail;
}

// count elements of one attribute value of valueBytes bytes each (values
// libxml2 reads, each long), then metadata naming face and a text.
inline std::string GimpSvgOfLongValues(int count, std::size_t valueBytes,
                                       const std::string& face = "EBGaramond12-Regular")
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
    for (int i = 0; i < count; ++i)
        svg += "<desc data-v=\"" + std::string(valueBytes, 'v') + "\"/>";
    return svg + GimpSvgMetadataNaming(face) + "<text font-family=\"EB Garamond\">a</text></svg>\n";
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
