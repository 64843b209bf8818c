/*
 * Exercises the key=value reader and writer against strings and real files in temporary folders.
 * Text is parsed into a map with lower-case keys, and a map is written as CRLF lines that must
 * read back equal or be refused with the old file untouched. The small helpers read and write raw
 * bytes, so a test can check the file apart from the class it tests. Later tests make single file
 * operations fail, or kill a child process in the middle of its writes, and expect a complete old
 * or new file. Log captures check what may appear in the log.
 */
#include "GConfigurationFile.h"

#include "CoreErrorCodes.h"
#include "FmFaultInjection.h"
#include "FmKillChild.h"
#include "FmTestSandbox.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GLogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace
{
typedef GConfigurationFile::TConfigurationMap TMap;

// Opens in binary mode so that CR and LF bytes reach the comparison as they lie on disk. A path
// that cannot be opened yields an empty string, not an error.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Goes round WriteFile on purpose: it replaces the whole file with text the writer itself would
// not produce, such as comments, lone CRs or broken lines.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The map starts with a stale entry, so each comparison also shows that ParseString replaces the
// old content and does not merge into it. The check is an EXPECT because a gtest ASSERT returns
// without a value and cannot stand in a function that returns a map.
TMap Parse(const std::string& text)
{
    TMap map = {{"stale", "entry"}};
    EXPECT_EQ(GConfigurationFile::ParseString(text, map), 0u);
    return map;
}
} // namespace

TEST(GConfigurationFile, ParsesLinesIntoLowerCaseKeys)
{
    struct Case
    {
        const char* text;
        TMap expected;
    };
    // The first row shows the whole path: the text from "#" on is cut, both sides of "=" are
    // trimmed, and only the key is lower-cased, which leaves "vault.location" with
    // "/Users/x/Vault". The first "=" splits, so "a=b=c" gives "b=c". An empty value is kept,
    // while a line with an empty key or no "=" is dropped. In "color = #ff0000" the comment
    // swallows the value. Of two keys equal after lower-casing, the later one wins.
    const Case cases[] = {
        {"  Vault.Location = /Users/x/Vault   # moved", {{"vault.location", "/Users/x/Vault"}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"key=", {{"key", ""}}},
        {"=value\njust words\n", {}},
        {"color = #ff0000", {{"color", ""}}},
        {"\n\n \t \n# only a comment\n", {}},
        {"Name=1\nname=2", {{"name", "2"}}},
        {"k=v\xC3\xA9\xC2\xA0", {{"k", "v\xC3\xA9\xC2\xA0"}}}, // UTF-8 passes unchanged
        {"\tTab\t=\t1\t", {{"tab", "1"}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

TEST(GConfigurationFile, AcceptsCrLfCrLfAndStopsAtNul)
{
    const TMap expected = {{"a", "1"}, {"b", "2"}};
    EXPECT_EQ(Parse("a=1\r\n\r\nb=2"), expected);
    EXPECT_EQ(Parse("a=1\rb=2\n"), expected);
    EXPECT_EQ(Parse("a=1\nb=2\n"), expected);
    EXPECT_EQ(Parse("a=1\r\nb=2\r\n"), expected);
    // The length is passed because a constructor taking only the pointer would stop at the first
    // NUL. The 14 bytes are 8 of wanted lines, the NUL, 4 of "c=3" with its line feed, and the
    // literal's own terminator; "c" must not show up in the map.
    EXPECT_EQ(Parse(std::string("a=1\nb=2\n\0c=3\n", 14)), expected);
}

TEST(GConfigurationFile, WritesSortedCrLfLinesWithoutBlanks)
{
    const std::string path = FmTestMakeTempFolder("cf") + "/test.conf";
    // The entries are given as b, then a.b, and must come out ordered by key, with no blanks
    // around "=".
    ASSERT_EQ(GConfigurationFile::WriteFile(GFileSystemSpec(path), {{"b", "2"}, {"a.b", "1"}}), 0u);
    EXPECT_EQ(ReadBytes(path), "a.b=1\r\nb=2\r\n");
    // An empty map is a valid write: it succeeds and leaves an empty file in place of the two
    // lines.
    ASSERT_EQ(GConfigurationFile::WriteFile(GFileSystemSpec(path), {}), 0u);
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(GConfigurationFile, RoundTripsWhatItWrites)
{
    const std::string path = FmTestMakeTempFolder("cf") + "/launch.conf";
    const TMap written = {{"agent.path", "/opt/corvanta/libexec/Typewarden"},
                          {"agent.arguments", "--mode user -v"},
                          {"agent.lastlaunch", "2026-12-19T04:00:00Z"},
                          {"empty", ""}};
    ASSERT_EQ(GConfigurationFile::WriteFile(GFileSystemSpec(path), written), 0u);
    TMap read;
    ASSERT_EQ(GConfigurationFile::ParseFile(GFileSystemSpec(path), read), 0u);
    EXPECT_EQ(read, written);
}

// A line break inside a key or value would start a line of its own. Written as it stands, the
// first map would read back with a second entry, agent.arguments, that the caller never set as a
// key.
TEST(GConfigurationFile, WriterRefusesLineBreaksAndNulAndLeavesTheFileAlone)
{
    const std::string path = FmTestMakeTempFolder("cf") + "/launch.conf";
    WriteBytes(path, "agent.path=/good\r\n");
    const TMap refused[] = {
        {{"agent.path", "/tmp/x\r\nagent.arguments=--evil"}},
        {{"agent.path", "/tmp/x\nother=1"}},
        {{"agent.path", "/tmp/x\rother=1"}},
        {{"agent.path", std::string("/tmp/x\0y", 8)}},
        {{"bad\nkey", "1"}},
        {{std::string("k\0", 2), "1"}},
    };
    for (const TMap& map : refused)
    {
        EXPECT_EQ(GConfigurationFile::WriteFile(GFileSystemSpec(path), map),
                  CoreErrorCodes::kInvalidParam);
        // Checked after each map, so a refusal must come before the existing file is truncated or
        // replaced.
        EXPECT_EQ(ReadBytes(path), "agent.path=/good\r\n");
    }
}

// The reader trims, lower-cases, cuts at "#" and splits at the first "=", so some maps cannot
// survive a round trip. The writer has to refuse these with kInvalidParam; anything it accepts
// must read back identical.
TEST(GConfigurationFile, RoundTripsExactlyOrRefuses)
{
    const std::string path = FmTestMakeTempFolder("cf") + "/agent.pid";
    struct Case
    {
        TMap map;
        bool written;
    };
    const Case cases[] = {
        {{{"typewarden.path", "/opt/My #1 Fonts/Typewarden"}}, false}, // "#" would cut the value
        {{{"color", "#ff0000"}}, false},
        {{{"a=b", "1"}}, false}, // would read as key "a"
        {{{"k#1", "1"}}, false},
        {{{"Vault.Location", "/v"}}, false}, // would read as "vault.location"
        {{{"", "orphan"}}, false},
        {{{" key", "1"}}, false},
        {{{"key", "value "}}, false},
        {{{"key", "\tvalue"}}, false},
        {{{"a", "b=c"}, {"empty", ""}, {"utf8", "caf\xC3\xA9 \xE2\x80\x94 ok"}}, true},
        {{{"args", "--mode user -v"}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.map.begin()->first + " = " + c.map.begin()->second);
        // Each case starts from the same known file. A refused map must leave these bytes, and an
        // accepted one must remove "old" completely, since the maps are compared as a whole.
        WriteBytes(path, "old=1\r\n");
        const TUInt32 err = GConfigurationFile::WriteFile(GFileSystemSpec(path), c.map);
        TMap read;
        ASSERT_EQ(0u, GConfigurationFile::ParseFile(GFileSystemSpec(path), read));
        if (c.written)
        {
            EXPECT_EQ(0u, err);
            EXPECT_EQ(c.map, read);
        }
        else
        {
            EXPECT_EQ(CoreErrorCodes::kInvalidParam, err);
            EXPECT_EQ(ReadBytes(path), "old=1\r\n");
        }
    }
}

TEST(GConfigurationFile, FailedWritesAreReportedAndKeepThePreviousFile)
{
    // A device is never replaced, and the write cannot succeed on it.
    EXPECT_NE(0u, GConfigurationFile::WriteFile(GFileSystemSpec("/dev/full"), {{"a", "1"}}));
    struct stat st;
    // Uses lstat so that a symbolic link put in the device's place would show as well. A writer
    // that renamed a temporary over the path would leave a regular file here, and S_ISCHR would be
    // false.
    ASSERT_EQ(0, ::lstat("/dev/full", &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    const std::string folder = FmTestMakeTempFolder("cf-faults");
    const GFileSystemSpec file(folder + "/launch.conf");
    const TMap before = {{"typewarden.path", "/old"}};
    const TMap after = {{"typewarden.path", "/new"}, {"typewarden.args", "--standalone"}};
    for (const unsigned op : {kFmFaultWrite, kFmFaultSync, kFmFaultRename})
    {
        for (const int error : {EIO, ENOSPC})
        {
            ASSERT_EQ(0u, GConfigurationFile::WriteFile(file, before));
            // Armed with call number 0 the write still succeeds, and disarming returns how many
            // calls of this kind it made under the folder. The loop then fails each of them in
            // turn: with a count of 2, call 1 fails in one pass and call 2 in the next.
            FmFaultArm(op, 0, error, folder);
            ASSERT_EQ(0u, GConfigurationFile::WriteFile(file, after));
            const unsigned long calls = FmFaultDisarm();
            for (unsigned long n = 1; n <= calls; ++n)
            {
                SCOPED_TRACE("op " + std::to_string(op) + " errno " + std::to_string(error) + " call " +
                             std::to_string(n));
                // Puts the old content back first, because a pass whose folder sync failed may
                // have left the new content behind.
                ASSERT_EQ(0u, GConfigurationFile::WriteFile(file, before));
                TUInt32 err = 0;
                {
                    // The inner block ends the fault's lifetime before the file is read back and
                    // before the next pass writes again.
                    FmScopedFault fault(op, n, error, folder);
                    err = GConfigurationFile::WriteFile(file, after);
                }
                EXPECT_NE(0u, err);
                TMap read;
                ASSERT_EQ(0u, GConfigurationFile::ParseFile(file, read));
                // Only the folder's sync comes after the rename.
                EXPECT_TRUE(read == before || (op == kFmFaultSync && read == after));
            }
        }
    }
}

// A missing file is not found, the map kept. The reader of a file that its
// writer may remove at any moment (an agent its pid file, at its end) logs
// no error for it; it reads a present file as the other does.
TEST(GConfigurationFile, MissingFileIsNotFoundAndKeepsTheMap)
{
    const std::string folder = FmTestMakeTempFolder("cf");
    std::ofstream(folder + "/present.conf") << "key = value\n";
    const struct
    {
        const char* name;
        TUInt32 (*parse)(const GFileSystemSpec&, TMap&);
        bool errorLogged;
    } readers[] = {
        {"ParseFile", &GConfigurationFile::ParseFile, true},
        {"ParseFileIfPresent", &GConfigurationFile::ParseFileIfPresent, false},
    };
    for (const auto& reader : readers)
    {
        SCOPED_TRACE(reader.name);
        TMap map = {{"keep", "me"}};
        {
            // The capture covers only the read of the absent file. Both readers must return the
            // same code; they differ in whether the name kFileNotFound reaches the log.
            GSharedLogCapture capture(GLogger::kLoggingLevel_Warning);
            EXPECT_EQ(reader.parse(GFileSystemSpec(folder + "/absent.conf"), map), GFileSystem::kFileNotFound);
            EXPECT_EQ(reader.errorLogged, capture.All().find("kFileNotFound") != std::string::npos) << capture.All();
        }
        EXPECT_EQ(map, (TMap{{"keep", "me"}}));
        EXPECT_EQ(reader.parse(GFileSystemSpec(folder + "/present.conf"), map), 0u);
        EXPECT_EQ(map, (TMap{{"key", "value"}}));
    }
}

// A key=value file of megabytes is no configuration: refused before it is
// read (a sparse 2 GiB file would take seconds and gigabytes), the map kept;
// one at the cap is read.
TEST(GConfigurationFile, AFileLargerThanTheCapIsRefusedUnreadAndKeepsTheMap)
{
    const std::string folder = FmTestMakeTempFolder("cf");
    const struct
    {
        const char* name;
        unsigned long long size;
        TUInt32 code;
    } cases[] = {
        {"at the cap", GConfigurationFile::kMaxFileBytes, CoreErrorCodes::kSuccess},
        {"a byte more", GConfigurationFile::kMaxFileBytes + 1, GFile::kFileTooLarge},
        {"2 GiB", 2ull << 30, GFile::kFileTooLarge},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name + ".conf";
        {
            std::ofstream(path) << "key = value\n";
        }
        // Lengthens the short file to the wanted size with NUL bytes, without writing them out. At
        // the cap the parser stops at the first NUL, so the result is still the single entry
        // key=value.
        ASSERT_EQ(0, ::truncate(path.c_str(), static_cast<off_t>(c.size)));
        TMap map = {{"keep", "me"}};
        EXPECT_EQ(c.code, GConfigurationFile::ParseFile(GFileSystemSpec(path), map));
        EXPECT_EQ(c.code == 0 ? (TMap{{"key", "value"}}) : (TMap{{"keep", "me"}}), map);
    }
}

// The parent folder does not exist. The writer does not create it but reports kOpenFailed.
TEST(GConfigurationFile, UnwritablePathFails)
{
    const std::string folder = FmTestMakeTempFolder("cf");
    const TMap map = {{"keep", "me"}};
    EXPECT_EQ(GConfigurationFile::WriteFile(GFileSystemSpec(folder + "/missing/x.conf"), map),
              GFile::kOpenFailed);
}

TEST(GConfigurationFile, ReadsAFileWithCommentsAndDuplicates)
{
    const std::string path = FmTestMakeTempFolder("cf") + "/product.conf";
    // Mixes CRLF, a lone CR and LF in one file. Both port lines fold to "server.port", so 9090
    // replaces 8080, and "broken line" has no "=" and vanishes.
    WriteBytes(path, "# product settings\r\nServer.Port = 8080\r\nserver.port=9090 # override\r\n"
                     "vault.location=/srv/vault\rbroken line\n\n");
    TMap map = {{"stale", "x"}};
    ASSERT_EQ(GConfigurationFile::ParseFile(GFileSystemSpec(path), map), 0u);
    EXPECT_EQ(map, (TMap{{"server.port", "9090"}, {"vault.location", "/srv/vault"}}));
}

TEST(GConfigurationFile, NeverLogsSecretValues)
{
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    TMap map;
    GConfigurationFile::ParseString("server.password = hunter2\nSession.Token=abc123xyz\n"
                                    "client_secret=s3cr3t\nvisible=plain-value\n",
                                    map);
    // Hiding concerns the log alone: the caller still gets the full values in the map.
    EXPECT_EQ(map.at("server.password"), "hunter2");
    EXPECT_EQ(map.at("session.token"), "abc123xyz");
    const std::string all = capture.All();
    EXPECT_EQ(all.find("hunter2"), std::string::npos) << all;
    EXPECT_EQ(all.find("abc123xyz"), std::string::npos) << all;
    EXPECT_EQ(all.find("s3cr3t"), std::string::npos) << all;
    // Counterpart to the searches above. An ordinary value and the name of a secret key must be in
    // the log, which shows that the capture works and that just the values of secret keys are held
    // back.
    EXPECT_NE(all.find("plain-value"), std::string::npos) << all;
    EXPECT_NE(all.find("server.password"), std::string::npos) << all;
}

TEST(GConfigurationFile, NeverLogsValuesOfAnyKeyNamingASecret)
{
    // The values are spelled differently from their keys, so finding one in the log means the
    // value was printed and not merely the key's name.
    const struct
    {
        const char* key;
        const char* value;
    } rows[] = {
        {"service.api_key", "value-of-api-key"},   {"crypto.privatekey", "value-of-private-key"},
        {"license.key", "value-of-license-key"},   {"sync.session", "value-of-session"},
        {"http.authorization", "value-of-auth"},   {"browser.cookie", "value-of-cookie"},
        {"user.credentials", "value-of-credential"},
    };
    std::string text;
    for (const auto& row : rows)
        text += std::string(row.key) + " = " + row.value + "\n";
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    const TMap map = Parse(text);
    const std::string all = capture.All();
    for (const auto& row : rows)
    {
        EXPECT_EQ(map.at(row.key), row.value);
        EXPECT_EQ(all.find(row.value), std::string::npos) << row.key << "\n" << all;
    }
}

namespace
{
// One generation of a launch-info-like file: every entry names the
// generation, so a file mixing two generations or missing lines shows.
TMap Generation(unsigned n)
{
    TMap map;
    for (int i = 0; i < 40; ++i)
        map["entry." + std::to_string(i)] = "generation " + std::to_string(n) + " " + std::string(60, 'x');
    map["generation"] = std::to_string(n);
    return map;
}

// Rebuilds the full map from the number found in the file and compares all 41 entries. A file with
// "generation" 3 and one line from generation 2, or with a line missing, is not equal.
bool IsWholeGeneration(const TMap& map)
{
    const auto found = map.find("generation");
    return found != map.end() && map == Generation(static_cast<unsigned>(std::stoul(found->second)));
}

} // namespace

// The child half of AKilledWriterLeavesTheOldOrTheNewFileWhole.
TEST(GConfigurationFile, DISABLED_WritesGenerationsUntilKilled)
{
    // The parent passes the target path in the environment. The DISABLED_ prefix keeps gtest from
    // running this endless-looking writer in a normal run.
    const char* target = std::getenv("FM_KILL_TARGET");
    ASSERT_NE(target, nullptr);
    FmChildReady();
    for (unsigned n = 1; n < 100000; ++n)
        ASSERT_EQ(0u, GConfigurationFile::WriteFile(GFileSystemSpec(std::string(target)), Generation(n)));
}

TEST(GConfigurationFile, AKilledWriterLeavesTheOldOrTheNewFileWhole)
{
    const std::string folder = FmTestMakeTempFolder("cf-kill");
    const GFileSystemSpec file(folder + "/com.corvanta.Typewarden-LaunchInfo.conf");
    // Generation 0 exists before the first child starts, so even a child killed before its first
    // rename leaves a whole file to read.
    ASSERT_EQ(0u, GConfigurationFile::WriteFile(file, Generation(0)));
    // A fixed seed repeats the same sequence of random draws in every run.
    std::mt19937 rng(20261219);
    const unsigned rounds = FmKillRounds(100);
    unsigned killedWhileWriting = 0;
    for (unsigned round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const FmChildOutcome outcome = FmRunChildAndKill("GConfigurationFile.DISABLED_WritesGenerationsUntilKilled",
                                                         {"FM_KILL_TARGET=" + file.GetFullPath()}, 4000, rng);
        ASSERT_TRUE(outcome.bReady);
        killedWhileWriting += outcome.bKilled ? 1 : 0;
        TMap read;
        ASSERT_EQ(0u, GConfigurationFile::ParseFile(file, read));
        ASSERT_TRUE(IsWholeGeneration(read));
        // The next write (the owner's next start) takes the killed writer's
        // temporary away.
        ASSERT_EQ(0u, GConfigurationFile::WriteFile(file, read));
        ASSERT_EQ(std::vector<std::string>{file.GetLastPathComponent()}, FmTestFolderNames(folder));
    }
    // Each round has to end by the kill. A child that finished or failed by itself would lower the
    // count and prove nothing about interrupted writes.
    EXPECT_EQ(rounds, killedWhileWriting);
}

