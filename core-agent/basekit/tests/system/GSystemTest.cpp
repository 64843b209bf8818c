/*
 * Exercises the system and utility helpers against live facts of the machine and, where those
 * vary, against fixed input given to separate chooser and deadline functions. Several tests change
 * state that the whole process shares: environment variables, the socket count, the runtime record
 * and the random seed. The environment and socket tests put that state back, while the runtime
 * test ends with a null record and the random test leaves its seed in place.
 */
#include "GSystem.h"
#include "GUtils.h"

#include "CoreErrorCodes.h"
#include "GSystemNetwork.h"
#include "GUtilsDeadline.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

TEST(GSystem, ReportsTheKernelVersionAsThreeNumbers)
{
    unsigned int major = 0, minor = 0, patch = 0;
    ASSERT_EQ(GSystem::OSGetVersion(major, minor, patch), 0u);
    EXPECT_GE(major, 2u);
    std::string text;
    ASSERT_EQ(GSystem::OSGetVersionString(text), 0u);
    // The text is exactly the three numbers joined by dots, so a missing patch number must still
    // appear as 0.
    EXPECT_EQ(text, std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch));
}

TEST(GSystem, ReportsMachineFacts)
{
    unsigned int cores = 0;
    EXPECT_EQ(GSystem::OSGetNumCPUCores(cores), 0u);
    EXPECT_GE(cores, 1u);
    unsigned long long memory = 0;
    EXPECT_EQ(GSystem::OSGetTotalMemory(memory), 0u);
    EXPECT_GT(memory, 16ULL * 1024 * 1024);
    EXPECT_EQ(GSystem::OSGetLineEnding(), "\n");
    // The expected answers are system 0 and IsMacOSX true even on a machine that has
    // /etc/machine-id, so callers cannot use them to tell the two platforms apart.
    EXPECT_EQ(GSystem::OSGetSystem(), 0);
    EXPECT_TRUE(GSystem::IsMacOSX());
    EXPECT_FALSE(GSystem::IsWindows());
    EXPECT_FALSE(GSystem::IsWindows64());
    EXPECT_EQ(GSystem::OSGetProcessIdentifier(), static_cast<int>(getpid()));
    EXPECT_EQ(GSystem::OSGetUserSessionIdentifier(), std::to_string(getuid()));
    EXPECT_FALSE(GSystem::OSGetUserName().empty());
}

TEST(GSystem, MachineIDIsAUuidTextLowerCasedByGetMachineID)
{
    std::string osForm, lower;
    // A machine without an id is a valid place to run, so the test is skipped there instead of
    // failing.
    if (GSystem::OSGetMachineID(osForm) != 0)
        GTEST_SKIP() << "no /etc/machine-id here";
    ASSERT_EQ(GSystem::GetMachineID(lower), 0u);
    // 36 is 32 hex digits plus four hyphens. The loop below indexes osForm by this length, so both
    // forms must be equally long.
    ASSERT_EQ(lower.size(), 36u);
    EXPECT_EQ(lower[8], '-');
    EXPECT_EQ(lower[23], '-');
    for (size_t i = 0; i < lower.size(); ++i)
    {
        EXPECT_EQ(static_cast<char>(tolower(static_cast<unsigned char>(osForm[i]))), lower[i]);
        EXPECT_FALSE(isupper(static_cast<unsigned char>(lower[i])));
    }
}

TEST(GSystem, HostnameIsLowerCaseDotLocal)
{
    std::string host;
    ASSERT_EQ(GSystem::OSGetHostname(host), 0u);
    // Ensures a name stands before ".local" and keeps the unsigned subtraction below from
    // wrapping.
    ASSERT_GT(host.size(), 6u);
    EXPECT_EQ(host.substr(host.size() - 6), ".local");
    for (char c : host)
        EXPECT_FALSE(isupper(static_cast<unsigned char>(c)));
}

TEST(GSystem, LanguagesComeFromTheLocaleEnvironment)
{
    const std::string savedLang = GUtils::OSGetEnv("LANG");
    const std::string savedAll = GUtils::OSGetEnv("LC_ALL");
    const std::string savedMessages = GUtils::OSGetEnv("LC_MESSAGES");
    const std::string savedLanguage = GUtils::OSGetEnv("LANGUAGE");
    // Both variables outrank LANG in the usual locale lookup, so they must be gone for the LANG
    // value set here to count.
    GUtils::OSUnsetEnv("LC_ALL");
    GUtils::OSUnsetEnv("LC_MESSAGES");
    GUtils::OSSetEnv("LANG", "de_DE.UTF-8", true);
    GUtils::OSSetEnv("LANGUAGE", "fr_FR:en", true);
    std::string code;
    EXPECT_EQ(GSystem::OSGetLanguageCode(code), 0u);
    EXPECT_EQ(code, "fr-FR");
    // LANGUAGE is split at its colon and comes first, then LANG follows without its codeset:
    // "fr_FR:en" and "de_DE.UTF-8" give fr-FR, en, de-DE. The single language code is the first of
    // these.
    EXPECT_EQ(GSystem::OSGetPreferredLanguages(), (std::vector<std::string>{"fr-FR", "en", "de-DE"}));

    GUtils::OSUnsetEnv("LANGUAGE");
    // The C locale names no language, so the call fails and must leave the caller's string as it
    // was.
    GUtils::OSSetEnv("LANG", "C", true);
    code = "unchanged";
    EXPECT_EQ(GSystem::OSGetLanguageCode(code), CoreErrorCodes::kError);
    EXPECT_EQ(code, "unchanged");
    EXPECT_TRUE(GSystem::OSGetPreferredLanguages().empty());

    auto restore = [](const char* name, const std::string& value) {
        // OSGetEnv gives empty text for an unset variable too, so a variable that was set but
        // empty comes back unset. The checks above are all EXPECT, so a failed one still reaches
        // the restoring calls.
        if (value.empty())
            GUtils::OSUnsetEnv(name);
        else
            GUtils::OSSetEnv(name, value, true);
    };
    restore("LANG", savedLang);
    restore("LC_ALL", savedAll);
    restore("LC_MESSAGES", savedMessages);
    restore("LANGUAGE", savedLanguage);
}

TEST(GSystem, LocalIPAddressPrefersTheFirstNonLoopbackIPv4)
{
    struct Case
    {
        std::vector<std::string> addresses;
        std::string expected;
    };
    // List order decides among IPv4 addresses, loopback serves only as a fallback, and with IPv6
    // alone or no addresses the output keeps its old value.
    const Case cases[] = {
        {{"fe80::1", "127.0.0.1", "192.168.1.20", "10.0.0.5"}, "192.168.1.20"},
        {{"fe80::1", "127.0.0.1"}, "127.0.0.1"},
        {{"fe80::1", "::1"}, "untouched"},
        {{}, "untouched"},
    };
    for (const Case& c : cases)
    {
        std::string address = "untouched";
        GSystemChooseLocalIPAddress(c.addresses, address);
        EXPECT_EQ(address, c.expected);
    }
    std::string real;
    EXPECT_EQ(GSystem::OSGetLocalIPAddress(real), 0u);
}

TEST(GSystem, PrimaryMACAddressPrefersThePrimaryInterface)
{
    const SNetworkInterface en1{"en1", false, "111111111111"};
    const SNetworkInterface en0{"en0", true, "000000000001"};
    const SNetworkInterface primaryWithout{"en2", true, ""};
    // The primary flag beats list order: en1 comes first, yet en0 is chosen.
    EXPECT_EQ(GSystemChoosePrimaryMACAddress({en1, en0}), "000000000001");
    EXPECT_EQ(GSystemChoosePrimaryMACAddress({en1}), "111111111111");
    // A primary interface without an address is passed over for one that has it.
    EXPECT_EQ(GSystemChoosePrimaryMACAddress({primaryWithout, en1}), "111111111111");
    EXPECT_EQ(GSystemChoosePrimaryMACAddress({}), "");

    std::string mac = "x";
    EXPECT_EQ(GSystem::GetPrimaryMACAddress(mac), 0u);
    // Having no address still counts as success with empty text; otherwise it is six bytes as
    // twelve hex digits without separators.
    EXPECT_TRUE(mac.empty() || mac.size() == 12u) << mac;
}

TEST(GSystem, SwapsBytesToAndFromNetworkOrder)
{
    // The swap results below hold only on a little-endian host.
    EXPECT_FALSE(GSystem::IsBigEndian());
    EXPECT_EQ(GSystem::OSSwapBytesToNetwork(0x11223344u), 0x44332211u);
    EXPECT_EQ(GSystem::OSSwapBytesToHost(static_cast<unsigned short>(0x1122)), 0x2211);
    EXPECT_EQ(GSystem::OSSwapBytesToHost(GSystem::OSSwapBytesToNetwork(0xCAFEBABEu)), 0xCAFEBABEu);
}

TEST(GSystem, RegistryIsNotImplemented)
{
    std::vector<wchar_t> out;
    EXPECT_EQ(GSystem::OSGetRegistryStringValue(L"k", L"v", out), CoreErrorCodes::kNotImplemented);
    EXPECT_EQ(GSystem::OSWriteRegistryStringValue(L"k", L"v", L"x"), CoreErrorCodes::kNotImplemented);
}

TEST(GSystem, TimeStampsCountFromTheReferenceDate)
{
    const double stamp = GSystem::OSTimeStamp();
    // Unix seconds are shifted to count from the start of 2001 (UTC) and turned into milliseconds.
    // The tolerance of 2000 covers time() dropping the fraction of a second.
    const double expected = (static_cast<double>(time(nullptr)) - 978307200.0) * 1000.0;
    EXPECT_NEAR(stamp, expected, 2000.0);
    const double before = GSystem::OSTimeStamp();
    GSystem::OSSleep(20);
    EXPECT_GE(GSystem::OSTimeStamp() - before, 19.0);
    const unsigned long long seconds = GSystem::OSGetSecondsSince1970();
    // Signed casts let the difference go below zero if the clock ticks between the two calls;
    // unsigned it would wrap to a huge value.
    EXPECT_LE(static_cast<long long>(seconds) - static_cast<long long>(time(nullptr)), 1);
}

// Needs a balanced count at the start: a set-up left over from elsewhere would let the third
// release succeed. The last set-up pairs with that refused release.
TEST(GSystem, SocketCountRefusesMoreReleasesThanSetUps)
{
    GSystem::InitializeSockets();
    GSystem::InitializeSockets();
    EXPECT_EQ(GSystem::UninitializeSockets(), 0u);
    EXPECT_EQ(GSystem::UninitializeSockets(), 0u);
    EXPECT_EQ(GSystem::UninitializeSockets(), CoreErrorCodes::kError);
    GSystem::InitializeSockets(); // back to 0
}

TEST(GSystem, SocketSetUpLeavesSigpipeAlone)
{
    struct sigaction before;
    // A null new action only reads the current handler, so the test itself changes nothing.
    sigaction(SIGPIPE, nullptr, &before);
    GSystem::InitializeSockets();
    struct sigaction after;
    sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
    EXPECT_EQ(GSystem::UninitializeSockets(), 0u);
}

TEST(GSystem, SecondRuntimeSetUpKeepsTheFirstRecord)
{
    GSystem::OSInitializeRuntime();
    GSystem::SOSRuntimeData* first = GSystem::g_pOSRuntimeData;
    ASSERT_NE(first, nullptr);
    GSystem::OSInitializeRuntime();
    EXPECT_EQ(GSystem::g_pOSRuntimeData, first);
    // Set-ups are not counted: one shutdown clears the record after two of them, and another
    // shutdown must cope with a null record.
    GSystem::OSShutdownRuntime();
    EXPECT_EQ(GSystem::g_pOSRuntimeData, nullptr);
    GSystem::OSShutdownRuntime();
}

TEST(GUtils, RandomIntegerStaysInItsRange)
{
    GUtils::SeedRandomGenerator(12345);
    for (int i = 0; i < 2000; ++i)
    {
        // The upper bound comes first and both ends are included. An upper bound below the lower
        // one gives the lower, as (0, 3) gives 3, and results stop at 2147483647 even for a larger
        // bound.
        const unsigned int r = GUtils::RandomInteger(20, 1);
        EXPECT_GE(r, 1u);
        EXPECT_LE(r, 20u);
        EXPECT_EQ(GUtils::RandomInteger(5, 5), 5u);
        EXPECT_EQ(GUtils::RandomInteger(0, 3), 3u);
        EXPECT_LE(GUtils::RandomInteger(0xFFFFFFFFu, 7), 2147483647u);
    }
}

TEST(GUtils, CalcNextIncrement)
{
    // The result is the next multiple strictly above the value, so 10 with step 5 moves on to 15.
    // A step of 0 acts as 1.
    EXPECT_EQ(GUtils::CalcNextIncrement(10, 5), 15u);
    EXPECT_EQ(GUtils::CalcNextIncrement(11, 5), 15u);
    EXPECT_EQ(GUtils::CalcNextIncrement(7, 0), 8u);
    EXPECT_EQ(GUtils::CalcNextIncrement(0, 3), 3u);
}

TEST(GUtils, DeadlinesCarryNanosecondsIntoSeconds)
{
    timespec t{};
    // Start time is 100 s and 600000 µs. Adding 1500 ms gives 101 s and 1100000 µs, which carries
    // to 102 s and 100000000 ns.
    GUtilsMillisecondsToAbsTime(1500, 100, 600000, t);
    EXPECT_EQ(t.tv_sec, 102);
    EXPECT_EQ(t.tv_nsec, 100000000);
    // The largest microsecond part must not carry.
    GUtilsMillisecondsToAbsTime(0, 5, 999999, t);
    EXPECT_EQ(t.tv_sec, 5);
    EXPECT_EQ(t.tv_nsec, 999999000);

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    GUtils::FutureMillisecondsToAbsTime(2000, t);
    EXPECT_GE(t.tv_sec, now.tv_sec + 1);
    EXPECT_LE(t.tv_sec, now.tv_sec + 3);
    // Timed waits reject a timespec whose nanoseconds reach a full second.
    EXPECT_LT(t.tv_nsec, 1000000000);
}

TEST(GUtils, EnvironmentSetGetUnset)
{
    EXPECT_EQ(GUtils::OSSetEnv("GUTILS_TEST_VAR", "one", true), 0u);
    EXPECT_EQ(GUtils::OSGetEnv("GUTILS_TEST_VAR"), "one");
    // Without overwrite, an existing variable keeps its value and the call still reports success.
    EXPECT_EQ(GUtils::OSSetEnv("GUTILS_TEST_VAR", "two", false), 0u);
    EXPECT_EQ(GUtils::OSGetEnv("GUTILS_TEST_VAR"), "one");
    EXPECT_EQ(GUtils::OSSetEnv("", "x", true), CoreErrorCodes::kError);
    EXPECT_EQ(GUtils::OSSetEnv("A=B", "x", true), CoreErrorCodes::kError);
    EXPECT_EQ(GUtils::OSUnsetEnv("GUTILS_TEST_VAR"), 0u);
    EXPECT_EQ(GUtils::OSGetEnv("GUTILS_TEST_VAR"), "");
    GUtils::OSSetEnv("GUTILS_TEST_VAR", "", true);
    EXPECT_EQ(GUtils::OSGetEnv("GUTILS_TEST_VAR"), "");
    GUtils::OSUnsetEnv("GUTILS_TEST_VAR");
}

TEST(GUtils, AppendContainerAddsInSourceOrderAndKeepsTheTargetsOwn)
{
    std::vector<TUInt32> ids = {3, 1};
    GUtils::AppendContainer(std::vector<TUInt32>{1, 2}, ids);
    // A vector keeps duplicates, so 1 appears twice.
    EXPECT_EQ(ids, (std::vector<TUInt32>{3, 1, 1, 2}));

    std::set<std::string> names = {"b"};
    GUtils::AppendContainer(std::set<std::string>{"a", "b", "c"}, names);
    EXPECT_EQ(names, (std::set<std::string>{"a", "b", "c"}));

    std::map<std::string, std::string> headers = {{"k", "mine"}};
    GUtils::AppendContainer(std::map<std::string, std::string>{{"k", "theirs"}, {"n", "new"}}, headers);
    // On a shared key the target's value wins; only the missing key is added.
    EXPECT_EQ(headers, (std::map<std::string, std::string>{{"k", "mine"}, {"n", "new"}}));
}
