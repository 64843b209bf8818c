// The tool runner on real tools, the account rules on a table of accounts,
// the four file operations and the tree comparison.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

#include "AuthUtils.h"
#include "FmStderrCapture.h"
#include "FmTestSandbox.h"

namespace
{
namespace fs = std::filesystem;

// Creates the missing parent folders first, so a test can build a tree by naming only its files.
void WriteFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path)
{
    // Binary mode and stream iterators keep every byte, including line ends. A file that cannot be
    // opened reads as "", so a comparison with real content still fails.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A tool that cannot be started reports the same status as one that exits with a nonzero code,
// whatever that code is; only death by a signal has a status of its own.
TEST(AuthUtilsTest, RunnerStatusesOnRealTools)
{
    const struct
    {
        const char* name;
        std::string tool;
        std::vector<std::string> arguments;
        bool ok;
        TSInt32 status;
    } cases[] = {
        {"true", "true", {}, true, 0},
        {"exit status 1", "false", {}, false, AuthUtils::kStatus_ToolFailed},
        {"exit status 3", "/bin/sh", {"-c", "exit 3"}, false, AuthUtils::kStatus_ToolFailed},
        {"killed by a signal", "/bin/sh", {"-c", "kill -9 $$"}, false, AuthUtils::kStatus_ToolKilled},
        {"missing tool", "/nonexistent/tool", {}, false, AuthUtils::kStatus_ToolFailed},
        {"missing name on PATH", "fm-no-such-tool-anywhere", {}, false, AuthUtils::kStatus_ToolFailed},
    };
    for (const auto& c : cases)
    {
        // A value no case expects, to show that success leaves the caller's status untouched: it
        // must still be 12345 after "true".
        TSInt32 status = 12345;
        EXPECT_EQ(c.ok, AuthUtils::executeTool(c.tool, nullptr, c.arguments, &status)) << c.name;
        EXPECT_EQ(c.ok ? 12345 : c.status, status) << c.name;
    }
}

TEST(AuthUtilsTest, ArgumentsReachTheToolUnchangedAndNoneMeansNone)
{
    std::string output;
    // The "sh" after the script becomes $0 and is not counted. printf repeats its format for each
    // remaining value: the count 3, then "a b", the empty argument and "*", giving "3|a b||*|". A
    // runner that built a shell command line would split "a b", lose the empty word or expand the
    // star.
    ASSERT_TRUE(AuthUtils::executeTool("/bin/sh", nullptr, {"-c", "printf '%s|' \"$#\" \"$@\"", "sh", "a b", "", "*"},
                                       nullptr, &output));
    EXPECT_EQ("3|a b||*|", output);
    // A tool that prints nothing gives empty output and success.
    ASSERT_TRUE(AuthUtils::executeTool("true", nullptr, {}, nullptr, &output));
    // output still held the text of the previous call, so this also shows that it is replaced and
    // not appended to.
    EXPECT_EQ("", output);
    ASSERT_TRUE(AuthUtils::executeTool("/bin/sh", nullptr, {"-c", "echo $#"}, nullptr, &output));
    EXPECT_EQ("0\n", output);
}

// A tool's complaints (unopkg's "ERROR: ..." lines) are not the program's
// to print: its standard error stays as it was, output or none asked for.
TEST(AuthUtilsTest, AToolsErrorTextStaysOffTheProgramsStandardError)
{
    FmStderrCapture captured;
    ASSERT_TRUE(captured.Capturing());
    std::string output;
    // No output is requested here, while the next call asks for it; the error text must stay away
    // in both cases.
    const bool quiet = AuthUtils::executeTool("/bin/sh", nullptr, {"-c", "echo 'ERROR: no such extension' >&2; exit 1"});
    const bool listed =
        AuthUtils::executeTool("/bin/sh", nullptr, {"-c", "echo listed; echo 'ERROR: warned' >&2"}, nullptr, &output);
    const std::string errors = captured.Stop();
    EXPECT_FALSE(quiet);
    EXPECT_TRUE(listed);
    EXPECT_EQ("listed\n", output);
    EXPECT_EQ(std::string::npos, errors.find("ERROR:")) << errors;
}

// Accounts and environment from a table.
class TableAccounts : public IAccountSource
{
public:
    // The default is an ordinary user; the tests for root set 0.
    uid_t euid = 1000;
    std::map<std::string, std::string> environment;
    std::vector<SAccount> accounts{
        {0, 0, "root", "/root"}, {1000, 1000, "alice", "/home/alice"}, {65534, 65534, "nobody", "/nonexistent"}};

    uid_t GetEffectiveUserID() const override { return euid; }
    // An unset variable gives nullopt, which differs from a variable set to an empty string.
    std::optional<std::string> GetEnvironment(const std::string& name) const override
    {
        const auto it = environment.find(name);
        return it == environment.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::optional<SAccount> FindAccountByName(const std::string& name) const override
    {
        for (const SAccount& account : accounts)
            if (account.name == name)
                return account;
        return std::nullopt;
    }
    std::optional<SAccount> FindAccountByID(uid_t uid) const override
    {
        for (const SAccount& account : accounts)
            if (account.uid == uid)
                return account;
        return std::nullopt;
    }
};

// The environment counts only for effective user 0. There SUDO_USER goes before USER, and with
// neither the account is root itself. A named account that does not exist gives kKind_Unknown and
// does not fall back to root. Any other user is looked up by id, so the ordinary process with id
// 1000 keeps its own account although both variables name another.
TEST(AuthUtilsTest, TheToolsRunAsTheInvokingAccount)
{
    const struct
    {
        const char* name;
        uid_t euid;
        std::map<std::string, std::string> environment;
        SInvokingAccount::EKind kind;
        const char* account;
    } cases[] = {
        {"root under sudo", 0, {{"SUDO_USER", "alice"}, {"USER", "root"}}, SInvokingAccount::kKind_Invoking, "alice"},
        {"root under sudo from root", 0, {{"SUDO_USER", "root"}}, SInvokingAccount::kKind_Root, "root"},
        {"root naming nobody", 0, {}, SInvokingAccount::kKind_Root, "root"},
        {"root with USER only", 0, {{"USER", "nobody"}}, SInvokingAccount::kKind_Invoking, "nobody"},
        {"root naming an unknown account", 0, {{"SUDO_USER", "mallory"}}, SInvokingAccount::kKind_Unknown, ""},
        {"ordinary process", 1000, {{"SUDO_USER", "nobody"}, {"USER", "nobody"}}, SInvokingAccount::kKind_Own, "alice"},
        {"ordinary process without an account", 4242, {}, SInvokingAccount::kKind_Unknown, ""},
    };
    for (const auto& c : cases)
    {
        // A new source for each case, so no variable carries over from the one before.
        TableAccounts source;
        source.euid = c.euid;
        source.environment = c.environment;
        const SInvokingAccount invoking = SInvokingAccount::Resolve(source);
        EXPECT_EQ(c.kind, invoking.kind) << c.name;
        EXPECT_EQ(c.account, invoking.account.name) << c.name;
        const AuthorizationPtr auth =
            AuthUtilsFileOperationAuthorization::authorizationForFileOperations("prompt", source);
        // Without a known account there must be no authorization object at all; root, invoking and
        // own accounts each get one.
        EXPECT_EQ(c.kind != SInvokingAccount::kKind_Unknown, auth != nullptr) << c.name;
    }
}

TEST(AuthUtilsTest, AsRootAChildRunsAsAnotherAccount)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    // The sandbox's folders are root's alone; nobody gets one in /tmp.
    char made[] = "/tmp/fm-asuser-XXXXXX";
    // mkdtemp replaces the X's in the array, so it needs a writable buffer, and makes the folder
    // with mode 0700. The chmod that follows is what lets the other account create a file inside.
    ASSERT_NE(nullptr, mkdtemp(made));
    const std::string folder = made;
    chmod(folder.c_str(), 0777);
    const SAccount nobody{65534, 65534, "nobody", "/nonexistent"};
    // Built directly from an account, which skips SInvokingAccount::Resolve and makes the test
    // independent of how it was started.
    const auto auth = std::make_shared<AuthUtilsFileOperationAuthorization>("", nobody);
    std::string output;
    ASSERT_TRUE(AuthUtils::executeTool("id", auth, {"-u"}, nullptr, &output));
    EXPECT_EQ("65534\n", output);
    // The tool sees the account's home, not the caller's folders.
    ASSERT_TRUE(
        AuthUtils::executeTool("/bin/sh", auth, {"-c", "echo \"$HOME|${XDG_CONFIG_HOME:-none}\""}, nullptr, &output));
    EXPECT_EQ("/nonexistent|none\n", output);
    ASSERT_TRUE(AuthUtils::executeTool("touch", auth, {folder + "/made"}));
    struct stat info
    {
    };
    // The owner of the new file is checked from outside, which shows that the tool really ran
    // under the other id and did not merely report it.
    ASSERT_EQ(0, stat((folder + "/made").c_str(), &info));
    EXPECT_EQ(65534u, info.st_uid);
    fs::remove_all(folder);
    // The process keeps its own ids.
    EXPECT_EQ(0u, geteuid());
}

// The steps share one tree and build on each other: the copies fill /deep, which the later steps
// remove, once while it exists and once when it is gone.
TEST(AuthUtilsTest, FileOperationsCopyMoveMakeAndRemove)
{
    const std::string root = FmTestMakeTempFolder("ops");
    WriteFile(root + "/src/a.txt", "alpha");
    WriteFile(root + "/src/sub/b.txt", "beta");
    const AuthorizationPtr auth = AuthUtilsFileOperationAuthorization::authorizationForFileOperations();
    ASSERT_TRUE(auth);

    // Copy makes the missing parents and copies the folder as itself, not into an existing one.
    ASSERT_TRUE(AuthUtils::copyItemAtPath(root + "/src", root + "/deep/er/dst", auth));
    EXPECT_EQ("beta", ReadFile(root + "/deep/er/dst/sub/b.txt"));
    // The target exists now. A plain recursive copy would put the source inside it as dst/src,
    // which the next line rules out.
    ASSERT_TRUE(AuthUtils::copyItemAtPath(root + "/src", root + "/deep/er/dst", auth));
    EXPECT_FALSE(fs::exists(root + "/deep/er/dst/src"));

    // Move replaces a file in place.
    WriteFile(root + "/old.txt", "old");
    WriteFile(root + "/new.txt", "new");
    ASSERT_TRUE(AuthUtils::moveItemAtPath(root + "/new.txt", root + "/old.txt", auth));
    EXPECT_EQ("new", ReadFile(root + "/old.txt"));
    EXPECT_FALSE(fs::exists(root + "/new.txt"));

    ASSERT_TRUE(AuthUtils::createDirectoryAtPath(root + "/made/with/parents", auth));
    struct stat info
    {
    };
    ASSERT_EQ(0, stat((root + "/made/with/parents").c_str(), &info));
    // st_mode also holds the file type; the mask 07777 leaves just the permission bits to compare
    // with 0755.
    EXPECT_EQ(0755u, info.st_mode & 07777);

    // A name that looks like an option is still a path.
    WriteFile(root + "/-rf", "x");
    ASSERT_TRUE(AuthUtils::removeItemAtPath(root + "/-rf", auth));
    EXPECT_FALSE(fs::exists(root + "/-rf"));
    ASSERT_TRUE(AuthUtils::removeItemAtPath(root + "/deep", auth));
    EXPECT_FALSE(fs::exists(root + "/deep"));
    // Removing what is not there succeeds; moving it does not.
    EXPECT_TRUE(AuthUtils::removeItemAtPath(root + "/deep", auth));
    // Starts at 0, so the check below shows that the failed move really wrote a status.
    TSInt32 status = 0;
    EXPECT_FALSE(AuthUtils::moveItemAtPath(root + "/absent", root + "/x", auth, &status));
    EXPECT_EQ(AuthUtils::kStatus_ToolFailed, status);
}

TEST(AuthUtilsTest, TreeComparisonBySizes)
{
    const std::string root = FmTestMakeTempFolder("cmp");
    // Writes the files under a folder of the given name below root and returns that folder's path.
    // A key such as "d/b" makes the subfolder too.
    auto make = [&](const std::string& name, const std::map<std::string, std::string>& files)
    {
        for (const auto& [path, text] : files)
            WriteFile(root + "/" + name + "/" + path, text);
        return root + "/" + name;
    };
    const std::string base = make("base", {{"a", "12"}, {"d/b", "345"}});
    // What counts is the number of entries and their sizes, not names or contents. The empty file
    // "c" adds no bytes but still makes the trees differ. A hidden entry itself is skipped, yet
    // ".h/x" makes a difference because x inside the hidden folder is not hidden.
    const struct
    {
        const char* name;
        std::map<std::string, std::string> files;
        bool equal;
    } cases[] = {
        {"same sizes other bytes", {{"a", "ab"}, {"d/b", "cde"}}, true},
        {"one size differs", {{"a", "ab"}, {"d/b", "cdef"}}, false},
        {"one entry more", {{"a", "ab"}, {"d/b", "cde"}, {"c", ""}}, false},
        {"only hidden entries differ", {{"a", "ab"}, {"d/b", "cde"}, {".DS_Store", "xx"}}, true},
        {"entries inside a hidden folder count", {{"a", "ab"}, {"d/b", "cde"}, {".h/x", ""}}, false},
        {"same count other names", {{"a", "ab"}, {"e/b", "cde"}}, true},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        // The running index gives each case its own folder; in a shared one, files of earlier
        // cases would be counted too.
        const std::string other = make("other" + std::to_string(index++), c.files);
        EXPECT_EQ(c.equal, CompareUtils::subPathFileSizesEqualAtPath(base, other)) << c.name;
    }
    EXPECT_TRUE(CompareUtils::subPathFileSizesEqualAtPath(base, base));
    // A file in place of a folder and a path that does not exist both compare as unequal.
    EXPECT_FALSE(CompareUtils::subPathFileSizesEqualAtPath(base, base + "/a"));
    EXPECT_FALSE(CompareUtils::subPathFileSizesEqualAtPath(base, root + "/missing"));
}
}  // namespace
