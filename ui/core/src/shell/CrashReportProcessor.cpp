#include "CrashReportProcessor.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <thread>

#include "CoreAgentController.h"
#include "GCrashReportWriter.h"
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

bool ContainsNoCase(std::string_view line, const std::string& lowerWord)
{
    if (lowerWord.size() > line.size())
        return false;
    const auto it = std::search(line.begin(), line.end(), lowerWord.begin(), lowerWord.end(),
                                [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return it != line.end();
}

bool ReadWhole(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return false;
    }
    text.resize(size_t(info.st_size));
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    text.resize(done);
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
    bool crashedMode = false, imagesMode = false;
    size_t position = 0;
    while (position <= text.size())
    {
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
            if (line.empty())
                imagesMode = false;
            else if (std::any_of(markingWords().begin(), markingWords().end(),
                                 [&line](const std::string& word) { return ContainsNoCase(line, word); }))
            {
                size_t from = 0;
                const auto start = HexAfter0x(line, from);
                const auto end = HexAfter0x(line, from);
                if (start && end && *start != 0 && *end != 0)
                    ranges.emplace_back(*start, *end);
            }
        }
        else if (line.substr(0, 6) == "Thread" && line.find("Crashed") != std::string_view::npos)
        {
            if (addresses.empty())
                crashedMode = true;
        }
        else if (line.substr(0, 15) == "Binary Images:")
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
    std::string text;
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

void CrashReportProcessor::processCrashReportsWithCoreAgentController(
    const std::shared_ptr<CoreAgentController>& bridge)
{
    if (!bridge)
        return;
    std::thread(
        [bridge]
        {
            // The lowest priority, so start-up is not slowed.
            (void)::setpriority(PRIO_PROCESS, ::gettid(), 19);
            (void)scanFolder(reportsFolder(),
                             [&bridge](const std::string& path, const std::string& name, const std::string& id)
                             { return bridge->sendCrashReportAtPath(path, name, id); });
        })
        .detach();
}
