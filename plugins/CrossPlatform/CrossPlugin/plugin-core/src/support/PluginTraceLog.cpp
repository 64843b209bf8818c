// The trace log: formatted lines, indented by level, into the file named by
// InitLogging once StartLogging has been called.
#include "PluginTraceLog.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

namespace
{
// Every message is formatted into a buffer of this size and cut to fit.
constexpr size_t kMessageBytes = 8192;
// Two blanks per level, and no deeper than this: a caller that forgets its
// -1 does not push the text off the page.
constexpr int kMaxIndentLevel = 64;

// Lines of the launch (finding, starting and reaching the agent) come
// before start-up has read the logging preference: they are kept, up to
// this much, and written when the log opens; a stop forgets them.
constexpr size_t kEarlyLinesBytes = 256 * 1024;

struct STraceLog
{
    std::mutex lock;
    std::string fileName;
    int fd = -1;
    // True from the process's start to the first StartLogging or StopLogging.
    bool early = true;
    std::string earlyLines;
};

STraceLog& TraceLog()
{
    // Never destroyed: the notification thread may trace during exit.
    static STraceLog* sLog = new STraceLog();
    return *sLog;
}

std::atomic<int> sLevel{0};
// On while lines are written or kept for the log still to open.
std::atomic<bool> sWriting{true};

// "2026-12-30T18:56:02.123Z ": UTC, so that the logs of the hosts and the
// agent's line up.
std::string TimeStamp()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    gmtime_r(&now.tv_sec, &parts);
    char text[40];
    const size_t length = strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &parts);
    snprintf(text + length, sizeof(text) - length, ".%03ldZ ", now.tv_nsec / 1000000);
    return text;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// $XDG_STATE_HOME/corvanta/logs, made 0700 on the way; empty without a home.
std::string LogsFolder()
{
    std::string state;
    if (const char* xdg = getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/')
        state = xdg;
    else if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/')
        state = std::string(home) + "/.local/state";
    else
        return std::string();
    std::string folder;
    for (const std::string& part : {state, state + "/corvanta", state + "/corvanta/logs"})
    {
        folder = part;
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return std::string();
    }
    return folder;
}

void WriteLine(int level, const char* text)
{
    if (!sWriting.load(std::memory_order_acquire))
        return;
    std::string line = TimeStamp();
    line.append(static_cast<size_t>(std::min(std::max(level, 0), kMaxIndentLevel)) * 2, ' ');
    line += text;
    if (line.back() != '\n')
        line += '\n';
    STraceLog& log = TraceLog();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.early)
    {
        if (log.earlyLines.size() + line.size() <= kEarlyLinesBytes)
            log.earlyLines += line;
        else
            sWriting.store(false, std::memory_order_release);
        return;
    }
    if (log.fd >= 0)
        (void)WriteAll(log.fd, line);
}

// Ends the launch phase: its lines go to the log when it opened, else away.
void EndEarlyLines(STraceLog& log)
{
    if (!log.early)
        return;
    log.early = false;
    if (log.fd >= 0)
        (void)WriteAll(log.fd, log.earlyLines);
    std::string().swap(log.earlyLines);
}
}  // namespace

extern "C"
{
    int OutputIndentedAndFormattedString(int levelChange, const char* format, ...)
    {
        char message[kMessageBytes];
        va_list args;
        va_start(args, format);
        const int length = vsnprintf(message, sizeof(message), format, args);
        va_end(args);
        // An entering line stands at the caller's level, and what it does below it.
        int level = 0;
        if (levelChange > 0)
            level = sLevel.fetch_add(levelChange);
        else if (levelChange < 0)
            level = sLevel.fetch_add(levelChange) + levelChange;
        else
            level = sLevel.load();
        if (length >= 0)
            WriteLine(level, message);
        return length;
    }

    int OutputFormattedDebugString(const char* format, ...)
    {
        char message[kMessageBytes];
        va_list args;
        va_start(args, format);
        const int length = vsnprintf(message, sizeof(message), format, args);
        va_end(args);
        if (length < 0)
            return OutputSimpleDebugString("\n");
        const size_t used = std::min(static_cast<size_t>(length), kMessageBytes - 1);
        if (used < kMessageBytes - 2 && (used == 0 || message[used - 1] != '\n'))
        {
            message[used] = '\n';
            message[used + 1] = '\0';
        }
        return OutputSimpleDebugString(message);
    }

    int OutputSimpleDebugString(const char* text)
    {
        const int result = fputs(text, stdout);
        fflush(stdout);
        return result;
    }

    void InitLogging(const char* logFileName)
    {
        STraceLog& log = TraceLog();
        std::lock_guard<std::mutex> guard(log.lock);
        // Only a plain file name: the log stays in the logs folder.
        const std::string name = logFileName != nullptr ? logFileName : "";
        log.fileName = (name.find('/') == std::string::npos && name != "." && name != "..") ? name : std::string();
    }

    void StartLogging(void)
    {
        STraceLog& log = TraceLog();
        std::lock_guard<std::mutex> guard(log.lock);
        if (log.fd >= 0)
            return;
        const std::string folder = log.fileName.empty() ? std::string() : LogsFolder();
        if (!folder.empty())
        {
            const std::string path = folder + "/" + log.fileName;
            log.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        }
        EndEarlyLines(log);
        sWriting.store(log.fd >= 0, std::memory_order_release);
    }

    void StopLogging(void)
    {
        STraceLog& log = TraceLog();
        std::lock_guard<std::mutex> guard(log.lock);
        sWriting.store(false, std::memory_order_release);
        EndEarlyLines(log);
        if (log.fd >= 0)
            close(log.fd);
        log.fd = -1;
    }

    void PluginTraceLogForgetEarlyLines(void)
    {
        STraceLog& log = TraceLog();
        std::lock_guard<std::mutex> guard(log.lock);
        if (!log.early)
            return;
        log.early = false;
        std::string().swap(log.earlyLines);
        sWriting.store(log.fd >= 0, std::memory_order_release);
    }

    int PluginTraceLogIsOn(void)
    {
        return sWriting.load(std::memory_order_acquire) ? 1 : 0;
    }

    void PluginTraceLogMoveLevel(int levelChange)
    {
        if (levelChange != 0)
            sLevel.fetch_add(levelChange);
    }

    void ReleaseModeHeapCheck(const char* sourceName, int line)
    {
        void* volatile block = malloc(256);
        free(block);
        OutputIndentedAndFormattedString(0, "Heap is okay in %s, line %d", sourceName, line);
    }
}
