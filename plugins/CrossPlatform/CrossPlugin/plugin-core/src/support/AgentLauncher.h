#pragma once

// Finding and starting the agent Typewarden, and the small process and
// panel helpers of the core.
//
// The running agent is the process its pid file in the runtime folder names
// (read by the SDK's configuration layer, which checks the file's owner and
// mode, the process's start time, its uid and /proc/<pid>/exe). The agent is
// started from the launch-info file the agent leaves in the user's data
// folder, trusted only when owned by the user and writable by no one else;
// it is started with its one argument by the process launcher the SDK
// starts it with (GProcessManager, detached): in a session of its own, its
// standard streams on /dev/null and none of the host's other descriptors
// open, without waiting for it to be ready: a caller that needs it must wait
// for it.
//
// The save panel and the plain alert are dialogs of the dialog program
// CorvantaPluginsUI that lies beside the dialog library the binding found;
// the core starts it itself, since the alert also reports a library that
// could not be bound.
//
// Results are unsigned error codes (0 success) unless a comment says
// otherwise; each function traces its steps. The shared values are the
// dialog program's path, behind a lock, and whether a launch awaits its
// agent: any thread may call; the dialogs belong on the host's main thread.

#include <cstdint>
#include <string>

#include "CoreFoundationLite.h"

// "Typewarden", the name of the agent's program and of its pid file.
extern const char* const kTypewardenProcessName;
extern const char* const kLaunchInfoConfigName;   // "com.corvanta.Typewarden-LaunchInfo.conf"
extern const char* const kCompanyName;            // "Corvanta"
extern const char* const kTypewardenPathKeyName;  // "typewarden.path"
extern const char* const kTypewardenArgsKeyName;  // "typewarden.args"

// 0 and the folder of the running program (ending in "/"), or
// CoreErrorCodes::kUnknownError with folder unchanged.
uint32_t GetPathToRunningProcessExe(const std::string& processName, std::string& folder);
// 0 when the agent program was started (folder, when given, receives its
// folder ending in "/"), -1 otherwise. Does not ask whether one runs.
int32_t FindAndLaunchTypewarden(std::string* folder);
// Whether FindAndLaunchTypewarden started the agent since the last call,
// which forgets it: whoever needs the agent next waits for it first.
bool TakeAgentLaunchPending();
// A started agent serves its IPC within this (it opens its database and
// vault first).
constexpr uint32_t kAgentReadyTimeoutMs = 10000;
// Whether the agent answers its IPC ping within timeoutMs (a failure logged);
// a ping refused before then, as while a killed agent's name still stands
// for its successor, is sent again.
bool WaitUntilAgentAnswers(uint32_t timeoutMs);
// Whether the running agent answers one ping within timeoutMs (at least
// 501). A stopped agent takes the ping's bytes and never acknowledges them:
// the call then lasts as long as the IPC's acknowledgement wait (30 s), so
// a caller that must not wait that long runs it on a thread of its own.
// Pings that run at once take clients of their own; one that answered is
// kept for the next ping.
bool AgentAnswersOnePing(uint32_t timeoutMs);
// Drops the kept ping client (its receiver and its registered name); pings
// still out keep theirs until they end, and then drop it. For good, as the
// agent link ends at the host's quit.
void EndAgentPings();
// The value of the first line of <Library>/<folderName>/<fileName> holding
// key for which GetValueAtEndOfThisLine succeeds; kUnknownError otherwise.
uint32_t GetConfiguredPath(const std::string& folderName, const std::string& fileName, const std::string& key,
                           std::string& value);
// The user's Library folder ($XDG_DATA_HOME); path unchanged when there is none.
void GetUsersAppDataDirectory(std::string& path);
// The text after the first "=" up to the first carriage return (else line
// feed, else the end), untrimmed; false without "=" before that end.
bool GetValueAtEndOfThisLine(const char* line, std::string& value);
// True when a bundle could be created for the folder path; buffer (always
// terminated, cut to bufferSize - 1) receives the Info.plist string under key,
// and is left as it was when there is none.
bool ReadFieldFromVersionResource(const char* bundlePath, const char* key, uint32_t bufferSize, char* buffer);
bool ReadVersionResource(const char* bundlePath, uint32_t bufferSize, char* buffer);
// A process of the caller's uid whose command name (15 bytes at most on
// Linux) equals name.
bool appIsRunning(const char* name);
// No process on Linux carries a bundle identifier: the end-of-list status
// (kProcessNotFound), processID unchanged.
constexpr int32_t kProcessNotFound = -600;
int32_t GetProcessID(CFStringRef bundleIdentifier, int32_t& processID);
// No front process to change on Linux: 0, nothing done.
int32_t SetFrontApplication(int32_t processID);
// The dialog program the two dialogs below start: the dialog binding sets
// it once it has found the library's bundle; empty (nothing shown) before.
void SetDialogProgramPath(const std::string& program);
std::string GetDialogProgramPath();
// Asks where a new folder goes, its name field holding nameFormat applied to
// defaultName (FillOneObjectArgument): 0 and the chosen path, or -1
// (cancelled, or the program cannot be started or gives no path: logged)
// with path unchanged.
int32_t ShowSaveFolderDialog(const std::string& defaultName, std::string& path, CFStringRef title, CFStringRef message,
                             CFStringRef nameFormat);
// A plain alert: no header, the text unchanged (never a format), one OK
// button. 1, its button's answer, also when it cannot be shown (logged).
int32_t ShowMessage(CFStringRef text);
