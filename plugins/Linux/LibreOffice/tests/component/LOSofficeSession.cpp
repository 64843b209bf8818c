/*
 * Builds a throwaway LibreOffice session for component tests: a private home under /tmp with its
 * own fonts, preferences, office profile and copy of the agent, removed again by the destructor.
 * Processes the class keeps track of start through Spawn, which gives them the session's
 * environment and, in a root run, an unprivileged user. A usual run starts the agent with a
 * library, writes preferences, installs the extension, starts soffice and then drives it by
 * scripts that RunClient passes to a Python client over a named pipe. Outputs go to fixed files
 * under the root folder, so a later run of the same kind overwrites the earlier text. The stored
 * process ids decide what the destructor still has to stop, so methods that end a process also
 * reset its id.
 */
#include "LOSofficeSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "FmAgentPidFile.h"
#include "FmProcessFiles.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"

namespace
{
// The user a root test runs everything as.
constexpr uid_t kNobody = 65534;

// Returns an empty string for a file that can't be opened, so callers can't tell a missing file
// from an empty one.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Folder(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// Returns the raw status of std::system, which is 0 when the command succeeded. Callers compare it
// with 0 and don't use it as an exit code.
int Shell(const std::string& command)
{
    return std::system(command.c_str());
}

// Waits for the child up to timeout; its status, or -1 when it still runs.
int WaitFor(pid_t pid, int timeoutMilliseconds)
{
    // The steady clock keeps the timeout right when the system time is changed during a test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    int status = 0;
    while (true)
    {
        // WNOHANG makes this a poll, so the loop can watch the deadline too. A normal exit gives
        // the exit code, and death by a signal gives 128 plus its number: SIGKILL, 9, becomes 137.
        // Every ended process therefore yields 0 or more, which callers rely on when they test for
        // a negative result.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // An agent the plug-in relaunched is no child: it has ended once it
        // is gone.
        if (done < 0 && errno == ECHILD && kill(pid, 0) != 0)
            return 0;
        // ECHILD with the process still there is no error but an adopted agent that is still
        // running, so polling goes on until the deadline. The check comes after waitpid, so even a
        // timeout of 0 looks at the process once.
        if ((done < 0 && errno != ECHILD) || std::chrono::steady_clock::now() > end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Drops empty lines, so the result holds just lines with text.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The one font folder named here is the session's basefonts; the system's folders are left out, so
// the fonts installed on the machine don't change what a test sees. Further rules may come from
// fontconfig/conf.d below XDG_CONFIG_HOME, which Environment points into the session's home. The
// constructor fills in @HOME@.
const char* const kFontsConf =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
    "  <dir>@HOME@/basefonts</dir>\n  <cachedir>@HOME@/.cache/fontconfig</cachedir>\n"
    "  <include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/conf.d</include>\n</fontconfig>\n";
}  // namespace

bool LOSofficeSession::CanRunOrSaysWhy()
{
    const std::string missing = MissingPrerequisite();
    if (missing.empty())
        return true;
    std::printf("skipped: %s\n", missing.c_str());
    return false;
}

// Closing before the check makes a failed flush count as a failure too. The file is handed to the
// session's user, since a root test would otherwise own it; an empty string reports any failure.
std::string LOSofficeSession::WriteDocument(const std::string& name, const std::string& bytes)
{
    const std::string path = Document(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out || ::chown(path.c_str(), mUid, mGid) != 0)
        return std::string();
    return path;
}

// Gives the first missing requirement as text for the skip message, or an empty string when the
// session can run. setpriv is needed just for root, because Spawn uses it to change the user.
std::string LOSofficeSession::MissingPrerequisite()
{
    for (const char* program : {"/usr/bin/soffice", "/usr/bin/unopkg", "/usr/bin/python3", "/usr/bin/pdffonts"})
        if (access(program, X_OK) != 0)
            return std::string(program) + " is missing";
    if (Shell("/usr/bin/python3 -c 'import uno' >/dev/null 2>&1") != 0)
        return "python3-uno is missing";
    if (geteuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0)
        return "setpriv is missing (root runs soffice as another user)";
    return std::string();
}

// Prepares the whole folder tree but starts neither the agent nor soffice. When mkdtemp fails,
// mRoot stays empty, and the destructor and OfficeProcess take that as no session.
LOSofficeSession::LOSofficeSession()
{
    mSwitchUser = geteuid() == 0;
    mUid = mSwitchUser ? kNobody : geteuid();
    mGid = mSwitchUser ? kNobody : getegid();
    char pattern[] = "/tmp/lo74-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    mRoot = pattern;
    // However the test ends, what it started here goes, then the folder.
    FmTestSandboxTakeFolder(mRoot);
    // mkdtemp creates the folder with mode 0700, which would shut out every user but its owner.
    chmod(mRoot.c_str(), 0755);
    mHome = mRoot + "/home";
    mDocuments = mHome + "/Documents";
    // mkdir doesn't create parents, so each parent must stand before its children in this list, as
    // .local does before .local/share.
    for (const std::string& folder : {mHome, mHome + "/.local", mHome + "/.local/share", mHome + "/.local/state",
                                      mHome + "/.config", mHome + "/.config/fontconfig", mHome + "/.cache",
                                      mHome + "/run", mHome + "/tmp", mHome + "/basefonts", mDocuments})
        mkdir(folder.c_str(), 0700);
    std::string conf = kFontsConf;
    // Replaces one placeholder per round, 6 being the length of @HOME@. The loop ends because the
    // home path doesn't contain the placeholder itself.
    for (size_t at; (at = conf.find("@HOME@")) != std::string::npos;)
        conf.replace(at, 6, mHome);
    Write(mHome + "/fonts.conf", conf);
    // soffice's own fallback faces; the library's faces are others.
    Shell("cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf '" +
          mHome + "/basefonts/'");
    mAgentFolder = mHome + "/agent";
    // The agent runs from a copy inside the session, laid out as in its build folder, so its
    // processes can be found by the session's folder. The scripted dialog program is copied last
    // because it must replace the one that came with the framework folder.
    const std::string bin = Folder(FM_TYPEWARDEN_PATH);
    Shell("mkdir -p '" + mAgentFolder + "/PluginFiles' && cp '" FM_TYPEWARDEN_PATH "' '" + mAgentFolder +
          "/Typewarden' && cp '" + bin + "/Shapeforge' '" + mAgentFolder + "/' && cp -r '" + bin +
          "/CorvantaPluginInterface.framework' '" + mAgentFolder + "/' && cp -r '" + bin +
          "/PluginFiles/CorvantaPlugins.framework' '" + mAgentFolder + "/PluginFiles/' && cp '" +
          FM_PLUGINS_SCRIPTED_UI_PATH "' '" + mAgentFolder +
          "/PluginFiles/CorvantaPlugins.framework/CorvantaPluginsUI'");
    // Every dialog answers its default: nothing is relaunched or resolved by hand.
    Write(mHome + "/dialog-script", "");
    // The process id separates test programs running side by side, and the six random characters
    // separate sessions within one program. For process 4321 and /tmp/lo74-Ab12Cd the name is
    // lo74test4321xAb12Cd.
    mPipe = "lo74test" + std::to_string(getpid()) + "x" + mRoot.substr(mRoot.size() - 6);
    // Comes last so that it covers everything made above. Files added to the home later need a
    // chown of their own, as the methods below do.
    if (mSwitchUser)
        Shell("chown -R " + std::to_string(mUid) + ":" + std::to_string(mGid) + " '" + mRoot + "'");
}

LOSofficeSession::~LOSofficeSession()
{
    // Only this session's processes: soffice's group, the agent, then any
    // other process of the session's folder (an agent the plug-in relaunched
    // runs in a session of its own).
    if (mSoffice > 0)
    {
        // A negative id signals the whole process group, so helpers started by soffice go too.
        // This works because Spawn puts each process in its own group.
        kill(-mSoffice, SIGKILL);
        (void)WaitFor(mSoffice, 5000);
    }
    if (mAgent > 0)
    {
        // A test that stopped it and failed before resuming it.
        kill(mAgent, SIGCONT);
        // The agent gets ten seconds to end by itself before SIGKILL. A stopped process doesn't
        // act on SIGTERM until it is continued, hence the SIGCONT first.
        kill(mAgent, SIGTERM);
        if (WaitFor(mAgent, 10000) < 0)
        {
            kill(mAgent, SIGKILL);
            (void)WaitFor(mAgent, 5000);
        }
    }
    if (!mRoot.empty())
    {
        (void)FmEndProcessesOf(mRoot);
        Shell("rm -rf '" + mRoot + "'");
    }
}

// This is the complete environment of a spawned process; nothing is inherited from the test
// program. Without a display soffice uses the svp backend, which needs no X server; with one it
// uses gen and gets DISPLAY as well.
std::vector<std::string> LOSofficeSession::Environment() const
{
    std::vector<std::string> environment = {"HOME=" + mHome,
                                            "XDG_DATA_HOME=" + mHome + "/.local/share",
                                            "XDG_CONFIG_HOME=" + mHome + "/.config",
                                            "XDG_CACHE_HOME=" + mHome + "/.cache",
                                            "XDG_STATE_HOME=" + mHome + "/.local/state",
                                            "XDG_RUNTIME_DIR=" + mHome + "/run",
                                            "TMPDIR=" + mHome + "/tmp",
                                            "FONTCONFIG_FILE=" + mHome + "/fonts.conf",
                                            "CPF_SCRIPTED_UI_SCRIPT=" + mHome + "/dialog-script",
                                            "CPF_SCRIPTED_UI_LOG=" + mHome + "/dialog-requests",
                                            "PATH=/usr/bin:/bin",
                                            "LANG=C.UTF-8",
                                            mDisplay.empty() ? "SAL_USE_VCLPLUGIN=svp" : "SAL_USE_VCLPLUGIN=gen",
                                            "FM_TEST_OPEN_HOLD=" + OpenHoldFile()};
    if (!mDisplay.empty())
        environment.push_back("DISPLAY=" + mDisplay);
    return environment;
}

// Starts argv with input from /dev/null and both output streams in one freshly truncated file.
// Returns the process id, or -1 on failure. The first word must be a full path, since posix_spawn
// doesn't search PATH.
pid_t LOSofficeSession::Spawn(const std::vector<std::string>& argv, const std::string& output)
{
    std::vector<std::string> words;
    // setpriv replaces itself with the given program, so the returned id is that of the program
    // and can be signalled and waited for directly.
    if (mSwitchUser)
        words = {"/usr/bin/setpriv", "--reuid=" + std::to_string(mUid), "--regid=" + std::to_string(mGid),
                 "--clear-groups", "--"};
    words.insert(words.end(), argv.begin(), argv.end());
    // args and env hold bare pointers into words and environment, so neither vector may change or
    // go away before posix_spawn returns. Both lists must end with a null pointer.
    std::vector<char*> args;
    for (std::string& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    std::vector<std::string> environment = Environment();
    std::vector<char*> env;
    for (std::string& entry : environment)
        env.push_back(entry.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of descriptor 1, because file actions run in the order they were
    // added.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A group of its own, so soffice's helpers are stopped with it.
    const FmOwnGroupSpawnAttributes group;
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, group.Get(), args.data(), env.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Returns what the tool printed, errors included. The status is -1 when the tool didn't start or
// still runs after 60 seconds, otherwise as WaitFor gives it.
std::string LOSofficeSession::RunTool(const std::vector<std::string>& argv, int* status)
{
    const std::string output = mRoot + "/tool-output";
    const pid_t pid = Spawn(argv, output);
    const int result = pid > 0 ? WaitFor(pid, 60000) : -1;
    if (status != nullptr)
        *status = result;
    return Read(output);
}

// Lets the Python fixture script make the document. The arguments go into a shell command within
// single quotes, so they must not contain one. The path comes back only if the script, and in a
// root run the chown, succeeded.
std::string LOSofficeSession::WriteFixture(const std::string& name, const std::vector<std::string>& arguments)
{
    const std::string path = Document(name);
    std::string command = "/usr/bin/python3 '" FM_LO74_FIXTURES "' '" + path + "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    if (mSwitchUser)
        command += " && chown " + std::to_string(mUid) + ":" + std::to_string(mGid) + " '" + path + "'";
    return Shell(command) == 0 ? path : std::string();
}

// Later settings win: first the defaults, then the library's id, then the caller's changes.
// Passing EnablePlugin as 0 thus overrides the default 1. CurrentWorkgroup is written by itself
// only once StartAgentWithLibrary has set the id, so call this afterwards when the plug-in is to
// use that library.
void LOSofficeSession::WritePreferences(const std::map<std::string, int>& changes)
{
    std::map<std::string, int> values = {{"EnablePlugin", 1},           {"EnableGlyphSeal", 1},
                                         {"DialogSuppression", 1},      {"PickBestMatch", 1},
                                         {"SupportEmbeddedObjects", 1}, {"CloseFontsOnHostAppQuit", 1},
                                         {"CloseFontsOnDocClose", 0},   {"ActivateEntireFamilies", 0}};
    if (mLibraryID != 0)
        values["CurrentWorkgroup"] = mLibraryID;
    for (const auto& [key, value] : changes)
        values[key] = value;
    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : values)
        plist += "<key>" + key + "</key><integer>" + std::to_string(value) + "</integer>\n";
    plist += "</dict>\n</plist>\n";
    const std::string folder = mHome + "/.config/corvanta/plugins";
    Shell("mkdir -p '" + folder + "'");
    Write(folder + "/com.corvanta.FontManagement.plugins.LibreOffice.plist", plist);
    if (mSwitchUser)
        Shell("chown -R " + std::to_string(mUid) + ":" + std::to_string(mGid) + " '" + mHome + "/.config'");
}

bool LOSofficeSession::StartAgent()
{
    mAgent = Spawn({mAgentFolder + "/Typewarden", "-standalone"}, mRoot + "/agent-output");
    // The agent writes its pid file when it takes its instance lock, before
    // it serves.
    return mAgent > 0 && AgentAnswers(30000);
}

bool LOSofficeSession::StartAgentWithLibrary(const std::vector<std::string>& faceFiles)
{
    // Which step failed, with what the process said, for a failure seen
    // only in a loaded run.
    auto failed = [&](const std::string& step, const std::string& output)
    {
        std::cerr << "StartAgentWithLibrary: " << step << "\n" << output << "\nagent output:\n"
                  << Read(mRoot + "/agent-output") << std::endl;
        return false;
    };
    // The library is made once the agent answers.
    if (!StartAgent())
        return failed("the agent did not answer", Read(mRoot + "/tool-output"));
    int status = 0;
    const std::string created =
        RunTool({FM_FONTCTL_PATH, "-standalone", "-createWorkgroup", "name=LibreOfficeTests"}, &status);
    // The id follows the 14 characters of this text, and atoi stops at the first character that is
    // no digit: "WorkgroupId = 37" gives 37.
    const size_t at = created.find("WorkgroupId = ");
    if (status != 0 || at == std::string::npos)
        return failed("the library was not made", created);
    mLibraryID = std::atoi(created.c_str() + at + 14);
    for (const std::string& face : faceFiles)
        if (!AddFaceToLibrary(face))
            return failed(face + " was not added", Read(mRoot + "/tool-output"));
    return true;
}

// Adds a copy from the session's home, owned by the session's user, rather than the original file.
// /fonts/Face.ttf becomes library-Face.ttf, so two faces with the same file name would share one
// copy. Needs a running agent and the library id.
bool LOSofficeSession::AddFaceToLibrary(const std::string& face)
{
    const std::string copy = mHome + "/library-" + face.substr(face.rfind('/') + 1);
    Shell("cp '" + face + "' '" + copy + "'" +
          (mSwitchUser ? " && chown " + std::to_string(mUid) + " '" + copy + "'" : std::string()));
    int status = 0;
    (void)RunTool({FM_FONTCTL_PATH, "-standalone", "-addFonts", "paths=" + copy,
                   "targetworkgroupid=" + std::to_string(mLibraryID)},
                  &status);
    return status == 0;
}

// Ends the agent without any chance to clean up, as a crash would. Resetting the id keeps the
// destructor from signalling a process id that may since belong to another process.
void LOSofficeSession::KillAgent()
{
    if (mAgent <= 0)
        return;
    kill(mAgent, SIGKILL);
    (void)WaitFor(mAgent, 5000);
    mAgent = -1;
}

// Makes an agent that this class didn't spawn the one it signals and stops. As it is no child,
// WaitFor later notices its end by its disappearance and reports 0.
bool LOSofficeSession::AdoptRelaunchedAgent()
{
    // Read as the session's user, whose alone its folder is.
    const pid_t pid = FmAgentPidOfProgram(RunTool({"/bin/cat", mHome + "/run/corvanta/Typewarden.pid"}),
                                          mAgentFolder + "/Typewarden");
    // Signal 0 sends nothing and just tests that the process exists, so a pid file left by an
    // ended agent is refused.
    if (pid <= 0 || kill(pid, 0) != 0)
        return false;
    mAgent = pid;
    return true;
}

std::string LOSofficeSession::OpenHoldFile() const
{
    return mHome + "/open-hold";
}

// SIGSTOP takes a path of its own through FmStopProcessBetweenWrites; other signals are sent
// directly. Returns false when there is no agent.
bool LOSofficeSession::SignalAgent(int signal)
{
    return mAgent > 0 && (signal == SIGSTOP ? FmStopProcessBetweenWrites(mAgent) : kill(mAgent, signal) == 0);
}

// Repeats the handshake until it succeeds or the time is up. Each try overwrites tool-output, so
// after a failure that file holds the last try's text.
bool LOSofficeSession::AgentAnswers(int timeoutMs)
{
    return EventuallyTrue(
        [&]
        {
            int status = -1;
            (void)RunTool({FM_FONTCTL_PATH, "-standalone", "-handshake"}, &status);
            return status == 0;
        },
        timeoutMs);
}

// Installs into the same lo-profile folder that ProfileCommand names; with different folders
// soffice would start without the extension.
bool LOSofficeSession::InstallExtension()
{
    const std::string oxt = mHome + "/CorvantaFontManagementLO74.oxt";
    Shell("cp '" FM_LO74_OXT "' '" + oxt + "'" +
          (mSwitchUser ? " && chown " + std::to_string(mUid) + " '" + oxt + "'" : std::string()));
    int status = 0;
    const std::string output = RunTool(
        {"/usr/bin/unopkg", "add", "--suppress-license", "-env:UserInstallation=file://" + mHome + "/lo-profile", oxt},
        &status);
    if (status != 0)
        std::cerr << "unopkg add ended with status " << status << ":\n" << output << std::endl;
    return status == 0;
}

// Holds the options shared by headless and windowed starts. The caller's words come last, so files
// to open follow the options.
std::vector<std::string> LOSofficeSession::ProfileCommand(const std::vector<std::string>& words) const
{
    std::vector<std::string> command = {"/usr/bin/soffice", "--nologo",
                                        "--norestore",      "--nolockcheck",
                                        "--nodefault",      "-env:UserInstallation=file://" + mHome + "/lo-profile"};
    command.insert(command.end(), words.begin(), words.end());
    return command;
}

std::vector<std::string> LOSofficeSession::SofficeCommand(const std::vector<std::string>& words) const
{
    std::vector<std::string> headless = {"--headless", "--invisible"};
    headless.insert(headless.end(), words.begin(), words.end());
    return ProfileCommand(headless);
}

// True says that the process was started, not that the pipe accepts connections yet.
bool LOSofficeSession::StartSoffice()
{
    mSoffice = Spawn(SofficeCommand({"--accept=pipe,name=" + mPipe + ";urp;StarOffice.ComponentContext"}),
                     mRoot + "/soffice-output");
    return mSoffice > 0;
}

// Leaves out the headless options so that real windows open, which takes a display set in
// mDisplay; without one, Environment still selects svp.
bool LOSofficeSession::StartSofficeWithWindows(const std::vector<std::string>& files)
{
    std::vector<std::string> words = {"--accept=pipe,name=" + mPipe + ";urp;StarOffice.ComponentContext"};
    words.insert(words.end(), files.begin(), files.end());
    mSoffice = Spawn(ProfileCommand(words), mRoot + "/soffice-output");
    return mSoffice > 0;
}

// Runs one script and returns the client's answers line by line. Failures of the client itself are
// added as lines beginning with "error:", so callers check a single list.
std::vector<std::string> LOSofficeSession::RunClient(const std::string& script, int timeoutSeconds)
{
    const std::string file = mRoot + "/client-script";
    Write(file, script);
    // The test program writes the script, but the client reads it as the session's user, so it
    // must be readable by others.
    chmod(file.c_str(), 0644);
    const std::string output = mRoot + "/client-output";
    const pid_t pid = Spawn({"/usr/bin/python3", FM_LO74_CLIENT, mPipe, file}, output);
    if (pid <= 0)
        return {"error: no client"};
    const int status = WaitFor(pid, timeoutSeconds * 1000);
    if (status < 0)
    {
        // Kills the client with its group, then returns the answers it had written so far,
        // followed by the timeout line.
        kill(-pid, SIGKILL);
        (void)WaitFor(pid, 5000);
        std::vector<std::string> lines = Lines(Read(output));
        lines.push_back("error: client timed out");
        return lines;
    }
    std::vector<std::string> lines = Lines(Read(output));
    // The client answers every command, failed ones too, and ends with 0: any
    // other end (an exception outside a command, a crash at its exit) is an
    // answer of its own, which the tests that look for errors see.
    if (status != 0)
        lines.push_back("error: client ended with status " + std::to_string(status));
    return lines;
}

std::string LOSofficeSession::SofficeOutput() const
{
    return Read(mRoot + "/soffice-output");
}

// Undoes the constructor's replacement of the dialog program, so dialogs no longer get scripted
// answers.
void LOSofficeSession::UseRealDialogProgram()
{
    const std::string program = "/PluginFiles/CorvantaPlugins.framework/CorvantaPluginsUI";
    Shell("cp '" + Folder(FM_TYPEWARDEN_PATH) + program + "' '" + mAgentFolder + program + "'");
}

void LOSofficeSession::KillSoffice()
{
    if (mSoffice <= 0)
        return;
    kill(-mSoffice, SIGKILL);
    (void)WaitFor(mSoffice, 5000);
    mSoffice = -1;
}

// Asks soffice to quit through the client. The client's answers are ignored, as what counts is
// whether the process ends in time.
bool LOSofficeSession::Terminate(int timeoutSeconds)
{
    RunClient("terminate\n");
    return WaitForSofficeToEnd(timeoutSeconds);
}

bool LOSofficeSession::WaitForSofficeToEnd(int timeoutSeconds)
{
    if (mSoffice <= 0)
        return true;
    // Any end counts, a crash too: a status of 139 is still not negative. Once the child has been
    // collected here, the second wait finds no such process and returns at once; after a kill it
    // collects the child.
    const bool ended = WaitFor(mSoffice, timeoutSeconds * 1000) >= 0;
    if (!ended)
        kill(-mSoffice, SIGKILL);
    (void)WaitFor(mSoffice, 5000);
    mSoffice = -1;
    return ended;
}

// Asks fontconfig in the session's environment, so the list shows the faces visible to soffice and
// not those of the machine. ":postscriptname=DejaVuSans" gives DejaVuSans.
std::vector<std::string> LOSofficeSession::ActiveFaces()
{
    // fc-list prints ":postscriptname=<name>" for each face.
    std::vector<std::string> names;
    for (const std::string& line : Lines(RunTool({"/usr/bin/fc-list", ":", "postscriptname"})))
        names.push_back(line.substr(line.find('=') + 1));
    return names;
}

// mSoffice is the id of the launcher, while the office itself runs as soffice.bin, so it is looked
// up among the session's processes. The comm file ends with a newline, which the comparison has to
// include. Returns -1 while no such process exists.
pid_t LOSofficeSession::OfficeProcess() const
{
    if (mSoffice <= 0 || mRoot.empty())
        return -1;
    for (const pid_t pid : FmProcessesOf(mRoot))
        if (FmReadProcessFile(pid, "comm") == "soffice.bin\n")
            return pid;
    return -1;
}
