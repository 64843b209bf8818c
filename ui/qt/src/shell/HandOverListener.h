#pragma once

// HandOverListener: the listening end of the hand-over's local socket, and
// the reader of what each start sends on it. Everything a peer sends is
// bounded, per connection and in total:
// - at most kConnectionsAtOnce connections are taken at a time; the others
//   wait in the socket's backlog, unread, none closed unanswered (a start
//   closed so would become a second program);
// - each taken connection is read through a buffer of kReadBufferBytes,
//   and its message is cut off past kMessageLimit;
// - all the messages held together stay within kMessagesLimit: past it the
//   connection holding the most is cut off, so the short message of a real
//   start is read whatever the others send;
// - a connection still not whole after kConnectionLimitMs is cut off.
// A connection cut off is closed unanswered, its message dropped. Only
// peers of this process's own uid are taken. Main thread.

#include <QByteArray>
#include <QObject>

#include <functional>
#include <map>
#include <string>

class QLocalSocket;
class QSocketNotifier;

class HandOverListener : public QObject
{
public:
    // Given each message once it is whole (it ends at an empty line, or is
    // one), or once its peer has left with part of it. The connection,
    // open or closed, is the taker's from then on, to answer and delete
    // later; it stays the listener's child, and the listener takes another
    // once it is destroyed.
    using Taker = std::function<void(QLocalSocket* socket, const QByteArray& message, bool whole)>;

    // A start's message is a few KiB; a peer that sends more than this
    // waits for the program to read it.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;
    // Far more than a command line carries (Linux passes a few MiB of
    // arguments); a peer that sends on without end is cut off here.
    static constexpr qint64 kMessageLimit = 8 * 1024 * 1024;
    // Two of the longest messages; a start's own is read whatever the
    // others hold.
    static constexpr qint64 kMessagesLimit = 2 * kMessageLimit;
    // Far more starts than a user makes at once; each holds one descriptor.
    static constexpr int kConnectionsAtOnce = 32;
    // A start sends its message at once and waits 3 s for the answer; a
    // connection still not whole long after that is no start.
    static constexpr int kConnectionLimitMs = 12000;

    HandOverListener(QObject* parent, Taker taker);
    ~HandOverListener() override;

    // Listens at the path, a socket file made anew (owner only); false when
    // it cannot, the path left as it was.
    bool listen(const std::string& path);
    // Takes no connection any more; those in the backlog are reset by the
    // kernel. Connections taken stay the listener's children, unread.
    void close();

private:
    void takeWaiting();
    void read(QLocalSocket* socket);
    void cutOff(QLocalSocket* socket, const char* why);
    void setTaking();

    Taker mTaker;
    int mFd = -1;
    QSocketNotifier* mNotifier = nullptr;
    int mTaken = 0;
    // The messages being read, and their bytes together.
    std::map<QLocalSocket*, QByteArray> mMessages;
    qint64 mHeld = 0;
};
