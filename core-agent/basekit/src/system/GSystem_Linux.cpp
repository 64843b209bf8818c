#include "GSystem.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GScopedManagedMemory.h"
#include "GStringUtils.h"
#include "GSystemNetwork.h"

namespace
{
const char* const kLogId = "Miscellaneous";

// Seconds from 1970-01-01 to 2001-01-01, the reference date of OSTimeStamp.
const double kSecondsFrom1970To2001 = 978307200.0;

std::string ReadFirstLine(const std::string& strPath)
{
    std::ifstream in(strPath);
    std::string line;
    if (in)
        std::getline(in, line);
    return line;
}

// "de_DE.UTF-8@euro" -> "de-DE"; "" for the C and POSIX locales.
std::string LanguageFromLocale(const std::string& strLocale)
{
    std::string lang = strLocale.substr(0, strLocale.find_first_of(".@"));
    if (lang.empty() || lang == "C" || lang == "POSIX")
        return std::string();
    for (char& c : lang)
    {
        if (c == '_')
            c = '-';
    }
    return lang;
}

std::string GetEnvText(const char* szName)
{
    const char* szValue = getenv(szName);
    return szValue ? std::string(szValue) : std::string();
}

// The interface names that carry a default route (/proc/net/route).
std::vector<std::string> DefaultRouteInterfaces()
{
    std::vector<std::string> result;
    std::ifstream in("/proc/net/route");
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string name, destination, gateway;
        unsigned int flags = 0;
        fields >> name >> destination >> gateway >> std::hex >> flags;
        const unsigned int kRouteUp = 0x1;
        if (destination == "00000000" && (flags & kRouteUp))
            result.push_back(name);
    }
    return result;
}
} // namespace

int GSystem::OSGetSystem()
{
    return 0;
}

TUInt32 GSystem::OSGetVersion(unsigned int& majorVersion, unsigned int& minorVersion,
                              unsigned int& patchVersion)
{
    struct utsname names;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, uname(&names) != 0, CoreErrorCodes::kNotFound);
    unsigned int parts[3] = {0, 0, 0};
    const char* p = names.release;
    for (int i = 0; i < 3 && isdigit(static_cast<unsigned char>(*p)); ++i)
    {
        char* end = nullptr;
        parts[i] = static_cast<unsigned int>(strtoul(p, &end, 10));
        p = end;
        if (*p != '.')
            break;
        ++p;
    }
    majorVersion = parts[0];
    minorVersion = parts[1];
    patchVersion = parts[2];
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSystem::OSGetNumCPUCores(unsigned int& numCPUCores)
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, count <= 0, CoreErrorCodes::kError);
    numCPUCores = static_cast<unsigned int>(count);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSystem::OSGetCPUSpeed(unsigned long long& cpuSpeed)
{
    const std::string maxFreq = ReadFirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    if (!maxFreq.empty())
    {
        const unsigned long long kHz = strtoull(maxFreq.c_str(), nullptr, 10);
        if (kHz > 0)
        {
            cpuSpeed = kHz * 1000ULL;
            return CoreErrorCodes::kSuccess;
        }
    }
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    double mhz = 0.0;
    while (std::getline(in, line))
    {
        if (line.compare(0, 7, "cpu MHz") == 0)
        {
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                mhz = strtod(line.c_str() + colon + 1, nullptr);
            break;
        }
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mhz <= 0.0, CoreErrorCodes::kError);
    cpuSpeed = static_cast<unsigned long long>(mhz * 1000000.0);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSystem::OSGetTotalMemory(unsigned long long& totalMemory)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, pages <= 0 || pageSize <= 0,
             CoreErrorCodes::kError);
    totalMemory = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
    return CoreErrorCodes::kSuccess;
}

void GSystem::OSReleaseFreeMemory()
{
    (void)::malloc_trim(0);
}

void GSystem::OSLimitAllocatorArenas()
{
    // glibc gives each new thread an arena of its own, up to eight per core,
    // and keeps every one with what it holds; a few serve a pool of threads
    // that mostly wait on the database and the helpers.
    constexpr int kMaxArenas = 4;
    (void)::mallopt(M_ARENA_MAX, kMaxArenas);
}

std::string GSystem::OSGetLineEnding()
{
    return "\n";
}

std::vector<std::string> GSystem::OSGetPreferredLanguages()
{
    std::vector<std::string> languages;
    auto add = [&languages](const std::string& strLocale) {
        const std::string lang = LanguageFromLocale(strLocale);
        if (lang.empty())
            return;
        for (const std::string& known : languages)
        {
            if (known == lang)
                return;
        }
        languages.push_back(lang);
    };
    // LANGUAGE is the user's ordered list; it only counts when a locale is set
    // (glibc ignores it under the C locale).
    std::string locale = GetEnvText("LC_ALL");
    if (locale.empty())
        locale = GetEnvText("LC_MESSAGES");
    if (locale.empty())
        locale = GetEnvText("LANG");
    if (!LanguageFromLocale(locale).empty())
    {
        std::stringstream list(GetEnvText("LANGUAGE"));
        std::string entry;
        while (std::getline(list, entry, ':'))
            add(entry);
    }
    add(locale);
    return languages;
}

TUInt32 GSystem::OSGetLanguageCode(std::string& strLanguageCode)
{
    const std::vector<std::string> languages = OSGetPreferredLanguages();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, languages.empty(), CoreErrorCodes::kError);
    strLanguageCode = languages.front();
    return CoreErrorCodes::kSuccess;
}

std::string GSystem::OSGetUserName()
{
    struct passwd pwd;
    struct passwd* pResult = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pwd, buffer, sizeof(buffer), &pResult) == 0 && pResult != nullptr &&
        pResult->pw_name != nullptr)
        return std::string(pResult->pw_name);
    return std::string();
}

std::string GSystem::OSGetUserSessionIdentifier()
{
    return std::to_string(static_cast<unsigned long>(getuid()));
}

int GSystem::OSGetProcessIdentifier()
{
    return static_cast<int>(getpid());
}

TUInt32 GSystem::OSGetLocalIPAddress(std::string& strAddress)
{
    struct ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
        return CoreErrorCodes::kSuccess;
    std::vector<std::string> vAddresses;
    for (struct ifaddrs* p = pList; p != nullptr; p = p->ifa_next)
    {
        if (p->ifa_addr == nullptr || p->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {0};
        const struct sockaddr_in* pIn = reinterpret_cast<const struct sockaddr_in*>(p->ifa_addr);
        if (inet_ntop(AF_INET, &pIn->sin_addr, text, sizeof(text)) != nullptr)
            vAddresses.push_back(text);
    }
    freeifaddrs(pList);
    GSystemChooseLocalIPAddress(vAddresses, strAddress);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSystem::OSGetHostname(std::string& strHostname)
{
    strHostname.clear();
    char buffer[256] = {0};
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, gethostname(buffer, sizeof(buffer) - 1) != 0,
             CoreErrorCodes::kNullPointer);
    std::string name(buffer);
    name = name.substr(0, name.find('.'));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, name.empty(), CoreErrorCodes::kNullPointer);
    strHostname = GStringUtils::OSToLowerCase(name + ".local");
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSystem::OSGetPrimaryMACAddress(std::string& strMACAddress)
{
    GScopedManagedMemory managedMemory;
    strMACAddress.clear();

    struct if_nameindex* pNames = if_nameindex();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, pNames, CoreErrorCodes::kNullPointer);
    const std::vector<std::string> routed = DefaultRouteInterfaces();
    std::vector<SNetworkInterface> vInterfaces;
    for (struct if_nameindex* p = pNames; p->if_index != 0 && p->if_name != nullptr; ++p)
    {
        const std::string name(p->if_name);
        const std::string base = "/sys/class/net/" + name + "/";
        // Ethernet-type hardware only (ARPHRD_ETHER); loopback and tunnels
        // carry no usable hardware address.
        if (ReadFirstLine(base + "type") != "1")
            continue;
        SNetworkInterface iface;
        iface.name = name;
        for (const std::string& r : routed)
        {
            if (r == name)
                iface.primary = true;
        }
        std::string address = ReadFirstLine(base + "address");
        std::string hex;
        for (char c : address)
        {
            if (c != ':')
                hex += static_cast<char>(toupper(static_cast<unsigned char>(c)));
        }
        if (hex.size() == 12 && hex != "000000000000")
            iface.macAddress = hex;
        vInterfaces.push_back(iface);
    }
    if_freenameindex(pNames);
    strMACAddress = GSystemChoosePrimaryMACAddress(vInterfaces);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSystem::OSGetMachineID(std::string& strMachineID)
{
    std::string id = ReadFirstLine("/etc/machine-id");
    if (id.empty())
        id = ReadFirstLine("/var/lib/dbus/machine-id");
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, id.size() != 32, CoreErrorCodes::kNullPointer);
    for (char c : id)
    {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !isxdigit(static_cast<unsigned char>(c)),
                 CoreErrorCodes::kError);
    }
    // The 128-bit id in the UUID text form, upper case like the OS form of
    // other platforms.
    std::string text = id.substr(0, 8) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4) + "-" +
                       id.substr(16, 4) + "-" + id.substr(20, 12);
    strMachineID = GStringUtils::OSToUpperCase(text);
    return CoreErrorCodes::kSuccess;
}

unsigned int GSystem::OSSwapBytesToNetwork(unsigned int value)
{
    return htonl(value);
}

unsigned short GSystem::OSSwapBytesToNetwork(unsigned short value)
{
    return htons(value);
}

unsigned int GSystem::OSSwapBytesToHost(unsigned int value)
{
    return ntohl(value);
}

unsigned short GSystem::OSSwapBytesToHost(unsigned short value)
{
    return ntohs(value);
}

TUInt32 GSystem::OSGetRegistryStringValue(const std::wstring&, const std::wstring&,
                                          std::vector<wchar_t>&)
{
    return CoreErrorCodes::kNotImplemented;
}

TUInt32 GSystem::OSWriteRegistryStringValue(const std::wstring&, const std::wstring&,
                                            const std::wstring&)
{
    return CoreErrorCodes::kNotImplemented;
}

// The full range of ms is honoured (a 32-bit microsecond count would wrap
// above 4294967 ms and turn a long sleep into a short one).
void GSystem::OSSleep(unsigned int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double GSystem::OSTimeStamp()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<double>(now.tv_sec) - kSecondsFrom1970To2001) * 1000.0 +
           static_cast<double>(now.tv_nsec) / 1000000.0;
}

unsigned long long GSystem::OSGetSecondsSince1970()
{
    GScopedManagedMemory managedMemory;
    return static_cast<unsigned long long>(time(nullptr));
}

// Sends use MSG_NOSIGNAL, so SIGPIPE keeps whatever handler the host process
// (a plug-in host among them) has installed.
void GSystem::OSInitializeSockets()
{
}

void GSystem::OSUninitializeSockets()
{
}
