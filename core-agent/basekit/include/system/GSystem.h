#pragma once

// GSystem: static facts about the machine, the OS and the user, sleeping and
// time stamps, and the process-wide set-up of sockets and of the OS runtime.
//
// Linux sources: uname (version), sysconf (CPUs, memory), the locale
// variables of the environment (languages), getpwuid (user name),
// getifaddrs and /sys/class/net (addresses), gethostname, and
// /etc/machine-id (machine id). Operations with a code return 0 on success
// and leave their outputs untouched on failure unless noted. Checks are logged
// under "Miscellaneous".
//
// Any thread may call them, except InitializeSockets, UninitializeSockets,
// OSInitializeRuntime and OSShutdownRuntime, which belong to the process's
// start-up and shutdown code (their state is not synchronised).

#include <string>
#include <vector>

#include "GTypes.h"

class GScopedManagedMemory;

class GSystem
{
public:
    // The process-wide runtime record (an outer managed-memory scope); null
    // when the runtime is not set up.
    struct SOSRuntimeData;
    static SOSRuntimeData* g_pOSRuntimeData;

    // OS type: 0 macOS, 1 Windows, 2 64-bit Windows. This platform reports 0,
    // the family of Unix systems the callers treat alike.
    static int OSGetSystem();
    static bool IsMacOSX();
    static bool IsWindows();
    static bool IsWindows64();
    static bool IsBigEndian();

    // The kernel release numbers (uname), e.g. 6.1.0; missing parts are 0.
    static TUInt32 OSGetVersion(unsigned int& majorVersion, unsigned int& minorVersion,
                                unsigned int& patchVersion);
    // The three numbers joined by ".", e.g. "6.1.0".
    static TUInt32 OSGetVersionString(std::string& strVersion);
    static TUInt32 OSGetNumCPUCores(unsigned int& numCPUCores);
    // CPU clock in Hz (cpufreq's maximum, else the "cpu MHz" of /proc/cpuinfo).
    static TUInt32 OSGetCPUSpeed(unsigned long long& cpuSpeed);
    // Physical memory in bytes.
    static TUInt32 OSGetTotalMemory(unsigned long long& totalMemory);
    // Hands the heap's free pages back to the OS (every allocator arena's,
    // not only the top of the main heap), for a process that has just
    // finished a burst of work and is about to wait.
    static void OSReleaseFreeMemory();
    // Caps the allocator's arenas at a few, for a process whose pool of
    // threads grows in bursts; before the process starts its threads.
    static void OSLimitAllocatorArenas();
    static std::string OSGetLineEnding();

    // The first preferred language (e.g. "en" or "de-DE"), from LANGUAGE,
    // LC_ALL, LC_MESSAGES and LANG; CoreErrorCodes::kError when none is set
    // (the C and POSIX locales name no language).
    static TUInt32 OSGetLanguageCode(std::string& strLanguageCode);
    static std::vector<std::string> OSGetPreferredLanguages();
    static std::string OSGetUserName();
    // The real user id in decimal.
    static std::string OSGetUserSessionIdentifier();
    static int OSGetProcessIdentifier();

    // The first non-loopback IPv4 address, else the last loopback one seen;
    // the output is left alone when there is none. Always 0.
    static TUInt32 OSGetLocalIPAddress(std::string& strAddress);
    // The host's first name label, lower case, followed by ".local".
    static TUInt32 OSGetHostname(std::string& strHostname);
    // Twelve upper-case hexadecimal digits, or "" when no interface has one;
    // the interface of the default route wins over the others.
    static TUInt32 GetPrimaryMACAddress(std::string& strMACAddress);
    static TUInt32 OSGetPrimaryMACAddress(std::string& strMACAddress);
    // The machine UUID, 36 characters, lower case.
    static TUInt32 GetMachineID(std::string& strMachineID);
    // The same in the OS's own form (upper case here).
    static TUInt32 OSGetMachineID(std::string& strMachineID);

    static unsigned int OSSwapBytesToNetwork(unsigned int value);
    static unsigned short OSSwapBytesToNetwork(unsigned short value);
    static unsigned int OSSwapBytesToHost(unsigned int value);
    static unsigned short OSSwapBytesToHost(unsigned short value);

    // No registry on this platform: CoreErrorCodes::kNotImplemented.
    static TUInt32 OSGetRegistryStringValue(const std::wstring& key, const std::wstring& valueName,
                                            std::vector<wchar_t>& value);
    static TUInt32 OSWriteRegistryStringValue(const std::wstring& key,
                                              const std::wstring& valueName,
                                              const std::wstring& value);

    static void OSSleep(unsigned int ms);
    // Milliseconds since 2001-01-01 00:00:00 UTC, with fractions.
    static double OSTimeStamp();
    static unsigned long long OSGetSecondsSince1970();

    static void OSInitializeRuntime();
    static void OSShutdownRuntime();

    // Counted set-up of sockets. Writing to a closed socket must not end the
    // process: the IPC layer sends with MSG_NOSIGNAL, so no signal
    // disposition of the process is changed here.
    static void InitializeSockets();
    // CoreErrorCodes::kError when called more often than InitializeSockets.
    static TUInt32 UninitializeSockets();
    static void OSInitializeSockets();
    static void OSUninitializeSockets();

private:
    static TSInt32 s_nInitCount;
};
