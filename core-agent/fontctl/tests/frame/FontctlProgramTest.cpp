#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FcAgentProcess.h"
#include "FmProcessFiles.h"
#include "FmSmallDisk.h"
#include "FmSqliteWriteHolder.h"
#include "FmTestWait.h"
#include "FontctlTestSupport.h"
#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystemSpec.h"
#include "GIPCSender.h"
#include "GKVMessage.h"
#include "GNameServer.h"
#include "GStartRefusal.h"
#include "MIPCConnectionFactory.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// fontctl starts only when the running agent tells its product mode; an
// agent build that does not answer that yet cannot serve fontctl at all.
bool AgentTellsItsProductMode()
{
    GAgentIF agent;
    if (agent.Initialize("fontctl-test", GAgentConstants::GetAgentIPCReceiverNameStem(), 15000) != 0)
        return false;
    GKVMessage request;
    request.SetMessageAction("getProductMode");
    GKVMessage reply;
    return agent.SendMessage(request, reply, 15000) == 0 && reply.GetMessageAction() == "success.ok";
}

const std::string kNoCommands = FontctlRefusal("ERROR: Didn't find any commands to execute. \n");

// A line is checked before anything runs: a refused one says why on
// stderr, with the usage, and prints nothing on stdout.
TEST(FontctlProgramTest, LinesAndStatuses)
{
    struct
    {
        std::vector<std::string> words;
        std::string out;
        int status;
        std::string err = "";
    } const cases[] = {
        {{}, "", 2, kNoCommands},
        {{"-standalone"}, "", 2, kNoCommands},
        {{"-veridane", "-version"}, "First argument must be either -standalone or -clientserver or -thinclient\n", 255},
        {{"-Standalone"}, "", 2, FontctlRefusal("ERROR: '-Standalone' is not a valid command\n")},
        {{"-frobnicate"}, "", 2, FontctlRefusal("ERROR: '-frobnicate' is not a valid command\n")},
        {{"-standalone", "-clientserver"}, "", 2, FontctlRefusal("ERROR: '-clientserver' is not a valid command\n")},
        // A help word asks for the usage alone: the word after it is refused.
        {{"--help", "frobnicate"}, "", 2,
         FontctlRefusal("ERROR: 'frobnicate' is not taken: a help word asks for the usage alone\n")},
        {{"-h", "-about"}, "", 2, FontctlRefusal("ERROR: '-about' is not taken: a help word asks for the usage alone\n")},
        {{"help"}, "", 2, FontctlRefusal("ERROR: expected command; found 'help'\n")},
        // A refused word is quoted as typed; a double-dash command points to its command.
        {{"--version"}, "", 2, FontctlRefusal("ERROR: '--version' is not a command word; did you mean -version?\n")},
        {{"--frobnicate"}, "", 2, FontctlRefusal("ERROR: '--frobnicate' is not a valid command\n")},
        {{"--"}, "", 2, FontctlRefusal("ERROR: '--' is not a valid command\n")},
        {{"-"}, "", 2, FontctlRefusal("ERROR: '-' is not a valid command\n")},
        {{"-about", "--getWorkgroups", "x=1"}, "", 2,
         FontctlRefusal("ERROR: '--getWorkgroups' is not a command word; did you mean -getWorkgroups?\n")},
        {{"-clientserver", "-VERSION"}, "app: fontctl\nversion: 4.2.1.500\n", 0},
        // A thin client without a configured server does not start, but
        // -version needs no start.
        {{"-thinclient", "-getSchemaVersion"}, "Error initializing agent error: 50339848\n", 255},
        {{"-thinclient", "-version"}, "app: fontctl\nversion: 4.2.1.500\n", 0},
        {{"-setConfigFileSetting", "name=Vault.Location", "value=/x y"}, "Set Vault.Location to /x y\n", 0},
        {{"-getSchemaVersion"},
         "Database schema version = 1011\nSDK database schema version = 1011\nAgent database schema version is "
         "unavailable\n",
         0},
        {{"-getSchemaVersion", "x=1"}, "", 2,
         FontctlRefusal("ERROR : The parameter 'x' was not expected for this command.\nUsage : -getSchemaVersion \n")},
        {{"-about", "-version"},
         "Tool to interact with the Typewarden. \nRun this tool with the -help command for more information. \n"
         "Copyright Corvanta. All rights reserved.\napp: fontctl\nversion: 4.2.1.500\n",
         0},
        {{"-version", "bogus", "-about"}, "", 2,
         FontctlRefusal("ERROR: Incorrect format (in 'bogus') while parsing command '-version'. All arguments must be "
                     "in the format 'Argument=Value'\n")},
        {{"-about", "-setLoggingLevel", "level=Debug", "repeat=3"}, "", 2,
         FontctlRefusal("ERROR : The parameter 'repeat' was not expected for this command.\n"
                     "Usage : -setLoggingLevel level=none|error|warning|warn|info|debug [logid=string] \n")},
        {{"-sql", "query=1", "sql=select 1"}, "", 2,
         FontctlRefusal("ERROR : The parameter 'query' must be Yes or No.\nUsage : -sql query=true-or-false [db=string] "
                     "[file=string] [sql=string] \n")},
        // A required one of two arguments is checked with the line: the
        // library before it is not made.
        {{"-createWorkgroup", "name=Never", "-kinseeker", "fontId=1", "codepoints=ab"}, "", 2,
         FontctlRefusal("ERROR : The parameter 'workgroupid' or 'workgrouptype' is required for this command.\n"
                     "Usage : -kinseeker codepoints=string fontid=positive-integer (workgroupid=positive-integer | "
                     "workgrouptype=allserverfonts|global|personal|localpersonal|system) "
                     "[minrelevance=positive-integer] \n")},
        // A library list that names none is refused without an agent too.
        {{"-unshareLibraries", "libraryids=-1"}, "", 2,
         FontctlRefusal("ERROR : The parameter 'libraryids' must be a comma-separated list of ids or ranges of ids "
                     "(such as 4,7:9), not '-1'.\nUsage : -unshareLibraries libraryids=string \n")},
        // A level outside the words is a validation error that names them.
        {{"-setLoggingLevel", "level=verbose"}, "", 2,
         FontctlRefusal("ERROR : The parameter 'level' must be one of none, error, warning, warn, info, debug.\n"
                     "Usage : -setLoggingLevel level=none|error|warning|warn|info|debug [logid=string] \n")},
    };
    for (const auto& c : cases)
    {
        const SRun run = RunFontctl(c.words);
        EXPECT_EQ(c.out, run.out) << c.out;
        EXPECT_EQ(c.status, run.status) << c.out;
        if (c.status != 255)
        {
            EXPECT_EQ(c.err, run.err) << c.out;
        }
    }
    // --help and -h, alone, run -help.
    const SRun help = RunFontctl({"-help"});
    EXPECT_EQ(0u, help.out.find("Usage: fontctl ")) << help.out;
    for (const char* word : {"--help", "-h"})
    {
        const SRun run = RunFontctl({word});
        EXPECT_EQ(0, run.status) << word;
        EXPECT_EQ(help.out, run.out) << word;
        EXPECT_EQ("", run.err) << word;
    }
}

// -version and -about print what the tool knows by itself: they neither open
// the library's databases nor its log, unless the line has other commands;
// nor do the usage and a refused line.
TEST(FontctlProgramTest, VersionAboutUsageAndRefusedLinesLeaveTheHomeUntouched)
{
    FontctlTestHome home;
    const std::string data = std::string(std::getenv("XDG_DATA_HOME")) + "/corvanta";
    const std::string logs = std::string(std::getenv("XDG_STATE_HOME")) + "/corvanta";
    const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/corvanta";
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"-version"}, {"-standalone", "-ABOUT", "-version"}, {"-clientserver", "-version"}})
    {
        const SRun run = RunFontctl(words);
        EXPECT_EQ(0, run.status) << words.back();
        EXPECT_NE(0, ::access(data.c_str(), F_OK)) << words.back();
        EXPECT_NE(0, ::access(logs.c_str(), F_OK)) << words.back();
    }
    // The usage, and a refused line, make no vault, preferences, lock,
    // integrity file or log, whatever of the line needs the library.
    const std::pair<std::vector<std::string>, int> lines[] = {
        {{}, 2},
        {{"--help"}, 0},
        {{"-h"}, 0},
        {{"help"}, 2},
        {{"--version"}, 2},
        {{"-getWorkgroups", "x=1"}, 2},
        {{"-createWorkgroup", "name=X", "bogus"}, 2},
        {{"-getWorkgroups", "-nosuchcommand"}, 2},
    };
    for (const auto& [words, status] : lines)
    {
        const std::string line = words.empty() ? "(no word)" : words.back();
        const SRun run = RunFontctl(words);
        EXPECT_EQ(status, run.status) << line << ": " << run.err;
        EXPECT_NE(0, ::access(data.c_str(), F_OK)) << line;
        EXPECT_NE(0, ::access(logs.c_str(), F_OK)) << line;
        EXPECT_NE(0, ::access(config.c_str(), F_OK)) << line;
    }
    const SRun run = RunFontctl({"-version", "-getSchemaVersion"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0, ::access(data.c_str(), F_OK));
}

TEST(FontctlProgramTest, SqlOnADatabaseFile)
{
    const std::string db = FmTestMakeTempFolder("db") + "/lib.db";
    {
        std::ofstream create(db); // an empty file is an empty SQLite database
    }
    SRun run = RunFontctl({"-sql", "query=no", "db=" + db,
                           "sql=create table t(a text); insert into t values('50%'); insert into t values('x');"});
    EXPECT_EQ("Sql transaction succeeded\n", run.out);
    EXPECT_EQ(0, run.status);

    run = RunFontctl({"-sql", "query=yes", "db=" + db, "sql=select a from t where a like '5%'"});
    EXPECT_NE(std::string::npos, run.out.find("50%")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find(">x<")) << run.out;
    EXPECT_EQ(0, run.status);

    // A failing statement rolls the whole text back.
    run = RunFontctl({"-sql", "query=no", "db=" + db, "sql=insert into t values('y'); insert into nowhere values(1)"});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.out.find("An error occurred executing command: sql\n\nError code: '"));
    run = RunFontctl({"-sql", "query=yes", "db=" + db, "sql=select count(*) as n from t"});
    EXPECT_NE(std::string::npos, run.out.find("2")) << run.out;

    run = RunFontctl({"-sql", "query=yes"});
    EXPECT_EQ("'file' or 'sql' must be supplied\nAn error occurred executing command: sql\n\n"
              "Error code: 'CoreErrorCodes::kInvalidParam' (67108864)\n",
              run.out);
    EXPECT_EQ(1, run.status);

    const std::string missing = FmTestMakeTempFolder("db") + "/missing.db";
    run = RunFontctl({"-sql", "query=yes", "db=" + missing, "sql=select 1"});
    EXPECT_NE(std::string::npos, run.out.find("GFileSystem::kFileNotFound")) << run.out;
    EXPECT_EQ(1, run.status);
    EXPECT_NE(0, ::access(missing.c_str(), F_OK));
}

// Commands that need the agent, run without one, each in a run of its
// own: the hint that says how to start it, and every code named, never a
// bare number.
TEST(FontctlProgramTest, CommandsWithoutAnAgentGiveTheHintAndNoBareCode)
{
    const std::vector<std::vector<std::string>> commands = {
        {"-handshake"},
        {"-getAgentProductMode"},
        {"-activateServerPermActiveSets"},
        {"-setTopLevelSetType", "setids=1", "type=private"},
        {"-setIsServerPermActiveSet", "setids=1", "serverpermactive=false"},
        {"-logout"},
    };
    const std::regex code("[0-9]{6,}");
    for (const std::vector<std::string>& words : commands)
    {
        const SRun run = RunFontctl(words);
        EXPECT_EQ(1, run.status) << words[0] << ": " << run.out << run.err;
        EXPECT_NE(std::string::npos, run.err.find("Typewarden is not running; start it with "))
            << words[0] << ": " << run.out << run.err;
        std::istringstream lines(run.out + run.err);
        for (std::string line; std::getline(lines, line);)
        {
            if (std::regex_search(line, code))
            {
                EXPECT_NE(std::string::npos, line.find("::k")) << words[0] << ": " << line;
            }
        }
    }
}

TEST(FontctlProgramTest, AgentCommandsWithoutAndWithTheAgent)
{
    SRun run = RunFontctl({"-handshake", "-top"});
    EXPECT_EQ("An error occurred executing command: handshake\n\nError code: 'GIPCClient::kServiceUnavailable' "
              "(50335758)\nAn error occurred executing command: top\n\nError code: "
              "'GIPCClient::kServiceUnavailable' (50335758)\n",
              run.out);
    EXPECT_NE(std::string::npos, run.err.find("systemctl --user start typewarden.service"));
    EXPECT_EQ(1, run.status);

    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    if (!AgentTellsItsProductMode())
        GTEST_SKIP() << "this agent does not answer \"getProductMode\" yet";
    run = RunFontctl({"-handshake"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("<kvtree")) << run.out;
    EXPECT_EQ("", run.err);
    run = RunFontctl({"-getAgentProductMode", "-getSchemaVersion"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("Product mode = standalone\nDatabase schema version = 1011\n")) << run.out;
    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0, agent.WaitForExit());
}

// Without an agent to answer, a command fails at once instead of waiting
// the whole ping (15 s) for one to register: when nothing is registered,
// and when the registered agent was killed (its pid file names a dead
// process). Half the ping tells the two apart on a loaded machine.
TEST(FontctlProgramTest, WithoutAnAgentACommandFailsAtOnce)
{
    FontctlTestHome home;
    const auto failsAtOnce = [](const char* what) {
        // -getWorkgroups reads in this process, but lists the agent's libraries.
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{"-handshake"}, std::vector<std::string>{"-activateFonts", "ids=1"},
              std::vector<std::string>{"-getWorkgroups"}})
        {
            const auto start = std::chrono::steady_clock::now();
            const SRun run = RunFontctl(words);
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(1, run.status) << what << words[0] << run.out;
            EXPECT_NE(std::string::npos, (run.out + run.err).find("GIPCClient::kServiceUnavailable"))
                << what << words[0] << run.out << run.err;
            EXPECT_LT(took, std::chrono::milliseconds(7500)) << what << words[0];
            // And says what to do, whichever way the command reaches the agent.
            EXPECT_NE(std::string::npos, run.err.find("Typewarden is not running; start it with"))
                << what << words[0] << run.err;
        }
    };
    failsAtOnce("nothing registered: ");

    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    agent.Signal(SIGKILL);
    EXPECT_EQ(128 + SIGKILL, agent.WaitForExit());
    ASSERT_TRUE(MIPCConnectionFactory::sharedInstance().serviceIsRegistered(FcAgentProcess::AgentReceiverName()));
    MIPCConnectionFactory::sharedInstance().cleanupResources();
    failsAtOnce("a killed agent's registration: ");
}

// A request whose connection ended, or that found no receiver, is told by
// what the agent is when fontctl looks: running and listening, running with
// its receiver taken away (a stop), or ended.
TEST(FontctlProgramTest, ARequestThatLostTheAgentIsToldByWhatTheAgentIs)
{
    FontctlTestHome home;
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    const std::string name = FcAgentProcess::AgentReceiverName();
    TUInt16 port = 0;
    ASSERT_EQ(0u, GNameServer::GetSharedInstance().GetPortByKey(name, port));
    const auto said = [](TUInt32 code) { return GStartRefusal::DescribeEndedConnection(code); };
    const std::string stopping = "the agent is stopping and ";
    const std::string ended = "the agent ended before ";

    EXPECT_EQ(0u, said(GIPCSender::kReceiverDisconnected).find("the agent ended the connection before it took the "
                                                                "request: it serves a limited number"));
    EXPECT_EQ("the request did not reach the agent, which runs and listens; try again in a moment",
              said(GIPCSender::kReceiverNotAvailable));
    // Its name gone, as a stop takes it first.
    ASSERT_EQ(0u, GNameServer::GetSharedInstance().DeletePortByKey(name));
    for (const TUInt32 code : {GIPCSender::kReceiverDisconnected, GIPCSender::kSendDataFailed,
                               GIPCSender::kReceiverNotAvailable, GIPCSender::kConnectFailed})
        EXPECT_EQ(0u, said(code).find(stopping)) << code << ": " << said(code);
    ASSERT_EQ(0u, GNameServer::GetSharedInstance().SetPortKeyPair(name, port));
    EXPECT_EQ(0, RunFontctl({"-shutdown"}).status);
    EXPECT_EQ(0, agent.WaitForExit());
    for (const TUInt32 code : {GIPCSender::kReceiverDisconnected, GIPCSender::kReceiverNotAvailable})
        EXPECT_EQ(0u, said(code).find(ended)) << code << ": " << said(code);
    EXPECT_EQ("", said(GIPCClient::kServiceUnavailable));
}

// A fontctl that began while the agent stopped (its pid file still there,
// its name already gone) waits for the name no longer than the agent lives:
// once the agent has ended it says that none runs, not after its whole ping.
TEST(FontctlProgramTest, ACommandWaitingForAStoppingAgentEndsWithTheAgent)
{
    FontctlTestHome home;
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    ASSERT_TRUE(FmStopProcessBetweenWrites(agent.GetPid()));
    ASSERT_EQ(0u, GNameServer::GetSharedInstance().DeletePortByKey(FcAgentProcess::AgentReceiverName()));
    GFileSystemSpec nameServer;
    ASSERT_EQ(0u, GNameServer::GetSharedInstance().GetKeyValueDatabaseFileSpec(nameServer));
    MIPCConnectionFactory::sharedInstance().cleanupResources();

    // Its ping, once a look-up has found no name, watches the name-server
    // file's folder for the commit that would bring it.
    struct stat folder;
    ASSERT_EQ(0, ::stat(std::filesystem::path(nameServer.GetFullPath()).parent_path().c_str(), &folder));
    std::ostringstream watched;
    watched << " ino:" << std::hex << folder.st_ino << " ";
    const std::string said = FmTestMakeTempFolder("waiting");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (said + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (said + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t fontctl = SpawnFontctl({"-handshake"}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(fontctl, 0);
    const bool looking = EventuallyTrue(
        [&]
        {
            bool watching = false;
            FmForEachProcessEntry(fontctl, "fdinfo",
                                  [&](const std::string& fd)
                                  {
                                      watching = watching || FmReadProcessFile(fontctl, "fdinfo/" + fd)
                                                                     .find(watched.str()) != std::string::npos;
                                  });
            return watching;
        },
        10000);
    agent.Signal(SIGKILL);
    const auto killed = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_EQ(fontctl, ::waitpid(fontctl, &status, 0));
    const auto took = std::chrono::steady_clock::now() - killed;
    EXPECT_EQ(128 + SIGKILL, agent.WaitForExit());
    EXPECT_TRUE(looking) << "fontctl never waited for the agent's name";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
    const std::string err = Slurp(said + "/err");
    EXPECT_NE(std::string::npos, err.find("Typewarden is not running; start it with")) << err;
    EXPECT_LT(took, std::chrono::milliseconds(5000));
}

// A client that gave up on its ping tells an agent whose process runs (it
// did not answer: stopped, hung or too busy) from none: the first is named
// by its pid and its log, never advised to be started again.
TEST(FontctlProgramTest, AnAgentThatRunsButDidNotAnswerIsToldApartFromNone)
{
    FontctlTestHome home;
    EXPECT_EQ("", GStartRefusal::DescribeUnansweredAgent(GIPCClient::kServiceUnavailable));
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    const std::string sentence = GStartRefusal::Explain("fontctl", GIPCClient::kServiceUnavailable, false).sentence;
    EXPECT_EQ(0u, sentence.find("fontctl cannot start: Typewarden runs but did not answer in time")) << sentence;
    EXPECT_NE(std::string::npos, sentence.find("its pid is " + std::to_string(agent.GetPid()))) << sentence;
    EXPECT_EQ("", GStartRefusal::DescribeUnansweredAgent(GIPCClient::kReplyTimeout));
    EXPECT_EQ(0, RunFontctl({"-shutdown"}).status);
    EXPECT_EQ(0, agent.WaitForExit());
    EXPECT_EQ("", GStartRefusal::DescribeUnansweredAgent(GIPCClient::kServiceUnavailable));
}

// An agent stopped in the middle of its own write to the name-server file,
// or of its commit (here another process holding the write) holds every
// fontctl that starts no longer than a few seconds: it fails, naming the
// file and what holds it, and the next one once the write has ended is
// served.
TEST(FontctlProgramTest, ANameServerFileHeldByAnotherProcessStopsTheStartInWordsWithinSeconds)
{
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    const std::string file = FcAgentProcess::RuntimeFile(GNameServer::GetPreferredNameServerFileName());
    for (const FmSqliteWriteHolder::SWay& way : FmSqliteWriteHolder::kEveryWay)
    {
        SCOPED_TRACE(way.name);
        FmSqliteWriteHolder holder(file, way.held);
        ASSERT_TRUE(holder.Hold());
        const auto start = std::chrono::steady_clock::now();
        SRun run = RunFontctl({"-handshake"});
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(255, run.status) << run.out;
        EXPECT_NE(std::string::npos, run.err.find("fontctl cannot start: the name-server file " + file +
                                                  " is held by another process in the middle of a write"))
            << run.err;
        EXPECT_GE(took, std::chrono::milliseconds(2900));
        EXPECT_LT(took, std::chrono::milliseconds(20000));
        holder.Release();
        run = RunFontctl({"-handshake"});
        EXPECT_EQ(0, run.status) << run.out << run.err;
        EXPECT_EQ("", run.err);
    }
    const SRun run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0, agent.WaitForExit());
}

// Where fontctl's standard output goes for one run: a file (created), or
// /dev/full, or nowhere (closed).
enum class EStdout
{
    kFile,
    kDevFull,
    kClosed
};
SRun RunFontctlWithStdout(const std::vector<std::string>& words, EStdout to, const std::string& file = "")
{
    const std::string errPath = FmTestMakeTempFolder("stdout") + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (to == EStdout::kClosed)
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, to == EStdout::kFile ? file.c_str() : "/dev/full",
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    SRun run;
    const pid_t pid = SpawnFontctl(words, &actions);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = to == EStdout::kFile ? Slurp(file) : "";
    run.err = Slurp(errPath);
    return run;
}

// Output that cannot be written whole (a full disk, /dev/full, a closed
// stdout) fails the run with one line on stderr, whether the commands
// printed what they know by themselves or what the agent answered; the
// same run into a file with room gives status 0 and the whole output.
TEST(FontctlProgramTest, OutputThatCannotBeWrittenWholeFailsTheRunWithOneLine)
{
    FontctlTestHome home;
    const std::string folder = FmTestMakeTempFolder("out");
    const std::string whole = folder + "/help.txt";
    const SRun control = RunFontctlWithStdout({"-help"}, EStdout::kFile, whole);
    ASSERT_EQ(0, control.status) << control.err;
    EXPECT_EQ("", control.err);
    ASSERT_GT(control.out.size(), 8192u);
    EXPECT_NE(std::string::npos, control.out.find("\n-queryForFontData ")) << control.out;

    // A small disk with less room than the output: the file is cut.
    const std::string diskFolder = folder + "/disk";
    const ScopedMount disk = ScopedMount::SmallDisk(diskFolder, "64k");
    ASSERT_TRUE(disk.Mounted()) << "mounting a tmpfs needs root";
    const std::string filler = FillDisk(diskFolder);
    ASSERT_FALSE(filler.empty());
    struct stat filled;
    ASSERT_EQ(0, ::stat(filler.c_str(), &filled));
    ASSERT_EQ(0, ::truncate(filler.c_str(), filled.st_size - 4096));

    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    ASSERT_EQ(0, RunFontctl({"-createWorkgroup", "name=Kept"}).status);
    const std::string libraries = folder + "/libraries.xml";
    const SRun listed = RunFontctlWithStdout({"-getWorkgroups"}, EStdout::kFile, libraries);
    EXPECT_EQ(0, listed.status) << listed.err;
    EXPECT_NE(std::string::npos, listed.out.find("Kept")) << listed.out;

    struct
    {
        const char* what;
        std::vector<std::string> words;
        EStdout to;
        const char* reason;
    } const cases[] = {
        {"-help into /dev/full", {"-help"}, EStdout::kDevFull, "(No space left on device)"},
        {"-version into /dev/full", {"-version"}, EStdout::kDevFull, "(No space left on device)"},
        {"-getWorkgroups into /dev/full", {"-getWorkgroups"}, EStdout::kDevFull, "(No space left on device)"},
        {"-createWorkgroup into /dev/full", {"-createWorkgroup", "name=Lost Line"}, EStdout::kDevFull,
         "(No space left on device)"},
        {"-help into a full disk", {"-help"}, EStdout::kFile, "(No space left on device)"},
        {"-help with stdout closed", {"-help"}, EStdout::kClosed, "standard output is closed"},
        {"-getWorkgroups with stdout closed", {"-getWorkgroups"}, EStdout::kClosed, "standard output is closed"},
    };
    for (const auto& c : cases)
    {
        const SRun run = RunFontctlWithStdout(c.words, c.to, diskFolder + "/out.txt");
        EXPECT_EQ(1, run.status) << c.what << ": " << run.err;
        EXPECT_EQ(0u, run.err.find("fontctl: ")) << c.what << ": " << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.reason)) << c.what << ": " << run.err;
        EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << c.what << ": " << run.err;
        if (c.to == EStdout::kFile)
        {
            EXPECT_LT(run.out.size(), control.out.size()) << c.what;
            EXPECT_EQ(0u, control.out.find(run.out)) << c.what;
        }
    }
    EXPECT_EQ(0, RunFontctl({"-shutdown"}).status);
    EXPECT_EQ(0, agent.WaitForExit());
}

// Failures that the code alone would tell are said in words on stderr: a
// value no request can carry, no password, no font server, a query that is
// no XML (with libxml2's line), a result spec that is none, SQL that SQLite
// refused (with its own words).
TEST(FontctlProgramTest, FailuresThatWereABareCodeSayWhatWentWrong)
{
    FontctlTestHome home;
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    const std::string none;
    const std::string password = "not-a-real-one\n";
    const auto codeOf = [](const char* name) { return std::string(name) + " (" + std::to_string(GetErrorCodeForName(name)) + "): "; };
    const std::string folder = FmTestMakeTempFolder("words");
    const auto fileOf = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        return folder + "/" + name;
    };
    std::string randomBytes;
    for (unsigned i = 0; i < 512; ++i)
        randomBytes += static_cast<char>(1 + ((i * 2654435761u) >> 13) % 255);
    const std::string noise = fileOf("noise.xml", randomBytes);
    const std::string brokenSpec = fileOf("broken-spec.xml", "<result-spec-vector>\n<column-spec id=\"a\"\n");
    const std::string otherSpec = fileOf("other-spec.xml", "<columns/>");
    const struct
    {
        const char* what;
        std::vector<std::string> words;
        const std::string* input;
        std::vector<std::string> said;
    } cases[] = {
        {"a name that is not UTF-8", {"-createWorkgroup", "name=\xff\xfe Fonts"}, nullptr,
         {codeOf("GLibXMLSerializable::kInvalidTextContent") + "a value on the command line is not valid UTF-8 text"}},
        {"a login without a password", {"-login", "email=someone@example.com"}, &none,
         {"CoreErrorCodes::kInvalidParam (67108864): no password was read"}},
        {"a login without a font server", {"-login", "email=someone@example.com"}, &password,
         {codeOf("GTressoryServerFacade::kConnectionFailed") + "no font server could be reached"}},
        {"a query cut short", {"-queryForFontData", "xml=<query><oops"}, nullptr,
         {codeOf("GLibXML::kParseFailed") + "the query given as xml= is not well-formed XML: line 1: "}},
        {"a query file of random bytes", {"-queryForFontData", "file=" + noise}, nullptr,
         {codeOf("GLibXML::kParseFailed") + "the query in '" + noise + "' is not well-formed XML: line "}},
        {"a result spec cut short", {"-getWorkgroupDataByIDs", "workgroupIds=1", "result-spec-file=" + brokenSpec},
         nullptr,
         {codeOf("GResultSpecVectorXMLParser::kInvalidResultSpecContents") + "the result spec file '" + brokenSpec +
          "' cannot be used: it is not well-formed XML: line "}},
        {"XML that is no result spec", {"-getWorkgroupDataByIDs", "workgroupIds=1", "result-spec-file=" + otherSpec},
         nullptr,
         {codeOf("GResultSpecVectorXMLParser::kInvalidResultSpecContents") + "the result spec file '" + otherSpec +
          "' cannot be used: its root element is not <result-spec-vector>"}},
        {"SQL that SQLite refuses", {"-sql", "query=yes", "sql=SELEC nonsense"}, nullptr,
         {"CoreErrorCodes::kDatabaseError (", "): the SQL failed on the database /",
          ".db: near \"SELEC\": syntax error"}},
    };
    for (const auto& c : cases)
    {
        const SRun run = RunFontctl(c.words, c.input);
        EXPECT_EQ(1, run.status) << c.what;
        EXPECT_EQ(0u, run.err.find("Error: " + c.said.front())) << c.what << ": " << run.err;
        for (const std::string& part : c.said)
            EXPECT_NE(std::string::npos, run.err.find(part)) << c.what << ": " << run.err;
        // One line says it; the code is never all there is.
        EXPECT_EQ(1u, FontctlLinesWith(run.err, "Error: ")) << c.what << ": " << run.err;
    }
    EXPECT_EQ(0, RunFontctl({"-shutdown"}).status);
    EXPECT_EQ(0, agent.WaitForExit());
}

// A second agent of the user ends with status 3 and says which one runs.
TEST(FontctlProgramTest, ASecondAgentSaysWhichOneRuns)
{
    FontctlTestHome home;
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    const std::string err = FmTestMakeTempFolder("second") + "/err";
    const int status = std::system((std::string("'") + FM_TYPEWARDEN_PATH + "' -standalone 2>'" + err + "'").c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(3, WEXITSTATUS(status));
    EXPECT_EQ("Typewarden already runs for this user (pid " + std::to_string(agent.GetPid()) + "); this one ends.\n",
              Slurp(err));
    const SRun run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0, agent.WaitForExit());
}

// A program file replaced while its agent runs (a reinstall, a relink, an
// upgrade) leaves that agent reached and stopped, and a start of the new
// file says at once that an older one runs and how to restart it.
TEST(FontctlProgramTest, AnAgentWhoseProgramFileWasReplacedIsStillReachedAndStopped)
{
    FontctlTestHome home;
    // A program folder of links to the built files but for the agent's own
    // file, a copy that can be replaced.
    const std::filesystem::path folder = std::filesystem::canonical(FmTestMakeTempFolder("programs"));
    const std::filesystem::path built = std::filesystem::path(FM_TYPEWARDEN_PATH).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(built))
        if (entry.path().filename() != "Typewarden")
            std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    const std::string program = (folder / "Typewarden").string();
    std::filesystem::copy_file(FM_TYPEWARDEN_PATH, program);
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartServiceFrom(program));
    // As an installer and a linker do: the new file renamed over the old.
    std::filesystem::copy_file(FM_TYPEWARDEN_PATH, program + ".new");
    std::filesystem::rename(program + ".new", program);

    const SRun handshake = RunFontctl({"-handshake"});
    EXPECT_EQ(0, handshake.status) << handshake.err;
    // It still finds its helpers beside the file it was started from.
    SRun run;
    const std::string library = FontctlCreateLibrary("Upgraded", run);
    ASSERT_FALSE(library.empty()) << run.out << run.err;
    run = RunFontctl({"-addFonts", "paths=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                      "targetWorkgroupID=" + library});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    const std::string err = FmTestMakeTempFolder("second") + "/err";
    const int status = std::system(("'" + program + "' -standalone 2>'" + err + "'").c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(3, WEXITSTATUS(status));
    EXPECT_EQ("An older Typewarden already runs for this user (pid " + std::to_string(agent.GetPid()) +
                  "), started from " + program +
                  " before that file was replaced; to run the new one, stop it with \"fontctl -shutdown\" and "
                  "start Typewarden again. This one ends.\n",
              Slurp(err));
    const SRun shutdown = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, shutdown.status) << shutdown.err;
    EXPECT_EQ(0, agent.WaitForExit());
}

} // namespace
