// Sockets of the local IPC on Linux: plain IPv4 TCP sockets on 127.0.0.1.
// Never a resolved "localhost", which may name another interface; never
// SO_REUSEPORT, which would let another socket share a service's port. The
// peer's owner is asked of the kernel's socket diagnostics, because TCP
// carries no credentials of its own.

#include "MIPCConnectionFactory.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GLogger.h"
#include "GNameServer.h"
#include "GScopedLock.h"
#include "GSingleton.h"
#include "GSqliteDatabase.h"

namespace {

const char* const kLogId = "IPC";
// Connections the kernel holds for the wait loop to accept: a burst of
// clients (or of peers that then say nothing) must not fill it, since a
// handshake dropped on a full queue is retried only a second later.
const int kListenBacklog = SOMAXCONN;
// The kernel answers a diagnostics request at once; this only bounds a
// wait that should never happen.
const int kSockDiagTimeoutMs = 1000;
// How long a peer socket may show as a request socket before it is refused.
const int kSynRecvRetries = 100;
const useconds_t kSynRecvRetryMicroseconds = 1000;

// The four address bytes of an IPv4 address in network byte order.
void AddressBytes(const in_addr& addr, int bytes[4])
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&addr.s_addr);
    for (int i = 0; i < 4; ++i)
        bytes[i] = p[i];
}

// The name server's answer as the factory gives it: a file that another
// process's write holds past the wait is said as such.
TUInt32 NameServerCode(TUInt32 err)
{
    return err == GSqliteDatabase::kDatabaseLocked ? GIPCReceiver::kNameServerFileHeld : err;
}

sockaddr_in LoopbackAddress(TUInt16 portHostOrder)
{
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(portHostOrder);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// What the kernel's socket diagnostics tell of one TCP socket.
struct STcpSocketInfo
{
    unsigned state = 0;
    uid_t uid = 0;
    unsigned inode = 0;
};

// Asks the kernel for the TCP socket whose local end is src and remote end
// is dst. Only an answer for exactly that address pair counts: the kernel
// may answer with another socket (the listener of src) or with a time-wait
// socket, whose uid and inode it reports as 0. kReceiverDisconnected when
// the kernel knows no such socket (its owner closed or reset it), kError
// when the question could not be asked or got no answer.
TUInt32 QueryTcpSocket(const sockaddr_in& src, const sockaddr_in& dst, STcpSocketInfo& info)
{
    const int nl = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nl == -1, CoreErrorCodes::kError);

    struct
    {
        nlmsghdr nlh;
        inet_diag_req_v2 req;
    } request;
    std::memset(&request, 0, sizeof(request));
    request.nlh.nlmsg_len = sizeof(request);
    request.nlh.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.nlh.nlmsg_flags = NLM_F_REQUEST;
    request.nlh.nlmsg_seq = 1;
    request.req.sdiag_family = AF_INET;
    request.req.sdiag_protocol = IPPROTO_TCP;
    request.req.idiag_states = 0xFFFFFFFFu;
    request.req.id.idiag_sport = src.sin_port;
    request.req.id.idiag_dport = dst.sin_port;
    request.req.id.idiag_src[0] = src.sin_addr.s_addr;
    request.req.id.idiag_dst[0] = dst.sin_addr.s_addr;
    request.req.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.req.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel;
    std::memset(&kernel, 0, sizeof(kernel));
    kernel.nl_family = AF_NETLINK;

    ssize_t sent;
    do {
        sent = ::sendto(nl, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel),
                        sizeof(kernel));
    } while (sent == -1 && errno == EINTR);

    ssize_t got = -1;
    int savedErrno = errno;
    std::vector<char> buffer(8192);
    if (sent == static_cast<ssize_t>(sizeof(request))) {
        pollfd pfd = {nl, POLLIN, 0};
        int ready;
        do {
            ready = ::poll(&pfd, 1, kSockDiagTimeoutMs);
        } while (ready == -1 && errno == EINTR);
        got = ready == 1 ? ::recv(nl, buffer.data(), buffer.size(), MSG_DONTWAIT) : -1;
        savedErrno = ready == 0 ? ETIMEDOUT : errno;
    }
    ::close(nl);
    if (got <= 0) {
        GLogger::GetSharedInstance().LogError(kLogId, "No answer from the socket diagnostics: %s",
                                              std::strerror(savedErrno));
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    int len = static_cast<int>(got);
    const nlmsghdr* nlh = reinterpret_cast<const nlmsghdr*>(buffer.data());
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !NLMSG_OK(nlh, len), CoreErrorCodes::kError);
    if (nlh->nlmsg_type == NLMSG_ERROR) {
        const nlmsgerr* err = static_cast<const nlmsgerr*>(NLMSG_DATA(nlh));
        const bool bWhole = nlh->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr));
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, bWhole && err->error == -ENOENT,
                 GIPCSender::kReceiverDisconnected);
        GLogger::GetSharedInstance().LogError(kLogId, "The socket diagnostics refused the question: %s",
                                              std::strerror(bWhole ? -err->error : EPROTO));
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             nlh->nlmsg_type != SOCK_DIAG_BY_FAMILY || nlh->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)),
             CoreErrorCodes::kError);
    const inet_diag_msg* msg = static_cast<const inet_diag_msg*>(NLMSG_DATA(nlh));
    const bool bThatSocket = msg->idiag_family == AF_INET && msg->id.idiag_sport == src.sin_port &&
                             msg->id.idiag_dport == dst.sin_port && msg->id.idiag_src[0] == src.sin_addr.s_addr &&
                             msg->id.idiag_dst[0] == dst.sin_addr.s_addr;
    // The answer for another socket (the listener of src's port) says that
    // the one asked for no longer exists.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !bThatSocket, GIPCSender::kReceiverDisconnected);
    info.state = msg->idiag_state;
    info.uid = msg->idiag_uid;
    info.inode = msg->idiag_inode;
    return 0;
}

// The peer's socket of the connected socket fd (its ends swapped), when it
// is a connection that still stands: established, or closed by our side
// only. With bOpenByProcess its inode must be set too: the socket still
// belongs to a process and was not left behind by one that closed it.
TUInt32 QueryLivePeerSocket(int fd, bool bOpenByProcess, STcpSocketInfo& info)
{
    sockaddr_in local;
    sockaddr_in remote;
    socklen_t localLen = sizeof(local);
    socklen_t remoteLen = sizeof(remote);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0,
             CoreErrorCodes::kError);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteLen) != 0)
    {
        // A peer that ended the connection already (a client that quit as it
        // was connected to) is gone, not a fault: refused all the same.
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, errno == ENOTCONN, GIPCSender::kReceiverDisconnected);
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             local.sin_family != AF_INET || remote.sin_family != AF_INET, CoreErrorCodes::kNotSupported);
    // A connection the listening side has only half taken yet shows as a
    // request socket for a moment; it settles within the handshake.
    for (int attempt = 0;; ++attempt) {
        const TUInt32 err = QueryTcpSocket(remote, local, info);
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, err == GIPCSender::kReceiverDisconnected, err);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
        if (info.state != TCP_SYN_RECV || attempt >= kSynRecvRetries)
            break;
        ::usleep(kSynRecvRetryMicroseconds);
    }
    // A peer that shut its writing half after its request (FIN_WAIT) is still
    // there to read the answer while a process holds its socket.
    const bool bHalfClosed = (info.state == TCP_FIN_WAIT1 || info.state == TCP_FIN_WAIT2) && info.inode != 0;
    const bool bLive = (info.state == TCP_ESTABLISHED || info.state == TCP_CLOSE_WAIT || bHalfClosed) &&
                       (!bOpenByProcess || info.inode != 0);
    if (!bLive)
        GLogger::GetSharedInstance().LogDebug(kLogId, "Peer socket of fd %d is not live: state %u, inode %u", fd,
                                              info.state, info.inode);
    // Its socket no longer stands: the peer has gone (a client killed as it
    // connected), as one that ended the connection.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !bLive, GIPCSender::kReceiverDisconnected);
    return 0;
}

// QueryLivePeerSocket, a peer that has gone logged at Debug only.
TUInt32 LivePeer(int fd, bool bOpenByProcess, STcpSocketInfo& info)
{
    const TUInt32 err = QueryLivePeerSocket(fd, bOpenByProcess, info);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, err == GIPCSender::kReceiverDisconnected, err);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return 0;
}

// The owner uid of LivePeer's socket.
TUInt32 LivePeerUid(int fd, bool bOpenByProcess, uid_t& uid)
{
    STcpSocketInfo info;
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, LivePeer(fd, bOpenByProcess, info));
    uid = info.uid;
    return 0;
}

} // namespace

MIPCConnectionFactory& MIPCConnectionFactory::sharedInstance()
{
    return GSingleton<MIPCConnectionFactory>::GetSharedInstance();
}

void MIPCConnectionFactory::clearPortDB()
{
    sharedInstance().RemoveOwnRegistrations();
}

MIPCConnectionFactory::MIPCConnectionFactory() : m_timeoutSeconds(0), m_timeoutMicroseconds(0)
{
}

MIPCConnectionFactory::~MIPCConnectionFactory()
{
    static GMutex sDeallocLock;
    GScopedLock deallocLock(sDeallocLock, true, nullptr);
    GScopedLock lock(m_serviceLock, true, nullptr);
    for (const auto& entry : m_publishedServices)
        ::close(entry.second.fd);
    m_publishedServices.clear();
}

TSInt32 MIPCConnectionFactory::socketTimeoutMicroseconds()
{
    if (m_timeoutSeconds.load() == 0 && m_timeoutMicroseconds.load() == 0)
        m_timeoutSeconds.store(1);
    return m_timeoutMicroseconds.load();
}

int MIPCConnectionFactory::serverConnectionForName(const std::string& name, TUInt32* pErr)
{
    if (pErr != nullptr)
        *pErr = GIPCReceiver::kCreateFailed;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, fd == -1, CoreErrorCodes::kError);
    if (fd == -1)
        return -1;

    const int one = 1;
    int sockResult = ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (sockResult == -1) {
        GLogger::GetSharedInstance().LogError(kLogId, "setsockopt(..., SO_REUSEADDR, ...) == -1, errno = %d",
                                              errno);
        CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, sockResult == -1, CoreErrorCodes::kError);
        ::close(fd);
        return -1;
    }

    sockaddr_in addr = LoopbackAddress(0);
    sockResult = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    if (sockResult == -1) {
        GLogger::GetSharedInstance().LogError(kLogId, "bind(...) == -1, errno = %d", errno);
        CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, sockResult == -1, CoreErrorCodes::kError);
        ::close(fd);
        return -1;
    }

    sockResult = ::listen(fd, kListenBacklog);
    if (sockResult == -1) {
        GLogger::GetSharedInstance().LogError(kLogId, "listen(...) == -1, errno = %d", errno);
        CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, sockResult == -1, CoreErrorCodes::kError);
        ::close(fd);
        return -1;
    }

    socklen_t addrLen = sizeof(addr);
    sockResult = ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &addrLen);
    if (sockResult == -1) {
        CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, sockResult == -1, CoreErrorCodes::kError);
        ::close(fd);
        return -1;
    }
    const TUInt16 port = ntohs(addr.sin_port);

    timeval timeout;
    timeout.tv_sec = static_cast<time_t>(m_timeoutSeconds.load());
    timeout.tv_usec = m_timeoutMicroseconds.load();
    (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));

    int bytes[4];
    AddressBytes(addr.sin_addr, bytes);
    GLogger::GetSharedInstance().LogDebug(kLogId,
                                          "-=-=- Opened server socket at address %d.%d.%d.%d port %d for service %s",
                                          bytes[0], bytes[1], bytes[2], bytes[3], port, name.c_str());

    const TUInt32 registered = NameServerCode(GNameServer::GetSharedInstance().SetPortKeyPair(name, port));
    if (registered != 0) {
        if (registered == GIPCReceiver::kNameServerFileHeld && pErr != nullptr)
            *pErr = registered;
        ::close(fd);
        return -1;
    }

    GScopedLock lock(m_serviceLock, true, nullptr);
    auto found = m_publishedServices.find(name);
    if (found != m_publishedServices.end())
        ::close(found->second.fd);
    m_publishedServices[name] = SPublishedService{fd, port};
    m_registeredPorts[name] = port;
    if (pErr != nullptr)
        *pErr = 0;
    return fd;
}

TUInt32 MIPCConnectionFactory::clientConnectionForName(const std::string& name, int* fd, TUInt32 connectWaitMs,
                                                       TUInt16* port)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, fd, CoreErrorCodes::kNullPointer);
    bool bInProgress = false;
    *fd = -1;
    int nSocketID = -1;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, startClientConnectionForName(name, &nSocketID, bInProgress, port));
    TUInt32 result = 0;
    if (bInProgress) {
        // A listener whose queue of connections not yet accepted is full
        // drops the handshake, and a blocking connect would then retry for
        // minutes: the connect is bounded (a receiver that never accepts
        // holds the caller no longer than it would wait for an answer).
        pollfd pfd = {nSocketID, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&pfd, 1, static_cast<int>(connectWaitMs == 0 ? 1 : connectWaitMs));
        } while (ready == -1 && errno == EINTR);
        int soError = 0;
        socklen_t soLen = sizeof(soError);
        if (ready != 1 || ::getsockopt(nSocketID, SOL_SOCKET, SO_ERROR, &soError, &soLen) != 0 || soError != 0) {
            GLogger::GetSharedInstance().LogDebug(kLogId, "Could not connect to socket %s: %s", name.c_str(),
                                                  std::strerror(ready == 0 ? ETIMEDOUT : soError));
            CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kError);
            result = CoreErrorCodes::kError;
        }
    }
    if (result == 0)
        result = finishClientConnection(name, nSocketID);
    if (result != 0) {
        ::close(nSocketID);
        return result;
    }
    *fd = nSocketID;
    return 0;
}

TUInt32 MIPCConnectionFactory::startClientConnectionForName(const std::string& name, int* fd, bool& bInProgress,
                                                            TUInt16* pPort)
{
    GLogger& logger = GLogger::GetSharedInstance();
    logger.LogDebug(kLogId, "Trying to get client connection for %s in thread %p", name.c_str(),
                    reinterpret_cast<void*>(::pthread_self()));
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, fd, CoreErrorCodes::kNullPointer);
    *fd = -1;
    bInProgress = false;
    TUInt16 port = 0;
    if (pPort != nullptr)
        *pPort = 0;
    {
        const TUInt32 err = GNameServer::GetSharedInstance().GetPortByKey(name, port);
        if (err != 0) {
            logger.LogDebug(kLogId, "Could not get client port from name server for %s: %d", name.c_str(), err);
            CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, err);
        }
    }
    logger.LogDebug(kLogId, "Got port %hu for service %s", port, name.c_str());
    if (pPort != nullptr)
        *pPort = port;
    return startClientConnectionToPort(name, port, fd, bInProgress);
}

TUInt32 MIPCConnectionFactory::startClientConnectionToPort(const std::string& name, TUInt16 port, int* fd,
                                                           bool& bInProgress)
{
    GLogger& logger = GLogger::GetSharedInstance();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, fd, CoreErrorCodes::kNullPointer);
    *fd = -1;
    bInProgress = false;
    const int nSocketID = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (nSocketID == -1) {
        logger.LogError(kLogId, "socket() failure, errno = %d", errno);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    const sockaddr_in addr = LoopbackAddress(port);
    int rc;
    do {
        rc = ::connect(nSocketID, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    } while (rc == -1 && errno == EINTR);
    if (rc == -1 && errno != EINPROGRESS) {
        logger.LogDebug(kLogId, "Could not connect to socket %s: %s", name.c_str(), std::strerror(errno));
        ::close(nSocketID);
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kError);
    }
    bInProgress = rc == -1;
    *fd = nSocketID;
    return 0;
}

TUInt32 MIPCConnectionFactory::finishClientConnection(const std::string& name, int fd)
{
    GLogger& logger = GLogger::GetSharedInstance();
    // Nothing is sent to a port that another user's process holds: it could
    // be squatting on a port left behind by one of our services.
    uid_t ownerUid = 0;
    const TUInt32 peerErr = OSGetPeerSocketUid(fd, ownerUid);
    if (peerErr == GIPCSender::kReceiverDisconnected) {
        logger.LogDebug(kLogId, "Service %s ended the connection as it was made", name.c_str());
        return CoreErrorCodes::kError;
    }
    if (peerErr != 0) {
        logger.LogError(kLogId, "Refusing service %s: the owner of its port could not be asked of the kernel",
                        name.c_str());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    if (ownerUid != ::geteuid()) {
        logger.LogError(kLogId, "Refusing service %s: its port does not belong to uid %u", name.c_str(),
                        static_cast<unsigned>(::geteuid()));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    timeval timeout;
    timeout.tv_sec = static_cast<time_t>(m_timeoutSeconds.load());
    timeout.tv_usec = m_timeoutMicroseconds.load();
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    // Frames and acknowledgements are small turns of a conversation.
    const int one = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // The sender waits with poll and its own deadlines.
    const int flags = ::fcntl(fd, F_GETFL);
    (void)::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    logger.LogDebug(kLogId, "Successfully created client socket %d for %s", fd, name.c_str());
    return 0;
}

void MIPCConnectionFactory::publishedServiceDied(const std::string& name)
{
    GScopedLock lock(m_serviceLock, true, nullptr);
    GLogger::GetSharedInstance().LogDebug(
        kLogId, "-[MIPCConnectionFactory publishedSerivceDied:] called for service %s", name.c_str());
    auto found = m_publishedServices.find(name);
    if (found == m_publishedServices.end())
        return;
    const SPublishedService service = found->second;
    m_publishedServices.erase(found);
    lock.Unlock();

    if (GNameServer::GetSharedInstance().DeletePortKeyPair(name, service.port) != 0)
        GLogger::GetSharedInstance().LogDebug(kLogId, "Could not remove service '%s' from GNameServer!",
                                              name.c_str());
    GLogger::GetSharedInstance().LogDebug(kLogId, "Invalidating socket port for %s", name.c_str());
    ::close(service.fd);
}

TUInt32 MIPCConnectionFactory::findService(const std::string& name)
{
    TUInt16 port = 0;
    return NameServerCode(GNameServer::GetSharedInstance().GetPortByKey(name, port));
}

bool MIPCConnectionFactory::serviceIsRegistered(const std::string& name)
{
    return findService(name) == 0;
}

void MIPCConnectionFactory::cleanupResources()
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId,
                GNameServer::GetSharedInstance().RemoveKeyValueDatabaseConnection());
}

void MIPCConnectionFactory::RemoveOwnRegistrations()
{
    std::map<std::string, TUInt16> registered;
    {
        GScopedLock lock(m_serviceLock, true, nullptr);
        registered.swap(m_registeredPorts);
    }
    for (const auto& entry : registered) {
        if (GNameServer::GetSharedInstance().DeletePortKeyPair(entry.first, entry.second) != 0)
            GLogger::GetSharedInstance().LogDebug(kLogId, "Could not remove service '%s' from GNameServer!",
                                                  entry.first.c_str());
    }
    cleanupResources();
}

TUInt32 MIPCConnectionFactory::OSGetPeerSocketUid(int fd, uid_t& uid)
{
    return LivePeerUid(fd, false, uid);
}

TUInt32 MIPCConnectionFactory::OSGetPeerProcessUid(int fd, uid_t& uid)
{
    return LivePeerUid(fd, true, uid);
}

bool MIPCConnectionFactory::OSIsPeerOfCurrentUser(int fd)
{
    // Decided before anything is read: a peer whose socket is gone, or that
    // is no process's any more, is nobody's.
    uid_t uid = 0;
    return OSGetPeerProcessUid(fd, uid) == 0 && uid == ::geteuid();
}

TUInt32 MIPCConnectionFactory::OSGetPeerSocketInode(int fd, TUInt64& inode)
{
    STcpSocketInfo info;
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, LivePeer(fd, true, info));
    inode = info.inode;
    return 0;
}

TUInt32 MIPCConnectionFactory::OSGetListeningSocket(TUInt16 port, TUInt64& inode, uid_t& uid)
{
    // A listener's remote end is the null address: asked for it, the kernel
    // answers with the listener of the port when one is there.
    sockaddr_in local = LoopbackAddress(port);
    sockaddr_in none;
    std::memset(&none, 0, sizeof(none));
    none.sin_family = AF_INET;
    STcpSocketInfo info;
    const TUInt32 err = QueryTcpSocket(local, none, info);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, err == GIPCSender::kReceiverDisconnected,
             GIPCSender::kReceiverNotAvailable);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, info.state != TCP_LISTEN || info.inode == 0,
             GIPCSender::kReceiverNotAvailable);
    inode = info.inode;
    uid = info.uid;
    return 0;
}

bool MIPCConnectionFactory::OSIsListeningPortOfCurrentUser(TUInt16 port)
{
    TUInt64 inode = 0;
    uid_t uid = 0;
    return port != 0 && OSGetListeningSocket(port, inode, uid) == 0 && uid == ::geteuid();
}
