#pragma once

// GAgentClientRoutes: where the agent's answers to a client go, learned from
// the kernel rather than taken from what a request writes or what the name
// server's file says later. A request names its client ("msg.sender") and
// the name server maps that name to a port, but any process of the user can
// write either: a connection naming another client's receiver would have
// that client's subscriptions undone and its lanes filled with answers it
// never asked for, and a rewritten row would carry the client's messages
// to another process.
//
// The first time a name is seen, its route is learned once: the port of its
// row, the inode of the socket listening there (the kernel's socket
// diagnostics) and the processes of the user that hold that socket among
// their descriptors, up to kMaxHoldersPerRoute of them (one bounded search
// of /proc, GProcessInfo::OSFindSocketHolders, which looks first at the
// process of the connection asking, when known, and at the last few
// processes found: a client opens its links one after another). A listener
// has several holders after a fork: a client and the worker it forked, or
// a client and the child it starts a program in, until that child's exec
// drops it; the child, newer, is often the one found first.
// From then on a request naming the client is served only when the peer
// socket of the connection it came in on is a descriptor of one of those
// processes that still holds the listener: one read of each one's /proc
// descriptors per connection and name (both sockets looked for at once),
// and the verdict is kept for the connection (a reader thread serves one
// connection at a time). When none of them holds the listener any more
// (they ended or exec'd while another process keeps it open), its holders
// are searched again, once, for that connection; a process that does not
// hold the listener cannot bring that about, so a connection naming
// another process's client costs no more than the read of its holders.
// When more processes hold the listener than a route keeps (a client that
// forked many children), a connection from none of those kept is served
// when the process holding its own end holds the listener too: one search
// for that end, once per connection, only for such a route.
// Messages to the client go to the port learned,
// never to one read again from the file; a row rewritten meanwhile changes
// nothing while the learned socket listens. Once it listens no more (the
// client ended, or opened its receiver again, as a restarted client does),
// the next request naming the client learns the route anew; till then the
// route is kept as closed (among the routes without a holder, within their
// bound), and what is still posted to the client is refused at once
// (CheckRoute). A name whose
// holder could not be found is remembered as such for the socket it was
// asked about, so that a request naming it costs no second search. A
// receiver is learned under one name at a time, as the name server's file
// holds a port once: a name whose row was written at a receiver learned
// under another, still listening, is not learned, so that rows written at a
// client's port take no place among that client's routes and cost no
// search: each receiver learned costs one.
//
// Bounded as the outbox's lanes are: at most kMaxRoutes names. A route
// counts under its first holder found, and one holder keeps at most
// kMaxRoutesPerHolder of them, its own used longest ago going first, so
// that one process opening receivers by the thousand pushes out no other
// client's route (the routes whose holder was not found count as one
// holder's). Past kMaxRoutes the route that goes is the one used longest
// ago of the holder keeping the most: many processes at their own bound
// fill the table, and a client keeping a few routes then loses one only
// once every holder keeps as few (a route pushed out is learned again on
// its client's next request, from a name-server file any process of the
// user may have rewritten meanwhile). Names are at most
// GIPCReceiver::kMaxReceiverNameBytes long.
//
// Threads: any; one mutex guards the table, and no search, file or kernel
// question is asked under it. Log lines go to "AgentKernelIPC".

#include <sys/types.h>

#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/noncopyable.hpp>

#include "GProcessInfo.h"
#include "GTypes.h"

class GAgentClientRoutes : private boost::noncopyable
{
public:
    // Names the table keeps at once: as many as the outbox's lanes.
    static constexpr size_t kMaxRoutes = 4096;
    // Names one holder keeps at once: a client process opens a receiver
    // per link (the SDK's, the configuration's, a plug-in's), a handful;
    // the table fills only with 64 holders at their bound.
    static constexpr size_t kMaxRoutesPerHolder = 64;
    // Processes a route keeps as holding its receiver: a client and the
    // few workers or children it forked; a search finding more stops there.
    static constexpr size_t kMaxHoldersPerRoute = 8;

    // The bounds, lower in a test.
    explicit GAgentClientRoutes(size_t maxRoutes = kMaxRoutes, size_t maxRoutesPerHolder = kMaxRoutesPerHolder);

    // Whether the peer of the connection the calling reader thread serves
    // (GIPCReceiver::GetCurrentConnectionSocket) is a process holding the
    // receiver registered under name: 0, or GIPCSender::
    // kReceiverNotAvailable (the request is then not served, and nothing is
    // sent for it to the name's receiver). Learns the route on
    // first sight. On a thread that serves no connection (a message handed
    // to the intake from inside the agent) there is no peer to check: the
    // answer is CheckRoute's.
    TUInt32 VerifySender(const std::string& name);
    // Whether the calling reader thread has a verdict on its connection.
    static bool HasVerdictOnConnection();
    // 0 when the name has a route (learned now if it had none, without a
    // peer to check), GIPCSender::kReceiverNotAvailable otherwise: also at
    // once for a kept route whose socket listens no more (then kept as
    // closed), without a look at the name server. That client has closed
    // its receiver; messages still posted to it (the answer to its last
    // request as it leaves, a task's progress) would each read the file,
    // and wait out a writer holding it.
    TUInt32 CheckRoute(const std::string& name);
    // The port learned for name, when the socket learned still listens
    // there; GIPCSender::kReceiverNotAvailable (the route then kept as closed)
    // otherwise. Learns nothing: for the delivery loop, which must not wait.
    TUInt32 GetPort(const std::string& name, TUInt16& port);
    // The process the kept route of name counts under (its first holder
    // found), 0 when none is kept or none was found. Learns nothing.
    TUInt32 GetHolder(const std::string& name);
    // Routes kept now.
    size_t GetCount();

private:
    struct SRoute
    {
        TUInt16 port = 0;
        TUInt64 listenInode = 0;
        // In the order found; empty: no holder was found for that socket.
        std::vector<TUInt32> holders;
        // The socket listened no more when last asked: kept, without
        // holders, so that what is still posted to its client is refused
        // with no question to the name server or the kernel.
        bool bClosed = false;
        // When last used, on the table's own count.
        TUInt64 usedAt = 0;
        // In the list of names of the holder it counts under.
        std::list<std::string>::iterator holderUsed;
    };

    // Holders found last, looked at first.
    static constexpr size_t kRecentHolders = 8;

    // The route of name as the name server and the kernel give it now;
    // candidate: a process likely to hold it (0: none).
    TUInt32 Learn(const std::string& name, TUInt32 candidate, SRoute& route);
    // The processes holding the socket of that inode now (none: empty).
    void FindHolders(TUInt64 inode, TUInt32 candidate, std::vector<TUInt32>& holders);
    // The holder a route counts under (0: the routes without one).
    static TUInt32 AccountedHolder(const SRoute& route);
    // The kept holder holding both the peer socket and the listener, or 0;
    // bListenerHeld tells whether any still holds the listener.
    static TUInt32 HolderOfPeer(const SRoute& route, TUInt64 peerInode, bool& bListenerHeld);
    // The same, with the holders searched again (and kept) when none of
    // them holds the listener any more.
    TUInt32 ServingHolder(const std::string& name, TUInt32 candidate, TUInt64 peerInode, SRoute& route);
    // When more processes hold the listener than a route keeps: the process
    // holding the peer socket that holds the listener too, then kept among
    // the route's holders, or 0.
    TUInt32 PeerHoldingListener(const std::string& name, TUInt32 candidate, TUInt64 peerInode, SRoute& route);
    // Whether the learned socket still listens at its port.
    static bool IsListening(const SRoute& route);
    // The kept route, or false; marks it used.
    bool Find(const std::string& name, SRoute& route);
    void Keep(const std::string& name, const SRoute& route);
    void KeepLocked(const std::string& name, const SRoute& route);
    // Keeps the route of name, when it is still the one kept, as closed.
    void Close(const std::string& name, SRoute route);
    void Forget(const std::string& name, const SRoute& route);
    // Drops the kept route of name from every list; under mLock. A copy of
    // the name: the caller's may be an entry of those lists.
    void DropLocked(std::string name);
    // The name to drop for room in a full table; under mLock.
    const std::string& OldestOfLargestHolderLocked() const;
    // The kept route while it still listens, else one learned now; a kept
    // route that listens no more is learned anew only with bLearnClosed.
    TUInt32 CurrentRoute(const std::string& name, TUInt32 candidate, bool bLearnClosed, SRoute& route);
    // 0 unless the route's receiver is kept, still listening, under
    // another name; a kept route that listens no more is forgotten.
    TUInt32 CheckListenerFree(const std::string& name, const SRoute& route);

    const size_t mMaxRoutes;
    const size_t mMaxRoutesPerHolder;
    std::mutex mLock;
    std::unordered_map<std::string, SRoute> mRoutes;
    TUInt64 mUseCount = 0;
    // The names each holder (AccountedHolder) keeps, the one used last at
    // the front, for the holders that keep any.
    std::unordered_map<TUInt32, std::list<std::string>> mHolderUse;
    // The name each kept receiver (SRoute::listenInode) is learned under.
    std::unordered_map<TUInt64, std::string> mListenerNames;
    std::vector<TUInt32> mRecentHolders;
};
