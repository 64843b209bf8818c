#include "LOFileFamilies.h"

#include <cstdlib>
#include <tuple>

namespace
{
const char kStyleNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const char kFoNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
const char kSvgNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";

// A family as ODF writes it: trimmed, and unquoted where quoted ('A B').
std::string Unquoted(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t");
    std::string family = text.substr(first, last - first + 1);
    if (family.size() >= 2 && (family.front() == '\'' || family.front() == '"') && family.back() == family.front())
        family = family.substr(1, family.size() - 2);
    return family;
}
}  // namespace

void LOFileFamilies::Add(const std::string& family)
{
    if (!family.empty() && mFamilies.size() < kMaxFamilies && mListed.insert(family).second)
        mFamilies.push_back(family);
}

void LOFileFamilies::AddStyle(const LOXmlReader& reader)
{
    bool bold = false;
    bool italic = false;
    for (const auto& [weightName, styleName, weightNamespace] :
         {std::tuple{"font-weight", "font-style", kFoNamespace},
          std::tuple{"font-weight-asian", "font-style-asian", kStyleNamespace},
          std::tuple{"font-weight-complex", "font-style-complex", kStyleNamespace}})
    {
        if (const auto weight = LOXmlAttribute(reader.get(), weightName, weightNamespace))
            bold = bold || *weight == "bold" || std::atoi(weight->c_str()) >= 600;
        if (const auto slant = LOXmlAttribute(reader.get(), styleName, weightNamespace))
            italic = italic || *slant == "italic" || *slant == "oblique";
    }
    if (bold || italic)
        mStyles.insert(bold && italic ? "Bold Italic" : bold ? "Bold" : "Italic");
}

void LOFileFamilies::Read(const LOXmlSource& source)
{
    LOXmlStream stream(source, kMaxXmlBytes);
    const LOXmlReader reader = stream.OpenReader();
    if (!reader)
        return;
    // The stream's declarations: a style:font-name names one of them. They
    // come before the styles, as ODF orders a stream's parts.
    std::map<std::string, std::string> declared;
    while (xmlTextReaderRead(reader.get()) == 1)
    {
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT)
            continue;
        if (LOXmlIs(reader.get(), "font-face", kStyleNamespace))
        {
            const auto name = LOXmlAttribute(reader.get(), "name", kStyleNamespace);
            const auto family = LOXmlAttribute(reader.get(), "font-family", kSvgNamespace);
            if (name && family && declared.size() < kMaxFamilies)
                declared.emplace(*name, Unquoted(*family));
            continue;
        }
        if (!LOXmlIs(reader.get(), "text-properties", kStyleNamespace))
            continue;
        AddStyle(reader);
        if (const auto family = LOXmlAttribute(reader.get(), "font-family", kFoNamespace))
            Add(Unquoted(*family));
        for (const char* script : {"font-family-asian", "font-family-complex"})
            if (const auto family = LOXmlAttribute(reader.get(), script, kStyleNamespace))
                Add(Unquoted(*family));
        for (const char* script : {"font-name", "font-name-asian", "font-name-complex"})
            if (const auto name = LOXmlAttribute(reader.get(), script, kStyleNamespace))
            {
                const auto at = declared.find(*name);
                Add(at != declared.end() ? at->second : *name);
            }
    }
}

void LOFileFamilies::ReadFlatFile(const std::string& path)
{
    LOXmlReadRegularFile(path, [this](const LOXmlSource& source) { Read(source); });
}
