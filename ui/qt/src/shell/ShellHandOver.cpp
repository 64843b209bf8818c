#include "ShellApplication.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GLogger.h"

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
// handed over.
namespace
{
const char* const kSocketName = "TressoryLumera.socket";
const QByteArray kAcknowledgement("taken\n");
// A hung program must not hang the start; the running one answers as soon
// as its window's thread gets to the message.
constexpr int kHandOverTimeoutMs = 3000;
// Far more than a command line carries (Linux passes a few MiB of
// arguments); a peer that sends on without end is cut off here.
constexpr qint64 kMessageLimit = 8 * 1024 * 1024;

bool IsWhole(const QByteArray& message)
{
    return message == "\n" || message.endsWith("\n\n");
}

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

bool FromThisUser(QLocalSocket& socket)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == ::getuid();
}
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
    mServer = new QLocalServer(this);
    // Only this user may hand paths over (the folder is 0700 as well).
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Made under a name of this process's own, then moved onto the shared
    // one in one step: a start finds the socket of the program before or
    // this one's, never none; and the close removes the own name, not the
    // shared one, which a program started since may hold by then.
    const QString own = QString::fromStdString(name) + '.' + QString::number(QCoreApplication::applicationPid());
    QLocalServer::removeServer(own);
    if (!mServer->listen(own))
        return false;
    if (::rename(QFile::encodeName(own).constData(), name.c_str()) != 0)
    {
        mServer->close();
        return false;
    }
    mSocketPath = name;
    mSocketFile = GFileIdentity::Of(name);
    connect(mServer, &QLocalServer::newConnection, this, &ShellApplication::acceptHandOver);
    return true;
}

void ShellApplication::stopListening()
{
    if (!mServer)
        return;
    const GFileIdentity now = GFileIdentity::Of(mSocketPath);
    if (mSocketFile.exists && now.exists && now.device == mSocketFile.device && now.inode == mSocketFile.inode)
        (void)::unlink(mSocketPath.c_str());
    mServer->close();
    // A start whose message is not read yet learns from the close that its
    // paths were not taken; the paths are not opened at the end either.
    for (QLocalSocket* socket : mServer->findChildren<QLocalSocket*>())
    {
        socket->disconnect();
        socket->abort();
    }
}

void ShellApplication::acceptHandOver()
{
    while (QLocalSocket* socket = mServer->nextPendingConnection())
    {
        if (!FromThisUser(*socket))
        {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto message = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        // At each arrival and when the start leaves: the message once it is
        // whole, or what came before the start left (an older start leaves
        // without waiting for the answer).
        const auto take = [this, socket, message, done]
        {
            if (*done)
                return;
            *message += socket->read(kMessageLimit + 1 - message->size());
            if (message->size() > kMessageLimit)
            {
                *done = true;
                GLogger::GetSharedInstance().LogWarning(
                    "Miscellaneous", "A start handed over more than %lld bytes without an end; it is cut off and "
                    "opens its files itself", static_cast<long long>(kMessageLimit));
                socket->abort();
                socket->deleteLater();
                return;
            }
            const bool whole = IsWhole(*message);
            if (!whole && socket->state() == QLocalSocket::ConnectedState)
                return;
            *done = true;
            // A quit asked: the start is not handed to a program ending; the
            // close unanswered tells it to be the program itself.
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
            openHandedOver(PathsIn(*message));
        };
        connect(socket, &QLocalSocket::readyRead, socket, take);
        connect(socket, &QLocalSocket::disconnected, this, take);
        take();
    }
}

void ShellApplication::openHandedOver(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        (void)mDelegate->applicationOpenFile(path);
    if (paths.empty())
        (void)mDelegate->applicationShouldHandleReopen(false);
}
