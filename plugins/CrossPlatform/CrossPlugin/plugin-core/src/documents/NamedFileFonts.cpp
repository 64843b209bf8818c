/*
 * Collects font entries from files that a document names by path, while holding the reading to
 * limits on paths, files and bytes. Read is the way in: it turns away repeats, probes the head of
 * the file for its format, tries the XMP packet if the options ask for it, and falls back to a
 * full parse when the packet gives nothing. Each pass opens the file by path again and adds what
 * it read to m_bytesRead, from which Allowance works out the limit for the next pass. The sets of
 * paths and files live as long as the object, so one instance has to serve all the named files
 * that share the caps.
 */
#include "NamedFileFonts.h"

#include <algorithm>
#include <cstring>
#include <exempi/xmp.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>

#include "FStreamWrapper.h"
#include "FontParserEPS.h"
#include "FontParserPDF.h"
#include "GlyphsealXMP.h"
#include "PluginTraceLog.h"

namespace
{
const char kPacketBegin[] = "<?xpacket begin=";
const char kPacketEnd[] = "<?xpacket end=";
const char kProcessingEnd[] = "?>";
constexpr std::size_t kPacketBeginLength = sizeof kPacketBegin - 1;
constexpr std::size_t kPacketEndLength = sizeof kPacketEnd - 1;
// Bytes taken at a time by the packet search.
constexpr std::int64_t kSearchChunkBytes = 64 * 1024;
}  // namespace

NamedFileFonts::NamedFileFonts(const SOptions& options) : m_options(options) {}

NamedFileFonts::EFormat NamedFileFonts::FormatOf(const unsigned char* head, std::size_t length)
{
    if (length >= 4 && head[0] == 0xC5 && head[1] == 0xD0 && head[2] == 0xD3 && head[3] == 0xC6)
        return EFormat::kDOSEPS;
    // The view is bounded by length because the head is raw bytes with no terminator. The PDF mark
    // may stand anywhere in these bytes and is tested before "%!", so a head holding both counts
    // as PDF.
    const std::string_view text(reinterpret_cast<const char*>(head), std::min<std::size_t>(length, 1000));
    if (text.find("%PDF") != std::string_view::npos)
        return EFormat::kPDF;
    if (length >= 2 && head[0] == '%' && head[1] == '!')
        return EFormat::kPostScript;
    return EFormat::kNone;
}

std::int64_t NamedFileFonts::Allowance() const
{
    // The probe in Read is not cut to what remains, so the total can pass kMaxBytes; the outer max
    // turns that negative remainder into 0.
    return std::max<std::int64_t>(0, std::min(kMaxBytesPerFile, kMaxBytes - m_bytesRead));
}

bool NamedFileFonts::Read(const std::string& path, CFMutableArrayRef found)
{
    // The path is recorded before anything is opened, so one that fails is not tried again.
    if (path.empty() || found == nullptr || !m_paths.insert(path).second)
        return false;
    if (m_paths.size() > kMaxPaths || m_files.size() >= kMaxFiles || m_bytesRead >= kMaxBytes)
    {
        // Said once: a document past the caps may name a great many more.
        if (!m_toldCaps)
            OutputIndentedAndFormattedString(
                0, "Named file '%s' and those after it left: the document's named files are at their caps",
                path.c_str());
        m_toldCaps = true;
        return false;
    }
    FStreamWrapper stream;
    struct stat st;
    if (!stream.open(path, true) || ::fstat(stream.fd(), &st) != 0)
        return false;
    // Device and inode identify the file itself, which catches a second path to it, such as a link
    // or another spelling.
    if (!m_files.emplace(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)).second)
    {
        OutputIndentedAndFormattedString(0, "Named file '%s' left: the document named it before", path.c_str());
        return false;
    }
    stream.SetReadLimit(kProbeBytes);
    unsigned char head[kProbeBytes];
    const std::int64_t n = stream.read(head, kProbeBytes);
    m_bytesRead += stream.BytesRead();
    stream.close();
    // A failed read may give a negative count; it becomes 0 here, and FormatOf answers kNone for
    // an empty head.
    const EFormat format = FormatOf(head, static_cast<std::size_t>(std::max<std::int64_t>(0, n)));
    if (format == EFormat::kNone)
    {
        OutputIndentedAndFormattedString(0, "Named file '%s' left: no font-bearing format", path.c_str());
        return false;
    }
    ++m_filesRead;
    const CFIndex before = CFArrayGetCount(found);
    if (m_options.xmp != EXmp::kNone)
    {
        const std::string packet = FindXmpPacket(path, Allowance());
        if (!packet.empty() && ReadXmp(packet, found))
            return true;
    }
    // Allowance is asked again because the packet search may have used up part of the total.
    Parse(path, format, Allowance(), found);
    OutputIndentedAndFormattedString(0, "Named file '%s': %d fonts, %lld bytes of the document's named files read",
                                     path.c_str(), static_cast<int>(CFArrayGetCount(found) - before),
                                     static_cast<long long>(m_bytesRead));
    return true;
}

std::string NamedFileFonts::FindXmpPacket(const std::string& path, std::int64_t limit)
{
    FStreamWrapper stream;
    if (!stream.open(path, true))
        return {};
    stream.SetReadLimit(limit);
    std::string window;
    std::string packet;
    bool inPacket = false;
    // Where the end marker search resumes in the packet.
    std::size_t searched = 0;
    std::vector<char> chunk(static_cast<std::size_t>(kSearchChunkBytes));
    for (;;)
    {
        const std::int64_t n = stream.read(chunk.data(), kSearchChunkBytes);
        if (n <= 0)
            break;
        if (!inPacket)
        {
            window.append(chunk.data(), static_cast<std::size_t>(n));
            const std::size_t at = window.find(kPacketBegin);
            if (at == std::string::npos)
            {
                // Keep what could be the start of a marker cut by the chunk.
                window.erase(0, window.size() - std::min(window.size(), kPacketBeginLength - 1));
                continue;
            }
            inPacket = true;
            packet = window.substr(at);
            window.clear();
        }
        else
            packet.append(chunk.data(), static_cast<std::size_t>(n));
        const std::size_t end = packet.find(kPacketEnd, searched);
        if (end != std::string::npos)
        {
            // Starting past the end marker keeps the "?>" that closes the begin instruction from
            // matching. If the closing "?>" is still in the next chunk, searched stays put and the
            // same end marker is found again.
            const std::size_t close = packet.find(kProcessingEnd, end + kPacketEndLength);
            if (close != std::string::npos)
            {
                packet.resize(close + 2);
                break;
            }
        }
        else
            searched = packet.size() - std::min(packet.size(), kPacketEndLength - 1);
        if (static_cast<std::int64_t>(packet.size()) > kMaxPacketBytes)
        {
            packet.clear();
            inPacket = false;
            break;
        }
    }
    m_bytesRead += stream.BytesRead();
    // The file or the read limit ended before the end marker came, so the partial packet is
    // dropped.
    if (inPacket && packet.find(kPacketEnd) == std::string::npos)
        packet.clear();
    // The break on a complete packet skips the size check in the loop, hence this one.
    if (static_cast<std::int64_t>(packet.size()) > kMaxPacketBytes)
        packet.clear();
    return packet;
}

bool NamedFileFonts::ReadXmp(const std::string& packet, CFMutableArrayRef found) const
{
    std::unique_ptr<_Xmp, decltype(&xmp_free)> xmp(xmp_new(packet.data(), packet.size()), &xmp_free);
    if (!xmp)
        return false;
    // Success here rests on the return code alone, so Read then skips the full parse even if no
    // font was added.
    if (m_options.xmp == EXmp::kPagedFonts)
        return GetAdobeXMPFontData(xmp.get(), found) == 0;
    CFMutableArrayRef slug = nullptr;
    // An empty list counts as a failure, which sends Read on to the full parse.
    const bool read = GetXMPProperties(xmp.get(), &slug) == 0 && slug != nullptr && CFArrayGetCount(slug) > 0;
    for (CFIndex i = 0; read && i < CFArrayGetCount(slug); ++i)
        CFArrayAppendValue(found, CFArrayGetValueAtIndex(slug, i));
    // Released only after the entries are appended, and also when the call failed but still set
    // the array.
    if (slug != nullptr)
        CFRelease(slug);
    return read;
}

void NamedFileFonts::Parse(const std::string& path, EFormat format, std::int64_t limit, CFMutableArrayRef found)
{
    std::unique_ptr<FontParser> parser;
    if (format == EFormat::kPDF)
        parser = std::make_unique<FontParserPDF>(path);
    else
        parser = std::make_unique<FontParserEPS>(path);
    parser->SetReadLimit(limit);
    parser->Parse();
    // Counted before the error check, since a failed parse uses up the total as well.
    m_bytesRead += parser->GetBytesRead();
    if (!m_options.onlyCompleteParses || parser->GetError() == 0)
        parser->GetObsoleteGlyphsealData(m_options.wantGlyphSeal, found);
}
