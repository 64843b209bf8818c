#include "GAgentClientRoutes.h"

#include <unistd.h>

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GLogger.h"
#include "GNameServer.h"
#include "MIPCConnectionFactory.h"

namespace
{
const char* const kLogId = "AgentKernelIPC";

// The verdict on the connection this reader thread serves, for the name
// it was asked about: a client sends every request of a connection under
// one name.
struct SConnectionVerdict
{
    TUInt64 connectionID = 0;
    std::string name;
    TUInt32 result = 0;
    // The process found to hold the connection's other end, or 0.
    TUInt32 peerPid = 0;
};
thread_local SConnectionVerdict tVerdict;

// The first characters of a name, for a log line that must not carry a
// name another process chose in full.
std::string NameHead(const std::string& name)
{
    const size_t kShown = 24;
    return name.size() <= kShown ? name : name.substr(0, kShown) + "...";
}
}  // namespace

GAgentClientRoutes::GAgentClientRoutes(size_t maxRoutes, size_t maxRoutesPerHolder)
    : mMaxRoutes(std::max<size_t>(maxRoutes, 1)), mMaxRoutesPerHolder(std::max<size_t>(maxRoutesPerHolder, 1))
{
}

TUInt32 GAgentClientRoutes::Learn(const std::string& name, TUInt32 candidate, SRoute& route)
{
    TUInt16 port = 0;
    const TUInt32 lookupErr = GNameServer::GetSharedInstance().GetPortByKey(name, port);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, lookupErr != CoreErrorCodes::kSuccess,
             GIPCSender::kReceiverNotAvailable);
    TUInt64 inode = 0;
    uid_t uid = 0;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, MIPCConnectionFactory::OSGetListeningSocket(port, inode, uid));
    // Another user's socket on a port left in the file is no client of ours.
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, uid != ::geteuid(), GIPCSender::kReceiverNotAvailable);
    route = SRoute();
    route.port = port;
    route.listenInode = inode;
    // Before the search: a row written at a learned receiver costs none.
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CheckListenerFree(name, route));
    FindHolders(inode, candidate, route.holders);
    if (route.holders.empty())
        GLogger::GetSharedInstance().LogInfo(kLogId, "No process of the user holds the receiver of %s",
                                             NameHead(name).c_str());
    return CoreErrorCodes::kSuccess;
}

void GAgentClientRoutes::FindHolders(TUInt64 inode, TUInt32 candidate, std::vector<TUInt32>& holders)
{
    std::vector<TUInt32> candidates{candidate};
    {
        std::lock_guard<std::mutex> guard(mLock);
        candidates.insert(candidates.end(), mRecentHolders.begin(), mRecentHolders.end());
    }
    if (GProcessInfo::OSFindSocketHolders(inode, candidates, GProcessInfo::SSocketSearchLimits(), kMaxHoldersPerRoute,
                                          holders) != CoreErrorCodes::kSuccess)
    {
        holders.clear();
        return;
    }
    std::lock_guard<std::mutex> guard(mLock);
    // The first found ends at the front.
    for (auto pid = holders.rbegin(); pid != holders.rend(); ++pid)
    {
        auto known = std::find(mRecentHolders.begin(), mRecentHolders.end(), *pid);
        if (known != mRecentHolders.end())
            mRecentHolders.erase(known);
        else if (mRecentHolders.size() >= kRecentHolders)
            mRecentHolders.pop_back();
        mRecentHolders.insert(mRecentHolders.begin(), *pid);
    }
}

TUInt32 GAgentClientRoutes::AccountedHolder(const SRoute& route)
{
    return route.holders.empty() ? 0 : route.holders.front();
}

TUInt32 GAgentClientRoutes::HolderOfPeer(const SRoute& route, TUInt64 peerInode, bool& bListenerHeld)
{
    bListenerHeld = false;
    for (const TUInt32 pid : route.holders)
    {
        // A process that ended may have left its id to another, which would
        // hold the peer but not the listener.
        const std::vector<bool> held = GProcessInfo::OSProcessHoldsSockets(pid, {peerInode, route.listenInode});
        if (held[0] && held[1])
            return pid;
        bListenerHeld = bListenerHeld || held[1];
    }
    return 0;
}

TUInt32 GAgentClientRoutes::ServingHolder(const std::string& name, TUInt32 candidate, TUInt64 peerInode, SRoute& route)
{
    bool bListenerHeld = false;
    TUInt32 holder = HolderOfPeer(route, peerInode, bListenerHeld);
    if (holder != 0 || route.holders.empty())
        return holder;
    if (!bListenerHeld)
    {
        // The listener still listens (CurrentRoute saw it) but in processes
        // not kept: the holders kept exec'd or ended after a fork.
        FindHolders(route.listenInode, candidate, route.holders);
        Keep(name, route);
        holder = HolderOfPeer(route, peerInode, bListenerHeld);
        if (holder != 0)
            return holder;
    }
    // A search that found fewer than its bound found every holder; one that
    // stopped at it may have left out the connecting process.
    if (route.holders.size() < kMaxHoldersPerRoute)
        return 0;
    return PeerHoldingListener(name, candidate, peerInode, route);
}

TUInt32 GAgentClientRoutes::PeerHoldingListener(const std::string& name, TUInt32 candidate, TUInt64 peerInode,
                                                SRoute& route)
{
    // The processes holding the connection's own end: the one that made it
    // and any it forked since, a few.
    std::vector<TUInt32> peers;
    FindHolders(peerInode, candidate, peers);
    for (const TUInt32 pid : peers)
    {
        if (!GProcessInfo::OSProcessHoldsSockets(pid, {route.listenInode})[0])
            continue;
        // Kept in place of the holder found last, behind the one the route
        // counts under: its next connections cost no search.
        route.holders.pop_back();
        route.holders.insert(route.holders.begin() + 1, pid);
        Keep(name, route);
        return pid;
    }
    return 0;
}

bool GAgentClientRoutes::IsListening(const SRoute& route)
{
    TUInt64 inode = 0;
    uid_t uid = 0;
    return MIPCConnectionFactory::OSGetListeningSocket(route.port, inode, uid) == CoreErrorCodes::kSuccess &&
           inode == route.listenInode;
}

bool GAgentClientRoutes::Find(const std::string& name, SRoute& route)
{
    std::lock_guard<std::mutex> guard(mLock);
    auto found = mRoutes.find(name);
    if (found == mRoutes.end())
        return false;
    std::list<std::string>& holderNames = mHolderUse[AccountedHolder(found->second)];
    holderNames.splice(holderNames.begin(), holderNames, found->second.holderUsed);
    found->second.usedAt = ++mUseCount;
    route = found->second;
    return true;
}

void GAgentClientRoutes::DropLocked(std::string name)
{
    auto found = mRoutes.find(name);
    if (found == mRoutes.end())
        return;
    auto holder = mHolderUse.find(AccountedHolder(found->second));
    holder->second.erase(found->second.holderUsed);
    if (holder->second.empty())
        mHolderUse.erase(holder);
    auto listener = mListenerNames.find(found->second.listenInode);
    if (listener != mListenerNames.end() && listener->second == name)
        mListenerNames.erase(listener);
    mRoutes.erase(found);
}

const std::string& GAgentClientRoutes::OldestOfLargestHolderLocked() const
{
    const std::list<std::string>* victim = nullptr;
    TUInt64 victimUsedAt = 0;
    for (const auto& holder : mHolderUse)
    {
        const std::list<std::string>& names = holder.second;
        const TUInt64 usedAt = mRoutes.at(names.back()).usedAt;
        if (victim == nullptr || names.size() > victim->size() ||
            (names.size() == victim->size() && usedAt < victimUsedAt))
        {
            victim = &names;
            victimUsedAt = usedAt;
        }
    }
    return victim->back();
}

void GAgentClientRoutes::Keep(const std::string& name, const SRoute& route)
{
    std::lock_guard<std::mutex> guard(mLock);
    KeepLocked(name, route);
}

void GAgentClientRoutes::KeepLocked(const std::string& name, const SRoute& route)
{
    // Learned anew (by another thread too): its holder may be another now.
    DropLocked(name);
    const auto holder = mHolderUse.find(AccountedHolder(route));
    if (holder != mHolderUse.end() && holder->second.size() >= mMaxRoutesPerHolder)
        DropLocked(holder->second.back());
    else if (mRoutes.size() >= mMaxRoutes)
        DropLocked(OldestOfLargestHolderLocked());
    std::list<std::string>& holderNames = mHolderUse[AccountedHolder(route)];
    holderNames.push_front(name);
    mListenerNames[route.listenInode] = name;
    SRoute& kept = mRoutes.emplace(name, route).first->second;
    kept.usedAt = ++mUseCount;
    kept.holderUsed = holderNames.begin();
}

void GAgentClientRoutes::Close(const std::string& name, SRoute route)
{
    std::lock_guard<std::mutex> guard(mLock);
    auto found = mRoutes.find(name);
    // A route learned anew meanwhile stays.
    if (found == mRoutes.end() || found->second.listenInode != route.listenInode || found->second.bClosed)
        return;
    route.holders.clear();
    route.bClosed = true;
    KeepLocked(name, route);
}

void GAgentClientRoutes::Forget(const std::string& name, const SRoute& route)
{
    std::lock_guard<std::mutex> guard(mLock);
    auto found = mRoutes.find(name);
    // A route learned anew meanwhile stays.
    if (found == mRoutes.end() || found->second.listenInode != route.listenInode)
        return;
    DropLocked(name);
}

TUInt32 GAgentClientRoutes::CheckListenerFree(const std::string& name, const SRoute& route)
{
    std::string other;
    SRoute otherRoute;
    {
        std::lock_guard<std::mutex> guard(mLock);
        auto listener = mListenerNames.find(route.listenInode);
        if (listener == mListenerNames.end() || listener->second == name)
            return CoreErrorCodes::kSuccess;
        other = listener->second;
        otherRoute = mRoutes.at(other);
    }
    // A receiver listens under one name (the name server's file holds a
    // port once): a second name at a receiver learned under another is a
    // row some process wrote over the client's, and must not count among
    // that client's routes, where it would push out its own.
    if (!otherRoute.bClosed && IsListening(otherRoute))
    {
        GLogger::GetSharedInstance().LogInfo(kLogId, "Not learning %s: its receiver is learned under another name",
                                             NameHead(name).c_str());
        CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, GIPCSender::kReceiverNotAvailable);
    }
    Forget(other, otherRoute);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentClientRoutes::CurrentRoute(const std::string& name, TUInt32 candidate, bool bLearnClosed, SRoute& route)
{
    if (Find(name, route))
    {
        if (!route.bClosed && IsListening(route))
            return CoreErrorCodes::kSuccess;
        // The client has closed that receiver (it ended, or opened another):
        // whatever registers the name now is learned as its first sight is.
        Close(name, route);
        CHK_TRUE(GLogger::kLoggingLevel_Debug, kLogId, bLearnClosed, GIPCSender::kReceiverNotAvailable);
    }
    const TUInt32 err = Learn(name, candidate, route);
    // The name server's connection is the thread's: a reader's ends with it.
    MIPCConnectionFactory::sharedInstance().cleanupResources();
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, err);
    Keep(name, route);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentClientRoutes::VerifySender(const std::string& name)
{
    const int fd = GIPCReceiver::GetCurrentConnectionSocket();
    const TUInt64 connectionID = GIPCReceiver::GetCurrentConnectionID();
    if (fd < 0)
        return CheckRoute(name);
    if (tVerdict.connectionID == connectionID && tVerdict.name == name)
        return tVerdict.result;
    const TUInt32 knownPeer = tVerdict.connectionID == connectionID ? tVerdict.peerPid : 0;
    SRoute route;
    TUInt64 peerInode = 0;
    TUInt32 holder = 0;
    if (CurrentRoute(name, knownPeer, true, route) == CoreErrorCodes::kSuccess &&
        MIPCConnectionFactory::OSGetPeerSocketInode(fd, peerInode) == CoreErrorCodes::kSuccess)
        holder = ServingHolder(name, knownPeer, peerInode, route);
    const TUInt32 result = holder != 0 ? CoreErrorCodes::kSuccess : GIPCSender::kReceiverNotAvailable;
    if (result != CoreErrorCodes::kSuccess)
        GLogger::GetSharedInstance().LogInfo(
            kLogId, "Not serving connection %llu as %s: it is not a process holding that client's receiver",
            static_cast<unsigned long long>(connectionID), NameHead(name).c_str());
    tVerdict.connectionID = connectionID;
    tVerdict.name = name;
    tVerdict.result = result;
    tVerdict.peerPid = holder != 0 ? holder : knownPeer;
    return result;
}

bool GAgentClientRoutes::HasVerdictOnConnection()
{
    const TUInt64 connectionID = GIPCReceiver::GetCurrentConnectionID();
    return connectionID != 0 && tVerdict.connectionID == connectionID;
}

TUInt32 GAgentClientRoutes::CheckRoute(const std::string& name)
{
    SRoute route;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CurrentRoute(name, 0, false, route));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentClientRoutes::GetPort(const std::string& name, TUInt16& port)
{
    SRoute route;
    CHK_TRUE(GLogger::kLoggingLevel_Debug, kLogId, Find(name, route) && !route.bClosed,
             GIPCSender::kReceiverNotAvailable);
    if (!IsListening(route))
    {
        Close(name, route);
        CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, GIPCSender::kReceiverNotAvailable);
    }
    port = route.port;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentClientRoutes::GetHolder(const std::string& name)
{
    std::lock_guard<std::mutex> guard(mLock);
    auto found = mRoutes.find(name);
    return found == mRoutes.end() ? 0 : AccountedHolder(found->second);
}

size_t GAgentClientRoutes::GetCount()
{
    std::lock_guard<std::mutex> guard(mLock);
    return mRoutes.size();
}
