/*
 * Collects font families and bold or italic styles from XML streams, one element at a time. Read
 * handles OpenDocument streams and ReadPresentationPart handles DrawingML parts; both pass a
 * visitor to EachElement, which walks the stream and charges it to a byte budget shared by the
 * whole object. What the visitors find goes through Add, which bounds the list and drops repeats,
 * and into the set of styles. Results build up over successive calls, so the order of the streams
 * decides the order of the families.
 */
#include "LOFileFamilies.h"

#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>

namespace
{
const char kStyleNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const char kFoNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
const char kSvgNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
// DrawingML's, as PowerPoint writes it (transitional) and as the strict
// form of the standard names it.
const char* const kDrawingNamespaces[] = {"http://schemas.openxmlformats.org/drawingml/2006/main",
                                          "http://purl.oclc.org/ooxml/drawingml/main"};

bool IsDrawing(xmlTextReader* reader, const char* localName)
{
    for (const char* ns : kDrawingNamespaces)
        if (LOXmlIs(reader, localName, ns))
            return true;
    return false;
}

// An XML Schema boolean set: "1" or "true".
bool IsSet(const std::optional<std::string>& value)
{
    return value && (*value == "1" || *value == "true");
}

// A family as ODF writes it: trimmed, and unquoted where quoted ('A B').
std::string Unquoted(const std::string& text)
{
    // Text of blanks only gives an empty family, which Add then ignores.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t");
    std::string family = text.substr(first, last - first + 1);
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    // 'A B' with its quotes is 5 bytes, so the 3 from index 1 remain: A B.
    if (family.size() >= 2 && (family.front() == '\'' || family.front() == '"') && family.back() == family.front())
        family = family.substr(1, family.size() - 2);
    return family;
}
}  // namespace

void LOFileFamilies::Add(const std::string& family)
{
    // The insert comes last, so a name refused for its length or a full list is not marked as
    // listed. Names compare byte by byte: "Arial" and "arial" are two families.
    if (!family.empty() && family.size() <= kMaxFamilyBytes && mFamilies.size() < kMaxFamilies &&
        mListed.insert(family).second)
        mFamilies.push_back(family);
}

void LOFileFamilies::EachElement(const LOXmlSource& source, const std::function<void(const LOXmlReader&)>& visit)
{
    if (mXmlLeft <= 0)
        return;
    // The stream may use only what earlier streams left of the budget.
    LOXmlStream stream(source, mXmlLeft);
    {
        // The inner block destroys the reader while the stream it reads from still exists, and
        // before the remaining bytes are taken below.
        const LOXmlReader reader = stream.OpenReader();
        // The read gives 1 for a node, 0 at the end and -1 on a fault, so a malformed stream just
        // ends the loop and earlier finds stay.
        while (reader && xmlTextReaderRead(reader.get()) == 1)
            if (xmlTextReaderNodeType(reader.get()) == XML_READER_TYPE_ELEMENT)
                visit(reader);
    }
    mXmlLeft = stream.Left();
}

// Merges the Western, Asian and complex-script attributes of one element into a single style: a
// bold Western weight with an italic Asian slant gives "Bold Italic", though no one script asks
// for both.
void LOFileFamilies::AddStyle(const LOXmlReader& reader)
{
    bool bold = false;
    bool italic = false;
    for (const auto& [weightName, styleName, weightNamespace] :
         {std::tuple{"font-weight", "font-style", kFoNamespace},
          std::tuple{"font-weight-asian", "font-style-asian", kStyleNamespace},
          std::tuple{"font-weight-complex", "font-style-complex", kStyleNamespace}})
    {
        // A numeric weight counts as bold from 600: "700" does, "500" does not. A word such as
        // "normal" converts to 0.
        if (const auto weight = LOXmlAttribute(reader.get(), weightName, weightNamespace))
            bold = bold || *weight == "bold" || std::atoi(weight->c_str()) >= 600;
        if (const auto slant = LOXmlAttribute(reader.get(), styleName, weightNamespace))
            italic = italic || *slant == "italic" || *slant == "oblique";
    }
    if (bold || italic)
        mStyles.insert(bold && italic ? "Bold Italic" : bold ? "Bold" : "Italic");
}

void LOFileFamilies::AddPresentationStyle(const LOXmlReader& reader)
{
    // These attributes carry no namespace, hence the null. An absent one counts as not set, so
    // b="1" alone gives "Bold".
    const bool bold = IsSet(LOXmlAttribute(reader.get(), "b", nullptr));
    const bool italic = IsSet(LOXmlAttribute(reader.get(), "i", nullptr));
    if (bold || italic)
        mStyles.insert(bold && italic ? "Bold Italic" : bold ? "Bold" : "Italic");
}

void LOFileFamilies::Read(const LOXmlSource& source)
{
    // The stream's declarations: a style:font-name names one of them. They
    // come before the styles, as ODF orders a stream's parts.
    std::map<std::string, std::string> declared;
    EachElement(source,
                [&](const LOXmlReader& reader)
                {
                    if (LOXmlIs(reader.get(), "font-face", kStyleNamespace))
                    {
                        const auto name = LOXmlAttribute(reader.get(), "name", kStyleNamespace);
                        const auto family = LOXmlAttribute(reader.get(), "font-family", kSvgNamespace);
                        // The first declaration of a name wins, since emplace leaves an existing
                        // entry alone. The size check bounds the memory a file can claim through
                        // declarations.
                        if (name && family && declared.size() < kMaxFamilies)
                            declared.emplace(*name, Unquoted(*family));
                        // A declaration by itself adds no family; it only serves the look-up
                        // below.
                        return;
                    }
                    if (!LOXmlIs(reader.get(), "text-properties", kStyleNamespace))
                        return;
                    // Taken before any family is looked for, so properties that set only a weight
                    // or slant still count.
                    AddStyle(reader);
                    if (const auto family = LOXmlAttribute(reader.get(), "font-family", kFoNamespace))
                        Add(Unquoted(*family));
                    for (const char* script : {"font-family-asian", "font-family-complex"})
                        if (const auto family = LOXmlAttribute(reader.get(), script, kStyleNamespace))
                            Add(Unquoted(*family));
                    for (const char* script : {"font-name", "font-name-asian", "font-name-complex"})
                        if (const auto name = LOXmlAttribute(reader.get(), script, kStyleNamespace))
                        {
                            // With "Arial1" declared as the family Arial, a text naming "Arial1"
                            // adds "Arial". A name without a declaration is taken as the family
                            // itself.
                            const auto at = declared.find(*name);
                            Add(at != declared.end() ? at->second : *name);
                        }
                });
}

void LOFileFamilies::ReadPresentationPart(const LOXmlSource& source)
{
    EachElement(source,
                [&](const LOXmlReader& reader)
                {
                    // Run properties carry the weight and slant as attributes, while the faces
                    // come as elements of their own, which the reader visits separately.
                    if (IsDrawing(reader.get(), "rPr") || IsDrawing(reader.get(), "defRPr") ||
                        IsDrawing(reader.get(), "endParaRPr"))
                        AddPresentationStyle(reader);
                    if (!IsDrawing(reader.get(), "latin") && !IsDrawing(reader.get(), "ea") &&
                        !IsDrawing(reader.get(), "cs") && !IsDrawing(reader.get(), "sym"))
                        return;
                    // A reference to a theme's font ("+mj-lt", "+mn-ea") names
                    // nothing of its own: every font of the file's themes is
                    // added where the theme names it.
                    const auto face = LOXmlAttribute(reader.get(), "typeface", nullptr);
                    // The empty check must precede front(), which is undefined on an empty string.
                    if (face && !face->empty() && face->front() != '+')
                        Add(*face);
                });
}

void LOFileFamilies::ReadFlatFile(const std::string& path)
{
    // The whole file is one stream to Read, so its declarations and the texts that use them share
    // one map.
    LOXmlReadRegularFile(path, [this](const LOXmlSource& source) { Read(source); });
}
