#include "ShellApplication.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>

#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GLogger.h"
#include "GScopedFd.h"
#include "HandOverListener.h"

// The hand-over of a start to the program already running, on the local
// socket below in the user's 0700 runtime folder:
//   start -> program: each path, absolute, ended by '\n', then an empty
//     line; the empty line alone is the reopen event.
//   program -> start: kAcknowledgement once it has read the whole message,
//     before it opens the paths; then it closes the connection. Once its
//     quit is asked it closes the connection unanswered instead.
// A start that sees the connection close without the acknowledgement met a
// program that is ending (its socket closed with the connection unread) and
// becomes the program itself. One that hears nothing within
// kHandOverTimeoutMs met an older program, which answers nothing and acts
// once the start has left, or a stopped one: it leaves and counts the paths
// handed over. What the program reads of the starts is bounded as
// HandOverListener.h says; a start cut off there met a close unanswered.
namespace
{
const char* const kSocketName = "TressoryLumera.socket";
const QByteArray kAcknowledgement("taken\n");
// A hung program must not hang the start; the running one answers as soon
// as its window's thread gets to the message.
constexpr int kHandOverTimeoutMs = 3000;
// The name's lock is held for a rename or a look and an unlink.
constexpr int kNameLockWaitMs = 500;

// The paths of the message's whole lines: a start's end may have cut its
// last line short, and a part of a path may name another file.
std::vector<std::string> PathsIn(const QByteArray& message)
{
    QList<QByteArray> lines = message.split('\n');
    lines.removeLast();
    std::vector<std::string> paths;
    for (const QByteArray& line : lines)
        if (!line.isEmpty())
            paths.push_back(line.toStdString());
    return paths;
}

// The lock beside the shared name: a program moving its socket onto the
// name and one removing its own from it hold it, so that no move comes
// between a removal's look at the name and its unlink (Linux unlinks by
// name only). Waited for a little while only: a holder that hangs holds
// neither a start nor a quit.
class NameLock
{
public:
    NameLock(const std::string& name, int waitMs)
        : mFd(::open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (mFd.Get() >= 0 && !mHeld)
        {
            mHeld = ::flock(mFd.Get(), LOCK_EX | LOCK_NB) == 0;
            if (mHeld || (errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    bool held() const { return mHeld; }

private:
    GScopedFd mFd;
    bool mHeld = false;
};
}  // namespace

std::string ShellApplication::handOverSocketPath()
{
    GFileSystemSpec folder;
    if (GFileSystem::OSGetUsersRuntimeDirectory(folder) != 0)
        return "";
    folder.AppendPathComponent(kSocketName);
    return folder.GetFullPath();
}

bool ShellApplication::handOverToRunningInstance(const std::vector<std::string>& paths)
{
    const std::string name = handOverSocketPath();
    if (name.empty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name));
    if (!socket.waitForConnected(kHandOverTimeoutMs))
        return false;
    QByteArray message;
    for (const std::string& path : paths)
        message += QByteArray::fromStdString(path) + '\n';
    message += '\n';

    const QDeadlineTimer bound(kHandOverTimeoutMs);
    socket.write(message);
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState &&
           socket.waitForBytesWritten(int(bound.remainingTime())))
    {
    }
    QByteArray answer;
    const auto readAnswer = [&] { answer += socket.read(kAcknowledgement.size() - answer.size()); };
    while (answer.size() < kAcknowledgement.size() && socket.state() == QLocalSocket::ConnectedState &&
           (socket.bytesAvailable() > 0 || socket.waitForReadyRead(int(bound.remainingTime()))))
        readAnswer();
    // What came with the close.
    readAnswer();

    if (answer == kAcknowledgement)
        return true;
    // Closed unanswered: the program is ending, this start is the program.
    if (socket.state() != QLocalSocket::ConnectedState)
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        (void)socket.waitForDisconnected(kHandOverTimeoutMs);
    return true;
}

bool ShellApplication::listen()
{
    const std::string name = handOverSocketPath();
    if (name.empty())
        return false;
    mListener = new HandOverListener(this, [this](QLocalSocket* socket, const QByteArray& message, bool whole)
                                     { takeHandOver(socket, message, whole); });
    // Made under a name of this process's own, then moved onto the shared
    // one in one step: a start finds the socket of the program before or
    // this one's, never none; and the close removes the own name, not the
    // shared one, which a program started since may hold by then.
    const std::string own = name + '.' + std::to_string(QCoreApplication::applicationPid());
    (void)::unlink(own.c_str());
    if (!mListener->listen(own))
        return false;
    // The file is known by what it is, before its name is shared.
    const GFileIdentity file = GFileIdentity::Of(own);
    // Moved without the lock too: a start shows its window whatever.
    const NameLock lock(name, kNameLockWaitMs);
    if (!file.exists || ::rename(own.c_str(), name.c_str()) != 0)
    {
        mListener->close();
        (void)::unlink(own.c_str());
        return false;
    }
    mSocketPath = name;
    mSocketFile = file;
    return true;
}

void ShellApplication::stopListening()
{
    if (!mListener)
        return;
    if (!mSocketPath.empty())
    {
        // Without the lock the name stays: a start that finds no program
        // listening there is the program itself.
        const NameLock lock(mSocketPath, kNameLockWaitMs);
        const GFileIdentity now = GFileIdentity::Of(mSocketPath);
        if (lock.held() && now.exists && now.device == mSocketFile.device && now.inode == mSocketFile.inode)
            (void)::unlink(mSocketPath.c_str());
    }
    mListener->close();
    // A start whose message is not read yet learns from the close that its
    // paths were not taken; the paths are not opened at the end either.
    for (QLocalSocket* socket : mListener->findChildren<QLocalSocket*>())
    {
        socket->disconnect();
        socket->abort();
    }
}

void ShellApplication::takeHandOver(QLocalSocket* socket, const QByteArray& message, bool whole)
{
    // A quit asked: the start is not handed to a program ending; the close
    // unanswered tells it to be the program itself.
    if (endAsked())
    {
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (whole)
    {
        socket->write(kAcknowledgement);
        (void)socket->flush();
    }
    socket->disconnectFromServer();
    socket->deleteLater();
    openHandedOver(PathsIn(message));
}

void ShellApplication::openHandedOver(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        (void)mDelegate->applicationOpenFile(path);
    if (paths.empty())
        (void)mDelegate->applicationShouldHandleReopen(false);
}
