/*
 * Finds a picture's pixel size by matching the first 32 bytes of its file against known
 * signatures. Most formats hold the size in those bytes; JPEG and TIFF need further reads at
 * offsets taken from the file. All reads go through one small class that checks bounds and counts
 * them, so a broken offset ends in a refused read. A recognised format with a bad header gives
 * kUnreadable, an unknown one kNoPixels.
 */
#include "LOPictureSize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace
{
using EKind = LOPictureSize::EKind;

// The file's bytes by offset, each read checked against its length and the caps.
class SFileBytes
{
public:
    // The descriptor is borrowed: Read opens it and closes it after the last use.
    explicit SFileBytes(int fd, std::int64_t length) : mFd(fd), mLength(length) {}

    // n bytes at offset into buffer; false past the file's end or the caps.
    bool At(std::int64_t offset, std::int64_t n, std::vector<unsigned char>& buffer)
    {
        // Comparing with mLength - n avoids a sum that could overflow. In a file of 100 bytes a
        // read of 4 may start at 96 at the latest; when n exceeds the length, the difference is
        // negative and every offset is refused.
        if (offset < 0 || n < 0 || n > LOPictureSize::kMaxReadBytes || offset > mLength - n ||
            mReads >= LOPictureSize::kMaxReads)
            return false;
        ++mReads;
        buffer.resize(static_cast<size_t>(n));
        std::int64_t done = 0;
        while (done < n)
        {
            // pread may return fewer bytes than asked, so the loop goes on from done. A return of
            // 0 here means the file has become shorter since its length was taken.
            const ssize_t got = ::pread(mFd, buffer.data() + done, static_cast<size_t>(n - done), offset + done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += got;
        }
        return true;
    }

    std::int64_t Length() const { return mLength; }

private:
    int mFd;
    std::int64_t mLength;
    int mReads = 0;
};

// Takes at most 4 bytes, as more would shift the first ones out. The bytes 01 02 give 258 here and
// 513 in LittleEndian.
std::uint32_t BigEndian(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

std::uint32_t LittleEndian(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

LOPictureSize Pixels(std::uint32_t width, std::uint32_t height)
{
    LOPictureSize size;
    size.kind = EKind::kPixels;
    size.width = width;
    size.height = height;
    return size;
}

LOPictureSize Unreadable()
{
    LOPictureSize size;
    size.kind = EKind::kUnreadable;
    return size;
}

bool Starts(const std::vector<unsigned char>& head, const char* magic, size_t at = 0)
{
    const size_t n = std::strlen(magic);
    return head.size() >= at + n && std::memcmp(head.data() + at, magic, n) == 0;
}

// A JPEG's frame header, found by passing its markers' segments.
LOPictureSize Jpeg(SFileBytes& file)
{
    std::vector<unsigned char> bytes;
    // The first marker follows the two bytes FF D8 that open the file.
    std::int64_t at = 2;
    for (;;)
    {
        if (!file.At(at, 2, bytes) || bytes[0] != 0xFF)
            return Unreadable();
        const unsigned char marker = bytes[1];
        if (marker == 0xFF)
        {
            // Moves on by one byte, not two, since the second FF may itself begin the marker.
            ++at;  // a fill byte
            continue;
        }
        // The markers without a segment.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
        {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return Unreadable();  // the image ended, or its data began, before its frame header
        if (!file.At(at + 2, 2, bytes))
            return Unreadable();
        const std::uint32_t length = BigEndian(bytes.data(), 2);
        // The length counts its own two bytes, so a smaller value cannot be right.
        if (length < 2)
            return Unreadable();
        // C4, C8 and CC lie within the range of frame headers but are not frame headers.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            // Skips the marker, the length and the one precision byte. The height comes before the
            // width, hence the swapped order below; 2 + 1 + 4 bytes make the minimum length of 7.
            if (length < 7 || !file.At(at + 5, 4, bytes))
                return Unreadable();
            return Pixels(BigEndian(bytes.data() + 2, 2), BigEndian(bytes.data(), 2));
        }
        // A segment at 2 with length 16 puts the next marker at 20.
        at += 2 + length;
    }
}

// A TIFF's first image, from the width and length entries of its first directory.
LOPictureSize Tiff(SFileBytes& file, bool little)
{
    const auto number = [little](const unsigned char* p, int bytes)
    { return little ? LittleEndian(p, bytes) : BigEndian(p, bytes); };
    std::vector<unsigned char> bytes;
    if (!file.At(4, 4, bytes))
        return Unreadable();
    const std::int64_t directory = number(bytes.data(), 4);
    if (!file.At(directory, 2, bytes))
        return Unreadable();
    const std::int64_t entries = number(bytes.data(), 2);
    // More than 4096 entries would exceed kMaxReadBytes, so At refuses them.
    if (entries == 0 || !file.At(directory + 2, 12 * entries, bytes))
        return Unreadable();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    for (std::int64_t i = 0; i < entries; ++i)
    {
        const unsigned char* entry = bytes.data() + 12 * i;
        const std::uint32_t tag = number(entry, 2);
        const std::uint32_t type = number(entry + 2, 2);
        if (tag != 256 && tag != 257)
            continue;
        // SHORT or LONG, held in the entry itself.
        if (type != 3 && type != 4)
            return Unreadable();
        // A SHORT fills the first two of the field's four bytes. In a big-endian file 800 is
        // stored as 03 20 00 00, which would read as 52428800 if taken as four bytes.
        const std::uint32_t value = type == 3 ? number(entry + 8, 2) : number(entry + 8, 4);
        (tag == 256 ? width : height) = value;
    }
    // An entry that was not found leaves its 0, so both must be present.
    return width > 0 && height > 0 ? Pixels(width, height) : Unreadable();
}

LOPictureSize FromHeader(SFileBytes& file)
{
    // The first bytes tell the format and, for most, hold the size.
    std::vector<unsigned char> head;
    // A shorter file is read whole. An empty one passes the read, matches no signature and gives
    // kNoPixels.
    const std::int64_t headBytes = std::min<std::int64_t>(32, file.Length());
    if (!file.At(0, headBytes, head))
        return Unreadable();
    const size_t n = head.size();
    if (Starts(head, "\x89PNG\r\n\x1a\n"))
        return n >= 24 && Starts(head, "IHDR", 12) ? Pixels(BigEndian(&head[16], 4), BigEndian(&head[20], 4))
                                                   : Unreadable();
    if (Starts(head, "GIF87a") || Starts(head, "GIF89a"))
        return n >= 10 ? Pixels(LittleEndian(&head[6], 2), LittleEndian(&head[8], 2)) : Unreadable();
    if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return Jpeg(file);
    // The signature's fourth byte is zero, where strlen would stop, so it is compared apart.
    if (Starts(head, "II*") && n >= 4 && head[3] == 0)
        return Tiff(file, true);
    if (Starts(head, "MM") && n >= 4 && head[2] == 0 && head[3] == '*')
        return Tiff(file, false);
    if (Starts(head, "BM") && n >= 14)
    {
        if (n < 26)
            return Unreadable();
        // An OS/2 header of 12 bytes holds 16-bit sizes; the others 32-bit,
        // a negative height for a picture stored top row first.
        if (LittleEndian(&head[14], 4) == 12)
            return Pixels(LittleEndian(&head[18], 2), LittleEndian(&head[20], 2));
        // INT32_MIN is refused because its negation does not fit in 32 bits; -600 becomes 600.
        const auto height = static_cast<std::int32_t>(LittleEndian(&head[22], 4));
        const auto width = static_cast<std::int32_t>(LittleEndian(&head[18], 4));
        if (width <= 0 || height == 0 || height == INT32_MIN)
            return Unreadable();
        return Pixels(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height < 0 ? -height : height));
    }
    if (Starts(head, "RIFF") && Starts(head, "WEBP", 8))
    {
        if (n >= 30 && Starts(head, "VP8 ", 12))
            return Pixels(LittleEndian(&head[26], 2) & 0x3FFF, LittleEndian(&head[28], 2) & 0x3FFF);
        if (n >= 25 && Starts(head, "VP8L", 12))
        {
            // Two 14-bit fields, each one less than the size: a width of 800 is stored as 799. The
            // extended header below does the same with 24 bits.
            const std::uint32_t bits = LittleEndian(&head[21], 4);
            return Pixels((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
        }
        if (n >= 30 && Starts(head, "VP8X", 12))
            return Pixels(LittleEndian(&head[24], 3) + 1, LittleEndian(&head[27], 3) + 1);
        return Unreadable();
    }
    if (Starts(head, "8BPS"))
        return n >= 22 ? Pixels(BigEndian(&head[18], 4), BigEndian(&head[14], 4)) : Unreadable();
    if (n >= 12 && head[0] == 0x0A && head[1] <= 5 && head[2] == 1)
    {
        // The corners are inclusive, so 0 to 639 makes 640 pixels.
        const std::uint32_t left = LittleEndian(&head[4], 2);
        const std::uint32_t top = LittleEndian(&head[6], 2);
        const std::uint32_t right = LittleEndian(&head[8], 2);
        const std::uint32_t bottom = LittleEndian(&head[10], 2);
        if (right < left || bottom < top)
            return Unreadable();
        return Pixels(right - left + 1, bottom - top + 1);
    }
    return LOPictureSize();
}
}  // namespace

LOPictureSize LOPictureSize::Read(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Unreadable();
    struct stat st;
    LOPictureSize size = Unreadable();
    // The type is checked on the open descriptor, not the path, so the file tested is the one
    // read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    {
        SFileBytes file(fd, st.st_size);
        size = FromHeader(file);
    }
    ::close(fd);
    return size;
}
