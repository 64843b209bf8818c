#include "GMIMEEncoding.h"

#include <ctime>

#include "CoreErrorCodes.h"
#include "GAppleFileFormat.h"
#include "GBigEndian.h"
#include "GAppleDoubleStore.h"
#include "GCheck.h"
#include "GDurableFile.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GResFile.h"

namespace {

const char* const kLogId = "Miscellaneous";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

enum EEntryID
{
    kEntryDataFork = 1,
    kEntryResourceFork = 2,
    kEntryRealName = 3,
    kEntryFileDates = 8,
    kEntryFinderInfo = 9
};

// Seconds between 1970-01-01 and 2000-01-01, the AppleSingle epoch.
const TSInt64 kAppleEpochOffset = 946684800;
const TUInt32 kUnknownDate = 0x80000000;

// -1 for a character outside the alphabet, -2 for one that is skipped.
int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '=')
        return -2;
    return -1;
}

std::string EncodeBytes(const unsigned char* p, size_t n)
{
    std::string text;
    text.reserve((n + 2) / 3 * 4 + (n / 54) + 1);
    size_t column = 0;
    auto put = [&](char c) {
        text.push_back(c);
        if (++column == GMIMEEncoding::kBase64LineLength)
        {
            text.push_back('\n');
            column = 0;
        }
    };
    for (size_t i = 0; i < n; i += 3)
    {
        const TUInt32 b0 = p[i];
        const TUInt32 b1 = i + 1 < n ? p[i + 1] : 0;
        const TUInt32 b2 = i + 2 < n ? p[i + 2] : 0;
        const TUInt32 triple = (b0 << 16) | (b1 << 8) | b2;
        put(kBase64Alphabet[(triple >> 18) & 63]);
        put(kBase64Alphabet[(triple >> 12) & 63]);
        put(i + 1 < n ? kBase64Alphabet[(triple >> 6) & 63] : '=');
        put(i + 2 < n ? kBase64Alphabet[triple & 63] : '=');
    }
    return text;
}

// False for text with a character outside the alphabet or a dangling
// single character; out is left alone then.
bool DecodeText(const char* p, size_t n, std::string& out)
{
    std::string bytes;
    bytes.reserve(n / 4 * 3 + 3);
    TUInt32 accumulator = 0;
    int bits = 0;
    size_t symbols = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const int v = Base64Value(static_cast<unsigned char>(p[i]));
        if (v == -2)
            continue;
        if (v < 0)
            return false;
        ++symbols;
        accumulator = (accumulator << 6) | TUInt32(v);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            bytes.push_back(static_cast<char>((accumulator >> bits) & 0xFF));
        }
    }
    // One symbol alone cannot carry a byte: the text was cut.
    if (symbols % 4 == 1)
        return false;
    out = std::move(bytes);
    return true;
}

TSInt32 AppleTimeNow()
{
    return static_cast<TSInt32>(static_cast<TSInt64>(std::time(nullptr)) - kAppleEpochOffset);
}

std::vector<TByte> ToBytes(const std::string& s)
{
    return std::vector<TByte>(s.begin(), s.end());
}

std::string ToString(const std::vector<TByte>& v)
{
    return std::string(v.begin(), v.end());
}

} // namespace

// ---- Base64 ----

TUInt32 GMIMEEncoding::Base64Encode(const std::string& in, std::string& out)
{
    out = EncodeBytes(reinterpret_cast<const unsigned char*>(in.data()), in.size());
    return 0;
}

TUInt32 GMIMEEncoding::Base64Encode(const std::vector<TByte>& in, std::string& out)
{
    out = EncodeBytes(in.data(), in.size());
    return 0;
}

TUInt32 GMIMEEncoding::Base64Encode(const GFileSystemSpec& fsFilePath, std::string& out)
{
    out.clear();
    std::vector<TByte> vBytes;
    CHK_ERR(kLevel, kLogId, GFile::Read(fsFilePath, vBytes));
    out = EncodeBytes(vBytes.data(), vBytes.size());
    return 0;
}

TUInt32 GMIMEEncoding::Base64Decode(const std::string& in, std::string& out)
{
    CHK_COND(kLevel, kLogId, !DecodeText(in.data(), in.size(), out), GFileSystem::kCouldNotDecodeInput);
    return 0;
}

TUInt32 GMIMEEncoding::Base64Decode(const std::string& in, std::vector<TByte>& out)
{
    std::string decoded;
    CHK_ERR(kLevel, kLogId, Base64Decode(in, decoded));
    out = ToBytes(decoded);
    return 0;
}

TUInt32 GMIMEEncoding::Base64Decode(const GFileSystemSpec& fsFilePath, std::string& out)
{
    std::vector<TByte> vBytes;
    CHK_ERR(kLevel, kLogId, GFile::Read(fsFilePath, vBytes));
    CHK_ERR(kLevel, kLogId, Base64Decode(ToString(vBytes), out));
    return 0;
}

TUInt32 GMIMEEncoding::Base64Decode(const GFileSystemSpec& fsEncodedFile, const GFileSystemSpec& fsDecodedFile)
{
    std::string strDecoded;
    CHK_ERR(kLevel, kLogId, Base64Decode(fsEncodedFile, strDecoded));
    CHK_ERR(kLevel, kLogId, GDurableFile::WriteFile(fsDecodedFile, strDecoded));
    return 0;
}

// ---- AppleSingle packing ----

std::string GMIMEEncoding::Pack(const SAppleFile& file, TSInt32 appleTimeNow)
{
    std::vector<TByte> dates;
    GBigEndian::Append32(dates, static_cast<TUInt32>(appleTimeNow)); // creation
    GBigEndian::Append32(dates, static_cast<TUInt32>(appleTimeNow)); // modification
    GBigEndian::Append32(dates, kUnknownDate);                       // backup
    GBigEndian::Append32(dates, static_cast<TUInt32>(appleTimeNow)); // access

    const auto bytes = [](const auto& v) { return reinterpret_cast<const TByte*>(v.data()); };
    std::vector<GAppleFileFormat::SEntryData> entries;
    entries.push_back({kEntryRealName, bytes(file.fileName), file.fileName.size()});
    if (!file.finderInfo.empty())
        entries.push_back({kEntryFinderInfo, file.finderInfo.data(), file.finderInfo.size()});
    entries.push_back({kEntryFileDates, dates.data(), dates.size()});
    if (file.hasResourceFork && !file.resourceFork.empty())
        entries.push_back({kEntryResourceFork, file.resourceFork.data(), file.resourceFork.size()});
    if (file.hasDataFork && !file.dataFork.empty())
        entries.push_back({kEntryDataFork, file.dataFork.data(), file.dataFork.size()});
    return ToString(GAppleFileFormat::WriteImage(GAppleFileFormat::kAppleSingleMagic, entries));
}

TUInt32 GMIMEEncoding::Unpack(const std::string& packed, SAppleFile& outFile)
{
    std::vector<GAppleFileFormat::SEntryDesc> descs;
    CHK_ERR(kLevel, kLogId,
            GAppleFileFormat::ReadEntryTable(reinterpret_cast<const TByte*>(packed.data()), packed.size(),
                                             GAppleFileFormat::kAppleSingleMagic,
                                             GAppleFileFormat::kAppleDoubleMagic, descs));
    SAppleFile file;
    for (const GAppleFileFormat::SEntryDesc& d : descs)
    {
        const std::string data = packed.substr(size_t(d.nOffset), size_t(d.nLength));
        switch (d.nID)
        {
        case kEntryDataFork:
            file.dataFork = ToBytes(data);
            file.hasDataFork = true;
            break;
        case kEntryResourceFork:
            file.resourceFork = ToBytes(data);
            file.hasResourceFork = true;
            break;
        case kEntryRealName:
            file.fileName = data;
            break;
        case kEntryFinderInfo:
            file.finderInfo = ToBytes(data);
            break;
        default: // dates and unknown entries are not used
            break;
        }
    }
    outFile = std::move(file);
    return 0;
}

TUInt32 GMIMEEncoding::AppleSingleEncode(const GFileSystemSpec& fsFilePath, std::string& out)
{
    const TSInt32 now = AppleTimeNow();
    SAppleFile file;
    CHK_ERR(kLevel, kLogId, GFile::Read(fsFilePath, file.dataFork));
    file.hasDataFork = !file.dataFork.empty();
    file.fileName = fsFilePath.GetLastPathComponent();
    if (GFileSystem::OSHasResourceFork(fsFilePath))
    {
        CHK_ERR(kLevel, kLogId, GResFile::Read(fsFilePath, file.resourceFork));
        file.hasResourceFork = !file.resourceFork.empty();
    }
    CHK_ERR(kLevel, kLogId, OSFinderInfoEncode(fsFilePath, file.finderInfo));
    out = Pack(file, now);
    return 0;
}

TUInt32 GMIMEEncoding::AppleSingleDecode(const std::string& packed, const GFileSystemSpec& fsDestPath)
{
    if (packed.empty())
        return 0;
    SAppleFile file;
    CHK_ERR(kLevel, kLogId, Unpack(packed, file));
    // Everything is checked before the destination is touched; the data
    // fork replaces it whole, then fork and Finder information follow.
    CHK_COND(kLevel, kLogId,
             !file.finderInfo.empty() && file.finderInfo.size() != kCorvantaFinderInfoSize &&
                 file.finderInfo.size() != kAppleFinderInfoSize,
             CoreErrorCodes::kError);
    CHK_ERR(kLevel, kLogId, GDurableFile::WriteFile(fsDestPath, file.dataFork));
    CHK_ERR(kLevel, kLogId, OSFinderInfoDecode(file.finderInfo, fsDestPath));
    if (file.hasResourceFork)
        CHK_ERR(kLevel, kLogId, GAppleDoubleStore::WriteResourceFork(fsDestPath, file.resourceFork));
    return 0;
}

TUInt32 GMIMEEncoding::AppleSingleDecode(const GFileSystemSpec& fsFilePath, const GFileSystemSpec& fsDestPath)
{
    std::vector<TByte> vBytes;
    CHK_ERR(kLevel, kLogId, GFile::Read(fsFilePath, vBytes));
    CHK_ERR(kLevel, kLogId, AppleSingleDecode(ToString(vBytes), fsDestPath));
    return 0;
}

TUInt32 GMIMEEncoding::AppleSingleDecode(const std::vector<TByte>& packed, std::vector<TByte>& dataOut,
                                         std::vector<TByte>& resourceOut)
{
    // The forks are taken straight from the packed bytes: no temporary file
    // is needed to carry a resource fork here.
    dataOut.clear();
    resourceOut.clear();
    if (packed.empty())
        return 0;
    SAppleFile file;
    CHK_ERR(kLevel, kLogId, Unpack(ToString(packed), file));
    dataOut = std::move(file.dataFork);
    resourceOut = std::move(file.resourceFork);
    return 0;
}

void GMIMEEncoding::ConvertStringToByteVector(const std::string& in, std::vector<TByte>& out)
{
    out = ToBytes(in);
}
