#include "GCrashReportWriter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "GCheck.h"
#include "GFileSystem.h"

namespace
{
const char* const kLogId = "CrashReportWriter";

// Frames kept of the crashing thread: deep enough for any real stack top.
constexpr int kMaxFrames = 128;
// /proc/self/maps of a big program (the GUI maps a few hundred files) fits
// well; a longer one is cut, losing the last images only.
constexpr size_t kMapsBufferSize = 1 << 20;
constexpr size_t kPathMax = 4096;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Written once by Install, read by the handler.
char gFolder[kPathMax];
char gProgram[256];
char gHeader[2048];
size_t gHeaderLength = 0;
char gMaps[kMapsBufferSize];
void* gFrames[kMaxFrames];
bool gInstalled = false;
// An alternate stack, so a stack overflow can still be reported.
constexpr size_t kAltStackSize = 64 * 1024;
char gAltStack[kAltStackSize];

// ---- Async-signal-safe formatting ----

struct SOut
{
    explicit SOut(int descriptor) : fd(descriptor) {}
    int fd;
    char buffer[4096];
    size_t used = 0;

    void Flush()
    {
        size_t done = 0;
        while (done < used)
        {
            const ssize_t n = ::write(fd, buffer + done, used - done);
            if (n <= 0)
            {
                if (n < 0 && errno == EINTR)
                    continue;
                break;
            }
            done += size_t(n);
        }
        used = 0;
    }
    void Put(const char* text, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
        {
            if (used == sizeof(buffer))
                Flush();
            buffer[used++] = text[i];
        }
    }
    void Put(const char* text) { Put(text, ::strlen(text)); }
    void Hex(unsigned long long value)
    {
        char digits[2 + 16];
        int n = 0;
        do
        {
            digits[n++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        Put("0x", 2);
        while (n > 0)
            Put(&digits[--n], 1);
    }
    void Decimal(unsigned long long value)
    {
        char digits[24];
        int n = 0;
        do
        {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0)
            Put(&digits[--n], 1);
    }
};

bool ParseHex(const char*& cursor, const char* end, unsigned long long& value)
{
    value = 0;
    const char* start = cursor;
    while (cursor < end)
    {
        const char c = *cursor;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = (value << 4) | unsigned(digit);
        ++cursor;
    }
    return cursor != start;
}

// One executable mapping of /proc/self/maps: "start-end perms offset dev
// inode   path".
struct SMapping
{
    unsigned long long start = 0, end = 0;
    const char* path = nullptr;
    size_t pathLength = 0;
};

// The next executable, file-backed mapping from cursor on; false at the end.
bool NextExecutableMapping(const char*& cursor, const char* end, SMapping& mapping)
{
    while (cursor < end)
    {
        const char* line = cursor;
        const char* eol = static_cast<const char*>(::memchr(line, '\n', size_t(end - line)));
        if (eol == nullptr)
            eol = end;
        cursor = eol < end ? eol + 1 : end;

        const char* p = line;
        unsigned long long start = 0, stop = 0;
        if (!ParseHex(p, eol, start) || p >= eol || *p != '-')
            continue;
        ++p;
        if (!ParseHex(p, eol, stop) || p + 5 > eol || *p != ' ')
            continue;
        const bool executable = p[3] == 'x';
        // The path is the text after the fifth field (perms, offset, device,
        // inode follow the range).
        int fields = 0;
        while (p < eol && fields < 4)
        {
            while (p < eol && *p == ' ')
                ++p;
            while (p < eol && *p != ' ')
                ++p;
            ++fields;
        }
        while (p < eol && *p == ' ')
            ++p;
        if (!executable || p >= eol || *p != '/')
            continue;
        mapping.start = start;
        mapping.end = stop;
        mapping.path = p;
        mapping.pathLength = size_t(eol - p);
        return true;
    }
    return false;
}

void WriteReport(int signalNumber)
{
    if (gFolder[0] == '\0')
        return;
    const long long now = ::time(nullptr);
    const long long pid = ::getpid();

    char path[kPathMax + 300];
    SOut name(-1);
    // The name is built in the writer's buffer, then copied out.
    name.Put(gFolder);
    name.Put("/");
    name.Put(gProgram);
    name.Put("_");
    name.Decimal((unsigned long long)now);
    name.Put("_");
    name.Decimal((unsigned long long)pid);
    name.Put(".crash");
    if (name.used >= sizeof(path))
        return;
    ::memcpy(path, name.buffer, name.used);
    path[name.used] = '\0';

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;

    // The maps first: the frames' images are named from them.
    size_t mapsLength = 0;
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0)
    {
        while (mapsLength < sizeof(gMaps))
        {
            const ssize_t n = ::read(maps, gMaps + mapsLength, sizeof(gMaps) - mapsLength);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            mapsLength += size_t(n);
        }
        ::close(maps);
    }
    const char* mapsEnd = gMaps + mapsLength;

    SOut out(fd);
    out.Put(gHeader, gHeaderLength);
    out.Put("Date/Time:       ");
    // gmtime_r is not on the async-signal-safe list; the calendar sum is
    // done by hand instead.
    {
        long long days = now / 86400;
        long long rest = now % 86400;
        // Civil date from days since 1970 (Howard Hinnant's algorithm).
        days += 719468;
        const long long era = (days >= 0 ? days : days - 146096) / 146097;
        const long long doe = days - era * 146097;
        const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        long long year = yoe + era * 400;
        const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const long long mp = (5 * doy + 2) / 153;
        const long long day = doy - (153 * mp + 2) / 5 + 1;
        const long long month = mp < 10 ? mp + 3 : mp - 9;
        if (month <= 2)
            ++year;
        auto two = [&out](long long v)
        {
            if (v < 10)
                out.Put("0", 1);
            out.Decimal((unsigned long long)v);
        };
        out.Decimal((unsigned long long)year);
        out.Put("-");
        two(month);
        out.Put("-");
        two(day);
        out.Put(" ");
        two(rest / 3600);
        out.Put(":");
        two(rest % 3600 / 60);
        out.Put(":");
        two(rest % 60);
        out.Put(" +0000\n");
    }
    out.Put("Crashed Signal:  ");
    out.Decimal((unsigned long long)signalNumber);
    out.Put("\n\nThread 0 Crashed:\n");

    const int frames = ::backtrace(gFrames, kMaxFrames);
    for (int i = 0; i < frames; ++i)
    {
        const unsigned long long address = reinterpret_cast<unsigned long long>(gFrames[i]);
        const char* image = gProgram;
        size_t imageLength = ::strlen(gProgram);
        const char* cursor = gMaps;
        SMapping mapping;
        while (NextExecutableMapping(cursor, mapsEnd, mapping))
        {
            if (address >= mapping.start && address < mapping.end)
            {
                const char* base = mapping.path + mapping.pathLength;
                while (base > mapping.path && base[-1] != '/')
                    --base;
                image = base;
                imageLength = size_t(mapping.path + mapping.pathLength - base);
                break;
            }
        }
        out.Decimal((unsigned long long)i);
        out.Put(" ");
        out.Put(image, imageLength);
        out.Put(" ");
        out.Hex(address);
        out.Put("\n");
    }

    out.Put("\nBinary Images:\n");
    const char* cursor = gMaps;
    SMapping mapping;
    while (NextExecutableMapping(cursor, mapsEnd, mapping))
    {
        out.Hex(mapping.start);
        out.Put(" - ");
        // The range's last byte, so an address at the end still lies inside.
        out.Hex(mapping.end - 1);
        out.Put(" ");
        out.Put(mapping.path, mapping.pathLength);
        out.Put("\n");
    }
    out.Put("\n");
    out.Flush();
    ::fsync(fd);
    ::close(fd);
}

void Handler(int signalNumber)
{
    static volatile sig_atomic_t entered = 0;
    if (entered == 0)
    {
        entered = 1;
        WriteReport(signalNumber);
    }
    // The default action ends the process as the signal would have.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

TUInt32 MakeFolder(const std::string& folder)
{
    std::string partial;
    size_t from = 0;
    while (from <= folder.size())
    {
        const size_t slash = folder.find('/', from);
        partial = folder.substr(0, slash == std::string::npos ? folder.size() : slash);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return GFileSystem::kDirectoryNotFound;
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return GFileSystem::kDirectoryNotFound;
    (void)::chmod(folder.c_str(), 0700);
    return 0;
}

std::string ExecutableName()
{
    char link[kPathMax];
    const ssize_t n = ::readlink("/proc/self/exe", link, sizeof(link) - 1);
    if (n <= 0)
        return "program";
    link[n] = '\0';
    const char* base = ::strrchr(link, '/');
    return base != nullptr ? base + 1 : link;
}
}  // namespace

std::string GCrashReportWriter::DefaultFolder()
{
    const char* state = ::getenv("XDG_STATE_HOME");
    std::string base;
    if (state != nullptr && state[0] == '/')
        base = state;
    else
    {
        const char* home = ::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.local/state";
    }
    return base + "/corvanta/crash-reports";
}

std::string GCrashReportWriter::GetFolder()
{
    return gFolder;
}

TUInt32 GCrashReportWriter::Install()
{
    return Install(SSettings());
}

TUInt32 GCrashReportWriter::Install(const SSettings& settings)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (gInstalled)
        return 0;
    gInstalled = true;

    const std::string program = settings.program.empty() ? ExecutableName() : settings.program;
    const std::string identifier = settings.identifier.empty() ? "com.corvanta." + program : settings.identifier;
    ::strncpy(gProgram, program.c_str(), sizeof(gProgram) - 1);

    struct utsname system;
    std::string os = "Linux";
    if (::uname(&system) == 0)
        os = std::string(system.sysname) + " " + system.release;
    const std::string header = "Process:         " + program + " [" + std::to_string(::getpid()) +
                               "]\nIdentifier:      " + identifier + "\nVersion:         " + settings.version + " (" +
                               settings.build + ")\nOS Version:      " + os + "\n";
    gHeaderLength = std::min(header.size(), sizeof(gHeader));
    ::memcpy(gHeader, header.data(), gHeaderLength);

    // backtrace loads libgcc's unwinder on first use, which allocates: done
    // here, never first in the handler.
    void* prime[2];
    (void)::backtrace(prime, 2);

    const std::string folder = settings.folder.empty() ? DefaultFolder() : settings.folder;
    const TUInt32 folderErr = MakeFolder(folder);
    if (folderErr == 0 && folder.size() < sizeof(gFolder))
        ::strncpy(gFolder, folder.c_str(), sizeof(gFolder) - 1);

    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof(gAltStack);
    (void)::sigaltstack(&stack, nullptr);
    for (const int signalNumber : kSignals)
    {
        struct sigaction action
        {
        };
        action.sa_handler = &Handler;
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        (void)::sigaction(signalNumber, &action, nullptr);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, folderErr);
    return 0;
}
