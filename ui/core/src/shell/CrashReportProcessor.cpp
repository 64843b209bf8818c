#include "CrashReportProcessor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <thread>

#include "CoreAgentController.h"
#include "GCrashReportWriter.h"
#include "GSmallFile.h"
#include "GUserDefaults.h"

const char* const CrashReportProcessor::kLastScanDateKey = "CrashReportsLastScanDate";

const std::vector<CrashReportProcessor::SSource>& CrashReportProcessor::sources()
{
    static const std::vector<SSource> table = {
        {"TressoryLumera", "aaaa0001bbbb0001cccc0001dddd0001", false},
        {"CorvantaAutoActivationGIMP210", "aaaa0002bbbb0002cccc0002dddd0002", true},
        {"Typewarden", "aaaa0008bbbb0008cccc0008dddd0008", true},
        {"Limnograph", "aaaa0009bbbb0009cccc0009dddd0009", true},
        {"Shapeforge", "aaaa0010bbbb0010cccc0010dddd0010", true},
    };
    return table;
}

const std::vector<std::string>& CrashReportProcessor::markingWords()
{
    static const std::vector<std::string> words = {"corvanta", "typewarden", "limnograph", "shapeforge"};
    return words;
}

namespace
{
// The number after the first "0x" at or after from; nullopt when none reads.
std::optional<unsigned long long> HexAfter0x(std::string_view line, size_t& from)
{
    const size_t at = line.find("0x", from);
    if (at == std::string_view::npos)
    {
        from = line.size();
        return std::nullopt;
    }
    size_t i = at + 2;
    unsigned long long value = 0;
    const size_t start = i;
    while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])) && i - start < 16)
    {
        const char c = line[i];
        value = (value << 4) | unsigned(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        ++i;
    }
    from = i;
    if (i == start)
        return std::nullopt;
    return value;
}

// The image lines of one section that name a marking word in any case, as
// (start, end) offsets into section: the section is lowered once into a
// buffer the thread keeps and each word is found in it with memmem, so the
// cost is a few passes at memory speed rather than a search per line.
std::vector<std::pair<size_t, size_t>> LinesNamingMarkingWords(std::string_view section,
                                                               const std::vector<std::string>& lowerWords)
{
    thread_local std::string buffer;
    // One look-up of the thread's buffer, not one per byte.
    std::string& lowered = buffer;
    lowered.resize(section.size());
    char* out = lowered.data();
    const char* in = section.data();
    const size_t n = section.size();
    size_t i = 0;
    // Eight bytes at a time: the ASCII capitals of each byte gain 0x20.
    for (; i + 8 <= n; i += 8)
    {
        std::uint64_t v;
        std::memcpy(&v, in + i, 8);
        const std::uint64_t seven = v & 0x7f7f7f7f7f7f7f7fULL;
        const std::uint64_t atLeastA = seven + 0x3f3f3f3f3f3f3f3fULL;
        const std::uint64_t aboveZ = seven + 0x2525252525252525ULL;
        const std::uint64_t capital = ~v & (atLeastA ^ aboveZ) & 0x8080808080808080ULL;
        v |= capital >> 2;
        std::memcpy(out + i, &v, 8);
    }
    for (; i < n; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        out[i] = char(c + ((unsigned(c) - 'A' < 26u) ? 32 : 0));
    }
    std::vector<std::pair<size_t, size_t>> lines;
    for (const std::string& word : lowerWords)
    {
        size_t from = 0;
        while (from < lowered.size())
        {
            const void* hit = ::memmem(lowered.data() + from, lowered.size() - from, word.data(), word.size());
            if (hit == nullptr)
                break;
            const size_t at = size_t(static_cast<const char*>(hit) - lowered.data());
            const size_t start = lowered.rfind('\n', at) == std::string::npos ? 0 : lowered.rfind('\n', at) + 1;
            size_t end = lowered.find('\n', at);
            if (end == std::string::npos)
                end = lowered.size();
            lines.emplace_back(start, end);
            from = end;
        }
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// The offset of the next line at or after from that begins with prefix, or
// npos.
size_t NextLineBeginningWith(std::string_view text, size_t from, std::string_view prefix)
{
    // The prefix's first letter is rare in a report's frames, so memchr
    // stops seldom.
    while (from < text.size())
    {
        const void* hit = ::memchr(text.data() + from, prefix[0], text.size() - from);
        if (hit == nullptr)
            return std::string_view::npos;
        const size_t at = size_t(static_cast<const char*>(hit) - text.data());
        if ((at == 0 || text[at - 1] == '\n') && text.substr(at, prefix.size()) == prefix)
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

// The whole file, read into a buffer the thread keeps from one report to
// the next; a report larger than the buffer spills into a string the thread
// keeps too. The view lasts until the next read. Anything may lie under a
// report's name in the user's folder: only a regular file within the bound
// is read, and a FIFO is not waited for.
bool ReadWhole(const std::string& path, std::string_view& text)
{
    // A report is some hundred KB: most fit in one read.
    constexpr size_t kBufferBytes = 512 * 1024;
    thread_local const std::unique_ptr<char[]> buffer(new char[kBufferBytes]);
    thread_local std::string spill;
    const std::optional<std::string_view> read =
        GReadSmallFile(GOpenSmallFile(AT_FDCWD, path.c_str()), CrashReportProcessor::kMaxReportBytes,
                       std::span<char>(buffer.get(), kBufferBytes), spill);
    if (!read)
        return false;
    text = *read;
    return true;
}

TSInt64 ToMicroseconds(const CrashReportProcessor::TDate& date)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(date.time_since_epoch()).count();
}
}  // namespace

bool CrashReportProcessor::corvantaIsInCrashedThreadOfText(std::string_view text)
{
    std::vector<unsigned long long> addresses;
    std::vector<std::pair<unsigned long long, unsigned long long>> ranges;
    const std::vector<std::string>& words = markingWords();
    bool crashedMode = false, imagesMode = false;
    size_t position = 0;
    while (position <= text.size())
    {
        // Past the first crashed thread, only the image list can still
        // change the answer: the lines between are skipped unread.
        if (!crashedMode && !imagesMode && !addresses.empty())
        {
            if (!ranges.empty())
                break;
            position = NextLineBeginningWith(text, position, "Binary Images:");
            if (position == std::string_view::npos)
                break;
        }
        size_t eol = text.find('\n', position);
        if (eol == std::string_view::npos)
            eol = text.size();
        const std::string_view line = text.substr(position, eol - position);
        position = eol + 1;

        if (crashedMode)
        {
            if (line.empty())
                crashedMode = false;
            else
            {
                size_t from = 0;
                if (const auto address = HexAfter0x(line, from))
                    addresses.push_back(*address);
            }
        }
        else if (imagesMode)
        {
            // The whole section at once: from this line to the first empty
            // one.
            const size_t sectionStart = position - (line.size() + 1);
            size_t sectionEnd = line.empty() ? sectionStart : text.find("\n\n", sectionStart);
            sectionEnd = sectionEnd == std::string_view::npos ? text.size() : sectionEnd;
            const std::string_view section = text.substr(sectionStart, sectionEnd - sectionStart);
            for (const auto& [from, to] : LinesNamingMarkingWords(section, words))
            {
                const std::string_view imageLine = section.substr(from, to - from);
                size_t cursor = 0;
                const auto start = HexAfter0x(imageLine, cursor);
                const auto end = HexAfter0x(imageLine, cursor);
                if (start && end && *start != 0 && *end != 0)
                    ranges.emplace_back(*start, *end);
            }
            imagesMode = false;
            // Past the empty line that ended the section.
            position = std::min(text.size(), sectionEnd + (line.empty() ? 0 : 2));
            if (sectionEnd >= text.size())
                break;
            continue;
        }
        else if (line.substr(0, 6) == "Thread" && line.find("Crashed") != std::string_view::npos)
        {
            if (addresses.empty())
                crashedMode = true;
        }
        else if (line.substr(0, 14) == "Binary Images:")
        {
            if (ranges.empty())
                imagesMode = true;
        }
        if (eol == text.size())
            break;
    }
    for (const unsigned long long address : addresses)
        for (const auto& range : ranges)
            if (address >= range.first && address <= range.second)
                return true;
    return false;
}

bool CrashReportProcessor::corvantaIsInCrashedThreadOfFile(const std::string& path)
{
    std::string_view text;
    return ReadWhole(path, text) && corvantaIsInCrashedThreadOfText(text);
}

bool CrashReportProcessor::isCreationTimeOfFileBeforeNowAndLaterThanDate(const std::string& path,
                                                                         const std::optional<TDate>& date)
{
    if (!date)
        return false;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    const TDate modified{std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec))};
    return modified > *date && modified < std::chrono::system_clock::now();
}

std::string CrashReportProcessor::reportsFolder()
{
    return GCrashReportWriter::DefaultFolder();
}

bool CrashReportProcessor::scanFolder(const std::string& folder, const FSend& send)
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    std::optional<TDate> lastScan;
    if (defaults.HasStoredValue(kLastScanDateKey))
        lastScan = TDate(std::chrono::microseconds(defaults.GetInteger(kLastScanDateKey)));
    const TDate scanStart = std::chrono::system_clock::now();

    bool allSent = true;
    std::error_code error;
    namespace fs = std::filesystem;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (!it->is_regular_file(error))
            continue;
        const std::string relative = fs::path(it->path()).lexically_relative(folder).string();
        if (relative.size() < 6 || relative.compare(relative.size() - 6, 6, ".crash") != 0)
            continue;
        const std::string full = it->path().string();
        for (const SSource& source : sources())
        {
            if (relative.rfind(source.name, 0) != 0)
                continue;
            if (source.checkCrashedThread && !corvantaIsInCrashedThreadOfFile(full))
                continue;
            if (lastScan && !isCreationTimeOfFileBeforeNowAndLaterThanDate(full, lastScan))
                continue;
            if (!send(full, source.name, source.identifier))
                allSent = false;
        }
    }
    if (allSent)
        (void)defaults.SetInteger(kLastScanDateKey, ToMicroseconds(scanStart));
    return allSent;
}

std::thread CrashReportProcessor::processCrashReportsWithCoreAgentController(
    const std::shared_ptr<CoreAgentController>& bridge)
{
    if (!bridge)
        return std::thread();
    return std::thread(
        [bridge]
        {
            // At the program's own priority: the scan is a short walk that
            // mostly waits for the agent, and the program's end waits for
            // it. At the lowest priority it got no turn on a busy machine:
            // the end waited out its limit, and the thread was then the
            // process's last, the one that gives its memory and files back,
            // so the process and its window stayed for many seconds more.
            (void)scanFolder(reportsFolder(),
                             [&bridge](const std::string& path, const std::string& name, const std::string& id)
                             { return bridge->sendCrashReportAtPath(path, name, id); });
        });
}
