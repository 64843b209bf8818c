#pragma once

// XCF files as GIMP writes them, built byte by byte for the readers' tests
// and GIMP's: the image properties, the layers' offsets and the layers with
// their parasites; and the hostile files made to hold a reader of them.

#include <cstdint>
#include <string>
#include <vector>

namespace GimpXcfBytes
{
inline std::string U32(uint32_t value)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
}

inline std::string XcfString(const std::string& text)
{
    return U32(static_cast<uint32_t>(text.size() + 1)) + text + '\0';
}

inline std::string Parasite(const std::string& name, const std::string& data)
{
    return XcfString(name) + U32(1) + U32(static_cast<uint32_t>(data.size())) + data;
}

// An XCF file's start as GIMP writes it: magic, size, base type, the
// precision from version 4 on, then image properties.
inline std::string Xcf(const std::string& version, const std::string& properties)
{
    std::string bytes = "gimp xcf " + version + '\0' + U32(1) + U32(1) + U32(0);
    if (version != "file" && version >= "v004")
        bytes += U32(150);
    return bytes + properties;
}

inline std::string Property(uint32_t type, const std::string& payload)
{
    return U32(type) + U32(static_cast<uint32_t>(payload.size())) + payload;
}

// An XCF file with layers: image properties, the layer offsets (64 bits from
// version 11 on) and each layer (size, type, name, properties) at its offset.
inline std::string XcfWithLayers(const std::string& version, const std::vector<std::string>& layerProperties)
{
    const bool wide = version >= "v011";
    const std::string head = Xcf(version, Property(0, ""));
    const std::size_t pointerBytes = wide ? 8 : 4;
    std::size_t at = head.size() + (layerProperties.size() + 2) * pointerBytes;
    std::string pointers;
    std::string layers;
    for (const std::string& properties : layerProperties)
    {
        pointers += (wide ? U32(0) : std::string()) + U32(static_cast<uint32_t>(at));
        const std::string layer = U32(10) + U32(10) + U32(1) + XcfString("Text") + properties + Property(0, "") +
                                  U32(0) + U32(0);
        layers += layer;
        at += layer.size();
    }
    const std::string end = wide ? U32(0) + U32(0) : U32(0);
    // The channel list, empty, follows the layers' offsets.
    return head + pointers + end + end + layers;
}

// GIMP's text parasite: its serialized text layer, strings escaped.
inline std::string TextParasite(const std::string& serialized)
{
    return Property(21, Parasite("gimp-text-layer", serialized));
}

// A version 11 XCF file whose record parasite names faces
// CorvantaHostile0-Regular, CorvantaHostile1-Regular, ..., then holds more
// in its array.
inline std::string XcfOfRecord(std::size_t faces, const std::string& more = std::string())
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
    for (std::size_t i = 0; i < faces; ++i)
        text += "<dict><key>PostScriptName</key><string>CorvantaHostile" + std::to_string(i) +
                "-Regular</string></dict>";
    text += more + "</array></plist>";
    return Xcf("v011", Property(21, Parasite("corvanta-glyphseal", text)) + Property(0, ""));
}

// A version 11 XCF file whose layer offsets point into body, which follows
// them: each offset is a place in body.
inline std::string XcfWithLayerOffsets(const std::vector<uint32_t>& places, const std::string& body)
{
    const std::string head = Xcf("v011", Property(0, ""));
    const std::size_t start = head.size() + (places.size() + 2) * 8;
    std::string pointers;
    for (const uint32_t place : places)
        pointers += U32(0) + U32(static_cast<uint32_t>(start + place));
    return head + pointers + U32(0) + U32(0) + U32(0) + U32(0) + body;
}

// A text layer's properties whose text parasite, naming "Hostile", comes
// after 10,000 others, each as small as a parasite can be (no name, no data:
// GIMP's own loader refuses the layer at the first of them).
inline std::string PropertiesOfManyParasites()
{
    std::string parasites;
    for (int i = 0; i < 10000; ++i)
        parasites += U32(0) + U32(1) + U32(0);
    return Property(21, parasites + Parasite("gimp-text-layer", "(font \"Hostile\")")) + Property(0, "");
}

// 4,000 offsets of one layer of 10,000 parasites (152 KB).
inline std::string XcfOfOneLayerOffsetAgain()
{
    const std::string layer = U32(10) + U32(10) + U32(1) + XcfString("Text") + PropertiesOfManyParasites();
    return XcfWithLayerOffsets(std::vector<uint32_t>(4000, 0), layer);
}

// 4,000 layers whose headers overlap: the k-th, four bytes after the one
// before, names a layer whose name ends where the next one's does, so that
// all of them have the one list of 10,000 parasites that follows.
inline std::string XcfOfOverlappingLayers()
{
    constexpr uint32_t kLayers = 4000;
    std::vector<uint32_t> places;
    std::string headers = U32(0) + U32(0) + U32(0);
    for (uint32_t k = 0; k < kLayers; ++k)
    {
        places.push_back(4 * k);
        headers += U32(4 * (kLayers - 1 - k));
    }
    return XcfWithLayerOffsets(places, headers + PropertiesOfManyParasites());
}

// The n-th hostile family, in letters: a number would be read as the
// description's size.
inline std::string HostileFamily(std::size_t n)
{
    std::string letters;
    do
    {
        letters += static_cast<char>('a' + n % 26);
        n /= 26;
    } while (n > 0);
    return "Corvanta Hostile " + letters;
}

// Two text layers naming 4,096 distinct fonts that no one has, 2,050 of
// them twice.
inline std::string XcfOfDistinctTextLayerFonts()
{
    auto spans = [](std::size_t from, std::size_t to)
    {
        std::string text;
        for (std::size_t i = from; i < to; ++i)
            text += "<span font=\\\"" + HostileFamily(i) + "\\\">a</span>";
        return text;
    };
    auto layer = [](std::size_t font, const std::string& spans)
    { return TextParasite("(font \"" + HostileFamily(font) + "\")\n(markup \"<markup>" + spans + "</markup>\")\n"); };
    return XcfWithLayers("v011", {layer(0, spans(0, 2048)), layer(2048, spans(2048, 4096) + spans(0, 2048))});
}
}  // namespace GimpXcfBytes
