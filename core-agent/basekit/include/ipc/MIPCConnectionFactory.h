#pragma once

// MIPCConnectionFactory: makes the sockets of the local IPC and ties them to
// the name server (GNameServer). A service's listening socket is bound to
// 127.0.0.1 on a port the kernel picks and recorded under the service's name;
// a client socket is connected to the port looked up by name.
//
// Only the user's own processes may talk to each other. A connection is
// accepted by GIPCReceiver only when the socket at its far end belongs to
// the same uid, and a client connection is handed out only when the
// listening side belongs to the same uid; both ask the kernel's socket
// diagnostics (NETLINK_SOCK_DIAG) about the exact address pair.
//
// One process-wide instance (sharedInstance); any thread may call it. The
// name server is used outside the factory's lock through per-thread
// connections, so callers end their name-server work on a thread with
// cleanupResources. Log lines go to "IPC".

#include <sys/types.h>

#include <atomic>
#include <map>
#include <string>

#include "GMutex.h"
#include "GTypes.h"

class MIPCConnectionFactory
{
public:
    static MIPCConnectionFactory& sharedInstance();
    // Deletes the name-server rows this process registered and that still
    // hold the port it registered; other processes' rows stay.
    static void clearPortDB();

    // An empty service table and a zero (no) socket timeout.
    MIPCConnectionFactory();
    // Closes every listening socket still published (not unregistered).
    ~MIPCConnectionFactory();

    // The microseconds part of the socket timeout, which becomes 1 s on the
    // first call (so the call returns 0).
    TSInt32 socketTimeoutMicroseconds();
    // A listening socket on 127.0.0.1 (backlog 64) registered under the
    // name, or -1. The factory owns it until publishedServiceDied. *pErr
    // (when given) is 0 on success, and on failure says why: GIPCReceiver::kNameServerFileHeld
    // when another process's write held the name-server file past the
    // registration's wait, kCreateFailed otherwise.
    int serverConnectionForName(const std::string& name, TUInt32* pErr = nullptr);
    // 0 and a connected, non-blocking socket in *fd (owned by the caller);
    // on failure the code and -1: kNullPointer without fd, the name server's
    // code (kNotFound) for an unknown name, kError when the connect fails or
    // the listening side belongs to another user, or the listener has not
    // taken the connection within connectWaitMs. *port (when given) is the
    // port the name server gave, 0 when it gave none.
    TUInt32 clientConnectionForName(const std::string& name, int* fd, TUInt32 connectWaitMs = kConnectWaitMs,
                                    TUInt16* port = nullptr);
    // How long a connect may wait for the listener to take it: on loopback
    // a connect completes at once unless the listener's queue is full, and
    // this leaves room for the kernel's first two retries (1 s, then 2 s).
    static constexpr TUInt32 kConnectWaitMs = 5000;
    // The same in two steps, for a caller that waits for many connects at
    // once without a thread each: 0 and a non-blocking socket whose connect
    // has begun (bInProgress: wait for it to be writable, then read
    // SO_ERROR) or is done; the name server's code or kError otherwise.
    TUInt32 startClientConnectionForName(const std::string& name, int* fd, bool& bInProgress,
                                         TUInt16* port = nullptr);
    // The same to the port given, which the caller took for the name's
    // (the name is only logged): kError when the connect cannot begin.
    TUInt32 startClientConnectionToPort(const std::string& name, TUInt16 port, int* fd, bool& bInProgress);
    // Once the connect is done: 0 when the listening side is this user's
    // (the socket then set up as clientConnectionForName's), kError
    // otherwise; the socket stays the caller's either way.
    TUInt32 finishClientConnection(const std::string& name, int fd);
    // Closes this process's listening socket for the name and deletes the
    // name's row if it still holds that socket's port. A name this process
    // did not publish is left alone.
    void publishedServiceDied(const std::string& name);
    // 0 when the name server has a port for the name; connects nothing.
    // GIPCReceiver::kNameServerFileHeld when another process's write held
    // the file past the look-up's wait, the name server's code otherwise.
    TUInt32 findService(const std::string& name);
    // findService found it.
    bool serviceIsRegistered(const std::string& name);
    // Releases the calling thread's name-server connection.
    void cleanupResources();

    // The owner uid of the socket at the other end of the connected TCP
    // socket fd (both ends on this host), taken only from the kernel's
    // answer for exactly that address pair and a connection that stands
    // (ESTABLISHED or CLOSE_WAIT). GIPCSender::kReceiverDisconnected when the
    // peer has gone: a peer that already closed has a time-wait socket whose
    // uid reads as 0, one that reset has none. kError when the kernel could
    // not be asked.
    static TUInt32 OSGetPeerSocketUid(int fd, uid_t& uid);
    // The owner uid of the peer socket of fd as OSGetPeerSocketUid, when the
    // socket is still open in a process too (non-zero inode); asked right
    // after accept, before anything is read. GIPCSender::kReceiverDisconnected
    // when the peer has gone (its socket closed, reset or no longer known to
    // the kernel), kError when the kernel could not be asked.
    static TUInt32 OSGetPeerProcessUid(int fd, uid_t& uid);
    // True only when OSGetPeerProcessUid finds our uid.
    static bool OSIsPeerOfCurrentUser(int fd);
    // The inode of the peer socket of fd, when it is open in a process as
    // OSGetPeerProcessUid requires; the same codes. A process holding that
    // inode among its descriptors holds the connection's other end.
    static TUInt32 OSGetPeerSocketInode(int fd, TUInt64& inode);
    // The inode and owner of the socket listening on 127.0.0.1 at the
    // port; GIPCSender::kReceiverNotAvailable when none listens there,
    // kError when the kernel could not be asked.
    static TUInt32 OSGetListeningSocket(TUInt16 port, TUInt64& inode, uid_t& uid);
    // True when a socket of this user listens on 127.0.0.1 at the port: its
    // process holds it, running, busy or stopped, whether or not it takes
    // connections now. Connects nothing.
    static bool OSIsListeningPortOfCurrentUser(TUInt16 port);

private:
    MIPCConnectionFactory(const MIPCConnectionFactory&) = delete;
    MIPCConnectionFactory& operator=(const MIPCConnectionFactory&) = delete;

    void RemoveOwnRegistrations();

    struct SPublishedService
    {
        int fd;
        TUInt16 port;
    };

    std::map<std::string, SPublishedService> m_publishedServices;
    // Every name this process registered, with the port, kept after the
    // service is given up so that clearPortDB can remove a row left behind.
    std::map<std::string, TUInt16> m_registeredPorts;
    GMutex m_serviceLock;
    std::atomic<TSInt64> m_timeoutSeconds;
    std::atomic<TSInt32> m_timeoutMicroseconds;
};
