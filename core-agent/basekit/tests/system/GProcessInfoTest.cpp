/*
 * Runs process lookups against real processes: the test binary itself, its parent, and copies of
 * /bin/sleep started for the purpose. Expected values come straight from the system, through
 * getpid and /proc/self/exe, so the lookups are compared with a separate source. A child has to be
 * running before it is looked up, and it is stopped and reaped before its test ends. The last test
 * needs no process and reads a small bundle folder that it writes to disk.
 */
#include "GProcessInfo.h"

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GProcessManager.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
std::string OwnExecutablePath()
{
    // With a null buffer realpath allocates the result, so it has to be freed here. On failure the
    // path becomes empty, and free accepts the null pointer.
    char* resolved = realpath("/proc/self/exe", nullptr);
    std::string path = resolved ? resolved : "";
    free(resolved);
    return path;
}

std::string LastComponent(const std::string& path)
{
    // For "/usr/bin/x" the last slash is at 8, so the text from 9 on, "x", is returned. Without a
    // slash rfind gives npos, and npos + 1 wraps to 0, which returns the whole text.
    return path.substr(path.rfind('/') + 1);
}

std::string Upper(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : text)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

TEST(GProcessInfo, CurrentProcessPathIsTheResolvedExecutable)
{
    GFileSystemSpec spec;
    ASSERT_EQ(GProcessInfo::OSGetCurrentProcessPath(spec), 0u);
    EXPECT_EQ(spec.GetFullPath(), OwnExecutablePath());
    std::string name;
    ASSERT_EQ(GProcessInfo::OSGetCurrentProcessName(name), 0u);
    EXPECT_EQ(name, LastComponent(OwnExecutablePath()));
    std::string version;
    EXPECT_EQ(GProcessInfo::OSGetCurrentProcessVersionString(version), 0u);
    EXPECT_EQ(version, "0.0.0.0");

    // The folder is cut before its last slash, so "/a/b/tests" gives "/a/b". That is why the
    // expectation below adds "/Helper" with its own slash. Nothing here creates Helper: building
    // the path is expected to succeed without it.
    const std::string folder = OwnExecutablePath().substr(0, OwnExecutablePath().rfind('/'));
    GFileSystemSpec folderSpec;
    ASSERT_EQ(GProcessInfo::GetCurrentProcessFolder(folderSpec), 0u);
    EXPECT_EQ(folderSpec.GetFullPath(), folder);
    GFileSystemSpec beside;
    ASSERT_EQ(GProcessInfo::GetFileBesideCurrentProcess("Helper", beside), 0u);
    EXPECT_EQ(beside.GetFullPath(), folder + "/Helper");
}

TEST(GProcessInfo, ProcessFileSpecOfOwnPid)
{
    GFileSystemSpec spec;
    ASSERT_EQ(GProcessInfo::OSGetProcessFileSpec(static_cast<TUInt32>(getpid()), spec), 0u);
    EXPECT_EQ(spec.GetFullPath(), OwnExecutablePath());
    // A failed lookup has to leave the output as it was, hence the recognisable starting value.
    // The pid 0x7FFFFFF0 (2147483632) is far above the largest pid Linux hands out (4194304), so
    // it cannot hit a real process.
    GFileSystemSpec untouched("/untouched");
    EXPECT_EQ(GProcessInfo::OSGetProcessFileSpec(0x7FFFFFF0u, untouched), CoreErrorCodes::kError);
    EXPECT_EQ(untouched.GetFullPath(), "/untouched");
}

TEST(GProcessInfo, AllProcessIDsIncludeOwnPidAndTheParent)
{
    // The set starts with a number no Linux process can have. It must be gone afterwards, which
    // shows that this call replaces the contents, unlike the lookup by name, which keeps what the
    // vector already holds.
    std::set<TUInt32> ids = {123456789u};
    ASSERT_EQ(GProcessInfo::OSGetAllProcessIDs(ids), 0u);
    EXPECT_EQ(ids.count(static_cast<TUInt32>(getpid())), 1u);
    EXPECT_EQ(ids.count(static_cast<TUInt32>(getppid())), 1u);
    EXPECT_EQ(ids.count(123456789u), 0u);
}

// The test binary's name ("basekit_tests") is 13 characters; longer names
// are covered below with a copy of /bin/sleep.
TEST(GProcessInfo, FindsOwnProcessByNameIgnoringCase)
{
    std::string name;
    ASSERT_EQ(GProcessInfo::OSGetCurrentProcessName(name), 0u);
    const TUInt32 self = static_cast<TUInt32>(getpid());
    for (const std::string& asked : {name, Upper(name)})
    {
        std::vector<TUInt32> ids;
        ASSERT_EQ(GProcessInfo::OSGetRunningProcessIDsByName(asked, ids), 0u) << asked;
        // Looks for the own pid instead of comparing the whole list, since another run of the same
        // binary may be active and would be listed too.
        EXPECT_NE(std::find(ids.begin(), ids.end(), self), ids.end());
    }
    // With several processes of the same name the single result may be another one's pid, so the
    // test asks just for a nonzero value.
    TUInt32 first = 0;
    EXPECT_EQ(GProcessInfo::OSGetRunningProcessIDByName(name, first), 0u);
    EXPECT_NE(first, 0u);
}

TEST(GProcessInfo, NameMatchesOnlyTheWholeBareName)
{
    std::string name;
    ASSERT_EQ(GProcessInfo::OSGetCurrentProcessName(name), 0u);
    const TUInt32 self = static_cast<TUInt32>(getpid());
    // Three near misses: the full path, the name one character short and the name one character
    // long, such as "basekit_test" and "basekit_testsx". The result code is not checked because
    // some other process could carry such a name; what counts is that the own pid is absent.
    for (const std::string& asked : {OwnExecutablePath(), name.substr(0, name.size() - 1), name + "x"})
    {
        std::vector<TUInt32> ids;
        GProcessInfo::OSGetRunningProcessIDsByName(asked, ids);
        EXPECT_EQ(std::find(ids.begin(), ids.end(), self), ids.end()) << asked;
    }
}

TEST(GProcessInfo, MissingNameIsNotFoundAndKeepsEarlierEntries)
{
    std::vector<TUInt32> ids;
    EXPECT_EQ(GProcessInfo::OSGetRunningProcessIDsByName("no-such-process-name", ids),
              CoreErrorCodes::kNotFound);
    EXPECT_TRUE(ids.empty());
    // The 77 must survive the failed lookup, so a caller's earlier value is not overwritten.
    TUInt32 id = 77;
    EXPECT_EQ(GProcessInfo::OSGetRunningProcessIDByName("no-such-process-name", id),
              CoreErrorCodes::kNotFound);
    EXPECT_EQ(id, 77u);
    // With 42 already in the vector the same missing name yields 0 instead of kNotFound, and the
    // 42 stays. A caller that wants to know whether this name was found must therefore pass an
    // empty vector.
    ids = {42u};
    EXPECT_EQ(GProcessInfo::OSGetRunningProcessIDsByName("no-such-process-name", ids), 0u);
    EXPECT_EQ(ids, std::vector<TUInt32>{42u});
}

TEST(GProcessInfo, FindsAProcessWithALongNameByItsFullName)
{
    // Of this test process's own: the same test of another checkout may run
    // its copy at the same moment.
    const std::string longName = "a-rather-long-program-name-" + std::to_string(getpid());
    const std::string path = FmTestMakeTempFolder("pi") + "/" + longName;
    {
        // The inner scope closes both streams before the launch. Otherwise bytes could still sit
        // in the buffer, and Linux refuses to execute a file that is open for writing.
        std::ifstream src("/bin/sleep", std::ios::binary);
        std::ofstream dst(path, std::ios::binary);
        dst << src.rdbuf();
    }
    // A file created through ofstream has no execute permission, so it must be added before
    // Launch.
    chmod(path.c_str(), 0755);
    GProcessManager launcher;
    launcher.SetExecutablePath(GFileSystemSpec(path));
    launcher.SetArguments({"30"});
    ASSERT_EQ(launcher.Launch(), 0u);

    std::vector<TUInt32> ids;
    EXPECT_EQ(GProcessInfo::OSGetRunningProcessIDsByName(longName, ids), 0u);
    EXPECT_EQ(ids.size(), 1u);
    std::vector<TUInt32> truncated;
    // Linux keeps just 15 characters of a program's short name, here "a-rather-long-p". A lookup
    // relying on that short name would match this request and miss the full name; the expected
    // results are the reverse.
    EXPECT_EQ(GProcessInfo::OSGetRunningProcessIDsByName(longName.substr(0, 15), truncated),
              CoreErrorCodes::kNotFound);
    GFileSystemSpec exe;
    // EXPECT does not end the test on failure, and front() on an empty vector is undefined.
    if (!ids.empty())
    {
        EXPECT_EQ(GProcessInfo::OSGetProcessFileSpec(ids.front(), exe), 0u);
        EXPECT_EQ(exe.GetFullPath(), path);
    }

    launcher.Terminate();
    // An ended child stays in the process table until its parent has waited for it, so the lookup
    // below must come after this wait.
    launcher.WaitUntilExit();
    // Leftover entries would turn the expected kNotFound into 0.
    ids.clear();
    EXPECT_EQ(GProcessInfo::OSGetRunningProcessIDsByName(longName, ids), CoreErrorCodes::kNotFound);
}

// A copy of /bin/sleep at path, running until the end of the scope.
class SleepingCopy
{
public:
    explicit SleepingCopy(const std::string& path)
    {
        // copy_file carries the permissions over, so the copy is executable without a chmod. It
        // throws if the target already exists.
        std::filesystem::copy_file("/bin/sleep", path);
        // The array must end with a null pointer. The casts are there for the parameter type of
        // posix_spawn, which does not change the strings. The 30 seconds also bound the child's
        // life should the destructor not run.
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
        // posix_spawn returns its error number, and the pid is unspecified after a failure, so it
        // is set back to -1.
        if (posix_spawn(&mPid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
            mPid = -1;
    }
    ~SleepingCopy()
    {
        // This guard is vital: kill with pid -1 would signal every process this user may signal.
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            // Reaps the killed child so that no zombie is left behind in the process table.
            waitpid(mPid, nullptr, 0);
        }
    }
    TUInt32 Pid() const { return static_cast<TUInt32>(mPid); }

private:
    pid_t mPid = -1;
};

// The kernel marks a removed or replaced program " (deleted)", which a real
// file name may also end with: only the running file itself tells which.
TEST(GProcessInfo, AProgramFileReplacedOrRemovedIsToldFromANameThatEndsLikeIt)
{
    // The kernel reports paths with symbolic links resolved, so the expected paths must be
    // canonical as well, or a linked temp folder would make the comparisons fail.
    const std::string folder = std::filesystem::canonical(FmTestMakeTempFolder("replaced")).string();
    const std::string kept = folder + "/kept";
    const std::string replaced = folder + "/replaced";
    const std::string removed = folder + "/removed";
    const std::string named = folder + "/named (deleted)";
    // The four programs must be started before the files are changed below, because each process
    // has to hold on to the original file.
    SleepingCopy keptProgram(kept);
    SleepingCopy replacedProgram(replaced);
    SleepingCopy removedProgram(removed);
    SleepingCopy namedProgram(named);
    ASSERT_GT(keptProgram.Pid() * replacedProgram.Pid() * removedProgram.Pid() * namedProgram.Pid(), 0u);
    // As an installer or a linker does: a new file renamed over the old one.
    std::filesystem::copy_file("/bin/sleep", replaced + ".new");
    // The rename exchanges just the directory entry; the running process keeps the old file.
    // Writing into the file in place would be refused while it is being executed.
    std::filesystem::rename(replaced + ".new", replaced);
    // Removed, and a file put where the kernel's mark would lead.
    std::filesystem::remove(removed);
    std::ofstream(removed + " (deleted)") << "another file";

    const struct
    {
        TUInt32 pid;
        std::string path;
        bool replaced;
    } cases[] = {
        {keptProgram.Pid(), kept, false},
        {replacedProgram.Pid(), replaced, true},
        {removedProgram.Pid(), removed, true},
        {namedProgram.Pid(), named, false},
    };
    for (const auto& c : cases)
    {
        std::string path;
        // Starts as the opposite of the expected flag, so a call that never sets it fails the
        // check.
        bool wasReplaced = !c.replaced;
        ASSERT_EQ(GProcessInfo::OSGetProcessExecutable(c.pid, path, wasReplaced), 0u) << c.path;
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(wasReplaced, c.replaced) << c.path;
        GFileSystemSpec spec;
        ASSERT_EQ(GProcessInfo::OSGetProcessFileSpec(c.pid, spec), 0u) << c.path;
        // The plain file lookup must give the path without the kernel's mark, yet keep "
        // (deleted)" where it belongs to the real name, as in the fourth case.
        EXPECT_EQ(spec.GetFullPath(), c.path);
    }
    std::string untouched = "/untouched";
    bool flag = true;
    // The same impossible pid gives kNotFound here, while OSGetProcessFileSpec answers it with
    // kError.
    EXPECT_EQ(GProcessInfo::OSGetProcessExecutable(0x7FFFFFF0u, untouched, flag), CoreErrorCodes::kNotFound);
    EXPECT_EQ(untouched, "/untouched");
}

TEST(GProcessInfo, ReadsBundleInfoAndRefusesWhatIsNoBundle)
{
    const std::string bundle = FmTestMakeTempFolder("pi") + "/Thing.bundle";
    ASSERT_EQ(system(("mkdir -p '" + bundle + "/Contents'").c_str()), 0);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(bundle + "/Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
           "<key>CFBundleShortVersionString</key><string>7.2.1</string>\n"
           "</dict></plist>\n";
    std::string value = "x";
    EXPECT_EQ(GProcessInfo::OSGetStringValueFromVersionResource(GFileSystemSpec(bundle),
                                                                GProcessInfo::kProcessInfoVersion, value),
              0u);
    EXPECT_EQ(value, "7.2.1");
    // The value is refilled before each call to make clearing visible: on failure this function
    // empties its output, whereas the pid lookups above leave theirs alone.
    value = "x";
    EXPECT_EQ(GProcessInfo::OSGetStringValueFromVersionResource(
                  GFileSystemSpec(bundle), GProcessInfo::kProcessInfoDisplayName, value),
              CoreErrorCodes::kNotFound);
    EXPECT_EQ(value, "");
    value = "x";
    EXPECT_EQ(GProcessInfo::OSGetStringValueFromVersionResource(
                  GFileSystemSpec(bundle), static_cast<GProcessInfo::EProcessInfoField>(2), value),
              CoreErrorCodes::kNotSupported);
    EXPECT_EQ(value, "");
    value = "x";
    // Field 2 gave kNotSupported for a real bundle. For a folder that is no bundle the same field
    // gives kNullPointer, so the bundle check has to win over the field check.
    EXPECT_EQ(GProcessInfo::OSGetStringValueFromVersionResource(
                  GFileSystemSpec(bundle + "/Contents"), static_cast<GProcessInfo::EProcessInfoField>(2), value),
              CoreErrorCodes::kNullPointer);
    EXPECT_EQ(value, "");
}
