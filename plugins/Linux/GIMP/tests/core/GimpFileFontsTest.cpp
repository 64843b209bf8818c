// The fonts GIMP's own and plain files name before GIMP reads them: the
// record parasite of an XCF file and the fonts of its text layers (read
// from the bytes GIMP writes, and refused when they lie), and the fonts a
// plain SVG's text asks for by CSS properties, inherited as CSS inherits
// them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GimpActivation.h"
#include "GimpSvgFonts.h"
#include "GimpXcfRecord.h"
#include "GlyphSealSupport.h"

namespace
{
std::string U32(uint32_t value)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
}

std::string XcfString(const std::string& text)
{
    return U32(static_cast<uint32_t>(text.size() + 1)) + text + '\0';
}

std::string Parasite(const std::string& name, const std::string& data)
{
    return XcfString(name) + U32(1) + U32(static_cast<uint32_t>(data.size())) + data;
}

// An XCF file's start as GIMP writes it: magic, size, base type, the
// precision from version 4 on, then image properties.
std::string Xcf(const std::string& version, const std::string& properties)
{
    std::string bytes = "gimp xcf " + version + '\0' + U32(1) + U32(1) + U32(0);
    if (version != "file" && version >= "v004")
        bytes += U32(150);
    return bytes + properties;
}

std::string Property(uint32_t type, const std::string& payload)
{
    return U32(type) + U32(static_cast<uint32_t>(payload.size())) + payload;
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

const char* const kRecordText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
    "<dict><key>PostScriptName</key><string>EBGaramond12-Regular</string></dict>"
    "<dict><key>PostScriptName</key><string>LMRoman10-Bold</string></dict>"
    "<string>not a record</string></array></plist>";

TEST(GimpFileFontsTest, XcfRecordParasiteIsReadFromTheFileAndLiesGiveNothing)
{
    const std::string record = kRecordText;
    const std::string parasites = Parasite("gimp-comment", "Made with GIMP") + Parasite("corvanta-glyphseal", record);
    const std::string resolution = Property(19, U32(0x42900000) + U32(0x42900000));
    std::string cutParasite = Property(21, parasites);
    cutParasite.resize(cutParasite.size() - 5);
    struct
    {
        const char* name;
        std::string bytes;
        std::string expected;
    } const kCases[] = {
        {"current version", Xcf("v011", resolution + Property(21, parasites) + Property(0, "")), record},
        {"first version", Xcf("file", Property(21, parasites) + Property(0, "")), record},
        {"no record", Xcf("v011", Property(21, Parasite("gimp-comment", "x")) + Property(0, "")), ""},
        {"properties end first", Xcf("v011", Property(0, "") + Property(21, parasites)), ""},
        {"cut short", Xcf("v011", cutParasite), ""},
        {"length beyond the file", Xcf("v011", U32(21) + U32(0x7FFFFFFF) + parasites), ""},
        {"parasite longer than its list",
         Xcf("v011", Property(21, XcfString("corvanta-glyphseal") + U32(1) + U32(1000) + "abc")), ""},
        {"not XCF", "GIMP xcf v011" + std::string(1, '\0') + parasites, ""},
        {"empty", "", ""},
    };
    const std::string folder = FmTestMakeTempFolder("xcf");
    for (const auto& c : kCases)
    {
        const std::string path = folder + "/image.xcf";
        Write(path, c.bytes);
        EXPECT_EQ(GimpXcfRecord::ReadImageParasite(path, "corvanta-glyphseal"), c.expected) << c.name;
    }

    // The file's fonts are the record's faces.
    const std::string path = folder + "/saved.xcf";
    Write(path, Xcf("v011", Property(21, parasites) + Property(0, "")));
    CFMutableArrayRef fonts = GimpActivation::CreateFileFontRecords(path);
    std::vector<std::string> names;
    for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
        names.push_back(GlyphSealSupport::GetStringValue(
            static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, i)), kGM_PostScriptNameKey));
    CFRelease(fonts);
    EXPECT_EQ(names, (std::vector<std::string>{"EBGaramond12-Regular", "LMRoman10-Bold"}));
}

// An XCF file with layers: image properties, the layer offsets (64 bits from
// version 11 on) and each layer (size, type, name, properties) at its offset.
std::string XcfWithLayers(const std::string& version, const std::vector<std::string>& layerProperties)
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
std::string TextParasite(const std::string& serialized)
{
    return Property(21, Parasite("gimp-text-layer", serialized));
}

TEST(GimpFileFontsTest, XcfTextLayerFontsAreReadFromTheFileAndLiesGiveNothing)
{
    const std::string plain = TextParasite("(text \"Hello\")\n(font \"URW Gothic Demi\")\n(font-size 40)\n");
    const std::string marked = TextParasite(
        "(font \"Noto Sans Mono Medium\")\n(font-size 20)\n"
        "(markup \"<markup><span font=\\\"C059 Bold Italic\\\">a</span>\\n"
        "<span font_desc=\\\"Nimbus Sans Narrow\\\">b \\342\\200\\224</span></markup>\")\n");
    const std::string other = Property(21, Parasite("gimp-comment", "(font \"Not A Text Layer\")"));
    std::string lyingOffset = XcfWithLayers("v011", {plain});
    lyingOffset.replace(Xcf("v011", Property(0, "")).size(), 8, U32(0) + U32(0x7FFFFFF0));
    std::string cutText = XcfWithLayers("v011", {plain});
    cutText.resize(cutText.size() - 30);
    const std::vector<std::string> both = {"URW Gothic Demi", "Noto Sans Mono Medium", "C059 Bold Italic",
                                           "Nimbus Sans Narrow"};
    const struct
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
    } kCases[] = {
        {"current version", XcfWithLayers("v011", {plain, other, marked}), both},
        {"32-bit offsets", XcfWithLayers("v003", {plain, marked}), both},
        {"first version", XcfWithLayers("file", {plain}), {"URW Gothic Demi"}},
        {"no text layer", XcfWithLayers("v011", {other}), {}},
        {"an offset beyond the file", lyingOffset, {}},
        {"cut short", cutText, {}},
        {"no layers", Xcf("v011", Property(0, "") + U32(0) + U32(0)), {}},
        {"image properties unended", Xcf("v011", Property(19, U32(1) + U32(1))), {}},
    };
    const std::string folder = FmTestMakeTempFolder("xcftext");
    const std::string path = folder + "/image.xcf";
    for (const auto& c : kCases)
    {
        Write(path, c.bytes);
        EXPECT_EQ(GimpXcfRecord::ReadTextLayerFonts(path), c.expected) << c.name;
    }
}

TEST(GimpFileFontsTest, SvgTextFontsAreInheritedAsCssInheritsThem)
{
    const std::string folder = FmTestMakeTempFolder("svg");
    const std::string path = folder + "/drawing.svg";
    Write(path,
          "<?xml version=\"1.0\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" font-family=\"serif\">\n"
          " <g font-family=\"EB Garamond\" font-weight=\"bold\">\n"
          "  <text x=\"1\" y=\"1\">Bold by the group</text>\n"
          "  <text style=\"font-weight:normal;font-style:italic\">Italic<tspan font-weight=\"700\">and "
          "bold</tspan></text>\n"
          "  <rect style=\"font-family:Unused\"/>\n"
          " </g>\n"
          " <text style=\"font-family:'Missing Face', 'Inter Display', sans-serif;font-stretch:condensed "
          "!important\" font-family=\"Overridden\">Condensed</text>\n"
          " <text font-family=\"EB Garamond\" font-weight=\"bold\">Again</text>\n"
          " <text>Generic</text>\n"
          " <text font-family=\"inherit\">Still generic</text>\n"
          "</svg>\n");
    const std::vector<GimpSvgFonts::SSvgFont> expected = {
        {"EB Garamond", "bold", "", ""},
        {"EB Garamond", "normal", "italic", ""},
        {"EB Garamond", "700", "italic", ""},
        {"'Missing Face', 'Inter Display', sans-serif", "", "", "condensed"},
        {"serif", "", "", ""},
    };
    const std::vector<GimpSvgFonts::SSvgFont> fonts = GimpSvgFonts::ReadTextFonts(path);
    ASSERT_EQ(fonts.size(), expected.size());
    for (std::size_t i = 0; i < fonts.size(); ++i)
    {
        EXPECT_EQ(fonts[i].families, expected[i].families) << i;
        EXPECT_EQ(fonts[i].weight, expected[i].weight) << i;
        EXPECT_EQ(fonts[i].style, expected[i].style) << i;
        EXPECT_EQ(fonts[i].stretch, expected[i].stretch) << i;
    }

    // Text that does not parse names nothing.
    Write(path, "<svg><text font-family=\"EB Garamond\">unclosed");
    EXPECT_TRUE(GimpSvgFonts::ReadTextFonts(path).empty());
}
}  // namespace
