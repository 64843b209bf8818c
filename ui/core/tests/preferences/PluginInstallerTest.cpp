// The installer on fixture folders: the unit and the components it finds to
// update, the launch-info file as the SDK reads it, version ranges, host
// discovery through desktop entries and the executable search, the
// catalogue's edge cases, and installing, removing and moving plug-ins.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "InstallerFixtures.h"
#include "PlugIn.h"
#include "PluginInstaller.h"
#include "UiFileTraps.h"
#include "UiTestSupport.h"

using namespace InstallerFixtures;

namespace
{
// The unit as the resources folder ships it. The text expected from wantedUnitText() is this one
// with the mark between the @ signs replaced by the agent's path and nothing else touched. Two
// tests spell that result out by hand, so a change here must be made there too, or they compare
// with an old text.
const char* const kTemplate =
    "[Unit]\nDescription=agent\n\n[Service]\nExecStart=@FM_TYPEWARDEN_INSTALLED_PATH@ -standalone\n";

// The body goes in as it is, with no escaping: it must be one well-formed element, and a path put
// into it must not hold characters such as & or <.
std::string Plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// A property list with the version as its only key. The text depends on the version alone, so a
// test can compare a whole copied file with InfoPlist("2.1") and needs no parser.
std::string InfoPlist(const std::string& version)
{
    return Plist("<dict><key>CFBundleShortVersionString</key><string>" + version + "</string></dict>");
}

// Gives each test its own temporary root with resources, an agent and an otherwise empty data
// folder, then lets the test add files and call MakeInstaller(). Two things outlive a single
// installer and are reset on both sides of a test: the list of components to update, which is kept
// for the whole process, and XDG_DATA_DIRS.
class PluginInstallerTest : public UiServicesTest
{
protected:
    // The base fixture is set up first and taken down last, so what is changed here lies within
    // the environment it prepares.
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // A test that ran earlier in the same process may have left its list behind, with paths
        // below a root that is no longer this one.
        PluginInstaller::forgetComponentsToUpdate();
        mRoot = FmTestMakeTempFolder("installer");
        mLocations.resourcesFolder = mRoot + "/resources";
        mLocations.helpersFolder = mRoot + "/helpers";
        mLocations.agentPath = mRoot + "/libexec/Typewarden";
        // Written as an executable file, since the agent path stands for a program the unit
        // starts.
        Write(*mLocations.agentPath, "#!/bin/sh\n", true);
        Write(mLocations.resourcesFolder + "/typewarden.service.in", kTemplate);
        // No host is found unless a test makes one.
        mData = mRoot + "/data";
        MakeDataFolder(mData);
        // Held by pointer because the variable must be set here and put back in TearDown(), not at
        // the construction and destruction of the fixture. The data folder is the only one named,
        // so desktop entries of the machine's system folders stay out of the results.
        mDataDirs = std::make_unique<ScopedEnv>("XDG_DATA_DIRS", mData);
    }
    void TearDown() override
    {
        // Puts XDG_DATA_DIRS back before the base class takes its own set-up down. Left to the
        // member's destructor, that would happen only after TearDown() had ended.
        mDataDirs.reset();
        PluginInstaller::forgetComponentsToUpdate();
        UiServicesTest::TearDown();
    }

    // Takes the inside of HostApp.plist, writes it over the one before and creates a new installer
    // on the same locations. "<dict/>" gives a catalogue with no plug-ins, for tests that are
    // about something else. The result can be null, which the tests that depend on it assert
    // first.
    std::shared_ptr<PluginInstaller> MakeInstaller(const std::string& hostApp)
    {
        Write(mLocations.resourcesFolder + "/PluginFiles/HostApp.plist", Plist(hostApp));
        return PluginInstaller::create(mLocations);
    }

    // The root holds everything a test writes through the fixture's locations. The data folder
    // below it starts with globs2 alone and gets its desktop entries from the tests.
    std::string mRoot, mData;
    PluginInstaller::SLocations mLocations;
    std::unique_ptr<ScopedEnv> mDataDirs;
};

// Walks through an installed unit that is equal, absent, different in its path and longer by one
// byte, then installs the last of these. The list is worked out once and kept, which is why the
// loop has to forget it for each case.
TEST_F(PluginInstallerTest, TheUnitIsUpdatedUnlessItEqualsTheTemplatesByteForByte)
{
    const std::string wanted =
        "[Unit]\nDescription=agent\n\n[Service]\nExecStart=" + *mLocations.agentPath + " -standalone\n";
    const struct
    {
        const char* name;
        // No value means that no unit file exists when the installer looks; an empty string would
        // mean an empty file.
        std::optional<std::string> installed;
        bool entry;
    } cases[] = {
        {"equal", wanted, false},
        {"missing", std::nullopt, true},
        {"another agent path", "[Unit]\nDescription=agent\n\n[Service]\nExecStart=/old/Typewarden -standalone\n", true},
        {"one more byte", wanted + "\n", true},
    };
    for (const auto& c : cases)
    {
        // Without this the first case's empty list would be handed out for the other three as
        // well.
        PluginInstaller::forgetComponentsToUpdate();
        // Removing a file that is not there is no error, so the first case needs no check.
        std::filesystem::remove(PluginInstaller::unitFilePath());
        if (c.installed)
            Write(PluginInstaller::unitFilePath(), *c.installed);
        auto installer = MakeInstaller("<dict/>");
        ASSERT_TRUE(installer);
        // A missing text becomes "" and fails as a plain difference, where reading an empty
        // optional would not give a usable message.
        ASSERT_EQ(wanted, installer->wantedUnitText().value_or(""));
        const auto list = installer->externalComponentsToUpdate();
        // Stops the test on a wrong count, because the checks below index the list.
        ASSERT_EQ(c.entry ? 1u : 0u, list.size()) << c.name;
        if (c.entry)
        {
            // For the unit the pair is a source file and its destination: the first names a file
            // that already holds the finished text, the second is where it belongs.
            EXPECT_EQ(PluginInstaller::unitFilePath(), list[0].second) << c.name;
            EXPECT_EQ(wanted, Read(list[0].first)) << c.name;
        }
    }
    // Installing the entry puts the unit in place and enables it; the list
    // stays what it was for the rest of the process.
    auto installer = MakeInstaller("<dict/>");
    // Nothing was forgotten after the loop, so this new installer gets the list of the last case,
    // "one more byte", with its single entry for the unit.
    const auto list = installer->externalComponentsToUpdate();
    ASSERT_TRUE(installer->updateExternalComponents(list));
    EXPECT_EQ(wanted, Read(PluginInstaller::unitFilePath()));
    // Enabling a user unit for the default target means a link in default.target.wants beside the
    // unit.
    const std::string link = std::filesystem::path(PluginInstaller::unitFilePath()).parent_path().string() +
                             "/default.target.wants/typewarden.service";
    // Reads the text stored in the link, not the file it leads to: the link must be relative, one
    // folder up from default.target.wants.
    EXPECT_EQ("../typewarden.service", std::filesystem::read_symlink(link).string());
    // The unit now equals the wanted text, and a fresh look would find nothing. The same list
    // coming back shows that it is kept, not worked out again.
    EXPECT_EQ(list, installer->externalComponentsToUpdate());
}

// Sets up one component for each outcome and expects the keys to come back in the order of the
// property list. Plain files differ by size or modification time; bundles differ by version.
TEST_F(PluginInstallerTest, ComponentsNeedUpdatingBySizeTimeOrVersion)
{
    const std::string target = mRoot + "/installed";
    std::string components = "<dict>";
    // Adds a pair of key and destination. The key is a name relative to the resources folder, the
    // value a full path below the target folder, so both sides of a component share one name.
    auto component = [&](const std::string& key)
    { components += "<key>" + key + "</key><string>" + target + "/" + key + "</string>"; };
    // Sets both times to a whole second. The two files of a pair then agree to the nanosecond when
    // given the same value, which times left by writing them would not.
    auto setTime = [](const std::string& path, time_t when)
    {
        struct timespec times[2] = {{when, 0}, {when, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    const time_t when = 1700000000;
    const std::string res = mLocations.resourcesFolder;
    // Plain files.
    Write(res + "/same.txt", "abc"), Write(target + "/same.txt", "xyz");
    // Same size and same time but other contents, "abc" against "xyz": the file is expected to be
    // left alone, so contents are not what decides.
    setTime(res + "/same.txt", when), setTime(target + "/same.txt", when);
    Write(res + "/later.txt", "abc"), Write(target + "/later.txt", "abc");
    // One second later here and one second earlier in the next pair, both expected in the list.
    // Any difference in time counts, not only a newer source.
    setTime(res + "/later.txt", when + 1), setTime(target + "/later.txt", when);
    Write(res + "/earlier.txt", "abc"), Write(target + "/earlier.txt", "abc");
    setTime(res + "/earlier.txt", when - 1), setTime(target + "/earlier.txt", when);
    Write(res + "/bigger.txt", "abcd"), Write(target + "/bigger.txt", "abc");
    // The times are equal, so four bytes against three is the only thing that can put this file on
    // the list.
    setTime(res + "/bigger.txt", when), setTime(target + "/bigger.txt", when);
    // Has a source and nothing installed, so it is to be copied. Its opposite, missing-source.txt,
    // is named in the list below without a file on either side and must be left out, as there is
    // nothing to copy.
    Write(res + "/new.txt", "abc");
    // Bundles compare their versions alone.
    Write(res + "/Equal.bundle/Contents/Info.plist", InfoPlist("2.0"));
    // An extra file that the installed copy lacks. With 2.0 on both sides the bundle still counts
    // as current.
    Write(res + "/Equal.bundle/other", "different");
    Write(target + "/Equal.bundle/Contents/Info.plist", InfoPlist("2.0"));
    Write(res + "/Older.bundle/Contents/Info.plist", InfoPlist("2.1"));
    Write(target + "/Older.bundle/Contents/Info.plist", InfoPlist("2.0"));
    Write(res + "/Unversioned.bundle/Contents/Info.plist", InfoPlist("1.0"));
    // The installed copy has an Info.plist without a version. That must count as out of date, or
    // such a copy would never be replaced.
    Write(target + "/Unversioned.bundle/Contents/Info.plist", Plist("<dict/>"));
    for (const char* key : {"same.txt", "later.txt", "earlier.txt", "bigger.txt", "new.txt", "missing-source.txt",
                            "Equal.bundle", "Older.bundle", "Unversioned.bundle"})
        component(key);
    // Closes the dict opened at the top, so each component has to be added before this.
    Write(res + "/ExternalComponents.plist", Plist(components + "</dict>"));
    // The unit is in place, so only the components count.
    Write(PluginInstaller::unitFilePath(),
          "[Unit]\nDescription=agent\n\n[Service]\nExecStart=" + *mLocations.agentPath + " -standalone\n");

    auto installer = MakeInstaller("<dict/>");
    std::vector<std::string> keys;
    // For components from the property list the first of the pair is the key itself, unlike the
    // full path seen for the unit.
    for (const auto& entry : installer->externalComponentsToUpdate())
        keys.push_back(entry.first);
    EXPECT_EQ((std::vector<std::string>{"later.txt", "earlier.txt", "bigger.txt", "new.txt", "Older.bundle",
                                        "Unversioned.bundle"}),
              keys);

    // Installing copies them over; an empty list needs nothing.
    ASSERT_TRUE(installer->updateExternalComponents(installer->externalComponentsToUpdate()));
    // The size is now that of the source, four bytes where three were installed.
    EXPECT_EQ("abcd", Read(target + "/bigger.txt"));
    EXPECT_EQ(InfoPlist("2.1"), Read(target + "/Older.bundle/Contents/Info.plist"));
    EXPECT_TRUE(installer->updateExternalComponents({}));
    // Alerts are recorded by the fixture; an empty record shows that neither the copying nor the
    // empty list was reported to the user as a failure.
    EXPECT_TRUE(mAlerts->Shown().empty());
}

// Names one path that exists and one that does not. Only the first may be listed, so a machine
// that never had the old file is not asked to remove anything.
TEST_F(PluginInstallerTest, ObsoleteComponentsThatExistAreRemoved)
{
    Write(mRoot + "/old/one", "x");
    Write(mLocations.resourcesFolder + "/ObsoleteComponents-standalone.plist",
          Plist("<array><string>" + mRoot + "/old/one</string><string>" + mRoot + "/old/none</string></array>"));
    auto installer = MakeInstaller("<dict/>");
    EXPECT_EQ(std::vector<std::string>{mRoot + "/old/one"}, installer->obsoleteComponentsToRemove());
    ASSERT_TRUE(installer->removeObsoleteComponents(installer->obsoleteComponentsToRemove()));
    EXPECT_FALSE(std::filesystem::exists(mRoot + "/old/one"));
    // Unlike the components to update, this list follows the disk: the same installer gives an
    // empty one once the file is gone.
    EXPECT_TRUE(installer->obsoleteComponentsToRemove().empty());
}

TEST_F(PluginInstallerTest, TheLaunchInfoFileIsTheSDKsOwnAndReadsBack)
{
    auto installer = MakeInstaller("<dict/>");
    const auto paths = installer->launchConfigPaths();
    // Asserted before the first path is used below.
    ASSERT_EQ(1u, paths.size());
    ASSERT_TRUE(installer->writeLaunchConfig());
    struct stat info
    {
    };
    ASSERT_EQ(0, stat(paths[0].c_str(), &info));
    // The mask keeps the set-user, set-group and sticky bits too, so the mode must be exactly
    // 0600: no access for the group or for others.
    EXPECT_EQ(0600u, info.st_mode & 07777);
    GFileSystemSpec agent;
    std::string arguments;
    // The reader is given no path and finds the file by itself. A right answer therefore proves
    // the place as well as the format, which comparing text at paths[0] would not.
    ASSERT_EQ(0u, GOrchidraConfig::ReadAgentLaunchConfigFile(agent, arguments));
    EXPECT_EQ(*mLocations.agentPath, agent.GetFullPath());
    EXPECT_EQ("-standalone", arguments);
}

// A root process run by sudo: the child's folders are the invoking
// account's, even those the parent had already looked up under its own home.
TEST_F(PluginInstallerTest, UnderSudoTheChildFindsTheAccountsOwnFolders)
{
    const passwd* nobody = getpwnam("nobody");
    // Running a block as another account takes root, and the account has to exist to be switched
    // to.
    if (geteuid() != 0 || nobody == nullptr)
        GTEST_SKIP() << "needs root and the account nobody";
    // The account's home must be reachable for it: not under the test's own
    // private folder.
    char home[] = "/tmp/fm-invoking-home-XXXXXX";
    // Replaces the X's in the array itself, hence a writable char array and not a literal.
    ASSERT_NE(nullptr, mkdtemp(home));
    // A guard for the folder: the deleter removes the tree at the end of the scope, also when an
    // assertion returns early. The pointer leads to the array on the stack, so nothing is freed.
    const std::unique_ptr<char, void (*)(char*)> removeHome(home,
                                                            [](char* path) { std::filesystem::remove_all(path); });
    // mkdtemp makes the folder with mode 0700 for the caller, here root. Without the change of
    // owner the account could not even enter its own home.
    ASSERT_EQ(0, chown(home, nobody->pw_uid, nobody->pw_gid));

    // Answers as the system would under sudo: effective user 0, SUDO_USER with the invoking
    // account's name, and that one account found by name or by number. Every other question gets
    // no value, so a lookup of anything else shows up as a failure.
    struct SudoAccounts : IAccountSource
    {
        SAccount invoking;
        uid_t GetEffectiveUserID() const override { return 0; }
        std::optional<std::string> GetEnvironment(const std::string& name) const override
        {
            return name == "SUDO_USER" ? std::optional<std::string>(invoking.name) : std::nullopt;
        }
        std::optional<SAccount> FindAccountByName(const std::string& name) const override
        {
            return name == invoking.name ? std::optional<SAccount>(invoking) : std::nullopt;
        }
        std::optional<SAccount> FindAccountByID(uid_t uid) const override
        {
            return uid == invoking.uid ? std::optional<SAccount>(invoking) : std::nullopt;
        }
    } accounts;
    accounts.invoking = {nobody->pw_uid, nobody->pw_gid, "nobody", home};

    // Looked up before the block runs, so that an answer remembered by the parent would be there
    // for the child to pick up wrongly. It is compared again at the end.
    GFileSystemSpec before;
    ASSERT_EQ(0u, GFileSystem::OSGetUsersAppDataDirectory(before));
    // Runs as the invoking account and can hand back only a string, so the folder and the
    // effective user are joined by a bar. One comparison then covers both: the right home and the
    // right account.
    auto launchFolder = []() -> std::optional<std::string>
    {
        GFileSystemSpec system, user;
        if (GOrchidraConfig::OSGetAgentLaunchConfigBaseFolders(system, user) != 0)
            return std::nullopt;
        return user.GetFullPath() + "|" + std::to_string(geteuid());
    };
    // Gives an answer that can't be taken for a folder. Were it used, the comparison below would
    // fail and not pass by chance.
    auto here = []() -> std::optional<std::string> { return std::string("fallback"); };
    const auto answer = PluginInstaller::performBlockAsUser(launchFolder, here, accounts);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(std::string(home) + "/.local/share/corvanta|" + std::to_string(nobody->pw_uid), *answer);
    struct stat info
    {
    };
    // The owner matters as much as the path: a folder made by root in the account's home would be
    // closed to the account's own programs.
    ASSERT_EQ(0, stat((std::string(home) + "/.local/share").c_str(), &info));
    EXPECT_EQ(nobody->pw_uid, info.st_uid);

    // The parent keeps its own.
    GFileSystemSpec after;
    // What the child found must not have changed the parent's own answer.
    ASSERT_EQ(0u, GFileSystem::OSGetUsersAppDataDirectory(after));
    EXPECT_EQ(before.GetFullPath(), after.GetFullPath());
}

// A range is one version or a lower and an upper one, both included, and only the parts that both
// sides have are compared. So "12.1.5" lies in "10-12.1", since 12.1 equals 12.1 and the 5 is not
// looked at, while "12.2" does not, as 2 is above 1.
TEST_F(PluginInstallerTest, VersionRanges)
{
    // Each row is a host's version, a range and the expected answer. Among the edge cases, "CC"
    // has no number and counts as 0, and the second dash in "4-6-9" does not keep 5 from matching.
    const struct
    {
        const char* host;
        const char* range;
        bool matches;
    } cases[] = {
        {"21", "21", true},          {"21.0", "21", true},           {"21.3.1", "21", true},
        {"20.9", "21", false},       {"22.0", "21", false},          {"20.5", "19-21", true},
        {"12.1.5", "10-12.1", true}, {"12.0.3", "10-12.1", true},    {"12.2", "10-12.1", false},
        {"7.4.7.2", "7.4", true},    {"7.5", "7.4", false},          {"2.10.34", "2.10", true},
        {"2.8.22", "2.10", false},   {"1.2.3.4.9", "1.2.3.4", true}, {"CC", "0", true},
        {"5", "4-6-9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.matches, PluginInstaller::doesHostAppVersion(c.host, c.range)) << c.host << " in " << c.range;
    EXPECT_EQ((std::vector<TSInt32>{1, 2, 3, 4}), PluginInstaller::convertVersionStringToIntegerArray("1.2.3.4.9"));
    // Each part gives its leading number: "CC" has none and becomes 0, " 7x" loses its space and
    // its letter, "-2" keeps its sign.
    EXPECT_EQ((std::vector<TSInt32>{0, 7, -2}), PluginInstaller::convertVersionStringToIntegerArray("CC. 7x.-2"));
    // With one part on the left only 16 and 16 are compared, so the 4 does not make the right side
    // greater.
    EXPECT_EQ(0, PluginInstaller::compareVersionComponents({16}, {16, 4}));
    EXPECT_EQ(-1, PluginInstaller::compareVersionComponents({12, 1}, {12, 2}));
}

// Goes from a probe file's name to its MIME type through globs2, from the type to programs through
// desktop entries, and from a program to its identity through the files beside it. The last two
// checks put these steps together in findAppPaths().
TEST_F(PluginInstallerTest, DiscoveryReadsEntriesIdentityAndVersionFromFiles)
{
    const std::string lo = MakeLibreOffice(mRoot + "/lo");
    const std::string oldLo = MakeLibreOffice(mRoot + "/lo63", "LibreOffice 6.3");
    const std::string gimp = MakeGimp(mRoot + "/gimp");
    const std::string user = mRoot + "/userdata";
    // Names a user's data folder for this test alone, so that an entry there can meet one of the
    // same file name in the system's folder.
    ScopedEnv dataHome("XDG_DATA_HOME", user);
    // Two entries start one program; an entry of the user's folder hides the
    // system's entry of the same name.
    Entry(mData, "writer.desktop", lo, "application/vnd.oasis.opendocument.text");
    // The wanted type stands second in the list here, so the whole MimeType line has to be
    // searched, not just its start.
    Entry(mData, "startcenter.desktop", lo, "text/plain;application/vnd.oasis.opendocument.text");
    Entry(mData, "old.desktop", oldLo, "application/vnd.oasis.opendocument.text");
    Entry(mData, "hidden-by-user.desktop", "/bin/true", "application/vnd.oasis.opendocument.text");
    Entry(user, "hidden-by-user.desktop", "/bin/true", "text/plain");
    Entry(mData, "gimp.desktop", gimp, "image/x-xcf");
    // One program with two entries appears once, and /bin/true is absent because the user's entry
    // lists only text/plain. The order is checked too: it fits the entries' file names,
    // old.desktop before startcenter.desktop, and not the paths, where lo/ sorts before lo63/.
    EXPECT_EQ((std::vector<std::string>{oldLo, lo}), PluginInstaller::editorsOfProbeFile("test.odt"));
    EXPECT_EQ(std::vector<std::string>{gimp}, PluginInstaller::editorsOfProbeFile("test.xcf"));
    // The fixture's globs2 has no pattern for this ending, so there is no type to look for and the
    // answer is empty, not an error.
    EXPECT_TRUE(PluginInstaller::editorsOfProbeFile("test.indd").empty());

    const auto loIdentity = PluginInstaller::appBundleVersion(lo);
    ASSERT_TRUE(loIdentity);
    EXPECT_EQ("org.libreoffice.LibreOffice", loIdentity->bundleID);
    // Taken from the ProductKey line of bootstraprc, "LibreOffice 7.4", which lies in the program
    // folder beside soffice.
    EXPECT_EQ("7.4", loIdentity->version);
    const auto gimpIdentity = PluginInstaller::appBundleVersion(gimp);
    ASSERT_TRUE(gimpIdentity);
    EXPECT_EQ("org.gimp.GIMP", gimpIdentity->bundleID);
    // The fixture lists 2.10.30 before 2.10.34, so taking the first release of the AppStream file
    // would give the wrong version.
    EXPECT_EQ("2.10.34", gimpIdentity->version);
    // A program with neither kind of file near it has no identity.
    EXPECT_FALSE(PluginInstaller::appBundleVersion("/bin/true"));

    // Identity ignores case; a copy of another version is left out.
    EXPECT_EQ(std::vector<std::string>{lo},
              PluginInstaller::findAppPaths("odt", "ORG.libreoffice.libreoffice", "7.4", "soffice", ""));
    // "2.10" takes the version 2.10.34, as the range has only two parts to compare.
    EXPECT_EQ(std::vector<std::string>{gimp},
              PluginInstaller::findAppPaths("xcf", "org.gimp.GIMP", "2.10", "gimp-2.10", ""));
}

// Files that anyone may leave in the scanned folders are read without
// waiting: a FIFO as the user's MIME globs, as a launcher entry, as a host's
// version file or metadata is passed over, and the rest is read as before.
TEST_F(PluginInstallerTest, DiscoveryPassesOverFifosInTheFoldersItScans)
{
    const std::string lo = MakeLibreOffice(mRoot + "/lo");
    const std::string gimp = MakeGimp(mRoot + "/gimp");
    const std::string user = mRoot + "/userdata";
    ScopedEnv dataHome("XDG_DATA_HOME", user);
    Entry(mData, "writer.desktop", lo, "application/vnd.oasis.opendocument.text");
    // Both folders have to exist first, since mkfifo makes no parents.
    fs::create_directories(user + "/mime");
    fs::create_directories(user + "/applications");
    // The first two are additions in the user's folder, whose counterparts in the system's folder
    // stay readable. The other two take the place of files the hosts are identified by.
    const std::vector<std::string> fifos = {user + "/mime/globs2", user + "/applications/fifo.desktop",
                                            mRoot + "/lo/program/bootstraprc",
                                            mRoot + "/gimp/share/metainfo/org.gimp.GIMP.appdata.xml"};
    for (const std::string& fifo : fifos)
    {
        // mkfifo fails on a path that exists, and two of the four do. For the others the removal
        // does nothing.
        fs::remove(fifo);
        ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600)) << fifo;
    }
    // Runs on a thread of its own so that the test can stop waiting for it. The future's
    // destructor still joins that thread, so a scan stuck for good would hang the test even after
    // a failed assertion; that is why the FIFOs are opened below.
    auto scanned = std::async(std::launch::async,
                              [&]
                              {
                                  return std::make_tuple(PluginInstaller::editorsOfProbeFile("test.odt"),
                                                         PluginInstaller::appBundleVersion(lo).has_value(),
                                                         PluginInstaller::appBundleVersion(gimp).has_value());
                              });
    // The outcome is noted before the FIFOs are touched. Opening one for writing wakes a reader
    // blocked in its open, and closing it gives that reader the end of the file. With O_NONBLOCK
    // the open fails at once when nobody reads, so the loop itself can't block.
    const bool ended = scanned.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A scan held in an open is let go, so that the test ends either way.
    for (const std::string& fifo : fifos)
        if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close(fd);
    ASSERT_TRUE(ended) << "the scan waits on a FIFO";
    const auto [editors, loKnown, gimpKnown] = scanned.get();
    // Writer's entry and the system's globs2 are plain files and still lead to the program. Its
    // version file is not needed for that, only for the identity checked next.
    EXPECT_EQ(std::vector<std::string>{lo}, editors);
    EXPECT_FALSE(loKnown);
    EXPECT_FALSE(gimpKnown);
}

// An installed bundle lies in the user's folders: an Info.plist there that
// is a FIFO or past the bound is not waited on nor read, and the version
// comes from Contents/Info.plist, as when there is no Info.plist.
TEST_F(PluginInstallerTest, ABundleVersionPassesOverAnInfoPlistThatIsAFifoOrPastTheBound)
{
    const std::string bundle = mRoot + "/installed/Plug.bundle";
    const std::string info = bundle + "/Info.plist";
    // The version that has to come out each time. The file in the way holds 9.9, so reading it by
    // mistake gives a different answer and not a lucky match.
    Write(bundle + "/Contents/Info.plist", InfoPlist("2.0"));
    for (const EUiFileTrap kind : kUiFileTraps)
    {
        // Names the kind of trap in the message of a failure, which otherwise would not say which
        // round it came from.
        SCOPED_TRACE(UiFileTrapName(kind));
        UiPlaceFileTrap(kind, info, InfoPlist("9.9"), PlugIn::kMaxInfoPlistBytes);
        // Two optionals in one: the outer is empty when the reading did not end in time, the inner
        // when the bundle has no version. They are checked apart, so a wait and a wrong version
        // fail differently.
        const auto version = UiReadWithin([bundle] { return PlugIn::bundleVersion(bundle); }, {info});
        ASSERT_TRUE(version) << "the version waits on a FIFO";
        EXPECT_EQ(std::optional<std::string>("2.0"), *version);
    }
}

// The executable search is made once per process, so it runs in a child of
// its own with the fixture on PATH: no entry lists ODF text (LibreOffice
// without Writer), the program is found by name and identified by its files.
TEST_F(PluginInstallerTest, WithoutAnEditorTheExecutableSearchFindsTheHost)
{
    const std::string lo = MakeLibreOffice(mRoot + "/lo");
    std::filesystem::create_directories(mRoot + "/bin");
    // The program is found under the link's name, while the result is compared with the path the
    // link leads to.
    std::filesystem::create_symlink(lo, mRoot + "/bin/soffice");
    // Its only type is the spreadsheet's, so looking for editors of ODF text finds nothing and the
    // search by executable name has to step in.
    Entry(mData, "calc.desktop", lo, "application/vnd.oasis.opendocument.spreadsheet");
    // The fixture's folder comes first and the rest of PATH stays, so programs installed on the
    // machine may be found too. The child therefore looks for its copy among the results and does
    // not expect it to be the only one.
    ScopedEnv path("PATH", mRoot + "/bin:" + std::string(getenv("PATH")));
    // A fresh process: a forked one would inherit a search already made.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In this style the child starts the test program afresh and runs this test again up to here,
    // set-up included, so it has a root and a fixture of its own. The exit code carries the
    // answer, 0 for found, and the empty pattern accepts whatever is on stderr.
    EXPECT_EXIT(
        {
            const auto found =
                PluginInstaller::findAppPaths("odt", "org.libreoffice.LibreOffice", "7.4", "soffice", "");
            exit(std::find(found.begin(), found.end(), lo) != found.end() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// One catalogue with five entries: a folder relative to the host, one with a variable, two whose
// host is missing and one that lacks most keys. Two copies of the host are found, so the first two
// entries give a plug-in for each copy.
TEST_F(PluginInstallerTest, TheCatalogueEdgeCases)
{
    const std::string lo = MakeLibreOffice(mRoot + "/lo");
    const std::string second = MakeLibreOffice(mRoot + "/lo-second");
    Entry(mData, "writer.desktop", lo, "application/vnd.oasis.opendocument.text");
    Entry(mData, "writer2.desktop", second, "application/vnd.oasis.opendocument.text");
    Write(mRoot + "/lo/share/plugins/deep/a.so", "x");
    Write(mRoot + "/lo/share/plugins/deep/b.so", "x");
    // Builds an entry for the host that exists, with two plug-in files; only the display name and
    // the folder vary between its uses.
    auto entry = [](const std::string& display, const std::string& folder, const std::string& extra = "")
    {
        return "<dict><key>shortName</key><string>s</string><key>hostAppBundleIdentifier</key>"
               "<string>org.libreoffice.LibreOffice</string><key>hostAppVersion</key><string>7.4</string>"
               "<key>hostAppDisplayName</key><string>" +
               display +
               "</string><key>hostAppFileExtension</key>"
               "<string>odt</string><key>hostAppExecutable</key><string>soffice</string><key>pluginFolder</key>"
               "<string>" +
               folder +
               "</string><key>pluginFiles</key><array><string>a.so</string>"
               "<string>b.so</string></array>" +
               extra + "</dict>";
    };
    // No copy can match this entry: its identifier, file ending and executable name belong to
    // nothing the fixture makes.
    auto missing = [](const std::string& display, const std::string& folder)
    {
        return "<dict><key>shortName</key><string>s</string><key>hostAppBundleIdentifier</key>"
               "<string>com.example.None</string><key>hostAppVersion</key><string>1</string>"
               "<key>hostAppDisplayName</key><string>" +
               display +
               "</string><key>hostAppFileExtension</key>"
               "<string>none</string><key>hostAppExecutable</key><string>fm-no-such-host</string>"
               "<key>pluginFolder</key><string>" +
               folder +
               "</string><key>pluginFiles</key><array>"
               "<string>a.so</string></array><key>sharedFiles</key><array>"
               "<string>LOCAL_APPLICATION_SUPPORT/shared.dat</string></array></dict>";
    };
    // The folder for MissingAbsolute holds a "." on purpose, to see the path tidied up. Broken has
    // nothing but a short name and must be dropped without taking the rest of the catalogue with
    // it.
    auto installer = MakeInstaller("<dict><key>Relative</key>" + entry("writer", "../share/plugins/x") +
                                   "<key>AppSupport</key>" + entry("Writer", "$APPSUPPORT/plugins") +
                                   "<key>MissingRelative</key>" + missing("none-relative", "plugins") +
                                   "<key>MissingAbsolute</key>" + missing("absolute", mRoot + "/abs/./p") +
                                   "<key>Broken</key><dict><key>shortName</key><string>s</string></dict></dict>");
    ASSERT_TRUE(installer);
    const auto plugins = installer->allPlugins();
    // Two copies for Relative, two for AppSupport and one each for the two missing hosts make six;
    // Broken adds none. A missing host still gives a plug-in, so that it can be shown.
    ASSERT_EQ(6u, plugins.size());
    // Sorted by display name ignoring case: absolute, none-relative, then
    // the two writer entries (two copies each).
    EXPECT_EQ("MissingAbsolute", plugins[0]->fullName());
    EXPECT_FALSE(plugins[0]->hostApplicationIsInstalled());
    EXPECT_FALSE(plugins[0]->isInstalled());
    // A full path needs no host to be worked out, and "/abs/./p" comes back as "/abs/p".
    EXPECT_EQ(mRoot + "/abs/p", plugins[0]->pluginFolderFullPath());
    EXPECT_EQ("MissingRelative", plugins[1]->fullName());
    // A relative folder starts at the host's own, so without a host there is only this text in
    // place of a path. Code that uses the folder must not take it for one.
    EXPECT_EQ("Application Not Found", plugins[1]->pluginFolderFullPath());
    EXPECT_FALSE(plugins[1]->obsoletePluginFolderFullPath());
    ASSERT_EQ(1u, plugins[1]->sharedFiles().size());
    // The name at the front stands for the user's data folder itself.
    EXPECT_EQ(std::string(getenv("XDG_DATA_HOME")) + "/shared.dat", plugins[1]->sharedFiles()[0]);
    // "writer" and "Writer" are equal when case is ignored, so the order among these four is not
    // fixed by the sorting. They are counted by entry and not expected at set places.
    int relative = 0, appSupport = 0;
    for (size_t i = 2; i < plugins.size(); ++i)
    {
        const PlugInPtr& plugin = plugins[i];
        ASSERT_TRUE(plugin->hostApplicationFullPath());
        if (plugin->fullName() == "AppSupport")
        {
            ++appSupport;
            // $APPSUPPORT includes the product's own folder below the user's data folder, which
            // LOCAL_APPLICATION_SUPPORT above does not. It is the same for both copies of the
            // host.
            EXPECT_EQ(std::string(getenv("XDG_DATA_HOME")) + "/corvanta/plugins", plugin->pluginFolderFullPath());
        }
        else
        {
            // The folder is reckoned from the one with soffice: "../share/plugins/x" from
            // lo/program gives lo/share/plugins/x, unless the files are already found elsewhere.
            ++relative;
            // Beside the first copy the plug-in files already lie deeper
            // below the folder's first component; the second has none.
            if (*plugin->hostApplicationFullPath() == lo)
                EXPECT_EQ(mRoot + "/lo/share/plugins/deep", plugin->pluginFolderFullPath());
            else
                EXPECT_EQ(mRoot + "/lo-second/share/plugins/x", plugin->pluginFolderFullPath());
        }
    }
    EXPECT_EQ(2, relative);
    EXPECT_EQ(2, appSupport);
    // Neither a.so nor b.so is among the resources, so there is no version to read and a dash is
    // given.
    EXPECT_EQ("-", plugins[2]->pluginVersion());
}

// Adds two hosts and one plug-in of each kind: an extension handed to the host's unopkg, and a
// bundle copied into GIMP's folder with a shared file. Tests change the resources or the hosts and
// watch what the installer makes of it.
class PluginOperationsTest : public PluginInstallerTest
{
protected:
    void SetUp() override
    {
        PluginInstallerTest::SetUp();
        mLo = MakeLibreOffice(mRoot + "/lo");
        mGimp = MakeGimp(mRoot + "/gimp");
        Entry(mData, "writer.desktop", mLo, "application/vnd.oasis.opendocument.text");
        Entry(mData, "gimp.desktop", mGimp, "image/x-xcf");
        const std::string files = mLocations.resourcesFolder + "/PluginFiles";
        Write(files + "/Plug.bundle/Info.plist", InfoPlist("1.1"));
        // Executable here and not in the other files, so that the modes after installing can be
        // told apart.
        Write(files + "/Plug.bundle/Plug", "#!/bin/sh\n", true);
        Write(files + "/shared.dat", "shared");
        MakePackage("1.0.0");
    }
    // Writes the version in two places that must agree. The package's description.xml is what an
    // upgrade is judged by, while the scripted unopkg does not open the package and records the
    // line of the .id file beside it.
    void MakePackage(const std::string& version)
    {
        const std::string files = mLocations.resourcesFolder + "/PluginFiles";
        const std::string staging = mRoot + "/oxt";
        Write(staging + "/description.xml",
              "<?xml version=\"1.0\"?><description xmlns=\"http://openoffice.org/extensions/description/2006\">"
              "<identifier value=\"com.example.ext\"/><version value=\"" +
                  version + "\"/></description>");
        std::filesystem::remove(files + "/Ext.oxt");
        // Changes into the folder first, so that description.xml lies at the top of the archive
        // without a path. It needs cmake on PATH, and the single quotes hold only as long as the
        // paths have none themselves.
        ASSERT_EQ(
            0, system(("cd '" + staging + "' && cmake -E tar cf '" + files + "/Ext.oxt' --format=zip description.xml")
                          .c_str()));
        Write(files + "/Ext.oxt.id", "com.example.ext " + version + "\n");
    }
    // $UNOPKG in place of a folder marks the extension; $GIMPDIR becomes the user's GIMP folder
    // for the host's version. The argument is pasted inside the GIMP entry's dict, so it has to be
    // whole pairs of key and value.
    std::string Catalogue(const std::string& gimpExtra = "")
    {
        return "<dict><key>Ext</key><dict><key>shortName</key><string>LO</string><key>hostAppBundleIdentifier</key>"
               "<string>org.libreoffice.LibreOffice</string><key>hostAppVersion</key><string>7.4</string>"
               "<key>hostAppDisplayName</key><string>LibreOffice</string><key>hostAppFileExtension</key>"
               "<string>odt</string><key>hostAppExecutable</key><string>soffice</string><key>pluginFolder</key>"
               "<string>$UNOPKG</string><key>pluginFiles</key><array><string>Ext.oxt</string></array></dict>"
               "<key>Plug</key><dict><key>shortName</key><string>G</string><key>hostAppBundleIdentifier</key>"
               "<string>org.gimp.GIMP</string><key>hostAppVersion</key><string>2.10</string>"
               "<key>hostAppDisplayName</key><string>GIMP</string><key>hostAppFileExtension</key><string>xcf</string>"
               "<key>hostAppExecutable</key><string>gimp-2.10</string><key>pluginFolder</key>"
               "<string>$GIMPDIR/plug-ins</string><key>pluginFiles</key><array><string>Plug.bundle</string></array>"
               "<key>sharedFiles</key><array><string>" +
               mRoot + "/shared/sub/shared.dat</string></array>" + gimpExtra + "</dict></dict>";
    }
    // Returns the first plug-in of that name, which is enough with one copy of each host, or null,
    // which callers assert before use.
    PlugInPtr Named(const std::shared_ptr<PluginInstaller>& installer, const std::string& name)
    {
        for (const PlugInPtr& plugin : installer->allPlugins())
            if (plugin->fullName() == name)
                return plugin;
        return nullptr;
    }
    std::string mLo, mGimp;
};

// Follows both plug-ins through one life with the same installer and the same objects. Their
// answers have to change with the disk and with unopkg, without a new catalogue being loaded.
TEST_F(PluginOperationsTest, InstallUpgradeAndRemove)
{
    auto installer = MakeInstaller(Catalogue());
    const PlugInPtr ext = Named(installer, "Ext");
    const PlugInPtr plug = Named(installer, "Plug");
    ASSERT_TRUE(ext && plug);
    EXPECT_FALSE(ext->isInstalled());
    EXPECT_EQ("1.0.0", ext->pluginVersion());

    // The extension goes in through unopkg and reads back from it.
    ASSERT_TRUE(installer->installPlugin(ext));
    EXPECT_TRUE(ext->isInstalled());
    EXPECT_FALSE(ext->needsUpgrade());
    // Only the package among the resources gets newer; unopkg still reports 1.0.0, and that
    // difference is the upgrade.
    MakePackage("1.1.0");
    EXPECT_TRUE(ext->needsUpgrade());
    ASSERT_TRUE(installer->installPlugin(ext));
    EXPECT_FALSE(ext->needsUpgrade());
    // Before the first installation this was the version of the package. Now it is the one that
    // unopkg reports.
    EXPECT_EQ("1.1.0", ext->pluginVersion());

    // The GIMP plug-in is copied with its shared file, readable by all and
    // writable by the user alone.
    const std::string installed = std::string(getenv("XDG_CONFIG_HOME")) + "/GIMP/2.10/plug-ins/Plug.bundle";
    ASSERT_TRUE(installer->installPlugin(plug));
    EXPECT_TRUE(plug->isInstalled());
    EXPECT_EQ("1.1", plug->pluginVersion());
    struct stat info
    {
    };
    ASSERT_EQ(0, stat((installed + "/Plug").c_str(), &info));
    // The executable keeps its x bits and the property list gets none, so the modes depend on each
    // source file and are not one value for the whole bundle.
    EXPECT_EQ(0755u, info.st_mode & 07777);
    ASSERT_EQ(0, stat((installed + "/Info.plist").c_str(), &info));
    EXPECT_EQ(0644u, info.st_mode & 07777);
    EXPECT_EQ("shared", Read(mRoot + "/shared/sub/shared.dat"));
    // The bundle counts as one item however many files it holds; the shared file is the second.
    EXPECT_EQ(2u, plug->installedFiles().size());
    Write(mLocations.resourcesFolder + "/PluginFiles/Plug.bundle/Info.plist", InfoPlist("1.2"));
    EXPECT_TRUE(plug->needsUpgrade());

    // Removing takes the files out and the emptied folders with them.
    ASSERT_TRUE(installer->uninstallPlugin(plug));
    EXPECT_FALSE(plug->isInstalled());
    // Plug.bundle was the only thing below it, so plug-ins, 2.10 and GIMP are each left empty in
    // turn and go as well.
    EXPECT_FALSE(std::filesystem::exists(std::string(getenv("XDG_CONFIG_HOME")) + "/GIMP"));
    EXPECT_FALSE(std::filesystem::exists(mRoot + "/shared"));
    ASSERT_TRUE(installer->uninstallPlugin(ext));
    EXPECT_FALSE(ext->isInstalled());
    // Removing the only extension leaves no line in the scripted unopkg's own record, so it was
    // really asked and not just the plug-in's state changed.
    EXPECT_EQ("", Read(mRoot + "/lo/program/extensions"));
    EXPECT_TRUE(mAlerts->Shown().empty());
}

// Covers the two ways to name an obsolete plug-in: a bare name is looked for in the plug-in's own
// folder, a full path is taken as it stands.
TEST_F(PluginOperationsTest, ObsoletePluginsMoveToTheDisabledFolderAndInstallAllGoesOn)
{
    const std::string gimpPlugins = std::string(getenv("XDG_CONFIG_HOME")) + "/GIMP/2.10/plug-ins";
    auto installer =
        MakeInstaller(Catalogue("<key>obsoletePluginsToUninstall</key><array><string>Old.bundle</string>"
                                "<string>" +
                                mRoot + "/elsewhere/Older</string></array>"));
    const auto disabled = PluginInstaller::disabledPlugInFolderPath();
    ASSERT_TRUE(disabled);
    // Nothing obsolete on disk: no folder is made.
    EXPECT_FALSE(installer->areObsoletePluginsInstalled());
    // Having nothing to move counts as success.
    ASSERT_TRUE(installer->moveObsoletePluginsToDisabledFolder());
    EXPECT_FALSE(std::filesystem::exists(*disabled));

    Write(gimpPlugins + "/Old.bundle/x", "new");
    Write(mRoot + "/elsewhere/Older", "older");
    // Left from an earlier move under the same name. The newer copy has to replace it, or the move
    // would fail on the second time.
    Write(*disabled + "/Old.bundle/x", "previous");
    EXPECT_TRUE(installer->areObsoletePluginsInstalled());
    ASSERT_TRUE(installer->autoInstallAllPlugins());
    EXPECT_EQ("new", Read(*disabled + "/Old.bundle/x"));
    // Only the last part of the path is kept in the disabled folder; "elsewhere" is not made again
    // there.
    EXPECT_EQ("older", Read(*disabled + "/Older"));
    EXPECT_FALSE(std::filesystem::exists(gimpPlugins + "/Old.bundle"));
    for (const PlugInPtr& plugin : installer->allPlugins())
        EXPECT_TRUE(plugin->isInstalled()) << plugin->fullName();

    // A plug-in that cannot be copied fails install-all, which still does the rest.
    std::filesystem::remove_all(mLocations.resourcesFolder + "/PluginFiles/Plug.bundle");
    // Both are taken out again so that install-all has something to do for each. The bundle's
    // source is gone by now, so Plug can't come back.
    installer->uninstallPlugin(Named(installer, "Plug"));
    installer->uninstallPlugin(Named(installer, "Ext"));
    EXPECT_FALSE(installer->autoInstallAllPlugins());
    // The overall result is false although this one went in: it tells whether all succeeded, not
    // whether any did.
    EXPECT_TRUE(Named(installer, "Ext")->isInstalled());
}
}  // namespace

namespace
{
// The emptied folders go up to, never including, the user's base folder.
TEST_F(PluginOperationsTest, RemovalStopsAtTheUsersConfigFolder)
{
    // Holds nothing else, so after the removal it is empty too. A climb that stopped only at a
    // folder with contents would delete it, which the last check would show.
    const std::string config = mRoot + "/fresh-config";
    std::filesystem::create_directories(config);
    // Set before the installer is made, so that $GIMPDIR is worked out below the new folder.
    ScopedEnv configHome("XDG_CONFIG_HOME", config);
    auto installer = MakeInstaller(Catalogue());
    const PlugInPtr plug = Named(installer, "Plug");
    ASSERT_TRUE(plug);
    ASSERT_TRUE(installer->installPlugin(plug));
    ASSERT_TRUE(std::filesystem::exists(config + "/GIMP/2.10/plug-ins/Plug.bundle"));
    ASSERT_TRUE(installer->uninstallPlugin(plug));
    EXPECT_FALSE(std::filesystem::exists(config + "/GIMP"));
    EXPECT_TRUE(std::filesystem::is_directory(config));
}
}  // namespace

namespace
{
// Sets the time of every item of the folders (and of the folders) to the
// same moment long past, so that an answer given now may be reused.
void SettleAt(const std::vector<std::string>& folders, time_t seconds)
{
    const timespec times[2] = {{seconds, 5}, {seconds, 5}};
    for (const std::string& folder : folders)
    {
        // A folder may not exist yet at the time of the call; the iterator would throw on it.
        if (!std::filesystem::exists(folder))
            continue;
        // Sets the time of a link itself and not of what it leads to, which may lie outside the
        // folders. A failed assertion here leaves this function only, and the test goes on.
        for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
            ASSERT_EQ(0, utimensat(AT_FDCWD, item.path().c_str(), times, AT_SYMLINK_NOFOLLOW));
        ASSERT_EQ(0, utimensat(AT_FDCWD, folder.c_str(), times, 0));
    }
}

// The program's start loads the catalogue, checks the components and
// reports the installed plug-ins; none of it may run a host's own tool
// (unopkg starts LibreOffice, and as root it only complains). The first
// check of the plug-in, as the Plug-in Manager makes, does.
TEST_F(PluginOperationsTest, TheStartRunsNoHostProgramTheFirstCheckDoes)
{
    const std::string runs = mRoot + "/unopkg-runs";
    const std::string unopkg = mRoot + "/lo/program/unopkg";
    // The scripted tool keeps its record by its own folder, and the new name is in the same one,
    // so it works on as before behind the wrapper.
    std::filesystem::rename(unopkg, unopkg + ".real");
    // Notes the first argument, then becomes the real script with all of them. The log is made by
    // the first run, so a log that doesn't exist means no run at all.
    Write(unopkg, "#!/bin/sh\necho \"$1\" >> '" + runs + "'\nexec \"$0.real\" \"$@\"\n", true);

    auto installer = MakeInstaller(Catalogue());
    ASSERT_TRUE(installer);
    (void)installer->externalComponentsToUpdate();
    (void)installer->obsoleteComponentsToRemove();
    (void)installer->areObsoletePluginsInstalled();
    const PlugInPtr ext = Named(installer, "Ext");
    const PlugInPtr plug = Named(installer, "Plug");
    ASSERT_TRUE(ext && plug);
    // Checks that there is no answer yet, not that the answer is no. The GIMP plug-in on the next
    // line has one, false, since looking for its files takes no host program.
    EXPECT_FALSE(ext->isInstalledIfKnown());
    EXPECT_EQ(std::optional<bool>(false), plug->isInstalledIfKnown());
    EXPECT_FALSE(std::filesystem::exists(runs));

    EXPECT_FALSE(ext->isInstalled());
    // Exactly one run, and it only listed: asking about the state must not change it.
    EXPECT_EQ("list\n", Read(runs));
    // The answer has been kept, so it is now known to be no and can be given without another run.
    EXPECT_EQ(std::optional<bool>(false), ext->isInstalledIfKnown());
    ASSERT_TRUE(installer->installPlugin(ext));
    EXPECT_EQ(std::optional<bool>(true), ext->isInstalledIfKnown());
}

// unopkg starts LibreOffice: the catalogue asks it again only when the
// copy, its registries or the user's package map changed since its answer.
TEST_F(PluginOperationsTest, TheExtensionsStateIsAskedAgainOnlyWhenTheRegistriesChange)
{
    const std::string program = mRoot + "/lo/program";
    const std::string profile = std::string(getenv("XDG_CONFIG_HOME")) + "/libreoffice/4";
    const std::string cache = profile + "/user/uno_packages/cache";
    const std::string runs = mRoot + "/unopkg-runs";
    // Names the user's profile in the program's own file. $SYSUSERCONFIG is the user's
    // configuration folder, so this is the profile path put together above.
    Write(program + "/bootstraprc",
          "[Bootstrap]\nProductKey=LibreOffice 7.4\nUserInstallation=$SYSUSERCONFIG/libreoffice/4\n");
    // Answers from the package map, as LibreOffice's own does.
    Write(program + "/unopkg",
          "#!/bin/sh\necho run >> '" + runs + "'\nmap='" + cache +
              "/uno_packages.pmap'\n"
              "[ -f \"$map\" ] || { echo \"There is no such extension deployed: $2\"; exit 1; }\n"
              "printf 'Identifier: %s\\n  Version: %s\\n  is registered: yes\\n' \"$2\" \"$(cat \"$map\")\"\n",
          true);
    // The folders exist and the map does not, so the first answer is that nothing is installed.
    std::filesystem::create_directories(cache + "/uno_packages");
    // One line is written for each run. Before the first run there is no log, which reads as an
    // empty text and counts as 0.
    auto count = [&]
    {
        const std::string text = Read(runs);
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    };
    // Makes a new installer each time, as a new start of the program would, and keeps only the
    // plug-in. What it still knows about the extension therefore comes from an answer kept outside
    // that installer.
    auto load = [&] { return Named(MakeInstaller(Catalogue()), "Ext"); };
    time_t moment = 1700000000;
    // A change lands with a time of its own, long enough ago to be trusted.
    auto settle = [&] { SettleAt({mRoot + "/lo", profile}, moment += 10); };
    settle();

    // The steps build on each other and can't be reordered: each one starts from the files and the
    // kept answer that the one before left.
    const struct
    {
        const char* change;
        std::function<void()> make;
        bool asks;
        const char* version;  // "" when not installed
    } steps[] = {
        {"the first load", [] {}, true, ""},
        {"nothing changed", [] {}, false, ""},
        {"the extension added",
         [&]
         {
             Write(cache + "/uno_packages.pmap", "1.0.0");
             settle();
         },
         true, "1.0.0"},
        {"nothing changed", [] {}, false, "1.0.0"},
        {"the map rewritten, same size",
         [&]
         {
             // "1.1.0" is as long as "1.0.0", so the size can't give the change away and the time
             // has to.
             Write(cache + "/uno_packages.pmap", "1.1.0");
             settle();
         },
         true, "1.1.0"},
        {"a package folder added",
         [&]
         {
             std::filesystem::create_directories(cache + "/uno_packages/new.tmp_");
             settle();
         },
         true, "1.1.0"},
        {"a registry written",
         [&]
         {
             Write(cache + "/registry/com.sun.star.comp.deployment.component.PackageRegistryBackend/backenddb.xml",
                   "<db/>");
             settle();
         },
         true, "1.1.0"},
        {"the copy's program folder changed",
         [&]
         {
             Write(program + "/newer", "");
             settle();
         },
         true, "1.1.0"},
        {"nothing changed", [] {}, false, "1.1.0"},
    };
    for (const auto& step : steps)
    {
        step.make();
        // Read after the change and before the load, so that runs of earlier steps do not count.
        const int before = count();
        const PlugInPtr ext = load();
        ASSERT_TRUE(ext) << step.change;
        // The catalogue alone runs no host program; the first check does.
        EXPECT_EQ(before, count()) << step.change;
        // Empty even where an answer can be reused: a new plug-in takes it up only when it is
        // first asked.
        EXPECT_FALSE(ext->isInstalledIfKnown()) << step.change;
        EXPECT_EQ(*step.version != '\0', ext->isInstalled()) << step.change;
        // One run at most for each load, and none where the kept answer still holds.
        EXPECT_EQ(before + (step.asks ? 1 : 0), count()) << step.change;
        EXPECT_EQ(*step.version != '\0', ext->isInstalledIfKnown().value_or(false)) << step.change;
        if (*step.version != '\0')
        {
            // The package among the resources stays at 1.0.0, so 1.1.0 can only be the installed
            // version that unopkg gave.
            EXPECT_EQ(step.version, ext->pluginVersion()) << step.change;
        }
    }

    // A refresh after a change always asks, and so does every load while a
    // change is too recent for its time to tell the next one.
    const PlugInPtr ext = load();
    // Counted after the load and before the refresh; it is the refresh alone that must add a run.
    int before = count();
    ext->refreshExtensionState();
    EXPECT_EQ(before + 1, count());
    // Not settled on purpose: the file's time is now, and another write could follow with the same
    // time and size. Until that is past, both loads below have to ask.
    Write(cache + "/uno_packages.pmap", "1.2.0");
    before = count();
    EXPECT_EQ("1.2.0", load()->pluginVersion());
    EXPECT_EQ("1.2.0", load()->pluginVersion());
    EXPECT_EQ(before + 2, count());

    // A profile named in the environment is not the one bootstraprc names.
    settle();
    // The files were settled just before, so a recent change can't be the reason for asking. With
    // the variable set, the profile in use is not the one whose files are watched, and no answer
    // is reused.
    ScopedEnv elsewhere("UserInstallation", "file://" + mRoot + "/other-profile");
    before = count();
    (void)load()->isInstalled();
    (void)load()->isInstalled();
    EXPECT_EQ(before + 2, count());
}
}  // namespace

// unopkg refuses to add an extension for root alone and says so only on its
// stderr: a root session is told why, any other failure gives no reason.
TEST_F(PluginOperationsTest, AnExtensionUnopkgRefusesForRootSaysWhy)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a root session";
    // Both strings are set here, so the test compares with texts of its own and not with the
    // product's wording, which may change.
    mStrings->Set("Localizable", "UnopkgRefusesRoot", "unopkg refuses root");
    mStrings->Set("Localizable", "PluginInstallFailedFormat", "The plug-in for %@ could not be installed.");
    const std::string unopkg = mRoot + "/lo/program/unopkg";
    // The wrapper fails for "add" alone and passes the rest on, so the state can still be asked
    // and the refusal is the only thing that goes wrong.
    std::filesystem::rename(unopkg, unopkg + ".real");
    // As the real one does for root: "list" answers, "add" fails.
    Write(unopkg,
          "#!/bin/sh\n[ \"$1\" = add ] && { echo 'Cannot run unopkg as root without --shared or --bundled option.' "
          ">&2; exit 1; }\nexec \"$0.real\" \"$@\"\n",
          true);
    auto installer = MakeInstaller(Catalogue());
    const PlugInPtr ext = Named(installer, "Ext");
    ASSERT_TRUE(ext);
    // Starts with a text of its own, so that a function that leaves the reason alone is noticed.
    std::string whyNot = "stale";
    EXPECT_FALSE(installer->installPlugin(ext, &whyNot));
    // The user is told the localized string, not the line unopkg wrote on stderr.
    EXPECT_EQ("unopkg refuses root", whyNot);
    EXPECT_FALSE(ext->isInstalled());
    // The alert's title names the host.
    EXPECT_EQ("The plug-in for LibreOffice, GIMP could not be installed.",
              PluginInstaller::installFailedTitle({"LibreOffice", "GIMP"}));
}
