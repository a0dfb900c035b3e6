// Serving a simulated board over TCP: a listening socket on one address, one client at a time, the bytes
// of the client through a protocol session (remote_bitbang, XVC), its answers back, and a stop on a signal.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sim/serve/client_session.h"
#include "sim/simulated_board.h"

namespace torvex::sim {

struct ListenAddress {
    std::string host = "127.0.0.1";  // only this machine unless another address is given
    std::uint16_t port = 0;          // 0: a free port the system picks
};

// "[HOST:]PORT", PORT 0 to 65535.
std::expected<ListenAddress, std::string> parse_listen_address(std::string_view text);

// What the server tells its caller while it runs.
struct ServeEvents {
    std::function<void(std::string_view line)> say;  // one line of news, no line end
    // A client's session is over (quit, gone or refused): save the board. False when
    // the save failed; the server goes on (a later save may succeed) and reports the failure at the end.
    std::function<bool()> client_done;
};

class BoardServer {
public:
    // Binds and listens; the error names the address and the reason.
    static std::expected<std::unique_ptr<BoardServer>, std::string> listen(const ListenAddress& address);
    ~BoardServer();
    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;

    // The address really bound (the port the system picked for port 0).
    const ListenAddress& address() const { return bound_; }

    // Serves clients one at a time until `stop_fd` becomes readable (or fails). A second client while one
    // is served is closed at once. True when every save after a client succeeded; the save after the stop
    // is the caller's.
    using SessionMaker = std::function<std::unique_ptr<ClientSession>(SimulatedBoard&)>;
    bool serve(SimulatedBoard& board, const SessionMaker& make_session, int stop_fd, const ServeEvents& events);

private:
    BoardServer(int fd, ListenAddress bound) : fd_(fd), bound_(std::move(bound)) {}

    int fd_;
    ListenAddress bound_;
};

}  // namespace torvex::sim
