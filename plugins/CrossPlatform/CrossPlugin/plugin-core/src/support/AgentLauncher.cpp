// Finding the running agent's folder, launching the agent from its
// launch-info file, and the process helpers.
#include "AgentLauncher.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CPFDialogRequests.h"
#include "CPFDialogRunner.h"
#include "CoreErrorCodes.h"
#include "CoreFoundationLiteBundles.h"
#include "GIPCClient.h"
#include "GOrchidraConfig.h"
#include "GProcessInfo.h"
#include "GProcessManager.h"
#include "GScopedManagedMemory.h"
#include "GSystem.h"
#include "HeadlessHost.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"

const char* const kTypewardenProcessName = "Typewarden";
const char* const kLaunchInfoConfigName = "com.corvanta.Typewarden-LaunchInfo.conf";
const char* const kCompanyName = "Corvanta";
const char* const kTypewardenPathKeyName = "typewarden.path";
const char* const kTypewardenArgsKeyName = "typewarden.args";

namespace
{
// Between two pings of an agent that is not up yet.
constexpr std::chrono::milliseconds kPingRetryPause{100};
// Linux keeps a command name of at most 15 bytes (/proc/<pid>/comm).
constexpr size_t kCommandNameBytes = 15;

std::atomic<bool> sAgentLaunchPending{false};
// How often a wait for an agent whose launched process ended looks for
// another agent process (which logs).
constexpr std::chrono::milliseconds kOtherAgentLookPause{500};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The real user id of the process in /proc/<pid> (the first "Uid:" field of
// its status), or -1.
long RealUserOf(const std::string& procFolder)
{
    std::ifstream status(procFolder + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Uid:", 0) == 0)
            return std::strtol(line.c_str() + 4, nullptr, 10);
    return -1;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The launcher of the agent process last started, kept until the next start:
// whether its child still runs tells a wait for the agent whether to go on.
std::mutex sLaunchedAgentLock;
std::unique_ptr<GProcessManager> sLaunchedAgent;  // under sLaunchedAgentLock

bool LaunchedAgentRuns()
{
    std::lock_guard<std::mutex> guard(sLaunchedAgentLock);
    return sLaunchedAgent && sLaunchedAgent->IsRunning();
}

// Starts program with its one argument through the process launcher every
// starter of the agent uses: detached, in a session of its own, it holds
// none of the host's descriptors (a host's pipes to its plug-in would stay
// open for as long as the agent runs, and the host would never see the
// plug-in end), and it is reaped when it ends.
bool LaunchDetached(const GFileSystemSpec& program, const std::string& argument)
{
    auto launcher = std::make_unique<GProcessManager>();
    if (launcher->SetExecutablePath(program) != 0 ||
        launcher->SetArguments(std::vector<std::string>{argument}) != 0 || launcher->SetDetached(true) != 0 ||
        launcher->Launch() != 0)
        return false;
    std::lock_guard<std::mutex> guard(sLaunchedAgentLock);
    sLaunchedAgent = std::move(launcher);
    return true;
}
}  // namespace

uint32_t GetPathToRunningProcessExe(const std::string& processName, std::string& folder)
{
    OutputIndentedAndFormattedString(1, "Entering GetPathToRunningProcessExe('%s', ...)", processName.c_str());
    uint32_t result = CoreErrorCodes::kUnknownError;
    TUInt32 pid = 0;
    if (GOrchidraConfig::OSGetRunningAgentProcessID(processName, pid) == 0)
    {
        // An agent whose file was since replaced still runs from that folder.
        std::string exe;
        bool replaced = false;
        if (GProcessInfo::OSGetProcessExecutable(pid, exe, replaced) == 0)
        {
            const std::string found = FolderOf(exe);
            if (!found.empty())
            {
                folder = found;
                result = 0;
            }
        }
    }
    OutputIndentedAndFormattedString(-1, "Exiting GetPathToRunningProcessExe('%s', pathToExe='%s')",
                                     processName.c_str(), folder.c_str());
    return result;
}

int32_t FindAndLaunchTypewarden(std::string* folder)
{
    OutputIndentedAndFormattedString(1, "Entering %s", "FindAndLaunchTypewarden");
    int32_t result = -1;
    {
        GScopedManagedMemory pool;
        GFileSystemSpec systemFolder;
        GFileSystemSpec userFolder;
        if (GOrchidraConfig::OSGetAgentLaunchConfigBaseFolders(systemFolder, userFolder) == 0)
        {
            // Linux keeps only the user's copy (the machine's folder is empty).
            GFileSystemSpec file = systemFolder.GetFullPath().empty() ? userFolder : systemFolder;
            file.AppendPathComponent(kLaunchInfoConfigName);
            OutputIndentedAndFormattedString(0, "Will attempt to open '%s'", file.GetFullPath().c_str());
            if (!IsRegularFile(file.GetFullPath()))
                OutputIndentedAndFormattedString(0, "Could not find Typewarden-LaunchInfo.conf");
            // The SDK's reader trusts only a file of the user's that no one
            // else may write.
            GFileSystemSpec program;
            std::string args;
            if (GOrchidraConfig::ReadAgentLaunchConfigFile(program, args) == 0 &&
                IsRegularFile(program.GetFullPath()) && LaunchDetached(program, args))
            {
                if (folder != nullptr)
                    *folder = FolderOf(program.GetFullPath());
                OutputIndentedAndFormattedString(0, "Started '%s' with arguments '%s'", program.GetFullPath().c_str(),
                                                 args.c_str());
                sAgentLaunchPending.store(true);
                result = 0;
            }
        }
    }
    if (result != 0)
        OutputIndentedAndFormattedString(0, "Could not launch Typewarden");
    OutputIndentedAndFormattedString(-1, "%s returning %d", "FindAndLaunchTypewarden", result);
    return result;
}

bool TakeAgentLaunchPending()
{
    return sAgentLaunchPending.exchange(false);
}

namespace
{
// A client of the agent's receiver under the names the SDK's link gives
// both; purpose tells this process's pings apart.
std::unique_ptr<GIPCClient> MakeAgentPingClient(const char* purpose)
{
    const std::string agent =
        GOrchidraConfig::GetAgentIPCReceiverBaseName() + "." + GSystem::OSGetUserSessionIdentifier();
    const std::string client = GOrchidraConfig::GetClientIPCIdentifier() + "." + purpose + "." +
                               GSystem::OSGetUserSessionIdentifier() + "." +
                               std::to_string(GSystem::OSGetProcessIdentifier());
    return std::make_unique<GIPCClient>(client, agent);
}
}  // namespace

namespace
{
// The check's client, kept between pings: a new one starts a receiver and
// registers its name, which costs a few milliseconds at each step of every
// opening. Dropped after a failed ping, so that the next one starts afresh
// (a restarted agent, a receiver that ended). Never destroyed at exit, as
// the objects a client's end needs may be gone by then: EndAgentPings drops
// it at the plug-in's shutdown.
std::mutex sCheckClientLock;
// Set by EndAgentPings: no ping makes a client after the shutdown dropped it.
bool sPingsEnded = false;  // under sCheckClientLock
std::unique_ptr<GIPCClient>& CheckClient()
{
    static std::unique_ptr<GIPCClient>* const sClient = new std::unique_ptr<GIPCClient>();
    return *sClient;
}
}  // namespace

bool AgentAnswersOnePing(uint32_t timeoutMs)
{
    std::unique_ptr<GIPCClient> client;
    {
        std::lock_guard<std::mutex> guard(sCheckClientLock);
        if (sPingsEnded)
            return false;
        client.swap(CheckClient());
    }
    if (!client)
        client = MakeAgentPingClient("check");
    const bool answered = client->PingService(std::max(timeoutMs, GIPCClient::kPingReplyTimeout + 1)) == 0;
    // A ping that ends after the shutdown dropped the kept client goes with
    // its own: kept, it would read the agent on while the host's statics go.
    if (answered)
    {
        std::lock_guard<std::mutex> guard(sCheckClientLock);
        if (!sPingsEnded && !CheckClient())
            CheckClient().swap(client);
    }
    return answered;
}

void EndAgentPings()
{
    std::unique_ptr<GIPCClient> client;
    std::lock_guard<std::mutex> guard(sCheckClientLock);
    sPingsEnded = true;
    client.swap(CheckClient());
}

bool WaitUntilAgentAnswers(uint32_t timeoutMs)
{
    const std::unique_ptr<GIPCClient> client = MakeAgentPingClient("relaunch");
    GIPCClient& ping = *client;
    // A killed agent's name stays registered until its successor registers
    // its own: a ping meanwhile fails as soon as its connection is refused,
    // long before its timeout, so it is sent again until the time is up.
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::milliseconds(timeoutMs);
    uint32_t result = CoreErrorCodes::kError;
    bool gone = false;
    auto nextLook = started;
    for (;;)
    {
        const auto now = std::chrono::steady_clock::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        if (left <= static_cast<long long>(GIPCClient::kPingReplyTimeout))
            break;
        result = ping.PingService(static_cast<TUInt32>(left));
        if (result == 0)
            break;
        // The agent started has ended (another instance held its place, or
        // it failed): with no other agent process either, none will answer.
        if (!LaunchedAgentRuns() && now >= nextLook)
        {
            std::string folder;
            gone = GetPathToRunningProcessExe(kTypewardenProcessName, folder) != 0;
            if (gone)
                break;
            nextLook = now + kOtherAgentLookPause;
        }
        std::this_thread::sleep_for(kPingRetryPause);
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (result != 0)
        OutputIndentedAndFormattedString(0, gone ? "The agent just started ended without answering, after %u ms"
                                                 : "The agent just started did not answer within %u ms",
                                         static_cast<unsigned>(waited));
    else
        OutputIndentedAndFormattedString(0, "The agent answered its ping");
    return result == 0;
}

void GetUsersAppDataDirectory(std::string& path)
{
    if (const char* xdg = getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        path = xdg;
    else if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/')
        path = std::string(home) + "/.local/share";
}

uint32_t GetConfiguredPath(const std::string& folderName, const std::string& fileName, const std::string& key,
                           std::string& value)
{
    std::string library;
    GetUsersAppDataDirectory(library);
    if (library.empty())
        return CoreErrorCodes::kUnknownError;
    std::ifstream in(library + "/" + folderName + "/" + fileName);
    std::string line;
    while (std::getline(in, line))
        if (line.find(key) != std::string::npos && GetValueAtEndOfThisLine(line.c_str(), value))
            return 0;
    return CoreErrorCodes::kUnknownError;
}

bool GetValueAtEndOfThisLine(const char* line, std::string& value)
{
    if (line == nullptr)
        return false;
    const std::string text = line;
    size_t end = text.find('\r');
    if (end == std::string::npos)
        end = text.find('\n');
    if (end == std::string::npos)
        end = text.size();
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals > end)
        return false;
    value = text.substr(equals + 1, end - equals - 1);
    return true;
}

bool ReadFieldFromVersionResource(const char* bundlePath, const char* key, uint32_t bufferSize, char* buffer)
{
    if (bundlePath == nullptr)
        return false;
    CFURLRef url =
        CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bundlePath),
                                                static_cast<CFIndex>(std::strlen(bundlePath)), true);
    CFBundleRef bundle = url != nullptr ? CFBundleCreate(kCFAllocatorDefault, url) : nullptr;
    if (url != nullptr)
        CFRelease(url);
    OutputIndentedAndFormattedString(0,
                                     "CFBundleCreate() returned 0x%08x on attempt to load plug-in interface from '%s'",
                                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(bundle)), bundlePath);
    if (bundle == nullptr)
        return false;
    CFStringRef name =
        key != nullptr ? CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8) : nullptr;
    const void* value = name != nullptr ? CFBundleGetValueForInfoDictionaryKey(bundle, name) : nullptr;
    if (name != nullptr)
        CFRelease(name);
    if (value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() && buffer != nullptr && bufferSize > 0)
    {
        const std::string text = GetStdString(static_cast<CFStringRef>(value));
        const size_t n = std::min<size_t>(text.size(), bufferSize - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    // Bundles stay loaded for the life of the process: nothing to release.
    return true;
}

bool ReadVersionResource(const char* bundlePath, uint32_t bufferSize, char* buffer)
{
    return ReadFieldFromVersionResource(bundlePath, "CFBundleShortVersionString", bufferSize, buffer);
}

bool appIsRunning(const char* name)
{
    if (name == nullptr)
        return false;
    const std::string wanted = std::string(name).substr(0, kCommandNameBytes);
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return false;
    bool found = false;
    while (dirent* entry = readdir(proc))
    {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        if (RealUserOf(folder) != static_cast<long>(getuid()))
            continue;
        std::ifstream comm(folder + "/comm");
        std::string command;
        if (std::getline(comm, command) && command == wanted)
        {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}

int32_t GetProcessID(CFStringRef, int32_t&)
{
    return kProcessNotFound;
}

int32_t SetFrontApplication(int32_t)
{
    return 0;
}

namespace
{
std::mutex sDialogProgramLock;
std::string sDialogProgram;

// The key as a string object (the caller releases it).
CFStringRef Key(const char* key)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
}

void SetTextForKey(CFMutableDictionaryRef dictionary, const char* key, const std::string& text)
{
    CFStringRef name = Key(key);
    CFStringRef value = CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
    if (name != nullptr && value != nullptr)
        CFDictionarySetValue(dictionary, name, value);
    for (CFStringRef made : {name, value})
        if (made != nullptr)
            CFRelease(made);
}

const void* ValueForKey(CFDictionaryRef dictionary, const char* key)
{
    CFStringRef name = Key(key);
    const void* value = name != nullptr ? CFDictionaryGetValue(dictionary, name) : nullptr;
    if (name != nullptr)
        CFRelease(name);
    return value;
}

// The program's answer to request (the caller releases it), or null when
// there is no program or it gives none; what is the caller's name, logged.
CFDictionaryRef AskDialogProgram(const char* what, CFDictionaryRef request)
{
    const std::string program = GetDialogProgramPath();
    if (program.empty())
    {
        OutputIndentedAndFormattedString(0, "%s: no dialog program, the dialog library was not found", what);
        return nullptr;
    }
    CPF::CPFDialogRunner runner(program);
    CFDictionaryRef answer = runner.Run(request);
    if (answer == nullptr)
        OutputIndentedAndFormattedString(0, "%s: the dialog program '%s' gave no answer", what, program.c_str());
    return answer;
}

// The answer's "Button", -1 when it holds none.
int32_t AnsweredButton(CFDictionaryRef answer)
{
    const void* value = ValueForKey(answer, CPF::kAnswerButtonKey);
    SInt32 button = -1;
    if (value == nullptr || CFGetTypeID(value) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &button))
        return -1;
    return button;
}
}  // namespace

void SetDialogProgramPath(const std::string& program)
{
    std::lock_guard<std::mutex> guard(sDialogProgramLock);
    sDialogProgram = program;
}

std::string GetDialogProgramPath()
{
    std::lock_guard<std::mutex> guard(sDialogProgramLock);
    return sDialogProgram;
}

int32_t ShowSaveFolderDialog(const std::string& defaultName, std::string& path, CFStringRef title, CFStringRef message,
                             CFStringRef nameFormat)
{
    GScopedManagedMemory pool;
    CFMutableDictionaryRef request = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks);
    SetTextForKey(request, CPF::kRequestDialogKey, CPF::kDialogSaveFolder);
    SetTextForKey(request, CPF::kSaveFolderTitleKey, GetStdString(title));
    SetTextForKey(request, CPF::kSaveFolderMessageKey, GetStdString(message));
    SetTextForKey(request, CPF::kSaveFolderNameKey, FillOneObjectArgument(GetStdString(nameFormat), defaultName));
    CFDictionaryRef answer = AskDialogProgram("ShowSaveFolderDialog", request);
    CFRelease(request);
    int32_t result = -1;
    if (answer != nullptr)
    {
        const void* chosen = ValueForKey(answer, CPF::kSaveFolderPathKey);
        const std::string folder = chosen != nullptr && CFGetTypeID(chosen) == CFStringGetTypeID()
                                       ? GetStdString(static_cast<CFStringRef>(chosen))
                                       : std::string();
        if (AnsweredButton(answer) == CPF::kSaveFolderSaved && !folder.empty())
        {
            path = folder;
            result = 0;
        }
        CFRelease(answer);
    }
    OutputIndentedAndFormattedString(0, "ShowSaveFolderDialog('%s') returning %d, path='%s'", defaultName.c_str(),
                                     result, result == 0 ? path.c_str() : "");
    return result;
}

int32_t ShowMessage(CFStringRef text)
{
    CFMutableDictionaryRef request = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks);
    SetTextForKey(request, CPF::kRequestDialogKey, CPF::kDialogMessageBox);
    SetTextForKey(request, CPF::kMessageBoxHeaderKey, "");
    SetTextForKey(request, CPF::kMessageBoxDescriptionKey, GetStdString(text));
    CFMutableArrayRef buttons = CFArrayCreateMutable(kCFAllocatorDefault, 1, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(buttons, CFSTR("OK"));
    CFStringRef buttonsKey = Key(CPF::kMessageBoxButtonsKey);
    CFDictionarySetValue(request, buttonsKey, buttons);
    CFRelease(buttonsKey);
    CFRelease(buttons);
    // With nobody to answer, the alert comes up and nobody waits for it.
    const std::string program = HeadlessHost::IsHostHeadless() ? GetDialogProgramPath() : std::string();
    if (!program.empty())
    {
        OutputIndentedAndFormattedString(0, "ShowMessage: the host runs headless, the alert is not waited for");
        (void)CPF::CPFDialogRunner(program).Start(request);
    }
    else if (CFDictionaryRef answer = AskDialogProgram("ShowMessage", request))
        CFRelease(answer);
    CFRelease(request);
    return 1;
}
