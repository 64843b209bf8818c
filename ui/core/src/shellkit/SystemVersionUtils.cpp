/*
 * Reads the kernel release and the distribution's version once and answers later queries from that
 * stored result. The parsers take plain text and keep no state, so they also work on text that
 * does not come from this machine. A source that cannot be read leaves its fallback in place: -1
 * for the numbers, "0" for the build.
 */
#include "SystemVersionUtils.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>

#include <sys/utsname.h>

#include "StringUtils.h"

namespace
{
struct SVersion
{
    long major = -1;
    long minor = -1;
    long bugfix = -1;
    std::string build;
};

const SVersion& Read()
{
    // The language runs a local static's initializer once, even when several threads arrive
    // together, so later calls only return the finished value.
    static const SVersion version = []
    {
        SVersion read;
        struct utsname names;
        if (::uname(&names) == 0)
            SystemVersionUtils::ParseRelease(names.release, read.major, read.minor, read.bugfix);
        std::ifstream file("/etc/os-release");
        std::stringstream text;
        if (file)
            text << file.rdbuf();
        read.build = SystemVersionUtils::ParseOSReleaseVersionID(text.str());
        return read;
    }();
    return version;
}
}  // namespace

bool SystemVersionUtils::versionInfoValid()
{
    // The build is not looked at. A release such as "6.1" has no third number and so counts as not
    // valid.
    return majorVersion() != -1 && minorVersion() != -1 && bugfixVersion() != -1;
}

long SystemVersionUtils::majorVersion()
{
    return Read().major;
}

long SystemVersionUtils::minorVersion()
{
    return Read().minor;
}

long SystemVersionUtils::bugfixVersion()
{
    return Read().bugfix;
}

std::string SystemVersionUtils::buildVersion()
{
    return Read().build;
}

std::string SystemVersionUtils::version()
{
    return FormatVersion(majorVersion(), minorVersion(), bugfixVersion(), buildVersion());
}

void SystemVersionUtils::ParseRelease(const std::string& release, long& major, long& minor, long& bugfix)
{
    // All three are set to -1 first, so each early return leaves the parts not reached as missing:
    // "6.1-rc2" gives 6, 1 and -1.
    long* parts[] = {&major, &minor, &bugfix};
    for (long* part : parts)
        *part = -1;
    size_t i = 0;
    for (long* part : parts)
    {
        if (i >= release.size() || release[i] < '0' || release[i] > '9')
            return;
        long value = 0;
        while (i < release.size() && release[i] >= '0' && release[i] <= '9')
        {
            // Capped after each digit, so a long run of digits stays at INT_MAX instead of growing
            // on.
            value = std::min<long>(INT_MAX, value * 10 + (release[i] - '0'));
            ++i;
        }
        *part = value;
        if (i >= release.size() || release[i] != '.')
            return;
        ++i;
    }
}

std::string SystemVersionUtils::ParseOSReleaseVersionID(const std::string& osRelease)
{
    std::istringstream lines(osRelease);
    std::string line;
    const std::string key = "VERSION_ID=";
    while (std::getline(lines, line))
    {
        // The key must start the line. A line shorter than the key compares unequal, and the first
        // match decides.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        // Quotes go only as a matching pair, and the length test stops a lone quote from counting
        // as both ends. An empty value, quoted or not, ends as "0".
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value.empty() ? "0" : value;
    }
    return "0";
}

std::string SystemVersionUtils::FormatVersion(long major, long minor, long bugfix, const std::string& build)
{
    return StringUtils::stringWithFormat("%ld.%ld.%ld.%@", {major, minor, bugfix, build});
}
