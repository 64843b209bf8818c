// The real agent and the real fontctl in homes where a folder the agent
// writes is a file, mode 000, another user's, a dangling link, on a
// read-only mount or on a disk that fills: an activation fontconfig could
// not see fails with the path and the reason and changes nothing; a start
// that cannot rewrite the fontconfig file records no face active that
// fontconfig cannot list, after a clean stop or a kill alike; a log
// folder the agent cannot use, and auto-activation going off, are told
// once in words and stop nothing else. The agent runs without root's
// override of file modes, as a user's would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FcAgentProcess.h"
#include "FcFontctlRun.h"
#include "FmScopedEnv.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "FmSmallDisk.h"
#include "FontctlTestSupport.h"
#include "SfTestFonts.h"
#include "GOrchidraConfig.h"
#include "FcWithoutFileOverride.h"

namespace
{
enum EUnusable
{
    kUnusable_File,
    kUnusable_ModeZero,
    kUnusable_ReadOnlyMount,
};

struct SUnusableCase
{
    const char* what;
    EUnusable how;
    // What the sentence gives as the reason.
    const char* reason;
};

// Another user's folder there stops the start itself, named (the
// first-start tests hold that).
const SUnusableCase kUnusableCases[] = {
    {"a file", kUnusable_File, "Not a directory"},
    {"mode 000", kUnusable_ModeZero, "Permission denied"},
};

// Puts the unusable thing at folder; false when this user cannot make it
// (a mount needs root).
bool MakeUnusable(const std::string& folder, EUnusable how)
{
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
    const bool root = ::geteuid() == 0;
    switch (how)
    {
    case kUnusable_File:
        std::ofstream(folder) << "not a folder\n";
        return true;
    case kUnusable_ModeZero:
        return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 0) == 0;
    case kUnusable_ReadOnlyMount:
        std::filesystem::create_directories(folder);
        return root && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
               ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    return false;
}

// Gives the folder back to the test, so that the sandbox can be removed.
void MakeUsableAgain(const std::string& folder)
{
    (void)::umount2(folder.c_str(), MNT_DETACH | UMOUNT_NOFOLLOW);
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
std::string FontOfItsOwn(const std::string& folder, const std::u32string& family = U"Unseen Sans")
{
    std::u32string postScript;
    for (const char32_t c : family)
        if (c != U' ')
            postScript += c;
    const std::string path = folder + "/" + std::string(family.begin(), family.end()) + ".ttf";
    SfWriteFile(path, SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"),
                                      {{1, family}, {16, family}, {4, family + U" Book"}, {6, postScript + U"-Book"}}));
    return path;
}

// A new library with the font added in place; its face ids.
std::string AddToNewLibrary(const std::string& font, const std::string& library = "Unseen")
{
    SRun run = RunFontctl({"-createWorkgroup", "name=" + library});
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
// The font files a fontconfig client started now lists, resolved.
std::set<std::string> FontconfigFiles()
{
    std::set<std::string> files;
    const SRun run = RunFontctlProgram({"/usr/bin/fc-list", "-f", "%{file}\n"}, nullptr);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
    {
        std::error_code error;
        const std::filesystem::path real = std::filesystem::canonical(line, error);
        files.insert(error ? line : real.string());
    }
    return files;
}

bool FontconfigLists(const std::string& font)
{
    return FontconfigFiles().count(std::filesystem::canonical(font).string()) != 0;
}

// The agent's fontconfig file in conf.d, as the first start wrote it.
std::string FragmentIn(const std::string& confD)
{
    for (const std::string& name : FmTestFolderNames(confD))
        if (name.rfind("50-corvanta-", 0) == 0 && name.size() > 12 &&
            name.compare(name.size() - 12, 12, "-active.conf") == 0)
            return confD + "/" + name;
    return std::string();
}

// A fontconfig set-up of its own for FONTCONFIG_FILE, which reads none of
// the system's nor the default conf.d: DejaVu, the home's cache folder and
// what include adds.
std::string SetUpOfItsOwn(const std::string& include)
{
    const std::string setup = FmTestMakeTempFolder("fontconfig") + "/fonts.conf";
    std::ofstream(setup) << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                            "<cachedir>"
                         << Env("XDG_CACHE_HOME") << "/fontconfig</cachedir>\n"
                         << include << "</fontconfig>\n";
    return setup;
}

// A first start of the agent in the home, stopped again: the folders and
// files of an established home.
void EstablishHome()
{
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartServiceAsItsOwner());
    EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
    EXPECT_EQ(0, agent.WaitForExit());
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
            // The start says so, once, naming the folder. fontconfig itself
            // may name it too, on its own line, whenever the agent loads a
            // configuration that includes it.
            const std::string told = "Applications cannot see activated fonts: the fontconfig file " + confD;
            EXPECT_TRUE(EventuallyTrue([&] { return FontctlLinesWith(ReadText(agentErr), told) > 0; }, 20000));
            EXPECT_EQ(1u, FontctlLinesWith(ReadText(agentErr), told)) << ReadText(agentErr);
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

// The active folder a file, a FIFO or a dangling link in an established
// home: the start says once why activating fonts may fail, naming the
// folder, and a later activation fails with that sentence on stderr and
// leaves no record.
TEST(FontctlUnusableFoldersTest, AnActivationWhileTheActiveFolderIsUnusableSaysWhatTheStartSaid)
{
    enum class EOdd
    {
        kFile,
        kFifo,
        kDanglingLink,
    };
    struct SCase
    {
        const char* what;
        EOdd odd;
        const char* below;  // the folder of active/ made odd, "" for active/ itself
    };
    const SCase cases[] = {{"a file", EOdd::kFile, ""},
                           {"a FIFO", EOdd::kFifo, ""},
                           {"a dangling link", EOdd::kDanglingLink, ""},
                           {"permanent/ a file", EOdd::kFile, "/permanent"}};
    for (const auto& [what, odd, below] : cases)
    {
        SCOPED_TRACE(what);
        FontctlTestHome home;
        EstablishHome();
        const std::string active = Env("XDG_DATA_HOME") + "/corvanta/Tressory Lumera/active" + below;
        ASSERT_TRUE(std::filesystem::is_directory(active)) << active;
        std::filesystem::remove_all(active);
        if (odd == EOdd::kFile)
            std::ofstream(active) << "not a folder\n";
        else if (odd == EOdd::kFifo)
            ASSERT_EQ(0, ::mkfifo(active.c_str(), 0600));
        else
            ASSERT_EQ(0, ::symlink((FmTestMakeTempFolder("gone") + "/nothing").c_str(), active.c_str()));

        const std::string agentErr = FmTestMakeTempFolder("agent") + "/stderr";
        FcAgentProcess agent;
        agent.SendStderrTo(agentErr);
        ASSERT_TRUE(agent.StartServiceAsItsOwner());
        const std::string opening = "Activating fonts may fail: the font registry could not start (" + active;
        ASSERT_TRUE(EventuallyTrue([&] { return FontctlLinesWith(ReadText(agentErr), opening) > 0; }, 20000))
            << ReadText(agentErr);
        const std::string told = ReadText(agentErr);
        EXPECT_EQ(1u, FontctlLinesWith(told, opening)) << told;
        const size_t from = told.find(opening);
        const std::string sentence = told.substr(from, told.find('\n', from) - from);

        const std::string ids = AddToNewLibrary(FontOfItsOwn(FmTestMakeTempFolder("fonts")));
        ASSERT_TRUE(std::regex_match(ids, std::regex("[0-9]+"))) << ids;
        const SRun run = RunFontctlAsItsOwner({"-activateFonts", "ids=" + ids, "mode=permanent"});
        EXPECT_EQ(1, run.status) << run.out;
        EXPECT_EQ(1u, FontctlLinesWith(run.err, sentence)) << run.err;
        const SRun rows = RunFontctl(
            {"-sql", "query=true", "sql=SELECT count(*) AS n FROM FontActivation WHERE face_id = " + ids});
        EXPECT_NE(std::string::npos, rows.out.find("<column name=\"n\">0</column>")) << rows.out;

        EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
        EXPECT_EQ(0, agent.WaitForExit());
        // The start said it once, and the agent said nothing more of it.
        EXPECT_EQ(1u, FontctlLinesWith(ReadText(agentErr), opening)) << ReadText(agentErr);
    }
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
            EXPECT_EQ(1u, FontctlLinesWith(ReadText(agentErr), logs)) << ReadText(agentErr);
            EXPECT_EQ(1u, FontctlLinesWith(ReadText(agentErr), "without a log")) << ReadText(agentErr);
        });
}

// The disk of conf.d fills while one face is active: a first temporary
// activation, whose folder the fontconfig file must then list, fails in
// words naming the file and the full disk, leaves no link or record, and
// what fontconfig lists stays; once space is freed, the same activation
// works.
TEST(FontctlUnusableFoldersTest, AnActivationOnADiskThatFilledFailsInWordsAndWorksOnceThereIsSpace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";
    FontctlTestHome home;
    const std::string confD = Env("XDG_CONFIG_HOME") + "/fontconfig/conf.d";
    const ScopedMount disk = ScopedMount::SmallDisk(confD);
    ASSERT_TRUE(disk.Mounted());
    const std::string agentErr = FmTestMakeTempFolder("agent") + "/stderr";
    FcAgentProcess agent;
    agent.SendStderrTo(agentErr);
    ASSERT_TRUE(agent.StartServiceAsItsOwner());
    const std::string fonts = FmTestMakeTempFolder("fonts");
    const std::string before = FontOfItsOwn(fonts, U"Unseen Before");
    const std::string during = FontOfItsOwn(fonts, U"Unseen During");
    const std::string activeID = AddToNewLibrary(before, "Before");
    const std::string newID = AddToNewLibrary(during, "During");
    ASSERT_TRUE(std::regex_match(activeID, std::regex("[0-9]+"))) << activeID;
    ASSERT_TRUE(std::regex_match(newID, std::regex("[0-9]+"))) << newID;
    ASSERT_EQ(0, RunFontctlAsItsOwner({"-activateFonts", "ids=" + activeID, "mode=permanent"}).status);
    ASSERT_TRUE(FontconfigLists(before));
    const std::string fragment = FragmentIn(confD);
    ASSERT_FALSE(fragment.empty());
    const std::set<std::string> listedBefore = FontconfigFiles();

    const std::string filler = FillDisk(confD);
    ASSERT_FALSE(filler.empty());
    const SRun refused = RunFontctlAsItsOwner({"-activateFonts", "ids=" + newID, "mode=temporary"});
    EXPECT_EQ(1, refused.status) << refused.out;
    EXPECT_NE(std::string::npos, refused.err.find("Error: GFontActivationManager::kOSActivationError")) << refused.err;
    EXPECT_NE(std::string::npos, refused.err.find(fragment + " cannot be written (No space left on device)"))
        << refused.err;
    EXPECT_TRUE(LinksBelow(Env("XDG_DATA_HOME") + "/corvanta").size() == 1u);
    const SRun rows =
        RunFontctl({"-sql", "query=true", "sql=SELECT count(*) AS n FROM FontActivation WHERE face_id = " + newID});
    EXPECT_NE(std::string::npos, rows.out.find("<column name=\"n\">0</column>")) << rows.out;
    EXPECT_EQ(listedBefore, FontconfigFiles());
    // Not "reason unknown" at the next one either.
    const SRun again = RunFontctlAsItsOwner({"-activateFonts", "ids=" + newID, "mode=temporary"});
    EXPECT_EQ(1, again.status);
    EXPECT_NE(std::string::npos, again.err.find("(No space left on device)")) << again.err;

    ASSERT_EQ(0, ::unlink(filler.c_str()));
    const SRun works = RunFontctlAsItsOwner({"-activateFonts", "ids=" + newID, "mode=temporary"});
    EXPECT_EQ(0, works.status) << works.out << works.err;
    EXPECT_TRUE(FontconfigLists(during));
    EXPECT_TRUE(FontconfigLists(before));

    EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
    EXPECT_EQ(0, agent.WaitForExit());
}

// What may stand in the way of the fontconfig file in an established home,
// each said in words at the activation it refuses, no link left.
TEST(FontctlUnusableFoldersTest, EveryConfDProblemIsRefusedWithItsReason)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the mounts need root";
    enum EProblem
    {
        kDanglingLink,
        kFragmentAFolder,
        kReadOnlyMount,
        kFullDisk,
    };
    struct SCase
    {
        const char* what;
        EProblem problem;
    };
    const SCase cases[] = {
        {"conf.d a dangling link", kDanglingLink},
        {"the fontconfig file a folder", kFragmentAFolder},
        {"conf.d on a read-only mount", kReadOnlyMount},
        {"conf.d on a full disk", kFullDisk},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        FontctlTestHome home;
        const std::string confD = Env("XDG_CONFIG_HOME") + "/fontconfig/conf.d";
        EstablishHome();
        const std::string fragment = FragmentIn(confD);
        ASSERT_FALSE(fragment.empty());
        std::optional<ScopedMount> mount;
        std::string reason;
        switch (c.problem)
        {
        case kDanglingLink:
            std::filesystem::remove_all(confD);
            std::filesystem::create_directory_symlink(confD + "-gone", confD);
            reason = confD + ": a link to " + confD + "-gone, which is missing";
            break;
        case kFragmentAFolder:
            std::filesystem::remove(fragment);
            std::filesystem::create_directory(fragment);
            reason = "Is a directory";
            break;
        case kReadOnlyMount:
            std::filesystem::remove(fragment);
            ASSERT_TRUE(MakeUnusable(confD, kUnusable_ReadOnlyMount));
            reason = confD + ": Read-only file system";
            break;
        case kFullDisk:
            std::filesystem::remove(fragment);
            mount.emplace(ScopedMount::SmallDisk(confD));
            ASSERT_FALSE(FillDisk(confD).empty());
            reason = "No space left on device";
            break;
        }
        ASSERT_TRUE(!mount || mount->Mounted());
        const std::string agentErr = FmTestMakeTempFolder("agent") + "/stderr";
        FcAgentProcess agent;
        agent.SendStderrTo(agentErr);
        ASSERT_TRUE(agent.StartServiceAsItsOwner());
        const std::string ids =
            AddToNewLibrary(FontOfItsOwn(FmTestMakeTempFolder("fonts")), std::string("Unseen ") + c.what);
        ASSERT_TRUE(std::regex_match(ids, std::regex("[0-9]+"))) << ids;
        const SRun run = RunFontctlAsItsOwner({"-activateFonts", "ids=" + ids, "mode=temporary"});
        EXPECT_EQ(1, run.status) << run.out;
        EXPECT_NE(std::string::npos, run.err.find(fragment + " cannot be written (" + reason + ")")) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("reason unknown")) << run.err;
        EXPECT_NE(std::string::npos, ReadText(agentErr).find("(" + reason + ")")) << ReadText(agentErr);
        EXPECT_TRUE(LinksBelow(Env("XDG_DATA_HOME") + "/corvanta").empty());
        EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
        EXPECT_EQ(0, agent.WaitForExit());
        if (c.problem == kDanglingLink)
            std::filesystem::remove(confD);
        if (c.problem == kReadOnlyMount)
            MakeUsableAgain(confD);
    }
}

// The settings, data and state folders of the agent links to folders of
// the user's elsewhere in the home, as a dotfile manager makes them: the
// fontconfig file still goes where fontconfig reads it, and a face the
// activation answers as active is listed by a fontconfig client started
// after it, as an application would be.
TEST(FontctlUnusableFoldersTest, LinkedSettingsDataAndStateFoldersKeepEveryActivationListed)
{
    struct SLayout
    {
        const char* what;
        std::vector<const char*> linked;  // the XDG folders whose corvanta folder is a link
    };
    const SLayout layouts[] = {
        {"the settings folder a link", {"XDG_CONFIG_HOME"}},
        {"the data folder a link", {"XDG_DATA_HOME"}},
        {"the state folder a link", {"XDG_STATE_HOME"}},
        {"all three links", {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}},
    };
    for (const SLayout& layout : layouts)
    {
        SCOPED_TRACE(layout.what);
        FontctlTestHome home;
        const std::string dotfiles = Env("HOME") + "/dotfiles";
        for (const char* base : layout.linked)
        {
            const std::string target = dotfiles + "/" + base + "/corvanta";
            std::filesystem::create_directories(target);
            ASSERT_EQ(0, ::chmod(target.c_str(), 0700));
            std::filesystem::create_directories(Env(base));
            std::filesystem::create_directory_symlink(target, Env(base) + "/corvanta");
        }
        FcAgentProcess agent;
        ASSERT_TRUE(agent.StartServiceAsItsOwner());
        const std::string font = FontOfItsOwn(FmTestMakeTempFolder("fonts"), U"Unseen Linked");
        const std::string ids = AddToNewLibrary(font, "Linked");
        ASSERT_TRUE(std::regex_match(ids, std::regex("[0-9]+"))) << ids;
        const SRun run = RunFontctlAsItsOwner({"-activateFonts", "ids=" + ids, "mode=permanent"});
        EXPECT_EQ(0, run.status) << run.out << run.err;
        EXPECT_TRUE(FontconfigLists(font)) << font;
        EXPECT_FALSE(FragmentIn(Env("XDG_CONFIG_HOME") + "/fontconfig/conf.d").empty());
        // Nothing beside the links' targets, where fontconfig never looks.
        EXPECT_FALSE(std::filesystem::exists(dotfiles + "/XDG_CONFIG_HOME/fontconfig"));
        EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
        EXPECT_EQ(0, agent.WaitForExit());
    }
}

// fontconfig set up (through FONTCONFIG_FILE, as the user's applications
// have it, or through the user's own fonts.conf) to read fragments of a
// conf.d of the user's elsewhere in the home, of another user's, or none:
// where it reads one of the user's own and not the default one, the
// fragment goes there, a face the activation answers as active is listed by
// a fontconfig client started after it, and its deactivation takes the face
// away again; an established home whose default conf.d fontconfig still
// reads keeps its fragment there. With no folder of the user's read, the
// start comes up, and an activation, which no application could see, fails
// with a sentence naming the default folder and FONTCONFIG_FILE's file, and
// records and links nothing.
TEST(FontctlUnusableFoldersTest, AnActivationGoesWhereTheUsersFontconfigReadsOrFailsInWords)
{
    enum class EConfD
    {
        kNone,
        kUsers,
        kAnotherUsers,
    };
    struct SSetUp
    {
        const char* what;
        EConfD confD;
        // A home whose first start, with the system's set-up, wrote the
        // fragment into the default conf.d.
        bool established;
        // The user's fonts.conf names the conf.d, in the system's set-up
        // (which reads the default one too); else FONTCONFIG_FILE's own
        // set-up, which reads no default.
        bool inUsersFontsConf;
    };
    const SSetUp setUps[] = {
        {"FONTCONFIG_FILE's set-up without a conf.d", EConfD::kNone, false, false},
        {"FONTCONFIG_FILE's set-up with another user's conf.d", EConfD::kAnotherUsers, false, false},
        {"FONTCONFIG_FILE's set-up with a conf.d of the user's", EConfD::kUsers, false, false},
        {"FONTCONFIG_FILE's set-up with a conf.d of the user's, an established home", EConfD::kUsers, true, false},
        {"the user's fonts.conf with a conf.d of the user's, an established home", EConfD::kUsers, true, true},
        {"the user's fonts.conf with a conf.d of the user's, a fresh home", EConfD::kUsers, false, true},
    };
    const uid_t kStranger = 4242;
    for (const SSetUp& setUp : setUps)
    {
        SCOPED_TRACE(setUp.what);
        FmScopedEnv environment("FONTCONFIG_FILE");
        FontctlTestHome home;
        if (setUp.established)
            EstablishHome();
        const std::string confD = Env("XDG_CONFIG_HOME") + "/fontconfig/conf.d";
        const std::string ownConfD = Env("HOME") + "/dotfiles/fontconfig/conf.d";
        std::string include;
        if (setUp.confD != EConfD::kNone)
        {
            std::filesystem::create_directories(ownConfD);
            if (setUp.confD == EConfD::kAnotherUsers)
            {
                ASSERT_EQ(0, ::chown(ownConfD.c_str(), kStranger, kStranger));
            }
            include = "<include ignore_missing=\"yes\">" + ownConfD + "</include>\n";
        }
        std::string setup;
        if (setUp.inUsersFontsConf)
        {
            setup = Env("XDG_CONFIG_HOME") + "/fontconfig/fonts.conf";
            std::filesystem::create_directories(Env("XDG_CONFIG_HOME") + "/fontconfig");
            std::ofstream(setup) << "<?xml version=\"1.0\"?>\n<fontconfig>\n" << include << "</fontconfig>\n";
        }
        else
        {
            setup = SetUpOfItsOwn(include);
            environment.Set(setup);
        }
        FcAgentProcess agent;
        ASSERT_TRUE(agent.StartServiceAsItsOwner());
        const std::string font = FontOfItsOwn(FmTestMakeTempFolder("fonts"), U"Unseen Unread");
        const std::string ids = AddToNewLibrary(font, "Unread");
        ASSERT_TRUE(std::regex_match(ids, std::regex("[0-9]+"))) << ids;
        const SRun run = RunFontctlAsItsOwner({"-activateFonts", "ids=" + ids, "mode=permanent"});
        if (setUp.confD == EConfD::kUsers)
        {
            EXPECT_EQ(0, run.status) << run.out << run.err;
            EXPECT_TRUE(FontconfigLists(font)) << font;
            // Where the fontconfig file is: the default conf.d while
            // fontconfig reads it, else the user's own.
            EXPECT_EQ(setUp.inUsersFontsConf, FragmentIn(ownConfD).empty());
            if (setUp.inUsersFontsConf)
            {
                EXPECT_FALSE(FragmentIn(confD).empty());
            }
            else if (!setUp.established)
            {
                // Made to ask fontconfig whether it reads it, and gone again.
                EXPECT_FALSE(std::filesystem::exists(confD));
            }
            const SRun off = RunFontctlAsItsOwner({"-deactivateFonts", "ids=" + ids});
            EXPECT_EQ(0, off.status) << off.out << off.err;
            EXPECT_FALSE(FontconfigLists(font)) << font;
        }
        else
        {
            EXPECT_EQ(1, run.status) << run.out;
            EXPECT_NE(std::string::npos, run.err.find("does not read " + confD)) << run.err;
            EXPECT_NE(std::string::npos, run.err.find(setup)) << run.err;
            EXPECT_TRUE(FragmentIn(ownConfD).empty());
            const SRun rows = RunFontctl(
                {"-sql", "query=true", "sql=SELECT count(*) AS n FROM FontActivation WHERE face_id = " + ids});
            EXPECT_NE(std::string::npos, rows.out.find("<column name=\"n\">0</column>")) << rows.out;
        }
        EXPECT_TRUE(LinksBelow(Env("XDG_DATA_HOME") + "/corvanta").empty());
        EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
        EXPECT_EQ(0, agent.WaitForExit());
        (void)::chown(ownConfD.c_str(), ::geteuid(), ::getegid());
    }
}

// The user's set-up changes between two starts: first FONTCONFIG_FILE's,
// which reads a conf.d of the user's and not the default, then the system's
// with the user's fonts.conf, which reads the default, that conf.d, another
// of the user's holding a file of the fragment's name that the user wrote,
// and a link to the default conf.d. The second start's fragment is in the
// default conf.d alone: the one the first left goes, fontconfig reads the
// fragment once (not once more through the link) and lists the activation
// once, and the user's file stays byte for byte.
TEST(FontctlUnusableFoldersTest, AFragmentAnEarlierSetUpReadGoesAndAUsersFileOfItsNameStays)
{
    FontctlTestHome home;
    const std::string confD = Env("XDG_CONFIG_HOME") + "/fontconfig/conf.d";
    const std::string ownConfD = Env("HOME") + "/dotfiles/fontconfig/conf.d";
    const std::string usersConfD = Env("HOME") + "/more-fontconfig/conf.d";
    const std::string linkToConfD = Env("HOME") + "/conf.d-link";
    std::filesystem::create_directories(ownConfD);
    std::filesystem::create_directories(usersConfD);
    const std::string font = FontOfItsOwn(FmTestMakeTempFolder("fonts"), U"Unseen Moved");
    std::string fragmentName;
    std::string ids;
    {
        FmScopedEnv environment("FONTCONFIG_FILE");
        environment.Set(SetUpOfItsOwn("<include ignore_missing=\"yes\">" + ownConfD + "</include>\n"));
        FcAgentProcess agent;
        ASSERT_TRUE(agent.StartServiceAsItsOwner());
        ids = AddToNewLibrary(font, "Moved");
        ASSERT_TRUE(std::regex_match(ids, std::regex("[0-9]+"))) << ids;
        const SRun run = RunFontctlAsItsOwner({"-activateFonts", "ids=" + ids, "mode=permanent"});
        EXPECT_EQ(0, run.status) << run.out << run.err;
        EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
        EXPECT_EQ(0, agent.WaitForExit());
        const std::string fragment = FragmentIn(ownConfD);
        ASSERT_FALSE(fragment.empty());
        fragmentName = std::filesystem::path(fragment).filename().string();
    }
    // The agent's own form, but listing a folder of the user's.
    const std::string usersFile = usersConfD + "/" + fragmentName;
    const std::string usersBytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                   "<!-- Written by the font manager's agent at each start: the fonts it activates. -->\n"
                                   "<fontconfig>\n  <dir>" +
                                   Env("HOME") + "/my-fonts</dir>\n</fontconfig>\n";
    std::ofstream(usersFile, std::ios::binary) << usersBytes;
    std::filesystem::create_directories(confD);
    std::filesystem::create_directory_symlink(confD, linkToConfD);
    std::ofstream(Env("XDG_CONFIG_HOME") + "/fontconfig/fonts.conf")
        << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
        << "<include ignore_missing=\"yes\">" << ownConfD << "</include>\n"
        << "<include ignore_missing=\"yes\">" << usersConfD << "</include>\n"
        << "<include ignore_missing=\"yes\">" << linkToConfD << "</include>\n</fontconfig>\n";

    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartServiceAsItsOwner());
    // Answered once the registry has started.
    const SRun again = RunFontctlAsItsOwner({"-activateFonts", "ids=" + ids, "mode=permanent"});
    EXPECT_EQ(0, again.status) << again.out << again.err;
    EXPECT_EQ(confD + "/" + fragmentName, FragmentIn(confD));
    EXPECT_EQ("", FragmentIn(ownConfD));
    EXPECT_EQ(usersBytes, ReadText(usersFile));
    // The files of the fragment's name fontconfig reads, but the user's.
    std::multiset<std::string> read;
    const SRun files = RunFontctlProgram({"/usr/bin/fc-conflist"}, nullptr);
    std::istringstream lines(files.out);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t name = line.find("/" + fragmentName + ":");
        if (line.size() > 2 && name != std::string::npos)
        {
            const std::string path = line.substr(2, name + 1 + fragmentName.size() - 2);
            std::error_code error;
            if (!std::filesystem::equivalent(path, usersFile, error))
                read.insert(std::filesystem::weakly_canonical(path).string());
        }
    }
    EXPECT_EQ(std::multiset<std::string>{std::filesystem::canonical(confD + "/" + fragmentName).string()}, read)
        << files.out;
    const SRun listed = RunFontctlProgram({"/usr/bin/fc-list", "-f", "%{file}\n"}, nullptr);
    std::istringstream listedLines(listed.out);
    int times = 0;
    for (std::string line; std::getline(listedLines, line);)
    {
        std::error_code error;
        times += std::filesystem::equivalent(line, font, error) ? 1 : 0;
    }
    EXPECT_EQ(1, times) << listed.out;
    EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
    EXPECT_EQ(0, agent.WaitForExit());
}

// The folder the agent's log goes into, there but taking no file, in a
// first start: the agent runs, and says once on stderr which folder and why.
// Another user's folder there (or a link to one) stops the start instead,
// named: the first-start tests hold that.
TEST(FontctlUnusableFoldersTest, ALogFolderThatTakesNoFileIsToldOnceInWords)
{
    const SUnusableCase cases[] = {
        {"mode 000", kUnusable_ModeZero, "Permission denied"},
        {"a read-only mount", kUnusable_ReadOnlyMount, "Read-only file system"},
    };
    for (const SUnusableCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        FontctlTestHome home;
        // The product's folder below the logs folder, in this home.
        GFileSystemSpec logFolder;
        ASSERT_EQ(0u, GOrchidraConfig::OSGetLogDirectory(GOrchidraConfig::eStandalone, logFolder));
        const std::string logs = Env("XDG_STATE_HOME") + "/corvanta/logs/" + logFolder.GetLastPathComponent();
        const std::string agentErr = FmTestMakeTempFolder("agent") + "/stderr";
        {
            FcAgentProcess agent;
            if (!StartAgentBeside(logs, c, agentErr, agent))
                continue;
            EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
            EXPECT_EQ(0, agent.WaitForExit());
        }
        MakeUsableAgain(logs);
        const std::string told = ReadText(agentErr);
        EXPECT_EQ(1u, FontctlLinesWith(told, "without a log")) << told;
        EXPECT_EQ(1u, FontctlLinesWith(told, "cannot write its log in " + logs + " (")) << told;
        EXPECT_EQ(1u, FontctlLinesWith(told, c.reason)) << told;
    }
}

// The socket of auto-activation cannot be had: another user holds the
// short folder it goes into when the runtime folder's path is too long, or
// a folder stands at its name. The agent serves on without it and says so
// once on stderr, in words, naming the path.
TEST(FontctlUnusableFoldersTest, AutoActivationGoingOffIsToldOnceInWords)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the stranger's folder needs root and a mount of its own";
    const std::string shortFolder = "/tmp/corvanta-" + std::to_string(::geteuid());
    struct SCase
    {
        const char* what;
        bool longRuntime;  // the socket then goes into the short folder
        std::string told;
    };
    const SCase cases[] = {
        {"another user holds the short folder", true, shortFolder + " belongs to another user (uid 65534)"},
        {"a folder at the socket's name", false, "a folder stands at its name"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        FontctlTestHome home;
        const std::string previousRuntime = Env("XDG_RUNTIME_DIR");
        std::string runtime = FmTestMakeTempFolder("rt") + "/";
        if (c.longRuntime)
            runtime += std::string(120, 'r');
        else
            runtime += "run";
        ASSERT_EQ(0, ::mkdir(runtime.c_str(), 0700));
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        const std::string socket = runtime + "/corvanta/auto-activation.sock";
        if (!c.longRuntime)
        {
            std::filesystem::create_directories(socket);
            ASSERT_EQ(0, ::chmod((runtime + "/corvanta").c_str(), 0700));
        }
        // The stranger's short folder exists only for this agent: the
        // machine's own stays for every other test's.
        ::mkdir(shortFolder.c_str(), 0700);
        const std::string agentErr = FmTestMakeTempFolder("agent") + "/stderr";
        std::vector<std::string> words = FcWithoutFileOverride({FM_TYPEWARDEN_PATH, "-standalone"});
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const bool stranger = c.longRuntime;
        const pid_t agent = ::fork();
        if (agent == 0)
        {
            const int err = ::open(agentErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (err < 0 || ::dup2(err, 2) < 0 || ::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                (stranger && ::mount("tmpfs", shortFolder.c_str(), "tmpfs", 0, "mode=0700,uid=65534,gid=65534") != 0))
                ::_exit(125);
            ::execve(argv[0], argv.data(), environ);
            ::_exit(126);
        }
        ASSERT_GT(agent, 0);
        EXPECT_TRUE(EventuallyTrue([&] { return FontctlLinesWith(ReadText(agentErr), "Auto-activation is off") > 0; }, 30000))
            << ReadText(agentErr);
        // It serves all the same.
        EXPECT_TRUE(EventuallyTrue([] { return RunFontctlAsItsOwner({"-getAgentProductMode"}).status == 0; }, 30000));
        EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
        int status = -1;
        ASSERT_EQ(agent, ::waitpid(agent, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string told = ReadText(agentErr);
        EXPECT_EQ(1u, FontctlLinesWith(told, "Auto-activation is off: ")) << told;
        EXPECT_EQ(1u, FontctlLinesWith(told, c.told)) << told;
        if (!c.longRuntime)
        {
            EXPECT_EQ(1u, FontctlLinesWith(told, socket)) << told;
        }
        ::setenv("XDG_RUNTIME_DIR", previousRuntime.c_str(), 1);
    }
}

namespace
{
// One face of its own in a file of its own: its PostScript name, as
// FontOfItsOwn names it, and its file.
struct SOwnFace
{
    std::string postScript;
    std::string file;
};

// Ten faces under names no system face has nor any rule would guess, added
// in place into one library; their face ids in postScript order of faces.
std::vector<SOwnFace> TenFacesOfTheirOwn(std::vector<std::string>& ids)
{
    const std::u32string families[] = {U"Larkspur Gothic", U"Orrery Serif", U"Quoin 2 Mono", U"Vellum Rounded",
                                        U"Ashlar Text",     U"Nib Ink 3",    U"Gnomon Slab",  U"Tessera Sans",
                                        U"Umbra Condensed", U"Kern-Key Book"};
    const std::string folder = FmTestMakeTempFolder("fonts");
    std::vector<SOwnFace> faces;
    std::string paths;
    for (const std::u32string& family : families)
    {
        std::u32string postScript;
        for (const char32_t c : family)
            if (c != U' ')
                postScript += c;
        postScript += U"-Book";
        faces.push_back({std::string(postScript.begin(), postScript.end()), FontOfItsOwn(folder, family)});
        paths += (paths.empty() ? "" : ",") + faces.back().file;
    }
    const std::string added = AddToNewLibrary(paths, "Restarted");
    ids.clear();
    const SRun rows = RunFontctl({"-sql", "query=true", "sql=SELECT postscript_name || '=' || id AS r FROM FontFace"});
    for (const SOwnFace& face : faces)
    {
        const std::smatch found = [&]
        {
            std::smatch match;
            std::regex_search(rows.out, match, std::regex("<column name=\"r\">" + face.postScript + "=([0-9]+)<"));
            return match;
        }();
        ids.push_back(found.empty() ? std::string() : found[1].str());
    }
    return faces;
}

std::string Joined(const std::vector<std::string>& words, size_t from, size_t to)
{
    std::string joined;
    for (size_t i = from; i < to && i < words.size(); ++i)
        joined += (joined.empty() ? "" : ",") + words[i];
    return joined;
}

// Per face, what the agent records (its activation state, through fontctl)
// and whether a fontconfig client started now lists its file: a line for
// each face where the two differ; active tells, per face, whether the agent
// holds it active, listed whether fontconfig lists it.
std::string Disagreements(const std::vector<SOwnFace>& faces, std::vector<bool>& active, std::vector<bool>& listed)
{
    active.clear();
    listed.clear();
    const SRun rows = RunFontctl({"-sql", "query=true",
                                  "sql=SELECT f.postscript_name || '=' || IFNULL(a.status, 0) AS r FROM FontFace f "
                                  "LEFT JOIN FontActivation a ON a.face_id = f.id"});
    const std::set<std::string> seen = FontconfigFiles();
    std::string differ;
    for (const SOwnFace& face : faces)
    {
        std::smatch match;
        const bool recorded = std::regex_search(rows.out, match,
                                                std::regex("<column name=\"r\">" + face.postScript + "=([0-9-]+)<"));
        const bool isActive = recorded && (match[1] == "4" || match[1] == "5");
        const bool isListed = seen.count(std::filesystem::canonical(face.file).string()) != 0;
        active.push_back(isActive);
        listed.push_back(isListed);
        if (isActive != isListed)
            differ += face.postScript + ": the agent says " + (recorded ? match[1].str() : "nothing") +
                      (isListed ? ", fontconfig lists it\n" : ", fontconfig does not list it\n");
    }
    return differ;
}

size_t CountOf(const std::vector<bool>& flags)
{
    return static_cast<size_t>(std::count(flags.begin(), flags.end(), true));
}

// Makes the home's agents log each task they complete, which
// StartAndSettle waits for.
void LogTheAgentsTasks()
{
    // The standalone agent's file, which this process names only in that mode.
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    ASSERT_TRUE(FcLogAgentTasks());
}

// The agent started as its owner, its stderr into a file of its own, and
// its start-up tasks ended; false (a failure added) otherwise.
bool StartAndSettle(FcAgentProcess& agent, const std::string& agentErr)
{
    const std::vector<size_t> before = FmAgentStartTaskCounts();
    agent.SendStderrTo(agentErr);
    if (!agent.StartServiceAsItsOwner())
    {
        ADD_FAILURE() << "the agent did not start: " << ReadText(agentErr);
        return false;
    }
    const std::string unended = FmAgentStartTasksEnded(before);
    EXPECT_EQ("", unended) << "a start task did not end";
    return unended.empty();
}

enum EConfDBlock
{
    kConfD_FullDisk,
    kConfD_ReadOnlyMode,
};

// conf.d's disk filled, or conf.d made 0555; undone by Unblock.
std::string BlockConfD(const std::string& confD, EConfDBlock how)
{
    if (how == kConfD_FullDisk)
        return FillDisk(confD);
    return ::chmod(confD.c_str(), 0555) == 0 ? confD : std::string();
}

void UnblockConfD(const std::string& confD, const std::string& blocker, EConfDBlock how)
{
    if (how == kConfD_FullDisk)
        EXPECT_EQ(0, ::unlink(blocker.c_str()));
    else
        EXPECT_EQ(0, ::chmod(confD.c_str(), 0700));
}
}  // namespace

// Ten faces permanently active through two requests (their links in the
// added folders the fontconfig file lists), then conf.d full or read-only,
// then a clean stop or a kill, then a start: the start says once that the
// file cannot be written, and for every face what the agent records and
// what fontconfig lists agree, as no link leaves the folders the unchanged
// file lists. With the file gone no folder is listed: the faces are
// recorded inactive, and one sentence says why. Once conf.d takes the file
// again, a start shows all ten. Each case starts three agents: a test of its
// own, so that each has its own time limit.
namespace
{
struct SConfDRestartCase
{
    const char* name;
    EConfDBlock block;
    bool kill;
    const char* reason;
    bool fragmentGone;
};

const SConfDRestartCase kConfDRestartCases[] = {
    {"FullAndACleanStop", kConfD_FullDisk, false, "No space left on device", false},
    {"FullAndAKill", kConfD_FullDisk, true, "No space left on device", false},
    {"ReadOnlyAndACleanStop", kConfD_ReadOnlyMode, false, "Permission denied", false},
    {"ReadOnlyAndAKill", kConfD_ReadOnlyMode, true, "Permission denied", false},
    {"ReadOnlyWithoutTheFileAndAKill", kConfD_ReadOnlyMode, true, "Permission denied", true},
};

// The case's name, for CTest's list: not the bytes of its pointers.
void PrintTo(const SConfDRestartCase& c, std::ostream* out)
{
    *out << c.name;
}

class FontctlUnusableConfDTest : public ::testing::TestWithParam<SConfDRestartCase>
{
};
}  // namespace

TEST_P(FontctlUnusableConfDTest, ARestartThatCannotRewriteTheFontconfigFileKeepsEveryActiveFaceVisible)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";
    const SConfDRestartCase& c = GetParam();
    FontctlTestHome home;
    LogTheAgentsTasks();
    const std::string confD = Env("XDG_CONFIG_HOME") + "/fontconfig/conf.d";
    const ScopedMount disk = ScopedMount::SmallDisk(confD);
    ASSERT_TRUE(disk.Mounted());
    std::string blocker;
    {
        FcAgentProcess agent;
        ASSERT_TRUE(StartAndSettle(agent, FmTestMakeTempFolder("agent") + "/stderr"));
        std::vector<std::string> ids;
        const std::vector<SOwnFace> faces = TenFacesOfTheirOwn(ids);
        ASSERT_EQ(10u, ids.size());
        for (const std::string& id : ids)
            ASSERT_TRUE(std::regex_match(id, std::regex("[0-9]+"))) << Joined(ids, 0, 10);
        for (size_t from : {0u, 5u})
            ASSERT_EQ(0, RunFontctlAsItsOwner({"-activateFonts", "ids=" + Joined(ids, from, from + 5),
                                               "mode=permanent"})
                             .status);
        const std::string added = Env("XDG_DATA_HOME") + "/corvanta";
        size_t inAdded = 0;
        for (const std::string& link : LinksBelow(added))
            inAdded += link.find("/permanent/added/") != std::string::npos ? 1 : 0;
        EXPECT_EQ(10u, inAdded);
        std::vector<bool> active;
        std::vector<bool> listed;
        EXPECT_EQ("", Disagreements(faces, active, listed));
        ASSERT_EQ(10u, CountOf(listed));

        const std::string fragment = FragmentIn(confD);
        ASSERT_FALSE(fragment.empty());
        if (c.fragmentGone)
        {
            ASSERT_EQ(0, ::unlink(fragment.c_str()));
        }
        blocker = BlockConfD(confD, c.block);
        ASSERT_FALSE(blocker.empty());
        if (c.kill)
        {
            agent.Signal(SIGKILL);
            EXPECT_EQ(128 + SIGKILL, agent.WaitForExit());
        }
        else
        {
            EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
            EXPECT_EQ(0, agent.WaitForExit());
        }

        const std::string agentErr = FmTestMakeTempFolder("agent") + "/stderr";
        FcAgentProcess next;
        ASSERT_TRUE(StartAndSettle(next, agentErr));
        const std::string told = "the fontconfig file " + fragment + " cannot be written (";
        EXPECT_EQ(1u, FontctlLinesWith(ReadText(agentErr), "Applications cannot see activated fonts: " + told))
            << ReadText(agentErr);
        EXPECT_EQ(c.fragmentGone ? 1u : 0u,
                  FontctlLinesWith(ReadText(agentErr),
                            "10 faces stay inactive until the next start, as applications could not see them: " +
                                told))
            << ReadText(agentErr);
        EXPECT_NE(std::string::npos, ReadText(agentErr).find(c.reason)) << ReadText(agentErr);
        EXPECT_EQ("", Disagreements(faces, active, listed));
        EXPECT_EQ(c.fragmentGone ? 0u : 10u, CountOf(active));
        EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
        EXPECT_EQ(0, next.WaitForExit());

        // Space again: a start shows all ten, recorded active.
        UnblockConfD(confD, blocker, c.block);
        FcAgentProcess freed;
        ASSERT_TRUE(StartAndSettle(freed, FmTestMakeTempFolder("agent") + "/stderr"));
        EXPECT_EQ("", Disagreements(faces, active, listed));
        EXPECT_EQ(10u, CountOf(listed));
        EXPECT_EQ(10u, CountOf(active));
        EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
        EXPECT_EQ(0, freed.WaitForExit());
    }
}

INSTANTIATE_TEST_SUITE_P(ConfD, FontctlUnusableConfDTest, ::testing::ValuesIn(kConfDRestartCases),
                         [](const ::testing::TestParamInfo<SConfDRestartCase>& info)
                         { return std::string(info.param.name); });

// Rounds of permanent activations and deactivations of a few faces in a
// loop, conf.d's disk filled and the agent killed at moments drawn from a
// fixed seed, then a start: for every face what the agent records and what
// fontconfig lists agree, and again at the start once there is space.
TEST(FontctlUnusableFoldersTest, KillsWhileConfDFillsLeaveNoFaceRecordedActiveThatFontconfigCannotList)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";
    FontctlTestHome home;
    LogTheAgentsTasks();
    const std::string confD = Env("XDG_CONFIG_HOME") + "/fontconfig/conf.d";
    const ScopedMount disk = ScopedMount::SmallDisk(confD);
    ASSERT_TRUE(disk.Mounted());
    auto agent = std::make_unique<FcAgentProcess>();
    ASSERT_TRUE(StartAndSettle(*agent, FmTestMakeTempFolder("agent") + "/stderr"));
    std::vector<std::string> ids;
    const std::vector<SOwnFace> faces = TenFacesOfTheirOwn(ids);
    for (const std::string& id : ids)
        ASSERT_TRUE(std::regex_match(id, std::regex("[0-9]+"))) << Joined(ids, 0, ids.size());

    std::mt19937 random(152);
    for (int round = 0; round < 5; ++round)
    {
        const unsigned fillAfterMs = std::uniform_int_distribution<unsigned>(0, 400)(random);
        const unsigned killAfterMs = std::uniform_int_distribution<unsigned>(0, 400)(random);
        const unsigned seed = random();
        SCOPED_TRACE("round " + std::to_string(round) + ": conf.d filled after " + std::to_string(fillAfterMs) +
                     " ms, the kill " + std::to_string(killAfterMs) + " ms later");
        // Per face, what the last answer said of it: 1 activated, 0
        // deactivated, -1 not known (a request failed or was cut by the kill).
        std::vector<int> answered(ids.size(), -1);
        std::atomic<bool> stop{false};
        std::thread requests(
            [&]
            {
                std::mt19937 draw(seed);
                while (!stop)
                {
                    std::vector<size_t> few;
                    for (size_t i = 0; i < ids.size(); ++i)
                        if (draw() % 3 == 0)
                            few.push_back(i);
                    if (few.empty())
                        continue;
                    const bool activate = draw() % 3 != 0;
                    std::vector<std::string> words;
                    for (const size_t i : few)
                    {
                        words.push_back(ids[i]);
                        answered[i] = -1;
                    }
                    const SRun run = RunFontctlAsItsOwner({activate ? "-activateFonts" : "-deactivateFonts",
                                                           "ids=" + Joined(words, 0, words.size()), "mode=permanent"});
                    if (run.status == 0)
                        for (const size_t i : few)
                            answered[i] = activate ? 1 : 0;
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(fillAfterMs));
        const std::string filler = FillDisk(confD);
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
        agent->Signal(SIGKILL);
        EXPECT_EQ(128 + SIGKILL, agent->WaitForExit());
        stop = true;
        requests.join();
        ASSERT_FALSE(filler.empty());

        std::vector<bool> active;
        std::vector<bool> listed;
        agent = std::make_unique<FcAgentProcess>();
        ASSERT_TRUE(StartAndSettle(*agent, FmTestMakeTempFolder("agent") + "/stderr"));
        EXPECT_EQ("", Disagreements(faces, active, listed)) << CountOf(active) << " recorded active";
        // A face answered active before the kill stays active and seen.
        for (size_t i = 0; i < faces.size(); ++i)
        {
            if (answered[i] == 1)
            {
                EXPECT_TRUE(active[i] && listed[i]) << faces[i].postScript << " was answered active";
            }
        }

        // Space again, and a start that can write the file.
        EXPECT_EQ(0, ::unlink(filler.c_str()));
        EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
        EXPECT_EQ(0, agent->WaitForExit());
        agent = std::make_unique<FcAgentProcess>();
        ASSERT_TRUE(StartAndSettle(*agent, FmTestMakeTempFolder("agent") + "/stderr"));
        EXPECT_EQ("", Disagreements(faces, active, listed)) << CountOf(active) << " recorded active";
    }
    EXPECT_EQ(0, RunFontctlAsItsOwner({"-shutdown"}).status);
    EXPECT_EQ(0, agent->WaitForExit());
}
