// The listening socket and the one-client-at-a-time loop around the remote_bitbang session.
#include "sim/serve/board_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <vector>

namespace torvex::sim {

namespace {

// A client that asks for TDO faster than it reads the answers is not read from while this much waits.
constexpr std::size_t kMaxPendingReplies = 1u << 20;
constexpr std::size_t kReceiveChunk = 64u * 1024u;
// How long the answers still owed are given to go out after a 'Q' or a refused byte.
constexpr int kQuitFlushMs = 1000;

// How run_client ended. Of these, stopped alone makes serve return; after the other three it
// closes the client and waits for the next.
enum class SessionEnd { quit, gone, refused, stopped };

// Has to run before any other call that can change errno, which is why listen takes the text ahead
// of closing the socket.
std::string errno_text() {
    return std::strerror(errno);
}

// Needed on the listening socket too: a client that leaves between poll and accept would otherwise
// block accept, and with it the session being served.
void set_nonblocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Sends what it can without blocking; false when the client is gone.
bool send_some(int fd, std::string& pending) {
    while (!pending.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; by default the
        // signal would end the whole process.
        const ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
        if (n > 0) {
            // A send may take only part: with 1000 bytes waiting and 600 taken, the other 400 move
            // to the front and go out next, in order.
            pending.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        // A full socket buffer is no failure. The rest stays in pending, and run_client asks for
        // POLLOUT as long as there is any.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
        return false;
    }
    return true;
}

// The socket does not block, so send_some alone would stop at a full buffer; the poll waits for
// room. On a timeout or a lost client the rest is dropped, as the connection is about to close.
void flush_for_a_while(int fd, std::string& pending) {
    while (!pending.empty()) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kQuitFlushMs) <= 0 || !send_some(fd, pending)) return;
    }
}

// Accepting takes the connection off the queue. Left there, it would keep the listening socket
// readable and make every poll in run_client return at once.
void turn_away(int listen_fd, const ServeEvents& events) {
    const int other = ::accept(listen_fd, nullptr, nullptr);
    if (other < 0) return;
    ::close(other);
    events.say("a second client was turned away: the board serves one client at a time");
}

// The time that passes on the wall between two messages of a client passes on the board too, on top of
// what its port accesses cost: a client that waits between two messages (a program pulse) has the board
// see that time, as a real board would.
class WallTime {
public:
    // The clock starts with the client's session, so the time between two clients does not pass on
    // the board.
    explicit WallTime(SimulatedBoard& board) : board_(board), last_(std::chrono::steady_clock::now()) {}
    void catch_up() {
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - last_).count();
        // Moved on before the board is told, so the time spent handling one message counts towards
        // the next interval. Messages taken in 40 ms apart pass 40000 us.
        last_ = now;
        if (elapsed > 0) board_.pass_time_us(static_cast<std::uint64_t>(elapsed));
    }

private:
    SimulatedBoard& board_;
    std::chrono::steady_clock::time_point last_;
};

// Serves one client until it quits, goes away, is refused or the server stops. The caller keeps
// ownership of all three descriptors; a failed poll is reported as stopped.
SessionEnd run_client(int client, int listen_fd, int stop_fd, SimulatedBoard& board, ClientSession& session,
                      const ServeEvents& events) {
    std::vector<char> buffer(kReceiveChunk);
    std::string pending;
    WallTime wall(board);
    for (;;) {
        pollfd fds[3] = {{client, 0, 0}, {stop_fd, POLLIN, 0}, {listen_fd, POLLIN, 0}};
        // Checked before reading, so the answers to one more chunk can still take pending past the
        // limit. Reading resumes once enough has been sent.
        if (pending.size() < kMaxPendingReplies) fds[0].events |= POLLIN;
        if (!pending.empty()) fds[0].events |= POLLOUT;
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            return SessionEnd::stopped;
        }
        // Looked at first, so a stop request wins over client traffic that is ready in the same
        // round.
        if (fds[1].revents != 0) return SessionEnd::stopped;
        if (fds[2].revents & POLLIN) turn_away(listen_fd, events);
        if ((fds[0].revents & POLLOUT) && !send_some(client, pending)) return SessionEnd::gone;
        // POLLHUP and POLLERR are reported even when not asked for; the recv then tells a closed
        // connection or an error from data.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n <= 0) return SessionEnd::gone;
            // Must come before feed: the wait came before these bytes, so a pulse has to have
            // lasted its time when they end it.
            wall.catch_up();
            const SessionFeed fed = session.feed({buffer.data(), static_cast<std::size_t>(n)}, pending);
            if (fed.stop == SessionStop::refused) {
                flush_for_a_while(client, pending);  // what came before the refused bytes is answered
                events.say("the client sent " + fed.refusal + "; the connection is closed");
                return SessionEnd::refused;
            }
            if (fed.stop == SessionStop::quit) {
                flush_for_a_while(client, pending);
                return SessionEnd::quit;
            }
            // Answers go out at once instead of after another poll; what does not fit waits for
            // POLLOUT.
            if (!send_some(client, pending)) return SessionEnd::gone;
        }
    }
}

const char* end_text(SessionEnd end) {
    switch (end) {
        case SessionEnd::quit: return "the client quit";
        case SessionEnd::gone: return "the client went away";
        case SessionEnd::refused: return "the client was refused";
        case SessionEnd::stopped: return "the server was stopped";
    }
    return "";
}

std::string peer_text(const sockaddr_storage& peer) {
    char host[NI_MAXHOST], service[NI_MAXSERV];
    // The numeric flags avoid a name lookup, which could hold up the server.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&peer), sizeof peer, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "a client";
    return std::string(host) + ":" + service;
}

}  // namespace

// Takes "host:port" or a port alone, which leaves the host at its default. The last colon splits
// the two, so "[::1]:80" gives host "::1" and port 80.
std::expected<ListenAddress, std::string> parse_listen_address(std::string_view text) {
    ListenAddress address;
    std::string_view port = text;
    if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        address.host = std::string(text.substr(0, colon));
        port = text.substr(colon + 1);
        if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']')
            address.host = address.host.substr(1, address.host.size() - 2);
        if (address.host.empty()) return std::unexpected("'" + std::string(text) + "' names no host before ':'");
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The whole text must be digits: "80x" stops early, "-1" does not parse and 70000 is out of
    // range.
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || value > 65535)
        return std::unexpected("'" + std::string(port) + "' is no port number (0 to 65535)");
    address.port = static_cast<std::uint16_t>(value);
    return address;
}

std::expected<std::unique_ptr<BoardServer>, std::string> BoardServer::listen(const ListenAddress& address) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(address.port);
    const std::string where = address.host + ":" + port;
    if (const int rc = ::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found); rc != 0)
        return std::unexpected("cannot listen on " + where + ": " + ::gai_strerror(rc));
    std::string problem = "no address";
    int fd = -1;
    // Tries the addresses in turn and stops at the first that binds and listens. If none does,
    // problem holds the reason of the last failure.
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            problem = errno_text();
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1) != 0) {
            problem = errno_text();
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) return std::unexpected("cannot listen on " + where + ": " + problem);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // With port 0 the system picks a free port, so the bound one is read back. If that fails, the
    // address stays as asked.
    ListenAddress really = address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
        if (bound.ss_family == AF_INET)
            really.port = ntohs(reinterpret_cast<const sockaddr_in&>(bound).sin_port);
        else if (bound.ss_family == AF_INET6)
            really.port = ntohs(reinterpret_cast<const sockaddr_in6&>(bound).sin6_port);
    }
    set_nonblocking(fd);
    // The server takes over the descriptor and closes it in its destructor.
    return std::unique_ptr<BoardServer>(new BoardServer(fd, std::move(really)));
}

BoardServer::~BoardServer() {
    ::close(fd_);
}

bool BoardServer::serve(SimulatedBoard& board, const SessionMaker& make_session, int stop_fd,
                        const ServeEvents& events) {
    // Once one client_done() returns false this stays false, whatever later clients do.
    bool saved = true;
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            events.say("waiting for a client failed: " + errno_text());
            return false;
        }
        if (fds[1].revents != 0) return saved;
        if (!(fds[0].revents & POLLIN)) continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        // The flags are set per accepted socket, since Linux does not pass on the listening
        // socket's O_NONBLOCK; run_client relies on recv and send not blocking.
        const int client = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) continue;
        // Without this, small answers could be held back until earlier ones are acknowledged,
        // slowing a client that waits for each.
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        events.say("client " + peer_text(peer) + " connected");
        // Each client gets a fresh session, but the board is the same one and keeps the state the
        // previous client left.
        const std::unique_ptr<ClientSession> session = make_session(board);
        const SessionEnd end = run_client(client, fd_, stop_fd, board, *session, events);
        ::close(client);
        events.say(std::string(end_text(end)) + " (" + session->summary() + ")");
        if (end == SessionEnd::stopped) return saved;  // the caller saves once it has stopped
        if (!events.client_done()) saved = false;
    }
}

}  // namespace torvex::sim
