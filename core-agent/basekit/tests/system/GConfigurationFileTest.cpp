#include "GConfigurationFile.h"

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GLogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
typedef GConfigurationFile::TConfigurationMap TMap;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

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
    EXPECT_EQ(Parse(std::string("a=1\nb=2\n\0c=3\n", 14)), expected);
}

TEST(GConfigurationFile, WritesSortedCrLfLinesWithoutBlanks)
{
    const std::string path = FmTestMakeTempFolder("cf") + "/test.conf";
    ASSERT_EQ(GConfigurationFile::WriteFile(GFileSystemSpec(path), {{"b", "2"}, {"a.b", "1"}}), 0u);
    EXPECT_EQ(ReadBytes(path), "a.b=1\r\nb=2\r\n");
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
        EXPECT_EQ(ReadBytes(path), "agent.path=/good\r\n");
    }
}

TEST(GConfigurationFile, MissingFileIsNotFoundAndKeepsTheMap)
{
    TMap map = {{"keep", "me"}};
    const std::string path = FmTestMakeTempFolder("cf") + "/absent.conf";
    EXPECT_EQ(GConfigurationFile::ParseFile(GFileSystemSpec(path), map), GFileSystem::kFileNotFound);
    EXPECT_EQ(map, (TMap{{"keep", "me"}}));
}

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
    EXPECT_EQ(map.at("server.password"), "hunter2");
    EXPECT_EQ(map.at("session.token"), "abc123xyz");
    const std::string all = capture.All();
    EXPECT_EQ(all.find("hunter2"), std::string::npos) << all;
    EXPECT_EQ(all.find("abc123xyz"), std::string::npos) << all;
    EXPECT_EQ(all.find("s3cr3t"), std::string::npos) << all;
    EXPECT_NE(all.find("plain-value"), std::string::npos) << all;
    EXPECT_NE(all.find("server.password"), std::string::npos) << all;
}
