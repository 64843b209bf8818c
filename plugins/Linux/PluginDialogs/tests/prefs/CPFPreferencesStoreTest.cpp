// The defaults of each family and the domain file under concurrent writers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CPFDefaultPreferences.h"
#include "CPFPreferencesStore.h"
#include "CPFPropertyListFile.h"

namespace
{
SInt64 Number(CFDictionaryRef dictionary, const char* key)
{
    CFStringRef name = CPF::CreateString(key);
    const void* value = CFDictionaryGetValue(dictionary, name);
    CFRelease(name);
    if (value == nullptr)
        return -999;
    if (CFGetTypeID(value) == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
    SInt64 number = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number);
    return number;
}

void SetNumber(CFMutableDictionaryRef dictionary, const std::string& key, SInt32 value)
{
    CFStringRef name = CPF::CreateString(key);
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
    CFDictionarySetValue(dictionary, name, number);
    CFRelease(number);
    CFRelease(name);
}
}  // namespace

TEST(CPFPreferences, EachFamilyHasItsDefaults)
{
    const struct
    {
        const char* family;
        const char* key;
        SInt64 value;  // -999: absent
    } cases[] = {
        {"Photoshop", "SupportEmbeddedObjects", 1},
        {"InDesignServer", "SupportEmbeddedObjects", 0},
        {"InDesignServer", "ActivateLocally", 1},
        {"InDesign", "ActivateLocally", 0},
        {"Photoshop", "RMF4", 4000},
        {"Photoshop", "RMF5", 1000},
        {"InDesignServer", "RMF5", -999},
        {"Other", "EnablePlugin", 1},
        {"Other", "CurrentWorkgroup", 0},
        {"", "EnablePlugin", -999},
    };
    for (const auto& c : cases)
    {
        CFMutableDictionaryRef defaults = CPF::CreateDefaultPreferences(c.family);
        EXPECT_EQ(c.value, Number(defaults, c.key)) << c.family << " " << c.key;
        CFRelease(defaults);
    }
    CFMutableDictionaryRef photoshop = CPF::CreateDefaultPreferences("Photoshop");
    EXPECT_EQ(14, CFDictionaryGetCount(photoshop));
    CFRelease(photoshop);
}

TEST(CPFPreferences, AChangeMakesTheDomainFromTheDefaultsAndKeepsItPrivate)
{
    CPF::CPFPreferencesStore store("com.corvanta.FontManagement.plugins.Photoshop");
    EXPECT_FALSE(store.Exists());
    EXPECT_EQ(nullptr, store.CopyDomain());
    CFMutableDictionaryRef defaults = CPF::CreateDefaultPreferences("Photoshop");
    ASSERT_TRUE(store.Change(defaults, [](CFMutableDictionaryRef d) { SetNumber(d, "RMF5", 5000); }));
    CFRelease(defaults);
    ASSERT_TRUE(store.Exists());
    CFMutableDictionaryRef domain = store.CopyDomain();
    ASSERT_NE(nullptr, domain);
    EXPECT_EQ(5000, Number(domain, "RMF5"));
    EXPECT_EQ(4000, Number(domain, "RMF4"));
    EXPECT_EQ(14, CFDictionaryGetCount(domain));
    CFRelease(domain);
    struct stat info;
    ASSERT_EQ(0, stat(store.Path().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
}

TEST(CPFPreferences, TwoWritersOfDifferentKeysBothKeepEveryValue)
{
    CPF::CPFPreferencesStore store("com.corvanta.FontManagement.plugins.InDesign");
    const int kRounds = 1000;
    std::vector<pid_t> children;
    for (const char* key : {"A", "B"})
    {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            CPF::CPFPreferencesStore mine(store);
            for (int i = 1; i <= kRounds; ++i)
                if (!mine.Change(nullptr, [&](CFMutableDictionaryRef d) { SetNumber(d, key, i); }))
                    _exit(1);
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CFMutableDictionaryRef domain = store.CopyDomain();
    ASSERT_NE(nullptr, domain);
    EXPECT_EQ(kRounds, Number(domain, "A"));
    EXPECT_EQ(kRounds, Number(domain, "B"));
    CFRelease(domain);
}

TEST(CPFPreferences, AWriterKilledAtAnyMomentLeavesAReadableDomain)
{
    CPF::CPFPreferencesStore store("com.corvanta.FontManagement.plugins.Quark");
    ASSERT_TRUE(store.Change(nullptr, [](CFMutableDictionaryRef d) { SetNumber(d, "Kept", 1); }));
    for (int round = 0; round < 20; ++round)
    {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            for (int i = 0;; ++i)
                (void)store.Change(nullptr,
                                   [&](CFMutableDictionaryRef d)
                                   {
                                       for (int k = 0; k < 200; ++k)
                                           SetNumber(d, "key" + std::to_string(k), i);
                                   });
        }
        usleep(static_cast<useconds_t>(2000 + round * 700));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        CFMutableDictionaryRef domain = store.CopyDomain();
        ASSERT_NE(nullptr, domain) << "round " << round;
        EXPECT_EQ(1, Number(domain, "Kept"));
        CFRelease(domain);
    }
}

namespace
{
// Sets the file's modification time to seconds.nanoseconds since the epoch,
// far enough back for a read of it to be kept.
void SetModified(const std::string& path, time_t seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
}

void WriteDomainText(const std::string& path, SInt32 value)
{
    // Six digits each time: the file's size stays the same.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>A</key><integer>" << value
        << "</integer></dict>\n</plist>\n";
}

SInt64 CurrentA(const CPF::CPFPreferencesStore& store, CFDictionaryRef* seen = nullptr)
{
    bool exists = false;
    CFDictionaryRef domain = store.CopyCurrentDomain(exists);
    const SInt64 value = exists ? (domain != nullptr ? Number(domain, "A") : -1) : -2;
    if (seen != nullptr)
        *seen = domain;
    if (domain != nullptr)
        CFRelease(domain);
    return value;
}
}  // namespace

TEST(CPFPreferences, AReadDomainIsKeptUntilItsFileChangesOnDisk)
{
    CPF::CPFPreferencesStore store("com.corvanta.FontManagement.plugins.LibreOffice");
    ASSERT_TRUE(store.Change(nullptr, [](CFMutableDictionaryRef d) { SetNumber(d, "A", 100000); }));
    const std::string path = store.Path();
    const std::string other = path + ".other";
    WriteDomainText(path, 100000);
    SetModified(path, 1700000000, 5);
    CFDictionaryRef first = nullptr, again = nullptr;
    EXPECT_EQ(100000, CurrentA(store, &first));
    EXPECT_EQ(100000, CurrentA(store, &again));
    EXPECT_EQ(first, again) << "an unchanged file is not read again";

    // Each change keeps every part of the file's identity but one.
    const struct
    {
        const char* name;
        std::function<void(SInt32)> change;
    } cases[] = {
        {"rewritten in place, later time",
         [&](SInt32 v)
         {
             WriteDomainText(path, v);
             SetModified(path, 1700000000, 6);
         }},
        {"rewritten in place, same second, other nanoseconds",
         [&](SInt32 v)
         {
             WriteDomainText(path, v);
             SetModified(path, 1700000000, 7);
         }},
        {"replaced by a rename, same time and size",
         [&](SInt32 v)
         {
             WriteDomainText(other, v);
             SetModified(other, 1700000000, 7);
             ASSERT_EQ(0, rename(other.c_str(), path.c_str()));
         }},
        {"grown, same time",
         [&](SInt32 v)
         {
             WriteDomainText(path, v * 10);
             SetModified(path, 1700000000, 7);
         }},
    };
    SInt32 value = 200000;
    for (const auto& c : cases)
    {
        c.change(value);
        const SInt64 expected = std::string(c.name).rfind("grown", 0) == 0 ? value * 10LL : value;
        EXPECT_EQ(expected, CurrentA(store)) << c.name;
        value += 100000;
    }
    // A value a writer of this library sets is seen at once.
    ASSERT_TRUE(store.Change(nullptr, [](CFMutableDictionaryRef d) { SetNumber(d, "A", 7); }));
    EXPECT_EQ(7, CurrentA(store));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "<plist><array/></plist>";
    SetModified(path, 1700000001, 0);
    EXPECT_EQ(-1, CurrentA(store)) << "a file holding no dictionary";
    ASSERT_EQ(0, unlink(path.c_str()));
    EXPECT_EQ(-2, CurrentA(store)) << "a removed domain";
}
