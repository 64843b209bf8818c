#pragma once

// SystemVersionUtils: the operating-system version as the GUI tests it. On
// Linux the numbers are the kernel's release (uname: "6.1.0-13-amd64" gives
// 6, 1 and 0, a missing part -1) and the build is the distribution's
// VERSION_ID from /etc/os-release ("0" when it cannot be read). The named
// tests ask for old macOS releases: none of them is this system, and every
// newer-than test holds, so the code paths written for later systems run.
// The numbers are read once, on first use; any thread may ask.

#include <string>

class SystemVersionUtils
{
public:
    static bool versionInfoValid();
    static long majorVersion();
    static long minorVersion();
    static long bugfixVersion();

    static bool isTiger() { return false; }
    static bool isLeopard() { return false; }
    static bool isTigerOrLater() { return true; }
    static bool isLeopardOrLater() { return true; }
    static bool isSnowLeopardOrLater() { return true; }
    static bool isLionOrLater() { return true; }
    static bool isMountainLionOrLater() { return true; }
    static bool isYosemiteOrLater() { return true; }

    static std::string buildVersion();
    // "major.minor.bugfix.build".
    static std::string version();

    // The readers behind the above, for any text. A part that is missing or
    // not a number is -1.
    static void ParseRelease(const std::string& release, long& major, long& minor, long& bugfix);
    // The value of VERSION_ID (quotes removed) in an os-release text; "0"
    // when there is none.
    static std::string ParseOSReleaseVersionID(const std::string& osRelease);
    static std::string FormatVersion(long major, long minor, long bugfix, const std::string& build);
};
