#include "RTFWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
void AppendUnicodeEscape(std::string& out, TUInt32 unit)
{
    // \uN takes a signed 16-bit number; "?" is what a reader without
    // Unicode shows (\uc1 says one such character follows).
    out += "\\u";
    out += std::to_string(static_cast<int16_t>(static_cast<uint16_t>(unit)));
    out += '?';
}

void AppendCharacter(std::string& out, char32_t c)
{
    if (c == '\\' || c == '{' || c == '}')
    {
        out += '\\';
        out += static_cast<char>(c);
    }
    else if (c == '\n' || c == 0x2029)
        out += "\\par\n";
    else if (c == 0x2028)
        out += "\\line ";
    else if (c == '\t')
        out += "\\tab ";
    else if (c >= 0x20 && c < 0x7F)
        out += static_cast<char>(c);
    else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return;
    else if (c < 0x10000)
        AppendUnicodeEscape(out, c);
    else
    {
        TUInt32 v = c - 0x10000;
        AppendUnicodeEscape(out, 0xD800 + (v >> 10));
        AppendUnicodeEscape(out, 0xDC00 + (v & 0x3FF));
    }
}

// A font name ends at ";" in the font table, so one inside it is written
// as its hex escape.
void AppendFontName(std::string& out, const std::string& name)
{
    PreviewAttributedString decoded = PreviewAttributedString::FromUTF8(name);
    for (char32_t c : decoded.string())
    {
        if (c == ';')
            out += "\\'3b";
        else if (c >= 0x20 && c != 0x7F && c != 0x2028 && c != 0x2029)
            AppendCharacter(out, c);
    }
}

int ColorComponent(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}
}  // namespace

std::string RTFWriter::RTFFromRuns(const std::vector<SRun>& runs)
{
    std::vector<std::string> families;
    std::vector<SColorComponents> colors;
    std::vector<std::pair<size_t, size_t>> indexes;  // font, colour (0: none) of each run
    for (const SRun& run : runs)
    {
        auto family = std::find(families.begin(), families.end(), run.fontFamily);
        size_t fontIndex = static_cast<size_t>(family - families.begin());
        if (family == families.end())
            families.push_back(run.fontFamily);
        size_t colorIndex = 0;
        if (run.color)
        {
            auto color = std::find(colors.begin(), colors.end(), *run.color);
            colorIndex = static_cast<size_t>(color - colors.begin()) + 1;
            if (color == colors.end())
                colors.push_back(*run.color);
        }
        indexes.emplace_back(fontIndex, colorIndex);
    }
    if (families.empty())
        families.emplace_back();

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl";
    for (size_t i = 0; i < families.size(); ++i)
    {
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
        AppendFontName(out, families[i]);
        out += ";}";
    }
    out += '}';
    if (!colors.empty())
    {
        // The leading ";" is colour 0, the reader's automatic colour.
        out += "{\\colortbl;";
        for (const SColorComponents& color : colors)
            out += "\\red" + std::to_string(ColorComponent(color.red)) + "\\green" +
                   std::to_string(ColorComponent(color.green)) + "\\blue" + std::to_string(ColorComponent(color.blue)) +
                   ';';
        out += '}';
    }
    out += "\n\\pard\\plain";
    for (size_t i = 0; i < runs.size(); ++i)
    {
        const SRun& run = runs[i];
        double size = std::clamp(std::isfinite(run.pointSize) ? run.pointSize : 12.0, 1.0, kMaxPointSize);
        out += "\\f" + std::to_string(indexes[i].first) + "\\fs" + std::to_string(std::lround(size * 2)) + "\\cf" +
               std::to_string(indexes[i].second) + ' ';
        for (char32_t c : run.text)
            AppendCharacter(out, c);
    }
    out += '}';
    return out;
}

std::string RTFWriter::RTFFromAttributedString(const PreviewAttributedString& text,
                                               const std::optional<SColorComponents>& color)
{
    std::vector<SRun> runs;
    size_t location = 0;
    for (const PreviewAttributedString::SRun& run : text.runs())
    {
        SRun out;
        out.text = text.string().substr(location, run.length);
        if (run.attributes.font)
        {
            out.fontFamily = run.attributes.font->GetFamilyName();
            out.pointSize = run.attributes.font->GetPointSize();
        }
        out.color = color;
        runs.push_back(std::move(out));
        location += run.length;
    }
    return RTFFromRuns(runs);
}
