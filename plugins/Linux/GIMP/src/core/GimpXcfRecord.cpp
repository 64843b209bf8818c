#include "GimpXcfRecord.h"

#include <cstdint>
#include <cstring>
#include <fstream>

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
// a larger parasite list is taken for a damaged file.
constexpr uint32_t kMaxParasitesBytes = 64u << 20;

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
}  // namespace

namespace GimpXcfRecord
{
std::string ReadImageParasite(const std::string& path, const std::string& parasiteName, std::size_t maxBytes)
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
        SParasiteCursor cursor(in, length);
        while (!cursor.AtEnd())
        {
            bool wanted = false;
            uint32_t flags = 0;
            uint32_t dataLength = 0;
            if (!ParasiteName(cursor, parasiteName, &wanted) || !cursor.U32(flags) || !cursor.U32(dataLength))
                return std::string();
            if (wanted)
            {
                std::string data;
                if (dataLength > maxBytes || !cursor.Bytes(dataLength, data))
                    return std::string();
                return data;
            }
            if (!cursor.Skip(dataLength))
                return std::string();
        }
    }
    return std::string();
}
}  // namespace GimpXcfRecord
