// The real agent and the real fontctl in homes where a folder the agent
// writes is a file, mode 000 or another user's: an activation fontconfig
// could not see fails with the path and the reason and changes nothing; a
// log folder the agent cannot use is told once and stops no add. The agent
// runs without root's override of file modes, as a user's would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FcAgentProcess.h"
#include "FcFontctlRun.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "FontctlTestSupport.h"
#include "SfTestFonts.h"

namespace
{
enum EUnusable
{
    kUnusable_File,
    kUnusable_ModeZero,
    kUnusable_OtherUsers,
};

struct SUnusableCase
{
    const char* what;
    EUnusable how;
    // What the sentence gives as the reason.
    const char* reason;
};

const SUnusableCase kUnusableCases[] = {
    {"a file", kUnusable_File, "Not a directory"},
    {"mode 000", kUnusable_ModeZero, "Permission denied"},
    {"another user's folder", kUnusable_OtherUsers, "Permission denied"},
};

// Puts the unusable thing at folder; false when this user cannot make it
// (another user's folder needs root).
bool MakeUnusable(const std::string& folder, EUnusable how)
{
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
    switch (how)
    {
    case kUnusable_File:
        std::ofstream(folder) << "not a folder\n";
        return true;
    case kUnusable_ModeZero:
        return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 0) == 0;
    case kUnusable_OtherUsers:
    {
        const struct passwd* nobody = ::getpwnam("nobody");
        return ::geteuid() == 0 && nobody != nullptr && ::mkdir(folder.c_str(), 0755) == 0 &&
               ::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
    }
    }
    return false;
}

// Gives the folder back to the test, so that the sandbox can be removed.
void MakeUsableAgain(const std::string& folder)
{
    (void)::chown(folder.c_str(), ::geteuid(), ::getegid());
    (void)::chmod(folder.c_str(), 0700);
}

// The unusable thing at folder, then the agent started as a user would run
// it, its standard error into agentErr; false (a failure added) when
// either cannot be had.
bool StartAgentBeside(const std::string& folder, const SUnusableCase& c, const std::string& agentErr,
                      FcAgentProcess& agent)
{
    if (!MakeUnusable(folder, c.how))
    {
        ADD_FAILURE() << "cannot make " << c.what << " here" << (::geteuid() != 0 ? " (needs root)" : "");
        MakeUsableAgain(folder);
        return false;
    }
    agent.SendStderrTo(agentErr);
    const bool started = agent.StartServiceAsItsOwner();
    EXPECT_TRUE(started) << "the agent did not start";
    if (!started)
        MakeUsableAgain(folder);
    return started;
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the agents of the home logged.
std::string AgentLogText()
{
    std::string text;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(Env("XDG_STATE_HOME") + "/corvanta/logs", error), end;
         !error && it != end; it.increment(error))
        if (it->path().filename() == "Typewarden.log")
            text += ReadText(it->path().string());
    return text;
}

size_t LinesWith(const std::string& text, const std::string& part)
{
    size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos)
            ++count;
    return count;
}

// The ids of the reply's "fontIDs", comma-separated.
std::string AddedIDs(const std::string& out)
{
    std::string ids;
    const size_t reply = out.find("<kv key=\"fontIDs\">");
    if (reply == std::string::npos)
        return ids;
    const std::string rest = out.substr(reply, out.find("</kv>", reply) - reply);
    const std::regex id("<integer>([0-9]+)</integer>");
    for (std::sregex_iterator it(rest.begin(), rest.end(), id), end; it != end; ++it)
        ids += (ids.empty() ? "" : ",") + (*it)[1].str();
    return ids;
}

// DejaVu's outlines under a name no system font has, so that no system
// face stands in the way of its activation.
std::string FontOfItsOwn(const std::string& folder)
{
    const std::string path = folder + "/Unseen Sans.ttf";
    SfWriteFile(path, SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"),
                                      {{1, U"Unseen Sans"}, {16, U"Unseen Sans"}, {4, U"Unseen Sans Book"},
                                       {6, U"UnseenSans-Book"}}));
    return path;
}

// A new library with the font added in place; its face ids.
std::string AddToNewLibrary(const std::string& font)
{
    SRun run = RunFontctl({"-createWorkgroup", "name=Unseen"});
    std::smatch match;
    if (!std::regex_match(run.out, match, std::regex("WorkgroupId = ([0-9]+)\n")))
        return std::string();
    run = RunFontctl({"-addFonts", "paths=" + font, "targetWorkgroupID=" + match[1].str(), "location=leftinplace"});
    return run.status == 0 ? AddedIDs(run.out) : std::string();
}

// The symbolic links below the folder.
std::vector<std::string> LinksBelow(const std::string& folder)
{
    std::vector<std::string> links;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_symlink())
            links.push_back(it->path().string());
    return links;
}
// Runs body once per case of kUnusableCases, each in a home of its own
// whose folder (folderIn gives it) is made unusable, with an agent started
// beside it that writes its standard error into the file body is given.
template <typename FolderIn, typename Body>
void ForEachUnusableFolder(FolderIn folderIn, Body body)
{
    for (const SUnusableCase& c : kUnusableCases)
    {
        SCOPED_TRACE(c.what);
        FontctlTestHome home;
        const std::string folder = folderIn();
        const std::string agentErr = FmTestMakeTempFolder("agent") + "/stderr";
        {
            FcAgentProcess agent;
            if (!StartAgentBeside(folder, c, agentErr, agent))
                continue;
            body(c, folder, agentErr, agent);
        }
        MakeUsableAgain(folder);
    }
}
}  // namespace

// conf.d a file, mode 000 or another user's: the agent says at its start
// that activated fonts cannot be seen, an activation fails with the file's
// path and the reason on stderr, and no record or link is left.
TEST(FontctlUnusableFoldersTest, AnActivationFontconfigCannotSeeFailsWithWordsAndChangesNothing)
{
    ForEachUnusableFolder(
        [] { return Env("XDG_CONFIG_HOME") + "/fontconfig/conf.d"; },
        [](const SUnusableCase& c, const std::string& confD, const std::string& agentErr, FcAgentProcess& agent)
        {
            // The start says so, once, naming the folder.
            EXPECT_TRUE(EventuallyTrue([&] { return LinesWith(ReadText(agentErr), confD) > 0; }, 20000));
            EXPECT_EQ(1u, LinesWith(ReadText(agentErr), confD)) << ReadText(agentErr);
            EXPECT_TRUE(EventuallyTrue(
                [] { return AgentLogText().find("Applications cannot see activated fonts: ") != std::string::npos; },
                20000))
                << AgentLogText();

            const std::string ids = AddToNewLibrary(FontOfItsOwn(FmTestMakeTempFolder("fonts")));
            ASSERT_TRUE(std::regex_match(ids, std::regex("[0-9]+"))) << ids;
            const SRun run = RunFontctlAsItsOwner({"-activateFonts", "ids=" + ids, "mode=permanent"});
            EXPECT_EQ(1, run.status) << run.out;
            const std::string fragment = confD + "/50-corvanta-";
            EXPECT_NE(std::string::npos, run.err.find("Error: GFontActivationManager::kOSActivationError")) << run.err;
            EXPECT_NE(std::string::npos, run.err.find(fragment)) << run.err;
            EXPECT_NE(std::string::npos, run.err.find(confD + ": " + c.reason)) << run.err;

            const SRun rows = RunFontctl(
                {"-sql", "query=true", "sql=SELECT count(*) AS n FROM FontActivation WHERE face_id = " + ids});
            EXPECT_NE(std::string::npos, rows.out.find("<column name=\"n\">0</column>")) << rows.out;
            const std::vector<std::string> links = LinksBelow(Env("XDG_DATA_HOME") + "/corvanta");
            EXPECT_TRUE(links.empty()) << links.front();

            EXPECT_EQ(0, RunFontctl({"-shutdown"}).status);
            EXPECT_EQ(0, agent.WaitForExit());
        });
}

// The log folder a file, mode 000 or another user's: the agent starts, says
// once where it cannot log, and an add into the vault works.
TEST(FontctlUnusableFoldersTest, AnAddWorksWhenTheLogFolderCannotBeUsed)
{
    ForEachUnusableFolder(
        [] { return Env("XDG_STATE_HOME") + "/corvanta/logs"; },
        [](const SUnusableCase&, const std::string& logs, const std::string& agentErr, FcAgentProcess& agent)
        {
            const SRun workgroup = RunFontctlAsItsOwner({"-createWorkgroup", "name=Logless"});
            std::smatch match;
            ASSERT_TRUE(std::regex_match(workgroup.out, match, std::regex("WorkgroupId = ([0-9]+)\n")))
                << workgroup.out << workgroup.err;
            const SRun add = RunFontctlAsItsOwner({"-addFonts", "paths=" + FontOfItsOwn(FmTestMakeTempFolder("fonts")),
                                                   "targetWorkgroupID=" + match[1].str()});
            EXPECT_EQ(0, add.status) << add.out << add.err;
            EXPECT_TRUE(std::regex_match(AddedIDs(add.out), std::regex("[0-9]+"))) << add.out;

            EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
            EXPECT_EQ(0, agent.WaitForExit());
            // Told once, with the folder.
            EXPECT_EQ(1u, LinesWith(ReadText(agentErr), logs)) << ReadText(agentErr);
            EXPECT_EQ(1u, LinesWith(ReadText(agentErr), "without a log")) << ReadText(agentErr);
        });
}
