#include "GimpXcfRecord.h"

#include <glib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <unordered_set>
#include <vector>

#include "GimpTextFonts.h"
#include "ParserRecords.h"

namespace
{
// "gimp xcf " and a four-letter version ("file", "v001" ...), then a zero.
constexpr std::size_t kMagicLength = 14;
// XCF's image property types.
constexpr uint32_t kPropEnd = 0;
constexpr uint32_t kPropParasites = 21;
// An image or a layer has a few dozen properties; more means a damaged file.
constexpr int kMaxProperties = 4096;
// The properties of a file's image and layers together, read at most.
constexpr uint32_t kMaxPropertiesRead = 1u << 20;
// The fewest bytes a parasite takes (name length, flags and data length): a
// file holds at most its size over this many, so walking no more keeps the
// walk linear in the file however its layers' offsets overlap.
constexpr std::streamoff kMinParasiteBytes = 12;
// Image parasites (comments, colour profiles, records) stay far below this;
// a larger parasite list is taken for a damaged file.
constexpr uint32_t kMaxParasitesBytes = 64u << 20;
// A text layer's serialized text, font and markup; the parasites read into
// memory for all the file's layers together stay below kMaxParasitesBytes.
constexpr std::size_t kMaxTextParasiteBytes = 4u << 20;
// Layer offsets take 64 bits from this version on.
constexpr int kFirst64BitVersion = 11;
// Images of thousands of layers exist; far more means a damaged file.
constexpr std::size_t kMaxLayers = 100000;
// The parasite GIMP keeps a text layer's text, font and markup in.
const char* const kTextParasite = "gimp-text-layer";

bool ReadU32(std::istream& in, uint32_t& value)
{
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), 4))
        return false;
    value = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    return true;
}

// A cursor over the parasite list's bytes in the file: every read checks
// what is left of the list, and what is not asked for is skipped unread, so
// memory never follows the list's size.
class SParasiteCursor
{
public:
    SParasiteCursor(std::istream& in, uint32_t length) : mIn(in), mLeft(length) {}
    bool AtEnd() const { return mLeft == 0; }
    bool U32(uint32_t& value)
    {
        if (mLeft < 4 || !ReadU32(mIn, value))
            return false;
        mLeft -= 4;
        return true;
    }
    bool Bytes(uint32_t length, std::string& out)
    {
        if (mLeft < length)
            return false;
        out.resize(length);
        if (length > 0 && !mIn.read(out.data(), length))
            return false;
        mLeft -= length;
        return true;
    }
    bool Skip(uint32_t length)
    {
        if (mLeft < length || !mIn.seekg(length, std::ios::cur))
            return false;
        mLeft -= length;
        return true;
    }

private:
    std::istream& mIn;
    uint32_t mLeft;
};

// One parasite's name (XCF strings count their terminating zero), read only
// when it can be the one wanted: *wanted tells whether it is.
bool ParasiteName(SParasiteCursor& cursor, const std::string& name, bool* wanted)
{
    uint32_t length = 0;
    if (!cursor.U32(length))
        return false;
    *wanted = false;
    if (length != name.size() && length != name.size() + 1)
        return cursor.Skip(length);
    std::string text;
    if (!cursor.Bytes(length, text))
        return false;
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    *wanted = text == name;
    return true;
}

// An XCF file opened and read up to its image properties.
struct SXcfFile
{
    std::ifstream in;
    std::streamoff size = 0;
    int version = 0;
    // The parasite bytes still to be read into memory, for all the file's
    // properties together: a file whose layers all point at one large
    // parasite is read once, not once per layer.
    uint64_t parasiteBudget = kMaxParasitesBytes;
    // The properties still to be read, for the same reason.
    uint32_t propertiesLeft = kMaxPropertiesRead;
    // The parasites still to be walked, read or skipped: offsets that land
    // in one parasite list would otherwise walk it once each.
    uint64_t parasitesLeft = 0;
};

bool OpenXcf(const std::string& path, SXcfFile& file)
{
    std::ifstream& in = file.in;
    in.open(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    file.size = in.tellg();
    in.seekg(0, std::ios::beg);
    file.parasitesLeft = static_cast<uint64_t>(file.size / kMinParasiteBytes);
    char magic[kMagicLength];
    if (file.size < static_cast<std::streamoff>(kMagicLength) || !in.read(magic, kMagicLength) ||
        std::memcmp(magic, "gimp xcf ", 9) != 0 || magic[kMagicLength - 1] != '\0')
        return false;
    if (std::memcmp(magic + 9, "file", 4) != 0)
    {
        if (magic[9] != 'v')
            return false;
        for (int i = 10; i < 13; ++i)
        {
            if (magic[i] < '0' || magic[i] > '9')
                return false;
            file.version = file.version * 10 + (magic[i] - '0');
        }
    }
    uint32_t header = 0;
    // Width, height, base type; from version 4 on the precision too.
    for (int i = 0; i < (file.version >= 4 ? 4 : 3); ++i)
        if (!ReadU32(in, header))
            return false;
    return true;
}

enum class EProperties
{
    kFound,  // the parasite asked for, the properties read up to it
    kEnded,  // the properties' end, without it
    kFailed  // cut short, or a length that lies
};

// Reads the properties at the file's place: up to the parasite of that name
// (its data in data, when it is at most maxBytes), else up to their end.
EProperties ReadProperties(SXcfFile& file, const std::string& parasiteName, std::size_t maxBytes, std::string& data)
{
    std::ifstream& in = file.in;
    for (int property = 0; property < kMaxProperties && file.propertiesLeft > 0; ++property, --file.propertiesLeft)
    {
        uint32_t type = 0;
        uint32_t length = 0;
        if (!ReadU32(in, type) || !ReadU32(in, length))
            return EProperties::kFailed;
        if (type == kPropEnd)
            return EProperties::kEnded;
        const std::streamoff left = file.size - in.tellg();
        if (static_cast<std::streamoff>(length) > left)
            return EProperties::kFailed;
        if (type != kPropParasites || parasiteName.empty())
        {
            in.seekg(length, std::ios::cur);
            continue;
        }
        if (length > kMaxParasitesBytes)
            return EProperties::kFailed;
        SParasiteCursor cursor(in, length);
        while (!cursor.AtEnd())
        {
            if (file.parasitesLeft == 0)
                return EProperties::kFailed;
            --file.parasitesLeft;
            bool wanted = false;
            uint32_t flags = 0;
            uint32_t dataLength = 0;
            if (!ParasiteName(cursor, parasiteName, &wanted) || !cursor.U32(flags) || !cursor.U32(dataLength))
                return EProperties::kFailed;
            if (!wanted)
            {
                if (!cursor.Skip(dataLength))
                    return EProperties::kFailed;
                continue;
            }
            if (dataLength > maxBytes || dataLength > file.parasiteBudget || !cursor.Bytes(dataLength, data))
                return EProperties::kFailed;
            file.parasiteBudget -= dataLength;
            return EProperties::kFound;
        }
    }
    return EProperties::kFailed;
}

// The string value of a key of GIMP's serialized text ("(font \"Sans
// Bold\")" on a line of its own), its escapes undone; false without one.
bool SerializedString(const std::string& text, const std::string& key, std::string& value)
{
    const std::string opening = "(" + key + " \"";
    std::size_t at = text.compare(0, opening.size(), opening) == 0 ? 0 : text.find("\n" + opening);
    if (at == std::string::npos)
        return false;
    const std::size_t start = at + (at == 0 ? 0 : 1) + opening.size();
    for (at = start; at < text.size() && text[at] != '"'; ++at)
        if (text[at] == '\\')
            ++at;
    if (at >= text.size())
        return false;
    // GIMP escapes its strings as g_strescape does.
    gchar* unescaped = g_strcompress(text.substr(start, at - start).c_str());
    value = unescaped;
    g_free(unescaped);
    return true;
}
}  // namespace

namespace GimpXcfRecord
{
std::string ReadImageParasite(const std::string& path, const std::string& parasiteName, std::size_t maxBytes)
{
    SXcfFile file;
    std::string data;
    if (!OpenXcf(path, file) || ReadProperties(file, parasiteName, maxBytes, data) != EProperties::kFound)
        return std::string();
    return data;
}

std::vector<std::string> ReadTextLayerFonts(const std::string& path)
{
    std::vector<std::string> fonts;
    SXcfFile file;
    std::string unused;
    if (!OpenXcf(path, file) || ReadProperties(file, std::string(), 0, unused) != EProperties::kEnded)
        return fonts;
    // The layers' offsets, group children among them, until a zero; from
    // version 11 on they take 64 bits. An offset given again names a layer
    // already listed: each layer is read once.
    std::vector<uint64_t> layers;
    std::unordered_set<uint64_t> listed;
    for (;;)
    {
        uint64_t offset = 0;
        uint32_t word = 0;
        if (file.version >= kFirst64BitVersion)
        {
            if (!ReadU32(file.in, word))
                return fonts;
            offset = uint64_t{word} << 32;
        }
        if (!ReadU32(file.in, word))
            return fonts;
        offset |= word;
        if (offset == 0)
            break;
        if (offset >= static_cast<uint64_t>(file.size) || layers.size() == kMaxLayers)
            return fonts;
        if (listed.insert(offset).second)
            layers.push_back(offset);
    }
    for (const uint64_t offset : layers)
    {
        if (fonts.size() >= ParserRecords::kMaxDocumentFonts)
            break;
        file.in.clear();
        file.in.seekg(static_cast<std::streamoff>(offset));
        uint32_t header = 0;
        uint32_t nameLength = 0;
        // Width, height and type, then the layer's name.
        if (!ReadU32(file.in, header) || !ReadU32(file.in, header) || !ReadU32(file.in, header) ||
            !ReadU32(file.in, nameLength) || static_cast<std::streamoff>(nameLength) > file.size - file.in.tellg())
            continue;
        file.in.seekg(nameLength, std::ios::cur);
        std::string text;
        if (ReadProperties(file, kTextParasite, kMaxTextParasiteBytes, text) != EProperties::kFound)
            continue;
        std::string font;
        if (SerializedString(text, "font", font) && !font.empty())
            fonts.push_back(font);
        std::string value;
        if (SerializedString(text, "markup", value))
            for (std::string& span : GimpTextFonts::FontDescriptionsFromMarkup(value, font))
                fonts.push_back(std::move(span));
    }
    return fonts;
}
}  // namespace GimpXcfRecord
