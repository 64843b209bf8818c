#include "LOPackageLinks.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "LOXmlStream.h"
#include "PluginTraceLog.h"

namespace
{
const char kDrawNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
const char kXlinkNamespace[] = "http://www.w3.org/1999/xlink";

// The attribute's value, or empty.
std::string Attribute(xmlTextReader* reader, const char* name, const char* ns)
{
    return LOXmlAttribute(reader, name, ns).value_or(std::string());
}
}  // namespace

bool LOPackageLinks::IsInsidePackage(const std::string& href)
{
    if (href.empty() || href[0] == '/' || href[0] == '#' || href.rfind("../", 0) == 0 || href == "..")
        return false;
    // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    const std::size_t colon = href.find(':');
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(href[0])) &&
        std::all_of(href.begin(), href.begin() + static_cast<std::ptrdiff_t>(colon),
                    [](char c)
                    { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }))
        return false;
    return true;
}

void LOPackageLinks::Read(const Source& source, bool package)
{
    if (mLinks.size() >= kMaxLinks)
        return;
    LOXmlStream stream(source, kMaxXmlBytes);
    const LOXmlReader reader = stream.OpenReader();
    if (!reader)
        return;
    // The frames open around the reader's position: their depth and name.
    std::vector<std::pair<int, std::string>> frames;
    int result = 0;
    while (mLinks.size() < kMaxLinks && (result = xmlTextReaderRead(reader.get())) == 1)
    {
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT)
            continue;
        const int depth = xmlTextReaderDepth(reader.get());
        while (!frames.empty() && frames.back().first >= depth)
            frames.pop_back();
        if (LOXmlIs(reader.get(), "frame", kDrawNamespace))
        {
            if (!xmlTextReaderIsEmptyElement(reader.get()))
                frames.emplace_back(depth, Attribute(reader.get(), "name", kDrawNamespace));
            continue;
        }
        if (!LOXmlIs(reader.get(), "image", kDrawNamespace))
            continue;
        std::string href = Attribute(reader.get(), "href", kXlinkNamespace);
        if (href.empty() || href[0] == '#' || (package && IsInsidePackage(href)))
            continue;
        mLinks.push_back({frames.empty() ? std::string() : frames.back().second, std::move(href)});
    }
    if (result < 0)
        OutputIndentedAndFormattedString(0, "The document's XML ends in a fault; %d links read before it",
                                         static_cast<int>(mLinks.size()));
    if (mLinks.size() >= kMaxLinks)
        OutputIndentedAndFormattedString(0, "The document's links past the first %d are left",
                                         static_cast<int>(kMaxLinks));
}

void LOPackageLinks::ReadFlatFile(const std::string& path)
{
    LOXmlReadRegularFile(path, [this](const LOXmlSource& source) { Read(source, false); });
}
