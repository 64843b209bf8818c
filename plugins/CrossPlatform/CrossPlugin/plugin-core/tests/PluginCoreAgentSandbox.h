#pragma once

// The real agent in the test's sandbox: Typewarden started in the test's
// home, a library made with fontctl, and a plug-in bundle of the test's own
// holding the plug-in interface library and the dialog library (with the
// scripted dialog program) in its private Frameworks folder. Only the agents
// of this home are ever stopped.

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "CPFInterface.h"
#include "CPILoader.h"
#include "CoreAgentInterface.h"
#include "FmAgentTaskLog.h"
#include "FmProcessFiles.h"
#include "FmTestSandbox.h"
#include "GIPCClient.h"
#include "GOrchidraConfig.h"
#include "GSystem.h"
#include "GlyphSealSupport.h"
#include "PluginCoreTestSupport.h"
#include "TressoryGlobals.h"

extern char** environ;

namespace PluginCoreAgentSandbox
{
inline pid_t Spawn(const std::vector<std::string>& words)
{
    std::vector<std::string> args = words;
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Tests stop the agent: a group of its own (FmOwnGroupSpawnAttributes).
    const FmOwnGroupSpawnAttributes group;
    return ::posix_spawn(&pid, argv[0], nullptr, group.Get(), argv.data(), environ) == 0 ? pid : -1;
}

// Runs a program to its end; its exit status, -1 when it did not start.
inline int RunProgram(const std::vector<std::string>& words)
{
    const pid_t pid = Spawn(words);
    if (pid <= 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool AgentAnswers(UInt32 timeoutMs)
{
    const std::string agent =
        GOrchidraConfig::GetAgentIPCReceiverBaseName() + "." + GSystem::OSGetUserSessionIdentifier();
    GIPCClient ping("TWClient.test." + std::to_string(::getpid()), agent);
    return ping.PingService(timeoutMs) == 0;
}

// Whether the process runs with this test's HOME: agents of the tests that
// run beside this one share the program but never the sandboxed home.
inline bool RunsInThisHome(pid_t pid)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr)
        return false;
    std::istringstream environment(FmReadProcessFile(pid, "environ"));
    const std::string wanted = std::string("HOME=") + home;
    std::string entry;
    while (std::getline(environment, entry, '\0'))
        if (entry == wanted)
            return true;
    return false;
}

// The agents of this test's home running the agent program, by /proc.
inline std::vector<pid_t> AgentPids(const char* agentProgram)
{
    std::vector<pid_t> pids;
    char wanted[4096] = {};
    if (::realpath(agentProgram, wanted) == nullptr)
        return pids;
    DIR* proc = ::opendir("/proc");
    while (dirent* entry = proc != nullptr ? ::readdir(proc) : nullptr)
    {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        char exe[4096] = {};
        const std::string link = "/proc/" + std::to_string(pid) + "/exe";
        if (pid > 0 && ::readlink(link.c_str(), exe, sizeof(exe) - 1) > 0 && std::string(exe) == wanted &&
            RunsInThisHome(pid))
            pids.push_back(pid);
    }
    if (proc != nullptr)
        ::closedir(proc);
    return pids;
}

inline std::string InfoPlist(const std::string& identifier, const std::string& executable)
{
    std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>CFBundleIdentifier</key><string>" +
        identifier +
        "</string>\n<key>CFBundleShortVersionString</key><string>1.0</string>\n"
        "<key>HostApp</key><string>InDesign</string>\n";
    if (!executable.empty())
        plist += "<key>CFBundleExecutable</key><string>" + executable + "</string>\n";
    return plist + "</dict>\n</plist>\n";
}

// Lays out a plug-in bundle in folder with the interface library, the
// dialog library and the scripted dialog program; its path.
inline std::string MakePluginBundle(const std::string& folder, const std::string& bundleIdentifier,
                                    const char* interfaceLibrary, const char* dialogsFramework,
                                    const char* scriptedProgram)
{
    const std::string bundle = folder + "/TestPlugin.plugin";
    const std::string frameworks = bundle + "/Frameworks";
    const std::string interface = frameworks + "/CorvantaPluginInterface.framework";
    const std::string library = interfaceLibrary;
    const std::string libraryFolder = library.substr(0, library.rfind('/'));
    if (RunProgram({"/bin/mkdir", "-p", interface}) != 0)
        return std::string();
    WriteWholeFile(bundle + "/Info.plist", InfoPlist(bundleIdentifier, ""));
    WriteWholeFile(interface + "/Info.plist",
                   InfoPlist("com.corvanta.FontManagement.plugin-interface", "libCorvantaPluginInterface.so"));
    if (::symlink(library.c_str(), (interface + "/libCorvantaPluginInterface.so").c_str()) != 0 ||
        ::symlink((libraryFolder + "/corvanta-sdk-resources").c_str(),
                  (interface + "/corvanta-sdk-resources").c_str()) != 0)
        return std::string();
    const std::string dialogs = frameworks + "/CorvantaPlugins.framework";
    if (RunProgram({"/bin/cp", "-r", dialogsFramework, dialogs}) != 0 ||
        RunProgram({"/bin/cp", scriptedProgram, dialogs + "/CorvantaPluginsUI"}) != 0)
        return std::string();
    return bundle;
}

// The id of the user's library of that name, or -1.
inline SInt32 LibraryID(FontManagerInterface* link, const std::string& name)
{
    CFMutableArrayRef workgroups = nullptr;
    SInt32 id = -1;
    if (link->GetAllWorkgroupsForUser(&workgroups, false, false, false) == 0)
        for (CFIndex i = 0; i < CFArrayGetCount(workgroups); ++i)
        {
            auto workgroup = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(workgroups, i));
            if (GlyphSealSupport::GetStringValue(workgroup, kGM_WorkgroupNameKey) == name)
                id = static_cast<SInt32>(GlyphSealSupport::GetDecimalValue(workgroup, kGM_WorkgroupIDKey));
        }
    if (workgroups != nullptr)
        CFRelease(workgroups);
    return id;
}

// The plug-in core running against the agent of this home, as a host runs
// it once started: the bundle laid out in folder, the identity recorded, the
// dialog binding made and the wrapper connected; the agent's services on
// and automatic activation allowed.
struct SRunningCore
{
    pid_t agent = -1;
    CFBundleRef bundle = nullptr;
    CPFInterface* binding = nullptr;
    CoreAgentInterface* wrapper = nullptr;
};

// Empty on success, else what failed.
inline std::string StartAgentAndCore(const std::string& folder, const char* agentProgram, const char* interfaceLibrary,
                                     const char* dialogsFramework, const char* scriptedProgram, SRunningCore& core)
{
    // Tests compare what the agent answers now and later: they begin once
    // its system library has stopped filling.
    FmLogStandaloneAgentTasks();
    const std::vector<size_t> before = FmAgentStartTaskCounts();
    core.agent = Spawn({agentProgram, "-standalone"});
    if (core.agent <= 0 || !AgentAnswers(30000))
        return "the agent does not serve";
    const std::string notEnded = FmAgentStartTasksEnded(before);
    if (!notEnded.empty())
        return "the agent's " + notEnded + " did not end";
    const std::string bundle =
        MakePluginBundle(folder, "com.corvanta.TestPlugin", interfaceLibrary, dialogsFramework, scriptedProgram);
    if (bundle.empty())
        return "no plug-in bundle";
    WriteWholeFile(folder + "/script", "MessageBox button 1\n");
    ::setenv("CPF_SCRIPTED_UI_SCRIPT", (folder + "/script").c_str(), 1);
    ::setenv("CPF_SCRIPTED_UI_LOG", (folder + "/requests").c_str(), 1);
    CFStringRef bundlePath = CFStringCreateWithCString(nullptr, bundle.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, bundlePath, kCFURLPOSIXPathStyle, true);
    core.bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    CFRelease(bundlePath);
    if (core.bundle == nullptr)
        return "the bundle does not open";
    TressoryGlobals::IdentifyPluginBundleID(CFSTR("com.corvanta.TestPlugin"));
    CFStringRef interfaceVersion = CPILoader::GetSharedInstance()->VersionStringRef();
    TressoryGlobals::IdentifyPluginInterfaceVersion(interfaceVersion);
    CFRelease(interfaceVersion);
    TressoryGlobals::IdentifyPluginHostApp(CFSTR("InDesign"));
    TressoryGlobals::IdentifyPluginVersion(CFSTR("1.0"));
    core.binding = TressoryGlobals::GetSharedCPFInterface();
    if (!core.binding->IsValid())
        return "no dialog library";
    if (!FontManagerInterface::CompatibleFontManagerIsRunning())
        return "no connection to the agent";
    core.wrapper = FontManagerInterface::EnterNotificationCallback();
    FontManagerInterface::LeaveNotificationCallback();
    if (core.wrapper == nullptr)
        return "no wrapper";
    CoreAgentInterface::SetLastAgentCheckTime(static_cast<long>(std::time(nullptr)) + 3600);
    core.binding->SetPreferenceForKey(CFSTR("EnablePlugin"), true);
    TressoryGlobals::SetPluginServicesEnabled(true);
    TressoryGlobals::SetLoggedIn(true);
    TressoryGlobals::SetUserHasWorkgroups(true);
    return std::string();
}

// Shuts the core down and stops the agents of this home.
inline void StopAgentAndCore(const char* agentProgram, SRunningCore& core)
{
    if (FontManagerInterface::GetFontManager() != nullptr)
        FontManagerInterface::OnHostAppShuttingDown(false);
    for (pid_t pid : AgentPids(agentProgram))
        ::kill(pid, SIGKILL);
    if (core.agent > 0)
        ::waitpid(core.agent, nullptr, 0);
    core.agent = -1;
}
}  // namespace PluginCoreAgentSandbox
