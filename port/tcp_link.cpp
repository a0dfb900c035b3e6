// Connecting (non-blocking connect with poll), sending whole, receiving with a deadline.
#include "port/tcp_link.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace torvex {

namespace {

// How long one send may wait for the peer to take bytes.
constexpr int kSendTimeoutMs = 10000;

// Returns a connected descriptor that the caller owns, or -1 with the reason in problem and the
// socket already closed. The socket is non-blocking from birth, so the connect returns at once
// with EINPROGRESS and the poll sets the time limit. It stays non-blocking afterwards, which is
// why send() and receive_some() handle EAGAIN.
int connect_one(const addrinfo& a, int timeout_ms, std::string& problem) {
    const int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a.ai_protocol);
    if (fd < 0) {
        problem = std::strerror(errno);
        return -1;
    }
    if (::connect(fd, a.ai_addr, a.ai_addrlen) != 0 && errno != EINPROGRESS) {
        problem = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // A socket that is connecting turns writable when the attempt ends, whether it succeeded or
    // failed, so SO_ERROR has to be read to tell the two apart.
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, timeout_ms);
    int error = 0;
    socklen_t length = sizeof error;
    if (ready <= 0) {
        problem = ready == 0 ? "no answer within " + std::to_string(timeout_ms) + " ms" : std::strerror(errno);
    } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        // If getsockopt itself failed, error is still 0 and errno holds the reason.
        problem = std::strerror(error != 0 ? error : errno);
    } else {
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace

std::expected<std::unique_ptr<TcpLink>, std::string> TcpLink::connect(const std::string& host, std::uint16_t port,
                                                                      int timeout_ms) {
    const std::string where = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as digits, so no service name is looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
        return std::unexpected("cannot connect to " + where + ": " + ::gai_strerror(rc));
    std::string problem = "no address";
    int fd = -1;
    // Addresses are tried in the resolver's order until one connects. Each gets the full
    // timeout_ms, so a host with two silent addresses at 3000 ms takes about 6000 ms to fail.
    // problem keeps the reason of the last one tried.
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) fd = connect_one(*a, timeout_ms, problem);
    ::freeaddrinfo(found);
    if (fd < 0) return std::unexpected("cannot connect to " + where + ": " + problem);
    // The constructor is private, so make_unique cannot reach it. From here the link owns fd, and
    // its destructor closes it.
    return std::unique_ptr<TcpLink>(new TcpLink(fd, where));
}

TcpLink::~TcpLink() {
    ::close(fd_);
}

// Returns success once the kernel has taken every byte, which does not mean that the peer has read
// them. An empty span succeeds without a system call.
std::expected<void, LinkError> TcpLink::send(std::span<const char> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One call may take just part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL
        // turns a write to a closed connection into EPIPE; without it SIGPIPE would by default end
        // the process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            // The limit applies to each wait for room, not to the whole message: a slow peer that
            // keeps taking bytes does not time out.
            const int ready = ::poll(&p, 1, kSendTimeoutMs);
            if (ready == 0) return std::unexpected(LinkError{LinkError::Kind::timeout, 0, "the peer takes nothing"});
            if (ready < 0 && errno != EINTR)
                return std::unexpected(LinkError{LinkError::Kind::failed, 0, std::strerror(errno)});
            continue;
        }
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET))
            return std::unexpected(LinkError{LinkError::Kind::closed, 0, std::strerror(errno)});
        return std::unexpected(LinkError{LinkError::Kind::failed, 0, n < 0 ? std::strerror(errno) : "nothing sent"});
    }
    return {};
}

// Waits for data, then returns what one recv gives, from 1 byte up to into.size(); a caller that
// needs a fixed length has to loop. into must not be empty, since a recv of 0 bytes returns 0 and
// would read as a closed connection.
std::expected<std::size_t, LinkError> TcpLink::receive_some(std::span<char> into, int timeout_ms) {
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return std::unexpected(LinkError{LinkError::Kind::failed, 0, std::strerror(errno)});
        if (ready == 0) return std::unexpected(LinkError{LinkError::Kind::timeout, 0, {}});
        const ssize_t n = ::recv(fd_, into.data(), into.size(), 0);
        if (n > 0) return static_cast<std::size_t>(n);
        // A recv of 0 is the peer's orderly close. A reset is also reported as closed, so callers
        // need to test just one kind.
        if (n == 0) return std::unexpected(LinkError{LinkError::Kind::closed, 0, {}});
        // Readiness is no promise that recv will find data, so an empty read goes back to the
        // poll.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        if (errno == ECONNRESET) return std::unexpected(LinkError{LinkError::Kind::closed, 0, std::strerror(errno)});
        return std::unexpected(LinkError{LinkError::Kind::failed, 0, std::strerror(errno)});
    }
}

}  // namespace torvex
