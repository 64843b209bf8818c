// The library as a host plug-in uses it: the C host (tests/host) opens it
// with dlopen in a process of its own, in the test's sandbox, against the
// scriptable stand-in for the agent and then against the real agent.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FcAgentProcess.h"
#include "FmTestSandbox.h"
#include "FmTreeWalk.h"
#include "GFakeAgent.h"
#include "GOrchidraConfig.h"
#include "SfTestFonts.h"

namespace
{
// The host's output, one line per step, by the step's first word (a word
// that comes twice keeps every line, in order).
struct SSession
{
    // Stays -1 when the host could not be started, and is set to -1 again when it did not exit
    // normally, so comparing with 0 covers both.
    int status = -1;
    // A multimap keeps entries of equal key in the order of insertion, which All relies on.
    std::multimap<std::string, std::string> lines;
    // The unparsed output, kept for failure messages.
    std::string text;

    // For words that come once: find may return any of several equal entries. An absent step gives
    // "(missing)", so the comparison fails with a readable text.
    std::string Line(const std::string& word) const
    {
        auto found = lines.find(word);
        return found == lines.end() ? "(missing)" : found->second;
    }
    // Returns an empty vector for an unknown word, so callers assert the size before they index.
    std::vector<std::string> All(const std::string& word) const
    {
        std::vector<std::string> all;
        for (auto range = lines.equal_range(word); range.first != range.second; ++range.first)
            all.push_back(range.first->second);
        return all;
    }
};

// Runs the host to its end and parses its output. The command goes through a shell with each step
// in double quotes, so O'X and Arial% arrive unchanged, but a step must not contain a double
// quote, dollar sign, backquote or backslash.
SSession RunHost(const std::vector<std::string>& steps)
{
    std::string command = std::string("'") + FM_PLUGIN_SESSION_HOST_PATH + "' '" + FM_PLUGIN_LIBRARY_PATH + "'";
    for (const std::string& step : steps)
        command += " \"" + step + "\"";
    SSession session;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return session;
    char buffer[4096];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    {
        std::string line(buffer);
        session.text += line;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        // Splits at the first blank: "lookup PlugTest-Regular 0 1 1001" is stored under lookup
        // with the rest as its value. A line without a blank becomes a key with an empty value.
        const size_t blank = line.find(' ');
        session.lines.emplace(line.substr(0, blank), blank == std::string::npos ? "" : line.substr(blank + 1));
    }
    // pclose waits for the process and returns a wait status, which has to be decoded before it is
    // an exit code.
    const int status = ::pclose(pipe);
    session.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return session;
}

// The standalone database of the sandbox, once a process has made it.
std::string SandboxDatabase()
{
    (void)GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
    // The product mode is set first so that the name asked for is the standalone one.
    const std::string name = GOrchidraConfig::GetDatabaseFileName();
    for (const auto& entry : FmEntriesBelow(FmTestSandboxRoot()))
        if (entry.path().filename() == name)
            return entry.path().string();
    return "";
}

// Runs one or more statements separated by semicolons on a connection of its own, and reports
// SQLite's message as a test failure.
bool Exec(const std::string& database, const std::string& sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(database.c_str(), &db) == SQLITE_OK;
    // Another process may hold the database, as the running agent can in the second test; this
    // waits up to five seconds for a lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    char* message = nullptr;
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    if (message != nullptr)
    {
        ADD_FAILURE() << message << "\n" << sql;
        // The message is allocated by SQLite and must be released with its own function.
        sqlite3_free(message);
    }
    // Also needed after a failed open, which normally still yields a handle.
    sqlite3_close(db);
    return ok;
}

// Makes an SQL string literal by doubling each single quote: O'X becomes 'O''X'.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// One face left in place at path, in the local library (id 1, made when
// missing), of one family group.
void AddFace(const std::string& database, int id, const std::string& postscriptName, const std::string& path)
{
    const std::string sid = std::to_string(id);
    // The shared rows use INSERT OR IGNORE, so AddFace can be called repeatedly, but an id already
    // used for a face is an error. The id also serves as file id and glyphseal_chk, which keeps
    // those distinct per face. The assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(Exec(
        database,
        "INSERT OR IGNORE INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
        "INSERT OR IGNORE INTO FontClassification (id, value) VALUES (1, 'Sans');"
        "INSERT OR IGNORE INTO FontFamily (id, value) VALUES (1, 'PlugFamily');"
        "INSERT OR IGNORE INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
        "VALUES (1, 1, 1, 'PlugFamily', 'TrueType');"
        "INSERT OR IGNORE INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, "
        "modification_date) VALUES (1, 'Personal', '3', '--', '', '--', '');"
        "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
        "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, type, "
        "kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) VALUES (" +
            sid + ", 1, 1, 1, 1, " + Quote(postscriptName) + ", " + Quote(postscriptName) +
            ", 'F', 'W', '1.0', 'TrueType', 0, " + sid + ", 0, '2', '2', 0);"
            "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES (" +
            sid + ", " + Quote(path) + ", " + Quote(path.substr(0, path.rfind('/'))) + ", 1, 1, 1);" +
            "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" + sid + ", " + sid + ");" +
            "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" + sid + ", 1);"));
}

// Gives the test a font file of its own inside the sandbox and returns its path for AddFace.
// Overwriting lets a leftover copy from an earlier run be replaced; a failed copy throws.
std::string CopyDejaVu(const std::string& name, const std::string& copyName)
{
    const std::string folder = FmTestSandboxRoot() + "/fonts-in-place";
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/" + copyName;
    std::filesystem::copy_file(SfDejaVuFolder() + "/" + name, target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
}

TEST(PluginSessionTest, StartsUpLooksUpAndDescribesFontsAgainstTheStandInAgent)
{
    GFakeAgent agent;
    // The replies carry their code: a reply without one is a failure.
    GKVTree running;
    running.SetValueForKey(GValue(0u), "TModuleErrorCode");
    running.SetValueForKey(GValue(false), "IsReplicationRunning");
    agent.ReplyWithData("getIsReplicationRunning", running);
    GKVTree mode;
    mode.SetValueForKey(GValue(0u), "TModuleErrorCode");
    // 2 differs from a zero default, so the "0 2" expected later shows that the agent's reply
    // reached the host.
    mode.SetValueForKey(GValue(static_cast<TUInt32>(2)), "replicationMode");
    agent.ReplyWithData("getCurrentReplicationMode", mode);
    ASSERT_EQ(agent.Start(), 0u);

    // The first start-up makes the sandbox's vault and database.
    const SSession first = RunHost({"start", "standalone", "vault", "stop"});
    ASSERT_EQ(first.status, 0) << first.text;
    EXPECT_EQ(first.Line("start"), "0 0") << first.text;
    EXPECT_EQ(first.Line("standalone"), "0 1");
    EXPECT_NE(first.Line("vault").find("0 " + FmTestSandboxRoot()), std::string::npos) << first.Line("vault");
    const std::string database = SandboxDatabase();
    ASSERT_FALSE(database.empty());
    // The faces are added between two host runs, after the first has made the tables. The files do
    // not exist, so the lookups must work from the database alone. ArialMT is there to be matched
    // if the % in Arial% were taken as a wildcard.
    AddFace(database, 1001, "PlugTest-Regular", "/nowhere/PlugTest-Regular.ttf");
    AddFace(database, 1002, "O'X", "/nowhere/OX.ttf");
    AddFace(database, 1003, "ArialMT", "/nowhere/ArialMT.ttf");

    const SSession session = RunHost({"start", "replication", "webfonts-on", "register", "lookup:PlugTest-Regular",
                                      "lookup:O'X", "lookup:Arial%", "lookup:NoSuchFont", "family:PlugFamily",
                                      "info:1001", "info:999999", "stop"});
    ASSERT_EQ(session.status, 0) << session.text;
    EXPECT_EQ(session.Line("start"), "0 0");
    EXPECT_EQ(session.Line("replicationRunning"), "0 0");
    EXPECT_EQ(session.Line("replicationMode"), "0 2");
    EXPECT_EQ(session.Line("webfontsOn"), "0");
    // The host's 0 tells only what the call returned; this checks that the action arrived at the
    // agent.
    EXPECT_TRUE(agent.WaitForAction("enableGoogleWebFonts", 1, 5000));
    EXPECT_EQ(session.Line("register"), "0");
    const std::vector<std::string> lookups = session.All("lookup");
    ASSERT_EQ(lookups.size(), 4u) << session.text;
    // After the name come the code, the number of fonts and their ids: code 0, one font, 1001.
    EXPECT_EQ(lookups[0], "PlugTest-Regular 0 1 1001");
    EXPECT_EQ(lookups[1], "O'X 0 1 1002") << "a quote is a character of the name";
    EXPECT_EQ(lookups[2], "Arial% 0 0") << "a percent sign is no wildcard";
    EXPECT_EQ(lookups[3], "NoSuchFont 0 0");
    EXPECT_EQ(session.Line("family"), "PlugFamily 0 3 1001 1002 1003");
    const std::vector<std::string> infos = session.All("info");
    ASSERT_EQ(infos.size(), 2u);
    // The values trace back to AddFace, such as FullName=F and the family PlugFamily.
    EXPECT_EQ(infos[0], "0 1001 keys=20 PostScriptName=PlugTest-Regular Family=PlugFamily FullName=F IsSystem=0 "
                        "IsVault=0 OutlineFileSize=0");
    // 117440512 is 0x07000000 in decimal.
    EXPECT_EQ(infos[1], "117440512 0") << "no such font: kNotFound and no record";
    EXPECT_EQ(session.Line("stop"), "0 0 0");
}

TEST(PluginSessionTest, ActivatesAndDeactivatesThroughTheRealAgent)
{
    FcAgentProcess agent;
    // The service must run before the database is looked up, because no host run in this test has
    // created one.
    ASSERT_TRUE(agent.StartService());
    const std::string database = SandboxDatabase();
    ASSERT_FALSE(database.empty());
    // Unlike the faces of the first test this one needs a real file, since fontconfig has to list
    // it.
    const std::string path = CopyDejaVu("DejaVuSans.ttf", "PluginHostSans.ttf");
    AddFace(database, 2001, "DejaVuSans", path);

    // The order matters: the callback is registered before the activation it should see, and each
    // wait stands before the next fontconfig listing so that the listing is not taken too early.
    const SSession session = RunHost({"start", "register", "fc:DejaVuSans", "activate:2001:1", "wait:8:2001",
                                      "fc:DejaVuSans", "deactivate:2001", "wait:9:2001", "fc:DejaVuSans", "stop"});
    ASSERT_EQ(session.status, 0) << session.text;
    EXPECT_EQ(session.Line("start"), "0 0");
    EXPECT_EQ(session.Line("register"), "0");
    EXPECT_EQ(session.Line("activate"), "0 0 0") << session.text;
    EXPECT_EQ(session.Line("deactivate"), "0") << session.text;
    const std::vector<std::string> waits = session.All("wait");
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0], "8 2001 1") << "the activation reached the callback as kind 8";
    EXPECT_EQ(waits[1], "9 2001 1") << "the deactivation reached the callback as kind 9";
    const std::vector<std::string> listed = session.All("fc");
    ASSERT_EQ(listed.size(), 3u);
    // The count is the number after the last blank. It is compared relative to the start because
    // the machine may list DejaVuSans already: 1 before would mean 2 while active and 1 again
    // afterwards.
    const int before = std::stoi(listed[0].substr(listed[0].rfind(' ') + 1));
    EXPECT_EQ(std::stoi(listed[1].substr(listed[1].rfind(' ') + 1)), before + 1)
        << "a fresh fontconfig view lists the activated face";
    EXPECT_EQ(std::stoi(listed[2].substr(listed[2].rfind(' ') + 1)), before);
    EXPECT_EQ(session.Line("stop"), "0 0 0");
}
}  // namespace
