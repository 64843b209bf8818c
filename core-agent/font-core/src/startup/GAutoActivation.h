#pragma once

// Font auto-activation: when an application asks for a font that is not
// active, the agent activates a font of the user's library of that
// PostScript or family name, for the applications on the user's
// auto-activation list while the user's preference is on. Names that found
// nothing are remembered, so that repeated requests do not search again,
// until fonts are added or the active fonts change.
//
// fontconfig has no hook for a missing font, so on Linux requests come
// through a socket of the agent's own: a SOCK_SEQPACKET Unix socket
// "auto-activation.sock" in the user's 0700 runtime folder (SocketPath for a
// runtime folder whose path is too long for it), one key/value
// tree (its XML) per packet, one packet per connection, no answer. The
// requester is the socket's peer (SO_PEERCRED): another user is refused,
// and its executable (/proc/<pid>/exe) is what the list is checked against,
// never a process id the request carries. Host plug-ins send the requests.

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GKVTree.h"
#include "GTypes.h"

class OSAutoActivationHandler;

class GAutoActivation
{
public:
    // Installs the handler (starting its request thread) unless one is; 0 also then.
    static TUInt32 OSInstallAutoActivation();
    // Stops and drops the handler; 0, also when none is installed.
    static TUInt32 OSRemoveAutoActivation();
    // Forgets the unfound names of the installed handler; safe from any
    // thread, also from within a request.
    static void OSResetUnfoundNames();
    // The installed handler, or null.
    static std::shared_ptr<OSAutoActivationHandler> GetInstalledHandler();

private:
    GAutoActivation() = delete;
};

class OSAutoActivationHandler
{
public:
    // The request keys.
    static constexpr const char* kClientPIDKey = "ATS client pid";
    static constexpr const char* kPostScriptNameKey = "font PS name";
    static constexpr const char* kFontNameKey = "font name";
    static constexpr const char* kFamilyNameKey = "font family name";
    static constexpr const char* kNameTableEntriesKey = "font name table entries";
    static constexpr const char* kPlatformCodeKey = "font platform code";
    static constexpr const char* kScriptCodeKey = "font script code";
    static constexpr const char* kNameTableBytesKey = "font name table bytes";
    static constexpr const char* kSocketName = "auto-activation.sock";
    // The socket: kSocketName in the runtime folder, or, when that path is
    // too long for a socket's address, a name of the runtime folder's own in
    // a 0700 folder of the user's under /tmp.
    static TUInt32 SocketPath(std::string& path);
    // The same; on failure problem says in words what is wrong with the
    // short folder (another user's, a link, not a folder), where it can.
    static TUInt32 SocketPath(std::string& path, std::string& problem);

    OSAutoActivationHandler();
    virtual ~OSAutoActivationHandler();

    // Opens the request socket and starts the request thread.
    TUInt32 Start();
    // Stops the request thread; requests then go unanswered. Waits for a
    // request being handled.
    void Cleanup();

    // One request, handled whole under the request lock.
    void HandleAutoActivationMessage(const GKVTree& request);
    void ResetUnfoundNames();

    // "ATS client pid", 0 when missing.
    int GetClientPID(const GKVTree& request) const;
    virtual bool ShouldWeIgnorePID(int pid);
    bool ShouldWeIgnorePath(const std::string* path);
    std::vector<std::string> GetAutoActivationApps();
    bool IsAutoActivationEnabled();

    size_t CountUnfoundNames();

protected:
    // The executable of a process, false when it cannot be read.
    virtual bool OSGetProcessExecutable(int pid, std::string& path);

private:
    enum ERequestKind
    {
        kRequest_None,
        kRequest_PostScriptName,
        kRequest_FamilyName
    };

    // A font's names are a few dozen bytes; the names remembered of each
    // kind are bounded in count and so in bytes.
    static constexpr size_t kMaxNameBytes = 256;
    static constexpr size_t kMaxUnfoundNames = 4096;

    ERequestKind ChooseName(const GKVTree& request, std::string& name);
    bool IsUnfound(ERequestKind kind, const std::string& name);
    void RememberUnfound(ERequestKind kind, const std::string& name);

    // The request thread and its socket (the platform half).
    void BackgroundAutoActivation();
    void OSServeOneConnection(int connection);

    // Held for a whole request: requests are handled one at a time.
    std::mutex mHandleActivationLock;
    // Held only around each use of the two sets: a reset arrives from within
    // a request (the engine it used posts its activation notification).
    std::mutex mUnfoundLock;
    std::set<std::string> mUnfoundPostScriptNames;
    std::set<std::string> mUnfoundFamilyNames;

    int mListenSocket;
    int mStopEvent;
    std::thread mThread;
};
