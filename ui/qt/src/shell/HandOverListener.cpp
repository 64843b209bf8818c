#include "HandOverListener.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include "GLogger.h"

namespace
{
// Out of descriptors, the next try comes after this (the notifier would
// fire again at once, and a listener that gave up would leave every later
// start waiting unread).
constexpr int kRetryAfterMs = 200;

bool FromThisUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

bool IsWhole(const QByteArray& message)
{
    return message == "\n" || message.endsWith("\n\n");
}
}  // namespace

HandOverListener::HandOverListener(QObject* parent, Taker taker) : QObject(parent), mTaker(std::move(taker)) {}

HandOverListener::~HandOverListener()
{
    close();
}

bool HandOverListener::listen(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (mFd >= 0 || path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Owner only before anyone can connect (the folder is 0700 as well).
    const bool made = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (!made || ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0)
    {
        if (made)
            (void)::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    mFd = fd;
    mNotifier = new QSocketNotifier(qintptr(mFd), QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &HandOverListener::takeWaiting);
    return true;
}

void HandOverListener::close()
{
    delete mNotifier;
    mNotifier = nullptr;
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    mMessages.clear();
    mHeld = 0;
}

void HandOverListener::takeWaiting()
{
    while (mFd >= 0 && mTaken < kConnectionsAtOnce)
    {
        const int fd = ::accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // That connection's own end, or a signal: the next one.
        if (fd < 0 && (errno == ECONNABORTED || errno == EINTR))
            continue;
        if (fd < 0)
        {
            // Out of descriptors or memory: the backlog keeps the connection
            // for the next try.
            mNotifier->setEnabled(false);
            QTimer::singleShot(kRetryAfterMs, this, &HandOverListener::takeWaiting);
            return;
        }
        if (!FromThisUser(fd))
        {
            ::close(fd);
            continue;
        }
        auto* socket = new QLocalSocket(this);
        // Before the descriptor: from its first read on, the socket holds no
        // more than this of what the peer sends.
        socket->setReadBufferSize(kReadBufferBytes);
        if (!socket->setSocketDescriptor(qintptr(fd)))
        {
            ::close(fd);
            delete socket;
            continue;
        }
        ++mTaken;
        mMessages[socket];
        connect(socket, &QObject::destroyed, this,
                [this, socket]
                {
                    --mTaken;
                    const auto held = mMessages.find(socket);
                    if (held != mMessages.end())
                    {
                        mHeld -= held->second.size();
                        mMessages.erase(held);
                    }
                    setTaking();
                });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { read(socket); });
        QTimer::singleShot(kConnectionLimitMs, socket,
                           [this, socket]
                           {
                               if (mMessages.count(socket))
                                   cutOff(socket, "kept its connection open without a whole message");
                           });
        read(socket);
    }
    setTaking();
}

void HandOverListener::read(QLocalSocket* socket)
{
    const auto held = mMessages.find(socket);
    if (held == mMessages.end())
        return;
    QByteArray& message = held->second;
    // What the socket holds, not the most that may come: a read of the
    // limit would make a buffer that large for each arrival.
    const qint64 before = message.size();
    message += socket->read(std::min(socket->bytesAvailable(), kMessageLimit + 1 - before));
    mHeld += message.size() - before;
    if (message.size() > kMessageLimit)
    {
        cutOff(socket, "handed over more than its limit without an end");
        return;
    }
    while (mHeld > kMessagesLimit)
    {
        const auto most =
            std::max_element(mMessages.begin(), mMessages.end(),
                             [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
        const bool itself = most->first == socket;
        cutOff(most->first, "handed over more than the program holds for all starts together");
        if (itself)
            return;
    }
    const bool whole = IsWhole(message);
    if (!whole && socket->state() == QLocalSocket::ConnectedState)
        return;
    const QByteArray taken = std::move(message);
    mHeld -= taken.size();
    mMessages.erase(held);
    mTaker(socket, taken, whole);
}

void HandOverListener::cutOff(QLocalSocket* socket, const char* why)
{
    const auto held = mMessages.find(socket);
    if (held == mMessages.end())
        return;
    GLogger::GetSharedInstance().LogWarning("Miscellaneous",
                                            "A start %s (%lld bytes); it is cut off and opens its files itself", why,
                                            static_cast<long long>(held->second.size()));
    mHeld -= held->second.size();
    mMessages.erase(held);
    socket->abort();
    socket->deleteLater();
}

void HandOverListener::setTaking()
{
    if (mNotifier)
        mNotifier->setEnabled(mTaken < kConnectionsAtOnce);
}
