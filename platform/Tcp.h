#pragma once
#include "platform/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Thin TCP helpers over POSIX sockets. Every wait is a poll with a bound; every send
// uses MSG_NOSIGNAL so that a peer that hangs up never kills the program.
class CTcp {
public:
    enum class Wait { Ready, Timeout, Error };

    // A listening socket on 127.0.0.1:port (0 lets the system choose), SO_REUSEADDR,
    // non-blocking, close-on-exec. Invalid on failure; `error` then names the step.
    static CUniqueFd ListenLoopback(std::uint16_t port, int backlog, std::string* error = nullptr);
    // The local port a socket is bound to, 0 on failure.
    static std::uint16_t LocalPort(int fd);

    // Connects to a dotted IPv4 address or host name within timeoutMs. Returns a
    // blocking socket, or an invalid one on failure or time-out.
    static CUniqueFd Connect(const std::string& host, int port, int timeoutMs);
    // The same in two steps, for callers that tell a socket that could not be made from a
    // connection that failed: a new IPv4 stream socket (close-on-exec), then its connect
    // within timeoutMs, after which it is blocking again. False on failure or time-out.
    static CUniqueFd Stream();
    static bool ConnectWithin(int fd, const std::string& host, int port, int timeoutMs);

    // Waits until fd is readable (or writable) for at most timeoutMs (-1: no bound,
    // only for callers woken by other means). Hang-up counts as readable.
    static Wait WaitReadable(int fd, int timeoutMs);
    static Wait WaitWritable(int fd, int timeoutMs);

    // Sends every byte, each wait bounded by timeoutMs. Returns the bytes sent; fewer
    // than size means the send failed.
    static std::size_t SendAll(int fd, const void* data, std::size_t size, int timeoutMs);

    // One recv without blocking past timeoutMs: >0 bytes, 0 peer closed, -1 error,
    // -2 time-out.
    static long RecvSome(int fd, void* data, std::size_t size, int timeoutMs);
};
