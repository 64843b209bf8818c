#include "GimpXcfRecord.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace
{
// "gimp xcf " and a four-letter version ("file", "v001" ...), then a zero.
constexpr std::size_t kMagicLength = 14;
// XCF's image property types.
constexpr uint32_t kPropEnd = 0;
constexpr uint32_t kPropParasites = 21;
// An image has a few dozen properties; more means a damaged file.
constexpr int kMaxProperties = 4096;
// Image parasites (comments, colour profiles, records) stay far below this;
// a larger parasite list is not read into memory.
constexpr uint32_t kMaxParasitesBytes = 64u << 20;

bool ReadU32(std::istream& in, uint32_t& value)
{
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), 4))
        return false;
    value = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    return true;
}

// A cursor over the parasites' bytes: every read checks what is left.
class SParasiteCursor
{
public:
    explicit SParasiteCursor(const std::vector<char>& bytes) : mBytes(bytes) {}
    bool AtEnd() const { return mAt == mBytes.size(); }
    bool U32(uint32_t& value)
    {
        if (mBytes.size() - mAt < 4)
            return false;
        const auto* b = reinterpret_cast<const unsigned char*>(mBytes.data() + mAt);
        value = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
        mAt += 4;
        return true;
    }
    bool Bytes(uint32_t length, std::string& out)
    {
        if (mBytes.size() - mAt < length)
            return false;
        out.assign(mBytes.data() + mAt, length);
        mAt += length;
        return true;
    }

private:
    const std::vector<char>& mBytes;
    std::size_t mAt = 0;
};

// XCF strings count their terminating zero.
bool XcfString(SParasiteCursor& cursor, std::string& text)
{
    uint32_t length = 0;
    if (!cursor.U32(length) || !cursor.Bytes(length, text))
        return false;
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return true;
}
}  // namespace

namespace GimpXcfRecord
{
std::string ReadImageParasite(const std::string& path, const std::string& parasiteName)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    char magic[kMagicLength];
    if (size < static_cast<std::streamoff>(kMagicLength) || !in.read(magic, kMagicLength) ||
        std::memcmp(magic, "gimp xcf ", 9) != 0 || magic[kMagicLength - 1] != '\0')
        return std::string();
    int version = 0;
    if (std::memcmp(magic + 9, "file", 4) != 0)
    {
        if (magic[9] != 'v')
            return std::string();
        for (int i = 10; i < 13; ++i)
        {
            if (magic[i] < '0' || magic[i] > '9')
                return std::string();
            version = version * 10 + (magic[i] - '0');
        }
    }
    uint32_t header = 0;
    // Width, height, base type; from version 4 on the precision too.
    for (int i = 0; i < (version >= 4 ? 4 : 3); ++i)
        if (!ReadU32(in, header))
            return std::string();
    for (int property = 0; property < kMaxProperties; ++property)
    {
        uint32_t type = 0;
        uint32_t length = 0;
        if (!ReadU32(in, type) || !ReadU32(in, length))
            return std::string();
        if (type == kPropEnd)
            return std::string();
        const std::streamoff left = size - in.tellg();
        if (static_cast<std::streamoff>(length) > left)
            return std::string();
        if (type != kPropParasites)
        {
            in.seekg(length, std::ios::cur);
            continue;
        }
        if (length > kMaxParasitesBytes)
            return std::string();
        std::vector<char> bytes(length);
        if (length > 0 && !in.read(bytes.data(), length))
            return std::string();
        SParasiteCursor cursor(bytes);
        while (!cursor.AtEnd())
        {
            std::string name;
            std::string data;
            uint32_t flags = 0;
            uint32_t dataLength = 0;
            if (!XcfString(cursor, name) || !cursor.U32(flags) || !cursor.U32(dataLength) ||
                !cursor.Bytes(dataLength, data))
                return std::string();
            if (name == parasiteName)
                return data;
        }
    }
    return std::string();
}
}  // namespace GimpXcfRecord
