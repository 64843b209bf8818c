#pragma once

// The IPC wire spoken by hand, for tests that play a hostile or broken peer:
// a raw loopback connection, a frame (4-byte big-endian length, then the
// payload) written or read, a whole write, and one byte read back (the receiver's ack).

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "GTypes.h"

inline int ConnectRawLoopback(TUInt16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A socket listening on loopback at a port the kernel picks (in port), or -1.
inline int ListenRawLoopback(TUInt16& port, int backlog = 4)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

inline std::string Frame(const std::string& payload)
{
    const TUInt32 n = static_cast<TUInt32>(payload.size());
    std::string frame;
    frame.push_back(static_cast<char>(n >> 24));
    frame.push_back(static_cast<char>(n >> 16));
    frame.push_back(static_cast<char>(n >> 8));
    frame.push_back(static_cast<char>(n));
    return frame + payload;
}

// The payload of one frame read off the socket; false at an end or error.
inline bool ReadFramePayload(int fd, std::string& payload)
{
    unsigned char field[4];
    if (::recv(fd, field, sizeof(field), MSG_WAITALL) != static_cast<ssize_t>(sizeof(field)))
        return false;
    const size_t n = (size_t(field[0]) << 24) | (size_t(field[1]) << 16) | (size_t(field[2]) << 8) | field[3];
    payload.assign(n, '\0');
    return n == 0 || ::recv(fd, &payload[0], n, MSG_WAITALL) == static_cast<ssize_t>(n);
}

inline bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// What the peer sent back: the byte (0..255), -1 end of stream or reset,
// -2 nothing within the time.
inline int ReadOneByte(int fd, int timeoutMs)
{
    pollfd pfd = {fd, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) != 1)
        return -2;
    unsigned char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, 0);
    return n == 1 ? byte : -1;
}
