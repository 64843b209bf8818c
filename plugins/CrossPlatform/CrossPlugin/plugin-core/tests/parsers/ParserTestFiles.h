#pragma once

// Files the parser tests make: PDFs written object by object with their
// cross-reference sections, deflated data, and a bounded run of a reader in
// a child process (time and peak memory).
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "CoreFoundationLite.h"
#include "FmTestSandbox.h"
#include "PluginCoreTestSupport.h"

// A PDF built in memory. Offsets are counted from "%PDF" (after the
// prefix) plus shift, as a writer that counted from elsewhere would.
class PdfWriter
{
public:
    explicit PdfWriter(const std::string& prefix = "", long shift = 0)
        : m_prefixBytes(prefix.size()), m_shift(shift), m_text(prefix + "%PDF-1.4\n")
    {
    }

    void Object(int number, const std::string& body)
    {
        m_pending[number] = Here();
        m_text += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }

    // A cross-reference section of the objects written since the last one,
    // its trailer (with /Prev when prev >= 0) and startxref; its offset.
    long Section(const std::string& trailerEntries, long prev = -1)
    {
        const long at = Here();
        m_text += "xref\n";
        auto entry = [](long offset, const char* kind)
        {
            char line[32];
            std::snprintf(line, sizeof line, "%010ld %05d %s\r\n", offset, kind[0] == 'f' ? 65535 : 0, kind);
            return std::string(line);
        };
        if (prev < 0)
        {
            {
                const int last = m_pending.empty() ? 0 : m_pending.rbegin()->first;
                m_text += "0 " + std::to_string(last + 1) + "\n" + entry(0, "f");
                for (int n = 1; n <= last; ++n)
                    m_text += m_pending.count(n) ? entry(m_pending[n], "n") : entry(0, "f");
            }
        }
        else
            for (const auto& [number, offset] : m_pending)
                m_text += std::to_string(number) + " 1\n" + entry(offset, "n");
        m_text += "trailer\n<< /Size " +
                  std::to_string(m_pending.rbegin() == m_pending.rend() ? 1 : m_pending.rbegin()->first + 1) + " " +
                  trailerEntries + (prev >= 0 ? " /Prev " + std::to_string(prev) : "") + " >>\nstartxref\n" +
                  std::to_string(at) + "\n%%EOF\n";
        m_pending.clear();
        return at;
    }

    const std::string& Text() const { return m_text; }
    long Here() const { return static_cast<long>(m_text.size() - m_prefixBytes) + m_shift; }

private:
    std::size_t m_prefixBytes;
    long m_shift;
    std::string m_text;
    std::map<int, long> m_pending;
};

inline std::string Deflate(const std::string& data)
{
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
    out.resize(size);
    return out;
}

// The PostScript names of an array of records, in order.
inline std::vector<std::string> PostScriptNames(CFArrayRef records)
{
    std::vector<std::string> names;
    const CFStringRef key = CFLiteStringMakeConstant("PostScriptName");
    for (CFIndex i = 0; records && i < CFArrayGetCount(records); ++i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, i));
        auto value = static_cast<CFStringRef>(CFDictionaryGetValue(record, key));
        char text[1024] = "";
        if (value)
            CFStringGetCString(value, text, sizeof text, kCFStringEncodingUTF8);
        names.emplace_back(text);
    }
    return names;
}

// The string under key of a record ("" when absent).
inline std::string RecordValue(CFDictionaryRef record, const char* key)
{
    auto value = static_cast<CFStringRef>(CFDictionaryGetValue(record, CFLiteStringMakeConstant(key)));
    char text[1024] = "";
    if (value)
        CFStringGetCString(value, text, sizeof text, kCFStringEncodingUTF8);
    return text;
}

struct SBoundedRun
{
    bool exited = false;  // the child ended by itself with status 0
    double seconds = 0;
    // The processor time the child used: its work, whatever the machine's
    // load stretches its wall time to.
    double cpuSeconds = 0;
    long peakKiB = 0;  // the child's peak resident set
};

// Runs work in a child killed after killAfterSeconds; its wall and
// processor time and peak memory. The child shares the test program's pages, so the peak includes
// the program itself.
template <typename Work>
SBoundedRun RunBounded(Work work, unsigned killAfterSeconds = 10)
{
    SBoundedRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        alarm(killAfterSeconds);
        work();
        _exit(0);
    }
    int status = 0;
    struct rusage usage = {};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKiB = usage.ru_maxrss;
    auto secondsOf = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    return run;
}
