#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <minizip/zip.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FcAgentProcess.h"
#include "FmScopedEnv.h"
#include "FmSmallDisk.h"
#include "FmSparseFile.h"
#include "FmTreeWalk.h"
#include "FontctlTestSupport.h"
#include "GFile.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GZipDirectory.h"
#include "SfTestFonts.h"

namespace
{
// The pid of the agent, also of one that a command started on its own (an
// agent stopped to archive or restore is started again), from its pid
// file; 0 for none.
pid_t AgentPid()
{
    if (!FcAgentProcess::RuntimeFileExists("Typewarden.pid"))
        return 0;
    std::ifstream file(FcAgentProcess::RuntimeFile("Typewarden.pid"));
    std::string line;
    while (std::getline(file, line))
        if (line.rfind("typewarden.pid=", 0) == 0)
            return static_cast<pid_t>(std::stol(line.substr(15)));
    return 0;
}

// Whatever agent the archiver left behind goes with the test.
void StopLeftAgent()
{
    const pid_t left = AgentPid();
    if (left <= 0 || ::kill(left, SIGTERM) != 0)
        return;
    EXPECT_TRUE(EventuallyTrue([&] { return ::kill(left, 0) != 0 || !FcAgentProcess::RuntimeFileExists("Typewarden.pid"); },
                               20000));
}

TEST(FontctlVaultArchiveTest, ArchiveThenRestoreWithTheRealAgent)
{
    FontctlTestHome home;
    const std::string folder = FmTestMakeTempFolder("archive");
    const std::string archive = folder + "/vault.zip";
    SRun run = RunFontctl({"-archiveVault", "path=" + archive});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ(0u, run.out.find("Started archiving vault\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Finished archiving vault\nError code = success.ok\n")) << run.out;
    EXPECT_EQ(0, ::access(archive.c_str(), F_OK));
    StopLeftAgent();

    // The in-place folder must exist; nothing is restored otherwise.
    run = RunFontctl({"-unarchiveVault", "path=" + archive, "inPlacePath=" + folder + "/none"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ("Error: GFileSystem::kDirectoryNotFound (" + std::to_string(GFileSystem::kDirectoryNotFound) +
                  "): no folder at '" + folder + "/none' (inPlacePath)\n",
              run.err);

    run = RunFontctl({"-unarchiveVault", "path=" + archive, "inPlacePath=" + folder});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ(0u, run.out.find("Started unarchiving vault\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Finished unarchiving vault\nError code = success.ok\n")) << run.out;
    // The vault it replaced stays, and the answer says where both are.
    const std::string oldVault =
        std::string(std::getenv("XDG_DATA_HOME")) + "/corvanta/Tressory Lumera/Tressory Lumera.lumeravault";
    EXPECT_NE(std::string::npos, run.out.find("\nThe vault in use before stays untouched at: " + oldVault + "\n"))
        << run.out;
    EXPECT_EQ(0, ::access((oldVault + "/TressoryLumera.db").c_str(), F_OK));
    std::smatch restored;
    ASSERT_TRUE(std::regex_search(run.out, restored, std::regex("\nRestored vault: (/[^\n]+)\n"))) << run.out;
    EXPECT_NE(oldVault, restored[1].str());
    EXPECT_EQ(0, ::access((restored[1].str() + "/TressoryLumera.db").c_str(), F_OK)) << restored[1];

    run = RunFontctl({"-unarchiveVault", "path=" + folder + "/missing.zip"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(0u, run.err.find("Error: ")) << run.err;

    // An archive that kept no font outside the vault, restored to the
    // default folder in a home without ~/Documents, makes no ~/Documents.
    const std::string documents = std::string(std::getenv("HOME")) + "/Documents";
    ASSERT_NE(0, ::access(documents.c_str(), F_OK));
    StopLeftAgent();
    run = RunFontctl({"-unarchiveVault", "path=" + archive});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_NE(0, ::access(documents.c_str(), F_OK)) << documents;

    StopLeftAgent();
}

// Every file below folder with its size and modification time, one per
// line, in name order; with keep, only the paths it keeps.
std::string DescribeTree(const std::string& folder,
                         const std::function<bool(const std::filesystem::path&)>& keep = nullptr)
{
    std::vector<std::string> lines;
    for (const auto& entry : FmEntriesBelow(folder))
    {
        struct stat st;
        if ((keep && !keep(entry.path())) || ::lstat(entry.path().c_str(), &st) != 0)
            continue;
        lines.push_back(entry.path().string() + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The vault's files as DescribeTree gives them, but for what the running
// agent writes in the background: its databases (the family names too)
// with their logs, and the folders, whose times change with them.
std::string DescribeVaultFiles(const std::string& vault)
{
    return DescribeTree(vault, [](const std::filesystem::path& path) {
        const std::string text = path.string();
        return std::filesystem::is_regular_file(path) && text.find(".db") == std::string::npos &&
               text.find(".familynames") == std::string::npos &&
               text.find("/SA/") == std::string::npos && text.find("/temp/") == std::string::npos;
    });
}

// The archive's reader could not read back a file of 4 GiB or more, so a
// vault holding one is refused in words naming it before the agent is
// stopped: nothing is written where the archive would go, the agent goes on
// serving (the same process) and the vault is as it was. The file is
// sparse and never copied, so the test costs the disk nothing.
TEST(FontctlVaultArchiveTest, AVaultHoldingAFileOfFourGiBOrMoreIsRefusedBeforeTheAgentIsStopped)
{
    FontctlTestHome home;
    const std::string folder = FmTestMakeTempFolder("large");
    FcAgentProcess agentProcess;
    ASSERT_TRUE(agentProcess.StartService());
    const pid_t agent = agentProcess.GetPid();
    ASSERT_EQ(agent, AgentPid());
    const std::string vault =
        std::string(std::getenv("XDG_DATA_HOME")) + "/corvanta/Tressory Lumera/Tressory Lumera.lumeravault";
    const std::string big = vault + "/large.bin";
    ASSERT_TRUE(FmWriteSparseFile(big, 4 * 1024ULL * 1024 * 1024 + 4096));
    const std::string vaultBefore = DescribeVaultFiles(vault);
    const std::string folderBefore = DescribeTree(folder);

    const std::string archive = folder + "/vault.zip";
    const SRun run = RunFontctl({"-archiveVault", "path=" + archive});
    EXPECT_EQ(1, run.status) << run.out << run.err;
    const std::string refusal =
        "nothing was archived: the file '" + big + "' is 4 GiB or more: archives cannot hold files of 4 GiB or more";
    EXPECT_EQ("Error: GFile::kFileTooLarge (" + std::to_string(GFile::kFileTooLarge) + "): " + refusal + "\n", run.err);
    EXPECT_NE(std::string::npos, run.out.find("Error description = " + refusal + "\n")) << run.out;
    EXPECT_NE(0, ::access(archive.c_str(), F_OK));
    EXPECT_EQ(folderBefore, DescribeTree(folder));
    EXPECT_EQ(vaultBefore, DescribeVaultFiles(vault));
    EXPECT_EQ(agent, AgentPid());
    EXPECT_FALSE(agentProcess.HasExited());
    SRun served;
    EXPECT_FALSE(FontctlCreateLibrary("After The Refusal", served).empty()) << served.out << served.err;
    EXPECT_FALSE(agentProcess.HasExited());

    ::unlink(big.c_str());
}

// A restore of an archive whose entry is 4 GiB or more (a stored entry
// whose record claims so: the test writes no gigabytes) is refused in the
// words naming the entry, with no bare generic code in front of them.
TEST(FontctlVaultArchiveTest, ARestoreOfAnEntryOfFourGiBIsRefusedInWordsAlone)
{
    FontctlTestHome home;
    const std::string archive = FmTestMakeTempFolder("large") + "/large.zip";
    zipFile zf = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(nullptr, zf);
    zip_fileinfo info{};
    const std::string entry = "Tressory Lumera.lumeravault/large.bin";
    ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip2_64(zf, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1, 1));
    const std::string bytes = "large";
    ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())));
    ASSERT_EQ(ZIP_OK, zipCloseFileInZipRaw64(zf, 5 * 1024ULL * 1024 * 1024, 0));
    ASSERT_EQ(ZIP_OK, zipClose(zf, nullptr));

    const SRun run = RunFontctl({"-unarchiveVault", "path=" + archive});
    EXPECT_EQ(1, run.status) << run.out << run.err;
    EXPECT_EQ(0u, run.err.find("Error: ")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("large.bin")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("large-file (zip64)")) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("CoreErrorCodes::kError")) << run.err;
    StopLeftAgent();
}

// An archive leaves the vault's web fonts and design fonts out, so its size
// check counts neither: a file of 4 GiB or more there refuses nothing, and
// the copy takes nothing of it (the sparse files would cost gigabytes once
// copied). One beside them, among the vault's own fonts, is still refused
// before the agent is stopped.
TEST(FontctlVaultArchiveTest, OnlyWhatTheArchiveTakesOfTheVaultCountsTowardsItsSize)
{
    FontctlTestHome home;
    const std::string folder = FmTestMakeTempFolder("left-out");
    FcAgentProcess agentProcess;
    ASSERT_TRUE(agentProcess.StartService());
    const std::string vault =
        std::string(std::getenv("XDG_DATA_HOME")) + "/corvanta/Tressory Lumera/Tressory Lumera.lumeravault";
    const std::uint64_t large = 4 * 1024ULL * 1024 * 1024 + 4096;
    struct SCase
    {
        const char* what;
        std::vector<std::string> largeFiles; // below the vault
        std::string refused;                 // the one named, or "" when archived
    };
    const SCase cases[] = {
        {"beside the web fonts, among the vault's own", {"SA/w/Left.woff2", "SA/l/Kept.otf"}, "SA/l/Kept.otf"},
        {"in the web fonts and the design fonts", {"SA/w/Left.woff2", "P/Left.otf"}, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const std::string& file : c.largeFiles)
        {
            std::filesystem::create_directories(std::filesystem::path(vault + "/" + file).parent_path());
            ASSERT_TRUE(FmWriteSparseFile(vault + "/" + file, large)) << file;
        }
        const pid_t agent = AgentPid();
        const std::string archive = folder + "/vault.zip";
        const SRun run = RunFontctl({"-archiveVault", "path=" + archive});
        if (!c.refused.empty())
        {
            EXPECT_EQ(1, run.status) << run.out << run.err;
            EXPECT_NE(std::string::npos, run.err.find("nothing was archived: the file '" + vault + "/" + c.refused +
                                                      "' is 4 GiB or more"))
                << run.err;
            EXPECT_NE(0, ::access(archive.c_str(), F_OK));
            EXPECT_EQ(agent, AgentPid());
        }
        else
        {
            EXPECT_EQ(0, run.status) << run.out << run.err;
            const std::string unpacked = FmTestMakeTempFolder("unpacked");
            GZipDirectory zipper;
            ASSERT_EQ(0u, zipper.Extract(GFileSystemSpec(archive), GFileSystemSpec(unpacked)));
            const std::string archived = unpacked + "/Tressory Lumera.lumeravault";
            EXPECT_TRUE(std::filesystem::exists(archived + "/TressoryLumera.db"));
            EXPECT_TRUE(std::filesystem::is_directory(archived + "/SA/l"));
            EXPECT_FALSE(std::filesystem::exists(archived + "/SA/w"));
            EXPECT_FALSE(std::filesystem::exists(archived + "/P"));
        }
        for (const std::string& file : c.largeFiles)
            ::unlink((vault + "/" + file).c_str());
    }
    StopLeftAgent();
}

// Runs fontctl as the left side of a shell pipeline, its output and errors
// into one pipe: what the right side reads until the pipe ends, or "" when
// it was still open after timeoutMs (whoever holds it).
// Whatever agent a command started goes with the test, also when it fails.
struct SLeftAgentStopper
{
    ~SLeftAgentStopper() { StopLeftAgent(); }
};

bool RunFontctlIntoAPipe(const std::vector<std::string>& words, int timeoutMs, std::string& read)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    const pid_t pid = SpawnFontctl(words, &actions);
    const bool started = pid > 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (started && std::chrono::steady_clock::now() < deadline)
    {
        pollfd pfd = {fds[0], POLLIN, 0};
        if (::poll(&pfd, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
        {
            ended = n == 0;
            break;
        }
        read.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (started)
        ::waitpid(pid, &status, 0);
    return ended;
}

// The agent that an archive stops and starts again outlives the command: it
// must hold none of the caller's streams, or `fontctl ... | tail -1` never
// ends, and it must not share the caller's session and terminal.
TEST(FontctlVaultArchiveTest, AnArchiveInAPipelineEndsAndTheAgentItStartedHoldsNoneOfItsStreams)
{
    FontctlTestHome home;
    // A running agent is stopped for the archive and started again by fontctl.
    FcAgentProcess first;
    ASSERT_TRUE(first.StartService());
    const std::string archive = FmTestMakeTempFolder("piped") + "/vault.zip";
    std::string read;
    EXPECT_TRUE(RunFontctlIntoAPipe({"-archiveVault", "path=" + archive}, 60000, read)) << read;
    EXPECT_NE(std::string::npos, read.find("Finished archiving vault\nError code = success.ok\n")) << read;
    EXPECT_EQ(0, first.WaitForExit());
    const pid_t agent = AgentPid();
    ASSERT_TRUE(agent > 0 && agent != first.GetPid() && ::kill(agent, 0) == 0);
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_EQ("/dev/null", FmLinkTarget("/proc/" + std::to_string(agent) + "/fd/" + std::to_string(fd)).string())
            << fd;
    EXPECT_EQ(agent, ::getsid(agent));
    StopLeftAgent();
}

bool AgentRuns()
{
    const pid_t pid = AgentPid();
    return pid > 0 && ::kill(pid, 0) == 0;
}

// Whether an agent program of this test's home runs, known by its program
// whatever its pid file says: one that a killed restore launched may still be
// starting, its pid not yet written.
bool AgentProgramRuns()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::canonical(FM_TYPEWARDEN_PATH, error);
    for (const pid_t pid : FmProcessesOf(FmTestSandboxRoot()))
        if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == program)
            return true;
    return false;
}

// The agent serves: the one that answers, else, once none runs, one
// started here (kept in agents). A live agent is not yet one that serves:
// one that a killed restore launched may still be starting, and one it
// asked to stop before it was killed answers no more while it ends.
void EnsureAgentRuns(std::vector<std::unique_ptr<FcAgentProcess>>& agents)
{
    bool answers = false;
    (void)EventuallyTrue(
        [&]
        {
            answers = AgentRuns() && RunFontctl({"-handshake"}).status == 0;
            return answers || !AgentProgramRuns();
        },
        20000);
    if (answers)
        return;
    agents.push_back(std::make_unique<FcAgentProcess>());
    ASSERT_TRUE(agents.back()->StartService());
}

// The rows of a library database that an archive and its restore keep,
// one line each: faces with their location (system faces with their file's
// path, which stays), set members and activation states.
std::string LibraryState(const std::string& database)
{
    GSqliteDatabase db;
    if (db.Open(GFileSystemSpec(database), false) != 0)
        return "<no database at " + database + ">";
    const char* const queries[] = {
        "SELECT 'face', f.postscript_name, f.fontLocation, CASE WHEN CAST(f.fontLocation AS INTEGER) BETWEEN 4 AND 8 "
        "THEN a.local_path ELSE '' END FROM FontFace f JOIN FontFaceFile ff ON ff.FontFace_id = f.id JOIN AssetFile a "
        "ON a.id = ff.AssetFile_id ORDER BY 2, 3, 4;",
        "SELECT 'set', s.name, f.postscript_name FROM FontSet s JOIN FontFaceSet fs ON fs.FontSet_id = s.id JOIN "
        "FontFace f ON f.id = fs.FontFace_id ORDER BY 2, 3;",
        "SELECT 'activation', f.postscript_name, a.status FROM FontActivation a JOIN FontFace f ON f.id = a.face_id "
        "ORDER BY 2, 3;",
    };
    std::string state;
    for (const char* sql : queries)
    {
        GSqliteResultset rs;
        if (db.ExecQuery(&rs, sql) != 0)
            return std::string("<query failed: ") + sql + ">";
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            for (unsigned int col = 0; col < rs.GetColumnCount(); ++col)
            {
                char* raw = nullptr;
                rs.GetRawValue(row, col, raw);
                state += std::string(col == 0 ? "" : "|") + (raw != nullptr ? raw : "NULL");
            }
            state += "\n";
        }
    }
    return state;
}

std::string QueryOne(const std::string& database, const std::string& sql)
{
    GSqliteDatabase db;
    GSqliteResultset rs;
    char* raw = nullptr;
    if (db.Open(GFileSystemSpec(database), false) != 0 || db.ExecQuery(&rs, sql) != 0 || rs.GetRowCount() == 0 ||
        rs.GetRawValue(0, 0, raw) != 0 || raw == nullptr)
        return "";
    return raw;
}

// The library databases below the home, by the name of their vault's parent.
std::map<std::string, std::string> LibraryDatabases()
{
    std::map<std::string, std::string> databases;
    for (const auto& entry : FmEntriesBelow(std::getenv("HOME")))
        if (entry.path().filename() == "TressoryLumera.db")
            databases[entry.path().parent_path().parent_path().filename()] = entry.path().string();
    return databases;
}

// Whether fontconfig, as a program started now sees it, lists the file
// (through the agent's links to it).
bool FontconfigLists(const std::string& file)
{
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::canonical(file, error);
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("fc-list -f '%{file}\\n' 2>/dev/null", "r"), &::pclose);
    char line[4096];
    while (!error && pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr)
    {
        std::string listed(line);
        if (!listed.empty() && listed.back() == '\n')
            listed.pop_back();
        std::error_code ignored;
        if (std::filesystem::canonical(listed, ignored) == wanted)
            return true;
    }
    return false;
}

std::vector<std::string> ArchiverCopiesInTmp()
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(std::getenv("TMPDIR")))
        if (entry.path().filename().string().rfind("corvanta-vault-archive-", 0) == 0)
            found.push_back(entry.path().string());
    return found;
}

// A font of DejaVu's outlines under names no system font has.
std::string WriteRenamedFont(const std::string& folder, const std::string& dejaVu, const std::u32string& family,
                             const std::string& file)
{
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + file;
    SfWriteFile(path, SfWithNameTexts(SfReadFile(SfDejaVuFolder() + dejaVu),
                                      {{1, family}, {16, family}, {4, family + U" Book"}, {6, family + U"-Book"}}));
    return path;
}

// The rows of a state that name the test's own faces.
std::string LibraryRows(const std::string& state)
{
    std::string rows;
    std::istringstream lines(state);
    for (std::string line; std::getline(lines, line);)
        if (line.find("ArchivePlacedSerif-Book") != std::string::npos ||
            line.find("ArchiveVaultSans-Book") != std::string::npos)
            rows += line + "\n";
    return rows;
}

// The system faces of a state with their paths, sorted.
std::vector<std::string> SystemFaceRows(const std::string& state)
{
    std::vector<std::string> rows;
    std::istringstream lines(state);
    const std::regex systemFace("face\\|[^|]+\\|[4-8]\\|/.*");
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, systemFace))
            rows.push_back(line);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The database inside an archive, unpacked beside it.
std::string ArchivedDatabase(const std::string& archive)
{
    const std::string folder = FmTestMakeTempFolder("unpacked");
    GZipDirectory zipper;
    EXPECT_EQ(0u, zipper.Extract(GFileSystemSpec(archive), GFileSystemSpec(folder)));
    return folder + "/Tressory Lumera.lumeravault/TressoryLumera.db";
}

// An archive whose vault holds a font file and no database.
std::string MakeArchiveWithoutDatabase(const std::string& folder)
{
    const std::string root = folder + "/no-database";
    WriteRenamedFont(root + "/Tressory Lumera.lumeravault/SA/l", "DejaVuSans.ttf", U"Orphan", "Orphan.ttf");
    const std::string zip = folder + "/NoDatabase.zip";
    GZipDirectory zipper;
    EXPECT_EQ(0u, zipper.Compress(GFileSystemSpec(root), GFileSystemSpec(zip)));
    return zip;
}

// A vault with a font copied into it, a font left in place, the system's
// fonts, a set and two permanent activations goes into an archive and comes
// back from it, the agent running or not; each command, failed or not,
// leaves the agent as it found it.
void ArchiveAndRestoreALibrary(bool running)
{
    FontctlTestHome home;
    // An agent that a command started goes with the test, also when it fails.
    SLeftAgentStopper leftAgentStopper;
    const std::string folder = FmTestMakeTempFolder("library");
    const std::string inVault = WriteRenamedFont(folder + "/fonts", "DejaVuSans.ttf", U"ArchiveVaultSans",
                                                 "ArchiveVaultSans.ttf");
    const std::string inPlace = WriteRenamedFont(folder + "/in-place", "DejaVuSerif.ttf", U"ArchivePlacedSerif",
                                                 "ArchivePlacedSerif.ttf");

    // The library, made by the agent this test starts.
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    SRun run = RunFontctl({"-createWorkgroup", "name=Archived"});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.out, match, std::regex("WorkgroupId = ([0-9]+)\n"))) << run.out;
    const std::string library = match[1];
    run = RunFontctl({"-addFonts", "paths=" + inVault, "targetWorkgroupID=" + library});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    run = RunFontctl({"-addFonts", "paths=" + inPlace, "targetWorkgroupID=" + library, "location=leftinplace"});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    std::map<std::string, std::string> databases = LibraryDatabases();
    ASSERT_EQ(1u, databases.size());
    const std::string database = databases.begin()->second;
    // The agent's start-up puts the system's fonts into the library.
    ASSERT_TRUE(EventuallyTrue(
        [&] {
            return QueryOne(database, "SELECT COUNT(*) FROM FontFace WHERE CAST(fontLocation AS INTEGER) BETWEEN 4 "
                                      "AND 8;") != "0";
        },
        30000));
    const std::string vaultFace =
        QueryOne(database, "SELECT id FROM FontFace WHERE postscript_name = 'ArchiveVaultSans-Book';");
    const std::string placedFace =
        QueryOne(database, "SELECT id FROM FontFace WHERE postscript_name = 'ArchivePlacedSerif-Book';");
    ASSERT_NE("", vaultFace);
    ASSERT_NE("", placedFace);
    run = RunFontctl({"-createTopLevelSet", "workgroupId=" + library, "name=Picked", "type=private",
                      "fontIDs=" + placedFace});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    run = RunFontctl({"-activateFonts", "ids=" + vaultFace + "," + placedFace, "mode=permanent"});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    ASSERT_TRUE(EventuallyTrue([&] { return FontconfigLists(inPlace); }, 20000));
    if (!running)
    {
        agent.Signal(SIGTERM);
        ASSERT_EQ(0, agent.WaitForExit());
    }
    const std::string before = LibraryState(database);
    ASSERT_NE(std::string::npos, before.find("set|Picked|ArchivePlacedSerif-Book\n")) << before;
    ASSERT_NE(std::string::npos, before.find("activation|ArchivePlacedSerif-Book|")) << before;
    // System faces are stored with their absolute paths.
    ASSERT_TRUE(std::regex_search(before, std::regex("(^|\n)face\\|[^|\n]+\\|[4-8]\\|/"))) << before;
    ASSERT_EQ(running, AgentRuns());

    // A failed archive: no folder for it, found before the agent is stopped.
    run = RunFontctl({"-archiveVault", "path=" + folder + "/missing/Backup.zip"});
    EXPECT_EQ(1, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Error code = fault.error.GFileSystem::kDirectoryNotFound\nError "
                                              "description = no folder at '" + folder +
                                              "/missing' to write the archive into\n"))
        << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("Stopping Typewarden")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("GVaultArchiver_")) << run.out;
    EXPECT_EQ(running, AgentRuns());
    EXPECT_EQ(std::vector<std::string>(), ArchiverCopiesInTmp());

    const std::string archive = folder + "/Backup.zip";
    run = RunFontctl({"-archiveVault", "path=" + archive});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Finished archiving vault\nError code = success.ok\n")) << run.out;
    // Its steps in words, never the archiver's keys.
    EXPECT_NE(std::string::npos, run.out.find(" - Compressing the archive - 5 of 6\n")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("GVaultArchiver_")) << run.out;
    EXPECT_EQ(running, AgentRuns());
    EXPECT_EQ(std::vector<std::string>(), ArchiverCopiesInTmp());

    // A failed restore: no restore folder, the vault in use stays.
    const std::string restoreTo = folder + "/restored";
    std::filesystem::create_directories(restoreTo);
    run = RunFontctl({"-unarchiveVault", "path=" + MakeArchiveWithoutDatabase(folder), "inPlacePath=" + restoreTo});
    EXPECT_EQ(1, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("GVaultArchiver::kInvalidArchive")) << run.out;
    EXPECT_FALSE(std::filesystem::exists(restoreTo + "/Tressory Lumera Restore"));
    EXPECT_EQ(running, AgentRuns());
    EXPECT_EQ(1u, LibraryDatabases().size());

    run = RunFontctl({"-unarchiveVault", "path=" + archive, "inPlacePath=" + restoreTo});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Finished unarchiving vault\nError code = success.ok\n")) << run.out;
    EXPECT_EQ(running, AgentRuns());

    // The restored vault holds the same library; the font left in place
    // now lies in the restore folder, the system fonts where they were.
    databases = LibraryDatabases();
    ASSERT_EQ(1u, databases.count("Tressory Lumera.1")) << databases.size();
    const std::string restored = databases["Tressory Lumera.1"];
    if (!running)
    {
        // Nothing has touched either database since.
        EXPECT_EQ(before, LibraryState(restored));
    }
    // A running agent goes on scanning the system's fonts after the library
    // was made and brings back the activations it parked at its stop: the
    // library's rows come back as they were, and every system face of the
    // archive keeps its file's path.
    EXPECT_TRUE(EventuallyTrue([&] { return LibraryRows(LibraryState(restored)) == LibraryRows(before); }, 30000))
        << LibraryRows(LibraryState(restored)) << "before:\n" << LibraryRows(before);
    const std::vector<std::string> archivedSystemFaces = SystemFaceRows(LibraryState(ArchivedDatabase(archive)));
    EXPECT_FALSE(archivedSystemFaces.empty());
    const std::vector<std::string> restoredSystemFaces = SystemFaceRows(LibraryState(restored));
    for (const std::string& face : archivedSystemFaces)
        EXPECT_TRUE(std::binary_search(restoredSystemFaces.begin(), restoredSystemFaces.end(), face)) << face;
    const std::string placedPath =
        QueryOne(restored, "SELECT a.local_path FROM AssetFile a JOIN FontFaceFile ff ON ff.AssetFile_id = a.id "
                           "WHERE ff.FontFace_id = " + placedFace + ";");
    EXPECT_EQ(0u, placedPath.rfind(restoreTo + "/Tressory Lumera Restore/Backup/", 0)) << placedPath;
    EXPECT_EQ(Slurp(inPlace), Slurp(placedPath));

    // The font left in place is active again from its new place once an
    // agent runs.
    FcAgentProcess restarted;
    if (!running)
    {
        ASSERT_TRUE(restarted.StartService());
    }
    EXPECT_TRUE(EventuallyTrue([&] { return FontconfigLists(placedPath); }, 30000));
    if (!running)
    {
        restarted.Signal(SIGTERM);
        EXPECT_EQ(0, restarted.WaitForExit());
    }
}

// fontctl with the words started now, its stdout and stderr into files of
// the run's own; the run's result once it ends.
class FontctlRunning
{
public:
    explicit FontctlRunning(const std::vector<std::string>& words) : mFolder(FmTestMakeTempFolder("running"))
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (mFolder + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (mFolder + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        mPid = SpawnFontctl(words, &actions);
        posix_spawn_file_actions_destroy(&actions);
    }
    SRun Wait()
    {
        SRun run;
        int status = 0;
        if (mPid > 0 && ::waitpid(mPid, &status, 0) == mPid)
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = Slurp(mFolder + "/out");
        run.err = Slurp(mFolder + "/err");
        return run;
    }

    pid_t GetPid() const { return mPid; }
    // Waits until it names the step (" - <step> - ") or has ended; true
    // when it named it.
    bool WaitForStep(const std::string& step) const
    {
        return EventuallyTrue(
            [&] { return OutSoFar().find(" - " + step + " - ") != std::string::npos || HasEnded(); }, 30000) &&
               OutSoFar().find(" - " + step + " - ") != std::string::npos;
    }
    // Once it names the step: held still, sent the signal, let go, so the
    // signal lands there.
    void SignalAtStep(const std::string& step, int signal) const
    {
        WaitForStep(step);
        ::kill(mPid, SIGSTOP);
        ::kill(mPid, signal);
        ::kill(mPid, SIGCONT);
    }
    // What it printed so far.
    std::string OutSoFar() const { return Slurp(mFolder + "/out"); }
    // Whether it has ended, without waiting (Wait still gives its result).
    bool HasEnded() const
    {
        siginfo_t info = {};
        return mPid <= 0 || (::waitid(P_PID, mPid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == mPid);
    }

private:

    std::string mFolder;
    pid_t mPid = -1;
};

// A restore while another runs is refused before its first step, in words;
// two started together end one after the other or with that refusal, and
// every vault either made stays whole, the one in use among them.
TEST(FontctlVaultArchiveTest, ARestoreWhileAnotherRunsIsRefusedInWordsAndLosesNothing)
{
    FontctlTestHome home;
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    const std::string archive = FmTestMakeTempFolder("archive") + "/vault.zip";
    SRun run = RunFontctl({"-archiveVault", "path=" + archive});
    ASSERT_EQ(0, run.status) << run.out << run.err;

    const auto expectRefusedInWords = [](const SRun& refused)
    {
        EXPECT_EQ(1, refused.status) << refused.out << refused.err;
        EXPECT_NE(std::string::npos,
                  refused.out.find("Error description = another restore of the vault is under way; run this one "
                                   "again once it has ended\n"))
            << refused.out;
        EXPECT_EQ(std::string::npos, refused.out.find("Making the new vault")) << refused.out;
        EXPECT_EQ(std::string::npos, refused.out.find("GVaultArchiver_")) << refused.out;
        EXPECT_EQ(std::string::npos, refused.out.find("Finished unarchiving vault")) << refused.out;
    };
    {
        // Another process's restore holds the user's restore lock.
        const int lock =
            ::open(FcAgentProcess::RuntimeFile("vault-restore.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(0, ::flock(lock, LOCK_EX));
        run = RunFontctl({"-unarchiveVault", "path=" + archive});
        ::close(lock);
        expectRefusedInWords(run);
        EXPECT_EQ(1u, LibraryDatabases().size());
    }

    FontctlRunning first({"-unarchiveVault", "path=" + archive});
    FontctlRunning second({"-unarchiveVault", "path=" + archive});
    size_t restored = 0;
    for (SRun ended : {first.Wait(), second.Wait()})
    {
        if (ended.status == 0)
            ++restored;
        else
            expectRefusedInWords(ended);
    }
    EXPECT_LE(1u, restored);
    // The vault in use before and each restored one, every one whole.
    const std::map<std::string, std::string> databases = LibraryDatabases();
    EXPECT_EQ(1u + restored, databases.size());
    for (const auto& [name, database] : databases)
        EXPECT_NE("", QueryOne(database, "SELECT count(*) FROM FontWorkgroup;")) << name;
    run = RunFontctl({"-getWorkgroups"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    StopLeftAgent();
}

// The vault the settings name, as the stored preference has it.
std::string SettingsVault()
{
    // Stored as a value's XML: <value type="string" ...><str>path</str></value>.
    const std::string stored =
        QueryOne(std::string(std::getenv("XDG_CONFIG_HOME")) + "/corvanta/com.corvanta.TressoryLumera.db",
                 "SELECT value FROM KeyValue WHERE key = 'vault.path';");
    std::smatch path;
    return std::regex_search(stored, path, std::regex("<str>([^<]*)</str>")) ? path[1].str() : stored;
}

// The vault whose font database the process has open, "" for none.
std::string OpenVaultOf(pid_t pid)
{
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
    {
        const std::string target = FmLinkTarget(fd.path()).string();
        const std::string name = "/TressoryLumera.db";
        if (target.size() > name.size() && target.compare(target.size() - name.size(), name.size(), name) == 0)
            return target.substr(0, target.size() - name.size());
    }
    return "";
}

// The files fontconfig lists (a program started now) that lie in the
// user's data folder, where every vault is: what the agent activated.
std::vector<std::string> ListedVaultFiles()
{
    std::error_code error;
    const std::string data = std::filesystem::canonical(std::getenv("XDG_DATA_HOME"), error).string() + "/";
    std::vector<std::string> found;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("fc-list -f '%{file}\\n' 2>/dev/null", "r"), &::pclose);
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr)
    {
        std::string listed(line);
        if (!listed.empty() && listed.back() == '\n')
            listed.pop_back();
        std::error_code ignored;
        const std::string real = std::filesystem::canonical(listed, ignored).string();
        if (real.rfind(data, 0) == 0)
            found.push_back(real);
    }
    return found;
}

// The folders a restore left in the vaults' folder, by name.
std::vector<std::string> VaultsFolderEntries()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::string(std::getenv("XDG_DATA_HOME")) + "/corvanta/Tressory Lumera", error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The ids of the test's faces in the database of vault, comma-separated.
std::string TestFaceIDs(const std::string& vault)
{
    return QueryOne(vault + "/TressoryLumera.db",
                    "SELECT group_concat(id) FROM FontFace WHERE postscript_name LIKE 'Interrupted%';");
}

// A library holding the test's font (TestFaceIDs names its faces), made
// through the running agent, the font written below folder.
void AddTestFont(const std::string& folder)
{
    const std::string font =
        WriteRenamedFont(folder + "/fonts", "DejaVuSans.ttf", U"InterruptedSans", "InterruptedSans.ttf");
    SRun run;
    const std::string library = FontctlCreateLibrary("Interrupted", run);
    ASSERT_FALSE(library.empty()) << run.out << run.err;
    run = RunFontctl({"-addFonts", "paths=" + font, "targetWorkgroupID=" + library});
    ASSERT_EQ(0, run.status) << run.out << run.err;
}

// A restore interrupted at each of its steps by signal: once it has ended,
// the settings, the running agent's open database and fontctl name one
// vault, a whole one; a deactivation of every face of it leaves fontconfig
// listing none of the vaults' files; no half-made vault is left (a caught
// signal removes it, one a kill left is hidden and goes with the next
// restore).
void ExpectInterruptedRestoresLeaveOneVaultInUse(int signal)
{
    FontctlTestHome home;
    SLeftAgentStopper leftAgentStopper;
    const std::string folder = FmTestMakeTempFolder("interrupted");
    std::vector<std::unique_ptr<FcAgentProcess>> agents;
    agents.push_back(std::make_unique<FcAgentProcess>());
    ASSERT_TRUE(agents.back()->StartService());
    AddTestFont(folder);
    if (::testing::Test::HasFatalFailure())
        return;
    SRun run;
    const std::string archive = folder + "/vault.zip";
    run = RunFontctl({"-archiveVault", "path=" + archive});
    ASSERT_EQ(0, run.status) << run.out << run.err;

    const char* const steps[] = {"Making the new vault", "Unpacking the archive", "Stopping Typewarden",
                                 "Switching to the restored vault"};
    for (const char* step : steps)
    {
        SCOPED_TRACE(step);
        EnsureAgentRuns(agents);
        if (::testing::Test::HasFatalFailure())
            return;
        // A face of the vault in use is active before the restore.
        const std::string before = SettingsVault();
        run = RunFontctl({"-activateFonts", "ids=" + TestFaceIDs(before), "mode=permanent"});
        ASSERT_EQ(0, run.status) << run.out << run.err;
        ASSERT_TRUE(EventuallyTrue([] { return !ListedVaultFiles().empty(); }, 20000));

        FontctlRunning restore({"-unarchiveVault", "path=" + archive});
        restore.SignalAtStep(step, signal);
        const SRun ended = restore.Wait();
        if (signal != SIGKILL && ended.status != 0)
        {
            EXPECT_EQ(128 + signal, ended.status) << ended.out << ended.err;
            EXPECT_NE(std::string::npos, ended.err.find("Error: interrupted by ")) << ended.err;
        }

        // fontctl reaches the vault the settings name, through the agent
        // that has it open.
        EnsureAgentRuns(agents);
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string inUse = SettingsVault();
        ASSERT_FALSE(inUse.empty());
        // What fontctl said is what holds.
        if (ended.err.find("nothing was restored") != std::string::npos)
        {
            EXPECT_EQ(before, inUse) << ended.out << ended.err;
        }
        else if (ended.status == 0 || ended.err.find("that stands") != std::string::npos)
        {
            EXPECT_NE(before, inUse) << ended.out << ended.err;
        }
        EXPECT_TRUE(EventuallyTrue([&] { return OpenVaultOf(AgentPid()) == inUse; }, 20000))
            << OpenVaultOf(AgentPid()) << " is open, the settings name " << inUse;
        // The vault before holds none of what fontconfig lists once another
        // is in use (its faces active there were never the new one's).
        if (inUse != before)
        {
            std::error_code error;
            const std::string old = std::filesystem::canonical(before, error).string() + "/";
            EXPECT_TRUE(EventuallyTrue(
                [&] {
                    for (const std::string& file : ListedVaultFiles())
                        if (file.rfind(old, 0) == 0)
                            return false;
                    return true;
                },
                20000));
        }
        const std::string ids = TestFaceIDs(inUse);
        ASSERT_FALSE(ids.empty()) << inUse;
        run = RunFontctl({"-deactivateFonts", "ids=" + ids});
        EXPECT_EQ(0, run.status) << run.out << run.err;
        EXPECT_TRUE(EventuallyTrue([] { return ListedVaultFiles().empty(); }, 20000))
            << ListedVaultFiles().front();

        // Every vault left is whole; a caught signal leaves no hidden one.
        for (const auto& [name, database] : LibraryDatabases())
            EXPECT_NE("", QueryOne(database, "SELECT count(*) FROM FontWorkgroup;")) << name;
        for (const std::string& name : VaultsFolderEntries())
        {
            if (signal != SIGKILL)
            {
                EXPECT_NE(0u, name.rfind(".Tressory Lumera.restore-", 0)) << name;
            }
        }
    }
    // The next restore takes away what killed ones left.
    StopLeftAgent();
    run = RunFontctl({"-unarchiveVault", "path=" + archive});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    for (const std::string& name : VaultsFolderEntries())
        EXPECT_NE(0u, name.rfind(".Tressory Lumera.restore-", 0)) << name;
}

TEST(FontctlVaultArchiveTest, ARestoreInterruptedAtAnyStepBySIGINTLeavesOneVaultInUse)
{
    ExpectInterruptedRestoresLeaveOneVaultInUse(SIGINT);
}

TEST(FontctlVaultArchiveTest, ARestoreKilledAtAnyStepLeavesOneVaultInUse)
{
    ExpectInterruptedRestoresLeaveOneVaultInUse(SIGKILL);
}

// An archive interrupted while it copies the vault ends in words, leaves no
// archive and no copy, and the agent it stopped serves again. One whose
// agent is killed while it is being stopped goes on: the agent is as
// stopped as asked, and comes back once the archive is written.
TEST(FontctlVaultArchiveTest, AnInterruptedArchiveOrAKilledAgentLeavesTheAgentServing)
{
    FontctlTestHome home;
    SLeftAgentStopper leftAgentStopper;
    const std::string archive = FmTestMakeTempFolder("interrupted") + "/vault.zip";
    {
        FcAgentProcess agent;
        ASSERT_TRUE(agent.StartService());
        FontctlRunning run({"-archiveVault", "path=" + archive});
        run.SignalAtStep("Copying the vault", SIGINT);
        const SRun ended = run.Wait();
        if (ended.status != 0)
        {
            EXPECT_EQ(128 + SIGINT, ended.status) << ended.out << ended.err;
            EXPECT_NE(std::string::npos, ended.err.find("Error: interrupted by SIGINT: nothing was archived"))
                << ended.err;
            EXPECT_NE(0, ::access(archive.c_str(), F_OK));
        }
        EXPECT_TRUE(AgentRuns());
        EXPECT_EQ(std::vector<std::string>(), ArchiverCopiesInTmp());
        EXPECT_EQ(0, RunFontctl({"-getWorkgroups"}).status);
        StopLeftAgent();
    }
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    FontctlRunning run({"-archiveVault", "path=" + archive});
    run.WaitForStep("Stopping Typewarden");
    // Killed while it is asked to stop, or once it stopped: either way the
    // archive goes on.
    ::kill(agent.GetPid(), SIGKILL);
    const int agentStatus = agent.WaitForExit();
    EXPECT_TRUE(agentStatus == 128 + SIGKILL || agentStatus == 0) << agentStatus;
    const SRun ended = run.Wait();
    EXPECT_EQ(0, ended.status) << ended.out << ended.err;
    EXPECT_NE(std::string::npos, ended.out.find("Finished archiving vault\nError code = success.ok\n")) << ended.out;
    EXPECT_EQ(std::string::npos, ended.err.find("connections at once")) << ended.err;
    EXPECT_TRUE(AgentRuns());
}

// An archive whose name holds what it may not replace (a folder, a pipe, a
// device, another user's file) is refused in words before the agent is
// stopped: the same agent serves on, its temporary activation still seen,
// and what stands at the name is as it was.
TEST(FontctlVaultArchiveTest, AnArchiveOntoWhatItMayNotReplaceIsRefusedBeforeTheAgentStops)
{
    FontctlTestHome home;
    const std::string folder = FmTestMakeTempFolder("refused");
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    AddTestFont(folder);
    if (::testing::Test::HasFatalFailure())
        return;
    SRun run = RunFontctl({"-activateFonts", "ids=" + TestFaceIDs(SettingsVault()), "mode=temporary"});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    ASSERT_TRUE(EventuallyTrue([] { return !ListedVaultFiles().empty(); }, 20000));

    const std::string existingFolder = folder + "/a-folder.zip";
    std::filesystem::create_directories(existingFolder);
    const std::string fifo = folder + "/a-pipe.zip";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string othersFile = folder + "/others.zip";
    std::ofstream(othersFile) << "another user's";
    ASSERT_EQ(0, ::chown(othersFile.c_str(), 65533, 65533));
    const std::pair<std::string, std::string> cases[] = {
        {existingFolder, "is a folder"},
        {fifo, "is no plain file (a pipe, a socket or a device)"},
        {"/dev/null", "is no plain file (a pipe, a socket or a device)"},
        {othersFile, "belongs to another user (uid 65533), not to you"},
    };
    for (const auto& [path, says] : cases)
    {
        SCOPED_TRACE(path);
        struct stat before;
        ASSERT_EQ(0, ::lstat(path.c_str(), &before));
        run = RunFontctl({"-archiveVault", "path=" + path});
        EXPECT_EQ(1, run.status) << run.out << run.err;
        EXPECT_NE(std::string::npos, run.err.find("nothing was archived: '" + path + "' " + says)) << run.err;
        EXPECT_EQ(std::string::npos, run.out.find("Stopping Typewarden")) << run.out;
        EXPECT_EQ(agent.GetPid(), AgentPid());
        EXPECT_FALSE(agent.HasExited());
        EXPECT_FALSE(ListedVaultFiles().empty());
        struct stat after;
        ASSERT_EQ(0, ::lstat(path.c_str(), &after));
        EXPECT_EQ(before.st_mode, after.st_mode);
        EXPECT_EQ(before.st_uid, after.st_uid);
        EXPECT_EQ(before.st_ino, after.st_ino);
    }
    EXPECT_EQ("another user's", Slurp(othersFile));
    EXPECT_EQ(std::vector<std::string>(), ArchiverCopiesInTmp());
}

// An archive of a few kilobytes whose entries unpack to megabytes, onto a
// vault disk that holds the archive but not what it unpacks to: refused in
// words naming the room needed and the room free before the agent is
// stopped, with nothing unpacked and the same agent serving.
TEST(FontctlVaultArchiveTest, ARestoreWhoseEntriesUnpackPastTheRoomIsRefusedBeforeTheAgentStops)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";
    FontctlTestHome home;
    const std::string vaults = std::string(std::getenv("XDG_DATA_HOME")) + "/corvanta/Tressory Lumera";
    // The agent's own writes at its start take up to a few megabytes of the
    // disk (its database's write-ahead log grows until a checkpoint, which a
    // busy machine puts off): the disk leaves it room, and the archive's
    // entries unpack past the disk.
    const ScopedMount disk = ScopedMount::SmallDisk(vaults, "16m");
    ASSERT_TRUE(disk.Mounted());
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    ASSERT_EQ(agent.GetPid(), AgentPid());

    const std::string archive = FmTestMakeTempFolder("room") + "/deflated.zip";
    zipFile zf = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(nullptr, zf);
    const std::string zeros(1024 * 1024, '\0');
    for (const char* entry : {"Tressory Lumera.lumeravault/a.bin", "Tressory Lumera.lumeravault/b.bin"})
    {
        zip_fileinfo info{};
        ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip64(zf, entry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0));
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zf, zeros.data(), static_cast<unsigned>(zeros.size())));
        ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zf));
    }
    ASSERT_EQ(ZIP_OK, zipClose(zf, nullptr));
    ASSERT_LT(std::filesystem::file_size(archive), 64u * 1024);
    // What lies beside the vault: a restore unpacks into a new folder there.
    const auto besideTheVault = [&vaults] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(vaults))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = besideTheVault();

    const SRun run = RunFontctl({"-unarchiveVault", "path=" + archive});
    EXPECT_EQ(1, run.status) << run.out << run.err;
    EXPECT_EQ(1u, FontctlLinesWith(run.err, "Error: GVaultArchiver::kRunningOutOfDiskSpace (")) << run.err;
    EXPECT_TRUE(std::regex_search(run.err, std::regex("nothing was restored: the vault's folder " + vaults +
                                                      " is on a disk without enough free space for it: the restore "
                                                      "needs 256[0-9]{2} KB \\(.*\\), and [0-9]+ KB are free")))
        << run.err;
    EXPECT_EQ(std::string::npos, run.out.find("Stopping Typewarden")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("Unpacking the archive")) << run.out;
    EXPECT_EQ(agent.GetPid(), AgentPid());
    EXPECT_FALSE(agent.HasExited());
    EXPECT_EQ(before, besideTheVault());
    SRun served;
    EXPECT_FALSE(FontctlCreateLibrary("After The Refusal", served).empty()) << served.out << served.err;
    EXPECT_EQ(agent.GetPid(), AgentPid());
}

// The agent that an archive or a restore starts again ends at once, its
// start refused (the fontconfig file its environment names has gone since
// the first one started): the run says so in words as soon as that agent has
// ended, sending the user to the log that holds why, and does not wait on for
// a pid file that no agent will write.
TEST(FontctlVaultArchiveTest, AnAgentThatEndsAsTheRunStartsItAgainIsToldInWords)
{
    FontctlTestHome home;
    FmScopedEnv environment("FONTCONFIG_FILE");
    const std::string folder = FmTestMakeTempFolder("restart");
    const std::string conf = folder + "/fonts.conf";
    environment.Set(conf);
    const std::string archive = folder + "/vault.zip";
    const std::string logs = std::string(std::getenv("XDG_STATE_HOME")) + "/corvanta/logs";
    const std::pair<const char*, std::string> cases[] = {
        {"-archiveVault", "the archive '" + archive + "' was written, but the agent did not start again: "},
        {"-unarchiveVault", "the agent did not start again: "},
    };
    for (const auto& [command, says] : cases)
    {
        SCOPED_TRACE(command);
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig>\n<include>/etc/fonts/fonts.conf</include>\n"
                               "</fontconfig>\n";
        FcAgentProcess agent;
        ASSERT_TRUE(agent.StartService());
        ASSERT_EQ(0, ::unlink(conf.c_str()));

        const SRun run = RunFontctl({command, "path=" + archive});
        EXPECT_EQ(1, run.status) << run.out << run.err;
        // Told by its own code: a wait that ran out would end with another.
        EXPECT_EQ(1u, FontctlLinesWith(run.err, "Error: GOrchidraConfig::kAgentEndedAtStart (")) << run.err;
        EXPECT_NE(std::string::npos,
                  run.err.find(says + "Typewarden cannot start: the agent that was started ended before it was "
                                      "ready (GOrchidraConfig::kAgentEndedAtStart); its log in " + logs +
                               " says more."))
            << run.err;
        EXPECT_EQ(0, ::access(archive.c_str(), F_OK));
        EXPECT_TRUE(agent.HasExited());
        EXPECT_EQ(0, AgentPid());
        // For a failure: how the stop and the starts went, as fontctl and
        // the agents logged them.
        if (::testing::Test::HasFailure())
        {
            const auto lastOf = [](const std::string& text)
            { return text.substr(text.size() > 6000 ? text.size() - 6000 : 0); };
            ADD_FAILURE() << "fontctl's log:\n"
                          << lastOf(Slurp(logs + "/Tressory Lumera Logs/fontctl_SDK.log")) << "\nthe agents' log:\n"
                          << lastOf(FcAgentProcess::LogText());
        }
    }
    // What the sentence sends the user to read.
    EXPECT_NE(std::string::npos, FcAgentProcess::LogText().find(conf + " does not exist"))
        << FcAgentProcess::LogText();
}

TEST(FontctlVaultArchiveTest, ArchiveAndRestoreWhileTheAgentRunsBringBackTheLibraryAndKeepItRunning)
{
    ArchiveAndRestoreALibrary(true);
}

TEST(FontctlVaultArchiveTest, ArchiveAndRestoreWhileTheAgentIsStoppedBringBackTheLibraryAndStartNoAgent)
{
    ArchiveAndRestoreALibrary(false);
}
} // namespace
